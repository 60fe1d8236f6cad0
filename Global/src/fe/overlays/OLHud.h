// The heads-up display of a match. The overlay screen itself comes with the
// in-game overlays; what the rest of the game reads of it lives here.
#pragma once

class cOLHud {
public:
    // The display while a match shows it; null otherwise, and every reader
    // takes null as a display with nothing on it.
    inline static cOLHud* gHud = nullptr;

    // The line-change display is off the screen: nobody is choosing lines.
    bool mIsLineChangesHidden = true;
};
