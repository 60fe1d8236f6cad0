/*
 * Does the arithmetic on colours and quaternions. Sums and differences of colours stay unclamped,
 * so a key difference may be negative; packing and modulating clamp their inputs through one
 * shared helper.
 */
#include "Global/src/FEng/FETypes.h"

namespace {
int Clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}
}  // namespace

FEColor::FEColor(unsigned int packed)
    : b(static_cast<int>(packed & 0xFF)), g(static_cast<int>((packed >> 8) & 0xFF)),
      r(static_cast<int>((packed >> 16) & 0xFF)), a(static_cast<int>((packed >> 24) & 0xFF))
{
}

FEColor::operator unsigned int() const
{
    // Clamping comes before the shifts, so a red of 300 packs as 0xFF instead of carrying into the
    // alpha bits.
    return (static_cast<unsigned int>(Clamp255(a)) << 24) | (static_cast<unsigned int>(Clamp255(r)) << 16) |
           (static_cast<unsigned int>(Clamp255(g)) << 8) | static_cast<unsigned int>(Clamp255(b));
}

FEColor& FEColor::operator+=(const FEColor& c)
{
    b += c.b;
    g += c.g;
    r += c.r;
    a += c.a;
    return *this;
}

FEColor FEColor::operator-(const FEColor& c) const
{
    FEColor d;
    d.b = b - c.b;
    d.g = g - c.g;
    d.r = r - c.r;
    d.a = a - c.a;
    return d;
}

FEColor FEColor::Modulate(const FEColor& other) const
{
    // 1/255 as the single-precision constant the colour maths has always used.
    const float inv = 0.003921569f;
    auto mod = [inv](int c1, int c2) {
        float f1 = static_cast<float>(Clamp255(c1)) * inv;
        float f2 = static_cast<float>(Clamp255(c2)) * inv;
        float p = f1 * f2;
        // The cast drops the fraction: 128 with 128 gives about 64.25, stored as 64.
        return static_cast<int>(255.0f * p);
    };
    FEColor m;
    m.b = mod(b, other.b);
    m.g = mod(g, other.g);
    m.r = mod(r, other.r);
    m.a = mod(a, other.a);
    return m;
}

FEQuaternion FEQuatMultiply(const FEQuaternion& a, const FEQuaternion& b)
{
    FEQuaternion q;
    q.w = a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z);
    // The bracketed part is the cross product of a and b, which changes sign when they are
    // swapped, so argument order matters.
    q.x = a.w * b.x + b.w * a.x + (a.y * b.z - a.z * b.y);
    q.y = a.w * b.y + b.w * a.y + (a.z * b.x - a.x * b.z);
    q.z = a.w * b.z + b.w * a.z + (a.x * b.y - a.y * b.x);
    return q;
}
