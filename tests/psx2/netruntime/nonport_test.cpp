// The online kit's portability layer: whole milliseconds, seconds since
// 1970 from the real-time clock, sleeping, sockets that never wait.
#include <chrono>
#include <cstring>

#include "host/cdvd/cdvd.h"
#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"
#include "tests/psx2/netruntime/NetRuntimeFixture.h"

namespace {

// Checks the portability layer against clock readings with known answers, real sleeps and a
// datagram socket that sends to itself. Clock uses Bcd to build readings in the real-time clock's
// packed decimal form, where 59 is stored as 0x59; this works for values from 0 to 99. The timing
// tests measure against the host's steady clock. The allocation and socket tests change shared
// state, so they set it up before use and restore it at the end.
unsigned char Bcd(int value) { return static_cast<unsigned char>((value / 10) << 4 | (value % 10)); }

// The year keeps two digits, so 2004 and 1904 give the same reading. Nothing is range-checked,
// which lets a test build a month 13.
sceCdCLOCK Clock(int year, int month, int day, int hour, int minute, int second)
{
    sceCdCLOCK c{};
    c.year = Bcd(year % 100);
    c.month = Bcd(month);
    c.day = Bcd(day);
    c.hour = Bcd(hour);
    c.minute = Bcd(minute);
    c.second = Bcd(second);
    return c;
}

TEST(Nonport, SecondsSince1970FromTheClock)
{
    struct Case {
        sceCdCLOCK clock;
        int64_t seconds;
    };
    // The second row is one second before the first, and the third exactly 366 days before it, so
    // both catch a lost leap day. No time zone is applied. 2147483647 is the largest signed 32-bit
    // value and is still accepted; the later years give -1, and a year byte of 0x99 is not taken
    // for 1999.
    const Case cases[] = {
        {Clock(2004, 3, 1, 0, 0, 0), 1078099200},
        {Clock(2004, 2, 29, 23, 59, 59), 1078099199},
        {Clock(2003, 3, 1, 0, 0, 0), 1046476800},
        {Clock(2000, 1, 1, 0, 0, 0), 946684800},
        {Clock(2038, 1, 19, 3, 14, 7), 2147483647},
        {Clock(2039, 1, 1, 0, 0, 0), -1},
        {Clock(2099, 6, 1, 0, 0, 0), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NonportSecondsOfClock(c.clock), c.seconds) << int(c.clock.year) << "/" << int(c.clock.month);
    sceCdCLOCK badMonth = Clock(2004, 13, 1, 0, 0, 0);
    EXPECT_EQ(NonportSecondsOfClock(badMonth), -1);
    // The day number is used as it stands, not less one: the 2nd at 01:01:01 is 172800000 +
    // 3661000 = 176461000. Late in a month the sum passes the signed 32-bit range, hence the
    // unsigned arithmetic.
    EXPECT_EQ(NonportMonthMilliseconds(Clock(2004, 3, 2, 1, 1, 1)), 2u * 86400000u + 3661000u);
    int64_t stored = 0;
    int64_t now = sceEENetTime(&stored);
    EXPECT_EQ(now, stored);
}

TEST(Nonport, TheMillisecondClockGrowsByWholeMillisecondsOnly)
{
    uint64_t first = current_time();
    EXPECT_GT(first, 0u);
    // The value is 64 bits wide, but a first reading has to fit in the lower half.
    EXPECT_EQ(first >> 32, 0u);
    auto start = std::chrono::steady_clock::now();
    uint64_t previous = first;
    // Calls far less than a millisecond apart add nothing, and nothing is lost.
    for (int i = 0; i < 1000; ++i) {
        uint64_t now = current_time();
        EXPECT_GE(now, previous);
        EXPECT_LE(now - previous, 2u);
        previous = now;
    }
    msleep(30);
    // Read before the steady clock, so that elapsed also covers the time up to this reading.
    uint64_t after = current_time();
    double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(after - first, 30u);
    // The extra millisecond allows for whole-number steps: readings at 5.99 and 36.00 differ by 31
    // though barely 30 have passed.
    EXPECT_LE(static_cast<double>(after - first), elapsed + 1.0);
}

TEST(Nonport, ASleepOverASecondLastsItsWholeLength)
{
    auto start = std::chrono::steady_clock::now();
    // This is 1050000 microseconds, and POSIX lets usleep refuse a million or more. The check
    // fails if the call returns early or sleeps just the 50 ms beyond the second.
    msleep(1050);
    double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(elapsed, 1050.0);
    EXPECT_LT(elapsed, 3000.0);
    start = std::chrono::steady_clock::now();
    msleep(0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST(Nonport, StringsAndTheKitsAllocation)
{
    nettest::InstallHeapHooks();
    // An array rather than a pointer to a literal, because the text is lowered in place.
    char text[] = "MiXeD 42";
    EXPECT_STREQ(_strlwr(text), "mixed 42");
    EXPECT_EQ(goastrdup(nullptr), nullptr);
    char* copy = goastrdup("copy me");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "copy me");
    NetRuntimeOnlineKitFree(copy);
    // The copy is allocated through this hook, so a hook that returns null must come back as a
    // null copy. The hooks are static and are put back below for later tests.
    cMemoryManager::s_fcnMalloc = [](unsigned int) -> void* { return nullptr; };
    EXPECT_EQ(goastrdup("no memory"), nullptr);
    nettest::InstallHeapHooks();
}

TEST(Nonport, SocketOptionsAndAReadinessTestThatDoesNotWait)
{
    netHostReset();
    netHostStartInterfaceForTests("127.0.10.1");
    int s = sceEENetSocket(SCE_EENET_AF_INET, SCE_EENET_SOCK_DGRAM, 0);
    ASSERT_GT(s, 0);
    EXPECT_EQ(SetSockBlocking(s, 0), 1);
    EXPECT_EQ(SetReceiveBufferSize(s, 8192), 1);
    // The size is not compared with 8192, since a system may round or adjust what was asked for.
    EXPECT_GT(GetReceiveBufferSize(s), 0);
    EXPECT_EQ(SetSendBufferSize(s, 8192), 1);
    EXPECT_GT(GetSendBufferSize(s), 0);
    EXPECT_EQ(GetSendBufferSize(250), -1);
    // Port 0 lets the system choose; sceEENetGetsockname then tells which port to send to.
    sceEENetSockaddrIn any{};
    any.sin_family = SCE_EENET_AF_INET;
    ASSERT_EQ(sceEENetBind(s, reinterpret_cast<sceEENetSockaddr*>(&any), sizeof any), 0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(CanReceiveOnSocket(s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    sceEENetSockaddrIn self{};
    int length = sizeof self;
    sceEENetGetsockname(s, reinterpret_cast<sceEENetSockaddr*>(&self), &length);
    ASSERT_EQ(sceEENetSendto(s, "ping", 4, 0, reinterpret_cast<sceEENetSockaddr*>(&self), sizeof self), 4);
    bool ready = false;
    // A datagram may take a moment to arrive and CanReceiveOnSocket does not wait for it, so the
    // loop does, for about 200 ms at the least before giving up.
    for (int i = 0; i < 200 && !(ready = CanReceiveOnSocket(s)); ++i)
        msleep(1);
    EXPECT_TRUE(ready);
    sceEENetClose(s);
    netHostReset();
}

TEST(Nonport, TheUniqueIdHookStartsAsTheKitsOwn)
{
    EXPECT_EQ(GOAGetUniqueID, GOAGetUniqueID_Internal);
    const char* id = GOAGetUniqueID();
    ASSERT_EQ(std::strlen(id), 16u);
    EXPECT_STREQ(id + 12, "0000");
    EXPECT_STRNE(id, "0102030405060000");
    // Compares pointers, not text: repeated calls hand out the same string, which the caller must
    // not free.
    EXPECT_EQ(GOAGetUniqueID(), id) << "made once";
}

}  // namespace
