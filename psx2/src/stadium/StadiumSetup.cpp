// The arena's set-up and tear-down around a match, in their fixed orders:
// every part of the arena is wired to the strip geometry after it is
// loaded, and the texture inventory goes once every texture the arena
// needs has its own video-memory copy.
//
// A match is drawn through the double-buffered display lists: they are
// made here, before anything of the arena builds packets into them, and go
// first in the tear-down, once the last list has been drawn.
#include <initializer_list>

#include "Global/src/ai/CrowdGroups.h"
#include "Global/src/arenascript/TriggerManager.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/gRender/DrawableNet.h"
#include "Global/src/gRender/ScreenEffects.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/lights/FlareHandler.h"
#include "Global/src/lights/LightManager.h"
#include "bWare/inc/bPrintf.h"
#include "host/ee/ee.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiRigidModel.h"
#include "psx2/dadi/inc/DadiRigidModelProps.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/humanPSX/HumanPSX.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/stadium/CrowdHandler.h"
#include "psx2/src/stadium/Glass.h"
#include "psx2/src/stadium/Ice.h"
#include "psx2/src/stadium/Shadow.h"
#include "psx2/src/stadium/Stadium.h"
#include "psx2/src/stadium/StadiumGeoManager.h"
#include "psx2/src/texture/tTextureManager.h"

namespace {

constexpr const char* kArenaInventory = "stad";

// Frees a texture's video memory and the texture.
void DeleteVramTexture(DadiTexture*& texture)
{
    if (texture == nullptr)
        return;
    if (pTextureManager != nullptr)
        pTextureManager->FreeSpace(texture);
    delete texture;
    texture = nullptr;
}

void LoadNetModel(unsigned int stadNum)
{
    char name[64];
    bSNPrintf(name, sizeof name, "models\\%s.SLD", gStadiumNetGeometry[stadNum]);
    Net_SOLID = loadSOLID(name, 0, LM_DIRECTIONAL);
}

void LoadArenaGeometry(unsigned int stadNum)
{
    char geometry[64];
    char textures[64];
    bSNPrintf(geometry, sizeof geometry, "stadii\\%s.bin", gStadiumGeometryNames[stadNum]);
    bSNPrintf(textures, sizeof textures, "stadii\\%s.ps2", gStadiumTextureNames[stadNum]);
    bSNPrintf(StadiumGEOMETRY.invName, sizeof StadiumGEOMETRY.invName, "%s", kArenaInventory);
    SetupStripGeom(SSG_STADIUM, geometry, &StadiumGEOMETRY, textures, true);
}

// The net's textures come from the arena's file: they must be in video
// memory before its inventory goes.
void TextureNetModel()
{
    setSOLIDinvNameall(Net_SOLID, kArenaInventory);
    LoadSOLIDTexturesall(Net_SOLID, 1);
    Inventory* arena = theInventory.FindInventory(kArenaInventory);
    DadiTexture* net = arena != nullptr ? arena->FindTexture("net") : nullptr;
    netTex = net != nullptr && pTextureManager != nullptr ? pTextureManager->CloneVramOnlyTexture(net, false) : nullptr;
}

void StartCrowd(unsigned int stadNum)
{
    const bool hockeySchool = pFEManager != nullptr && pFEManager->mFEArea == eFE_TUTORIAL;
    const char* crowd = gStadiumCrowdfile[stadNum];
    if (hockeySchool || crowd[0] == '\0')
        return;
    char name[80];
    bSNPrintf(name, sizeof name, "stadii\\crd_file\\%s.crd", crowd);
    crowdHandler.InitCrowd(name);
}

// Geometry manager, glass and ice, wired to the strips just loaded. A
// refused file leaves nothing to attach the manager to.
void WireArenaParts()
{
    initBars();
    if (StadiumGEOMETRY.dataf != nullptr) {
        stadiumGeoManager.AttachToGeoStripStruct(&StadiumGEOMETRY);
        stadiumGeoManager.FindAllSubsets();
        stadiumGeoManager.PushGlassIntoGlassHandler();
        stadiumGeoManager.SetTexturesToClamp();
    }
    sortbars();
    CreateIcePlaneGeometry();
}

void ReleaseMaterialTextures(geoStripStruct& geo)
{
    if (geo.texList == nullptr)
        return;
    for (int i = 0; i < geo.numMaterials; ++i)
        DeleteVramTexture(geo.texList[i]);
}

void ReleaseOtherTextures()
{
    for (int i = 0; i < numOthers; ++i)
        DeleteVramTexture(OthersInVRAM[i]);
    ClearOtherTextures();
}

// The subsets point into the strip data: once it is freed they must not
// keep pointing there for the next arena's walks, which leave untouched
// the subsets that arena lacks.
void ForgetSubsets()
{
    for (stadiumSubSet* subset :
         {&stadiumGeo, &reflectGeo, &roofGeo, &stadiumTransGeo, &glassTransGeo, &iceGeo, &roofTransGeo}) {
        subset->m_nStripCount = 0;
        subset->m_pData = nullptr;
        subset->m_pDMAPacket = nullptr;
    }
}

}  // namespace

void SetUpStadium(unsigned int stadNum)
{
    ++gStadiumCounts.setUp;
    gStadiumCounts.lastSetUp = stadNum;
    if (stadNum >= static_cast<unsigned int>(NUM_STADIUMS)) {
        char message[96];
        bSNPrintf(message, sizeof message, "there is no arena %u; arena 0 is set up", stadNum);
        eeWarn(message);
        stadNum = 0;
    }

    // 1. A clean start: the last frame's list is done with the textures and
    // geometry about to be replaced.
    nLastFrameCameraIndex = -1;
    if (pTextureManager != nullptr)
        pTextureManager->FlushTextureCache(false);
    WaitForDataTransfer();
    ParallelRenderOn();
    DadiDevice::m_bSkipNextFrame = true;
    TheScene.count = 0;
    FlareHandler::Init();
    FlareHandler::Reset();

    // 2 to 4. The net, the strips with their textures and flares, the net's
    // textures.
    LoadNetModel(stadNum);
    LoadArenaGeometry(stadNum);
    TextureNetModel();

    // 5 to 7. Shadow light, light map, crowd.
    bVector3 shadowLight(-30.0f, 0.0f, 30.0f);
    CastShadowFrom(&shadowLight);
    if (pLightManager != nullptr)
        pLightManager->LoadAmbientLightMap(pFEManager != nullptr ? pFEManager->mArenaIndex : stadNum);
    StartCrowd(stadNum);

    // 8 to 11. Subsets, glass, ice, shadows, camera cubes, props.
    WireArenaParts();
    SetIceTransparency(IceTransparencyOf(stadNum));
    PrepareShadows();
    stadiumGeoManager.InitializeCameraCubes();
    CameraCubes.tcp = &CameraCubes.sideCubes;
    PuckInit(static_cast<int>(stadNum));
    BottleInit();

    // 12. Every texture the arena needs has its own copy in video memory.
    theInventory.FlushInventory(kArenaInventory);

    // 13 to 15.
    Inventory* textures = theInventory.FindInventory("textures");
    SetEnvMap(textures != nullptr ? textures->FindTexture("helmetr") : nullptr);
    g_depthOfField.Initialize();
    Transit.Initialize();
    if (pEventManager != nullptr)
        pEventManager->MakeEvent(ET_ARENA_LOADED);
}

void CleanUpStadium()
{
    ++gStadiumCounts.cleanUp;
    ParallelRenderOff();
    g_depthOfField.Cleanup();
    Transit.Cleanup();
    UnprepareShadows();
    ClearUpAnims();
    RemoveCrowdMemory();
    stadiumGeoManager.DetachFromGeoStripStruct();
    ReleaseMaterialTextures(StadiumGEOMETRY);
    FreeStripGeom(&StadiumGEOMETRY);
    ForgetSubsets();
    removeSOLID(Net_SOLID);
    Net_SOLID = nullptr;
    crowdHandler.FiniCrowd();
    CleanupIcePlaneGeometry();
    DeleteVramTexture(netTex);
    closeBars();
    PuckDestroy();
    BottleDestroy();
    FlareHandler::Reset();
    ReleaseOtherTextures();
    Human.SetdownTeams();
    if (pTextureManager != nullptr)
        pTextureManager->FreeAllVRAM();
    LoadingDISPLAY(224, 348, 64, 64, 2);
    gTriggerManager.ReleaseAll();
    DeleteCrowdReplayHandler();
}
