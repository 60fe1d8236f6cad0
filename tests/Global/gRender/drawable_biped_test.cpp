#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Global/src/db/DBPlayers.h"
#include "Global/src/lights/Point.h"
#include "bWare/inc/bMath.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "tests/Global/gRender/BipedPoseFixture.h"

namespace {

// People posed from the test disc's animation package and skeleton trees.
using DrawableBipedTest = BipedPoseTest;

bool Same(const bMatrix4x4& a, const bMatrix4x4& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(DrawableBipedTest, AnimateFillsTheCurrentBufferTurnedByTheHeadingAndFlipSwaps)
{
    tDrawableBiped b(SKATER);
    Play(b, ANM_SKATE_WP, 0.3f);
    b.aAITheta = 16384;  // a quarter turn: body x goes to world y
    b.Animate();
    const int t1 = b.nJointBufferIndexT1;
    EXPECT_EQ(t1, 0) << "the first pose goes to the buffer that was previous";
    for (int j = 0; j < NUM_BIPED_JOINTS; ++j) {
        const bMatrix4x4& p = b.PhysicsMatrixBuffers[t1][j];
        const bMatrix4x4& w = b.JointMatrixBuffers[t1][j];
        EXPECT_NEAR(w.m41, -p.m42, 1e-4f) << j;
        EXPECT_NEAR(w.m42, p.m41, 1e-4f) << j;
        EXPECT_NEAR(w.m43, p.m43, 1e-4f) << j;
    }
    // Somebody skating is not a skeleton folded onto its root.
    EXPECT_GT(b.GetJointCentre(eBJI_Head).z, 1.0f);

    const bMatrix4x4 head = b.JointMatrixBuffers[t1][eBJI_Head];
    b.BuildQuaternion(eBJI_Head, t1);
    b.nObjectSpaceCollisionSpheresValid[1 - t1] = 1;
    b.FlipBuffers();
    EXPECT_EQ(b.nJointBufferIndexT0, t1);
    EXPECT_EQ(b.nJointBufferIndexT1, 1 - t1);
    EXPECT_EQ(b.nObjectSpaceCollisionSpheresValid[1 - t1], 0);
    EXPECT_EQ(b.nJointQuatsValid[t1][eBJI_Head], 1) << "the older pose keeps its quaternions";
    EXPECT_TRUE(Same(b.JointMatrixBuffers[b.nJointBufferIndexT0][eBJI_Head], head));
}

TEST_F(DrawableBipedTest, ALookAheadPoseIsUndoneByFlipBuffers)
{
    tDrawableBiped b(SKATER);
    Play(b, ANM_STAND, 0.0f);
    b.Animate();
    const bVector3 now = b.GetJointCentre(eBJI_R_Hand);

    tDrawableBiped::ResetAnimationFutureBuffer();
    tAnimation* own[NUM_BIPED_ANIMATIONS];
    for (int k = 0; k < NUM_BIPED_ANIMATIONS; ++k) {
        own[k] = b.pAnimations[k];
        b.pAnimations[k] = &tDrawableBiped::spAnimationFutureBuffer[k];
    }
    Play(b, ANM_SKATE_WP, 0.6f);
    b.Animate();
    const bVector3 future = b.GetJointCentre(eBJI_R_Hand);
    for (int k = 0; k < NUM_BIPED_ANIMATIONS; ++k)
        b.pAnimations[k] = own[k];
    b.FlipBuffers();

    const bVector3 back = b.GetJointCentre(eBJI_R_Hand);
    EXPECT_GT(std::fabs(future.x - now.x) + std::fabs(future.y - now.y) + std::fabs(future.z - now.z), 1e-3f);
    EXPECT_EQ(back.x, now.x);
    EXPECT_EQ(back.y, now.y);
    EXPECT_EQ(back.z, now.z);
}

TEST_F(DrawableBipedTest, LeftHandersAreMirrorImagesGoaliesNever)
{
    tDrawableBiped right(SKATER), left(SKATER);
    left.bHandedness = 1;
    for (tDrawableBiped* b : {&right, &left}) {
        Play(*b, ANM_SKATE_WP, 0.4f);
        b->Animate();
    }
    // The right hand of one is where the other's left hand is, across y = 0
    // of the body frame (y is the body's side axis).
    const bVector3 r = right.GetJointCentre(eBJI_R_Hand);
    const bVector3 l = left.GetJointCentre(eBJI_L_Hand);
    EXPECT_GT(std::fabs(r.y), 0.05f) << "the hands are off the middle";
    EXPECT_NEAR(r.x, l.x, 2e-3f);
    EXPECT_NEAR(r.y, -l.y, 2e-3f);
    EXPECT_NEAR(r.z, l.z, 2e-3f);

    // Bound to a left-handed shooter's record, a skater is drawn mirrored
    // and a goalie is not: he poses exactly as a right-handed goalie.
    tFEPlayer shooter[2];
    std::memset(shooter, 0, sizeof shooter);
    for (int hand = 0; hand < 2; ++hand) {
        shooter[hand].uid = 100;
        shooter[hand].heightCm = 185;
        shooter[hand].weightLbs = 200;
        shooter[hand].headID = 255;
        shooter[hand].leftRight = static_cast<uint8_t>(hand);
    }
    tDrawableBiped skater(SKATER), goalie(GOALIE), rightGoalie(GOALIE);
    skater.SetRosterEntry(0, 4, &shooter[1]);
    goalie.SetRosterEntry(0, 0, &shooter[1]);
    rightGoalie.SetRosterEntry(0, 0, &shooter[0]);
    EXPECT_EQ(skater.bHandedness, 1);
    EXPECT_EQ(goalie.bHandedness, 0);
    // A goalie made left-handed by hand is mirrored, so the pose shows it.
    tDrawableBiped mirroredGoalie(GOALIE);
    mirroredGoalie.bHandedness = 1;
    for (tDrawableBiped* b : {&goalie, &rightGoalie, &mirroredGoalie}) {
        Play(*b, ANM_SKATE_WP, 0.4f);
        b->Animate();
    }
    auto pose = [](const tDrawableBiped& b, int j) -> const bMatrix4x4& {
        return b.JointMatrixBuffers[b.nJointBufferIndexT1][j];
    };
    ASSERT_FALSE(Near(pose(mirroredGoalie, eBJI_R_Hand), pose(rightGoalie, eBJI_R_Hand), 1e-3f));
    for (int j = 0; j < NUM_BIPED_JOINTS; ++j)
        EXPECT_TRUE(Same(pose(goalie, j), pose(rightGoalie, j))) << "joint " << j;
}

// A head seeker runs its 0.2 s ease: part-way after one frame, there after
// 0.2 s and never past the target.
TEST(HeadSeekers, TurnsEaseOverAFifthOfASecond)
{
    tDrawableBiped b(SKATER);
    b.SetObjectOfInterest(bVector3(0.0f, 0.0f, 0.0f), 1);  // limit 1: every turn is outside
    b.HeadTrackUpdate(0.0f);
    // Outside the constraint the head goes back to rest: tilt 1500, no turn.
    EXPECT_EQ(b.pHeadTilt->ValDesired, 1500.0f);
    EXPECT_EQ(b.pHeadSpin->ValDesired, 0.0f);
    float last = 0.0f;
    for (int frame = 1; frame <= 12; ++frame) {
        b.HeadTrackUpdate(1.0f / 60.0f);
        EXPECT_GE(b.pHeadTilt->Val, last) << frame;
        EXPECT_LE(b.pHeadTilt->Val, 1500.0f) << frame;
        if (frame == 6) {
            EXPECT_GT(b.aHeadTilt, 200);
            EXPECT_LT(b.aHeadTilt, 1300) << "after 0.1 s the head is part-way";
        }
        last = b.pHeadTilt->Val;
    }
    b.HeadTrackUpdate(1.0f / 60.0f);
    EXPECT_EQ(b.aHeadTilt, 1500);

    b.ClearObjectOfInterest();
    EXPECT_EQ(b.bTrackObjectOfInterest, 0);
    EXPECT_EQ(b.pHeadTilt->ValDesired, 0.0f);
    EXPECT_EQ(b.pHeadTilt->state, 2);
}

TEST(HeadSeekers, AHeadFollowsAPointInsideTheConstraintAndStopsAtTheLargestTurn)
{
    // The head frame is the identity at the origin: its y axis is ahead, z up
    // the turn axis of bATan(y, z).
    struct Case {
        bVector3 point;
        unsigned short limit;
        bool follows;
    };
    const Case cases[] = {
        {bVector3(0.0f, 1.0f, 1.0f), 20000, true},
        {bVector3(0.0f, 1.0f, 1.0f), 4000, false},
        {bVector3(0.0f, -1.0f, 0.2f), 65535, true},
    };
    for (const Case& c : cases) {
        tDrawableBiped b(SKATER);
        bIdentityMatrix(&b.mHeadMatrix);
        for (auto& buffer : b.PhysicsMatrixBuffers)
            for (bMatrix4x4& m : buffer)
                bIdentityMatrix(&m);
        b.SetObjectOfInterest(c.point, c.limit);
        b.HeadTrackUpdate(0.0f);
        const int wanted = static_cast<short>(bATan(c.point.y, c.point.z));
        if (!c.follows) {
            EXPECT_EQ(b.pHeadSpin->ValDesired, 0.0f);
            continue;
        }
        const int cut = std::abs(wanted) >= g_nHeadSpinMax ? (wanted < 0 ? -g_nHeadSpinMax : g_nHeadSpinMax) : wanted;
        EXPECT_EQ(b.pHeadSpin->ValDesired, static_cast<float>(cut)) << c.point.y;
        EXPECT_LE(std::fabs(b.pHeadSpin->ValDesired), static_cast<float>(g_nHeadSpinMax));
    }
}

TEST(DrawableUID, PacksEveryFieldToItsWidthAndKeepsFiveBitsOfTheFantasyHead)
{
    tDrawableBiped b(REFEREE);
    EXPECT_EQ(b.nDrawableUID.Get(sDrawableUID::kObjectType), unsigned(REFEREE)) << "an unbound biped packs its kind";
    sDrawableUID uid;
    uid.Set(sDrawableUID::kObjectType, GOALIE);
    uid.Set(sDrawableUID::kTeamType, 1);
    uid.Set(sDrawableUID::kTeamNumber, 29);
    uid.Set(sDrawableUID::kJerseyType, 1);
    uid.Set(sDrawableUID::kRosterNumber, 13);
    uid.Set(sDrawableUID::kBodyType, 2);
    uid.Set(sDrawableUID::kHandedness, 1);
    uid.Set(sDrawableUID::kFantasyHead, 1);
    uid.Set(sDrawableUID::kFantasyIndex, 40);  // 40 & 31 = 8: head numbers past 31 alias
    EXPECT_EQ(uid.uValue, 0u | (1u << 3) | (29u << 4) | (1u << 11) | (13u << 14) | (2u << 18) | (1u << 20) |
                              (1u << 22) | (8u << 23));
    uid.Set(sDrawableUID::kFantasyIndex, -1);  // unbound: every bit of the field
    EXPECT_EQ(uid.Get(sDrawableUID::kFantasyIndex), 31u);
    EXPECT_EQ(uid.Get(sDrawableUID::kDisplayMode), 0u);
}

TEST(DrawableFace, ExpressionsAndFaceShapes)
{
    tDrawableBiped b(SKATER);
    b.SetExpression(7, 0.8f);
    b.SetExpression(13, 1.0f);
    EXPECT_EQ(b.pMorphNormalized[34 + 7], 0.8f);
    EXPECT_EQ(b.fExpressionTime[7], 0.0f);
    EXPECT_EQ(b.fExpressionTime[13], 0.25f) << "the blink starts part-way";
    EXPECT_STREQ(tDrawableBiped::GetExpressionName(7), "smile01");
    EXPECT_STREQ(tDrawableBiped::GetExpressionName(13), "blink");
    EXPECT_EQ(tDrawableBiped::GetExpressionName(14), nullptr);

    b.StartTalking(nullptr);
    EXPECT_EQ(b.fSavedExpressions[7], 0.8f);
    EXPECT_EQ(b.pMorphNormalized[34 + 7], 0.0f);

    char sliders[7] = {-128, 127, 0, -64, 1, -1, 127};
    b.SetFaceShape(sliders);
    const float want[7] = {-1.2f, 1.4f, 0.0f, -0.15f, 1.0f / 127.0f, -1.0f / 128.0f, 1.0f};
    for (int k = 0; k < 7; ++k)
        EXPECT_FLOAT_EQ(b.pMorphNormalized[26 + k], want[k]) << k;
}

TEST(DrawableQueries, UserNumberIsTheLowestControllingPad)
{
    tDrawableBiped b(SKATER);
    const struct {
        unsigned bits;
        int user;
    } cases[] = {{0, -1}, {0x80000, -1}, {1, 0}, {0x24, 2}, {0x80, 7}, {0x1100, -1}, {0x1180, 7}};
    for (const auto& c : cases) {
        b.uDrawAttributes = c.bits;
        EXPECT_EQ(b.GetUserNumber(), c.user) << c.bits;
    }
}

// Views around a skater standing at the origin: the camera 10 m away looking
// at him, or looking away from him, or with him closer than the near plane.
TEST(DrawableClipping, EightSpheresAgainstViewsAroundASkater)
{
    tDrawableBiped b(SKATER);
    // A plain standing frame: the joints stacked up from the ice.
    for (auto& buffer : b.JointMatrixBuffers)
        for (int j = 0; j < NUM_BIPED_JOINTS; ++j) {
            bIdentityMatrix(&buffer[j]);
            buffer[j].m43 = 0.1f + 0.05f * static_cast<float>(j);
        }
    struct Case {
        bVector3 eye, target;
        uint8_t clipped, near;
    };
    const Case cases[] = {
        {bVector3(0, -10, 1), bVector3(0, 0, 1), 0, 0},
        {bVector3(0, -10, 1), bVector3(0, -20, 1), 1, 1},  // behind the camera is nearer than near
        {bVector3(10, 0, 1), bVector3(0, 0, 1), 0, 0},
        {bVector3(0, -0.05f, 1), bVector3(0, 10, 1), 0, 1},
    };
    for (const Case& c : cases) {
        Dadi2PointCamera camera;
        bVector3 eye = c.eye, target = c.target;
        camera.SetPosition(&eye);
        camera.SetTarget(&target);
        camera.UpdateMatrix();
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, camera.W2C);
        b.CheckBipedIsClipped();
        EXPECT_EQ(b.isClipped, c.clipped) << c.eye.x << " " << c.eye.y << " -> " << c.target.y;
        EXPECT_EQ(b.isNearPlaneClipped, c.near) << c.eye.x << " " << c.eye.y << " -> " << c.target.y;
    }
}

}  // namespace
