// The fight overlay. The overlay screen itself comes with the in-game
// overlays; the fight state it owns is read by the players and the coach menu.
#pragma once

enum FIGHT_STATE {
    FIGHT_COUNTDOWN = 0,
    FIGHT_INPROGRESS = 1,
    FIGHT_OVER = 2,
};

class cOLFighting {
public:
    // No fight is on until the fight manager starts one.
    inline static FIGHT_STATE mFightingState = FIGHT_OVER;
    // The fight display is down; the heads-up display comes back on its own
    // only then.
    inline static unsigned char mFightHUDHidden = 1;
};
