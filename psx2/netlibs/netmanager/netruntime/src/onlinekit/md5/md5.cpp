/*
 * Computes MD5 digests and writes them as text. Message bytes gather in the context's 64-byte
 * block, and transform mixes each full block into four 32-bit state words. MD5Init must come
 * first, then MD5Update for each piece of the message in order, then MD5Final, which pads the
 * message and reads the digest out of the state. MD5Digest runs that whole sequence on a context
 * of its own for bytes already in memory.
 */
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/md5/md5.h"

#include <cstring>

namespace {

const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Four amounts repeat within each round of 16 steps, so step 21 rotates by 9. All lie between 4
// and 23, which keeps both shifts in rotl below 32, where a shift would be undefined.
const int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9,  14, 20, 5, 9,
                        14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                        4, 11, 16, 23, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void transform(uint32_t state[4], const unsigned char block[64])
{
    uint32_t m[16];
    // Words are built low byte first whatever the host's byte order: bytes 01 02 03 04 become
    // 0x04030201.
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<uint32_t>(block[i * 4]) | static_cast<uint32_t>(block[i * 4 + 1]) << 8 |
               static_cast<uint32_t>(block[i * 4 + 2]) << 16 | static_cast<uint32_t>(block[i * 4 + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // The later rounds read the same 16 words in another order: steps 16, 17 and 18 take
            // words 1, 6 and 11.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        uint32_t next = d;
        d = c;
        c = b;
        b = b + rotl(a + f + kSine[i] + m[g], kShift[i]);
        a = next;
    }
    // Adding to the old state, instead of replacing it, chains this block to the ones before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

void MD5Init(MD5Context* context)
{
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
    context->bytes = 0;
}

void MD5Update(MD5Context* context, const void* data, size_t length)
{
    const unsigned char* in = static_cast<const unsigned char*>(data);
    size_t used = static_cast<size_t>(context->bytes % 64);
    context->bytes += length;
    while (length > 0) {
        // Fills the block only up to its end. With 60 bytes waiting and 10 arriving, 4 complete
        // the block and the other 6 start the next one.
        size_t take = 64 - used < length ? 64 - used : length;
        std::memcpy(context->block + used, in, take);
        used += take;
        in += take;
        length -= take;
        if (used == 64) {
            transform(context->state, context->block);
            used = 0;
        }
    }
}

void MD5Final(unsigned char digest[16], MD5Context* context)
{
    // Taken before the padding, because the two updates below also advance the byte count.
    uint64_t bits = context->bytes * 8;
    static const unsigned char kPad[64] = {0x80};
    size_t used = static_cast<size_t>(context->bytes % 64);
    // Pads to 56 bytes past a block boundary, leaving 8 for the length. A 3-byte message gets 53
    // bytes; one with 56 bytes waiting gets 64 and spills into another block, so at least the 0x80
    // is added.
    MD5Update(context, kPad, used < 56 ? 56 - used : 120 - used);
    unsigned char length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<unsigned char>(bits >> (8 * i));
    MD5Update(context, length, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            digest[i * 4 + j] = static_cast<unsigned char>(context->state[i] >> (8 * j));
    std::memset(context, 0, sizeof *context);
}

void MD5Print(const unsigned char digest[16], char out[33])
{
    static const char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        out[i * 2] = kHex[digest[i] >> 4];
        out[i * 2 + 1] = kHex[digest[i] & 15];
    }
    out[32] = '\0';
}

void MD5Digest(const void* data, size_t length, char out[33])
{
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, data, length);
    unsigned char digest[16];
    MD5Final(digest, &context);
    MD5Print(digest, out);
}

void MD5DigestText(const char* text, char out[33]) { MD5Digest(text, text ? std::strlen(text) : 0, out); }
