/*
 * Pins down the text form in which an address and an id travel inside a chat user name. An address
 * becomes ten characters, an X at each end and eight characters of a sixteen-character alphabet
 * between them; a user name adds a separator and a decimal id. Each test runs the encoder first
 * and feeds its output, whole or damaged, to the decoder, where 0 or PEERFalse means refusal. The
 * last test covers the room name built from a title.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peerMangle.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peerMangleKeys.h"

namespace {

TEST(PeerMangle, AddressesComeBackAndLookLikeNames)
{
    for (unsigned int ip : {0x0100007Fu, 0x0200007Fu, 0xFFFFFFFFu, 1u, peermangle::kAddressMask ^ 1u}) {
        char text[11];
        EXPECT_EQ(EncodeIPAddr(ip, text), text);
        const std::string s(text, 10);
        EXPECT_EQ(s.size(), 10u);
        EXPECT_EQ(s.front(), 'X');
        EXPECT_EQ(s.back(), 'X');
        for (char c : s.substr(1, 8))
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << s;
        EXPECT_EQ(DecodeIPAddr(text), ip) << s;
        EXPECT_EQ(piDemangleIP(text), ip);
    }
    // The mask's own value encodes as all zeros scrambled, and back to itself.
    EXPECT_EQ(DecodeIPAddr(EncodeIPAddr(peermangle::kAddressMask, nullptr)), peermangle::kAddressMask);
}

TEST(PeerMangle, TheAlphabetIsSixteenDistinctNameCharacters)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(peermangle::kDigitsCrypt[i])));
        // Starting at i + 1 compares each pair once. Two digits sharing a character could not be
        // told apart when decoding.
        for (int j = i + 1; j < 16; ++j)
            EXPECT_NE(peermangle::kDigitsCrypt[i], peermangle::kDigitsCrypt[j]);
    }
}

TEST(PeerMangle, TextsThatAreNoAddress)
{
    char good[11];
    EncodeIPAddr(0x0100007Fu, good);
    std::string wrongEnd(good, 10);
    wrongEnd[9] = 'Y';
    std::string wrongStart(good, 10);
    // A lower-case x is refused, so the end marks are case-sensitive.
    wrongStart[0] = 'x';
    std::string hexDigit(good, 10);
    hexDigit[4] = 'g';
    const std::string shortText(good, 9);
    // The cast gives the list one element type; a bare nullptr would not deduce as const char*.
    for (const char* text : {static_cast<const char*>(nullptr), "", "X", "XX", wrongEnd.c_str(), wrongStart.c_str(),
                             hexDigit.c_str(), shortText.c_str()})
        EXPECT_EQ(DecodeIPAddr(text), 0u) << (text ? text : "(null)");
    EXPECT_EQ(piDemangleIP(nullptr), 0u);
}

TEST(PeerMangle, UserNames)
{
    char name[32];
    piMangleUser(name, 0x0200007Fu, 123456);
    // 17 is ten characters of address, the separator and six digits.
    EXPECT_EQ(std::strlen(name), 17u);
    EXPECT_EQ(name[10], '|');
    EXPECT_STREQ(name + 11, "123456");
    unsigned int ip = 0;
    int id = -1;
    ASSERT_EQ(piDemangleUser(name, &ip, &id), PEERTrue);
    EXPECT_EQ(ip, 0x0200007Fu);
    EXPECT_EQ(id, 123456);
    EXPECT_EQ(DecodeIPAddr(name), 0x0200007Fu) << "a whole user name decodes to its address";
    EXPECT_EQ(piDemangleUser(name, nullptr, nullptr), PEERTrue);

    const std::string address(name, 10);
    // The id column counts only where the result is PEERTrue. Digits are read up to the first
    // other character, and 2147483647, the largest int, is the last id accepted. The zzz row fails
    // on its address, whose tenth character is no X.
    const struct {
        std::string text;
        PEERBool result;
        int id;
    } cases[] = {
        {address + "|0", PEERTrue, 0},
        {address + "|42abc", PEERTrue, 42},
        {address + "#7", PEERTrue, 7},  // the separator is not looked at
        {address + "|-5", PEERFalse, 0},
        {address + "|", PEERFalse, 0},  // 11 characters: no id
        {address + "|x1", PEERFalse, 0},
        {address + "|2147483647", PEERTrue, 2147483647},
        {address + "|2147483648", PEERFalse, 0},
        {address + "|99999999999999999999", PEERFalse, 0},
        {"Xzzzzzzzzz|12", PEERFalse, 0},
    };
    for (const auto& c : cases) {
        int got = -1;
        EXPECT_EQ(piDemangleUser(c.text.c_str(), nullptr, &got), c.result) << c.text;
        if (c.result == PEERTrue) {
            EXPECT_EQ(got, c.id) << c.text;
        }
    }
    EXPECT_EQ(piDemangleUser(nullptr, &ip, &id), PEERFalse);
    // The address 0 cannot be told from a failed decode, so it is no user.
    piMangleUser(name, 0, 5);
    EXPECT_EQ(piDemangleUser(name, &ip, &id), PEERFalse);
}

TEST(PeerMangle, TitleRoom)
{
    char room[PI_ROOM_NAME_SIZE];
    piMangleTitleRoom(room, "abc");
    EXPECT_STREQ(room, "#GSP!abc");
    const std::string longTitle(400, 't');
    piMangleTitleRoom(room, longTitle.c_str());
    // The title is cut so that the name and its terminator exactly fill the buffer.
    EXPECT_EQ(std::strlen(room), static_cast<size_t>(PI_ROOM_NAME_SIZE - 1));
}

}  // namespace
