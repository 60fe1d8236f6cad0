#include "Global/src/fe/overlays/OLManager.h"

cOLManager* cOLManager::s_pInstance = nullptr;

// The screens over a match come with their own manager; until then the front
// end only keeps its place.
cOLManager::cOLManager(FEngine*)
{
    s_pInstance = this;
}
