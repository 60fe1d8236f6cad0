/*
 * Maps a player's draw attributes to one of 17 marker textures through a single table.
 * InitializeSpriteList fills in the texture pointers, which are null until it runs;
 * GetIndicatorTexture then just computes an index and reads the table. The index arithmetic rests
 * on the table order: eight lit markers, the computer's at 8, then eight unlit ones.
 */
#include "Global/src/effects/IndicatorSprites.h"

#include "psx2/src/texture/tTextureManager.h"

namespace {

// Writable: the list cuts the extension off in place.
char gNames[ST_NUM_SPRITE_TYPES][20] = {
    "indicatoron1.tga",  "indicatoron2.tga",  "indicatoron3.tga",  "indicatoron4.tga",  "indicatoron5.tga",
    "indicatoron6.tga",  "indicatoron7.tga",  "indicatoron8.tga",  "indicatoron0.tga",  "indicatoroff1.tga",
    "indicatoroff2.tga", "indicatoroff3.tga", "indicatoroff4.tga", "indicatoroff5.tga", "indicatoroff6.tga",
    "indicatoroff7.tga", "indicatoroff8.tga",
};

constexpr tAnimationLoopInfo kLoop{0, 0, 0, 0, 0.05f};

constexpr tSpriteAnimInfo Entry(int id, uint8_t lastLetter)
{
    return {static_cast<tSPRITE_TYPE>(id), lastLetter, 1, nullptr, gNames[id], nullptr, 0, kLoop};
}

constexpr unsigned kUserBits = 0x800FFu;
constexpr unsigned kDimmedBit = 0x1000u;
constexpr unsigned kCarrierBit = 0x8000u;

}  // namespace

tSpriteAnimInfo SpriteAnimInfo[ST_NUM_SPRITE_TYPES] = {
    Entry(0, 11),  Entry(1, 11),  Entry(2, 11),  Entry(3, 11),  Entry(4, 11),  Entry(5, 11),
    Entry(6, 11),  Entry(7, 11),  Entry(8, 11),  Entry(9, 12),  Entry(10, 12), Entry(11, 12),
    Entry(12, 12), Entry(13, 12), Entry(14, 12), Entry(15, 12), Entry(16, 12),
};

bVector2 UV0(0.0f, 0.0f), UV1(1.0f, 0.0f), UV2(1.0f, 1.0f), UV3(0.0f, 1.0f);

void InitializeSpriteList()
{
    for (tSpriteAnimInfo& s : SpriteAnimInfo) {
        // In indicatoron1.tga index 11 is the digit, so the terminator replaces the dot. A second
        // run writes the same zero again.
        s.pTextureName[s.uLetterIndex + 1] = '\0';
        s.pTexture = tTextureManager::GetTexture(s.pTextureName);
    }
}

int GetIndicatorSpriteIndex(unsigned int a)
{
    int c = ST_INDICATOR_ONCPU;
    const unsigned m = a & kUserBits;
    // A match needs one of bits 0 to 7 alone, with bit 19 clear: 0x8004 gives 2, but 0x80004 stays
    // on the computer's marker.
    for (int bit = 0; bit < 8; ++bit)
        if (m == 1u << bit)
            c = bit;
    // There is no unlit computer marker: a computer-driven player that is
    // not lit keeps the lit one rather than reading past the table.
    if (c == ST_INDICATOR_ONCPU)
        return ST_INDICATOR_ONCPU;
    // Tested before the carrier bit, so dimming wins: 0x9004 gives 2 + 9 = 11.
    if (a & kDimmedBit)
        return c + ST_INDICATOR_OFF0;
    if (a & kCarrierBit)
        return c;
    return c + ST_INDICATOR_OFF0;
}

DadiTexture* GetIndicatorTexture(unsigned int drawAttributes)
{
    return SpriteAnimInfo[GetIndicatorSpriteIndex(drawAttributes)].pTexture;
}
