// The monitor in the running match: frames of the whole scene (the match
// step, the people, the physics, the clocks and the bus) with the monitor's
// task among them. A goalie freezing the puck and a puck come to rest on
// top of a net both bring the referee's whistle, and the last ten seconds
// of a period count down with a tone a second.
#include <gtest/gtest.h>

#include <vector>

#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/net.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/ai/skater.h"
#include "Global/src/phobject/NetMesh.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "tests/Global/monitor/MonitorFixture.h"

namespace {

using aitest::MonitorFixture;
using aitest::Scene;

class MonitorScene : public MonitorFixture {
protected:
    // The frame the whistle was first heard, -1 when it was not within the
    // frames given.
    int FramesToWhistle(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            scene->Frame();
            if (Count(ET_WHISTLE_BLOWN) > 0)
                return i;
        }
        return -1;
    }
    const Posted* Stoppage() const { return Last(ET_BREAKINPLAY); }
};

TEST_F(MonitorScene, AGoalieFreezingThePuckBringsTheWhistle)
{
    db->GetGameSettings()->skillLevel = 2;
    tGoalie& g = Goalie(1);
    Scene::Place(g, 0.0f, 23.2f, 0xC000, ANM_STAND);
    g.m_fFatigueMeter = 40.0f;  // tired: he smothers whatever the draw
    tGame::pGameClock->Start();
    NextTableCycle();
    LayPuck(0.2f, 21.2f, 0.0f, 1.0f);
    g.m_eCurrentDesire = D_GOALIE_SMOTHER;
    int covered = -1;
    for (int i = 0; i < 120 && covered < 0; ++i) {
        scene->Frame();
        if (g.HasPuck())
            covered = i;
    }
    ASSERT_GE(covered, 0) << "he fell on the puck";
    EXPECT_EQ(Count(ET_BREAKINPLAY), 0) << "not frozen at once";

    const int whistle = FramesToWhistle(400);
    ASSERT_GE(whistle, 0);
    // Frozen half a second after he came to rest on it at the soonest.
    EXPECT_GE(whistle, 30);
    const Posted* stop = Stoppage();
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->subType, FR_GOALIE_SMOTHER);
    EXPECT_EQ(stop->team, 1);
    EXPECT_EQ(static_cast<tNormalGame*>(pTheGame)->eFaceoffReason, FR_GOALIE_SMOTHER);
    EXPECT_EQ(Count(ET_BREAKINPLAY), 1) << "one call stops play";
}

TEST_F(MonitorScene, APuckComeToRestOnTopOfTheNetBringsTheWhistle)
{
    const bVector4& top = pPositiveNet->pNetMeshes[1]->X[20];
    pPuck->Teleport(bVector3(top.x, top.y, 1.6f));
    pPuck->Current().v4Velocity = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    const int whistle = FramesToWhistle(120);
    ASSERT_GE(whistle, 0);
    const Posted* stop = Stoppage();
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->subType, FR_PUCK_ON_NET);
    EXPECT_EQ(static_cast<tNormalGame*>(pTheGame)->eFaceoffReason, FR_PUCK_ON_NET);
    EXPECT_EQ(Count(ET_PUCK_WENT_IN_NET), 0);
}

TEST_F(MonitorScene, TheLastTenSecondsOfAPeriodCountDown)
{
    tGameClock& clock = *tGame::pGameClock;
    clock.counter = 12.0f;
    clock.Start();
    struct Tone {
        float at;
        unsigned int value;
    };
    std::vector<Tone> tones;
    for (int frame = 0; frame < 14 * 60 && !clock.PeriodHasExpired(); ++frame) {
        sounds.ClearRequests();
        scene->Frame();
        const int n = sounds.NumRequests() < tSFXManager::MAX_KEPT_REQUESTS ? sounds.NumRequests()
                                                                             : tSFXManager::MAX_KEPT_REQUESTS;
        for (int k = 0; k < n; ++k)
            if (sounds.Request(k)->type == ET_SE_CLOCK_COUNT_TONE)
                tones.push_back({clock.counter, sounds.Request(k)->level});
    }
    EXPECT_TRUE(clock.PeriodHasExpired()) << "the period ran out";
    ASSERT_EQ(tones.size(), 10u);
    EXPECT_LE(tones.front().at, 10.0f);
    EXPECT_GT(tones.back().at, 0.0f);
    for (size_t k = 0; k < tones.size(); ++k) {
        // The value rises as the seconds shown fall: 9 for each second gone.
        EXPECT_EQ(tones[k].value % 9, 0u);
        EXPECT_GE(tones[k].value, 9u);
        EXPECT_LE(tones[k].value, 99u);
        if (k == 0)
            continue;
        EXPECT_GE(tones[k].value, tones[k - 1].value);
        EXPECT_GE(tones[k - 1].at - tones[k].at, 1.0f - 1e-3f) << "a second apart";
        EXPECT_LT(tones[k - 1].at - tones[k].at, 1.0f + 2.0f * Scene::FRAME);
    }
}

TEST_F(MonitorScene, ARealShotIsToldFromReleaseToOutcomeAndCountedOnGoal)
{
    const int savedGoals = gAllowGoals;
    gAllowGoals = 1;
    for (unsigned seed : {3u, 11u, 29u}) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        // A fresh match each time: the home centre 10 m out, the away goalie
        // in his crease logic.
        monitor.reset();
        *db->GetTeamGameStats(0) = {};
        Parked(2, seed);
        for (int side = 0; side < 2; ++side)
            for (int slot = 0; slot <= 2; ++slot)
                scene->rosters[side][slot].nicknameID = static_cast<uint16_t>(NameOf(side, slot));
        monitor = std::make_unique<tGameMonitor>();
        tSkater& me = Skater(0);
        Scene::Place(me, 0.5f, 13.8f, 0x4000, ANM_STAND);
        LayPuck(0.5f, 14.6f);
        NextTableCycle();
        ASSERT_TRUE(me.PickupPuck(pPuck, false));
        tGoalie& g = Goalie(1);
        Scene::Place(g, 0.0f, 22.6f, 0xC000, ANM_STAND);
        g.m_vDesiredXY = bVector2(0.0f, 22.6f);
        g.m_eCurrentDesire = D_GOALIE_LOGIC;
        tGame::pGameClock->Start();
        NextTableCycle();
        Forget();

        me.InitiateWristShot();
        for (int i = 0; i < 4 * 60 && Count(ET_PBYP_SHOT_RESULT) == 0; ++i)
            scene->Frame();
        ASSERT_EQ(Count(ET_PBYP_SHOT), 1);
        EXPECT_EQ(Last(ET_PBYP_SHOT)->player0, Name(me));
        ASSERT_EQ(Count(ET_PBYP_SHOT_RESULT), 1) << "every shot ends somehow, at the latest when its time is up";
        const Posted& result = *Last(ET_PBYP_SHOT_RESULT);
        SCOPED_TRACE(::testing::Message() << "result " << result.subType);
        EXPECT_EQ(result.player0, Name(me));
        const bool onGoal = result.subType == SHOT_RESULT_GOAL || result.subType == SHOT_RESULT_SAVED;
        EXPECT_EQ(Count(ET_STATS_SHOT), onGoal ? 1 : 0);
        EXPECT_EQ(db->GetTeamGameStats(0)->shots, onGoal ? 1 : 0) << "shots on goal in the match statistics";
        if (result.subType == SHOT_RESULT_SAVED) {
            EXPECT_EQ(result.player1, Name(g));
        }
        EXPECT_EQ(tGameMonitor::pCurrentShotEvent, nullptr);
    }
    gAllowGoals = savedGoals;
}

}  // namespace
