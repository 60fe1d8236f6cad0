/*
 * Keeps the latest play requests in a fixed ring. The running write count picks the slot to
 * overwrite, and Count and At work out the readable window from it.
 */
#include "bSound/src/Psx2/bSoundLog.h"

#include <cstring>

#include "bWare/inc/bDebug.h"

bSoundLogEntry bSoundLog::s_aEntries[bSoundLog::SIZE];
uint32_t bSoundLog::s_nWritten = 0;
uint32_t bSoundLog::s_nUpdates = 0;

namespace {

void CopyName(char* to, const char* from)
{
    if (from == nullptr) {
        to[0] = '\0';
        return;
    }
    // Fills the rest of the 31 bytes with zeros, so nothing remains of the overwritten entry's
    // name.
    std::strncpy(to, from, 31);
    to[31] = '\0';
}

} // namespace

void bSoundLog::Add(bSoundLogKind kind, uint32_t event, int channel, const char* name, const char* region)
{
    bSoundLogEntry& e = s_aEntries[s_nWritten % SIZE];
    e.update = s_nUpdates;
    e.ticker = bGetTicker();
    e.event = event;
    e.channel = channel;
    e.kind = kind;
    CopyName(e.name, name);
    CopyName(e.region, region);
    ++s_nWritten;
}

int bSoundLog::Count()
{
    return s_nWritten < static_cast<uint32_t>(SIZE) ? static_cast<int>(s_nWritten) : SIZE;
}

const bSoundLogEntry& bSoundLog::At(int index)
{
    const uint32_t first = s_nWritten - static_cast<uint32_t>(Count());
    // After 300 writes first is 300 - 256 = 44, so index 0 reads slot 44 and index 255 reads slot
    // 43.
    return s_aEntries[(first + static_cast<uint32_t>(index)) % SIZE];
}

void bSoundLog::Clear()
{
    s_nWritten = 0;
    s_nUpdates = 0;
}
