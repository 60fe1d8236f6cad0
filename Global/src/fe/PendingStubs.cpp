// Trivial bodies for classes other work brings; deleted when it lands.
#include "Global/src/fe/3DModels/FEGeoResourceHandler.h"
#include "Global/src/fe/overlays/OLManager.h"

cOLManager* cOLManager::s_pInstance = nullptr;

cOLManager::cOLManager(FEngine*)
{
    s_pInstance = this;
}

void CFEGeoResourceHandler::StartLoad() {}
