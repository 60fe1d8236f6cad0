// The puck's drawing: its distance scale, the blur trail, and the match's
// global transition.
#include <gtest/gtest.h>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "Global/src/gRender/ScreenEffects.h"
#include "Global/src/taskman/TaskMan.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"

namespace {

bMatrix4x4 Translation(float x, float y, float z) { return bMatrix4x4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }

// A task manager in one state for the test's lifetime (with the event
// manager it needs, when there is none).
struct InState {
    tTaskManager* saved = pTaskManager;
    tEventManager* events = pEventManager ? nullptr : new tEventManager();
    tTaskManager* manager;
    explicit InState(int state) : manager(new tTaskManager(state)) { pTaskManager = manager; }
    ~InState()
    {
        delete manager;
        pTaskManager = saved;
        if (events) {
            delete events;
            pEventManager = nullptr;
        }
    }
};

TEST(PuckDraw, FarPucksAreDrawnLargerExceptInReplays)
{
    const struct {
        int state;
        float distance, scale;
    } cases[] = {
        {nTS_INGAME, 5.0f, 1.0f},      {nTS_INGAME, 10.0f, 1.0f},      {nTS_INGAME, 15.0f, 1.25f},
        {nTS_INGAME, 20.0f, 1.5f},     {nTS_INGAME, 25.0f, 1.5f},      {nTS_USERREPLAY, 25.0f, 1.0f},
        {nTS_AUTOREPLAY, 15.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        InState state(c.state);
        tDrawablePuck puck;
        puck.WorldMatrix = Translation(3.0f, 4.0f, 0.0126f);
        tDrawablePuck::sfDistanceToCamera = c.distance;
        puck.Draw();
        // The puck was drawn with its rows scaled; its own matrix is kept.
        EXPECT_FLOAT_EQ(DadiMatrixSystem::arL2W.m11, c.scale);
        EXPECT_FLOAT_EQ(DadiMatrixSystem::arL2W.m33, c.scale);
        EXPECT_EQ(DadiMatrixSystem::arL2W.m41, 3.0f);
        EXPECT_EQ(puck.WorldMatrix.m11, 1.0f);
        EXPECT_EQ(tDrawablePuck::sfDistanceToCamera, 0.0f);
    }
    EXPECT_FLOAT_EQ(tDrawablePuck::DistanceScale(12.5f), 1.125f);
}

TEST(PuckDraw, APausedOrIntermissionFrameDrawsNothing)
{
    for (int s : {nTS_USERPAUSE, nTS_INTERMISSION}) {
        InState state(s);
        tDrawablePuck puck;
        DadiMatrixSystem::arL2W = Translation(0.0f, 0.0f, 0.0f);
        puck.WorldMatrix = Translation(9.0f, 9.0f, 0.0f);
        tDrawablePuck::sfDistanceToCamera = 15.0f;
        puck.Draw();
        EXPECT_EQ(DadiMatrixSystem::arL2W.m41, 0.0f);
        EXPECT_EQ(tDrawablePuck::sfDistanceToCamera, 15.0f);  // not even cleared
    }
    tDrawablePuck::sfDistanceToCamera = 0.0f;
}

TEST(PuckBlur, OnlyAPuckMovingOnEveryAxisLeavesATrail)
{
    tDrawablePuck puck;
    const bMatrix4x4 identity = puck.pBlurPuckMat[0];
    // Lying still, then sliding flat: z never changes, so no copy moves.
    puck.WorldMatrix = Translation(1.0f, 2.0f, 0.0f);
    for (int frame = 0; frame < 3; ++frame) {
        puck.WorldMatrix.m41 += 0.5f;
        puck.WorldMatrix.m42 += 0.5f;
        puck.DrawEffects();
        EXPECT_EQ(puck.pBlurPuckMat[0].m41, identity.m41);
    }
    // In the air every coordinate moves: the trail shifts by one each frame.
    const struct {
        float x, y, z;
    } path[] = {{1.0f, 1.0f, 0.5f}, {2.0f, 2.0f, 0.6f}, {3.0f, 3.0f, 0.7f}};
    for (const auto& p : path) {
        puck.WorldMatrix = Translation(p.x, p.y, p.z);
        puck.DrawEffects();
    }
    EXPECT_EQ(puck.pBlurPuckMat[0].m41, 3.0f);
    EXPECT_EQ(puck.pBlurPuckMat[1].m41, 2.0f);
    EXPECT_EQ(puck.pBlurPuckMat[2].m41, 1.0f);
    // A carried puck, or one drawn in a trophy's mode, leaves none.
    for (uint32_t attributes : {0x20u, 0x01u}) {
        puck.uDrawAttributes = attributes;
        puck.WorldMatrix = Translation(7.0f, 7.0f, 0.9f);
        puck.DrawEffects();
        EXPECT_EQ(puck.pBlurPuckMat[0].m41, 3.0f);
    }
}

TEST(GlobalTransition, KindsStartFadesOfTheirLength)
{
    const struct {
        int kind;
        bool starts;
        float length;
    } cases[] = {{0, true, 0.5f}, {1, true, 0.25f}, {2, true, 0.5f}, {3, true, 0.5f}, {4, false, 0}, {-1, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Transit.StartTransition(TS_None, 0.0f);
        StartGlobalTransition(c.kind);
        EXPECT_EQ(Transit.m_bInTransition, c.starts);
        if (c.starts) {
            EXPECT_EQ(Transit.m_tStyle, TS_Fade);
            EXPECT_EQ(Transit.m_fLength, c.length);
        }
    }
    // A running fade is not restarted; it ends once its length has passed.
    Transit.StartTransition(TS_None, 0.0f);
    StartGlobalTransition(0);
    Transit.Update(0.25f);
    StartGlobalTransition(1);
    EXPECT_EQ(Transit.m_fElapsed, 0.25f);
    EXPECT_EQ(Transit.m_fLength, 0.5f);
    Transit.Update(0.25f);
    EXPECT_TRUE(Transit.m_bInTransition);
    Transit.Update(0.125f);
    EXPECT_FALSE(Transit.m_bInTransition);
    EXPECT_EQ(Transit.m_tStyle, TS_None);
}

}  // namespace
