// Players and puck under a regular match whose rules the test switches,
// with the advanced settings of a match record the test may change: the
// least in which passes are chosen, started, released and received.
#pragma once

#include <gtest/gtest.h>

#include "Global/src/ai/control.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bMath.h"
#include "tests/Global/ai/PlayerFixture.h"

namespace aitest {

class PassFixture : public PlayerFixture {
protected:
    void SetUp() override
    {
        savedGame = cDBGame::mDBGameInstance;
        cDBGame::mDBGameInstance = &game;
        tGameSettings* s = game.GetGameSettings();
        s->icing = s->offsides = s->twoLinesPass = 0;
        match = new tNormalGame;
        pTheGame = match;
        savedGravity = rPuckGravity;
        savedRealTime = gfRealTime;
        PlayerFixture::SetUp();
        *game.GetAdvancedSettings() = gDefaultAdvancedSettings;
        // The goalies in their creases and the other side's skaters deep in
        // their end, out of every lane the tests draw.
        for (int side = 0; side < 2; ++side) {
            const float d = static_cast<float>(teams[side].m_nDirection);
            goalies[side]->m_ePosition = pGoal;
            Place(*goalies[side], 0.0f, -22.5f * d, side == 0 ? 0x4000 : 0xC000);
        }
        Place(*skaters[1][0], -9.0f, 20.0f, 0xC000);
        Place(*skaters[1][1], 9.0f, 20.0f, 0xC000);
        Deliver();
    }
    void TearDown() override
    {
        PlayerFixture::TearDown();
        pTheGame = nullptr;
        delete match;
        cDBGame::mDBGameInstance = savedGame;
        rPuckGravity = savedGravity;
        gfRealTime = savedRealTime;
    }

    tAdvancedSettings& Advanced() { return *game.GetAdvancedSettings(); }
    void Rules(bool offsides, bool twoLine)
    {
        game.GetGameSettings()->offsides = offsides ? 1 : 0;
        game.GetGameSettings()->twoLinesPass = twoLine ? 1 : 0;
    }

    // A player at (x, y) moving at (vx, vy), facing `heading`.
    static void Place(tPlayer& p, float x, float y, unsigned short heading = 0x4000, float vx = 0.0f,
                      float vy = 0.0f)
    {
        p.Teleport(bVector3(x, y, 0.0f));
        p.SetOrientationT0(heading);
        p.SetOrientationT1(heading);
        p.m_aCurrentBodyDirection = p.m_aDesiredBodyDirection = heading;
        p.SetVelocity(bVector3(vx, vy, 0.0f));
        NewFrame();
    }
    // The position table answers afresh, as after the match step's new frame.
    static void NewFrame() { ++tPositionTable::VectorCacheCycle; }
    // The carrier at (x, y) with the puck on his stick, held `held` seconds.
    void Carry(tPlayer& p, float x, float y, float held = 1.0f, unsigned short heading = 0x4000)
    {
        Place(p, x, y, heading);
        puck->Teleport(bVector3(x, y, tDrawablePuck::rHalfHeight));
        puck->SetVelocityVector(bVector3(0.0f, 0.0f, 0.0f));
        ASSERT_TRUE(p.PickupPuck(puck, false));
        RunClocks(held);
        NewFrame();
    }
    // The player's pressure as if just worked out: nobody refreshes it this frame.
    static void Pressed(tPlayer& p, float pressure)
    {
        p.m_nPressure = pressure;
        p.m_fLastPCalc = gfRealTime;
    }

    cDBGame game;
    cDBGame* savedGame = nullptr;
    tNormalGame* match = nullptr;
    float savedGravity = 0.0f;
    float savedRealTime = 0.0f;
};

}  // namespace aitest
