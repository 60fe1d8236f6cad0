#include "Global/src/sound/MusicManager.h"

#include "Global/src/eventman/EventManager.h"

cKrexMusicManager* g_pMusicManager = nullptr;

void cKrexMusicManager::PlayArenaStream(eMUSIC_TYPE cue)
{
    // The switched-off player's answer comes before the soundtrack's rule:
    // a soundtrack that cannot sound would never report its tune begun.
    if (cue == MUSIC_INTRO && pEventManager != nullptr)
        pEventManager->MakeEvent(ET_INTRO_MUSIC_BEGUN);
}
