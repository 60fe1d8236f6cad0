// The skater's actions: picking the puck up, stopping, faceoffs, blocks,
// guards, dekes, dumps, falls and changes at the bench.

#include "Global/src/ai/skater.h"

void tSkater::aBlockShot()
{
}

void tSkater::aCelebrateGoal()
{
}

void tSkater::aDisappointment()
{
}

void tSkater::aFaceoffDraw()
{
}

void tSkater::aFaceoffShoot()
{
}

void tSkater::aReachForPuck()
{
}

void tSkater::aStopping()
{
}

void tSkater::aWaiting()
{
}

void tSkater::SetFaceoffIdleAnimation()
{
}

void tSkater::WarpToFaceoff()
{
}

void tSkater::InitiateBlockShot()
{
}

void tPlayer::aDeke()
{
}

void tPlayer::aDump()
{
}

void tPlayer::aDumpAlongBoards()
{
}

void tPlayer::aFalldown()
{
}

void tPlayer::aGuardPuck()
{
}

void tPlayer::aLinkedAnim()
{
}

void tPlayer::aOffIce()
{
}

void tPlayer::aSkateToBench()
{
}

void tPlayer::aWatchNIS()
{
}

void tPlayer::InitiateSkateToBench()
{
}

bool tPlayer::StickPickup()
{
    return false;
}
