/*
 * Multiplies matrices and vectors and transposes 3x3 matrices for the physics code, on matrices
 * stored row by row. Each function builds its result in a local and copies it to the output last,
 * so the output may also be an operand.
 */
#include "Global/src/physics/ps2math.h"

void Mult(bMatrix4x4& out, const bMatrix4x4& a, const bMatrix4x4& b) {
    const float* A = &a.m11;
    const float* B = &b.m11;
    float r[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Element (i, j) is row i of a times column j of b, with the sixteen floats addressed
            // in one run from m11. For a row vector, the product therefore applies a first and b
            // second.
            r[4 * i + j] = A[4 * i] * B[j] + A[4 * i + 1] * B[4 + j] + A[4 * i + 2] * B[8 + j] +
                           A[4 * i + 3] * B[12 + j];
        }
    }
    float* O = &out.m11;
    for (int k = 0; k < 16; ++k) {
        O[k] = r[k];
    }
}

void Mult(tMatrix3x3& out, const tMatrix3x3& a, const tMatrix3x3& b) {
    tMatrix3x3 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r.At(i, j) = a.At(i, 0) * b.At(0, j) + a.At(i, 1) * b.At(1, j) + a.At(i, 2) * b.At(2, j);
        }
        // Clears the row's fourth lane, which the product leaves unset, before the whole struct is
        // copied out.
        r.Row(i)[3] = 0.0f;
    }
    out = r;
}

void Mult(bVector4& out, const bVector4& v, const bMatrix4x4& m) {
    bVector4 r;
    r.x = v.x * m.m11 + v.y * m.m21 + v.z * m.m31 + v.w * m.m41;
    r.y = v.x * m.m12 + v.y * m.m22 + v.z * m.m32 + v.w * m.m42;
    r.z = v.x * m.m13 + v.y * m.m23 + v.z * m.m33 + v.w * m.m43;
    r.w = v.x * m.m14 + v.y * m.m24 + v.z * m.m34 + v.w * m.m44;
    out = r;
}

void Mult(bVector4& out, const bVector4& v, const tMatrix3x3& m) {
    bVector4 r;
    r.x = v.x * m.m11 + v.y * m.m21 + v.z * m.m31;
    r.y = v.x * m.m12 + v.y * m.m22 + v.z * m.m32;
    r.z = v.x * m.m13 + v.y * m.m23 + v.z * m.m33;
    r.w = v.w;
    out = r;
}

// Equals the row-vector product with the transposed matrix.
void Mult(bVector4& out, const tMatrix3x3& m, const bVector4& v) {
    bVector4 r;
    r.x = m.m11 * v.x + m.m12 * v.y + m.m13 * v.z;
    r.y = m.m21 * v.x + m.m22 * v.y + m.m23 * v.z;
    r.z = m.m31 * v.x + m.m32 * v.y + m.m33 * v.z;
    r.w = v.w;
    out = r;
}

void Transpose(tMatrix3x3& out, const tMatrix3x3& in) {
    tMatrix3x3 r;
    r.m11 = in.m11; r.m12 = in.m21; r.m13 = in.m31; r.pad1 = 0.0f;
    r.m21 = in.m12; r.m22 = in.m22; r.m23 = in.m32; r.pad2 = 0.0f;
    r.m31 = in.m13; r.m32 = in.m23; r.m33 = in.m33; r.pad3 = 0.0f;
    out = r;
}
