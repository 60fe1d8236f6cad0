// Quaternions, 3x3 rotation matrices and the composition of transforms for
// the physics bodies. A quaternion keeps its scalar part first.
#pragma once

#include "bWare/inc/bVector.h"

// q0 is the scalar part; (q1, q2, q3) the vector part (x, y, z).
struct alignas(16) tQuaternion {
    float q0, q1, q2, q3;

    tQuaternion() {}
    tQuaternion(float a, float b, float c, float d) : q0(a), q1(b), q2(c), q3(d) {}
};
static_assert(sizeof(tQuaternion) == 16, "a quaternion fills one vector register");

// Three rows of four floats so that each row is one vector register; the pad
// words carry nothing.
struct alignas(16) tMatrix3x3 {
    float m11, m12, m13, pad1;
    float m21, m22, m23, pad2;
    float m31, m32, m33, pad3;

    float* Row(int i) { return &m11 + 4 * i; }
    const float* Row(int i) const { return &m11 + 4 * i; }
    float& At(int i, int j) { return (&m11)[4 * i + j]; }
    float At(int i, int j) const { return (&m11)[4 * i + j]; }
    void SetIdentity();
    void SetZero();
};
static_assert(sizeof(tMatrix3x3) == 48, "three rows of four floats");

// Angles are 16-bit: 65536 units to the turn.
struct tSphericalVector {
    unsigned short phi;    // azimuth
    unsigned short theta;  // elevation
    float rho;
};

// Divides by the length; a length of 0 or less leaves q as it was.
void Normalize(tQuaternion& q);
void MatrixToQuaternion(tQuaternion& q, const bMatrix4x4& m);
void MatrixToQuaternion(tQuaternion& q, const tMatrix3x3& m);
void QuaternionToMatrix(tMatrix3x3& m, const tQuaternion& q);
// The fourth column is 0 and the fourth row (0, 0, 0, 1).
void QuaternionToMatrix(bMatrix4x4& m, const tQuaternion& q);
// Takes the shorter way round: a is negated when a . b < 0.
void LerpQuaternions(tQuaternion& out, const tQuaternion& a, const tQuaternion& b, float t);
// The Hamilton product a (x) b. out may be a or b.
void Mult(tQuaternion& out, const tQuaternion& a, const tQuaternion& b);

void RecomposeMatrix(bMatrix4x4& m, const tMatrix3x3& r, const bVector3& t);
void RecomposeMatrix(bMatrix4x4& m, const tMatrix3x3& r, const bVector3& scale, const bVector3& t);
// The inverse of the four-argument RecomposeMatrix; a row of zero length
// divides by zero, so callers pass rotation-and-scale matrices only.
void DecomposeMatrix(tMatrix3x3& r, bVector3& scale, bVector3& t, const bMatrix4x4& m);

void SphericalToRectangular(bVector3* out, tSphericalVector& s);
// Inertia per unit mass of a solid cylinder along z.
void RadiiOfGyration_SolidCylinderZ(bVector3& out, float length, float radius);
