/*
 * Checks the MD5 code against published digests, then against itself. The one-call digest is first
 * compared with known texts, which makes it the reference for the stepwise Init, Update, Final and
 * Print calls on split messages. A last test looks at the form of the output alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/md5/md5.h"

namespace {

// The buffer holds 32 hexadecimal digits and the terminating zero.
std::string digestOf(const std::string& text)
{
    char out[33];
    MD5Digest(text.data(), text.size(), out);
    return out;
}

// The test suite of RFC 1321, appendix A.5.
TEST(Md5, MatchesTheRfcTestSuite)
{
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(digestOf(c.text), c.digest) << '"' << c.text << '"';
}

// Messages fed in pieces, across the 64-byte blocks and the padding's
// boundary at 56 bytes, digest as they do whole.
TEST(Md5, PiecesDigestAsTheWhole)
{
    // Padding adds at least one byte and an 8-byte length. 55 + 9 = 64 still fits one block while
    // 56 spills into a second; 119 and 120 are the same pair one block later.
    for (size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 200u}) {
        std::string text;
        for (size_t i = 0; i < length; ++i)
            text += static_cast<char>('A' + i % 26);
        // A cut at 0 makes the first piece empty, which must leave the context unchanged.
        for (size_t cut : {size_t{0}, size_t{1}, length / 2, length - 1}) {
            MD5Context context;
            MD5Init(&context);
            MD5Update(&context, text.data(), cut);
            MD5Update(&context, text.data() + cut, length - cut);
            unsigned char digest[16];
            MD5Final(digest, &context);
            char out[33];
            MD5Print(digest, out);
            EXPECT_EQ(std::string(out), digestOf(text)) << length << " cut at " << cut;
        }
    }
}

TEST(Md5, DigestsAreLowerCaseHexadecimal)
{
    char out[33];
    MD5DigestText("krexpro", out);
    EXPECT_EQ(std::string(out).size(), 32u);
    for (char c : std::string(out))
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << c;
}

}  // namespace
