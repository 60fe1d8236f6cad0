// What the chat client tells the peer layer: messages, users coming, going,
// renamed or kicked, topics, modes and key broadcasts; and the UTMs that
// carry the game's own commands. UTMs are not authenticated: the sender is
// the nick the server gave, and the only command acted on here is a
// cross-ping report.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peerMain.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peerMangle.h"

// Receives the chat client's events and turns them into changes of peer state and callbacks for
// the game. A channel handler first maps the channel name to a room type and drops the event when
// there is none, then updates the players or the room, and adds its callback last. UTMs from
// private and channel messages take one path: piParseUTM splits the text into the two buffers
// below, processUTM acts on it for a known sender, and the callback is added from the same
// buffers. Because those buffers are shared, both uses must come before the next parse.
char piUTMCommand[8];
char piUTMParameters[PI_PLAYER_UTM_LIMIT - 5];

namespace {

piConnection* peerOf(void* param) { return static_cast<piConnection*>(param); }

// "@@@" and no space after it: a message of an older format.
bool isOldFormat(const char* message)
{
    // The length test makes message[3] a real character, so "@@@" alone is not old format. "@@@x"
    // is, and "@@@ x" is ordinary text.
    return std::strlen(message) >= 4 && std::strncmp(message, "@@@", 3) == 0 && message[3] != ' ';
}

// A command is told by all of its letters but the last: "PN" is "PNG".
bool isCommand(const char* command, const char* word)
{
    // For "PNG" two letters are compared, so "PN", "PNG" and "PNX" all match, and so does anything
    // longer that starts with "PN".
    return std::strncmp(command, word, std::strlen(word) - 1) == 0;
}

bool inRoom(const piPlayer* player, RoomType roomType) { return player != nullptr && player->inRoom[roomType]; }

// Reads a report that the sender measured a ping to another player. The parameters begin with that
// player's mangled address and hold the ping from offset 11. The sender must not be null; both
// message handlers check this before they call processUTM.
void crossPingReport(piConnection* peer, piPlayer* sender, bool fromRoom, RoomType roomType)
{
    if ((fromRoom && !peer->xpingRoom[roomType]) || piUTMParameters[0] == '\0')
        return;
    const unsigned int IP = piDemangleIP(piUTMParameters);
    // Twelve characters are the least that leave one at offset 11 for atoi to read; with eleven it
    // would see just the terminator.
    if (IP == 0 || std::strlen(piUTMParameters) < 12)
        return;
    const int ping = std::atoi(piUTMParameters + 11);
    piPlayer* other = piFindPlayerByIP(peer, IP);
    // The address must belong to a player already known here, and a ping from a player to himself
    // is dropped; nicks compare without regard to case.
    if (other == nullptr || piStrcasecmp(other->nick, sender->nick) == 0)
        return;
    if (fromRoom) {
        if (!inRoom(sender, roomType))
            return;
    } else {
        // A private report names no room, so one has to be found that has cross-pings on and holds
        // the local user, the sender and the other player together.
        bool shared = false;
        for (int r = 0; r < NumRooms && !shared; ++r)
            shared = peer->xpingRoom[r] && peer->inRoom[r] && sender->inRoom[r] && other->inRoom[r];
        if (!shared)
            return;
    }
    piUpdateXping(peer, sender->nick, other->nick, ping);
    piAddCrossPingCallback(peer, sender->nick, other->nick, ping);
}

void processUTM(piConnection* peer, piPlayer* player, bool fromRoom, RoomType roomType)
{
    if (isCommand(piUTMCommand, "PNG"))
        crossPingReport(peer, player, fromRoom, roomType);
    // "GML" starts a game only in a staging room, which this lobby never
    // joins; every other command is only reported.
}

// Both message handlers need a sender's nick and a text; an empty text is accepted, an empty nick
// is not.
bool usable(const char* user, const char* message) { return user != nullptr && user[0] != '\0' && message != nullptr; }

}  // namespace

// Splits at the first slash or space: "PNG/abc 5" gives the command "PNG" and the parameters "abc
// 5". Text that does not fit is refused whole, not cut short.
PEERBool piParseUTM(const char* message)
{
    if (message == nullptr)
        return PEERFalse;
    const size_t length = std::strcspn(message, "/ ");
    // With 8 bytes in the buffer, a command of 7 letters still fits with its terminator and one of
    // 8 is refused.
    if (length >= sizeof piUTMCommand)
        return PEERFalse;
    char command[sizeof piUTMCommand];
    std::memcpy(command, message, length);
    command[length] = '\0';
    // Without a separator the parameters are empty. Stepping past the terminator instead would
    // read beyond the message.
    const char* parameters = message[length] != '\0' ? message + length + 1 : "";
    if (std::strlen(parameters) >= sizeof piUTMParameters)
        return PEERFalse;
    // The shared buffers are written once both lengths have passed, so a refused message leaves
    // the earlier command and parameters in place.
    std::memcpy(piUTMCommand, command, length + 1);
    std::memcpy(piUTMParameters, parameters, std::strlen(parameters) + 1);
    return PEERTrue;
}

void piSetGlobalCallbacks(piConnection* peer, chatGlobalCallbacks* callbacks)
{
    // Clearing first leaves every callback not set below null instead of holding whatever the
    // caller's memory had.
    std::memset(callbacks, 0, sizeof *callbacks);
    callbacks->disconnected = piChatDisconnected;
    callbacks->privateMessage = piChatPrivateMessage;
    // Comes back as the last argument of each handler, where peerOf casts it; it has to be the
    // piConnection itself.
    callbacks->param = peer;
}

void piSetChannelCallbacks(piConnection* peer, chatChannelCallbacks* callbacks)
{
    std::memset(callbacks, 0, sizeof *callbacks);
    callbacks->channelMessage = piChannelMessage;
    callbacks->kicked = piChannelKicked;
    callbacks->userJoined = piChannelUserJoined;
    callbacks->userParted = piChannelUserParted;
    callbacks->userChangedNick = piChannelUserChangedNick;
    callbacks->topicChanged = piChannelTopicChanged;
    callbacks->channelModeChanged = piChannelModeChanged;
    callbacks->userModeChanged = piUserModeChanged;
    callbacks->newUserList = piChannelNewUserList;
    callbacks->broadcastKeyChanged = piBroadcastKeyChanged;
    callbacks->param = peer;
}

void piChatDisconnected(CHAT, const char* reason, void* param)
{
    piConnection* peer = peerOf(param);
    // The flag is set before the callback is added. Nothing is torn down here, inside the chat
    // client's own call.
    peer->disconnect = PEERTrue;
    piAddDisconnectedCallback(peer, reason != nullptr ? reason : "");
}

void piChatPrivateMessage(CHAT, const char* user, const char* message, int type, void* param)
{
    piConnection* peer = peerOf(param);
    if (!usable(user, message) || isOldFormat(message))
        return;
    if (type == CHAT_UTM || type == CHAT_ATM) {
        if (!piParseUTM(message))
            return;
        piPlayer* player = piGetPlayer(peer, user);
        // An unknown sender merely skips the handling done here; his UTM is still reported below.
        // TitleRoom is a filler, as the room type is not read when fromRoom is false.
        if (player != nullptr)
            processUTM(peer, player, false, TitleRoom);
        piAddPlayerUTMCallback(peer, user, piUTMCommand, piUTMParameters, type == CHAT_ATM ? PEERTrue : PEERFalse);
        return;
    }
    piAddPlayerMessageCallback(peer, user, message, static_cast<MessageType>(type));
}

void piChannelMessage(CHAT, const char* channel, const char* user, const char* message, int type, void* param)
{
    piConnection* peer = peerOf(param);
    RoomType roomType;
    if (!piRoomToType(peer, channel, &roomType) || !usable(user, message))
        return;
    piPlayer* player = piGetPlayer(peer, user);
    // Only a known player's old-format lines are dropped; from anyone else
    // they are ordinary text.
    if (player != nullptr && isOldFormat(message))
        return;
    if (type == CHAT_UTM || type == CHAT_ATM) {
        if (!piParseUTM(message))
            return;
        // Here the room type does count: a cross-ping report is taken if this room has cross-pings
        // on and the sender is in it.
        if (player != nullptr)
            processUTM(peer, player, true, roomType);
        piAddRoomUTMCallback(peer, roomType, user, piUTMCommand, piUTMParameters,
                             type == CHAT_ATM ? PEERTrue : PEERFalse);
        return;
    }
    piAddRoomMessageCallback(peer, roomType, user, message, static_cast<MessageType>(type));
}

void piChannelKicked(CHAT, const char* channel, const char* user, const char* reason, void* param)
{
    piConnection* peer = peerOf(param);
    RoomType roomType;
    if (!piRoomToType(peer, channel, &roomType))
        return;
    // The room is left first and the kick reported after it.
    piLeaveRoom(peer, roomType, nullptr);
    piAddKickedCallback(peer, roomType, user, reason);
}

void piChannelUserJoined(CHAT chat, const char* channel, const char* user, int mode, void* param)
{
    piConnection* peer = peerOf(param);
    RoomType roomType;
    if (!piRoomToType(peer, channel, &roomType))
        return;
    piPlayer* player = piPlayerJoinedRoom(peer, user, roomType, mode);
    if (player == nullptr)
        return;
    // Asked just when the address and profile id are still missing. The name is unpacked only if
    // the chat client had the user's information at hand; otherwise the player joins without them
    // and a later "username" key can fill them in.
    if (!player->gotIPAndProfileID) {
        const char* name = nullptr;
        const char* address = nullptr;
        unsigned int IP = 0;
        int profileID = 0;
        if (chatGetBasicUserInfoNoWait(chat, user, &name, &address) && piDemangleUser(name, &IP, &profileID))
            piSetPlayerIPAndProfileID(peer, user, IP, profileID);
    }
    // The player is already entered in the room at this point, which matters because watched room
    // values are kept for players in the room and no others.
    piKeyCacheRefreshPlayer(peer, roomType, user);
    piAddPlayerJoinedCallback(peer, roomType, user);
}

void piChannelUserParted(CHAT, const char* channel, const char* user, int why, const char* reason, const char*,
                         void* param)
{
    piConnection* peer = peerOf(param);
    RoomType roomType;
    if (!piRoomToType(peer, channel, &roomType))
        return;
    piPlayerLeftRoom(peer, user, roomType);
    // A kick or a kill replaces the given reason with the fixed word "Kicked"; otherwise the
    // reason is passed on, with null turned into an empty text.
    const char* said = why == CHAT_KICKED || why == CHAT_KILLED ? "Kicked" : (reason != nullptr ? reason : "");
    piAddPlayerLeftCallback(peer, roomType, user, said);
}

void piChannelUserChangedNick(CHAT, const char* channel, const char* oldNick, const char* newNick, void* param)
{
    piConnection* peer = peerOf(param);
    RoomType roomType;
    if (!piRoomToType(peer, channel, &roomType))
        return;
    piPlayerChangedNick(peer, oldNick, newNick);
    piAddPlayerChangedNickCallback(peer, roomType, oldNick, newNick);
}

void piChannelTopicChanged(CHAT, const char* channel, const char* topic, void* param)
{
    piConnection* peer = peerOf(param);
    RoomType roomType;
    // The topic serves as the room's name. An empty topic keeps the old name, and an unchanged
    // one, compared with case, causes no second report.
    if (!piRoomToType(peer, channel, &roomType) || topic == nullptr || topic[0] == '\0' ||
        std::strcmp(topic, peer->names[roomType]) == 0)
        return;
    piCopy(peer->names[roomType], topic, PI_NAME_MAX_LEN);
    // While the room is not yet joined, the new name is stored without a callback.
    if (peer->inRoom[roomType])
        piAddRoomNameChangedCallback(peer, roomType);
}

void piChannelNewUserList(CHAT, const char* channel, int numUsers, const char** users, int* modes, void* param)
{
    piConnection* peer = peerOf(param);
    RoomType roomType;
    if (!piRoomToType(peer, channel, &roomType))
        return;
    // The list replaces the membership, so players missing from it must be cleared before the
    // listed ones are entered. The keys are asked for afterwards, when the players who will own
    // the answers are in place.
    piClearRoomPlayers(peer, roomType);
    for (int i = 0; i < numUsers && users != nullptr; ++i)
        piPlayerJoinedRoom(peer, users[i], roomType, modes != nullptr ? modes[i] : 0);
    piKeyCacheRefreshRoom(peer, roomType);
    piAddNewPlayerListCallback(peer, roomType);
}

void piUserModeChanged(CHAT, const char* channel, const char* user, int mode, void* param)
{
    piConnection* peer = peerOf(param);
    RoomType roomType;
    if (!piRoomToType(peer, channel, &roomType))
        return;
    // Updates the stored flags; this handler adds no callback of its own.
    piSetPlayerModeFlags(peer, user, roomType, mode);
}

void piChannelModeChanged(CHAT, const char* channel, CHATChannelMode* mode, void* param)
{
    piConnection* peer = peerOf(param);
    RoomType roomType;
    if (!piRoomToType(peer, channel, &roomType))
        return;
    piAddRoomModeChangedCallback(peer, roomType, mode);
}

// Broadcasts go through the same piRoomKeyChanged as the answers to key listings, so both update
// players and kept values alike.
void piBroadcastKeyChanged(CHAT, const char* channel, const char* user, const char* key, const char* value,
                           void* param)
{
    piConnection* peer = peerOf(param);
    RoomType roomType;
    if (!piRoomToType(peer, channel, &roomType))
        return;
    // The room-key handling reports what is the caller's, once.
    piRoomKeyChanged(peer, roomType, user, key, value);
}
