#include "Global/src/fe/overlay/PKMainMenu.h"

#include "Global/src/FEng/FEHash.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/fe/overlay/SeasonHubSupport.h"
#include "Global/src/sound/SFXManager.h"

namespace {
const char* const kChooseTeams = "choose_teams.fng";
const char* const kOptions = "main_options.fng";
const char* const kOnline = "online_netconfig.fng";
const char* const kFranchise = "choosefranchise.fng";
}

cPKMainMenu::cPKMainMenu(const char* packageName) : cPackage(packageName, 0xFFFFFFFFu)
{
    SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_ACCEPT);
}

void cPKMainMenu::NotificationMessage(unsigned Message, FEObject* pObject, unsigned, FEPackage* pPackage)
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
