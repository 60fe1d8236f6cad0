// The caption a marked player carries during live play: his surname, his
// number or his user's name, in the impact font for impact players, with
// the icon of his hero item in the franchise. The base decides what to show
// and where; the platform's indicator lays the glyphs out and draws them.
#pragma once

#include <cstdint>

#include "Global/src/db/DBGame.h"
#include "bWare/inc/bVector.h"

class cOBTTFont;
class DadiTexture;
class tDrawableBiped;

constexpr int NUM_HERO_ICONS = 7;
// GetHeroIcon's answer for an item with no icon.
constexpr int NO_HERO_ICON = 7;
// Longest caption, in characters.
constexpr int INDICATOR_TEXT_MAX = 19;

class cBaseIndicator {
public:
    cBaseIndicator();
    virtual ~cBaseIndicator() = default;
    cBaseIndicator(const cBaseIndicator&) = delete;
    cBaseIndicator& operator=(const cBaseIndicator&) = delete;

    virtual void PlatDraw(const char* text, const bMatrix4x4& placement, DadiTexture* icon);

    // Non-zero impact sets the impact players' font, else the normal one.
    static void SetIndicatorFont(cOBTTFont* font, int impact);
    void Draw(tDrawableBiped* biped);
    void CalculateTextPosition(tDrawableBiped* biped, bMatrix4x4& out);
    static int GetHeroIcon(eHERO_ITEM item);

    // What Draw would show for the biped now, empty when nothing; the font
    // and icon it would use. For the drawing and its tests.
    bool ChooseCaption(tDrawableBiped* biped, char* text, cOBTTFont** font, DadiTexture** icon);

    char mText[20];
    static cOBTTFont* mFont;
    static cOBTTFont* mNormalFont;
    static cOBTTFont* mImpactFont;
    // Moves on with every font handed over, so that a layout is never
    // reused across fonts, even one that came back at the same address.
    static uint32_t mFontGeneration;
    static DadiTexture* pTexHeroIcon[NUM_HERO_ICONS];
    static bool sbHeroIconsFetched;
};
