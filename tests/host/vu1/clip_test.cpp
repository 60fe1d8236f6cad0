// Clipping of strip triangles to the clip cube: the clipper on its own, the
// triangle-list packet it is drawn with, and the rigid-model programs that
// use both for triangles crossing the near face.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "host/vu1/Vu1Clip.h"
#include "host/vu1/Vu1Programs.h"
#include "host/vu1/Vu1Vertex.h"
#include "tests/host/vu1/RigidInputs.h"
#include "tests/host/vu1/dma_support.h"

using namespace dmatest;

namespace {

Vu1ClipVertex Corner(float x, float y, float z, float w, std::vector<float> attributes = {})
{
    Vu1ClipVertex v{};
    v.clip[0] = x, v.clip[1] = y, v.clip[2] = z, v.clip[3] = w;
    for (size_t i = 0; i < attributes.size(); ++i)
        v.attr[i] = attributes[i];
    return v;
}

bool InsideCube(const Vu1ClipVertex& v, float slack = 1e-5f)
{
    const float w = v.clip[3];
    return w > 0.0f && std::fabs(v.clip[0]) <= w + slack && std::fabs(v.clip[1]) <= w + slack &&
           std::fabs(v.clip[2]) <= w + slack;
}

bool SameBits(const Vu1ClipVertex& a, const Vu1ClipVertex& b, int attributes)
{
    return std::memcmp(a.clip, b.clip, sizeof a.clip) == 0 &&
           std::memcmp(a.attr, b.attr, sizeof(float) * static_cast<size_t>(attributes)) == 0;
}

// Twice the signed area of the polygon's projection on (x / w, y / w).
float ProjectedArea(const Vu1ClipVertex* p, int n)
{
    float area = 0.0f;
    for (int i = 0; i < n; ++i) {
        const Vu1ClipVertex& a = p[i];
        const Vu1ClipVertex& b = p[(i + 1) % n];
        area += a.clip[0] / a.clip[3] * (b.clip[1] / b.clip[3]) - b.clip[0] / b.clip[3] * (a.clip[1] / a.clip[3]);
    }
    return area;
}

TEST(Vu1ClipOutcode, OneBitPerFaceBoundaryInside)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float c[4];
        uint32_t code;
    } cases[] = {
        {{0, 0, 0, 1}, 0},
        {{1, -1, 1, 1}, 0},                     // on the faces counts as inside
        {{1, -1, -1, 1}, 0},
        {{1.5f, 0, 0, 1}, VU1_CLIP_RIGHT},
        {{-1.5f, 0, 0, 1}, VU1_CLIP_LEFT},
        {{0, 2, 0, 1}, VU1_CLIP_BOTTOM},
        {{0, -2, 0, 1}, VU1_CLIP_TOP},
        {{0, 0, 3, 1}, VU1_CLIP_FAR},
        {{0, 0, -3, 1}, VU1_CLIP_NEAR},
        {{2, 2, 0, 1}, VU1_CLIP_RIGHT | VU1_CLIP_BOTTOM},
        {{0, 0, 0, 0}, VU1_CLIP_BEHIND},        // the eye itself
        {{0, 0, 0, -2}, VU1_CLIP_RIGHT | VU1_CLIP_LEFT | VU1_CLIP_BOTTOM | VU1_CLIP_TOP | VU1_CLIP_FAR |
                            VU1_CLIP_NEAR | VU1_CLIP_BEHIND},
        {{nan, 0, 0, 1}, VU1_CLIP_RIGHT | VU1_CLIP_LEFT},
        {{0, 0, 0, nan}, 0x7F},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vu1ClipOutcode(c.c), c.code) << c.c[0] << " " << c.c[1] << " " << c.c[2] << " " << c.c[3];

    EXPECT_EQ(vu1ClipClassify(0, 0, 0), Vu1ClipClass::Inside);
    EXPECT_EQ(vu1ClipClassify(VU1_CLIP_NEAR, VU1_CLIP_NEAR | VU1_CLIP_LEFT, VU1_CLIP_NEAR), Vu1ClipClass::Outside);
    EXPECT_EQ(vu1ClipClassify(VU1_CLIP_LEFT, VU1_CLIP_RIGHT, VU1_CLIP_NEAR), Vu1ClipClass::Crossing)
        << "outside, but not all beyond the same face: may still cover the cube";
    EXPECT_EQ(vu1ClipClassify(0, VU1_CLIP_NEAR, VU1_CLIP_NEAR), Vu1ClipClass::Crossing);
}

// The near face as the clip matrices build it: z = -w; z < -w is nearer
// the eye than the face (or behind the eye).
TEST(Vu1ClipTriangle, CornersNearerThanTheNearFace)
{
    const struct {
        const char* name;
        Vu1ClipVertex a, b, c;
        int corners;
        int cut;   // corners on the near face
    } cases[] = {
        {"all inside", Corner(0, 0, 0, 1), Corner(0.5f, 0, 0, 1), Corner(0, 0.5f, 0, 1), 3, 0},
        {"one too near: a quad", Corner(0, 0, 0, 1), Corner(0.5f, 0, 0, 1), Corner(0, 0, -3, 1), 4, 2},
        {"two too near: a triangle", Corner(0, 0, 0, 1), Corner(0.5f, 0, -3, 1), Corner(0, 0.5f, -2, 1), 3, 2},
        {"all too near", Corner(0, 0, -2, 1), Corner(0.5f, 0, -3, 1), Corner(0, 0.5f, -2, 1), 0, 0},
        {"one on the face", Corner(0, 0, -1, 1), Corner(0.5f, 0, 0, 1), Corner(0, 0.5f, 0, 1), 3, 1},
        {"two on the face, one too near", Corner(0, 0, -1, 1), Corner(0.5f, 0, -1, 1), Corner(0, 0, -5, 1), 0, 0},
        {"one on the face, one too near", Corner(0, 0, -1, 1), Corner(0.5f, 0, 0, 1), Corner(0, 0, -5, 1), 3, 2},
    };
    for (const auto& c : cases) {
        Vu1ClipVertex out[VU1_CLIP_MAX_POLYGON];
        const int n = vu1ClipTriangle(c.a, c.b, c.c, 0, out);
        ASSERT_EQ(n, c.corners) << c.name;
        int onFace = 0;
        for (int i = 0; i < n; ++i) {
            EXPECT_TRUE(InsideCube(out[i])) << c.name << " corner " << i;
            onFace += std::fabs(out[i].clip[2] + out[i].clip[3]) < 1e-6f;
        }
        EXPECT_EQ(onFace, c.cut) << c.name;
        // Corners inside are passed through untouched.
        for (const Vu1ClipVertex* v : {&c.a, &c.b, &c.c}) {
            if (n == 0 || vu1ClipOutcode(v->clip) != 0)
                continue;
            bool found = false;
            for (int i = 0; i < n; ++i)
                found |= SameBits(out[i], *v, 0);
            EXPECT_TRUE(found) << c.name;
        }
    }
}

TEST(Vu1ClipTriangle, AttributesAreInterpolatedInClipSpace)
{
    // b lies behind the near face with a larger w than a and c. Near
    // distances (w + z): a and c 1, b 3 - 5 = -2, so both cuts lie a third
    // of the way to b in clip space: w = 5/3, z = -5/3 and attribute 0 at
    // 1/3. Interpolating after the divide would put it at 0.6 instead (b's
    // z / w is -5/3, the face at -1).
    const Vu1ClipVertex a = Corner(0.0f, 0.0f, 0.0f, 1.0f, {0.0f, 128.0f});
    const Vu1ClipVertex b = Corner(0.0f, 0.0f, -5.0f, 3.0f, {1.0f, 32.0f});
    const Vu1ClipVertex c = Corner(0.5f, 0.0f, 0.0f, 1.0f, {0.0f, 128.0f});
    Vu1ClipVertex out[VU1_CLIP_MAX_POLYGON];
    const int n = vu1ClipTriangle(a, b, c, 2, out);
    ASSERT_EQ(n, 4);
    int cuts = 0;
    for (int i = 0; i < n; ++i) {
        if (SameBits(out[i], a, 2) || SameBits(out[i], c, 2))
            continue;
        ++cuts;
        EXPECT_NEAR(out[i].clip[3], 5.0f / 3.0f, 1e-6f);
        EXPECT_NEAR(out[i].clip[2], -5.0f / 3.0f, 1e-6f);
        EXPECT_NEAR(out[i].attr[0], 1.0f / 3.0f, 1e-6f);
        EXPECT_NEAR(out[i].attr[1], 96.0f, 1e-4f);
    }
    EXPECT_EQ(cuts, 2);
    // The cut on c-b keeps its x on the same line: 0.5 - 0.5 / 3.
    float x = -1.0f;
    for (int i = 0; i < n; ++i)
        if (!SameBits(out[i], c, 2) && out[i].clip[0] > 0.0f)
            x = out[i].clip[0];
    EXPECT_NEAR(x, 1.0f / 3.0f, 1e-6f);
}

TEST(Vu1ClipTriangle, ExactCutPointOnTheNearFace)
{
    // a at z = 0, w = 1 (near distance 1); b at z = -3, w = 1 (distance -2):
    // the cut is a third of the way, where z = -1.
    const Vu1ClipVertex a = Corner(0.0f, 0.0f, 0.0f, 1.0f, {0.0f, 64.0f});
    const Vu1ClipVertex b = Corner(0.0f, 0.0f, -3.0f, 1.0f, {3.0f, 128.0f});
    const Vu1ClipVertex c = Corner(0.6f, 0.0f, 0.0f, 1.0f, {0.0f, 64.0f});
    Vu1ClipVertex out[VU1_CLIP_MAX_POLYGON];
    ASSERT_EQ(vu1ClipTriangle(a, b, c, 2, out), 4);
    bool seen = false;
    for (int i = 0; i < 4; ++i)
        if (out[i].clip[0] == 0.0f && out[i].clip[2] != 0.0f) {
            seen = true;
            EXPECT_FLOAT_EQ(out[i].clip[2], -1.0f);
            EXPECT_FLOAT_EQ(out[i].attr[0], 1.0f);
            EXPECT_FLOAT_EQ(out[i].attr[1], 64.0f + 64.0f / 3.0f);
        }
    EXPECT_TRUE(seen);
}

TEST(Vu1ClipTriangle, WideTriangleIsCutToTheCube)
{
    // Corners beyond different faces: none inside, yet the triangle covers
    // the whole square x, y in [-w, w].
    const Vu1ClipVertex a = Corner(-10.0f, -10.0f, 0.0f, 1.0f);
    const Vu1ClipVertex b = Corner(30.0f, -10.0f, 0.0f, 1.0f);
    const Vu1ClipVertex c = Corner(-10.0f, 30.0f, 0.0f, 1.0f);
    EXPECT_EQ(vu1ClipClassify(vu1ClipOutcode(a.clip), vu1ClipOutcode(b.clip), vu1ClipOutcode(c.clip)),
              Vu1ClipClass::Crossing);
    Vu1ClipVertex out[VU1_CLIP_MAX_POLYGON];
    const int n = vu1ClipTriangle(a, b, c, 0, out);
    ASSERT_EQ(n, 4);
    for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(InsideCube(out[i]));
        EXPECT_FLOAT_EQ(std::fabs(out[i].clip[0]), 1.0f);
        EXPECT_FLOAT_EQ(std::fabs(out[i].clip[1]), 1.0f);
    }
    EXPECT_NEAR(std::fabs(ProjectedArea(out, n)), 8.0f, 1e-4f) << "the whole 2 x 2 square";
}

TEST(Vu1ClipTriangle, TriangleThroughTheEyeAndDegenerateW)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Vu1ClipVertex out[VU1_CLIP_MAX_POLYGON];
    // Every w 0: nothing can be divided by.
    EXPECT_EQ(vu1ClipTriangle(Corner(0, 0, 0, 0), Corner(1, 0, 0, 0), Corner(0, 1, 0, 0), 0, out), 0);
    // A coordinate that is not a number: nothing.
    EXPECT_EQ(vu1ClipTriangle(Corner(0, 0, 0, 1), Corner(nan, 0, 0, 1), Corner(0, 0.5f, 0, 1), 0, out), 0);
    // A segment through the eye: whatever is left of it stays in front.
    const int segment = vu1ClipTriangle(Corner(0, 0, 0, 1), Corner(0, 0, 0, 0), Corner(0, 0, 0, -1), 0, out);
    for (int i = 0; i < segment; ++i)
        EXPECT_GE(out[i].clip[3], VU1_CLIP_MIN_W) << i;
    // From behind the eye to in front of it, with the near face placed at
    // w = 0 (z = -w with z = 0): every corner left has w > 0.
    const int n = vu1ClipTriangle(Corner(0, 0, 0.5f, 1), Corner(0.5f, 0, 0, -1), Corner(0, 0.5f, 0.5f, 1), 0, out);
    ASSERT_GE(n, 3);
    for (int i = 0; i < n; ++i)
        EXPECT_GE(out[i].clip[3], VU1_CLIP_MIN_W) << i;
}

TEST(Vu1ClipTriangle, SharedEdgesAreCutIdentically)
{
    // Two triangles sharing the edge p-q that crosses the near face and the
    // left face, each walking it the other way round.
    const Vu1ClipVertex p = Corner(0.1f, 0.2f, 0.3f, 1.0f, {0.25f, 7.0f});
    const Vu1ClipVertex q = Corner(-2.7f, -0.4f, -3.1f, 0.9f, {0.75f, 200.0f});
    const Vu1ClipVertex r = Corner(0.7f, -0.6f, 0.1f, 1.1f, {0.1f, 30.0f});
    const Vu1ClipVertex s = Corner(-0.3f, 0.9f, 0.4f, 1.2f, {0.9f, 90.0f});
    Vu1ClipVertex first[VU1_CLIP_MAX_POLYGON], second[VU1_CLIP_MAX_POLYGON];
    const int n1 = vu1ClipTriangle(p, q, r, 2, first);
    const int n2 = vu1ClipTriangle(s, q, p, 2, second);
    ASSERT_GE(n1, 3);
    ASSERT_GE(n2, 3);
    // Corners of the first that lie on the line p-q (other than p) must
    // appear bit for bit in the second.
    int shared = 0;
    for (int i = 0; i < n1; ++i) {
        if (SameBits(first[i], p, 2) || SameBits(first[i], r, 2))
            continue;
        // On p-q: attribute 0 runs 0.25 to 0.75 along it, and attribute 1
        // follows the same parameter.
        const float t = (first[i].attr[0] - 0.25f) / 0.5f;
        if (std::fabs(first[i].attr[1] - (7.0f + t * 193.0f)) > 1e-3f)
            continue;
        ++shared;
        bool found = false;
        for (int j = 0; j < n2; ++j)
            found |= SameBits(first[i], second[j], 2);
        EXPECT_TRUE(found) << "corner " << i;
    }
    EXPECT_GE(shared, 1);
}

// ---- The triangle-list packet ----------------------------------------------------

using TriangleListTest = RecordingTest;

// The quadwords sent on PATH1, as (low, high) pairs.
std::vector<std::pair<uint64_t, uint64_t>> Path1()
{
    std::vector<std::pair<uint64_t, uint64_t>> out;
    for (const GifCall& call : gifCalls())
        if (call.path == GIF_PATH1)
            for (size_t i = 0; i + 1 < call.qwords.size(); i += 2)
                out.push_back({call.qwords[i], call.qwords[i + 1]});
    return out;
}

constexpr uint64_t kStripTag = 1ull << 15 | 1ull << 46 | 0x5Cull << 47 | 3ull << 60;   // NLOOP added

TEST_F(TriangleListTest, PacketTakesTheStripsRegistersAsATriangleListAndPutsPrimBack)
{
    Vu1TriangleList list(kStripTag | 12, 0x412);
    EXPECT_EQ(list.registers(), 3);
    list.kick();
    EXPECT_TRUE(gifCalls().empty()) << "nothing to send";
    for (int t = 0; t < 2; ++t) {
        uint32_t* words = list.triangle();
        for (int v = 0; v < 3; ++v)
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 4; ++k)
                    words[(v * 3 + r) * 4 + k] = static_cast<uint32_t>(t * 1000 + v * 100 + r * 10 + k);
    }
    list.kick();
    EXPECT_EQ(list.triangles(), 2);
    const auto q = Path1();
    ASSERT_EQ(q.size(), 1u + 18u + 2u);
    const uint64_t tag = q[0].first;
    EXPECT_EQ(tag & 0x7FFF, 6u);
    EXPECT_EQ(tag >> 15 & 1, 0u) << "the PRIM write follows";
    EXPECT_EQ(tag >> 46 & 1, 1u);
    EXPECT_EQ(tag >> 47 & 0x7FF, 0x5Bu) << "textured, Gouraud, blended: a triangle list";
    EXPECT_EQ(tag >> 58 & 3, 0u) << "packed";
    EXPECT_EQ(tag >> 60, 3u);
    EXPECT_EQ(q[0].second, 0x412u);
    EXPECT_EQ(q[1].first, 0ull | 1ull << 32);
    EXPECT_EQ(q[18].second, 1222ull | 1223ull << 32);
    EXPECT_EQ(q[19].first, 1u | 1ull << 15 | 1ull << 60);
    EXPECT_EQ(q[19].second, 0xEu);
    EXPECT_EQ(q[20].first, 0x5Cu);
    EXPECT_EQ(q[20].second, 0u) << "PRIM";
    EXPECT_EQ(dmaFaultCount(), 0u);
}

TEST_F(TriangleListTest, FullPacketIsSentBeforeTheNextTriangle)
{
    Vu1TriangleList list(kStripTag, 0x412);
    const int triangles = 200;   // more than one packet holds
    for (int t = 0; t < triangles; ++t)
        std::memset(list.triangle(), 0, 9 * 16);
    list.kick();
    // Walk the tags: every packet well formed, the counts add up.
    const auto q = Path1();
    size_t at = 0;
    int drawn = 0, packets = 0;
    while (at < q.size()) {
        const uint64_t tag = q[at].first;
        const uint64_t nloop = tag & 0x7FFF;
        ASSERT_EQ(tag >> 60, 3u);
        EXPECT_EQ(nloop % 3, 0u);
        drawn += static_cast<int>(nloop / 3);
        at += 1 + nloop * 3;
        ASSERT_LT(at, q.size());
        EXPECT_EQ(q[at + 1].first, 0x5Cu) << "PRIM put back";
        at += 2;
        ++packets;
    }
    EXPECT_EQ(drawn, triangles);
    EXPECT_GT(packets, 1);
    EXPECT_EQ(dmaFaultCount(), 0u);
}

TEST_F(TriangleListTest, WithoutPrimInTheStripTagNothingIsPutBack)
{
    Vu1TriangleList list((kStripTag & ~(1ull << 46)) | 3, 0x412);
    std::memset(list.triangle(), 0, 9 * 16);
    list.kick();
    const auto q = Path1();
    ASSERT_EQ(q.size(), 10u);
    EXPECT_EQ(q[0].first >> 15 & 1, 1u) << "ends the packet itself";
    EXPECT_EQ(q[0].first >> 47 & 0x7FF, 0x5Bu);
}

// ---- The rigid-model programs --------------------------------------------------

constexpr uint32_t kTop = 0;

struct Vertex {
    float x, y, z;
    bool noDrawing;
    float u;
};

// A decoded output vertex: screen position in pixels, S / Q and Q.
struct Drawn {
    float x, y, s, q;
    uint32_t alpha;
    bool kicks;
};

class RigidClipping : public RecordingTest {
protected:
    void SetUp() override
    {
        RecordingTest::SetUp();
        vu1Reset();
    }

    // View space is world space. Clip: x and y inside when |x|, |y| <= 10 z,
    // depth between 1 (the near face) and 1000. Screen: 2 pixels per unit
    // at z = 1 around the GS centre, w = z.
    void Run(const char* program, const std::vector<Vertex>& vertices, uint64_t prim = 0x5C)
    {
        Vu1ProgramBlock block = vu1MakeProgramBlock(program);
        ASSERT_TRUE(vu1LoadMicrocode(0, &block.magic, 4));
        const float lights[7][4] = {{0, 0, -1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 0},
                                    {0, 0, 0, 0},  {0, 0, 0, 0}, {0.5f, 0.5f, 0.5f, 0}};
        UploadRigidInputs(kTop, 2.0f, lights, vertices.size(), prim);
        for (size_t i = 0; i < vertices.size(); ++i) {
            const Vertex& v = vertices[i];
            const uint32_t at = kTop + 0x29 + 3 * static_cast<uint32_t>(i);
            uint32_t* stq = vu1Word(at);
            stq[0] = (vu1FloatBits(v.u) & ~0xFFu) | 0x80u;
            stq[1] = (vu1FloatBits(0.5f) & ~0xFFu) | 0x80u;
            stq[2] = (vu1FloatBits(1.0f) & ~0xFFu) | 0x80u;
            stq[3] = 0x80;
            float* normal = vu1Float(at + 1);
            normal[0] = 0, normal[1] = 0, normal[2] = -1, normal[3] = 0;
            uint32_t* xyz = vu1Word(at + 2);
            xyz[0] = vu1FloatBits(v.x), xyz[1] = vu1FloatBits(v.y), xyz[2] = vu1FloatBits(v.z);
            xyz[3] = v.noDrawing ? 0x8000u : 0u;
        }
        ASSERT_TRUE(vu1Run(0, kTop, 0));
        EXPECT_EQ(dmaFaultCount(), 0u);
    }

    // The packets sent on PATH1, split at their tags: each entry the tag
    // and its ST, RGBAQ, XYZF2 vertices decoded.
    struct Sent {
        uint64_t tag;
        std::vector<Drawn> vertices;
    };
    static std::vector<Sent> Packets()
    {
        const auto q = Path1();
        std::vector<Sent> out;
        size_t at = 0;
        while (at < q.size()) {
            Sent s{q[at].first, {}};
            const size_t nloop = s.tag & 0x7FFF, nreg = s.tag >> 60;
            ++at;
            if (nreg == 3)
                for (size_t v = 0; v < nloop; ++v, at += 3) {
                    const uint64_t st = q[at].first, qq = q[at].second;
                    const uint64_t xy = q[at + 2].first, zf = q[at + 2].second;
                    const float qf = vu1BitsFloat(static_cast<uint32_t>(qq));
                    s.vertices.push_back({static_cast<float>(xy & 0xFFFF) / 16.0f,
                                          static_cast<float>(xy >> 32 & 0xFFFF) / 16.0f,
                                          vu1BitsFloat(static_cast<uint32_t>(st)) / qf, qf,
                                          static_cast<uint32_t>(q[at + 1].second >> 32), (zf >> 47 & 1) == 0});
                }
            else
                at += nloop * nreg;
            out.push_back(s);
        }
        return out;
    }
};

TEST_F(RigidClipping, ModelsWhollyInViewSendOnlyTheStrip)
{
    Run(VU1_SOLIDLIT_PROGRAM, {{0, 0, 5, true, 0}, {4, 0, 5, true, 0}, {0, 4, 5, false, 1}, {4, 4, 6, false, 1}});
    const auto packets = Packets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].tag & 0x7FFF, 4u);
}

TEST_F(RigidClipping, TriangleCrossingTheNearFaceIsDrawnAsItsVisiblePart)
{
    // a and b in front at depth 5, c behind the eye at depth -1. Texture u
    // is 0 at a and b, 3 at c.
    for (const char* program :
         {VU1_SOLID_PROGRAM, VU1_SOLIDAMB_PROGRAM, VU1_SOLIDLIT_PROGRAM, VU1_SOLIDENV_PROGRAM}) {
        gifCalls().clear();
        Run(program, {{0, 0, 5, true, 0}, {4, 0, 5, true, 0}, {0, 4, -1, false, 3}});
        const auto packets = Packets();
        ASSERT_EQ(packets.size(), 3u) << program << ": the strip, the clipped list, the PRIM write";
        // The strip draws nothing.
        ASSERT_EQ(packets[0].vertices.size(), 3u);
        EXPECT_FALSE(packets[0].vertices[2].kicks) << program;
        // The visible part is a quad: two triangles.
        EXPECT_EQ(packets[1].tag >> 47 & 0x7FF, 0x5Bu);
        const std::vector<Drawn>& v = packets[1].vertices;
        ASSERT_EQ(v.size(), 6u) << program;
        // a and b appear as the strip has them; the two new corners lie on
        // the near face, depth 1, two thirds of the way to c: world
        // (0, 8/3, 1) and (4/3, 8/3, 1) on screen at 2048 + 2 x / 1.
        int a = 0, b = 0, onA = 0, onB = 0;
        for (const Drawn& d : v) {
            EXPECT_TRUE(d.kicks);
            EXPECT_EQ(d.alpha, 0x80u);
            if (d.x == packets[0].vertices[0].x && d.y == packets[0].vertices[0].y)
                ++a;
            else if (d.x == packets[0].vertices[1].x && d.y == packets[0].vertices[1].y)
                ++b;
            else if (std::fabs(d.x - 2048.0f) < 0.07f) {
                ++onA;
                EXPECT_NEAR(d.y, 2048.0f + 16.0f / 3.0f, 0.07f) << program;
                EXPECT_NEAR(d.q, 1.0f, 1e-4f) << program;
                // Texture u two thirds of the way to c's 3 (interpolated in
                // clip space, not across the screen).
                if (program != VU1_SOLIDENV_PROGRAM) {
                    EXPECT_NEAR(d.s, 2.0f, 1e-3f) << program;
                }
            } else {
                ++onB;
                EXPECT_NEAR(d.x, 2048.0f + 8.0f / 3.0f, 0.07f) << program;
                EXPECT_NEAR(d.y, 2048.0f + 16.0f / 3.0f, 0.07f) << program;
                EXPECT_NEAR(d.q, 1.0f, 1e-4f) << program;
            }
        }
        EXPECT_GE(a, 1) << program;
        EXPECT_GE(b, 1) << program;
        EXPECT_GE(onA, 1) << program;
        EXPECT_GE(onB, 1) << program;
        EXPECT_EQ(a + b + onA + onB, 6) << program;
        // PRIM back to the strip's.
        EXPECT_EQ(packets[2].tag & 0x7FFF, 1u);
    }
}

TEST_F(RigidClipping, StripRulesStillDecideWhichTrianglesExist)
{
    // c is behind the eye in every case. A triangle whose last vertex says
    // "no triangle" is not clipped either; one wholly behind the eye is
    // dropped; the first two vertices start no triangle.
    const struct {
        const char* name;
        std::vector<Vertex> strip;
        size_t clippedTriangles;
    } cases[] = {
        {"no-triangle flag", {{0, 0, 5, true, 0}, {4, 0, 5, true, 0}, {0, 4, -1, true, 0}}, 0},
        {"wholly behind", {{0, 0, -5, true, 0}, {4, 0, -5, true, 0}, {0, 4, -1, false, 0}}, 0},
        {"two vertices", {{0, 0, 5, false, 0}, {4, 0, -5, false, 0}}, 0},
        {"a strip of two crossing", {{0, 0, 5, true, 0}, {4, 0, 5, true, 0}, {0, 4, -1, false, 0},
                                     {4, 4, -1, false, 0}}, 2 + 1},
    };
    for (const auto& c : cases) {
        gifCalls().clear();
        Run(VU1_SOLIDAMB_PROGRAM, c.strip);
        const auto packets = Packets();
        size_t triangles = 0;
        for (size_t i = 1; i < packets.size(); ++i)
            triangles += packets[i].vertices.size() / 3;
        EXPECT_EQ(triangles, c.clippedTriangles) << c.name;
    }
}


// ---- The strip clipper's bookkeeping ---------------------------------------------

// Random strips through Vu1StripClipper against the rule written out: a
// vertex draws when it closes a triangle whose three corners have outcode 0
// (the strip's first two count as inside), and a triangle of three strip
// vertices that crosses the cube is clipped into the list. Positions mix
// the inside, every face, w of 0, -0, the smallest float, below 0 and NaN.
class StripClipperTest : public RecordingTest {
protected:
    float Coordinate(float w)
    {
        const uint32_t pick = random_() % 16;
        if (pick == 0)
            return std::numeric_limits<float>::quiet_NaN();
        if (pick == 1)
            return w;
        if (pick == 2)
            return -w;
        const float unit = static_cast<float>(random_() >> 8) / 16777216.0f;
        // Mostly inside, now and then beyond a face.
        return (unit - 0.5f) * 2.0f * (pick < 5 ? 3.0f : 0.9f) * (std::isfinite(w) ? w : 1.0f);
    }

    float W()
    {
        static const float kOdd[] = {0.0f, -0.0f, 0x1p-149f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                                     std::numeric_limits<float>::infinity()};
        if (random_() % 12 == 0)
            return kOdd[random_() % (sizeof kOdd / sizeof kOdd[0])];
        return 0.5f + static_cast<float>(random_() % 1000) / 10.0f;
    }

    void RandomVertex(Vu1ClipVertex& v)
    {
        const float w = W();
        v.clip[0] = Coordinate(w), v.clip[1] = Coordinate(w), v.clip[2] = Coordinate(w), v.clip[3] = w;
        for (int a = 0; a < VU1_ATTRIBUTES; ++a)
            v.attr[a] = static_cast<float>(random_() % 4096) / 16.0f;
        v.attr[VU1_SCREEN_W] = w;
    }

    std::vector<GifCall> TakeCalls()
    {
        std::vector<GifCall> calls = gifCalls();
        gifCalls().clear();
        return calls;
    }

    std::mt19937 random_{77};
};

TEST_F(StripClipperTest, DrawsAndCutsAsThePlainRuleSays)
{
    const uint32_t tag[4] = {static_cast<uint32_t>(kStripTag), static_cast<uint32_t>(kStripTag >> 32), 0x512u, 0};
    int cutTotal = 0, drawnTotal = 0;
    for (int strip = 0; strip < 400; ++strip) {
        const uint32_t count = 1 + random_() % 40;
        std::vector<Vu1ClipVertex> vertices(count);
        std::vector<bool> noDrawing(count);
        for (uint32_t i = 0; i < count; ++i) {
            RandomVertex(vertices[i]);
            // The strip's first two close no triangle as the packers mark
            // them, but now and then not (a malformed strip).
            noDrawing[i] = i < 2 ? random_() % 8 != 0 : random_() % 6 == 0;
        }
        const Vu1Depth depth = strip % 2 ? Vu1Depth::Fog24 : Vu1Depth::Full32;

        std::vector<bool> draws;
        Vu1StripClipper clipper(tag, true, depth);
        Vu1StripCursor cursor;
        for (uint32_t i = 0; i < count; ++i) {
            clipper.Next(cursor) = vertices[i];
            draws.push_back(clipper.Close(cursor, noDrawing[i]));
        }
        clipper.Kick();
        const std::vector<GifCall> sent = TakeCalls();

        // The same walk with the records kept by the caller, as a program
        // working eight vertices at a time keeps them: the same draws and
        // the same triangles cut.
        Vu1StripClipper keeping(tag, true, depth);
        Vu1StripCursor walk;
        for (uint32_t i = 0; i < count; ++i) {
            const auto corner = [&](uint32_t back, Vu1ClipVertex& record) { record = vertices[i - back]; };
            ASSERT_EQ(keeping.CloseWith(walk, Vu1StripClipper::Faces(vertices[i].clip), noDrawing[i], corner),
                      draws[i])
                << "strip " << strip << ", vertex " << i;
        }
        keeping.Kick();
        const std::vector<GifCall> keptSent = TakeCalls();
        ASSERT_EQ(keptSent.size(), sent.size()) << "strip " << strip;
        for (size_t c = 0; c < sent.size(); ++c)
            ASSERT_EQ(keptSent[c].qwords, sent[c].qwords) << "strip " << strip << ", packet " << c;

        Vu1TriangleList list(tag[0] | static_cast<uint64_t>(tag[1]) << 32, tag[2]);
        for (uint32_t i = 0; i < count; ++i) {
            const auto inside = [&](uint32_t k) { return k > i || vu1ClipOutcode(vertices[k].clip) == 0; };
            const bool expected = !noDrawing[i] && inside(i) && (i < 1 || inside(i - 1)) && (i < 2 || inside(i - 2));
            ASSERT_EQ(draws[i], expected) << "strip " << strip << ", vertex " << i;
            drawnTotal += expected;
            if (i >= 2 && !noDrawing[i] &&
                vu1ClipClassify(vu1ClipOutcode(vertices[i - 2].clip), vu1ClipOutcode(vertices[i - 1].clip),
                                vu1ClipOutcode(vertices[i].clip)) == Vu1ClipClass::Crossing) {
                vu1DrawClipped(vertices[i - 2], vertices[i - 1], vertices[i], list, depth);
                ++cutTotal;
            }
        }
        list.kick();
        const std::vector<GifCall> expectedSent = TakeCalls();
        ASSERT_EQ(sent.size(), expectedSent.size()) << "strip " << strip;
        for (size_t c = 0; c < sent.size(); ++c)
            ASSERT_EQ(sent[c].qwords, expectedSent[c].qwords) << "strip " << strip << ", packet " << c;
    }
    // The mix reaches both paths often.
    EXPECT_GT(cutTotal, 500);
    EXPECT_GT(drawnTotal, 1000);
}

} // namespace
