// The skater's quick reactions: skating backwards, blocking or avoiding a
// shot, reaching for the puck and deking.

#include "Global/src/ai/skater.h"

bool tSkater::ShouldSkateBackwards()
{
    return false;
}

bool tSkater::ShouldBlockShot()
{
    return false;
}

void tSkater::InitiateAvoidShot(tAvoidType)
{
}

int tPlayer::ShouldDeke()
{
    return 0;
}
