#include "psx2/src/stadium/StadiumGeoManager.h"

stadiumSubSet stadiumGeo = {0, nullptr, nullptr, nullptr, nullptr, "stadiumGeo"};
stadiumSubSet reflectGeo = {0, nullptr, nullptr, nullptr, nullptr, "reflectGeo"};
stadiumSubSet roofGeo = {0, nullptr, nullptr, nullptr, nullptr, "roofGeo"};
stadiumSubSet stadiumTransGeo = {0, nullptr, nullptr, nullptr, nullptr, "stadiumTransGeo"};
stadiumSubSet glassTransGeo = {0, nullptr, nullptr, nullptr, nullptr, "glassTransGeo"};
stadiumSubSet iceGeo = {0, nullptr, nullptr, nullptr, nullptr, "iceGeo"};
stadiumSubSet roofTransGeo = {0, nullptr, nullptr, nullptr, nullptr, "roofTransGeo"};

camcubes CameraCubes = {};
StadiumGeoManager stadiumGeoManager;

StadiumGeoManager::~StadiumGeoManager() = default;

void StadiumGeoManager::AttachToGeoStripStruct(geoStripStruct* gsp)
{
    m_pGSP = gsp;
    m_bRebuildDMAPackets = true;
}

void StadiumGeoManager::DetachFromGeoStripStruct() { m_pGSP = nullptr; }
void StadiumGeoManager::FindAllSubsets() {}
void StadiumGeoManager::SetTexturesToClamp() {}
void StadiumGeoManager::PushGlassIntoGlassHandler() {}
void StadiumGeoManager::InitializeCameraCubes() {}
bool StadiumGeoManager::ToggleCameraCube(bool, TwoCubes*) { return false; }
void StadiumGeoManager::CullSubSet(stadiumSubSet*, bool, TwoCubes*) {}
void StadiumGeoManager::RebuildDMAPacketsIfNeeded() { m_bRebuildDMAPackets = false; }
void* StadiumGeoManager::BuildTriGeomDMAPacket(stadiumSubSet*, void* pDisplayBuffer) { return pDisplayBuffer; }
void StadiumGeoManager::RenderStadiumGeometry(bool) {}
void StadiumGeoManager::RenderReflectedStadiumGeometry() {}
void StadiumGeoManager::RenderTransparentGeometry(bool) {}
void StadiumGeoManager::RenderGlassPasses() {}

int countTriGeom(geoStripStruct*) { return 16; }
