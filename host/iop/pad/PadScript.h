// Pad scripts: what the controllers do, frame by frame, for headless runs
// and tests. A script is a text file of lines; each line changes one pad from
// its frame on, and the pad holds that state until its next line.
//
//   # a comment; blank lines are ignored
//   FRAME PAD BUTTONS [LX LY RX RY]
//   FRAME PAD plug [dualshock2 | dualshock | digital]
//   FRAME PAD unplug
//
// FRAME   frame number counted from 0 (the first frame); frames never go back
// PAD     hardware pad 0-7: 0 and 1 are ports 1 and 2, 2-4 the multitap
//         slots of port 1, 5-7 those of port 2
// BUTTONS "-" for none, or button names joined with "+": up down left right
//         cross circle square triangle l1 r1 l2 r2 l3 r3 start select
//         (any case); a pressed button reports full pressure
// LX LY   left stick, RX RY right stick, 0-255 (128 centred, 0 left / up);
//         all four or none (none: centred)
//
// Every pad the script names is plugged in from frame 0 as a dualshock2
// unless a line says otherwise; a port whose slots 1-3 are named has a
// multitap. "plug" on a plugged pad plugs it in again (it starts over in
// digital mode, as a freshly inserted controller does).
#pragma once

#include <string>
#include <vector>

#include "host/ee/HostText.h"
#include "host/iop/pad/PadHost.h"

struct PadScriptLine {
    enum eWhat { INPUT, PLUG, UNPLUG };
    long frame = 0;
    int pad = 0;
    eWhat what = INPUT;
    ePadHostKind kind = PADHOST_DUALSHOCK2;
    PadHostInput input;
    int lineNumber = 0;
};

// What one line does to the pads, when its frame comes.
void padHostApplyScriptLine(const PadScriptLine& line);

// Parses a whole script; on an error returns false with the line and the
// reason in *error.
bool padScriptParse(const std::string& text, std::vector<PadScriptLine>* lines, HostScriptError* error);
