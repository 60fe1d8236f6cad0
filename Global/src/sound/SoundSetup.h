// Applies the crowd and music settings to the sound layer.
#pragma once

class cSoundSetup {
public:
    void UpdateGameFromSettings();
    void SetMusicModeFromSettings(unsigned int value);
};

extern cSoundSetup g_soundSetup;
