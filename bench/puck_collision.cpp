// The puck's pair tests as the physics step runs them: a test call of the
// net against a puck sliding past the goal (the netting walk and the frame
// boxes), and the board zone and clearance queries the players' logic asks
// many times a frame.
#include <benchmark/benchmark.h>

#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/phobject/PhysicsIce.h"
#include "Global/src/phobject/PhysicsNet.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/phobject/PuckCollision.h"
#include "Global/src/physics/PhysicsEngine.h"

namespace {

void BM_BoardQueries(benchmark::State& state)
{
    float x = -11.0f;
    for (auto _ : state) {
        bVector3 n;
        const bVector3 p(x, 0.37f * x * 2.4f, 0.0f);
        const int zone = tCollisionEngine::CalculateCollisionZone(p, 0.3f);
        benchmark::DoNotOptimize(tCollisionEngine::CalculateBoardContactInformation(n, p, zone, 0.3f));
        x = x > 11.0f ? -11.0f : x + 0.01f;
    }
}
BENCHMARK(BM_BoardQueries);

void BM_NetPuckTestCall(benchmark::State& state)
{
    tPhysicsEngine::Initialize();
    tCollisionEngine::Initialize();
    InitStaticPhysicsObjects();
    tPhysicsNet* net = new tPhysicsNet(1);
    tPhysicsPuck* puck = new tPhysicsPuck();
    const float y = net->NetOpening.P1.y;
    // Behind the goal line, sliding along the back of the net.
    puck->Current().v4Position = bVector4(-1.2f, y + 0.3f, 0.0127f, 1.0f);
    puck->Trial().v4Position = bVector4(-1.1f, y + 0.35f, 0.0127f, 1.0f);
    puck->Trial().v4Velocity = bVector4(6.0f, 3.0f, 0.0f, 0.0f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(CT_NetPuck(net, puck, nullptr));
        // The contacts found go back to their pool outside the timing.
        state.PauseTiming();
        tBaseCollisionEngine::Shutdown();
        tBaseCollisionEngine::_Initialize(oidNumID);
        state.ResumeTiming();
    }
    delete puck;
    delete net;
    CleanupStaticPhysicsObjects();
    tCollisionEngine::Shutdown();
    tPhysicsEngine::Shutdown();
}
BENCHMARK(BM_NetPuckTestCall);

}  // namespace
