// Images: placement in primitive space, texture rectangle, clamp and repeat,
// halved colours, the missing-texture placeholder and unready textures; the
// frame's register writes and its saved transforms.
#include "tests/Global/fe/render_Fixture.h"

#include <cmath>

#include "bWare/inc/bMemory.h"

namespace {

// Compares a corner within the list's own precision, which is coarser in x than in y because the
// list squeezes 640 units into 512 pixels.
void ExpectCorner(const RecordedVertex& v, float x, float y, const char* what)
{
    EXPECT_NEAR(v.x, x, kListX) << what;
    EXPECT_NEAR(v.y, y, kListY) << what;
}

TEST_F(FERenderTest, FrameSetsAndRestoresTheDrawingState)
{
    bMatrix4x4 world;
    bBuildIdentityMatrix(world);
    // A translation that differs from the identity set below, so that a missing restore cannot
    // pass unnoticed.
    bSetTranslationComponents(1.0f, 2.0f, 3.0f, world);
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, world);

    // The platform calls enclose the drawing calls, and the end calls run in the reverse order of
    // the begin calls.
    render->PlatDrawBegin();
    render->DrawBegin();
    bMatrix4x4 other;
    bBuildIdentityMatrix(other);
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, other);
    render->DrawEnd();
    render->PlatDrawEnd();

    EXPECT_EQ(std::memcmp(&DadiMatrixSystem::arL2W, &world, sizeof world), 0) << "DrawEnd puts back what DrawBegin saw";
    const RecordedList list = Read();
    ASSERT_EQ(list.regs.size(), 5u);
    // GS_TEST_1 and GS_CLAMP_1 are both written twice in a frame, so the writes are compared one
    // by one in list order; looking at last values would miss the ones made at the start.
    const RecordedRegister expected[] = {
        {GS_ALPHA_1, 0x44}, {GS_CLAMP_1, 5}, {GS_TEST_1, 0x40000}, {GS_TEST_1, 0x5000D}, {GS_CLAMP_1, 0}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(list.regs[i].reg, expected[i].reg) << i;
        EXPECT_EQ(list.regs[i].value, expected[i].value) << i;
    }
    EXPECT_EQ(manager->mHighBufferLock, 0) << "the lock ends with the frame";
}

TEST_F(FERenderTest, ImageCoversItsSizeAboutItsPositionWithItsTextureRectangle)
{
    DadiTexture* white = WhiteTexture(0xABCDEF);
    render->RenderImage(Image(FEColor(255, 128, 64, 255), {0, 0, 0}, {100, 50, 1}, white));

    const RecordedList list = Read();
    ASSERT_EQ(list.prims.size(), 1u);
    const RecordedPrimitive& q = list.prims[0];
    ASSERT_TRUE(q.textured());
    ASSERT_EQ(q.v.size(), 4u);
    // Half of 100 times 1.11 is 55.5, and half of 50 times 1.1428571 is 28.571428. The corners run
    // clockwise from the top left.
    ExpectCorner(q.v[0], kCentre - 55.5f, kCentre - 28.571428f, "top left");
    ExpectCorner(q.v[1], kCentre + 55.5f, kCentre - 28.571428f, "top right");
    ExpectCorner(q.v[2], kCentre + 55.5f, kCentre + 28.571428f, "bottom right");
    ExpectCorner(q.v[3], kCentre - 55.5f, kCentre + 28.571428f, "bottom left");
    const float s[4] = {0.125f, 0.875f, 0.875f, 0.125f}, t[4] = {0.25f, 0.25f, 0.75f, 0.75f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q.v[i].s, s[i]) << i;
        EXPECT_EQ(q.v[i].t, t[i]) << i;
        EXPECT_EQ(q.v[i].q, 1.0f);
        EXPECT_EQ(q.v[i].z, 1.0f) << "images sit one unit in front";
        // Packed as alpha, red, green, blue: 255 becomes 0x7F, 128 becomes 0x40 and 64 becomes
        // 0x20, while the opaque alpha becomes 0x80.
        EXPECT_EQ(q.colour(i), 0x807F4020u) << "each colour channel halved, opaque kept opaque";
    }
    EXPECT_EQ(list.Last(GS_TEX0_1), 0xABCDEF) << "the image's texture is made current";
    EXPECT_EQ(list.Last(GS_CLAMP_1), 5) << "clamped both ways";
}

TEST_F(FERenderTest, ImageFlagsChooseRepeatPerDirection)
{
    const struct {
        unsigned int flags;
        int64_t clamp;
    } cases[] = {{0, 5}, {1, 4}, {2, 1}, {3, 0}};
    DadiTexture* white = WhiteTexture();
    for (const auto& c : cases) {
        // Moves the reading point past the previous case, so that the list holds this image alone.
        start = CURdbP;
        FEImage* image = Image(FEColor(255, 255, 255, 255), {0, 0, 0}, {10, 10, 1}, white);
        image->ImageFlags = c.flags;
        render->RenderImage(image);
        const RecordedList list = Read();
        // Comparing the whole vector also checks that the register is written exactly once per
        // image.
        EXPECT_EQ(list.All(GS_CLAMP_1), std::vector<uint64_t>{static_cast<uint64_t>(c.clamp)}) << c.flags;
        EXPECT_EQ(list.prims.size(), 1u);
    }
}

// The general formula, worked by hand: S(Size) x T(-Pivot) x R(Rot) x
// T(Pivot + Pos), then the screen ratios.
TEST_F(FERenderTest, ImageWithAPivotScalesFirstThenTurnsAboutThePivot)
{
    // The sine and cosine of 45 degrees; a quaternion holds half the angle, so this pair turns by
    // 90.
    const float h = std::sqrt(0.5f);
    // A quarter turn about z: x goes to y.
    render->RenderImage(Image(FEColor(255, 255, 255, 255), {100, 0, 0}, {2, 2, 1}, WhiteTexture(), {10, 5, 0},
                              {0, 0, h, h}));
    // Corner (-0.5, -0.5) x 2 - pivot = (-11, -6); turned (6, -11); + pivot + pos = (116, -6).
    const RecordedList list = Read();
    ASSERT_EQ(list.prims.size(), 1u);
    ExpectCorner(list.prims[0].v[0], kCentre + 116.0f * kXRatio, kCentre - 6.0f * kYRatio, "pivot and turn");
    // Corner (0.5, 0.5): (1, 1) - (10, 5) = (-9, -4); turned (4, -9); (114, -4).
    ExpectCorner(list.prims[0].v[2], kCentre + 114.0f * kXRatio, kCentre - 4.0f * kYRatio, "opposite corner");
}

TEST_F(FERenderTest, ImageWithoutTextureDrawsThePlaceholderAndUnreadyTexturesNothing)
{
    render->RenderImage(Image(FEColor(255, 255, 255, 255), {0, 0, 0}, {20, 20, 1}, nullptr));
    RecordedList list = Read();
    ASSERT_EQ(list.prims.size(), 1u);
    const RecordedPrimitive& tri = list.prims[0];
    EXPECT_FALSE(tri.textured());
    ASSERT_EQ(tri.v.size(), 3u) << "one triangle through the first three corners";
    // A fixed colour: the object's own white would have come out as 0x807F7F7F.
    EXPECT_EQ(tri.colour(), 0x80800000u);
    ExpectCorner(tri.v[0], kCentre - 11.1f, kCentre - 11.428571f, "first corner");
    ExpectCorner(tri.v[2], kCentre + 11.1f, kCentre + 11.428571f, "third corner");

    start = CURdbP;
    DadiTexture* loading = WhiteTexture();
    // The handle is still set, so this is not the missing-texture case: neither the image nor the
    // placeholder appears, and no GS_TEX0_1 write is made.
    loading->isReady = 0;
    render->RenderImage(Image(FEColor(255, 255, 255, 255), {0, 0, 0}, {20, 20, 1}, loading));
    list = Read();
    EXPECT_TRUE(list.prims.empty());
    EXPECT_EQ(list.Last(GS_TEX0_1), -1);
}

TEST_F(FERenderTest, ClipHackKeepsCornersInsideTheDrawingArea)
{
    // Without the clamp the left edge would lie at 2048 - 2220 = -172 and the right edge at 4268,
    // beyond both ends of the 4096-wide coordinate range. TearDown switches the global off again.
    clipHack = 1;
    render->RenderImage(Image(FEColor(255, 255, 255, 255), {0, 0, 0}, {4000, 4000, 1}, WhiteTexture()));
    const RecordedList list = Read();
    ASSERT_EQ(list.prims.size(), 1u);
    ExpectCorner(list.prims[0].v[0], 1024.0f, 1024.0f, "clamped low");
    ExpectCorner(list.prims[0].v[2], 3072.0f, 3072.0f, "clamped high");
}

TEST_F(FERenderTest, CacheTextureUploadsOnlyTexturesInMainMemory)
{
    DadiTexture* resident = WhiteTexture();
    resident->isInVram = 0;  // neither in video memory nor in main memory: nothing to send
    // The block count is worked out before CacheTexture is called, as for a loaded texture, so
    // that the missing texels are what stops the upload.
    tTextureManager::CalcVramBlocksRequired(resident);
    render->CacheTexture(resident);
    render->CacheTexture(nullptr);
    EXPECT_FALSE(resident->isCached);
    // An unmoved write position shows that neither call, the null one included, added anything to
    // the list.
    EXPECT_EQ(CURdbP, start) << "nothing to upload";

    // Taken from the game's heap, not from the fixture's array, because this texture really is
    // uploaded and its texels must be where the DMA controller can reach them.
    uint32_t* texels = static_cast<uint32_t*>(bMalloc(64 * 4, 0x40));
    DadiTexture* inCore = WhiteTexture();
    inCore->pTexels = texels;
    inCore->isInVram = 0;
    inCore->isInCore = 1;
    tTextureManager::CalcVramBlocksRequired(inCore);
    render->CacheTexture(inCore);
    EXPECT_TRUE(inCore->isCached) << "in the frame's cache";
    render->UncacheTexture(inCore);
    EXPECT_TRUE(inCore->isCached) << "uncaching leaves the cache to the frame";
    bFree(texels);
}

}  // namespace

// The GS draws 128 as full: colour channels are halved, and an opaque alpha
// must reach 128, or every opaque screen lets 1/128 of the one below show.
TEST(FEColourForGS, HalvesTheColourAndKeepsOpaqueOpaque)
{
    // Alpha is halved with rounding up and colour with rounding down: 0xFF gives 0x80 against
    // 0x7F, and 0x01 gives 1 against 0. An alpha of 0xFE stops at 0x7F, so nearly opaque stays
    // distinct from opaque.
    const struct {
        unsigned int packed, gs;
    } cases[] = {
        {0xFFFFFFFFu, 0x807F7F7Fu}, {0xFF000000u, 0x80000000u}, {0x00FFFFFFu, 0x007F7F7Fu},
        {0x80FF8040u, 0x407F4020u}, {0xFE102030u, 0x7F081018u}, {0x01010101u, 0x01000000u},
        {0x00000000u, 0x00000000u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FEColourForGS(c.packed), c.gs) << std::hex << c.packed;
    // Alphas keep their order, and none passes full.
    for (unsigned int a = 0; a < 256; ++a) {
        // The colour bits are zero here, so the top byte alone carries the result.
        const unsigned int gs = FEColourForGS(a << 24) >> 24;
        EXPECT_LE(gs, 128u) << a;
        // Zero has no predecessor; a - 1 would wrap round, as a is unsigned.
        if (a > 0) {
            // Equal neighbours are allowed, since 256 input alphas share 129 output values.
            EXPECT_GE(gs, FEColourForGS((a - 1) << 24) >> 24) << a;
        }
    }
}
