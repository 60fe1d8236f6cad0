// Which pixels each kind of primitive covers, and how colour runs across it.
#include "tests/host/gs/gif_builder.h"
#include "tests/host/gs/raster_scene.h"

using namespace rastertest;

namespace {

constexpr uint32_t kRed = 0x800000FF, kGreen = 0x8000FF00, kBlue = 0x80FF0000, kWhite = 0x80FFFFFF;

} // namespace

TEST(RasterPrimitives, PointsDrawTheNearestPixel)
{
    Scene s;
    s.prim(GS_POINT);
    s.vertex(10.0, 10.0, kRed);
    s.vertex(20.5, 10.0, kGreen);        // halves go right
    s.vertex(30.4375, 10.4375, kBlue);   // just under half: down to 30, 10
    s.vertex(40.5625, 10.0, kWhite);     // just over half: 41
    s.vertex(5.0, 20.5, kRed);           // halves go down
    s.vertex(70.0, 20.0, kWhite);        // outside the scissor
    EXPECT_EQ(s.pixel(10, 10), kRed);
    EXPECT_EQ(s.pixel(21, 10), kGreen);
    EXPECT_EQ(s.pixel(20, 10), 0u);
    EXPECT_EQ(s.pixel(30, 10), kBlue);
    EXPECT_EQ(s.pixel(41, 10), kWhite);
    EXPECT_EQ(s.pixel(5, 21), kRed);
    expectGolden(s, "points");
}

TEST(RasterPrimitives, LinesLeaveOutTheirEndPixel)
{
    Scene s;
    s.prim(GS_LINE);
    s.vertex(4, 4, kRed);   // horizontal, left to right
    s.vertex(20, 4, kRed);
    s.vertex(4, 8, kGreen);   // vertical, downwards
    s.vertex(4, 30, kGreen);
    s.vertex(10, 10, kBlue);   // x-major diagonal
    s.vertex(30, 20, kBlue);
    s.vertex(50, 50, kWhite);   // right to left
    s.vertex(40, 45, kWhite);
    s.vertex(60, 60, kWhite);   // y-major, upwards
    s.vertex(56, 40, kWhite);
    for (int x = 4; x < 20; ++x)
        EXPECT_EQ(s.pixel(x, 4), kRed) << x;
    EXPECT_EQ(s.pixel(20, 4), 0u);
    EXPECT_EQ(s.pixel(4, 29), kGreen);
    EXPECT_EQ(s.pixel(4, 30), 0u);
    EXPECT_EQ(s.pixel(10, 10), kBlue);
    EXPECT_EQ(s.pixel(11, 11), kBlue);   // y 10.5 rounds down the screen
    EXPECT_EQ(s.pixel(11, 10), 0u);
    EXPECT_EQ(s.pixel(29, 20), kBlue);   // 19.5
    EXPECT_EQ(s.pixel(30, 20), 0u);      // end vertex
    EXPECT_EQ(s.pixel(50, 50), kWhite);  // start vertex drawn
    EXPECT_EQ(s.pixel(41, 46), kWhite);  // 45.5 rounds down the screen
    EXPECT_EQ(s.pixel(40, 45), 0u);
    EXPECT_EQ(s.pixel(60, 60), kWhite);
    EXPECT_EQ(s.pixel(56, 40), 0u);
    EXPECT_EQ(s.pixel(59, 56), kWhite);  // x 59 at y 56
    expectGolden(s, "lines");
}

TEST(RasterPrimitives, LineStripsAndGouraudLines)
{
    Scene s;
    s.prim(GS_LINESTRIP, IIP);
    s.vertex(2, 60, 0x80000000);
    s.vertex(34, 60, 0x800000FF);   // red ramp along x: pixel x gets 255 * (x - 2) / 32
    s.vertex(34, 40, 0x80FF0000);
    s.vertex(60, 2, 0x8000FF00);
    EXPECT_EQ(s.pixel(2, 60), 0x80000000u);
    EXPECT_EQ(s.pixel(18, 60), 0x8000007Fu);   // 255 * 16 / 32 = 127.5
    // The shared vertex is drawn once, by the segment that starts there.
    EXPECT_EQ(s.pixel(34, 60), 0x800000FFu);
    EXPECT_EQ(s.pixel(34, 40), 0x80FF0000u);
    expectGolden(s, "line_strip_gouraud");
}

TEST(RasterPrimitives, FlatAndGouraudTriangles)
{
    Scene s;
    // Flat: the last vertex's colour.
    s.prim(GS_TRIANGLE);
    s.vertex(2, 2, kRed);
    s.vertex(30, 2, kGreen);
    s.vertex(2, 30, kBlue);
    // Gouraud.
    s.prim(GS_TRIANGLE, IIP);
    s.vertex(62, 34, 0x800000FF);
    s.vertex(62, 62, 0x8000FF00);
    s.vertex(34, 62, 0x80FF0000);
    EXPECT_EQ(s.pixel(2, 2), kBlue);      // top-left corner is inside
    EXPECT_EQ(s.pixel(29, 2), kBlue);
    EXPECT_EQ(s.pixel(30, 2), 0u);        // right end of the top edge
    EXPECT_EQ(s.pixel(2, 29), kBlue);
    EXPECT_EQ(s.pixel(2, 30), 0u);        // bottom vertex
    EXPECT_EQ(s.pixel(15, 17), 0u);       // on the hypotenuse: a right edge
    EXPECT_EQ(s.pixel(15, 16), kBlue);
    // At the Gouraud triangle's vertices the colour is the vertex's own.
    EXPECT_EQ(s.pixel(61, 61) & 0xFF00FF00u, 0x8000EC00u);   // green 255 * (x + y - 96) / 28
    EXPECT_EQ(s.pixel(48, 61) >> 16 & 0xFF, 127u);            // blue falls from 255 at x 34 to 0 at x 62
    expectGolden(s, "triangles");
}

// Two triangles sharing edges, drawn additively: a pixel drawn twice would
// come out brighter, a pixel missed would stay black.
TEST(RasterPrimitives, SharedEdgesAreDrawnExactlyOnce)
{
    Scene s;
    s.reg(GS_ALPHA_1, alphaReg(0, 2, 2, 1, 0x80));   // Cs * 1 + Cd
    s.prim(GS_TRIFAN, ABE);
    s.vertex(32.3125, 31.75, 0x80004000);
    const double ring[][2] = {{32.3125, 3.5}, {60.5, 12.25}, {58.0, 52.875}, {31.0625, 60.1875}, {4.25, 48.0},
                              {6.75, 10.5},   {32.3125, 3.5}};
    for (const auto& p : ring)
        s.vertex(p[0], p[1], 0x80004000);
    int drawn = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            uint32_t g = s.pixel(x, y) >> 8 & 0xFF;
            EXPECT_TRUE(g == 0 || g == 0x40) << x << "," << y << " drawn " << g / 0x40 << " times";
            drawn += g != 0;
        }
    // Every pixel within the fan's outline is drawn: the hexagon's inner
    // pixels all show once.
    for (int y = 16; y < 46; ++y)
        for (int x = 12; x < 52; ++x)
            EXPECT_EQ(s.pixel(x, y) >> 8 & 0xFF, 0x40u) << x << "," << y;
    EXPECT_GT(drawn, 1800);
    expectGolden(s, "shared_edges");
}

TEST(RasterPrimitives, SpritesCoverFromTheirFirstToBeforeTheirLastCorner)
{
    Scene s;
    s.prim(GS_SPRITE);
    s.vertex(8, 8, kGreen);
    s.vertex(24, 16, kRed);   // colour of the second corner
    s.vertex(40.25, 30.75, kBlue);   // corners given bottom-right first
    s.vertex(30.5, 20.25, kWhite);
    s.vertex(50, 50, kRed);          // zero height: nothing
    s.vertex(60, 50, kRed);
    EXPECT_EQ(s.pixel(8, 8), kRed);
    EXPECT_EQ(s.pixel(23, 15), kRed);
    EXPECT_EQ(s.pixel(24, 15), 0u);
    EXPECT_EQ(s.pixel(23, 16), 0u);
    EXPECT_EQ(s.pixel(7, 8), 0u);
    EXPECT_EQ(s.pixel(31, 21), kWhite);
    EXPECT_EQ(s.pixel(40, 30), kWhite);
    EXPECT_EQ(s.pixel(30, 21), 0u);
    EXPECT_EQ(s.pixel(31, 20), 0u);
    EXPECT_EQ(s.pixel(41, 30), 0u);
    EXPECT_EQ(s.pixel(40, 31), 0u);
    EXPECT_EQ(s.pixel(55, 50), 0u);
    expectGolden(s, "sprites");
}

TEST(RasterPrimitives, OffsetAndScissorPlaceAndClipTheDrawing)
{
    Scene s;
    // The game's screen centre convention: drawing space 2048 + ...
    s.reg(GS_XYOFFSET_1, uint64_t(2016 * 16) | uint64_t(2016 * 16) << 32);
    s.reg(GS_SCISSOR_1, scissorReg(10, 53, 12, 49));
    s.prim(GS_SPRITE);
    s.vertex(2016 + 4, 2016 + 4, 0);
    s.vertex(2016 + 60, 2016 + 60, kGreen);
    s.prim(GS_TRIANGLE, IIP);
    s.vertex(2048, 2016 - 10, 0x800000FF);
    s.vertex(2048 + 40, 2048 + 40, 0x80FF0000);
    s.vertex(2048 - 40, 2048 + 40, 0x80FFFFFF);
    EXPECT_EQ(s.pixel(10, 12), kGreen);
    EXPECT_EQ(s.pixel(53, 12), kGreen);
    EXPECT_EQ(s.pixel(9, 12), 0u);
    EXPECT_EQ(s.pixel(10, 11), 0u);
    EXPECT_EQ(s.pixel(54, 20), 0u);
    EXPECT_EQ(s.pixel(20, 50), 0u);
    EXPECT_NE(s.pixel(32, 49), kGreen);   // the triangle reaches the scissor's last row
    EXPECT_EQ(s.pixel(32, 0), 0u);
    expectGolden(s, "offset_scissor");
}

TEST(RasterPrimitives, ScanMaskSkipsOddOrEvenRows)
{
    Scene s;
    s.reg(GS_SCANMSK, 2);   // odd rows not drawn
    s.prim(GS_SPRITE);
    s.vertex(0, 0, 0);
    s.vertex(32, 64, kRed);
    s.reg(GS_SCANMSK, 3);   // even rows not drawn
    s.vertex(32, 0, 0);
    s.vertex(64, 64, kGreen);
    EXPECT_EQ(s.pixel(0, 0), kRed);
    EXPECT_EQ(s.pixel(0, 1), 0u);
    EXPECT_EQ(s.pixel(40, 0), 0u);
    EXPECT_EQ(s.pixel(40, 1), kGreen);
    expectGolden(s, "scanmask");
}

TEST(RasterPrimitives, SecondContextUsesItsOwnRegisters)
{
    Scene s;
    // Context 2 draws into a frame at page 8 with its own offset and scissor.
    s.reg(GS_FRAME_2, frameReg(8, 1, GS_PSMCT32));
    s.reg(GS_ZBUF_2, zbufReg(kDepthPage, GS_PSMZ32, true));
    s.reg(GS_XYOFFSET_2, uint64_t(100 * 16) | uint64_t(100 * 16) << 32);
    s.reg(GS_SCISSOR_2, scissorReg(0, 31, 0, 31));
    s.reg(GS_TEST_2, testReg(false, 1, 0, 0, false, 0, true, 1));
    s.prim(GS_SPRITE, CTXT2);
    s.vertex(100, 100, 0);
    s.vertex(164, 164, kGreen);
    s.prim(GS_SPRITE);
    s.vertex(0, 0, 0);
    s.vertex(16, 16, kRed);
    EXPECT_EQ(gsReadPixel(GS_PSMCT32, 8 * 32, 1, 31, 31), kGreen);
    EXPECT_EQ(gsReadPixel(GS_PSMCT32, 8 * 32, 1, 32, 31), 0u);
    EXPECT_EQ(gsReadPixel(GS_PSMCT32, 8 * 32, 1, 0, 0), kGreen);
    EXPECT_EQ(s.pixel(0, 0), kRed);
    EXPECT_EQ(s.pixel(20, 20), 0u);
}

// The shape of packet the game sends for a textured 2-D quad: one PACKED
// tag with PRIM (textured, Gouraud, blended strip) and ST, RGBAQ, XYZ2 for
// each of four vertices.
TEST(RasterPrimitives, TexturedQuadFromAGifPacket)
{
    Scene s;
    const uint32_t texels[4] = {0x800000FF, 0x8000FF00, 0x80FF0000, 0x80FFFFFF};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            s.texel(GS_PSMCT32, kTextureBlock, 1, x, y, texels[(x + 2 * y) % 4]);
    s.reg(GS_TEX0_1, tex0Reg(kTextureBlock, 1, GS_PSMCT32, 2, 2, true, 0));
    s.reg(GS_XYOFFSET_1, uint64_t(2016 * 16) | uint64_t(2016 * 16) << 32);
    const uint64_t prim = GS_TRISTRIP | IIP | TME | ABE;
    gstest::GifPacket p;
    p.tag(4, true, gstest::FLG_PACKED, 3, GS_ST | GS_RGBAQ << 4 | GS_XYZ2 << 8, true, prim);
    const float corners[4][4] = {{8, 8, 0, 0}, {56, 8, 1, 0}, {8, 56, 0, 1}, {56, 56, 1, 1}};
    for (const auto& c : corners) {
        p.qword(floatBits(c[2]) | floatBits(c[3]) << 32, floatBits(1.0f));
        p.words32(0x80, 0x80, 0x80, 0x80);
        p.words32(uint32_t((2016 + c[0]) * 16), uint32_t((2016 + c[1]) * 16), 100, 0);
    }
    ASSERT_TRUE(p.send(GIF_PATH3));
    // 12 pixels a texel; modulation by 0x80 and blending over black with
    // alpha 0x80 leave the texel colour.
    EXPECT_EQ(s.pixel(8 + 6, 8 + 6), texels[0]);
    EXPECT_EQ(s.pixel(8 + 42, 8 + 6), texels[3]);
    EXPECT_EQ(s.pixel(8 + 18, 8 + 30), texels[(1 + 4) % 4]);
    EXPECT_EQ(s.pixel(7, 8), 0u);
    EXPECT_EQ(s.pixel(56, 56), 0u);
    expectGolden(s, "packet_textured_quad");
}
