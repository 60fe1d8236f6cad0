// The lobby: the local player's connection to the online service's peer
// lobby, the rooms (chat channels) of the service, the players of the one
// room joined, and the user-to-user messages through which two players of
// a room agree on a match and start the session between their consoles.
// Every member is static; the one object made by Initialize is only the
// parameter the peer lobby and the chat client hand back to the callbacks.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"

class cUser;
class cHostURL;
class cMessage;
class cTransport;
class cProtocolMessageHandlerInfo;

enum eLobbyState {
    kLobbyNull = 0,
    kLobbyOutOfService = 1,
    kLobbyPlayerNotConnected = 2,
    kLobbyPlayerConnectionInProgress = 3,
    kLobbyPlayerConnected = 4,
    kLobbyRoomCreatePending = 5,
    kLobbyRoomCreateFailure = 6,
    kLobbyRoomJoinPending = 7,
    kLobbyRoomJoinFailure = 8,
    kLobbyRoomWaitingPlayerMatch = 9,
    kLobbyRoomMasterWaitingPlayerConnection = 10,
    kLobbyRoomSlaveWaitingPlayerConnection = 11,
    kLobbyMatchStartFailed = 12,
    kLobbyMatchStarted = 13,
};

enum eLobbyMatchState {
    kLobbyMatchNull = 0,
    kLobbyMatchPlayerInviteResponsePending = 1,
    kLobbyMatchPlayerInviteAccepted = 2,
    kLobbyMatchPlayerInviteDeclined = 3,
    kLobbyMatchPlayerInviteCanceled = 4,
};

// Result codes of the lobby's operations.
enum {
    kLobbyErrorNotInitialized = -20,
    kLobbyErrorEnumerateRefused = -22,
    kLobbyJoinRoomFull = -58,
    kLobbyJoinBadPassword = -59,
    kLobbyJoinBanned = -60,
    kLobbyErrorPlayerNotListed = -78,
};

// One room of the service as an enumeration listed it.
class cLobbyRoomDescription : public cRootObject {
public:
    static constexpr unsigned int kTextSize = 31;
    static constexpr unsigned int kChannelSize = 128;

    ~cLobbyRoomDescription() override = default;

    void Clear();
    // 0 for null, -1 for a name of 31 characters or more (left as it was), 1.
    int SetName(const char* szNameString);
    // 0 for null, -1 for a channel of 128 characters or more, 1.
    int SetChannel(const char* szChannelString);

    // Empty marks a free slot of the room list.
    char m_szNameString[kTextSize] = {};
    char m_szGroupString[kTextSize] = {};
    char m_szPasswordString[kTextSize] = {};
    char m_szChannelNameString[kChannelSize] = {};
    unsigned char m_bPasswordProtected = 0;
    unsigned int m_uiMaxCapacity = 0;
    unsigned int m_uiNumPlayers = 0;
    void* m_pUserContext = nullptr;
};

// The invitation of the moment, sent or received.
struct tLobbyPlayerMatchInvite {
    static constexpr unsigned int kTextSize = 256;
    static constexpr unsigned int kNameSize = 32;

    eLobbyMatchState m_currState;
    // Above 0 accepted, 0 or below declined.
    int m_answerCode;
    char m_szExtraInfo[kTextSize];
    char m_remoteApplicationTitleString[kTextSize];
    // The inviter's game version number; kept, never compared.
    unsigned int m_uiRemoteApplicationVersionNumber;
    char m_remoteApplicationVersionString[kTextSize];
    char m_remotePlayerNameString[kNameSize];
    unsigned int m_uiRemotePlayerPing;
    char m_szPlayerName[kNameSize];
    // The other player: the remote copy at the inviter, the room's list
    // entry at the invited console.
    cUser* m_pPlayer;
};

// The answer the invited player gives.
struct tLobbyPlayerMatchInviteResult {
    // 1 or more accepts, 0 or less declines.
    int m_inviteAnswerCode;
    // Sent with a decline when not empty.
    char m_szExtraInfo[256];
};

class cLobby : public cRootObject {
public:
    using fcnUplinkRoomMessage = void (*)(const char* szNameString, const char* szMessageString);
    using fcnUplinkPlayerMessage = void (*)(const char* szNameString, const char* szMessageString);
    using fcnDeterminePlayerMatchInviteResult = void (*)(const tLobbyPlayerMatchInvite* pInvite);

    static constexpr unsigned int kStatusStringSize = 32;
    // The game version number an invitation carries.
    static constexpr unsigned int kApplicationVersionNumber = 1002;
    // What an invitation's parameter text may hold, its terminator aside.
    static constexpr unsigned int kMaxInviteParameters = 1023;

    ~cLobby() override;

    // Lifecycle (the runtime and the online interface).
    static int Initialize();
    static int Startup();
    static int Shutdown();
    static int Cleanup();
    static int DoWork();
    // Tests and the program's end: the object gone, every static back to
    // its start value.
    static void Destroy();
    static int SetRoomListMemory(unsigned int uiRoomListLength, cLobbyRoomDescription* pRoomMemoryArray);
    static int SetPlayerListMemory(unsigned int uiPlayerListLength, cUser* pPlayerMemoryArray);

    // The local player.
    static int BeginLocalPlayerConnect(cUser* pUser);
    static void HandleLocalPlayerConnectResult(int result);
    static int LocalPlayerDisconnect();

    // Rooms.
    static int BeginRoomEnumerate(const char* szFilterString);
    static bool GetRoomEnumerateResultsStatus();
    static int RoomsGetLatest(unsigned int uiRoomBufferCount, cLobbyRoomDescription* pRoomBuffer,
                              unsigned int* pReturnedResults);
    static void ClearRoomList();
    static void BeginRoomList();
    static void CompleteRoomList();
    static cLobbyRoomDescription* AddRoom(const char* szNameString);
    static cLobbyRoomDescription* GetRoom(const char* szNameString);
    static int BeginRoomJoin(const cLobbyRoomDescription* pRoomDescription);
    static int JoinRoom();
    static void HandleRoomJoinResult(int result);
    static int LeaveRoom();

    // Players and their keys.
    static void ClearPlayerList();
    static cUser* GetPlayer(const char* szNameString);
    static cUser* AddPlayer(const char* szNameString);
    static void RemovePlayer(const char* szNameString);
    static int RegisterPlayerPublicAttributes(cUser* pPlayer, bool bSendAttributesOnly);
    // The peer lobby's average ping to the listed player of that name, in
    // ms; false when the player is not listed or no ping has come back yet.
    static bool GetPlayerPing(const char* szNameString, int* pPing);

    // Messages and status.
    static void SendRoomMessage(const char* szMessageString);
    static void SetUplinkRoomMessageMethod(fcnUplinkRoomMessage fcn) { m_fcnUplinkRoomMessage = fcn; }
    static void SetUplinkPlayerMessageMethod(fcnUplinkPlayerMessage fcn) { m_fcnUplinkPlayerMessage = fcn; }
    static void HandleUplinkRoomMessage(const char* szNameString, const char* szRoomMessage);
    static void HandleUplinkPlayerMessage(const char* szNameString, const char* szPlayerMessage);
    static void SetState(eLobbyState state) { m_state = state; }
    static eLobbyState GetState() { return m_state; }
    static int SetStatusString(const char* szStatus);
    static const char* GetStatusString() { return m_statusString; }

    // Match invitations.
    static int BeginPlayerMatchInvite(const char* szPlayerNameString);
    static int EndPlayerMatchInvite();
    static int SetPlayerMatchInviteResult(tLobbyPlayerMatchInviteResult* pResult);
    static void SetDeterminePlayerMatchInviteResultMethod(fcnDeterminePlayerMatchInviteResult fcn)
    {
        m_fcnDeterminePlayerMatchInviteResult = fcn;
    }
    static void HandlePlayerMatchInviteResponse(tLobbyPlayerMatchInvite* pInvite);
    static tLobbyPlayerMatchInvite* GetPendingPlayerMatchInvite() { return &m_matchInvite; }
    static eLobbyMatchState GetPlayerMatchInviteStatus() { return m_matchState; }
    static eLobbyMatchState GetCurrentMatchInviteState() { return m_matchInvite.m_currState; }
    static void SetPlayerMatchInviteStatus(eLobbyMatchState matchState);
    static void ResetPlayerMatchInviteStatus();

    static cLobby* m_pInstance;
    static eLobbyState m_state;
    static int m_lastError;
    // The peer lobby object (a PEER), null when none.
    static void* m_pPeer;
    static cUser* m_pLocalPlayer;
    static cUser* m_pRemotePlayer;
    static cUser* m_pPlayerList;
    static unsigned int m_uiPlayerListLength;
    static unsigned int m_uiNumPlayers;
    static cLobbyRoomDescription* m_pRoomList;
    static unsigned int m_uiRoomListLength;
    static unsigned int m_uiNumRooms;
    static unsigned char m_bRoomListBusy;
    static cLobbyRoomDescription* m_pRoomDescription;
    static char m_statusString[kStatusStringSize];
    static fcnUplinkRoomMessage m_fcnUplinkRoomMessage;
    static fcnUplinkPlayerMessage m_fcnUplinkPlayerMessage;

    static eLobbyMatchState m_matchState;
    static tLobbyPlayerMatchInvite m_matchInvite;
    // The NAT-negotiation cookie of the current match (0 before one); the
    // peer host's connection renegotiation keys on it too.
    static int m_connectionCookie;
    static fcnDeterminePlayerMatchInviteResult m_fcnDeterminePlayerMatchInviteResult;
    static cProtocolMessageHandlerInfo m_protocolMessageHandler;

private:
    cLobby() = default;
};

// The protocol handler of NAT-negotiation datagrams on the game socket
// while the lobby starts a match.
void LobbyMatchProcessMessage(cTransport* pTransport, cMessage* pMessage, cHostURL* pFrom);
