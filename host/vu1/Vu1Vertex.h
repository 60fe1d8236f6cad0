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

// The sum of in's first three lanes times m's first three rows, first row
// first: what a transform adds its last product to.
inline __m128 vu1TransformRows3(__m128 in, const Vu1Matrix& m)
{
    __m128 out = _mm_mul_ps(_mm_shuffle_ps(in, in, _MM_SHUFFLE(0, 0, 0, 0)), _mm_loadu_ps(m.m[0]));
    out = _mm_add_ps(out, _mm_mul_ps(_mm_shuffle_ps(in, in, _MM_SHUFFLE(1, 1, 1, 1)), _mm_loadu_ps(m.m[1])));
    return _mm_add_ps(out, _mm_mul_ps(_mm_shuffle_ps(in, in, _MM_SHUFFLE(2, 2, 2, 2)), _mm_loadu_ps(m.m[2])));
}

// out = in x m (row vector), every column at once: each lane adds its four
// products first row first, in[0] x m[0][c] + ... + in[3] x m[3][c], so the
// result is that sum's to the bit.
inline __m128 vu1TransformLanes(__m128 in, const Vu1Matrix& m)
{
    return _mm_add_ps(vu1TransformRows3(in, m),
                      _mm_mul_ps(_mm_shuffle_ps(in, in, _MM_SHUFFLE(3, 3, 3, 3)), _mm_loadu_ps(m.m[3])));
}

// vu1TransformLanes of a point whose w is 1 (`in`'s w lane is not read):
// its last product, 1 x m[3], is m[3] to the bit, so the row is added as it
// is.
inline __m128 vu1TransformPointLanes(__m128 in, const Vu1Matrix& m)
{
    return _mm_add_ps(vu1TransformRows3(in, m), _mm_loadu_ps(m.m[3]));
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

// Float results bound for data memory, with every lane that is not a number
// made all ones. The VU has no such values, but data memory can hand the
// host some: integer records read as floats where a strip overlaps other
// data, a negative integer being a NaN with its own payload. Where two NaNs
// meet in a sum or product, the host's result carries whichever the
// instruction names first, and the compiler orders the operands of these
// commutative operations as it likes, differently at each optimisation
// level and in each of a program's builds. Only the lanes that are not
// numbers change; all ones is also the VU's most negative value.
inline __m128 vu1OneNaN(__m128 x) { return _mm_or_ps(x, _mm_cmpunord_ps(x, x)); }

// Whether the programs run their AVX2 builds: the same operations in the
// same order as the SSE2 builds (no fused multiply-adds), only encoded with
// three operands and so with fewer register copies; every bit comes out the
// same. True where the processor has AVX2, unless a test has turned it off.
bool vu1UseAvx2();
// Tests only: false makes the programs run their SSE2 builds.
void vu1AllowAvx2(bool allow);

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

// The depth form a strip's packet asks for: its GIF tag's third register
// (ST, RGBAQ, then the position) is XYZF2 (list 0x412) or XYZ2 (0x512). A
// program that wrote the other form would put its depth 16 times too near
// or too far for everything else drawn.
inline Vu1Depth vu1DepthOfTag(const uint32_t* tag)
{
    return (tag[2] >> 8 & 0xFu) == 0x4u ? Vu1Depth::Fog24 : Vu1Depth::Full32;
}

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
    // q = 1 / w, or 0 for a w of 0 (the mask also clears the infinity the
    // divide gives then); a NaN w gives a NaN q, as the plain test would.
    const __m128 w = _mm_load_ss(v + VU1_SCREEN_W);
    const __m128 reciprocal = _mm_and_ps(_mm_div_ss(_mm_set_ss(1.0f), w), _mm_cmpneq_ss(w, _mm_setzero_ps()));
    const __m128 qs = _mm_shuffle_ps(reciprocal, reciprocal, _MM_SHUFFLE(0, 0, 0, 0));
    // S, T and Q times q (a NaN as all ones, see vu1OneNaN); the fourth
    // lane (red's product) becomes the 0 word.
    const __m128 keepThree = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    _mm_storeu_ps(reinterpret_cast<float*>(stq),
                  _mm_and_ps(vu1OneNaN(_mm_mul_ps(_mm_loadu_ps(v + VU1_S), qs)), keepThree));
    // Colour channels, 0 to 255, truncated: MAXPS gives 0 for a NaN and
    // anything not above 0, MINPS clamps at 255. (A program that has just
    // worked out the colour stores all four in one go, so this load takes
    // them straight from that store.)
    static_assert(VU1_ALPHA == VU1_RED + 3, "red, green, blue and alpha lie together");
    const __m128 channels = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(v + VU1_RED), _mm_setzero_ps()), _mm_set1_ps(255.0f));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgba), _mm_cvttps_epi32(channels));
    const uint32_t last = draws ? 0u : VU1_NO_DRAWING;
    if (clipped) {
        vu1WriteClippedPosition(xyz, v, _mm_cvtss_f32(reciprocal), depth);
        xyz[3] = last;
        return;
    }
    // X, Y and Z times q, then FTOI4: truncation gives 0x80000000 for a NaN
    // and for anything out of range; at or above the largest float below
    // 2^31 the hardware saturates to 0x7FFFFFFF instead. Only the low 16
    // bits of X and Y and bits 4-27 of Z are kept, never the top bit, so
    // setting every bit of a saturated lane does: 0x7FFFFFFF's kept bits
    // are all ones too.
    const __m128 divided = _mm_mul_ps(_mm_loadu_ps(v + VU1_SCREEN_X), qs);
    const __m128 scaled = _mm_mul_ps(divided, _mm_set1_ps(16.0f));
    const __m128i high = _mm_castps_si128(_mm_cmpge_ps(scaled, _mm_set1_ps(2147483520.0f)));
    const __m128i fixed = _mm_or_si128(_mm_cvttps_epi32(scaled), high);
    // All four words in one store: X and Y the low 16 bits, then Z, then
    // the drawing flag.
    __m128i words;
    if (depth == Vu1Depth::Full32) {
        // vu1ToDepth a lane at a time: 0 unless above 0, all ones from the
        // largest float below 2^32 up, else truncated as unsigned (from
        // 2^31 up: less 2^31, which is exact there, converted, and the top
        // bit put back).
        const __m128 top = _mm_set1_ps(2147483648.0f);
        const __m128 upper = _mm_cmpge_ps(divided, top);
        const __m128i truncated =
            _mm_xor_si128(_mm_cvttps_epi32(_mm_sub_ps(divided, _mm_and_ps(upper, top))),
                          _mm_and_si128(_mm_castps_si128(upper), _mm_set1_epi32(static_cast<int>(0x80000000u))));
        const __m128i above = _mm_castps_si128(_mm_cmpgt_ps(divided, _mm_setzero_ps()));
        const __m128i saturated = _mm_castps_si128(_mm_cmpge_ps(divided, _mm_set1_ps(4294967040.0f)));
        const __m128i z = _mm_or_si128(_mm_and_si128(truncated, above), saturated);
        words = _mm_or_si128(_mm_and_si128(fixed, _mm_setr_epi32(0xFFFF, 0xFFFF, 0, 0)),
                             _mm_and_si128(z, _mm_setr_epi32(0, 0, -1, 0)));
    } else {
        // Z's 24 bits, or 0 when Z is not above 0.
        const __m128i above = _mm_castps_si128(_mm_cmpgt_ps(divided, _mm_setzero_ps()));
        const __m128i keep = _mm_and_si128(_mm_or_si128(above, _mm_setr_epi32(-1, -1, 0, 0)),
                                           _mm_setr_epi32(0xFFFF, 0xFFFF, 0x0FFFFFF0, 0));
        words = _mm_and_si128(fixed, keep);
    }
    // The drawing flag: one of two constants, not a vector built from it.
    alignas(16) static constexpr uint32_t kLastWord[2][4] = {{0, 0, 0, 0}, {0, 0, 0, VU1_NO_DRAWING}};
    words = _mm_or_si128(words, _mm_load_si128(reinterpret_cast<const __m128i*>(kLastWord[draws ? 0 : 1])));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(xyz), words);
}

// A triangle that crosses the clip cube: the part inside, as a fan in the
// triangle list (ST, RGBAQ and XYZ registers).
void vu1DrawClipped(const Vu1ClipVertex& a, const Vu1ClipVertex& b, const Vu1ClipVertex& c, Vu1TriangleList& list,
                    Vu1Depth depth);

// Where a walk along a strip is: the last three vertices' faces (see
// Vu1StripClipper) and the record the next vertex goes in. A local of the
// program's vertex loop, apart from the clipper: the loop's stores of vertex
// words into data memory could, for all the compiler knows, write over a
// member of an object whose address is passed around, and it would keep the
// walk in memory, loaded and stored again at every vertex.
struct Vu1StripCursor {
    // A byte for each vertex, this one lowest: 0x80 stands for a vertex
    // before the strip's first, taken as inside but closing no triangle to
    // cut.
    uint32_t faces = 0x8080u;
    uint32_t slot = 0;   // the vertex count % 3
};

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
    Vu1ClipVertex& Next(const Vu1StripCursor& at) { return recent_[at.slot]; }
    // Once the record is filled: whether the strip draws the triangle this
    // vertex ends (never for a vertex that closes none); a crossing one is
    // clipped into the list. Inline: it runs once a vertex, and a triangle
    // to cut is rare.
    bool Close(Vu1StripCursor& at, bool noDrawing)
    {
        const uint32_t slot = at.slot;
        at.slot = slot == 2 ? 0 : slot + 1;
        const uint32_t faces = at.faces << 8 | Faces(recent_[slot].clip);
        at.faces = faces;
        // The common case: this vertex and the two before it inside.
        if ((faces & kFaceBits) == 0)
            return !noDrawing;
        if (ToCut(faces, noDrawing))
            Cut(slot);
        return false;
    }
    // Close for a walk that keeps its vertices' records itself (the eight
    // at a time of Vu1Lanes.h): `vertexFaces` is Faces of the vertex's clip
    // position, and corner(k, record) fills the record of the vertex k
    // before it (0 for this one) should the triangle it ends be cut. The
    // cursor's slot is not used.
    template <class Corner>
    bool CloseWith(Vu1StripCursor& at, uint32_t vertexFaces, bool noDrawing, const Corner& corner)
    {
        const uint32_t faces = at.faces << 8 | vertexFaces;
        at.faces = faces;
        if ((faces & kFaceBits) == 0)
            return !noDrawing;
        if (ToCut(faces, noDrawing)) {
            Vu1ClipVertex a, b, c;
            corner(2, a);
            corner(1, b);
            corner(0, c);
            vu1DrawClipped(a, b, c, list_, depth_);
        }
        return false;
    }
    // Sends the clipped triangles, if any.
    void Kick() { list_.kick(); }

    // The faces of the cube a clip position lies beyond, one bit each (x,
    // y and z beyond +w in bits 0-2, beyond -w in bits 3-5, w not above 0
    // in bit 6): vu1ClipOutcode's faces in another order, which is all a
    // strip needs to tell inside, wholly beyond a face and crossing apart.
    // Each test is written as "not inside", so that a NaN fails it; w above
    // 0 is w at least the smallest float above 0.
    static uint32_t Faces(const float clip[4])
    {
        const __m128 c = _mm_loadu_ps(clip);
        const __m128 w = _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 3, 3));
        // Nearly every vertex is inside, and one compare tells: |x|, |y|
        // and |z| not above w, and w not below the smallest float above 0.
        // Once w is that, |x| <= w is -w <= x <= w, and a NaN fails both.
        const __m128 magnitudes = _mm_or_ps(_mm_and_ps(c, _mm_castsi128_ps(_mm_setr_epi32(0x7FFFFFFF, 0x7FFFFFFF,
                                                                                         0x7FFFFFFF, 0))),
                                            _mm_setr_ps(0.0f, 0.0f, 0.0f, 0x1p-149f));
        if (_mm_movemask_ps(_mm_cmpnle_ps(magnitudes, w)) == 0)
            return 0;
        const __m128 minusW = _mm_xor_ps(w, _mm_set1_ps(-0.0f));
        const __m128 lower = _mm_movelh_ps(minusW, _mm_unpacklo_ps(minusW, _mm_set_ss(0x1p-149f)));
        const uint32_t beyondPlus = static_cast<uint32_t>(_mm_movemask_ps(_mm_cmpnle_ps(c, w))) & 7u;
        const uint32_t beyondMinus = static_cast<uint32_t>(_mm_movemask_ps(_mm_cmpnge_ps(c, lower)));
        return beyondPlus | beyondMinus << 3;
    }

private:
    // Whether the triangle a vertex ends, its corners' faces those given and
    // one of them outside, is to be cut: not when it is wholly beyond one
    // face (dropped), nor when the strip does not draw or clip it.
    bool ToCut(uint32_t faces, bool noDrawing) const
    {
        return !noDrawing && clip_ && (faces & kNoVertex) == 0 && (faces & faces >> 8 & faces >> 16 & 0x7Fu) == 0;
    }
    // Clips the triangle the vertex in `slot` ends into the list.
    void Cut(uint32_t slot);

    Vu1TriangleList list_;
    bool clip_;
    Vu1Depth depth_;

    // Faces of the three vertices a cursor holds, and the mark of a vertex
    // before the strip's first.
    static constexpr uint32_t kFaceBits = 0x7F7F7Fu;
    static constexpr uint32_t kNoVertex = 0x808080u;

    Vu1ClipVertex recent_[3];
};
