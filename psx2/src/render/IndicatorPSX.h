// The console's player captions: the text laid out once as glyph quads in
// screen offsets, drawn at the projection of the caption's point.
#pragma once

#include <cstdint>

#include "Global/src/gRender/Indicator.h"

constexpr int INDICATOR_MAX_GLYPHS = 20;
constexpr int INDICATOR_MAX_VERTICES = INDICATOR_MAX_GLYPHS * 4;

extern float gIndicatorScaleBase;
extern float gIndicatorScaleX;
extern float gIndicatorScaleY;
extern float fKerningScale;
extern float fAdvanceScale;
extern float fIconWidth;

class cIndicator : public cBaseIndicator {
public:
    cIndicator();

    void PlatDraw(const char* text, const bMatrix4x4& placement, DadiTexture* icon) override;
    // Lays text out with the current font; the number of glyphs stored.
    int RebuildVertexList(const char* text);

    // Per glyph: top-left, top-right, bottom-left, bottom-right, offsets
    // from the caption's point in sixteenths of a pixel.
    bVector4 mVertexList[INDICATOR_MAX_VERTICES];
    bVector3 mSTQ[INDICATOR_MAX_VERTICES];
    int32_t mNumQuads = 0;
    // The font mText was laid out in: the same text in another font needs a
    // layout of its own.
    cOBTTFont* mLayoutFont = nullptr;
    uint32_t mLayoutGeneration = 0;
    // Layouts built, for the tests of the cache.
    uint32_t mRebuilds = 0;
};

extern cIndicator gIndicator;
