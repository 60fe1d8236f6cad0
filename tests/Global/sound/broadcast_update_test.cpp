// The commentator frame by frame: what he says, in what order, and what he
// lets go, through the real speech engine and sound module.
#include "broadcast_fixture.h"

namespace bctest {
namespace {

using BroadcastUpdate = BroadcastTest;

// The stages share one speaker, so `said` grows through the test and each check covers the whole
// history in order. A line takes two frames to be heard: the first Frame chooses it, the second
// starts it playing.
TEST_F(BroadcastUpdate, AScriptedRunOfPlayByPlay)
{
    cBroadcastSpeaker& s = Install();
    Line pass(kPass, "pass"), filler(kGeneral, "filler"), goal(kGoalAndGame, "goal"), shot(kShot, "shot");
    Line team(kGeneral, "team", kNameAndLine);
    Watch({&pass, &filler, &goal, &shot, &team});

    // A pass and a lesser remark together: the pass is chosen, the rest goes.
    Queue(pass, 5);
    Queue(filler, 3);
    Frame();
    ASSERT_NE(s.m_pChosenSentence, nullptr);
    EXPECT_STREQ(s.m_pChosenSentence->m_szName, "pass");
    EXPECT_TRUE(s.SentenceSingularList.IsEmpty());
    Frame();
    EXPECT_EQ(s.Status, SPEECH_STATUS_PLAYING);

    // While he speaks, a team remark and then a goal call come in: the goal
    // call goes first, the team remark after it.
    s.AddPBPSentenceWithTeamName(team, 1, 0.0f);
    Queue(goal, 5);
    // With both remarks waiting for three frames, `said` still holds the pass alone: neither cuts
    // him off, and both wait for the line to end.
    Frame(3);
    EXPECT_EQ(said, (std::vector<std::string>{"pass"}));
    ASSERT_TRUE(RunUntilQuiet());
    EXPECT_EQ(said, (std::vector<std::string>{"pass", "goal", "team"}));
    // The team remark named the away side.
    EXPECT_EQ(s.m_nLastActionGiver, 5);

    // Then a shot, in time.
    Queue(shot, 6);
    ASSERT_TRUE(RunUntilQuiet());
    EXPECT_EQ(said, (std::vector<std::string>{"pass", "goal", "team", "shot"}));
    EXPECT_EQ(filler.m_nUsage, 0);
    EXPECT_EQ(s.Status, SPEECH_STATUS_STOPPED);
}

// Both passes end with the same two lines in the same order, so only the state one frame after
// `next` is queued tells them apart: 15 stops the first line, 14 leaves it playing and is said
// afterwards.
TEST_F(BroadcastUpdate, OnlyPriorityFifteenInterrupts)
{
    for (unsigned char priority : {14, 15}) {
        SCOPED_TRACE(static_cast<int>(priority));
        said.clear();
        // The watched lines are locals of the loop body, so the list is emptied before each pass
        // and keeps no address from the pass before.
        watched.clear();
        cBroadcastSpeaker& s = Install();
        Line first(kGeneral, "first"), next(kGeneral, "next");
        Watch({&first, &next});
        Queue(first, 5);
        Frame(2);
        ASSERT_EQ(s.Status, SPEECH_STATUS_PLAYING);
        Queue(next, priority);
        Frame();
        if (priority == 15) {
            // Cut off, and the interruption chosen in the same frame.
            ASSERT_NE(s.m_pChosenSentence, nullptr);
            EXPECT_STREQ(s.m_pChosenSentence->m_szName, "next");
            EXPECT_NE(s.Status, SPEECH_STATUS_PLAYING);
        } else {
            EXPECT_EQ(s.Status, SPEECH_STATUS_PLAYING);
            EXPECT_STREQ(s.m_pChosenSentence->m_szName, "first");
        }
        ASSERT_TRUE(RunUntilQuiet());
        EXPECT_EQ(said, (std::vector<std::string>{"first", "next"}));
        speaker.reset();
    }
}

// The lifetime is 1.0 second and an aged copy is 1.5 seconds old. Priorities 8 and 9 are the two
// sides of the limit, and the fresh 5 shows that age, not low priority alone, loses the first two.
TEST_F(BroadcastUpdate, StaleRemarksBelowNineAreLetGo)
{
    struct Case {
        unsigned char priority;
        bool stale;
        bool said;
    } cases[] = {
        {5, true, false},
        {8, true, false},
        {9, true, true},
        {12, true, true},
        {5, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "priority " << int(c.priority) << (c.stale ? " stale" : " fresh"));
        said.clear();
        watched.clear();
        Install();
        Line line(kGeneral, "line");
        Watch({&line});
        cBroadcastSentence* copy = Queue(line, c.priority, 1.0f);
        if (c.stale)
            Age(copy, 1.5f);
        ASSERT_TRUE(RunUntilQuiet());
        EXPECT_EQ(said.size(), c.said ? 1u : 0u);
        // Said or dropped, the queued copy has to be gone again, so the count is back at its
        // starting value.
        EXPECT_EQ(NumSentences, before);
        speaker.reset();
    }
}

// `urgent` is last in the queue and still goes next; the goal call at 5 and the other line at 8
// are dropped, not said later. Being 14 and not 15, it lets the opener finish.
TEST_F(BroadcastUpdate, APriorityFourteenIsSaidNextAndTheRestGoes)
{
    cBroadcastSpeaker& s = Install();
    Line opener(kGeneral, "opener"), goal(kGoalAndGame, "goal"), other(kGeneral, "other"),
        urgent(kGeneral, "urgent");
    Watch({&opener, &goal, &other, &urgent});
    Queue(opener, 5);
    Frame(2);
    ASSERT_TRUE(s.IsPlaying());
    // Queued behind the others while he speaks.
    Queue(goal, 5);
    Queue(other, 8);
    Queue(urgent, 14);
    ASSERT_TRUE(RunUntilQuiet());
    EXPECT_EQ(said, (std::vector<std::string>{"opener", "urgent"}));
}

// With equal kind and priority, usage and then queue order decide. Round one: both are unsaid, so
// `a` wins by coming first and `b` is dropped. Round two: `a` has been said once, `b` never, so
// `b` wins from second place.
TEST_F(BroadcastUpdate, OfTwoNeverSaidTheEarlierIsSaid)
{
    cBroadcastSpeaker& s = Install();
    Line a(kGeneral, "a"), b(kGeneral, "b");
    Watch({&a, &b});
    Queue(a, 5);
    Queue(b, 5);
    ASSERT_TRUE(RunUntilQuiet());
    EXPECT_EQ(said, (std::vector<std::string>{"a"}));
    // Next time the one never said comes first.
    Queue(a, 5);
    Queue(b, 5);
    ASSERT_TRUE(RunUntilQuiet());
    EXPECT_EQ(said, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(s.HasSomethingToSay, 0);
}

// The shot lives 0.5 second and is 1.0 second old, but priority 10 keeps it from being dropped as
// stale. It reaches the choice, where a line carrying both kShotResult and kPronoun takes its
// place.
TEST_F(BroadcastUpdate, ALateShotIsCalledWithItsResult)
{
    cBroadcastSpeaker& s = Install();
    Line shot(kShot, "shot"), combined(kShotResult | kPronoun, "combined"), filler(kGeneral, "filler");
    Watch({&shot, &combined, &filler});

    // The combined sentence already waiting is said at once.
    Age(Queue(shot, 10, 0.5f), 1.0f);
    Queue(combined, 10);
    Frame();
    ASSERT_NE(s.m_pChosenSentence, nullptr);
    EXPECT_STREQ(s.m_pChosenSentence->m_szName, "combined");
    EXPECT_EQ(s.m_nWaitResultType, 0u);
    ASSERT_TRUE(RunUntilQuiet());
    EXPECT_EQ(said, (std::vector<std::string>{"combined"}));

    // Without one he keeps quiet and waits; lesser remarks go meanwhile.
    Age(Queue(shot, 10, 0.5f), 1.0f);
    Frame();
    EXPECT_EQ(s.m_pChosenSentence, nullptr);
    // The kind he waits for is stored here. While it is set, lines of other kinds are cleared
    // unsaid; 0 means no wait.
    EXPECT_EQ(s.m_nWaitResultType, kShotResult | kPronoun);
    Queue(filler, 8);
    // Thirty frames are about half a second, well inside the 2.5 seconds the wait may last, so the
    // combined line below still comes in time.
    Frame(30);
    EXPECT_EQ(filler.m_nUsage, 0);
    EXPECT_TRUE(s.SentenceSingularList.IsEmpty());
    Queue(combined, 10);
    ASSERT_TRUE(RunUntilQuiet());
    EXPECT_EQ(said, (std::vector<std::string>{"combined", "combined"}));
}

// Only the filler is watched, so the loop ends on the first one heard. The time runs from the
// speaker's own start mark, a ticker value despite its name, in milliseconds: 2500 is the limit,
// and the 100 above it leave about six frames for choosing and starting the line.
TEST_F(BroadcastUpdate, TheWaitForAShotResultEndsAfterTwoAndAHalfSeconds)
{
    cBroadcastSpeaker& s = Install();
    Line shot(kShot, "shot"), filler(kGeneral, "filler");
    Watch({&filler});
    Age(Queue(shot, 10, 0.5f), 1.0f);
    Frame();
    ASSERT_EQ(s.m_nWaitResultType, kShotResult | kPronoun);
    const unsigned start = s.m_nWaitResultQueueFrameCount;

    // A remark every frame: cleared while he waits, said once he stops.
    float waited = 0.0f;
    for (int i = 0; i < 400 && said.empty(); ++i) {
        // Queued again only after the last one was cleared, so no more than one filler waits at a
        // time.
        if (s.SentenceSingularList.IsEmpty())
            Queue(filler, 8);
        Frame();
        waited = bGetTickerDifference(start, bGetTicker());
    }
    ASSERT_EQ(said.size(), 1u);
    EXPECT_GT(waited, 2500.0f);
    EXPECT_LT(waited, 2600.0f);
    EXPECT_EQ(s.m_nWaitResultType, 0u);
    ASSERT_TRUE(RunUntilQuiet());
}

// For a shot or a pass the name last spoken must be the last giver, for a hit the last receiver.
// After victim 2 was named (receiver 2, name 2) the pronoun hit is chosen; after hitter 2 was
// named (receiver 5, name 2) it is not. Three times -1 also match each other, but -1 is nobody, so
// the plain line is said.
TEST_F(BroadcastUpdate, APronounFollowsOnlyALineThatNamedThePlayer)
{
    cBroadcastSpeaker& s = Install();
    Line shot(kShot, "shot"), pronounShot(kShot | kPronoun, "pronounShot");
    Line pass(kPass, "pass"), pronounPass(kPass | kPronoun, "pronounPass");
    Line hit(kHit, "hit"), pronounHit(kHit | kPronoun, "pronounHit");
    Watch({&shot, &pronounShot, &pass, &pronounPass, &hit, &pronounHit});

    // What the last line said: its giver, its receiver and the name spoken.
    struct Case {
        const char* what;
        Line* plain;
        Line* pronoun;
        int giver, receiver, name;
        const char* said;
    } cases[] = {
        {"a shot after its shooter was named", &shot, &pronounShot, 3, -1, 3, "pronounShot"},
        {"a shot after someone else was named", &shot, &pronounShot, 3, -1, 4, "shot"},
        {"a shot after nobody was named", &shot, &pronounShot, -1, -1, -1, "shot"},
        {"a pass after its passer was named", &pass, &pronounPass, 6, -1, 6, "pronounPass"},
        {"a pass after nobody was named", &pass, &pronounPass, -1, -1, -1, "pass"},
        {"a hit after its victim was named", &hit, &pronounHit, -1, 2, 2, "pronounHit"},
        {"a hit after the hitter was named", &hit, &pronounHit, 2, 5, 2, "hit"},
        {"a hit after nobody was named", &hit, &pronounHit, -1, -1, -1, "hit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.m_nLastActionGiver = c.giver;
        s.m_nLastActionReceiver = c.receiver;
        s.m_nLastName = c.name;
        Queue(*c.plain, 6);
        Queue(*c.pronoun, 6);
        Frame();
        ASSERT_NE(s.m_pChosenSentence, nullptr);
        EXPECT_STREQ(s.m_pChosenSentence->m_szName, c.said);
        ASSERT_TRUE(RunUntilQuiet());
    }
}

// Each line has a lifetime of 1.0 second and is 2.0 seconds old. A general line of priority 9 or
// more would still be said then, so these kinds follow a stricter rule.
TEST_F(BroadcastUpdate, StaleHitsAndPassesAreNotSaid)
{
    Install();
    Line pass(kPass, "pass"), hit(kHit, "hit"), possession(kPossession, "possession");
    Watch({&pass, &hit, &possession});
    // Kept past their time by their priority, and still given up.
    for (Line* line : {&pass, &hit, &possession}) {
        SCOPED_TRACE(line->m_szName);
        Age(Queue(*line, 10, 1.0f), 2.0f);
        ASSERT_TRUE(RunUntilQuiet());
        EXPECT_TRUE(said.empty());
        EXPECT_EQ(NumSentences, before);
    }
}

// At 3.5 seconds of a 10 second lifetime the pass is not stale, and its priority 10 is above the
// possession's 4. It still loses, because a possession call is waiting beside a pass of that age.
TEST_F(BroadcastUpdate, AnOldPassMakesWayForWhoHasThePuck)
{
    Install();
    Line pass(kPass, "pass"), possession(kPossession, "possession");
    Watch({&pass, &possession});
    Age(Queue(pass, 10, 10.0f), 3.5f);
    Queue(possession, 4);
    ASSERT_TRUE(RunUntilQuiet());
    EXPECT_EQ(said, (std::vector<std::string>{"possession"}));
}

// Choosing the first half sets the wait to the second half's kind at once. That lets the second
// half, at 4, be said next although `other` has priority 5.
TEST_F(BroadcastUpdate, AFirstHalfWaitsForItsSecondHalf)
{
    cBroadcastSpeaker& s = Install();
    Line first(cBroadcastBase::TOPIC_FIRST_HALF, "first"), second(cBroadcastBase::TOPIC_SECOND_HALF, "second"),
        other(kGeneral, "other");
    Watch({&first, &second, &other});
    Queue(first, 6);
    Queue(second, 4);
    Queue(other, 5);
    Frame();
    EXPECT_EQ(s.m_nWaitResultType, cBroadcastBase::TOPIC_SECOND_HALF);
    ASSERT_TRUE(RunUntilQuiet());
    EXPECT_EQ(said, (std::vector<std::string>{"first", "second"}));
}

TEST_F(BroadcastUpdate, TheRinkAnnouncerIsNotTalkedOverWithALongSentence)
{
    cBroadcastSpeaker& s = Install();
    // The rink announcer, speaking.
    struct Rink {
        Rink() { g_pRinkAnnouncer = &speaker; speaker.Status = SPEECH_STATUS_PLAYING; }
        // A failing ASSERT returns from the test at once; clearing the global here keeps it from
        // pointing at a destroyed speaker afterwards.
        ~Rink() { speaker.Status = SPEECH_STATUS_STOPPED; g_pRinkAnnouncer = nullptr; }
        cGameSpeaker speaker;
    } rink;

    // kNameAndLine gives a sentence two parts, while `one` has a single part. Kind and priority
    // are equal, so the number of parts decides.
    Line two(kGeneral, "two", kNameAndLine), one(kGeneral, "one");
    Watch({&two, &one});
    Queue(two, 5);
    Frame();
    EXPECT_EQ(s.m_pChosenSentence, nullptr);
    // The long sentence is dropped, not held until the rink announcer ends, so it has to be queued
    // again below.
    EXPECT_TRUE(s.SentenceSingularList.IsEmpty());
    Queue(one, 5);
    ASSERT_TRUE(RunUntilQuiet());
    EXPECT_EQ(said, (std::vector<std::string>{"one"}));

    // Once he is quiet, two parts are fine.
    rink.speaker.Status = SPEECH_STATUS_STOPPED;
    Queue(two, 5);
    ASSERT_TRUE(RunUntilQuiet());
    EXPECT_EQ(said, (std::vector<std::string>{"one", "two"}));
}

// Side 0 speaks name element 2, as side 1 speaks element 5 in the scripted run. The delay holds
// back the playing, not the choosing: the sentence has both its parts after one frame.
TEST_F(BroadcastUpdate, ATeamRemarkWaitsForItsDelayAndSpeaksTheSidesName)
{
    cBroadcastSpeaker& s = Install();
    Line team(kGeneral, "team", kNameAndLine);
    Watch({&team});
    s.AddCCSentenceWithTeamName(team, 0, 0.24f);
    Frame();
    ASSERT_NE(s.m_pChosenSentence, nullptr);
    ASSERT_EQ(s.m_PartIndex.Num, 2u);
    // The home side's name.
    EXPECT_EQ(s.m_PartIndex.Part[0]->Offset, files.elements[PART_NAME][2].Offset);
    // Starts at 1 for the frame that chose the sentence. At 60 frames a second, 0.24 second is
    // 14.4 frames, so the delay has run by the 15th frame after that one and the count reaches 16.
    int frames = 1;
    while (said.empty() && frames < 60) {
        Frame();
        ++frames;
    }
    // Chosen in the first frame, said once the delay has run.
    EXPECT_EQ(frames, 1 + 15);
    ASSERT_TRUE(RunUntilQuiet());
}

}  // namespace
}  // namespace bctest
