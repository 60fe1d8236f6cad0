// A match scene through the real rink, run frame by frame by the task
// manager as a match runs: the clocks, the match step "Call basic AI", the
// players posed from their animations, the physics step and the posted
// events, in the priorities of the frame. Two sides of skaters with a goalie
// each, the two goals and the match's puck.
//
// The caller has the test disc's animation package and skeleton trees loaded
// (the animator set up) and an in-game task manager and event bus. The frame
// time is the lock-step one, so a scene is repeatable bit for bit; it does
// not use gtest, so the players' benchmark builds the same scene.
#pragma once

#include <cstdint>

#include "Global/src/ai/Brain.h"
#include "Global/src/ai/Bench.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/skater.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/taskman/TaskMan.h"
#include "psx2/src/dunmarnet/NetPadManager.h"

namespace aitest {

class Scene {
public:
    static constexpr int MAX_SKATERS = 6;  // a side
    static constexpr float FRAME = 1.0f / 60.0f;

    // skatersPerSide skaters and a goalie a side, nobody moving yet: skaters
    // standing in rows across their own half facing the far end, goalies in
    // their creases, the puck resting at centre ice. The play is live.
    Scene(int skatersPerSide, unsigned seed)
    {
        savedLockStep = cNetPadManager::m_bSendingEvents;
        savedFrameTime = g_fDeterministicFrameTime;
        savedFE = pFEManager;
        savedState = tGame::ePlaySubState;
        savedGeneral = tGame::eGeneralPlayState;
        cNetPadManager::m_bSendingEvents = true;
        g_fDeterministicFrameTime = FRAME;
        frontEnd.mFEArea = eFE_ARCADE;
        pFEManager = &frontEnd;
        g_unGameRandomSeed = seed;

        // The clocks run first in the frame and the posted events last.
        clockTask = pTaskManager->CreateTask(tClockManager::Update, "Update Clocks", 2, -1);
        eventTask = pTaskManager->CreateTask(tEventManager::SendAllPostedEvents, "Send all Posted Events", 52, -1);

        CreateGame();
        // The scene places its own puck after the players.
        delete pPuck;
        // A period that never runs out: the clock stands at twenty minutes
        // until a test starts it.
        tGame::pGameClock->Reset(1200.0f, 0.0f, -1.0f);
        tGame::pGameClock->CalcDisplayValues();
        CreateNets();
        for (int side = 0; side < 2; ++side) {
            tTeam& t = teams[side];
            t.m_nTeamType = side;
            t.m_nDirection = side == 0 ? 1 : -1;
            t.m_pOtherTeam = &teams[1 - side];
            t.m_nNumOnIceSkaters = skatersPerSide;
            t.m_nNumOnIcePlayers = skatersPerSide + 1;
            t.m_pBench = new tBench(side == 0 ? -1 : 1);
        }
        pHome = &teams[0];
        pAway = &teams[1];
        numSkaters = skatersPerSide;
        for (int side = 0; side < 2; ++side) {
            const float d = static_cast<float>(teams[side].m_nDirection);
            for (int i = 0; i < skatersPerSide; ++i) {
                tSkater* s = new tSkater(side, 1 + i, i);
                skaters[side][i] = s;
                s->m_ePosition = static_cast<tPosition>(i % 5);
                Roster(side, i + 1, s);
                teams[side].m_aNowPlaying[i] = s;
                const float x = -10.0f + 4.0f * static_cast<float>(i % 6);
                const float y = -d * (4.0f + 3.0f * static_cast<float>(i / 6));
                Place(*s, x, y, side == 0 ? 0x4000 : 0xC000, ANM_STAND);
            }
            tGoalie* g = new tGoalie(side, 0, skatersPerSide);
            goalies[side] = g;
            Roster(side, 0, g);
            teams[side].m_aNowPlaying[skatersPerSide] = g;
            Place(*g, 0.0f, -d * 22.5f, side == 0 ? 0x4000 : 0xC000, ANM_STAND);
        }
        puck = new tPuck;
        pPuck = puck;
        puck->bVisible = 1;
        tGame::eGeneralPlayState = GPS_NORMAL;
        tGame::ePlaySubState = PSS_GAME_PLAY;
        // A scene's people do what its test tells them: without the match's
        // script brain a computer player with nothing to do stays as he is.
        // ComputerPlay gives it back.
        brain = pBrain;
        pBrain = nullptr;
    }

    // The computer players think for themselves: with nothing to do they
    // ask the match's script brain, as in a match.
    void ComputerPlay() { pBrain = brain; }

    // After a stoppage (a goal, the puck out) the play goes on: the puck is
    // dropped loose at centre ice from a metre up.
    void DropAgainAfterStoppage()
    {
        if (tGame::ePlaySubState == PSS_GAME_PLAY)
            return;
        tGame::ePlaySubState = PSS_GAME_PLAY;
        puck->ClearOwner(RT_KNOCKEDLOOSE);
        puck->Teleport(bVector3(0.0f, 0.0f, 1.0f));
        puck->Current().v4Velocity = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    }

    // A stand-in for the decision scripts' ideas, given between frames to
    // each computer skater whose idea has run out (his desire clock has
    // stopped): the carrier skates for the slot; while his side has the puck
    // the forwards get open up the ice and the defencemen take the points;
    // otherwise the forwards go after the puck and the defencemen guard the
    // nearest man. Each idea lasts a second. The goalies keep to their
    // goalie logic.
    void GiveIdeas()
    {
        for (int side = 0; side < 2; ++side) {
            const float d = static_cast<float>(teams[side].m_nDirection);
            for (int i = 0; i < numSkaters; ++i) {
                tSkater& s = *skaters[side][i];
                if (s.m_eCurrentAction != A_NONE || s.m_pController != nullptr ||
                    s.m_pDesireClock->eStatus == CLOCK_ON)
                    continue;
                s.m_eCurrentDesire &= ~D_MOVEMENT_MASK;
                const bool defence = s.m_ePosition == pLeftDef || s.m_ePosition == pRightDef;
                const float wide = (i % 2 == 0 ? 1.0f : -1.0f) * (defence ? 6.0f : 7.0f);
                if (s.HasPuck()) {
                    s.m_eCurrentSmackAction = actSKATE;
                    s.m_vDesiredXY = bVector2(0.0f, 16.0f * d);
                    s.m_eCurrentDesire |= D_SKATING;
                } else if (puck != nullptr && puck->m_pTeamInControl == &teams[side]) {
                    s.m_eCurrentSmackAction = defence ? actSKATE : actGETOPEN;
                    s.m_vDesiredXY = bVector2(wide, (defence ? 9.0f : 15.0f) * d);
                    s.m_eCurrentDesire |= defence ? D_SKATING : D_GET_OPEN;
                } else {
                    s.m_eCurrentSmackAction = defence ? actGUARD : actCHECK;
                    s.m_eCurrentDesire |= defence ? D_GUARD : D_GET_PUCK;
                    s.m_pGuardTarget = defence ? s.GetClosestOpponent() : nullptr;
                }
                s.m_pDesireClock->Reset(0.0f, 1.0f, 1.0f);
                s.m_pDesireClock->Start();
            }
            goalies[side]->m_eCurrentDesire |= D_GOALIE_LOGIC;
        }
    }

    ~Scene()
    {
        pBrain = brain;
        // The physics engine deletes whatever is still registered when it
        // shuts down with the match: the scene's bodies go first.
        delete puck;
        pPuck = nullptr;
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < numSkaters; ++i)
                delete skaters[side][i];
            delete goalies[side];
            for (tPlayer* s : spares[side])
                delete s;
            delete teams[side].m_pBench;
            // The scene made them; the side must not delete them again.
            teams[side].m_pBench = nullptr;
            for (tPlayer*& p : teams[side].m_aNowPlaying)
                p = nullptr;
        }
        pHome = pAway = nullptr;
        DestroyNets();
        DestroyGame();
        pTaskManager->DeleteTask(eventTask);
        pTaskManager->DeleteTask(clockTask);
        pFEManager = savedFE;
        tGame::ePlaySubState = savedState;
        tGame::eGeneralPlayState = savedGeneral;
        cNetPadManager::m_bSendingEvents = savedLockStep;
        g_fDeterministicFrameTime = savedFrameTime;
    }

    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // One frame of the match.
    void Frame() { pTaskManager->RunAllTasks(); }
    void Run(int frames)
    {
        for (int i = 0; i < frames; ++i)
            Frame();
    }

    // A player standing at (x, y) facing `heading`, playing `anim`.
    static void Place(tPlayer& p, float x, float y, unsigned short heading, int anim)
    {
        p.Show();
        p.Teleport(bVector3(x, y, 0.0f));
        p.SetOrientationT0(heading);
        p.SetOrientationT1(heading);
        p.m_aCurrentBodyDirection = p.m_aDesiredBodyDirection = heading;
        p.m_aDesiredDirection = heading;
        p.m_fDesiredSpeed = 0.0f;
        p.SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
        p.m_vDesiredXY = bVector2(x, y);
        p.NewAnimState(anim, true, false);
    }

    // Sends a player off at `speed` towards `heading`, skating.
    static void SkateOff(tPlayer& p, float speed, unsigned short heading)
    {
        p.m_fMaxSpeed = speed > p.m_fMaxSpeed ? speed : p.m_fMaxSpeed;
        p.m_fDesiredSpeed = speed;
        p.m_aDesiredDirection = p.m_aDesiredBodyDirection = heading;
        p.NewAnimState(ANM_SKATE, true, true);
    }

    // A spare skater seated on his side's bench, in the side's next free
    // slot from 6 on; null when the slots are full.
    tSkater* AddSpare(int side, int rosterNumber)
    {
        for (int slot = tTeam::FIRST_BENCH_SLOT; slot < tTeam::MAX_PLAYERS; ++slot) {
            if (teams[side].m_aNowPlaying[slot] != nullptr)
                continue;
            tSkater* s = new tSkater(side, rosterNumber, slot);
            spares[side][slot - tTeam::FIRST_BENCH_SLOT] = s;
            spareRosters[side][slot - tTeam::FIRST_BENCH_SLOT].weightKg = 90;
            s->pRosterEntry = &spareRosters[side][slot - tTeam::FIRST_BENCH_SLOT];
            s->nRosterNumber = rosterNumber;
            s->m_ePosition = pNoPosition;
            teams[side].m_aNowPlaying[slot] = s;
            s->NewAnimState(ANM_STAND, true, false);
            teams[side].AddPlayerToBench(s);
            return s;
        }
        return nullptr;
    }

    // Everybody on the ice, home side first, each side's goalie last.
    int NumPeople() const { return 2 * (numSkaters + 1); }
    tPlayer* Person(int i) const
    {
        const int side = i / (numSkaters + 1), k = i % (numSkaters + 1);
        return k < numSkaters ? static_cast<tPlayer*>(skaters[side][k]) : goalies[side];
    }

    tTeam teams[2];
    tFEPlayer rosters[2][MAX_SKATERS + 1] = {};
    tSkater* skaters[2][MAX_SKATERS] = {};
    tGoalie* goalies[2] = {};
    tSkater* spares[2][tTeam::MAX_PLAYERS - tTeam::FIRST_BENCH_SLOT] = {};
    tFEPlayer spareRosters[2][tTeam::MAX_PLAYERS - tTeam::FIRST_BENCH_SLOT] = {};
    tPuck* puck = nullptr;
    int numSkaters = 0;

private:
    void Roster(int side, int slot, tPlayer* p)
    {
        tFEPlayer& r = rosters[side][slot];
        r.weightKg = static_cast<uint16_t>(80 + 2 * slot);
        p->pRosterEntry = &r;
        p->nRosterNumber = 2 + slot + 10 * side;
    }

    cFEManager frontEnd;
    cFEManager* savedFE = nullptr;
    tBrain* brain = nullptr;
    tTask* clockTask = nullptr;
    tTask* eventTask = nullptr;
    bool savedLockStep = false;
    float savedFrameTime = 0.0f;
    tPlaySubState savedState = PSS_SETUP_PLAYER_INTRO;
    tGeneralPlayState savedGeneral = GPS_NORMAL;
};

}  // namespace aitest
