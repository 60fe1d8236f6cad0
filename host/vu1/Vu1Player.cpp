// "player_VU1_code": skinned people. Not built yet: every entry draws nothing.
#include "host/vu1/Vu1Programs.h"

void vu1Player(uint32_t entry)
{
    (void)entry;
}
