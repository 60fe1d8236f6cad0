// The peer lobby: the chat connection turned into a game lobby. One chat
// connection a peer object, a title room with its players, pings between
// the players, per-player keys and user-to-user messages (UTMs) carrying the
// game's own commands. Everything runs inside the caller's calls; every
// callback is queued and delivered by peerThink (or the wait of a blocking
// call), never from inside the call that caused it.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chat.h"

enum PEERBool { PEERFalse = 0, PEERTrue = 1 };

// The peer object's room slots.
enum RoomType { TitleRoom = 0, GroupRoom = 1, StagingRoom = 2, NumRooms = 3 };

// The chat layer's 3 and 4 stand for UTM and authenticated UTM.
enum MessageType { NormalMessage = 0, ActionMessage = 1, NoticeMessage = 2 };

enum PEERJoinResult {
    PEERJoinSuccess = 0,
    PEERFullRoom = 1,
    PEERInviteOnlyRoom = 2,
    PEERBannedFromRoom = 3,
    PEERBadPassword = 4,
    PEERAlreadyInRoom = 5,
    PEERNoTitleSet = 6,
    PEERNoConnection = 7,
    PEERJoinFailed = 8,
};

// A player's flags in one room: the first four travel in the room key
// "b_flags", the last two follow the chat channel's modes.
enum {
    PEER_FLAG_STAGING = 1,
    PEER_FLAG_READY = 2,
    PEER_FLAG_PLAYING = 4,
    PEER_FLAG_AWAY = 8,
    PEER_FLAG_OP = 16,
    PEER_FLAG_VOICE = 32,
};

struct piConnection;
using PEER = piConnection*;

// Event callbacks: the peer object first, the caller's `param` last.
using peerDisconnectedCallback = void (*)(PEER peer, const char* reason, void* param);
using peerRoomMessageCallback = void (*)(PEER peer, RoomType roomType, const char* nick, const char* message,
                                         MessageType messageType, void* param);
using peerRoomUTMCallback = void (*)(PEER peer, RoomType roomType, const char* nick, const char* command,
                                     const char* parameters, PEERBool authenticated, void* param);
using peerRoomNameChangedCallback = void (*)(PEER peer, RoomType roomType, void* param);
using peerRoomModeChangedCallback = void (*)(PEER peer, RoomType roomType, CHATChannelMode* mode, void* param);
using peerPlayerMessageCallback = void (*)(PEER peer, const char* nick, const char* message, MessageType messageType,
                                           void* param);
using peerPlayerUTMCallback = void (*)(PEER peer, const char* nick, const char* command, const char* parameters,
                                       PEERBool authenticated, void* param);
using peerReadyChangedCallback = void (*)(PEER peer, const char* nick, PEERBool ready, void* param);
using peerGameStartedCallback = void (*)(PEER peer, unsigned int IP, const char* message, void* param);
using peerPlayerJoinedCallback = void (*)(PEER peer, RoomType roomType, const char* nick, void* param);
using peerPlayerLeftCallback = void (*)(PEER peer, RoomType roomType, const char* nick, const char* reason,
                                        void* param);
using peerKickedCallback = void (*)(PEER peer, RoomType roomType, const char* nick, const char* reason, void* param);
using peerNewPlayerListCallback = void (*)(PEER peer, RoomType roomType, void* param);
using peerPlayerChangedNickCallback = void (*)(PEER peer, RoomType roomType, const char* oldNick,
                                               const char* newNick, void* param);
// A null nick ends the listing of a room.
using peerPlayerInfoCallback = void (*)(PEER peer, RoomType roomType, const char* nick, unsigned int IP,
                                        int profileID, void* param);
using peerPlayerFlagsChangedCallback = void (*)(PEER peer, RoomType roomType, const char* nick, int oldFlags,
                                                int newFlags, void* param);
using peerPingCallback = void (*)(PEER peer, const char* nick, int ping, void* param);
using peerCrossPingCallback = void (*)(PEER peer, const char* nick1, const char* nick2, int crossPing, void* param);
using peerGlobalKeyChangedCallback = void (*)(PEER peer, const char* nick, const char* key, const char* value,
                                              void* param);
using peerRoomKeyChangedCallback = void (*)(PEER peer, RoomType roomType, const char* nick, const char* key,
                                            const char* value, void* param);
// Query-reporting hooks: kept in the table's layout, never called.
using peerQRHook = void (*)();

// The caller's table, copied by peerInitialize; a null member is an event
// not reported.
struct PEERCallbacks {
    peerDisconnectedCallback disconnected;
    peerRoomMessageCallback roomMessage;
    peerRoomUTMCallback roomUTM;
    peerRoomNameChangedCallback roomNameChanged;
    peerRoomModeChangedCallback roomModeChanged;
    peerPlayerMessageCallback playerMessage;
    peerPlayerUTMCallback playerUTM;
    peerReadyChangedCallback readyChanged;
    peerGameStartedCallback gameStarted;
    peerPlayerJoinedCallback playerJoined;
    peerPlayerLeftCallback playerLeft;
    peerKickedCallback kicked;
    peerNewPlayerListCallback newPlayerList;
    peerPlayerChangedNickCallback playerChangedNick;
    peerPlayerInfoCallback playerInfo;
    peerPlayerFlagsChangedCallback playerFlagsChanged;
    peerPingCallback ping;
    peerCrossPingCallback crossPing;
    peerGlobalKeyChangedCallback globalKeyChanged;
    peerRoomKeyChangedCallback roomKeyChanged;
    peerQRHook qrServerKey;
    peerQRHook qrPlayerKey;
    peerQRHook qrTeamKey;
    peerQRHook qrKeyList;
    peerQRHook qrCount;
    peerQRHook qrAddError;
    peerQRHook qrNatNegotiateCallback;
    void* param;
};

// Operation callbacks.
using peerConnectCallback = void (*)(PEER peer, PEERBool success, void* param);
// `type` is the chat layer's nick error (CHAT_IN_USE, CHAT_INVALID).
using peerNickErrorCallback = void (*)(PEER peer, int type, const char* nick, void* param);
using peerJoinRoomCallback = void (*)(PEER peer, PEERBool success, PEERJoinResult result, RoomType roomType,
                                      void* param);
// One call a player for "*", then one with a null nick.
using peerGetRoomKeysCallback = void (*)(PEER peer, PEERBool success, RoomType roomType, const char* nick, int num,
                                         char** keys, char** values, void* param);

// Null when memory runs out.
PEER peerInitialize(PEERCallbacks* callbacks);
// `pingRooms`, `crossPingRooms`: a flag a room type, or null for none.
PEERBool peerSetTitle(PEER peer, const char* title, const char* qrSecretKey, const char* sbName,
                      const char* sbSecretKey, int sbGameVersion, int sbMaxUpdates, PEERBool natNegotiate,
                      PEERBool pingRooms[NumRooms], PEERBool crossPingRooms[NumRooms]);
void peerClearTitle(PEER peer);
void peerConnect(PEER peer, const char* nick, int profileID, peerNickErrorCallback nickErrorCallback,
                 peerConnectCallback connectCallback, void* param, PEERBool blocking);
void peerRetryWithNick(PEER peer, const char* nick);
PEERBool peerIsConnected(PEER peer);
// Deferred while a callback runs: both take effect once it returned.
void peerDisconnect(PEER peer);
void peerShutdown(PEER peer);
void peerThink(PEER peer);
CHAT peerGetChat(PEER peer);
unsigned int peerGetLocalIP(PEER peer);

void peerJoinTitleRoom(PEER peer, const char* password, peerJoinRoomCallback callback, void* param,
                       PEERBool blocking);
void peerLeaveRoom(PEER peer, RoomType roomType, const char* reason);
void peerMessageRoom(PEER peer, RoomType roomType, const char* message, MessageType messageType);
void peerMessagePlayer(PEER peer, const char* nick, const char* message, MessageType messageType);
void peerUTMPlayer(PEER peer, const char* nick, const char* command, const char* parameters,
                   PEERBool authenticate);
const char* peerGetRoomName(PEER peer, RoomType roomType);
void peerSetTitleRoomChannel(PEER peer, const char* channel);
PEERBool peerGetPlayerPing(PEER peer, const char* nick, int* ping);
PEERBool peerGetPlayerInfoNoWait(PEER peer, const char* nick, unsigned int* IP, int* profileID);
void peerSetRoomKeys(PEER peer, RoomType roomType, const char* nick, int num, const char** keys,
                     const char** values);
void peerGetRoomKeys(PEER peer, RoomType roomType, const char* nick, int num, const char** keys,
                     peerGetRoomKeysCallback callback, void* param, PEERBool blocking);

// Keys watched in a room type: reported as they change (global keys
// through globalKeyChanged, room keys through roomKeyChanged) and their
// last values kept for every player of the room. The names replace the
// room type's list, or with `addKeys` join it; a joined room is asked for
// the newly watched keys at once.
void peerSetGlobalWatchKeys(PEER peer, RoomType roomType, int num, const char** keys, PEERBool addKeys);
void peerSetRoomWatchKeys(PEER peer, RoomType roomType, int num, const char** keys, PEERBool addKeys);
// The kept value of a watched key; false when none is kept. The text lives
// until the key changes or the player leaves.
PEERBool peerGetGlobalWatchKey(PEER peer, const char* nick, const char* key, const char** value);
PEERBool peerGetRoomWatchKey(PEER peer, RoomType roomType, const char* nick, const char* key, const char** value);

// The chat server a connect opens; by default the host "online.cfg" names,
// else the service's own.
void peerSetChatServer(PEER peer, const char* address);
