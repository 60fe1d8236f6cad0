// The season modes' screens on the test disc's league, as a player walks
// them from the main menu: the set-up with the user's team, season central
// (playoffs refused until the season is over, the season simulated, the
// user's game handed to the match-up), the playoffs played out from their
// hub, and a tournament of its own.
#include <string>

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBSeasonModes.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/fe/FEManager.h"
#include "tests/Global/fe/scr_Fixture.h"
#include "tests/common/DBManagerTeardown.h"
#include "bWare/inc/bMath.h"

using namespace pkgtest;
using namespace scrtest;

namespace {

class ScrSeasonTest : public ScrTest {
protected:
    void SetUp() override
    {
        ScrTest::SetUp();
        StartOnLeagueDisc();
        pk = cPKManager::mpPKManagerInstance;
        db = new cDBManager;
        bSetRandomSeed(5, &bDefaultSeed);
    }
    void TearDown() override
    {
        pk->FreeAllPackages();
        delete cDBDataTree::mDBDataTreeInstance;
        delete cDBSeason::mDBSeasonInstance;
        DeleteDBManagerForTest(db);
        ScrTest::TearDown();
    }
    // The menu's n-th entry (1 for the first) from its first.
    void Choose(int n)
    {
        for (int i = 1; i < n; ++i)
            Tap(0, FE_DOWN);
        Tap(0, FE_ACCEPT);
        Tick(1.0f / 60);
        Tick(1.0f / 60);
    }
    cDBManager* db = nullptr;
};

TEST_F(ScrSeasonTest, ANewSeasonForThePickedTeamPlayedFromItsHubIntoThePlayoffs)
{
    ASSERT_NE(Open("main_menu.fng"), nullptr);
    Choose(3);
    EXPECT_EQ(manager.mFEArea, eFE_SEASON);
    ASSERT_NE(Active("seasonsetup.fng"), nullptr);
    const unsigned first = db->mDBGame->mGameTeams[eHOME];
    Tap(0, FE_RIGHT);
    Tick(1.0f / 60);
    const unsigned picked = (first + 1) % 30;
    EXPECT_EQ(TextOf("seasonsetup.fng", "user_team"),
              std::string("< ") + db->mDBTeams->GetTeam(int(picked))->fullName + " >");
    Choose(1);
    cDBSeason* season = cDBSeason::mDBSeasonInstance;
    ASSERT_NE(season, nullptr);
    EXPECT_EQ(season->mUserTeams, 1u << picked);
    EXPECT_EQ(db->mDBSchedule->GetGameCount(), 1230u);
    ASSERT_NE(Active("season_central.fng"), nullptr);
    EXPECT_EQ(TextOf("season_central.fng", "games_line"), "GAMES PLAYED 0 OF 1230");

    // The playoffs wait for the end of the season.
    Move(1, 5);
    EXPECT_EQ(cDBDataTree::mDBDataTreeInstance, nullptr);
    EXPECT_EQ(TextOf("season_central.fng", "status"), "THE PLAYOFFS BEGIN WHEN THE SEASON IS OVER");

    // PLAY GAME: the other clubs play up to the user's game, which goes to
    // the match-up with the user's pad on his side.
    Move(5, 1);
    const unsigned next = db->mDBSchedule->mData.mGameIndex;
    const tFEGame* g = db->mDBSchedule->GetGame(next);
    EXPECT_TRUE(g->homeTeam == picked || g->awayTeam == picked);
    EXPECT_EQ(db->mDBSchedule->GetLastUnplayedGameIndex(), next);
    EXPECT_EQ(db->mDBGame->mGameTeams[eHOME], season->mTeams[g->homeTeam]);
    EXPECT_EQ(db->mDBGame->mGameTeams[eAWAY], season->mTeams[g->awayTeam]);
    EXPECT_EQ(db->mDBGame->mPadSides[0], g->homeTeam == picked ? eHOME : eAWAY);
    ASSERT_NE(Active("begin_loading.fng"), nullptr);
    Tap(0, FE_BACK);  // not now
    pk->FreeAllPackages();
    ASSERT_NE(Open("season_central.fng"), nullptr);  // as the front end opens it again

    Move(1, 2);
    EXPECT_TRUE(db->mDBSchedule->AreAllGamesPlayed());
    Move(2, 5);
    cDBDataTree* playoff = cDBDataTree::mDBDataTreeInstance;
    ASSERT_NE(playoff, nullptr);
    EXPECT_EQ(cDBDataTree::mType, eTourney_PLAYOFF);
    EXPECT_EQ(manager.mFEArea, eFE_PLAYOFF);
    ASSERT_NE(Active("playoffcentral.fng"), nullptr);
    for (int round = 0; round < 4; ++round)
        Move(round == 0 ? 1 : 2, 2);
    ASSERT_GE(playoff->GetChampion(), 0);
    EXPECT_EQ(TextOf("playoffcentral.fng", "round_line"),
              std::string("CHAMPION: ") + db->mDBTeams->GetTeam(playoff->GetChampion())->fullName);
    Move(2, 3);
    ASSERT_NE(Active("playoff_tree.fng"), nullptr);
    EXPECT_EQ(TextOf("playoff_tree.fng", "champion").rfind("CHAMPION: ", 0), 0u);

    // Back from the season's hub ends the season and its playoffs.
    Tap(0, FE_BACK);
    Tick(1.0f / 60);
    Tap(0, FE_BACK);
    Tick(1.0f / 60);
    EXPECT_EQ(cDBSeason::mDBSeasonInstance, season);  // the playoffs' hub gives way to the season's
    Tap(0, FE_BACK);
    Tick(1.0f / 60);
    EXPECT_EQ(cDBSeason::mDBSeasonInstance, nullptr);
    EXPECT_EQ(cDBDataTree::mDBDataTreeInstance, nullptr);
}

TEST_F(ScrSeasonTest, TheMainMenusTournamentHasTheHomeTeamInItsGroups)
{
    ASSERT_NE(Open("main_menu.fng"), nullptr);
    Choose(5);
    cDBDataTree* t = cDBDataTree::mDBDataTreeInstance;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(cDBDataTree::mType, eTourney_ROUND_ROBIN);
    EXPECT_EQ(manager.mFEArea, eFE_TOURNEY);
    ASSERT_NE(Active("tourneycentral.fng"), nullptr);
    EXPECT_TRUE(t->IsUserTeam(db->mDBGame->mGameTeams[eHOME]));
    EXPECT_EQ(t->GetUserTeamCount(), 1u);
    EXPECT_EQ(TextOf("tourneycentral.fng", "round_line"), "GROUPS");
    Move(1, 2);
    EXPECT_EQ(t->mCurrentRound, 1u);
    EXPECT_EQ(TextOf("tourneycentral.fng", "round_line"), "QUARTERFINALS");
    Tap(0, FE_BACK);
    Tick(1.0f / 60);
    EXPECT_EQ(cDBDataTree::mDBDataTreeInstance, nullptr);
}

}  // namespace
