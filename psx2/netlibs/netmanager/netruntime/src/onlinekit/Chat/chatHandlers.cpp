/*
 * Turns parsed server lines into updates of the channel tables and into queued callbacks, and
 * keeps the list of requests still waiting for an answer. A request is stored with a type, up to
 * two names and a data block that gathers partial replies. The handler of a reply looks it up by
 * type and name, fills the data and finishes it, which queues the callback and frees the request.
 * Requests whose replies stop coming are failed by ciFilterThink. ciHandleMessage chooses the
 * handler from a table keyed by the command text.
 */
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatHandlers.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatCallbacks.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatChannel.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatCrypt.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatMain.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"

// Request deadlines are both set and tested through this pointer, so a replacement has to count in
// the unit of FILTER_TIMEOUT and must not change its time base while requests are pending.
uint64_t (*chatClock)() = current_time;

namespace {

using tCallback = void (*)();

// Lets callbacks of different signatures share one field. The language allows the round trip only
// if the pointer is cast back to its exact original type before it is called.
template <typename F>
tCallback erase(F function)
{
    return reinterpret_cast<tCallback>(function);
}
template <typename F>
F restore(tCallback function)
{
    return reinterpret_cast<F>(function);
}

// A null text equals nothing here, not even another null.
bool same(const char* a, const char* b) { return a && b && _stricmp(a, b) == 0; }
// Two nulls do fit here, while a null and a text do not. A request without a name is therefore
// found only by a match entry that also has none.
bool namesFit(const char* a, const char* b) { return (!a && !b) || same(a, b); }

// The cleanup code counts on the zero fill: a half-built block has null pointers and zero counts
// wherever nothing was stored yet.
void* zeroed(size_t size)
{
    void* block = NetRuntimeOnlineKitMalloc(static_cast<unsigned int>(size));
    if (block)
        std::memset(block, 0, size);
    return block;
}

// Frees the texts and then the array that holds them. A null array skips the loop whatever the
// count says, so a list that was never allocated may be passed.
void freeTexts(char** texts, int count)
{
    for (int i = 0; texts && i < count; ++i)
        NetRuntimeOnlineKitFree(texts[i]);
    NetRuntimeOnlineKitFree(texts);
}

// Copies of the key names, in order; false when memory runs out.
bool copyKeys(char**& out, int num, const char** keys, bool skipBroadcast, int& kept)
{
    // The array has room for num names, but only the first kept slots are filled, without gaps.
    // For example "a", "b_*", "c" with skipBroadcast set gives "a", "c" and kept 2, so callers
    // must go on with kept and not with num.
    out = nullptr;
    kept = 0;
    if (num <= 0 || !keys)
        return true;
    out = static_cast<char**>(zeroed(sizeof(char*) * static_cast<size_t>(num)));
    if (!out)
        return false;
    for (int i = 0; i < num; ++i) {
        // Only the names the line carries get values back.
        if (!keys[i] || !*keys[i] || (skipBroadcast && std::strcmp(keys[i], "b_*") == 0))
            continue;
        // On failure the copies made so far are released and the outputs reset, so a later
        // freeData on the owning block does not free them a second time.
        if (!(out[kept] = goastrdup(keys[i]))) {
            freeTexts(out, kept);
            out = nullptr;
            kept = 0;
            return false;
        }
        ++kept;
    }
    return true;
}

// The type must be the one the block was allocated for, because it alone decides the cast. JOIN
// data has no case of its own, so only its block is released.
void freeData(int type, void* data)
{
    if (!data)
        return;
    switch (type) {
    case TYPE_LIST: {
        auto* list = static_cast<LISTData*>(data);
        freeTexts(list->channels, list->numChannels);
        freeTexts(list->topics, list->numChannels);
        NetRuntimeOnlineKitFree(list->numUsers);
        break;
    }
    case TYPE_NAMES: {
        auto* names = static_cast<NAMESData*>(data);
        freeTexts(names->users, names->numUsers);
        NetRuntimeOnlineKitFree(names->modes);
        break;
    }
    case TYPE_GETKEY: {
        auto* keys = static_cast<GETKEYData*>(data);
        NetRuntimeOnlineKitFree(keys->channel);
        freeTexts(keys->keys, keys->num);
        break;
    }
    case TYPE_GETCKEY: {
        auto* keys = static_cast<GETCKEYData*>(data);
        freeTexts(keys->keys, keys->num);
        break;
    }
    case TYPE_GETCHANKEY: {
        auto* keys = static_cast<GETCHANKEYData*>(data);
        freeTexts(keys->keys, keys->num);
        break;
    }
    default:
        break;
    }
    NetRuntimeOnlineKitFree(data);
}

// Takes the request out of the list without freeing it.
void unlink(ciConnection* chat, ciServerMessageFilter* filter)
{
    ciServerMessageFilter* previous = nullptr;
    for (ciServerMessageFilter* f = chat->filterList; f; previous = f, f = f->pnext) {
        if (f != filter)
            continue;
        if (previous)
            previous->pnext = f->pnext;
        else
            chat->filterList = f->pnext;
        // When the tail goes, its predecessor becomes the tail, or null if the list is now empty.
        // Otherwise ciAddFilter would append to a freed request.
        if (chat->lastFilter == f)
            chat->lastFilter = previous;
        return;
    }
}

// Appends one text (a copy) to a growing array; false when it cannot grow.
bool appendText(char**& array, int count, const char* text)
{
    void* grown = NetRuntimeOnlineKitRealloc(array, static_cast<unsigned int>(sizeof(char*) * (count + 1)));
    if (!grown)
        return false;
    // The new pointer is stored before the text is copied, since growing may have moved the block.
    // If the copy then fails, the caller leaves its count alone and the slot is simply written
    // again next time.
    array = static_cast<char**>(grown);
    array[count] = goastrdup(text ? text : "");
    return array[count] != nullptr;
}

bool appendInt(int*& array, int count, int value)
{
    void* grown = NetRuntimeOnlineKitRealloc(array, static_cast<unsigned int>(sizeof(int) * (count + 1)));
    if (!grown)
        return false;
    array = static_cast<int*>(grown);
    array[count] = value;
    return true;
}

}  // namespace

// ---- Pending requests ----

int ciAddFilter(ciConnection* chat, int type, const char* name, const char* name2, void (*callback)(),
                void (*callback2)(), void* param, void* data)
{
    // Returns the ID of the new request, or 0 when memory runs out. The request owns data only on
    // success; after a 0 the caller still has to free it.
    auto* filter = static_cast<ciServerMessageFilter*>(zeroed(sizeof(ciServerMessageFilter)));
    if (!filter)
        return 0;
    filter->type = type;
    filter->timeout = chatClock() + FILTER_TIMEOUT;
    filter->callback = callback;
    filter->callback2 = callback2;
    filter->param = param;
    filter->data = data;
    // Names are copied, so the caller's texts need not outlive the call. The zero fill leaves a
    // name that was not copied as null for the cleanup below.
    if ((name && !(filter->name = goastrdup(name))) || (name2 && !(filter->name2 = goastrdup(name2)))) {
        NetRuntimeOnlineKitFree(filter->name);
        NetRuntimeOnlineKitFree(filter->name2);
        NetRuntimeOnlineKitFree(filter);
        return 0;
    }
    filter->ID = chat->nextID;
    // After 0x7FFFFFFF the numbering starts again at 1 and so passes over 0, which callers read as
    // failure.
    chat->nextID = chat->nextID >= 0x7FFFFFFF ? 1 : chat->nextID + 1;
    // New requests go to the end, so a search from the front meets the oldest one first. Replies
    // to two equal requests are thus matched in the order they were made.
    if (chat->lastFilter)
        chat->lastFilter->pnext = filter;
    else
        chat->filterList = filter;
    chat->lastFilter = filter;
    return filter->ID;
}

namespace {

// Takes over data in every case: it is handed to the request, or freed when the request cannot be
// added. Null data means the caller's allocation failed and gives 0, which lets callers pass the
// result of zeroed straight in.
int addWithData(ciConnection* chat, int type, const char* name, tCallback callback, tCallback callback2, void* param,
                void* data)
{
    if (!data)
        return 0;
    const int ID = ciAddFilter(chat, type, name, nullptr, callback, callback2, param, data);
    if (!ID)
        freeData(type, data);
    return ID;
}

}  // namespace

// The first callback is queued for each channel line (h322), the second once at the end of the
// list (h323).
int ciAddLISTFilter(ciConnection* chat, chatEnumChannelsCallbackEach each, chatEnumChannelsCallbackAll all,
                    void* param)
{
    return addWithData(chat, TYPE_LIST, nullptr, erase(each), erase(all), param, zeroed(sizeof(LISTData)));
}

// The channel's callbacks and password wait in the request until the server confirms the join.
// hJOIN then moves them into the channel's own record.
int ciAddJOINFilter(ciConnection* chat, const char* channel, chatEnterChannelCallback callback, void* param,
                    const chatChannelCallbacks* callbacks, const char* password)
{
    auto* data = static_cast<JOINData*>(zeroed(sizeof(JOINData)));
    if (data) {
        if (callbacks)
            data->callbacks = *callbacks;
        std::snprintf(data->password, sizeof data->password, "%s", password ? password : "");
    }
    return addWithData(chat, TYPE_JOIN, channel, erase(callback), nullptr, param, data);
}

// The user arrays start empty with a capacity of 0; h353 grows them as nicks arrive.
int ciAddNAMESFilter(ciConnection* chat, const char* channel, chatEnumUsersCallback callback, void* param)
{
    return addWithData(chat, TYPE_NAMES, channel, erase(callback), nullptr, param, zeroed(sizeof(NAMESData)));
}

// The cookie becomes the request's name, and the server's reply is matched by it. A channel name
// marks a request that is answered by several replies, which h700 leaves open and h701 ends.
int ciAddGETKEYFilter(ciConnection* chat, const char* cookie, chatGetGlobalKeysCallback callback, void* param,
                      int num, const char** keys, const char* channel)
{
    auto* data = static_cast<GETKEYData*>(zeroed(sizeof(GETKEYData)));
    if (!data)
        return 0;
    // Nothing owns the block yet, so a failed copy has to release it here, together with whatever
    // was already stored in it.
    if (!copyKeys(data->keys, num, keys, false, data->num) || (channel && !(data->channel = goastrdup(channel)))) {
        freeData(TYPE_GETKEY, data);
        return 0;
    }
    return addWithData(chat, TYPE_GETKEY, cookie, erase(callback), nullptr, param, data);
}

// The "b_*" entry is left out of the stored keys because values come back by position, and it has
// no single value. The allBroadcastKeys flag tells h702 to read the extra pairs instead. The
// channel flag keeps the request open until h703.
int ciAddGETCKEYFilter(ciConnection* chat, const char* cookie, chatGetChannelKeysCallback callback, void* param,
                       int num, const char** keys, CHATBool channel, CHATBool allBroadcastKeys)
{
    auto* data = static_cast<GETCKEYData*>(zeroed(sizeof(GETCKEYData)));
    if (!data)
        return 0;
    if (!copyKeys(data->keys, num, keys, true, data->num)) {
        freeData(TYPE_GETCKEY, data);
        return 0;
    }
    data->channel = channel;
    data->allBroadcastKeys = allBroadcastKeys;
    return addWithData(chat, TYPE_GETCKEY, cookie, erase(callback), nullptr, param, data);
}

// Differs from the GETCKEY request in that one 704 reply always finishes it, so there is no flag
// for several replies.
int ciAddGETCHANKEYFilter(ciConnection* chat, const char* cookie, chatGetChannelKeysCallback callback, void* param,
                          int num, const char** keys, CHATBool allBroadcastKeys)
{
    auto* data = static_cast<GETCHANKEYData*>(zeroed(sizeof(GETCHANKEYData)));
    if (!data)
        return 0;
    if (!copyKeys(data->keys, num, keys, true, data->num)) {
        freeData(TYPE_GETCHANKEY, data);
        return 0;
    }
    data->allBroadcastKeys = allBroadcastKeys;
    return addWithData(chat, TYPE_GETCHANKEY, cookie, erase(callback), nullptr, param, data);
}

// The list is the outer loop, so the oldest request that fits any entry wins; the order of the
// entries in matches carries no priority.
ciServerMessageFilter* ciFindFilter(ciConnection* chat, int numMatches, const ciFilterMatch* matches)
{
    for (ciServerMessageFilter* filter = chat->filterList; filter; filter = filter->pnext) {
        for (int i = 0; i < numMatches; ++i) {
            if (filter->type == matches[i].type && namesFit(filter->name, matches[i].name) &&
                namesFit(filter->name2, matches[i].name2)) {
                // A hit also pushes the deadline back. A long answer spread over many lines stays
                // alive as long as its lines keep coming.
                filter->timeout = chatClock() + FILTER_TIMEOUT;
                return filter;
            }
        }
    }
    return nullptr;
}

// Ends a request: picks the callback kind and parameter size for its type, queues the callback and
// frees the request. The result must be the structure belonging to that type, because its size is
// taken from the type alone. The filter pointer is dead after the call.
void ciFinishFilter(ciConnection* chat, ciServerMessageFilter* filter, const void* result)
{
    int type = -1;
    int size = 0;
    tCallback callback = filter->callback;
    switch (filter->type) {
    case TYPE_LIST:
        type = CALLBACK_ENUM_CHANNELS_ALL;
        size = sizeof(ciCallbackEnumChannelsAllParams);
        // A list request has used its first callback for the single channels, so its end goes to
        // the second.
        callback = filter->callback2;
        break;
    case TYPE_JOIN:
        type = CALLBACK_ENTER_CHANNEL;
        size = sizeof(ciCallbackEnterChannelParams);
        break;
    case TYPE_NAMES:
        type = CALLBACK_ENUM_USERS;
        size = sizeof(ciCallbackEnumUsersParams);
        break;
    case TYPE_GETKEY:
        type = CALLBACK_GET_GLOBAL_KEYS;
        size = sizeof(ciCallbackGetGlobalKeysParams);
        break;
    case TYPE_GETCKEY:
    case TYPE_GETCHANKEY:
        type = CALLBACK_GET_CHANNEL_KEYS;
        size = sizeof(ciCallbackGetChannelKeysParams);
        break;
    default:
        break;
    }
    // Queued before anything is freed, since the result often points into the request's own name
    // and data. Without a callback the request is still removed and released below.
    if (callback && size > 0)
        ciAddCallback_(chat, type, callback, result, filter->param, filter->ID, nullptr, size);
    unlink(chat, filter);
    freeData(filter->type, filter->data);
    NetRuntimeOnlineKitFree(filter->name);
    NetRuntimeOnlineKitFree(filter->name2);
    NetRuntimeOnlineKitFree(filter);
}

// Finishes a request with an unsuccessful, empty result of the right structure for its type. A
// join ended this way is reported as CHATEnterTimedOut, also when ciCleanupFilters is the caller.
// The default case serves both kinds of channel key request.
void ciFailFilter(ciConnection* chat, ciServerMessageFilter* filter)
{
    switch (filter->type) {
    case TYPE_LIST: {
        ciCallbackEnumChannelsAllParams result{CHATFalse, 0, nullptr, nullptr, nullptr};
        ciFinishFilter(chat, filter, &result);
        break;
    }
    case TYPE_JOIN: {
        ciCallbackEnterChannelParams result{CHATFalse, CHATEnterTimedOut, filter->name};
        ciFinishFilter(chat, filter, &result);
        break;
    }
    case TYPE_NAMES: {
        ciCallbackEnumUsersParams result{CHATFalse, filter->name, 0, nullptr, nullptr};
        ciFinishFilter(chat, filter, &result);
        break;
    }
    case TYPE_GETKEY: {
        ciCallbackGetGlobalKeysParams result{CHATFalse, nullptr, 0, nullptr, nullptr};
        ciFinishFilter(chat, filter, &result);
        break;
    }
    default: {
        ciCallbackGetChannelKeysParams result{CHATFalse, nullptr, nullptr, 0, nullptr, nullptr};
        ciFinishFilter(chat, filter, &result);
        break;
    }
    }
}

void ciFilterThink(ciConnection* chat)
{
    const uint64_t now = chatClock();
    for (ciServerMessageFilter* filter = chat->filterList; filter;) {
        // The successor is read first because failing a request frees it.
        ciServerMessageFilter* next = filter->pnext;
        // The deadline itself still counts as in time: a request due at 1000 fails at 1001.
        if (filter->timeout < now)
            ciFailFilter(chat, filter);
        filter = next;
    }
}

// Turns false as soon as ciFinishFilter has unlinked the request, whether it succeeded or failed.
CHATBool ciCheckFiltersForID(ciConnection* chat, int ID)
{
    for (ciServerMessageFilter* filter = chat->filterList; filter; filter = filter->pnext)
        if (filter->ID == ID)
            return CHATTrue;
    return CHATFalse;
}

// Each failed request is unlinked, so the head moves on and the loop ends. The requests are not
// dropped silently: those with a callback have a failure queued.
void ciCleanupFilters(ciConnection* chat)
{
    while (chat->filterList)
        ciFailFilter(chat, chat->filterList);
}

// ---- Modes ----

namespace {

// One mode letter, the flag it stands for, and whether it uses up one of the parameters that
// follow the mode text.
struct tModeLetter {
    char letter;
    int mode;
    bool takesParam;
};
// A wrong takesParam would shift the parameters of all later letters. With "+ol" and the
// parameters "bob" and "10", o takes "bob" and l takes "10".
const tModeLetter kModeLetters[] = {
    {'b', MODE_BAN, true},      {'i', MODE_INVITE_ONLY, false},         {'l', MODE_LIMIT, true},
    {'p', MODE_PRIVATE, false}, {'s', MODE_SECRET, false},              {'k', MODE_KEY, true},
    {'m', MODE_MODERATED, false}, {'n', MODE_NO_EXTERNAL_MESSAGES, false}, {'t', MODE_ONLY_OPS_CHANGE_TOPIC, false},
    {'o', MODE_OP, true},       {'v', MODE_VOICE, true},                {'u', MODE_USERS_HIDDEN, false},
    {'w', MODE_RECEIVES_WALLOPS, false},
};

}  // namespace

// Splits a mode text into single changes closed by a MODE_END entry. "+m-t" gives moderated on and
// topic protection off, as a sign holds until the next one. The text must begin with a sign, or
// the result is false and changes is left untouched. The param pointers are borrowed from params
// and live only as long as the message does.
bool ciParseMode(const char* text, char** params, int numParams, ciModeChange* changes, int maxChanges)
{
    if (!text || (text[0] != '+' && text[0] != '-') || maxChanges < 1)
        return false;
    bool enable = text[0] == '+';
    int count = 0;
    int nextParam = 0;
    for (const char* p = text + 1; *p; ++p) {
        if (*p == '+' || *p == '-') {
            enable = *p == '+';
            continue;
        }
        for (const tModeLetter& letter : kModeLetters) {
            if (letter.letter != *p)
                continue;
            const char* param = nullptr;
            // When the parameters have run out the change is kept with a null param, so readers of
            // the list have to test it.
            if (letter.takesParam && nextParam < numParams)
                param = params[nextParam++];
            // One slot stays free for MODE_END. Changes beyond the room are dropped, but their
            // parameters have been taken already, so the walk stays in step.
            if (count < maxChanges - 1)
                changes[count++] = ciModeChange{letter.mode, enable ? CHATTrue : CHATFalse, param};
            break;
        }
    }
    changes[count] = ciModeChange{MODE_END, CHATFalse, nullptr};
    return true;
}

// Touches just the fields named in the list and leaves the others as they were. Ban, key, op,
// voice and the remaining modes have no case here; hMODE handles key, op and voice itself. The
// list must end with MODE_END.
void ciApplyChangesToMode(CHATChannelMode* mode, const ciModeChange* changes)
{
    for (const ciModeChange* change = changes; change->mode != MODE_END; ++change) {
        switch (change->mode) {
        case MODE_INVITE_ONLY: mode->InviteOnly = change->enable; break;
        case MODE_PRIVATE: mode->Private = change->enable; break;
        case MODE_SECRET: mode->Secret = change->enable; break;
        case MODE_MODERATED: mode->Moderated = change->enable; break;
        case MODE_NO_EXTERNAL_MESSAGES: mode->NoExternalMessages = change->enable; break;
        case MODE_ONLY_OPS_CHANGE_TOPIC: mode->OnlyOpsChangeTopic = change->enable; break;
        // "+l" with "20" gives 20. Turning the limit off, or on without a number, gives 0, which
        // ciModeText writes as no limit.
        case MODE_LIMIT: mode->Limit = change->enable && change->param ? std::atoi(change->param) : 0; break;
        default: break;
        }
    }
}

// Writes every flag with its sign, so the text states the whole mode and not a difference.
// Invite-only with a limit of 10 and nothing else set gives "+i-p-s-m-n-t+l 10".
void ciModeText(const CHATChannelMode* mode, char out[64])
{
    std::snprintf(out, 64, "%ci%cp%cs%cm%cn%ct%cl", mode->InviteOnly ? '+' : '-', mode->Private ? '+' : '-',
                  mode->Secret ? '+' : '-', mode->Moderated ? '+' : '-', mode->NoExternalMessages ? '+' : '-',
                  mode->OnlyOpsChangeTopic ? '+' : '-', mode->Limit > 0 ? '+' : '-');
    if (mode->Limit > 0) {
        const size_t length = std::strlen(out);
        std::snprintf(out + length, 64 - length, " %d", static_cast<int>(mode->Limit));
    }
}

// ---- Handlers ----

namespace {

// One entry is taken by MODE_END, so a line can bring up to 127 changes.
constexpr int kMaxModeChanges = 128;

char** P(ciServerMessage* m) { return m->params; }
bool own(ciConnection* chat, const char* nick) { return same(nick, chat->nick); }

// Reports a departure to the channel's user, followed by the notice that the user list changed.
// Nothing is queued before the join callback has been called, so the user hears of no departures
// from a channel whose join has not been reported. The callers remove the nick from the table
// first.
void queueParted(ciConnection* chat, const char* channel, const char* nick, int why, const char* reason,
                 const char* kicker)
{
    chatChannelCallbacks* callbacks = ciGetChannelCallbacks(chat, channel);
    if (!callbacks || !ciWasJoinCallbackCalled(chat, channel))
        return;
    if (callbacks->userParted) {
        ciCallbackUserPartedParams params{const_cast<char*>(channel), const_cast<char*>(nick), why,
                                          const_cast<char*>(reason), const_cast<char*>(kicker)};
        ciAddCallback(chat, CALLBACK_USER_PARTED, callbacks->userParted, params, callbacks->param, 0, channel);
    }
    if (callbacks->userListUpdated) {
        ciCallbackUserListUpdatedParams params{const_cast<char*>(channel)};
        ciAddCallback(chat, CALLBACK_USER_LIST_UPDATED, callbacks->userListUpdated, params, callbacks->param, 0,
                      channel);
    }
}

// Shared by the four message commands, which differ in the type they report and in whether framed
// texts are unpacked. The text is edited in place inside the message.
void handleMessage(ciConnection* chat, ciServerMessage* m, int type, bool ctcp)
{
    if (m->numParams != 2)
        return;
    const char* target = P(m)[0];
    char* text = P(m)[1];
    const size_t length = std::strlen(text);
    // A framed text starts and ends with byte 1 and has a letter second. A framed "ACTION waves"
    // is reported as CHAT_ACTION with the text "waves"; other framed commands with an argument are
    // dropped. The cast keeps negative char values away from isalpha.
    if (ctcp && length >= 2 && text[0] == 1 && std::isalpha(static_cast<unsigned char>(text[1])) &&
        text[length - 1] == 1) {
        text[length - 1] = '\0';
        char* blank = std::strchr(text, ' ');
        if (blank) {
            *blank = '\0';
            if (std::strcmp(text + 1, "ACTION") != 0)
                return;
            type = CHAT_ACTION;
            text = blank + 1;
        }
    }
    // A target other than the own nick is taken to be a channel. If that channel is unknown there
    // are no callbacks, and the message is dropped.
    if (!own(chat, target)) {
        chatChannelCallbacks* callbacks = ciGetChannelCallbacks(chat, target);
        if (callbacks && callbacks->channelMessage) {
            ciCallbackChannelMessageParams params{const_cast<char*>(target), m->nick, text, type};
            ciAddCallback(chat, CALLBACK_CHANNEL_MESSAGE, callbacks->channelMessage, params, callbacks->param, 0,
                          target);
        }
        return;
    }
    if (chat->globalCallbacks.privateMessage) {
        ciCallbackPrivateMessageParams params{m->nick, text, type};
        ciAddCallback(chat, CALLBACK_PRIVATE_MESSAGE, chat->globalCallbacks.privateMessage, params,
                      chat->globalCallbacks.param, 0, nullptr);
    }
}

// Only PRIVMSG looks for framed texts; the other three pass the text on as it came.
void hPRIVMSG(ciConnection* chat, ciServerMessage* m) { handleMessage(chat, m, CHAT_MESSAGE, true); }
void hNOTICE(ciConnection* chat, ciServerMessage* m) { handleMessage(chat, m, CHAT_NOTICE, false); }
void hUTM(ciConnection* chat, ciServerMessage* m) { handleMessage(chat, m, CHAT_UTM, false); }
void hATM(ciConnection* chat, ciServerMessage* m) { handleMessage(chat, m, CHAT_ATM, false); }

void hPING(ciConnection* chat, ciServerMessage* m)
{
    ciSocketSendf(&chat->chatSocket, "PONG %s", m->param ? m->param : "");
}

void hNICK(ciConnection* chat, ciServerMessage* m)
{
    if (m->numParams != 1 || !m->nick)
        return;
    // The message still holds the old nick, so the table below can be updated by it even after the
    // own nick has been replaced.
    if (own(chat, m->nick))
        std::snprintf(chat->nick, sizeof chat->nick, "%s", P(m)[0]);
    ciUserChangedNick(chat, m->nick, P(m)[0]);
}

// Covers two events. Another user's join adds them to the table and is reported; the own join
// turns a pending request into a joined channel.
void hJOIN(ciConnection* chat, ciServerMessage* m)
{
    if (m->numParams != 1 || !m->nick)
        return;
    const char* channel = P(m)[0];
    const char* nick = m->nick;
    int mode = 0;
    // A leading sign on the nick gives its rank and must come off before the nick is compared or
    // stored: "@bob" is bob with CHAT_OP.
    if (*nick == '@' || *nick == '+') {
        mode = *nick == '@' ? CHAT_OP : CHAT_VOICE;
        ++nick;
    }
    if (std::strcmp(nick, chat->nick) != 0) {
        if (!ciInChannel(chat, channel))
            return;
        ciUserEnteredChannel(chat, nick, channel, mode, m->user, m->host);
        chatChannelCallbacks* callbacks = ciGetChannelCallbacks(chat, channel);
        // The table is already updated at this point, so a join that is too early to report is
        // still counted.
        if (!callbacks || !ciWasJoinCallbackCalled(chat, channel))
            return;
        if (callbacks->userJoined) {
            ciCallbackUserJoinedParams params{const_cast<char*>(channel), const_cast<char*>(nick), mode};
            ciAddCallback(chat, CALLBACK_USER_JOINED, callbacks->userJoined, params, callbacks->param, 0, channel);
        }
        if (callbacks->userListUpdated) {
            ciCallbackUserListUpdatedParams params{const_cast<char*>(channel)};
            ciAddCallback(chat, CALLBACK_USER_LIST_UPDATED, callbacks->userListUpdated, params, callbacks->param, 0,
                          channel);
        }
        return;
    }
    // The own join counts only if the channel was marked as being entered and its request is still
    // pending; otherwise the line is ignored.
    if (!ciIsEnteringChannel(chat, channel))
        return;
    const ciFilterMatch match{TYPE_JOIN, channel, nullptr};
    ciServerMessageFilter* filter = ciFindFilter(chat, 1, &match);
    if (!filter)
        return;
    auto* data = static_cast<JOINData*>(filter->data);
    // The request stays in the list after this. It ends in h366, once the names of the users have
    // arrived.
    ciChannelEntered(chat, channel, &data->callbacks);
    ciSetChannelPassword(chat, channel, data->password);
    // The answer comes as 324 and gives the channel its first known mode.
    ciSocketSendf(&chat->chatSocket, "MODE %s", channel);
}

// The own departure is ignored here; only other users are taken out and reported.
void hPART(ciConnection* chat, ciServerMessage* m)
{
    if (m->numParams < 1 || !m->nick || own(chat, m->nick))
        return;
    const char* channel = P(m)[0];
    ciUserLeftChannel(chat, m->nick, channel);
    queueParted(chat, channel, m->nick, CHAT_LEFT, m->numParams > 1 ? P(m)[1] : "", nullptr);
}

// The kicked nick is the second parameter, while the message's own nick is the one who kicked. The
// reason may be absent and is then empty.
void hKICK(ciConnection* chat, ciServerMessage* m)
{
    if (m->numParams != 2 && m->numParams != 3)
        return;
    const char* channel = P(m)[0];
    const char* kicked = P(m)[1];
    const char* reason = m->numParams == 3 ? P(m)[2] : "";
    ciUserLeftChannel(chat, kicked, channel);
    chatChannelCallbacks* callbacks = ciGetChannelCallbacks(chat, channel);
    if (!callbacks)
        return;
    if (own(chat, kicked)) {
        // This has to come before ciChannelLeft, because the callbacks were looked up from the
        // channel that the call drops.
        if (callbacks->kicked) {
            ciCallbackKickedParams params{const_cast<char*>(channel), m->nick, const_cast<char*>(reason)};
            ciAddCallback(chat, CALLBACK_KICKED, callbacks->kicked, params, callbacks->param, 0, nullptr);
        }
        ciChannelLeft(chat, channel);
        return;
    }
    queueParted(chat, channel, kicked, CHAT_KICKED, reason, m->nick);
}

// Carries the cause and the text through the untyped parameter of ciUserEnumChannels to quitOne.
struct tQuit {
    int why;
    const char* reason;
};

// Runs for each channel the user is found in, so one QUIT or KILL line can give several
// departures. It removes the user from a channel's table while the enumeration is still going on.
void quitOne(ciConnection* chat, const char* user, const char* channel, void* data)
{
    auto* quit = static_cast<tQuit*>(data);
    ciUserLeftChannel(chat, user, channel);
    queueParted(chat, channel, user, quit->why, quit->reason, nullptr);
}

void hQUIT(ciConnection* chat, ciServerMessage* m)
{
    if (m->numParams != 1 || !m->nick)
        return;
    tQuit quit{CHAT_QUIT, P(m)[0]};
    ciUserEnumChannels(chat, m->nick, quitOne, &quit);
}

// The victim is the first parameter here, not the sender as with QUIT, and the reason is the
// second.
void hKILL(ciConnection* chat, ciServerMessage* m)
{
    if (m->numParams != 2)
        return;
    tQuit quit{CHAT_KILLED, P(m)[1]};
    ciUserEnumChannels(chat, P(m)[0], quitOne, &quit);
}

// Unlike queueParted this does not wait for the join callback, so a topic sent while the channel
// is being entered is reported as well.
void queueTopic(ciConnection* chat, const char* channel, const char* topic)
{
    chatChannelCallbacks* callbacks = ciGetChannelCallbacks(chat, channel);
    if (!callbacks || !callbacks->topicChanged)
        return;
    ciCallbackTopicChangedParams params{const_cast<char*>(channel), const_cast<char*>(topic)};
    ciAddCallback(chat, CALLBACK_TOPIC_CHANGED, callbacks->topicChanged, params, callbacks->param, 0, channel);
}

void hTOPIC(ciConnection* chat, ciServerMessage* m)
{
    if (m->numParams != 2)
        return;
    ciSetChannelTopic(chat, P(m)[0], P(m)[1]);
    queueTopic(chat, P(m)[0], P(m)[1]);
}

void hMODE(ciConnection* chat, ciServerMessage* m)
{
    if (m->numParams < 2)
        return;
    const char* channel = P(m)[0];
    // A mode line can also name a nick as its target; whatever is not a joined channel is left
    // alone.
    if (!ciInChannel(chat, channel))
        return;
    ciModeChange changes[kMaxModeChanges];
    if (!ciParseMode(P(m)[1], P(m) + 2, m->numParams - 2, changes, kMaxModeChanges))
        return;
    // Key, op and voice are not part of the channel mode structure. The key goes to the channel's
    // password, and op and voice go to the user's entry in the table.
    for (const ciModeChange* change = changes; change->mode != MODE_END; ++change) {
        if (change->mode == MODE_KEY)
            ciSetChannelPassword(chat, channel, change->enable ? change->param : "");
        else if ((change->mode == MODE_OP || change->mode == MODE_VOICE) && change->param)
            ciUserChangedMode(chat, change->param, channel, change->mode == MODE_OP ? CHAT_OP : CHAT_VOICE,
                              change->enable);
    }
    CHATChannelMode mode;
    // Changes need a known mode to apply to. Until h324 has stored the first one there is nothing
    // to change, and that reply brings the full mode anyway.
    if (ciGetChannelMode(chat, channel, &mode)) {
        ciApplyChangesToMode(&mode, changes);
        ciSetChannelMode(chat, channel, &mode);
    }
}

void hERROR(ciConnection* chat, ciServerMessage* m)
{
    if (m->numParams != 1)
        return;
    // While connecting, an error means that the attempt failed and is reported through the
    // connection's own result. Later it means a lost connection, and the disconnected flag lets
    // that be reported only once.
    if (chat->connecting) {
        ciConnectDone(chat, CHATFalse);
        return;
    }
    if (chat->disconnected)
        return;
    chat->connected = CHATFalse;
    chat->connecting = CHATFalse;
    chat->disconnected = CHATTrue;
    if (chat->globalCallbacks.disconnected) {
        ciCallbackDisconnectedParams params{P(m)[0]};
        ciAddCallback(chat, CALLBACK_DISCONNECTED, chat->globalCallbacks.disconnected, params,
                      chat->globalCallbacks.param, 0, nullptr);
    }
}

void hINVITE(ciConnection* chat, ciServerMessage* m)
{
    if (m->numParams != 2 || !chat->globalCallbacks.invited)
        return;
    // The channel is the second parameter; the first one is not used.
    ciCallbackInvitedParams params{P(m)[1], m->nick};
    ciAddCallback(chat, CALLBACK_INVITED, chat->globalCallbacks.invited, params, chat->globalCallbacks.param, 0,
                  nullptr);
}

// Finds who is waiting for a list of names: a join of that channel, a names request for it, or a
// names request without a channel. If several wait, the oldest gets the line. A null channel
// matches only a request without one.
ciServerMessageFilter* namesRequest(ciConnection* chat, const char* channel)
{
    if (!channel) {
        const ciFilterMatch match{TYPE_NAMES, nullptr, nullptr};
        return ciFindFilter(chat, 1, &match);
    }
    const ciFilterMatch matches[] = {{TYPE_JOIN, channel, nullptr}, {TYPE_NAMES, channel, nullptr},
                                     {TYPE_NAMES, nullptr, nullptr}};
    return ciFindFilter(chat, 3, matches);
}

// One answer may span many lines, each with a blank-separated list of nicks. For a join the nicks
// go straight into the channel's table; for a names request they are gathered in its data until
// h366.
void h353(ciConnection* chat, ciServerMessage* m)
{
    if (m->numParams != 4)
        return;
    const char* channel = P(m)[2];
    ciServerMessageFilter* filter = namesRequest(chat, channel);
    if (!filter)
        return;
    char* p = P(m)[3];
    while (*p) {
        while (*p == ' ')
            ++p;
        char* word = p;
        while (*p && *p != ' ')
            ++p;
        // Reached when only blanks were left at the end of the line.
        if (p == word)
            break;
        // The word is closed in place, and the saved character is put back at the end of the
        // round. Without that the loop would take the first nick for the end of the line.
        const char end = *p;
        *p = '\0';
        int mode = 0;
        if (*word == '@' || *word == '+') {
            mode = *word == '@' ? CHAT_OP : CHAT_VOICE;
            ++word;
        }
        if (filter->type == TYPE_JOIN) {
            ciUserEnteredChannel(chat, word, channel, mode, nullptr, nullptr);
        } else if (*word) {
            auto* data = static_cast<NAMESData*>(filter->data);
            // Both arrays grow in steps of 100: the first nick makes room for 100, the 101st for
            // 200.
            bool room = data->numUsers < data->len;
            if (!room) {
                const int len = data->len + 100;
                void* users = NetRuntimeOnlineKitRealloc(data->users, static_cast<unsigned int>(sizeof(char*) * len));
                if (users)
                    data->users = static_cast<char**>(users);
                void* modes = users ? NetRuntimeOnlineKitRealloc(data->modes, static_cast<unsigned int>(sizeof(int) * len))
                                    : nullptr;
                // The capacity rises only when both arrays have grown. If just the users array
                // did, it merely has more room than len says. A nick that finds no room or cannot
                // be copied is left out.
                if (modes) {
                    data->modes = static_cast<int*>(modes);
                    data->len = len;
                    room = true;
                }
            }
            char* copy = room ? goastrdup(word) : nullptr;
            if (copy) {
                data->users[data->numUsers] = copy;
                data->modes[data->numUsers] = mode;
                ++data->numUsers;
            }
        }
        *p = end;
    }
}

void h366(ciConnection* chat, ciServerMessage* m)
{
    if (m->numParams != 3)
        return;
    // A "*" in place of the channel closes a request for the names of all channels.
    const char* channel = std::strcmp(P(m)[1], "*") == 0 ? nullptr : P(m)[1];
    ciServerMessageFilter* filter = namesRequest(chat, channel);
    if (!filter)
        return;
    if (filter->type == TYPE_JOIN) {
        // With no callback to wait for, the join is marked as reported at once. Otherwise later
        // joins and departures in this channel would stay unreported.
        if (!filter->callback)
            ciJoinCallbackCalled(chat, channel);
        ciCallbackEnterChannelParams result{CHATTrue, CHATEnterSuccess, const_cast<char*>(channel)};
        ciFinishFilter(chat, filter, &result);
        return;
    }
    // The result borrows the gathered arrays; ciFinishFilter frees them, so they must not be used
    // after it.
    auto* data = static_cast<NAMESData*>(filter->data);
    ciCallbackEnumUsersParams result{CHATTrue, const_cast<char*>(channel), data->numUsers, data->users, data->modes};
    ciFinishFilter(chat, filter, &result);
}

void h332(ciConnection* chat, ciServerMessage* m)
{
    if (m->numParams != 3)
        return;
    ciSetChannelTopic(chat, P(m)[1], P(m)[2]);
    queueTopic(chat, P(m)[1], P(m)[2]);
}

// Sent for a channel without a topic, which is reported as an empty text.
void h331(ciConnection* chat, ciServerMessage* m)
{
    if (m->numParams < 2)
        return;
    queueTopic(chat, P(m)[1], "");
}

void h352(ciConnection* chat, ciServerMessage* m)
{
    if (m->numParams != 8)
        return;
    // The nick is parameter 5, the user name 2 and the host 3.
    ciSetUserBasicInfo(chat, P(m)[5], P(m)[2], P(m)[3]);
}

void h302(ciConnection* chat, ciServerMessage* m)
{
    // Only the connection sequence asks; a stray answer must not register twice.
    // The service sends the text alone; a server that puts a target before
    // it is read the same way.
    if (m->numParams < 1 || m->numParams > 2 || !chat->connecting || chat->connected)
        return;
    // The host is what follows the last "@", as in "bob=+bob@host", so an earlier "@" in the text
    // does no harm.
    const char* at = std::strrchr(P(m)[m->numParams - 1], '@');
    if (at && chat->fillInUserCallback) {
        char user[128] = "";
        const uint32_t address = sceEENetInetAddr(at + 1);
        // The callback runs directly here and not through the queue; the raised depth marks that
        // for the time of the call.
        ++chat->callbackDepth;
        chat->fillInUserCallback(chat, address, user, chat->connectParam);
        --chat->callbackDepth;
        // The callback may fill the whole buffer, so the last byte is closed before the text is
        // read.
        user[sizeof user - 1] = '\0';
        std::snprintf(chat->user, sizeof chat->user, "%s", user);
    }
    // Registration goes on even when no address was found or there is no callback to fill in the
    // user.
    ciSendNickAndUser(chat);
}

ciServerMessageFilter* listRequest(ciConnection* chat)
{
    const ciFilterMatch match{TYPE_LIST, nullptr, nullptr};
    return ciFindFilter(chat, 1, &match);
}

// The start of the list carries nothing to store. The lookup matters for its side effect, which is
// to push the request's deadline back.
void h321(ciConnection* chat, ciServerMessage*) { listRequest(chat); }

void h322(ciConnection* chat, ciServerMessage* m)
{
    if (m->numParams != 4)
        return;
    ciServerMessageFilter* filter = listRequest(chat);
    if (!filter || !filter->callback)
        return;
    auto* data = static_cast<LISTData*>(filter->data);
    const int numUsers = std::atoi(P(m)[2]);
    // The index is the number of channels stored so far, so the first one is reported as 0.
    ciCallbackEnumChannelsEachParams each{CHATTrue, data->numChannels, P(m)[1], P(m)[3], numUsers};
    ciAddCallback_(chat, CALLBACK_ENUM_CHANNELS_EACH, filter->callback, &each, filter->param, filter->ID, nullptr,
                   sizeof each);
    // Either all three lists grow or none.
    const int n = data->numChannels;
    if (!appendInt(data->numUsers, n, numUsers))
        return;
    if (!appendText(data->channels, n, P(m)[1])) {
        return;
    }
    if (!appendText(data->topics, n, P(m)[3])) {
        NetRuntimeOnlineKitFree(data->channels[n]);
        return;
    }
    // Only this step makes entry n count. After a failed append the number stays, and the next
    // channel writes over slot n.
    data->numChannels = n + 1;
}

// Ends the list. The result points at the arrays in the request's data, which ciFinishFilter frees
// after queuing the callback.
void h323(ciConnection* chat, ciServerMessage*)
{
    ciServerMessageFilter* filter = listRequest(chat);
    if (!filter)
        return;
    auto* data = static_cast<LISTData*>(filter->data);
    ciCallbackEnumChannelsAllParams result{CHATTrue, data->numChannels, data->channels, data->topics, data->numUsers};
    ciFinishFilter(chat, filter, &result);
}

void h324(ciConnection* chat, ciServerMessage* m)
{
    if (m->numParams < 3)
        return;
    const char* channel = P(m)[1];
    ciModeChange changes[kMaxModeChanges];
    if (!ciParseMode(P(m)[2], P(m) + 3, m->numParams - 3, changes, kMaxModeChanges))
        return;
    // The reply states the modes that are set, so it is applied to a cleared mode and not to an
    // older one.
    CHATChannelMode mode{};
    ciApplyChangesToMode(&mode, changes);
    CHATChannelMode known;
    // Only the first reply for a joined channel is taken. Once a mode is known, hMODE keeps it
    // current; the copy in known serves just to test that.
    if (!ciInChannel(chat, channel) || ciGetChannelMode(chat, channel, &known))
        return;
    ciSetChannelMode(chat, channel, &mode);
    chatChannelCallbacks* callbacks = ciGetChannelCallbacks(chat, channel);
    if (callbacks && callbacks->channelModeChanged) {
        ciCallbackChannelModeChangedParams params{const_cast<char*>(channel), &mode};
        ciAddCallback(chat, CALLBACK_CHANNEL_MODE_CHANGED, callbacks->channelModeChanged, params, callbacks->param, 0,
                      channel);
    }
}

void h001(ciConnection* chat, ciServerMessage* m)
{
    if (m->numParams != 2 || !chat->connecting || chat->connected)
        return;
    // The nick in the welcome line is the one the server registered, and it replaces the own copy
    // if they differ by more than case. Later lines are compared with this copy.
    if (!same(P(m)[0], chat->nick))
        std::snprintf(chat->nick, sizeof chat->nick, "%s", P(m)[0]);
    chat->connected = CHATTrue;
    ciConnectDone(chat, CHATTrue);
}

// A value: a backslash, then up to the next backslash or the end. The
// cursor moves past it; false (and nothing consumed) when none begins here.
bool parseValue(const char*& cursor, const char*& start, size_t& length)
{
    if (*cursor != '\\')
        return false;
    start = ++cursor;
    while (*cursor && *cursor != '\\')
        ++cursor;
    // Two backslashes in a row give a length of 0, which is a present but empty value and not a
    // missing one.
    length = static_cast<size_t>(cursor - start);
    return true;
}

// The value inside the line ends at a backslash or at the end, not always at a terminator, so the
// copy adds its own.
char* valueCopy(const char* start, size_t length)
{
    char* copy = static_cast<char*>(NetRuntimeOnlineKitMalloc(static_cast<unsigned int>(length + 1)));
    if (copy) {
        std::memcpy(copy, start, length);
        copy[length] = '\0';
    }
    return copy;
}

// Values read for the keys, in order; a missing one is empty or null.
char** readValues(const char*& cursor, int num, bool missingEmpty)
{
    // Null means that there were no keys or that memory ran out, and callers must be able to tell
    // the two apart by num.
    if (num <= 0)
        return nullptr;
    auto** values = static_cast<char**>(zeroed(sizeof(char*) * static_cast<size_t>(num)));
    if (!values)
        return nullptr;
    for (int i = 0; i < num; ++i) {
        const char* start = nullptr;
        size_t length = 0;
        // Position alone ties a value to its key. For keys a, b, c the text "\1\\3" gives "1", an
        // empty text and "3". For "\1" the last two are missing, because the cursor stays at the
        // end.
        if (parseValue(cursor, start, length))
            values[i] = valueCopy(start, length);
        else if (missingEmpty)
            values[i] = goastrdup("");
    }
    return values;
}

// Key/value pairs after the values, each key added to the request's list;
// at most MAX_BROADCAST_PAIRS a request.
void readPairs(const char*& cursor, char**& keys, int& num, char**& values, int& numPairs)
{
    while (numPairs < MAX_BROADCAST_PAIRS) {
        const char* keyStart = nullptr;
        size_t keyLength = 0;
        const char* valueStart = nullptr;
        size_t valueLength = 0;
        // Reading goes on a second cursor, and the real one moves only after a whole pair is
        // stored. A key without a value therefore ends the loop and is not consumed.
        const char* at = cursor;
        if (!parseValue(at, keyStart, keyLength) || !parseValue(at, valueStart, valueLength))
            return;
        char* key = valueCopy(keyStart, keyLength);
        char* value = valueCopy(valueStart, valueLength);
        void* grownKeys = key && value ? NetRuntimeOnlineKitRealloc(keys, static_cast<unsigned int>(sizeof(char*) * (num + 1)))
                                       : nullptr;
        // The grown block replaces the old one even if the values cannot grow, because the old
        // pointer may no longer be valid. num is unchanged then, so the extra slot is never read.
        if (grownKeys)
            keys = static_cast<char**>(grownKeys);
        void* grownValues =
            grownKeys ? NetRuntimeOnlineKitRealloc(values, static_cast<unsigned int>(sizeof(char*) * (num + 1))) : nullptr;
        if (!grownValues) {
            NetRuntimeOnlineKitFree(key);
            NetRuntimeOnlineKitFree(value);
            return;
        }
        values = static_cast<char**>(grownValues);
        // Both arrays use the same index, so values[i] always belongs to keys[i]. This requires
        // that values already covers the first num keys on entry.
        keys[num] = key;
        values[num] = value;
        ++num;
        ++numPairs;
        cursor = at;
    }
}

ciServerMessageFilter* keyRequest(ciConnection* chat, int type, const char* cookie)
{
    const ciFilterMatch match{type, cookie, nullptr};
    return ciFindFilter(chat, 1, &match);
}

// Parameter 1 is the user, 2 the cookie and 3 the values. A missing value is reported as an empty
// text here, not as null.
void h700(ciConnection* chat, ciServerMessage* m)
{
    if (m->numParams != 4)
        return;
    ciServerMessageFilter* filter = keyRequest(chat, TYPE_GETKEY, P(m)[2]);
    if (!filter)
        return;
    auto* data = static_cast<GETKEYData*>(filter->data);
    const char* cursor = P(m)[3];
    char** values = readValues(cursor, data->num, true);
    ciCallbackGetGlobalKeysParams result{CHATTrue, P(m)[1], data->num, data->keys, values};
    // A request for a channel gets one such line per user, so each is queued on its own and the
    // request stays open until h701. A request for a single user ends with this line.
    if (data->channel) {
        if (filter->callback)
            ciAddCallback_(chat, CALLBACK_GET_GLOBAL_KEYS, filter->callback, &result, filter->param, filter->ID,
                           nullptr, sizeof result);
    } else {
        ciFinishFilter(chat, filter, &result);
    }
    // The count is read from result because ciFinishFilter may have freed data by now. The values
    // belong to this function, not to the request.
    freeTexts(values, result.num);
}

// Closes a request with many replies. The missing user and values tell the callback that this is
// the end.
void h701(ciConnection* chat, ciServerMessage* m)
{
    if (m->numParams != 4)
        return;
    ciServerMessageFilter* filter = keyRequest(chat, TYPE_GETKEY, P(m)[2]);
    if (!filter)
        return;
    auto* data = static_cast<GETKEYData*>(filter->data);
    ciCallbackGetGlobalKeysParams result{CHATTrue, nullptr, data->num, data->keys, nullptr};
    ciFinishFilter(chat, filter, &result);
}

// Reports changed broadcast keys, which arrive unasked and so have no request. A text of
// "\b_score\10\b_team\2" gives two callbacks: b_score with "10" and b_team with "2". The nick is
// null when the key belongs to the channel itself, as h704 passes it.
void broadcastKeys(ciConnection* chat, const char* channel, const char* nick, const char* text)
{
    chatChannelCallbacks* callbacks = ciGetChannelCallbacks(chat, channel);
    if (!callbacks || !callbacks->broadcastKeyChanged || !*text)
        return;
    const char* p = text;
    while (*p) {
        // Jumps over anything in front of the next "b_", so the separating backslash needs no
        // handling of its own.
        const char* key = std::strstr(p, "b_");
        if (!key)
            return;
        const char* keyEnd = std::strchr(key, '\\');
        if (!keyEnd)
            return;
        const char* value = keyEnd + 1;
        const char* valueEnd = value;
        while (*valueEnd && *valueEnd != '\\')
            ++valueEnd;
        char* keyCopy = valueCopy(key, static_cast<size_t>(keyEnd - key));
        char* valueText = valueCopy(value, static_cast<size_t>(valueEnd - value));
        if (keyCopy && valueText) {
            ciCallbackBroadcastKeyChangedParams params{const_cast<char*>(channel), const_cast<char*>(nick), keyCopy,
                                                       valueText};
            ciAddCallback(chat, CALLBACK_BROADCAST_KEY_CHANGED, callbacks->broadcastKeyChanged, params,
                          callbacks->param, 0, channel);
        }
        NetRuntimeOnlineKitFree(keyCopy);
        NetRuntimeOnlineKitFree(valueText);
        p = valueEnd;
    }
}

// Parameter 3 is either the cookie of a request or "BCAST" for an unasked change; 1 is the
// channel, 2 the user and 4 the text.
void h702(ciConnection* chat, ciServerMessage* m)
{
    if (m->numParams != 5)
        return;
    if (std::strcmp(P(m)[3], "BCAST") == 0) {
        broadcastKeys(chat, P(m)[1], P(m)[2], P(m)[4]);
        return;
    }
    ciServerMessageFilter* filter = keyRequest(chat, TYPE_GETCKEY, P(m)[3]);
    if (!filter)
        return;
    auto* data = static_cast<GETCKEYData*>(filter->data);
    const char* cursor = P(m)[4];
    char** values = readValues(cursor, data->num, false);
    int num = data->num;
    // If keys were asked for but their values could not be allocated, the pairs must not be read:
    // a new values array would have unset slots in front of them.
    if (data->allBroadcastKeys && (values || num == 0))
        readPairs(cursor, data->keys, num, values, data->numPairs);
    // The key list may have grown, and freeData goes by this count, so it has to be written back
    // before the request is finished.
    data->num = num;
    ciCallbackGetChannelKeysParams result{CHATTrue, P(m)[1], P(m)[2], num, data->keys, values};
    if (data->channel) {
        if (filter->callback)
            ciAddCallback_(chat, CALLBACK_GET_CHANNEL_KEYS, filter->callback, &result, filter->param, filter->ID,
                           nullptr, sizeof result);
    } else {
        ciFinishFilter(chat, filter, &result);
    }
    // Freed by the local count, since data may be gone after ciFinishFilter.
    freeTexts(values, num);
}

// Ends a request that covered the users of a channel; the null user and values mark the end for
// the callback.
void h703(ciConnection* chat, ciServerMessage* m)
{
    if (m->numParams != 4)
        return;
    ciServerMessageFilter* filter = keyRequest(chat, TYPE_GETCKEY, P(m)[2]);
    if (!filter)
        return;
    auto* data = static_cast<GETCKEYData*>(filter->data);
    ciCallbackGetChannelKeysParams result{CHATTrue, P(m)[1], nullptr, data->num, data->keys, nullptr};
    ciFinishFilter(chat, filter, &result);
}

// Like h702 but for the keys of the channel itself, so there is no user, and one reply ends the
// request.
void h704(ciConnection* chat, ciServerMessage* m)
{
    if (m->numParams != 4)
        return;
    if (std::strcmp(P(m)[2], "BCAST") == 0) {
        broadcastKeys(chat, P(m)[1], nullptr, P(m)[3]);
        return;
    }
    ciServerMessageFilter* filter = keyRequest(chat, TYPE_GETCHANKEY, P(m)[2]);
    if (!filter)
        return;
    auto* data = static_cast<GETCHANKEYData*>(filter->data);
    const char* cursor = P(m)[3];
    char** values = nullptr;
    int num = data->num;
    // With no named keys the whole text is read as pairs, whether or not allBroadcastKeys is set.
    // Otherwise the values come first by position and the pairs follow them.
    if (num == 0) {
        readPairs(cursor, data->keys, num, values, data->numPairs);
    } else {
        values = readValues(cursor, num, false);
        if (data->allBroadcastKeys && values)
            readPairs(cursor, data->keys, num, values, data->numPairs);
    }
    data->num = num;
    ciCallbackGetChannelKeysParams result{CHATTrue, P(m)[1], nullptr, num, data->keys, values};
    ciFinishFilter(chat, filter, &result);
    freeTexts(values, num);
}

void h705(ciConnection* chat, ciServerMessage* m)
{
    // Only a connection that asked with CRYPT, and only once: a second
    // challenge would rekey a live link.
    if (m->numParams != 3 || !chat->secretKey[0] || chat->chatSocket.secure || !chat->connecting)
        return;
    const char* challenge1 = P(m)[1];
    const char* challenge2 = P(m)[2];
    // The lengths are taken before mixing, because XOR can turn a character into a zero byte and
    // strlen would then stop short.
    const int length1 = static_cast<int>(std::strlen(challenge1));
    const int length2 = static_cast<int>(std::strlen(challenge2));
    // No cipher state is ever keyed from an empty text.
    if (length1 == 0 || length2 == 0) {
        ciConnectDone(chat, CHATFalse);
        return;
    }
    char* mixed1 = goastrdup(challenge1);
    char* mixed2 = goastrdup(challenge2);
    if (mixed1 && mixed2) {
        gs_xcode_buf(mixed1, length1, chat->secretKey);
        gs_xcode_buf(mixed2, length2, chat->secretKey);
        // The first challenge keys what is sent and the second what is received; each direction
        // has its own state and runs on independently.
        gs_prepare_key(reinterpret_cast<unsigned char*>(mixed1), length1, &chat->chatSocket.outKey);
        gs_prepare_key(reinterpret_cast<unsigned char*>(mixed2), length2, &chat->chatSocket.inKey);
        // Set only once both states are ready, and before the next command is handed to the
        // socket. The answer to that command arrives as 302 and carries the registration on.
        chat->chatSocket.secure = CHATTrue;
        // What is left of the line is its end; a lone CR means its LF is
        // still on the way, in clear.
        const ciBuffer& input = chat->chatSocket.inputQueue;
        chat->chatSocket.clearLineFeedDue = input.length == 1 && input.buffer[0] == '\r' ? CHATTrue : CHATFalse;
        ciSocketSend(&chat->chatSocket, "USRIP");
    } else {
        ciConnectDone(chat, CHATFalse);
    }
    // The mixed texts are the key material, so they are wiped before the memory is given back.
    if (mixed1)
        std::memset(mixed1, 0, static_cast<size_t>(length1));
    if (mixed2)
        std::memset(mixed2, 0, static_cast<size_t>(length2));
    NetRuntimeOnlineKitFree(mixed1);
    NetRuntimeOnlineKitFree(mixed2);
}

// With a callback the attempt stays open and the user is told which nick was refused. Without one
// nobody could offer another nick, so the connection fails. After the connection is made the line
// is ignored.
void nickError(ciConnection* chat, int type)
{
    if (!chat->connecting || chat->connected)
        return;
    if (chat->nickErrorCallback) {
        ciCallbackNickErrorParams params{type, chat->nick};
        ciAddCallback(chat, CALLBACK_NICK_ERROR, chat->nickErrorCallback, params, chat->connectParam, 0, nullptr);
        return;
    }
    ciConnectDone(chat, CHATFalse);
}

void h433(ciConnection* chat, ciServerMessage* m)
{
    if (m->numParams == 3)
        nickError(chat, CHAT_IN_USE);
}
void h432(ciConnection* chat, ciServerMessage*) { nickError(chat, CHAT_INVALID); }

// Returns false when no join of that channel is pending, which lets h403 look for another request
// that the error may belong to.
bool joinFailed(ciConnection* chat, const char* channel, CHATEnterResult why)
{
    const ciFilterMatch match{TYPE_JOIN, channel, nullptr};
    ciServerMessageFilter* filter = ciFindFilter(chat, 1, &match);
    if (!filter)
        return false;
    // The channel is no longer on its way in.
    if (ciIsEnteringChannel(chat, channel) && !ciInChannel(chat, channel))
        ciChannelLeft(chat, channel);
    ciCallbackEnterChannelParams result{CHATFalse, why, const_cast<char*>(channel)};
    ciFinishFilter(chat, filter, &result);
    return true;
}

void h403(ciConnection* chat, ciServerMessage* m)
{
    if (m->numParams != 3)
        return;
    if (joinFailed(chat, P(m)[1], CHATBadChannelName))
        return;
    // An unknown channel may also be the answer to a request for the keys of a whole channel. Its
    // name is kept in the data, not as the request's name, so ciFindFilter cannot find it.
    for (ciServerMessageFilter* filter = chat->filterList; filter; filter = filter->pnext) {
        if (filter->type == TYPE_GETKEY && same(static_cast<GETKEYData*>(filter->data)->channel, P(m)[1])) {
            // The loop has to stop here, because the request it stands on has just been freed.
            ciFailFilter(chat, filter);
            return;
        }
    }
}

// Each error number gets its own instance in the table below, so the reason is fixed there and the
// message needs only its channel.
template <CHATEnterResult why>
void hJoinError(ciConnection* chat, ciServerMessage* m)
{
    if (m->numParams == 3)
        joinFailed(chat, P(m)[1], why);
}

}  // namespace

// The table is searched from the top and the first equal command wins, so a command listed twice
// would reach only its first handler.
const ciServerMessageType serverMessageTypes[] = {
    {"PRIVMSG", hPRIVMSG},
    {"NOTICE", hNOTICE},
    {"UTM", hUTM},
    {"ATM", hATM},
    {"PING", hPING},
    {"NICK", hNICK},
    {"JOIN", hJOIN},
    {"PART", hPART},
    {"KICK", hKICK},
    {"QUIT", hQUIT},
    {"KILL", hKILL},
    {"TOPIC", hTOPIC},
    {"MODE", hMODE},
    {"ERROR", hERROR},
    {"INVITE", hINVITE},
    {"353", h353},
    {"366", h366},
    {"332", h332},
    {"331", h331},
    {"352", h352},
    {"302", h302},
    {"321", h321},
    {"322", h322},
    {"323", h323},
    {"324", h324},
    {"001", h001},
    {"700", h700},
    {"701", h701},
    {"702", h702},
    {"703", h703},
    {"704", h704},
    {"705", h705},
    {"433", h433},
    {"403", h403},
    {"405", hJoinError<CHATTooManyChannels>},
    {"471", hJoinError<CHATChannelIsFull>},
    {"473", hJoinError<CHATInviteOnlyChannel>},
    {"474", hJoinError<CHATBannedFromChannel>},
    {"475", hJoinError<CHATBadChannelPassword>},
    {"476", hJoinError<CHATBadChannelMask>},
    {"432", h432},
};
const int numServerMessageTypes = static_cast<int>(sizeof serverMessageTypes / sizeof serverMessageTypes[0]);

// Commands are compared without regard to case. A message without a command, or with one that is
// not in the table, is ignored.
void ciHandleMessage(ciConnection* chat, ciServerMessage* message)
{
    if (!message->command)
        return;
    for (int i = 0; i < numServerMessageTypes; ++i) {
        if (_stricmp(message->command, serverMessageTypes[i].command) == 0) {
            serverMessageTypes[i].handler(chat, message);
            return;
        }
    }
}
