// The online session, as far as the rest of the program reads it.
#pragma once

class cSession {
public:
    // This console's role in the session; role 1 keeps its own pad numbers
    // when the two consoles trade pads.
    static int m_role;
};
