/*
 * Runs the local player's lobby on top of the peer chat library: setup and teardown, the
 * connection to the chat server, and the passing of room and player messages to the application's
 * handlers. The class works on static data, and m_state decides what a call may do. Call
 * Initialize, then Startup, then BeginLocalPlayerConnect, and keep calling DoWork: the library
 * callbacks run from there, and the connect result comes back through
 * HandleLocalPlayerConnectResult. Shutdown closes the connection but keeps the users, while
 * Destroy ends everything. The lobby helpers build and parse the backslash-separated texts that
 * nicks and invitations are made of.
 */
#include "psx2/netlibs/netmanager/netruntime/inc/Lobby.h"

#include <cstdio>
#include <cstring>

#include "psx2/netlibs/netmanager/netruntime/inc/Host.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Protocol.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/netlibs/netmanager/netruntime/inc/User.h"
#include "psx2/netlibs/netmanager/netruntime/src/lobby/LobbyPrivate.h"

cLobby* cLobby::m_pInstance = nullptr;
eLobbyState cLobby::m_state = kLobbyNull;
// 1 is the success value, the same one HandleLocalPlayerConnectResult stores after a good connect.
int cLobby::m_lastError = 1;
void* cLobby::m_pPeer = nullptr;
cUser* cLobby::m_pLocalPlayer = nullptr;
cUser* cLobby::m_pRemotePlayer = nullptr;
cUser* cLobby::m_pPlayerList = nullptr;
unsigned int cLobby::m_uiPlayerListLength = 0;
unsigned int cLobby::m_uiNumPlayers = 0;
cLobbyRoomDescription* cLobby::m_pRoomList = nullptr;
unsigned int cLobby::m_uiRoomListLength = 0;
unsigned int cLobby::m_uiNumRooms = 0;
unsigned char cLobby::m_bRoomListBusy = 0;
cLobbyRoomDescription* cLobby::m_pRoomDescription = nullptr;
char cLobby::m_statusString[cLobby::kStatusStringSize] = "";
cLobby::fcnUplinkRoomMessage cLobby::m_fcnUplinkRoomMessage = nullptr;
cLobby::fcnUplinkPlayerMessage cLobby::m_fcnUplinkPlayerMessage = nullptr;

// ---------------------------------------------------------------------------
// Room records

void cLobbyRoomDescription::Clear()
{
    m_szNameString[0] = '\0';
    m_szGroupString[0] = '\0';
    m_szPasswordString[0] = '\0';
    m_szChannelNameString[0] = '\0';
    m_bPasswordProtected = 0;
    m_uiMaxCapacity = 0;
    m_uiNumPlayers = 0;
    m_pUserContext = nullptr;
}

namespace {

// 0 for null, -1 (left as it was) for a text that does not fit, 1.
int setText(char* field, size_t size, const char* text)
{
    if (!text)
        return 0;
    // The terminator needs a byte too, so a field of 32 takes at most 31 characters.
    if (std::strlen(text) >= size)
        return -1;
    std::strcpy(field, text);
    return 1;
}

}  // namespace

int cLobbyRoomDescription::SetName(const char* szNameString)
{
    return setText(m_szNameString, sizeof m_szNameString, szNameString);
}

int cLobbyRoomDescription::SetChannel(const char* szChannelString)
{
    return setText(m_szChannelNameString, sizeof m_szChannelNameString, szChannelString);
}

// ---------------------------------------------------------------------------
// Helpers

namespace lobby {

// Finds "\key\value" in text and returns a copy of the value, or null when the key is absent. In
// "\answer_code\1\cookie\77" the key "cookie" gives "77". A value longer than kMaxValueLength is
// cut. The result lives in one of two static buffers used in turn, so it survives one more
// successful call and is overwritten by the second.
const char* KeyValue(const char* text, const char* key)
{
    static char buffers[2][kMaxValueLength + 1];
    static int turn = 0;
    if (!text || !key)
        return nullptr;
    const size_t keyLength = std::strlen(key);
    for (const char* at = std::strchr(text, '\\'); at; at = std::strchr(at + 1, '\\')) {
        // The backslash after the key must match as well, or "ping" would be found in "\pinged\5".
        // That character is read only once the whole key has matched, so the read stays inside the
        // text.
        if (std::strncmp(at + 1, key, keyLength) != 0 || at[1 + keyLength] != '\\')
            continue;
        const char* value = at + keyLength + 2;
        size_t length = std::strcspn(value, "\\");
        if (length > kMaxValueLength)
            length = kMaxValueLength;
        char* out = buffers[turn];
        turn ^= 1;
        std::memcpy(out, value, length);
        out[length] = '\0';
        return out;
    }
    return nullptr;
}

// Turns backslashes into slashes so that a name or value cannot start a new key in a message:
// "a\b" becomes "a/b". Text that is too long is cut, null gives an empty string, and a size of 0
// writes nothing.
void CopyWithoutBackslash(char* out, unsigned int size, const char* text)
{
    if (size == 0)
        return;
    unsigned int n = 0;
    for (; text && text[n] && n + 1 < size; ++n)
        out[n] = text[n] == '\\' ? '/' : text[n];
    out[n] = '\0';
}

void MakeNick(char* out, unsigned int size, const char* name)
{
    char safe[sizeof(cProfile::m_name)];
    CopyWithoutBackslash(safe, sizeof safe, name);
    // The nick ends in a backslash and the digit 0 as visible characters, not in an extra
    // terminator: Bob becomes "\n\Bob\r\0".
    std::snprintf(out, size, "\\n\\%s\\r\\0", safe);
}

void NickOf(const cUser& player, char* out, unsigned int size)
{
    char nick[cUser::kAttributeSize] = {};
    // The nick stored from the chat server is preferred. One that fills the whole attribute may
    // have been cut short, so the nick is then rebuilt from the profile name.
    if (player.GetPublicAttribute("chat_nick", nick) && std::strlen(nick) + 1 < cUser::kAttributeSize) {
        std::snprintf(out, size, "%s", nick);
        return;
    }
    MakeNick(out, size, player.m_profile.GetName());
}

// Copies the player but leaves the destination its own error and status string pointers, local
// flag and connection, which belong to that object and not to the player it describes.
void CopyUser(cUser& to, const cUser& from)
{
    if (&to == &from)
        return;
    char* keptError = to.m_pLastErrorString;
    char* keptStatus = to.m_pStatusString;
    const unsigned char keptLocal = to.m_bIsLocal;
    void* keptConnection = to.m_pConnection;
    to = from;
    to.m_pLastErrorString = keptError;
    to.m_pStatusString = keptStatus;
    to.m_bIsLocal = keptLocal;
    to.m_pConnection = keptConnection;
}

PEER Peer() { return static_cast<PEER>(cLobby::m_pPeer); }

bool PeerConnected() { return Peer() && peerIsConnected(Peer()); }

namespace {

PEERCallbacks MakeCallbacks(cLobby* lobby)
{
    PEERCallbacks callbacks{};
    callbacks.disconnected = OnlineKitPeerDisconnectedCallback;
    callbacks.roomMessage = RoomMessageCallback;
    callbacks.roomNameChanged = RoomNameChangedCallback;
    callbacks.playerMessage = OnlineKitPlayerMessageCallback;
    callbacks.playerUTM = OnlineKitPeerPlayerUTMCallback;
    callbacks.playerJoined = OnlineKitPeerPlayerJoinedCallback;
    callbacks.playerLeft = OnlineKitPeerPlayerLeftCallback;
    callbacks.playerChangedNick = OnlineKitPeerPlayerChangedNickCallback;
    callbacks.playerInfo = PlayerInfoCallback;
    callbacks.playerFlagsChanged = PlayerFlagsChangedCallback;
    callbacks.ping = OnlineKitPeerPingCallback;
    callbacks.globalKeyChanged = GlobalKeyChangedCallback;
    callbacks.roomKeyChanged = RoomKeyChangedCallback;
    // The callbacks get this pointer back as param and do nothing when it is null.
    callbacks.param = lobby;
    return callbacks;
}

}  // namespace

void OnlineKitPeerDisconnectedCallback(PEER, const char*, void* param)
{
    if (param)
        cLobby::LocalPlayerDisconnect();
}

void RoomMessageCallback(PEER, RoomType, const char* nick, const char* message, MessageType, void* param)
{
    if (!param)
        return;
    const char* name = NameOfNick(nick);
    if (name)
        cLobby::HandleUplinkRoomMessage(name, message ? message : "");
}

void OnlineKitPlayerMessageCallback(PEER, const char* nick, const char* message, MessageType, void* param)
{
    if (!param)
        return;
    const char* name = NameOfNick(nick);
    if (name)
        cLobby::HandleUplinkPlayerMessage(name, message ? message : "");
}

void OnlineKitPeerPlayerConnectCallback(PEER, PEERBool success, void* param)
{
    if (param)
        cLobby::HandleLocalPlayerConnectResult(success ? 1 : 0);
}

void OnlineKitPeerNickErrorCallback(PEER peer, int, const char*, void* param)
{
    // Giving the nick up ends the attempt; the connect callback then
    // reports it failed.
    if (param)
        peerRetryWithNick(peer, nullptr);
}

}  // namespace lobby

// ---------------------------------------------------------------------------
// Lifecycle

cLobby::~cLobby()
{
    m_state = kLobbyNull;
    // Initialize allocates the room description together with the instance, so it goes with the
    // instance.
    delete m_pRoomDescription;
    m_pRoomDescription = nullptr;
}

int cLobby::Initialize()
{
    // A repeated call keeps the lists, the state and the existing users, and only clears the
    // status text. The first call drops list memory set earlier, so SetRoomListMemory and
    // SetPlayerListMemory belong after it.
    if (!m_pInstance) {
        m_pInstance = new cLobby();
        m_pRoomDescription = new cLobbyRoomDescription();
        m_pPlayerList = nullptr;
        m_uiPlayerListLength = 0;
        m_uiNumPlayers = 0;
        m_pRoomList = nullptr;
        m_uiRoomListLength = 0;
        m_uiNumRooms = 0;
        m_pLocalPlayer = nullptr;
        m_pRemotePlayer = nullptr;
        m_state = kLobbyOutOfService;
    }
    m_statusString[0] = '\0';
    if (!m_pLocalPlayer)
        m_pLocalPlayer = new cUser();
    if (!m_pRemotePlayer)
        m_pRemotePlayer = new cUser();
    return 1;
}

int cLobby::Startup()
{
    if (!m_pInstance)
        return kLobbyErrorNotInitialized;
    if (m_state == kLobbyPlayerNotConnected)
        return 1;
    // Removing first keeps the handler from being registered twice when Startup runs again.
    cProtocol::RemoveProtocolMessageHandler(&m_protocolMessageHandler);
    cProtocol::RegisterProtocolMessageHandler(&m_protocolMessageHandler);
    m_lastError = 1;
    ClearPlayerList();
    // A peer left from an earlier start has to be released by Shutdown before a new one can be
    // made.
    if (m_pPeer)
        return 0;
    PEERCallbacks callbacks = lobby::MakeCallbacks(m_pInstance);
    PEER peer = peerInitialize(&callbacks);
    if (!peer)
        return 0;
    m_pPeer = peer;
    const char* title = cSession::m_pDescription ? cSession::m_pDescription->m_applicationTitle : "";
    const char* key = cSession::m_pDescription ? cSession::m_pDescription->m_applicationSecretKey : "";
    PEERBool pingRooms[NumRooms] = {PEERTrue, PEERFalse, PEERFalse};
    PEERBool crossPingRooms[NumRooms] = {PEERFalse, PEERFalse, PEERFalse};
    if (!peerSetTitle(peer, title, key, title, key, 0, 0, PEERFalse, pingRooms, crossPingRooms))
        return 0;
    m_state = kLobbyPlayerNotConnected;
    return 1;
}

int cLobby::Shutdown()
{
    // The disconnect still uses the peer, so it comes before peerShutdown. These are the two
    // states in which LocalPlayerDisconnect acts.
    if (m_state == kLobbyPlayerConnected || m_state == kLobbyRoomWaitingPlayerMatch)
        LocalPlayerDisconnect();
    if (m_pPeer) {
        peerShutdown(lobby::Peer());
        m_pPeer = nullptr;
    }
    if (m_pInstance)
        m_state = kLobbyOutOfService;
    return 1;
}

int cLobby::Cleanup()
{
    // The lists are memory handed in by the caller, so they are forgotten here and not freed.
    m_pRoomList = nullptr;
    m_uiRoomListLength = 0;
    m_uiNumRooms = 0;
    m_pPlayerList = nullptr;
    m_uiPlayerListLength = 0;
    m_uiNumPlayers = 0;
    cProtocol::RemoveProtocolMessageHandler(&m_protocolMessageHandler);
    m_statusString[0] = '\0';
    return 1;
}

void cLobby::Destroy()
{
    Shutdown();
    Cleanup();
    // The invitation may still point at m_pRemotePlayer, so it is emptied before that user is
    // deleted.
    ResetPlayerMatchInviteStatus();
    delete m_pLocalPlayer;
    delete m_pRemotePlayer;
    m_pLocalPlayer = nullptr;
    m_pRemotePlayer = nullptr;
    delete m_pInstance;
    m_pInstance = nullptr;
    m_state = kLobbyNull;
    m_lastError = 1;
    m_bRoomListBusy = 0;
    m_fcnUplinkRoomMessage = nullptr;
    m_fcnUplinkPlayerMessage = nullptr;
    m_fcnDeterminePlayerMatchInviteResult = nullptr;
    m_connectionCookie = 0;
}

int cLobby::SetRoomListMemory(unsigned int uiRoomListLength, cLobbyRoomDescription* pRoomMemoryArray)
{
    // A null array forces the length to 0, so the length never promises entries that are not
    // there. The count restarts because the new memory holds no rooms yet.
    m_uiRoomListLength = pRoomMemoryArray ? uiRoomListLength : 0;
    m_pRoomList = pRoomMemoryArray;
    m_uiNumRooms = 0;
    return 1;
}

int cLobby::SetPlayerListMemory(unsigned int uiPlayerListLength, cUser* pPlayerMemoryArray)
{
    m_uiPlayerListLength = pPlayerMemoryArray ? uiPlayerListLength : 0;
    m_pPlayerList = pPlayerMemoryArray;
    m_uiNumPlayers = 0;
    return 1;
}

// Call this regularly: negotiation and chat callbacks run inside it. The host check comes after
// them, so a session opened by a callback can already be noticed in the same pass.
int cLobby::DoWork()
{
    NNThink();
    if (m_pPeer)
        peerThink(lobby::Peer());
    if (m_state == kLobbyRoomMasterWaitingPlayerConnection || m_state == kLobbyRoomSlaveWaitingPlayerConnection) {
        cHost* host = cSession::GetPeerHost();
        if (host && host->IsConnected())
            m_state = kLobbyMatchStarted;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// The local player

int cLobby::BeginLocalPlayerConnect(cUser* pUser)
{
    if (!m_pInstance)
        return kLobbyErrorNotInitialized;
    if (!pUser || m_state == kLobbyOutOfService)
        return 0;
    if (m_state == kLobbyPlayerConnected)
        LocalPlayerDisconnect();
    if (!m_pLocalPlayer)
        m_pLocalPlayer = new cUser();
    // The lobby works on its own user object, which keeps its local flag and connection through
    // the copy.
    lobby::CopyUser(*m_pLocalPlayer, *pUser);
    // Set before peerConnect, because a successful result is taken up only while this state holds.
    m_state = kLobbyPlayerConnectionInProgress;
    if (!m_pPeer)
        return 0;
    char nick[64];
    lobby::MakeNick(nick, sizeof nick, m_pLocalPlayer->m_profile.GetName());
    // The last argument asks the library not to block, so the 1 returned below means the attempt
    // has begun, not that the player is connected.
    peerConnect(lobby::Peer(), nick, static_cast<int>(m_pLocalPlayer->m_profile.m_profileID),
                lobby::OnlineKitPeerNickErrorCallback, lobby::OnlineKitPeerPlayerConnectCallback, m_pInstance,
                PEERFalse);
    return 1;
}

void cLobby::HandleLocalPlayerConnectResult(int result)
{
    m_lastError = result;
    if (result != 1) {
        m_state = kLobbyPlayerNotConnected;
        return;
    }
    // A success that arrives after the attempt was given up changes no state, whereas a failure
    // above puts the player back to not connected from whatever state there was.
    if (m_state == kLobbyPlayerConnectionInProgress) {
        ResetPlayerMatchInviteStatus();
        m_state = kLobbyPlayerConnected;
    }
}

int cLobby::LocalPlayerDisconnect()
{
    // The library's disconnect callback also ends here. Once a match is being joined or has
    // started, the loss of the chat server is ignored and the match state stays.
    if (m_state != kLobbyPlayerConnected && m_state != kLobbyRoomWaitingPlayerMatch)
        return 0;
    LeaveRoom();
    // When the server dropped the connection there is nothing left to close, and only the state
    // has to follow.
    if (lobby::PeerConnected())
        peerDisconnect(lobby::Peer());
    m_state = kLobbyPlayerNotConnected;
    return 1;
}

// ---------------------------------------------------------------------------
// Messages and status

void cLobby::SendRoomMessage(const char* szMessageString)
{
    if (m_pPeer && szMessageString)
        peerMessageRoom(lobby::Peer(), TitleRoom, szMessageString, NormalMessage);
}

void cLobby::HandleUplinkRoomMessage(const char* szNameString, const char* szRoomMessage)
{
    if (m_fcnUplinkRoomMessage)
        m_fcnUplinkRoomMessage(szNameString, szRoomMessage);
}

void cLobby::HandleUplinkPlayerMessage(const char* szNameString, const char* szPlayerMessage)
{
    if (m_fcnUplinkPlayerMessage)
        m_fcnUplinkPlayerMessage(szNameString, szPlayerMessage);
}

int cLobby::SetStatusString(const char* szStatus)
{
    // A text that does not fit leaves the previous status in place. The return value is 0 either
    // way.
    if (szStatus && std::strlen(szStatus) < kStatusStringSize)
        std::strcpy(m_statusString, szStatus);
    return 0;
}
