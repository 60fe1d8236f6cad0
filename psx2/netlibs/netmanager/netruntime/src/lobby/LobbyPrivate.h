// What the lobby's files share: the peer lobby's callbacks the lobby
// installs, the key lookup every callback reads with, and the small helpers
// around nicks and player records.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/inc/Lobby.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/natneg/natneg.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peer.h"

namespace lobby {

// The longest value the key lookup gives back; a longer one is cut.
constexpr unsigned int kMaxValueLength = 255;

// The value of `key` in a backslash key/value text: what follows the first
// "\key\" up to the next backslash or the end, cut to 255 characters. Null
// for no occurrence (or a null text or key). Two static buffers used in
// turn: two results can be held at once, the third overwrites the first.
const char* KeyValue(const char* text, const char* key);

// The player's name in a nick: its key "n".
inline const char* NameOfNick(const char* nick) { return KeyValue(nick, "n"); }

// Copies `text` into `out` (`size` bytes, cut to fit) with every backslash
// turned into "/", so that a name or value never adds keys of its own to
// the text it goes into.
void CopyWithoutBackslash(char* out, unsigned int size, const char* text);

// The chat nick of a player of that name.
void MakeNick(char* out, unsigned int size, const char* name);

// The nick user-to-user messages for the player go to: the player's
// "chat_nick" attribute, or the nick built from the profile name when the
// attribute is missing or cut by its field.
void NickOf(const cUser& player, char* out, unsigned int size);

// A player record copied as data: what only the local user owns (its
// connection and text buffers) stays with it.
void CopyUser(cUser& to, const cUser& from);

PEER Peer();
bool PeerConnected();

// The callbacks (each does nothing without the lobby parameter).
void OnlineKitPeerDisconnectedCallback(PEER, const char* reason, void* param);
void RoomMessageCallback(PEER, RoomType, const char* nick, const char* message, MessageType, void* param);
void RoomNameChangedCallback(PEER, RoomType roomType, void* param);
void OnlineKitPlayerMessageCallback(PEER, const char* nick, const char* message, MessageType, void* param);
void OnlineKitPeerPlayerUTMCallback(PEER, const char* nick, const char* command, const char* parameters, PEERBool,
                                    void* param);
void OnlineKitPeerPlayerJoinedCallback(PEER, RoomType, const char* nick, void* param);
void OnlineKitPeerPlayerLeftCallback(PEER, RoomType, const char* nick, const char* reason, void* param);
void OnlineKitPeerPlayerChangedNickCallback(PEER, RoomType, const char* oldNick, const char* newNick, void* param);
void PlayerInfoCallback(PEER, RoomType, const char* nick, unsigned int IP, int profileID, void* param);
void PlayerFlagsChangedCallback(PEER, RoomType, const char* nick, int oldFlags, int newFlags, void* param);
void OnlineKitPeerPingCallback(PEER, const char* nick, int ping, void* param);
void GlobalKeyChangedCallback(PEER, const char* nick, const char* key, const char* value, void* param);
void RoomKeyChangedCallback(PEER, RoomType, const char* nick, const char* key, const char* value, void* param);
void OnlineKitPeerPlayerConnectCallback(PEER, PEERBool success, void* param);
void OnlineKitPeerNickErrorCallback(PEER, int type, const char* nick, void* param);
void JoinRoomCallback(PEER, PEERBool success, PEERJoinResult result, RoomType, void* param);
void GetRoomKeysCallback(PEER, PEERBool success, RoomType, const char* nick, int num, char** keys, char** values,
                         void* param);
void ChatChannelEnumEachCallback(CHAT, CHATBool success, int index, const char* channel, const char* topic,
                                 int numUsers, void* param);
void ChatChannelEnumAllCallback(CHAT, CHATBool success, int numChannels, const char** channels,
                                const char** topics, int* numUsers, void* param);

void LobbyOnlineKitNegotiateProgressCallback(NegotiateState state, void*);
void LobbyOnlineKitNegotiateCompletedCallback(NegotiateResult result, int, sceEENetSockaddrIn* remoteaddr, void*);

// The join result of the peer lobby as the lobby's code.
int JoinResultCode(PEERBool success, PEERJoinResult result);

// A received invitation's parameters and a received answer (also what the
// fuzz target drives): the invited console's and the inviter's halves.
void ReceiveInvitation(const char* nick, const char* parameters);
void ReceiveAnswer(const char* nick, const char* parameters);
void ReceiveCancel(const char* nick);

// Whether the invitation record is one this console sent: the inviter's
// record names its own copy of the invited player, the invited console's
// the room's entry of the inviter.
bool InvitationIsOurs();

// A host URL of the form "netruntime://a.b.c.d:port".
bool IsHostURL(const char* text);

}  // namespace lobby
