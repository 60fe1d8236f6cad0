// "CrowdVU1Draw": the spectators. Input (absolute VU addresses):
//   0-3    FinalClip: local (world) to outer clip, rows
//   4-7    local (world) to screen, rows
//   8      the three strip-buffer addresses, then 0
//   9      the member-buffer halves: the next one to take, the one in use
//   a member half h: h the light (three floats: half the local ambient
//          less 128 per channel), h+1 to h+4 the member's matrix, from h+5
//          its positions (three signed integers each, 0.02 m per unit)
//   a strip buffer B: B the A+D tag, B+1 TEXFLUSH, B+2 TEX0_1, B+3 the
//          strip's tag, from B+4 three quadwords per vertex: S, T, Q and
//          the position index (bit 15: the vertex closes no triangle); the
//          colour bytes as words; the output slot
// A first-strip entry takes the next member half (the CPU flips halves per
// member, and so does the program: it swaps the two words of 9); a strip
// entry uses the half of the member's first strip. ITOP is the strip's
// vertex count. Each vertex becomes ST, RGBAQ and XYZF2 in its three
// quadwords, the strip's tag gets its loop count, and the buffer is kicked
// from B. Triangles that cross the outer clip cube are clipped (Vu1Clip.h).
#include <immintrin.h>

#include <cstdint>
#include <type_traits>
#include <utility>

#include "host/vu1/Vu1Lanes.h"
#include "host/vu1/Vu1Programs.h"
#include "host/vu1/Vu1Vertex.h"

namespace {

constexpr uint32_t kClip = 0;
constexpr uint32_t kScreen = 4;
constexpr uint32_t kStripBuffers = 8;
constexpr uint32_t kMemberHalves = 9;
constexpr uint32_t kMaxVertices = 255;

// ---- eight vertices at a time (the AVX2 build, see Vu1Lanes.h) ----

// The one-vertex loop below on eight vertices: each lane does that loop's
// operations in its order, on the position its own index picks.
struct LaneShader {
    __m256 member[4][4], screen[4][4], clip[4][4];
    __m256 scales[3];
    uint32_t positions;   // the member's first position

    [[gnu::target("avx2"), gnu::always_inline]] uint32_t operator()(const uint32_t* from, uint32_t,
                                                                    Vu1Lanes& out) const
    {
        __m256 stq[4], rgb[4], p[4];
        vu1LoadLanes(from, 12, stq);
        vu1LoadLanes(from + 4, 12, rgb);
        const __m256i flags = _mm256_castps_si256(stq[3]);
        alignas(32) uint32_t index[VU1_LANES];
        _mm256_store_si256(reinterpret_cast<__m256i*>(index), _mm256_and_si256(flags, _mm256_set1_epi32(0x7FFF)));
        const uint32_t* at[VU1_LANES];
#pragma GCC unroll 8
        for (int k = 0; k < VU1_LANES; ++k)
            at[k] = vu1Word(positions + index[k]);
        vu1GatherLanes(at, p);
        // The position's three integers in metres, w 1.
        const __m256 unit = _mm256_set1_ps(0.02f);
        __m256 local[3], world[4], onScreen[4], clipped[4];
#pragma GCC unroll 3
        for (int c = 0; c < 3; ++c)
            local[c] = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_castps_si256(p[c])), unit);
        vu1TransformPointLanes(local, member, world);
        vu1TransformLanes(world, screen, onScreen);
        vu1TransformLanes(world, clip, clipped);
        vu1StorePositionLanes(out, onScreen, clipped);
        // S, T and Q as they are; the colour bytes scaled by the light and
        // alpha 128.
        const __m256i channel = _mm256_set1_epi32(0xFF);
#pragma GCC unroll 3
        for (int c = 0; c < 3; ++c) {
            _mm256_store_ps(out.a[VU1_S + c], stq[c]);
            const __m256 bytes = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_castps_si256(rgb[c]), channel));
            _mm256_store_ps(out.a[VU1_RED + c], _mm256_mul_ps(bytes, scales[c]));
        }
        _mm256_store_ps(out.a[VU1_ALPHA], _mm256_set1_ps(128.0f));
        return vu1NoDrawingLanes(stq[3]);
    }
};

[[gnu::target("avx2"), gnu::flatten]] void DrawStripLanes(uint32_t* first, uint32_t count, const Vu1Matrix& member,
                                                          const Vu1Matrix& screen, const Vu1Matrix& clip,
                                                          const float scale[4], uint32_t positions,
                                                          Vu1StripClipper& clipper)
{
    LaneShader shader;
    vu1SpreadMatrix(shader.member, member);
    vu1SpreadMatrix(shader.screen, screen);
    vu1SpreadMatrix(shader.clip, clip);
    for (int c = 0; c < 3; ++c)
        shader.scales[c] = _mm256_set1_ps(scale[c]);
    shader.positions = positions;
    vu1DrawLanes(first, count, clipper, Vu1Depth::Fog24, shader);
}

// Built twice, below (see vu1UseAvx2): the AVX2 build (`Lanes`) draws a
// strip that lies in one piece eight vertices at a time.
template <bool Lanes>
[[gnu::always_inline]] inline void DrawStripBody(uint32_t buffer, bool first)
{
    uint32_t* halves = vu1Word(kMemberHalves);
    if (first)
        std::swap(halves[0], halves[1]);
    const uint32_t half = halves[1];
    const uint32_t base = vu1Word(kStripBuffers)[buffer];
    uint32_t count = vu1Itop() & 0x3FFu;
    if (count > kMaxVertices)
        count = kMaxVertices;

    const Vu1Matrix clipMatrix = vu1ReadMatrix(kClip);
    const Vu1Matrix screen = vu1ReadMatrix(kScreen);
    const Vu1Matrix member = vu1ReadMatrix(half + 1);
    const float* light = vu1Float(half);
    // Red, green and blue scaled by the member's light; alpha's lane gives 0
    // and takes 128 in its place.
    float scale[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int c = 0; c < 3; ++c)
        scale[c] = (128.0f + 2.0f * light[c]) / 128.0f;
    const __m128 scales = _mm_loadu_ps(scale);
    const __m128 alpha = _mm_setr_ps(0.0f, 0.0f, 0.0f, 128.0f);
    const __m128i channel = _mm_set1_epi32(0xFF);
    const __m128 unit = _mm_set1_ps(0.02f);
    const __m128 keepThree = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));

    uint32_t* tag = vu1Word(base + 3);
    tag[0] = (tag[0] & ~0x7FFFu) | 0x8000u | count;
    Vu1StripClipper clipper(tag, true, Vu1Depth::Fog24);
    // The vertices are reached by pointer unless they wrap past the end of
    // data memory.
    const uint32_t start = (base + 4) % VU1_DATA_QUADWORDS;
    // A loop for a strip in one piece and one for a strip that wraps.
    const auto drawVertices = [&](auto inOnePiece) __attribute__((always_inline)) {
        constexpr bool contiguous = decltype(inOnePiece)::value;
        Vu1StripCursor cursor;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t* stq = contiguous ? vu1Word(start) + 12 * i : vu1Word(start + 3 * i);
            uint32_t* rgb = contiguous ? stq + 4 : vu1Word(start + 3 * i + 1);
            uint32_t* out = contiguous ? stq + 8 : vu1Word(start + 3 * i + 2);
            const uint32_t index = stq[3] & 0x7FFFu;
            const bool noDrawing = (stq[3] & VU1_NO_DRAWING) != 0;
            // The position's three integers in metres, w 1.
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(vu1Word(half + 5 + index)));
            const __m128 world = vu1TransformPointLanes(_mm_mul_ps(_mm_cvtepi32_ps(p), unit), member);
            Vu1ClipVertex& vertex = clipper.Next(cursor);
            float* v = vertex.attr;
            _mm_storeu_ps(v + VU1_SCREEN_X, vu1TransformLanes(world, screen));
            _mm_storeu_ps(vertex.clip, vu1TransformLanes(world, clipMatrix));
            // S, T and Q as they are; the fourth word is overwritten by red.
            _mm_storeu_ps(v + VU1_S, _mm_loadu_ps(reinterpret_cast<const float*>(stq)));
            const __m128i bytes = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb)), channel);
            const __m128 lit = _mm_mul_ps(_mm_cvtepi32_ps(bytes), scales);
            _mm_storeu_ps(v + VU1_RED, _mm_or_ps(_mm_and_ps(lit, keepThree), alpha));
            const bool draws = clipper.Close(cursor, noDrawing);
            vu1WriteVertex(stq, rgb, out, v, draws, false, Vu1Depth::Fog24);
        }
    };
    if (start + 3 * count > VU1_DATA_QUADWORDS)
        drawVertices(std::false_type{});
    else if constexpr (Lanes)
        DrawStripLanes(vu1Word(start), count, member, screen, clipMatrix, scale, half + 5, clipper);
    else
        drawVertices(std::true_type{});
    vu1Kick(base);
    clipper.Kick();
}

void DrawStripSse2(uint32_t buffer, bool first) { DrawStripBody<false>(buffer, first); }

[[gnu::target("avx2"), gnu::flatten]] void DrawStripAvx2(uint32_t buffer, bool first)
{
    DrawStripBody<true>(buffer, first);
}

void DrawStrip(uint32_t buffer, bool first)
{
    if (vu1UseAvx2())
        DrawStripAvx2(buffer, first);
    else
        DrawStripSse2(buffer, first);
}

} // namespace

void vu1Crowd(uint32_t entry)
{
    for (uint32_t k = 0; k < 3; ++k) {
        if (entry == CrowdVU1DrawFirstEntries[k])
            return DrawStrip(k, true);
        if (entry == CrowdVU1DrawStripEntries[k])
            return DrawStrip(k, false);
    }
}
