// The test disc's one-timer, loose-puck and deflection rows, as the game's
// own tables name them: each its own animation, long enough that every
// frame the tables act at comes before the link frames, with the blade and
// the puck joint together on the ice out in front of him there.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Global/src/ai/skater.h"
#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/animation/animlist.h"
#include "tests/Global/ai/DiscAnimationsFixture.h"

namespace {

constexpr int kStickJoint = 31;
constexpr int kPuckJoint = 32;

// A row and a frame its table acts at.
struct Moment {
    int row;
    float frame;
    const char* table;
};

std::vector<Moment> TableMoments()
{
    std::vector<Moment> m;
    for (const tOnetimerGlue& r : BigWindupStates)
        m.push_back({r.Left, r.ReleaseFrame, "big windup"});
    for (const tOnetimerGlue& r : SmallWindupStates) {
        m.push_back({r.Left, r.PickupFrame, "small windup pickup"});
        m.push_back({r.Left, r.ReleaseFrame, "small windup release"});
    }
    for (const tOnetimerGlue& r : DeflectionStates)
        m.push_back({r.Left, r.ReleaseFrame, "in-close stab"});
    for (const tOneTimeLoosePuckGlue& r : OneTimeLoosePuckStates)
        m.push_back({r.Left, r.ReleaseFrame, "loose puck"});
    for (const tOneTimeLoosePuckGlue& r : OneTimeLoosePuckInCloseStates)
        m.push_back({r.Left, r.ReleaseFrame, "loose puck in close"});
    for (const tOneTimeLoosePuckGlue& r : DivingOneTimeLoosePuckStates)
        if (r.Left != -1)
            m.push_back({r.Left, r.ReleaseFrame, "dive"});
    for (const tDeflectionGlue* table : pDeflectionLookup)
        for (int i = 0; i < NUM_DEFLECTION_ROWS; ++i)
            if (table[i].nAnim != ANM_NONE)
                m.push_back({table[i].nAnim, table[i].fImpactFrame, "deflection"});
    return m;
}

class OneTimerDisc : public DiscAnimationsTest {
protected:
    // The puck joint and the stick's blade of the skater posed at a frame,
    // in the animation's own space (the root track not applied).
    void Posed(DadiAnimSkeletonQ* a, float frame, bVector3& puck, bVector3& blade)
    {
        bMatrix4x4 m[kBipedJoints];
        PoseAt(a, skater, frame, m);
        puck = bVector3(m[kPuckJoint].m41, m[kPuckJoint].m42, m[kPuckJoint].m43);
        const bMatrix4x4& s = m[kStickJoint];
        const bVector3 k(0.23f, -1.675f, 0.0f);
        blade = bVector3(k.x * s.m11 + k.y * s.m21 + k.z * s.m31 + s.m41, k.x * s.m12 + k.y * s.m22 + k.z * s.m32 + s.m42,
                         k.x * s.m13 + k.y * s.m23 + k.z * s.m33 + s.m43);
    }
};

TEST_F(OneTimerDisc, EveryTableRowHasItsOwnAnimationReachingItsFrames)
{
    for (const Moment& m : TableMoments()) {
        SCOPED_TRACE(std::string(AnimIndexName(m.row)) + " " + m.table + " frame " + std::to_string(m.frame));
        DadiAnimSkeletonQ* a = anims->FindAnimation(AnimRowAnimName(m.row));
        ASSERT_NE(a, nullptr) << "its own animation";
        ASSERT_EQ(animLink[m.row][ALC_PLAY_DESCRIPTOR], PD_LINK);
        // The frame, then the four link frames.
        EXPECT_LT(m.frame, a->Interval.end - kLinkPointTime * 30.0f * animScale[m.row]);
        bVector3 puck, blade;
        Posed(a, m.frame, puck, blade);
        // The stick turns on an arc between keys while the puck's point
        // moves straight: together within the reach the stick takes it from.
        EXPECT_LT(std::hypot(blade.x - puck.x, blade.y - puck.y), 0.25f);
        EXPECT_LT(std::fabs(puck.z - 0.02f), 0.03f) << "on the ice";
        EXPECT_GT(std::hypot(puck.x, puck.y), 0.5f) << "out in front of the skates";
    }
}

// A dive reaches farther along the ice than a stab, and a stab reaches to
// the side of the puck it is named after.
TEST_F(OneTimerDisc, ADiveReachesFartherAndAStabTowardsItsPuck)
{
    bVector3 dive, stab, blade;
    Posed(anims->FindAnimation(AnimRowAnimName(ANM_OTL_DIVE_1200)), 9.0f, dive, blade);
    Posed(anims->FindAnimation(AnimRowAnimName(ANM_DEFLECTION_1200_1200)), 5.0f, stab, blade);
    EXPECT_GT(std::hypot(dive.x, dive.y), std::hypot(stab.x, stab.y) + 0.2f);
    struct Case {
        int row;
        float sign;  // the side the puck comes from: +1 his left
    };
    for (const Case& c : {Case{ANM_DEFLECTION_0900_1200, 1.0f}, Case{ANM_DEFLECTION_0300_1200, -1.0f}}) {
        SCOPED_TRACE(AnimIndexName(c.row));
        bVector3 puck;
        Posed(anims->FindAnimation(AnimRowAnimName(c.row)), 5.0f, puck, blade);
        EXPECT_GT(c.sign * (puck.y - stab.y), 0.1f);
    }
}

}  // namespace
