/*
 * Fires the puck at the goals, a post and the glass with the whole physics engine running, and
 * judges the outcome by the events that reach the bus. Run steps the engine and then delivers the
 * posted events frame by frame, and Count, registered as a handler, tallies goals and
 * over-the-glass events. The tallies are static because the handler is a plain function, so SetUp
 * clears them for each test.
 */
#include <gtest/gtest.h>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/phobject/PhysicsIce.h"
#include "Global/src/phobject/PhysicsNet.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/phobject/PuckCollision.h"
#include "Global/src/physics/PhysicsEngine.h"

namespace {

// A match's physics with both goals, and the event bus that hears the goal.
class GoalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bus comes first because the collision engine installs its event handler during
        // Initialize. TearDown deletes the bus last, so that handler can still be removed.
        events = new tEventManager();
        tPhysicsEngine::Initialize();
        tCollisionEngine::Initialize();
        InitStaticPhysicsObjects();
        positive = new tPhysicsNet(1);
        negative = new tPhysicsNet(-1);
        puck = new tPhysicsPuck();
        goals = 0;
        overGlass = 0;
        handler = events->AddEventHandler(Count, 5, ED_ALL, 1);
    }
    void TearDown() override
    {
        events->RemoveEventHandler(handler);
        delete puck;
        delete negative;
        delete positive;
        CleanupStaticPhysicsObjects();
        tCollisionEngine::Shutdown();
        tPhysicsEngine::Shutdown();
        delete events;
    }
    static int Count(tEvent* e)
    {
        if (e->m_type == ET_PUCK_WENT_IN_NET)
            ++goals;
        if (e->m_type == ET_PUCK_WENT_OVER_GLASS)
            ++overGlass;
        return 0;
    }
    static void Run(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            tPhysicsEngine::Update(nullptr, 0.0f, 1.0f / 60.0f);
            // Posted events wait in a queue until sent, so without this call Count would hear
            // nothing.
            tEventManager::SendAllPostedEvents(nullptr, 0.0f, 1.0f / 60.0f);
        }
    }

    tEventManager* events = nullptr;
    tEventHandlerNode* handler = nullptr;
    tPhysicsNet* positive = nullptr;
    tPhysicsNet* negative = nullptr;
    tPhysicsPuck* puck = nullptr;
    static inline int goals;
    static inline int overGlass;
};

TEST_F(GoalTest, TheCollisionEngineHookIsOnTheBusForTheMatch)
{
    EXPECT_NE(tCollisionEngine::pEventHandler, nullptr);
    tCollisionEngine::Shutdown();
    EXPECT_EQ(tCollisionEngine::pEventHandler, nullptr);
    // Started again so that the Shutdown in TearDown has a running engine to close.
    tCollisionEngine::Initialize();
}

struct Shot {
    float x, y, z, vx, vy, vz;
    int goals;
    const char* what;
};

TEST_F(GoalTest, ShotsFromATableOfPositionsAndSpeeds)
{
    const float mouth = positive->NetOpening.P1.y;
    const float back = -negative->NetOpening.P1.y;
    // Distances are measured from each goal mouth. The angled shot covers 6 m at 12 m/s in 0.5 s,
    // by which time x has gone from 3 to about 0.25, between the posts, and gravity has brought it
    // back to about 0.3 m high.
    const Shot shots[] = {
        {0.0f, mouth - 8.0f, 0.0127f, 0.0f, 25.0f, 0.0f, 1, "slap shot along the ice"},
        {-0.5f, mouth - 6.0f, 0.0127f, 0.0f, 15.0f, 0.0f, 1, "wrist shot inside the left post"},
        {3.0f, mouth - 6.0f, 0.3f, -5.5f, 12.0f, 2.5f, 1, "angled shot in the air"},
        {0.0f, -back + 8.0f, 0.0127f, 0.3f, -25.0f, 0.0f, 1, "into the other goal"},
        {2.5f, mouth - 6.0f, 0.0127f, 0.0f, 15.0f, 0.0f, 0, "wide of the right post"},
        {0.0f, mouth - 6.0f, 2.0f, 0.0f, 15.0f, 0.0f, 0, "over the bar"},
        {0.0f, mouth - 6.0f, 0.0127f, 0.0f, 1.0f, 0.0f, 0, "dribbles and stops short"},
        {0.0f, mouth - 2.0f, 0.0127f, 0.0f, -15.0f, 0.0f, 0, "cleared away from the goal"},
    };
    for (const Shot& s : shots) {
        goals = 0;
        // One puck serves all rows, so the tally, pending flag, place, speed and spin are set anew
        // for each.
        puck->bGoalPending = 0;
        puck->Teleport(bVector3(s.x, s.y, s.z));
        puck->SetVelocityVector(bVector3(s.vx, s.vy, s.vz));
        puck->SetAngularVelocity(bVector3(0.0f, 0.0f, 0.0f));
        // 90 frames are 1.5 s, ample for the scoring shots, while the dribble at 1 m/s cannot
        // cover its 6 m.
        Run(90);
        EXPECT_EQ(goals, s.goals) << s.what;
    }
}

TEST_F(GoalTest, OffThePostAndOut)
{
    // Straight at the outer half of the right post: it rings off and stays out.
    const tOBB& post = positive->PostOBB[1];
    // 5 m at 20 m/s takes about 15 frames, which leaves the other half of the run for the rebound.
    puck->Teleport(bVector3(post.v4Pos.x + 0.03f, post.v4Pos.y - 5.0f, 0.0127f));
    puck->SetVelocityVector(bVector3(0.0f, 20.0f, 0.0f));
    Run(30);
    EXPECT_EQ(goals, 0);
    EXPECT_LT(puck->Current().v4Velocity.y, 0.0f);
    EXPECT_LT(puck->Current().v4Position.y, post.v4Pos.y);
}

TEST_F(GoalTest, OverTheGlassRaisesItsEventOnce)
{
    const tPuckCollisionQueries saved = PuckCollisionQueries;
    // The query table is global, so it is copied above and restored at the end.
    PuckCollisionQueries.PuckOutOfPlay = [] { return true; };
    puck->Teleport(bVector3(9.0f, 0.0f, 3.0f));
    // The boards, near x 11.66, are reached after about 0.1 s at a height of about 3.6, above the
    // 3.4 m glass.
    puck->SetVelocityVector(bVector3(25.0f, 0.0f, 6.0f));
    Run(30);
    EXPECT_EQ(overGlass, 1);
    EXPECT_EQ(goals, 0);
    PuckCollisionQueries = saved;
}

}  // namespace
