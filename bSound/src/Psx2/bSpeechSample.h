// The streamed sample of a voice that keeps one recording loaded ahead of
// time (the player voices hold the commentator's goal call in it), with the
// state of what it holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bSound/src/Psx2/bSample.h"

// What a speech sample holds (m_QueueState).
enum {
    BSPEECH_QUEUE_EMPTY = 0,
    BSPEECH_QUEUE_STOPPED = 1,
    BSPEECH_QUEUE_AWAITING_FACIAL = 3,  // its facial animation has not been handed out
    BSPEECH_QUEUE_DATA_HELD = 5,        // its data is loaded in memory
};

class bSpeechSample : public bSampleStream {
public:
    bSpeechSample() : bSampleStream(1) { SetBankName("_STREAM"); }

    // Larger than the library's sample slots: from the game's heap.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);

    uint32_t m_QueueState = BSPEECH_QUEUE_EMPTY;
};
