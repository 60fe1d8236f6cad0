#include "tests/system/match/MatchDriver.h"

#include <cmath>
#include <cstdio>

#include "Global/src/ai/Brain.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/debug/MatchState.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "Global/src/nis/NisScripter.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/phobject/Rink.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bMath.h"
#include "host/ee/HostText.h"
#include "host/video/Video.h"
#include "psx2/src/platmain/PlatMain.h"
#include "host/ee/ee.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "tests/system/spine/SpineSupport.h"

namespace {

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
    if (!tGame::PlayOn() || team == nullptr || pPuck == nullptr)
        return nullptr;
    tPlayer* shooter = team->m_aNowPlaying[0];
    return shooter != nullptr && shooter->ObjectType == SKATER && shooter->m_pTeam != nullptr ? shooter : nullptr;
}

}  // namespace

cMatchDriver::cMatchDriver() = default;

cMatchDriver::~cMatchDriver()
{
    if (mInMatch)
        Leave();
}

bool cMatchDriver::StartProgram()
{
    StartTheProgram();
    if (pFEManager != nullptr && !AtTheMenus())
        RunUntilMenus();
    return AtTheMenus();
}

void cMatchDriver::Enter(const tMatchSetup& setup)
{
    // Back from the last match's post-game screens first: the menus start
    // the match record afresh.
    ReturnToMenus();
    cDBGame* db = cDBGame::mDBGameInstance;
    pFEManager->mFEArea = setup.area;
    db->ResetGameData();
    db->SetTeamIndex(eHOME, setup.homeTeam);
    db->SetTeamIndex(eAWAY, setup.awayTeam);
    db->BackupExhibitionTeams();
    db->SetGameType(eREGULAR_GAME, 2);
    db->GetGameSettings()->periodLength = setup.periodLength;
    db->GetGameSettings()->tieBreaker = setup.tieBreakerSetting ? *setup.tieBreakerSetting : setup.tieBreaker ? 1 : 0;
    mIntermissionFrames = setup.intermissionFrames;
    mFramesInIntermission = 0;
    mIntermissionFramesSeen = 0;
    SetRules(setup);
    db->InitGameData();
    PlugPads(setup.pads);

    mEvents.clear();
    mFlow.clear();
    mLineups.clear();
    mLivePlayFrames.assign(1, 0);
    mScriptsEnded.clear();
    mFrames = 0;
    // Late among the listeners, so that what it records is what the
    // match's own handlers have made of the event.
    mWatcher = pEventManager->AddEventHandler(Watch, this, 1000, -1, 1);

    DrawPeople(setup.drawPeople || !mPicturePath.empty());
    // The match-up screen leaves the menus; the front end's loading chain
    // sets the match up and ends by entering the arena, which the
    // statistics take as the start of the match.
    EnterMatchFromMenus();
    mInMatch = InTheMatch();
    // The screens over the match are not this driver's to judge: their
    // packages are drawn as in a screenshot without the front end, so the
    // match's pictures and its console time are the match's own.
    mSavedScreenShotMode = nScreenShotMode;
    if (!setup.screens)
        nScreenShotMode = SSM_NO_FRONT_END;
    mBrain = nullptr;
    if (!setup.computerPlay) {
        mBrain = pBrain;
        pBrain = nullptr;
    }
}

void cMatchDriver::RunFrame()
{
    MovePads();
    if (mGoalieLogic)
        GiveGoaliesTheirLogic();
    RunFrames(1);
    // The program's main loop ends each pass so: a frame lasts at least one
    // field even when it went on without waiting for the blank, as a match
    // drawn through the display lists often does.
    eeMainLoopShouldExit();
    ++mFrames;
    LeaveIntermission();
    RecordFlow();
    TakePictureIfDue();
    if (mFrameWatch)
        mFrameWatch();
    if (mFrames % PICTURE_INTERVAL == 0) {
        const uint64_t picture = videoFrameHash();
        if (picture != mLastPicture)
            ++mPictureChanges;
        mLastPicture = picture;
        mPicturesHash = (mPicturesHash ^ picture) * 1099511628211ull;
    }
}

void cMatchDriver::DrawPeople(bool on)
{
    // The people, their shadows, the arena and its crowd: rasterised in
    // software, a whole match of them costs minutes, and the match's own
    // logic depends on none of it. (The puck and nets are the match's own
    // tasks, made afresh with each match, and cheap.)
    for (tTask* task : {DrawPlayerTask, DrawStadiumTask, DrawTransTask, DrawRestTransTask, DrawStadiumReflectionTask,
                        DrawCrowdTask, DrawShadowTask})
        if (task != nullptr)
            task->nEnabled = on ? 1 : 0;
}

void cMatchDriver::TakePicture(const std::string& path, long liveFrames, int faceoff)
{
    // The path's length must not move the game's buffers.
    {
        eeHostHeap hostHeap;
        mPicturePath = path;
    }
    mPictureLiveFrames = liveFrames;
    mPictureFaceoff = faceoff;
    mPictureDrops = 0;
    mPictureInDrop = false;
    mPictureDropFrame = -1;
    mPictureFrame = -1;
    mPictureError.clear();
}

void cMatchDriver::TakePictureIfDue()
{
    if (mPicturePath.empty() || mPictureFrame >= 0)
        return;
    bool due = false;
    if (mPictureLiveFrames > 0) {
        long live = 0;
        for (long frames : mLivePlayFrames)
            live += frames;
        due = live >= mPictureLiveFrames;
    } else if (mPictureDropFrame < 0) {
        const bool inDrop = tGame::ePlaySubState == PSS_DROP_PUCK;
        if (inDrop && !mPictureInDrop && ++mPictureDrops == mPictureFaceoff)
            mPictureDropFrame = mFrames;
        mPictureInDrop = inDrop;
    } else {
        // The frame that drew the line-up is shown the frame after.
        due = true;
    }
    if (!due)
        return;
    mPictureFrame = mFrames;
    if (!videoWriteScreenshot(mPicturePath.c_str(), &mPictureError) && mPictureError.empty())
        mPictureError = "not written";
}

bool cMatchDriver::RunUntil(const std::function<bool()>& done, long maxFrames)
{
    for (long n = 0; n < maxFrames; ++n) {
        RunFrame();
        if (done())
            return true;
    }
    return false;
}

std::string cMatchDriver::PlaySummary() const
{
    cDBGame* db = cDBGame::mDBGameInstance;
    const tTeamGameStats* home = db != nullptr ? db->GetTeamGameStats(eHOME) : nullptr;
    const tTeamGameStats* away = db != nullptr ? db->GetTeamGameStats(eAWAY) : nullptr;
    if (home == nullptr || away == nullptr)
        return "no statistics";
    int whistles[FR_TWO_LINE_PASS + 1] = {};
    for (const tSeenEvent& e : EventsOf(ET_WHISTLE_BLOWN))
        if (e.subType >= 0 && e.subType <= FR_TWO_LINE_PASS)
            ++whistles[e.subType];
    char text[512];
    int n = std::snprintf(text, sizeof text,
                          "faceoffs won %d-%d, passes %zu (completed %zu), shots %d-%d, catches %zu, goals %d-%d, "
                          "line changes %zu, whistles",
                          home->faceoffsSucceeded, away->faceoffsSucceeded, EventsOf(ET_PASSRELEASED).size(),
                          EventsOf(ET_PASSCOMPLETED).size(), home->shots, away->shots,
                          EventsOf(ET_GOALIE_SAVE).size(), home->goals, away->goals,
                          EventsOf(ET_CHANGE_PLAYERS_ONTHEFLY).size());
    for (int reason = 0; reason <= FR_TWO_LINE_PASS && n > 0 && n < static_cast<int>(sizeof text); ++reason)
        if (whistles[reason] > 0)
            n += std::snprintf(text + n, sizeof text - n, " %d:%d", reason, whistles[reason]);
    return text;
}

void cMatchDriver::LeaveIntermission()
{
    if (pTaskManager == nullptr || pTaskManager->GetState() != nTS_INTERMISSION) {
        mFramesInIntermission = 0;
        return;
    }
    ++mIntermissionFramesSeen;
    if (mIntermissionFrames <= 0 || ++mFramesInIntermission < mIntermissionFrames)
        return;
    // As the period summary goes on: play resumes in game.
    mFramesInIntermission = 0;
    PostEvent(ET_GAME_RESUMED);
    pTaskManager->NewState(nTS_INGAME, 0xFFFF, 0);
}

bool cMatchDriver::RunToPostGame(long maxFrames)
{
    const auto atPostGame = [] { return pTheGame != nullptr && tGame::eGeneralPlayState == GPS_POST_GAME; };
    // The pause frame leaves the match on the frame after its end: a caller
    // that has just played up to the end finds the match there, not a frame
    // later.
    return atPostGame() || RunUntil(atPostGame, maxFrames);
}

bool cMatchDriver::ShootIntoNet(int side)
{
    tPlayer* shooter = Shooter(side);
    if (shooter == nullptr)
        return false;
    const float towards = static_cast<float>(shooter->m_pTeam->m_nDirection);
    const float x = 0.6f;
    // Whoever carries the puck now has it knocked off his blade, as a check
    // would, so that nothing he was doing with it takes it back.
    if (tPlayer* carrier = pPuck->pOwner; carrier != nullptr && carrier != shooter)
        carrier->PuckKnockedAway();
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
    const bVector3 blade = shooter->GetStickBladeInWorldSpace();
    pPuck->Teleport(bVector3(blade.x, blade.y, tDrawablePuck::rHalfHeight));
    if (!shooter->PickupPuck(pPuck, true))
        return false;
    shooter->InitiateWristShot();
    return shooter->m_eCurrentAction == A_WRISTSHOT;
}

tShotSeries cMatchDriver::ShootAtGoalies(int count)
{
    static const float spots[] = {-3.0f, 0.0f, 3.0f};
    constexpr long SHOT_FRAMES = 120;
    constexpr long SETTLE_FRAMES = 60;
    tShotSeries series;
    auto goalieOf = [](int side) {
        tTeam* team = side == 0 ? pHome : pAway;
        return team != nullptr ? static_cast<const tGoalie*>(team->GetGoalie()) : nullptr;
    };
    bool wasInPosition[2] = {true, true};
    auto watchGoalies = [&] {
        if (!tGame::PlayOn())
            return;
        ++series.liveFrames;
        for (int side = 0; side < 2; ++side) {
            const tGoalie* goalie = goalieOf(side);
            if (goalie == nullptr)
                continue;
            const bool in = goalie->m_bInPositionForSave;
            if (in)
                ++series.inPosition[side];
            else if (wasInPosition[side] && goalie->m_eCurrentAction != A_THROWSAVE)
                ++series.leftWithoutSave[side];
            wasInPosition[side] = in;
        }
    };
    for (int i = 0; i < count; ++i) {
        if (!RunUntil([] { return tGame::PlayOn(); }, 3000))
            break;
        // A second of play first: the goalies are set in their creases.
        for (long n = 0; n < SETTLE_FRAMES && tGame::PlayOn(); ++n)
            RunFrame();
        if (!ShootAtGoalie(i % 2, spots[i % 3]))
            continue;
        ++series.shots;
        for (int side = 0; side < 2; ++side) {
            const tGoalie* goalie = goalieOf(side);
            wasInPosition[side] = goalie == nullptr || goalie->m_bInPositionForSave;
            series.outAtShot[side] += wasInPosition[side] ? 0 : 1;
        }
        const size_t goals = EventsOf(ET_GOAL).size();
        const size_t catches = EventsOf(ET_GOALIE_SAVE).size();
        for (long n = 0; n < SHOT_FRAMES; ++n) {
            RunFrame();
            watchGoalies();
            if (EventsOf(ET_GOAL).size() > goals || EventsOf(ET_GOALIE_SAVE).size() > catches)
                break;
        }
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
        if (goalie != nullptr && goalie->m_pController == nullptr && goalie->m_eCurrentDesire == D_NONE &&
            goalie->m_eCurrentAction == A_NONE)
            goalie->m_eCurrentDesire = D_GOALIE_LOGIC;
    }
}

bool cMatchDriver::PlayShootout(int scoringSide, long maxFrames)
{
    auto over = [] { return pTheGame == nullptr || tGame::eGeneralPlayState == GPS_POST_GAME; };
    const long end = mFrames + maxFrames;
    while (!over() && mFrames < end) {
        if (!RunUntil([&] { return over() || tGame::ePlaySubState == PSS_SHOOTOUT; }, end - mFrames))
            return false;
        if (over())
            break;
        // Every attempt starts with its shooter alone with the puck.
        const tNormalGame* game = static_cast<const tNormalGame*>(pTheGame);
        const int shootingSide = game->m_nShootoutTeamType;
        tTeam* shooting = shootingSide == 1 ? pAway : pHome;
        tPlayer* shooter = shooting != nullptr ? shooting->m_aNowPlaying[0] : nullptr;
        if (shooter == nullptr || shooting->m_nNumOnIcePlayers != 1 || pPuck == nullptr || pPuck->pOwner != shooter)
            return false;
        if (shootingSide == scoringSide) {
            // Once he may shoot he lets the puck go and takes the driver's
            // shot instead.
            if (!RunUntil([shooter] { return tGame::ePlaySubState != PSS_SHOOTOUT ||
                                             shooter->m_pShotDelayClock->eStatus == CLOCK_DONE; },
                          end - mFrames))
                return false;
            if (tGame::ePlaySubState != PSS_SHOOTOUT)
                return false;
            if (pPuck->pOwner != nullptr)
                pPuck->ClearOwner(RT_NONE);
            if (!ShootIntoNet(scoringSide))
                return false;
        }
        if (!RunUntil([] { return tGame::ePlaySubState != PSS_SHOOTOUT; }, end - mFrames))
            return false;
    }
    return over() && pTheGame != nullptr;
}

void cMatchDriver::Leave()
{
    if (mWatcher != nullptr && pEventManager != nullptr)
        pEventManager->RemoveEventHandler(mWatcher);
    mWatcher = nullptr;
    // The match takes its brain down with it.
    if (mBrain != nullptr)
        pBrain = mBrain;
    mBrain = nullptr;
    nScreenShotMode = static_cast<ScreenShotMode>(mSavedScreenShotMode);
    // The post-game screens keep the match's record; the next Enter goes
    // back through the menus.
    LeaveMatchToPostGame();
    mInMatch = false;
    DrawPeople(true);
    // The next match starts with no pad of this one plugged in or playing.
    mPadScript.clear();
    mPadScriptNext = 0;
    for (tPadHand& hand : mPadHands)
        hand = nullptr;
    mFrameWatch = nullptr;
    for (int pad : mPluggedPads)
        padHostUnplug(pad);
    mPluggedPads.clear();
    RestoreRules();
}

void cMatchDriver::SetRules(const tMatchSetup& setup)
{
    tGameSettings* settings = cDBGame::mDBGameInstance->GetGameSettings();
    uint8_t* switches[4] = {&settings->offsides, &settings->icing, &settings->twoLinesPass, &settings->penalties};
    const std::optional<bool>* wanted[4] = {&setup.offsides, &setup.icing, &setup.twoLinePass, &setup.penalties};
    for (int i = 0; i < 4; ++i) {
        if (!mRulesSaved)
            mSavedRules[i] = *switches[i];
        if (wanted[i]->has_value())
            *switches[i] = **wanted[i] ? 1 : 0;
    }
    mRulesSaved = true;
}

void cMatchDriver::RestoreRules()
{
    if (!mRulesSaved)
        return;
    tGameSettings* settings = cDBGame::mDBGameInstance->GetGameSettings();
    uint8_t* switches[4] = {&settings->offsides, &settings->icing, &settings->twoLinesPass, &settings->penalties};
    for (int i = 0; i < 4; ++i)
        *switches[i] = mSavedRules[i];
    mRulesSaved = false;
}

void cMatchDriver::PlugPads(const std::vector<tMatchPad>& pads)
{
    tGameData* data = cDBGame::mDBGameInstance->GetGameData();
    for (const tMatchPad& seat : pads) {
        if (seat.pad < 0 || seat.pad >= PADHOST_NUM_PADS)
            continue;
        // The game must read the pad unplugged for a frame before it is
        // plugged in, or a pad it knew from before keeps the mode it had
        // while the controller starts over: it is plugged after the
        // match's first frame.
        padHostUnplug(seat.pad);
        mPluggedPads.push_back(seat.pad);
        data->padSides[seat.pad] = seat.side;
        data->padLocked[seat.pad] = seat.lockedPosition >= 0 ? 1 : 0;
        data->playerLocked[seat.pad] = seat.lockedPosition;
    }
    // The match hands the pads their sides itself when it sets its sides up.
}

bool cMatchDriver::PlayPadScript(const std::string& text, std::string* error)
{
    std::vector<PadScriptLine> lines;
    HostScriptError bad;
    if (!padScriptParse(text, &lines, &bad)) {
        *error = hostScriptErrorMessage("pad script", bad);
        return false;
    }
    mPadScript = std::move(lines);
    mPadScriptNext = 0;
    mPadScriptStart = mFrames;
    return true;
}

void cMatchDriver::SetPadHand(int pad, tPadHand hand)
{
    if (pad < 0 || pad >= PADHOST_NUM_PADS)
        return;
    if (!hand)
        padHostSetInput(pad, PadHostInput{});
    mPadHands[pad] = std::move(hand);
    mPadHandStart[pad] = mFrames;
}

// Before a frame: the script's lines that are due, then the hands.
void cMatchDriver::MovePads()
{
    if (mFrames == 1) {
        for (int pad : mPluggedPads) {
            padHostPlug(pad, PADHOST_DUALSHOCK2);
            int port = 0, slot = 0;
            padHostPortSlot(pad, &port, &slot);
            if (slot != 0)
                padHostSetMultitap(port, true);
        }
    }
    const long scriptFrame = mFrames - mPadScriptStart;
    for (; mPadScriptNext < mPadScript.size() && mPadScript[mPadScriptNext].frame <= scriptFrame; ++mPadScriptNext)
        padHostApplyScriptLine(mPadScript[mPadScriptNext]);
    for (int pad = 0; pad < PADHOST_NUM_PADS; ++pad)
        if (mPadHands[pad])
            padHostSetInput(pad, mPadHands[pad](mFrames - mPadHandStart[pad]));
}

PadHostInput cMatchDriver::StickTowards(unsigned short heading, uint16_t buttons, float push)
{
    // The game turns the stick by the camera's heading; undo it here.
    tBaseCameraController* camera = tCameraManager::GetCameraController();
    const unsigned short view = camera != nullptr ? camera->GetJoystickAngleRemapValue() : 0;
    const unsigned short onStick = static_cast<unsigned short>(heading - view);
    const float r = push < 0.0f ? 0.0f : (push > 127.0f ? 127.0f : push);
    PadHostInput input;
    input.buttons = buttons;
    input.leftX = static_cast<uint8_t>(std::lround(128.0f + r * bCos(onStick)));
    input.leftY = static_cast<uint8_t>(std::lround(127.0f - r * bSin(onStick)));
    padHostDefaultPressure(&input);
    return input;
}

unsigned short cMatchDriver::HeadingTo(tPlayer& from, float x, float y)
{
    const bVector4& at = from.Current().a.v4Position;
    return bATan(x - at.x, y - at.y);
}

std::string cMatchDriver::WhereItStands()
{
    char summary[160];
    MatchStateSummary(summary, sizeof summary);
    return summary;
}

tPlayer* cMatchDriver::Player(int side, int slot)
{
    tTeam* team = side == 0 ? pHome : (side == 1 ? pAway : nullptr);
    if (team == nullptr || slot < 0 || slot >= tTeam::MAX_PLAYERS)
        return nullptr;
    return team->m_aNowPlaying[slot];
}

tPlayer* cMatchDriver::PadPlayer(int pad)
{
    for (tTeam* team : {pHome, pAway})
        for (int k = 0; team != nullptr && k < team->m_nNumberControllers && k < tTeam::MAX_CONTROLLERS; ++k)
            if (team->m_aControllers[k] != nullptr && team->m_aControllers[k]->nPadNumber == pad)
                return team->m_aControllers[k]->pPlayer;
    return nullptr;
}

bool cMatchDriver::Stage(const std::vector<tStagedPlayer>& players, const tStagedPuck& puck)
{
    if (!tGame::PlayOn() || pPuck == nullptr)
        return false;
    if (pPuck->pOwner != nullptr)
        pPuck->ClearOwner(RT_NONE);
    for (const tStagedPlayer& staged : players) {
        tPlayer* p = Player(staged.side, staged.slot);
        if (p == nullptr)
            return false;
        p->Teleport(bVector3(staged.x, staged.y, 0.0f));
        p->SetOrientationT0(staged.facing);
        p->SetOrientationT1(staged.facing);
        p->m_aCurrentBodyDirection = p->m_aDesiredBodyDirection = p->m_aDesiredDirection = staged.facing;
        p->SetVelocity(bVector3(staged.speed * bCos(staged.facing), staged.speed * bSin(staged.facing), 0.0f));
        p->m_fDesiredSpeed = staged.speed;
        p->m_vDesiredXY = bVector2(staged.x, staged.y);
        p->m_eCurrentAction = A_NONE;
        p->m_eCurrentDesire = D_NONE;
        p->m_pDisablePickup->Stop();
        p->NewAnimState(staged.speed > 0.0f ? ANM_SKATE : ANM_STAND, true, false);
    }
    if (puck.side < 0) {
        pPuck->Teleport(bVector3(puck.x, puck.y, tDrawablePuck::rHalfHeight));
        pPuck->SetVelocityVector(bVector3(puck.vx, puck.vy, 0.0f));
        return true;
    }
    tPlayer* carrier = Player(puck.side, puck.slot);
    if (carrier == nullptr)
        return false;
    const bVector3 blade = carrier->GetStickBladeInWorldSpace();
    pPuck->Teleport(bVector3(blade.x, blade.y, tDrawablePuck::rHalfHeight));
    // A carried puck goes on at the velocity it has: his.
    const bVector4& v = carrier->Current().b.v4Velocity;
    pPuck->SetVelocityVector(bVector3(v.x, v.y, 0.0f));
    return carrier->PickupPuck(pPuck, true);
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

void cMatchDriver::RecordLineup()
{
    tFaceoffLineup lineup{};
    lineup.frame = mFrames;
    lineup.period = CurrentPeriod();
    lineup.zone = pTheGame->m_eFaceoffZone;
    bVector3 dot;
    tNormalGame::GetFaceoffXY(pTheGame->m_eFaceoffZone, dot);
    lineup.dotX = dot.x;
    lineup.dotY = dot.y;
    for (int side = 0; side < 2; ++side) {
        const tTeam* team = side == 0 ? pHome : pAway;
        if (team == nullptr)
            continue;
        lineup.direction[side] = team->m_nDirection;
        // The positions the sides were cast in for the cinematic, which a
        // side short of players takes from its penalty-killing table.
        const tPosition* cast = team->GetFaceoffPositions(false);
        for (int slot = 0; slot < team->m_nNumOnIcePlayers && slot < tTeam::MAX_ON_ICE; ++slot) {
            tPlayer* p = team->m_aNowPlaying[slot];
            if (p == nullptr)
                continue;
            const bool goalie = p->ObjectType == GOALIE;
            const bVector4& at = p->Current().a.v4Position;
            lineup.players.push_back({side, slot, goalie ? static_cast<int>(pGoal) : static_cast<int>(cast[slot]),
                                      goalie, p->bVisible != 0, at.x, at.y, p->m_aCurrentBodyDirection});
        }
    }
    if (pReferee != nullptr) {
        const bVector4& at = pReferee->Current().a.v4Position;
        lineup.refereeVisible = pReferee->bVisible != 0;
        lineup.refereeX = at.x;
        lineup.refereeY = at.y;
    }
    mLineups.push_back(lineup);
}

std::string cMatchDriver::LineupFaults(const tFaceoffLineup& lineup)
{
    // How far off the ideal each may stand, in metres and 16-bit angles.
    constexpr float ON_THE_DOT = 1.0f;
    constexpr float WIDE = 2.0f;           // a winger out from the dot across the ice
    constexpr float ABREAST = 2.0f;        // and no further up or back than this
    constexpr float BEHIND = 2.5f;         // a defenceman back from the dot
    constexpr int SQUARE = 0x1000;         // facing the end his side attacks
    constexpr float APART = 0.8f;          // two players' centres at least
    constexpr float GOAL_LINE = RINK_GOAL_LINE_Y;
    constexpr float CREASE_DEPTH = 1.83f;
    constexpr float CREASE_HALF_WIDTH = 1.22f;
    constexpr float REFEREE_REACH = 2.0f;

    std::string faults;
    auto fault = [&](const tLinedUpPlayer* p, const char* what) {
        char line[160];
        if (p != nullptr)
            std::snprintf(line, sizeof line, "side %d slot %d (position %d) at (%.2f, %.2f) facing %04x: %s\n",
                          p->side, p->slot, p->position, p->x, p->y, p->facing, what);
        else
            std::snprintf(line, sizeof line, "%s\n", what);
        faults += line;
    };
    for (const tLinedUpPlayer& p : lineup.players) {
        const float d = static_cast<float>(lineup.direction[p.side]);
        // Along: towards the end his side attacks; across: to his right as
        // he faces it.
        const float along = (p.y - lineup.dotY) * d;
        const float across = (p.x - lineup.dotX) * d;
        if (!p.visible)
            fault(&p, "out of sight");
        if (std::fabs(p.x) >= RINK_HALF_WIDTH)
            fault(&p, "off the ice");
        if (bAngleDistance(p.facing, d > 0.0f ? 0x4000u : 0xC000u) > SQUARE)
            fault(&p, "not facing the end his side attacks");
        if (p.goalie) {
            const float out = GOAL_LINE - (-d * p.y);
            if (std::fabs(p.x) > CREASE_HALF_WIDTH || out < 0.0f || out > CREASE_DEPTH)
                fault(&p, "not in his crease");
            continue;
        }
        switch (p.position) {
        case pCentre:
            if (std::hypot(p.x - lineup.dotX, p.y - lineup.dotY) > ON_THE_DOT || along > 0.0f)
                fault(&p, "the centre is not on his side of the dot");
            break;
        case pLeftWing:
        case pRightWing:
            if ((p.position == pLeftWing ? -across : across) < WIDE || std::fabs(along) > ABREAST)
                fault(&p, "the winger is not wide of the dot on his side");
            break;
        case pLeftDef:
        case pRightDef:
            if ((p.position == pLeftDef ? -across : across) <= 0.0f || along > -BEHIND)
                fault(&p, "the defenceman is not behind the dot on his side");
            break;
        case pExtraSkater:
            if (along > -BEHIND)
                fault(&p, "the extra skater is not back with the defence");
            break;
        default:
            fault(&p, "no faceoff position");
            break;
        }
    }
    for (size_t i = 0; i < lineup.players.size(); ++i)
        for (size_t j = i + 1; j < lineup.players.size(); ++j) {
            const tLinedUpPlayer& a = lineup.players[i];
            const tLinedUpPlayer& b = lineup.players[j];
            if (std::hypot(a.x - b.x, a.y - b.y) < APART)
                fault(&a, "on top of another player");
        }
    if (!lineup.refereeVisible)
        fault(nullptr, "the referee is out of sight");
    if (std::hypot(lineup.refereeX - lineup.dotX, lineup.refereeY - lineup.dotY) > REFEREE_REACH)
        fault(nullptr, "the referee is not at the dot");
    return faults;
}

void cMatchDriver::RecordFlow()
{
    if (pTheGame == nullptr)
        return;
    const tFlowStep step{mFrames, CurrentPeriod(), tGame::eGeneralPlayState, tGame::ePlaySubState};
    if (step.period >= 0) {
        if (static_cast<size_t>(step.period) >= mLivePlayFrames.size())
            mLivePlayFrames.resize(static_cast<size_t>(step.period) + 1, 0);
        if (step.general == GPS_NORMAL && step.sub == PSS_GAME_PLAY)
            ++mLivePlayFrames[static_cast<size_t>(step.period)];
    }
    if (!mFlow.empty()) {
        const tFlowStep& last = mFlow.back();
        if (last.period == step.period && last.general == step.general && last.sub == step.sub)
            return;
    }
    mFlow.push_back(step);
    // The warp to a faceoff goes on to the drop in the same step: everybody
    // stands where the faceoff will find him.
    if (step.sub == PSS_DROP_PUCK)
        RecordLineup();
}
