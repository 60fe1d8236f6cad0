/*
 * Runs a five-slot carousel of arenas. The constructor fills the slots outward from the middle one
 * using ChooseStadium, then writes the names and the preview. Messages shift the slots one place
 * and look for one new arena at the end that falls free, so mCurrentStadium and the texts in
 * mNameList must move together. Accepting stores the middle slot's arena in the team and passes it
 * to the front-end manager.
 */
#include "Global/src/fe/overlays/OLHomeStadium.h"

#include <cstdio>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/StadiumNames.h"
#include "Global/src/fe/overlays/OLStatObjects.h"
#include "Global/src/fe/resources/ResMan.h"

namespace {

// An index outside the table gives an empty text, not null, so the result can go straight to
// SetString.
const char* NameOf(int arena)
{
    return arena >= 0 && arena < NUM_STADIUMS ? gStadiumNames[arena] : "";
}

// The type is checked before the cast, so an object of another kind counts as missing and comes
// back null.
template <class T>
T* OwnOfType(const char* package, const char* name, FEObjType type)
{
    FEObject* o = olstat::OwnObject(package, name);
    return o && o->Type == type ? static_cast<T*>(o) : nullptr;
}

}  // namespace

// Only the first move uses the size of step; after that the walk goes one arena at a time and
// wraps at both ends. From 0 with step -1, i becomes -1, then NUM_STADIUMS - 1. Coming round to
// `from` ends the loop.
int cOLHomeStadium::ChooseStadium(int from, int step)
{
    int i = from + step;
    if (step > 0) {
        if (i >= NUM_STADIUMS)
            i = 0;
        while (i != from) {
            if (IsStadiumChoosable(i))
                return i;
            i = i + 1 >= NUM_STADIUMS ? 0 : i + 1;
        }
    } else {
        if (i < 0)
            i = NUM_STADIUMS - 1;
        while (i != from) {
            if (IsStadiumChoosable(i))
                return i;
            i = i - 1 < 0 ? NUM_STADIUMS - 1 : i - 1;
        }
    }
    return from;
}

cOLHomeStadium::cOLHomeStadium(const char* packageName)
    : cPackage(packageName, 0xFFFFFFFFu), mStadiumName(nullptr), mPreview(nullptr), mNameList{}, mCurrentStadium{},
      mTeam(nullptr)
{
    mStadiumName = OwnOfType<FEString>(mpPackageName, "STADIUM NAME", FE_String);
    // The middle slot comes first because the others are chained from it: 1 and 0 downward, 3 and
    // 4 upward. With fewer than five choosable arenas the same one can fill several slots.
    mCurrentStadium[2] = ChooseStadium(0, -1);
    mCurrentStadium[1] = ChooseStadium(mCurrentStadium[2], -1);
    mCurrentStadium[0] = ChooseStadium(mCurrentStadium[1], -1);
    mCurrentStadium[3] = ChooseStadium(mCurrentStadium[2], +1);
    mCurrentStadium[4] = ChooseStadium(mCurrentStadium[3], +1);
    mPreview = OwnOfType<FEImage>(mpPackageName, "PREVIEW", FE_Image);
    for (int slot = 0; slot < SLOTS; ++slot) {
        char name[16];
        std::snprintf(name, sizeof name, "STADIUM %d", slot + 1);
        mNameList[slot] = OwnOfType<FEString>(mpPackageName, name, FE_String);
    }
    cDBTeams* teams = cDBTeams::mDBTeamssInstance;
    mTeam = teams ? teams->GetTeam(static_cast<int>(mScratchData.teamIndex)) : nullptr;
    for (int slot = 0; slot < SLOTS; ++slot)
        ShowSlot(slot);
    ShowSelected();
}

cOLHomeStadium::~cOLHomeStadium()
{
    // The preview's picture goes with the bundle: a package that stays must
    // not keep pointing at it.
    if (mPreview && olstat::OwnObjectIfAny(mpPackageName, "PREVIEW") == mPreview)
        SetObjectImage(mPreview, static_cast<DadiTexture*>(nullptr));
    if (cResMan* res = cResMan::mResManagerInstance)
        res->FreeAsynchBundle(eSTADIUM_ICON_FILE);
}

void cOLHomeStadium::ShowSlot(int slot)
{
    if (mNameList[slot])
        mNameList[slot]->SetString(NameOf(mCurrentStadium[slot]));
}

void cOLHomeStadium::CopySlotText(int to, int from)
{
    if (mNameList[to] && mNameList[from])
        mNameList[to]->SetString(mNameList[from]->GetString());
}

// An index outside the table empties the name but leaves the picture as it was. An arena whose
// picture is not in the bundle gets DEFAULT_PREVIEW.
void cOLHomeStadium::ShowSelected()
{
    const int arena = mCurrentStadium[SELECTED];
    if (mStadiumName)
        mStadiumName->SetString(NameOf(arena));
    cResMan* res = cResMan::mResManagerInstance;
    if (!res || arena < 0 || arena >= NUM_STADIUMS)
        return;
    DadiTexture* picture = res->GetImage(eSTADIUM_ICON_FILE, gStadiumPreview[arena]);
    if (!res->IsImageInFile(eSTADIUM_ICON_FILE, gStadiumPreview[arena]))
        picture = res->GetImage(eSTADIUM_ICON_FILE, "DEFAULT_PREVIEW");
    SetObjectImage(mPreview, picture);
}

void cOLHomeStadium::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage*)
{
    static const unsigned NEXT = FEHashUpper("NEXT STADIUM");
    static const unsigned PREV = FEHashUpper("PREV STADIUM");
    static const unsigned ACCEPT = FEHashUpper("ACCEPT STADIUM");
    if (Message == NEXT) {
        const int last = mCurrentStadium[SLOTS - 1];
        // Runs upward so that each slot takes its right neighbour before that neighbour is
        // overwritten; PREV runs downward for the same reason.
        for (int slot = 0; slot < SLOTS - 1; ++slot) {
            mCurrentStadium[slot] = mCurrentStadium[slot + 1];
            CopySlotText(slot, slot + 1);
        }
        mCurrentStadium[SLOTS - 1] = ChooseStadium(last, +1);
        ShowSlot(SLOTS - 1);
        ShowSelected();
    } else if (Message == PREV) {
        const int first = mCurrentStadium[0];
        for (int slot = SLOTS - 1; slot > 0; --slot) {
            mCurrentStadium[slot] = mCurrentStadium[slot - 1];
            CopySlotText(slot, slot - 1);
        }
        mCurrentStadium[0] = ChooseStadium(first, -1);
        ShowSlot(0);
        ShowSelected();
    } else if (Message == ACCEPT) {
        // The team keeps the arena in one byte, so the index is cut to eight bits first and both
        // receivers get the same number.
        const unsigned arena = static_cast<unsigned>(mCurrentStadium[SELECTED]) & 0xFFu;
        if (mTeam)
            mTeam->stadiumIndex = static_cast<uint8_t>(arena);
        if (pFEManager)
            pFEManager->SetArenaIndex(arena);
    }
}
