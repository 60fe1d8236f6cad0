// The players' shadows on the ice.
#pragma once

#include "bWare/inc/bVector.h"

// The last light position handed to the shadows; the drawing casts from its
// fixed arena lights, not from this.
extern bVector3 LightSHADOW;

void CastShadowFrom(bVector3* position);
