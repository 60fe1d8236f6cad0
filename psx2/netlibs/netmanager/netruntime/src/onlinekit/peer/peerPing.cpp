// Pings between the players of a room over the UDP pinger, a running
// average per player, and cross-ping reports (a player's ping to a third,
// told to the room).
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peerMain.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peerMangle.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/pinger/pinger.h"

namespace {

constexpr int kPingTimeout = 5000;
constexpr int kBudgetMs = 40;
constexpr int kMaxPingsAStep = 12;
constexpr uint64_t kFastInterval = 5000;
constexpr uint64_t kSlowInterval = 30000;
constexpr uint64_t kReceiveSlack = 1500;
constexpr uint64_t kLostInterval = 120000;
constexpr int kLostLimit = 4;
constexpr uint32_t kXpingSendInterval = 2000;
constexpr uint64_t kXpingPlayerInterval = 5000;
constexpr int kXpingMaxPlayers = 32;

// The chosen players of a step: one array for every peer object.
piPlayer* g_pingPlayers[kMaxPingsAStep];

void lower(char* to, const char* from)
{
    piCopy(to, from, PI_NICK_MAX_LEN);
    for (char* c = to; *c; ++c)
        *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
}

// Adding up the characters makes the order of the nicks irrelevant: "ab" and "c" give 97 + 98 + 99
// = 294 either way round. findXping needs this, as it looks for a pair in one bucket.
int xpingHash(const char* a, const char* b)
{
    unsigned int sum = 0;
    for (const char* c = a; *c; ++c)
        sum += static_cast<unsigned int>(std::tolower(static_cast<unsigned char>(*c)));
    for (const char* c = b; *c; ++c)
        sum += static_cast<unsigned int>(std::tolower(static_cast<unsigned char>(*c)));
    return static_cast<int>(sum % PI_TABLE_BUCKETS);
}

// The pair in ascending order of its characters, both lower case.
void orderPair(const char* a, const char* b, char out[2][PI_NICK_MAX_LEN])
{
    lower(out[0], a);
    lower(out[1], b);
    if (std::strcmp(out[0], out[1]) > 0) {
        char swap[PI_NICK_MAX_LEN];
        std::memcpy(swap, out[0], sizeof swap);
        std::memcpy(out[0], out[1], sizeof swap);
        std::memcpy(out[1], swap, sizeof swap);
    }
}

// Returns the link and not the record: at a match it points to the record, otherwise it is the
// null link at the end of the chain, where piUpdateXping hangs a new one. Both pairs are put in
// order first, so the nicks may come in either order and in any case.
piXping** findXping(piXpingTable* table, const char* a, const char* b)
{
    char pair[2][PI_NICK_MAX_LEN];
    orderPair(a, b, pair);
    piXping** link = &table->buckets[xpingHash(a, b)];
    while (*link != nullptr) {
        char other[2][PI_NICK_MAX_LEN];
        orderPair((*link)->nicks[0], (*link)->nicks[1], other);
        if (std::strcmp(pair[0], other[0]) == 0 && std::strcmp(pair[1], other[1]) == 0)
            break;
        link = &(*link)->next;
    }
    return link;
}

void freeXpings(piXpingTable* table)
{
    if (table == nullptr)
        return;
    for (piXping*& head : table->buckets) {
        while (head != nullptr) {
            piXping* next = head->next;
            NetRuntimeOnlineKitFree(head);
            head = next;
        }
    }
    NetRuntimeOnlineKitFree(table);
}

uint64_t now() { return peerClock(); }

bool hasBusyFlag(const piPlayer* player)
{
    for (int r = 0; r < NumRooms; ++r)
        if (player->inRoom[r] && (player->flags[r] & (PEER_FLAG_PLAYING | PEER_FLAG_AWAY)))
            return true;
    return false;
}

bool isCandidate(const piPlayer* player, uint64_t time)
{
    if (!player->inPingRoom || !player->gotIPAndProfileID || player->waitingForPing || player->local ||
        hasBusyFlag(player))
        return false;
    // After four losses in a row the player rests for 120000, counted from the last send. Then one
    // ping is allowed again, and a further loss starts another rest.
    if (player->pingsLostConsecutive >= kLostLimit && time - player->lastPingSend < kLostInterval)
        return false;
    // Both times below must be old enough. With the fast interval, a ping sent at 10000 and
    // answered at 10100 makes the player due at 16600, not 15000: 10100 + 5000 + 1500. Pings taken
    // in through piPinged move lastPingRecv too and so put off ours.
    const uint64_t interval = player->pingsReturned < 3 ? kFastInterval : kSlowInterval;
    return time - player->lastPingSend >= interval && time - player->lastPingRecv >= interval + kReceiveSlack;
}

// The entry goes before the candidate.
bool precedes(const piPlayer* entry, const piPlayer* candidate)
{
    // An entry without pings goes before a candidate that has some; other pairs are ordered by
    // nick, ignoring case.
    if (entry->numPings == 0 && candidate->numPings != 0)
        return true;
    return piStrcasecmp(entry->nick, candidate->nick) < 0;
}

struct tPick {
    int size;
    uint64_t time;
    piPlayer** list;
};

// Inserts a due player into an ordered list of fixed size. In a list of 3 holding B and D, all
// pinged before, C gets place 1 and D moves to slot 2. When the list is full, the last entry drops
// out.
bool pickOne(piConnection*, piPlayer* player, void* data)
{
    auto* pick = static_cast<tPick*>(data);
    if (!isCandidate(player, pick->time))
        return true;
    // After the last entry, counted from the front, that precedes it.
    int place = 0;
    for (int i = 0; i < pick->size; ++i)
        if (pick->list[i] != nullptr && precedes(pick->list[i], player))
            place = i + 1;
    if (place >= pick->size)
        return true;
    for (int i = pick->size - 1; i > place; --i)
        pick->list[i] = pick->list[i - 1];
    pick->list[place] = player;
    return true;
}

struct tReply {
    unsigned int IP;
    int ping;
};

// Each waiting player known by this address takes the reply, so players who share one address are
// all answered by it. A ping of -1 is a loss and raises the loss count instead of entering the
// average.
bool replyOne(piConnection* peer, piPlayer* player, void* data)
{
    auto* reply = static_cast<tReply*>(data);
    if (!player->waitingForPing || !player->gotIPAndProfileID || player->IP != reply->IP)
        return true;
    player->waitingForPing = PEERFalse;
    if (reply->ping == -1)
        ++player->pingsLostConsecutive;
    else
        piProcessPing(peer, player, reply->ping);
    return true;
}

bool inXpingRoomNow(const piConnection* peer, const piPlayer* player)
{
    for (int r = 0; r < NumRooms; ++r)
        if (player->inRoom[r] && peer->xpingRoom[r])
            return true;
    return false;
}

bool inPingRoomNow(const piConnection* peer, const piPlayer* player)
{
    for (int r = 0; r < NumRooms; ++r)
        if (player->inRoom[r] && peer->pingRoom[r])
            return true;
    return false;
}

struct tXpick {
    uint64_t time;
    piPlayer* best;
};

// Picks the player whose last report is oldest. A player without a ping has no average to tell,
// and xpingSent bars one whose average has already been told until piProcessPing brings a new
// ping.
bool xpickOne(piConnection*, piPlayer* player, void* data)
{
    auto* pick = static_cast<tXpick*>(data);
    if (!player->inXpingRoom || player->local || player->numPings <= 0 || player->xpingSent ||
        pick->time - player->lastXping < kXpingPlayerInterval)
        return true;
    if (pick->best == nullptr || player->lastXping < pick->best->lastXping)
        pick->best = player;
    return true;
}

void xpingPlayer(piConnection* peer)
{
    tXpick pick{now(), nullptr};
    piForEachPlayer(peer, xpickOne, &pick);
    piPlayer* player = pick.best;
    if (player == nullptr)
        return;
    char address[16];
    piMangleIP(address, player->IP);
    char parameters[64];
    std::snprintf(parameters, sizeof parameters, "%s %d", address, player->pingAverage);
    for (int r = 0; r < NumRooms; ++r) {
        const RoomType roomType = static_cast<RoomType>(r);
        if (player->inRoom[r] && peer->xpingRoom[r] && peer->numPlayers[r] < kXpingMaxPlayers + 1 &&
            piInOrEntering(peer, roomType))
            piSendRoomUTM(peer, roomType, "PNG", parameters, PEERFalse);
    }
    // Marked even when no room met the conditions above, so the next call can turn to another
    // player.
    player->xpingSent = PEERTrue;
    player->lastXping = pick.time;
    peer->lastXpingSend = static_cast<uint32_t>(pick.time);
}

// The pinger is one a program: the peer object that started it is the one
// its answers go to.
piConnection* g_pingerOwner = nullptr;

}  // namespace

void piProcessPing(piConnection* peer, piPlayer* player, int ping)
{
    ++player->pingsReturned;
    player->pingsLostConsecutive = 0;
    ++player->numPings;
    player->lastPingRecv = now();
    std::memmove(player->pingHistory + 1, player->pingHistory, 3 * sizeof(int));
    player->pingHistory[0] = ping;
    if (player->pingHistoryNum < 4)
        ++player->pingHistoryNum;
    int sum = 0;
    for (int i = 0; i < player->pingHistoryNum; ++i)
        sum += player->pingHistory[i];
    // Whole-number average of the newest pings, four at most: 40, 50 and 61 give 151 / 3 = 50. The
    // count was raised above, so the divisor is at least 1.
    player->pingAverage = sum / player->pingHistoryNum;
    piAddPingCallback(peer, player->nick, ping);
    player->xpingSent = PEERFalse;
}

// The peer pointer is compared before it is used, so a reply for a peer object that does not own
// the pinger is dropped without reading that object.
void piPingerReply(unsigned int IP, unsigned short, int ping, const char*, int, void* param)
{
    auto* peer = static_cast<piConnection*>(param);
    if (peer != g_pingerOwner)
        return;
    tReply reply{IP, ping};
    piForEachPlayer(peer, replyOne, &reply);
}

// The pinger's general callback, set in piPingInit. It does not depend on waitingForPing and
// leaves it unchanged, so a ping of our own that is still under way goes on waiting for its reply.
void piPinged(unsigned int IP, unsigned short, int ping, const char*, int, void* param)
{
    auto* peer = static_cast<piConnection*>(param);
    if (peer != g_pingerOwner)
        return;
    // A shared address credits the first player found, as it always has.
    piPlayer* player = piFindPlayerByIP(peer, IP);
    if (player != nullptr)
        piProcessPing(peer, player, ping);
}

// doPings is raised last, once the table and the pinger are both there, because the other
// functions take it as leave to work. If the pinger does not start, the table is given back.
PEERBool piPingInit(piConnection* peer)
{
    peer->xpings = static_cast<piXpingTable*>(NetRuntimeOnlineKitMalloc(sizeof(piXpingTable)));
    if (peer->xpings == nullptr)
        return PEERFalse;
    std::memset(peer->xpings, 0, sizeof(piXpingTable));
    if (!pingerInit(nullptr, PI_PING_PORT, piPinged, peer, nullptr, nullptr)) {
        freeXpings(peer->xpings);
        peer->xpings = nullptr;
        return PEERFalse;
    }
    g_pingerOwner = peer;
    peer->ownsPinger = PEERTrue;
    peer->lastPingTimeMod = 0;
    peer->lastXpingSend = 0;
    std::srand(static_cast<unsigned>(now()));
    peer->doPings = PEERTrue;
    return PEERTrue;
}

void piPingCleanup(piConnection* peer)
{
    peer->lastPingTimeMod = 0;
    peer->lastXpingSend = 0;
    freeXpings(peer->xpings);
    peer->xpings = nullptr;
    // Just the peer object that started the pinger stops it, so cleaning up another one leaves the
    // shared pinger running.
    if (peer->ownsPinger) {
        pingerShutdown();
        g_pingerOwner = nullptr;
        peer->ownsPinger = PEERFalse;
    }
    peer->doPings = PEERFalse;
}

int piPickPingPlayers(piConnection* peer, int budget, piPlayer** out)
{
    if (budget > kMaxPingsAStep)
        budget = kMaxPingsAStep;
    if (budget <= 0)
        return 0;
    // Empty slots must be null: pickOne takes null as a free place, and the count below stops at
    // the first one.
    for (int i = 0; i < budget; ++i)
        out[i] = nullptr;
    tPick pick{budget, now(), out};
    piForEachPlayer(peer, pickOne, &pick);
    int count = 0;
    while (count < budget && out[count] != nullptr)
        ++count;
    return count;
}

void piPingPlayers(piConnection* peer, int budget)
{
    const int count = piPickPingPlayers(peer, budget, g_pingPlayers);
    for (int i = 0; i < count; ++i) {
        piPlayer* player = g_pingPlayers[i];
        if (player->waitingForPing)
            continue;
        // Set before the ping goes out, since replyOne skips a player who is not waiting.
        player->waitingForPing = PEERTrue;
        player->lastPingSend = now();
        // A ping whose first datagram could not go out gets no reply: it
        // counts as lost, so the player is pinged again later.
        if (!pingerPing(player->IP, PI_PING_PORT, piPingerReply, peer, PINGERFalse, kPingTimeout)) {
            player->waitingForPing = PEERFalse;
            ++player->pingsLostConsecutive;
        }
    }
}

void piPingThink(piConnection* peer)
{
    if (!peer->doPings)
        return;
    const int tick = static_cast<int>(static_cast<uint32_t>(now() / kBudgetMs));
    // One ping is earned for each 40 on the clock: from tick 1000 to tick 1003 the budget is 3. A
    // last tick of zero stands for no step yet and gives 1. A second call within the same tick
    // gets 0 and picks nobody.
    int budget = peer->lastPingTimeMod == 0 ? 1 : tick - peer->lastPingTimeMod;
    if (budget != 0)
        peer->lastPingTimeMod = tick;
    // A tick below the last one gives no pings in this step; the last tick has already moved, so
    // the next step counts from the new one.
    if (budget < 0)
        budget = 0;
    piPingPlayers(peer, budget);
    if (now() - peer->lastXpingSend > kXpingSendInterval)
        xpingPlayer(peer);
    if (peer->ownsPinger)
        pingerThink();
}

// Must run before piPingPlayerJoinedRoom, whose room flags it would clear. The zero times make a
// new player due without waiting out an interval, once the clock itself is past it.
void piPingInitPlayer(piConnection* peer, piPlayer* player)
{
    if (!peer->doPings)
        return;
    player->lastPingSend = 0;
    player->lastPingRecv = 0;
    player->lastXping = 0;
    player->waitingForPing = PEERFalse;
    player->pingsReturned = 0;
    player->pingsLostConsecutive = 0;
    player->pingAverage = 0;
    std::memset(player->pingHistory, 0, sizeof player->pingHistory);
    player->pingHistoryNum = 0;
    player->numPings = 0;
    player->xpingSent = PEERFalse;
    player->inPingRoom = PEERFalse;
    player->inXpingRoom = PEERFalse;
}

void piPingPlayerJoinedRoom(piConnection* peer, piPlayer* player, RoomType roomType)
{
    if (!peer->doPings)
        return;
    if (peer->pingRoom[roomType])
        player->inPingRoom = PEERTrue;
    if (peer->xpingRoom[roomType])
        player->inXpingRoom = PEERTrue;
}

// inRoom must already be cleared for the room that was left, as both flags are worked out from the
// rooms that remain. A player who is still in another cross-ping room keeps his records.
void piPingPlayerLeftRoom(piConnection* peer, piPlayer* player)
{
    if (!peer->doPings)
        return;
    player->inPingRoom = inPingRoomNow(peer, player) ? PEERTrue : PEERFalse;
    if (!player->inXpingRoom)
        return;
    player->inXpingRoom = inXpingRoomNow(peer, player) ? PEERTrue : PEERFalse;
    if (player->inXpingRoom || peer->xpings == nullptr)
        return;
    // The bucket depends on both nicks of a pair, so one nick is not enough to find it and the
    // whole table is searched.
    for (piXping*& head : peer->xpings->buckets) {
        piXping** link = &head;
        while (*link != nullptr) {
            if (std::strcmp((*link)->nicks[0], player->nick) == 0 || std::strcmp((*link)->nicks[1], player->nick) == 0) {
                piXping* gone = *link;
                *link = gone->next;
                NetRuntimeOnlineKitFree(gone);
            } else {
                // Moves on just when nothing was taken out; after a removal the same link already
                // holds the next record.
                link = &(*link)->next;
            }
        }
    }
}

void piUpdateXping(piConnection* peer, const char* nick1, const char* nick2, int ping)
{
    if (!peer->doPings || peer->xpings == nullptr)
        return;
    piPlayer* a = piGetPlayer(peer, nick1);
    piPlayer* b = piGetPlayer(peer, nick2);
    // Both players must be in a cross-ping room, because records are dropped when a player leaves
    // his last one; a record made for an absent player would have no such moment.
    if (a == nullptr || b == nullptr || !a->inXpingRoom || !b->inXpingRoom)
        return;
    piXping** link = findXping(peer->xpings, nick1, nick2);
    if (*link == nullptr) {
        auto* record = static_cast<piXping*>(NetRuntimeOnlineKitMalloc(sizeof(piXping)));
        if (record == nullptr)
            return;
        std::memset(record, 0, sizeof *record);
        // The nicks are kept in the order given. findXping sorts both pairs when comparing, so a
        // later report with the nicks reversed finds this record and overwrites its ping.
        lower(record->nicks[0], nick1);
        lower(record->nicks[1], nick2);
        *link = record;
    }
    (*link)->ping = ping;
}

// Gives -1 when there is no table or no record, so a stored ping of 0 can be told from an unknown
// one.
int piGetXping(piConnection* peer, const char* nick1, const char* nick2)
{
    if (peer->xpings == nullptr)
        return -1;
    piXping* record = *findXping(peer->xpings, nick1, nick2);
    return record != nullptr ? record->ping : -1;
}
