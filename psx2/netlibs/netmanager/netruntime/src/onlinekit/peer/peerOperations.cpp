// Peer calls that wait for the chat server: connecting, joining a room and
// getting room keys. Each is a record carrying the caller's callback across
// the chat client's asynchronous calls until its result is queued.
#include <cstring>

#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/md5/md5.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peerMain.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peerMangle.h"

namespace {

constexpr int kListGrowth = 8;

// The list's free function: an element is a slot holding a pointer, hence the double indirection.
// The record owns its name and data, which go with it; the callback parameter stays the caller's.
// After a removal the operation pointer must not be used again.
void operationFree(void* element)
{
    piOperation* operation = *static_cast<piOperation**>(element);
    NetRuntimeOnlineKitFree(operation->name);
    NetRuntimeOnlineKitFree(operation->data);
    NetRuntimeOnlineKitFree(operation);
}

int indexOf(piConnection* peer, const piOperation* operation)
{
    for (int i = 0; i < ArrayLength(peer->operationList); ++i)
        if (*static_cast<piOperation**>(ArrayNth(peer->operationList, i)) == operation)
            return i;
    return -1;
}

// The chat client hands an operation back only while its connection lives;
// a disconnect closes the connection before it drops the operations.
piOperation* opOf(void* param) { return static_cast<piOperation*>(param); }

// Callbacks of several types share one field of the record, so they are stored as a plain function
// pointer. The matching as<> must name the type that was passed in here, since calling a function
// through another type is undefined.
template <typename F>
void (*fn(F f))()
{
    return reinterpret_cast<void (*)()>(f);
}

template <typename F>
F as(void (*f)())
{
    return reinterpret_cast<F>(f);
}

// Supplies the user name for the chat login. The address arrives from the chat client during the
// connect, so the name is built here and not when the operation starts; the profile id must be in
// the peer object by then.
void connectFillInUser(CHAT, unsigned int IP, char user[128], void* param)
{
    piOperation* operation = opOf(param);
    piConnection* peer = operation->peer;
    peer->IP = IP;
    char name[32];
    piMangleUser(name, IP, peer->profileID);
    piCopy(user, name, 128);
}

void connectNickError(CHAT, int type, const char* nick, void* param)
{
    piOperation* operation = opOf(param);
    piConnection* peer = operation->peer;
    piAddNickErrorCallback(peer, type, nick, peer->nickErrorCallback, operation->callbackParam, operation->ID);
}

// Ends the connect operation. A chat login alone is not enough when a title is set: the title
// connection must succeed too, and its failure turns the whole result into a failed connect with
// the disconnect flag raised.
void connectDone(CHAT chat, CHATBool success, void* param)
{
    piOperation* operation = opOf(param);
    piConnection* peer = operation->peer;
    PEERBool ok = success ? PEERTrue : PEERFalse;
    if (ok && peer->title[0] != '\0') {
        if (!piConnectTitle(peer)) {
            piDisconnectTitle(peer);
            ok = PEERFalse;
        }
    }
    peer->connecting = PEERFalse;
    peer->connected = ok;
    if (ok) {
        peer->lastChatPing = peerClock();
        const char* nick = chatGetNick(chat);
        if (nick != nullptr && piStrcasecmp(nick, peer->nick) != 0)
            piCopy(peer->nick, nick, PI_NICK_MAX_LEN);
    } else {
        peer->disconnect = PEERTrue;
    }
    // The result is queued before the removal, because the removal frees the record these
    // arguments are read from.
    piAddConnectCallback(peer, ok, as<peerConnectCallback>(operation->callback), operation->callbackParam,
                         operation->ID);
    piRemoveOperation(peer, operation);
}

// A join cancelled by a leave may come here with a result that is none of the four refusals; it
// falls to the default and is reported as PEERJoinFailed.
PEERJoinResult joinResultOf(CHATEnterResult result)
{
    switch (result) {
    case CHATChannelIsFull:
        return PEERFullRoom;
    case CHATInviteOnlyChannel:
        return PEERInviteOnlyRoom;
    case CHATBannedFromChannel:
        return PEERBannedFromRoom;
    case CHATBadChannelPassword:
        return PEERBadPassword;
    default:
        return PEERJoinFailed;
    }
}

// A leave asked for while the join was under way: the join counts as
// failed and reports only when still wanted. True when it reports.
bool takeCancel(piConnection* peer, RoomType roomType, PEERBool* success)
{
    if (!peer->cancelJoinRoom[roomType])
        return true;
    *success = PEERFalse;
    // Read before the flags are cleared. Clearing both keeps this leave from cancelling the next
    // join of the same room type as well.
    const bool report = peer->cancelJoinRoomError[roomType] != PEERFalse;
    peer->cancelJoinRoom[roomType] = PEERFalse;
    peer->cancelJoinRoomError[roomType] = PEERFalse;
    return report;
}

// Last step of a join, run when the channel's user list arrives. The cancel is looked at again,
// since a leave can be asked for between entering the channel and the arrival of the list.
void joinEnumUsers(CHAT, CHATBool success, const char*, int numUsers, const char** users, int* modes, void* param)
{
    piOperation* operation = opOf(param);
    piConnection* peer = operation->peer;
    const RoomType roomType = operation->roomType;
    PEERBool ok = success ? PEERTrue : PEERFalse;
    const bool report = takeCancel(peer, roomType, &ok);
    if (ok) {
        // Entering is finished before the players are added; a missing mode list gives each player
        // mode 0.
        piFinishedEnteringRoom(peer, roomType, "");
        for (int i = 0; i < numUsers && users != nullptr; ++i)
            piPlayerJoinedRoom(peer, users[i], roomType, modes != nullptr ? modes[i] : 0);
    } else {
        piLeaveRoom(peer, roomType, nullptr);
    }
    if (report)
        piAddJoinRoomCallback(peer, ok, ok ? PEERJoinSuccess : PEERJoinFailed, roomType,
                              as<peerJoinRoomCallback>(operation->callback), operation->callbackParam, operation->ID);
    piRemoveOperation(peer, operation);
}

// First step of a join. On success nothing is reported yet: the same operation is handed on to the
// user list request and stays in the operation list. On failure or cancel the room is left, the
// result is queued if still wanted, and the record is removed.
void joinEnterChannel(CHAT chat, CHATBool success, CHATEnterResult result, const char* channel, void* param)
{
    piOperation* operation = opOf(param);
    piConnection* peer = operation->peer;
    const RoomType roomType = operation->roomType;
    PEERBool ok = success ? PEERTrue : PEERFalse;
    const bool report = takeCancel(peer, roomType, &ok);
    if (!ok) {
        piLeaveRoom(peer, roomType, nullptr);
        if (report)
            piAddJoinRoomCallback(peer, PEERFalse, joinResultOf(result), roomType,
                                  as<peerJoinRoomCallback>(operation->callback), operation->callbackParam,
                                  operation->ID);
        piRemoveOperation(peer, operation);
        return;
    }
    chatEnumUsers(chat, channel, joinEnumUsers, operation, CHATFalse);
}

// May run several times for one operation. For nick "*" each successful call with a user brings
// that user's keys and the record is kept; a call without a user, or a failed one, ends it. For
// other requests the first call removes the record.
void getChannelKeys(CHAT, CHATBool success, const char*, const char* user, int num, const char** keys,
                    const char** values, void* param)
{
    piOperation* operation = opOf(param);
    piConnection* peer = operation->peer;
    if (success && user != nullptr && num > 0 && keys != nullptr)
        for (int i = 0; i < num; ++i)
            piRoomKeyChanged(peer, operation->roomType, user, keys[i], values != nullptr ? values[i] : nullptr);
    if (operation->callback != nullptr)
        piAddGetRoomKeysCallback(peer, success ? PEERTrue : PEERFalse, operation->roomType, user, num, keys, values,
                                 as<peerGetRoomKeysCallback>(operation->callback), operation->callbackParam,
                                 operation->ID);
    // Here num is a flag, set to 1 for the nick "*", and not the count of keys.
    if (!(success && user != nullptr && operation->num == 1))
        piRemoveOperation(peer, operation);
}

}  // namespace

PEERBool piOperationsInit(piConnection* peer)
{
    peer->operationsStarted = 0;
    peer->operationsFinished = 0;
    peer->operationList = ArrayNew(sizeof(piOperation*), kListGrowth, operationFree);
    return peer->operationList != nullptr ? PEERTrue : PEERFalse;
}

void piOperationsCleanup(piConnection* peer)
{
    if (peer->operationList != nullptr)
        ArrayFree(peer->operationList);
    peer->operationList = nullptr;
}

// Drops the pending operations without queuing a result for them. The list itself stays usable,
// and the finished count is not raised, unlike in piRemoveOperation.
void piOperationsReset(piConnection* peer)
{
    if (peer->operationList == nullptr)
        return;
    while (ArrayLength(peer->operationList) > 0)
        ArrayDeleteAt(peer->operationList, ArrayLength(peer->operationList) - 1);
}

// On success the list owns the record and the data with it. On a null return the data is still the
// caller's, since just the bare record is freed.
piOperation* piAddOperation(piConnection* peer, piOperationType type, void* data, void (*callback)(),
                            void* callbackParam, int opID)
{
    auto* operation = static_cast<piOperation*>(NetRuntimeOnlineKitMalloc(sizeof(piOperation)));
    if (operation == nullptr)
        return nullptr;
    // Fields not set below, such as name, roomType and num, must start as zero, because
    // operationFree and the chat callbacks read them.
    std::memset(operation, 0, sizeof *operation);
    operation->peer = peer;
    operation->type = type;
    operation->data = data;
    operation->ID = opID;
    operation->callback = callback;
    operation->callbackParam = callbackParam;
    if (!ArrayAppend(peer->operationList, &operation)) {
        NetRuntimeOnlineKitFree(operation);
        return nullptr;
    }
    ++peer->operationsStarted;
    return operation;
}

// The search compares pointers and does not look inside the operation, so one that is already gone
// from the list is ignored and not counted twice.
void piRemoveOperation(piConnection* peer, piOperation* operation)
{
    const int at = indexOf(peer, operation);
    if (at < 0)
        return;
    ArrayDeleteAt(peer->operationList, at);
    ++peer->operationsFinished;
}

// An id counts as finished when no record in the list carries it, so an id that was not started
// gives PEERTrue as well.
PEERBool piIsOperationFinished(piConnection* peer, int opID)
{
    if (peer->operationList == nullptr)
        return PEERTrue;
    for (int i = 0; i < ArrayLength(peer->operationList); ++i)
        if ((*static_cast<piOperation**>(ArrayNth(peer->operationList, i)))->ID == opID)
            return PEERFalse;
    return PEERTrue;
}

PEERBool piNewConnectOperation(piConnection* peer, const char* nick, peerConnectCallback callback, void* callbackParam,
                               int opID)
{
    piOperation* operation = piAddOperation(peer, PI_CONNECT_OPERATION, nullptr, fn(callback), callbackParam, opID);
    if (operation == nullptr)
        return PEERFalse;
    chatGlobalCallbacks global{};
    piSetGlobalCallbacks(peer, &global);
    // The chat login's descriptive name: the digest of the console's own id,
    // which differs from console to console.
    char digest[33];
    MD5DigestText(GOAGetUniqueID(), digest);
    CHAT chat = chatConnectSecure(peer->chatServer, PI_CHAT_PORT, nick, digest, peer->sbName, peer->sbSecretKey,
                                  &global, peer->nickErrorCallback != nullptr ? connectNickError : nullptr,
                                  connectFillInUser, connectDone, operation, CHATFalse);
    // Nothing is queued on this path: the caller learns of the failure from the return value.
    if (chat == nullptr) {
        piRemoveOperation(peer, operation);
        return PEERFalse;
    }
    peer->chat = chat;
    return PEERTrue;
}

PEERBool piNewJoinRoomOperation(piConnection* peer, RoomType roomType, const char* channel, const char* password,
                                peerJoinRoomCallback callback, void* callbackParam, int opID)
{
    if (channel == nullptr || channel[0] == '\0' || std::strlen(channel) >= PI_ROOM_MAX_LEN)
        return PEERFalse;
    piOperation* operation = piAddOperation(peer, PI_JOIN_ROOM_OPERATION, nullptr, fn(callback), callbackParam, opID);
    if (operation == nullptr)
        return PEERFalse;
    // Set before the chat call, since joinEnterChannel reads it from the record.
    operation->roomType = roomType;
    chatChannelCallbacks callbacks{};
    piSetChannelCallbacks(peer, &callbacks);
    piStartedEnteringRoom(peer, roomType, channel);
    chatEnterChannel(peer->chat, channel, password != nullptr ? password : "", &callbacks, joinEnterChannel, operation,
                     CHATFalse);
    // True means that the request was handed to the chat client; the outcome of the join comes
    // through joinEnterChannel.
    return PEERTrue;
}

PEERBool piNewGetRoomKeysOperation(piConnection* peer, RoomType roomType, const char* nick, int num,
                                   const char** keys, peerGetRoomKeysCallback callback, void* callbackParam, int opID)
{
    // Keys may be asked for while the room is still being entered, not just once inside.
    if (num < 0 || !piInOrEntering(peer, roomType))
        return PEERFalse;
    piOperation* operation =
        piAddOperation(peer, PI_GET_ROOM_KEYS_OPERATION, nullptr, fn(callback), callbackParam, opID);
    if (operation == nullptr)
        return PEERFalse;
    operation->roomType = roomType;
    operation->num = nick != nullptr && std::strcmp(nick, "*") == 0 ? 1 : 0;
    chatGetChannelKeys(peer->chat, peer->rooms[roomType], nick, num, keys, getChannelKeys, operation, CHATFalse);
    return PEERTrue;
}
