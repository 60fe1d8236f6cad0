/*
 * Drives the in-game display: clock, period, scores, meters, penalty clocks, message bars and
 * franchise task. The constructor links the package's objects, registers EventHandler and makes
 * the display current through gHud. From then on Service polls what changes continuously, while
 * events drive scores, periods, power plays, messages and visibility. The static message methods
 * reach the display through gHud and do nothing without one. Most updates remember what was last
 * shown, so that a text or script is touched only on a change.
 */
#include "Global/src/fe/overlays/OLHud.h"

#include <cstdio>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/player.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBSeasonTypes.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/FEStrings.h"
#include "Global/src/fe/OLFighting.h"
#include "Global/src/fe/objects/OBSlider.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/taskman/TaskMan.h"

namespace {

// Indexed directly by eMainBarMessage, so the texts must stay in the order of the enum.
const char* const str_OL_MAINBARMESSAGE[MainBM_NumMessages] = {
    "injury", "penalty", "delayed penalty", "offside", "icing", "two line pass", "",
};

const char* const str_OL_MINIBARMESSAGE[MiniBM_NumMessages] = {
    "penalty", "face-off", "puck out of play", "icing", "players offside", "delayed offside", "",
};

// A shot below this normalised speed is not worth showing.
constexpr float SHOWN_SHOT_SPEED = 50.0f;

eFE_AREAS Area()
{
    return pFEManager != nullptr ? pFEManager->mFEArea : eFE_NO_AREA;
}

bool PickupAndPlay()
{
    return Area() == eFE_PICKUP_AND_PLAY;
}

// Falls back to the package class's own engine pointer while the manager, or the manager's engine,
// is not there. The result can still be null, and callers check it.
FEngine* Engine()
{
    return pFEManager != nullptr && pFEManager->mFEng != nullptr ? pFEManager->mFEng : cPackage::mpFEng;
}

// Side 0 is home and any other number is away. The team can be null, so callers check before they
// use it.
tTeam* SideTeam(int side)
{
    return side == 0 ? pHome : pAway;
}

tPenaltyBox* SideBox(int side)
{
    tTeam* t = SideTeam(side);
    return t != nullptr ? t->m_pPenaltyBox : nullptr;
}

cDBGame* Database()
{
    return cDBGame::mDBGameInstance;
}

// The penalty clock in one of a box's active seats, none past the seats in use.
tClock* ActiveClock(const tPenaltyBox* box, int index)
{
    if (box == nullptr || index < 0 || index >= box->nNumActivePenalties || index >= tPenaltyBox::MAX_PENALTIES)
        return nullptr;
    const tPenaltyBoxEntry* e = box->aActivePenalties[index];
    return e != nullptr ? e->pPenaltyClock : nullptr;
}

}  // namespace

const char* olHUD = "hud_team_display.fng";

// Scales a shot so that rMaxPuckSpeed reads 150; half that speed reads 75.
const float cOLHud::PuckNormalization = 150.0f / rMaxPuckSpeed;

const char* cOLHud::MainBarText(eMainBarMessage msg)
{
    return msg >= 0 && msg < MainBM_NumMessages ? str_OL_MAINBARMESSAGE[msg] : "";
}

const char* cOLHud::MiniBarText(eMiniBarMessage msg)
{
    return msg >= 0 && msg < MiniBM_NumMessages ? str_OL_MINIBARMESSAGE[msg] : "";
}

// Returns false, leaving out untouched, when the text would be the same as last time; the caller
// then keeps the old string. The shown values are the caller's memory between frames. 12 minutes 5
// seconds gives "12:05", and 9 seconds 4 tenths gives " 9.4".
bool cOLHud::FormatClock(int minutes, int seconds, int tenths, int* shownMinutes, int* shownSeconds, int* shownTenths,
                         char* out, unsigned size)
{
    if (minutes > 0) {
        // Tenths are not compared here because they are not shown, so the text changes once a
        // second at most.
        if (minutes == *shownMinutes && seconds == *shownSeconds)
            return false;
        *shownMinutes = minutes;
        *shownSeconds = seconds;
        std::snprintf(out, size, "%2d:%02d", minutes, seconds);
        return true;
    }
    // The last minute counts tenths.
    if (seconds == *shownSeconds && tenths == *shownTenths)
        return false;
    *shownMinutes = 0;
    *shownSeconds = seconds;
    *shownTenths = tenths;
    std::snprintf(out, size, "%2d.%d", seconds, tenths);
    return true;
}

// Adding 9 to the tenths carries into the seconds for any tenth above zero. 1:59.3 makes 12
// tenths, so 60 seconds, and reads 2:00; 1:59.0 makes only 9 and stays 1:59.
void cOLHud::FormatPenaltyTime(int minutes, int seconds, int tenths, char* out, unsigned size)
{
    // A penalty reads the whole seconds still to serve: 0:00.1 is 0:01.
    tenths += 9;
    if (tenths >= 10)
        ++seconds;
    if (seconds >= 60) {
        seconds -= 60;
        ++minutes;
    }
    std::snprintf(out, size, "%d:%02d", minutes, seconds);
}

// Overtimes count from period 4: that one is plain "OT", and period 5 gives 5 - 3, so "2 OT".
// Period 0 or below gives an empty text, which UpdatePeriod uses when there is no game data.
void cOLHud::FormatPeriod(int period, bool shootout, char* out, unsigned size)
{
    if (shootout)
        std::snprintf(out, size, "SO");
    else if (period == 1)
        std::snprintf(out, size, "%dST", period);
    else if (period == 2)
        std::snprintf(out, size, "%dND", period);
    else if (period == 3)
        std::snprintf(out, size, "%dRD", period);
    else if (period == 4)
        std::snprintf(out, size, "OT");
    else if (period > 4)
        std::snprintf(out, size, "%d OT", period - 3);
    else if (size > 0)
        out[0] = '\0';
}

cOLHud::cOLHud(const char* packageName) : cPackage(packageName, 0xFFFFFFFFu)
{
    ResetLineChanges();
    if (cDBGame* db = Database())
        mGameSettings = db->GetGameSettings();
    LinkComponents();
    if (pEventManager != nullptr) {
        mEventOwner = pEventManager;
        mEventHandler = pEventManager->AddEventHandler(EventHandler, this, 3, ED_OVERLAY, 0);
    }
    // EventHandler ignores any display other than gHud, so this one starts to answer events here,
    // after its objects are linked.
    gHud = this;
    mHUDHidden = 1;
    // The display starts hidden for this reason alone. ET_HUD_SHOW by itself will not bring it up,
    // since Reevaluate wants all three reasons cleared; ET_NIS_HUD_SHOW clears this one.
    mNISHideHud = 1;
    mIsLineChangesHidden = 1;
    mGameHideHud = 0;
    mLetterBoxHideHud = 0;
    mb_LnChangeOv_IsGamePaused = 0;
}

cOLHud::~cOLHud()
{
    // A state change that sweeps the temporary listeners may have taken the
    // handler already: a stale handle is only compared, never followed.
    if (mEventHandler != nullptr && pEventManager != nullptr && pEventManager == mEventOwner)
        pEventManager->RemoveEventHandler(mEventHandler);
    // Another display may already have made itself current, and its pointer must survive this
    // one's end.
    if (gHud == this)
        gHud = nullptr;
    mIsLineChangesHidden = 1;
    mb_LnChangeOv_IsGamePaused = 0;
    DeleteLineSliders();
    delete mHomePenaltyBar;
    delete mAwayPenaltyBar;
    delete mHomeFireBar;
    delete mAwayFireBar;
}

// Looks among the engine's listed packages first and then among the idle ones, so it also works
// while the package is not active. A missing package and a missing object both give null, and only
// the first miss is reported.
FEObject* cOLHud::Find(const char* name)
{
    FEPackage* pkg = nullptr;
    if (FEngine* engine = Engine()) {
        pkg = engine->PackList.FindPackage(mpPackageName);
        if (pkg == nullptr)
            pkg = engine->FindIdlePackage(mpPackageName);
    }
    FEObject* obj = pkg != nullptr ? pkg->FindObjectByName(name) : nullptr;
    if (obj == nullptr && !mReportedMissing) {
        // Once for the package: a damaged package would otherwise fill the
        // stream every frame. What it lacks is simply not shown.
        mReportedMissing = true;
        std::fprintf(stderr, "krexpro: package %s lacks the object \"%s\"; the display skips what needs it\n",
                     mpPackageName, name);
    }
    return obj;
}

// The type check guards the cast: an object with the right name but of another kind is treated as
// absent.
FEString* cOLHud::FindString(const char* name)
{
    FEObject* obj = Find(name);
    return obj != nullptr && obj->Type == FE_String ? static_cast<FEString*>(obj) : nullptr;
}

// A missing object or a missing script is passed over silently, so callers can hand in whatever
// Find returned without a test.
void cOLHud::Play(FEObject* obj, const char* script)
{
    if (obj == nullptr)
        return;
    if (FEScript* s = obj->FindScript(FEHashUpper(script)))
        obj->SetScript(s);
}

void cOLHud::SetText(FEString* string, const char* text)
{
    if (string != nullptr)
        string->SetString(text);
}

void cOLHud::Broadcast(const char* message)
{
    if (FEngine* engine = Engine())
        engine->QueueMessage(FEHashUpper(message), nullptr, nullptr, FEMsgTarget(FE_MsgBroadcast), 0);
}

// Runs once for each display, from the constructor. The strings have to be found before
// UpdatePeriod, UpdateScores and UpdateTime are called here, because those write into them and
// skip a null one.
void cOLHud::LinkComponents()
{
    mClock = Find("CLOCK");
    if (!PickupAndPlay())
        Play(mClock, "APPEAR");
    mTimeString = FindString("TIME");
    mPeriodString = FindString("PERIOD");
    mHomeHud = Find("HOME GROUP");
    mHomeScoreString = FindString("HOME TEAM SCORE");
    mAwayHud = Find("AWAY GROUP");
    mAwayScoreString = FindString("AWAY TEAM SCORE");
    mHomeFireBarObject = Find("home_on_fire_meter");
    mHomeFireBarObject2 = Find("home_frame_fire");
    mAwayFireBarObject = Find("away_on_fire_meter");
    mAwayFireBarObject2 = Find("away_frame_fire");

    // The four sliders are owned by the display and deleted in the destructor. A second call to
    // this method would lose the first set.
    mHomeFireBar = new cOBSlider("home_on_fire_meter", mpPackageName, 0.0f, 100.0f, 0, 100, false);
    mHomeFireBar->Set(0.0f);
    mAwayFireBar = new cOBSlider("away_on_fire_meter", mpPackageName, 0.0f, 100.0f, 0, 100, false);
    mAwayFireBar->Set(0.0f);
    mHomePenaltyBar = new cOBSlider("home_penalty_meter", mpPackageName, 0.0f, 100.0f, 0, 100, false);
    mAwayPenaltyBar = new cOBSlider("away_penalty_meter", mpPackageName, 0.0f, 100.0f, 0, 100, false);
    mHUDHidden = 1;

    mPowerPlayIcon[0] = Find("HOME PP ICON");
    mPowerPlayIcon[1] = Find("AWAY PP ICON");
    mTwoManPPIcon[0] = Find("HOME 2MAN ICON");
    mTwoManPPIcon[1] = Find("AWAY 2MAN ICON");
    mPenaltyTime[0] = FindString("HOME TIME");
    mPenaltyTime[1] = FindString("AWAY TIME");
    mPenaltyGroup[0] = Find("HOME PENALTY GROUP");
    mPenaltyGroup[1] = Find("AWAY PENALTY GROUP");
    mHomeEmptyNet = Find("HOME EMPTY NET");
    mAwayEmptyNet = Find("AWAY EMPTY NET");

    UpdatePeriod(false);
    UpdateScores();
    UpdateTime();

    mDelayedPenalty = Find("DELAYED PENALTY");
    mDelayedPenaltyString = FindString("MESSAGE 2");
    SetText(mDelayedPenaltyString, " ");
    mUnderScoreBoard = Find("UNDER SCOREBOARD");
    mUnderScoreBoardString = FindString("MESSAGE 1");
    mPuckMeter = Find("PUCK METER");
    mPuckSpeedString1 = FindString("PUCK SPEED 1");
    mPuckSpeedString2 = FindString("PUCK SPEED 2");
    mPuckMeterHidden = 1;
    mTaskBar = Find("TASK BAR");
    mTaskBarMessage = FindString("TASK BAR MESSAGE");
    mTaskBarHidden = 1;
    mDebug1 = FindString("DEBUG 1");
    mDebug2 = FindString("DEBUG 2");
    SetText(mDebug1, " ");
    SetText(mDebug2, " ");

    LinkLineChanges();

    if (cDBGame* db = Database()) {
        static const char* const kLogo[2] = {"HOME LOGO", "AWAY LOGO"};
        for (int side = 0; side < 2; ++side) {
            char logo[64];
            BuildTeamLogoName(db->GetTeam(side), logo, sizeof logo);
            SetObjectImage(Find(kLogo[side]), logo);
        }
        // The tracker is taken only in franchise games. Everywhere else mpTaskTracker is not set
        // here, and the task methods return early on a null tracker.
        if (Area() == eFE_FRANCHISE && db->mTaskTracker != nullptr) {
            mpTaskTracker = db->mTaskTracker;
            mTaskGoalCount = FindString("TASK COUNTER");
            // The task's description comes from the franchise story, which
            // fills the text when it writes the tasks.
            Find("TASK HUD TEXT");
            UpdateTaskDisplay();
            Broadcast("SHOW TASK");
        }
    }

    mBeCameraman = FindObject(mpPackageName, "be_cameraman");
    mCancelCameraman = FindObject(mpPackageName, "cancel_cameraman");
    if (FEObject* tilt = FindObject(mpPackageName, "TILT CONTROL"); tilt != nullptr && tilt->Type == FE_String)
        static_cast<FEString*>(tilt)->SetString(str_HUD_CAMERAMAN_CONTROL);
    mCancelButton = FindObject(mpPackageName, "back_button");
}

// ---------------------------------------------------------------------------
// The bars.

void cOLHud::PostMessageToMainBar(eMainBarMessage msg)
{
    cOLHud* hud = gHud;
    if (hud == nullptr || msg < 0 || msg >= MainBM_NumMessages)
        return;
    // A stoppage is announced even while the rest of the display is hidden.
    if (msg != MainBM_none) {
        if (msg == hud->currentMainMessage)
            return;
        SetText(hud->mDelayedPenaltyString, MainBarText(msg));
        Play(hud->mDelayedPenalty, "APPEAR");
        hud->currentMainMessage = msg;
        return;
    }
    if (hud->currentMainMessage != MainBM_none) {
        Play(hud->mDelayedPenalty, "LEAVE");
        hud->currentMainMessage = MainBM_none;
    } else {
        Play(hud->mDelayedPenalty, "HIDE");
    }
}

// MiniBM_none is handled before the hidden test, so the bar can be cleared even while the display
// is hidden. Only new warnings are dropped then.
void cOLHud::PostMessageToMiniBar(eMiniBarMessage msg, bool flash)
{
    cOLHud* hud = gHud;
    if (hud == nullptr || msg < 0 || msg >= MiniBM_NumMessages)
        return;
    if (msg == MiniBM_none) {
        if (hud->currentMiniMessage != MiniBM_none) {
            Play(hud->mUnderScoreBoard, "LEAVE");
            hud->currentMiniMessage = MiniBM_none;
        } else {
            Play(hud->mUnderScoreBoard, "HIDE");
        }
        return;
    }
    // A warning nobody can see is not kept for later: it would be stale.
    if (msg == hud->currentMiniMessage || mHUDHidden != 0)
        return;
    SetText(hud->mUnderScoreBoardString, MiniBarText(msg));
    Play(hud->mUnderScoreBoard, flash ? "APPEAR FLASH" : "APPEAR");
    hud->currentMiniMessage = msg;
}

// Clears the bar only if msg is the message now showing. When the end of an icing threat arrives
// after another warning has replaced it, the newer warning stays up.
void cOLHud::ClearMiniBarMessage(eMiniBarMessage msg)
{
    cOLHud* hud = gHud;
    if (hud == nullptr || msg != hud->currentMiniMessage)
        return;
    if (msg != MiniBM_none) {
        Play(hud->mUnderScoreBoard, "LEAVE");
        hud->currentMiniMessage = MiniBM_none;
    } else {
        Play(hud->mUnderScoreBoard, "HIDE");
    }
}

// ---------------------------------------------------------------------------
// Showing and hiding.

void cOLHud::HideHud()
{
    if (mHUDHidden != 0)
        return;
    mHUDHidden = 1;
    Broadcast("HUD HIDE");
    CloseCoachMenus();
}

void cOLHud::ShowHud()
{
    if (mHUDHidden == 0)
        return;
    mHUDHidden = 0;
    Broadcast("HUD SHOW");
}

// Three independent reasons can hide the display, and it returns only when all are cleared. If a
// letterbox ends while mNISHideHud is still 1, the display stays down until ET_NIS_HUD_SHOW.
void cOLHud::Reevaluate()
{
    if (mNISHideHud != 0 || mGameHideHud != 0 || mLetterBoxHideHud != 0)
        HideHud();
    else
        ShowHud();
}

void cOLHud::CloseCoachMenus()
{
    DisplayCoach(eHOME, false);
    DisplayCoach(eAWAY, false);
}

// ---------------------------------------------------------------------------
// Every frame.

void cOLHud::Service(float dt)
{
    UpdateTime();
    UpdateFireBars();
    UpdateLineChanges(dt);
    UpdatePenaltyMeters();
    UpdateTaskDisplay();
    if (pTaskManager == nullptr || pTaskManager->GetState() != nTS_USERPAUSE) {
        if (pHome != nullptr)
            ServiceCoachingControls(pHome, CoachMenuClosed(eHOME));
        if (pAway != nullptr)
            ServiceCoachingControls(pAway, CoachMenuClosed(eAWAY));
    }
    UpdatePenaltyClocks();
}

// The package reports here that the puck meter or the task bar has gone. Shot and
// ET_TASK_COMPLETED clear the same flags when they bring them up.
void cOLHud::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage*)
{
    if (Message == FEHashUpper("Meter Hidden"))
        mPuckMeterHidden = 1;
    else if (Message == FEHashUpper("TASKBAR HIDDEN"))
        mTaskBarHidden = 1;
}

void cOLHud::UpdateTime()
{
    if (pTheGame == nullptr)
        return;
    // Pickup-and-play games show no clock, so the text is emptied rather than left at an old time.
    if (PickupAndPlay()) {
        SetText(mTimeString, "");
        return;
    }
    const tGameClock* clock = tGame::pGameClock;
    if (clock == nullptr)
        return;
    char text[16];
    if (FormatClock(clock->m_nDisplayMinutes, clock->m_nDisplaySeconds, clock->m_nDisplayTenths, &mDisplayMinutes,
                    &mDisplaySeconds, &mDisplayTenths, text, sizeof text))
        SetText(mTimeString, text);
}

// Pickup-and-play games leave the period blank, except in a shootout, which shows "SO" in every
// mode.
void cOLHud::UpdatePeriod(bool shootout)
{
    char text[16] = "";
    if (shootout || !PickupAndPlay()) {
        const cDBGame* db = Database();
        const tGameData* data = db != nullptr ? const_cast<cDBGame*>(db)->GetGameData() : nullptr;
        FormatPeriod(data != nullptr ? data->period : 0, shootout, text, sizeof text);
    }
    SetText(mPeriodString, text);
}

// mHomeScore and mAwayScore hold the numbers now on screen, so a goal rewrites only the side that
// changed. Without game data the old texts stay.
void cOLHud::UpdateScores()
{
    cDBGame* db = Database();
    tGameData* data = db != nullptr ? db->GetGameData() : nullptr;
    if (data == nullptr)
        return;
    char text[16];
    if (data->score[0] != mHomeScore) {
        mHomeScore = data->score[0];
        std::snprintf(text, sizeof text, "%d", mHomeScore);
        SetText(mHomeScoreString, text);
    }
    if (data->score[1] != mAwayScore) {
        mAwayScore = data->score[1];
        std::snprintf(text, sizeof text, "%d", mAwayScore);
        SetText(mAwayScoreString, text);
    }
}

// The state variable remembers which script was last chosen, so "on_fire" starts once when a team
// catches fire and "Init" once when it cools, not on every frame.
void cOLHud::UpdateFireBars()
{
    int* state[2] = {&mHomeFireState, &mAwayFireState};
    FEObject* bar[2] = {mHomeFireBarObject, mAwayFireBarObject};
    FEObject* frame[2] = {mHomeFireBarObject2, mAwayFireBarObject2};
    for (int side = 0; side < 2; ++side) {
        const tTeam* team = SideTeam(side);
        if (team == nullptr)
            continue;
        if (team->m_bOnFire == 1 && *state[side] == 0) {
            *state[side] = 1;
            Play(bar[side], "on_fire");
            Play(frame[side], "on_fire");
        } else if (team->m_bOnFire == 0 && *state[side] == 1) {
            *state[side] = 0;
            Play(bar[side], "Init");
            Play(frame[side], "Init");
        }
    }
}

void cOLHud::UpdatePenaltyMeters()
{
    cOBSlider* sliders[2] = {mHomePenaltyBar, mAwayPenaltyBar};
    for (int side = 0; side < 2; ++side) {
        cOBSlider* slider = sliders[side];
        const tTeam* team = SideTeam(side);
        if (slider == nullptr || team == nullptr)
            continue;
        // The slider still holds last frame's value, which is what reveals the crossing of 50, so
        // it must be read before Set. A meter going from 48 to 53 starts the pulse once; from 53
        // to 47 it returns to "Init".
        const float shown = slider->GetFloatValue();
        const float meter = team->m_fInfractionMeter;
        if (shown < 50.0f && meter >= 50.0f)
            Play(slider->mImage, "pulse");
        else if (shown >= 50.0f && meter < 50.0f)
            Play(slider->mImage, "Init");
        slider->Set(meter);
    }
}

void cOLHud::UpdateTaskDisplay()
{
    tStoryTaskTracker* tracker = mpTaskTracker;
    if (tracker == nullptr || tracker->mNumCurrentTasks <= 0)
        return;
    // Only the first current task is shown.
    const cStoryTask& task = tracker->mCurrentTasks[0];
    if (task.mCurValue != miPrevTaskValue) {
        char text[32];
        // For the tasks that set a limit not to be reached, a running count is not shown; the
        // counter is blanked. Other types read as value over goal, such as "2/5".
        if (task.mType == eSTT_ALLOW_LESS_THAN_N_GOALS || task.mType == eSTT_ALLOW_LESS_THAN_N_FIGHT_LOSSES)
            std::snprintf(text, sizeof text, " ");
        else
            std::snprintf(text, sizeof text, "%d/%d", task.mCurValue, task.mGoal);
        SetText(mTaskGoalCount, text);
        // A negative previous value means no value has been shown yet, so the first fill is not
        // announced as a change.
        if (miPrevTaskValue >= 0)
            Broadcast("TASK STATUS CHANGED");
        miPrevTaskValue = task.mCurValue;
    }
    // Letting go of the tracker makes the result go out once: later frames return at the null
    // test. The tracker belongs to the database and is not deleted here.
    if (task.mState == eSTS_SUCCESS) {
        Broadcast("TASK COMPLETE");
        mpTaskTracker = nullptr;
    } else if (task.mState == eSTS_FAILURE) {
        Broadcast("TASK FAILED");
        mpTaskTracker = nullptr;
    }
}

// Time left is the clock's end minus its counter, turned into minutes, seconds and tenths by the
// game clock. The clocks are borrowed from the penalty box entries and chosen by
// UpdatePowerPlayState; a side with a null clock keeps its last text.
void cOLHud::UpdatePenaltyClocks()
{
    const tGameClock* game = tGame::pGameClock;
    if (game == nullptr)
        return;
    for (int side = 0; side < 2; ++side) {
        const tClock* clock = mPenaltyClock[side];
        if (clock == nullptr)
            continue;
        int minutes = 0, seconds = 0, tenths = 0;
        game->CalcDisplayValues(clock->end - clock->counter, &minutes, &seconds, &tenths);
        char text[16];
        FormatPenaltyTime(minutes, seconds, tenths, text, sizeof text);
        SetText(mPenaltyTime[side], text);
    }
}

// ---------------------------------------------------------------------------
// Power plays and empty nets.

void cOLHud::ShowPenaltyGroup(int side)
{
    if (mPenaltyGroupVisible[side])
        return;
    mPenaltyGroupVisible[side] = 1;
    Play(mPenaltyGroup[side], "SHOW");
}

void cOLHud::HidePenaltyGroup(int side)
{
    if (!mPenaltyGroupVisible[side])
        return;
    mPenaltyGroupVisible[side] = 0;
    Play(mPenaltyGroup[side], "HIDE");
}

// Picks which side shows a penalty clock and whose clock it is. A power play shows the group on
// the advantaged side, but the clock comes from the other side's box. It runs at faceoffs and when
// a penalty expires, which keeps mPenaltyClock in step with the boxes.
void cOLHud::UpdatePowerPlayState()
{
    const cDBGame* db = Database();
    if (db == nullptr)
        return;
    const int homeStrength = db->GetTeamStrength(eHOME);
    const int awayStrength = db->GetTeamStrength(eAWAY);
    if (homeStrength == 0 && awayStrength == 0) {
        const tPenaltyBox* homeBox = SideBox(0);
        // With neither side ahead, an empty home box is taken to mean no matching penalties. Both
        // groups go, and the clocks are dropped so that UpdatePenaltyClocks stops reading them.
        if (homeBox == nullptr || homeBox->nNumActivePenalties == 0) {
            HidePenaltyGroup(0);
            HidePenaltyGroup(1);
            mPenaltyClock[0] = mPenaltyClock[1] = nullptr;
            return;
        }
        // Matching penalties: each side shows its own box's first clock.
        ShowPenaltyGroup(0);
        ShowPenaltyGroup(1);
        mPenaltyClock[0] = ActiveClock(homeBox, 0);
        mPenaltyClock[1] = ActiveClock(SideBox(1), 0);
        Play(mPowerPlayIcon[0], "HIDE");
        Play(mPowerPlayIcon[1], "HIDE");
        return;
    }
    const int up = homeStrength == 1 ? 0 : 1;
    const int down = 1 - up;
    ShowPenaltyGroup(up);
    Play(mPowerPlayIcon[up], "SHOW");
    HidePenaltyGroup(down);
    int index = 0;
    // A two-man advantage shows the first clock in the penalised box. Otherwise, with one penalty
    // of its own against the other side's two, the advantaged side gets index 1, the other box's
    // second clock.
    if (db->IsTwoManAdvantage(up)) {
        Play(mTwoManPPIcon[up], "SHOW");
    } else {
        Play(mTwoManPPIcon[up], "HIDE");
        // The advantaged side's own penalties cancel the other side's first
        // ones; the index is read in the penalised side's box, where a
        // count past its active seats names nobody.
        const tPenaltyBox* own = SideBox(up);
        index = own != nullptr ? own->nNumActivePenalties : 0;
    }
    Play(mTwoManPPIcon[down], "HIDE");
    mPenaltyClock[up] = ActiveClock(SideBox(down), index);
    mPenaltyClock[down] = nullptr;
}

void cOLHud::UpdateEmptyNets()
{
    const cDBGame* db = Database();
    if (db == nullptr)
        return;
    Play(mAwayEmptyNet, db->IsEmptyNet(eAWAY) ? "APPEAR" : "HIDE");
    Play(mHomeEmptyNet, db->IsEmptyNet(eHOME) ? "APPEAR" : "HIDE");
}

// Tells the package whether the player the task is about is on the ice. A roster index of
// 0xFFFFFFFF names no player and counts as on the ice, as does a team that is not there. The
// user's team decides whether the home or the away side is searched.
void cOLHud::TaskPlayerMessage()
{
    if (Area() != eFE_FRANCHISE || mpTaskTracker == nullptr || mpTaskTracker->mNumCurrentTasks <= 0)
        return;
    const uint32_t roster = mpTaskTracker->mCurrentTasks[0].mRosterIndex1;
    if (roster != 0xFFFFFFFFu) {
        const cDBGame* db = Database();
        const bool homeStory = db != nullptr && mScratchData.teamIndex == db->mGameTeams[eHOME];
        const tTeam* team = homeStory ? pHome : pAway;
        if (team != nullptr && team->GetOnIcePlayerFromRosterNumber(static_cast<int>(roster)) == nullptr) {
            Broadcast("TASK PLAYER OFF ICE");
            return;
        }
    }
    Broadcast("TASK PLAYER ON ICE");
}

// ---------------------------------------------------------------------------
// The event table.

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

void cOLHud::PenaltyWhistle(int team)
{
    FEObject* whistle = Find(team == 0 ? "home_whistle" : "away_whistle");
    if (whistle == nullptr)
        return;
    if (FEScript* s = whistle->FindScript(FEHashUpper("penalty"))) {
        // The script is set and then restarted, so a second penalty to the same team plays it from
        // the beginning again.
        whistle->SetCurrentScript(s);
        whistle->RestartCurrentScript();
    }
}

// A shot must read above 50 to appear, and the player's settings must allow it. The number is cut,
// not rounded: 97.8 shows as 97. Both strings get the same text.
void cOLHud::Shot(const tEvent* event)
{
    const float speed = event->Intensity * PuckNormalization;
    if (speed <= SHOWN_SHOT_SPEED || mGameSettings == nullptr || mGameSettings->showShotSpeed == 0)
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(speed));
    SetText(mPuckSpeedString1, text);
    SetText(mPuckSpeedString2, text);
    Play(mPuckMeter, "APPEAR");
    mPuckMeterHidden = 0;
}

// The nets are looked at again only when a goalie and a skater change places, in either direction.
// If either roster number finds no player, nothing is updated.
void cOLHud::ExtraAttacker(const tEvent* event)
{
    const tTeam* team = event->Team == 0 ? pHome : pAway;
    if (team == nullptr)
        return;
    const tPlayer* a = team->GetPlayerFromRosterNumber(event->Players[0]);
    const tPlayer* b = team->GetPlayerFromRosterNumber(event->Players[1]);
    if (a == nullptr || b == nullptr)
        return;
    const bool swap = (a->ObjectType == GOALIE && b->ObjectType == SKATER) ||
                      (a->ObjectType == SKATER && b->ObjectType == GOALIE);
    if (swap)
        UpdateEmptyNets();
}

// Two flags track the replay: mbBeCameraMan while the offer is up, mbCancelCameraMan while the
// user has control. The offer needs a pad on one of the sides and is not made in the online modes,
// nor while either flag is set.
void cOLHud::CameramanEvent(int type)
{
    switch (type) {
    case ET_AUTO_REPLAY_ENABLE_BE_CAMERAMAN: {
        const unsigned pads = GetPadMaskOnSide(0) | GetPadMaskOnSide(1);
        const eFE_AREAS area = Area();
        if (pads == 0 || mbBeCameraMan || mbCancelCameraMan || area == eFE_ONLINE_EXHIBITION ||
            area == eFE_ONLINE_TOURNAMENT)
            return;
        mbBeCameraMan = 1;
        Play(mBeCameraman, "show");
        Play(mCancelButton, "show");
        return;
    }
    case ET_AUTO_REPLAY_END:
    case ET_AUTO_REPLAY_DISABLE_BE_CAMERAMAN:
        mbBeCameraMan = 0;
        Play(mBeCameraman, "hide");
        Play(mCancelButton, "hide");
        return;
    case ET_AUTO_REPLAY_START_USER_CONTROL:
        // Taking control replaces the offer with the cancel prompt. ET_AUTO_REPLAY_END does not
        // clear mbCancelCameraMan; only ET_AUTO_REPLAY_END_USER_CONTROL does, and until then no
        // new offer is made.
        mbBeCameraMan = 0;
        Play(mBeCameraman, "hide");
        Play(mCancelButton, "hide");
        mbCancelCameraMan = 1;
        Play(mCancelCameraman, "show");
        return;
    case ET_AUTO_REPLAY_END_USER_CONTROL:
        mbCancelCameraMan = 0;
        Play(mCancelCameraman, "hide");
        return;
    default:
        return;
    }
}

// SubType 1 shows an overlay and 0 hides. The hide event need not say which kind it means: the
// flags remember what was shown, and only that gets a hide message.
void cOLHud::Highlights(const tEvent* event)
{
    // The highlight-reel kinds of the highlight manager.
    constexpr int SOUNDS_OF_THE_GAME = 110;
    constexpr int HIGHLIGHT_OF_THE_NIGHT = 128;
    if (event->SubType == 1) {
        if (event->SubType2 == SOUNDS_OF_THE_GAME) {
            Broadcast("<-evg_show_sounds_of_the_game");
            mHighlightOverlayVisible = 1;
        } else if (event->SubType2 == HIGHLIGHT_OF_THE_NIGHT) {
            Broadcast("<-evg_show_highlight_of_the_night");
            mHighlightOfTheNightOverlayVisible = 1;
        }
    } else if (event->SubType == 0) {
        if (mHighlightOverlayVisible) {
            mHighlightOverlayVisible = 0;
            Broadcast("<-evg_hide_sounds_of_the_game");
        }
        if (mHighlightOfTheNightOverlayVisible) {
            mHighlightOfTheNightOverlayVisible = 0;
            Broadcast("<-evg_hide_highlight_of_the_night");
        }
    }
}

// Hide events record their reason and hide at once, since one reason is enough. Show events clear
// only their own reason and leave the decision to Reevaluate. The result is always 0.
int cOLHud::EventHandler(void* object, tEvent* event)
{
    cOLHud* hud = static_cast<cOLHud*>(object);
    // Only the display on the screen answers; an old one waiting to be
    // taken down stays quiet.
    if (hud == nullptr || event == nullptr || hud != gHud)
        return 0;
    switch (event->m_type) {
    case ET_NIS_HUD_HIDE:
    // A fight shares the flag of ET_NIS_HUD_HIDE, so ET_NIS_HUD_SHOW is what lifts it afterwards.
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
    case ET_GAME_PAUSED:
    case ET_CONTROLLER_STATUS_CHANGED:
        hud->CloseCoachMenus();
        break;
    case ET_INTERMISSION:
        if (!PickupAndPlay())
            Play(hud->mClock, "LEAVE");
        break;
    case ET_PERIOD_START:
        hud->UpdatePeriod(false);
        if (!PickupAndPlay())
            Play(hud->mClock, "APPEAR");
        break;
    case ET_SHOOTOUT_START:
        hud->UpdatePeriod(true);
        break;
    case ET_GOAL:
        hud->UpdateScores();
        break;
    case ET_PUCKDROPPED:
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
        // The same event both raises and ends the icing warning; SubType tells which. The warning
        // is posted with flash, unlike the stoppage messages.
        if (event->SubType == ICING_RESOLVED)
            ClearMiniBarMessage(MiniBM_ICINGPOTENTIAL);
        else
            PostMessageToMiniBar(MiniBM_ICINGPOTENTIAL, true);
        break;
    case ET_WHISTLE_BLOWN:
        hud->WhistleBlown(event->SubType);
        break;
    case ET_FACEOFFLINEUP:
    case ET_ANIM_FACEOFF_BEGIN:
        // Old warnings no longer apply once a faceoff is set up, and this is where strengths, nets
        // and the task player are brought up to date for the next stretch of play.
        PostMessageToMiniBar(MiniBM_none, false);
        hud->UpdatePowerPlayState();
        hud->UpdateEmptyNets();
        hud->TaskPlayerMessage();
        break;
    case ET_PENALTY:
        // Takes down whatever the main bar still announces before the whistle script plays for the
        // penalised team.
        PostMessageToMainBar(MainBM_none);
        hud->PenaltyWhistle(event->Team);
        break;
    case ET_PENALTY_EXPIRED:
        hud->UpdatePowerPlayState();
        break;
    case ET_EXTRA_ATTACKER_ON_ICE:
    case ET_GOALIE_RETURN_TO_NET:
        hud->ExtraAttacker(event);
        break;
    case ET_SHOT:
        hud->Shot(event);
        break;
    case ET_TASK_COMPLETED:
        Play(hud->mTaskBar, "APPEAR");
        hud->mTaskBarHidden = 0;
        break;
    case ET_AUTO_REPLAY_ENABLE_BE_CAMERAMAN:
    case ET_AUTO_REPLAY_END:
    case ET_AUTO_REPLAY_DISABLE_BE_CAMERAMAN:
    case ET_AUTO_REPLAY_START_USER_CONTROL:
    case ET_AUTO_REPLAY_END_USER_CONTROL:
        hud->CameramanEvent(event->m_type);
        break;
    case ET_OVERLAY_HIGHLIGHTS:
        hud->Highlights(event);
        break;
    default:
        // The coach menu's and the faceoff line changes' own events.
        hud->LineChangeEvent(event);
        break;
    }
    return 0;
}
