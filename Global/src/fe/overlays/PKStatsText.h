// The heading and the description of every statistic a sort code stands
// for, shared by the statistics lists, the standings and the awards.
#pragma once

#include <cstddef>

#include "Global/src/db/DBSort.h"

// Each copies its text into out, cut to size bytes with the terminator;
// "MISSING" for a code that has no text. Nothing is written when out is
// null or size is 0.
void GetStatsHeading(char* out, size_t size, eSortField field);
void GetStatsHelp(char* out, size_t size, eSortField field);

// The texts the statistics screens show besides the column texts.
extern const char* const str_PLAYERS;
extern const char* const str_GOALIES;
extern const char* const str_VIEW_PLAYERS;
extern const char* const str_VIEW_GOALIES;
extern const char* const str_PLAYER;
extern const char* const str_GOALIE;
extern const char* const str_USER;
extern const char* const str_LEAGUE;
extern const char* const str_DUNMAR_LEAGUE;
extern const char* const str_DELETE_USER_MESSAGE;
