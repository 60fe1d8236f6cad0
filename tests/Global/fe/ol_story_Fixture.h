// A match as the statistic cards see it: the test disc's front end (its
// packages, pictures and texts), its league in the database with two clubs
// playing, both teams on the ice, the period clock, the match monitor's
// story line and the real event bus, whose events the fixture posts and
// delivers as a match frame does.
#pragma once

#include <string>

#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/monitor/GameMonitor.h"
#include "tests/common/DBManagerTeardown.h"
#include "tests/Global/fe/int_Fixture.h"

namespace olstory {

// Front-end button bits of a pad.
enum : uint32_t {
    FE_UP = 0x1,
    FE_DOWN = 0x2,
    FE_LEFT = 0x4,
    FE_RIGHT = 0x8,
    FE_ACCEPT = 0x10,
    FE_BACK = 0x20,
};

class OverlayMatch : public inttest::FrontEndOnDisc {
protected:
    static constexpr float PERIOD_SECONDS = 300.0f;

    void SetUp() override
    {
        StartFrontEnd(false);
        ASSERT_TRUE(started);
        savedSeed = bDefaultSeed;
        savedHome = pHome;
        savedAway = pAway;
        savedClock = tGame::pGameClock;
        savedScratch = cPackage::mScratchData;
        db = new cDBManager;
        game = cDBGame::mDBGameInstance;
        teams = cDBTeams::mDBTeamssInstance;
        ASSERT_NE(game, nullptr);
        ASSERT_NE(teams, nullptr);
        // The monitor is made before the bus, as a lesson's is: it keeps
        // its story line and listens to nothing.
        monitor = new tGameMonitor;
        bus = new tEventManager;
        Play(0, 1);
        for (int side = 0; side < 2; ++side) {
            onIce[side].m_nTeamType = side;
            onIce[side].m_nNumOnIcePlayers = 6;
            onIce[side].m_pOtherTeam = &onIce[1 - side];
        }
        pHome = &onIce[0];
        pAway = &onIce[1];
        clock = new tGameClock(PERIOD_SECONDS, 0.0f, -1.0f, nTS_INGAME, nullptr, true);
        clock->m_bCountDown = 1;
        clock->m_fPeriodLen = PERIOD_SECONDS;
        tGame::pGameClock = clock;
        SetPeriod(1);
    }

    void TearDown() override
    {
        if (started) {
            // The screens go before the stores and the bus they read.
            pk->FreeAllPackages();
            RunFrames(1);
        }
        delete clock;
        clock = nullptr;
        tGame::pGameClock = savedClock;
        pHome = savedHome;
        pAway = savedAway;
        DeleteDBManagerForTest(db);
        delete monitor;
        delete bus;
        cPackage::mScratchData = savedScratch;
        bDefaultSeed = savedSeed;
        FrontEndOnDisc::TearDown();
    }

    // The clubs of the league playing at home and away.
    void Play(unsigned home, unsigned away)
    {
        game->SetTeamIndex(eHOME, home);
        game->SetTeamIndex(eAWAY, away);
    }
    void SetPeriod(int period) { game->GetGameData()->period = period; }
    tTeamGameStats& Match(int side) { return *game->GetTeamGameStats(side); }
    tPlayerGameStats& PlayerMatch(int side, int roster) { return *game->GetPlayerGameStats(side, roster); }
    // Skaters (goalie included) a side has on the ice.
    void OnIce(int home, int away)
    {
        onIce[0].m_nNumOnIcePlayers = home;
        onIce[1].m_nNumOnIcePlayers = away;
    }
    // The story line the monitor picked.
    void Story(uint8_t kind, int side, int roster = -1)
    {
        story = {};
        story.nId = kind;
        story.nTeam = static_cast<uint8_t>(side);
        story.nPlayerId = static_cast<int8_t>(roster);
        monitor->mGameStory.pStory = &story;
    }

    // Posts an event and delivers it as the match frame's last task does.
    void Post(tEventType type)
    {
        ASSERT_NE(MakeClearedEvent(type), nullptr);
        tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
    }
    // Opens a package as the overlay manager does and runs its first frame.
    void Open(const char* name)
    {
        pk->LoadPackage(name);
        RunFrames(1);
    }
    // A press of one pad's front-end buttons: a frame down, a frame up.
    void Press(unsigned pad, uint32_t bits)
    {
        cFEInputs::mButtons[pad] = bits;
        RunFrames(1);
        cFEInputs::mButtons[pad] = 0;
        RunFrames(1);
    }
    // Frames for that many seconds of the engine's time.
    void RunSeconds(float seconds) { RunFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }
    bool IsUp(const char* name) { return engine.PackList.FindPackage(name) != nullptr; }
    bool IsIdle(const char* name) { return engine.FindIdlePackage(name) != nullptr; }
    template <class Screen>
    Screen* ScreenOf(const char* name)
    {
        return dynamic_cast<Screen*>(pk->FindPackage(name));
    }
    FEObject* Object(const char* package, const char* object)
    {
        FEPackage* p = pk->FindFEPackage(package);
        return p ? p->FindObjectByName(object) : nullptr;
    }
    std::string TextOf(const char* package, const char* object)
    {
        FEObject* o = Object(package, object);
        if (!o || o->Type != FE_String)
            return "<none>";
        std::string text;
        for (const short* c = static_cast<FEString*>(o)->GetString(); c && *c; ++c)
            text += static_cast<char>(*c);
        return text;
    }
    // The script the object is playing; "" for none.
    std::string ScriptOf(const char* package, const char* object)
    {
        FEObject* o = Object(package, object);
        return o && o->pCurrentScript && o->pCurrentScript->GetName() ? o->pCurrentScript->GetName() : "";
    }
    // The object's alpha as last drawn; 0 for a hidden one.
    int AlphaOf(const char* package, const char* object)
    {
        FEObject* o = Object(package, object);
        return o && o->pData && o->DataSize >= 16 ? static_cast<int>(o->pData->Col.a) : -1;
    }

    cDBManager* db = nullptr;
    cDBGame* game = nullptr;
    cDBTeams* teams = nullptr;
    tGameMonitor* monitor = nullptr;
    tEventManager* bus = nullptr;
    tGameClock* clock = nullptr;
    tTeam onIce[2];
    tStoryEvent story = {};

private:
    unsigned savedSeed = 0;
    tTeam* savedHome = nullptr;
    tTeam* savedAway = nullptr;
    tGameClock* savedClock = nullptr;
    tScratchData savedScratch = {};
};

}  // namespace olstory
