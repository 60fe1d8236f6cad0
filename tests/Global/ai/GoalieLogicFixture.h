// A regular match of two small sides with both goals, in which the home
// goalie is a computer goalie that tells the test which of his handlers ran.
// Shared by the suites of the goalie's decisions.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "Global/src/ai/PlayEngine.h"
#include "Global/src/clock/Clock.h"
#include "tests/Global/ai/ControlFixture.h"

namespace aitest {

// A goalie who counts the handlers that other code gives him.
class TellingGoalie : public tGoalie {
public:
    using tGoalie::tGoalie;
    void aWaiting() override { ++waits; }
    void dSkating() override { ++skates; }
    void dGoalieLogic() override
    {
        ++logics;
        if (runLogic)
            tGoalie::dGoalieLogic();
    }
    void InitiateWristShot() override { ++shots; }
    void InitiatePass(unsigned short direction, bool, bool) override
    {
        ++passes;
        passDirection = direction;
    }
    int waits = 0, skates = 0, logics = 0, shots = 0, passes = 0;
    unsigned short passDirection = 0;
    bool runLogic = false;
};

class GoalieLogicFixture : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        // The pad drives nobody: every player here thinks for himself.
        teams[0].FreeAllControllers();
        teams[0].m_nNumberControllers = 0;
        // No side changes lines unless a test says so.
        game.GetGameSettings()->lineChangeHome = game.GetGameSettings()->lineChangeAway = 0;
        delete goalies[0];
        goalie = new TellingGoalie(0, 0, 2);
        goalies[0] = goalie;
        goalie->pRosterEntry = &rosters[0][2];
        teams[0].m_aNowPlaying[2] = goalie;
        Put(*goalie, 0.0f, -22.8f, kUp);
        goalie->m_vDesiredXY = bVector2(0.0f, -22.8f);
        Put(*goalies[1], 0.0f, 22.8f, kDown);
        goalies[1]->m_vDesiredXY = bVector2(0.0f, 22.8f);
        savedLogic = gGoalieLogic;
        savedRecover = gbFatigueFullRecover;
    }
    void TearDown() override
    {
        for (tTeam& t : teams)
            t.m_pCurrentPlay = nullptr;
        gGoalieLogic = savedLogic;
        gbFatigueFullRecover = savedRecover;
        if (tGame::pGameClock != nullptr)
            tGame::pGameClock->Stop();
        ControlFixture::TearDown();
    }

    static constexpr unsigned short kUp = 0x4000;    // up the ice for the home side
    static constexpr unsigned short kDown = 0xC000;  // up the ice for the away side

    // Moved and facing `heading`, with the position table brought up to date.
    static void Put(tPlayer& p, float x, float y, unsigned short heading, float vx = 0.0f, float vy = 0.0f)
    {
        p.Teleport(bVector3(x, y, 0.0f));
        p.SetOrientationT0(heading);
        p.SetOrientationT1(heading);
        p.m_aCurrentBodyDirection = p.m_aDesiredBodyDirection = heading;
        p.SetVelocity(bVector3(vx, vy, 0.0f));
        ++tPositionTable::VectorCacheCycle;
    }
    void PuckAt(float x, float y, float vx = 0.0f, float vy = 0.0f)
    {
        puck->Teleport(bVector3(x, y, tDrawablePuck::rHalfHeight));
        puck->SetVelocityVector(bVector3(vx, vy, 0.0f));
        puck->m_v2DampenedPosition = bVector2(x, y);
        ++tPositionTable::VectorCacheCycle;
    }
    // The match clock running or stopped: live play or not.
    static void ClockRuns(bool on)
    {
        ASSERT_NE(tGame::pGameClock, nullptr);
        if (on)
            tGame::pGameClock->Start();
        else
            tGame::pGameClock->Stop();
    }
    void PlayType(int side, uint8_t type)
    {
        plays[side].eType = type;
        teams[side].m_pCurrentPlay = &plays[side];
    }

    TellingGoalie* goalie = nullptr;
    tPlay plays[2];
    int savedLogic = 1;
    bool savedRecover = false;
};

}  // namespace aitest
