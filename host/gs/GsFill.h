// Flat fills: an untextured, unblended, unfogged sprite (the screen clear,
// a flat panel) written a whole block of local memory at a time instead of
// through the pixel pipeline, with the same bits the pipeline would write.
#pragma once

#include <cstdint>

#include "host/gs/GsState.h"

// Draws the primitive if it is a fill this path handles exactly (frame mask,
// scissor, scan mask, dithering, FBA, depth ALWAYS with or without a Z
// write; PSMCT32/24/16/16S frames, every depth format) and returns true;
// returns false, having touched nothing, for anything else (the caller then
// draws it the general way). Arguments as for gsDrawPrimitive.
bool gsFillPrimitive(const GsRegs& regs, uint64_t primAttributes, int primType, const GsVertex* vertices);
