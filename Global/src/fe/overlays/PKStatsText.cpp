/*
 * Turns a statistic's sort code into a short column heading or a longer help text, copied into the
 * caller's buffer. The table groups codes by the text they share; the first lookup turns it round
 * into an array indexed by code, so later lookups are a bounds check and one read. Both public
 * getters go through the same lookup and the same bounded copy and differ only in which half of
 * the pair they take. A code without a pair falls back to a fixed text, so a usable buffer still
 * receives a terminated string.
 */
#include "Global/src/fe/overlays/PKStatsText.h"

#include <cstring>
#include <initializer_list>

// A const pointer at namespace scope is private to its file by default; the extern declarations in
// the included header are what let other files link to these.
const char* const str_PLAYERS = "PLAYERS";
const char* const str_GOALIES = "GOALIES";
const char* const str_VIEW_PLAYERS = "View Players";
const char* const str_VIEW_GOALIES = "View Goalies";
const char* const str_PLAYER = "PLAYER";
const char* const str_GOALIE = "GOALIE";
const char* const str_USER = "USER";
const char* const str_LEAGUE = "League";
const char* const str_DUNMAR_LEAGUE = "Dunmar League";
// The line breaks are part of the text and split it into three lines.
const char* const str_DELETE_USER_MESSAGE = "Are you sure\nyou want to delete\nthis user?";

namespace {

// Takes 8 bytes with its terminator; a smaller buffer gets it cut like any other text.
const char* const kMissing = "MISSING";

struct tStatText {
    const char* heading;
    const char* help;
};

// One text pair and every code that shows it. One statistic has one text in
// every family that knows it; the few that differ by family ("GF" for the
// teams' goals, "GP" for guard puck) are pairs of their own.
struct tStatTexts {
    tStatText text;
    // The list only refers to its codes. They live as long as the table element they initialise,
    // so a copy taken from a temporary element would point at nothing.
    std::initializer_list<eSortField> codes;
};

// The pasting makes PG(GOALS) into eSORT_PLAYER_GAME_GOALS, so a code that a family does not have
// fails to compile. The argument may start with a digit, as 1TIMER does, because only the pasted
// result has to be an identifier.
#define PG(s) eSORT_PLAYER_GAME_##s
#define PT(s) eSORT_PLAYER_TOTAL_##s
#define UG(s) eSORT_USER_GAME_##s
#define UT(s) eSORT_USER_TOTAL_##s
#define LP(s) eSORT_LEAGUE_PLAYER_TOTAL_##s
#define LT(s) eSORT_LEAGUE_TEAM_TOTAL_##s

// The order of the rows is free, but a code belongs in one row only: were it in two, the later row
// would win when the index is built.
const tStatTexts kTexts[] = {
    {{"GP", "Games Played"}, {PT(GAMES_PLAYED), UT(GAMES_PLAYED), LP(GAMES_PLAYED), LT(GAMES_PLAYED)}},
    {{"G", "Goals"}, {PG(GOALS), PT(GOALS), UG(GOALS), UT(GOALS), LP(GOALS)}},
    {{"GF", "Goals For"}, {LT(GOALS)}},
    {{"A", "Assists"}, {PG(ASSISTS), PT(ASSISTS), UG(ASSISTS), UT(ASSISTS), LP(ASSISTS), LT(ASSISTS)}},
    {{"PTS", "Points"}, {PG(POINTS), PT(POINTS), UG(POINTS), UT(POINTS), LP(POINTS), LT(POINTS)}},
    {{"1T", "One-Timer Goals"}, {PG(1TIMER), PT(1TIMER), UG(1TIMER), UT(1TIMER), LP(1TIMER), LT(1TIMER)}},
    {{"1T%", "One-Timers Percentage"},
     {PG(1TIMER_PCTG), PT(1TIMER_PCTG), UG(1TIMER_PCTG), UT(1TIMER_PCTG), LP(1TIMER_PCTG), LT(1TIMER_PCTG)}},
    {{"HG", "Hits Given"}, {PG(HITS), PT(HITS), UG(HITS), UT(HITS), LP(HITS), LT(HITS)}},
    {{"HR", "Hits Received"},
     {PG(HITS_RECEIVED), PT(HITS_RECEIVED), UG(HITS_RECEIVED), UT(HITS_RECEIVED), LP(HITS_RECEIVED),
      LT(HITS_RECEIVED)}},
    {{"P", "Passes"}, {PG(PASSES), PT(PASSES), UG(PASSES), UT(PASSES), LP(PASSES), LT(PASSES)}},
    {{"P%", "Pass Percentage"},
     {PG(PASS_PCTG), PT(PASS_PCTG), UG(PASS_PCTG), UT(PASS_PCTG), LP(PASS_PCTG), LT(PASS_PCTG)}},
    {{"S", "Shots"}, {PG(SHOTS), PT(SHOTS), UG(SHOTS), UT(SHOTS), LP(SHOTS), LT(SHOTS)}},
    {{"S%", "Shooting Percentage"},
     {PG(SCORING_PCTG), PT(SCORING_PCTG), UG(SCORING_PCTG), UT(SCORING_PCTG), LP(SCORING_PCTG), LT(SCORING_PCTG)}},
    {{"F", "Face-offs Won"}, {PG(FACEOFFS), PT(FACEOFFS), UG(FACEOFFS), UT(FACEOFFS), LP(FACEOFFS), LT(FACEOFFS)}},
    {{"F%", "Face-offs Percentage"},
     {PG(FACEOFF_PCTG), PT(FACEOFF_PCTG), UG(FACEOFF_PCTG), UT(FACEOFF_PCTG), LP(FACEOFF_PCTG), LT(FACEOFF_PCTG)}},
    {{"B", "Breakaways"}, {PG(BREAKAWAYS), PT(BREAKAWAYS), UG(BREAKAWAYS), UT(BREAKAWAYS), LP(BREAKAWAYS)}},
    {{"BS", "Block Shots"}, {PG(BLOCK_SHOTS), PT(BLOCK_SHOTS), UG(BLOCK_SHOTS), UT(BLOCK_SHOTS), LP(BLOCK_SHOTS)}},
    {{"BP", "Block Passes"},
     {PG(BLOCK_PASSES), PT(BLOCK_PASSES), UG(BLOCK_PASSES), UT(BLOCK_PASSES), LP(BLOCK_PASSES)}},
    {{"+/-", "Plus Minus"}, {PG(PLUS_MINUS), PT(PLUS_MINUS), UG(PLUS_MINUS), LP(PLUS_MINUS)}},
    {{"FTS", "Fights"}, {PG(FIGHTS), PT(FIGHTS), UG(FIGHTS), UT(FIGHTS), LP(FIGHTS)}},
    {{"SC", "Stick Checks"}, {PG(STEALS), PT(STEALS), UG(STEALS), UT(STEALS), LP(STEALS), LT(STEALS)}},
    {{"STAR", "Game Star"}, {PT(STARS), LP(STARS)}},
    {{"SA", "Shots Against"}, {PG(SHOTS_AGAINST), PT(SHOTS_AGAINST), LP(SHOTS_AGAINST)}},
    {{"GA", "Goals Against"}, {PG(GOALS_AGAINST), PT(GOALS_AGAINST), LP(GOALS_AGAINST), LT(GOALS_AGAINST)}},
    {{"GAA", "Goals Against Average"}, {PG(GAA), PT(GAA), LP(GAA)}},
    {{"SV%", "Save Percentage"}, {PG(SAVE_PCTG), PT(SAVE_PCTG), LP(SAVE_PCTG)}},
    {{"BSA", "Breakaway Shots Against"},
     {PG(BREAKAWAY_SHOTS_AGAINST), PT(BREAKAWAY_SHOTS_AGAINST), LP(BREAKAWAY_SHOTS_AGAINST)}},
    {{"BGA", "Breakaway Goals Against"},
     {PG(BREAKAWAY_GOALS_AGAINST), PT(BREAKAWAY_GOALS_AGAINST), LP(BREAKAWAY_GOALS_AGAINST)}},
    {{"GWG", "Game Winning Goals"}, {PT(GWG), LP(GWG)}},
    {{"GTG", "Game Tying Goals"}, {PT(GTG), LP(GTG)}},
    {{"PPG", "Powerplay Goals"}, {PG(PP_GOALS), PT(PP_GOALS), UG(PP_GOALS), UT(PP_GOALS), LP(PP_GOALS)}},
    {{"PPA", "Powerplay Assists"}, {PG(PP_ASSISTS), PT(PP_ASSISTS), UG(PP_ASSISTS), UT(PP_ASSISTS), LP(PP_ASSISTS)}},
    {{"PPPTS", "Powerplay Points"}, {PG(PP_POINTS), PT(PP_POINTS), UG(PP_POINTS), UT(PP_POINTS), LP(PP_POINTS)}},
    {{"SHG", "Shorthanded Goals"}, {PG(SH_GOALS), PT(SH_GOALS), UG(SH_GOALS), UT(SH_GOALS), LP(SH_GOALS)}},
    {{"SHA", "Shorthanded Assists"}, {PG(SH_ASSISTS), PT(SH_ASSISTS), UG(SH_ASSISTS), UT(SH_ASSISTS), LP(SH_ASSISTS)}},
    {{"SHPTS", "Shorthanded Points"}, {PG(SH_POINTS), PT(SH_POINTS), UG(SH_POINTS), UT(SH_POINTS), LP(SH_POINTS)}},
    {{"SO", "Shutout"}, {PT(SO), LP(SO)}},
    {{"W", "Wins"}, {PT(WINS), LP(WINS), LT(WINS)}},
    {{"L", "Losses"}, {PT(LOSSES), LP(LOSSES), LT(LOSSES)}},
    {{"T", "Ties"}, {PT(TIES), LP(TIES), LT(TIES)}},
    {{"W%", "Winning Percentage"}, {PT(WIN_PCTG), LP(WIN_PCTG), LT(WIN_PCTG)}},
    {{"OTL", "Overtime Losses"}, {LT(OVERTIME_LOSSES)}},
    {{"PIM", "Penalties in Minutes"}, {PG(PIMS), PT(PIMS), UG(PIMS), UT(PIMS), LP(PIMS)}},
    {{"TOI", "Time on Ice"}, {PG(TIME_ON_ICE), UG(TIME_ON_ICE)}},
    {{"TOP", "Time of Possession"}, {PG(TIME_OF_POSSESSION), UG(TIME_OF_POSSESSION)}},
    {{"GP", "Guard Puck"}, {UG(GUARD_PUCK)}},
    {{"D", "Deke"}, {UG(DEKE)}},
    {{"SC", "Stick Check"}, {UG(STICK_CHECK)}},
    {{"TRV", "Trivia"}, {UT(TRIVIA)}},
    {{"CWS", "Current Winning Streak"}, {LT(WINNING_STREAK)}},
    {{"CLS", "Current Losing Streak"}, {LT(LOSING_STREAK)}},
    {{"LWS", "Longest Winning Streak"}, {LT(LONGEST_WINNING_STREAK)}},
    {{"LLS", "Longest Losing Streak"}, {LT(LONGEST_LOSING_STREAK)}},
    {{"HOME", "Home Record"}, {LT(HOME_RECORD)}},
    {{"AWAY", "Away Record"}, {LT(AWAY_RECORD)}},
    {{"CONF", "Conference Record"}, {LT(VS_CONFERENCE)}},
    {{"L10", "Last 10 Games"}, {LT(LAST_10_GAMES)}},
};

#undef PG
#undef PT
#undef UG
#undef UT
#undef LP
#undef LT

// The pair of every code, null for the codes without texts; built once.
class tStatTextIndex {
public:
    tStatTextIndex()
    {
        // The codes serve as subscripts unchecked, so each one listed must lie from 0 to
        // eSORT_COUNT - 1. The index keeps addresses into kTexts, which stays in place for the
        // whole run.
        for (const tStatTexts& t : kTexts)
            for (eSortField code : t.codes)
                mByCode[code] = &t.text;
    }
    const tStatText* Find(eSortField field) const
    {
        const int i = static_cast<int>(field);
        // A code outside the array, a negative one included, reads as null just like a code with
        // no text.
        return i >= 0 && i < eSORT_COUNT ? mByCode[i] : nullptr;
    }

private:
    // The empty braces null every entry, which is how a code that no row lists is recognised.
    const tStatText* mByCode[eSORT_COUNT] = {};
};

const tStatText* Find(eSortField field)
{
    // Built on the first call, and by one thread only if several arrive together.
    static const tStatTextIndex index;
    return index.Find(field);
}

void CopyText(char* out, size_t size, const char* text)
{
    // Also keeps size - 1 below from wrapping round when size is 0.
    if (!out || size == 0)
        return;
    const size_t n = std::strlen(text);
    // Strictly less, so a byte remains for the terminator: "PPPTS" into 4 bytes has n = 5, keeps 3
    // and gives "PPP", while 6 bytes hold it whole.
    const size_t kept = n < size ? n : size - 1;
    std::memcpy(out, text, kept);
    out[kept] = '\0';
}

}  // namespace

void GetStatsHeading(char* out, size_t size, eSortField field)
{
    // The family can matter: eSORT_PLAYER_GAME_GOALS gives "G" and eSORT_LEAGUE_TEAM_TOTAL_GOALS
    // gives "GF".
    const tStatText* t = Find(field);
    CopyText(out, size, t ? t->heading : kMissing);
}

void GetStatsHelp(char* out, size_t size, eSortField field)
{
    const tStatText* t = Find(field);
    CopyText(out, size, t ? t->help : kMissing);
}
