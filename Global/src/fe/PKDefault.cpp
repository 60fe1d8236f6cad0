/*
 * Decides by package name, compared without regard to case, what a screen does beyond the base
 * class. The constructor sets the button sounds, adjusts two menus and registers an event handler.
 * The destructor removes the handler and, for the bonus screens, first takes the front end's
 * background package and bundles out or brings them back. In between, the handler answers the
 * exit-demo event by queueing a switch to another package, and the message method mutes overlays
 * and moves the front end to its shutdown state.
 */
#include "Global/src/fe/PKDefault.h"

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/resources/ResMan.h"
#include "Global/src/sound/SFXManager.h"

namespace {

bool Is(const char* name, const char* other)
{
    return FEStricmp(name, other) == 0;
}

// The flag is set before the script is looked up, so a button without the script is still marked
// disabled. An object that is not found is skipped, so callers need no check.
void MakeUnselectable(const char* package, const char* object)
{
    if (FEObject* obj = cPackage::FindObject(package, object)) {
        obj->Flags |= FE_OBJ_FLAG_BUTTON_DISABLED;
        // A button without that script keeps playing the one it has.
        if (FEScript* script = obj->FindScript(FEHashUpper("UNSELECTABLE")))
            obj->SetScript(script);
    }
}

}  // namespace

cPKDefault::cPKDefault(const char* name)
    : cPackage(name, 0xFFFFFFFFu), mPKSoundType(ePKST_NORMAL), mEventHandler(nullptr)
{
    // The base constructor has run by now, so mpPackageName can be compared here. A name
    // InitSounds does not know keeps the ePKST_NORMAL set above.
    InitSounds();
    cPKManager* manager = cPKManager::mpPKManagerInstance;
    if (Is(mpPackageName, pkMANAGE_TEAM_MENU)) {
        if (FEPackage* pkg = manager ? manager->FindFEPackage(mpPackageName) : nullptr)
            pkg->Controllers = 0xFFFFFFFFu;
    } else if (Is(mpPackageName, pkSTATS_CENTRAL_MENU)) {
        cDBGame* db = cDBGame::mDBGameInstance;
        bool anyUser = false;
        // Without a game database the loop ends at once and anyUser stays false, so the user stats
        // button is disabled just as when no user is active.
        for (int user = 0; db && user < cDBGame::NUM_USERS; ++user)
            if (db->IsUserActive(user))
                anyUser = true;
        if (!anyUser)
            MakeUnselectable(mpPackageName, "user_stats_button");
        // This test is independent of the one for users, so in this area all four buttons can end
        // up disabled.
        if (pFEManager && pFEManager->mFEArea == eFE_PICKUP_AND_PLAY) {
            MakeUnselectable(mpPackageName, "player_stats_button");
            MakeUnselectable(mpPackageName, "scoring_summary_button");
            MakeUnselectable(mpPackageName, "penalty_summary_button");
        }
    }
    // The handler is given this object as its self pointer, so the destructor has to remove it or
    // later events would reach a dead screen. Without an event manager mEventHandler stays null
    // and there is nothing to remove.
    if (pEventManager)
        mEventHandler = pEventManager->AddEventHandler(EventHandler, this, 2, ED_ALL, 0);
}

cPKDefault::~cPKDefault()
{
    cPKManager* manager = cPKManager::mpPKManagerInstance;
    cResMan* res = cResMan::mResManagerInstance;
    if (Is(mpPackageName, "prebonus1.fng") || Is(mpPackageName, "prebonus2.fng")) {
        PostEvent(ET_LEAVE_FRONTEND);
        if (manager) {
            manager->OpenPackageFile();
            manager->FreePackage(pkBG);
            manager->ClosePackageFile();
        }
        if (res)
            res->ResetBundles();
    } else if (Is(mpPackageName, "postbonus.fng")) {
        if (res)
            res->SetBundles();
        // The mirror of the branch above: the bundles are set before the background package is
        // loaded, where the other branch frees the package first and resets the bundles last.
        FEngine* engine = pFEManager ? pFEManager->mFEng : nullptr;
        if (manager) {
            manager->OpenPackageFile();
            manager->LoadPackage(pkBG);
            manager->ClosePackageFile();
            while (FEPackage* idle = engine ? engine->GetFirstIdle() : nullptr) {
                manager->FreePackage(idle->GetName());
                // A package the manager never registered is not freed by it:
                // unload it through the engine (so the renderer and the
                // screens hear of it) so that the loop ends.
                if (engine->GetFirstIdle() == idle) {
                    // The package leaves the idle list before it joins the screen list, so it is
                    // never on both, and the cleared flag keeps the unload from parking it as idle
                    // again.
                    idle->bUseIdleList = 0;
                    engine->RemoveFromIdleList(idle);
                    engine->PackList.AddPackage(idle);
                    engine->UnloadPackage(idle);
                }
            }
        }
        // The state and area are written into the event that PostEvent hands back, and each is 0
        // when there is no front end manager.
        if (tEvent* e = PostEvent(ET_ENTER_FRONTEND)) {
            e->SubType = pFEManager ? static_cast<int>(pFEManager->mState) : 0;
            e->SubType2 = pFEManager ? pFEManager->mFEArea : 0;
        }
    }
    if (mEventHandler && pEventManager)
        pEventManager->RemoveEventHandler(mEventHandler);
}

void cPKDefault::InitSounds()
{
    static const char* const kOverlays[] = {"EQUIPMENT_AUTO_ASSIGN.fng", "EQUIPMENT_EXIT_OVERLAY.fng", "overlay_1a.fng"};
    static const char* const kMenus[] = {"h_franchisedifficulty.fng", "season_options.fng", "main_options.fng",
                                         "playoff_options.fng",       "team_report_franchise.fng",
                                         "h_franchiseoptions.fng",    "movies.fng",
                                         "chooseseason.fng"};
    for (const char* n : kOverlays) {
        if (Is(mpPackageName, n)) {
            mPKSoundType = ePKST_OVERLAY_WITH_SELECTION;
            SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
            SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
            // An overlay starts silent, and NotificationMessage lifts the mute when its appear
            // message comes. That works only because mPKSoundType was set to the overlay kind
            // above.
            mSoundMuted = 1;
            return;
        }
    }
    for (const char* n : kMenus) {
        if (Is(mpPackageName, n)) {
            mPKSoundType = ePKST_MENU_WITH_SELECTION;
            SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
            SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
            return;
        }
    }
    if (Is(mpPackageName, pkMANAGE_TEAM_MENU)) {
        mPKSoundType = ePKST_NORMAL;
        SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
        SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
        SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_ACCEPT);
        SetButtonSound(ePKS_BACK, ET_SE_MENU_GEN_BACK);
    } else if (Is(mpPackageName, "pickupandplay_selectstadium.fng")) {
        mPKSoundType = ePKST_MENU_WITH_SELECTION;
        SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
        SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
        SetButtonSound(ePKS_LEFT, ET_SE_MENU_GEN_TOGGLE_LR);
        SetButtonSound(ePKS_RIGHT, ET_SE_MENU_GEN_TOGGLE_LR);
    }
}

int cPKDefault::EventHandler(void* self, tEvent* event)
{
    cPKDefault* screen = static_cast<cPKDefault*>(self);
    if (!screen || !event || event->m_type != ET_EXIT_DEMO)
        return 0;
    // The screens over a match that still stand in as default screens are
    // overlays whose own classes never leave for the card: the pause frame
    // ends the match, and the post-game brings the card with the front
    // end's pictures. Switched to here, it would stand over the play with
    // none of them.
    if (pFEManager && pFEManager->mContext == eFE_IN_GAME)
        return 0;
    FEngine* engine = pFEManager ? pFEManager->mFEng : nullptr;
    cPKManager* manager = cPKManager::mpPKManagerInstance;
    // The switch names the engine's package behind this screen as the one to leave, so nothing is
    // queued when the manager has none registered under this name.
    FEPackage* own = manager ? manager->FindFEPackage(screen->mpPackageName) : nullptr;
    if (engine && own)
        engine->QueuePackageSwitch(pkEXIT_DEMO, own);
    return 0;
}

void cPKDefault::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage*)
{
    if (mPKSoundType == ePKST_OVERLAY_WITH_SELECTION) {
        if (Message == FEHashUpper("OVERLAY APPEAR"))
            mSoundMuted = 0;
        else if (Message == FEHashUpper("OVERLAY DISAPPEAR"))
            mSoundMuted = 1;
    }
    // This test stands outside the overlay branch, so a default screen of whatever sound type can
    // start the shutdown.
    if (Message == FEHashUpper("evg_exit_demo_done") && pFEManager)
        pFEManager->SetState(eFE_SHUTDOWN);
}
