// The shootout: five shooters a side, one attempt each a level, then sudden
// death. Until the attempts are staged a shootout step does nothing; a goal
// is counted and may decide it.
#include <cstdlib>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/db/DBGame.h"

namespace {

constexpr int SHOOTOUT_LEVELS = 5;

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

}  // namespace

void tNormalGame::PSS_Shootout() {}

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
