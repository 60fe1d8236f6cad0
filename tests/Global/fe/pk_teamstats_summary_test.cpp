// A played game's summary: the game the scratch record names in the season,
// the franchise or a bracket, its teams' cities, its figures away on the
// left, and in a series the triggers stepping round its played games with
// "game: n" numbering them.
#include <string>

#include "Global/src/db/DBSeasonModes.h"
#include "Global/src/fe/overlays/PKGameSummary.h"
#include "Global/src/sound/SFXManager.h"
#include "tests/Global/fe/pk_summary_Fixture.h"

using namespace pkgtest;
using namespace sumtest;

namespace {

constexpr const char* GAME = "spn_game_summary.fng";
constexpr const char* SERIES = "spn_playoff_summary.fng";

// Each test sets the area first, then puts the game where that area keeps it, a bracket, a season
// or the scratch record, and opens the screen last, because the screen looks its game up when it
// opens.
class GameSummaryTest : public SummaryTest {
protected:
    void TearDown() override
    {
        // Tests create these with new and leave them to be deleted here through their static
        // instance pointers; deleting a null one does nothing. The scratch record is static too,
        // and its game pointer may refer to a test's local variable, so it is cleared before the
        // next test.
        delete cDBDataTree::mDBDataTreeInstance;
        delete cDBSeason::mDBSeasonInstance;
        cPackage::mScratchData.game = nullptr;
        cPackage::mScratchData.matchupIndex = 0;
        cPackage::mScratchData.gameIndex = 0;
        SummaryTest::TearDown();
    }
    cPKGameSummary* OpenSummary(const char* name)
    {
        if (!Open(name))
            return nullptr;
        return dynamic_cast<cPKGameSummary*>(pk->FindPackage(name));
    }
    static tFEGame Game(unsigned home, unsigned away, unsigned homeGoals, unsigned awayGoals)
    {
        tFEGame g = {};
        g.homeTeam = home;
        g.awayTeam = away;
        // 1 is a home win, 0 an away win and 2 a draw. The goals are stored twice, as the score
        // and in each side's figures, and are kept equal here.
        g.outcome = homeGoals > awayGoals ? 1 : homeGoals < awayGoals ? 0 : 2;
        g.homeScore = homeGoals;
        g.awayScore = awayGoals;
        g.gameStats[eHOME].goals = static_cast<uint8_t>(homeGoals);
        g.gameStats[eAWAY].goals = static_cast<uint8_t>(awayGoals);
        return g;
    }
    static tFEGame Unplayed()
    {
        tFEGame g = {};
        g.outcome = tFEGame::NOT_PLAYED;
        return g;
    }
    // A playoff whose first matchup, bracket teams 2 and 5, has played
    // `played` games of a best-of-seven.
    cDBDataTree* Series(unsigned played)
    {
        cDBDataTree* tree = new cDBPlayoff(7, 16);
        // A bracket game names its teams by their place in the bracket, not by the team table.
        // Place 2 stands for team 21 and place 5 for team 8, so a screen that skipped the lookup
        // would show other cities.
        tree->mTeams[2] = 21;
        tree->mTeams[5] = 8;
        tPlayoffMatchup& m = tree->mMatchups[0];
        m.matchupSet = 1;
        // Home ice alternates: games 0, 2, 4 and 6 at place 2, the others at place 5. The home
        // side scores i + 1 goals, so the figure on the right tells which game is shown.
        for (unsigned i = 0; i < 7; ++i)
            m.games[i] = i < played ? Game(i % 2 ? 5 : 2, i % 2 ? 2 : 5, i + 1, 0) : Unplayed();
        return tree;
    }
    std::string City(unsigned team) const { return cPackage::GetTeam(team)->city; }
    FECodeListBox* List(const char* package) { return ListOf(package, "STATS"); }
};

TEST_F(GameSummaryTest, TheTriggersStepRoundThePlayedGamesOfTheSeries)
{
    manager.mFEArea = eFE_PLAYOFF;
    Series(3);
    cPKGameSummary* screen = OpenSummary(SERIES);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mTotalGames, 3);
    EXPECT_EQ(ScriptOf(SERIES, "game_summary_toggle"), "SHOW");
    EXPECT_EQ(TextOf(SERIES, "Game Number"), "game: 1");
    EXPECT_EQ(TextOf(SERIES, "HOME TEAM"), City(21));
    EXPECT_EQ(TextOf(SERIES, "AWAY TEAM"), City(8));
    EXPECT_EQ(Cell(List(SERIES), 0, 0), "0");
    EXPECT_EQ(Cell(List(SERIES), 1, 0), "Goals");
    EXPECT_EQ(Cell(List(SERIES), 2, 0), "1");
    // The index counts from 0 and the text from 1. The steps run on from one another: right from
    // game 2 wraps to 0, and left from 0 wraps back to 2.
    const struct {
        uint32_t trigger;
        unsigned game;
        const char* home;
    } steps[] = {{FE_RTRIGGER, 1, "2"}, {FE_RTRIGGER, 2, "3"}, {FE_RTRIGGER, 0, "1"}, {FE_LTRIGGER, 2, "3"},
                 {FE_LTRIGGER, 1, "2"}};
    for (const auto& s : steps) {
        Tap(0, s.trigger);
        EXPECT_EQ(cPackage::mScratchData.gameIndex, s.game);
        EXPECT_EQ(TextOf(SERIES, "Game Number"), "game: " + std::to_string(s.game + 1));
        EXPECT_EQ(Cell(List(SERIES), 2, 0), s.home);
        // Odd games are played at team 8, so the names must change with the game and not stay as
        // they were on opening.
        EXPECT_EQ(TextOf(SERIES, "HOME TEAM"), City(s.game % 2 ? 8 : 21));
    }
    // With several games to step through, both triggers have their sound; with one game played the
    // event is 0.
    EXPECT_EQ(screen->mButtonSoundEvents[ePKS_R_TRIGGER], static_cast<unsigned>(ET_SE_MENU_GEN_TRIGGER));
    EXPECT_EQ(screen->mButtonSoundEvents[ePKS_L_TRIGGER], static_cast<unsigned>(ET_SE_MENU_GEN_TRIGGER));
}

TEST_F(GameSummaryTest, WithOneGamePlayedTheTriggersAreRefused)
{
    manager.mFEArea = eFE_PLAYOFF;
    Series(1);
    cPKGameSummary* screen = OpenSummary(SERIES);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mTotalGames, 1);
    EXPECT_EQ(ScriptOf(SERIES, "game_summary_toggle"), "Init");
    // The mask 0x2 is bit 1, so the refusal is looked for under pad 1. The message goes straight
    // to the screen because Tap in these tests presses for pad 0.
    screen->NotificationMessageBase(FEHashUpper("Pad_RTrigger"), nullptr, 0x2, nullptr);
    EXPECT_EQ(cPackage::mScratchData.gameIndex, 0u);
    EXPECT_NE(screen->mSoundRejectedBits[1] & (1u << ePKS_R_TRIGGER), 0u);
    EXPECT_EQ(screen->mButtonSoundEvents[ePKS_R_TRIGGER], 0u);
}

// Games not played yet are passed over, and a series of them all cannot
// hold the screen.
TEST_F(GameSummaryTest, TournamentGroupsStepOverTheGamesNotPlayed)
{
    manager.mFEArea = eFE_TOURNEY;
    cDBDataTree* tree = new cDBTourney(7, 16);
    tree->mCurrentRound = 0;
    tree->mTeams[0] = 3;
    tree->mTeams[1] = 4;
    tPlayoffMatchup& m = tree->mMatchups[2];
    m.matchupSet = 1;
    for (unsigned i = 0; i < 7; ++i)
        m.games[i] = Unplayed();
    // Games 0 and 3 are played, with a gap between them and nothing after, so one step has to pass
    // over games 1 and 2 and the next has to wrap. The home side's goals, 1 and 4, tell them
    // apart.
    m.games[0] = Game(0, 1, 1, 0);
    m.games[3] = Game(1, 0, 4, 0);
    cPackage::mScratchData.matchupIndex = 2;
    cPKGameSummary* screen = OpenSummary(SERIES);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(cPackage::mScratchData.matchupIndex, 0u) << "only a playoff keeps the matchup it was opened on";
    // Opening reset the index, so it is set again and the screen told to read the scratch record
    // anew.
    cPackage::mScratchData.matchupIndex = 2;
    pk->NotificationMessage(FEHashUpper("Update Summary"), nullptr, 0, nullptr);
    EXPECT_EQ(screen->mTotalGames, 6) << "the groups play six games";
    Tap(0, FE_RTRIGGER);
    EXPECT_EQ(cPackage::mScratchData.gameIndex, 3u);
    EXPECT_EQ(Cell(List(SERIES), 2, 0), "4");
    // From 3 the games 4 and 5 are not played and the group ends at six, so the search goes round
    // to 0.
    Tap(0, FE_RTRIGGER);
    EXPECT_EQ(cPackage::mScratchData.gameIndex, 0u);
    for (unsigned i = 0; i < 7; ++i)
        m.games[i] = Unplayed();
    // No game is left to stop at. The search has to end after one round and leave the index where
    // it was.
    Tap(0, FE_RTRIGGER);
    EXPECT_EQ(cPackage::mScratchData.gameIndex, 0u);

    // The other summary package counts the played games only.
    pk->FreePackage(SERIES);
    Tick(1.0f / 60);
    // Two of the seven games are played, so the count of 2 can be told from the six of the group.
    m.games[0] = Game(0, 1, 1, 0);
    m.games[1] = Game(1, 0, 2, 0);
    cPKGameSummary* single = OpenSummary(GAME);
    ASSERT_NE(single, nullptr);
    cPackage::mScratchData.matchupIndex = 2;
    pk->NotificationMessage(FEHashUpper("Update Summary"), nullptr, 0, nullptr);
    EXPECT_EQ(single->mTotalGames, 2);
    // This package has no object for the game's number, and the screen must manage with a null
    // pointer.
    EXPECT_EQ(single->mGameNumber, nullptr);
}

TEST_F(GameSummaryTest, ASeasonGamesTeamsGoThroughTheSeasonsTeams)
{
    manager.mFEArea = eFE_SEASON;
    cDBSeason* season = new cDBSeason;
    // Place 3 of the season is team 21, and the game below names its home side by that place.
    season->mTeams[3] = 21;
    tFEGame g = Game(3, 36, 2, 5);  // 36 is past the season's teams: a table index already
    // Home scores 2 and away 5, and the 10 shots make the away side's percentage 5 / 10, 50.0. The
    // scratch record gets a pointer to this local, so it must stay alive while the screen is open.
    g.gameStats[eAWAY].shots = 10;
    cPackage::mScratchData.game = &g;
    cPKGameSummary* screen = OpenSummary(GAME);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mGame, &g);
    EXPECT_EQ(TextOf(GAME, "HOME TEAM"), City(21));
    EXPECT_EQ(TextOf(GAME, "AWAY TEAM"), City(36));
    EXPECT_EQ(Cell(List(GAME), 0, 0), "5");
    EXPECT_EQ(Cell(List(GAME), 2, 0), "2");
    EXPECT_EQ(Cell(List(GAME), 0, 2), "50.0");
    EXPECT_EQ(screen->mTotalGames, 0);
    EXPECT_EQ(screen->mGameNumber, nullptr);
    // The triggers belong to a series.
    Tap(0, FE_RTRIGGER);
    // A single season game has mTotalGames 0, so a press on the trigger leaves the index alone.
    EXPECT_EQ(cPackage::mScratchData.gameIndex, 0u);
}

TEST_F(GameSummaryTest, WithoutAGameTheCellsAreEmptyAndTheTeamsTeamZero)
{
    // No franchise and no scratch game are set up, so the lookup finds nothing and the screen
    // still has to open.
    manager.mFEArea = eFE_FRANCHISE;
    cPKGameSummary* screen = OpenSummary(GAME);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mGame, nullptr);
    EXPECT_EQ(TextOf(GAME, "HOME TEAM"), City(0));
    EXPECT_EQ(TextOf(GAME, "AWAY TEAM"), City(0));
    EXPECT_EQ(Cell(List(GAME), 0, 0), "");
    // The label column is empty as well: without a game the whole row is left blank, not just the
    // figures.
    EXPECT_EQ(Cell(List(GAME), 1, 0), "");
}

TEST_F(GameSummaryTest, LeavingInAMatchBringsThePauseFrameBackAndOutsideQueuesTheQuit)
{
    manager.mFEArea = eFE_SEASON;
    pk->LoadPackage("pause_menu_frame.fng");
    Tick(1.0f / 60);
    // The frame stays loaded but off the display, ready to be brought back by leaving within the
    // match.
    pk->RemPackageFromFeng("pause_menu_frame.fng");
    ASSERT_NE(OpenSummary(GAME), nullptr);
    manager.mContext = eFE_IN_GAME;
    Tap(0, FE_BACK);
    EXPECT_EQ(Active(GAME), nullptr);
    EXPECT_NE(Active("pause_menu_frame.fng"), nullptr);
    manager.mContext = eFE_FRONT_END;
    // Removed once more, so that finding no frame after the second way out shows that it was not
    // called back.
    pk->RemPackageFromFeng("pause_menu_frame.fng");
    ASSERT_NE(OpenSummary(GAME), nullptr);
    Tap(0, FE_BACK);
    EXPECT_EQ(Active(GAME), nullptr);
    EXPECT_EQ(Active("pause_menu_frame.fng"), nullptr);
}

}  // namespace
