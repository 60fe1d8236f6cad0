// Hand-made jersey archive items, written from the item layouts rather than
// with the disc writer's code: 8-bit texture items and bitmap-font items
// with glyphs whose every texel says where it came from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/common/LittleEndian.h"

namespace jerseytest {

using testbytes::Bytes;
using testbytes::F32;
using testbytes::U16;
using testbytes::U32;

inline int Log2(int n)
{
    int l = 0;
    while ((1 << l) < n)
        ++l;
    return l;
}

// An 8-bit texture item: the outer chunk header, the name chunk, the data
// chunk with the 16-byte header, the texels and a 256-entry palette whose
// entry 0 is transparent and every other entry opaque.
// extraTexels: how many texels the header claims beyond those written.
inline Bytes TextureItem(const std::string& name, int width, int height, const std::vector<uint8_t>& texels,
                         int extraTexels = 0)
{
    Bytes data;
    const int16_t header[8] = {-1, 1, 19, int16_t(width), int16_t(height + extraTexels / width),
                               int16_t(Log2(width)), int16_t(Log2(height)), 0};
    for (int16_t h : header)
        U16(data, uint16_t(h));
    data.insert(data.end(), texels.begin(), texels.end());
    for (int i = 0; i < 256; ++i)
        U32(data, i == 0 ? 0u : (0x80u << 24) | uint32_t(i * 0x010203));
    std::string text = name;
    text.resize((text.size() + 4) & ~size_t(3), '\0');
    Bytes inner;
    U32(inner, 0x00028001);
    U32(inner, uint32_t(text.size()));
    inner.insert(inner.end(), text.begin(), text.end());
    U32(inner, 0x00028002);
    U32(inner, uint32_t(data.size()));
    inner.insert(inner.end(), data.begin(), data.end());
    Bytes item;
    U32(item, 0x80028000);
    U32(item, uint32_t(inner.size()));
    item.insert(item.end(), inner.begin(), inner.end());
    return item;
}

// A plain texture whose texels all hold `fill`.
inline Bytes PlainTexture(const std::string& name, uint8_t fill, int side = 8)
{
    return TextureItem(name, side, side, std::vector<uint8_t>(size_t(side) * side, fill));
}

struct Glyph {
    int left, top, width, height;   // texels
    int16_t advance;
};

// A font item: F at byte 12, the character run at 24, 26 and 28, the
// records from 32, the glyph image item at 16 + F.
inline Bytes FontItem(int first, int height, const std::vector<Glyph>& glyphs, int texW, int texH,
                      const std::vector<uint8_t>& texels, int claimedRecords = -1)
{
    const int n = int(glyphs.size());
    const uint32_t F = 16 + 20 * uint32_t(n);
    Bytes item;
    U32(item, 0x80028100);   // bytes 0-11 are not read
    U32(item, 0);
    U32(item, 0);
    U32(item, F);
    U32(item, 0);            // 16-23 not read
    U32(item, 0);
    U16(item, uint32_t(first));
    U16(item, uint32_t(claimedRecords >= 0 ? claimedRecords : n));
    U16(item, uint32_t(height));
    U16(item, 0);
    for (const Glyph& g : glyphs) {
        F32(item, float(g.left) / texW);
        F32(item, float(g.top) / texH);
        F32(item, float(g.left + g.width) / texW);
        F32(item, float(g.top + g.height) / texH);
        U16(item, uint16_t(g.advance));
        U16(item, uint16_t(g.width));
    }
    const Bytes image = TextureItem("glyphs.tga", texW, texH, texels);
    item.insert(item.end(), image.begin(), image.end());
    return item;
}

// Digit glyphs: 4 x 6 texels at (6d, 0) of a 64 x 16 texture; texel (i, j)
// of digit d holds DigitTexel(d, i, j) (0, transparent, now and then).
constexpr int kDigitW = 4, kDigitH = 6;
inline uint8_t DigitTexel(int d, int i, int j)
{
    return uint8_t((i + 4 * j + d) % 16);
}
inline int16_t DigitAdvance(int d)
{
    return d == 7 ? 9 : 6;
}
inline Bytes NumbersFont()
{
    const int W = 64, H = 16;
    std::vector<uint8_t> texels(W * H, 0);
    std::vector<Glyph> glyphs;
    for (int d = 0; d < 10; ++d) {
        glyphs.push_back({6 * d, 0, kDigitW, kDigitH, DigitAdvance(d)});
        for (int j = 0; j < kDigitH; ++j)
            for (int i = 0; i < kDigitW; ++i)
                texels[j * W + 6 * d + i] = DigitTexel(d, i, j);
    }
    return FontItem('0', kDigitH, glyphs, W, H, texels);
}

// Letters ' ' to 'Z': A-Z are 4 x 6 glyphs at (5k, 0) of a 256 x 8 texture
// with advance 6, every other character an empty box advancing 4.
constexpr int kLetterAdvance = 6;
inline uint8_t LetterTexel(int k, int i, int j)
{
    return uint8_t(1 + (i + 4 * j + 3 * k) % 15);
}
inline Bytes LettersFont()
{
    const int W = 256, H = 8;
    std::vector<uint8_t> texels(W * H, 0);
    std::vector<Glyph> glyphs;
    for (int c = ' '; c <= 'Z'; ++c) {
        if (c < 'A') {
            glyphs.push_back({0, 0, 0, 0, 4});
            continue;
        }
        const int k = c - 'A';
        glyphs.push_back({5 * k, 0, 4, 6, kLetterAdvance});
        for (int j = 0; j < 6; ++j)
            for (int i = 0; i < 4; ++i)
                texels[j * W + 5 * k + i] = LetterTexel(k, i, j);
    }
    return FontItem(' ', 6, glyphs, W, H, texels);
}

}  // namespace jerseytest
