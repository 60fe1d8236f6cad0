// The presence client's insides: its record, buffers, operations, the
// callback queue, profiles, peer links and searches. Only the client's own
// files and its tests include this.
#pragma once

#include <cstddef>
#include <cstdint>

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gp/gp.h"

enum _GPIBool { GPIFalse = 0, GPITrue = 1 };
typedef _GPIBool GPIBool;

// Where the server link's buffers stop: a server that sends more than this
// without ending a message is cut off.
constexpr int GPI_SERVER_BUFFER_LIMIT = 1024 * 1024;
// The largest message a peer may announce with "\len\".
constexpr int GPI_PEER_MESSAGE_LIMIT = 64 * 1024;
// Links accepted from peers get this long to authenticate, and at most this
// many wait at once.
constexpr int GPI_PEER_AUTH_SECONDS = 10;
constexpr int GPI_PEER_MAX_UNAUTHENTICATED = 8;
constexpr int GPI_PEER_TIMEOUT_SECONDS = 300;

struct GPITextBuffer {
    char* buffer;
    int size;
    int len;
    int pos;
};

struct GPICallback {
    GPCallback callback;
    void* param;
};

struct GPIOperation_s;
struct GPICallbackData;
struct GPIPeer_s;
struct GPIProfile;
struct GPIProfileInfo;

enum { GPI_CONNECT = 0, GPI_NEW_PROFILE = 1, GPI_GET_INFO = 2, GPI_PROFILE_SEARCH = 3 };
enum { GPI_NOT_CONNECTED = 0, GPI_CONNECTING = 1, GPI_NEGOTIATING = 2, GPI_CONNECTED = 3, GPI_DISCONNECTED = 4 };
enum { GPI_CHECK_PENDING = 0, GPI_CHECK_CONNECTED = 3, GPI_CHECK_REFUSED = 4 };

struct GPIProfileList {
    GPIProfile* buckets[32];
    int num;
    int numBuddies;
    bool made;
};

struct GPIClient {
    char errorString[256];
    GPIBool infoCaching;
    GPIBool firewall;
    char nick[31];
    char email[51];
    char password[31];
    int sessKey;
    int userid;
    int profileid;
    GPIBool retryConnect;
    GPICallback callbacks[6];
    int cmSocket;
    int connectState;
    GPITextBuffer socketBuffer;
    char* inputBuffer;
    int inputBufferSize;
    GPITextBuffer outputBuffer;
    int peerSocket;
    int peerPort;
    int nextOperationID;
    int numSearches;
    GPEnum lastStatus;
    char lastStatusString[256];
    char lastLocationString[256];
    GPErrorCode errorCode;
    GPIBool fatalError;
    GPIOperation_s* operationList;
    GPIProfileList profileList;
    GPIPeer_s* peerList;
    GPICallbackData* callbackList;
    GPICallbackData* lastCallback;
    int productID;
};

struct GPIOperation_s {
    int type;
    void* data;
    GPIBool blocking;
    GPICallback callback;
    int state;
    int id;
    GPResult result;
    GPIOperation_s* pnext;
};

struct GPICallbackData {
    GPICallback callback;
    void* arg;
    int type;
    int operationID;
    GPICallbackData* pnext;
};

enum {
    GPI_ADD_NORMAL = 0,
    GPI_ADD_ERROR = 1,
    GPI_ADD_MESSAGE = 2,
    GPI_ADD_NICKS = 3,
    GPI_ADD_PMATCH = 4,
    GPI_ADD_STATUS = 5,
    GPI_ADD_BUDDDYREQUEST = 6,
    GPI_ADD_TRANSFER = 7,
    GPI_ADD_REVERSE_BUDDIES = 8,
};

// ---- Login ----
struct GPILoginData {
    char serverChallenge[128];
    char userChallenge[33];
    char passwordHash[35];
    GPIBool newuser;
};

// ---- Profiles ----
struct GPIBuddyPresence {
    int buddyIndex;
    GPEnum status;
    char* statusString;
    char* locationString;
    uint32_t ip;
    int port;
};

struct GPIProfileInfo {
    char* nick;
    char* email;
    char* firstname;
    char* lastname;
    char* homepage;
    int icquin;
    char zipcode[11];
    char countrycode[3];
    float longitude;
    float latitude;
    char place[128];
    int birthday;
    int birthmonth;
    int birthyear;
    GPEnum sex;
    int publicmask;
    char* aimname;
    int pic;
    int occupationid;
    int industryid;
    int incomeid;
    int marriedid;
    int childcount;
    int interests1;
    int ownership1;
    int conntypeid;
};

struct GPIProfile {
    int profileId;
    int userId;
    GPIBuddyPresence* buddyStatus;
    GPIProfileInfo* cache;
    char* authSig;
    int requestCount;
    char* peerSig;
    GPIProfile* next;  // chain of its hash bucket
};

typedef GPIBool (*gpiProfileMapFunc)(GPConnection* connection, GPIProfile* profile, void* data);

// ---- Peers ----
struct GPIMessage {
    GPITextBuffer buffer;
    int type;
    int start;
};

struct GPIPeer_s {
    int state;
    GPIBool initiated;
    int sock;
    int profile;
    int64_t timeout;
    int nackCount;
    GPITextBuffer inputBuffer;
    GPITextBuffer outputBuffer;
    GPIMessage* messages;
    int numMessages;
    int maxMessages;
    GPIPeer_s* pnext;
};

enum {
    GPI_PEER_NOT_CONNECTED = 100,
    GPI_PEER_GETTING_SIG = 101,
    GPI_PEER_GOT_SIG = 102,
    GPI_PEER_CONNECTING = 103,
    GPI_PEER_WAITING = 104,
    GPI_PEER_CONNECTED = 105,
    GPI_PEER_DISCONNECTED = 106,
};

enum {
    GPI_BM_MESSAGE = 1,
    GPI_BM_REQUEST = 2,
    GPI_BM_STATUS = 100,
    GPI_BM_INVITE = 101,
    GPI_BM_PING = 102,
    GPI_BM_PONG = 103,
    GPI_BM_FILE_FIRST = 200,
    GPI_BM_FILE_LAST = 208,
    GPI_BM_FILE_SEND_REPLY = 201,
};

struct GPITransferID_s {
    int profileid;
    uint32_t count;
    uint32_t time;
};

// ---- Searches ----
struct GPISearchRequest {
    int type;
    int sock;
    GPITextBuffer inputBuffer;
    GPITextBuffer outputBuffer;
    char nick[31];
    char email[51];
    char firstname[31];
    char lastname[31];
    int icquin;
    int skip;
    GPIBool processing;
    GPIBool remove;
};

enum { GPI_SEARCH_CONNECTING = 1, GPI_SEARCH_SENT = 4, GPI_SEARCH_DONE = 5 };

// The client's seconds clock (the console's real-time clock); tests replace
// it to let hours pass.
extern int64_t (*gpiClockSeconds)();

// ---- gpi ----
GPResult gpiInitialize(GPConnection* connection, int productID);
void gpiDestroy(GPConnection* connection);
GPResult gpiReset(GPConnection* connection);
GPResult gpiProcess(GPConnection* connection, int blockingOperationID);
GPResult gpiProcessConnectionManager(GPConnection* connection);
// Cuts every complete message out of the socket buffer and hands it on.
GPResult gpiHandleServerMessages(GPConnection* connection);
GPResult gpiSetStatus(GPConnection* connection, GPEnum status, const char* statusString, const char* locationString);
// Frees what a connection to the server held: its buffers, the pending
// operations and the peer links (destroyed without resending).
void gpiFreeLinkState(GPConnection* connection);
// Shuts down and closes the server link's socket and the listening socket.
void gpiCloseSockets(GPConnection* connection);
// Overwrites a secret so that it does not linger in freed memory.
void gpiWipe(void* data, size_t length);

// ---- gpiBuffer ----
GPResult gpiAppendCharToBuffer(GPConnection* connection, GPITextBuffer* buffer, char c);
GPResult gpiAppendStringToBufferLen(GPConnection* connection, GPITextBuffer* buffer, const char* string, int len);
GPResult gpiAppendStringToBuffer(GPConnection* connection, GPITextBuffer* buffer, const char* string);
GPResult gpiAppendIntToBuffer(GPConnection* connection, GPITextBuffer* buffer, int num);
GPResult gpiClipBufferToPosition(GPConnection* connection, GPITextBuffer* buffer);
void gpiFreeBuffer(GPITextBuffer* buffer);
GPResult gpiSendData(GPConnection* connection, int sock, const char* buffer, int bufferLen, GPIBool* closed,
                     int* sent, const char id[3]);
GPResult gpiSendFromBuffer(GPConnection* connection, int sock, GPITextBuffer* buffer, GPIBool* closed,
                           GPIBool clipSentData, const char id[3]);
GPResult gpiRecvToBuffer(GPConnection* connection, int sock, GPITextBuffer* buffer, int* bytesRead,
                         GPIBool* connClosed, const char id[3]);
GPResult gpiSendOrBufferChar(GPConnection* connection, GPIPeer_s* peer, char c);
GPResult gpiSendOrBufferStringLen(GPConnection* connection, GPIPeer_s* peer, const char* string, int len);
GPResult gpiSendOrBufferString(GPConnection* connection, GPIPeer_s* peer, const char* string);
GPResult gpiReadMessageFromBuffer(GPConnection* connection, GPITextBuffer* buffer, char** message, int* type,
                                  int* len);

// ---- gpiUtility ----
void strzcpy(char* dest, const char* src, size_t len);
// The value of a key: the key is looked for only where a key/value pair
// begins, never inside a value. The key text carries its delimiters
// ("\key\" or "|key|").
GPIBool gpiValueForKey(const char* command, const char* key, char* value, int len);
// The same over the first `length` bytes of a text that need not end with 0.
GPIBool gpiValueForKeyLen(const char* command, int length, const char* key, char* value, int len);
// True when the key appears where a pair begins.
GPIBool gpiHasKey(const char* command, const char* key);
GPResult gpiReadKeyAndValue(GPConnection* connection, const char* buffer, int* index, char key[512],
                            char value[512]);
GPIBool gpiCheckForError(GPConnection* connection, const char* input, GPIBool callErrorCallback);
void gpiSetError(GPConnection* connection, GPErrorCode errorCode, const char* errorString);
void gpiSetErrorString(GPConnection* connection, const char* errorString);
GPResult gpiCallErrorCallback(GPConnection* connection, GPResult result, GPEnum fatal);
GPResult gpiCheckSocketConnect(GPConnection* connection, int sock, int* state);
void gpiDebug(const char* fmt, ...);

// ---- gpiOperation ----
GPResult gpiAddOperation(GPConnection* connection, int type, void* data, GPIOperation_s** op, GPEnum blocking,
                         GPCallback callback, void* param);
void gpiRemoveOperation(GPConnection* connection, GPIOperation_s* operation);
GPIBool gpiFindOperationByID(const GPConnection* connection, GPIOperation_s** operation, int id);
GPIBool gpiOperationsAreBlocking(const GPConnection* connection);
GPResult gpiProcessOperation(GPConnection* connection, GPIOperation_s* operation, const char* input);
GPResult gpiFailedOpCallback(GPConnection* connection, GPIOperation_s* operation);

// ---- gpiCallback ----
GPResult gpiAddCallback(GPConnection* connection, GPICallback callback, void* arg, const GPIOperation_s* operation,
                        int type);
void gpiCallCallback(GPConnection* connection, GPICallbackData* data);
GPResult gpiProcessCallbacks(GPConnection* connection, int blockingOperationID);
void gpiFreeCallbackQueue(GPConnection* connection);

// ---- gpiProfile ----
GPIBool gpiInitProfiles(GPConnection* connection);
void gpiFreeProfiles(GPConnection* connection);
GPIProfile* gpiProfileListAdd(GPConnection* connection, int id);
GPIBool gpiGetProfile(GPConnection* connection, int profileid, GPIProfile** pProfile);
void gpiRemoveProfileByID(GPConnection* connection, int profileid);
void gpiRemoveProfile(GPConnection* connection, GPIProfile* profile);
GPIBool gpiProfileMap(GPConnection* connection, gpiProfileMapFunc func, void* data);
GPIBool gpiCanFreeProfile(const GPIProfile* profile);
GPIProfile* gpiFindProfileByUser(GPConnection* connection, const char* nick, const char* email);
GPIBool gpiSetInfoCache(GPConnection* connection, GPIProfile* profile, const GPIProfileInfo* info);
void gpiFreeInfoCache(GPIProfile* profile);
void gpiFreeInfo(GPIProfileInfo* info);
GPIBool gpiProfilesDisconnectCleanup(GPConnection* connection, GPIProfile* profile, void* data);
GPIBool gpiProfilesResetCleanup(GPConnection* connection, GPIProfile* profile, void* data);
GPResult gpiLoadDiskProfiles(GPConnection* connection);
GPResult gpiSaveDiskProfiles(GPConnection* connection);
GPIBool gpiSaveDiskProfile(GPIProfile* profile);

// ---- gpiInfo ----
GPResult gpiSendGetInfo(GPConnection* connection, int profileid, int operationid);
GPResult gpiProcessGetInfo(GPConnection* connection, GPIOperation_s* operation, const char* input);
GPIBool gpiIsValidDate(int day, int month, int year);
void gpiInfoCacheToArg(const GPIProfileInfo* cache, GPProfileInfoArg* arg);
// Reads a profile-info reply into an info record; false with the error set
// and reported when the reply is malformed. `sig` receives "\sig\".
GPResult gpiParseProfileInfo(GPConnection* connection, const char* input, GPIProfileInfo* info, char sig[64],
                             int* profileid);

// ---- gpiBuddy ----
GPResult gpiProcessRecvBuddyMessage(GPConnection* connection, const char* input);
GPResult gpiSendBuddyMessage(GPConnection* connection, int profileid, int type, const char* message);
GPResult gpiSendServerBuddyMessage(GPConnection* connection, int profileid, int type, const char* message);

// ---- gpiPeer ----
GPResult gpiProcessPeers(GPConnection* connection);
GPIPeer_s* gpiAddPeer(GPConnection* connection, int profileid, GPIBool initiate);
GPIPeer_s* gpiGetConnectedPeer(GPConnection* connection, int profileid);
GPResult gpiPeerGetSig(GPConnection* connection, GPIPeer_s* peer);
GPResult gpiPeerStartConnect(GPConnection* connection, GPIPeer_s* peer);
GPResult gpiPeerAddMessage(GPConnection* connection, GPIPeer_s* peer, int type, const char* message);
void gpiRemovePeer(GPConnection* connection, GPIPeer_s* peer);
void gpiDestroyPeer(GPConnection* connection, GPIPeer_s* peer);
GPResult gpiProcessPeerInitiatingConnection(GPConnection* connection, GPIPeer_s* peer);
GPResult gpiProcessPeerAcceptingConnection(GPConnection* connection, GPIPeer_s* peer);
GPResult gpiProcessPeerConnected(GPConnection* connection, GPIPeer_s* peer);
// The signature that opens a link to `ownProfile` from `otherProfile`.
void gpiPeerSignature(const char* passwordHash, int ownProfile, int otherProfile, char out[33]);

// ---- gpiTransfer ----
GPResult gpiHandleTransferMessage(GPConnection* connection, GPIPeer_s* peer, int type, const char* headers,
                                  const char* buffer, int len);
GPResult gpiPeerStartTransferMessage(GPConnection* connection, GPIPeer_s* peer, int type, const char* xferid);
GPResult gpiPeerFinishTransferMessage(GPConnection* connection, GPIPeer_s* peer, const char* message, int len);

// ---- gpiSearch ----
GPResult gpiProfileSearch(GPConnection* connection, const char nick[], const char email[], const char firstname[],
                          const char lastname[], int icquin, int skip, GPEnum blocking, GPCallback callback,
                          void* param);
GPResult gpiInitSearchData(GPConnection* connection, GPISearchRequest** searchData, int type);
GPResult gpiStartProfileSearch(GPConnection* connection, GPIOperation_s* operation);
GPResult gpiProcessSearches(GPConnection* connection);
GPResult gpiProcessSearch(GPConnection* connection, GPIOperation_s* operation);
void gpiFreeSearch(GPISearchRequest* search);
// Reads a search reply's matches (freed with gpiFree) and whether more wait.
GPResult gpiParseSearchReply(GPConnection* connection, const char* input, GPSearchMatch** matches, int* count,
                             GPEnum* more);

// ---- gpiConnect ----
GPResult gpiConnect(GPConnection* connection, const char nick[], const char email[], const char password[],
                    GPEnum firewall, GPIBool newuser, GPEnum blocking, GPCallback callback, void* param);
GPResult gpiStartConnect(GPConnection* connection, GPIOperation_s* operation);
GPResult gpiCheckConnect(GPConnection* connection);
GPResult gpiProcessConnect(GPConnection* connection, GPIOperation_s* operation, const char* input);
GPResult gpiSendLogin(GPConnection* connection, GPILoginData* data);
void gpiDisconnect(GPConnection* connection, GPIBool tellServer);
// The two digests of a login: the user's response and the server's proof
// are the same sum over the challenges in the two orders.
void gpiLoginDigest(const char* passwordHash, const char* filler, const char* nick, const char* email,
                    const char* firstChallenge, const char* secondChallenge, char out[33]);

// Helpers shared by the files.
inline GPIClient* gpiClient(const GPConnection* connection) { return static_cast<GPIClient*>(*connection); }
void* gpiMalloc(size_t size);
void* gpiRealloc(void* block, size_t size);
void gpiFree(void* block);
char* gpiStrdup(const char* text);
