// The render library's quaternion: the real part first. Rotations are unit
// quaternions; none of these functions normalise, so a caller that blends
// many times renormalises itself.
#pragma once

struct alignas(16) arQUATERNION {
    float r, i, j, k;
};
static_assert(sizeof(arQUATERNION) == 16, "a quaternion is four floats");

struct bMatrix4x4;

// The Hamilton product a.b (b's rotation applied first). out may be a or b.
void QuaternionMult(arQUATERNION* out, arQUATERNION* a, arQUATERNION* b);
// The conjugate, which is the inverse of a unit quaternion. out may be q.
void QuaternionInverse(arQUATERNION* out, arQUATERNION* q);
// From a (t = 0) to b (t = 1) along the shorter arc. To take that arc b is
// negated in place when it lies in the other hemisphere, so the caller's b
// may change sign. The result is not renormalised.
void QuaternionSphericalLinearInterpolate(arQUATERNION* out, arQUATERNION* a, arQUATERNION* b,
                                          float t);
// The rotation of a unit quaternion as matrix rows; the fourth column and
// row are those of the identity.
void QuaternionToMatrix(bMatrix4x4* m, const arQUATERNION* q);
