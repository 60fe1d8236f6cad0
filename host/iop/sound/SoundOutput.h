// The audio device in a window: the sound module's fields, handed to SDL2's
// audio callback through a ring that neither side ever waits on.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// Queues one field of interleaved 48 kHz stereo frames; opens the device at
// the first field. Without a device the fields are dropped (said once).
void sndOutputQueue(const int16_t* frames, int count);
void sndOutputClose();

// The fields on their way to the device: one thread (the game's) writes
// whole fields, another (the device's) reads what it needs. Neither takes a
// lock, so the game thread never waits for the device.
//
// The module's clock is the video's fields, not the device's, and fields
// come in bursts when a frame runs late: the device starts reading only
// once `cushion` frames are in, enough to ride out a late frame; when the
// ring runs dry it plays silence and waits for a cushion again, rather than
// stutter on every field that comes; a field that would fill the ring is
// dropped, so that sound never lags the picture by more than the ring.
class SndOutputRing {
public:
    SndOutputRing(int capacityFrames, int cushionFrames);

    // Writer's side: the whole field or, when it does not fit, none of it.
    bool push(const int16_t* frames, int count);
    // Reader's side: fills `count` frames, silence where there is no data.
    void pull(int16_t* out, int count);

    int queuedFrames() const;
    long underruns() const { return underruns_.load(std::memory_order_relaxed); }
    long dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    const int capacity_, cushion_;
    std::unique_ptr<int16_t[]> samples_;
    // Frames written and read since the start; only the writer moves
    // written_, only the reader read_.
    std::atomic<uint64_t> written_{0}, read_{0};
    bool playing_ = false;  // the reader's own
    std::atomic<long> underruns_{0}, dropped_{0};
};
