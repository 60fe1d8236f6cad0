// A computer goalie in his crease logic through the real frame of a match
// scene (the test disc's animations, the rink, the physics): as the puck
// moves he keeps to his default save position, steps or shuffles there and
// settles, hugs a post for a puck at the goal line, and faces the play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "Global/src/ai/gmachine.h"
#include "Global/src/ai/smachine.h"
#include "Global/src/phobject/Rink.h"
#include "bWare/inc/bMath.h"
#include "tests/Global/ai/SceneFixture.h"

namespace {

using aitest::Scene;
using aitest::SceneFixture;

constexpr float kGoalLine = RINK_GOAL_LINE_Y;

class GoalieLogicScene : public SceneFixture {
protected:
    // Two skaters a side standing still at the far end, out of the play; the
    // goalie of `side` in his crease logic with the clock running.
    tGoalie& Ready(int side)
    {
        Scene& s = Build(2);
        for (int team = 0; team < 2; ++team)
            for (int i = 0; i < 2; ++i)
                Scene::Place(*s.skaters[team][i], -6.0f + 12.0f * static_cast<float>(i),
                             (side == 0 ? 10.0f : -10.0f) + 3.0f * static_cast<float>(team), 0x4000, ANM_STAND);
        tGame::pGameClock->Start();
        tGoalie& g = *s.goalies[side];
        g.m_eCurrentDesire = D_GOALIE_LOGIC;
        return g;
    }
    void PuckRestsAt(float x, float y)
    {
        scene->puck->ClearOwner(RT_KNOCKEDLOOSE);
        scene->puck->Teleport(bVector3(x, y, 0.0f));
        scene->puck->Current().v4Velocity = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    }
    // Frames until he stands still in an idle of his crease, the crease
    // states he went through written to `seen`; false if he never settles.
    bool Settle(tGoalie& g, std::set<int>& seen, int frames = 240)
    {
        int still = 0;
        for (int i = 0; i < frames; ++i) {
            scene->Frame();
            if (g.m_eCurrentStateMachine == SM_CREASE_MOVEMENT)
                seen.insert(g.m_nStateVariable);
            const bool idle = g.m_eCurrentStateMachine == SM_CREASE_MOVEMENT && g.m_nStateVariable <= 3 &&
                              g.Current().fSpeed < 0.05f;
            still = idle ? still + 1 : 0;
            if (still >= 20)
                return true;
        }
        return false;
    }
};

TEST_F(GoalieLogicScene, AsThePuckMovesHeStepsToHisAngleAndSettlesThereFacingThePlay)
{
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "home goalie" : "away goalie");
        tGoalie& g = Ready(side);
        const float d = side == 0 ? 1.0f : -1.0f;  // his net is at -d * 23.831
        const float goalLineY = -d * kGoalLine;
        struct Spot {
            float x, y;  // seen from the home goal
        };
        const Spot spots[] = {{0.0f, -12.0f}, {-7.0f, -16.0f}, {7.0f, -15.0f}, {-2.5f, -19.0f}, {3.0f, 8.0f}};
        std::set<int> seen;
        for (const Spot& spot : spots) {
            SCOPED_TRACE(testing::Message() << "puck at " << spot.x << ", " << spot.y);
            PuckRestsAt(d * spot.x, d * spot.y);
            ASSERT_TRUE(Settle(g, seen)) << "never settled: machine " << g.m_eCurrentStateMachine << " state "
                                         << g.m_nStateVariable;
            const bVector2 best = g.m_v2BestSavePosition;
            const float out = std::hypot(best.x, best.y - goalLineY);
            const unsigned short along = bATan(best.x, best.y - goalLineY);
            if (spot.y > 0.0f) {
                // The puck in the far half: a metre straight out.
                EXPECT_NEAR(out, 1.0f, 0.01f);
                EXPECT_NEAR(best.x, 0.0f, 0.01f);
            } else {
                // On the line from the middle of the goal line to the puck,
                // between half a metre and 2.5 m out.
                EXPECT_GE(out, 0.5f - 1e-3f);
                EXPECT_LE(out, 2.5f + 1e-3f);
                const unsigned short toPuck = bATan(d * spot.x, d * spot.y - goalLineY);
                EXPECT_LE(std::abs(static_cast<int16_t>(static_cast<unsigned short>(along - toPuck))), 0x100);
            }
            // He makes for the best spot, a tired goalie up to a quarter
            // metre short of it, and stops on the spot he makes for.
            const float slack = 0.25f * (1.0f - g.m_fFatigueMeter / gFatigueLevelMax);
            EXPECT_LE(std::hypot(g.m_vDesiredXY.x - best.x, g.m_vDesiredXY.y - best.y), slack + 0.01f)
                << "fatigue " << g.m_fFatigueMeter;
            const bVector4& at = g.Current().a.v4Position;
            const float off = std::hypot(at.x - g.m_vDesiredXY.x, at.y - g.m_vDesiredXY.y);
            EXPECT_LE(off, gGoalieCreaseTolerance + 0.01f);
            // Square to the play, within the band about up the ice.
            const bVector3& puck = g.m_v3FuturePuckPosition;
            const unsigned short faceIt = g.ClampDesiredDirection(
                bATan(puck.x - g.m_vDesiredXY.x, puck.y - g.m_vDesiredXY.y), gGoalieFacingClampAngle);
            EXPECT_LE(std::abs(static_cast<int16_t>(static_cast<unsigned short>(g.m_aCurrentBodyDirection - faceIt))),
                      0x300);
        }
        // He got there by steps or shuffles, not by sliding in an idle.
        bool stepped = false;
        for (int state : seen)
            stepped = stepped || state >= 4;
        EXPECT_TRUE(stepped);
    }
}

TEST_F(GoalieLogicScene, ATiredGoalieStaysDeeperInHisCrease)
{
    // Straight out, 11.8 m from the goal line: a fresh goalie comes out
    // 1.53 m, one at half his freshness three quarters of that.
    struct Case {
        float meter;
        float out;
    };
    for (const Case c : {Case{100.0f, 1.529f}, Case{50.0f, 0.75f * 1.529f}}) {
        SCOPED_TRACE(testing::Message() << "freshness " << c.meter);
        tGoalie& g = Ready(0);
        PuckRestsAt(0.0f, -12.0f);
        for (int i = 0; i < 120; ++i) {
            g.m_fFatigueMeter = c.meter;
            scene->Frame();
        }
        g.m_fFatigueMeter = c.meter;
        scene->Frame();
        const bVector2 best = g.m_v2BestSavePosition;
        EXPECT_NEAR(best.x, 0.0f, 0.01f);
        EXPECT_NEAR(best.y + kGoalLine, c.out, 0.03f);
        const bVector4& at = g.Current().a.v4Position;
        EXPECT_NEAR(at.y, g.m_vDesiredXY.y, gGoalieCreaseTolerance + 0.01f);
    }
}

TEST_F(GoalieLogicScene, ACarrierCuttingAcrossTheSlotHasHimShufflingWithHimSquareToThePuck)
{
    tGoalie& g = Ready(0);
    tSkater& carrier = *scene->skaters[1][0];
    // From the right circle across the slot to the left one, 12 m out.
    Scene::Place(carrier, 7.0f, -12.0f, 0x8000, ANM_STAND);
    std::set<int> seen;
    PuckRestsAt(7.0f, -12.0f);
    ASSERT_TRUE(Settle(g, seen));
    const bVector3 blade = carrier.GetStickBladeInWorldSpace();
    scene->puck->Teleport(bVector3(blade.x, blade.y, 0.0f));
    ASSERT_TRUE(carrier.PickupPuck(scene->puck, false));
    Scene::SkateOff(carrier, 4.0f, 0x8000);
    // Squared to the carrier on his right...
    EXPECT_LT(static_cast<int16_t>(static_cast<unsigned short>(g.m_aCurrentBodyDirection - 0x4000)), -0x400);
    seen.clear();
    float leftmost = 0.0f, rightmost = 0.0f;
    for (int i = 0; i < 360 && carrier.Current().a.v4Position.x > -7.0f; ++i) {
        carrier.m_aDesiredDirection = carrier.m_aDesiredBodyDirection = 0x8000;
        carrier.m_fDesiredSpeed = 4.0f;
        scene->Frame();
        ASSERT_EQ(g.m_eCurrentStateMachine, SM_CREASE_MOVEMENT) << "frame " << i;
        seen.insert(g.m_nStateVariable);
        const bVector4& at = g.Current().a.v4Position;
        leftmost = std::min(leftmost, at.x);
        rightmost = std::max(rightmost, at.x);
        // Never beyond 2.5 m out, never behind his goal line.
        EXPECT_LE(std::hypot(at.x, at.y + kGoalLine), 2.5f + 0.1f) << "frame " << i;
        EXPECT_GT(at.y, -kGoalLine) << "frame " << i;
        // His body within the band about up the ice.
        const int facing = static_cast<int16_t>(static_cast<unsigned short>(g.m_aCurrentBodyDirection - 0x4000));
        EXPECT_LE(std::abs(facing), 0x2000 + 0x100) << "frame " << i;
    }
    ASSERT_LT(carrier.Current().a.v4Position.x, -6.0f) << "the carrier never crossed";
    // ...and on his left at the end.
    EXPECT_GT(static_cast<int16_t>(static_cast<unsigned short>(g.m_aCurrentBodyDirection - 0x4000)), 0x400);
    // He went across with the puck, from right of the middle to left of it,
    // stepping sideways on the way.
    EXPECT_GT(rightmost, 0.2f);
    EXPECT_LT(leftmost, -0.2f);
    bool sideways = false;
    for (int state : seen)
        sideways = sideways || (state >= 8 && state <= 11) || state == 2 || state == 3 || state == 14 || state == 15;
    EXPECT_TRUE(sideways);
}

TEST_F(GoalieLogicScene, DownAcrossALaneHeStaysWhileThePassWouldRunIntoHisStick)
{
    tGoalie& g = Ready(0);
    scene->Run(2);  // posed
    tSkater& receiver = *scene->skaters[1][1];
    const bVector3 hand = g.GetJointCentre(eBJI_R_Hand);
    const bVector3 blade = g.GetStickBladeInWorldSpace();
    const bVector2 mid(0.5f * (hand.x + blade.x), 0.5f * (hand.y + blade.y));
    g.NewStateMachine(SM_BLOCKPASS, 1);
    struct Case {
        const char* what;
        float off;  // the lane's offset from the middle of his stick, up the ice
        bool stays;
    };
    const Case cases[] = {{"through his stick", 0.0f, true}, {"a metre and a half beyond it", 1.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A pass across the crease from his left to a mate on his right.
        Scene::Place(receiver, mid.x + 5.0f, mid.y + c.off, 0x8000, ANM_STAND);
        tPuck& puck = *scene->puck;
        puck.ClearOwner(RT_PASS);
        puck.Teleport(bVector3(mid.x - 3.0f, mid.y + c.off, 0.02f));
        puck.SetVelocityVector(bVector3(15.0f, 0.0f, 0.0f));
        puck.m_eReleaseType = RT_PASS;
        puck.m_nCollidedSinceRelease = 0;
        puck.m_pPassTarget = &receiver;
        puck.m_pPassClock->Reset(0.0f, 5.0f, 1.0f);
        puck.m_pPassClock->Start();
        ++tPositionTable::VectorCacheCycle;
        ASSERT_TRUE(puck.IsPassInProgress());
        g.m_pActionClock->Reset(0.0f, 2.0f, 1.0f);
        g.m_pActionClock->Start();
        bVector2 u, w;
        EXPECT_EQ(g.ShouldBlockPass(u, w), c.stays);
    }
}

TEST_F(GoalieLogicScene, HeEntersThePostAndTheLaneWithTheAnimationOfTheStanceHeComesFrom)
{
    tGoalie& g = Ready(0);
    struct Case {
        tStateMachine before;
        float puckX;  // negative: his glove side
        int post, lane;  // the animations that start
    };
    const Case cases[] = {
        {SM_ONGLOVESIDE_MOVEMENT, 2.0f, ANM_SDG_TO_RDY, ANM_SDG_TO_RDY},
        {SM_BUTTERFLY_MOVEMENT, 2.0f, ANM_BUT_TO_RDY, ANM_BUT_TO_RDY},
        {SM_ONASS_MOVEMENT, 2.0f, ANM_ASS_TO_RDY, ANM_ASS_TO_RDY},
        {SM_CREASE_MOVEMENT, -2.0f, ANM_POST_GLOVE_IDLE, ANM_BLOCKPASS_GLOVE_DOWN},
        {SM_CREASE_MOVEMENT, 2.0f, ANM_POST_BLOCKER_IDLE, ANM_BLOCKPASS_BLOCKER_DOWN},
    };
    for (const Case& c : cases) {
        for (bool lane : {false, true}) {
            SCOPED_TRACE(testing::Message() << "from " << c.before << (lane ? " to the lane" : " to the post"));
            PuckRestsAt(c.puckX, -20.0f);
            scene->puck->m_v2DampenedPosition = bVector2(c.puckX, -20.0f);
            Scene::Place(g, 0.0f, -22.8f, 0x4000, ANM_RDY_IDLE);
            g.NewStateMachine(SM_NONE, 0);
            g.NewStateMachine(c.before, 0);
            if (lane)
                g.InitiateBlockPass();
            else
                g.InitiateGuardCorner();
            const tAnimation* a = g.pAnimations[0];
            ASSERT_NE(a, nullptr);
            ASSERT_NE(a->pAnimInfo, nullptr);
            EXPECT_EQ(a->pAnimInfo->eAnimId, lane ? c.lane : c.post);
        }
    }
}

TEST_F(GoalieLogicScene, AtAFaceoffHeIsPutInHisCreaseInTheFaceoffReady)
{
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        tGoalie& g = Ready(side);
        const float d = side == 0 ? 1.0f : -1.0f;
        Scene::Place(g, 4.0f, -d * 12.0f, 0x0000, ANM_STAND);
        tGame::ePlaySubState = PSS_WARP_TO_FACEOFF;
        g.WarpToFaceoff();
        const tAnimation* a = g.pAnimations[0];
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->pAnimInfo, nullptr);
        EXPECT_EQ(a->pAnimInfo->eAnimId, ANM_RDY_IDLE_FACEOFF);
        const bVector4& at = g.Current().a.v4Position;
        EXPECT_NEAR(at.x, 0.0f, 1e-4f);
        EXPECT_NEAR(at.y, -d * (kGoalLine - 1.0f), 1e-4f);
        // Outside play he keeps the way he faces until the drop.
        EXPECT_EQ(g.m_aDesiredBodyDirection, g.m_aCurrentBodyDirection);
        tGame::ePlaySubState = PSS_GAME_PLAY;
    }
}

TEST_F(GoalieLogicScene, APuckAtTheGoalLineSendsHimToHugThePostOnItsSide)
{
    struct Case {
        int side;
        float x;   // seen from his own goal, the way the home goalie sees it:
                   // positive is his blocker side
        int post;  // the post stance: 0 at the glove post, 1 at the blocker post
    };
    const Case cases[] = {{0, 3.0f, 1}, {0, -3.0f, 0}, {1, 3.0f, 1}, {1, -3.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << ", puck at x " << c.x);
        tGoalie& g = Ready(c.side);
        const float d = c.side == 0 ? 1.0f : -1.0f;
        std::set<int> seen;
        PuckRestsAt(0.0f, -d * 14.0f);
        ASSERT_TRUE(Settle(g, seen));
        PuckRestsAt(d * c.x, -d * 23.6f);
        for (int i = 0; i < 90 && g.m_eCurrentStateMachine != SM_GUARD_CORNER; ++i)
            scene->Frame();
        ASSERT_EQ(g.m_eCurrentStateMachine, SM_GUARD_CORNER);
        EXPECT_NE(g.m_eCurrentDesire & D_GUARD_CORNER, 0);
        scene->Run(90);
        EXPECT_EQ(g.m_eCurrentStateMachine, SM_GUARD_CORNER);
        EXPECT_EQ(g.m_nStateVariable, c.post);
        // At the post on the puck's side, just off the goal line.
        const bVector4& at = g.Current().a.v4Position;
        EXPECT_GT(at.x * d * c.x, 0.0f);
        EXPECT_LT(std::fabs(std::fabs(at.x) - tNet::POST_X), 0.5f);
        EXPECT_LT(std::fabs(std::fabs(at.y) - kGoalLine), 0.6f);
    }
}

}  // namespace
