// The peer object and its public calls: title, connection, the main loop,
// the title room, messages and UTMs, pings and keys as the lobby reads
// them. Disconnect and shutdown wait while a callback runs: a callback may
// call either, and nothing it stands on is freed under it.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "host/net/OnlineSettings.h"
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peerMain.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peerMangle.h"

// Turns the game's calls into work for the chat client and hands results back through a callback
// queue. The calls that report through a callback draw an id, start an operation under it and,
// when it cannot start, queue a failure under that same id, so a blocking caller can wait for
// either outcome. piThink drives the chat client, pings, keep-alive, postponed disconnects and the
// queue. The state shared by these steps lives in piConnection, above all its connecting,
// connected, disconnect, shutdown and callbackDepth fields. A title must be set before connecting,
// and a connection made before the title room can be joined.
uint64_t (*peerClock)() = current_time;

namespace {

// The service's chat host when "online.cfg" names none.
const char kServiceChatHost[] = "peerchat.krexpro.net";

void performDisconnect(piConnection* peer);

// Reached only through shutdownIfPending, with no callback running. The memory goes last, because
// each cleanup still works on the object.
void performShutdown(piConnection* peer)
{
    // A disconnect still pending from the callback that asked for the
    // shutdown: done now, with nothing reported any more.
    std::memset(&peer->callbacks, 0, sizeof peer->callbacks);
    // The chat client may exist while the connection is still being made, so any one of the three
    // is enough to need the disconnect.
    if (peer->chat != nullptr || peer->connected || peer->connecting)
        performDisconnect(peer);
    // The title may have been torn down already, by peerClearTitle or by the disconnect above, so
    // the three cleanups behind this call must bear being repeated.
    piDisconnectTitle(peer);
    piOperationsCleanup(peer);
    piCallbacksCleanup(peer);
    SocketShutDown();
    piKeysCleanup(peer);
    NetRuntimeOnlineKitFree(peer);
}

// A shutdown asked for while a callback ran, once none runs. True when the
// object is gone.
bool shutdownIfPending(piConnection* peer)
{
    // With a callback still on the stack the flag simply stays set, and an outer peerThink,
    // peerDisconnect or blocking call tries again once the depth is back to zero.
    if (!peer->shutdown || peer->callbackDepth > 0)
        return false;
    performShutdown(peer);
    return true;
}

// Tears the connection down at once and keeps the title's text, so peerConnect can be called again
// without a new peerSetTitle.
void performDisconnect(piConnection* peer)
{
    if (peer->chat != nullptr) {
        // The field is emptied before the client is closed, so code that runs during
        // chatDisconnect finds no chat on the object.
        CHAT chat = peer->chat;
        peer->chat = nullptr;
        chatDisconnect(chat);
    }
    peer->nick[0] = '\0';
    peer->connecting = PEERFalse;
    piOperationsReset(peer);
    if (peer->title[0] != '\0' || peer->players != nullptr)
        piDisconnectTitle(peer);
    peer->connected = PEERFalse;
    // Must be cleared before the think below: piThink would otherwise see the request still
    // standing at depth zero and call this function again without end.
    peer->disconnect = PEERFalse;
    // With no chat left, this think does nothing but run the callback queue, which delivers what
    // the teardown left there.
    piThink(peer, -1);
}

// The wait of a blocking call: until nothing with its id remains.
void block(piConnection* peer, int opID)
{
    // Both tests are needed: an operation can be over while the callback that reports it is still
    // queued. Each round thinks with the id of the call, where the main loop passes -1.
    while (!piIsOperationFinished(peer, opID) || !piIsCallbackFinished(peer, opID)) {
        msleep(1);
        piThink(peer, opID);
        // A callback run by the think may have asked for a shutdown. The wait then ends early, and
        // the caller follows with shutdownIfPending, which frees the object.
        if (peer->shutdown && peer->callbackDepth == 0)
            break;
    }
}

// Joins command and parameters with a space and sends them to a room or a player. True means the
// text was handed to the chat client, not that it arrived.
PEERBool sendUTM(piConnection* peer, const char* target, bool toRoom, const char* command, const char* parameters,
                 PEERBool authenticate, int limit)
{
    if (!peer->connected || peer->chat == nullptr || target == nullptr || target[0] == '\0' || command == nullptr ||
        command[0] == '\0')
        return PEERFalse;
    if (parameters == nullptr)
        parameters = "";
    const size_t length = std::strlen(command) + std::strlen(parameters);
    // Command and parameters together must stay more than 5 below the limit. With the room limit
    // of 513, 507 characters pass (512 < 513) and 508 are refused (513 >= 513).
    if (length + 5 >= static_cast<size_t>(limit))
        return PEERFalse;
    // The 2 extra bytes are the space and the terminator. The space is written even when the
    // parameters are empty.
    char* text = static_cast<char*>(NetRuntimeOnlineKitMalloc(static_cast<unsigned>(length + 2)));
    if (text == nullptr)
        return PEERFalse;
    std::snprintf(text, length + 2, "%s %s", command, parameters);
    const int type = authenticate ? CHAT_ATM : CHAT_UTM;
    if (toRoom)
        chatSendChannelMessage(peer->chat, target, text, type);
    else
        chatSendUserMessage(peer->chat, target, text, type);
    NetRuntimeOnlineKitFree(text);
    return PEERTrue;
}

}  // namespace

// A null source gives an empty text, so callers can pass optional arguments straight through.
// Longer texts are cut without notice.
void piCopy(char* to, const char* from, int size)
{
    if (from == nullptr)
        from = "";
    std::snprintf(to, static_cast<size_t>(size), "%s", from);
}

// Returns the difference of the first unlike characters in lower case, or 0 when both end
// together: "Abc" against "abd" gives 'c' - 'd', which is -1.
int piStrcasecmp(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        // The cast matters for characters above 127: tolower is undefined for negative values
        // other than EOF, and plain char may be signed.
        const int ca = std::tolower(static_cast<unsigned char>(*a));
        const int cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

// Hands out the present number and steps on. The first id is 0, as the object starts zeroed.
int piNextID(piConnection* peer)
{
    const int id = peer->nextID;
    peer->nextID = peer->nextID + 1 < 0 ? 0 : peer->nextID + 1;
    return id;
}

// On failure the room slots stay set up, so the caller has to undo them with piDisconnectTitle, as
// peerSetTitle does.
PEERBool piConnectTitle(piConnection* peer)
{
    piRoomsInit(peer);
    if (!piPlayersInit(peer))
        return PEERFalse;
    // Without the pinger the lobby goes on without pings.
    piPingInit(peer);
    return PEERTrue;
}

void piDisconnectTitle(piConnection* peer)
{
    piRoomsCleanup(peer);
    piPlayersCleanup(peer);
    piPingCleanup(peer);
}

// The order counts: the chat client runs first, so what it brings in can be queued and delivered
// in the same step, and a postponed disconnect is carried out before the queue runs.
void piThink(piConnection* peer, int blockingID)
{
    if ((peer->connected || peer->connecting) && peer->chat != nullptr) {
        chatThink(peer->chat);
        // chatThink can lead to a disconnect request or the loss of the chat, so both are looked
        // at again before anything more is sent.
        if (!peer->disconnect) {
            if (peer->title[0] != '\0')
                piPingThink(peer);
            const uint64_t now = peerClock();
            // The keep-alive goes out once more than 300000 ms, five minutes, have passed since
            // the last one: at exactly 300000 nothing is sent, at 300001 it is.
            if (peer->connected && peer->chat != nullptr && now - peer->lastChatPing > PI_CHAT_PING_TIME) {
                chatSendRaw(peer->chat, "PING");
                peer->lastChatPing = now;
            }
        }
    }
    if (peer->disconnect && peer->callbackDepth == 0)
        performDisconnect(peer);
    piCallbacksThink(peer, blockingID);
}

void piSendRoomUTM(piConnection* peer, RoomType roomType, const char* command, const char* parameters,
                   PEERBool authenticate)
{
    // A room still being entered counts too, unlike in peerMessageRoom, which wants the join
    // completed.
    if (!piInOrEntering(peer, roomType))
        return;
    sendUTM(peer, peer->rooms[roomType], true, command, parameters, authenticate, PI_ROOM_UTM_LIMIT);
}

PEER peerInitialize(PEERCallbacks* callbacks)
{
    auto* peer = static_cast<piConnection*>(NetRuntimeOnlineKitMalloc(sizeof(piConnection)));
    if (peer == nullptr)
        return nullptr;
    // The zeroed state is relied on: no title, no connection, depth 0, and fields the cleanups can
    // read even if their own init never ran.
    std::memset(peer, 0, sizeof *peer);
    SocketStartUp();
    // The table is copied, so the caller's structure need not outlive this call.
    if (callbacks != nullptr)
        peer->callbacks = *callbacks;
    const std::string& host = netHostOnlineSettings().chat;
    piCopy(peer->chatServer, host.empty() ? kServiceChatHost : host.c_str(), PI_HOST_LEN);
    // The first failure stops the chain, yet all three cleanups run, so each must cope with a part
    // that was never set up.
    if (!piOperationsInit(peer) || !piCallbacksInit(peer) || !piKeysInit(peer)) {
        piOperationsCleanup(peer);
        piCallbacksCleanup(peer);
        piKeysCleanup(peer);
        SocketShutDown();
        NetRuntimeOnlineKitFree(peer);
        return nullptr;
    }
    return peer;
}

void peerSetChatServer(PEER peer, const char* address)
{
    if (address != nullptr && address[0] != '\0')
        piCopy(peer->chatServer, address, PI_HOST_LEN);
}

// Replaces any title set before. Without a connection the values are only stored; with one, the
// title's rooms, players and pings are made at once.
PEERBool peerSetTitle(PEER peer, const char* title, const char* qrSecretKey, const char* sbName,
                      const char* sbSecretKey, int sbGameVersion, int sbMaxUpdates, PEERBool natNegotiate,
                      PEERBool pingRooms[NumRooms], PEERBool crossPingRooms[NumRooms])
{
    if (peer->title[0] != '\0')
        peerClearTitle(peer);
    piCopy(peer->title, title, PI_TITLE_MAX_LEN);
    // A null array means no pings of that kind in any room; otherwise it must hold NumRooms
    // entries.
    for (int r = 0; r < NumRooms; ++r) {
        peer->pingRoom[r] = pingRooms != nullptr ? pingRooms[r] : PEERFalse;
        peer->xpingRoom[r] = crossPingRooms != nullptr ? crossPingRooms[r] : PEERFalse;
    }
    piCopy(peer->sbName, sbName, PI_SB_LEN);
    piCopy(peer->sbSecretKey, sbSecretKey, PI_SB_LEN);
    peer->sbGameVersion = sbGameVersion;
    peer->sbMaxUpdates = sbMaxUpdates;
    // Runs after the ping flags are stored, so the setup can read them. On failure the title is
    // emptied again, which makes peerConnect and peerJoinTitleRoom refuse.
    if (peer->connected && !piConnectTitle(peer)) {
        piDisconnectTitle(peer);
        peer->title[0] = '\0';
        return PEERFalse;
    }
    piCopy(peer->qrSecretKey, qrSecretKey, PI_SECRET_KEY_LEN);
    peer->natNegotiate = natNegotiate;
    return PEERTrue;
}

void peerClearTitle(PEER peer)
{
    piDisconnectTitle(peer);
    peer->title[0] = '\0';
    peer->qrSecretKey[0] = '\0';
}

void peerConnect(PEER peer, const char* nick, int profileID, peerNickErrorCallback nickErrorCallback,
                 peerConnectCallback connectCallback, void* param, PEERBool blocking)
{
    const int opID = piNextID(peer);
    // A refused connect is reported through the queue like a failed one, so connectCallback is not
    // run from inside this branch.
    if (peer->connected || peer->connecting || peer->title[0] == '\0') {
        piAddConnectCallback(peer, PEERFalse, connectCallback, param, opID);
    } else {
        peer->chat = nullptr;
        piCopy(peer->nick, nick, PI_NICK_MAX_LEN);
        peer->nickErrorCallback = nickErrorCallback;
        peer->profileID = profileID;
        peer->disconnect = PEERFalse;
        peer->connecting = PEERTrue;
        // The fields set above go back to the unconnected state when the operation cannot start,
        // or a later peerConnect would be refused as already connecting.
        if (!piNewConnectOperation(peer, peer->nick, connectCallback, param, opID)) {
            peer->nick[0] = '\0';
            peer->connecting = PEERFalse;
            peer->chat = nullptr;
            piAddConnectCallback(peer, PEERFalse, connectCallback, param, opID);
        }
    }
    if (blocking) {
        block(peer, opID);
        // If a callback asked for a shutdown during the wait, the object is freed here and the
        // caller's pointer is dead on return. The other blocking calls share this.
        shutdownIfPending(peer);
    }
}

// Answers a nick error while the connection is still being made; at any other time it does
// nothing. A null or empty nick leaves the stored one alone but is still passed to the chat
// client.
void peerRetryWithNick(PEER peer, const char* nick)
{
    if (!peer->connecting || peer->chat == nullptr)
        return;
    if (nick != nullptr && nick[0] != '\0')
        piCopy(peer->nick, nick, PI_NICK_MAX_LEN);
    chatRetryWithNick(peer->chat, nick);
}

PEERBool peerIsConnected(PEER peer) { return peer->connected; }

void peerDisconnect(PEER peer)
{
    // Only the flag is set here; piThink carries the disconnect out once the depth is zero.
    if (peer->callbackDepth > 0) {
        peer->disconnect = PEERTrue;
        return;
    }
    performDisconnect(peer);
    // The think inside performDisconnect may run a callback that calls peerShutdown, which could
    // only leave its flag behind.
    shutdownIfPending(peer);
}

// The title goes at once, even inside a callback. Outside one, the object is freed before this
// returns.
void peerShutdown(PEER peer)
{
    peerClearTitle(peer);
    // The disconnection is ours: not reported.
    peer->callbacks.disconnected = nullptr;
    if (peer->connected || peer->connecting) {
        if (peer->callbackDepth > 0)
            peer->disconnect = PEERTrue;
        else
            performDisconnect(peer);
    }
    peer->shutdown = PEERTrue;
    shutdownIfPending(peer);
}

// May free the object when a shutdown was pending, so a caller whose callbacks call peerShutdown
// must not touch the pointer afterwards.
void peerThink(PEER peer)
{
    piThink(peer, -1);
    shutdownIfPending(peer);
}

// Null while connecting, even if the chat client already exists.
CHAT peerGetChat(PEER peer) { return peer->connected ? peer->chat : nullptr; }

unsigned int peerGetLocalIP(PEER peer) { return peer->connected ? peer->IP : 0; }

void peerJoinTitleRoom(PEER peer, const char* password, peerJoinRoomCallback callback, void* param,
                       PEERBool blocking)
{
    const int opID = piNextID(peer);
    PEERJoinResult result = PEERJoinSuccess;
    // The order decides which reason is given when several apply. A join still under way is
    // reported as PEERAlreadyInRoom too.
    if (peer->inRoom[TitleRoom])
        result = PEERAlreadyInRoom;
    else if (peer->title[0] == '\0')
        result = PEERNoTitleSet;
    else if (!peer->connected)
        result = PEERNoConnection;
    else if (peer->enteringRoom[TitleRoom])
        result = PEERAlreadyInRoom;
    if (result == PEERJoinSuccess) {
        char channel[PI_ROOM_MAX_LEN];
        // A channel set with peerSetTitleRoomChannel wins over the name built from the title.
        if (peer->titleRoomChannel[0] != '\0')
            piCopy(channel, peer->titleRoomChannel, PI_ROOM_MAX_LEN);
        else
            piMangleTitleRoom(channel, peer->title);
        if (!piNewJoinRoomOperation(peer, TitleRoom, channel, password != nullptr ? password : "", callback, param,
                                    opID))
            result = PEERJoinFailed;
    }
    if (result != PEERJoinSuccess)
        piAddJoinRoomCallback(peer, PEERFalse, result, TitleRoom, callback, param, opID);
    if (blocking) {
        block(peer, opID);
        shutdownIfPending(peer);
    }
}

void peerLeaveRoom(PEER peer, RoomType roomType, const char* reason)
{
    if (peer->title[0] == '\0' || !peer->connected || roomType < 0 || roomType >= NumRooms)
        return;
    // A join under way is only marked for cancelling, as no error; piLeaveRoom is not called for
    // it here.
    if (peer->enteringRoom[roomType]) {
        peer->cancelJoinRoom[roomType] = PEERTrue;
        peer->cancelJoinRoomError[roomType] = PEERFalse;
        return;
    }
    piLeaveRoom(peer, roomType, reason);
}

void peerMessageRoom(PEER peer, RoomType roomType, const char* message, MessageType messageType)
{
    // The range test stands first because the room type indexes the arrays that follow.
    if (roomType < 0 || roomType >= NumRooms || !peer->inRoom[roomType] || peer->chat == nullptr ||
        message == nullptr || message[0] == '\0')
        return;
    chatSendChannelMessage(peer->chat, peer->rooms[roomType], message, messageType);
}

void peerMessagePlayer(PEER peer, const char* nick, const char* message, MessageType messageType)
{
    if (!peer->connected || peer->chat == nullptr || nick == nullptr || nick[0] == '\0' || message == nullptr ||
        message[0] == '\0')
        return;
    chatSendUserMessage(peer->chat, nick, message, messageType);
}

// The result is dropped, so a command that is too long or sent without a connection vanishes
// silently.
void peerUTMPlayer(PEER peer, const char* nick, const char* command, const char* parameters,
                   PEERBool authenticate)
{
    sendUTM(peer, nick, false, command, parameters, authenticate, PI_PLAYER_UTM_LIMIT);
}

const char* peerGetRoomName(PEER peer, RoomType roomType)
{
    if (roomType < 0 || roomType >= NumRooms || !peer->inRoom[roomType])
        return nullptr;
    // Points into the object itself: copy the text if it must outlast a change of room or a
    // shutdown.
    return peer->names[roomType];
}

void peerSetTitleRoomChannel(PEER peer, const char* channel)
{
    if (peer->title[0] == '\0' || !peer->connected)
        return;
    // Read at the next peerJoinTitleRoom; a null or empty channel brings back the name built from
    // the title.
    piCopy(peer->titleRoomChannel, channel, PI_ROOM_MAX_LEN);
}

PEERBool peerGetPlayerPing(PEER peer, const char* nick, int* ping)
{
    piPlayer* player = piGetPlayer(peer, nick);
    if (player == nullptr)
        return PEERFalse;
    if (player->local) {
        *ping = 0;
        return PEERTrue;
    }
    // No measurement yet: false is returned and the caller's value stays untouched, so zero is not
    // mistaken for a ping.
    if (player->numPings == 0)
        return PEERFalse;
    *ping = player->pingAverage;
    return PEERTrue;
}

PEERBool peerGetPlayerInfoNoWait(PEER peer, const char* nick, unsigned int* IP, int* profileID)
{
    piPlayer* player = piGetPlayer(peer, nick);
    if (player == nullptr)
        return PEERFalse;
    // Asks the chat client only for what it can give without waiting, and keeps the answer for
    // later calls. False can therefore mean not known yet.
    if (!player->gotIPAndProfileID) {
        const char* name = nullptr;
        const char* address = nullptr;
        unsigned int ip = 0;
        int id = 0;
        if (peer->chat == nullptr || !chatGetBasicUserInfoNoWait(peer->chat, nick, &name, &address) ||
            !piDemangleUser(name, &ip, &id))
            return PEERFalse;
        // The values are read back below through the pointer found earlier, so this call must fill
        // that same record and not replace it.
        piSetPlayerIPAndProfileID(peer, nick, ip, id);
    }
    if (IP != nullptr)
        *IP = player->IP;
    if (profileID != nullptr)
        *profileID = player->profileID;
    return PEERTrue;
}

void peerSetRoomKeys(PEER peer, RoomType roomType, const char* nick, int num, const char** keys,
                     const char** values)
{
    if (!peer->connected || peer->chat == nullptr || roomType < 0 || roomType >= NumRooms ||
        !piInOrEntering(peer, roomType))
        return;
    chatSetChannelKeys(peer->chat, peer->rooms[roomType], nick, num, keys, values);
}

void peerGetRoomKeys(PEER peer, RoomType roomType, const char* nick, int num, const char** keys,
                     peerGetRoomKeysCallback callback, void* param, PEERBool blocking)
{
    // These refusals end the call with no callback, even when blocking; only a request that fails
    // to start is reported, with zero keys.
    if (!peer->connected || peer->chat == nullptr || roomType < 0 || roomType >= NumRooms ||
        !piInOrEntering(peer, roomType))
        return;
    const int opID = piNextID(peer);
    if (!piNewGetRoomKeysOperation(peer, roomType, nick, num, keys, callback, param, opID))
        piAddGetRoomKeysCallback(peer, PEERFalse, roomType, nick, 0, nullptr, nullptr, callback, param, opID);
    if (blocking) {
        block(peer, opID);
        shutdownIfPending(peer);
    }
}
