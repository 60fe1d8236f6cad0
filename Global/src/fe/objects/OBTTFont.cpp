/*
 * Measures 8-bit text with glyph tables and manages the lifetime of the indicator fonts.
 * LoadTTFont reads a whole file, lets the loader build a font from it and stores font and file
 * buffer together in ttFonts. LoadIndicatorFonts passes the stored fonts to the indicator code,
 * and FreeIndicatorFonts withdraws them there before destroying them.
 */
#include "Global/src/fe/objects/OBTTFont.h"

#include "Global/src/fe/FERender.h"
#include "Global/src/fe/resources/FELoader.h"
#include "Global/src/fe/resources/ResMan.h"
#include "Global/src/gRender/Indicator.h"
#include "bWare/inc/bChunk.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "psx2/dadi/inc/DadiTexture.h"

tTTFontEntry ttFonts[eFONT_INDEX_SIZE] = {};

tTTGlyph* cOBTTFont::GetGlyphInfo(char c) const
{
    // The byte is sign-extended, so 0xE9 is looked up as -23. GetKerningOffset converts the
    // preceding character the same way, and the two have to agree.
    return FindTTGlyph(mHeader, static_cast<signed char>(c));
}

float cOBTTFont::GetKerningOffset(const tTTGlyph* glyph, char previous) const
{
    if (glyph == nullptr)
        return 0.0f;
    const int code = static_cast<signed char>(previous);
    for (int i = 0; i < glyph->mNumKerningPairs; ++i)
        if (glyph->mKerningTable[i].mGlyph == code)
            return glyph->mKerningTable[i].mXOffset;
    return 0.0f;
}

// Sums advances plus kerning against the preceding byte. A byte without a glyph adds nothing, yet
// it still counts as the predecessor of the next one.
float cOBTTFont::GetStringWidth(const char* text) const
{
    float width = 0.0f;
    if (text == nullptr)
        return width;
    for (int i = 0; text[i] != '\0'; ++i) {
        const tTTGlyph* g = GetGlyphInfo(text[i]);
        if (g == nullptr)
            continue;
        width += g->mAdvance;
        if (i > 0)
            width += GetKerningOffset(g, text[i - 1]);
    }
    return width;
}

int LoadTTFont(const char* path, eTTFontIndex index)
{
    if (index < 0 || index >= eFONT_INDEX_SIZE)
        return 0;
    bFile* file = bOpen(path);
    if (file == nullptr)
        return 0;
    const int size = bFileSize(file);
    // Rounds the size up to a multiple of 32, so 100 becomes 128; an empty file still gets 32
    // bytes.
    const int room = size > 0 ? (size + 31) & ~31 : 32;
    void* buffer = bMalloc(room, 0x40);
    bRead(file, buffer, size > 0 ? size : 0);
    bClose(file);

    cFELoader::FELoaderInit();
    cOBTTFont* font = bNEW(cOBTTFont)();
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    bChunk item(bytes, bytes + (size > 0 ? size : 0), bytes + (size > 0 ? size : 0), path);
    // A failure undoes everything made here and leaves ttFonts alone, so a font already in this
    // slot stays in use. The font came from bNEW, hence the explicit destructor call followed by
    // bFree.
    if (!cFELoader::mFELoaderInstance->LoadTTFont(&item, font)) {
        bFree(font->mHeader);
        font->~cOBTTFont();
        bFree(font);
        bFree(buffer);
        return 0;
    }
    TrackFeTexture(font->mTexture, true, FMTT_FONTS);
    if (ttFonts[index].font != nullptr) {
        // A font loaded again replaces the earlier one.
        tTTFontEntry old = ttFonts[index];
        // The slot is emptied before the old font is torn down, so the table does not point at
        // freed memory meanwhile.
        ttFonts[index] = {nullptr, nullptr};
        if (old.font->mTexture != nullptr) {
            TrackFeTexture(old.font->mTexture, false, FMTT_FONTS);
            if (cFERender::mFERenderInstance != nullptr)
                cFERender::mFERenderInstance->UncacheTexture(old.font->mTexture);
            delete old.font->mTexture;
        }
        bFree(old.font->mHeader);
        old.font->~cOBTTFont();
        bFree(old.font);
        bFree(old.buffer);
    }
    ttFonts[index] = {font, buffer};
    return 1;
}

void LoadIndicatorFonts()
{
    LoadTTFont("fe/indNormal.ttf", eINDICATOR_NORMAL_FONT);
    LoadTTFont("fe/indImpact.ttf", eINDICATOR_IMPACT_FONT);
    // The table is read rather than the load result, so a font that was never loaded is passed on
    // as null.
    cBaseIndicator::SetIndicatorFont(ttFonts[eINDICATOR_NORMAL_FONT].font, 0);
    cBaseIndicator::SetIndicatorFont(ttFonts[eINDICATOR_IMPACT_FONT].font, 1);
}

void FreeIndicatorFonts()
{
    // The captions must not draw with fonts that are gone.
    cBaseIndicator::SetIndicatorFont(nullptr, 0);
    cBaseIndicator::SetIndicatorFont(nullptr, 1);
    cBaseIndicator::mFont = nullptr;
    for (tTTFontEntry& entry : ttFonts) {
        if (entry.font == nullptr && entry.buffer == nullptr)
            continue;
        if (entry.font != nullptr) {
            if (entry.font->mTexture != nullptr) {
                TrackFeTexture(entry.font->mTexture, false, FMTT_FONTS);
                if (cFERender::mFERenderInstance != nullptr)
                    cFERender::mFERenderInstance->UncacheTexture(entry.font->mTexture);
                delete entry.font->mTexture;
            }
            bFree(entry.font->mHeader);
            entry.font->~cOBTTFont();
            bFree(entry.font);
        }
        // The buffer goes last because the texture deleted above has its texels in it.
        bFree(entry.buffer);
        entry = {nullptr, nullptr};
    }
}
