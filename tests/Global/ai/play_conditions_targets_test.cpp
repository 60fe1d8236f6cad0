// What a play's targets are on the ice: the position a role names, the
// order in which a set of targets is taken apart, the player, place, speed
// and zone of a target for either side, and the ratings the conditions read.
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/net.h"
#include "tests/Global/ai/play_conditions_fixture.h"

namespace {

using aitest::PlayConditionFixture;

class PlayTargetTest : public PlayConditionFixture {
protected:
    static bVector2 Planar(tPlayer& p)
    {
        const bVector4& at = p.Current().a.v4Position;
        return bVector2(at.x, at.y);
    }
    static void ExpectAt(const bVector2& got, const bVector2& want)
    {
        EXPECT_FLOAT_EQ(got.x, want.x);
        EXPECT_FLOAT_EQ(got.y, want.y);
    }
    tTeam& Home() { return scene->teams[0]; }
    tTeam& Away() { return scene->teams[1]; }
};

TEST_F(PlayTargetTest, Target2PosNamesTheRoles)
{
    Staged();
    struct Row {
        uint32_t target;
        tPosition position;
    };
    const Row rows[] = {
        {TG_CENTRE, pCentre},       {TG_LEFTDEFENSE, pLeftDef}, {TG_RIGHTDEFENSE, pRightDef},
        {TG_LEFTWINGER, pLeftWing}, {TG_RIGHTWINGER, pRightWing}, {TG_GOALIE, pGoal},
        {TG_EXTRASKATER, pExtraSkater}, {TG_PUCK, pInvalid},    {TG_NET, pInvalid},
        {TG_INVALID, pInvalid},     {TG_CENTRE | TG_LEFTWINGER, pInvalid}, {TG_CARRIER, pInvalid},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.target);
        EXPECT_EQ(tPlayEngine::Target2Pos(r.target), r.position);
    }
    Carry(Skater(1, pRightWing));
    EXPECT_EQ(tPlayEngine::Target2Pos(TG_CARRIER), pRightWing);
    Carry(Goalie(0));
    EXPECT_EQ(tPlayEngine::Target2Pos(TG_CARRIER), pInvalid);
}

TEST_F(PlayTargetTest, SingleTargetsComeSkatersFirstAndTheGoalieLast)
{
    Staged();
    Carry(Skater(0, pLeftWing));
    struct Row {
        uint32_t bits;
        uint32_t first;
    };
    const Row rows[] = {
        {0x7F | TG_CARRIER | TG_PUCK | TG_NET, TG_CENTRE},
        {TG_GOALIE | TG_LEFTWINGER | TG_RIGHTWINGER, TG_LEFTWINGER},
        {TG_GOALIE | TG_RIGHTWINGER | TG_LEFTDEFENSE, TG_RIGHTWINGER},
        {TG_GOALIE | TG_RIGHTDEFENSE | TG_LEFTDEFENSE, TG_LEFTDEFENSE},
        {TG_GOALIE | TG_EXTRASKATER | TG_RIGHTDEFENSE, TG_RIGHTDEFENSE},
        {TG_GOALIE | TG_CARRIER | TG_EXTRASKATER, TG_EXTRASKATER},
        {TG_GOALIE | TG_PUCK | TG_CARRIER, TG_CARRIER},
        {TG_GOALIE | TG_NET | TG_PUCK, TG_PUCK},
        {TG_GOALIE | TG_NET, TG_NET},
        {TG_GOALIE | TG_OPPONENT | TG_NOTCARRIER, TG_GOALIE},
        {TG_OPPONENT | TG_NOTCARRIER, 0},
        {0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.bits);
        EXPECT_EQ(tPlayEngine::GetSingleTarget(r.bits), r.first);
    }
    // A goalie with the puck is no carrier: the list ends there.
    Carry(Goalie(1));
    EXPECT_EQ(tPlayEngine::GetSingleTarget(TG_CARRIER | TG_PUCK | TG_GOALIE), 0u);
    EXPECT_EQ(tPlayEngine::GetSingleTarget(TG_PUCK | TG_GOALIE), static_cast<uint32_t>(TG_PUCK));
}

TEST_F(PlayTargetTest, PlayerFromTarget)
{
    Staged();
    EXPECT_EQ(Home().GetPlayerFromTarget(TG_CENTRE), &Skater(0, pCentre));
    EXPECT_EQ(Away().GetPlayerFromTarget(TG_RIGHTDEFENSE), &Skater(1, pRightDef));
    EXPECT_EQ(Home().GetPlayerFromTarget(TG_CENTRE | TG_OPPONENT), &Skater(0, pCentre));
    EXPECT_EQ(Home().GetPlayerFromTarget(TG_GOALIE), &Goalie(0));
    EXPECT_EQ(Home().GetPlayerFromTarget(TG_EXTRASKATER), nullptr);
    EXPECT_EQ(Home().GetPlayerFromTarget(TG_PUCK), nullptr);
    EXPECT_EQ(Home().GetPlayerFromTarget(TG_CARRIER), nullptr);

    // The carrier is the carrier whichever side asks.
    Carry(Skater(1, pLeftWing));
    EXPECT_EQ(Home().GetPlayerFromTarget(TG_CARRIER), &Skater(1, pLeftWing));
    EXPECT_EQ(Away().GetPlayerFromTarget(TG_CARRIER | TG_OPPONENT), &Skater(1, pLeftWing));
    Carry(Goalie(0));
    EXPECT_EQ(Home().GetPlayerFromTarget(TG_CARRIER), nullptr);

    // Only those on the ice fill a role.
    Home().m_nNumOnIcePlayers = 1;
    EXPECT_EQ(Home().GetPlayerFromTarget(TG_LEFTDEFENSE), nullptr);
    EXPECT_EQ(Home().GetPlayerFromTarget(TG_CENTRE), &Skater(0, pCentre));
    Home().m_nNumOnIcePlayers = kSkaters + 1;
}

TEST_F(PlayTargetTest, PositionOfATarget)
{
    Staged();
    tPlayEngine& e = *pPlayEngine;
    LayPuck(1.0f, 2.0f);
    ExpectAt(e.GetPositionFromTarget(TG_PUCK, &Home()), bVector2(1.0f, 2.0f));
    ExpectAt(e.GetPositionFromTarget(TG_CARRIER, &Home()), bVector2(1.0f, 2.0f));
    ExpectAt(e.GetPositionFromTarget(TG_CENTRE, &Away()), Planar(Skater(1, pCentre)));
    ExpectAt(e.GetPositionFromTarget(TG_EXTRASKATER, &Home()), bVector2(0.0f, 0.0f));
    ExpectAt(e.GetPositionFromTarget(TG_INVALID, &Home()), bVector2(0.0f, 0.0f));

    // The side's own net: home defends the -y end, away the +y end.
    EXPECT_LT(e.GetPositionFromTarget(TG_NET, &Home()).y, -20.0f);
    EXPECT_GT(e.GetPositionFromTarget(TG_NET, &Away()).y, 20.0f);

    // A carried puck is where its carrier stands, not on his stick.
    tPlayer& carrier = Skater(0, pRightWing);
    Carry(carrier);
    ExpectAt(e.GetPositionFromTarget(TG_PUCK, &Away()), Planar(carrier));
    ExpectAt(e.GetPositionFromTarget(TG_CARRIER, &Away()), Planar(carrier));

    // A pass under way is where its receiver is.
    Staged();
    tPlayer& receiver = Skater(0, pLeftWing);
    PassTo(receiver);
    ExpectAt(e.GetPositionFromTarget(TG_PUCK, &Home()), Planar(receiver));
}

TEST_F(PlayTargetTest, VelocityOfATarget)
{
    Staged();
    tPlayEngine& e = *pPlayEngine;
    LayPuck(0.0f, 0.0f, 3.0f, -4.0f);
    ExpectAt(e.GetVelocity2FromTarget(TG_PUCK, &Home()), bVector2(3.0f, -4.0f));
    ExpectAt(e.GetVelocity2FromTarget(TG_CARRIER, &Home()), bVector2(3.0f, -4.0f));
    ExpectAt(e.GetVelocity2FromTarget(TG_NET, &Home()), bVector2(0.0f, 0.0f));

    Move(Skater(1, pLeftDef), 1.5f, 2.5f);
    ExpectAt(e.GetVelocity2FromTarget(TG_LEFTDEFENSE, &Away()), bVector2(1.5f, 2.5f));
    Move(Goalie(0), -1.0f, 0.0f);
    ExpectAt(e.GetVelocity2FromTarget(TG_GOALIE, &Home()), bVector2(-1.0f, 0.0f));

    // An extra skater reads as standing even while he skates.
    tPlayer& extra = Skater(0, pRightWing);
    extra.m_ePosition = pExtraSkater;
    Move(extra, 4.0f, 4.0f);
    ExpectAt(e.GetVelocity2FromTarget(TG_EXTRASKATER, &Home()), bVector2(0.0f, 0.0f));

    Carry(Skater(0, pCentre));
    Move(Skater(0, pCentre), 0.0f, 6.0f);
    ExpectAt(e.GetVelocity2FromTarget(TG_CARRIER, &Away()), bVector2(0.0f, 6.0f));
}

// Every zone comes out in the frame of the side running the playbook,
// whichever end it attacks and whichever side the target plays for.
TEST_F(PlayTargetTest, ZonesInThePlaybookSidesFrame)
{
    struct Row {
        const char* what;
        int playbookSide;
        int targetSide;
        uint32_t target;
        float x, y;  // where the target stands
        int zone;
    };
    const Row rows[] = {
        // (-2, 25): zone 29 of the rink, behind the +y goal line, left of centre.
        {"home, own player", 0, 0, TG_CENTRE, -2.0f, 25.0f, 29},
        {"away, own player", 1, 1, TG_CENTRE, -2.0f, 25.0f, 2},
        {"home, the other side's player", 0, 1, TG_CENTRE, -2.0f, 25.0f, 29},
        {"away, the other side's player", 1, 0, TG_CENTRE, -2.0f, 25.0f, 2},
        // (5, -10): zone 11 of the rink.
        {"home, own winger", 0, 0, TG_RIGHTWINGER, 5.0f, -10.0f, 11},
        {"away, the other side's winger", 1, 0, TG_RIGHTWINGER, 5.0f, -10.0f, 20},
        {"away, own winger", 1, 1, TG_RIGHTWINGER, 5.0f, -10.0f, 20},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Staged(r.playbookSide);
        tPlayer& p = *scene->teams[r.targetSide].GetPlayerFromTarget(r.target);
        Put(p, r.x, r.y);
        EXPECT_EQ(pPlayEngine->GetZoneFromTarget(r.target, &scene->teams[r.targetSide]), r.zone);
    }
}

TEST_F(PlayTargetTest, ZonesOfThePuckAndOfNothing)
{
    Staged(1);
    tPlayEngine& e = *pPlayEngine;
    // The loose puck's own zone (18 at centre ice), seen by away.
    pPuck->m_nZone = 18;
    EXPECT_EQ(e.GetZoneFromTarget(TG_PUCK, &Away()), 13);
    EXPECT_EQ(e.GetZoneFromTarget(TG_CARRIER, &Away()), 13);
    // Carried, the carrier's zone: (-5, -25) is zone 0 of the rink.
    tPlayer& carrier = Skater(0, pLeftDef);
    Put(carrier, -5.0f, -25.0f);
    Carry(carrier);
    EXPECT_EQ(e.GetZoneFromTarget(TG_PUCK, &Home()), 31);
    EXPECT_EQ(e.GetZoneFromTarget(TG_CARRIER, &Away()), 31);
    // A target with no zone of its own stands in a fixed corner: zone 0
    // of the asking side, 31 of the other, turned like any zone.
    EXPECT_EQ(e.GetZoneFromTarget(TG_NET, &Away()), 31);
    EXPECT_EQ(e.GetZoneFromTarget(TG_EXTRASKATER, &Home()), 0);
    RunFor(0);
    EXPECT_EQ(e.GetZoneFromTarget(TG_NET, &Home()), 0);
    EXPECT_EQ(e.GetZoneFromTarget(TG_NET, &Away()), 31);
}

TEST_F(PlayTargetTest, AttributesOfARecord)
{
    tFEPlayer r = {};
    r.overall = 81;
    r.speed[0] = 72;
    r.speed[1] = 1;
    r.balance[0] = 63;
    r.passing[0] = 54;
    r.checking[0] = 45;
    r.stamina[0] = 99;
    r.aggressive[0] = 36;
    r.shooting[0] = 27;
    const int expected[] = {81, 72, 63, 54, 45, 0, 36, 27, 0, 0};
    for (int selector = 0; selector < 10; ++selector) {
        SCOPED_TRACE(selector);
        EXPECT_EQ(tPlayEngine::GetAttribute(r, selector), expected[selector]);
    }
    EXPECT_EQ(tPlayEngine::GetAttribute(r, -1), 0);
    EXPECT_EQ(tPlayEngine::GetAttribute(r, 255), 0);
}

// A rink without goals has no net to stand anywhere: the net reads as the
// origin and no condition finds it.
TEST_F(PlayTargetTest, WithoutNetsTheNetIsNowhere)
{
    Staged();
    tNet* const saved[2] = {pPositiveNet, pNegativeNet};
    pPositiveNet = pNegativeNet = nullptr;
    ExpectAt(pPlayEngine->GetPositionFromTarget(TG_NET, &Home()), bVector2(0.0f, 0.0f));
    EXPECT_FALSE(Holds(Condition(3, TG_NET)));
    EXPECT_FALSE(Holds(Condition(45, TG_PUCK, TG_NET)));
    EXPECT_FALSE(Holds(Condition(46, TG_PUCK, TG_NET)));
    pPositiveNet = saved[0];
    pNegativeNet = saved[1];
    EXPECT_TRUE(Holds(Condition(46, TG_PUCK, TG_NET)));
}

}  // namespace
