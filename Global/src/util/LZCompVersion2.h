// The version-2 LZ format: a whole compressed buffer expanded in one call.
//
// Layout: a 4-byte header whose first byte is 1 for a stored buffer (the
// payload follows unchanged) and anything else for a compressed one; the
// other header bytes carry nothing. A compressed payload is a sequence of
// 16-bit control words, little-endian, each followed by the 16 tokens it
// describes, bit 0 first: a clear bit is one literal byte, a set bit a match
// of two bytes b0 b1 with length (b0 & 0x0F) + 3 and distance
// ((b0 & 0xF0) << 4) | b1 back from the output position. The stream ends
// with the input: the last control word may describe fewer than 16 tokens.
#pragma once

class LZCompVersion2 {
public:
    // Returned by Decompress for a stream that cannot be expanded safely.
    static constexpr int CORRUPT = -1;

    // Expands the complete buffer src[0, srcLen) into dst, which has room
    // for dstLen bytes. Returns the bytes written, or CORRUPT when the
    // stream is damaged: it has no header, it would write past dstLen, a
    // match reaches before the start of the output (or has distance 0, which
    // would copy bytes not yet written), or a token is cut off by the end of
    // the input. Nothing is read past srcLen nor written past dstLen; after
    // CORRUPT the contents of dst are unspecified. The caller knows the
    // expanded size and treats a different count as a damaged file too.
    static int Decompress(const unsigned char* src, unsigned srcLen, unsigned char* dst, unsigned dstLen);

    // First header byte of a buffer that is stored, not compressed.
    static constexpr unsigned char STORED = 1;
    static constexpr unsigned HEADER_SIZE = 4;
    static constexpr unsigned MIN_MATCH = 3;
    static constexpr unsigned MAX_MATCH = 18;
    static constexpr unsigned MAX_DISTANCE = 4095;
};
