// The conditions over several targets (zones and radii): which targets
// they try, which pass, and which players they hand to the scratch list the
// play engine gives its roles from.
#include <vector>

#include "Global/src/ai/aipuck.h"
#include "tests/Global/ai/play_conditions_fixture.h"

namespace {

using aitest::PlayConditionFixture;

constexpr uint16_t C = TG_CENTRE, LW = TG_LEFTWINGER, RW = TG_RIGHTWINGER, LD = TG_LEFTDEFENSE,
                   RD = TG_RIGHTDEFENSE, G = TG_GOALIE, OPP = TG_OPPONENT;
constexpr uint16_t FIVE = C | LW | RW | LD | RD;

// Zone bits of whole rows, in the frame of a side attacking towards +y.
constexpr uint32_t Rows(int first, int last)
{
    uint32_t bits = 0;
    for (int row = first; row <= last; ++row)
        bits |= 0xFu << (4 * row);
    return bits;
}
constexpr uint32_t kAttackingHalf = Rows(4, 7);

class PlayMatchingTest : public PlayConditionFixture {
protected:
    static tCondition Zone(uint16_t src, uint32_t zones)
    {
        tCondition c = Condition(0, src);
        c.zbArea = zones;
        return c;
    }
    static tCondition Radius(uint8_t type, uint16_t src, uint16_t dst, float radius, float x = 0.0f, float y = 0.0f)
    {
        tCondition c = Condition(type, src, dst);
        c.fHotSpotRadius = radius;
        c.v2BestSpot = bVector2(x, y);
        return c;
    }
    tSkater& H(tPosition p) { return Skater(0, p); }
    tSkater& A(tPosition p) { return Skater(1, p); }
};

// The same zone bits mean the same place relative to the side's attack,
// whichever end it attacks and whichever side the target plays for.
TEST_F(PlayMatchingTest, ZonesFromBothEnds)
{
    const uint32_t behindTheirNetLeft = 1u << 29;  // row 7, column 1
    const uint32_t behindOwnNetRight = 1u << 2;    // row 0, column 2
    struct Row {
        const char* what;
        int playbookSide;
        tCondition condition;
        int standingSide;
        float x, y;
        bool expected;
    };
    const Row rows[] = {
        {"home attacker behind the +y net", 0, Zone(C, behindTheirNetLeft), 0, -2.0f, 25.0f, true},
        {"away attacker behind the -y net", 1, Zone(C, behindTheirNetLeft), 1, 2.0f, -25.0f, true},
        {"away's spot is home's own end", 0, Zone(C, behindTheirNetLeft), 0, 2.0f, -25.0f, false},
        {"home's spot is away's own end", 1, Zone(C, behindTheirNetLeft), 1, -2.0f, 25.0f, false},
        {"home sees the away centre behind home's net", 0, Zone(C | OPP, behindOwnNetRight), 1, 2.0f, -25.0f, true},
        {"away sees the home centre behind away's net", 1, Zone(C | OPP, behindOwnNetRight), 0, -2.0f, 25.0f, true},
        {"the other column is another zone", 1, Zone(C | OPP, behindOwnNetRight), 0, 2.0f, 25.0f, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Staged(r.playbookSide);
        Put(Skater(r.standingSide, pCentre), r.x, r.y);
        EXPECT_EQ(Holds(r.condition), r.expected);
    }
}

TEST_F(PlayMatchingTest, ZoneOfThePuckMatchesNobody)
{
    Staged();
    UnderConstraint(C);
    LayPuck(0.0f, 10.0f);
    pPuck->m_nZone = 22;  // row 5, column 2
    EXPECT_TRUE(Holds(Zone(TG_PUCK, 1u << 22)));
    EXPECT_FALSE(Holds(Zone(TG_PUCK, 1u << 18)));
    EXPECT_TRUE(Matched().empty());
}

// Once one target has passed, every later player is matched too, passing
// or not; the ones before stay out.
TEST_F(PlayMatchingTest, LaterTargetsJoinOnceOneHasPassed)
{
    Staged();
    UnderConstraint(C);
    Put(H(pCentre), -8.0f, -5.0f);
    Put(H(pLeftWing), -4.0f, 5.0f);  // the first in the attacking half
    Put(H(pRightWing), 0.0f, -5.0f);
    Put(H(pLeftDef), 4.0f, 10.0f);
    Put(H(pRightDef), 8.0f, -5.0f);
    EXPECT_TRUE(Holds(Zone(FIVE, kAttackingHalf)));
    EXPECT_EQ(Matched(), (std::vector<tPlayer*>{&H(pLeftWing), &H(pRightWing), &H(pLeftDef), &H(pRightDef)}));

    // Asked again, nobody joins twice.
    EXPECT_TRUE(Holds(Zone(FIVE, kAttackingHalf)));
    EXPECT_EQ(Matched().size(), 4u);
}

TEST_F(PlayMatchingTest, NoRoleNoGoalieAndNoOpponentsAreMatched)
{
    struct Row {
        const char* what;
        uint16_t setTarget;
        uint16_t src;
        std::vector<int> matchedSlots;  // home slots; 5 the goalie
    };
    const Row rows[] = {
        {"the constraint names no role", 0, FIVE, {}},
        {"it names only the puck", TG_PUCK, FIVE, {}},
        {"a role: the skaters in target order", RW, FIVE, {0, 3, 4, 1, 2}},
        {"the goalie passes but never takes a role", LD, C | G, {0}},
        {"the other side's players never take ours", C, FIVE | OPP, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Staged();
        UnderConstraint(r.setTarget);
        // Everybody in the home half, which is the attacking half for away.
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < kSkaters; ++i)
                Put(Skater(side, static_cast<tPosition>(i)), -10.0f + 5.0f * static_cast<float>(i), -5.0f);
        Put(Goalie(0), 0.0f, -20.0f);
        const uint32_t zones = (r.src & OPP) != 0 ? Rows(0, 7) : Rows(0, 3);
        EXPECT_TRUE(Holds(Zone(r.src, zones)));
        std::vector<tPlayer*> expected;
        for (int slot : r.matchedSlots)
            expected.push_back(scene->teams[0].m_aNowPlaying[slot]);
        EXPECT_EQ(Matched(), expected);
    }
}

// The goalie comes after the skaters, and no more targets are tried than
// the side has skaters on the ice.
TEST_F(PlayMatchingTest, AtMostAsManyTargetsAsSkaters)
{
    Staged();
    Put(Goalie(0), 0.0f, 10.0f);
    EXPECT_TRUE(Holds(Zone(G, kAttackingHalf)));
    EXPECT_TRUE(Holds(Zone(C | G, kAttackingHalf)));
    EXPECT_FALSE(Holds(Zone(FIVE | G, kAttackingHalf)));
}

TEST_F(PlayMatchingTest, TheListHoldsNoMoreThanTheSidesSkaters)
{
    Staged();
    UnderConstraint(C);
    for (int i = 0; i < kSkaters; ++i)
        Put(H(static_cast<tPosition>(i)), -10.0f + 5.0f * static_cast<float>(i), 5.0f);
    tPlayer** list = pPlayEngine->pMatchedPlayer;
    list[0] = &H(pLeftDef);
    list[1] = &H(pRightDef);
    list[2] = &H(pLeftWing);
    list[3] = &H(pRightWing);
    scene->teams[0].m_nNumOnIceSkaters = 4;
    EXPECT_TRUE(Holds(Zone(C, kAttackingHalf)));
    EXPECT_EQ(Matched().size(), 4u);

    scene->teams[0].m_nNumOnIceSkaters = kSkaters;
    EXPECT_TRUE(Holds(Zone(C, kAttackingHalf)));
    EXPECT_EQ(Matched(), (std::vector<tPlayer*>{&H(pLeftDef), &H(pRightDef), &H(pLeftWing), &H(pRightWing),
                                                &H(pCentre)}));
}

// The carrier is not among the targets of a test that says so.
TEST_F(PlayMatchingTest, NotCarrierSkipsTheCarrier)
{
    Staged();
    UnderConstraint(C);
    Put(H(pCentre), 0.0f, 10.0f);
    Carry(H(pCentre));
    EXPECT_TRUE(Holds(Zone(C | LW, kAttackingHalf)));
    EXPECT_EQ(Matched(), (std::vector<tPlayer*>{&H(pCentre), &H(pLeftWing)}));

    ResetScratch();
    EXPECT_FALSE(Holds(Zone(C | LW | TG_NOTCARRIER, kAttackingHalf)));
    EXPECT_TRUE(Matched().empty());

    Put(H(pLeftWing), -3.0f, 9.0f);
    EXPECT_TRUE(Holds(Zone(C | LW | TG_NOTCARRIER, kAttackingHalf)));
    EXPECT_EQ(Matched(), (std::vector<tPlayer*>{&H(pLeftWing)}));
}

TEST_F(PlayMatchingTest, RadiusAboutATarget)
{
    struct Row {
        const char* what;
        tCondition condition;
        bool expected;
        std::vector<int> matchedSlots;
    };
    // The puck at centre; the centre 5 m off, the left winger 2 m, the away
    // centre 3 m.
    const Row rows[] = {
        {"the winger is inside 3 m of the puck", Radius(7, C | LW, TG_PUCK, 3.0f), true, {3}},
        {"the centre is outside it, the winger after him", Radius(4, C | LW, TG_PUCK, 3.0f), true, {0, 3}},
        {"nobody inside 1 m", Radius(7, C | LW, TG_PUCK, 1.0f), false, {}},
        {"exactly on the radius is inside", Radius(7, C, LW, 3.0f), true, {0}},
        {"and not outside", Radius(4, C, LW, 3.0f), false, {}},
        {"about the other side's centre", Radius(7, LW | RW, C | OPP, 1.5f), true, {3, 4}},
        {"about an empty role: never", Radius(7, C | LW, TG_EXTRASKATER, 100.0f), false, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Staged();
        UnderConstraint(C);
        Put(H(pCentre), 0.0f, -5.0f);
        Put(H(pLeftWing), 0.0f, -2.0f);
        Put(A(pCentre), 0.0f, -3.0f);
        Put(H(pRightWing), 1.0f, -3.0f);
        EXPECT_EQ(Holds(r.condition), r.expected);
        std::vector<tPlayer*> expected;
        for (int slot : r.matchedSlots)
            expected.push_back(scene->teams[0].m_aNowPlaying[slot]);
        EXPECT_EQ(Matched(), expected);
    }
}

// A playbook's spot is drawn for a side attacking towards +y; a side
// attacking the other way finds it mirrored through centre ice.
TEST_F(PlayMatchingTest, RadiusAboutASpotOfThePlaybook)
{
    struct Row {
        const char* what;
        int playbookSide;
        uint8_t type;
        float x, y;  // where the centre of the playbook side stands
        bool expected;
    };
    const Row rows[] = {
        {"home at the spot", 0, 13, 4.0f, 20.0f, true},
        {"away at the mirrored spot", 1, 13, -4.0f, -20.0f, true},
        {"away at the drawn spot is far from it", 1, 13, 4.0f, 20.0f, false},
        {"home on the radius", 0, 13, 4.0f, 17.0f, true},
        {"home on the radius is not outside", 0, 10, 4.0f, 17.0f, false},
        {"away far from the mirrored spot", 1, 10, 4.0f, -20.0f, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Staged(r.playbookSide);
        Put(Skater(r.playbookSide, pCentre), r.x, r.y);
        EXPECT_EQ(Holds(Radius(r.type, C, 0, 3.0f, 4.0f, 20.0f)), r.expected);
    }
    // The spot is turned by the side running the playbook, not by the
    // side of the player tested.
    Staged(0);
    Put(A(pCentre), 4.0f, 20.0f);
    EXPECT_TRUE(Holds(Radius(13, C | OPP, 0, 3.0f, 4.0f, 20.0f)));
    Staged(1);
    Put(H(pCentre), 4.0f, 20.0f);
    EXPECT_FALSE(Holds(Radius(13, C | OPP, 0, 3.0f, 4.0f, 20.0f)));
    Put(H(pCentre), -4.0f, -20.0f);
    EXPECT_TRUE(Holds(Radius(13, C | OPP, 0, 3.0f, 4.0f, 20.0f)));
}

// While a play is being picked the side's skaters hold no position: only
// the carrier (found by the puck, not by his role) can be matched, and a
// goalie holding the puck ends the list of targets.
TEST_F(PlayMatchingTest, TheCarrierIsFoundWithoutAPosition)
{
    Staged();
    UnderConstraint(C);
    for (int i = 0; i < kSkaters; ++i)
        H(static_cast<tPosition>(i)).m_ePosition = pNoPosition;
    tPlayer& carrier = H(pRightWing);
    Put(carrier, 6.0f, 12.0f);
    Carry(carrier);
    EXPECT_FALSE(Holds(Zone(FIVE, Rows(0, 7))));
    EXPECT_TRUE(Holds(Zone(TG_CARRIER, kAttackingHalf)));
    EXPECT_EQ(Matched(), (std::vector<tPlayer*>{&carrier}));

    ResetScratch();
    Put(Goalie(0), 0.0f, -20.0f);
    Carry(Goalie(0));
    EXPECT_FALSE(Holds(Zone(TG_CARRIER | TG_PUCK, Rows(0, 7))));
    EXPECT_TRUE(Holds(Zone(TG_PUCK, Rows(0, 7))));
    EXPECT_TRUE(Matched().empty());
}

// A player who fails before any target has passed leaves the list, the
// ones after him closing up; with no role named he leaves it too.
TEST_F(PlayMatchingTest, AFailingPlayerLeavesTheList)
{
    for (uint16_t role : {C, uint16_t(0)}) {
        SCOPED_TRACE(role);
        Staged();
        UnderConstraint(role);
        tPlayer** list = pPlayEngine->pMatchedPlayer;
        list[0] = &H(pCentre);
        list[1] = &H(pRightWing);
        list[2] = &H(pLeftWing);
        Put(H(pLeftWing), -3.0f, 9.0f);  // the centre, tried first, stays in his own half
        EXPECT_TRUE(Holds(Zone(LW | C, kAttackingHalf)));
        const std::vector<tPlayer*> kept = role != 0 ? std::vector<tPlayer*>{&H(pRightWing), &H(pLeftWing)}
                                                     : std::vector<tPlayer*>{&H(pRightWing)};
        EXPECT_EQ(Matched(), kept);
    }
}

}  // namespace
