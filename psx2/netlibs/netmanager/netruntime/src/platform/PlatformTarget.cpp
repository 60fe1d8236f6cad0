/*
 * Backs the runtime's assertions: NetRuntimeAssert ignores its arguments and returns 1,
 * NetRuntimeStop passes the failed expression to eeFatal.
 */
#include "psx2/netlibs/netmanager/netruntime/inc/PlatformTarget.h"

#include <string>

#include "host/ee/ee.h"

int NetRuntimeAssert(const char*, const char*, int) { return 1; }

void NetRuntimeStop(const char* expression)
{
    std::string message = std::string("network runtime: ") + expression + " does not hold";
    eeFatal(message.c_str());
}
