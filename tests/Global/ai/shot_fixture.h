// Shots on the real rink: the scene of SceneFixture with its nets, puck and
// position table, everybody parked out of the way, and the helpers that put
// a carrier with the puck where a case wants him, take a goalie off the ice
// and pick seeds by the draws they will make.
#pragma once

#include <cstdint>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/plogic_shot.h"
#include "Global/src/ai/skater.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/monitor/GameMonitor.h"
#include "Global/src/phobject/Rink.h"
#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bMath.h"
#include "tests/Global/ai/SceneFixture.h"

namespace shottest {

using aitest::Scene;

constexpr unsigned short kUp = 0x4000;    // +y: the home side's attack
constexpr unsigned short kDown = 0xC000;  // -y
constexpr float kNetBodyY = 24.331f;      // the cage's body, half a metre behind the goal line
constexpr float kGoalLine = RINK_GOAL_LINE_Y;

// The next draw of the match's stream, leaving the stream where it was.
inline float PeekFloat(float range)
{
    const unsigned saved = g_unGameRandomSeed;
    const float value = GameRandomDebug(range, __FILE__, __LINE__);
    g_unGameRandomSeed = saved;
    return value;
}

// A seed whose next float draw out of `range` lies in (low, high). The seeds
// tried are spread over the whole range of the stream, as neighbouring seeds
// may draw neighbouring values.
inline unsigned SeedDrawingBetween(float range, float low, float high)
{
    for (unsigned k = 1;; ++k) {
        const unsigned seed = k * 2654435761u;
        g_unGameRandomSeed = seed;
        const float r = PeekFloat(range);
        if (r > low && r < high)
            return seed;
    }
}

// Goals count while one lives, as they do in a match; the setting is put
// back after.
struct GoalsAllowed {
    GoalsAllowed() { gAllowGoals = 1; }
    ~GoalsAllowed() { gAllowGoals = saved; }
    GoalsAllowed(const GoalsAllowed&) = delete;
    GoalsAllowed& operator=(const GoalsAllowed&) = delete;
    int saved = gAllowGoals;
};

class ShotFixture : public aitest::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        savedHandicap = gHomeSkaterHandicap;
        savedMonitor = pGameMonitor;
        savedGame = cDBGame::mDBGameInstance;
        db = new cDBGame;
        cDBGame::mDBGameInstance = db;
        db->GetGameSettings()->periodLength = 1;
        db->GetGameSettings()->skillLevel = 1;
        db->GetGameData()->period = 1;
    }
    void TearDown() override
    {
        scene.reset();
        delete monitor;
        pGameMonitor = savedMonitor;
        gHomeSkaterHandicap = savedHandicap;
        delete db;
        cDBGame::mDBGameInstance = savedGame;
        SceneFixture::TearDown();
    }

    // Everybody parked deep in the corners of his own end, the puck loose at
    // centre ice, a minute left in the period.
    Scene& Ice(int skatersPerSide = 2, unsigned seed = 1)
    {
        Scene& s = Build(skatersPerSide, seed);
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < skatersPerSide; ++i)
                Put(*s.skaters[side][i], -12.0f + 3.0f * static_cast<float>(i), side == 0 ? -20.0f : 20.0f,
                    side == 0 ? kUp : kDown);
        PuckAt(0.0f, 0.0f);
        tGame::pGameClock->counter = 60.0f;
        return s;
    }

    static void Put(tPlayer& p, float x, float y, unsigned short facing = kUp)
    {
        Scene::Place(p, x, y, facing, ANM_STAND);
    }
    static void PuckAt(float x, float y, float z = 0.0f)
    {
        pPuck->Teleport(bVector3(x, y, z));
        pPuck->Current().v4Velocity = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    }
    // He takes the puck lying `ahead` metres in front of his body.
    static void Carry(tPlayer& carrier, float ahead = 0.8f)
    {
        const bVector4& at = carrier.Current().a.v4Position;
        const unsigned short facing = carrier.m_aCurrentBodyDirection;
        PuckAt(at.x + ahead * bCos(facing), at.y + ahead * bSin(facing));
        ASSERT_TRUE(carrier.PickupPuck(pPuck, false));
    }
    // The table answers afresh once the match step moves on a cycle.
    static void Settle() { ++tPositionTable::VectorCacheCycle; }
    // His pressure as if worked out this frame.
    static void Pressure(tPlayer& p, float pressure)
    {
        p.m_nPressure = pressure;
        p.m_fLastPCalc = gfRealTime;
    }
    // The side's goalie goes off: his net is empty.
    void EmptyNet(int side)
    {
        tGoalie& g = *scene->goalies[side];
        g.InitiateOffIceLogic();
        Scene::Place(g, 0.0f, side == 0 ? -40.0f : 40.0f, 0, ANM_STAND);
        scene->teams[side].m_nNumOnIcePlayers = scene->numSkaters;
    }
    // The home side's difficulty, through the home handicap about level 10:
    // the away side's is then 20 minus it.
    void Difficulty(int home)
    {
        pTheGame->nDifficultyLevel = 10;
        gHomeSkaterHandicap = home - 10;
    }
    // The match monitor, reading the carrier's situation as `situation`.
    void Situation(int situation)
    {
        if (monitor == nullptr)
            monitor = new tGameMonitor;
        pGameMonitor = monitor;
        monitor->mCurrentSituation = situation;
    }
    tAdvancedSettings& Advanced() { return *db->GetAdvancedSettings(); }

    tSkater& Home(int i = 0) { return *scene->skaters[0][i]; }
    tSkater& Away(int i = 0) { return *scene->skaters[1][i]; }
    tGoalie& HomeGoalie() { return *scene->goalies[0]; }
    tGoalie& AwayGoalie() { return *scene->goalies[1]; }

    cDBGame* db = nullptr;
    tGameMonitor* monitor = nullptr;

private:
    cDBGame* savedGame = nullptr;
    tGameMonitor* savedMonitor = nullptr;
    int savedHandicap = 0;
};

}  // namespace shottest
