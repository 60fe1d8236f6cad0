// The peer object and what the peer layer's parts share: rooms, players,
// keys, operations, pings, the callback queue and the chat event handlers.
#pragma once

#include <cstdint>

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/common/darray.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peer.h"

enum { PI_NICK_MAX_LEN = 64, PI_TITLE_MAX_LEN = 32, PI_ROOM_MAX_LEN = 257, PI_NAME_MAX_LEN = 512 };
enum { PI_SB_LEN = 32, PI_SECRET_KEY_LEN = 64, PI_HOST_LEN = 128 };
// The room and player UTM limits (command + parameters + 5 stays below).
enum { PI_ROOM_UTM_LIMIT = 513, PI_PLAYER_UTM_LIMIT = 3097 };
enum { PI_CHAT_PORT = 6667, PI_PING_PORT = 13139 };
constexpr uint64_t PI_CHAT_PING_TIME = 300000;

struct piPlayer {
    char nick[PI_NICK_MAX_LEN];
    PEERBool inRoom[NumRooms];
    PEERBool local;
    unsigned int IP;
    int profileID;
    PEERBool gotIPAndProfileID;
    int flags[NumRooms];
    uint64_t lastPingSend;
    uint64_t lastPingRecv;
    uint64_t lastXping;
    PEERBool waitingForPing;
    int pingsReturned;
    int pingsLostConsecutive;
    int pingAverage;
    int pingHistory[4];
    int pingHistoryNum;
    int numPings;
    PEERBool xpingSent;
    PEERBool inPingRoom;
    PEERBool inXpingRoom;
    piPlayer* next;  // the bucket's chain
};

struct piXping {
    char nicks[2][PI_NICK_MAX_LEN];
    int ping;
    piXping* next;
};

// A table of records chained in 32 buckets, walked bucket by bucket in the
// order of entering; a walk may remove the record it is at.
enum { PI_TABLE_BUCKETS = 32 };
struct piPlayerTable {
    piPlayer* buckets[PI_TABLE_BUCKETS];
    int count;
};
struct piXpingTable {
    piXping* buckets[PI_TABLE_BUCKETS];
};

struct piConnection;
// A key request under way: the chat client hands it back with each result.
// A room-wide listing of room keys keeps copies of the names it asked for,
// to end the listing with them; every other request asks for none.
struct piKeyListing {
    piConnection* peer;
    RoomType roomType;
    int num;
    char** keys;
};

// One watched key's value, for one player.
struct piCachedKey {
    char* nick;
    char* key;
    char* value;
};

struct piConnection {
    CHAT chat;
    char nick[PI_NICK_MAX_LEN];
    PEERBool connecting;
    PEERBool connected;
    peerNickErrorCallback nickErrorCallback;
    uint64_t lastChatPing;
    unsigned int IP;
    int profileID;
    char title[PI_TITLE_MAX_LEN];
    char rooms[NumRooms][PI_ROOM_MAX_LEN];
    PEERBool enteringRoom[NumRooms];
    PEERBool inRoom[NumRooms];
    char names[NumRooms][PI_NAME_MAX_LEN];
    PEERBool cancelJoinRoom[NumRooms];
    PEERBool cancelJoinRoomError[NumRooms];
    char titleRoomChannel[PI_ROOM_MAX_LEN];
    piPlayerTable* players;
    int numPlayers[NumRooms];
    PEERBool doPings;
    int lastPingTimeMod;
    PEERBool pingRoom[NumRooms];
    PEERBool xpingRoom[NumRooms];
    piXpingTable* xpings;
    uint32_t lastXpingSend;
    char qrSecretKey[PI_SECRET_KEY_LEN];
    PEERBool natNegotiate;
    char sbName[PI_SB_LEN];
    char sbSecretKey[PI_SB_LEN];
    int sbGameVersion;
    int sbMaxUpdates;
    int nextID;
    DArray operationList;
    int operationsStarted;
    int operationsFinished;
    PEERCallbacks callbacks;
    DArray callbackList;
    int callbacksQueued;
    int callbacksCalled;
    int callbackDepth;
    PEERBool disconnect;
    PEERBool shutdown;
    // Whether this object started the program's pinger (only its owner
    // stops it).
    PEERBool ownsPinger;
    char chatServer[PI_HOST_LEN];
    // A room's listing of room keys, and what every other key request of
    // the room hands back.
    piKeyListing keyListings[NumRooms];
    piKeyListing keyRequests[NumRooms];
    // Per room type, the names of the watched global and room keys (texts,
    // letter case ignored), and the values they had last.
    DArray globalWatchKeys[NumRooms];
    DArray roomWatchKeys[NumRooms];
    DArray globalWatchCache;
    DArray roomWatchCache[NumRooms];
};

// The clock the peer layer times pings and keep-alives by (the kit's
// millisecond clock unless replaced).
extern uint64_t (*peerClock)();

// ---- main ----
int piNextID(piConnection* peer);
// The think step; `blockingID` -1 for the main loop.
void piThink(piConnection* peer, int blockingID);
// Makes the room slots, the player table and pings of a title on a
// connected object; false when the player table cannot be made.
PEERBool piConnectTitle(piConnection* peer);
void piDisconnectTitle(piConnection* peer);
// The room form of a UTM (the pings' cross-ping reports).
void piSendRoomUTM(piConnection* peer, RoomType roomType, const char* command, const char* parameters,
                   PEERBool authenticate);
// Copies at most size-1 characters and ends them.
void piCopy(char* to, const char* from, int size);
int piStrcasecmp(const char* a, const char* b);

// ---- callbacks ----
enum piCallbackType {
    PI_CONNECT_CALLBACK = 0,
    PI_JOIN_ROOM_CALLBACK = 1,
    PI_LIST_GROUP_ROOMS_CALLBACK = 2,
    PI_LISTING_GAMES_CALLBACK = 3,
    PI_NICK_ERROR_CALLBACK = 4,
    PI_ENUM_PLAYERS_CALLBACK = 5,
    PI_GET_PLAYER_PROFILE_ID_CALLBACK = 6,
    PI_GET_PLAYER_IP_CALLBACK = 7,
    PI_ROOM_MESSAGE_CALLBACK = 8,
    PI_ROOM_UTM_CALLBACK = 9,
    PI_ROOM_NAME_CHANGED_CALLBACK = 10,
    PI_ROOM_MODE_CHANGED_CALLBACK = 11,
    PI_PLAYER_MESSAGE_CALLBACK = 12,
    PI_PLAYER_UTM_CALLBACK = 13,
    PI_READY_CHANGED_CALLBACK = 14,
    PI_GAME_STARTED_CALLBACK = 15,
    PI_PLAYER_JOINED_CALLBACK = 16,
    PI_PLAYER_LEFT_CALLBACK = 17,
    PI_KICKED_CALLBACK = 18,
    PI_NEW_PLAYER_LIST_CALLBACK = 19,
    PI_PLAYER_CHANGED_NICK_CALLBACK = 20,
    PI_PLAYER_INFO_CALLBACK = 21,
    PI_DISCONNECTED_CALLBACK = 22,
    PI_PING_CALLBACK = 23,
    PI_CROSS_PING_CALLBACK = 24,
    PI_CHANGE_NICK_CALLBACK = 25,
    PI_GLOBAL_KEY_CHANGED_CALLBACK = 26,
    PI_ROOM_KEY_CHANGED_CALLBACK = 27,
    PI_GET_GLOBAL_KEYS_CALLBACK = 28,
    PI_GET_ROOM_KEYS_CALLBACK = 29,
    PI_PLAYER_FLAGS_CHANGED_CALLBACK = 30,
    PI_NUM_CALLBACK_TYPES
};

// One record serves every type: the values each type carries, in the
// order its callback takes them.
struct piCallbackParams {
    int ints[4];
    unsigned int IP;
    const char* texts[3];
    int num;
    const char** keys;
    const char** values;
    const CHATChannelMode* mode;
};

PEERBool piCallbacksInit(piConnection* peer);
void piCallbacksCleanup(piConnection* peer);
// -1 when nothing was queued; else `opID`.
int piAddCallback(piConnection* peer, PEERBool success, void (*callback)(), void* param, piCallbackType type,
                  const piCallbackParams& params, int opID);
void piCallbacksThink(piConnection* peer, int blockingID);
PEERBool piIsCallbackFinished(piConnection* peer, int opID);

void piAddConnectCallback(piConnection* peer, PEERBool success, peerConnectCallback callback, void* param, int opID);
void piAddJoinRoomCallback(piConnection* peer, PEERBool success, PEERJoinResult result, RoomType roomType,
                           peerJoinRoomCallback callback, void* param, int opID);
void piAddNickErrorCallback(piConnection* peer, int type, const char* nick, peerNickErrorCallback callback,
                            void* param, int opID);
void piAddRoomMessageCallback(piConnection* peer, RoomType roomType, const char* nick, const char* message,
                              MessageType messageType);
void piAddRoomUTMCallback(piConnection* peer, RoomType roomType, const char* nick, const char* command,
                          const char* parameters, PEERBool authenticated);
void piAddRoomNameChangedCallback(piConnection* peer, RoomType roomType);
void piAddRoomModeChangedCallback(piConnection* peer, RoomType roomType, const CHATChannelMode* mode);
void piAddPlayerMessageCallback(piConnection* peer, const char* nick, const char* message, MessageType messageType);
void piAddPlayerUTMCallback(piConnection* peer, const char* nick, const char* command, const char* parameters,
                            PEERBool authenticated);
void piAddPlayerJoinedCallback(piConnection* peer, RoomType roomType, const char* nick);
void piAddPlayerLeftCallback(piConnection* peer, RoomType roomType, const char* nick, const char* reason);
void piAddKickedCallback(piConnection* peer, RoomType roomType, const char* nick, const char* reason);
void piAddNewPlayerListCallback(piConnection* peer, RoomType roomType);
void piAddPlayerChangedNickCallback(piConnection* peer, RoomType roomType, const char* oldNick, const char* newNick);
void piAddPlayerInfoCallback(piConnection* peer, RoomType roomType, const char* nick, unsigned int IP, int profileID);
void piAddDisconnectedCallback(piConnection* peer, const char* reason);
void piAddPingCallback(piConnection* peer, const char* nick, int ping);
void piAddCrossPingCallback(piConnection* peer, const char* nick1, const char* nick2, int crossPing);
void piAddGlobalKeyChangedCallback(piConnection* peer, const char* nick, const char* key, const char* value);
void piAddRoomKeyChangedCallback(piConnection* peer, RoomType roomType, const char* nick, const char* key,
                                 const char* value);
void piAddGetRoomKeysCallback(piConnection* peer, PEERBool success, RoomType roomType, const char* nick, int num,
                              const char** keys, const char** values, peerGetRoomKeysCallback callback, void* param,
                              int opID);
void piAddPlayerFlagsChangedCallback(piConnection* peer, RoomType roomType, const char* nick, int oldFlags,
                                     int newFlags);

// ---- rooms ----
PEERBool piRoomsInit(piConnection* peer);
void piRoomsCleanup(piConnection* peer);
void piStartedEnteringRoom(piConnection* peer, RoomType roomType, const char* channel);
void piFinishedEnteringRoom(piConnection* peer, RoomType roomType, const char* name);
void piLeaveRoom(piConnection* peer, RoomType roomType, const char* reason);
PEERBool piRoomToType(piConnection* peer, const char* channel, RoomType* roomType);
// Joined to or entering.
bool piInOrEntering(const piConnection* peer, RoomType roomType);

// ---- players ----
PEERBool piPlayersInit(piConnection* peer);
void piPlayersCleanup(piConnection* peer);
piPlayer* piAddPlayer(piConnection* peer, const char* nick, PEERBool initialize);
piPlayer* piPlayerJoinedRoom(piConnection* peer, const char* nick, RoomType roomType, int mode);
void piPlayerLeftRoom(piConnection* peer, const char* nick, RoomType roomType);
void piPlayerChangedNick(piConnection* peer, const char* oldNick, const char* newNick);
void piClearRoomPlayers(piConnection* peer, RoomType roomType);
piPlayer* piGetPlayer(piConnection* peer, const char* nick);
piPlayer* piFindPlayerByIP(piConnection* peer, unsigned int IP);
void piSetPlayerIPAndProfileID(piConnection* peer, const char* nick, unsigned int IP, int profileID);
int piParseFlags(const char* text);
void piSetPlayerRoomFlags(piConnection* peer, const char* nick, RoomType roomType, const char* text);
void piSetPlayerModeFlags(piConnection* peer, const char* nick, RoomType roomType, int mode);
void piSetNewPlayerFlags(piConnection* peer, const char* nick, RoomType roomType, int flags);
PEERBool piIsPlayerVIP(piConnection* peer, piPlayer* player, RoomType roomType);
// Every player in table order; the visitor may remove the one it is given.
void piForEachPlayer(piConnection* peer, bool (*visit)(piConnection* peer, piPlayer* player, void* data), void* data);
int piNickHash(const char* nick);

// ---- keys ----
PEERBool piKeysInit(piConnection* peer);
void piKeysCleanup(piConnection* peer);
void piKeyCacheRefreshRoom(piConnection* peer, RoomType roomType);
void piKeyCacheRefreshPlayer(piConnection* peer, RoomType roomType, const char* nick);
// Handles one key of a player (or of the channel, for a null nick) and
// reports it when it is the caller's.
void piRoomKeyChanged(piConnection* peer, RoomType roomType, const char* nick, const char* key, const char* value);
// Handles one global key of a player: reported, and its value kept, when
// one of the rooms he is in watches it.
void piGlobalKeyChanged(piConnection* peer, const char* nick, const char* key, const char* value);
void piKeyCacheCleanse(piConnection* peer);
void piKeyCachePlayerChangedNick(piConnection* peer, const char* oldNick, const char* newNick);

// ---- operations ----
enum piOperationType {
    PI_CONNECT_OPERATION = 0,
    PI_CREATE_ROOM_OPERATION = 1,
    PI_JOIN_ROOM_OPERATION = 2,
    PI_ENUM_PLAYERS_OPERATION = 3,
    PI_LIST_GROUP_ROOMS_OPERATION = 4,
    PI_LIST_STAGING_ROOMS_OPERATION = 5,
    PI_GET_PROFILE_ID_OPERATION = 6,
    PI_GET_IP_OPERATION = 7,
    PI_CHANGE_NICK_OPERATION = 8,
    PI_GET_GLOBAL_KEYS_OPERATION = 9,
    PI_GET_ROOM_KEYS_OPERATION = 10,
};

struct piOperation {
    piConnection* peer;
    piOperationType type;
    void* data;
    int ID;
    void (*callback)();
    void* callbackParam;
    RoomType roomType;
    char* name;
    int num;
};

PEERBool piOperationsInit(piConnection* peer);
void piOperationsCleanup(piConnection* peer);
void piOperationsReset(piConnection* peer);
piOperation* piAddOperation(piConnection* peer, piOperationType type, void* data, void (*callback)(),
                            void* callbackParam, int opID);
void piRemoveOperation(piConnection* peer, piOperation* operation);
PEERBool piIsOperationFinished(piConnection* peer, int opID);
PEERBool piNewConnectOperation(piConnection* peer, const char* nick, peerConnectCallback callback, void* callbackParam,
                               int opID);
PEERBool piNewJoinRoomOperation(piConnection* peer, RoomType roomType, const char* channel, const char* password,
                                peerJoinRoomCallback callback, void* callbackParam, int opID);
PEERBool piNewGetRoomKeysOperation(piConnection* peer, RoomType roomType, const char* nick, int num,
                                   const char** keys, peerGetRoomKeysCallback callback, void* callbackParam, int opID);

// ---- pings ----
PEERBool piPingInit(piConnection* peer);
void piPingCleanup(piConnection* peer);
void piPingThink(piConnection* peer);
void piPingInitPlayer(piConnection* peer, piPlayer* player);
void piPingPlayerJoinedRoom(piConnection* peer, piPlayer* player, RoomType roomType);
void piPingPlayerLeftRoom(piConnection* peer, piPlayer* player);
void piUpdateXping(piConnection* peer, const char* nick1, const char* nick2, int ping);
// A measurement of the player's round trip.
void piProcessPing(piConnection* peer, piPlayer* player, int ping);
// The pinger's answers, as it hands them on (exposed for the tests).
void piPingerReply(unsigned int IP, unsigned short port, int ping, const char* data, int len, void* param);
void piPinged(unsigned int IP, unsigned short port, int ping, const char* data, int len, void* param);
// The players one step pings, up to `budget` (12 at most), best first;
// returns how many.
int piPickPingPlayers(piConnection* peer, int budget, piPlayer** out);
// The stored cross-ping of a pair, or -1.
int piGetXping(piConnection* peer, const char* nick1, const char* nick2);
// Sends a ping to every chosen player (exposed so tests can drive it with
// a budget of their own).
void piPingPlayers(piConnection* peer, int budget);

// ---- chat events ----
// The parameters hold what the longest player UTM can carry, so every UTM
// another console may send can be read.
extern char piUTMCommand[8];
extern char piUTMParameters[PI_PLAYER_UTM_LIMIT - 5];
PEERBool piParseUTM(const char* message);
void piSetChannelCallbacks(piConnection* peer, chatChannelCallbacks* callbacks);
void piSetGlobalCallbacks(piConnection* peer, chatGlobalCallbacks* callbacks);
void piChatDisconnected(CHAT chat, const char* reason, void* param);
void piChatPrivateMessage(CHAT chat, const char* user, const char* message, int type, void* param);
void piChannelMessage(CHAT chat, const char* channel, const char* user, const char* message, int type, void* param);
void piChannelKicked(CHAT chat, const char* channel, const char* user, const char* reason, void* param);
void piChannelUserJoined(CHAT chat, const char* channel, const char* user, int mode, void* param);
void piChannelUserParted(CHAT chat, const char* channel, const char* user, int why, const char* reason,
                         const char* kicker, void* param);
void piChannelUserChangedNick(CHAT chat, const char* channel, const char* oldNick, const char* newNick, void* param);
void piChannelTopicChanged(CHAT chat, const char* channel, const char* topic, void* param);
void piChannelModeChanged(CHAT chat, const char* channel, CHATChannelMode* mode, void* param);
void piUserModeChanged(CHAT chat, const char* channel, const char* user, int mode, void* param);
void piChannelNewUserList(CHAT chat, const char* channel, int numUsers, const char** users, int* modes, void* param);
void piBroadcastKeyChanged(CHAT chat, const char* channel, const char* user, const char* key, const char* value,
                           void* param);
