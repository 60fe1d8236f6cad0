// Room keys: each player's address and profile id (the "username" key), his
// flags ("b_flags") and the game's own data (every "b_" key, reported).
// Beyond those, a caller may watch keys per room type: a watched key is
// reported as it changes and its last value kept for every player of the
// room, until he leaves it.
#include <cstring>

#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peerMain.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peerMangle.h"

namespace {

// Asks the chat client for room and global keys, keeps the watched values and reports changes.
// Answers and broadcasts end in piRoomKeyChanged or piGlobalKeyChanged, which update the player or
// the cache and then add the callback. Watch lists and room caches exist per room type, while all
// global values share one cache. piKeysInit must run before the rest, and the data handed to the
// chat client with each request lives in the piConnection, so that must outlast the answers.
const char kEndOfListing[] = "(END)";

bool validRoom(RoomType roomType) { return roomType >= TitleRoom && roomType < NumRooms; }

// The list's elements are pointers to text, so the array passes the address of a pointer, not the
// text itself.
void freeText(void* element) { NetRuntimeOnlineKitFree(*static_cast<char**>(element)); }

// Frees the three texts an entry owns, not the entry, whose storage is the array's. cacheValue
// also uses it for an entry that could not be stored.
void freeCachedKey(void* element)
{
    auto* entry = static_cast<piCachedKey*>(element);
    NetRuntimeOnlineKitFree(entry->nick);
    NetRuntimeOnlineKitFree(entry->key);
    NetRuntimeOnlineKitFree(entry->value);
}

// The two arguments differ in kind: the first is the wanted text itself, the second the address of
// a list slot that points to one.
int compareName(const void* key, const void* element)
{
    return piStrcasecmp(static_cast<const char*>(key), *static_cast<char* const*>(element));
}

bool watches(DArray names, const char* key)
{
    return key != nullptr && ArraySearch(names, key, compareName, 0) >= 0;
}

// The names of a list, as the chat client takes them (the list keeps them
// side by side).
const char** namesOf(DArray names)
{
    // The result points into the list's own storage, so adding or deleting names can make it
    // stale. An empty list has no first element and gives null.
    return ArrayLength(names) > 0 ? static_cast<const char**>(ArrayNth(names, 0)) : nullptr;
}

// A search key that borrows its texts, so a look-up needs no copies.
struct tCacheKey {
    const char* nick;
    const char* key;
};

// An entry matches when both nick and key are equal, case ignored.
int compareCached(const void* key, const void* element)
{
    const auto* wanted = static_cast<const tCacheKey*>(key);
    const auto* entry = static_cast<const piCachedKey*>(element);
    const int byNick = piStrcasecmp(wanted->nick, entry->nick);
    return byNick != 0 ? byNick : piStrcasecmp(wanted->key, entry->key);
}

piCachedKey* findCached(DArray cache, const char* nick, const char* key)
{
    const tCacheKey wanted{nick, key};
    return static_cast<piCachedKey*>(ArrayNth(cache, ArraySearch(cache, &wanted, compareCached, 0)));
}

// Keeps a value; a value that cannot be kept drops what was kept before,
// so a look-up never answers an old value.
void cacheValue(DArray cache, const char* nick, const char* key, const char* value)
{
    if (cache == nullptr)
        return;
    const tCacheKey wanted{nick, key};
    const int index = ArraySearch(cache, &wanted, compareCached, 0);
    // Copied before the old value is freed, so a value that points at the kept text itself still
    // works.
    char* copy = goastrdup(value != nullptr ? value : "");
    if (index >= 0) {
        auto* entry = static_cast<piCachedKey*>(ArrayNth(cache, index));
        if (copy == nullptr) {
            ArrayDeleteAt(cache, index);
            return;
        }
        NetRuntimeOnlineKitFree(entry->value);
        entry->value = copy;
        return;
    }
    // The entry owns all three copies until the append succeeds; then the array does. On a
    // failure, whichever copies were made are freed here.
    piCachedKey entry{goastrdup(nick), goastrdup(key), copy};
    if (entry.nick == nullptr || entry.key == nullptr || entry.value == nullptr || !ArrayAppend(cache, &entry))
        freeCachedKey(&entry);
}

// Whether one of the rooms the player is in watches the global key.
bool globalKeyWatched(piConnection* peer, const piPlayer* player, const char* key)
{
    // A global key has no room of its own, so one watching room that the player is in is enough.
    if (player == nullptr)
        return false;
    for (int r = 0; r < NumRooms; ++r)
        if (player->inRoom[r] && watches(peer->globalWatchKeys[r], key))
            return true;
    return false;
}

// Answers whether the key is the caller's to hear about.
bool keyChanged(piConnection* peer, RoomType roomType, const char* nick, const char* key, const char* value)
{
    // A change without a nick has no player to update and goes straight to the caller.
    if (nick == nullptr || nick[0] == '\0')
        return true;
    if (key == nullptr)
        return false;
    // Changes the pointer for this method alone: piRoomKeyChanged still reports the null it was
    // given.
    if (value == nullptr)
        value = "";
    if (piStrcasecmp(key, "username") == 0) {
        // The end of a listing is told as player information with a null nick. It is also reported
        // as a key change if the caller watches "username".
        if (std::strcmp(nick, kEndOfListing) == 0) {
            piAddPlayerInfoCallback(peer, roomType, nullptr, 0, 0);
            return watches(peer->roomWatchKeys[roomType], key);
        }
        piPlayer* player = piGetPlayer(peer, nick);
        unsigned int IP = 0;
        int profileID = 0;
        // What a player's own user name says is trusted for pings and
        // display only.
        if (player != nullptr && !player->gotIPAndProfileID && piDemangleUser(value, &IP, &profileID))
            piSetPlayerIPAndProfileID(peer, nick, IP, profileID);
        // Reports what is stored for the player, not what this value says, so an address set
        // earlier wins. An unknown player, or one whose name could not be unpacked, is reported
        // with zeros. The code then goes on, as "username" may be watched too.
        if (player != nullptr && player->gotIPAndProfileID)
            piAddPlayerInfoCallback(peer, roomType, nick, player->IP, player->profileID);
        else
            piAddPlayerInfoCallback(peer, roomType, nick, 0, 0);
    }
    if (piStrcasecmp(key, "b_flags") == 0)
        piSetPlayerRoomFlags(peer, nick, roomType, value);
    // A watched key is reported even when nothing is kept, which lets the end of a listing reach
    // the caller.
    if (watches(peer->roomWatchKeys[roomType], key)) {
        // Kept for the room's players only: the end of a listing is no
        // player, and a value that comes after its player left would stay.
        const piPlayer* player = piGetPlayer(peer, nick);
        if (player != nullptr && player->inRoom[roomType])
            cacheValue(peer->roomWatchCache[roomType], nick, key, value);
        return true;
    }
    // Unwatched "b_" keys are reported but not kept. This test minds case, unlike the others:
    // "B_x" is reported only if it is watched.
    return std::strncmp(key, "b_", 2) == 0;
}

void roomKeysResult(CHAT, CHATBool success, const char*, const char* user, int num, const char** keys,
                    const char** values, void* param)
{
    auto* listing = static_cast<piKeyListing*>(param);
    piConnection* peer = listing->peer;
    // A failed listing ends silently, without the end marker.
    if (!success)
        return;
    // Each answer with a user carries that user's keys; one without a user ends the listing.
    if (user != nullptr) {
        for (int i = 0; i < num && keys != nullptr; ++i)
            piRoomKeyChanged(peer, listing->roomType, user, keys[i], values != nullptr ? values[i] : nullptr);
        return;
    }
    // The end is reported once per listed name, taken from the listing's own copy. A listing of
    // "username" and "b_flags" gives two calls, both with the nick "(END)" and a null value.
    for (int i = 0; i < listing->num; ++i)
        piRoomKeyChanged(peer, listing->roomType, kEndOfListing, listing->keys[i], nullptr);
}

void globalKeysResult(CHAT, CHATBool success, const char* user, int num, const char** keys, const char** values,
                      void* param)
{
    auto* request = static_cast<piKeyListing*>(param);
    // Global keys have no end marker, so an answer without a user is dropped.
    if (!success || user == nullptr)
        return;
    for (int i = 0; i < num && keys != nullptr; ++i)
        piGlobalKeyChanged(request->peer, user, keys[i], values != nullptr ? values[i] : nullptr);
}

void freeListingKeys(piKeyListing& listing)
{
    for (int i = 0; i < listing.num; ++i)
        NetRuntimeOnlineKitFree(listing.keys[i]);
    NetRuntimeOnlineKitFree(listing.keys);
    // Resetting both fields lets the same listing be freed again or refilled.
    listing.keys = nullptr;
    listing.num = 0;
}

// A room-wide listing's names: the watched room keys, then the two the
// rooms need themselves unless already watched.
bool makeListing(piConnection* peer, RoomType roomType, piKeyListing& listing)
{
    freeListingKeys(listing);
    DArray watched = peer->roomWatchKeys[roomType];
    const char* own[2];
    int numOwn = 0;
    if (peer->pingRoom[roomType] && !watches(watched, "username"))
        own[numOwn++] = "username";
    if (!watches(watched, "b_flags"))
        own[numOwn++] = "b_flags";
    // At least 1: either "b_flags" is watched and counted in the list, or it is added here. With
    // "score" watched in a ping room the total is 3: "score", "username", "b_flags".
    const int total = ArrayLength(watched) + numOwn;
    listing.keys = static_cast<char**>(NetRuntimeOnlineKitMalloc(static_cast<unsigned int>(sizeof(char*) * total)));
    if (listing.keys == nullptr)
        return false;
    for (int i = 0; i < total; ++i) {
        const char* name = i < ArrayLength(watched) ? namesOf(watched)[i] : own[i - ArrayLength(watched)];
        listing.keys[i] = goastrdup(name);
        if (listing.keys[i] == nullptr) {
            freeListingKeys(listing);
            return false;
        }
        // Counts just the names already copied. If the third copy fails, num is 2 and
        // freeListingKeys frees exactly those two.
        listing.num = i + 1;
    }
    return true;
}

// Adds the names not yet on the list (or, not adding, first empties it);
// `added` gets the new ones, as the list keeps them. False when memory ran
// out part-way.
bool updateWatchList(DArray list, int num, const char** keys, PEERBool addKeys, const char** added, int* numAdded)
{
    *numAdded = 0;
    // Since the list is emptied first, a name that was watched before and is given again counts as
    // new and is asked for again.
    if (!addKeys)
        while (ArrayLength(list) > 0)
            ArrayDeleteAt(list, ArrayLength(list) - 1);
    for (int i = 0; i < num && keys != nullptr; ++i) {
        // The list grows as the loop runs, so a name given twice in one call, even in different
        // case, is added once.
        if (keys[i] == nullptr || keys[i][0] == '\0' || watches(list, keys[i]))
            continue;
        char* copy = goastrdup(keys[i]);
        // The list takes over the copy when the append succeeds; `added` then just borrows it.
        if (copy == nullptr || !ArrayAppend(list, &copy)) {
            NetRuntimeOnlineKitFree(copy);
            return false;
        }
        added[(*numAdded)++] = copy;
    }
    return true;
}

// Drops the kept values that no longer stand: players gone from the room
// (from every room watching the key, for global keys) and keys no longer
// watched.
void cleanseCaches(piConnection* peer)
{
    for (int r = 0; r < NumRooms; ++r) {
        DArray cache = peer->roomWatchCache[r];
        // Walking down keeps the indexes still to be visited unchanged when an entry is deleted.
        for (int i = ArrayLength(cache) - 1; i >= 0; --i) {
            const auto* entry = static_cast<piCachedKey*>(ArrayNth(cache, i));
            const piPlayer* player = piGetPlayer(peer, entry->nick);
            if (player == nullptr || !player->inRoom[r] || !watches(peer->roomWatchKeys[r], entry->key))
                ArrayDeleteAt(cache, i);
        }
    }
    DArray cache = peer->globalWatchCache;
    for (int i = ArrayLength(cache) - 1; i >= 0; --i) {
        const auto* entry = static_cast<piCachedKey*>(ArrayNth(cache, i));
        if (!globalKeyWatched(peer, piGetPlayer(peer, entry->nick), entry->key))
            ArrayDeleteAt(cache, i);
    }
}

void renameCached(DArray cache, const char* oldNick, const char* newNick)
{
    for (int i = ArrayLength(cache) - 1; i >= 0; --i) {
        auto* entry = static_cast<piCachedKey*>(ArrayNth(cache, i));
        if (piStrcasecmp(entry->nick, oldNick) != 0)
            continue;
        // A value still kept under the new nick is older than this one.
        const tCacheKey stale{newNick, entry->key};
        // Searched before the rename below, since afterwards the renamed entry would itself match.
        const int old = ArraySearch(cache, &stale, compareCached, 0);
        char* copy = goastrdup(newNick);
        if (copy == nullptr) {
            ArrayDeleteAt(cache, i);
            continue;
        }
        NetRuntimeOnlineKitFree(entry->nick);
        entry->nick = copy;
        // A change of case alone, as from "Bob" to "bob", finds the entry itself, which must stay.
        // With i at 5 and old at 2, the deletion moves the renamed entry to 4, so i drops to 4 and
        // the walk goes on with 3.
        if (old >= 0 && old != i) {
            ArrayDeleteAt(cache, old);
            // The walk goes down: an entry removed below moves this one.
            if (old < i)
                --i;
        }
    }
}

bool canAsk(piConnection* peer, RoomType roomType)
{
    // Entering counts as well, so keys can be asked for before the join is complete.
    return piInOrEntering(peer, roomType) && peer->chat != nullptr;
}

// One slot per room type serves every such request. It gets the same peer and room type each time,
// so requests still under way find what they were given, and nothing has to be freed when they
// end.
piKeyListing* requestOf(piConnection* peer, RoomType roomType)
{
    piKeyListing* request = &peer->keyRequests[roomType];
    request->peer = peer;
    request->roomType = roomType;
    return request;
}

}  // namespace

PEERBool piKeysInit(piConnection* peer)
{
    peer->globalWatchCache = ArrayNew(sizeof(piCachedKey), 8, freeCachedKey);
    // A failure frees nothing here: the arrays made so far stay in the peer for piKeysCleanup.
    if (peer->globalWatchCache == nullptr)
        return PEERFalse;
    for (int r = 0; r < NumRooms; ++r) {
        peer->globalWatchKeys[r] = ArrayNew(sizeof(char*), 4, freeText);
        peer->roomWatchKeys[r] = ArrayNew(sizeof(char*), 4, freeText);
        peer->roomWatchCache[r] = ArrayNew(sizeof(piCachedKey), 8, freeCachedKey);
        if (peer->globalWatchKeys[r] == nullptr || peer->roomWatchKeys[r] == nullptr ||
            peer->roomWatchCache[r] == nullptr)
            return PEERFalse;
    }
    return PEERTrue;
}

void piKeysCleanup(piConnection* peer)
{
    // Freeing an array also frees the texts its elements own, so values handed out by the two
    // look-up functions end here at the latest.
    ArrayFree(peer->globalWatchCache);
    peer->globalWatchCache = nullptr;
    for (int r = 0; r < NumRooms; ++r) {
        ArrayFree(peer->globalWatchKeys[r]);
        ArrayFree(peer->roomWatchKeys[r]);
        ArrayFree(peer->roomWatchCache[r]);
        peer->globalWatchKeys[r] = peer->roomWatchKeys[r] = peer->roomWatchCache[r] = nullptr;
        freeListingKeys(peer->keyListings[r]);
    }
}

void piRoomKeyChanged(piConnection* peer, RoomType roomType, const char* nick, const char* key, const char* value)
{
    if (keyChanged(peer, roomType, nick, key, value))
        piAddRoomKeyChangedCallback(peer, roomType, nick, key, value);
}

void piGlobalKeyChanged(piConnection* peer, const char* nick, const char* key, const char* value)
{
    if (nick == nullptr || nick[0] == '\0' || key == nullptr)
        return;
    // A global key that no room of the player watches is dropped completely, unlike an unwatched
    // "b_" room key, which is still reported.
    if (!globalKeyWatched(peer, piGetPlayer(peer, nick), key))
        return;
    cacheValue(peer->globalWatchCache, nick, key, value);
    // Null is reported as an empty text, the same as what was kept.
    piAddGlobalKeyChangedCallback(peer, nick, key, value != nullptr ? value : "");
}

void piKeyCacheRefreshRoom(piConnection* peer, RoomType roomType)
{
    if (!canAsk(peer, roomType))
        return;
    // The names are kept in the peer because roomKeysResult reads them again when the listing
    // ends, after this method has returned.
    piKeyListing& listing = peer->keyListings[roomType];
    listing.peer = peer;
    listing.roomType = roomType;
    if (!makeListing(peer, roomType, listing))
        return;
    // "*" asks for the keys of every user in the room. The call does not wait; the answers come
    // through roomKeysResult.
    chatGetChannelKeys(peer->chat, peer->rooms[roomType], "*", listing.num, const_cast<const char**>(listing.keys),
                       roomKeysResult, &listing, CHATFalse);
    DArray global = peer->globalWatchKeys[roomType];
    if (ArrayLength(global) > 0)
        chatGetGlobalKeys(peer->chat, peer->rooms[roomType], ArrayLength(global), namesOf(global), globalKeysResult,
                          requestOf(peer, roomType), CHATFalse);
}

void piKeyCacheRefreshPlayer(piConnection* peer, RoomType roomType, const char* nick)
{
    // A joining player's address and flags come with his user name and the
    // key broadcasts; only watched keys are asked for.
    if (!canAsk(peer, roomType) || nick == nullptr || nick[0] == '\0')
        return;
    DArray room = peer->roomWatchKeys[roomType];
    // Passes the watch list itself, with no extra names, and asks about this one nick.
    if (ArrayLength(room) > 0)
        chatGetChannelKeys(peer->chat, peer->rooms[roomType], nick, ArrayLength(room), namesOf(room), roomKeysResult,
                           requestOf(peer, roomType), CHATFalse);
    DArray global = peer->globalWatchKeys[roomType];
    if (ArrayLength(global) > 0)
        chatGetGlobalKeys(peer->chat, nick, ArrayLength(global), namesOf(global), globalKeysResult,
                          requestOf(peer, roomType), CHATFalse);
}

// Judges by the players' current rooms, so it must run after a leaving player has been taken out
// of his room; before that his values would count as valid and stay.
void piKeyCacheCleanse(piConnection* peer) { cleanseCaches(peer); }

void piKeyCachePlayerChangedNick(piConnection* peer, const char* oldNick, const char* newNick)
{
    if (oldNick == nullptr || newNick == nullptr || newNick[0] == '\0')
        return;
    // The values follow the player to his new nick. A cleanse that ran after the player was
    // renamed but before this would find nobody under the old nick and drop them.
    renameCached(peer->globalWatchCache, oldNick, newNick);
    for (int r = 0; r < NumRooms; ++r)
        renameCached(peer->roomWatchCache[r], oldNick, newNick);
}

namespace {

void setWatchKeys(piConnection* peer, RoomType roomType, int num, const char** keys, PEERBool addKeys, bool global)
{
    if (peer == nullptr || !validRoom(roomType) || num < 0)
        return;
    // Allocated before the list is touched, so a failure leaves the old watch list as it was. One
    // slot is taken even for num 0, since an empty call without addKeys is how a caller stops
    // watching everything.
    auto** added = static_cast<const char**>(NetRuntimeOnlineKitMalloc(
        static_cast<unsigned int>(sizeof(char*) * static_cast<unsigned int>(num > 0 ? num : 1))));
    if (added == nullptr)
        return;
    int numAdded = 0;
    // The result is not needed: if memory runs out part-way, the names that were added are watched
    // and asked for below.
    updateWatchList(global ? peer->globalWatchKeys[roomType] : peer->roomWatchKeys[roomType], num, keys, addKeys,
                    added, &numAdded);
    // Adding names cannot make a kept value outdated, but replacing the list can. Done after the
    // new names are in, so values whose key is on both lists survive.
    if (!addKeys)
        cleanseCaches(peer);
    // What the room's players hold now; later changes come as they happen.
    if (numAdded > 0 && canAsk(peer, roomType)) {
        if (global)
            chatGetGlobalKeys(peer->chat, peer->rooms[roomType], numAdded, added, globalKeysResult,
                              requestOf(peer, roomType), CHATFalse);
        else
            chatGetChannelKeys(peer->chat, peer->rooms[roomType], "*", numAdded, added, roomKeysResult,
                               requestOf(peer, roomType), CHATFalse);
    }
    // Frees the array alone; the names in it belong to the watch list.
    NetRuntimeOnlineKitFree(added);
}

}  // namespace

void peerSetGlobalWatchKeys(PEER peer, RoomType roomType, int num, const char** keys, PEERBool addKeys)
{
    setWatchKeys(peer, roomType, num, keys, addKeys, true);
}

void peerSetRoomWatchKeys(PEER peer, RoomType roomType, int num, const char** keys, PEERBool addKeys)
{
    setWatchKeys(peer, roomType, num, keys, addKeys, false);
}

PEERBool peerGetGlobalWatchKey(PEER peer, const char* nick, const char* key, const char** value)
{
    if (peer == nullptr || nick == nullptr || key == nullptr)
        return PEERFalse;
    const piCachedKey* entry = findCached(peer->globalWatchCache, nick, key);
    if (entry == nullptr)
        return PEERFalse;
    // The caller gets the cache's own text, which lasts until the value changes or its entry is
    // dropped, so it must be copied to be kept longer. A null `value` just asks whether one is
    // kept; when nothing is found, *value is left untouched.
    if (value != nullptr)
        *value = entry->value;
    return PEERTrue;
}

PEERBool peerGetRoomWatchKey(PEER peer, RoomType roomType, const char* nick, const char* key, const char** value)
{
    // The room type indexes the caches, so it is checked first. One nick and key can have a
    // different value in each room.
    if (peer == nullptr || !validRoom(roomType) || nick == nullptr || key == nullptr)
        return PEERFalse;
    const piCachedKey* entry = findCached(peer->roomWatchCache[roomType], nick, key);
    if (entry == nullptr)
        return PEERFalse;
    if (value != nullptr)
        *value = entry->value;
    return PEERTrue;
}
