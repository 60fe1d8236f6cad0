#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gstats/gstats.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/net/OnlineSettings.h"
#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/md5/md5.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"

char gcd_gamename[256] = "";
char gcd_secret_key[256] = "";
char StatsServerHostname[64] = "";
statsgame_t g_statsgame = nullptr;
int g_statsWaitMilliseconds = 5000;

void* bopfuncs[9] = {reinterpret_cast<void*>(ServerOpInt),   reinterpret_cast<void*>(ServerOpFloat),
                     reinterpret_cast<void*>(ServerOpString), reinterpret_cast<void*>(TeamOpInt),
                     reinterpret_cast<void*>(TeamOpFloat),    reinterpret_cast<void*>(TeamOpString),
                     reinterpret_cast<void*>(PlayerOpInt),    reinterpret_cast<void*>(PlayerOpFloat),
                     reinterpret_cast<void*>(PlayerOpString)};

namespace {

constexpr int kStatsPort = 29920;
constexpr int kMaxPlayerNumber = 1024;
const char kFinal[] = "\\final\\";
constexpr int kFinalLength = 7;

// The message templates; what they say is ours, the server reads the keys.
const char kResponseTemplate[] = "\\auth\\\\gamename\\%s\\response\\%s\\port\\%d\\id\\1";
const char kNewGameTemplate[] = "\\newgame\\\\connid\\%d\\sesskey\\%d";
const char kSnapshotTemplate[] = "\\updgame\\\\sesskey\\%d\\done\\%d\\gamedata\\%s";

int g_socket = -1;
int g_connid = 0;
int g_sesskey = 0;
bool g_sesskeyGiven = false;
std::string g_linkKey;

// Waits until the socket can be read (or written); false after the time-out.
bool waitFor(int sock, bool write)
{
    sceEENetFdSet set, errors;
    sceEENetFdZero(&set);
    sceEENetFdZero(&errors);
    sceEENetFdAdd(sock, &set);
    sceEENetFdAdd(sock, &errors);
    sceEENetTimeval wait{g_statsWaitMilliseconds / 1000, (g_statsWaitMilliseconds % 1000) * 1000};
    int ready = sceEENetSelect(sock + 1, write ? nullptr : &set, write ? &set : nullptr, &errors, &wait);
    if (ready <= 0)
        return false;
    if (write && sceEENetFdIsSet(sock, &errors))
        return false;
    return sceEENetFdIsSet(sock, &set);
}

bool sendAll(const char* data, int length)
{
    int sent = 0;
    while (sent < length) {
        if (!waitFor(g_socket, true))
            return false;
        int n = sceEENetSend(g_socket, data + sent, length - sent, 0);
        if (n <= 0) {
            if (n < 0 && *__sceEENetThreadErrno() == SCE_EENET_EAGAIN)
                continue;
            return false;
        }
        sent += n;
    }
    return true;
}

// Reads one message, up to its plain "\final\", into `out` (at most
// `capacity` bytes); the length without the terminator, or -1.
int receiveMessage(char* out, int capacity)
{
    int length = 0;
    while (length < capacity) {
        if (!waitFor(g_socket, false))
            return -1;
        int n = sceEENetRecv(g_socket, out + length, capacity - length, 0);
        if (n < 0 && *__sceEENetThreadErrno() == SCE_EENET_EAGAIN)
            continue;
        if (n <= 0)
            return -1;
        length += n;
        if (length >= kFinalLength && std::memcmp(out + length - kFinalLength, kFinal, kFinalLength) == 0)
            return length - kFinalLength;
    }
    return -1;
}

bool DoSend(const char* text, int length)
{
    char* message = static_cast<char*>(NetRuntimeOnlineKitMalloc(static_cast<unsigned int>(length + kFinalLength)));
    if (!message)
        return false;
    std::memcpy(message, text, static_cast<size_t>(length));
    StatsScramble(message, length, g_linkKey.c_str());
    std::memcpy(message + length, kFinal, kFinalLength);
    bool sent = sendAll(message, length + kFinalLength);
    NetRuntimeOnlineKitFree(message);
    return sent;
}

}  // namespace

// value_for_key: keys only where a pair begins; two result buffers used in
// turn.
const char* StatsValueForKey(const char* text, const char* key)
{
    static char results[2][256];
    static int which = 0;
    size_t keyLength = std::strlen(key);
    const char* p = text;
    while (*p == '\\') {
        const char* name = p + 1;
        const char* nameEnd = std::strchr(name, '\\');
        if (!nameEnd)
            return nullptr;
        const char* value = nameEnd + 1;
        const char* valueEnd = value;
        while (*valueEnd && *valueEnd != '\\')
            ++valueEnd;
        if (static_cast<size_t>(nameEnd - name) == keyLength && std::strncmp(name, key, keyLength) == 0) {
            char* out = results[which];
            which ^= 1;
            size_t n = static_cast<size_t>(valueEnd - value);
            if (n > 255)
                n = 255;
            std::memcpy(out, value, n);
            out[n] = '\0';
            return out;
        }
        p = valueEnd;
    }
    return nullptr;
}

namespace {

int closeWith(int result)
{
    CloseStatsConnection();
    return result;
}

statsgame_t resolve(statsgame_t game) { return game ? game : g_statsgame; }

bool appendInt(int*& array, int& count, int& capacity, int step, int value)
{
    if (count == capacity) {
        int grown = capacity + step;
        int* list = static_cast<int*>(
            array ? NetRuntimeOnlineKitRealloc(array, static_cast<unsigned int>(sizeof(int) * static_cast<size_t>(grown)))
                  : NetRuntimeOnlineKitMalloc(static_cast<unsigned int>(sizeof(int) * static_cast<size_t>(grown))));
        if (!list)
            return false;
        array = list;
        capacity = grown;
    }
    array[count++] = value;
    return true;
}

// The key's name in the game's scope; false when the number names no slot.
bool teamKey(statsgame_t game, const char* name, int tnum, char* out, size_t size)
{
    if (!game || tnum < 0 || tnum >= game->numteams)
        return false;
    std::snprintf(out, size, "%s_t%d", name, game->teamnums[tnum]);
    return true;
}

bool playerKey(statsgame_t game, const char* name, int pnum, char* out, size_t size)
{
    if (!game || pnum < 0 || pnum >= game->numplayers)
        return false;
    std::snprintf(out, size, "%s_%d", name, game->playernums[pnum]);
    return true;
}

int opInt(statsgame_t game, const char* key, BucketFunc func, int value)
{
    if (!game || !game->buckets || !func)
        return value;
    void* result = func(game->buckets, key, &value);
    if (!result)
        result = BucketNew(game->buckets, key, bt_int, &value);
    return result ? *static_cast<int*>(result) : value;
}

double opFloat(statsgame_t game, const char* key, BucketFunc func, double value)
{
    if (!game || !game->buckets || !func)
        return value;
    void* result = func(game->buckets, key, &value);
    if (!result)
        result = BucketNew(game->buckets, key, bt_float, &value);
    return result ? *static_cast<double*>(result) : value;
}

char* opString(statsgame_t game, const char* key, BucketFunc func, char* value)
{
    if (!game || !game->buckets || !func)
        return value;
    void* result = func(game->buckets, key, value);
    if (!result && !BucketFind(game->buckets, key))
        result = BucketNew(game->buckets, key, bt_string, value);
    return static_cast<char*>(result);
}

}  // namespace

void StatsScramble(char* data, int length, const char* key)
{
    size_t keyLength = key ? std::strlen(key) : 0;
    if (keyLength == 0)
        return;
    for (int i = 0; i < length; ++i)
        data[i] = static_cast<char>(data[i] ^ key[static_cast<size_t>(i) % keyLength]);
}

uint32_t StatsChallengeChecksum(const char* challenge, uint32_t multiplier)
{
    uint32_t sum = 0;
    for (const char* p = challenge; *p; ++p)
        sum = sum * multiplier + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    return sum;
}

void StatsChallengeResponse(const char* challenge, uint32_t multiplier, const char* secretKey, char out[33])
{
    char text[320];
    std::snprintf(text, sizeof text, "%d%s", static_cast<int32_t>(StatsChallengeChecksum(challenge, multiplier)),
                  secretKey);
    MD5DigestText(text, out);
    std::memset(text, 0, sizeof text);
}

bool IsStatsConnected() { return g_socket >= 0; }

int InitStatsConnection(int gameport)
{
    SocketStartUp();
    // The keys count on from the time the link opens, but never give a key
    // twice: a server on the local network answers a whole report within a
    // millisecond, and the next link may open in that same millisecond.
    int now = static_cast<int>(static_cast<uint32_t>(current_time()));
    if (!g_sesskeyGiven || static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(g_sesskey)) > 0)
        g_sesskey = now;
    if (g_socket >= 0)
        CloseStatsConnection();
    const netOnlineSettings& settings = netHostOnlineSettings();
    g_linkKey = settings.statsLinkKey;

    sceEENetSockaddrIn remote{};
    remote.sin_len = sizeof remote;
    remote.sin_family = SCE_EENET_AF_INET;
    remote.sin_port = sceEENetHtons(kStatsPort);
    uint32_t address = StatsServerHostname[0] ? sceEENetInetAddr(StatsServerHostname) : 0xFFFFFFFFu;
    if (address == 0xFFFFFFFFu) {
        sceEENetHostent* host = StatsServerHostname[0] ? sceEENetGethostbyname(StatsServerHostname) : nullptr;
        if (!host || !host->h_addr_list || !host->h_addr_list[0])
            return GE_NODNS;
        std::memcpy(&address, host->h_addr_list[0], 4);
    }
    remote.sin_addr.s_addr = address;
    g_socket = sceEENetSocket(SCE_EENET_AF_INET, SCE_EENET_SOCK_STREAM, 0);
    if (g_socket < 0)
        return GE_NOSOCKET;
    // Every step waits at most the time-out, never for ever.
    SetSockBlocking(g_socket, 0);
    if (sceEENetConnect(g_socket, reinterpret_cast<sceEENetSockaddr*>(&remote), sizeof remote) < 0) {
        int error = *__sceEENetThreadErrno();
        if ((error != SCE_EENET_EINPROGRESS && error != SCE_EENET_EAGAIN) || !waitFor(g_socket, true))
            return closeWith(GE_NOCONNECT);
    }
    char challenge[65];
    int length = receiveMessage(challenge, 64);
    if (length < 0)
        return closeWith(GE_DATAERROR);
    StatsScramble(challenge, length, g_linkKey.c_str());
    challenge[length] = '\0';
    const char* value = StatsValueForKey(challenge, "challenge");
    if (!value)
        return closeWith(GE_DATAERROR);
    char response[33];
    StatsChallengeResponse(value, settings.statsMultiplier, gcd_secret_key, response);
    char message[512];
    int messageLength = std::snprintf(message, sizeof message, kResponseTemplate, gcd_gamename, response, gameport);
    if (messageLength < 0 || messageLength >= static_cast<int>(sizeof message) || !DoSend(message, messageLength))
        return closeWith(GE_NOCONNECT);
    char reply[129];
    length = receiveMessage(reply, 128);
    if (length < 0)
        return closeWith(GE_NOCONNECT);
    StatsScramble(reply, length, g_linkKey.c_str());
    reply[length] = '\0';
    value = StatsValueForKey(reply, "sesskey");
    if (!value)
        return closeWith(GE_DATAERROR);
    g_connid = std::atoi(value);
    return GE_NOERROR;
}

void CloseStatsConnection()
{
    if (g_socket >= 0) {
        sceEENetShutdown(g_socket, SCE_EENET_SHUT_RDWR);
        sceEENetClose(g_socket);
    }
    g_socket = -1;
}

statsgame_t NewGame(int usebuckets)
{
    statsgame_t game = static_cast<statsgame_t>(NetRuntimeOnlineKitMalloc(sizeof(statsgame_s)));
    if (!game) {
        g_statsgame = nullptr;
        return nullptr;
    }
    std::memset(game, 0, sizeof *game);
    game->connid = g_connid;
    game->sesskey = g_sesskey++;
    g_sesskeyGiven = true;
    game->usebuckets = usebuckets;
    if (g_socket >= 0) {
        char message[128];
        int length = std::snprintf(message, sizeof message, kNewGameTemplate, game->connid, game->sesskey);
        if (!DoSend(message, length))
            CloseStatsConnection();
    }
    if (g_socket < 0) {
        NetRuntimeOnlineKitFree(game);
        g_statsgame = nullptr;
        return nullptr;
    }
    if (usebuckets)
        game->buckets = NewBucketSet();
    game->sttime = current_time();
    g_statsgame = game;
    return game;
}

void NewPlayer(statsgame_t game, int pnum, const char* name)
{
    game = resolve(game);
    // A game has a handful of players; a number far beyond would only fill
    // memory with empty slots.
    if (!game || pnum < 0 || pnum >= kMaxPlayerNumber)
        return;
    while (game->numplayers < pnum)
        if (!appendInt(game->playernums, game->numplayers, game->maxplayers, 32, -1))
            return;
    int id = game->totalplayers++;
    if (pnum == game->numplayers) {
        if (!appendInt(game->playernums, game->numplayers, game->maxplayers, 32, id))
            return;
    } else {
        game->playernums[pnum] = id;
    }
    int seconds = static_cast<int>((current_time() - game->sttime) / 1000);
    PlayerOpInt(game, "ctime", BucketSet, seconds, pnum);
    PlayerOpString(game, "player", BucketSet, const_cast<char*>(name ? name : ""), pnum);
}

int SendGameSnapShot(statsgame_t game, const char* snapshot, int final)
{
    game = resolve(game);
    if (!game)
        return GE_DATAERROR;
    char* data = game->usebuckets ? DumpBucketSet(game->buckets) : goastrdup(snapshot ? snapshot : "");
    if (!data)
        return g_socket < 0 ? GE_NOCONNECT : GE_NOERROR;
    // The message's own keys use backslashes.
    for (char* p = data; *p; ++p)
        if (*p == '\\')
            *p = '\x01';
    if (g_socket >= 0) {
        size_t size = std::strlen(data) + 256;
        char* message = static_cast<char*>(NetRuntimeOnlineKitMalloc(static_cast<unsigned int>(size)));
        if (message) {
            int length = std::snprintf(message, size, kSnapshotTemplate, game->sesskey, final, data);
            if (!DoSend(message, length))
                CloseStatsConnection();
            NetRuntimeOnlineKitFree(message);
        }
    }
    NetRuntimeOnlineKitFree(data);
    return g_socket < 0 ? GE_NOCONNECT : GE_NOERROR;
}

void FreeGame(statsgame_t game)
{
    bool current = !game || game == g_statsgame;
    game = resolve(game);
    if (!game)
        return;
    if (game->usebuckets) {
        FreeBucketSet(game->buckets);
        NetRuntimeOnlineKitFree(game->playernums);
        NetRuntimeOnlineKitFree(game->teamnums);
    }
    NetRuntimeOnlineKitFree(game);
    if (current)
        g_statsgame = nullptr;
}

int ServerOpInt(statsgame_t game, const char* name, BucketFunc func, int value)
{
    return opInt(resolve(game), name, func, value);
}
double ServerOpFloat(statsgame_t game, const char* name, BucketFunc func, double value)
{
    return opFloat(resolve(game), name, func, value);
}
char* ServerOpString(statsgame_t game, const char* name, BucketFunc func, char* value)
{
    return opString(resolve(game), name, func, value);
}

namespace {

// A team's or a player's key: the operation on the key of that scope, or the
// value unchanged when the number names no slot.
template <typename T, typename Op>
T scoped(statsgame_t game, const char* name, bool (*key)(statsgame_t, const char*, int, char*, size_t), int number,
         BucketFunc func, T value, Op op)
{
    game = resolve(game);
    char text[300];
    return key(game, name, number, text, sizeof text) ? op(game, text, func, value) : value;
}

}  // namespace

int TeamOpInt(statsgame_t game, const char* name, BucketFunc func, int value, int tnum)
{
    return scoped(game, name, teamKey, tnum, func, value, opInt);
}
double TeamOpFloat(statsgame_t game, const char* name, BucketFunc func, double value, int tnum)
{
    return scoped(game, name, teamKey, tnum, func, value, opFloat);
}
char* TeamOpString(statsgame_t game, const char* name, BucketFunc func, char* value, int tnum)
{
    return scoped(game, name, teamKey, tnum, func, value, opString);
}

int PlayerOpInt(statsgame_t game, const char* name, BucketFunc func, int value, int pnum)
{
    return scoped(game, name, playerKey, pnum, func, value, opInt);
}
double PlayerOpFloat(statsgame_t game, const char* name, BucketFunc func, double value, int pnum)
{
    return scoped(game, name, playerKey, pnum, func, value, opFloat);
}
char* PlayerOpString(statsgame_t game, const char* name, BucketFunc func, char* value, int pnum)
{
    return scoped(game, name, playerKey, pnum, func, value, opString);
}
