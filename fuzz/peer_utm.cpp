// UTM texts as another console may send them: the parse never reads or
// writes past its buffers, and what it keeps is a command word shorter than
// eight characters and parameters that fit their buffer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peerMain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!piParseUTM(text.c_str()))
        return 0;
    const size_t command = std::strlen(piUTMCommand);
    if (command >= sizeof piUTMCommand || std::strlen(piUTMParameters) >= sizeof piUTMParameters ||
        std::strpbrk(piUTMCommand, "/ ") != nullptr) {
        std::fprintf(stderr, "peer_utm: a parse kept more than it may\n");
        std::abort();
    }
    return 0;
}
