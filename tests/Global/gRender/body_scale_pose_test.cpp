// Body scaling seen in the pose: people posed from the test disc's animation
// package and skeleton trees, through the drawable's per-frame update.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Global/src/animation/Animator.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/gRender/BodyScale.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "tests/Global/gRender/BipedPoseFixture.h"

namespace {

// Poses skaters twice over, once from a plain record and once with one thing changed, and compares
// the joint matrices that come out. Player builds the record, Pose ties it to a biped and runs one
// Animate, and Joint or GetJointCentre then reads the result, so nothing may be read before Pose.
// The expected values are mostly ratios between the two bodies, which cancels whatever the stance
// itself puts into the matrices. The fixture adds a game object whose advanced settings drive the
// big-head cases.
tFEPlayer Player(unsigned uid, int heightCm, int weightLbs)
{
    tFEPlayer p;
    std::memset(&p, 0, sizeof p);
    p.uid = static_cast<uint16_t>(uid);
    p.heightCm = static_cast<uint8_t>(heightCm);
    p.weightLbs = static_cast<uint16_t>(weightLbs);
    p.headID = 255;
    return p;
}

// Length of one axis row of a joint matrix: the scale along that axis.
float AxisLength(const bMatrix4x4& m, int row)
{
    // Steps four floats a row from m11, which relies on the sixteen elements lying row after row
    // in memory. The fourth element of the row is left out of the length.
    const float* r = &m.m11 + 4 * row;
    return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
}

class BodyScalePoseTest : public BipedPoseTest {
protected:
    void SetUp() override
    {
        BipedPoseTest::SetUp();
        game = new cDBGame;
    }

    void TearDown() override
    {
        // Torn down in the reverse of the set-up order, the game before the animation layer and
        // managers.
        delete game;
        BipedPoseTest::TearDown();
    }

    // One frame of a standing skater bound to the record.
    static void Pose(tDrawableBiped& b, tFEPlayer& player)
    {
        b.pRosterEntry = &player;
        tAnimation& slot = *b.pAnimations[0];
        slot.bActive = 1;
        slot.pAnimInfo = gAnimController.pAnimList[ANM_STAND];
        // Every body gets the same pAASQ whatever its build, so two posed bodies differ by their
        // scaling and not by the animation chosen for them.
        slot.pAASQActive = slot.pAnimInfo->pAASQ;
        slot.fTvalue = 0.0f;
        slot.fBlendRiser = 1.0f;
        b.Animate();
    }

    // The buffer index is read afresh at each call, so fetch the matrix again after another
    // Animate instead of keeping the reference.
    static const bMatrix4x4& Joint(const tDrawableBiped& b, int j) { return b.JointMatrixBuffers[b.nJointBufferIndexT1][j]; }

    cDBGame* game = nullptr;
};

}  // namespace

TEST_F(BodyScalePoseTest, HeightScalesTheWholeBodyUnlessSwitchedOff)
{
    tFEPlayer average = Player(100, 185, 200);
    tFEPlayer tall = Player(100, 200, 200);
    tDrawableBiped a(SKATER), t(SKATER), off(SKATER);
    // Bit 13 of the draw attributes turns height scaling off. It has to be set before Pose, whose
    // Animate produces the joints measured below.
    off.uDrawAttributes |= 1u << 13;
    Pose(a, average);
    Pose(t, tall);
    Pose(off, tall);

    const float head = a.GetJointCentre(eBJI_Head).z;
    // Guards the division below and shows that a standing pose really came out: a head at or near
    // zero would make the ratio meaningless.
    ASSERT_GT(head, 1.0f);
    EXPECT_EQ(a.rScaleFactor, 1.0f);
    // 200 cm against the 185 cm reference gives 1 + 0.0811 * 1.1, about 1.089 times the head
    // height.
    EXPECT_NEAR(t.GetJointCentre(eBJI_Head).z / head, 1.0f + (200.0f / 185.0f - 1.0f) * 1.1f, 1e-4f);
    EXPECT_NEAR(off.GetJointCentre(eBJI_Head).z, head, 1e-5f);
}

TEST_F(BodyScalePoseTest, SlidersAndBulkShapeTheirJointsOnly)
{
    // Same height as the created player, so the height scale drops out and only slider and bulk
    // remain in the ratios.
    tFEPlayer stock = Player(100, 185, 200);
    tFEPlayer created = Player(CREATED_PLAYER_UID, 185, 250);  // bulk 1.05
    created.packedJoint[15] = static_cast<uint8_t>(127);       // thighs' y: 1.5
    tDrawableBiped s(SKATER), c(SKATER);
    Pose(s, stock);
    Pose(c, created);

    // Slider and bulk multiply: the thigh's y axis expects 1.5 * 1.05 = 1.575, its z axis the bulk
    // alone, and its x axis stays at 1.
    struct Case {
        eBipedJointIndex joint;
        int axis;
        float ratio;
    } cases[] = {
        {eBJI_L_Thigh, 1, 1.5f * 1.05f}, {eBJI_R_Thigh, 1, 1.5f * 1.05f}, {eBJI_L_Thigh, 0, 1.0f},
        {eBJI_L_Thigh, 2, 1.05f},        {eBJI_Pelvis, 1, 1.05f},        {eBJI_Spine2, 2, 1.05f},
        // Kind 1 shapes a joint alone: the calf below the thigh keeps only
        // its own bulk.
        {eBJI_L_Calf, 1, 1.05f},         {eBJI_Head, 1, 1.0f},           {eBJI_Puck, 1, 1.0f},
    };
    for (const Case& k : cases)
        EXPECT_NEAR(AxisLength(Joint(c, k.joint), k.axis) / AxisLength(Joint(s, k.joint), k.axis), k.ratio, 1e-4f)
            << "joint " << k.joint << " axis " << k.axis;
    // Bulk moves no joint.
    EXPECT_NEAR(c.GetJointCentre(eBJI_L_Foot).z, s.GetJointCentre(eBJI_L_Foot).z, 1e-5f);
}

TEST_F(BodyScalePoseTest, BigHeadsGrowForOneUpdate)
{
    // The team setting enlarges whoever is drawn, while the player setting needs a user bit as
    // well: 0x02 gives 1.5, no bit gives 1.
    struct Case {
        int team, player;
        unsigned user;  // attribute bits 0-7
        float factor;
    } cases[] = {{2, 0, 0, 2.5f}, {0, 1, 0x02, 1.5f}, {0, 1, 0, 1.0f}, {0, 0, 0x02, 1.0f}};
    tFEPlayer player = Player(100, 185, 200);
    // Both settings are cleared before the plain body is posed, since it is the yardstick for
    // every case.
    game->GetAdvancedSettings()->bigHeadTeam = 0;
    game->GetAdvancedSettings()->bigHeadPlayer = 0;
    tDrawableBiped plain(SKATER);
    Pose(plain, player);
    for (const Case& k : cases) {
        game->GetAdvancedSettings()->bigHeadTeam = k.team;
        game->GetAdvancedSettings()->bigHeadPlayer = k.player;
        tDrawableBiped b(SKATER);
        b.uDrawAttributes = k.user;
        Pose(b, player);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(AxisLength(Joint(b, eBJI_Head), axis), k.factor * AxisLength(Joint(plain, eBJI_Head), axis),
                        1e-4f)
                << "team " << k.team << " player " << k.player << " axis " << axis;
        EXPECT_NEAR(AxisLength(Joint(b, eBJI_Neck), 1), AxisLength(Joint(plain, eBJI_Neck), 1), 1e-5f);
        // The record is back as it was: a second frame does not grow it again.
        EXPECT_EQ(b.pJointScale[eBJI_Head].vScale.x, 1.0f);
        EXPECT_EQ(b.pJointScale[eBJI_Head].vScale.y, 1.0f);
        EXPECT_EQ(b.pJointScale[eBJI_Head].vScale.z, 1.0f);
        // A factor left behind in the record would show here: the first case would reach 2.5 * 2.5
        // = 6.25 instead of 2.5.
        b.Animate();
        EXPECT_NEAR(AxisLength(Joint(b, eBJI_Head), 0), k.factor * AxisLength(Joint(plain, eBJI_Head), 0), 1e-4f);
    }
}
