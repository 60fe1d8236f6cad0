// The players' shadows on the ice. Only the arena's calls are built: the
// shadow texture, the casters and their drawing are not, so nothing is
// drawn yet.
#pragma once

#include "bWare/inc/bVector.h"

// The last light position handed to the shadows; the drawing casts from its
// fixed arena lights, not from this.
extern bVector3 LightSHADOW;
// Between the arena's set-up and its tear-down.
extern bool bShadowsPrepared;

void CastShadowFrom(bVector3* position);
// At the arena's set-up and tear-down.
void PrepareShadows();
void UnprepareShadows();
// The body of the task "Render Shadow".
void ShadowDraw();
