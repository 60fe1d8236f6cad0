// The side's pads: which pads a side claims and in what order when the two
// consoles of an online match trade pad numbers, where a locked pad goes,
// the order free pads take players in, keeping a player driven, the stress
// multiplier, and which pad takes a shootout's shooter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/handling.h"
#include "Global/src/db/DBGame.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/src/dunmarnet/NetPadManager.h"
#include "tests/Global/ai/ControlFixture.h"

namespace {

using aitest::ControlFixture;

class ControllersTest : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        savedConnected = cNetPadManager::m_bConnected;
        savedRole = cSession::m_role;
        tGameData* data = game.GetGameData();
        for (int pad = 0; pad < tGlobalPadManager::NUM_PADS; ++pad) {
            data->padSides[pad] = 3;
            data->padLocked[pad] = 0;
            data->playerLocked[pad] = -1;
        }
        data->padSides[0] = 0;
    }
    void TearDown() override
    {
        cNetPadManager::m_bConnected = savedConnected;
        cSession::m_role = savedRole;
        ControlFixture::TearDown();
    }

    // The pad plugged in and given to the side (-1: to nobody), in the match
    // data and on the pad alike.
    void GivePad(int pad, int side, bool locked = false)
    {
        hand[pad]->valid = side >= 0 ? 1 : 0;
        hand[pad]->m_nWhichTeam = side;
        hand[pad]->m_Locked = locked ? 1 : 0;
        game.GetGameData()->padSides[pad] = side >= 0 ? side : 3;
        game.GetGameData()->padLocked[pad] = locked ? 1 : 0;
    }
    // The pad numbers of the side's controllers, in list order.
    std::vector<int> PadsOf(int side) const
    {
        std::vector<int> pads;
        for (int k = 0; k < teams[side].m_nNumberControllers; ++k)
            pads.push_back(teams[side].m_aControllers[k]->nPadNumber);
        return pads;
    }
    tController* ControllerOf(int side, int pad) const
    {
        for (int k = 0; k < teams[side].m_nNumberControllers; ++k)
            if (teams[side].m_aControllers[k]->nPadNumber == pad)
                return teams[side].m_aControllers[k];
        return nullptr;
    }

    bool savedConnected = false;
    int savedRole = 0;
};

TEST_F(ControllersTest, NewPadsAreClaimedInTheOrderOfTheGamesPadNumbers)
{
    struct Case {
        const char* what;
        bool connected;
        int role;
        std::vector<int> order;
    } cases[] = {
        {"one console", false, 0, {0, 1, 5}},
        // The console that did not host reads its own pads 0-3 as 4-7 and
        // the other's as 0-3: pad 5 comes up first.
        {"online, guest", true, 0, {0, 5, 1}},
        {"online, host", true, 1, {0, 1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cNetPadManager::m_bConnected = c.connected;
        cSession::m_role = c.role;
        GivePad(1, 0);
        GivePad(5, 0);
        teams[0].ClaimControllers();
        EXPECT_EQ(PadsOf(0), c.order);
        for (int k = 0; k < teams[0].m_nNumberControllers; ++k)
            EXPECT_EQ(teams[0].m_aControllers[k]->nListIndex, k);
        EXPECT_EQ(teams[0].m_aControllers[0], controller) << "the pad claimed first keeps its controller";
        EXPECT_EQ(Human(), &Player(0, 0)) << "and its player";
        // Both go over to the other side: the home side keeps only pad 0.
        GivePad(1, 1);
        GivePad(5, 1);
        teams[0].ClaimControllers();
        EXPECT_EQ(PadsOf(0), std::vector<int>{0});
    }
}

TEST_F(ControllersTest, ALockedPadTakesThePositionItsOwnNumberNames)
{
    // Online as the guest: local pad 1 is the game's pad 5, and it is pad
    // 5's entry that says where it plays.
    cNetPadManager::m_bConnected = true;
    cSession::m_role = 0;
    tGameData* data = game.GetGameData();
    data->playerLocked[1] = pCentre;
    data->playerLocked[5] = pLeftWing;
    GivePad(5, 0, true);
    tGame::ePlaySubState = PSS_POST_WHISTLE;
    teams[0].ClaimControllers();
    tController* locked = ControllerOf(0, 5);
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->pPlayer, &Player(0, 1));
    EXPECT_EQ(teams[0].m_nPlayerLocked[5], Player(0, 1).nRosterNumber);
    EXPECT_EQ(teams[0].m_nPlayerLocked[1], -1);
    EXPECT_EQ(Human(), &Player(0, 0)) << "the unlocked pad keeps the centre";
}

TEST_F(ControllersTest, AFreePadTakesTheCentreThenTheDefenceThenTheWings)
{
    struct Case {
        tPosition first, second;  // of the two skaters
        int slot;                 // the one the pad takes, -1 nobody
    } cases[] = {
        {pLeftDef, pCentre, 1},    {pRightDef, pLeftDef, 1},   {pLeftWing, pRightDef, 1},
        {pLeftWing, pRightWing, 0}, {pRightWing, pLeftWing, 1}, {pNoPosition, pExtraSkater, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ", " << c.second);
        teams[0].FreeAllControllers();
        Player(0, 0).m_ePosition = c.first;
        Player(0, 1).m_ePosition = c.second;
        teams[0].AssignFreeControllers();
        EXPECT_EQ(Human(), c.slot < 0 ? nullptr : &Player(0, c.slot));
    }

    // Two free pads: the second takes the next in the order, skipping the
    // player the first already drives; the goalie is never taken.
    teams[0].FreeAllControllers();
    Player(0, 0).m_ePosition = pRightWing;
    Player(0, 1).m_ePosition = pCentre;
    GivePad(3, 0);
    teams[0].ClaimControllers();
    GivePad(4, 0);
    teams[0].ClaimControllers();
    ASSERT_EQ(PadsOf(0), (std::vector<int>{0, 3, 4}));
    teams[0].AssignFreeControllers();
    EXPECT_EQ(Human(), &Player(0, 1));
    EXPECT_EQ(ControllerOf(0, 3)->pPlayer, &Player(0, 0));
    EXPECT_EQ(ControllerOf(0, 4)->pPlayer, nullptr);
    EXPECT_EQ(Player(0, 2).m_pController, nullptr);
    Player(0, 0).m_ePosition = pCentre;
    Player(0, 1).m_ePosition = pLeftWing;
}

TEST_F(ControllersTest, EnsureControlMovesTheFirstUnlockedPadOnly)
{
    GivePad(2, 0);
    teams[0].ClaimControllers();
    tController* second = ControllerOf(0, 2);
    ASSERT_NE(second, nullptr);
    teams[0].AssignControlToPlayer(1, second->nListIndex);
    hand[0]->m_Locked = 1;

    // The goalie wants a pad: the wing's, the centre's being locked.
    teams[0].EnsureControl(2);
    EXPECT_EQ(second->pPlayer, &Player(0, 2));
    EXPECT_EQ(Human(), &Player(0, 0));
    EXPECT_EQ(Player(0, 1).m_pController, nullptr);

    // A player who has a pad keeps it; with every pad locked nobody moves.
    teams[0].EnsureControl(0);
    EXPECT_EQ(Human(), &Player(0, 0));
    hand[2]->m_Locked = 1;
    teams[0].EnsureControl(1);
    EXPECT_EQ(Player(0, 1).m_pController, nullptr);
    EXPECT_EQ(second->pPlayer, &Player(0, 2));
    teams[0].EnsureControl(tTeam::MAX_ON_ICE);
    EXPECT_EQ(second->pPlayer, &Player(0, 2)) << "no slot beyond the ice";
}

TEST_F(ControllersTest, StressDoublesUnlessBothSidesHaveAHuman)
{
    struct Case {
        int homePad, awayPad;  // -1: none
        int stress;
    } cases[] = {{-1, -1, 2}, {0, -1, 2}, {-1, 1, 2}, {0, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.homePad << " " << c.awayPad);
        GivePad(0, c.homePad == 0 ? 0 : -1);
        GivePad(1, c.awayPad == 1 ? 1 : -1);
        gStressAggressionMultiplier = 0;
        teams[0].ClaimControllers();
        teams[1].ClaimControllers();
        EXPECT_EQ(gStressAggressionMultiplier, c.stress);
        // Set again by whichever side claims last.
        teams[0].ClaimControllers();
        EXPECT_EQ(gStressAggressionMultiplier, c.stress);
    }
    controller = nullptr;
}

// Every claim asks again how fast the goalies tire: at rookie skill a
// human's side tires at the rookie rate and a computer side against it at
// the pro rate; the coaches' pull time is drawn anew.
TEST_F(ControllersTest, AClaimSetsTheGoaliesFatigueRatesByWhoHasThePads)
{
    game.GetGameSettings()->skillLevel = 1;
    const float savedPull = gfTimeToPullGoalie, savedSpread = gfTimeToPullGoalieStdDev;
    struct Case {
        int padSide;  // of pad 0
        float home, away;
    } cases[] = {
        {0, gFatigueRookieMultiplier, gFatigueProMultiplier},
        {1, gFatigueProMultiplier, gFatigueRookieMultiplier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.padSide);
        GivePad(0, c.padSide);
        teams[0].m_fFatigueMultiplier = teams[1].m_fFatigueMultiplier = 0.0f;
        gfTimeToPullGoalieStdDev = -1.0f;
        teams[1].ClaimControllers();
        teams[0].ClaimControllers();
        EXPECT_FLOAT_EQ(teams[0].m_fFatigueMultiplier, c.home);
        EXPECT_FLOAT_EQ(teams[1].m_fFatigueMultiplier, c.away);
        EXPECT_GT(gfTimeToPullGoalieStdDev, 0.0f);
    }
    controller = nullptr;
    gfTimeToPullGoalie = savedPull;
    gfTimeToPullGoalieStdDev = savedSpread;
}

TEST_F(ControllersTest, TheGoalieIsRefusedWithNoGoalieOnTheIceAndTakenWithTheClocksOfASwitch)
{
    // The goalie pulled: nobody to take.
    teams[0].m_nNumOnIcePlayers = 2;
    EXPECT_EQ(teams[0].SwitchToGoalie(controller), -1);
    EXPECT_EQ(Human(), &Player(0, 0));
    teams[0].m_nNumOnIcePlayers = 3;

    tPlayer& centre = Player(0, 0);
    centre.m_pGoalieSelectClock->Reset(0.0f, 2.0f, 1.0f);
    centre.m_pGoalieSelectClock->Start();
    EXPECT_EQ(teams[0].SwitchToGoalie(controller), 2);
    EXPECT_EQ(Human(), &Player(0, 2));
    EXPECT_EQ(controller->fLastChangeTime, gfRealTime);
    // The centre may not be picked straight back for half a second, and
    // his hold towards the goalie is over.
    EXPECT_EQ(centre.m_pSelectClock->eStatus, CLOCK_ON);
    EXPECT_FLOAT_EQ(centre.m_pSelectClock->counter, 0.5f);
    EXPECT_LT(centre.m_pSelectClock->fTimeScale, 0.0f);
    EXPECT_NE(centre.m_pGoalieSelectClock->eStatus, CLOCK_ON);
    EXPECT_EQ(centre.m_pController, nullptr);
    EXPECT_EQ(centre.uDrawAttributes & 0xFFu, 0u);
}

// A third home skater beside the wing, so that a switch has two to choose
// from; the goalie stays last.
class SwitchPointTest : public ControllersTest {
protected:
    void SetUp() override
    {
        ControllersTest::SetUp();
        extra = AddThirdHomeSkater();
    }
    void TearDown() override
    {
        RemoveThirdHomeSkater(extra);
        ControllersTest::TearDown();
    }
    tSkater* extra = nullptr;
};

TEST_F(SwitchPointTest, WithoutACarrierThePadGoesTowardsTheShotsNetOrWhereThePuckIsGoing)
{
    struct Case {
        const char* what;
        float puckY, puckVy;
        tReleaseType release;
        bool shotClock;  // the shot still under way
        int collisions;
        int slot;
    } cases[] = {
        // The away centre's shot goes for the -y net: the wing stands by it.
        {"a shot under way", 10.0f, -20.0f, RT_WRISTSHOT, true, 0, 1},
        // Once it has hit something it is a loose puck like any other:
        // half a second ahead it is beside the third skater.
        {"a shot that hit something", 10.0f, 8.0f, RT_WRISTSHOT, true, 1, 2},
        {"a shot whose time is over", 10.0f, 8.0f, RT_WRISTSHOT, false, 0, 2},
        {"a puck going down the ice", 10.0f, -30.0f, RT_NONE, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        teams[0].AssignControlToPlayer(0, 0);
        gfRealTime += kFrame;
        for (tPlayer* p : {&Player(0, 1), static_cast<tPlayer*>(extra)})
            p->m_pSelectClock->Reset(0.0f, 0.0f, -1.0f);
        Place(Player(0, 0), 5.0f, 0.0f);
        Place(Player(0, 1), 0.0f, -18.0f);
        Place(*extra, 0.0f, 14.0f);
        puck->Teleport(bVector3(0.0f, c.puckY, tDrawablePuck::rHalfHeight));
        puck->Current().v4Velocity = bVector4(0.0f, c.puckVy, 0.0f, 0.0f);
        puck->m_pPrevOwner = &Player(1, 0);
        puck->m_eReleaseType = c.release;
        puck->m_nCollidedSinceRelease = c.collisions;
        if (c.shotClock) {
            puck->m_pShotClock->Reset(0.0f, 2.0f, 1.0f);
            puck->m_pShotClock->Start();
        } else {
            puck->m_pShotClock->Stop();
        }
        EXPECT_EQ(teams[0].SwitchPlayers(controller), c.slot);
    }
}

// The shooter stands in slot 0 (the centre here).
class ShootoutPadsTest : public ControllersTest {
protected:
    void SetUp() override
    {
        ControllersTest::SetUp();
        GivePad(0, -1);
        GivePad(1, 0);
        GivePad(2, 1);
        GivePad(3, 0);
        GivePad(6, 0);  // beyond the six pads a shootout looks at
        teams[0].ClaimControllers();
        teams[1].ClaimControllers();
        controller = nullptr;
        Player(0, 0).m_ePreferredPosition = pCentre;
        Player(1, 0).m_ePreferredPosition = pRightWing;
    }
    // The pad driving the side's shooter, -1 none; no other pad drives anybody.
    int ShooterPad(int side)
    {
        int pad = -1;
        for (int k = 0; k < teams[side].m_nNumberControllers; ++k) {
            const tController* c = teams[side].m_aControllers[k];
            if (c->pPlayer == &Player(side, 0))
                pad = c->nPadNumber;
            else
                EXPECT_EQ(c->pPlayer, nullptr) << "pad " << c->nPadNumber;
        }
        return pad;
    }
};

TEST_F(ShootoutPadsTest, TheSidesFreePadsTakeTheShootersInTurnByLevel)
{
    ASSERT_EQ(PadsOf(0), (std::vector<int>{1, 3, 6}));
    const int homePads[] = {1, 3, 1, 3, 1, 3};
    for (int level = 0; level < 6; ++level) {
        SCOPED_TRACE(level);
        match->m_nShootoutLevel = level;
        teams[0].AssignControlToPlayer(1, 2);  // whoever drove someone before lets go
        teams[0].AssignFreeControllersShootout();
        teams[1].AssignFreeControllersShootout();
        EXPECT_EQ(ShooterPad(0), homePads[level]);
        EXPECT_EQ(ShooterPad(1), 2);
    }
}

TEST_F(ShootoutPadsTest, APadLockedToTheShootersPositionTakesHimAtEveryLevel)
{
    tGameData* data = game.GetGameData();
    data->padLocked[3] = 1;
    data->playerLocked[3] = pCentre;
    for (int level = 0; level < 3; ++level) {
        match->m_nShootoutLevel = level;
        teams[0].AssignFreeControllersShootout();
        EXPECT_EQ(ShooterPad(0), 3) << level;
    }
    // Locked to another position it plays no shooter; the free pad does.
    data->playerLocked[3] = pLeftWing;
    for (int level = 0; level < 3; ++level) {
        match->m_nShootoutLevel = level;
        teams[0].AssignFreeControllersShootout();
        EXPECT_EQ(ShooterPad(0), 1) << level;
    }
    // While the other side shoots the one in slot 0 is the goalie: a pad
    // locked in goal keeps him there, the free pad waits.
    data->playerLocked[3] = pGoal;
    Player(0, 0).m_ePreferredPosition = pGoal;
    teams[0].AssignFreeControllersShootout();
    EXPECT_EQ(ShooterPad(0), 3);
    Player(0, 0).m_ePreferredPosition = pCentre;
    // With no pad of its own among the six the side's shooter is the
    // computer's, and every pad lets go.
    data->padLocked[3] = 0;
    data->padSides[1] = data->padSides[3] = 3;
    teams[0].AssignControlToPlayer(0, 0);
    teams[0].AssignFreeControllersShootout();
    EXPECT_EQ(ShooterPad(0), -1);
}

// One home side of two men, the master's pad 1 and the slave's pad 0, as
// each linked console numbers them (its own pads first): both consoles give
// each level's shot to the same man.
TEST_F(ShootoutPadsTest, LinkedConsolesGiveEachLevelsShotToTheSameMan)
{
    struct Console {
        int role, mastersPad, slavesPad;
    } consoles[] = {{cSession::kRoleMaster, 1, 4}, {cSession::kRoleSlave, 5, 0}};
    std::vector<std::string> turns[2];
    for (int c = 0; c < 2; ++c) {
        const Console& console = consoles[c];
        cNetPadManager::m_bConnected = true;
        cSession::m_role = console.role;
        for (int pad = 0; pad < 8; ++pad)
            GivePad(pad, -1);
        GivePad(console.mastersPad, 0);
        GivePad(console.slavesPad, 0);
        teams[0].ClaimControllers();
        for (int level = 0; level < 4; ++level) {
            match->m_nShootoutLevel = level;
            teams[0].AssignFreeControllersShootout();
            const int pad = ShooterPad(0);
            turns[c].push_back(pad == console.mastersPad  ? "master's"
                               : pad == console.slavesPad ? "slave's"
                                                          : "pad " + std::to_string(pad));
        }
    }
    EXPECT_EQ(turns[0], (std::vector<std::string>{"master's", "slave's", "master's", "slave's"}));
    EXPECT_EQ(turns[1], turns[0]);
}

}  // namespace
