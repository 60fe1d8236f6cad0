// Clipping for the VU1 programs that draw strips.
//
// A strip's triangle is drawn by the GS only when its three corners lie in
// the clip matrix's unit cube: |x|, |y|, |z| <= w with w > 0. A triangle
// that crosses a face of the cube (typically the near face, when a model is
// seen from close up) is cut here into a convex polygon; the new corners'
// attributes (screen position before the divide, texture coordinates,
// colour) are interpolated linearly in clip space, before the perspective
// divide, so textures keep their perspective. The program turns the polygon
// into a fan of triangles in a triangle-list packet and kicks it after the
// strip (see Vu1TriangleList).
//
// A cut point is always computed from the corner inside the plane towards
// the one outside, so two triangles sharing an edge get bit-identical cut
// points and meet without cracks.
#pragma once

#include <xmmintrin.h>

#include <cstddef>
#include <cstdint>

// Attributes a clipped corner carries besides its clip position.
constexpr int VU1_CLIP_MAX_ATTRIBUTES = 12;
// Three corners, and at most one more for every plane cut.
constexpr int VU1_CLIP_MAX_POLYGON = 10;

// Outcode bits: the faces of the cube a point lies beyond.
constexpr uint32_t VU1_CLIP_RIGHT = 0x01;    // x > w
constexpr uint32_t VU1_CLIP_LEFT = 0x02;     // x < -w
constexpr uint32_t VU1_CLIP_BOTTOM = 0x04;   // y > w
constexpr uint32_t VU1_CLIP_TOP = 0x08;      // y < -w
constexpr uint32_t VU1_CLIP_FAR = 0x10;      // z > w
constexpr uint32_t VU1_CLIP_NEAR = 0x20;     // z < -w
constexpr uint32_t VU1_CLIP_BEHIND = 0x40;   // w <= 0 (or not a number)

// The smallest w a cut corner gets: keeps the perspective divide finite
// for a triangle that passes through the eye.
constexpr float VU1_CLIP_MIN_W = 1.0e-5f;

struct Vu1ClipVertex {
    float clip[4];                           // x, y, z, w in clip space
    float attr[VU1_CLIP_MAX_ATTRIBUTES];     // interpolated with the position
};

// 0 for a point inside the cube (boundary included, w > 0); otherwise the
// faces it lies beyond. Any NaN coordinate counts as outside. Every vertex
// of every strip comes through here, so the six face tests are two vector
// compares, each written as "not inside" so that a NaN fails it.
inline uint32_t vu1ClipOutcode(const float clip[4])
{
    // Lane bits x, y, z spread to the outcode's even bits (right, bottom,
    // far); the odd bits (left, top, near) are the same shifted by one.
    static constexpr uint8_t kSpread[8] = {0x00, 0x01, 0x04, 0x05, 0x10, 0x11, 0x14, 0x15};
    const __m128 c = _mm_loadu_ps(clip);
    const __m128 w = _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128 minusW = _mm_xor_ps(w, _mm_set1_ps(-0.0f));
    const uint32_t beyondPlus = static_cast<uint32_t>(_mm_movemask_ps(_mm_cmpnle_ps(c, w))) & 7u;
    const uint32_t beyondMinus = static_cast<uint32_t>(_mm_movemask_ps(_mm_cmpnge_ps(c, minusW))) & 7u;
    const uint32_t behind = _mm_comigt_ss(w, _mm_setzero_ps()) ? 0u : VU1_CLIP_BEHIND;
    return kSpread[beyondPlus] | static_cast<uint32_t>(kSpread[beyondMinus]) << 1 | behind;
}

// How a triangle relates to the cube, from its corners' outcodes.
enum class Vu1ClipClass { Inside, Outside, Crossing };
inline Vu1ClipClass vu1ClipClassify(uint32_t a, uint32_t b, uint32_t c)
{
    if ((a | b | c) == 0)
        return Vu1ClipClass::Inside;
    // Wholly beyond one face: nothing of it can show.
    if ((a & b & c) != 0)
        return Vu1ClipClass::Outside;
    return Vu1ClipClass::Crossing;
}

// Cuts the triangle a, b, c (the first `attributes` attributes used) to the
// cube and its w >= VU1_CLIP_MIN_W half-space. Writes the polygon's corners
// in order into `out` and returns their number: 0 when nothing is left
// (a polygon of under three corners, or a corner that is not a number),
// else 3 to VU1_CLIP_MAX_POLYGON. Corners inside every plane are copied
// unchanged. Draw the result as the fan (0, k, k + 1).
int vu1ClipTriangle(const Vu1ClipVertex& a, const Vu1ClipVertex& b, const Vu1ClipVertex& c, int attributes,
                    Vu1ClipVertex out[VU1_CLIP_MAX_POLYGON]);

// A PACKED triangle-list GIF packet built on the host and sent on PATH1
// (vu1KickBuffer). It uses the strip's tag as the model: the same register
// list (one quadword per register, whatever the strip tag's mode) and PRIM
// bits, the primitive type made a triangle list. Each kick
// ends with an A+D write putting PRIM back to the strip tag's value, so the
// GS is left as the strip left it.
class Vu1TriangleList {
public:
    // `stripTagLow`, `stripTagHigh`: the strip's GIF tag (NREG 1 to 16).
    Vu1TriangleList(uint64_t stripTagLow, uint64_t stripTagHigh);
    Vu1TriangleList(const Vu1TriangleList&) = delete;
    Vu1TriangleList& operator=(const Vu1TriangleList&) = delete;

    // The space for one more triangle: three vertices of NREG quadwords,
    // as 32-bit words, to be filled in register order. A full packet is
    // sent first.
    uint32_t* triangle();
    // Sends the pending triangles, if any.
    void kick();
    // Triangles added since construction.
    int triangles() const { return total_; }
    int registers() const { return nreg_; }

private:
    static constexpr size_t kQuadwords = 512;
    uint64_t prim_;
    uint64_t regs_;
    int nreg_;
    bool restore_;
    int pending_ = 0;
    int total_ = 0;
    alignas(16) uint32_t buffer_[kQuadwords * 4];
};
