// The story tracker's current task in words when it names no player:
// nothing without a task, the first task's goal otherwise with its plural
// ending, the two special texts, always cut to the caller's buffer.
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
        {eSTT_GET_N_GOALS, 3, "Get 3 goals"},
        {eSTT_GET_N_GOALS, 1, "Get 1 goal"},
        {eSTT_GET_N_CHECKS, 12, "Get 12 checks"},
        {eSTT_GET_N_ASSISTS, 2, "Get 2 assists"},
        {eSTT_GET_N_PASSES, 40, "Get 40 passes"},
        {eSTT_GET_N_PASSES, 1, "Get 1 pass"},
        {eSTT_GET_N_SPINS, 5, "Get 5 spins"},
        // The allowed number is one below the goal that fails the task.
        {eSTT_ALLOW_LESS_THAN_N_GOALS, 3, "Allow 2 goals or less"},
        {eSTT_ALLOW_LESS_THAN_N_GOALS, 2, "Allow 1 goal or less"},
        {eSTT_ALLOW_LESS_THAN_N_GOALS, 1, "Get a shutout"},
        {eSTT_GET_N_HITS, 9, "Get 9 hits"},
        {eSTT_ALLOW_LESS_THAN_N_FIGHT_LOSSES, 1, "Win all fights"},
        {eSTT_ALLOW_LESS_THAN_N_FIGHT_LOSSES, 3, "Lose 2 fights or less"},
        {eSTT_GET_N_POINTS, 4, "Get 4 points"},
    };
    for (const auto& c : cases) {
        tracker.mNumCurrentTasks = 2;
        tracker.mCurrentTasks[0].mType = c.type;
        tracker.mCurrentTasks[0].mGoal = c.goal;
        tracker.mCurrentTasks[1].mType = eSTT_GET_N_HITS;
        tracker.mCurrentTasks[1].mGoal = 99;
        // Only a named player changes with the flags.
        for (int flags = 0; flags < 16; ++flags) {
            tracker.GetTaskDescription(text, sizeof text, flags & 1, flags & 2, flags & 4, flags & 8);
            EXPECT_STREQ(text, c.text) << flags;
        }
    }
}

TEST(StoryTaskDescription, StaysInsideTheBufferAndRefusesUnknownTasks)
{
    tStoryTaskTracker tracker;
    tracker.mNumCurrentTasks = 1;
    tracker.mCurrentTasks[0].mType = eSTT_ALLOW_LESS_THAN_N_FIGHT_LOSSES;
    tracker.mCurrentTasks[0].mGoal = 3;
    char text[12];
    std::memset(text, 'x', sizeof text);
    tracker.GetTaskDescription(text, 8, false, true, true, true);
    EXPECT_STREQ(text, "Lose 2 ");
    EXPECT_EQ(text[8], 'x') << "nothing written past the size given";

    tracker.mCurrentTasks[0].mType = static_cast<eStoryTask_Type>(eSTT_COUNT);
    tracker.GetTaskDescription(text, sizeof text, false, true, true, true);
    EXPECT_STREQ(text, "");
    tracker.GetTaskDescription(nullptr, 0, false, false, false, false);  // nothing to write into
}

TEST(StoryTaskDescription, TheLastTrackerMadeIsTheMatchsAndLeavesWithIt)
{
    EXPECT_EQ(tStoryTaskTracker::mTaskTracker, nullptr);
    {
        tStoryTaskTracker first;
        EXPECT_EQ(tStoryTaskTracker::mTaskTracker, &first);
    }
    EXPECT_EQ(tStoryTaskTracker::mTaskTracker, nullptr);
}

}  // namespace
