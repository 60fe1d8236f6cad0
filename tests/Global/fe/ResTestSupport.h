// Small picture and font items for the resource tests, made with the
// test-disc writers, and bundle archives holding them.
#pragma once

#include <string>
#include <vector>

#include "Global/src/fe/resources/Font.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "tools/mkdisc/ArchiveWriter.h"
#include "tools/mkdisc/FEResourceFiles.h"

namespace restest {

// A 16 x 16 picture of one colour, named as given (extension and case kept).
inline Bytes Picture(const std::string& name, uint32_t colour)
{
    return FEImageItem(name, PSMT8, 16, 16, FESolidPixels(16, 16, colour, colour));
}

// Three glyphs: 'A' (advance 10, offset 1, cell 8 x 12 at 0,0), 'B'
// (advance 7, offset -1, cell 6 x 12 at 8,0) and 'V' (advance 9, offset 0,
// cell 9 x 12 at 16,0). 'V' after 'A' kerns by -2; 'A' after 'V' has two
// pairs naming 'V' (-1.5 and +0.5) and one naming 'B' (+3).
inline FEGlyphFontDesc TinyFont()
{
    FEGlyphFontDesc f;
    f.pairs = {{'V', -1.5f}, {'V', 0.5f}, {'B', 3.0f}, {'A', -2.0f}};
    f.glyphs = {
        {'A', 3, 0.0f, 0.0f, 8.0f, 12.0f, 10.0f, 1.0f, 0},
        {'B', 0, 8.0f, 0.0f, 6.0f, 12.0f, 7.0f, -1.0f, 0},
        {'V', 1, 16.0f, 0.0f, 9.0f, 12.0f, 9.0f, 0.0f, 3},
    };
    f.textureWidth = 32;
    f.textureHeight = 16;
    f.coverage.assign(32 * 16, 255);
    f.textureName = "tiny_tex.tga";
    return f;
}

inline Bytes TinyFontItem() { return FEGlyphFontItem(TinyFont()); }

// The 16-bit text of an 8-bit one.
inline std::vector<short> Wide(const char* text)
{
    std::vector<short> w;
    for (const char* p = text; *p; ++p)
        w.push_back(static_cast<short>(static_cast<unsigned char>(*p)));
    w.push_back(0);
    return w;
}

}  // namespace restest
