/*
 * Queues the reports of a chat connection and hands them to the user's callbacks later.
 * ciAddCallback_ makes a copy of a report that owns all its texts and arrays, guided by the
 * kLayouts table, and appends it to the connection's callbackList. ciCallCallbacks takes entries
 * out one by one, passes them through call, which restores the callback's real type, and frees
 * them. Entries tied to a channel wait until the report of entering it has been delivered, and are
 * dropped once the channel is left. ciInitCallbacks must have succeeded before anything can be
 * queued.
 */
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatCallbacks.h"

#include <cstddef>
#include <cstring>

#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatChannel.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatMain.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"

namespace {

// One queued report. It owns callbackParams and channel, which freeData releases; param belongs to
// the user and is only passed through.
struct ciCallbackData {
    int type;
    // Kept without its real signature so that one queue can hold every kind. The type field is the
    // only record of what it was, and call casts it back by that before use.
    void (*callback)();
    void* callbackParams;
    void* param;
    // Lets ciCallCallbacks pick out the report of one request. As a search value 0 means any
    // report, so a request that is to be waited for needs a nonzero ID.
    int ID;
    // Null for a report not bound to a channel, which then skips both channel checks on delivery.
    char* channel;
};

// The queue grows this many entries at a time.
constexpr int kQueueGrowth = 128;

// Where a type's record keeps its texts and arrays.
constexpr int kNone = -1;
// Byte offsets of the pointers within one type's record, so that one copy routine and one free
// routine serve all types. Unused places hold kNone, which is -1 because 0 is the valid offset of
// a first field.
struct tFieldLayout {
    int type;
    int texts[5];
    int textArrays[2];    // arrays of texts
    int intArray;         // an array of signed 32-bit values
    // Shared by the text arrays and the integer array of the record, which must therefore all have
    // this many entries.
    int count;            // the arrays' length
    int mode;             // a CHATChannelMode pointer
};

// The offsets are kept as int so that the negative kNone can stand among them.
#define OFF(record, field) static_cast<int>(offsetof(record, field))
// A new type needs a row here and a case in call. Without the row ciAddCallback_ refuses it;
// without the case it is taken from the queue and freed with nobody called. Each pointer to a
// text, array or mode has to be named in its row, or the queued copy would keep pointing into the
// caller's memory. Plain values such as success or why need no entry, since the memcpy of the
// record carries them.
const tFieldLayout kLayouts[] = {
    {CALLBACK_RAW, {OFF(ciCallbackRawParams, raw), kNone, kNone, kNone, kNone}, {kNone, kNone}, kNone, kNone, kNone},
    {CALLBACK_DISCONNECTED, {OFF(ciCallbackDisconnectedParams, reason), kNone, kNone, kNone, kNone}, {kNone, kNone},
     kNone, kNone, kNone},
    {CALLBACK_PRIVATE_MESSAGE,
     {OFF(ciCallbackPrivateMessageParams, user), OFF(ciCallbackPrivateMessageParams, message), kNone, kNone, kNone},
     {kNone, kNone}, kNone, kNone, kNone},
    {CALLBACK_INVITED, {OFF(ciCallbackInvitedParams, channel), OFF(ciCallbackInvitedParams, user), kNone, kNone, kNone},
     {kNone, kNone}, kNone, kNone, kNone},
    {CALLBACK_CHANNEL_MESSAGE,
     {OFF(ciCallbackChannelMessageParams, channel), OFF(ciCallbackChannelMessageParams, user),
      OFF(ciCallbackChannelMessageParams, message), kNone, kNone},
     {kNone, kNone}, kNone, kNone, kNone},
    {CALLBACK_KICKED,
     {OFF(ciCallbackKickedParams, channel), OFF(ciCallbackKickedParams, user), OFF(ciCallbackKickedParams, reason),
      kNone, kNone},
     {kNone, kNone}, kNone, kNone, kNone},
    {CALLBACK_USER_JOINED,
     {OFF(ciCallbackUserJoinedParams, channel), OFF(ciCallbackUserJoinedParams, user), kNone, kNone, kNone},
     {kNone, kNone}, kNone, kNone, kNone},
    {CALLBACK_USER_PARTED,
     {OFF(ciCallbackUserPartedParams, channel), OFF(ciCallbackUserPartedParams, user),
      OFF(ciCallbackUserPartedParams, reason), OFF(ciCallbackUserPartedParams, kicker), kNone},
     {kNone, kNone}, kNone, kNone, kNone},
    {CALLBACK_USER_CHANGED_NICK,
     {OFF(ciCallbackUserChangedNickParams, channel), OFF(ciCallbackUserChangedNickParams, oldNick),
      OFF(ciCallbackUserChangedNickParams, newNick), kNone, kNone},
     {kNone, kNone}, kNone, kNone, kNone},
    {CALLBACK_TOPIC_CHANGED,
     {OFF(ciCallbackTopicChangedParams, channel), OFF(ciCallbackTopicChangedParams, topic), kNone, kNone, kNone},
     {kNone, kNone}, kNone, kNone, kNone},
    {CALLBACK_CHANNEL_MODE_CHANGED, {OFF(ciCallbackChannelModeChangedParams, channel), kNone, kNone, kNone, kNone},
     {kNone, kNone}, kNone, kNone, OFF(ciCallbackChannelModeChangedParams, mode)},
    {CALLBACK_USER_MODE_CHANGED,
     {OFF(ciCallbackUserModeChangedParams, channel), OFF(ciCallbackUserModeChangedParams, user), kNone, kNone, kNone},
     {kNone, kNone}, kNone, kNone, kNone},
    {CALLBACK_USER_LIST_UPDATED, {OFF(ciCallbackUserListUpdatedParams, channel), kNone, kNone, kNone, kNone},
     {kNone, kNone}, kNone, kNone, kNone},
    {CALLBACK_ENUM_CHANNELS_EACH,
     {OFF(ciCallbackEnumChannelsEachParams, channel), OFF(ciCallbackEnumChannelsEachParams, topic), kNone, kNone,
      kNone},
     {kNone, kNone}, kNone, kNone, kNone},
    {CALLBACK_ENUM_CHANNELS_ALL, {kNone, kNone, kNone, kNone, kNone},
     {OFF(ciCallbackEnumChannelsAllParams, channels), OFF(ciCallbackEnumChannelsAllParams, topics)},
     OFF(ciCallbackEnumChannelsAllParams, numUsers), OFF(ciCallbackEnumChannelsAllParams, numChannels), kNone},
    {CALLBACK_ENTER_CHANNEL, {OFF(ciCallbackEnterChannelParams, channel), kNone, kNone, kNone, kNone}, {kNone, kNone},
     kNone, kNone, kNone},
    {CALLBACK_ENUM_USERS, {OFF(ciCallbackEnumUsersParams, channel), kNone, kNone, kNone, kNone},
     {OFF(ciCallbackEnumUsersParams, users), kNone}, OFF(ciCallbackEnumUsersParams, modes),
     OFF(ciCallbackEnumUsersParams, numUsers), kNone},
    {CALLBACK_NICK_ERROR, {OFF(ciCallbackNickErrorParams, nick), kNone, kNone, kNone, kNone}, {kNone, kNone}, kNone,
     kNone, kNone},
    {CALLBACK_BROADCAST_KEY_CHANGED,
     {OFF(ciCallbackBroadcastKeyChangedParams, channel), OFF(ciCallbackBroadcastKeyChangedParams, user),
      OFF(ciCallbackBroadcastKeyChangedParams, key), OFF(ciCallbackBroadcastKeyChangedParams, value), kNone},
     {kNone, kNone}, kNone, kNone, kNone},
    {CALLBACK_GET_GLOBAL_KEYS, {OFF(ciCallbackGetGlobalKeysParams, user), kNone, kNone, kNone, kNone},
     {OFF(ciCallbackGetGlobalKeysParams, keys), OFF(ciCallbackGetGlobalKeysParams, values)}, kNone,
     OFF(ciCallbackGetGlobalKeysParams, num), kNone},
    {CALLBACK_GET_CHANNEL_KEYS,
     {OFF(ciCallbackGetChannelKeysParams, channel), OFF(ciCallbackGetChannelKeysParams, user), kNone, kNone, kNone},
     {OFF(ciCallbackGetChannelKeysParams, keys), OFF(ciCallbackGetChannelKeysParams, values)}, kNone,
     OFF(ciCallbackGetChannelKeysParams, num), kNone},
};
#undef OFF

// Null for a type without a row, which is how ciAddCallback_ recognises a type it cannot copy.
const tFieldLayout* layoutOf(int type)
{
    for (const tFieldLayout& layout : kLayouts)
        if (layout.type == type)
            return &layout;
    return nullptr;
}

// The offset counts bytes, hence the step through char*. T must be the field's exact type. The
// result is a reference, so deepCopy can replace the pointer in place.
template <typename T>
T& field(void* record, int offset)
{
    return *reinterpret_cast<T*>(static_cast<char*>(record) + offset);
}

// Frees what a copied record owns; fields not yet copied are null.
void freeCopies(void* record, const tFieldLayout& layout)
{
    for (int offset : layout.texts)
        if (offset != kNone)
            NetRuntimeOnlineKitFree(field<char*>(record, offset));
    // The count sits in the record itself, so it is the same number the arrays were made with.
    const int count = layout.count != kNone ? field<int>(record, layout.count) : 0;
    for (int offset : layout.textArrays) {
        if (offset == kNone)
            continue;
        char** array = field<char**>(record, offset);
        // The array can be null while count is not 0, when the caller gave none or memory ran out
        // before it was made.
        for (int i = 0; array && i < count; ++i)
            NetRuntimeOnlineKitFree(array[i]);
        NetRuntimeOnlineKitFree(array);
    }
    if (layout.intArray != kNone)
        NetRuntimeOnlineKitFree(field<int*>(record, layout.intArray));
    if (layout.mode != kNone)
        NetRuntimeOnlineKitFree(field<CHATChannelMode*>(record, layout.mode));
}

// Replaces every text, array and mode of the copy by a copy of its own;
// false when memory ran out (the copy then owns only what it made).
bool deepCopy(void* record, const tFieldLayout& layout)
{
    bool ok = true;
    for (int offset : layout.texts) {
        if (offset == kNone)
            continue;
        char*& text = field<char*>(record, offset);
        // After a failure the remaining fields still hold the caller's pointers. They are set to
        // null so that freeCopies does not free memory the record never owned.
        if (!ok) {
            text = nullptr;
            continue;
        }
        // The result is stored before it is tested, so a failed copy leaves null and not the
        // caller's pointer. A text that was null to begin with stays null and is no failure.
        if (text && !(text = goastrdup(text)))
            ok = false;
    }
    const int count = layout.count != kNone ? field<int>(record, layout.count) : 0;
    for (int offset : layout.textArrays) {
        if (offset == kNone)
            continue;
        char**& array = field<char**>(record, offset);
        // With a count of 0 the callback gets a null array, not an empty one, even if the caller
        // passed a pointer.
        if (!ok || !array || count <= 0) {
            if (!ok || count <= 0)
                array = nullptr;
            continue;
        }
        // array is a reference to the record's field, so the caller's pointer must be saved before
        // the allocation overwrites it.
        char** source = array;
        array = static_cast<char**>(NetRuntimeOnlineKitMalloc(static_cast<unsigned int>(sizeof(char*) * count)));
        if (!array) {
            ok = false;
            continue;
        }
        // The copying loop skips null entries of the source, so they must be null here already.
        // With the values "a", null, "b", entry 1 would otherwise hold garbage that freeCopies
        // later frees.
        for (int i = 0; i < count; ++i)
            array[i] = nullptr;
        for (int i = 0; i < count; ++i)
            if (source[i] && !(array[i] = goastrdup(source[i])))
                ok = false;
    }
    if (layout.intArray != kNone) {
        int*& array = field<int*>(record, layout.intArray);
        if (!ok || !array || count <= 0) {
            array = nullptr;
        } else {
            int* source = array;
            array = static_cast<int*>(NetRuntimeOnlineKitMalloc(static_cast<unsigned int>(sizeof(int) * count)));
            if (!array)
                ok = false;
            else
                std::memcpy(array, source, sizeof(int) * static_cast<size_t>(count));
        }
    }
    if (layout.mode != kNone) {
        CHATChannelMode*& mode = field<CHATChannelMode*>(record, layout.mode);
        if (!ok || !mode) {
            mode = nullptr;
        } else {
            // The mode holds only flags and a number, so a plain assignment is a full copy.
            CHATChannelMode* source = mode;
            mode = static_cast<CHATChannelMode*>(NetRuntimeOnlineKitMalloc(sizeof(CHATChannelMode)));
            if (!mode)
                ok = false;
            else
                *mode = *source;
        }
    }
    return ok;
}

// Frees what the entry owns but not the entry itself, which may be a local variable or an element
// of the queue. The texts go first, because their pointers are read out of callbackParams.
void freeData(ciCallbackData* data)
{
    const tFieldLayout* layout = layoutOf(data->type);
    if (layout && data->callbackParams)
        freeCopies(data->callbackParams, *layout);
    NetRuntimeOnlineKitFree(data->callbackParams);
    NetRuntimeOnlineKitFree(data->channel);
}

// Given to the array in ciInitCallbacks as the way to release an element that is deleted while
// still queued.
void freeElement(void* element) { freeData(static_cast<ciCallbackData*>(element)); }

// F must be the type the callback had when it was queued; calling a function through another type
// is undefined.
template <typename F>
F as(void (*callback)())
{
    return reinterpret_cast<F>(callback);
}

// The type decides both the record the parameters are read as and the signature of the callback,
// so the two in each case must belong together. The texts and arrays handed over are the entry's
// own copies and are freed right after the call, so a callback has to copy what it wants to keep.
void call(ciConnection* chat, ciCallbackData* data)
{
    void* p = data->callbackParams;
    void* param = data->param;
    CHAT c = chat;
    switch (data->type) {
    case CALLBACK_RAW:
        as<chatRaw>(data->callback)(c, static_cast<ciCallbackRawParams*>(p)->raw, param);
        break;
    case CALLBACK_DISCONNECTED:
        as<chatDisconnected>(data->callback)(c, static_cast<ciCallbackDisconnectedParams*>(p)->reason, param);
        break;
    case CALLBACK_PRIVATE_MESSAGE: {
        auto* r = static_cast<ciCallbackPrivateMessageParams*>(p);
        as<chatPrivateMessage>(data->callback)(c, r->user, r->message, r->type, param);
        break;
    }
    case CALLBACK_INVITED: {
        auto* r = static_cast<ciCallbackInvitedParams*>(p);
        as<chatInvited>(data->callback)(c, r->channel, r->user, param);
        break;
    }
    case CALLBACK_CHANNEL_MESSAGE: {
        auto* r = static_cast<ciCallbackChannelMessageParams*>(p);
        as<chatChannelMessage>(data->callback)(c, r->channel, r->user, r->message, r->type, param);
        break;
    }
    case CALLBACK_KICKED: {
        auto* r = static_cast<ciCallbackKickedParams*>(p);
        as<chatKicked>(data->callback)(c, r->channel, r->user, r->reason, param);
        break;
    }
    case CALLBACK_USER_JOINED: {
        auto* r = static_cast<ciCallbackUserJoinedParams*>(p);
        as<chatUserJoined>(data->callback)(c, r->channel, r->user, r->mode, param);
        break;
    }
    case CALLBACK_USER_PARTED: {
        auto* r = static_cast<ciCallbackUserPartedParams*>(p);
        // A reason or kicker queued as null arrives as null, since deepCopy leaves null texts
        // alone.
        as<chatUserParted>(data->callback)(c, r->channel, r->user, r->why, r->reason, r->kicker, param);
        break;
    }
    case CALLBACK_USER_CHANGED_NICK: {
        auto* r = static_cast<ciCallbackUserChangedNickParams*>(p);
        as<chatUserChangedNick>(data->callback)(c, r->channel, r->oldNick, r->newNick, param);
        break;
    }
    case CALLBACK_TOPIC_CHANGED: {
        auto* r = static_cast<ciCallbackTopicChangedParams*>(p);
        as<chatTopicChanged>(data->callback)(c, r->channel, r->topic, param);
        break;
    }
    case CALLBACK_CHANNEL_MODE_CHANGED: {
        auto* r = static_cast<ciCallbackChannelModeChangedParams*>(p);
        as<chatChannelModeChanged>(data->callback)(c, r->channel, r->mode, param);
        break;
    }
    case CALLBACK_USER_MODE_CHANGED: {
        auto* r = static_cast<ciCallbackUserModeChangedParams*>(p);
        as<chatUserModeChanged>(data->callback)(c, r->channel, r->user, r->mode, param);
        break;
    }
    case CALLBACK_USER_LIST_UPDATED:
        as<chatUserListUpdated>(data->callback)(c, static_cast<ciCallbackUserListUpdatedParams*>(p)->channel, param);
        break;
    case CALLBACK_ENUM_CHANNELS_EACH: {
        auto* r = static_cast<ciCallbackEnumChannelsEachParams*>(p);
        as<chatEnumChannelsCallbackEach>(data->callback)(c, r->success, r->index, r->channel, r->topic, r->numUsers,
                                                         param);
        break;
    }
    case CALLBACK_ENUM_CHANNELS_ALL: {
        auto* r = static_cast<ciCallbackEnumChannelsAllParams*>(p);
        // The record keeps its arrays as char**, which C++ does not convert to const char** by
        // itself, hence the casts.
        as<chatEnumChannelsCallbackAll>(data->callback)(c, r->success, r->numChannels,
                                                        const_cast<const char**>(r->channels),
                                                        const_cast<const char**>(r->topics), r->numUsers, param);
        break;
    }
    case CALLBACK_ENTER_CHANNEL: {
        auto* r = static_cast<ciCallbackEnterChannelParams*>(p);
        as<chatEnterChannelCallback>(data->callback)(c, r->success, r->result, r->channel, param);
        break;
    }
    case CALLBACK_ENUM_USERS: {
        auto* r = static_cast<ciCallbackEnumUsersParams*>(p);
        as<chatEnumUsersCallback>(data->callback)(c, r->success, r->channel, r->numUsers,
                                                  const_cast<const char**>(r->users), r->modes, param);
        break;
    }
    case CALLBACK_NICK_ERROR: {
        auto* r = static_cast<ciCallbackNickErrorParams*>(p);
        as<chatNickErrorCallback>(data->callback)(c, r->type, r->nick, param);
        break;
    }
    case CALLBACK_BROADCAST_KEY_CHANGED: {
        auto* r = static_cast<ciCallbackBroadcastKeyChangedParams*>(p);
        as<chatBroadcastKeyChanged>(data->callback)(c, r->channel, r->user, r->key, r->value, param);
        break;
    }
    case CALLBACK_GET_GLOBAL_KEYS: {
        auto* r = static_cast<ciCallbackGetGlobalKeysParams*>(p);
        as<chatGetGlobalKeysCallback>(data->callback)(c, r->success, r->user, r->num, const_cast<const char**>(r->keys),
                                                      const_cast<const char**>(r->values), param);
        break;
    }
    case CALLBACK_GET_CHANNEL_KEYS: {
        auto* r = static_cast<ciCallbackGetChannelKeysParams*>(p);
        as<chatGetChannelKeysCallback>(data->callback)(c, r->success, r->channel, r->user, r->num,
                                                       const_cast<const char**>(r->keys),
                                                       const_cast<const char**>(r->values), param);
        break;
    }
    default:
        break;
    }
}

}  // namespace

// On CHATFalse the list is null, and ciAddCallback_ then refuses every report.
CHATBool ciInitCallbacks(ciConnection* connection)
{
    connection->callbackList = ArrayNew(sizeof(ciCallbackData), kQueueGrowth, freeElement);
    return connection->callbackList ? CHATTrue : CHATFalse;
}

// Reports still waiting are dropped without their callbacks being called. The pointer is set to
// null because ciAddCallback_ and ciCallCallbacks test it and then do nothing.
void ciCleanupCallbacks(ciConnection* chat)
{
    ArrayFree(chat->callbackList);
    chat->callbackList = nullptr;
}

// callbackParams must point to the record that belongs to type, and callbackParamsSize must be its
// full size. Everything in it is copied, so the caller may release its texts on return, while
// param has to stay valid until delivery. CHATFalse means nothing was queued, which is also the
// answer for a null callback.
CHATBool ciAddCallback_(ciConnection* chat, int type, void (*callback)(), const void* callbackParams, void* param,
                        int ID, const char* channel, int callbackParamsSize)
{
    const tFieldLayout* layout = layoutOf(type);
    if (!chat || !chat->callbackList || !callback || !layout || callbackParamsSize <= 0)
        return CHATFalse;
    // Starts with all pointers null, so freeData can run after a failure at any later step.
    ciCallbackData data{};
    data.type = type;
    data.callback = callback;
    data.param = param;
    data.ID = ID;
    data.callbackParams = NetRuntimeOnlineKitMalloc(static_cast<unsigned int>(callbackParamsSize));
    if (!data.callbackParams)
        return CHATFalse;
    // Until deepCopy has run, the copied record still holds the caller's pointers, so freeData
    // must not be called between the two.
    std::memcpy(data.callbackParams, callbackParams, static_cast<size_t>(callbackParamsSize));
    bool ok = deepCopy(data.callbackParams, *layout);
    // This copy is for the checks in ciCallCallbacks and is separate from a channel text inside
    // the record.
    if (ok && channel) {
        data.channel = goastrdup(channel);
        ok = data.channel != nullptr;
    }
    // An incomplete copy is never appended. After a successful append the queue owns the memory;
    // in every other case it is freed here.
    if (!ok || !ArrayAppend(chat->callbackList, &data)) {
        freeData(&data);
        return CHATFalse;
    }
    return CHATTrue;
}

// With ID 0 every report that may go is delivered in queue order; with another ID only the first
// matching one is, and the rest stay. Example for ID 0: the queue holds a message for #a and then
// the report of entering #a. The message is held back, the entering is delivered from index 1, the
// index returns to 0, and the message follows.
void ciCallCallbacks(ciConnection* chat, int ID)
{
    if (!chat || !chat->callbackList)
        return;
    int index = 0;
    while (index < ArrayLength(chat->callbackList)) {
        auto* record = static_cast<ciCallbackData*>(ArrayNth(chat->callbackList, index));
        // The channel was left, so its report is deleted. The index stays, because the next entry
        // moves into this place. This check comes before the one for the ID, so such entries go
        // even while another report is looked for.
        if (record->channel && !ciInChannel(chat, record->channel)) {
            ArrayDeleteAt(chat->callbackList, index);
            continue;
        }
        // Held back until the user has been told of entering the channel. The report of entering
        // must itself be queued with a null channel, or it would wait for itself.
        if (record->channel && !ciWasJoinCallbackCalled(chat, record->channel)) {
            ++index;
            continue;
        }
        if (ID != 0 && record->ID != ID) {
            ++index;
            continue;
        }
        // Out of the queue before it is called: a callback that thinks again
        // never meets itself.
        ciCallbackData data = *record;
        // Removed and not deleted, because data has taken over the entry's memory and still needs
        // it for the call. record must not be used from here on.
        ArrayRemoveAt(chat->callbackList, index);
        // Marked before the call, so that a callback that runs this queue again can already
        // receive the channel's reports.
        if (data.type == CALLBACK_ENTER_CHANNEL)
            ciJoinCallbackCalled(chat, static_cast<ciCallbackEnterChannelParams*>(data.callbackParams)->channel);
        // A count and not a flag, because callbacks can nest: when an inner one returns, the outer
        // one is still running.
        ++chat->callbackDepth;
        call(chat, &data);
        --chat->callbackDepth;
        // Releases the texts only; data.type is still read below.
        freeData(&data);
        // Once a disconnect has been requested no further callback is called, and what is left
        // stays in the queue.
        if (ID != 0 || chat->disconnectRequested)
            return;
        // The reports held back for the channel just entered go next, in
        // the order they were queued.
        if (data.type == CALLBACK_ENTER_CHANNEL)
            index = 0;
    }
}

// Gives the first entry with that ID, or -1 for none or a null connection. The index holds only
// until the queue next changes.
int ciGetCallbackIndexByID(ciConnection* chat, int ID)
{
    for (int i = 0; chat && i < ArrayLength(chat->callbackList); ++i)
        if (static_cast<ciCallbackData*>(ArrayNth(chat->callbackList, i))->ID == ID)
            return i;
    return -1;
}

// True only while the report is still waiting, including one held back for its channel; once
// delivered or dropped it is no longer found.
CHATBool ciCheckCallbacksForID(ciConnection* chat, int ID)
{
    return ciGetCallbackIndexByID(chat, ID) >= 0 ? CHATTrue : CHATFalse;
}
