// The fight overlay. Its screen (the meters, the spinning prompt, the
// countdown) comes with the in-game overlays; until then the overlay keeps
// the fight state the players and the coach menu read and moves the fight
// on where the screen would: its countdown ends as it starts.
#pragma once

class tEvent;
class tEventHandlerNode;
class tEventManager;

enum FIGHT_STATE {
    FIGHT_COUNTDOWN = 0,
    FIGHT_INPROGRESS = 1,
    FIGHT_OVER = 2,
};

class cOLFighting {
public:
    // Listens on the overlays' channel of the bus for the match's length.
    cOLFighting();
    ~cOLFighting();
    cOLFighting(const cOLFighting&) = delete;
    cOLFighting& operator=(const cOLFighting&) = delete;

    static int EventHandler(void* overlay, tEvent* event);
    // A fight is over. The fighting penalties are the screen's to hand out,
    // so none are queued yet.
    static void FightOver();

    // No fight is on until the fight manager starts one.
    inline static FIGHT_STATE mFightingState = FIGHT_OVER;
    // The fight display is down; the heads-up display comes back on its own
    // only then.
    inline static unsigned char mFightHUDHidden = 1;
    inline static cOLFighting* gFighting = nullptr;

private:
    tEventHandlerNode* mEventHandler = nullptr;
    tEventManager* mEventOwner = nullptr;
};
