// One side of the match: its players on the ice (goalie last), its lines,
// controllers, bench and penalty box. The match's own code fills this
// class; the database reads who is on the ice.
#pragma once

class tPlayer;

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
};

// The two sides of the match; null outside a match.
extern tTeam* pHome;
extern tTeam* pAway;
