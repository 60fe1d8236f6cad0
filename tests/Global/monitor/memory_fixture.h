// The colour commentator's memory beside two small sides, the puck, a match
// database, the period clock and the play sub-state clock: what the memory
// reads of a match, each piece set by the test.
#pragma once

#include <vector>

#include "Global/src/db/DBGame.h"
#include "Global/src/monitor/ColorCommentaryMemory.h"
#include "tests/Global/ai/PlayerFixture.h"

namespace aitest {

class MemoryFixture : public PlayerFixture {
public:
    struct Fact {
        int team, event;
        bool operator==(const Fact& o) const { return team == o.team && event == o.event; }
    };

protected:
    static constexpr float kPeriod = 1200.0f;  // a twenty-minute period

    void SetUp() override
    {
        PlayerFixture::SetUp();
        savedDb = cDBGame::mDBGameInstance;
        cDBGame::mDBGameInstance = &db;
        db.GetGameData()->period = 1;
        db.GetGameSettings()->broadcastSetting = 1;
        savedClock = tGame::pGameClock;
        savedSubStateClock = tGame::pSubStateClock;
        gameClock.m_fPeriodLen = kPeriod;
        tGame::pGameClock = &gameClock;
        tGame::pSubStateClock = &subStateClock;
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < 2; ++i) {
                skaters[side][i]->nRosterNumber = 2 + i;
                skaters[side][i]->m_pTeam = &teams[side];
            }
            goalies[side]->nRosterNumber = 1;
            goalies[side]->m_pTeam = &teams[side];
        }
        memory.Erase();
    }
    void TearDown() override
    {
        tGame::pGameClock = savedClock;
        tGame::pSubStateClock = savedSubStateClock;
        cDBGame::mDBGameInstance = savedDb;
        cMemory::CurrentTime = 0.0f;
        PlayerFixture::TearDown();
    }

    // The memory's clock at t seconds into the first period, as Update
    // reads it off the period clock.
    void At(float t)
    {
        gameClock.counter = kPeriod - t;
        cMemory::CurrentTime = t;
    }

    // An event as the monitor hands it over, every word of it set.
    static tEvent Make(tEventType type, int team, int subType = 0, int subType2 = 0)
    {
        tEvent e;
        e.m_type = type;
        e.Team = team;
        e.SubType = subType;
        e.SubType2 = subType2;
        for (int& p : e.Players)
            p = -1;
        return e;
    }
    void Tell(tEventType type, int team, int subType = 0, int subType2 = 0)
    {
        tEvent e = Make(type, team, subType, subType2);
        memory.OnEvent(&e);
    }
    // The packed word an event names a player by.
    static int Word(const tPlayer& p) { return p.nRosterNumber + 256 * p.m_pTeam->m_nTeamType; }

    // The facts added since the ring stood at `from`, oldest first.
    std::vector<Fact> FactsSince(int from) const
    {
        std::vector<Fact> out;
        for (int slot = from; slot != memory.NumRecords; slot = (slot + 1) % cMemory::MEMORY_SIZE)
            out.push_back({memory.MemoryArr[slot].Team, memory.MemoryArr[slot].Event});
        return out;
    }
    // The puck in flight at (x, y, z) with velocity v.
    void PuckAt(const bVector3& at, const bVector3& v = bVector3(0.0f, 0.0f, 0.0f))
    {
        puck->Current().v4Position = bVector4(at.x, at.y, at.z, 1.0f);
        puck->Current().v4Velocity = bVector4(v.x, v.y, v.z, 0.0f);
    }
    static void Stand(tPlayer& p, float x, float y)
    {
        p.Current().a.v4Position = bVector4(x, y, 0.0f, 1.0f);
    }

    cDBGame db;
    tGameClock gameClock{kPeriod, 0.0f, -1.0f, -1, nullptr, false};
    tClock subStateClock{0.0f, 1000.0f, 1.0f, -1, nullptr, false};
    cColorCommentaryMemory memory;

private:
    cDBGame* savedDb = nullptr;
    tGameClock* savedClock = nullptr;
    tClock* savedSubStateClock = nullptr;
};

}  // namespace aitest
