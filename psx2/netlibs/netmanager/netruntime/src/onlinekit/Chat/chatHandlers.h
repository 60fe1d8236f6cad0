// The chat client's reaction to every line of the service, and the pending
// requests whose answers come back as one or more lines.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chat.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatSocket.h"

struct ciConnection;

// ---- Pending requests ----

enum {
    TYPE_LIST = 0,
    TYPE_JOIN = 1,
    TYPE_NAMES = 3,
    TYPE_GETKEY = 12,
    TYPE_GETCKEY = 13,
    TYPE_GETCHANKEY = 14,
};

// A request fails this long after its registration or its last reply.
constexpr uint64_t FILTER_TIMEOUT = 60000;
// One request collects at most this many broadcast key pairs.
constexpr int MAX_BROADCAST_PAIRS = 256;

struct LISTData {
    int numChannels;
    char** channels;
    int* numUsers;
    char** topics;
};
struct JOINData {
    chatChannelCallbacks callbacks;
    char password[256];
};
struct NAMESData {
    int len;
    int numUsers;
    char** users;
    int* modes;
};
struct GETKEYData {
    int num;
    char** keys;
    char* channel;
};
struct GETCKEYData {
    int num;
    char** keys;
    CHATBool channel;
    CHATBool allBroadcastKeys;
    int numPairs;
};
struct GETCHANKEYData {
    int num;
    char** keys;
    CHATBool allBroadcastKeys;
    int numPairs;
};

struct ciServerMessageFilter {
    int type;
    uint64_t timeout;
    char* name;
    char* name2;
    void (*callback)();
    void (*callback2)();
    void* param;
    void* data;
    int ID;
    ciServerMessageFilter* pnext;
};

struct ciFilterMatch {
    int type;
    const char* name;
    const char* name2;
};

int ciAddFilter(ciConnection* chat, int type, const char* name, const char* name2, void (*callback)(),
                void (*callback2)(), void* param, void* data);
int ciAddLISTFilter(ciConnection* chat, chatEnumChannelsCallbackEach each, chatEnumChannelsCallbackAll all,
                    void* param);
int ciAddJOINFilter(ciConnection* chat, const char* channel, chatEnterChannelCallback callback, void* param,
                    const chatChannelCallbacks* callbacks, const char* password);
int ciAddNAMESFilter(ciConnection* chat, const char* channel, chatEnumUsersCallback callback, void* param);
int ciAddGETKEYFilter(ciConnection* chat, const char* cookie, chatGetGlobalKeysCallback callback, void* param,
                      int num, const char** keys, const char* channel);
int ciAddGETCKEYFilter(ciConnection* chat, const char* cookie, chatGetChannelKeysCallback callback, void* param,
                       int num, const char** keys, CHATBool channel, CHATBool allBroadcastKeys);
int ciAddGETCHANKEYFilter(ciConnection* chat, const char* cookie, chatGetChannelKeysCallback callback, void* param,
                          int num, const char** keys, CHATBool allBroadcastKeys);
ciServerMessageFilter* ciFindFilter(ciConnection* chat, int numMatches, const ciFilterMatch* matches);
// `result` is a record of the request's callback type.
void ciFinishFilter(ciConnection* chat, ciServerMessageFilter* filter, const void* result);
void ciFailFilter(ciConnection* chat, ciServerMessageFilter* filter);
void ciFilterThink(ciConnection* chat);
CHATBool ciCheckFiltersForID(ciConnection* chat, int ID);
void ciCleanupFilters(ciConnection* chat);

// ---- Handlers ----

using ciServerMessageHandler = void (*)(ciConnection* chat, ciServerMessage* message);
struct ciServerMessageType {
    const char* command;
    ciServerMessageHandler handler;
};
extern const ciServerMessageType serverMessageTypes[];
extern const int numServerMessageTypes;

// Runs the handler of the message's command (compared without regard to
// case); a command not in the table does nothing.
void ciHandleMessage(ciConnection* chat, ciServerMessage* message);

// Mode changes of a mode text.
enum {
    MODE_END = 0,
    MODE_BAN = 1,
    MODE_INVITE_ONLY = 2,
    MODE_LIMIT = 3,
    MODE_PRIVATE = 4,
    MODE_SECRET = 5,
    MODE_KEY = 6,
    MODE_MODERATED = 7,
    MODE_NO_EXTERNAL_MESSAGES = 8,
    MODE_ONLY_OPS_CHANGE_TOPIC = 9,
    MODE_OP = 10,
    MODE_VOICE = 11,
    MODE_USERS_HIDDEN = 12,
    MODE_RECEIVES_WALLOPS = 13,
};
struct ciModeChange {
    int mode;
    CHATBool enable;
    const char* param;  // points into the parameters given
};
// The changes of a mode text, ended by MODE_END; false when the text is no
// mode text. At most maxChanges - 1 changes are kept.
bool ciParseMode(const char* text, char** params, int numParams, ciModeChange* changes, int maxChanges);
void ciApplyChangesToMode(CHATChannelMode* mode, const ciModeChange* changes);
// "XiXpXsXmXnXtXl" with each X "+" or "-", then " %d" with a limit.
void ciModeText(const CHATChannelMode* mode, char out[64]);
