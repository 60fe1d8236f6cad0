// The conditions of the decision scripts' if and if-not, as a table, with
// the pressure levels, the difficulty-scaled chance and the zone mirrors.
#include <functional>
#include <string>

#include "Global/src/ai/Team.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/tutorial/Tutorial.h"
#include "tests/Global/ai/BrainFixture.h"
#include "tests/Global/ai/playbook_fixture.h"

namespace aitest {
namespace {

// Puts one condition at a time through the decision-script interpreter and checks whether it
// holds, fails or jumps. The fixture pins the real time and the home handicap, which pressure and
// chance depend on, and the cases stage players, puck and sides before asking. Conditions that
// draw a random number get a seed chosen for a known draw, so their thresholds are checked exactly
// at the edge. A second fixture adds a database for the conditions that read the match's settings,
// and the last case swaps in a play engine with a playbook built for it. kX is the length of one
// step of the near condition along x.
constexpr float kX = 0.23316f;

// Keeps the two globals it changes and puts them back, so that no other fixture sees the pinned
// time or handicap.
class BrainConditions : public BrainTest {
protected:
    void SetUp() override
    {
        BrainTest::SetUp();
        savedRealTime = gfRealTime;
        // The reference for both kinds of pressure stamp: one equal to it counts as fresh, one of
        // 99 as stale.
        gfRealTime = 100.0f;
        savedHandicap = gHomeSkaterHandicap;
        gHomeSkaterHandicap = 0;
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, with the base fixture last.
        gHomeSkaterHandicap = savedHandicap;
        gfRealTime = savedRealTime;
        BrainTest::TearDown();
    }

    // The image holds just the condition byte and its operands, without the if opcode or the jump
    // address. Leaving out the player asks for the home centre.
    Outcome Decide(const Image& condition, tPlayer* who = nullptr)
    {
        return DecideCondition(brain, who != nullptr ? *who : *me, condition);
    }
    // Pressure as fresh as the real time: it is not worked out again.
    void FreshPressure(tPlayer& p, float distance)
    {
        p.m_nPressure = distance;
        p.m_fLastPCalc = gfRealTime;
    }
    // Moves the puck without touching its m_nZone, so a sub-zone case has to set the zone as well.
    void SetPuckAt(float x, float y)
    {
        puck->Current().v4Position = bVector4(x, y, 0.0f, 1.0f);
    }

    float savedRealTime = 0.0f;
    int savedHandicap = 0;
};

TEST_F(BrainConditions, EachConditionAsATable)
{
    tSkater* const lw = skaters[0][1];
    tSkater* const awayC = skaters[1][0];
    struct Case {
        std::string name;
        Image condition;
        tPlayer* who;  // null: the home centre
        // Run after the common scene has been restored, so it states only what differs from that
        // scene.
        std::function<void()> stage;
        Outcome outcome;
    };
    const auto none = [] {};
    // Last() marks the final entry of a list operand. Seen from the other end, zone n becomes 31 -
    // n: the spot in zone 18 is 13 for the away centre, and puck zone 5 is 26. Near takes signed
    // steps, so 0xF6 is -10, and its reach is exclusive: a player 5 steps off is outside a reach
    // of 5, while one 10 steps off is inside 11. Carrier pressure is exclusive too, so 4.0 is
    // below 5 but not below 4. When somebody carries the puck, his place counts and not the puck's
    // own zone or position.
    const Case cases[] = {
        {"away, home player", {cc::AWAY}, nullptr, none, FAILS},
        {"away, away player", {cc::AWAY}, awayC, none, HOLDS},
        {"home, home player", {cc::HOME}, nullptr, none, HOLDS},
        {"home, away player", {cc::HOME}, awayC, none, FAILS},
        {"percent 0", {cc::PERCENT, 0}, nullptr, none, FAILS},
        {"percent 100", {cc::PERCENT, 100}, nullptr, none, HOLDS},
        {"carrier pressure without a carrier", {cc::CARRIERPRESSURE, 50}, nullptr, none, FAILS},
        {"carrier pressure below", {cc::CARRIERPRESSURE, 5}, nullptr,
         [&] { GivePuck(*lw); FreshPressure(*lw, 4.0f); }, HOLDS},
        {"carrier pressure not below", {cc::CARRIERPRESSURE, 4}, nullptr,
         [&] { GivePuck(*lw); FreshPressure(*lw, 4.0f); }, FAILS},
        {"puck holder without one", {cc::PUCKHOLDER, pLeftWing}, nullptr, none, JUMPS},
        {"puck holder in that position", {cc::PUCKHOLDER, pLeftWing}, nullptr, [&] { GivePuck(*lw); }, HOLDS},
        {"puck holder in another", {cc::PUCKHOLDER, pCentre}, nullptr, [&] { GivePuck(*lw); }, FAILS},
        {"puck holder past the goalie", {cc::PUCKHOLDER, pExtraSkater}, nullptr, [&] { GivePuck(*lw); }, JUMPS},
        {"puck holder of the other side", {cc::PUCKHOLDER, pCentre}, nullptr, [&] { GivePuck(*awayC); }, HOLDS},
        {"has puck", {cc::HASPUCK}, nullptr, [&] { GivePuck(*me); }, HOLDS},
        {"has puck, a team-mate has it", {cc::HASPUCK}, nullptr, [&] { GivePuck(*lw); }, FAILS},
        {"zone listed", {cc::ZONE, 17, Last(18)}, nullptr, [&] { Stand(*me, 0.5f, 0.5f); }, HOLDS},
        {"zone not listed", {cc::ZONE, 17, Last(19)}, nullptr, [&] { Stand(*me, 0.5f, 0.5f); }, FAILS},
        {"zone from the other end", {cc::ZONE, Last(13)}, awayC, [&] { Stand(*awayC, 0.5f, 0.5f); }, HOLDS},
        {"zone from the other end, unmirrored", {cc::ZONE, Last(18)}, awayC, [&] { Stand(*awayC, 0.5f, 0.5f); },
         FAILS},
        {"near", {cc::NEAR, 0, 0, 1}, nullptr, none, HOLDS},
        {"near, out of reach", {cc::NEAR, 10, 0, 5}, nullptr, none, FAILS},
        {"near, a wider reach", {cc::NEAR, 10, 0, 11}, nullptr, none, HOLDS},
        {"near, on the edge", {cc::NEAR, 0, 0, 5}, nullptr, [&] { Stand(*me, 5 * kX, 0.0f); }, FAILS},
        {"near, negative coordinates", {cc::NEAR, 0xF6, 0xF6, 1}, nullptr,
         [&] { Stand(*me, -10 * kX, -10 * 0.27432f); }, HOLDS},
        {"near is never mirrored", {cc::NEAR, 10, 0, 1}, awayC, [&] { Stand(*awayC, 10 * kX, 0.0f); }, HOLDS},
        {"goalie in net", {cc::GOALIEPULLED}, nullptr, none, FAILS},
        {"goalie pulled", {cc::GOALIEPULLED}, nullptr, [&] { teams[0].m_eIsGoaliePulled = GPR_EXTRA_ATTACKER; },
         HOLDS},
        {"position", {cc::POSITION, pCentre}, nullptr, none, HOLDS},
        {"another position", {cc::POSITION, pLeftWing}, nullptr, none, FAILS},
        {"mate waiting", {cc::MATEWAITING, pLeftWing}, nullptr, [&] { lw->m_eSkillPlayerStatus = SPS_WAITING; },
         HOLDS},
        {"mate active", {cc::MATEACTIVE, pLeftWing}, nullptr, [&] { lw->m_eSkillPlayerStatus = SPS_ACTIVE; }, HOLDS},
        {"mate super active", {cc::MATESUPERACTIVE, pLeftWing}, nullptr,
         [&] { lw->m_eSkillPlayerStatus = SPS_SUPER_ACTIVE; }, HOLDS},
        {"mate deactive", {cc::MATEDEACTIVE, pLeftWing}, nullptr, [&] { lw->m_eSkillPlayerStatus = SPS_DEACTIVE; },
         HOLDS},
        {"mate in another status", {cc::MATEACTIVE, pLeftWing}, nullptr,
         [&] { lw->m_eSkillPlayerStatus = SPS_SUPER_ACTIVE; }, FAILS},
        {"mate nobody plays", {cc::MATEWAITING, pRightDef}, nullptr, none, JUMPS},
        {"mate deactive, nobody plays", {cc::MATEDEACTIVE, pRightDef}, nullptr, none, JUMPS},
        {"mate down", {cc::MATEDOWN, pLeftWing}, nullptr, [&] { lw->m_eCurrentAction = A_FALLDOWN; }, HOLDS},
        {"mate up", {cc::MATEDOWN, pLeftWing}, nullptr, none, FAILS},
        {"mate down, nobody plays", {cc::MATEDOWN, pRightDef}, nullptr, none, FAILS},
        {"puck zone, loose", {cc::PUCKZONE, 4, Last(5)}, nullptr, [&] { puck->m_nZone = 5; }, HOLDS},
        {"puck zone, loose, from the other end", {cc::PUCKZONE, Last(26)}, awayC, [&] { puck->m_nZone = 5; },
         HOLDS},
        {"puck zone, loose, unmirrored", {cc::PUCKZONE, Last(5)}, awayC, [&] { puck->m_nZone = 5; }, FAILS},
        {"puck zone of the carrier", {cc::PUCKZONE, Last(24)}, nullptr,
         [&] { puck->m_nZone = 5; GivePuck(*lw); Stand(*lw, -6.0f, 20.0f); }, HOLDS},
        {"sub-zone top right", {cc::PUCKSUBZONE, szTopRight}, nullptr,
         [&] { puck->m_nZone = 18; SetPuckAt(3.0f, 5.0f); }, HOLDS},
        {"sub-zone top right, puck left of centre", {cc::PUCKSUBZONE, szTopRight}, nullptr,
         [&] { puck->m_nZone = 18; SetPuckAt(1.0f, 5.0f); }, FAILS},
        {"sub-zone of the carrier", {cc::PUCKSUBZONE, szBottom}, nullptr,
         [&] { puck->m_nZone = 18; SetPuckAt(3.0f, 5.0f); GivePuck(*lw); Stand(*lw, 1.0f, 1.0f); }, HOLDS},
        {"sub-zone from the other end", {cc::PUCKSUBZONE, szBottomLeft}, awayC,
         [&] { puck->m_nZone = 18; SetPuckAt(3.0f, 5.0f); }, HOLDS},
        {"sub-zone from the other end, unswapped", {cc::PUCKSUBZONE, szTopRight}, awayC,
         [&] { puck->m_nZone = 18; SetPuckAt(3.0f, 5.0f); }, FAILS},
        {"sub-zone middle", {cc::PUCKSUBZONE, szMiddle}, awayC, [&] { puck->m_nZone = 18; SetPuckAt(1.0f, 1.0f); },
         HOLDS},
        {"last receiver, none", {cc::LASTRECEIVER, pNoPosition}, nullptr, none, HOLDS},
        {"last receiver, none is no winger", {cc::LASTRECEIVER, pLeftWing}, nullptr, none, FAILS},
        {"last receiver", {cc::LASTRECEIVER, pLeftWing}, nullptr, [&] { teams[0].m_pLastPassReceiver = lw; }, HOLDS},
        {"attacking down, home", {cc::ATTACKINGDOWN}, nullptr, none, FAILS},
        {"attacking down, away", {cc::ATTACKINGDOWN}, awayC, none, HOLDS},
        {"attacking up, home", {cc::ATTACKINGUP}, nullptr, none, HOLDS},
        {"attacking up, away", {cc::ATTACKINGUP}, awayC, none, FAILS},
        {"never", {cc::NEVER}, nullptr, none, JUMPS},
        {"skill without settings", {cc::SKILL, 0}, nullptr, none, FAILS},
        {"constraint without a play engine", {cc::CONSTRAINT, 0, 0, 0}, nullptr, none, FAILS},
        {"fighter blocking", {cc::FIGHTERBLOCKING, 0}, nullptr, none, FAILS},
        {"other fighter punching, no fight", {cc::FIGHTERPUNCHING, 1}, nullptr, none, FAILS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one scene, so what an earlier one staged is cleared first, with
        // possession cleared at both ends: the puck's owner and the player's puck. The puck's zone
        // and position are not cleared, so a case that depends on them must stage them itself.
        puck->pOwner = nullptr;
        for (int side = 0; side < 2; ++side) {
            teams[side].m_pLastPassReceiver = nullptr;
            teams[side].m_eIsGoaliePulled = GPR_IN_NET;
            // A side's list has null slots for the positions nobody plays, which the "nobody
            // plays" rows rely on.
            for (tPlayer* p : teams[side].m_aNowPlaying)
                if (p != nullptr) {
                    p->pMyPuck = nullptr;
                    p->m_eCurrentAction = A_NONE;
                    p->m_eSkillPlayerStatus = SPS_WAITING;
                }
        }
        // The default places must be set before the stage runs, since a stage may move a player.
        // The near rows without a stage count on the home centre standing at the origin: 0 steps
        // from (0, 0), and 10 from (10, 0).
        Stand(*me, 0.0f, 0.0f);
        Stand(*awayC, 10 * kX, 0.0f);
        Stand(*lw, -6.0f, -20.0f);
        c.stage();
        EXPECT_EQ(Decide(c.condition, c.who), c.outcome);
    }
}

TEST_F(BrainConditions, PressureLevelsByDistance)
{
    // The limits belong to the closer level: 12.0 is already level 1 while 12.01 is still 0, and
    // likewise at 8.0, 5.5 and 3.4.
    const struct {
        float distance;
        int level;
    } cases[] = {
        {30.0f, 0}, {12.01f, 0}, {12.0f, 1}, {8.01f, 1}, {8.0f, 2}, {5.51f, 2},
        {5.5f, 3},  {3.41f, 3},  {3.4f, 4},  {0.0f, 4},
    };
    for (const auto& c : cases) {
        FreshPressure(*me, c.distance);
        EXPECT_EQ(Decide({cc::PRESSURE, static_cast<uint8_t>(c.level)}), HOLDS) << c.distance;
        // Asking for the next level up shows that the distance does not reach it. Level 4 is the
        // top of the table, so there is nothing above it to ask for.
        if (c.level < 4) {
            EXPECT_EQ(Decide({cc::PRESSURE, static_cast<uint8_t>(c.level + 1)}), FAILS) << c.distance;
        }
    }
    FreshPressure(*me, 30.0f);
    EXPECT_EQ(Decide({cc::PRESSURE, 0}), HOLDS);
}

TEST_F(BrainConditions, StalePressureIsWorkedOutAgainBeforeUse)
{
    // Everybody else stands twenty metres off: nobody presses him, though
    // his stale value says he is closed down.
    me->m_nPressure = 0.5f;
    me->m_fLastPCalc = gfRealTime - 1.0f;
    // The stale 0.5 lies within 3.4 and would count as level 4, so this fails only if the distance
    // is worked out anew first.
    EXPECT_EQ(Decide({cc::PRESSURE, 4}), FAILS);
    EXPECT_EQ(me->m_fLastPCalc, gfRealTime);
    // Checks the value as well as the stamp: a new time on the old 0.5 would not pass.
    EXPECT_GT(me->m_nPressure, P_SLIGHT_DIST);

    tSkater* const lw = skaters[0][1];
    GivePuck(*lw);
    Stand(*lw, 0.0f, -20.0f);
    lw->m_nPressure = 0.5f;
    lw->m_fLastPCalc = gfRealTime - 1.0f;
    // The same for the carrier, whose own stamp counts and not that of the player asking: the
    // stale 0.5 is below 1 and would hold.
    EXPECT_EQ(Decide({cc::CARRIERPRESSURE, 1}), FAILS);
    EXPECT_EQ(lw->m_fLastPCalc, gfRealTime);
}

TEST_F(BrainConditions, AnUnknownConditionFallsThroughIntoTheBytesAfterIt)
{
    // The bytes where the jump would be run as instructions: two nops.
    for (uint8_t sense : {op::IF, op::IFNOT}) {
        // Cleared for both senses, so the idea found afterwards was chosen by this run and is not
        // left from the one before.
        me->m_eCurrentSmackAction = -1;
        EXPECT_EQ(Run({op::LEAF, sense, 0x02, op::NOP, op::NOP, op::IDEAS, Last(actATTACK), op::END}), -1);
        EXPECT_EQ(me->m_eCurrentSmackAction, actATTACK);
    }
}

TEST_F(BrainConditions, AChanceIsScaledByTheSidesDifficulty)
{
    // The match's level is 10 without a match and without a home handicap.
    ASSERT_EQ(teams[0].GetDifficultyLevel(), 10);
    // The threshold is lo plus (hi - lo) * level / 20, with the scaled part truncated before it is
    // added. At level 10, -20..60 gives -20 + 40 = 20, and 10..3 gives 10 - 3 = 7.
    const struct {
        int lo, hi;
        int threshold;  // holds for draws below it
    } cases[] = {
        {0, 100, 50},
        {0, 7, 3},     // 3.5 truncated
        {10, 3, 7},    // 10 - 3.5 truncated towards zero, not 6
        {-20, 60, 20},
        {30, 30, 30},
    };
    for (const auto& c : cases) {
        // A negative bound travels as a byte, -20 as 236, and has to be read back as signed to
        // give the threshold of 20.
        const Image condition = {cc::CHANCE, static_cast<uint8_t>(c.lo), static_cast<uint8_t>(c.hi)};
        if (c.threshold > 0) {
            // One below the threshold is the highest draw that still holds; the threshold itself,
            // drawn next, is the lowest that fails.
            g_unGameRandomSeed = SeedDrawing(100, c.threshold - 1);
            EXPECT_EQ(Decide(condition), HOLDS) << c.lo << ".." << c.hi;
        }
        g_unGameRandomSeed = SeedDrawing(100, c.threshold);
        EXPECT_EQ(Decide(condition), FAILS) << c.lo << ".." << c.hi;
    }
    // The lowest and highest draws show that 0 and 100 are certain: even a draw of 0 is not below
    // 0, and even 99 is below 100.
    for (int draw : {0, 99}) {
        g_unGameRandomSeed = SeedDrawing(100, draw);
        EXPECT_EQ(Decide({cc::CHANCE, 0, 0}), FAILS);
        g_unGameRandomSeed = SeedDrawing(100, draw);
        EXPECT_EQ(Decide({cc::CHANCE, 100, 100}), HOLDS);
    }
}

TEST_F(BrainConditions, PercentDrawsFromTheMatchsStream)
{
    // Unlike a chance, the percentage is compared as it stands, without the difficulty: 29 is
    // below 30 and holds, 30 is not and fails.
    for (int draw : {0, 29, 30, 99}) {
        g_unGameRandomSeed = SeedDrawing(100, draw);
        EXPECT_EQ(Decide({cc::PERCENT, 30}), draw < 30 ? HOLDS : FAILS) << draw;
    }
}

// Adds a database of its own to the scene. It is a member, so each test starts with a new one and
// settings changed in one do not reach the next.
class BrainConditionsInAMatch : public BrainConditions {
protected:
    void SetUp() override
    {
        savedGame = cDBGame::mDBGameInstance;
        // In place before the base fixture sets up, and taken away only after that has torn down,
        // so the global pointer never outlives db.
        cDBGame::mDBGameInstance = &db;
        BrainConditions::SetUp();
    }
    void TearDown() override
    {
        BrainConditions::TearDown();
        cDBGame::mDBGameInstance = savedGame;
    }
    cDBGame db;
    cDBGame* savedGame = nullptr;
};

TEST_F(BrainConditionsInAMatch, InAFightTheChanceFollowsTheFightingSetting)
{
    // In a fight the setting is added to the match's level and the sum is kept within 1 to 20. So
    // 10 + 6 = 16 gives 80, 10 - 15 = -5 becomes 1 and gives 5, and 10 + 30 = 40 becomes 20 and
    // gives 100. At level 15 the 3 is not added: 18 would give 90, not 75.
    const struct {
        bool school;
        tPlaySubState state;
        unsigned matchLevel;
        int fighting;
        int threshold;  // of chance 0..100: five times the level
    } cases[] = {
        {false, PSS_GAME_PLAY, 10, 6, 50},  // not in a fight
        {false, PSS_FIGHT, 10, 6, 80},
        {false, PSS_FIGHT, 10, -15, 5},     // no lower than level 1
        {false, PSS_FIGHT, 10, 30, 100},    // no higher than the top level
        {false, PSS_FIGHT, 15, 3, 75},      // the top levels keep their own
        {true, PSS_FIGHT, 10, 6, 50},       // the hockey school keeps its own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.school << " " << c.state << " " << c.matchLevel << " " << c.fighting);
        // The cast gives both branches of the conditional one common pointer type, which two
        // unrelated derived pointers would not have.
        InGame([&] { return c.school ? static_cast<tGame*>(new tTutorial) : new tNormalGame; },
               [&] {
                   // The match's own period clock stands; ours runs.
                   tGameClock* const matchClock = tGame::pGameClock;
                   tGame::pGameClock = &period;
                   pTheGame->nDifficultyLevel = c.matchLevel;
                   db.GetAdvancedSettings()->fightingDifficulty = c.fighting;
                   tGame::ePlaySubState = c.state;
                   const Image condition = {cc::CHANCE, 0, 100};
                   g_unGameRandomSeed = SeedDrawing(100, c.threshold - 1);
                   EXPECT_EQ(Decide(condition), HOLDS);
                   // With a threshold of 100 every draw from 0 to 99 holds, so there is no failing
                   // draw to seed.
                   if (c.threshold < 100) {
                       g_unGameRandomSeed = SeedDrawing(100, c.threshold);
                       EXPECT_EQ(Decide(condition), FAILS);
                   }
                   // The checks above are EXPECTs, which do not leave the function when they fail,
                   // so the clock is put back in that case too.
                   tGame::pGameClock = matchClock;
               });
    }
}

TEST_F(BrainConditionsInAMatch, SkillIsTheSettingsSkillLevel)
{
    // The condition asks for equality, not for a minimum: with 2 set, both neighbours 1 and 3
    // fail.
    db.GetGameSettings()->skillLevel = 2;
    EXPECT_EQ(Decide({cc::SKILL, 2}), HOLDS);
    EXPECT_EQ(Decide({cc::SKILL, 1}), FAILS);
    EXPECT_EQ(Decide({cc::SKILL, 3}), FAILS);
}

}  // namespace
}  // namespace aitest

namespace aitest {
namespace {

// The constraint condition asks the play engine about the player the
// interpreter is running: his side is the one the conditions look from.
TEST_F(BrainConditions, AConstraintIsTestedByThePlayEngineForThePlayerRunning)
{
    // Constraint 258 of the second set holds, 257 does not; the index is
    // read as a 16-bit number.
    BookBuilder b;
    b.Play(1, 10, {}, 1);
    const int yes = b.Condition(1);
    const int no = b.Condition(2);
    // Fills indexes 0 to 257 with the constraint that fails, so the next rule added gets number
    // 258. That is 0x0102: reading the low byte alone would ask for rule 2, which fails.
    for (int i = 0; i < 258; ++i)
        b.Rule(1, {static_cast<int16_t>(no)});
    b.Rule(1, {static_cast<int16_t>(yes)});
    ParsedBook book(b);
    Answers answers;
    answers.holds[1] = true;
    Answers* const savedAnswers = gAnswers;
    gAnswers = &answers;
    tPlayEngine engine;
    // Only set 1 gets a book, so the questions about sets 0 and 3 further down find none.
    engine.pPlaybook[1] = &book.book;
    tPlayEngine* const savedEngine = pPlayEngine;
    tBrain* const savedBrain = pBrain;
    pPlayEngine = &engine;
    // The same interpreter that Decide runs, so that the player found through the global is the
    // one being asked about.
    pBrain = &brain;

    tSkater* const awayC = skaters[1][0];
    EXPECT_EQ(Decide({cc::CONSTRAINT, 1, Lo(258), Hi(258)}, awayC), HOLDS);
    // The away centre's question was put for the away side; the home centre's, under condition 2,
    // is put for the home side.
    EXPECT_EQ(answers.sideAsked[1], &teams[1]);
    EXPECT_EQ(Decide({cc::CONSTRAINT, 1, Lo(257), Hi(257)}), FAILS);
    EXPECT_EQ(answers.sideAsked[2], &teams[0]);
    // A set or constraint the engine does not hold never holds.
    EXPECT_EQ(Decide({cc::CONSTRAINT, 0, Lo(258), Hi(258)}), FAILS);
    // The book's constraints end at 258, so 259 is the first index past them.
    EXPECT_EQ(Decide({cc::CONSTRAINT, 1, Lo(259), Hi(259)}), FAILS);
    EXPECT_EQ(Decide({cc::CONSTRAINT, 3, 0, 0}), FAILS);

    // The three globals point at locals of this function, so they must be put back before it
    // returns. An ASSERT above would skip this when it fails.
    pBrain = savedBrain;
    pPlayEngine = savedEngine;
    gAnswers = savedAnswers;
}

}  // namespace
}  // namespace aitest
