// Two sides with skaters and goalies on the ice, the match's puck, an event
// bus that records what it delivers and a task manager for the clocks: the
// least of a match in which players and the puck play by their rules.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/skater.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/taskman/TaskMan.h"

namespace aitest {

struct Heard {
    tEventType type;
    int team, subType, player0, player1;
    unsigned char user0, user1;
    float intensity;
};

class PlayerFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override
    {
        // A match made before the fixture brought its own puck; the
        // fixture's takes its place, made after the players as ever.
        if (pTheGame != nullptr)
            delete pPuck;
        events = new tEventManager;
        tasks = new tTaskManager(nTS_INGAME);
        recorder = events->AddEventHandler(Record, this, 1000, ED_ALL, 1);
        savedState = tGame::ePlaySubState;
        savedGeneral = tGame::eGeneralPlayState;
        tGame::ePlaySubState = PSS_GAME_PLAY;
        tGame::eGeneralPlayState = GPS_NORMAL;
        gfElapsedTime = kFrame;

        for (int side = 0; side < 2; ++side) {
            tTeam& t = teams[side];
            t.m_nTeamType = side;
            t.m_nDirection = side == 0 ? 1 : -1;
            t.m_pOtherTeam = &teams[1 - side];
            t.m_nNumOnIceSkaters = 2;
            t.m_nNumOnIcePlayers = 3;
        }
        pHome = &teams[0];
        pAway = &teams[1];
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < 2; ++i) {
                skaters[side][i] = new tSkater(side, 2 + i, i);
                skaters[side][i]->m_ePosition = i == 0 ? pCentre : pLeftWing;
                skaters[side][i]->pRosterEntry = &rosters[side][i];
                teams[side].m_aNowPlaying[i] = skaters[side][i];
            }
            goalies[side] = new tGoalie(side, 0, 2);
            goalies[side]->pRosterEntry = &rosters[side][2];
            teams[side].m_aNowPlaying[2] = goalies[side];
        }
        puck = new tPuck;
        pPuck = puck;
        puck->bVisible = 1;
    }

    void TearDown() override
    {
        delete puck;
        pPuck = nullptr;
        for (int side = 0; side < 2; ++side) {
            for (tSkater* s : skaters[side])
                delete s;
            delete goalies[side];
            // The fixture made them; the side must not delete them again.
            for (tPlayer*& p : teams[side].m_aNowPlaying)
                p = nullptr;
        }
        pHome = pAway = nullptr;
        tGame::ePlaySubState = savedState;
        tGame::eGeneralPlayState = savedGeneral;
        delete tasks;
        events->RemoveEventHandler(recorder);
        delete events;
    }

    // Delivers what was posted and answers it, oldest first.
    std::vector<Heard> Deliver()
    {
        heard.clear();
        tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
        return heard;
    }
    int Count(const std::vector<Heard>& h, tEventType type) const
    {
        int n = 0;
        for (const Heard& e : h)
            n += e.type == type;
        return n;
    }
    // Runs the clocks for some seconds in frame steps.
    static void RunClocks(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += kFrame)
            tClockManager::Update(nullptr, 0.0f, kFrame);
    }
    // Runs `body` with the game `make` builds (a regular match, the hockey
    // school) as the match, the fixture's puck and sides in play, then
    // takes the game down again.
    void InGame(const std::function<tGame*()>& make, const std::function<void()>& body)
    {
        tPuck* const fixturePuck = pPuck;
        tGame* game = make();
        // A regular match brings its own puck; the fixture's plays here.
        tPuck* const matchPuck = pPuck != fixturePuck ? pPuck : nullptr;
        pPuck = fixturePuck;
        pTheGame = game;
        body();
        // A match takes down the puck and sides it holds; these are the
        // fixture's.
        tTeam* const home = pHome;
        tTeam* const away = pAway;
        pPuck = matchPuck;
        pHome = pAway = nullptr;
        delete game;
        pPuck = fixturePuck;
        pHome = home;
        pAway = away;
        pTheGame = nullptr;
    }

    tTaskManager* tasks = nullptr;
    tEventManager* events = nullptr;
    tEventHandlerNode* recorder = nullptr;
    tTeam teams[2];
    tFEPlayer rosters[2][3] = {};
    tSkater* skaters[2][2] = {};
    tGoalie* goalies[2] = {};
    tPuck* puck = nullptr;
    std::vector<Heard> heard;

private:
    static int Record(void* self, tEvent* e)
    {
        static_cast<PlayerFixture*>(self)->heard.push_back({e->m_type, e->Team, e->SubType, e->Players[0],
                                                             e->Players[1], e->d.EightBytes[0], e->d.EightBytes[1],
                                                             e->Intensity});
        return 0;
    }
    tPlaySubState savedState = PSS_SETUP_PLAYER_INTRO;
    tGeneralPlayState savedGeneral = GPS_NORMAL;
};

}  // namespace aitest
