// 2-D drawing into the display list: the GIF packets each function appends
// (tags, registers, fixed-point values, the front-end x mapping, the corner
// order) and the pictures the list draws through VIF1 and the GS, with the
// front-end functions' immediate mode drawing the same picture at once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "bWare/inc/bFile.h"
#include "host/dma/Dma.h"
#include "host/gs/GsSynthesizer.h"
#include "host/iop/iop.h"
#include "host/vif/Vif1.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/render/VUpacket.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/DisplayListStart.h"
#include "tests/common/Golden.h"
#include "tests/common/TestDiscTree.h"

namespace {

uint32_t Word(const uint64_t* q, int i) { return static_cast<uint32_t>(q[i / 2] >> (32 * (i % 2))); }

uint32_t Bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

float FromBits(uint32_t b)
{
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

// A vector whose four words are given as bit patterns (register form).
bVector3 RegisterForm(uint32_t x, uint32_t y, uint32_t z, uint32_t pad)
{
    bVector3 v(FromBits(x), FromBits(y), FromBits(z));
    v.pad = FromBits(pad);
    return v;
}

// One appended 2-D packet, read back as VIF1 and the GIF will take it.
struct Packet2D {
    int loops = 0;
    uint64_t prim = 0;
    int nRegs = 0;
    uint64_t regs = 0;
    const uint64_t* data = nullptr;   // the first register quadword
    // Quadword `reg` of vertex `v`.
    const uint64_t* at(int v, int reg) const { return data + 2 * (v * nRegs + reg); }
};

// Checks the framing of the packet at `start` (CNT, FLUSH, DIRECT of the
// whole packet, one packed GIF tag with end of packet and PRIM) and that
// CURdbP stands right after it.
Packet2D ReadPacket(const uint64_t* start)
{
    Packet2D p;
    const uint32_t qwc = static_cast<uint32_t>(start[0] & 0xFFFF);
    EXPECT_EQ(start[0], dmaTag(DMA_TAG_CNT, qwc, 0));
    EXPECT_EQ(Word(start, 2), vifCode(VIF_FLUSH, 0, 0));
    EXPECT_EQ(Word(start, 3), vifCode(VIF_DIRECT, 0, qwc));
    EXPECT_EQ(CURdbP, start + 2 + 2 * qwc);
    const uint64_t tag = start[2];
    p.loops = static_cast<int>(tag & 0x7FFF);
    EXPECT_EQ(tag >> 15 & 1, 1u) << "end of packet";
    EXPECT_EQ(tag >> 46 & 1, 1u) << "PRIM given";
    EXPECT_EQ(tag >> 58 & 3, 0u) << "packed";
    p.prim = tag >> 47 & 0x7FF;
    p.nRegs = static_cast<int>(tag >> 60);
    p.regs = start[3];
    p.data = start + 4;
    EXPECT_EQ(qwc, static_cast<uint32_t>(1 + p.loops * p.nRegs));
    return p;
}

void ExpectColour(const uint64_t* q, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    EXPECT_EQ(Word(q, 0), r);
    EXPECT_EQ(Word(q, 1), g);
    EXPECT_EQ(Word(q, 2), b);
    EXPECT_EQ(Word(q, 3), a);
}

void ExpectXYZ(const uint64_t* q, uint32_t x, uint32_t y, uint32_t z)
{
    EXPECT_EQ(Word(q, 0), x);
    EXPECT_EQ(Word(q, 1), y);
    EXPECT_EQ(Word(q, 2), z);
    EXPECT_EQ(Word(q, 3), 0u) << "the vertex must kick";
}

void ExpectSTQ(const uint64_t* q, const bVector3& stq)
{
    EXPECT_EQ(Word(q, 0), Bits(stq.x));
    EXPECT_EQ(Word(q, 1), Bits(stq.y));
    EXPECT_EQ(Word(q, 2), Bits(stq.z));
}

class DisplayList2D : public ::testing::Test {
protected:
    tTextureManager* manager = nullptr;

    void SetUp() override
    {
        StartOnTestDiscTree();
        manager = new tTextureManager;
        gsReset();
        StartBuildingDisplayLists();
    }
    void TearDown() override
    {
        SetRefreshScreen(false);
        ParallelRenderOff();
        theInventory.FlushAllInventories();
        delete manager;
        pTextureManager = nullptr;
        LeaveTestDiscTree();
        IAMPAL = 1;
    }

    DadiTexture* Puck()
    {
        if (!theInventory.FindInventory("textures")) {
            EXPECT_EQ(theInventory.LoadFile("textures.ps2", "textures", 0), 1);
        }
        DadiTexture* puck = tTextureManager::GetTexture("apuck01");
        EXPECT_NE(puck, nullptr);
        return puck;
    }

    // The texture made current, in the list or at once, with the same
    // filtering either way.
    void UseTexture(DadiTexture* texture, bool inList)
    {
        manager->CachedUploadTexture(texture, inList);
        manager->SetTextureEnvFast(texture, inList, 0, true, true);
        manager->SendGSad(GS_TEXA, uint64_t(0x80) << 32, inList);
        manager->SendGSad(GS_TEX1_1, 0x160, inList);
    }

    // Frames of display lists, each drawn by `body` over a cleared screen.
    // A list is shown at the end of the frame after the one that handed it
    // over, and the first has no head packet to clear the screen: the third
    // frame end shows the second list.
    GoldenPicture DrawInList(const std::function<void()>& body)
    {
        DadiDevice::argxSetBackgroundColor(0x00183048u);
        SetRefreshScreen(true);
        for (int frame = 0; frame < 3; ++frame) {
            DadiDevice::BeginFrame(0);
            body();
            EXPECT_EQ(RenderVUdb(), 1);
            DadiDevice::EndFrame(0);
        }
        EXPECT_EQ(dmaFaultCount(), 0u);
        return GoldenScreen();
    }

    // DrawInList with the puck picture made current in each list first.
    GoldenPicture DrawPuckInList(const std::function<void()>& body)
    {
        DadiTexture* puck = Puck();
        if (!puck)
            return GoldenPicture{};
        return DrawInList([&] {
            UseTexture(puck, true);
            body();
        });
    }

    // The same with parallel rendering off: `body` draws at once into a
    // cleared buffer, which the frame end then shows.
    GoldenPicture DrawAtOnce(const std::function<void()>& body)
    {
        ParallelRenderOff();
        DadiDevice::argxSetBackgroundColor(0x00183048u);
        SetRefreshScreen(true);
        DadiDevice::EndFrame(0);   // clears the next buffer
        DadiDevice::BeginFrame(0);
        body();
        DadiDevice::EndFrame(0);
        EXPECT_EQ(dmaFaultCount(), 0u);
        return GoldenScreen();
    }
};

// ---- the packets ----

TEST_F(DisplayList2D, StripIsOneColourGouraudAlphaStripInFixedPoint)
{
    struct Case {
        bVector3 point;
        uint32_t x, y, z;   // 12.4 fixed point, truncated; depth converted too
    };
    const Case cases[] = {
        {{1800.0f, 1830.0f, 10.0f}, 28800, 29280, 160},
        {{1800.5f, 1830.25f, 0.3f}, 28808, 29284, 4},
        {{2047.99f, 2271.97f, 4095.0f}, 32767, 36351, 65520},
        {{2304.0f, 1824.0f, 0.0f}, 36864, 29184, 0},
    };
    for (int count = 1; count <= 4; ++count) {
        std::vector<bVector3> points;
        for (int i = 0; i < count; ++i)
            points.push_back(cases[i].point);
        uint64_t* start = CURdbP;
        StripInplace(points.data(), count, 0x7F102030u);
        Packet2D p = ReadPacket(start);
        EXPECT_EQ(p.loops, count);
        EXPECT_EQ(p.prim, 0x4Cu);   // strip, Gouraud, alpha blended, untextured
        EXPECT_EQ(p.nRegs, 2);
        EXPECT_EQ(p.regs, 0x51u);   // RGBAQ, XYZ2
        for (int v = 0; v < count; ++v) {
            ExpectColour(p.at(v, 0), 0x10, 0x20, 0x30, 0x7F);
            ExpectXYZ(p.at(v, 1), cases[v].x, cases[v].y, cases[v].z);
        }
    }
}

TEST_F(DisplayList2D, StripOfNoPointsOrTooManyForOnePacketAppendsNothing)
{
    bVector3 point(2000.0f, 2000.0f, 1.0f);
    uint64_t* start = CURdbP;
    const uint32_t dropped = nVUdbDroppedPackets;
    for (int count : {0, -1, 0x8000})
        StripInplace(&point, count, 0x80FFFFFFu);
    EXPECT_EQ(CURdbP, start);
    EXPECT_EQ(nVUdbDroppedPackets, dropped);

    // A list without room for the packet drops it and counts it.
    CURdbP = CURdbPBottom - 2 * 4;
    start = CURdbP;
    bVector3 three[3] = {point, point, point};
    StripInplace(three, 3, 0x80FFFFFFu);   // needs 1 + 1 + 6 quadwords
    EXPECT_EQ(CURdbP, start);
    EXPECT_EQ(nVUdbDroppedPackets, dropped + 1);
    StripInplace(three, 1, 0x80FFFFFFu);   // 1 + 1 + 2 fits exactly
    EXPECT_EQ(CURdbP, CURdbPBottom);
}

struct RectCase {
    bool frontEnd;
    float x;
    uint32_t fixedX;   // after the mapping, 12.4 fixed point
    float z;
    uint32_t depth;    // z / 16 converted: z itself, truncated
};

TEST_F(DisplayList2D, TexturedQuadsMapXAndTakeDepthOverSixteen)
{
    const RectCase cases[] = {
        {false, 1800.0f, 28800, 65536.0f, 65536},
        {false, 2100.75f, 33612, 100.9f, 100},
        {false, 1700.0f, 27200, 0.5f, 0},
        // Front-end x: 1792 + 0.8 (x - 1728), so the 640-pixel layout
        // 1728-2368 fills the 512-pixel screen 1792-2304.
        {true, 1728.0f, 1792 * 16, 4095.0f, 4095},
        {true, 2368.0f, 2304 * 16, 4095.0f, 4095},
        {true, 2048.0f, 2048 * 16, 1.0f, 1},
        {true, 1828.0f, 1872 * 16, 16.0f, 16},
        {true, 1700.0f, 28313, 70000.0f, 70000},   // 1769.6
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.x);
        // Corners one pixel apart in y, so each vertex is told apart.
        bVector3 p[4] = {{c.x, 1900.0f, c.z}, {c.x, 1901.0f, c.z}, {c.x, 1902.0f, c.z}, {c.x, 1903.0f, c.z}};
        bVector3 stq[4] = {{0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, {0.0f, 0.5f, 0.25f}, {0.75f, 1.0f, 0.000781f}};
        uint64_t* start = CURdbP;
        if (c.frontEnd)
            TexRectSTQinplaceFE(&p[0], &p[1], &p[2], &p[3], &stq[0], &stq[1], &stq[2], &stq[3], 0x80C04020u);
        else
            TexRectSTQinplace(&p[0], &p[1], &p[2], &p[3], &stq[0], &stq[1], &stq[2], &stq[3], 0x80C04020u);
        Packet2D packet = ReadPacket(start);
        EXPECT_EQ(packet.loops, 4);
        EXPECT_EQ(packet.prim, 0x5Cu);   // strip, Gouraud, textured (STQ), alpha blended
        EXPECT_EQ(packet.nRegs, 3);
        EXPECT_EQ(packet.regs, 0x512u);   // ST, RGBAQ, XYZ2
        for (int v = 0; v < 4; ++v) {
            ExpectSTQ(packet.at(v, 0), stq[v]);
            ExpectColour(packet.at(v, 1), 0xC0, 0x40, 0x20, 0x80);
            ExpectXYZ(packet.at(v, 2), c.fixedX, (1900u + static_cast<uint32_t>(v)) * 16, c.depth);
        }
    }
}

TEST_F(DisplayList2D, RegisterFormQuadIsCopiedAsItIs)
{
    bVector3 p[4], stq[4];
    for (uint32_t v = 0; v < 4; ++v) {
        p[v] = RegisterForm(0x7000 + v, 0x7100 + v, 0x12345 + v, 0xFFFFFFFFu);
        stq[v] = RegisterForm(Bits(0.25f * static_cast<float>(v)), Bits(1.0f), Bits(0.5f), 0xDEADBEEFu);
    }
    bVector4 colour;
    const uint32_t rgba[4] = {0x11, 0x22, 0x33, 0x44};
    std::memcpy(&colour, rgba, 16);
    uint64_t* start = CURdbP;
    TexRectSTQinplace2(&p[0], &p[1], &p[2], &p[3], &stq[0], &stq[1], &stq[2], &stq[3], &colour);
    Packet2D packet = ReadPacket(start);
    EXPECT_EQ(packet.loops, 4);
    EXPECT_EQ(packet.prim, 0x5Cu);
    EXPECT_EQ(packet.regs, 0x512u);
    for (uint32_t v = 0; v < 4; ++v) {
        const uint64_t* s = packet.at(static_cast<int>(v), 0);
        EXPECT_EQ(Word(s, 0), Bits(0.25f * static_cast<float>(v)));
        EXPECT_EQ(Word(s, 1), Bits(1.0f));
        EXPECT_EQ(Word(s, 2), Bits(0.5f));
        EXPECT_EQ(Word(s, 3), 0u);
        ExpectColour(packet.at(static_cast<int>(v), 1), 0x11, 0x22, 0x33, 0x44);
        // The padding word is not the caller's to set: the vertex kicks.
        ExpectXYZ(packet.at(static_cast<int>(v), 2), 0x7000 + v, 0x7100 + v, 0x12345 + v);
    }
}

TEST_F(DisplayList2D, DualModeRectangleGoesInStripOrderWithTheFrontEndMapping)
{
    // Corners round the quad, each with its own texture coordinates.
    bVector3 p[4] = {{1728.0f, 1900.0f, 50.0f}, {2368.0f, 1900.0f, 51.0f}, {2368.0f, 2000.0f, 52.0f},
                     {1728.0f, 2000.0f, 53.0f}};
    bVector3 stq[4] = {{0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 1.0f}};
    uint64_t* start = CURdbP;
    DualModeDrawRectWithTex(&p[0], &p[1], &p[2], &p[3], &stq[0], &stq[1], &stq[2], &stq[3], 0x40808080u);
    Packet2D packet = ReadPacket(start);
    ASSERT_EQ(packet.loops, 4);
    EXPECT_EQ(packet.prim, 0x5Cu);
    const int order[4] = {0, 1, 3, 2};
    const uint32_t screenX[4] = {1792 * 16, 2304 * 16, 1792 * 16, 2304 * 16};
    for (int v = 0; v < 4; ++v) {
        const int corner = order[v];
        ExpectSTQ(packet.at(v, 0), stq[corner]);
        ExpectColour(packet.at(v, 1), 0x80, 0x80, 0x80, 0x40);
        ExpectXYZ(packet.at(v, 2), screenX[v], static_cast<uint32_t>(p[corner].y * 16),
                  static_cast<uint32_t>(p[corner].z));
    }

    // Outside parallel rendering nothing goes into a list.
    underSJC = 0;
    uint64_t* before = CURdbP;
    DualModeDrawRectWithTex(&p[0], &p[1], &p[2], &p[3], &stq[0], &stq[1], &stq[2], &stq[3], 0x40808080u);
    EXPECT_EQ(CURdbP, before);
    underSJC = 1;
}

TEST_F(DisplayList2D, DualModeTriangleIsOneColourWithTheFrontEndMapping)
{
    bVector3 a(1728.0f, 1850.0f, 100.0f), b(2368.0f, 1850.0f, 200.5f), c(2048.0f, 2250.0f, 0.0f);
    uint64_t* start = CURdbP;
    DualModeDrawTriNoTex(a, b, c, 0x80800000u);
    Packet2D packet = ReadPacket(start);
    ASSERT_EQ(packet.loops, 3);
    EXPECT_EQ(packet.prim, 0x4Bu);   // triangle, Gouraud, alpha blended
    EXPECT_EQ(packet.nRegs, 2);
    EXPECT_EQ(packet.regs, 0x51u);
    const uint32_t x[3] = {1792 * 16, 2304 * 16, 2048 * 16};
    const uint32_t y[3] = {1850 * 16, 1850 * 16, 2250 * 16};
    const uint32_t z[3] = {100, 200, 0};
    for (int v = 0; v < 3; ++v) {
        ExpectColour(packet.at(v, 0), 0x80, 0x00, 0x00, 0x80);
        ExpectXYZ(packet.at(v, 1), x[v], y[v], z[v]);
    }

    underSJC = 0;
    uint64_t* before = CURdbP;
    DualModeDrawTriNoTex(a, b, c, 0x80800000u);
    EXPECT_EQ(CURdbP, before);
    underSJC = 1;
}

// ---- the pictures ----

// The puck picture's opaque middle, so that probes find the quad whole; its
// transparent margins show where the quads' edges lie in the pictures.
bVector3 kOpaque[4] = {{0.25f, 0.35f, 1}, {0.75f, 0.35f, 1}, {0.25f, 0.65f, 1}, {0.75f, 0.65f, 1}};
// The same round the quad.
bVector3 kOpaqueRound[4] = {{0.25f, 0.35f, 1}, {0.75f, 0.35f, 1}, {0.75f, 0.65f, 1}, {0.25f, 0.65f, 1}};

uint32_t Channel(uint32_t c, int n) { return c >> (8 * n) & 0xFF; }

// Ribbons: a wavy opaque one across the screen and a half-transparent one
// down across it.
void DrawRibbons()
{
    bVector3 wave[32], thin[10];
    for (int i = 0; i < 32; ++i) {
        const float k = static_cast<float>(i / 2);
        const float top = 1900.0f + 40.0f * std::sin(0.7f * k);
        wave[i] = bVector3(1810.0f + 30.0f * k, i % 2 ? top + 60.0f : top, 100.0f);
    }
    for (int i = 0; i < 10; ++i)
        thin[i] = bVector3(1960.0f + (i % 2 ? 40.0f : 0.0f), 1840.0f + 50.0f * static_cast<float>(i / 2), 200.0f);
    StripInplace(wave, 32, 0x80E06020u);
    StripInplace(thin, 10, 0x402080F0u);
}

TEST_F(DisplayList2D, StripsMatchTheGoldenPicture)
{
    GoldenPicture picture = DrawInList(DrawRibbons);
    ASSERT_EQ(picture.w, 512);
    ASSERT_EQ(picture.h, 448);
    const uint32_t background = picture.at(5, 5);
    EXPECT_EQ(picture.at(20, 106) & 0xFFFFFF, 0x2060E0u);   // the wave, opaque
    EXPECT_EQ(picture.at(20, 166), background);              // below it
    // The transparent ribbon over the wave mixes the two colours.
    const uint32_t mixed = picture.at(185, 110);
    EXPECT_GT(Channel(mixed, 2), 0x20u + 8);
    EXPECT_LT(Channel(mixed, 0), 0xE0u - 8);
    ExpectMatchesGolden(picture, KREXPRO_TEST_DATA_DIR, "dlist_strip.png");
}

TEST_F(DisplayList2D, TexturedQuadsMatchTheGoldenPicture)
{
    GoldenPicture picture = DrawPuckInList([] {
        // The whole texture with q = 1, then a quarter of it with q = 0.5
        // (the GS takes s / q, so half of it shows), then a near quad drawn
        // before a far, reddened one over it: the depth test keeps the near
        // one.
        bVector3 a[4] = {{1820, 1850, 10}, {1940, 1850, 10}, {1820, 1970, 10}, {1940, 1970, 10}};
        bVector3 full[4] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
        TexRectSTQinplace(&a[0], &a[1], &a[2], &a[3], &full[0], &full[1], &full[2], &full[3], 0x80808080u);
        bVector3 b[4] = {{1960, 1850, 10}, {2080, 1850, 10}, {1960, 1970, 10}, {2080, 1970, 10}};
        bVector3 half[4] = {{0, 0, 0.5f}, {0.25f, 0, 0.5f}, {0, 0.25f, 0.5f}, {0.25f, 0.25f, 0.5f}};
        TexRectSTQinplace(&b[0], &b[1], &b[2], &b[3], &half[0], &half[1], &half[2], &half[3], 0x80808080u);
        bVector3 nearQuad[4] = {{2100, 1850, 3000}, {2220, 1850, 3000}, {2100, 1970, 3000}, {2220, 1970, 3000}};
        bVector3 farQuad[4] = {{2160, 1910, 2000}, {2280, 1910, 2000}, {2160, 2030, 2000}, {2280, 2030, 2000}};
        TexRectSTQinplace(&nearQuad[0], &nearQuad[1], &nearQuad[2], &nearQuad[3], &kOpaque[0], &kOpaque[1],
                          &kOpaque[2], &kOpaque[3], 0x80808080u);
        TexRectSTQinplace(&farQuad[0], &farQuad[1], &farQuad[2], &farQuad[3], &kOpaque[0], &kOpaque[1],
                          &kOpaque[2], &kOpaque[3], 0x80802020u);
    });
    ASSERT_EQ(picture.w, 512);
    // Where the far quad lies under the near one it is hidden: grey there,
    // red beside it.
    const uint32_t overlap = picture.at(2200 - 1792, 1950 - 1824);
    const uint32_t farOnly = picture.at(2250 - 1792, 2010 - 1824);
    EXPECT_LE(Channel(overlap, 0), Channel(overlap, 1) + 4);
    EXPECT_GT(Channel(farOnly, 0), Channel(farOnly, 1) + 16);
    // The half texture: the puck's top-left quarter fills the quad; its
    // bottom-right corner is the middle of the puck, opaque.
    EXPECT_NE(picture.at(2075 - 1792, 1965 - 1824), picture.at(5, 5));
    ExpectMatchesGolden(picture, KREXPRO_TEST_DATA_DIR, "dlist_texrect.png");
}

TEST_F(DisplayList2D, FrontEndQuadsSpanTheScreenFromTheirWiderLayout)
{
    GoldenPicture picture = DrawPuckInList([] {
        // A band from the layout's left edge to 2208 (384 on screen), a
        // square 160 wide about the centre (128 on screen) and a whole puck.
        bVector3 band[4] = {{1728, 1860, 10}, {2208, 1860, 10}, {1728, 1900, 10}, {2208, 1900, 10}};
        bVector3 square[4] = {{1968, 1950, 10}, {2128, 1950, 10}, {1968, 2078, 10}, {2128, 2078, 10}};
        bVector3 puckQuad[4] = {{2208, 2100, 10}, {2368, 2100, 10}, {2208, 2260, 10}, {2368, 2260, 10}};
        bVector3 uv[4] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
        TexRectSTQinplaceFE(&band[0], &band[1], &band[2], &band[3], &kOpaque[0], &kOpaque[1], &kOpaque[2],
                            &kOpaque[3], 0x80808080u);
        TexRectSTQinplaceFE(&square[0], &square[1], &square[2], &square[3], &kOpaque[0], &kOpaque[1],
                            &kOpaque[2], &kOpaque[3], 0x80808080u);
        TexRectSTQinplaceFE(&puckQuad[0], &puckQuad[1], &puckQuad[2], &puckQuad[3], &uv[0], &uv[1], &uv[2],
                            &uv[3], 0x80808080u);
    });
    ASSERT_EQ(picture.w, 512);
    // Unmapped, the band would run from -64 to 416 and the square from 176
    // to 336.
    const uint32_t background = picture.at(5, 5);
    EXPECT_NE(picture.at(0, 56), background);
    EXPECT_NE(picture.at(381, 56), background);
    EXPECT_EQ(picture.at(387, 56), background);
    EXPECT_EQ(picture.at(189, 190), background);
    EXPECT_NE(picture.at(194, 190), background);
    EXPECT_NE(picture.at(318, 190), background);
    EXPECT_EQ(picture.at(322, 190), background);
    ExpectMatchesGolden(picture, KREXPRO_TEST_DATA_DIR, "dlist_texrect_fe.png");
}

TEST_F(DisplayList2D, RegisterFormQuadsMatchTheGoldenPicture)
{
    GoldenPicture picture = DrawPuckInList([] {
        // A quad given straight in the GS's words: 12.4 points, depth 10,
        // texture coordinates and a greenish colour as four ints.
        auto point = [](int x, int y) {
            return RegisterForm(static_cast<uint32_t>(x * 16), static_cast<uint32_t>(y * 16), 10, 0);
        };
        auto texel = [](float s, float t) { return RegisterForm(Bits(s), Bits(t), Bits(1.0f), 0); };
        bVector3 p[4] = {point(1900, 1880), point(2200, 1900), point(1880, 2180), point(2180, 2200)};
        bVector3 stq[4] = {texel(0, 0), texel(2, 0), texel(0, 2), texel(2, 2)};
        bVector4 colour;
        const uint32_t rgba[4] = {0x40, 0x80, 0x40, 0x80};
        std::memcpy(&colour, rgba, 16);
        TexRectSTQinplace2(&p[0], &p[1], &p[2], &p[3], &stq[0], &stq[1], &stq[2], &stq[3], &colour);
    });
    ASSERT_EQ(picture.w, 512);
    const uint32_t background = picture.at(5, 5);
    // The first of four pucks (s and t run to 2 and repeat): tinted green.
    const uint32_t face = picture.at(170, 140);
    EXPECT_GT(Channel(face, 1), Channel(face, 0) + 8);
    EXPECT_EQ(picture.at(60, 224), background);
    ExpectMatchesGolden(picture, KREXPRO_TEST_DATA_DIR, "dlist_texrect2.png");
}

// Front-end rectangles round the quad, in front-end x: a band over the whole
// layout, a tilted card and a half-transparent square over it.
void DrawFrontEndRects(float (*x)(float))
{
    auto rect = [x](float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour) {
        bVector3 p[4] = {{x(x0), y0, 20}, {x(x1), y1, 20}, {x(x2), y2, 20}, {x(x3), y3, 20}};
        bVector3* uv = kOpaqueRound;
        DualModeDrawRectWithTex(&p[0], &p[1], &p[2], &p[3], &uv[0], &uv[1], &uv[2], &uv[3], colour);
    };
    rect(1728, 1840, 2368, 1840, 2368, 1880, 1728, 1880, 0x80808080u);
    rect(1850, 1950, 2000, 1920, 2030, 2090, 1880, 2120, 0x80808080u);
    rect(1950, 2000, 2150, 2000, 2150, 2200, 1950, 2200, 0x40806040u);
}

// Front-end triangles, one colour each, the last half transparent.
void DrawFrontEndTriangles(float (*x)(float))
{
    auto tri = [x](float x0, float y0, float x1, float y1, float x2, float y2, uint32_t colour) {
        bVector3 a(x(x0), y0, 20), b(x(x1), y1, 20), c(x(x2), y2, 20);
        DualModeDrawTriNoTex(a, b, c, colour);
    };
    tri(1728, 1840, 2368, 1840, 2048, 2000, 0x80800000u);
    tri(1760, 2250, 1900, 1950, 2040, 2250, 0x80008040u);
    tri(1950, 2250, 2300, 2000, 2350, 2250, 0x40F0F0F0u);
}

float Same(float x) { return x; }
float FrontEndToScreen(float x) { return 1792.0f + 0.8f * (x - 1728.0f); }

TEST_F(DisplayList2D, DualModeRectanglesDrawTheSameInBothModes)
{
    DadiTexture* puck = Puck();
    ASSERT_NE(puck, nullptr);
    GoldenPicture inList = DrawInList([&] {
        UseTexture(puck, true);
        DrawFrontEndRects(Same);
    });
    const uint32_t background = inList.at(5, 5);
    EXPECT_NE(inList.at(0, 30), background);
    EXPECT_NE(inList.at(511, 30), background);
    // Strip order: the card is whole. Taken 0, 1, 2, 3 the strip would leave
    // out a wedge by its last corner, where front-end (1885, 2100) lies.
    EXPECT_NE(inList.at(126, 2100 - 1824), background);
    ExpectMatchesGolden(inList, KREXPRO_TEST_DATA_DIR, "dlist_dualmode_rect.png");

    // At once the device draws the corners as given: mapped beforehand, the
    // same picture.
    GoldenPicture atOnce = DrawAtOnce([&] {
        UseTexture(puck, false);
        DrawFrontEndRects(FrontEndToScreen);
    });
    ExpectMatchesGolden(atOnce, KREXPRO_TEST_DATA_DIR, "dlist_dualmode_rect.png");
}

TEST_F(DisplayList2D, DualModeTrianglesDrawTheSameInBothModes)
{
    GoldenPicture inList = DrawInList([] { DrawFrontEndTriangles(Same); });
    const uint32_t background = inList.at(5, 5);
    EXPECT_EQ(inList.at(256, 40) & 0xFFFFFF, 0x000080u);   // the opaque red as given
    EXPECT_NE(inList.at(10, 18), background);
    EXPECT_EQ(inList.at(2, 30), background);
    ExpectMatchesGolden(inList, KREXPRO_TEST_DATA_DIR, "dlist_dualmode_tri.png");

    GoldenPicture atOnce = DrawAtOnce([] { DrawFrontEndTriangles(FrontEndToScreen); });
    ExpectMatchesGolden(atOnce, KREXPRO_TEST_DATA_DIR, "dlist_dualmode_tri.png");
}

} // namespace
