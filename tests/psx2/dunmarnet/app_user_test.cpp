// The online user record: the comma strings of the public attributes, the
// player page of 43 fields and the rank page, the last match folded into
// downloaded counters, the keys through a user's public attributes, and
// the room's player list built from the lobby's users.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "bWare/inc/bMemory.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Lobby.h"
#include "psx2/netlibs/netmanager/netruntime/inc/User.h"
#include "psx2/src/dunmarnet/AppUser.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "tests/psx2/netruntime/NetRuntimeFixture.h"

namespace {

// The interface keeps its state in static members that outlive a test, so the fixture resets them
// before and after each one. Its helpers plant a downloaded page and read back published
// attributes.
class AppUserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The heap hooks go in before the platform memory is set up and before anything here calls
        // bMalloc.
        nettest::InstallHeapHooks();
        bInitPlatformMemory();
        cDunmarNetInterface::m_bIsInTourney = 0;
        cDunmarNetInterface::m_uNumRooms = 0;
        cDunmarNetInterface::m_nCurrentRoomId = -1;
        cDunmarNetInterface::m_LocalUser.Clear();
        cDunmarNetInterface::m_pUser = nullptr;
    }
    void TearDown() override
    {
        // The page is freed with bFree to match the bMalloc in Download; a page the tested code
        // has released already is null here.
        if (cDunmarNetInterface::m_szDownloadedData)
            bFree(cDunmarNetInterface::m_szDownloadedData);
        cDunmarNetInterface::m_szDownloadedData = nullptr;
        cDunmarNetInterface::m_bIsInTourney = 0;
        cDunmarNetInterface::m_uNumRooms = 0;
        cDunmarNetInterface::m_nCurrentRoomId = -1;
        cDunmarNetInterface::m_LocalUser.Clear();
        cDunmarNetInterface::m_pUser = nullptr;
        // In the player list tests these point into vectors of the fixture, which die after
        // TearDown. Clearing them keeps the statics from pointing at freed memory.
        cDunmarNetInterface::m_pUsersInRoom = nullptr;
        cDunmarNetInterface::m_PlayersInRoom = nullptr;
        cDunmarNetInterface::m_nNumPlayersInRoom = 0;
        cLobby::SetState(kLobbyNull);
    }
    // Leaves a text where a finished download would. It has to be a bMalloc block with its closing
    // zero, because ParseRankPage releases it and TearDown may. A page still held is freed first,
    // so a test can download several times.
    static void Download(const char* text)
    {
        size_t length = std::strlen(text);
        char* copy = static_cast<char*>(bMalloc(static_cast<int>(length + 1), 0x10));
        std::memcpy(copy, text, length + 1);
        if (cDunmarNetInterface::m_szDownloadedData)
            bFree(cDunmarNetInterface::m_szDownloadedData);
        cDunmarNetInterface::m_szDownloadedData = copy;
    }
    // The "(none)" tells a key that was not published from one published with an empty value.
    static std::string Attribute(const cUser& user, const char* key)
    {
        char value[cUser::kAttributeSize] = {};
        if (!user.GetPublicAttribute(key, value))
            return "(none)";
        return value;
    }
};

// A set's counters: wins, losses, ties, starts, goals for, goals against,
// rank, last-10 wins, last-10 losses, the tenth-last result, streak.
std::vector<int> Counters(const cAppUserStats& s)
{
    // One vector lets a single comparison cover the set and print all the values when it fails.
    // The expected lists in the tests follow this order, so a change here must be made there too.
    // The last game is not included and is checked apart.
    return {s.m_nNumWins,      s.m_nNumLosses,     s.m_nNumTies,       s.m_nNumStarts,
            s.m_nNumGoalsFor,  s.m_nNumGoalsAgainst, s.m_nRank,        s.m_nLast10_Wins,
            s.m_nLast10_Losses, s.m_nLast10_10,    s.m_nStreak};
}

// A page of the 43 fields, each field i given as the text of the table.
std::string Page(const std::vector<std::string>& fields)
{
    // Commas go between fields and not after the last, so the place in the vector is the place on
    // the page. Fields are numbered from 1 but indexed from 0: field 34 is fields[33].
    std::string page;
    for (size_t i = 0; i < fields.size(); ++i)
        page += (i ? "," : "") + fields[i];
    return page;
}

// A page whose neighbouring values mostly differ, so a field read from the wrong place shows.
// Fields 11-16 are the all-time wins, losses, ties, starts and goals, 17-22 the same for the
// tournament, 23-31 the settings. Field 10 is the tournament rank, 34 the flag that the last match
// is still to be added, 35 the all-time rank. Fields 36-39 and 40-43 give both sets' last-10 wins,
// losses, tenth-last result and streak.
std::vector<std::string> FullPage()
{
    return {
        "name",   "1",  "2",   "lobbyF", "3",  "tnyF", "4",  "Gold", "5",   "14",       // 1-10
        "30",     "20", "4",   "60",     "150", "140",                                  // 11-16
        "7",      "6",  "1",   "15",     "33", "31",                                    // 17-22
        "2",      "3",  "1",   "1",      "0",  "5",    "1",  "0",    "2",              // 23-31
        "unused", "-1", "1",   "203",                                                   // 32-35
        "6",      "4",  "-1",  "-2",                                                    // 36-39
        "5",      "5",  "1",   "3",                                                     // 40-43
    };
}

// Checks the two comma formats: the counters' string, which is wins, losses, starts, goals for and
// goals against, and the settings' string, which is also written back.
TEST_F(AppUserTest, CommaStringsFillStatsAndSettings)
{
    // Missing, empty or unreadable fields give 0, and a number ends at its first foreign
    // character: "12abc" reads 12. An empty field keeps its place, so the 9 behind it is still
    // goals against. Numbers too large for an int stop at its limits.
    struct Case {
        const char* text;
        int wins, losses, starts, goalsFor, goalsAgainst;
    } cases[] = {
        {"3,1,5,12,9", 3, 1, 5, 12, 9},
        {"3,1", 3, 1, 0, 0, 0},
        {"", 0, 0, 0, 0, 0},
        {"x,-2,+4,12abc,,9", 0, -2, 4, 12, 0},
        {"99999999999999999999,-99999999999999999999", INT_MAX, INT_MIN, 0, 0, 0},
    };
    for (const Case& c : cases) {
        cAppUserStats stats;
        // These start out nonzero to show which ones the parser resets. The string has no place
        // for ties, streak or rank, and they still go to 0; the tenth-last result and the last
        // game must survive.
        stats.m_nNumTies = 7;
        stats.m_nStreak = 3;
        stats.m_nRank = 2;
        stats.m_nLast10_10 = 1;
        stats.m_tLastGameStats.m_nWinLoss = 1;
        stats.ParseStatsString(c.text);
        EXPECT_EQ(stats.m_nNumWins, c.wins) << c.text;
        EXPECT_EQ(stats.m_nNumLosses, c.losses) << c.text;
        EXPECT_EQ(stats.m_nNumStarts, c.starts) << c.text;
        EXPECT_EQ(stats.m_nNumGoalsFor, c.goalsFor) << c.text;
        EXPECT_EQ(stats.m_nNumGoalsAgainst, c.goalsAgainst) << c.text;
        EXPECT_EQ(stats.m_nNumTies, 0) << c.text;
        EXPECT_EQ(stats.m_nStreak, 0) << c.text;
        EXPECT_EQ(stats.m_nRank, 0) << c.text;
        EXPECT_EQ(stats.m_nLast10_10, 1) << "the result leaving the window is not the string's";
        EXPECT_EQ(stats.m_tLastGameStats.m_nWinLoss, 1) << "nor the last game";
    }
    // A null string clears the counters just as an empty one does.
    cAppUserStats cleared;
    cleared.m_nNumWins = 4;
    cleared.ParseStatsString(nullptr);
    EXPECT_EQ(cleared.m_nNumWins, 0);

    cAppUser record;
    // Disconnects are the starts with no result: 5 starts less 3 wins and 1 loss leave 1. With 3
    // ties the sum would be -2, which is held at 0.
    record.m_tAllTimeStats.ParseStatsString("3,1,5,12,9");
    EXPECT_EQ(record.GetNumDisconnects(), 1);
    record.m_tAllTimeStats.m_nNumTies = 3;
    EXPECT_EQ(record.GetNumDisconnects(), 0) << "never below 0";

    cNetGameSettings settings;
    // The order is period length, game speed, penalties, offsides, icing, two lines, rule set,
    // fighting, skill level. It differs from the order of the same settings on the player page.
    settings.ParseSettingsString("5,2,1,1,0,1,2,1,3");
    EXPECT_EQ(settings.mnPeriodLength, 5);
    EXPECT_EQ(settings.mnGameSpeed, 2);
    EXPECT_EQ(settings.mnPenalties, 1);
    EXPECT_TRUE(settings.mbOffsides);
    EXPECT_FALSE(settings.mbIcing);
    EXPECT_TRUE(settings.mbTwoLines);
    EXPECT_EQ(settings.mnRuleSet, 2);
    EXPECT_TRUE(settings.mbFighting);
    EXPECT_EQ(settings.mnSkillLevel, 3);
    char text[64];
    settings.MakeSettingsString(text, sizeof text);
    EXPECT_STREQ(text, "5,2,1,1,0,1,2,1,3") << "the string it is published as";
    // A short string must not leave values of the previous one behind, so the skill level of 3 and
    // the offsides flag have to go.
    settings.ParseSettingsString("7,-3");
    EXPECT_EQ(settings.mnPeriodLength, 7);
    EXPECT_EQ(settings.mnGameSpeed, -3);
    EXPECT_EQ(settings.mnSkillLevel, 0) << "cleared first";
    EXPECT_FALSE(settings.mbOffsides);
    // Four bytes hold three characters and the closing zero, so "7,-3" loses its last digit.
    settings.MakeSettingsString(text, 4);
    EXPECT_STREQ(text, "7,-") << "cut to the buffer";
}

// Checks the arithmetic of AddLastGame by itself, without a page, and then its behaviour at the
// top of the int range.
TEST_F(AppUserTest, TheLastMatchFoldsIntoDownloadedCounters)
{
    // A result of the same kind lengthens the streak, and one of the other kind restarts it at 1
    // or -1. In the last-10 window the new result comes in and the tenth-last goes out: a loss
    // with a won tenth-last match turns 5-5 into 4-6. With a tenth-last of 0 nothing goes out, so
    // a win gives 6-5. A tie changes neither streak nor window.
    struct Case {
        const char* name;
        int winLoss, goalsFor, goalsAgainst;
        int streak, last10Wins, last10Losses, last10_10;
        int wantWins, wantLosses, wantStreak, wantLast10Wins, wantLast10Losses;
    } cases[] = {
        {"a win after two losses", 1, 4, 2, -2, 5, 5, 0, 11, 10, 1, 6, 5},
        {"a win extends a streak", 1, 1, 0, 3, 5, 5, 0, 11, 10, 4, 6, 5},
        {"a win whose tenth-last match was won", 1, 1, 0, 1, 5, 5, 1, 11, 10, 2, 5, 5},
        {"a win whose tenth-last match was lost", 1, 1, 0, 1, 5, 5, -1, 11, 10, 2, 6, 4},
        {"a loss after wins", -1, 0, 3, 4, 5, 5, 1, 10, 11, -1, 4, 6},
        {"a loss extends a losing streak", -1, 0, 3, -4, 5, 5, -1, 10, 11, -5, 5, 5},
        {"a tie adds goals only", 0, 3, 3, 2, 5, 5, 1, 10, 10, 2, 5, 5},
        {"no match at all", 0, 0, 0, -3, 5, 5, -1, 10, 10, -3, 5, 5},
        {"a result above 1 is a win", 2, 0, 0, 0, 5, 5, 0, 11, 10, 1, 6, 5},
    };
    for (const Case& c : cases) {
        cAppUserStats stats;
        stats.m_nNumWins = 10;
        stats.m_nNumLosses = 10;
        stats.m_nNumGoalsFor = 40;
        stats.m_nNumGoalsAgainst = 30;
        stats.m_nStreak = c.streak;
        stats.m_nLast10_Wins = c.last10Wins;
        stats.m_nLast10_Losses = c.last10Losses;
        stats.m_nLast10_10 = c.last10_10;
        // The order is result, goals for, goals against; a positive result is a win and a negative
        // one a loss.
        stats.m_tLastGameStats = {c.winLoss, c.goalsFor, c.goalsAgainst};
        stats.AddLastGame();
        EXPECT_EQ(stats.m_nNumWins, c.wantWins) << c.name;
        EXPECT_EQ(stats.m_nNumLosses, c.wantLosses) << c.name;
        EXPECT_EQ(stats.m_nNumTies, 0) << c.name;
        EXPECT_EQ(stats.m_nNumGoalsFor, 40 + c.goalsFor) << c.name;
        EXPECT_EQ(stats.m_nNumGoalsAgainst, 30 + c.goalsAgainst) << c.name;
        EXPECT_EQ(stats.m_nStreak, c.wantStreak) << c.name;
        EXPECT_EQ(stats.m_nLast10_Wins, c.wantLast10Wins) << c.name;
        EXPECT_EQ(stats.m_nLast10_Losses, c.wantLast10Losses) << c.name;
    }
    // One more win, or INT_MAX - 1 plus 5 goals, would overflow a signed int, which is undefined
    // in C++. The counters have to stop at the limit instead.
    cAppUserStats full;
    full.m_nNumWins = INT_MAX;
    full.m_nNumGoalsFor = INT_MAX - 1;
    full.m_tLastGameStats = {1, 5, 0};
    full.AddLastGame();
    EXPECT_EQ(full.m_nNumWins, INT_MAX) << "a counter at its end stays there";
    EXPECT_EQ(full.m_nNumGoalsFor, INT_MAX);
}

// Takes the full page through the downloaded text and checks each group of fields, then the local
// results folded on top.
TEST_F(AppUserTest, ThePlayerPageFillsEveryField)
{
    cAppUser& user = cDunmarNetInterface::m_LocalUser;
    // Set before the page is parsed, with a different result in each set, so that a mix-up of the
    // two would show. The page's flag in field 34 is 1, so both are added to the downloaded
    // counters.
    user.m_tAllTimeStats.m_tLastGameStats = {1, 4, 2};
    user.m_tTourneyStats.m_tLastGameStats = {-1, 1, 3};
    Download(Page(FullPage()).c_str());
    user.ParseWebPage();
    EXPECT_STREQ(user.m_szLobbyFilter, "lobbyF");
    EXPECT_STREQ(user.m_szTourneyFilter, "tnyF");
    EXPECT_STREQ(user.m_szTierName, "Gold");
    EXPECT_EQ(user.m_nTierChange, -1);
    const cNetGameSettings& s = user.m_tGameSettings;
    EXPECT_EQ(s.mnGameSpeed, 2);
    EXPECT_EQ(s.mnSkillLevel, 3);
    EXPECT_EQ(s.mnPenalties, 1);
    EXPECT_TRUE(s.mbOffsides);
    EXPECT_FALSE(s.mbIcing);
    EXPECT_EQ(s.mnPeriodLength, 5);
    EXPECT_TRUE(s.mbFighting);
    EXPECT_FALSE(s.mbTwoLines);
    EXPECT_EQ(s.mnRuleSet, 2);

    // Downloaded, then the locally known win (4-2) of the all-time set: the
    // lost tenth-last match left the window.
    EXPECT_EQ(Counters(user.m_tAllTimeStats), (std::vector<int>{31, 20, 4, 60, 154, 142, 203, 7, 3, -1, 1}));
    // And the tournament set's loss (1-3), its won tenth-last match gone.
    EXPECT_EQ(Counters(user.m_tTourneyStats), (std::vector<int>{7, 7, 1, 15, 34, 34, 14, 4, 6, 1, -1}));
    // The parser adds this result but does not clear it; parsing another page that still carries
    // the flag would add it again to that page's counters.
    EXPECT_EQ(user.m_tAllTimeStats.m_tLastGameStats.m_nWinLoss, 1) << "the last game is kept for the next page";

    // The same getters answer from one set or the other by this flag alone. Disconnects follow: 15
    // - 7 - 7 - 1 = 0 for the tournament, 60 - 31 - 20 - 4 = 5 for all time.
    cDunmarNetInterface::m_bIsInTourney = 1;
    EXPECT_EQ(user.GetNumWins(), 7) << "the tournament lobby reads the tournament set";
    EXPECT_EQ(user.GetRank(), 14);
    EXPECT_EQ(user.GetNumDisconnects(), 0);
    cDunmarNetInterface::m_bIsInTourney = 0;
    EXPECT_EQ(user.GetNumWins(), 31);
    EXPECT_EQ(user.GetStreak(), 1);
    EXPECT_EQ(user.GetNumDisconnects(), 5);
}

// The other value of the flag: the server's counters include the match already, and adding the
// local result would count it twice.
TEST_F(AppUserTest, APageThatCountedTheMatchAddsNothing)
{
    std::vector<std::string> fields = FullPage();
    // This is field 34. At 0 both sets' last games are cleared before the folding step, so the
    // counters stay as downloaded: 30 wins and not 31, a streak of -2 and not 1.
    fields[33] = "0";
    cAppUser user;
    user.m_tAllTimeStats.m_tLastGameStats = {1, 4, 2};
    user.m_tTourneyStats.m_tLastGameStats = {1, 4, 2};
    user.ParseWebPageText(Page(fields).c_str());
    EXPECT_EQ(user.m_tAllTimeStats.m_nNumWins, 30);
    EXPECT_EQ(user.m_tAllTimeStats.m_nNumGoalsFor, 150);
    EXPECT_EQ(user.m_tAllTimeStats.m_nStreak, -2);
    EXPECT_EQ(user.m_tTourneyStats.m_nNumWins, 7);
    EXPECT_EQ(user.m_tAllTimeStats.m_tLastGameStats.m_nWinLoss, 0);
    EXPECT_EQ(user.m_tTourneyStats.m_tLastGameStats.m_nGF, 0);
}

// Covers pages that end early, texts and numbers too long for their fields, an empty page, and no
// page at all.
TEST_F(AppUserTest, ShortLongAndEmptyPages)
{
    // A short page reads its missing fields as empty, and the last game
    // still counts.
    cAppUser shortPage;
    shortPage.m_tAllTimeStats.m_tLastGameStats = {-1, 0, 2};
    shortPage.m_szTierName[0] = 'X';
    // Twelve fields: rank 9 is the tenth, 12 wins and 3 losses come last. The page ends before
    // field 34, so the flag reads 0 and the 0-2 loss is dropped, leaving 3 losses.
    shortPage.ParseWebPageText("n,1,2,lobby,3,tny,4,Silver,5,9,12,3");
    EXPECT_STREQ(shortPage.m_szTierName, "Silver");
    EXPECT_EQ(shortPage.m_tTourneyStats.m_nRank, 9);
    EXPECT_EQ(shortPage.m_tAllTimeStats.m_nNumWins, 12);
    EXPECT_EQ(shortPage.m_tAllTimeStats.m_tLastGameStats.m_nWinLoss, 0)
        << "a missing last-game flag reads 0: the result is cleared before it is added";
    EXPECT_EQ(shortPage.m_tAllTimeStats.m_nNumLosses, 3);
    EXPECT_EQ(shortPage.m_tAllTimeStats.m_nNumGoalsAgainst, 0);
    EXPECT_EQ(shortPage.m_tAllTimeStats.m_nStreak, 0);
    // With the flag set the last match counts although the page ends there.
    cAppUser flagged;
    flagged.m_tAllTimeStats.m_tLastGameStats = {-1, 0, 2};
    const std::vector<std::string> full = FullPage();
    // Cut right behind the flag, so the result counts while the rank and last-10 fields are
    // missing. Losses become 3 + 1 and goals against 140 + 2. Streak and last-10 losses start from
    // 0 and become -1 and 1.
    std::vector<std::string> fields34(full.begin(), full.begin() + 34);
    fields34[10] = "12";
    fields34[11] = "3";
    flagged.ParseWebPageText(Page(fields34).c_str());
    EXPECT_EQ(flagged.m_tAllTimeStats.m_nNumLosses, 4) << "3 downloaded and the lost match";
    EXPECT_EQ(flagged.m_tAllTimeStats.m_nNumGoalsAgainst, 142);
    EXPECT_EQ(flagged.m_tAllTimeStats.m_nStreak, -1);
    EXPECT_EQ(flagged.m_tAllTimeStats.m_nRank, 0);
    EXPECT_EQ(flagged.m_tAllTimeStats.m_nLast10_Losses, 1);

    // Texts longer than their fields are cut; numbers beyond 31 characters
    // read their first 31.
    std::vector<std::string> fields = FullPage();
    // The fields keep 12, 9 and 19 characters of these texts. The rest of a long field must be
    // skipped up to its comma, or the fields behind it would shift.
    fields[3] = "abcdefghijklmnopqrstuvwxyz";
    fields[5] = "0123456789ABCDEF";
    fields[7] = "A tier name that runs on and on";
    // Forty digits; the 31 that are read still exceed an int, so the rank ends at INT_MAX.
    fields[9] = std::string(40, '1');
    cAppUser cut;
    cut.ParseWebPageText(Page(fields).c_str());
    EXPECT_STREQ(cut.m_szLobbyFilter, "abcdefghijkl");
    EXPECT_STREQ(cut.m_szTourneyFilter, "012345678");
    EXPECT_STREQ(cut.m_szTierName, "A tier name that ru");
    EXPECT_EQ(cut.m_tTourneyStats.m_nRank, INT_MAX);
    EXPECT_EQ(cut.m_tAllTimeStats.m_nNumWins, 30) << "the fields after a long one keep their places";

    // An empty page: the player has no record yet.
    cAppUser empty;
    // Filled from a whole page first, so the checks can tell what an empty page clears from what
    // it leaves alone.
    empty.ParseWebPageText(Page(FullPage()).c_str());
    empty.m_tAllTimeStats.m_tLastGameStats = {1, 2, 0};
    empty.ParseWebPageText("");
    EXPECT_STREQ(empty.m_szTourneyFilter, "");
    EXPECT_STREQ(empty.m_szTierName, "");
    EXPECT_STREQ(empty.m_szLobbyFilter, "lobbyF") << "the lobby filter stays";
    // The all-time counters, rank and streak go to 0. The settings, the tournament set and the
    // pending last game stay, and that game is not added: the wins would otherwise be 1.
    EXPECT_EQ(empty.m_tAllTimeStats.m_nNumWins, 0);
    EXPECT_EQ(empty.m_tAllTimeStats.m_nNumTies, 0);
    EXPECT_EQ(empty.m_tAllTimeStats.m_nRank, 0);
    EXPECT_EQ(empty.m_tAllTimeStats.m_nStreak, 0);
    EXPECT_EQ(empty.m_tAllTimeStats.m_nLast10_Wins, 0);
    EXPECT_EQ(empty.m_tAllTimeStats.m_nLast10_10, -1) << "not cleared";
    EXPECT_EQ(empty.m_tAllTimeStats.m_tLastGameStats.m_nWinLoss, 1) << "no last game added, none cleared";
    EXPECT_EQ(empty.m_tTourneyStats.m_nNumWins, 7) << "the tournament set stays";
    EXPECT_EQ(empty.m_tGameSettings.mnPeriodLength, 5);
    cAppUser none;
    none.m_tAllTimeStats.m_nNumWins = 3;
    // Nothing was downloaded in this test, so no block is lost by setting null.
    cDunmarNetInterface::m_szDownloadedData = nullptr;
    none.ParseWebPage();
    EXPECT_EQ(none.m_tAllTimeStats.m_nNumWins, 0) << "no text is an empty page";
}

// Publishes a record as a user's attributes, reads them back into another record, and checks what
// does not travel and what a second publication does.
TEST_F(AppUserTest, KeysRoundTripThroughPublicAttributes)
{
    cUser published;
    cAppUser record;
    record.m_pUser = &published;
    // This record has no last game of its own, so the flag on the page adds nothing and the
    // published counters are those downloaded.
    record.ParseWebPageText(Page(FullPage()).c_str());
    // The ties have no place in the published string: b_tstats below shows wins, losses, starts
    // and goals, and no 9.
    record.m_tTourneyStats.m_nNumTies = 9;
    record.m_bHasGame = 1;
    record.SetKeys();
    EXPECT_EQ(Attribute(published, "b_netver"), "1002");
    EXPECT_EQ(Attribute(published, "b_stats"), "30,20,60,150,140");
    EXPECT_EQ(Attribute(published, "b_tstats"), "7,6,15,33,31");
    EXPECT_EQ(Attribute(published, "b_settings"), "5,2,1,1,0,0,2,1,3");
    EXPECT_EQ(Attribute(published, "b_hasgame"), "1");
    EXPECT_EQ(Attribute(published, "b_tiername"), "Gold");
    EXPECT_EQ(Attribute(published, "dummykey"), "dummy");
    char key[cUser::kAttributeSize];
    ASSERT_EQ(published.FindFirstPublicAttribute(key), 1);
    EXPECT_STREQ(key, "b_netver") << "published in the table's order";

    // Another console reads the same attributes into a fresh record.
    cUser remote = published;
    cAppUser read;
    read.m_pUser = &remote;
    read.GetKeys();
    EXPECT_EQ(read.m_nVersionId, 1002);
    EXPECT_STREQ(read.m_szTierName, "Gold");
    EXPECT_TRUE(read.m_bHasGame);
    // The pairs hold copies, so setting fields of mine to 0 leaves the published record as it was.
    // After that the two sets must agree in the remaining counters, rank and streak among them.
    for (auto [mine, theirs] : {std::pair{record.m_tAllTimeStats, read.m_tAllTimeStats},
                                std::pair{record.m_tTourneyStats, read.m_tTourneyStats}}) {
        // No key carries the ties, the tenth-last result or the last game.
        mine.m_nNumTies = 0;
        mine.m_nLast10_10 = 0;
        EXPECT_EQ(Counters(theirs), Counters(mine));
        EXPECT_EQ(theirs.m_tLastGameStats.m_nWinLoss, 0);
    }
    EXPECT_EQ(read.m_tGameSettings.mnPeriodLength, 5);
    EXPECT_EQ(read.m_tGameSettings.mnSkillLevel, 3);
    // The lobby filter and the tier change have no key either, so the fresh record keeps its empty
    // values.
    EXPECT_STREQ(read.m_szLobbyFilter, "");
    EXPECT_EQ(read.m_nTierChange, 0);

    // A player that publishes no settings offers none; one without a
    // version is not of this game.
    cUser bare;
    bare.SetPublicAttribute("b_hasgame", "0");
    cAppUser bareRecord;
    // Set beforehand to show that a missing settings key clears the old values and does not leave
    // them standing.
    bareRecord.m_tGameSettings.mnPeriodLength = 4;
    bareRecord.m_pUser = &bare;
    bareRecord.GetKeys();
    EXPECT_EQ(bareRecord.m_tGameSettings.mnPeriodLength, 0);
    EXPECT_EQ(bareRecord.m_nVersionId, 0);
    EXPECT_FALSE(bareRecord.m_bHasGame);

    // Publishing again updates the values in place.
    record.m_bHasGame = 0;
    record.m_tAllTimeStats.m_nRank = 1;
    record.SetKeys();
    EXPECT_EQ(Attribute(published, "b_hasgame"), "0");
    EXPECT_EQ(Attribute(published, "b_rank"), "1");
    // The second SetKeys must find its keys again; appending them would double this count.
    EXPECT_EQ(published.m_uiNumPublicAttributes, 15u) << "one attribute a key";
}

// The rank page is two numbers, the tournament rank and then the all-time one. Parsing it compares
// them with the ranks held and publishes the keys on a difference.
TEST_F(AppUserTest, TheRankPageRepublishesOnlyAChange)
{
    cUser user;
    cAppUser& local = cDunmarNetInterface::m_LocalUser;
    local.m_pUser = &user;
    local.m_tTourneyStats.m_nRank = 14;
    local.m_tAllTimeStats.m_nRank = 203;
    Download("14,203");
    local.ParseRankPage();
    EXPECT_EQ(cDunmarNetInterface::m_szDownloadedData, nullptr) << "the page is released";
    EXPECT_EQ(Attribute(user, "b_rank"), "(none)") << "no change, nothing published";

    // One rank changes, yet both keys appear, since the record is published as a whole. The line
    // end after the last number must not spoil it.
    Download("15,203\n");
    local.ParseRankPage();
    EXPECT_EQ(local.m_tTourneyStats.m_nRank, 15);
    EXPECT_EQ(local.m_tAllTimeStats.m_nRank, 203);
    EXPECT_EQ(Attribute(user, "b_tnyrank"), "15");
    EXPECT_EQ(Attribute(user, "b_rank"), "203");

    // An empty answer stored no text: the ranks stay.
    local.ParseRankPage();
    EXPECT_EQ(local.m_tTourneyStats.m_nRank, 15);
    EXPECT_EQ(local.m_tAllTimeStats.m_nRank, 203);

    cAppUser other;
    // The result tells whether a rank changed. A missing second number reads as 0, so "3" and then
    // "3,0" mean the same ranks and the second call reports no change.
    EXPECT_TRUE(other.ParseRankPageText("3"));
    EXPECT_EQ(other.m_tTourneyStats.m_nRank, 3);
    EXPECT_EQ(other.m_tAllTimeStats.m_nRank, 0);
    EXPECT_FALSE(other.ParseRankPageText("3,0"));
}

// A tier is stored as a name and looked up in the room list; its id is the index of the first room
// with that name, or -1.
TEST_F(AppUserTest, TheTierIsARoomOfTheList)
{
    // The fixture resets the room count but not these names, so each test that needs a room writes
    // its own.
    std::snprintf(cDunmarNetInterface::m_szRoomNames[0], cDunmarNetInterface::ROOM_NAME_SIZE, "Bronze");
    std::snprintf(cDunmarNetInterface::m_szRoomNames[1], cDunmarNetInterface::ROOM_NAME_SIZE, "Gold");
    std::snprintf(cDunmarNetInterface::m_szRoomNames[2], cDunmarNetInterface::ROOM_NAME_SIZE, "Gold");
    std::snprintf(cDunmarNetInterface::m_szRoomNames[3], cDunmarNetInterface::ROOM_NAME_SIZE, "Silver");
    cAppUser user;
    std::snprintf(user.m_szTierName, sizeof user.m_szTierName, "Gold");
    // Gold stands at 1 and 2 and the first one wins. Silver at 3 lies beyond a count of 3 and must
    // not be found until the count is 4.
    cDunmarNetInterface::m_uNumRooms = 3;
    EXPECT_EQ(user.GetTierId(), 1);
    std::snprintf(user.m_szTierName, sizeof user.m_szTierName, "Silver");
    EXPECT_EQ(user.GetTierId(), -1) << "only the rooms of the last list count";
    cDunmarNetInterface::m_uNumRooms = 4;
    EXPECT_EQ(user.GetTierId(), 3);
    cDunmarNetInterface::m_uNumRooms = 1000;
    EXPECT_EQ(user.GetTierId(), 3) << "a count beyond the table reads the table";
    // This record was not tied to a lobby user, so there is no name to give and the ping is 0.
    EXPECT_EQ(user.GetName(), nullptr);
    EXPECT_EQ(user.GetPing(), 0.0f);
}

// Adds a lobby to the base fixture: a table of users as the lobby keeps it, the player records
// built from it, and a local player with profile id 100.
class PlayerList : public AppUserTest {
protected:
    void SetUp() override
    {
        AppUserTest::SetUp();
        // Sized to the full table at once and not resized later, because the interface holds plain
        // pointers into both vectors.
        users.resize(cDunmarNetInterface::MAX_PLAYERS_IN_ROOM);
        players.resize(cDunmarNetInterface::MAX_PLAYERS_IN_ROOM);
        cDunmarNetInterface::m_pUsersInRoom = users.data();
        cDunmarNetInterface::m_PlayersInRoom = players.data();
        local.m_profile.SetName("me");
        local.m_profile.m_profileID = 100;
        cDunmarNetInterface::m_pUser = &local;
        cDunmarNetInterface::m_LocalUser.m_uProfileId = 100;
    }
    // A player of this game in a slot of the lobby's table.
    cUser& Add(unsigned int slot, const char* name, unsigned int id, const char* tier = "Gold",
               const char* version = "1002")
    {
        // Fills a slot with what the list looks at: name, profile id, version and tier. The
        // defaults pass the filters, so a test states just what it wants to differ. The reference
        // lets the caller add further attributes.
        cUser& user = users[slot];
        user.m_profile.SetName(name);
        user.m_profile.m_profileID = id;
        user.SetPublicAttribute("b_netver", version);
        user.SetPublicAttribute("b_tiername", tier);
        return user;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        // Reads as many records as the interface says it listed, in their order. A null name is
        // replaced because building a std::string from null is undefined.
        for (unsigned int i = 0; i < cDunmarNetInterface::m_nNumPlayersInRoom; ++i)
            names.push_back(players[i].GetName() ? players[i].GetName() : "(null)");
        return names;
    }
    std::vector<cUser> users;
    std::vector<cAppUser> players;
    cUser local;
};

// Checks the list's filters and its order: names are compared without case, and two that differ in
// case alone are both listed.
TEST_F(PlayerList, PlayersListByNameWithoutRegardToCase)
{
    // The slots have gaps and are out of alphabetical order, so the result cannot come from the
    // table's order. Slot 28 repeats nothing; the exact repeat of Alpha is in slot 42 with another
    // id, and slot 299 is the last of the table.
    Add(3, "beta", 2);
    Add(10, "Alpha", 1).SetPublicAttribute("b_hasgame", "1");
    Add(11, "me", 100);
    Add(40, "gamma", 3);
    Add(41, "alpha", 4);
    Add(42, "Alpha", 5);
    Add(50, "old", 6, "Gold", "1001");
    Add(299, "Zed", 7);
    ASSERT_EQ(cDunmarNetInterface::HandlePlayerEnumeration(), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "alpha", "beta", "gamma", "Zed"}))
        << "the local player, a second Alpha and another version are not listed";
    EXPECT_TRUE(players[0].m_bHasGame);
    EXPECT_EQ(players[0].m_uProfileId, 1u);
    EXPECT_TRUE(players[0].m_bIsConnected);
    // The record points into the lobby's table and holds no copy of the user.
    EXPECT_EQ(players[0].m_pUser, &users[10]);
    EXPECT_EQ(cDunmarNetInterface::m_LocalUser.m_pUser, &local);
    EXPECT_TRUE(cDunmarNetInterface::m_LocalUser.m_bIsConnected);
    EXPECT_EQ(Attribute(local, "b_netver"), "1002") << "the local record is published again";

    // A list built again replaces the old one.
    users[3].m_profile.Clear();
    // The cleared profile in slot 3 was beta's. An empty slot is skipped, and the list is rebuilt
    // from the start and not added to.
    ASSERT_EQ(cDunmarNetInterface::HandlePlayerEnumeration(), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "alpha", "gamma", "Zed"}));
}

// In the tournament lobby a player is listed when its tier name is the name of the room that was
// joined; elsewhere the tier plays no part.
TEST_F(PlayerList, TheTournamentLobbyListsTheRoomsTier)
{
    Add(0, "one", 1, "Gold");
    Add(1, "two", 2, "Silver");
    Add(2, "three", 3, "Gold");
    std::snprintf(cDunmarNetInterface::m_szRoomNames[1], cDunmarNetInterface::ROOM_NAME_SIZE, "Gold");
    cDunmarNetInterface::m_uNumRooms = 2;
    cDunmarNetInterface::m_bIsInTourney = 1;
    // Room 1 is Gold, so two with its Silver tier drops out. The same table is then listed with no
    // room and outside the tournament.
    cDunmarNetInterface::m_nCurrentRoomId = 1;
    ASSERT_EQ(cDunmarNetInterface::HandlePlayerEnumeration(), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"one", "three"}));
    cDunmarNetInterface::m_nCurrentRoomId = -1;
    ASSERT_EQ(cDunmarNetInterface::HandlePlayerEnumeration(), 1);
    EXPECT_EQ(Names(), std::vector<std::string>{}) << "no room joined, no tier to match";
    cDunmarNetInterface::m_bIsInTourney = 0;
    ASSERT_EQ(cDunmarNetInterface::HandlePlayerEnumeration(), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"one", "three", "two"}));
}

// When the lobby reports that the local player is not connected, the call returns 0 and keeps the
// list it built before: two is in the table but not in the result.
TEST_F(PlayerList, ANotConnectedPlayerKeepsTheList)
{
    Add(0, "one", 1);
    ASSERT_EQ(cDunmarNetInterface::HandlePlayerEnumeration(), 1);
    Add(1, "two", 2);
    cLobby::SetState(kLobbyPlayerNotConnected);
    EXPECT_EQ(cDunmarNetInterface::HandlePlayerEnumeration(), 0);
    EXPECT_EQ(Names(), std::vector<std::string>{"one"});
}

// Fills the table to its last slot to check both bounds, that of the users read and that of the
// records written.
TEST_F(PlayerList, AFullTableListsEveryone)
{
    for (unsigned int i = 0; i < cDunmarNetInterface::MAX_PLAYERS_IN_ROOM; ++i) {
        char name[16];
        // Names run against the slots, from p299 in slot 0 down to p000 in slot 299, so the sort
        // has to turn the whole table round.
        std::snprintf(name, sizeof name, "p%03u", cDunmarNetInterface::MAX_PLAYERS_IN_ROOM - 1 - i);
        // Ids from 1000 up stay clear of the local player's 100, which would be left out of the
        // list.
        Add(i, name, 1000 + i);
    }
    ASSERT_EQ(cDunmarNetInterface::HandlePlayerEnumeration(), 1);
    ASSERT_EQ(cDunmarNetInterface::m_nNumPlayersInRoom, cDunmarNetInterface::MAX_PLAYERS_IN_ROOM);
    EXPECT_STREQ(players[0].GetName(), "p000");
    EXPECT_STREQ(players[cDunmarNetInterface::MAX_PLAYERS_IN_ROOM - 1].GetName(), "p299");
}

}  // namespace
