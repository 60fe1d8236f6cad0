// Datagrams on the pinger's port: anything another machine sends. Each is
// taken from its first 32 bytes or ignored; answers to pings nobody started
// are dropped, and the replies a pinger queues are always its own pings'.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/common/OnlineKitFuzzSupport.h"
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/pinger/pinger.h"

namespace {

[[noreturn]] void Broken(const char* what) { onlinekitfuzz::Broken("pinger_datagram", what); }


int g_pinged = 0;

void onPinged(unsigned int, unsigned short, int ping, const char* data, int len, void*)
{
    if (data == nullptr || len != PINGER_DATA_SIZE || ping < 0)
        Broken("a pinged report without its data or with a negative time");
    ++g_pinged;
}

void onReply(unsigned int, unsigned short, int, const char*, int, void*) { Broken("a reply to a ping never sent"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    onlinekitfuzz::InstallHooks();
    // Port 0: no socket, so the pinger answers nothing and sends nothing;
    // its pings are never recorded.
    if (pingerInit(nullptr, 0, onPinged, nullptr, nullptr, nullptr) != PINGERTrue)
        Broken("no pinger");
    pingerPing(0x0100007Fu, 13139, onReply, nullptr, PINGERFalse, 0);
    uint64_t now = 1000;
    // Records: one byte of length (0-63), then that many bytes.
    size_t at = 0;
    while (at < size) {
        const size_t length = data[at++] & 63u;
        unsigned char datagram[64] = {};
        const size_t take = length < size - at ? length : size - at;
        std::memcpy(datagram, data + at, take);
        at += take;
        piProcessDatagram(datagram, static_cast<int>(length), 0x0200007Fu, 13139, now);
        now += 7;
        pingerThink();
    }
    pingerShutdown();
    return 0;
}
