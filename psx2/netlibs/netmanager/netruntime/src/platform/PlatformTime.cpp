#include "psx2/netlibs/netmanager/netruntime/inc/PlatformTime.h"

#include <chrono>

namespace {

cTime* g_pTime = nullptr;

// The host's monotonic clock, in real time even in a headless run: the
// runtime's time-outs wait on another console, not on the picture.
uint64_t nowMicroseconds()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

}  // namespace

cTime::cTime() : m_startMicroseconds(nowMicroseconds()) { g_pTime = this; }

cTime::~cTime()
{
    if (g_pTime == this)
        g_pTime = nullptr;
}

unsigned int cTime::GetTime()
{
    if (!g_pTime)
        return 0;
    return static_cast<unsigned int>((nowMicroseconds() - g_pTime->m_startMicroseconds) / 1000u);
}
