/*
 * Puts a caption by a marked player, working through one entry point, Draw. On its first call Draw
 * looks up the hero icons, then ChooseCaption tests the game's state and settings and picks text,
 * font and icon. Only when that succeeds does CalculateTextPosition build a placement and the
 * virtual PlatDraw receive the result. Fonts and icons are static, so all indicators share them,
 * and the fonts must be handed over through SetIndicatorFont beforehand.
 */
#include "Global/src/gRender/Indicator.h"

#include <cstdio>
#include <cstring>

#include "Global/src/ai/Game.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/gRender/DrawableBipedEffects.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bMath.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTreeES.h"

cOBTTFont* cBaseIndicator::mFont = nullptr;
cOBTTFont* cBaseIndicator::mNormalFont = nullptr;
cOBTTFont* cBaseIndicator::mImpactFont = nullptr;
uint32_t cBaseIndicator::mFontGeneration = 0;
DadiTexture* cBaseIndicator::pTexHeroIcon[NUM_HERO_ICONS] = {};
bool cBaseIndicator::sbHeroIconsFetched = false;

namespace {

// The order matters: the numbers in kHeroIconOfItem are indices into this list and into
// pTexHeroIcon.
const char* const kHeroIconNames[NUM_HERO_ICONS] = {"hi_impact", "hi_check", "hi_goalie", "hi_pass",
                                                    "hi_shoot",  "hi_speed", "hi_tough"};

// Icon per hero item: sticks shoot, shoulder pads check, skates speed,
// gloves pass, the goalie's gear and one stick guard, helmets toughen.
constexpr int kHeroIconOfItem[eHEROITEM_COUNT] = {4, 1, 5, 3, 5, 2, 1, 3, 4, 6, 5, 1, 2, 6, 4, 2, 4, 2, 3, 3};

constexpr int kSettingSurname = 1;
constexpr int kSettingNumber = 2;
constexpr int kSettingUser = 3;

void FetchHeroIcons()
{
    Inventory* textures = theInventory.FindInventory("textures");
    for (int i = 0; i < NUM_HERO_ICONS; ++i)
        cBaseIndicator::pTexHeroIcon[i] = textures != nullptr ? textures->FindTexture(kHeroIconNames[i]) : nullptr;
}

// The side's roster slot when the biped is bound to a side, else false:
// the match's per-player tables have no row for an unbound person.
bool RosterSlot(const tDrawableBiped* b, int& side, int& slot)
{
    // Both outputs are written even when the answer is false, so callers must test the result
    // before indexing with them.
    side = b->nTeamType;
    slot = b->nRosterNumber;
    return side >= 0 && side <= 1 && slot >= 0 && slot < cDBGame::NUM_ROSTER_SLOTS;
}

}  // namespace

cBaseIndicator::cBaseIndicator()
{
    mText[0] = '\0';
}

void cBaseIndicator::PlatDraw(const char*, const bMatrix4x4&, DadiTexture*) {}

void cBaseIndicator::SetIndicatorFont(cOBTTFont* font, int impact)
{
    ++mFontGeneration;
    if (impact)
        mImpactFont = font;
    else
        mNormalFont = font;
}

int cBaseIndicator::GetHeroIcon(eHERO_ITEM item)
{
    // NO_HERO_ICON is one past the last icon index, so a caller must compare against it before
    // indexing pTexHeroIcon.
    if (item < 0 || item >= eHEROITEM_COUNT)
        return NO_HERO_ICON;
    // For example, item 2 gives 5, which is "hi_speed".
    return kHeroIconOfItem[item];
}

bool cBaseIndicator::ChooseCaption(tDrawableBiped* b, char* text, cOBTTFont** font, DadiTexture** icon)
{
    // The outputs are set before any test, so the early returns just below leave an empty text, no
    // icon and the normal font.
    text[0] = '\0';
    *icon = nullptr;
    *font = mNormalFont;
    // An exact comparison, not a bit test: a state with any further bit set shows no caption.
    if (pTaskManager == nullptr || pTaskManager->GetState() != nTS_INGAME)
        return false;
    if (tGame::ePlaySubState != PSS_GAME_PLAY && tGame::ePlaySubState != PSS_SHOOTOUT)
        return false;
    if ((b->uDrawAttributes & MARKER_ATTRIBUTE_MASK) == 0)
        return false;
    cDBGame* db = cDBGame::mDBGameInstance;
    if (db == nullptr || db->GetGameSettings() == nullptr)
        return false;

    int side = -1, slot = -1;
    const bool bound = RosterSlot(b, side, slot);
    if (bound && pFEManager != nullptr && pFEManager->mFEArea == eFE_FRANCHISE) {
        const eHERO_ITEM item = db->mHeroItems[side][slot];
        const int i = GetHeroIcon(item);
        if (i != NO_HERO_ICON)
            *icon = pTexHeroIcon[i];
    }

    char buffer[64];
    buffer[0] = '\0';
    switch (db->GetGameSettings()->indicator) {
    case kSettingSurname:
        if (b->pRosterEntry == nullptr)
            return false;
        // The precision stops the read at the field's size, so a surname that fills lastName
        // without a terminator is still handled.
        std::snprintf(buffer, sizeof buffer, "%.*s", static_cast<int>(sizeof b->pRosterEntry->lastName),
                      b->pRosterEntry->lastName);
        break;
    case kSettingNumber:
        if (b->pRosterEntry == nullptr)
            return false;
        std::snprintf(buffer, sizeof buffer, "%d", b->pRosterEntry->jerseyNum);
        break;
    case kSettingUser: {
        const int user = b->GetUserNumber();
        if (user < 0 || db->GetGameData() == nullptr || db->mUsersGameStats == nullptr || !db->IsUserActive(user))
            return false;
        // The stored name fills its field without an end when it is full.
        const char* name = db->GetGameUserName(user);
        std::snprintf(buffer, sizeof buffer, "%.*s", static_cast<int>(sizeof db->mUsersGameStats[0].name), name);
        break;
    }
    default:
        return false;
    }
    // Cuts the caption to 19 characters, so a 25-character name keeps its first 19. With the
    // terminator that is 20 bytes, which the caller's array must hold.
    buffer[INDICATOR_TEXT_MAX] = '\0';
    std::strcpy(text, buffer);

    if (pTheGame != nullptr && pTheGame->GetGameType() != GT_NORMAL)
        return false;
    // Testing bound first keeps side and slot from indexing the table when they are out of range.
    if (bound && db->mImpactPlayer[side][slot])
        *font = mImpactFont;
    return true;
}

void cBaseIndicator::Draw(tDrawableBiped* biped)
{
    if (!sbHeroIconsFetched) {
        FetchHeroIcons();
        sbHeroIconsFetched = true;
    }
    char text[INDICATOR_TEXT_MAX + 1];
    cOBTTFont* font = nullptr;
    DadiTexture* icon = nullptr;
    if (!ChooseCaption(biped, text, &font, &icon))
        return;
    // PlatDraw has no font parameter, so the choice is published in mFont before the call.
    mFont = font;
    bMatrix4x4 placement;
    CalculateTextPosition(biped, placement);
    PlatDraw(text, placement, icon);
}

void cBaseIndicator::CalculateTextPosition(tDrawableBiped* biped, bMatrix4x4& out)
{
    bMatrix4x4 identity;
    bIdentityMatrix(&identity);
    // A side effect beyond the calculation: the world transform stays at identity on return,
    // matching a placement already in world coordinates.
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, identity);
    const unsigned short a = CameraFacingAngle();
    bIdentityMatrix(&out);
    // The offset is 0.75 long at any angle, since sine and cosine form a unit vector. An angle of
    // 0 moves the caption +0.75 along the second axis, a quarter turn (0x4000) -0.75 along the
    // first.
    out.m41 = biped->WorldMatrix->m41 - 0.75f * bSin(a);
    out.m42 = biped->WorldMatrix->m42 + 0.75f * bCos(a);
    out.m43 = biped->WorldMatrix->m43;
}
