// Table files for the player and roster tests: records made field by field
// in a host folder that stands in for the disc.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "tests/bWare/FileTestSupport.h"

namespace dbtest {

// A skater or goalie with every rating at `rating`.
inline tFEPlayer MakePlayer(uint16_t uid, int position, int rating = 60, int jersey = 10)
{
    tFEPlayer p;
    std::memset(&p, 0, sizeof p);
    p.uid = uid;
    p.position = static_cast<uint8_t>(position);
    p.jerseyNum = static_cast<uint8_t>(jersey);
    std::snprintf(p.lastName, sizeof p.lastName, "Last%u", uid);
    std::snprintf(p.firstName, sizeof p.firstName, "First%u", uid);
    std::snprintf(p.initial, sizeof p.initial, "F.");
    for (uint8_t* t : {p.speed, p.balance, p.passing, p.checking, p.shooting, p.aggressive, p.stamina}) {
        t[0] = static_cast<uint8_t>(rating);
        t[1] = static_cast<uint8_t>(rating);
    }
    return p;
}

inline Bytes PlayersFile(const std::vector<tFEPlayer>& players)
{
    Bytes b(players.size() * FE_PLAYER_SIZE);
    for (size_t i = 0; i < players.size(); ++i)
        WriteFEPlayer(players[i], b.data() + i * FE_PLAYER_SIZE);
    return b;
}

// One rosters file record per team: its uids, the rest 0xFFFF.
inline Bytes RostersFile(const std::vector<std::vector<uint16_t>>& teams)
{
    Bytes b(teams.size() * 80);
    for (size_t t = 0; t < teams.size(); ++t) {
        tFERosterFileRecord r;
        for (uint16_t& uid : r.uids)
            uid = 0xFFFF;
        for (size_t k = 0; k < teams[t].size() && k < 40; ++k)
            r.uids[k] = teams[t][k];
        WriteFERosterFileRecord(r, b.data() + t * 80);
    }
    return b;
}

// Every test gets a fresh file system over a folder of its own.
class DBFilesTest : public filetest::FileSystemTest {
protected:
    void SetUp() override
    {
        filetest::FileSystemTest::SetUp();
        eeSetWarningsQuiet(true);
    }
    // name as the game opens it: "fe\\players.db".
    void Put(const std::string& name, const Bytes& data)
    {
        std::string path = "KREXPRO/";
        for (char c : name)
            path += c == '\\' ? '/' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        folder.Write(path, data);
    }
    void Mount()
    {
        iopSetHostDirectory(folder.path.c_str());
        bFileInit();
    }

    filetest::TempFolder folder;
};

}  // namespace dbtest
