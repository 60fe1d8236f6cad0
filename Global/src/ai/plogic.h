// What the player-logic files share about where things are: a body's place
// and motion on the ice, lines seen from a side, and the regular match whose
// rules they read.
#pragma once

#include "Global/src/ai/Game.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/phobject/PhysicsBiped.h"

namespace plogic {

inline bVector2 Planar(tPhysicsBiped& body)
{
    const bVector4& at = body.Current().a.v4Position;
    return bVector2(at.x, at.y);
}

inline bVector2 PlanarVelocity(tPhysicsBiped& body)
{
    const bVector4& v = body.Current().b.v4Velocity;
    return bVector2(v.x, v.y);
}

// The zone the position table gives a player; one it does not hold is
// placed from where he stands.
inline int ZoneOf(tPlayer& p)
{
    if (pVtab != nullptr && pVtab->IsRegistered(p.m_VThandle))
        return pVtab->GetZoneEntry(p.m_VThandle);
    return GetZoneFromV2(Planar(p));
}

// The pressure he feels (a distance: the larger, the freer he is), worked
// out again once stale, and its level from 0 (nobody near) to 4 (closed
// down), each bound belonging to the lower level.
inline float CurrentPressure(tPlayer& p)
{
    if (p.m_fLastPCalc < gfRealTime)
        p.CalcPressure();
    return p.m_nPressure;
}
inline int PressureLevel(float distance)
{
    if (distance > P_SLIGHT_DIST)
        return 0;
    if (distance > P_LOW_DIST)
        return 1;
    if (distance > P_MED_DIST)
        return 2;
    if (distance > P_HIGH_DIST)
        return 3;
    return 4;
}

// Distance and bearing from a player to another player, the puck or a net.
inline bPolar EntryToPlayer(tPlayer* from, tPlayer* to)
{
    return EntryBetween(from->m_VThandle, Planar(*from), to->m_VThandle, Planar(*to));
}
inline bPolar EntryToPuck(tPlayer* from, tPuck* puck)
{
    const bVector4& at = puck->Current().v4Position;
    return EntryBetween(from->m_VThandle, Planar(*from), puck->m_VThandle, bVector2(at.x, at.y));
}
inline bPolar EntryToNet(tPlayer* from, tNet* net)
{
    return EntryBetween(from->m_VThandle, Planar(*from), net->m_VThandle, net->GetPositionVector2());
}

// y seen from a side attacking along `direction` (+1 or -1): past v
// towards the end it attacks.
inline bool Beyond(float y, int direction, float v) { return static_cast<float>(direction) * y > v; }

using ::RegularMatch;

}  // namespace plogic
