/*
 * Converts between rotation matrices and quaternions, blends and multiplies quaternions, and
 * builds or splits 4x4 transforms. The translation sits in the fourth row and scale acts on whole
 * rows, which suits row vectors multiplied from the left. Both matrix-to-quaternion overloads feed
 * one element-wise helper, and the 4x4 quaternion-to-matrix form widens the 3x3 result. The
 * conversions expect orthonormal rotations and unit quaternions without checking for them, so a
 * quaternion that has drifted needs Normalize first.
 */
#include "Global/src/physics/Pmath.h"

#include <cmath>

#include "bWare/inc/bMath.h"

void tMatrix3x3::SetIdentity() {
    m11 = 1.0f; m12 = 0.0f; m13 = 0.0f; pad1 = 0.0f;
    m21 = 0.0f; m22 = 1.0f; m23 = 0.0f; pad2 = 0.0f;
    m31 = 0.0f; m32 = 0.0f; m33 = 1.0f; pad3 = 0.0f;
}

void tMatrix3x3::SetZero() {
    m11 = 0.0f; m12 = 0.0f; m13 = 0.0f; pad1 = 0.0f;
    m21 = 0.0f; m22 = 0.0f; m23 = 0.0f; pad2 = 0.0f;
    m31 = 0.0f; m32 = 0.0f; m33 = 0.0f; pad3 = 0.0f;
}

void Normalize(tQuaternion& q) {
    float len = std::sqrt(q.q0 * q.q0 + q.q1 * q.q1 + q.q2 * q.q2 + q.q3 * q.q3);
    // The negated comparison also catches a NaN length, which a test for len <= 0 would let
    // through to the divisions.
    if (!(len > 0.0f)) {
        return;
    }
    q.q0 /= len;
    q.q1 /= len;
    q.q2 /= len;
    q.q3 /= len;
}

// Both matrix forms share the element naming m11..m33.
static void RotationToQuaternion(tQuaternion& q, float m11, float m12, float m13, float m21,
                                 float m22, float m23, float m31, float m32, float m33) {
    // For a unit quaternion the trace is 4*q0*q0 - 1, so s is 2*q0 and each difference of mirrored
    // elements is 4*q0 times a vector component. A quarter turn with m12 = -1, m21 = 1, m33 = 1
    // has t = 1, s = 1.414 and f = 0.354, giving q0 = q3 = 0.707.
    float t = m11 + m22 + m33;
    if (t >= 0.0f) {
        float s = std::sqrt(1.0f + t);
        float f = 0.5f / s;
        q.q0 = s * 0.5f;
        q.q1 = f * (m32 - m23);
        q.q2 = f * (m13 - m31);
        q.q3 = f * (m21 - m12);
        return;
    }
    // With a negative trace q0 is small and may be 0, so it can't be the divisor. Solving first
    // for the component with the largest diagonal element keeps the root above 1. A half turn with
    // diagonal (-1, -1, 1) picks 2: s = 2, q3 = 1 and the rest 0.
    int largest = 0;
    if (m22 > m11) {
        largest = 1;
    }
    if (m33 > (largest == 1 ? m22 : m11)) {
        largest = 2;
    }
    if (largest == 0) {
        float s = std::sqrt(1.0f + m11 - m22 - m33);
        float f = 0.5f / s;
        q.q1 = s * 0.5f;
        q.q2 = f * (m12 + m21);
        q.q3 = f * (m31 + m13);
        q.q0 = f * (m32 - m23);
    } else if (largest == 1) {
        float s = std::sqrt(1.0f + m22 - m33 - m11);
        float f = 0.5f / s;
        q.q2 = s * 0.5f;
        q.q1 = f * (m12 + m21);
        q.q3 = f * (m23 + m32);
        q.q0 = f * (m13 - m31);
    } else {
        float s = std::sqrt(1.0f + m33 - m11 - m22);
        float f = 0.5f / s;
        q.q3 = s * 0.5f;
        q.q1 = f * (m31 + m13);
        q.q2 = f * (m23 + m32);
        q.q0 = f * (m21 - m12);
    }
}

void MatrixToQuaternion(tQuaternion& q, const bMatrix4x4& m) {
    RotationToQuaternion(q, m.m11, m.m12, m.m13, m.m21, m.m22, m.m23, m.m31, m.m32, m.m33);
}

void MatrixToQuaternion(tQuaternion& q, const tMatrix3x3& m) {
    RotationToQuaternion(q, m.m11, m.m12, m.m13, m.m21, m.m22, m.m23, m.m31, m.m32, m.m33);
}

// The formula relies on a unit q: (0, 0, 0, 1) gives m11 = -1, but (0, 0, 0, 2) would give -7.
void QuaternionToMatrix(tMatrix3x3& m, const tQuaternion& q) {
    float w = q.q0, x = q.q1, y = q.q2, z = q.q3;
    m.m11 = 1.0f - 2.0f * (y * y + z * z);
    m.m12 = 2.0f * (x * y - w * z);
    m.m13 = 2.0f * (x * z + w * y);
    m.pad1 = 0.0f;
    m.m21 = 2.0f * (x * y + w * z);
    m.m22 = 1.0f - 2.0f * (x * x + z * z);
    m.m23 = 2.0f * (y * z - w * x);
    m.pad2 = 0.0f;
    m.m31 = 2.0f * (x * z - w * y);
    m.m32 = 2.0f * (y * z + w * x);
    m.m33 = 1.0f - 2.0f * (x * x + y * y);
    m.pad3 = 0.0f;
}

void QuaternionToMatrix(bMatrix4x4& m, const tQuaternion& q) {
    tMatrix3x3 r;
    QuaternionToMatrix(r, q);
    m.m11 = r.m11; m.m12 = r.m12; m.m13 = r.m13; m.m14 = 0.0f;
    m.m21 = r.m21; m.m22 = r.m22; m.m23 = r.m23; m.m24 = 0.0f;
    m.m31 = r.m31; m.m32 = r.m32; m.m33 = r.m33; m.m34 = 0.0f;
    m.m41 = 0.0f;  m.m42 = 0.0f;  m.m43 = 0.0f;  m.m44 = 1.0f;
}

void LerpQuaternions(tQuaternion& out, const tQuaternion& a, const tQuaternion& b, float t) {
    tQuaternion from = a;
    float dot = a.q0 * b.q0 + a.q1 * b.q1 + a.q2 * b.q2 + a.q3 * b.q3;
    // q and -q are the same rotation, so flipping a changes only the path. From (1, 0, 0, 0) to
    // (-0.8, 0.6, 0, 0) the dot is -0.8; halfway from the flipped start lies (-0.9, 0.3, 0, 0),
    // which Normalize stretches to (-0.949, 0.316, 0, 0).
    if (dot < 0.0f) {
        from = tQuaternion(-a.q0, -a.q1, -a.q2, -a.q3);
    }
    out.q0 = from.q0 + t * (b.q0 - from.q0);
    out.q1 = from.q1 + t * (b.q1 - from.q1);
    out.q2 = from.q2 + t * (b.q2 - from.q2);
    out.q3 = from.q3 + t * (b.q3 - from.q3);
    Normalize(out);
}

void Mult(tQuaternion& out, const tQuaternion& a, const tQuaternion& b) {
    // The product is built in a local because each component reads all of a and b, and out may be
    // either of them.
    tQuaternion r;
    r.q0 = a.q0 * b.q0 - (a.q1 * b.q1 + a.q2 * b.q2 + a.q3 * b.q3);
    r.q1 = a.q0 * b.q1 + b.q0 * a.q1 + (a.q2 * b.q3 - a.q3 * b.q2);
    r.q2 = a.q0 * b.q2 + b.q0 * a.q2 + (a.q3 * b.q1 - a.q1 * b.q3);
    r.q3 = a.q0 * b.q3 + b.q0 * a.q3 + (a.q1 * b.q2 - a.q2 * b.q1);
    out = r;
}

void RecomposeMatrix(bMatrix4x4& m, const tMatrix3x3& r, const bVector3& t) {
    m.m11 = r.m11; m.m12 = r.m12; m.m13 = r.m13; m.m14 = 0.0f;
    m.m21 = r.m21; m.m22 = r.m22; m.m23 = r.m23; m.m24 = 0.0f;
    m.m31 = r.m31; m.m32 = r.m32; m.m33 = r.m33; m.m34 = 0.0f;
    m.m41 = t.x;   m.m42 = t.y;   m.m43 = t.z;   m.m44 = 1.0f;
}

void RecomposeMatrix(bMatrix4x4& m, const tMatrix3x3& r, const bVector3& scale, const bVector3& t) {
    RecomposeMatrix(m, r, t);
    // Scaling rows after the rotation is in place stretches along the body's own axes, before the
    // rotation is applied to a row vector.
    m.m11 *= scale.x; m.m12 *= scale.x; m.m13 *= scale.x;
    m.m21 *= scale.y; m.m22 *= scale.y; m.m23 *= scale.y;
    m.m31 *= scale.z; m.m32 *= scale.z; m.m33 *= scale.z;
}

void DecomposeMatrix(tMatrix3x3& r, bVector3& scale, bVector3& t, const bMatrix4x4& m) {
    // Each row is a unit axis times its scale, so its length recovers the scale: a row (0, 2, 0)
    // gives 2 and the axis (0, 1, 0). Lengths aren't negative, so a mirrored axis keeps its sign
    // in r.
    scale.x = std::sqrt(m.m11 * m.m11 + m.m12 * m.m12 + m.m13 * m.m13);
    scale.y = std::sqrt(m.m21 * m.m21 + m.m22 * m.m22 + m.m23 * m.m23);
    scale.z = std::sqrt(m.m31 * m.m31 + m.m32 * m.m32 + m.m33 * m.m33);
    r.m11 = m.m11 / scale.x; r.m12 = m.m12 / scale.x; r.m13 = m.m13 / scale.x; r.pad1 = 0.0f;
    r.m21 = m.m21 / scale.y; r.m22 = m.m22 / scale.y; r.m23 = m.m23 / scale.y; r.pad2 = 0.0f;
    r.m31 = m.m31 / scale.z; r.m32 = m.m32 / scale.z; r.m33 = m.m33 / scale.z; r.pad3 = 0.0f;
    t.x = m.m41;
    t.y = m.m42;
    t.z = m.m43;
}

void SphericalToRectangular(bVector3* out, tSphericalVector& s) {
    // Elevation is measured from the xy plane: its cosine shortens the horizontal part, and its
    // sine gives the height.
    float ct = bCos(s.theta);
    out->x = s.rho * ct * bCos(s.phi);
    out->y = s.rho * ct * bSin(s.phi);
    out->z = s.rho * bSin(s.theta);
}

void RadiiOfGyration_SolidCylinderZ(bVector3& out, float length, float radius) {
    // These are squared radii, to be multiplied by the mass for moments of inertia. Length 6 and
    // radius 2 give 1 + 3 = 4 across and 2 along the axis.
    float across = radius * radius / 4.0f + length * length / 12.0f;
    out.x = across;
    out.y = across;
    out.z = radius * radius / 2.0f;
}
