// One side of the match: its players on the ice (goalie last), its lines,
// controllers, bench and penalty box. The match's own code fills this
// class; the database reads who is on the ice.
#pragma once

#include "Global/src/ai/Player.h"
#include "Global/src/clock/Clock.h"

class tTeam {
public:
    static constexpr int MAX_ON_ICE = 6;

    tPlayer* m_aNowPlaying[MAX_ON_ICE] = {};
    int m_nNumOnIcePlayers = 0;
    int m_nNumOnIceSkaters = 0;  // the players on the ice without the goalie
    int m_nTeamType = 0;         // the team's side
    int m_nCurrentGoalieRosterIndex = 0;

    // The goalie on the ice: the last player on the ice when the team has
    // more players than skaters there and that player is a goalie.
    tPlayer* GetGoalie() const;

    // The ice-time clocks of the players on the ice stop while play is
    // paused, so that a pause adds no ice time.
    void StopTimeOnIceClocks()
    {
        for (int i = 0; i < m_nNumOnIcePlayers && i < MAX_ON_ICE; ++i)
            if (m_aNowPlaying[i] != nullptr && m_aNowPlaying[i]->m_pTimeOnIceClock != nullptr)
                m_aNowPlaying[i]->m_pTimeOnIceClock->Stop();
    }
    void StartTimeOnIceClocks()
    {
        for (int i = 0; i < m_nNumOnIcePlayers && i < MAX_ON_ICE; ++i)
            if (m_aNowPlaying[i] != nullptr && m_aNowPlaying[i]->m_pTimeOnIceClock != nullptr)
                m_aNowPlaying[i]->m_pTimeOnIceClock->Start();
    }
};

// The two sides of the match; null outside a match.
extern tTeam* pHome;
extern tTeam* pAway;
