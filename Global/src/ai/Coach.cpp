#include "Global/src/ai/Coach.h"

namespace {
// Where a coach waits, out of sight, until a cinematic places him.
constexpr float COACH_WAIT_Y = 5.0f;
}  // namespace

tCoach::tCoach(int side) : tPerson(COACH)
{
    nTeamType = side;
    bCanCollideWithPuck = 0;
    bCanCollideWithBipeds = 0;
    bCanCollideWithBoards = 0;
    bCanCollideWithNet = 0;
    Teleport(bVector3(0.0f, side == 0 ? COACH_WAIT_Y : -COACH_WAIT_Y, 0.0f));
    bVisible = 0;
}
