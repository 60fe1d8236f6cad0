// Key scripts: what the USB keyboards do, frame by frame, for headless runs
// and tests. One change per line:
//
//   # a comment (a line whose first non-blank character is '#'); blank lines are ignored
//   FRAME KB plug
//   FRAME KB unplug
//   FRAME KB type TEXT        TEXT: the rest of the line after one space, as typed
//   FRAME KB key NAME...      enter escape backspace tab space up down left right
//
// FRAME counts frames from 0 and never goes back; KB is keyboard 0-31. A
// keyboard is plugged in from frame 0 unless its first line is "plug"; then
// from that line on. The keys of a line are all pressed in that frame.
#pragma once

#include <string>
#include <vector>

#include "host/ee/HostText.h"

struct UsbKbScriptKey {
    char character = 0;         // 0: no character
    unsigned char usage = 0;
};

struct UsbKbScriptLine {
    enum eWhat { PLUG, UNPLUG, KEYS };
    long frame = 0;
    int kb = 0;
    eWhat what = KEYS;
    std::vector<UsbKbScriptKey> keys;
};

// Parses a whole script; on an error returns false with the line and the
// reason in *error.
bool usbkbScriptParse(const std::string& text, std::vector<UsbKbScriptLine>* lines, HostScriptError* error);
