// The statistics link: one TCP connection to the statistics server, opened
// with a challenge and response, over which a game's statistics are sent as
// scrambled snapshots. Every call waits for the network, at most 5 s a step.
#pragma once

#include <cstdint>

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gstats/gbucket.h"

struct statsgame_s {
    int connid;
    int sesskey;
    int usebuckets;
    bucketset_t buckets;
    int* playernums;
    int numplayers;
    int maxplayers;
    int* teamnums;
    int numteams;
    int maxteams;
    int totalplayers;
    int totalteams;
    uint64_t sttime;
};
typedef statsgame_s* statsgame_t;

// Filled by the caller before the link is opened.
extern char gcd_gamename[256];
extern char gcd_secret_key[256];
extern char StatsServerHostname[64];
// The game every call given a null game works on.
extern statsgame_t g_statsgame;

enum { GE_NOERROR = 0, GE_NOSOCKET = 1, GE_NODNS = 2, GE_NOCONNECT = 3, GE_DATAERROR = 5 };

int InitStatsConnection(int gameport);
void CloseStatsConnection();
// True while the link is open.
bool IsStatsConnected();
statsgame_t NewGame(int usebuckets);
void NewPlayer(statsgame_t game, int pnum, const char* name);
int SendGameSnapShot(statsgame_t game, const char* snapshot, int final);
void FreeGame(statsgame_t game);

int ServerOpInt(statsgame_t game, const char* name, BucketFunc func, int value);
double ServerOpFloat(statsgame_t game, const char* name, BucketFunc func, double value);
char* ServerOpString(statsgame_t game, const char* name, BucketFunc func, char* value);
int TeamOpInt(statsgame_t game, const char* name, BucketFunc func, int value, int tnum);
double TeamOpFloat(statsgame_t game, const char* name, BucketFunc func, double value, int tnum);
char* TeamOpString(statsgame_t game, const char* name, BucketFunc func, char* value, int tnum);
int PlayerOpInt(statsgame_t game, const char* name, BucketFunc func, int value, int pnum);
double PlayerOpFloat(statsgame_t game, const char* name, BucketFunc func, double value, int pnum);
char* PlayerOpString(statsgame_t game, const char* name, BucketFunc func, char* value, int pnum);

// The scope operations by kind (server, team, player; int, float, text).
extern void* bopfuncs[9];

// Shared with the service that stands in for the server: the link's
// scrambling and the challenge's checksum and response.
void StatsScramble(char* data, int length, const char* key);
uint32_t StatsChallengeChecksum(const char* challenge, uint32_t multiplier);
void StatsChallengeResponse(const char* challenge, uint32_t multiplier, const char* secretKey, char out[33]);

// The value of a key in a server's (unscrambled) message, at most 255
// characters; two buffers are used in turn. Null when the key is missing.
const char* StatsValueForKey(const char* text, const char* key);

// Tests: the link's time-out for each wait, in milliseconds (5000).
extern int g_statsWaitMilliseconds;
