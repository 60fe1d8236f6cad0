// The memory-card library as the game starts it.
#pragma once

class cMC {
public:
    // Starts the memory-card library; once, at console start-up.
    static void MCInit();
    static bool IsInitialized() { return m_bInitialized; }

private:
    static bool m_bInitialized;
};
