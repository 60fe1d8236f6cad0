/*
 * Keeps the connection's view of its channels: a list of names being entered, and a hash table of
 * entered channels whose records each own a nested table of users. ciInitChannels must succeed
 * before anything else here runs, and ciCleanupChannels releases both containers. A name goes on
 * the list in ciChannelEntering, becomes a record in ciChannelEntered and is dropped from either
 * place by ciChannelLeft. The other functions look a record up by name, ignoring case, and then
 * read or change it in place. Nick and mode changes are queued through ciAddCallback, while the
 * user listing calls its callback directly.
 */
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatChannel.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatCallbacks.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatMain.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"

namespace {

constexpr int kBuckets = 127;

void copyText(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text ? text : ""); }

// Rejecting a name that is too long, rather than letting copyText cut it, keeps a long name from
// matching a different record that equals its shortened form. A null name fails as well, so
// callers need no separate check.
bool nameFits(const char* name, int maximum) { return name && std::strlen(name) <= static_cast<size_t>(maximum); }

// Both records begin with their name.
int hashRecord(const void* element, int numBuckets) { return ciNameHash(static_cast<const char*>(element), numBuckets); }
// Must ignore case just as ciNameHash does: two names that compare equal have to land in the same
// bucket, or lookups would miss them.
int compareRecord(const void* a, const void* b)
{
    return _stricmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

// Releases what a record owns but not the record's own memory, which belongs to the table, or to
// the stack when ciChannelEntered fails to store it.
void freeChannel(void* element)
{
    auto* channel = static_cast<ciChatChannel*>(element);
    TableFree(channel->users);
    NetRuntimeOnlineKitFree(channel->password);
}

// The array stores char pointers, so element is the address of a slot and needs one dereference to
// reach the text.
void freeName(void* element) { NetRuntimeOnlineKitFree(*static_cast<char**>(element)); }
// The two arguments differ in kind: key is the searched text itself, while element is a slot
// holding a pointer to text.
int compareName(const void* key, const void* element)
{
    return _stricmp(static_cast<const char*>(key), *static_cast<char* const*>(element));
}

// Builds a throwaway key in which just the name is set; that is enough because hashing and
// comparing read nothing else. The result points into the table, so it must not be used after the
// channel is removed.
ciChatChannel* find(ciConnection* chat, const char* channel)
{
    if (!chat || !nameFits(channel, CI_MAX_CHANNEL_NAME))
        return nullptr;
    ciChatChannel key;
    copyText(key.name, sizeof key.name, channel);
    return static_cast<ciChatChannel*>(TableLookup(chat->channelTable, &key));
}

ciChatUser* findUser(ciChatChannel* channel, const char* nick)
{
    if (!channel || !nameFits(nick, CI_MAX_USER_NICK))
        return nullptr;
    ciChatUser key;
    copyText(key.name, sizeof key.name, nick);
    return static_cast<ciChatUser*>(TableLookup(channel->users, &key));
}

// TableMap takes a plain function and a void pointer, so a capturing lambda can't be passed
// directly; the local struct carries its address across. A return inside the lambda ends the work
// for that one channel, not the walk.
template <typename F>
void forEachChannel(ciConnection* chat, F each)
{
    struct tWalk {
        F* each;
        static bool step(void* element, void* data)
        {
            (*static_cast<tWalk*>(data)->each)(static_cast<ciChatChannel*>(element));
            return true;
        }
    } walk{&each};
    TableMap(chat->channelTable, tWalk::step, &walk);
}

template <typename F>
void forEachUser(ciChatChannel* channel, F each)
{
    struct tWalk {
        F* each;
        static bool step(void* element, void* data)
        {
            (*static_cast<tWalk*>(data)->each)(static_cast<ciChatUser*>(element));
            return true;
        }
    } walk{&each};
    TableMap(channel->users, tWalk::step, &walk);
}

}  // namespace

// Adds up the lower-case character codes and takes the remainder. With 127 buckets "ab" gives 97 +
// 98 = 195, so bucket 68, and "AB" gives the same. Letter order doesn't count, so "ba" collides
// with it and is told apart by compareRecord. A bucket count of zero or less yields 0 instead of a
// division by zero.
int ciNameHash(const char* name, int numBuckets)
{
    unsigned int sum = 0;
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char above 127 can become.
    for (const char* p = name; *p; ++p)
        sum += static_cast<unsigned int>(std::tolower(static_cast<unsigned char>(*p)));
    return numBuckets > 0 ? static_cast<int>(sum % static_cast<unsigned int>(numBuckets)) : 0;
}

CHATBool ciInitChannels(ciConnection* connection)
{
    connection->channelTable = TableNew(sizeof(ciChatChannel), kBuckets, hashRecord, compareRecord, freeChannel);
    if (!connection->channelTable)
        return CHATFalse;
    connection->enteringChannelList = ArrayNew(sizeof(char*), 8, freeName);
    // If the list can't be made, the table is undone too, so a failed start leaves no half-built
    // state behind.
    if (!connection->enteringChannelList) {
        TableFree(connection->channelTable);
        connection->channelTable = nullptr;
        return CHATFalse;
    }
    return CHATTrue;
}

void ciCleanupChannels(ciConnection* chat)
{
    // Freeing the table runs freeChannel on the records, which takes their user tables and
    // passwords along.
    TableFree(chat->channelTable);
    chat->channelTable = nullptr;
    ArrayFree(chat->enteringChannelList);
    chat->enteringChannelList = nullptr;
}

void ciChannelEntering(ciConnection* chat, const char* channel)
{
    if (!nameFits(channel, CI_MAX_CHANNEL_NAME))
        return;
    // On success the array owns the copy and releases it through freeName; if the append fails,
    // ownership stays here and the copy is freed at once.
    char* copy = goastrdup(channel);
    if (copy && !ArrayAppend(chat->enteringChannelList, &copy))
        NetRuntimeOnlineKitFree(copy);
}

CHATBool ciIsEnteringChannel(ciConnection* chat, const char* channel)
{
    if (!channel)
        return CHATFalse;
    return ArraySearch(chat->enteringChannelList, channel, compareName, 0) >= 0 ? CHATTrue : CHATFalse;
}

void ciChannelEntered(ciConnection* chat, const char* channel, const chatChannelCallbacks* callbacks)
{
    if (!nameFits(channel, CI_MAX_CHANNEL_NAME))
        return;
    // Zeroing the record means a new channel starts with an empty topic, no known mode and its
    // join callback not yet marked as called.
    ciChatChannel record{};
    copyText(record.name, sizeof record.name, channel);
    if (callbacks)
        record.callbacks = *callbacks;
    // User records get no free function because their texts are stored inline, so removing one
    // leaves nothing else to release.
    record.users = TableNew(sizeof(ciChatUser), kBuckets, hashRecord, compareRecord, nullptr);
    if (!record.users)
        return;
    record.password = goastrdup("");
    const int entering = ArraySearch(chat->enteringChannelList, channel, compareName, 0);
    if (entering >= 0)
        ArrayDeleteAt(chat->enteringChannelList, entering);
    // Once TableEnter succeeds the table owns the user table and password. Without a password
    // copy, or if the insert fails, they are released here and the channel is not recorded.
    if (!record.password || !TableEnter(chat->channelTable, &record))
        freeChannel(&record);
}

void ciChannelLeft(ciConnection* chat, const char* channel)
{
    if (!channel)
        return;
    // A name still on the entering list is just taken off it; the table is searched only when the
    // list has no such name.
    const int entering = ArraySearch(chat->enteringChannelList, channel, compareName, 0);
    if (entering >= 0) {
        ArrayDeleteAt(chat->enteringChannelList, entering);
        return;
    }
    if (!nameFits(channel, CI_MAX_CHANNEL_NAME))
        return;
    ciChatChannel key;
    copyText(key.name, sizeof key.name, channel);
    TableRemove(chat->channelTable, &key);
}

CHATBool ciInChannel(ciConnection* chat, const char* channel) { return find(chat, channel) ? CHATTrue : CHATFalse; }

chatChannelCallbacks* ciGetChannelCallbacks(ciConnection* chat, const char* channel)
{
    ciChatChannel* record = find(chat, channel);
    return record ? &record->callbacks : nullptr;
}

CHATBool ciGetChannelMode(ciConnection* chat, const char* channel, CHATChannelMode* mode)
{
    // Without a mode stored by ciSetChannelMode the result is CHATFalse and the caller's struct is
    // left untouched.
    ciChatChannel* record = find(chat, channel);
    if (!record || !record->gotMode)
        return CHATFalse;
    *mode = record->mode;
    return CHATTrue;
}

void ciSetChannelMode(ciConnection* chat, const char* channel, const CHATChannelMode* mode)
{
    ciChatChannel* record = find(chat, channel);
    if (!record)
        return;
    record->mode = *mode;
    record->gotMode = CHATTrue;
}

void ciSetChannelPassword(ciConnection* chat, const char* channel, const char* password)
{
    ciChatChannel* record = find(chat, channel);
    if (!record)
        return;
    // Copying before freeing keeps the old password if memory runs out, and also allows the
    // argument to be the pointer that ciGetChannelPassword returned.
    char* copy = goastrdup(password ? password : "");
    if (!copy)
        return;
    NetRuntimeOnlineKitFree(record->password);
    record->password = copy;
}

// Null means the channel is not recorded; a channel without a password gives an empty text. The
// pointer belongs to the record and goes stale with the next ciSetChannelPassword or when the
// channel is left.
const char* ciGetChannelPassword(ciConnection* chat, const char* channel)
{
    ciChatChannel* record = find(chat, channel);
    return record ? record->password : nullptr;
}

void ciSetChannelTopic(ciConnection* chat, const char* channel, const char* topic)
{
    ciChatChannel* record = find(chat, channel);
    if (record)
        copyText(record->topic, sizeof record->topic, topic);
}

const char* ciGetChannelTopic(ciConnection* chat, const char* channel)
{
    ciChatChannel* record = find(chat, channel);
    return record ? record->topic : nullptr;
}

// Sets the flag that ciUserChangedNick checks before it queues a report for the channel.
void ciJoinCallbackCalled(ciConnection* chat, const char* channel)
{
    ciChatChannel* record = find(chat, channel);
    if (record)
        record->joinCallbackCalled = CHATTrue;
}

CHATBool ciWasJoinCallbackCalled(ciConnection* chat, const char* channel)
{
    ciChatChannel* record = find(chat, channel);
    return record ? record->joinCallbackCalled : CHATFalse;
}

void ciChannelListUsers(ciConnection* chat, const char* channel, chatEnumUsersCallback callback, void* param)
{
    ciChatChannel* record = find(chat, channel);
    if (!record || !callback)
        return;
    // An empty channel still gets its callback, with a count of 0 and null arrays. If either array
    // can't be allocated, the function returns without calling back.
    const int count = TableCount(record->users);
    const char** nicks = nullptr;
    int* modes = nullptr;
    if (count > 0) {
        nicks = static_cast<const char**>(NetRuntimeOnlineKitMalloc(static_cast<unsigned int>(sizeof(char*) * count)));
        modes = static_cast<int*>(NetRuntimeOnlineKitMalloc(static_cast<unsigned int>(sizeof(int) * count)));
        if (!nicks || !modes) {
            NetRuntimeOnlineKitFree(nicks);
            NetRuntimeOnlineKitFree(modes);
            return;
        }
    }
    int index = 0;
    forEachUser(record, [&](ciChatUser* user) {
        nicks[index] = user->name;
        modes[index] = user->mode;
        ++index;
    });
    // The record may go while the callback runs: it gets its own copy of
    // the name.
    char name[CI_MAX_CHANNEL_NAME + 1];
    copyText(name, sizeof name, record->name);
    // A counter rather than a flag, so that a callback which triggers another one leaves the depth
    // right when the inner call ends.
    ++chat->callbackDepth;
    callback(chat, CHATTrue, name, count, nicks, modes, param);
    --chat->callbackDepth;
    NetRuntimeOnlineKitFree(nicks);
    NetRuntimeOnlineKitFree(modes);
}

void ciUserEnteredChannel(ciConnection* chat, const char* name, const char* channel, int mode, const char* user,
                          const char* address)
{
    ciChatChannel* record = find(chat, channel);
    if (!record || !nameFits(name, CI_MAX_USER_NICK) || !*name)
        return;
    ciChatUser entry{};
    copyText(entry.name, sizeof entry.name, name);
    entry.mode = mode;
    // User and address are stored as a pair: if one is missing, neither is kept and the flag stays
    // clear, so ciGetUserBasicInfo passes over this entry.
    if (user && address) {
        copyText(entry.user, sizeof entry.user, user);
        copyText(entry.address, sizeof entry.address, address);
        entry.gotUserAndAddress = CHATTrue;
    }
    TableEnter(record->users, &entry);
}

void ciUserLeftChannel(ciConnection* chat, const char* user, const char* channel)
{
    ciChatChannel* record = find(chat, channel);
    if (!record || !nameFits(user, CI_MAX_USER_NICK))
        return;
    ciChatUser key;
    copyText(key.name, sizeof key.name, user);
    TableRemove(record->users, &key);
}

CHATBool ciUserInChannel(ciConnection* chat, const char* user, const char* channel)
{
    return findUser(find(chat, channel), user) ? CHATTrue : CHATFalse;
}

void ciUserEnumChannels(ciConnection* chat, const char* user,
                        void (*callback)(ciConnection* chat, const char* user, const char* channel, void* param),
                        void* param)
{
    if (!nameFits(user, CI_MAX_USER_NICK))
        return;
    // Collected first: the callback may change the tables.
    DArray names = ArrayNew(sizeof(char*), 8, freeName);
    if (!names)
        return;
    forEachChannel(chat, [&](ciChatChannel* channel) {
        if (findUser(channel, user)) {
            char* copy = goastrdup(channel->name);
            if (copy && !ArrayAppend(names, &copy))
                NetRuntimeOnlineKitFree(copy);
        }
    });
    for (int i = 0; i < ArrayLength(names); ++i)
        callback(chat, user, *static_cast<char**>(ArrayNth(names, i)), param);
    ArrayFree(names);
}

void ciUserChangedNick(ciConnection* chat, const char* oldNick, const char* newNick)
{
    if (!nameFits(oldNick, CI_MAX_USER_NICK) || !nameFits(newNick, CI_MAX_USER_NICK) || !*newNick)
        return;
    forEachChannel(chat, [&](ciChatChannel* channel) {
        ciChatUser* user = findUser(channel, oldNick);
        if (!user)
            return;
        // The nick is the hash key, so it can't be edited in place: the record would sit in the
        // wrong bucket. The copy carries mode, user and address over and must be made before the
        // removal, after which user is no longer valid.
        ciChatUser moved = *user;
        copyText(moved.name, sizeof moved.name, newNick);
        ciChatUser key;
        copyText(key.name, sizeof key.name, oldNick);
        // Removal has to come first. When a nick changes only in case, such as "Bob" to "bob",
        // both names match the same entry, and removing afterwards would delete the new one.
        TableRemove(channel->users, &key);
        TableEnter(channel->users, &moved);
        if (channel->joinCallbackCalled && channel->callbacks.userChangedNick) {
            ciCallbackUserChangedNickParams params{channel->name, const_cast<char*>(oldNick), const_cast<char*>(newNick)};
            ciAddCallback(chat, CALLBACK_USER_CHANGED_NICK, channel->callbacks.userChangedNick, params,
                          channel->callbacks.param, 0, channel->name);
        }
    });
}

void ciUserChangedMode(ciConnection* chat, const char* user, const char* channel, int mode, CHATBool enabled)
{
    ciChatChannel* record = find(chat, channel);
    ciChatUser* entry = findUser(record, user);
    if (!entry)
        return;
    // mode is a bit mask to add or clear, not a replacement. With an entry at 5 and a mask of 4,
    // enabling leaves 5 and disabling gives 1. The queued report carries the resulting full value.
    if (enabled)
        entry->mode |= mode;
    else
        entry->mode &= ~mode;
    if (record->callbacks.userModeChanged) {
        ciCallbackUserModeChangedParams params{record->name, entry->name, entry->mode};
        ciAddCallback(chat, CALLBACK_USER_MODE_CHANGED, record->callbacks.userModeChanged, params,
                      record->callbacks.param, 0, record->name);
    }
}

// The same nick has a separate entry in every channel it shares with us, so all of them are
// updated. A null text is stored as empty, yet the entry still counts as known.
void ciSetUserBasicInfo(ciConnection* chat, const char* nick, const char* user, const char* address)
{
    forEachChannel(chat, [&](ciChatChannel* channel) {
        ciChatUser* entry = findUser(channel, nick);
        if (!entry)
            return;
        copyText(entry->user, sizeof entry->user, user);
        copyText(entry->address, sizeof entry->address, address);
        entry->gotUserAndAddress = CHATTrue;
    });
}

CHATBool ciGetUserBasicInfo(ciConnection* chat, const char* nick, const char** user, const char** address)
{
    ciChatUser* found = nullptr;
    forEachChannel(chat, [&](ciChatChannel* channel) {
        ciChatUser* entry = findUser(channel, nick);
        // Takes the first entry with known info but lets a later one replace it while its address
        // is empty: if one channel holds "" and the next a real address, the second wins.
        if (entry && entry->gotUserAndAddress && (!found || !found->address[0]))
            found = entry;
    });
    if (!found)
        return CHATFalse;
    // Either output may be null if the caller doesn't want it. The returned texts live in the
    // user's table entry, so they must be copied before that user or channel is removed.
    if (user)
        *user = found->user;
    if (address)
        *address = found->address;
    return CHATTrue;
}
