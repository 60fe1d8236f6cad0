// A rink scene whose home goalie runs only his movement machine every frame,
// with his answers to the few decisions the machines ask of virtual
// operations forced, and the small helpers the goalie machine tests share.
#pragma once

#include <cmath>
#include <cstdint>

#include "Global/src/ai/gmachine.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/clock/Clock.h"
#include "bWare/inc/bMath.h"
#include "Global/src/zones/PositionTable.h"
#include "tests/Global/ai/SceneFixture.h"

namespace aitest {

constexpr unsigned short kUpIce = 0x4000;    // the home goalie's facing
constexpr unsigned short kDownIce = 0xC000;  // the away goalie's

// A goalie whose decision code is the test: his body turns while the
// machine lets it, then the machine runs.
class MachineGoalie : public tGoalie {
public:
    using tGoalie::tGoalie;
    int Think() override
    {
        if (m_bAllowBodyRotation)
            TurnBodyToDesired(gfElapsedTime);
        CallStateMachine();
        return 0;
    }
    bool ShouldSkateBackwards() override { return wantBackwards; }
    void InitiateGuardCorner() override { ++guardCorners; }

    bool wantBackwards = false;
    int guardCorners = 0;
};

class GoalieMachineTest : public SceneFixture {
protected:
    // The scene, its home goalie a MachineGoalie set square in his crease at
    // (x, y) facing up the ice, his desired point where he stands, in
    // `machine` at `state` playing `anim`. The side's direction is +1 unless
    // `away` (then he defends the +y goal and faces down the ice).
    MachineGoalie& Goalie(tStateMachine machine, int state, int anim, float x = 0.0f, float y = -22.5f,
                          bool away = false)
    {
        Scene& s = Build();
        const int side = away ? 1 : 0;
        tGoalie* old = s.goalies[side];
        tFEPlayer* roster = old->pRosterEntry;
        const int number = old->nRosterNumber;
        const int slot = s.numSkaters;
        delete old;
        MachineGoalie* g = new MachineGoalie(side, 0, slot);
        s.goalies[side] = g;
        s.teams[side].m_aNowPlaying[slot] = g;
        g->pRosterEntry = roster;
        g->nRosterNumber = number;
        Scene::Place(*g, x, y, away ? kDownIce : kUpIce, anim);
        g->m_fMaxSpeed = 6.0f;
        g->m_eCurrentStateMachine = machine;
        g->m_nStateVariable = state;
        g->m_nNextStateVariable = -1;
        g->m_eNextAnim = 0;
        // Far from both posts unless a test says otherwise.
        g->m_fSideDist2BlockerPost = g->m_fSideDist2GlovePost = 2.0f;
        g->m_fSideDist2BestSavePosition = 1.0f;
        goalie = g;
        return *g;
    }

    // The desired point `d` metres from him towards `bearing` measured from
    // his body: 0 ahead, +0x4000 his glove side, -0x4000 his blocker side.
    void Desire(float d, int bearing)
    {
        const bVector4& at = goalie->Current().a.v4Position;
        const unsigned short a = static_cast<unsigned short>(goalie->m_aCurrentBodyDirection + bearing);
        goalie->m_vDesiredXY = bVector2(at.x + d * bCos(a), at.y + d * bSin(a));
    }

    int Playing() const
    {
        const tAnimation* slot = goalie->pAnimations[0];
        return slot != nullptr && slot->pAnimInfo != nullptr ? static_cast<int>(slot->pAnimInfo->eAnimId) : -1;
    }
    float Frame() const
    {
        const tAnimation* slot = goalie->pAnimations[0];
        return slot->fTvalue * slot->pAASQActive->Interval.end;
    }
    // The playing animation near its end, as if it had played out.
    void PlayedOut() { goalie->pAnimations[0]->fTvalue = 0.99f; }
    // Runs the scene until his machine or state changes, at most `frames`.
    int RunUntilStateChanges(int frames)
    {
        const int state = goalie->m_nStateVariable;
        const tStateMachine machine = goalie->m_eCurrentStateMachine;
        for (int i = 0; i < frames; ++i) {
            scene->Frame();
            if (goalie->m_nStateVariable != state || goalie->m_eCurrentStateMachine != machine)
                return i + 1;
        }
        return -1;
    }
    // The clock running and an opponent carrying the puck in on him from
    // six metres: a goalie down on the ice has no reason to get up.
    void KeepHimDown()
    {
        tSkater* carrier = scene->skaters[1][0];
        Scene::Place(*carrier, 0.0f, -16.0f, kDownIce, ANM_STAND);
        scene->puck->Teleport(bVector3(0.0f, -16.5f, 0.02f));
        ASSERT_TRUE(carrier->PickupPuck(scene->puck, false));
        tGame::pGameClock->Start();
        // The position table answers afresh for where everybody now is.
        ++tPositionTable::VectorCacheCycle;
    }
    static void RunClocks(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += Scene::FRAME)
            tClockManager::Update(nullptr, 0.0f, Scene::FRAME);
    }

    MachineGoalie* goalie = nullptr;
};

}  // namespace aitest
