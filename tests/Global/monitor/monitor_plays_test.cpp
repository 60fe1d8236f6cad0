// The monitor's play-by-play of the plays between shots, through the real
// bus: hits by strength, distance and who was hit, passes made and cut out,
// steals and pick-ups, won draws, poke checks, and the counts a period
// start and a penalty change. A lesson of the hockey school is not watched.
#include <gtest/gtest.h>

#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/handling.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/fe/FEManager.h"
#include "tests/Global/monitor/MonitorFixture.h"

namespace {

using aitest::MonitorFixture;
using aitest::Scene;

// Posts the raw events of a match, delivers them over the bus and checks the comments the monitor
// posts in answer: the side, the names, the flags, the place and the excitement. Tables of cases
// stand on both sides of a limit, and recorded posts are forgotten between cases so that the last
// one found belongs to the case at hand. The strengths, clocks and bus handles of the monitor are
// static, and the tests also change the play state, the tuning and the puck's owner, so what a
// test changes for its own case it mostly puts back. The hockey-school test at the end builds its
// own match and monitor.
class MonitorPlays : public MonitorFixture {
protected:
    // The home skater hits the away skater at (x, 0), the puck at centre ice.
    tEvent* Hit(float x, float intensity, tPlayer& hit, tPlayer& hitter, tEventType type = ET_HIT_SUCCEEDED)
    {
        // The event belongs to the hitter's side, though the player who was hit is named first.
        tEvent* e = Make(type, hitter.nTeamType);
        e->Players[0] = Packed(hit);
        e->Players[1] = Packed(hitter);
        e->Intensity = intensity;
        e->v3Location = bVector3(x, 0.0f, 0.0f);
        return e;
    }
};

TEST_F(MonitorPlays, AHitIsToldByItsStrengthAndWhereItWas)
{
    const float small = gSmallHitIntensity, big = gBigHitIntensity;
    // Both limits are derived from the tuning: the small one lies 20 under level 1, the big one
    // 200 over level 2.
    ASSERT_FLOAT_EQ(small, gfLevel1HitIntensity - 20.0f);
    ASSERT_FLOAT_EQ(big, gfLevel2HitIntensity + 200.0f);
    struct Case {
        const char* what;
        float x, intensity;
        bool down, boards, over;
        int flags;  // -1: no comment
    };
    // The low bits give the strength: 1 up to and including the small limit, 2 up to and including
    // the big one, 4 above it. To these are added 0x40 for a man down, 0x20 for the boards and
    // 0x10 for over them, so the hit over the boards gives 4 + 32 + 16 = 52. Between computer
    // skaters a hit is told at 4.7 m from the puck and no longer at 4.9 m.
    const Case cases[] = {
        {"a small hit by the puck", 3.0f, small, false, false, false, 1},
        {"a small hit never puts him down", 3.0f, small, true, false, false, 1},
        {"a medium hit", 3.0f, small + 1.0f, false, false, false, 2},
        {"a medium hit that put him down", 3.0f, big, true, false, false, 2 | 0x40},
        {"a big hit that put him down", 3.0f, big + 1.0f, true, false, false, 4 | 0x40},
        {"a big hit into the boards", 4.7f, big + 1.0f, false, true, false, 4 | 0x20},
        {"a big hit over the boards", 4.7f, big + 1.0f, false, true, true, 4 | 0x20 | 0x10},
        {"away from the puck", 4.9f, big + 1.0f, false, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forget();
        tSkater& victim = Skater(1);
        // Being down is not in the event: the monitor reads it from the victim's action on
        // delivery, so the action must be set before that.
        victim.m_eCurrentAction = c.down ? A_FALLDOWN : A_NONE;
        tEvent* e = Hit(c.x, c.intensity, victim, Skater(0));
        e->SubType = c.boards ? 1 : 0;
        e->SubType2 = c.over ? 1 : 0;
        Deliver();
        const Posted* p = Last(ET_PBYP_BODYCHECK_SUCCEEDED);
        // Checks both ways, a comment that is missing and one that should not be there, before the
        // pointer is used.
        ASSERT_EQ(p != nullptr, c.flags >= 0);
        if (p == nullptr)
            continue;
        EXPECT_EQ(p->subType, c.flags);
        // The boards are told twice, as bit 0x20 of the first subtype and alone in the second.
        EXPECT_EQ(p->subType2, c.boards ? 1 : 0);
        EXPECT_EQ(p->team, 0) << "the hitter's side";
        EXPECT_EQ(p->player0, Name(victim));
        EXPECT_EQ(p->player1, Name(Skater(0)));
        EXPECT_EQ(p->bytes[0], 0);
    }
    Skater(1).m_eCurrentAction = A_NONE;
}

TEST_F(MonitorPlays, TheMonitorsStrengthsComeFromTheTuningAsShipped)
{
    EXPECT_FLOAT_EQ(gBigHitIntensity, 1650.0f);
    EXPECT_FLOAT_EQ(gSmallHitIntensity, 1080.0f);
    EXPECT_FLOAT_EQ(gWeakShotSpeed, 20.6f);
    EXPECT_FLOAT_EQ(gHardShotSpeed, 33.0f);
    // They are taken once, at start-up: a tuning changed later and a new
    // monitor leave them as they were.
    const float level1 = gfLevel1HitIntensity, level2 = gfLevel2HitIntensity;
    const float low = gShotSpeedLowBound, high = gShotSpeedHighBound;
    gfLevel1HitIntensity = 1000.0f;
    gfLevel2HitIntensity = 1500.0f;
    gShotSpeedLowBound = 10.0f;
    gShotSpeedHighBound = 40.0f;
    // The old monitor must go first. A plain assignment would build the new one while the old
    // still lives, and the old one's end sets shared static pointers to null.
    monitor.reset();
    monitor = std::make_unique<tGameMonitor>();
    // Derived afresh, the limits would now be 1000 - 20 = 980 and 1500 + 200 = 1700.
    EXPECT_FLOAT_EQ(gSmallHitIntensity, 1080.0f);
    EXPECT_FLOAT_EQ(gBigHitIntensity, 1650.0f);
    EXPECT_FLOAT_EQ(gWeakShotSpeed, 20.6f);
    EXPECT_FLOAT_EQ(gHardShotSpeed, 33.0f);
    // The tuning is global, so it is put back for the tests that follow.
    gfLevel1HitIntensity = level1;
    gfLevel2HitIntensity = level2;
    gShotSpeedLowBound = low;
    gShotSpeedHighBound = high;
}

TEST_F(MonitorPlays, AKnockDownIsToldAsThePlayersReportIt)
{
    // The players name the one knocked down first and the hitter second; the
    // comment goes to the hitter's side and tells the victim is down.
    tSkater& victim = Skater(1);
    tSkater& hitter = Skater(0);
    // The two stand a metre apart and face each other.
    Scene::Place(victim, 1.0f, 0.5f, 0xC000, ANM_STAND);
    Scene::Place(hitter, 1.0f, -0.5f, 0x4000, ANM_STAND);
    NextTableCycle();
    // No event is made by hand here: the knock-down posts its own, which checks that the order of
    // names the other tests use is the one the players send. The strength is 1650 + 100 = 1750, a
    // big hit.
    victim.InitiateKnockedDown(&hitter, gBigHitIntensity + 100.0f, 0xC000);
    Deliver();
    ASSERT_EQ(Count(ET_HIT_SUCCEEDED), 1);
    const Posted* p = Last(ET_PBYP_BODYCHECK_SUCCEEDED);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->team, 0);
    EXPECT_EQ(p->player0, Name(victim));
    EXPECT_EQ(p->player1, Name(hitter));
    ASSERT_TRUE(victim.IsDown());
    // Only these two bits are compared, so any other flag the real knock-down may bring does not
    // matter.
    EXPECT_EQ(p->subType & (4 | 0x40), 4 | 0x40) << "a big hit that put him down";
}

TEST_F(MonitorPlays, HumansAndGoaliesAreWatchedFromFurtherOff)
{
    tController pad(0);
    struct Case {
        const char* what;
        bool human, goalie;
        float x, intensity;
        bool told;
    };
    // The least strength that counts as more than a small hit, 1081 with the shipped tuning.
    const float hard = gSmallHitIntensity + 1.0f;
    // The pairs bracket three distances: a human's hit is told up to about 8 m, a goalie hit hard
    // up to about 9.6 m, but a goalie only brushed gets no more than the short reach of computer
    // skaters, told at 4.7 m and not at 5 m.
    const Case cases[] = {
        {"a computer hit at 5 m", false, false, 5.0f, hard, false},
        {"a human's hit at 7.9 m", true, false, 7.9f, hard, true},
        {"a human's hit at 8.1 m", true, false, 8.1f, hard, false},
        {"a goalie flattened at 9.5 m", false, true, 9.5f, hard, true},
        {"a goalie flattened at 9.7 m", false, true, 9.7f, hard, false},
        {"a goalie brushed at 5 m", false, true, 5.0f, gSmallHitIntensity, false},
        {"a goalie brushed at 4.7 m", false, true, 4.7f, gSmallHitIntensity, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forget();
        tPlayer& hitter = Skater(0);
        tPlayer& victim = c.goalie ? static_cast<tPlayer&>(Goalie(1)) : Skater(1);
        // A hitter counts as human when he has a controller.
        hitter.m_pController = c.human ? &pad : nullptr;
        Hit(c.x, c.intensity, victim, hitter);
        Deliver();
        const Posted* p = Last(ET_PBYP_BODYCHECK_SUCCEEDED);
        EXPECT_EQ(p != nullptr, c.told);
        if (p != nullptr) {
            // The first byte marks a goalie as the one who was hit.
            EXPECT_EQ(p->bytes[0], c.goalie ? 1 : 0);
        }
    }
    // The pad is a local of this test, so the skater must not keep a pointer to it.
    Skater(0).m_pController = nullptr;
}

TEST_F(MonitorPlays, AStumbleCountsAsAHitButNothingIsToldOutOfPlay)
{
    Hit(1.0f, 500.0f, Skater(1), Skater(0), ET_HIT_CAUSED_STUMBLE);
    Deliver();
    EXPECT_EQ(Count(ET_PBYP_BODYCHECK_SUCCEEDED), 1);
    tGame::ePlaySubState = PSS_POST_WHISTLE;
    Hit(1.0f, 500.0f, Skater(1), Skater(0));
    Deliver();
    // Nothing is forgotten in this test, so the count staying at 1 means that no further comment
    // came.
    EXPECT_EQ(Count(ET_PBYP_BODYCHECK_SUCCEEDED), 1);
    tGame::ePlaySubState = PSS_GAME_PLAY;
    // Words that name nobody of the match.
    tEvent* e = Hit(1.0f, 500.0f, Skater(1), Skater(0));
    e->Players[0] = 0x10000 + Packed(Skater(1));
    // The first event spoils the word for the victim and this one the word for the hitter, so both
    // must be checked before a name is looked up.
    e = Hit(1.0f, 500.0f, Skater(1), Skater(0));
    e->Players[1] = 256 + 77;
    Deliver();
    EXPECT_EQ(Count(ET_PBYP_BODYCHECK_SUCCEEDED), 1);
}

TEST_F(MonitorPlays, APassIsToldFromPasserToReceiver)
{
    struct Case {
        const char* what;
        int side;
        float fromX, fromY, toX, toY;
        int up, across;
    };
    // Metres up the ice are counted in the direction the side attacks, so the away pass from y -4
    // to -12 gives +8. Metres across are the passer's x less the receiver's for both sides: -1 - 2
    // = -3 in the first row, 1 + 3 = 4 in the last.
    const Case cases[] = {
        {"home, up the ice", 0, -1.0f, 4.0f, 2.0f, 10.0f, 6, -3},
        {"home, back to the point", 0, 2.0f, 15.0f, -5.0f, 9.0f, -6, 7},
        {"away, up the ice", 1, 1.0f, -4.0f, -3.0f, -12.0f, 8, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forget();
        tSkater& passer = Skater(c.side, 0);
        tSkater& receiver = Skater(c.side, 1);
        Scene::Place(passer, c.fromX, c.fromY, 0x4000, ANM_STAND);
        Scene::Place(receiver, c.toX, c.toY, 0x4000, ANM_STAND);
        // The receiver must really have the puck when the event is delivered; the block after the
        // loop shows that otherwise nothing is told.
        GivePuck(receiver);
        tEvent* e = Make(ET_PASSCOMPLETED, c.side);
        // The raw event names the receiver first, while the comment turns the order round and
        // begins with the passer.
        e->Players[0] = Packed(receiver);
        e->Players[1] = Packed(passer);
        e->v3Location = bVector3(c.toX, c.toY, 0.0f);
        Deliver();
        const Posted* p = Last(ET_PBYP_PASS_COMPLETED);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->team, c.side);
        EXPECT_EQ(p->player0, Name(passer));
        EXPECT_EQ(p->player1, Name(receiver));
        EXPECT_EQ(p->subType, c.up);
        EXPECT_EQ(p->subType2, c.across);
        EXPECT_FLOAT_EQ(p->at.x, c.toX);
        EXPECT_FLOAT_EQ(p->at.y, c.toY);
        // The expected excitement comes from the monitor's own function, given the same place and
        // the direction of attack, 1 for home and -1 for away. This checks that the right
        // arguments reach it, not the levels themselves.
        tEvent probe;
        probe.v3Location = bVector3(c.toX, c.toY, 0.0f);
        EXPECT_FLOAT_EQ(p->intensity, tGameMonitor::PBYP_ChooseExcitementLevel(&probe, c.side == 0 ? 1 : -1));
        receiver.pMyPuck = nullptr;
        pPuck->pOwner = nullptr;
    }
    {
        SCOPED_TRACE("nobody has the puck any more");
        Forget();
        tEvent* e = Make(ET_PASSCOMPLETED, 0);
        e->Players[0] = Packed(Skater(0, 1));
        e->Players[1] = Packed(Skater(0, 0));
        Deliver();
        EXPECT_EQ(Count(ET_PBYP_PASS_COMPLETED), 0);
    }
    {
        SCOPED_TRACE("the pass came from nobody");
        // The receiver has the puck again, so the missing passer is the only thing left to keep
        // the comment back.
        GivePuck(Skater(0, 1));
        tEvent* e = Make(ET_PASSCOMPLETED, 0);
        e->Players[0] = Packed(Skater(0, 1));
        e->Players[1] = 255;
        Deliver();
        EXPECT_EQ(Count(ET_PBYP_PASS_COMPLETED), 0);
    }
}

TEST_F(MonitorPlays, CutOutPassesStealsAndPickUpsNameWhoLostIt)
{
    struct Case {
        const char* what;
        tEventType raw, told;
        bool loserIsGoalie, loserIsTaker;
        bool named;
    };
    // A steal and a turnover are told as the same comment. The last row has the taker as the
    // previous owner too, and then no loser is named.
    const Case cases[] = {
        {"a pass cut out", ET_PASSINTERCEPTED, ET_PBYP_INTERCEPTED_PASS, false, false, true},
        {"a goalie's pass cut out", ET_PASSINTERCEPTED, ET_PBYP_INTERCEPTED_PASS, true, false, true},
        {"a steal", ET_PUCK_STOLEN, ET_PBYP_PUCK_STOLEN, false, false, true},
        {"a turnover by the goalie", ET_TURNOVER, ET_PBYP_PUCK_STOLEN, true, false, true},
        {"his own puck back", ET_TURNOVER, ET_PBYP_PUCK_STOLEN, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forget();
        tSkater& taker = Skater(1);
        tPlayer& loser = c.loserIsTaker ? static_cast<tPlayer&>(taker)
                                        : c.loserIsGoalie ? static_cast<tPlayer&>(Goalie(0))
                                                          : static_cast<tPlayer&>(Skater(0));
        // The previous owner on the puck and the second name in the event are kept in agreement,
        // as they would be in play.
        pPuck->m_pPrevOwner = &loser;
        tEvent* e = Make(c.raw, 1);
        e->Players[0] = Packed(taker);
        e->Players[1] = Packed(loser);
        e->v3Location = bVector3(2.0f, -10.0f, 0.0f);
        Deliver();
        const Posted* p = Last(c.told);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->team, 1);
        EXPECT_EQ(p->player0, Name(taker));
        // A comment without a loser carries -1 for his name and leaves the goalie mark at 0.
        EXPECT_EQ(p->player1, c.named ? Name(loser) : -1);
        EXPECT_EQ(p->bytes[1], c.named && c.loserIsGoalie ? 1 : 0);
        EXPECT_EQ(p->subType, taker.GetSituation());
        EXPECT_FLOAT_EQ(p->intensity, 2.0f) << "in the row before the circles it attacks";
    }
    // The previous owner is cleared so that the pick-up below is of a puck nobody has lost.
    pPuck->m_pPrevOwner = nullptr;
    {
        SCOPED_TRACE("a goalie picks up a loose puck");
        Forget();
        tEvent* e = Make(ET_PUCK_PICKED_UP, 1);
        e->Players[0] = Packed(Goalie(1));
        e->v3Location = bVector3(0.0f, 22.0f, 0.0f);
        Deliver();
        const Posted* p = Last(ET_PBYP_PICKUP_LOOSE_PUCK);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->player0, Name(Goalie(1)));
        // For a pick-up the second subtype marks a goalie.
        EXPECT_EQ(p->subType2, 1);
        EXPECT_EQ(p->intensity, 0.0f) << "deep in his own end";
    }
    {
        SCOPED_TRACE("nothing is told once play has stopped");
        Forget();
        tGame::ePlaySubState = PSS_BLOW_WHISTLE;
        // One of each raw event is posted; the three kinds of comment looked for below cover all
        // four, as steals and turnovers share one.
        for (tEventType t : {ET_PASSINTERCEPTED, ET_PUCK_STOLEN, ET_TURNOVER, ET_PUCK_PICKED_UP}) {
            tEvent* e = Make(t, 1);
            e->Players[0] = Packed(Skater(1));
        }
        Deliver();
        tGame::ePlaySubState = PSS_GAME_PLAY;
        for (tEventType t : {ET_PBYP_INTERCEPTED_PASS, ET_PBYP_PUCK_STOLEN, ET_PBYP_PICKUP_LOOSE_PUCK})
            EXPECT_EQ(Count(t), 0);
    }
}

TEST_F(MonitorPlays, AWonDrawIsToldUnlessSomethingBiggerCameBefore)
{
    tNormalGame& match = *static_cast<tNormalGame*>(pTheGame);
    struct Case {
        tFaceoffReason reason;
        bool told;
    };
    // What stopped play decides: after a goal, a penalty or a fight the draw is passed over in
    // silence.
    const Case cases[] = {{FR_ICING, true},   {FR_OFFSIDE, true}, {FR_PERIOD_OVER, true},
                          {FR_GOAL, false},   {FR_PENALTY, false}, {FR_FIGHT, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        Forget();
        match.eFaceoffReason = c.reason;
        // Stopped beforehand, so that finding it running shows the draw itself started it. This
        // happens in the silent cases too.
        tGameMonitor::pCheckSendEventsClock->Stop();
        tEvent* e = Make(ET_WINS_DRAW, 0);
        // The winner comes first, the loser second and a team-mate of the winner third, and the
        // comment keeps that order.
        e->Players[0] = Packed(Skater(0, 0));
        e->Players[1] = Packed(Skater(1, 0));
        e->Players[2] = Packed(Skater(0, 1));
        Deliver();
        EXPECT_TRUE(ClockRunning(tGameMonitor::pCheckSendEventsClock)) << "the polled comments wait a second";
        EXPECT_FLOAT_EQ(tGameMonitor::pCheckSendEventsClock->end, 1.0f);
        const Posted* p = Last(ET_PBYP_WINS_DRAW);
        ASSERT_EQ(p != nullptr, c.told);
        if (p == nullptr)
            continue;
        EXPECT_EQ(p->players[0], Name(Skater(0, 0)));
        EXPECT_EQ(p->players[1], Name(Skater(1, 0)));
        EXPECT_EQ(p->players[2], Name(Skater(0, 1)));
    }
}

TEST_F(MonitorPlays, APokeCheckIsToldAndHeard)
{
    tEvent* e = Make(ET_STICK_CHECK_SUCCEEDED, 0);
    e->Players[0] = Packed(Skater(1));
    e->Players[1] = Packed(Skater(0));
    e->v3Location = bVector3(3.0f, 5.0f, 0.0f);
    e->SubType = 3;
    Deliver();
    const Posted* p = Last(ET_PBYP_POKECHECK_SUCCEEDED);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->team, 0);
    // The one who was checked comes first and the checker second, as with hits.
    EXPECT_EQ(p->player0, Name(Skater(1)));
    EXPECT_EQ(p->player1, Name(Skater(0)));
    EXPECT_FLOAT_EQ(p->at.x, 3.0f);
    bool heard = false;
    for (int k = 0; k < sounds.NumRequests(); ++k) {
        // The list is searched for the one sound wanted, since others may have been asked for, and
        // an entry can come back null.
        const tSoundRequest* r = sounds.Request(k);
        if (r != nullptr && r->type == ET_SE_POKECHECK) {
            heard = true;
            EXPECT_FLOAT_EQ(r->position.y, 5.0f);
        }
    }
    EXPECT_TRUE(heard);
    // Without a sound manager the comment is still made.
    pSndFX = nullptr;
    Forget();
    e = Make(ET_STICK_CHECK_SUCCEEDED, 0);
    e->Players[0] = Packed(Skater(1));
    e->Players[1] = Packed(Skater(0));
    Deliver();
    EXPECT_EQ(Count(ET_PBYP_POKECHECK_SUCCEEDED), 1);
    // The pointer is global, so the fixture's sound manager is put back.
    pSndFX = &sounds;
}

TEST_F(MonitorPlays, ThePucksContactWithAGoalieDuringAShotIsASaveForTheMatchers)
{
    Scene::Place(Skater(0), 0.0f, 14.0f, 0x4000, ANM_STAND);
    // On its way to the net: nobody it meets has turned it back.
    LayPuck(0.0f, 15.0f, 0.0f, 20.0f);
    // The speed is kept in a field of its own beside the velocity, so it is set to match the 20
    // given above.
    pPuck->Current().rSpeed = 20.0f;
    Touch(Goalie(1));
    Deliver();
    EXPECT_EQ(Count(ET_EVM_SAVE), 0) << "no shot under way";
    // From here on a shot is under way, which is what turns the goalie's next touch into a save;
    // the same touch before it gave nothing.
    Shot(Skater(0));
    Deliver();
    Touch(Skater(1));
    Deliver();
    EXPECT_EQ(Count(ET_EVM_SAVE), 0) << "a skater is no goalie";
    tEvent* touch = Touch(Goalie(1));
    touch->v3Location = bVector3(0.2f, 23.5f, 0.4f);
    Deliver();
    const Posted* p = Last(ET_EVM_SAVE);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->team, 1);
    // This event still carries the packed word for the player, where the play-by-play comments
    // carry his name.
    EXPECT_EQ(p->player0, Packed(Goalie(1)));
    EXPECT_FLOAT_EQ(p->at.y, 23.5f);
    EXPECT_EQ(Count(ET_PBYP_SHOT_RESULT), 1) << "and the shot ends saved";
}

TEST_F(MonitorPlays, PenaltiesAndThePeriodStartKeepTheCounts)
{
    cColorCommentaryMemory& memory = monitor->ColorCommentaryMemory;
    // One penalty for home and two for away, so counts that were swapped would show. No player is
    // named; the side alone is enough to count.
    for (int team : {0, 1, 1}) {
        tEvent* e = Make(ET_PENALTY, team);
        e->Players[0] = -1;
    }
    Deliver();
    EXPECT_EQ(memory.HomeTeamPenalties, 1);
    EXPECT_EQ(memory.AwayTeamPenalties, 2);

    // The story and the counts are all filled first, so that finding them empty shows the period
    // start cleared them.
    tStoryEvent line = {};
    monitor->mGameStory.pStory = &line;
    memory.bCommentMadeAboutMidPeriod = 1;
    memory.nNumStoryLineComments = 2;
    memory.Icings[0] = memory.Icings[1] = 3;
    memory.Offsides[0] = memory.Offsides[1] = 4;
    // The delay is the stream's next draw, before anything else the period
    // start draws: both consoles of an online match stay in step.
    const unsigned int seed = g_unGameRandomSeed;
    const float expected = GameRandomDebug(0.15f, __FILE__, __LINE__);
    g_unGameRandomSeed = seed;
    Make(ET_PERIOD_START, 0);
    Deliver();
    EXPECT_EQ(monitor->mGameStory.pStory, nullptr);
    EXPECT_EQ(memory.bCommentMadeAboutMidPeriod, 0);
    EXPECT_EQ(memory.nNumStoryLineComments, 0u);
    EXPECT_EQ(memory.Icings[0] + memory.Icings[1] + memory.Offsides[0] + memory.Offsides[1], 0);
    EXPECT_FLOAT_EQ(memory.MidPeriodCommentDelay, expected);
    EXPECT_GE(memory.MidPeriodCommentDelay, 0.0f);
    EXPECT_LT(memory.MidPeriodCommentDelay, 0.15f);
}

TEST_F(MonitorPlays, TheMonitorLetsGoOfTheBusWhenItGoes)
{
    ASSERT_NE(tGameMonitor::pUpdateTask, nullptr);
    ASSERT_NE(tGameMonitor::pPlayByPlayEventHandlerNode, nullptr);
    tEvent* dump = Make(ET_PUCK_DUMPED, 0);
    dump->Players[0] = Skater(0).nRosterNumber;
    dump->Intensity = 30.0f;
    Deliver();
    // The monitor holds on to the dump after delivery and keeps one reference to it. Its end must
    // give that back, or the event would stay counted as in use.
    ASSERT_EQ(dump->m_ReferenceCount, 1);
    monitor.reset();
    EXPECT_EQ(pGameMonitor, nullptr);
    EXPECT_EQ(dump->m_ReferenceCount, 0);
    EXPECT_EQ(tGameMonitor::pShotResultClock, nullptr);
    EXPECT_EQ(tGameMonitor::pUpdateTask, nullptr);
    Forget();
    Shot(Skater(0));
    Deliver();
    EXPECT_EQ(Count(ET_PBYP_SHOT), 0) << "nobody listens any more";
}

// A hockey-school lesson has a monitor that listens to nothing.
class MonitorInTheSchool : public BipedPoseTest {};

TEST_F(MonitorInTheSchool, ALessonIsNotWatched)
{
    cFEManager frontEnd;
    // The area of the front end decides which kind of match is created, so it must be set before
    // the game is.
    frontEnd.mFEArea = eFE_TUTORIAL;
    cFEManager* savedFE = pFEManager;
    pFEManager = &frontEnd;
    // Building the lesson's monitor takes over the global pointer and its end leaves it null, so
    // the old value is kept aside.
    tGameMonitor* saved = pGameMonitor;
    CreateGame();
    ASSERT_NE(pTheGame, nullptr);
    ASSERT_EQ(pTheGame->GetGameType(), GT_TUTORIAL);
    {
        // Lives only inside this block, so it is gone before the match it belongs to is destroyed.
        tGameMonitor lesson;
        EXPECT_EQ(pGameMonitor, &lesson);
        // The breakaway clock exists even here, while the static clocks, the task and the bus
        // handlers are not made.
        EXPECT_NE(lesson.pBreakAwayClock, nullptr);
        EXPECT_EQ(tGameMonitor::pUpdateTask, nullptr);
        EXPECT_EQ(tGameMonitor::pPlayByPlayEventHandlerNode, nullptr);
        EXPECT_EQ(tGameMonitor::pEvMatcherMonitorEventHandlerNode, nullptr);
        EXPECT_EQ(tGameMonitor::pShotResultClock, nullptr);
        EXPECT_EQ(tGameMonitor::pCheckSendEventsClock, nullptr);
        int pbp = 0;
        // A listener of the test's own counts shot comments, since this test does not use the
        // monitor fixture and its record of posts.
        tEventHandlerNode* ear = events->AddEventHandler(
            [](void* n, tEvent* e) {
                *static_cast<int*>(n) += e->m_type == ET_PBYP_SHOT || e->m_type == ET_PBYP_SHOT_RESULT;
                return 0;
            },
            &pbp, 1000, ED_ALL, 1);
        tEvent* shot = events->MakeEvent(ET_SHOT);
        shot->Team = 0;
        shot->Players[0] = 2;
        tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
        EXPECT_EQ(pbp, 0);
        // Taken off the bus while the counter it writes to still exists.
        events->RemoveEventHandler(ear);
    }
    EXPECT_EQ(pGameMonitor, nullptr);
    DestroyGame();
    pGameMonitor = saved;
    pFEManager = savedFE;
}

}  // namespace
