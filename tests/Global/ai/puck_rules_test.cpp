// The match's puck by its rules: who gets it and what that announces, how
// it leaves a stick, offside, icing and two-line passes, the zone it is in
// with the metre of hysteresis at each line, and shots aimed at a point.
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/ai/control.h"
#include "Global/src/db/DBGame.h"
#include "bWare/inc/bMath.h"
#include "tests/Global/ai/PlayerFixture.h"

namespace {

using aitest::Heard;
using aitest::PlayerFixture;

// A regular match with every rule on.
class PuckRulesTest : public PlayerFixture {
protected:
    // The settings and the match are put in place before the base SetUp runs, so anything it
    // builds can already find them through the globals. The closing Deliver throws away events
    // raised during the building, so a test's first Deliver starts from an empty list.
    void SetUp() override
    {
        // The global instance is about to point at a member of this fixture, which dies with the
        // test, so the old pointer is kept for TearDown to put back.
        savedGame = cDBGame::mDBGameInstance;
        cDBGame::mDBGameInstance = &game;
        tGameSettings* s = game.GetGameSettings();
        s->icing = s->offsides = s->twoLinesPass = 1;
        match = new tNormalGame;
        pTheGame = match;
        PlayerFixture::SetUp();
        Deliver();
    }
    // Undoes SetUp backwards: the base is torn down while the match still exists, and pTheGame is
    // cleared before the delete so the global is not left pointing at freed memory.
    void TearDown() override
    {
        PlayerFixture::TearDown();
        pTheGame = nullptr;
        delete match;
        cDBGame::mDBGameInstance = savedGame;
    }

    // Puts a player at (x, y) moving at v.
    static void Place(tPlayer& p, float x, float y, float vx = 0.0f, float vy = 0.0f)
    {
        p.Teleport(bVector3(x, y, 0.0f));
        p.SetVelocity(bVector3(vx, vy, 0.0f));
    }
    // The carrier, with the puck at his feet.
    void Carry(tPlayer& p, float x, float y)
    {
        Place(p, x, y);
        puck->Teleport(bVector3(x, y, tDrawablePuck::rHalfHeight));
        // The false makes the pickup silent, with no ET_PUCK_PICKED_UP. A failed ASSERT here
        // returns from Carry alone; the calling test carries on with the puck not held.
        ASSERT_TRUE(p.PickupPuck(puck, false));
    }

    cDBGame game;
    cDBGame* savedGame = nullptr;
    tNormalGame* match = nullptr;
};

TEST_F(PuckRulesTest, AnOwnerChangeAnnouncesWhatHappened)
{
    // The values index the release type array further down, so both lists must keep the same
    // order.
    enum Release { NONE, PASS, DUMP, SHOT, LOOSE };
    struct Case {
        const char* what;
        Release release;
        bool toAway;     // the taker is of the other side (home)
        bool goalie;     // the taker is that side's goalie
        float later;     // seconds between release and pickup
        tEventType event;
    };
    // The delays sit on both sides of the clocks started by the release. A puck knocked loose has
    // a 1.5 s steal clock: taken after 0.3 s it counts as stolen, after 1.6 s as a plain turnover.
    // Passes and shots work alike, with 1.6 s and 2.1 s already too late.
    const Case cases[] = {
        {"a loose puck", NONE, true, false, 0.0f, ET_PUCK_PICKED_UP},
        {"a pass taken by a teammate", PASS, false, false, 0.3f, ET_PASSCOMPLETED},
        {"a pass taken by the other side", PASS, true, false, 0.3f, ET_PASSINTERCEPTED},
        {"a pass taken by their goalie", PASS, true, true, 0.3f, ET_PUCK_PICKED_UP},
        {"a pass picked up after its clock", PASS, true, false, 1.6f, ET_TURNOVER},
        {"a dump picked up by the other side", DUMP, true, false, 0.3f, ET_TURNOVER},
        {"a shot stopped by the other side", SHOT, true, false, 0.3f, ET_PUCK_PICKED_UP},
        {"a shot picked up after its clock", SHOT, true, false, 2.1f, ET_TURNOVER},
        {"a puck knocked loose and taken", LOOSE, true, false, 0.3f, ET_PUCK_STOLEN},
        {"a puck knocked loose, taken late", LOOSE, true, false, 1.6f, ET_TURNOVER},
        {"a dump taken back by a teammate", DUMP, false, false, 0.3f, ET_PUCK_PICKED_UP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The away side carries, so that both sides' person ids are seen.
        tPlayer& carrier = *skaters[1][0];
        // The goalie and the skaters have different types, so one branch is cast to tPlayer to
        // give the conditional a common type.
        tPlayer& taker = c.toAway ? (c.goalie ? static_cast<tPlayer&>(*goalies[0]) : *skaters[0][1]) : *skaters[1][1];
        // A previous owner left from the case before would give the loose puck a history, and its
        // event could then name that player where 255 is expected.
        puck->m_pPrevOwner = nullptr;
        puck->m_pReleaseTeam = nullptr;
        if (c.release != NONE) {
            Carry(carrier, 1.0f, 5.0f);
            carrier.SetVelocity(bVector3(0.0f, 6.0f, 0.0f));
            // The named receiver is the away team-mate even when a home player goes on to take the
            // puck; that mismatch is what makes an interception.
            puck->m_pPassTarget = c.release == PASS ? skaters[1][1] : nullptr;
            const tReleaseType type[] = {RT_NONE, RT_PASS, RT_DUMP, RT_WRISTSHOT, RT_KNOCKEDLOOSE};
            puck->ClearOwner(type[c.release]);
            EXPECT_EQ(carrier.pMyPuck, nullptr);
            EXPECT_EQ(puck->m_pPrevOwner, &carrier);
        }
        RunClocks(c.later);
        Place(taker, 2.0f, 6.0f);
        // Drops what the carry and the release announced, so that the list checked below holds the
        // pickup's single event and nothing else.
        Deliver();
        ASSERT_TRUE(taker.PickupPuck(puck, true));
        EXPECT_EQ(puck->pOwner, &taker);
        EXPECT_EQ(taker.pMyPuck, puck);
        const std::vector<Heard> h = Deliver();
        ASSERT_EQ(h.size(), 1u);
        EXPECT_EQ(h[0].type, c.event);
        EXPECT_EQ(h[0].team, taker.nTeamType);
        // A person's id is his roster number plus 256 for the away side: number 12 is 12 at home
        // and 268 away. With no previous owner the second id is 255.
        EXPECT_EQ(h[0].player0, taker.nRosterNumber + 256 * taker.nTeamType);
        EXPECT_EQ(h[0].user0, 8);
        EXPECT_EQ(h[0].player1, c.release == NONE ? 255 : carrier.nRosterNumber + 256 * carrier.nTeamType);
        EXPECT_EQ(puck->m_pTeamInControl, taker.m_pTeam);
        EXPECT_EQ(puck->m_eReleaseType, RT_NONE);
        // Taken back for the next case.
        puck->ClearOwner(RT_NONE);
        Deliver();
    }
}

TEST_F(PuckRulesTest, APickupOutsideLivePlayOrByAHolderIsRefused)
{
    tPlayer& p = *skaters[0][0];
    for (tPlaySubState s : {PSS_BLOW_WHISTLE, PSS_NIS, PSS_SETUP_PLAYER_INTRO}) {
        tGame::ePlaySubState = s;
        EXPECT_FALSE(p.PickupPuck(puck, true)) << s;
        EXPECT_EQ(puck->pOwner, nullptr);
    }
    // The loop leaves PSS_GAME_PLAY set, a state that allows pickups, so the refusals after it
    // come from the player's index or the puck's own flag and not from the state of play. Clearing
    // the owner lets the next state start with a loose puck.
    for (tPlaySubState s : {PSS_DOING_FACEOFF, PSS_START_COUNTDOWN, PSS_SHOOTOUT, PSS_GAME_PLAY}) {
        tGame::ePlaySubState = s;
        EXPECT_TRUE(p.PickupPuck(puck, false)) << s;
        puck->ClearOwner(RT_NONE);
    }
    // Off the ice, or refused by the puck.
    p.SetIndex(7);
    EXPECT_FALSE(p.PickupPuck(puck, true));
    // The index goes back to a valid one first, leaving the puck's flag as the sole reason for the
    // next refusal.
    p.SetIndex(0);
    puck->m_bPickupOK = false;
    EXPECT_FALSE(p.PickupPuck(puck, true));
    puck->m_bPickupOK = true;
    // Covers two things at once: refused pickups announce nothing although they asked to, and the
    // successful ones in the loop were silent because they passed false.
    EXPECT_EQ(Count(Deliver(), ET_PUCK_PICKED_UP), 0);
}

TEST_F(PuckRulesTest, AReleaseNamesTheCarrierAndHisPossession)
{
    tPlayer& p = *skaters[1][1];
    Carry(p, 0.0f, 3.0f);
    // The half second he holds the puck is what the release event later reports as its intensity;
    // the 0.02 tolerance leaves room for the clocks' steps.
    RunClocks(0.5f);
    p.uDrawAttributes |= 1u << 22;
    EXPECT_NE(p.uDrawAttributes & 0x8000u, 0u);  // the carrier mark
    Deliver();
    puck->ClearOwner(RT_SLAPSHOT);
    const std::vector<Heard> h = Deliver();
    ASSERT_EQ(Count(h, ET_PUCK_RELEASED), 1);
    // The count shows that one release is in the list; reading the first entry also requires that
    // nothing was announced ahead of it.
    const Heard& e = h[0];
    EXPECT_EQ(e.subType, RT_SLAPSHOT);
    // The side has to be read from here, because this event's player number does not have the 256
    // added that a pickup's has for an away player.
    EXPECT_EQ(e.team, 1);
    EXPECT_EQ(e.player0, p.nRosterNumber);  // the bare roster number
    EXPECT_EQ(e.user0, 8);
    EXPECT_NEAR(e.intensity, 0.5f, 0.02f);
    EXPECT_EQ(p.uDrawAttributes & 0x8000u, 0u);
    EXPECT_EQ(puck->m_eReleaseType, RT_SLAPSHOT);
    EXPECT_EQ(puck->m_pReleaseTeam, &teams[1]);
    EXPECT_EQ(puck->m_pShotClock->eStatus, CLOCK_ON);
    EXPECT_EQ(puck->m_pTimeSinceLastShotClock->eStatus, CLOCK_ON);
    EXPECT_EQ(p.m_pCleanCheckClock->eStatus, CLOCK_ON);
    EXPECT_EQ(teams[1].m_nNumShotsThisPossession, 1);
    EXPECT_TRUE(puck->ShotReleased());
}

TEST_F(PuckRulesTest, GiveAndGoSurvivesOnlyAPassTakenByItsReceiverAfterAFifthOfASecond)
{
    struct Case {
        float later;
        bool toReceiver;
        bool giveAndGo;
    };
    // The named receiver after 0.3 s keeps the give-and-go; at 0.1 s he is too early, and at 0.3 s
    // the goalie is the wrong man.
    const Case cases[] = {{0.3f, true, true}, {0.1f, true, false}, {0.3f, false, false}};
    tController pad(0);
    for (const Case& c : cases) {
        tPlayer& passer = *skaters[0][0];
        tPlayer& receiver = *skaters[0][1];
        tPlayer& other = *goalies[0];
        // The passer holds a pad just for the release. It comes off straight after, as the pad is
        // a local and must not stay referenced once the test ends.
        passer.m_pController = &pad;
        Carry(passer, 0.0f, 2.0f);
        puck->m_pPassTarget = &receiver;
        puck->ClearOwner(RT_PASS);
        passer.m_pController = nullptr;
        EXPECT_TRUE(puck->m_bGiveAndGo);
        EXPECT_TRUE(puck->IsPassInProgress());
        EXPECT_EQ(puck->m_pTeamInControl, &teams[0]);  // a named pass keeps control
        RunClocks(c.later);
        Deliver();
        tPlayer& taker = c.toReceiver ? receiver : other;
        ASSERT_TRUE(taker.PickupPuck(puck, true));
        EXPECT_EQ(puck->m_bGiveAndGo, c.giveAndGo) << c.later << " " << c.toReceiver;
        // A pass counts as completed in all three cases, even when the goalie takes it instead of
        // the named receiver or the give-and-go is lost. Completion depends on the side, the
        // give-and-go on the man and the time.
        EXPECT_EQ(Count(Deliver(), ET_PASSCOMPLETED), 1);
        EXPECT_EQ(teams[0].m_pLastPassReceiver, &taker);
        puck->ClearOwner(RT_NONE);
        EXPECT_FALSE(puck->m_bGiveAndGo);
    }
}

TEST_F(PuckRulesTest, AClearanceFromTheOwnHalfAtEvenStrengthMayIce)
{
    struct Case {
        const char* what;
        int side;
        float y;
        int ownPlayers, otherPlayers;
        tReleaseType type;
        bool icingRule;
        tIcingFlag flag;
    };
    // Home's own half is negative y and away's is positive, so -10 and 10 are mirror images. Two
    // players against three may clear without a flag, while equal or greater numbers may not.
    // Switching the rule off stops the flag for a shot but not for a pass.
    const Case cases[] = {
        {"home pass from its own half", 0, -10.0f, 3, 3, RT_PASS, true, eIF_RELEASED_HOME},
        {"home dump with more players", 0, -10.0f, 3, 2, RT_DUMP, true, eIF_RELEASED_HOME},
        {"home short-handed", 0, -10.0f, 2, 3, RT_PASS, true, eIF_NONE},
        {"home from the other half", 0, 1.0f, 3, 3, RT_PASS, true, eIF_NONE},
        {"home shot from its own half", 0, -10.0f, 3, 3, RT_SLAPSHOT, true, eIF_RELEASED_HOME},
        {"home shot without the rule", 0, -10.0f, 3, 3, RT_SLAPSHOT, false, eIF_NONE},
        {"home pass without the rule", 0, -10.0f, 3, 3, RT_PASS, false, eIF_RELEASED_HOME},
        {"home knocked loose", 0, -10.0f, 3, 3, RT_KNOCKEDLOOSE, true, eIF_NONE},
        {"away pass from its own half", 1, 10.0f, 3, 3, RT_PASS, true, eIF_RELEASED_AWAY},
        {"away pass from the other half", 1, -1.0f, 3, 3, RT_PASS, true, eIF_NONE},
    };
    for (const Case& c : cases) {
        game.GetGameSettings()->icing = c.icingRule ? 1 : 0;
        teams[c.side].m_nNumOnIcePlayers = c.ownPlayers;
        teams[1 - c.side].m_nNumOnIcePlayers = c.otherPlayers;
        Carry(*skaters[c.side][0], 0.0f, c.y);
        puck->ClearOwner(c.type);
        EXPECT_EQ(puck->m_eIcingFlag, c.flag) << c.what;
        // Cleared by hand, along with the player counts below, so that a case expecting no flag
        // cannot see the one before it.
        puck->m_eIcingFlag = eIF_NONE;
        teams[0].m_nNumOnIcePlayers = teams[1].m_nNumOnIcePlayers = 3;
    }
}

TEST_F(PuckRulesTest, APendingIcingIsCalledOnlyWhenTheOtherSidesSkaterTouchesIt)
{
    struct Case {
        const char* what;
        tIcingFlag pending;
        int side;
        int index;  // 2: the goalie
        bool whistle;
    };
    const Case cases[] = {
        {"their skater", eIF_ICING_HOME, 1, 0, true},
        {"their goalie", eIF_ICING_HOME, 1, 2, false},
        {"the icing side", eIF_ICING_HOME, 0, 1, false},
        {"home skater after away icing", eIF_ICING_AWAY, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case that ends in a whistle leaves play in PSS_BLOW_WHISTLE, where pickups are
        // refused, so both the state and the reason are put back before the next touch.
        tGame::ePlaySubState = PSS_GAME_PLAY;
        match->eFaceoffReason = FR_NONE;
        puck->m_eIcingFlag = c.pending;
        // The faceoff zone is worked out from where the puck was released, not from where it was
        // touched, so the point is set by hand here.
        puck->m_v2ReleaseXY = bVector2(-6.0f, -20.0f);
        Deliver();
        tPlayer* taker = c.index == 2 ? static_cast<tPlayer*>(goalies[c.side]) : skaters[c.side][c.index];
        ASSERT_TRUE(taker->PickupPuck(puck, false));
        EXPECT_EQ(tGame::ePlaySubState == PSS_BLOW_WHISTLE, c.whistle);
        EXPECT_EQ(match->eFaceoffReason == FR_ICING, c.whistle);
        if (c.whistle) {
            EXPECT_EQ(match->m_eFaceoffZone, tNormalGame::GetIcingFaceoffZone(-6.0f, -20.0f));
        }
        // The first touch settles the matter whoever makes it: the flag goes and one
        // ICING_RESOLVED event is sent, with or without a whistle.
        EXPECT_EQ(puck->m_eIcingFlag, eIF_NONE);
        const std::vector<Heard> h = Deliver();
        ASSERT_EQ(Count(h, ET_PUCK_ICING_POTENTIAL), 1);
        for (const Heard& e : h)
            if (e.type == ET_PUCK_ICING_POTENTIAL) {
                EXPECT_EQ(e.subType, ICING_RESOLVED);
            }
        puck->ClearOwner(RT_NONE);
    }
}

TEST_F(PuckRulesTest, ADelayedOffsideIsCalledWhenTheOffendingSideTouchesThePuck)
{
    match->m_eDelayedOffside = eDOF_AWAY;
    // The side that is not offside touches first and play goes on, yet the delayed call survives
    // this, as the away touch below still brings the whistle.
    skaters[0][0]->PickupPuck(puck, false);
    EXPECT_EQ(tGame::ePlaySubState, PSS_GAME_PLAY);
    puck->ClearOwner(RT_NONE);
    skaters[1][0]->PickupPuck(puck, false);
    EXPECT_EQ(tGame::ePlaySubState, PSS_BLOW_WHISTLE);
    EXPECT_EQ(match->eFaceoffReason, FR_OFFSIDE);
    EXPECT_EQ(match->nOffendingTeam, 1);

    // Without the rule the touch goes on.
    puck->ClearOwner(RT_NONE);
    // Play was stopped by the whistle above, and a pickup would be refused for that alone, so live
    // play is restored before trying the touch without the rule.
    tGame::ePlaySubState = PSS_GAME_PLAY;
    game.GetGameSettings()->offsides = 0;
    match->eFaceoffReason = FR_NONE;
    skaters[1][1]->PickupPuck(puck, false);
    EXPECT_EQ(match->eFaceoffReason, FR_NONE);
}

TEST_F(PuckRulesTest, TwoLinePasses)
{
    struct Case {
        int side;
        float y;
        tReleaseType type;
        int flag;
    };
    // The flag holds the releasing side's number, or -1 for none. Home at y = -7.37 gets 0 and at
    // -7.0 gets -1; away mirrors this with 1 at 7.37. Dumps and wrist shots count like passes, but
    // a release of type RT_NONE does not.
    const Case cases[] = {
        {0, -7.37f, RT_PASS, 0},  {0, -7.0f, RT_PASS, -1},    {0, -8.0f, RT_DUMP, 0},
        {0, -8.0f, RT_WRISTSHOT, 0}, {0, -8.0f, RT_NONE, -1}, {1, 7.37f, RT_PASS, 1},
        {1, -8.0f, RT_PASS, -1},
    };
    for (const Case& c : cases) {
        Carry(*skaters[c.side][0], 0.0f, c.y);
        puck->ClearOwner(c.type);
        EXPECT_EQ(puck->m_nTwoLinePassFlag, c.flag) << c.side << " " << c.y << " " << c.type;
    }

    // A player the side marked over the line who takes the puck is called.
    puck->m_v2ReleaseXY = bVector2(3.0f, -9.0f);
    // A player on each side is marked although just one takes the puck, to show that his touch
    // wipes the marks of both teams.
    skaters[0][1]->m_bTwoLinePassFlag = true;
    skaters[1][1]->m_bTwoLinePassFlag = true;
    skaters[0][1]->PickupPuck(puck, false);
    EXPECT_EQ(tGame::ePlaySubState, PSS_BLOW_WHISTLE);
    EXPECT_EQ(match->eFaceoffReason, FR_TWO_LINE_PASS);
    EXPECT_EQ(match->m_eFaceoffZone, tNormalGame::GetIcingFaceoffZone(3.0f, -9.0f));
    // Every mark goes with the touch, on both sides.
    EXPECT_FALSE(skaters[0][1]->m_bTwoLinePassFlag);
    EXPECT_FALSE(skaters[1][1]->m_bTwoLinePassFlag);
    EXPECT_EQ(puck->m_nTwoLinePassFlag, -1);
}

TEST_F(PuckRulesTest, APuckKnockedLooseFliesOffAtAnAngleToTheCarriersTravel)
{
    // The direction is drawn from the game's random stream, so several seeds test the range rather
    // than one lucky value, and fixed seeds make a failure repeatable.
    for (unsigned int seed : {1u, 2u, 3u, 77u, 1234u}) {
        g_unGameRandomSeed = seed;
        tPlayer& carrier = *skaters[0][0];
        Carry(carrier, 0.0f, 0.0f);
        carrier.SetVelocity(bVector3(6.0f, 0.0f, 0.0f));
        carrier.PuckKnockedAway();
        EXPECT_EQ(puck->pOwner, nullptr);
        const bVector4& v = puck->Current().v4Velocity;
        // The puck leaves with 0.6 of the carrier's speed: 6 m/s gives 3.6.
        EXPECT_NEAR(std::hypot(v.x, v.y), 3.6f, 1e-3f) << seed;
        // Angles are 16-bit, 0x4000 to a quarter turn, and he travels along angle 0. The signed
        // cast folds the right side onto the left: 0xC000 becomes -0x4000, so 90 degrees off. The
        // bounds are 45 and 135 degrees, with 8 units of slack.
        const int off = std::abs(static_cast<int16_t>(bATan(v.x, v.y)));
        EXPECT_GE(off, 0x2000 - 8) << seed;
        EXPECT_LE(off, 0x6000 + 8) << seed;
        EXPECT_EQ(puck->m_pStealClock->eStatus, CLOCK_ON);
        EXPECT_FLOAT_EQ(puck->m_pStealClock->end, 1.5f);
        // The carrier cannot take it straight back, nor touch it.
        EXPECT_EQ(carrier.m_pDisablePickup->eStatus, CLOCK_ON);
        EXPECT_EQ(carrier.bCanCollideWithPuck, 0);
        EXPECT_EQ(puck->m_fLastDcalc, 0.0f);
        const std::vector<Heard> h = Deliver();
        EXPECT_EQ(Count(h, ET_FIREWORKS), 1);
        // Without lifting the pickup ban and restoring the collision, the next seed's Carry would
        // be refused.
        carrier.m_pDisablePickup->Stop();
        carrier.bCanCollideWithPuck = 1;
    }
    // A goalie who loses it may still block it.
    Carry(*goalies[0], 0.0f, -20.0f);
    goalies[0]->PuckKnockedAway();
    EXPECT_EQ(goalies[0]->bCanCollideWithPuck, 1);
}

TEST_F(PuckRulesTest, ZonesKeepAMetreOfHysteresisAtEveryLine)
{
    struct Step {
        float x, y, vx, vy;
        int column, row;
    };
    // Across the centre column line and back, then up the ice and back.
    const Step steps[] = {
        {-4.0f, 1.0f, 1.0f, 0.0f, 1, 4},
        {0.5f, 1.0f, 1.0f, 0.0f, 2, 4},
        {-0.5f, 1.0f, -1.0f, 0.0f, 2, 4},  // turned back: the line moved a metre behind
        {-0.99f, 1.0f, -1.0f, 0.0f, 2, 4},
        {-1.01f, 1.0f, -1.0f, 0.0f, 1, 4},
        {-1.0f, -0.5f, 0.0f, -1.0f, 1, 3},
        {-1.0f, 0.5f, 0.0f, 1.0f, 1, 3},   // back up: the centre line moved a metre up
        {-1.0f, 1.01f, 0.0f, 1.0f, 1, 4},
        {-1.0f, 30.0f, 0.0f, 1.0f, 1, 7},
        {-1.0f, -30.0f, 0.0f, -1.0f, 1, 0},
    };
    for (const Step& s : steps) {
        puck->Teleport(bVector3(s.x, s.y, tDrawablePuck::rHalfHeight));
        puck->SetVelocityVector(bVector3(s.vx, s.vy, 0.0f));
        // The result must be stored, since the next call reads the old zone to decide where the
        // lines stand.
        puck->m_nZone = PuckGetZone(puck);
        EXPECT_EQ(puck->m_nZone, 4 * s.row + s.column) << s.x << ", " << s.y;
    }
    // A carried puck moves with its carrier's motion: after a crossing
    // towards -x the +x line sits a metre on, at x = 1, while the -x line is
    // back at 0.
    for (const Step& s : {Step{2.0f, 1.0f, 1.0f, 0.0f, 2, 4}, Step{-1.5f, 1.0f, -1.0f, 0.0f, 1, 4}}) {
        puck->Teleport(bVector3(s.x, s.y, tDrawablePuck::rHalfHeight));
        puck->SetVelocityVector(bVector3(s.vx, s.vy, 0.0f));
        puck->m_nZone = PuckGetZone(puck);
        ASSERT_EQ(puck->m_nZone % 4, s.column);
    }
    tPlayer& carrier = *skaters[0][0];
    Carry(carrier, 0.5f, 1.0f);
    carrier.SetVelocity(bVector3(3.0f, 0.0f, 0.0f));
    puck->SetVelocityVector(bVector3(-3.0f, 0.0f, 0.0f));
    // The carrier moves towards +x, where the line is at 1, so x = 0.5 is still column 1. Judged
    // by the puck's own motion towards -x, the line would be at 0 and the answer column 2.
    EXPECT_EQ(PuckGetZone(puck) % 4, 1);
}

TEST_F(PuckRulesTest, AShotAtAPointTakesTheShorterFlight)
{
    struct Case {
        bVector3 target;
        float speed;
    };
    const Case cases[] = {
        {bVector3(0.0f, 20.0f, tDrawablePuck::rHalfHeight), 30.0f},
        {bVector3(5.0f, 15.0f, 1.0f), 25.0f},
        {bVector3(-3.0f, 8.0f, 0.5f), 12.0f},
    };
    for (const Case& c : cases) {
        puck->Teleport(bVector3(0.0f, 0.0f, tDrawablePuck::rHalfHeight));
        puck->SetVelocityVector(bVector3(0.0f, 0.0f, 0.0f));
        const bVector4 at = puck->Current().v4Position;
        const float dx = c.target.x - at.x, dy = c.target.y - at.y, dz = c.target.z - at.z;
        const float g = rPuckGravity, d2 = dx * dx + dy * dy + dz * dz;
        // (g^2/4) t^4 - (s^2 - g dz) t^2 + d^2 = 0: the smaller root.
        const float b = c.speed * c.speed - g * dz;
        const float t = std::sqrt((b - std::sqrt(b * b - g * g * d2)) / (0.5f * g * g));
        const float flight = puck->ShootAt(c.target, bVector3(0.0f, 0.0f, 0.0f), c.speed);
        EXPECT_NEAR(flight, t, 1e-3f);
        const bVector4& v = puck->Current().v4Velocity;
        EXPECT_NEAR(v.x, dx / t, 1e-2f);
        EXPECT_NEAR(v.y, dy / t, 1e-2f);
        // A target less than 5 mm above the puck is shot at with no upward speed at all, so the
        // usual gt/2 lift is not expected there. The first case, at the puck's own height, takes
        // this path.
        const bool level = dz >= 0.0f && dz < 0.005f;
        EXPECT_NEAR(v.z, level ? 0.0f : dz / t + 0.5f * g * t, 1e-2f) << dz;
    }
    // Out of reach: the puck is left alone.
    puck->Teleport(bVector3(0.0f, 0.0f, tDrawablePuck::rHalfHeight));
    // A speed other than zero is set beforehand so that a refused shot which stopped the puck
    // would show.
    puck->SetVelocityVector(bVector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(puck->ShootAt(bVector3(0.0f, 50.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f), 5.0f), -1.0f);
    EXPECT_EQ(puck->Current().v4Velocity.x, 1.0f);
}

// A faceoff drop starts the puck over: at the spot of the match's faceoff
// zone, 0.9 m up, unrotated whatever it did before, with only the drop's
// own push. Its orientation is part of the match state that two consoles
// must agree on bit for bit.
TEST_F(PuckRulesTest, ADroppedPuckFallsUnrotatedFromTheFaceoffSpot)
{
    match->m_eFaceoffZone = FACEOFF_ZONE_4;
    // A valid unit rotation with all four components different from the expected 1, 0, 0, 0, so
    // any one that the drop failed to reset would be caught.
    puck->Teleport(tQuaternion(0.5f, 0.5f, 0.5f, 0.5f));
    puck->SetVelocityVector(bVector3(4.0f, -2.0f, 1.0f));
    puck->SetAngularVelocity(bVector3(0.0f, 0.0f, 30.0f));
    puck->DropPuck();
    const tRigidBodyState& s = puck->Current();
    EXPECT_NEAR(s.v4Position.x, -5.938f, 1e-4f);
    EXPECT_NEAR(s.v4Position.y, 18.375f, 1e-4f);
    EXPECT_FLOAT_EQ(s.v4Position.z, 0.9f);
    // Compared exactly, unlike the position and velocity, since a tolerance would hide the small
    // differences that matter here.
    EXPECT_EQ(s.qOrientation.q0, 1.0f);
    EXPECT_EQ(s.qOrientation.q1, 0.0f);
    EXPECT_EQ(s.qOrientation.q2, 0.0f);
    EXPECT_EQ(s.qOrientation.q3, 0.0f);
    const bVector3 push(g_v3PuckDropVelocity.x, g_v3PuckDropVelocity.y, g_v3PuckDropVelocity.z);
    EXPECT_NEAR(s.v4Velocity.x, push.x, 1e-5f);
    EXPECT_NEAR(s.v4Velocity.y, push.y, 1e-5f);
    EXPECT_NEAR(s.v4Velocity.z, push.z, 1e-5f);
    EXPECT_TRUE(puck->bVisible);
    EXPECT_TRUE(puck->m_bPickupOK);
}

}  // namespace
