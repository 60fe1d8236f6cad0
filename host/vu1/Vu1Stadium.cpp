// The arena programs: "stad_VU1_code" (the full one, for view-space
// matrices) and "stad_VU1_code2" (the fast one, for combined matrices).
// Input relative to TOP:
//   0-3    full: local to view;          fast: local to screen
//   4-7    view to screen (the fast program does not need it)
//   8-11   full: view to outer clip;     fast: local to outer clip
//   0x27   the GIF tag for split triangles (PRIM triangle)
//   0x28   the strip's GIF tag (NLOOP = vertex count; ST, RGBAQ, XYZ2)
//   0x29+  per vertex: S, T, Q and a spare word; R, G, B as floats and an
//          alpha word whose low byte counts; X, Y, Z and a W word whose bit
//          15 marks a vertex that closes no triangle
// The three matrices sit where the arena's own packets put them in each
// half of the double buffer, so the single-strip packets and the arena
// chains share one layout.
// Each vertex is rewritten in place as ST, RGBAQ and the position in the
// form the strip's tag names (XYZF2 or XYZ2), and the strip is kicked from
// 0x28. The strip draws a triangle only when all three of its
// vertices lie inside the clip matrix's unit cube. The full program also
// clips a triangle that crosses the cube (Vu1Clip.h) and draws the part
// inside as extra triangles after the strip, a list modelled on the
// split-triangle tag; the fast one drops it. The GS's scissor does the rest.
#include <immintrin.h>

#include <cstdint>
#include <type_traits>

#include "host/vu1/Vu1Lanes.h"
#include "host/vu1/Vu1Vertex.h"
#include "host/vu1/Vu1Programs.h"

namespace {

constexpr uint32_t kFirst = 0;
constexpr uint32_t kViewToScreen = 4;
constexpr uint32_t kClip = 8;
constexpr uint32_t kSplitTag = 0x27;
constexpr uint32_t kStripTag = 0x28;
constexpr uint32_t kFirstVertex = 0x29;

// ---- eight vertices at a time (the AVX2 build, see Vu1Lanes.h) ----

// The one-vertex loop below on eight vertices: the matrices in all eight
// lanes, each lane doing that loop's operations in its order.
template <bool Full>
struct LaneShader {
    __m256 first[4][4], viewToScreen[4][4], clip[4][4];

    [[gnu::target("avx2"), gnu::always_inline]] uint32_t operator()(const uint32_t* from, uint32_t,
                                                                    Vu1Lanes& out) const
    {
        __m256 stq[4], rgba[4], xyz[4];
        vu1LoadLanes(from, 12, stq);
        vu1LoadLanes(from + 4, 12, rgba);
        vu1LoadLanes(from + 8, 12, xyz);
        __m256 screen[4], clipped[4];
        if constexpr (Full) {
            __m256 view[4];
            vu1TransformPointLanes(xyz, first, view);
            vu1TransformLanes(view, viewToScreen, screen);
            vu1TransformLanes(view, clip, clipped);
        } else {
            vu1TransformPointLanes(xyz, first, screen);
            vu1TransformPointLanes(xyz, clip, clipped);
        }
        vu1StorePositionLanes(out, screen, clipped);
        // S, T, Q, red, green and blue as they are; alpha the low byte's
        // value.
#pragma GCC unroll 3
        for (int c = 0; c < 3; ++c) {
            _mm256_store_ps(out.a[VU1_S + c], stq[c]);
            _mm256_store_ps(out.a[VU1_RED + c], rgba[c]);
        }
        _mm256_store_ps(out.a[VU1_ALPHA],
                        _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_castps_si256(rgba[3]), _mm256_set1_epi32(0xFF))));
        return vu1NoDrawingLanes(xyz[3]);
    }
};

template <bool Full>
[[gnu::target("avx2"), gnu::flatten]] void DrawStripLanes(uint32_t* first, uint32_t count, const Vu1Matrix& matrix,
                                                          const Vu1Matrix& viewToScreen, const Vu1Matrix& clip,
                                                          Vu1StripClipper& clipper, Vu1Depth depth)
{
    LaneShader<Full> shader;
    vu1SpreadMatrix(shader.first, matrix);
    vu1SpreadMatrix(shader.viewToScreen, viewToScreen);
    vu1SpreadMatrix(shader.clip, clip);
    vu1DrawLanes(first, count, clipper, depth, shader);
}

// `full`: view-space matrices, and triangles that cross the clip cube are
// clipped to it and drawn with the split-triangle tag; otherwise combined
// matrices, and such triangles are dropped.
// Built twice, below (see vu1UseAvx2), with a loop for each program: the
// AVX2 build (`Lanes`) draws a strip that lies in one piece eight vertices
// at a time.
template <bool Full, bool Lanes>
[[gnu::always_inline]] inline void RunStadiumBody()
{
    constexpr bool full = Full;
    const uint32_t top = vu1Top();
    const Vu1Matrix first = vu1ReadMatrix(top + kFirst);
    const Vu1Matrix viewToScreen = vu1ReadMatrix(top + kViewToScreen);
    const Vu1Matrix clipMatrix = vu1ReadMatrix(top + kClip);
    const uint32_t count = vu1Word(top + kStripTag)[0] & 0x7FFFu;
    const Vu1Depth depth = vu1DepthOfTag(vu1Word(top + kStripTag));
    Vu1StripClipper clipper(vu1Word(top + kSplitTag), full, vu1DepthOfTag(vu1Word(top + kSplitTag)));
    const __m128 keepThree = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    const __m128i alphaByte = _mm_setr_epi32(0, 0, 0, 0xFF);
    // The vertices are reached by pointer unless they wrap past the end of
    // data memory.
    const uint32_t start = (top + kFirstVertex) % VU1_DATA_QUADWORDS;
    // A loop for a strip in one piece and one for a strip that wraps.
    const auto drawVertices = [&](auto inOnePiece) __attribute__((always_inline)) {
        constexpr bool contiguous = decltype(inOnePiece)::value;
        Vu1StripCursor cursor;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t* stq = contiguous ? vu1Word(start) + 12 * i : vu1Word(start + 3 * i);
            uint32_t* rgba = contiguous ? stq + 4 : vu1Word(start + 3 * i + 1);
            uint32_t* xyz = contiguous ? stq + 8 : vu1Word(start + 3 * i + 2);

            // X, Y and Z as they are, w 1.
            const __m128 local = _mm_loadu_ps(reinterpret_cast<const float*>(xyz));
            const bool noDrawing = (xyz[3] & VU1_NO_DRAWING) != 0;
            Vu1ClipVertex& vertex = clipper.Next(cursor);
            float* v = vertex.attr;
            if constexpr (Full) {
                const __m128 view = vu1TransformPointLanes(local, first);
                _mm_storeu_ps(v + VU1_SCREEN_X, vu1TransformLanes(view, viewToScreen));
                _mm_storeu_ps(vertex.clip, vu1TransformLanes(view, clipMatrix));
            } else {
                _mm_storeu_ps(v + VU1_SCREEN_X, vu1TransformPointLanes(local, first));
                _mm_storeu_ps(vertex.clip, vu1TransformPointLanes(local, clipMatrix));
            }
            // S, T and Q as they are (the fourth word is red's, stored next);
            // red, green and blue as they are and alpha the low byte's value.
            _mm_storeu_ps(v + VU1_S, _mm_loadu_ps(reinterpret_cast<const float*>(stq)));
            const __m128i colour = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba));
            const __m128 alpha = _mm_cvtepi32_ps(_mm_and_si128(colour, alphaByte));
            _mm_storeu_ps(v + VU1_RED, _mm_or_ps(_mm_and_ps(_mm_castsi128_ps(colour), keepThree), alpha));
            const bool draws = clipper.Close(cursor, noDrawing);
            vu1WriteVertex(stq, rgba, xyz, v, draws, false, depth);
        }
    };
    if (start + 3 * count > VU1_DATA_QUADWORDS)
        drawVertices(std::false_type{});
    else if constexpr (Lanes)
        DrawStripLanes<Full>(vu1Word(start), count, first, viewToScreen, clipMatrix, clipper, depth);
    else
        drawVertices(std::true_type{});
    vu1Kick(top + kStripTag);
    clipper.Kick();
}

void RunStadiumSse2(bool full) { full ? RunStadiumBody<true, false>() : RunStadiumBody<false, false>(); }

[[gnu::target("avx2"), gnu::flatten]] void RunStadiumAvx2(bool full)
{
    full ? RunStadiumBody<true, true>() : RunStadiumBody<false, true>();
}

void RunStadium(bool full)
{
    if (vu1UseAvx2())
        RunStadiumAvx2(full);
    else
        RunStadiumSse2(full);
}

} // namespace

void vu1Stadium(uint32_t) { RunStadium(true); }
void vu1StadiumFast(uint32_t) { RunStadium(false); }
