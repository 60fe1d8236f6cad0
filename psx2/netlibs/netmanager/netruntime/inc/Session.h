// The online session, as far as the rest of the program reads it.
#pragma once

class cSession {
public:
    // The session's port setting: the transport's well-known port.
    static constexpr unsigned short kDefaultPort = 9103;
    // This console's role in the session; role 1 keeps its own pad numbers
    // when the two consoles trade pads.
    static int m_role;
    // Gives the transport the session's port.
    static int Initialize();
};
