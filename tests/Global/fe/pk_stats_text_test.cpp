// The heading and description of every statistic: one text per statistic
// across the code families that know it, "MISSING" for the others, and
// always cut to the caller's buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Global/src/fe/overlays/PKStatsText.h"

namespace {

// The helpers Heading and Help ask for one field's text in a 64-byte buffer and return it as a
// string, so that a table of fields can be compared row by row. The first test runs that table,
// with known fields, fields without texts and values outside the enumeration. The second bypasses
// the helpers and passes its own sizes, since only a caller holding the buffer can see where the
// writing stops. The tests share no state.
std::string Heading(eSortField field)
{
    char out[64];
    GetStatsHeading(out, sizeof out, field);
    return out;
}

std::string Help(eSortField field)
{
    char out[64];
    GetStatsHelp(out, sizeof out, field);
    return out;
}

// A heading alone does not identify a statistic: "GP" stands for both Games Played and Guard Puck.
// Each row therefore checks the description as well.
TEST(StatsText, EachStatisticReadsTheSameInEveryFamilyThatKnowsIt)
{
    const struct {
        eSortField field;
        const char* heading;
        const char* help;
    } cases[] = {
        {eSORT_PLAYER_GAME_GOALS, "G", "Goals"},
        {eSORT_LEAGUE_PLAYER_TOTAL_GOALS, "G", "Goals"},
        {eSORT_LEAGUE_TEAM_TOTAL_GOALS, "GF", "Goals For"},
        {eSORT_USER_TOTAL_GAMES_PLAYED, "GP", "Games Played"},
        {eSORT_USER_GAME_GUARD_PUCK, "GP", "Guard Puck"},
        {eSORT_USER_GAME_STICK_CHECK, "SC", "Stick Check"},
        {eSORT_PLAYER_TOTAL_STEALS, "SC", "Stick Checks"},
        {eSORT_PLAYER_TOTAL_SAVE_PCTG, "SV%", "Save Percentage"},
        {eSORT_PLAYER_GAME_TIME_ON_ICE, "TOI", "Time on Ice"},
        {eSORT_USER_GAME_TIME_OF_POSSESSION, "TOP", "Time of Possession"},
        {eSORT_LEAGUE_TEAM_TOTAL_OVERTIME_LOSSES, "OTL", "Overtime Losses"},
        {eSORT_LEAGUE_TEAM_TOTAL_LAST_10_GAMES, "L10", "Last 10 Games"},
        {eSORT_USER_TOTAL_TRIVIA, "TRV", "Trivia"},
        {eSORT_PLAYER_GAME_PLUS_MINUS, "+/-", "Plus Minus"},
        // Codes without texts: names and attributes, the team families,
        // ice time and posts, the users' goalie figures and the rest.
        {eSORT_LAST_NAME, "MISSING", "MISSING"},
        {eSORT_LEAGUE_ATTRIBUTE_OVERALL, "MISSING", "MISSING"},
        {eSORT_TEAM_GAME_GOALS, "MISSING", "MISSING"},
        {eSORT_TEAM_TOTAL_SHOTS, "MISSING", "MISSING"},
        {eSORT_PLAYER_GAME_ICETIME, "MISSING", "MISSING"},
        {eSORT_PLAYER_TOTAL_POSTS_HIT, "MISSING", "MISSING"},
        {eSORT_USER_GAME_NAME, "MISSING", "MISSING"},
        {eSORT_USER_GAME_SAVE_PCTG, "MISSING", "MISSING"},
        {eSORT_USER_TOTAL_PLUS_MINUS, "MISSING", "MISSING"},
        {eSORT_USER_TOTAL_WINS, "MISSING", "MISSING"},
        {eSORT_LEAGUE_PLAYER_TOTAL_OVERTIME_LOSSES, "MISSING", "MISSING"},
        // Values no code has, as a damaged save could hand over.
        {static_cast<eSortField>(-1), "MISSING", "MISSING"},
        {eSORT_COUNT, "MISSING", "MISSING"},
        {static_cast<eSortField>(100000), "MISSING", "MISSING"},
    };
    for (const auto& c : cases) {
        // The field is added to the failure message because many rows expect the same text.
        EXPECT_EQ(Heading(c.field), c.heading) << c.field;
        EXPECT_EQ(Help(c.field), c.help) << c.field;
    }
}

// The size includes the terminating zero. With size 6, five characters fit, so "Goals Against
// Average" ends as "Goals" while "GAA" stays whole; size 1 leaves room for the terminator only.
TEST(StatsText, TextsAreCutToTheBufferAndNothingIsWrittenWithoutOne)
{
    const struct {
        size_t size;
        const char* heading;
        const char* help;
    } cases[] = {
        {64, "GAA", "Goals Against Average"},
        {6, "GAA", "Goals"},
        {3, "GA", "Go"},
        {1, "", ""},
    };
    for (const auto& c : cases) {
        // The arrays are larger than the largest size in the table, 64, so help[c.size] is still
        // inside the array.
        char heading[80], help[80];
        // The filler makes an unwritten byte recognisable afterwards.
        std::memset(heading, '#', sizeof heading);
        std::memset(help, '#', sizeof help);
        GetStatsHeading(heading, c.size, eSORT_PLAYER_TOTAL_GAA);
        GetStatsHelp(help, c.size, eSORT_PLAYER_TOTAL_GAA);
        EXPECT_STREQ(heading, c.heading) << c.size;
        EXPECT_STREQ(help, c.help) << c.size;
        EXPECT_EQ(help[c.size], '#') << "nothing past the buffer, size " << c.size;
    }
    // With size 0 not even a terminator may be written. The array holds none itself, so it is
    // checked by character and not as a string.
    char untouched[4] = {'#', '#', '#', '#'};
    GetStatsHeading(untouched, 0, eSORT_PLAYER_TOTAL_GAA);
    GetStatsHelp(untouched, 0, eSORT_PLAYER_TOTAL_GAA);
    EXPECT_EQ(untouched[0], '#');
    // A null buffer with a non-zero size has no result to compare; the check is that both calls
    // return.
    GetStatsHeading(nullptr, 16, eSORT_PLAYER_TOTAL_GAA);
    GetStatsHelp(nullptr, 16, eSORT_PLAYER_TOTAL_GAA);
}

}  // namespace
