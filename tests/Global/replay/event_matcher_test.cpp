// The event matchers on two small sides: goal patterns as tables of event
// sequences, the rule of 4.75 s of play, the quick goal, big hits and the
// choice of a replay variant among the matched matchers.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Global/src/nis/evmatchers/EventMatcherSystem.h"
#include "Global/src/nis/evmatchers/EventMatchers.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/replay/AutoReplayManager.h"
#include "Global/src/replay/HighlightManager.h"
#include "Global/src/replay/ReplayBuffer.h"
#include "tests/Global/ai/PlayerFixture.h"

namespace {

// One event of a play: what, which side, the first Players word, the
// shot's release type, and when (recording time).
struct tStep {
    tEventType type;
    int team;
    // The passer for a released pass, the receiver for a completed one, and the shooter or scorer
    // otherwise; the faceoff step passes -1 for nobody.
    int player;
    int release;
    float at;
};

}  // namespace

// Puts the test's own recording buffer and replay manager behind the globals for one test.
// Matchers fed through this fixture get their time from the buffer, so a test moves the clock by
// writing mfTime.
class EventMatchers : public aitest::PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        savedBuffer = pNewReplayBuffer;
        pNewReplayBuffer = &buffer;
        // Puts the last faceoff far back: a goal at 12.5 then comes 112.5 s after it, so the 4.75
        // s rule cannot spoil tests that are not about it.
        buffer.mfLastFaceoffTime = -100.0f;
        // Saved before the manager is constructed, so that TearDown can put the old pointer back
        // even if construction changes the global.
        savedReplays = pAutoReplayManager;
        replays = new cAutoReplayManager;
    }
    void TearDown() override
    {
        // Deleted before the globals are restored, in the reverse order of SetUp, so nothing the
        // destructor does to the global outlasts the test.
        delete replays;
        pAutoReplayManager = savedReplays;
        pNewReplayBuffer = savedBuffer;
        PlayerFixture::TearDown();
    }
    // The step's event, the recording at its time.
    tEvent At(const tStep& s)
    {
        // Building the event also moves the recording clock, so each event must be triggered
        // before the next one is built.
        buffer.mfTime = s.at;
        tEvent e;
        e.m_type = s.type;
        e.Team = s.team;
        e.Players[0] = s.player;
        // The release type travels in byte 1 of the event's data, so it must fit in 0 to 255.
        e.d.EightBytes[1] = static_cast<unsigned char>(s.release);
        return e;
    }
    // Feeds the steps to the matcher; whether the last one matched.
    bool Feed(cEventMatcher& m, const std::vector<tStep>& steps)
    {
        bool matched = false;
        for (const tStep& s : steps) {
            tEvent e = At(s);
            // Here the matcher runs without the system, so the whistle is set by hand, one second
            // after the goal, before the goal is triggered. That is the same second the system
            // test below expects.
            if (s.type == ET_GOAL)
                m.mWhistle.mfTime = s.at + 1.0f;
            // Overwritten at every step: a match halfway through a play is forgotten unless the
            // last step matches too, and an empty play gives false.
            matched = m.TriggerEvent(&e);
            // Back to the first state, so the same matcher can take another play. After a play
            // without a match the state is left to the matcher itself.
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
    // A new matcher for each case, so a half-finished chain cannot leak into the next. In the last
    // case the shot at 14.1 comes 4.1 s after the first pass at 10.0, just over the limit; in the
    // second, the chain restarted at 11.0 has its shot 2.0 s later, at 13.0.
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
    // Only the side of the shot and goal differs from the play above; the roster number is still
    // 3, so comparing numbers without teams would wrongly match.
    EXPECT_FALSE(Feed(m, {{ET_PASSRELEASED, 0, 2, 0, 20.0f}, {ET_SHOT, 1, 3, RT_ONETIMER, 20.5f},
                          {ET_GOAL, 1, 3, 0, 21.0f}}));
    // Same side and same players again, with an ordinary wrist shot: the release type alone must
    // refuse it.
    EXPECT_FALSE(Feed(m, {{ET_PASSRELEASED, 0, 2, 0, 30.0f}, {ET_SHOT, 0, 3, RT_WRISTSHOT, 30.5f},
                          {ET_GOAL, 0, 3, 0, 31.0f}}));
}

TEST_F(EventMatchers, DeflectionNeedsADeflectingPlayer)
{
    cEventMatcher_DeflectionGoal m(eEVMATCHER_DEFLECTION, "defgl", true);
    // A deflection arrives as a second ET_SHOT whose release type is RT_DEFLECTED. The next play
    // keeps the scorer and changes just the deflecting number.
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
    // Taken by position in the system's table; the type checks below stop the test if the order
    // changes, instead of letting it judge another matcher.
    cEventMatcher* generic = sys.mpEventMatchers[13];
    cEventMatcher* quick = sys.mpEventMatchers[15];
    ASSERT_EQ(generic->meEMType, eEVMATCHER_GENERIC_GOAL);
    ASSERT_EQ(quick->meEMType, eEVMATCHER_QUICK_GOAL);

    struct tCase {
        float sinceFaceoff;
        bool generic, quick;
    } cases[] = {{3.0f, false, true}, {6.5f, true, true}, {8.0f, true, false}};
    // With the shot half a second before the goal, both fall on the same side of 4.75 s: 2.5 and
    // 3.0 are too soon, 6.0 and 6.5 are not. The quick goal still counts at 6.5 and no longer at
    // 8.0.
    for (const tCase& c : cases) {
        // Each case goes back to 100 s. The buffer's faceoff time is written directly, while the
        // event that follows clears the matches left by the case before.
        buffer.mfLastFaceoffTime = 100.0f;
        FeedSystem(sys, {{ET_FACEOFF_OVER, 0, -1, 0, 100.0f}});
        EXPECT_FALSE(generic->mbIsMatched) << "every faceoff clears the matches";
        FeedSystem(sys, {{ET_SHOT, 0, 2, RT_WRISTSHOT, 100.0f + c.sinceFaceoff - 0.5f},
                         {ET_GOAL, 0, 2, 0, 100.0f + c.sinceFaceoff}});
        EXPECT_EQ(static_cast<bool>(generic->mbIsMatched), c.generic) << c.sinceFaceoff;
        EXPECT_EQ(static_cast<bool>(quick->mbIsMatched), c.quick) << c.sinceFaceoff;
        // Checked for refused goals too: a goal at 103 sets the whistle to 104 although the
        // generic matcher does not match.
        EXPECT_FLOAT_EQ(generic->mWhistle.mfTime, 101.0f + c.sinceFaceoff);
    }
}

TEST_F(EventMatchers, GoaliesAreNeverBigHitVictims)
{
    cEventMatcher_BigHit m(eEVMATCHER_BIGHIT, "hit", true);
    buffer.mfTime = 50.0f;
    // Both stand by the +x side boards.
    skaters[1][0]->Current().a.v4Position = bVector4(9.0f, 0.0f, 0.0f, 1.0f);
    // The goalie stands on the same spot as the skater, so position cannot explain why his hit is
    // refused.
    goalies[1]->Current().a.v4Position = bVector4(9.0f, 0.0f, 0.0f, 1.0f);
    tEvent e;
    e.m_type = ET_EVM_BIGHIT;
    // The hitter goes in Players[1] and the victim in Players[0]; between the two triggers only
    // the victim changes.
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
    // Made after the fixture's manager, because the variants FindReplay returns point back at
    // these very objects.
    cEventMatcher_Generic_Goal generic(eEVMATCHER_GENERIC_GOAL, "gengoal", false);
    cEventMatcher_Unmatched_Goal unmatched(eEVMATCHER_UNMATCHED_GOAL, "unmatched", false);
    cEventMatcher_DeflectionGoal deflection(eEVMATCHER_DEFLECTION, "defgl", false);
    EXPECT_EQ(generic.mnNumReplays, 9);
    // Both are matched, yet the unmatched-goal variant must not be chosen while a generic one of
    // priority 10 is available.
    generic.mbIsMatched = unmatched.mbIsMatched = 1;
    std::set<cAutoReplay*> used;
    for (int i = 0; i < 3; ++i) {
        cAutoReplay* r = replays->FindReplay(nullptr);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->mnPriority, 10);
        EXPECT_EQ(r->mpEventMatcher, &generic);
        used.insert(r);
        // FindReplay is called alone here, so the test counts the use itself; the count is what
        // passes the turn to the next variant of equal priority.
        ++r->mnNumUsed;
    }
    EXPECT_EQ(used.size(), 3u) << "the three eligible generic variants in turn";

    replays->mbIsUserReplay = true;
    EXPECT_EQ(replays->FindReplay(nullptr)->mnPriority, 9999);
    // Switched off again, or the 9999 variant would hide the 2000 one checked next.
    replays->mbIsUserReplay = false;

    // Priority goes before turns: the deflection's 2000 beats the generic 10, although the generic
    // matcher is still matched.
    deflection.mbIsMatched = 1;
    EXPECT_EQ(replays->FindReplay(nullptr)->mnPriority, 2000);
    // A highlight's copy picks among the variants of its kind only.
    cEventMatcher* copy = unmatched.Duplicate();
    EXPECT_EQ(copy->mnNumReplays, 1);
    // The result belongs to the original matcher, not to the copy, and the matched deflection of
    // priority 2000 does not get in the way. The copy is the caller's to delete.
    EXPECT_EQ(replays->FindReplay(copy)->mpEventMatcher, &unmatched);
    delete copy;
}

namespace {

// The operands the director reads after an instruction.
int OperandWords(const tDirInst* w, int at)
{
    // Indexed by instruction number, so it needs an entry for each value up to eDI_CrossFade, in
    // enum order. The -1 holds the place of the instruction whose length depends on its camera,
    // which is worked out in the switch below.
    static const int fixed[] = {0, 1, 1, 1, 0, 0, 1, -1, 1, 2, 0, 1, 3, 3, 0, 0, 0, 22, 0, 2, 0, 0, 0, 0, 3, 0, 0};
    const int inst = w[at].mnInst;
    if (inst < 0 || inst > eDI_CrossFade)
        return 0;
    if (inst != eDI_SetCamType)
        return fixed[inst];
    // The first operand is the camera kind, and the counts include it: the default 1 is the kind
    // alone.
    switch (w[at + 1].mnParm) {
    case eDC_Netcam: return 2;
    case eDC_Rotcam: return 3;
    // Three more words follow when the second operand is 2, so a rail camera takes 9 words then
    // and 6 otherwise.
    case eDC_Railcam: return 1 + 1 + (w[at + 2].mnParm == 2 ? 3 : 0) + 3 + 1;
    case eDC_Followcam: return 5;
    case eDC_Splinecam:
    // The third operand is a count, with three words for each: a count of 4 gives 3 + 12 = 15.
    case eDC_SplineCurrent: return 3 + 3 * w[at + 3].mnParm;
    case eDC_2PlayerCam: return 5;
    default: return 1;
    }
}

struct tParsed {
    float time;
    int inst;
    // Kept as raw words, so two scripts must agree in them exactly, while their times are compared
    // with a tolerance.
    std::vector<unsigned> operands;
};

// The script as the director reads it; false when the words do not end
// where the last instruction does.
bool Parse(const cDirScript& s, std::vector<tParsed>* out)
{
    int at = 0;
    while (at < s.Tell()) {
        if (at + 2 > s.Tell())
            return false;
        tParsed p{s.mScript[at].mfStartTime, s.mScript[at + 1].mnInst, {}};
        const int n = OperandWords(s.mScript, at + 1);
        for (int i = 0; i < n; ++i)
            p.operands.push_back(s.mScript[at + 2 + i].muParm);
        // One word for the time, one for the instruction, then its operands: with three operands
        // the next instruction starts 5 words on.
        at += 2 + n;
        out->push_back(p);
    }
    // A last instruction that claims more words than were written carries the position past the
    // end, and the parse fails. An empty script passes, which is why the caller also checks that
    // something was read.
    return at == s.Tell();
}

}  // namespace

// Every variant's script reads back as the director reads it, and built
// later in a reel it is the same script with every time moved by as much.
TEST_F(EventMatchers, EveryVariantReadsBackWholeAndMovesWithItsStartTime)
{
    cEventMatcherSystem sys;
    sys.Init();
    ASSERT_GT(replays->mnNumReplays, 40);
    int built = 0;
    for (int i = 0; i < replays->mnNumReplays; ++i) {
        cAutoReplay* r = replays->mpReplays[i];
        if (r->mfnBuildReplay == nullptr)
            continue;
        SCOPED_TRACE(testing::Message() << r->mpEventMatcher->pName << " variant " << r->mnGroupId);
        cEventMatcher* m = r->mpEventMatcher;
        // Both builds read the same event times from the matcher, so the start time is the one
        // thing that differs between them.
        m->mWhistle.mfTime = 31.0f;
        m->mFaceoff.mfTime = -20.0f;
        cDirScript a, b;
        a.Begin();
        b.Begin();
        // Start time going in, end time coming out: a variant lasting 3 s would leave 3 and 8
        // here.
        float ta = 0.0f, tb = 5.0f;
        g_unGameRandomSeed = 7;
        r->mfnBuildReplay(m, &a, &ta);
        // The seed is set back before the second build; otherwise a variant that draws random
        // numbers could come out as a different script.
        g_unGameRandomSeed = 7;
        r->mfnBuildReplay(m, &b, &tb);
        std::vector<tParsed> pa, pb;
        ASSERT_TRUE(Parse(a, &pa));
        ASSERT_TRUE(Parse(b, &pb));
        ASSERT_FALSE(pa.empty());
        ASSERT_EQ(pa.size(), pb.size());
        for (size_t k = 0; k < pa.size(); ++k) {
            EXPECT_EQ(pa[k].inst, pb[k].inst) << k;
            EXPECT_NEAR(pb[k].time - pa[k].time, 5.0f, 1e-3f) << k;
            EXPECT_EQ(pa[k].operands, pb[k].operands) << k;
        }
        EXPECT_NEAR(tb - ta, 5.0f, 1e-3f);
        EXPECT_GT(ta, 0.0f) << "the variant shows some time";
        ++built;
    }
    // Variants without a builder are skipped, so this keeps the test from passing with hardly
    // anything built.
    EXPECT_GE(built, 40);
}

// Some variants' odd values, kept as they stand: the big hit's series
// replay ends 0.975 s of recording after its slow part, the penalty's
// after 1.499 s, and the rebound's last segment runs from the pick-up.
TEST_F(EventMatchers, TheVariantsOddValuesStayAsGiven)
{
    cEventMatcher_BigHit hit(eEVMATCHER_BIGHIT, "hit", true);
    hit.mHittee.mfTime = 10.0f;
    cDirScript s;
    s.Begin();
    float t = 0.0f;
    cEventMatcher_BigHit::CreateScript_0(&hit, &s, &t);
    // Each part is a stretch of recording divided by its playback speed: 1.5 + 0.25 + 1.95 = 3.7 s
    // on screen.
    EXPECT_NEAR(t, 0.75f / 0.5f + 0.025f / 0.1f + 0.975f / 0.5f, 1e-4f);

    cEventMatcher_Penalty penalty(eEVMATCHER_PENALTY, "penalty", true);
    penalty.mHittee.mfTime = 10.0f;
    s.Begin();
    t = 0.0f;
    cEventMatcher_Penalty::CreateScript_0(&penalty, &s, &t);
    // By the same sum, 2.0 + 0.1 + 2.998 = 5.098 s.
    EXPECT_NEAR(t, 1.0f / 0.5f + 0.001f / 0.01f + 1.499f / 0.5f, 1e-3f);

    cEventMatcher_ReboundGoal rebound(eEVMATCHER_REBOUND_GOAL, "rebgoal", true);
    // The replay starts 1 s before this shot, at 9.0. The first part then lasts 2.45 / 0.4 = 6.125
    // s and the second 1.95 / 0.4 = 4.875 s, 11 s in all, and the stretch from 11.05 to 11.45 is
    // shown twice.
    rebound.mShot0.mfTime = 10.0f;
    rebound.mPickup.mfTime = 11.0f;
    rebound.mShot1.mfTime = 11.5f;
    rebound.mWhistle.mfTime = 13.0f;
    s.Begin();
    t = 0.0f;
    cEventMatcher_ReboundGoal::CreateScript_0(&rebound, &s, &t);
    // To the switch at the second shot - 0.05, then from the pick-up + 0.05
    // to the whistle.
    EXPECT_NEAR(t, (11.45f - 9.0f) / 0.4f + (13.0f - 11.05f) / 0.4f, 1e-3f);
}

// The goal of the game: a goal that ties the match or puts its side one up
// (the stored scores are before the goal) is kept as the goal of the game.
TEST_F(EventMatchers, AGoalThatTiesOrLeadsByOneIsTheGoalOfTheGame)
{
    cEventMatcherSystem sys;
    sys.Init();
    cHighlightManager highlights;
    highlights.Init(8);
    tGameData data{};
    tGameData* savedData = pGameData;
    pGameData = &data;
    struct tCase {
        int scorer, other;
        bool kept;
    } cases[] = {{2, 3, true}, {2, 2, true}, {4, 2, false}, {1, 3, false}};
    // After the goal the scores are 3-3, 3-2, 5-2 and 2-3: a tie and a one-goal lead are kept, a
    // three-goal lead and a side still behind are not.
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scorer << "-" << c.other);
        // Emptied for every case, or the goal kept at 2-2 would still be there when 4-2 is
        // checked.
        highlights.mtGoalOfGame = cHighlight_GoalOfGame();
        data.score[1] = c.scorer;
        data.score[0] = c.other;
        FeedSystem(sys, {{ET_SHOT, 1, 2, RT_WRISTSHOT, 50.0f}, {ET_GOAL, 1, 2, 0, 50.5f}});
        // The stored score is from before the goal, so 2 becomes goal number 3; 0 and -1 are the
        // values of an untouched slot.
        EXPECT_EQ(highlights.mtGoalOfGame.mnTeamGoalNum, c.kept ? c.scorer + 1 : 0);
        EXPECT_EQ(highlights.mtGoalOfGame.mnTeamId, c.kept ? 1 : -1);
        if (c.kept) {
            EXPECT_EQ(highlights.mtGoalOfGame.mnRosterId, 2);
            EXPECT_EQ(highlights.mtGoalOfGame.mnPlayerGoalNum, -1);
        }
    }
    // Needed because data dies with this function. The loop uses EXPECT only, since a failing
    // ASSERT would return before this line.
    pGameData = savedData;
}

// Where the shot was taken from decides the bad-angle and point-shot goals.
TEST_F(EventMatchers, BadAngleAndPointShotGoalsByWhereTheShotWasTaken)
{
    struct tCase {
        float x, y;
        int scorer;
        bool badAngle, pointShot;
    } cases[] = {
        {5.0f, 23.0f, 0, true, false},  {1.5f, 23.0f, 0, false, false}, {5.0f, 23.0f, 1, false, false},
        {3.0f, 9.0f, 0, false, true},   {3.0f, 13.0f, 0, false, false}, {3.0f, 7.37f, 0, false, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " scored by " << c.scorer);
        cEventMatcher_BadAngle_Goal bad(eEVMATCHER_BADANGLE_GOAL, "badangle", true);
        cEventMatcher_PointShot_Goal point(eEVMATCHER_POINTSHOT_GOAL, "ptgoal", true);
        // The step carries no position, so the puck must be placed before the shot is fed. It
        // stays there through the goal.
        pPuck->Current().v4Position = bVector4(c.x, c.y, 0.0f, 1.0f);
        // The shot is always by side 0; only the goal's side varies, so the same spot at 5, 23
        // fails once side 1 is given the goal.
        const std::vector<tStep> play = {{ET_SHOT, 0, 2, RT_SLAPSHOT, 10.0f}, {ET_GOAL, c.scorer, 2, 0, 10.5f}};
        EXPECT_EQ(Feed(bad, play), c.badAngle);
        // The distance limit for a point shot lies between y 9, which counts, and y 13, which does
        // not.
        EXPECT_EQ(Feed(point, play), c.pointShot);
    }
}
