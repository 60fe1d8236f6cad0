// A regular match of two small sides whose pads the test drives by hand,
// frame by frame: hand pads in the pad manager's slots, the home side with a
// controller for pad 0 on its centre, every player's pad handler the
// skating one. Shared by the suites of the pad handlers.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/handling.h"
#include "Global/src/ai/net.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/zones/PositionTable.h"
#include "tests/Global/ai/PlayerFixture.h"

namespace aitest {

// A game pad whose buttons and left stick the test sets frame by frame.
class HandPad : public tGlobalPad {
public:
    explicit HandPad(int n) : tGlobalPad(n) {}

    int IsConnected() override { return valid; }
    int IsValid() override { return valid; }
    int IsPressed(int action, int remap) override { return (buttons & GetQueryMask(action, remap)) != 0; }
    int JustPressed(int action, int remap) override
    {
        const unsigned mask = GetQueryMask(action, remap);
        return (buttons & mask) != 0 && (previous & mask) == 0;
    }
    int JustReleased(int action, int remap) override
    {
        const unsigned mask = GetQueryMask(action, remap);
        return (buttons & mask) == 0 && (previous & mask) != 0;
    }
    int Analog2x() override { return stickX; }
    int Analog2y() override { return stickY; }

    // The next frame's state; what was held becomes the previous frame's.
    void Hold(unsigned newButtons, int x = 128, int y = 128)
    {
        previous = buttons;
        buttons = newButtons;
        stickX = x;
        stickY = y;
    }

    unsigned buttons = 0, previous = 0;
    int stickX = 128, stickY = 128;
    int valid = 1;
};

// A pad manager of hand pads, only pad 0 plugged in, playing for home.
inline tGlobalPadManager* MakeHandPads(HandPad* (&hand)[tGlobalPadManager::NUM_PADS])
{
    tGlobalPadManager* pads = new tGlobalPadManager;
    for (int i = 0; i < tGlobalPadManager::NUM_PADS; ++i) {
        delete pads->m_aPads[i];
        hand[i] = new HandPad(i);
        hand[i]->valid = 0;
        pads->m_aPads[i] = hand[i];
    }
    hand[0]->valid = 1;
    hand[0]->m_nWhichTeam = 0;
    return pads;
}

// A regular match of the two small sides with both goals and pads: hand
// pads in the pad manager's slots, the home side with a controller for pad
// 0 on its centre, and every player's pad handler the skating one.
class ControlFixture : public PlayerFixture {
protected:
    void SetUp() override
    {
        savedGame = cDBGame::mDBGameInstance;
        cDBGame::mDBGameInstance = &game;
        game.GetGameSettings()->skillLevel = 2;
        game.GetGameSettings()->shotAimingHome = game.GetGameSettings()->shotAimingAway = 0;
        match = new tNormalGame;
        pTheGame = match;
        PlayerFixture::SetUp();
        CreateNets();
        savedRealTime = gfRealTime;
        gfRealTime = 100.0f;
        savedStress = gStressAggressionMultiplier;
        savedView = tBaseCameraController::aPrevAngle;
        tBaseCameraController::aPrevAngle = 0;

        pads = MakeHandPads(hand);
        // The puck lies out of everybody's reach until a test moves it.
        puck->Teleport(bVector3(20.0f, 0.0f, tDrawablePuck::rHalfHeight));
        ++tPositionTable::VectorCacheCycle;

        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < 3; ++i)
                Player(side, i).m_pControllerContext = &tPlayer::Joy_SkateForward;
        controller = new tController(0);
        teams[0].m_aControllers[0] = controller;
        controller->nListIndex = 0;
        teams[0].m_nNumberControllers = 1;
        teams[0].AssignControlToPlayer(0, 0);
        Deliver();
    }
    void TearDown() override
    {
        for (int side = 0; side < 2; ++side) {
            teams[side].FreeAllControllers();
            for (tController*& c : teams[side].m_aControllers) {
                delete c;
                c = nullptr;
            }
            teams[side].m_nNumberControllers = 0;
        }
        delete pads;
        DestroyNets();
        tBaseCameraController::aPrevAngle = savedView;
        gfRealTime = savedRealTime;
        gStressAggressionMultiplier = savedStress;
        PlayerFixture::TearDown();
        pTheGame = nullptr;
        delete match;
        cDBGame::mDBGameInstance = savedGame;
    }

    tPlayer& Player(int side, int i)
    {
        return i < 2 ? static_cast<tPlayer&>(*skaters[side][i]) : static_cast<tPlayer&>(*goalies[side]);
    }
    // The stick filter as a new controller has it; the pad stays where it is.
    void FreshStick()
    {
        controller->fPrevRadius = controller->fLastReportedRadius = 0.0f;
        controller->aLastReportedAngle = 0;
    }
    // Whoever pad 0 drives now.
    tPlayer* Human() const { return controller->pPlayer; }

    // A third home skater, a right wing, in slot 2 with the goalie after
    // him; taken off again (and deleted) by RemoveThirdHomeSkater.
    tSkater* AddThirdHomeSkater()
    {
        tSkater* extra = new tSkater(0, 5, 2);
        extra->m_ePosition = pRightWing;
        extra->pRosterEntry = &rosters[0][0];
        teams[0].m_aNowPlaying[2] = extra;
        teams[0].m_aNowPlaying[3] = goalies[0];
        goalies[0]->SetIndex(3);
        teams[0].m_nNumOnIceSkaters = 3;
        teams[0].m_nNumOnIcePlayers = 4;
        return extra;
    }
    void RemoveThirdHomeSkater(tSkater* extra)
    {
        teams[0].FreeAllControllers();
        delete extra;
        teams[0].m_aNowPlaying[2] = goalies[0];
        teams[0].m_aNowPlaying[3] = nullptr;
        goalies[0]->SetIndex(2);
        teams[0].m_nNumOnIceSkaters = 2;
        teams[0].m_nNumOnIcePlayers = 3;
    }

    // One frame: the pad's new state, the clocks, then the human's handler.
    void Frame(unsigned buttons, int x = 128, int y = 128)
    {
        hand[0]->Hold(buttons, x, y);
        RunClocks(kFrame);
        gfRealTime += kFrame;
        ++tPositionTable::VectorCacheCycle;
        if (tPlayer* p = Human())
            p->CallControllerContext();
    }
    void Frames(int n, unsigned buttons, int x = 128, int y = 128)
    {
        for (int i = 0; i < n; ++i)
            Frame(buttons, x, y);
    }

    static void Place(tPlayer& p, float x, float y, float vx = 0.0f, float vy = 0.0f)
    {
        p.Teleport(bVector3(x, y, 0.0f));
        p.SetVelocity(bVector3(vx, vy, 0.0f));
    }

    cDBGame game;
    cDBGame* savedGame = nullptr;
    tNormalGame* match = nullptr;
    tGlobalPadManager* pads = nullptr;
    HandPad* hand[tGlobalPadManager::NUM_PADS] = {};
    tController* controller = nullptr;
    float savedRealTime = 0.0f;
    int savedStress = 2;
    unsigned short savedView = 0;
};

// The raw stick for a push of `radius` at `degrees` counter-clockwise from
// straight right (the pad reports y growing downwards).
struct Stick {
    int x, y;
};
inline Stick StickAt(float radius, float degrees)
{
    const float a = degrees * 3.14159265f / 180.0f;
    return {128 + static_cast<int>(std::lround(radius * std::cos(a))),
            127 - static_cast<int>(std::lround(radius * std::sin(a)))};
}

constexpr unsigned kCross = PAD_BUTTON_CROSS;      // pass, or select without the puck
constexpr unsigned kSquare = PAD_BUTTON_SQUARE;    // shot, or stick check without the puck
constexpr unsigned kCircle = PAD_BUTTON_CIRCLE;    // guard, or body check
constexpr unsigned kL1 = PAD_BUTTON_L1;            // dump, or block
constexpr unsigned kR1 = PAD_BUTTON_R1;            // turbo

inline int AngleApart(unsigned short a, unsigned short b)
{
    const int d = static_cast<int16_t>(static_cast<unsigned short>(a - b));
    return d < 0 ? -d : d;
}

}  // namespace aitest
