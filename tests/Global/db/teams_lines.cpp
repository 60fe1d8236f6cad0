// Default lines and line-ups: the file records, the best-player order, the
// filling of empty places, starters and spares, and the repair of a
// line-up whose players left.
#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBLines.h"
#include "Global/src/db/DBLineups.h"
#include "tests/Global/db/players_files.h"
#include "tests/Global/db/teams_support.h"

namespace {

TEST(LineRecords, ReadTheUidsInTheirOrder)
{
    // A line record is six 16-bit uids, low byte first: five skaters, then the goalie. The last
    // pair 0x10, 0x27 reads as 0x2710, which is 10000, and 0xFFFF in the fifth place marks it as
    // empty.
    const uint8_t line[12] = {1, 0, 2, 0, 3, 0, 4, 0, 0xFF, 0xFF, 0x10, 0x27};
    tFELine l;
    ReadFELine(line, &l);
    EXPECT_EQ(l.players[0], 1);
    EXPECT_EQ(l.players[3], 4);
    EXPECT_EQ(l.players[4], 0xFFFF);
    EXPECT_EQ(l.goalie, 10000);
    uint8_t again[12];
    WriteFELine(l, again);
    EXPECT_EQ(std::memcmp(again, line, 12), 0);

    // The 38 bytes are 19 uids: four forward lines of three, three defence pairs, then the goalie.
    // Uid number i is 0x0101 + i, so its value tells its place: the last forward is number 11 and
    // reads 0x010C, the first defenceman is number 12 and reads 0x010D.
    uint8_t lineup[38];
    for (int i = 0; i < 19; ++i) {
        lineup[2 * i] = static_cast<uint8_t>(i + 1);
        lineup[2 * i + 1] = 0x01;
    }
    tFELineup u;
    ReadFELineup(lineup, &u);
    EXPECT_EQ(u.forwards[0].skaters[0], 0x0101);
    EXPECT_EQ(u.forwards[3].skaters[2], 0x010C);
    EXPECT_EQ(u.defense[0].skaters[0], 0x010D);
    EXPECT_EQ(u.defense[2].skaters[1], 0x0112);
    EXPECT_EQ(u.goalie, 0x0113);
    uint8_t back[38];
    WriteFELineup(u, back);
    EXPECT_EQ(std::memcmp(back, lineup, 38), 0);
}

class LinesTest : public dbtest::SmallLeagueTest {
protected:
    static constexpr unsigned TEAM = 5;
    void SetUp() override
    {
        // The base builds the player and roster tables that the line tests fill through Put, so it
        // goes first here and last in TearDown.
        SmallLeagueTest::SetUp();
        lines = new cDBLines(dbtest::kNoTable);
    }
    void TearDown() override
    {
        delete lines;
        SmallLeagueTest::TearDown();
    }
    cDBLines* lines = nullptr;
};

TEST_F(LinesTest, BestPlayerComparesTheRatingsInTurn)
{
    tFEPlayer a = dbtest::MakePlayer(1, eWING, 50);
    tFEPlayer b = a;
    // BestPlayer answers whether the second player ranks above the first. A tie gives false, which
    // is what lets the sort below keep equal players in their slot order.
    EXPECT_FALSE(cDBLines::BestPlayer(&a, &b));  // all equal
    struct Case {
        // Each entry returns the address of one rating, so the same loop can raise any of them on
        // either player.
        uint8_t* (*field)(tFEPlayer&);
        const char* what;
    };
    const Case cases[] = {
        {[](tFEPlayer& p) { return &p.overall; }, "overall"},
        {[](tFEPlayer& p) { return &p.shooting[0]; }, "shooting"},
        {[](tFEPlayer& p) { return &p.speed[0]; }, "speed"},
        {[](tFEPlayer& p) { return &p.checking[0]; }, "checking"},
        {[](tFEPlayer& p) { return &p.aggressive[0]; }, "aggression"},
        {[](tFEPlayer& p) { return &p.passing[0]; }, "passing"},
    };
    // Ratings before k stay equal, y leads by one point at k, and x leads at everything after it.
    // With k = 1, overall is level, y has shooting 51 and x has 90 in the other four, yet y must
    // win.
    for (size_t k = 0; k < std::size(cases); ++k) {
        tFEPlayer x = a, y = a;
        *cases[k].field(y) = 51;
        // Every later criterion favours x, but the earlier difference decides.
        for (size_t j = k + 1; j < std::size(cases); ++j)
            *cases[j].field(x) = 90;
        EXPECT_TRUE(cDBLines::BestPlayer(&x, &y)) << cases[k].what;
        EXPECT_FALSE(cDBLines::BestPlayer(&y, &x)) << cases[k].what;
    }
}

TEST_F(LinesTest, SortListsSkaterSlotsBestFirstAndKeepsEqualsInOrder)
{
    Put(TEAM, 2, eWING, 50);
    Put(TEAM, 3, eCENTER, 70);
    Put(TEAM, 4, eDEFENSE, 50);  // equal to slot 2 in everything
    // The result holds roster slot numbers, not uids. Slots 0 and 1 are left out, so the 21
    // entries stand for slots 2 to 22.
    unsigned short order[21];
    lines->SortBestPlayers(TEAM, order);
    EXPECT_EQ(order[0], 3);
    EXPECT_EQ(order[1], 2);
    EXPECT_EQ(order[2], 4);
    EXPECT_EQ(order[3], 5);  // empty slots stay where they were

    Put(TEAM, 5, eWING, 60);
    lines->SortBestPlayers(TEAM, order);
    // The wing in slot 5 has 60, which puts him behind the 70 in slot 3 and ahead of the two
    // players at 50.
    EXPECT_EQ(order[0], 3);
    EXPECT_EQ(order[1], 5);
}

TEST_F(LinesTest, DefaultLineFillsOnlyTheEmptyPlacesWithUnusedSkaters)
{
    uint16_t goalie = Put(TEAM, 0, eGOALIE, 60);
    uint16_t best = Put(TEAM, 2, eWING, 90);
    uint16_t second = Put(TEAM, 3, eCENTER, 80);
    uint16_t third = Put(TEAM, 4, eDEFENSE, 70);
    uint16_t fourth = Put(TEAM, 6, eWING, 65);
    uint16_t fifth = Put(TEAM, 7, eWING, 10);
    tFELine& line = lines->mLineDB[TEAM];
    // The second best skater is placed by hand, so the remaining places must go to 90, 70, 65 and
    // 10 in that order. A filling that ignored the places already taken would repeat him in place
    // 1.
    line.players[0] = second;  // already chosen: not chosen again
    lines->SetDefaultLine(TEAM);
    EXPECT_EQ(line.players[0], second);
    EXPECT_EQ(line.players[1], best);
    EXPECT_EQ(line.players[2], third);
    EXPECT_EQ(line.players[3], fourth);
    EXPECT_EQ(line.players[4], fifth);
    EXPECT_EQ(line.goalie, goalie);
}

TEST_F(LinesTest, DefaultLineWithoutAGoalieInSlotZeroStaysEmpty)
{
    // The goalie sits in slot 1 and slot 0 is empty; the default line does not look further for
    // one.
    Put(TEAM, 1, eGOALIE, 60);
    Put(TEAM, 2, eWING, 90);
    lines->SetDefaultLine(TEAM);
    EXPECT_EQ(lines->mLineDB[TEAM].goalie, 0xFFFF);
    // The single skater goes to place 0, and the places after it keep the empty mark instead of
    // repeating him.
    EXPECT_EQ(lines->mLineDB[TEAM].players[1], 0xFFFF);  // one skater for five places
}

TEST_F(LinesTest, DeletingACustomLineClearsTheFreedLast)
{
    // The table has no default lines, so custom lines begin at index 0 and CreateLine returns the
    // count after each addition.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lines->CreateLine(nullptr), i + 1);
    lines->mLineDB[0].goalie = 100;
    lines->mLineDB[1].goalie = 101;
    lines->mLineDB[2].goalie = 102;
    // Goalies 101 and 102 move down one place. Without clearing index 2 afterwards, 102 would
    // stand there twice.
    lines->DeleteLine(0);
    EXPECT_EQ(lines->mCustomLineCount, 2u);
    EXPECT_EQ(lines->mLineDB[0].goalie, 101);
    EXPECT_EQ(lines->mLineDB[1].goalie, 102);
    EXPECT_EQ(lines->mLineDB[2].goalie, 0xFFFF);
}

// ---------------------------------------------------------------------------

class LineupsTest : public dbtest::SmallLeagueTest {
protected:
    static constexpr unsigned TEAM = 4;
    void SetUp() override
    {
        SmallLeagueTest::SetUp();
        lineups = new cDBLineups(dbtest::kNoTable);
    }
    void TearDown() override
    {
        delete lineups;
        SmallLeagueTest::TearDown();
    }
    tFELineup& Lineup() { return lineups->mLineupDB[TEAM]; }
    // Two goalies, 19 skaters in a full line-up, and spares in slots 21, 22.
    void FullTeam()
    {
        Lineup().goalie = Put(TEAM, 0, eGOALIE, 70);
        Put(TEAM, 1, eGOALIE, 60);
        // Forwards take slots 2 to 13 and defencemen 14 to 19, in the order of the line-up.
        // Together with the goalie in slot 0 that makes 19 starters. Tests below rely on this
        // numbering when they empty a slot by hand.
        int slot = 2;
        for (auto& f : Lineup().forwards)
            for (int k = 0; k < 3; ++k)
                f.skaters[k] = Put(TEAM, slot++, k == 0 ? eCENTER : eWING, 60);
        for (auto& d : Lineup().defense)
            for (uint16_t& uid : d.skaters)
                uid = Put(TEAM, slot++, eDEFENSE, 60);
    }
    cDBLineups* lineups = nullptr;
};

TEST_F(LineupsTest, StatusTellsStartersSparesAndEmptySlots)
{
    FullTeam();
    Put(TEAM, 20, eWING, 50);
    // The call returns the number of starters found on the roster and fills mLineupStatus by
    // roster slot. A player on the roster but in no line-up place, such as the second goalie in
    // slot 1, becomes BLACK_ACE, and a slot without a player becomes INVALID.
    EXPECT_EQ(lineups->UpdateLineupStatus(TEAM), 19);
    EXPECT_EQ(lineups->mLineupStatus[0], STARTER);
    EXPECT_EQ(lineups->mLineupStatus[1], BLACK_ACE);
    EXPECT_EQ(lineups->mLineupStatus[19], STARTER);
    EXPECT_EQ(lineups->mLineupStatus[20], BLACK_ACE);
    EXPECT_EQ(lineups->mLineupStatus[21], INVALID);
    EXPECT_EQ(lineups->Repair(TEAM), 0);
}

struct FillCase {
    const char* name;
    ePOSITION want;
    int positions[4];  // spare slots 19 to 22 (-1 empty)
    int overalls[4];
    int chosen;        // index into the four, -1 none
};

TEST_F(LineupsTest, FillSpotPicksByPositionThenRating)
{
    // A goalie's place takes nobody but a goalie. For the others the position comes before the
    // rating: a wing at 40 beats a defenceman at 99 for centre. One fallback does not compare
    // ratings: with no wing spare, the first centre is taken, so the one at 50 goes before the one
    // at 80.
    const FillCase cases[] = {
        {"goalie: best goalie", eGOALIE, {eGOALIE, eWING, eGOALIE, -1}, {50, 99, 70, 0}, 2},
        {"goalie: none left", eGOALIE, {eWING, eCENTER, -1, -1}, {50, 60, 0, 0}, -1},
        {"goalie: first on ties", eGOALIE, {eGOALIE, eGOALIE, -1, -1}, {70, 70, 0, 0}, 0},
        {"defence before forwards", eDEFENSE, {eWING, eDEFENSE, eCENTER, eDEFENSE}, {99, 40, 90, 60}, 3},
        {"defence: best forward when no defenceman", eDEFENSE, {eWING, eCENTER, eGOALIE, -1}, {50, 60, 99, 0}, 1},
        {"wing: best wing", eWING, {eCENTER, eWING, eWING, eDEFENSE}, {99, 50, 60, 99}, 2},
        {"wing: first centre when no wing", eWING, {eDEFENSE, eCENTER, eCENTER, -1}, {99, 50, 80, 0}, 1},
        {"centre: best defenceman when no forward", eCENTER, {eDEFENSE, eDEFENSE, eGOALIE, -1}, {50, 70, 99, 0}, 1},
        {"centre: a forward beats a better defenceman", eCENTER, {eDEFENSE, eWING, -1, -1}, {99, 40, 0, 0}, 1},
        {"nobody spare", eCENTER, {-1, -1, -1, -1}, {0, 0, 0, 0}, -1},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The tables are rebuilt for each case so that no player of the previous one is left on
        // the roster. The loop ends with live tables, which the framework's own TearDown then
        // frees.
        TearDown();
        SetUp();
        uint16_t uids[4] = {};
        for (int k = 0; k < 4; ++k)
            if (c.positions[k] >= 0)
                uids[k] = Put(TEAM, 19 + k, c.positions[k], c.overalls[k]);
        // Nobody is in the line-up, so this marks all the players just placed as spares before
        // FillSpot chooses among them.
        lineups->UpdateLineupStatus(TEAM);
        unsigned short got = lineups->FillSpot(TEAM, c.want);
        EXPECT_EQ(got, c.chosen < 0 ? 0xFFFF : uids[c.chosen]);
    }
}

TEST_F(LineupsTest, RepairPutsTheBestSpareOfThePositionInTheHole)
{
    FullTeam();
    // A decoy: he has the higher rating, but the hole is a wing's, so the wing at 75 must be
    // preferred.
    Put(TEAM, 21, eDEFENSE, 99);
    uint16_t spareWing = Put(TEAM, 22, eWING, 75);
    uint16_t gone = Lineup().forwards[0].skaters[1];
    // FullTeam numbers the slots from 2, so place 1 of the first line is slot 3. The line-up still
    // names his uid until Repair finds him gone.
    rosters->GetRoster(TEAM)->players[3] = 0xFFFF;  // the first line's wing leaves
    EXPECT_EQ(lineups->Repair(TEAM), 1);
    EXPECT_NE(Lineup().forwards[0].skaters[1], gone);
    EXPECT_EQ(Lineup().forwards[0].skaters[1], spareWing);
    EXPECT_TRUE(lineups->IsStarter(TEAM, spareWing));
    EXPECT_EQ(lineups->UpdateLineupStatus(TEAM), 19);
}

TEST_F(LineupsTest, RepairLeavesTheGoalieEmptyWhenNoGoalieRemains)
{
    FullTeam();
    // Both spares are wings, so there are skaters at hand that Repair must not put in goal.
    Put(TEAM, 21, eWING, 50);
    Put(TEAM, 22, eWING, 50);
    rosters->GetRoster(TEAM)->players[0] = 0xFFFF;
    rosters->GetRoster(TEAM)->players[1] = 0xFFFF;
    // The result counts the places whose player had left, including one that could only be
    // cleared. The bench goalie also left but held no place, so he adds nothing.
    EXPECT_EQ(lineups->Repair(TEAM), 1);
    EXPECT_EQ(Lineup().goalie, 0xFFFF);
    EXPECT_EQ(lineups->UpdateLineupStatus(TEAM), 18);
}

TEST_F(LineupsTest, CustomAndSeasonLineupsMoveDownOnDelete)
{
    tFELineup a = EmptyLineup(), b = EmptyLineup();
    a.goalie = 1;
    b.goalie = 2;
    lineups->CreateLineup(&a);
    lineups->CreateLineup(&b);
    lineups->DeleteLineup(0);
    EXPECT_EQ(lineups->mLineupDB[0].goalie, 2);
    EXPECT_EQ(lineups->mLineupDB[1].goalie, 0xFFFF);
    lineups->CreateSeasonLineup(&a);
    // Season line-ups start at index 16, behind the 16 custom places. Creating one does not touch
    // the custom area.
    EXPECT_EQ(lineups->mLineupDB[16].goalie, 1);
    // The index counts from the start of the season area, so 0 here means table entry 16.
    lineups->DeleteSeasonLineup(0);
    EXPECT_EQ(lineups->mLineupDB[16].goalie, 0xFFFF);
    EXPECT_EQ(lineups->mCustomSeasonLineupCount, 0u);
}

class LineupsFileTest : public dbtest::DBFilesTest {};

TEST_F(LineupsFileTest, ReloadPutsTheFileLineupsBack)
{
    // Two records of 38 bytes, all empty to begin with. The goalie is the last uid of a record, at
    // byte 36, so the second one's is at 38 + 36.
    Bytes file(2 * 38, 0xFF);
    file[36] = 7;  // first line-up's goalie
    file[37] = 0;
    file[38 + 36] = 8;
    file[38 + 37] = 0;
    Put("fe\\lineups.db", file);
    Mount();
    cDBLineups lineups("fe\\lineups.db");
    ASSERT_EQ(lineups.mDefaultLineupCount, 2u);
    EXPECT_EQ(lineups.mLineupDB[0].goalie, 7);
    EXPECT_EQ(lineups.mLineupDB[1].goalie, 8);
    EXPECT_EQ(lineups.mLineupDB[2].goalie, 0xFFFF);
    // Restoring undoes a change made after the backup, here 99 back to 7. Reloading is checked on
    // the other line-up, where 99 must give way to the file's 8.
    lineups.BackupLineups();
    lineups.mLineupDB[0].goalie = 99;
    lineups.RestoreLineups();
    EXPECT_EQ(lineups.mLineupDB[0].goalie, 7);
    lineups.mLineupDB[1].goalie = 99;
    lineups.ReloadLineups();
    EXPECT_EQ(lineups.mLineupDB[1].goalie, 8);
}

}  // namespace
