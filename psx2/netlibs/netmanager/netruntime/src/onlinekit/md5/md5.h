// MD5 message digest (RFC 1321). The online service clients write digests as
// 32 lower-case hexadecimal digits: login proofs, peer signatures, the
// statistics handshake and the peer lobby's login name.
#pragma once

#include <cstddef>
#include <cstdint>

struct MD5Context {
    uint32_t state[4];
    uint64_t bytes;  // message length so far
    unsigned char block[64];
};

void MD5Init(MD5Context* context);
void MD5Update(MD5Context* context, const void* data, size_t length);
// Ends the message; the context must be initialised again before reuse.
void MD5Final(unsigned char digest[16], MD5Context* context);

// The digest of the bytes as 32 lower-case hexadecimal digits and a 0.
void MD5Digest(const void* data, size_t length, char out[33]);
// The same of a text.
void MD5DigestText(const char* text, char out[33]);
// Writes 16 digest bytes as hexadecimal digits (33 bytes with the 0).
void MD5Print(const unsigned char digest[16], char out[33]);
