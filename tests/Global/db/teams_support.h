// A small league in memory for the team, line, line-up and equipment tests:
// empty default tables, with players created into the spare slots and put
// on rosters by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"

namespace dbtest {

constexpr const char* kNoTable = "fe\\no_such_table.db";

class SmallLeagueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        players = new cDBPlayers(kNoTable);
        rosters = new cDBRosters(kNoTable, players);
    }
    void TearDown() override
    {
        delete rosters;
        delete players;
    }

    // Creates a player with the given ratings and puts him in a roster slot;
    // returns his uid. Created players read their ratings unscaled.
    uint16_t Put(unsigned team, int slot, int position, int overall, int speed = 50, int passing = 50,
                 int shooting = 50, int checking = 50, int aggression = 50)
    {
        tFEPlayer p;
        std::memset(&p, 0, sizeof p);
        p.position = static_cast<uint8_t>(position);
        p.overall = static_cast<uint8_t>(overall);
        p.speed[0] = static_cast<uint8_t>(speed);
        p.passing[0] = static_cast<uint8_t>(passing);
        p.shooting[0] = static_cast<uint8_t>(shooting);
        p.checking[0] = static_cast<uint8_t>(checking);
        p.aggressive[0] = static_cast<uint8_t>(aggression);
        p.jerseyNum = static_cast<uint8_t>(slot + 1);
        int index = players->CreatePlayer(&p, false);
        EXPECT_GE(index, 0);
        if (slot >= 0)
            rosters->GetRoster(team)->players[slot] = static_cast<uint16_t>(index);
        return p.uid;
    }
    tFEPlayer* ByUid(unsigned uid) { return players->GetPlayer(static_cast<int>(players->GetPlayerIndex(static_cast<int>(uid)))); }

    static tFELineup EmptyLineup()
    {
        tFELineup l;
        std::memset(&l, 0xFF, sizeof l);
        return l;
    }

    cDBPlayers* players = nullptr;
    cDBRosters* rosters = nullptr;
};

}  // namespace dbtest
