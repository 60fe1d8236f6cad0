#include "Global/src/sound/MusicManager.h"

cKrexMusicManager* g_pMusicManager = nullptr;
