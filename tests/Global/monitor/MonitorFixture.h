// The match monitor on the real rink: a regular match with its database,
// two skaters and a goalie a side with spoken-name ids of their own, play
// live, the monitor listening on the bus, and a sound manager that keeps
// what it is asked to play. Raw match events are made as the players make
// them and delivered by the bus; the monitor's frame runs on its own.
#pragma once

#include <memory>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/plogic_shot.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/monitor/GameMonitor.h"
#include "Global/src/sound/Sound.h"
#include "tests/Global/ai/SceneFixture.h"

namespace aitest {

class MonitorFixture : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        savedGame = cDBGame::mDBGameInstance;
        db = new cDBGame;
        cDBGame::mDBGameInstance = db;
        db->GetGameSettings()->periodLength = 1;
        db->GetGameSettings()->skillLevel = 1;
        db->GetGameData()->period = 2;
        savedSounds = pSndFX;
        pSndFX = &sounds;
        savedMonitor = pGameMonitor;
        Parked(2);
        tGame::pGameClock->counter = 60.0f;
        for (int side = 0; side < 2; ++side)
            for (int slot = 0; slot <= 2; ++slot)
                scene->rosters[side][slot].nicknameID = static_cast<uint16_t>(NameOf(side, slot));
        monitor = std::make_unique<tGameMonitor>();
        Forget();
    }
    void TearDown() override
    {
        monitor.reset();
        pGameMonitor = savedMonitor;
        pSndFX = savedSounds;
        scene.reset();
        delete db;
        cDBGame::mDBGameInstance = savedGame;
        SceneFixture::TearDown();
    }

    // The spoken-name id given to the player in roster slot `slot` (0 the
    // goalie, 1 and 2 the skaters).
    static int NameOf(int side, int slot) { return 500 + 100 * side + slot; }
    static int Name(const tPlayer& p) { return p.pRosterEntry->nicknameID; }
    static int Packed(const tPlayer& p) { return p.nRosterNumber + 256 * p.nTeamType; }

    tSkater& Skater(int side, int i = 0) { return *scene->skaters[side][i]; }
    tGoalie& Goalie(int side) { return *scene->goalies[side]; }

    // An event as the players make it: nobody named, nothing else set.
    static tEvent* Make(tEventType type, int team = 0) { return MakeClearedEvent(type, team); }
    static void Deliver() { tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f); }
    // The monitor's frame, then the bus.
    static void Tick()
    {
        tGameMonitor::Update(nullptr, 0.0f, Scene::FRAME);
        Deliver();
    }
    // The game clocks move on by dt.
    static void Advance(float dt) { tClockManager::Update(nullptr, 0.0f, dt); }
    void Forget()
    {
        heard.clear();
        posted.clear();
        sounds.ClearRequests();
    }

    // A shot by the player as the players raise it: his roster number and
    // side, the shot type, the speed, from the puck where it lies now.
    tEvent* Shot(tPlayer& shooter, int type = SHOT_WRIST, float speed = 25.0f)
    {
        tEvent* e = Make(ET_SHOT, shooter.nTeamType);
        e->Players[0] = shooter.nRosterNumber;
        e->SubType = type;
        e->Intensity = speed;
        const bVector4& at = pPuck->Current().v4Position;
        e->v3Location = bVector3(at.x, at.y, at.z);
        e->d.EightBytes[0] = 8;
        e->d.EightBytes[1] = 1;
        return e;
    }
    // The puck touches the player, as the physics reports it.
    static tEvent* Touch(const tPlayer& p, int joint = 3)
    {
        tEvent* e = Make(ET_PUCKHITPLAYER, 0x5A5A);  // the physics leaves the side as it was
        e->Players[0] = Packed(p);
        e->d.TwoLongs[0] = joint;
        const bVector4& at = pPuck->Current().v4Position;
        e->v3Location = bVector3(at.x, at.y, at.z);
        return e;
    }
    // How many of the delivered events were of that type.
    int Count(tEventType type) const { return Heard(type); }

    cDBGame* db = nullptr;
    tSFXManager sounds;
    std::unique_ptr<tGameMonitor> monitor;

private:
    cDBGame* savedGame = nullptr;
    tSFXManager* savedSounds = nullptr;
    tGameMonitor* savedMonitor = nullptr;
};

}  // namespace aitest
