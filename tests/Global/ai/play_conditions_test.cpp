// The play conditions by type, each asked over a staged rink: who stands
// where, who has the puck, the score, the clocks, the pads and the ratings,
// as a playbook's scoring and abort tests would find them.
#include <functional>

#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/handling.h"
#include "tests/Global/ai/play_conditions_fixture.h"

namespace {

using aitest::PlayConditionFixture;

// Masks joined with | into the targets of a condition. XS serves as the empty role: no case here
// gives a skater that position, so a condition about it finds nobody. Each type has its own answer
// for that, false for most of those asked below but true for 17 and 30.
constexpr uint16_t C = TG_CENTRE, LW = TG_LEFTWINGER, LD = TG_LEFTDEFENSE, XS = TG_EXTRASKATER;
// Joined to a role, OPP takes that role from the side facing the one that runs the playbook. C |
// OPP is away's centre while home runs it, and home's centre in the cases whose playbook side is
// 1.
constexpr uint16_t OPP = TG_OPPONENT;

// Runs tables of conditions, one staged rink per case. Check stages the rink for the side running
// the playbook, lets the case change what it needs, then compares the answer of Holds with the
// expected one. Tests that need a step between staging and asking, or several answers from one
// staging, write their own loop.
class PlayConditionTest : public PlayConditionFixture {
protected:
    // The condition is built when the table is built, before any rink is staged for it, so it may
    // hold only constants. Whatever touches players, puck or sides belongs in the stage function,
    // which runs after Staged.
    struct Case {
        const char* what;
        tCondition condition;
        // May be empty, for cases that ask about the rink just as Staged leaves it. Calling an
        // empty std::function throws, so a loop that takes such cases has to test it first, as
        // Check does.
        std::function<void()> stage;
        bool expected;
        // The side whose playbook asks, 0 for home and 1 for away. It comes last so that a row can
        // leave it out and mean home; a trailing 1 after the expected answer is this field, not a
        // second answer.
        int playbookSide = 0;
    };
    void Check(const Case* cases, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            const Case& k = cases[i];
            SCOPED_TRACE(k.what);
            // Staging anew for each case keeps them independent: the row that finds the centre
            // standing has no stage function of its own, yet follows one that laid him on the ice.
            // It must come before the stage function, which only adds the differences.
            Staged(k.playbookSide);
            if (k.stage)
                k.stage();
            EXPECT_EQ(Holds(k.condition), k.expected);
        }
    }
    // Takes the length from the array's type, so a row can be added without keeping a count. The
    // pointer overload stays usable for a single changed copy, as in the test of movement.
    template <size_t N>
    void Check(const Case (&cases)[N])
    {
        Check(cases, N);
    }

    // H and A go by side number, home and away, whichever side runs the playbook. Under a playbook
    // of side 1, A gives the asking side's own players.
    tSkater& H(tPosition p) { return Skater(0, p); }
    tSkater& A(tPosition p) { return Skater(1, p); }
    // Writes through this land in the roster entry the player points to, not in the player
    // himself. The pointer is followed unchecked, so it fits only players who have an entry.
    tFEPlayer& Record(tPlayer& p) { return *p.pRosterEntry; }
    // A member and not a local of one case, so that it outlives the stage function that hands its
    // address to a skater. It dies with the fixture, which is why the test using it takes the
    // pointer back at the end.
    tController pad{0};
};

// Types 11, 12, 14, 15, 18 and anything past 64 name no test: bound, they
// never hold, whatever the slot held before; every other type gets a test.
TEST_F(PlayConditionTest, BindingGivesEveryTypeATestAndUnknownTypesNeverHold)
{
    Staged();
    // The gaps among the numbered types, then numbers past the last one: 65 is the first beyond it
    // and 255 the largest the type byte can hold.
    const int withoutTest[] = {11, 12, 14, 15, 18, 65, 66, 100, 255};
    for (int type : withoutTest) {
        SCOPED_TRACE(type);
        tCondition c = Condition(static_cast<uint8_t>(type));
        // A planted test that would hold. If binding an unknown type merely left the slot alone,
        // this function would still be there and the check for false below would fail.
        c.pTestConditionFn = [](const tCondition&) { return true; };
        SetConditionTestFn(&c);
        // ASSERT and not EXPECT: the next line calls through the pointer, and a null one would
        // crash the whole run instead of failing this test.
        ASSERT_NE(c.pTestConditionFn, nullptr);
        EXPECT_FALSE(c.pTestConditionFn(c));
    }
    // Binds one gap type to learn the address of the test that never holds. The loop below
    // compares addresses with it, so it relies on all gap types sharing one function.
    tCondition never = Condition(11);
    SetConditionTestFn(&never);
    for (int type = 0; type <= 64; ++type) {
        SCOPED_TRACE(type);
        tCondition c = Condition(static_cast<uint8_t>(type));
        SetConditionTestFn(&c);
        // Has to name the same types as the part of the table above that lies below 65. A type
        // that is given a test must leave both lists.
        const bool gap = type == 11 || type == 12 || type == 14 || type == 15 || type == 18;
        // Checks both directions at once: a gap must share the never-holding function, and any
        // other type must have a different one. It says nothing of whether that other test answers
        // rightly.
        EXPECT_EQ(c.pTestConditionFn == never.pTestConditionFn, gap);
    }
}

TEST_F(PlayConditionTest, AlwaysTrueTypesHoldWithNothingStaged)
{
    // With both targets naming an empty role, a test that looked for its players would find none.
    // The cast is for the trace, since a uint8_t would be printed as a character.
    for (uint8_t type : {5, 6, 8, 9, 33}) {
        SCOPED_TRACE(static_cast<int>(type));
        Staged();
        EXPECT_TRUE(Holds(Condition(type, XS, XS)));
    }
}

TEST_F(PlayConditionTest, WhereTheTargetStands)
{
    // 7.3 fails and 7.5 passes, so the blue line lies between them, mirrored for away. Types 2 and
    // 3 measure along the attack of the target's own side, not of the asking side: away's
    // defenceman at y = -0.5 is over centre whether home or away asks.
    const Case cases[] = {
        {"home centre past the far blue line", Condition(2, C), [&] { Put(H(pCentre), 0.0f, 7.5f); }, true},
        {"home centre short of it", Condition(2, C), [&] { Put(H(pCentre), 0.0f, 7.3f); }, false},
        {"away centre past his far blue line", Condition(2, C | OPP), [&] { Put(A(pCentre), 0.0f, -7.5f); }, true},
        {"away centre in home's attacking zone is in his own", Condition(2, C | OPP),
         [&] { Put(A(pCentre), 0.0f, 8.0f); }, false},
        {"an empty role is nowhere", Condition(2, XS), nullptr, false},
        {"the other side's carrier in the end he attacks", Condition(2, TG_CARRIER),
         [&] {
             // No OPP is needed, since the carrier is found by the puck. At y = -8 he is past the
             // line in away's direction, and would be deep in his own end if he were measured in
             // home's.
             Put(A(pLeftWing), 3.0f, -8.0f);
             Carry(A(pLeftWing));
         },
         true},
        {"our carrier short of the line", Condition(2, TG_CARRIER),
         [&] {
             Put(H(pLeftWing), 3.0f, 7.0f);
             Carry(H(pLeftWing));
         },
         false},
        {"over centre for home", Condition(3, LD), [&] { Put(H(pLeftDef), 0.0f, 0.5f); }, true},
        {"short of centre for home", Condition(3, LD), [&] { Put(H(pLeftDef), 0.0f, -0.5f); }, false},
        {"over centre for away, seen by home", Condition(3, LD | OPP), [&] { Put(A(pLeftDef), 0.0f, -0.5f); },
         true},
        {"over centre for away, seen by away", Condition(3, LD), [&] { Put(A(pLeftDef), 0.0f, -0.5f); }, true,
         1},
        {"the puck over centre for the carrier's side", Condition(3, TG_PUCK), [&] { LayPuck(0.0f, 3.0f); },
         true},
    };
    Check(cases);
}

TEST_F(PlayConditionTest, WhoHasThePuck)
{
    // Type 20 reads its source as a selector, not as a role: 0 and 1 are sides by number, 2 the
    // side running the playbook, 3 the other one, 0xFFFF nobody. The last looks at the carrier and
    // not at control, so it holds while home controls a loose puck. Types 16 and 17 differ for an
    // empty role: it does not have the puck, so 16 fails and 17 holds.
    const Case cases[] = {
        {"centre carries", Condition(16, C), [&] { Carry(H(pCentre)); }, true},
        {"centre is the target of a pass under way", Condition(16, C), [&] { PassTo(H(pCentre)); }, true},
        {"the winger carries, not the centre", Condition(16, C), [&] { Carry(H(pLeftWing)); }, false},
        {"the other side's centre carries", Condition(16, C | OPP), [&] { Carry(A(pCentre)); }, true},
        {"an empty role carries nothing", Condition(16, XS), [&] { Carry(H(pCentre)); }, false},
        {"no puck for anybody", Condition(17, C), nullptr, true},
        {"centre carries: he has it", Condition(17, C), [&] { Carry(H(pCentre)); }, false},
        {"the winger carries: the centre has none", Condition(17, C), [&] { Carry(H(pLeftWing)); }, true},
        {"an empty role has none", Condition(17, XS), [&] { Carry(H(pCentre)); }, true},
        {"home carries: home has it", Condition(20, 2), [&] { Carry(H(pLeftDef)); }, true},
        {"home carries: the other side has not", Condition(20, 3), [&] { Carry(H(pLeftDef)); }, false},
        {"home in control of a loose puck, by number", Condition(20, 0),
         [&] { pPuck->m_pTeamInControl = &scene->teams[0]; }, true},
        {"away not in control", Condition(20, 1), [&] { pPuck->m_pTeamInControl = &scene->teams[0]; }, false},
        {"nobody carries", Condition(20, 0xFFFF), [&] { pPuck->m_pTeamInControl = &scene->teams[0]; }, true},
        {"somebody carries", Condition(20, 0xFFFF), [&] { Carry(A(pCentre)); }, false},
        {"a selector naming no side", Condition(20, 5), nullptr, false},
        {"pass under way to the centre", Condition(34, C), [&] { PassTo(H(pCentre)); }, true},
        {"pass under way to the winger", Condition(34, C), [&] { PassTo(H(pLeftWing)); }, false},
        {"pass to the centre, the other side in control", Condition(34, C),
         [&] {
             // The pass is set up first and only the side in control is changed after it, so this
             // differs in one thing from the pass to the centre that holds.
             PassTo(H(pCentre));
             pPuck->m_pTeamInControl = &scene->teams[1];
         },
         false},
        {"nobody receives while somebody carries", Condition(34, C),
         [&] {
             // Sets the owner directly and leaves everything else as PassTo made it. That way the
             // answer turns on the carrier alone, not on a pass that was cleared away.
             PassTo(H(pCentre));
             pPuck->pOwner = &A(pLeftWing);
         },
         false},
        {"going for the puck", Condition(35, C), [&] { H(pCentre).m_eCurrentDesire |= D_GET_PUCK; }, true},
        {"not going for it", Condition(35, C), [&] { H(pCentre).m_eCurrentDesire = D_SKATING; }, false},
        {"a dump is no pass to miss", Condition(36, C), [&] { pPuck->m_eReleaseType = RT_DUMP; }, true},
        {"a pass he can still take", Condition(36, C), [&] { PassTo(H(pCentre)); }, false},
        {"a pass that can no longer reach him", Condition(36, C),
         [&] {
             // The order counts: the pass is set up, the puck is then moved far from its receiver,
             // and the cycle is advanced last, so that the condition is asked about the puck's new
             // place.
             PassTo(H(pCentre));
             LayPuck(15.0f, 15.0f);
             NextTableCycle();
         },
         true},
        {"a pass to somebody else is not his to miss", Condition(36, C), [&] { PassTo(H(pLeftWing)); }, false},
        {"a carried puck is never missed", Condition(36, C),
         [&] {
             // The same release type that makes the dump case hold, here with a carrier. Setting
             // it after Carry makes sure it is what the condition meets, so only the carrier can
             // turn the answer to false.
             Carry(A(pCentre));
             pPuck->m_eReleaseType = RT_DUMP;
         },
         false},
    };
    Check(cases);
}

TEST_F(PlayConditionTest, ThePuckItself)
{
    // Type 28 does not just compare release types: a pass without a receiver also reads as knocked
    // loose, and the test-shot value stands for a group of shots. Types 41 and 42 take whole
    // seconds and compare strictly without truncating the clock: 2.25 is past 2, while 2.0 is not.
    const Case cases[] = {
        {"passed last frame", Condition(27), [&] { pPuck->m_bPassedLastFrame = true; }, true},
        {"passed only this frame", Condition(27), [&] { pPuck->m_bPassedThisFrame = true; }, false},
        {"released as asked", Condition(28, RT_DUMP), [&] { pPuck->m_eReleaseType = RT_DUMP; }, true},
        {"released otherwise", Condition(28, RT_DUMP), [&] { pPuck->m_eReleaseType = RT_PASS; }, false},
        {"a pass with nobody to take it is knocked loose", Condition(28, RT_KNOCKEDLOOSE),
         [&] { pPuck->m_eReleaseType = RT_PASS; }, true},
        {"a pass with its receiver is not", Condition(28, RT_KNOCKEDLOOSE), [&] { PassTo(H(pCentre)); }, false},
        {"a slap shot is a shot", Condition(28, RT_SCRIPTS_TEST_SHOT), [&] { pPuck->m_eReleaseType = RT_SLAPSHOT; },
         true},
        {"a wrap-around is a shot", Condition(28, RT_SCRIPTS_TEST_SHOT),
         [&] { pPuck->m_eReleaseType = RT_WRAPAROUND; }, true},
        {"a deflection is a shot", Condition(28, RT_SCRIPTS_TEST_SHOT),
         [&] { pPuck->m_eReleaseType = RT_DEFLECTED; }, true},
        {"a dump is no shot", Condition(28, RT_SCRIPTS_TEST_SHOT), [&] { pPuck->m_eReleaseType = RT_DUMP; }, false},
        {"team possession past 3 s", Condition(41, 0, 0, 3), [&] { pPuck->m_pTeamPossessionClock->counter = 3.5f; },
         true},
        {"team possession short of 4 s", Condition(41, 0, 0, 4),
         [&] { pPuck->m_pTeamPossessionClock->counter = 3.5f; }, false},
        {"the carrier's possession past 2 s", Condition(42, 0, 0, 2),
         [&] { pPuck->m_pPossessionClock->counter = 2.25f; }, true},
        {"the carrier's possession at exactly 2 s", Condition(42, 0, 0, 2),
         [&] { pPuck->m_pPossessionClock->counter = 2.0f; }, false},
    };
    Check(cases);
}

// Dumps count as shooting for one test and as not shooting for the other,
// so during a dump both hold.
TEST_F(PlayConditionTest, ShootingAndNotShootingByAction)
{
    struct Row {
        eAction action;
        bool shooting, notShooting;
    };
    // The two dump rows are the reason for keeping two answers per action. Types 37 and 38 cannot
    // be replaced by one test and its negation.
    const Row rows[] = {
        {A_WRISTSHOT, true, false}, {A_SLAPSHOT, true, false},          {A_DUMP, true, true},
        {A_DUMP_ALONG_BOARDS, true, true}, {A_NONE, false, true}, {A_PASSING, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.action));
        Staged();
        H(pCentre).m_eCurrentAction = r.action;
        EXPECT_EQ(Holds(Condition(37, C)), r.shooting);
        EXPECT_EQ(Holds(Condition(38, C)), r.notShooting);
    }
    // With nobody in the role both tests fail, the opposite of a dump, where both hold.
    Staged();
    EXPECT_FALSE(Holds(Condition(37, XS)));
    EXPECT_FALSE(Holds(Condition(38, XS)));
}

TEST_F(PlayConditionTest, DownAndUp)
{
    // In these rows type 30 answers the opposite of 29, the empty role included. A playbook asking
    // whether a missing skater is up is therefore told yes, so 30 does not prove that anybody is
    // there.
    const Case cases[] = {
        {"fallen", Condition(29, C), [&] { H(pCentre).m_eCurrentAction = A_FALLDOWN; }, true},
        {"standing", Condition(29, C), nullptr, false},
        {"nobody in the role is not down", Condition(29, XS), nullptr, false},
        {"fallen is not up", Condition(30, C), [&] { H(pCentre).m_eCurrentAction = A_FALLDOWN; }, false},
        {"standing is up", Condition(30, C), nullptr, true},
        {"nobody in the role counts as up", Condition(30, XS), nullptr, true},
        {"the other side's fallen winger", Condition(29, LW | OPP), [&] { A(pLeftWing).m_eCurrentAction = A_FALLDOWN; },
         true},
    };
    Check(cases);
}

TEST_F(PlayConditionTest, AheadAndLeftInThePlaybookSidesDirection)
{
    // Type 31 compares y and 32 compares x, both in the direction of the side running the
    // playbook. Level passes 31 but not 32, so of two skaters abreast each is ahead of the other,
    // while neither is left of the other.
    const Case cases[] = {
        {"home centre ahead of his defenceman", Condition(31, C, LD),
         [&] {
             Put(H(pCentre), 0.0f, 2.0f);
             Put(H(pLeftDef), 0.0f, -3.0f);
         },
         true},
        {"the defenceman is behind", Condition(31, LD, C),
         [&] {
             Put(H(pCentre), 0.0f, 2.0f);
             Put(H(pLeftDef), 0.0f, -3.0f);
         },
         false},
        {"level counts as ahead", Condition(31, LD, C),
         [&] {
             Put(H(pCentre), 3.0f, 1.0f);
             Put(H(pLeftDef), -3.0f, 1.0f);
         },
         true},
        {"ahead for away is towards -y", Condition(31, C, LD),
         [&] {
             Put(A(pCentre), 0.0f, -2.0f);
             Put(A(pLeftDef), 0.0f, 3.0f);
         },
         true, 1},
        {"the carried puck stands where its carrier does", Condition(31, C, TG_PUCK),
         [&] {
             // The carrier stands at 4.0 and the puck at 4.8, with the centre at 4.5 between them.
             // He is ahead only because a carried puck is read at its carrier's place; measured
             // from the puck itself he would be behind.
             Put(H(pLeftWing), 0.0f, 4.0f);
             Carry(H(pLeftWing));  // the puck itself 0.8 m further up
             Put(H(pCentre), 3.0f, 4.5f);
         },
         true},
        {"an empty role is never ahead", Condition(31, XS, C), nullptr, false},
        {"left for home is smaller x", Condition(32, C, LW),
         [&] {
             Put(H(pCentre), -1.0f, 0.0f);
             Put(H(pLeftWing), 1.0f, 0.0f);
         },
         true},
        {"level is not left", Condition(32, C, LW),
         [&] {
             Put(H(pCentre), 1.0f, 0.0f);
             Put(H(pLeftWing), 1.0f, 2.0f);
         },
         false},
        {"left for away is larger x", Condition(32, C, LW),
         [&] {
             Put(A(pCentre), -1.0f, 0.0f);
             Put(A(pLeftWing), 1.0f, 0.0f);
         },
         false, 1},
        {"home's own side compared by away's playbook, in away's direction", Condition(32, C | OPP, LW | OPP),
         [&] {
             // The sides of the targets do not matter, only the asking side. For away left is
             // larger x, and 2 is larger than -2, so home's centre is left of his winger here
             // although home's own playbook would say the reverse.
             Put(H(pCentre), 2.0f, 0.0f);
             Put(H(pLeftWing), -2.0f, 0.0f);
         },
         true, 1},
    };
    Check(cases);
}

TEST_F(PlayConditionTest, MovingAlongAndAcrossTheIce)
{
    // Types 50 to 53 ask for up, down, right and left, turned round for away on both axes: +3
    // along y is down the ice and +3 along x is to the left. The speed must exceed the threshold
    // set in the loop below, so 3.0 passes and 2.0 does not.
    const Case cases[] = {
        {"up the ice for home", Condition(50, C), [&] { Move(H(pCentre), 0.0f, 3.0f); }, true},
        {"not down the ice for home", Condition(51, C), [&] { Move(H(pCentre), 0.0f, 3.0f); }, false},
        {"the same skating is down the ice for away", Condition(51, C | OPP), [&] { Move(H(pCentre), 0.0f, 3.0f); },
         true, 1},
        {"at the threshold is not past it", Condition(50, C), [&] { Move(H(pCentre), 0.0f, 2.0f); }, false},
        {"right for home", Condition(52, C), [&] { Move(H(pCentre), 3.0f, 0.0f); }, true},
        {"left for away", Condition(53, C), [&] { Move(A(pCentre), 3.0f, 0.0f); }, true, 1},
        {"the puck's own motion", Condition(50, TG_PUCK), [&] { LayPuck(0.0f, 0.0f, 0.0f, 10.0f); }, true},
        {"an empty role does not move", Condition(51, XS), nullptr, false},
    };
    // Copies each case, because the table is const and the threshold still has to be written into
    // the condition.
    for (Case k : cases) {
        // For these types the radius field carries the speed threshold.
        k.condition.fHotSpotRadius = 2.0f;
        Check(&k, 1);
    }
}

TEST_F(PlayConditionTest, ScoreAndPenalties)
{
    // Goals are kept by side number, not by who is asking: 3-1 is two ahead under home's playbook
    // and two behind under away's. It runs only as part of a stage function, so the score is
    // written after staging.
    auto score = [&](int home, int away) {
        db->GetTeamGameStats(0)->goals = static_cast<uint8_t>(home);
        db->GetTeamGameStats(1)->goals = static_cast<uint8_t>(away);
    };
    // A margin equal to the number is enough, and one short of it fails. At 2-2 the margin is 0
    // both ways, so winning by 0 and losing by 0 hold together; at 3-1 home is not even losing by
    // 0.
    const Case cases[] = {
        {"up 3-1: winning by 2", Condition(39, 0, 0, 2), [&] { score(3, 1); }, true},
        {"up 3-1: not winning by 3", Condition(39, 0, 0, 3), [&] { score(3, 1); }, false},
        {"up 3-1: not losing", Condition(40, 0, 0, 0), [&] { score(3, 1); }, false},
        {"up 3-1 is losing by 2 for away", Condition(40, 0, 0, 2), [&] { score(3, 1); }, true, 1},
        {"level: winning by 0", Condition(39, 0, 0, 0), [&] { score(2, 2); }, true},
        {"level: losing by 0", Condition(40, 0, 0, 0), [&] { score(2, 2); }, true},
        {"the other side with one in the box", Condition(43, 0, 0, 1),
         [&] {
             scene->teams[1].m_pPenaltyBox = new tPenaltyBox(&scene->teams[1]);
             scene->teams[1].m_pPenaltyBox->nNumActivePenalties = 1;
         },
         true},
        {"not two", Condition(43, 0, 0, 2),
         [&] {
             scene->teams[1].m_pPenaltyBox = new tPenaltyBox(&scene->teams[1]);
             scene->teams[1].m_pPenaltyBox->nNumActivePenalties = 1;
         },
         false},
        {"our own box does not count", Condition(43, 0, 0, 0),
         [&] {
             scene->teams[0].m_pPenaltyBox = new tPenaltyBox(&scene->teams[0]);
             scene->teams[0].m_pPenaltyBox->nNumActivePenalties = 1;
         },
         true},
    };
    Check(cases);
}

TEST_F(PlayConditionTest, PadsStyleAndSkill)
{
    // The source field changes meaning with the type: a side selector for 47 and 48 (2 the asking
    // side, 3 the other, 0 home by number), the style itself for 19, and a role for 49, 54 to 56
    // and 61 to 63. The status tests want the exact status, and the role to prefer is compared
    // with its OPP bit dropped.
    const Case cases[] = {
        {"home has a pad", Condition(47, 2), [&] { scene->teams[0].m_nNumberControllers = 1; }, true},
        {"so it is no computer side", Condition(48, 0), [&] { scene->teams[0].m_nNumberControllers = 1; }, false},
        {"away has none", Condition(48, 3), [&] { scene->teams[0].m_nNumberControllers = 1; }, true},
        {"a pad drives the centre", Condition(49, C), [&] { H(pCentre).m_pController = &pad; }, true},
        {"the computer drives the winger", Condition(49, LW), [&] { H(pCentre).m_pController = &pad; }, false},
        {"the style asked for", Condition(19, 1), [&] { scene->teams[0].m_nTeamPlayStyle = 1; }, true},
        {"another style", Condition(19, 0), [&] { scene->teams[0].m_nTeamPlayStyle = 1; }, false},
        {"the other side's style does not count", Condition(19, 1), [&] { scene->teams[1].m_nTeamPlayStyle = 1; },
         false},
        {"the match's skill level", Condition(60, 0, 0, 2), [&] { db->GetGameSettings()->skillLevel = 2; }, true},
        {"another skill level", Condition(60, 0, 0, 1), [&] { db->GetGameSettings()->skillLevel = 2; }, false},
        {"active", Condition(61, C), [&] { H(pCentre).m_eSkillPlayerStatus = SPS_ACTIVE; }, true},
        {"super-active is not active", Condition(61, C), [&] { H(pCentre).m_eSkillPlayerStatus = SPS_SUPER_ACTIVE; },
         false},
        {"deactive", Condition(62, C), [&] { H(pCentre).m_eSkillPlayerStatus = SPS_DEACTIVE; }, true},
        {"waiting", Condition(63, C), [&] { H(pCentre).m_eSkillPlayerStatus = SPS_WAITING; }, true},
        {"an empty role is not waiting", Condition(63, XS), nullptr, false},
        {"prefers the centre", Condition(54, C, C), nullptr, true},
        {"the role to prefer is read without its side", Condition(54, C, C | OPP), nullptr, true},
        {"does not prefer the wing", Condition(54, C, LW), nullptr, false},
        {"a centre is a forward", Condition(55, C), nullptr, true},
        {"a defenceman is not", Condition(55, LD), nullptr, false},
        {"a defenceman prefers defence", Condition(56, LD), nullptr, true},
        {"a winger does not", Condition(56, LW), nullptr, false},
    };
    Check(cases);
    // The pad is destroyed with this fixture, so the skater must not keep its address beyond the
    // test.
    H(pCentre).m_pController = nullptr;
}

TEST_F(PlayConditionTest, RatingsOfPlayersAndSides)
{
    // Passed as the stage function itself, so the ratings are written after each staging. Both
    // sides get the same overall ratings, and only the centres' single ratings set them apart.
    auto rate = [&] {
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < kSkaters; ++i)
                Record(Skater(side, static_cast<tPosition>(i))).overall = 60;
            Record(Goalie(side)).overall = 91;  // home: (5 x 60 + 91) / 6 = 65.17
        }
        Record(H(pCentre)).passing[0] = 70;
        Record(H(pCentre)).shooting[0] = 80;
        Record(A(pCentre)).shooting[0] = 70;
    };
    // Works on its own copy and hands that back, which lets a table row set the attribute in
    // place. The selectors used are 0 for overall, 3 for passing, 7 for shooting and 5, which
    // reads as 0 for anybody.
    auto with = [](tCondition c, uint8_t attribute) {
        c.eAttribute = attribute;
        return c;
    };
    // The side average of 65.17 is cut to 65 before a strict comparison: 65 > 64 holds and 65 > 65
    // does not, though 65.17 would have passed. Likewise 65 < 66 holds and 65 < 65 does not.
    // Single ratings are as strict: passing 70 is above 69, not above 70, and below 71.
    const Case cases[] = {
        {"side average above 64", with(Condition(21, 2, 0, 64), 0), rate, true},
        {"side average, truncated, not above 65", with(Condition(21, 2, 0, 65), 0), rate, false},
        {"side average below 66", with(Condition(22, 0, 0, 66), 0), rate, true},
        {"side average not below 65", with(Condition(22, 0, 0, 65), 0), rate, false},
        {"passing above 69", with(Condition(23, C, 0, 69), 3), rate, true},
        {"passing not above 70", with(Condition(23, C, 0, 70), 3), rate, false},
        {"passing below 71", with(Condition(24, C, 0, 71), 3), rate, true},
        {"an unused selector rates 0", with(Condition(24, C, 0, 1), 5), rate, true},
        {"shoots better than their centre", with(Condition(25, C, C | OPP), 7), rate, true},
        {"not worse", with(Condition(26, C, C | OPP), 7), rate, false},
        {"nobody to compare with", with(Condition(25, C, XS), 7), rate, false},
    };
    Check(cases);
}

// The pressure value is a distance: the level rises as it falls, with each
// bound belonging to the lower level.
TEST_F(PlayConditionTest, PressureLevels)
{
    struct Row {
        float value;
        int level;
    };
    // A value exactly on a bound takes the higher level number: 12.01 is level 0 and 12.0 already
    // level 1, 3.41 is level 3 and 3.4 level 4.
    const Row rows[] = {{12.01f, 0}, {12.0f, 1}, {8.0f, 2}, {5.5f, 3}, {3.41f, 3}, {3.4f, 4}, {0.9f, 4}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        Staged();
        tPlayer& p = H(pCentre);
        p.m_nPressure = r.value;
        // Without the fresh time stamp the condition would work the pressure out from where the
        // players stand and overwrite the value under test.
        p.m_fLastPCalc = gfRealTime;  // fresh: not worked out again
        EXPECT_TRUE(Holds(Condition(57, C, 0, static_cast<uint16_t>(r.level))));
        // Type 57 is bounded from above and 59 from below: each holds at the player's own level,
        // 57 fails when asked for one more and 59 when asked for one less.
        EXPECT_FALSE(Holds(Condition(57, C, 0, static_cast<uint16_t>(r.level + 1))));
        EXPECT_TRUE(Holds(Condition(59, C, 0, static_cast<uint16_t>(r.level))));
        // At level 0 there is nothing lower to ask for; -1 cast to uint16_t would become 65535.
        if (r.level > 0) {
            EXPECT_FALSE(Holds(Condition(59, C, 0, static_cast<uint16_t>(r.level - 1))));
        }
    }
}

TEST_F(PlayConditionTest, StalePressureIsWorkedOutAgain)
{
    Staged();
    tPlayer& me = H(pCentre);
    Put(me, 0.0f, 0.0f);
    Put(A(pCentre), 0.0f, 1.0f);  // right in his face, facing him
    // 50 would read as level 0, so the level 4 expected below can come only from a new
    // calculation. The stamp one second back is what makes the stored value stale.
    me.m_nPressure = 50.0f;
    me.m_fLastPCalc = gfRealTime - 1.0f;
    EXPECT_TRUE(Holds(Condition(57, C, 0, 4)));
    // Shows that the new value is also stored in the player, replacing the 50, and not just used
    // for the one answer.
    EXPECT_LT(me.m_nPressure, P_HIGH_DIST);
}

TEST_F(PlayConditionTest, UnderLessPressureThanAnother)
{
    // The value is a distance, so the larger one means less pressure: 10 is freer than 5. The
    // comparison is strict, and equal values fail.
    const Case cases[] = {
        {"freer than the winger", Condition(58, C, LW),
         [&] {
             H(pCentre).m_nPressure = 10.0f;
             H(pLeftWing).m_nPressure = 5.0f;
         },
         true},
        {"more pressed than the winger", Condition(58, LW, C),
         [&] {
             H(pCentre).m_nPressure = 10.0f;
             H(pLeftWing).m_nPressure = 5.0f;
         },
         false},
        {"as pressed", Condition(58, C, LW),
         [&] {
             H(pCentre).m_nPressure = 5.0f;
             H(pLeftWing).m_nPressure = 5.0f;
         },
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Staged();
        k.stage();
        // Stamped after staging and for both players, so that neither value is worked out again
        // before they are compared. Check has no room for this step, hence the separate loop.
        H(pCentre).m_fLastPCalc = H(pLeftWing).m_fLastPCalc = gfRealTime;
        EXPECT_EQ(Holds(k.condition), k.expected);
    }
}

// Who gets to a target first, judged 0.3 s ahead; lying on the ice costs
// a candidate 1.0 on his squared distance.
TEST_F(PlayConditionTest, CloserToTarget)
{
    // The source races the second target to the third one, and the smaller squared distance wins,
    // a tie going to the source. With the puck at centre ice, 3 m against 4 m is 9 against 16.
    const Case cases[] = {
        {"nearer the puck", Condition(44, C, C | OPP, TG_PUCK),
         [&] {
             Put(H(pCentre), 0.0f, -3.0f);
             Put(A(pCentre), 0.0f, 4.0f);
         },
         true},
        {"the other is coming fast", Condition(44, C, C | OPP, TG_PUCK),
         [&] {
             Put(H(pCentre), 0.0f, -3.0f);
             Put(A(pCentre), 0.0f, 4.0f);
             // The rival's 4 m shrink to 4 - 10 x 0.3 = 1, so it is 9 against 1 and home's centre
             // loses, though he is nearer at this moment.
             Move(A(pCentre), 0.0f, -10.0f);  // at y = 1 in 0.3 s
         },
         false},
        {"as near counts", Condition(44, C, C | OPP, TG_PUCK),
         [&] {
             Put(H(pCentre), 0.0f, -3.0f);
             Put(A(pCentre), 3.0f, 0.0f);
         },
         true},
        {"down he loses a close race", Condition(44, C, C | OPP, TG_PUCK),
         [&] {
             // Squared, 2.0 and 2.2 give 4 and 4.84. Being down makes the first 5, which loses by
             // a little; the next case adds 1.0 to both, 5 against 5.84, and he wins again.
             Put(H(pCentre), 0.0f, -2.0f);
             Put(A(pCentre), 0.0f, 2.2f);
             H(pCentre).m_eCurrentAction = A_FALLDOWN;
         },
         false},
        {"both down: even again", Condition(44, C, C | OPP, TG_PUCK),
         [&] {
             Put(H(pCentre), 0.0f, -2.0f);
             Put(A(pCentre), 0.0f, 2.2f);
             H(pCentre).m_eCurrentAction = A_FALLDOWN;
             A(pCentre).m_eCurrentAction = A_FALLDOWN;
         },
         true},
        {"the race to a team-mate", Condition(44, LW, LW | OPP, C),
         [&] {
             Put(H(pCentre), 0.0f, 0.0f);
             Put(H(pLeftWing), -2.0f, 0.0f);
             Put(A(pLeftWing), 5.0f, 0.0f);
         },
         true},
        {"nobody to race to", Condition(44, C, C | OPP, XS), nullptr, false},
    };
    Check(cases);
}

// Standing still against each other is both closing and not closing.
TEST_F(PlayConditionTest, ClosingAndNotClosing)
{
    struct Row {
        const char* what;
        float vy;  // the away centre's speed towards home's
        bool closing, notClosing;
    };
    // Away's centre stands at the larger y, so a negative speed brings him nearer and a positive
    // one takes him away. Standing still sits on the bound, which both tests accept.
    const Row rows[] = {
        {"standing", 0.0f, true, true}, {"coming", -3.0f, true, false}, {"going", 3.0f, false, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Staged();
        Put(H(pCentre), 0.0f, -2.0f);
        Put(A(pCentre), 0.0f, 2.0f);
        Move(A(pCentre), 0.0f, r.vy);
        EXPECT_EQ(Holds(Condition(45, C, C | OPP)), r.closing);
        EXPECT_EQ(Holds(Condition(46, C, C | OPP)), r.notClosing);
    }
    Staged();
    // With a target missing both tests fail, so neither is the negation of the other.
    EXPECT_FALSE(Holds(Condition(45, C, XS)));
    EXPECT_FALSE(Holds(Condition(46, XS, C)));
    LayPuck(0.0f, 0.0f, 0.0f, -5.0f);  // towards home's own net
    // The puck was given its motion after staging, so the cycle is advanced before asking about
    // it. The net is the asking side's own, at the -y end for home, and the puck is heading there.
    NextTableCycle();
    EXPECT_TRUE(Holds(Condition(45, TG_PUCK, TG_NET)));
    EXPECT_FALSE(Holds(Condition(46, TG_PUCK, TG_NET)));
}

TEST_F(PlayConditionTest, AssignTargetsAlwaysHolds)
{
    Staged();
    EXPECT_TRUE(Holds(Condition(64)));
}

// Outside the engine's calls no side runs a playbook: the tests about roles
// and sides find nobody (the empty-role answers of 17 and 30 stand) and
// never reach for a side that is not there.
TEST_F(PlayConditionTest, WithoutASideRunningThePlaybookRolesAreEmpty)
{
    Staged();
    Carry(H(pCentre));
    H(pCentre).m_eCurrentAction = A_FALLDOWN;
    // Cleared only after the staging. Home's centre carries the puck and is down, so 16 and 29
    // would hold for him if a side were asking; their failure below comes from the missing side.
    pPlayEngine->pCurrentTeam = nullptr;
    // Left out are the gaps, the types that always hold, 17 and 30 checked at the end, and 27, 28,
    // 41, 42 and 60, which read the puck, its clocks or the match's skill level and need no side.
    const uint8_t nobody[] = {0,  1,  2,  3,  4,  7,  10, 13, 16, 19, 20, 21, 22, 23, 24, 25, 26, 29, 31, 32, 34, 35,
                              36, 37, 38, 39, 40, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59,
                              61, 62, 63};
    for (uint8_t type : nobody) {
        SCOPED_TRACE(static_cast<int>(type));
        tCondition c = Condition(type, type == 19 ? 0 : C, C, 0);
        // For the types that take a side selector, 2 means the side running the playbook, the very
        // one that is missing here.
        c.eSrcTarget = (type >= 20 && type <= 22) || type == 47 || type == 48 ? 2 : c.eSrcTarget;
        // All 32 zones are allowed, so a zone test cannot fail for the place where somebody
        // stands.
        c.zbArea = 0xFFFFFFFFu;
        // Types 4 and 10 ask for outside the radius and 7 and 13 for inside. With -1 any distance
        // is outside and with 100 the whole rink is inside, which leaves the missing player as the
        // reason for failing.
        c.fHotSpotRadius = type == 4 || type == 10 ? -1.0f : 100.0f;
        EXPECT_FALSE(Holds(c));
    }
    // With a side asking, both would fail, since home's centre has the puck and is lying down.
    // They hold because the role is now empty.
    EXPECT_TRUE(Holds(Condition(17, C)));
    EXPECT_TRUE(Holds(Condition(30, C)));
}

}  // namespace
