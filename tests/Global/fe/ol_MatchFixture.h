// A match for the in-game overlays' tests: the test disc's packages on the
// real screen engine and package manager, the league's tables with a match
// store between two of its teams, the real event bus and task manager (in
// the match's state), the regular match
// with a period clock, two sides of skaters and a goalie with their penalty
// boxes, and the fight manager. Events are posted as the match posts them
// and delivered through the bus; the overlays answer on their packages'
// objects.
#pragma once

#include <string>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/ai/FightManager.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/skater.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "tests/common/DBManagerTeardown.h"
#include "tests/Global/fe/scr_Fixture.h"
#include "tools/mkdisc/League.h"

namespace oltest {

class OverlayMatch : public scrtest::ScrTest {
protected:
    static constexpr int SKATERS = 5;  // a side, roster slots 2 to 6

    void SetUp() override
    {
        ScrTest::SetUp();
        StartOnLeagueDisc();
        pk = cPKManager::mpPKManagerInstance;

        savedEvents = pEventManager;
        events = new tEventManager;
        savedTasks = pTaskManager;
        tasks = new tTaskManager(nTS_INGAME);
        db = new cDBManager;
        game = cDBGame::mDBGameInstance;
        game->GetGameSettings()->penalties = 1;
        game->GetAdvancedSettings()->losingFightsPenalty = 1;

        CreateGame();
        matchClock = tGame::pGameClock;
        tGame::pGameClock = &clock;
        clock.m_fDisplayRatio = 1.0f;
        clock.m_fPeriodLen = 1200.0f;
        clock.m_bCountDown = 1;
        At(1, 20, 0);
        tGame::ePlaySubState = PSS_GAME_PLAY;
        tGame::eGeneralPlayState = GPS_NORMAL;

        pHome = &teams[0];
        pAway = &teams[1];
        for (int side = 0; side < 2; ++side) {
            tTeam& t = teams[side];
            t.m_nTeamType = side;
            t.m_nDirection = side == 0 ? 1 : -1;
            t.m_pOtherTeam = &teams[1 - side];
            t.m_pPenaltyBox = new tPenaltyBox(&t);
            for (int i = 0; i < SKATERS; ++i) {
                skaters[side][i] = new tSkater(side, 2 + i, i);
                skaters[side][i]->nRosterNumber = static_cast<int16_t>(2 + i);
                t.m_aNowPlaying[i] = skaters[side][i];
            }
            goalies[side] = new tGoalie(side, 0, SKATERS);
            goalies[side]->nRosterNumber = 0;
            goalies[side]->m_ePosition = pGoal;
            OnIce(side, SKATERS);
        }
        fights = new tFightManager;
    }

    void TearDown() override
    {
        // The overlays go with their packages, before the match they watch.
        cPKManager::Shutdown();
        pk = cPKManager::mpPKManagerInstance = nullptr;
        delete fights;
        for (int side = 0; side < 2; ++side) {
            for (tPlayer*& p : teams[side].m_aNowPlaying)
                p = nullptr;
            for (tSkater* s : skaters[side])
                delete s;
            delete goalies[side];
            delete teams[side].m_pPenaltyBox;
            teams[side].m_pPenaltyBox = nullptr;
        }
        pHome = pAway = nullptr;
        tGame::pGameClock = matchClock;
        tGame::ePlaySubState = PSS_SETUP_PLAYER_INTRO;
        DestroyGame();
        DeleteDBManagerForTest(db);
        delete tasks;
        pTaskManager = savedTasks;
        delete events;
        pEventManager = savedEvents;
        cPKManager::Initialize();
        pk = cPKManager::mpPKManagerInstance;
        ScrTest::TearDown();
    }

    // Loads an overlay's package as the front end does when a match starts;
    // the registry builds its screen.
    template <class Overlay>
    Overlay* Load(const char* name)
    {
        pk->LoadPackage(name);
        return dynamic_cast<Overlay*>(pk->FindPackage(name));
    }

    tEvent* Post(tEventType type, int team = 0, int subType = 0)
    {
        tEvent* e = MakeClearedEvent(type, team, subType);
        for (int& p : e->Players)
            p = -1;
        return e;
    }
    // Everything posted, and what the handlers post in turn.
    void Deliver()
    {
        for (int pass = 0; pass < 4; ++pass)
            tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
    }
    void Send(tEventType type, int team = 0, int subType = 0)
    {
        Post(type, team, subType);
        Deliver();
    }
    // The game clock of the events that follow.
    void At(int period, int minutes, int seconds)
    {
        if (cDBGame::mDBGameInstance && cDBGame::mDBGameInstance->GetGameData())
            cDBGame::mDBGameInstance->GetGameData()->period = period;
        clock.m_nDisplayMinutes = minutes;
        clock.m_nDisplaySeconds = seconds;
        clock.counter = static_cast<float>(minutes * 60 + seconds);
    }
    // A side's men on the ice: its first n skaters, and its goalie unless
    // the net is empty.
    void OnIce(int side, int n, bool goalie = true)
    {
        tTeam& t = teams[side];
        for (tPlayer*& p : t.m_aNowPlaying)
            p = nullptr;
        for (int i = 0; i < n; ++i)
            t.m_aNowPlaying[i] = skaters[side][i];
        if (goalie)
            t.m_aNowPlaying[n] = goalies[side];
        t.m_nNumOnIceSkaters = n;
        t.m_nNumOnIcePlayers = n + (goalie ? 1 : 0);
    }
    // The engine's frames for that long: scripts play and send their messages.
    void Run(float seconds)
    {
        for (float t = 0; t < seconds; t += 1.0f / 60)
            Tick(1.0f / 60);
    }

    // The script an object of a package plays now; "<none>" without one, and
    // "<missing>" for an object the package lacks.
    static std::string ScriptOf(const char* package, const char* object)
    {
        FEObject* o = ObjectOf(package, object);
        if (!o)
            return "<missing>";
        return o->pCurrentScript ? o->pCurrentScript->GetName() : "<none>";
    }
    static bool Plays(const char* package, const char* object, const char* script)
    {
        FEObject* o = ObjectOf(package, object);
        return o && o->pCurrentScript && o->pCurrentScript->ID == FEHashUpper(script);
    }
    // Only the package's own objects: none of the same name elsewhere.
    static FEObject* ObjectOf(const char* package, const char* object)
    {
        FEngine* e = pFEManager->mFEng;
        FEPackage* p = e->PackList.FindPackage(package);
        if (!p)
            p = e->FindIdlePackage(package);
        return p ? p->FindObjectByName(object) : nullptr;
    }
    bool InEngine(const char* package) { return engine.PackList.FindPackage(package) != nullptr; }
    tFEPlayer& Record(int side, int slot) { return *game->GetPlayer(side, slot); }

    cDBManager* db = nullptr;
    cDBGame* game = nullptr;
    tEventManager* events = nullptr;
    tEventManager* savedEvents = nullptr;
    tTaskManager* tasks = nullptr;
    tTaskManager* savedTasks = nullptr;
    tGameClock clock{0.0f, 0.0f, -1.0f, -1, nullptr, false};
    tGameClock* matchClock = nullptr;
    tTeam teams[2];
    tSkater* skaters[2][SKATERS] = {};
    tGoalie* goalies[2] = {};
    tFightManager* fights = nullptr;
};

}  // namespace oltest
