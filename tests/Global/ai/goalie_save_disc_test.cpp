// The test disc's goalie smothers, reactions, passes and celebrations: every
// row of their tables is an animation of its own, each action frame comes
// before the link point, the smother puts the glove on the ice ahead (and to
// its side) at the frame the smother counts on, and the hard hit leaves him
// sitting.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Global/src/ai/goalie.h"
#include "Global/src/animation/animlist.h"
#include "tests/Global/ai/DiscAnimationsFixture.h"

namespace {

constexpr int kLFinger0 = 18;
constexpr int kPelvis = 1;

class GoalieActionDiscTest : public DiscAnimationsTest {
protected:
    // Where a joint is at a frame, in the animation's own space: the ice at
    // z = 0, looking along +x, the root track not applied.
    bVector3 JointAt(DadiAnimSkeletonQ* a, float frame, int joint)
    {
        bMatrix4x4 m[kBipedJoints];
        PoseAt(a, goalie, frame, m);
        return bVector3(m[joint].m41, m[joint].m42, m[joint].m43);
    }
    // The frame the animation reaches its link point, played as the rows
    // play it at 60 frames a second.
    float LinkFrame(DadiAnimSkeletonQ* a, int row)
    {
        tAnimInfo info;
        info.PlayDescriptor = static_cast<tPlayDescriptor>(animLink[row][ALC_PLAY_DESCRIPTOR]);
        info.fTscale = animScale[row] * 30.0f / a->Interval.end;
        tAnimation play;
        play.pAnimInfo = &info;
        for (int step = 0; step < 600; ++step)
            if (play.UpdateT(1.0f / 60.0f) == ANIMT_LINK_POINT)
                return play.fPrevTvalue * a->Interval.end;
        return -1.0f;
    }
};

struct ActionRow {
    eAnimIndex row;
    float frame;  // the frame the code acts at
};

TEST_F(GoalieActionDiscTest, EveryRowPlaysItsOwnAnimationAndActsBeforeItsLinkPoint)
{
    const ActionRow rows[] = {
        {static_cast<eAnimIndex>(RdySmothers[0].anim), RdySmothers[0].frame},
        {static_cast<eAnimIndex>(RdySmothers[1].anim), RdySmothers[1].frame},
        {static_cast<eAnimIndex>(RdySmothers[2].anim), RdySmothers[2].frame},
        {ANM_SMOTHER_BUT_ASS, 0.0f}, {ANM_SMOTHER_IDLE_TO_RDY, 0.0f},
        {ANM_GPASS_GLOVE_SIDE, 3.0f}, {ANM_GPASS_MIDDLE, 3.0f}, {ANM_GPASS_BLOCKER_SIDE, 3.0f},
        {ANM_GSMOTHERPASS_GLOVE_SIDE, 8.0f}, {ANM_GSMOTHERPASS_MIDDLE, 8.0f},
        {ANM_GSMOTHERPASS_BLOCKER_SIDE, 8.0f},
        {ANM_RDYRDY_HIT_SMALL_FRONT, 0.0f}, {ANM_RDYRDY_HIT_SMALL_GLOVE_SIDE, 0.0f},
        {ANM_RDYRDY_HIT_SMALL_BEHIND, 0.0f}, {ANM_RDYRDY_HIT_SMALL_BLOCKER_SIDE, 0.0f},
        {ANM_RDYRDY_HIT_MED_FRONT, 0.0f}, {ANM_RDYRDY_HIT_MED_GLOVE_SIDE, 0.0f},
        {ANM_RDYRDY_HIT_MED_BEHIND, 0.0f}, {ANM_RDYRDY_HIT_MED_BLOCKER_SIDE, 0.0f},
        {ANM_RDYRDY_HIT_LARGE_FRONT, 0.0f}, {ANM_RDY_TO_PAS, 0.0f}, {ANM_RDY_CELEBRATE_GOAL, 0.0f},
        {ANM_RDY_LAMENT_GOAL, 0.0f}, {ANM_RDY_LAMENT_GOAL2, 0.0f}, {ANM_RDY_LAMENT_GOAL3, 0.0f},
        {ANM_RDY_LAMENT_GOAL4, 0.0f},
    };
    for (const ActionRow& c : rows) {
        SCOPED_TRACE(AnimIndexName(c.row));
        DadiAnimSkeletonQ* a = Row(c.row);
        ASSERT_NE(a, nullptr);
        if (animLink[c.row][ALC_PLAY_DESCRIPTOR] != PD_LINK)
            continue;
        const float link = LinkFrame(a, c.row);
        ASSERT_GT(link, 0.0f);
        EXPECT_GT(link, c.frame + 1.0f);
    }
    // The idles loop.
    for (eAnimIndex row : {ANM_SMOTHER_IDLE, ANM_PAS_IDLE})
        EXPECT_NE(Row(row), nullptr) << AnimIndexName(row);
}

TEST_F(GoalieActionDiscTest, TheSmotherPutsTheGloveOnTheIceAheadAndToItsSideAtItsFrame)
{
    struct Case {
        int entry;
        int side;  // +1 his glove side (left), -1 his blocker side, 0 ahead
    };
    for (const Case c : {Case{0, 0}, Case{1, -1}, Case{2, 1}}) {
        SCOPED_TRACE(c.entry);
        DadiAnimSkeletonQ* a = Row(RdySmothers[c.entry].anim);
        ASSERT_NE(a, nullptr);
        const bVector3 start = JointAt(a, 0.0f, kLFinger0);
        const bVector3 down = JointAt(a, RdySmothers[c.entry].frame, kLFinger0);
        EXPECT_LT(down.z, 0.3f);
        EXPECT_LT(down.z, start.z - 0.3f);
        EXPECT_GT(down.x, c.side == 0 ? 0.2f : 0.0f);
        // To a side the glove reaches across to it; ahead it stays in front.
        const bVector3 ahead = JointAt(Row(RdySmothers[0].anim), RdySmothers[0].frame, kLFinger0);
        if (c.side != 0) {
            EXPECT_GT((down.y - ahead.y) * c.side, 0.15f);
        }
        // The smother's own push slides him to the puck: the animation stays put.
        bVector2 root(1.0f, 1.0f);
        a->GetRootTranslation(&root, a->Interval.end);
        EXPECT_NEAR(root.x, 0.0f, 1e-3f);
        EXPECT_NEAR(root.y, 0.0f, 1e-3f);
    }
}

TEST_F(GoalieActionDiscTest, AHardHitSitsHimDownWhereTheSmallOnesOnlyStaggerHim)
{
    DadiAnimSkeletonQ* large = Row(ANM_RDYRDY_HIT_LARGE_FRONT);
    DadiAnimSkeletonQ* small = Row(ANM_RDYRDY_HIT_SMALL_FRONT);
    ASSERT_NE(large, nullptr);
    ASSERT_NE(small, nullptr);
    const float sitting = JointAt(large, large->Interval.end, kPelvis).z;
    const float standing = JointAt(small, small->Interval.end, kPelvis).z;
    EXPECT_LT(sitting, standing - 0.3f);
    // Hit from the front, he is pushed back.
    bVector2 back(0.0f, 0.0f);
    large->GetRootTranslation(&back, large->Interval.end);
    EXPECT_LT(back.x, -0.2f);
}

}  // namespace
