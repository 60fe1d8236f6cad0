// What the pad library shares with its window input.
#pragma once

#include <cstdint>

#include "host/iop/pad/PadHost.h"

bool padSdlStart();
// Brings pad 0 (keyboard and first controller) and the controllers'
// pads up to date; plugs and unplugs pads as controllers come and go.
// `scripted` is what a pad script holds on pad 0, or null: the window's
// presses add to it, so a script drives a windowed run as it drives a
// headless one.
void padSdlPoll(const PadHostInput* scripted);
void padSdlRumble(int pad, uint8_t small, uint8_t large);
// The button a keyboard key (an SDL scancode) plays on pad 0; 0 for a key
// that plays none.
uint16_t padSdlKeyButton(int scancode);
