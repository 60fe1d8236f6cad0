// The streamed sample of speech: plays recorded elements of one data pack
// back to back as one gapless stream. Every element but the last is handed
// to the driver's chain; the last starts the chain through the sample.
#pragma once

#include <cstdint>

#include "bSound/src/Psx2/bSample.h"

class bSampleChain : public bSampleStream {
public:
    bSampleChain() : bSampleStream(1) { SetBankName("_STREAM"); }

    // Queues one element of fileName (offset and size in bytes) to play
    // before the element that Play starts, at the sample's current pitch,
    // volume and pan.
    void Chain(const char* fileName, uint32_t offset, uint32_t size);
    // Forgets what was chained when the element meant to start the chain
    // could not play, so that it does not run in front of a later stream.
    static void DropChain();
};

// Samples come from one pool of bSampleStream-sized slots.
static_assert(sizeof(bSampleChain) == sizeof(bSampleStream));
