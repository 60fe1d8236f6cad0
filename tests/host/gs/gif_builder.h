// Small GIF packet builder and image transfer helpers for the GS tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "host/gs/GsSynthesizer.h"

namespace gstest {

enum { FLG_PACKED = GS_GIF_PACKED, FLG_REGLIST = GS_GIF_REGLIST, FLG_IMAGE = GS_GIF_IMAGE };

inline uint64_t gifTag(uint32_t nloop, bool eop, int flg, int nreg, bool pre = false, uint64_t prim = 0)
{
    return gsGifTag(nloop, eop, flg, nreg, pre, prim);
}

// The bits come back in the low half of a 64-bit word, so a caller can shift them by 32 to fill
// the high half of a register: 1.5f gives 0x3FC00000.
inline uint64_t floatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

struct GifPacket {
    // Two words to a quadword, the low half first. qwc() halves the count, so words pushed singly
    // must be made even before a tag is added or the packet is sent.
    std::vector<uint64_t> words;

    GifPacket& qword(uint64_t lo, uint64_t hi)
    {
        words.push_back(lo);
        words.push_back(hi);
        return *this;
    }
    GifPacket& tag(uint32_t nloop, bool eop, int flg, int nreg, uint64_t regs, bool pre = false, uint64_t prim = 0)
    {
        return qword(gifTag(nloop, eop, flg, nreg, pre, prim), regs);
    }
    // An A+D quadword: the value in the low half, the register's address in the high half.
    GifPacket& ad(int reg, uint64_t value) { return qword(value, uint64_t(reg)); }
    // Four 32-bit words of one PACKED quadword.
    GifPacket& words32(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
    {
        return qword(a | uint64_t(b) << 32, c | uint64_t(d) << 32);
    }
    GifPacket& bytes(const std::vector<uint8_t>& data)
    {
        // Rounded up to whole quadwords, the tail left zero by the resize: 20 bytes take 2
        // quadwords, the last 12 bytes padding.
        size_t qw = (data.size() + 15) / 16;
        size_t at = words.size();
        words.resize(at + qw * 2, 0);
        std::memcpy(words.data() + at, data.data(), data.size());
        return *this;
    }
    int qwc() const { return int(words.size() / 2); }
    bool send(int path = GIF_PATH2) const { return gsGifTransfer(words.data(), qwc(), path); }
};

inline uint64_t bitbltbuf(uint32_t sbp, uint32_t sbw, int spsm, uint32_t dbp, uint32_t dbw, int dpsm)
{
    return gsBitbltbuf(sbp, sbw, spsm, dbp, dbw, dpsm);
}
inline uint64_t trxpos(uint32_t sx, uint32_t sy, uint32_t dx, uint32_t dy, int dir = 0)
{
    return gsTrxpos(sx, sy, dx, dy, dir);
}
inline uint64_t trxreg(uint32_t w, uint32_t h) { return gsTrxreg(w, h); }

// Bytes of a w x h image in a format's transfer packing.
inline size_t imageBytes(int psm, uint32_t w, uint32_t h)
{
    // Rounded up to a whole byte: 3 x 3 pixels of 4 bits are 36 bits, so 5 bytes.
    return (size_t(w) * h * gsBitsPerPixel(psm) + 7) / 8;
}

// Host-to-local upload as the game sends one: an A+D packet setting up the
// transfer, then an image packet (through the GIF channel).
inline void uploadImage(int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                        const std::vector<uint8_t>& data, int path = GIF_PATH3)
{
    GifPacket setup;
    // NLOOP 4 matches the four writes, and 0xE is the A+D descriptor. TRXDIR goes last because
    // writing it starts the transfer with the values set before it.
    setup.tag(4, true, FLG_PACKED, 1, 0xE)
        .ad(GS_BITBLTBUF, bitbltbuf(0, 0, 0, bp, bw, psm))
        .ad(GS_TRXPOS, trxpos(0, 0, x, y))
        .ad(GS_TRXREG, trxreg(w, h))
        .ad(GS_TRXDIR, 0);
    setup.send(path);
    GifPacket image;
    // An IMAGE tag's NLOOP counts quadwords and has 15 bits, so the data must fit in 32767 of them
    // (524272 bytes).
    image.tag(uint32_t((data.size() + 15) / 16), true, FLG_IMAGE, 0, 0).bytes(data);
    image.send(path);
}

// Local-to-host read of a rectangle; returns exactly imageBytes() bytes.
inline std::vector<uint8_t> readImage(int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t w,
                                      uint32_t h, int chunkQwords = 1 << 20)
{
    gsWriteRegister(GS_BITBLTBUF, bitbltbuf(bp, bw, psm, 0, 0, 0));
    gsWriteRegister(GS_TRXPOS, trxpos(x, y, 0, 0));
    gsWriteRegister(GS_TRXREG, trxreg(w, h));
    gsWriteRegister(GS_TRXDIR, 1);
    std::vector<uint8_t> out;
    size_t bytes = imageBytes(psm, w, h);
    // Keeps the default chunk from allocating 16 MB for a small image: 100 bytes read in a chunk
    // of 7 quadwords.
    if (size_t(chunkQwords) * 16 > bytes + 16)
        chunkQwords = int(bytes / 16 + 1);
    std::vector<uint8_t> chunk(size_t(chunkQwords) * 16);
    while (out.size() < bytes) {
        int got = gsReadTransferData(chunk.data(), chunkQwords);
        // Nothing more to read. Without the break the loop would never end; the result is then
        // shorter than asked.
        if (got == 0)
            break;
        out.insert(out.end(), chunk.begin(), chunk.begin() + got * 16);
    }
    // Whole quadwords were read, so the last one's padding is cut off: 112 bytes back to 100.
    if (out.size() > bytes)
        out.resize(bytes);
    return out;
}

// Deterministic test bytes.
inline std::vector<uint8_t> patternBytes(size_t n, uint32_t seed)
{
    std::vector<uint8_t> v(n);
    uint32_t s = seed * 2654435761u + 12345u;
    for (auto& b : v) {
        // A linear congruential step modulo 2^32. The top byte is taken because the low bits of
        // such a generator repeat after short periods.
        s = s * 1664525u + 1013904223u;
        b = uint8_t(s >> 24);
    }
    return v;
}

} // namespace gstest
