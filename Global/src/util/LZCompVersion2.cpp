#include "Global/src/util/LZCompVersion2.h"

#include <climits>
#include <cstring>

namespace {

// Output cursor that refuses to run past the destination or to look back
// before its start.
struct OutputCursor {
    unsigned char* start;
    unsigned char* pos;
    unsigned char* end;

    bool Literal(unsigned char c)
    {
        if (pos == end)
            return false;
        *pos++ = c;
        return true;
    }

    bool Match(unsigned char b0, unsigned char b1)
    {
        unsigned length = (b0 & 0x0Fu) + LZCompVersion2::MIN_MATCH;
        unsigned distance = ((b0 & 0xF0u) << 4) | b1;
        if (distance == 0 || distance > static_cast<unsigned>(pos - start))
            return false;
        if (length > static_cast<unsigned>(end - pos))
            return false;
        // Byte by byte in increasing order: a distance shorter than the
        // length repeats the last bytes.
        const unsigned char* from = pos - distance;
        for (unsigned i = 0; i < length; ++i)
            pos[i] = from[i];
        pos += length;
        return true;
    }
};

}  // namespace

int LZCompVersion2::Decompress(const unsigned char* src, unsigned srcLen, unsigned char* dst, unsigned dstLen)
{
    if (srcLen < HEADER_SIZE)
        return CORRUPT;
    if (dstLen > static_cast<unsigned>(INT_MAX))
        dstLen = static_cast<unsigned>(INT_MAX);

    if (src[0] == STORED) {
        unsigned n = srcLen - HEADER_SIZE;
        if (n > dstLen)
            return CORRUPT;
        if (n > 0)
            std::memcpy(dst, src + HEADER_SIZE, n);
        return static_cast<int>(n);
    }

    const unsigned char* in = src + HEADER_SIZE;
    const unsigned char* inEnd = src + srcLen;
    OutputCursor out{dst, dst, dst + dstLen};
    unsigned control = 1;

    while (in != inEnd) {
        if (control == 1) {
            if (inEnd - in < 2)
                return CORRUPT;
            control = in[0] | (in[1] << 8) | 0x10000u;
            in += 2;
        }
        if (inEnd - in >= 32) {
            // Far from the end: the rest of this control word's tokens (at
            // most 16 of at most two bytes each) cannot run past the input,
            // so they go without testing for its end.
            while (control != 1) {
                bool ok = (control & 1) ? out.Match(in[0], in[1]) : out.Literal(in[0]);
                if (!ok)
                    return CORRUPT;
                in += (control & 1) ? 2 : 1;
                control >>= 1;
            }
            continue;
        }
        // Within the last 32 bytes: one token at a time, so that decoding
        // stops exactly at the end of the input.
        if (in == inEnd)
            break;
        if (control & 1) {
            if (inEnd - in < 2 || !out.Match(in[0], in[1]))
                return CORRUPT;
            in += 2;
        } else {
            if (!out.Literal(in[0]))
                return CORRUPT;
            in += 1;
        }
        control >>= 1;
    }
    return static_cast<int>(out.pos - dst);
}
