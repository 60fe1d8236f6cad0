// The online interface, as far as the rest of the program reads its state.
#pragma once

class cDunmarNetInterface {
public:
    // True while the online interface is started: the network stack then
    // keeps the second overlay slot through a match.
    inline static bool m_bRunning = false;
    // Set once start-up has prepared online play.
    inline static bool m_bInitialized = false;

    // The console network library's memory, and the consoles' UDP port.
    static constexpr int LIBEENET_MEMORY_SIZE = 307200;
    static constexpr unsigned short WELL_KNOWN_PORT = 3658;
    inline static void* m_pLibeenetMemory = nullptr;

    // Prepares online play at start-up: memory hooks, the network library's
    // memory, the network runtime, the transport port, module paths and the
    // game's identity on the online service.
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
