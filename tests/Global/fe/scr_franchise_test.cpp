// The franchise, fantasy draft and trade screens on the test disc's league,
// as a player walks them from the main menu: FRANCHISE's new franchise and
// its hub with the next game's task, and a season that starts with a
// fantasy draft and trades from its hub.
#include <set>
#include <string>

#include "Global/src/db/DBDraft.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSeasonModes.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/db/DBTrade.h"
#include "Global/src/fe/FEManager.h"
#include "bWare/inc/bMath.h"
#include "tests/Global/fe/scr_Fixture.h"
#include "tests/common/DBManagerTeardown.h"

using namespace pkgtest;
using namespace scrtest;

namespace {

class ScrFranchiseTest : public ScrTest {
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
        delete cDBDraft::mDBDraftInstance;
        delete cDBDataTree::mDBDataTreeInstance;
        delete cDBSeason::mDBSeasonInstance;
        DeleteDBManagerForTest(db);
        ScrTest::TearDown();
    }
    cDBManager* db = nullptr;
};

TEST_F(ScrFranchiseTest, FranchiseMakesACustomTeamAndItsHubShowsTheFirstTask)
{
    ASSERT_NE(Open("main_menu.fng"), nullptr);
    Move(0, 6);  // FRANCHISE, six down from ARCADE
    ASSERT_NE(Active("choosefranchise.fng"), nullptr);
    Tap(0, FE_RIGHT);
    Tick(1.0f / 60);
    EXPECT_EQ(TextOf("choosefranchise.fng", "user_team"), std::string("< ") + db->mDBTeams->GetTeam(1)->fullName + " >");
    Move(1, 1);  // NEW FRANCHISE
    ASSERT_NE(Active("franchise_central.fng"), nullptr);
    EXPECT_EQ(manager.mFEArea, eFE_FRANCHISE);
    ASSERT_EQ(db->mDBStory->mFranchiseCount, 1);
    ASSERT_EQ(db->mDBTeams->mCustomTeamCount, 1u);
    const unsigned dbTeam = db->mDBTeams->mDefaultTeamCount;
    EXPECT_EQ(db->mDBStory->GetCurrentDBTeamIndex(), dbTeam);
    EXPECT_EQ(TextOf("franchise_central.fng", "team_line"), std::string(db->mDBTeams->GetTeam(1)->fullName) + "  0-0");
    EXPECT_EQ(TextOf("franchise_central.fng", "level_line"), "EQUIPMENT LEVEL 0   HERO ITEMS 0");
    EXPECT_EQ(TextOf("franchise_central.fng", "task_line").rfind("GAME 1 OF 15: Get 1 point with ", 0), 0u)
        << TextOf("franchise_central.fng", "task_line");
    tStoryTaskTracker* tracker = db->mDBGame->mTaskTracker;
    ASSERT_EQ(tracker->mNumCurrentTasks, 1);
    EXPECT_EQ(tracker->mCurrentTasks[0].mType, eSTT_GET_N_POINTS);

    // PLAY GAME hands the first game to the match-up, the user on the
    // custom team's side.
    Move(1, 1);
    const tFEGame* g = db->mDBSchedule->GetGame(0);
    EXPECT_EQ(db->mDBSchedule->mData.mGameIndex, 0u);
    EXPECT_EQ(db->mDBGame->mGameTeams[eHOME], g->homeTeam);
    EXPECT_EQ(db->mDBGame->mGameTeams[eAWAY], g->awayTeam);
    EXPECT_EQ(db->mDBGame->mPadSides[0], g->homeTeam == dbTeam ? eHOME : eAWAY);
    ASSERT_NE(Active("begin_loading.fng"), nullptr);
}

TEST_F(ScrFranchiseTest, ASeasonStartsWithAFantasyDraftAndTradesFromItsHub)
{
    ASSERT_NE(Open("main_menu.fng"), nullptr);
    Move(0, 2);  // SEASON
    ASSERT_NE(Active("seasonsetup.fng"), nullptr);
    Move(1, 3);  // FANTASY DRAFT
    ASSERT_NE(Active("fantasydraft_team.fng"), nullptr);
    const unsigned user = db->mDBGame->mGameTeams[eHOME] < 30 ? db->mDBGame->mGameTeams[eHOME] : 0;
    Move(1, 1);  // START DRAFT
    ASSERT_NE(Active("fantasydraft_players.fng"), nullptr);
    cDBSeason* season = cDBSeason::mDBSeasonInstance;
    ASSERT_NE(season, nullptr);
    EXPECT_EQ(season->mUserTeams, 1u << user);
    EXPECT_EQ(season->mFantasyDraft, 1);
    cDBDraft* draft = cDBDraft::mDBDraftInstance;
    ASSERT_NE(draft, nullptr);

    // Computer clubs pick until the user is on the clock; his pick is the
    // highlighted player.
    for (int frame = 0; frame < 200 && !season->IsUserTeam(draft->TeamOnTheClock()); ++frame)
        Tick(1.0f / 60);
    ASSERT_TRUE(season->IsUserTeam(draft->TeamOnTheClock()));
    EXPECT_EQ(TextOf("fantasydraft_players.fng", "status"), "YOUR PICK");
    const uint16_t best = draft->mSortedPlayers[0];
    Tap(0, FE_DOWN);
    Tap(0, FE_ACCEPT);
    Tick(1.0f / 60);
    EXPECT_NE(db->mDBRosters->GetRosterIndex(user, db->mDBPlayers->GetPlayer(best)->uid), DB_EMPTY_UID);
    // At the turn of a round the same club picks twice running: then it is
    // his pick again at once.
    if (season->IsUserTeam(draft->TeamOnTheClock())) {
        EXPECT_EQ(TextOf("fantasydraft_players.fng", "status"), "YOUR PICK");
    } else {
        EXPECT_EQ(TextOf("fantasydraft_players.fng", "status").rfind("YOU PICKED ", 0), 0u)
            << TextOf("fantasydraft_players.fng", "status");
    }

    // AUTO DRAFT for the rest, then the season's hub.
    Tap(0, FE_UP);
    Tap(0, FE_ACCEPT);
    for (int frame = 0; frame < 200 && !Active("season_central.fng"); ++frame)
        Tick(1.0f / 60);
    ASSERT_NE(Active("season_central.fng"), nullptr);
    EXPECT_EQ(cDBDraft::mDBDraftInstance, nullptr);
    std::set<uint16_t> seen;
    for (unsigned team = 0; team < 30; ++team) {
        EXPECT_EQ(db->mDBRosters->GetPlayerCount(team, eGOALIE_TYPE), 2);
        EXPECT_EQ(db->mDBRosters->GetPlayerCount(team, ePLAYER_TYPE), 21);
        for (unsigned slot = 0; slot < 23; ++slot)
            EXPECT_TRUE(seen.insert(db->mDBRosters->GetRoster(team)->players[slot]).second);
    }

    // TRADE: goalie for goalie, fairness aside from the user's side.
    Move(1, 6);
    ASSERT_NE(Active("trade_players.fng"), nullptr);
    const unsigned partner = season->mTeams[(season->SlotOf(user) + 1) % 30];
    const uint16_t mine = db->mDBRosters->GetRoster(user)->players[0];
    const uint16_t theirs = db->mDBRosters->GetRoster(partner)->players[0];
    for (int row = 0; row < 3; ++row)
        Tap(0, FE_DOWN);
    Tap(0, FE_ACCEPT);
    Tick(1.0f / 60);
    const std::string status = TextOf("trade_players.fng", "status");
    if (status.rfind("TRADE DONE: ", 0) == 0) {
        EXPECT_EQ(db->mDBRosters->GetRoster(user)->players[0], theirs);
        EXPECT_EQ(db->mDBRosters->GetRoster(partner)->players[0], mine);
    } else {
        EXPECT_EQ(status, cDBTrade::ErrorText(eTRADE_REJECTED_UNFAIR));
        EXPECT_EQ(db->mDBRosters->GetRoster(user)->players[0], mine);
    }
    // A skater for a goalie never goes through.
    Tap(0, FE_DOWN);  // to YOU GIVE
    Tap(0, FE_RIGHT);
    Tap(0, FE_RIGHT);  // slot 2, the first skater
    for (int row = 0; row < 3; ++row)
        Tap(0, FE_DOWN);
    Tap(0, FE_ACCEPT);
    Tick(1.0f / 60);
    EXPECT_EQ(TextOf("trade_players.fng", "status"), cDBTrade::ErrorText(eTRADE_TEAM2_MINIMUM_GOALIES));
}

} // namespace
