// The test disc's fight rows: each fighting state's animation in both sets,
// long enough for the frames the fighters act at, and the reaction's sweat
// key.
#include <gtest/gtest.h>

#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/eventman/EventTypes.h"
#include "tests/Global/ai/DiscAnimationsFixture.h"
#include "tools/mkdisc/SkaterAnimations.h"

namespace {

using FightDiscRows = DiscAnimationsTest;

TEST_F(FightDiscRows, EveryFightingStateHasItsAnimationInBothSets)
{
    struct Case {
        int row;
        float atLeast;  // frames the fighters' code acts within
    } cases[] = {
        {ANM_SMALL_FIGHT_IDLE, 1.0f},       {ANM_MED_FIGHT_IDLE, 1.0f},
        // The combo window runs to frame 12, before the link frames.
        {ANM_SMALL_LIGHT_PUNCH1, 12.0f + biped::kLinkFrames}, {ANM_MED_LIGHT_PUNCH1, 12.0f + biped::kLinkFrames},
        // A man just hit cannot be hit again in the first two frames.
        {ANM_SMALL_LPUNCH1_REACTION, 2.0f}, {ANM_MED_LPUNCH1_REACTION, 2.0f},
        {ANM_SMALL_BIG_KNOCKOUT, 1.0f},     {ANM_MED_BIG_KNOCKOUT, 1.0f},
    };
    for (const Case& r : cases) {
        DadiAnimSkeletonQ* a = Row(r.row);
        ASSERT_NE(a, nullptr);
        EXPECT_GE(a->Interval.end, r.atLeast) << AnimIndexName(r.row);
    }
}

TEST_F(FightDiscRows, ABlowToTheHeadSendsTheSweatFlying)
{
    for (int row : {ANM_SMALL_LPUNCH1_REACTION, ANM_MED_LPUNCH1_REACTION}) {
        DadiAnimSkeletonQ* a = Row(row);
        ASSERT_NE(a, nullptr);
        int values[4] = {};
        ASSERT_EQ(a->GetChannelValue(kEventChannelId, 0.0f, a->Interval.end, values, nullptr, nullptr, 4), 1);
        EXPECT_EQ(values[0], ET_ANIM_SWEAT_SPRAY) << AnimIndexName(row);
    }
}

}  // namespace
