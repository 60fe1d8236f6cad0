// A player on the ice. The match's own code fills this class; the database
// and the teams read the position.
#pragma once

// Positions of the players' records (0 is the goalie).
enum ePlayerPosition {
    ePOSITION_GOALIE = 0,
};

class tPlayer {
public:
    int m_ePosition = ePOSITION_GOALIE;
};
