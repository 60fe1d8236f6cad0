// A computer side's management of its goalie: pulling him late for an extra
// attacker, changing him after bad goals, his energy at stoppages and how
// fast he tires. Until the coach's own logic arrives none of it acts.
#include "Global/src/ai/Team.h"

bool tTeam::ShouldPullGoalie() { return false; }
void tTeam::UpdateGoaliePerformance(int, int) {}
bool tTeam::IsGoalieChangePending() { return tGoaliePerformance::s_bGoalieChangePending; }
void tTeam::SetupGoalieChangeEventData(tEvent**) {}
void tTeam::UpdateGoalieFatigueMultiplier() {}
