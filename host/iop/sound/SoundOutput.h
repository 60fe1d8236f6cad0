// The audio device in a window: the sound module's fields, queued to SDL2.
#pragma once

#include <cstdint>

// Queues one field of interleaved 48 kHz stereo frames; opens the device at
// the first field. Without a device the fields are dropped (said once).
void sndOutputQueue(const int16_t* frames, int count);
void sndOutputClose();
