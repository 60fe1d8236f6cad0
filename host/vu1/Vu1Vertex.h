// What the geometry programs share: matrices read from data memory, the
// vector unit's conversions to GS register values, and one vertex written in
// register form (ST, RGBAQ, XYZ2 or XYZF2), whether it came from the strip
// or was made by the clipper.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "host/vu1/Vu1.h"
#include "host/vu1/Vu1Clip.h"

struct Vu1Matrix {
    float m[4][4];
};

// The four quadwords at `address`, one row each. Inline: every strip reads
// its matrices afresh.
inline Vu1Matrix vu1ReadMatrix(uint32_t address)
{
    Vu1Matrix out;
    for (uint32_t r = 0; r < 4; ++r)
        std::memcpy(out.m[r], vu1Float(address + r), 16);
    return out;
}

// out = in x m (row vector), every column at once: each lane adds its four
// products first row first, in[0] x m[0][c] + ... + in[3] x m[3][c], so the
// result is that sum's to the bit.
inline __m128 vu1TransformLanes(__m128 in, const Vu1Matrix& m)
{
    __m128 out = _mm_mul_ps(_mm_shuffle_ps(in, in, _MM_SHUFFLE(0, 0, 0, 0)), _mm_loadu_ps(m.m[0]));
    out = _mm_add_ps(out, _mm_mul_ps(_mm_shuffle_ps(in, in, _MM_SHUFFLE(1, 1, 1, 1)), _mm_loadu_ps(m.m[1])));
    out = _mm_add_ps(out, _mm_mul_ps(_mm_shuffle_ps(in, in, _MM_SHUFFLE(2, 2, 2, 2)), _mm_loadu_ps(m.m[2])));
    return _mm_add_ps(out, _mm_mul_ps(_mm_shuffle_ps(in, in, _MM_SHUFFLE(3, 3, 3, 3)), _mm_loadu_ps(m.m[3])));
}

inline void vu1Transform(float out[4], const float in[4], const Vu1Matrix& m)
{
    _mm_storeu_ps(out, vu1TransformLanes(_mm_loadu_ps(in), m));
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

// A clipped corner's X, Y and Z words (see vu1WriteVertex).
void vu1WriteClippedPosition(uint32_t* xyz, const float* v, float q, Vu1Depth depth);

// One vertex in register form from its attributes. `clipped`: a corner the
// clipper made, whose screen position is kept inside the 16-bit field.
// Inline, as every strip vertex is written through it: the divides by W and
// the conversions are done a vector at a time, each lane as vu1ToFixed4 and
// the plain products would give it.
inline void vu1WriteVertex(uint32_t* stq, uint32_t* rgba, uint32_t* xyz, const float* v, bool draws, bool clipped,
                           Vu1Depth depth)
{
    static_assert(VU1_Q == VU1_S + 2 && VU1_RED == VU1_S + 3, "S, T and Q lie together, red after them");
    static_assert(VU1_SCREEN_Z == VU1_SCREEN_X + 2, "the screen position lies together");
    const float q = v[VU1_SCREEN_W] != 0.0f ? 1.0f / v[VU1_SCREEN_W] : 0.0f;
    const __m128 qs = _mm_set1_ps(q);
    // S, T and Q times q; the fourth lane (red's product) becomes the 0 word.
    const __m128 keepThree = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    _mm_storeu_ps(reinterpret_cast<float*>(stq), _mm_and_ps(_mm_mul_ps(_mm_loadu_ps(v + VU1_S), qs), keepThree));
    // Colour channels, 0 to 255, truncated: MAXPS gives 0 for a NaN and
    // anything not above 0, MINPS clamps at 255. (A program that has just
    // worked out the colour stores all four in one go, so this load takes
    // them straight from that store.)
    static_assert(VU1_ALPHA == VU1_RED + 3, "red, green, blue and alpha lie together");
    const __m128 channels = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(v + VU1_RED), _mm_setzero_ps()), _mm_set1_ps(255.0f));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgba), _mm_cvttps_epi32(channels));
    const uint32_t last = draws ? 0u : VU1_NO_DRAWING;
    if (clipped) {
        vu1WriteClippedPosition(xyz, v, q, depth);
        xyz[3] = last;
        return;
    }
    // X, Y and Z times q, then FTOI4: truncation gives 0x80000000 for a NaN
    // and for anything out of range; at or above the largest float below
    // 2^31 the hardware saturates to 0x7FFFFFFF instead.
    const __m128 divided = _mm_mul_ps(_mm_loadu_ps(v + VU1_SCREEN_X), qs);
    const __m128 scaled = _mm_mul_ps(divided, _mm_set1_ps(16.0f));
    const __m128i high = _mm_castps_si128(_mm_cmpge_ps(scaled, _mm_set1_ps(2147483520.0f)));
    const __m128i fixed = _mm_or_si128(_mm_andnot_si128(high, _mm_cvttps_epi32(scaled)),
                                       _mm_and_si128(high, _mm_set1_epi32(0x7FFFFFFF)));
    alignas(16) uint32_t words[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(words), fixed);
    xyz[0] = words[0] & 0xFFFFu;
    xyz[1] = words[1] & 0xFFFFu;
    const float z = _mm_cvtss_f32(_mm_shuffle_ps(divided, divided, _MM_SHUFFLE(2, 2, 2, 2)));
    if (depth == Vu1Depth::Full32)
        xyz[2] = vu1ToDepth(z);
    else
        xyz[2] = z > 0.0f ? words[2] & 0x0FFFFFF0u : 0u;
    xyz[3] = last;
}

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
    Vu1ClipVertex& Next() { return recent_[slot_]; }
    // Once the record is filled: whether the strip draws the triangle this
    // vertex ends (never for a vertex that closes none); a crossing one is
    // clipped into the list. Inline: it runs once a vertex, and a triangle
    // to cut is rare.
    bool Close(bool noDrawing)
    {
        const uint32_t i = count_++;
        const uint32_t slot = slot_;
        slot_ = slot == 2 ? 0 : slot + 1;
        const uint32_t code = vu1ClipOutcode(recent_[slot].clip);
        const bool in = code == 0;
        const bool draws = !noDrawing && in && inside_[0] && inside_[1];
        inside_[1] = inside_[0];
        inside_[0] = in;
        outcode_[slot] = code;
        // The triangle this vertex ends: drawn by the strip when wholly
        // inside, dropped when wholly beyond one face, else clipped.
        if (i >= 2 && !noDrawing && clip_ &&
            vu1ClipClassify(outcode_[0], outcode_[1], outcode_[2]) == Vu1ClipClass::Crossing)
            Cut(slot);
        return draws;
    }
    // Sends the clipped triangles, if any.
    void Kick() { list_.kick(); }

private:
    // Clips the triangle the vertex in `slot` ends into the list.
    void Cut(uint32_t slot);

    Vu1TriangleList list_;
    bool clip_;
    Vu1Depth depth_;
    Vu1ClipVertex recent_[3];
    uint32_t outcode_[3] = {0, 0, 0};
    bool inside_[2] = {true, true};
    uint32_t count_ = 0;
    uint32_t slot_ = 0;   // count_ % 3: where the next vertex goes
};
