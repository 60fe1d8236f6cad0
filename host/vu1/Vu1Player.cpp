// "player_VU1_code": skinned people. One entry combines a pose into the
// skinning matrices; the draw entries skin, light, clip and kick one strip.
//
// The people renderer runs this program with the double buffer at BASE 114,
// OFFSET 455: its halves start at 114 and 569, and every UNPACK with FLG
// lands relative to the half the VIF is filling (TOPS), which the program
// sees as TOP. Quadword addresses relative to TOP:
//   0        texture word: (TEX0 low, TEX0 high, 6, 1) when the strip's
//            cluster changes texture, otherwise 4 in every word. Word 3 is
//            where the kick starts, counted from this quadword: 1 sends the
//            prologue with the texture, 4 the strip alone.
//   1-3      texture prologue: A+D tag of two registers, TEXFLUSH, TEX0_1
//            (its value is copied in from the texture word)
//   4        the strip's GIF tag: ST, RGBAQ, XYZF2, a textured Gouraud
//            alpha-blended triangle strip; the program writes its NLOOP
//   5...     the drawn vertices, three quadwords each (up to 196 for a body
//            strip of 64, up to 148 for a head strip of 48)
//   149      head strip of n vertices: positions, joints and weights
//            (149 + n), UVs (+ 2n), normals (+ 3n), stream A (+ 4n),
//            stream B (+ 5n)
//   197      body strip of n vertices, the same layout without the streams
//   pose:    197 mesh joints (4 each), 309 posed joints (4 each), 421 world,
//            425 light directions (3 rows, towards the light), 428 light
//            colours (3 rows and the ambient), 432 world to screen
// Quadwords 1-4 of both halves are the double-buffer headers the pose
// upload writes at 114 and 569; their word 0 of 4 means "no texture".
// The whole pose goes to one half (everything fits below 455), so the mesh
// joints the pose sends first are never overwritten by the posed joints.
//
// Absolute addresses, below the double buffer (so BASE must be at least 96,
// as 114 is), kept from a pose to every strip drawn after it:
//   0-83     the skinning matrices, mesh joint x posed joint x world, three
//            quadwords each: columns x, y and z of the affine transform with
//            the translation in w (the fourth column is taken as 0, 0, 0, 1)
//   84-86    light directions, 87-90 light colours and ambient
//   91-94    world to screen
//   95       word 0: the joints of the pose
//   113      the pose weight: the head's expression weight
//
// A texture word is used once: after sending it the program puts 4 back, so
// the next strip of the same cluster, which lands in this half two strips
// later, does not send a texture that has since become stale.
//
// Vertex records, as the strips are packed at load:
//   position   x, y, z floats
//   joints     second joint x 4, first weight x 32768, third joint x 4,
//              second weight x 32768 (unsigned 16-bit each); the last
//              joint's weight is 1 minus the others
//   UV         u, v x 4096 (signed 16-bit)
//   normal     x, y, z x 16 (signed bytes) and the first joint x 4
//
// Head expressions: stream A is the face shape and stream B the expression
// (the renderer sends the face item first and the expression's deltas
// second, with the expression's weight as the pose weight). A vertex is
// moved by A at full strength and by B scaled by the weight at 113, before
// it is skinned.
//
// Lighting: colour = ambient + the sum over the three lights of
// max(0, normal . direction) x colour, in GS channel units (128 leaves the
// texture as it is), clamped to 0-255. The lighting code stores the ambient
// as 2^23 + channel; that bias is taken off. Alpha is 128: the texture's
// own alpha decides what is see-through.
//
// Clipping: the pose carries one combined transform, world to GS screen
// space, so the clip cube is made from it: x and y inside the 4096-pixel
// drawing space and the depth inside the 24 bits of XYZF2 (which also keeps
// every drawn vertex in front of the eye). Triangles that cross it are cut
// as the rigid programs cut theirs (Vu1Clip.h).
//
// Counts from the packets are checked against what the memory holds: a
// strip longer than its half allows, a pose of more than 28 joints, a
// joint number outside the pose are reported and clamped, never followed.
#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "host/dma/DmaInternal.h"
#include "host/vu1/Vu1Lanes.h"
#include "host/vu1/Vu1Programs.h"
#include "host/vu1/Vu1Vertex.h"

namespace {

// Relative to TOP.
constexpr uint32_t kTextureWord = 0;
constexpr uint32_t kPrologueTag = 1;
constexpr uint32_t kTex0Slot = 3;
constexpr uint32_t kStripTag = 4;
constexpr uint32_t kOutput = 5;
constexpr uint32_t kHeadStrip = 149;
constexpr uint32_t kBodyStrip = 197;
constexpr uint32_t kMeshJoints = 197;
constexpr uint32_t kPosedJoints = 309;
constexpr uint32_t kWorld = 421;
constexpr uint32_t kPoseLights = 425;
constexpr uint32_t kPoseColours = 428;
constexpr uint32_t kPoseScreen = 432;

// Absolute.
constexpr uint32_t kSkinning = 0;
constexpr uint32_t kLights = 84;
constexpr uint32_t kColours = 87;
constexpr uint32_t kScreen = 91;
constexpr uint32_t kPoseState = 95;
constexpr uint32_t kWeight = 113;

constexpr uint32_t kMaxJoints = 28;
constexpr uint32_t kMaxBodyStrip = 64;
constexpr uint32_t kMaxHeadStrip = 48;
constexpr uint32_t kNoTexture = 4;
constexpr uint32_t kWithTexture = 1;

// What the XYZF2 depth field holds.
constexpr float kDepthRange = 16777215.0f;
constexpr float kAmbientBias = 8388608.0f;
constexpr float kOpaque = 128.0f;

// An affine transform as the skinning matrices are kept: column c of the
// 3x3 part in c[c][0..2] and the translation's c in c[c][3].
struct Skin {
    float c[3][4];
};

// out = a x b: row r of the product is row r of a transformed by b, each
// element a.m[r][0] x b.m[0][c] + ... + a.m[r][3] x b.m[3][c] in that order.
void Multiply(Vu1Matrix& out, const Vu1Matrix& a, const Vu1Matrix& b)
{
    for (int r = 0; r < 4; ++r)
        _mm_storeu_ps(out.m[r], vu1TransformLanes(_mm_loadu_ps(a.m[r]), b));
}

void CopyQuadwords(uint32_t to, uint32_t from, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(vu1Word(to + i), vu1Word(from + i), 16);
}

void MatrixMultiply()
{
    const uint32_t top = vu1Top();
    uint32_t joints = vu1Itop();
    if (joints > kMaxJoints) {
        dmaFault("VU1 program '%s': a pose of %u joints; the matrices hold %u", VU1_PLAYER_PROGRAM, joints,
                 kMaxJoints);
        joints = kMaxJoints;
    }
    const Vu1Matrix world = vu1ReadMatrix(top + kWorld);
    for (uint32_t j = 0; j < joints; ++j) {
        const Vu1Matrix mesh = vu1ReadMatrix(top + kMeshJoints + 4 * j);
        const Vu1Matrix posed = vu1ReadMatrix(top + kPosedJoints + 4 * j);
        Vu1Matrix meshPosed, combined;
        Multiply(meshPosed, mesh, posed);
        Multiply(combined, meshPosed, world);
        for (uint32_t c = 0; c < 3; ++c) {
            const __m128 column = _mm_setr_ps(combined.m[0][c], combined.m[1][c], combined.m[2][c], combined.m[3][c]);
            _mm_storeu_ps(vu1Float(kSkinning + 3 * j + c), vu1OneNaN(column));
        }
    }
    CopyQuadwords(kLights, top + kPoseLights, 3);
    CopyQuadwords(kColours, top + kPoseColours, 4);
    CopyQuadwords(kScreen, top + kPoseScreen, 4);
    uint32_t* state = vu1Word(kPoseState);
    state[0] = joints;
    state[1] = state[2] = state[3] = 0;
}

Skin ReadSkin(uint32_t joint)
{
    Skin s;
    for (uint32_t c = 0; c < 3; ++c)
        std::memcpy(s.c[c], vu1Float(kSkinning + 3 * joint + c), 16);
    return s;
}

int32_t Signed(uint32_t word)
{
    int32_t v;
    std::memcpy(&v, &word, 4);
    return v;
}

// What a draw entry reads once per strip.
struct StripState {
    uint32_t joints;
    Vu1Matrix screen;
    float lights[3][4];
    float colours[4][4];
    float weight;
    bool badJoint = false;
    // The same for the vector code: the ambient with its bias taken off,
    // the light directions by columns (lane l of column c is light l's c)
    // and the light colours by rows.
    __m128 ambient;
    __m128 lightColumns[3];
    __m128 colourRows[3];
};

bool gScalarShading = false;

// The mesh joint a record names (joint x 4), checked against the pose.
uint32_t Joint(int32_t timesFour, StripState& state)
{
    // A negative joint becomes a number far above any pose's.
    const uint32_t joint = static_cast<uint32_t>(timesFour >> 2);
    if (joint >= state.joints) {
        state.badJoint = true;
        return 0;
    }
    return joint;
}

void Accumulate(Skin& out, const Skin& s, float weight)
{
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 4; ++k)
            out.c[c][k] += weight * s.c[c][k];
}

void Light(float rgb[3], const float normal[3], const StripState& state)
{
    for (int c = 0; c < 3; ++c) {
        const float ambient = state.colours[3][c];
        rgb[c] = ambient >= kAmbientBias ? ambient - kAmbientBias : ambient;
    }
    for (int l = 0; l < 3; ++l) {
        const float* d = state.lights[l];
        const float facing = normal[0] * d[0] + normal[1] * d[1] + normal[2] * d[2];
        if (facing > 0.0f)
            for (int c = 0; c < 3; ++c)
                rgb[c] += facing * state.colours[l][c];
    }
}

// A projected vertex's clip coordinates, from its screen position, and its
// texture coordinates from the strip's 4.12 words.
void ClipAndTexture(Vu1ClipVertex& vertex, const uint32_t* uv)
{
    float* v = vertex.attr;
    const float w = v[VU1_SCREEN_W];
    vertex.clip[0] = (v[VU1_SCREEN_X] - 2048.0f * w) / 2048.0f;
    vertex.clip[1] = (v[VU1_SCREEN_Y] - 2048.0f * w) / 2048.0f;
    vertex.clip[2] = 2.0f * v[VU1_SCREEN_Z] / kDepthRange - w;
    vertex.clip[3] = w;
    v[VU1_S] = static_cast<float>(Signed(uv[0])) / 4096.0f;
    v[VU1_T] = static_cast<float>(Signed(uv[1])) / 4096.0f;
    v[VU1_Q] = 1.0f;
}

// Vertex i of a strip of n at `base`: skinned, lit and projected, one float
// at a time in the order the vector code below follows.
void ShadeScalar(Vu1ClipVertex& vertex, uint32_t base, uint32_t n, uint32_t i, uint32_t bones, bool head,
                 StripState& state)
{
    float p[3];
    std::memcpy(p, vu1Float(base + i), 12);
    if (head) {
        const float* a = vu1Float(base + 4 * n + i);
        const float* b = vu1Float(base + 5 * n + i);
        for (int c = 0; c < 3; ++c)
            p[c] += a[c] + b[c] * state.weight;
    }
    const uint32_t* block = vu1Word(base + n + i);
    const uint32_t* uv = vu1Word(base + 2 * n + i);
    const uint32_t* record = vu1Word(base + 3 * n + i);

    Skin skin{};
    const uint32_t first = Joint(Signed(record[3]), state);
    if (bones == 1) {
        skin = ReadSkin(first);
    } else {
        const float w0 = static_cast<float>(block[1]) / 32768.0f;
        Accumulate(skin, ReadSkin(first), w0);
        if (bones == 2) {
            Accumulate(skin, ReadSkin(Joint(Signed(block[0]), state)), 1.0f - w0);
        } else {
            const float w1 = static_cast<float>(block[3]) / 32768.0f;
            Accumulate(skin, ReadSkin(Joint(Signed(block[0]), state)), w1);
            Accumulate(skin, ReadSkin(Joint(Signed(block[2]), state)), 1.0f - w0 - w1);
        }
    }

    float world[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float packed[3] = {static_cast<float>(Signed(record[0])) / 16.0f,
                             static_cast<float>(Signed(record[1])) / 16.0f,
                             static_cast<float>(Signed(record[2])) / 16.0f};
    float normal[3];
    for (int c = 0; c < 3; ++c) {
        const float* col = skin.c[c];
        world[c] = p[0] * col[0] + p[1] * col[1] + p[2] * col[2] + col[3];
        normal[c] = packed[0] * col[0] + packed[1] * col[1] + packed[2] * col[2];
    }
    const float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    if (length > 0.0f)
        for (float& c : normal)
            c /= length;

    float* v = vertex.attr;
    for (int c = 0; c < 4; ++c)
        v[VU1_SCREEN_X + c] = world[0] * state.screen.m[0][c] + world[1] * state.screen.m[1][c] +
                              world[2] * state.screen.m[2][c] + world[3] * state.screen.m[3][c];
    ClipAndTexture(vertex, uv);
    Light(v + VU1_RED, normal, state);
    v[VU1_ALPHA] = kOpaque;
}

// Vertex i's records in a strip of n at `base`: its position, joints, UV
// and normal, and a head strip's two expression streams.
struct VertexRecords {
    const float* position;
    const uint32_t* block;
    const uint32_t* uv;
    const uint32_t* record;
    const float* faceA;
    const float* faceB;
};

// Found one by one through the wrapping address, or (`contiguous`: the
// whole strip lies below the end of memory, as it does in both halves of
// the people renderer's double buffer) from the strip's first quadword.
VertexRecords Records(uint32_t base, uint32_t n, uint32_t i, bool contiguous)
{
    if (contiguous) {
        const float* first = vu1Float(base) + 4 * i;
        const size_t stream = 4 * static_cast<size_t>(n);
        return {first,
                reinterpret_cast<const uint32_t*>(first + stream),
                reinterpret_cast<const uint32_t*>(first + 2 * stream),
                reinterpret_cast<const uint32_t*>(first + 3 * stream),
                first + 4 * stream,
                first + 5 * stream};
    }
    return {vu1Float(base + i),     vu1Word(base + n + i),      vu1Word(base + 2 * n + i),
            vu1Word(base + 3 * n + i), vu1Float(base + 4 * n + i), vu1Float(base + 5 * n + i)};
}

// The vector code multiplies where the scalar code divides by a power of
// two: both round the same exact quotient, so every bit agrees, and a
// product is ready several times sooner, which the vertex's long chain of
// dependent steps feels.
constexpr float kBy16 = 1.0f / 16.0f;
constexpr float kBy4096 = 1.0f / 4096.0f;
constexpr float kBy32768 = 1.0f / 32768.0f;

template <int Lane>
__m128 Broadcast(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}

// ClipAndTexture a vector at a time, from the screen position in hand. Each
// lane does the scalar code's operations: x and y less 2048 w, then divided
// by 2048; z doubled, divided by the depth range, less w; w divided by 1
// and less 0, which leave it as it is. S and T are divided by 4096 (as a
// product, see kBy4096) and Q is 1; the fourth word written (red's) is the
// light's to write after.
void ClipAndTextureLanes(Vu1ClipVertex& vertex, __m128 screen, const uint32_t* uv)
{
    const __m128 w = Broadcast<3>(screen);
    const __m128 offset = _mm_and_ps(_mm_mul_ps(_mm_set1_ps(2048.0f), w),
                                     _mm_castsi128_ps(_mm_setr_epi32(-1, -1, 0, 0)));
    const __m128 doubled = _mm_mul_ps(_mm_setr_ps(1.0f, 1.0f, 2.0f, 1.0f), screen);
    const __m128 divided = _mm_div_ps(_mm_sub_ps(doubled, offset), _mm_setr_ps(2048.0f, 2048.0f, kDepthRange, 1.0f));
    const __m128 behind = _mm_and_ps(w, _mm_castsi128_ps(_mm_setr_epi32(0, 0, -1, 0)));
    _mm_storeu_ps(vertex.clip, _mm_sub_ps(divided, behind));
    const __m128 st = _mm_mul_ps(_mm_cvtepi32_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(uv))),
                                 _mm_set1_ps(kBy4096));
    _mm_storeu_ps(vertex.attr + VU1_S, _mm_movelh_ps(st, _mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f)));
}

void PrepareVectors(StripState& state)
{
    float ambient[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int c = 0; c < 3; ++c) {
        const float value = state.colours[3][c];
        ambient[c] = value >= kAmbientBias ? value - kAmbientBias : value;
    }
    state.ambient = _mm_loadu_ps(ambient);
    __m128 rows[4] = {_mm_loadu_ps(state.lights[0]), _mm_loadu_ps(state.lights[1]), _mm_loadu_ps(state.lights[2]),
                      _mm_setzero_ps()};
    _MM_TRANSPOSE4_PS(rows[0], rows[1], rows[2], rows[3]);
    for (int c = 0; c < 3; ++c) {
        state.lightColumns[c] = rows[c];
        state.colourRows[c] = _mm_loadu_ps(state.colours[c]);
    }
}

// A checked joint's three columns: the matrices lie below quadword 84, so
// the address needs no wrapping.
const float* JointMatrix(uint32_t joint) { return vu1Float(kSkinning) + 12 * static_cast<size_t>(joint); }

// skin += weight x the joint's matrix, column by column.
void AccumulateLanes(__m128 skin[3], uint32_t joint, float weight)
{
    const __m128 w = _mm_set1_ps(weight);
    const float* m = JointMatrix(joint);
    for (uint32_t c = 0; c < 3; ++c)
        skin[c] = _mm_add_ps(skin[c], _mm_mul_ps(w, _mm_loadu_ps(m + 4 * c)));
}

// ShadeScalar four lanes at a time: every lane does the scalar code's
// operations in its order (sums left to right, the same products), so each
// attribute is the same to the bit. One build for each kind of strip, so
// that a vertex runs straight through.
template <uint32_t Bones, bool Head>
void Shade(Vu1ClipVertex& vertex, const VertexRecords& records, StripState& state)
{
    __m128 p = _mm_loadu_ps(records.position);
    if constexpr (Head) {
        const __m128 a = _mm_loadu_ps(records.faceA);
        const __m128 b = _mm_loadu_ps(records.faceB);
        p = _mm_add_ps(p, _mm_add_ps(a, _mm_mul_ps(b, _mm_set1_ps(state.weight))));
    }
    const uint32_t* block = records.block;
    const uint32_t* uv = records.uv;
    const uint32_t* record = records.record;

    // The blended matrix by columns (as kept), then turned to rows so that
    // one lane works out each of x, y and z.
    __m128 skin[4];
    const uint32_t first = Joint(Signed(record[3]), state);
    if constexpr (Bones == 1) {
        for (uint32_t c = 0; c < 3; ++c)
            skin[c] = _mm_loadu_ps(JointMatrix(first) + 4 * c);
    } else {
        skin[0] = skin[1] = skin[2] = _mm_setzero_ps();
        const float w0 = static_cast<float>(block[1]) * kBy32768;
        AccumulateLanes(skin, first, w0);
        if constexpr (Bones == 2) {
            AccumulateLanes(skin, Joint(Signed(block[0]), state), 1.0f - w0);
        } else {
            const float w1 = static_cast<float>(block[3]) * kBy32768;
            AccumulateLanes(skin, Joint(Signed(block[0]), state), w1);
            AccumulateLanes(skin, Joint(Signed(block[2]), state), 1.0f - w0 - w1);
        }
    }
    skin[3] = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(skin[0], skin[1], skin[2], skin[3]);

    __m128 world = _mm_mul_ps(Broadcast<0>(p), skin[0]);
    world = _mm_add_ps(world, _mm_mul_ps(Broadcast<1>(p), skin[1]));
    world = _mm_add_ps(world, _mm_mul_ps(Broadcast<2>(p), skin[2]));
    world = _mm_add_ps(world, skin[3]);
    // w = 1 for the screen transform.
    world = _mm_shuffle_ps(world, _mm_unpacklo_ps(Broadcast<2>(world), _mm_set_ss(1.0f)), _MM_SHUFFLE(1, 0, 1, 0));

    const __m128 packed =
        _mm_mul_ps(_mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(record))), _mm_set1_ps(kBy16));
    __m128 normal = _mm_mul_ps(Broadcast<0>(packed), skin[0]);
    normal = _mm_add_ps(normal, _mm_mul_ps(Broadcast<1>(packed), skin[1]));
    normal = _mm_add_ps(normal, _mm_mul_ps(Broadcast<2>(packed), skin[2]));
    const __m128 squares = _mm_mul_ps(normal, normal);
    __m128 sum = _mm_add_ss(squares, Broadcast<1>(squares));
    sum = _mm_add_ss(sum, Broadcast<2>(squares));
    const __m128 length = _mm_sqrt_ss(sum);
    if (_mm_comigt_ss(length, _mm_setzero_ps()))
        normal = _mm_div_ps(normal, Broadcast<0>(length));

    float* v = vertex.attr;
    const __m128 screen = vu1TransformLanes(world, state.screen);
    _mm_storeu_ps(v + VU1_SCREEN_X, screen);
    ClipAndTextureLanes(vertex, screen, uv);

    // Lane l: the normal's dot product with light l.
    __m128 facing = _mm_mul_ps(Broadcast<0>(normal), state.lightColumns[0]);
    facing = _mm_add_ps(facing, _mm_mul_ps(Broadcast<1>(normal), state.lightColumns[1]));
    facing = _mm_add_ps(facing, _mm_mul_ps(Broadcast<2>(normal), state.lightColumns[2]));
    __m128 rgb = state.ambient;
    const int lit = _mm_movemask_ps(_mm_cmpgt_ps(facing, _mm_setzero_ps())) & 7;
    if (lit != 0) {
        alignas(16) float dots[4];
        _mm_store_ps(dots, facing);
        for (int l = 0; l < 3; ++l)
            if (lit & (1 << l))
                rgb = _mm_add_ps(rgb, _mm_mul_ps(_mm_set1_ps(dots[l]), state.colourRows[l]));
    }
    // Red, green, blue and alpha in one store.
    const __m128 blueAlpha = _mm_unpackhi_ps(rgb, _mm_set1_ps(kOpaque));
    _mm_storeu_ps(v + VU1_RED, _mm_shuffle_ps(rgb, blueAlpha, _MM_SHUFFLE(1, 0, 1, 0)));
}

// Sends the texture word's TEX0 before the strip when it carries one, and
// marks the word used. Returns where the kick starts.
uint32_t TakeTexture(uint32_t top)
{
    uint32_t* word = vu1Word(top + kTextureWord);
    uint32_t start = kStripTag;
    if (word[3] == kWithTexture) {
        uint32_t* slot = vu1Word(top + kTex0Slot);
        slot[0] = word[0];
        slot[1] = word[1];
        slot[2] = word[2];
        slot[3] = 0;
        start = kPrologueTag;
    }
    word[0] = word[1] = word[2] = word[3] = kNoTexture;
    return start;
}

// The strip's n vertices shaded, clipped and written from `output` on, by
// pointer when `Contiguous` (see Records), by the plain formulas when
// `Scalar`: a loop for each, so that a vertex runs straight through.
template <uint32_t Bones, bool Head, bool Contiguous, bool Scalar>
[[gnu::always_inline]] inline void ShadeStrip(Vu1StripClipper& clipper, StripState& state, uint32_t base, uint32_t n,
                                              uint32_t output)
{
    Vu1StripCursor cursor;
    for (uint32_t i = 0; i < n; ++i) {
        Vu1ClipVertex& vertex = clipper.Next(cursor);
        if constexpr (Scalar)
            ShadeScalar(vertex, base, n, i, Bones, Head, state);
        else
            Shade<Bones, Head>(vertex, Records(base, n, i, Contiguous), state);
        const float* v = vertex.attr;
        const bool draws = clipper.Close(cursor, false);
        if constexpr (Contiguous) {
            uint32_t* out = vu1Word(output) + 12 * i;
            vu1WriteVertex(out, out + 4, out + 8, v, draws, false, Vu1Depth::Fog24);
        } else {
            const uint32_t out = output + 3 * i;
            vu1WriteVertex(vu1Word(out), vu1Word(out + 1), vu1Word(out + 2), v, draws, false, Vu1Depth::Fog24);
        }
    }
}

// ---- eight vertices at a time (the AVX2 build, see Vu1Lanes.h) ----

// Shade on eight vertices of a strip of n at `base`, whose records all lie
// in one piece: each lane does
// Shade's operations in its order. The joint numbers and weights are
// worked out a lane at a time, as Shade does them, and each lane's joint
// matrices gathered into lanes.
template <uint32_t Bones, bool Head>
struct LaneShader {
    const float* records;   // the strip's first position
    uint32_t n;             // the strip's vertices: lanes past them flag no joint
    bool room;              // eight quadwords of data memory after the records
    StripState* state;
    __m256 screen[4][4];
    __m256 lightColumns[3][3];   // light l's c
    __m256 colourRows[3][3];     // light l's colour, channel c
    __m256 ambient[3];

    // Lane k's joint matrix columns, gathered: out[c][r] is element r of
    // column c.
    [[gnu::target("avx2"), gnu::always_inline]] static void Gather(const uint32_t joint[VU1_LANES],
                                                                   __m256 out[3][4])
    {
#pragma GCC unroll 3
        for (uint32_t c = 0; c < 3; ++c) {
            const uint32_t* at[VU1_LANES];
#pragma GCC unroll 8
            for (int k = 0; k < VU1_LANES; ++k)
                at[k] = reinterpret_cast<const uint32_t*>(JointMatrix(joint[k]) + 4 * c);
            vu1GatherLanes(at, out[c]);
        }
    }

    [[gnu::target("avx2"), gnu::always_inline]] static void Accumulate(__m256 skin[3][4], const __m256 m[3][4],
                                                                       __m256 weight)
    {
#pragma GCC unroll 3
        for (int c = 0; c < 3; ++c)
#pragma GCC unroll 4
            for (int r = 0; r < 4; ++r)
                skin[c][r] = _mm256_add_ps(skin[c][r], _mm256_mul_ps(weight, m[c][r]));
    }

    [[gnu::target("avx2"), gnu::always_inline]] uint32_t operator()(const uint32_t*, uint32_t done,
                                                                    Vu1Lanes& out) const
    {
        constexpr uint32_t kStreams = Head ? 6 : 4;
        const float* first = records + 4 * static_cast<size_t>(done);
        size_t stream = 4 * static_cast<size_t>(n);
        // The last stream's spare lanes would read past the end of data
        // memory: the last batch's records are copied out first.
        alignas(32) float copy[kStreams][VU1_LANES][4];
        if (done + VU1_LANES > n && !room) {
            std::memset(copy, 0, sizeof copy);
            for (uint32_t k = 0; k < kStreams; ++k)
                std::memcpy(copy[k], first + k * stream, 16 * static_cast<size_t>(n - done));
            first = copy[0][0];
            stream = 4 * VU1_LANES;
        }
        __m256 p[4], block[4], uv[4], record[4];
        vu1LoadLanes(reinterpret_cast<const uint32_t*>(first), 4, p);
        vu1LoadLanes(reinterpret_cast<const uint32_t*>(first + stream), 4, block);
        vu1LoadLanes(reinterpret_cast<const uint32_t*>(first + 2 * stream), 4, uv);
        vu1LoadLanes(reinterpret_cast<const uint32_t*>(first + 3 * stream), 4, record);
        if constexpr (Head) {
            __m256 a[4], b[4];
            vu1LoadLanes(reinterpret_cast<const uint32_t*>(first + 4 * stream), 4, a);
            vu1LoadLanes(reinterpret_cast<const uint32_t*>(first + 5 * stream), 4, b);
            const __m256 weight = _mm256_set1_ps(state->weight);
#pragma GCC unroll 3
            for (int c = 0; c < 3; ++c)
                p[c] = _mm256_add_ps(p[c], _mm256_add_ps(a[c], _mm256_mul_ps(b[c], weight)));
        }

        // The joints and weights a lane at a time; a lane past the strip
        // takes joint 0 and reports nothing.
        alignas(32) uint32_t words[4][VU1_LANES];
        _mm256_store_ps(reinterpret_cast<float*>(words[0]), block[0]);
        _mm256_store_ps(reinterpret_cast<float*>(words[1]), block[1]);
        _mm256_store_ps(reinterpret_cast<float*>(words[2]), block[2]);
        _mm256_store_ps(reinterpret_cast<float*>(words[3]), block[3]);
        alignas(32) uint32_t recordJoint[VU1_LANES];
        _mm256_store_ps(reinterpret_cast<float*>(recordJoint), record[3]);
        alignas(32) uint32_t joint[3][VU1_LANES];
        alignas(32) float weight[2][VU1_LANES];
        const uint32_t joints = state->joints;
        bool bad = false;
        // Joint's check: a joint outside the pose is reported and 0 used.
        const auto checked = [joints, &bad](uint32_t word, bool inStrip) {
            const uint32_t j = static_cast<uint32_t>(Signed(word) >> 2);
            if (j < joints)
                return j;
            bad |= inStrip;
            return 0u;
        };
        for (uint32_t k = 0; k < VU1_LANES; ++k) {
            const bool inStrip = done + k < n;
            joint[0][k] = checked(recordJoint[k], inStrip);
            if constexpr (Bones > 1) {
                weight[0][k] = static_cast<float>(words[1][k]) * kBy32768;
                joint[1][k] = checked(words[0][k], inStrip);
            }
            if constexpr (Bones > 2) {
                weight[1][k] = static_cast<float>(words[3][k]) * kBy32768;
                joint[2][k] = checked(words[2][k], inStrip);
            }
        }
        if (bad)
            state->badJoint = true;

        __m256 skin[3][4];
        Gather(joint[0], skin);
        if constexpr (Bones > 1) {
            __m256 m[3][4];
            const __m256 w0 = _mm256_load_ps(weight[0]);
            const __m256 one = _mm256_set1_ps(1.0f);
#pragma GCC unroll 3
            for (int c = 0; c < 3; ++c)
#pragma GCC unroll 4
                for (int r = 0; r < 4; ++r)
                    skin[c][r] = _mm256_add_ps(_mm256_setzero_ps(), _mm256_mul_ps(w0, skin[c][r]));
            Gather(joint[1], m);
            if constexpr (Bones == 2) {
                Accumulate(skin, m, _mm256_sub_ps(one, w0));
            } else {
                const __m256 w1 = _mm256_load_ps(weight[1]);
                Accumulate(skin, m, w1);
                Gather(joint[2], m);
                Accumulate(skin, m, _mm256_sub_ps(_mm256_sub_ps(one, w0), w1));
            }
        }

        // World position (w 1) and the normal by the blended columns.
        __m256 world[4];
        const __m256 by16 = _mm256_set1_ps(kBy16);
        __m256 packed[3], normal[3];
#pragma GCC unroll 3
        for (int c = 0; c < 3; ++c) {
            __m256 x = _mm256_mul_ps(p[0], skin[c][0]);
            x = _mm256_add_ps(x, _mm256_mul_ps(p[1], skin[c][1]));
            x = _mm256_add_ps(x, _mm256_mul_ps(p[2], skin[c][2]));
            world[c] = _mm256_add_ps(x, skin[c][3]);
            packed[c] = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_castps_si256(record[c])), by16);
        }
        world[3] = _mm256_set1_ps(1.0f);
#pragma GCC unroll 3
        for (int c = 0; c < 3; ++c) {
            __m256 x = _mm256_mul_ps(packed[0], skin[c][0]);
            x = _mm256_add_ps(x, _mm256_mul_ps(packed[1], skin[c][1]));
            normal[c] = _mm256_add_ps(x, _mm256_mul_ps(packed[2], skin[c][2]));
        }
        vu1NormaliseLanes(normal);

        __m256 onScreen[4];
        vu1TransformLanes(world, screen, onScreen);
#pragma GCC unroll 4
        for (int c = 0; c < 4; ++c)
            _mm256_store_ps(out.a[VU1_SCREEN_X + c], onScreen[c]);
        // ClipAndTextureLanes, each lane's operations as its lanes do them.
        const __m256 w = onScreen[3];
        const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
        const __m256 offset = _mm256_mul_ps(_mm256_set1_ps(2048.0f), w);
        const __m256 range = _mm256_set1_ps(2048.0f);
        const __m256 clip[4] = {
            _mm256_sub_ps(_mm256_div_ps(_mm256_sub_ps(_mm256_mul_ps(one, onScreen[0]), offset), range), zero),
            _mm256_sub_ps(_mm256_div_ps(_mm256_sub_ps(_mm256_mul_ps(one, onScreen[1]), offset), range), zero),
            _mm256_sub_ps(_mm256_div_ps(_mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(2.0f), onScreen[2]), zero),
                                        _mm256_set1_ps(kDepthRange)),
                          w),
            _mm256_sub_ps(_mm256_div_ps(_mm256_sub_ps(_mm256_mul_ps(one, w), zero), one), zero)};
#pragma GCC unroll 4
        for (int c = 0; c < 4; ++c)
            _mm256_store_ps(out.a[Vu1Lanes::kClip + c], clip[c]);
        const __m256 by4096 = _mm256_set1_ps(kBy4096);
        _mm256_store_ps(out.a[VU1_S], _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_castps_si256(uv[0])), by4096));
        _mm256_store_ps(out.a[VU1_T], _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_castps_si256(uv[1])), by4096));
        _mm256_store_ps(out.a[VU1_Q], one);

        // The lights, a facing one's product added and any other's masked
        // to +0 (see Shade).
        __m256 rgb[3] = {ambient[0], ambient[1], ambient[2]};
#pragma GCC unroll 3
        for (int l = 0; l < 3; ++l) {
            __m256 facing = _mm256_mul_ps(normal[0], lightColumns[l][0]);
            facing = _mm256_add_ps(facing, _mm256_mul_ps(normal[1], lightColumns[l][1]));
            facing = _mm256_add_ps(facing, _mm256_mul_ps(normal[2], lightColumns[l][2]));
            const __m256 lit = _mm256_cmp_ps(facing, zero, _CMP_GT_OQ);
#pragma GCC unroll 3
            for (int c = 0; c < 3; ++c)
                rgb[c] = _mm256_add_ps(rgb[c], _mm256_and_ps(_mm256_mul_ps(facing, colourRows[l][c]), lit));
        }
#pragma GCC unroll 3
        for (int c = 0; c < 3; ++c)
            _mm256_store_ps(out.a[VU1_RED + c], rgb[c]);
        _mm256_store_ps(out.a[VU1_ALPHA], _mm256_set1_ps(kOpaque));
        return 0;
    }
};

template <uint32_t Bones, bool Head>
[[gnu::target("avx2"), gnu::flatten]] void DrawStripLanes(Vu1StripClipper& clipper, StripState& state,
                                                          uint32_t base, uint32_t n, uint32_t output)
{
    LaneShader<Bones, Head> shader;
    shader.records = vu1Float(base);
    shader.n = n;
    shader.room = base + (Head ? 6 : 4) * n + VU1_LANES <= VU1_DATA_QUADWORDS;
    shader.state = &state;
    vu1SpreadMatrix(shader.screen, state.screen);
    alignas(16) float f[4];
    for (int c = 0; c < 3; ++c) {
        _mm_store_ps(f, state.lightColumns[c]);
        for (int l = 0; l < 3; ++l)
            shader.lightColumns[l][c] = _mm256_set1_ps(f[l]);
    }
    for (int l = 0; l < 3; ++l) {
        _mm_store_ps(f, state.colourRows[l]);
        for (int c = 0; c < 3; ++c)
            shader.colourRows[l][c] = _mm256_set1_ps(f[c]);
    }
    _mm_store_ps(f, state.ambient);
    for (int c = 0; c < 3; ++c)
        shader.ambient[c] = _mm256_set1_ps(f[c]);
    vu1DrawLanes(vu1Word(output), n, clipper, Vu1Depth::Fog24, shader);
}

// `Bones` 1 to 3; a head strip has two bones and the expression streams.
// The AVX2 build (`Lanes`) shades a strip whose records lie in one piece
// eight vertices at a time.
template <uint32_t Bones, bool Head, bool Lanes>
[[gnu::always_inline]] inline void DrawStripBody()
{
    constexpr bool head = Head;
    const uint32_t top = vu1Top();
    const uint32_t base = top + (head ? kHeadStrip : kBodyStrip);
    const uint32_t most = head ? kMaxHeadStrip : kMaxBodyStrip;
    uint32_t n = vu1Itop();
    if (n > most) {
        dmaFault("VU1 program '%s': a strip of %u vertices; a %s strip holds %u", VU1_PLAYER_PROGRAM, n,
                 head ? "head" : "body", most);
        n = most;
    }
    StripState state;
    state.joints = vu1Word(kPoseState)[0];
    if (state.joints == 0 || state.joints > kMaxJoints) {
        dmaFault("VU1 program '%s': a strip drawn with no pose of 1 to %u joints before it", VU1_PLAYER_PROGRAM,
                 kMaxJoints);
        return;
    }
    if (n == 0)
        return;
    state.screen = vu1ReadMatrix(kScreen);
    for (uint32_t r = 0; r < 3; ++r)
        std::memcpy(state.lights[r], vu1Float(kLights + r), 16);
    for (uint32_t r = 0; r < 4; ++r)
        std::memcpy(state.colours[r], vu1Float(kColours + r), 16);
    state.weight = vu1Float(kWeight)[0];
    PrepareVectors(state);

    const uint32_t start = TakeTexture(top);
    uint32_t* tag = vu1Word(top + kStripTag);
    tag[0] = (tag[0] & ~0x7FFFu) | n | 0x8000u;
    Vu1StripClipper clipper(tag, true, Vu1Depth::Fog24);

    const uint32_t output = top + kOutput;
    const bool contiguous = base % VU1_DATA_QUADWORDS + (head ? 6 : 4) * n <= VU1_DATA_QUADWORDS &&
                            output % VU1_DATA_QUADWORDS + 3 * n <= VU1_DATA_QUADWORDS;
    if (gScalarShading)
        ShadeStrip<Bones, Head, false, true>(clipper, state, base, n, output);
    else if (Lanes && contiguous)
        DrawStripLanes<Bones, Head>(clipper, state, base % VU1_DATA_QUADWORDS, n, output % VU1_DATA_QUADWORDS);
    else if (contiguous)
        ShadeStrip<Bones, Head, true, false>(clipper, state, base, n, output);
    else
        ShadeStrip<Bones, Head, false, false>(clipper, state, base, n, output);
    if (state.badJoint)
        dmaFault("VU1 program '%s': a vertex names a joint outside the pose of %u; joint 0 used",
                 VU1_PLAYER_PROGRAM, state.joints);
    vu1Kick(top + start);
    clipper.Kick();
}

// Built twice, below: everything it calls is inlined into each build.
template <bool Lanes>
[[gnu::always_inline]] inline void DrawStripOfKind(uint32_t bones, bool head)
{
    if (head)
        DrawStripBody<2, true, Lanes>();
    else if (bones == 1)
        DrawStripBody<1, false, Lanes>();
    else if (bones == 2)
        DrawStripBody<2, false, Lanes>();
    else
        DrawStripBody<3, false, Lanes>();
}

void DrawStripSse2(uint32_t bones, bool head) { DrawStripOfKind<false>(bones, head); }

[[gnu::target("avx2"), gnu::flatten]] void DrawStripAvx2(uint32_t bones, bool head)
{
    DrawStripOfKind<true>(bones, head);
}

void DrawStrip(uint32_t bones, bool head)
{
    if (vu1UseAvx2())
        DrawStripAvx2(bones, head);
    else
        DrawStripSse2(bones, head);
}

} // namespace

void vu1PlayerUseScalarShading(bool scalar) { gScalarShading = scalar; }

void vu1Player(uint32_t entry)
{
    switch (entry) {
    case PlayerVU1MatrixMultiply:
        MatrixMultiply();
        return;
    case PlayerVU1OneBoneDraw:
        DrawStrip(1, false);
        return;
    case PlayerVU1TwoBoneDraw:
        DrawStrip(2, false);
        return;
    case PlayerVU1ThreeBoneDraw:
        DrawStrip(3, false);
        return;
    case PlayerVU1HeadDraw:
        DrawStrip(2, true);
        return;
    default:
        dmaFault("VU1 program '%s': no entry at micro address %u", VU1_PLAYER_PROGRAM, entry);
        return;
    }
}
