#include "Global/src/sound/Ambience.h"

cAmbienceSE g_AmbienceSE;
cGoalTimeKeeper gGoalTimeKeeper;

cAmbienceSE::cAmbienceSE() {}
int cAmbienceSE::CreateLoopingObject(bSample*, float, float, float, float, float, float, float, float, float, float,
                                     bVector3*)
{
    return 0;
}
void cAmbienceSE::CreateOneShotObject(float, float, float, float) {}
void cAmbienceSE::AddOneShotSample(bSample*, bVector3*) {}
void cAmbienceSE::Update() {}
void cAmbienceSE::Pause(bool) {}
void cAmbienceSE::Cleanup() {}
void cGoalTimeKeeper::LogGoal(int) {}
