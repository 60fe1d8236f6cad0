// The arenas by arena index, as the front end names them.
#pragma once

constexpr int NUM_STADIUMS = 84;
// Arena indices with a meaning of their own.
constexpr int STADIUM_HOCKEY_SCHOOL = 80;
constexpr int STADIUM_FIRST_OUTDOOR = 81;  // the three outdoor venues, 81 to 83

// Upper-case display names: the league clubs' arenas first, then those of
// the game's other teams, the hockey school and the outdoor venues.
extern const char* const gStadiumNames[NUM_STADIUMS];
