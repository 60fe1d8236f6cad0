// What the commentator's memory keeps of each match event it is told of:
// the facts recorded, the counters, the last shot's circumstances, the goal
// facts and the puck's touches after a shot.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Global/src/ai/net.h"
#include "Global/src/ai/plogic_shot.h"
#include "tests/Global/monitor/memory_fixture.h"

namespace {

using aitest::MemoryFixture;
using Fact = MemoryFixture::Fact;

// The cases run one after another on the same memory, so records and counters pile up across the
// table. Each case looks just at the facts added since its own start, while the checks after the
// loop read the sums.
TEST_F(MemoryFixture, EachPlainEventRecordsItsFactsForItsSide)
{
    // subType carries the whistle's reason or the punch height (0 high, 1 low), and a subType2 of
    // 1 on a hit adds the overboard fact. The side in the fact need not be the event's: a pass
    // failed by side 0 is expected as an interception by side 1, and the end of a faceoff is
    // recorded for both sides. An empty list means the event must add no record.
    struct Case {
        const char* what;
        tEventType type;
        int team, subType, subType2;
        std::vector<Fact> facts;
    } cases[] = {
        {"deflection", ET_SHOT_DEFLECTED, 1, 0, 0, {{1, ET_SHOT_DEFLECTED}}},
        {"turnover", ET_TURNOVER, 0, 0, 0, {{0, ET_TURNOVER}}},
        {"pass completed", ET_PASSCOMPLETED, 1, 0, 0, {{1, ET_PASSCOMPLETED}}},
        {"breakaway", ET_BREAKAWAY, 0, 0, 0, {{0, ET_BREAKAWAY}}},
        {"pressure", ET_PBYP_TEAM_PRESSURE, 1, 0, 0, {{1, ET_PBYP_TEAM_PRESSURE}}},
        {"faceoff over", ET_FACEOFF_OVER, 1, 0, 0, {{0, ET_FACEOFF_OVER}, {1, ET_FACEOFF_OVER}}},
        {"pass failed", ET_PASSFAILED, 0, 0, 0, {{1, ET_PASSINTERCEPTED}}},
        {"icing", ET_WHISTLE_BLOWN, 1, FR_ICING, 0, {{1, CC_ICING}}},
        {"offside", ET_WHISTLE_BLOWN, 0, FR_OFFSIDE, 0, {{0, CC_OFFSIDE}}},
        {"other whistle", ET_WHISTLE_BLOWN, 0, FR_GOALIE_SMOTHER, 0, {}},
        {"hit", ET_HIT_SUCCEEDED, 1, 0, 0, {{1, ET_HIT_SUCCEEDED}}},
        {"hit over the boards", ET_HIT_SUCCEEDED, 0, 0, 1, {{0, ET_HIT_SUCCEEDED}, {0, CC_PLAYER_GO_OVERBOARD}}},
        {"high punch", ET_PUNCH_CONNECTED, 1, 0, 0, {{1, CC_PUNCH_HI}}},
        {"low punch", ET_PUNCH_CONNECTED, 0, 1, 0, {{0, CC_PUNCH_LO}}},
        {"grab", ET_GRAB_SUCCESSFUL, 0, 0, 0, {{0, CC_GRAB}}},
        {"first combo", ET_FIGHT_COMBO_LPUNCH, 1, 0, 0, {{1, CC_COMBO}}},
        {"last combo", ET_FIGHT_COMBO_HPUNCH_2H_3L_4L, 0, 0, 0, {{0, CC_COMBO}}},
        {"guarding the puck", ET_GUARD_PUCK_INITIATED, 1, 0, 0, {}},
        {"not remembered", ET_PENALTY, 0, 0, 0, {}},
        // Any side but home counts as away.
        {"no side", ET_TURNOVER, 3, 0, 0, {{1, ET_TURNOVER}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the event is told, so that FactsSince leaves out what earlier cases
        // recorded.
        const int from = memory.NumRecords;
        Tell(c.type, c.team, c.subType, c.subType2);
        EXPECT_EQ(FactsSince(from), c.facts);
    }
    // The table holds one icing for side 1, one offside for side 0 and one puck guard for side 1,
    // which gives the totals below. Guarding the puck adds no fact, so its counter is the sole
    // trace it leaves.
    EXPECT_EQ(memory.Icings[1], 1);
    EXPECT_EQ(memory.Icings[0], 0);
    EXPECT_EQ(memory.Offsides[0], 1);
    EXPECT_EQ(memory.Offsides[1], 0);
    EXPECT_EQ(memory.GuardPucks[1], 1);
    EXPECT_EQ(memory.GuardPucks[0], 0);
}

TEST_F(MemoryFixture, AFactTakesTheMemoryClockOfTheMomentItIsTold)
{
    // The clock has to be set before the event is told, because a record is stamped when it is
    // added. Index 0 is the first record, as the fixture starts with an empty memory.
    At(42.5f);
    Tell(ET_TURNOVER, 0);
    EXPECT_FLOAT_EQ(memory.MemoryArr[0].Time, 42.5f);
}

TEST_F(MemoryFixture, AGoalieWhoseFailedPassIsNamedInTheFirstEntryIsRemembered)
{
    struct Case {
        const char* what;
        int first, second;
        bool badPass;
    } cases[] = {
        {"home goalie", Word(*goalies[0]), -1, true},
        {"away goalie", Word(*goalies[1]), -1, true},
        {"a skater", Word(*skaters[0][1]), -1, false},
        {"nobody", 0xFF, -1, false},
        {"no player word", -1, -1, false},
        {"a roster number nobody wears", 40, -1, false},
        // Only the first entry is filled by whoever failed the pass: what
        // the second holds is left over from the event's last use.
        {"the goalie in the second entry", Word(*skaters[1][0]), Word(*goalies[1]), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The event is built by hand because both player entries must be filled before the memory
        // sees it.
        tEvent e = Make(ET_PASSFAILED, 0);
        e.Players[0] = c.first;
        e.Players[1] = c.second;
        const int from = memory.NumRecords;
        memory.OnEvent(&e);
        std::vector<Fact> want = {{1, ET_PASSINTERCEPTED}};
        // The goalie's fact follows the interception, and the comparison depends on that order.
        // Its side comes from the bits above the low eight of the player word, not from the
        // event's team: the away goalie's case is told for side 0 all the same.
        if (c.badPass)
            want.push_back({c.first >> 8, CC_BAD_PASS_GOALIE});
        EXPECT_EQ(FactsSince(from), want);
    }
}

TEST_F(MemoryFixture, AShotIsRememberedWithItsKindDirectionAndDefence)
{
    At(100.0f);
    // The velocity (0, 30, 40) has length 50, so the remembered direction is the unit vector (0,
    // 0.6, 0.8) checked below.
    PuckAt(bVector3(0.0f, 15.0f, 0.1f), bVector3(0.0f, 30.0f, 40.0f));
    puck->m_bLastShotGoalieScreened = true;
    // Two defenders against three attackers is outnumbered, but not undefended.
    puck->m_nNumberOfDefendersInZone = 2;
    puck->m_nNumberOfOffendersInZone = 3;
    Tell(ET_SHOT, 0, SHOT_SLAP);
    EXPECT_EQ(FactsSince(0), (std::vector<Fact>{{0, ET_SHOT}}));
    EXPECT_FLOAT_EQ(memory.LastShootTime, 100.0f);
    EXPECT_EQ(memory.LastShooterTeam, 0);
    EXPECT_FLOAT_EQ(memory.LastShotPuckDir.x, 0.0f);
    EXPECT_FLOAT_EQ(memory.LastShotPuckDir.y, 0.6f);
    EXPECT_FLOAT_EQ(memory.LastShotPuckDir.z, 0.8f);
    EXPECT_EQ(memory.WasGolieScreened, 1);
    EXPECT_EQ(memory.WasDefenseOutnumbered, 1);
    EXPECT_EQ(memory.WasNoDefenders, 0);

    // A backhand is recorded under its own fact in place of ET_SHOT. The second shot also shows
    // that the shooter's side and the screened flag are rewritten by a new shot and do not stick
    // from the last one.
    At(101.0f);
    puck->m_bLastShotGoalieScreened = false;
    Tell(ET_SHOT, 1, SHOT_BACKHAND);
    EXPECT_EQ(FactsSince(1), (std::vector<Fact>{{1, CC_SHOT_BACKHAND}}));
    EXPECT_EQ(memory.LastShooterTeam, 1);
    EXPECT_EQ(memory.WasGolieScreened, 0);
}

TEST_F(MemoryFixture, TheDefenceAtAShotIsJudgedByWhoIsInTheZone)
{
    // With no defender the first flag is set and the outnumbered flag stays clear, even at 0
    // against 2. Equal numbers, as in 2 against 2, set neither. The memory is shared by the cases,
    // so a shot must also clear flags left by the one before.
    struct Case {
        int defenders, offenders;
        bool none, outnumbered;
    } cases[] = {{0, 2, true, false}, {0, 0, true, false}, {1, 2, false, true}, {2, 2, false, false},
                 {3, 1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.defenders << " against " << c.offenders);
        puck->m_nNumberOfDefendersInZone = c.defenders;
        puck->m_nNumberOfOffendersInZone = c.offenders;
        Tell(ET_SHOT, 1);
        EXPECT_EQ(memory.WasNoDefenders, c.none);
        EXPECT_EQ(memory.WasDefenseOutnumbered, c.outnumbered);
    }
}

TEST_F(MemoryFixture, AShotAtAGoalieOnTheIceIsRememberedForHisSide)
{
    // The away goalie's current state machine decides this. Side 0 shoots, so the extra fact
    // belongs to side 1 and comes after the shot itself.
    struct Case {
        tStateMachine machine;
        bool onIce;
    } cases[] = {{SM_ONASS_MOVEMENT, true}, {SM_SAVE_ONASS, true}, {SM_NONE, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        goalies[1]->m_eCurrentStateMachine = c.machine;
        const int from = memory.NumRecords;
        Tell(ET_SHOT, 0);
        std::vector<Fact> want = {{0, ET_SHOT}};
        if (c.onIce)
            want.push_back({1, CC_GOALIE_ON_ASS});
        EXPECT_EQ(FactsSince(from), want);
    }
}

TEST_F(MemoryFixture, OnlyAShotAfterARealBreakawayCountsAsOne)
{
    // A breakaway of 1.5 is too short and 1.6 is enough, while 100 is too long to be counted. The
    // counter is never reset between cases, so the expected totals run 0, 1, 2, 2.
    struct Case {
        float distance;
        int counted;
    } cases[] = {{1.5f, 0}, {1.6f, 1}, {25.0f, 1}, {100.0f, 0}};
    int total = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        puck->m_fLastBreakawayDistance = c.distance;
        Tell(ET_SHOT, 1);
        total += c.counted;
        EXPECT_EQ(memory.Breakaways[1], total);
    }
    EXPECT_EQ(memory.Breakaways[0], 0);
}

TEST_F(MemoryFixture, APostIsRememberedForTheLastSkaterOnThePuckInLivePlay)
{
    struct Case {
        const char* what;
        bool clockOn;
        bool prevOwner;
        int payload;
        bool kept;
    } cases[] = {
        {"shot off the post", true, true, 0, true},
        {"clock stopped", false, true, 0, false},
        {"nobody had it", true, false, 0, false},
        {"another kind of contact", true, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.clockOn)
            gameClock.Start();
        else
            gameClock.Stop();
        // The previous owner plays for side 1 while the event is told for side 0, so the expected
        // fact shows that the side is taken from the skater and not from the event.
        puck->m_pPrevOwner = c.prevOwner ? skaters[1][0] : nullptr;
        tEvent e = Make(ET_PUCKHITPOST, 0);
        e.d.TwoLongs[0] = c.payload;
        const int from = memory.NumRecords;
        memory.OnEvent(&e);
        EXPECT_EQ(FactsSince(from), (c.kept ? std::vector<Fact>{{1, CC_PUCK_HIT_POST}} : std::vector<Fact>{}));
    }
    // The last case leaves a skater of the fixture here, so the pointer is cleared before the test
    // ends.
    puck->m_pPrevOwner = nullptr;
}

TEST_F(MemoryFixture, APassFromTheCornerIsOneWithinTwoMetresOfAGoalLineOrBehind)
{
    // The limit lies between 21.8 and 21.831 and applies to the distance from the middle in both
    // directions, as -21.9 shows. There is no outer bound at the goal line: 26 still counts.
    struct Case {
        float y;
        bool corner;
    } cases[] = {{21.831f, true}, {-21.9f, true}, {26.0f, true}, {21.8f, false}, {0.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        Stand(*skaters[1][1], 5.0f, c.y);
        tEvent e = Make(ET_PASSRELEASED, 1);
        e.Players[0] = Word(*skaters[1][1]);
        const int from = memory.NumRecords;
        memory.OnEvent(&e);
        EXPECT_EQ(FactsSince(from), (c.corner ? std::vector<Fact>{{1, CC_PASS_FROM_CORNER}} : std::vector<Fact>{}));
    }
}

// Goals and the facts about them.
class MemoryGoal : public MemoryFixture {
protected:
    // Puts a fact straight into the memory without going through OnEvent. AddRecord takes no time,
    // so the clock must be moved first.
    void Remember(float t, int team, int event)
    {
        At(t);
        memory.AddRecord(team, event);
    }
};

TEST_F(MemoryGoal, AReboundGoalIsAShotAfterTheGoalieTouchedThePuckAfterTheLastPass)
{
    // The goal comes at 11.5, which puts the listed times inside its two seconds. In the third
    // case the touch at 10.5 is followed by a pass at 10.8, so the shot at 11.0 belongs to a new
    // attack and makes no rebound.
    struct Case {
        const char* what;
        float ownPass, theirPass, goalieTouch, shot;  // < 0: none within the 2 s
        bool rebound;
    } cases[] = {
        {"shot, save, shot", -1.0f, -1.0f, 10.5f, 11.0f, true},
        {"pass, shot, save, shot", 10.0f, -1.0f, 10.5f, 11.0f, true},
        {"save then a pass", 10.8f, -1.0f, 10.5f, 11.0f, false},
        {"save then the defence passed", -1.0f, 10.7f, 10.5f, 11.0f, false},
        {"no shot after the save", -1.0f, -1.0f, 10.5f, 10.2f, false},
        {"no save", -1.0f, -1.0f, -1.0f, 11.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the facts and the counters, so a case expects 0 or 1 rather than a running total,
        // and an earlier save cannot turn a later goal into a rebound.
        memory.Erase();
        struct Timed {
            float t;
            int team, event;
        } facts[] = {{c.ownPass, 0, ET_PASSCOMPLETED},
                     {c.theirPass, 1, ET_PASSCOMPLETED},
                     {c.goalieTouch, 1, CC_PUCK_HIT_GOALIE},
                     {c.shot, 0, ET_SHOT}};
        // Facts must be added in order of time, as they would be in play. In the fifth case the
        // shot at 10.2 therefore goes in before the touch at 10.5. Entries of -1 sort to the front
        // and are skipped.
        std::sort(std::begin(facts), std::end(facts), [](const Timed& a, const Timed& b) { return a.t < b.t; });
        for (const Timed& f : facts)
            if (f.t >= 0.0f)
                Remember(f.t, f.team, f.event);
        At(11.5f);
        Tell(ET_GOAL, 0);
        EXPECT_EQ(memory.ReboundGoals[0], c.rebound ? 1 : 0);
        EXPECT_EQ(memory.ReboundGoals[1], 0);
    }
}

TEST_F(MemoryGoal, ABackhandAfterTheSaveMakesAReboundToo)
{
    Remember(10.0f, 1, CC_PUCK_HIT_GOALIE);
    Remember(10.4f, 1, CC_SHOT_BACKHAND);  // the other side's shot does not count
    At(10.5f);
    Tell(ET_GOAL, 1);
    EXPECT_EQ(memory.ReboundGoals[1], 0);
    // This touch is by the goalie of side 0, the side scored against. Side 1's backhand 0.2 s
    // later and its goal at 11.3 complete the rebound, and the count goes from 0 to 1.
    Remember(11.0f, 0, CC_PUCK_HIT_GOALIE);
    Remember(11.2f, 1, CC_SHOT_BACKHAND);
    At(11.3f);
    Tell(ET_GOAL, 1);
    EXPECT_EQ(memory.ReboundGoals[1], 1);
}

TEST_F(MemoryGoal, TheBeatenGoalieIsJudgedWhereHeStood)
{
    // Being out of the crease takes both things at once: standing far out and not being in
    // position. At 18.0 the flag is set for the goalie caught out but not for the one who is set.
    struct Case {
        const char* what;
        float y;  // the away goalie defends the +y net
        bool inPosition, poking;
        bool outOfCrease;
    } cases[] = {
        {"set in his crease", 22.5f, true, false, false},
        {"caught far out", 18.0f, false, false, true},
        {"far out but set", 18.0f, true, false, false},
        {"out of position at home", 22.5f, false, true, false},
    };
    // The nets stand in a match.
    InGame([] { return new tNormalGame; },
           [&] {
               // The goals are told while the nets stand, and the nets are taken down again inside
               // the same game.
               CreateNets();
               for (const Case& c : cases) {
                   SCOPED_TRACE(c.what);
                   Stand(*goalies[1], 0.0f, c.y);
                   goalies[1]->m_bInPositionForSave = c.inPosition;
                   // A running stick check clock is what marks the goalie as having tried a poke
                   // when the goal went in.
                   if (c.poking)
                       goalies[1]->m_pStickCheckClock->Start();
                   else
                       goalies[1]->m_pStickCheckClock->Stop();
                   // The last argument, subType2, is 1 here and is what sets WasTeamOnFire. The
                   // empty net test leaves it out and expects 0.
                   Tell(ET_GOAL, 0, 0, 1);
                   EXPECT_EQ(memory.bGoalieInPositionAtTimeOfGoal, c.inPosition);
                   EXPECT_EQ(memory.bGoalieOutOfCreaseAtTimeOfGoal, c.outOfCrease);
                   EXPECT_EQ(memory.bGoalieMissedPokeAtTimeOfGoal, c.poking);
                   EXPECT_EQ(memory.WasTeamOnFire, 1);
               }
               // The last case leaves the clock running.
               goalies[1]->m_pStickCheckClock->Stop();
               DestroyNets();
           });
}

TEST_F(MemoryGoal, AnEmptyNetLeavesTheGoalieFactsClear)
{
    // Set beforehand, so the test shows that the goal clears the flag and does not merely leave it
    // alone.
    memory.bGoalieInPositionAtTimeOfGoal = 1;
    teams[1].m_nNumOnIcePlayers = 2;  // the goalie pulled
    Tell(ET_GOAL, 0);
    EXPECT_EQ(memory.bGoalieInPositionAtTimeOfGoal, 0);
    EXPECT_EQ(memory.bGoalieOutOfCreaseAtTimeOfGoal, 0);
    EXPECT_EQ(memory.bGoalieMissedPokeAtTimeOfGoal, 0);
    EXPECT_EQ(memory.WasTeamOnFire, 0);
}

// The puck touching players in the three seconds after a home shot
// straight up the ice.
class MemoryTouch : public MemoryFixture {
protected:
    // The base class has to be set up first, since the puck and the memory are used right after
    // it. The shot at 50.0 gives the direction (0, 0, 1), and from marks the end of the records it
    // made.
    void SetUp() override
    {
        MemoryFixture::SetUp();
        At(50.0f);
        PuckAt(bVector3(0.0f, 15.0f, 0.0f), bVector3(0.0f, 0.0f, 20.0f));
        Tell(ET_SHOT, 0);
        from = memory.NumRecords;
    }
    // Reports one contact at time t and returns just the facts it added, so an empty result means
    // the touch was ignored. The side passed on is the touching player's own. Kind 4 is the
    // contact that gets recorded.
    std::vector<Fact> Touch(float t, tPlayer& player, int kind = 4)
    {
        At(t);
        const int before = memory.NumRecords;
        memory.OnPuckHitPlayer(kind, player.m_pTeam->m_nTeamType, &player);
        return FactsSince(before);
    }
    int from = 0;
};

TEST_F(MemoryTouch, SkatersBlockingOrDeflectingAreTheDefendersTeammatesOrOpponents)
{
    // Both facts go to side 1, the side defending against the shot, although the second touch is
    // by a skater of side 0. The touches are 0.5 s apart, far enough not to be merged into one.
    EXPECT_EQ(Touch(50.5f, *skaters[1][0]), (std::vector<Fact>{{1, CC_PUCK_HIT_TEAMMATE}}));
    EXPECT_EQ(Touch(51.0f, *skaters[0][1]), (std::vector<Fact>{{1, CC_PUCK_HIT_OPPONENT}}));
}

TEST_F(MemoryTouch, AGoalieTouchMustTurnThePuckMoreThanTheLimit)
{
    // The shot went straight up; 0.35 away from its direction is not yet a
    // touch.
    struct Case {
        float sideways;
        bool touched;
    } cases[] = {{0.0f, false}, {0.35f, false}, {0.36f, true}};
    // The touches fall at 50.7, 51.2 and 51.7, inside the three seconds after the shot and too far
    // apart to be taken for one touch.
    float t = 50.2f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sideways);
        // The puck's direction is (0, 0, 1) whatever its speed, so it differs from the stored one
        // by exactly the sideways part. A difference of 0.35 is still within the limit and 0.36 is
        // over it.
        memory.LastShotPuckDir = bVector3(c.sideways, 0.0f, 1.0f);
        puck->Current().v4Velocity = bVector4(0.0f, 0.0f, 7.0f, 0.0f);
        t += 0.5f;
        EXPECT_EQ(Touch(t, *goalies[1]),
                  (c.touched ? std::vector<Fact>{{1, CC_PUCK_HIT_GOALIE}} : std::vector<Fact>{}));
    }
}

TEST_F(MemoryTouch, EveryGoalieTouchIsComparedWithTheShotNotTheLastTouch)
{
    // The puck now flies along -y, about 1.41 away from the shot's (0, 0, 1) and well over the
    // limit. The stored direction must stay as it was: were it replaced by this one, the second
    // touch at the same velocity would differ by nothing and be lost.
    puck->Current().v4Velocity = bVector4(0.0f, -20.0f, 0.0f, 0.0f);
    EXPECT_EQ(Touch(50.3f, *goalies[1]).size(), 1u);
    EXPECT_FLOAT_EQ(memory.LastShotPuckDir.z, 1.0f);
    // Going on the same way as the first touch sent it: still not the shot's way.
    EXPECT_EQ(Touch(50.9f, *goalies[1]).size(), 1u);
}

TEST_F(MemoryTouch, OneTouchSeveralContactsIsRecordedOnce)
{
    // The first contact at 50.5 is the one that counts. At 50.64 it is 0.14 s old and still
    // swallows the new one, though a turnover now lies on top of it; at 50.66 it is 0.16 s old and
    // no longer does. The ignored contacts do not extend the time, or the last would come too soon
    // after 50.64.
    EXPECT_EQ(Touch(50.5f, *skaters[1][0]).size(), 1u);
    EXPECT_TRUE(Touch(50.6f, *skaters[1][0]).empty());  // the newest fact, 0.1 s old
    memory.AddRecord(0, ET_TURNOVER);
    EXPECT_TRUE(Touch(50.64f, *skaters[1][0]).empty());  // the second newest
    EXPECT_EQ(Touch(50.66f, *skaters[1][0]).size(), 1u);
}

TEST_F(MemoryTouch, TouchesOutsideTheShotsWindowOrOfAnotherKindAreIgnored)
{
    EXPECT_TRUE(Touch(50.05f, *skaters[1][0]).empty());  // the shot leaving the stick
    // Exactly 3.0 s after the shot is already too late, while the touch at 52.9 further down still
    // counts.
    EXPECT_TRUE(Touch(53.0f, *skaters[1][0]).empty());
    EXPECT_TRUE(Touch(51.0f, *skaters[1][0], 3).empty());
    // The clock still stands at 51.0 and the kind is 4, so the missing player is the one reason
    // left to ignore this contact.
    memory.OnPuckHitPlayer(4, 1, nullptr);
    EXPECT_EQ(memory.NumRecords, from);
    EXPECT_EQ(Touch(52.9f, *skaters[1][0]).size(), 1u);
}

}  // namespace

namespace {

TEST_F(MemoryFixture, WithoutThePuckOrTheSidesOnlyWhatNeedsNeitherIsKept)
{
    // The globals are put back at the end of the test. The checks in between are EXPECT ones,
    // which carry on after a failure, so the restoring lines are still reached.
    tPuck* const savedPuck = pPuck;
    pPuck = nullptr;
    pHome = pAway = nullptr;
    At(10.0f);

    Tell(ET_SHOT, 1, SHOT_BACKHAND);
    tEvent failed = Make(ET_PASSFAILED, 0);
    failed.Players[0] = Word(*goalies[0]);
    memory.OnEvent(&failed);
    tEvent released = Make(ET_PASSRELEASED, 0);
    released.Players[0] = Word(*skaters[0][0]);
    memory.OnEvent(&released);
    // With the clock running, the post is not dropped merely for a stopped clock; what is missing
    // is the puck that would name its last owner.
    gameClock.Start();
    Tell(ET_PUCKHITPOST, 0);
    Tell(ET_GOAL, 1);
    // Half a second after the shot lies within the window for touches, so the time is not what
    // keeps this one out.
    At(10.5f);
    memory.OnPuckHitPlayer(4, 0, goalies[0]);
    memory.Update();
    tGame::ePlaySubState = PSS_FIGHT;
    memory.UpdateFight();
    Tell(ET_PUNCH_CONNECTED, 0);

    // The shot, the interception and the punch need neither puck nor sides. The failed pass loses
    // its goalie fact, because the player word cannot be matched to a goalie without the teams,
    // and the pass from the corner, the post, the goal and the touch leave no record.
    EXPECT_EQ(FactsSince(0),
              (std::vector<Fact>{{1, CC_SHOT_BACKHAND}, {1, ET_PASSINTERCEPTED}, {0, CC_PUNCH_HI}}));
    EXPECT_EQ(memory.LastShooterTeam, 1);
    EXPECT_EQ(memory.bGoalieInPositionAtTimeOfGoal, 0);
    EXPECT_TRUE(Deliver().empty());

    pPuck = savedPuck;
    pHome = &teams[0];
    pAway = &teams[1];
}

}  // namespace
