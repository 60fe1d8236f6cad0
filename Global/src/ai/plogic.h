// What the player-logic files share about where things are: a body's place
// and motion on the ice, lines seen from a side, and the regular match whose
// rules they read.
#pragma once

#include "Global/src/ai/Game.h"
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

// y seen from a side attacking along `direction` (+1 or -1): past v
// towards the end it attacks.
inline bool Beyond(float y, int direction, float v) { return static_cast<float>(direction) * y > v; }

// The match when it is the regular one, whose rule switches apply; null in
// the hockey school or outside a match.
inline tNormalGame* RegularMatch()
{
    if (pTheGame == nullptr || pTheGame->GetGameType() != GT_NORMAL)
        return nullptr;
    return static_cast<tNormalGame*>(pTheGame);
}

}  // namespace plogic
