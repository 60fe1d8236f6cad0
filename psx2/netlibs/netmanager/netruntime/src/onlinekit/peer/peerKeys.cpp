// Room keys: each player's address and profile id (the "username" key), his
// flags ("b_flags") and the game's own data (every "b_" key, reported).
// No key is ever watched in this lobby, so nothing is cached; the refresh
// of a room asks for what the rooms themselves need.
#include <cstring>

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peerMain.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peerMangle.h"

namespace {

const char kEndOfListing[] = "(END)";

// Answers whether the key is the caller's to hear about.
bool keyChanged(piConnection* peer, RoomType roomType, const char* nick, const char* key, const char* value)
{
    if (nick == nullptr || nick[0] == '\0')
        return true;
    if (key == nullptr)
        return false;
    if (value == nullptr)
        value = "";
    if (piStrcasecmp(key, "username") == 0) {
        if (std::strcmp(nick, kEndOfListing) == 0) {
            piAddPlayerInfoCallback(peer, roomType, nullptr, 0, 0);
            return false;
        }
        piPlayer* player = piGetPlayer(peer, nick);
        unsigned int IP = 0;
        int profileID = 0;
        // What a player's own user name says is trusted for pings and
        // display only.
        if (player != nullptr && !player->gotIPAndProfileID && piDemangleUser(value, &IP, &profileID))
            piSetPlayerIPAndProfileID(peer, nick, IP, profileID);
        if (player != nullptr && player->gotIPAndProfileID)
            piAddPlayerInfoCallback(peer, roomType, nick, player->IP, player->profileID);
        else
            piAddPlayerInfoCallback(peer, roomType, nick, 0, 0);
    }
    if (piStrcasecmp(key, "b_flags") == 0)
        piSetPlayerRoomFlags(peer, nick, roomType, value);
    return std::strncmp(key, "b_", 2) == 0;
}

void roomKeysResult(CHAT, CHATBool success, const char*, const char* user, int num, const char** keys,
                    const char** values, void* param)
{
    auto* listing = static_cast<piKeyListing*>(param);
    piConnection* peer = listing->peer;
    if (!success)
        return;
    if (user != nullptr) {
        for (int i = 0; i < num && keys != nullptr; ++i)
            piRoomKeyChanged(peer, listing->roomType, user, keys[i], values != nullptr ? values[i] : nullptr);
        return;
    }
    for (int i = 0; i < listing->num; ++i)
        piRoomKeyChanged(peer, listing->roomType, kEndOfListing, listing->keys[i], nullptr);
}

}  // namespace

PEERBool piKeysInit(piConnection*) { return PEERTrue; }

void piKeysCleanup(piConnection*) {}

void piRoomKeyChanged(piConnection* peer, RoomType roomType, const char* nick, const char* key, const char* value)
{
    if (keyChanged(peer, roomType, nick, key, value))
        piAddRoomKeyChangedCallback(peer, roomType, nick, key, value);
}

void piKeyCacheRefreshRoom(piConnection* peer, RoomType roomType)
{
    if (!piInOrEntering(peer, roomType) || peer->chat == nullptr)
        return;
    piKeyListing& listing = peer->keyListings[roomType];
    listing.peer = peer;
    listing.roomType = roomType;
    listing.num = 0;
    if (peer->pingRoom[roomType])
        listing.keys[listing.num++] = "username";
    listing.keys[listing.num++] = "b_flags";
    chatGetChannelKeys(peer->chat, peer->rooms[roomType], "*", listing.num, listing.keys, roomKeysResult, &listing,
                       CHATFalse);
}

void piKeyCacheRefreshPlayer(piConnection* peer, RoomType roomType, const char*)
{
    // Only watched keys would be asked for here, and none are.
    (void)peer;
    (void)roomType;
}

void piKeyCacheCleanse(piConnection*) {}

void piKeyCachePlayerChangedNick(piConnection*, const char*, const char*) {}
