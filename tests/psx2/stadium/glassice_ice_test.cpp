// The ice: the arena's ice strips made flat and see-through, the three
// planes under them, and the planes' colours following the period clock.
#include <gtest/gtest.h>

#include <memory>

#include "Global/src/ai/Game.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/taskman/TaskMan.h"
#include "psx2/src/stadium/Ice.h"
#include "tests/psx2/stadium/glassice_fixtures.h"

using namespace glassice;

namespace {

// The starting heights are mostly off zero, above and below, so the flatness check cannot pass by
// leaving the vertices alone.
TEST(IceTransparency, EveryIceVertexIsLaidFlatWithTheGivenAlpha)
{
    StripData data({{0x1, 3, {Vertex(0, 0, 0.05f, 0, 0), Vertex(1, 0, -0.02f, 1, 0), Vertex(0, 1, 0.0f, 0, 1)}},
                    {0x0, 3, {Vertex(2, 0, 0.3f, 0, 0), Vertex(2, 1, 0.1f, 1, 0)}}});
    SubsetOver ice(iceGeo, data);
    // The second pass runs over vertices already changed by the first, so 130 has to replace 101
    // and not add to it.
    for (int alpha : {101, 130}) {
        SCOPED_TRACE(alpha);
        SetIceTransparency(alpha);
        for (int s = 0; s < 2; ++s)
            for (int v = 0; v < (s == 0 ? 3 : 2); ++v) {
                const VertexDataNew& vertex = data.strip(s)[v];
                EXPECT_EQ(vertex.pos.z, 0.0f);
                // The alpha sits in the low bits of the float 1.0, whose pattern is 0x3F800000:
                // 101 gives 0x3F800065 and 130 gives 0x3F800082.
                EXPECT_EQ(vertex.a, 0x3F800000u + static_cast<uint32_t>(alpha));
                EXPECT_EQ(vertex.texw, 0x3F800000u + static_cast<uint32_t>(alpha));
                EXPECT_EQ(vertex.pos.x, s == 0 ? (v == 1 ? 1.0f : 0.0f) : 2.0f);
            }
    }
    // No ice subset: nothing to do.
    stadiumSubSet none = iceGeo;
    // The whole subset was copied above and goes back before the fixture object over it is
    // destroyed.
    iceGeo.m_pData = nullptr;
    SetIceTransparency(101);
    iceGeo = none;
}

// Each test gets freshly built planes. A test may also clean up by itself, so the cleanup in
// TearDown has to accept planes that are already gone.
class IcePlanes : public ::testing::Test {
protected:
    void SetUp() override { CreateIcePlaneGeometry(); }
    void TearDown() override { CleanupIcePlaneGeometry(); }

    // Indices are not checked here; the caller keeps them within the planes and needs the strips
    // to exist.
    static const VertexDataNew& At(int plane, int strip, int vertex)
    {
        return icePlanes[plane].iceStripGeo[strip][vertex];
    }
};

TEST_F(IcePlanes, ThreePlanesCoverTheRinkBelowTheIce)
{
    ASSERT_EQ(bIcePlaneInitialized, 1);
    const struct {
        int plane;
        float colour;
        eALPHA_MODE blend;
        float uScale, vScale, z;
        int texture;
    } planes[] = {
        {ICE_INDEX_CLOUD, 75.0f, ALPHA_ADDITIVE, 1.0f, 2.0f, -0.013f, 0},
        {ICE_INDEX_SCRATCH, 124.0f, ALPHA_ADDITIVE, 4.0f, 8.0f, -0.012f, 1},
        {ICE_INDEX_OBSCURE, 127.5f, ALPHA_NORMAL, 4.0f, 8.0f, -0.062f, 2},
    };
    for (const auto& p : planes) {
        SCOPED_TRACE(p.plane);
        EXPECT_EQ(icePlanes[p.plane].blendMode, p.blend);
        EXPECT_EQ(icePlanes[p.plane].nTexIndex, p.texture);
        for (int c = 0; c < ICE_PLANE_STRIPS; ++c) {
            // Stops the test before At reads through a null strip.
            ASSERT_NE(icePlanes[p.plane].iceStripGeo[c], nullptr);
            for (int v = 0; v < ICE_PLANE_STRIP_VERTICES; ++v) {
                const VertexDataNew& vertex = At(p.plane, c, v);
                // Vertices come in pairs across the strip, even on the left edge and odd on the
                // right. Vertex 7 is row 3, right side; in strip 3 that is x = 4 x 1.1102858 -
                // 11.658 = -7.217 and y = 3 x 2.286 - 27.432 = -20.574.
                const int row = v / 2, side = v % 2;
                EXPECT_FLOAT_EQ(vertex.pos.x, static_cast<float>(c + side) * 1.1102858f - 11.658f);
                EXPECT_FLOAT_EQ(vertex.pos.y, static_cast<float>(row) * 2.286f - 27.432f);
                EXPECT_EQ(vertex.pos.z, p.z);
                // A zero w leaves the no-triangle bit clear, so no vertex restarts the strip.
                EXPECT_EQ(vertex.pos.w, 0u);
                EXPECT_FLOAT_EQ(vertex.s, static_cast<float>(c + side) * p.uScale / 22.0f);
                EXPECT_FLOAT_EQ(vertex.t, static_cast<float>(row) * p.vScale / 25.0f);
                EXPECT_EQ(vertex.q, 1.0f);
                EXPECT_EQ(vertex.r, p.colour);
                EXPECT_EQ(vertex.b, p.colour);
                EXPECT_EQ(vertex.a, 0x3F80007Fu);
            }
        }
    }
    // From board to board, end to end.
    EXPECT_NEAR(At(0, 20, 49).pos.x, 11.658f, 1e-4f);
    // Vertex 49 is row 24, and 24 x 2.286 = 54.864, twice 27.432.
    EXPECT_NEAR(At(0, 20, 49).pos.y, 27.432f, 1e-4f);
    CleanupIcePlaneGeometry();
    EXPECT_EQ(bIcePlaneInitialized, 0);
    for (const IcePlaneDesc& plane : icePlanes)
        for (VertexDataNew* strip : plane.iceStripGeo)
            EXPECT_EQ(strip, nullptr);
}

TEST_F(IcePlanes, ResettingSetsColourAndAlpha)
{
    // Colours are given on a 0 to 255 scale and stored halved as floats, so 91 becomes 45.5 with
    // its fraction kept. This call also sets the alpha, to 64.
    ResetIcePlaneRGB(ICE_INDEX_CLOUD, 91);
    EXPECT_EQ(At(0, 3, 7).g, 45.5f);
    EXPECT_EQ(At(0, 3, 7).a, 0x3F800040u);
    ResetIcePlaneRGBA(ICE_INDEX_OBSCURE, 40, 121);
    EXPECT_EQ(At(2, 20, 0).r, 20.0f);
    EXPECT_EQ(At(2, 20, 0).a, 0x3F800000u + 60u);   // halved toward zero
    // Planes that do not exist are left alone.
    ResetIcePlaneRGB(3, 10);
    // Together with 3 this tries the index just past each end of the plane array.
    ResetIcePlaneRGB(-1, 10);
    EXPECT_EQ(At(1, 0, 0).r, 124.0f);
}

// A match with its period clock while it lives.
class PeriodClock {
public:
    // The old globals are saved before the match is made, because making it replaces the game
    // clock. That new clock is remembered, and only then does clock_ take its place.
    PeriodClock(float length, bool countDown)
        : clock_(length, 0.0f, -1.0f, nTS_INGAME, nullptr, true), savedClock_(tGame::pGameClock),
          savedGame_(pTheGame)
    {
        clock_.m_fPeriodLen = length;
        clock_.m_bCountDown = countDown ? 1 : 0;
        match_ = std::make_unique<tNormalGame>();
        matchClock_ = tGame::pGameClock;
        pTheGame = match_.get();
        tGame::pGameClock = &clock_;
    }
    ~PeriodClock()
    {
        // The match frees its own clock.
        tGame::pGameClock = matchClock_;
        pTheGame = savedGame_;
        match_.reset();
        tGame::pGameClock = savedClock_;
    }
    // The global clock pointer refers to a member of this object, and a copy would restore the
    // globals a second time.
    PeriodClock(const PeriodClock&) = delete;
    PeriodClock& operator=(const PeriodClock&) = delete;

    tGameClock& clock() { return clock_; }

private:
    tGameClock clock_;
    tGameClock* savedClock_;
    tGame* savedGame_;
    tGameClock* matchClock_ = nullptr;
    std::unique_ptr<tNormalGame> match_;
};

TEST_F(IcePlanes, ThePlanesDarkenAsThePeriodRunsDown)
{
    PeriodClock period(1200.0f, true);
    const struct {
        float counter;
        float cloud, scratch;
        uint32_t obscureAlpha;
    } ramp[] = {
        {1200.0f, 35.0f, 0.0f, 10},          // the face-off: 70, 0, alpha 20
        {900.0f, 38.5f, 31.5f, 35},          // a quarter: 77, 63, alpha 70
        {600.0f, 42.5f, 63.5f, 60},          // half: 85, 127, alpha 120
        {0.0f, 50.0f, 127.5f, 110},          // the siren: 100, 255, alpha 220
        {-30.0f, 50.0f, 127.5f, 110},        // a clock run past its end stays at the end
    };
    for (const auto& r : ramp) {
        SCOPED_TRACE(r.counter);
        // The counter is set directly while the frame time stays the same, so the colours must
        // come from the clock's position and not from accumulated steps.
        period.clock().counter = r.counter;
        UpdateIcePlanes(1.0f / 60.0f);
        EXPECT_EQ(At(ICE_INDEX_CLOUD, 10, 10).r, r.cloud);
        EXPECT_EQ(At(ICE_INDEX_CLOUD, 10, 10).a, 0x3F800040u);
        EXPECT_EQ(At(ICE_INDEX_SCRATCH, 0, 49).g, r.scratch);
        // This plane stays black under normal blending, so its alpha alone carries the change.
        EXPECT_EQ(At(ICE_INDEX_OBSCURE, 5, 5).b, 0.0f);
        EXPECT_EQ(At(ICE_INDEX_OBSCURE, 5, 5).a, 0x3F800000u + r.obscureAlpha);
    }
}

TEST_F(IcePlanes, ACountUpClockHoldsTheMiddleAndNoMatchChangesNothing)
{
    {
        // The inner scope puts the old clock and match back before the second half. At 100 of 1200
        // a running ramp would give cloud 72 or 97, not the 85 expected here.
        PeriodClock period(1200.0f, false);
        period.clock().counter = 100.0f;
        UpdateIcePlanes(1.0f / 60.0f);
        EXPECT_EQ(At(ICE_INDEX_CLOUD, 0, 0).r, 42.5f);      // 85
        EXPECT_EQ(At(ICE_INDEX_SCRATCH, 0, 0).r, 63.5f);    // 127
        EXPECT_EQ(At(ICE_INDEX_OBSCURE, 0, 0).a, 0x3F800000u + 60u);   // alpha 120
    }
    // Rebuilding brings back the starting colour 75 in place of 42.5, so a write made without a
    // match would show.
    CleanupIcePlaneGeometry();
    CreateIcePlaneGeometry();
    tGame* saved = pTheGame;
    pTheGame = nullptr;
    UpdateIcePlanes(1.0f / 60.0f);
    pTheGame = saved;
    EXPECT_EQ(At(ICE_INDEX_CLOUD, 0, 0).r, 75.0f);
    // Kept empty on purpose: the ramp restarts with the period's clock.
    ResetIceToCleanState();
    EXPECT_EQ(At(ICE_INDEX_CLOUD, 0, 0).r, 75.0f);
}

}  // namespace
