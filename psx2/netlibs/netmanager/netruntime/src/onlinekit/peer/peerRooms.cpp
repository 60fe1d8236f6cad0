// The peer object's three room slots, each bound to one chat channel.
#include <cstring>

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peerMain.h"

namespace {

// Empties a slot's names and its four state flags. The player records and counts are not touched;
// piLeaveRoom deals with the players.
void clearSlot(piConnection* peer, int roomType)
{
    peer->rooms[roomType][0] = '\0';
    peer->names[roomType][0] = '\0';
    peer->enteringRoom[roomType] = PEERFalse;
    peer->inRoom[roomType] = PEERFalse;
    peer->cancelJoinRoom[roomType] = PEERFalse;
    peer->cancelJoinRoomError[roomType] = PEERFalse;
}

}  // namespace

bool piInOrEntering(const piConnection* peer, RoomType roomType)
{
    return peer->inRoom[roomType] || peer->enteringRoom[roomType];
}

PEERBool piRoomsInit(piConnection* peer)
{
    for (int r = 0; r < NumRooms; ++r)
        clearSlot(peer, r);
    peer->titleRoomChannel[0] = '\0';
    return PEERTrue;
}

void piRoomsCleanup(piConnection* peer)
{
    for (int r = 0; r < NumRooms; ++r) {
        // Leaving comes before the clearing, because piLeaveRoom needs the slot's state and
        // channel name to do anything.
        if (piInOrEntering(peer, static_cast<RoomType>(r)))
            piLeaveRoom(peer, static_cast<RoomType>(r), nullptr);
        clearSlot(peer, r);
    }
    peer->titleRoomChannel[0] = '\0';
}

// Binds the slot to its channel, after which piRoomToType can find it and joins are accepted. A
// null or overlong channel changes nothing; one of exactly PI_ROOM_MAX_LEN characters is refused,
// as no place is left for the terminator.
void piStartedEnteringRoom(piConnection* peer, RoomType roomType, const char* channel)
{
    if (channel == nullptr || std::strlen(channel) >= PI_ROOM_MAX_LEN)
        return;
    piCopy(peer->rooms[roomType], channel, PI_ROOM_MAX_LEN);
    peer->enteringRoom[roomType] = PEERTrue;
}

// Turns entering into being in the room. A null name is stored as an empty one.
void piFinishedEnteringRoom(piConnection* peer, RoomType roomType, const char* name)
{
    peer->inRoom[roomType] = PEERTrue;
    peer->enteringRoom[roomType] = PEERFalse;
    piCopy(peer->names[roomType], name != nullptr ? name : "", PI_NAME_MAX_LEN);
    piKeyCacheRefreshRoom(peer, roomType);
}

// Works for a room being entered as well as for one already joined; otherwise it does nothing.
void piLeaveRoom(piConnection* peer, RoomType roomType, const char* reason)
{
    if (!piInOrEntering(peer, roomType))
        return;
    // Needs the channel name, so it runs before the slot's name is wiped below.
    if (peer->connected && peer->chat != nullptr)
        chatLeaveChannel(peer->chat, peer->rooms[roomType], reason);
    piClearRoomPlayers(peer, roomType);
    if (peer->inRoom[roomType])
        peer->inRoom[roomType] = PEERFalse;
    else
        peer->enteringRoom[roomType] = PEERFalse;
    peer->rooms[roomType][0] = '\0';
    peer->names[roomType][0] = '\0';
    piKeyCacheCleanse(peer);
}

// Finds the slot bound to a channel. On PEERFalse `*roomType` is left unwritten, so callers must
// check the result first.
PEERBool piRoomToType(piConnection* peer, const char* channel, RoomType* roomType)
{
    if (channel == nullptr || channel[0] == '\0')
        return PEERFalse;
    for (int r = 0; r < NumRooms; ++r) {
        if (peer->rooms[r][0] != '\0' && piStrcasecmp(peer->rooms[r], channel) == 0) {
            *roomType = static_cast<RoomType>(r);
            return PEERTrue;
        }
    }
    return PEERFalse;
}
