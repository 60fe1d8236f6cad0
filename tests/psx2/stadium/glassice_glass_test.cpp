// The glass module on a small hand-made arena: bars found in the glass
// strips, sorted round the rink, paired into panes and linked to their
// mirror images; picking a pane by rink position; breaking and restoring;
// the wobble and its shared clock; the shimmer streams and chain.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "bWare/inc/bMath.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "host/dma/Dma.h"
#include "psx2/src/stadium/Glass.h"
#include "tests/psx2/stadium/glassice_fixtures.h"

using namespace glassice;

namespace {

constexpr int kPanes = 20;
constexpr float kRadius = 10.0f;
constexpr float kFrom = 30.0f;
constexpr float kStep = 5.0f;

// The module built over a set of strips, as arena set-up builds it.
class GlassModule : public ::testing::Test {
protected:
    void Build(const std::vector<StripSpec>& strips)
    {
        data = std::make_unique<StripData>(strips);
        subset = std::make_unique<SubsetOver>(glassTransGeo, *data);
        initBars();
        PushGlassIntoGlassModule(glassTransGeo);
        sortbars();
    }
    void TearDown() override
    {
        closeBars();
        subset.reset();
        data.reset();
    }

    // Pane k of the arc: its first bar's index (one post, two bars, per
    // pane after the first).
    static int PaneIndex(int k) { return 2 * k; }
    VertexDataNew* PaneVertices(int k) const { return data->strip(k); }
    VertexDataNew* MirrorVertices(int k) const { return data->strip(kPanes + k); }

    ArenaMaterials materials;
    std::unique_ptr<StripData> data;
    std::unique_ptr<SubsetOver> subset;
};

float HorizontalOffset(const triDef* top, const triDef* bottom)
{
    return std::hypot(top->x - bottom->x, top->y - bottom->y);
}

TEST_F(GlassModule, BarsAreFoundSortedPairedAndLinkedToTheirMirrors)
{
    Build(GlassArc(kPanes, kRadius, kFrom, kStep, true));
    ASSERT_EQ(numbars, 2 * kPanes);
    ASSERT_EQ(numbarsREF, 2 * kPanes);
    for (int i = 1; i < numbars; ++i)
        EXPECT_LE(sortedbars[i - 1].bangle, sortedbars[i].bangle) << i;

    for (int k = 0; k < kPanes; ++k) {
        SCOPED_TRACE(k);
        const vert& first = sortedbars[PaneIndex(k)];
        const vert& twin = sortedbars[PaneIndex(k) + 1];
        VertexDataNew* v = PaneVertices(k);
        // The first bar stands on the pane's left post, its twin on the right.
        EXPECT_EQ(first.kind, BAR_EDGE_01 | BAR_PANE_FIRST);
        EXPECT_EQ(twin.kind, BAR_EDGE_12 | BAR_PANE_TWIN);
        EXPECT_EQ(first.twin, &twin);
        EXPECT_EQ(twin.twin, &first);
        EXPECT_EQ(first.top, &v[1].pos);
        EXPECT_EQ(first.bottom, &v[0].pos);
        EXPECT_EQ(first.other, &v[2].pos);
        EXPECT_EQ(first.begin, &v[0].pos);
        EXPECT_EQ(twin.top, &v[3].pos);
        EXPECT_EQ(twin.bottom, &v[2].pos);
        EXPECT_EQ(twin.begin, &v[1].pos);
        EXPECT_EQ(first.bangle, bATan(v[0].pos.x, v[0].pos.y));
        // The neighbouring pane's bar on the same post.
        if (k > 0)
            EXPECT_EQ(first.othertwin, &sortedbars[PaneIndex(k) - 1]);
        else
            EXPECT_EQ(first.othertwin, nullptr);
        // The mirror image's first bar, upside down: its top is the one
        // nearer the ice.
        ASSERT_NE(first.ref, nullptr);
        EXPECT_EQ(first.ref, &sortedbarsREF[PaneIndex(k)]);
        EXPECT_EQ(first.ref->top, &MirrorVertices(k)[0].pos);
        // The glass faces the rink centre.
        const float mid = (kFrom + kStep * (static_cast<float>(k) + 0.5f)) * kDegrees;
        EXPECT_NEAR(first.normal.x, -std::cos(mid), 1e-4f);
        EXPECT_NEAR(first.normal.y, -std::sin(mid), 1e-4f);
        EXPECT_NEAR(first.normal.z, 0.0f, 1e-6f);
        EXPECT_NEAR(first.normalV2.x, -std::cos(mid), 1e-4f);
    }
}

TEST_F(GlassModule, OnlyGlassMaterialsOnGlassStripsGiveBars)
{
    struct Case {
        const char* name;
        uint32_t material;
        uint32_t flags;
        int bars;
    };
    const Case cases[] = {
        {"glass", 0, STRIP_FLAG_GLASS, 8},
        {"a 40-character glass name", 2, STRIP_FLAG_GLASS | 0x20000, 8},
        {"boards with the glass flag", 1, STRIP_FLAG_GLASS, 0},
        {"glass without the flag", 0, 0x40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(GlassArc(4, kRadius, kFrom, kStep, false, c.material, c.flags));
        EXPECT_EQ(numbars, c.bars);
        EXPECT_EQ(numbarsREF, 0);
        TearDown();
    }
}

TEST_F(GlassModule, AStripRestartClosesNoGlassTriangle)
{
    // Two panes in one strip, the second started afresh: the two triangles
    // that bridge them end on restart vertices.
    std::vector<StripSpec> arc = GlassArc(2, kRadius, kFrom, kStep, false);
    StripSpec joined = arc[0];
    for (VertexDataNew v : arc[1].vertices)
        joined.vertices.push_back(v);
    joined.vertices[4].pos.w = VERTEX_NO_TRIANGLE;
    joined.vertices[5].pos.w = VERTEX_NO_TRIANGLE;
    Build({joined});
    EXPECT_EQ(numbars, 4);
    EXPECT_EQ(sortedbars[2].kind & BAR_PANE_FIRST, BAR_PANE_FIRST);
}

TEST_F(GlassModule, PickingFindsThePaneStrictlyBetweenItsPosts)
{
    Build(GlassArc(kPanes, kRadius, kFrom, kStep, true));
    for (int k : {0, 7, kPanes - 1}) {
        SCOPED_TRACE(k);
        float x, y;
        Post(kRadius, kFrom + kStep * (static_cast<float>(k) + 0.5f), &x, &y);
        pane p{};
        ASSERT_EQ(GetPane(x, y, &p), PaneIndex(k));
        VertexDataNew* v = PaneVertices(k);
        EXPECT_EQ(p.index, PaneIndex(k));
        EXPECT_EQ(p.A, &v[1].pos);
        EXPECT_EQ(p.B, &v[0].pos);
        EXPECT_EQ(p.C, &v[3].pos);
        EXPECT_EQ(p.D, &v[2].pos);
        // Further out on the same bearing, and without a place to answer in.
        EXPECT_EQ(GetPane(3.0f * x, 3.0f * y, nullptr), PaneIndex(k));
    }
    // Exactly on a post is between no pane's posts.
    float x, y;
    Post(kRadius, kFrom + kStep * 5.0f, &x, &y);
    EXPECT_EQ(GetPane(x, y, nullptr), -1);
    // Off the arc.
    Post(kRadius, kFrom - 10.0f, &x, &y);
    EXPECT_EQ(GetPane(x, y, nullptr), -1);
    bVector3 at(0.0f, 0.0f, 0.0f);
    Post(kRadius, kFrom + kStep * 2.5f, &at.x, &at.y);
    EXPECT_EQ(Stadium_GetGlassBreakInfo(&at, nullptr), PaneIndex(2));
}

TEST_F(GlassModule, PanesBeyondTheBreakableZoneCannotBePicked)
{
    // At 14 m the first panes' tops lie beyond x = 13.
    const float radius = 14.0f;
    Build(GlassArc(8, radius, 5.0f, kStep, false));
    float x, y;
    Post(radius, 5.0f + kStep * 0.5f, &x, &y);
    ASSERT_GT(sortedbars[0].top->x, glassXLimit);
    EXPECT_EQ(GetPane(x, y, nullptr), -1);
    Post(radius, 5.0f + kStep * 7.5f, &x, &y);
    ASSERT_LT(sortedbars[PaneIndex(7)].top->x, glassXLimit);
    EXPECT_EQ(GetPane(x, y, nullptr), PaneIndex(7));
}

TEST_F(GlassModule, AnArenaWithoutGlassHasNoPanes)
{
    Build({});
    EXPECT_EQ(numbars, 0);
    EXPECT_EQ(m_pDB, nullptr);
    EXPECT_EQ(GetPane(0.0f, 10.0f, nullptr), -1);
    MakeOrBreakPane(0, 1);
    Stadium_WobbleGlassPane(0, 200.0f);
    KeepWobblin(0.1f);
    UpdateGlass(0.1f);
    RenderGlassSecondPass();
}

// Which vertices of the arc are hidden (W bit set).
std::vector<int> Hidden(const StripData& data)
{
    std::vector<int> hidden;
    for (int s = 0; s < data.strips(); ++s)
        for (int v = 0; v < 4; ++v)
            if (data.strip(s)[v].pos.w & VERTEX_NO_TRIANGLE)
                hidden.push_back(s * 4 + v);
    return hidden;
}

TEST_F(GlassModule, BreakingHidesThePaneAndItsMirrorAndRestoringShowsThem)
{
    Build(GlassArc(kPanes, kRadius, kFrom, kStep, true));
    const int k = 6;
    MakeOrBreakPane(PaneIndex(k), 1);
    EXPECT_EQ(sortedbars[PaneIndex(k)].broke, 1);
    // The third vertex of each of the pane's two triangles, above and below.
    const std::vector<int> expected = {4 * k + 2, 4 * k + 3, 4 * (kPanes + k) + 2, 4 * (kPanes + k) + 3};
    EXPECT_EQ(Hidden(*data), expected);
    MakeOrBreakPane(PaneIndex(k), 0);
    EXPECT_EQ(sortedbars[PaneIndex(k)].broke, 0);
    EXPECT_TRUE(Hidden(*data).empty());

    // A twin bar, and indices that are no bar, are not panes.
    for (int index : {PaneIndex(k) + 1, -1, numbars, 100000}) {
        MakeOrBreakPane(index, 1);
        EXPECT_TRUE(Hidden(*data).empty()) << index;
    }
}

TEST_F(GlassModule, AHitStartsOneWobbleAtATime)
{
    Build(GlassArc(kPanes, kRadius, kFrom, kStep, true));
    Stadium_WobbleGlassPane(PaneIndex(3), 39.0f);
    EXPECT_EQ(Wobbler, -1);
    Stadium_WobbleGlassPane(PaneIndex(3), 500.0f);
    EXPECT_EQ(Wobbler, PaneIndex(3));
    EXPECT_FLOAT_EQ(WobblerI, 0.25f + (300.0f - 400.0f) / 2800.0f);
    Stadium_WobbleGlassPane(PaneIndex(9), 100.0f);
    EXPECT_EQ(Wobbler, PaneIndex(3));
    EXPECT_FLOAT_EQ(WobblerI, 0.25f + (300.0f - 400.0f) / 2800.0f);
}

TEST_F(GlassModule, TheWobbleSwaysNeighboursOnTheSharedClockAndSettles)
{
    Build(GlassArc(kPanes, kRadius, kFrom, kStep, true));
    const int k = 10;
    Stadium_WobbleGlassPane(PaneIndex(k), 500.0f);
    // One frame: both calls advance the clock, to 0.2 s.
    KeepWobblin(0.1f);
    UpdateGlass(0.1f);
    EXPECT_FLOAT_EQ(fWobbleClock, 0.2f);
    // A = 0.2142857 x -sin(2 x 3.1415 x 0.2) x 3.8 / 4, shared out by
    // distance: the hit pane, the panes one and two away (bar offsets 2
    // and 4; the twins in between are no panes).
    const struct {
        int pane;
        float offset;
    } expected[] = {
        {k, 0.1936056f}, {k + 1, 0.1936056f / 3.0f}, {k - 1, 0.1936056f / 3.0f},
        {k + 2, 0.1936056f / 5.0f}, {k + 4, 0.1936056f / 9.0f}, {k + 5, 0.0f}, {k - 5, 0.0f},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.pane);
        const vert& bar = sortedbars[PaneIndex(e.pane)];
        EXPECT_NEAR(HorizontalOffset(bar.top, bar.bottom), e.offset, 2e-5f);
        // The neighbouring pane's corner on that post moves with it.
        EXPECT_NEAR(HorizontalOffset(bar.othertwin->top, bar.othertwin->bottom), e.offset, 2e-5f);
        // The amplitude is negative: the glass leans out of the rink, away
        // from its inward normal.
        if (e.offset > 0.0f) {
            const float dx = bar.top->x - bar.bottom->x, dy = bar.top->y - bar.bottom->y;
            EXPECT_LT(dx * bar.normal.x + dy * bar.normal.y, 0.0f);
        }
        EXPECT_EQ(bar.top->z, kGlassTop);
    }

    // The mirror image is stood straight, not swayed.
    MirrorVertices(k)[1].pos.x += 0.5f;
    KeepWobblin(1.0f / 30.0f);
    EXPECT_EQ(MirrorVertices(k)[1].pos.x, MirrorVertices(k)[0].pos.x);

    // Past 4 s the wobble ends with the panes upright, and a new hit counts.
    for (int frame = 0; frame < 200 && Wobbler != -1; ++frame) {
        KeepWobblin(1.0f / 30.0f);
        UpdateGlass(1.0f / 30.0f);
    }
    EXPECT_EQ(Wobbler, -1);
    EXPECT_EQ(fWobbleClock, 0.0f);
    for (int s = 0; s < data->strips(); ++s)
        for (int v = 0; v < 4; v += 2) {
            EXPECT_EQ(data->strip(s)[v + 1].pos.x, data->strip(s)[v].pos.x) << s;
            EXPECT_EQ(data->strip(s)[v + 1].pos.y, data->strip(s)[v].pos.y) << s;
        }
    Stadium_WobbleGlassPane(PaneIndex(2), 60.0f);
    EXPECT_EQ(Wobbler, PaneIndex(2));
}

TEST_F(GlassModule, AShortRingIsWrappedWithoutReadingOutside)
{
    // Two panes: four bars, fewer than the eight each side the wobble
    // reaches. Offsets wrap round the ring of three bars until they land on
    // a bar; each pane keeps the share of the last offset that reached it.
    Build(GlassArc(2, kRadius, kFrom, kStep, false));
    ASSERT_EQ(numbars, 4);
    Stadium_WobbleGlassPane(0, 300.0f);
    KeepWobblin(0.1f);
    const float a = (0.25f + (300.0f - 400.0f) / 2800.0f) * std::sin(2.0f * 3.1415f * 0.1f) * 3.9f / 4.0f;
    EXPECT_NEAR(HorizontalOffset(sortedbars[0].top, sortedbars[0].bottom), a, 2e-5f);
    EXPECT_NEAR(HorizontalOffset(sortedbars[2].top, sortedbars[2].bottom), a / 9.0f, 2e-5f);
    // Nothing but the fixture's own vertices moved off their posts.
    for (int s = 0; s < data->strips(); ++s)
        for (int v = 0; v < 4; ++v) {
            EXPECT_TRUE(std::isfinite(data->strip(s)[v].pos.x));
            EXPECT_EQ(data->strip(s)[v].pos.z, v % 2 ? kGlassTop : kGlassBottom);
        }
    // A pane number from nowhere wobbles within the ring too.
    for (int frame = 0; frame < 200 && Wobbler != -1; ++frame)
        KeepWobblin(0.1f);
    Stadium_WobbleGlassPane(5000, 300.0f);
    KeepWobblin(0.1f);
    EXPECT_EQ(Wobbler, 5000);
}

TEST_F(GlassModule, TheStreamsStartPlainAndTheChainDrawsEveryGlassStrip)
{
    Build(GlassArc(3, kRadius, kFrom, kStep, true));
    ASSERT_NE(pRGBAStream, nullptr);
    ASSERT_NE(pSTQStream, nullptr);
    // Colour (128, 128, 128) opaque; texture coordinates the vertex's own.
    for (int i = 0; i < 24; ++i) {
        float c[3];
        std::memcpy(c, pRGBAStream[i].w, 12);
        EXPECT_EQ(c[0], 128.0f);
        EXPECT_EQ(c[2], 128.0f);
        EXPECT_EQ(pRGBAStream[i].w[3], VERTEX_ALPHA_OPAQUE);
        float st[4];
        std::memcpy(st, pSTQStream[i].w, 16);
        const VertexDataNew& v = data->strip(i / 4)[i % 4];
        EXPECT_EQ(st[0], v.s);
        EXPECT_EQ(st[1], v.t);
        EXPECT_EQ(st[2], 1.0f);
        EXPECT_EQ(st[3], 1.0f);
    }
    // Seven quadwords a strip, then RET.
    ASSERT_NE(m_pDB, nullptr);
    for (int s = 0; s < 6; ++s) {
        SCOPED_TRACE(s);
        const uint32_t* q = m_pDB[7 * s].w;
        EXPECT_EQ(q[0], 0x10000002u);                   // CNT 2
        EXPECT_EQ(q[2], 0x01000101u);                   // STCYCL 1,1
        EXPECT_EQ(q[3], 0x6C028027u);                   // UNPACK 2 to 0x27
        const uint32_t* refs = m_pDB[7 * s + 3].w;
        EXPECT_EQ(refs[0], 0x4000000Cu);                // REFS 12: four vertices
        EXPECT_EQ(refs[1], dmaAddress(data->strip(s)));
        const uint32_t* rgba = m_pDB[7 * s + 4].w;
        EXPECT_EQ(rgba[0], 0x40000004u);
        EXPECT_EQ(rgba[1], dmaAddress(&pRGBAStream[4 * s]));
        EXPECT_EQ(rgba[2], 0x01000103u);                // STCYCL 3,1
        EXPECT_EQ(rgba[3], 0x6C04802Au);
        const uint32_t* stq = m_pDB[7 * s + 5].w;
        EXPECT_EQ(stq[1], dmaAddress(&pSTQStream[4 * s]));
        EXPECT_EQ(stq[3], 0x6C048029u);
        EXPECT_EQ(m_pDB[7 * s + 6].w[3], 0x14000000u);  // MSCAL 0
    }
    EXPECT_EQ(m_pDB[42].w[0], 0x60000000u);             // RET
}

float Word(const gentriDef* q, int i)
{
    float f;
    std::memcpy(&f, &q->w[i], 4);
    return f;
}

TEST_F(GlassModule, TheShimmerFollowsTheAngleBetweenCameraAndPane)
{
    Build(GlassArc(kPanes, kRadius, kFrom, kStep, true));
    // The camera looks square at pane 8 from inside the rink; the view is
    // the world, so the view normal is the pane's own.
    const int k = 8;
    const vert& facing = sortedbars[PaneIndex(k)];
    Dadi2PointCamera camera;
    bVector3 target(0.0f, 0.0f, 1.5f);
    bVector3 position(target.x - 5.0f * facing.normal.x, target.y - 5.0f * facing.normal.y, 1.5f);
    camera.SetPosition(&position);
    camera.SetTarget(&target);
    tBaseCameraController* controller = tCameraManager::GetCameraController();
    DadiCamera* savedCamera = controller->arCamera;
    controller->arCamera = &camera;
    const bMatrix4x4 savedW2V = DadiMatrixSystem::arW2V;
    DadiMatrixSystem::arW2V = bMatrix4x4{};
    DadiMatrixSystem::arW2V.m11 = DadiMatrixSystem::arW2V.m22 = DadiMatrixSystem::arW2V.m33 = 1.0f;
    DadiMatrixSystem::arW2V.m44 = 1.0f;

    UpdateGlass(1.0f / 60.0f);
    // 20 x cos^2 of the angle off square, the integer part.
    const struct {
        int pane;
        uint32_t strength;
    } cases[] = {{k, 20}, {k + 1, 19}, {k - 1, 19}, {k + 5, 16}, {k - 8, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pane);
        const vert& bar = sortedbars[PaneIndex(c.pane)];
        for (const gentriDef* rgba : {bar.topRGBA, bar.bottomRGBA, bar.twin->topRGBA, bar.twin->bottomRGBA})
            EXPECT_EQ(rgba->w[3], 0x3F800000u + c.strength);
        // The view normal's x and y x 2.5, plus 0.375 of the vertex's own
        // coordinates.
        EXPECT_NEAR(Word(bar.topSTQ, 0), 2.5f * bar.normal.x + 0.375f * bar.topVD->s, 1e-5f);
        EXPECT_NEAR(Word(bar.topSTQ, 1), 2.5f * bar.normal.y + 0.375f * bar.topVD->t, 1e-5f);
        EXPECT_NEAR(Word(bar.bottomSTQ, 1), 2.5f * bar.normal.y + 0.375f, 1e-5f);
        EXPECT_NEAR(Word(bar.twin->topSTQ, 0), 2.5f * bar.normal.x + 0.375f, 1e-5f);
        EXPECT_EQ(Word(bar.topSTQ, 2), 1.0f);
    }
    // Switched off, the streams stay as they are.
    bUpdateGlassTransparency = 0;
    DadiMatrixSystem::arW2V.m11 = -1.0f;
    UpdateGlass(1.0f / 60.0f);
    EXPECT_NEAR(Word(facing.topSTQ, 0), 2.5f * facing.normal.x, 1e-5f);
    bUpdateGlassTransparency = 1;

    DadiMatrixSystem::arW2V = savedW2V;
    controller->arCamera = savedCamera;
}

}  // namespace
