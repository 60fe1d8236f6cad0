// The player's core: the turbo meter and its bursts, top speeds from the
// ratings, the effective ratings and the gates on picking up the puck.
#include <gtest/gtest.h>

#include <functional>

#include "Global/src/ai/control.h"
#include "Global/src/ai/net.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "tests/Global/ai/PlayerFixture.h"

namespace {

using aitest::Heard;
using aitest::PlayerFixture;

// A match store and the pads, so that a human's meter lives in the match
// data under his pad's user.
class TurboTest : public PlayerFixture {
protected:
    // The base fixture comes first because the skaters and sides used below are its own. The store
    // that was installed before is kept, so that TearDown can put it back.
    void SetUp() override
    {
        PlayerFixture::SetUp();
        savedGame = cDBGame::mDBGameInstance;
        game = new cDBGame;
        cDBGame::mDBGameInstance = game;
        pads = new tGlobalPadManager;
        // Number 2 ties three things together: this controller, the pad at index 2 and the meter
        // at turbo[2] in the match data.
        controller = new tController(2);
    }
    // Undoes SetUp in an order that leaves nothing dangling: skaters let go of the controller
    // before it is deleted, and the global store points back to the old one before this one is
    // freed. The base fixture, which holds the players, goes last.
    void TearDown() override
    {
        for (tSkater* s : skaters[0])
            s->m_pController = nullptr;
        delete controller;
        delete pads;
        cDBGame::mDBGameInstance = savedGame;
        delete game;
        PlayerFixture::TearDown();
    }
    // Makes home skater 0 a human's player. The pad is set on the player and also counted on his
    // side, because some rules ask the player and others ask the side. Calling it again does no
    // harm.
    tPlayer& Human()
    {
        tPlayer& p = *skaters[0][0];
        p.m_pController = controller;
        teams[0].m_nNumberControllers = 1;
        return p;
    }
    // A reference into the match data, so tests can write the meter as well as read it.
    float& HumanMeter() { return game->GetGameData()->turbo[2]; }

    // Owned by the fixture, like the pads and the controller; savedGame is merely remembered and
    // not deleted.
    cDBGame* game = nullptr;
    cDBGame* savedGame = nullptr;
    tGlobalPadManager* pads = nullptr;
    tController* controller = nullptr;
};

TEST_F(TurboTest, TheMeterOfAHumanIsHisPadsAndOfTheComputerThePlayers)
{
    tPlayer& cpu = *skaters[1][0];
    EXPECT_EQ(cpu.GetTurboPointer(), &cpu.m_fComputerTurbo);
    EXPECT_EQ(cpu.m_fComputerTurbo, gMaxTurbo);
    tPlayer& human = Human();
    ASSERT_EQ(pads->m_aPads[2]->m_nGlobalPadNumber, 2);
    EXPECT_EQ(human.GetTurboPointer(), &HumanMeter());
    // This switch is global and moves even a human's meter to the player. It has to be turned off
    // again below, or later tests would look at the wrong meter.
    gbPlayerBasedTurbo = true;
    EXPECT_EQ(human.GetTurboPointer(), &human.m_fComputerTurbo);
    gbPlayerBasedTurbo = false;
}

TEST_F(TurboTest, APressTurnsTurboOnWithABurstWhenTheMeterAllows)
{
    struct Case {
        bool human;
        float meter;
        bool onFire;
        bool turbo, burst;
        float after;
        int startEvents;
        float intensity;
    };
    // A burst costs 15, so 15 goes to 0 and 50 to 35. Below that price a human gets no turbo at
    // all, while the computer gets turbo without the burst. The frame that turns turbo on does not
    // drain the meter: the computer at 14 still has 14 afterwards. A side on fire pays nothing and
    // its meter is set to 100.
    const Case cases[] = {
        {true, 14.0f, false, false, false, 14.0f, 0, 0.0f},    // a human needs a burst's worth
        {false, 14.0f, false, true, false, 14.0f, 0, 0.0f},    // the computer goes on without one
        {true, 15.0f, false, true, true, 0.0f, 1, 0.0f},
        {true, 50.0f, false, true, true, 35.0f, 1, 0.0f},
        {false, 50.0f, false, true, true, 35.0f, 0, 0.0f},     // only humans are announced
        {true, 50.0f, true, true, true, 100.0f, 1, 127.0f},    // a side on fire is held full
        {true, 0.0f, false, false, false, 0.0f, 0, 0.0f},
        {false, -3.0f, false, false, false, 0.0f, 0, 0.0f},    // an empty meter is floored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.human << " " << c.meter << " " << c.onFire);
        tPlayer& p = c.human ? Human() : *skaters[1][0];
        tTeam& side = *p.m_pTeam;
        side.m_bOnFire = c.onFire ? 1 : 0;
        // The same two players serve several rows, so turbo and burst left over from the row
        // before are switched off first.
        p.m_bTurbo = 0;
        p.m_pTurboBurstClock->Stop();
        *p.GetTurboPointer() = c.meter;
        // Set directly and not through SetDesireTurbo, whose own threshold for the computer would
        // refuse the nearly empty meters in the table.
        p.m_bDesireTurbo = true;
        p.UpdateTurbo(kFrame);
        EXPECT_EQ(p.m_bTurbo, c.turbo ? 1 : 0);
        EXPECT_EQ(p.IsTurboBurst(), c.burst);
        EXPECT_FLOAT_EQ(*p.GetTurboPointer(), c.after);
        // Events are queued until they are delivered, so this also empties the queue for the next
        // row.
        const std::vector<Heard> h = Deliver();
        ASSERT_EQ(Count(h, ET_PLAYER_TURBO_START), c.startEvents);
        if (c.startEvents) {
            EXPECT_EQ(h[0].team, p.nTeamType);
            EXPECT_EQ(h[0].player0, p.nRosterNumber);
            EXPECT_EQ(h[0].intensity, c.intensity);
        }
        side.m_bOnFire = 0;
        // Takes the pad away again; Human() puts it back for the rows that need it.
        p.m_pController = nullptr;
    }
}

TEST_F(TurboTest, ABurstDoesNotDrainAndAFreshPressBuysAnother)
{
    tPlayer& p = Human();
    HumanMeter() = 60.0f;
    p.m_bDesireTurbo = true;
    p.UpdateTurbo(kFrame);
    ASSERT_TRUE(p.IsTurboBurst());
    EXPECT_FLOAT_EQ(HumanMeter(), 45.0f);
    EXPECT_FLOAT_EQ(p.m_pTurboBurstClock->counter, gTurboBurstDuration);
    // Throws away the first start event, so that the count further down sees just the second
    // press.
    Deliver();

    // Held through the burst: nothing is taken.
    for (int i = 0; i < 5; ++i)
        p.UpdateTurbo(kFrame);
    EXPECT_FLOAT_EQ(HumanMeter(), 45.0f);

    // Let go and pressed again while the burst runs.
    p.m_bDesireTurbo = false;
    p.UpdateTurbo(kFrame);
    // Letting go during a burst does not end turbo; the burst keeps it on until its clock runs
    // out.
    EXPECT_EQ(p.m_bTurbo, 1);
    p.m_bDesireTurbo = true;
    p.UpdateTurbo(kFrame);
    // The second burst is paid in full although the first was still running: 45 less 15 is 30.
    EXPECT_FLOAT_EQ(HumanMeter(), 30.0f);
    EXPECT_EQ(Count(Deliver(), ET_PLAYER_TURBO_START), 1);

    // The burst ends after its third of a second; then the meter drains.
    RunClocks(gTurboBurstDuration + 0.05f);
    ASSERT_FALSE(p.IsTurboBurst());
    // Turbo is still on here because the button is held. With the burst over, half a second now
    // costs half of the loss per second.
    p.UpdateTurbo(0.5f);
    EXPECT_FLOAT_EQ(HumanMeter(), 30.0f - 0.5f * gTurboLossPerSecond);
    EXPECT_EQ(p.m_bTurbo, 1);

    // Let go: off, announced, and the meter refills.
    p.m_bDesireTurbo = false;
    p.UpdateTurbo(kFrame);
    EXPECT_EQ(p.m_bTurbo, 0);
    EXPECT_EQ(Count(Deliver(), ET_PLAYER_TURBO_STOP), 1);
    p.UpdateTurbo(0.2f);
    // The half second above took 22.5 and left 7.5. The short frame in which the button was let go
    // neither drained nor refilled it, so the gain is counted from 7.5.
    EXPECT_FLOAT_EQ(HumanMeter(), 7.5f + 0.2f * gTurboGainPerSecond);
    HumanMeter() = 99.0f;
    p.UpdateTurbo(1.0f);
    // A full second would carry the meter past its top, so it is cut off there.
    EXPECT_FLOAT_EQ(HumanMeter(), gMaxTurbo);
}

TEST_F(TurboTest, TheComputerWantsTurboOnlyWithATenthOfTheMeterAndKeepsItAWhile)
{
    tPlayer& p = *skaters[1][0];
    struct Case {
        float meter;
        bool turboOn;
        bool onFire;
        bool wanted;
    };
    // Starting takes at least 10, so 9.9 is refused and 10.0 is enough. Once turbo is on, 9.9 will
    // do and only an empty meter ends the wish. A side on fire may start even with nothing in the
    // meter.
    const Case cases[] = {
        {9.9f, false, false, false}, {10.0f, false, false, true}, {9.9f, true, false, true},
        {0.0f, true, false, false},  {0.0f, false, true, true},
    };
    for (const Case& c : cases) {
        // A clock still running from the row before would hold the wish and hide what the meter
        // decides.
        p.m_pDesireTurboClock->Stop();
        p.m_fComputerTurbo = c.meter;
        p.m_bTurbo = c.turboOn ? 1 : 0;
        teams[1].m_bOnFire = c.onFire ? 1 : 0;
        p.SetDesireTurbo(true);
        EXPECT_EQ(p.m_bDesireTurbo, c.wanted) << c.meter << " " << c.turboOn << " " << c.onFire;
        // The holding time begins when turbo is newly wanted; a player whose turbo is already on
        // does not start it again.
        EXPECT_EQ(p.m_pDesireTurboClock->eStatus == CLOCK_ON, c.wanted && !c.turboOn) << c.meter;
    }
    teams[1].m_bOnFire = 0;

    // Once he wants it, he keeps wanting it for half a second.
    p.m_bTurbo = 0;
    p.m_fComputerTurbo = 50.0f;
    p.m_pDesireTurboClock->Stop();
    p.SetDesireTurbo(true);
    EXPECT_FLOAT_EQ(p.m_pDesireTurboClock->end, gfMinComputerTurboTime);
    // Asked to stop while the clock runs, he refuses; the same call after the clock has run out is
    // obeyed.
    p.SetDesireTurbo(false);
    EXPECT_TRUE(p.m_bDesireTurbo);
    RunClocks(gfMinComputerTurboTime + 0.05f);
    p.SetDesireTurbo(false);
    EXPECT_FALSE(p.m_bDesireTurbo);
}

TEST_F(TurboTest, UseTurboTakesOnlyWhatTheMeterHolds)
{
    tPlayer& p = *skaters[1][0];
    p.m_fComputerTurbo = 50.0f;
    // The exact content of the meter may be spent, down to 0. A request for more than it holds is
    // refused as a whole and takes nothing.
    EXPECT_TRUE(p.UseTurbo(50.0f));
    EXPECT_EQ(p.m_fComputerTurbo, 0.0f);
    EXPECT_FALSE(p.UseTurbo(0.5f));
    EXPECT_EQ(p.m_fComputerTurbo, 0.0f);
}

TEST_F(PlayerFixture, TopSpeedsFromTheRatings)
{
    // Skaters range from the low to the high bound by their speed rating. Goalies go by their
    // overall rating and reach just the midpoint at 100.
    const float low = gSpeedLowBound, high = gSpeedHighBound, mid = (low + high) / 2.0f;
    struct Case {
        const char* what;
        bool goalie;
        int rating;
        bool puck, backwards, onFire;
        float speed;
    };
    // The two slowdowns do not multiply: a carrier going backwards gets the carrier's 0.98 alone.
    // Fire adds 30 to the rating, so 70 counts as 100 and gives the high bound. It also lifts the
    // carrier's slowdown, but not the one for skating backwards, which is why the carrier
    // backwards on fire ends at 0.975. A goalie is not slowed by going backwards.
    const Case cases[] = {
        {"slowest skater", false, 0, false, false, false, low},
        {"fastest skater", false, 100, false, false, false, high},
        {"average skater", false, 50, false, false, false, low + 0.5f * (high - low)},
        {"carrier", false, 100, true, false, false, high * 0.98f},
        {"backwards", false, 100, false, true, false, high * 0.975f},
        {"carrier backwards", false, 100, true, true, false, high * 0.98f},
        {"carrier on fire", false, 70, true, false, true, high},
        {"backwards on fire", false, 70, false, true, true, high * 0.975f},
        {"carrier backwards on fire", false, 70, true, true, true, high * 0.975f},
        {"best goalie", true, 100, false, false, false, mid},
        {"worst goalie", true, 0, false, false, false, low},
        {"goalie with the puck", true, 100, true, false, false, mid * 0.98f},
        {"goalie backwards", true, 100, false, true, false, mid},
    };
    for (const Case& c : cases) {
        tPlayer& p = c.goalie ? static_cast<tPlayer&>(*goalies[0]) : *skaters[0][0];
        // The goalie's entry is the third of the home roster, the skater's the first; writing the
        // rating to the wrong entry would leave the speed unchanged.
        tFEPlayer& roster = c.goalie ? rosters[0][2] : rosters[0][0];
        (c.goalie ? roster.overall : roster.speed[0]) = static_cast<uint8_t>(c.rating);
        p.pMyPuck = c.puck ? puck : nullptr;
        p.m_bBackwards = c.backwards ? 1 : 0;
        teams[0].m_bOnFire = c.onFire ? 1 : 0;
        // Without the wish for turbo the speed holds no turbo share. UpdateTurbo is still the call
        // to make, because it also works out the top speed.
        p.m_bDesireTurbo = false;
        p.UpdateTurbo(kFrame);
        EXPECT_FLOAT_EQ(p.m_fMaxSpeed, c.speed) << c.what;
        p.pMyPuck = nullptr;
        p.m_bBackwards = 0;
    }
    teams[0].m_bOnFire = 0;
}

TEST_F(PlayerFixture, TurboAddsToTheTopSpeed)
{
    tPlayer& p = *skaters[1][0];
    // The best rating puts his base speed at the high bound, so whatever lies above it below comes
    // from turbo.
    rosters[1][0].speed[0] = 100;
    p.m_fComputerTurbo = 50.0f;
    p.m_bDesireTurbo = true;
    p.UpdateTurbo(kFrame);
    ASSERT_TRUE(p.IsTurboBurst());
    // Outside the first skill level a burst is always worth its adjustment.
    EXPECT_FLOAT_EQ(p.m_fMaxSpeed, gSpeedHighBound + gTurboBurstAdjust);

    // After the burst a computer side at skill 0 gets no more.
    RunClocks(gTurboBurstDuration + 0.05f);
    p.UpdateTurbo(kFrame);
    // The wish is still set and 35 was left after the burst, so turbo goes on. The speed checks
    // below therefore tell a turbo that adds nothing from one that has ended.
    ASSERT_EQ(p.m_bTurbo, 1);
    EXPECT_FLOAT_EQ(p.m_fMaxSpeed, gSpeedHighBound);
    // A side with a human gets the turbo adjustment.
    teams[1].m_nNumberControllers = 1;
    p.UpdateTurbo(kFrame);
    // Counting a controller on the side is enough; this player himself has no pad.
    EXPECT_FLOAT_EQ(p.m_fMaxSpeed, gSpeedHighBound + gTurboAdjust);
    teams[1].m_nNumberControllers = 0;
}

TEST_F(PlayerFixture, EffectiveRatingsStayWithinTheScale)
{
    tPlayer& p = *skaters[0][0];
    tFEPlayer& r = rosters[0][0];
    // Four different ratings, so that each result shows which one was read; toughness, for
    // example, comes from the aggressive rating.
    r.speed[0] = 95;
    r.shooting[0] = 40;
    r.aggressive[0] = 60;
    r.overall = 77;
    struct Case {
        tAttribute kind;
        bool onFire, shootout, human;
        int value;
    };
    // Fire adds 30: shooting goes from 40 to 70, while skating would reach 125 and stops at 100. A
    // shootout takes 10 from a computer's skating, 95 to 85, and leaves his overall rating alone.
    const Case cases[] = {
        {eATTRIB_SKATING, false, false, false, 95},
        {eATTRIB_SKATING, true, false, false, 100},   // on fire, capped
        {eATTRIB_SKATING, false, true, false, 85},    // the computer in a shootout
        {eATTRIB_SKATING, false, true, true, 95},     // not a human
        {eATTRIB_SHOOTING, true, false, false, 70},
        {eATTRIB_TOUGHNESS, false, false, false, 60},
        {eATTRIB_OVERALL, false, true, false, 77},
    };
    tController pad(0);
    for (const Case& c : cases) {
        teams[0].m_bOnFire = c.onFire ? 1 : 0;
        tGame::ePlaySubState = c.shootout ? PSS_SHOOTOUT : PSS_GAME_PLAY;
        p.m_pController = c.human ? &pad : nullptr;
        EXPECT_EQ(p.AdjustAttribute(c.kind), c.value) << c.kind << " " << c.onFire << c.shootout << c.human;
    }
    // The pad is a local of this test, so the player must not keep it. The fire flag is reset too,
    // and so is the sub-state, which is static and would otherwise carry over into other tests.
    p.m_pController = nullptr;
    teams[0].m_bOnFire = 0;
    tGame::ePlaySubState = PSS_GAME_PLAY;
    // No roster at all rates 0.
    p.pRosterEntry = nullptr;
    // A missing roster entry must be answered before any rating is read through it.
    EXPECT_EQ(p.AdjustAttribute(eATTRIB_SKATING), 0);
}

TEST_F(PlayerFixture, PickupGates)
{
    struct Case {
        const char* what;
        bool goalie;
        bool allowed;
    };
    tPlayer& skater = *skaters[0][1];
    tPlayer& goalie = *goalies[0];
    auto ask = [&](bool isGoalie) { return (isGoalie ? goalie : skater).CanPickupPuck(); };
    // Both may take the puck to begin with, so a refusal in the loop is the work of the gate just
    // closed.
    EXPECT_TRUE(ask(false));
    EXPECT_TRUE(ask(true));

    // One reason to refuse the puck. close brings it about, open takes back exactly that, and
    // goalieToo says whether the goalie is refused as well.
    struct Gate {
        const char* what;
        std::function<void()> close, open;
        bool goalieToo;
    };
    // Some gates touch the one skater and so cannot reach the goalie. The others change the puck
    // or the match. The shootout belongs to these and yet lets the goalie through, while it stops
    // the skater.
    const Gate gates[] = {
        {"off the ice", [&] { skater.SetIndex(5); }, [&] { skater.SetIndex(1); }, false},
        {"pickup disabled", [&] { skater.SetDisablePickup(1.0f, true); }, [&] { skater.m_pDisablePickup->Stop(); },
         false},
        {"no puck", [&] { pPuck = nullptr; }, [&] { pPuck = puck; }, true},
        {"down", [&] { skater.m_eCurrentAction = A_FALLDOWN; }, [&] { skater.m_eCurrentAction = A_NONE; }, false},
        {"poking on the ice", [&] { skater.m_eCurrentAction = A_POKING; skater.m_nActionSubState = 1; },
         [&] { skater.m_eCurrentAction = A_NONE; skater.m_nActionSubState = 0; }, false},
        {"puck hidden", [&] { puck->bVisible = 0; }, [&] { puck->bVisible = 1; }, true},
        {"whistle", [&] { tGame::ePlaySubState = PSS_BLOW_WHISTLE; }, [&] { tGame::ePlaySubState = PSS_GAME_PLAY; },
         true},
        {"play not normal", [&] { tGame::eGeneralPlayState = static_cast<tGeneralPlayState>(0); },
         [&] { tGame::eGeneralPlayState = GPS_NORMAL; }, true},
        {"shootout", [&] { tGame::ePlaySubState = PSS_SHOOTOUT; }, [&] { tGame::ePlaySubState = PSS_GAME_PLAY; },
         false},
    };
    for (const Gate& g : gates) {
        g.close();
        EXPECT_FALSE(ask(false)) << g.what;
        if (g.goalieToo) {
            EXPECT_FALSE(ask(true)) << g.what;
        }
        else
            EXPECT_TRUE(ask(true)) << g.what;  // the goalie is not behind this gate
        g.open();
        // Opening the gate must be enough to let him pick up again; this also proves that nothing
        // is left closed for the next row.
        EXPECT_TRUE(ask(false)) << g.what;
    }
}

TEST_F(PlayerFixture, APickupBlockIsShorterForAComputerSideByItsDifficulty)
{
    tPlayer& p = *skaters[1][0];
    pTheGame = nullptr;  // difficulty 10 without a match
    // The block is shortened in proportion to the difficulty: at half the highest level it loses
    // half of the modifier, at the highest level the whole of it.
    const float cut = gPickupDifficultyModifier * static_cast<float>(teams[1].GetDifficultyLevel()) /
                      static_cast<float>(gDifficultyLevelMax);
    // With a cut of 0 the next check would pass even if the difficulty were ignored.
    ASSERT_GT(cut, 0.0f);
    p.SetDisablePickup(1.0f, false);
    EXPECT_FLOAT_EQ(p.m_pDisablePickup->end, 1.0f - cut);
    EXPECT_EQ(p.m_pDisablePickup->eStatus, CLOCK_ON);
    // With false as the second argument his body passes through the puck until the clock runs out.
    // With true, further down, the pickup is blocked but the body still meets the puck.
    EXPECT_EQ(p.bCanCollideWithPuck, 0);
    // When it runs out the body meets the puck again.
    RunClocks(1.0f);
    EXPECT_EQ(p.bCanCollideWithPuck, 1);

    teams[1].m_nNumberControllers = 1;
    p.SetDisablePickup(1.0f, true);
    // A controller on the side switches the shortening off, so the full second stands.
    EXPECT_FLOAT_EQ(p.m_pDisablePickup->end, 1.0f);
    EXPECT_EQ(p.bCanCollideWithPuck, 1);
    teams[1].m_nNumberControllers = 0;
}

TEST_F(PlayerFixture, StressStaysBetweenNoneAndItsMaximum)
{
    tPlayer& p = *skaters[0][0];
    p.StressAdd(60);
    // The two additions make 120, more than the maximum, so the level stops there. The release of
    // 200 is more than he has and stops at 0 instead of going below.
    p.StressAdd(60);
    EXPECT_EQ(p.m_nStressLevel, gPlayerStressMax);
    p.StressRelease(200);
    EXPECT_EQ(p.m_nStressLevel, 0);
}

TEST_F(PlayerFixture, EachSideAttacksTheNetAtTheEndItFaces)
{
    // The nets are globals. They are saved here and put back at the end, because the made-up
    // addresses below must never be followed.
    tNet* savedPositive = pPositiveNet;
    tNet* savedNegative = pNegativeNet;
    // Only the addresses matter here.
    pPositiveNet = reinterpret_cast<tNet*>(0x100);
    pNegativeNet = reinterpret_cast<tNet*>(0x200);
    EXPECT_EQ(skaters[0][0]->GetTheirNet(), pPositiveNet);  // home attacks +y
    EXPECT_EQ(skaters[0][0]->GetMyNet(), pNegativeNet);
    EXPECT_EQ(goalies[1]->GetTheirNet(), pNegativeNet);
    EXPECT_EQ(goalies[1]->GetMyNet(), pPositiveNet);
    pPositiveNet = savedPositive;
    pNegativeNet = savedNegative;
}

TEST_F(PlayerFixture, ACarrierIsMarkedInTheBandShortOfTheBlueLine)
{
    struct Case {
        const char* what;
        int side;
        float y;        // the carrier's y; the puck is 2.5 m further on
        // Given in rink coordinates and not along the attack, so it is negative for the away side.
        float puckAhead;
        bool action;
        bool marked;
    };
    // The band runs from 4.87, not included, to 9.87, included, measured along the attack. At the
    // near edge the puck is at 7.37 and so beyond 7.27: that row fails by the carrier's own place.
    // In the row with the puck 1 m ahead it is at 7.0, and there the puck is what fails.
    const Case cases[] = {
        {"in the band", 0, 6.0f, 2.5f, false, true},
        {"at its far edge", 0, 9.87f, 2.5f, false, true},
        {"beyond it", 0, 9.9f, 2.5f, false, false},
        {"at its near edge", 0, 4.87f, 2.5f, false, false},
        {"puck not beyond 7.27", 0, 6.0f, 1.0f, false, false},
        {"busy with an action", 0, 6.0f, 2.5f, true, false},
        {"away side, mirrored", 1, -6.0f, -2.5f, false, true},
        {"away side, wrong half", 1, 6.0f, 2.5f, false, false},
    };
    for (const Case& c : cases) {
        tPlayer& p = *skaters[c.side][0];
        // A row that leaves the band with the puck starts this clock, and while it runs no later
        // row could be marked.
        p.m_pDisableBluelineSkateClock->Stop();
        p.m_bNearBlueline = false;
        p.Teleport(bVector3(0.0f, c.y, 0.0f));
        puck->Teleport(bVector3(0.0f, c.y + c.puckAhead, tDrawablePuck::rHalfHeight));
        p.pMyPuck = puck;
        p.m_eCurrentAction = c.action ? A_DEKE : A_NONE;
        p.PreThink();
        EXPECT_EQ(p.m_bNearBlueline, c.marked) << c.what;
        p.pMyPuck = nullptr;
        p.m_eCurrentAction = A_NONE;
    }

    // Leaving the band with the puck holds the mark off for half a second.
    tPlayer& p = *skaters[0][0];
    p.pMyPuck = puck;
    p.Teleport(bVector3(0.0f, 6.0f, 0.0f));
    puck->Teleport(bVector3(0.0f, 8.5f, tDrawablePuck::rHalfHeight));
    p.PreThink();
    ASSERT_TRUE(p.m_bNearBlueline);
    // 10.5 is past the far edge of 9.87 and he still has the puck, which is what starts the clock.
    p.Teleport(bVector3(0.0f, 10.5f, 0.0f));
    p.PreThink();
    EXPECT_FALSE(p.m_bNearBlueline);
    EXPECT_EQ(p.m_pDisableBluelineSkateClock->eStatus, CLOCK_ON);
    EXPECT_FLOAT_EQ(p.m_pDisableBluelineSkateClock->end, 0.5f);
    p.Teleport(bVector3(0.0f, 6.0f, 0.0f));
    p.PreThink();
    // The place and the puck would earn him the mark again, just as at the start; the running
    // clock alone prevents it.
    EXPECT_FALSE(p.m_bNearBlueline);
    // Losing the puck stops the clock.
    p.pMyPuck = nullptr;
    p.PreThink();
    EXPECT_NE(p.m_pDisableBluelineSkateClock->eStatus, CLOCK_ON);
}

}  // namespace

namespace {

// The extra attacker's own mind: for the net with the puck, for the puck or
// the slot without it, asked again only once a second.
TEST_F(PlayerFixture, TheExtraAttackerGoesForTheNetOrThePuck)
{
    tSkater& p = *skaters[0][1];  // home attacks +y
    // His role is what gives him this way of thinking, so it is set before the first Think.
    p.m_ePosition = pExtraSkater;
    // A loose puck well out of his reach: the desire he takes must not pick
    // it up on his first stride.
    puck->Teleport(bVector3(-10.0f, -10.0f, 0.0f));
    struct Case {
        const char* what;
        bool carrying;
        bool sideInControl;
        float y;
        int desire;        // the movement desire he ends with
        bool clockStarted;
    } cases[] = {
        {"loose puck", false, false, 0.0f, D_GET_PUCK, true},
        {"his side has it", false, true, 0.0f, D_GET_INFRONT_OF_NET, true},
        {"carrying, far out", true, true, 5.0f, D_SKATING, true},
        {"carrying, in the slot", true, true, 19.5f, 0, false},  // he shoots instead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p.Teleport(bVector3(0.5f, c.y, 0.0f));
        p.m_eCurrentAction = A_NONE;
        // Desires from before, which the new choice must replace; without them the last row could
        // not show that the movement desire is cleared.
        p.m_eCurrentDesire = D_GUARD | D_BLOCKPASS;
        // A stopped clock lets him choose anew; a running one would make him keep the old desire.
        p.m_pDesireClock->Stop();
        puck->pOwner = c.carrying ? &p : nullptr;
        p.pMyPuck = c.carrying ? puck : nullptr;
        // In the loose puck row the other side counts as in control, though nobody owns the puck.
        puck->m_pTeamInControl = c.sideInControl ? &teams[0] : &teams[1];
        p.Think();
        // Other desires may be set alongside, so the comparison is limited to the movement bits.
        EXPECT_EQ(p.m_eCurrentDesire & D_MOVEMENT_MASK, c.desire);
        EXPECT_EQ(p.m_pDesireClock->eStatus == CLOCK_ON, c.clockStarted);
        if (c.carrying) {
            // He stands at x = 0.5 but heads for the middle of the ice, x = 0.
            EXPECT_FLOAT_EQ(p.m_vDesiredXY.x, 0.0f);
            EXPECT_FLOAT_EQ(p.m_vDesiredXY.y, 20.831f);
        }
    }
    // While the clock runs he keeps what he chose.
    puck->pOwner = nullptr;
    p.pMyPuck = nullptr;
    p.m_pDesireClock->Reset(0.0f, 1.0f, 1.0f);
    p.m_pDesireClock->Start();
    // Under the same conditions a free choice would be D_GET_PUCK, as in the first row, so finding
    // D_GUARD afterwards shows that he did not choose again.
    p.m_eCurrentDesire = D_GUARD;
    p.Think();
    EXPECT_EQ(p.m_eCurrentDesire & D_MOVEMENT_MASK, D_GUARD);
    puck->m_pTeamInControl = nullptr;
}

}  // namespace
