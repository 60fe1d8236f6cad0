#include "host/gs/libgraph.h"

#include "host/ee/ee.h"
#include "host/video/Video.h"

int sceGsSyncV(int)
{
    unsigned int field = eeWaitVBlank();
    // The TV shows the new field: present what the display circuits select.
    videoOnVBlank();
    return static_cast<int>(field & 1u);
}
