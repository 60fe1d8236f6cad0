// The presence client: one local user's link to the online service's
// presence and account server (the connection manager). It logs an account
// in, or creates one and logs it in, reports the user's status, answers what
// the server forwards from other players and keeps direct links to them.
// Everything runs inside these calls on the caller's thread; results reach
// the caller through callbacks called from gpProcess.
#pragma once

#include <cstdint>

// This is the caller's view of the client: result and error codes, event kinds, the structs handed
// to callbacks and the calls themselves. A handle is filled in at initialization and passed by
// address, so that destruction can set it to null. The caller initializes, registers callbacks,
// connects, then keeps calling gpProcess, which moves traffic and delivers results. Each callback
// gets its event's struct through an untyped pointer, so the event kind decides how that pointer
// is read.
typedef void* GPConnection;

enum _GPResult {
    GP_NO_ERROR = 0,
    GP_MEMORY_ERROR = 1,
    GP_PARAMETER_ERROR = 2,
    GP_NETWORK_ERROR = 3,
    GP_SERVER_ERROR = 4,
};
typedef _GPResult GPResult;

// Codes are grouped in blocks of 256, and the first code of a block is its general one. Dividing
// by 256 finds the group: 1281 / 256 is 5, the block that GP_UPDATEPRO (1280) opens.
enum _GPErrorCode {
    GP_GENERAL = 0,
    GP_PARSE = 1,
    GP_NOT_LOGGED_IN = 2,
    GP_BAD_SESSKEY = 3,
    GP_DATABASE = 4,
    GP_NETWORK = 5,
    GP_FORCED_DISCONNECT = 6,
    GP_CONNECTION_CLOSED = 7,
    GP_LOGIN = 256,
    GP_LOGIN_TIMEOUT = 257,
    GP_LOGIN_BAD_NICK = 258,
    GP_LOGIN_BAD_EMAIL = 259,
    GP_LOGIN_BAD_PASSWORD = 260,
    GP_LOGIN_BAD_PROFILE = 261,
    GP_LOGIN_PROFILE_DELETED = 262,
    GP_LOGIN_CONNECTION_FAILED = 263,
    GP_LOGIN_SERVER_AUTH_FAILED = 264,
    GP_NEWUSER = 512,
    GP_NEWUSER_BAD_NICK = 513,
    GP_NEWUSER_BAD_PASSWORD = 514,
    GP_UPDATEUI = 768,
    GP_UPDATEUI_BAD_EMAIL = 769,
    GP_NEWPROFILE = 1024,
    GP_NEWPROFILE_BAD_NICK = 1025,
    GP_NEWPROFILE_BAD_OLD_NICK = 1026,
    GP_UPDATEPRO = 1280,
    GP_UPDATEPRO_BAD_NICK = 1281,
    GP_ADDBUDDY = 1536,
    GP_ADDBUDDY_BAD_FROM = 1537,
    GP_ADDBUDDY_BAD_NEW = 1538,
    GP_ADDBUDDY_ALREADY_BUDDY = 1539,
    GP_AUTHADD = 1792,
    GP_AUTHADD_BAD_FROM = 1793,
    GP_AUTHADD_BAD_SIG = 1794,
    GP_STATUS = 2048,
    GP_BM = 2304,
    GP_BM_NOT_BUDDY = 2305,
    GP_GETPROFILE = 2560,
    GP_GETPROFILE_BAD_PROFILE = 2561,
    GP_DELBUDDY = 2816,
    GP_DELBUDDY_NOT_BUDDY = 2817,
    GP_DELPROFILE = 3072,
    GP_DELPROFILE_LAST_PROFILE = 3073,
    GP_SEARCH = 3328,
    GP_SEARCH_CONNECTION_FAILED = 3329,
    GP_CHECK = 3584,
    GP_CHECK_BAD_EMAIL = 3585,
    GP_CHECK_BAD_NICK = 3586,
    GP_CHECK_BAD_PASSWORD = 3587,
    GP_REVOKE = 3840,
    GP_REVOKE_NOT_BUDDY = 3841,
};
typedef _GPErrorCode GPErrorCode;

// Several independent sets share this one type, and their values overlap: GP_ERROR, GP_NON_FATAL
// and GP_OFFLINE are all 0. A value has meaning only together with the parameter or field that
// holds it.
enum _GPEnum {
    GP_ERROR = 0,
    GP_RECV_BUDDY_REQUEST = 1,
    GP_RECV_BUDDY_STATUS = 2,
    GP_RECV_BUDDY_MESSAGE = 3,
    GP_RECV_GAME_INVITE = 4,
    GP_TRANSFER_CALLBACK = 5,

    GP_NON_FATAL = 0,
    GP_FATAL = 1,
    GP_NOT_CONNECTED = 0,
    GP_CONNECTED = 1,
    GP_NO_FIREWALL = 0,
    GP_FIREWALL = 1,
    GP_NON_BLOCKING = 0,
    GP_BLOCKING = 1,

    // gpiSetStatus writes this number into the message for the server, so renumbering a status
    // changes what is sent.
    GP_OFFLINE = 0,
    GP_ONLINE = 1,
    GP_PLAYING = 2,
    GP_STAGING = 3,
    GP_CHATTING = 4,
    GP_AWAY = 5,

    GP_MALE = 1280,
    GP_FEMALE = 1281,
    GP_PAT = 1282,

    GP_MORE = 1536,
    GP_DONE = 1537,

    // The negative value also lets the enum hold -1, which gpiReset stores as the last status to
    // mean that none has been sent.
    GP_MASK_ALL = -1,
};
typedef _GPEnum GPEnum;

// The connection comes as a pointer to the handle because a callback may destroy the client;
// gpiProcess checks the handle for null afterwards.
typedef void (*GPCallback)(GPConnection* connection, void* arg, void* param);

struct GPErrorArg {
    GPResult result;
    GPErrorCode errorCode;
    const char* errorString;
    GPEnum fatal;
};

// The reason is stored in the struct, with room for 1024 characters and the ending zero.
struct GPBuddyRequestArg {
    int32_t profile;
    uint32_t date;
    char reason[1025];
};

struct GPBuddyStatusArg {
    int32_t profile;
    uint32_t date;
    int32_t index;
};

// Unlike the buddy request, this holds only a pointer to its text, so copying the struct does not
// copy the message.
struct GPBuddyMessageArg {
    int32_t profile;
    uint32_t date;
    char* message;
};

struct GPGameInviteArg {
    int32_t profile;
    int32_t productID;
};

struct GPConnectResponseArg {
    GPResult result;
    int32_t profile;
};

// The texts are fixed arrays, so a plain copy of the struct is complete. The cached GPIProfileInfo
// keeps several of them as pointers instead, and gpiInfoCacheToArg converts between the two.
struct GPProfileInfoArg {
    GPResult result;
    int32_t profile;
    char nick[31];
    char email[51];
    char firstname[31];
    char lastname[31];
    char homepage[76];
    int32_t icquin;
    char zipcode[11];
    char countrycode[3];
    float longitude;
    float latitude;
    char place[128];
    int32_t birthday;
    int32_t birthmonth;
    int32_t birthyear;
    GPEnum sex;
    GPEnum publicmask;
    char aimname[51];
    int32_t pic;
    int32_t occupationid;
    int32_t industryid;
    int32_t incomeid;
    int32_t marriedid;
    int32_t childcount;
    int32_t interests1;
    int32_t ownership1;
    int32_t conntypeid;
};

struct GPSearchMatch {
    int32_t profile;
    char nick[31];
    char firstname[31];
    char lastname[31];
    char email[51];
};

// matches points to numMatches entries, and more is GP_MORE or GP_DONE.
struct GPSearchResultArg {
    GPResult result;
    int32_t numMatches;
    GPEnum more;
    GPSearchMatch* matches;
};

// The hosts of the presence and search servers (set from the online
// settings when a client is made; tests point them elsewhere).
extern char GPConnectionManagerHostname[64];
// Both hosts are shared by all clients, and gpiInitialize overwrites them, so a different host has
// to be set after the client is made and before it connects.
extern char GPSearchManagerHostname[64];

GPResult gpInitialize(GPConnection* connection, int productID);
void gpDestroy(GPConnection* connection);
GPResult gpProcess(GPConnection* connection);
GPResult gpSetCallback(GPConnection* connection, GPEnum func, GPCallback callback, void* param);
// firewall and blocking have the same type, and GP_FIREWALL and GP_BLOCKING are both 1, so the
// compiler cannot notice when the two are swapped.
GPResult gpConnect(GPConnection* connection, const char nick[], const char email[], const char password[],
                   GPEnum firewall, GPEnum blocking, GPCallback callback, void* param);
GPResult gpConnectNewUser(GPConnection* connection, const char nick[], const char email[], const char password[],
                          GPEnum firewall, GPEnum blocking, GPCallback callback, void* param);
void gpDisconnect(GPConnection* connection);
GPResult gpIsConnected(GPConnection* connection, GPEnum* connected);
GPResult gpSetStatus(GPConnection* connection, GPEnum status, const char statusString[],
                     const char locationString[]);
