// Vector arithmetic for the people's and their equipment's generated meshes.
#pragma once

#include <cmath>

#include "tools/mkdisc/SkaterAnimations.h"

namespace peoplevec {

using biped::Vec3;

inline Vec3 Add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Vec3 Sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec3 Scale(const Vec3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// A vector of (next to) no length is kept as it is.
inline Vec3 Unit(const Vec3& a)
{
    const double n = std::sqrt(Dot(a, a));
    return n > 1e-12 ? Scale(a, 1 / n) : a;
}

} // namespace peoplevec
