// The play flow: the general play state and, in play, the sub-state, moved
// once a match step; the period clock, the ends of periods and of the game,
// and the faceoff spot after every stoppage.
#include <cmath>
#include <algorithm>
#include <cstdlib>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/FightManager.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/PlayEngine.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/arenascript/StadiumAnimations.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBFEHelpers.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlays/OLHud.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/phobject/Rink.h"
#include "Global/src/replay/ReplayInterface.h"
#include "Global/src/sound/Sound.h"
#include "bWare/inc/bDebug.h"
#include "bWare/inc/bMath.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/dunmarnet/NetPadManager.h"

// Drives a match as two nested state machines. MonitorGameFlow switches on eGeneralPlayState and,
// while that is GPS_NORMAL, hands the step to PlayController, which switches on ePlaySubState. A
// stoppage is a pair of writes, the reason in eFaceoffReason and PSS_BLOW_WHISTLE in
// ePlaySubState; PSS_BlowWhistle later turns the reason into a delay and, for many reasons, a
// faceoff spot. The waits share one clock, tGame::pSubStateClock, so starting a new wait replaces
// the old one. Live play resumes through PSS_WarpToFaceoff, DropPuck and FaceoffWon, the last of
// which restarts the clocks the whistle stopped.
tGeneralPlayState PreviousGPS = GPS_SETUP_NORMAL;

namespace {

constexpr float WARP_TO_DROP_TIME = 1.5f;
constexpr float FACEOFF_TIME_OUT = 0.75f;

tGameData* LiveData()
{
    return cDBGame::mDBGameInstance != nullptr ? cDBGame::mDBGameInstance->GetGameData() : nullptr;
}

const tGameSettings* Settings()
{
    return cDBGame::mDBGameInstance != nullptr ? cDBGame::mDBGameInstance->GetGameSettings() : nullptr;
}

// Without a sub-state clock nothing is started, and SubStateClockDone then answers true, so a wait
// shrinks to nothing instead of hanging the match.
void StartSubStateClock(float seconds)
{
    if (tGame::pSubStateClock == nullptr)
        return;
    RestartClock(tGame::pSubStateClock, seconds);
}

bool SubStateClockDone()
{
    return tGame::pSubStateClock == nullptr || tGame::pSubStateClock->eStatus == CLOCK_DONE;
}

// A missing side is skipped. Callers with several passes use one call per pass, so a pass finishes
// for both teams before the next begins.
template <class F>
void BothSides(F f)
{
    // Home first, always: both consoles of an online match must do things
    // in one order.
    if (pHome != nullptr)
        f(*pHome);
    if (pAway != nullptr)
        f(*pAway);
}

void StartOrStop(tClock* clock, bool start)
{
    if (clock == nullptr)
        return;
    if (start)
        clock->Start();
    else
        clock->Stop();
}

// The side's clocks that run only in live play.
void SideClocks(tTeam& side, bool start)
{
    if (side.m_pPenaltyBox != nullptr) {
        if (start)
            side.m_pPenaltyBox->StartPenaltyClocks();
        else
            side.m_pPenaltyBox->StopPenaltyClocks();
    }
    StartOrStop(side.m_pOnFireClock, start);
    if (start)
        side.StartTimeOnIceClocks();
    else
        side.StopTimeOnIceClocks();
}

// Seconds to linger after an ordinary whistle; one second when there is no database or no game
// settings.
float AfterWhistleTime()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db != nullptr && db->GetGameSettings() != nullptr ? db->GetAdvancedSettings()->afterWhistleTime : 1.0f;
}

}  // namespace

// A refused whistle returns false and leaves the sub-state as it was. The step functions below
// write ePlaySubState directly and so bypass this check.
bool tGame::SetPlaySubState(tPlaySubState s)
{
    // Only live play can be whistled dead.
    if (s == PSS_BLOW_WHISTLE && ePlaySubState != PSS_GAME_PLAY)
        return false;
    ePlaySubState = s;
    return true;
}

bool tNormalGame::IsPickUpAndPlay()
{
    return pFEManager != nullptr && pFEManager->mFEArea == eFE_PICKUP_AND_PLAY;
}

bool tNormalGame::IsRegularSeason()
{
    return pFEManager != nullptr && pFEManager->mFEArea == eFE_SEASON;
}

// Picks an end-zone spot by which blue line y is past and by the sign of x, with x = 0 counted on
// the negative side. Both tests are strict, so a puck on a blue line or between the two gives
// FACEOFF_ZONE_1, the spot also used after goals and periods. For example, x = 3 with y beyond the
// negative line gives FACEOFF_ZONE_3.
tFaceoffZone tNormalGame::GetEndZoneFaceoffZone(float x, float y)
{
    if (y > RINK_BLUE_LINE_Y)
        return x <= 0.0f ? FACEOFF_ZONE_4 : FACEOFF_ZONE_5;
    if (y < -RINK_BLUE_LINE_Y)
        return x <= 0.0f ? FACEOFF_ZONE_2 : FACEOFF_ZONE_3;
    return FACEOFF_ZONE_1;
}

// Looks at signs alone and does not check the blue lines, so a position deep in an end still maps
// to the neutral spot on the same side: offside and over-glass stoppages rely on that. Zeros go to
// the negative side, so (0, 0) gives FACEOFF_ZONE_6.
tFaceoffZone tNormalGame::GetNeutralZoneFaceoffZone(float x, float y)
{
    if (y <= 0.0f)
        return x <= 0.0f ? FACEOFF_ZONE_6 : FACEOFF_ZONE_7;
    return x <= 0.0f ? FACEOFF_ZONE_8 : FACEOFF_ZONE_9;
}

void tNormalGame::MonitorGameFlow()
{
    // Taken before the switch, so after the step a difference from eGeneralPlayState shows that
    // this step changed the general state.
    PreviousGPS = eGeneralPlayState;
    switch (eGeneralPlayState) {
    case GPS_SETUP_NORMAL:
        PlayInitializer();
        break;
    case GPS_NORMAL:
        PlayController();
        break;
    case GPS_INTERMISSION: {
        const tGameData* data = LiveData();
        MakeClearedEvent(ET_INTERMISSION, 0, data != nullptr ? data->period : 0);
        // The new state is acted on at the next call, so the intermission event goes out a step
        // ahead of the events SetupPeriod posts.
        eGeneralPlayState = GPS_PERIOD_START;
        break;
    }
    case GPS_PERIOD_START:
        SetupPeriod();
        break;
    case GPS_SETUP_POST_GAME:
        MakeClearedEvent(ET_GAMEOVER);
        eGeneralPlayState = GPS_POST_GAME;
        break;
    case GPS_POST_GAME:
        break;
    }
}

// Can run on many steps: the teams are built once, guarded by pHome, and the state stays at
// GPS_SETUP_NORMAL until the arena's animations are loaded. Anything added outside the guard or
// the loaded test is repeated on each waiting step.
void tNormalGame::PlayInitializer()
{
    if (pHome == nullptr) {
        CreateNets();
        pHome = new tTeam(0);
        pAway = new tTeam(1);
        // The teams are linked to each other before either one creates its players, so code run
        // from CreatePlayers can already reach the opponent.
        pHome->m_pOtherTeam = pAway;
        pAway->m_pOtherTeam = pHome;
        BothSides([](tTeam& side) {
            side.SetPlayersOnIce();
            side.CreatePlayers();
        });
        BothSides([](tTeam& side) {
            if (side.m_pDBGame != nullptr)
                side.m_pDBGame->ResetFatigue(static_cast<eSIDES>(side.m_nTeamType));
        });
        if (pSound != nullptr)
            pSound->CachePlayersInGame();
        // The pads take the sides the front end gave them before the sides
        // claim them below; the first period has no period start to do it.
        if (pPadManager != nullptr)
            pPadManager->initPadData();
    }
    const unsigned arena = pFEManager != nullptr ? pFEManager->mArenaIndex : 0;
    if (StadiumAnimationsManager_Loaded(StadiumScriptOf(arena))) {
        // Two passes, so that both sides have made their claims before any controller still free
        // is handed out.
        BothSides([](tTeam& side) { side.ClaimControllers(); });
        BothSides([](tTeam& side) { side.AssignFreeControllers(); });
        eGeneralPlayState = GPS_NORMAL;
        ePlaySubState = PSS_SETUP_PLAYER_INTRO;
        MakeClearedEvent(ET_EXIT_PLAY_INITIALIZER);
    }
    BothSides([](tTeam& side) {
        side.m_eForwardLine = SC1;
        side.m_eDefensiveLine = DP1;
        side.m_bLineChangePending = 1;
    });
}

// Runs one sub-state per step. A sub-state set in one case is handled on the next call, since the
// switch is not re-entered.
void tNormalGame::PlayController()
{
    switch (ePlaySubState) {
    case PSS_SETUP_PLAYER_INTRO:
        // Online, the two consoles agreed on the seed when they connected.
        // Headless, the ticker is the virtual time, so a run repeats.
        if (cNetPadManager::m_bConnected)
            cDunmarNetInterface::EndGameLoading();
        else
            g_unGameRandomSeed = static_cast<unsigned int>(bRandom(static_cast<int>(bGetTicker()), &bDefaultSeed));
        ePlaySubState = PSS_NIS;
        MakeClearedEvent(ET_GAME_INTRO, 0, 0);
        break;
    case PSS_WARP_TO_FACEOFF:
        PSS_WarpToFaceoff();
        break;
    case PSS_DOING_FACEOFF:
        if (SubStateClockDone())
            FaceoffWon();
        break;
    case PSS_GAME_PLAY:
        TimeGame();
        if (!m_aInjuryQueue.IsEmpty()) {
            // The reason has to be set along with the sub-state, because PSS_BlowWhistle reads
            // eFaceoffReason when it runs on a later step. The rule and penalty checks below still
            // run in this step.
            ePlaySubState = PSS_BLOW_WHISTLE;
            eFaceoffReason = FR_INJURY;
            cOLHud::PostMessageToMainBar(MainBM_INJURY);
        }
        CheckRules();
        CheckForPenalties();
        break;
    case PSS_SHOOTOUT:
        PSS_Shootout();
        break;
    case PSS_BLOW_WHISTLE:
        PSS_BlowWhistle();
        break;
    case PSS_POST_WHISTLE:
        // The delay was chosen by PSS_BlowWhistle; with a zero delay this state is just a brief
        // stop on the way to PSS_NIS.
        if (SubStateClockDone())
            ePlaySubState = PSS_NIS;
        break;
    case PSS_GAME_NIS_START:
        MakeClearedEvent(ET_GAME_NIS_START);
        ePlaySubState = PSS_GAME_NIS;
        break;
    case PSS_FIGHT:
        if (pFightManager != nullptr)
            pFightManager->MonitorFight(gfElapsedTime);
        break;
    // PSS_NIS and PSS_DROP_PUCK land here, so a step leaves them alone; DropPuck itself is what
    // moves the latter on to PSS_DOING_FACEOFF.
    default:
        break;
    }
}

// Ends the faceoff when the time started by DropPuck runs out, and mirrors PSS_BlowWhistle: the
// game clock and the side clocks stopped there are started again here. A clock added to one of the
// two belongs in the other as well.
void tNormalGame::FaceoffWon()
{
    // Read before the clock starts, so it holds the count at which this stretch of play began, or
    // 0 without a clock.
    m_fLastFaceOffTime = pGameClock != nullptr ? pGameClock->counter : 0.0f;
    if (pGameClock != nullptr)
        pGameClock->Start();
    BothSides([](tTeam& side) { SideClocks(side, true); });
    if (pReferee != nullptr)
        pReferee->bVisible = 0;
    BothSides([](tTeam& side) { side.EndFaceoff(); });
    if (pCameraManager != nullptr)
        tCameraManager::SelectController(eCT_GAMEPLAY, 6, -1);
    ePlaySubState = PSS_GAME_PLAY;
}

// Must run once per period, since the ends are swapped by negation and a second call would swap
// them back. PlayInitializer goes straight to GPS_NORMAL, so the opening period does not pass
// through here.
void tNormalGame::SetupPeriod()
{
    const tGameData* data = LiveData();
    const int period = data != nullptr ? data->period : 1;
    MakeClearedEvent(ET_PERIOD_START);
    if (data != nullptr && data->tieBreaker == 1 && period == 4)
        MakeClearedEvent(ET_SHOOTOUT_START);
    eGeneralPlayState = GPS_NORMAL;
    ePlaySubState = PSS_NIS;

    const tGameSettings* settings = Settings();
    // periodLength is in minutes: a setting of 5 gives 300 seconds, and the season overtime below
    // then gets 75. Without settings the length is 0.
    const float length = 60.0f * static_cast<float>(settings != nullptr ? settings->periodLength : 0);
    if (GetGameType() == GT_NORMAL && IsRegularSeason() && period == 4) {
        // Season overtime: a quarter period, the same ends.
        RestartPeriodClock(length * 0.25f);
        // Leaving before the negation is what keeps the teams at the same ends.
        return;
    }
    // Direction and hot spot are mirrored together, since both are relative to the end a team
    // plays towards.
    BothSides([](tTeam& side) {
        side.m_nDirection = -side.m_nDirection;
        side.m_fHotSpotX = -side.m_fHotSpotX;
        side.m_fHotSpotY = -side.m_fHotSpotY;
    });
    RestartPeriodClock(length);
}

void tNormalGame::RestartPeriodClock(float seconds)
{
    if (pGameClock == nullptr)
        return;
    pGameClock->Reset(seconds, 0.0f, -1.0f);
    // Called for its refresh of the displayed time, so the new length shows before play starts;
    // the result, which TimeGame uses to detect the end, is ignored here.
    pGameClock->CalcDisplayValues();
}

// Runs from PSS_GAME_PLAY and does nothing unless PlayOn holds. When the clock runs out it picks
// between game over and period over and requests the whistle.
void tNormalGame::TimeGame()
{
    if (!PlayOn())
        return;
    // The displayed time is refreshed in pick-up play too, though its result is ignored there.
    // With no clock the period counts as running and does not end here.
    const bool running = pGameClock == nullptr || pGameClock->CalcDisplayValues();
    if (!running && !IsPickUpAndPlay()) {
        if (GameIsOver()) {
            eFaceoffReason = FR_GAME_OVER;
            const tGameData* data = LiveData();
            const bool homeWins = data != nullptr && data->score[0] > data->score[1];
            tTeam* winner = homeWins ? pHome : pAway;
            tTeam* loser = homeWins ? pAway : pHome;
            if (winner != nullptr)
                winner->InitiateGoalCelebration();
            if (loser != nullptr)
                loser->InitiateDisappointment();
        } else {
            eFaceoffReason = FR_PERIOD_OVER;
            BothSides([](tTeam& side) {
                side.ResetPlay();
                side.TakePlay(MATCH_PLAY_FACEOFF);
            });
        }
        ePlaySubState = PSS_BLOW_WHISTLE;
    }
    ++nCycle;
    // Spreads the work out: with the counter raised just above, the update falls on cycles 2, 18,
    // 34 and so on, on the same step for both sides.
    if (nCycle % 16 == 2)
        BothSides([](tTeam& side) { side.GoalCreditsUpdate(); });
}

// Tests the ways a game can end, from those that ignore the clock to those that need it. No live
// data means not over.
bool tNormalGame::GameIsOver() const
{
    const tGameData* data = LiveData();
    if (data == nullptr)
        return false;
    const int home = data->score[0], away = data->score[1];
    // The setting holds one less than the winning score: mi_goal = 4 ends the game when a side
    // reaches 5. The test is for equality, not for at least.
    if (IsPickUpAndPlay() &&
        (home == gPickUpAndPlaySettings.mi_goal + 1 || away == gPickUpAndPlaySettings.mi_goal + 1))
        return true;
    const tGameSettings* settings = Settings();
    // Applies in any period. With mercyGoals = 5, a score of 6-1 ends the game and 5-1 does not.
    if (settings != nullptr && settings->mercyRule != 0 && std::abs(home - away) >= settings->mercyGoals)
        return true;
    const bool expired = pGameClock != nullptr && pGameClock->PeriodHasExpired();
    if (data->period == 3 && expired && home != away)
        return true;
    // From the fourth period on, a lead is enough without waiting for the clock, so overtime is
    // sudden death.
    if (data->period >= 4 && home != away)
        return true;
    // A season game still level when the fourth period expires ends as a tie; other games go on to
    // another period.
    return IsRegularSeason() && data->period == 4 && expired;
}

// Places the sides, referee and puck for the faceoff and leaves the sub-state at PSS_DROP_PUCK.
void tNormalGame::PSS_WarpToFaceoff()
{
    BothSides([](tTeam& side) { side.WarpToFaceoff(); });
    if (pReferee != nullptr) {
        pReferee->m_eCurrentDesire = D_FACEOFF;
        if (pReferee->m_pDesireClock != nullptr) {
            RestartClock(pReferee->m_pDesireClock, 1.0f + GameRandomDebug(0.5f, __FILE__, __LINE__));
        }
    }
    MakeClearedEvent(ET_FACEOFFLINEUP);
    ePlaySubState = PSS_DROP_PUCK;
    StartSubStateClock(WARP_TO_DROP_TIME);
    if (pPuck != nullptr) {
        pPuck->ResetSV();
        pPuck->nRestingContactFlag = 0;
        // The height is half the puck's thickness, so it rests on the ice and not in it. It waits
        // hidden at centre whatever the faceoff zone; DropPuck makes it visible again.
        pPuck->Teleport(bVector3(0.0f, 0.0f, tDrawablePuck::rHalfHeight));
        pPuck->bVisible = 0;
    }
    // Finds the user controlling the player in slot 0, or 8 when the side, the player or the
    // controller is missing.
    auto userOfFirst = [](const tTeam* side) {
        const tPlayer* first = side != nullptr ? side->m_aNowPlaying[0] : nullptr;
        return first != nullptr && first->m_pController != nullptr ? first->m_pController->GetUserID() : 8;
    };
    g_nFaceoffHomeUserID = userOfFirst(pHome);
    g_nFaceoffAwayUserID = userOfFirst(pAway);
}

// Starts the faceoff itself: the clock set here is the one PlayController polls before calling
// FaceoffWon. Replay recording also begins here and runs until PSS_BlowWhistle stops it.
void tNormalGame::DropPuck()
{
    if (pPuck != nullptr) {
        pPuck->DropPuck();
        pPuck->bVisible = 1;
        if (tEvent* e = MakeClearedEvent(ET_PUCKDROPPED)) {
            // Read after the drop, so the event carries the position the drop gave the puck.
            const bVector4& at = pPuck->Current().v4Position;
            e->v3Location = bVector3(at.x, at.y, at.z);
        }
    }
    ePlaySubState = PSS_DOING_FACEOFF;
    StartSubStateClock(FACEOFF_TIME_OUT);
    for (tNet* net : {pPositiveNet, pNegativeNet})
        if (net != nullptr)
            net->ResetWaterBottle();
    if (pReplay != nullptr)
        pReplay->StartRecording(0.5f);
    if (pFightManager != nullptr)
        pFightManager->ResetFight();
}

// Order matters: injuries and the penalty box are dealt with first, and only then do the sides
// reset and take the faceoff play, so the play is given to line-ups already settled.
void tNormalGame::PrepareForFaceoff()
{
    BothSides([](tTeam& side) { side.ResetOnIceData(); });
    tTeam::UpdatePlayerArt();
    // The play before the stoppage is not offered until the next is under way.
    if (pNewReplayBuffer != nullptr)
        pNewReplayBuffer->mbPlaybackEnabled = 0;
    cOLHud::PostMessageToMainBar(MainBM_none);
    ProcessInjuries();
    BothSides([](tTeam& side) {
        if (side.m_pPenaltyBox != nullptr)
            side.m_pPenaltyBox->AddPenalizedPlayers();
    });
    BothSides([](tTeam& side) { side.ResetPlay(); });
    BothSides([](tTeam& side) { side.TakePlay(MATCH_PLAY_FACEOFF); });
}

// Does the whole work of a stoppage in one step: posts the event, stops the clocks, clears the
// rule flags, then uses eFaceoffReason to choose the delay and often the spot, and hands over to
// PSS_POST_WHISTLE.
void tNormalGame::PSS_BlowWhistle()
{
    switch (eFaceoffReason) {
    case FR_TWO_LINE_PASS:
    case FR_OFFSIDE:
    case FR_INJURY:
    case FR_PUCK_ON_NET:
    case FR_ICING:
        CheckForPenalties();
        break;
    default:
        break;
    }
    // The cinematic that follows tells an overtime winner (the clock still
    // running) from a game played out.
    if (tEvent* e = MakeClearedEvent(ET_WHISTLE_BLOWN, nOffendingTeam, eFaceoffReason))
        e->SubType2 = eFaceoffReason == FR_GAME_OVER && pGameClock != nullptr && !pGameClock->PeriodHasExpired();

    if (pGameClock != nullptr)
        pGameClock->Stop();
    if (pPuck != nullptr)
        pPuck->StopClocks();
    BothSides([](tTeam& side) { SideClocks(side, false); });
    BothSides([](tTeam& side) { side.UpdateTimeInOffensiveZone(); });
    BothSides([](tTeam& side) { side.TakePlay(MATCH_PLAY_FACEOFF); });

    if (pPuck != nullptr) {
        pPuck->m_eIcingFlag = eIF_NONE;
        pPuck->m_bGiveAndGo = false;
        pPuck->m_nTwoLinePassFlag = -1;
    }
    BothSides([](tTeam& side) { side.ClearTwoLinePassFlags(); });
    // Control is dropped only while the possession clock is running; otherwise the team in control
    // is kept.
    if (pPuck != nullptr && pPuck->m_pTeamInControl != nullptr && pPuck->m_pTeamPossessionClock != nullptr &&
        pPuck->m_pTeamPossessionClock->eStatus == CLOCK_ON)
        pPuck->m_pTeamInControl = nullptr;
    m_eDelayedOffside = eDOF_NONE;

    float delay = 1.0f;
    // A copy, so the spot comes from where the puck was at this point. Without a puck the origin
    // is used, which gives FACEOFF_ZONE_1 from the end-zone rule and FACEOFF_ZONE_6 from the
    // neutral one.
    const bVector4 at = pPuck != nullptr ? pPuck->Current().v4Position : bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    // A case that does not set m_eFaceoffZone keeps the zone already stored. Icing and two-line
    // passes depend on this, so their spot must be set before the whistle gets here.
    switch (eFaceoffReason) {
    case FR_NONE:
        break;
    case FR_OVER_GLASS:
        delay = AfterWhistleTime();
        m_eFaceoffZone = OverGlassFaceoffZone();
        break;
    case FR_PUCK_ON_NET:
    case FR_GOALIE_SMOTHER:
    case FR_PENALTY:
    case FR_INJURY:
        delay = AfterWhistleTime();
        m_eFaceoffZone = GetEndZoneFaceoffZone(at.x, at.y);
        break;
    case FR_GOAL:
        delay = 0.5f;
        m_eFaceoffZone = FACEOFF_ZONE_1;
        break;
    case FR_SHOOTOUT_GOAL:
        delay = 2.0f;
        break;
    case FR_SHOOTOUT_SAVE:
        delay = 0.0f;
        break;
    case FR_SHOOTOUT_GAME_OVER:
        delay = 2.0f;
        // Everybody who sat out the shootout comes back for the end.
        BothSides([](tTeam& side) {
            // Slot 0 is left alone and empty slots are skipped. With four players counted on the
            // ice, slots 4 and 5 are brought back.
            for (int slot = 1; slot <= 5; ++slot)
                if (side.m_aNowPlaying[slot] != nullptr && slot >= side.m_nNumOnIcePlayers)
                    side.MovePlayerOnIce(slot, -1);
        });
        break;
    case FR_PERIOD_OVER:
        delay = AfterWhistleTime();
        m_eFaceoffZone = FACEOFF_ZONE_1;
        break;
    case FR_GAME_OVER:
        delay = 2.0f;
        break;
    case FR_FIGHT:
        delay = 0.0f;
        m_eFaceoffZone = GetEndZoneFaceoffZone(at.x, at.y);
        break;
    case FR_OFFSIDE:
        delay = AfterWhistleTime();
        m_eFaceoffZone = GetNeutralZoneFaceoffZone(at.x, at.y);
        cOLHud::PostMessageToMainBar(MainBM_OFFSIDE);
        break;
    case FR_ICING:
    case FR_TWO_LINE_PASS:
        delay = AfterWhistleTime();
        break;
    }

    BothSides([](tTeam& side) {
        if (side.m_pPenaltyBox != nullptr)
            side.m_pPenaltyBox->RemovePenalizedPlayers();
    });
    // After the final whistle there is no further play in which to serve a penalty, so none are
    // processed.
    if (eFaceoffReason != FR_GAME_OVER)
        ProcessPenalties();

    ePlaySubState = PSS_POST_WHISTLE;
    StartSubStateClock(delay);
    if (pReplay != nullptr)
        pReplay->StopRecording(std::min(delay, 2.0f));
    // A fight goes on without the sides being told of a whistle.
    if (eFaceoffReason != FR_FIGHT)
        BothSides([](tTeam& side) { side.WhistleBlown(); });
    // A goalie holding the puck keeps it through the stoppage; any other owner loses it.
    if (pPuck != nullptr && pPuck->pOwner != nullptr && pPuck->pOwner->ObjectType != GOALIE)
        pPuck->ClearOwner(RT_DROP_PUCK);
}

// Judges by where the puck was released, not by where it left the rink. With no puck the current
// zone is kept.
tFaceoffZone tNormalGame::OverGlassFaceoffZone() const
{
    if (pPuck == nullptr)
        return m_eFaceoffZone;
    const float x = pPuck->m_v2ReleaseXY.x, y = pPuck->m_v2ReleaseXY.y;
    if (std::fabs(y) < RINK_BLUE_LINE_Y)
        return GetNeutralZoneFaceoffZone(x, y);
    // A shot out of the rink from the end it attacks, touching nobody on
    // the way, comes back out of that end.
    const tTeam* releaser = pPuck->m_pReleaseTeam;
    // The product is positive when the release was in the end the team attacks. With m_nDirection
    // = 1, an untouched shot from x = -5 beyond the positive blue line gives FACEOFF_ZONE_8; a
    // pass, a deflected shot, or a release by a team with direction -1 gives FACEOFF_ZONE_4.
    if (pPuck->m_nCollidedSinceRelease == 0 && pPuck->m_eReleaseType != RT_PASS && releaser != nullptr &&
        static_cast<float>(releaser->m_nDirection) * y >= 0.0f)
        return GetNeutralZoneFaceoffZone(x, y);
    return GetEndZoneFaceoffZone(x, y);
}
