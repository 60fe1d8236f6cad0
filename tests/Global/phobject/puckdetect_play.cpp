#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/phobject/PhysicsIce.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/phobject/PuckCollision.h"
#include "Global/src/phobject/VirtualPuck.h"
#include "Global/src/physics/PhysicsEngine.h"

namespace {

// The physics of a match with nothing but the rink and a puck.
class PuckPlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tPhysicsEngine::Initialize();
        tCollisionEngine::Initialize();
        InitStaticPhysicsObjects();
        puck = new tPhysicsPuck();
    }
    void TearDown() override
    {
        delete puck;
        CleanupStaticPhysicsObjects();
        tCollisionEngine::Shutdown();
        tPhysicsEngine::Shutdown();
    }
    void Shoot(float x, float y, float vx, float vy)
    {
        puck->Teleport(bVector3(x, y, tDrawablePuck::rHalfHeight));
        puck->SetVelocityVector(bVector3(vx, vy, 0.0f));
    }
    static void Run(int frames)
    {
        for (int i = 0; i < frames; ++i)
            tPhysicsEngine::Update(nullptr, 0.0f, 1.0f / 60.0f);
    }
    bool InsideRink() const
    {
        const bVector4& p = puck->Current().v4Position;
        bVector3 n;
        const bVector3 q(p.x, p.y, p.z);
        const int zone = tCollisionEngine::CalculateCollisionZone(q, 0.0f);
        // A millimetre of give for the contact tolerance.
        return zone == 4 || tCollisionEngine::CalculateBoardContactInformation(n, q, zone, 0.0f) > -0.001f;
    }

    tPhysicsPuck* puck = nullptr;
};

TEST_F(PuckPlayTest, SlidesAndSlowsOnTheIce)
{
    Shoot(0.0f, -5.0f, 0.0f, 10.0f);
    Run(30);
    const tRigidBodyState& s = puck->Current();
    EXPECT_GT(s.v4Velocity.y, 5.0f);
    EXPECT_LT(s.v4Velocity.y, 10.0f);
    EXPECT_GT(s.v4Position.y, -5.0f + 2.5f);
    EXPECT_NEAR(s.v4Position.z, tDrawablePuck::rHalfHeight, 0.005f);
    EXPECT_NEAR(s.v4Position.x, 0.0f, 1e-4f);
}

struct BoardShot {
    float x, y, vx, vy;
    // Expected direction of travel after the bounce (the board normal).
    float nx, ny;
};

TEST_F(PuckPlayTest, BouncesOffTheBoardsAndTheCorners)
{
    const float s = 1.0f / std::sqrt(2.0f);
    const BoardShot shots[] = {
        {8.0f, 0.0f, 20.0f, 0.0f, -1.0f, 0.0f},
        {-8.0f, 3.0f, -20.0f, 0.0f, 1.0f, 0.0f},
        {0.0f, 23.0f, 0.0f, 20.0f, 0.0f, -1.0f},
        {1.0f, -23.0f, 0.0f, -20.0f, 0.0f, 1.0f},
        {6.0f, 22.0f, 15.0f, 15.0f, -s, -s},
        {-6.0f, -22.0f, -15.0f, -15.0f, s, s},
    };
    for (const BoardShot& shot : shots) {
        Shoot(shot.x, shot.y, shot.vx, shot.vy);
        bool bounced = false;
        for (int f = 0; f < 90 && !bounced; ++f) {
            Run(1);
            ASSERT_TRUE(InsideRink()) << shot.x << "," << shot.y << " frame " << f;
            const bVector4& v = puck->Current().v4Velocity;
            bounced = v.x * shot.nx + v.y * shot.ny > 0.0f;
        }
        EXPECT_TRUE(bounced) << shot.x << "," << shot.y;
        Run(10);
        EXPECT_TRUE(InsideRink());
        EXPECT_LT(puck->Current().v4Position.z, 0.1f);
    }
}

// A computer player steps the look-ahead puck many times within one
// decision, reads its path and deletes it; the real puck then plays out.
struct Path {
    float x[60], y[60], vx[60], vy[60];
};

void Predict(tPhysicsPuck* puck, int frames, Path& path)
{
    tVirtualPuck* look = new tVirtualPuck(puck);
    for (int f = 0; f < frames; ++f) {
        look->Update(1.0f / 60.0f, 0.0f);
        path.x[f] = look->Current().a.v4Position.x;
        path.y[f] = look->Current().a.v4Position.y;
        path.vx[f] = look->Current().b.v4Velocity.x;
        path.vy[f] = look->Current().b.v4Velocity.y;
    }
    delete look;
}

TEST_F(PuckPlayTest, LookAheadPuckPredictsTheRealPath)
{
    // Up to the boards the prediction holds to a few centimetres. The real
    // puck comes off the boards with friction and spin the look-ahead puck
    // does not model, and a softer rebound, so afterwards only the time of
    // the bounce and its direction are expected to agree.
    struct Case {
        float x, y, vx, vy;
        float nx, ny;  // the board's normal, zero for open ice
    } cases[] = {
        {2.0f, -10.0f, 3.0f, 12.0f, 0.0f, 0.0f},
        {8.0f, 0.0f, 15.0f, 2.0f, -1.0f, 0.0f},
        {0.0f, 22.0f, 2.0f, 14.0f, 0.0f, -1.0f},
    };
    for (const Case& c : cases) {
        Shoot(c.x, c.y, c.vx, c.vy);
        Path path;
        Predict(puck, 45, path);
        bool bounced = false;
        for (int f = 0; f < 45; ++f) {
            Run(1);
            const bVector4& p = puck->Current().v4Position;
            const bVector4& v = puck->Current().v4Velocity;
            const bool realOff = v.x * c.nx + v.y * c.ny > 0.0f;
            const bool lookOff = path.vx[f] * c.nx + path.vy[f] * c.ny > 0.0f;
            if (realOff || lookOff) {
                // Both leave the board in the same frame or the next.
                if (!bounced && f + 1 < 45) {
                    EXPECT_TRUE(realOff || path.vx[f + 1] * c.nx + path.vy[f + 1] * c.ny > 0.0f) << "frame " << f;
                }
                bounced = true;
            }
            if (!bounced) {
                ASSERT_NEAR(path.x[f], p.x, 0.05f) << c.x << "," << c.y << " frame " << f;
                ASSERT_NEAR(path.y[f], p.y, 0.05f) << c.x << "," << c.y << " frame " << f;
            }
        }
        EXPECT_EQ(bounced, c.nx != 0.0f || c.ny != 0.0f);
        EXPECT_GT(path.vx[44] * c.nx + path.vy[44] * c.ny, -1e-3f);
        EXPECT_GT(puck->Current().v4Velocity.x * c.nx + puck->Current().v4Velocity.y * c.ny, -1e-3f);
    }
}

TEST_F(PuckPlayTest, OverTheGlassWithPuckOutOfPlay)
{
    const tPuckCollisionQueries saved = PuckCollisionQueries;
    PuckCollisionQueries.PuckOutOfPlay = [] { return true; };
    puck->Teleport(bVector3(9.0f, 0.0f, 3.0f));
    puck->SetVelocityVector(bVector3(25.0f, 0.0f, 6.0f));
    Run(20);
    EXPECT_FALSE(puck->bCanCollideWithBoards);
    // Gone over: past the board line.
    EXPECT_GT(puck->Current().v4Position.x, 11.658f);
    PuckCollisionQueries = saved;
}

}  // namespace
