/*
 * Gives the online clients their clocks, sleeping, string helpers, socket options and console id
 * by way of the eenet and cdvd host calls. Both clock paths read the console's BCD real-time
 * clock: current_time uses it once as a starting value and from then on adds elapsed steady-clock
 * time, while sceEENetTime reads it anew on each call. The millisecond clock and the cached id
 * live in static variables without a lock. The option helpers turn the socket library's results
 * into 1 or 0, or into a size or -1.
 */
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "host/cdvd/cdvd.h"
#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRand.h"
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"

namespace {

// Running total in milliseconds; 0 means not yet seeded. It is wider than the 32 bits current_time
// hands out, so a wrap of the returned value does not bring it back to 0.
uint64_t g_currentValue = 0;
// Steady-clock instant up to which time has already been added to the total.
uint64_t g_previousMicroseconds = 0;

// Two decimal digits packed in one byte: 0x59 gives 5 * 10 + 9 = 59. Digits are not checked.
int bcd(unsigned char value) { return (value >> 4) * 10 + (value & 0x0F); }

uint64_t monotonicMicroseconds()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Days before each month in a year that is not a leap year.
const int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

}  // namespace

const char* (*GOAGetUniqueID)() = GOAGetUniqueID_Internal;

// The day counts as read, not from zero: day 2 at 03:04:05 gives 172800000 + 10800000 + 240000 +
// 5000 = 183845000. Even day 31 stays below 2^32.
uint64_t NonportMonthMilliseconds(const sceCdCLOCK& clock)
{
    return static_cast<uint64_t>(bcd(clock.day)) * 86400000ull + static_cast<uint64_t>(bcd(clock.hour)) * 3600000ull +
           static_cast<uint64_t>(bcd(clock.minute)) * 60000ull + static_cast<uint64_t>(bcd(clock.second)) * 1000ull;
}

// The host's monotonic clock stands in for the cycle counter; like it, the
// clock starts at the time elapsed in the current month and each call drops
// the fraction of a millisecond since the previous one.
uint64_t current_time()
{
    uint64_t now = monotonicMicroseconds();
    if (g_currentValue == 0) {
        sceCdCLOCK clock{};
        sceCdReadClock(&clock);
        g_currentValue = NonportMonthMilliseconds(clock);
        // A clock that reads the first instant of a month would start at 0
        // and seed again on every call.
        if (g_currentValue == 0)
            g_currentValue = 1;
        g_previousMicroseconds = now;
        return g_currentValue & 0xFFFFFFFFull;
    }
    // With 2700 microseconds passed this adds 2 ms and moves the mark by 2000, leaving 700 for the
    // next call; frequent callers therefore lose no time.
    uint64_t elapsed = (now - g_previousMicroseconds) / 1000u;
    g_currentValue += elapsed;
    // Only whole milliseconds are taken; the rest waits for the next call.
    g_previousMicroseconds += elapsed * 1000u;
    // Callers see the low 32 bits, so the value wraps to 0 after 4294967295.
    return g_currentValue & 0xFFFFFFFFull;
}

int64_t NonportSecondsOfClock(const sceCdCLOCK& clock)
{
    int year = 2000 + bcd(clock.year);
    if (year < 1970 || year > 2038)
        return -1;
    int month = bcd(clock.month);
    if (month < 1 || month > 12)
        return -1;
    // Whole days since 1970, with (year - 1901) / 4 - 17 counting the leap days of earlier years.
    // For 1 January 2000: 30 * 365 + 24 - 17 = 10957. The last term adds this year's 29 February
    // once March has begun; year % 4 is enough between 2000 and 2038.
    int64_t days = static_cast<int64_t>(year - 1970) * 365 + (year - 1900 - 1) / 4 - 17 + kDaysBeforeMonth[month - 1] +
                   bcd(clock.day) - 1 + (month >= 3 && year % 4 == 0 ? 1 : 0);
    int64_t seconds = ((days * 24 + bcd(clock.hour)) * 60 + bcd(clock.minute)) * 60 + bcd(clock.second);
    return seconds < 0 ? -1 : seconds;
}

int64_t sceEENetTime(int64_t* timer)
{
    // Zeroed first, so a reading that leaves it untouched has month 0 and comes out as -1.
    sceCdCLOCK clock{};
    sceCdReadClock(&clock);
    int64_t seconds = NonportSecondsOfClock(clock);
    if (timer)
        *timer = seconds;
    return seconds;
}

// Split into whole seconds and a remainder: 1500 becomes a 1 second sleep and then 500000
// microseconds. Zero calls neither.
void msleep(unsigned int milliseconds)
{
    if (milliseconds >= 1000)
        sceEENetSleep(milliseconds / 1000);
    if (milliseconds % 1000)
        sceEENetUsleep((milliseconds % 1000) * 1000);
}

void SocketStartUp() {}
void SocketShutDown() {}

char* goastrdup(const char* source)
{
    if (!source)
        return nullptr;
    size_t length = std::strlen(source) + 1;
    char* copy = static_cast<char*>(NetRuntimeOnlineKitMalloc(static_cast<unsigned int>(length)));
    if (copy)
        std::memcpy(copy, source, length);
    return copy;
}

// Changes the text in place and returns the same pointer, null included; only A to Z are touched.
char* _strlwr(char* text)
{
    for (char* c = text; c && *c; ++c)
        if (*c >= 'A' && *c <= 'Z')
            *c = static_cast<char>(*c - 'A' + 'a');
    return text;
}

int _stricmp(const char* a, const char* b)
{
    // Unsigned, so bytes from 0x80 up sort after the letters whatever the sign of char.
    auto lower = [](char c) { return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
    for (;; ++a, ++b) {
        const unsigned char ca = lower(*a), cb = lower(*b);
        if (ca != cb || ca == 0)
            return ca < cb ? -1 : ca > cb ? 1 : 0;
    }
}

int SetSockBlocking(int socket, int isBlocking)
{
    // The option switches non-blocking mode on, hence the inversion.
    int value = isBlocking ? 0 : 1;
    return sceEENetSetsockopt(socket, SCE_EENET_SOL_SOCKET, SCE_EENET_SO_NBIO, &value, 4) == 0 ? 1 : 0;
}

int SetReceiveBufferSize(int socket, int size)
{
    return sceEENetSetsockopt(socket, SCE_EENET_SOL_SOCKET, SCE_EENET_SO_RCVBUF, &size, 4) == -1 ? 0 : 1;
}

int SetSendBufferSize(int socket, int size)
{
    return sceEENetSetsockopt(socket, SCE_EENET_SOL_SOCKET, SCE_EENET_SO_SNDBUF, &size, 4) == -1 ? 0 : 1;
}

int GetReceiveBufferSize(int socket)
{
    int size = 0;
    int length = 4;
    return sceEENetGetsockopt(socket, SCE_EENET_SOL_SOCKET, SCE_EENET_SO_RCVBUF, &size, &length) < 0 ? -1 : size;
}

int GetSendBufferSize(int socket)
{
    int size = 0;
    int length = 4;
    return sceEENetGetsockopt(socket, SCE_EENET_SOL_SOCKET, SCE_EENET_SO_SNDBUF, &size, &length) < 0 ? -1 : size;
}

namespace {

bool socketReady(int socket, bool forWriting)
{
    sceEENetFdSet set;
    sceEENetFdZero(&set);
    sceEENetFdAdd(socket, &set);
    // A zero timeout makes select poll; a null one would let it wait.
    sceEENetTimeval wait{0, 0};
    int ready = sceEENetSelect(SCE_EENET_FD_SETSIZE, forWriting ? nullptr : &set, forWriting ? &set : nullptr,
                               nullptr, &wait);
    // An error counts as not ready, the same as nothing pending.
    return ready != -1 && ready != 0;
}

}  // namespace

bool CanReceiveOnSocket(int socket) { return socketReady(socket, false); }

bool CanSendOnSocket(int socket) { return socketReady(socket, true); }

const char* GOAGetUniqueID_Internal()
{
    // The kit's default before the network is up. A fixed address would give
    // every console one identity, so it is the interface's own random one.
    static char id[17];
    // Built on the first call and kept, so the id stays the same for the whole run even when it
    // came from random bytes. The result points at static storage and must not be freed.
    if (!id[0]) {
        unsigned char address[6] = {};
        if (sceEENetGetIfinfo("smap0", SCE_EENET_IFINFO_HWADDR, address, sizeof address) != 6) {
            unsigned char bytes[8] = {};
            cPs2NetRand random;
            random.GetRandData(bytes);
            random.GetRandData(bytes + 4);
            std::memcpy(address, bytes, sizeof address);
        }
        // Twelve hex digits and four zeros fill 16 characters plus the terminator: 02 00 00 AB CD
        // EF gives 020000ABCDEF0000.
        std::snprintf(id, sizeof id, "%02X%02X%02X%02X%02X%02X0000", address[0], address[1], address[2], address[3],
                      address[4], address[5]);
    }
    return id;
}
