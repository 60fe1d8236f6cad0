#include "host/vu1/Vu1Vertex.h"

#include <emmintrin.h>

#include "host/vu1/Vu1.h"

Vu1Matrix vu1ReadMatrix(uint32_t address)
{
    Vu1Matrix out;
    for (uint32_t r = 0; r < 4; ++r)
        std::memcpy(out.m[r], vu1Float(address + r), 16);
    return out;
}

uint32_t vu1ToFixed4(float value)
{
    const float scaled = value * 16.0f;
    if (!(scaled > -2147483648.0f))
        return 0x80000000u;
    if (scaled >= 2147483520.0f)
        return 0x7FFFFFFFu;
    return static_cast<uint32_t>(static_cast<int32_t>(scaled));
}

uint32_t vu1ToDepth(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 4294967040.0f)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(value);
}

namespace {

// A screen coordinate of a clipped corner in 12.4 fixed point. The outer
// clip cube spans the whole 4096-pixel drawing space, so a corner cut on its
// right or bottom face lands on 4096.0, one past the last position the
// 16-bit field holds: keep it (and any rounding below 0) in range rather
// than let it wrap to the other side.
uint32_t ClippedFixed4(float value)
{
    const float scaled = value * 16.0f;
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 65535.0f ? 0xFFFFu : static_cast<uint32_t>(scaled);
}

} // namespace

void vu1WriteVertex(uint32_t* stq, uint32_t* rgba, uint32_t* xyz, const float* v, bool draws, bool clipped,
                    Vu1Depth depth)
{
    const float q = v[VU1_SCREEN_W] != 0.0f ? 1.0f / v[VU1_SCREEN_W] : 0.0f;
    stq[0] = vu1FloatBits(v[VU1_S] * q);
    stq[1] = vu1FloatBits(v[VU1_T] * q);
    stq[2] = vu1FloatBits(v[VU1_Q] * q);
    stq[3] = 0;
    // Colour channels, 0 to 255, truncated: MAXPS gives 0 for a NaN and
    // anything not above 0, MINPS clamps at 255. (A program that has just
    // worked out the colour stores all four in one go, so this load takes
    // them straight from that store.)
    static_assert(VU1_ALPHA == VU1_RED + 3, "red, green, blue and alpha lie together");
    const __m128 channels = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(v + VU1_RED), _mm_setzero_ps()), _mm_set1_ps(255.0f));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgba), _mm_cvttps_epi32(channels));
    if (clipped) {
        xyz[0] = ClippedFixed4(v[VU1_SCREEN_X] * q);
        xyz[1] = ClippedFixed4(v[VU1_SCREEN_Y] * q);
    } else {
        xyz[0] = vu1ToFixed4(v[VU1_SCREEN_X] * q) & 0xFFFFu;
        xyz[1] = vu1ToFixed4(v[VU1_SCREEN_Y] * q) & 0xFFFFu;
    }
    const float z = v[VU1_SCREEN_Z] * q;
    if (depth == Vu1Depth::Full32)
        xyz[2] = vu1ToDepth(z);
    else
        xyz[2] = z > 0.0f ? vu1ToFixed4(z) & 0x0FFFFFF0u : 0u;
    xyz[3] = draws ? 0u : VU1_NO_DRAWING;
}

void vu1DrawClipped(const Vu1ClipVertex& a, const Vu1ClipVertex& b, const Vu1ClipVertex& c, Vu1TriangleList& list,
                    Vu1Depth depth)
{
    Vu1ClipVertex polygon[VU1_CLIP_MAX_POLYGON];
    const int corners = vu1ClipTriangle(a, b, c, VU1_ATTRIBUTES, polygon);
    for (int i = 0; i < corners; ++i)
        if (!(polygon[i].attr[VU1_SCREEN_W] > 0.0f))
            return;   // a screen matrix that disagrees with the clip matrix
    const int nreg = list.registers();
    for (int k = 1; k + 1 < corners; ++k) {
        uint32_t* out = list.triangle();
        const int fan[3] = {0, k, k + 1};
        for (int i = 0; i < 3; ++i) {
            uint32_t* vertex = out + 4 * nreg * i;
            vu1WriteVertex(vertex, vertex + 4, vertex + 8, polygon[fan[i]].attr, true, true, depth);
        }
    }
}

Vu1StripClipper::Vu1StripClipper(const uint32_t* tag, bool clip, Vu1Depth depth)
    : list_(tag[0] | static_cast<uint64_t>(tag[1]) << 32, tag[2] | static_cast<uint64_t>(tag[3]) << 32),
      // Clipped corners are written as ST, RGBAQ and XYZF2 or XYZ2, the
      // registers the CPU's tags name; a strip with any other list is left
      // alone.
      clip_(clip && list_.registers() == 3 && (tag[2] == 0x412u || tag[2] == 0x512u) && tag[3] == 0), depth_(depth)
{
}

Vu1ClipVertex& Vu1StripClipper::Next()
{
    return recent_[count_ % 3];
}

bool Vu1StripClipper::Close(bool noDrawing)
{
    const uint32_t i = count_++;
    Vu1ClipVertex& vertex = recent_[i % 3];
    const uint32_t code = vu1ClipOutcode(vertex.clip);
    const bool in = code == 0;
    const bool draws = !noDrawing && in && inside_[0] && inside_[1];
    inside_[1] = inside_[0];
    inside_[0] = in;
    outcode_[i % 3] = code;
    // The triangle this vertex ends: drawn by the strip when wholly inside,
    // dropped when wholly beyond one face, else clipped.
    if (i >= 2 && !noDrawing && clip_ &&
        vu1ClipClassify(outcode_[0], outcode_[1], outcode_[2]) == Vu1ClipClass::Crossing)
        vu1DrawClipped(recent_[(i + 1) % 3], recent_[(i + 2) % 3], vertex, list_, depth_);
    return draws;
}
