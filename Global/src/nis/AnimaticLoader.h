// Streams the cinematics' animations during a match.
#pragma once

class AnimaticLoader {
public:
    // Reads the cinematic database and opens its two streams.
    static void Initialize();
    // Frees all of it.
    static void Shutdown();
    static bool IsInitialized() { return m_bInitialized; }

    // The streamed animation moved into its next block: the other half of
    // the double buffer becomes the current one.
    static void SwapBuffer() { m_nCurrentBuffer ^= 1; }
    // The animation stopped reading streamed data: its half may be refilled.
    static void ReleaseBuffer() { ++m_nReleasedBuffers; }
    static int CurrentBuffer() { return m_nCurrentBuffer; }
    static int ReleasedBuffers() { return m_nReleasedBuffers; }

private:
    static bool m_bInitialized;
    inline static int m_nCurrentBuffer = 0;
    inline static int m_nReleasedBuffers = 0;
};

// Set while the current cinematic plays mirrored end for end.
inline bool gFlipAnimatic = false;
