#include "Global/src/fe/overlay/PKMainMenu.h"

#include "Global/src/FEng/FEHash.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/fe/overlay/SeasonHubSupport.h"
#include "Global/src/sound/SFXManager.h"

namespace {
const char* const kChooseTeams = "choose_teams.fng";
const char* const kOptions = "main_options.fng";
const char* const kOnline = "online_netconfig.fng";
const char* const kMovies = "movies.fng";
const char* const kFranchise = "choosefranchise.fng";
}

// The school goes straight to its rink: the pad that chose it plays the
// home side, which is the one every lesson is played with.
void cPKMainMenu::StartHockeySchool(unsigned padMask)
{
    cDBGame* db = cDBGame::mDBGameInstance;
    tGameData* data = db != nullptr ? db->GetGameData() : nullptr;
    const int pad = screens::FirstPad(padMask) < 0 ? 0 : screens::FirstPad(padMask);
    for (int p = 0; p < 8 && db != nullptr; ++p) {
        const int side = p == pad ? eHOME : eNO_SIDES;
        if (data != nullptr)
            data->padSides[p] = side;
        db->mPadSides[p] = static_cast<uint8_t>(side);
    }
    if (pFEManager == nullptr)
        return;
    pFEManager->mFEArea = eFE_TUTORIAL;
    pFEManager->SetState(eFE_EXIT_FRONT);
}

cPKMainMenu::cPKMainMenu(const char* packageName) : cPackage(packageName, 0xFFFFFFFFu)
{
    SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_ACCEPT);
}

void cPKMainMenu::NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage)
{
    // The menu's items: ARCADE, then OPTIONS.
    static const unsigned ARCADE = FEHashUpper("MM_ITEM_ACCEPTED_1");
    static const unsigned OPTIONS = FEHashUpper("MM_ITEM_ACCEPTED_2");
    // ONLINE, the last entry, names itself wherever it stands.
    static const unsigned ONLINE = FEHashUpper("MM_ONLINE_ACCEPTED");
    if (Message == ONLINE && screens::FromOwnPackage(*this, pPackage)) {
        screens::PushChild(*this, kOnline);
        return;
    }
    // FRANCHISE names itself the same way.
    static const unsigned FRANCHISE = FEHashUpper("MM_FRANCHISE_ACCEPTED");
    if (Message == FRANCHISE && screens::FromOwnPackage(*this, pPackage)) {
        screens::PushChild(*this, kFranchise);
        return;
    }
    static const unsigned HOCKEY_SCHOOL = FEHashUpper("MM_HOCKEY_SCHOOL_ACCEPTED");
    if (Message == HOCKEY_SCHOOL && screens::FromOwnPackage(*this, pPackage)) {
        StartHockeySchool(Param1);
        return;
    }
    static const unsigned MOVIES = FEHashUpper("MM_MOVIES_ACCEPTED");
    if (Message == MOVIES && screens::FromOwnPackage(*this, pPackage)) {
        screens::PushChild(*this, kMovies);
        return;
    }
    // SEASON, PLAYOFFS and TOURNAMENT come after them.
    if (screens::FromOwnPackage(*this, pPackage) && seasonhub::OpenFromMainMenu(*this, Message, pObject))
        return;
    // Only the menu's own entries: a screen above it with a menu of its own
    // announces its entries the same way.
    if ((Message != ARCADE && Message != OPTIONS) || !screens::FromOwnPackage(*this, pPackage) ||
        !seasonhub::FromOwnMenu(*this, pObject))
        return;
    if (pFEManager)
        pFEManager->mFEArea = Message == ARCADE ? eFE_ARCADE : eFE_OPTIONS;
    screens::PushChild(*this, Message == ARCADE ? kChooseTeams : kOptions);
}
