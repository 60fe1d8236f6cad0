// The solid-geometry VU1 program the batches are drawn with: vertices are
// transformed in place into ST, RGBAQ and XYZF2, and a triangle is drawn
// only when all three of its vertices lie inside the clip cube and the
// vertex that ends it allows drawing.
#include <gtest/gtest.h>

#include <cstring>

#include "host/dma/Dma.h"
#include "host/gs/GsSynthesizer.h"
#include "host/vu1/Vu1.h"
#include "host/vu1/Vu1Programs.h"
#include "host/vu1/Vu1Vertex.h"

namespace {

constexpr uint32_t kTop = 512;   // the second half of the double buffer

void WriteMatrix(uint32_t address, const float (&m)[4][4])
{
    for (uint32_t r = 0; r < 4; ++r)
        std::memcpy(vu1Float(kTop + address + r), m[r], 16);
}

struct Vertex {
    float x, y, z;
    bool noDrawing;
    uint8_t r, g, b, a;
    float u, v;
};

class SolidProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        gsReset();
        dmaReset();
        vu1Reset();
        Vu1ProgramBlock block = vu1MakeProgramBlock(VU1_SOLID_PROGRAM);
        ASSERT_TRUE(vu1LoadMicrocode(0, &block.magic, 4));
    }

    // Clip: a pyramid widening by 10 in x and y per unit of depth (w = z);
    // the object matrix moves by (1, 0, 0); the screen matrix scales by 2,
    // puts the view axis at the GS centre, takes depth 1000 z and w = z.
    void Run(const std::vector<Vertex>& vertices)
    {
        const float clip[4][4] = {{0.1f, 0, 0, 0}, {0, 0.1f, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}};
        const float object[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}};
        const float screen[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {2048, 2048, 1000, 1}, {0, 0, 0, 0}};
        WriteMatrix(0, clip);
        WriteMatrix(4, object);
        WriteMatrix(8, screen);
        uint32_t* tag = vu1Word(kTop + 0x28);
        const uint64_t low = vertices.size() | 1ull << 15 | 1ull << 46 | 0x4Cull << 47 | 3ull << 60;
        tag[0] = static_cast<uint32_t>(low);
        tag[1] = static_cast<uint32_t>(low >> 32);
        tag[2] = 0x412;
        tag[3] = 0;
        for (size_t i = 0; i < vertices.size(); ++i) {
            const Vertex& v = vertices[i];
            uint32_t* stq = vu1Word(kTop + 0x29 + 3 * static_cast<uint32_t>(i));
            stq[0] = (vu1FloatBits(v.u) & ~0xFFu) | v.r;
            stq[1] = (vu1FloatBits(v.v) & ~0xFFu) | v.g;
            stq[2] = (vu1FloatBits(1.0f) & ~0xFFu) | v.b;
            stq[3] = v.a;
            uint32_t* xyz = vu1Word(kTop + 0x2B + 3 * static_cast<uint32_t>(i));
            xyz[0] = vu1FloatBits(v.x);
            xyz[1] = vu1FloatBits(v.y);
            xyz[2] = vu1FloatBits(v.z);
            xyz[3] = v.noDrawing ? 0x8000u : 0u;
        }
        ASSERT_TRUE(vu1Run(0, kTop, 0));
    }

    static const uint32_t* St(int i) { return vu1Word(kTop + 0x29 + 3 * i); }
    static const uint32_t* Rgba(int i) { return vu1Word(kTop + 0x2A + 3 * i); }
    static const uint32_t* Xyz(int i) { return vu1Word(kTop + 0x2B + 3 * i); }
};

TEST_F(SolidProgram, VerticesBecomeScreenPositionsColoursAndPerspectiveCoordinates)
{
    Run({{2.0f, 3.0f, 4.0f, true, 10, 20, 30, 128, 0.5f, 0.25f},
         {-3.0f, 1.0f, 2.0f, true, 40, 50, 60, 64, 1.0f, 0.0f},
         {0.0f, -2.0f, 8.0f, false, 255, 0, 7, 255, 0.0f, 1.0f}});
    // Vertex 0: world (3, 3, 4); screen (6 + 2048 x 4, 6 + 2048 x 4,
    // 1000 x 4) with w 4, divided by w and in 12.4 fixed point.
    const float q = 1.0f / 4.0f;
    EXPECT_EQ(Xyz(0)[0], static_cast<uint32_t>((6.0f + 8192.0f) * q * 16.0f));
    EXPECT_EQ(Xyz(0)[1], static_cast<uint32_t>((6.0f + 8192.0f) * q * 16.0f));
    EXPECT_EQ(Xyz(0)[2], 1000u * 16u);
    EXPECT_NEAR(vu1BitsFloat(St(0)[0]), 0.5f * q, 1e-4f);
    EXPECT_NEAR(vu1BitsFloat(St(0)[1]), 0.25f * q, 1e-4f);
    EXPECT_NEAR(vu1BitsFloat(St(0)[2]), q, 1e-4f);
    const uint32_t colours[3][4] = {{10, 20, 30, 128}, {40, 50, 60, 64}, {255, 0, 7, 255}};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(Rgba(i)[c], colours[i][c]) << i << " " << c;
    // The first two say "no triangle"; the third ends one, all inside.
    EXPECT_EQ(Xyz(0)[3], 0x8000u);
    EXPECT_EQ(Xyz(1)[3], 0x8000u);
    EXPECT_EQ(Xyz(2)[3], 0u);
    EXPECT_EQ(dmaFaultCount(), 0u);
}

TEST_F(SolidProgram, AVertexOutsideTheClipCubeStopsItsThreeTriangles)
{
    std::vector<Vertex> strip;
    for (int i = 0; i < 8; ++i) {
        // Vertex 4 lies at x = 80, outside the 50 the clip allows at z = 5.
        const float x = i == 4 ? 80.0f : static_cast<float>(i % 2);
        strip.push_back({x, static_cast<float>(i) * 0.5f, 5.0f, i < 2, 128, 128, 128, 128, 0.0f, 0.0f});
    }
    Run(strip);
    const bool draws[8] = {false, false, true, true, false, false, false, true};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ((Xyz(i)[3] & 0x8000u) == 0, draws[i]) << i;
}

TEST_F(SolidProgram, PointsBehindTheViewAreNotDrawn)
{
    // w is z: a point at z = -5 lies behind the eye.
    Run({{0, 0, 5, true, 0, 0, 0, 128, 0, 0}, {1, 0, 5, true, 0, 0, 0, 128, 0, 0},
         {0, 1, -5, false, 0, 0, 0, 128, 0, 0}, {1, 1, 5, false, 0, 0, 0, 128, 0, 0},
         {2, 1, 5, false, 0, 0, 0, 128, 0, 0}, {2, 2, 5, false, 0, 0, 0, 128, 0, 0}});
    EXPECT_NE(Xyz(2)[3], 0u);
    EXPECT_NE(Xyz(3)[3], 0u);
    EXPECT_NE(Xyz(4)[3], 0u);
    EXPECT_EQ(Xyz(5)[3], 0u);
}

} // namespace
