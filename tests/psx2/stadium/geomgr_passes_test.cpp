// The four passes: what each appends to the display list (double buffer,
// program, matrices, GS registers and a CALL of each subset's chain), and
// what the chains draw on the host's GS through the stadium programs: the
// strips in place, a see-through vertex blending at alpha 64, a removed
// strip gone, a W-bit vertex closing no triangle, the reflected subset.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Global/src/fe/FEManager.h"
#include "Global/src/gRender/RenderGame.h"
#include "host/dma/Dma.h"
#include "host/gs/GsSynthesizer.h"
#include "host/gs/GsState.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/DisplayListStart.h"
#include "tests/common/Golden.h"
#include "tests/psx2/stadium/geomgr_fixture.h"

using namespace geomgr;

namespace {

bMatrix4x4 Identity() { return bMatrix4x4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

void SetCamera(Dadi2PointCamera& camera, bVector3 position, bVector3 target)
{
    camera.ComputeFrustum();
    camera.SetPosition(&position);
    camera.SetTarget(&target);
    camera.UpdateMatrix();
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, camera.W2C);
    bMatrix4x4 world = Identity();
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, world);
    DadiMatrixSystem::RebuildCTM(0);
    DadiMatrixSystem::RebuildCCM(0);
}

int ProgramAt(uint32_t address)
{
    for (int id = 1; id < VU1_NUM_PROGRAMS; ++id) {
        const tVU1ProgramEntry* e = GetVU1Program(id);
        if (e && dmaAddress(e->start) == address)
            return id;
    }
    return -1;
}

std::string Hex(const char* what, uint64_t value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%s %llx", what, static_cast<unsigned long long>(value));
    return text;
}

// The list from `from` to `to` read back as the steps a pass takes.
std::vector<std::string> Steps(const uint64_t* from, const uint64_t* to)
{
    std::vector<std::string> steps;
    const uint64_t* p = from;
    while (p < to) {
        const uint32_t id = static_cast<uint32_t>(p[0] >> 28) & 7;
        const uint32_t qwc = static_cast<uint32_t>(p[0]) & 0xFFFF;
        const uint32_t address = static_cast<uint32_t>(p[0] >> 32);
        const uint32_t vifHigh = static_cast<uint32_t>(p[1] >> 32);
        if (id == DMA_TAG_REF) {
            steps.push_back("PROG " + std::to_string(ProgramAt(address)));
            p += 2;
        } else if (id == DMA_TAG_CALL) {
            std::string name = "CALL ?";
            for (stadiumSubSet* set : kSubsets)
                if (set->m_pDMAPacket != nullptr && dmaAddress(set->m_pDMAPacket) == address)
                    name = std::string("CALL ") + set->m_szName;
            EXPECT_EQ(p[1], 0u) << name;
            steps.push_back(name);
            p += 2;
        } else if (id == DMA_TAG_CNT) {
            if (qwc == 2 && vifHigh >> 24 == 0x50 && p[3] == 0xE)
                steps.push_back(p[5] == 0x47 ? Hex("TEST", p[4]) : p[5] == 0x42 ? Hex("ALPHA", p[4]) : Hex("REG", p[5]));
            else if (qwc == 1 && vifHigh >> 24 == 0x03)
                steps.push_back("DB");
            else if (qwc > 24)
                steps.push_back("MAT");
            else
                steps.push_back("CNT");
            p += 2 + 2 * qwc;
        } else {
            steps.push_back("TAG " + std::to_string(id));
            p += 2;
        }
    }
    EXPECT_EQ(p, to);
    return steps;
}

bool SameMatrix(const float* sent, const bMatrix4x4& expected) { return std::memcmp(sent, &expected, sizeof expected) == 0; }

class PassTest : public GeoManagerTest {
protected:
    void SetUp() override
    {
        GeoManagerTest::SetUp();
        StartBuildingDisplayLists();
        savedFE = pFEManager;
        pFEManager = &frontEnd;
        savedFullgeom = fullgeom;
        SetCamera(camera, bVector3(0.0f, -10.0f, 1.0f), bVector3(0.0f, 0.0f, 1.0f));
    }
    void TearDown() override
    {
        fullgeom = savedFullgeom;
        pFEManager = savedFE;
        StadiumGeoManager::bDrawGlass = 1;
        StadiumGeoManager::nMode = 5;
        StadiumGeoManager::nVLue = 64;
        StadiumGeoManager::nKEEP = 0;
        ParallelRenderOff();
        IAMPAL = 1;
        GeoManagerTest::TearDown();
    }

    cFEManager frontEnd;
    cFEManager* savedFE = nullptr;
    int savedFullgeom = 0;
    Dadi2PointCamera camera;
};

TEST_F(PassTest, EachPassCallsItsChainsWithItsRegisters)
{
    StripData data;
    for (uint32_t f : {0u, STRIP_FLAG_REFLECTED, STRIP_FLAG_ROOF, STRIP_FLAG_TRANSPARENT, STRIP_FLAG_GLASS,
                       STRIP_FLAG_ICE, STRIP_FLAG_ROOF})
        data.Row(0, f, 3);
    Geometry g(data, 1, {0x1234});
    Load(g);
    stadiumGeoManager.RebuildDMAPacketsIfNeeded();

    enum Pass { SOLID, REFLECTED, TRANSPARENT, GLASS };
    // translev 118: alpha test greater-or-equal 118 is 0x5176B.
    const struct {
        const char* name;
        Pass pass;
        bool roof;
        unsigned arena;
        int fullgeom;
        std::vector<std::string> steps;
    } cases[] = {
        {"solid", SOLID, false, 0, 0, {"DB", "PROG 12", "MAT", "CALL stadiumGeo"}},
        {"solid with the roof, full geometry", SOLID, true, 5, 1,
         {"DB", "PROG 11", "MAT", "CALL stadiumGeo", "CALL roofGeo"}},
        {"solid without ice: the ice goes under the arena", SOLID, false, 83, 0,
         {"DB", "PROG 12", "MAT", "CALL iceGeo", "TEST 5176b", "TEST 5176b", "ALPHA 44", "MAT", "CALL stadiumGeo"}},
        {"reflected", REFLECTED, false, 0, 0, {"DB", "PROG 12", "MAT", "CALL reflectGeo"}},
        {"transparent with ice and roof", TRANSPARENT, true, 0, 2,
         {"DB", "PROG 11", "MAT", "TEST 5176b", "ALPHA 44", "CALL stadiumTransGeo", "MAT", "CALL iceGeo",
          "TEST 5176b", "TEST 5176b", "ALPHA 44", "MAT", "CALL roofTransGeo"}},
        {"transparent without ice or roof", TRANSPARENT, false, 83, 0,
         {"DB", "PROG 12", "MAT", "TEST 5176b", "ALPHA 44", "CALL stadiumTransGeo", "MAT"}},
        {"glass", GLASS, false, 0, 0,
         {"DB", "PROG 12", "MAT", "TEST 5176b", "ALPHA 44", "TEST 50407", "CALL glassTransGeo", "TEST 517fb",
          "TEST 5040b", "CALL glassTransGeo", "TEST 517fb"}},
    };
    for (const auto& c : cases) {
        frontEnd.SetArenaIndex(c.arena);
        fullgeom = c.fullgeom;
        ResetVU1code();
        uint64_t* start = CURdbP;
        switch (c.pass) {
        case SOLID: stadiumGeoManager.RenderStadiumGeometry(c.roof); break;
        case REFLECTED: stadiumGeoManager.RenderReflectedStadiumGeometry(); break;
        case TRANSPARENT: stadiumGeoManager.RenderTransparentGeometry(c.roof); break;
        case GLASS: stadiumGeoManager.RenderGlassPasses(); break;
        }
        EXPECT_EQ(Steps(start, CURdbP), c.steps) << c.name;
        // Full geometry draws with the view-space matrices, otherwise with
        // the combined ones.
        if (c.fullgeom) {
            EXPECT_TRUE(SameMatrix(VU1Matrices[0], DadiMatrixSystem::arL2V)) << c.name;
            EXPECT_TRUE(SameMatrix(VU1Matrices[2], DadiMatrixSystem::arV2outerClip)) << c.name;
        } else {
            EXPECT_TRUE(SameMatrix(VU1Matrices[0], DadiMatrixSystem::arCTM)) << c.name;
            EXPECT_TRUE(SameMatrix(VU1Matrices[2], DadiMatrixSystem::arL2outerClip)) << c.name;
        }
        EXPECT_TRUE(SameMatrix(VU1Matrices[1], DadiMatrixSystem::arV2S)) << c.name;
    }
}

TEST_F(PassTest, GlassSwitchesAndTheThirdPassTest)
{
    StripData data;
    for (uint32_t f : {0u, STRIP_FLAG_ROOF, STRIP_FLAG_TRANSPARENT, STRIP_FLAG_GLASS, STRIP_FLAG_ICE})
        data.Row(0, f, 3);
    Geometry g(data, 1, {0x1234});
    Load(g);
    stadiumGeoManager.RebuildDMAPacketsIfNeeded();
    StadiumGeoManager::bDrawGlass = 0;
    StadiumGeoManager::nMode = 6;
    StadiumGeoManager::nVLue = 100;
    StadiumGeoManager::nKEEP = 1;
    ResetVU1code();
    uint64_t* start = CURdbP;
    stadiumGeoManager.RenderGlassPasses();
    const std::vector<std::string> expected = {"DB", "PROG 12", "MAT", "TEST 5176b", "ALPHA 44", "TEST 50407",
                                               "TEST 517fb", "TEST 5164d", "CALL glassTransGeo", "TEST 517fb"};
    EXPECT_EQ(Steps(start, CURdbP), expected);
}

TEST_F(PassTest, NothingIsDrawnWithoutGeometryOrList)
{
    uint64_t* start = CURdbP;
    stadiumGeoManager.RenderStadiumGeometry(true);
    stadiumGeoManager.RenderReflectedStadiumGeometry();
    stadiumGeoManager.RenderTransparentGeometry(true);
    stadiumGeoManager.RenderGlassPasses();
    EXPECT_EQ(CURdbP, start);
}

// ---- Pictures ------------------------------------------------------------------

DadiTexture* WhiteTexture(uint32_t alpha = 0x80)
{
    DadiTextureData h{};
    h.vramOver64 = -1;
    h.widthOver64 = 1;
    h.pixelFormat = PSMCT32;
    h.width = 32;
    h.height = 32;
    h.log2width = 5;
    h.log2height = 5;
    uint32_t* texels = static_cast<uint32_t*>(bMalloc(32 * 32 * 4, 0x10));
    for (int i = 0; i < 32 * 32; ++i)
        texels[i] = alpha << 24 | 0x00FFFFFFu;
    return new DadiTexture(&h, texels, true);
}

// A quad facing the camera at depth y, in strip order: upper left, lower
// left, upper right, lower right.
std::vector<Vertex> Quad(float x0, float x1, float y, float z0, float z1, float r, float g, float b)
{
    std::vector<Vertex> v = {{x0, y, z1}, {x0, y, z0}, {x1, y, z1}, {x1, y, z0}};
    for (Vertex& e : v) {
        e.r = r;
        e.g = g;
        e.b = b;
    }
    return v;
}

class PassPictures : public PassTest {
protected:
    void SetUp() override
    {
        PassTest::SetUp();
        gsReset();
        manager = new tTextureManager;
        StartBuildingDisplayLists();
        ASSERT_NO_FATAL_FAILURE(BeginFrameOverTheClearColour(0x00000000u));
        SetCamera(camera, bVector3(0.0f, -10.0f, 1.0f), bVector3(0.0f, 0.0f, 1.0f));
        white = WhiteTexture();
    }
    void TearDown() override
    {
        SetRefreshScreen(false);
        delete white;
        PassTest::TearDown();
        delete manager;
        pTextureManager = nullptr;
    }

    // One frame of the solid and reflected passes as the arena tasks set
    // them up, and the glass passes when asked; the picture they drew.
    // Material i draws with textures[i], the white one by default.
    GoldenPicture Draw(Geometry& g, bool glass = false, std::vector<DadiTexture*> textures = {})
    {
        if (textures.empty())
            textures.push_back(white);
        for (size_t i = 0; i < textures.size(); ++i) {
            manager->CachedUploadTexture(textures[i], true);
            g.tex0s[i] = textures[i]->TEX0;
        }
        stadiumGeoManager.m_bRebuildDMAPackets = true;
        stadiumGeoManager.RebuildDMAPacketsIfNeeded();
        manager->SendGSad(GS_TEST_1, 0x517FB, true);
        manager->SendGSad(GS_ALPHA_1, 0x44, true);
        stadiumGeoManager.RenderStadiumGeometry(false);
        stadiumGeoManager.RenderReflectedStadiumGeometry();
        if (glass)
            stadiumGeoManager.RenderGlassPasses();
        return FinishDisplayListPicture();
    }

    static void PixelOf(float x, float y, float z, int* px, int* py)
    {
        ScreenPixelOf(x, y, z, px, py);
    }

    static uint32_t At(const GoldenPicture& p, float x, float y, float z)
    {
        int px, py;
        PixelOf(x, y, z, &px, &py);
        EXPECT_TRUE(px >= 0 && px < p.w && py >= 0 && py < p.h) << x << " " << z;
        if (px < 0 || px >= p.w || py < 0 || py >= p.h)
            return 0;
        return p.at(px, py);
    }

    tTextureManager* manager = nullptr;
    DadiTexture* white = nullptr;
};

// Vertex colours double against the white texture: 100 shows as 199 and 10
// as 19 (the GS modulates by texel / 128).
constexpr uint32_t kRed = 0x001313C7u;     // 0x00BBGGRR
constexpr uint32_t kGreen = 0x0013C713u;
constexpr uint32_t kYellow = 0x0013C7C7u;
constexpr uint32_t kBlue = 0x00C71313u;
// Green at alpha 64 over red: half of each.
constexpr uint32_t kGreenOverRed = 0x00136D6Du;

bool Near(uint32_t got, uint32_t want) { return GoldenChannelDifference(got, want) <= 3; }

TEST_F(PassPictures, SeeThroughAndRemovedStripsOnScreen)
{
    // Solid: a red wall far behind, a green square in front of it, a yellow
    // square to its right; reflected: a blue square below the ice.
    StripData data;
    data.Strip(0, 0, Quad(-3, 3, 5, -1.5f, 3.5f, 100, 10, 10));
    data.Strip(0, 0, Quad(-1, 1, 0, 0, 2, 10, 100, 10));
    data.Strip(0, 0, Quad(1.5f, 2.5f, 1, 0, 2, 100, 100, 10));
    data.Strip(0, STRIP_FLAG_REFLECTED, Quad(-2.5f, -1.5f, 1, -2, -1, 10, 10, 100));
    Geometry g(data, 1, {0});
    Load(g);
    ASSERT_EQ(stadiumGeo.m_nStripCount, 3);
    ASSERT_EQ(reflectGeo.m_nStripCount, 1);
    // A pair that sees through the green square and removes the yellow one.
    const float see[6] = {-1.5f, 1.5f, -0.5f, 0.5f, -0.5f, 2.5f};
    const float remove[6] = {1.4f, 2.6f, 0.9f, 1.1f, -1, 3};
    TwoCubes pair = Pair(see, remove);

    const struct {
        const char* name;
        int fullgeom;
        bool pair;
        bool noTriangle;  // the green square's last vertex closes no triangle
        uint32_t centre, lowerRight, yellow;
    } cases[] = {
        {"fast program", 0, false, false, kGreen, kGreen, kYellow},
        {"full program", 1, false, false, kGreen, kGreen, kYellow},
        {"see-through and removed", 0, true, false, kGreenOverRed, kGreenOverRed, kRed},
        {"see-through and removed, full program", 1, true, false, kGreenOverRed, kGreenOverRed, kRed},
        {"a strip restart", 0, false, true, kGreen, kRed, kYellow},
    };
    for (const auto& c : cases) {
        fullgeom = c.fullgeom;
        g.VertexAt(1, 3)[11] = Float(c.noTriangle ? 0x8000u : 0u);
        if (c.pair) {
            ASSERT_TRUE(stadiumGeoManager.ToggleCameraCube(true, &pair)) << c.name;
        }
        const GoldenPicture p = Draw(g);
        EXPECT_PRED2(Near, At(p, -0.3f, 0, 1.3f), c.centre) << c.name;
        EXPECT_PRED2(Near, At(p, 0.7f, 0, 0.3f), c.lowerRight) << c.name;
        EXPECT_PRED2(Near, At(p, 2, 1, 1), c.yellow) << c.name;
        EXPECT_PRED2(Near, At(p, -2.6f, 5, 3), kRed) << c.name;
        EXPECT_PRED2(Near, At(p, -2, 1, -1.5f), kBlue) << c.name;
        if (c.pair) {
            ASSERT_TRUE(stadiumGeoManager.ToggleCameraCube(false, &pair)) << c.name;
        }
    }
}

// What the GS's blend makes of a source over a destination channel at
// alpha a (128 is whole).
int Blend(int source, int destination, int a) { return ((source - destination) * a >> 7) + destination; }

uint32_t Rgb(int r, int g, int b)
{
    return static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(r);
}

TEST_F(PassPictures, GlassIsDrawnOnceWhateverItsAlpha)
{
    // A red wall behind a pane of glass; the glass texture is white, its
    // texels' alpha given per case, the pane's vertices grey (64: half the
    // texel's colour).
    StripData data;
    data.Strip(0, 0, Quad(-3, 3, 5, -1.5f, 3.5f, 100, 10, 10));
    data.Strip(0, STRIP_FLAG_ROOF, {});
    data.Strip(0, STRIP_FLAG_TRANSPARENT, {});
    data.Strip(1, STRIP_FLAG_GLASS, Quad(-1, 1, 0, 0, 2, 64, 64, 64));
    Geometry g(data, 2, {0, 0});
    Load(g);
    ASSERT_EQ(glassTransGeo.m_nStripCount, 1);
    const float see[6] = {-1.5f, 1.5f, -0.5f, 0.5f, -0.5f, 2.5f};
    const float none[6] = {0, 0, 0, 0, 0, 0};
    TwoCubes pair = Pair(see, none);

    // Faint glass (alpha up to 64) goes in the first pass, the rest in the
    // third; either way a pixel of the pane is blended over the wall once.
    const struct {
        const char* name;
        uint32_t texelAlpha;
        bool seeThrough;  // the pane's vertices at alpha 64
        int alpha;        // what the GS blends with
    } cases[] = {
        {"faint texels", 0x30, false, 0x30},
        {"faint texels, see-through vertices", 0x30, true, 0x18},
        {"solid texels", 0x70, false, 0x70},
    };
    for (const auto& c : cases) {
        DadiTexture* glass = WhiteTexture(c.texelAlpha);
        if (c.seeThrough) {
            ASSERT_TRUE(stadiumGeoManager.ToggleCameraCube(true, &pair)) << c.name;
        }
        const GoldenPicture p = Draw(g, true, {white, glass});
        const uint32_t expected = Rgb(Blend(127, 199, c.alpha), Blend(127, 19, c.alpha), Blend(127, 19, c.alpha));
        EXPECT_PRED2(Near, At(p, 0, 0, 1), expected) << c.name;
        // Beside the pane the wall is untouched.
        EXPECT_PRED2(Near, At(p, -2.6f, 5, 3), kRed) << c.name;
        if (c.seeThrough) {
            ASSERT_TRUE(stadiumGeoManager.ToggleCameraCube(false, &pair)) << c.name;
        }
        manager->FreeSpace(glass);
        delete glass;
    }
}

}  // namespace
