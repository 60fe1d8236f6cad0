// The statistics sort over one team's roster: rating, name and number keys,
// reading in both directions, the comparators the draft shares, the player
// quick sort and the shared object's life.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Global/src/db/DBSort.h"
#include "tests/Global/db/teams_support.h"

namespace {

using dbtest::SmallLeagueTest;

constexpr unsigned kTeam = 3;

// Works on one team without a match. The sort keeps its key, type and league in static members, so
// a comparator called directly follows whatever mField was set last; tests that call LastName by
// hand set mField first.
class SortRosterTest : public SmallLeagueTest {
protected:
    void SetUp() override
    {
        SmallLeagueTest::SetUp();
        sort = cDBSort::Acquire();
    }
    void TearDown() override
    {
        cDBSort::Release();
        SmallLeagueTest::TearDown();
    }

    // Goes from roster slot to player number to record, so Put has to fill the slot first. The
    // pointer leads to the record the sort reads, and a change through it counts from the next
    // sort on.
    tFEPlayer* InSlot(int slot) { return players->GetPlayer(rosters->GetRoster(kTeam)->players[slot]); }
    void Name(int slot, const char* last, const char* first)
    {
        tFEPlayer* p = InSlot(slot);
        // strncpy fills the rest of the copied range with zeros, so "Lee" written over "Leeds"
        // leaves no stray letters behind.
        std::strncpy(p->lastName, last, sizeof p->lastName - 1);
        std::strncpy(p->firstName, first, sizeof p->firstName - 1);
    }
    // The roster slots of the last sort, front first.
    std::vector<uint32_t> Order()
    {
        std::vector<uint32_t> v;
        for (unsigned n = 0; n < sort->mCount; ++n)
            v.push_back(sort->GetRosterIndex(n, eDESCENDANT));
        return v;
    }

    cDBSort* sort = nullptr;
};

TEST_F(SortRosterTest, OverallReadsBestFirstDescendingAndWorstFirstAscending)
{
    // A goalie rated 95 would lead the skaters if the type filter let him through.
    Put(kTeam, 0, eGOALIE, 95);
    Put(kTeam, 1, eGOALIE, 40);
    const int overall[] = {70, 90, 60, 85, 75};
    for (int i = 0; i < 5; ++i)
        Put(kTeam, 2 + i, eCENTER, overall[i]);

    sort->Sort(kTeam, ePLAYER_TYPE, eSORT_ATTRIBUTE_OVERALL, eSEASON_LEAGUE);
    ASSERT_EQ(sort->mCount, 5u);
    EXPECT_EQ(Order(), (std::vector<uint32_t>{3, 5, 6, 2, 4}));
    EXPECT_EQ(sort->GetPlayer(0, eDESCENDANT)->overall, 90);
    // Ascending reads the same sorted list from its end, without a new sort: rank 0 is the last
    // entry, slot 4 with 60.
    EXPECT_EQ(sort->GetRosterIndex(0, eASCENDANT), 4u);
    EXPECT_EQ(sort->GetPlayer(0, eASCENDANT)->overall, 60);
    EXPECT_EQ(sort->GetPlayer(4, eASCENDANT)->overall, 90);

    sort->Sort(kTeam, eGOALIE_TYPE, eSORT_ATTRIBUTE_OVERALL, eSEASON_LEAGUE);
    EXPECT_EQ(Order(), (std::vector<uint32_t>{0, 1}));
    sort->Sort(kTeam, eALL_TYPE, eSORT_ATTRIBUTE_OVERALL, eSEASON_LEAGUE);
    // Two goalies and five skaters; the 95 in slot 0 now leads them all.
    EXPECT_EQ(sort->mCount, 7u);
    EXPECT_EQ(sort->GetRosterIndex(0, eDESCENDANT), 0u);
}

TEST_F(SortRosterTest, EveryRatingKeyComparesItsOwnRating)
{
    // Three skaters; each rating has a different leader.
    struct Ratings {
        int speed, passing, shooting, checking, aggression, balance, stamina, jersey;
    };
    const Ratings r[3] = {
        {90, 10, 50, 20, 70, 30, 55, 4},
        {10, 90, 20, 70, 50, 60, 15, 40},
        {50, 50, 90, 90, 10, 90, 95, 12},
    };
    for (int i = 0; i < 3; ++i) {
        // Put takes five of the ratings; balance, stamina and jersey number are written into the
        // record afterwards, since the same overall of 50 is all it is given besides.
        Put(kTeam, 2 + i, eWING, 50, r[i].speed, r[i].passing, r[i].shooting, r[i].checking, r[i].aggression);
        InSlot(2 + i)->balance[0] = static_cast<uint8_t>(r[i].balance);
        InSlot(2 + i)->stamina[0] = static_cast<uint8_t>(r[i].stamina);
        InSlot(2 + i)->jerseyNum = static_cast<uint8_t>(r[i].jersey);
    }
    // Best and worst are roster slots. Reading both ends of one sort fixes the order of all three
    // skaters.
    struct Case {
        eSortField field;
        uint32_t best;
        uint32_t worst;
    };
    // Speeds of 90, 10 and 50 in slots 2, 3 and 4 make slot 2 best and slot 3 worst. Agility
    // expects the same pair as speed, and recovery the same as passing.
    const Case cases[] = {
        {eSORT_ATTRIBUTE_SPEED, 2, 3},        {eSORT_ATTRIBUTE_PASSING, 3, 2},
        {eSORT_ATTRIBUTE_SHOOTING, 4, 3},     {eSORT_ATTRIBUTE_CHECKING, 4, 2},
        {eSORT_ATTRIBUTE_AGGRESSION, 2, 4},   {eSORT_ATTRIBUTE_BALANCE, 4, 2},
        {eSORT_ATTRIBUTE_STAMINA, 4, 3},      {eSORT_JERSEY_NUMBER, 3, 2},
        // The goalie ratings share the skater rating places.
        {eSORT_ATTRIBUTE_AGILITY, 2, 3},      {eSORT_ATTRIBUTE_RECOVERY, 3, 2},
        {eSORT_ATTRIBUTE_PUCK_CONTROL, 4, 2}, {eSORT_ATTRIBUTE_REBOUND, 4, 3},
    };
    for (const Case& c : cases) {
        sort->Sort(kTeam, ePLAYER_TYPE, c.field, eSEASON_LEAGUE);
        ASSERT_EQ(sort->mCount, 3u) << c.field;
        EXPECT_EQ(sort->GetRosterIndex(0, eDESCENDANT), c.best) << "key " << c.field;
        EXPECT_EQ(sort->GetRosterIndex(0, eASCENDANT), c.worst) << "key " << c.field;
    }
}

TEST_F(SortRosterTest, EqualLastNamesFallBackToFirstNamesOnlyUnderTheLastNameKey)
{
    for (int slot = 2; slot < 5; ++slot)
        Put(kTeam, slot, eCENTER, 50);
    Name(2, "Smith", "Al");
    Name(3, "Brown", "Zed");
    Name(4, "Smith", "Bo");

    // Largest first: Smith Bo, Smith Al, Brown.
    sort->Sort(kTeam, ePLAYER_TYPE, eSORT_LAST_NAME, eSEASON_LEAGUE);
    EXPECT_EQ(Order(), (std::vector<uint32_t>{4, 2, 3}));

    // By first name: Zed, Bo, Al.
    sort->Sort(kTeam, ePLAYER_TYPE, eSORT_FIRST_NAME, eSEASON_LEAGUE);
    EXPECT_EQ(Order(), (std::vector<uint32_t>{3, 4, 2}));

    // Under any other key equal last names stay equal.
    cDBSort::mField = eSORT_LEAGUE_LAST_NAME;
    // Both directions must be false: that is how a comparator reports a tie, and the first names
    // Al and Bo are not consulted.
    EXPECT_FALSE(cDBSort::LastName(InSlot(2), InSlot(4)));
    EXPECT_FALSE(cDBSort::LastName(InSlot(4), InSlot(2)));
    cDBSort::mField = eSORT_LAST_NAME;
    // True means that the first argument ranks behind the second. Al is smaller than Bo, so slot 2
    // gives way to slot 4, as in the sorted list above.
    EXPECT_TRUE(cDBSort::LastName(InSlot(2), InSlot(4)));
}

// The mirror of the last-name rule: both are Jo, so Young in slot 3 goes ahead of Adams.
TEST_F(SortRosterTest, EqualFirstNamesFallBackToLastNamesUnderTheFirstNameKey)
{
    Put(kTeam, 2, eCENTER, 50);
    Put(kTeam, 3, eCENTER, 50);
    Name(2, "Adams", "Jo");
    Name(3, "Young", "Jo");
    sort->Sort(kTeam, ePLAYER_TYPE, eSORT_FIRST_NAME, eSEASON_LEAGUE);
    EXPECT_EQ(Order(), (std::vector<uint32_t>{3, 2}));
}

// The comparison ends with the shorter name, so Lee and Leeds tie. This tie doesn't reach the
// first names either, or Zed would move ahead of Al when he is in slot 3.
TEST_F(SortRosterTest, ANameThatStartsALongerOneComparesEqualBothWays)
{
    Put(kTeam, 2, eCENTER, 50);
    Put(kTeam, 3, eCENTER, 50);
    cDBSort::mField = eSORT_LAST_NAME;
    // Runs with the short name in slot 2 and then in slot 3, so that neither position decides the
    // result.
    for (bool shortFirst : {true, false}) {
        Name(2, shortFirst ? "Lee" : "Leeds", "Al");
        Name(3, shortFirst ? "Leeds" : "Lee", "Zed");
        EXPECT_FALSE(cDBSort::LastName(InSlot(2), InSlot(3)));
        EXPECT_FALSE(cDBSort::LastName(InSlot(3), InSlot(2)));
        // Neither moves, whatever the first names say.
        sort->Sort(kTeam, ePLAYER_TYPE, eSORT_LAST_NAME, eSEASON_LEAGUE);
        EXPECT_EQ(Order(), (std::vector<uint32_t>{2, 3}));
    }
}

TEST_F(SortRosterTest, NameCharactersCompareAsSignedBytes)
{
    Put(kTeam, 2, eCENTER, 50);
    Put(kTeam, 3, eCENTER, 50);
    // The byte is 201 unsigned but -55 signed, which puts it below 'A' at 65. The escape ends by
    // itself before the m, which is not a hex digit.
    Name(2, "\xC9mile", "A");  // a Latin-1 capital E acute: negative as a signed byte
    Name(3, "Adams", "A");
    cDBSort::mField = eSORT_LAST_NAME;
    EXPECT_TRUE(cDBSort::LastName(InSlot(2), InSlot(3)));
    EXPECT_FALSE(cDBSort::LastName(InSlot(3), InSlot(2)));
}

TEST_F(SortRosterTest, EmptySlotsAreSkippedAndOneEntryIsLeftAlone)
{
    Put(kTeam, 7, eDEFENSE, 66);
    sort->Sort(kTeam, eALL_TYPE, eSORT_ATTRIBUTE_OVERALL, eSEASON_LEAGUE);
    // The entry is the roster slot 7, not a position among the filled slots.
    EXPECT_EQ(Order(), (std::vector<uint32_t>{7}));

    // A team index beyond the rosters lists nothing.
    sort->Sort(static_cast<unsigned>(rosters->GetTableSize()), eALL_TYPE, eSORT_ATTRIBUTE_OVERALL, eSEASON_LEAGUE);
    EXPECT_EQ(sort->mCount, 0u);
}

// With two entries the ranks are 0 and 1, so 2 is the first one outside. Ascending counts back
// from the end and would land before the first entry, hence the check in both directions.
TEST_F(SortRosterTest, ReadingPastTheListGivesNoEntry)
{
    Put(kTeam, 2, eCENTER, 50);
    Put(kTeam, 3, eCENTER, 60);
    sort->Sort(kTeam, ePLAYER_TYPE, eSORT_ATTRIBUTE_OVERALL, eSEASON_LEAGUE);
    ASSERT_EQ(sort->mCount, 2u);
    EXPECT_EQ(sort->GetRosterIndex(2, eDESCENDANT), cDBSort::NO_ENTRY);
    EXPECT_EQ(sort->GetRosterIndex(2, eASCENDANT), cDBSort::NO_ENTRY);
    EXPECT_EQ(sort->GetPlayer(2, eDESCENDANT), nullptr);
    EXPECT_EQ(sort->GetLeaguePlayer(2, eDESCENDANT), nullptr);
    EXPECT_EQ(sort->GetUserIndex(5, eDESCENDANT), cDBSort::NO_ENTRY);
}

// The centre is there to expose a lost type: if the second sort forgot eGOALIE_TYPE, slot 2 would
// be listed as well.
TEST_F(SortRosterTest, TheSortKeepsTheLastLeagueAndTypeForLaterSorts)
{
    Put(kTeam, 0, eGOALIE, 70);
    Put(kTeam, 2, eCENTER, 50);
    sort->Sort(kTeam, eGOALIE_TYPE, eSORT_ATTRIBUTE_OVERALL, ePLAYOFF_LEAGUE);
    EXPECT_EQ(cDBSort::mPlayerType, eGOALIE_TYPE);
    EXPECT_EQ(cDBSort::mLeague, ePLAYOFF_LEAGUE);
    EXPECT_EQ(cDBSort::mField, eSORT_ATTRIBUTE_OVERALL);
    // The team form keeps mTeamID for the next sort that needs it.
    EXPECT_EQ(sort->mTeamID, kTeam);
    // The side-and-key form sets neither type nor team: the goalie alone again.
    sort->Sort(eHOME, eSORT_ATTRIBUTE_OVERALL);
    // The list comes from team 3 of the first sort even though eHOME was passed.
    EXPECT_EQ(Order(), (std::vector<uint32_t>{0}));
}

// Sorts player indexes in place, without a roster. The ratings hold 90 and 55 twice, to take the
// partitioning through equal values.
TEST_F(SortRosterTest, QuickSortOrdersPlayerIndexesLargestFirst)
{
    const int overall[] = {55, 90, 55, 10, 72, 90, 31, 64};
    std::vector<unsigned short> ids;
    for (int v : overall) {
        uint16_t uid = Put(kTeam, -1, eCENTER, v);
        // Put returns an id, but QuickSort works on indexes, so each id is translated first.
        ids.push_back(static_cast<unsigned short>(players->GetPlayerIndex(uid)));
    }
    cDBSort::QuickSort(ids.data(), static_cast<int>(ids.size()), cDBSort::BestOverall);
    // Compares ratings rather than indexes, because the order among equal players is not promised.
    std::vector<int> got;
    for (unsigned short id : ids)
        got.push_back(players->GetPlayer(id)->overall);
    EXPECT_EQ(got, (std::vector<int>{90, 90, 72, 64, 55, 55, 31, 10}));

    // Nothing to do for fewer than two.
    unsigned short one = ids[7];
    cDBSort::QuickSort(&one, 1, cDBSort::BestOverall);
    // With a count of 0 the null pointer must not be read.
    cDBSort::QuickSort(nullptr, 0, cDBSort::BestOverall);
    EXPECT_EQ(one, ids[7]);
}

// Uses no fixture, because it has to see the object before the first Acquire. It therefore needs
// every earlier test to have released its own hold.
TEST(SortLife, TheLastReleaseDeletesAndTheNextAcquireStartsClean)
{
    ASSERT_EQ(cDBSort::mDBSortInstance, nullptr);
    // Memory is compared with this starting value, as other objects may already be counted. Two
    // Acquires add MEM_USAGE only once, since they share one object.
    int memory = cDBMemUsage::mMemUsage;
    cDBSort* a = cDBSort::Acquire();
    cDBSort* b = cDBSort::Acquire();
    EXPECT_EQ(a, b);
    EXPECT_EQ(cDBSort::mReferenceCount, 2u);
    EXPECT_EQ(cDBMemUsage::mMemUsage, memory + cDBSort::MEM_USAGE);
    // Marks entries so that the check after the next Acquire can tell a cleared table from one
    // that kept old contents.
    a->mLeaguePlayers[5] = {3, 4};
    a->mLeaguePlayers[689] = {1, 1};

    cDBSort::Release();
    // The first Release only lowers the count from 2 to 1; b still holds the object.
    EXPECT_EQ(cDBSort::mDBSortInstance, a);
    cDBSort::Release();
    EXPECT_EQ(cDBSort::mDBSortInstance, nullptr);
    EXPECT_EQ(cDBSort::mReferenceCount, 0u);
    EXPECT_EQ(cDBMemUsage::mMemUsage, memory);

    cDBSort* c = cDBSort::Acquire();
    for (const tPlayerRelation& r : c->mLeaguePlayers) {
        ASSERT_EQ(r.rosterIndex, 0u);
        ASSERT_EQ(r.teamIndex, 0u);
    }
    EXPECT_EQ(c->mSimulatorData, 0);
    cDBSort::Release();
}

}  // namespace
