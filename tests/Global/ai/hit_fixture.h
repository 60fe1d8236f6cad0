// A regular match on the real rink for the hits: its database with line
// changes on (so hits tire), the test disc's animations, two skaters and a
// goalie a side, play live and a sound manager that keeps what it is asked.
#pragma once

#include <cstring>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/control.h"
#include "Global/src/animation/Animation.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/sound/Sound.h"
#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bMath.h"
#include "tests/Global/ai/SceneFixture.h"

namespace aitest {

class HitTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        savedGame = cDBGame::mDBGameInstance;
        db = new cDBGame;
        cDBGame::mDBGameInstance = db;
        settings().periodLength = 1;
        settings().lineChangeHome = settings().lineChangeAway = 1;
        Build(2);
        game = static_cast<tNormalGame*>(pTheGame);
        // The period is under way.
        tGame::pGameClock->Start();
        savedSounds = pSndFX;
        pSndFX = &sounds;
        // The match's records know who is on the ice, so that they count
        // his fatigue rather than rest him.
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < scene->numSkaters && i < 5; ++i)
                db->mOnIce[side].skaters[i] = scene->skaters[side][i]->nRosterNumber;
        // Everybody rested: no hit tires anyone unless a test says so.
        for (int side = 0; side < 2; ++side)
            for (int slot = 0; slot < cDBGame::NUM_ROSTER_SLOTS; ++slot)
                if (db->mPlayerGameStats[side] != nullptr) {
                    db->mPlayerGameStats[side][slot].fFatiguePercent = 100.0f;
                    db->mPlayerGameStats[side][slot].nHitsToFall = 3;
                }
    }
    void TearDown() override
    {
        pSndFX = savedSounds;
        scene.reset();
        delete db;
        cDBGame::mDBGameInstance = savedGame;
        SceneFixture::TearDown();
    }

    tGameSettings& settings() { return *db->GetGameSettings(); }
    tSkater& skater(int side, int i) { return *scene->skaters[side][i]; }
    tGoalie& goalie(int side) { return *scene->goalies[side]; }
    tPlayerGameStats& stats(const tPlayer& p) { return db->mPlayerGameStats[p.nTeamType][p.nRosterNumber]; }

    void Deliver() { tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f); }
    void Forget()
    {
        heard.clear();
        posted.clear();
        sounds.ClearRequests();
    }
    // An event as the bus hands it out, every field a handler may read set.
    static tEvent* Make(tEventType type)
    {
        tEvent* e = pEventManager->MakeEvent(type);
        e->Team = 0;
        e->SubType = e->SubType2 = 0;
        for (int& w : e->Players)
            w = -1;
        std::memset(e->d.EightBytes, 0, sizeof(e->d.EightBytes));
        e->Intensity = 0.0f;
        e->v3Location = bVector3(0.0f, 0.0f, 0.0f);
        return e;
    }

    // A player standing at (x, y) facing `heading`, with nothing to do.
    static void Stand(tPlayer& p, float x, float y, unsigned short heading)
    {
        Scene::Place(p, x, y, heading, ANM_STAND);
        p.m_eCurrentAction = A_NONE;
        p.m_eCurrentDesire = D_NONE;
        p.m_fAdditiveHitIntensity = 0.0f;
        p.NewStateMachine(SM_FORWARDSKATING, 0);
        // Distances between people are asked of the table, which answers
        // once a frame: the frame moves on.
        ++tPositionTable::VectorCacheCycle;
    }
    // He takes the puck onto his stick.
    void Carry(tPlayer& p)
    {
        if (p.HasPuck())
            return;
        if (scene->puck->pOwner != nullptr)
            scene->puck->ClearOwner(RT_KNOCKEDLOOSE);
        const bVector4& at = p.Current().a.v4Position;
        scene->puck->Teleport(bVector3(at.x, at.y, 0.02f));
        ASSERT_TRUE(p.PickupPuck(scene->puck, false));
    }
    static int Playing(const tPlayer& p)
    {
        const tAnimation* a = p.pAnimations[0];
        return a != nullptr && a->pAnimInfo != nullptr ? a->pAnimInfo->eAnimId : -1;
    }
    // The bearing from one player to another.
    static unsigned short Towards(tPlayer& from, tPlayer& to)
    {
        const bVector4& a = from.Current().a.v4Position;
        const bVector4& b = to.Current().a.v4Position;
        return bATan(b.x - a.x, b.y - a.y);
    }
    static int Word(const tPlayer& p) { return p.nRosterNumber + 256 * p.nTeamType; }
    // The distance to the boards as the game measures it for a hit.
    static float BoardDistance(tPlayer& p)
    {
        const bVector4& at = p.Current().a.v4Position;
        const bVector3 where(at.x, at.y, at.z);
        bVector3 normal(0.0f, 0.0f, 0.0f);
        const int zone = tCollisionEngine::CalculateCollisionZone(where, 4.5f);
        return tCollisionEngine::CalculateBoardContactInformation(normal, where, zone, 0.5f);
    }
    int Count(tEventType type) const { return Heard(type); }

    cDBGame* db = nullptr;
    cDBGame* savedGame = nullptr;
    tNormalGame* game = nullptr;
    tSFXManager sounds;
    tSFXManager* savedSounds = nullptr;
};

}  // namespace aitest
