// The event matchers on two small sides: goal patterns as tables of event
// sequences, the rule of 4.75 s of play, the quick goal, big hits and the
// choice of a replay variant among the matched matchers.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Global/src/nis/evmatchers/EventMatcherSystem.h"
#include "Global/src/nis/evmatchers/EventMatchers.h"
#include "Global/src/replay/AutoReplayManager.h"
#include "Global/src/replay/ReplayBuffer.h"
#include "tests/Global/ai/PlayerFixture.h"

namespace {

// One event of a play: what, which side, the first Players word, the
// shot's release type, and when (recording time).
struct tStep {
    tEventType type;
    int team;
    int player;
    int release;
    float at;
};

}  // namespace

class EventMatchers : public aitest::PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        savedBuffer = pNewReplayBuffer;
        pNewReplayBuffer = &buffer;
        buffer.mfLastFaceoffTime = -100.0f;
        savedReplays = pAutoReplayManager;
        replays = new cAutoReplayManager;
    }
    void TearDown() override
    {
        delete replays;
        pAutoReplayManager = savedReplays;
        pNewReplayBuffer = savedBuffer;
        PlayerFixture::TearDown();
    }
    // The step's event, the recording at its time.
    tEvent At(const tStep& s)
    {
        buffer.mfTime = s.at;
        tEvent e;
        e.m_type = s.type;
        e.Team = s.team;
        e.Players[0] = s.player;
        e.d.EightBytes[1] = static_cast<unsigned char>(s.release);
        return e;
    }
    // Feeds the steps to the matcher; whether the last one matched.
    bool Feed(cEventMatcher& m, const std::vector<tStep>& steps)
    {
        bool matched = false;
        for (const tStep& s : steps) {
            tEvent e = At(s);
            if (s.type == ET_GOAL)
                m.mWhistle.mfTime = s.at + 1.0f;
            matched = m.TriggerEvent(&e);
            if (matched)
                m.mnCurstate = 0;
        }
        return matched;
    }
    // Feeds the steps to the system.
    void FeedSystem(cEventMatcherSystem& sys, const std::vector<tStep>& steps)
    {
        for (const tStep& s : steps) {
            tEvent e = At(s);
            sys.TriggerEvent(&e);
        }
    }

    cReplayBuffer buffer;
    cReplayBuffer* savedBuffer = nullptr;
    cAutoReplayManager* replays = nullptr;
    cAutoReplayManager* savedReplays = nullptr;
};

TEST_F(EventMatchers, GiveAndGoPatterns)
{
    // Home skaters have roster numbers 2 and 3, the goalie 0.
    struct tCase {
        const char* what;
        std::vector<tStep> steps;
        bool matches;
    } cases[] = {
        {"pass, return pass to the passer, his shot and goal",
         {{ET_PASSRELEASED, 0, 2, 0, 10.0f}, {ET_PASSCOMPLETED, 0, 3, 0, 10.5f}, {ET_PASSRELEASED, 0, 3, 0, 11.0f},
          {ET_PASSCOMPLETED, 0, 2, 0, 11.5f}, {ET_SHOT, 0, 2, RT_WRISTSHOT, 12.0f}, {ET_GOAL, 0, 2, 0, 12.5f}},
         true},
        {"the return pass to a third player starts a new chain from the second pass",
         {{ET_PASSRELEASED, 0, 2, 0, 10.0f}, {ET_PASSCOMPLETED, 0, 3, 0, 10.5f}, {ET_PASSRELEASED, 0, 3, 0, 11.0f},
          {ET_PASSCOMPLETED, 0, 0, 0, 11.5f}, {ET_PASSRELEASED, 0, 0, 0, 12.0f}, {ET_PASSCOMPLETED, 0, 3, 0, 12.5f},
          {ET_SHOT, 0, 3, RT_WRISTSHOT, 13.0f}, {ET_GOAL, 0, 3, 0, 13.5f}},
         true},
        {"someone else shoots",
         {{ET_PASSRELEASED, 0, 2, 0, 10.0f}, {ET_PASSCOMPLETED, 0, 3, 0, 10.5f}, {ET_PASSRELEASED, 0, 3, 0, 11.0f},
          {ET_PASSCOMPLETED, 0, 2, 0, 11.5f}, {ET_SHOT, 0, 3, RT_WRISTSHOT, 12.0f}, {ET_GOAL, 0, 3, 0, 12.5f}},
         false},
        {"the shot more than 4 s after the first pass",
         {{ET_PASSRELEASED, 0, 2, 0, 10.0f}, {ET_PASSCOMPLETED, 0, 3, 0, 10.5f}, {ET_PASSRELEASED, 0, 3, 0, 11.0f},
          {ET_PASSCOMPLETED, 0, 2, 0, 13.5f}, {ET_SHOT, 0, 2, RT_WRISTSHOT, 14.1f}, {ET_GOAL, 0, 2, 0, 14.5f}},
         false},
    };
    for (const tCase& c : cases) {
        cEventMatcher_GiveNGo_Goal m(eEVMATCHER_GIVENGO_GOAL, "givego", true);
        EXPECT_EQ(Feed(m, c.steps), c.matches) << c.what;
    }
}

TEST_F(EventMatchers, OneTimerByTheOtherSideResets)
{
    cEventMatcher_Onetimer m(eEVMATCHER_ONETIMER, "1timer", true);
    EXPECT_TRUE(Feed(m, {{ET_PASSRELEASED, 0, 2, 0, 10.0f}, {ET_SHOT, 0, 3, RT_ONETIMER, 10.5f},
                         {ET_GOAL, 0, 3, 0, 11.0f}}));
    EXPECT_FALSE(Feed(m, {{ET_PASSRELEASED, 0, 2, 0, 20.0f}, {ET_SHOT, 1, 3, RT_ONETIMER, 20.5f},
                          {ET_GOAL, 1, 3, 0, 21.0f}}));
    EXPECT_FALSE(Feed(m, {{ET_PASSRELEASED, 0, 2, 0, 30.0f}, {ET_SHOT, 0, 3, RT_WRISTSHOT, 30.5f},
                          {ET_GOAL, 0, 3, 0, 31.0f}}));
}

TEST_F(EventMatchers, DeflectionNeedsADeflectingPlayer)
{
    cEventMatcher_DeflectionGoal m(eEVMATCHER_DEFLECTION, "defgl", true);
    EXPECT_TRUE(Feed(m, {{ET_SHOT, 0, 2, RT_SLAPSHOT, 10.0f}, {ET_SHOT, 0, 3, RT_DEFLECTED, 10.3f},
                         {ET_GOAL, 0, 3, 0, 10.5f}}));
    // Roster 9 is nobody on the home side.
    EXPECT_FALSE(Feed(m, {{ET_SHOT, 0, 2, RT_SLAPSHOT, 20.0f}, {ET_SHOT, 0, 9, RT_DEFLECTED, 20.3f},
                          {ET_GOAL, 0, 3, 0, 20.5f}}));
}

TEST_F(EventMatchers, GoalsTooSoonAfterTheFaceoffAreOnlyQuickGoals)
{
    cEventMatcherSystem sys;
    sys.Init();
    ASSERT_EQ(sys.mnNumMatchers, cEventMatcherSystem::NUM_MATCHERS);
    EXPECT_EQ(sys.mpEventMatchers[0]->meEMType, eEVMATCHER_CLOSEGOAL);
    EXPECT_EQ(sys.mpEventMatchers[21]->meEMType, eEVMATCHER_GOALPOST);
    EXPECT_EQ(sys.mpEventMatchers[22], nullptr);
    cEventMatcher* generic = sys.mpEventMatchers[13];
    cEventMatcher* quick = sys.mpEventMatchers[15];
    ASSERT_EQ(generic->meEMType, eEVMATCHER_GENERIC_GOAL);
    ASSERT_EQ(quick->meEMType, eEVMATCHER_QUICK_GOAL);

    struct tCase {
        float sinceFaceoff;
        bool generic, quick;
    } cases[] = {{3.0f, false, true}, {6.5f, true, true}, {8.0f, true, false}};
    for (const tCase& c : cases) {
        buffer.mfLastFaceoffTime = 100.0f;
        FeedSystem(sys, {{ET_FACEOFF_OVER, 0, -1, 0, 100.0f}});
        EXPECT_FALSE(generic->mbIsMatched) << "every faceoff clears the matches";
        FeedSystem(sys, {{ET_SHOT, 0, 2, RT_WRISTSHOT, 100.0f + c.sinceFaceoff - 0.5f},
                         {ET_GOAL, 0, 2, 0, 100.0f + c.sinceFaceoff}});
        EXPECT_EQ(static_cast<bool>(generic->mbIsMatched), c.generic) << c.sinceFaceoff;
        EXPECT_EQ(static_cast<bool>(quick->mbIsMatched), c.quick) << c.sinceFaceoff;
        EXPECT_FLOAT_EQ(generic->mWhistle.mfTime, 101.0f + c.sinceFaceoff);
    }
}

TEST_F(EventMatchers, GoaliesAreNeverBigHitVictims)
{
    cEventMatcher_BigHit m(eEVMATCHER_BIGHIT, "hit", true);
    buffer.mfTime = 50.0f;
    // Both stand by the +x side boards.
    skaters[1][0]->Current().a.v4Position = bVector4(9.0f, 0.0f, 0.0f, 1.0f);
    goalies[1]->Current().a.v4Position = bVector4(9.0f, 0.0f, 0.0f, 1.0f);
    tEvent e;
    e.m_type = ET_EVM_BIGHIT;
    e.Players[1] = PersonWord(*skaters[0][0]);
    e.Players[0] = PersonWord(*goalies[1]);
    m.TriggerEvent(&e);
    EXPECT_EQ(m.mnBoardHit, 0) << "a goalie's hit is not kept";
    e.Players[0] = PersonWord(*skaters[1][0]);
    m.TriggerEvent(&e);
    EXPECT_EQ(m.mnBoardHit, 2);
    EXPECT_EQ(m.GetTeam(), 0);
    EXPECT_EQ(m.GetRosterNum(), skaters[1][0]->nRosterNumber);
}

TEST_F(EventMatchers, TheBestVariantWinsAndEqualOnesTakeTurns)
{
    cEventMatcher_Generic_Goal generic(eEVMATCHER_GENERIC_GOAL, "gengoal", false);
    cEventMatcher_Unmatched_Goal unmatched(eEVMATCHER_UNMATCHED_GOAL, "unmatched", false);
    cEventMatcher_DeflectionGoal deflection(eEVMATCHER_DEFLECTION, "defgl", false);
    EXPECT_EQ(generic.mnNumReplays, 9);
    generic.mbIsMatched = unmatched.mbIsMatched = 1;
    std::set<cAutoReplay*> used;
    for (int i = 0; i < 3; ++i) {
        cAutoReplay* r = replays->FindReplay(nullptr);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->mnPriority, 10);
        EXPECT_EQ(r->mpEventMatcher, &generic);
        used.insert(r);
        ++r->mnNumUsed;
    }
    EXPECT_EQ(used.size(), 3u) << "the three eligible generic variants in turn";

    replays->mbIsUserReplay = true;
    EXPECT_EQ(replays->FindReplay(nullptr)->mnPriority, 9999);
    replays->mbIsUserReplay = false;

    deflection.mbIsMatched = 1;
    EXPECT_EQ(replays->FindReplay(nullptr)->mnPriority, 2000);
    // A highlight's copy picks among the variants of its kind only.
    cEventMatcher* copy = unmatched.Duplicate();
    EXPECT_EQ(copy->mnNumReplays, 1);
    EXPECT_EQ(replays->FindReplay(copy)->mpEventMatcher, &unmatched);
    delete copy;
}
