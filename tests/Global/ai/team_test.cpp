// A side of the match: what it makes for itself, how its players change
// slots, who lines up where for a faceoff, the loose-puck watchdog and the
// offside and two-line marks.
#include <cstring>

#include <gtest/gtest.h>

#include "Global/src/ai/Bench.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/PlayEngine.h"
#include "Global/src/ai/control.h"
#include "Global/src/animation/Animator.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "tests/Global/ai/PlayerFixture.h"
#include "tests/Global/ai/SceneFixture.h"

namespace {

using aitest::PlayerFixture;
using aitest::Scene;
using aitest::SceneFixture;

// Each pass builds one side on the stack and destroys it before the next is made. The two managers
// are declared first, so they are destroyed after both sides are gone.
TEST(TeamSide, ASideMakesItsClocksAndBenchAndFacesItsWay)
{
    tEventManager events;
    tTaskManager tasks(nTS_INGAME);
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        tTeam t(side);
        EXPECT_EQ(t.m_nTeamType, side);
        EXPECT_EQ(t.m_nDirection, side == 0 ? 1 : -1);
        EXPECT_EQ(t.m_nCurrentGoalieRosterIndex, 0xFFFF);
        EXPECT_EQ(t.m_eIsGoaliePulled, GPR_IN_NET);
        ASSERT_NE(t.m_pCreditClock, nullptr);
        // A counter of 120 with a time scale of -1 sets this clock up to run downwards.
        EXPECT_FLOAT_EQ(t.m_pCreditClock->counter, 120.0f);
        EXPECT_FLOAT_EQ(t.m_pCreditClock->fTimeScale, -1.0f);
        ASSERT_NE(t.m_pPlayClock, nullptr);
        ASSERT_NE(t.m_pOnFireClock, nullptr);
        // The side's own address is kept in the clock as an integer, so the clock belongs to this
        // object. A copied side would leave its clock pointing at the old one.
        EXPECT_EQ(t.m_pOnFireClock->ulCallbackParam1, reinterpret_cast<unsigned long>(&t));
        // Home's spares sit on the -y half of the bench row.
        ASSERT_NE(t.m_pBench, nullptr);
        // One check serves both sides: side 0 needs a negative y, side 1 needs zero or more.
        EXPECT_EQ(t.m_pBench->seat[0].y < 0.0f, side == 0);
        // Without match settings the side tires as a beginner's and, at
        // the middle difficulty, holds the puck a quarter second.
        EXPECT_FLOAT_EQ(t.m_fFatigueMultiplier, 3.0f);
        EXPECT_FLOAT_EQ(t.m_fAiPuckHoldTime, 0.25f);
        EXPECT_FLOAT_EQ(gfGoalieFatigue[side], 100.0f);
    }
}

class TeamSlots : public PlayerFixture {};

// The on-ice players fill the front of m_aNowPlaying and those waiting come after them, so the two
// counts mark where the ice ends. The moves start from a, b, g in slots 0 to 2.
TEST_F(TeamSlots, PlayersComingOnGoFirstAGoalieAfterTheSkatersAndIndicesFollowSlots)
{
    tTeam& t = teams[0];
    tSkater* a = skaters[0][0];
    tSkater* b = skaters[0][1];
    tGoalie* g = goalies[0];
    // Empty slots are skipped, so this shows the sequence of players but not a gap between them.
    auto order = [&] {
        std::vector<tPlayer*> v;
        for (tPlayer* p : t.m_aNowPlaying)
            if (p != nullptr)
                v.push_back(p);
        return v;
    };
    // The moves take a slot number and the test passes m_nIndex for it, so an index that lagged
    // behind its slot would move the wrong player.
    auto indicesFollowSlots = [&] {
        for (int i = 0; i < tTeam::MAX_PLAYERS; ++i)
            if (t.m_aNowPlaying[i] != nullptr && t.m_aNowPlaying[i]->m_nIndex != i)
                return false;
        return true;
    };

    // The goalie goes off: he waits after those on the ice.
    t.MovePlayerOffIce(2, -1);
    // The sequence looks untouched, yet g in slot 2 now lies beyond the two on the ice. The counts
    // below are what show that he left.
    EXPECT_EQ(order(), (std::vector<tPlayer*>{a, b, g}));
    EXPECT_EQ(t.m_nNumOnIcePlayers, 2);
    EXPECT_EQ(t.m_nNumOnIceSkaters, 2);
    EXPECT_EQ(t.GetGoalie(), nullptr);
    EXPECT_EQ(g->m_ePosition, pNoPosition);

    // A skater goes off to slot 2, after the goalie's slot is taken back.
    t.MovePlayerOffIce(0, 2);
    // Taking a out of slot 0 closes the row up: b drops to 0, g to 1, and a lands in 2.
    EXPECT_EQ(order(), (std::vector<tPlayer*>{b, g, a}));
    EXPECT_EQ(t.m_nNumOnIceSkaters, 1);
    EXPECT_EQ(t.m_nNumOnIcePlayers, 1);
    EXPECT_TRUE(indicesFollowSlots());

    // Back on: the goalie after the one skater, the skater first.
    t.MovePlayerOnIce(g->m_nIndex, -1);
    // With one skater on the ice the goalie belongs in slot 1, where he already stood, so the
    // order stays. Bringing a back then puts him in slot 0 and pushes b to 1 and g to 2. Each call
    // reads the index afresh because the move before it may have renumbered the player.
    EXPECT_EQ(order(), (std::vector<tPlayer*>{b, g, a}));
    t.MovePlayerOnIce(a->m_nIndex, -1);
    EXPECT_EQ(order(), (std::vector<tPlayer*>{a, b, g}));
    EXPECT_EQ(t.m_nNumOnIcePlayers, 3);
    EXPECT_EQ(t.m_nNumOnIceSkaters, 2);
    EXPECT_EQ(t.GetGoalie(), g);
    EXPECT_EQ(g->m_ePosition, pGoal);
    EXPECT_TRUE(indicesFollowSlots());

    // Slots outside the side or empty change nothing.
    t.MovePlayerOnIce(7, -1);
    t.MovePlayerOffIce(-1, -1);
    // This is one past the last slot, as -1 is one before the first. The player count is checked
    // again too, since the order alone would not show it drifting.
    t.MovePlayerOffIce(tTeam::MAX_PLAYERS, -1);
    EXPECT_EQ(order(), (std::vector<tPlayer*>{a, b, g}));
    EXPECT_EQ(t.m_nNumOnIcePlayers, 3);
}

class TeamFaceoffPositions : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Build(2);
    }
};

// The cases fix which rule wins. A pulled goalie decides the row, live or not; being short-handed
// counts when play is not live and the zone has a row of its own; penalties matter when the sides
// are even. Otherwise the normal row comes back.
TEST_F(TeamFaceoffPositions, ByPullShortHandedZoneAndOffsettingPenalties)
{
    tTeam& home = scene->teams[0];  // attacks +y: its own half is y <= 0
    tTeam& away = scene->teams[1];
    // The cast is unchecked, so the fixture must have set up a tNormalGame.
    tNormalGame& game = *static_cast<tNormalGame*>(pTheGame);
    const tPosition normal[6] = {pCentre, pLeftDef, pRightDef, pLeftWing, pRightWing, pGoal};
    const tPosition pulled[6] = {pCentre, pLeftDef, pRightDef, pLeftWing, pRightWing, pExtraSkater};
    const tPosition offsetting[6] = {pCentre, pLeftWing, pRightWing, pLeftDef, pRightDef, pGoal};
    // This is the normal row with slots 1 and 3 exchanged: the left wing and left defence trade
    // places and the right side stays.
    const tPosition kill4[6] = {pCentre, pLeftWing, pRightDef, pLeftDef, pRightWing, pGoal};
    // The six positions match the offsetting row, so the check tells what the row holds and not
    // which table it came from.
    const tPosition kill3zone0[6] = {pCentre, pLeftWing, pRightWing, pLeftDef, pRightDef, pGoal};
    tPenaltyBox box(&home);
    struct Case {
        const char* what;
        bool goaliePulled;
        bool live;
        int homeSkaters, awaySkaters;
        int zone;  // 0 centre, 1 and 2 home's end, 3 and 4 away's end
        int penaltiesInBox;
        const tPosition* expected;
    } cases[] = {
        {"even strength", false, false, 4, 4, 1, 0, normal},
        {"goalie pulled", true, false, 4, 4, 1, 0, pulled},
        {"goalie pulled, live", true, true, 4, 4, 1, 0, pulled},
        {"short, own end, four skaters, zone 2", false, false, 4, 5, 2, 0, kill4},
        {"short, own end, four skaters, zone 1", false, false, 4, 5, 1, 0, normal},
        {"short, centre, three skaters, zone 0", false, false, 3, 5, 0, 0, kill3zone0},
        {"short, own end, three skaters, zone 2", false, false, 3, 5, 2, 0, normal},
        {"short, own neutral spot, four skaters, zone 5", false, false, 4, 5, 5, 0, kill4},
        {"short, their end", false, false, 4, 5, 3, 0, normal},
        {"short, centre spot without a row, zone 9", false, false, 4, 5, 9, 0, normal},
        {"short but live", false, true, 4, 5, 2, 0, normal},
        {"offsetting penalties", false, false, 4, 4, 1, 1, offsetting},
        {"a man up with penalties", false, false, 5, 4, 1, 1, normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        home.m_eIsGoaliePulled = c.goaliePulled ? GPR_EXTRA_ATTACKER : GPR_IN_NET;
        // The counts are written straight in, with no player moved, so a case can claim five
        // skaters in a scene built with two. The extra one in the player count is the goalie, and
        // it stays even in the pulled cases.
        home.m_nNumOnIceSkaters = c.homeSkaters;
        home.m_nNumOnIcePlayers = c.homeSkaters + 1;
        away.m_nNumOnIceSkaters = c.awaySkaters;
        away.m_nNumOnIcePlayers = c.awaySkaters + 1;
        // The cast lets in plain numbers such as 9, which shows that a zone without a row falls
        // back to the normal one.
        game.m_eFaceoffZone = static_cast<tFaceoffZone>(c.zone);
        box.nNumActivePenalties = c.penaltiesInBox;
        home.m_pPenaltyBox = &box;
        const tPosition* got = home.GetFaceoffPositions(c.live);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(got[i], c.expected[i]) << "slot " << i;
    }
    // The checks above do not stop the test on failure, so this clean-up is reached. The box is a
    // local and must be unhooked before it goes, and the counts return to the two skaters and a
    // goalie that were built.
    home.m_eIsGoaliePulled = GPR_IN_NET;
    home.m_pPenaltyBox = nullptr;
    home.m_nNumOnIceSkaters = away.m_nNumOnIceSkaters = 2;
    home.m_nNumOnIcePlayers = away.m_nNumOnIcePlayers = 3;
}

// Gives each side three skaters, switches the watchdog on and lends the home side a play of type
// 1, which the watchdog takes as being about the puck.
class TeamScene : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Build(3);
        gDisableWatchDog = 0;
        play.eType = 1;
        scene->teams[0].m_pCurrentPlay = &play;
    }
    void TearDown() override
    {
        // The switch is global, so it is turned off again for later tests. The play is unhooked
        // before the base class tears down, while the scene can still be reached.
        gDisableWatchDog = 1;
        scene->teams[0].m_pCurrentPlay = nullptr;
        SceneFixture::TearDown();
    }
    tPlay play;
};

// From the puck at the origin, near is 2 away, far is 8 and other about 8.5. The farthest one is
// already chasing, so the call must both send near and call other off.
TEST_F(TeamScene, TheWatchdogSendsTheNearestComputerSkaterAfterALoosePuck)
{
    tTeam& home = scene->teams[0];
    tSkater* far = scene->skaters[0][0];
    tSkater* near = scene->skaters[0][1];
    tSkater* other = scene->skaters[0][2];
    Scene::Place(*far, -8.0f, 0.0f, 0x4000, ANM_STAND);
    Scene::Place(*near, 2.0f, 0.0f, 0x4000, ANM_STAND);
    Scene::Place(*other, 6.0f, -6.0f, 0x4000, ANM_STAND);
    scene->puck->Teleport(bVector3(0.0f, 0.0f, 0.0f));
    other->m_eCurrentDesire = D_GET_PUCK;
    other->m_pDesireClock->Reset(0.0f, 5.0f, 1.0f);
    other->m_pDesireClock->Start();

    home.LoosePuckWatchdog();
    // Desires are bits in one value, so the test masks out the one it cares about.
    EXPECT_NE(near->m_eCurrentDesire & D_GET_PUCK, 0);
    EXPECT_EQ(near->m_pDesireClock->eStatus, CLOCK_ON);
    EXPECT_FLOAT_EQ(near->m_pDesireClock->end, 0.7f);
    EXPECT_EQ(other->m_eCurrentDesire & D_GET_PUCK, 0);
    EXPECT_NE(other->m_pDesireClock->eStatus, CLOCK_ON);
    EXPECT_EQ(far->m_eCurrentDesire & D_GET_PUCK, 0);

    // Nothing when the side has the puck, the play is not about the puck,
    // the puck is fast or the watchdog is off.
    struct Case {
        const char* what;
        int type;
        bool sideInControl;
        float speed;
        int disabled;
    } cases[] = {
        {"the side controls it", 1, true, 0.0f, 0},
        {"a play not about the puck", 8, false, 0.0f, 0},
        {"a fast puck", 1, false, 25.0f, 0},
        {"the watchdog off", 1, false, 0.0f, 1},
    };
    // Each case changes one condition from the call that worked above, so that condition alone
    // must hold the watchdog back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The earlier call left the bit set; without this the check would see the old desire.
        near->m_eCurrentDesire = 0;
        play.eType = static_cast<uint8_t>(c.type);
        scene->puck->m_pTeamInControl = c.sideInControl ? &home : nullptr;
        // No frame is run, so the puck stays at the origin and near is still the closest.
        scene->puck->SetVelocityVector(bVector3(c.speed, 0.0f, 0.0f));
        gDisableWatchDog = c.disabled;
        home.LoosePuckWatchdog();
        EXPECT_EQ(near->m_eCurrentDesire & D_GET_PUCK, 0);
    }
    scene->puck->m_pTeamInControl = nullptr;
    scene->puck->SetVelocityVector(bVector3(0.0f, 0.0f, 0.0f));
}

// Squared distances are compared and a human's is doubled: 2 x 2² = 8 loses to 2.5² = 6.25.
// Without the doubling his 4 would win and the computer skater would not be sent.
TEST_F(TeamScene, AHumanCountsDoubleAndIsNeverSent)
{
    tTeam& home = scene->teams[0];
    tSkater* human = scene->skaters[0][0];
    tSkater* computer = scene->skaters[0][1];
    Scene::Place(*human, 2.0f, 0.0f, 0x4000, ANM_STAND);
    Scene::Place(*computer, 0.0f, 2.5f, 0x4000, ANM_STAND);
    Scene::Place(*scene->skaters[0][2], 0.0f, -12.0f, 0x4000, ANM_STAND);
    scene->puck->Teleport(bVector3(0.0f, 0.0f, 0.0f));
    // Having a controller is what makes a skater human here. The pad is a local, so the pointer is
    // cleared before the test ends.
    tController pad(0);
    human->m_pController = &pad;
    // 2 m away for a human is 8 against the computer's 6.25: the computer
    // skater is the nearer.
    home.LoosePuckWatchdog();
    EXPECT_NE(computer->m_eCurrentDesire & D_GET_PUCK, 0);
    EXPECT_EQ(human->m_eCurrentDesire & D_GET_PUCK, 0);

    // Right on the puck the human is nearest, and he is left to his pad.
    computer->m_eCurrentDesire = 0;
    // Now his score is 2 x 0.5² = 0.5 against 6.25. When the human wins, nobody is sent in his
    // place, not even the next nearest.
    Scene::Place(*human, 0.5f, 0.0f, 0x4000, ANM_STAND);
    home.LoosePuckWatchdog();
    EXPECT_EQ(computer->m_eCurrentDesire & D_GET_PUCK, 0);
    EXPECT_EQ(human->m_eCurrentDesire & D_GET_PUCK, 0);
    human->m_pController = nullptr;
}

TEST_F(TeamScene, TheTwoLineMarksFollowThePuckOverTheRedLine)
{
    tTeam& home = scene->teams[0];  // attacks +y
    tSkater* deep = scene->skaters[0][0];
    tSkater* back = scene->skaters[0][1];
    Scene::Place(*deep, 0.0f, 10.0f, 0x4000, ANM_STAND);
    Scene::Place(*back, 0.0f, -10.0f, 0x4000, ANM_STAND);
    Scene::Place(*scene->skaters[0][2], 5.0f, -5.0f, 0x4000, ANM_STAND);
    scene->Frame();  // poses the skates the red-line test reads

    tPuck& puck = *scene->puck;
    // The flag holds the number of the side being watched for a two-line pass; -1 further down
    // names neither side.
    puck.m_nTwoLinePassFlag = home.m_nTeamType;
    puck.m_v3PrevPosition = bVector3(0.0f, -1.0f, 0.0f);
    puck.Teleport(bVector3(0.0f, 1.0f, 0.0f));
    // Set again after the teleport, so that whatever it does to the old position, the puck reads
    // as having gone from y = -1 to y = 1 over the red line at y = 0.
    puck.m_v3PrevPosition = bVector3(0.0f, -1.0f, 0.0f);
    home.CheckTwoLinePass();
    // At y = 10 he was already past the red line when the puck crossed it; the skater at y = -10
    // was not.
    EXPECT_TRUE(deep->m_bTwoLinePassFlag);
    EXPECT_FALSE(back->m_bTwoLinePassFlag);

    // Back into its own half: every mark goes.
    puck.Teleport(bVector3(0.0f, -1.0f, 0.0f));
    puck.m_v3PrevPosition = bVector3(0.0f, 1.0f, 0.0f);
    home.CheckTwoLinePass();
    EXPECT_FALSE(deep->m_bTwoLinePassFlag);

    // A marked player who comes back over the red line loses his mark.
    deep->m_bTwoLinePassFlag = true;
    Scene::Place(*deep, 0.0f, -3.0f, 0x4000, ANM_STAND);
    scene->Frame();
    // With no side being watched, the mark must go because of where the player stands and not
    // because the puck crossed.
    puck.m_nTwoLinePassFlag = -1;
    home.CheckTwoLinePass();
    EXPECT_FALSE(deep->m_bTwoLinePassFlag);
}

// Both skaters stand at y = 12, past the blue line, so holding the puck is the one thing that sets
// them apart. The result is true because the other one is over.
TEST_F(TeamScene, TheBlueLineMarksLeaveOutTheCarrier)
{
    tTeam& home = scene->teams[0];
    tSkater* over = scene->skaters[0][0];
    tSkater* carrier = scene->skaters[0][1];
    Scene::Place(*over, 0.0f, 12.0f, 0x4000, ANM_STAND);
    Scene::Place(*carrier, 0.0f, 12.0f, 0x4000, ANM_STAND);
    Scene::Place(*scene->skaters[0][2], 0.0f, 0.0f, 0x4000, ANM_STAND);
    carrier->pMyPuck = scene->puck;
    carrier->m_bOverBlueLine = false;
    EXPECT_TRUE(home.SetBlueLineFlag());
    EXPECT_TRUE(over->m_bOverBlueLine);
    EXPECT_FALSE(carrier->m_bOverBlueLine);
    EXPECT_FALSE(scene->skaters[0][2]->m_bOverBlueLine);
    // With the puck gone he is no longer left out, so the false result below has to come from all
    // three standing at y = 0.
    carrier->pMyPuck = nullptr;
    Scene::Place(*over, 0.0f, 0.0f, 0x4000, ANM_STAND);
    Scene::Place(*carrier, 3.0f, 0.0f, 0x4000, ANM_STAND);
    EXPECT_FALSE(home.SetBlueLineFlag());
}

}  // namespace

namespace {

// The match posts that it is ready once every player's record is bound: the
// animation layer then works out both sides' body scales afresh.
TEST_F(TeamSlots, ReadyToRockScalesEveryPlayerOfBothSidesAndNothingElseDoes)
{
    tFEPlayer tall;
    std::memset(&tall, 0, sizeof tall);
    tall.uid = 100;
    tall.heightCm = 200;
    tall.weightLbs = 200;
    tall.headID = 255;
    // One player from each side and from different slots, both bound to the same record, so a pass
    // over a single side would show.
    tPlayer* const people[] = {skaters[0][0], skaters[1][1]};
    for (tPlayer* p : people) {
        p->pRosterEntry = &tall;
        p->rScaleFactor = 1.0f;
    }
    tEvent other;
    other.m_type = ET_GOAL;
    AnimatorEventHandler(&other);
    for (tPlayer* p : people)
        EXPECT_EQ(p->rScaleFactor, 1.0f);

    tEvent ready;
    ready.m_type = ET_READY_TO_ROCK;
    AnimatorEventHandler(&ready);
    for (tPlayer* p : people)
        EXPECT_FLOAT_EQ(p->rScaleFactor, 1.0f + (200.0f / 185.0f - 1.0f) * 1.1f);
    // The record is a local, so the players must let go of it before the fixture cleans up.
    for (tPlayer* p : people)
        p->pRosterEntry = nullptr;
}

}  // namespace
