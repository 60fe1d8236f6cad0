// What the pad library shares with its window input.
#pragma once

#include <cstdint>

bool padSdlStart();
// Brings pad 0 (keyboard and first controller) and the controllers'
// pads up to date; plugs and unplugs pads as controllers come and go.
void padSdlPoll();
void padSdlRumble(int pad, uint8_t small, uint8_t large);
// The button a keyboard key (an SDL scancode) plays on pad 0; 0 for a key
// that plays none.
uint16_t padSdlKeyButton(int scancode);
