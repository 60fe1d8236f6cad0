#include "psx2/netlibs/netmanager/netruntime/inc/NetRand.h"

#include <random>

int cPs2NetRand::GetRandData(unsigned char* out)
{
    if (!out)
        return 0;
    // A fixed value would be the same on every console.
    std::random_device random;
    unsigned int value = random();
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
    return 4;
}
