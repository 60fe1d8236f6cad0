#include "bWare/inc/bEntryPoint.h"

#include "bWare/inc/bMemory.h"
#include "host/ee/ee.h"

int bPSX2PlatformType = 0;

int bFigureOutIfWeAreOnAGadrin()
{
    bPSX2PlatformType = 0;
    if (DoMonitorSyscall(1, 0, 0) == 0x66665544) {
        bPSX2PlatformType = 1;
        return bPSX2PlatformType;
    }
    // A debug console is told apart by the 64 MB it can spare beyond a
    // retail console's memory.
    if (eeHasDebugMemory())
        bPSX2PlatformType = 2;
    return bPSX2PlatformType;
}

int bEntryPoint()
{
    bFigureOutIfWeAreOnAGadrin();
    bInitPlatformMemory();
    return 0;
}
