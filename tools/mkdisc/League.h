// The test disc's league: a whole invented league of teams, players,
// rosters, lines, line-ups and equipment, made reproducibly from one seed and
// written as the game's database files. The records are the game's own, and
// so are their writers: the disc and the game cannot disagree on a layout.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Global/src/db/DBEquipment.h"
#include "Global/src/db/DBLines.h"
#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBTeams.h"
#include "tools/mkdisc/mkdisc.h"

// Default teams in the files. The first 30 are the league; 36 and 37 are the
// all-star sides; rosters 59 and 60 hold the faces that created players
// borrow, so every default team up to 60 is filled.
constexpr unsigned kLeagueTeamCount = 61;
constexpr unsigned kLeagueLeagueTeams = 30;
constexpr uint32_t kLeagueDefaultSeed = 20261214;

// One roster file record: 40 player uids, 0xFFFF = empty.
using LeagueRoster = std::array<uint16_t, 40>;

struct League {
    uint32_t seed = kLeagueDefaultSeed;
    unsigned teamCount = kLeagueTeamCount;
    // Filled by MakeLeaguePlayers: every default player, and per team the
    // uids of its roster (goalies first, then skaters).
    std::vector<tFEPlayer> players;
    std::vector<LeagueRoster> rosters;
    // Filled by MakeLeagueTeams from the players and rosters.
    std::vector<tFETeam> teams;
    std::vector<tFELine> lines;
    std::vector<tFELineup> lineups;
    // Filled by MakeLeagueEquipment.
    std::vector<tFEEquipment> equipment;
};

// A small deterministic generator for the league, independent of the game's
// own random streams.
class LeagueRandom {
public:
    explicit LeagueRandom(uint32_t seed) : state(seed ? seed : 1) {}
    uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // In [0, n); 0 for n = 0.
    unsigned Below(unsigned n) { return n ? Next() % n : 0; }
    // In [lo, hi].
    int Between(int lo, int hi) { return lo + static_cast<int>(Below(static_cast<unsigned>(hi - lo + 1))); }

private:
    uint32_t state;
};

// The players and rosters of every default team (LeaguePlayers.cpp).
void MakeLeaguePlayers(League& league);
// Teams, their lines and line-ups from the rosters (LeagueTeams.cpp).
void MakeLeagueTeams(League& league);
// The equipment catalogue: every kind at every level, skater and goalie.
void MakeLeagueEquipment(League& league);
// The whole league from its seed.
League MakeLeague(uint32_t seed = kLeagueDefaultSeed);

// The league's files: "fe/players.db", "fe/rosters.db", "fe/teams.db",
// "fe/lines.db", "fe/lineups.db", "fe/equip.db", "fe/schedule.db",
// "fe/story.db".
void AddLeague(DiscBuilder& disc);
// The league as text, for mkdisc --dump-league.
void DumpLeague(const League& league, std::FILE* out);

// The season's 82-game schedule file: 1,230 games of 22 bytes (a dated text
// and the away and home team numbers).
Bytes MakeLeagueSchedule(uint32_t seed);
