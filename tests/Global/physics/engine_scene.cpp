// A closed box of boards with balls flying about and bouncing off the boards
// and each other: whole frames through the engine, events and sounds after
// the step, and the same bits whatever the memory layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/sound/Sound.h"
#include "bWare/inc/bMemory.h"
#include "tests/Global/physics/engine_toys.h"

namespace {

constexpr float HALF_WIDTH = 5.0f;
constexpr float RADIUS = 0.25f;

class CountingSFX : public tSFXManager {
public:
    void PlaySoundEffect(tSoundEventType type, const bVector3&, unsigned int, int, int) override
    {
        if (type == ET_SE_PUCKHITBOARDS_LOW)
            ++boardsLow;
    }
    int boardsLow = 0;
};

struct SceneResult {
    std::vector<uint32_t> bits;  // every ball's position and velocity after every frame
    int boardEvents = 0;
    int boardSounds = 0;
    int ballBounces = 0;
    float worstOvershoot = 0.0f;  // deepest a ball got past a board
    bool sawNaN = false;
};

uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof(u));
    return u;
}

// padding: blocks allocated before the bodies so that they land elsewhere.
SceneResult RunScene(int frames, int padding)
{
    SceneResult out;
    tEventManager* events = new tEventManager;
    CountingSFX sfx;
    pSndFX = &sfx;
    tPhysicsEngine::Initialize();
    tBaseCollisionEngine::_Initialize(oidNumID);
    toy::RegisterPairs();

    toy::nBallBallBounces = 0;
    std::vector<void*> pads;
    for (int i = 0; i < padding; ++i)
        pads.push_back(bMalloc(48 + 80 * i, 0));

    tToyWall walls[4] = {{HALF_WIDTH, 1, 0}, {-HALF_WIDTH, -1, 0}, {HALF_WIDTH, 1, 1}, {-HALF_WIDTH, -1, 1}};
    for (tToyWall& w : walls)
        tPhysicsEngine::AddObject(&w, true, false);
    std::vector<std::unique_ptr<tToyBall>> balls;
    for (int i = 0; i < 12; ++i) {
        balls.emplace_back(new tToyBall(oidPuck, RADIUS));
        if (padding)
            pads.push_back(bMalloc(16 * (i + 1), 0));
        tToyBall& b = *balls.back();
        // A fan of speeds and directions, some fast enough to cross a ball's
        // width in one frame.
        const float angle = 0.53f * static_cast<float>(i);
        const float speed = 4.0f + 1.5f * static_cast<float>(i);
        b.Place(-3.5f + 0.7f * static_cast<float>(i % 11), -2.0f + 1.3f * static_cast<float>(i % 4),
                speed * std::cos(angle), speed * std::sin(angle));
        b.rRadiusOfInfluence = RADIUS + 0.5f;
        tPhysicsEngine::AddObject(&b, false, false);
    }

    for (int f = 0; f < frames; ++f) {
        // Frame times vary as a real frame's would.
        const float dt = (f % 3 == 0) ? 1.0f / 60.0f : (f % 3 == 1 ? 1.0f / 50.0f : 1.0f / 30.0f);
        tPhysicsEngine::Update(nullptr, 0.0f, dt);
        for (tEvent* e = tEventManager::PostedEventList.GetFirst(); e; e = tEventManager::PostedEventList.GetNextOf(e))
            if (e->m_type == ET_PUCKHITBOARDS)
                ++out.boardEvents;
        events->FlushEventQueue();
        for (auto& b : balls) {
            const tToyBallState& s = b->Current();
            for (float v : {s.v4Position.x, s.v4Position.y, s.v4Velocity.x, s.v4Velocity.y}) {
                out.bits.push_back(Bits(v));
                out.sawNaN |= std::isnan(v);
            }
            for (float p : {s.v4Position.x, s.v4Position.y}) {
                const float over = std::fabs(p) - (HALF_WIDTH - RADIUS);
                if (over > out.worstOvershoot)
                    out.worstOvershoot = over;
            }
        }
    }
    out.boardSounds = sfx.boardsLow;
    out.ballBounces = toy::nBallBallBounces;

    for (auto& b : balls)
        tPhysicsEngine::RemoveObject(b.get());
    for (tToyWall& w : walls)
        tPhysicsEngine::RemoveObject(&w);
    tPhysicsEngine::Shutdown();
    tBaseCollisionEngine::Shutdown();
    for (void* p : pads)
        bFree(p);
    pSndFX = nullptr;
    delete events;
    return out;
}

}  // namespace

TEST(EngineScene, BallsStayInsideTheBoardsAndReportTheirHits)
{
    SceneResult r = RunScene(300, 0);
    EXPECT_FALSE(r.sawNaN);
    // The toy contacts count as touching within 5 mm; a ball never tunnels.
    EXPECT_LT(r.worstOvershoot, 0.02f);
    EXPECT_GT(r.boardEvents, 50);
    EXPECT_EQ(r.boardSounds, r.boardEvents);
    EXPECT_GT(r.ballBounces, 5);
}

TEST(EngineScene, SameInputsGiveTheSameBitsWhateverTheMemoryLayout)
{
    SceneResult a = RunScene(200, 0);
    SceneResult b = RunScene(200, 0);
    SceneResult c = RunScene(200, 7);
    ASSERT_EQ(a.bits.size(), b.bits.size());
    EXPECT_TRUE(a.bits == b.bits);
    EXPECT_TRUE(a.bits == c.bits);
    EXPECT_EQ(a.boardEvents, c.boardEvents);
}

// Elastic bounces only exchange or reverse velocity components, so the sum of
// squared speeds is unchanged by the frames.
TEST(EngineScene, ElasticBouncesKeepTheEnergy)
{
    SceneResult r = RunScene(120, 0);
    auto energy = [&](size_t frame) {
        double e = 0.0;
        for (size_t i = 0; i < 12; ++i) {
            float vx, vy;
            uint32_t bx = r.bits[frame * 48 + i * 4 + 2], by = r.bits[frame * 48 + i * 4 + 3];
            std::memcpy(&vx, &bx, 4);
            std::memcpy(&vy, &by, 4);
            e += static_cast<double>(vx) * vx + static_cast<double>(vy) * vy;
        }
        return e;
    };
    EXPECT_NEAR(energy(119), energy(0), 1e-3 * energy(0));
}
