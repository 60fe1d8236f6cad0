// After a match: its figures flow from the match store into the lasting
// tables. The entry points are members of the match store (cDBGame,
// DBGame.h): UpdateUserRecords at the final whistle, PostGameStatsUpdates
// when the player leaves the finished match.
#pragma once

#include "Global/src/db/DBGame.h"

struct tFEGame;

// Writes the finished match into a scheduled game: scores, overtime, the
// outcome, both sides' totals and the player of the game. storySide is the
// side whose win counts as outcome 1 (a franchise records its own team's
// result); eHOME elsewhere.
void WriteGameResult(const cDBGame& game, tFEGame* g, eSIDES storySide);
