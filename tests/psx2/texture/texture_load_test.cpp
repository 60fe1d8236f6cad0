// Texture chunks: a header must describe the data that follows it, and the
// test disc's textures load and look as intended.
#include "tests/Global/inventory/InventoryTestSupport.h"

#include "psx2/src/texture/tTextureManager.h"
#include "tools/mkdisc/TextureSamples.h"

using namespace invtest;

namespace {

struct HeaderFields {
    int16_t vram, widthOver64, format, width, height, log2w, log2h, size;
};

Bytes HeaderBytes(const HeaderFields& h)
{
    return Cat({U16(uint16_t(h.vram)), U16(uint16_t(h.widthOver64)), U16(uint16_t(h.format)), U16(uint16_t(h.width)),
                U16(uint16_t(h.height)), U16(uint16_t(h.log2w)), U16(uint16_t(h.log2h)), U16(uint16_t(h.size))});
}

Bytes TextureChunk(const char* name, const HeaderFields& h, size_t dataBytes)
{
    return Chunk(0x80028000, Cat({Chunk(0x1, Str(name, 12)), Chunk(0x2, Cat({HeaderBytes(h), Zeros(dataBytes)}))}));
}

class TextureLoadTest : public InventoryTest {};

}  // namespace

TEST_F(TextureLoadTest, HeadersThatDisagreeWithTheirDataAreRefused)
{
    struct Case { HeaderFields header; size_t bytes; const char* fault; };
    const Case cases[] = {
        {{-1, 1, PSMT4, 16, 16, 4, 4, 2}, 128 + 64, nullptr},
        {{-1, 1, PSMCT32, 24, 8, 5, 3, 3}, 24 * 8 * 4, nullptr},       // width not a power of two
        {{-1, 1, PSMT4, 16, 16, 4, 4, 2}, 128 + 63, "run past the chunk"},
        {{-1, 1, PSMT8, 16, 16, 4, 4, 5}, 256, "run past the chunk"},  // no room for the palette
        {{-1, 1, 5, 16, 16, 4, 4, 1}, 4096, "pixel format"},
        {{-1, 1, PSMCT32 | 0x40, 16, 16, 4, 4, 1}, 4096, "pixel format"},
        {{-1, 1, PSMCT32 | 0x7000, 16, 16, 4, 4, 1}, 4096, "mip-map"},
        {{-1, 1, PSMCT32, 16, 16, 3, 4, 4}, 1024, "logarithms"},
        {{-1, 1, PSMCT32, 16, 16, 5, 4, 4}, 1024, "logarithms"},
        {{-1, 1, PSMCT32, 0, 16, 0, 4, 4}, 1024, "logarithms"},
        {{-1, 1, PSMCT32, -16, 16, 4, 4, 4}, 1024, "logarithms"},
        {{-1, 1, PSMCT32, 2048, 1, 11, 0, 4}, 8192, "logarithms"},
        {{-1, -1, PSMCT32, 16, 16, 4, 4, 4}, 1024, "buffer width"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault ? c.fault : "good");
        inventory->FlushAllInventories();
        std::string text = LoadDamaged(TextureChunk("t", c.header, c.bytes));
        std::vector<DadiTexture*> loaded = Elements(Group()->textures);
        if (!c.fault) {
            EXPECT_EQ(loaded.size(), 1u);
            EXPECT_EQ(text, "");
        } else {
            EXPECT_TRUE(loaded.empty());
            EXPECT_NE(text.find(c.fault), std::string::npos) << text;
            EXPECT_NE(text.find("damaged.bin"), std::string::npos) << text;
        }
    }
}

TEST_F(TextureLoadTest, SplashTextureLoadsWithItsPalette)
{
    Bytes file = LoadingTextureFile();
    ASSERT_EQ(Load(file, "loadyInv"), 1);
    DadiTexture* splash = Group("loadyInv")->FindTexture("loading_tex");
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->data.width, 256);
    EXPECT_EQ(splash->data.height, 256);
    EXPECT_EQ(splash->data.pixelFormat, PSMT8);
    EXPECT_EQ(splash->data.sizeOver64, 260);
    // Every colour is opaque; the rink's ice is in the middle, night sky at the top.
    for (int y = 0; y < 256; y += 17)
        for (int x = 0; x < 256; x += 13)
            ASSERT_EQ(splash->ColourAt(x, y) >> 24, 0x80u) << x << "," << y;
    EXPECT_EQ(splash->ColourAt(128, 100) & 0xFFFFFF, 0xF8F0E8u);
    EXPECT_EQ(splash->ColourAt(128, 128) & 0xFFFFFF, 0x2020D0u);   // the red centre line
    const uint32_t sky = splash->ColourAt(0, 0);
    EXPECT_LT(sky & 0xFF, 0x20u);
    EXPECT_GT((sky >> 16) & 0xFF, (sky & 0xFF));
}

TEST_F(TextureLoadTest, SceneTexturesHoldGlowAndFifteenPuckFrames)
{
    ASSERT_EQ(Load(SceneTexturesFile(), "textures"), 1);
    Inventory* group = Group("textures");
    // Glow, the fifteen puck frames, the other scene textures, the two
    // stand-in faces, the 25 equipment textures found by name anywhere, the
    // six the arena takes from here, the two shadow figures, the two logos
    // of the wipe between scenes, the players' 17 marker sprites, turbo
    // gauge and 7 hero-item icons, and the user replay's target.
    ASSERT_EQ(group->textures.CountElements(), 88);
    EXPECT_NE(group->FindTexture("irtarget"), nullptr);
    EXPECT_NE(group->FindTexture("logowipekrex"), nullptr);
    EXPECT_NE(group->FindTexture("logowipedunmar"), nullptr);
    EXPECT_NE(group->FindTexture("DefaultFace"), nullptr);
    EXPECT_NE(group->FindTexture("facelowres"), nullptr);
    DadiTexture* glow = group->FindTexture("glow");
    ASSERT_NE(glow, nullptr);
    EXPECT_GT(glow->ColourAt(16, 16) >> 24, 0x70u);   // brightest at the centre
    EXPECT_EQ(glow->ColourAt(0, 0) >> 24, 0u);
    EXPECT_EQ(glow->ColourAt(16, 16) & 0xFFFFFF, 0xFFFFFFu);

    uint64_t previous = 0;
    for (int frame = 1; frame <= 15; ++frame) {
        char name[16];
        std::snprintf(name, sizeof name, "apuck%02d", frame);
        DadiTexture* t = group->FindTexture(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->data.width, 64);
        EXPECT_EQ(t->data.pixelFormat, PSMCT32);
        EXPECT_EQ(t->ColourAt(0, 0), 0u) << "transparent corner";
        EXPECT_EQ(t->ColourAt(32, 34) >> 24, 0x80u) << "the puck is in the middle";
        // The frames differ: the mark has moved on.
        uint64_t hash = 1469598103934665603ull;
        for (int i = 0; i < 64 * 64; ++i)
            hash = (hash ^ t->ColourAt(i % 64, i / 64)) * 1099511628211ull;
        EXPECT_NE(hash, previous) << name;
        previous = hash;
    }
}

TEST_F(TextureLoadTest, TestDiscTexturesFitVideoMemoryTogether)
{
    ASSERT_EQ(Load(LoadingTextureFile(), "loadyInv"), 1);
    ASSERT_EQ(Load(SceneTexturesFile(), "textures"), 1);
    tTextureManager manager;
    int placed = 0;
    for (Inventory* group : {Group("loadyInv"), Group("textures")})
        for (DadiTexture* t : Elements(group->textures)) {
            const int stored = t->data.sizeOver64;
            EXPECT_TRUE(manager.AllocateSpace(t)) << t->name;
            EXPECT_EQ(t->nTotalBlocksRequired, stored) << t->name;
            ++placed;
        }
    // The splash and the start-up set with the arena's six, the shadow
    // figures, the wipe's logos, the players' markers, gauge and hero
    // icons, and the replay's target.
    EXPECT_EQ(placed, 89);
    manager.FreeAllVRAM();
}

TEST(TextureLookup, GetTextureLooksInTexturesThenEverywhereByHash)
{
    if (theInventory.loadCallbackList.IsEmpty())
        theInventory.InstallStandardLoadHandlers();
    const Bytes scene = SceneTexturesFile(), splash = LoadingTextureFile();
    theInventory.ActivateInventory("textures");
    ASSERT_EQ(theInventory.LoadFromMemory(scene.data(), int(scene.size()), "textures.ps2", 0x10), 1);
    theInventory.ActivateInventory("loadyInv");
    ASSERT_EQ(theInventory.LoadFromMemory(splash.data(), int(splash.size()), "loading_tex.ps2", 0x10), 1);

    DadiTexture* puck = theInventory.FindInventory("textures")->FindTexture("apuck03");
    ASSERT_NE(puck, nullptr);
    EXPECT_EQ(tTextureManager::GetTexture("APUCK03"), puck);   // the "textures" group ignores case
    DadiTexture* splashTexture = theInventory.FindInventory("loadyInv")->FindTexture("loading_tex");
    EXPECT_EQ(tTextureManager::GetTexture("loading_tex"), splashTexture);   // found by hash elsewhere
    EXPECT_EQ(tTextureManager::GetTexture("LOADING_TEX"), nullptr);         // a hash is exact
    EXPECT_EQ(tTextureManager::GetTexture(nullptr), nullptr);
    EXPECT_EQ(tTextureManager::GetTexture("no such texture"), nullptr);
    theInventory.FlushInventory("loadyInv");
    theInventory.FlushInventory("textures");
}
