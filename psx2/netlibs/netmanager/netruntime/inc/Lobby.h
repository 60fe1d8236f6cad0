// The lobby: where two players of a room agree on a match and the session
// between their consoles starts. Of it so far only the match's connection
// cookie, which the peer host's connection renegotiation keys on.
#pragma once

class cLobby {
public:
    // The NAT-negotiation cookie of the current match (0 before one).
    static int m_connectionCookie;
};
