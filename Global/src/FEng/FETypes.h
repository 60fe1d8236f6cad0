// The engine's small value types. Object data blocks, keys and list-box
// cells are made of these, so their layouts are fixed: scripts write them
// field by field at offsets computed from the tracks' sizes.
#pragma once

struct bMatrix4;

struct FEVector2 {
    float x, y;
};
static_assert(sizeof(FEVector2) == 8, "FEVector2 is two floats");

struct FEVector3 {
    float x, y, z;
};
static_assert(sizeof(FEVector3) == 12, "FEVector3 is three floats");

struct FEQuaternion {
    float x, y, z, w;

    // The row-vector rotation matrix of a unit quaternion (translation zero).
    void GetMatrix(bMatrix4* m) const;
};
static_assert(sizeof(FEQuaternion) == 16, "FEQuaternion is four floats");

// a ⊗ b, the Hamilton product: b's rotation applied first, then a's.
FEQuaternion FEQuatMultiply(const FEQuaternion& a, const FEQuaternion& b);

struct FEPoint {
    float h, v;
};
static_assert(sizeof(FEPoint) == 8, "FEPoint is two floats");

struct FERect {
    float left, top, right, bottom;
};
static_assert(sizeof(FERect) == 16, "FERect is four floats");

// Components are kept signed and unclamped: scripts add key differences to a
// base colour and may leave 0..255 on the way. Only the packed form clamps.
struct FEColor {
    int b, g, r, a;

    FEColor() : b(0), g(0), r(0), a(0) {}
    FEColor(int r_, int g_, int b_, int a_) : b(b_), g(g_), r(r_), a(a_) {}
    // 0xAARRGGBB.
    explicit FEColor(unsigned int packed);

    // Each component clamped to 0..255, packed as 0xAARRGGBB.
    operator unsigned int() const;
    FEColor& operator+=(const FEColor& c);
    FEColor operator-(const FEColor& c) const;
    bool operator==(const FEColor& c) const { return b == c.b && g == c.g && r == c.r && a == c.a; }
    // Component product on the 0..1 scale, truncated back to 0..255.
    FEColor Modulate(const FEColor& other) const;
};
static_assert(sizeof(FEColor) == 16, "FEColor is four words, as colour keys store it");
