// The monitor follows a shot through the real bus: announced with its
// distance, speed and line, then ended by what happened to it (a goal, a
// save, a block, the post, the boards behind the net, a deflection, the
// clock), or dropped at a whistle.
#include <gtest/gtest.h>

#include <functional>

#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/net.h"
#include "Global/src/clock/Clock.h"
#include "tests/Global/monitor/MonitorFixture.h"

namespace {

using aitest::MonitorFixture;

// Each test puts a shot in flight, usually with Pending(), brings about an outcome, runs Deliver()
// for bus events or Tick() for what is watched frame by frame, and then reads what the monitor
// posted through Last() and Count(). The monitor's own pointers, clock and lists are static, so a
// test with several cases must end or drop its shot before the next case begins.
class MonitorShot : public MonitorFixture {
protected:
    // The home skater shoots at the away net from (x, y); the puck leaves
    // from there.
    tEvent* ShootFrom(float x, float y, int type = SHOT_WRIST, float speed = 25.0f)
    {
        aitest::Scene::Place(Skater(0), x, y, 0x4000, ANM_STAND);
        // The puck lies 0.8 ahead of the skater and already moves at 20 along y, the direction of
        // the away net. The speed argument goes into the shot event and does not change the puck's
        // own motion.
        LayPuck(x, y + 0.8f, 0.0f, 20.0f);
        NextTableCycle();
        return Shot(Skater(0), type, speed);
    }
    // The shot from the slot, delivered and pending.
    tEvent* Pending()
    {
        tEvent* shot = ShootFrom(0.0f, 14.0f);
        Deliver();
        // A failure here means the monitor never took up the shot, and whatever the calling test
        // reports afterwards follows from that.
        EXPECT_EQ(tGameMonitor::pCurrentShotEvent, shot);
        // The announcement is dropped from the record, so callers see just what their own outcome
        // produced. Tests that count ET_PBYP_SHOT afterwards must allow for the one missing here.
        Forget();
        return shot;
    }
    static void PuckTo(float x, float y, float z, float vz = 0.0f)
    {
        // The puck is set down with no speed in x or y, so the next Tick() judges it at exactly
        // this spot. A vz above zero makes it a climbing puck.
        pPuck->Teleport(bVector3(x, y, z));
        pPuck->Current().v4Velocity = bVector4(0.0f, 0.0f, vz, 0.0f);
    }
};

TEST_F(MonitorShot, AShotIsAnnouncedAndFollowedUntilItsClockRunsOut)
{
    tEvent* shot = ShootFrom(0.0f, 14.0f);
    Deliver();
    const Posted* announced = Last(ET_PBYP_SHOT);
    ASSERT_NE(announced, nullptr);
    EXPECT_EQ(announced->team, 0);
    EXPECT_EQ(announced->subType, SHOT_WRIST);
    EXPECT_EQ(announced->player0, Name(Skater(0)));
    EXPECT_FLOAT_EQ(announced->intensity, 2.5f) << "from the slot";
    EXPECT_EQ(tGameMonitor::pCurrentShotEvent, shot);
    EXPECT_EQ(shot->m_ReferenceCount, 1) << "the monitor holds the shot";

    // The two steps bracket the shot clock: after 1.9 s nothing may have been told, and at 2.1 s
    // the timeout must have been.
    Advance(1.9f);
    Tick();
    EXPECT_EQ(Count(ET_PBYP_SHOT_RESULT), 0);
    Advance(0.2f);
    Tick();
    const Posted* result = Last(ET_PBYP_SHOT_RESULT);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->subType, SHOT_RESULT_TIMEOUT);
    EXPECT_EQ(result->player0, Name(Skater(0)));
    EXPECT_EQ(tGameMonitor::pCurrentShotEvent, nullptr);
    EXPECT_EQ(shot->m_ReferenceCount, 0) << "given back to the bus";
    EXPECT_EQ(Count(ET_STATS_SHOT), 0) << "a shot that went nowhere is no shot on goal";
}

TEST_F(MonitorShot, ASecondShotEndsThePendingOneFirst)
{
    struct Case {
        const char* what;
        int secondType;
        tShotResult firstEnded;
        // Counts announcements for both shots together, the first one's included.
        int announced;
    };
    const Case cases[] = {
        {"another shot", SHOT_SLAP, SHOT_RESULT_TIMEOUT, 2},
        {"a deflection of it", SHOT_DEFLECTION, SHOT_RESULT_DEFLECTED, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tEvent* first = Pending();
        // The second home skater shoots while the first shot is still pending, so the monitor has
        // to close one event and take hold of another within a single delivery.
        tEvent* second = Shot(Skater(0, 1), c.secondType);
        Deliver();
        const Posted* ended = Last(ET_PBYP_SHOT_RESULT);
        ASSERT_NE(ended, nullptr);
        EXPECT_EQ(ended->subType, c.firstEnded);
        EXPECT_EQ(ended->player0, Name(Skater(0)));
        EXPECT_EQ(first->m_ReferenceCount, 0);
        EXPECT_EQ(tGameMonitor::pCurrentShotEvent, second) << "the second shot is followed now";
        // Pending() has already forgotten the first announcement, hence the minus one: 2 - 1 = 1
        // for a new shot, 1 - 1 = 0 for a deflection.
        EXPECT_EQ(Count(ET_PBYP_SHOT), c.announced - 1) << "a deflection is not announced again";
        // The first shot's end is told before the second is announced.
        bool ended1st = false;
        // The record is in order of posting, so a result must have been met before any
        // announcement turns up. In the deflection case there is no announcement and the inner
        // check does not run.
        for (const Posted& p : posted) {
            ended1st |= p.type == ET_PBYP_SHOT_RESULT;
            if (p.type == ET_PBYP_SHOT) {
                EXPECT_TRUE(ended1st);
            }
        }
        // The second shot is still being followed; the whistle drops it, so that Pending() in the
        // next case does not first have to end a leftover shot.
        Make(ET_WHISTLE_BLOWN);
        Deliver();
        Forget();
    }
}

TEST_F(MonitorShot, AShotFromBehindTheNetIsAnnouncedButNotFollowed)
{
    // The skater stands at y = 24.6 and the puck at 25.4, past the goal line he attacks.
    ShootFrom(2.0f, 24.6f);
    Deliver();
    EXPECT_NE(Last(ET_PBYP_SHOT), nullptr);
    EXPECT_EQ(tGameMonitor::pCurrentShotEvent, nullptr);
    // A save would end a pending shot with a result. Since this shot was announced but never held,
    // the same event must pass without one.
    tEvent* save = Make(ET_GOALIE_SAVE, 1);
    save->Players[0] = Packed(Goalie(1));
    Deliver();
    EXPECT_EQ(Count(ET_PBYP_SHOT_RESULT), 0);
}

TEST_F(MonitorShot, TheAnnouncementCarriesDistanceSpeedAndLine)
{
    const bVector2 net = pPositiveNet->GetPositionVector2();
    struct Case {
        const char* what;
        float metres;  // from the net
        float speed;
        float puckX, puckVy;
        // The flags join two bands, one bit from each. Distance gives 1, 2 or 4 for 16, 20 and 30
        // m; speed gives 32 for the feeble shot, 16 for medium and 64 for hard, with the hard
        // bound lying between 32.5 and 33.5. The line is a separate number that grows with the
        // puck's offset: 6 at 1.2, 7 at 1.5, 9 at 2.5.
        int flags, line;
    };
    const Case cases[] = {
        {"close, medium, on net", 16.0f, 25.0f, 0.0f, 20.0f, 1 | 16, 0},
        {"from the slot, below the hard bound", 20.0f, 32.5f, 1.2f, 20.0f, 2 | 16, 6},
        {"from far, hard, wide", 30.0f, 33.5f, 1.5f, 20.0f, 4 | 64, 7},
        {"feeble, well wide", 16.0f, 2.0f, 2.5f, 20.0f, 1 | 32, 9},
        {"not reaching the line in a quarter second", 16.0f, 25.0f, 2.5f, 4.0f, 1 | 16, 0},
        {"crossing outside the rink", 16.0f, 25.0f, 12.0f, 20.0f, 1 | 16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forget();
        // The distance is varied by moving the shooter alone; the puck starts from y = 20 in every
        // case, which keeps the line independent of the distance band.
        aitest::Scene::Place(Skater(0), 0.0f, net.y - c.metres, 0x4000, ANM_STAND);
        // The line is judged from where the puck will be a quarter second on. At 20 it gets from y
        // = 20 to 25, past the goal line; at 4 it gets just to 21, and the line stays 0 although x
        // = 2.5 would otherwise give 9.
        LayPuck(c.puckX, 20.0f, 0.0f, c.puckVy);
        tEvent* shot = Shot(Skater(0), SHOT_SLAP, c.speed);
        shot->SubType2 = 0x100;  // the players' own bits stay
        Deliver();
        const Posted* a = Last(ET_PBYP_SHOT);
        ASSERT_NE(a, nullptr);
        // The monitor must add its bits to those already in the event. For the far, hard shot that
        // is 0x100 | 4 | 64 = 0x144.
        EXPECT_EQ(a->subType2, 0x100 | c.flags);
        EXPECT_EQ(a->bytes[2], c.line);
        Make(ET_WHISTLE_BLOWN);
        Deliver();
    }
}

TEST_F(MonitorShot, TheAwaySideShootsDownTheIce)
{
    // The heading is half a turn from the 0x4000 used for home, and y and the puck's velocity
    // change sign, so this is the home slot shot seen from the other end.
    aitest::Scene::Place(Skater(1), 0.0f, -14.0f, 0xC000, ANM_STAND);
    LayPuck(1.5f, -20.0f, 0.0f, -20.0f);
    NextTableCycle();
    Shot(Skater(1));
    Deliver();
    const Posted* a = Last(ET_PBYP_SHOT);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->team, 1);
    EXPECT_EQ(a->player0, Name(Skater(1)));
    EXPECT_EQ(a->bytes[2], 7);
    EXPECT_FLOAT_EQ(a->intensity, 2.5f) << "mirrored: the slot it attacks";
}

TEST_F(MonitorShot, WhatEndedTheShotDecidesTheResult)
{
    struct Case {
        const char* what;
        std::function<void()> cause;
        // A subType2 of -1 means that the value is not checked here; a player1 of -1 is a real
        // expectation, that nobody is named. The team is the one that ended the shot, so 1 for a
        // save or block, but 0, the shooter's, when the puck met the frame.
        int result, subType2, team, player1;
        bool shotOnGoal;
    };
    const int keeper = NameOf(1, 0);
    const int blocker = NameOf(1, 1);
    const Case cases[] = {
        {"the goalie saves",
         [this] {
             tEvent* e = Make(ET_GOALIE_SAVE, 1);
             e->Players[0] = Packed(Goalie(1));
             e->d.TwoLongs[0] = 7;
         },
         SHOT_RESULT_SAVED, -1, 1, keeper, true},
        {"the puck meets the goalie", [this] { Touch(Goalie(1), 7); }, SHOT_RESULT_SAVED, -1, 1, keeper,
         true},
        {"a defender blocks it",
         [this] {
             // A defender's touch counts as a block because of the action he is in, so it must be
             // set before the contact is posted.
             Skater(1).m_eCurrentAction = A_BLOCKSHOT;
             Touch(Skater(1));
         },
         SHOT_RESULT_BLOCKED, 0x100, 1, blocker, false},
        {"off the post",
         [] {
             // The part of the frame that was struck travels in the first long: 0, 1 and 3 come
             // out as subType2 5, 1 and 0.
             tEvent* e = Make(ET_PUCKHITPOST, 0x5A5A);
             e->d.TwoLongs[0] = 0;
         },
         SHOT_RESULT_WIDE, 5, 0, -1, false},
        {"off the crossbar",
         [] {
             tEvent* e = Make(ET_PUCKHITPOST, 0x5A5A);
             e->d.TwoLongs[0] = 1;
         },
         SHOT_RESULT_WIDE, 1, 0, -1, false},
        {"off the back of the frame",
         [] {
             tEvent* e = Make(ET_PUCKHITPOST, 0x5A5A);
             e->d.TwoLongs[0] = 3;
         },
         SHOT_RESULT_WIDE, 0, 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tEvent* shot = Pending();
        // This bit tells whether the shot's own SubType2 reaches the result. It does for a block,
        // which reports 0x100, while a hit on the frame replaces it with its own code: 5, not
        // 0x105.
        shot->SubType2 = 0x100;
        c.cause();
        Deliver();
        const Posted* r = Last(ET_PBYP_SHOT_RESULT);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->subType, c.result);
        if (c.subType2 >= 0) {
            EXPECT_EQ(r->subType2, c.subType2);
        }
        EXPECT_EQ(r->team, c.team);
        EXPECT_EQ(r->player0, Name(Skater(0)));
        EXPECT_EQ(r->player1, c.player1);
        EXPECT_EQ(tGameMonitor::pCurrentShotEvent, nullptr);
        const Posted* stats = Last(ET_STATS_SHOT);
        // A statistics event goes out for the two saves and for nothing else in this table;
        // blocked shots and those off the frame are no shots on goal.
        EXPECT_EQ(stats != nullptr, c.shotOnGoal);
        if (stats != nullptr) {
            EXPECT_EQ(stats->team, 0);
            // The statistics carry the bare roster number, whereas the play-by-play result above
            // carries the name, so the two player fields cannot be compared with each other.
            EXPECT_EQ(stats->player0, Skater(0).nRosterNumber);
            EXPECT_EQ(stats->subType2, SHOT_WRIST);
            EXPECT_EQ(stats->user0, 8);
        }
        // Left in A_BLOCKSHOT, the defender would turn a later touch of his into a block as well.
        Skater(1).m_eCurrentAction = A_NONE;
        Forget();
    }
}

TEST_F(MonitorShot, ASaveTellsTheKindOfSaveAndWhetherHeJustMadeOne)
{
    tGoalie& g = Goalie(1);
    // No time is advanced between the rounds, so the five-second clock started by the first save
    // is still running at the second. That is why bytes[4] is expected to equal k: 0, then 1.
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "first save" : "another within five seconds");
        Pending();
        tEvent* e = Make(ET_GOALIE_SAVE, 1);
        e->Players[0] = Packed(g);
        e->d.TwoLongs[0] = 11;
        Deliver();
        const Posted* r = Last(ET_PBYP_SHOT_RESULT);
        ASSERT_NE(r, nullptr);
        // The expected code and intensity are asked of the goalie's own method, so the test checks
        // that the monitor passes on his answer and does not fix the values themselves.
        EXPECT_EQ(r->subType2, g.GeneratePlayByPlaySaveEvent(11, nullptr));
        EXPECT_EQ(r->bytes[0], 11);
        EXPECT_EQ(r->bytes[4], k) << "his save clock was running";
        EXPECT_TRUE(ClockRunning(g.m_pLastSaveClock));
        EXPECT_FLOAT_EQ(g.m_pLastSaveClock->end, 5.0f);
        float intensity = 0.0f;
        g.GeneratePlayByPlaySaveEvent(11, &intensity);
        EXPECT_FLOAT_EQ(r->intensity, intensity) << "a shot from the slot";
    }
    // From 30 m out a save is nothing to shout about.
    tEvent* shot = ShootFrom(0.0f, pPositiveNet->GetPositionVector2().y - 30.0f);
    Deliver();
    ASSERT_EQ(tGameMonitor::pCurrentShotEvent, shot);
    tEvent* e = Make(ET_GOALIE_SAVE, 1);
    e->Players[0] = Packed(g);
    Deliver();
    ASSERT_NE(Last(ET_PBYP_SHOT_RESULT), nullptr);
    EXPECT_EQ(Last(ET_PBYP_SHOT_RESULT)->intensity, 0.0f);
}

TEST_F(MonitorShot, AGoalNamesTheScorerAndHisAssistants)
{
    struct Case {
        const char* what;
        // The two are used differently. A first of 2 becomes roster number 2 + 2 = 4, named as
        // slot 2; a second of 1 stands for the home goalie, named as slot 0.
        int first, second;  // assistants' roster slots, 0 none
        int named1, named2;
    };
    const Case cases[] = {
        {"two assistants", 2, 1, NameOf(0, 2), NameOf(0, 0)},
        {"one assistant", 2, 0, NameOf(0, 2), -1},
        {"no first assistant drops the second too", 0, 1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pending();
        tEvent* goal = Make(ET_GOAL, 0);
        goal->Players[0] = Skater(0).nRosterNumber;
        // With first at 0 this slot is -1 while the goalie's number may still follow in the next
        // one. The monitor must then name neither, as the third case expects.
        goal->Players[1] = c.first != 0 ? 2 + c.first : -1;
        goal->Players[2] = c.second == 1 ? Goalie(0).nRosterNumber : -1;
        goal->v3Location = bVector3(0.3f, 24.2f, 0.2f);
        Deliver();
        const Posted* r = Last(ET_PBYP_SHOT_RESULT);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->subType, SHOT_RESULT_GOAL);
        EXPECT_EQ(r->team, 0);
        EXPECT_EQ(r->players[0], Name(Skater(0)));
        EXPECT_EQ(r->players[1], c.named1);
        EXPECT_EQ(r->players[2], c.named2);
        EXPECT_NE(Last(ET_STATS_SHOT), nullptr);
        // Play goes on for the next case.
        tGame::eGeneralPlayState = GPS_NORMAL;
        tGame::ePlaySubState = PSS_GAME_PLAY;
        Forget();
    }
}

TEST_F(MonitorShot, AGoalMarksTheBeatenGoalie)
{
    struct Case {
        const char* what;
        float speed;
        int bounces;
        float fatigue;
        unsigned char kind;
        bool bad, breakaway;
    };
    // A bad goal needs a soft shot, three bounces and a tired goalie together. Rows two to four
    // each spoil one of these: speed 33.5 for 20, two bounces for three, fatigue 80 for 90. Kind 5
    // marks a breakaway goal and sets the other flag.
    const Case cases[] = {
        {"soft, bouncing, tired", 20.0f, 3, 90.0f, 2, true, false},
        {"hard", 33.5f, 3, 90.0f, 2, false, false},
        {"two bounces", 20.0f, 2, 90.0f, 2, false, false},
        {"not tired enough", 20.0f, 3, 80.0f, 2, false, false},
        {"on a breakaway", 33.5f, 0, 0.0f, 5, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tGoalie& g = Goalie(1);
        // The flags stay on the goalie from one case to the next, so a mark left by the first case
        // would otherwise look like one made by the second.
        g.m_bAllowedBadGoal = g.m_bAllowedBreakawayGoal = false;
        g.m_fFatigueMeter = c.fatigue;
        pPuck->m_fLastShotSpeed = c.speed;
        pPuck->m_nCollidedSinceRelease = c.bounces;
        tEvent* goal = Make(ET_GOAL, 0);
        goal->Players[0] = Skater(0).nRosterNumber;
        goal->d.EightBytes[3] = c.kind;
        Deliver();
        EXPECT_EQ(g.m_bAllowedBadGoal, c.bad);
        EXPECT_EQ(g.m_bAllowedBreakawayGoal, c.breakaway);
        EXPECT_FALSE(Goalie(0).m_bAllowedBadGoal) << "only the goalie scored on";
        tGame::eGeneralPlayState = GPS_NORMAL;
        tGame::ePlaySubState = PSS_GAME_PLAY;
    }
}

TEST_F(MonitorShot, ThePuckBehindTheNetTellsWideOrOver)
{
    struct Case {
        const char* what;
        float x, z;
        int result, subType2;
    };
    // The offset is judged before the height: at z = 1.6 the puck is over with x = 0.5 but wide
    // with x = 1.6. Within the frame's width the height picks the code, 2 at 1.3, 3 at 1.6 and 4
    // at 2.0, until at 2.5 it counts as wide again.
    const Case cases[] = {
        {"just wide on the ice", 0.5f, 0.1f, SHOT_RESULT_WIDE, 6},
        {"just over the bar", 0.5f, 1.3f, SHOT_RESULT_OVER, 2},
        {"over", 0.5f, 1.6f, SHOT_RESULT_OVER, 3},
        {"well over", 0.5f, 2.0f, SHOT_RESULT_OVER, 4},
        {"into the netting above", 0.5f, 2.5f, SHOT_RESULT_WIDE, 6},
        {"wide", 1.6f, 1.6f, SHOT_RESULT_WIDE, 7},
        {"well wide", 3.0f, 0.1f, SHOT_RESULT_WIDE, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pending();
        // No event is posted here; the monitor has to notice the puck's position by itself during
        // Tick().
        PuckTo(c.x, 25.0f, c.z);
        Tick();
        const Posted* r = Last(ET_PBYP_SHOT_RESULT);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->subType, c.result);
        EXPECT_EQ(r->subType2, c.subType2);
        Forget();
    }
    {
        SCOPED_TRACE("a wrap-around always went wide");
        // The puck ends up at x = 3.0 and z = 0.1, just as in the "well wide" case, yet the code
        // is 6 and not 9, because the shot's type decides first.
        tEvent* wrap = ShootFrom(0.0f, 14.0f, SHOT_WRAPAROUND);
        Deliver();
        ASSERT_EQ(tGameMonitor::pCurrentShotEvent, wrap);
        PuckTo(3.0f, 25.0f, 0.1f);
        Tick();
        ASSERT_NE(Last(ET_PBYP_SHOT_RESULT), nullptr);
        EXPECT_EQ(Last(ET_PBYP_SHOT_RESULT)->subType2, 6);
        Forget();
    }
    {
        SCOPED_TRACE("still climbing faster than the glass is high, or in front");
        Pending();
        // Two positions that must leave the shot pending: behind the line but still rising at 2.0,
        // and then at rest on the near side of the net.
        PuckTo(0.5f, 25.0f, 1.0f, 2.0f);
        Tick();
        PuckTo(0.5f, 23.0f, 0.1f);
        Tick();
        EXPECT_EQ(Count(ET_PBYP_SHOT_RESULT), 0);
        EXPECT_NE(tGameMonitor::pCurrentShotEvent, nullptr);
    }
}

TEST_F(MonitorShot, ADeflectionByATeamMateFollowsTheTurnedShot)
{
    tEvent* shot = Pending();
    tSkater& mate = Skater(0, 1);
    aitest::Scene::Place(mate, 1.0f, 20.0f, 0x4000, ANM_STAND);
    // As with a block, it is the skater's action at the moment of contact that makes the touch a
    // deflection.
    mate.m_eCurrentAction = A_DEFLECTION;
    tTeam& home = scene->teams[0];
    // The credit starts out with the shooter, so the later check can show that it has moved to the
    // team-mate.
    home.m_aGoalCredits.rosternum[0] = Skater(0).nRosterNumber;
    tEvent* touch = Touch(mate);
    touch->v3Location = bVector3(1.0f, 20.5f, 0.3f);
    Deliver();
    const Posted* d = Last(ET_SHOT_DEFLECTED);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->team, 0);
    EXPECT_EQ(d->player0, Skater(0).nRosterNumber) << "still the shooter's shot";
    EXPECT_EQ(d->player1, Packed(mate));
    EXPECT_EQ(Count(ET_PBYP_SHOT_RESULT), 0) << "a deflection is no outcome yet";
    // The monitor lets go of the original shot and follows the ET_SHOT_DEFLECTED event in its
    // place; holding both would leave the first one locked on the bus.
    EXPECT_EQ(shot->m_ReferenceCount, 0);
    ASSERT_NE(tGameMonitor::pCurrentShotEvent, nullptr);
    EXPECT_EQ(tGameMonitor::pCurrentShotEvent->m_type, ET_SHOT_DEFLECTED);
    // The point of contact is taken over from the touch, whose y was 20.5, not from where the mate
    // stands at 20.
    EXPECT_FLOAT_EQ(tGameMonitor::pCurrentShotEvent->v3ExtraVector.y, 20.5f);
    EXPECT_EQ(home.m_aGoalCredits.rosternum[0], mate.nRosterNumber) << "the goal would be his";
    EXPECT_FLOAT_EQ(tGameMonitor::pShotResultClock->end, 0.8f) << "it gets 0.8 s more";

    // In front of the net and in the middle, neither the corner nor the goal line can end the
    // shot, so the clock alone decides: still pending at 0.7 s, over at 0.9 s.
    PuckTo(0.0f, 20.0f, 0.1f);
    Advance(0.7f);
    Tick();
    EXPECT_EQ(Count(ET_PBYP_SHOT_RESULT), 0);
    Advance(0.2f);
    Tick();
    ASSERT_NE(Last(ET_PBYP_SHOT_RESULT), nullptr);
    EXPECT_EQ(Last(ET_PBYP_SHOT_RESULT)->subType, SHOT_RESULT_DEFLECTED);
    mate.m_eCurrentAction = A_NONE;
}

TEST_F(MonitorShot, AWhistleInTheSameFrameAsADeflectionLeavesNothingHeld)
{
    tEvent* shot = Pending();
    Skater(0, 1).m_eCurrentAction = A_DEFLECTION;
    Touch(Skater(0, 1));
    Make(ET_WHISTLE_BLOWN);
    // A single delivery handles both the touch and the whistle. The deflection event that the
    // monitor posts in answer to the touch must not be taken up and kept once the whistle has
    // dropped the shot.
    Deliver();
    Skater(0, 1).m_eCurrentAction = A_NONE;
    EXPECT_EQ(Count(ET_SHOT_DEFLECTED), 1) << "everybody still hears of the deflection";
    EXPECT_EQ(tGameMonitor::pCurrentShotEvent, nullptr);
    EXPECT_TRUE(tGameMonitor::mMonitoredEventList.IsEmpty());
    EXPECT_EQ(shot->m_ReferenceCount, 0);
    EXPECT_TRUE(tEventManager::LockedEventList.IsEmpty());
}

TEST_F(MonitorShot, ADeflectedShotEndsInTheCornerOrBehindTheNet)
{
    struct Case {
        const char* what;
        float x, y;
        bool ended;
    };
    // The last case lies at the opposite end from the net shot at: for a deflected shot either
    // end's corner finishes it.
    const Case cases[] = {
        {"into the corner", 9.0f, 24.0f, true},
        {"behind the net", 1.0f, 25.0f, true},
        {"still in front", 1.0f, 20.0f, false},
        {"in the other end's corner", 9.0f, -24.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pending();
        Skater(0, 1).m_eCurrentAction = A_DEFLECTION;
        Touch(Skater(0, 1));
        Deliver();
        Skater(0, 1).m_eCurrentAction = A_NONE;
        ASSERT_NE(tGameMonitor::pCurrentShotEvent, nullptr);
        PuckTo(c.x, c.y, 0.1f);
        Tick();
        const Posted* r = Last(ET_PBYP_SHOT_RESULT);
        EXPECT_EQ(r != nullptr, c.ended);
        if (r != nullptr) {
            EXPECT_EQ(r->subType, SHOT_RESULT_DEFLECTED);
        }
        // Needed for the case still in front, where the deflected shot remains pending.
        Make(ET_WHISTLE_BLOWN);
        Deliver();
        Forget();
    }
}

TEST_F(MonitorShot, AWhistleLetsGoOfEverythingWaiting)
{
    tEvent* shot = Pending();
    // The dump gives the monitor a second held event beside the shot, so the whistle has to empty
    // its list as well as clear the current shot.
    tEvent* dump = Make(ET_PUCK_DUMPED, 0);
    dump->Players[0] = Skater(0).nRosterNumber;
    dump->SubType = 1;
    dump->Intensity = 30.0f;
    Deliver();
    EXPECT_EQ(dump->m_ReferenceCount, 1);
    Make(ET_WHISTLE_BLOWN);
    Deliver();
    EXPECT_EQ(tGameMonitor::pCurrentShotEvent, nullptr);
    EXPECT_TRUE(tGameMonitor::mMonitoredEventList.IsEmpty());
    EXPECT_EQ(shot->m_ReferenceCount, 0);
    EXPECT_EQ(dump->m_ReferenceCount, 0);
    EXPECT_FALSE(ClockRunning(tGameMonitor::pShotResultClock));
    // If the monitor still remembered the shot, this save would bring out a result for it.
    tEvent* save = Make(ET_GOALIE_SAVE, 1);
    save->Players[0] = Packed(Goalie(1));
    Deliver();
    EXPECT_EQ(Count(ET_PBYP_SHOT_RESULT), 0);
}

TEST_F(MonitorShot, WithPlayStoppedAnOutcomeOnlyDropsTheShot)
{
    tEvent* shot = Pending();
    // The state changes after the shot was taken up, so the monitor holds an event whose outcome
    // it may no longer tell. It must still give the event back.
    tGame::ePlaySubState = PSS_POST_WHISTLE;
    tEvent* save = Make(ET_GOALIE_SAVE, 1);
    save->Players[0] = Packed(Goalie(1));
    Deliver();
    EXPECT_EQ(Count(ET_PBYP_SHOT_RESULT), 0);
    EXPECT_EQ(Count(ET_STATS_SHOT), 0);
    EXPECT_EQ(tGameMonitor::pCurrentShotEvent, nullptr);
    EXPECT_EQ(shot->m_ReferenceCount, 0);
    // A shot off the draw is followed like any other; one after the whistle
    // is nothing.
    tGame::ePlaySubState = PSS_DOING_FACEOFF;
    tEvent* offTheDraw = ShootFrom(0.0f, 14.0f);
    Deliver();
    EXPECT_EQ(tGameMonitor::pCurrentShotEvent, offTheDraw);
    EXPECT_EQ(Count(ET_PBYP_SHOT), 1);
    tGame::ePlaySubState = PSS_POST_WHISTLE;
    ShootFrom(0.0f, 14.0f);
    Deliver();
    EXPECT_EQ(Count(ET_PBYP_SHOT), 1);
    // The late shot must not disturb the one already followed: it neither replaces it nor ends it.
    EXPECT_EQ(tGameMonitor::pCurrentShotEvent, offTheDraw);
    tGame::ePlaySubState = PSS_GAME_PLAY;
}

TEST_F(MonitorShot, WordsThatNameNobodyNameNobody)
{
    // A contact word beyond sixteen bits, a negative one, a roster number
    // nobody wears: the shot goes on, or ends naming no one.
    for (int word : {0x10000 + Packed(Goalie(1)), -5, 256 + 99}) {
        SCOPED_TRACE(word);
        Pending();
        tEvent* touch = Make(ET_PUCKHITPLAYER, 0x5A5A);
        touch->Players[0] = word;
        Deliver();
        EXPECT_EQ(Count(ET_PBYP_SHOT_RESULT), 0);
        EXPECT_EQ(Count(ET_EVM_SAVE), 0);
        tEvent* save = Make(ET_GOALIE_SAVE, 1);
        // The same unusable word now comes in a save event. The event type alone is enough to end
        // the shot, so the result goes out with the shooter named and player1 at -1.
        save->Players[0] = word;
        Deliver();
        const Posted* r = Last(ET_PBYP_SHOT_RESULT);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->subType, SHOT_RESULT_SAVED);
        EXPECT_EQ(r->player1, -1);
        EXPECT_EQ(r->player0, Name(Skater(0)));
        Forget();
    }
    {
        SCOPED_TRACE("a shot by nobody is announced by nobody");
        tEvent* shot = Shot(Skater(0));
        shot->Players[0] = 0x7FFF0000;
        Deliver();
        ASSERT_NE(Last(ET_PBYP_SHOT), nullptr);
        EXPECT_EQ(Last(ET_PBYP_SHOT)->player0, -1);
    }
}

TEST_F(MonitorShot, ExcitementRisesTowardsTheAttackedSlot)
{
    struct Case {
        float x, y;
        int direction;
        float level;
    };
    // Along the middle, attacking up the ice, the level climbs from 0 at y = -20 through 0.5 at
    // -3, 1 at 3 and 2 at 10 to 2.5 at 18, then drops to 1 behind the net. At x = 8 in front of
    // the net it is just 1. For direction -1 both coordinates are mirrored, so (1, -18) is again
    // worth 2.5.
    const Case cases[] = {
        {0.0f, -20.0f, 1, 0.0f},  {-6.0f, -10.0f, 1, 0.0f}, {1.0f, -3.0f, 1, 0.5f}, {-1.0f, 3.0f, 1, 1.0f},
        {1.0f, 10.0f, 1, 2.0f},   {-1.0f, 10.0f, 1, 2.0f},  {-8.0f, 10.0f, 1, 1.0f}, {1.0f, 18.0f, 1, 2.5f},
        {8.0f, 18.0f, 1, 1.0f},   {0.5f, 25.0f, 1, 1.0f},   {1.0f, -18.0f, -1, 2.5f}, {-1.0f, -10.0f, -1, 2.0f},
        {0.0f, 20.0f, -1, 0.0f},  {1.0f, 3.0f, -1, 0.5f},   {6.0f, -3.0f, 1, 0.5f},  {-6.0f, 3.0f, 1, 1.0f},
        {-6.0f, -8.0f, -1, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ") attacking " << c.direction);
        // The function is called directly with an event that never enters the bus; its location is
        // the one field the test fills in.
        tEvent e;
        e.v3Location = bVector3(c.x, c.y, 0.0f);
        EXPECT_FLOAT_EQ(tGameMonitor::PBYP_ChooseExcitementLevel(&e, c.direction), c.level);
    }
}

}  // namespace
