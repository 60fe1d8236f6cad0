// The lock-step pad exchange of online play, as far as the rest of the
// program reads its state.
#pragma once

class cNetPadManager {
public:
    // True while both consoles trade pad input every frame; every task then
    // steps with the same fixed frame time on both sides.
    static bool m_bSendingEvents;
    // True while a session with the other console is up.
    static bool m_bConnected;
};
