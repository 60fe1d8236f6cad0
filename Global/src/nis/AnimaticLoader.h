// Streams the cinematics' animations during a match.
#pragma once

class AnimaticLoader {
public:
    // Reads the cinematic database and opens its two streams.
    static void Initialize();
    // Frees all of it.
    static void Shutdown();
    static bool IsInitialized() { return m_bInitialized; }

private:
    static bool m_bInitialized;
};
