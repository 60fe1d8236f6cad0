// Received event records: whatever a peer sends into a slot of the remote
// ring. A record is taken whole or refused, fits its slot, and its ready
// countdown stays within the delay whatever tick it claims.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "psx2/netlibs/netmanager/netruntime/inc/EventQue.h"
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"

namespace {

[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "event_record: %s\n", what);
    std::abort();
}

void* Malloc(unsigned int size) { return std::malloc(size ? size : 1); }
void Free(void* block) { std::free(block); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cMemoryManager::s_fcnMalloc = Malloc;
    cMemoryManager::s_fcnFree = Free;
    if (size < 2)
        return 0;
    // The first byte is the receiving tick's low byte, the second the delay.
    const unsigned int tick = 1000u + data[0];
    const unsigned int delay = data[1] % 16;
    cEvent event(128);
    cBuffer record(512);
    const unsigned int length = size - 2 > 512 ? 512 : static_cast<unsigned int>(size - 2);
    record.AppendData(data + 2, length, 0);
    const int result = event.SerializeEventDataFrom(tick, delay, delay, &record, kEventRemoteEnd);
    if (result == 1) {
        if (event.m_readyCountdown < 0 || event.m_readyCountdown > static_cast<int>(delay))
            Broken("a ready countdown outside the delay");
        if (event.m_pEventMessage->GetContentSize() != length || length > 124 || length < cEvent::kHeaderSize)
            Broken("a record taken that does not fit its slot");
        cMessage out(256);
        event.CopyEventDataTo(&out);
        if (out.GetContentSize() != length - cEvent::kHeaderSize)
            Broken("the payload is not the record without its header");
    } else if (length >= cEvent::kHeaderSize && length <= 124) {
        Broken("a record that fits was refused");
    }
    return 0;
}
