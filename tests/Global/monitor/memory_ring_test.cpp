// The commentator's fact ring: overwriting, counting over a window from the
// newest fact back, the two query forms, the breakaway question and erasing.
#include <gtest/gtest.h>

#include <memory>

#include "Global/src/eventman/EventTypes.h"
#include "Global/src/monitor/ColorCommentaryMemory.h"

namespace {

// Tests the commentator's ring of facts by itself, with no match or players around it. A test puts
// facts in through Add, moves the static clock cMemory::CurrentTime to the moment of asking, and
// then counts back over a window. A count also leaves the time of the newest match in the static
// m_LastEventTime, so a query has two results to check. Both statics belong to the class rather
// than to one memory, and so outlive the object a test has made.
class MemoryRing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Erase also sets the static CurrentTime to 0, so a test starts at time zero whatever ran
        // before it.
        memory = std::make_unique<cColorCommentaryMemory>();
        memory->Erase();
    }
    void TearDown() override { cMemory::CurrentTime = 0.0f; }

    // A fact added at memory time t.
    void Add(float t, int team, int event)
    {
        // AddRecord takes no time: it stamps the fact with CurrentTime, so the clock has to be set
        // first. It stays at t afterwards, and a query made straight away looks back from there.
        cMemory::CurrentTime = t;
        memory->AddRecord(team, event);
    }

    std::unique_ptr<cColorCommentaryMemory> memory;
};

TEST_F(MemoryRing, The257thFactOverwritesTheFirst)
{
    // One exact lap of 256 facts in 2.55 seconds: a single icing for side 1 in slot 0, then 255
    // shots for side 0.
    for (int i = 0; i < cMemory::MEMORY_SIZE; ++i)
        Add(static_cast<float>(i) * 0.01f, i == 0 ? 1 : 0, i == 0 ? static_cast<int>(CC_ICING) : ET_SHOT);
    // NumRecords is the next slot to write, not a count. After a full lap it is 0 again, the same
    // as in an empty ring.
    EXPECT_EQ(memory->NumRecords, 0);
    EXPECT_EQ(memory->MemoryArr[0].Event, CC_ICING);
    EXPECT_EQ(memory->GetEventsCount(1, CC_ICING, 100.0f), 1);
    EXPECT_EQ(memory->GetEventsCount(0, ET_SHOT, 100.0f), 255);

    Add(3.0f, 0, ET_GOAL);
    EXPECT_EQ(memory->NumRecords, 1);
    EXPECT_EQ(memory->MemoryArr[0].Event, ET_GOAL);
    EXPECT_FLOAT_EQ(memory->MemoryArr[0].Time, 3.0f);
    // The window of 100 s would still reach the icing at time 0, so the count of 0 comes from the
    // overwriting and not from its age.
    EXPECT_EQ(memory->GetEventsCount(1, CC_ICING, 100.0f), 0);
    // A full ring is walked once, never twice round.
    EXPECT_EQ(memory->GetEventsCount(0, ET_SHOT, 100.0f), 255);
}

TEST_F(MemoryRing, CountsReachBackAsFarAsTheWindowAndNoFurther)
{
    Add(10.0f, 0, ET_SHOT);
    Add(12.0f, 1, ET_SHOT);
    Add(14.0f, 0, ET_SHOT);
    Add(15.0f, 0, ET_PASSCOMPLETED);
    // Seen from 16 s the shots are 6, 4 and 2 seconds old and the pass 1. A window of 5.99
    // therefore just misses the oldest shot and 6.0 takes it in.
    cMemory::CurrentTime = 16.0f;
    struct Case {
        int team, event;
        float window;
        int count;
        float newest;
    } cases[] = {
        {0, ET_SHOT, 1.0f, 0, cMemory::NO_EVENT_TIME},
        {0, ET_SHOT, 2.0f, 1, 14.0f},  // an age equal to the window is inside it
        {0, ET_SHOT, 5.99f, 1, 14.0f},
        {0, ET_SHOT, 6.0f, 2, 14.0f},
        {1, ET_SHOT, 6.0f, 1, 12.0f},
        {-1, ET_SHOT, 6.0f, 3, 14.0f},  // either side
        {1, ET_PASSCOMPLETED, 6.0f, 0, cMemory::NO_EVENT_TIME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "team " << c.team << " event " << c.event << " window " << c.window);
        // A stale value, so that a query finding nothing is seen to write NO_EVENT_TIME itself.
        cMemory::m_LastEventTime = -5.0f;
        EXPECT_EQ(memory->GetEventsCount(c.team, c.event, c.window), c.count);
        EXPECT_FLOAT_EQ(cMemory::m_LastEventTime, c.newest);
    }
}

TEST_F(MemoryRing, TheWalkStopsAtTheFirstFactTooOldEvenWithNewerOnesBehindIt)
{
    // Facts are assumed in time order: one out of order hides what lies
    // beyond it.
    Add(10.0f, 0, ET_SHOT);
    Add(2.0f, 0, ET_TURNOVER);
    Add(10.0f, 0, ET_SHOT);
    cMemory::CurrentTime = 10.0f;
    // At 10 s the turnover stamped 2.0 is 8 s old. A window of 5 stops there and never sees the
    // first shot, though that one has an age of 0; a window of 8 just admits the turnover, and the
    // walk goes on to both shots.
    EXPECT_EQ(memory->GetEventsCount(0, ET_SHOT, 5.0f), 1);
    EXPECT_EQ(memory->GetEventsCount(0, ET_SHOT, 8.0f), 2);
}

TEST_F(MemoryRing, ErasedSlotsEndEveryWalkHoweverLongTheWindow)
{
    // Erased slots read as side 0, event 0: only the two real ones count.
    Add(1.0f, 0, 0);
    Add(2.0f, 0, 0);
    // The window is far longer than the clock has run, so a slot stamped 0 would count as recent.
    // What ends the walk is the ERASED_TIME stamp in the unused slots.
    cMemory::CurrentTime = 3600.0f;
    EXPECT_EQ(memory->GetEventsCount(0, 0, 10000.0f), 2);
    EXPECT_EQ(memory->GetEventsCount(-1, 0, 10000.0f), 2);
    EXPECT_EQ(memory->GetEventsCount2(0, 0, ET_SHOT, 10000.0f), 2);
}

TEST_F(MemoryRing, TheSecondFormCountsEitherEventOfOneSideOnly)
{
    Add(1.0f, 0, ET_SHOT);
    Add(1.5f, 0, CC_SHOT_BACKHAND);
    Add(2.0f, 1, ET_SHOT);
    Add(2.5f, 0, ET_TURNOVER);
    cMemory::CurrentTime = 3.0f;
    EXPECT_EQ(memory->GetEventsCount2(0, CC_SHOT_BACKHAND, ET_SHOT, 5.0f), 2);
    // The newest match is the backhand at 1.5; the later facts belong to the other side or are
    // another event.
    EXPECT_FLOAT_EQ(cMemory::m_LastEventTime, 1.5f);
    EXPECT_EQ(memory->GetEventsCount2(1, CC_SHOT_BACKHAND, ET_SHOT, 5.0f), 1);
    // No side -1 here: nothing is anybody's.
    EXPECT_EQ(memory->GetEventsCount2(-1, CC_SHOT_BACKHAND, ET_SHOT, 5.0f), 0);
    EXPECT_FLOAT_EQ(cMemory::m_LastEventTime, cMemory::NO_EVENT_TIME);
}

TEST_F(MemoryRing, ABreakawayIsRememberedForThreeSeconds)
{
    Add(20.0f, 1, ET_BREAKAWAY);
    struct Case {
        float now;
        bool away;
    } cases[] = {{20.0f, true}, {22.9f, true}, {23.0f, true}, {23.1f, false}};
    // The three seconds include their end: at 23.0 the age is exactly 3 and still counts, at 23.1
    // it does not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        cMemory::CurrentTime = c.now;
        EXPECT_EQ(memory->Breakaway(1), c.away);
        EXPECT_FALSE(memory->Breakaway(0));
    }
}

TEST_F(MemoryRing, EraseForgetsTheMatchButNotTheFightComments)
{
    cColorCommentaryMemory& m = *memory;
    // Each field gets a value different from the one Erase should leave, so a field that Erase
    // skips shows up below. The goalie holes even have their sides swapped.
    Add(5.0f, 0, ET_SHOT);
    m.Icings[1] = m.Offsides[0] = m.GuardPucks[1] = m.ReboundGoals[0] = m.Breakaways[1] = 3;
    m.HomeTeamPenalties = m.AwayTeamPenalties = 2;
    m.NumHomePlayers = m.NumAwayPlayers = 6;
    m.PassReleaseTeam = 1;
    m.nNumStoryLineComments = 4;
    m.LastTimeAnnouncedPowerplayAboutToEnd = m.LastShootTime = 9.0f;
    m.LastShooterTeam = 1;
    m.WasGolieScreened = m.WasNoDefenders = m.WasDefenseOutnumbered = m.bManyHitsInARow = m.DoublePenalty = 1;
    m.bGoalieInPositionAtTimeOfGoal = 0;
    m.PenaltyTime = 30.0f;
    m.LastMultipleHitCommentTime = 4.0f;
    m.HomeGoalieHole.PuckPositionValid = m.AwayGoalieHole.WentTrough = m.AwayGoalieHole.PuckPositionWasValid = 1;
    m.HomeGoalieHole.Team = 1;
    m.AwayGoalieHole.Team = 0;
    m.bCommentMadeAboutNoPunches = m.bCommentMadeAboutQuickAdvantage = 1;
    m.bCommentMadeAboutSamePuch = m.bCommentMadeAboutUsingCombo = 1;

    m.Erase();

    EXPECT_EQ(m.NumRecords, 0);
    EXPECT_FLOAT_EQ(cMemory::CurrentTime, 0.0f);
    // All the slots are checked, not just the one used, because the counting walk relies on this
    // stamp to stop.
    for (const cMemoryRecord& r : m.MemoryArr)
        ASSERT_FLOAT_EQ(r.Time, cMemory::ERASED_TIME);
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(m.Icings[side], 0);
        EXPECT_EQ(m.Offsides[side], 0);
        EXPECT_EQ(m.GuardPucks[side], 0);
        EXPECT_EQ(m.ReboundGoals[side], 0);
        EXPECT_EQ(m.Breakaways[side], 0);
    }
    EXPECT_EQ(m.HomeTeamPenalties + m.AwayTeamPenalties, 0);
    EXPECT_EQ(m.NumHomePlayers, -1);
    EXPECT_EQ(m.NumAwayPlayers, -1);
    EXPECT_EQ(m.PassReleaseTeam, -1);
    EXPECT_EQ(m.nNumStoryLineComments, 0u);
    EXPECT_FLOAT_EQ(m.LastTimeAnnouncedPowerplayAboutToEnd, 0.0f);
    EXPECT_FLOAT_EQ(m.LastShootTime, 0.0f);
    EXPECT_EQ(m.LastShooterTeam, 0);
    EXPECT_EQ(m.WasGolieScreened + m.WasNoDefenders + m.WasDefenseOutnumbered + m.bManyHitsInARow + m.DoublePenalty,
              0);
    // This flag and the -1 fields above rest at values other than zero, so clearing the whole
    // object to zero would not do in place of Erase.
    EXPECT_EQ(m.bGoalieInPositionAtTimeOfGoal, 1);
    EXPECT_FLOAT_EQ(m.PenaltyTime, cMemory::NO_EVENT_TIME);
    EXPECT_FLOAT_EQ(m.LastMultipleHitCommentTime, 1e8f);
    for (const cCheckPuckWentFiveHole* hole : {&m.HomeGoalieHole, &m.AwayGoalieHole})
        EXPECT_EQ(hole->PuckPositionValid + hole->PuckPositionWasValid + hole->WentTrough, 0);
    EXPECT_EQ(m.HomeGoalieHole.Team, 0);
    EXPECT_EQ(m.AwayGoalieHole.Team, 1);
    // A fighter commented on stays commented on for the match.
    EXPECT_EQ(m.bCommentMadeAboutNoPunches + m.bCommentMadeAboutQuickAdvantage + m.bCommentMadeAboutSamePuch +
                  m.bCommentMadeAboutUsingCombo,
              4);
}

TEST(MemoryRingMade, ANewMemoryHoldsNoFacts)
{
    // No Erase here: the constructor alone has to stamp the slots. Side -1 with event 0 is the
    // query that zeroed records would answer, so a count of 0 shows that they are marked as empty.
    cColorCommentaryMemory m;
    cMemory::CurrentTime = 0.0f;
    EXPECT_EQ(m.GetEventsCount(-1, 0, 10000.0f), 0);
    EXPECT_EQ(m.bCommentMadeAboutSamePuch, 0);
}

}  // namespace
