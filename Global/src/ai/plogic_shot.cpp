// Shooting: the line a shot takes, as the players who block it or get out of
// its way see it.

#include "Global/src/ai/player.h"

#include <cstdint>
#include <cstdlib>

#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/net.h"
#include "bWare/inc/bMath.h"

namespace {

// A shot is read as a line no further out than 60 degrees either side of its
// direction: a player behind the shooter is never in its way.
constexpr int kShotCorridorHalfAngle = 10922;

}  // namespace

bool tPlayer::CalcDistance2ShotCorridor(bVector2& retval)
{
    if (pPuck == nullptr)
        return false;
    const bVector4& at = pPuck->Current().v4Position;
    const tPlayer* carrier = pPuck->pOwner;
    tNet* net = carrier != nullptr ? carrier->GetTheirNet() : nullptr;

    bVector2 v;
    if (net != nullptr) {
        const bVector2 goal = net->GetPositionVector2();
        v = bVector2(goal.x - at.x, goal.y - at.y);
    } else {
        const bVector4& velocity = pPuck->Current().v4Velocity;
        v = bVector2(velocity.x, velocity.y);
    }
    // A puck at rest with nobody on it is going nowhere: there is no line to
    // measure against.
    const float vv = v.x * v.x + v.y * v.y;
    if (!(vv > 0.0f))
        return false;

    const bVector4& me = Current().a.v4Position;
    const bVector2 r(me.x - at.x, me.y - at.y);
    const float along = (r.x * v.x + r.y * v.y) / vv;
    retval = bVector2(v.x * along - r.x, v.y * along - r.y);

    const int off = static_cast<int16_t>(static_cast<unsigned short>(bATan(r.x, r.y) - bATan(v.x, v.y)));
    return std::abs(off) <= kShotCorridorHalfAngle;
}
