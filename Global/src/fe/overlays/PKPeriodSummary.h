// What the scoring and the penalty summary share: the period they show and
// its heading, the time of a record counted from the period's start, the
// players the records name, the arrows and the list's set-up.
#pragma once

#include <cstddef>
#include <cstdint>

class FECodeListBox;
class FEObject;
class cPackage;

namespace periodsummary {

// The match's current period, 0 the first; 0 without a match.
int CurrentPeriod();
// The match breaks a tie after the third period by a shootout (its
// overtime periods are not shown apart).
bool TieBreakerMatch();
// The period a summary opens on.
int OpeningPeriod();
// The period before or after the shown one, round the periods played so
// far (only the three regular ones in a tie-breaker match).
int PreviousPeriod(int shown);
int NextPeriod(int shown);
// "FIRST PERIOD" ... "OT", "OT 2" ...
void Heading(int shown, char* out, size_t size);

// Seconds the period clock shows at the start of a period: from the match's
// clock, or outside a match from the settings it was played with.
unsigned DisplayedPeriodLength();
// Minutes and seconds since the period's start of a record made with the
// clock showing `shownTime` seconds. A time past the period's length reads
// 0:00.
void ElapsedTime(unsigned periodLength, unsigned shownTime, int* minutes, int* seconds);

// The jersey number and "first last" of a team's roster slot; 0 and an
// empty name when the slot holds nobody.
void PlayerOf(unsigned teamIndex, unsigned slot, int* jersey, char* name, size_t size);
// A team's city or full name; empty for a team the table does not hold.
void TeamCity(unsigned teamIndex, char* out, size_t size);
void TeamFullName(unsigned teamIndex, char* out, size_t size);

// Up appears while rows lie above the view, down while rows lie below it.
void SetArrows(const FECodeListBox* list, FEObject* up, FEObject* down);
// The list's set-up for `rows` lines of the period: no highlight, one
// column, the first line current, the period buttons hidden in the first
// period and the arrows hidden without lines. Returns whether it has lines;
// the package hears "GAME_STATS_SOME" or "GAME_STATS_NONE".
bool SetUpList(cPackage& screen, FECodeListBox* list, unsigned rows, FEObject* up, FEObject* down);
// How many of the lines the list keeps filled at once.
unsigned FirstFill(const FECodeListBox* list, unsigned rows);

}  // namespace periodsummary
