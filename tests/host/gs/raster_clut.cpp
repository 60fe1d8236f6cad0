// CLUT loading: storage modes, offsets and the load conditions of TEX0.
#include <random>

#include "host/gs/GsRaster.h"
#include "tests/host/gs/raster_scene.h"

using namespace rastertest;

namespace {

constexpr uint32_t kClutBlock2 = kClutBlock + 32;   // a second CLUT page
constexpr uint32_t kT4Block = kTextureBlock;        // 16 x 16 4-bit texture
constexpr uint32_t kT8Block = kTextureBlock + 32;   // 16 x 16 8-bit texture

int clutPos8(int i) { return (i & 0xE7) | ((i & 8) << 1) | ((i & 16) >> 1); }

uint32_t to16(uint32_t c)
{
    return ((c & 0xFF) >> 3) | ((c >> 8 & 0xFF) >> 3) << 5 | ((c >> 16 & 0xFF) >> 3) << 10 | ((c >> 31) << 15);
}
uint32_t from16(uint32_t c, uint32_t ta0, uint32_t ta1)
{
    return ((c & 0x1F) << 3) | ((c >> 5 & 0x1F) << 11) | ((c >> 10 & 0x1F) << 19) | ((c & 0x8000) ? ta1 : ta0) << 24;
}

// Palettes: entry i of palette p, as a 32-bit colour (16-bit CLUTs store
// its to16 form, with the alpha bit on odd entries).
uint32_t paletteColour(int p, int i)
{
    switch (p) {
    case 0: return rgba((i * 37) & 0xFF, (i * 11) & 0xFF, 0xFF - i, 0x80);
    case 1: return rgba(0xFF - i, (i * 5) & 0xFF, (i * 73) & 0xFF, 0x40);
    case 2: return rgba(0x20, 0xFF - i * 3, i * 13 & 0xFF, 0x80);
    default: return rgba(i * 50 & 0xFF, 0x10, 0xFF - (i * 7 & 0xFF), 0x80);
    }
}
uint32_t palette16(int p, int i) { return to16(paletteColour(p, i)) | (i & 1 ? 0x8000 : 0); }

// Writes a CSM1 CLUT (16 x 16 for 8-bit textures, 8 x 2 for 4-bit) of
// palette p at a block address in a CLUT format.
void writeClut(Scene& s, uint32_t cbp, int cpsm, int entries, int p)
{
    for (int i = 0; i < entries; ++i) {
        int pos = entries == 256 ? clutPos8(i) : i;
        int w = entries == 256 ? 16 : 8;
        uint32_t v = cpsm == GS_PSMCT32 ? paletteColour(p, i) : palette16(p, i);
        s.texel(cpsm, cbp, 1, pos % w, pos / w, v);
    }
}

void writeTextures(Scene& s)
{
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            s.texel(GS_PSMT4, kT4Block, 1, x, y, (y / 4) * 4 + x / 4);
            s.texel(GS_PSMT8, kT8Block, 2, x, y, y * 16 + x);
        }
}

void blit16(Scene& s, int x, int y)
{
    s.prim(GS_SPRITE, TME | FST);
    s.colour(0x80808080);
    s.uv(8, 8);
    s.xyz(x, y);
    s.uv(16 * 16 + 8, 16 * 16 + 8);
    s.xyz(x + 16, y + 16);
}

uint64_t t4(uint32_t cbp, int cpsm, int csm, int csa, int cld)
{
    return tex0Reg(kT4Block, 1, GS_PSMT4, 4, 4, true, 1, cbp, cpsm, csm, csa, cld);
}
uint64_t t8(uint32_t cbp, int cpsm, int csm, int csa, int cld)
{
    return tex0Reg(kT8Block, 2, GS_PSMT8, 4, 4, true, 1, cbp, cpsm, csm, csa, cld);
}

} // namespace

TEST(RasterClut, StorageModesAndOffsets)
{
    Scene s;
    s.reg(GS_TEXA, texaReg(0x20, false, 0xA0));
    writeTextures(s);
    // T8 with a 16-bit CLUT.
    writeClut(s, kClutBlock, GS_PSMCT16, 256, 0);
    s.reg(GS_TEX0_1, t8(kClutBlock, GS_PSMCT16, 0, 0, 1));
    blit16(s, 0, 0);
    // T4 with a 16-bit CLUT in the other 16-bit layout.
    writeClut(s, kClutBlock2, GS_PSMCT16S, 16, 1);
    s.reg(GS_TEX0_1, t4(kClutBlock2, GS_PSMCT16S, 0, 0, 1));
    blit16(s, 16, 0);
    // Two 4-bit CLUTs side by side in the buffer (CSA 0 and 1), then drawn
    // with each offset.
    writeClut(s, kClutBlock, GS_PSMCT32, 16, 2);
    s.reg(GS_TEX0_1, t4(kClutBlock, GS_PSMCT32, 0, 0, 1));
    writeClut(s, kClutBlock2, GS_PSMCT32, 16, 3);
    s.reg(GS_TEX0_1, t4(kClutBlock2, GS_PSMCT32, 0, 1, 1));
    s.reg(GS_TEX0_1, t4(kClutBlock2, GS_PSMCT32, 0, 0, 0));
    blit16(s, 32, 0);
    s.reg(GS_TEX0_1, t4(kClutBlock2, GS_PSMCT32, 0, 1, 0));
    blit16(s, 48, 0);
    // 16-bit CLUTs for 8-bit textures fill either half of the buffer.
    writeClut(s, kClutBlock, GS_PSMCT16, 256, 1);
    s.reg(GS_TEX0_1, t8(kClutBlock, GS_PSMCT16, 0, 0, 1));
    writeClut(s, kClutBlock2, GS_PSMCT16, 256, 2);
    s.reg(GS_TEX0_1, t8(kClutBlock2, GS_PSMCT16, 0, 16, 1));
    s.reg(GS_TEX0_1, t8(kClutBlock2, GS_PSMCT16, 0, 0, 0));
    blit16(s, 0, 16);
    s.reg(GS_TEX0_1, t8(kClutBlock2, GS_PSMCT16, 0, 16, 0));
    blit16(s, 16, 16);
    // CSM2: the entries in a row of a 16-bit buffer at (COU * 16, COV).
    uint32_t cbp = kClutBlock + 64;
    for (int i = 0; i < 16; ++i)
        s.texel(GS_PSMCT16, cbp, 1, 16 + i, 3, palette16(3, i));
    s.reg(GS_TEXCLUT, 1 | 1 << 6 | 3 << 12);
    s.reg(GS_TEX0_1, t4(cbp, GS_PSMCT16, 1, 0, 1));
    blit16(s, 32, 16);
    for (int i = 0; i < 256; ++i)
        s.texel(GS_PSMCT16, cbp, 4, i, 5, palette16(0, i));
    s.reg(GS_TEXCLUT, 4 | 0 << 6 | 5 << 12);
    s.reg(GS_TEX0_1, t8(cbp, GS_PSMCT16, 1, 0, 1));
    blit16(s, 48, 16);

    // Texel (5, 9) is index 9 * 16 + 5 = 149 in the 8-bit texture and
    // (9 / 4) * 4 + 5 / 4 = 9 in the 4-bit one.
    EXPECT_EQ(s.pixel(5, 9), from16(palette16(0, 149), 0x20, 0xA0));
    EXPECT_EQ(s.pixel(16 + 5, 9), from16(palette16(1, 9), 0x20, 0xA0));
    EXPECT_EQ(s.pixel(32 + 5, 9), paletteColour(2, 9));
    EXPECT_EQ(s.pixel(48 + 5, 9), paletteColour(3, 9));
    EXPECT_EQ(s.pixel(5, 16 + 9), from16(palette16(1, 149), 0x20, 0xA0));
    EXPECT_EQ(s.pixel(16 + 5, 16 + 9), from16(palette16(2, 149), 0x20, 0xA0));
    EXPECT_EQ(s.pixel(32 + 5, 16 + 9), from16(palette16(3, 9), 0x20, 0xA0));
    EXPECT_EQ(s.pixel(48 + 5, 16 + 9), from16(palette16(0, 149), 0x20, 0xA0));
    // Index 8 and 16 swap places in the 16 x 16 CLUT: each still finds its own colour.
    EXPECT_EQ(s.pixel(8, 0), from16(palette16(0, 8), 0x20, 0xA0));
    EXPECT_EQ(s.pixel(0, 1), from16(palette16(0, 16), 0x20, 0xA0));
    expectGolden(s, "clut_modes");
}

TEST(RasterClut, LoadControlDecidesWhenTheBufferIsReloaded)
{
    Scene s;
    writeTextures(s);
    struct Step { int palette; uint32_t cbp; int cld; int shown; };
    // The CLUT memory at a CBP is rewritten before each step with the
    // step's palette; `shown` is the palette the texture shows afterwards.
    const Step steps[] = {
        {0, kClutBlock, 1, 0},    // load
        {1, kClutBlock, 0, 0},    // no load: the buffer keeps palette 0
        {1, kClutBlock, 2, 1},    // load, CBP0 = this CBP
        {2, kClutBlock, 4, 1},    // CBP equals CBP0: no load
        {2, kClutBlock2, 4, 2},   // other CBP: load, CBP0 = it
        {3, kClutBlock2, 4, 2},   // same again: no load
        {3, kClutBlock, 3, 3},    // load, CBP1 = this CBP
        {0, kClutBlock, 5, 3},    // CBP equals CBP1: no load
        {0, kClutBlock2, 5, 0},   // load
        {1, kClutBlock2, 2, 1},   // load (CBP0 = 2nd block)
        {2, kClutBlock2, 4, 1},   // CBP0 matches: keeps palette 1
        {2, kClutBlock2, 1, 2},   // plain load always loads
    };
    int i = 0;
    for (const Step& st : steps) {
        writeClut(s, st.cbp, GS_PSMCT32, 16, st.palette);
        s.reg(GS_TEX0_1, t4(st.cbp, GS_PSMCT32, 0, 0, st.cld));
        int x = (i % 4) * 16, y = (i / 4) * 16;
        blit16(s, x, y);
        EXPECT_EQ(s.pixel(x + 5, y + 9), paletteColour(st.shown, 9)) << "step " << i;
        ++i;
    }
    // A non-indexed texture never loads the CLUT.
    writeClut(s, kClutBlock, GS_PSMCT32, 16, 3);
    s.reg(GS_TEX0_1, tex0Reg(kTextureBlock + 64, 1, GS_PSMCT32, 4, 4, true, 1, kClutBlock, GS_PSMCT32, 0, 0, 1));
    s.reg(GS_TEX0_1, t4(kClutBlock, GS_PSMCT32, 0, 0, 0));
    blit16(s, 0, 48);
    EXPECT_EQ(s.pixel(5, 48 + 9), paletteColour(2, 9));
    // The second context's TEX0 loads the same buffer.
    s.reg(GS_TEX0_2, t4(kClutBlock, GS_PSMCT32, 0, 0, 1));
    blit16(s, 16, 48);
    EXPECT_EQ(s.pixel(16 + 5, 48 + 9), paletteColour(3, 9));
    expectGolden(s, "clut_load_control");
}

// A CLUT whose blocks run past the end of local memory continues at its start.
TEST(RasterClut, ClutWrapsRoundTheEndOfMemory)
{
    for (int cpsm : {GS_PSMCT32, GS_PSMCT16}) {
        SCOPED_TRACE(testing::Message() << "cpsm " << cpsm);
        Scene s;
        writeTextures(s);
        const uint32_t cbp = 16382;   // the last two blocks, then the first two
        writeClut(s, cbp, cpsm, 256, 2);
        s.reg(GS_TEX0_1, t8(cbp, cpsm, 0, 0, 1));
        blit16(s, 0, 0);
        for (int i : {0, 37, 149, 255}) {
            uint32_t expected = cpsm == GS_PSMCT32 ? paletteColour(2, i) : from16(palette16(2, i), 0, 0x80);
            EXPECT_EQ(s.pixel(i % 16, i / 16), expected) << "entry " << i;
        }
    }
}

// A reload that changes a single entry, in either half of a 32-bit one or
// in a 16-bit one, shows it; one that changes nothing shows the same.
TEST(RasterClut, ReloadShowsEveryChangedEntry)
{
    struct Case { int cpsm; uint32_t change; };
    const Case cases[] = {{GS_PSMCT32, 0x00000020}, {GS_PSMCT32, 0x00200000}, {GS_PSMCT32, 0}, {GS_PSMCT16, 0x0021}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cpsm " << c.cpsm << " change " << c.change);
        Scene s;
        writeTextures(s);
        writeClut(s, kClutBlock, c.cpsm, 16, 1);
        s.reg(GS_TEX0_1, t4(kClutBlock, c.cpsm, 0, 0, 1));
        blit16(s, 0, 0);
        const uint32_t stored = c.cpsm == GS_PSMCT32 ? paletteColour(1, 9) : palette16(1, 9);
        s.texel(c.cpsm, kClutBlock, 1, 9 % 8, 9 / 8, stored ^ c.change);
        s.reg(GS_TEX0_1, t4(kClutBlock, c.cpsm, 0, 0, 1));
        blit16(s, 16, 0);
        auto shown = [&](uint32_t v) { return c.cpsm == GS_PSMCT32 ? v : from16(v, 0, 0x80); };
        EXPECT_EQ(s.pixel(5, 9), shown(stored));
        EXPECT_EQ(s.pixel(16 + 5, 9), shown(stored ^ c.change));
        EXPECT_EQ(s.pixel(16 + 0, 9), s.pixel(0, 9));   // entry 8
    }
}

// CSM1 loads of random CLUTs at random places, in every 32-bit and 16-bit
// CLUT format and both sizes, the blocks of some running past the end of
// memory: every half of the buffer is the one the entry's pixel holds, the
// halves a load does not reach stay as they were, and a load that changes
// the contents moves the version.
TEST(RasterClut, Csm1LoadsTakeEveryEntryFromItsPixel)
{
    Scene s;
    std::mt19937 rng(77);
    const int formats[] = {GS_PSMCT32, GS_PSMCT24, GS_PSMCT16, GS_PSMCT16S};
    for (int n = 0; n < 400; ++n) {
        const int cpsm = formats[rng() % 4];
        const int entries = rng() % 2 ? 256 : 16;
        const uint32_t cbp = n % 5 == 0 ? 16384 - 1 - rng() % 4 : rng() % 16384;
        const int csa = static_cast<int>(rng() % 32);
        SCOPED_TRACE(testing::Message() << "load " << n << " cpsm " << cpsm << " entries " << entries << " cbp "
                                        << cbp << " csa " << csa);
        const int w = entries == 256 ? 16 : 8;
        // Every third load finds the same colours the last one of its kind left.
        if (n % 3 != 0) {
            for (int y = 0; y < entries / w; ++y)
                for (int x = 0; x < w; ++x)
                    s.texel(cpsm, cbp, 1, x, y, static_cast<uint32_t>(rng()));
        }
        const std::vector<uint16_t> before(gsClutBuffer(), gsClutBuffer() + 512);
        const uint32_t version = gsClutVersion();
        const uint64_t tex0 = entries == 256 ? t8(cbp, cpsm, 0, csa, 1) : t4(cbp, cpsm, 0, csa, 1);
        s.reg(GS_TEX0_1, tex0);

        std::vector<uint16_t> expected = before;
        const bool clut32 = cpsm == GS_PSMCT32 || cpsm == GS_PSMCT24;
        for (int i = 0; i < entries; ++i) {
            const int pos = entries == 256 ? clutPos8(i) : i;
            const uint32_t c = gsReadPixel(cpsm, cbp, 1, pos % w, pos / w);
            if (clut32) {
                // CT24 keeps the word's top byte in the buffer too.
                const uint32_t word = cpsm == GS_PSMCT24 ? gsReadPixel(GS_PSMCT32, cbp, 1, pos % w, pos / w) : c;
                const int e = (csa * 16 + i) & 255;
                expected[e] = static_cast<uint16_t>(word);
                expected[e + 256] = static_cast<uint16_t>(word >> 16);
            } else {
                expected[(csa * 16 + i) & 511] = static_cast<uint16_t>(c);
            }
        }
        const std::vector<uint16_t> after(gsClutBuffer(), gsClutBuffer() + 512);
        ASSERT_EQ(after, expected);
        if (after != before) {
            EXPECT_NE(gsClutVersion(), version);
        }
    }
}
