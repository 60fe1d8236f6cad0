/*
 * Runs the hockey school: a table of lessons, each with its plays, players, puck and camera, and
 * the state machine that takes one lesson at a time from set-up through play to success or retry.
 * MainLoopTask drives each frame and lets MonitorGameFlow step ePlaySubState, while
 * GameEventHandler brings in the overlay's answers and passes play events to LessonEvent. A
 * verdict comes either from PSS_GamePlay, which polls conditions, or from LessonEvent, and both
 * end in TutorialSucceeded or TutorialFailed. eTutorialType is shared by them all and moves to the
 * next lesson at the moment of success, not when that lesson is set up.
 */
#include "Global/src/tutorial/Tutorial.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "Global/src/ai/PlayEngine.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/handling.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/ai/plogic_shot.h"
#include "Global/src/animation/Animator.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/camera/GameplayCameraController.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/overlays/PKPauseMenuNew.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/phobject/PhysicsArrow.h"
#include "Global/src/sound/Speech/HockeySchoolSpeaker.h"
#include "Global/src/taskman/TaskMan.h"
#include "Global/src/zones/PositionTable.h"
#include "psx2/dadi/inc/DadiRigidModelProps.h"
#include "psx2/src/stadium/CrowdHandler.h"

uint8_t tTutorial::mTutorialCompleted[eTUTORIAL_NUM_TUTORIALS] = {};
int gLastUnfinishedLessonPicked = eTUTORIAL_NONE;

namespace {

// Up ice is toward positive y: the home goalie at -GOAL_Y faces UP_ICE, the away goalie at +GOAL_Y
// faces DOWN_ICE.
constexpr uint16_t UP_ICE = 16384;
constexpr uint16_t DOWN_ICE = 49152;
constexpr uint32_t P = TPD_PRESENT;
constexpr uint32_t PK = TPD_PRESENT | TPD_WITH_PUCK;
constexpr float GOAL_Y = 23.331f;
constexpr int CS_ICE = 0;
constexpr int CS_OVERHEAD = 2;

// Flags of 0 lack TPD_PRESENT, so this entry leaves its slot empty on the ice. It serves to pad a
// list up to a later slot.
constexpr tTutorialPlayerData None = {0.0f, 0.0f, 0, 0};

// The away goalie in his net, the last slot; nobody else.
constexpr tTutorialData Row(int lesson, int home, int away, bool puck, int camera, int zoom, bool follow,
                            std::initializer_list<tTutorialPlayerData> homeSlots,
                            std::initializer_list<tTutorialPlayerData> awaySlots)
{
    // The empty braces zero both slot arrays, so a slot its list does not reach counts as absent,
    // just like None. The lists are copied without a count check and must fit the arrays.
    tTutorialData d = {lesson, home, away, uint8_t(puck ? 1 : 0), camera, zoom, uint8_t(follow ? 1 : 0), {}, {}};
    int k = 0;
    for (const tTutorialPlayerData& s : homeSlots)
        d.tpdHome[k++] = s;
    k = 0;
    for (const tTutorialPlayerData& s : awaySlots)
        d.tpdAway[k++] = s;
    return d;
}

constexpr tTutorialPlayerData AwayGoalie = {0.0f, GOAL_Y, DOWN_ICE, P};

}  // namespace

// RowOf indexes this table by lesson, so row k must describe lesson k, as its first column
// repeats. The columns after it are home play, away play, puck in play, camera, zoom and camera
// follow, then the two slot lists. Five None entries before AwayGoalie put him in slot 5, the
// goalie's slot.
const tTutorialData TutorialInitializationList[eTUTORIAL_NUM_TUTORIALS] = {
    Row(0, 1, 1, false, CS_ICE, 4, true, {{0, 2, 0, P}}, {}),
    Row(1, 11, 1, true, CS_ICE, 0, false, {{0, 0, 0, PK}, {-5, 5, 0, P}, {5, 5, 0, P}}, {}),
    Row(2, 1, 12, true, CS_ICE, 4, false, {{0, 8, UP_ICE, PK}}, {None, None, None, None, None, AwayGoalie}),
    Row(3, 1, 13, true, CS_ICE, 4, false, {{0, 8, UP_ICE, PK}}, {None, None, None, None, None, AwayGoalie}),
    Row(4, 1, 17, true, CS_OVERHEAD, 0, true, {{0, 6, UP_ICE, PK}}, {{0, 16, DOWN_ICE, P}}),
    Row(5, 1, 18, true, CS_ICE, 0, true, {{0, 0, UP_ICE, PK}}, {{0, 8, DOWN_ICE, P}}),
    Row(6, 1, 6, true, CS_ICE, 0, true, {{5, 5, 0, P}, {0, 0, 0, P}}, {{2, 0, 0, PK}}),
    Row(7, 1, 7, false, CS_ICE, 0, true, {{0, 0, UP_ICE, P}}, {{0, 8, DOWN_ICE, P}}),
    Row(8, 1, 8, true, CS_ICE, 0, true, {{0, 0, UP_ICE, P}}, {{0, 8, DOWN_ICE, PK}}),
    Row(9, 14, 14, true, CS_ICE, 0, false, {{4, 0, UP_ICE, PK}, {-4, 0.5f, DOWN_ICE, P}},
        {None, None, None, None, None, AwayGoalie}),
    Row(10, 15, 15, true, CS_ICE, 4, true, {{0, 8, UP_ICE, PK}}, {None, None, None, None, None, AwayGoalie}),
    Row(11, 16, 16, true, CS_ICE, 0, true, {{3.5f, 8, UP_ICE, PK}, {-3.5f, 8, 0, P}},
        {None, None, None, None, None, AwayGoalie}),
    Row(12, 1, 1, true, CS_ICE, 0, true, {{0, -10, UP_ICE, PK}}, {}),
    Row(13, 1, 10, true, CS_ICE, 0, true, {{-1.5f, 0, 0, P}}, {{0, -5, UP_ICE, PK}, {0, 5, DOWN_ICE, P}}),
    Row(14, 9, 9, true, CS_ICE, 0, true, {{0, -17, UP_ICE, P}, None, None, None, None, {0, -GOAL_Y, UP_ICE, P}},
        {{0, -10, DOWN_ICE, PK}}),
    Row(15, 1, 1, true, CS_ICE, 0, true, {{0, -10, UP_ICE, PK}}, {}),
    Row(16, 1, 1, true, CS_ICE, 0, true, {{0, -10, UP_ICE, PK}}, {}),
};

namespace {

constexpr int SLOTS = 6;
constexpr int GOALIE_SLOT = 5;
// An absent player waits outside the rink, out of everybody's way.
constexpr float OFF_ICE_X = 100.0f;
constexpr float GAME_CLOCK_LENGTH = 120.0f;
constexpr float INTRO_TIME = 3.0f;
// Seconds between the computer's tries at a pass or shot in the two blocking lessons, and also the
// wait before the first one.
constexpr float COMPUTER_PLAY_INTERVAL = 2.0f;
// In the passing lesson a loose puck fails the attempt once its pass clock reaches this many
// seconds.
constexpr float PASS_LOST_TIME = 3.0f;
constexpr float BLOCK_PASS_WINDOW = 1.0f;
constexpr float BLOCK_SHOT_WINDOW = 0.5f;
constexpr float BLOCK_PICKUP_WINDOW = 1.5f;
constexpr float BLOCK_PICKUP_DISABLE = 0.4f;
constexpr float POSSESSION_FOREVER = 10000.0f;
constexpr float TOP_SPEED_MARGIN = 0.1f;
constexpr int SKILL_LEVEL = 1;  // the entry of gDifficultyLevelBase the school plays at
constexpr float COMPUTER_TURBO = 100.0f;
// Contact bits the puck keeps since its last release.
constexpr int CONTACT_BOARDS = 1;
constexpr int CONTACT_NET = 2;
constexpr int CONTACT_PLAYER = 4;

// Only asks for the change: the state is still the old one on return and switches when the event
// bus delivers the request. Code that must not ask twice has to look at nPendingState.
void NewTaskState(int state)
{
    if (pTaskManager != nullptr)
        pTaskManager->NewState(state, 65535, 0);
}

tTeam* Side(int side)
{
    return side == 0 ? pHome : pAway;
}

// Gives null for a missing team or a slot out of range, so callers can loop over fixed slot
// numbers and test only the result.
tPlayer* Slot(int side, int slot)
{
    tTeam* t = Side(side);
    return t != nullptr && slot >= 0 && slot < tTeam::MAX_PLAYERS ? t->m_aNowPlaying[slot] : nullptr;
}

// A missing clock counts as done, so a wait on it ends at once instead of holding the lesson for
// good.
bool SubStateClockDone()
{
    return tGame::pSubStateClock == nullptr || tGame::pSubStateClock->eStatus == CLOCK_DONE;
}

// A clock that is not running gives false however low its counter stands, so a leftover count from
// an earlier pass or shot cannot satisfy a time window.
bool ClockBelow(const tClock* clock, float seconds)
{
    return ClockRunning(clock) && clock->counter < seconds;
}

// A negative nCurrState means there is no current body state to read; such a player counts as
// standing still. Otherwise the result is the length of the velocity in all three axes.
float Speed(tPlayer& p)
{
    if (p.nCurrState < 0)
        return 0.0f;
    const bVector4& v = p.Current().b.v4Velocity;
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The first pad that plays for a side: the home side's, then the away's.
tGlobalPad* PlayingPad()
{
    for (tTeam* side : {pHome, pAway}) {
        if (side == nullptr)
            continue;
        for (tController* c : side->m_aControllers)
            if (c != nullptr)
                if (tGlobalPad* pad = c->GetPad())
                    return pad;
    }
    return nullptr;
}

// Null for an index outside the table; InitTutorial and SetInitialPositions then return without
// touching anything.
const tTutorialData* RowOf(int lesson)
{
    return lesson >= 0 && lesson < eTUTORIAL_NUM_TUTORIALS ? &TutorialInitializationList[lesson] : nullptr;
}

}  // namespace

// Builds the clocks and the arrow but no teams: those wait for the first MonitorGameFlow, which
// recognises GPS_SETUP_NORMAL with pHome still null and calls Setup. The crowd stays off until a
// lesson is selected.
tTutorial::tTutorial()
{
    crowdHandler.m_DisableCrowd = 1;
    eGeneralPlayState = GPS_SETUP_NORMAL;
    ePlaySubState = PSS_SETUP_PLAYER_INTRO;

    pGameClock = new tGameClock(GAME_CLOCK_LENGTH, 0.0f, -1.0f, nTS_INGAME, nullptr, true);
    pGameClock->m_fDisplayRatio = 1.0f;
    pGameClock->m_fPeriodLen = GAME_CLOCK_LENGTH;
    pGameClock->m_fPrevClockCount = GAME_CLOCK_LENGTH;
    pGameClock->m_bCountDown = 1;
    pGameClock->CalcDisplayValues();

    // Two clocks with separate jobs: this one times the short waits inside a lesson, such as the
    // pause after a failure, and m_pTutorialClock limits the whole attempt.
    pSubStateClock = new tClock(0.0f, 0.0f, 1.0f, nTS_INGAME, nullptr, false);
    m_pTutorialClock = new tClock(0.0f, 0.0f, 1.0f, nTS_INGAME, nullptr, false);

    eTutorialType = eTUTORIAL_SKATING;
    m_pArrow = new tArrow(bVector3(0.0f, 0.0f, gInitialArrowHeight));
    LoadArrowGeometry();
    bFinalTutorial = 0;
    gfElapsedTime = 0.0f;
    gfRealTime = 0.0f;
}

tTutorial::~tTutorial()
{
    // The puck goes before the teams, so it never outlives the player its pOwner may point at.
    delete pPuck;
    pPuck = nullptr;
    delete m_pArrow;
    m_pArrow = nullptr;
    delete pGameClock;
    pGameClock = nullptr;
    delete pSubStateClock;
    pSubStateClock = nullptr;
    delete m_pTutorialClock;
    m_pTutorialClock = nullptr;
    // The indicator setting belongs to the game, not to the school, and is put back only if Setup
    // got as far as saving it; otherwise m_nSavedIndicator holds nothing worth restoring.
    if (m_bIndicatorSaved && pGameSettings != nullptr && cDBGame::mDBGameInstance == pDBGame)
        pGameSettings->indicator = m_nSavedIndicator;
    DestroyNets();
    delete pHome;
    pHome = nullptr;
    delete pAway;
    pAway = nullptr;
    g_nCameraFollowUser = 0;
    crowdHandler.m_DisableCrowd = 0;
}

// The index is unsigned, so a negative lesson turns into a huge number and fails the range check:
// -1 becomes 4294967295 and gives false.
bool tTutorial::TutorialComplete(unsigned lesson)
{
    return lesson < eTUTORIAL_NUM_TUTORIALS && mTutorialCompleted[lesson] != 0;
}

// Returns the lowest lesson not yet passed, or -1 cast to unsigned when none is left;
// AllTutorialsComplete tests for exactly that value.
unsigned tTutorial::GetFirstUncompleteTutorial()
{
    for (unsigned k = 0; k < eTUTORIAL_NUM_TUTORIALS; ++k)
        if (mTutorialCompleted[k] == 0)
            return k;
    return static_cast<unsigned>(-1);
}

bool tTutorial::AllTutorialsComplete()
{
    return GetFirstUncompleteTutorial() == static_cast<unsigned>(-1);
}

// True when this lesson is the single one still to pass. A lesson already passed gives false, so
// the answer changes as soon as TutorialSucceeded marks it and has to be taken before that.
bool tTutorial::IsFinalLesson(int lesson)
{
    if (lesson < 0 || lesson >= eTUTORIAL_NUM_TUTORIALS || mTutorialCompleted[lesson] != 0)
        return false;
    for (int k = 0; k < eTUTORIAL_NUM_TUTORIALS; ++k)
        if (k != lesson && mTutorialCompleted[k] == 0)
            return false;
    return true;
}

void tTutorial::ClearCompleted()
{
    for (uint8_t& done : mTutorialCompleted)
        done = 0;
}

// Wraps from the last lesson to the first: with the 17 rows of the table, 15 gives 16 and 16 gives
// 0.
int tTutorial::NextLesson(int lesson)
{
    return lesson + 1 >= eTUTORIAL_NUM_TUTORIALS ? 0 : lesson + 1;
}

// The inverse of NextLesson, for use after a success has moved the index on: 5 gives 4, and 0
// gives the last lesson, 16.
int tTutorial::LessonJustPassed(int current)
{
    return current >= 1 ? current - 1 : eTUTORIAL_NUM_TUTORIALS - 1;
}

// The user is whoever stands in home slot 0, not the skater a pad happens to control. Each row of
// the table puts a player there, and SetInitialPositions keeps him first when it packs the slots.
tPlayer* tTutorial::User() const
{
    return Slot(0, 0);
}

// Runs once, from the first MonitorGameFlow. It saves the setting the destructor restores, then
// builds nets, teams and all twelve players; lessons later reuse these players and only move, show
// or hide them.
void tTutorial::Setup()
{
    if (pGameSettings != nullptr) {
        m_nSavedIndicator = pGameSettings->indicator;
        m_bIndicatorSaved = true;
    }
    nDifficultyLevel = static_cast<unsigned>(gDifficultyLevelBase[SKILL_LEVEL]);
    if (pDBGame != nullptr)
        pDBGame->ResetUserTurbo();

    CreateNets();
    pHome = new tTeam(0);
    pAway = new tTeam(1);
    // Each team must know its opponent, so both have to exist before either link can be set.
    pHome->m_pOtherTeam = pAway;
    pAway->m_pOtherTeam = pHome;
    MakeClearedEvent(ET_EXIT_PLAY_INITIALIZER);

    // Without a game record there is no line-up to read and the teams are left without players.
    // With one, five skaters fill slots 0 to 4 and the goalie takes slot 5.
    for (tTeam* side : {pHome, pAway}) {
        const tOnIce* onIce = pDBGame != nullptr ? &pDBGame->mOnIce[side->m_nTeamType] : nullptr;
        if (onIce == nullptr)
            continue;
        for (int k = 0; k < GOALIE_SLOT; ++k)
            side->CreateSinglePlayer(k, onIce->skaters[k], SKATER);
        side->CreateSinglePlayer(GOALIE_SLOT, onIce->goalie, GOALIE);
    }
}

// Steps the state machine once a frame. A lesson goes from START through WAIT_CYCLE to GAME_PLAY,
// then either to FAILED and back to START or through COMPLETED to END. Leaving START takes the
// event that the overlay was hidden, and leaving END for a new lesson takes an event too; the
// other steps happen here or in the verdict methods.
void tTutorial::MonitorGameFlow()
{
    if (eGeneralPlayState == GPS_SETUP_NORMAL) {
        // The teams exist, so Setup has already run. The state stays GPS_SETUP_NORMAL, and nothing
        // more happens here, until SelectLesson changes it.
        if (pHome != nullptr)
            return;
        Setup();
        for (tTeam* side : {pHome, pAway})
            side->ShowPlayers();
        MakeClearedEvent(ET_READY_TO_ROCK);
        HockeySchool_StopSpeaking();
        HockeySchool_SpeakSchoolIntro();
        NewTaskState(nTS_USERPAUSE);
        return;
    }
    if (eGeneralPlayState != GPS_NORMAL)
        return;
    switch (ePlaySubState) {
    // Nobody may drift while the lesson's overlay is up, so the velocities are zeroed again on
    // each pass.
    case PSS_TUTORIAL_START:
        StopEveryone();
        break;
    // Puts one frame between the hiding of the overlay and the first check by PSS_GamePlay;
    // players already think and move in that frame.
    case PSS_TUTORIAL_WAIT_CYCLE:
        ePlaySubState = PSS_GAME_PLAY;
        break;
    case PSS_GAME_PLAY:
        PSS_GamePlay();
        break;
    case PSS_TUTORIAL_FAILED:
        // A retry keeps the puck, the plays and the lesson, and only puts everybody back in place.
        // InitTutorial is not called again, so a short reset line is spoken instead of the full
        // explanation.
        if (SubStateClockDone()) {
            SetInitialPositions();
            eGeneralPlayState = GPS_NORMAL;
            ePlaySubState = PSS_TUTORIAL_START;
            MakeClearedEvent(ET_NIS_TURBO_HIDE);
            HockeySchool_SpeakResetIntro();
        }
        break;
    case PSS_TUTORIAL_COMPLETED:
        gLastUnfinishedLessonPicked = eTUTORIAL_NONE;
        // Play goes on until the clock ends, so that the winning move can finish. After that
        // MainLoopTask stops updating players in PSS_TUTORIAL_END, which is why bodies and puck
        // are halted here first.
        if (SubStateClockDone()) {
            StopEveryone();
            if (pPuck != nullptr)
                pPuck->SetVelocityVector(bVector3(0.0f, 0.0f, 0.0f));
            HockeySchool_StopSpeaking();
            HockeySchool_SpeakSuccess();
            ePlaySubState = PSS_TUTORIAL_END;
            MakeClearedEvent(ET_TUTORIAL_SUCCESS_OVERLAY);
        }
        break;
    case PSS_TUTORIAL_END:
        // Once only: the pause that follows stops the lesson clocks, and the
        // flag says the movie is still to come.
        if (SubStateClockDone() && !HockeySchool_IsSpeaking() && !cPKPauseMenuNew::mbPlayHockeySchoolMovie &&
            (pTaskManager == nullptr || pTaskManager->nPendingState != nTS_USERPAUSE)) {
            NewTaskState(nTS_USERPAUSE);
            cPKPauseMenuNew::mbPlayHockeySchoolMovie = 1;
            MakeClearedEvent(ET_NIS_TURBO_HIDE);
        }
        break;
    default:
        break;
    }
}

void tTutorial::StopEveryone()
{
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < SLOTS; ++k)
            if (tPlayer* p = Slot(side, k))
                p->SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
}

// One frame of the school. The flow is stepped before the pads and teams are used, so teams made
// by Setup or players moved by a retry are already in place for the rest of the frame.
void tTutorial::MainLoopTask(tTask*, float realTime, float elapsed)
{
    BeginStep(realTime, elapsed);
    MonitorGameFlow();

    if (pGameData != nullptr)
        for (auto& locked : pGameData->padLocked)
            locked = 0;
    if (pPadManager != nullptr)
        pPadManager->initPadData();
    // Both sides claim the controllers that are theirs before either gets a free one; in a single
    // loop the home side could be given free ones before the away side had claimed.
    for (tTeam* side : {pHome, pAway})
        if (side != nullptr)
            side->ClaimControllers();
    for (tTeam* side : {pHome, pAway})
        if (side != nullptr)
            side->AssignFreeControllers();

    // Keeps the arrow bouncing. The impulse is given only while it is low and still falling;
    // without the velocity test it would get another on each frame it spends below gBounceHeight
    // on its way up.
    if (m_pArrow != nullptr && m_pArrow->nCurrState >= 0) {
        tRigidBodyState& s = m_pArrow->Current();
        if (s.v4Position.z < gBounceHeight && s.v4Velocity.z < 0.0f)
            m_pArrow->AddWorldSpaceImpulseCM(bVector3(0.0f, 0.0f, gBounceVelocity), m_pArrow->nCurrState);
    }

    // Before a lesson is chosen, while its overlay is up and after its end, neither puck nor
    // players are updated. FAILED and COMPLETED are not in the list, so play runs on during those
    // short waits.
    if (eGeneralPlayState != GPS_NORMAL || ePlaySubState == PSS_TUTORIAL_START || ePlaySubState == PSS_TUTORIAL_END)
        return;
    if (pPuck != nullptr)
        pPuck->Update();
    // Each phase finishes for both sides before the next begins, so when one side thinks, the
    // other has its movement states set for the same frame too.
    for (tTeam* side : {pHome, pAway})
        if (side != nullptr)
            side->PreThink();
    for (tTeam* side : {pHome, pAway})
        if (side != nullptr)
            side->SetMovementStates();
    for (tTeam* side : {pHome, pAway})
        if (side != nullptr)
            side->Think();
    // Animations advance once for everybody, after both sides have decided what to do and before
    // the movement that results is processed.
    DoAnimationUpdate();
    for (tTeam* side : {pHome, pAway})
        if (side != nullptr)
            side->ProcessMovementStates();
}

// Starts any lesson afresh. A request before Setup has made the teams, or for a lesson out of
// range, is ignored. The index must be set first because both calls below read it, and
// InitTutorial comes before SetInitialPositions because the latter hands the new puck to a player.
void tTutorial::SelectLesson(int lesson)
{
    if (lesson < 0 || lesson >= eTUTORIAL_NUM_TUTORIALS || pHome == nullptr)
        return;
    delete pPuck;
    pPuck = nullptr;
    crowdHandler.m_DisableCrowd = 0;
    eTutorialType = lesson;
    InitTutorial();
    SetInitialPositions();
    eGeneralPlayState = GPS_NORMAL;
    ePlaySubState = PSS_TUTORIAL_START;
}

// Gives each side the play its row names. A play that cannot be found leaves the side with a null
// play, and so does a missing play engine, though only the first is reported.
void tTutorial::TakePlays(const tTutorialData& row)
{
    const int plays[2] = {row.eHomePlay, row.eAwayPlay};
    for (int side = 0; side < 2; ++side) {
        tTeam* team = Side(side);
        if (team == nullptr)
            continue;
        team->m_pCurrentPlay = pPlayEngine != nullptr ? pPlayEngine->GetPlay(team, plays[side]) : nullptr;
        if (team->m_pCurrentPlay == nullptr && pPlayEngine != nullptr && !m_bMissingPlayReported) {
            // The side stands without a play; once is enough to say so.
            std::fprintf(stderr, "krexpro: the playbook has no play %d for lesson %d\n", plays[side],
                         row.eTutorialType);
            m_bMissingPlayReported = true;
        }
    }
}

// Does what is needed once per selection: a new puck, the plays, the spoken introduction. Whatever
// must be repeated on each attempt belongs in SetInitialPositions instead.
void tTutorial::InitTutorial()
{
    const tTutorialData* row = RowOf(eTutorialType);
    if (row == nullptr)
        return;
    delete pPuck;
    pPuck = new tPuck;
    // The puck exists in each lesson, so code may rely on pPuck; in the lessons without one, such
    // as 0 and 7, it is merely invisible and has no owner.
    pPuck->bVisible = row->bPuckActive;
    g_nCameraFollowUser = row->bCameraFollowUser ? 1 : 0;
    TakePlays(*row);
    if (pPadManager != nullptr)
        pPadManager->initPadData();
    RestartClock(pSubStateClock, INTRO_TIME);
    MakeClearedEvent(ET_GAME_INTRO, 0, 1);
    HockeySchool_SetTutorial(static_cast<eTutorial>(eTutorialType));
    HockeySchool_SpeakIntro();
    HockeySchool_SpeakExplain();

    // Decided now, while the lesson is still unmarked. Once TutorialSucceeded marks it,
    // IsFinalLesson would say false, and the closing speech depends on this flag.
    bFinalTutorial = IsFinalLesson(eTutorialType) ? 1 : 0;
}

// Puts everybody where the row wants them, at the start of a lesson and again after each failure.
// Players are placed, the slots are packed, the pads are handed out anew and the lesson's counters
// cleared, in that order, since the later steps look players up by slot.
void tTutorial::SetInitialPositions()
{
    const tTutorialData* row = RowOf(eTutorialType);
    if (row == nullptr)
        return;
    // The puck is taken from its last holder before anybody moves; the row names a new owner
    // further down.
    if (pPuck != nullptr && pPuck->pOwner != nullptr)
        pPuck->ClearOwner(RT_NONE);
    for (tNet* net : {pPositiveNet, pNegativeNet})
        if (net != nullptr)
            net->ResetWaterBottle();

    for (int side = 0; side < 2; ++side) {
        tTeam* team = Side(side);
        if (team == nullptr)
            continue;
        const tTutorialPlayerData* entries = side == 0 ? row->tpdHome : row->tpdAway;
        // The goalie goes last among the six.
        for (int k = 0; k < GOALIE_SLOT; ++k)
            if (team->m_aNowPlaying[k] != nullptr && team->m_aNowPlaying[k]->ObjectType == GOALIE) {
                // The packing below can move the goalie: in lesson 2 only the away goalie is
                // present, so he ends up in slot 0. This swap returns him to slot 5, where the
                // table expects him, and sends the skater from there to slot 0. Which skater fills
                // a slot can therefore change from one arrangement to the next.
                tPlayer* g = team->m_aNowPlaying[k];
                team->m_aNowPlaying[k] = team->m_aNowPlaying[GOALIE_SLOT];
                team->m_aNowPlaying[GOALIE_SLOT] = g;
            }
        // Counted again from zero, because this runs for each attempt and the number present
        // differs from lesson to lesson.
        team->m_nNumOnIcePlayers = 0;
        team->m_nNumOnIceSkaters = 0;
        tPlayer* present[SLOTS] = {};
        tPlayer* absent[SLOTS] = {};
        int nPresent = 0, nAbsent = 0;
        for (int k = 0; k < SLOTS; ++k) {
            tPlayer* p = team->m_aNowPlaying[k];
            if (p == nullptr)
                continue;
            const tTutorialPlayerData& e = entries[k];
            // A lesson begins with everyone's kit back on.
            for (ePropType prop : {ebp_Helmet, ebp_LeftGlove, ebp_RightGlove, ebp_Stick})
                p->AttachProp(prop);
            p->m_pControllerContext = nullptr;
            if (e.uFlags & TPD_PRESENT) {
                // The position comes from the slot in the table, not from the place the player
                // gets when the slots are packed: a goalie alone on the ice keeps position 5
                // though he moves to slot 0.
                p->m_ePosition = static_cast<tPosition>(k);
                p->Teleport(bVector3(e.xInitial, e.yInitial, 0.0f));
                p->SetOrientationT0(e.orientation);
                p->SetOrientationT1(e.orientation);
                // What the player wants is set equal to what he has: same heading, same spot, no
                // speed. Otherwise he would start the attempt by carrying on with his last turn or
                // run.
                p->m_aDesiredDirection = p->m_aDesiredBodyDirection = e.orientation;
                p->m_fDesiredSpeed = 0.0f;
                p->m_vDesiredXY = bVector2(e.xInitial, e.yInitial);
                p->SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
                p->m_eCurrentAction = A_NONE;
                p->m_bTurboAction = 0;
                p->m_eCurrentDesire = D_NONE;
                p->NewAnimState(ANM_STAND, true, false);
                p->bCanCollideWithBipeds = p->bCanCollideWithPuck = p->bCanCollideWithBoards = 1;
                p->Show();
                p->m_eAnimHint = AH_NONE;
                p->m_fComputerTurbo = COMPUTER_TURBO;
                if ((e.uFlags & TPD_WITH_PUCK) && pPuck != nullptr) {
                    // The puck is brought to the player's spot before he becomes its owner, so he
                    // does not own a puck lying elsewhere on the ice.
                    pPuck->Teleport(bVector3(e.xInitial, e.yInitial, 0.0f));
                    pPuck->SetOwner(p);
                }
                ++team->m_nNumOnIcePlayers;
                if (k != GOALIE_SLOT)
                    ++team->m_nNumOnIceSkaters;
                present[nPresent++] = p;
            } else {
                // Lines the absent up along y at x = 100; away slot 2, for example, goes to y = 12
                // + 6 = 18. They are also hidden and taken out of all collisions, and the branch
                // above has to undo both when a later lesson needs them.
                p->Teleport(bVector3(OFF_ICE_X, 12.0f * float(side) + 3.0f * float(k), 0.0f));
                p->SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
                p->m_eCurrentAction = A_OFFICE;
                p->m_bTurboAction = 0;
                p->NewAnimState(ANM_STAND, true, false);
                p->Hide();
                p->bCanCollideWithBipeds = p->bCanCollideWithPuck = p->bCanCollideWithBoards = 0;
                absent[nAbsent++] = p;
            }
        }
        // Those on the ice first, then the absent, each numbered by slot.
        int slot = 0;
        // After this the players on the ice fill the slots from 0 without gaps. In lesson 14 the
        // home side has slots 0 and 5 present, so the goalie moves to slot 1 and the four absent
        // skaters follow.
        for (int k = 0; k < nPresent; ++k)
            team->m_aNowPlaying[slot++] = present[k];
        for (int k = 0; k < nAbsent; ++k)
            team->m_aNowPlaying[slot++] = absent[k];
        team->RenumberPlayers();
    }

    if (pHome != nullptr) {
        // Each player's controller link was cleared above and the slots have changed, so the pads
        // are released and dealt out again rather than kept.
        pHome->FreeAllControllers();
        pHome->ClaimControllers();
        pHome->AssignFreeControllers();
        pHome->EnsureControl(0);
    }
    if (pDBGame != nullptr)
        pDBGame->ResetUserTurbo();

    tCameraManager::SelectController(eCT_GAMEPLAY, row->eCamera, -1);
    tCameraManager::nZoomLevel = row->nCamaeraZoom;

    // Per-lesson counters are cleared here rather than in InitTutorial, so a retry does not
    // inherit passes or switches from the failed attempt.
    switch (eTutorialType) {
    case eTUTORIAL_SKATING:
        if (pDBGame != nullptr)
            pDBGame->ResetUserTurbo();
        break;
    case eTUTORIAL_PASSING:
        InitPassingTutorial();
        break;
    case eTUTORIAL_WRISTSHOT:
    case eTUTORIAL_SLAPSHOT:
    case eTUTORIAL_ONETIMER:
    case eTUTORIAL_FAKESHOT:
    case eTUTORIAL_FAKESHOTPASS:
        if (tPlayer* g = pAway != nullptr ? pAway->GetGoalie() : nullptr) {
            static_cast<tGoalie*>(g)->InitiateCreaseMovement(true);
            if (eTutorialType == eTUTORIAL_FAKESHOT || eTutorialType == eTUTORIAL_FAKESHOTPASS)
                static_cast<tGoalie*>(g)->m_fFatigueMeter = 0.0f;
        }
        if (eTutorialType == eTUTORIAL_FAKESHOTPASS)
            m_nFakeShotPassCompleted = 0;
        break;
    case eTUTORIAL_DEKE:
        m_CheckPointsPassed = m_PreviousZone = 0;
        break;
    case eTUTORIAL_SELECT_PLAYER:
        m_nSelectPlayerCount = 0;
        break;
    case eTUTORIAL_BLOCKSHOT:
        if (tPlayer* g = pHome != nullptr ? pHome->GetGoalie() : nullptr)
            static_cast<tGoalie*>(g)->InitiateCreaseMovement(true);
        break;
    default:
        break;
    }
    // The lesson now waits in PSS_TUTORIAL_START; play begins when ET_TUTORIAL_OVERLAY_HIDE
    // reaches GameEventHandler.
    MakeClearedEvent(ET_TUTORIAL_OVERLAY_SHOW, 0, 0);
}

// The first pass must go to home slot 1; LessonEvent names the later receivers.
void tTutorial::InitPassingTutorial()
{
    m_nNumPassesCompleted = 0;
    m_pPassReceiver = Slot(0, 1);
    // The receiver is already set at this point, so without an arrow the lesson can still be
    // passed; only the pointer above his head is missing.
    if (m_pArrow == nullptr || m_pPassReceiver == nullptr || m_pPassReceiver->nCurrState < 0)
        return;
    const bVector4& at = m_pPassReceiver->Current().a.v4Position;
    m_pArrow->Teleport(bVector3(at.x, at.y, gInitialArrowHeight));
    m_pArrow->pPlayer = m_pPassReceiver;
    m_pArrow->bIsActive = 1;
}

void tTutorial::SetPlayersToWaiting()
{
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < GOALIE_SLOT; ++k)
            if (tPlayer* p = Slot(side, k))
                if (p->IsOnIce())
                    p->m_eCurrentDesire = D_WAITING;
}

// Tests the state itself although TutorialSucceeded does so too: the players must not be told to
// wait by an event that arrives after the verdict.
void tTutorial::SucceedWithPlayersWaiting()
{
    if (ePlaySubState != PSS_GAME_PLAY)
        return;
    SetPlayersToWaiting();
    TutorialSucceeded();
}

// The first verdict of an attempt counts. Both this and TutorialSucceeded act only in
// PSS_GAME_PLAY and leave that state, so any later event of the same attempt changes nothing. The
// lesson index stays, which makes MonitorGameFlow repeat the same lesson.
void tTutorial::TutorialFailed()
{
    if (ePlaySubState != PSS_GAME_PLAY)
        return;
    ePlaySubState = PSS_TUTORIAL_FAILED;
    RestartClock(pSubStateClock, TUTORIAL_FAIL_TIME);
}

void tTutorial::TutorialSucceeded()
{
    if (ePlaySubState != PSS_GAME_PLAY)
        return;
    ePlaySubState = PSS_TUTORIAL_COMPLETED;
    RestartClock(pSubStateClock, TUTORIAL_SUCCESS_TIME);
    if (tPlayer* user = User())
        user->m_fDesiredSpeed = 0.0f;
    // The lesson has to be marked before the index moves on, or the next one would be recorded as
    // passed.
    if (eTutorialType >= 0 && eTutorialType < eTUTORIAL_NUM_TUTORIALS)
        mTutorialCompleted[eTutorialType] = 1;
    // From here until the next selection eTutorialType names the lesson to come, although the
    // screen still shows the one just passed; LessonJustPassed leads back to it.
    eTutorialType = NextLesson(eTutorialType);
}

// Speaks a reminder when a button is pressed that the lesson does not use; it never fails the
// attempt. One accepted button pressed at the same time excuses the others, and turbo and start
// are excused in all lessons that call this.
void tTutorial::ScoldWrongButtons(std::initializer_list<int> accepted)
{
    tGlobalPad* pad = PlayingPad();
    if (pad == nullptr || !pad->AnyButtonPressed(1))
        return;
    for (int action : accepted)
        if (pad->IsPressed(action, 1))
            return;
    if (pad->IsPressed(PAD_TURBO, 1) || pad->IsPressed(PAD_START, 1))
        return;
    ++m_nWrongButtonScolds;
    HockeySchool_SpeakWrongButton();
}

// Polls what no single event can tell: speed, a puck gone loose, the time used up. Lessons that
// only scold here get their verdict from LessonEvent.
void tTutorial::PSS_GamePlay()
{
    // The time limit is tested before anything else, so a goal reached in the frame in which the
    // clock ends does not count here.
    if (m_pTutorialClock != nullptr && m_pTutorialClock->eStatus == CLOCK_DONE) {
        TutorialFailed();
        return;
    }
    tPlayer* user = User();
    tPuck* puck = pPuck;
    switch (eTutorialType) {
    case eTUTORIAL_SKATING:
        // The margin is needed because the speed may come close to the maximum without touching
        // it: with a maximum of 9, 8.9 would be enough, but only with turbo on.
        if (user != nullptr && user->m_bTurbo && Speed(*user) >= user->m_fMaxSpeed - TOP_SPEED_MARGIN)
            TutorialSucceeded();
        break;
    case eTUTORIAL_PASSING:
        ScoldWrongButtons({PAD_PASS});
        if (m_pArrow != nullptr && m_pPassReceiver != nullptr && m_pPassReceiver->nCurrState >= 0 &&
            m_pArrow->nCurrState >= 0) {
            // Follows the receiver across the ice but keeps the arrow's own height; using a fixed
            // z would wipe out its bounce on each frame.
            const bVector4& at = m_pPassReceiver->Current().a.v4Position;
            m_pArrow->Teleport(bVector3(at.x, at.y, m_pArrow->Current().v4Position.z));
        }
        // A loose puck alone is no failure, since it is loose during each pass. The attempt is
        // lost when no team controls it any more or when the pass has been under way for
        // PASS_LOST_TIME.
        if (puck != nullptr && puck->pOwner == nullptr &&
            (puck->m_pTeamInControl == nullptr ||
             (puck->m_pPassClock != nullptr && puck->m_pPassClock->counter >= PASS_LOST_TIME)))
            TutorialFailed();
        break;
    case eTUTORIAL_WRISTSHOT:
        ScoldWrongButtons({PAD_SHOT, PAD_DEKE_SHOT});
        break;
    case eTUTORIAL_SLAPSHOT:
        ScoldWrongButtons({PAD_SHOT});
        break;
    case eTUTORIAL_DEKE:
        ScoldWrongButtons({PAD_DEKE});
        break;
    case eTUTORIAL_GUARDPUCK:
        ScoldWrongButtons({PAD_GUARDPUCK});
        break;
    case eTUTORIAL_SELECT_PLAYER:
        ScoldWrongButtons({PAD_PASS});
        if (m_nSelectPlayerCount >= 1)
            TutorialSucceeded();
        break;
    case eTUTORIAL_BODYCHECK:
        ScoldWrongButtons({PAD_BODYCHECK});
        break;
    case eTUTORIAL_STICKCHECK:
        ScoldWrongButtons({PAD_STICKCHECK});
        break;
    case eTUTORIAL_ONETIMER:
        ScoldWrongButtons({PAD_PASS, PAD_SHOT});
        break;
    case eTUTORIAL_FAKESHOT:
        ScoldWrongButtons({PAD_SHOT, PAD_GUARDPUCK});
        break;
    case eTUTORIAL_FAKESHOTPASS:
        ScoldWrongButtons({PAD_SHOT, PAD_PASS});
        break;
    case eTUTORIAL_DUMPPUCKALONGBOARDS:
    case eTUTORIAL_SMALLDUMPPUCK:
    case eTUTORIAL_BIGDUMPPUCK:
        ScoldWrongButtons({PAD_DUMP_ALONG_BOARDS});
        // A dump leaves the puck loose as well, so the dump event has to reach LessonEvent before
        // this check next runs; success then takes the state out of PSS_GAME_PLAY and this is not
        // reached.
        if (puck != nullptr && puck->pOwner == nullptr)
            TutorialFailed();
        break;
    case eTUTORIAL_BLOCKPASS: {
        ScoldWrongButtons({PAD_BLOCKPUCK});
        if (!SubStateClockDone())
            break;
        // At each tick the passer must still hold the puck. If he passes at 2 seconds and the user
        // has not blocked it, the tick at 4 seconds finds the puck gone and fails the attempt. If
        // he is still busy passing, he gets another interval.
        tPlayer* passer = Slot(1, 0);
        if (passer == nullptr || puck == nullptr || puck->pOwner != passer) {
            TutorialFailed();
            break;
        }
        if (passer->m_eCurrentAction != A_PASSING) {
            passer->m_pPassTarget = Slot(1, 1);
            passer->StartCompPass(false, false, false);
        }
        RestartClock(pSubStateClock, COMPUTER_PLAY_INTERVAL);
        break;
    }
    // Works in the same rhythm as the pass above: the shooter starts a slap shot at one tick, and
    // if the puck has left him by the next without a block, the attempt fails.
    case eTUTORIAL_BLOCKSHOT: {
        ScoldWrongButtons({PAD_BLOCKPUCK});
        if (!SubStateClockDone())
            break;
        tPlayer* shooter = Slot(1, 0);
        if (shooter == nullptr || puck == nullptr || puck->pOwner != shooter) {
            TutorialFailed();
            break;
        }
        if (shooter->m_eCurrentAction != A_SLAPSHOT)
            shooter->InitiateSlapShot(SLAPSHOT_WINDUP, gMaxSlapShotWindupTime, false);
        RestartClock(pSubStateClock, COMPUTER_PLAY_INTERVAL);
        break;
    }
    default:
        break;
    }
}

// Takes the events that steer the school itself. Those for choosing a lesson and for its overlays
// return at once; the rest go on to LessonEvent, where the current lesson judges them.
int tTutorial::GameEventHandler(tEvent* event)
{
    if (event == nullptr)
        return 0;
    switch (event->m_type) {
    case ET_TUTORIAL_SELECT:
        SelectLesson(event->SubType);
        return 0;
    case ET_TUTORIAL_OVERLAY_HIDE:
        if (ePlaySubState == PSS_TUTORIAL_END) {
            // The lesson passed moved the index on already: the one after
            // it is the one to set up.
            SelectLesson(eTutorialType);
        } else {
            // The time limit starts now, not when the players were placed, so reading the overlay
            // costs the user nothing.
            ePlaySubState = PSS_TUTORIAL_WAIT_CYCLE;
            HockeySchool_ButtonThroughIntro();
            RestartClock(m_pTutorialClock, TUTORIAL_LESSON_TIME);
            MakeClearedEvent(ET_NIS_TURBO_SHOW);
            // Without this the clock could still be done from an earlier wait, such as the one
            // after a failure, and the computer would pass or shoot in the first frame of play.
            if (eTutorialType == eTUTORIAL_BLOCKPASS || eTutorialType == eTUTORIAL_BLOCKSHOT)
                RestartClock(pSubStateClock, COMPUTER_PLAY_INTERVAL);
            if ((eTutorialType == eTUTORIAL_DEKE || eTutorialType == eTUTORIAL_STICKCHECK) && pPuck != nullptr)
                RestartClock(pPuck->m_pTeamPossessionClock, POSSESSION_FOREVER);
        }
        return 0;
    // The same pause and movie that PSS_TUTORIAL_END leads to, but without waiting for its clock
    // and speech.
    case ET_TUTORIAL_SUCCESS_OVERLAY_ABORT:
        NewTaskState(nTS_USERPAUSE);
        cPKPauseMenuNew::mbPlayHockeySchoolMovie = 1;
        MakeClearedEvent(ET_NIS_TURBO_HIDE);
        return 0;
    case ET_PUCKHITBOARDS:
    case ET_PUCKHITGLASS:
    case ET_PUCKHITPLAYER:
    case ET_PUCKHITNET:
    case ET_PUCKHITPOST:
        // Contacts are gathered only while nobody owns the puck. The bits add up: glass counts as
        // boards and a post as net, so a puck off the glass and then a post has bits 1 and 2 set,
        // giving 3.
        if (pPuck != nullptr && pPuck->pOwner == nullptr) {
            const tEventType t = event->m_type;
            pPuck->m_nCollidedSinceRelease |= t == ET_PUCKHITBOARDS || t == ET_PUCKHITGLASS ? CONTACT_BOARDS
                                              : t == ET_PUCKHITPLAYER                    ? CONTACT_PLAYER
                                                                                         : CONTACT_NET;
        }
        break;
    case ET_GAME_PAUSED:
        HockeySchool_StopSpeaking();
        break;
    case ET_TUTORIAL_TIP:
        HockeySchool_SpeakTip();
        break;
    case ET_TUTORIAL_TIP_OVER:
        HockeySchool_StopSpeaking();
        // Both tests are needed: all lessons stay complete when an old one is played again, but
        // bFinalTutorial is set only for the lesson that completed the school.
        if (AllTutorialsComplete() && bFinalTutorial)
            HockeySchool_SpeakSchoolComplete();
        break;
    default:
        break;
    }
    LessonEvent(*event);
    return 0;
}

// Judges one event by the rules of the current lesson. In the cases that test a shot or a pass,
// the wanted kind is tested first, so the broader test after it catches only the wrong ones.
// Verdicts that come too late are dropped by the state checks in the methods called.
void tTutorial::LessonEvent(const tEvent& e)
{
    if (eTutorialType < 0 || eTutorialType >= eTUTORIAL_NUM_TUTORIALS)
        return;
    tPlayer* const user = User();
    const tEventType type = e.m_type;
    tPuck* const puck = pPuck;
    const bool byUser = user != nullptr && PlayerOfPersonWord(e.Players[0]) == user;

    // The lessons with a second skater have nobody else to turn bumps into
    // collisions.
    const int lesson = eTutorialType;
    if (type == ET_PERSONHITPERSON &&
        (lesson == eTUTORIAL_GUARDPUCK || lesson == eTUTORIAL_DEKE || lesson == eTUTORIAL_SELECT_PLAYER ||
         lesson == eTUTORIAL_BODYCHECK || lesson == eTUTORIAL_STICKCHECK)) {
        tPlayer* first = PlayerOfPersonWord(e.Players[0]);
        tPlayer* second = PlayerOfPersonWord(e.Players[1]);
        if (first != nullptr && second != nullptr) {
            first->CollidedWithPlayer(second, e.Intensity);
            second->CollidedWithPlayer(first, e.Intensity);
        }
        return;
    }

    switch (lesson) {
    case eTUTORIAL_SKATING:
        if (type == ET_SHOT || type == ET_PASSRELEASED)
            TutorialFailed();
        break;
    case eTUTORIAL_PASSING:
        // Only a pass that reaches the marked receiver counts; one completed by somebody else
        // neither counts nor fails. The state is tested here because the counter would otherwise
        // rise after the verdict.
        if (type == ET_PASSCOMPLETED && m_pPassReceiver != nullptr &&
            PlayerOfPersonWord(e.Players[0]) == m_pPassReceiver && ePlaySubState == PSS_GAME_PLAY) {
            ++m_nNumPassesCompleted;
            if (m_nNumPassesCompleted >= 3) {
                TutorialSucceeded();
            } else {
                // The receivers are slot 1, then slot 2, then slot 0, the user himself, and the
                // third completed pass ends the lesson.
                m_pPassReceiver = Slot(0, m_nNumPassesCompleted == 1 ? 2 : 0);
                if (m_pArrow != nullptr)
                    m_pArrow->pPlayer = m_pPassReceiver;
            }
        } else if (type == ET_PUCK_RELEASED && e.SubType != RT_PASS) {
            TutorialFailed();
        }
        break;
    case eTUTORIAL_WRISTSHOT:
        // A backhand is accepted as well as a wrist shot. A release that belongs to a wrist shot
        // is let through, since it may arrive before the shot event that decides.
        if (type == ET_SHOT && (e.SubType == SHOT_WRIST || e.SubType == SHOT_BACKHAND))
            TutorialSucceeded();
        else if ((type == ET_PUCK_RELEASED && e.SubType != RT_WRISTSHOT) || type == ET_SHOT)
            TutorialFailed();
        break;
    case eTUTORIAL_SLAPSHOT:
        if (type == ET_SHOT && e.SubType == SHOT_SLAP)
            TutorialSucceeded();
        else if ((type == ET_PUCK_RELEASED && e.SubType != RT_SLAPSHOT) || type == ET_SHOT)
            TutorialFailed();
        break;
    case eTUTORIAL_DEKE:
        if (type == ET_DEKE_SUCCEEDED || type == ET_DEKE_CAUSED_STUMBLE) {
            SucceedWithPlayersWaiting();
        } else if (type == ET_PUCK_RELEASED) {
            TutorialFailed();
        }
        break;
    case eTUTORIAL_GUARDPUCK:
        if (type == ET_GUARD_PUCK_SUCCEEDED) {
            SucceedWithPlayersWaiting();
        } else if (type == ET_PUCK_RELEASED) {
            TutorialFailed();
        }
        break;
    case eTUTORIAL_SELECT_PLAYER:
        // Only counts; PSS_GamePlay reads the number in the next frame and declares the success.
        if (type == ET_SWITCH_PLAYERS)
            ++m_nSelectPlayerCount;
        else if (type == ET_PUCK_RELEASED)
            TutorialFailed();
        break;
    case eTUTORIAL_BODYCHECK:
        // A hit while the user is in a deke is ignored rather than failed, so he can still make a
        // proper check in the same attempt.
        if (type == ET_HIT_SUCCEEDED && user != nullptr && user->m_eCurrentAction != A_DEKE) {
            SucceedWithPlayersWaiting();
        }
        break;
    case eTUTORIAL_STICKCHECK:
        if (type == ET_STICK_CHECK_SUCCEEDED) {
            SucceedWithPlayersWaiting();
        } else if (type == ET_HIT_SUCCEEDED) {
            TutorialFailed();
        }
        break;
    case eTUTORIAL_ONETIMER:
        // The puck may leave a stick by a pass here, because the one-timer needs a pass first. Any
        // other release, a failed pass or a different kind of shot ends the attempt.
        if (type == ET_SHOT && (e.SubType == SHOT_ONETIMER || e.SubType == SHOT_ONETIMER_INCLOSE))
            TutorialSucceeded();
        else if ((type == ET_PUCK_RELEASED && e.SubType != RT_ONETIMER && e.SubType != RT_PASS) ||
                 type == ET_PASSFAILED || type == ET_SHOT)
            TutorialFailed();
        break;
    case eTUTORIAL_FAKESHOT:
        if (type == ET_FAKESHOT)
            TutorialSucceeded();
        else if (type == ET_PUCK_RELEASED || type == ET_PASSRELEASED || type == ET_SHOT)
            TutorialFailed();
        break;
    case eTUTORIAL_FAKESHOTPASS:
        // Two steps in a fixed order: the user's fake-shot pass sets this flag, then the pass must
        // be completed by home slot 1. Without the flag, releasing or completing a pass is a
        // failure.
        if (type == ET_FAKESHOTPASS && byUser) {
            m_nFakeShotPassCompleted = 1;
        } else if (type == ET_PASSCOMPLETED) {
            if (m_nFakeShotPassCompleted && PlayerOfPersonWord(e.Players[0]) == Slot(0, 1))
                TutorialSucceeded();
            else
                TutorialFailed();
        } else if (type == ET_PASSRELEASED) {
            // The pass out of the move is the user's; any other fails.
            const bool usersPass = user != nullptr && e.Team == 0 && e.Players[0] == user->nRosterNumber;
            if (!(usersPass && m_nFakeShotPassCompleted))
                TutorialFailed();
        } else if (type == ET_PASSFAILED || type == ET_SHOT) {
            TutorialFailed();
        }
        break;
    case eTUTORIAL_DUMPPUCKALONGBOARDS:
        if (type == ET_PUCK_DUMPED_ALONG_BOARDS)
            TutorialSucceeded();
        break;
    case eTUTORIAL_BLOCKPASS:
        // The puck must strike the user while he is in the blocking action, be loose, have had an
        // owner before, and be less than a second into a pass. A puck that hits him later, or
        // outside that action, decides nothing.
        if (type == ET_PUCKHITPLAYER && byUser && user->m_eCurrentAction == A_BLOCKPASS && puck != nullptr &&
            puck->pOwner == nullptr && puck->m_pPrevOwner != nullptr &&
            ClockBelow(puck->m_pPassClock, BLOCK_PASS_WINDOW))
            TutorialSucceeded();
        break;
    case eTUTORIAL_BLOCKSHOT:
        if (type == ET_PUCKHITPLAYER && puck != nullptr) {
            tPlayer* hit = PlayerOfPersonWord(e.Players[0]);
            if (hit != nullptr && puck->m_pTeamInControl != hit->m_pTeam &&
                ClockBelow(puck->m_pPassClock, BLOCK_PICKUP_WINDOW))
                hit->SetDisablePickup(BLOCK_PICKUP_DISABLE, false);
            // The same test as for a blocked pass, but with the shot clock and half the time: a
            // hit after 0.5 seconds no longer counts as blocking the shot.
            if (byUser && user->m_eCurrentAction == A_BLOCKSHOT && puck->pOwner == nullptr &&
                puck->m_pPrevOwner != nullptr && ClockBelow(puck->m_pShotClock, BLOCK_SHOT_WINDOW))
                TutorialSucceeded();
        }
        break;
    case eTUTORIAL_SMALLDUMPPUCK:
    case eTUTORIAL_BIGDUMPPUCK:
        if (type == ET_PUCK_DUMPED) {
            // The event's subtype must match the lesson: 0 for the small dump, 1 for the big one.
            // The other length fails the attempt.
            const int wanted = lesson == eTUTORIAL_SMALLDUMPPUCK ? 0 : 1;
            if (e.SubType == wanted)
                TutorialSucceeded();
            else
                TutorialFailed();
        }
        break;
    default:
        break;
    }
}

// Draws both teams and the arrow between the start and end calls of the animator; puck and nets
// have methods of their own.
void tTutorial::DrawTask()
{
    AnimatorRenderStart();
    if (pHome != nullptr)
        pHome->DrawTeam();
    if (pAway != nullptr)
        pAway->DrawTeam();
    const bool paused = pTaskManager != nullptr && pTaskManager->GetState() == nTS_USERPAUSE;
    // The arrow exists and bounces in all lessons, so it must be held back here unless the passing
    // lesson is in play and the game is not paused.
    if (m_pArrow != nullptr && eTutorialType == eTUTORIAL_PASSING && ePlaySubState == PSS_GAME_PLAY && !paused)
        m_pArrow->Draw();
    AnimatorRenderEnd();
}

void tTutorial::DrawPuck()
{
    if (pPuck != nullptr)
        pPuck->Draw();
}

void tTutorial::DrawNets()
{
    if (pNegativeNet != nullptr)
        pNegativeNet->Draw();
    if (pPositiveNet != nullptr)
        pPositiveNet->Draw();
}
