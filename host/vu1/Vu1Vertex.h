// What the geometry programs share: matrices read from data memory, the
// vector unit's conversions to GS register values, and one vertex written in
// register form (ST, RGBAQ, XYZ2 or XYZF2), whether it came from the strip
// or was made by the clipper.
#pragma once

#include <cstdint>
#include <cstring>

#include "host/vu1/Vu1Clip.h"

struct Vu1Matrix {
    float m[4][4];
};

// The four quadwords at `address`, one row each.
Vu1Matrix vu1ReadMatrix(uint32_t address);

// out = in x m (row vector).
inline void vu1Transform(float out[4], const float in[4], const Vu1Matrix& m)
{
    for (int c = 0; c < 4; ++c)
        out[c] = in[0] * m.m[0][c] + in[1] * m.m[1][c] + in[2] * m.m[2][c] + in[3] * m.m[3][c];
}

inline uint32_t vu1FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

inline float vu1BitsFloat(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// FTOI4: 12.4 fixed point, truncating and saturating as the hardware's
// conversion does.
uint32_t vu1ToFixed4(float value);
// FTOI0 of a depth, kept within the 32 bits of the Z register.
uint32_t vu1ToDepth(float value);

// The attributes a vertex carries into the clipper: the screen position
// before the divide, the texture coordinates before the divide, the colour
// (unclamped) and alpha.
enum Vu1Attribute {
    VU1_SCREEN_X, VU1_SCREEN_Y, VU1_SCREEN_Z, VU1_SCREEN_W, VU1_S, VU1_T, VU1_Q,
    VU1_RED, VU1_GREEN, VU1_BLUE, VU1_ALPHA, VU1_ATTRIBUTES
};
static_assert(VU1_ATTRIBUTES <= VU1_CLIP_MAX_ATTRIBUTES, "the clipper carries every attribute");

// The depth a program writes: XYZF2's 24 bits (the rigid models) or XYZ2's
// 32 (the arena).
enum class Vu1Depth { Fog24, Full32 };

// Bit 15 of a vertex's last word: the vertex closes no triangle.
constexpr uint32_t VU1_NO_DRAWING = 0x8000u;

// One vertex in register form from its attributes. `clipped`: a corner the
// clipper made, whose screen position is kept inside the 16-bit field.
void vu1WriteVertex(uint32_t* stq, uint32_t* rgba, uint32_t* xyz, const float* v, bool draws, bool clipped,
                    Vu1Depth depth);

// A triangle that crosses the clip cube: the part inside, as a fan in the
// triangle list (ST, RGBAQ and XYZ registers).
void vu1DrawClipped(const Vu1ClipVertex& a, const Vu1ClipVertex& b, const Vu1ClipVertex& c, Vu1TriangleList& list,
                    Vu1Depth depth);

// Follows a strip through a program: the vertices' clip-space positions and
// attributes, which triangle each vertex ends, whether the strip draws it
// (all three corners inside the clip cube) and, for one that crosses the
// cube, its inside part added to a triangle list sent after the strip.
class Vu1StripClipper {
public:
    // The triangle list's tag is the strip's own (or the program's split
    // tag); `clip` false drops crossing triangles instead.
    Vu1StripClipper(const uint32_t* tag, bool clip, Vu1Depth depth);

    // The record for the next vertex, to be filled with its clip-space
    // position and its attributes.
    Vu1ClipVertex& Next();
    // Once the record is filled: whether the strip draws the triangle this
    // vertex ends (never for a vertex that closes none); a crossing one is
    // clipped into the list.
    bool Close(bool noDrawing);
    // Sends the clipped triangles, if any.
    void Kick() { list_.kick(); }

private:
    Vu1TriangleList list_;
    bool clip_;
    Vu1Depth depth_;
    Vu1ClipVertex recent_[3];
    uint32_t outcode_[3] = {0, 0, 0};
    bool inside_[2] = {true, true};
    uint32_t count_ = 0;
};
