// The game's music policy over the one jukebox: the normal mode (the game
// picks the music) and the soundtrack mode (the player's own playlist).
#pragma once

#include <cstdint>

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

// Each cue's category and how long its tune takes to come up. The intro's
// category depends on the arena, so it has no name here.
extern const char* const MusicCategoryNames[MUSIC_NUM_CATEGORIES];
extern const unsigned int MusicFadeIn[MUSIC_NUM_CATEGORIES];

// The jukebox player with category switching by name.
class cMusicManager : public cJukeboxPlayer {
public:
    cMusicManager();
    bool Initialize(const char* cartridge, bool unused);
    void TurnOffAllCategories();
    bool FindCategoryByName(const char* name, unsigned int& index);

    unsigned int m_nPostFadeCat = 0;
    unsigned int m_nPostFadeTune = 0;
    uint8_t m_bPostFadePlay = 0;
    uint8_t m_bModeContinuous = 0;
    uint8_t m_bContinuePlaying = 0;
};

class cKrexMusicManager : public cMusicManager {
public:
    // More front-end categories than this in a cartridge are not offered.
    static constexpr unsigned int MAX_FE_CATEGORIES = 10;
    // What FE_GetCurrentCatAndTune reports for a category the front end
    // does not list.
    static constexpr unsigned int NO_FE_CATEGORY = 0xFFFFFFFFu;

    cKrexMusicManager();
    bool Initialize(const char* cartridge, bool unused);

    // The player's sync callback: a started tune has begun to sound.
    static void JukeSyncFunc(uint32_t code, uintptr_t player);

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
    // FadeOut(ms) is the player's own, in either mode.
    void FadeOutMusic(unsigned int ms);
    bool IsMusicPlaying();
    bool IsSoundtrackPlaying();
    bool IsLicensedPlaying();

    // The front-end jukebox screen's view: front-end category f is entry f
    // of m_feCategory. An f beyond the list answers 0 (or null) and changes
    // nothing.
    unsigned int FE_GetNumCategories() const { return m_uFECount; }
    unsigned int FE_GetNumTunes(unsigned int f);
    const char* FE_GetTuneName(unsigned int f, unsigned int tune);
    unsigned int FE_GetTuneOn(unsigned int f, unsigned int tune);
    void FE_SetTuneOn(unsigned int f, unsigned int tune);
    void FE_SetTuneOff(unsigned int f, unsigned int tune);
    unsigned int FE_GetNextTuneOn(unsigned int f);
    void FE_Start(unsigned int f, unsigned int tune);
    bool FE_IsTunePlaying(unsigned int f, unsigned int tune);
    void FE_GetCurrentCatAndTune(unsigned int& category, unsigned int& tune);

    unsigned int m_uFECount = 0;
    unsigned int m_feCategory[MAX_FE_CATEGORIES] = {};
    // The sound system sets both at start-up; until then the tuning values.
    float m_fInGameVolume = 0.9f;
    float m_fFEVolume = 0.8f;
    float m_fMiniGameVolume = 1.0f;
    bool m_bFirstTimeInFrontEnd = true;
    eMUSIC_MODE m_musicMode = eMM_NORMAL;

private:
    // The player's state brought up to date first, as the answers about
    // playing depend on what the stream reported since the last frame.
    bool PlayingOrFading();
    // Switches the named category on; false when the cartridge lacks it.
    bool SwitchOn(const char* name);
    // The cartridge category of front-end category f, or false.
    bool FECategory(unsigned int f, unsigned int& category) const;
    // The first front-end start plays tune 0 of the category when it is on.
    void StartFrontEndCategory(const char* name);
    void StartIntro();
    // A soundtrack tune is there to be started.
    bool SoundtrackCanStart();
    static void PostIntroBegun();
};

// Made by the sound system; null until then, and every caller checks.
extern cKrexMusicManager* g_pMusicManager;
