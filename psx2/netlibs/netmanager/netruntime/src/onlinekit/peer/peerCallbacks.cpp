// The peer layer's callback queue: every report to the caller is copied
// into an entry here and delivered by the think step, so the caller's code
// never runs inside a chat or socket handler and may call any peer
// operation, even disconnect and shutdown (deferred while it runs).
#include <cstring>

#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peerMain.h"

namespace {

// One queued report. The list holds pointers to these, and each entry owns its params. ID links an
// operation's callback to the call that waits for it and is -1 for events; inCall marks an entry
// whose callback is on the stack right now.
struct piCallbackData {
    piCallbackType type;
    PEERBool success;
    void (*callback)();
    void* callbackParam;
    piCallbackParams* params;
    int ID;
    PEERBool inCall;
};

constexpr int kQueueGrowth = 32;

// Frees the texts before the array that holds them. num must be the count the array was allocated
// with.
void freeTexts(const char** texts, int num)
{
    if (texts == nullptr)
        return;
    for (int i = 0; i < num; ++i)
        NetRuntimeOnlineKitFree(const_cast<char*>(texts[i]));
    NetRuntimeOnlineKitFree(texts);
}

// Also takes a record that copyParams left half filled, which works because the record starts
// zeroed and lists are attached to it before their texts are copied.
void freeParams(piCallbackParams* params)
{
    if (params == nullptr)
        return;
    for (const char* text : params->texts)
        NetRuntimeOnlineKitFree(const_cast<char*>(text));
    freeTexts(params->keys, params->num);
    freeTexts(params->values, params->num);
    NetRuntimeOnlineKitFree(const_cast<CHATChannelMode*>(params->mode));
    NetRuntimeOnlineKitFree(params);
}

// A null source is a success that stays null, so an absent nick or reason reaches the callback as
// null; false means the allocation failed.
bool dupText(const char* from, const char** to)
{
    *to = nullptr;
    if (from == nullptr)
        return true;
    *to = goastrdup(from);
    return *to != nullptr;
}

bool dupTexts(const char** from, int num, const char*** to)
{
    *to = nullptr;
    if (from == nullptr || num <= 0)
        return true;
    auto** texts = static_cast<const char**>(NetRuntimeOnlineKitMalloc(static_cast<unsigned>(num) * sizeof(char*)));
    if (texts == nullptr)
        return false;
    // Cleared and attached to the record before any text is copied. If the second of three copies
    // fails, the record holds one text and two nulls, and freeParams can still walk all three.
    std::memset(texts, 0, static_cast<size_t>(num) * sizeof(char*));
    *to = texts;
    for (int i = 0; i < num; ++i)
        if (!dupText(from[i], &texts[i]))
            return false;
    return true;
}

// Plain members copied, every text and key list duplicated; false (with
// what was made freed by the caller) when memory runs out.
bool copyParams(const piCallbackParams& from, piCallbackParams* to)
{
    std::memcpy(to->ints, from.ints, sizeof to->ints);
    to->IP = from.IP;
    // One count serves both lists, so without keys it drops to 0 and any values are ignored.
    to->num = from.keys != nullptr ? from.num : 0;
    for (int i = 0; i < 3; ++i)
        if (!dupText(from.texts[i], &to->texts[i]))
            return false;
    if (!dupTexts(from.keys, to->num, &to->keys))
        return false;
    // Keys without values keep a null values array.
    if (from.keys != nullptr && !dupTexts(from.values, to->num, &to->values))
        return false;
    // The mode is copied as well, since the chat layer's structure need not outlive the call that
    // queued it.
    if (from.mode != nullptr) {
        auto* mode = static_cast<CHATChannelMode*>(NetRuntimeOnlineKitMalloc(sizeof(CHATChannelMode)));
        if (mode == nullptr)
            return false;
        *mode = *from.mode;
        to->mode = mode;
    }
    return true;
}

// The list's element-free function, given to ArrayNew. Elements are pointers, so it receives the
// address of a pointer; deliver does not free an entry itself but leaves that to the removal from
// the list.
void elementFree(void* element)
{
    piCallbackData* data = *static_cast<piCallbackData**>(element);
    freeParams(data->params);
    NetRuntimeOnlineKitFree(data);
}

// Turns the stored generic pointer back into its real type. F has to be the type that fn was given
// when the entry was queued, because calling through a different function type is undefined; the
// entry's type tag is what selects it.
template <typename F>
F as(void (*f)())
{
    return reinterpret_cast<F>(f);
}

RoomType room(int value) { return static_cast<RoomType>(value); }

// Unpacks the record and calls the caller's function.
void call(piConnection* peer, const piCallbackData& data)
{
    // The slots of ints and texts carry no names: each case must read them in the order the
    // matching piAdd function filled them. A change to one side needs the same change on the
    // other.
    const piCallbackParams& p = *data.params;
    void* param = data.callbackParam;
    // The callback signature wants non-const lists. They are the entry's own copies and go away
    // after the callback returns, so a caller that wants to keep a text has to copy it.
    char** keys = const_cast<char**>(p.keys);
    char** values = const_cast<char**>(p.values);
    switch (data.type) {
    case PI_CONNECT_CALLBACK:
        as<peerConnectCallback>(data.callback)(peer, data.success, param);
        break;
    // The result sits in slot 0 and the room in slot 1, unlike the room events, which keep the
    // room in slot 0.
    case PI_JOIN_ROOM_CALLBACK:
        as<peerJoinRoomCallback>(data.callback)(peer, data.success, static_cast<PEERJoinResult>(p.ints[0]),
                                                room(p.ints[1]), param);
        break;
    case PI_NICK_ERROR_CALLBACK:
        as<peerNickErrorCallback>(data.callback)(peer, p.ints[0], p.texts[0], param);
        break;
    case PI_ROOM_MESSAGE_CALLBACK:
        as<peerRoomMessageCallback>(data.callback)(peer, room(p.ints[0]), p.texts[0], p.texts[1],
                                                   static_cast<MessageType>(p.ints[1]), param);
        break;
    case PI_ROOM_UTM_CALLBACK:
        as<peerRoomUTMCallback>(data.callback)(peer, room(p.ints[0]), p.texts[0], p.texts[1], p.texts[2],
                                               static_cast<PEERBool>(p.ints[1]), param);
        break;
    case PI_ROOM_NAME_CHANGED_CALLBACK:
        as<peerRoomNameChangedCallback>(data.callback)(peer, room(p.ints[0]), param);
        break;
    case PI_ROOM_MODE_CHANGED_CALLBACK:
        as<peerRoomModeChangedCallback>(data.callback)(peer, room(p.ints[0]), const_cast<CHATChannelMode*>(p.mode),
                                                       param);
        break;
    case PI_PLAYER_MESSAGE_CALLBACK:
        as<peerPlayerMessageCallback>(data.callback)(peer, p.texts[0], p.texts[1],
                                                     static_cast<MessageType>(p.ints[0]), param);
        break;
    // No room here, so the authenticated flag is in slot 0, where the room UTM above has it in
    // slot 1.
    case PI_PLAYER_UTM_CALLBACK:
        as<peerPlayerUTMCallback>(data.callback)(peer, p.texts[0], p.texts[1], p.texts[2],
                                                 static_cast<PEERBool>(p.ints[0]), param);
        break;
    case PI_READY_CHANGED_CALLBACK:
        as<peerReadyChangedCallback>(data.callback)(peer, p.texts[0], static_cast<PEERBool>(p.ints[0]), param);
        break;
    case PI_GAME_STARTED_CALLBACK:
        as<peerGameStartedCallback>(data.callback)(peer, p.IP, p.texts[0], param);
        break;
    case PI_PLAYER_JOINED_CALLBACK:
        as<peerPlayerJoinedCallback>(data.callback)(peer, room(p.ints[0]), p.texts[0], param);
        break;
    case PI_PLAYER_LEFT_CALLBACK:
        as<peerPlayerLeftCallback>(data.callback)(peer, room(p.ints[0]), p.texts[0], p.texts[1], param);
        break;
    case PI_KICKED_CALLBACK:
        as<peerKickedCallback>(data.callback)(peer, room(p.ints[0]), p.texts[0], p.texts[1], param);
        break;
    case PI_NEW_PLAYER_LIST_CALLBACK:
        as<peerNewPlayerListCallback>(data.callback)(peer, room(p.ints[0]), param);
        break;
    case PI_PLAYER_CHANGED_NICK_CALLBACK:
        as<peerPlayerChangedNickCallback>(data.callback)(peer, room(p.ints[0]), p.texts[0], p.texts[1], param);
        break;
    // The room is tested now, at delivery, and not when the entry was queued. Slot 0 indexes
    // inRoom directly and so must be a valid room type.
    case PI_PLAYER_INFO_CALLBACK:
        // A listing of a room left meanwhile is of no use to the caller.
        if (peer->inRoom[p.ints[0]])
            as<peerPlayerInfoCallback>(data.callback)(peer, room(p.ints[0]), p.texts[0], p.IP, p.ints[1], param);
        break;
    case PI_DISCONNECTED_CALLBACK:
        as<peerDisconnectedCallback>(data.callback)(peer, p.texts[0], param);
        break;
    case PI_PING_CALLBACK:
        as<peerPingCallback>(data.callback)(peer, p.texts[0], p.ints[0], param);
        break;
    case PI_CROSS_PING_CALLBACK:
        as<peerCrossPingCallback>(data.callback)(peer, p.texts[0], p.texts[1], p.ints[0], param);
        break;
    case PI_GLOBAL_KEY_CHANGED_CALLBACK:
        as<peerGlobalKeyChangedCallback>(data.callback)(peer, p.texts[0], p.texts[1], p.texts[2], param);
        break;
    case PI_ROOM_KEY_CHANGED_CALLBACK:
        as<peerRoomKeyChangedCallback>(data.callback)(peer, room(p.ints[0]), p.texts[0], p.texts[1], p.texts[2],
                                                      param);
        break;
    // Without keys num is 0 and both lists are null. Values may also be null beside non-null keys.
    case PI_GET_ROOM_KEYS_CALLBACK:
        as<peerGetRoomKeysCallback>(data.callback)(peer, data.success, room(p.ints[0]), p.texts[0], p.num, keys,
                                                   values, param);
        break;
    case PI_PLAYER_FLAGS_CHANGED_CALLBACK:
        as<peerPlayerFlagsChangedCallback>(data.callback)(peer, room(p.ints[0]), p.texts[0], p.ints[1], p.ints[2],
                                                          param);
        break;
    default:
        // Types this lobby never queues.
        break;
    }
}

// Searches by the entry's address, which stays the same while its index shifts as others are
// removed. Returns -1 when it is not in the list.
int indexOf(DArray list, const piCallbackData* data)
{
    for (int i = 0; i < ArrayLength(list); ++i)
        if (*static_cast<piCallbackData**>(ArrayNth(list, i)) == data)
            return i;
    return -1;
}

// Runs one callback and then removes its entry. The entry stays listed during the call because the
// callback is reading its texts, and because piIsCallbackFinished must go on reporting the
// operation as unfinished until the callback has returned.
void deliver(piConnection* peer, piCallbackData* data)
{
    // Set before the call so that a think step started from inside the callback skips this entry
    // instead of delivering it a second time.
    data->inCall = PEERTrue;
    // A depth and not a flag, since a callback may run the think step and so nest further
    // deliveries; it is back at 0 only when the outermost one has returned.
    ++peer->callbackDepth;
    call(peer, *data);
    data->inCall = PEERFalse;
    --peer->callbackDepth;
    ++peer->callbacksCalled;
    // A callback that re-entered the think step may have delivered entries
    // before this one's place moved; find it again.
    const int at = indexOf(peer->callbackList, data);
    // After this the entry is gone and data must not be used again.
    if (at >= 0)
        ArrayDeleteAt(peer->callbackList, at);
}

// The index must be in range. The returned entry is a block of its own, so the pointer holds when
// the list grows or shifts, until that entry is deleted.
piCallbackData* entryAt(DArray list, int index) { return *static_cast<piCallbackData**>(ArrayNth(list, index)); }

// An event record: the table's member, the table's param, id -1.
void addEvent(piConnection* peer, void (*member)(), piCallbackType type, const piCallbackParams& params)
{
    // An event the caller did not ask for is dropped before anything is copied.
    if (member == nullptr)
        return;
    // Function and param are taken from the table now, at queueing. Success is a filler, as call
    // passes it on for operation callbacks and not for events.
    piAddCallback(peer, PEERTrue, member, peer->callbacks.param, type, params, -1);
}

// The counterpart of as: erases the signature so that one field can hold any callback. Converting
// a function pointer to another function type and back yields the original, and null stays null,
// which the null tests in addEvent and piAddCallback rely on.
template <typename F>
void (*fn(F f))()
{
    return reinterpret_cast<void (*)()>(f);
}

}  // namespace

// Has to succeed before anything can be queued. False means the list could not be allocated.
PEERBool piCallbacksInit(piConnection* peer)
{
    peer->callbacksQueued = 0;
    peer->callbacksCalled = 0;
    peer->callbackDepth = 0;
    peer->callbackList = ArrayNew(sizeof(piCallbackData*), kQueueGrowth, elementFree);
    return peer->callbackList != nullptr ? PEERTrue : PEERFalse;
}

// Entries still waiting are discarded without being delivered. With the list null, later calls to
// piAddCallback return -1, the think step does nothing and piIsCallbackFinished answers true.
void piCallbacksCleanup(piConnection* peer)
{
    if (peer->callbackList != nullptr)
        ArrayFree(peer->callbackList);
    peer->callbackList = nullptr;
}

// Queues a deep copy of params, so the caller's texts, lists and mode may go as soon as it
// returns. Gives back opID, or -1 with nothing queued when there is no callback, no list or no
// memory. Events pass -1 as their ID, so for them the result does not tell success from failure.
int piAddCallback(piConnection* peer, PEERBool success, void (*callback)(), void* param, piCallbackType type,
                  const piCallbackParams& params, int opID)
{
    if (callback == nullptr || peer->callbackList == nullptr)
        return -1;
    auto* record = static_cast<piCallbackParams*>(NetRuntimeOnlineKitMalloc(sizeof(piCallbackParams)));
    if (record == nullptr)
        return -1;
    // Must come before copyParams: the cleanup after a failed copy frees whatever pointers the
    // record holds.
    std::memset(record, 0, sizeof *record);
    if (!copyParams(params, record)) {
        freeParams(record);
        return -1;
    }
    auto* data = static_cast<piCallbackData*>(NetRuntimeOnlineKitMalloc(sizeof(piCallbackData)));
    if (data == nullptr) {
        freeParams(record);
        return -1;
    }
    *data = piCallbackData{type, success, callback, param, record, opID, PEERFalse};
    // The list stores the pointer, hence its address. Until the append succeeds the entry belongs
    // to this function, so a failure has to free record and entry by hand.
    if (!ArrayAppend(peer->callbackList, &data)) {
        freeParams(record);
        NetRuntimeOnlineKitFree(data);
        return -1;
    }
    ++peer->callbacksQueued;
    return opID;
}

// With blockingID -1 it delivers all that is waiting, in queue order. With an operation's ID it
// delivers one matching entry at most, for a blocking call that repeats it while it waits.
void piCallbacksThink(piConnection* peer, int blockingID)
{
    DArray list = peer->callbackList;
    // Once a shutdown was asked for, nothing more reaches the caller.
    if (list == nullptr || peer->shutdown)
        return;
    if (blockingID == -1) {
        int index = 0;
        // The length is read anew each round because callbacks can queue entries, which are then
        // delivered in this same pass, or remove some through a nested think step.
        while (index < ArrayLength(list)) {
            piCallbackData* data = entryAt(list, index);
            // Its callback is further up the stack. Stepping over it is the one case where index
            // advances; a delivery removes the entry and moves the next one into its place. With A
            // in call, then B and C: A is skipped, B is delivered at index 1, C slides to index 1
            // and follows.
            if (data->inCall) {
                ++index;
                continue;
            }
            deliver(peer, data);
            // The callback just run may have asked for shutdown; the remaining entries are left
            // undelivered.
            if (peer->shutdown)
                return;
        }
        return;
    }
    for (int index = 0; index < ArrayLength(list); ++index) {
        piCallbackData* data = entryAt(list, index);
        if (data->inCall)
            continue;
        // A disconnect also gets through during a blocking wait, whatever ID is waited for. Other
        // events stay queued until a think step with -1.
        if (data->ID == blockingID || data->type == PI_DISCONNECTED_CALLBACK) {
            deliver(peer, data);
            // Stops after one, as the removal has shifted the indices. Further entries with the
            // same ID need another call.
            return;
        }
    }
}

// True when no entry with this ID is queued. An entry being delivered still counts, as it is
// removed after its callback returns. An ID that was never queued also gives true, so this tells
// about the callback and not about the progress of the operation.
PEERBool piIsCallbackFinished(piConnection* peer, int opID)
{
    if (peer->callbackList == nullptr)
        return PEERTrue;
    for (int i = 0; i < ArrayLength(peer->callbackList); ++i)
        if (entryAt(peer->callbackList, i)->ID == opID)
            return PEERFalse;
    return PEERTrue;
}

// An operation callback: function and param come from the single call and not from the table, and
// opID lets a blocking call wait for it. The result of piAddCallback is dropped, so a report lost
// to lack of memory goes unnoticed here.
void piAddConnectCallback(piConnection* peer, PEERBool success, peerConnectCallback callback, void* param, int opID)
{
    piAddCallback(peer, success, fn(callback), param, PI_CONNECT_CALLBACK, piCallbackParams{}, opID);
}

void piAddJoinRoomCallback(piConnection* peer, PEERBool success, PEERJoinResult result, RoomType roomType,
                           peerJoinRoomCallback callback, void* param, int opID)
{
    piCallbackParams p{};
    p.ints[0] = result;
    p.ints[1] = roomType;
    piAddCallback(peer, success, fn(callback), param, PI_JOIN_ROOM_CALLBACK, p, opID);
}

// Success is a filler here; the nick error signature has no place for it.
void piAddNickErrorCallback(piConnection* peer, int type, const char* nick, peerNickErrorCallback callback,
                            void* param, int opID)
{
    piCallbackParams p{};
    p.ints[0] = type;
    p.texts[0] = nick;
    piAddCallback(peer, PEERTrue, fn(callback), param, PI_NICK_ERROR_CALLBACK, p, opID);
}

void piAddRoomMessageCallback(piConnection* peer, RoomType roomType, const char* nick, const char* message,
                              MessageType messageType)
{
    piCallbackParams p{};
    p.ints[0] = roomType;
    p.ints[1] = messageType;
    p.texts[0] = nick;
    p.texts[1] = message;
    addEvent(peer, fn(peer->callbacks.roomMessage), PI_ROOM_MESSAGE_CALLBACK, p);
}

void piAddRoomUTMCallback(piConnection* peer, RoomType roomType, const char* nick, const char* command,
                          const char* parameters, PEERBool authenticated)
{
    piCallbackParams p{};
    p.ints[0] = roomType;
    p.ints[1] = authenticated;
    p.texts[0] = nick;
    p.texts[1] = command;
    p.texts[2] = parameters;
    addEvent(peer, fn(peer->callbacks.roomUTM), PI_ROOM_UTM_CALLBACK, p);
}

// Carries the room and no name, so a caller that looks the name up in its callback gets the one
// current at delivery.
void piAddRoomNameChangedCallback(piConnection* peer, RoomType roomType)
{
    piCallbackParams p{};
    p.ints[0] = roomType;
    addEvent(peer, fn(peer->callbacks.roomNameChanged), PI_ROOM_NAME_CHANGED_CALLBACK, p);
}

void piAddRoomModeChangedCallback(piConnection* peer, RoomType roomType, const CHATChannelMode* mode)
{
    piCallbackParams p{};
    p.ints[0] = roomType;
    // Borrowed just until piAddCallback has made its copy, which is what the callback receives.
    p.mode = mode;
    addEvent(peer, fn(peer->callbacks.roomModeChanged), PI_ROOM_MODE_CHANGED_CALLBACK, p);
}

void piAddPlayerMessageCallback(piConnection* peer, const char* nick, const char* message, MessageType messageType)
{
    piCallbackParams p{};
    p.ints[0] = messageType;
    p.texts[0] = nick;
    p.texts[1] = message;
    addEvent(peer, fn(peer->callbacks.playerMessage), PI_PLAYER_MESSAGE_CALLBACK, p);
}

void piAddPlayerUTMCallback(piConnection* peer, const char* nick, const char* command, const char* parameters,
                            PEERBool authenticated)
{
    piCallbackParams p{};
    p.ints[0] = authenticated;
    p.texts[0] = nick;
    p.texts[1] = command;
    p.texts[2] = parameters;
    addEvent(peer, fn(peer->callbacks.playerUTM), PI_PLAYER_UTM_CALLBACK, p);
}

void piAddPlayerJoinedCallback(piConnection* peer, RoomType roomType, const char* nick)
{
    piCallbackParams p{};
    p.ints[0] = roomType;
    p.texts[0] = nick;
    addEvent(peer, fn(peer->callbacks.playerJoined), PI_PLAYER_JOINED_CALLBACK, p);
}

void piAddPlayerLeftCallback(piConnection* peer, RoomType roomType, const char* nick, const char* reason)
{
    piCallbackParams p{};
    p.ints[0] = roomType;
    p.texts[0] = nick;
    p.texts[1] = reason;
    addEvent(peer, fn(peer->callbacks.playerLeft), PI_PLAYER_LEFT_CALLBACK, p);
}

// Same slots as the player-left report; the type alone decides which signature the entry is
// delivered with.
void piAddKickedCallback(piConnection* peer, RoomType roomType, const char* nick, const char* reason)
{
    piCallbackParams p{};
    p.ints[0] = roomType;
    p.texts[0] = nick;
    p.texts[1] = reason;
    addEvent(peer, fn(peer->callbacks.kicked), PI_KICKED_CALLBACK, p);
}

void piAddNewPlayerListCallback(piConnection* peer, RoomType roomType)
{
    piCallbackParams p{};
    p.ints[0] = roomType;
    addEvent(peer, fn(peer->callbacks.newPlayerList), PI_NEW_PLAYER_LIST_CALLBACK, p);
}

void piAddPlayerChangedNickCallback(piConnection* peer, RoomType roomType, const char* oldNick, const char* newNick)
{
    piCallbackParams p{};
    p.ints[0] = roomType;
    p.texts[0] = oldNick;
    p.texts[1] = newNick;
    addEvent(peer, fn(peer->callbacks.playerChangedNick), PI_PLAYER_CHANGED_NICK_CALLBACK, p);
}

// A null nick, which ends a listing, passes through the copy as null. Since the queue keeps its
// order, the end marker arrives after the players queued before it.
void piAddPlayerInfoCallback(piConnection* peer, RoomType roomType, const char* nick, unsigned int IP, int profileID)
{
    piCallbackParams p{};
    p.ints[0] = roomType;
    p.ints[1] = profileID;
    p.IP = IP;
    p.texts[0] = nick;
    addEvent(peer, fn(peer->callbacks.playerInfo), PI_PLAYER_INFO_CALLBACK, p);
}

// The one event that piCallbacksThink also delivers while it serves a blocking call.
void piAddDisconnectedCallback(piConnection* peer, const char* reason)
{
    piCallbackParams p{};
    p.texts[0] = reason;
    addEvent(peer, fn(peer->callbacks.disconnected), PI_DISCONNECTED_CALLBACK, p);
}

void piAddPingCallback(piConnection* peer, const char* nick, int ping)
{
    piCallbackParams p{};
    p.ints[0] = ping;
    p.texts[0] = nick;
    addEvent(peer, fn(peer->callbacks.ping), PI_PING_CALLBACK, p);
}

void piAddCrossPingCallback(piConnection* peer, const char* nick1, const char* nick2, int crossPing)
{
    piCallbackParams p{};
    p.ints[0] = crossPing;
    p.texts[0] = nick1;
    p.texts[1] = nick2;
    addEvent(peer, fn(peer->callbacks.crossPing), PI_CROSS_PING_CALLBACK, p);
}

// Global keys belong to the player and not to a room, so no int slot is used; the room key report
// below adds the room in slot 0.
void piAddGlobalKeyChangedCallback(piConnection* peer, const char* nick, const char* key, const char* value)
{
    piCallbackParams p{};
    p.texts[0] = nick;
    p.texts[1] = key;
    p.texts[2] = value;
    addEvent(peer, fn(peer->callbacks.globalKeyChanged), PI_GLOBAL_KEY_CHANGED_CALLBACK, p);
}

void piAddRoomKeyChangedCallback(piConnection* peer, RoomType roomType, const char* nick, const char* key,
                                 const char* value)
{
    piCallbackParams p{};
    p.ints[0] = roomType;
    p.texts[0] = nick;
    p.texts[1] = key;
    p.texts[2] = value;
    addEvent(peer, fn(peer->callbacks.roomKeyChanged), PI_ROOM_KEY_CHANGED_CALLBACK, p);
}

// num must be the length of keys and, when given, of values, since both are copied with it. Null
// keys are allowed, for a failure or the closing call with a null nick, and are delivered with a
// count of 0.
void piAddGetRoomKeysCallback(piConnection* peer, PEERBool success, RoomType roomType, const char* nick, int num,
                              const char** keys, const char** values, peerGetRoomKeysCallback callback, void* param,
                              int opID)
{
    piCallbackParams p{};
    p.ints[0] = roomType;
    p.texts[0] = nick;
    p.num = num;
    p.keys = keys;
    p.values = values;
    piAddCallback(peer, success, fn(callback), param, PI_GET_ROOM_KEYS_CALLBACK, p, opID);
}

// Both flag sets are stored as they were at the change, so several changes queued in a row each
// arrive with their own before and after.
void piAddPlayerFlagsChangedCallback(piConnection* peer, RoomType roomType, const char* nick, int oldFlags,
                                     int newFlags)
{
    piCallbackParams p{};
    p.ints[0] = roomType;
    p.ints[1] = oldFlags;
    p.ints[2] = newFlags;
    p.texts[0] = nick;
    addEvent(peer, fn(peer->callbacks.playerFlagsChanged), PI_PLAYER_FLAGS_CHANGED_CALLBACK, p);
}
