#include "psx2/src/stadium/Stadium.h"

#include <cmath>
#include <initializer_list>

#include "Global/src/ai/CrowdGroups.h"
#include "Global/src/ai/Game.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/gRender/ScreenEffects.h"
#include "Global/src/gRender/SprayManager.h"
#include "Global/src/lights/IndepLights.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/src/humanPSX/HumanPSX.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/render/VUpacket.h"
#include "psx2/src/stadium/CrowdHandler.h"
#include "psx2/src/stadium/Glass.h"
#include "psx2/src/stadium/Ice.h"
#include "psx2/src/stadium/Scratches.h"
#include "psx2/src/stadium/StadiumGeoManager.h"
#include "psx2/src/texture/tTextureManager.h"
#include "host/gs/libgraph.h"

tStadiumCounts gStadiumCounts = {};
geoStripStruct StadiumGEOMETRY = {};

int fullgeom = 0;
int nLastFrameCameraIndex = -1;
int StadiumEnable = 1;
int TransparentEnable = 1;
int translev = 118;

// Every team's arena (0 to 79) has boards, glass and a league crowd; the
// last four are the hockey school, the park, the pond and the roller rink.
const uint64_t gStadiumFlags[NUM_STADIUMS] = {
    0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44,
    0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44,
    0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44,
    0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44,
    0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44,
    0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44,
    0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44,
    0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44,
    0x41, 0x10, 0x08, 0xA0,
};

// Every team's arena shares the generic league rink: one geometry, one
// texture file, one crowd. The four special arenas have their own files and
// no crowd.
#define KREX_RINK_ROW_10 "rink", "rink", "rink", "rink", "rink", "rink", "rink", "rink", "rink", "rink"
#define KREX_RINK_ROWS_80                                                                                     \
    KREX_RINK_ROW_10, KREX_RINK_ROW_10, KREX_RINK_ROW_10, KREX_RINK_ROW_10, KREX_RINK_ROW_10, KREX_RINK_ROW_10, \
        KREX_RINK_ROW_10, KREX_RINK_ROW_10
#define KREX_NET_ROW_10 "net", "net", "net", "net", "net", "net", "net", "net", "net", "net"

const char* const gStadiumGeometryNames[NUM_STADIUMS] = {KREX_RINK_ROWS_80, "school", "park", "pond", "roller"};
const char* const gStadiumTextureNames[NUM_STADIUMS] = {KREX_RINK_ROWS_80, "school", "park", "pond", "roller"};
const char* const gStadiumCrowdfile[NUM_STADIUMS] = {KREX_RINK_ROWS_80, "", "", "", ""};
const char* const gStadiumNetGeometry[NUM_STADIUMS] = {
    KREX_NET_ROW_10, KREX_NET_ROW_10, KREX_NET_ROW_10, KREX_NET_ROW_10, KREX_NET_ROW_10,
    KREX_NET_ROW_10, KREX_NET_ROW_10, KREX_NET_ROW_10, "net", "net", "net", "net",
};

#undef KREX_RINK_ROW_10
#undef KREX_RINK_ROWS_80
#undef KREX_NET_ROW_10

char Othernames[MAX_OTHER_TEXTURES][30] = {};
DadiTexture* OthersInVRAM[MAX_OTHER_TEXTURES] = {};
uint64_t OthersPTEX[MAX_OTHER_TEXTURES] = {};
int numOthers = 0;

namespace {

tEventHandlerNode* gStadiumEventHandler = nullptr;
// The play sub-state the last "Misc Stadium" run saw.
tPlaySubState gLastSubState = PSS_SETUP_PLAYER_INTRO;

// Alpha test greater-or-equal 127, failing pixels write colour only; depth
// test greater-or-equal.
constexpr uint64_t kTestSolid = 0x517FB;
// Source over destination by source alpha.
constexpr uint64_t kAlphaBlend = 0x44;
// The fans' excitement only rises further while it is below this.
constexpr float kExcitementCeiling = 20.0f;
// The whistle of a fight breaking out.
constexpr int kWhistleFight = 9;

// A stored name fills a fixed field and has no terminator when it fills it
// all; a wanted name longer than the field never matches.
bool FieldNameIs(const char* field, int width, const char* name)
{
    for (int i = 0; i < width; ++i) {
        if (bToLower(field[i]) != bToLower(name[i]))
            return false;
        if (name[i] == '\0')
            return true;
    }
    return name[width] == '\0';
}

void WriteGs(int reg, uint64_t value)
{
    if (pTextureManager != nullptr)
        pTextureManager->SendGSad_auto(reg, value);
}

// Alpha test greater-or-equal translev, failing pixels write colour only;
// depth greater-or-equal.
uint64_t TransparentTest() { return static_cast<uint64_t>(translev) * 16 + 0x5100B; }

bool CameraDrawsRoof()
{
    const tBaseCameraController* controller = tCameraManager::GetCameraController();
    return controller != nullptr && controller->bDrawRoof;
}

void RefreshCameraMatrices()
{
    DadiCamera* camera = DadiDevice::pView != nullptr ? DadiDevice::pView->GetCamera() : nullptr;
    if (camera != nullptr)
        camera->SetNearWidth(1.0f);
    DadiMatrixSystem::RebuildCTM(0);
    DadiMatrixSystem::RebuildCCM(0);
}

// The geometry manager's chains exist only while it holds an arena.
bool ArenaAttached() { return stadiumGeoManager.m_pGSP != nullptr; }

// The cube pair of a gameplay camera; null for a camera that has none.
TwoCubes* CubesOfCamera(int camera)
{
    switch (camera) {
    case 0: return &CameraCubes.iceCubes;
    case 1: return &CameraCubes.sideCubes;
    case 2: return &CameraCubes.overheadCubes;
    default: return nullptr;
    }
}

// The pair of that camera becomes the current one and is applied afresh:
// switching it off first makes a pair that was on before cull again.
void SelectCameraCubes(int camera)
{
    TwoCubes* cubes = CubesOfCamera(camera);
    if (cubes == nullptr)
        return;
    CameraCubes.tcp = cubes;
    stadiumGeoManager.ToggleCameraCube(false, cubes);
    stadiumGeoManager.ToggleCameraCube(true, cubes);
    crowdHandler.CheckForVisibility(cubes);
}

void FollowGameplayCamera()
{
    const int camera = tCameraManager::gameCamera;
    if (camera == nLastFrameCameraIndex)
        return;
    if (ArenaAttached())
        stadiumGeoManager.m_bRebuildDMAPackets = true;
    if (pFEManager != nullptr && pFEManager->IsDemoMode() && ArenaAttached() && CameraCubes.state == 1)
        SelectCameraCubes(camera);
    nLastFrameCameraIndex = camera;
    const int type = pTheGame != nullptr ? pTheGame->GetGameType() : -1;
    if (type == GT_NORMAL || type == GT_TUTORIAL)
        SelectCameraCubes(nLastFrameCameraIndex);
}

void UpdateFullGeometry()
{
    const tPlaySubState subState = tGame::ePlaySubState;
    if (gLastSubState == PSS_FIGHT && subState == PSS_NIS)
        fullgeom = 2;
    if (fullgeom == 2 && subState != PSS_NIS && subState != PSS_FIGHT)
        fullgeom = 0;
    gLastSubState = subState;
    const bool roof = CameraDrawsRoof();
    if (fullgeom == 0 && roof)
        fullgeom = 1;
    if (fullgeom == 1 && !roof)
        fullgeom = 0;
    if (fullgeom != 0)
        crowdHandler.SetAllVisible();
    if (pTaskManager != nullptr && pTaskManager->GetState() == nTS_USERPAUSE)
        fullgeom = 0;
}

// A rise (or fall) reaches a group only while its excitement is inside the
// ceiling either way; the step itself may carry it past.
void Excite(cDefaultCrowdGroupController& fans, float amount)
{
    if (std::fabs(fans.fExcitement) < kExcitementCeiling)
        fans.fExcitement += amount;
}

void ExciteBoth(float amount)
{
    Excite(HomeFans, amount);
    Excite(AwayFans, amount);
}

void BothOverboard(const bVector3& location)
{
    HomeFans.Overboard(location);
    AwayFans.Overboard(location);
}

void CrowdSeesGoal(const tEvent& goal)
{
    for (cDefaultCrowdGroupController* fans : {&HomeFans, &AwayFans}) {
        fans->fExcitementBeforeGoalScored = fans->fExcitement;
        fans->TimeGoalScored = fans->TimeFixed;
        Excite(*fans, fans->MyTeam == goal.Team ? 12.0f : -12.0f);
    }
}

}  // namespace

uint64_t StadiumFlagsOf(unsigned int stadNum)
{
    return stadNum < static_cast<unsigned int>(NUM_STADIUMS) ? gStadiumFlags[stadNum] : 0;
}

int IceTransparencyOf(unsigned int stadNum)
{
    return (StadiumFlagsOf(stadNum) & STADIUM_NO_ICE) ? 130 : 101;
}

DadiTexture* FindStadiumTexture(const char* name)
{
    const geoStripStruct& geo = StadiumGEOMETRY;
    if (!name || !geo.nameList || !geo.texList)
        return nullptr;
    for (int i = 0; i < geo.numMaterials; ++i)
        if (FieldNameIs(geo.nameList[i], sizeof geo.nameList[i], name))
            return geo.texList[i];
    return nullptr;
}

DadiTexture* FindOtherTexture(const char* name)
{
    if (!name)
        return nullptr;
    for (int i = 0; i < numOthers; ++i)
        if (FieldNameIs(Othernames[i], sizeof Othernames[i], name))
            return OthersInVRAM[i];
    return nullptr;
}

bool AddOtherTexture(const char* name, DadiTexture* texture)
{
    if (!name || !texture || numOthers >= MAX_OTHER_TEXTURES)
        return false;
    char* field = Othernames[numOthers];
    int i = 0;
    for (; i < int(sizeof Othernames[0]) && name[i] != '\0'; ++i)
        field[i] = name[i];
    for (; i < int(sizeof Othernames[0]); ++i)
        field[i] = '\0';
    OthersInVRAM[numOthers] = texture;
    OthersPTEX[numOthers] = texture->TEX0;
    ++numOthers;
    return true;
}

void ClearOtherTextures()
{
    for (int i = 0; i < numOthers; ++i) {
        Othernames[i][0] = '\0';
        OthersInVRAM[i] = nullptr;
        OthersPTEX[i] = 0;
    }
    numOthers = 0;
}

// ---- Events -------------------------------------------------------------------

void SetUpStadiumEvents()
{
    if (gStadiumEventHandler == nullptr && pEventManager != nullptr)
        gStadiumEventHandler = pEventManager->AddEventHandler(RunStadiumEvents, 1, ED_RENDERER, 1);
}

int RunStadiumEvents(tEvent* event)
{
    if (event == nullptr)
        return 0;
    switch (event->m_type) {
    case ET_GOAL:
        CrowdSeesGoal(*event);
        break;
    case ET_PASSCOMPLETED:
        ExciteBoth(0.5f);
        break;
    case ET_HIT_SUCCEEDED:
        ExciteBoth(1.0f);
        // A hit at the boards.
        if (event->SubType2 != 0)
            BothOverboard(event->v3Location);
        break;
    case ET_STICK_CHECK_SUCCEEDED:
        ExciteBoth(1.0f);
        break;
    case ET_CROWD_EXCITE:
        ExciteBoth(1.5f);
        break;
    case ET_WHISTLE_BLOWN:
        if (event->SubType == kWhistleFight)
            ExciteBoth(20.0f);
        break;
    case ET_BREAK_GLASS:
        BothOverboard(event->v3Location);
        break;
    case ET_PERIOD_START:
        ResetIceToCleanState();
        break;
    case ET_EXIT_PLAY_INITIALIZER:
        // The sides exist once the play initializer is done: their people
        // get their team textures now.
        Human.SetupTeams(nullptr);
        break;
    case ET_LETTERBOX_START:
        g_letterBox.Start();
        break;
    case ET_LETTERBOX_STOP:
        if (event->Intensity <= 0.5f)
            g_letterBox.FadeOff();
        else
            g_letterBox.Stop();
        break;
    default:
        break;
    }
    return 0;
}

// ---- Task bodies ----------------------------------------------------------------

// Runs while the loading animation shows too: the clip matrices, lights,
// camera cubes and fullgeom are ready before the first drawn frame.
void RunStadiumNonEvents(float)
{
    ++gStadiumCounts.nonEvents;
    DadiMatrixSystem::RebuildCTM(0);
    DadiMatrixSystem::RebuildCCM(0);
    FinalClipIn = DadiMatrixSystem::arL2innerClip;
    FinalClip = DadiMatrixSystem::arL2outerClip;
    gLights.SetupStadiumLighting(true);
    bDrawSpray = 0;
    FollowGameplayCamera();
    UpdateFullGeometry();
}

void StadiumDraw(float dt)
{
    ++gStadiumCounts.draw;
    if (ArenaAttached())
        stadiumGeoManager.RebuildDMAPacketsIfNeeded();
    ResetVU1code();
    gLights.SetupLocalAmbient(nullptr, 0);
    WriteGs(GS_TEST_1, kTestSolid);
    if (!StadiumEnable)
        return;

    const bool roof = CameraDrawsRoof();
    if (roof) {
        stadiumGeoManager.ToggleCameraCube(false, &CameraCubes.rafterCubes);
        crowdHandler.SetAllVisible();
    } else {
        stadiumGeoManager.ToggleCameraCube(true, &CameraCubes.rafterCubes);
    }

    const int state = pTaskManager != nullptr ? pTaskManager->GetState() : 0;
    const bool live = (state & (nTS_USERREPLAY | nTS_USERPAUSE | nTS_INTERMISSION)) == 0 &&
                      tGame::ePlaySubState != PSS_FIGHT && fullgeom == 0;
    TwoCubes* cubes = CameraCubes.tcp;
    if (live) {
        CameraCubes.state = 1;
        if (cubes != nullptr && stadiumGeoManager.ToggleCameraCube(true, cubes))
            crowdHandler.CheckForVisibility(cubes);
    } else {
        CameraCubes.state = 0;
        if (cubes != nullptr)
            stadiumGeoManager.ToggleCameraCube(false, cubes);
        crowdHandler.SetAllVisible();
    }

    RefreshCameraMatrices();
    AnimScene(dt);

    WriteGs(GS_TEST_1, kTestSolid);
    WriteGs(GS_ALPHA_1, kAlphaBlend);
    if (ArenaAttached())
        stadiumGeoManager.RenderStadiumGeometry(roof);
}

void StadiumDrawReflectedGeometry(float)
{
    ++gStadiumCounts.reflected;
    WriteGs(GS_TEST_1, kTestSolid);
    if (ArenaAttached())
        stadiumGeoManager.RenderReflectedStadiumGeometry();
}

void TranparencyDraw()
{
    ++gStadiumCounts.trans;
    if (!TransparentEnable)
        return;
    gLights.SetupLocalAmbient(nullptr, 0);
    WriteGs(GS_TEST_1, TransparentTest());
    WriteGs(GS_ALPHA_1, kAlphaBlend);
    if (ArenaAttached())
        stadiumGeoManager.RenderTransparentGeometry(CameraDrawsRoof());
}

void TransparencyRestDraw(float dt)
{
    ++gStadiumCounts.restTrans;
    Scratches::Update(dt);
    Scratches::Render();
}

void GlassDraw()
{
    ++gStadiumCounts.glass;
    gLights.SetupLocalAmbient(nullptr, 0);
    WriteGs(GS_TEST_1, TransparentTest());
    WriteGs(GS_ALPHA_1, kAlphaBlend);
    if (ArenaAttached())
        stadiumGeoManager.RenderGlassPasses();
}

// After the frame's glass is drawn: the wobble moves the pane vertices the
// next frame's chains read in place.
void NonParallel(float dt)
{
    ++gStadiumCounts.nonParallel;
    KeepWobblin(dt);
    UpdateGlass(dt);
    RefreshCameraMatrices();
    FinalClip = DadiMatrixSystem::arL2outerClip;
}
