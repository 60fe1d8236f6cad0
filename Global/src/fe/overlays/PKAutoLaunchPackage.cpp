/*
 * Answers messages by pressing a button on the screen's own behalf. Two global flags, set
 * elsewhere, ask for a press; the first message of any kind that arrives uses the flag up. A
 * separate message switches from this package to the hub of the current area.
 */
#include "Global/src/fe/overlays/PKAutoLaunchPackage.h"

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/PKManager.h"

uint8_t g_bAutoLaunch_ManageTeamMenu = 0;
uint8_t g_bAutoLaunch_UserInfo = 0;

cPKAutoLaunchPackage::cPKAutoLaunchPackage(const char* packageName) : cPackage(packageName, 0xFFFFFFFFu) {}

cPKAutoLaunchPackage::~cPKAutoLaunchPackage() = default;

// Null tells the caller to stay where it is, as no switch is queued then.
const char* cPKAutoLaunchPackage::HubOfArea(int area)
{
    switch (area) {
    case eFE_SEASON: return "season_central.fng";
    case eFE_PLAYOFF: return "playoffcentral.fng";
    case eFE_FRANCHISE: return "franchise_central.fng";
    case eFE_OPTIONS: return "main_options.fng";
    default: return nullptr;
    }
}

void cPKAutoLaunchPackage::PressOwnButton(const char* object)
{
    FEngine* engine = pFEManager != nullptr ? pFEManager->mFEng : nullptr;
    if (engine == nullptr)
        return;
    cPKManager* pk = cPKManager::mpPKManagerInstance;
    FEPackage* own = pk != nullptr ? pk->FindFEPackage(GetName()) : nullptr;
    FEObject* target = object != nullptr && own != nullptr ? own->FindObjectByName(object) : nullptr;
    // Without the object the press goes out to everybody. With it, the
    // press comes from the object's own package, so that a button whose
    // answer opens a screen has a package to open it from.
    engine->QueueMessage(FEHashUpper("Button_Pressed"), nullptr, target != nullptr ? own : nullptr, target, 0);
}

void cPKAutoLaunchPackage::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage*)
{
    const int area = pFEManager != nullptr ? pFEManager->mFEArea : eFE_NO_AREA;
    if (g_bAutoLaunch_ManageTeamMenu) {
        // Cleared before the press is queued, so one request gives one press and later messages do
        // not repeat it.
        g_bAutoLaunch_ManageTeamMenu = 0;
        // Only the options area has a named button to press; elsewhere the press goes out without
        // a target.
        PressOwnButton(area == eFE_OPTIONS ? "manage_team_button" : nullptr);
        return;
    }
    if (Message == FEHashUpper("auto_lauch_manage_team_from_editlines")) {
        const char* hub = HubOfArea(area);
        cPKManager* pk = cPKManager::mpPKManagerInstance;
        FEPackage* own = pk != nullptr ? pk->FindFEPackage(GetName()) : nullptr;
        // A hub is found only for a real area, which was read from pFEManager, so the pointer is
        // not null here.
        if (hub != nullptr && own != nullptr && pFEManager->mFEng != nullptr)
            pFEManager->mFEng->QueuePackageSwitch(hub, own);
        return;
    }
    if (g_bAutoLaunch_UserInfo) {
        // Reached only when neither case above returned, so a waiting manage-team request goes
        // first.
        g_bAutoLaunch_UserInfo = 0;
        PressOwnButton("user_records_button");
    }
}
