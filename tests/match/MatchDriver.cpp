/*
 * Drives whole matches frame by frame: it brings the program to its menus, enters a match with
 * chosen settings, stages shots and shootouts in it, and leaves it again. Frames pass through
 * RunFrame, which the waiting loops call, so the frame count, the flow log and the picture hash
 * advance together. Events arrive by a separate path, a handler registered on entry, and the shot
 * series reads its outcomes back from that log. The program has to be started before a match is
 * entered, and leaving undoes what entering changed in the event manager and the brain pointer.
 */
#include "tests/match/MatchDriver.h"

#include "Global/src/ai/AIScripts.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "Global/src/nis/NisScripter.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bMath.h"
#include "host/video/Video.h"
#include "tests/spine/SpineSupport.h"

namespace {

// Gives 0 when there is no game data, which callers can't tell apart from a real period 0.
int CurrentPeriod()
{
    const cDBGame* db = cDBGame::mDBGameInstance;
    return db != nullptr && db->mGameData != nullptr ? db->mGameData->period : 0;
}

// The side's first skater, who takes the driver's shots; null outside live
// play or without him.
tPlayer* Shooter(int side)
{
    tTeam* team = side == 0 ? pHome : pAway;
    // The puck is checked here too, so both shot methods may use pPuck without testing it again.
    if (!tGame::PlayOn() || team == nullptr || pPuck == nullptr)
        return nullptr;
    tPlayer* shooter = team->m_aNowPlaying[0];
    return shooter != nullptr && shooter->ObjectType == SKATER && shooter->m_pTeam != nullptr ? shooter : nullptr;
}

}  // namespace

cMatchDriver::cMatchDriver() = default;

cMatchDriver::~cMatchDriver()
{
    // The event handler holds a pointer to this driver, so a match still running must be left
    // before the driver goes.
    if (mInMatch)
        Leave();
}

bool cMatchDriver::StartProgram()
{
    StartTheProgram();
    if (pFEManager != nullptr && pFEManager->mState != eFES_FRONT_END)
        RunUntilMenus();
    return pFEManager != nullptr && pFEManager->mState == eFES_FRONT_END;
}

void cMatchDriver::Enter(const tMatchSetup& setup)
{
    cDBGame* db = cDBGame::mDBGameInstance;
    pFEManager->mFEArea = setup.area;
    db->ResetGameData();
    db->SetTeamIndex(eHOME, setup.homeTeam);
    db->SetTeamIndex(eAWAY, setup.awayTeam);
    db->BackupExhibitionTeams();
    db->SetGameType(eREGULAR_GAME, 2);
    db->GetGameSettings()->periodLength = setup.periodLength;
    db->GetGameSettings()->tieBreaker = setup.tieBreaker ? 1 : 0;
    db->InitGameData();

    // The logs are emptied before the handler is registered and the game entered, so events raised
    // during entry are kept.
    mEvents.clear();
    mFlow.clear();
    // Starts with a counter for period 0 alone; RecordFlow lengthens it as later periods come.
    mLivePlayFrames.assign(1, 0);
    mScriptsEnded.clear();
    mFrames = 0;
    // Late among the listeners, so that what it records is what the
    // match's own handlers have made of the event.
    mWatcher = pEventManager->AddEventHandler(Watch, this, 1000, -1, 1);

    pFEManager->EnterGame();
    mInMatch = pFEManager->mState == eFES_IN_GAME;
    mBrain = nullptr;
    if (!setup.computerPlay) {
        // Kept so that Leave can put it back; with computer play mBrain stays null and Leave
        // doesn't touch pBrain.
        mBrain = pBrain;
        pBrain = nullptr;
    }
    // The front end's loading chain ends by entering the arena, which the
    // statistics take as the start of the match.
    pEventManager->MakeEvent(ET_ENTER_ARENA);
}

void cMatchDriver::RunFrame()
{
    if (mGoalieLogic)
        GiveGoaliesTheirLogic();
    RunFrames(1);
    // Counted after the frame has run: an event raised during the first frame is stamped 0, while
    // the flow step recorded for that same frame says 1.
    ++mFrames;
    RecordFlow();
    if (mFrames % PICTURE_INTERVAL == 0) {
        const uint64_t picture = videoFrameHash();
        if (picture != mLastPicture)
            ++mPictureChanges;
        mLastPicture = picture;
        // Multiplying after the xor makes the result depend on the order of the pictures as well
        // as their contents; the unsigned product simply wraps.
        mPicturesHash = (mPicturesHash ^ picture) * 1099511628211ull;
    }
}

bool cMatchDriver::RunUntil(const std::function<bool()>& done, long maxFrames)
{
    // The condition is tested after each frame, so one frame passes even if it already held; a
    // limit of zero or less returns false without running any.
    for (long n = 0; n < maxFrames; ++n) {
        RunFrame();
        if (done())
            return true;
    }
    return false;
}

bool cMatchDriver::RunToPostGame(long maxFrames)
{
    return RunUntil([] { return pTheGame != nullptr && tGame::eGeneralPlayState == GPS_POST_GAME; }, maxFrames);
}

bool cMatchDriver::ShootIntoNet(int side)
{
    tPlayer* shooter = Shooter(side);
    if (shooter == nullptr)
        return false;
    const float towards = static_cast<float>(shooter->m_pTeam->m_nDirection);
    const float x = 0.6f;
    // With direction 1 the puck starts 6 units short of the goal line and is aimed 0.6 beyond it
    // at the same x, a straight run of 6.6; direction -1 mirrors both points.
    pPuck->Teleport(bVector3(x, towards * (tNet::GOAL_LINE_Y - 6.0f), tDrawablePuck::rHalfHeight));
    if (shooter->pMyPuck != nullptr || !shooter->PickupPuck(pPuck, true))
        return false;
    pPuck->ClearOwner(RT_WRISTSHOT);
    const bVector3 target(x, towards * (tNet::GOAL_LINE_Y + 0.6f), tDrawablePuck::rHalfHeight);
    return pPuck->ShootAt(target, bVector3(0.0f, 0.0f, 0.0f), 20.0f) > 0.0f;
}

bool cMatchDriver::ShootAtGoalie(int side, float x)
{
    tPlayer* shooter = Shooter(side);
    if (shooter == nullptr)
        return false;
    const float towards = static_cast<float>(shooter->m_pTeam->m_nDirection);
    const float y = towards * (tNet::GOAL_LINE_Y - 10.0f);
    // Aims at the middle of the net: from x = 3 with direction 1 the offsets are -3 across and 10
    // along.
    const unsigned short facing = bATan(-x, towards * tNet::GOAL_LINE_Y - y);
    if (pPuck->pOwner != nullptr)
        pPuck->ClearOwner(RT_KNOCKEDLOOSE);
    shooter->Teleport(bVector3(x, y, 0.0f));
    shooter->SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
    shooter->SetOrientationT0(facing);
    shooter->SetOrientationT1(facing);
    shooter->m_aDesiredBodyDirection = shooter->m_aDesiredDirection = facing;
    shooter->m_eCurrentAction = A_NONE;
    shooter->m_eCurrentDesire = D_NONE;
    shooter->m_pDisablePickup->Stop();
    // Read only after the skater has been moved and turned, since the blade's world position
    // follows from both.
    const bVector3 blade = shooter->GetStickBladeInWorldSpace();
    pPuck->Teleport(bVector3(blade.x, blade.y, tDrawablePuck::rHalfHeight));
    if (!shooter->PickupPuck(pPuck, true))
        return false;
    shooter->InitiateWristShot();
    // True means the shot has begun, not that the puck has left the stick.
    return shooter->m_eCurrentAction == A_WRISTSHOT;
}

tShotSeries cMatchDriver::ShootAtGoalies(int count)
{
    static const float spots[] = {-3.0f, 0.0f, 3.0f};
    constexpr long SHOT_FRAMES = 120;
    constexpr long SETTLE_FRAMES = 60;
    tShotSeries series;
    auto watchGoalies = [&series] {
        if (!tGame::PlayOn())
            return;
        ++series.liveFrames;
        for (int side = 0; side < 2; ++side) {
            tTeam* team = side == 0 ? pHome : pAway;
            const tPlayer* goalie = team != nullptr ? team->GetGoalie() : nullptr;
            if (goalie != nullptr && static_cast<const tGoalie*>(goalie)->m_bInPositionForSave)
                ++series.inPosition[side];
        }
    };
    for (int i = 0; i < count; ++i) {
        if (!RunUntil([] { return tGame::PlayOn(); }, 3000))
            break;
        // A second of play first: the goalies are set in their creases.
        for (long n = 0; n < SETTLE_FRAMES && tGame::PlayOn(); ++n)
            RunFrame();
        // Six attempts in a row pair both sides with all three spots. A failed attempt still uses
        // up its index, so shots can end below count.
        if (!ShootAtGoalie(i % 2, spots[i % 3]))
            continue;
        ++series.shots;
        // Counts taken before the shot, so that only events logged after it decide the outcome.
        const size_t goals = EventsOf(ET_GOAL).size();
        const size_t catches = EventsOf(ET_GOALIE_SAVE).size();
        for (long n = 0; n < SHOT_FRAMES; ++n) {
            RunFrame();
            watchGoalies();
            if (EventsOf(ET_GOAL).size() > goals || EventsOf(ET_GOALIE_SAVE).size() > catches)
                break;
        }
        // A goal wins if both events were logged. What remains counts as stopped, including a shot
        // that went wide, as neither event came within SHOT_FRAMES.
        if (EventsOf(ET_GOAL).size() > goals)
            ++series.goals;
        else if (EventsOf(ET_GOALIE_SAVE).size() > catches)
            ++series.caught;
        else
            ++series.stopped;
    }
    return series;
}

void cMatchDriver::GiveGoaliesTheirLogic()
{
    for (tTeam* team : {pHome, pAway}) {
        tPlayer* goalie = team != nullptr ? team->GetGoalie() : nullptr;
        // Only an idle goalie without a controller is given the desire, so an action or desire
        // under way isn't overwritten.
        if (goalie != nullptr && goalie->m_pController == nullptr && goalie->m_eCurrentDesire == D_NONE &&
            goalie->m_eCurrentAction == A_NONE)
            goalie->m_eCurrentDesire = D_GOALIE_LOGIC;
    }
}

bool cMatchDriver::PlayShootout(int scoringSide, long maxFrames)
{
    auto over = [] { return pTheGame == nullptr || tGame::eGeneralPlayState == GPS_POST_GAME; };
    // An absolute frame, so all the waits below share one allowance instead of each getting
    // maxFrames afresh.
    const long end = mFrames + maxFrames;
    while (!over() && mFrames < end) {
        if (!RunUntil([&] { return over() || tGame::ePlaySubState == PSS_SHOOTOUT; }, end - mFrames))
            return false;
        if (over())
            break;
        const tNormalGame* game = static_cast<const tNormalGame*>(pTheGame);
        if (game->m_nShootoutTeamType == scoringSide) {
            // The shooter starts with the puck at centre; half a second
            // later he lets it go and takes the driver's shot instead.
            if (!RunUntil([] { return tGame::ePlaySubState != PSS_SHOOTOUT || pPuck == nullptr || pPuck->pOwner == nullptr ||
                                      pPuck->pOwner->m_pShotDelayClock->eStatus == CLOCK_DONE; },
                          end - mFrames))
                return false;
            if (tGame::ePlaySubState != PSS_SHOOTOUT)
                return false;
            if (pPuck->pOwner != nullptr)
                pPuck->ClearOwner(RT_NONE);
            if (!ShootIntoNet(scoringSide))
                return false;
        }
        // Waits for this attempt to end, or the loop would take the same one for the next. The
        // other side's attempts are just played out here.
        if (!RunUntil([] { return tGame::ePlaySubState != PSS_SHOOTOUT; }, end - mFrames))
            return false;
    }
    // over() also holds when the game object is gone, which must not pass as a finished shootout.
    return over() && pTheGame != nullptr;
}

void cMatchDriver::Leave()
{
    // Removed before the game is left, so events raised on the way out aren't logged.
    if (mWatcher != nullptr && pEventManager != nullptr)
        pEventManager->RemoveEventHandler(mWatcher);
    mWatcher = nullptr;
    // The match takes its brain down with it.
    if (mBrain != nullptr)
        pBrain = mBrain;
    mBrain = nullptr;
    pFEManager->LeaveGame();
    mInMatch = false;
}

std::vector<tSeenEvent> cMatchDriver::EventsOf(tEventType type) const
{
    std::vector<tSeenEvent> found;
    for (const tSeenEvent& e : mEvents)
        if (e.type == type)
            found.push_back(e);
    return found;
}

int cMatchDriver::Watch(void* object, tEvent* event)
{
    cMatchDriver* driver = static_cast<cMatchDriver*>(object);
    tSeenEvent seen{};
    seen.type = event->m_type;
    seen.team = event->Team;
    seen.subType = event->SubType;
    seen.subType2 = event->SubType2;
    for (int i = 0; i < 3; ++i)
        seen.players[i] = event->Players[i];
    seen.x = event->v3Location.x;
    seen.y = event->v3Location.y;
    seen.frame = driver->mFrames;
    seen.period = CurrentPeriod();
    // Period and direction are stored with the event because both can differ by the time the log
    // is read; 0 means there was no home team.
    seen.homeDirection = pHome != nullptr ? pHome->m_nDirection : 0;
    driver->mEvents.push_back(seen);
    if (event->m_type == ET_NIS_DONE && pScripter != nullptr) {
        const char* name = "(not built in)";
        for (int i = 0; i < gNumBuiltInScripts; ++i)
            if (gBuiltInScripts[i].code == pScripter->script)
                name = gBuiltInScripts[i].name;
        driver->mScriptsEnded.emplace_back(name);
    }
    return 0;
}

void cMatchDriver::RecordFlow()
{
    if (pTheGame == nullptr)
        return;
    const tFlowStep step{mFrames, CurrentPeriod(), tGame::eGeneralPlayState, tGame::ePlaySubState};
    if (step.period >= 0) {
        // The period is used as an index: reaching period 3 with two counters grows the list to
        // four, the new ones at zero.
        if (static_cast<size_t>(step.period) >= mLivePlayFrames.size())
            mLivePlayFrames.resize(static_cast<size_t>(step.period) + 1, 0);
        if (step.general == GPS_NORMAL && step.sub == PSS_GAME_PLAY)
            ++mLivePlayFrames[static_cast<size_t>(step.period)];
    }
    // Only changes are logged, so a state lasts until the next step's frame: steps at 1 and 40
    // mean 39 frames in the first.
    if (!mFlow.empty()) {
        const tFlowStep& last = mFlow.back();
        if (last.period == step.period && last.general == step.general && last.sub == step.sub)
            return;
    }
    mFlow.push_back(step);
}
