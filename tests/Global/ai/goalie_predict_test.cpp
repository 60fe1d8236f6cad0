// Where the goalie stands between shots and how he foresees a save: the
// default save position by the puck, his freshness, a slap shot and the other
// attackers; the reach test of a shot's path; the cover triangle; and the
// body he predicts for a save against the body he has when the save plays.
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/ai/PlayEngine.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/phobject/Rink.h"
#include "tests/Global/ai/shot_fixture.h"

namespace {

using namespace shottest;

constexpr float kG = -RINK_GOAL_LINE_Y;  // the home goalie's goal line
// 1 - 1 / 1.758: how much of his distance from the shooter a goalie squared
// up to the middle of his net gives up when he comes out.
constexpr float kOut = 1.0f - 1.0f / 1.758f;

class GoaliePosition : public ShotFixture {
protected:
    void SetUp() override
    {
        ShotFixture::SetUp();
        Ice();
        Stand(0.0f, -22.5f);
        // A play that sends him out of his net keeps him off the posts, so
        // that he stands where his save position puts him.
        keepOffPosts.eType = 0x40;
        scene->teams[0].m_pCurrentPlay = &keepOffPosts;
    }
    void TearDown() override
    {
        if (scene)
            scene->teams[0].m_pCurrentPlay = nullptr;
        ShotFixture::TearDown();
    }
    // The home goalie standing posed in his crease, facing up the ice.
    void Stand(float x, float y)
    {
        tGoalie& g = HomeGoalie();
        Scene::Place(g, x, y, kUp, ANM_RDY_IDLE);
        g.Animate();
        Settle();
    }
    void Loose(float x, float y)
    {
        PuckAt(x, y);
        Settle();
    }
    bVector2 Best()
    {
        HomeGoalie().SetDefaultSavePosition(true);
        return HomeGoalie().m_v2BestSavePosition;
    }
    // Plays the save animation from its start, his own logic held off, two
    // frames of the match to a frame of the animation.
    void PlayTo(tGoalie& g, int anim, float frame)
    {
        g.m_eCurrentAction = A_NISCONTROL;
        g.NewAnimState(anim, true, false);
        scene->Run(static_cast<int>(2.0f * frame));
    }
    tPlay keepOffPosts;
};

TEST_F(GoaliePosition, OutsideLivePlayHeStaysWhereHeIs)
{
    tGoalie& g = HomeGoalie();
    Stand(0.3f, -22.0f);
    Loose(0.0f, -10.0f);
    g.m_fDist2BestSavePosition = g.m_fSideDist2BestSavePosition = 5.0f;
    tGame::ePlaySubState = PSS_POST_WHISTLE;
    g.SetDefaultSavePosition(true);
    EXPECT_NEAR(g.m_v2BestSavePosition.x, 0.3f, 1e-5f);
    EXPECT_NEAR(g.m_v2BestSavePosition.y, -22.0f, 1e-5f);
    EXPECT_NEAR(g.m_vDesiredXY.x, 0.3f, 1e-5f);
    EXPECT_NEAR(g.m_vDesiredXY.y, -22.0f, 1e-5f);
    EXPECT_EQ(g.m_fDist2BestSavePosition, 0.0f);
    EXPECT_EQ(g.m_fSideDist2BestSavePosition, 0.0f);
}

TEST_F(GoaliePosition, TheBestPositionLiesOnTheLineFromTheGoalToThePuckAtADistanceBySituation)
{
    struct Case {
        const char* what;
        float puckX, puckY, freshness;
        float r;  // expected distance out from the middle of the goal line
    };
    const Case cases[] = {
        {"6 m straight out", 0.0f, kG + 6.0f, 100.0f, 6.0f * kOut * 0.3f},
        {"10 m out, half tired", 0.0f, kG + 10.0f, 50.0f, 10.0f * kOut * 0.3f * 0.75f},
        {"far out: no more than 2.5 m", 0.0f, kG + 20.0f, 100.0f, 2.5f},
        {"exhausted close in: no less than 0.5 m", 0.0f, kG + 6.0f, 0.0f, 0.5f},
        {"off the post on the goal line", 10.0f, kG + 0.3f, 100.0f, 1.0548f},
        {"near the goal line on the glove side", -6.0f, kG + 1.0f, 100.0f, 1.0548f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HomeGoalie().m_fFatigueMeter = c.freshness;
        Loose(c.puckX, c.puckY);
        const bVector2 best = Best();
        EXPECT_NEAR(std::hypot(best.x, best.y - kG), c.r, 2e-3f);
        // On the line to the puck.
        const float cross = best.x * (c.puckY - kG) - (best.y - kG) * c.puckX;
        EXPECT_NEAR(cross, 0.0f, 0.02f * std::hypot(c.puckX, c.puckY - kG));
    }
}

TEST_F(GoaliePosition, APuckInTheFarHalfPutsHimOneMetreStraightOut)
{
    for (float x : {-12.0f, 0.0f, 9.0f}) {
        Loose(x, 3.0f);
        const bVector2 best = Best();
        EXPECT_NEAR(best.x, 0.0f, 1e-3f);
        EXPECT_NEAR(best.y, kG + 1.0f, 1e-3f);
    }
    // The away goalie's far half is the other one.
    tGoalie& away = AwayGoalie();
    Scene::Place(away, 0.0f, 22.5f, kDown, ANM_RDY_IDLE);
    Loose(4.0f, -3.0f);
    away.SetDefaultSavePosition(true);
    EXPECT_NEAR(away.m_v2BestSavePosition.x, 0.0f, 1e-3f);
    EXPECT_NEAR(away.m_v2BestSavePosition.y, -kG - 1.0f, 1e-3f);
}

TEST_F(GoaliePosition, AFreshGoalieGoesToTheBestPositionAnExhaustedOneStaysAQuarterMetreOff)
{
    tGoalie& g = HomeGoalie();
    struct Case {
        float freshness, off;
    };
    for (const Case& c : {Case{100.0f, 0.0f}, Case{0.0f, 0.25f}, Case{60.0f, 0.1f}}) {
        SCOPED_TRACE(c.freshness);
        g.m_fFatigueMeter = c.freshness;
        g.m_vDesiredXY = bVector2(2.0f, -20.0f);
        Loose(0.0f, kG + 8.0f);
        const bVector2 best = Best();
        const float off = std::hypot(g.m_vDesiredXY.x - best.x, g.m_vDesiredXY.y - best.y);
        EXPECT_NEAR(off, c.off, 1e-3f);
        if (c.off > 0.0f) {
            // Off towards where he was going.
            EXPECT_GT(g.m_vDesiredXY.x, best.x);
        }
    }
}

TEST_F(GoaliePosition, TheDestinationMovesOnlyWhenForcedOrFarEnoughOff)
{
    tGoalie& g = HomeGoalie();
    Put(Away(), 0.0f, kG + 8.8f, kDown);
    Carry(Away());
    Settle();
    g.SetDefaultSavePosition(true);
    const bVector2 best = g.m_v2BestSavePosition;
    struct Case {
        float offX;
        bool update, moves;
    };
    const Case cases[] = {{0.15f, true, false}, {0.3f, true, true}, {0.3f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offX);
        g.m_vDesiredXY = bVector2(best.x + c.offX, best.y);
        g.m_bUpdateDesiredXY = c.update;
        g.SetDefaultSavePosition(false);
        EXPECT_EQ(std::fabs(g.m_vDesiredXY.x - best.x) < 1e-4f, c.moves);
    }
}

TEST_F(GoaliePosition, TheDestinationKeepsInFrontOfTheGoalLine)
{
    Loose(10.0f, kG + 0.3f);
    const bVector2 best = Best();
    EXPECT_GT(best.y, kG);
    EXPECT_LT(best.y, kG + 0.15f);
    EXPECT_NEAR(HomeGoalie().m_vDesiredXY.y, kG + 0.15f, 1e-4f);
}

TEST_F(GoaliePosition, ASlapShotWindupAddsAMetreBeforeHeComesOut)
{
    Put(Away(), 0.0f, kG + 6.8f, kDown);
    Carry(Away());
    Settle();
    const bVector2 wrist = Best();
    EXPECT_NEAR(wrist.y - kG, 6.0f * kOut * 0.3f, 2e-3f);
    Away().m_eCurrentAction = A_SLAPSHOT;
    const bVector2 slap = Best();
    EXPECT_NEAR(slap.y - kG, 7.0f * kOut * 0.3f, 2e-3f);
}

TEST_F(GoaliePosition, AttackersNearTheNetHoldHimBackExceptOnABreakaway)
{
    Put(Away(0), 0.0f, kG + 10.8f, kDown);
    Carry(Away(0));
    Put(Away(1), 2.0f, kG + 3.8f, kDown);
    Settle();
    const float helped = Best().y - kG;
    Situation(PSIT_BREAKAWAY);
    const float alone = Best().y - kG;
    EXPECT_NEAR(alone, 10.0f * kOut * 0.3f, 2e-3f);
    EXPECT_LT(helped, alone - 0.2f);
    // The same attacker far up the ice draws him nowhere.
    Situation(PSIT_NONE);
    Put(Away(1), 2.0f, 10.0f, kDown);
    Settle();
    EXPECT_NEAR(Best().y - kG, alone, 1e-3f);
}

TEST_F(GoaliePosition, SideDistancesAreAcrossTheLineToThePuck)
{
    tGoalie& g = HomeGoalie();
    Loose(0.0f, kG + 8.0f);
    Stand(0.6f, -22.5f);
    g.SetDefaultSavePosition(true);
    // Straight out from the middle of the net: across the line to the puck
    // is x, give or take the slant of that line.
    EXPECT_NEAR(g.m_fSideDist2BestSavePosition, 0.6f, 0.05f);
    EXPECT_NEAR(g.m_fDist2BlockerPost, std::hypot(0.879f - 0.6f, kG + 22.5f), 1e-3f);
    EXPECT_NEAR(g.m_fDist2GlovePost, std::hypot(0.879f + 0.6f, kG + 22.5f), 1e-3f);
    EXPECT_LT(g.m_fSideDist2BlockerPost, g.m_fSideDist2GlovePost);
}

TEST_F(GoaliePosition, APassAcrossTheGoalMouthIsExpectedNearTheCrossingAndForcesTheMove)
{
    tGoalie& g = HomeGoalie();
    // A loose pass from behind the net across its mouth to a team-mate in
    // the slot.
    PuckAt(-3.0f, kG - 1.0f);
    pPuck->Current().v4Velocity = bVector4(12.0f, 4.0f, 0.0f, 0.0f);
    pPuck->m_pPassTarget = &Away(1);
    pPuck->m_eReleaseType = RT_PASS;
    Put(Away(1), 3.0f, kG - 2.0f, kDown);
    Away(1).m_v2ActionXY = bVector2(3.0f, kG - 1.0f);
    Settle();
    bVector3 expect(0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(g.SetPassSavePosition(&expect));
    // Where it crosses the goal line, a sixth of the way back to the puck.
    const float crossX = -3.0f + 12.0f * (1.0f / 4.0f);
    EXPECT_NEAR(expect.x, crossX + (-3.0f - crossX) / 6.0f, 1e-3f);
    EXPECT_NEAR(expect.y, kG, 1e-3f);

    // A receiver out in front: his spot.
    Put(Away(1), 3.0f, kG + 5.0f, kDown);
    Away(1).m_v2ActionXY = bVector2(2.5f, kG + 5.5f);
    Settle();
    EXPECT_TRUE(g.SetPassSavePosition(&expect));
    EXPECT_NEAR(expect.x, 2.5f, 1e-4f);
    EXPECT_NEAR(expect.y, kG + 5.5f, 1e-4f);
}

TEST_F(GoaliePosition, HuggingThePostHeStandsATenthInFrontTurnedTowardsThePuck)
{
    tGoalie& g = HomeGoalie();
    struct Case {
        float puckX;
        float x;
        unsigned short facing;
    };
    for (const Case& c : {Case{5.0f, 0.58f, kUp - 0x2000}, Case{-5.0f, -0.58f, kUp + 0x2000}}) {
        Loose(c.puckX, kG - 1.0f);
        g.SetGuardCornerSavePosition();
        EXPECT_NEAR(g.m_vDesiredXY.x, c.x, 1e-5f);
        EXPECT_NEAR(g.m_vDesiredXY.y, kG + 0.1f, 1e-4f);
        EXPECT_EQ(g.m_aDesiredBodyDirection, c.facing);
    }
}

TEST_F(GoaliePosition, BlockingAPassHeTurnsSquareToItsLane)
{
    tGoalie& g = HomeGoalie();
    pPuck->m_v2DampenedPosition = bVector2(6.0f, kG + 1.0f);
    struct Case {
        bVector2 pass;
        int turn;
    };
    // The puck on his blocker side: towards the middle, along the rink, away.
    const Case cases[] = {{bVector2(-3.0f, 0.0f), 0x0800}, {bVector2(0.0f, 4.0f), -0x1000}, {bVector2(2.0f, 0.0f), -0x2800}};
    for (const Case& c : cases) {
        g.SetBlockPassSavePosition(bVector2(0.0f, 0.0f), c.pass);
        EXPECT_NEAR(g.m_vDesiredXY.x, 0.53f, 1e-5f);
        EXPECT_NEAR(g.m_vDesiredXY.y, kG, 1e-5f);
        EXPECT_EQ(g.m_aDesiredBodyDirection, static_cast<unsigned short>(kUp + c.turn));
    }
    // On the glove side the turn is mirrored.
    pPuck->m_v2DampenedPosition = bVector2(-6.0f, kG + 1.0f);
    g.SetBlockPassSavePosition(bVector2(0.0f, 0.0f), bVector2(3.0f, 0.0f));
    EXPECT_NEAR(g.m_vDesiredXY.x, -0.53f, 1e-5f);
    EXPECT_EQ(g.m_aDesiredBodyDirection, static_cast<unsigned short>(kUp - 0x0800));
}

TEST_F(GoaliePosition, HowFarAShotsPathPassesFromWhereHeCanBe)
{
    tGoalie& g = HomeGoalie();
    Loose(0.0f, -15.0f);
    g.m_v2BestSavePosition = bVector2(0.0f, -22.5f);
    g.m_fDist2BestSavePosition = 0.0f;
    struct Case {
        const char* what;
        bVector3 from, to;
        float expected;
    };
    const Case cases[] = {
        {"a shot for the blocker post", bVector3(0.0f, -15.0f, 0.0f), bVector3(0.5f, kG, 0.3f), 0.5f * 7.5f / 8.831f},
        {"a shot away from the net", bVector3(0.0f, -15.0f, 0.0f), bVector3(0.0f, -10.0f, 0.0f), 999.0f},
        {"straight at him", bVector3(0.0f, -15.0f, 0.0f), bVector3(0.0f, kG, 0.3f), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bVector3 from = c.from, to = c.to;
        EXPECT_NEAR(g.CalculateDistanceToSave(from, to, 0.0f), c.expected, 1e-3f);
    }
    // With time to move he gets across to his best position first.
    g.m_v2BestSavePosition = bVector2(0.5f, -22.5f);
    g.m_fDist2BestSavePosition = 0.5f;
    g.m_fDesiredSpeed = 2.0f;
    bVector3 from(0.0f, -15.0f, 0.0f), to(0.5f, kG, 0.3f);
    const float still = g.CalculateDistanceToSave(from, to, 0.0f);
    const float moved = g.CalculateDistanceToSave(from, to, 0.5f);  // 0.3 m at 0.6 m/s
    EXPECT_LT(moved, still - 0.25f);
}

TEST_F(GoaliePosition, HeExpectsTheCarriedPuckWhereTheCarrierTakesItLessSoCloseToTheNet)
{
    tGoalie& g = HomeGoalie();
    struct Case {
        const char* what;
        float carrierY;
        float lookAhead;  // seconds of the carrier's velocity added
    };
    // 0.07 s out in the rink, scaled by d / 2.5^2 inside 2.5 m of the cage.
    const float nearNet = 0.07f * 2.0f / (2.5f * 2.5f);
    const Case cases[] = {{"out in the slot", kG + 8.8f, 0.07f}, {"at the edge of the crease", kG + 2.3f, nearNet}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (pPuck->pOwner != nullptr)
            pPuck->ClearOwner(RT_NONE);
        Away().m_pDisablePickup->Stop();
        Put(Away(), 0.0f, c.carrierY, kDown);
        Carry(Away());
        Away().Current().b.v4Velocity = bVector4(4.0f, -2.0f, 0.0f, 0.0f);
        Settle();
        const bVector4 puckAt = pPuck->Current().v4Position;
        g.SetDefaultSavePosition(true);
        if (c.lookAhead == nearNet) {
            // The puck is 2 m from the cage here.
            ASSERT_NEAR(std::hypot(puckAt.x, puckAt.y + 24.331f), 2.0f, 0.01f);
        }
        EXPECT_NEAR(g.m_v3FuturePuckPosition.x - puckAt.x, 4.0f * c.lookAhead, 2e-3f);
        EXPECT_NEAR(g.m_v3FuturePuckPosition.y - puckAt.y, -2.0f * c.lookAhead, 2e-3f);
        Away().Current().b.v4Velocity = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

TEST_F(GoaliePosition, HoldingThePuckHeExpectsItJustInFrontOfHim)
{
    tGoalie& g = HomeGoalie();
    PuckAt(0.3f, -21.8f);
    ASSERT_TRUE(g.PickupPuck(pPuck, false));
    Settle();
    g.SetDefaultSavePosition(true);
    const bVector4& me = g.Current().a.v4Position;
    EXPECT_NEAR(g.m_v3FuturePuckPosition.x, me.x, 1e-5f);
    EXPECT_NEAR(g.m_v3FuturePuckPosition.y, me.y + 0.25f, 1e-5f);
    // His head follows it.
    EXPECT_EQ(g.bTrackObjectOfInterest, 1);
    EXPECT_NEAR(g.v3ObjectOfInterest.y, me.y + 0.25f, 1e-5f);
}

class GoalieCover : public GoaliePosition {};

TEST_F(GoalieCover, TheCoverTriangleRunsFromThePuckToTheGoalLineEitherSideOfTheNet)
{
    tGoalie& g = HomeGoalie();
    Loose(0.0f, -15.0f);
    struct Case {
        const char* what;
        float x, y;
        bool inPosition;
        bool covers;
    };
    const Case cases[] = {
        {"square in front", 0.0f, -22.5f, true, true},
        {"not set for a save", 0.0f, -22.5f, false, false},
        {"well wide of the net", 3.0f, -22.5f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stand(c.x, c.y);
        g.m_bInPositionForSave = c.inPosition;
        EXPECT_EQ(g.CanRecoverForSave(nullptr, nullptr), c.covers);
    }
}

TEST_F(GoalieCover, OnlyTheSavePointCoveringIsABigSave)
{
    tGoalie& g = HomeGoalie();
    Loose(0.0f, -15.0f);
    Stand(3.0f, -22.5f);
    g.m_bInPositionForSave = true;
    tSaveAnimData::bIsBigSave = 0;
    const bVector3 wide(3.0f, -22.0f, 0.5f), inside(0.2f, -22.0f, 0.5f);
    EXPECT_FALSE(g.CanRecoverForSave(&wide, nullptr));
    EXPECT_EQ(tSaveAnimData::bIsBigSave, 0);
    EXPECT_TRUE(g.CanRecoverForSave(&inside, nullptr));
    EXPECT_EQ(tSaveAnimData::bIsBigSave, 1);
    // Square in front his body covers it: no big save.
    Stand(0.0f, -22.5f);
    tSaveAnimData::bIsBigSave = 0;
    EXPECT_TRUE(g.CanRecoverForSave(&inside, nullptr));
    EXPECT_EQ(tSaveAnimData::bIsBigSave, 0);
}

TEST_F(GoalieCover, AShotForOneSideNarrowsTheOtherSideOfTheTriangle)
{
    tGoalie& g = HomeGoalie();
    Loose(0.0f, -10.0f);
    Stand(1.0f, -22.3f);
    g.m_bInPositionForSave = true;
    const bVector3 gloveSide(-0.5f, kG, 1.0f), blockerSide(0.5f, kG, 1.0f);
    EXPECT_TRUE(g.CanRecoverForSave(nullptr, nullptr));
    EXPECT_TRUE(g.CanRecoverForSave(nullptr, &blockerSide));
    EXPECT_FALSE(g.CanRecoverForSave(nullptr, &gloveSide));
}

// The body he foresees for a save is the body he has when the save plays.
class SavePrediction : public GoaliePosition {
protected:
    // Each collision sphere of the goalie's pose, in the world.
    std::vector<bVector3> SpheresNow(tGoalie& g)
    {
        std::vector<bVector3> out;
        const int count = g.nNumBodyCollisionSpheres + g.nNumStickCollisionSpheres + 1;
        for (int i = 0; i < count; ++i) {
            const tHeirarchicalSphere& s = g.CollisionSphereList[i];
            out.push_back(g.GetPosition(static_cast<eBipedJointIndex>(s.nJointIndex),
                                        bVector3(s.v4Location.x, s.v4Location.y, s.v4Location.z)));
        }
        return out;
    }
};

TEST_F(SavePrediction, TheSpheresForeseenAtTheImpactAreTheSpheresOfThePlayedSave)
{
    struct Case {
        int stance, zone;
    };
    const Case cases[] = {{eReady, eFarLeftHigh},       {eReady, eNearRightLow},      {eReadyToButterfly, eMiddleLow},
                          {eButterfly, eFarRightLow},   {eReadyCatchPuck, eFarLeftHigh}, {eReadyToSide, eExtremeLeftLow},
                          {eOnAss, eNearLeftHigh}};
    for (const Case& c : cases) {
        tGoalie& g = HomeGoalie();
        const tSaveAnimData* save = tGoalie::GetSaveAnimData(c.stance, c.zone);
        const int anim = g.PickSaveAnim(save);
        SCOPED_TRACE(AnimIndexName(anim));
        ASSERT_GT(anim, 0);
        g.m_eCurrentAction = A_NONE;
        Stand(0.4f, -21.0f);
        scene->Run(2);
        g.m_pCurrentSaveInfo = save;
        const std::vector<bVector3> before = SpheresNow(g);
        g.CalculateWorld2LocalAndLocal2World(tGoalie::s_m4World2LocalFromSaveStart, tGoalie::s_m4Local2WorldFromSaveStart);
        g.CalculateFutureCollisionSpheres(0.0f, false);
        std::vector<bVector3> foreseen;
        const int count = g.nNumBodyCollisionSpheres + g.nNumStickCollisionSpheres + 1;
        for (int i = 0; i < count; ++i)
            foreseen.push_back(g.m_v4SaveCollisionSpheres[i].pos);
        const bVector3 joint = tSaveAnimData::vShootAtLocation;

        // Now he plays it: two frames of the match to a frame of the
        // animation, to its impact frame.
        PlayTo(g, anim, save->fImpactFrame);
        const std::vector<bVector3> played = SpheresNow(g);
        float worst = 0.0f;
        for (int i = 0; i < count; ++i)
            worst = std::max(worst, std::hypot(std::hypot(played[i].x - foreseen[i].x, played[i].y - foreseen[i].y),
                                               played[i].z - foreseen[i].z));
        EXPECT_LT(worst, 0.04f);
        // And the save did move him: some of him went a good way.
        float moved = 0.0f;
        for (int i = 0; i < count; ++i)
            moved = std::max(moved, std::hypot(std::hypot(played[i].x - before[i].x, played[i].y - before[i].y),
                                               played[i].z - before[i].z));
        EXPECT_GT(moved, 0.2f);
        bVector3 at = g.GetJointCentre(static_cast<eBipedJointIndex>(save->nJointIndex));
        if (save->nJointIndex == eBJI_L_Foot || save->nJointIndex == eBJI_R_Foot)
            at.z -= 0.13f;
        EXPECT_LT(std::hypot(std::hypot(at.x - joint.x, at.y - joint.y), at.z - joint.z), 0.04f);
    }
}

TEST_F(SavePrediction, TheWaitIsTheFlightLessTheTimeToTheImpactFrame)
{
    tGoalie& g = HomeGoalie();
    Stand(0.0f, -22.0f);
    scene->Run(2);
    Loose(0.0f, -10.0f);
    const tSaveAnimData* save = tGoalie::GetSaveAnimData(eReady, eFarLeftHigh);
    g.m_pCurrentSaveInfo = save;
    tSaveAnimData::fShotSpeed = 30.0f;
    const float wait = g.CalculateSaveTimeAndPosition(true, true);
    const bVector3 at = tSaveAnimData::vShootAtLocation;
    const float flight = std::hypot(std::hypot(at.x, at.y + 10.0f), at.z) / 30.0f;
    EXPECT_NEAR(wait, flight - save->fImpactFrame / 30.0f, 1e-4f);
    EXPECT_NEAR(g.CalculateSaveTimeAndPosition(true, false), flight, 1e-4f);
    // The save point lies in the zone: high, on his glove side.
    EXPECT_GE(at.z, 0.6096f);
    EXPECT_LT(at.x, -0.3f);
}

TEST_F(SavePrediction, ALateStartPosesEarlierButNeverBeforeTheFirstFrame)
{
    tGoalie& g = HomeGoalie();
    Stand(0.0f, -22.0f);
    scene->Run(2);
    const tSaveAnimData* save = tGoalie::GetSaveAnimData(eReady, eFarLeftHigh);
    g.m_pCurrentSaveInfo = save;
    g.CalculateWorld2LocalAndLocal2World(tGoalie::s_m4World2LocalFromSaveStart, tGoalie::s_m4Local2WorldFromSaveStart);
    const bVector4 me = g.Current().a.v4Position;
    const float standing = g.GetJointCentre(static_cast<eBipedJointIndex>(save->nJointIndex)).z;

    g.CalculateFutureCollisionSpheres(0.0f, false);
    const float onTime = tSaveAnimData::vShootAtLocation.z;
    g.CalculateFutureCollisionSpheres(-0.1f, false);
    const float late = tSaveAnimData::vShootAtLocation.z;
    // Very late: posed at the first frame, as at the start of the save.
    g.CalculateFutureCollisionSpheres(-10.0f, false);
    const bVector3 first = tSaveAnimData::vShootAtLocation;
    g.CalculateFutureCollisionSpheres(0.0f, true);
    const bVector3 start = tSaveAnimData::vShootAtLocation;
    EXPECT_GT(onTime, late);
    EXPECT_LT(first.z, late);
    EXPECT_NEAR(first.x, start.x, 1e-4f);
    EXPECT_NEAR(first.y, start.y, 1e-4f);
    EXPECT_NEAR(first.z, start.z, 1e-4f);
    // The first frame is his stance: the joint is about where it is now.
    EXPECT_NEAR(first.z, standing, 0.1f);
    EXPECT_NEAR(first.x - me.x, g.GetJointCentre(static_cast<eBipedJointIndex>(save->nJointIndex)).x - me.x, 0.1f);
    // Past the end of the animation he holds its last frame.
    g.CalculateFutureCollisionSpheres(100.0f, true);
    const bVector3 last = tSaveAnimData::vShootAtLocation;
    g.CalculateFutureCollisionSpheres(50.0f, true);
    EXPECT_NEAR(tSaveAnimData::vShootAtLocation.x, last.x, 1e-4f);
    EXPECT_NEAR(tSaveAnimData::vShootAtLocation.z, last.z, 1e-4f);
    // The prediction leaves his own pose and slots as they were.
    EXPECT_NEAR(g.GetJointCentre(static_cast<eBipedJointIndex>(save->nJointIndex)).z, standing, 1e-5f);
}

TEST_F(SavePrediction, AFootIsForeseenOnTheIceBelowItsJoint)
{
    tGoalie& g = HomeGoalie();
    Stand(0.0f, -22.0f);
    scene->Run(2);
    // A pad save low on the blocker side meets the puck with the right foot.
    const tSaveAnimData* save = tGoalie::GetSaveAnimData(eReady, eFarRightLow);
    ASSERT_EQ(save->nJointIndex, eBJI_R_Foot);
    g.m_pCurrentSaveInfo = save;
    g.CalculateWorld2LocalAndLocal2World(tGoalie::s_m4World2LocalFromSaveStart, tGoalie::s_m4Local2WorldFromSaveStart);
    g.CalculateFutureCollisionSpheres(0.0f, false);
    const float foreseen = tSaveAnimData::vShootAtLocation.z;
    PlayTo(g, g.PickSaveAnim(save), save->fImpactFrame);
    EXPECT_NEAR(foreseen, g.GetJointCentre(eBJI_R_Foot).z - 0.13f, 0.03f);
}

TEST_F(GoalieCover, FromNearTheGoalLineOneCornerOfTheTriangleIsPulledIn)
{
    tGoalie& g = HomeGoalie();
    // Out of the triangle himself: only the save point can cover.
    Stand(3.0f, -20.0f);
    g.m_bInPositionForSave = true;
    // Off the blocker-side boards, a metre out from the goal line: within
    // 22.5 degrees of it. The corner at the blocker post, (1.2306, goal
    // line), comes 0.15 m up the ice, and the edge from the puck to it with
    // it: at x = 1 that edge is at -23.710 instead of -23.865; the other
    // edge there is at -23.589.
    Loose(8.0f, kG + 1.0f);
    struct Case {
        float y;
        bool covers;
    };
    for (const Case& c : {Case{-23.65f, true}, Case{-23.78f, false}, Case{-23.55f, false}}) {
        SCOPED_TRACE(c.y);
        const bVector3 save(1.0f, c.y, 0.3f);
        EXPECT_EQ(g.CanRecoverForSave(&save, nullptr), c.covers);
    }
    // From farther out nothing is pulled in: that point is covered.
    Loose(8.0f, kG + 6.0f);
    const bVector3 save(1.0f, -23.78f, 0.3f);
    EXPECT_TRUE(g.CanRecoverForSave(&save, nullptr));
}

}  // namespace

namespace {

using namespace shottest;

// Through the real frame: a wrist shot from 10 m; the goalie reads it at the
// release, waits, plays the save he chose, and when that save reaches the
// moment he foresaw, his body is where he foresaw it.
class SaveForeseenInPlay : public ShotFixture {};

TEST_F(SaveForeseenInPlay, TheBodyForeseenAtTheReleaseIsTheBodyWhenTheSaveGetsThere)
{
    struct Case {
        float shooterX;
        unsigned seed;
    };
    int compared = 0;
    for (const Case& c : {Case{-3.0f, 1u}, Case{0.0f, 2u}, Case{2.5f, 3u}, Case{4.0f, 4u}}) {
        SCOPED_TRACE(c.shooterX);
        Ice(2, c.seed);
        tGame::pGameClock->Start();
        tGoalie& g = HomeGoalie();
        Scene::Place(g, 0.0f, -22.3f, kUp, ANM_RDY_IDLE);
        g.m_eCurrentDesire = D_GOALIE_LOGIC;
        scene->Run(30);
        tSkater& s = Away();
        Put(s, c.shooterX, -13.0f, kDown);
        Settle();
        Put(s, c.shooterX, -13.0f, s.GetAngleToNet());
        Carry(s);
        scene->Run(2);
        ASSERT_TRUE(s.HasPuck());
        Settle();
        s.ReleaseShot(0.0f, SHOT_WRIST);
        // A shot he reads as going wide he lets go.
        const tSaveAnimData* save = g.m_pCurrentSaveInfo;
        if (save == nullptr)
            continue;
        const int anim = g.PickSaveAnim(save);
        ASSERT_GT(anim, 0);
        const int count = g.nNumBodyCollisionSpheres + g.nNumStickCollisionSpheres + 1;
        std::vector<bVector3> foreseen;
        for (int i = 0; i < count; ++i)
            foreseen.push_back(g.m_v4SaveCollisionSpheres[i].pos);
        // On time: he foresaw the impact frame itself.
        if (g.CalculateSaveTimeAndPosition(false, true) < 0.0f)
            continue;

        bool reached = false;
        for (int f = 0; f < 90 && !reached; ++f) {
            scene->Frame();
            const tAnimation* slot = g.pAnimations[0];
            if (g.m_eCurrentAction != A_THROWSAVE || slot->pAnimInfo == nullptr || slot->pAnimInfo->eAnimId != anim ||
                slot->pAASQActive == nullptr)
                continue;
            const float frame = slot->fTvalue * slot->pAASQActive->Interval.end;
            if (frame + 1e-3f < save->fImpactFrame)
                continue;
            reached = true;
            // The test disc's saves hold still from their impact frame on, so
            // the first frame at or past it shows the impact.
            ASSERT_LT(frame, save->fImpactFrame + 1.0f);
            float worst = 0.0f;
            for (int i = 0; i < count; ++i) {
                const tHeirarchicalSphere& sp = g.CollisionSphereList[i];
                const bVector3 at = g.GetPosition(static_cast<eBipedJointIndex>(sp.nJointIndex),
                                                  bVector3(sp.v4Location.x, sp.v4Location.y, sp.v4Location.z));
                worst = std::max(worst, std::hypot(std::hypot(at.x - foreseen[i].x, at.y - foreseen[i].y),
                                                   at.z - foreseen[i].z));
            }
            EXPECT_LT(worst, 0.05f) << AnimIndexName(anim);
            ++compared;
        }
        EXPECT_TRUE(reached) << "the save played to its impact frame";
    }
    EXPECT_GE(compared, 2);
}

}  // namespace
