// The arena's video board.
#pragma once

class tEvent;
class tEventHandlerNode;

class tJumboTron {
public:
    // Creates the board at start-up; it stays for the whole run.
    static void Initialize();
    static bool IsInitialized() { return m_bInitialized; }

    // Joins the bus (the board hears its own events late, after the game's
    // listeners); leaves it when destroyed.
    tJumboTron();
    virtual ~tJumboTron();
    tJumboTron(const tJumboTron&) = delete;
    tJumboTron& operator=(const tJumboTron&) = delete;

    // Cinematic scripts ask for animations; a request is answered when the
    // animation is on the board. Always answers 0.
    static int EventHandler(void* board, tEvent* event);

    tEventHandlerNode* m_pEventHandler = nullptr;
    // The board's pieces have been found in the arena's geometry. Until they
    // are, there is nothing to load an animation onto.
    bool m_bGeoInitialized = false;
    // The dynamic animation advances.
    bool m_bRunDynamicAnim = false;

private:
    static bool m_bInitialized;
};

extern tJumboTron* g_pJumboTron;
