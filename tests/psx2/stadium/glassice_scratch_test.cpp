// Skate scratches: the factory's 100 lines and their life from drawing to
// fading to unused, the points a skater's animation adds, and the lines
// the scratch program draws on the GS.
#include <gtest/gtest.h>

#include <vector>

#include "Global/src/animation/Animation.h"
#include "Global/src/phobject/PhysicsBiped.h"
#include "psx2/src/stadium/Scratches.h"

namespace {

// The factory is one global shared by the tests, so it is reset on both sides of each: lines taken
// in one test can neither use up the hundred in the next nor stay active after the last.
class ScratchLines : public ::testing::Test {
protected:
    void SetUp() override { g_scratchFactory.Reset(); }
    void TearDown() override { g_scratchFactory.Reset(); }

    static int Count(const bTList<scratchStrip>& list)
    {
        int n = 0;
        for (scratchStrip* s = list.GetFirst(); s != nullptr; s = list.GetNextOf(s))
            ++n;
        return n;
    }
};

TEST_F(ScratchLines, AtMostAHundredLinesAreInUse)
{
    EXPECT_EQ(Count(g_scratchFactory.m_unusedStripList), MAX_SCRATCH_STRIPS);
    std::vector<scratchStrip*> taken;
    // Taking every line without finishing any empties the unused list, so the next take has
    // nothing to give and returns null.
    for (int i = 0; i < MAX_SCRATCH_STRIPS; ++i) {
        scratchStrip* line = g_scratchFactory.TakeLine();
        ASSERT_NE(line, nullptr) << i;
        EXPECT_EQ(line->m_uState, SCRATCH_DRAWING);
        EXPECT_EQ(line->m_nStripPointCount, 0);
        taken.push_back(line);
    }
    EXPECT_EQ(g_scratchFactory.TakeLine(), nullptr);
    EXPECT_EQ(Count(g_scratchFactory.m_activeStripList), MAX_SCRATCH_STRIPS);
    // One line finished and faded is free again.
    ScratchFactory::FinishLine(taken[40]);
    // Two updates are needed. The first only turns the finished line to fading and gives it the
    // full 10 s, so its own 0.1 s is not counted; the second takes 10.5 s off that and frees it.
    g_scratchFactory.UpdateAllActiveLines(0.1f);
    g_scratchFactory.UpdateAllActiveLines(10.5f);
    EXPECT_EQ(taken[40]->m_uState, SCRATCH_UNUSED);
    // The other 99 lines are still being drawn, so this one is the only line to be had, and the
    // take after it fails again.
    EXPECT_EQ(g_scratchFactory.TakeLine(), taken[40]);
    EXPECT_EQ(g_scratchFactory.TakeLine(), nullptr);
}

TEST_F(ScratchLines, PointsAreTheTwoEdgesInMillimetresAndALineHoldsTwenty)
{
    scratchStrip* line = g_scratchFactory.TakeLine();
    bVector3 side(0.0f, 1.0f, 0.0f);
    for (int i = 0; i < MAX_SCRATCH_POINTS; ++i) {
        bVector3 pos(1.0f + 0.5f * static_cast<float>(i), -2.0f, 0.0f);
        ASSERT_TRUE(g_scratchFactory.AddPoint(pos, side, SCRAPE_NORMAL, line, 0)) << i;
    }
    bVector3 pos(0.0f, 0.0f, 0.0f);
    // A full line refuses the twenty-first point and keeps its count, so the caller has to start
    // another line.
    EXPECT_FALSE(g_scratchFactory.AddPoint(pos, side, SCRAPE_NORMAL, line, 0));
    EXPECT_EQ(line->m_nStripPointCount, MAX_SCRATCH_POINTS);
    // The caller's direction is not scaled.
    EXPECT_EQ(side.y, 1.0f);
    // The point (1, -2) gives x 1000 and y -2000 plus and minus 12 mm along the side direction.
    // The last point has i = 19, so its x is 1 + 0.5 x 19 = 10.5 m.
    const int16_t first[4] = {1000, -1988, 1000, -2012};
    const int16_t last[4] = {10500, -1988, 10500, -2012};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(line->m_triStripPosComponent[c], first[c]) << c;
        // A point fills four components, x and y for each edge, so the twentieth starts at 4 x 19
        // = 76.
        EXPECT_EQ(line->m_triStripPosComponent[76 + c], last[c]) << c;
    }
    // Far off the rink the coordinates hold at the 16-bit range.
    scratchStrip* far = g_scratchFactory.TakeLine();
    // 40 m is 40000 mm, past what 16 bits can hold; without the clamp the coordinate would wrap to
    // the other side of the rink.
    bVector3 out(40.0f, -40.0f, 0.0f);
    ASSERT_TRUE(g_scratchFactory.AddPoint(out, side, SCRAPE_NORMAL, far, 0));
    EXPECT_EQ(far->m_triStripPosComponent[0], 32767);
    EXPECT_EQ(far->m_triStripPosComponent[1], -32768);
}

TEST_F(ScratchLines, AFinishedLineFadesOverTenSecondsThenIsFree)
{
    scratchStrip* line = g_scratchFactory.TakeLine();
    ScratchFactory::FinishLine(line);
    EXPECT_EQ(line->m_uState, SCRATCH_FINISHED);
    // A new line has no time left: it starts fading at its next update.
    g_scratchFactory.UpdateAllActiveLines(1.0f / 60.0f);
    EXPECT_EQ(line->m_uState, SCRATCH_FADING);
    // The time is set rather than counted down here, so it can be compared exactly.
    EXPECT_EQ(line->m_fTimeRemaining, 10.0f);
    g_scratchFactory.UpdateAllActiveLines(9.9f);
    EXPECT_EQ(line->m_uState, SCRATCH_FADING);
    EXPECT_NEAR(line->m_fTimeRemaining, 0.1f, 1e-5f);
    g_scratchFactory.UpdateAllActiveLines(0.2f);
    EXPECT_EQ(line->m_uState, SCRATCH_UNUSED);
    EXPECT_EQ(Count(g_scratchFactory.m_activeStripList), 0);
    EXPECT_EQ(Count(g_scratchFactory.m_unusedStripList), MAX_SCRATCH_STRIPS);
    // A freed line joins the end of the unused list.
    EXPECT_EQ(g_scratchFactory.m_unusedStripList.GetLast(), line);

    // Taken again, the line keeps the time its fading left (a little below
    // zero), so finishing it fades it at the next update again.
    for (int i = 0; i < MAX_SCRATCH_STRIPS - 1; ++i)
        g_scratchFactory.TakeLine();
    // Lines are taken from the front, so the other 99 have to go before this one comes up.
    ASSERT_EQ(g_scratchFactory.TakeLine(), line);
    // 10 - 9.9 - 0.2 leaves -0.1, and taking the line does not clear it.
    EXPECT_NEAR(line->m_fTimeRemaining, -0.1f, 1e-5f);
    ScratchFactory::FinishLine(line);
    g_scratchFactory.UpdateAllActiveLines(0.0f);
    EXPECT_EQ(line->m_uState, SCRATCH_FADING);
}

// A skater on the ice, standing at (2, 3) facing +x, playing one animation.
class Skater : public ScratchLines {
protected:
    void SetUp() override
    {
        ScratchLines::SetUp();
        biped = new tPhysicsBiped(SKATER);
        biped->WorldMatrix->m41 = 2.0f;
        biped->WorldMatrix->m42 = 3.0f;
        // The second row is his sideways axis, here +y, along which the line's two edges are set
        // apart.
        biped->WorldMatrix->m21 = 0.0f;
        biped->WorldMatrix->m22 = 1.0f;
        biped->WorldMatrix->m23 = 0.0f;
        // The feet stand 0.15 m to either side of him, which puts the left at y = 3.15 and the
        // right at y = 2.85.
        biped->JointMatrixBuffers[biped->nJointBufferIndexT1][eBJI_L_Foot].m42 = 0.15f;
        biped->JointMatrixBuffers[biped->nJointBufferIndexT1][eBJI_R_Foot].m42 = -0.15f;
        biped->pAnimations[0]->pAnimInfo = &info;
        data = PlayerScratchData{};
    }
    void TearDown() override
    {
        // The animation info is a member of the fixture, not the biped's own, so it is detached
        // before the biped is deleted.
        biped->pAnimations[0]->pAnimInfo = nullptr;
        delete biped;
        // Cleared here rather than in the test that sets it, so a failed assertion there cannot
        // leave it on.
        bHumanOnly = 0;
        ScratchLines::TearDown();
    }
    void Play(eAnimIndex anim, int updates)
    {
        info.eAnimId = anim;
        for (int i = 0; i < updates; ++i)
            UpdateScratchForPlayer(&data, biped);
    }

    tAnimInfo info;
    tPhysicsBiped* biped = nullptr;
    PlayerScratchData data{};
};

TEST_F(Skater, ATurnCutsALineThatCarriesOnInTheNextLine)
{
    Play(ANM_TURN_R, 1);
    EXPECT_EQ(data.pStripCurrent[SS_RIGHT], nullptr) << "a point every second update";
    Play(ANM_TURN_R, 1);
    scratchStrip* first = data.pStripCurrent[SS_RIGHT];
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_nStripPointCount, 1);
    EXPECT_EQ(data.pStripCurrent[SS_LEFT], nullptr);
    // The right foot's centre, with the line's edges 12 mm to either side.
    EXPECT_NEAR(first->m_triStripPosComponent[0], 2000, 1);
    EXPECT_NEAR(first->m_triStripPosComponent[1], 2862, 1);
    EXPECT_NEAR(first->m_triStripPosComponent[2], 2000, 1);
    EXPECT_NEAR(first->m_triStripPosComponent[3], 2838, 1);

    // Forty updates in all make 20 points. The first line takes 19, and the second opens with a
    // copy of the 19th before adding the 20th, so it holds 2 while the foot's total is 20.
    Play(ANM_TURN_R, 38);
    EXPECT_EQ(first->m_nStripPointCount, SCRATCH_POINTS_PER_LINE);
    EXPECT_EQ(first->m_uState, SCRATCH_FINISHED);
    scratchStrip* second = data.pStripCurrent[SS_RIGHT];
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_EQ(second->m_nStripPointCount, 2);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(second->m_triStripPosComponent[c], first->m_triStripPosComponent[4 * 18 + c]);
    EXPECT_EQ(data.nPointCount[SS_RIGHT], 20);

    // Skating straight finishes it (at the next counted update).
    Play(ANM_SKATE, 2);
    EXPECT_EQ(data.pStripCurrent[SS_RIGHT], nullptr);
    EXPECT_EQ(second->m_uState, SCRATCH_FINISHED);
    EXPECT_EQ(data.nPointCount[SS_RIGHT], 0);
}

TEST_F(Skater, EachAnimationCutsWithItsSkates)
{
    const struct {
        const char* name;
        eAnimIndex anim;
        float speed;
        bool left, right;
    } cases[] = {
        {"turn left", ANM_TURN_L, 0.0f, true, false},
        {"stop right", ANM_STOP_R, 0.0f, false, true},
        {"inline left turbo", ANM_INLINE_L_TURBO, 0.0f, true, false},
        {"push off, moving", ANM_ACCELERATE_WP, 3.0f, true, true},
        {"push off, standing", ANM_ACCELERATE_WP, 0.0f, false, false},
        {"skating backwards", ANM_SKATEBACKWARDS, 5.0f, false, false},
        {"anything else", ANM_STAND, 0.0f, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The factory and the skater's data are reset together, since the data would otherwise
        // still point at lines the factory has taken back.
        g_scratchFactory.Reset();
        data = PlayerScratchData{};
        biped->Current().fSpeed = c.speed;
        // Two updates are the fewest that lay a point.
        Play(c.anim, 2);
        EXPECT_EQ(data.pStripCurrent[SS_LEFT] != nullptr, c.left);
        EXPECT_EQ(data.pStripCurrent[SS_RIGHT] != nullptr, c.right);
    }
}

TEST_F(Skater, WhenAllLinesAreTakenSkatesDrawNothing)
{
    // The lines are dropped without being finished, so none can fade and come free during the
    // test.
    while (g_scratchFactory.TakeLine() != nullptr) {
    }
    Play(ANM_TURN_L, 4);
    EXPECT_EQ(data.pStripCurrent[SS_LEFT], nullptr);
    bHumanOnly = 1;
    // With lines free again, only the flag can keep the skate from drawing.
    g_scratchFactory.Reset();
    data = PlayerScratchData{};
    Play(ANM_TURN_L, 4);
    EXPECT_EQ(data.pStripCurrent[SS_LEFT], nullptr) << "a computer player, with only pads scratching";
}

}  // namespace
