// The general span loop: one row of pixels through the whole pixel pipeline
// (depth test, texture sampling and filtering, fog, alpha tests, blending,
// dither, masks), one pixel at a time. Private to the rasteriser.
#pragma once

#include "host/gs/GsRasterState.h"
#include "host/gs/GsSpanSetup.h"

namespace gsraster {

typedef void (*SpanFunction)(const DrawState&, int, int, int, SpanValues, const SpanSteps&);

// The general loop of a state; a state the fast loop takes has it too, for
// the spans the fast one leaves to it.
SpanFunction pickSpan(const DrawState& d);

} // namespace gsraster
