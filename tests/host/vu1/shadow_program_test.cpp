// The shadow program: each limb of the figure projected from the light onto
// the plane, widened and run on past its ends as its shape says, drawn as a
// quad of its own with the shadow's strength as its grey, and the texture
// table left as it was for the next shadow in the same buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "host/gs/GsSynthesizer.h"
#include "host/vu1/Vu1Programs.h"
#include "host/vu1/Vu1Vertex.h"

namespace {

constexpr uint32_t kPoints = 70;
constexpr uint32_t kBuffer = 100;
constexpr uint32_t kSegments = 17;
constexpr uint32_t kVertices = 68;
// Screen: 10 pixels a metre round the GS centre, depth 100 + 1000 z.
constexpr float kPixelsPerMetre = 10.0f;

std::vector<int> gTriangles;

void CountTriangles(const GsRegs&, uint64_t, int type, const GsVertex*)
{
    gTriangles.push_back(type);
}

class ShadowProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        gsReset();
        vu1Reset();
        gTriangles.clear();
        gsSetPrimitiveObserver(CountTriangles);
        Vu1ProgramBlock block = vu1MakeProgramBlock(VU1_SHADOW_PROGRAM);
        ASSERT_TRUE(vu1LoadMicrocode(0, &block.magic, 4));
        // Clip: everything within 1000 m is inside.
        const float clip[4][4] = {{0.001f, 0, 0, 0}, {0, 0.001f, 0, 0}, {0, 0, 0.001f, 0}, {0, 0, 0, 1}};
        const float screen[4][4] = {
            {kPixelsPerMetre, 0, 0, 0}, {0, kPixelsPerMetre, 0, 0}, {0, 0, 1000, 0}, {2048, 2048, 100, 1}};
        std::memcpy(vu1Float(VU1_SHADOW_CLIP), clip, sizeof clip);
        std::memcpy(vu1Float(VU1_SHADOW_SCREEN), screen, sizeof screen);
        for (uint32_t k = 0; k < kSegments; ++k) {
            uint32_t* limb = vu1Word(VU1_SHADOW_LIMBS + 2 * k);
            limb[0] = 2 * (k % 11);
            limb[1] = 2 * (k % 11) + 1;
            float* shape = vu1Float(VU1_SHADOW_LIMBS + 1 + 2 * k);
            shape[0] = 0.1f, shape[1] = 0.2f, shape[2] = 0.05f, shape[3] = -0.1f;
        }
        // Every point pair a level bar 1 m long along x, 12 m up.
        for (uint32_t i = 0; i < 22; ++i) {
            float* p = vu1Float(kPoints + i);
            p[0] = 1.0f + static_cast<float>(i % 2), p[1] = static_cast<float>(i / 2), p[2] = 12.0f, p[3] = 0.0f;
        }
        uint32_t* tag = vu1Word(kBuffer + VU1_SHADOW_TAG);
        const uint64_t low = kVertices | 0x8000ull | 1ull << 46 | 0x5Cull << 47 | 3ull << 60;
        tag[0] = static_cast<uint32_t>(low), tag[1] = static_cast<uint32_t>(low >> 32), tag[2] = 0x512, tag[3] = 0;
        for (uint32_t v = 0; v < kVertices; ++v) {
            float* st = vu1Float(kBuffer + 5 + 3 * v);
            st[0] = 0.25f + 0.5f * static_cast<float>(v % 2), st[1] = 0.125f * static_cast<float>(v % 4), st[2] = 1.0f,
            st[3] = 0.0f;
        }
    }
    void TearDown() override { gsSetPrimitiveObserver(nullptr); }

    // The plane z = planeZ, the light straight above the origin.
    void Run(float lightZ, int strength, float planeZ = 0.0f)
    {
        const float input[3][4] = {{0, 0, 1, 0}, {0, 0, planeZ, 0}, {0, 0, lightZ, 0}};
        std::memcpy(vu1Float(kBuffer), input, sizeof input);
        uint32_t* info = vu1Word(kBuffer + 3);
        info[0] = kPoints, info[1] = static_cast<uint32_t>(strength), info[2] = static_cast<uint32_t>(strength);
        ASSERT_TRUE(vu1Run(VU1_SHADOW_ENTRY, 0, kBuffer));
    }
    // Vertex v's screen position in metres of the plane.
    static void Corner(uint32_t v, float* x, float* y)
    {
        const uint32_t* xyz = vu1Word(kBuffer + 7 + 3 * v);
        *x = (static_cast<float>(xyz[0] & 0xFFFF) / 16.0f - 2048.0f) / kPixelsPerMetre;
        *y = (static_cast<float>(xyz[1] & 0xFFFF) / 16.0f - 2048.0f) / kPixelsPerMetre;
    }
};

TEST_F(ShadowProgram, ALimbIsProjectedFromTheLightAndShapedAsItsValuesSay)
{
    // Light 24 m up, the bar 12 m up: its shadow is twice as far out, from
    // x = 2 to 4 along y = 0 (first limb).
    Run(24.0f, 100);
    struct {
        uint32_t v;
        float x, y;
    } const cases[] = {
        // Run on 5 cm back past the first point, 10 cm on past the second;
        // 10 cm either side at the first end, 20 cm at the second.
        {0, 1.95f, -0.1f}, {1, 1.95f, 0.1f}, {2, 4.1f, -0.2f}, {3, 4.1f, 0.2f},
    };
    for (const auto& c : cases) {
        float x, y;
        Corner(c.v, &x, &y);
        EXPECT_NEAR(x, c.x, 0.02f) << c.v;
        EXPECT_NEAR(y, c.y, 0.02f) << c.v;
    }
    // The second limb's points are 1 m along y: projected to 2 m.
    float x, y;
    Corner(4, &x, &y);
    EXPECT_NEAR(y, 2.0f - 0.1f, 0.02f);
}

TEST_F(ShadowProgram, EachLimbIsAQuadOfItsOwnInTheStrengthsGrey)
{
    Run(24.0f, 77);
    // Two triangles a limb, none joining one limb to the next.
    EXPECT_EQ(gTriangles.size(), 2u * kSegments);
    for (uint32_t v = 0; v < kVertices; ++v) {
        const uint32_t* rgba = vu1Word(kBuffer + 6 + 3 * v);
        EXPECT_EQ(rgba[0], 77u);
        EXPECT_EQ(rgba[2], 77u);
        EXPECT_EQ(rgba[3], 128u);
        const bool opensALimb = v % 4 < 2;
        EXPECT_EQ((vu1Word(kBuffer + 7 + 3 * v)[3] & 0x8000u) != 0, opensALimb) << v;
    }
}

TEST_F(ShadowProgram, TheTextureTableIsLeftForTheNextShadow)
{
    Run(24.0f, 50);
    Run(30.0f, 60);
    for (uint32_t v = 0; v < kVertices; ++v) {
        const float* st = vu1Float(kBuffer + 5 + 3 * v);
        EXPECT_EQ(st[0], 0.25f + 0.5f * static_cast<float>(v % 2)) << v;
        EXPECT_EQ(st[1], 0.125f * static_cast<float>(v % 4)) << v;
        EXPECT_EQ(st[2], 1.0f);
    }
    EXPECT_EQ(gTriangles.size(), 4u * kSegments);
}

TEST_F(ShadowProgram, ARaisedPlaneTakesTheShadowUpWithIt)
{
    // Depth grows with z on this screen: the shadow on a plane 0.05 m up
    // lies nearer than on the ice, and both a little above their plane.
    Run(24.0f, 50, 0.0f);
    const uint32_t onIce = vu1Word(kBuffer + 7)[2];
    Run(24.0f, 50, 0.05f);
    const uint32_t raised = vu1Word(kBuffer + 7)[2];
    EXPECT_GT(raised, onIce);
    EXPECT_GE(onIce, 100u);
}

} // namespace
