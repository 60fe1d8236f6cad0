// Colour after the pixel tests: alpha blending with its clamp, PABE and FBA,
// fog, dithering and the frame formats.
#include "tests/host/gs/raster_scene.h"

using namespace rastertest;

namespace {

void sprite(Scene& s, double x0, double y0, double x1, double y1, uint32_t colour, uint64_t attr = 0)
{
    s.prim(GS_SPRITE, attr);
    s.colour(colour);
    s.xyz(x0, y0);
    s.xyz(x1, y1);
}

// Left half and right half destinations, one source colour.
constexpr uint32_t kDestLeft = 0x40E08020, kDestRight = 0x908010F0, kSource = 0x606040C0;

void backgrounds(Scene& s)
{
    sprite(s, 0, 0, 32, 64, kDestLeft);
    sprite(s, 32, 0, 64, 64, kDestRight);
}

} // namespace

TEST(RasterBlend, BlendEquationSelections)
{
    Scene s;
    backgrounds(s);
    // (A - B) * C / 128 + D, A B D from Cs, Cd, 0 and C from As, Ad, FIX.
    struct Case { int a, b, c, d, fix; uint32_t left, right; };
    const Case cases[] = {
        {0, 1, 0, 1, 0x50, 0x60805098, 0x606834CC},   // (Cs - Cd) As + Cd
        {0, 2, 0, 1, 0x50, 0x60FFB0B0, 0x60C840FF},   // Cs As + Cd, saturating
        {1, 0, 0, 0, 0x50, 0x60C07048, 0x60781CE4},   // (Cd - Cs) As + Cs
        {2, 0, 2, 1, 0x50, 0x60A45800, 0x60440078},   // Cd - Cs FIX, saturating at 0
        {0, 1, 1, 1, 0x50, 0x60A06070, 0x605C46BA},   // (Cs - Cd) Ad + Cd
        {0, 2, 2, 2, 0x50, 0x603C2878, 0x603C2878},   // Cs FIX
        {1, 2, 0, 2, 0x50, 0x60A86018, 0x60600CB4},   // Cd As
        {0, 1, 2, 1, 0xC0, 0x602020FF, 0x605058A8},   // (Cs - Cd) * 1.5 + Cd
    };
    int row = 0;
    for (const Case& c : cases) {
        s.reg(GS_ALPHA_1, alphaReg(c.a, c.b, c.c, c.d, c.fix));
        sprite(s, 0, row * 8, 64, row * 8 + 8, kSource, ABE);
        EXPECT_EQ(s.pixel(10, row * 8 + 4), c.left) << "row " << row;
        EXPECT_EQ(s.pixel(40, row * 8 + 4), c.right) << "row " << row;
        ++row;
    }
    expectGolden(s, "blend_equations");
}

TEST(RasterBlend, ColourClampPabeAndFba)
{
    Scene s;
    backgrounds(s);
    s.reg(GS_ALPHA_1, alphaReg(0, 2, 2, 1, 0x80));   // Cs + Cd
    s.reg(GS_COLCLAMP, 1);
    sprite(s, 32, 0, 64, 8, kSource, ABE);
    s.reg(GS_COLCLAMP, 0);   // sums wrap instead
    sprite(s, 32, 8, 64, 16, kSource, ABE);
    s.reg(GS_ALPHA_1, alphaReg(2, 0, 2, 1, 0x80));   // Cd - Cs
    s.reg(GS_COLCLAMP, 1);
    sprite(s, 0, 16, 32, 24, kSource, ABE);
    s.reg(GS_COLCLAMP, 0);
    sprite(s, 0, 24, 32, 32, kSource, ABE);
    EXPECT_EQ(s.pixel(40, 4), 0x60E050FFu);
    EXPECT_EQ(s.pixel(40, 12), 0x60E050B0u);
    EXPECT_EQ(s.pixel(10, 20), 0x60804000u);
    EXPECT_EQ(s.pixel(10, 28), 0x60804060u);

    // PABE: only sources with alpha bit 7 set are blended.
    s.reg(GS_COLCLAMP, 1);
    s.reg(GS_ALPHA_1, alphaReg(0, 1, 2, 1, 0x40));   // halfway between Cs and Cd
    s.reg(GS_PABE, 1);
    sprite(s, 0, 40, 64, 44, kSource, ABE);                          // alpha 0x60: written as it is
    sprite(s, 0, 44, 64, 48, (kSource & 0xFFFFFF) | 0xC0000000, ABE);   // alpha 0xC0: blended
    s.reg(GS_PABE, 0);
    EXPECT_EQ(s.pixel(10, 42), kSource);
    EXPECT_EQ(s.pixel(10, 46), 0xC0A06070u);   // (Cs + Cd) / 2 per channel

    // FBA sets alpha bit 7 of every pixel written.
    s.reg(GS_FBA_1, 1);
    sprite(s, 0, 56, 64, 64, 0x10336699);
    s.reg(GS_FBA_1, 0);
    EXPECT_EQ(s.pixel(10, 60), 0x90336699u);
    expectGolden(s, "blend_clamp_pabe_fba");
}

TEST(RasterBlend, FogMixesTowardsTheFogColour)
{
    Scene s;
    s.reg(GS_FOGCOL, 0xFF4000);   // R 0, G 0x40, B 0xFF
    // Fog coefficient 255 at the left falling to 0 at x = 64.
    auto quad = [&](int y0, int y1, uint64_t attr) {
        s.prim(GS_TRISTRIP, IIP | attr);
        s.colour(0x800080FF);
        s.fog(255);
        s.xyz(0, y0);
        s.fog(0);
        s.xyz(64, y0);
        s.fog(255);
        s.xyz(0, y1);
        s.fog(0);
        s.xyz(64, y1);
    };
    quad(0, 24, FGE);
    quad(24, 40, 0);   // fog off
    // A sprite takes its second vertex's fog.
    s.prim(GS_SPRITE, FGE);
    s.colour(0x800080FF);
    s.fog(0);
    s.xyz(0, 40);
    s.fog(127);
    s.xyz(64, 64);
    // (F * C + (255 - F) * fog colour) / 256
    EXPECT_EQ(s.pixel(0, 10), 0x80007FFEu);
    EXPECT_EQ(s.pixel(32, 10), 0x807F5F7Eu);   // F 127.5 -> 127
    EXPECT_EQ(s.pixel(10, 30), 0x800080FFu);
    EXPECT_EQ(s.pixel(10, 50), 0x807F5F7Eu);
    expectGolden(s, "fog");
}

TEST(RasterBlend, DitheringOf16BitFrames)
{
    const int matrix[4][4] = {{-4, 2, -3, 3}, {0, -2, 1, -1}, {-3, 3, -4, 2}, {1, -1, 0, -2}};
    uint64_t dimx = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            dimx |= uint64_t(matrix[y][x] & 7) << (y * 16 + x * 4);
    for (int psm : {GS_PSMCT16, GS_PSMCT32}) {
        Scene s(psm);
        s.reg(GS_DIMX, dimx);
        s.reg(GS_DTHE, 1);
        sprite(s, 0, 0, 32, 32, 0x80868686);
        s.prim(GS_TRISTRIP, IIP);
        s.vertex(0, 32, 0x80000000);
        s.vertex(64, 32, 0x80FFFFFF);
        s.vertex(0, 64, 0x80000000);
        s.vertex(64, 64, 0x80FFFFFF);
        s.reg(GS_DTHE, 0);
        sprite(s, 32, 0, 64, 32, 0x80868686);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                uint32_t want = psm == GS_PSMCT16 ? ((0x86 + matrix[y][x]) >> 3) << 3 : 0x86;
                EXPECT_EQ(s.pixel(x, y) & 0xFF, want) << x << "," << y;
            }
        // No dithering when it is off.
        EXPECT_EQ(s.pixel(33, 1) & 0xFF, psm == GS_PSMCT16 ? 0x80u : 0x86u);
        expectGolden(s, psm == GS_PSMCT16 ? "dither_16" : "dither_32_unchanged");
    }
}

TEST(RasterBlend, FrameFormats)
{
    struct Case { int psm; const char* name; };
    const Case cases[] = {{GS_PSMCT32, "frame_ct32"}, {GS_PSMCT24, "frame_ct24"},
                          {GS_PSMCT16, "frame_ct16"}, {GS_PSMCT16S, "frame_ct16s"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s(c.psm);
        int bits = gsBitsPerPixel(c.psm);
        // 24-bit frames leave the top byte of each word to others.
        if (bits == 24)
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    gsWritePixel(GS_PSMCT32, kFramePage * 32, 1, x, y, 0xAB000000u);
        s.prim(GS_TRIANGLE, IIP);
        s.vertex(2, 2, 0x800000FF);
        s.vertex(62, 10, 0x0000FF00);
        s.vertex(20, 62, 0xFFFF0000);
        s.reg(GS_ALPHA_1, alphaReg(0, 1, 2, 1, 0x40));
        sprite(s, 24, 24, 56, 56, 0x80FFFFFF, ABE);
        // The frame mask in the frame's own bits: red is kept.
        s.reg(GS_FRAME_1, frameReg(kFramePage, 1, c.psm, 0x000000FF));
        sprite(s, 40, 0, 64, 16, 0x80FFFFFF);
        uint32_t raw = s.raw(50, 50);   // the sprite over black
        if (bits == 16) {
            // (white + black) / 2 = 0x7F: 15 in 5 bits; the alpha bit from 0x80.
            EXPECT_EQ(raw & 0x7FFF, 15u | 15u << 5 | 15u << 10);
            EXPECT_EQ(raw & 0x8000, 0x8000u);
            EXPECT_EQ(s.raw(50, 2) & 0x1F, 0u);        // red kept (black before)
            EXPECT_EQ(s.raw(50, 2) >> 5 & 0x1F, 31u);
        } else {
            EXPECT_EQ(raw & 0xFFFFFF, 0x7F7F7Fu);
            EXPECT_EQ(gsReadPixel(GS_PSMCT32, kFramePage * 32, 1, 50, 50) >> 24, bits == 24 ? 0xABu : 0x80u);
            EXPECT_EQ(s.raw(50, 2) & 0xFFFFFF, 0xFFFF00u);
        }
        expectGolden(s, c.name);
    }
}
