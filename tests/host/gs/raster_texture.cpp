// Texturing: formats, texture functions, coordinates, wrap modes, filters.
#include "tests/host/gs/raster_scene.h"

using namespace rastertest;

namespace {

// The test picture: a 16 x 16 texture, red growing to the right, green
// downwards, so orientation shows; alpha varies too.
uint32_t pictureColour(int x, int y) { return rgba(x * 16 + 8, y * 16 + 8, 0xFF - x * 8 - y * 8, 0x10 + x * 4 + y * 4); }

// 16-entry version for 4-bit textures: one colour per 4 x 4 block.
uint32_t pictureIndex4(int x, int y) { return (y / 4) * 4 + x / 4; }
uint32_t pictureColour4(uint32_t i) { return pictureColour((i % 4) * 4 + 2, (i / 4) * 4 + 2); }

uint32_t to16(uint32_t c)
{
    return ((c & 0xFF) >> 3) | ((c >> 8 & 0xFF) >> 3) << 5 | ((c >> 16 & 0xFF) >> 3) << 10 | ((c >> 31) << 15);
}
uint32_t from16(uint32_t c, uint32_t ta0, uint32_t ta1)
{
    return ((c & 0x1F) << 3) | ((c >> 5 & 0x1F) << 11) | ((c >> 10 & 0x1F) << 19) | ((c & 0x8000) ? ta1 : ta0) << 24;
}

// Position of CLUT entry i in a 16 x 16 CLUT: bits 3 and 4 of the index swap.
int clutX8(int i) { return ((i & 0xE7) | ((i & 8) << 1) | ((i & 16) >> 1)) & 15; }
int clutY8(int i) { return ((i & 0xE7) | ((i & 8) << 1) | ((i & 16) >> 1)) >> 4; }

void writeClut32(Scene& s, int entries, uint32_t (*colour)(uint32_t))
{
    for (int i = 0; i < entries; ++i) {
        int x = entries == 256 ? clutX8(i) : i % 8, y = entries == 256 ? clutY8(i) : i / 8;
        s.texel(GS_PSMCT32, kClutBlock, 1, x, y, colour(i));
    }
}

uint32_t colour8(uint32_t i) { return pictureColour(i % 16, i / 16); }

// Writes the picture in a format (and its CLUT for the indexed ones).
void writePicture(Scene& s, int psm, uint32_t bp)
{
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint32_t c = pictureColour(x, y);
            uint32_t v;
            switch (psm) {
            case GS_PSMCT32: v = c; break;
            case GS_PSMCT24: v = c & 0xFFFFFF; break;
            case GS_PSMCT16: case GS_PSMCT16S: v = to16(c | ((x + y) % 2 ? 0x80000000u : 0)); break;
            case GS_PSMT8: case GS_PSMT8H: v = y * 16 + x; break;
            default: v = pictureIndex4(x, y); break;
            }
            s.texel(psm, bp, 1, x, y, v);
        }
    if (psm == GS_PSMT8 || psm == GS_PSMT8H)
        writeClut32(s, 256, colour8);
    else if (psm == GS_PSMT4 || psm == GS_PSMT4HL || psm == GS_PSMT4HH)
        writeClut32(s, 16, pictureColour4);
}

// A sprite showing texels (u0, v0) onwards one to one at (x, y), with UV
// at the texel centres.
void blit(Scene& s, int x, int y, int w, int h, int u0 = 0, int v0 = 0, uint32_t colour = 0x80808080)
{
    s.prim(GS_SPRITE, TME | FST);
    s.colour(colour);
    s.uv(u0 * 16 + 8, v0 * 16 + 8);
    s.xyz(x, y);
    s.uv((u0 + w) * 16 + 8, (v0 + h) * 16 + 8);
    s.xyz(x + w, y + h);
}

} // namespace

TEST(RasterTexture, EveryFormatShowsTheSamePicture)
{
    Scene s;
    s.reg(GS_TEXA, texaReg(0x30, false, 0x90));
    struct Case { int psm; int x, y; };
    const Case cases[] = {
        {GS_PSMCT32, 2, 2},   {GS_PSMCT24, 24, 2},  {GS_PSMCT16, 46, 2},
        {GS_PSMCT16S, 2, 24}, {GS_PSMT8, 24, 24},   {GS_PSMT4, 46, 24},
        {GS_PSMT8H, 2, 46},   {GS_PSMT4HL, 24, 46}, {GS_PSMT4HH, 46, 46},
    };
    uint32_t bp = kTextureBlock;
    for (const Case& c : cases) {
        // H formats share their words: T8H and T4HL/T4HH live in the top
        // byte of a 32-bit texture whose low 24 bits stay as written before.
        writePicture(s, c.psm, bp);
        s.reg(GS_TEX0_1, tex0Reg(bp, 1, c.psm, 4, 4, true, 1, kClutBlock, GS_PSMCT32, 0, 0, 1));
        blit(s, c.x, c.y, 16, 16);
        bp += 32;   // a page each
    }
    // Hand-checked texels: (3, 5) of the picture.
    const uint32_t want = pictureColour(3, 5);
    EXPECT_EQ(s.pixel(2 + 3, 2 + 5), want);
    EXPECT_EQ(s.pixel(24 + 3, 2 + 5), (want & 0xFFFFFF) | 0x30000000u);                // TA0
    EXPECT_EQ(s.pixel(46 + 3, 2 + 5), from16(to16(want), 0x30, 0x90));                 // bit 15 clear: TA0
    EXPECT_EQ(s.pixel(46 + 4, 2 + 5), from16(to16(pictureColour(4, 5) | 0x80000000u), 0x30, 0x90));
    EXPECT_EQ(s.pixel(2 + 3, 24 + 5), from16(to16(want), 0x30, 0x90));
    EXPECT_EQ(s.pixel(24 + 3, 24 + 5), want);
    EXPECT_EQ(s.pixel(46 + 3, 24 + 5), pictureColour4(pictureIndex4(3, 5)));
    EXPECT_EQ(s.pixel(2 + 3, 46 + 5), want);
    EXPECT_EQ(s.pixel(24 + 3, 46 + 5), pictureColour4(pictureIndex4(3, 5)));
    EXPECT_EQ(s.pixel(46 + 3, 46 + 5), pictureColour4(pictureIndex4(3, 5)));
    expectGolden(s, "texture_formats");
}

TEST(RasterTexture, TextureFunctionsAndColourComponent)
{
    Scene s;
    // One texel colour everywhere.
    const uint32_t texel = rgba(0x80, 0x40, 0x20, 0x60);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            s.texel(GS_PSMCT32, kTextureBlock, 1, x, y, x == 7 && y == 7 ? 0xFFFFFFFFu : texel);
    const uint32_t vertex = rgba(0x40, 0x80, 0xFF, 0x40);
    struct Case { int tfx; bool tcc; uint32_t want; };
    const Case cases[] = {
        {0, false, rgba(0x40, 0x40, 0x3F, 0x40)},   // modulate: C * T / 128
        {0, true, rgba(0x40, 0x40, 0x3F, 0x30)},
        {1, false, rgba(0x80, 0x40, 0x20, 0x40)},   // decal
        {1, true, rgba(0x80, 0x40, 0x20, 0x60)},
        {2, false, rgba(0x80, 0x80, 0x7F, 0x40)},   // highlight: C * T / 128 + Af, At + Af
        {2, true, rgba(0x80, 0x80, 0x7F, 0xA0)},
        {3, false, rgba(0x80, 0x80, 0x7F, 0x40)},   // highlight 2: alpha from the texture
        {3, true, rgba(0x80, 0x80, 0x7F, 0x60)},
    };
    int i = 0;
    for (const Case& c : cases) {
        s.reg(GS_TEX0_1, tex0Reg(kTextureBlock, 1, GS_PSMCT32, 3, 3, c.tcc, c.tfx));
        int x = (i % 4) * 16, y = (i / 4) * 16;
        blit(s, x, y, 8, 8, 0, 0, vertex);
        EXPECT_EQ(s.pixel(x + 2, y + 2), c.want) << "tfx " << c.tfx << " tcc " << c.tcc;
        ++i;
    }
    // Products above 255 saturate: the white texel with the vertex colour.
    EXPECT_EQ(s.pixel(7, 7), rgba(0x7F, 0xFF, 0xFF, 0x40));          // modulate: 0xFF * 0x40 / 128 = 0x7F
    EXPECT_EQ(s.pixel(16 + 7, 16 + 7), rgba(0xBF, 0xFF, 0xFF, 0xFF)); // highlight: 0x7F + 0x40, alpha 0xFF + 0x40
    expectGolden(s, "texture_functions");
}

TEST(RasterTexture, PerspectiveCoordinatesDivideByQ)
{
    Scene s;
    writePicture(s, GS_PSMCT32, kTextureBlock);
    s.reg(GS_TEX0_1, tex0Reg(kTextureBlock, 1, GS_PSMCT32, 4, 4, true, 1));
    // A quad leaning away: the far (top) edge has Q = 0.25, the near one 1.
    auto v = [&](double x, double y, float sq, float tq, float q) {
        s.colour(0x80808080, q);
        s.st(sq * q, tq * q);
        s.xyz(x, y);
    };
    s.prim(GS_TRISTRIP, TME);
    v(24, 4, 0.0f, 0.0f, 0.25f);
    v(40, 4, 1.0f, 0.0f, 0.25f);
    v(0, 60, 0.0f, 1.0f, 1.0f);
    v(64, 60, 1.0f, 1.0f, 1.0f);
    // T and Q run linearly down the screen: on row y, with a = (y - 4) / 56,
    // T = a and Q = 0.25 + 0.75 a, so the texel row is 16 T / Q, which is
    // not linear in y.
    for (int y : {8, 20, 32, 48}) {
        double a = (y - 4) / 56.0;
        int texelRow = int(a / (0.25 + 0.75 * a) * 16.0);
        EXPECT_EQ(s.pixel(32, y) >> 8 & 0xFF, uint32_t(texelRow * 16 + 8)) << y;
    }
    EXPECT_EQ(s.pixel(24, 4), pictureColour(0, 0));
    // An affine sprite with S/T: the same texels as a UV blit.
    s.prim(GS_SPRITE, TME);
    s.colour(0x80808080, 1.0f);
    s.st(0.0f, 0.0f);
    s.xyz(0, 0);
    s.st(0.5f, 0.5f);
    s.xyz(16, 16);   // half the texture, twice the size: two pixels a texel
    EXPECT_EQ(s.pixel(0, 0), pictureColour(0, 0));
    EXPECT_EQ(s.pixel(15, 15), pictureColour(7, 7));
    EXPECT_EQ(s.pixel(3, 2), pictureColour(1, 1));
    expectGolden(s, "texture_perspective");
}

TEST(RasterTexture, WrapModes)
{
    Scene s;
    // 8 x 8 texels, each column and row numbered in red and green.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            s.texel(GS_PSMCT32, kTextureBlock, 1, x, y, rgba(x * 32 + 16, y * 32 + 16, (x + y) % 2 ? 0xC0 : 0x40, 0x80));
    s.reg(GS_TEX0_1, tex0Reg(kTextureBlock, 1, GS_PSMCT32, 3, 3, true, 1));
    struct Case { int mode; int minC, maxC; int x, y; };
    const Case cases[] = {
        {0, 0, 0, 0, 0},      // repeat
        {1, 0, 0, 32, 0},     // clamp to the texture
        {2, 2, 5, 0, 32},     // clamp to texels 2-5
        {3, 3, 4, 32, 32},    // (coordinate & 3) | 4
    };
    for (const Case& c : cases) {
        s.reg(GS_CLAMP_1, clampReg(c.mode, c.mode, c.minC, c.maxC, c.minC, c.maxC));
        // Texels 0 to 23 over 24 pixels, three times the texture.
        s.prim(GS_SPRITE, TME | FST);
        s.colour(0x80808080);
        s.uv(0, 0);
        s.xyz(c.x + 8, c.y + 8);
        s.uv(24 * 16, 24 * 16);
        s.xyz(c.x + 32, c.y + 32);
    }
    // ST coordinates do go negative: repeat and clamp below zero.
    s.reg(GS_CLAMP_1, clampReg(0, 0, 0, 0, 0, 0));
    s.prim(GS_SPRITE, TME);
    s.colour(0x80808080, 1.0f);
    s.st(-0.5f, -0.5f);
    s.xyz(0, 0);
    s.st(0.5f, 0.5f);
    s.xyz(8, 8);
    auto texelAt = [&](int x, int y) { return std::make_pair((s.pixel(x, y) & 0xFF) / 32, (s.pixel(x, y) >> 8 & 0xFF) / 32); };
    EXPECT_EQ(texelAt(0, 0), std::make_pair(4u, 4u));    // -4 repeats to 4
    EXPECT_EQ(texelAt(7, 7), std::make_pair(3u, 3u));
    EXPECT_EQ(texelAt(8 + 10, 8 + 3), std::make_pair(2u, 3u));   // repeat: 10 -> 2
    EXPECT_EQ(texelAt(32 + 8 + 20, 8 + 1), std::make_pair(7u, 1u));   // clamp
    EXPECT_EQ(texelAt(8 + 0, 32 + 8 + 7), std::make_pair(2u, 5u));    // region clamp
    EXPECT_EQ(texelAt(8 + 23, 32 + 8 + 1), std::make_pair(5u, 2u));
    EXPECT_EQ(texelAt(32 + 8 + 0, 32 + 8 + 2), std::make_pair(4u, 6u));   // region repeat: (0 & 3) | 4, (2 & 3) | 4
    EXPECT_EQ(texelAt(32 + 8 + 7, 32 + 8 + 9), std::make_pair(7u, 5u));
    expectGolden(s, "texture_wrap");
}

TEST(RasterTexture, NearestAndBilinearFilters)
{
    Scene s;
    // 4 x 4 checker of black and white, with one red texel.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            s.texel(GS_PSMCT32, kTextureBlock, 1, x, y, (x + y) % 2 ? 0x80FFFFFFu : 0x80000000u);
    s.texel(GS_PSMCT32, kTextureBlock, 1, 1, 1, 0x800000FFu);
    s.reg(GS_TEX0_1, tex0Reg(kTextureBlock, 1, GS_PSMCT32, 2, 2, true, 1));
    s.reg(GS_CLAMP_1, clampReg(1, 1, 0, 0, 0, 0));
    // Magnified 8 times, texel centres at +8.
    auto magnify = [&](int x, int y) {
        s.prim(GS_SPRITE, TME | FST);
        s.colour(0x80808080);
        s.uv(0, 0);
        s.xyz(x, y);
        s.uv(4 * 16, 4 * 16);
        s.xyz(x + 32, y + 32);
    };
    s.reg(GS_TEX1_1, tex1Reg(false, 1));   // magnification nearest
    magnify(0, 0);
    s.reg(GS_TEX1_1, tex1Reg(true, 0));    // magnification linear
    magnify(32, 0);
    // The LOD picks the filter: K > 0 minifies (here with the linear
    // minification filter), K <= 0 magnifies.
    s.reg(GS_TEX1_1, tex1Reg(false, 5, true, 0, 16));
    magnify(0, 32);
    s.reg(GS_TEX1_1, tex1Reg(false, 5, true, 0, 0));
    magnify(32, 32);
    // Nearest: pixel x has U = 2 x (1/16 texels), so texel x / 8.
    EXPECT_EQ(s.pixel(7, 12), 0x80FFFFFFu);   // texel (0, 1)
    EXPECT_EQ(s.pixel(12, 12), 0x800000FFu);  // texel (1, 1)
    // Bilinear: pixel 32 + 12 is U = 24 (1/16 texels): texel 1 exactly,
    // pixel 32 + 8 is U = 16: halfway between texels 0 and 1.
    EXPECT_EQ(s.pixel(32 + 12, 12), 0x800000FFu);
    EXPECT_EQ(s.pixel(32 + 8, 4), 0x807F7F7Fu);   // V = 8 is row 0 exactly: black and white halves
    // Four texels a quarter each: black, white, white, red.
    EXPECT_EQ(s.pixel(32 + 8, 8), 0x807F7FBFu);
    EXPECT_EQ(s.pixel(8, 32 + 4), 0x807F7F7Fu);   // K = 1: minified, linear
    EXPECT_EQ(s.pixel(32 + 8, 32 + 4), 0x80FFFFFFu);   // K = 0: magnified, nearest
    expectGolden(s, "texture_filters");
}

TEST(RasterTexture, TexaExpandsAlphaOf24And16BitTexels)
{
    Scene s;
    for (int x = 0; x < 4; ++x) {
        uint32_t c = x == 0 ? 0 : rgba(x * 60, 0x80, 0x20, 0);
        s.texel(GS_PSMCT24, kTextureBlock, 1, x, 0, c);
        s.texel(GS_PSMCT16, kTextureBlock + 32, 1, x, 0, to16(c) | (x >= 2 ? 0x8000 : 0));
    }
    struct Case { int psm; uint32_t bp; bool aem; };
    const Case cases[] = {{GS_PSMCT24, kTextureBlock, false}, {GS_PSMCT24, kTextureBlock, true},
                          {GS_PSMCT16, kTextureBlock + 32, false}, {GS_PSMCT16, kTextureBlock + 32, true}};
    int row = 0;
    for (const Case& c : cases) {
        s.reg(GS_TEXA, texaReg(0x11, c.aem, 0x99));
        s.reg(GS_TEX0_1, tex0Reg(c.bp, 1, c.psm, 2, 0, true, 1));
        s.prim(GS_SPRITE, TME | FST);
        s.colour(0x80808080);
        s.uv(0, 8);
        s.xyz(0, row * 16);
        s.uv(4 * 16, 8);
        s.xyz(64, row * 16 + 16);
        ++row;
    }
    // Pixel x shows texel x / 16.
    EXPECT_EQ(s.pixel(0, 0) >> 24, 0x11u);    // black, no AEM: TA0
    EXPECT_EQ(s.pixel(0, 16) >> 24, 0u);      // black with AEM: transparent
    EXPECT_EQ(s.pixel(20, 16) >> 24, 0x11u);
    EXPECT_EQ(s.pixel(20, 32) >> 24, 0x11u);  // 16-bit, bit 15 clear: TA0
    EXPECT_EQ(s.pixel(40, 32) >> 24, 0x99u);  // bit 15 set: TA1
    EXPECT_EQ(s.pixel(0, 48) >> 24, 0u);
    EXPECT_EQ(s.pixel(40, 48), from16(to16(rgba(120, 0x80, 0x20, 0)) | 0x8000, 0, 0x99));
    expectGolden(s, "texture_texa");
}

TEST(RasterTexture, SpritesAndTexturesAcrossPageBoundaries)
{
    // A 128 x 64 frame and a 64 x 64 texture both span several pages; the
    // picture must run on across them. The texture sits at a block address
    // that is not page aligned.
    Scene s;
    const uint32_t bp = kTextureBlock + 8;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            s.texel(GS_PSMCT32, bp, 1, x, y, rgba(x * 4, y * 4, (x / 8 + y / 8) % 2 ? 0xFF : 0, 0x80));
    s.reg(GS_FRAME_1, frameReg(kFramePage, 2, GS_PSMCT32));
    s.fbw = 2;
    s.reg(GS_SCISSOR_1, scissorReg(0, 127, 0, 63));
    s.reg(GS_TEX0_1, tex0Reg(bp, 1, GS_PSMCT32, 6, 6, true, 1));
    // 64 wide from x = 30: crosses the frame's page at x = 64, rows cross at 32.
    s.prim(GS_SPRITE, TME | FST);
    s.colour(0x80808080);
    s.uv(8, 8);
    s.xyz(30, 0);
    s.uv(64 * 16 + 8, 64 * 16 + 8);
    s.xyz(94, 64);
    for (int y : {0, 31, 32, 63})
        for (int x : {0, 33, 34, 63})
            EXPECT_EQ(gsReadPixel(GS_PSMCT32, 0, 2, 30 + x, y), rgba(x * 4, y * 4, (x / 8 + y / 8) % 2 ? 0xFF : 0, 0x80))
                << x << "," << y;
    // The golden shows the left 64 columns of the wide frame.
    expectGolden(s, "page_boundaries");
}
