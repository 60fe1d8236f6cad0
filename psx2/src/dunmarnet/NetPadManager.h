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
    // The cinematic waits this console has seen end since its last frame
    // record (bits 0x1 to 0x20 of the cinematic scripter's wait bits); sent
    // to the other console with the next record, then cleared.
    static unsigned char m_nNISClearableEvent;

    // Ends the pad exchange; the online pads then play for nobody.
    static void Shutdown();
};
