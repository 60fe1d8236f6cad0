// The historic jerseys some league teams may wear besides their own sets.
#pragma once

#include <cstdint>

// The jersey a side wears.
enum JerseyID : int {
    JID_Home = 0,
    JID_Away = 1,
    JID_Third = 2,
    JID_Heritage1 = 3,
    JID_Heritage2 = 4,
    JID_Heritage3 = 5,
    JID_Heritage4 = 6,
    JID_Heritage5 = 7,
    JID_Heritage6 = 8,
    JID_CustomHome = 9,
    JID_CustomAway = 10,
    JID_Max = 11,
};

// One row of the table: a team's heritage jersey.
struct tHeritageJersey {
    uint32_t teamID;
    JerseyID jerseyID;       // JID_Heritage1 to JID_Heritage6
    char resourceName[3];    // two-digit year: the jersey code in the archive
    char description[33];    // four-digit year, as the player sees it
};
static_assert(sizeof(tHeritageJersey) == 44, "a heritage row is 44 bytes");

class HeritageJerseyMananger {
public:
    static constexpr int NUM_HERITAGE_JERSEYS = 63;
    static const tHeritageJersey s_jerseys[NUM_HERITAGE_JERSEYS];

    // How many heritage jerseys the team has; 0 for a team without any.
    static unsigned GetHeritageJerseyCount(unsigned int team);
    // Null when the team has no such jersey.
    static const char* GetResourceName(unsigned int team, JerseyID jersey);
    static const char* GetDescription(unsigned int team, JerseyID jersey);

private:
    static const tHeritageJersey* Find(unsigned int team, JerseyID jersey);
};
