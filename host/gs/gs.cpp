/*
 * Reduces the vertical-blank wait's result to its low bit: 3 gives 1.
 */
#include "host/gs/gs.h"

#include "host/ee/ee.h"

int sceGsSyncV(int)
{
    return static_cast<int>(eeWaitVBlank() & 1u);
}
