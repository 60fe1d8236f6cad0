// Skate spray: the per-skate decision with its hysteresis, and the ring of
// the last puffs with their ageing.
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/ai/Game.h"
#include "Global/src/gRender/SprayManager.h"
#include "tests/Global/gRender/BipedPoseFixture.h"

namespace {

// Sets the in-game state's frame time as the task manager's timer reports it.
void SetInGameFrameTime(tTaskManager* tasks, float dt)
{
    tTaskTimer& t = tasks->m_aTaskTimers[1];
    t.m_nRunningSeconds = t.m_nOldRunningSeconds = 0;
    t.m_fOldFractionalSeconds = 0.25f;
    t.m_fFractionalSeconds = 0.25f + dt;
}

class SprayTest : public BipedPoseTest {
protected:
    void SetUp() override
    {
        BipedPoseTest::SetUp();
        savedSubState = tGame::ePlaySubState;
        tGame::ePlaySubState = PSS_GAME_PLAY;
        manager = new tSprayManager;
    }
    void TearDown() override
    {
        delete manager;
        tGame::ePlaySubState = savedSubState;
        BipedPoseTest::TearDown();
    }

    // A puff told apart from the others by its tip's x.
    void Add(float id)
    {
        bVector3 tip(id, 0.0f, 0.0f), end(0.0f, 0.0f, 0.0f), vel(0.0f, 0.0f, 0.0f);
        bMatrix4x4 l2w = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        manager->AddSpray(tip, end, vel, l2w, 5.0f);
    }

    tSprayManager* manager = nullptr;
    tPlaySubState savedSubState{};
};

TEST_F(SprayTest, TheRingKeepsTheNewestAndLosesTheOldest)
{
    EXPECT_EQ(manager->NumLive(), 0);
    for (int n = 0; n < 150; ++n)
        Add(static_cast<float>(n));
    // One slot always stays free to tell a full ring from an empty one.
    ASSERT_EQ(manager->NumLive(), SPRAY_FRAMES - 1);
    for (int n = 0; n < manager->NumLive(); ++n)
        EXPECT_EQ(manager->Live(n).vBladeTip.x, static_cast<float>(150 - (SPRAY_FRAMES - 1) + n)) << n;
}

TEST_F(SprayTest, PuffsAgeByTheInGameFrameTimeAndGoAfterOneSecond)
{
    for (int n = 0; n < 3; ++n)
        Add(static_cast<float>(n));
    SetInGameFrameTime(tasks, 0.4f);
    tSprayManager::Update(nullptr, 0.0f, 0.0f);
    tSprayManager::Update(nullptr, 0.0f, 0.0f);
    EXPECT_EQ(manager->NumLive(), 3);
    EXPECT_NEAR(manager->Live(0).fTime, 0.8f, 1e-6f);
    Add(3.0f);
    EXPECT_EQ(manager->Live(3).fTime, 0.0f);
    SetInGameFrameTime(tasks, 0.3f);
    tSprayManager::Update(nullptr, 0.0f, 0.0f);
    ASSERT_EQ(manager->NumLive(), 1);
    EXPECT_EQ(manager->Live(0).vBladeTip.x, 3.0f);

    // The same across the end of the ring.
    for (int n = 0; n < 120; ++n)
        Add(static_cast<float>(10 + n));
    SetInGameFrameTime(tasks, 2.0f);
    tSprayManager::Update(nullptr, 0.0f, 0.0f);
    EXPECT_EQ(manager->NumLive(), 0);
}

TEST_F(SprayTest, LaunchVelocitiesFollowTheScrapeAndStayLow)
{
    struct Case {
        float speed, localZ;
        bVector3 tip, end;
    };
    // k = |speed|; the sign of the speed picks the side the ice flies to;
    // upward parts are cut by the lift.
    const Case cases[] = {
        {-5.0f, 2.0f, bVector3(-1.0f, 1.0f, (2.0f + 5.0f) * 0.7f), bVector3(-1.0f, -1.0f, 5.0f * 0.7f)},
        {5.0f, 2.0f, bVector3(-1.0f, 1.0f, (2.0f - 5.0f) * 0.7f), bVector3(-1.0f, -1.0f, -5.0f * 0.7f)},
        {0.0f, 0.0f, bVector3(0.0f, 0.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f)},
    };
    // The foot turned a quarter about z and standing far from the origin:
    // velocities turn with it and do not move with it.
    bMatrix4x4 l2w = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 30, -12, 0.3f, 1};
    for (const Case& c : cases) {
        bVector3 tip(1, 2, 3), end(4, 5, 6), vel(0.0f, 0.0f, c.localZ);
        manager->AddSpray(tip, end, vel, l2w, c.speed);
        const sSprayFrame& f = manager->Live(manager->NumLive() - 1);
        EXPECT_EQ(f.fTime, 0.0f);
        EXPECT_EQ(f.fSpread, fSpraySpread);
        EXPECT_EQ(f.vBladeTip.y, 2.0f);
        EXPECT_EQ(f.vBladeEnd.z, 6.0f);
        // Local (x, y) turned a quarter: world (-y, x).
        EXPECT_NEAR(f.vTipVelocity.x, -c.tip.y, 1e-5f) << c.speed;
        EXPECT_NEAR(f.vTipVelocity.y, c.tip.x, 1e-5f) << c.speed;
        EXPECT_NEAR(f.vTipVelocity.z, c.tip.z, 1e-5f) << c.speed;
        EXPECT_NEAR(f.vEndVelocity.x, -c.end.y, 1e-5f) << c.speed;
        EXPECT_NEAR(f.vEndVelocity.y, c.end.x, 1e-5f) << c.speed;
        EXPECT_NEAR(f.vEndVelocity.z, c.end.z, 1e-5f) << c.speed;
    }
    // Each puff has a seed of its own.
    EXPECT_NE(manager->Live(0).nSeed, manager->Live(1).nSeed);
}

// A skater whose ankles stand 0.25 m up, the blade below the ankle (the foot's
// x points down, leaning 37 degrees to his right as in a hard stop), his
// skates pointing along world x.
class SkateTest : public SprayTest {
protected:
    void SetUp() override
    {
        SprayTest::SetUp();
        skater = new tDrawableBiped(SKATER);
        // Rows: the foot's x (down, leaning to -y), y (along the skate), z.
        const bMatrix4x4 foot = {0, -0.6f, -0.8f, 0, 1, 0, 0, 0, 0, -0.8f, 0.6f, 0, 0, 0, 0.25f, 1};
        for (auto& buffer : skater->PhysicsMatrixBuffers) {
            buffer[eBJI_L_Foot] = foot;
            buffer[eBJI_R_Foot] = foot;
            buffer[eBJI_R_Foot].m42 = -0.3f;
        }
        MoveTo(0.0f, 0.0f);
    }
    void TearDown() override
    {
        delete skater;
        SprayTest::TearDown();
    }

    void MoveTo(float x, float y)
    {
        *skater->WorldMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, 0, 1};
    }

    // Frames at 60 a second moving by (vx, vy) m/s; the spraying flags of
    // the left skate after each.
    std::vector<int> Skate(float vx, float vy, int frames)
    {
        std::vector<int> flags;
        for (int n = 0; n < frames; ++n) {
            x += vx / 60.0f;
            y += vy / 60.0f;
            MoveTo(x, y);
            skater->MakeSpray();
            flags.push_back(skater->bSpraying[0]);
        }
        return flags;
    }

    tDrawableBiped* skater = nullptr;
    float x = 0.0f, y = 0.0f;
};

int Count(const std::vector<int>& v, int value)
{
    int n = 0;
    for (int f : v)
        n += f == value;
    return n;
}

TEST_F(SkateTest, AHardSidewaysStopSpraysUntilTheSpeedFallsBelowTheOffLimit)
{
    // Gliding straight along the skates: no scrape, no spray.
    std::vector<int> glide = Skate(8.0f, 0.0f, 30);
    EXPECT_EQ(Count(glide, 1), 0);
    EXPECT_EQ(manager->NumLive(), 0);

    // Sideways at 8 m/s (clamped to 10): the smoothed speed climbs past the
    // on-limit within a few frames, and every spraying frame adds a puff
    // for each skate.
    std::vector<int> stop = Skate(0.0f, -8.0f, 10);
    ASSERT_EQ(stop.front(), 0) << "the smoothing takes the first frames";
    ASSERT_EQ(stop.back(), 1);
    EXPECT_EQ(skater->bSpraying[1], 1);
    EXPECT_EQ(manager->NumLive(), 2 * Count(stop, 1));
    const sSprayFrame& puff = manager->Live(manager->NumLive() - 1);
    EXPECT_LT(puff.vBladeTip.z, fSprayHeightLimit);
    // A negative scrape throws the ice along the foot's +z (world -y, the
    // way he slides), the lift keeping it low.
    EXPECT_LT(puff.vEndVelocity.y, 0.0f);

    // Stopped: the smoothed speed decays by a quarter a frame and the spray
    // goes on through the band between the limits before it stops.
    std::vector<int> still = Skate(0.0f, 0.0f, 20);
    int sprayingFrames = 0;
    while (sprayingFrames < 20 && still[sprayingFrames] == 1)
        ++sprayingFrames;
    EXPECT_GE(sprayingFrames, 4) << "below the on-limit it keeps spraying";
    EXPECT_LT(sprayingFrames, 20);
    EXPECT_EQ(Count(still, 1), sprayingFrames) << "once stopped, it stays stopped";

    // The speed that started it would not start it again from rest above
    // the off-limit but below the on-limit: a slow sideways drift.
    std::vector<int> drift = Skate(0.0f, -3.0f, 30);
    EXPECT_EQ(Count(drift, 1), 0);
}

TEST_F(SkateTest, ATeleportOrAFootOffTheIceMakesNoSpray)
{
    Skate(0.0f, 0.0f, 2);
    // A jump of a metre in one frame is 60 m/s: not skating.
    for (int n = 0; n < 10; ++n) {
        y -= 1.0f;
        MoveTo(x, y);
        skater->MakeSpray();
        EXPECT_EQ(skater->bSpraying[0], 0) << n;
        EXPECT_EQ(skater->vHistoricalVelocity[0].y, 0.0f) << n;
    }
    // A hard stop with the feet lifted off the ice.
    for (auto& buffer : skater->PhysicsMatrixBuffers) {
        buffer[eBJI_L_Foot].m43 = 0.6f;
        buffer[eBJI_R_Foot].m43 = 0.6f;
    }
    EXPECT_EQ(Count(Skate(0.0f, -8.0f, 20), 1), 0);
    EXPECT_EQ(manager->NumLive(), 0);
}

TEST_F(SkateTest, CinematicsSprayAtGentlerSpeedsAndBenchFiguresNever)
{
    // 2.4 m/s sideways: speed about 1.66, between the cinematic on-limit
    // (1.0) and the live one (4.0).
    EXPECT_EQ(Count(Skate(0.0f, -2.4f, 30), 1), 0);
    tGame::ePlaySubState = PSS_NIS;
    EXPECT_GT(Count(Skate(0.0f, -2.4f, 30), 1), 0);

    skater->bSpraying[0] = skater->bSpraying[1] = 0;
    skater->bIsBenchGuy = 1;
    const int puffs = manager->NumLive();
    EXPECT_EQ(Count(Skate(0.0f, -8.0f, 20), 1), 0);
    EXPECT_EQ(manager->NumLive(), puffs);
}

TEST_F(SkateTest, ASkaterAnimatedInGameDecidesHisSpray)
{
    Play(*skater, ANM_SKATE_WP, 0.3f);
    const int before = skater->nPosCounter;
    skater->Animate();
    EXPECT_EQ(skater->nPosCounter, before + 1) << "the first update records the blades";
}

} // namespace
