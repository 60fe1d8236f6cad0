// The chat client's picture of the channels it is in: callbacks, users with
// their modes and addresses, modes, password and topic of each joined
// channel, and the channels whose JOIN is under way. Names are compared
// without regard to case.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chat.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/common/darray.h"

struct ciConnection;

// Longer names cannot be kept and are refused.
constexpr int CI_MAX_CHANNEL_NAME = 256;
constexpr int CI_MAX_USER_NICK = 127;

struct ciChatChannel {
    char name[CI_MAX_CHANNEL_NAME + 1];
    chatChannelCallbacks callbacks;
    HashTable users;
    CHATChannelMode mode;
    CHATBool gotMode;
    char* password;
    CHATBool joinCallbackCalled;
    char topic[128];
};

struct ciChatUser {
    char name[CI_MAX_USER_NICK + 1];
    char user[24];
    char address[64];
    CHATBool gotUserAndAddress;
    int mode;
};

// The bucket of a name: its characters folded to lower case, summed.
int ciNameHash(const char* name, int numBuckets);

CHATBool ciInitChannels(ciConnection* connection);
void ciCleanupChannels(ciConnection* chat);
void ciChannelEntering(ciConnection* chat, const char* channel);
CHATBool ciIsEnteringChannel(ciConnection* chat, const char* channel);
void ciChannelEntered(ciConnection* chat, const char* channel, const chatChannelCallbacks* callbacks);
void ciChannelLeft(ciConnection* chat, const char* channel);
CHATBool ciInChannel(ciConnection* chat, const char* channel);
chatChannelCallbacks* ciGetChannelCallbacks(ciConnection* chat, const char* channel);
CHATBool ciGetChannelMode(ciConnection* chat, const char* channel, CHATChannelMode* mode);
void ciSetChannelMode(ciConnection* chat, const char* channel, const CHATChannelMode* mode);
void ciSetChannelPassword(ciConnection* chat, const char* channel, const char* password);
const char* ciGetChannelPassword(ciConnection* chat, const char* channel);
void ciSetChannelTopic(ciConnection* chat, const char* channel, const char* topic);
const char* ciGetChannelTopic(ciConnection* chat, const char* channel);
void ciJoinCallbackCalled(ciConnection* chat, const char* channel);
CHATBool ciWasJoinCallbackCalled(ciConnection* chat, const char* channel);
void ciChannelListUsers(ciConnection* chat, const char* channel, chatEnumUsersCallback callback, void* param);

void ciUserEnteredChannel(ciConnection* chat, const char* name, const char* channel, int mode, const char* user,
                          const char* address);
void ciUserLeftChannel(ciConnection* chat, const char* user, const char* channel);
// Whether the channel's table holds the nick.
CHATBool ciUserInChannel(ciConnection* chat, const char* user, const char* channel);
void ciUserEnumChannels(ciConnection* chat, const char* user,
                        void (*callback)(ciConnection* chat, const char* user, const char* channel, void* param),
                        void* param);
void ciUserChangedNick(ciConnection* chat, const char* oldNick, const char* newNick);
void ciUserChangedMode(ciConnection* chat, const char* user, const char* channel, int mode, CHATBool enabled);
void ciSetUserBasicInfo(ciConnection* chat, const char* nick, const char* user, const char* address);
CHATBool ciGetUserBasicInfo(ciConnection* chat, const char* nick, const char** user, const char** address);
