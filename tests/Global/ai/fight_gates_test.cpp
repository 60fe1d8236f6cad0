// Whether a hit turns into a fight: every gate of the decision on its own,
// the stress threshold with toughness, the draw between fighters of
// different toughness groups, and the threshold and the fight count growing
// with each fight.
#include <gtest/gtest.h>

#include <functional>

#include "Global/src/ai/Game.h"
#include "Global/src/taskman/TaskMan.h"
#include "tests/Global/ai/fight_fixture.h"

namespace aitest {
namespace {

// One row of the gate table. The change runs on a match that is otherwise ready for a fight, and
// only then is the pair picked, so a row may alter the very players it names.
struct GateCase {
    // Printed when the row fails, and also turned into the test's name at the foot of the table.
    // Two rows must therefore differ in more than punctuation.
    const char* name;
    // Changes the match so that this gate alone decides.
    std::function<void(FightFixture&)> change;
    // What PerhapsFight must answer once the change is in place.
    bool fights;
    // The pair that hit each other: by default the home centre (the human)
    // and the away centre.
    std::function<tPlayer*(FightFixture&)> first = nullptr;
    // Null here or in first means the default pair; a row that names only the second man leaves
    // the home centre as the first.
    std::function<tPlayer*(FightFixture&)> second = nullptr;
};

// The table's lambdas are not members of the fixture, so its protected helpers are out of their
// reach; these public forwarders open them. GateCase is declared before this class and can only
// name FightFixture, hence the static_cast in the rows. The cast holds because OneGateDecides
// passes its own object, which is a FightGates.
class FightGates : public FightFixture, public ::testing::WithParamInterface<GateCase> {
public:
    // The parameterised cases reach the fixture's parts through these.
    tSkater& Skater(int side, int i) { return skater(side, i); }
    tGoalie& Goalie(int side) { return goalie(side); }
    tGameSettings& Settings() { return settings(); }
    tGameData& Data() { return data(); }
    tFightManager& Manager() { return *manager; }
    tNormalGame& Game() { return *game; }
    tPenaltyBox& Box(int side) { return box(side); }
    tTeam& Home() { return home(); }
    Scene& TheScene() { return *scene; }
};

TEST_P(FightGates, OneGateDecides)
{
    // Forcing the fight takes stress, toughness and the random draw out of the question. The rows
    // that expect false show that the gates still refuse a forced fight.
    gAlwaysFight = 1;
    const GateCase& c = GetParam();
    // One row flips a bit in the task manager's pending state, which is reached through a global
    // pointer. The value is kept here and put back as soon as the decision is made.
    const int savedPending = pTaskManager->nPendingState;
    // An ASSERT that fails inside a change returns from that lambda only, so the decision below is
    // still taken and checked.
    c.change(*this);
    tPlayer* a = c.first ? c.first(*this) : &skater(0, 0);
    tPlayer* b = c.second ? c.second(*this) : &skater(1, 0);
    const bool fights = manager->PerhapsFight(a, b);
    pTaskManager->nPendingState = savedPending;
    EXPECT_EQ(fights, c.fights) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Gates, FightGates,
    ::testing::Values(
        GateCase{"everything in order", [](FightFixture&) {}, true},
        GateCase{"fighting off", [](FightFixture& f) { static_cast<FightGates&>(f).Settings().fighting = 0; }, false},
        GateCase{"the match's fights all fought",
                 [](FightFixture& f) { static_cast<FightGates&>(f).Manager().nNumFights = 2; }, false},
        GateCase{"one fight is enough when the settings allow none",
                 [](FightFixture& f) {
                     auto& g = static_cast<FightGates&>(f);
                     g.Settings().advanced.maxFightsPerGame = 0;
                     g.Manager().nNumFights = 1;
                 },
                 false},
        GateCase{"a fight not yet cleared away",
                 [](FightFixture& f) { static_cast<FightGates&>(f).Manager().pCurrentFight->eFightState = FS_OVER; },
                 false},
        GateCase{"play stopped", [](FightFixture&) { tGame::ePlaySubState = PSS_BLOW_WHISTLE; }, false},
        GateCase{"a state change pending", [](FightFixture&) { pTaskManager->nPendingState ^= 0x40; }, false},
        GateCase{"the period clock stopped", [](FightFixture&) { tGame::pGameClock->Stop(); }, false},
        GateCase{"a shot on its way",
                 [](FightFixture&) {
                     // The release type and a running shot clock are set together, so that the
                     // puck counts as shot and the shot as still under way.
                     pPuck->m_eReleaseType = RT_WRISTSHOT;
                     pPuck->m_pShotClock->Reset(0.0f, 2.0f, 1.0f);
                     pPuck->m_pShotClock->Start();
                 },
                 false},
        GateCase{"under 30 s left in the third",
                 [](FightFixture& f) {
                     // Period and clock are both needed: the same clock in an earlier period would
                     // not refuse.
                     static_cast<FightGates&>(f).Data().period = 3;
                     tGame::pGameClock->counter = 29.9f;
                 },
                 false},
        GateCase{"exactly 30 s left in the third",
                 [](FightFixture& f) {
                     // The edge of the time gate: 29.9 refuses, 30.0 still allows.
                     static_cast<FightGates&>(f).Data().period = 3;
                     tGame::pGameClock->counter = 30.0f;
                 },
                 true},
        GateCase{"under 30 s left in the second",
                 [](FightFixture& f) {
                     // Far below 30 s, yet the fight is allowed, because this is not the third
                     // period.
                     static_cast<FightGates&>(f).Data().period = 2;
                     tGame::pGameClock->counter = 10.0f;
                 },
                 true},
        GateCase{"a penalty called",
                 [](FightFixture& f) {
                     auto& g = static_cast<FightGates&>(f);
                     // The culprit is the away side's other skater, so a penalty on a man outside
                     // the pair is enough to refuse. If the call failed, the row would prove
                     // nothing, hence the assertion.
                     ASSERT_TRUE(g.Game().QueuePenalty(ePR_ROUGHING, &g.Skater(1, 1)));
                 },
                 false},
        GateCase{"a penalty served",
                 [](FightFixture& f) {
                     auto& g = static_cast<FightGates&>(f);
                     // Again a man outside the pair, this time already in the home box.
                     ASSERT_TRUE(g.Box(0).AddPlayerToBox(&g.Skater(0, 1), ePR_ROUGHING));
                 },
                 false},
        GateCase{"the away side's spares both hurt",
                 [](FightFixture& f) {
                     auto& g = static_cast<FightGates&>(f);
                     // Injuries are filed by side and roster number, not by slot, so each bench
                     // slot is looked up first.
                     for (int slot = 7; slot <= 8; ++slot)
                         g.Data().injured[1][g.TheScene().teams[1].m_aNowPlaying[slot]->nRosterNumber] = 1;
                 },
                 false},
        GateCase{"one of the away side's spares fit",
                 [](FightFixture& f) {
                     auto& g = static_cast<FightGates&>(f);
                     // Slot 8 stays fit, and one fit man of the two is enough.
                     g.Data().injured[1][g.TheScene().teams[1].m_aNowPlaying[7]->nRosterNumber] = 1;
                 },
                 true},
        GateCase{"no human involved", [](FightFixture& f) { static_cast<FightGates&>(f).Home().FreeAllControllers(); },
                 false},
        GateCase{"a human on the other end",
                 [](FightFixture&) {}, true,
                 [](FightFixture& f) -> tPlayer* { return &static_cast<FightGates&>(f).Skater(1, 0); },
                 [](FightFixture& f) -> tPlayer* { return &static_cast<FightGates&>(f).Skater(0, 0); }},
        GateCase{"a goalie involved",
                 [](FightFixture&) {}, false, nullptr,
                 [](FightFixture& f) -> tPlayer* { return &static_cast<FightGates&>(f).Goalie(1); }},
        GateCase{"team-mates", [](FightFixture&) {}, false, nullptr,
                 [](FightFixture& f) -> tPlayer* { return &static_cast<FightGates&>(f).Skater(0, 1); }}),
    [](const ::testing::TestParamInfo<GateCase>& info) {
        // gtest accepts only letters, digits and underscores in a name, so "team-mates" becomes
        // "team_mates".
        std::string name = info.param.name;
        // The cast in the loop matters: isalnum is undefined for a negative char.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Leaves gAlwaysFight at the fixture's 0, so stress, toughness and the draw decide unless a test
// forces the fight.
class FightThreshold : public FightFixture {
protected:
    void Toughness(tPlayer& p, int value) { roster(p).aggressive[0] = static_cast<uint8_t>(value); }
};

// The sum must be greater than the threshold, not equal to it. 16 + 15 + 20 + 20 = 71 passes; so
// does 0 + 31 + 20 + 20, since only the total counts and one man may bring all the stress.
TEST_F(FightThreshold, StressAndToughnessMustPassTheThreshold)
{
    // Threshold 2 x 35 = 70. Toughness 50 counts 2 x 50 / 5 = 20 for each.
    Toughness(skater(0, 0), 50);
    Toughness(skater(1, 0), 50);
    struct Row {
        int stressA, stressB;
        bool fights;
    } rows[] = {
        {15, 15, false},  // 35 + 35 = 70: not past it
        {16, 15, true},
        {0, 31, true},
        {30, 0, false},
    };
    // PerhapsFight only decides. It stages nothing, so a row that answers yes leaves the match
    // ready for the next.
    for (const Row& r : rows) {
        skater(0, 0).m_nStressLevel = r.stressA;
        skater(1, 0).m_nStressLevel = r.stressB;
        EXPECT_EQ(manager->PerhapsFight(&skater(0, 0), &skater(1, 0)), r.fights) << r.stressA << " + " << r.stressB;
    }
}

// Rounding to the nearest would turn 20.8 into 21 and let the first pair fight, so the refusal is
// what proves the truncation. With 53 the sum is 50 + 21 = 71.
TEST_F(FightThreshold, ToughnessTruncatesTowardsZero)
{
    // 2 x 52 / 5 = 20.8 counts 20: 50 + 20 + 0 + 0 is not past 70.
    Toughness(skater(0, 0), 52);
    Toughness(skater(1, 0), 0);
    skater(0, 0).m_nStressLevel = 50;
    EXPECT_FALSE(manager->PerhapsFight(&skater(0, 0), &skater(1, 0)));
    Toughness(skater(0, 0), 53);  // 21.2 counts 21
    EXPECT_TRUE(manager->PerhapsFight(&skater(0, 0), &skater(1, 0)));
}

TEST_F(FightThreshold, DifferentToughnessGroupsFightOnlyOnALowDraw)
{
    Toughness(skater(0, 0), 40);  // group 0
    Toughness(skater(1, 0), 85);  // group 2
    // 60 + 60 + 16 + 34 = 170 is far past the threshold, which leaves the draw alone to decide.
    skater(0, 0).m_nStressLevel = 60;
    skater(1, 0).m_nStressLevel = 60;
    int fought = 0, refused = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        g_unGameRandomSeed = seed;
        // Makes the same draw that PerhapsFight is about to make; the seed is then wound back. An
        // integer draw is the seed modulo the range, so seed 24 draws 24 and fights, while seed 25
        // draws 25 and does not.
        const bool lowDraw = GameRandomDebug(100, __FILE__, __LINE__) < 25;
        const unsigned after = g_unGameRandomSeed;
        g_unGameRandomSeed = seed;
        const bool fights = manager->PerhapsFight(&skater(0, 0), &skater(1, 0));
        EXPECT_EQ(fights, lowDraw) << "seed " << seed;
        // One draw, and only one, from the match's stream.
        EXPECT_EQ(g_unGameRandomSeed, after) << "seed " << seed;
        (fights ? fought : refused) += 1;
    }
    // Both outcomes must turn up among the 40 seeds, or the comparison above would have tried one
    // side only.
    EXPECT_GT(fought, 0);
    EXPECT_GT(refused, 0);
}

// The rows sit on the borders of the groups: 50 is still in the lowest, 51 and 79 are in the
// middle one, 80 is in the highest.
TEST_F(FightThreshold, SameGroupsDrawNothingAndAlwaysFightSkipsTheDraw)
{
    struct Row {
        int a, b, always;
    } rows[] = {
        {50, 10, 0},  // both group 0
        {51, 79, 0},  // both group 1
        {80, 99, 0},  // both group 2
        {40, 85, 1},  // groups differ, but the fights are forced
    };
    for (const Row& r : rows) {
        gAlwaysFight = r.always;
        Toughness(skater(0, 0), r.a);
        Toughness(skater(1, 0), r.b);
        skater(0, 0).m_nStressLevel = 60;
        skater(1, 0).m_nStressLevel = 60;
        // A draw moves the seed on, so finding 77 afterwards means none was made. A needless draw
        // here would shift every later random result of the match.
        g_unGameRandomSeed = 77;
        EXPECT_TRUE(manager->PerhapsFight(&skater(0, 0), &skater(1, 0))) << r.a << " against " << r.b;
        EXPECT_EQ(g_unGameRandomSeed, 77u) << r.a << " against " << r.b;
    }
}

TEST_F(FightThreshold, EachFightRaisesTheThresholdUntilTheLastAllowed)
{
    // Staging a fight wipes both men's stress, so without force the second round would not pass
    // the raised threshold.
    gAlwaysFight = 1;
    EXPECT_EQ(manager->nFightThreshHold, 70);
    for (int n = 1; n <= 2; ++n) {
        ASSERT_TRUE(manager->PerhapsFight(&skater(0, 0), &skater(1, 0))) << "fight " << n;
        // The count and the threshold move here, not in PerhapsFight: 70, then 95, then 120.
        manager->StartFight(&skater(0, 0), &skater(1, 0));
        EXPECT_EQ(manager->nFightThreshHold, 70 + 25 * n);
        EXPECT_EQ(manager->nNumFights, n);
        // The whistle, then the next faceoff's drop clears the way for
        // another.
        Forget();
        manager->ResetFight();
        // Play must be running again, as a stopped match is refused by a gate of its own.
        tGame::ePlaySubState = PSS_GAME_PLAY;
    }
    // Two fights are fought and the fixture allows two.
    EXPECT_FALSE(manager->PerhapsFight(&skater(0, 0), &skater(1, 0)));
    settings().advanced.maxFightsPerGame = 9;  // five at most
    // With 9 in the settings the count of 4 still passes and 5 does not, so the setting is capped.
    manager->nNumFights = 4;
    EXPECT_TRUE(manager->PerhapsFight(&skater(0, 0), &skater(1, 0)));
    manager->nNumFights = 5;
    EXPECT_FALSE(manager->PerhapsFight(&skater(0, 0), &skater(1, 0)));
}

}  // namespace
}  // namespace aitest
