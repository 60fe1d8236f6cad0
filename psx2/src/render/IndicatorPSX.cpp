/*
 * Draws a text caption, with an optional icon after it, at the screen position of a point in the
 * world. The point is taken through the view and screen matrices, while the glyph quads are kept
 * as offsets from it in sixteenths of a pixel. That layout is cached and rebuilt when the text,
 * the font or the font generation changes, so a moving caption costs no new layout. The caption's
 * GS state is sent before the quads, and the icon then replaces the texture and keeps the rest.
 */
#include "psx2/src/render/IndicatorPSX.h"

#include <cstring>

#include "Global/src/fe/objects/OBTTFont.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTreeES.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/VUpacket.h"
#include "psx2/src/texture/tTextureManager.h"
#include "host/gs/libgraph.h"

// The scales are read while the layout is built, so a change shows up at the next rebuild and not
// before.
float gIndicatorScaleBase = 0.55f;
float gIndicatorScaleX = 0.55f;
// Taller than wide: the picture's pixels are not square.
float gIndicatorScaleY = 0.55f * 1.1428572f;
float fKerningScale = 1.0f;
float fAdvanceScale = 1.0f;
float fIconWidth = 16.0f;

cIndicator gIndicator;

namespace {

constexpr uint64_t kAlphaSourceOver = 0x44;
// Alpha test greater-or-equal 118 (the glyphs' soft edges dropped), failing
// pixels written to the frame only; the depth test always passes.
constexpr uint64_t kCaptionTest = 0x3176B;
constexpr uint64_t kClampBoth = 5;
constexpr unsigned kCaptionColour = 0x80808080u;

const bVector3 uv0(0.0f, 0.0f, 1.0f), uv1(1.0f, 0.0f, 1.0f), uv2(0.0f, 1.0f, 1.0f), uv3(1.0f, 1.0f, 1.0f);

// Whole pixels, stored in sixteenths.
float Sixteenths(float pixels)
{
    // The cast cuts towards zero: 3.7 gives 48 and -3.7 gives -48.
    return static_cast<float>(static_cast<int>(pixels)) * 16.0f;
}

void DrawQuad(float x, float y, float z, const bVector4* v, const bVector3* stq)
{
    bVector3 p[4];
    bVector3 t[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = bVector3(x + v[i].x / 16.0f, y + v[i].y / 16.0f, z);
        t[i] = stq[i];
    }
    TexRectSTQinplace(&p[0], &p[1], &p[2], &p[3], &t[0], &t[1], &t[2], &t[3], kCaptionColour);
}

}  // namespace

cIndicator::cIndicator()
{
    for (bVector3& t : mSTQ)
        t = bVector3(0.0f, 0.0f, 1.0f);
}

// Returns the number of quads written, four entries each in mVertexList and mSTQ, or 0 without a
// font or text. Glyph tops sit at y = 0, so the caption hangs down from its point.
int cIndicator::RebuildVertexList(const char* text)
{
    ++mRebuilds;
    cOBTTFont* font = mFont;
    if (font == nullptr || text == nullptr)
        return 0;
    char shown[INDICATOR_MAX_GLYPHS + 1];
    std::strncpy(shown, text, INDICATOR_MAX_GLYPHS);
    // strncpy leaves no terminator when the text fills the buffer.
    shown[INDICATOR_MAX_GLYPHS] = '\0';
    const float texW = font->mTextureWidth > 0.0f ? font->mTextureWidth : 1.0f;
    const float texH = font->mTextureHeight > 0.0f ? font->mTextureHeight : 1.0f;

    const float width = font->GetStringWidth(shown) * gIndicatorScaleX;
    // Starting half the width to the left centres the text on its point: a string 100 wide at a
    // scale of 0.55 starts at -27.5.
    float penX = -width / 2.0f;
    int n = 0;
    for (int i = 0; shown[i] != '\0' && n < INDICATOR_MAX_GLYPHS; ++i) {
        const tTTGlyph* g = font->GetGlyphInfo(shown[i]);
        // A character without a glyph takes neither a quad nor any advance, so `n` can fall behind
        // `i`; the quads must be indexed by `n` to stay contiguous.
        if (g == nullptr)
            continue;
        if (n > 0)
            penX += font->GetKerningOffset(g, shown[i - 1]) * fKerningScale;
        const float left = Sixteenths(penX + g->mOffset * gIndicatorScaleX);
        // Each edge is cut to whole pixels by itself: from a pen at -27.5, a glyph 20 wide with no
        // offset runs from -27 to -16, stored as -432 and -256.
        const float right = Sixteenths(penX + g->mOffset * gIndicatorScaleX + g->mWidth * gIndicatorScaleX);
        const float bottom = Sixteenths(g->mHeight * gIndicatorScaleY);
        bVector4* v = &mVertexList[n * 4];
        v[0] = bVector4(left, 0.0f, 0.0f, 1.0f);
        v[1] = bVector4(right, 0.0f, 0.0f, 1.0f);
        v[2] = bVector4(left, bottom, 0.0f, 1.0f);
        v[3] = bVector4(right, bottom, 0.0f, 1.0f);
        const float s0 = g->mPosX / texW, s1 = (g->mPosX + g->mWidth) / texW;
        const float t0 = g->mPosY / texH, t1 = (g->mPosY + g->mHeight) / texH;
        bVector3* st = &mSTQ[n * 4];
        st[0] = bVector3(s0, t0, 1.0f);
        st[1] = bVector3(s1, t0, 1.0f);
        st[2] = bVector3(s0, t1, 1.0f);
        st[3] = bVector3(s1, t1, 1.0f);
        penX += g->mAdvance * fAdvanceScale * gIndicatorScaleX;
        ++n;
    }
    return n;
}

void cIndicator::PlatDraw(const char* text, const bMatrix4x4& placement, DadiTexture* icon)
{
    cOBTTFont* font = mFont;
    if (font == nullptr || font->mTexture == nullptr || pTextureManager == nullptr)
        return;
    bMatrix4x4 identity;
    bIdentityMatrix(&identity);
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, identity);
    DadiMatrixSystem::RebuildCTM(0);
    pTextureManager->CachedUploadTexture(font->mTexture, true);
    pTextureManager->SendGSadinline(GS_TEXFLUSH, 0);
    pTextureManager->SendGSadinline(GS_TEX0_1, font->mTexture->TEX0);
    pTextureManager->SendGSadinline(GS_ALPHA_1, kAlphaSourceOver);
    pTextureManager->SendGSadinline(GS_TEST_1, kCaptionTest);
    pTextureManager->SendGSadinline(GS_CLAMP_1, kClampBoth);

    const bMatrix4x4& w2v = DadiMatrixSystem::arW2V;
    // The placement gives just its translation; its rotation and scale are ignored, so the caption
    // stays upright and the same size at any distance.
    const float px = placement.m41, py = placement.m42, pz = placement.m43;
    bVector3 view(px * w2v.m11 + py * w2v.m21 + pz * w2v.m31 + w2v.m41,
                  px * w2v.m12 + py * w2v.m22 + pz * w2v.m32 + w2v.m42,
                  px * w2v.m13 + py * w2v.m23 + pz * w2v.m33 + w2v.m43);
    if (!DadiMatrixSystem::ClipTest(&view, &DadiMatrixSystem::arV2outerClip, nullptr))
        return;
    const bMatrix4x4& v2s = DadiMatrixSystem::arV2S;
    const float sx = view.x * v2s.m11 + view.y * v2s.m21 + view.z * v2s.m31 + v2s.m41;
    const float sy = view.x * v2s.m12 + view.y * v2s.m22 + view.z * v2s.m32 + v2s.m42;
    const float sz = view.x * v2s.m13 + view.y * v2s.m23 + view.z * v2s.m33 + v2s.m43;
    const float sw = view.x * v2s.m14 + view.y * v2s.m24 + view.z * v2s.m34 + v2s.m44;
    // Guards the divisions by `sw` below.
    if (sw == 0.0f)
        return;
    // With whole-pixel glyph offsets, a whole-pixel origin puts each corner on a pixel boundary.
    const float X = static_cast<float>(static_cast<int>(sx / sw));
    const float Y = static_cast<float>(static_cast<int>(sy / sw));
    const float Z = sz / sw;

    // The generation catches a font whose contents changed behind the same pointer. `text` must
    // not be null here, although the rebuild would accept that.
    if (std::strncmp(text, mText, sizeof mText) != 0 || font != mLayoutFont ||
        mLayoutGeneration != mFontGeneration) {
        std::strncpy(mText, text, sizeof mText - 1);
        mText[sizeof mText - 1] = '\0';
        mLayoutFont = font;
        mLayoutGeneration = mFontGeneration;
        mNumQuads = RebuildVertexList(mText);
    }
    for (int i = 0; i < mNumQuads; ++i)
        DrawQuad(X, Y, Z, &mVertexList[i * 4], &mSTQ[i * 4]);

    // The icon is placed against the last glyph, so a caption without quads gets none.
    if (icon == nullptr || mNumQuads < 1)
        return;
    pTextureManager->CachedUploadTexture(icon, true);
    pTextureManager->SendGSadinline(GS_TEX0_1, icon->TEX0);
    const bVector4* last = &mVertexList[(mNumQuads - 1) * 4];
    const float glyphWidth = last[1].x - last[0].x;
    // This is the last glyph's right edge, and the icon takes that glyph's height: with a glyph
    // from 64 to 160, the icon runs from 160 to 160 + 16 * 16 = 416, or pixels 10 to 26. The
    // icon's width plays no part in the centring.
    const float left = last[0].x + glyphWidth;
    const float right = left + fIconWidth * 16.0f;
    const bVector4 quad[4] = {bVector4(left, last[0].y, 0.0f, 1.0f), bVector4(right, last[1].y, 0.0f, 1.0f),
                              bVector4(left, last[2].y, 0.0f, 1.0f), bVector4(right, last[3].y, 0.0f, 1.0f)};
    const bVector3 stq[4] = {uv0, uv1, uv2, uv3};
    DrawQuad(X, Y, Z, quad, stq);
}
