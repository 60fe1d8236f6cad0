// A regular match on the real rink, ready for a fight: the rules' fixture
// (two skaters and a goalie a side, a penalty box each, every rule on) with
// fighting on, three fit spares on each bench, the period clock running, a
// hand pad in slot 0 driving the home centre, the fight manager and the
// fight overlay. Home attacks +y.
#pragma once

#include <memory>

#include "Global/src/ai/FightManager.h"
#include "Global/src/ai/control.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/fe/OLFighting.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "tests/Global/ai/ControlFixture.h"
#include "tests/Global/ai/rules_fixture.h"

namespace aitest {

class FightFixture : public RulesFixture {
protected:
    static constexpr float kFrame = Scene::FRAME;

    void SetUp() override
    {
        RulesFixture::SetUp();
        savedAlways = gAlwaysFight;
        gAlwaysFight = 0;
        settings().fighting = 1;
        tAdvancedSettings& a = settings().advanced;
        a.fightingDifficulty = 2;
        a.fightHealth = 100;
        a.fightLength = 3;
        a.maxFightsPerGame = 2;
        for (int side = 0; side < 2; ++side)
            for (int k = 0; k < 3; ++k)
                scene->AddSpare(side, 15 + 3 * side + k);
        tGame::pGameClock->Start();

        pads = MakeHandPads(hand);
        controller = new tController(0);
        controller->nListIndex = 0;
        home().m_aControllers[0] = controller;
        home().m_nNumberControllers = 1;
        home().AssignControlToPlayer(0, 0);

        manager = std::make_unique<tFightManager>();
        overlay = std::make_unique<cOLFighting>("fight_hud_2.fng");
        Forget();
    }
    void TearDown() override
    {
        overlay.reset();
        manager.reset();
        for (tTeam& side : scene->teams) {
            side.FreeAllControllers();
            for (tController*& c : side.m_aControllers) {
                delete c;
                c = nullptr;
            }
            side.m_nNumberControllers = 0;
        }
        delete pads;
        gAlwaysFight = savedAlways;
        RulesFixture::TearDown();
    }

    tFight& fight() { return *manager->pCurrentFight; }
    float& health(int side) { return manager->Health(side); }
    float& energy(int side) { return manager->Energy(side); }
    tFEPlayer& roster(tPlayer& p) { return *p.pRosterEntry; }

    // The home centre (the human) and the away centre, squared up for a
    // fight between them that the home centre started.
    void Stage()
    {
        manager->StartFight(&skater(0, 0), &skater(1, 0));
        Forget();
    }
    // Staged, the bell and the overlay's countdown delivered: the fight is on.
    void StageAndStart()
    {
        Stage();
        MakeClearedEvent(ET_FIGHT_START);
        Forget();
        CountDown();
        Forget();
    }
    // The overlay's countdown runs out, and no other clock moves.
    void CountDown()
    {
        tClock* countdown = overlay->mCountDownClock;
        countdown->counter = countdown->end;
        tClockManager::Update(nullptr, 0.0f, 0.0f);
        Deliver();
    }
    // n match steps of the fight, each with its events delivered.
    void Monitor(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            manager->MonitorFight(kFrame);
            Deliver();
        }
    }
    // The hand pad's buttons for this frame.
    void Press(unsigned buttons) { hand[0]->Hold(buttons); }
    unsigned Mask(int action) const { return hand[0]->GetQueryMask(action, 1); }

    std::unique_ptr<tFightManager> manager;
    std::unique_ptr<cOLFighting> overlay;
    tGlobalPadManager* pads = nullptr;
    HandPad* hand[tGlobalPadManager::NUM_PADS] = {};
    tController* controller = nullptr;

private:
    int savedAlways = 0;
};

}  // namespace aitest
