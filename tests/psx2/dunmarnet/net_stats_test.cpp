// Match reports: the start, result and exit reports as the statistics
// server decodes them, the host alone reporting a match, and the last
// match recorded on either console whether or not anything was sent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Global/src/db/DBGame.h"
#include "host/ee/ee.h"
#include "host/net/NetHost.h"
#include "host/net/OnlineServiceDefaults.h"
#include "host/net/OnlineSettings.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/netlibs/netmanager/netruntime/inc/StatsBackend.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gstats/gstats.h"
#include "psx2/src/dunmarnet/AppUser.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/dunmarnet/NetStats.h"
#include "tests/psx2/onlinekit/ServiceFixture.h"

namespace {

constexpr const char* kService = "127.0.41.10";

using tPairs = std::map<std::string, std::string>;

// Fixture that points the interface's static state at objects of its own: a session description, a
// match score, a cNetStats and a settings file naming the test's server. Those statics outlive a
// test, so TearDown clears or restores each pointer before its target goes away. No server is
// started here; a test that wants one constructs a servicetest::Service.
class MatchReports : public ::testing::Test {
protected:
    void SetUp() override
    {
        servicetest::InstallHeapHooks();
        netHostReset();
        netHostStartInterfaceForTests("127.0.41.11");
        settings = std::string(eeUserDirectory()) + "/online.cfg";
        std::ofstream(settings) << "stats = " << kService << "\n";
        // Called after the file is written, and again after TearDown removes it, so that no test
        // works from settings read for another.
        netHostForgetOnlineSettings();
        description.SetApplicationTitle("krex2004ps2");
        description.SetApplicationSecretKey(onlinedefaults::kSecretKey);
        cSession::m_pDescription = &description;
        cStatsBackend::Initialize();
        // A shorter wait than the 5000 that TearDown puts back, so a report that gets no answer
        // holds a test up for less time.
        g_statsWaitMilliseconds = 2000;
        // Both scores start at 0, so a test may set one side's goals and leave the other.
        game = tGameData{};
        savedGameData = pGameData;
        pGameData = &game;
        cDunmarNetInterface::m_LocalUser.Clear();
        cDunmarNetInterface::m_LocalUser.m_uProfileId = 11;
        cNetGameSettings& s = cDunmarNetInterface::m_LocalUser.m_tGameSettings;
        // The 5 and the 3 each occur once in this string and come back in the host's reports as
        // plength 5 and skill 3.
        s.ParseSettingsString("5,2,1,1,0,1,2,1,3");
        cDunmarNetInterface::m_bIsInTourney = 0;
        // -1 stands for no side chosen yet; SendGameStart replaces it with 0 for home or 1 for
        // away.
        cDunmarNetInterface::m_nLocalHomeAway = -1;
        cDunmarNetInterface::m_bIsHost = true;
        // The fixture owns this object. The interface borrows it, which lets a test put another
        // cNetStats in its place for a while.
        stats = new cNetStats;
        cDunmarNetInterface::m_pStats = stats;
    }
    void TearDown() override
    {
        // The interface lets go of the pointer before the delete, so it does not hold a freed
        // object between tests.
        cDunmarNetInterface::m_pStats = nullptr;
        delete stats;
        cDunmarNetInterface::m_bIsHost = false;
        cDunmarNetInterface::m_nLocalHomeAway = -1;
        cDunmarNetInterface::m_LocalUser.Clear();
        pGameData = savedGameData;
        FreeGame(nullptr);
        // A failed ASSERT leaves a test early but still runs TearDown, so the link is closed here,
        // before the backend under it is destroyed.
        CloseStatsConnection();
        cStatsBackend::Destroy();
        g_statsWaitMilliseconds = 5000;
        cSession::m_pDescription = nullptr;
        std::filesystem::remove(settings);
        netHostForgetOnlineSettings();
        netHostReset();
    }
    // The reports the server has written, once `count` of them are in.
    static std::vector<tPairs> Reports(const servicetest::Service& service, size_t count)
    {
        std::vector<tPairs> reports;
        servicetest::PumpUntil(
            [&] {
                // The whole log is parsed afresh on every poll; without the clear, reports found
                // by an earlier poll would be counted twice.
                reports.clear();
                std::string text = service.Log("stats");
                size_t at = 0;
                // A line counts once its newline is written. With "a\nb" in the log the loop
                // yields one report and leaves the half-written "b" for the next poll.
                for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
                    reports.push_back(servicetest::StatsPairs(text.substr(at, end - at)));
                // At least count, not exactly: callers check the size themselves, so a surplus
                // report that is already in the log fails their test.
                return reports.size() >= count;
            },
            [] {});
        return reports;
    }
    // The session key differs from report to report, so it is dropped before whole maps are
    // compared. The argument is a copy: the caller's report keeps its key.
    static tPairs WithoutSession(tPairs report)
    {
        report.erase("sesskey");
        return report;
    }

    std::string settings;
    cSessionDescription description;
    tGameData game;
    tGameData* savedGameData = nullptr;
    cNetStats* stats = nullptr;
};

TEST_F(MatchReports, TheHostReportsStartAndResult)
{
    servicetest::Service service(kService);
    // The second name holds one backslash, and the reports are expected to carry it as "bra/vo".
    stats->PrepareForGame("alpha", 11, "bra\\vo", 22);
    // A leftover win of 3 to 0, there to be wiped: without it the check for 0 after the start
    // would prove nothing.
    cDunmarNetInterface::m_LocalUser.m_tAllTimeStats.m_tLastGameStats = {1, 3, 0};
    cDunmarNetInterface::SendGameStart(1);
    EXPECT_EQ(cDunmarNetInterface::m_nLocalHomeAway, 1);
    EXPECT_EQ(cDunmarNetInterface::m_LocalUser.m_tAllTimeStats.m_tLastGameStats.m_nWinLoss, 0)
        << "a new match clears the last one";
    EXPECT_EQ(cStatsBackend::m_pBackendProtocol, nullptr) << "each report closes its own session";
    EXPECT_FALSE(IsStatsConnected());

    game.score[0] = 2;  // home
    game.score[1] = 4;  // away: the local player
    cDunmarNetInterface::SendGameStats();
    const cLastGameStats& last = cDunmarNetInterface::m_LocalUser.m_tAllTimeStats.m_tLastGameStats;
    // The local player is away, so 4 goals for and 2 against make a win, 1. Reading the score by
    // home and away would give a loss.
    EXPECT_EQ(last.m_nWinLoss, 1);
    EXPECT_EQ(last.m_nGF, 4);
    EXPECT_EQ(last.m_nGA, 2);
    EXPECT_EQ(cDunmarNetInterface::m_LocalUser.m_tTourneyStats.m_tLastGameStats.m_nWinLoss, 0)
        << "an exhibition match is no tournament result";

    std::vector<tPairs> reports = Reports(service, 2);
    ASSERT_EQ(reports.size(), 2u) << service.Log("stats");
    // The pairs common to both reports. Whole maps are compared, so an unexpected extra key fails
    // as surely as a missing one. The local player is index 0 in the report whatever the side:
    // away here, hence team_0 is 1, team_1 is 0 and hostishome is 0.
    tPairs header = {
        {"done", "1"},       {"istourney", "0"}, {"hostishome", "0"}, {"plength", "5"},
        {"gspeed", "2"},     {"penalties", "1"}, {"offsides", "1"},   {"twolines", "1"},
        {"icing", "0"},      {"fighting", "1"},  {"skill", "3"},      {"player_0", "alpha"},
        {"player_1", "bra/vo"}, {"ctime_0", "0"}, {"ctime_1", "0"},   {"pid_0", "11"},
        {"name_0", "alpha"}, {"team_0", "1"},    {"pid_1", "22"},     {"name_1", "bra/vo"},
        {"team_1", "0"},
    };
    tPairs start = header;
    start["gamestart"] = "1";
    EXPECT_EQ(WithoutSession(reports[0]), start);
    tPairs result = header;
    result["gamestart"] = "0";
    // goals_0 follows the local player, not the home side, so it takes game.score[1].
    result["goals_0"] = "4";
    result["goals_1"] = "2";
    EXPECT_EQ(WithoutSession(reports[1]), result);
    EXPECT_NE(reports[0]["sesskey"], reports[1]["sesskey"]) << "two games on the server";
}

TEST_F(MatchReports, TheOtherConsoleRecordsButSendsNothing)
{
    servicetest::Service service(kService);
    cDunmarNetInterface::m_bIsHost = false;
    // In a tournament the result goes into both the all-time and the tournament set, which the
    // loop below checks.
    cDunmarNetInterface::m_bIsInTourney = 1;
    stats->PrepareForGame("bravo", 22, "alpha", 11);
    cDunmarNetInterface::SendGameStart(0);
    EXPECT_EQ(cDunmarNetInterface::m_nLocalHomeAway, 0);
    game.score[0] = 3;
    game.score[1] = 3;
    cDunmarNetInterface::SendGameStats();
    for (const cAppUserStats* set : {&cDunmarNetInterface::m_LocalUser.m_tAllTimeStats,
                                     &cDunmarNetInterface::m_LocalUser.m_tTourneyStats}) {
        EXPECT_EQ(set->m_tLastGameStats.m_nWinLoss, 0);
        EXPECT_EQ(set->m_tLastGameStats.m_nGF, 3);
        EXPECT_EQ(set->m_tLastGameStats.m_nGA, 3);
    }
    // The tie adds goals on the next page, no win and no loss.
    cAppUserStats next = cDunmarNetInterface::m_LocalUser.m_tAllTimeStats;
    // The work is done on a copy, so the user's own record stays as it was. A tie is 0 in
    // m_nWinLoss: 5 wins, 6 losses and the streak of 2 stay, while the 3 goals are added to a
    // total of 0.
    next.m_nNumWins = 5;
    next.m_nNumLosses = 6;
    next.m_nStreak = 2;
    next.AddLastGame();
    EXPECT_EQ(next.m_nNumWins, 5);
    EXPECT_EQ(next.m_nNumLosses, 6);
    EXPECT_EQ(next.m_nStreak, 2);
    EXPECT_EQ(next.m_nNumGoalsFor, 3);

    // Either console reports its own exit: the only report the server saw.
    cDunmarNetInterface::SendGameExit();
    std::vector<tPairs> reports = Reports(service, 1);
    ASSERT_EQ(reports.size(), 1u) << service.Log("stats");
    // The pid is 11, the id SetUp gave the local user, not the 22 passed to PrepareForGame beside
    // "bravo".
    tPairs exit = {
        {"done", "1"}, {"gamestart", "2"}, {"pid", "11"}, {"istourney", "1"},
        {"player_0", "bravo"}, {"player_1", "alpha"}, {"ctime_0", "0"}, {"ctime_1", "0"},
    };
    EXPECT_EQ(WithoutSession(reports[0]), exit) << "the leaving player's id at game level, no settings";
}

TEST_F(MatchReports, NothingIsSentUnpreparedOrWithoutAServer)
{
    {
        // No server at all: the link cannot connect.
        game.score[0] = 1;
        // The object is prepared and this console is host, so the absent server is the one thing
        // that stops the reports.
        stats->PrepareForGame("alpha", 11, "bravo", 22);
        cDunmarNetInterface::SendGameStart(0);
        cDunmarNetInterface::SendGameStats();
        EXPECT_EQ(cStatsBackend::m_lastError, cStatsBackend::kErrorNoConnection);
        EXPECT_EQ(cDunmarNetInterface::m_LocalUser.m_tAllTimeStats.m_tLastGameStats.m_nWinLoss, 1)
            << "the result is recorded all the same";
        EXPECT_EQ(stats->mpStatsObj, nullptr);
        EXPECT_EQ(cStatsBackend::m_pBackendProtocol, nullptr);
    }
    servicetest::Service service(kService);
    // Lives on the stack, so the interface must be given the fixture's object back before this
    // test returns.
    cNetStats fresh;
    cDunmarNetInterface::m_pStats = &fresh;
    EXPECT_EQ(fresh.Startup(), eNetStats_Error_Error);
    EXPECT_FALSE(IsStatsConnected()) << "an unprepared report does not even open the link";
    cDunmarNetInterface::SendGameStart(1);
    cDunmarNetInterface::SendGameStats();
    // The score is still 1 to 0 but the local player is now away, hence a loss. It is recorded
    // although the unprepared object sent nothing.
    EXPECT_EQ(cDunmarNetInterface::m_LocalUser.m_tAllTimeStats.m_tLastGameStats.m_nWinLoss, -1);
    cDunmarNetInterface::m_pStats = stats;
    cDunmarNetInterface::SendGameExit();
    std::vector<tPairs> reports = Reports(service, 1);
    ASSERT_EQ(reports.size(), 1u) << service.Log("stats");
    EXPECT_EQ(reports[0]["gamestart"], "2") << "only the prepared object's exit went out";
}

TEST_F(MatchReports, TheSidesFollowTheLocalTeam)
{
    cNetStats local;
    local.PrepareForGame("a-name-longer-than-the-field-of-forty-three-characters", 1, "b", 2);
    EXPECT_EQ(std::string(local.mStats.mtTeamStats[0].mszName).size(), 43u);
    EXPECT_EQ(local.mStats.mtTeamStats[1].mnTeamId, -1);
    // Any side but 0 puts the remote team at home: 5 is stored for the local team as given, and
    // the remote team gets 0.
    for (int side : {0, 1, 5}) {
        local.SetupGame(side, 1, nullptr);
        EXPECT_EQ(local.mStats.mtTeamStats[eNetStats_Local].mnTeamType, side);
        EXPECT_EQ(local.mStats.mtTeamStats[eNetStats_Remote].mnTeamType, side == 0 ? 1 : 0);
        EXPECT_EQ(local.mStats.mbIsTourney, 1);
    }
    game.score[0] = 6;
    game.score[1] = 1;
    // The loop ended with side 5, so the local team is put back at home before score[0] is
    // expected in its slot.
    local.SetupGame(0, 0, nullptr);
    local.SetTeamStats();
    EXPECT_EQ(local.mStats.mtTeamStats[0].mnGoals, 6);
    EXPECT_EQ(local.mStats.mtTeamStats[1].mnGoals, 1);
    pGameData = nullptr;
    // The slot held 6 from the call before, so a 0 shows that the goals are overwritten when there
    // is no match, not left standing.
    local.SetTeamStats();
    EXPECT_EQ(local.mStats.mtTeamStats[0].mnGoals, 0) << "no match, no goals";
    // A result before any side was set counts the local player at home.
    pGameData = &game;
    // With no server running, the console is made a guest so that the call records the result
    // without trying to report it.
    cDunmarNetInterface::m_bIsHost = false;
    cDunmarNetInterface::m_nLocalHomeAway = -1;
    cDunmarNetInterface::SendGameStats();
    EXPECT_EQ(cDunmarNetInterface::m_LocalUser.m_tAllTimeStats.m_tLastGameStats.m_nGF, 6);
}

}  // namespace
