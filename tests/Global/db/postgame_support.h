// A finished match in a small league for the post-game tests: two dressed
// teams with their copies in the match store, the users, records, schedule
// and story stores, and the front end's area.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/db/DBPostGame.h"
#include "Global/src/db/DBRecords.h"
#include "Global/src/db/DBUsers.h"
#include "Global/src/fe/FEManager.h"
#include "tests/Global/db/postgame_season_fakes.h"
#include "tests/Global/db/teams_support.h"

namespace dbtest {

class PostGameTest : public SmallLeagueTest {
protected:
    static constexpr unsigned HOME_TEAM = 6;
    static constexpr unsigned AWAY_TEAM = 11;

    void SetUp() override
    {
        SmallLeagueTest::SetUp();
        lineups = new cDBLineups(kNoTable);
        schedule = new cDBSchedule(kNoTable);
        stories = new cDBStory(kNoTable);
        users = new cDBUsers;
        records = new cDBRecords(kNoTable);
        game = new cDBGame;
        front.mFEArea = eFE_ARCADE;
        pFEManager = &front;
        for (int side = 0; side < 2; ++side)
            for (int slot = 0; slot < 23; ++slot)
                game->mPlayers[side][slot].uid = 0xFFFF;
        Dress(eHOME, HOME_TEAM);
        Dress(eAWAY, AWAY_TEAM);
    }
    void TearDown() override
    {
        pFEManager = nullptr;
        delete game;
        delete records;
        delete users;
        delete stories;
        delete schedule;
        delete lineups;
        SmallLeagueTest::TearDown();
    }

    // Goalies in slots 0 and 1, five skaters in 2 to 6 who all start; the
    // match store holds copies of them.
    void Dress(eSIDES side, unsigned team)
    {
        uint16_t uid[7];
        for (int slot = 0; slot < 7; ++slot)
            uid[slot] = Put(team, slot, slot < 2 ? eGOALIE : slot < 5 ? eCENTER : eDEFENSE, 60);
        tFELineup* l = lineups->GetLineup(team);
        *l = EmptyLineup();
        for (int k = 0; k < 3; ++k)
            l->forwards[0].skaters[k] = uid[2 + k];
        l->defense[0].skaters[0] = uid[5];
        l->defense[0].skaters[1] = uid[6];
        l->goalie = uid[0];
        for (int slot = 0; slot < 7; ++slot)
            game->mPlayers[side][slot] = *ByUid(uid[slot]);
        game->mGameTeams[side] = team;
    }
    void Final(int home, int away, int period = 3)
    {
        game->mGameData->score[eHOME] = home;
        game->mGameData->score[eAWAY] = away;
        game->mGameData->period = period;
    }
    // A user profile playing in pad slot `slot` on a side.
    tFEUser* Join(int slot, const char* name, int side)
    {
        users->CreateUser(name);
        int index = users->GetUserIndex(name);
        tUserGameStats& s = game->mUsersGameStats[slot];
        s.userIndex = static_cast<uint32_t>(index);
        std::strncpy(s.name, name, sizeof s.name - 1);
        game->ActivateUser(slot);
        game->mGameData->padSides[slot] = side;
        return users->GetUser(index);
    }
    static tFEGame Unplayed(unsigned home, unsigned away)
    {
        tFEGame g = {};
        g.homeTeam = home;
        g.awayTeam = away;
        g.outcome = tFEGame::NOT_PLAYED;
        return g;
    }
    tPlayerTotalStats& Season(unsigned team, int slot) { return rosters->GetRosterStats(team)->season[slot]; }
    tPlayerTotalStats& Playoff(unsigned team, int slot) { return rosters->GetRosterStats(team)->playoff[slot]; }

    cDBLineups* lineups = nullptr;
    cDBSchedule* schedule = nullptr;
    cDBStory* stories = nullptr;
    cDBUsers* users = nullptr;
    cDBRecords* records = nullptr;
    cDBGame* game = nullptr;
    cFEManager front;
};

}  // namespace dbtest
