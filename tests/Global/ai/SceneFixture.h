// The test disc's animations and skeletons loaded and a match scene on the
// real rink (see Scene.h), with every event the frame delivers recorded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bMath.h"
#include "tests/Global/ai/Scene.h"
#include "tests/Global/gRender/BipedPoseFixture.h"

namespace aitest {

class SceneFixture : public BipedPoseTest {
protected:
    void SetUp() override
    {
        BipedPoseTest::SetUp();
        recorder = events->AddEventHandler(Record, this, 1000, ED_ALL, 1);
    }
    void TearDown() override
    {
        scene.reset();
        events->RemoveEventHandler(recorder);
        BipedPoseTest::TearDown();
    }

    Scene& Build(int skatersPerSide = 2, unsigned seed = 1)
    {
        scene.reset();
        scene = std::make_unique<Scene>(skatersPerSide, seed);
        heard.clear();
        posted.clear();
        return *scene;
    }
    int Heard(tEventType type) const
    {
        int n = 0;
        for (tEventType t : heard)
            n += t == type;
        return n;
    }

    // The fields of a delivered event that the players fill.
    struct Posted {
        tEventType type;
        int team, subType, subType2, player0, player1;
        unsigned char user0;
        float intensity;
        bVector3 at;
        int players[4];         // the first four player words
        unsigned char bytes[8];  // the payload
    };
    // The last delivered event of that type; null when none was.
    const Posted* Last(tEventType type) const
    {
        for (auto it = posted.rbegin(); it != posted.rend(); ++it)
            if (it->type == type)
                return &*it;
        return nullptr;
    }

    // A scene with everybody standing in a row deep in his own end facing
    // up the ice, out of each other's way, the puck loose at centre ice.
    Scene& Parked(int skatersPerSide = 2, unsigned seed = 1)
    {
        Scene& s = Build(skatersPerSide, seed);
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < skatersPerSide; ++i)
                Scene::Place(*s.skaters[side][i], -10.0f + 4.0f * static_cast<float>(i), side == 0 ? -18.0f : 18.0f,
                             side == 0 ? 0x4000 : 0xC000, ANM_STAND);
        LayPuck(0.0f, 0.0f);
        NextTableCycle();
        return s;
    }
    // The puck loose at (x, y) on the ice, moving at (vx, vy).
    static void LayPuck(float x, float y, float vx = 0.0f, float vy = 0.0f)
    {
        pPuck->Teleport(bVector3(x, y, 0.0f));
        pPuck->Current().v4Velocity = bVector4(vx, vy, 0.0f, 0.0f);
    }
    // The puck on the carrier's stick, 0.8 m in front of his body, his side
    // in control of it.
    static void GivePuck(tPlayer& carrier)
    {
        const bVector4& at = carrier.Current().a.v4Position;
        const unsigned short facing = carrier.m_aCurrentBodyDirection;
        LayPuck(at.x + 0.8f * bCos(facing), at.y + 0.8f * bSin(facing));
        pPuck->pOwner = &carrier;
        pPuck->m_pTeamInControl = carrier.m_pTeam;
        carrier.pMyPuck = pPuck;
    }
    // The position table answers afresh, as when the match step moves on.
    static void NextTableCycle() { ++tPositionTable::VectorCacheCycle; }

    std::unique_ptr<Scene> scene;
    std::vector<tEventType> heard;
    std::vector<Posted> posted;
    tEventHandlerNode* recorder = nullptr;

private:
    static int Record(void* self, tEvent* e)
    {
        static_cast<SceneFixture*>(self)->heard.push_back(e->m_type);
        static_cast<SceneFixture*>(self)->posted.push_back({e->m_type, e->Team, e->SubType, e->SubType2, e->Players[0],
                                                            e->Players[1], e->d.EightBytes[0], e->Intensity,
                                                            e->v3Location, {}, {}});
        Posted& p = static_cast<SceneFixture*>(self)->posted.back();
        for (int k = 0; k < 4; ++k)
            p.players[k] = e->Players[k];
        for (int k = 0; k < 8; ++k)
            p.bytes[k] = e->d.EightBytes[k];
        return 0;
    }
};

}  // namespace aitest
