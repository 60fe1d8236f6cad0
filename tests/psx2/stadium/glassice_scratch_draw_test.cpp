// Scratch lines drawn the way the frame draws them: the renderer's packets
// in the display list, the VU1 scratch program, and the strip of quads on
// the GS between the line's points.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Global/src/fe/FEManager.h"
#include "Global/src/gRender/RenderGame.h"
#include "Global/src/inventory/Inventory.h"
#include "host/dma/Dma.h"
#include "host/gs/GsSynthesizer.h"
#include "host/gs/GsState.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/render/VUpacket.h"
#include "psx2/src/stadium/Glass.h"
#include "psx2/src/stadium/Ice.h"
#include "psx2/src/stadium/Scratches.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/DisplayListStart.h"
#include "tests/common/Golden.h"
#include "tests/common/TestDiscTree.h"
#include "tools/mkdisc/ChunkWriter.h"
#include "tools/mkdisc/TextureSamples.h"
#include "tests/psx2/stadium/drawn_frame.h"
#include "tests/psx2/stadium/glassice_fixtures.h"

namespace {

constexpr uint32_t kBackground = 0x00183050u;
// The clear colour as the picture holds it: red in the low byte.
constexpr uint32_t kBackgroundPixel = 0xFF503018u;

class ScratchOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        gsReset();
        manager = new tTextureManager;
        StartBuildingDisplayLists();
        StartOnTestDiscTree();
        view = new DadiView;
        ASSERT_EQ(theInventory.LoadFile("textures.ps2", "textures", 0), 1);
        // A white "scratch" texture, so what the line adds shows plainly.
        Bytes white(32 * 32 * 4, 0xFF);
        for (size_t i = 3; i < white.size(); i += 4)
            white[i] = 0x80;
        ChunkWriter w;
        WritePS2Texture(w, "scratch", SampleTextureHeader(PSMCT32, 32, 32), white);
        const Bytes file = w.Finish();
        theInventory.ActivateInventory("stad");
        ASSERT_EQ(theInventory.LoadFromMemory(file.data(), static_cast<int>(file.size()), "scratch.ps2", 0x10), 1);
        // The ice planes' textures, where the planes look for them.
        ChunkWriter ice;
        WritePS2Texture(ice, "icetest_01", SampleTextureHeader(PSMCT32, 32, 32), white);
        WritePS2Texture(ice, "icetest_02", SampleTextureHeader(PSMCT32, 32, 32), white);
        WritePS2Texture(ice, "glassshimmer", SampleTextureHeader(PSMCT32, 32, 32), white);
        const Bytes iceFile = ice.Finish();
        theInventory.ActivateInventory("textures");
        ASSERT_EQ(theInventory.LoadFromMemory(iceFile.data(), static_cast<int>(iceFile.size()), "ice.ps2", 0x10), 1);

        bMatrix4x4 identity{};
        identity.m11 = identity.m22 = identity.m33 = identity.m44 = 1.0f;
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, identity);
        bVector3 position(0.0f, -8.0f, 6.0f), target(0.0f, 0.0f, 0.0f);
        camera.ComputeFrustum();
        camera.SetPosition(&position);
        camera.SetTarget(&target);
        camera.UpdateMatrix();
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, camera.W2C);

        savedWidth = fLineWidthScale;
        savedStrength = fMaxAlphaValue;
        g_scratchFactory.Reset();
    }
    void TearDown() override
    {
        g_scratchFactory.Reset();
        fLineWidthScale = savedWidth;
        fMaxAlphaValue = savedStrength;
        SetRefreshScreen(false);
        ParallelRenderOff();
        delete view;
        theInventory.FlushAllInventories();
        delete manager;
        pTextureManager = nullptr;
        LeaveTestDiscTree();
        IAMPAL = 1;
    }

    // A straight line along y at x = 0 from -3 m to 3 m, seven points.
    scratchStrip* Line()
    {
        scratchStrip* line = g_scratchFactory.TakeLine();
        bVector3 side(1.0f, 0.0f, 0.0f);
        for (int i = 0; i < 7; ++i) {
            bVector3 pos(0.0f, -3.0f + static_cast<float>(i), 0.0f);
            g_scratchFactory.AddPoint(pos, side, SCRAPE_NORMAL, line, 0);
        }
        return line;
    }

    // One frame of scratches drawn over the clear colour.
    GoldenPicture Frame()
    {
        return DrawOneFrame(kBackground, [] {
            DadiMatrixSystem::RebuildCTM(0);
            DadiMatrixSystem::RebuildCCM(0);
            FinalClip = DadiMatrixSystem::arL2outerClip;
            Scratches::Render();
        });
    }

    struct Band {
        int pixels = 0, minX = 100000, maxX = -1, minY = 100000, maxY = -1;
    };
    // Pixels whose red rose by more than `by` over the clear colour.
    static Band Brighter(const GoldenPicture& p, int by)
    {
        Band b;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                if (static_cast<int>(p.at(x, y) & 0xFF) > static_cast<int>(kBackgroundPixel & 0xFF) + by) {
                    ++b.pixels;
                    b.minX = std::min(b.minX, x), b.maxX = std::max(b.maxX, x);
                    b.minY = std::min(b.minY, y), b.maxY = std::max(b.maxY, y);
                }
        return b;
    }

    tTextureManager* manager = nullptr;
    DadiView* view = nullptr;
    Dadi2PointCamera camera;
    float savedWidth = 0.0f, savedStrength = 0.0f;
};

TEST_F(ScratchOnScreen, ALineIsAStripOfQuadsBetweenItsPoints)
{
    // Wide and at full strength: the line is the texture's white.
    fLineWidthScale = 0.5f;
    fMaxAlphaValue = 1.0f;
    Line();
    const GoldenPicture p = Frame();
    EXPECT_EQ(dmaFaultCount(), 0u);
    int white = 0;
    for (uint32_t c : p.rgba)
        white += (c & 0xFF) > 240 && (c >> 8 & 0xFF) > 240 && (c >> 16 & 0xFF) > 240;
    EXPECT_GT(white, 2000);
    // A band up the middle of the picture, narrower than it is long.
    const Band band = Brighter(p, 100);
    ASSERT_GT(band.pixels, 0);
    EXPECT_EQ(band.pixels, white);
    EXPECT_LT(band.minX, 256);
    EXPECT_GT(band.maxX, 256);
    EXPECT_LT(band.maxX - band.minX, band.maxY - band.minY);
    // The clear colour everywhere else.
    EXPECT_EQ(p.at(5, 5), kBackgroundPixel);
    EXPECT_EQ(p.at(band.minX - 3, (band.minY + band.maxY) / 2), kBackgroundPixel);
}

TEST_F(ScratchOnScreen, LinesShowFaintlyAndFadeOut)
{
    fLineWidthScale = 0.5f;
    scratchStrip* line = Line();
    // At the usual strength, alpha 12 of 128: a faint trace.
    const Band full = Brighter(Frame(), 10);
    EXPECT_GT(full.pixels, 2000);
    EXPECT_EQ(Brighter(Frame(), 40).pixels, 0);
    // Half way through its fading, about half as bright.
    line->m_uState = SCRATCH_FADING;
    line->m_fTimeRemaining = 5.0f;
    EXPECT_EQ(Brighter(Frame(), 12).pixels, 0);
    EXPECT_GT(Brighter(Frame(), 4).pixels, 2000);
    // Back in the unused list it is not drawn at all.
    g_scratchFactory.UpdateAllActiveLines(5.5f);
    EXPECT_EQ(line->m_uState, SCRATCH_UNUSED);
    EXPECT_EQ(Brighter(Frame(), 0).pixels, 0);
    EXPECT_EQ(dmaFaultCount(), 0u);
}

// The strips of one plane that a stretch of display list reads, and the
// ALPHA values it sets.
struct PlaneList {
    int strips = 0;
    std::vector<uint64_t> alpha;
};

PlaneList ReadPlaneList(const uint64_t* from, const uint64_t* to, const IcePlaneDesc& plane)
{
    PlaneList out;
    for (const uint64_t* q = from; q < to; q += 2) {
        const uint32_t id = static_cast<uint32_t>(q[0] >> 28) & 7;
        const uint32_t address = static_cast<uint32_t>(q[0] >> 32);
        if (id == DMA_TAG_REFS)
            for (VertexDataNew* strip : plane.iceStripGeo)
                out.strips += address == dmaAddress(strip) && (q[0] & 0xFFFF) == 3 * ICE_PLANE_STRIP_VERTICES;
        // A+D register writes.
        if (q[1] == 0x42)
            out.alpha.push_back(q[0]);
    }
    return out;
}

TEST_F(ScratchOnScreen, IcePlanesAreSentStripByStripWithTheirBlend)
{
    cFEManager fe;
    cFEManager* savedFE = pFEManager;
    pFEManager = &fe;
    const int savedFullgeom = fullgeom;
    CreateIcePlaneGeometry();
    ASSERT_NE(pIceTextureCloud, nullptr);
    ASSERT_NE(pIceTextureScratch, nullptr);
    DadiMatrixSystem::RebuildCTM(0);
    DadiMatrixSystem::RebuildCCM(0);
    const struct {
        const char* name;
        int arena;
        int plane;
        int renderIce;
        int fullgeom;
        int strips;
        uint64_t alpha;
    } cases[] = {
        {"cloud, additive", 0, ICE_INDEX_CLOUD, 1, 0, ICE_PLANE_STRIPS, 0x48},
        {"scratch, full geometry", 41, ICE_INDEX_SCRATCH, 1, 1, ICE_PLANE_STRIPS, 0x48},
        {"obscure, normal", 0, ICE_INDEX_OBSCURE, 1, 0, ICE_PLANE_STRIPS, 0x44},
        {"the roller rink has no ice", 83, ICE_INDEX_OBSCURE, 1, 0, 0, 0},
        {"planes switched off", 0, ICE_INDEX_CLOUD, 0, 0, 0, 0},
        {"no such plane", 0, 3, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fe.mArenaIndex = static_cast<unsigned>(c.arena);
        bRenderIce = c.renderIce;
        fullgeom = c.fullgeom;
        const uint64_t* start = CURdbP;
        RenderIcePlane(static_cast<IcePlanesIndex>(c.plane));
        const PlaneList list =
            ReadPlaneList(start, CURdbP, icePlanes[c.plane < NUM_ICE_PLANES ? c.plane : 0]);
        EXPECT_EQ(list.strips, c.strips);
        if (c.strips == 0) {
            EXPECT_EQ(CURdbP, start);
        } else {
            ASSERT_EQ(list.alpha.size(), 1u);
            EXPECT_EQ(list.alpha[0], c.alpha);
        }
    }
    bRenderIce = 1;
    fullgeom = savedFullgeom;
    CleanupIcePlaneGeometry();
    pFEManager = savedFE;
    EXPECT_EQ(dmaFaultCount(), 0u);
}

TEST_F(ScratchOnScreen, TheShimmerPassCallsItsChainUnderTheShimmerTextureAddingLight)
{
    using namespace glassice;
    ArenaMaterials materials;
    StripData data(GlassArc(4, 10.0f, 30.0f, 5.0f, true));
    SubsetOver glass(glassTransGeo, data);
    initBars();
    PushGlassIntoGlassModule(glassTransGeo);
    sortbars();
    ASSERT_NE(reflectTex, nullptr);
    ASSERT_NE(m_pDB, nullptr);

    const uint64_t* start = CURdbP;
    RenderGlassSecondPass();
    // In list order: the texture made current, the additive blend and
    // repeat, the call, and the usual blend back.
    std::vector<std::pair<uint64_t, uint64_t>> steps;   // (register or CALL, value or address)
    constexpr uint64_t kCall = ~0ull;
    for (const uint64_t* q = start; q < CURdbP; q += 2) {
        if ((q[0] >> 28 & 7) == DMA_TAG_CALL && (q[0] >> 32) == dmaAddress(m_pDB))
            steps.push_back({kCall, 0});
        else if (q[1] == 0x06 || q[1] == 0x42 || q[1] == 0x08)
            steps.push_back({q[1], q[0]});
    }
    const std::vector<std::pair<uint64_t, uint64_t>> expected = {
        {0x06, reflectTex->TEX0}, {0x42, 0x48}, {0x08, 0}, {kCall, 0}, {0x42, 0x44}};
    EXPECT_EQ(steps, expected);
    closeBars();
    EXPECT_EQ(dmaFaultCount(), 0u);
}

}  // namespace
