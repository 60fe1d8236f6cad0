// The skater's movement state machines: which locomotion animation plays,
// chosen from what the decision code wants and what the body is doing.

#include "Global/src/ai/skater.h"

void tSkater::smBackwardsSkate()
{
}

void tSkater::smDeke()
{
}

void tSkater::smFaceoff()
{
}

void tSkater::smFalldown()
{
}

void tSkater::smForwardSkate()
{
}

void tSkater::smGuardPuck()
{
}

int tSkater::ChooseGuardPuckAnim()
{
    return 0;
}

void tPlayer::smBenchSit()
{
}

void tPlayer::smBenchStand()
{
}

void tPlayer::smHopOverBoards()
{
}

int tPlayer::ChooseDekeAnim()
{
    return 0;
}
