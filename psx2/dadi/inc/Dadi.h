// The render library's entry.
#pragma once

#include "psx2/dadi/inc/DadiDevice.h"

namespace DADI {
// Starts the render library: the display device with the start-up record.
int Startup(_DADI_INIT* init);
}
