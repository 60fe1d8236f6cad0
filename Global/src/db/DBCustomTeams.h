// The users' own teams: auto-built from an existing team in one of three
// styles, finished after create-a-team, copied into a season, and deleted
// again with everything that belongs to them. The front-end screens call
// these on the database; they work on the table stores' instances.
#pragma once

#include <cstdint>

struct tFETeam;
struct tFELineup;

enum eAutoTeamStyle : int {
    eATS_OFFENSIVE = 0,
    eATS_DEFENSIVE = 1,
    eATS_BALANCED = 2,
    eATS_COUNT = 3,
};

// Who an auto-built team's players become: a player type (its play style,
// through kPlayStyleMap) for the first free player of a position kind.
enum eAutoTeamPositionKind : int32_t {
    eATP_FORWARD = 0,  // centre or wing
    eATP_DEFENSE = 1,
    eATP_GOALIE = 2,
};
struct tAutoTeamPlayerType {
    int32_t type;  // 0 to 8 skater types, 9 to 14 goalie types; 15 ends a list
    int32_t position;
};
constexpr int AUTO_TEAM_TYPES = 23;
constexpr int32_t AUTO_TEAM_TYPE_END = 15;
extern const tAutoTeamPlayerType AutoTeamPlayerTypes[eATS_COUNT][AUTO_TEAM_TYPES];
extern const uint8_t kPlayStyleMap[AUTO_TEAM_TYPE_END];

// A new custom team from team `team`: its people under new uids, its
// line-up remapped to them, and ratings rebuilt from their size in the
// style's mix. A null name gives "team n". Returns the last result code:
// DB_OK, DB_TEAM_TABLE_FULL, DB_ROSTER_SLOTS_FULL (stops the building), or
// DB_PLAYER_TABLE_FULL when the last player could not be copied (the team
// stands all the same). A source team that does not exist builds nothing
// and gives DB_PLAYER_TABLE_FULL.
int AutoBuildTeamFromExisting(const char* name, unsigned team, eAutoTeamStyle style);

// Finishes a team whose roster create-a-team has filled: jerseys, ratings,
// the captain in roster slot 2, the default line and the line-up from it.
void InitializeCreatedTeam(unsigned team);

// A season copy of a team: copies of the given players (player-table
// indexes, 0xFFFF for none) under season uids, with the line-up remapped to
// them. Returns 0; what does not fit is left out.
int CreateSeasonTeam(tFETeam* team, unsigned short players[23], tFELineup* lineup);

// Deletes custom team `team` (a team-table index) with its roster and its
// created players, line, line-up, story and hockey bag; the later custom
// teams' stories follow their teams down. Returns 0.
int DeleteTeam(int team);

// Deletes every team created inside a season and the season copies of
// players.
void DeleteCustomSeasonTeams();
