#include "Global/src/ai/CrowdGroups.h"

cDefaultCrowdGroupController HomeFans(0);
cDefaultCrowdGroupController AwayFans(1);
bool FreezeCrowd = false;

void cDefaultCrowdGroupController::Overboard(bVector3 position)
{
    vLastOverboard = position;
    ++nOverboards;
}

void DeleteCrowdReplayHandler() {}
