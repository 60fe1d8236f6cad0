// A match frame on the real rink: the match's own tasks pose everybody seen
// once a frame and queue them for drawing, home side first, then the
// officials.
#include <gtest/gtest.h>

#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/animation/Animation.h"
#include "psx2/src/humanPSX/HumanPSX.h"
#include "tests/Global/ai/SceneFixture.h"

namespace {

using aitest::Scene;
using aitest::SceneFixture;

class MatchFrame : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Build(2);
        ASSERT_NE(pReferee, nullptr);
        ASSERT_NE(pHomeCoach, nullptr);
        ASSERT_NE(pAwayCoach, nullptr);
        // The people's assets are in, as after the start-up's load.
        bHumansInitialized = true;
    }
    void TearDown() override
    {
        bHumansInitialized = false;
        SceneFixture::TearDown();
    }
    std::vector<tDrawableBiped*> Queued() const
    {
        std::vector<tDrawableBiped*> queued;
        for (bPNode* n = Human.hDrawList.GetHead(); n != Human.hDrawList.EndOfList(); n = n->GetNext())
            queued.push_back(static_cast<tDrawableBiped*>(n->Object));
        return queued;
    }
};

TEST_F(MatchFrame, EverybodySeenIsPosedOnceAFrameAndTheOfficialsOnlyWhenSeen)
{
    pReferee->bVisible = 1;
    pHomeCoach->bVisible = 1;
    pAwayCoach->bVisible = 0;
    tPerson* const people[] = {scene->skaters[0][0], scene->goalies[0], scene->skaters[1][1], scene->goalies[1],
                               pReferee, pHomeCoach, pAwayCoach};
    const bool posed[] = {true, true, true, true, true, true, false};
    float before[7];
    for (int i = 0; i < 7; ++i)
        before[i] = people[i]->fExpressionTime[0];
    scene->Frame();
    const float frame = people[0]->fExpressionTime[0] - before[0];
    EXPECT_NEAR(frame, Scene::FRAME, 1e-6f);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(people[i]->fExpressionTime[0] - before[i], posed[i] ? frame : 0.0f) << "person " << i;
}

TEST_F(MatchFrame, TheSidesAreQueuedForDrawingHomeFirstThenTheOfficialsSeen)
{
    pReferee->bVisible = 1;
    pHomeCoach->bVisible = 0;
    pAwayCoach->bVisible = 1;
    scene->Frame();
    const std::vector<tDrawableBiped*> expected = {
        scene->skaters[0][0], scene->skaters[0][1], scene->goalies[0], scene->skaters[1][0],
        scene->skaters[1][1], scene->goalies[1],    pReferee,          pAwayCoach,
    };
    EXPECT_EQ(Queued(), expected);

    // A player out of sight is not drawn; the list starts afresh each frame.
    scene->skaters[1][0]->bVisible = 0;
    pReferee->bVisible = 0;
    scene->Frame();
    const std::vector<tDrawableBiped*> fewer = {
        scene->skaters[0][0], scene->skaters[0][1], scene->goalies[0],
        scene->skaters[1][1], scene->goalies[1],    pAwayCoach,
    };
    EXPECT_EQ(Queued(), fewer);
}

TEST_F(MatchFrame, TheAnimationUpdateMovesOnThoseSeenByTheFrame)
{
    // The hockey school's loop moves the animations on without the rest of
    // the step; the officials out of sight stand still.
    pReferee->bVisible = 1;
    pHomeCoach->bVisible = 0;
    pAwayCoach->bVisible = 1;
    tPerson* const people[] = {scene->skaters[0][1], scene->goalies[1], pReferee, pHomeCoach, pAwayCoach};
    const bool moves[] = {true, true, true, false, true};
    for (tPerson* official : {pReferee, pHomeCoach, pAwayCoach})
        official->NewAnimState(ANM_REFEREE_IDLE, true, false);
    float before[5];
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(people[i]->pAnimations[0], nullptr) << "person " << i;
        before[i] = people[i]->pAnimations[0]->fTvalue;
    }
    gfElapsedTime = Scene::FRAME;
    DoAnimationUpdate();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(people[i]->pAnimations[0]->fTvalue != before[i], moves[i]) << "person " << i;
}

}  // namespace
