#include "host/dma/DmaInternal.h"

#include "host/dma/Dma.h"

#include <cstdarg>
#include <cstdio>

#include "host/ee/ee.h"

namespace {

unsigned gDmaFaults = 0;

// Enough to see what went wrong; a list broken every frame says so once more
// and then stays quiet.
constexpr unsigned kReportLimit = 16;

} // namespace

void dmaFault(const char* format, ...)
{
    ++gDmaFaults;
    if (gDmaFaults > kReportLimit + 1)
        return;
    if (gDmaFaults == kReportLimit + 1) {
        eeWarn("graphics: further malformed transfers are not reported");
        return;
    }
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    char line[560];
    std::snprintf(line, sizeof line, "graphics: %s", message);
    eeWarn(line);
}

void dmaResetFaults() { gDmaFaults = 0; }

unsigned dmaFaultCount() { return gDmaFaults; }

std::recursive_mutex& dmaMachineMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}
