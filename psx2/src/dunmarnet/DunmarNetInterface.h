// The game's one door to online play: the network runtime's start and end,
// the per-frame task "dunmar network update.", the application state
// machine behind every online screen, and the operations those screens
// call. Every result reaches the screens as an ET_FE_PS2ONLINE event whose
// SubType is one of the result codes below; a broken match is reported as
// ET_ONLINE_DESYNC or ET_ONLINE_CONNECTION_LOST. Static members only.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/inc/NetConfig.h"

enum eNetDataType : int;

class cAppUser;
class cHost;
class cHttpRequest;
class cLobbyRoomDescription;
class cNetChat;
class cNetStats;
class cUser;
class tClock;
class tEventHandlerNode;
class tTask;
class tEvent;
struct tLobbyPlayerMatchInvite;

class cDunmarNetInterface {
public:
    // True while online play is started: the network stack then keeps the
    // second overlay slot through a match.
    inline static unsigned char m_bRunning = 0;
    // Set once start-up has prepared online play.
    inline static bool m_bInitialized = false;

    // The console network library's memory, and the consoles' UDP port.
    static constexpr int LIBEENET_MEMORY_SIZE = 307200;
    static constexpr unsigned short WELL_KNOWN_PORT = 3658;
    inline static void* m_pLibeenetMemory = nullptr;

    // The application's states.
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

    // The result codes of ET_FE_PS2ONLINE (its SubType).
    enum eOnlineResult {
        ONLINE_NETCONFIGS_ENUMERATED = 0,  // m_netConfig, m_uiNumConfigResults
        ONLINE_STARTUP_NOT_BEGUN = 1,
        ONLINE_NETWORK_UP = 4,
        ONLINE_STARTUP_FAILED = 5,  // failed or over 90 s
        ONLINE_NETWORK_DOWN = 6,
        ONLINE_LOGGED_IN = 7,
        ONLINE_LOGIN_FAILED = 8,  // m_nLastUserError tells more
        ONLINE_PLAYERS_LISTED = 9,
        ONLINE_ROOM_JOINED = 10,
        ONLINE_ROOM_NOT_JOINED = 11,
        ONLINE_ROOM_LEFT = 12,
        ONLINE_ROOMS_ENUMERATED = 13,  // SubType2: m_uNumRooms
        ONLINE_MATCH_LINKED = 17,      // the pad exchange has started
        ONLINE_JOINREQ_RECEIVED = 18,  // m_Joiner asks
        ONLINE_JOINREQ_ACCEPTED = 19,
        ONLINE_JOINREQ_DECLINED = 20,
        ONLINE_LOGGED_OUT = 21,
        ONLINE_PLAYERS_NOT_LISTED = 22,
        ONLINE_ROOMS_NOT_ENUMERATED = 23,
        ONLINE_JOINREQ_WITHDRAWN = 24,
        ONLINE_MATCH_NOT_STARTED = 25,
        ONLINE_DOWNLOAD_FAILED = 26,
        ONLINE_DOWNLOAD_DONE = 27,
        ONLINE_PRESENCE_DISCONNECTED = 28,
        ONLINE_ROOM_FULL = 29,
        ONLINE_CREATED_GAME_ENDED = 30,
        ONLINE_JOINREQ_ENDED = 31,
    };

    // The waits, in seconds of the wait clock.
    static constexpr float STARTUP_WAIT = 90.0f;
    static constexpr float LOBBY_WAIT = 60.0f;
    static constexpr float DOWNLOAD_WAIT = 15.0f;
    static constexpr float ROOM_ENUMERATION_WAIT = 15.0f;
    // Room enumerations repeated after the first gets no answer.
    static constexpr int ROOM_ENUMERATION_RETRIES = 3;
    // A room counts as full from this many players, or from its capacity
    // less ROOM_CAPACITY_MARGIN.
    static constexpr unsigned int ROOM_FULL_PLAYERS = 276;
    static constexpr unsigned int ROOM_CAPACITY_MARGIN = 25;
    static constexpr unsigned int NAME_SIZE = 31;
    // What the user layer's error handler stores when the lobby refused the
    // logged-in player, or did not answer in time.
    static constexpr int LOBBY_NOT_CONNECTED_ERROR = -1000;
    static constexpr int LOBBY_CONNECT_TIMEOUT_ERROR = -1001;
    // The user layer's error: the presence service disconnected this user.
    static constexpr int PRESENCE_FORCED_DISCONNECT_ERROR = -82;

    // ---- Program start and online life ----

    // Prepares online play at start-up: memory hooks, the network library's
    // memory, the network runtime, the transport port, module paths and the
    // game's identity on the online service.
    static void Initialize();
    // Online play begins: the network stack comes into the second overlay
    // slot unless it is already there; the task, the lists lent to the
    // lobby, the chat, the match reports, the event handler and the wait
    // clock are made.
    static void Startup();
    // Online play ends: everything Startup made goes; the runtime stays up
    // (DisconnectFromISP takes it down).
    static void Shutdown();
    // The task's step: the runtime, the pad exchange, the current state.
    static void DunmarNetUpdate(tTask* task, float time, float dt);
    // The work of the current state, once a frame after the runtime.
    static void UpdateApplicationState();
    inline static tTask* m_pUpdateTask = nullptr;
    inline static tEventHandlerNode* pEventHandlerNode = nullptr;
    // The main thread's priority before Startup (the host's threads have
    // none: it stays 0).
    inline static int m_oldThreadPriority = 0;

    // ---- Network configuration and connection ----

    // The network configurations on the memory card of a slot: the result
    // of cPlatform::EnumerateNetConfigurations (1, 0, -79 or -80), with the
    // default first in m_netConfig. Code 0 follows on the next frame.
    static int EnumerateNetConfigs(unsigned int memoryCardSlot);
    static void SelectNetConfig(unsigned int index);
    // 1 when the runtime's start-up began (code 4 or 5 follows); otherwise
    // code 1 is posted.
    static int ConnectToISP();
    // 1 when the runtime's shut-down began (code 6 follows).
    static int DisconnectFromISP();
    // For the screens: the network's state text as it comes up (empty
    // before a start-up), and this console's address (empty before one).
    static const char* NetworkStatusText();
    static const char* LocalAddressText();
    static constexpr unsigned int MAX_NET_CONFIGS = 10;
    static cNetConfig m_netConfig[MAX_NET_CONFIGS];
    inline static unsigned int m_uiNumConfigResults = 0;

    // ---- Login and lobby (each returns at once; a code follows) ----

    static void ConnectUser(const char* szUserName, const char* szPassword);
    static void ConnectNewUser(const char* szUserName, const char* szPassword);
    static void DisconnectUser();
    // retry: one more attempt of the same enumeration (counts against the
    // retries); otherwise the retries start again.
    static void EnumerateLobbyRooms(bool retry);
    // Fetches the enumerated rooms into m_szRoomNames on the next frame.
    static void EnumerateLobbyRooms_Application();
    // The room name at a display index; the empty string past the list.
    static char* GetLobbyRoomName(int nId);
    static void JoinLobbyRoom(const char* szname);
    static void LeaveLobbyRoom();
    // Builds m_PlayersInRoom on the next frame.
    static void EnumeratePlayers();
    // Always 1; an empty name posts code 20 at once.
    static unsigned char SendPlayerJoinRequest(const char* szPlayerName);
    static void CancelJoinRequest();
    // Publishes that the local player hosts a game and waits for requests.
    static void CreateGame();
    // 0, and nothing changes, while a join request waits for an answer.
    static int CancelCreatedGame();
    static void AcceptJoinRequest();
    static void RejectJoinRequest();
    // From a finished or broken match back to the lobby, by a fresh login.
    static void AbortMatch();
    // The login's download of the local player's page.
    static void StartPlayerPageDownload();

    // Frees m_szDownloadedData (the screens do before the next download).
    static void FreeDownloadedData();

    // ---- The match ----

    // The lobby reports the match started: the network pads take over and
    // the exchange starts (code 17 when it runs).
    static void StartMatch();
    // The match begins loading: the exchange pauses.
    static void BeginGameLoading();
    // The match has loaded (its first play sub-state, with the link up):
    // the exchange starts again, or the connection counts as lost.
    static void EndGameLoading();
    // The game-over whistle of a linked match reports it and ends the link.
    static int EventHandler(tEvent* event);

    // ---- Callbacks given to the layers below ----

    static void ApplicationDeterminePlayerMatchInviteResultMethod(const tLobbyPlayerMatchInvite* pInvite);
    static void ApplicationUplinkRoomMessageMethod(const char* szNameString, const char* szMessageString);
    static void LocalUserErrorHandler(int localError, int backendError, const char* szErrorString,
                                      void* pUserData);
    // Every new host's sizes: 8 ping samples of 16 ms, bundles of 3, 32
    // nodes of 256 bytes in each queue.
    static void ApplicationHostConfigurationMethod(cHost* host);

    // ---- Data the screens read ----

    // The player whose join request waits for an answer.
    static cAppUser m_Joiner;
    // The room records lent to the lobby (MAX_LOBBY_ROOMS).
    inline static cLobbyRoomDescription* m_pLobbyRoomDescription = nullptr;
    inline static int m_nEnumRoomsRetries = 0;
    // The user layer's last error, or one of the two lobby errors above.
    inline static int m_nLastUserError = 1;
    inline static char m_szLocalPlayerName[NAME_SIZE] = {};
    inline static char m_szJoinTargetName[NAME_SIZE] = {};
    inline static cNetChat* m_pChat = nullptr;

    // Splits a room name into its base and its trailing number: Rookies12
    // gives Rookies and 12, 7 gives 7 and 0. base holds baseSize bytes.
    static void ConvertRoomName(const char* name, char* base, unsigned int baseSize, int* number);
    // Puts the rooms in display order into m_szRoomNames.
    static void OrderRoomNames(const cLobbyRoomDescription* rooms, unsigned int count);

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
