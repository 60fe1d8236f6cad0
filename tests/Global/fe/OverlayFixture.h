// The screens over a match on their real path: the test disc's packages in
// the screen engine with the package manager and the registry's screen
// classes, a match object with its period clock, two real sides (five
// skaters and a goalie each, a penalty box a side) and a fresh match
// database, and event scripts played into the real bus. A test opens the
// overlay it wants (OpenHud for the heads-up display), plays events, runs
// frames and reads the package's objects: the script each one runs and the
// text it shows.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/skater.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/OLFighting.h"
#include "Global/src/fe/overlays/OLHud.h"
#include "Global/src/taskman/TaskMan.h"
#include "tests/Global/fe/OverlaySides.h"
#include "tests/Global/fe/pkg_Fixture.h"

namespace overlaytest {

class OverlayFixture : public pkgtest::PkgTest, public OverlaySides {
protected:

    void SetUp() override
    {
        PkgTest::SetUp();
        savedDatabase = cDBGame::mDBGameInstance;
        cDBGame::mDBGameInstance = &db;
        cPackage::mDBGame = &db;
        savedGameData = pGameData;
        pGameData = db.GetGameData();
        manager.mFEArea = eFE_ARCADE;
        manager.mContext = eFE_IN_GAME;
        events = new tEventManager;
        tasks = new tTaskManager(nTS_INGAME);
        data().period = 1;
        for (int pad = 0; pad < 8; ++pad)
            data().padSides[pad] = 3;
        CreateGame();
        // Twenty minutes on the clock, standing until a test moves it.
        tGame::pGameClock->Reset(1200.0f, 0.0f, -1.0f);
        tGame::pGameClock->CalcDisplayValues();
        Dress();
        cOLFighting::mFightHUDHidden = 1;
    }

    void TearDown() override
    {
        // The screens go first: the display reads the sides to the end.
        cPKManager::Shutdown();
        engine.PackList.Packages.DeleteAll();
        engine.IdleList.DeleteAll();
        cPKManager::Initialize();
        Undress();
        DestroyGame();
        delete tasks;
        pTaskManager = nullptr;
        delete events;
        cDBGame::mDBGameInstance = savedDatabase;
        cPackage::mDBGame = nullptr;
        pGameData = savedGameData;
        // The display's reasons to hide are the program's, not one test's.
        cOLHud::mHUDHidden = 1;
        cOLHud::mNISHideHud = 1;
        cOLHud::mGameHideHud = 0;
        cOLHud::mLetterBoxHideHud = 0;
        cOLFighting::mFightHUDHidden = 1;
        PkgTest::TearDown();
    }

    // The display as the match loads it, and its first frame.
    cOLHud* OpenHud()
    {
        pk->LoadPackage(olHUD);
        Frame();
        return cOLHud::gHud;
    }
    // The opening cinematic is over: the display shows.
    void ShowHud()
    {
        Send(ET_NIS_HUD_SHOW);
        Frame();
    }

    // One match frame of the screens: their service, then the engine.
    void Frame(float seconds = 1.0f / 60)
    {
        pk->Service(seconds);
        engine.Update(static_cast<int>(1200 * seconds));
        pk->EndFrame();
    }

    // One event, delivered as the bus delivers at the end of a frame.
    tEvent* Make(tEventType type, int subType = 0, int team = 0, int subType2 = 0)
    {
        tEvent* e = pEventManager->MakeEvent(type);
        e->Team = team;
        e->SubType = subType;
        e->SubType2 = subType2;
        e->Intensity = 0.0f;
        for (int& p : e->Players)
            p = -1;
        return e;
    }
    static void Deliver() { tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f); }
    void Send(tEventType type, int subType = 0, int team = 0, int subType2 = 0)
    {
        Make(type, subType, team, subType2);
        Deliver();
    }

    // The package's own object of that name; null when it has none.
    FEObject* Object(const char* name, const char* package = nullptr)
    {
        FEPackage* pkg = engine.PackList.FindPackage(package ? package : olHUD);
        return pkg ? pkg->FindObjectByName(name) : nullptr;
    }
    // The name of the script the object runs, of the names the overlays
    // play; "<none>" without the object or a script.
    std::string Script(const char* name, const char* package = nullptr)
    {
        static const char* const kNames[] = {
            "Init", "APPEAR", "APPEAR FLASH", "LEAVE", "HIDE", "SHOW", "HUD HIDE", "HUD SHOW",
            "on_fire", "pulse", "penalty", "show", "hide",
        };
        FEObject* o = Object(name, package);
        if (o == nullptr || o->pCurrentScript == nullptr)
            return "<none>";
        for (const char* n : kNames)
            if (o->pCurrentScript->ID == FEHashUpper(n))
                return n;
        return "<other>";
    }
    // Puts the object back on its "Init" script, so that a later play shows.
    void Rest(const char* name)
    {
        if (FEObject* o = Object(name))
            o->SetScript(FE_SCRIPT_INIT);
    }
    std::string Text(const char* name, const char* package = nullptr)
    {
        FEObject* o = Object(name, package);
        if (o == nullptr || o->Type != FE_String)
            return "<none>";
        std::string text;
        for (const short* c = static_cast<FEString*>(o)->GetString(); c && *c; ++c)
            text += static_cast<char>(*c);
        return text;
    }
    void SetText(const char* name, const char* text)
    {
        FEObject* o = Object(name);
        if (o != nullptr && o->Type == FE_String)
            static_cast<FEString*>(o)->SetString(text);
    }
    // Drawn at all: its own colour and every group above it opaque.
    bool Visible(const char* name)
    {
        FEObject* o = Object(name);
        return o != nullptr && o->pData != nullptr && o->pData->Col.a != 0;
    }

    // A penalty to one of the side's skaters, served at once: he leaves the
    // ice and his clock counts the penalty's seconds.
    tClock* Penalise(int side, float seconds, int skater = 0)
    {
        tTeam& t = teams[side];
        if (!t.m_pPenaltyBox->AddPlayerToBox(skaters[side][skater], ePR_ROUGHING))
            return nullptr;
        tPenaltyBoxEntry* entry = t.m_pPenaltyBox->aActivePenalties[t.m_pPenaltyBox->nNumActivePenalties - 1];
        entry->pPenaltyClock->Reset(0.0f, seconds, 1.0f);
        TakeOffTheIce(side, skaters[side][skater]);
        return entry->pPenaltyClock;
    }
    // The player leaves the line-up on the ice; the goalie stays last.
    void TakeOffTheIce(int side, tPlayer* player)
    {
        tTeam& t = teams[side];
        int at = -1;
        for (int i = 0; i < t.m_nNumOnIcePlayers; ++i)
            if (t.m_aNowPlaying[i] == player)
                at = i;
        if (at < 0)
            return;
        for (int i = at; i + 1 < t.m_nNumOnIcePlayers; ++i)
            t.m_aNowPlaying[i] = t.m_aNowPlaying[i + 1];
        t.m_aNowPlaying[--t.m_nNumOnIcePlayers] = nullptr;
        if (player->m_ePosition != pGoal)
            --t.m_nNumOnIceSkaters;
    }
    // The side's goalie goes to the bench for an extra attacker.
    void PullGoalie(int side)
    {
        tTeam& t = teams[side];
        TakeOffTheIce(side, goalies[side]);
        ++t.m_nNumOnIceSkaters;
        ++t.m_nNumOnIcePlayers;
    }

    // Five skaters and the goalie on the ice again.
    void FullStrength(int side)
    {
        tTeam& t = teams[side];
        for (int i = 0; i < SKATERS; ++i)
            t.m_aNowPlaying[i] = skaters[side][i];
        t.m_aNowPlaying[SKATERS] = goalies[side];
        t.m_nNumOnIceSkaters = SKATERS;
        t.m_nNumOnIcePlayers = SKATERS + 1;
    }

    tGameData& data() { return *db.GetGameData(); }
    tGameSettings& settings() { return *db.GetGameSettings(); }

    cDBGame db;
    tEventManager* events = nullptr;
    tTaskManager* tasks = nullptr;

private:
    cDBGame* savedDatabase = nullptr;
    tGameData* savedGameData = nullptr;
};

}  // namespace overlaytest
