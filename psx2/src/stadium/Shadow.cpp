#include "psx2/src/stadium/Shadow.h"

bVector3 LightSHADOW(0.0f, 0.0f, 0.0f);

void CastShadowFrom(bVector3* position)
{
    if (position != nullptr)
        LightSHADOW = *position;
}
