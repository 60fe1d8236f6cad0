// The skinned-people program ("player_VU1_code") on hand-built VU memory:
// the pose's matrix product, the one-, two- and three-bone blends, the head's
// expression streams, lighting, texture words, clipping and the checks on
// counts; then the same program fed by DMA and VIF from packets laid out as
// the mesh packets are, drawn by the GS.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "host/gs/GsSynthesizer.h"
#include "host/gs/GsMemory.h"
#include "host/vu1/Vu1Programs.h"
#include "host/vu1/Vu1Vertex.h"
#include "tests/host/vu1/dma_support.h"

using namespace dmatest;

namespace {

constexpr uint32_t kHalf0 = 114;
constexpr uint32_t kHalf1 = 569;
constexpr uint32_t kHeadBase = 149;
constexpr uint32_t kBodyBase = 197;
constexpr uint32_t kWeightAddress = 113;

struct Matrix {
    float m[4][4];
};

constexpr Matrix kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

Matrix Translation(float x, float y, float z)
{
    Matrix m = kIdentity;
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

Matrix Scale(float s)
{
    Matrix m = kIdentity;
    m.m[0][0] = m.m[1][1] = m.m[2][2] = s;
    return m;
}

// A quarter turn about z: (x, y) becomes (-y, x).
Matrix QuarterTurn()
{
    Matrix m = kIdentity;
    m.m[0][0] = 0, m.m[0][1] = 1;
    m.m[1][0] = -1, m.m[1][1] = 0;
    return m;
}

// World to GS screen without perspective: `scale` pixels per unit around
// the centre, depth 1000 + z, w 1.
Matrix FlatScreen(float scale)
{
    return {{{scale, 0, 0, 0}, {0, scale, 0, 0}, {0, 0, 1, 0}, {2048, 2048, 1000, 1}}};
}

// With perspective: w is z, `scale` pixels per unit at z = 1, depth
// 100000 / z.
Matrix DeepScreen(float scale)
{
    return {{{scale, 0, 0, 0}, {0, scale, 0, 0}, {2048, 2048, 0, 1}, {0, 0, 100000, 0}}};
}

void WriteMatrix(uint32_t address, const Matrix& m)
{
    for (uint32_t r = 0; r < 4; ++r)
        std::memcpy(vu1Float(address + r), m.m[r], 16);
}

void WriteRow(uint32_t address, float x, float y, float z, float w)
{
    const float row[4] = {x, y, z, w};
    std::memcpy(vu1Float(address), row, 16);
}

struct Pose {
    std::vector<Matrix> mesh, posed;
    Matrix world = kIdentity;
    Matrix screen = FlatScreen(1.0f);
    float lights[3][4] = {};
    float colours[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {128, 128, 128, 0}};
};

// The pose as the upload leaves it in the half at `top`; `joints` is the
// ITOP the matrix entry runs with (the pose's own count unless given).
void RunPose(uint32_t top, const Pose& pose, int joints = -1)
{
    for (size_t j = 0; j < pose.mesh.size(); ++j) {
        WriteMatrix(top + kBodyBase + 4 * static_cast<uint32_t>(j), pose.mesh[j]);
        WriteMatrix(top + 309 + 4 * static_cast<uint32_t>(j), pose.posed[j]);
    }
    WriteMatrix(top + 421, pose.world);
    for (uint32_t r = 0; r < 3; ++r)
        std::memcpy(vu1Float(top + 425 + r), pose.lights[r], 16);
    for (uint32_t r = 0; r < 4; ++r)
        std::memcpy(vu1Float(top + 428 + r), pose.colours[r], 16);
    WriteMatrix(top + 432, pose.screen);
    ASSERT_TRUE(vu1Run(PlayerVU1MatrixMultiply, top,
                       joints < 0 ? static_cast<uint32_t>(pose.mesh.size()) : static_cast<uint32_t>(joints)));
}

Pose Posed(std::vector<Matrix> posed)
{
    Pose pose;
    pose.mesh.assign(posed.size(), kIdentity);
    pose.posed = std::move(posed);
    return pose;
}

// The double-buffer header the pose upload writes at both halves.
void WriteHeader(uint32_t a)
{
    const uint32_t q[5][4] = {{4, 4, 4, 4}, {2, 0x10000000, 14, 0}, {0, 0, 63, 0}, {0, 0, 6, 0},
                              {0x8000, 0x302E4000, 0x412, 0}};
    for (uint32_t i = 0; i < 5; ++i)
        std::memcpy(vu1Word(a + i), q[i], 16);
}

void WriteTextureWord(uint32_t top, uint64_t tex0)
{
    const uint32_t q[4] = {static_cast<uint32_t>(tex0), static_cast<uint32_t>(tex0 >> 32), 6, 1};
    std::memcpy(vu1Word(top), q, 16);
}

struct Vertex {
    float x, y, z;
    int joints[3];      // mesh joints, first to third
    float weights[2];   // the first and second weights as stored
    float normal[3];
    float u, v;
};

// A strip of records as the UNPACKs leave them: positions, the joint block
// (two or three bones), UVs and normals, each vertex's components widened to
// words as the VIF widens them.
void WriteStrip(uint32_t top, uint32_t base, const std::vector<Vertex>& strip, int bones)
{
    const uint32_t n = static_cast<uint32_t>(strip.size());
    for (uint32_t i = 0; i < n; ++i) {
        const Vertex& v = strip[i];
        WriteRow(top + base + i, v.x, v.y, v.z, 0);
        uint32_t* block = vu1Word(top + base + n + i);
        if (bones >= 2) {
            block[0] = static_cast<uint32_t>(v.joints[1] * 4);
            block[1] = static_cast<uint32_t>(std::lround(v.weights[0] * 32768.0f));
            block[2] = bones == 3 ? static_cast<uint32_t>(v.joints[2] * 4) : 0;
            block[3] = bones == 3 ? static_cast<uint32_t>(std::lround(v.weights[1] * 32768.0f)) : 0;
        }
        int32_t* uv = reinterpret_cast<int32_t*>(vu1Word(top + base + 2 * n + i));
        uv[0] = static_cast<int32_t>(std::lround(v.u * 4096.0f));
        uv[1] = static_cast<int32_t>(std::lround(v.v * 4096.0f));
        uv[2] = uv[3] = 0;
        int32_t* normal = reinterpret_cast<int32_t*>(vu1Word(top + base + 3 * n + i));
        for (int c = 0; c < 3; ++c)
            normal[c] = static_cast<int32_t>(std::lround(v.normal[c] * 16.0f));
        normal[3] = v.joints[0] * 4;
    }
}

Vertex At(float x, float y, float z, int joint = 0)
{
    return Vertex{x, y, z, {joint, 0, 0}, {0, 0}, {0, 0, -1}, 0, 0};
}

// A decoded vertex of a drawn strip.
struct Drawn {
    float x, y, z;      // screen pixels and depth
    float s, t, q;      // as sent (S and T divided by w)
    uint32_t rgba[4];
    bool kicks;
};

// One packet sent on PATH1.
struct Sent {
    uint64_t tag;
    std::vector<std::pair<uint64_t, uint64_t>> ad;   // A+D: (data, register)
    std::vector<Drawn> vertices;
};

std::vector<Sent> Packets()
{
    std::vector<std::pair<uint64_t, uint64_t>> q;
    for (const GifCall& call : gifCalls())
        if (call.path == GIF_PATH1)
            for (size_t i = 0; i + 1 < call.qwords.size(); i += 2)
                q.push_back({call.qwords[i], call.qwords[i + 1]});
    std::vector<Sent> out;
    size_t at = 0;
    while (at < q.size()) {
        Sent s{q[at].first, {}, {}};
        const size_t nloop = s.tag & 0x7FFF, nreg = s.tag >> 60;
        const bool ad = nreg == 1 && q[at].second == 0xE;
        ++at;
        if (ad) {
            for (size_t i = 0; i < nloop && at < q.size(); ++i, ++at)
                s.ad.push_back({q[at].first, q[at].second & 0xFF});
        } else if (nreg == 3) {
            for (size_t v = 0; v < nloop && at + 2 < q.size(); ++v, at += 3) {
                Drawn d{};
                const uint64_t st = q[at].first, qq = q[at].second;
                const uint64_t rg = q[at + 1].first, ba = q[at + 1].second;
                const uint64_t xy = q[at + 2].first, zf = q[at + 2].second;
                d.x = static_cast<float>(xy & 0xFFFF) / 16.0f;
                d.y = static_cast<float>(xy >> 32 & 0xFFFF) / 16.0f;
                d.z = static_cast<float>(zf >> 4 & 0xFFFFFF);
                d.s = vu1BitsFloat(static_cast<uint32_t>(st));
                d.t = vu1BitsFloat(static_cast<uint32_t>(st >> 32));
                d.q = vu1BitsFloat(static_cast<uint32_t>(qq));
                d.rgba[0] = static_cast<uint32_t>(rg), d.rgba[1] = static_cast<uint32_t>(rg >> 32);
                d.rgba[2] = static_cast<uint32_t>(ba), d.rgba[3] = static_cast<uint32_t>(ba >> 32);
                d.kicks = (zf >> 47 & 1) == 0;
                s.vertices.push_back(d);
            }
        } else {
            at += nloop * nreg;
        }
        out.push_back(s);
    }
    return out;
}

// The vertices of the strips sent (clipped triangle lists left out).
std::vector<Drawn> StripVertices()
{
    std::vector<Drawn> out;
    for (const Sent& s : Packets())
        if ((s.tag >> 47 & 7) == GS_TRISTRIP && (s.tag >> 60) == 3)
            out.insert(out.end(), s.vertices.begin(), s.vertices.end());
    return out;
}

class PlayerProgram : public RecordingTest {
protected:
    void SetUp() override
    {
        RecordingTest::SetUp();
        vu1Reset();
        const Vu1ProgramBlock block = vu1MakeProgramBlock(VU1_PLAYER_PROGRAM);
        ASSERT_TRUE(vu1LoadMicrocode(0, &block.magic, 4));
        WriteHeader(kHalf0);
        WriteHeader(kHalf1);
    }

    void Draw(uint32_t entry, uint32_t top, uint32_t count)
    {
        gifCalls().clear();
        ASSERT_TRUE(vu1Run(entry, top, count));
    }
};

TEST_F(PlayerProgram, PoseAppliesMeshJointThenPosedJointThenWorld)
{
    // Joint 0: mesh joint moves +1 in x, the posed joint turns a quarter,
    // the world doubles and moves 10 in x. Joint 1 is posed 3 up.
    Pose pose;
    pose.mesh = {Translation(1, 0, 0), kIdentity};
    pose.posed = {QuarterTurn(), Translation(0, 3, 0)};
    pose.world = Scale(2.0f);
    pose.world.m[3][0] = 10.0f;
    pose.screen = FlatScreen(4.0f);
    // Posed in the second half, drawn from the first: the matrices outlive
    // the half they came in.
    RunPose(kHalf1, pose);
    WriteStrip(kHalf0, kBodyBase, {At(0, 0, 0, 0), At(1, 1, 0, 1), At(0, 1, 0, 0)}, 1);
    Draw(PlayerVU1OneBoneDraw, kHalf0, 3);

    // (0,0,0) -> (1,0,0) -> (0,1,0) -> (10,2,0); (1,1,0) -> (1,4,0) -> (12,8,0);
    // (0,1,0) -> (1,1,0) -> (-1,1,0) -> (8,2,0).
    const float want[3][2] = {{10, 2}, {12, 8}, {8, 2}};
    const auto v = StripVertices();
    ASSERT_EQ(v.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, 2048.0f + 4.0f * want[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, 2048.0f + 4.0f * want[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].z, 1000.0f) << i;
    }
    EXPECT_TRUE(v[2].kicks);
    EXPECT_EQ(dmaFaultCount(), 0u);
}

TEST_F(PlayerProgram, WeightsBlendTheJointsAndTheLastWeightIsWhatIsLeft)
{
    // Joints posed at the origin, 8 right and 8 down; every vertex at the
    // mesh origin lands on the weighted mean of its joints' places.
    const Pose pose = Posed({kIdentity, Translation(8, 0, 0), Translation(0, 8, 0)});
    const struct {
        uint32_t entry;
        int bones;
        Vertex vertex;
        float x, y;
    } cases[] = {
        {PlayerVU1OneBoneDraw, 1, {0, 0, 0, {2, 0, 0}, {0, 0}, {0, 0, -1}, 0, 0}, 0, 8},
        {PlayerVU1OneBoneDraw, 1, {0, 0, 0, {1, 2, 2}, {0.5f, 0}, {0, 0, -1}, 0, 0}, 8, 0},
        {PlayerVU1TwoBoneDraw, 2, {0, 0, 0, {1, 2, 0}, {0.25f, 0}, {0, 0, -1}, 0, 0}, 2, 6},
        {PlayerVU1TwoBoneDraw, 2, {0, 0, 0, {2, 1, 0}, {1.0f, 0}, {0, 0, -1}, 0, 0}, 0, 8},
        {PlayerVU1ThreeBoneDraw, 3, {0, 0, 0, {2, 1, 0}, {0.5f, 0.25f}, {0, 0, -1}, 0, 0}, 2, 4},
        {PlayerVU1ThreeBoneDraw, 3, {0, 0, 0, {0, 0, 1}, {0.25f, 0.25f}, {0, 0, -1}, 0, 0}, 4, 0},
    };
    for (const auto& c : cases) {
        RunPose(kHalf0, pose);
        WriteStrip(kHalf1, kBodyBase, {c.vertex, c.vertex, c.vertex}, c.bones);
        Draw(c.entry, kHalf1, 3);
        const auto v = StripVertices();
        ASSERT_EQ(v.size(), 3u) << c.bones;
        EXPECT_NEAR(v[0].x, 2048.0f + c.x, 1.0f / 16) << c.bones << " bones, weight " << c.vertex.weights[0];
        EXPECT_NEAR(v[0].y, 2048.0f + c.y, 1.0f / 16) << c.bones << " bones, weight " << c.vertex.weights[0];
    }
    EXPECT_EQ(dmaFaultCount(), 0u);
}

TEST_F(PlayerProgram, BlendedJointsBendTheSkinWithoutCracks)
{
    // Two strips that share an edge, one from each side of a bend: the
    // shared vertices carry the same joints and weights and must land on
    // the same pixels whichever strip draws them.
    const Pose pose = Posed({kIdentity, QuarterTurn()});
    Vertex a{1, 1, 0, {0, 1, 0}, {0.3f, 0}, {0, 0, -1}, 0, 0};
    Vertex b{2, 1, 0, {0, 1, 0}, {0.7f, 0}, {0, 0, -1}, 0, 0};
    RunPose(kHalf0, pose);
    WriteStrip(kHalf1, kBodyBase, {At(0, 0, 0, 0), a, b}, 2);
    Draw(PlayerVU1TwoBoneDraw, kHalf1, 3);
    const auto first = StripVertices();
    WriteStrip(kHalf0, kBodyBase, {a, b, At(5, 5, 0, 1)}, 2);
    Draw(PlayerVU1TwoBoneDraw, kHalf0, 3);
    const auto second = StripVertices();
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(first[1].x, second[0].x);
    EXPECT_EQ(first[1].y, second[0].y);
    EXPECT_EQ(first[2].x, second[1].x);
    EXPECT_EQ(first[2].y, second[1].y);
    // a: 0.3 x (1,1) + 0.7 x (-1,1) = (-0.4, 1).
    EXPECT_NEAR(first[1].x, 2048.0f - 0.4f, 1.0f / 16);
    EXPECT_NEAR(first[1].y, 2049.0f, 1.0f / 16);
}

TEST_F(PlayerProgram, TextureCoordinatesAreDividedBy4096AndByDepth)
{
    Pose pose = Posed({kIdentity});
    pose.screen = DeepScreen(100.0f);
    RunPose(kHalf0, pose);
    std::vector<Vertex> strip = {At(0, 0, 2), At(1, 0, 2), At(0, 1, 4)};
    strip[0].u = 0.5f, strip[0].v = -1.25f;
    strip[1].u = 3.0f, strip[1].v = 0.0f;
    strip[2].u = 1.0f, strip[2].v = 1.0f;
    WriteStrip(kHalf0, kBodyBase, strip, 1);
    Draw(PlayerVU1OneBoneDraw, kHalf0, 3);
    const auto v = StripVertices();
    ASSERT_EQ(v.size(), 3u);
    const float w[3] = {2, 2, 4};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(v[i].q, 1.0f / w[i]) << i;
        EXPECT_FLOAT_EQ(v[i].s, strip[i].u / w[i]) << i;
        EXPECT_FLOAT_EQ(v[i].t, strip[i].v / w[i]) << i;
        EXPECT_NEAR(v[i].z, 100000.0f / w[i], 1.0f) << i;
    }
    EXPECT_FLOAT_EQ(v[1].x, 2048.0f + 50.0f);
    EXPECT_FLOAT_EQ(v[2].y, 2048.0f + 25.0f);
}

TEST_F(PlayerProgram, ThreeLightsAndTheAmbientColourTheVertices)
{
    // Light 0 shines along +z (towards the light: -z), light 1 from +x.
    // The ambient carries the lighting code's 2^23 bias.
    Pose pose = Posed({QuarterTurn()});
    pose.world = Scale(3.0f);   // scaled skin: normals must still be unit length
    const float lights[3][4] = {{0, 0, -1, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    const float colours[4][4] = {{100, 50, 0, 0}, {0, 0, 200, 0}, {0, 0, 0, 0},
                                 {8388608.0f + 20, 8388608.0f + 30, 8388608.0f + 40, 8388608.0f + 128}};
    std::memcpy(pose.lights, lights, sizeof lights);
    std::memcpy(pose.colours, colours, sizeof colours);
    const struct {
        const char* name;
        float normal[3];
        uint32_t rgb[3];
    } cases[] = {
        {"facing light 0", {0, 0, -1}, {120, 80, 40}},
        {"turned by the joint to face light 1", {0, -1, 0}, {20, 30, 240}},
        {"turned away from both", {0, 1, 0}, {20, 30, 40}},
        {"facing away", {0, 0, 1}, {20, 30, 40}},
        {"between both", {0, -0.5f, -0.5f}, {91, 65, 181}},
    };
    RunPose(kHalf0, pose);
    std::vector<Vertex> strip;
    for (const auto& c : cases) {
        Vertex v = At(0, 0, 0);
        std::memcpy(v.normal, c.normal, sizeof v.normal);
        strip.push_back(v);
    }
    WriteStrip(kHalf0, kBodyBase, strip, 1);
    Draw(PlayerVU1OneBoneDraw, kHalf0, static_cast<uint32_t>(strip.size()));
    const auto v = StripVertices();
    ASSERT_EQ(v.size(), strip.size());
    for (size_t i = 0; i < strip.size(); ++i) {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(static_cast<int>(v[i].rgba[c]), static_cast<int>(cases[i].rgb[c]), 1)
                << cases[i].name << " channel " << c;
        EXPECT_EQ(v[i].rgba[3], 128u) << cases[i].name;
    }

    // A plain ambient is taken as it is; bright lights saturate.
    pose.colours[3][0] = 10, pose.colours[3][1] = 10, pose.colours[3][2] = 10;
    pose.colours[0][0] = 400;
    RunPose(kHalf0, pose);
    WriteStrip(kHalf0, kBodyBase, {strip[0]}, 1);
    Draw(PlayerVU1OneBoneDraw, kHalf0, 1);
    const auto bright = StripVertices();
    ASSERT_EQ(bright.size(), 1u);
    EXPECT_EQ(bright[0].rgba[0], 255u);
    EXPECT_EQ(bright[0].rgba[1], 60u);
    EXPECT_EQ(bright[0].rgba[2], 10u);
}

TEST_F(PlayerProgram, TextureWordSendsTex0OnceBeforeItsStrip)
{
    constexpr uint64_t kTex0 = 0x0000000123456789ull | 0x4ull << 32;
    RunPose(kHalf0, Posed({kIdentity}));
    const std::vector<Vertex> strip = {At(0, 0, 0), At(1, 0, 0), At(0, 1, 0)};

    WriteTextureWord(kHalf1, kTex0);
    WriteStrip(kHalf1, kBodyBase, strip, 1);
    Draw(PlayerVU1OneBoneDraw, kHalf1, 3);
    auto packets = Packets();
    ASSERT_EQ(packets.size(), 2u);
    ASSERT_EQ(packets[0].ad.size(), 2u);
    EXPECT_EQ(packets[0].ad[0].second, static_cast<uint64_t>(GS_TEXFLUSH));
    EXPECT_EQ(packets[0].ad[1].second, static_cast<uint64_t>(GS_TEX0_1));
    EXPECT_EQ(packets[0].ad[1].first, kTex0);
    EXPECT_EQ(packets[1].tag & 0x7FFF, 3u);
    EXPECT_EQ(packets[1].tag >> 15 & 1, 1u);
    EXPECT_EQ(packets[1].tag >> 47 & 0x7FF, 0x5Cu) << "textured Gouraud blended strip";
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(vu1Word(kHalf1)[w], 4u) << "the word is used up";

    // The next strip into this half (the same cluster, two strips on) sends
    // no texture; nor does a cluster whose word says 4.
    Draw(PlayerVU1OneBoneDraw, kHalf1, 3);
    packets = Packets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].tag >> 60, 3u);
    EXPECT_EQ(packets[0].vertices.size(), 3u);
    EXPECT_EQ(dmaFaultCount(), 0u);
}

TEST_F(PlayerProgram, HeadStripTakesTheFaceShapeWholeAndTheExpressionByTheWeight)
{
    const Pose pose = Posed({kIdentity, Translation(0, 0, 1)});
    const struct {
        uint32_t n;
        float weight;
    } cases[] = {{3, 0.5f}, {3, 0.0f}, {5, 1.0f}, {48, 0.25f}};
    for (const auto& c : cases) {
        RunPose(kHalf0, pose);
        std::vector<Vertex> strip;
        for (uint32_t i = 0; i < c.n; ++i)
            strip.push_back(Vertex{static_cast<float>(i), 0, 0, {0, 1, 0}, {0.5f, 0}, {0, 0, -1}, 0, 0});
        WriteStrip(kHalf1, kHeadBase, strip, 2);
        for (uint32_t i = 0; i < c.n; ++i) {
            WriteRow(kHalf1 + kHeadBase + 4 * c.n + i, 0, 8, 0, 0);                       // face shape
            WriteRow(kHalf1 + kHeadBase + 5 * c.n + i, 0, 0, 16 + static_cast<float>(i), 0);   // expression
        }
        const float weight[4] = {c.weight, c.weight, c.weight, c.weight};
        std::memcpy(vu1Float(kWeightAddress), weight, 16);
        Draw(PlayerVU1HeadDraw, kHalf1, c.n);
        const auto v = StripVertices();
        ASSERT_EQ(v.size(), c.n);
        for (uint32_t i = 0; i < c.n; ++i) {
            // Half way between the joints: z + 0.5; y 8 from the face.
            EXPECT_FLOAT_EQ(v[i].x, 2048.0f + static_cast<float>(i)) << c.n << " " << i;
            EXPECT_FLOAT_EQ(v[i].y, 2048.0f + 8.0f) << c.n << " " << i;
            EXPECT_NEAR(v[i].z, 1000.0f + 0.5f + (16.0f + static_cast<float>(i)) * c.weight, 1.0f)
                << "weight " << c.weight << " vertex " << i;
        }
    }
    EXPECT_EQ(dmaFaultCount(), 0u);
}

TEST_F(PlayerProgram, TrianglesThroughTheEyeAreClippedAndOnesOffScreenDropped)
{
    Pose pose = Posed({kIdentity});
    pose.screen = DeepScreen(100.0f);
    RunPose(kHalf0, pose);
    // a and b in front at depth 5, c behind the eye; then a triangle far to
    // the right of the drawing space.
    WriteStrip(kHalf0, kBodyBase,
               {At(0, 0, 5), At(1, 0, 5), At(0, 1, -1), At(900, 0, 1), At(900, 1, 1), At(901, 1, 1)}, 1);
    Draw(PlayerVU1OneBoneDraw, kHalf0, 6);
    const auto packets = Packets();
    ASSERT_GE(packets.size(), 2u);
    const auto& strip = packets[0].vertices;
    ASSERT_EQ(strip.size(), 6u);
    for (size_t i = 2; i < 6; ++i)
        EXPECT_FALSE(strip[i].kicks) << "vertex " << i << " closes no triangle the GS may draw";
    // The visible part of the first triangle comes as a triangle list.
    ASSERT_EQ(packets[1].tag >> 47 & 7, static_cast<uint64_t>(GS_TRIANGLE));
    const auto& clipped = packets[1].vertices;
    ASSERT_EQ(clipped.size() % 3, 0u);
    ASSERT_GE(clipped.size(), 3u);
    for (const Drawn& d : clipped) {
        EXPECT_GT(d.q, 0.0f);
        EXPECT_LE(d.z, 16777215.0f);
    }
    EXPECT_EQ(dmaFaultCount(), 0u);
}

TEST_F(PlayerProgram, CountsBeyondWhatTheMemoryHoldsAreClampedAndReported)
{
    const Pose pose = Posed({kIdentity, Translation(1, 0, 0)});
    std::vector<Vertex> long_(70, At(0, 0, 0, 1));
    const struct {
        const char* name;
        uint32_t entry, base, itop;
        size_t drawn;
    } strips[] = {
        {"body strip of 65", PlayerVU1OneBoneDraw, kBodyBase, 65, 64},
        {"head strip of 49", PlayerVU1HeadDraw, kHeadBase, 49, 48},
        {"body strip of 1000", PlayerVU1ThreeBoneDraw, kBodyBase, 1000, 64},
    };
    for (const auto& c : strips) {
        RunPose(kHalf0, pose);
        WriteStrip(kHalf1, c.base, long_, 1);
        int reports = countReports([&] { Draw(c.entry, kHalf1, c.itop); });
        EXPECT_EQ(reports, 1) << c.name;
        EXPECT_EQ(StripVertices().size(), c.drawn) << c.name;
    }

    // A joint outside the pose: reported, drawn with joint 0.
    RunPose(kHalf0, pose);
    WriteStrip(kHalf1, kBodyBase, {At(0, 0, 0, 1), At(0, 0, 0, 2), At(0, 0, 0, -1)}, 1);
    EXPECT_EQ(countReports([&] { Draw(PlayerVU1OneBoneDraw, kHalf1, 3); }), 1);
    auto v = StripVertices();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_FLOAT_EQ(v[0].x, 2049.0f);
    EXPECT_FLOAT_EQ(v[1].x, 2048.0f);
    EXPECT_FLOAT_EQ(v[2].x, 2048.0f);

    // A pose of more joints than the matrices hold keeps the first 28.
    Pose big = Posed(std::vector<Matrix>(30, kIdentity));
    big.posed[27] = Translation(5, 0, 0);
    EXPECT_EQ(countReports([&] { RunPose(kHalf0, big, 30); }), 1);
    WriteStrip(kHalf1, kBodyBase, {At(0, 0, 0, 27), At(0, 0, 0, 28), At(0, 0, 0, 0)}, 1);
    EXPECT_EQ(countReports([&] { Draw(PlayerVU1OneBoneDraw, kHalf1, 3); }), 1) << "joint 28 is not in the pose";
    v = StripVertices();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_FLOAT_EQ(v[0].x, 2053.0f);

    // No pose at all: nothing drawn. An entry the program lacks: reported.
    vu1Reset();
    const Vu1ProgramBlock block = vu1MakeProgramBlock(VU1_PLAYER_PROGRAM);
    ASSERT_TRUE(vu1LoadMicrocode(0, &block.magic, 4));
    WriteHeader(kHalf1);
    WriteStrip(kHalf1, kBodyBase, {At(0, 0, 0), At(1, 0, 0), At(0, 1, 0)}, 1);
    EXPECT_EQ(countReports([&] { Draw(PlayerVU1OneBoneDraw, kHalf1, 3); }), 1);
    EXPECT_TRUE(Packets().empty());
    EXPECT_EQ(countReports([&] { Draw(0x20, kHalf1, 3); }), 1);
    EXPECT_TRUE(Packets().empty());
}

// ---- Fed by DMA and VIF, drawn by the GS --------------------------------------

constexpr int kFrameWidth = 64;
constexpr uint32_t kTextureBlock = 0x3000;   // above the depth buffer

uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

// A 64 x 64 frame at block 0 with a 32-bit depth buffer; an 8 x 8 texture
// whose left half is red and right half green.
uint64_t SetUpGs()
{
    gsReset();
    gsWriteRegister(GS_FRAME_1, 1ull << 16);
    gsWriteRegister(GS_ZBUF_1, 0x100);
    gsWriteRegister(GS_XYOFFSET_1, static_cast<uint64_t>(2048 - kFrameWidth / 2) << 4 |
                                       static_cast<uint64_t>(2048 - kFrameWidth / 2) << 36);
    gsWriteRegister(GS_SCISSOR_1, uint64_t(kFrameWidth - 1) << 16 | uint64_t(kFrameWidth - 1) << 48);
    gsWriteRegister(GS_TEST_1, 1 << 16 | 1 << 17);   // depth test: always
    gsWriteRegister(GS_PRMODECONT, 1);
    gsWriteRegister(GS_ALPHA_1, 0x44);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            gsWritePixel(GS_PSMCT32, kTextureBlock, 1, x, y, x < 4 ? Rgba(255, 0, 0, 128) : Rgba(0, 255, 0, 128));
    // TBW 1, PSMCT32, 8 x 8, RGBA, modulate.
    return kTextureBlock | 1ull << 14 | 3ull << 26 | 3ull << 30 | 1ull << 34;
}

uint32_t Pixel(int x, int y) { return gsReadPixel(GS_PSMCT32, 0, 1, static_cast<uint32_t>(x), static_cast<uint32_t>(y)); }

// Appends UNPACK data: `words` 32-bit words padded to a quadword.
void Words(DmaBuffer& b, const std::vector<uint32_t>& words) { b.words(words); }

uint32_t Half(float f) { return static_cast<uint32_t>(static_cast<int32_t>(std::lround(f))) & 0xFFFFu; }

// A body strip packed as the cluster buffers hold it: positions V3-32,
// joint block V2-16 (two bones), UVs V2-16, normals V4-8, each with FLG;
// then ITOP and MSCAL of the entry.
void AppendStrip(DmaBuffer& b, const std::vector<Vertex>& strip)
{
    const uint32_t n = static_cast<uint32_t>(strip.size());
    std::vector<uint32_t> w = {vifUnpack(VIF_V3_32, n, kBodyBase, false, true)};
    for (const Vertex& v : strip)
        w.insert(w.end(), {vu1FloatBits(v.x), vu1FloatBits(v.y), vu1FloatBits(v.z)});
    w.push_back(vifUnpack(VIF_V2_16, n, kBodyBase + n, true, true));
    for (const Vertex& v : strip)
        w.push_back(Half(v.joints[1] * 4.0f) | Half(v.weights[0] * 32768.0f) << 16);
    w.push_back(vifUnpack(VIF_V2_16, n, kBodyBase + 2 * n, false, true));
    for (const Vertex& v : strip)
        w.push_back(Half(v.u * 4096.0f) | Half(v.v * 4096.0f) << 16);
    w.push_back(vifUnpack(VIF_V4_8, n, kBodyBase + 3 * n, false, true));
    for (const Vertex& v : strip)
        w.push_back((Half(v.normal[0] * 16.0f) & 0xFF) | (Half(v.normal[1] * 16.0f) & 0xFF) << 8 |
                    (Half(v.normal[2] * 16.0f) & 0xFF) << 16 | static_cast<uint32_t>(v.joints[0] * 4) << 24);
    w.push_back(vifCode(VIF_ITOP, 0, n));
    w.push_back(vifCode(VIF_MSCAL, 0, PlayerVU1TwoBoneDraw));
    while (w.size() % 4 != 0)
        w.push_back(0);
    Words(b, w);
}

TEST(PlayerProgramThroughVif, PoseAndClusterPacketsDrawBothStripsOfTheCluster)
{
    dmaReset();
    vu1Reset();
    gifPathSetSink(nullptr);
    const uint64_t tex0 = SetUpGs();

    DmaBuffer code(4, "program block");
    const Vu1ProgramBlock block = vu1MakeProgramBlock(VU1_PLAYER_PROGRAM);
    std::memcpy(code.at(0), &block, sizeof block);

    // Two joints: the left of the quad on joint 0, the right on joint 1,
    // which the pose moves 4 units right; the middle column blends both.
    DmaBuffer joints(16, "joints");
    for (int j = 0; j < 2; ++j)
        std::memcpy(joints.at(4 * static_cast<size_t>(j)), &kIdentity, 64);
    const Matrix posed[2] = {kIdentity, Translation(4, 0, 0)};
    const Matrix world = Translation(-12, -8, 0);
    const Matrix screen = FlatScreen(2.0f);

    // The cluster buffer: a return tag, then two strips sharing two
    // vertices. Vertices run down columns x = 0, 4, 8 (mesh units), rows
    // y = 0 and 8; u follows x.
    auto column = [](float x, int joint0, int joint1, float w0) {
        std::vector<Vertex> v;
        for (float y : {0.0f, 8.0f})
            v.push_back(Vertex{x, y, 0, {joint0, joint1, 0}, {w0, 0}, {0, 0, -1}, x / 8.0f, y / 8.0f});
        return v;
    };
    std::vector<Vertex> first = column(0, 0, 1, 1.0f), second;
    for (const Vertex& v : column(4, 0, 1, 0.5f))
        first.push_back(v);
    second.assign(first.end() - 2, first.end());
    for (const Vertex& v : column(8, 1, 0, 1.0f))
        second.push_back(v);
    DmaBuffer cluster(64, "cluster");
    cluster.tag(DMA_TAG_RET, 0, 0);
    AppendStrip(cluster, first);
    AppendStrip(cluster, second);
    cluster.at(0)[0] |= static_cast<uint32_t>(cluster.size() - 1);

    DmaBuffer list(128, "display list");
    list.tag(DMA_TAG_REF, 3, code.address(0));
    list.tag(DMA_TAG_CNT, 0, 0, vifCode(VIF_BASE, 0, kHalf0), vifCode(VIF_OFFSET, 0, kHalf1 - kHalf0));
    // The pose: mesh joints by reference, then the posed joints, world,
    // lights and transform inline, then the matrix entry, the weight and
    // both double-buffer headers.
    list.tag(DMA_TAG_REF, 8, joints.address(0), vifCode(VIF_STCYCL, 0, 0x0101),
             vifUnpack(VIF_V4_32, 8, kBodyBase, true, true));
    const size_t count = list.tag(DMA_TAG_CNT, 0, 0, vifCode(VIF_ITOP, 0, 2), vifUnpack(VIF_V4_32, 8, 309, true, true));
    for (const Matrix& m : posed)
        for (const auto& row : m.m)
            list.qword(vu1FloatBits(row[0]), vu1FloatBits(row[1]), vu1FloatBits(row[2]), vu1FloatBits(row[3]));
    list.words({0, 0, 0, vifUnpack(VIF_V4_32, 15, 421, true, true)});
    for (const auto& row : world.m)
        list.qword(vu1FloatBits(row[0]), vu1FloatBits(row[1]), vu1FloatBits(row[2]), vu1FloatBits(row[3]));
    for (int r = 0; r < 3; ++r)
        list.qword(0, 0, 0, 0);
    for (int r = 0; r < 3; ++r)
        list.qword(0, 0, 0, 0);
    list.qword(vu1FloatBits(8388608.0f + 128), vu1FloatBits(8388608.0f + 128), vu1FloatBits(8388608.0f + 128),
               vu1FloatBits(8388608.0f + 128));
    for (const auto& row : screen.m)
        list.qword(vu1FloatBits(row[0]), vu1FloatBits(row[1]), vu1FloatBits(row[2]), vu1FloatBits(row[3]));
    list.words({vifCode(VIF_FLUSH, 0, 0), vifCode(VIF_MSCAL, 0, PlayerVU1MatrixMultiply),
                vifUnpack(VIF_S_32, 1, kWeightAddress), 0});
    for (uint32_t a : {kHalf0, kHalf1}) {
        list.words({0, 0, vifUnpack(VIF_S_32, 1, a, true), 4});
        list.words({0, 0, 0, vifUnpack(VIF_V4_32, 4, a + 1, true)});
        list.qword(2, 0x10000000, 14, 0);
        list.qword(0, 0, 63, 0);
        list.qword(0, 0, 6, 0);
        list.qword(0x8000, 0x302E4000, 0x412, 0);
    }
    list.words({0, 0, 0, 0});
    list.at(count)[0] |= static_cast<uint32_t>(list.size() - count - 1);
    // The cluster: a call carrying the texture word.
    list.tag(DMA_TAG_CALL, 1, cluster.address(0), vifUnpack(VIF_V4_32, 1, 0, true, true),
             static_cast<uint32_t>(tex0));
    list.qword(static_cast<uint32_t>(tex0 >> 32), 6, 1, 0);
    list.tag(DMA_TAG_END, 0, 0);

    EXPECT_EQ(countReports([&] { dmaStartChain(DMA_VIF1, list.address(0), 0x145); }), 0);
    EXPECT_EQ(dmaFaultCount(), 0u);
    EXPECT_STREQ(vu1CurrentProgram(), VU1_PLAYER_PROGRAM);
    // Both halves were drawn from and their texture words used up.
    EXPECT_EQ(vu1Word(kHalf0)[3], 4u);
    EXPECT_EQ(vu1Word(kHalf1)[3], 4u);
    EXPECT_EQ(gsRegisters().r[GS_TEX0_1], tex0);

    // World: the columns at x -12, -6 (4 and half of joint 1's 4) and 0
    // (8 and all of joint 1's 4), the rows at y -8 and 0; the screen doubles
    // around the frame's centre (32, 32). The left strip covers pixels 8 to
    // 20 across, the right one 20 to 32, rows 16 to 32; u = 0.5, where the
    // texture turns from red to green, falls on the middle column.
    EXPECT_EQ(Pixel(12, 24) & 0xFFFFFF, 0x0000FFu) << "left strip, red texels";
    EXPECT_EQ(Pixel(28, 24) & 0xFFFFFF, 0x00FF00u) << "right strip, green texels";
    EXPECT_EQ(Pixel(4, 24) & 0xFFFFFF, 0u) << "left of the quad";
    EXPECT_EQ(Pixel(40, 24) & 0xFFFFFF, 0u) << "right of the quad";
    EXPECT_EQ(Pixel(20, 10) & 0xFFFFFF, 0u) << "above the quad";
    EXPECT_EQ(Pixel(20, 40) & 0xFFFFFF, 0u) << "below the quad";
    dmaReset();
}

} // namespace
