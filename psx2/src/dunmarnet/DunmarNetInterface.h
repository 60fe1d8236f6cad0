// The online interface, as far as the rest of the program reads its state.
#pragma once

class cDunmarNetInterface {
public:
    // True while the online interface is started: the network stack then
    // keeps the second overlay slot through a match.
    inline static bool m_bRunning = false;
    // Set once start-up has prepared online play.
    inline static bool m_bInitialized = false;

    // Prepares online play at start-up: memory hooks, the network library's
    // memory, the transport port.
    static void Initialize();
    // Brings the network stack into the second overlay slot unless it is
    // already there.
    static void Startup();
    // The match has finished loading. Nothing waits for it until the online
    // match exists.
    static void EndGameLoading() {}

    // This console hosts the online match.
    inline static bool m_bIsHost = false;
    // Reports that the local user left the match. Until the online service
    // is reached, the report is only counted.
    static void SendGameExit();
    inline static unsigned m_nGameExitsSent = 0;
};
