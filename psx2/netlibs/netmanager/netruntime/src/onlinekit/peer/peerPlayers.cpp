// The table of the players seen in the peer object's rooms, keyed by nick
// without regard to letter case, and their per-room flags.
#include <cctype>
#include <cstring>

#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peerMain.h"

namespace {

// Returns the address of the pointer that leads to the record, not the record itself, so a caller
// can unlink it without a separate case for the head of a chain. When the nick is absent, the
// result points at the null that ends the chain; it is never null itself.
piPlayer** findLink(piPlayerTable* table, const char* nick)
{
    piPlayer** link = &table->buckets[piNickHash(nick)];
    while (*link != nullptr && piStrcasecmp((*link)->nick, nick) != 0)
        link = &(*link)->next;
    return link;
}

// Unlinks and frees the record of the nick.
void removePlayer(piPlayerTable* table, const char* nick)
{
    // The nick is read only up to here, before anything is freed, so a caller may pass the nick
    // held inside the record being removed.
    piPlayer** link = findLink(table, nick);
    if (*link == nullptr)
        return;
    piPlayer* gone = *link;
    *link = gone->next;
    --table->count;
    NetRuntimeOnlineKitFree(gone);
}

// Tells whether the record is still needed: piPlayerLeftRoom drops a player once this turns false.
bool inAnyRoom(const piPlayer* player)
{
    for (int r = 0; r < NumRooms; ++r)
        if (player->inRoom[r])
            return true;
    return false;
}

// The nick as the table keys it: cut to 63 characters.
struct tKey {
    char nick[PI_NICK_MAX_LEN];
    explicit tKey(const char* from) { piCopy(nick, from != nullptr ? from : "", PI_NICK_MAX_LEN); }
};

}  // namespace

// Adds up the lower-case character codes, so spellings that differ only in case land in the same
// bucket: "Ab" and "aB" both give 97 + 98 = 195 before the remainder is taken. Nicks with the same
// letters in another order share a bucket too, and findLink tells them apart by comparing.
int piNickHash(const char* nick)
{
    unsigned int sum = 0;
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char above 127 may give.
    for (const char* c = nick; *c; ++c)
        sum += static_cast<unsigned int>(std::tolower(static_cast<unsigned char>(*c)));
    return static_cast<int>(sum % PI_TABLE_BUCKETS);
}

PEERBool piPlayersInit(piConnection* peer)
{
    peer->players = static_cast<piPlayerTable*>(NetRuntimeOnlineKitMalloc(sizeof(piPlayerTable)));
    if (peer->players == nullptr)
        return PEERFalse;
    // Zeroing makes each bucket an empty chain and the count 0; the per-room counts live in the
    // connection, so they are cleared separately.
    std::memset(peer->players, 0, sizeof(piPlayerTable));
    std::memset(peer->numPlayers, 0, sizeof peer->numPlayers);
    return PEERTrue;
}

// Frees the records and then the table. With no table it only resets the fields, so calling it
// twice does no harm.
void piPlayersCleanup(piConnection* peer)
{
    if (peer->players != nullptr) {
        // The reference makes each step write back to the bucket itself, so the bucket ends up
        // null instead of pointing at freed memory.
        for (piPlayer*& head : peer->players->buckets) {
            while (head != nullptr) {
                piPlayer* next = head->next;
                NetRuntimeOnlineKitFree(head);
                head = next;
            }
        }
        NetRuntimeOnlineKitFree(peer->players);
    }
    // The null pointer is what the look-up, add and walk functions test to learn that the table is
    // gone.
    peer->players = nullptr;
    std::memset(peer->numPlayers, 0, sizeof peer->numPlayers);
}

// Calls the visitor for one record after another, in bucket order and not in order of joining,
// until it returns false.
void piForEachPlayer(piConnection* peer, bool (*visit)(piConnection* peer, piPlayer* player, void* data), void* data)
{
    if (peer->players == nullptr)
        return;
    for (int b = 0; b < PI_TABLE_BUCKETS; ++b) {
        piPlayer* player = peer->players->buckets[b];
        while (player != nullptr) {
            // Read before the visit, because the visitor may free the record it is given, as
            // clearOne does through piPlayerLeftRoom.
            piPlayer* next = player->next;
            if (!visit(peer, player, data))
                return;
            // A visitor may have removed more than its own record; the table
            // is cleared when it went away entirely.
            if (peer->players == nullptr)
                return;
            player = next;
        }
    }
}

// Puts a fresh record in the table and replaces one already held under the same nick, so a nick
// has at most one record. Pointers to the replaced record are dead afterwards. With `initialize`
// false the caller fills in the rest, as piPlayerChangedNick does.
piPlayer* piAddPlayer(piConnection* peer, const char* nick, PEERBool initialize)
{
    if (peer->players == nullptr || nick == nullptr)
        return nullptr;
    // A copy of its own, so the text stays readable even if `nick` points into the record removed
    // next.
    const tKey key(nick);
    // Comes before the allocation: if that fails, the nick is left with no record at all.
    removePlayer(peer->players, key.nick);
    auto* player = static_cast<piPlayer*>(NetRuntimeOnlineKitMalloc(sizeof(piPlayer)));
    if (player == nullptr)
        return nullptr;
    std::memset(player, 0, sizeof *player);
    piCopy(player->nick, key.nick, PI_NICK_MAX_LEN);
    if (initialize) {
        player->local = piStrcasecmp(player->nick, peer->nick) == 0 ? PEERTrue : PEERFalse;
        piPingInitPlayer(peer, player);
    }
    piPlayer** end = &peer->players->buckets[piNickHash(player->nick)];
    while (*end != nullptr)
        end = &(*end)->next;
    *end = player;
    ++peer->players->count;
    return player;
}

// Null when the table, the nick or the record is missing. The nick is cut in the same way as when
// it was stored, so an overlong one still finds its record.
piPlayer* piGetPlayer(piConnection* peer, const char* nick)
{
    if (peer->players == nullptr || nick == nullptr)
        return nullptr;
    const tKey key(nick);
    return *findLink(peer->players, key.nick);
}

// Marks a player as a member of a room, making the record on first sight. A player in several
// rooms shares one record, with a separate membership and flag entry for each room.
piPlayer* piPlayerJoinedRoom(piConnection* peer, const char* nick, RoomType roomType, int mode)
{
    if (!piInOrEntering(peer, roomType) || nick == nullptr || nick[0] == '\0')
        return nullptr;
    piPlayer* player = piGetPlayer(peer, nick);
    if (player == nullptr)
        player = piAddPlayer(peer, nick, PEERTrue);
    if (player == nullptr)
        return nullptr;
    player->inRoom[roomType] = PEERTrue;
    // A repeated join counts again: kept as the lobby has always counted.
    ++peer->numPlayers[roomType];
    // Assigned, not merged: a join starts from op and voice alone, and flags such as ready or away
    // from an earlier stay are lost.
    player->flags[roomType] = ((mode & CHAT_OP) ? PEER_FLAG_OP : 0) | ((mode & CHAT_VOICE) ? PEER_FLAG_VOICE : 0);
    piPingPlayerJoinedRoom(peer, player, roomType);
    return player;
}

void piPlayerLeftRoom(piConnection* peer, const char* nick, RoomType roomType)
{
    piPlayer* player = piGetPlayer(peer, nick);
    if (player == nullptr)
        return;
    player->inRoom[roomType] = PEERFalse;
    player->flags[roomType] = 0;
    --peer->numPlayers[roomType];
    // Must run while the record still exists, since the next step may free it.
    piPingPlayerLeftRoom(peer, player);
    // A record lives as long as its player is in at least one room. A caller holding a pointer to
    // it must not use it after this.
    if (!inAnyRoom(player))
        removePlayer(peer->players, player->nick);
    piKeyCacheCleanse(peer);
}

// Moves the record to its new nick. The nick decides the bucket, so the record is taken out and
// added again rather than renamed in place. An empty new nick leaves the old record as it was.
void piPlayerChangedNick(piConnection* peer, const char* oldNick, const char* newNick)
{
    piPlayer* player = piGetPlayer(peer, oldNick);
    if (player == nullptr || newNick == nullptr || newNick[0] == '\0')
        return;
    // A full copy of the old state, needed because removePlayer frees the record.
    piPlayer kept = *player;
    removePlayer(peer->players, kept.nick);
    piPlayer* moved = piAddPlayer(peer, newNick, PEERFalse);
    if (moved == nullptr)
        return;
    // The new nick and link must outlive the struct copy below, which overwrites the whole record
    // with the old state. Keeping the old `next` would tie this chain to the one the player came
    // from.
    char nick[PI_NICK_MAX_LEN];
    piCopy(nick, moved->nick, PI_NICK_MAX_LEN);
    piPlayer* next = moved->next;
    *moved = kept;
    piCopy(moved->nick, nick, PI_NICK_MAX_LEN);
    moved->next = next;
    piKeyCachePlayerChangedNick(peer, oldNick, newNick);
}

namespace {

struct tClear {
    RoomType roomType;
};

// Takes the player out of the one room and lets the walk go on. The record may be freed here, so
// the player must not be touched after the call.
bool clearOne(piConnection* peer, piPlayer* player, void* data)
{
    const RoomType roomType = static_cast<tClear*>(data)->roomType;
    if (player->inRoom[roomType])
        piPlayerLeftRoom(peer, player->nick, roomType);
    return true;
}

struct tFind {
    unsigned int IP;
    piPlayer* found;
};

bool findIP(piConnection*, piPlayer* player, void* data)
{
    auto* find = static_cast<tFind*>(data);
    // A new record has IP 0 until its address is known; without the first test a search for 0
    // would match such players.
    if (player->gotIPAndProfileID && player->IP == find->IP) {
        find->found = player;
        return false;
    }
    return true;
}

}  // namespace

void piClearRoomPlayers(piConnection* peer, RoomType roomType)
{
    tClear clear{roomType};
    piForEachPlayer(peer, clearOne, &clear);
}

// Null when no record has the address. If several players share it, the first in bucket order is
// returned.
piPlayer* piFindPlayerByIP(piConnection* peer, unsigned int IP)
{
    tFind find{IP, nullptr};
    piForEachPlayer(peer, findIP, &find);
    return find.found;
}

// Stores the address and profile of a known player; an unknown nick is ignored.
void piSetPlayerIPAndProfileID(piConnection* peer, const char* nick, unsigned int IP, int profileID)
{
    piPlayer* player = piGetPlayer(peer, nick);
    if (player == nullptr)
        return;
    player->IP = IP;
    player->profileID = profileID;
    // Later calls only update the two values. The first one also reports the player's present
    // rooms to the ping code, which was told of those joins before the address was known.
    if (player->gotIPAndProfileID)
        return;
    player->gotIPAndProfileID = PEERTrue;
    for (int r = 0; r < NumRooms; ++r)
        if (player->inRoom[r])
            piPingPlayerJoinedRoom(peer, player, static_cast<RoomType>(r));
}

// Each letter sets one flag, in any order and however often: "gs" and "sgs" both give staging and
// playing. Other letters, capitals included, are ignored, and null gives 0.
int piParseFlags(const char* text)
{
    if (text == nullptr)
        return 0;
    int flags = 0;
    if (std::strchr(text, 's'))
        flags |= PEER_FLAG_STAGING;
    if (std::strchr(text, 'r'))
        flags |= PEER_FLAG_READY;
    if (std::strchr(text, 'g'))
        flags |= PEER_FLAG_PLAYING;
    if (std::strchr(text, 'a'))
        flags |= PEER_FLAG_AWAY;
    return flags;
}

void piSetPlayerRoomFlags(piConnection* peer, const char* nick, RoomType roomType, const char* text)
{
    piPlayer* player = piGetPlayer(peer, nick);
    if (player == nullptr || !player->inRoom[roomType])
        return;
    // The text replaces all but op and voice, which come from the chat mode: a player with op and
    // ready who sends "a" ends with op and away.
    const int flags = (player->flags[roomType] & (PEER_FLAG_OP | PEER_FLAG_VOICE)) | piParseFlags(text);
    piSetNewPlayerFlags(peer, nick, roomType, flags);
}

// The counterpart of piSetPlayerRoomFlags: op and voice are replaced from the mode, and the other
// flags stay.
void piSetPlayerModeFlags(piConnection* peer, const char* nick, RoomType roomType, int mode)
{
    piPlayer* player = piGetPlayer(peer, nick);
    if (player == nullptr || !player->inRoom[roomType])
        return;
    int flags = player->flags[roomType] & ~(PEER_FLAG_OP | PEER_FLAG_VOICE);
    if (mode & CHAT_OP)
        flags |= PEER_FLAG_OP;
    if (mode & CHAT_VOICE)
        flags |= PEER_FLAG_VOICE;
    piSetNewPlayerFlags(peer, nick, roomType, flags);
}

// The shared last step of both setters. It stores the flags and queues the change callback only if
// the value differs, so setting the same flags again tells nobody.
void piSetNewPlayerFlags(piConnection* peer, const char* nick, RoomType roomType, int flags)
{
    piPlayer* player = piGetPlayer(peer, nick);
    if (player == nullptr || !player->inRoom[roomType] || player->flags[roomType] == flags)
        return;
    const int old = player->flags[roomType];
    player->flags[roomType] = flags;
    piAddPlayerFlagsChangedCallback(peer, roomType, player->nick, old, flags);
}

PEERBool piIsPlayerVIP(piConnection* peer, piPlayer* player, RoomType roomType)
{
    // Both sides must be in the room; a room the peer is still entering does not count.
    if (player == nullptr || !peer->inRoom[roomType] || !player->inRoom[roomType])
        return PEERFalse;
    return (player->flags[roomType] & (PEER_FLAG_OP | PEER_FLAG_VOICE)) ? PEERTrue : PEERFalse;
}
