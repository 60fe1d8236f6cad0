// The online interface, as far as the rest of the program reads its state.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/inc/NetConfig.h"

enum eNetDataType : int;

class cAppUser;
class cHost;
class cHttpRequest;
class cNetStats;
class cUser;
class tClock;
class tEventHandlerNode;
class tTask;
class tEvent;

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
    // The application's states; the link's road runs through
    // GAME_STARTING, GAME_LOADING and GAME_RUNNING_NETWORKED.
    enum eNetState {
        APPLICATION_IDLE,
        APPLICATION_NETRUNTIME_STARTUP_PENDING,
        APPLICATION_NETRUNTIME_SHUTDOWN_PENDING,
        APPLICATION_ENUMERATING_NET_CONFIGS,
        APPLICATION_USER_CONNECTING,
        APPLICATION_NEW_USER_CONNECTING,
        APPLICATION_DISCONNECTING,
        APPLICATION_DOWNLOADING_CONTENT,
        APPLICATION_DOWNLOADING_DATA,
        APPLICATION_LOBBY_PLAYER_CONNECTING,
        APPLICATION_JOINING_ROOM,
        APPLICATION_LEAVING_ROOM,
        APPLICATION_CREATING_GAME,
        APPLICATION_ENUMERATING_LOBBY_ROOMS,
        APPLICATION_ENUMERATING_LOBBY_ROOMS_APPLICATION,
        APPLICATION_ENUMERATING_PLAYERS,
        APPLICATION_PLAYER_JOINREQ_SENT,
        APPLICATION_PLAYER_JOINREQ_RECEIVED,
        APPLICATION_WAITING_LOBBY_MATCH_START,
        APPLICATION_GAME_STARTING,
        APPLICATION_GAME_LOADING,
        APPLICATION_GAME_RUNNING_NETWORKED,
        APPLICATION_DISCONNECTED,
    };
    inline static eNetState m_eApplicationState = APPLICATION_DISCONNECTED;
    // Result code of ET_FE_PS2ONLINE: the pad exchange has started.
    static constexpr int ONLINE_MATCH_LINKED = 17;

    // The peer host is connected: the network pads take over and the
    // exchange starts on the next frames (code 17 when it runs).
    static void StartMatch();
    // The match begins loading: the exchange pauses.
    static void BeginGameLoading();
    // The match has loaded (its first play sub-state, with the link up):
    // the exchange starts again, or the connection counts as lost.
    static void EndGameLoading();
    // The game-over whistle of a linked match ends the link.
    static int EventHandler(tEvent* event);
    inline static tEventHandlerNode* pEventHandlerNode = nullptr;
    // Every new host's sizes: 8 ping samples of 16 ms, bundles of 3, 32
    // nodes of 256 bytes in each queue.
    static void ApplicationHostConfigurationMethod(cHost* host);

    // This console hosts the online match.
    inline static bool m_bIsHost = false;

    // The players: the local user once logged in, its record, and the
    // current room's list (MAX_PLAYERS_IN_ROOM records sorted by name, built
    // from the users lent to the lobby).
    static constexpr unsigned int MAX_PLAYERS_IN_ROOM = 300;
    static constexpr unsigned int MAX_LOBBY_ROOMS = 15;
    static constexpr unsigned int ROOM_NAME_SIZE = 128;
    static cUser* m_pUser;
    static cAppUser m_LocalUser;
    static cAppUser* m_PlayersInRoom;
    static unsigned int m_nNumPlayersInRoom;
    static cUser* m_pUsersInRoom;
    static unsigned int m_uNumRooms;
    static char m_szRoomNames[MAX_LOBBY_ROOMS][ROOM_NAME_SIZE];
    // Index in m_szRoomNames of the room joined or being joined, -1 none.
    static int m_nCurrentRoomId;
    // The tournament lobby (1) or the exhibition lobby (0).
    static unsigned char m_bIsInTourney;
    // The text of the last download, owned here (a bMalloc block).
    static char* m_szDownloadedData;
    // Rebuilds m_PlayersInRoom from the lobby's users; false while the
    // local player is not connected to the lobby.
    static unsigned char HandlePlayerEnumeration();

    // Match reports: the local side (home 0, away 1; -1 before a match).
    static int m_nLocalHomeAway;
    static cNetStats* m_pStats;
    // The match is set up with the local player on that side.
    static void SendGameStart(int nhomeaway);
    // The game-over whistle: the result, recorded and reported.
    static void SendGameStats();
    // The local user left the match (counted in m_nGameExitsSent).
    static void SendGameExit();
    inline static unsigned m_nGameExitsSent = 0;

    // Web downloads (Http.cpp): the one request and the resource it
    // fetches. BeginDownloadData starts a download of a resource for the
    // local profile (15-s wait, APPLICATION_DOWNLOADING_DATA); a rank
    // refresh with the network link down is answered 27 at once.
    static cHttpRequest m_HttpRequest;
    static eNetDataType m_eNetDataType;
    static void BeginDownloadData(eNetDataType edtype);
    // The one clock that times every waiting state.
    inline static tClock* m_pStateTransitionClock = nullptr;
};
