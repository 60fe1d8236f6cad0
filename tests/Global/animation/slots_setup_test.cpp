// Filling the animation records from the link table against an inventory,
// and what happens to the records and the playing animations when that
// inventory goes away.
#include <gtest/gtest.h>

#include "animator_support.h"

namespace {

using namespace animtest;

// Runs SetupAnimList on small inventories built in memory and checks which animation each record
// receives, then flushes an inventory and checks that no record or live tAnimation still points
// into it. A row takes its own animation, else "dx", else the default if defaults are allowed. Two
// groups are used so that one can be unloaded while the other stays. The records belong to the
// global controller, so they are reset before and after each test.
const char kGroup[] = "slotanims";
const char kOther[] = "slotother";

class SlotSetupTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override
    {
        // Runs even for a test that built no group or has already flushed it, so flushing an
        // absent inventory has to be harmless.
        theInventory.FlushInventory(kGroup);
        theInventory.FlushInventory(kOther);
        Reset();
    }

    // Records as a fresh controller has them, so that tests do not see each
    // other's set-ups.
    static void Reset()
    {
        for (int i = 0; i < tAnimController::NUM_ANIMS; ++i) {
            tAnimInfo& r = *gAnimController.pAnimList[i];
            // The assignment wipes the whole record, its id included, so the id is put back from
            // the index.
            r = tAnimInfo{};
            r.eAnimId = static_cast<eAnimIndex>(i);
        }
    }

    static tAnimInfo& Rec(int row) { return *gAnimController.pAnimList[row]; }
};

TEST_F(SlotSetupTest, ConstructedControllerDefaults)
{
    // A local controller, so the defaults are read from a new object and not from the global one
    // that Reset fills.
    tAnimController c;
    EXPECT_EQ(c.pMemBlock, c.pAnimList[0]);
    for (int i = 0; i < tAnimController::NUM_ANIMS; ++i) {
        const tAnimInfo& r = *c.pAnimList[i];
        // The records lie in one block and the list points at them in order, entry i at pMemBlock
        // + i.
        ASSERT_EQ(&r, c.pMemBlock + i);
        EXPECT_EQ(r.eAnimId, i);
        EXPECT_EQ(r.MovementState, MS_NONE);
        // The default is PD_CYCLE and not PD_NONE, which a later test uses to recognise a row that
        // was never filled.
        EXPECT_EQ(r.PlayDescriptor, PD_CYCLE);
        EXPECT_EQ(r.Phase, PH_NONE);
        EXPECT_EQ(r.fTscale, 1.0f);
        EXPECT_EQ(r.pAASQ, nullptr);
        EXPECT_EQ(r.pAASQ_L, nullptr);
        EXPECT_EQ(r.pAASQ_S, nullptr);
        EXPECT_EQ(r.nApplyRootRotation, 0);
        EXPECT_EQ(r.nScaleAnimSpeedToMatchTranslation, 0);
    }
}

TEST_F(SlotSetupTest, RowsTakeTheirOwnAnimationElseTheDefault)
{
    DadiAnimSkeletonQ* stand = BuildNamedAnimation(kGroup, "SKAT031", 30.0f);   // names ignore case
    DadiAnimSkeletonQ* draw = BuildNamedAnimation(kGroup, AnimRowAnimName(ANM_FACE_DRAW), 30.0f);
    DadiAnimSkeletonQ* stop = BuildNamedAnimation(kGroup, "stop005", 15.0f);
    // The last argument is the final frame, and the scale is 30 over that length: 30 / 20 = 1.5
    // for rows on the default, 30 / 15 = 2 for the stop.
    DadiAnimSkeletonQ* def = BuildNamedAnimation(kGroup, kDefaultAnimName, 20.0f);

    gAnimController.SetupAnimList(kGroup, true);

    struct Case {
        int row;
        DadiAnimSkeletonQ* anim;
        float tscale;
    };
    const Case cases[] = {
        {ANM_STAND, stand, 1.0f},             // 31 frames: one second
        {ANM_FACE_DRAW, draw, 1.25f},          // the row's speed scale
        {ANM_STOP_FORWARD, stop, 2.0f},        // 16 frames: half a second
        {ANM_SKATE_WP, def, 1.5f},             // "skat007" is its own name
        {ANM_PASS1200, def, 1.5f},             // missing: falls back to the default
        {ANM_PASS_FLIP, def, 1.5f},            // "~dx" never exists
        {ANM_NIS_PLAYER22, def, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AnimIndexName(c.row));
        const tAnimInfo& r = Rec(c.row);
        EXPECT_EQ(r.pAASQ, c.anim);
        // The table names no L or S variant, so both pointers take the main animation.
        EXPECT_EQ(r.pAASQ_L, c.anim);
        EXPECT_EQ(r.pAASQ_S, c.anim);
        EXPECT_FLOAT_EQ(r.fTscale, c.tscale);
        EXPECT_EQ(r.MovementState, animLink[c.row][ALC_MOVEMENT_STATE]);
        EXPECT_EQ(r.PlayDescriptor, animLink[c.row][ALC_PLAY_DESCRIPTOR]);
        EXPECT_EQ(r.Phase, animLink[c.row][ALC_PHASE]);
        EXPECT_EQ(r.nApplyRootRotation, animLink[c.row][ALC_APPLY_ROOT_ROTATION]);
        EXPECT_EQ(r.nScaleAnimSpeedToMatchTranslation, animLink[c.row][ALC_SCALE_SPEED_TO_TRANSLATION]);
    }
    for (DadiAnimSkeletonQ* a : {stand, draw, stop, def})
        EXPECT_EQ(a->UseBip01Trans, 1u);
    // Every playable row is linked; the rows around them are not touched.
    for (int row = 1; row < ANM_NUMBER_ANIMS_IN_BUILD; ++row)
        EXPECT_NE(Rec(row).pAASQ, nullptr) << AnimIndexName(row);
    // Row 0 keeps its reset values, which shows that the set-up starts at row 1.
    EXPECT_EQ(Rec(ANM_NONE).pAASQ, nullptr);
    EXPECT_EQ(Rec(ANM_NONE).PlayDescriptor, PD_CYCLE);
}

TEST_F(SlotSetupTest, FallbackNameComesBeforeTheDefault)
{
    DadiAnimSkeletonQ* dx = BuildNamedAnimation(kGroup, "dx", 30.0f);
    BuildNamedAnimation(kGroup, kDefaultAnimName, 30.0f);
    gAnimController.SetupAnimList(kGroup, true);
    EXPECT_EQ(Rec(ANM_PASS1200).pAASQ, dx);
    // A "~dx" row goes through the same search, so it also takes "dx" although the default is
    // present.
    EXPECT_EQ(Rec(ANM_HIPCHECK_0300).pAASQ, dx);
}

TEST_F(SlotSetupTest, WithoutDefaultsMissingRowsAreLeftExactlyAsTheyWere)
{
    DadiAnimSkeletonQ* def = BuildNamedAnimation(kOther, kDefaultAnimName, 30.0f);
    gAnimController.SetupAnimList(kOther, true);
    // Marker values the table would not give this row. If the set-up rewrote any part of the
    // skipped record, they would be lost.
    Rec(ANM_PASS1200).fTscale = 7.0f;
    Rec(ANM_PASS1200).MovementState = MS_STUMBLE;

    DadiAnimSkeletonQ* idle = BuildNamedAnimation(kGroup, "fend411m", 60.0f);
    gAnimController.SetupAnimList(kGroup, false);

    EXPECT_EQ(Rec(ANM_FE_IDLE1).pAASQ, idle);
    // 60 frames at 30 a second last two seconds, hence 30 / 60 = 0.5.
    EXPECT_FLOAT_EQ(Rec(ANM_FE_IDLE1).fTscale, 0.5f);
    const tAnimInfo& untouched = Rec(ANM_PASS1200);
    // The second group has neither this row's animation nor "dx", and defaults are off, so the
    // record still plays from the first group.
    EXPECT_EQ(untouched.pAASQ, def);
    EXPECT_EQ(untouched.fTscale, 7.0f);
    EXPECT_EQ(untouched.MovementState, MS_STUMBLE);
}

// Unlike the run without defaults, the table columns are copied here even though no animation is
// found; only the pointer stays as it was.
TEST_F(SlotSetupTest, WithNothingToFindRecordsKeepTheirAnimationButTakeTheRow)
{
    DadiAnimSkeletonQ* def = BuildNamedAnimation(kOther, kDefaultAnimName, 30.0f);
    gAnimController.SetupAnimList(kOther, true);
    Rec(ANM_STAND).MovementState = MS_STUMBLE;

    // Creates the group, so that this half covers an inventory that exists but holds nothing
    // useful. The absent one follows below.
    BuildNamedAnimation(kGroup, "unrelated", 30.0f);
    gAnimController.SetupAnimList(kGroup, true);
    EXPECT_EQ(Rec(ANM_STAND).pAASQ, def);
    EXPECT_EQ(Rec(ANM_STAND).MovementState, MS_SKATING);

    // An inventory that does not exist changes no animation either.
    gAnimController.SetupAnimList("no such group", true);
    EXPECT_EQ(Rec(ANM_STAND).pAASQ, def);
}

TEST_F(SlotSetupTest, SingleFrameAnimationLastsOneFrame)
{
    BuildNamedAnimation(kGroup, kDefaultAnimName, 0.0f);
    gAnimController.SetupAnimList(kGroup, true);
    // Start and end coincide, so the length is 0. It counts as one frame, giving 30 / 1 = 30
    // instead of a division by zero.
    EXPECT_FLOAT_EQ(Rec(ANM_STAND).fTscale, 30.0f);
}

TEST_F(SlotSetupTest, UnloadingTheInventoryLeavesNothingPointingIntoIt)
{
    DadiAnimSkeletonQ* kept = BuildNamedAnimation(kOther, kDefaultAnimName, 30.0f);
    gAnimController.SetupAnimList(kOther, true);
    BuildNamedAnimation(kGroup, "skat031", 30.0f);
    // With defaults off, only ANM_STAND moves to this group. The other rows stay on the animation
    // in kOther, which the checks after the flush need.
    gAnimController.SetupAnimList(kGroup, false);
    ASSERT_NE(Rec(ANM_STAND).pAASQ, kept);

    tAnimation standing;
    standing.pAnimInfo = &Rec(ANM_STAND);
    standing.pAASQActive = Rec(ANM_STAND).pAASQ;
    standing.bActive = 1;
    // A copied slot must be found by the flush as well, not only one that was built directly.
    tAnimation copy(standing);
    tAnimation skating;
    skating.pAnimInfo = &Rec(ANM_SKATE);
    skating.pAASQActive = kept;

    theInventory.FlushInventory(kGroup);

    EXPECT_EQ(Rec(ANM_STAND).pAASQ, nullptr);
    EXPECT_EQ(Rec(ANM_STAND).pAASQ_L, nullptr);
    EXPECT_EQ(Rec(ANM_STAND).pAASQ_S, nullptr);
    // The slot's record has lost its animation too, so there is nothing left to relink to.
    EXPECT_EQ(standing.pAASQActive, nullptr);
    EXPECT_EQ(copy.pAASQActive, nullptr);
    // Rows and animations of the other group are not disturbed.
    EXPECT_EQ(Rec(ANM_SKATE).pAASQ, kept);
    EXPECT_EQ(skating.pAASQActive, kept);

    // A new set-up links the row again.
    gAnimController.SetupAnimList(kOther, true);
    // kOther holds no "skat031", so the row comes back on the default.
    EXPECT_EQ(Rec(ANM_STAND).pAASQ, kept);
}

TEST_F(SlotSetupTest, PlayingAnimationsRelinkToWhatTheirRecordStillHolds)
{
    DadiAnimSkeletonQ* kept = BuildNamedAnimation(kOther, kDefaultAnimName, 30.0f);
    gAnimController.SetupAnimList(kOther, true);
    DadiAnimSkeletonQ* gone = BuildNamedAnimation(kGroup, "other", 30.0f);

    // The slot samples an animation of the group going away while its
    // record plays one of another group.
    tAnimation a;
    a.pAnimInfo = &Rec(ANM_STAND);
    // No record points at this animation, only the slot does, so clearing the records alone would
    // leave the slot dangling.
    a.pAASQActive = gone;
    theInventory.FlushInventory(kGroup);
    // The slot takes over the animation its record still has instead of becoming null.
    EXPECT_EQ(a.pAASQActive, kept);
}

// Creates, assigns, copies and destroys slots in mixed order. The flush reaches live slots through
// a shared list, so a link broken by any of these steps could hide a slot from it.
TEST_F(SlotSetupTest, DestroyedAnimationsLeaveTheLiveListWhole)
{
    DadiAnimSkeletonQ* anim = BuildNamedAnimation(kGroup, kDefaultAnimName, 30.0f);
    tAnimation survivor;
    survivor.pAASQActive = anim;
    {
        tAnimation* a = new tAnimation;
        a->pAASQActive = anim;
        tAnimation b;
        // Assignment copies the playing state into a slot that is already listed, so b must keep
        // its own place in the list.
        b = *a;
        tAnimation c(b);
        // Removes a slot while the ones made before and after it are still alive; b and c follow
        // at the end of the block.
        delete a;
        EXPECT_EQ(c.pAASQActive, anim);
    }
    // Made after the removals, to show that the list still accepts new slots.
    tAnimation late;
    late.pAASQActive = anim;
    theInventory.FlushInventory(kGroup);
    // These slots were given no record to relink from, so null is expected even though both were
    // reached.
    EXPECT_EQ(survivor.pAASQActive, nullptr);
    EXPECT_EQ(late.pAASQActive, nullptr);
}

}  // namespace
