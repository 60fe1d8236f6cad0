// The live statistics handler hears every statistics event of every frame:
// a busy stretch of play delivered through the event bus.
#include <benchmark/benchmark.h>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/skater.h"
#include "Global/src/ai/Team.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBStats.h"
#include "Global/src/eventman/EventManager.h"

namespace {

// Sets up two teams of five skaters and a goalie and points the game's globals at them. It owns
// the players, the game and the event manager, and the globals refer to its own members, so it
// must outlive every delivery.
class StatsMatch {
public:
    StatsMatch()
    {
        events = new tEventManager;
        game = new cDBGame;
        CreateGame();
        tGame::pGameClock = &clock;
        for (int side = 0; side < 2; ++side) {
            tTeam& team = teams[side];
            for (int i = 0; i < 5; ++i) {
                // Skaters take roster slots 2 to 6 and the goalie slot 0. The on-ice record below
                // must name the same slots, and the benchmark posts its events for 2 to 6.
                players[side][i] = new tSkater(side, 2 + i, i);
                players[side][i]->m_ePosition = pLeftDef;
                team.m_aNowPlaying[i] = players[side][i];
                game->mOnIce[side].skaters[i] = 2 + i;
            }
            players[side][5] = new tGoalie(side, 0, 5);
            team.m_aNowPlaying[5] = players[side][5];
            team.m_nNumOnIceSkaters = 5;
            team.m_nNumOnIcePlayers = 6;
            game->mOnIce[side].goalie = 0;
        }
        pHome = &teams[0];
        pAway = &teams[1];
    }
    ~StatsMatch()
    {
        for (auto& side : players)
            for (tPlayer* p : side)
                delete p;
        // The globals are cleared before the teams and the clock they point to go away with this
        // object.
        pHome = pAway = nullptr;
        tGame::pGameClock = nullptr;
        DestroyGame();
        delete game;
        delete events;
    }

    // One event as the players' code posts it: roster slots in the Players
    // words, a human on pad 0 for the home side.
    void Post(tEventType type, int side, int slot, int other)
    {
        // The event is filled in place after it is made; there is no separate posting call, and it
        // waits for SendAllPostedEvents.
        tEvent* e = events->MakeEvent(type);
        e->Team = side;
        e->SubType = 0;
        e->SubType2 = 0;
        // Words beyond the two set below stay at -1, not at a roster slot.
        for (int& p : e->Players)
            p = -1;
        e->Players[0] = slot;
        e->Players[1] = other;
        e->Intensity = 0.5f;
        for (unsigned char& b : e->d.EightBytes)
            b = side == eHOME ? 0 : 8;
    }

    tEventManager* events = nullptr;
    cDBGame* game = nullptr;
    tGameClock clock{0.0f, 0.0f, 1.0f, -1, nullptr, false};
    tTeam teams[2];
    tPlayer* players[2][6] = {};
};

void BM_StatsHandlerBusyPlay(benchmark::State& state)
{
    StatsMatch match;
    const tEventType kinds[] = {ET_PASSRELEASED, ET_PASSCOMPLETED, ET_PUCK_RELEASED, ET_HIT_SUCCEEDED,
                                ET_STATS_SHOT,   ET_WINS_DRAW,     ET_BLOCKED_SHOT,  ET_STICK_CHECK_SUCCEEDED};
    constexpr int kEventsPerFrame = 200;
    for (auto _ : state) {
        // Event 7 is a stick check by side 1, slot 4, with slot 5 as the other player. The pattern
        // repeats after 40 events, so each frame posts the same five rounds.
        for (int i = 0; i < kEventsPerFrame; ++i)
            match.Post(kinds[i % 8], i & 1, 2 + i % 5, 2 + (i + 1) % 5);
        // Delivery is inside the timed loop, so the figure covers making, filling and handling the
        // events.
        tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
    }
    state.SetItemsProcessed(state.iterations() * kEventsPerFrame);
}
BENCHMARK(BM_StatsHandlerBusyPlay);

}  // namespace
