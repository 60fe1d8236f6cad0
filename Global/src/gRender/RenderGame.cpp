#include "Global/src/gRender/RenderGame.h"

#include "Global/src/animation/Animator.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/camera/GameplayCameraController.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "psx2/dadi/inc/DadiRigidModelProps.h"
#include "psx2/src/humanPSX/HumanPSX.h"
#include "psx2/src/stadium/Scratches.h"
#include "psx2/src/stadium/Stadium.h"
#include "psx2/src/stadium/StadiumStrips.h"

bool bTrackScratches = true;

// Model LOD, low-res face, low-res jersey, blur shadow, ice scratches,
// reflections.
const CameraLODSettings camNIS = {-1, -1, -1, -1, -1, -1};
const CameraLODSettings camICE = {10, 10, 10, 0, 0, 0};
const CameraLODSettings camSIDE = {2, 10, 2, 0, 0, 0};
const CameraLODSettings camOVERHEAD = {2, 10, 2, 0, 0, 0};

namespace {

bool gRenderGameSetUp = false;

int nPlayerModelLOD = PM_HIGH;
bool bLowResJersey = false;
bool bLowResFace = false;
bool bBlurShadows = true;
bool bPlayerReflections = true;
bool bIceScratches = true;
const float fLowResShadowScaleFactor = 0.15f;

// The zoom of a cinematic, and of a match whose settings cannot be read.
constexpr int kCinematicZoom = 10;

const CameraLODSettings& TableOfGameCamera(int camera)
{
    switch (camera) {
    case cs_OVERHEAD: return camOVERHEAD;
    case cs_ICE: return camICE;
    // The experimental and skills cameras have no table of their own; they
    // sit at about the side camera's distance.
    default: return camSIDE;
    }
}

void OptionsFromTable()
{
    const CameraLODSettings* table = &camNIS;
    int z = kCinematicZoom;
    const bool live = pTaskManager->GetState() == nTS_INGAME;
    if (live && !fullgeom) {
        cDBGame* db = cDBGame::mDBGameInstance;
        if (db != nullptr && db->GetGameSettings() != nullptr)
            z = db->GetGameSettings()->cameraZoom;
        table = &TableOfGameCamera(tCameraManager::gameCamera);
    }
    nPlayerModelLOD = fullgeom ? PM_HIGH : table->nModelLODZoomLimit < z ? PM_MEDIUM : PM_LOW;
    bLowResJersey = table->nLowResJerseyZoomLimit >= z;
    bLowResFace = table->nLowResFaceZoomLimit >= z;
    bBlurShadows = table->nSkipBlurShadowZoomLimit < z;
    bPlayerReflections = table->nSkipReflectionsZoomLimit < z;
    bIceScratches = table->nSkipIceScratchesZoomLimit < z;
}

void OptionsCleared()
{
    nPlayerModelLOD = PM_HIGH;
    bLowResJersey = false;
    bLowResFace = false;
    bBlurShadows = false;
    bPlayerReflections = false;
    bIceScratches = false;
}

}  // namespace

void RenderGameINIT()
{
    Scratches::Initialize();
    SetUpStadium(pFEManager != nullptr ? pFEManager->mArenaIndex : 0);
    tHumanPSX::InitializeGameElements();
    // The goal nets send their strips through the arena's strip senders.
    renderNetStripFull = renderSimpleStripF;
    renderNetStripFast = renderSimpleStripFFProp;
    gRenderGameSetUp = true;
}

void RenderGameDESTROY()
{
    tHumanPSX::DestroyGameElements();
    CleanUpStadium();
    Scratches::Destroy();
    gRenderGameSetUp = false;
}

bool RenderGameIsSetUp()
{
    return gRenderGameSetUp;
}

void RenderSetupBegin()
{
    AnimatorBeginSetup();
}

int RenderSetupStatus()
{
    return AnimatorSetupStatus();
}

void RenderSetupEnd()
{
    AnimatorFinishSetup();
}

// The front end's model view and every match take the camera's table: a
// match with everything cleared would draw no reflections, scratches or
// blurred shadows at all.
void RenderTweak::SetOptionsForThisFrame()
{
    if (pFEManager != nullptr && pTaskManager != nullptr)
        OptionsFromTable();
    else
        OptionsCleared();
}

int RenderTweak::GetPlayerModelLOD() { return nPlayerModelLOD; }
bool RenderTweak::UseLowResFace() { return bLowResFace; }
bool RenderTweak::UseLowResJersey() { return bLowResJersey; }
bool RenderTweak::PerformShadowBlur() { return bBlurShadows; }
bool RenderTweak::RenderPlayerReflections() { return bPlayerReflections; }
bool RenderTweak::RenderIceScratches() { return bIceScratches; }
float RenderTweak::GetShadowScalingFactor() { return fLowResShadowScaleFactor; }
