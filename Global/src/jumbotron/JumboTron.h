// The arena's video board.
#pragma once

class tJumboTron {
public:
    // Creates the board and loads its dynamic animation.
    static void Initialize();
    static bool IsInitialized() { return m_bInitialized; }

private:
    static bool m_bInitialized;
};
