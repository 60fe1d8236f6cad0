// The team table: the file record, what loading sets, the custom and season
// areas, and the ratings derived from line-ups and rosters.
#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBSeasonTypes.h"
#include "Global/src/db/DBTeams.h"
#include "tests/Global/db/players_files.h"
#include "tests/Global/db/teams_support.h"

namespace {

// A team record written byte by byte at the offsets of the format.
Bytes TeamRecord(uint32_t id, const char* city, uint8_t division, int8_t hotSpotX, uint8_t check)
{
    // Starting from zeros ends the short texts: the city has 32 bytes from 4, the name starts at
    // 36 and the abbreviation at 108. Fields not set here read as zero.
    Bytes b(216, 0);
    b[0] = static_cast<uint8_t>(id);
    // Two of the id's bytes are written, which is enough for the ids used below.
    b[1] = static_cast<uint8_t>(id >> 8);
    std::memcpy(&b[4], city, std::strlen(city));
    std::memcpy(&b[36], "Nicks", 5);
    std::memcpy(&b[108], "ABC", 3);
    b[184] = division;
    b[185] = 3;                                // numUniforms
    b[186] = static_cast<uint8_t>(hotSpotX);  // hotSpotX
    b[187] = 0xFE;                             // hotSpotY -2
    b[196] = 77;                               // established
    b[200] = check;
    b[201] = 66;   // deke
    // The values of 99 are placeholders that no test expects to survive loading, so one left in
    // the table shows that the load step missed it.
    b[206] = 99;   // nicknameID, replaced at load
    b[208] = 99;   // stadiumIndex, replaced at load
    b[209] = 99;   // teamLogoIndex, replaced at load
    b[210] = 0x34;  // attributes 0x1234, cleared at load
    b[211] = 0x12;
    b[215] = 0x9C;  // overall -100
    return b;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(TeamRecord, ReadsTheFieldsAtTheirOffsetsAndWritesTheSameBytes)
{
    // The id needs both of its bytes and the hot spot and overall include negative values, which
    // tests the byte order and the signs.
    Bytes b = TeamRecord(0x0102, "Lakeview", 4, 11, 80);
    tFETeam t;
    ReadFETeam(b.data(), &t);
    EXPECT_EQ(t.id, 0x0102u);
    EXPECT_STREQ(t.city, "Lakeview");
    EXPECT_STREQ(t.name, "Nicks");
    EXPECT_STREQ(t.abbr, "ABC");
    EXPECT_EQ(t.division, 4);
    EXPECT_EQ(t.numUniforms, 3);
    EXPECT_EQ(t.hotSpotX, 11);
    EXPECT_EQ(t.hotSpotY, -2);
    EXPECT_EQ(t.established, 77);
    EXPECT_EQ(t.check, 80);
    EXPECT_EQ(t.deke, 66);
    // Reading a single record keeps the attributes as stored. Clearing them is the work of the
    // table's loading, tested further down.
    EXPECT_EQ(t.attributes, 0x1234);
    EXPECT_EQ(t.overall, -100);
    Bytes again(216);
    WriteFETeam(t, again.data());
    EXPECT_EQ(again, b);
}

class TeamsFileTest : public dbtest::DBFilesTest {};

TEST_F(TeamsFileTest, LoadingNumbersEachDefaultTeamAndShiftsItsHotSpot)
{
    // The file is 2 x 216 + 100 = 532 bytes, which holds two whole records.
    Put("fe\\teams.db", Concat({TeamRecord(7, "Alpha", 1, 10, 50), TeamRecord(8, "Beta", 2, 0, 60),
                                Bytes(100, 0xAB)}));  // a partial record is not counted
    Mount();
    cDBTeams teams("fe\\teams.db", nullptr, nullptr);
    ASSERT_EQ(teams.mDefaultTeamCount, 2u);
    for (int i = 0; i < 2; ++i) {
        tFETeam* t = teams.GetTeam(i);
        ASSERT_NE(t, nullptr);
        // The loaded index replaces the 99 of the record, and the stadium goes through the remap
        // table instead of taking the index itself.
        EXPECT_EQ(t->nicknameID, i);
        EXPECT_EQ(t->teamLogoIndex, i);
        EXPECT_EQ(t->stadiumIndex, gHomeStadiumRemap[i]);
        EXPECT_EQ(t->attributes, 0);
    }
    // Loading takes 8 off the horizontal hot spot: 10 becomes 2, and 0 becomes -8, so the field
    // must stay signed.
    EXPECT_EQ(teams.GetTeam(0)->hotSpotX, 2);
    EXPECT_EQ(teams.GetTeam(1)->hotSpotX, -8);
    EXPECT_EQ(teams.GetTeam(2), nullptr);
    EXPECT_EQ(teams.GetTeam(-1), nullptr);
}

TEST_F(TeamsFileTest, MissingFileGivesAnEmptyTableWithItsSpareRoom)
{
    Mount();
    cDBTeams teams("fe\\teams.db", nullptr, nullptr);
    EXPECT_EQ(teams.mDefaultTeamCount, 0u);
    // The spare room is 16 custom places followed by 16 season places. It counts towards the table
    // size but GetTeam gives null until a place is in use.
    EXPECT_EQ(teams.GetTableSize(), 32u);
    EXPECT_EQ(teams.GetTeam(0), nullptr);
}

TEST_F(TeamsFileTest, DamagedRecordsAreMendedNotTrusted)
{
    Bytes bad = TeamRecord(1, "Gamma", 9, 0, 50);
    // The fill covers the whole city field and stops where the name begins. After loading, its
    // last byte must be the terminator, which leaves 31 letters. The division 9 is out of range
    // and falls back to 0.
    std::memset(&bad[4], 'x', 32);  // city without its terminator
    Put("fe\\teams.db", bad);
    Mount();
    cDBTeams teams("fe\\teams.db", nullptr, nullptr);
    ASSERT_EQ(teams.mDefaultTeamCount, 1u);
    EXPECT_EQ(teams.GetTeam(0)->division, 0);
    EXPECT_EQ(std::strlen(teams.GetTeam(0)->city), 31u);
}

// ---------------------------------------------------------------------------

class TeamsAreaTest : public dbtest::SmallLeagueTest {
protected:
    void SetUp() override
    {
        SmallLeagueTest::SetUp();
        // The team table is given the base fixture's players and rosters, so it is created after
        // them and deleted before them.
        teams = new cDBTeams(dbtest::kNoTable, players, rosters);
    }
    void TearDown() override
    {
        delete teams;
        SmallLeagueTest::TearDown();
    }
    static tFETeam Named(const char* city)
    {
        tFETeam t;
        std::memset(&t, 0, sizeof t);
        // Copying one byte less than the field leaves the last zero from the memset as the
        // terminator.
        std::strncpy(t.city, city, sizeof t.city - 1);
        return t;
    }
    cDBTeams* teams = nullptr;
};

TEST_F(TeamsAreaTest, SixteenCustomTeamsFitAndTheSeventeenthIsRefused)
{
    for (int i = 0; i < 16; ++i) {
        tFETeam t = Named("Custom");
        // The id tells the otherwise equal teams apart, so that the check on index 15 proves which
        // one was stored there.
        t.id = static_cast<uint32_t>(i);
        ASSERT_EQ(teams->CreateTeam(&t), static_cast<int>(DB_OK));
    }
    tFETeam extra = Named("Extra");
    // CreateTeam returns a signed int while the error code is unsigned, so the result is cast
    // before they are compared.
    EXPECT_EQ(static_cast<uint32_t>(teams->CreateTeam(&extra)), DB_TEAM_TABLE_FULL);
    EXPECT_EQ(teams->mCustomTeamCount, 16u);
    // Creating a team also creates its custom roster, and the refused team must not leave one
    // behind. The two counts have to stay equal, since a team and its roster share an index.
    EXPECT_EQ(rosters->mCustomRosterCount, 16);
    EXPECT_EQ(teams->GetTeam(15)->id, 15u);
    EXPECT_EQ(teams->GetTeam(16), nullptr);  // the season area is empty
}

TEST_F(TeamsAreaTest, DeletingMovesTheLaterTeamsDown)
{
    const char* names[] = {"A", "B", "C"};
    for (const char* n : names) {
        tFETeam t = Named(n);
        teams->CreateTeam(&t);
    }
    teams->DeleteTeam(0);
    EXPECT_EQ(teams->mCustomTeamCount, 2u);
    EXPECT_STREQ(teams->GetTeam(0)->city, "B");
    EXPECT_STREQ(teams->GetTeam(1)->city, "C");
    // Two teams are left, so index 2 is past the count and gives null.
    EXPECT_EQ(teams->GetTeam(2), nullptr);
}

TEST_F(TeamsAreaTest, SeasonTeamsLiveBehindTheCustomArea)
{
    tFETeam t = Named("Season");
    tFELineup lineup = EmptyLineup();
    ASSERT_EQ(teams->LoadSeasonTeam(&t, nullptr, nullptr, &lineup), static_cast<int>(DB_OK));
    // Index 15 is the last custom place and no custom team exists, so it is null although a season
    // team sits right behind it.
    EXPECT_EQ(teams->GetTeam(15), nullptr);
    ASSERT_NE(teams->GetTeam(16), nullptr);
    EXPECT_STREQ(teams->GetTeam(16)->city, "Season");
    // The index counts from the start of the season area, so 0 removes table entry 16.
    teams->DeleteSeasonTeam(0);
    EXPECT_EQ(teams->GetTeam(16), nullptr);
}

// ---------------------------------------------------------------------------

class TeamRatingsTest : public TeamsAreaTest {
protected:
    static constexpr unsigned TEAM = 3;
    void SetUp() override
    {
        TeamsAreaTest::SetUp();
        lineups = new cDBLineups(dbtest::kNoTable);
    }
    void TearDown() override
    {
        // Some tests delete the line-ups early and set the pointer to null, and deleting null here
        // does nothing.
        delete lineups;
        TeamsAreaTest::TearDown();
    }
    // A full line-up: forwards of line l rated fwd[l], defence pair d rated
    // def[d], the goalie goalieOverall.
    void FullLineup(const int fwd[4], const int def[3], int goalieOverall, bool goalieOnRoster = true)
    {
        tFELineup& l = lineups->mLineupDB[TEAM];
        // Forwards fill slots 2 to 13 and defencemen 14 to 19. Each skater has one value for
        // overall, speed, passing, shooting and checking, which lets the tests below expect the
        // same average for several team ratings.
        int slot = 2;
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 3; ++k)
                l.forwards[i].skaters[k] = Put(TEAM, slot++, k == 0 ? eCENTER : eWING, fwd[i], fwd[i], fwd[i], fwd[i], fwd[i]);
        for (int d = 0; d < 3; ++d)
            for (int k = 0; k < 2; ++k)
                l.defense[d].skaters[k] = Put(TEAM, slot++, eDEFENSE, def[d], def[d], def[d], def[d], def[d]);
        // Slot -1 creates the goalie without putting him on the roster, so the line-up names a
        // player the team does not have.
        l.goalie = Put(TEAM, goalieOnRoster ? 0 : -1, eGOALIE, goalieOverall);
    }
    tFETeam& Team() { return teams->mTeamDB[TEAM]; }
    cDBLineups* lineups = nullptr;
};

TEST_F(TeamRatingsTest, LineupWeighsTheTopLinesAndTheFourthNotAtAll)
{
    const int fwd[4] = {80, 60, 40, 10};
    const int def[3] = {70, 50, 30};
    FullLineup(fwd, def, 90);
    teams->CalcOneTeamAttributes(TEAM);
    // Skater weights: 3 x (4 + 2 + 1 + 0) + 2 x (4 + 2 + 1) = 35.
    unsigned skaterSum = 3 * (4 * 80 + 2 * 60 + 1 * 40) + 2 * (4 * 70 + 2 * 50 + 1 * 30);
    // The sum is 3 x 480 + 2 x 410 = 2260, and dividing by 35 in whole numbers gives 64. Offence
    // and defence are averages of ratings that are all 64, so they come out the same.
    unsigned skater = skaterSum / 35;
    EXPECT_EQ(Team().passing, skater);
    EXPECT_EQ(Team().shooting, skater);
    EXPECT_EQ(Team().offense, static_cast<int8_t>(skater));
    EXPECT_EQ(Team().defense, static_cast<int8_t>(skater));
    EXPECT_EQ(Team().goalie, 90);
    // The goalie weighs 4, as much as one skater of the top line: (2260 + 360) / 39 gives 67.
    EXPECT_EQ(Team().overall, static_cast<int8_t>((skaterSum + 4 * 90) / 39));
}

TEST_F(TeamRatingsTest, FourthLineChangesNothing)
{
    const int low[4] = {80, 60, 40, 10};
    const int high[4] = {80, 60, 40, 99};
    const int def[3] = {70, 50, 30};
    FullLineup(low, def, 90);
    teams->CalcOneTeamAttributes(TEAM);
    tFETeam before = Team();
    // The players are changed in place through their uids, so the line-up and roster stay as they
    // were and just the ratings differ.
    for (uint16_t uid : lineups->mLineupDB[TEAM].forwards[3].skaters) {
        tFEPlayer* p = ByUid(uid);
        p->overall = p->speed[0] = p->passing[0] = p->shooting[0] = p->checking[0] = static_cast<uint8_t>(high[3]);
    }
    teams->CalcOneTeamAttributes(TEAM);
    // The whole record is compared, so a fourth line that leaked into any rating would show, not
    // just in overall.
    EXPECT_EQ(std::memcmp(&before, &Team(), sizeof before), 0);
}

TEST_F(TeamRatingsTest, LineupWithoutItsGoalieAddsTheWholeRosterOnTop)
{
    const int fwd[4] = {60, 60, 60, 60};
    const int def[3] = {60, 60, 60};
    FullLineup(fwd, def, 90, false);  // the goalie is on no roster slot
    tFELineup& l = lineups->mLineupDB[TEAM];
    // With the place emptied, no goalie comes from the line-up, and the one at 40 on the roster
    // sets the goalie rating.
    l.goalie = 0xFFFF;
    Put(TEAM, 0, eGOALIE, 40);
    teams->CalcOneTeamAttributes(TEAM);
    // Line-up: 35 skater weight at 60; roster: 18 skaters at 60 and the
    // goalie at 40, each once.
    EXPECT_EQ(Team().passing, 60);
    EXPECT_EQ(Team().goalie, 40);
    // The weights add up to 35 + 19 = 54 and the sum to 2100 + 1080 + 40 = 3220, which gives 59.
    // Counting the line-up alone would give 60.
    EXPECT_EQ(Team().overall, static_cast<int8_t>((35 * 60 + 18 * 60 + 40) / (35 + 19)));
}

TEST_F(TeamRatingsTest, WithoutLineupsTheRosterCountsEachPlayerOnce)
{
    // With no line-up table the ratings come from the roster alone. The pointer must become null
    // so that TearDown does not delete the table twice.
    delete lineups;
    lineups = nullptr;
    Put(TEAM, 0, eGOALIE, 70);
    Put(TEAM, 1, eGOALIE, 50);
    Put(TEAM, 2, eCENTER, 80, 90, 70, 60, 40);
    Put(TEAM, 3, eDEFENSE, 60, 50, 30, 20, 80);
    teams->CalcOneTeamAttributes(TEAM);
    // Both goalies on the roster are averaged, (70 + 50) / 2, not just the one in slot 0.
    EXPECT_EQ(Team().goalie, 60);
    EXPECT_EQ(Team().passing, 50);   // (70 + 30) / 2
    EXPECT_EQ(Team().shooting, 40);  // (60 + 20) / 2
    // Offence is the mean of speed, passing and shooting, here 160 / 3 = 53. Defence below is the
    // mean of checking and speed, 130 / 2 = 65.
    EXPECT_EQ(Team().offense, (70 + 50 + 40) / 3);  // speed (90 + 50) / 2 = 70
    EXPECT_EQ(Team().defense, (60 + 70) / 2);       // check (40 + 80) / 2 = 60
    // Goalies and skaters have equal weight here: 260 / 4 = 65.
    EXPECT_EQ(Team().overall, (70 + 50 + 80 + 60) / 4);
}

TEST_F(TeamRatingsTest, GoaliesAloneLeaveTheRatingsAlone)
{
    Put(TEAM, 0, eGOALIE, 70);
    Put(TEAM, 1, eGOALIE, 50);
    // Values that no calculation from this roster would give. Without a skater nothing is written,
    // not even the goalie rating, which would otherwise become 60.
    Team().overall = 33;
    Team().goalie = 22;
    teams->CalcOneTeamAttributes(TEAM);
    EXPECT_EQ(Team().overall, 33);
    EXPECT_EQ(Team().goalie, 22);
}

TEST_F(TeamRatingsTest, LeaguePlayersCountOnTheRescaledScale)
{
    // A default (league) player stored at 30 reads 50 and at 99 reads 99.
    delete lineups;
    lineups = nullptr;
    int g = Put(TEAM, 0, eGOALIE, 30);
    int s = Put(TEAM, 2, eCENTER, 99, 30, 30, 30, 30);
    // Put makes created players, whose ratings are read unscaled. Giving them low uids turns them
    // into league players, and the roster still finds them because it holds table indices. Each
    // lookup has to use the old uid, before it is overwritten.
    ByUid(static_cast<unsigned>(g))->uid = 500;
    ByUid(static_cast<unsigned>(s))->uid = 501;
    teams->CalcOneTeamAttributes(TEAM);
    EXPECT_EQ(Team().goalie, 50);
    EXPECT_EQ(Team().passing, 50);
    // The goalie's 30 counts as 50 and the centre's 99 stays 99, so the result is 74. Without
    // rescaling it would be 64.
    EXPECT_EQ(Team().overall, (50 + 99) / 2);
}

}  // namespace
