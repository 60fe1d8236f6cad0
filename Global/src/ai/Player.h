// A player on the ice. The match's own code fills this class; the database
// and the teams read the position, the roster slot, who controls him and his
// ice-time clock.
#pragma once

#include "Global/src/ai/handling.h"

// Positions of the players' records (0 is the goalie).
enum ePlayerPosition {
    ePOSITION_GOALIE = 0,
};

class tClock;
class tController;

class tPlayer {
public:
    int m_ePosition = ePOSITION_GOALIE;
    int nRosterNumber = 0;                // slot in his side's roster
    tController* m_pController = nullptr;  // non-null while a human drives him
    int m_nUserNumber = 8;                 // user slot of that human; 8 and above: none
    tClock* m_pTimeOnIceClock = nullptr;   // runs while he is on the ice in live play

    // The user slot whose pad drives the player.
    int GetUserNumber() const { return m_nUserNumber; }
};

// Fatigue tuning shared by the players' play and the match store's fatigue
// bookkeeping. The hits-to-fall levels step down as fatigue passes the
// thresholds; a player never tires below the bottom level.
struct Fatigue {
    static constexpr int nHitsToFallLevel1 = 3;
    static constexpr int nHitsToFallLevel2 = 2;
    static constexpr int nHitsToFallLevel3 = 1;
    static constexpr float fHitFatigueLevel2 = 90.0f;
    static constexpr float fHitFatigueLevel3 = 70.0f;
    static constexpr float fHitFatigueLevelBottom = 50.0f;
    static constexpr float fFatigueRecovery = 2.0f / 3.0f;  // per second on the bench
    static constexpr float fFatigueDecay = 1.0f / 3.0f;     // per second on the ice
    static constexpr int nThresholdToChangeLine = 90;
    static constexpr int nThresholdToChangePlayer = 70;
};
