// The test disc's checks: every animation the body-check tables and the
// linked checks play is on the disc, long enough to reach the end of its
// impact window before the link frames, and the two halves of each linked
// check are authored in one space, the thrower where the check says.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "Global/src/ai/player.h"
#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/animation/animlist.h"
#include "tests/Global/ai/DiscAnimationsFixture.h"
#include "tools/mkdisc/AnimationFiles.h"
#include "tools/mkdisc/SkaterAnimations.h"

namespace {

class CheckDiscRows : public DiscAnimationsTest {
protected:
    // The skater's joint matrices at a frame of an animation.
    void Pose(DadiAnimSkeletonQ* a, float frame, bMatrix4x4* m)
    {
        PoseAt(a, skater, frame, m);
    }
    static bVector2 RootAt(DadiAnimSkeletonQ* a, float frame)
    {
        bVector2 p;
        a->GetRootTranslation(&p, frame);
        return p;
    }
};

TEST_F(CheckDiscRows, EveryCheckReachesTheEndOfItsImpactWindowBeforeItLinks)
{
    const tBodyCheckGlue* tables[] = {gRegularBodyChecks, gStandingBodyChecks, gBoardBodyChecks,
                                      gGoalieCreaseBodyChecks, gGoalieCreaseFarChecks};
    for (const tBodyCheckGlue* table : tables) {
        for (int q = 0; q < NUM_BODY_CHECK_QUADRANTS; ++q) {
            for (int anim : {table[q].aniPhaseLeft, table[q].aniPhaseRight}) {
                SCOPED_TRACE(AnimIndexName(anim));
                DadiAnimSkeletonQ* a = Row(anim);
                ASSERT_NE(a, nullptr);
                EXPECT_TRUE(a->KeysCoverInterval());
                EXPECT_EQ(animLink[anim][ALC_PLAY_DESCRIPTOR], PD_LINK);
                // A window to the end of the animation is the goalie's:
                // his check starts 2.5 frames in and must still play.
                const float window = table[q].impactRangeEnd < 1000.0f ? table[q].impactRangeEnd : 2.5f;
                EXPECT_GE(a->Interval.end, window + biped::kLinkFrames);
            }
        }
    }
}

TEST_F(CheckDiscRows, EachCheckIsAMotionOfItsOwn)
{
    // The check rows have names of their own on the disc, and no two of
    // them share their length, their track and their pose half-way.
    const int rows[] = {ANM_CROSSCHECK_1200_PHASE_L, ANM_CROSSCHECK_1200_PHASE_R, ANM_BODYCHECK_0900_PHASE_L,
                        ANM_BODYCHECK_0900_PHASE_R,  ANM_BODYCHECK_0300_PHASE_L,  ANM_BODYCHECK_0300_PHASE_R,
                        ANM_CROSSCHECK_STANDING,     ANM_BOARDCHECK_1200,         ANM_BOARDCHECK_0900,
                        ANM_BOARDCHECK_0300,         ANM_GCHECK_FORWARDS,         ANM_GCHECK_GLOVE_SIDE,
                        ANM_GCHECK_BLOCKER_SIDE,     ANM_GCHECK_DIVE_FORWARDS};
    std::set<std::string> names;
    for (int row : rows) {
        EXPECT_TRUE(names.insert(AnimRowAnimName(row)).second) << AnimIndexName(row);
        ASSERT_NE(Row(row), nullptr);
    }
    for (size_t i = 0; i < std::size(rows); ++i) {
        for (size_t j = i + 1; j < std::size(rows); ++j) {
            DadiAnimSkeletonQ* a = Row(rows[i]);
            DadiAnimSkeletonQ* b = Row(rows[j]);
            float apart = std::fabs(a->Interval.end - b->Interval.end);
            for (float t : {0.3f, 0.6f, 1.0f}) {
                const bVector2 pa = RootAt(a, t * a->Interval.end), pb = RootAt(b, t * b->Interval.end);
                apart = std::max({apart, std::fabs(pa.x - pb.x), std::fabs(pa.y - pb.y)});
            }
            bMatrix4x4 ma[kBipedJoints], mb[kBipedJoints];
            Pose(a, 0.5f * a->Interval.end, ma);
            Pose(b, 0.5f * b->Interval.end, mb);
            for (int n : {4, 7, 9, 16, 25})
                apart = std::max({apart, std::fabs(ma[n].m41 - mb[n].m41), std::fabs(ma[n].m42 - mb[n].m42),
                                  std::fabs(ma[n].m43 - mb[n].m43)});
            EXPECT_GT(apart, 0.01f) << AnimIndexName(rows[i]) << " moves as " << AnimIndexName(rows[j]);
        }
    }
}

TEST_F(CheckDiscRows, TheLinkedHalvesShareOneSpace)
{
    struct Case {
        int thrower, receiver;
        float startX, startY;   // the thrower from the receiver at the start
    };
    const Case cases[] = {
        {ANM_THROW_HIPCHECK_0300, ANM_RECEIVE_HIPCHECK_0300, 0.0f, kHipCheckThrowerStartY},
        {ANM_THROW_HIPCHECK_0900, ANM_RECEIVE_HIPCHECK_0900, 0.0f, -kHipCheckThrowerStartY},
        {ANM_GRAB_FROM_BEHIND_0300, ANM_RECEIVE_GRAB_FROM_BEHIND_0300, -1.1f, 0.0f},
        {ANM_GRAB_FROM_BEHIND_0900, ANM_RECEIVE_GRAB_FROM_BEHIND_0900, -1.1f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AnimIndexName(c.thrower));
        DadiAnimSkeletonQ* t = Row(c.thrower);
        DadiAnimSkeletonQ* r = Row(c.receiver);
        ASSERT_NE(t, nullptr);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(t->Interval.end, r->Interval.end);
        EXPECT_EQ(animLink[c.thrower][ALC_MOVEMENT_STATE], MS_PLAYBACK_LINKED);
        EXPECT_EQ(animLink[c.receiver][ALC_MOVEMENT_STATE], MS_PLAYBACK);
        const bVector2 t0 = RootAt(t, 0.0f), r0 = RootAt(r, 0.0f);
        EXPECT_NEAR(t0.x - r0.x, c.startX, 1e-4f);
        EXPECT_NEAR(t0.y - r0.y, c.startY, 1e-4f);
        // They come together without passing through each other.
        float closest = 100.0f;
        for (float f = 0.0f; f <= t->Interval.end; f += 1.0f) {
            const bVector2 a = RootAt(t, f), b = RootAt(r, f);
            const float gap = std::hypot(a.x - b.x, a.y - b.y);
            EXPECT_GT(gap, 0.35f) << f;
            closest = std::min(closest, gap);
        }
        EXPECT_LT(closest, std::hypot(c.startX, c.startY) - 0.2f);
    }
}

}  // namespace
