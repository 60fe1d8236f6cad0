// The shootout: five shooters a side, one attempt each a level. Until it is
// staged a shootout step does nothing.
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"

void tNormalGame::PSS_Shootout() {}

// Until the shootout keeps its count no attempt decides it: every goal is
// whistled as one more goal of the shootout.
void tNormalGame::ShootoutGoal(int side)
{
    tTeam* scorer = side == 0 ? pHome : side == 1 ? pAway : nullptr;
    if (scorer == nullptr)
        return;
    ePlaySubState = PSS_BLOW_WHISTLE;
    eFaceoffReason = FR_SHOOTOUT_GOAL;
    scorer->InitiateGoalCelebration();
    if (scorer->m_pOtherTeam != nullptr)
        scorer->m_pOtherTeam->InitiateDisappointment();
    bGoalPending = 0;
}
