// The game's music policy over the one jukebox: the normal mode (the game
// picks the music) and the soundtrack mode (the player's own playlist).
#pragma once

enum eMUSIC_MODE {
    eMM_NORMAL = 0,
    eMM_SOUNDTRACK = 1,
};

// The arena's music cues.
enum eMUSIC_TYPE {
    MUSIC_INTRO = 0,
    MUSIC_AWAY_GOAL = 1,
    MUSIC_HOME_GOAL = 2,
    MUSIC_AWAY_PENALTY = 3,
    MUSIC_HOME_PENALTY = 4,
    MUSIC_START_PERIOD = 5,
    MUSIC_END_PERIOD = 6,
    MUSIC_ORGAN_GENERIC = 7,
    MUSIC_GENERIC = 8,
    MUSIC_NUM_CATEGORIES = 9,
};

class cKrexMusicManager {
public:
    void SetMusicMode(eMUSIC_MODE mode) { m_musicMode = mode; }
    eMUSIC_MODE GetMusicMode() const { return m_musicMode; }
    // No jukebox plays yet, so there is never a soundtrack to stop.
    void StopSoundtrack() {}
    bool IsSoundtrackPlaying() const { return false; }

    // Plays the cue. Without a jukebox the player counts as switched off:
    // nothing sounds, and the intro reports at once that it has begun, so
    // that the intro cinematic waiting for it goes on.
    void PlayArenaStream(eMUSIC_TYPE cue);
    // Starts the soundtrack in the match when it is not sounding; nothing
    // sounds without a jukebox.
    void PlayInGameSoundtrack() {}

    eMUSIC_MODE m_musicMode = eMM_NORMAL;
};

// Made by the sound system; null until then, and every caller checks.
extern cKrexMusicManager* g_pMusicManager;
