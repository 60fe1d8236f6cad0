// Front-end input: the eight pads read once a frame into words of
// front-end buttons.
#pragma once

#include <cstdint>

class cFEInputs {
public:
    // Pads the front end reads (bit n = pad n).
    static uint32_t mActivePads;
    // Per pad: front-end buttons down now.
    static uint32_t mButtons[8];

    static void SetPadsAsActive(uint32_t mask) { mActivePads = mask; }
    static bool IsPadActive(unsigned pad) { return pad < 8 && (mActivePads & (1u << pad)) != 0; }
};
