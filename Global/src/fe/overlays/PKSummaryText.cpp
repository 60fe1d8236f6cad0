/*
 * Supplies the label and the formatted value for each row of the team comparison, plus the
 * possession time as a clock text. One row number selects both: the label table and the value
 * switch run in the same order, so inserting or moving a row means the same change in both, and in
 * the row count when it grows. Formatted values are cut to the caller's buffer.
 */
#include "Global/src/fe/overlays/PKSummaryText.h"

#include <cmath>
#include <cstdio>

#include "Global/src/db/DBGame.h"
#include "Global/src/fe/FEStrings.h"

const char* const str_GOALS_desc = "Goals";
const char* const str_SHOTS_desc = "Shots";
const char* const str_SHOOTING_PCTG_desc = "Shooting %";
const char* const str_1TIMER_desc = "One-Timers";
const char* const str_HITS_ONLY_desc = "Hits";
const char* const str_STEALS_desc = "Stick Checks";
const char* const str_FIGHTS_desc = "Fights";
const char* const str_SH_GOALS_desc = "Shorthanded Goals";
const char* const str_PIMS_desc = "Penalties in Minutes";
const char* const str_BREAKAWAYS_desc = "Breakaways";
const char* const str_PASSES_desc = "Passes";
const char* const str_PASS_PCTG_SHORT_desc = "Pass %";
const char* const str_FACEOFFS_desc = "Face-offs";
const char* const str_FACEOFF_PCTG_SHORT_desc = "Face-offs %";
const char* const str_TIME_OF_POSSESSION_desc = "Time of Possession";
const char* const str_GameOver = "GAME OVER";
const char* const str_OL_GOAL_EMPTYNET = "Empty Net Goal";
// The four goal texts are formats with a single %d, so each takes exactly one int.
const char* const str_GOALS_THIS_GAME = "THIS GAME: (%d)";
const char* const str_GOALS_THIS_FRANCHISE = "FRANCHISE TOTAL: (%d)";
const char* const str_GOALS_THIS_SEASON = "THIS SEASON: (%d)";
const char* const str_GOALS_THIS_PLAYOFFS = "PLAYOFF GOALS: (%d)";

namespace {

// 100 x part / whole in single precision, 0 for a whole of 0.
float Percentage(unsigned part, unsigned whole)
{
    // The test for 0 avoids a division by zero; 3 of 8 gives 37.5.
    return whole == 0 ? 0.0f : 100.0f * static_cast<float>(part) / static_cast<float>(whole);
}

// Longer than any match: a figure past it is damaged, and stays printable.
constexpr float MAX_POSSESSION_SECONDS = 1.0e7f;

}  // namespace

const char* TeamComparisonLabel(unsigned row)
{
    // Holds the addresses of the text pointers, not the texts, so a pointer is read when its label
    // is asked for and not when the table is set up.
    static const char* const* const kLabels[NUM_TEAM_COMPARISON_ROWS] = {
        &str_GOALS_desc,    &str_SHOTS_desc,   &str_SHOOTING_PCTG_desc,    &str_1TIMER_desc,
        &str_HITS_ONLY_desc, &str_STEALS_desc, &str_FIGHTS_desc,           &str_POWREPLAY_desc,
        &str_SH_GOALS_desc, &str_PIMS_desc,    &str_BREAKAWAYS_desc,       &str_PASSES_desc,
        &str_PASS_PCTG_SHORT_desc, &str_FACEOFFS_desc, &str_FACEOFF_PCTG_SHORT_desc, &str_TIME_OF_POSSESSION_desc,
    };
    return row < NUM_TEAM_COMPARISON_ROWS ? *kLabels[row] : nullptr;
}

bool FormatTeamComparisonValue(const tTeamGameStats& s, unsigned row, char* out, size_t size)
{
    if (!out || size == 0)
        return false;
    // Emptied first so that an unknown row leaves a valid empty string behind.
    out[0] = 0;
    switch (row) {
    case 0: std::snprintf(out, size, "%d", s.goals); break;
    case 1: std::snprintf(out, size, "%d", s.shots); break;
    // One decimal: 3 goals from 8 shots print as 37.5, and no shots at all as 0.0.
    case 2: std::snprintf(out, size, "%3.1f", Percentage(s.goals, s.shots)); break;
    case 3: std::snprintf(out, size, "%d/%d", s.oneTimerGoals, s.oneTimers); break;
    case 4: std::snprintf(out, size, "%d", s.hits); break;
    case 5: std::snprintf(out, size, "%d", s.steals); break;
    case 6: std::snprintf(out, size, "%d/%d", s.fightsWon, s.fightsTotal); break;
    case 7: std::snprintf(out, size, "%d/%d", s.ppGoals, s.ppChances); break;
    case 8: std::snprintf(out, size, "%d", s.shGoals); break;
    case 9: std::snprintf(out, size, "%d", s.pims); break;
    case 10: std::snprintf(out, size, "%d/%d", s.breakawayGoals, s.breakawayAttempts); break;
    // Shows completed passes only; the attempts enter just in the percentage of the next row.
    case 11: std::snprintf(out, size, "%d", s.passesSucceeded); break;
    case 12: std::snprintf(out, size, "%3.1f", Percentage(s.passesSucceeded, s.passesAttempted)); break;
    case 13: std::snprintf(out, size, "%d/%d", s.faceoffsSucceeded, s.faceoffsAttempted); break;
    case 14: std::snprintf(out, size, "%3.1f", Percentage(s.faceoffsSucceeded, s.faceoffsAttempted)); break;
    case 15: FormatPossession(s.possessionTime, out, size); break;
    default: return false;
    }
    return true;
}

void FormatPossession(float seconds, char* out, size_t size)
{
    if (!out || size == 0)
        return;
    // A NaN fails every comparison and so reads as nothing.
    if (!(seconds >= 1.0f))
        seconds = 0.0f;
    // Limited before the cast, because converting a float too large for int is undefined; infinity
    // is caught here too. The largest text is therefore 166666:40.
    if (seconds > MAX_POSSESSION_SECONDS)
        seconds = MAX_POSSESSION_SECONDS;
    const int whole = static_cast<int>(seconds);
    // 125.9 seconds become 125 whole ones and print as 2:05; the seconds are padded to two digits.
    std::snprintf(out, size, "%d:%02d", whole / 60, whole % 60);
}
