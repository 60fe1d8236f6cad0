// The shootout: five shooters a side, one attempt each a level, then sudden
// death. The cinematics start each attempt; an attempt ends in a goal or
// when its time is up, and either may decide the shootout. The attempt is
// not staged yet: whoever is on the ice plays it where they stand, at the
// positive net.
#include <cstdlib>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/player.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/gRender/DrawablePuck.h"

namespace {

constexpr int SHOOTOUT_LEVELS = 5;
constexpr int SHOOTERS = 5;
constexpr float ATTEMPT_TIME = 5.0f;
constexpr float SHOOTER_SPOT_Y = -2.0f;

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

// A fresh event of the type: a recycled one keeps its last use's words.
tEvent* Post(tEventType type)
{
    tEvent* e = pEventManager != nullptr ? pEventManager->MakeEvent(type) : nullptr;
    if (e != nullptr) {
        e->Team = e->SubType = e->SubType2 = 0;
        e->d.TwoLongs[0] = e->d.TwoLongs[1] = 0;
    }
    return e;
}

}  // namespace

void tNormalGame::InitShootout()
{
    if (pPuck != nullptr)
        pPuck->bVisible = 1;
    if (m_nShootoutLevel == 0 && m_nShootoutTeamType == 0) {
        // The shooters are the players on the ice as the shootout starts,
        // and nobody serves a penalty through it.
        for (int side = 0; side < 2; ++side) {
            tTeam* team = SideOf(side);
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
    // Every attempt goes at the positive net.
    tTeam* shooting = SideOf(m_nShootoutTeamType);
    if (shooting != nullptr) {
        shooting->m_nDirection = 1;
        if (shooting->m_pOtherTeam != nullptr)
            shooting->m_pOtherTeam->m_nDirection = -1;
    }
    // The puck waits at the shooter's spot, still, for whoever takes it.
    if (pPuck != nullptr) {
        if (pPuck->pOwner != nullptr)
            pPuck->ClearOwner(RT_NONE);
        pPuck->ResetSV();
        pPuck->Teleport(bVector3(0.0f, SHOOTER_SPOT_Y, tDrawablePuck::rHalfHeight));
    }
    Post(ET_TURNOFF_GOAL_LIGHTS);
    if (pCameraManager != nullptr)
        pCameraManager->SelectController(eCT_GAMEPLAY, 6, -1);
    ePlaySubState = PSS_SHOOTOUT;
    if (pSubStateClock != nullptr) {
        pSubStateClock->Reset(0.0f, ATTEMPT_TIME, 1.0f);
        pSubStateClock->Start();
    }
    // A period clock that has not run out lets the goal count.
    cDBGame* db = cDBGame::mDBGameInstance;
    const tGameSettings* settings = db != nullptr ? db->GetGameSettings() : nullptr;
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
    if (tEvent* e = Post(ET_SHOOTOUT_SAVE)) {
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
    // The side that kept its goal clean wins the match by one goal.
    const int winner = shooter ^ 1;
    if (cDBGame* db = cDBGame::mDBGameInstance) {
        if (db->GetTeamGameStats() != nullptr)
            ++db->GetTeamGameStats(winner)->goals;
        ++db->GetTeamPeriodStats(winner)->goals;
        if (db->GetGameData() != nullptr)
            ++db->GetGameData()->score[winner];
    }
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
        // The shootout's winner takes the match by one goal.
        if (cDBGame* db = cDBGame::mDBGameInstance) {
            if (db->GetTeamGameStats() != nullptr)
                ++db->GetTeamGameStats(side)->goals;
            if (db->GetGameData() != nullptr)
                ++db->GetGameData()->score[side];
        }
    } else {
        eFaceoffReason = FR_SHOOTOUT_GOAL;
    }
    scorer->InitiateGoalCelebration();
    if (scorer->m_pOtherTeam != nullptr)
        scorer->m_pOtherTeam->InitiateDisappointment();
    bGoalPending = 0;
}
