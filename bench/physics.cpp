// The cost of one physics frame of a match: twelve skaters and two goalies
// with their whole sphere hierarchies, the puck, both nets with their netting
// cloth and quad trees, the boards and the ice, through the real engine, the
// hockey pair table and its responses. A stand-in for the players' logic
// steers the skaters round the rink and shoots the puck whenever it slows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/phobject/PhysicsBiped.h"
#include "Global/src/phobject/PhysicsIce.h"
#include "Global/src/ai/net.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "tests/Global/phobject/StandingPose.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kSkatingSpeed = 7.0f;
constexpr float kShotSpeed = 25.0f;
constexpr float kScrumSpeed = 4.0f;

bool Finite(const bVector4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class tMatchScene {
public:
    // `scrum`: every skater starts on a 4 m circle round the puck and skates
    // at it, the worst case for the person tests; otherwise play is spread
    // over the rink.
    explicit tMatchScene(bool scrum) : scrum(scrum)
    {
        events = new tEventManager;
        savedSubState = tGame::ePlaySubState;
        tGame::ePlaySubState = PSS_GAME_PLAY;
        tPhysicsEngine::Initialize();
        tCollisionEngine::Initialize();
        InitStaticPhysicsObjects();
        pPositiveNet = new tNet(1);
        pNegativeNet = new tNet(-1);
        puck = new tPhysicsPuck();
        puck->Teleport(bVector3(0.0f, 0.0f, tDrawablePuck::rHalfHeight));
        for (int i = 0; i < 12; ++i) {
            tPhysicsBiped* b = new tPhysicsBiped(SKATER);
            const float x = (i % 2 ? 1.0f : -1.0f) * (2.0f + 3.0f * static_cast<float>(i % 3));
            const float y = -15.0f + 6.0f * static_cast<float>(i / 2);
            const float around = 6.2831853f * static_cast<float>(i) / 12.0f;
            b->Teleport(scrum ? bVector3(4.0f * std::cos(around), 4.0f * std::sin(around), 0.0f) : bVector3(x, y, 0.0f));
            PoseStanding(b, 1.0f);
            people.push_back(b);
        }
        for (int end : {1, -1}) {
            tPhysicsBiped* g = new tPhysicsBiped(GOALIE);
            g->Teleport(bVector3(0.0f, static_cast<float>(end) * 22.5f, 0.0f));
            PoseStanding(g, static_cast<float>(-end));
            people.push_back(g);
        }
    }

    ~tMatchScene()
    {
        for (tPhysicsBiped* b : people)
            delete b;
        delete puck;
        delete pPositiveNet;
        delete pNegativeNet;
        pPositiveNet = pNegativeNet = nullptr;
        CleanupStaticPhysicsObjects();
        tCollisionEngine::Shutdown();
        tPhysicsEngine::Shutdown();
        tGame::ePlaySubState = savedSubState;
        delete events;
    }

    // Returns the game events the frame posted.
    int Frame()
    {
        Steer();
        tPhysicsEngine::Update(nullptr, 0.0f, kFrame);
        ++frame;
        int posted = 0;
        for (tEvent* e = tEventManager::PostedEventList.GetFirst(); e; e = tEventManager::PostedEventList.GetNextOf(e))
            ++posted;
        events->FlushEventQueue();
        return posted;
    }

    bool Sane() const
    {
        if (!Finite(puck->Current().v4Position))
            return false;
        for (const tPhysicsBiped* b : people)
            if (!Finite(b->SV[b->nCurrState].a.v4Position))
                return false;
        return true;
    }

    std::vector<tPhysicsBiped*> people;
    tPhysicsPuck* puck = nullptr;

private:
    // Every skater skates a slow circle of his own (or, in a scrum, at the
    // puck); a puck that has slowed down is shot somewhere new.
    void Steer()
    {
        const bVector4& at = puck->Current().v4Position;
        for (size_t i = 0; i + 2 < people.size(); ++i) {
            float turn = static_cast<float>(frame) * 0.02f + static_cast<float>(i) * 0.5f;
            if (scrum) {
                const bVector4& p = people[i]->SV[people[i]->nCurrState].a.v4Position;
                turn = std::atan2(at.y - p.y, at.x - p.x);
            }
            const unsigned short heading = static_cast<unsigned short>(static_cast<int>(turn * 65536.0f / 6.2831853f));
            const float speed = scrum ? kScrumSpeed : kSkatingSpeed;
            people[i]->SetOrientationT1(heading);
            people[i]->SetVelocity(bVector3(speed * std::cos(turn), speed * std::sin(turn), 0.0f));
        }
        tRigidBodyState& s = puck->Current();
        if (!scrum && std::hypot(s.v4Velocity.x, s.v4Velocity.y) < 2.0f) {
            seed = seed * 1664525u + 1013904223u;
            const float angle = static_cast<float>(seed >> 8) * (6.2831853f / 16777216.0f);
            const bVector4 v(kShotSpeed * std::cos(angle), kShotSpeed * std::sin(angle), 0.0f, 0.0f);
            s.v4Velocity = v;
            s.v4Momentum = bVector4(v.x * puck->rMass, v.y * puck->rMass, 0.0f, 0.0f);
        }
    }

    bool scrum;
    tEventManager* events = nullptr;
    tPlaySubState savedSubState;
    uint32_t seed = 12345u;
    int frame = 0;
};

void RunFrames(benchmark::State& state, bool scrum)
{
    tMatchScene scene(scrum);
    // Let the nets settle and play spread out (or the scrum close in)
    // before timing.
    for (int i = 0; i < 120; ++i)
        scene.Frame();
    if (!scene.Sane()) {
        state.SkipWithError("the scene blew up during warm-up");
        return;
    }
    int groups = 0, frames = 0, posted = 0;
    for (auto _ : state) {
        posted += scene.Frame();
        groups += static_cast<int>(tPhysicsEngine::uCurrentWorldNumber) + 1;
        ++frames;
    }
    if (!scene.Sane())
        state.SkipWithError("the scene blew up");
    state.counters["groups_per_frame"] = frames ? static_cast<double>(groups) / frames : 0.0;
    state.counters["events_per_frame"] = frames ? static_cast<double>(posted) / frames : 0.0;
}

void BM_PhysicsFrame(benchmark::State& state)
{
    RunFrames(state, false);
}
BENCHMARK(BM_PhysicsFrame)->Unit(benchmark::kMicrosecond);

void BM_PhysicsFrameScrum(benchmark::State& state)
{
    RunFrames(state, true);
}
BENCHMARK(BM_PhysicsFrameScrum)->Unit(benchmark::kMicrosecond);

}  // namespace
