// The arenas by arena index, as the front end names them.
#pragma once

#include <cstdint>

constexpr int NUM_STADIUMS = 84;
// Arena indices with a meaning of their own.
constexpr int STADIUM_HOCKEY_SCHOOL = 80;
constexpr int STADIUM_FIRST_OUTDOOR = 81;  // the three outdoor venues, 81 to 83

// Upper-case display names: the league clubs' arenas first, then those of
// the game's other teams, the hockey school and the outdoor venues.
extern const char* const gStadiumNames[NUM_STADIUMS];
// The preview picture of each arena, by item name in the stadium-icon
// bundle.
extern const char* const gStadiumPreview[NUM_STADIUMS];
// Who may pick an arena as a club's home: -3 the league clubs' own arenas,
// -2 the arenas any club may move to, -1 arenas no club may choose.
extern const int64_t gStadiumSelect[NUM_STADIUMS];
// True when a club may choose the arena as its home.
bool IsStadiumChoosable(int arena);
