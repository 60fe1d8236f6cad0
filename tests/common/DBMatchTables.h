// The tables a match is set up from, as bytes: the player, team, line,
// roster and line-up tables whole, the sides the match store would start a
// match from, and the counts that say which rows are in use. Two consoles
// about to play one lock-step match must hold them byte for byte alike.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBLines.h"
#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBTeams.h"

namespace dbtest {

template <class T>
std::vector<uint8_t> TableBytes(const T* p, size_t count)
{
    const uint8_t* b = reinterpret_cast<const uint8_t*>(p);
    return std::vector<uint8_t>(b, b + sizeof(T) * count);
}

struct tMatchTables {
    std::vector<uint8_t> players, teams, lines, rosters, lineups, sides;
    std::vector<int64_t> counts;
};

// arena: the front end's arena index, which the home side decides.
inline tMatchTables MatchTables(const cDBManager* m, unsigned arena)
{
    tMatchTables t;
    const cDBPlayers* p = m->mDBPlayers;
    const cDBTeams* teams = m->mDBTeams;
    const cDBLines* lines = m->mDBLines;
    const cDBRosters* r = m->mDBRosters;
    const cDBLineups* l = m->mDBLineups;
    cDBGame* game = m->mDBGame;
    t.players = TableBytes(p->mPlayerDB, static_cast<size_t>(p->GetTableSize()));
    t.teams = TableBytes(teams->mTeamDB, teams->GetTableSize());
    t.lines = TableBytes(lines->mLineDB, lines->GetTableSize());
    t.rosters = TableBytes(r->mRosterDB, static_cast<size_t>(r->GetTableSize()));
    t.lineups = TableBytes(l->mLineupDB, l->GetTableSize());
    for (int side = 0; side < 2; ++side) {
        for (const std::vector<uint8_t>& b :
             {TableBytes(game->mPlayers[side], cDBGame::NUM_ROSTER_SLOTS), TableBytes(game->GetTeam(side), 1),
              TableBytes(game->GetRoster(side), 1), TableBytes(&game->mOnIce[side], 1)})
            t.sides.insert(t.sides.end(), b.begin(), b.end());
    }
    t.counts = {p->mCustomPlayerCount,      p->mSeasonCreatedPlayerCount, teams->mCustomTeamCount,
                teams->mSeasonCustomTeamCount, teams->mUsableTeamCount,   lines->mCustomLineCount,
                lines->mUsableLineCount,    r->mCustomRosterCount,        r->mSeasonCustomRosterCount,
                l->mCustomLineupCount,      l->mCustomSeasonLineupCount,  l->mUsableLineupCount,
                game->mGameTeams[eHOME],    game->mGameTeams[eAWAY],      game->mExhibitionTeams[eHOME],
                game->mExhibitionTeams[eAWAY], game->mJerseys[eHOME],     game->mJerseys[eAWAY],
                arena};
    return t;
}

inline void ExpectSameMatchTables(const tMatchTables& a, const tMatchTables& b)
{
    EXPECT_EQ(a.players, b.players) << "the player table";
    EXPECT_EQ(a.teams, b.teams) << "the team table";
    EXPECT_EQ(a.lines, b.lines) << "the line table";
    EXPECT_EQ(a.rosters, b.rosters) << "the roster table";
    EXPECT_EQ(a.lineups, b.lineups) << "the line-up table";
    EXPECT_EQ(a.sides, b.sides) << "the sides a match starts from";
    EXPECT_EQ(a.counts, b.counts) << "created players, custom teams and lines, sides, jerseys, arena";
}

}  // namespace dbtest
