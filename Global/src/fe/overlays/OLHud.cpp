#include "Global/src/fe/overlays/OLHud.h"

#include "Global/src/ai/Game.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/OLFighting.h"

namespace {

const char* const str_OL_MAINBARMESSAGE[MainBM_NumMessages] = {
    "injury", "penalty", "delayed penalty", "offside", "icing", "two line pass", "",
};

const char* const str_OL_MINIBARMESSAGE[MiniBM_NumMessages] = {
    "penalty", "face-off", "puck out of play", "icing", "players offside", "delayed offside", "",
};

// The package's objects the bars play on.
constexpr const char* MAIN_BAR = "DELAYED PENALTY";
constexpr const char* MINI_BAR = "UNDER SCOREBOARD";
constexpr const char* WHOLE_PACKAGE = "";

}  // namespace

const char* cOLHud::MainBarText(eMainBarMessage msg)
{
    return msg >= 0 && msg < MainBM_NumMessages ? str_OL_MAINBARMESSAGE[msg] : "";
}

const char* cOLHud::MiniBarText(eMiniBarMessage msg)
{
    return msg >= 0 && msg < MiniBM_NumMessages ? str_OL_MINIBARMESSAGE[msg] : "";
}

cOLHud::cOLHud()
{
    // Registered for good: the display takes its listener off the bus
    // itself when it goes, so a state change that sweeps the temporary
    // listeners never leaves it holding a freed one.
    if (pEventManager != nullptr) {
        mEventOwner = pEventManager;
        mEventHandler = pEventManager->AddEventHandler(EventHandler, this, 3, ED_OVERLAY, 1);
    }
    gHud = this;
    mHUDHidden = 1;
    mNISHideHud = 1;
    mGameHideHud = 0;
    mLetterBoxHideHud = 0;
    mIsLineChangesHidden = true;
    // Line changes and coach menu
    mb_LnChangeOv_IsGamePaused = 0;
    ResetLineChanges();
    LinkLineChanges();
}

cOLHud::~cOLHud()
{
    if (mEventHandler != nullptr && pEventManager != nullptr && pEventManager == mEventOwner)
        pEventManager->RemoveEventHandler(mEventHandler);
    if (gHud == this)
        gHud = nullptr;
    // Line changes and coach menu
    mb_LnChangeOv_IsGamePaused = 0;
    DeleteLineSliders();
}

void cOLHud::Play(const char* object, const char* script)
{
    mPlayed[mNumPlayed % PLAYED_KEPT] = {object, script};
    ++mNumPlayed;
}

const cOLHud::tPlayed* cOLHud::LastPlayed(int back) const
{
    if (back < 0 || back >= PLAYED_KEPT || back >= mNumPlayed)
        return nullptr;
    return &mPlayed[(mNumPlayed - 1 - back) % PLAYED_KEPT];
}

void cOLHud::PostMessageToMainBar(eMainBarMessage msg)
{
    cOLHud* hud = gHud;
    if (hud == nullptr || msg < 0 || msg >= MainBM_NumMessages)
        return;
    // A stoppage is announced even while the rest of the display is hidden.
    if (msg != MainBM_none) {
        if (msg == hud->currentMainMessage)
            return;
        hud->mMainText = MainBarText(msg);
        hud->Play(MAIN_BAR, "APPEAR");
        hud->currentMainMessage = msg;
        return;
    }
    if (hud->currentMainMessage != MainBM_none) {
        hud->Play(MAIN_BAR, "LEAVE");
        hud->currentMainMessage = MainBM_none;
    } else {
        hud->Play(MAIN_BAR, "HIDE");
    }
}

void cOLHud::PostMessageToMiniBar(eMiniBarMessage msg, bool flash)
{
    cOLHud* hud = gHud;
    if (hud == nullptr || msg < 0 || msg >= MiniBM_NumMessages)
        return;
    if (msg == MiniBM_none) {
        if (hud->currentMiniMessage != MiniBM_none) {
            hud->Play(MINI_BAR, "LEAVE");
            hud->currentMiniMessage = MiniBM_none;
        } else {
            hud->Play(MINI_BAR, "HIDE");
        }
        return;
    }
    // A warning nobody can see is not kept for later: it would be stale.
    if (msg == hud->currentMiniMessage || mHUDHidden != 0)
        return;
    hud->mMiniText = MiniBarText(msg);
    hud->Play(MINI_BAR, flash ? "APPEAR FLASH" : "APPEAR");
    hud->currentMiniMessage = msg;
}

void cOLHud::ClearMiniBarMessage(eMiniBarMessage msg)
{
    cOLHud* hud = gHud;
    if (hud == nullptr || msg != hud->currentMiniMessage)
        return;
    if (msg != MiniBM_none) {
        hud->Play(MINI_BAR, "LEAVE");
        hud->currentMiniMessage = MiniBM_none;
    } else {
        hud->Play(MINI_BAR, "HIDE");
    }
}

void cOLHud::HideHud()
{
    if (mHUDHidden != 0)
        return;
    mHUDHidden = 1;
    Play(WHOLE_PACKAGE, "HUD HIDE");
    CloseCoachMenus();  // line changes and coach menu
}

void cOLHud::ShowHud()
{
    if (mHUDHidden == 0)
        return;
    mHUDHidden = 0;
    Play(WHOLE_PACKAGE, "HUD SHOW");
}

// Line changes and coach menu
void cOLHud::CloseCoachMenus()
{
    DisplayCoach(eHOME, false);
    DisplayCoach(eAWAY, false);
}

void cOLHud::Reevaluate()
{
    if (mNISHideHud != 0 || mGameHideHud != 0 || mLetterBoxHideHud != 0)
        HideHud();
    else
        ShowHud();
}

void cOLHud::WhistleBlown(int reason)
{
    ClearMiniBarMessage(MiniBM_ICINGPOTENTIAL);
    ClearMiniBarMessage(MiniBM_PLAYERSOFFSIDE);
    ClearMiniBarMessage(MiniBM_DELAYEDOFFSIDE);
    switch (reason) {
    case FR_ICING:
        PostMessageToMainBar(MainBM_ICING);
        break;
    case FR_OFFSIDE:
        PostMessageToMainBar(MainBM_OFFSIDE);
        break;
    case FR_TWO_LINE_PASS:
        PostMessageToMainBar(MainBM_TWO_LINE_PASS);
        break;
    default:
        break;
    }
}

int cOLHud::EventHandler(void* object, tEvent* event)
{
    cOLHud* hud = static_cast<cOLHud*>(object);
    // Only the display on the screen answers; an old one waiting to be
    // taken down stays quiet.
    if (hud == nullptr || event == nullptr || hud != gHud)
        return 0;
    switch (event->m_type) {
    case ET_NIS_HUD_HIDE:
    case ET_FIGHT_START:
        mNISHideHud = 1;
        hud->HideHud();
        break;
    case ET_NIS_HUD_SHOW:
        mNISHideHud = 0;
        hud->Reevaluate();
        break;
    case ET_HUD_HIDE:
        mGameHideHud = 1;
        hud->HideHud();
        break;
    case ET_HUD_SHOW:
        mGameHideHud = 0;
        hud->Reevaluate();
        break;
    case ET_LETTERBOX_START:
        mLetterBoxHideHud = 1;
        hud->HideHud();
        break;
    case ET_LETTERBOX_DONE:
        mLetterBoxHideHud = 0;
        hud->Reevaluate();
        break;
    case ET_GAME_RESUMED:
        // With the fight display up the display stays down until the fight ends.
        if (cOLFighting::mFightHUDHidden != 0)
            hud->Reevaluate();
        break;
    case ET_PUCKDROPPED:
    case ET_FACEOFFLINEUP:
    case ET_ANIM_FACEOFF_BEGIN:
        PostMessageToMiniBar(MiniBM_none, false);
        break;
    case ET_PUCK_WENT_OVER_GLASS:
        PostMessageToMiniBar(MiniBM_PUCKOUTOFPLAY, false);
        break;
    case ET_BREAKINPLAY:
        if (event->SubType == FR_PUCK_ON_NET)
            PostMessageToMiniBar(MiniBM_PUCKOUTOFPLAY, false);
        else if (event->SubType == FR_GOALIE_SMOTHER)
            PostMessageToMiniBar(MiniBM_FACEOFF, false);
        break;
    case ET_PUCK_ICING_POTENTIAL:
        if (event->SubType == ICING_RESOLVED)
            ClearMiniBarMessage(MiniBM_ICINGPOTENTIAL);
        else
            PostMessageToMiniBar(MiniBM_ICINGPOTENTIAL, true);
        break;
    case ET_WHISTLE_BLOWN:
        hud->WhistleBlown(event->SubType);
        break;
    case ET_PENALTY:
        PostMessageToMainBar(MainBM_none);
        break;
    // Line changes and coach menu
    case ET_GAME_PAUSED:
    case ET_CONTROLLER_STATUS_CHANGED:
        hud->CloseCoachMenus();
        break;
    default:
        hud->LineChangeEvent(event);
        break;
    }
    return 0;
}
