// The shootout: five shooters a side, one attempt each a level, then sudden
// death. The cinematics start each attempt: the ice is cleared, the shooter
// waits with the puck at centre, facing the positive net and the other
// side's goalie, and has five seconds. An attempt ends in a goal or when its
// time is up, and either may decide the shootout.
#include <algorithm>
#include <cstdlib>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/PlayEngine.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "Global/src/replay/ReplayInterface.h"

namespace {

constexpr int SHOOTOUT_LEVELS = 5;
constexpr int SHOOTERS = 5;
constexpr float ATTEMPT_TIME = 5.0f;
constexpr float SHOOTER_SPOT_Y = -2.0f;
constexpr float GOALIE_SPOT_Y = 13.0f;
constexpr unsigned short FACING_POSITIVE_NET = 0x4000;
constexpr unsigned short FACING_NEGATIVE_NET = 0xC000;
// The shooter may not let the puck go the moment he has it.
constexpr float SHOT_DELAY = 0.5f;
// The plays the sides run during an attempt.
constexpr int SHOOTING_PLAY = 2;
constexpr int DEFENDING_PLAY = 3;
// The goalie comes in rested by his rating, give or take.
constexpr int GOALIE_ENERGY_BELOW_RATING = 10;
constexpr int GOALIE_ENERGY_SPREAD = 10;
constexpr float FULL_ENERGY = 100.0f;

// Whether the attempt just taken (and counted) by `shooter` (0 home, 1 away)
// at `level` decides the shootout: the side behind could no longer draw level
// with the attempts it has left. Home shoots first at every level; from the
// sixth level on only a whole level can decide it.
bool ShootoutDecided(int level, int shooter, int home, int away)
{
    if (level >= SHOOTOUT_LEVELS)
        return shooter == 1 && home != away;
    const int left = SHOOTOUT_LEVELS - 1 - level;  // attempts a side has after this level
    if (shooter == 1)
        return std::abs(home - away) > left;
    return away - home > left || home - away > left + 1;
}

// The slot among the side's now-playing slots 0 to 5 of the first player
// the test accepts; -1 when none.
template <class Test>
int FirstSlot(const tTeam& side, Test test)
{
    for (int slot = 0; slot < tTeam::MAX_ON_ICE; ++slot)
        if (side.m_aNowPlaying[slot] != nullptr && test(*side.m_aNowPlaying[slot]))
            return slot;
    return -1;
}

// Brings the player of that slot onto the ice, standing still at the spot
// facing that way, wanting nothing yet. Null for an empty slot.
tPlayer* StepOn(tTeam& side, int slot, float y, unsigned short facing)
{
    if (slot < 0)
        return nullptr;
    tPlayer* p = side.m_aNowPlaying[slot];
    side.MovePlayerOnIce(slot, -1);
    p->InitiateOnIceLogic();
    p->Teleport(bVector3(0.0f, y, 0.0f));
    p->SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
    p->m_fDesiredSpeed = 0.0f;
    p->SetOrientationT0(facing);
    p->SetOrientationT1(facing);
    p->m_eCurrentAction = A_NONE;
    p->m_bTurboAction = 0;
    return p;
}

const tGameSettings* Settings()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db != nullptr ? db->GetGameSettings() : nullptr;
}

// The winner of a decided shootout takes the match by one goal.
void CreditWinningGoal(int side, bool periodToo)
{
    cDBGame* db = cDBGame::mDBGameInstance;
    if (db == nullptr)
        return;
    if (db->GetTeamGameStats() != nullptr)
        ++db->GetTeamGameStats(side)->goals;
    if (periodToo)
        ++db->GetTeamPeriodStats(side)->goals;
    if (db->GetGameData() != nullptr)
        ++db->GetGameData()->score[side];
}

}  // namespace

void tNormalGame::InitShootout()
{
    if (pPuck != nullptr)
        pPuck->bVisible = 1;
    tTeam* const sides[2] = {pHome, pAway};
    if (m_nShootoutLevel == 0 && m_nShootoutTeamType == 0) {
        // The shooters are the players on the ice as the shootout starts,
        // and nobody serves a penalty through it.
        for (int side = 0; side < 2; ++side) {
            tTeam* team = sides[side];
            if (team == nullptr)
                continue;
            if (team->m_pPenaltyBox != nullptr)
                team->m_pPenaltyBox->CancelAllPenalties();
            int* shooters = side == 0 ? m_nHomeShootoutRosterNumbers : m_nAwayShootoutRosterNumbers;
            for (int k = 0; k < SHOOTERS; ++k) {
                const tPlayer* p = team->m_aNowPlaying[k];
                shooters[k] = p != nullptr ? p->nRosterNumber : -1;
            }
        }
    }
    // The ice is cleared for each attempt.
    for (tTeam* team : sides)
        if (team != nullptr)
            while (team->m_nNumOnIcePlayers > 0 && team->m_aNowPlaying[0] != nullptr)
                team->MovePlayerOffIce(0, -1);

    tTeam* shooting = m_nShootoutTeamType == 1 ? pAway : pHome;
    tTeam* defending = m_nShootoutTeamType == 1 ? pHome : pAway;
    // Every attempt goes at the positive net.
    if (shooting != nullptr)
        shooting->m_nDirection = 1;
    if (defending != nullptr)
        defending->m_nDirection = -1;

    tPlayer* goalie = nullptr;
    if (defending != nullptr) {
        goalie = StepOn(*defending, FirstSlot(*defending, [](const tPlayer& p) { return p.ObjectType == GOALIE; }),
                        GOALIE_SPOT_Y, FACING_NEGATIVE_NET);
        if (goalie != nullptr)
            goalie->m_eCurrentDesire = D_GOALIE_LOGIC;
    }
    tPlayer* shooter = nullptr;
    if (shooting != nullptr && m_nShootoutPlayerIndex >= 0 && m_nShootoutPlayerIndex < SHOOTERS) {
        const int* shooters = shooting == pAway ? m_nAwayShootoutRosterNumbers : m_nHomeShootoutRosterNumbers;
        const int wanted = shooters[m_nShootoutPlayerIndex];
        shooter = StepOn(*shooting, FirstSlot(*shooting, [wanted](const tPlayer& p) { return p.nRosterNumber == wanted; }),
                         SHOOTER_SPOT_Y, FACING_POSITIVE_NET);
        if (shooter != nullptr) {
            shooter->m_aDesiredDirection = shooter->m_aDesiredBodyDirection = FACING_POSITIVE_NET;
            shooter->m_eCurrentDesire = D_NONE;
            RestartClock(shooter->m_pShotDelayClock, SHOT_DELAY);
        }
    }
    // Everybody else sits it out, out of sight.
    for (tTeam* team : sides)
        if (team != nullptr)
            for (int slot = 1; slot < tTeam::MAX_ON_ICE; ++slot)
                if (team->m_aNowPlaying[slot] != nullptr)
                    team->m_aNowPlaying[slot]->InitiateOffIceLogic();

    // The shooter waits on his spot with the puck, still.
    if (pPuck != nullptr) {
        if (pPuck->pOwner != nullptr)
            pPuck->ClearOwner(RT_NONE);
        if (shooter != nullptr)
            pPuck->SetOwner(shooter);
        pPuck->ResetSV();
        pPuck->Teleport(bVector3(0.0f, SHOOTER_SPOT_Y, tDrawablePuck::rHalfHeight));
    }
    if (pPlayEngine != nullptr) {
        if (defending != nullptr)
            defending->m_pCurrentPlay = pPlayEngine->GetPlay(defending, DEFENDING_PLAY);
        if (shooting != nullptr)
            shooting->m_pCurrentPlay = pPlayEngine->GetPlay(shooting, SHOOTING_PLAY);
    }
    for (tTeam* team : sides)
        if (team != nullptr)
            team->ClaimControllers();
    for (tTeam* team : sides)
        if (team != nullptr)
            team->AssignFreeControllersShootout();

    if (goalie != nullptr && goalie->ObjectType == GOALIE && goalie->pRosterEntry != nullptr) {
        const int rating = goalie->pRosterEntry->overall;
        const int energy = rating - GOALIE_ENERGY_BELOW_RATING + GameRandomDebug(GOALIE_ENERGY_SPREAD, __FILE__, __LINE__);
        static_cast<tGoalie*>(goalie)->m_fFatigueMeter = std::min(static_cast<float>(energy), FULL_ENERGY);
    }

    MakeClearedEvent(ET_TURNOFF_GOAL_LIGHTS);
    for (tNet* net : {pPositiveNet, pNegativeNet})
        if (net != nullptr)
            net->ResetWaterBottle();
    if (pReplay != nullptr)
        pReplay->StartRecording(0.5f);
    if (pCameraManager != nullptr)
        pCameraManager->SelectController(eCT_GAMEPLAY, 6, -1);
    ePlaySubState = PSS_SHOOTOUT;
    if (pSubStateClock != nullptr) {
        RestartClock(pSubStateClock, ATTEMPT_TIME);
    }
    // A period clock that has not run out lets the goal count.
    const tGameSettings* settings = Settings();
    RestartPeriodClock(60.0f * static_cast<float>(settings != nullptr ? settings->periodLength : 0) - 1.0f);
}

void tNormalGame::NextShootout()
{
    if (m_nShootoutTeamType == 1) {
        ++m_nShootoutLevel;
        m_nShootoutPlayerIndex = (m_nShootoutPlayerIndex + 1) % SHOOTERS;
    }
    m_nShootoutTeamType ^= 1;
    InitShootout();
}

void tNormalGame::PSS_Shootout()
{
    if (pSubStateClock != nullptr && pSubStateClock->eStatus != CLOCK_DONE)
        return;
    // Time is up: the attempt failed.
    const int shooter = m_nShootoutTeamType;
    ePlaySubState = PSS_BLOW_WHISTLE;
    if (tEvent* e = MakeClearedEvent(ET_SHOOTOUT_SAVE)) {
        const int* shooters = shooter == 0 ? m_nHomeShootoutRosterNumbers : m_nAwayShootoutRosterNumbers;
        e->Team = shooter;
        e->Players[0] = shooters[m_nShootoutPlayerIndex] + 256 * shooter;
        e->SubType = shooter == 0 ? m_nHomeShootoutGoals : m_nAwayShootoutGoals;
        e->SubType2 = m_nShootoutLevel;
    }
    if (!ShootoutDecided(m_nShootoutLevel, shooter, m_nHomeShootoutGoals, m_nAwayShootoutGoals)) {
        eFaceoffReason = FR_SHOOTOUT_SAVE;
        return;
    }
    eFaceoffReason = FR_SHOOTOUT_GAME_OVER;
    // The side that kept its goal clean wins; this way the winning goal
    // also counts among its goals of the period.
    CreditWinningGoal(shooter ^ 1, true);
}

void tNormalGame::ShootoutGoal(int side)
{
    tTeam* scorer = SideOf(side);
    if (scorer == nullptr)
        return;
    ++(side == 0 ? m_nHomeShootoutGoals : m_nAwayShootoutGoals);
    ePlaySubState = PSS_BLOW_WHISTLE;
    if (ShootoutDecided(m_nShootoutLevel, side, m_nHomeShootoutGoals, m_nAwayShootoutGoals)) {
        eFaceoffReason = FR_SHOOTOUT_GAME_OVER;
        CreditWinningGoal(side, false);
    } else {
        eFaceoffReason = FR_SHOOTOUT_GOAL;
    }
    scorer->InitiateGoalCelebration();
    if (scorer->m_pOtherTeam != nullptr)
        scorer->m_pOtherTeam->InitiateDisappointment();
    bGoalPending = 0;
}
