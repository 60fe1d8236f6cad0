/*
 * Checks stored glyph fonts, builds their in-memory tables, and uses them to measure text and make
 * character quads. ParseTTFontItem makes the header that SetFontHeader hands to an rFont; glyph
 * lookups, line widths and heights then read it. SetTexture supplies the size and insets
 * CreateCharacter divides by and adds, so a texture with a real size must be set before quads are
 * built. The font owns its header but not its texture. Render and OnSetTexture do nothing here and
 * are left to derived classes.
 */
#include "Global/src/fe/resources/Font.h"

#include <cstring>

#include "Global/src/FEng/FETypes.h"
#include "bWare/inc/bMemory.h"
#include "psx2/dadi/inc/DadiTexture.h"

// Read only in SetTexture: a changed value has no effect on a font until its texture is set again.
float U_OFFSET_MULT = 0.2f;
float V_OFFSET_MULT = 0.4f;

namespace {

constexpr uint64_t FONT_HEADER_AT = 8;
constexpr uint64_t FONT_IMAGE_BASE = 16;

}  // namespace

// Checks that decide the block's size come before the allocation; the glyph checks run while the
// block is filled, and a failure there frees it. out is written only on success.
const char* ParseTTFontItem(const uint8_t* item, uint64_t size, tTTFontItem* out)
{
    if (size < FONT_HEADER_AT + sizeof(tTTFontHeaderRecord))
        return "a font item is shorter than its header";
    tTTFontHeaderRecord h;
    std::memcpy(&h, item + FONT_HEADER_AT, sizeof h);
    // Negative counts are refused before the casts to uint64_t, which would turn them into huge
    // values.
    if (h.mNumGlyphs < 0 || h.mNumKerningPairs < 0)
        return "a font item has a negative glyph or kerning count";
    // Stored offsets count from the header at byte 8. With mGlyph = 28 and 2 glyphs, the table
    // starts at 36, takes 64 bytes and needs an item of at least 100.
    const uint64_t glyphsAt = FONT_HEADER_AT + h.mGlyph;
    const uint64_t glyphBytes = uint64_t(h.mNumGlyphs) * sizeof(tTTGlyphRecord);
    // The start is compared first so that size - glyphsAt cannot wrap. An empty table's offset is
    // not looked at; the pairs below follow the same rule.
    if (h.mNumGlyphs > 0 && (glyphsAt > size || glyphBytes > size - glyphsAt))
        return "a font item's glyph table runs past its end";
    const uint64_t pairsAt = FONT_HEADER_AT + h.mKerningPair;
    const uint64_t pairBytes = uint64_t(h.mNumKerningPairs) * sizeof(tTTKerningPair);
    if (h.mNumKerningPairs > 0 && (pairsAt > size || pairBytes > size - pairsAt))
        return "a font item's kerning pairs run past its end";
    if (h.mChunkSize < 0 || FONT_IMAGE_BASE + uint64_t(h.mChunkSize) >= size)
        return "a font item's texture lies past its end";

    // One block holds header, glyphs, then pairs, so a single bFree releases them together. The
    // glyphs contain pointers and need the stricter alignment, so they come before the pairs. They
    // may also be larger than the 32-byte stored records, hence the separate sizeof.
    const size_t block = sizeof(tTTFontHeader) + size_t(h.mNumGlyphs) * sizeof(tTTGlyph) + size_t(pairBytes);
    uint8_t* mem = static_cast<uint8_t*>(bMalloc(static_cast<int>(block), 0x10));
    tTTFontHeader* header = reinterpret_cast<tTTFontHeader*>(mem);
    tTTGlyph* glyphs = reinterpret_cast<tTTGlyph*>(mem + sizeof(tTTFontHeader));
    tTTKerningPair* pairs = reinterpret_cast<tTTKerningPair*>(glyphs + h.mNumGlyphs);
    if (pairBytes > 0)
        std::memcpy(pairs, item + pairsAt, size_t(pairBytes));

    const char* damage = nullptr;
    for (int32_t i = 0; i < h.mNumGlyphs && damage == nullptr; ++i) {
        tTTGlyphRecord r;
        std::memcpy(&r, item + glyphsAt + uint64_t(i) * sizeof r, sizeof r);
        // Equal neighbouring codes pass; only a falling code is refused, as FindTTGlyph depends on
        // the order. For the kerning run, a font with 10 pairs accepts index 8 with 2 pairs but
        // not with 3, since 10 - 8 = 2.
        if (i > 0 && r.mID < glyphs[i - 1].mID)
            damage = "a font item's glyphs are not in code order";
        else if (r.mNumKerningPairs < 0 ||
                 (r.mNumKerningPairs > 0 && (r.mKerningTable > uint32_t(h.mNumKerningPairs) ||
                                             uint32_t(r.mNumKerningPairs) > uint32_t(h.mNumKerningPairs) - r.mKerningTable)))
            damage = "a glyph's kerning pairs lie outside the font's";
        tTTGlyph& g = glyphs[i];
        g.mID = r.mID;
        g.mNumKerningPairs = r.mNumKerningPairs > 0 ? r.mNumKerningPairs : 0;
        g.mPosX = r.mPosX;
        g.mPosY = r.mPosY;
        g.mWidth = r.mWidth;
        g.mHeight = r.mHeight;
        g.mAdvance = r.mAdvance;
        g.mOffset = r.mOffset;
        // The stored index becomes a pointer into this block's own pairs, so it is valid only as
        // long as the header is.
        g.mKerningTable = g.mNumKerningPairs > 0 ? pairs + r.mKerningTable : nullptr;
    }
    if (damage != nullptr) {
        bFree(mem);
        return damage;
    }
    header->mChunkID = h.mChunkID;
    header->mChunkSize = h.mChunkSize;
    header->mHashID = h.mHashID;
    header->mNumGlyphs = h.mNumGlyphs;
    header->mNumKerningPairs = h.mNumKerningPairs;
    header->mGlyph = glyphs;
    header->mKerningPair = pairs;
    out->header = header;
    out->imageAt = FONT_IMAGE_BASE + uint64_t(h.mChunkSize);
    return nullptr;
}

// Searches the inclusive range lo to hi; an empty font starts with hi = -1 and skips the loop.
// Among codes 32, 65, 66, 67, 90, looking for 67 tries 66, then moves lo to 3 and finds it. If a
// code is repeated, whichever record the search meets first is returned.
tTTGlyph* FindTTGlyph(const tTTFontHeader* header, int code)
{
    if (header == nullptr)
        return nullptr;
    int lo = 0;
    int hi = header->mNumGlyphs - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        tTTGlyph* g = &header->mGlyph[mid];
        if (g->mID == code)
            return g;
        if (g->mID < code)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

rFont::rFont() : mName{}, mpTexture(nullptr), mpHeader(nullptr), mfZValue(0.0f), mfOffsetU(0.0f), mfOffsetV(0.0f) {}

rFont::~rFont()
{
    bFree(mpHeader);
    mpHeader = nullptr;
}

void rFont::Render(const FEColor&, const short*, unsigned int, int) {}

void rFont::Render(const FEColor&, const short*, unsigned int, FERect*, const FERect*, const FEPoint&) {}

void rFont::OnSetTexture(DadiTexture*, DadiTexture*) {}

void rFont::SetFontHeader(tTTFontHeader* header)
{
    // Setting the header already held must not free it. Replacing it invalidates glyph pointers
    // obtained earlier, including those stored by GetGlyphs.
    if (header != mpHeader)
        bFree(mpHeader);
    mpHeader = header;
}

void rFont::SetTexture(DadiTexture* texture)
{
    // The hook runs while mpTexture is still the old texture. The assignment must then come before
    // the insets, because TextureWidth and TextureHeight read mpTexture. A 256 by 128 texture
    // gives 0.2 / 256 = 0.00078 and 0.4 / 128 = 0.003125.
    OnSetTexture(texture, mpTexture);
    mpTexture = texture;
    // A texture without size leaves the insets at 0 rather than dividing by it.
    mfOffsetU = TextureWidth() > 0.0f ? U_OFFSET_MULT / TextureWidth() : 0.0f;
    mfOffsetV = TextureHeight() > 0.0f ? V_OFFSET_MULT / TextureHeight() : 0.0f;
}

float rFont::TextureWidth() const { return mpTexture != nullptr ? float(mpTexture->data.width) : 0.0f; }
float rFont::TextureHeight() const { return mpTexture != nullptr ? float(mpTexture->data.height) : 0.0f; }

tTTGlyph* rFont::GetGlyph(short code) const { return FindTTGlyph(mpHeader, code); }

// Entry i matches text[i], which lets GetLineWidth use the array as its cache. Characters absent
// from the font are null too, so the end is given by the returned count, not by the first null.
int rFont::GetGlyphs(tTTGlyph** out, int max, const short* text) const
{
    int n = 0;
    if (text != nullptr) {
        for (const short* p = text; *p != 0 && n < max; ++p)
            out[n++] = (*p == 10 || *p == 13) ? nullptr : GetGlyph(*p);
    }
    if (n < max)
        out[n] = nullptr;
    return n;
}

// Pairs repeated for the same previous character add up; with no match the result is 0.
float rFont::KerningAgainst(const tTTGlyph* glyph, short previous)
{
    float k = 0.0f;
    for (int i = 0; i < glyph->mNumKerningPairs; ++i)
        if (glyph->mKerningTable[i].mGlyph == previous)
            k += glyph->mKerningTable[i].mXOffset;
    return k;
}

float rFont::GetLineWidth(const short* text, tTTGlyph** cache, int cacheCount) const
{
    if (text == nullptr || text[0] == 0)
        return 0.0f;
    float width = 0.0f;
    const tTTGlyph* last = nullptr;
    for (int i = 0; text[i] != 0 && text[i] != 10; ++i) {
        if (text[i] == 13)
            continue;
        // The cache must come from this same text. A null entry within cacheCount is skipped
        // without another lookup; characters beyond it are looked up one by one.
        tTTGlyph* g = (cache != nullptr && i < cacheCount) ? cache[i] : GetGlyph(text[i]);
        if (g == nullptr)
            continue;
        // The previous character counts as it stands in the text, even if it was a carriage return
        // or has no glyph.
        if (i > 0)
            width += KerningAgainst(g, text[i - 1]);
        width += g->mAdvance;
        last = g;
    }
    // With two glyphs of advance 10, kerning -1, and a last glyph of offset 1 and width 7, the sum
    // 19 becomes 19 - 10 + 1 + 7 = 17.
    if (last != nullptr)
        width = width - last->mAdvance + last->mOffset + last->mWidth;
    return width;
}

float rFont::GetTextHeight(const short* text, int lineSpacing) const
{
    if (mpHeader == nullptr || mpHeader->mNumGlyphs <= 0)
        return 0.0f;
    const float height = mpHeader->mGlyph[0].mHeight;
    // With a height of 20 and spacing of 4, two line feeds give 20 + 24 + 24 = 68. A line feed at
    // the very end counts as well, and null text measures as one line.
    float total = height;
    if (text != nullptr)
        for (const short* p = text; *p != 0; ++p)
            if (*p == 10)
                total += height + float(lineSpacing);
    return total;
}

float rFont::CalculateXOffset(unsigned int justify, float width) const
{
    // Centring is tested first, so it wins if both bits are set: a width of 100 gives -50, and
    // -100 for right alone.
    if (justify & FONT_JUSTIFY_CENTRE_X)
        return -width / 2.0f;
    if (justify & FONT_JUSTIFY_RIGHT)
        return -width;
    return 0.0f;
}

float rFont::CalculateYOffset(unsigned int justify, float height) const
{
    // As across, centring wins over bottom; with neither bit the text starts at its given y.
    if (justify & FONT_JUSTIFY_CENTRE_Y)
        return -height / 2.0f;
    if (justify & FONT_JUSTIFY_BOTTOM)
        return -height;
    return 0.0f;
}

namespace {

void FillQuad(tFontVertex* v, float left, float top, float right, float bottom, float z, float uL, float vT,
              float uR, float vB)
{
    // Rows are x, y, u, v, going round the quad from the top left. v must have room for four
    // vertices.
    const float corners[4][4] = {
        {left, top, uL, vT}, {right, top, uR, vT}, {right, bottom, uR, vB}, {left, bottom, uL, vB}};
    for (int i = 0; i < 4; ++i) {
        v[i].position = bVector3(corners[i][0], corners[i][1], z);
        v[i].fUV[0] = corners[i][2];
        v[i].fUV[1] = corners[i][3];
        v[i].fUV[2] = 1.0f;
        v[i].fUV[3] = 0.0f;
    }
}

}  // namespace

int rFont::CreateCharacter(tTTGlyph* glyph, float x, float y, tFontVertex* v)
{
    const float W = TextureWidth();
    const float H = TextureHeight();
    const float left = x + glyph->mOffset;
    const float right = left + glyph->mWidth;
    const float top = y;
    const float bottom = y + glyph->mHeight;
    // The near edge moves in by one inset and the far edge by two. In a 256-wide texture, a cell
    // at 64 of width 16 is sampled from texel 64.2 to 79.6.
    const float uL = glyph->mPosX / W + mfOffsetU;
    const float uR = (glyph->mPosX + glyph->mWidth) / W - 2.0f * mfOffsetU;
    const float vT = glyph->mPosY / H + mfOffsetV;
    const float vB = (glyph->mPosY + glyph->mHeight) / H - 2.0f * mfOffsetV;
    FillQuad(v, left, top, right, bottom, mfZValue, uL, vT, uR, vB);
    return 4;
}

int rFont::CreateCharacter(tTTGlyph* glyph, float x, float y, tFontVertex* v, const FERect* clip,
                           const FEPoint* scale)
{
    float offset = glyph->mOffset;
    float width = glyph->mWidth;
    float height = glyph->mHeight;
    // Scaling changes the drawn offset and size but not the pen position x, y; the texture
    // coordinates below still use the unscaled cell.
    if (scale != nullptr) {
        offset *= scale->h;
        width *= scale->h;
        height *= scale->v;
    }
    float left = x + offset;
    float right = left + width;
    float top = y;
    float bottom = y + height;
    // Only a cell strictly outside is dropped; one that just touches the rectangle still yields
    // four vertices.
    if (left > clip->right || right < clip->left || top > clip->bottom || bottom < clip->top)
        return 0;

    const float W = TextureWidth();
    const float H = TextureHeight();
    float uL = glyph->mPosX / W + mfOffsetU;
    float uR = (glyph->mPosX + glyph->mWidth) / W - 2.0f * mfOffsetU;
    float vT = glyph->mPosY / H + mfOffsetV;
    float vB = (glyph->mPosY + glyph->mHeight) / H - 2.0f * mfOffsetV;
    // Each edge outside the rectangle moves onto it; its texture coordinate
    // follows in proportion to the unclipped cell.
    const float u0 = uL, u1 = uR, v0 = vT, v1 = vB;
    // The test avoids dividing by zero. For a cell from 10 to 30 clipped at 15 and 25, the
    // fractions are 0.25 and 0.75 of the way from u0 to u1. They are measured from x + offset,
    // since left may already have moved.
    if (width > 0.0f) {
        if (left < clip->left) {
            uL = u0 + (clip->left - (x + offset)) / width * (u1 - u0);
            left = clip->left;
        }
        if (right > clip->right) {
            uR = u0 + (clip->right - (x + offset)) / width * (u1 - u0);
            right = clip->right;
        }
    }
    if (height > 0.0f) {
        if (top < clip->top) {
            vT = v0 + (clip->top - y) / height * (v1 - v0);
            top = clip->top;
        }
        if (bottom > clip->bottom) {
            vB = v0 + (clip->bottom - y) / height * (v1 - v0);
            bottom = clip->bottom;
        }
    }
    FillQuad(v, left, top, right, bottom, mfZValue, uL, vT, uR, vB);
    return 4;
}
