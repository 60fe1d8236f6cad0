// The chat client of the online service: IRC command lines over one TCP
// connection, with the service's extensions (a ciphered link, user-IP
// discovery, UTM and ATM messages, key/value storage per user and channel,
// channel groups). Everything runs inside the caller's calls; callbacks are
// queued and delivered by chatThink or by a blocking call, never from inside
// the call that caused them.
#pragma once

#include <cstdint>

enum CHATBool { CHATFalse = 0, CHATTrue = 1 };

using CHAT = void*;

enum CHATEnterResult {
    CHATEnterSuccess = 0,
    CHATBadChannelName = 1,
    CHATChannelIsFull = 2,
    CHATInviteOnlyChannel = 3,
    CHATBannedFromChannel = 4,
    CHATBadChannelPassword = 5,
    CHATTooManyChannels = 6,
    CHATEnterTimedOut = 7,
    CHATBadChannelMask = 8,
};

struct CHATChannelMode {
    CHATBool InviteOnly;
    CHATBool Private;
    CHATBool Secret;
    CHATBool Moderated;
    CHATBool NoExternalMessages;
    CHATBool OnlyOpsChangeTopic;
    int32_t Limit;  // 0: no limit
};
static_assert(sizeof(CHATChannelMode) == 28);

// Message types.
enum { CHAT_MESSAGE = 0, CHAT_ACTION = 1, CHAT_NOTICE = 2, CHAT_UTM = 3, CHAT_ATM = 4 };
// Nick errors.
enum { CHAT_IN_USE = 0, CHAT_INVALID = 1 };
// User modes in a channel (bits).
enum { CHAT_VOICE = 1, CHAT_OP = 2 };
// Why a user left a channel.
enum { CHAT_LEFT = 0, CHAT_QUIT = 1, CHAT_KICKED = 2, CHAT_KILLED = 3 };

// The longest nick, and the texts a connection keeps.
constexpr int CHAT_MAX_NICK = 63;
constexpr int CHAT_MAX_FIELD = 127;

using chatRaw = void (*)(CHAT chat, const char* raw, void* param);
using chatDisconnected = void (*)(CHAT chat, const char* reason, void* param);
using chatPrivateMessage = void (*)(CHAT chat, const char* user, const char* message, int type, void* param);
using chatInvited = void (*)(CHAT chat, const char* channel, const char* user, void* param);

struct chatGlobalCallbacks {
    chatRaw raw;
    chatDisconnected disconnected;
    chatPrivateMessage privateMessage;
    chatInvited invited;
    void* param;
};

using chatChannelMessage = void (*)(CHAT chat, const char* channel, const char* user, const char* message, int type,
                                    void* param);
using chatKicked = void (*)(CHAT chat, const char* channel, const char* user, const char* reason, void* param);
using chatUserJoined = void (*)(CHAT chat, const char* channel, const char* user, int mode, void* param);
using chatUserParted = void (*)(CHAT chat, const char* channel, const char* user, int why, const char* reason,
                                const char* kicker, void* param);
using chatUserChangedNick = void (*)(CHAT chat, const char* channel, const char* oldNick, const char* newNick,
                                     void* param);
using chatTopicChanged = void (*)(CHAT chat, const char* channel, const char* topic, void* param);
using chatChannelModeChanged = void (*)(CHAT chat, const char* channel, CHATChannelMode* mode, void* param);
using chatUserModeChanged = void (*)(CHAT chat, const char* channel, const char* user, int mode, void* param);
using chatUserListUpdated = void (*)(CHAT chat, const char* channel, void* param);
using chatNewUserList = void (*)(CHAT chat, const char* channel, int numUsers, const char** users, int* modes,
                                 void* param);
using chatBroadcastKeyChanged = void (*)(CHAT chat, const char* channel, const char* user, const char* key,
                                         const char* value, void* param);

struct chatChannelCallbacks {
    chatChannelMessage channelMessage;
    chatKicked kicked;
    chatUserJoined userJoined;
    chatUserParted userParted;
    chatUserChangedNick userChangedNick;
    chatTopicChanged topicChanged;
    chatChannelModeChanged channelModeChanged;
    chatUserModeChanged userModeChanged;
    chatUserListUpdated userListUpdated;
    chatNewUserList newUserList;  // never called by this client
    chatBroadcastKeyChanged broadcastKeyChanged;
    void* param;
};

using chatConnectCallback = void (*)(CHAT chat, CHATBool success, void* param);
using chatNickErrorCallback = void (*)(CHAT chat, int type, const char* nick, void* param);
// Writes the user name (at most 127 characters) into `user`.
using chatFillInUserCallback = void (*)(CHAT chat, unsigned int IP, char user[128], void* param);
using chatEnterChannelCallback = void (*)(CHAT chat, CHATBool success, CHATEnterResult result, const char* channel,
                                          void* param);
using chatEnumChannelsCallbackEach = void (*)(CHAT chat, CHATBool success, int index, const char* channel,
                                              const char* topic, int numUsers, void* param);
using chatEnumChannelsCallbackAll = void (*)(CHAT chat, CHATBool success, int numChannels, const char** channels,
                                             const char** topics, int* numUsers, void* param);
using chatEnumUsersCallback = void (*)(CHAT chat, CHATBool success, const char* channel, int numUsers,
                                       const char** users, int* modes, void* param);
using chatGetGlobalKeysCallback = void (*)(CHAT chat, CHATBool success, const char* user, int num, const char** keys,
                                           const char** values, void* param);
using chatGetChannelKeysCallback = void (*)(CHAT chat, CHATBool success, const char* channel, const char* user,
                                            int num, const char** keys, const char** values, void* param);

// Null when the connection could not start (or, blocking, when connecting
// failed). With a game name and a secret key the link is ciphered.
CHAT chatConnectSecure(const char* serverAddress, int port, const char* nick, const char* name, const char* gameName,
                       const char* secretKey, chatGlobalCallbacks* callbacks, chatNickErrorCallback nickErrorCallback,
                       chatFillInUserCallback fillInUserCallback, chatConnectCallback connectCallback, void* param,
                       CHATBool blocking);
// The same, in clear.
CHAT chatConnect(const char* serverAddress, int port, const char* nick, const char* name,
                 chatGlobalCallbacks* callbacks, chatNickErrorCallback nickErrorCallback,
                 chatFillInUserCallback fillInUserCallback, chatConnectCallback connectCallback, void* param,
                 CHATBool blocking);
void chatRetryWithNick(CHAT chat, const char* nick);
// Ends the connection and frees the handle (deferred while a callback runs).
void chatDisconnect(CHAT chat);
void chatThink(CHAT chat);
// One command line; a text holding CR or LF is refused.
void chatSendRaw(CHAT chat, const char* command);
const char* chatGetNick(CHAT chat);

void chatEnumChannels(CHAT chat, const char* filter, chatEnumChannelsCallbackEach callbackEach,
                      chatEnumChannelsCallbackAll callbackAll, void* param, CHATBool blocking);
void chatEnterChannel(CHAT chat, const char* channel, const char* password, chatChannelCallbacks* callbacks,
                      chatEnterChannelCallback callback, void* param, CHATBool blocking);
void chatLeaveChannel(CHAT chat, const char* channel, const char* reason);
void chatSendChannelMessage(CHAT chat, const char* channel, const char* message, int type);
void chatSetChannelTopic(CHAT chat, const char* channel, const char* topic);
void chatSetChannelMode(CHAT chat, const char* channel, CHATChannelMode* mode);
void chatSetChannelPassword(CHAT chat, const char* channel, CHATBool enable, const char* password);
void chatSetChannelGroup(CHAT chat, const char* channel, const char* group);
void chatEnumUsers(CHAT chat, const char* channel, chatEnumUsersCallback callback, void* param, CHATBool blocking);
void chatSendUserMessage(CHAT chat, const char* user, const char* message, int type);
CHATBool chatGetBasicUserInfoNoWait(CHAT chat, const char* nick, const char** user, const char** address);
void chatGetGlobalKeys(CHAT chat, const char* target, int num, const char** keys, chatGetGlobalKeysCallback callback,
                       void* param, CHATBool blocking);
void chatSetChannelKeys(CHAT chat, const char* channel, const char* user, int num, const char** keys,
                        const char** values);
void chatGetChannelKeys(CHAT chat, const char* channel, const char* user, int num, const char** keys,
                        chatGetChannelKeysCallback callback, void* param, CHATBool blocking);

// The clock the pending requests are timed by (the kit's millisecond
// clock unless replaced).
extern uint64_t (*chatClock)();
