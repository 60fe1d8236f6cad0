// The vertex queue and drawing kick: which primitives reach the rasteriser,
// in which order, with which vertices and attributes.
#include <gtest/gtest.h>

#include <vector>

#include "gif_builder.h"
#include "host/gs/GsSynthesizer.h"
#include "host/gs/GsMemory.h"

using namespace gstest;

namespace {

struct Drawn {
    int type;
    uint64_t attributes;
    std::vector<GsVertex> vertices;
};

std::vector<Drawn> gDrawn;

void record(const GsRegs&, uint64_t attributes, int type, const GsVertex* v)
{
    int n = type == GS_POINT ? 1 : (type == GS_TRIANGLE ? 3 : 2);
    gDrawn.push_back({type, attributes, std::vector<GsVertex>(v, v + n)});
}

class GsKick : public testing::Test {
protected:
    void SetUp() override
    {
        gsReset();
        gDrawn.clear();
        gsSetPrimitiveObserver(record);
    }
    void TearDown() override { gsReset(); }

    // Vertex i sits at x = i pixels, so a drawn vertex tells its index.
    static void vertex(int i, bool kick = true) { gsWriteRegister(kick ? GS_XYZ2 : GS_XYZ3, uint64_t(i) * 16); }
    static std::vector<std::vector<int>> drawnIndices()
    {
        std::vector<std::vector<int>> out;
        for (const Drawn& d : gDrawn) {
            std::vector<int> idx;
            for (const GsVertex& v : d.vertices)
                idx.push_back(v.x / 16);
            out.push_back(idx);
        }
        return out;
    }
};

struct Decomposition {
    const char* name;
    int prim;
    int vertices;
    int drawnType;
    std::vector<std::vector<int>> expected;
};

TEST_F(GsKick, PrimitivesFromTheVertexQueue)
{
    const Decomposition cases[] = {
        {"points", GS_POINT, 3, GS_POINT, {{0}, {1}, {2}}},
        {"lines", GS_LINE, 5, GS_LINE, {{0, 1}, {2, 3}}},
        {"line strip", GS_LINESTRIP, 4, GS_LINE, {{0, 1}, {1, 2}, {2, 3}}},
        {"triangles", GS_TRIANGLE, 7, GS_TRIANGLE, {{0, 1, 2}, {3, 4, 5}}},
        {"triangle strip", GS_TRISTRIP, 5, GS_TRIANGLE, {{0, 1, 2}, {1, 2, 3}, {2, 3, 4}}},
        {"triangle fan", GS_TRIFAN, 5, GS_TRIANGLE, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
        {"sprites", GS_SPRITE, 5, GS_SPRITE, {{0, 1}, {2, 3}}},
        {"reserved type", 7, 4, 0, {}},
    };
    for (const Decomposition& c : cases) {
        SCOPED_TRACE(c.name);
        gDrawn.clear();
        gsWriteRegister(GS_PRIM, uint64_t(c.prim));
        for (int i = 0; i < c.vertices; ++i)
            vertex(i);
        EXPECT_EQ(drawnIndices(), c.expected);
        for (const Drawn& d : gDrawn)
            EXPECT_EQ(d.type, c.drawnType);
    }
}

// XYZ3 queues a vertex without drawing; the strip goes on from it.
TEST_F(GsKick, PositionWithoutKick)
{
    gsWriteRegister(GS_PRIM, GS_TRISTRIP);
    vertex(0);
    vertex(1);
    vertex(2);
    vertex(3, false);
    vertex(4);
    EXPECT_EQ(drawnIndices(), (std::vector<std::vector<int>>{{0, 1, 2}, {2, 3, 4}}));
    gDrawn.clear();
    gsWriteRegister(GS_PRIM, GS_TRIFAN);
    vertex(0, false);
    vertex(1, false);
    vertex(2, false);
    vertex(3);
    EXPECT_EQ(drawnIndices(), (std::vector<std::vector<int>>{{0, 2, 3}}));
}

TEST_F(GsKick, PrimRestartsTheQueue)
{
    gsWriteRegister(GS_PRIM, GS_TRISTRIP);
    vertex(0);
    vertex(1);
    vertex(2);
    vertex(3);
    gsWriteRegister(GS_PRIM, GS_TRISTRIP);
    vertex(4);
    vertex(5);
    vertex(6);
    EXPECT_EQ(drawnIndices(), (std::vector<std::vector<int>>{{0, 1, 2}, {1, 2, 3}, {4, 5, 6}}));
}

// Attributes come from PRIM while PRMODECONT.AC is 1, from PRMODE while it
// is 0; the type always from PRIM.
TEST_F(GsKick, AttributeSource)
{
    const uint64_t iip = 1 << 3, tme = 1 << 4, abe = 1 << 6, ctxt = 1 << 9;
    gsWriteRegister(GS_PRMODE, tme | ctxt | 7);
    gsWriteRegister(GS_PRIM, GS_SPRITE | iip | abe);
    vertex(0);
    vertex(1);
    gsWriteRegister(GS_PRMODECONT, 0);
    vertex(2);
    vertex(3);
    ASSERT_EQ(gDrawn.size(), 2u);
    EXPECT_EQ(gDrawn[0].attributes, GS_SPRITE | iip | abe);
    EXPECT_EQ(gDrawn[1].attributes, GS_SPRITE | tme | ctxt);
}

// A strip as the game's display lists carry it: PRIM from the tag, then
// ST, RGBAQ and XYZF2 per vertex (register list 0x412).
TEST_F(GsKick, PackedStripLatchesEachVertex)
{
    GifPacket p;
    p.tag(4, true, FLG_PACKED, 3, 0x412, true, 0x5C);
    for (uint32_t i = 0; i < 4; ++i) {
        p.words32(uint32_t(floatBits(0.5f * i)), uint32_t(floatBits(0.25f * i)), uint32_t(floatBits(1.0f + i)), 0);
        p.words32(10 * i, 10 * i + 1, 10 * i + 2, 0x80);
        p.words32((100 + i) * 16, (200 + i) * 16, (0x1000 + i) << 4, (0x20 + i) << 4);
    }
    EXPECT_TRUE(p.send(GIF_PATH1));
    ASSERT_EQ(gDrawn.size(), 2u);
    EXPECT_EQ(gDrawn[0].attributes, 0x5Cu);
    const GsVertex& v = gDrawn[1].vertices[2];   // vertex 3
    EXPECT_EQ(v.x, 103 * 16);
    EXPECT_EQ(v.y, 203 * 16);
    EXPECT_EQ(v.z, 0x1003u);
    EXPECT_EQ(v.fog, 0x23);
    EXPECT_EQ(v.r, 30);
    EXPECT_EQ(v.g, 31);
    EXPECT_EQ(v.b, 32);
    EXPECT_EQ(v.a, 0x80);
    EXPECT_FLOAT_EQ(v.s, 1.5f);
    EXPECT_FLOAT_EQ(v.t, 0.75f);
    EXPECT_FLOAT_EQ(v.q, 4.0f);
    const GsVertex& first = gDrawn[0].vertices[0];
    EXPECT_EQ(first.r, 0);
    EXPECT_FLOAT_EQ(first.q, 1.0f);
    EXPECT_EQ(gDrawn[0].vertices[1].x, 101 * 16);
}

// XYZ2 takes its fog from the FOG register and keeps a full 32-bit Z; UV
// keeps 14 bits a coordinate.
TEST_F(GsKick, RegisterWritesLatchTheRest)
{
    gsWriteRegister(GS_PRIM, GS_POINT);
    gsWriteRegister(GS_FOG, 0x7Full << 56);
    gsWriteRegister(GS_UV, 0x3FFF | 0x1234ull << 16);
    gsWriteRegister(GS_RGBAQ, 0x40302010u | uint64_t(floatBits(2.0f)) << 32);
    gsWriteRegister(GS_XYZ2, 0x10 | 0x20ull << 16 | 0xFEDCBA98ull << 32);
    gsWriteRegister(GS_XYZF2, 0x30 | 0x40ull << 16 | 0xFF123456ull << 32);
    ASSERT_EQ(gDrawn.size(), 2u);
    const GsVertex& a = gDrawn[0].vertices[0];
    EXPECT_EQ(a.z, 0xFEDCBA98u);
    EXPECT_EQ(a.fog, 0x7F);
    EXPECT_EQ(a.u, 0x3FFF);
    EXPECT_EQ(a.v, 0x1234);
    EXPECT_EQ(a.r, 0x10);
    EXPECT_EQ(a.a, 0x40);
    EXPECT_FLOAT_EQ(a.q, 2.0f);
    const GsVertex& b = gDrawn[1].vertices[0];
    EXPECT_EQ(b.x, 0x30);
    EXPECT_EQ(b.z, 0x123456u);
    EXPECT_EQ(b.fog, 0xFF);
}

// The rasteriser really receives the kicks: a sprite through the GIF
// changes the frame buffer.
TEST_F(GsKick, KickDraws)
{
    GifPacket p;
    p.tag(7, true, FLG_PACKED, 1, 0xE)
        .ad(GS_FRAME_1, 0 | 1ull << 16)                // page 0, 64 wide, PSMCT32
        .ad(GS_ZBUF_1, 100 | 1ull << 32)                // depth writes masked
        .ad(GS_SCISSOR_1, 63ull << 16 | 31ull << 48)
        .ad(GS_TEST_1, 0)
        .ad(GS_PRIM, GS_SPRITE)
        .ad(GS_RGBAQ, 0x80112233u)
        .ad(GS_XYZ2, 0);
    p.tag(1, true, FLG_PACKED, 1, 0xE).ad(GS_XYZ2, 8 * 16 | (4 * 16ull) << 16);
    EXPECT_TRUE(p.send(GIF_PATH2));
    ASSERT_EQ(gDrawn.size(), 1u);
    EXPECT_EQ(gsReadPixel(GS_PSMCT32, 0, 1, 3, 2), 0x80112233u);
    EXPECT_EQ(gsReadPixel(GS_PSMCT32, 0, 1, 20, 20), 0u);
}

} // namespace

// With nobody to look at the pictures the kick still reaches the observer and
// every register and transfer still lands; only the pixels stay as they were.
// Switched back on, the next primitive draws again.
TEST_F(GsKick, PixelsSwitchedOffKeepMemoryButNotTheKick)
{
    auto sprite = [](uint32_t colour) {
        gsWriteRegister(GS_FRAME_1, 0x0002ull << 16);   // page 0, 128 wide, PSMCT32
        gsWriteRegister(GS_SCISSOR_1, 127ull << 16 | 127ull << 48);
        gsWriteRegister(GS_TEST_1, 0);
        gsWriteRegister(GS_PRIM, GS_SPRITE);
        gsWriteRegister(GS_RGBAQ, colour);
        gsWriteRegister(GS_XYZ2, 0);
        gsWriteRegister(GS_XYZ2, (16ull << 4) | (16ull << 4) << 16);
    };
    ASSERT_TRUE(gsPixelsDrawn());
    gsSetPixelsDrawn(false);
    sprite(0x80112233u);
    EXPECT_EQ(gDrawn.size(), 1u);
    EXPECT_EQ(gsReadPixel(GS_PSMCT32, 0, 2, 5, 5), 0u);
    EXPECT_EQ(gsRegisters().r[GS_RGBAQ] & 0xFFFFFFFFu, 0x80112233u);

    // A host-to-local transfer of one pixel at (3, 4) still lands.
    gsWriteRegister(GS_BITBLTBUF, (0ull << 32) | (2ull << 48));
    gsWriteRegister(GS_TRXPOS, (3ull << 32) | (4ull << 48));
    gsWriteRegister(GS_TRXREG, 2ull | (1ull << 32));
    gsWriteRegister(GS_TRXDIR, 0);
    gsWriteRegister(GS_HWREG, 0x0000000200000001ull);
    EXPECT_EQ(gsReadPixel(GS_PSMCT32, 0, 2, 3, 4), 1u);
    EXPECT_EQ(gsReadPixel(GS_PSMCT32, 0, 2, 4, 4), 2u);

    gsSetPixelsDrawn(true);
    sprite(0x80112233u);
    gsFinishDrawing();
    EXPECT_EQ(gDrawn.size(), 2u);
    EXPECT_EQ(gsReadPixel(GS_PSMCT32, 0, 2, 5, 5), 0x80112233u);
    // A reset keeps the host's choice.
    gsSetPixelsDrawn(false);
    gsReset();
    EXPECT_FALSE(gsPixelsDrawn());
    gsSetPixelsDrawn(true);
}
