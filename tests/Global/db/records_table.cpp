// The game records: kinds, defaults, the update rules and the record format.
#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBRecords.h"
#include "Global/src/db/DBUsers.h"

namespace {

// A record is 32 bytes: the value in the first four, the holder's name from byte 4, the rest
// reserved. Writing back must reproduce all 32, so the reserved bytes may not hold leftovers.
TEST(RecordFormat, ValueThenHolderThenReservedBytes)
{
    uint8_t b[32] = {};
    // Low byte first: 0x2C + 0x01 * 256 = 44 + 256 = 300.
    b[0] = 0x2C;  // 300
    b[1] = 0x01;
    std::memcpy(&b[4], "Zed", 3);
    tFERecord r;
    ReadFERecord(b, &r);
    EXPECT_EQ(r.recUnion.onei.record, 300);
    // The same four bytes seen as two halves: the low half holds 300 and the high half 0.
    EXPECT_EQ(r.recUnion.twos.succeeded, 300);
    EXPECT_EQ(r.recUnion.twos.attempted, 0);
    EXPECT_STREQ(r.userName, "Zed");
    uint8_t again[32];
    WriteFERecord(r, again);
    EXPECT_EQ(std::memcmp(again, b, 32), 0);
}

// gtest builds a new fixture for each test, so a record set in one test does not reach the next.
class RecordsTest : public ::testing::Test {
protected:
    // The zero fill leaves every figure the test does not set at 0 and ends the name, since
    // strncpy copies one byte less than the field holds.
    tFEUser User(const char* name, int games)
    {
        tFEUser u;
        std::memset(&u, 0, sizeof u);
        std::strncpy(u.name, name, sizeof u.name - 1);
        u.gamesPlayed = static_cast<uint16_t>(games);
        return u;
    }
    cDBRecords records{"fe\\records.db"};
};

TEST_F(RecordsTest, KindsAndDefaults)
{
    struct Case {
        int index;
        uint8_t kind;
        // Picks the union member to compare; reading a float record through onei would give its
        // bit pattern, not its value.
        bool isFloat;
        float value;
    };
    const Case cases[] = {
        {eMOST_WINS, 1, false, 10},          {eBEST_WIN_PERCENTAGE, 4, true, 80.0f},
        {eMOST_FIGHTS_TOTAL, 0, false, 75},  {eGOALS_AGAINST, 3, true, 3.0f},
        {eMOST_GOALSFOR, 0, true, 2.0f},     {eMOST_GOALS_PER_GAME, 2, true, 4.0f},
        {eMOST_HITS_PER_GAME, 2, true, 46.0f}, {eMOST_GOALS_IN_A_GAME, 1, false, 6},
        {eMOST_FIGHTS_IN_A_GAME, 0, false, 3}, {eLARGEST_VICTORYMARGIN, 1, false, 4},
        {eTIC_TAC_TOE_HIGH_SCORE, 0, true, 15.0f}, {eOWN_THE_ICE_HIGH_SCORE, 0, true, 13.0f},
    };
    for (const Case& c : cases) {
        // Names the table index in a failure message, as the expectations themselves do not show
        // which case failed.
        SCOPED_TRACE(c.index);
        EXPECT_EQ(records.mEntryTable[c.index], c.kind);
        const tFERecord* r = records.GetRecord(c.index);
        if (c.isFloat)
            EXPECT_FLOAT_EQ(r->recUnion.onef.recordPerc, c.value);
        else
            EXPECT_EQ(r->recUnion.onei.record, static_cast<int32_t>(c.value));
        EXPECT_STREQ(r->userName, "DNMR");
    }
    EXPECT_EQ(std::memcmp(records.mRecords, records.mDefaultRecords, sizeof records.mRecords), 0);
}

TEST_F(RecordsTest, GoalsAgainstAverageEqualReplacesHigherDoesNot)
{
    tFEUser u = User("Keeper", 10);
    u.goalsAgainst = 30;  // 3.0 a game, the default
    records.UpdateOverallRecords(&u);
    EXPECT_STREQ(records.GetRecord(eGOALS_AGAINST)->userName, "Keeper");
    tFEUser worse = User("Sieve", 10);
    // 31 / 10 = 3.1, above the 3.0 now held by Keeper, and for this record lower is better.
    worse.goalsAgainst = 31;
    records.UpdateOverallRecords(&worse);
    EXPECT_STREQ(records.GetRecord(eGOALS_AGAINST)->userName, "Keeper");
}

// Over 4 games these figures would be 100 percent wins and 10 goals a game, both far past the
// defaults, so only the game count can hold them back.
TEST_F(RecordsTest, FewerThanFiveGamesSetNoAverages)
{
    tFEUser u = User("Rookie", 4);
    u.wins = 4;
    u.goals = 40;
    u.hitsSucceeded = 400;
    records.UpdateOverallRecords(&u);
    EXPECT_STREQ(records.GetRecord(eBEST_WIN_PERCENTAGE)->userName, "DNMR");
    EXPECT_STREQ(records.GetRecord(eMOST_GOALS_PER_GAME)->userName, "DNMR");
    EXPECT_STREQ(records.GetRecord(eGOALS_AGAINST)->userName, "DNMR");  // 0 against would be a record
    // The fifth game lets the same totals count: 4 / 5 is 80 percent, 40 / 5 is 8.0 goals a game
    // against a default of 4.0.
    u.gamesPlayed = 5;
    records.UpdateOverallRecords(&u);
    EXPECT_FLOAT_EQ(records.GetRecord(eBEST_WIN_PERCENTAGE)->recUnion.onef.recordPerc, 80.0f);
    EXPECT_STREQ(records.GetRecord(eBEST_WIN_PERCENTAGE)->userName, "DNMR");  // equal is not better
    EXPECT_FLOAT_EQ(records.GetRecord(eMOST_GOALS_PER_GAME)->recUnion.onef.recordPerc, 8.0f);
    EXPECT_STREQ(records.GetRecord(eMOST_GOALS_PER_GAME)->userName, "Rookie");
}

// Two games keep the averages out of play, so only the career totals are tried. Unlike goals
// against, a tie here leaves the old holder.
TEST_F(RecordsTest, CareerTotalsReplaceOnlyWhenGreater)
{
    tFEUser u = User("Vet", 2);
    u.wins = 10;  // equal to the record
    u.goals = 51;
    records.UpdateOverallRecords(&u);
    EXPECT_STREQ(records.GetRecord(eMOST_WINS)->userName, "DNMR");
    EXPECT_EQ(records.GetRecord(eMOST_GOALS_TOTAL)->recUnion.onei.record, 51);
    EXPECT_STREQ(records.GetRecord(eMOST_GOALS_TOTAL)->userName, "Vet");
    records.ResetTotalRecords();
    EXPECT_EQ(records.GetRecord(eMOST_GOALS_TOTAL)->recUnion.onei.record, 50);
}

TEST_F(RecordsTest, GameRecordsComeFromTheMatchFigures)
{
    tUserGameStats s;
    std::memset(&s, 0, sizeof s);
    std::memcpy(s.name, "Sniperman", 9);  // a nine-letter name runs past userName
    s.goals = 7;
    s.goalsAgainst = 1;
    s.blockPasses = 9;
    s.steals = 35;  // equal: no record
    records.UpdateGameRecords(&s);
    EXPECT_EQ(records.GetRecord(eMOST_GOALS_IN_A_GAME)->recUnion.onei.record, 7);
    // The margin is worked out from the match: 7 - 1 = 6, above the default of 4.
    EXPECT_EQ(records.GetRecord(eLARGEST_VICTORYMARGIN)->recUnion.onei.record, 6);
    EXPECT_EQ(records.GetRecord(eMOST_PASSES_IN_A_GAME)->recUnion.onei.record, 9);
    EXPECT_STREQ(records.GetRecord(eMOST_STEALS_IN_A_GAME)->userName, "DNMR");
    const tFERecord* r = records.GetRecord(eMOST_GOALS_IN_A_GAME);
    EXPECT_EQ(std::memcmp(r->userName, "Sniper", 6), 0);
    // The first six letters fill userName without a terminator and the rest lands in dummy; the
    // fourth byte compared is the closing zero. Code that prints such a name reads on into dummy.
    EXPECT_EQ(std::memcmp(r->dummy, "man", 4), 0);
    // Reset keeps the game records.
    records.ResetTotalRecords();
    EXPECT_EQ(records.GetRecord(eMOST_GOALS_IN_A_GAME)->recUnion.onei.record, 7);
}

TEST_F(RecordsTest, SaveImageRoundTrip)
{
    tFERecord saved[eNUM_RECORDS];
    records.GetDatabase(saved);
    saved[3].recUnion.onei.record = 999;
    std::memset(saved[3].userName, 'q', 28);  // no terminator anywhere
    records.PutDatabase(saved);
    EXPECT_EQ(records.GetRecord(3)->recUnion.onei.record, 999);
    // The name area spans 28 bytes, and PutDatabase ends it in the last one, leaving 27 letters.
    EXPECT_EQ(std::strlen(records.GetRecord(3)->userName), 27u);
    records.DefaultRecord();
    EXPECT_EQ(records.GetRecord(3)->recUnion.onei.record, 50);
}

}  // namespace
