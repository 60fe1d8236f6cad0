// Posing people through the animator on a small hand-made package: the
// layers oldest first, the tree per kind of person, mirroring, head
// tracking, the two-stage update and the joint buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "animator_support.h"
#include "psx2/src/humanPSX/HumanPSX.h"

namespace {

using namespace animtest;

// The two trees differ in this z offset, so a posed joint's height tells which tree was used: with
// the root 1 m up, joint 7 ends at 1.5 for the skater tree and 1.9 for the goalie tree.
constexpr float kSkaterZ = 0.5f;
constexpr float kGoalieZ = 0.9f;
constexpr float kTol = 2e-3f;

// Vectors are rows here, with the translation in the fourth row, so Mul(child, parent) applies the
// child's matrix first. The result is built in a local, so either argument may also be the matrix
// assigned to.
bMatrix4x4 Mul(const bMatrix4x4& a, const bMatrix4x4& b)
{
    const float* x = &a.m11;
    const float* y = &b.m11;
    bMatrix4x4 out;
    float* o = &out.m11;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += x[r * 4 + k] * y[k * 4 + c];
            o[r * 4 + c] = s;
        }
    return out;
}

// Expects a unit quaternion, since nothing is normalised. The sign convention matters: r = cos
// 0.15 and k = sin 0.15 give m11 = 0.955, m12 = -0.296 and m21 = 0.296. Swapping the signs would
// give the opposite turn.
bMatrix4x4 Local(Quat q, bVector3 t)
{
    const float r = q.r, i = q.i, j = q.j, k = q.k;
    bMatrix4x4 m = {1 - 2 * (j * j + k * k), 2 * (i * j - r * k), 2 * (i * k + r * j), 0,
                    2 * (i * j + r * k),     1 - 2 * (i * i + k * k), 2 * (j * k - r * i), 0,
                    2 * (i * k - r * j),     2 * (j * k + r * i), 1 - 2 * (i * i + j * j), 0,
                    t.x,                     t.y,                 t.z,                     1};
    return m;
}

// The checks are non-fatal, so one call reports each element that is off. Row and column count
// from zero: element 12 is printed as 3,0 and is m41.
void ExpectNearMatrix(const bMatrix4x4& got, const bMatrix4x4& want, float tol)
{
    const float* g = &got.m11;
    const float* w = &want.m11;
    for (int e = 0; e < 16; ++e)
        EXPECT_NEAR(g[e], w[e], tol) << "element " << e / 4 << "," << e % 4;
}

class AnimatorPoseTest : public ::testing::Test {
protected:
    // These pointers are borrowed. The records go away when TearDown flushes the inventories, and
    // no test deletes them.
    DadiAnimSkeletonQ* animA = nullptr;   // root turned 0.3 about z, joint 5 0.7 about x
    DadiAnimSkeletonQ* animB = nullptr;   // root turned 1.1 about z, twice the root speed
    DadiAnimSkeletonQ* animSide = nullptr;  // only the right thigh and the head turn
    DadiTreeES* skaterTree = nullptr;
    DadiTreeES* goalieTree = nullptr;
    // People hold pointers to these slots, so changing a slot's fields changes the next update of
    // whoever has it. SetUp starts the first three; spare is filled only by the test that needs
    // it.
    tAnimation a, b, side, spare;

    void SetUp() override
    {
        AnimSpec idle;
        idle.name = "fend411m";
        BuildAnimation("anims", idle);

        AnimSpec sa;
        sa.name = "skat031";           // ANM_STAND
        sa.constant[0] = AboutZ(0.3f);
        sa.constant[5] = AboutX(0.7f);
        // The root's travel per frame: T 0.5 of 30 frames is frame 15, so the root stands at x =
        // 1.5. The 0.2 of animB gives 3.0 at the same T.
        sa.rootStep = 0.1f;
        animA = BuildAnimation("anims", sa);

        AnimSpec sb;
        sb.name = "skat007";           // ANM_SKATE_WP and the default
        sb.constant[0] = AboutZ(1.1f);
        sb.rootStep = 0.2f;
        animB = BuildAnimation("anims", sb);

        AnimSpec ss;
        ss.name = "stop005";
        ss.constant[kRThigh] = AboutZ(0.8f);
        ss.constant[kHead] = AboutX(0.5f);
        animSide = BuildAnimation("anims", ss);

        skaterTree = BuildTree("player", "player", kSkaterZ);
        goalieTree = BuildTree("goalie", "Player", kGoalieZ);
        // Has to follow the builds and precede Play: it picks up the trees and links the
        // controller's rows to the animations by name, and Play copies its pointer from such a
        // row.
        AnimatorFinishSetup();

        Play(a, ANM_STAND, 0.5f, 0.1f);
        Play(b, ANM_SKATE_WP, 0.5f, 0.25f);
        // At T 0 the root has not travelled, which keeps the joint positions of this animation
        // easy to predict.
        Play(side, ANM_STOP_FORWARD, 0.0f, 1.0f);
        // These are globals that outlive a test, so each test starts by putting them back to known
        // values.
        bAnimationMirroring = 1;
        aHackHeadTilt = 0;
        aHackHeadSpin = 0;
    }

    // The pending second stage is dropped before the animations and trees it would work from are
    // flushed. Some tests have already flushed a package by then, so flushing a name again must
    // stay harmless.
    void TearDown() override
    {
        KillAnimatorUpdateToken();
        theInventory.FlushInventory("anims");
        theInventory.FlushInventory("player");
        theInventory.FlushInventory("goalie");
        bAnimationMirroring = 1;
    }

    // The active animation is copied from the row at this moment. After an animation is unloaded
    // and built again, the row must be set up first and Play called once more, or the slot keeps
    // its old pointer.
    static void Play(tAnimation& slot, eAnimIndex row, float t, float riser)
    {
        slot.bActive = 1;
        slot.pAnimInfo = gAnimController.pAnimList[row];
        slot.pAASQActive = slot.pAnimInfo->pAASQ;
        slot.fTvalue = t;
        slot.fBlendRiser = riser;
    }

    // The caller deletes the person. Every one starts with the same bytes in both joint buffers,
    // so a second, never updated person serves as the reference for "nothing was written".
    static tDrawableBiped* NewBiped(eObjectType type = SKATER)
    {
        tDrawableBiped* p = new tDrawableBiped;
        p->ObjectType = type;
        // A pattern that no pose produces, so that untouched buffers show.
        std::memset(p->PhysicsMatrixBuffers, 0x7F, sizeof p->PhysicsMatrixBuffers);
        return p;
    }

    // Points into the person's own current buffer, so it shows later updates too and must not be
    // used after the person is deleted.
    static const bMatrix4x4* Pose(const tDrawableBiped& p) { return p.PhysicsMatrixBuffers[p.nJointBufferIndexT1]; }
};

TEST_F(AnimatorPoseTest, SetUpPreparesBothTreesAndTheDriver)
{
    EXPECT_EQ(pTES_01s, skaterTree);
    EXPECT_EQ(pTES_01g, goalieTree);
    for (DadiTreeES* tree : {skaterTree, goalieTree})
        for (unsigned n = 0; n < tree->NumNodes; ++n)
            EXPECT_EQ(tree->pNodeList[n].FLAGS & 0x1C0u, 0x1C0u) << n;
    ASSERT_NE(pAnimDriver_01, nullptr);
    EXPECT_EQ(pAnimDriver_01->pDriverContext, &DriverContext_01);
    EXPECT_EQ(pAnimDriver_01->DriverContexType, arDRIVERCONTEXTALPHA);
    EXPECT_EQ(DriverContext_01.bIsValid, 1);
    EXPECT_EQ(ulLoadingCount, 0u);
    EXPECT_FALSE(AnimatorSetupStatus());
    EXPECT_EQ(gAnimController.pAnimList[ANM_STAND]->pAASQ, animA);
}

TEST_F(AnimatorPoseTest, TreesOfTheWrongSizeAreNotUsed)
{
    theInventory.FlushInventory("goalie");
    DadiTreeES* small = BuildTree("goalie", "Player", kGoalieZ);
    // Only the count is changed, and only after the build, so the second AnimatorFinishSetup has
    // nothing but the number of nodes to reject. The skater tree must survive this, because each
    // tree is judged by itself.
    small->NumNodes = 20;
    AnimatorFinishSetup();
    EXPECT_EQ(pTES_01g, nullptr);
    EXPECT_EQ(pTES_01s, skaterTree);

    // A goalie then keeps the pose he had.
    tDrawableBiped* goalie = NewBiped(GOALIE);
    tDrawableBiped* fresh = NewBiped(GOALIE);
    goalie->pAnimations[0] = &a;
    AnimatorUpdate(goalie);
    ExpectSameMatrices(Pose(*goalie), Pose(*fresh), kJoints);
    delete goalie;
    delete fresh;
}

TEST_F(AnimatorPoseTest, OneAnimationPosesFromItAlone)
{
    tDrawableBiped* p = NewBiped();
    p->pAnimations[0] = &a;
    AnimatorUpdate(p);
    // The slot's riser is 0.1, yet the full values are expected below: a lone animation is also
    // the oldest layer, and that one sets the pose without blending.
    const bMatrix4x4* m = Pose(*p);

    // The root: its rotation, and its translation at T 0.5 of 30 frames.
    bMatrix4x4 root = Local(Decoded(AboutZ(0.3f)), bVector3{1.5f, 0.0f, 1.0f});
    ExpectNearMatrix(m[0], root, kTol);
    // A child: its own local matrix, then the root's.
    bMatrix4x4 child = Mul(Local(Decoded(AboutX(0.7f)), bVector3{0.05f, 0.0f, kSkaterZ}), m[0]);
    // The expected child is built on the posed root rather than the computed one, so an error in
    // the root is reported once and does not spread into this check.
    ExpectNearMatrix(m[5], child, kTol);
    delete p;
}

TEST_F(AnimatorPoseTest, NewerAnimationBlendsOverTheOlderByItsRiser)
{
    tDrawableBiped* p = NewBiped();
    p->pAnimations[0] = &b;     // newest, riser 0.25
    p->pAnimations[1] = &a;     // oldest: sets the pose whatever its riser
    AnimatorUpdate(p);
    const bMatrix4x4* m = Pose(*p);
    // The root: the older animation's rotation blended a quarter of the way
    // toward the newer one's (the render library's blend).
    Quat qa = Decoded(AboutZ(0.3f));
    Quat qb = Decoded(AboutZ(1.1f));
    arQUATERNION from{qa.r, qa.i, qa.j, qa.k};
    arQUATERNION to{qb.r, qb.i, qb.j, qb.k};
    arQUATERNION blended;
    QuaternionSphericalLinearInterpolate(&blended, &from, &to, 0.25f);
    // The tolerance can be tight because the expected value comes from the same blend function.
    // Both turns are about z, so the result lies near 0.3 + 0.25 * 0.8 = 0.5 radians.
    ExpectRotation(m[0], Quat{blended.r, blended.i, blended.j, blended.k}, 1e-5f);
    // The translation blends linearly: 0.25 * 3.0 + 0.75 * 1.5 = 1.875.
    EXPECT_NEAR(m[0].m41, 0.25f * 3.0f + 0.75f * 1.5f, 1e-4f);
    delete p;
}

TEST_F(AnimatorPoseTest, CountingStopsAtTheFirstInactiveEntry)
{
    tDrawableBiped* alone = NewBiped();
    alone->pAnimations[0] = &b;
    AnimatorUpdate(alone);

    // A full copy of a playing slot with just the flag cleared, so nothing but bActive can be what
    // ends the count.
    spare = a;
    spare.bActive = 0;
    tDrawableBiped* hidden = NewBiped();
    hidden->pAnimations[0] = &b;
    hidden->pAnimations[1] = &spare;   // inactive
    hidden->pAnimations[2] = &a;       // active but hidden
    AnimatorUpdate(hidden);
    // Had the count skipped the inactive entry instead of stopping there, the active one behind it
    // would have become the oldest layer and changed the pose.
    ExpectSameMatrices(Pose(*hidden), Pose(*alone), kJoints);

    // With no active entry at all, entry 0 still poses alone.
    b.bActive = 0;
    tDrawableBiped* none = NewBiped();
    none->pAnimations[0] = &b;
    AnimatorUpdate(none);
    ExpectSameMatrices(Pose(*none), Pose(*alone), kJoints);
    delete alone;
    delete hidden;
    delete none;
}

TEST_F(AnimatorPoseTest, GoaliesUseTheGoalieTreeEverybodyElseTheSkaterTree)
{
    struct Case {
        eObjectType type;
        float z;
    };
    const Case cases[] = {{GOALIE, kGoalieZ}, {SKATER, kSkaterZ}, {REFEREE, kSkaterZ}, {COACH, kSkaterZ}};
    for (const Case& c : cases) {
        tDrawableBiped* p = NewBiped(c.type);
        p->pAnimations[0] = &b;
        AnimatorUpdate(p);
        // Joint 7 keeps its tree translation; the root stands 1 m up and
        // turns only about z.
        EXPECT_NEAR(Pose(*p)[7].m43, c.z + 1.0f, 1e-3f) << "type " << c.type;
        delete p;
    }
}

TEST_F(AnimatorPoseTest, LeftHandersAreMirroredWhileMirroringIsOn)
{
    struct Case {
        int mirroring;
        uint8_t handedness;
        bool mirrored;
    };
    // Mirroring needs both the global switch and a left-handed person; the last two rows each take
    // one of them away.
    const Case cases[] = {{1, 1, true}, {1, 0, false}, {0, 1, false}};
    for (const Case& c : cases) {
        bAnimationMirroring = c.mirroring;
        tDrawableBiped* p = NewBiped();
        p->bHandedness = c.handedness;
        p->pAnimations[0] = &side;
        AnimatorUpdate(p);
        const bMatrix4x4* m = Pose(*p);
        SCOPED_TRACE(c.mirrored ? "mirrored" : "not mirrored");
        // The root of this animation barely turns, so a joint's matrix is
        // nearly its local one: the left thigh takes the right one's turn
        // and stands on the other side of the body.
        Quat turned = Decoded(AboutZ(0.8f));
        Quat still = Decoded(AboutZ(0.0f));
        // Mirroring negates z, and such a reflection leaves a turn about z as it is. The left
        // thigh therefore expects the right one's 0.8 with the same sign.
        ExpectRotation(m[kLThigh], c.mirrored ? turned : still, kTol);
        ExpectRotation(m[kRThigh], c.mirrored ? still : turned, kTol);
        // Only the offset from the root changes sides, not the root's own height of 1: the left
        // thigh is at 1.5 unmirrored and at 0.5 mirrored.
        EXPECT_NEAR(m[kLThigh].m43, c.mirrored ? 1.0f - kSkaterZ : 1.0f + kSkaterZ, 1e-3f);
        delete p;
    }
}

TEST_F(AnimatorPoseTest, TrackedHeadMatrixReceivesTheAnimatedHead)
{
    tDrawableBiped* p = NewBiped();
    p->pAnimations[0] = &side;
    std::memset(&p->mHeadMatrix, 0, sizeof p->mHeadMatrix);
    AnimatorUpdate(p);
    bMatrix4x4 zero{};
    EXPECT_EQ(std::memcmp(&p->mHeadMatrix, &zero, sizeof zero), 0) << "untracked head matrix written";

    p->bTrackObjectOfInterest = 1;
    AnimatorUpdate(p);
    // The head matrix is the joint's local one, before the root is applied: z is 0.5, where the
    // root's height would have made it 1.5.
    ExpectNearMatrix(p->mHeadMatrix, Local(Decoded(AboutX(0.5f)), bVector3{0.12f, 0.0f, kSkaterZ}), kTol);
    delete p;
}

TEST_F(AnimatorPoseTest, HeadTiltTurnsTheHeadJointOnly)
{
    tDrawableBiped* straight = NewBiped();
    straight->pAnimations[0] = &side;
    AnimatorUpdate(straight);

    // Set between the two updates, so the first person is posed with no extra turn. The unit is
    // 65536 to a full circle, hence 16384 for a quarter.
    aHackHeadSpin = 16384;    // a quarter turn about x
    tDrawableBiped* turned = NewBiped();
    turned->pAnimations[0] = &side;
    AnimatorUpdate(turned);
    aHackHeadSpin = 0;

    for (int n = 0; n < kJoints; ++n) {
        bool same = std::memcmp(&Pose(*straight)[n], &Pose(*turned)[n], sizeof(bMatrix4x4)) == 0;
        // The comparison is byte for byte, so the extra turn may not reach any other joint, not
        // even as a rounding difference.
        EXPECT_EQ(same, n != kHead) << "joint " << n;
    }
    delete straight;
    delete turned;
}

TEST_F(AnimatorPoseTest, OnlyTheCurrentBufferIsWritten)
{
    tDrawableBiped* p = NewBiped();
    p->pAnimations[0] = &a;
    for (int current : {1, 0}) {
        // The pattern has to be restored on each pass: the first pass writes buffer 1, which is
        // the very buffer the second pass expects to find untouched.
        std::memset(p->PhysicsMatrixBuffers, 0x7F, sizeof p->PhysicsMatrixBuffers);
        p->nJointBufferIndexT1 = current;
        p->nJointBufferIndexT0 = 1 - current;
        AnimatorUpdate(p);
        tDrawableBiped* fresh = NewBiped();
        ExpectSameMatrices(p->PhysicsMatrixBuffers[1 - current], fresh->PhysicsMatrixBuffers[0], kJoints);
        EXPECT_NE(std::memcmp(p->PhysicsMatrixBuffers[current], fresh->PhysicsMatrixBuffers[0],
                              sizeof(bMatrix4x4) * kJoints),
                  0);
        delete fresh;
    }
    delete p;
}

TEST_F(AnimatorPoseTest, TwoStageUpdateGivesTheOnePassPose)
{
    struct Case {
        uint8_t handedness;
        uint8_t track;
        eObjectType type;
    };
    const Case cases[] = {{0, 0, SKATER}, {1, 1, SKATER}, {1, 0, GOALIE}};
    for (const Case& c : cases) {
        tDrawableBiped* once = NewBiped(c.type);
        tDrawableBiped* split = NewBiped(c.type);
        for (tDrawableBiped* p : {once, split}) {
            p->bHandedness = c.handedness;
            p->bTrackObjectOfInterest = c.track;
            p->pAnimations[0] = &b;
            p->pAnimations[1] = &side;
        }
        AnimatorUpdate(once);
        AnimatorUpdateS1(split);
        EXPECT_EQ(UpdateTOKEN.bReady, 1);
        EXPECT_EQ(UpdateTOKEN.pBip, split);
        // The token records the T of entry 0, the newest animation, which is 0.5 here.
        EXPECT_EQ(UpdateTOKEN.Frame, b.fTvalue);
        AnimatorUpdateS2();
        EXPECT_EQ(UpdateTOKEN.bReady, 0);
        EXPECT_EQ(UpdateTOKEN.pBip, nullptr);
        // Both people have the same layers and settings, so splitting the work must not alter the
        // joints at all, whether mirrored, tracked or on the goalie tree.
        ExpectSameMatrices(Pose(*split), Pose(*once), kJoints);
        delete once;
        delete split;
    }
}

TEST_F(AnimatorPoseTest, SecondStageNeedsAPendingFirst)
{
    tDrawableBiped* p = NewBiped();
    p->pAnimations[0] = &a;
    AnimatorUpdateS2();   // nothing pending
    AnimatorUpdateS1(p);
    KillAnimatorUpdateToken();
    AnimatorUpdateS2();
    tDrawableBiped* fresh = NewBiped();
    // The first stage did run for this person, so an untouched buffer also shows that the joints
    // are written by the second stage and not by the first.
    ExpectSameMatrices(Pose(*p), Pose(*fresh), kJoints);
    delete fresh;
    delete p;
}

TEST_F(AnimatorPoseTest, UnloadingLeavesNothingToPoseFrom)
{
    tDrawableBiped* p = NewBiped();
    p->pAnimations[0] = &a;
    theInventory.FlushInventory("anims");
    // Unloading clears the pointer in the playing slot as well as the one in the controller's row.
    // The slot stays active, so the update below meets an active entry with no animation.
    EXPECT_EQ(a.pAASQActive, nullptr);
    EXPECT_EQ(gAnimController.pAnimList[ANM_STAND]->pAASQ, nullptr);
    AnimatorUpdate(p);
    tDrawableBiped* fresh = NewBiped();
    ExpectSameMatrices(Pose(*p), Pose(*fresh), kJoints);

    // The tree going away while a second stage waits drops the stage.
    AnimSpec again;
    again.name = "skat031";
    BuildAnimation("anims", again);
    // Links the row to the rebuilt animation. Play must come after it, since it copies the row's
    // pointer.
    gAnimController.SetupAnimList("anims", true);
    Play(a, ANM_STAND, 0.5f, 1.0f);
    AnimatorUpdateS1(p);
    ASSERT_EQ(UpdateTOKEN.bReady, 1);
    theInventory.FlushInventory("player");
    EXPECT_EQ(pTES_01s, nullptr);
    EXPECT_EQ(UpdateTOKEN.bReady, 0);
    // With the token dropped the second stage does nothing, and the full update finds no tree. The
    // buffer still holds its starting pattern, so the same reference person serves again.
    AnimatorUpdateS2();
    AnimatorUpdate(p);
    ExpectSameMatrices(Pose(*p), Pose(*fresh), kJoints);
    delete fresh;
    delete p;
}

TEST_F(AnimatorPoseTest, DrawingQueueSkipsThePauseAndTheBench)
{
    tDrawableBiped* player = NewBiped();
    tDrawableBiped* bench = NewBiped();
    bench->bIsBenchGuy = 1;

    tEventManager* events = new tEventManager();
    tTaskManager* tasks = new tTaskManager(nTS_INGAME);
    // The people's assets are in, as after the start-up's load.
    bHumansInitialized = true;

    AnimatorRenderStart();
    AnimatorRender(player);
    AnimatorRender(bench);
    AnimatorRenderEnd();
    EXPECT_EQ(num2draw, 1);
    EXPECT_EQ(Human.hDrawList.GetHead()->Object, player);

    // AnimatorRenderStart begins a new count: two people are expected now, not three with the one
    // from the round before.
    bRenderBenchGuys = 1;
    AnimatorRenderStart();
    AnimatorRender(player);
    AnimatorRender(bench);
    EXPECT_EQ(num2draw, 2);
    bRenderBenchGuys = 0;

    tasks->SetState(nTS_USERPAUSE, 0);
    AnimatorRenderStart();
    AnimatorRender(player);
    EXPECT_EQ(num2draw, 0);

    // The list entries point at the people, so it is emptied before they are deleted.
    Human.EmptyHumanDrawList();
    bHumansInitialized = false;
    delete tasks;
    // The global would otherwise go on pointing at the deleted manager in later tests.
    pTaskManager = nullptr;
    delete events;
    delete player;
    delete bench;
}

TEST(AnimatorSetup, LoadingCountsDownToReady)
{
    ulLoadingCount = 1;
    EXPECT_TRUE(AnimatorSetupStatus());
    AnimatorLoadCompletionCB(0);
    EXPECT_FALSE(AnimatorSetupStatus());
    // A completion with nothing outstanding must leave the count at zero. The count is unsigned,
    // so a plain decrement would wrap to a huge value and the status would report loading from
    // then on.
    AnimatorLoadCompletionCB(0);
    EXPECT_EQ(ulLoadingCount, 0u);
}

TEST(AnimatorSetup, GameplayAnimsAreBackAfterEnsure)
{
    // The flag is set by hand with no swap behind it; the test checks only that the call clears
    // it.
    g_bGameplayAnimsSwappedOut = 1;
    AnimatorEnsureGameplayAnimsLoaded();
    EXPECT_EQ(g_bGameplayAnimsSwappedOut, 0);
}

}  // namespace
