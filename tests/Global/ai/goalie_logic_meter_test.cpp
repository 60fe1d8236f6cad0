// The goalie before each frame's decisions: whether he is out of his crease
// or in position for a save, and his fatigue meter, by who holds the puck
// where, what his skating costs, and what a sharp turn costs.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/Global/ai/GoalieLogicFixture.h"

namespace {

using namespace aitest;

// Checks how the goalie's PreThink moves his fatigue meter and sets his crease flags, and what
// TurnBodyToDesired takes from that meter. SetUp pins two settings and one rating so that the
// expected rates are plain numbers. Most tests then place the puck, name the side in control, run
// one PreThink and compare the change scaled to a second. The two calls share the meter but treat
// its limits differently: PreThink clamps it to 0..100, while a turn can leave it negative until
// the next PreThink.
class GoalieMeterTest : public GoalieLogicFixture {
protected:
    void SetUp() override
    {
        // The base goes first, so nothing it sets up can overwrite the values pinned below.
        GoalieLogicFixture::SetUp();
        tAdvancedSettings* settings = game.GetAdvancedSettings();
        savedFatigue = settings->g_fatigue;
        savedBonusTime = settings->g_fatigueBonusTime;
        settings->g_fatigue = 1.0f;
        settings->g_fatigueBonusTime = 2.0f;
        // A k other than 1 matters: a rate that left it out would show, as 10 a second instead of
        // 5.
        rosters[0][2].passing[0] = 50;  // k = 1.0 x 50 / 100
    }
    void TearDown() override
    {
        // Put back before the base tears down, in the reverse order of SetUp, so the pinned values
        // don't carry over into another test.
        game.GetAdvancedSettings()->g_fatigue = savedFatigue;
        game.GetAdvancedSettings()->g_fatigueBonusTime = savedBonusTime;
        GoalieLogicFixture::TearDown();
    }
    // One PreThink from a meter of `from`; the change per second.
    float RatePerSecond(float from)
    {
        // Start well away from 0 and 100: a clamped frame would read as too small a rate. The
        // callers pass 50.
        goalie->m_fFatigueMeter = from;
        goalie->PreThink();
        return (goalie->m_fFatigueMeter - from) / kFrame;
    }

    float savedFatigue = 1.0f;
    float savedBonusTime = 0.0f;
};

TEST_F(GoalieMeterTest, TheMeterRestsOrTiresHimByWhoHoldsThePuckWhere)
{
    // Home attacks +y: his zone is beyond -7.37, the other half y > 0.
    constexpr float k = 0.5f;
    struct Case {
        const char* what;
        int control;  // the side in control, -1 nobody
        float puckY;
        bool shotUnderWay;
        float perSecond;
    };
    // The zone line at -7.37 decides the sign when the other side has the puck: -10 is past it and
    // costs 6 a second, -7 is just short of it and gives back 0.5 x 2 = 1. A shot under way stops
    // the rest of 1.5 a second for a loose puck only inside the zone, hence the last two rows.
    const Case cases[] = {
        {"his side has it in the other half", 0, 10.0f, false, k * 10.0f},
        {"his side has it in his half", 0, -10.0f, false, k * 2.0f},
        {"they have it in his zone", 1, -10.0f, false, 2.0f * -3.0f},  // the bonus time setting, not k
        {"they have it at his blue line", 1, -7.0f, false, k * 2.0f},
        {"they have it in their half", 1, 10.0f, false, k * 2.0f},
        {"loose in his zone", -1, -10.0f, false, k * 3.0f},
        {"loose in his zone, a shot under way", -1, -10.0f, true, 0.0f},
        {"loose elsewhere", -1, 5.0f, false, k * 3.0f},
        {"loose elsewhere, a shot under way", -1, 5.0f, true, k * 3.0f},
    };
    for (const Case& c : cases) {
        PuckAt(3.0f, c.puckY);
        puck->m_pTeamInControl = c.control < 0 ? nullptr : &teams[c.control];
        if (c.shotUnderWay) {
            puck->m_pShotClock->Reset(0.0f, 5.0f, 1.0f);
            puck->m_pShotClock->Start();
        } else {
            // The same puck serves each row, so a clock started by an earlier shot row has to be
            // stopped here.
            puck->m_pShotClock->Stop();
        }
        EXPECT_NEAR(RatePerSecond(50.0f), c.perSecond, 1e-3f) << c.what;
    }
}

TEST_F(GoalieMeterTest, PressedInHisZoneHisSidesShotsThisPossessionStartOver)
{
    // The count is that of the goalie's own side. The first PreThink is the control: the same
    // opponents with the puck at y = 10 leave the 7 alone.
    teams[0].m_nNumShotsThisPossession = 7;
    PuckAt(3.0f, 10.0f);
    puck->m_pTeamInControl = &teams[1];
    goalie->PreThink();
    EXPECT_EQ(teams[0].m_nNumShotsThisPossession, 7);
    PuckAt(3.0f, -10.0f);
    goalie->PreThink();
    EXPECT_EQ(teams[0].m_nNumShotsThisPossession, 0);
}

TEST_F(GoalieMeterTest, HoldingThePuckOnlyHisSkatingChangesTheMeter)
{
    PuckAt(0.0f, -22.4f);
    ASSERT_TRUE(goalie->PickupPuck(puck, false));
    // His side in control in its own half would earn 0.5 x 2 = 1 a second; with the puck in his
    // own hands that gain is left out.
    EXPECT_NEAR(RatePerSecond(50.0f), 0.0f, 1e-4f);
    goalie->SetVelocity(bVector3(0.0f, 3.0f, 0.0f));
    EXPECT_NEAR(RatePerSecond(50.0f), -3.0f, 1e-3f);
}

TEST_F(GoalieMeterTest, SkatingCostsHimHisSpeedWhateverThePlay)
{
    PuckAt(3.0f, 10.0f);
    puck->m_pTeamInControl = &teams[0];
    goalie->SetVelocity(bVector3(4.0f, 0.0f, 0.0f));
    // Rest and skating add up: 5 gained less 4 for a speed of 4 leaves +1 a second.
    EXPECT_NEAR(RatePerSecond(50.0f), 0.5f * 10.0f - 4.0f, 1e-3f);
}

TEST_F(GoalieMeterTest, TheMeterStaysBetweenEmptyAndFull)
{
    PuckAt(3.0f, 10.0f);
    puck->m_pTeamInControl = &teams[0];
    // At +5 a second, any frame longer than 0.002 s carries 99.99 past the top.
    goalie->m_fFatigueMeter = 99.99f;
    goalie->PreThink();
    EXPECT_FLOAT_EQ(goalie->m_fFatigueMeter, 100.0f);

    // Now 5 - 8 = -3 a second, which uses up 0.01 in about 0.0033 s.
    goalie->SetVelocity(bVector3(8.0f, 0.0f, 0.0f));
    goalie->m_fFatigueMeter = 0.01f;
    goalie->PreThink();
    EXPECT_FLOAT_EQ(goalie->m_fFatigueMeter, 0.0f);

    // Without a puck nothing is added, but a meter out of range comes back.
    delete puck;
    puck = nullptr;
    pPuck = nullptr;
    goalie->m_fFatigueMeter = -4.0f;
    goalie->PreThink();
    EXPECT_FLOAT_EQ(goalie->m_fFatigueMeter, 0.0f);
    // The speed of 8 set above was not reset by the test, yet 40 holds: without a puck the skating
    // cost drops out too.
    goalie->m_fFatigueMeter = 40.0f;
    goalie->PreThink();
    EXPECT_FLOAT_EQ(goalie->m_fFatigueMeter, 40.0f);
}

TEST_F(GoalieMeterTest, FullRecoveryHoldsTheMeterFull)
{
    gbFatigueFullRecover = true;
    PuckAt(3.0f, -10.0f);
    puck->m_pTeamInControl = &teams[1];
    goalie->SetVelocity(bVector3(5.0f, 0.0f, 0.0f));
    // By the ordinary rates he would lose 6 + 5 = 11 a second here; instead one PreThink fills the
    // meter.
    goalie->m_fFatigueMeter = 20.0f;
    goalie->PreThink();
    EXPECT_FLOAT_EQ(goalie->m_fFatigueMeter, 100.0f);
}

TEST_F(GoalieMeterTest, AnOutOfPositionMeterMeansNotAGoalieAnyMore)
{
    // A goalie skating out as an extra attacker keeps his meter as it is.
    PuckAt(3.0f, 10.0f);
    puck->m_pTeamInControl = &teams[0];
    goalie->m_ePosition = pExtraSkater;
    // Set beforehand to show that PreThink leaves the flag alone as well as the meter, which would
    // otherwise gain 5 a second.
    goalie->m_bIsOutofCrease = true;
    EXPECT_FLOAT_EQ(RatePerSecond(50.0f), 0.0f);
    EXPECT_TRUE(goalie->m_bIsOutofCrease);
    goalie->m_ePosition = pGoal;
}

// ------------------------------------------------------ the crease flags

TEST_F(GoalieMeterTest, TheCreaseFlagsFollowWhereHeStandsAndWhereHeIsGoing)
{
    // The home net's cage stands at (0, -24.331).
    struct Case {
        const char* what;
        float x, y;          // where he stands
        float spotX, spotY;  // where he is going
        bool out, inPosition;
    };
    // The two slot rows differ only in where he is going: 6.8 m from his spot he is out of his
    // crease, 0.5 m from it he is not, though he is in position in neither. The rows share one
    // goalie, so the flags must also clear again after being set.
    const Case cases[] = {
        {"in his crease", 0.0f, -22.8f, 0.0f, -22.8f, false, true},
        {"at the edge of the crease", 0.0f, -21.8f, 0.0f, -22.8f, false, true},
        {"out in the slot, going back", 0.0f, -16.0f, 0.0f, -22.8f, true, false},
        {"out in the slot, his spot there", 0.0f, -16.0f, 0.0f, -16.5f, false, false},
        {"beside the net", 4.0f, -23.5f, 0.0f, -22.8f, true, false},
        {"in his net", 0.0f, -24.2f, 0.0f, -22.8f, false, true},
        {"the far end", 0.0f, 20.0f, 0.0f, -22.8f, true, false},
    };
    PuckAt(0.0f, 0.0f);
    for (const Case& c : cases) {
        Put(*goalie, c.x, c.y, kUp);
        goalie->m_vDesiredXY = bVector2(c.spotX, c.spotY);
        goalie->PreThink();
        EXPECT_EQ(goalie->m_bIsOutofCrease, c.out) << c.what;
        EXPECT_EQ(goalie->m_bInPositionForSave, c.inPosition) << c.what;
        EXPECT_EQ(goalie->bCanCollideWithNet, 1) << c.what;
    }
}

// ------------------------------------------------------ turning

TEST_F(GoalieMeterTest, HeTurnsTwiceAsFarInAFrameUnlessHisStanceHoldsHisBody)
{
    tGoalie& other = *goalies[1];
    Put(*goalie, 0.0f, -22.8f, 0x0000);
    Put(other, 0.0f, 22.8f, 0x0000);
    goalie->m_aDesiredBodyDirection = other.m_aDesiredBodyDirection = kUp;
    goalie->TurnBodyToDesired(kFrame);
    // Names the base class version to bypass the goalie's own, and gives it two frames' time as
    // the measure for his one.
    other.tPerson::TurnBodyToDesired(2.0f * kFrame);
    // Without this, two goalies who never turned would pass the comparison below.
    EXPECT_NE(goalie->GetOrientationT1(), 0);
    EXPECT_EQ(goalie->GetOrientationT1(), other.GetOrientationT1());

    Put(*goalie, 0.0f, -22.8f, 0x0000);
    goalie->m_aDesiredBodyDirection = kUp;
    goalie->m_bAllowBodyRotation = false;
    goalie->TurnBodyToDesired(kFrame);
    EXPECT_EQ(goalie->GetOrientationT1(), 0);
}

TEST_F(GoalieMeterTest, ASharpTurnInPlayCostsFivePointsAQuarterTurn)
{
    struct Case {
        unsigned short want;  // from facing straight right
        tPlaySubState state;
    };
    const Case cases[] = {
        {0x4000, PSS_GAME_PLAY},   // a sharp turn
        {0x0100, PSS_GAME_PLAY},   // a small one: no cost
        {0x4000, PSS_POST_WHISTLE},  // after the whistle it is free
    };
    for (const Case& c : cases) {
        tGame::ePlaySubState = c.state;
        Put(*goalie, 0.0f, -22.8f, 0x0000);
        goalie->m_aDesiredBodyDirection = c.want;
        goalie->m_fFatigueMeter = 50.0f;
        goalie->TurnBodyToDesired(kFrame);
        // Facing starts at 0, so the new angle is the turn itself; the signed cast makes a turn
        // the other way, such as 0xFF00, count as 256 and not 65280.
        const int turn = std::abs(static_cast<int16_t>(goalie->GetOrientationT1()));
        ASSERT_GT(turn, 0);
        // The cost follows the turn made in this frame, not the one wanted. 16384 units are a
        // quarter turn, so 2048 units would cost 2048 / 16384 x 5 = 0.625, and 512 or fewer cost
        // nothing.
        const float cost = c.state == PSS_GAME_PLAY && turn > 0x200 ? static_cast<float>(turn) / 16384.0f * 5.0f : 0.0f;
        EXPECT_NEAR(goalie->m_fFatigueMeter, 50.0f - cost, 1e-4f) << c.want << " in " << c.state;
        // Makes sure the sharp row passes the threshold; otherwise the expected cost would be 0
        // and the charge would go unchecked.
        if (c.want == 0x4000 && c.state == PSS_GAME_PLAY) {
            EXPECT_GT(turn, 0x200);
        }
    }
    // The play state is static and the last row leaves it after the whistle, so it is put back for
    // later tests.
    tGame::ePlaySubState = PSS_GAME_PLAY;
}

TEST_F(GoalieMeterTest, ATurnMayLeaveTheMeterBelowEmptyUntilTheNextFrameBringsItBack)
{
    PuckAt(3.0f, 10.0f);
    Put(*goalie, 0.0f, -22.8f, 0x0000);
    goalie->m_aDesiredBodyDirection = kUp;
    // Any turn of more than about 655 units costs over 0.2, enough to take this meter below zero.
    goalie->m_fFatigueMeter = 0.2f;
    goalie->TurnBodyToDesired(kFrame);
    EXPECT_LT(goalie->m_fFatigueMeter, 0.0f);
    goalie->PreThink();
    EXPECT_GE(goalie->m_fFatigueMeter, 0.0f);
    // The bound leaves room for one frame's rest on top of empty: at 5 a second, 0.1 is 0.02 s
    // worth.
    EXPECT_LT(goalie->m_fFatigueMeter, 0.1f);
}

}  // namespace
