// The web server's pages made from the statistics server's results: a
// player's counts, streaks and last ten, ranks, the leaders, and whether the
// console's own last match is still to be added.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/testservice/HttpServer.h"

namespace {

std::vector<std::string> Fields(const std::string& page)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(page);
    while (std::getline(in, field, ','))
        fields.push_back(field);
    if (!page.empty() && page.back() == ',')
        fields.emplace_back();
    return fields;
}

std::string Result(int tourney, int pid0, const char* name0, int goals0, int pid1, const char* name1, int goals1)
{
    return "\\sesskey\\7001\\done\\1\\istourney\\" + std::to_string(tourney) + "\\pid_0\\" + std::to_string(pid0) +
           "\\name_0\\" + name0 + "\\pid_1\\" + std::to_string(pid1) + "\\name_1\\" + name1 + "\\gamestart\\0\\goals_0\\" +
           std::to_string(goals0) + "\\goals_1\\" + std::to_string(goals1) + "\n";
}

}  // namespace

TEST(WebPages, APlayersPageCountsTheResultsTheServerWrote)
{
    std::string stats = "\\sesskey\\7000\\done\\1\\gamestart\\1\\pid_0\\11\\pid_1\\22\n";  // a start: no result
    stats += Result(0, 11, "alpha", 4, 22, "bravo", 2);
    stats += Result(1, 22, "bravo", 3, 11, "alpha", 1);
    stats += Result(0, 11, "alpha", 2, 22, "bravo", 2);
    stats += "\\sesskey\\7003\\done\\1\\gamestart\\2\\pid\\11\n";  // an exit: no result
    const auto players = testservice::WebPlayers(stats);
    ASSERT_EQ(players.size(), 2u);

    const std::vector<std::string> alpha = Fields(testservice::WebPlayerPage(players, 11));
    ASSERT_EQ(alpha.size(), 43u);
    EXPECT_EQ(alpha[0], "alpha");
    EXPECT_EQ(alpha[3], testservice::kRoomFilter) << "the lobby's filter";
    EXPECT_EQ(alpha[5], testservice::kRoomFilter) << "the tournament's filter";
    EXPECT_EQ(alpha[7], testservice::kTierName);
    // Field 10 the tournament rank, 11-16 all-time, 17-22 the tournament's.
    EXPECT_EQ(alpha[9], "2");
    EXPECT_EQ(std::vector<std::string>(alpha.begin() + 10, alpha.begin() + 16),
              (std::vector<std::string>{"1", "1", "1", "3", "7", "7"}));
    EXPECT_EQ(std::vector<std::string>(alpha.begin() + 16, alpha.begin() + 22),
              (std::vector<std::string>{"0", "1", "0", "1", "1", "3"}));
    EXPECT_EQ(alpha[27], "5") << "the period length of the preferred settings";
    EXPECT_EQ(alpha[33], "0") << "the latest result was alpha's: nothing more to add";
    EXPECT_EQ(alpha[34], "1") << "all-time rank: level with bravo, nobody ahead";
    // Last ten all-time: one win, one loss, none leaving, a tie ends no streak.
    EXPECT_EQ(std::vector<std::string>(alpha.begin() + 35, alpha.begin() + 39),
              (std::vector<std::string>{"1", "1", "0", "-1"}));
    EXPECT_EQ(std::vector<std::string>(alpha.begin() + 39, alpha.begin() + 43),
              (std::vector<std::string>{"0", "1", "0", "-1"}));
    EXPECT_EQ(testservice::WebRankPage(players, 22), "1,1");

    // Somebody never counted: zeros, and the console's last match to add.
    const std::vector<std::string> newcomer = Fields(testservice::WebPlayerPage(players, 99));
    ASSERT_EQ(newcomer.size(), 43u);
    EXPECT_EQ(newcomer[0], "99");
    EXPECT_EQ(newcomer[10], "0");
    EXPECT_EQ(newcomer[33], "1");
    EXPECT_EQ(testservice::WebRankPage(players, 99), "0,0");
}

TEST(WebPages, StreaksAndTheLastTenFollowTheOrderOfResults)
{
    std::string stats;
    for (int i = 0; i < 11; ++i)
        stats += Result(0, 11, "alpha", i < 3 ? 0 : 5, 22, "bravo", 1);
    // A third player's result after them: alpha's latest is no longer the
    // server's latest.
    stats += Result(0, 33, "charlie", 1, 44, "delta", 0);
    const auto players = testservice::WebPlayers(stats);
    const std::vector<std::string> alpha = Fields(testservice::WebPlayerPage(players, 11));
    ASSERT_EQ(alpha.size(), 43u);
    EXPECT_EQ(alpha[10], "8") << "wins";
    EXPECT_EQ(alpha[11], "3") << "losses";
    // The window holds matches 2-11: two losses and eight wins, a loss next to go.
    EXPECT_EQ(std::vector<std::string>(alpha.begin() + 35, alpha.begin() + 39),
              (std::vector<std::string>{"8", "2", "-1", "8"}));
    EXPECT_EQ(alpha[33], "1");
    EXPECT_EQ(testservice::WebRankPage(players, 11), "0,1") << "no tournament matches: no tournament rank";
    EXPECT_EQ(testservice::WebRankPage(players, 22), "0,2") << "behind alpha; charlie's one win is fewer";
}
