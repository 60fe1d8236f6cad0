/*
 * Runs the pause of a match from two ends: Service polls the pads, their connections and the
 * online clock, while PauseEventHandler receives game events and task state changes. A pause
 * begins with a request for nTS_USERPAUSE; the ET_NEW_STATE event that follows makes
 * ShowPauseScreen reveal the frame or push a tutorial screen. The screens then talk back through
 * NotificationMessage, until Resume or QuitMatch ends the pause. Events leave their news in flags
 * that a later Service picks up, and the pausing pad is shared through g_iPausedPadIndex.
 */
#include "Global/src/fe/overlays/PKPauseMenuNew.h"

#include <cstdio>
#include <initializer_list>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/camera/ReplayCameraController.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBUsers.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEInputs.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/FEStrings.h"
#include "Global/src/fe/FEng.h"
#include "Global/src/fe/PKDefault.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/overlays/OLHud.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/replay/ReplayBuffer.h"
#include "Global/src/replay/ReplayInterface.h"
#include "Global/src/sound/SFXManager.h"
#include "Global/src/sound/Speech/HockeySchoolSpeaker.h"
#include "Global/src/taskman/TaskMan.h"
#include "host/iop/pad/libmtap.h"
#include "psx2/src/demo/PSX2DemoParameters.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/dunmarnet/NetPadManager.h"

// Number of the pad that owns the pause. Compare it with 8 before using it as an index or a shift
// count, since nobody's pause is a legal value too.
uint32_t g_iPausedPadIndex = PAUSED_BY_NOBODY;

// Nobody plays for a side until the match's sides are stored.
int8_t cPKPauseMenuNew::mPadSides[8] = {eNO_SIDES, eNO_SIDES, eNO_SIDES, eNO_SIDES,
                                        eNO_SIDES, eNO_SIDES, eNO_SIDES, eNO_SIDES};
// Snapshot taken by StoreCurrentState. The connection checks below ask the pad manager afresh
// instead of reading this.
uint8_t cPKPauseMenuNew::mControllersConnected[8] = {};
// 1 while a multitap answers on the first port, and mbMultiB likewise for the second. They decide
// whether the controller overlay writes "1" or "1-A".
uint8_t cPKPauseMenuNew::mbMultiA = 0;
uint8_t cPKPauseMenuNew::mbMultiB = 0;
// One-shot request: ShowPauseScreen plays the movie before the tutorial's tips and clears it.
uint8_t cPKPauseMenuNew::mbPlayHockeySchoolMovie = 0;

namespace {

const char* const kOptionsMenu = "pause_menu_options.fng";
const char* const kOptionsMenuTutorial = "pause_menu_options_tutorial.fng";
const char* const kOptionsMenuEnd = "pause_menu_options_end.fng";
const char* const kControllerOverlay = "controller_overlay.fng";
const char* const kControllerOptions = "controller_options_menu.fng";
const char* const kControllerOptionsHelp = "h_controller_options.fng";
const char* const kChooseSides = "choose_sides_menu.fng";
const char* const kPeriodSummary = "period_team_summary.fng";
const char* const kTieBreaker = "tiebreaker.fng";
const char* const kHockeySchool = "hockeyschool.fng";
const char* const kTutorial = "tutorial.fng";
const char* const kTutorialTips = "tutorial_tips.fng";
const char* const kTutorialMovie = "tutorial_movie.fng";
const char* const kLessonComplete = "hockeyschool_lessoncomplete.fng";
const char* const kOnlineError = "online_error_overlay.fng";

// Texts of the pause screens.
const char* const str_EXIT_GAME_MESSAGE = "Are you sure you want\nto quit the game?";
const char* const str_ERROR_CONNECTION_LOST_INGAME = "The connection to the\nother player was lost.";
const char* const str_ERROR_DESYNC_INGAME = "The two consoles no longer\nplay the same game.";

// Pad labels of the controller overlay, by pad number.
const char* const kPadLabels[8] = {"1-A", "2-A", "1-B", "1-C", "1-D", "2-B", "2-C", "2-D"};

// Messages the package data sends that carry no name in the program.
constexpr unsigned MSG_CONTROLLER_OVERLAY_ACCEPTED = 0x054fac11u;
constexpr unsigned MSG_CONTROLLER_OVERLAY_REFRESH = 0xa729f268u;
constexpr unsigned MSG_QUIT_MATCH = 0x51d8d713u;
constexpr unsigned MSG_REPLAY = 0x71cc10f5u;
constexpr unsigned MSG_OPTIONS_MENU_SHOWN = 0x0053f9cfu;
constexpr unsigned MSG_RESUME = 0x9e6f788au;
constexpr unsigned MSG_CONTROLLER_OVERLAY_UPDATE = 0xfb9f3656u;

// The managers behind these small helpers may be absent, so the getters fall back to null,
// eFE_NO_AREA, nTS_FRONTEND or false and the senders do nothing.
FEngine* Engine()
{
    return pFEManager != nullptr ? pFEManager->mFEng : nullptr;
}

cFEng* EngineInterface()
{
    return pFEManager != nullptr ? pFEManager->mFEngInterface : nullptr;
}

void EnableAllPads()
{
    if (cFEng* fe = EngineInterface())
        fe->EnableAllJoyPadInput();
}

// Narrows menu input to one pad. It has to be paired with EnableAllPads, or the other players stay
// locked out after the pause.
void LockPadsTo(uint32_t pad)
{
    if (cFEng* fe = EngineInterface())
        fe->DisableAllOtherJoyPads(pad);
}

// A broadcast with no sender, package or target object.
void Queue(const char* message)
{
    if (FEngine* engine = Engine())
        engine->QueueMessage(FEHashUpper(message), nullptr, nullptr, nullptr, 0);
}

// For messages known by number: the value is already a hash and must not go through FEHashUpper.
void Queue(unsigned message)
{
    if (FEngine* engine = Engine())
        engine->QueueMessage(message, nullptr, nullptr, nullptr, 0);
}

eFE_AREAS Area()
{
    return pFEManager != nullptr ? pFEManager->mFEArea : eFE_NO_AREA;
}

// True from the request for a task state until the task manager has taken it on. Service and most
// menu messages stand still meanwhile, so that nothing acts on a state about to end.
bool StateChangePending()
{
    return pTaskManager != nullptr && pTaskManager->nCurrentState != pTaskManager->nPendingState;
}

int TaskState()
{
    return pTaskManager != nullptr ? pTaskManager->GetState() : nTS_FRONTEND;
}

void RequestState(int state)
{
    if (pTaskManager != nullptr)
        pTaskManager->NewState(state, 0xFFFF, 0);
}

void Post(tEventType type)
{
    if (pEventManager != nullptr)
        pEventManager->MakeEvent(type);
}

tGameData* MatchData()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db != nullptr ? db->GetGameData() : nullptr;
}

tGlobalPad* Pad(unsigned pad)
{
    return pPadManager != nullptr && pad < 8 ? pPadManager->m_aPads[pad] : nullptr;
}

bool PadConnected(unsigned pad)
{
    tGlobalPad* p = Pad(pad);
    return p != nullptr && p->IsConnected();
}

// The tail of the list counts as the top. Pushes and pops are queued, so one still waiting does
// not show here; several callers therefore ask PackageHasCommands first.
FEPackage* TopPackage()
{
    FEngine* engine = Engine();
    return engine != nullptr ? static_cast<FEPackage*>(engine->PackList.Packages.GetTail()) : nullptr;
}

bool TopIs(const char* name)
{
    FEPackage* top = TopPackage();
    return top != nullptr && top->GetName() != nullptr && FEStricmp(top->GetName(), name) == 0;
}

// Rewinds the script to its start even when it is already the current one. A missing object or
// script changes nothing and gives false.
bool SetScriptIfPresent(FEObject* obj, const char* script)
{
    if (obj == nullptr)
        return false;
    FEScript* s = obj->FindScript(FEHashUpper(script));
    if (s == nullptr)
        return false;
    obj->SetCurrentScript(s);
    s->CurTime = 0;
    return true;
}

// The type check is what makes the cast valid; objects that are not strings are left alone, and a
// null text is shown as an empty one.
void SetText(FEObject* obj, const char* text)
{
    if (obj != nullptr && obj->Type == FE_String)
        static_cast<FEString*>(obj)->GetWideStringToModify() = text != nullptr ? text : "";
}

// Hands the parent of the top package its input back and takes the top one
// (an overlay over the pause) away.
void CloseTopOverlay()
{
    FEngine* engine = Engine();
    FEPackage* top = TopPackage();
    if (engine == nullptr || top == nullptr)
        return;
    // The parent was paused when the overlay was pushed over it, so without this it would stay
    // deaf after the overlay has gone. The parent is read before the pop is queued.
    if (FEPackage* parent = top->pParentPackage)
        if (cPKManager* pk = cPKManager::mpPKManagerInstance)
            pk->PausePackageInFeng(parent->GetName(), false);
    engine->QueuePackagePop(top);
}

void SetButtonSounds(cPackage& screen, unsigned upDown)
{
    screen.SetButtonSound(ePKS_UP, upDown);
    screen.SetButtonSound(ePKS_DOWN, upDown);
    screen.SetButtonSound(ePKS_LEFT, ET_SE_NONE);
    screen.SetButtonSound(ePKS_RIGHT, ET_SE_NONE);
    screen.SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_GEN_SELECT);
    screen.SetButtonSound(ePKS_BACK, ET_SE_MENU_GEN_BACK);
}

void MenuSounds(cPackage& screen)
{
    SetButtonSounds(screen, ET_SE_MENU_GEN_TOGGLE_MED);
}

// Silences up and down as well while the controller configuration is open; MenuSounds brings them
// back on leaving.
void ControllerConfigSounds(cPackage& screen)
{
    SetButtonSounds(screen, ET_SE_NONE);
}

// The lowest pad number of a mask, or `none`.
uint32_t LowestPad(unsigned mask, uint32_t none)
{
    // A mask of 0x14, pads 2 and 4, gives 2; a mask of 0 gives `none`.
    for (uint32_t pad = 0; pad < 8; ++pad)
        if (mask & (1u << pad))
            return pad;
    return none;
}

}  // namespace

// mbControllerStatusChanged starts at 1, so the first serviced frame of play checks that the pads
// given a side are plugged in.
cPKPauseMenuNew::cPKPauseMenuNew(const char* name)
    : cPackage(name, 0xFFFFFFFFu), mpvPauseEventHandler(nullptr), mbIsPaused(0), mulActivePad(0),
      mulPreviousState(nTS_INGAME), mpFrame(nullptr), mpPauseClock(nullptr), mPauseTimer(ONLINE_PAUSE_SECONDS),
      mbPauseTimedOut(0), mbSelectResumeGame(0), mbControllerStatusChanged(1), mOnlineError(eNONE),
      mbOnlineErrorDetected(0), mbIgnoreControllerChanges(0), mUserPauseScreen(eUserPause_Default),
      mPreviousUserPauseScreen(eUserPause_Default), mPauseMenuName(kOptionsMenu), mbModelessDialog(0),
      mGotoChooseSidesMenu(0), mEventOwner(nullptr)
{
    // In the tutorial the first pause screen is the lesson's introduction rather than the pause
    // menu.
    if (Area() == eFE_TUTORIAL)
        mUserPauseScreen = eUserPause_TutorialIntro;
    // Resume copies the previous screen back over the current one, so both must start out equal.
    mPreviousUserPauseScreen = mUserPauseScreen;

    // The handler is given a raw pointer to this object. The manager it was registered with is
    // remembered, so that the destructor can tell whether its handle still belongs to the present
    // one.
    if (pEventManager != nullptr) {
        mEventOwner = pEventManager;
        mpvPauseEventHandler = pEventManager->AddEventHandler(PauseEventHandler, this, 3, ED_ALL, 0);
    }

    // Only the pause frame takes pad input during a match.
    if (FEngine* engine = Engine())
        for (FEPackage* pkg = engine->PackList.GetFirstPackage(); pkg != nullptr; pkg = pkg->GetNext())
            pkg->Controllers =
                pkg->GetName() != nullptr && FEStricmp(pkg->GetName(), GetName()) == 0 ? 0xFFFFFFFFu : 0u;

    // Hidden until ShowPauseScreen starts one of the frame's APPEAR scripts.
    mpFrame = FindObject("PAUSE FRAME");
    SetScriptIfPresent(mpFrame, "HIDE");
    // Outside the online areas mpPauseClock stays null, which SetText and SetScriptIfPresent both
    // accept.
    if (FEInOnlineArea()) {
        FEObject* clock = FindObject("PAUSE TIMER");
        mpPauseClock = clock != nullptr && clock->Type == FE_String ? static_cast<FEString*>(clock) : nullptr;
        SetScriptIfPresent(mpPauseClock, "SHOW");
    }
    // MenuSounds sets up and down too, so the muting must come after it. The toggle sound returns
    // when play starts or the options menu is shown.
    MenuSounds(*this);
    SetButtonSound(ePKS_UP, ET_SE_NONE);
    SetButtonSound(ePKS_DOWN, ET_SE_NONE);

    for (const char* image : {"arrow_right_16x20", "genericpanel1_250x100", "white_panel_16x16", "arrow_32",
                              "toggle_button", "arrow_left_14x20", "selectgadget_playernamebg_90x28",
                              "logo_bg_64x75"})
        GetImage(image);
    cDBGame* db = cDBGame::mDBGameInstance;
    if (db != nullptr && db->mTeams != nullptr) {
        for (int side = eHOME; side <= eAWAY; ++side) {
            char logo[64];
            BuildRecLogoName(db->GetTeam(side), logo, sizeof logo);
            GetImage(logo);
        }
    }

    // The match starts with the sides the menus gave the pads.
    StoreCurrentState();
}

cPKPauseMenuNew::~cPKPauseMenuNew()
{
    mScratchData.resetSidesFlag = 1;
    // The handler must go before this object does, or the next event would reach a dead pointer. A
    // handle from an earlier event manager means nothing to its successor, hence the comparison.
    if (mpvPauseEventHandler != nullptr && pEventManager != nullptr && pEventManager == mEventOwner)
        pEventManager->RemoveEventHandler(mpvPauseEventHandler);
    // The pause may end with the screen torn down while input is still locked to one pad; this and
    // the reset of the pad index undo that.
    EnableAllPads();
    g_iPausedPadIndex = PAUSED_BY_NOBODY;
}

// ---------------------------------------------------------------------------
// Pads and sides.

void cPKPauseMenuNew::StoreCurrentState()
{
    // Takes the sides from the match into mPadSides and the database. Values other than eHOME and
    // eAWAY become eNO_SIDES, and without match data the eight pads end up with no side, so no
    // check will wait for them.
    tGameData* data = MatchData();
    cDBGame* db = cDBGame::mDBGameInstance;
    for (unsigned pad = 0; pad < 8; ++pad) {
        const int side = data != nullptr ? data->padSides[pad] : eNO_SIDES;
        mPadSides[pad] = static_cast<int8_t>(side == eHOME || side == eAWAY ? side : eNO_SIDES);
        if (db != nullptr)
            db->mPadSides[pad] = static_cast<uint8_t>(mPadSides[pad]);
        mControllersConnected[pad] = PadConnected(pad) ? 1 : 0;
    }
    mScratchData.genericFlags &= ~0x00400000u;
    // Any answer but 1 counts as no multitap on that port.
    mbMultiA = sceMtapGetConnection(0) == 1 ? 1 : 0;
    mbMultiB = sceMtapGetConnection(1) == 1 ? 1 : 0;
}

// Pads 4 to 7 give up their sides, so GetPadsOnSideMask drops them and the connection checks stop
// waiting for them. The database's copy of the sides is not touched.
void cPKPauseMenuNew::HandleNetPadDisconnect()
{
    for (unsigned pad = 4; pad < 8; ++pad)
        mPadSides[pad] = eNO_SIDES;
}

// Bit n stands for pad n: with sides on pads 0 and 4 the result is 0x11.
unsigned cPKPauseMenuNew::GetPadsOnSideMask()
{
    unsigned mask = 0;
    for (unsigned pad = 0; pad < 8; ++pad)
        if (mPadSides[pad] != eNO_SIDES)
            mask |= 1u << pad;
    return mask;
}

bool cPKPauseMenuNew::AllActiveControllersConnected(bool includePausingPad)
{
    unsigned wanted = GetPadsOnSideMask();
    // The pausing pad may play for no side, so it has to be added by hand when the caller wants it
    // counted.
    if (includePausingPad && g_iPausedPadIndex < 8)
        wanted |= 1u << g_iPausedPadIndex;
    for (unsigned pad = 0; pad < 8; ++pad)
        if ((wanted & (1u << pad)) && !PadConnected(pad))
            return false;
    return true;
}

// Reads the match's own table and not mPadSides, so a change of sides made during the pause is
// seen here before StoreCurrentState has run again.
int cPKPauseMenuNew::SideOfPad(uint32_t pad)
{
    tGameData* data = MatchData();
    if (data == nullptr || pad >= 8)
        return eNO_SIDES;
    const int side = data->padSides[pad];
    return side == eHOME || side == eAWAY ? side : eNO_SIDES;
}

unsigned cPKPauseMenuNew::ConnectedMask() const
{
    unsigned mask = 0;
    for (unsigned pad = 0; pad < 8; ++pad)
        if (PadConnected(pad))
            mask |= 1u << pad;
    return mask;
}

bool cPKPauseMenuNew::SidePadsConnected() const
{
    const unsigned connected = ConnectedMask();
    // Nobody's pause has no pad of its own to wait for.
    if (g_iPausedPadIndex < 8 && !(connected & (1u << g_iPausedPadIndex)))
        return false;
    // With sides on pads 0 and 4 (0x11) and just pad 0 plugged in (0x01), 0x10 is left over and
    // the answer is false. Connected pads without a side do not matter.
    return (GetPadsOnSideMask() & ~connected) == 0;
}

void cPKPauseMenuNew::EnableButton(const char* package, const char* object, bool enable)
{
    FEObject* obj = UnsafeFindObject(package, object);
    if (obj == nullptr)
        return;
    // A button with no response to a press would be a dead end if selectable, so a request to
    // enable it is turned into disabling it.
    if (enable && obj->FindResponse(FEMsg_ButtonPressed) == nullptr)
        enable = false;
    const unsigned unselectable = FEHashUpper("UNSELECTABLE");
    if (!enable) {
        obj->Flags |= FE_OBJ_FLAG_BUTTON_DISABLED;
        FEScript* s = obj->FindScript(unselectable);
        // Skipping a script that is already current keeps its animation from restarting when the
        // same button is disabled again on a later message.
        if (s != nullptr && obj->pCurrentScript != s) {
            obj->SetCurrentScript(s);
            s->CurTime = 0;
        }
        return;
    }
    obj->Flags &= ~static_cast<unsigned>(FE_OBJ_FLAG_BUTTON_DISABLED);
    // Normal is started just for a button coming out of UNSELECTABLE; another script, such as a
    // highlight, runs on undisturbed.
    if (obj->pCurrentScript != nullptr && obj->pCurrentScript->ID == unselectable) {
        if (FEScript* normal = obj->FindScript(FEHashUpper("Normal"))) {
            obj->SetCurrentScript(normal);
            normal->CurTime = 0;
        }
    }
}

// ---------------------------------------------------------------------------
// The frame.

void cPKPauseMenuNew::Service(float deltaTime)
{
    if (StateChangePending())
        return;
    // User pause, intermission and replay share the paused service. Play has its own, except in
    // the post-game context, where start must not open a pause.
    const int state = TaskState();
    if (state == nTS_USERPAUSE || state == nTS_INTERMISSION || state == nTS_USERREPLAY)
        ServicePaused(deltaTime);
    else if (state == nTS_INGAME && (pFEManager == nullptr || pFEManager->mGameContext != eFE_POST_GAME))
        ServiceInGame();
}

void cPKPauseMenuNew::ServicePaused(float deltaTime)
{
    SkipMissingIntermissionScreen();
    LeaveMissingScreenOnBack();
    CheckControllerStatusChange();
    // A match linked by hand is played outside the online areas: its lost
    // connection or desync is shown all the same.
    CheckOnlineErrorStatusChange();
    if (!FEInOnlineArea())
        return;
    // With the connection gone there is no one left to hold up: the clock is hidden and stops
    // counting.
    if (!cNetPadManager::m_bConnected) {
        SetScriptIfPresent(mpPauseClock, "HIDE");
        return;
    }
    if (mPauseTimer > 0.0f) {
        mPauseTimer -= deltaTime;
        char text[16];
        // The cast drops the fraction, so 12.7 seconds show as 12 and the last second shows as 0.
        // The inner test keeps a negative remainder off the screen.
        std::snprintf(text, sizeof text, "%d", static_cast<int>(mPauseTimer > 0.0f ? mPauseTimer : 0.0f));
        SetText(mpPauseClock, text);
        // The frame that uses up the time falls through to the timeout below, and so do later
        // frames, which skip the countdown block.
        if (mPauseTimer > 0.0f)
            return;
    }
    // Done once for a pause; Resume clears the flag. From here on input is open to the other pads,
    // and the options menu, if on top, is steered to its resume button.
    if (!mbPauseTimedOut) {
        mbPauseTimedOut = 1;
        EnableAllPads();
        if (TopIs(kOptionsMenu)) {
            Queue("<-evg_set_active_button_to_resume_game");
            EnableButton(mPauseMenuName, "controllers_button", false);
        }
    }
    // Repeated while a controller screen is on top. mbSelectResumeGame survives its closing, so
    // that UpdateButtonsForPausingPad can move the cursor once a later menu message arrives.
    if (TopIs(kControllerOptions) || TopIs(kControllerOptionsHelp)) {
        mbSelectResumeGame = 1;
        Queue("<-evg_quit_from_pause_timeout");
    }
}

void cPKPauseMenuNew::SkipMissingIntermissionScreen()
{
    if (TaskState() != nTS_INTERMISSION || !TopIs(kPeriodSummary))
        return;
    cPKManager* pk = cPKManager::mpPKManagerInstance;
    FEngine* engine = Engine();
    if (pk == nullptr || engine == nullptr || dynamic_cast<cPKDefault*>(pk->FindPackage(kPeriodSummary)) == nullptr)
        return;
    // The summary's own screen is what leads on from an intermission; with
    // only the default screen standing in for it nothing would, and play
    // goes on at once.
    engine->QueuePackagePop(TopPackage());
    Post(ET_GAME_RESUMED);
    RequestState(nTS_INGAME);
}

void cPKPauseMenuNew::LeaveMissingScreenOnBack()
{
    FEPackage* top = TopPackage();
    FEngine* engine = Engine();
    // PackageToCover gives the frame's own name when the top package is the frame itself or does
    // not descend from it; in both cases nothing is popped. A screen that answers back by itself
    // is left alone too.
    if (top == nullptr || engine == nullptr || top->FindObjectByName("DEFAULT_IMAGE") == nullptr ||
        top->FindResponse(FEMsg_PadBack) != nullptr || FEStricmp(PackageToCover(), GetName()) == 0)
        return;
    // A screen the disc does not hold yet stands in as the default picture,
    // which answers nothing: back takes it away again.
    const uint32_t pad = mulActivePad < 8 ? mulActivePad : 0;
    // The test for queued commands keeps a second press from queueing another pop of the same
    // package.
    if ((cFEInputs::mRisingButtons[pad] & FEB_BACK) != 0 && !engine->PackageHasCommands(top->GetName()))
        engine->QueuePackagePop(top);
}

// Saves the screen and the task state before replacing them, because Resume returns to both. A
// tutorial in its introduction thus shows the default menu for this pause and has the introduction
// set again afterwards.
void cPKPauseMenuNew::PauseFor(uint32_t pad)
{
    mulActivePad = pad;
    g_iPausedPadIndex = pad;
    mPreviousUserPauseScreen = mUserPauseScreen;
    mUserPauseScreen = eUserPause_Default;
    mulPreviousState = static_cast<uint32_t>(TaskState());
    RequestState(nTS_USERPAUSE);
}

void cPKPauseMenuNew::ServiceInGame()
{
    // A changed pad connection comes first, then an online error, then the start button, so that a
    // player's press cannot hide the reason the match has to stop.
    if (mbControllerStatusChanged) {
        if (SidePadsConnected()) {
            mbControllerStatusChanged = 0;
            return;
        }
        // A pad that plays for a side was pulled: the match stops on its
        // player's behalf until it is back.
        Queue("LESSON COMPLETE EXIT");
        mbModelessDialog = 0;
        // With sides on pads 0 and 1 (0x03) and just pad 0 plugged in (0x01), the mask is 0x02 and
        // pad 1 owns the pause. An empty mask means the pausing pad itself is missing, and its
        // index is kept.
        const unsigned missing = GetPadsOnSideMask() & ~ConnectedMask();
        const uint32_t pad = LowestPad(missing, g_iPausedPadIndex);
        mulActivePad = pad < 8 ? pad : mulActivePad;
        g_iPausedPadIndex = pad;
        mPreviousUserPauseScreen = mUserPauseScreen;
        mUserPauseScreen = eUserPause_Default;
        mulPreviousState = static_cast<uint32_t>(TaskState());
        RequestState(nTS_USERPAUSE);
        // The options menu reports when it has loaded, and NotificationMessage then goes on to the
        // choice of sides. mbControllerStatusChanged stays set on this path, so the paused service
        // looks at the pads again.
        mGotoChooseSidesMenu = 1;
        return;
    }
    if (mbOnlineErrorDetected) {
        // Any connected pad will do as owner of the pause, with 0 when none is plugged in. The
        // error flag stays set until CheckOnlineErrorStatusChange has dealt with the overlay.
        const uint32_t pad = LowestPad(ConnectedMask(), 0);
        PauseFor(pad);
        EnableAllPads();
        return;
    }
    // The lesson's completion message lies over running play; start is ignored until it is
    // dismissed.
    if (mbModelessDialog)
        return;
    for (int i = 0; i < 8; ++i) {
        // The pads are tried in remapped order, and the first to press start owns the pause.
        // Indices outside 0 to 7 are skipped before they can reach the pad tables.
        const int p = tGlobalPadManager::RemapPadIndex(i);
        if (p < 0 || p >= 8 || !cFEInputs::IsPadJustPressed(static_cast<unsigned short>(p), PAD_START))
            continue;
        Post(ET_GAME_PAUSED);
        PauseFor(static_cast<uint32_t>(p));
        // Online, input stays open when the link is already down or the pause time was used up; in
        // other cases the pausing pad gets the menus to itself.
        const bool keepAllPads = FEInOnlineArea() && (!cNetPadManager::m_bConnected || mbPauseTimedOut);
        if (!keepAllPads)
            LockPadsTo(static_cast<uint32_t>(p));
        return;
    }
}

const char* cPKPauseMenuNew::PackageToCover() const
{
    cPKManager* pk = cPKManager::mpPKManagerInstance;
    FEPackage* frame = pk != nullptr ? pk->FindFEPackage(GetName()) : nullptr;
    FEPackage* top = TopPackage();
    // Climbs from the top through the parents. With frame, options menu and choice of sides
    // stacked in that order, the climb meets the frame and the choice of sides is returned. An
    // unrelated package on top gives the frame's name instead.
    for (FEPackage* p = top; p != nullptr && frame != nullptr; p = p->pParentPackage)
        if (p == frame)
            return top->GetName();
    return GetName();
}

void cPKPauseMenuNew::CheckControllerStatusChange()
{
    if (!mbControllerStatusChanged)
        return;
    if (g_iPausedPadIndex < 8)
        mulActivePad = g_iPausedPadIndex;
    FEngine* engine = Engine();
    FEPackage* top = TopPackage();
    // Returns with the flag still set, so the check is made again in a later frame, once the top
    // package has no push or pop waiting.
    if (engine != nullptr && top != nullptr && top->GetName() != nullptr && engine->PackageHasCommands(top->GetName()))
        return;
    if (TopIs(kControllerOverlay)) {
        UpdateControllerOverlay();
    } else if (!SidePadsConnected()) {
        const char* cover = PackageToCover();
        // The choice of sides is not interrupted by a warning about pads. Elsewhere ET_GAME_PAUSED
        // is posted, and its handler is what brings up the controller overlay.
        if (cover == nullptr || FEStricmp(cover, kChooseSides) != 0) {
            const bool school = Area() == eFE_TUTORIAL;
            // In the tutorial nothing is posted while user pause is the pending state.
            if (!school || (pTaskManager != nullptr && pTaskManager->nPendingState != nTS_USERPAUSE))
                Post(ET_GAME_PAUSED);
        }
    }
    mbControllerStatusChanged = 0;
}

void cPKPauseMenuNew::ShowControllerOverlay()
{
    const int state = TaskState();
    // A pause still pending is accepted as well, since ServiceInGame posts ET_GAME_PAUSED before
    // it requests the state.
    if (state != nTS_USERPAUSE && (pTaskManager == nullptr || pTaskManager->nPendingState != nTS_USERPAUSE))
        return;
    if (SidePadsConnected() || TopIs(kControllerOverlay))
        return;
    FEngine* engine = Engine();
    cPKManager* pk = cPKManager::mpPKManagerInstance;
    const char* cover = PackageToCover();
    FEPackage* parent = pk != nullptr && cover != nullptr ? pk->FindFEPackage(cover) : nullptr;
    if (engine == nullptr || parent == nullptr || engine->PackageHasCommands(cover))
        return;
    // Pausing the covered package keeps it from reacting to presses meant for the overlay.
    // CloseTopOverlay wakes it again.
    pk->PausePackageInFeng(cover, true);
    engine->QueuePackagePush(kControllerOverlay, parent, 0xFFFFFFFFu);
    // Whoever plugs a pad back in may accept the overlay.
    EnableAllPads();
}

void cPKPauseMenuNew::UpdateControllerOverlay()
{
    Queue(MSG_CONTROLLER_OVERLAY_UPDATE);
    const unsigned connected = ConnectedMask();
    cDBGame* db = cDBGame::mDBGameInstance;
    for (unsigned pad = 0; pad < 8; ++pad) {
        char label[32];
        // Pad 0 reads "controller port 1" without a multitap and "controller port 1-A" with one;
        // pad 1 does the same for port 2. The other pads exist on a multitap and take their label
        // from the table.
        if (pad == 0 && !mbMultiA)
            std::snprintf(label, sizeof label, "%s 1", "controller port");
        else if (pad == 1 && !mbMultiB)
            std::snprintf(label, sizeof label, "%s 2", "controller port");
        else
            std::snprintf(label, sizeof label, "%s %s", "controller port", kPadLabels[pad]);
        char group[24];
        char controller[24];
        // The package counts from one: pad 0 is "P GROUP 1" and "CONTROLLER 1".
        std::snprintf(group, sizeof group, "P GROUP %u", pad + 1);
        std::snprintf(controller, sizeof controller, "CONTROLLER %u", pad + 1);
        FEObject* groupObj = FindObject(kControllerOverlay, group);
        FEObject* text = FindObject(kControllerOverlay, controller);
        // A pad without a side is faded, one that plays and is plugged in is shown, and one that
        // plays but is missing blinks until it returns.
        if (mPadSides[pad] == eNO_SIDES) {
            SetScriptIfPresent(groupObj, "FADE");
            SetText(text, "AI CONTROLLED");
        } else if (connected & (1u << pad)) {
            SetScriptIfPresent(groupObj, "SHOW");
            if (db != nullptr)
                db->mPadSides[pad] = static_cast<uint8_t>(mPadSides[pad]);
            SetText(text, label);
        } else {
            SetScriptIfPresent(groupObj, "BLINK");
            SetText(text, label);
        }
    }
}

void cPKPauseMenuNew::CheckOnlineErrorStatusChange()
{
    if (!mbOnlineErrorDetected)
        return;
    FEngine* engine = Engine();
    FEPackage* top = TopPackage();
    // Leaves the flag set, so the error is tried again once the top package has nothing queued.
    if (engine == nullptr || (top != nullptr && top->GetName() != nullptr && engine->PackageHasCommands(top->GetName())))
        return;
    const char* cover = PackageToCover();
    cPKManager* pk = cPKManager::mpPKManagerInstance;
    if (pk != nullptr && cover != nullptr) {
        pk->PausePackageInFeng(cover, true);
        if (FEPackage* parent = pk->FindFEPackage(cover))
            engine->QueuePackagePush(kOnlineError, parent, 0xFFFFFFFFu);
    }
    Post(ET_GAME_PAUSED);
    // Cleared after the attempt, so one error brings up one overlay.
    mbOnlineErrorDetected = 0;
}

// ---------------------------------------------------------------------------
// Events.

int cPKPauseMenuNew::PauseEventHandler(void* self, tEvent* event)
{
    // The event manager calls a plain function; `self` is the object handed over at registration.
    if (self != nullptr && event != nullptr)
        static_cast<cPKPauseMenuNew*>(self)->HandleEvent(event);
    return 0;
}

void cPKPauseMenuNew::HandleEvent(tEvent* event)
{
    switch (event->m_type) {
    case ET_NEW_STATE: {
        // SubType carries the state being entered and SubType2 the one being left.
        const int newState = event->SubType;
        const int oldState = event->SubType2;
        if (newState == nTS_USERPAUSE || newState == nTS_FRONTEND) {
            ShowPauseScreen(newState, oldState);
        } else if (newState == nTS_INTERMISSION) {
            tGameData* data = MatchData();
            // In period 4 or later with tieBreaker at 2, a score of 3-3 leads to the tiebreaker
            // screen; 3-2 leads to the period summary.
            const bool tie = data != nullptr && data->period >= 4 && data->tieBreaker == 2 &&
                             data->score[0] == data->score[1];
            cPKManager* pk = cPKManager::mpPKManagerInstance;
            FEngine* engine = Engine();
            if (pk != nullptr && engine != nullptr)
                if (FEPackage* frame = pk->FindFEPackage(GetName()))
                    engine->QueuePackagePush(tie ? kTieBreaker : kPeriodSummary, frame, 0xFFFFFFFFu);
            if (engine != nullptr)
                engine->QueueMessage(FE_SCRIPT_INIT, nullptr, nullptr, FEMsgTarget(FE_MsgGame), 0);
            // mHUDHidden has to change together with the message, because the other branches rely
            // on it to avoid sending HUD SHOW or HUD HIDE twice.
            if (cOLHud::mHUDHidden) {
                Queue("HUD SHOW");
                cOLHud::mHUDHidden = 0;
            }
        } else if (newState == nTS_INGAME) {
            EnableInputs(true);
            MenuSounds(*this);
            // A pad may have been pulled during the pause, so the first serviced frame of play
            // checks again.
            mbControllerStatusChanged = 1;
        }
        // Outside the pause, front end and intermission the HUD goes away again if one of the
        // three reasons for hiding it still holds.
        if (newState != nTS_USERPAUSE && newState != nTS_FRONTEND && newState != nTS_INTERMISSION &&
            (cOLHud::mNISHideHud || cOLHud::mGameHideHud || cOLHud::mLetterBoxHideHud) && !cOLHud::mHUDHidden) {
            Queue("HUD HIDE");
            cOLHud::mHUDHidden = 1;
        }
        break;
    }
    case ET_ONLINE_CONNECTION_LOST:
    case ET_ONLINE_DESYNC:
        mOnlineError = event->m_type == ET_ONLINE_DESYNC ? eDESYNC : eCONNECTION_LOST;
        mbOnlineErrorDetected = 1;
        // Pad changes are not flagged until the error has been accepted, so the controller overlay
        // does not compete with the error message.
        mbIgnoreControllerChanges = 1;
        EnableAllPads();
        break;
    case ET_GAME_PAUSED:
        ShowControllerOverlay();
        break;
    case ET_CONTROLLER_STATUS_CHANGED:
        if (!mbIgnoreControllerChanges)
            mbControllerStatusChanged = 1;
        break;
    case ET_GAMEOVER:
        // A demo disc's launcher hears that the match was played out.
        DemoParams.mEndReason = DEMO_GAMEPLAY_DONE;
        if (pFEManager != nullptr)
            pFEManager->SetState(eFE_EXIT_GAME);
        break;
    case ET_EXIT_DEMO:
        if (pFEManager != nullptr)
            pFEManager->SetState(eFE_EXIT_GAME);
        break;
    case ET_INTERMISSION:
        // With no users on either side nobody could dismiss an intermission, so none is requested.
        if (UserCount(eHOME) + UserCount(eAWAY) == 0)
            break;
        // An intermission that falls into a pending pause is kept as the state to return to:
        // Resume then requests it in place of play.
        if (pTaskManager != nullptr && pTaskManager->nPendingState == nTS_USERPAUSE)
            mulPreviousState = nTS_INTERMISSION;
        else
            RequestState(nTS_INTERMISSION);
        break;
    case ET_TUTORIAL_OVERLAY_SHOW:
        if (pTaskManager != nullptr && pTaskManager->nPendingState != nTS_USERPAUSE) {
            mUserPauseScreen = eUserPause_TutorialDesc;
            RequestState(nTS_USERPAUSE);
        } else if (mUserPauseScreen == eUserPause_Default) {
            // The default pause is already up, so the lesson's description waits. Resume makes it
            // the current screen and requests nTS_USERPAUSE once more, which brings it into view.
            mPreviousUserPauseScreen = eUserPause_TutorialDesc;
            mulPreviousState = nTS_USERPAUSE;
        }
        break;
    case ET_TUTORIAL_SUCCESS_OVERLAY:
        if (pTaskManager != nullptr && pTaskManager->nPendingState == nTS_INGAME) {
            if (FEngine* engine = Engine())
                engine->QueuePackagePush(kLessonComplete, nullptr, 0xFFu);
            // From now on start is ignored in play, and NotificationMessage accepts little besides
            // the message that skips the dialog.
            mbModelessDialog = 1;
        }
        break;
    default:
        break;
    }
}

void cPKPauseMenuNew::ShowPauseScreen(int newState, int oldState)
{
    const bool school = Area() == eFE_TUTORIAL;
    // StartUserReplay opened input to the other pads online; coming back, the pausing pad gets its
    // lock again as long as the link holds and time is left.
    if (oldState == nTS_USERREPLAY && newState == nTS_USERPAUSE && FEInOnlineArea()) {
        if (cNetPadManager::m_bConnected && mPauseTimer > 0.0f)
            LockPadsTo(mulActivePad);
        else
            EnableAllPads();
    }
    if (school) {
        // In the tutorial the pad that plays for a side runs the menus, whichever pad was active
        // before. With no such pad the active one stays.
        const uint32_t pad = LowestPad(GetPadsOnSideMask(), mulActivePad);
        mulActivePad = pad;
        LockPadsTo(pad);
    }
    cPKManager* pk = cPKManager::mpPKManagerInstance;
    FEngine* engine = Engine();
    FEPackage* frame = pk != nullptr ? pk->FindFEPackage(GetName()) : nullptr;
    // Making the frame the parent matters beyond layout: PackageToCover and the error overlay's
    // accept both look for the frame up the chain of parents.
    auto push = [&](const char* name) {
        if (engine != nullptr && frame != nullptr)
            engine->QueuePackagePush(name, frame, 0xFFFFFFFFu);
    };

    switch (mUserPauseScreen) {
    case eUserPause_TutorialIntro:
        Queue("LESSON COMPLETE EXIT");
        mbModelessDialog = 0;
        // The movie comes before the tips: the flag is used up here, and the next pause screen is
        // set to the tips. Without it the lesson menu is pushed directly.
        if (mbPlayHockeySchoolMovie) {
            push(kTutorialMovie);
            mbPlayHockeySchoolMovie = 0;
            mUserPauseScreen = eUserPause_TutorialTips;
            if (engine != nullptr)
                engine->Update(1);
        } else {
            push(kHockeySchool);
        }
        break;
    case eUserPause_TutorialTips:
        push(kTutorialTips);
        break;
    case eUserPause_TutorialDesc:
        push(kTutorial);
        // The description is shown for one pause; the next one goes back to the introduction.
        mUserPauseScreen = eUserPause_TutorialIntro;
        break;
    case eUserPause_Default:
    default: {
        const char* script = "APPEAR";
        char caption[64] = "";
        if (school) {
            mPauseMenuName = kOptionsMenuTutorial;
            script = "APPEAR TUTORIAL";
        } else if (pFEManager != nullptr && pFEManager->mGameContext == eFE_POST_GAME &&
                   oldState == nTS_INTERMISSION) {
            // Applies when an intermission leads into the post-game context. The caption stays
            // empty here and in the tutorial.
            mPauseMenuName = kOptionsMenuEnd;
            script = "APPEAR END";
            SetText(FindObject("paused"), str_PAUSE_END_GAME);
        } else {
            mPauseMenuName = kOptionsMenu;
            cDBGame* db = cDBGame::mDBGameInstance;
            cDBUsers* users = cDBUsers::mDBUsersInstance;
            tUserGameStats* stats = db != nullptr && mulActivePad < 8 ? db->GetUserGameStats(mulActivePad) : nullptr;
            // 0xFF marks a pad without a user profile. The index is also checked against the
            // number of users before it is used.
            if (stats != nullptr && users != nullptr && stats->userIndex != 0xFFu &&
                static_cast<int>(stats->userIndex) < users->mUserCount) {
                // A profile name may fill its field with no terminator. The buffer is one longer
                // and starts zeroed, and the loop stops before its last element, so the copy still
                // ends in a zero.
                char name[sizeof users->GetUser(0)->name + 1] = {};
                for (size_t i = 0; i + 1 < sizeof name; ++i)
                    name[i] = users->GetUser(static_cast<int>(stats->userIndex))->name[i];
                std::snprintf(caption, sizeof caption, str_PauseByName, name);
            } else {
                // Pads count from 0 but players from 1, so pad 0 reads as player 1.
                std::snprintf(caption, sizeof caption, str_PauseByUser, static_cast<unsigned long>(mulActivePad + 1));
            }
            Queue("PAUSE MENU BEGIN");
        }
        SetText(FindObject("paused_by_player_x"), caption);
        SetScriptIfPresent(mpFrame, script);
        if (!school && cOLHud::mHUDHidden) {
            Queue("HUD SHOW");
            cOLHud::mHUDHidden = 0;
        }
        break;
    }
    }
}

// ---------------------------------------------------------------------------
// Menu messages.

void cPKPauseMenuNew::NotificationMessage(unsigned Message, FEObject*, unsigned Param1, FEPackage*)
{
    // This and the next message are handled before the checks on pending states and dialogs, so
    // they get through even while a state change is under way.
    if (Message == FEHashUpper("evg_exit_game_confirmed")) {
        ExitGameConfirmed(Param1);
        return;
    }
    if (Message == FEHashUpper("evg_pause_menu_options_loaded")) {
        // Set when a pulled pad stopped the match. It is cleared at once, so later openings of the
        // menu do not jump to the choice of sides.
        if (mGotoChooseSidesMenu) {
            mGotoChooseSidesMenu = 0;
            Queue("clear_pause_menus");
            Queue("launch_choose_sides_menu");
        }
        return;
    }
    if (StateChangePending())
        return;
    // While the lesson's completion message is up, other menu messages are swallowed here.
    if (mbModelessDialog) {
        if (Area() == eFE_TUTORIAL && Message == FEHashUpper("LESSON COMPLETE SKIP")) {
            Queue("LESSON COMPLETE EXIT");
            HockeySchool_StopSpeaking();
            Post(ET_TUTORIAL_SUCCESS_OVERLAY_ABORT);
            mbModelessDialog = 0;
        }
        return;
    }
    // Presses outside a pause or intermission have no effect, so their accept sound is held back
    // as well.
    const int state = TaskState();
    if (state != nTS_USERPAUSE && state != nTS_INTERMISSION) {
        RejectButtonSoundPadMask(ePKS_ACCEPT, 0xFF, 0);
        return;
    }
    // Runs ahead of the dispatch, so the handlers below may still override the button states it
    // sets.
    UpdateButtonsForPausingPad();

    if (Message == FEHashUpper("go controller config")) {
        ControllerConfigSounds(*this);
    } else if (Message == FEHashUpper("leave controller config")) {
        MenuSounds(*this);
    } else if (Message == FEHashUpper("Sort") || Message == FEHashUpper("pause window slide")) {
        RejectButtonSoundPadMask(ePKS_ACCEPT, 0xFF, 0);
    } else if (Message == FEHashUpper("ChooseSidesAccept")) {
        // The player may just have changed sides. A pausing pad without one loses both the team
        // options and the controllers button.
        const bool onSide = SideOfPad(g_iPausedPadIndex) != eNO_SIDES;
        if (Area() != eFE_PICKUP_AND_PLAY)
            EnableButton(mPauseMenuName, "team_options_button", onSide);
        EnableButton(mPauseMenuName, "controllers_button",
                     onSide && !(FEInOnlineArea() && cNetPadManager::m_bConnected && mbPauseTimedOut));
    } else if (Message == FEHashUpper("QuickResume")) {
        // Sends the resume button a press as if the player had made it, so the package's own
        // response does the resuming. A disabled button is respected.
        FEObject* resume = UnsafeFindObject(mPauseMenuName, "resume_game_button");
        cPKManager* pk = cPKManager::mpPKManagerInstance;
        FEngine* engine = Engine();
        if (resume != nullptr && !resume->IsButtonDisabled() && pk != nullptr && engine != nullptr)
            engine->QueueMessage(FEMsg_ButtonPressed, nullptr, pk->FindFEPackage(mPauseMenuName), resume, 0);
    } else if (Message == FEHashUpper("END GAME OVERLAY INIT")) {
        SetOverlayMessage(eOverlay_EndGame,
                          Area() == eFE_TUTORIAL ? str_EXIT_TUTORIAL_MESSAGE : str_EXIT_GAME_MESSAGE);
    } else if (Message == FEHashUpper("evg_update_online_error_overlay")) {
        SetText(FindObject(kOnlineError, "MESSAGE"),
                mOnlineError == eDESYNC ? str_ERROR_DESYNC_INGAME : str_ERROR_CONNECTION_LOST_INGAME);
        EnableAllPads();
    } else if (Message == FEHashUpper("Online_Error_Overlay_Pad_Accept")) {
        // An error that brought the pause on covers the frame before the
        // frame has pushed its menu, and the paused frame never hears the
        // menu's cue: without this the player would face a bare frame.
        FEngine* engine = Engine();
        FEPackage* top = TopPackage();
        FEPackage* frame = top != nullptr ? top->pParentPackage : nullptr;
        // Has to be worked out before CloseTopOverlay queues the pop, while the overlay still
        // tells who its parent is.
        const bool bare = engine != nullptr && frame != nullptr && frame->GetName() != nullptr &&
                          FEStricmp(frame->GetName(), GetName()) == 0 && TaskState() == nTS_USERPAUSE &&
                          engine->PackList.FindPackage(mPauseMenuName) == nullptr;
        CloseTopOverlay();
        // The error is dealt with, so pad changes count again.
        mbIgnoreControllerChanges = 0;
        if (bare)
            engine->QueuePackagePush(mPauseMenuName, frame, 0xFFFFFFFFu);
    } else if (Message == MSG_CONTROLLER_OVERLAY_ACCEPTED) {
        ControllerOverlayAccepted();
    } else if (Message == MSG_CONTROLLER_OVERLAY_REFRESH) {
        UpdateControllerOverlay();
    } else if (Message == MSG_QUIT_MATCH) {
        QuitMatch();
    } else if (Message == MSG_REPLAY) {
        StartUserReplay(Param1);
    } else if (Message == MSG_OPTIONS_MENU_SHOWN) {
        OptionsMenuShown();
    } else if (Message == MSG_RESUME) {
        Resume();
    }
}

void cPKPauseMenuNew::UpdateButtonsForPausingPad()
{
    if (Area() == eFE_PICKUP_AND_PLAY)
        EnableButton(mPauseMenuName, "team_options_button", false);
    // Once the online pause has run out, the controllers button stays off whatever side the pad
    // plays for. The jump to the resume button happens once, as its flag is cleared here.
    if (FEInOnlineArea() && cNetPadManager::m_bConnected && mbPauseTimedOut) {
        if (mbSelectResumeGame) {
            mbSelectResumeGame = 0;
            Queue("<-evg_set_active_button_to_resume_game");
        }
        EnableButton(mPauseMenuName, "controllers_button", false);
    } else if (SideOfPad(g_iPausedPadIndex) != eNO_SIDES) {
        EnableButton(mPauseMenuName, "controllers_button", true);
    }
}

void cPKPauseMenuNew::ExitGameConfirmed(unsigned controllerMask)
{
    // Takes the first pad of the mask in remapped order. A mask without a usable pad leaves 0,
    // which counts as a local exit below.
    uint32_t pad = 0;
    for (int i = 0; i < 8; ++i) {
        const int p = tGlobalPadManager::RemapPadIndex(i);
        if (p >= 0 && p < 8 && (controllerMask & (1u << p))) {
            pad = static_cast<uint32_t>(p);
            break;
        }
    }
    if (FEInOnlineArea() && cNetPadManager::m_bConnected) {
        cNetPadManager::Shutdown();
        // Pads 0 to 3 exit straight away. Pads 4 to 7 are sent back to the menu with an overlay,
        // and the game exit is also sent over the network interface.
        if (pad < 4) {
            Queue("<-evg_exit_game");
        } else {
            EnableAllPads();
            Queue("<-evg_return_to_menu");
            Queue("<-evg_show_overlay");
            cDunmarNetInterface::SendGameExit();
        }
        return;
    }
    Queue("<-evg_exit_game");
}

void cPKPauseMenuNew::QuitMatch()
{
    EnableAllPads();
    tNormalGame* match = RegularMatch();
    cDBGame* db = cDBGame::mDBGameInstance;
    // Statistics are brought up to date just for a match that has reached its end; quitting
    // halfway leaves them out.
    if (match != nullptr && match->eFaceoffReason == FR_GAME_OVER && db != nullptr)
        db->PostGameStatsUpdates();
    if (FEInOnlineArea() && cNetPadManager::m_bConnected)
        cNetPadManager::Shutdown();
    DemoParams.mEndReason = DEMO_QUIT;
    if (pFEManager != nullptr)
        pFEManager->SetState(eFE_EXIT_GAME);
}

void cPKPauseMenuNew::OptionsMenuShown()
{
    cPKManager* pk = cPKManager::mpPKManagerInstance;
    FEngine* engine = Engine();
    if (FEPackage* menu = pk != nullptr ? pk->FindFEPackage(mPauseMenuName) : nullptr) {
        // The cursor is placed on resume after the button has been enabled, so that it does not
        // land on a disabled one.
        if (FEObject* resume = UnsafeFindObject(mPauseMenuName, "resume_game_button")) {
            EnableButton(mPauseMenuName, "resume_game_button", true);
            if (engine != nullptr)
                engine->QueueMessage(FEMsg_ButtonSetActive, nullptr, menu, resume, 0);
        }
    }
    const bool onSide = SideOfPad(g_iPausedPadIndex) != eNO_SIDES;
    EnableButton(mPauseMenuName, "controllers_button", onSide);
    // Playback must be possible at this moment and also enabled in the replay buffer; failing
    // either, the button is greyed out.
    const bool replayAllowed = tReplayInterface::IsPlaybackPossible() && pNewReplayBuffer != nullptr &&
                               pNewReplayBuffer->mbPlaybackEnabled;
    EnableButton(mPauseMenuName, "replay_button", replayAllowed);
    if (pFEManager != nullptr && (pFEManager->mContext & eFE_IN_GAME) && Area() != eFE_PICKUP_AND_PLAY) {
        // Uses the stored sides, whereas the controllers button above follows the match's live
        // table.
        const bool padOnSide = g_iPausedPadIndex < 8 && mPadSides[g_iPausedPadIndex] != eNO_SIDES;
        EnableButton(mPauseMenuName, "team_options_button", padOnSide);
    }
    MenuSounds(*this);
}

void cPKPauseMenuNew::StartUserReplay(unsigned controllerMask)
{
    if (!tReplayInterface::IsPlaybackPossible())
        return;
    // The lowest set bit chooses the camera's pad: 0x6 gives 1. An empty mask leaves the pad of
    // the last replay in place.
    for (int pad = 0; pad < 32; ++pad) {
        if (controllerMask & (1u << pad)) {
            tReplayCameraController::nReplayPadIndex = pad;
            break;
        }
    }
    RequestState(nTS_USERREPLAY);
    Queue("launch_replay");
    // Online both players may steer out of the replay; ShowPauseScreen restores the lock
    // afterwards.
    if (FEInOnlineArea())
        EnableAllPads();
}

void cPKPauseMenuNew::ControllerOverlayAccepted()
{
    // While a needed pad is still missing the overlay stays up and the accept has no effect.
    if (!SidePadsConnected())
        return;
    // Pads may have come back by way of a multitap that was not there before, so both ports are
    // asked again.
    mbMultiA = sceMtapGetConnection(0) == 1 ? 1 : 0;
    mbMultiB = sceMtapGetConnection(1) == 1 ? 1 : 0;
    if (cDBGame* db = cDBGame::mDBGameInstance)
        for (unsigned pad = 0; pad < 8; ++pad)
            db->mPadSides[pad] = static_cast<uint8_t>(mPadSides[pad]);
    CloseTopOverlay();
    // ShowControllerOverlay opened input to the other pads; the pause now belongs to its owner
    // again.
    LockPadsTo(mulActivePad);
}

void cPKPauseMenuNew::Resume()
{
    // During play the frame takes no pad input, so presses meant for the game do not move its
    // menu.
    if (cPKManager* pk = cPKManager::mpPKManagerInstance)
        if (FEPackage* own = pk->FindFEPackage(GetName()))
            own->Controllers = 0;
    Post(ET_GAME_RESUMED);
    // Undoes PauseFor. The two saved values may have been altered meanwhile by an intermission or
    // a tutorial description, which is how those get their turn after the pause.
    mUserPauseScreen = mPreviousUserPauseScreen;
    RequestState(static_cast<int>(mulPreviousState));
    ResetCPULineChangeStatus();
    if (tNormalGame* match = RegularMatch()) {
        // A rule may be off by the time play resumes. Its warning would otherwise stay in the mini
        // bar with nothing left to take it down.
        if (!match->IsRuleOffsidesOn()) {
            cOLHud::ClearMiniBarMessage(MiniBM_PLAYERSOFFSIDE);
            cOLHud::ClearMiniBarMessage(MiniBM_DELAYEDOFFSIDE);
        }
        if (!match->IsRuleIcingOn())
            cOLHud::ClearMiniBarMessage(MiniBM_ICINGPOTENTIAL);
    }
    EnableAllPads();
    g_iPausedPadIndex = PAUSED_BY_NOBODY;
    Queue("PAUSE MENU END");
    // The next online pause starts with its full time.
    if (FEInOnlineArea()) {
        mPauseTimer = ONLINE_PAUSE_SECONDS;
        mbPauseTimedOut = 0;
        mbSelectResumeGame = 0;
    }
}

void cPKPauseMenuNew::ResetCPULineChangeStatus()
{
    // An exact comparison: further context bits beside eFE_IN_GAME also skip the reset, unlike the
    // bit test in OptionsMenuShown.
    if (pFEManager == nullptr || pFEManager->mContext != eFE_IN_GAME)
        return;
    cDBGame* db = cDBGame::mDBGameInstance;
    tGameSettings* settings = db != nullptr ? db->GetGameSettings() : nullptr;
    if (settings == nullptr || pHome == nullptr || pAway == nullptr)
        return;
    const bool homeHuman = pHome->m_nNumberControllers > 0;
    const bool awayHuman = pAway->m_nNumberControllers > 0;
    // The side without controllers takes over the human side's setting: if a lone home player
    // turns line changes off, the away side has them off too. With people on both sides, or on
    // neither, the settings stay as they are.
    if (homeHuman && !awayHuman) {
        settings->lineChangeAway = settings->lineChangeHome;
        g_bAwayAutoLineChanges = g_bHomeAutoLineChanges;
    } else if (awayHuman && !homeHuman) {
        settings->lineChangeHome = settings->lineChangeAway;
        g_bHomeAutoLineChanges = g_bAwayAutoLineChanges;
    }
    // Fatigue is on just when both sides have a nonzero line change setting, so it must be worked
    // out after the copying above.
    settings->fatigue = settings->lineChangeHome && settings->lineChangeAway ? 1 : 0;
}
