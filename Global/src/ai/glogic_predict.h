// Small helpers the goalie's save prediction and save choice share.
#pragma once

#include <cmath>

#include "Global/src/ai/aipuck.h"

// The puck's centre, height and all.
inline bVector3 PuckPosition3(tPuck& puck)
{
    const bVector4& at = puck.Current().v4Position;
    return bVector3(at.x, at.y, at.z);
}

inline float Distance2D(const bVector2& a, const bVector2& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

inline bVector2 Planar(const bVector4& v)
{
    return bVector2(v.x, v.y);
}
