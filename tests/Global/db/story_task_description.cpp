// The story tracker's current task in words, for the screens that show it:
// nothing without a task, the first task's goal otherwise, always cut to
// the caller's buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/db/DBSeasonTypes.h"

namespace {

TEST(StoryTaskDescription, TellsTheFirstTaskAndItsGoal)
{
    tStoryTaskTracker tracker;
    char text[64];
    std::memset(text, 'x', sizeof text);
    tracker.GetTaskDescription(text, sizeof text, false, true, true, true);
    EXPECT_STREQ(text, "") << "no task, no words";

    const struct {
        eStoryTask_Type type;
        int goal;
        const char* text;
    } cases[] = {
        {eSTT_GET_N_GOALS, 3, "Score 3 goals"},
        {eSTT_GET_N_CHECKS, 12, "Make 12 checks"},
        {eSTT_GET_N_ASSISTS, 2, "Get 2 assists"},
        {eSTT_GET_N_PASSES, 40, "Complete 40 passes"},
        {eSTT_GET_N_SPINS, 5, "Pull off 5 spin moves"},
        {eSTT_ALLOW_LESS_THAN_N_GOALS, 2, "Allow fewer than 2 goals"},
        {eSTT_GET_N_HITS, 9, "Throw 9 hits"},
        {eSTT_ALLOW_LESS_THAN_N_FIGHT_LOSSES, 1, "Lose fewer than 1 fights"},
        {eSTT_GET_N_POINTS, 4, "Get 4 points"},
    };
    for (const auto& c : cases) {
        tracker.mNumCurrentTasks = 2;
        tracker.mCurrentTasks[0].mType = c.type;
        tracker.mCurrentTasks[0].mGoal = c.goal;
        tracker.mCurrentTasks[1].mType = eSTT_GET_N_HITS;
        tracker.mCurrentTasks[1].mGoal = 99;
        tracker.GetTaskDescription(text, sizeof text, false, true, true, true);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(StoryTaskDescription, StaysInsideTheBufferAndRefusesUnknownTasks)
{
    tStoryTaskTracker tracker;
    tracker.mNumCurrentTasks = 1;
    tracker.mCurrentTasks[0].mType = eSTT_ALLOW_LESS_THAN_N_FIGHT_LOSSES;
    tracker.mCurrentTasks[0].mGoal = 2;
    char text[12];
    std::memset(text, 'x', sizeof text);
    tracker.GetTaskDescription(text, 8, false, true, true, true);
    EXPECT_STREQ(text, "Lose fe");
    EXPECT_EQ(text[8], 'x') << "nothing written past the size given";

    tracker.mCurrentTasks[0].mType = static_cast<eStoryTask_Type>(eSTT_COUNT);
    tracker.GetTaskDescription(text, sizeof text, false, true, true, true);
    EXPECT_STREQ(text, "");
    tracker.GetTaskDescription(nullptr, 0, false, false, false, false);  // nothing to write into
}

}  // namespace
