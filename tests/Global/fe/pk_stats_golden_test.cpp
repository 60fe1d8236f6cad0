// The statistics screens as the player sees them, on the test disc with its
// league: the league's skaters by points with the highlight on the sort
// column, the same list on the goalies, and the statistics menu.
#include "tests/Global/fe/int_Fixture.h"

#include <string>

#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBSeasonModes.h"
#include "Global/src/fe/FEInputs.h"
#include "tests/common/DBManagerTeardown.h"

namespace inttest {
namespace {

// Each test starts the front end on the disc, fills a league with fixed numbers, loads one
// package, runs a few frames and compares the drawn frame with a stored picture.
class StatsPictures : public FrontEndOnDisc {
protected:
    void StartWithLeague()
    {
        StartFrontEnd(false);
        ASSERT_TRUE(started);
        db = new cDBManager;
        feManager.mFEArea = eFE_SEASON;
        season = new cDBSeason;
        // Display position i holds team i, so the order of the teams is fixed from run to run.
        for (unsigned i = 0; i < cDBSeason::NUM_TEAMS; ++i)
            season->mTeams[i] = i;
        // Season totals from a formula, so that the picture holds numbers.
        for (unsigned team = 0; team < 30; ++team)
            for (unsigned slot = 0; slot < FE_ROSTER_SLOTS; ++slot) {
                tPlayerTotalStats& s = db->mDBRosters->GetRosterStats(team)->season[slot];
                s = {};
                // The remainders keep the values small enough for their casts. Team 1, slot 2 gets
                // 60 + 3 = 63 games, 165 % 41 = 1 goal and 105 % 43 = 19 assists. Changing a
                // formula changes the stored pictures.
                s.gamesPlayed = static_cast<uint8_t>(60 + (team + slot) % 20);
                s.goals = static_cast<uint8_t>((team * 131 + slot * 17) % 41);
                s.assists = static_cast<uint8_t>((team * 59 + slot * 23) % 43);
                // At least four shots per goal, so the scoring percentage cannot pass 25.
                s.shots = static_cast<uint16_t>(s.goals * 4 + slot);
                if (slot < FE_ROSTER_GOALIE_SLOTS) {
                    s.u.g.shotsAgainst = static_cast<uint16_t>(900 + team * 7 + slot);
                    s.u.g.goalsAgainst = static_cast<uint16_t>(70 + (team * 13 + slot) % 40);
                    // One hour for each game: 63 games give 226800 seconds.
                    s.secondsPlayed = 3600.0f * s.gamesPlayed;
                } else {
                    s.u.p.oneTimers = static_cast<uint16_t>(10 + slot);
                    // At most 8 goals against at least 10 attempts, so goals never exceed
                    // attempts.
                    s.u.p.oneTimerGoals = static_cast<uint8_t>((team + slot) % 9);
                }
            }
    }
    // Runs after a failed start too, hence the check on pk. The packages go before the season and
    // the database, so that no loaded screen outlives the league it shows.
    void TearDown() override
    {
        if (pk)
            pk->FreeAllPackages();
        delete season;
        DeleteDBManagerForTest(db);
        FrontEndOnDisc::TearDown();
    }

    cDBManager* db = nullptr;
    cDBSeason* season = nullptr;
};

TEST_F(StatsPictures, TheLeaguesSkatersByPoints)
{
    StartWithLeague();
    pk->LoadPackage("stats.fng");
    ASSERT_NE(engine.PackList.FindPackage("stats.fng"), nullptr);
    RunFrames(3);
    // Moves the highlight off the top row, so the picture shows it on the second; the two frames
    // after it let the press reach the drawn lists.
    Press(FEB_DOWN);
    RunFrames(2);
    ExpectMatchesGolden(DrawFrame(448), KREXPRO_TEST_DATA_DIR, "pk_stats_league_ntsc.png");
}

TEST_F(StatsPictures, TheLeaguesGoalies)
{
    StartWithLeague();
    pk->LoadPackage("stats.fng");
    RunFrames(3);
    // This button swaps the list from skaters to goalies, which also moves the sort to the first
    // column.
    Press(FEB_OPTIONAL1);
    RunFrames(2);
    ExpectMatchesGolden(DrawFrame(448), KREXPRO_TEST_DATA_DIR, "pk_stats_goalies_ntsc.png");
}

TEST_F(StatsPictures, TheStatisticsMenu)
{
    StartWithLeague();
    pk->LoadPackage("stats_central_menu.fng");
    RunFrames(3);
    ExpectMatchesGolden(DrawFrame(448), KREXPRO_TEST_DATA_DIR, "pk_stats_menu_ntsc.png");
}

}  // namespace
}  // namespace inttest
