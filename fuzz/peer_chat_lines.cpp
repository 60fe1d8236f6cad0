// The peer layer fed arbitrary lines from its chat server while in the
// title room: whatever the server says, every callback gets whole texts,
// the player table stays consistent, the watched keys' kept values belong
// to players still there, and shutting down frees everything.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/common/OnlineKitFuzzSupport.h"
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatMain.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peerMain.h"

namespace {

[[noreturn]] void Broken(const char* what) { onlinekitfuzz::Broken("peer_chat_lines", what); }


// The only time the chat and peer layers see. It moves just when the feeding loop adds to it,
// which keeps a run independent of the real clock, and it carries on from one input to the next.
uint64_t g_now = 1000000;
uint64_t Clock() { return g_now; }

// For texts that may be null. Walking to the terminator reads the whole text, so one that is freed
// or unterminated is touched here.
size_t Length(const char* text) { return text ? std::strlen(text) : 0; }

// For texts that must be present: null is a failure, and anything else is walked to its terminator
// as in Length.
void Needed(const char* text, const char* what)
{
    if (text == nullptr)
        Broken(what);
    (void)std::strlen(text);
}

void RoomMessage(PEER, RoomType r, const char* nick, const char* message, MessageType, void*)
{
    if (r < 0 || r >= NumRooms)
        Broken("a room message of no room");
    Needed(nick, "a room message without its sender");
    Needed(message, "a room message without its text");
}
void RoomUTM(PEER, RoomType, const char* nick, const char* command, const char* parameters, PEERBool, void*)
{
    Needed(nick, "a room UTM without its sender");
    Needed(command, "a room UTM without its command");
    Needed(parameters, "a room UTM without its parameters");
}
void PlayerMessage(PEER, const char* nick, const char* message, MessageType, void*)
{
    Needed(nick, "a private message without its sender");
    Needed(message, "a private message without its text");
}
void PlayerUTM(PEER, const char* nick, const char* command, const char* parameters, PEERBool, void*)
{
    Needed(nick, "a UTM without its sender");
    Needed(command, "a UTM without its command");
    Needed(parameters, "a UTM without its parameters");
}
// Calls back into the peer while it is still reporting the join, so the player table must already
// stand up to lookups. The answers are not checked, since address and ping may not be known yet.
void Joined(PEER peer, RoomType r, const char* nick, void*)
{
    Needed(nick, "a join without its nick");
    unsigned int ip = 0;
    int id = 0;
    peerGetPlayerInfoNoWait(peer, nick, &ip, &id);
    int ping = 0;
    peerGetPlayerPing(peer, nick, &ping);
    (void)r;
}
void Left(PEER, RoomType, const char* nick, const char* reason, void*)
{
    Needed(nick, "a part without its nick");
    Needed(reason, "a part without its reason");
}
// Nick and reason may be null here, unlike in Left.
void Kicked(PEER peer, RoomType, const char* nick, const char* reason, void*)
{
    (void)Length(nick);
    (void)Length(reason);
    // Back in at once, as a lobby might.
    peerJoinTitleRoom(peer, nullptr, nullptr, nullptr, PEERFalse);
}
void Nick(PEER, RoomType, const char* oldNick, const char* newNick, void*)
{
    (void)Length(oldNick);
    (void)Length(newNick);
}
void Info(PEER, RoomType, const char* nick, unsigned int, int, void*) { (void)Length(nick); }
void Flags(PEER, RoomType, const char* nick, int, int, void*) { Needed(nick, "flags without a nick"); }
// Key and value may be null here, whereas GlobalKey insists on all its texts.
void Key(PEER, RoomType, const char* nick, const char* key, const char* value, void*)
{
    (void)Length(nick);
    (void)Length(key);
    (void)Length(value);
}
void GlobalKey(PEER, const char* nick, const char* key, const char* value, void*)
{
    Needed(nick, "a global key without its nick");
    Needed(key, "a global key without its name");
    Needed(value, "a global key without its value");
}
// Disconnects from inside the callback, so the link can go away during a peerThink and the feeding
// loop has to look at peer->chat again afterwards.
void Disconnected(PEER peer, const char* reason, void*)
{
    Needed(reason, "a disconnection without its reason");
    peerDisconnect(peer);
}
// Reported while joined; the room may have been left by the time it comes.
void Renamed(PEER peer, RoomType r, void*) { (void)Length(peerGetRoomName(peer, r)); }

struct tCount {
    int players;
};
// Called for each player in the table; data is the tCount to add to. It returns true every time so
// that the walk covers the whole table, which the comparison with the table's own count needs.
bool CountOne(piConnection*, piPlayer* player, void* data)
{
    bool anywhere = false;
    for (int r = 0; r < NumRooms; ++r)
        anywhere = anywhere || player->inRoom[r];
    if (!anywhere)
        Broken("a player in no room kept in the table");
    ++static_cast<tCount*>(data)->players;
    return true;
}

// Every kept value is a present player's: a room's of one in that room, a
// global one's of one in some room.
void CheckKeptValues(piConnection* peer)
{
    for (int r = 0; r < NumRooms; ++r) {
        for (int i = 0; i < ArrayLength(peer->roomWatchCache[r]); ++i) {
            const auto* entry = static_cast<piCachedKey*>(ArrayNth(peer->roomWatchCache[r], i));
            const piPlayer* player = piGetPlayer(peer, entry->nick);
            // The null test comes first, as a player who is gone has no inRoom to read.
            if (player == nullptr || !player->inRoom[r])
                Broken("a room key kept for a player not in the room");
        }
    }
    // Presence in the table is enough here, because CountOne has just shown that each player in it
    // is in some room.
    for (int i = 0; i < ArrayLength(peer->globalWatchCache); ++i) {
        const auto* entry = static_cast<piCachedKey*>(ArrayNth(peer->globalWatchCache, i));
        if (piGetPlayer(peer, entry->nick) == nullptr)
            Broken("a global key kept for a player gone");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    onlinekitfuzz::InstallHooks();
    chatClock = Clock;
    peerClock = Clock;
    // The first byte sets how many bytes arrive at a time, 1 to 64: a value of 130 gives 1 + 130 %
    // 64 = 3. Small chunks split lines across several receives.
    const unsigned chunk = 1 + data[0] % 64;
    // The chunk byte is not part of what the server says.
    ++data;
    --size;

    // Zeroed first, so a callback that is not set below stays null.
    PEERCallbacks callbacks{};
    callbacks.disconnected = Disconnected;
    callbacks.roomMessage = RoomMessage;
    callbacks.roomUTM = RoomUTM;
    callbacks.roomNameChanged = Renamed;
    callbacks.playerMessage = PlayerMessage;
    callbacks.playerUTM = PlayerUTM;
    callbacks.playerJoined = Joined;
    callbacks.playerLeft = Left;
    callbacks.kicked = Kicked;
    callbacks.playerChangedNick = Nick;
    callbacks.playerInfo = Info;
    callbacks.playerFlagsChanged = Flags;
    callbacks.roomKeyChanged = Key;
    callbacks.globalKeyChanged = GlobalKey;
    PEER peer = peerInitialize(&callbacks);
    if (peer == nullptr)
        return 0;
    PEERBool xpings[NumRooms] = {PEERTrue, PEERFalse, PEERFalse};
    peerSetTitle(peer, "krex2004ps2", "key", "krex2004ps2", "key", 0, 0, PEERFalse, nullptr, xpings);
    const char* roomKeys[] = {"team", "b_flags"};
    const char* globalKeys[] = {"rank", "username"};
    // Set before the room is joined, so these keys are already watched when the first players
    // appear. CheckKeptValues looks at what is kept for them.
    peerSetRoomWatchKeys(peer, TitleRoom, 2, roomKeys, PEERFalse);
    peerSetGlobalWatchKeys(peer, TitleRoom, 2, globalKeys, PEERFalse);

    // Connected as the connect operation would leave it, without a link.
    chatGlobalCallbacks global{};
    // Has to fill the table before ciNewConnection is given it, so that chat events reach the peer
    // layer.
    piSetGlobalCallbacks(peer, &global);
    ciConnection* chat = ciNewConnection("me", "name", "server", 6667, &global, nullptr);
    // No chat is attached to the peer yet, so shutting down the peer is all there is to undo.
    if (chat == nullptr) {
        peerShutdown(peer);
        return 0;
    }
    // No server has answered, so the connected state is set by hand in the socket, the chat and
    // the peer alike.
    chat->chatSocket.connectState = ciConnected;
    chat->connected = CHATTrue;
    // From here the peer holds the chat, and each way out goes through peerShutdown alone.
    peer->chat = chat;
    // The same nick as in ciNewConnection and in the server lines below; with another, the JOIN
    // would look like someone else's.
    std::strcpy(peer->nick, "me");
    peer->connected = PEERTrue;
    if (!piConnectTitle(peer)) {
        peerShutdown(peer);
        return 0;
    }
    // The request goes first, so that the lines fed next answer a join that is pending.
    peerJoinTitleRoom(peer, nullptr, nullptr, nullptr, PEERFalse);
    // A JOIN of our own, the name list (353) and its end (366). The channel ends in the title name
    // given to peerSetTitle and has to match it.
    const std::string entered = ":me!u@h JOIN :#GSP!krex2004ps2\r\n:s 353 me = #GSP!krex2004ps2 :@me other\r\n"
                                ":s 366 me #GSP!krex2004ps2 :End\r\n";
    ciSocketReceived(&chat->chatSocket, entered.data(), static_cast<int>(entered.size()));
    // Receiving only hands over the bytes; this call lets the peer layer act on them before the
    // next list arrives.
    peerThink(peer);
    // The user list the join asks for once in.
    const std::string names = ":s 353 me = #GSP!krex2004ps2 :@me other\r\n:s 366 me #GSP!krex2004ps2 :End\r\n";
    ciSocketReceived(&chat->chatSocket, names.data(), static_cast<int>(names.size()));
    peerThink(peer);
    // The fuzzed lines are meant for a joined room with a second player in it. Without this check
    // a failed setup would go unnoticed and the rest would test very little.
    if (!peer->inRoom[TitleRoom] || piGetPlayer(peer, "other") == nullptr)
        Broken("the title room was not entered");

    // The last chunk may be short: 10 bytes in chunks of 4 arrive as 4, 4 and 2. The loop stops
    // early once the chat is gone.
    for (size_t at = 0; at < size && peer->chat != nullptr; at += chunk) {
        const size_t n = size - at < chunk ? size - at : chunk;
        // The chat is read from the peer each time and not kept from the setup, since the previous
        // peerThink may have dropped it.
        ciSocketReceived(&static_cast<ciConnection*>(peer->chat)->chatSocket,
                         reinterpret_cast<const char*>(data + at), static_cast<int>(n));
        peerThink(peer);
        // A big step per chunk, so that work that waits on time comes due even within a short
        // input.
        g_now += 3000;
        tCount count{0};
        piForEachPlayer(peer, CountOne, &count);
        // After a disconnection there may be no table left, and then there is no count to compare.
        if (peer->players != nullptr && count.players != peer->players->count)
            Broken("the table's count differs from its players");
        CheckKeptValues(peer);
        // What it sends goes nowhere.
        if (peer->chat != nullptr)
            static_cast<ciConnection*>(peer->chat)->chatSocket.outputQueue.length = 0;
    }
    // Also reached when the link was lost midway, so shutting down has to work with and without a
    // chat.
    peerShutdown(peer);
    return 0;
}
