// Players leaving and joining the play: the bench seats, the swap on the fly
// when a player reaches the bench, the extra attacker's vault over the
// boards, the penalty box's seat and door, the on-fire looks, the body
// contacts a think switches back on and mirrored cinematics.
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/ai/Bench.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/fe/OLFighting.h"
#include "Global/src/nis/AnimaticLoader.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "tests/Global/ai/PlayerFixture.h"
#include "tests/Global/ai/SceneFixture.h"

namespace {

using aitest::PlayerFixture;
using aitest::Scene;
using aitest::SceneFixture;

TEST(BenchSeats, HomeSitsOnTheMinusYHalfAwayOnThePlusYHalf)
{
    const tBench home(-1), away(1);
    const float homeY[] = {-0.75f, -1.95f, -3.15f};
    const float awayY[] = {3.15f, 1.95f, 0.75f};
    for (int i = 0; i < tBench::NUM_SEATS; ++i) {
        EXPECT_FLOAT_EQ(home.seat[i].x, 13.15f);
        EXPECT_FLOAT_EQ(away.seat[i].x, 13.15f);
        EXPECT_NEAR(home.seat[i].y, homeY[i], 1e-5f);
        EXPECT_NEAR(away.seat[i].y, awayY[i], 1e-5f);
    }
}

class BenchChangeTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Build(5);
    }

    static void PostChange(int side, int out, int in)
    {
        tEvent* e = pEventManager->MakeEvent(ET_CHANGE_PLAYERS_ONTHEFLY);
        ASSERT_NE(e, nullptr);
        e->Team = side;
        e->Players[0] = out;
        e->Players[1] = in;
        e->d.EightBytes[0] = 8;
    }

    // Every player's index is his slot; the on-ice counts match who is there.
    static void ExpectSlotsInOrder(const tTeam& t)
    {
        int skaters = 0, players = 0;
        for (int i = 0; i < tTeam::MAX_PLAYERS; ++i) {
            if (t.m_aNowPlaying[i] == nullptr)
                continue;
            EXPECT_EQ(t.m_aNowPlaying[i]->m_nIndex, i);
            if (i < t.m_nNumOnIcePlayers) {
                ++players;
                skaters += t.m_aNowPlaying[i]->ObjectType == SKATER;
            }
        }
        EXPECT_EQ(players, t.m_nNumOnIcePlayers);
        EXPECT_EQ(skaters, t.m_nNumOnIceSkaters);
    }
};

TEST_F(BenchChangeTest, ASpareSitsOutOfThePlayFacingTheIce)
{
    tSkater* spare = scene->AddSpare(0, 40);
    ASSERT_NE(spare, nullptr);
    const tBench& bench = *scene->teams[0].m_pBench;
    EXPECT_EQ(bench.sitter[0], spare);
    EXPECT_EQ(bench.numGuysSitting, 1);
    EXPECT_NEAR(spare->Current().a.v4Position.x, 13.15f, 1e-4f);
    EXPECT_NEAR(spare->Current().a.v4Position.y, -0.75f, 1e-4f);
    EXPECT_EQ(spare->m_eCurrentDesire, D_BENCH_GUY);
    EXPECT_EQ(spare->m_eCurrentStateMachine, SM_BENCH_SITTING);
    EXPECT_EQ(spare->m_ePosition, pNoPosition);
    EXPECT_EQ(spare->GetOrientationT1(), 0x8000);
    EXPECT_FALSE(spare->bIsConnectedToPhysicsEngine);
    EXPECT_TRUE(spare->bIsBenchGuy);

    // Three seats: a fourth man finds none and stays as he was.
    scene->AddSpare(0, 41);
    scene->AddSpare(0, 42);
    tSkater* onIce = scene->skaters[0][4];
    scene->teams[0].AddPlayerToBench(onIce);
    EXPECT_EQ(bench.numGuysSitting, 3);
    EXPECT_TRUE(onIce->bIsConnectedToPhysicsEngine);
    EXPECT_FALSE(onIce->bIsBenchGuy);

    scene->teams[0].RemovePlayerFromBench(spare);
    EXPECT_EQ(bench.sitter[0], nullptr);
    EXPECT_EQ(bench.numGuysSitting, 2);
    EXPECT_TRUE(spare->bIsConnectedToPhysicsEngine);
    EXPECT_FALSE(spare->bIsBenchGuy);
    EXPECT_EQ(spare->m_eCurrentDesire & D_BENCH_GUY, 0);
}

TEST_F(BenchChangeTest, TheSpareVaultsOnInThePlaceOfThePlayerWhoReachedTheBench)
{
    tTeam& home = scene->teams[0];
    tSkater* spare = scene->AddSpare(0, 40);
    tSkater* tired = scene->skaters[0][2];
    tPlayer* goalie = scene->goalies[0];

    PostChange(0, tired->nRosterNumber, 40);
    scene->Frame();  // delivered at the end of the frame, after the physics

    EXPECT_EQ(home.m_nNumOnIceSkaters, 5);
    EXPECT_EQ(home.m_nNumOnIcePlayers, 6);
    ExpectSlotsInOrder(home);
    EXPECT_LT(spare->m_nIndex, home.m_nNumOnIceSkaters);
    EXPECT_GE(tired->m_nIndex, home.m_nNumOnIcePlayers);
    EXPECT_EQ(home.GetGoalie(), goalie);
    // The line takes the positions of its slots again, the newcomer too.
    const tPosition* positions = home.GetFaceoffPositions(true);
    for (int i = 0; i < home.m_nNumOnIceSkaters; ++i)
        EXPECT_EQ(home.m_aNowPlaying[i]->m_ePosition, positions[i]);
    EXPECT_NE(spare->m_ePosition, pNoPosition);
    EXPECT_EQ(tired->m_ePosition, pNoPosition);

    // Off the bench, back in the play, coming over the boards from beyond
    // them on the bench side.
    EXPECT_EQ(home.m_pBench->numGuysSitting, 0);
    EXPECT_FALSE(spare->bIsBenchGuy);
    EXPECT_TRUE(spare->bIsConnectedToPhysicsEngine);
    EXPECT_EQ(spare->m_eCurrentAction, A_HOP_OVER_BOARDS);
    EXPECT_TRUE(spare->bCanCollideWithBipeds && spare->bCanCollideWithPuck && spare->bCanCollideWithBoards);
    EXPECT_NEAR(spare->Current().a.v4Position.x, 12.308f, 1e-4f);
    EXPECT_EQ(Heard(ET_EXTRA_ATTACKER_ON_ICE), 1);
    EXPECT_EQ(Heard(ET_GOALIE_RETURN_TO_NET), 0);

    // The vault ends on the ice, not back on the bench.
    scene->Run(90);
    EXPECT_FALSE(spare->bIsBenchGuy);
    EXPECT_EQ(home.m_pBench->numGuysSitting, 0);
    EXPECT_LT(spare->m_nIndex, home.m_nNumOnIcePlayers);
    EXPECT_NE(spare->m_eCurrentAction, A_HOP_OVER_BOARDS);
}

TEST_F(BenchChangeTest, ThePulledGoalieComesBackForTheExtraAttacker)
{
    tTeam& home = scene->teams[0];
    tGoalie* goalie = scene->goalies[0];
    // The goalie went to the bench and a sixth skater came on.
    home.MovePlayerOffIce(goalie->m_nIndex, -1);
    home.AddPlayerToBench(goalie);
    home.m_nCurrentGoalieRosterIndex = goalie->nRosterNumber;
    tSkater* extra = scene->AddSpare(0, 40);
    home.RemovePlayerFromBench(extra);
    home.MovePlayerOnIce(extra->m_nIndex, home.m_nNumOnIceSkaters);
    ASSERT_EQ(home.m_nNumOnIceSkaters, 6);
    ASSERT_EQ(home.GetGoalie(), nullptr);
    EXPECT_EQ(home.GetExtraAttackerFromBench(SKATER), goalie);

    PostChange(0, extra->nRosterNumber, goalie->nRosterNumber);
    scene->Frame();
    scene->Frame();

    EXPECT_EQ(home.m_nNumOnIceSkaters, 5);
    EXPECT_EQ(home.m_nNumOnIcePlayers, 6);
    ExpectSlotsInOrder(home);
    EXPECT_EQ(home.GetGoalie(), goalie);
    EXPECT_EQ(goalie->m_ePosition, pGoal);
    EXPECT_EQ(home.m_nCurrentGoalieRosterIndex, goalie->nRosterNumber);
    EXPECT_EQ(Heard(ET_GOALIE_RETURN_TO_NET), 1);
    EXPECT_EQ(Heard(ET_EXTRA_ATTACKER_ON_ICE), 0);
}

TEST_F(BenchChangeTest, AChangeNamingNobodyOnTheBenchChangesNothing)
{
    tTeam& home = scene->teams[0];
    tSkater* spare = scene->AddSpare(0, 40);
    const int out = scene->skaters[0][1]->nRosterNumber;
    struct Case {
        int out, in;
    } cases[] = {
        {out, 77},                                      // nobody with that number
        {77, 40},                                       // the leaver is not on the ice
        {out, scene->skaters[0][3]->nRosterNumber},     // the newcomer is on the ice already
    };
    for (const Case& c : cases) {
        PostChange(0, c.out, c.in);
        scene->Frame();
        scene->Frame();
        EXPECT_EQ(home.m_nNumOnIceSkaters, 5);
        EXPECT_TRUE(spare->bIsBenchGuy);
        EXPECT_GE(spare->m_nIndex, tTeam::FIRST_BENCH_SLOT);
        ExpectSlotsInOrder(home);
    }
    EXPECT_EQ(Heard(ET_EXTRA_ATTACKER_ON_ICE), 0);
}

TEST_F(BenchChangeTest, AMirroredCinematicPlacesHimTurnedHalfAboutTheCentreSpot)
{
    tSkater& p = *scene->skaters[0][0];
    // Any row with a root track serves: the cinematic row of the disc is
    // streamed, which this does not exercise.
    tAnimInfo& row = *gAnimController.pAnimList[ANM_HIT_SMALL_F];
    const tMoveState saved = row.MovementState;
    row.MovementState = MS_ANIMATIC;
    auto placeAt = [&](bool flip) {
        gFlipAnimatic = flip;
        p.NewAnimState(ANM_HIT_SMALL_F, true, false);
        p.pAnimations[0]->fTvalue = p.pAnimations[0]->fPrevTvalue = 0.6f;
        p.ProcessMovementState();
        return std::make_pair(bVector2(p.Current().a.v4Position.x, p.Current().a.v4Position.y),
                              p.GetOrientationT1());
    };
    const auto plain = placeAt(false);
    const auto mirrored = placeAt(true);
    gFlipAnimatic = false;
    row.MovementState = saved;

    EXPECT_GT(std::fabs(plain.first.x) + std::fabs(plain.first.y), 0.01f);
    EXPECT_FLOAT_EQ(mirrored.first.x, -plain.first.x);
    EXPECT_FLOAT_EQ(mirrored.first.y, -plain.first.y);
    EXPECT_EQ(static_cast<unsigned short>(mirrored.second - plain.second), 0x8000);
    EXPECT_EQ(p.m_aDesiredBodyDirection, mirrored.second);
}

class PlayerMovesTest : public PlayerFixture {};

TEST_F(PlayerMovesTest, ThePenaltyBoxSeatsHimAndLetsHimOutAtItsDoor)
{
    tSkater& p = *skaters[1][0];
    tPenaltyBoxEntry entry;
    entry.v3Location = bVector3(-13.428f, 2.4f, 0.0f);
    p.Teleport(bVector3(3.0f, 4.0f, 0.0f));
    p.m_pPenaltyBoxEntry = &entry;

    p.InitiatePenaltyLogic();
    EXPECT_FLOAT_EQ(p.Current().a.v4Position.x, -13.428f);
    EXPECT_FLOAT_EQ(p.Current().a.v4Position.y, 2.4f);
    EXPECT_EQ(p.m_eCurrentAction, A_INCIDENTALANIM);
    EXPECT_FALSE(p.bCanCollideWithBipeds || p.bCanCollideWithPuck || p.bCanCollideWithBoards);

    p.InitiateOnIceLogic();
    EXPECT_FLOAT_EQ(p.Current().a.v4Position.x, -11.658f);
    EXPECT_FLOAT_EQ(p.Current().a.v4Position.y, 2.4f);
    EXPECT_EQ(p.m_pPenaltyBoxEntry, nullptr);
    EXPECT_TRUE(p.bCanCollideWithBipeds && p.bCanCollideWithPuck && p.bCanCollideWithBoards);

    // Brought on from anywhere else (a shootout), he stays where he is put.
    p.Teleport(bVector3(1.0f, -2.0f, 0.0f));
    p.InitiateOnIceLogic();
    EXPECT_FLOAT_EQ(p.Current().a.v4Position.x, 1.0f);
    EXPECT_FLOAT_EQ(p.Current().a.v4Position.y, -2.0f);
}

TEST_F(PlayerMovesTest, TheExtraAttackerVaultsFromBeyondTheBenchBoards)
{
    tSkater& p = *skaters[0][1];
    p.Teleport(bVector3(13.15f, -1.95f, 0.0f));
    p.Hide();
    p.bCanCollideWithBoards = 0;
    p.InitiateExtraAttackerLogic();
    EXPECT_TRUE(p.bVisible);
    EXPECT_TRUE(p.bCanCollideWithBoards && p.bCanCollideWithBipeds && p.bCanCollideWithPuck);
    EXPECT_EQ(p.m_eCurrentAction, A_HOP_OVER_BOARDS);
    EXPECT_EQ(p.m_eCurrentStateMachine, SM_HOP_OVER_BOARDS);
    EXPECT_EQ(p.m_nStateVariable, 1);  // coming on, not going off
    EXPECT_FLOAT_EQ(p.Current().a.v4Position.x, 12.308f);
    EXPECT_FLOAT_EQ(p.Current().a.v4Position.y, -1.95f);
}

TEST_F(PlayerMovesTest, OnFireLooksByLevel)
{
    tSkater& p = *skaters[0][0];
    constexpr unsigned b22 = 1u << 22, b24 = 1u << 24, b25 = 1u << 25;
    struct Case {
        int level;
        bool visible;
        unsigned expected;
    } cases[] = {
        {3, true, b25},          // smoke: 22 and 24 off, 25 on
        {1, true, b22 | b25},    // flames: 24 off
        {2, true, b22 | b24},    // nothing
        {0, true, b22 | b24},    // the effect goes, the looks stay
        {3, false, b22 | b24},   // unseen: nothing but the effect going
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " visible " << c.visible);
        p.uDrawAttributes = b22 | b24 | (c.level == 1 ? b25 : 0u);
        p.bVisible = c.visible ? 1 : 0;
        p.SetOnFire(c.level);
        EXPECT_EQ(p.uDrawAttributes & (b22 | b24 | b25), c.expected);
    }
}

TEST_F(BenchChangeTest, ThinkingSwitchesHisOwnContactsBackOnOnly)
{
    tSkater& a = *scene->skaters[0][0];
    tSkater& b = *scene->skaters[1][0];
    const int ia = a.nCollisionEngineUniqueID, ib = b.nCollisionEngineUniqueID;
    ASSERT_GE(ia, 0);
    ASSERT_GE(ib, 0);
    tCollisionEngine::SetValidBipedBipedCollision(ia, ib, 0);
    a.PreThink();
    EXPECT_TRUE(tCollisionEngine::BipedsMayCollide(ia, ib));
    EXPECT_FALSE(tCollisionEngine::BipedsMayCollide(ib, ia));
    b.PreThink();
    EXPECT_TRUE(tCollisionEngine::BipedsMayCollide(ib, ia));
}

}  // namespace
