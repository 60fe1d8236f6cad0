#include "psx2/src/stadium/Shadow.h"

#include "psx2/src/stadium/Stadium.h"

bVector3 LightSHADOW(0.0f, 0.0f, 0.0f);
bool bShadowsPrepared = false;

void CastShadowFrom(bVector3* position)
{
    if (position != nullptr)
        LightSHADOW = *position;
}

void PrepareShadows() { bShadowsPrepared = true; }
void UnprepareShadows() { bShadowsPrepared = false; }

void ShadowDraw() { ++gStadiumCounts.shadow; }
