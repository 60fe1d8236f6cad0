// libFuzzer start-up: the same headless console as the game's.
#include <cstddef>
#include <cstdint>

#include "bWare/inc/bEntryPoint.h"
#include "host/ee/ee.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    eeConfig config;
    config.headless = true;
    eeInit(config);
    bEntryPoint();
    return 0;
}
