// Glyph fonts: a table of glyph records (the cell of each character in the
// font texture, its pen advance and offset, its kerning against the
// character before it) and one texture. rFont measures and builds quads;
// the console half (rPlatFont) draws them.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"

class DadiTexture;
struct FEColor;
struct FERect;
struct FEPoint;

// Kerning: added to the pen position before a glyph when it follows the
// character mGlyph. The same 8 bytes in the file and in memory.
struct tTTKerningPair {
    int32_t mGlyph;
    float mXOffset;
};
static_assert(sizeof(tTTKerningPair) == 8, "a kerning pair is 8 bytes");

// A glyph as stored: mKerningTable is the index of its first pair.
struct tTTGlyphRecord {
    int16_t mID;
    int16_t mNumKerningPairs;
    float mPosX, mPosY, mWidth, mHeight, mAdvance, mOffset;
    uint32_t mKerningTable;
};
static_assert(sizeof(tTTGlyphRecord) == 32, "a glyph record is 32 bytes");

// The header as stored: mGlyph and mKerningPair count from its first byte.
struct tTTFontHeaderRecord {
    int32_t mChunkID;
    int32_t mChunkSize;
    int32_t mHashID;
    int32_t mNumGlyphs;
    int32_t mNumKerningPairs;
    uint32_t mGlyph;
    uint32_t mKerningPair;
};
static_assert(sizeof(tTTFontHeaderRecord) == 28, "a font header is 28 bytes");

// The glyph in memory: its kerning pairs are reached directly.
struct tTTGlyph {
    int16_t mID;
    int16_t mNumKerningPairs;
    float mPosX, mPosY, mWidth, mHeight, mAdvance, mOffset;
    tTTKerningPair* mKerningTable;
};

// The header in memory, with the glyphs (sorted by mID) and pairs it owns:
// one block from ParseTTFontItem, freed with bFree.
struct tTTFontHeader {
    int32_t mChunkID;
    int32_t mChunkSize;     // locates the texture: an image item at 16 + mChunkSize
    int32_t mHashID;
    int32_t mNumGlyphs;
    int32_t mNumKerningPairs;
    tTTGlyph* mGlyph;
    tTTKerningPair* mKerningPair;
};

// Where a font item's parts are once they are checked.
struct tTTFontItem {
    tTTFontHeader* header = nullptr;   // a new block (bFree)
    uint64_t imageAt = 0;              // offset of the texture's image item
};

// Checks a font item of size bytes (header, glyph table, kerning pairs, every
// glyph's run of pairs, the order of the glyphs and where the texture lies)
// and builds its native tables. Null when damaged, with the reason.
const char* ParseTTFontItem(const uint8_t* item, uint64_t size, tTTFontItem* out);

// Binary search of a header's sorted glyphs; null when the code is absent.
tTTGlyph* FindTTGlyph(const tTTFontHeader* header, int code);

// One corner of a character quad.
struct tFontVertex {
    bVector3 position;
    float fUV[4];
};
static_assert(sizeof(tFontVertex) == 32, "a font vertex is 32 bytes");

// Texture-coordinate insets, in texels, that keep neighbouring cells from
// bleeding into a glyph when the texture is filtered.
extern float U_OFFSET_MULT;
extern float V_OFFSET_MULT;

// Justification bits of the text operations.
enum : unsigned int {
    FONT_JUSTIFY_CENTRE_X = 1,
    FONT_JUSTIFY_RIGHT = 2,
    FONT_JUSTIFY_CENTRE_Y = 4,
    FONT_JUSTIFY_BOTTOM = 8,
};

// At most this many glyphs of a text are resolved ahead of drawing.
constexpr int FONT_GLYPH_CACHE = 1024;

class rFont {
public:
    rFont();
    virtual ~rFont();
    rFont(const rFont&) = delete;
    rFont& operator=(const rFont&) = delete;

    virtual void Render(const FEColor& colour, const short* text, unsigned int justify, int lineSpacing);
    virtual void Render(const FEColor& colour, const short* text, unsigned int justify, FERect* box,
                        const FERect* clip, const FEPoint& scale);
    virtual void OnSetTexture(DadiTexture* newTexture, DadiTexture* oldTexture);
    // Four vertices: top-left, top-right, bottom-right, bottom-left. Returns 4.
    virtual int CreateCharacter(tTTGlyph* glyph, float x, float y, tFontVertex* v);
    // The same scaled and cut to the clip rectangle; 0 when wholly outside.
    virtual int CreateCharacter(tTTGlyph* glyph, float x, float y, tFontVertex* v, const FERect* clip,
                                const FEPoint* scale);

    // The header comes from ParseTTFontItem; the font frees it.
    void SetFontHeader(tTTFontHeader* header);
    void SetTexture(DadiTexture* texture);
    DadiTexture* GetTexture() const { return mpTexture; }
    tTTFontHeader* GetFontHeader() const { return mpHeader; }

    tTTGlyph* GetGlyph(short code) const;
    // One entry per character (null for line feed and carriage return), at
    // most max; a terminating null when fewer were stored. Returns the count.
    int GetGlyphs(tTTGlyph** out, int max, const short* text) const;
    // The width of the first line: advances and kerning, the last glyph
    // counted by its ink (offset + width) rather than its advance.
    float GetLineWidth(const short* text, tTTGlyph** cache, int cacheCount) const;
    // One line's height (the first glyph's) plus height + spacing per line feed.
    float GetTextHeight(const short* text, int lineSpacing) const;
    float CalculateXOffset(unsigned int justify, float width) const;
    float CalculateYOffset(unsigned int justify, float height) const;
    // The sum of the glyph's kerning against the preceding character.
    static float KerningAgainst(const tTTGlyph* glyph, short previous);

    char mName[128];
    DadiTexture* mpTexture;
    tTTFontHeader* mpHeader;
    float mfZValue;
    float mfOffsetU;
    float mfOffsetV;

protected:
    float TextureWidth() const;
    float TextureHeight() const;
};
