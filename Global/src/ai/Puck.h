// The match's puck as the rest of the program reads it: how it was last
// released, the clock of the current possession and who holds it.
#pragma once

class tClock;
class tPlayer;

// How the puck last left a stick.
enum tReleaseType {
    RT_NONE = 0,
    RT_WRISTSHOT = 1,
    RT_SLAPSHOT = 2,
    RT_DEFLECTED = 3,
    RT_ONETIMER = 4,
    RT_BREAKAWAY = 5,
    RT_PASS = 6,
    RT_DUMP = 7,
    RT_KNOCKEDLOOSE = 8,
    RT_DROP_PUCK = 9,
    RT_WRAPAROUND = 10,
    RT_SCRIPTS_TEST_SHOT = 11,
};

class tPuck {
public:
    tReleaseType m_eReleaseType = RT_NONE;
    tClock* m_pPossessionClock = nullptr;  // counts while the current owner holds the puck
    tPlayer* pOwner = nullptr;             // the player holding the puck, or null
    tPlayer* m_pPassTarget = nullptr;      // the player a pass is aimed at, or null
};

// The match's puck; null when there is none.
inline tPuck* pPuck = nullptr;
