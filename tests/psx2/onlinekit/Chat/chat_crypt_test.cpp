// The secure link's cipher. The expected bytes were worked out from the key
// schedule (state[k] = 255 - k to start, then the usual swaps) and the
// generator by a separate calculation, not by this code.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatCrypt.h"

namespace {

// Enciphering zero bytes yields the bare key stream. The key is taken by reference and advances by
// count bytes, so successive calls read successive parts of the stream.
std::vector<unsigned char> Stream(_gs_crypt_key& key, size_t count)
{
    std::vector<unsigned char> bytes(count, 0);
    gs_crypt(bytes.data(), static_cast<int>(count), &key);
    return bytes;
}

TEST(ChatCrypt, KeyScheduleAndGeneratorGiveTheWorkedBytes)
{
    const unsigned char text[] = {'K', 'e', 'y'};
    _gs_crypt_key key;
    gs_prepare_key(text, 3, &key);
    EXPECT_EQ(key.x, 0);
    EXPECT_EQ(key.y, 0);
    EXPECT_EQ(Stream(key, 16), (std::vector<unsigned char>{0x42, 0x8C, 0x1B, 0x3D, 0x5B, 0x03, 0x66, 0xA4, 0x92, 0xB9,
                                                           0xB0, 0xF3, 0xE8, 0xB1, 0xE9, 0xA1}));
    // A second call continues the same stream.
    EXPECT_EQ(Stream(key, 8), (std::vector<unsigned char>{0x24, 0xD5, 0x25, 0x96, 0x15, 0x6D, 0x6E, 0xBA}));

    const unsigned char one[] = {'A'};
    // Preparing a used key again replaces its state entirely; the 24 bytes drawn above leave no
    // trace.
    gs_prepare_key(one, 1, &key);
    // The state is compared before gs_crypt runs, because generating bytes changes it.
    EXPECT_EQ(std::vector<unsigned char>(key.state, key.state + 8),
              (std::vector<unsigned char>{0xFE, 0xA7, 0x83, 0x55, 0xC9, 0x8E, 0x4A, 0x7C}));
    unsigned char line[] = "USRIP\r\n";
    // Seven bytes are the visible text with its CR LF; the array's terminating zero stays out.
    gs_crypt(line, 7, &key);
    EXPECT_EQ(std::vector<unsigned char>(line, line + 7),
              (std::vector<unsigned char>{0xE2, 0x68, 0xD6, 0x53, 0x76, 0xFB, 0xEB}));
}

TEST(ChatCrypt, AStateIsAPermutationAndTwoCallsEqualOne)
{
    const unsigned char text[] = {1, 2, 3, 4, 5};
    _gs_crypt_key a, b;
    gs_prepare_key(text, 5, &a);
    // The schedule only swaps entries, so each of the 256 values must still occur exactly once.
    std::vector<int> seen(256, 0);
    for (unsigned char v : a.state)
        ++seen[v];
    for (int count : seen)
        EXPECT_EQ(count, 1);
    gs_prepare_key(text, 5, &b);
    std::string one = "NICK player\r\nUSER u 127.0.0.1 s :n\r\n";
    std::string two = one;
    gs_crypt(reinterpret_cast<unsigned char*>(one.data()), static_cast<int>(one.size()), &a);
    // The split at 13 falls right after "NICK player\r\n". The second call must carry on where the
    // first stopped, or the two texts differ from there on.
    gs_crypt(reinterpret_cast<unsigned char*>(two.data()), 13, &b);
    gs_crypt(reinterpret_cast<unsigned char*>(two.data()) + 13, static_cast<int>(two.size()) - 13, &b);
    EXPECT_EQ(one, two);
    // Deciphering with a state keyed the same restores the text.
    gs_prepare_key(text, 5, &b);
    // By now b had advanced 36 bytes for the split text, hence the fresh schedule before
    // deciphering. The same function serves both directions.
    gs_crypt(reinterpret_cast<unsigned char*>(one.data()), static_cast<int>(one.size()), &b);
    EXPECT_EQ(one, "NICK player\r\nUSER u 127.0.0.1 s :n\r\n");
}

TEST(ChatCrypt, MixingWalksTheKeyCyclicallyAndMayMakeZeroBytes)
{
    char challenge[] = "abcdef";
    // Mixing is a byte-wise exclusive or in place: 'a' (0x61) with 'Q' (0x51) gives 0x30, 'b'
    // (0x62) with 'w' (0x77) gives 0x15.
    gs_xcode_buf(challenge, 6, "Qw7mZp");
    EXPECT_EQ(std::vector<unsigned char>(challenge, challenge + 6),
              (std::vector<unsigned char>{0x30, 0x15, 0x54, 0x09, 0x3F, 0x16}));
    _gs_crypt_key key;
    gs_prepare_key(reinterpret_cast<unsigned char*>(challenge), 6, &key);
    unsigned char line[] = "USRIP\r\n";
    gs_crypt(line, 7, &key);
    EXPECT_EQ(std::vector<unsigned char>(line, line + 7),
              (std::vector<unsigned char>{0xC9, 0x51, 0x0E, 0x3B, 0x1D, 0x52, 0x8A}));

    // The first byte mixes to zero; the schedule still runs over all four.
    char zero[] = "Qxyz";
    // 'Q' mixed with 'Q' is 0, so the result cannot be treated as a C string; the length 4 has to
    // be passed along.
    gs_xcode_buf(zero, 4, "Qw7mZp");
    EXPECT_EQ(zero[0], 0);
    gs_prepare_key(reinterpret_cast<unsigned char*>(zero), 4, &key);
    EXPECT_EQ(Stream(key, 8), (std::vector<unsigned char>{0x2D, 0xD6, 0xCE, 0xAD, 0x53, 0x92, 0x24, 0x7A}));

    char data[] = {0x10, 0x20, 0x30, 0x40};
    // A one-character key is reused for each byte: 0x10 becomes 0x11, 0x20 becomes 0x21.
    gs_xcode_buf(data, 4, "\x01");
    EXPECT_EQ(std::vector<char>(data, data + 4), (std::vector<char>{0x11, 0x21, 0x31, 0x41}));
}

}  // namespace
