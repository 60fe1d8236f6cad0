// Setting a match up from the tables: the teams that meet, the private copies,
// the default line, goalie and bench, hero items and the live data.
#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBLines.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSeasonTypes.h"
#include "Global/src/fe/FEManager.h"

namespace {

// No such file: every store starts with empty default tables and the test
// puts its own small league into the spare slots.
const char* const kNoFile = "fe\\no_such_table.db";

// Builds small leagues by hand and checks how a match is set up from them. The players, rosters
// and lines stores start empty, AddPlayer and SetLine fill them, and MakeGame builds the match on
// top. The match works on private copies taken when it is built or when SetTeamIndex runs, so a
// change to a stored player must come before one of these. SetDefaultLine and SetBenchPlayers work
// out the ice or bench again without choosing a team. Injuries are set through the match's own
// data, so those tests make the game first.
class MatchSetupTest : public ::testing::Test {
protected:
    // These are the two teams cDBGame chooses when it is built, so players put here take part
    // without a SetTeamIndex call.
    static constexpr unsigned HOME_TEAM = 17;
    static constexpr unsigned AWAY_TEAM = 0;

    void SetUp() override
    {
        // The players store comes first because the rosters store is given a pointer to it.
        players = new cDBPlayers(kNoFile);
        rosters = new cDBRosters(kNoFile, players);
        lines = new cDBLines(kNoFile);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of making, with the match before the stores it was built
        // from.
        delete game;
        delete lines;
        delete rosters;
        delete players;
        // Tests point this at a cFEManager on their own stack, so it must not outlive them.
        pFEManager = nullptr;
    }

    // A created player; returns its uid.
    uint16_t AddPlayer(unsigned team, int slot, int position, int overall, int jersey)
    {
        tFEPlayer p;
        std::memset(&p, 0, sizeof(p));
        p.position = static_cast<uint8_t>(position);
        p.overall = static_cast<uint8_t>(overall);
        p.jerseyNum = static_cast<uint8_t>(jersey);
        // The call gives back the player's index, while the uid is read from p afterwards. Rosters
        // are filled with the index and lines with the uid.
        int index = players->CreatePlayer(&p, false);
        tFERoster* roster = rosters->GetRoster(team);
        roster->players[slot] = static_cast<uint16_t>(index);
        // One higher than the player's own number, so a test can tell which of the two a copy
        // wears.
        roster->jerseys[slot] = static_cast<uint8_t>(jersey + 1);
        return p.uid;
    }
    // Two goalies and skaters in slots 2 to 2 + skaters - 1, overall falling
    // with the slot so the best skaters come first.
    void FillTeam(unsigned team, int skaters, bool twoGoalies = true)
    {
        uids[0] = AddPlayer(team, 0, 0, 80, 1);
        // Without a second goalie, roster slot 1 is left as it was.
        if (twoGoalies)
            uids[1] = AddPlayer(team, 1, 0, 70, 30);
        // Skater i goes to slot 2 + i with overall 90 - i and a position from 1 to 3. Slot 7 is i
        // = 5, so it gets overall 85 and position 3. More than 21 skaters would run past the 23
        // entries of uids.
        for (int i = 0; i < skaters; ++i)
            uids[2 + i] = AddPlayer(team, 2 + i, 1 + i % 3, 90 - i, 2 + i);
    }
    void SetLine(unsigned team, const int slots[5], int goalieSlot)
    {
        // Writes straight into the store. A match already made keeps its old line until
        // SetTeamIndex, SetDefaultLine or SetDefaultOnIcePlayers reads it again.
        tFELine* line = lines->GetLine(team);
        // A negative slot stands for nobody and is stored as 0xFFFF.
        for (int i = 0; i < 5; ++i)
            line->players[i] = slots[i] < 0 ? 0xFFFF : uids[slots[i]];
        line->goalie = goalieSlot < 0 ? 0xFFFF : uids[goalieSlot];
    }
    void MakeGame() { game = new cDBGame; }

    cDBPlayers* players = nullptr;
    cDBRosters* rosters = nullptr;
    cDBLines* lines = nullptr;
    cDBGame* game = nullptr;
    // Uids by roster slot, for the team filled last: each FillTeam call writes over them, and
    // SetLine picks from them.
    uint16_t uids[23] = {};
};

TEST_F(MatchSetupTest, ConstructionSetsUpHomeSeventeenAgainstZero)
{
    FillTeam(AWAY_TEAM, 12);
    // Home is filled last so that uids holds its players when SetLine runs.
    FillTeam(HOME_TEAM, 14);
    const int line[5] = {2, 3, 4, 5, 6};
    // The line has to be stored before MakeGame, as the constructor already puts it on the ice.
    SetLine(HOME_TEAM, line, 0);
    MakeGame();

    EXPECT_EQ(game->mGameTeams[eHOME], HOME_TEAM);
    EXPECT_EQ(game->mGameTeams[eAWAY], AWAY_TEAM);
    EXPECT_EQ(game->mExhibitionTeams[eHOME], HOME_TEAM);
    EXPECT_EQ(game->mExhibitionTeams[eAWAY], AWAY_TEAM);

    const tFERoster* roster = rosters->GetRoster(HOME_TEAM);
    EXPECT_EQ(std::memcmp(game->GetRoster(eHOME), roster, sizeof(tFERoster)), 0);
    for (int slot = 0; slot < 23; ++slot) {
        const tFEPlayer* copy = game->GetPlayer(eHOME, slot);
        const tFEPlayer* original = players->GetPlayer(roster->players[slot]);
        if (original == nullptr) {
            EXPECT_EQ(copy->uid, 0xFFFF) << slot;
            continue;
        }
        EXPECT_EQ(copy->uid, original->uid) << slot;
        EXPECT_EQ(copy->overall, original->overall) << slot;
        // The copy wears the roster's number, not the player's own.
        EXPECT_EQ(copy->jerseyNum, roster->jerseys[slot]) << slot;
        EXPECT_NE(copy->jerseyNum, original->jerseyNum) << slot;
    }
    EXPECT_EQ(game->GetPlayerCount(eHOME, eGOALIE_TYPE), 2);
    EXPECT_EQ(game->GetPlayerCount(eHOME, ePLAYER_TYPE), 14);
    EXPECT_EQ(game->GetPlayerCount(eHOME, eALL_TYPE), 16);
    EXPECT_EQ(game->GetPlayerCount(eAWAY, ePLAYER_TYPE), 12);

    const tOnIce& home = game->mOnIce[eHOME];
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(home.skaters[i], 2 + i);
    EXPECT_EQ(home.goalie, 0);
    // Backup goalie, then the best skaters not on the line.
    const int bench[5] = {1, 7, 8, 9, 10};
    // Slots 7 to 10 are rated 85, 84, 83 and 82, the highest left once 2 to 6 are on the line.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(home.bench[i], bench[i]) << i;
}

TEST_F(MatchSetupTest, LinePlayerOffTheRosterIsReplacedByFirstHealthySkaterSlot)
{
    FillTeam(HOME_TEAM, 10);
    MakeGame();
    const int line[5] = {4, 5, 6, 7, 8};
    SetLine(HOME_TEAM, line, 0);
    lines->GetLine(HOME_TEAM)->players[1] = 0x4321;  // nobody on this roster
    // Slot 2 is the first skater slot off the line, so the injury rules out the replacement that
    // would otherwise be taken.
    game->GetGameData()->injured[eHOME][2] = 1;
    game->SetTeamIndex(eHOME, HOME_TEAM);
    // Place 1 finds no uid 0x4321 on the roster. The search passes slot 2 as injured and takes
    // slot 3, while the other four places keep their own players.
    const int expected[5] = {4, 3, 6, 7, 8};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(game->mOnIce[eHOME].skaters[i], expected[i]) << i;
}

TEST_F(MatchSetupTest, ReplacementPassesOverEmptySlots)
{
    FillTeam(HOME_TEAM, 10);
    MakeGame();
    const int line[5] = {4, 5, 6, 7, 8};
    SetLine(HOME_TEAM, line, 0);
    lines->GetLine(HOME_TEAM)->players[0] = 0xFFFF;
    // Emptied in the store, so SetTeamIndex must copy the roster again before the line is worked
    // out. Slot 3 is then the first skater who exists and is not on the line.
    rosters->GetRoster(HOME_TEAM)->players[2] = 0xFFFF;
    game->SetTeamIndex(eHOME, HOME_TEAM);
    EXPECT_EQ(game->mOnIce[eHOME].skaters[0], 3);
}

TEST_F(MatchSetupTest, NoHealthySkaterLeft)
{
    // Five skaters, one of them off the line and the rest on it: nobody can
    // replace the missing one, whose place stays empty.
    FillTeam(HOME_TEAM, 5);
    MakeGame();
    const int line[5] = {2, 3, 4, 5, 6};
    SetLine(HOME_TEAM, line, 0);
    lines->GetLine(HOME_TEAM)->players[2] = 0xFFFF;
    // Slot 4 is the one skater off the line once its entry is gone, so his injury leaves no
    // candidate.
    game->GetGameData()->injured[eHOME][4] = 1;
    game->SetTeamIndex(eHOME, HOME_TEAM);
    EXPECT_EQ(game->mOnIce[eHOME].skaters[2], 0xFFFF);
    // The place that could not be filled does not disturb the others.
    EXPECT_EQ(game->mOnIce[eHOME].skaters[0], 2);
}

TEST_F(MatchSetupTest, MissingGoalieFallsBackToTheBestGoalie)
{
    FillTeam(HOME_TEAM, 10);
    // Slot 1 is the better goalie here.
    players->GetPlayer(rosters->GetRoster(HOME_TEAM)->players[1])->overall = 95;
    MakeGame();
    const int line[5] = {2, 3, 4, 5, 6};
    // The -1 stores 0xFFFF as the line's goalie, so the choice falls to the ratings, 95 in slot 1
    // against 80 in slot 0.
    SetLine(HOME_TEAM, line, -1);
    game->SetDefaultLine(eHOME);
    EXPECT_EQ(game->mOnIce[eHOME].goalie, 1);
    EXPECT_EQ(game->mOnIce[eHOME].bench[0], 0);
}

TEST_F(MatchSetupTest, InjuredGoalieIsReplacedOnlyByAGoalieWhoExists)
{
    FillTeam(HOME_TEAM, 10);
    MakeGame();
    const int line[5] = {2, 3, 4, 5, 6};
    SetLine(HOME_TEAM, line, 0);
    game->GetGameData()->injured[eHOME][0] = 1;
    game->SetDefaultLine(eHOME);
    EXPECT_EQ(game->mOnIce[eHOME].goalie, 1);

    // Changes the store's roster alone, with no SetTeamIndex after it, so SetDefaultLine has to
    // notice the missing goalie in the store itself.
    rosters->GetRoster(HOME_TEAM)->players[1] = 0xFFFF;
    game->SetDefaultLine(eHOME);
    // With nobody to take over, the injured goalie stays in net rather than leaving it empty.
    EXPECT_EQ(game->mOnIce[eHOME].goalie, 0);
}

TEST_F(MatchSetupTest, SingleGoalieTeamBenchesFiveSkaters)
{
    FillTeam(HOME_TEAM, 12, false);
    MakeGame();
    const int line[5] = {2, 3, 4, 5, 6};
    SetLine(HOME_TEAM, line, 0);
    // A value no slot can have, so a bench place that SetDefaultLine fails to write is noticed.
    for (int i = 0; i < 5; ++i)
        game->mOnIce[eHOME].bench[i] = -7;
    game->SetDefaultLine(eHOME);
    // With no backup goalie, place 0 goes to a skater too, and the five best off the line, rated
    // 85 down to 81, fill the bench.
    const int bench[5] = {7, 8, 9, 10, 11};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(game->mOnIce[eHOME].bench[i], bench[i]) << i;
}

TEST_F(MatchSetupTest, BenchFollowsOverallNotSlotOrder)
{
    FillTeam(HOME_TEAM, 12);
    // Slot 13 is the last and weakest of the twelve skaters, at 79. Raising him before MakeGame
    // lets the match's copy carry the 99.
    players->GetPlayer(rosters->GetRoster(HOME_TEAM)->players[13])->overall = 99;
    MakeGame();
    const int line[5] = {2, 3, 4, 5, 6};
    SetLine(HOME_TEAM, line, 0);
    game->SetDefaultLine(eHOME);
    // The backup goalie keeps place 0 although slot 13 outranks him; after that come 99, 85, 84
    // and 83.
    const int bench[5] = {1, 13, 7, 8, 9};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(game->mOnIce[eHOME].bench[i], bench[i]) << i;
}

TEST_F(MatchSetupTest, InjuredCandidatesAreSkippedExceptTheLastTwo)
{
    // Ten skaters: five on the line, five candidates for the bench, of whom
    // the first three are injured; the last two stay even when injured.
    FillTeam(HOME_TEAM, 10);
    MakeGame();
    const int line[5] = {2, 3, 4, 5, 6};
    SetLine(HOME_TEAM, line, 0);
    tGameData* data = game->GetGameData();
    // Injures all five candidates, so the two who still reach the bench get there by their
    // position at the end of the order and not by their health.
    for (int slot = 7; slot <= 11; ++slot)
        data->injured[eHOME][slot] = 1;
    for (int i = 0; i < 5; ++i)
        game->mOnIce[eHOME].bench[i] = -7;
    game->SetDefaultLine(eHOME);
    const tOnIce& onIce = game->mOnIce[eHOME];
    EXPECT_EQ(onIce.bench[0], 1);
    // The candidates in order are 7, 8, 9, 10 and 11. The first three are passed over without
    // using up a place, so 10 moves up to place 1.
    EXPECT_EQ(onIce.bench[1], 10);
    EXPECT_EQ(onIce.bench[2], 11);
    // The places the loop never reached keep what they held.
    EXPECT_EQ(onIce.bench[3], -7);
    EXPECT_EQ(onIce.bench[4], -7);

    // With slot 8 healthy again the bench runs 1, 8, 10, 11. SetBenchPlayers is enough, because
    // the line has not changed, and onIce refers to the live entry and sees the result.
    data->injured[eHOME][8] = 0;
    game->SetBenchPlayers(eHOME);
    EXPECT_EQ(onIce.bench[1], 8);
    EXPECT_EQ(onIce.bench[2], 10);
    EXPECT_EQ(onIce.bench[3], 11);
}

TEST_F(MatchSetupTest, HockeySchoolSwapsHomeFirstAndFifthSkaters)
{
    FillTeam(HOME_TEAM, 10);
    FillTeam(AWAY_TEAM, 10);
    MakeGame();
    const int line[5] = {2, 3, 4, 5, 6};
    SetLine(HOME_TEAM, line, 0);
    SetLine(AWAY_TEAM, line, 0);
    cFEManager frontEnd;
    frontEnd.mFEArea = eFE_TUTORIAL;
    // Set after MakeGame, so that only the call below runs with the tutorial area in force.
    pFEManager = &frontEnd;
    game->SetDefaultOnIcePlayers();
    // Home's 2, 3, 4, 5, 6 becomes 6, 3, 4, 5, 2, while away keeps its order.
    EXPECT_EQ(game->mOnIce[eHOME].skaters[0], 6);
    EXPECT_EQ(game->mOnIce[eHOME].skaters[4], 2);
    EXPECT_EQ(game->mOnIce[eAWAY].skaters[0], 2);
    EXPECT_EQ(game->mOnIce[eAWAY].skaters[4], 6);
    pFEManager = nullptr;
}

TEST_F(MatchSetupTest, ExhibitionPairIsBackedUpAndRestored)
{
    FillTeam(HOME_TEAM, 6);
    FillTeam(5, 6);
    MakeGame();
    game->SetTeamIndex(eAWAY, 5);
    // Stores the pair 17 and 5. Home is then changed to 0, so the restore has something to undo.
    game->BackupExhibitionTeams();
    game->SetTeamIndex(eHOME, 0);
    game->RestoreExhibitionTeams();
    EXPECT_EQ(game->mGameTeams[eHOME], HOME_TEAM);
    EXPECT_EQ(game->mGameTeams[eAWAY], 5u);
    // The result is fixed: the call goes back to 17 against 0 and stores that as the exhibition
    // pair as well.
    game->RandomizeTeams();
    EXPECT_EQ(game->mGameTeams[eHOME], HOME_TEAM);
    EXPECT_EQ(game->mGameTeams[eAWAY], AWAY_TEAM);
    EXPECT_EQ(game->mExhibitionTeams[eAWAY], AWAY_TEAM);
}

TEST_F(MatchSetupTest, ResetGameDataClearsFantasyFlagsAndStatistics)
{
    FillTeam(HOME_TEAM, 6);
    MakeGame();
    // The flag sits on the match's copy of the player, so clearing it says nothing about the
    // players store.
    game->GetPlayer(eHOME, 3)->fantasyPlayer = 1;
    game->GetPlayerGameStats(eHOME, 3)->goals = 2;
    game->GetPlayerPeriodStats(eAWAY, 4)->shots = 5;
    game->GetTeamGameStats(eAWAY)->goals = 4;
    game->ResetGameData();
    EXPECT_EQ(game->GetPlayer(eHOME, 3)->fantasyPlayer, 0);
    EXPECT_EQ(game->GetPlayerGameStats(eHOME, 3)->goals, 0);
    EXPECT_EQ(game->GetPlayerPeriodStats(eAWAY, 4)->shots, 0);
    EXPECT_EQ(game->GetTeamGameStats(eAWAY)->goals, 0);
}

TEST_F(MatchSetupTest, HeroItemsGoToTheStorySideInTheFranchise)
{
    FillTeam(HOME_TEAM, 6);
    FillTeam(AWAY_TEAM, 6);
    cDBStory* stories = new cDBStory(kNoFile);
    stories->CreateStory(nullptr);
    stories->SetCurrentCustomTeamIndex(0);
    tFEStory* story = stories->GetStory(0);
    // The array index is the item and the value tells whether it is earned. The index array beside
    // it names the roster slot that gets the item.
    story->heroEquipment[3] = 1;
    story->heroEquipmentPlayerIndices[3] = 5;
    story->heroEquipment[7] = 1;
    story->heroEquipmentPlayerIndices[7] = 23;  // no such slot
    story->heroEquipment[9] = 0;
    story->heroEquipmentPlayerIndices[9] = 4;   // not earned
    MakeGame();

    cFEManager frontEnd;
    frontEnd.mFEArea = eFE_FRANCHISE;
    pFEManager = &frontEnd;
    // With no teams store the story's team is custom slot 0, team index 0:
    // here the away side.
    game->InitGame();
    for (int side = 0; side < 2; ++side) {
        for (int slot = 0; slot < 23; ++slot) {
            // Of the three entries only item 3 counts: item 7 names slot 23, past the last one,
            // and item 9 is not earned.
            eHERO_ITEM expected = side == eAWAY && slot == 5 ? static_cast<eHERO_ITEM>(3) : eHEROITEM_INVALID;
            EXPECT_EQ(game->mHeroItems[side][slot], expected) << side << " " << slot;
            EXPECT_EQ(game->mImpactPlayer[side][slot], 0);
        }
    }
    // A second InitGame outside the franchise has to clear the item the first one gave to slot 5.
    frontEnd.mFEArea = eFE_ARCADE;
    game->InitGame();
    EXPECT_EQ(game->mHeroItems[eAWAY][5], eHEROITEM_INVALID);
    pFEManager = nullptr;
    delete stories;
}

TEST_F(MatchSetupTest, FranchiseCupNeedsAStoryWinAndNineWins)
{
    FillTeam(HOME_TEAM, 6);
    FillTeam(AWAY_TEAM, 6);
    cDBStory* stories = new cDBStory(kNoFile);
    stories->CreateStory(nullptr);
    stories->SetCurrentCustomTeamIndex(0);
    MakeGame();
    // Without a teams store the story team is team index 0, the away side.
    tGameData* data = game->GetGameData();
    struct Case {
        int home, away;
        uint8_t wins;
        uint8_t completed;
        bool won;
    };
    // Each losing case breaks one condition: the story side must outscore home, so a 2-2 tie
    // fails; the wins must be exactly nine, so 8 and 10 both fail; and the story must not be
    // completed already.
    const Case cases[] = {
        {1, 3, 9, 0, true}, {1, 3, 8, 0, false}, {1, 3, 10, 0, false},
        {3, 1, 9, 0, false}, {2, 2, 9, 0, false}, {1, 3, 9, 1, false},
    };
    for (const Case& c : cases) {
        data->score[eHOME] = c.home;
        data->score[eAWAY] = c.away;
        stories->GetStory(0)->teamStats.wins = c.wins;
        // Written for every case, so the flag from one case cannot carry over into the next.
        game->mStoryCompletedAlready = c.completed;
        EXPECT_EQ(game->IsFranchiseCupWon(), c.won) << c.home << "-" << c.away << " wins " << int(c.wins);
    }
    delete stories;
}

}  // namespace
