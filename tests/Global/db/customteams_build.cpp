// Custom teams: auto-building from an existing team, finishing a created
// team, season copies, and deleting custom and season teams.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Global/src/db/DBCustomTeams.h"
#include "Global/src/db/DBEquipment.h"
#include "Global/src/db/DBLines.h"
#include "Global/src/db/DBSeasonTypes.h"
#include "Global/src/db/DBTeams.h"
#include "bWare/inc/bMath.h"
#include "tests/Global/db/teams_support.h"

namespace {

using dbtest::kNoTable;
using dbtest::SmallLeagueTest;

// Adds the line, line-up, story, schedule and team tables to the players and rosters of the small
// league. The match stays null until a test needs one, and TearDown deletes it in any case.
class CustomTeamsTest : public SmallLeagueTest {
protected:
    void SetUp() override
    {
        SmallLeagueTest::SetUp();
        lines = new cDBLines(kNoTable);
        lineups = new cDBLineups(kNoTable);
        stories = new cDBStory(kNoTable);
        schedule = new cDBSchedule(kNoTable);
        // Made last, because it is given the players and rosters that the base fixture has set up.
        teams = new cDBTeams(kNoTable, players, rosters);
    }
    void TearDown() override
    {
        // Deleting null does nothing, so tests without a match need no special case. The tables go
        // in reverse order of creation, and teams goes before the base fixture tears down what it
        // was given.
        delete game;
        delete teams;
        delete schedule;
        delete stories;
        delete lineups;
        delete lines;
        SmallLeagueTest::TearDown();
    }

    // A custom team (with no default teams, its index is its custom slot).
    unsigned NewTeam(const char* city)
    {
        // The remaining fields start at zero. strcpy does not check the length, so callers must
        // pass names that fit the city and name fields.
        tFETeam t = {};
        std::strcpy(t.city, city);
        std::strcpy(t.name, city);
        EXPECT_EQ(teams->CreateTeam(&t), static_cast<int>(DB_OK));
        // A new team goes to the end of the custom teams, so its index is the count after creation
        // minus one.
        return teams->mCustomTeamCount - 1;
    }
    // Positions by roster slot from slot 0; each player gets a surname, a
    // size and a style of his own, and the line-up lists the skaters.
    std::vector<uint16_t> FillRoster(unsigned team, const std::vector<int>& positions)
    {
        std::vector<uint16_t> uids;
        tFELineup* l = lineups->GetLineup(team);
        *l = EmptyLineup();
        // These count the skaters already placed, and each count also gives the next free place in
        // the line-up.
        int forwards = 0, defense = 0;
        for (size_t slot = 0; slot < positions.size(); ++slot) {
            uint16_t uid = Put(team, static_cast<int>(slot), positions[slot], 55 + static_cast<int>(slot));
            tFEPlayer* p = ByUid(uid);
            std::snprintf(p->lastName, sizeof p->lastName, "Player%02d", static_cast<int>(slot));
            // Height runs from 68 to 77 and starts over every ten slots, while weight keeps
            // rising: slot 12 gets 70 inches and 206 pounds. Ratings worked out from size
            // therefore differ between players.
            p->heightIn = static_cast<uint8_t>(68 + slot % 10);
            p->weightLbs = static_cast<uint16_t>(170 + 3 * slot);
            // Every player starts with style 7, so a copy that was not restyled can later be
            // recognised by it.
            p->playStyle = 7;
            uids.push_back(uid);
            if (positions[slot] == eGOALIE && l->goalie == 0xFFFF)
                l->goalie = uid;
            else if (positions[slot] == eDEFENSE && defense < 6)
                l->defense[defense / 2].skaters[defense % 2] = uid, ++defense;
            else if (positions[slot] != eGOALIE && positions[slot] != eDEFENSE && forwards < 12)
                l->forwards[forwards / 3].skaters[forwards % 3] = uid, ++forwards;
        }
        return uids;
    }
    // Gives null for an empty roster slot, which several tests use to show that a player was not
    // copied.
    tFEPlayer* InSlot(unsigned team, int slot) { return players->GetPlayer(rosters->GetRoster(team)->players[slot]); }

    cDBLines* lines = nullptr;
    cDBLineups* lineups = nullptr;
    cDBStory* stories = nullptr;
    cDBSchedule* schedule = nullptr;
    cDBTeams* teams = nullptr;
    cDBGame* game = nullptr;
};

// Two goalies, fourteen forwards and seven defencemen.
std::vector<int> FullRoster()
{
    // The 23 players fill slots 0 and 1 with goalies, 2 to 15 with forwards and 16 to 22 with
    // defencemen. That is two forwards and one defenceman more than a line-up takes.
    std::vector<int> p = {eGOALIE, eGOALIE};
    for (int i = 0; i < 14; ++i)
        p.push_back(i % 2 ? eWING : eCENTER);
    for (int i = 0; i < 7; ++i)
        p.push_back(eDEFENSE);
    return p;
}

TEST_F(CustomTeamsTest, WithoutANameTheTeamIsCalledTeamAndANumber)
{
    unsigned source = NewTeam("Halifax");
    FillRoster(source, {eGOALIE, eGOALIE, eCENTER, eWING, eDEFENSE});
    bDefaultSeed = 12345;
    // The expected number is drawn from a copy, so bDefaultSeed itself does not advance. The build
    // then starts from the same seed, and its first draw must be the one for the name.
    unsigned seed = bDefaultSeed;
    int number = bRandom(100, &seed);

    EXPECT_EQ(AutoBuildTeamFromExisting(nullptr, source, eATS_OFFENSIVE), static_cast<int>(DB_OK));
    ASSERT_EQ(teams->mCustomTeamCount, 2u);
    const tFETeam* t = teams->GetTeam(1);
    std::string expected = "team " + std::to_string(number);
    EXPECT_EQ(std::string(t->name), expected);
    EXPECT_EQ(std::string(t->city), expected);
    EXPECT_EQ(std::string(t->fullName), expected);
    // The abbreviation is the first three characters of the name, here of "team" with its number.
    EXPECT_STREQ(t->abbr, "tea");
    EXPECT_EQ(t->established, 103);
    // For the other drawn values the test checks just the range, with the upper bound excluded, so
    // it does not depend on the order of the later draws.
    EXPECT_GE(t->teamLogoIndex, 107);
    EXPECT_LT(t->teamLogoIndex, 149);
    EXPECT_LT(t->stadiumIndex, 30);
    EXPECT_LT(t->division, 6);
    EXPECT_GE(t->hotSpotX, -5);
    EXPECT_LT(t->hotSpotX, 5);
    EXPECT_GE(t->hotSpotY, 6);
    EXPECT_LT(t->hotSpotY, 10);
}

TEST_F(CustomTeamsTest, ATypedNameIsCutToTheField)
{
    unsigned source = NewTeam("Halifax");
    FillRoster(source, {eGOALIE, eCENTER});
    const char* longName = "Saint-Jean-sur-Richelieu Voltigeurs du Haut";
    // Makes sure that the name really is too long; a shorter one would pass the checks below
    // without any cutting.
    ASSERT_GT(std::strlen(longName), 31u);
    EXPECT_EQ(AutoBuildTeamFromExisting(longName, source, eATS_BALANCED), static_cast<int>(DB_OK));
    const tFETeam* t = teams->GetTeam(1);
    EXPECT_EQ(std::string(t->name), std::string(longName, 31));
    EXPECT_EQ(std::string(t->city), std::string(longName, 31));
    EXPECT_EQ(std::string(t->fullName), std::string(longName, 31));
    EXPECT_STREQ(t->abbr, "Sai");
}

TEST_F(CustomTeamsTest, ThePeopleAreCopiedUnderNewUidsAndTheLineUpFollowsThem)
{
    unsigned source = NewTeam("Halifax");
    std::vector<uint16_t> old = FillRoster(source, FullRoster());
    // Copied by value, so that the comparison uses the source line-up as it was before the build.
    tFELineup before = *lineups->GetLineup(source);
    ASSERT_EQ(AutoBuildTeamFromExisting("Copy", source, eATS_DEFENSIVE), static_cast<int>(DB_OK));

    std::vector<uint16_t> copies;
    // Copies are expected in the same slots as their originals. That makes old and copies parallel
    // lists, which the mapping below relies on.
    for (int slot = 0; slot < 23; ++slot) {
        const tFEPlayer* src = InSlot(source, slot);
        const tFEPlayer* copy = InSlot(1, slot);
        ASSERT_NE(copy, nullptr) << slot;
        EXPECT_NE(copy->uid, src->uid);
        EXPECT_GE(copy->uid, CREATED_PLAYER_UID);
        EXPECT_STREQ(copy->lastName, src->lastName);
        EXPECT_EQ(copy->position, src->position);
        copies.push_back(copy->uid);
    }
    // Every line-up entry is the copy of the player the source listed there.
    const tFELineup& after = *lineups->GetLineup(1);
    // Finds the slot of a source player and returns the copy in that slot. A uid that is not in
    // the source roster comes back unchanged.
    auto mapped = [&](uint16_t uid) -> uint16_t {
        for (size_t i = 0; i < old.size(); ++i)
            if (old[i] == uid)
                return copies[i];
        return uid;
    };
    for (int l = 0; l < 4; ++l)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(after.forwards[l].skaters[k], mapped(before.forwards[l].skaters[k]));
    for (int d = 0; d < 3; ++d)
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(after.defense[d].skaters[k], mapped(before.defense[d].skaters[k]));
    // FillRoster lists the first goalie, who is in slot 0, so his copy must be the new goalie.
    EXPECT_EQ(after.goalie, copies[0]);
    // The source keeps its own.
    EXPECT_EQ(lineups->GetLineup(source)->goalie, old[0]);
}

TEST_F(CustomTeamsTest, TheBalancedStyleRestylesTwelveForwardsSixDefenceAndTwoGoalies)
{
    unsigned source = NewTeam("Halifax");
    FillRoster(source, FullRoster());
    ASSERT_EQ(AutoBuildTeamFromExisting("Mix", source, eATS_BALANCED), static_cast<int>(DB_OK));

    // Styles in roster order (forwards in slots 2 to 15, defence 16 to 22).
    const int forwardStyles[12] = {3, 2, 2, 4, 8, 6, 6, 5, 1, 1, 0, 0};
    // One entry for each restyled defenceman, in slots 16 to 21. Slot 22 holds the seventh, who is
    // left over.
    const int defenseStyles[6] = {3, 4, 8, 5, 7, 7};
    const int goalieStyles[2] = {5, 1};
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(InSlot(1, i)->playStyle, goalieStyles[i]) << "goalie " << i;
    // Twelve of the fourteen forwards are restyled, slots 2 to 13, which leaves slots 14 and 15 as
    // they were copied.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(InSlot(1, 2 + i)->playStyle, forwardStyles[i]) << "forward " << i;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(InSlot(1, 16 + i)->playStyle, defenseStyles[i]) << "defenceman " << i;

    // A restyled player's ratings come from his style and size; the ones
    // left over keep the ratings and style they were copied with.
    for (int slot : {2, 16, 0}) {
        // The expected ratings are built from the source player: he is given the copy's new style,
        // then the base attributes and the overall are calculated in that order. Slots 2, 16 and 0
        // cover a forward, a defenceman and a goalie.
        tFEPlayer expected = *InSlot(source, slot);
        expected.playStyle = InSlot(1, slot)->playStyle;
        cDBPlayers::CalcBaseAttributes(&expected, expected.heightIn, expected.weightLbs);
        cDBPlayers::CalcOverall(&expected);
        EXPECT_EQ(InSlot(1, slot)->speed[0], expected.speed[0]) << slot;
        EXPECT_EQ(InSlot(1, slot)->checking[0], expected.checking[0]) << slot;
        EXPECT_EQ(InSlot(1, slot)->overall, expected.overall) << slot;
    }
    for (int slot : {14, 15, 22}) {
        // These are the players beyond the twelve forwards and six defencemen, so they still have
        // the style 7 from FillRoster.
        EXPECT_EQ(InSlot(1, slot)->playStyle, 7) << slot;
        EXPECT_EQ(InSlot(1, slot)->speed[0], InSlot(source, slot)->speed[0]) << slot;
        EXPECT_EQ(InSlot(1, slot)->overall, InSlot(source, slot)->overall) << slot;
    }
}

TEST_F(CustomTeamsTest, AFullTeamTableBuildsNothing)
{
    unsigned source = NewTeam("Halifax");
    FillRoster(source, {eGOALIE, eCENTER});
    while (teams->mCustomTeamCount < DB_CUSTOM_TEAMS)
        NewTeam("Filler");
    // The count is taken once the table is full. It must not change, so the build has to fail
    // before it copies any player, or copies without a team would be left behind.
    int createdBefore = players->mCustomPlayerCount;
    EXPECT_EQ(AutoBuildTeamFromExisting("Extra", source, eATS_BALANCED), static_cast<int>(DB_TEAM_TABLE_FULL));
    EXPECT_EQ(players->mCustomPlayerCount, createdBefore);
}

TEST_F(CustomTeamsTest, APlayerThatFindsNoRosterPlaceStopsTheBuilding)
{
    unsigned source = NewTeam("Halifax");
    // A third goalie in a skater slot has no goalie place on the new roster.
    FillRoster(source, {eGOALIE, eGOALIE, eCENTER, eGOALIE, eWING});
    // The copying goes slot by slot and ends at the first failure instead of skipping it. Slots 0
    // to 2 are already filled by then, and the team with its first players stays in the table.
    EXPECT_EQ(AutoBuildTeamFromExisting("Goalies", source, eATS_BALANCED), static_cast<int>(DB_ROSTER_SLOTS_FULL));
    EXPECT_NE(InSlot(1, 2), nullptr);
    EXPECT_EQ(InSlot(1, 3), nullptr);  // the wing after the third goalie never came
}

TEST_F(CustomTeamsTest, AFullPlayerTableStillBuildsTheTeamAndReportsIt)
{
    unsigned source = NewTeam("Halifax");
    FillRoster(source, {eGOALIE, eGOALIE, eCENTER, eWING, eDEFENSE});
    // Leave room for two copies.
    while (players->mCustomPlayerCount < cDBPlayers::NUM_CREATED_PLAYERS - 2)
        Put(0, -1, eCENTER, 40);
    // Only two of the five source players can be copied, so the goalies in slots 0 and 1 arrive
    // and the centre in slot 2 does not. The team exists all the same, and the result code is the
    // one sign that it is incomplete.
    EXPECT_EQ(AutoBuildTeamFromExisting("Short", source, eATS_OFFENSIVE), static_cast<int>(DB_PLAYER_TABLE_FULL));
    EXPECT_EQ(teams->mCustomTeamCount, 2u);
    EXPECT_NE(InSlot(1, 0), nullptr);
    EXPECT_NE(InSlot(1, 1), nullptr);
    EXPECT_EQ(InSlot(1, 2), nullptr);
}

TEST_F(CustomTeamsTest, ACreatedTeamGetsItsCaptainLineAndLineUp)
{
    unsigned team = NewTeam("Moncton");
    std::vector<int> positions = {eGOALIE, eGOALIE, eCENTER, eWING, eWING, eDEFENSE, eDEFENSE, eCENTER};
    for (size_t slot = 0; slot < positions.size(); ++slot) {
        Put(team, static_cast<int>(slot), positions[slot], 60 + static_cast<int>(slot));
        rosters->GetRoster(team)->jerseys[slot] = 51;  // all the same: renumbered
    }
    // Taken by value, because InitializeCreatedTeam changes the captain's ratings in place.
    tFEPlayer before = *InSlot(team, 2);

    InitializeCreatedTeam(team);
    EXPECT_EQ(teams->GetTeam(static_cast<int>(team))->attributes, TEAM_ATTRIBUTES_CREATED);
    tFERoster* roster = rosters->GetRoster(team);
    // In this roster slot 2 is the first skater after the two goalies. Becoming captain raises his
    // speed by 5, which is measured against the copy taken before the call.
    EXPECT_EQ(roster->captainIndex, 2u);
    EXPECT_EQ(InSlot(team, 2)->speed[0], before.speed[0] + 5);
    // Compares each pair of players once, so no two of the eight may share a number.
    for (int i = 0; i < 8; ++i)
        for (int j = i + 1; j < 8; ++j)
            EXPECT_NE(roster->jerseys[i], roster->jerseys[j]) << i << " " << j;
    // From 51 the new numbers are looked for downward, two at a time.
    for (int i = 0; i < 8; ++i) {
        // With no number skipped, eight players going down by two from 51 would get 51, 49 and so
        // on to 37. The test checks just the upper bound and that the numbers stay odd.
        EXPECT_LE(roster->jerseys[i], 51) << i;
        EXPECT_EQ(roster->jerseys[i] % 2, 1) << i;
    }

    // Six skaters cannot fill a whole line-up, so one line is repeated: players 0 to 2 form all
    // four forward lines, and players 3 and 4 all three defence pairs.
    const tFELine* line = lines->GetLine(team);
    const tFELineup* lineup = lineups->GetLineup(team);
    // Without a goalie the line would be unfilled, and comparing it with an equally empty line-up
    // would prove nothing.
    ASSERT_NE(line->goalie, 0xFFFF);
    for (int l = 0; l < 4; ++l)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(lineup->forwards[l].skaters[k], line->players[k]);
    for (int d = 0; d < 3; ++d) {
        EXPECT_EQ(lineup->defense[d].skaters[0], line->players[3]);
        EXPECT_EQ(lineup->defense[d].skaters[1], line->players[4]);
    }
    EXPECT_EQ(lineup->goalie, line->goalie);
}

TEST_F(CustomTeamsTest, ASeasonCopyRaisesWeakRatingsAndRemapsTheLineUp)
{
    unsigned source = NewTeam("Halifax");
    std::vector<uint16_t> old = FillRoster(source, {eGOALIE, eGOALIE, eCENTER, eWING, eDEFENSE});
    tFEPlayer* weak = InSlot(source, 3);
    // The values lie on both sides of the floor of 30: 12, 29 and 0 are raised to it, while 31 is
    // kept.
    weak->speed[0] = 12;
    weak->passing[0] = 29;
    weak->checking[0] = 31;
    weak->aggressive[0] = 0;
    // Shooting is not raised for this wing, so the 5 must come through unchanged.
    weak->shooting[0] = 5;
    // The list names the player for each roster slot, and an entry of 0xFFFF leaves that slot of
    // the season team empty.
    unsigned short ids[23];
    for (int i = 0; i < 23; ++i)
        ids[i] = rosters->GetRoster(source)->players[i];
    ids[1] = 0xFFFF;  // the second goalie stays at home

    tFETeam t = *teams->GetTeam(static_cast<int>(source));
    EXPECT_EQ(CreateSeasonTeam(&t, ids, lineups->GetLineup(source)), 0);
    ASSERT_EQ(teams->mSeasonCustomTeamCount, 1u);
    // Season teams are numbered after all the custom slots, not after the custom teams in use. The
    // index is DB_CUSTOM_TEAMS even though only one custom team exists.
    unsigned n = DB_CUSTOM_TEAMS;  // the first season team with no default teams
    ASSERT_NE(teams->GetTeam(static_cast<int>(n)), nullptr);

    const tFERoster* roster = rosters->GetRoster(n);
    EXPECT_EQ(roster->players[1], 0xFFFF);
    const tFEPlayer* copy = InSlot(n, 3);
    ASSERT_NE(copy, nullptr);
    // Season copies have uids from SEASON_COPY_PLAYER_UID upward, so the copy is a player of its
    // own and not the original.
    EXPECT_GE(copy->uid, SEASON_COPY_PLAYER_UID);
    EXPECT_EQ(copy->speed[0], 30);
    EXPECT_EQ(copy->passing[0], 30);
    EXPECT_EQ(copy->checking[0], 31);
    EXPECT_EQ(copy->aggressive[0], 30);
    EXPECT_EQ(copy->shooting[0], 5);
    EXPECT_EQ(roster->jerseys[3], copy->jerseyNum);
    // The original is not touched.
    EXPECT_EQ(InSlot(source, 3)->speed[0], 12);

    const tFELineup* lineup = lineups->GetLineup(n);
    EXPECT_EQ(lineup->goalie, InSlot(n, 0)->uid);
    // The wing in slot 3 was the second forward FillRoster placed, after the centre in slot 2, so
    // he is found at place 1 of the first line.
    EXPECT_EQ(lineup->forwards[0].skaters[1], copy->uid);
    EXPECT_NE(lineup->forwards[0].skaters[1], old[3]);
}

TEST_F(CustomTeamsTest, DeletingACustomTeamReindexesTheLaterStoriesAndMovesTheMatch)
{
    unsigned a = NewTeam("Alpha");
    unsigned b = NewTeam("Bravo");
    unsigned c = NewTeam("Charlie");
    // Each new team has brought a story with it. Stories and custom teams share their order, which
    // is why index c finds Charlie's story.
    ASSERT_EQ(stories->mFranchiseCount, 3);
    std::vector<uint16_t> bPlayers = FillRoster(b, {eGOALIE, eCENTER});
    FillRoster(c, {eGOALIE, eWING});
    // Charlie's story games name its old index. With no default teams every
    // index is a custom one, so the re-indexing takes the away side.
    tFEStory* story = stories->GetStory(c);
    story->schedule.mDefaultGamesCount = 2;
    story->schedule.mGamesDB[0].homeTeam = 2;
    story->schedule.mGamesDB[0].awayTeam = 2;
    story->schedule.mGamesDB[1].homeTeam = 2;
    story->schedule.mGamesDB[1].awayTeam = 2;
    // A recognisable value that shows, after the deletion, that the story at index 1 is Charlie's
    // and not a fresh one.
    story->difficulty = 7;

    // The match must exist before DeleteTeam runs, since the deletion also changes the teams of
    // the match. TearDown deletes it.
    game = new cDBGame;
    game->mGameTeams[eHOME] = b;
    game->mGameTeams[eAWAY] = a;

    EXPECT_EQ(DeleteTeam(static_cast<int>(b)), 0);
    EXPECT_EQ(teams->mCustomTeamCount, 2u);
    // The later teams close the gap, so Charlie moves from index 2 to index 1 and indices kept
    // from before the deletion are out of date.
    EXPECT_STREQ(teams->GetTeam(1)->city, "Charlie");
    // Bravo's created players went with it.
    EXPECT_EQ(players->GetPlayer(static_cast<int>(players->GetPlayerIndex(bPlayers[0]))), nullptr);
    // Charlie's story moved down with its team and plays as team 1 now.
    ASSERT_EQ(stories->mFranchiseCount, 2);
    const tFEStory* moved = stories->GetStory(1);
    EXPECT_EQ(moved->difficulty, 7);
    EXPECT_EQ(moved->schedule.mGamesDB[0].awayTeam, 1u);
    EXPECT_EQ(moved->schedule.mGamesDB[1].awayTeam, 1u);
    // Both sides of the match now name league teams, and the exhibition
    // teams are those.
    EXPECT_LT(game->mGameTeams[eHOME], 30u);
    EXPECT_LT(game->mGameTeams[eAWAY], 30u);
    EXPECT_EQ(game->mExhibitionTeams[eHOME], game->mGameTeams[eHOME]);
    EXPECT_EQ(game->mExhibitionTeams[eAWAY], game->mGameTeams[eAWAY]);
    // A team index that is not a custom team deletes nothing.
    EXPECT_EQ(DeleteTeam(5), 0);
    // The call returned 0 just as the real deletion did, so only the team count shows that nothing
    // was removed.
    EXPECT_EQ(teams->mCustomTeamCount, 2u);
}

TEST_F(CustomTeamsTest, DeletingTheSeasonTeamsTakesTheirCopiesWithThem)
{
    unsigned source = NewTeam("Halifax");
    FillRoster(source, {eGOALIE, eGOALIE, eCENTER});
    unsigned short ids[23];
    // Only the first three slots hold players; the other entries are empty, so each season team
    // copies three.
    for (int i = 0; i < 23; ++i)
        ids[i] = rosters->GetRoster(source)->players[i];
    tFETeam t = *teams->GetTeam(static_cast<int>(source));
    CreateSeasonTeam(&t, ids, lineups->GetLineup(source));
    CreateSeasonTeam(&t, ids, lineups->GetLineup(source));
    ASSERT_EQ(teams->mSeasonCustomTeamCount, 2u);
    int created = players->mCustomPlayerCount;
    // Season copies count in the same total as other created players: three originals and two
    // teams of three copies make nine.
    ASSERT_EQ(created, 3 + 6);

    DeleteCustomSeasonTeams();
    EXPECT_EQ(teams->mSeasonCustomTeamCount, 0u);
    EXPECT_EQ(rosters->mSeasonCustomRosterCount, 0);
    EXPECT_EQ(lineups->mCustomSeasonLineupCount, 0u);
    // Of the nine created players the six copies are gone and the three originals remain, as the
    // check on the source roster confirms.
    EXPECT_EQ(players->mCustomPlayerCount, 3);
    EXPECT_NE(InSlot(source, 2), nullptr);
    // The first season roster is emptied as well, so no slot still names a deleted copy when the
    // index is used again.
    EXPECT_EQ(rosters->GetRoster(DB_CUSTOM_TEAMS)->players[0], 0xFFFF);
}

}  // namespace
