// The game's music policy over the one jukebox: the normal mode (the game
// picks the music) and the soundtrack mode (the player's own playlist).
#pragma once

enum eMUSIC_MODE {
    eMM_NORMAL = 0,
    eMM_SOUNDTRACK = 1,
};

class cKrexMusicManager {
public:
    void SetMusicMode(eMUSIC_MODE mode) { m_musicMode = mode; }
    eMUSIC_MODE GetMusicMode() const { return m_musicMode; }
    // No jukebox plays yet, so there is never a soundtrack to stop.
    void StopSoundtrack() {}
    bool IsSoundtrackPlaying() const { return false; }

    eMUSIC_MODE m_musicMode = eMM_NORMAL;
};

// Made by the sound system; null until then, and every caller checks.
extern cKrexMusicManager* g_pMusicManager;
