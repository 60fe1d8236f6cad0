/*
 * Passes the init record to the device and returns 0.
 */
#include "psx2/dadi/inc/Dadi.h"

namespace DADI {

int Startup(_DADI_INIT* init)
{
    DadiDevice::argxInit(init);
    return 0;
}

} // namespace DADI
