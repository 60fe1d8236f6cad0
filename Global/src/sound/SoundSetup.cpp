#include "Global/src/sound/SoundSetup.h"

cSoundSetup g_soundSetup;

void cSoundSetup::UpdateGameFromSettings() {}
void cSoundSetup::SetMusicModeFromSettings(unsigned int) {}
