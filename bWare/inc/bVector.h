// The base library's vector and matrix value types. Everything is single
// precision. Matrices are used with row vectors: a point is multiplied on the
// left (p' = p x M) and the fourth row carries the translation.
#pragma once

struct bVector2 {
    float x, y;

    bVector2() {}
    bVector2(float x_, float y_) : x(x_), y(y_) {}
};

// Four floats so that a vector fills one vector-unit register; the fourth is
// padding that copies and arithmetic never touch, which is why the copy
// operations are written out rather than defaulted.
struct bVector3 {
    float x, y, z, pad;

    // Left uninitialised on purpose: arrays of vectors are filled after they are made.
    bVector3() {}
    bVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_), pad(0.0f) {}
    bVector3(const bVector3& v) : x(v.x), y(v.y), z(v.z) {}
    bVector3& operator=(const bVector3& v) {
        x = v.x;
        y = v.y;
        z = v.z;
        return *this;
    }

    bVector3 operator+(const bVector3& v) const { return bVector3(x + v.x, y + v.y, z + v.z); }
    bVector3 operator-(const bVector3& v) const { return bVector3(x - v.x, y - v.y, z - v.z); }
};
static_assert(sizeof(bVector3) == 16, "bVector3 is four floats");

// Positions carry w = 1, directions w = 0.
struct alignas(16) bVector4 {
    float x, y, z, w;

    bVector4() {}
    bVector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};
static_assert(sizeof(bVector4) == 16, "bVector4 is four floats");

// Element (row r, column c) is row r's component c; row 3 is the translation.
struct bMatrix4 {
    bVector4 v0, v1, v2, v3;

    bVector4& operator[](int row) { return (&v0)[row]; }
    const bVector4& operator[](int row) const { return (&v0)[row]; }
};
static_assert(sizeof(bMatrix4) == 64, "bMatrix4 is sixteen floats");

// The same layout with named elements, row by row.
struct alignas(16) bMatrix4x4 {
    float m11, m12, m13, m14;
    float m21, m22, m23, m24;
    float m31, m32, m33, m34;
    float m41, m42, m43, m44;
};
static_assert(sizeof(bMatrix4x4) == 64, "bMatrix4x4 is sixteen floats");

// An angle is 16 bits: 65536 units to the turn (see bMath.h).
struct bPolar {
    float r;
    unsigned short a;
};

// (FLT_MAX, FLT_MAX, FLT_MAX): the starting point of a search for a minimum.
extern bVector3 bVector3FLT_MAX;
// (0, 0, 0, 1): the origin as a position.
extern bVector4 bUnitVector4;

float bDistBetween(const bVector3* a, const bVector3* b);
// A zero-length source gives the +x axis, so callers always get a unit vector.
bVector2* bNormalize(bVector2* dst, const bVector2* src);
bVector3* bNormalize(bVector3* dst, const bVector3* src);
// dst = a + b * s.
bVector2* bScaleAdd(bVector2* dst, const bVector2* a, const bVector2* b, float s);
// True when every component differs by no more than the tolerance.
bool bEqual(const bVector3* a, const bVector3* b, float tolerance);
// dst = a x b. dst may be a or b.
bVector3* bCross(bVector3* dst, const bVector3* a, const bVector3* b);
