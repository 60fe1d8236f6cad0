// The texts of the team comparisons, the period summary and the scoring and
// penalty summaries, and the small formatters those screens share.
#pragma once

#include <cstddef>

struct tTeamGameStats;

extern const char* const str_GOALS_desc;
extern const char* const str_SHOTS_desc;
extern const char* const str_SHOOTING_PCTG_desc;
extern const char* const str_1TIMER_desc;
extern const char* const str_HITS_ONLY_desc;
extern const char* const str_STEALS_desc;
extern const char* const str_FIGHTS_desc;
extern const char* const str_SH_GOALS_desc;
extern const char* const str_PIMS_desc;
extern const char* const str_BREAKAWAYS_desc;
extern const char* const str_PASSES_desc;
extern const char* const str_PASS_PCTG_SHORT_desc;
extern const char* const str_FACEOFFS_desc;
extern const char* const str_FACEOFF_PCTG_SHORT_desc;
extern const char* const str_TIME_OF_POSSESSION_desc;
extern const char* const str_GameOver;
extern const char* const str_OL_GOAL_EMPTYNET;
extern const char* const str_GOALS_THIS_GAME;
extern const char* const str_GOALS_THIS_FRANCHISE;
extern const char* const str_GOALS_THIS_SEASON;
extern const char* const str_GOALS_THIS_PLAYOFFS;

// The rows both team comparison lists show, away value, label, home value.
constexpr unsigned NUM_TEAM_COMPARISON_ROWS = 16;

// The label of a comparison row; null outside the rows.
const char* TeamComparisonLabel(unsigned row);
// One side's value of a comparison row into out (size bytes with the
// terminator); false, with out empty, for a row outside the list.
bool FormatTeamComparisonValue(const tTeamGameStats& stats, unsigned row, char* out, size_t size);
// Possession as "minutes:seconds" of its whole seconds. Anything below a
// second (a negative or unreadable figure too) is 0:00.
void FormatPossession(float seconds, char* out, size_t size);
