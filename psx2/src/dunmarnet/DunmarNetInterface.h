// The online interface, as far as the rest of the program reads its state.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/inc/NetConfig.h"

class tTask;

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
    // Online play begins: the network stack comes into the second overlay
    // slot unless it is already there, and the task "dunmar network update."
    // polls the network runtime once a frame.
    static void Startup();
    // Online play ends: the task goes (once the runtime has seen its stack
    // down) and m_bRunning is cleared.
    static void Shutdown();
    // The task's step.
    static void DunmarNetUpdate(tTask* task, float time, float dt);
    inline static tTask* m_pUpdateTask = nullptr;

    // The network configurations on the memory card of a slot: the result
    // of cPlatform::EnumerateNetConfigurations (1, 0, -79 or -80), with the
    // default first in m_netConfig.
    static int EnumerateNetConfigs(unsigned int memoryCardSlot);
    static void SelectNetConfig(unsigned int index);
    // 1 when the runtime's start-up began.
    static int ConnectToISP();
    static int DisconnectFromISP();
    static constexpr unsigned int MAX_NET_CONFIGS = 10;
    static cNetConfig m_netConfig[MAX_NET_CONFIGS];
    inline static unsigned int m_uiNumConfigResults = 0;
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
