// The monitor's look at the ice once a frame: the carrier it follows for
// the event matchers, the count-down tone, the story-line window, dumps,
// breakaways, the polled comments with their cool-downs, and the two
// stoppages it calls.
#include <gtest/gtest.h>

#include <vector>

#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/handling.h"
#include "Global/src/ai/net.h"
#include "Global/src/clock/Clock.h"
#include "tests/Global/monitor/MonitorFixture.h"

namespace {

using aitest::MonitorFixture;
using aitest::Scene;

// Sets players and puck in a match scene, lets the monitor look once with Tick, and reads back the
// events it posted, the clocks it started and the sounds it asked for. The usual order is to place
// everyone, call NextTableCycle, Tick, and then ask Last or Count. The monitor remembers things
// between ticks, such as the carrier it follows, the current situation and the cool-down on
// pCheckSendEventsClock. Tests that loop over cases therefore call Forget and put that state back
// by hand before the next case.
class MonitorFrame : public MonitorFixture {
protected:
    // The carrier skates up the ice with the puck; where the others stand
    // decides his situation.
    void Carrier(tPlayer& p, float x, float y, float vy = 0.0f)
    {
        // Home players are turned to 0x4000 and away players to 0xC000, which is 0x8000 apart, so
        // the two sides face opposite ways.
        Scene::Place(p, x, y, p.nTeamType == 0 ? 0x4000 : 0xC000, ANM_STAND);
        p.SetVelocity(bVector3(0.0f, vy, 0.0f));
        GivePuck(p);
        NextTableCycle();
    }
    // The away skaters chase from behind the home carrier.
    void AwayBehind(float y)
    {
        // One on each side of the middle, so neither stands in the carrier's lane. They are behind
        // a home carrier only if y is less than his.
        Scene::Place(Skater(1, 0), -10.0f, y, 0x4000, ANM_STAND);
        Scene::Place(Skater(1, 1), 10.0f, y, 0x4000, ANM_STAND);
        NextTableCycle();
    }
    void LoosePuck()
    {
        // Possession is held from both ends, the puck's pOwner and the player's pMyPuck. The
        // player's end is cleared first, while pOwner still leads to him.
        if (tPlayer* p = pPuck->pOwner)
            p->pMyPuck = nullptr;
        pPuck->pOwner = nullptr;
        pPuck->m_pTeamInControl = nullptr;
    }
    // Frames of the monitor with its clocks, each a sixtieth of a second.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            // The clocks move before the monitor looks, so a cool-down that runs out in this frame
            // is already over for its Tick.
            Advance(Scene::FRAME);
            NextTableCycle();
            Tick();
        }
    }
};

TEST_F(MonitorFrame, TheMatchersHearOfEveryChangeOfSides)
{
    Carrier(Skater(0), 0.0f, -5.0f);
    Tick();
    EXPECT_EQ(monitor->mEventMatcherMonitor.mpOwner, &Skater(0));
    LoosePuck();
    Tick();
    EXPECT_EQ(monitor->mEventMatcherMonitor.mpOwner, &Skater(0)) << "a loose puck changes nothing";
    Carrier(Skater(0, 1), 3.0f, -5.0f);
    Tick();
    EXPECT_EQ(Count(ET_EVM_TURNOVER), 0) << "a pass between team-mates";
    // The matchers keep the first home carrier although his team-mate now has the puck, since they
    // change only when the side does. The turnover below therefore names Skater(0) as the loser
    // and not the man who last held it.
    EXPECT_EQ(monitor->mEventMatcherMonitor.mpOwner, &Skater(0));
    LoosePuck();
    Carrier(Skater(1), 0.0f, 5.0f);
    Tick();
    const Posted* t = Last(ET_EVM_TURNOVER);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->team, 1);
    EXPECT_EQ(t->player0, Packed(Skater(1)));
    EXPECT_EQ(t->player1, Packed(Skater(0))) << "the carrier the matchers last took";
    EXPECT_EQ(monitor->mEventMatcherMonitor.mpOwner, &Skater(1));

    // A faceoff starts the watch afresh.
    Make(ET_ANIM_FACEOFF_BEGIN);
    Deliver();
    EXPECT_EQ(monitor->mEventMatcherMonitor.mpOwner, nullptr);
    // Drops the turnover already posted, so the count of 0 below speaks only of what follows the
    // faceoff. Without the fresh start, home taking the puck after away would count as a turnover.
    Forget();
    LoosePuck();
    Carrier(Skater(0), 0.0f, -5.0f);
    Tick();
    EXPECT_EQ(Count(ET_EVM_TURNOVER), 0);
    EXPECT_EQ(monitor->mEventMatcherMonitor.mpOwner, &Skater(0));
}

TEST_F(MonitorFrame, ACarrierGoneWithHisLineUpIsForgotten)
{
    Carrier(Skater(0), 0.0f, -5.0f);
    Tick();
    // The side's list no longer holds him, as after its players are made anew.
    tTeam& home = scene->teams[0];
    tPlayer* gone = home.m_aNowPlaying[0];
    // Only the list entry goes; the player object is still alive. The monitor must find its
    // remembered carrier in the line-up before naming him, and otherwise take the new one without
    // a turnover.
    home.m_aNowPlaying[0] = nullptr;
    LoosePuck();
    Carrier(Skater(1), 0.0f, 5.0f);
    Tick();
    EXPECT_EQ(Count(ET_EVM_TURNOVER), 0);
    EXPECT_EQ(monitor->mEventMatcherMonitor.mpOwner, &Skater(1));
    // Put back so the scene has its full line-up again before it is torn down.
    home.m_aNowPlaying[0] = gone;
}

TEST_F(MonitorFrame, TheToneSoundsOnceASecondOverTheLastTen)
{
    tGameClock& clock = *tGame::pGameClock;
    for (int period = 0; period < 2; ++period) {
        SCOPED_TRACE(period == 0 ? "first period" : "after a period start");
        if (period == 1) {
            // The first pass ran the clock down to zero; the second checks that a period start
            // gives the full run of ten tones again.
            Make(ET_PERIOD_START);
            Deliver();
        }
        Forget();
        // Starting two seconds early shows that nothing sounds before the last ten.
        clock.counter = 12.0f;
        struct Tone {
            float at;
            unsigned int value;
            int seconds;
        };
        std::vector<Tone> tones;
        while (clock.counter > 0.0f) {
            clock.counter -= Scene::FRAME;
            // The level is checked against the seconds on display, so they must be worked out
            // again after each step of the counter.
            clock.CalcDisplayValues();
            const int before = sounds.NumRequests();
            Tick();
            if (sounds.NumRequests() != before) {
                const tSoundRequest* r = sounds.Request(0);
                ASSERT_NE(r, nullptr);
                ASSERT_EQ(r->type, ET_SE_CLOCK_COUNT_TONE);
                EXPECT_FLOAT_EQ(r->position.x, g_vCenterOfIce.x);
                EXPECT_FLOAT_EQ(r->position.y, g_vCenterOfIce.y);
                tones.push_back({clock.counter, r->level, clock.m_nDisplaySeconds});
            }
        }
        ASSERT_EQ(tones.size(), 10u);
        EXPECT_LE(tones[0].at, 10.0f);
        EXPECT_GT(tones[0].at, 10.0f - 2.0f * Scene::FRAME);
        for (size_t k = 0; k < tones.size(); ++k) {
            // The level rises by 9 with each second: with 5 on display it is 9 * (11 - 5) = 54.
            EXPECT_EQ(tones[k].value, static_cast<unsigned int>(9 * (11 - tones[k].seconds)));
            if (k > 0) {
                // The counter moves in whole frames, so a tone can come up to a frame late but not
                // early. The 1e-4 only allows for float rounding.
                EXPECT_GE(tones[k - 1].at - tones[k].at, 1.0f - 1e-4f);
                EXPECT_LT(tones[k - 1].at - tones[k].at, 1.0f + 1.5f * Scene::FRAME);
            }
        }
    }
    // Not while play is stopped.
    Make(ET_PERIOD_START);
    // Another period start, so the silence below cannot come from tones already used up. At 5 s
    // left, the stopped play is the reason.
    Deliver();
    Forget();
    clock.counter = 5.0f;
    tGame::ePlaySubState = PSS_POST_WHISTLE;
    Tick();
    EXPECT_EQ(sounds.NumRequests(), 0);
    tGame::ePlaySubState = PSS_GAME_PLAY;
}

TEST_F(MonitorFrame, TheStoryLineWindowByPeriodAndStoriesTold)
{
    tGameClock& clock = *tGame::pGameClock;
    // With periods of 300 s the cases come in pairs round each edge: between 74 and 76 s left in
    // the first, 269 and 271 in the second, 89 and 91 in the third. One story already told keeps
    // the first period's window shut even at 10 s.
    clock.m_fPeriodLen = 300.0f;
    struct Case {
        int period;
        unsigned int told;
        float counter;
        bool open;
    };
    const Case cases[] = {
        {1, 0, 74.0f, true},  {1, 0, 76.0f, false}, {1, 1, 10.0f, false}, {2, 0, 269.0f, true},
        {2, 0, 271.0f, false}, {3, 1, 89.0f, true},  {3, 1, 91.0f, false}, {4, 2, 10.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "period " << c.period << ", told " << c.told << ", at " << c.counter);
        db->GetGameData()->period = c.period;
        monitor->ColorCommentaryMemory.nNumStoryLineComments = c.told;
        clock.counter = c.counter;
        // Starts from the opposite answer, so Tick has to write the flag whether the window opens
        // or closes.
        monitor->bStoryLineActive = !c.open;
        Tick();
        EXPECT_EQ(monitor->bStoryLineActive != 0, c.open);
    }
}

TEST_F(MonitorFrame, ADumpIsToldOnceItCarriesTowardsTheNet)
{
    // Puck positions are given as distances from this net. A dump of intensity 30 starts 30 short
    // of it; a big one is told at 21 but not yet at 22, and at 31 it has come back out and is
    // dropped.
    const bVector2 net = pPositiveNet->GetPositionVector2();
    struct Case {
        const char* what;
        int big;
        float intensity;
        float puckY;
        bool carried;
        bool watched, told, released;
    };
    const Case cases[] = {
        {"a big dump carrying in", 1, 30.0f, net.y - 21.0f, false, true, true, true},
        {"a big dump not far enough yet", 1, 30.0f, net.y - 22.0f, false, true, false, false},
        {"a small dump is never told", 0, 30.0f, net.y - 10.0f, false, true, false, false},
        {"a dump someone took", 0, 30.0f, net.y - 22.0f, true, true, false, true},
        {"a dump coming back out", 1, 30.0f, net.y - 31.0f, false, true, false, true},
        {"too short to follow", 1, 16.4f, net.y - 2.0f, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forget();
        LoosePuck();
        LayPuck(0.0f, net.y - c.intensity);
        NextTableCycle();
        tEvent* dump = Make(ET_PUCK_DUMPED, 0);
        dump->Players[0] = Skater(0).nRosterNumber;
        dump->SubType = c.big;
        dump->SubType2 = 1;
        dump->Intensity = c.intensity;
        Deliver();
        // The monitor keeps a reference to a dump while it follows it, so the count shows whether
        // it is being watched. One of 16.4 is too short and is never taken up.
        EXPECT_EQ(dump->m_ReferenceCount, c.watched ? 1 : 0);
        LayPuck(0.0f, c.puckY);
        if (c.carried)
            Carrier(Skater(1), 0.0f, c.puckY);
        NextTableCycle();
        Tick();
        const Posted* p = Last(ET_PBYP_PUCK_DUMPED);
        ASSERT_EQ(p != nullptr, c.told);
        if (p != nullptr) {
            EXPECT_EQ(p->team, 0);
            // The dump came in with a bare roster number; the comment goes out with the player's
            // name word.
            EXPECT_EQ(p->player0, Name(Skater(0)));
            EXPECT_EQ(p->subType, 1);
            EXPECT_EQ(p->subType2, 1);
        }
        // A small dump is not told but stays referenced: being silent about it is not the same as
        // letting go of it.
        EXPECT_EQ(dump->m_ReferenceCount, c.released ? 0 : 1);
        // The whistle drops any dump still followed, so a case that ends with one pending leaves
        // nothing to the next.
        Make(ET_WHISTLE_BLOWN);
        Deliver();
        EXPECT_EQ(dump->m_ReferenceCount, 0);
    }
}

TEST_F(MonitorFrame, ABreakawayIsAnnouncedOnceForItsDuration)
{
    AwayBehind(-15.0f);
    Carrier(Skater(0), 0.0f, 0.0f, 6.0f);
    // If the placing did not make a breakaway, the checks below would mean nothing, so the test
    // stops here.
    ASSERT_EQ(Skater(0).GetSituation(), PSIT_BREAKAWAY);
    Tick();
    const Posted* b = Last(ET_BREAKAWAY);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->team, 0);
    EXPECT_EQ(b->player0, Skater(0).nRosterNumber);
    EXPECT_EQ(b->subType, PSIT_BREAKAWAY);
    EXPECT_FLOAT_EQ(b->intensity, 2.0f);
    EXPECT_EQ(b->user0, 8) << "no pad drives him";
    EXPECT_EQ(monitor->mCurrentSituation, PSIT_BREAKAWAY);
    EXPECT_TRUE(ClockRunning(monitor->pBreakAwayClock));
    // Two clocks start with the same length: pBreakAwayClock holds back a second announcement, and
    // pCheckSendEventsClock is the cool-down shared with the polled comments.
    EXPECT_FLOAT_EQ(monitor->pBreakAwayClock->end, gBreakawayDuration);
    EXPECT_FLOAT_EQ(tGameMonitor::pCheckSendEventsClock->end, gBreakawayDuration);

    LoosePuck();
    Tick();
    EXPECT_EQ(Count(ET_BREAKAWAY_OVER), 1);
    // Losing the puck ends the situation at once but not the clock, so the same man breaking away
    // again within the time is not announced.
    EXPECT_EQ(monitor->mCurrentSituation, PSIT_NONE);
    Carrier(Skater(0), 0.0f, 0.0f, 6.0f);
    Frames(60);
    EXPECT_EQ(Count(ET_BREAKAWAY), 1) << "not again while the first one's clock runs";
    LoosePuck();
    // With the 60 frames before, this makes 305 frames, just over 5 s, which outlasts the first
    // announcement's clock. The puck is loose meanwhile, so the second announcement can only come
    // from the Carrier call below.
    Frames(4 * 60 + 5);
    Carrier(Skater(0), 0.0f, 0.0f, 6.0f);
    Tick();
    EXPECT_EQ(Count(ET_BREAKAWAY), 2);
}

TEST_F(MonitorFrame, PolledCommentsWaitForTheirCoolDown)
{
    struct Case {
        const char* what;
        float x, y, vy;
        bool awayBehind;
        tEventType told;
        int situation;
        float coolDown;
        bool anticipate;
    };
    const Case cases[] = {
        {"alone in front", 1.0f, 18.5f, 0.0f, true, ET_PBYP_IN_ALL_ALONE, PSIT_IN_FRONT_ALONE, 3.0f, true},
        {"through centre", 0.0f, 0.5f, 6.0f, false, ET_PBYP_CARRY_THROUGH_CENTER, PSIT_CARRY_THROUGH_CENTER, 3.0f,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forget();
        // At -15 the away pair leave the carrier alone in front of the net. At 18 they stand
        // between him and the net, so the same skater is only carrying through centre and not on a
        // breakaway.
        if (c.awayBehind)
            AwayBehind(-15.0f);
        else
            AwayBehind(18.0f);
        Carrier(Skater(0), c.x, c.y, c.vy);
        ASSERT_EQ(Skater(0).GetSituation(), c.situation);
        // The last case leaves the shared cool-down running, and while it runs nothing is polled.
        tGameMonitor::pCheckSendEventsClock->Stop();
        Tick();
        const Posted* p = Last(c.told);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->subType, c.situation);
        EXPECT_EQ(p->team, 0);
        EXPECT_EQ(p->player0, Name(Skater(0)));
        EXPECT_EQ(Count(ET_CROWD_ANTICIPATE), c.anticipate ? 1 : 0);
        EXPECT_FLOAT_EQ(tGameMonitor::pCheckSendEventsClock->end, c.coolDown);
        // A cool-down of 3 s is 180 frames: after 178 the comment must still be waiting, and three
        // more, 181 in all, bring the second one.
        Frames(static_cast<int>(c.coolDown * 60.0f) - 2);
        EXPECT_EQ(Count(c.told), 1) << "nothing polled during the cool-down";
        Frames(3);
        EXPECT_EQ(Count(c.told), 2);
        LoosePuck();
        Tick();
        // The remembered situation is cleared by hand so that the next case meets a monitor that
        // has seen nothing yet.
        monitor->mCurrentSituation = PSIT_NONE;
    }
}

TEST_F(MonitorFrame, AScrambleInFrontIsCalledOutWhenThePuckLiesLoose)
{
    const bVector2 net = pPositiveNet->GetPositionVector2();
    struct Case {
        const char* what;
        float x, y, speed;
        bool told;
    };
    // The told cases lie 4 and 5 from a net at speeds of 0 and 4. The refused ones each break one
    // rule: a speed of 5.5, a distance of 6.5, or a place behind the net.
    const Case cases[] = {
        {"loose in the crease", 1.0f, net.y - 4.0f, 0.0f, true},
        {"loose at the other net", -1.0f, -net.y + 5.0f, 4.0f, true},
        {"moving too fast", 1.0f, net.y - 4.0f, 5.5f, false},
        {"too far out", 1.0f, net.y - 6.5f, 0.0f, false},
        {"behind the net", 2.0f, 25.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forget();
        LoosePuck();
        LayPuck(c.x, c.y, c.speed, 0.0f);
        tGameMonitor::pCheckSendEventsClock->Stop();
        Tick();
        int scrambles = 0;
        for (const Posted& p : posted)
            scrambles += p.type == ET_COMMENTARY_GENERIC && p.subType == eCOMMENT_Scramble_InFront;
        EXPECT_EQ(scrambles, c.told ? 1 : 0);
        // A remark made costs a wait of 6 s; a look that finds nothing to say only puts off the
        // next one by 1 s.
        EXPECT_FLOAT_EQ(tGameMonitor::pCheckSendEventsClock->end, c.told ? 6.0f : 1.0f);
    }
}

TEST_F(MonitorFrame, APuckOnTheNetOrUnderAGoalieStopsPlay)
{
    // The cast is unchecked, so the scene has to be running a tNormalGame.
    tNormalGame& match = *static_cast<tNormalGame*>(pTheGame);
    struct Case {
        const char* what;
        int stuck;
        int holder;  // -1 nobody, else the goalie's side
        float held;
        int reason, team;
    };
    // The edge for a goalie lies between 4.9 and 5.1 s of holding the puck. A puck on the net
    // comes first and is reported with side 0, even when the away goalie holds it.
    const Case cases[] = {
        {"on top of a net", 1, -1, 0.0f, FR_PUCK_ON_NET, 0},
        {"frozen by the home goalie", 0, 0, 5.1f, FR_GOALIE_SMOTHER, 0},
        {"frozen by the away goalie", 0, 1, 5.1f, FR_GOALIE_SMOTHER, 1},
        {"on the net beats a goalie holding it", 1, 1, 5.1f, FR_PUCK_ON_NET, 0},
        {"held, not yet frozen", 0, 1, 4.9f, FR_NONE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forget();
        // The case before may have blown the whistle. Without live play and a cleared reason, the
        // monitor would not call a stoppage again.
        tGame::ePlaySubState = PSS_GAME_PLAY;
        match.eFaceoffReason = FR_NONE;
        LoosePuck();
        if (c.holder >= 0) {
            GivePuck(Goalie(c.holder));
            Goalie(c.holder).m_bIsOutofCrease = false;
            // Set after GivePuck, so the time held belongs to this goalie's possession.
            pPuck->m_pPossessionClock->counter = c.held;
        }
        pPuck->bStuckOnTopOfNet = static_cast<unsigned char>(c.stuck);
        Tick();
        const Posted* b = Last(ET_BREAKINPLAY);
        ASSERT_EQ(b != nullptr, c.reason != FR_NONE);
        if (b == nullptr) {
            EXPECT_EQ(tGame::ePlaySubState, PSS_GAME_PLAY);
            continue;
        }
        EXPECT_EQ(b->subType, c.reason);
        EXPECT_EQ(b->team, c.team);
        EXPECT_EQ(tGame::ePlaySubState, PSS_BLOW_WHISTLE) << "the match blows the whistle";
        EXPECT_EQ(match.eFaceoffReason, c.reason);
        // The puck is still stuck or held as before, so only the changed sub-state keeps this
        // second look from calling the stoppage again.
        Tick();
        EXPECT_EQ(Count(ET_BREAKINPLAY), 1) << "called once: play is no longer on";
        pPuck->bStuckOnTopOfNet = 0;
    }
}

}  // namespace
