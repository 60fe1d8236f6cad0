// The platform services the online service clients are written against: a
// millisecond clock, wall-clock seconds, sleeping, string helpers, socket
// options, a readiness test and the console's unique id.
#pragma once

#include <cstdint>

// Milliseconds of a clock that only grows by whole milliseconds.
uint64_t current_time();
// Seconds since 1 January 1970 from the console's real-time clock, or -1;
// also stored through `timer` when given.
int64_t sceEENetTime(int64_t* timer);
void msleep(unsigned int milliseconds);
void SocketStartUp();
void SocketShutDown();
// A copy from the kit's allocation hook; null for null or when that fails.
char* goastrdup(const char* source);
char* _strlwr(char* text);
// Compares two texts as strcmp does, with the letters A to Z taken as a to z.
int _stricmp(const char* a, const char* b);
int SetSockBlocking(int socket, int isBlocking);
int SetReceiveBufferSize(int socket, int size);
int SetSendBufferSize(int socket, int size);
int GetReceiveBufferSize(int socket);
int GetSendBufferSize(int socket);
// True when data waits on the socket; never waits itself.
bool CanReceiveOnSocket(int socket);
// True when the socket takes data (a connection under way has completed or
// failed); never waits itself.
bool CanSendOnSocket(int socket);

// The console's unique id text: a hook the network stack replaces with its own.
extern const char* (*GOAGetUniqueID)();
const char* GOAGetUniqueID_Internal();

struct sceCdCLOCK;
// The seconds of a real-time clock reading, as sceEENetTime computes them
// (-1 out of range).
int64_t NonportSecondsOfClock(const sceCdCLOCK& clock);
// The reading's milliseconds into the month, where current_time starts.
uint64_t NonportMonthMilliseconds(const sceCdCLOCK& clock);
