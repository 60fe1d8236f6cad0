// A human's pad driving his player: the stick and button handlers each
// state installs, and the frame of a pad-controlled player.

#include "Global/src/ai/skater.h"

void tSkater::Joy_Faceoff()
{
}

void tSkater::Joy_Falling()
{
}

void tSkater::Joy_InlineTurn()
{
}

void tSkater::Joy_Poking()
{
}

void tSkater::Joy_ReachForPuck()
{
}

void tSkater::Joy_ReceivePass()
{
}

void tSkater::Joy_Shooting()
{
}

void tSkater::Joy_SimpleButtons()
{
}

void tSkater::Joy_SkatingNoButtons()
{
}

void tSkater::Joy_SkateBackwards()
{
}

void tSkater::Joy_SkateForward()
{
}

void tSkater::Joy_Stopping()
{
}

int tSkater::UserControlledLogic()
{
    return 0;
}
