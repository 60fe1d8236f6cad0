// The marker sprites drawn under a player to show which controller drives
// him: a lit and an unlit numbered marker per user and a lit marker for a
// computer-driven player.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"

class DadiTexture;

enum tSPRITE_TYPE : int {
    ST_INDICATOR_ON0 = 0,
    ST_INDICATOR_ON7 = 7,
    ST_INDICATOR_ONCPU = 8,
    ST_INDICATOR_OFF0 = 9,
    ST_INDICATOR_OFF7 = 16,
    ST_NUM_SPRITE_TYPES = 17,
    ST_NOT_TEXTURED = 18,
};

struct tAnimationLoopInfo {
    uint8_t uTotalIterations;
    uint8_t uCurrentIterations;
    uint8_t uStartFrame;
    uint8_t uEndFrame;
    float fAnimRate;
};

struct tSpriteAnimInfo {
    tSPRITE_TYPE eSpriteId;
    // The last character of the texture's name: the file extension after it
    // is cut off when the list is built.
    uint8_t uLetterIndex;
    uint16_t uNumFrames;
    void (*pUpdateFn)(tSpriteAnimInfo*);
    char* pTextureName;
    DadiTexture* pTexture;
    uint8_t eAnimationStyle;
    tAnimationLoopInfo mLoopInfo;
};

extern tSpriteAnimInfo SpriteAnimInfo[ST_NUM_SPRITE_TYPES];

// Whole-texture corners for the indicator quads.
extern bVector2 UV0, UV1, UV2, UV3;

// Looks the 17 textures up by name; a texture not loaded stays null. Run once
// a match, when its textures are in.
void InitializeSpriteList();
// The marker for a biped's draw attributes: the one user bit set picks the
// numbered marker (none or several, the computer's), lit for the puck
// carrier unless bit 12 dims it.
DadiTexture* GetIndicatorTexture(unsigned int drawAttributes);
// The sprite-table entry GetIndicatorTexture reads.
int GetIndicatorSpriteIndex(unsigned int drawAttributes);
