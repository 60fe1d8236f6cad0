// The commentator's queue: copies and their limits, the choice among queued
// sentences, clearing, and the broadcast switch.
#include "broadcast_fixture.h"

namespace bctest {
namespace {

using BroadcastQueue = BroadcastTest;

TEST_F(BroadcastQueue, CopiesAreCountedAndRefusedAtTheLimits)
{
    cBroadcastSpeaker& s = Install();
    Line line(kGeneral, "line");
    Line team(kGeneral, "team", kNameAndLine);

    // Team sentences stop two short of the pool's end...
    while (NumSentences < cBroadcastBase::TEAM_SENTENCE_LIMIT)
        s.AddPBPSentenceWithTeamName(team, 0, 0.0f);
    // The pool now stands exactly at the team limit, so both calls that follow must leave the path
    // list as it is.
    const int queued = s.NumPathSentences();
    s.AddCCSentenceWithTeamName(team, 1, 0.0f);
    s.AddPBPSentenceWithTeamName(team, 1, 0.0f);
    EXPECT_EQ(s.NumPathSentences(), queued);
    // ...and so does the choice of a sentence to say.
    cBroadcastSentence* candidate = Queue(line, 5);
    // Queue goes through NewSentence, which is not held to the team limit, so this copy takes the
    // first of the two reserved places.
    EXPECT_EQ(NumSentences, cBroadcastBase::TEAM_SENTENCE_LIMIT + 1);
    // PlaySentence makes a copy of its own for the chosen sentence. Past the team limit it makes
    // none and chooses nothing.
    s.PlaySentence(candidate);
    EXPECT_EQ(s.m_pChosenSentence, nullptr);
    EXPECT_EQ(NumSentences, cBroadcastBase::TEAM_SENTENCE_LIMIT + 1);

    // Plain copies go on to the pool's end.
    EXPECT_NE(Queue(line, 5), nullptr);
    EXPECT_EQ(NumSentences, cBroadcastBase::MAX_SENTENCES);
    // With the pool full the caller gets null, so a result of NewSentence has to be checked before
    // it is queued.
    EXPECT_EQ(s.NewSentence(&line, 5, 1.0f, 1.0f), nullptr);
    EXPECT_EQ(NumSentences, cBroadcastBase::MAX_SENTENCES);

    // Clearing gives every copy back, and the pool takes them again.
    s.ClearAllQueued();
    EXPECT_EQ(NumSentences, before);
    EXPECT_EQ(s.NumPathSentences(), 0);
    EXPECT_TRUE(s.SentenceSingularList.IsEmpty());
    // Filling the pool to its maximum again works only if clearing gave back each place.
    for (int i = 0; i < cBroadcastBase::MAX_SENTENCES; ++i)
        ASSERT_NE(Queue(line, 5), nullptr) << i;
    // The copies point back at line through m_pSentenceStatic, and line goes out of scope before
    // TearDown destroys the speaker, so they are dropped while it still exists.
    s.ClearAllQueued();
}

TEST_F(BroadcastQueue, ACopyTakesTheEntryWithItsOwnPriorityTimeAndVolume)
{
    cBroadcastSpeaker& s = Install();
    Line line(kShot, "shot");
    // The entry gets an alternate and a priority of 3 so that the checks can tell what is taken
    // over from what is replaced: the copy has priority 11 and no alternate.
    line.m_pSentenceAlternate[0] = &line;
    line.m_nNumAlternate = 1;
    line.m_nPriority = 3;
    cBroadcastSentence* copy = s.NewSentence(&line, 11, 2.5f, 0.5f);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_nPriority, 11);
    EXPECT_FLOAT_EQ(copy->m_nActiveTime, 2.5f);
    EXPECT_FLOAT_EQ(copy->m_fPlayVolume, 0.5f);
    EXPECT_FLOAT_EQ(copy->m_nQueuedTime, cGameSpeaker::Now());
    EXPECT_FLOAT_EQ(copy->m_fDelayPlay, 0.0f);
    EXPECT_EQ(copy->pSpeaker, &s);
    EXPECT_EQ(copy->m_pSentenceStatic, &line);
    EXPECT_EQ(copy->m_pSentenceAlternate[0], nullptr);
    EXPECT_EQ(copy->m_nLastActionType, static_cast<int32_t>(kShot));
    // NewSentence leaves the copy outside any list, and linking it is up to the caller, as done
    // next.
    EXPECT_FALSE(copy->IsLinked());
    s.SentenceSingularList.AddTail(copy);
    s.ClearAllQueued();
}

TEST_F(BroadcastQueue, TheChoiceFollowsUrgencyTopicsAndFreshness)
{
    cBroadcastSpeaker& s = Install();
    Line general(kGeneral, "general");
    Line general2(kGeneral, "general2");
    Line pronoun(kGeneral | kPronoun, "pronoun");
    Line pass(kPass, "pass");
    Line pronounPass(kPass | kPronoun, "pronounPass");
    Line goal(kGoalAndGame, "goal");

    struct Entry {
        Line* line;
        unsigned char priority;
        float saidAgo;  // 0: never said
    };
    // In the first case the goal has the wanted topic, but both sentences of priority 14 come
    // before it. Of those two the first in the queue wins although it was said 5 s ago and the
    // other never, so freshness does not count among urgent ones.
    struct Case {
        const char* what;
        std::vector<Entry> queue;
        // A sentence needs all of these bits, and priority decides among those that have them: for
        // the pass topic, general at 9 is out and pronounPass at 5 beats pass at 3.
        uint32_t topics;
        bool urgentFirst;
        // One of these bits is enough to rule a sentence out, which is how pass at 3 wins over
        // pronounPass at 5.
        uint32_t excluded;
        const char* chosen;  // null: none
    } cases[] = {
        {"an urgent sentence wins outright", {{&goal, 5, 0}, {&general, 14, 5}, {&general2, 14, 0}},
         kGoalAndGame, true, 0, "general"},
        {"without the flag urgency means nothing", {{&goal, 5, 0}, {&general, 14, 0}}, kGoalAndGame, false, 0,
         "goal"},
        {"anything: the highest priority", {{&general, 4, 0}, {&pass, 7, 0}, {&goal, 6, 0}},
         cBroadcastBase::TOPICS_GENERAL, true, 0, "pass"},
        {"anything leaves out the asked-only sentences", {{&general, 4, 0}, {&pronoun, 9, 0}},
         cBroadcastBase::TOPICS_ALL, true, 0, "general"},
        {"topics: every wanted bit", {{&general, 9, 0}, {&pronounPass, 5, 0}, {&pass, 3, 0}}, kPass, true, 0,
         "pronounPass"},
        {"topics: none of the excluded", {{&pronounPass, 5, 0}, {&pass, 3, 0}}, kPass, true,
         cBroadcastBase::TOPICS_ASKED_ONLY, "pass"},
        {"two never said: the earlier", {{&general, 5, 0}, {&general2, 5, 0}}, kGeneral, false, 0, "general"},
        {"never said beats said", {{&general, 5, 4}, {&general2, 5, 0}}, kGeneral, false, 0, "general2"},
        {"said longest ago", {{&general, 5, 2}, {&general2, 5, 6}}, kGeneral, false, 0, "general2"},
        {"nothing with the topics", {{&general, 5, 0}}, kShot, true, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share the entries, so the times of the previous case are wiped. A time of 0
        // stands for never said.
        for (Line* l : {&general, &general2, &pronoun, &pass, &pronounPass, &goal})
            l->m_nLastTimeUsed = 0.0f;
        for (const Entry& e : c.queue) {
            Queue(*e.line, e.priority);
            // The time is set on the entry after its copy was made, so the choice has to look it
            // up through the entry and not in the copy.
            if (e.saidAgo > 0.0f)
                e.line->m_nLastTimeUsed = cGameSpeaker::Now() - e.saidAgo;
        }
        const int count = s.SentenceSingularList.CountElements();
        cBroadcastSentence* chosen = s.SelectSentence(c.topics, s.SentenceSingularList, c.urgentFirst, c.excluded);
        if (c.chosen == nullptr) {
            EXPECT_EQ(chosen, nullptr);
        } else {
            ASSERT_NE(chosen, nullptr);
            EXPECT_STREQ(chosen->m_szName, c.chosen);
        }
        // The list keeps every sentence.
        EXPECT_EQ(s.SentenceSingularList.CountElements(), count);
        s.ClearAllQueued();
    }
}

TEST_F(BroadcastQueue, TheCandidatesGoToTheBackOfTheListInTheirOrder)
{
    cBroadcastSpeaker& s = Install();
    Line a(kPass, "a"), b(kGeneral, "b"), c(kPass, "c"), d(kGeneral, "d");
    for (Line* l : {&a, &b, &c, &d})
        Queue(*l, 5);
    // Only a and c have the pass bit. They move behind b and d, and both pairs keep their order,
    // so a b c d becomes b d a c.
    s.SelectSentence(kPass, s.SentenceSingularList, false, 0);
    std::vector<std::string> order;
    for (cGameSentence* x = s.SentenceSingularList.GetFirst(); x != nullptr; x = s.SentenceSingularList.GetNextOf(x))
        order.push_back(x->m_szName);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "d", "a", "c"}));
    s.ClearAllQueued();
}

TEST_F(BroadcastQueue, ClearingKeepsTheUrgentAndTheAwaitedAndDropsTheOneNamed)
{
    cBroadcastSpeaker& s = Install();
    Line low(kGeneral, "low"), urgent(kGeneral, "urgent"), awaited(kShotResult, "awaited"), named(kGeneral, "named");
    Queue(low, 13);
    Queue(urgent, 14);
    Queue(awaited, 2);
    cBroadcastSentence* also = Queue(named, 15);
    const int alive = NumSentences;
    // A priority of 14 is enough to stay, so 13 goes. The awaited sentence stays at 2 because of
    // its topic, and the named one goes in spite of its 15. Its copy is given back here, so the
    // pointer must not be used afterwards.
    s.ClearSentenceList(14, kShotResult, s.SentenceSingularList, also);
    std::vector<std::string> left;
    for (cGameSentence* x = s.SentenceSingularList.GetFirst(); x != nullptr; x = s.SentenceSingularList.GetNextOf(x))
        left.push_back(x->m_szName);
    EXPECT_EQ(left, (std::vector<std::string>{"urgent", "awaited"}));
    // The two copies gone are low and named.
    EXPECT_EQ(NumSentences, alive - 2);
    s.ClearAllQueued();
}

TEST_F(BroadcastQueue, WithTheBroadcastOffNothingIsQueuedOrChosen)
{
    cBroadcastSpeaker& s = Install();
    db.GetGameSettings()->broadcastSetting = 0;
    Line team(kGeneral, "team", kNameAndLine);
    Line line(kGeneral, "line");
    // Watching has to start before the first frame, because Record reports a line when its usage
    // count rises above the one noted here.
    Watch({&line});
    s.AddPBPSentenceWithTeamName(team, 0, 0.0f);
    s.AddCCSentenceWithTeamName(team, 1, 0.0f);
    EXPECT_EQ(s.NumPathSentences(), 0);

    // A sentence put in the list all the same is never said, and goes.
    Queue(line, 5);
    Frame();
    EXPECT_EQ(s.m_pChosenSentence, nullptr);
    EXPECT_TRUE(s.SentenceSingularList.IsEmpty());
    // Half a second more gives a line that had slipped through time to start and be recorded.
    Frame(30);
    EXPECT_TRUE(said.empty());
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_EQ(s.HasSomethingToSay, 0);
    EXPECT_EQ(NumSentences, before);
}

TEST_F(BroadcastQueue, TheSpeakerGivesBackItsCopiesWhenItGoes)
{
    Install();
    Line line(kGeneral, "line");
    Line team(kGeneral, "team", kNameAndLine);
    Queue(line, 5);
    speaker->NewSentence(&line, 5, 1.0f, 1.0f);  // made and never queued
    speaker->AddPBPSentenceWithTeamName(team, 1, 0.0f);
    speaker->PlaySentence(static_cast<cBroadcastSentence*>(speaker->SentencePathList.GetFirst()));
    ASSERT_NE(speaker->m_pChosenSentence, nullptr);
    // The four are the queued line, the unqueued copy, the team sentence in the path list and the
    // copy PlaySentence made of it.
    EXPECT_EQ(NumSentences, before + 4);
    // The speaker is destroyed here rather than in TearDown, so that the count can be checked
    // while both entries still exist. The later reset then finds nothing to do.
    speaker.reset();
    EXPECT_EQ(NumSentences, before);
}

}  // namespace
}  // namespace bctest
