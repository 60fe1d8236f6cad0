// The chat connection's callback queue: every report is queued with deep
// copies of its texts and delivered by the think step or a blocking call;
// reports about a channel wait until its enter callback was delivered and
// are dropped once it is left.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chat.h"

struct ciConnection;

// The type tells the queue which ciCallback...Params struct comes with a report and which
// signature the stored function really has, so a value, its struct and its callback type must
// change together. The numbering has gaps (12 is followed by 14, 16 by 20), so the values can't
// serve as dense array indexes.
enum {
    CALLBACK_RAW = 0,
    CALLBACK_DISCONNECTED = 1,
    CALLBACK_PRIVATE_MESSAGE = 2,
    CALLBACK_INVITED = 3,
    CALLBACK_CHANNEL_MESSAGE = 4,
    CALLBACK_KICKED = 5,
    CALLBACK_USER_JOINED = 6,
    CALLBACK_USER_PARTED = 7,
    CALLBACK_USER_CHANGED_NICK = 8,
    CALLBACK_TOPIC_CHANGED = 9,
    CALLBACK_CHANNEL_MODE_CHANGED = 10,
    CALLBACK_USER_MODE_CHANGED = 11,
    CALLBACK_USER_LIST_UPDATED = 12,
    CALLBACK_ENUM_CHANNELS_EACH = 14,
    CALLBACK_ENUM_CHANNELS_ALL = 15,
    CALLBACK_ENTER_CHANNEL = 16,
    CALLBACK_ENUM_USERS = 20,
    CALLBACK_NICK_ERROR = 26,
    CALLBACK_BROADCAST_KEY_CHANGED = 29,
    CALLBACK_GET_GLOBAL_KEYS = 30,
    CALLBACK_GET_CHANNEL_KEYS = 31,
};

// A sender fills these structs with pointers it merely borrows: ciUserChangedNick, for example,
// points them at the channel record's name and casts const away from its own arguments. The
// members are therefore not owned by the struct the sender builds on its stack.
struct ciCallbackRawParams { char* raw; };
struct ciCallbackDisconnectedParams { char* reason; };
struct ciCallbackPrivateMessageParams { char* user; char* message; int type; };
struct ciCallbackInvitedParams { char* channel; char* user; };
struct ciCallbackChannelMessageParams { char* channel; char* user; char* message; int type; };
struct ciCallbackKickedParams { char* channel; char* user; char* reason; };
struct ciCallbackUserJoinedParams { char* channel; char* user; int mode; };
struct ciCallbackUserPartedParams { char* channel; char* user; int why; char* reason; char* kicker; };
struct ciCallbackUserChangedNickParams { char* channel; char* oldNick; char* newNick; };
struct ciCallbackTopicChangedParams { char* channel; char* topic; };
// Here mode points at a whole struct, not a text, so copying these params byte by byte would still
// leave a reference to the sender's CHATChannelMode.
struct ciCallbackChannelModeChangedParams { char* channel; CHATChannelMode* mode; };
struct ciCallbackUserModeChangedParams { char* channel; char* user; int mode; };
struct ciCallbackUserListUpdatedParams { char* channel; };
struct ciCallbackEnumChannelsEachParams { CHATBool success; int index; char* channel; char* topic; int numUsers; };
// Unlike the report for one channel above, numUsers is an array here, and the number of channels
// is held in numChannels.
struct ciCallbackEnumChannelsAllParams {
    CHATBool success;
    int numChannels;
    char** channels;
    char** topics;
    int* numUsers;
};
struct ciCallbackEnterChannelParams { CHATBool success; CHATEnterResult result; char* channel; };
struct ciCallbackEnumUsersParams { CHATBool success; char* channel; int numUsers; char** users; int* modes; };
struct ciCallbackNickErrorParams { int type; char* nick; };
struct ciCallbackBroadcastKeyChangedParams { char* channel; char* user; char* key; char* value; };
struct ciCallbackGetGlobalKeysParams { CHATBool success; char* user; int num; char** keys; char** values; };
struct ciCallbackGetChannelKeysParams {
    CHATBool success;
    char* channel;
    char* user;
    int num;
    char** keys;
    char** values;
};

CHATBool ciInitCallbacks(ciConnection* connection);
void ciCleanupCallbacks(ciConnection* chat);
// The callback is a function of the type's signature, passed as void (*)().
CHATBool ciAddCallback_(ciConnection* chat, int type, void (*callback)(), const void* callbackParams, void* param,
                        int ID, const char* channel, int callbackParamsSize);
// Nothing ties type to Params or Function at compile time: a mismatched trio builds without
// complaint and would be misread on delivery. A nick change, for instance, needs
// CALLBACK_USER_CHANGED_NICK together with ciCallbackUserChangedNickParams.
template <typename Params, typename Function>
CHATBool ciAddCallback(ciConnection* chat, int type, Function callback, const Params& params, void* param, int ID,
                       const char* channel)
{
    // The cast erases the signature for storage, so the pointer has to be cast back to its
    // original type before it is called. The params go by address with their size, because the
    // untyped function can't know the struct.
    return ciAddCallback_(chat, type, reinterpret_cast<void (*)()>(callback), &params, param, ID, channel,
                          static_cast<int>(sizeof(Params)));
}
void ciCallCallbacks(ciConnection* chat, int ID);
CHATBool ciCheckCallbacksForID(ciConnection* chat, int ID);
int ciGetCallbackIndexByID(ciConnection* chat, int ID);
