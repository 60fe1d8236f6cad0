// The animation set-up on the test disc: the package loads into "anims",
// every row links, the people trees are found, and people pose smoothly
// from the generated animations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Global/src/eventman/EventManager.h"
#include "animator_support.h"
#include "bWare/inc/bFile.h"
#include "tests/common/TestDiscTree.h"
#include "tests/bWare/FileTestSupport.h"
#include "tools/mkdisc/AnimationFiles.h"

namespace {

using namespace animtest;

// Runs the animator set-up against the test disc and checks the global state it leaves: the
// records in gAnimController, the people trees and the driver. The fixture loads the player and
// goalie inventories, then begins the set-up, waits for the status to turn false and finishes it,
// in that order. The pose tests fill tAnimation slots, hang them on a tDrawableBiped with the
// newest in slot 0, call AnimatorUpdate and read the matrices of the buffer that
// nJointBufferIndexT1 selects. All of this state outlives a test, so TearDown flushes the three
// inventories again.
class AnimationPackageTest : public filetest::FileSystemTest {
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        OpenTestDiscTree();
        ASSERT_EQ(theInventory.LoadFile("player\\player.ptr", "player", 0), 1);
        ASSERT_EQ(theInventory.LoadFile("player\\goalie.ptr", "goalie", 0), 1);
        events = new tEventManager();
        AnimatorBeginSetup();
        // A true status means the load is still pending. Without gAsyncLoads the load is over when
        // AnimatorBeginSetup returns, so finishing can follow at once.
        ASSERT_FALSE(AnimatorSetupStatus()) << "the package load did not complete";
        AnimatorFinishSetup();
    }

    void TearDown() override
    {
        KillAnimatorUpdateToken();
        delete events;
        // This global outlives the manager. Clearing it means a later test that finds it set knows
        // its own set-up did so.
        pAnimatorEventHandlerNode = nullptr;
        // Flushing this group also nulls the animation pointers in the global records, as the last
        // test of the fixture checks, so the next test starts with unlinked rows.
        theInventory.FlushInventory("anims");
        theInventory.FlushInventory("player");
        theInventory.FlushInventory("goalie");
        FileSystemTest::TearDown();
    }

    static tAnimInfo& Rec(int row) { return *gAnimController.pAnimList[row]; }

    // Puts a slot at a fixed time and weight by hand, with no UpdateT call. The sampled animation
    // is copied from the record, so the row must be linked already. A riser of 1 gives the slot
    // full weight, 0 none.
    static void Play(tAnimation& slot, eAnimIndex row, float t, float riser)
    {
        slot.bActive = 1;
        slot.pAnimInfo = gAnimController.pAnimList[row];
        slot.pAASQActive = slot.pAnimInfo->pAASQ;
        slot.fTvalue = t;
        slot.fBlendRiser = riser;
        slot.fTimeScale = 1.0f;
    }

    // Stays null if an assertion ends SetUp early. gtest still runs TearDown then, and deleting
    // null does nothing.
    tEventManager* events = nullptr;
};

bool Finite(const bMatrix4x4& m)
{
    // Walks the matrix as 16 floats in a row, which relies on m11 being the first member and on
    // there being no gaps between the elements.
    const float* f = &m.m11;
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(f[i]))
            return false;
    return true;
}

TEST_F(AnimationPackageTest, EveryRowLinksToItsOwnAnimationOrTheDefault)
{
    Inventory* anims = theInventory.FindInventory("anims");
    ASSERT_NE(anims, nullptr);
    DadiAnimSkeletonQ* def = anims->FindAnimation(kDefaultAnimName);
    ASSERT_NE(def, nullptr);
    int own = 0;
    // Row 0 is ANM_NONE and names no animation, so the playable rows run from 1 to the count minus
    // one.
    for (int row = 1; row < ANM_NUMBER_ANIMS_IN_BUILD; ++row) {
        SCOPED_TRACE(AnimIndexName(row));
        const tAnimInfo& r = Rec(row);
        ASSERT_NE(r.pAASQ, nullptr);
        // Only the row's own name is looked up here. The "dx" fallback would win over the default,
        // so the expectation below holds as long as the disc carries no "dx".
        DadiAnimSkeletonQ* mine = anims->FindAnimation(AnimRowAnimName(row));
        EXPECT_EQ(r.pAASQ, mine ? mine : def);
        own += mine != nullptr;
        EXPECT_EQ(r.pAASQ->UseBip01Trans, 1u);
        float frames = r.pAASQ->Interval.end - r.pAASQ->Interval.start;
        ASSERT_GT(frames, 0.0f);
        // The scale is plays per second at 30 frames a second. A 60-frame animation with a row
        // scale of 1.25 gives 1.25 * 30 / 60 = 0.625. The assertion above keeps the divisor from
        // being zero.
        EXPECT_FLOAT_EQ(r.fTscale, animScale[row] * 30.0f / frames);
        EXPECT_EQ(r.PlayDescriptor, animLink[row][ALC_PLAY_DESCRIPTOR]);
    }
    // The disc carries a set of its own, not just the default.
    EXPECT_GT(own, 10);
    // This row's name is "~dx", which no animation carries, so it must end on the default.
    EXPECT_EQ(Rec(ANM_PASS_FLIP).pAASQ, def);
}

TEST_F(AnimationPackageTest, SetUpFindsThePeopleTreesAndListensForTheMatch)
{
    ASSERT_NE(pTES_01s, nullptr);
    ASSERT_NE(pTES_01g, nullptr);
    EXPECT_NE(pTES_01s, pTES_01g);
    EXPECT_EQ(pTES_01s->NumNodes, 33u);
    // Both inventories are loaded, yet the pointer is expected to hold the goalie one, whatever
    // its name suggests.
    EXPECT_EQ(pINV_SKATER, theInventory.FindInventory("goalie"));
    ASSERT_NE(pAnimDriver_01, nullptr);
    EXPECT_EQ(pAnimDriver_01->pDriverContext, &DriverContext_01);
    EXPECT_NE(pAnimatorEventHandlerNode, nullptr);
}

struct Layer {
    eAnimIndex row;
    bool blendsIn;   // its weight rises from 0 over 0.2 s; else it weighs 1
};

TEST_F(AnimationPackageTest, BackgroundLoadKeepsTheSetUpBusyUntilItCompletes)
{
    // The fixture has already linked every row, so the package is dropped first. Otherwise the
    // last check would pass on the old links.
    theInventory.FlushInventory("anims");
    ASSERT_EQ(gAnimController.pAnimList[ANM_STAND]->pAASQ, nullptr);
    gAsyncLoads = 1;
    AnimatorBeginSetup();
    EXPECT_TRUE(AnimatorSetupStatus());
    // Completes the pending load. Until then the status has to stay true.
    Drain();
    // The flag is global. Left at 1 it would make the next SetUp find its load still busy and
    // fail.
    gAsyncLoads = 0;
    EXPECT_FALSE(AnimatorSetupStatus());
    AnimatorFinishSetup();
    EXPECT_NE(gAnimController.pAnimList[ANM_STAND]->pAASQ, nullptr);
}

// Plays the layers (newest first) for 40 frames at 60 frames a second the
// way the movement code does: every time advances every frame and a blending
// layer's weight rises. Returns the largest distance any joint moved in one
// frame relative to the root, and leaves the last pose in `pose`.
float LargestStep(eObjectType type, uint8_t leftHanded, const std::vector<Layer>& layers, bMatrix4x4* pose)
{
    // Room for four layers at most. The biped keeps pointers to these locals, so it is deleted
    // before they go out of scope.
    tAnimation slots[4];
    tDrawableBiped* p = new tDrawableBiped;
    p->ObjectType = type;
    p->bHandedness = leftHanded;
    for (size_t k = 0; k < layers.size(); ++k) {
        tAnimation& s = slots[k];
        s.bActive = 1;
        s.pAnimInfo = gAnimController.pAnimList[layers[k].row];
        s.pAASQActive = s.pAnimInfo->pAASQ;
        s.fBlendRiser = layers[k].blendsIn ? 0.0f : 1.0f;
        s.fBlendStage = layers[k].blendsIn ? 0.0f : 1.0f;
        // A rise over 0.2 s takes 12 of the 40 frames, so the blend is long finished when the last
        // pose is copied.
        s.fOneOverBlendSpeed = 1.0f / 0.2f;
        p->pAnimations[k] = &s;
    }
    bVector3 last[kJoints] = {};
    float worst = 0.0f;
    for (int frame = 0; frame < 40; ++frame) {
        const float dt = 1.0f / 60.0f;
        for (size_t k = 0; k < layers.size(); ++k) {
            slots[k].UpdateT(dt);
            slots[k].UpdateBlendRiser(dt);
        }
        // The latest pose becomes T0, and AnimatorUpdate writes the new one into the T1 buffer
        // read below.
        std::swap(p->nJointBufferIndexT0, p->nJointBufferIndexT1);
        AnimatorUpdate(p);
        const bMatrix4x4* m = p->PhysicsMatrixBuffers[p->nJointBufferIndexT1];
        for (int n = 0; n < kJoints; ++n) {
            // fmax drops a NaN operand, so a broken joint would not show in the returned distance.
            // This check is what catches it.
            EXPECT_TRUE(Finite(m[n])) << "joint " << n << " frame " << frame;
            bVector3 rel{m[n].m41 - m[0].m41, m[n].m42 - m[0].m42, m[n].m43 - m[0].m43};
            // Frame 0 has no earlier pose. Measured against the zeroed array, a joint's whole
            // offset from the root would count as a step.
            if (frame > 0)
                worst = std::fmax(worst, std::hypot(rel.x - last[n].x, rel.y - last[n].y, rel.z - last[n].z));
            last[n] = rel;
        }
    }
    std::memcpy(pose, p->PhysicsMatrixBuffers[p->nJointBufferIndexT1], sizeof(bMatrix4x4) * kJoints);
    delete p;
    return worst;
}

// Changing animation never makes a joint jump: blending one animation into
// another moves no joint faster than either animation moves it alone (with
// a little room for the blend itself), and the blend ends exactly on the new
// animation.
TEST_F(AnimationPackageTest, BlendingIntoANewAnimationNeverJumps)
{
    struct Case {
        eObjectType type;
        uint8_t leftHanded;
        eAnimIndex older, newer;
    };
    const Case cases[] = {
        {SKATER, 0, ANM_SKATE_WP, ANM_STOP_FORWARD},
        {SKATER, 1, ANM_SKATE, ANM_WRISTSHOT_1200},
        {SKATER, 0, ANM_STAND, ANM_PASS0900},
        {GOALIE, 0, ANM_RDY_IDLE, ANM_RDYRDY_SAVE_HIGH_GLOVE_NEAR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AnimIndexName(c.newer));
        bMatrix4x4 blended[kJoints], olderAlone[kJoints], newerAlone[kJoints];
        float both = LargestStep(c.type, c.leftHanded, {{c.newer, true}, {c.older, false}}, blended);
        float older = LargestStep(c.type, c.leftHanded, {{c.older, false}}, olderAlone);
        float newer = LargestStep(c.type, c.leftHanded, {{c.newer, false}}, newerAlone);
        // If the faster animation alone moves a joint 0.1 in a frame, the blend may move one 1.25
        // * 0.1 + 0.02 = 0.145.
        EXPECT_LE(both, 1.25f * std::fmax(older, newer) + 0.02f);
        for (int n = 0; n < kJoints; ++n) {
            // Both runs advance the newer animation through the same 40 frames from the same
            // start, so at full weight the older layer must leave no trace.
            EXPECT_NEAR(blended[n].m41, newerAlone[n].m41, 1e-4f) << "joint " << n;
            EXPECT_NEAR(blended[n].m42, newerAlone[n].m42, 1e-4f) << "joint " << n;
            EXPECT_NEAR(blended[n].m43, newerAlone[n].m43, 1e-4f) << "joint " << n;
        }
        // The body is a body: the head stands above the feet.
        EXPECT_GT(blended[kHead].m43, blended[5].m43 + 0.5f);
    }
}

TEST_F(AnimationPackageTest, ANewAnimationStartsFromTheOldPose)
{
    tAnimation older, newer;
    Play(older, ANM_SKATE, 0.3f, 1.0f);
    Play(newer, ANM_STOP_FORWARD, 0.0f, 0.0f);
    tDrawableBiped* alone = new tDrawableBiped;
    tDrawableBiped* starting = new tDrawableBiped;
    alone->pAnimations[0] = &older;
    starting->pAnimations[0] = &newer;
    // The newer slot has weight 0, so the pose has to come wholly from the older one beneath it
    // and match the biped that plays the older one alone.
    starting->pAnimations[1] = &older;
    AnimatorUpdate(alone);
    AnimatorUpdate(starting);
    const bMatrix4x4* a = alone->PhysicsMatrixBuffers[alone->nJointBufferIndexT1];
    const bMatrix4x4* s = starting->PhysicsMatrixBuffers[starting->nJointBufferIndexT1];
    for (int n = 0; n < kJoints; ++n) {
        EXPECT_NEAR(s[n].m41, a[n].m41, 1e-4f) << "joint " << n;
        EXPECT_NEAR(s[n].m42, a[n].m42, 1e-4f) << "joint " << n;
        EXPECT_NEAR(s[n].m43, a[n].m43, 1e-4f) << "joint " << n;
    }
    delete alone;
    delete starting;
}

TEST_F(AnimationPackageTest, LeftHandedSkaterIsTheMirrorImage)
{
    tAnimation skate;
    Play(skate, ANM_WRISTSHOT_1200, 0.4f, 1.0f);
    tDrawableBiped* right = new tDrawableBiped;
    tDrawableBiped* left = new tDrawableBiped;
    left->bHandedness = 1;
    // Both bipeds sample one shared slot, so handedness is the only difference between the two
    // poses.
    right->pAnimations[0] = left->pAnimations[0] = &skate;
    AnimatorUpdate(right);
    AnimatorUpdate(left);
    const bMatrix4x4* r = right->PhysicsMatrixBuffers[right->nJointBufferIndexT1];
    const bMatrix4x4* l = left->PhysicsMatrixBuffers[left->nJointBufferIndexT1];
    // A mirror keeps every bone's length: a joint stands as far from its
    // parent as its twin does from the twin's parent.
    auto bone = [](const bMatrix4x4* m, int n) {
        int parent = BipedJointParent(n);
        return std::hypot(m[n].m41 - m[parent].m41, m[n].m42 - m[parent].m42, m[n].m43 - m[parent].m43);
    };
    int differ = 0;
    for (int n = 1; n < kJoints; ++n) {
        differ += std::fabs(l[n].m41 - r[n].m41) + std::fabs(l[n].m42 - r[n].m42) + std::fabs(l[n].m43 - r[n].m43) >
                  1e-3f;
        EXPECT_NEAR(bone(l, n), bone(r, JointMirrorTable[n]), 2e-2f) << "joint " << n;
    }
    // Guards against handedness being ignored: two equal poses of a symmetric body would pass the
    // bone length check as well.
    EXPECT_GT(differ, 5);
    delete right;
    delete left;
}

TEST_F(AnimationPackageTest, UnloadingThePackageLeavesPeopleStanding)
{
    tAnimation skate;
    Play(skate, ANM_SKATE, 0.2f, 1.0f);
    tDrawableBiped* p = new tDrawableBiped;
    p->pAnimations[0] = &skate;
    AnimatorUpdate(p);
    bMatrix4x4 before[kJoints];
    // A copy is needed because the second update works on the same buffer; the indices are not
    // swapped in this test.
    std::memcpy(before, p->PhysicsMatrixBuffers[p->nJointBufferIndexT1], sizeof before);

    theInventory.FlushInventory("anims");
    for (int row = 1; row < ANM_NUMBER_ANIMS_IN_BUILD; ++row)
        ASSERT_EQ(Rec(row).pAASQ, nullptr) << AnimIndexName(row);
    EXPECT_EQ(skate.pAASQActive, nullptr);
    EXPECT_EQ(pAnimDriver_01->pAnimObject, nullptr);

    // Another time would give another pose if anything were still sampled, so matching matrices
    // show that the last pose was kept.
    skate.fTvalue = 0.7f;
    AnimatorUpdate(p);
    ExpectSameMatrices(p->PhysicsMatrixBuffers[p->nJointBufferIndexT1], before, kJoints);
    delete p;
}

}  // namespace
