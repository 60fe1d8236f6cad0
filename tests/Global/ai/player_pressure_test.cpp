// The pressure a player feels from the opposing skaters and the attacking
// situation he is in, worked out from where everybody stands on the real
// rink through the match's position table.
#include <cmath>
#include <memory>

#include "Global/src/ai/player.h"
#include "Global/src/monitor/GameMonitor.h"
#include "Global/src/zones/PositionTable.h"
#include "tests/Global/ai/SceneFixture.h"

namespace {

using aitest::Scene;
using aitest::SceneFixture;

constexpr unsigned short kUp = 0x4000;    // facing +y
constexpr unsigned short kDown = 0xC000;  // facing -y

constexpr unsigned short Turned(unsigned short a, int by) { return static_cast<unsigned short>(a + by); }

class PlayerPressureTest : public SceneFixture {
protected:
    // Two skaters a side, everybody parked far from the action: the home
    // pair deep in their own end, the away pair deep in theirs.
    Scene& Parked()
    {
        Scene& s = Build(2);
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < 2; ++i)
                Put(*s.skaters[side][i], -8.0f + 16.0f * static_cast<float>(i), side == 0 ? -15.0f : 15.0f,
                    side == 0 ? kUp : kDown);
        return s;
    }
    static void Put(tPlayer& p, float x, float y, unsigned short facing = kUp)
    {
        Scene::Place(p, x, y, facing, ANM_STAND);
    }
    // The table's answers are fresh once the match step moves on a cycle.
    static void Settle() { ++tPositionTable::VectorCacheCycle; }
};

// An opponent straight ahead of the player, who stands at the origin.
struct PressureCase {
    const char* what;
    float r;                 // how far ahead
    float approach;          // the opponent's speed towards him
    unsigned short mine;     // the player's body direction
    unsigned short theirs;   // the opponent's body direction
    bool opponentDown;
    float expected;
};

TEST_F(PlayerPressureTest, ScorePressureOfOneOpponent)
{
    const PressureCase cases[] = {
        {"out of range", 12.0f, 5.0f, kUp, kDown, false, 99.0f},
        {"just in range, standing", 11.99f, 0.0f, kUp, kDown, false, 1.5f * 11.99f},
        {"approaching at 1 m/s", 11.9f, 1.0f, kUp, kDown, false, 11.9f - 0.28f},
        {"approaching at 0.3 m/s is standing", 11.9f, 0.3f, kUp, kDown, false, 17.85f},
        {"backing off", 6.0f, -2.0f, kUp, kDown, false, 9.0f},
        {"rushing in closes to the floor", 2.0f, 10.0f, kUp, kDown, false, 0.9f},
        {"right on him", 0.5f, 0.0f, kUp, kDown, false, 0.9f},
        {"he looks 0x4800 away: still seen", 4.0f, 0.0f, Turned(kUp, 0x4800), kDown, false, 6.0f},
        {"he looks 0x4801 away: from behind", 4.0f, 0.0f, Turned(kUp, 0x4801), kDown, false, 18.0f},
        {"the other way round: from behind", 4.0f, 0.0f, Turned(kUp, -0x4801), kDown, false,
         18.0f},
        {"opponent turned 0x4000: still facing", 4.0f, 0.0f, kUp, Turned(kDown, 0x4000), false, 6.0f},
        {"opponent turned 0x4001: not facing", 4.0f, 0.0f, kUp, Turned(kDown, 0x4001), false, 12.0f},
        {"opponent down close by", 1.0f, 0.0f, kUp, kDown, true, 7.5f},
        {"opponent down farther", 4.0f, 0.0f, kUp, kDown, true, 15.0f},
        {"behind, turned away and down", 1.0f, 0.0f, kDown, kUp, true, 22.5f},
    };
    for (const PressureCase& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Parked();
        tPlayer& me = *s.skaters[0][0];
        tPlayer& them = *s.skaters[1][0];
        Put(me, 0.0f, 0.0f, c.mine);
        Put(them, 0.0f, c.r, c.theirs);
        them.SetVelocity(bVector3(0.0f, -c.approach, 0.0f));
        if (c.opponentDown)
            them.m_eCurrentAction = A_FALLDOWN;
        Settle();
        EXPECT_NEAR(me.ScorePressure(&them), c.expected, 1e-4f);
    }
}

TEST_F(PlayerPressureTest, PressureCountsMyOwnMovementTowardsHim)
{
    Scene& s = Parked();
    tPlayer& me = *s.skaters[0][0];
    tPlayer& them = *s.skaters[1][0];
    Put(me, 0.0f, 0.0f, kUp);
    Put(them, 0.0f, 10.0f, kDown);
    me.SetVelocity(bVector3(0.0f, 2.0f, 0.0f));
    Settle();
    EXPECT_NEAR(me.ScorePressure(&them), 10.0f - 2.0f * 0.28f, 1e-4f);
}

TEST_F(PlayerPressureTest, AnOpponentOutsideThePositionTablePressesNobody)
{
    Scene& s = Parked();
    tPlayer& me = *s.skaters[0][0];
    tPlayer& them = *s.skaters[1][0];
    Put(me, 0.0f, 0.0f, kUp);
    Put(them, 0.0f, 2.0f, kDown);
    Settle();
    ASSERT_NEAR(me.ScorePressure(&them), 3.0f, 1e-4f);
    pVtab->UnregisterObject(them.m_VThandle);
    Settle();
    EXPECT_EQ(me.ScorePressure(&them), 99.0f);
}

struct CalcCase {
    const char* what;
    int opponentsOnIce;
    bool noOpponent;  // the side has nobody to play against
    float expected;
};

TEST_F(PlayerPressureTest, CalcPressureKeepsTheSmallestOverTheSkatersOnTheIce)
{
    // The away goalie in his crease is 2.5 m behind the player: never counted.
    const CalcCase cases[] = {
        {"both skaters", 2, false, 3.0f},      // 2 m, standing: 1.5 x 2
        {"only the first on the ice", 1, false, 6.0f},  // 4 m: 1.5 x 4
        {"no opposing skater", 0, false, 98.0f},
        {"no opponent: his own side, not himself", 2, true, 12.0f},  // 1.5 x 8
    };
    for (const CalcCase& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Parked();
        tPlayer& me = *s.skaters[0][0];
        Put(me, 0.0f, 20.0f, kUp);
        Put(*s.skaters[1][0], 0.0f, 16.0f, kUp);  // behind him but facing him
        Put(*s.skaters[1][1], 0.0f, 18.0f, kUp);
        Put(*s.skaters[0][1], 0.0f, 12.0f, kUp);  // 8 m ahead of him, facing him
        me.m_aCurrentBodyDirection = kDown;       // he faces them all
        s.teams[1].m_nNumOnIceSkaters = c.opponentsOnIce;
        if (c.noOpponent)
            s.teams[0].m_pOtherTeam = nullptr;
        Settle();
        gfRealTime = 12.5f;
        me.m_nPressure = -1.0f;
        me.CalcPressure();
        EXPECT_NEAR(me.m_nPressure, c.expected, 1e-4f);
        EXPECT_EQ(me.m_fLastPCalc, 12.5f);
    }
}

TEST_F(PlayerPressureTest, NobodyInRangeStores98)
{
    Scene& s = Parked();
    tPlayer& me = *s.skaters[0][0];
    Put(me, 0.0f, 0.0f, kUp);
    Settle();
    me.CalcPressure();
    EXPECT_EQ(me.m_nPressure, 98.0f);
}

// Where a player stands relative to the net he attacks.
bVector2 FromNet(const tNet* net, unsigned short angle, float r)
{
    const bVector2& at = const_cast<tNet*>(net)->GetPositionVector2();
    const float rad = static_cast<float>(angle) * 6.2831853f / 65536.0f;
    return bVector2(at.x + r * std::cos(rad), at.y + r * std::sin(rad));
}

TEST_F(PlayerPressureTest, SituationAtTheGoalLineEdge)
{
    const float edge = tNet::GOAL_LINE_Y - gInFrontGoalLineOffset;
    struct Case {
        int side;
        float y;  // in his attacking direction
        tPlayerSituation expected;
    } const cases[] = {
        {0, edge, PSIT_IN_FRONT_ALONE}, {0, 23.6f, PSIT_NONE},
        {1, edge, PSIT_IN_FRONT_ALONE}, {1, 23.6f, PSIT_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " y " << c.y);
        Scene& s = Parked();
        tPlayer& me = *s.skaters[c.side][0];
        Put(me, 3.0f, c.y * static_cast<float>(s.teams[c.side].m_nDirection));
        Settle();
        EXPECT_EQ(me.GetSituation(), c.expected);
    }
}

TEST_F(PlayerPressureTest, NothingDuringAShootoutOrWithoutOpposingSkaters)
{
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        Scene& s = Parked();
        tPlayer& me = *s.skaters[0][0];
        const bVector2 spot = FromNet(pPositiveNet, 0xC000, 4.0f);
        Put(me, spot.x, spot.y);
        if (variant == 0)
            tGame::ePlaySubState = PSS_SHOOTOUT;
        else
            s.teams[1].m_nNumOnIceSkaters = 0;
        Settle();
        EXPECT_EQ(me.GetSituation(), PSIT_NONE);
        tGame::ePlaySubState = PSS_GAME_PLAY;
        Settle();
        if (variant == 0) {
            EXPECT_EQ(me.GetSituation(), PSIT_IN_FRONT_ALONE);
        }
    }
}

TEST_F(PlayerPressureTest, InFrontOfTheNet)
{
    struct Case {
        const char* what;
        int side;
        unsigned short angle;  // from the attacked net to him
        float r;
        bool opponentBeside;   // an opposing skater 1 m from him
        tPlayerSituation expected;
    } const cases[] = {
        {"straight out, alone", 0, 0xC000, 4.0f, false, PSIT_IN_FRONT_ALONE},
        {"straight out, marked", 0, 0xC000, 4.0f, true, PSIT_IN_FRONT},
        {"too far out", 0, 0xC000, 6.1f, false, PSIT_NONE},
        {"wide on the +x side", 0, 0xF000, 5.0f, false, PSIT_IN_FRONT_ALONE},
        {"wide on the -x side: the excluded cone", 0, 0x9000, 5.0f, false, PSIT_NONE},
        {"just outside the cone", 0, 0xA400, 5.0f, false, PSIT_IN_FRONT_ALONE},
        {"away side straight out", 1, 0x4000, 4.0f, false, PSIT_IN_FRONT_ALONE},
        {"away side, -x cone", 1, 0x7000, 5.0f, false, PSIT_NONE},
        {"away side, +x side", 1, 0x1000, 5.0f, true, PSIT_IN_FRONT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Parked();
        s.puck->m_pOffensiveZonePossessionClock->counter = 10.0f;
        tPlayer& me = *s.skaters[c.side][0];
        const tNet* net = me.GetTheirNet();
        const bVector2 spot = FromNet(net, c.angle, c.r);
        Put(me, spot.x, spot.y);
        if (c.opponentBeside) {
            // Nearer the net than he is, so it is no breakaway either.
            const bVector2 mark = FromNet(net, c.angle, c.r - 1.0f);
            Put(*s.skaters[1 - c.side][0], mark.x, mark.y);
        }
        Settle();
        EXPECT_EQ(me.GetSituation(), c.expected);
    }
}

TEST_F(PlayerPressureTest, Breakaway)
{
    struct Case {
        const char* what;
        float x, y;             // him, attacking +y
        float ox, oy;           // the nearer opposing skater
        int monitor;            // what the match monitor holds
        tPlayerSituation expected;
    } const cases[] = {
        {"clear in the neutral zone", 0.0f, 10.0f, 4.0f, 8.0f, PSIT_NONE, PSIT_BREAKAWAY},
        {"a defender within 2 m of his lead", 0.0f, 10.0f, 0.0f, 9.0f, PSIT_NONE, PSIT_NONE},
        {"clear but deep at the side", 8.0f, 17.5f, 0.0f, 0.0f, PSIT_NONE, PSIT_NONE},
        {"deep at the side, already a breakaway", 8.0f, 17.5f, 0.0f, 0.0f, PSIT_BREAKAWAY, PSIT_BREAKAWAY},
        {"reached the net", 0.0f, 18.5f, 0.0f, 0.0f, PSIT_NONE, PSIT_IN_FRONT_ALONE},
        {"reached the net, already a breakaway", 0.0f, 18.5f, 0.0f, 0.0f, PSIT_BREAKAWAY, PSIT_BREAKAWAY},
        {"reached the net, caught up", 0.0f, 18.5f, 1.0f, 17.0f, PSIT_BREAKAWAY, PSIT_IN_FRONT_ALONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Parked();
        s.puck->m_pOffensiveZonePossessionClock->counter = 10.0f;
        tGameMonitor monitor;
        monitor.mCurrentSituation = c.monitor;
        tPlayer& me = *s.skaters[0][0];
        Put(me, c.x, c.y);
        Put(*s.skaters[1][0], c.ox, c.oy, kDown);
        Put(*s.skaters[1][1], 0.0f, -20.0f, kDown);
        Settle();
        EXPECT_EQ(me.GetSituation(), c.expected);
    }
}

TEST_F(PlayerPressureTest, BreakawaysStartOnlyBeyondTheTunedNetDistance)
{
    // On the ice as drawn, |y| < 17 already keeps a skater beyond 6.4 m of
    // the net; a longer tuned distance shows the test reads its own value.
    const float saved = gBreakAwayNetDistance;
    struct Case {
        float netDistance;
        tPlayerSituation expected;
    } const cases[] = {{gBreakAwayNetDistance, PSIT_BREAKAWAY}, {10.0f, PSIT_NONE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.netDistance);
        Scene& s = Parked();
        s.puck->m_pOffensiveZonePossessionClock->counter = 10.0f;
        tPlayer& me = *s.skaters[0][0];
        Put(me, 0.0f, 15.0f);  // 9.3 m from the net
        gBreakAwayNetDistance = c.netDistance;
        Settle();
        EXPECT_EQ(me.GetSituation(), c.expected);
        gBreakAwayNetDistance = saved;
    }
}

TEST_F(PlayerPressureTest, TwoOnOne)
{
    // He is at (-3, 5) going for the +y net; the first defender is ahead of
    // him, the second and his partner are placed per case.
    struct Case {
        const char* what;
        float zoneTime;       // the puck's offensive-zone possession clock
        float sx, sy;         // the second defender
        float tx, ty;         // his partner
        int partners, defenders;  // skaters on the ice
        tPlayerSituation expected;
    } const cases[] = {
        {"two on one", 1.0f, 0.0f, 2.0f, 4.0f, 6.0f, 2, 2, PSIT_2ON1},
        {"possession too long", 5.0f, 0.0f, 2.0f, 4.0f, 6.0f, 2, 2, PSIT_NONE},
        {"second defender nearer the net than him", 1.0f, 0.0f, 6.0f, 4.0f, 8.0f, 2, 2, PSIT_NONE},
        {"second defender nearer the net than the partner", 1.0f, 0.0f, 2.0f, 12.0f, 2.0f, 2, 2, PSIT_NONE},
        {"partner level with the defender's y", 1.0f, 0.0f, -1.0f, 8.0f, 1.0f, 2, 2, PSIT_NONE},
        {"partner just past it", 1.0f, 0.0f, -1.0f, 8.0f, 1.5f, 2, 2, PSIT_2ON1},
        {"no partner on the ice", 1.0f, 0.0f, 2.0f, 4.0f, 6.0f, 1, 2, PSIT_NONE},
        {"one defender only", 1.0f, 0.0f, 2.0f, 4.0f, 6.0f, 2, 1, PSIT_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Parked();
        s.puck->m_pOffensiveZonePossessionClock->counter = c.zoneTime;
        tPlayer& me = *s.skaters[0][0];
        Put(me, -3.0f, 5.0f);
        Put(*s.skaters[1][0], 3.0f, 8.0f, kDown);
        Put(*s.skaters[1][1], c.sx, c.sy, kDown);
        Put(*s.skaters[0][1], c.tx, c.ty);
        s.teams[0].m_nNumOnIceSkaters = c.partners;
        s.teams[1].m_nNumOnIceSkaters = c.defenders;
        Settle();
        EXPECT_EQ(me.GetSituation(), c.expected);
    }
}

TEST_F(PlayerPressureTest, CarryThroughTheCentre)
{
    struct Case {
        const char* what;
        int side;
        float y;      // in his attacking direction
        float speed;  // along his attacking direction
        bool carrying;
        tPlayerSituation expected;
    } const cases[] = {
        {"carrying forward", 0, 1.0f, 3.0f, true, PSIT_CARRY_THROUGH_CENTER},
        {"away side carrying forward", 1, 1.0f, 3.0f, true, PSIT_CARRY_THROUGH_CENTER},
        {"carrying back", 0, 1.0f, -3.0f, true, PSIT_NONE},
        {"standing", 0, 1.0f, 0.0f, true, PSIT_NONE},
        {"past the band", 0, 2.5f, 3.0f, true, PSIT_NONE},
        {"before the band", 0, -2.5f, 3.0f, true, PSIT_NONE},
        {"without the puck", 0, 1.0f, 3.0f, false, PSIT_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Parked();
        s.puck->m_pOffensiveZonePossessionClock->counter = 10.0f;
        const float d = static_cast<float>(s.teams[c.side].m_nDirection);
        tPlayer& me = *s.skaters[c.side][0];
        Put(me, 0.0f, c.y * d, c.side == 0 ? kUp : kDown);
        // A defender between him and the net: no breakaway.
        Put(*s.skaters[1 - c.side][0], 3.0f, 3.0f * d, c.side == 0 ? kDown : kUp);
        me.SetVelocity(bVector3(0.0f, c.speed * d, 0.0f));
        if (c.carrying) {
            s.puck->SetOwner(&me);
            ASSERT_TRUE(me.HasPuck());
        }
        Settle();
        EXPECT_EQ(me.GetSituation(), c.expected);
    }
}

}  // namespace
