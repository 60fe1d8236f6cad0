// A match's physics with nothing in it but the rink, for the puck, net and
// response tests: engine, collision tables, ice and boards, and an event bus
// whose posted events the tests count.
#pragma once

#include <gtest/gtest.h>

#include "Global/src/ai/Game.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/phobject/PhysicsIce.h"
#include "Global/src/ai/net.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/physics/PhysicsEvent.h"
#include "tests/common/ReplayRecorder.h"

class RinkFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!pEventManager) {
            manager = new tEventManager();
        }
        tPhysicsEngine::Initialize();
        tCollisionEngine::Initialize();
        InitStaticPhysicsObjects();
        savedSubState = tGame::ePlaySubState;
        tGame::ePlaySubState = PSS_GAME_PLAY;
    }
    void TearDown() override
    {
        pPositiveNet = pNegativeNet = nullptr;
        tGame::ePlaySubState = savedSubState;
        CleanupStaticPhysicsObjects();
        tCollisionEngine::Shutdown();
        tPhysicsEngine::Shutdown();
        if (manager) {
            delete manager;
            pEventManager = nullptr;
        }
    }
    // Every packet the bodies store while the test runs.
    tReplayRecorder recorder;

    static void Run(int frames, float dt = 1.0f / 60.0f)
    {
        for (int i = 0; i < frames; ++i)
            tPhysicsEngine::Update(nullptr, 0.0f, dt);
    }
    static int CountPosted(tEventType type)
    {
        int n = 0;
        for (const tEvent* e = tEventManager::PostedEventList.GetHead(); e != tEventManager::PostedEventList.EndOfList();
             e = e->GetNext())
            n += e->m_type == type;
        return n;
    }
    static const tEvent* FirstPosted(tEventType type)
    {
        for (const tEvent* e = tEventManager::PostedEventList.GetHead(); e != tEventManager::PostedEventList.EndOfList();
             e = e->GetNext())
            if (e->m_type == type)
                return e;
        return nullptr;
    }

    tEventManager* manager = nullptr;
    tPlaySubState savedSubState = PSS_SETUP_PLAYER_INTRO;
};
