// The game's music policy over the one jukebox: the normal mode (the game
// picks the music) and the soundtrack mode (the player's own playlist).
#pragma once

#include "bSound/src/Psx2/bJukebox.h"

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

// The jukebox player with category switching by name.
class cMusicManager : public cJukeboxPlayer {
public:
    cMusicManager();
    bool Initialize(const char* cartridge, bool unused);
    void TurnOffAllCategories();
    bool FindCategoryByName(const char* name, unsigned int& index);
};

class cKrexMusicManager : public cMusicManager {
public:
    cKrexMusicManager();
    bool Initialize(const char* cartridge, bool unused);

    void SetMusicMode(eMUSIC_MODE mode);
    eMUSIC_MODE GetMusicMode() const { return m_musicMode; }
    void SetFrontEndVolume(float volume);
    void SetInGameVolume(float volume);

    void PlayFrontEndStream();
    void PlayFrontEndSoundtrack();
    void PlayInGameSoundtrack();
    void PlayArenaStream(eMUSIC_TYPE cue);
    void StopMusic();
    void StopSoundtrack();
    void FadeOutMusic(unsigned int ms);
    bool IsMusicPlaying();
    bool IsSoundtrackPlaying();
    bool IsLicensedPlaying();

    eMUSIC_MODE m_musicMode = eMM_NORMAL;
};

// Made by the sound system; null until then, and every caller checks.
extern cKrexMusicManager* g_pMusicManager;
