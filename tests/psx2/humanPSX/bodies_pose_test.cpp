// The people fixture's poses are the game's: a skater or goalie animated
// by his drawable with one animation at full weight has the joint matrices
// that the fixture's posing gives for the same frame, so pictures drawn on
// the fixture show what a match would.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/Global/gRender/BipedPoseFixture.h"
#include "tests/psx2/humanPSX/PeopleFixture.h"

namespace {

using FixturePoseTest = BipedPoseTest;

TEST_F(FixturePoseTest, TheFixturePosesPeopleAsTheirDrawablesDo)
{
    struct Case {
        eObjectType type;
        eAnimIndex row;
        float t;
    };
    const Case cases[] = {
        {SKATER, ANM_SKATE, 0.25f},
        {SKATER, ANM_GOAL_CELEB_3, 0.5f},
        {GOALIE, ANM_RDY_IDLE, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AnimIndexName(c.row));
        tDrawableBiped b(c.type);
        Play(b, c.row, c.t);
        b.AnimateQuats();
        b.AnimatePose();
        bMatrix4x4 game[NUM_BIPED_JOINTS];
        std::memcpy(game, b.PhysicsMatrixBuffers[b.nJointBufferIndexT1], sizeof game);

        DadiAnimSkeletonQ* animation = gAnimController.pAnimList[c.row]->pAASQ;
        ASSERT_NE(animation, nullptr);
        bMatrix4x4 fixture[NUM_BIPED_JOINTS];
        PoseTree(c.type == GOALIE ? pTES_01g : pTES_01s, animation, c.t * animation->Interval.end, false, fixture);
        bool moved = false;
        for (int j = 0; j < NUM_BIPED_JOINTS; ++j) {
            EXPECT_TRUE(Near(fixture[j], game[j], 1e-4f)) << "joint " << j;
            moved |= !Near(game[j], b.PhysicsMatrixBuffers[b.nJointBufferIndexT0][j], 1e-3f);
        }
        EXPECT_TRUE(moved) << "the drawable was not posed";
    }
}

} // namespace
