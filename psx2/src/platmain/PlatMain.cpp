/*
 * Brings the game up on the console and supplies the functions its resident tasks run to build
 * each frame. platReboot loads the I/O processor's modules, platStartUp starts the file, pad,
 * card, keyboard and drawing layers, and mainStartUp creates the view, the post renderer and the
 * tasks. The tasks share pViewONE, pPostR and pTextureManager, and those that draw the arena leave
 * at once while loadingBarON is set. The first data arrives asynchronously: PlatStartInitialLoad
 * requests it, PlatInitialDataLoaded tells whether it is still on its way, and
 * PlatFinishInitialLoad completes it. A failed module, reference head or texture file stops the
 * program with a message.
 */
#include "psx2/src/platmain/PlatMain.h"

#include "Global/src/camera/CameraManager.h"
#include "Global/src/fe/FERender.h"
#include "Global/src/gRender/RenderGame.h"
#include "Global/src/gRender/ScreenEffects.h"
#include "Global/src/gRender/View.h"
#include "Global/src/human/FaceLoaders.h"
#include "Global/src/human/ReferenceHead.h"
#include "Global/src/lights/FlareHandler.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/jerseys/ItemLoader.h"
#include "Global/src/jerseys/JerseyLoader.h"
#include "Global/src/main/main.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bDebug.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMatrix.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPlatformFile.h"
#include "bWare/inc/bPrintf.h"
#include "host/ee/ee.h"
#include "host/dma/Dma.h"
#include "psx2/dadi/inc/Dadi.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/humanPSX/HumanMaterials.h"
#include "psx2/src/humanPSX/HumanPSX.h"
#include "psx2/src/pad/PlatPad.h"
#include "psx2/src/platDB/MC.h"
#include "psx2/src/platUtil/USBKeyboardManager.h"
#include "psx2/src/platmain/Overlay.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/PostRender.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/stadium/CrowdHandler.h"
#include "psx2/src/stadium/Ice.h"
#include "psx2/src/stadium/Shadow.h"
#include "psx2/src/stadium/Stadium.h"
#include "psx2/src/texture/tTextureManager.h"
#include "host/gs/libgraph.h"

// The task handles are null until mainStartUp fills them, so code that runs earlier must not use
// them.
tTask* BeginFrameTask = nullptr;
tTask* EndFrameTask = nullptr;
tTask* DrawShadowTask = nullptr;
tTask* DrawStadiumTask = nullptr;
tTask* DrawPlayerTask = nullptr;
tTask* MiscStadiumTask = nullptr;
tTask* DrawCrowdTask = nullptr;
tTask* DrawPostRenderTask = nullptr;
tTask* TwoDeeFXTask = nullptr;
tTask* rememberTask = nullptr;
tTask* DrawTransTask = nullptr;
tTask* DrawRestTransTask = nullptr;
tTask* HardwarePadTask = nullptr;
tTask* LetterBoxTask = nullptr;
tTask* DepthOfFieldTask = nullptr;
tTask* FrameCounterTask = nullptr;
tTask* TimingTask = nullptr;
tTask* parallelTask = nullptr;
tTask* NonparallelTask = nullptr;
tTask* DrawStadiumReflectionTask = nullptr;
tTask* UpdateUSBKeyboardTask = nullptr;

// Texture file requests still open: PlatStartInitialLoad raises it and PlatLoadCompleteCB lowers
// it. PlatInitialDataLoaded reports loading for as long as it is not 0.
unsigned int gulNumFileRequests = 0;
// The cycle count at the latest run of TimingTASK; each run overwrites the one before.
unsigned int ticktock = 0;
// Read by DMA in place (as a head's missing expression stream).
alignas(16) unsigned char Zeroes[576];
DadiTexture* pPuckShadowTexture = nullptr;
DadiTexture* pPuckGlowTexture = nullptr;
// Created in mainStartUp. The drawing tasks test it for null and skip only the post renderer's
// part of their work.
postRender* pPostR = nullptr;
// A one-shot switch: set it non-zero and the next EndFrameTASK prints the video memory's contents
// once, then clears it.
int TweakDumpTextures = 0;

const char* const szInitialTextureFile = "textures.ps2";

// platReboot passes the length as a literal 11, so a module added or removed here needs that
// number changed with it.
const char* sIrxModules[11] = {
    "SIO2MAN.IRX", "MTAPMAN.IRX", "PADMAN.IRX", "LIBSD.IRX", "SDRDRV.IRX", "MCMAN.IRX",
    "MCSERV.IRX", "DEV9.IRX", "USBD.IRX", "USBKB.IRX", "STREAM.IRX",
};

namespace {

const bMatrix4x4 kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

const char kReferenceHeadFile[] = "Heads/reference.phead";

// Each draw routine starts from world space.
void DrawFromWorldSpace()
{
    // The world transform is shared state that an earlier routine may have left changed; without
    // this reset a draw would inherit that routine's placement.
    bMatrix4x4 identity = kIdentity;
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, identity);
}

void OpenHeadPack(ItemLoader& loader, const char* pack, long slots, unsigned int defaultItem)
{
    if (!loader.Init(pack, slots))
        bReportDataError(pack, "the pack is not on the disc");
    // The default is set whether or not the pack opened, so a loader without its pack still has an
    // item to fall back on.
    loader.DefaultHashValue = defaultItem;
}

// The assertion callback stays silent in the shipped program.
void PSX2AssertCallback(const char*, const char*, int) {}

}  // namespace

// Returns only when bRebootPS2 gives 0; any other result ends in one of the two fatal calls below.
void platReboot()
{
    char folder[256];
    bSNPrintf(folder, sizeof folder, "%s%s", bGetFilePathRoot(), "IRX\\");
    if (bRebootPS2(folder, "IOPRP280.IMG", const_cast<char**>(sIrxModules), 11) == 0)
        return;
    // Without its modules the I/O processor has no pads, cards or sound to
    // offer; a game started without them would fail later, and less clearly.
    char message[600];
    bSNPrintf(message, sizeof message, "the I/O processor's modules cannot be loaded: %s", bRebootFailure());
    // A fault of the disc is reported apart from any other failure, so this test has to come
    // before the general eeFatal.
    if (bRebootFailureIsDisc())
        eeFatalDisc(message);
    eeFatal(message);
}

// Each mainTraceStep names the step about to begin, so after a hang or crash the last name traced
// is the step that did not finish. A new step should be traced before its call in the same way.
void platStartUp()
{
    mainTraceStep("bFileInit");
    bFileInit();
    mainTraceStep("sceDmaReset");
    sceDmaReset(1);
    mainTraceStep("PSX2AssertCallback");
    bSetAssertCallback(PSX2AssertCallback);
    bMemSet(Zeroes, 0, sizeof Zeroes);
    mainTraceStep("LoadFECodeOverlay");
    // Reads the front end's file into slot 1 and restarts the static data registered for that
    // overlay. Front-end statics changed before this line would lose their values, so nothing may
    // set them earlier. File access must already be up, hence bFileInit above.
    LoadFECodeOverlay();
    mainTraceStep("PadInit");
    PadInit();
    mainTraceStep("cMC::MCInit");
    cMC::MCInit();
    mainTraceStep("USBKeyboardManager::Initialize");
    kbManager.Initialize();
    mainTraceStep("DADI::Startup");
    // The console reports its own video standard; here the user chooses it.
    IAMPAL = eeGetConfig().pal ? 1 : 0;
    static _DADI_INIT init = {0, 1, 2, 1, 640, 224, 0};
    DADI::Startup(&init);
    mainTraceStep("cFERender::FERenderInit");
    cFERender::FERenderInit();
    mainTraceStep("SetDB");
    SetDB(0, 512);
}

// The view comes first because BeginFrameTASK and EndFrameTASK use pViewONE without a null test,
// and because the camera manager is given its render view further down.
void mainStartUp()
{
    mainTraceStep("cView");
    pViewONE = bNEW(cView)();
    pViewONE->Setup();
    pViewONE->SetBackgroundColour(0x80000000u);
    mainTraceStep("postRender");
    pPostR = bNEW(postRender)();

    mainTraceStep("resident tasks");
    BeginFrameTask = pTaskManager->CreateTask(BeginFrameTASK, "BeginFrame", 13, TASK_MASK_ALL);
    EndFrameTask = pTaskManager->CreateTask(EndFrameTASK, "EndFrame", 54, TASK_MASK_ALL);
    DrawShadowTask = pTaskManager->CreateTask(DrawShadowTASK, "Render Shadow", 39, TASK_MASK_SHADOW);
    DrawStadiumTask = pTaskManager->CreateTask(DrawStadiumTASK, "Build Solid Stadium", 16, TASK_MASK_ARENA);
    DrawPlayerTask = pTaskManager->CreateTask(DrawPlayerTASK, "Build Players", 31, TASK_MASK_ARENA);
    MiscStadiumTask = pTaskManager->CreateTask(MiscStadiumTASK, "Misc Stadium", 13, TASK_MASK_ARENA);
    DrawCrowdTask = pTaskManager->CreateTask(DrawCrowdTASK, "Render Crowd", 15, TASK_MASK_ARENA);
    DrawPostRenderTask = pTaskManager->CreateTask(DrawPostRenderTASK, "Build post render", 38, TASK_MASK_ARENA);
    TwoDeeFXTask = pTaskManager->CreateTask(TwoDeeFXTASK, "2D FX", 46, TASK_MASK_ARENA);
    rememberTask = pTaskManager->CreateTask(rememberTASK, "remember", 40, TASK_MASK_REMEMBER);
    DrawTransTask = pTaskManager->CreateTask(DrawTransparentTASK, "Build Trans Stadium", 34, TASK_MASK_ARENA);
    DrawRestTransTask = pTaskManager->CreateTask(DrawRestTransparentTASK, "Render Misc Trans", 36, TASK_MASK_ARENA);
    HardwarePadTask = pTaskManager->CreateTask(PadUpdateTASK, "HardwarePads", 3, TASK_MASK_ALL);
    LetterBoxTask = pTaskManager->CreateTask(LetterBoxTASK, "LetterBox Render", 49, TASK_MASK_LETTERBOX);
    DepthOfFieldTask = pTaskManager->CreateTask(DepthOfFieldTASK, "DOF Render", 44, TASK_MASK_SHADOW);
    FrameCounterTask = pTaskManager->CreateTask(FrameCounterTASK, "FrameCountTask", 50, TASK_MASK_FRAMECOUNT);
    TimingTask = pTaskManager->CreateTask(TimingTASK, "PSXTimer", 0, TASK_MASK_ALL);
    parallelTask = pTaskManager->CreateTask(parallelTASK, "PSXparallel", 14, TASK_MASK_ALL);
    NonparallelTask = pTaskManager->CreateTask(NonparallelTASK, "NON parallel", 41, TASK_MASK_NONPARALLEL);
    DrawStadiumReflectionTask =
        pTaskManager->CreateTask(DrawStadiumReflectionTASK, "StadReflect", 16, TASK_MASK_REFLECTION);
    UpdateUSBKeyboardTask = pTaskManager->CreateTask(UpdateUSBKeyboardTASK, "Update Keyboard", 4, TASK_MASK_ALL);

    mainTraceStep("tCameraManager");
    // The pointer is not kept: the code here reaches the camera manager through its static
    // functions alone. It is constructed before RegisterView hands it the view.
    bNEW(tCameraManager)();
    tCameraManager::RegisterView(pViewONE->GetRenderView());

    // The head's materials are looked up by name as it loads.
    HumanMaterials::Initialize();
    mainTraceStep("LoadReferenceHead");
    // The failure text is fetched right after the failed load, and the program stops here, so the
    // code below can count on a loaded reference head.
    if (!LoadReferenceHead(kReferenceHeadFile)) {
        char message[200];
        bSNPrintf(message, sizeof message, "cannot load the reference head \"%s\": %s", kReferenceHeadFile,
                  LoadReferenceHeadFailure());
        eeFatalDisc(message);
    }

    mainTraceStep("head loaders");
    // Without a pack its faces are not streamed: every person shows the
    // default face and no mask of his own.
    const unsigned int defaultItem = JerseyLoader::GetHash("default");
    OpenHeadPack(faceGeoLoader, kFaceGeoPack, 19, defaultItem);
    OpenHeadPack(faceTextureLoader, kFaceTexturePack, 23, defaultItem);
    // The mask loader's default is 0 instead of the hash of "default" that the two face loaders
    // share, which is how a person without a mask item ends up with none.
    OpenHeadPack(maskTextureLoader, kMaskTexturePack, 4, 0);

    mainTraceStep("WaitForDataTransfer");
    WaitForDataTransfer();
    mainTraceStep("SetUpStadiumEvents");
    SetUpStadiumEvents();
    mainTraceStep("SetUpVUdb");
    SetUpVUdb();
    SetDB(0, 512);
    mainTraceStep("cDunmarNetInterface::Initialize");
    cDunmarNetInterface::Initialize();
}

// ---------------------------------------------------------------------------
// The resident tasks

void TimingTASK(tTask*, float, float)
{
    ticktock = eeGetCycleCount();
}

void PadUpdateTASK(tTask* task, float time, float dt)
{
    PadUpdate(task, time, dt);
}

void UpdateUSBKeyboardTASK(tTask* task, float time, float dt)
{
    USBKeyboardManager::Update(task, time, dt);
}

// Runs while the loading animation shows too: the arena's lights and
// cameras must be ready the moment it ends.
void MiscStadiumTASK(tTask*, float, float dt)
{
    RunStadiumNonEvents(dt);
}

// Opens the device, then the view, then the texture manager. EndFrameTASK closes them in the
// opposite order, so the three nest; a new per-frame begin and end pair should keep that nesting.
void BeginFrameTASK(tTask*, float, float)
{
    DadiDevice::BeginFrame(0);
    pViewONE->BeginView();
    pTextureManager->StartFrame();
}

// Hands the display list built during the previous frame to VU1 and starts
// a new one.
void parallelTASK(tTask*, float, float)
{
    RenderVUdb();
}

void DrawCrowdTASK(tTask*, float, float dt)
{
    // Leaves before the world transform is touched, so a skipped draw changes no shared state. The
    // other arena draws begin with the same test.
    if (loadingBarON)
        return;
    DrawFromWorldSpace();
    crowdHandler.CrowdDraw(dt);
}

void DrawStadiumReflectionTASK(tTask*, float, float dt)
{
    if (loadingBarON)
        return;
    DrawFromWorldSpace();
    StadiumDrawReflectedGeometry(dt);
}

void DrawStadiumTASK(tTask*, float, float dt)
{
    if (loadingBarON)
        return;
    DrawFromWorldSpace();
    // The ice planes are brought up to date before StadiumDraw, so the stadium is drawn with this
    // frame's planes and not those of the last one.
    UpdateIcePlanes(dt);
    StadiumDraw(dt);
}

void DrawPlayerTASK(tTask*, float, float)
{
    if (loadingBarON)
        return;
    DrawFromWorldSpace();
    // Must precede Human.Draw, or the players would be drawn with the options of the frame before.
    RenderTweak::SetOptionsForThisFrame();
    Human.Draw();
}

void DrawTransparentTASK(tTask*, float, float)
{
    if (loadingBarON)
        return;
    DrawFromWorldSpace();
    TranparencyDraw();
}

void DrawRestTransparentTASK(tTask*, float, float dt)
{
    if (loadingBarON)
        return;
    DrawFromWorldSpace();
    TransparencyRestDraw(dt);
}

void DrawPostRenderTASK(tTask*, float, float)
{
    if (loadingBarON)
        return;
    DrawFromWorldSpace();
    // This pass gives drawAll an identity camera; DepthOfFieldTASK calls it again with the real
    // one. EndFrame is left to that later task, since calling it here would end the post
    // renderer's frame between the two passes.
    if (pPostR) {
        bMatrix4x4 camera = kIdentity;
        pPostR->drawAll(camera);
    }
    // Outside the null test, so the glass is drawn even when there is no post renderer.
    GlassDraw();
}

void DrawShadowTASK(tTask*, float, float)
{
    if (loadingBarON)
        return;
    DrawFromWorldSpace();
    ShadowDraw();
}

// Does nothing, but mainStartUp still creates a task on it, so the function has to exist.
// FrameCounterTASK is kept for the same reason.
void rememberTASK(tTask*, float, float) {}

// Unlike the draw tasks around it, this one does not reset the world transform, so NonParallel
// starts with whatever transform the previous task left.
void NonparallelTASK(tTask*, float, float dt)
{
    if (loadingBarON)
        return;
    NonParallel(dt);
}

void DepthOfFieldTASK(tTask*, float, float dt)
{
    if (loadingBarON)
        return;
    DrawFromWorldSpace();
    pTextureManager->FlushTextureCache(true);
    // Blend (source - destination) x source alpha + destination; alpha test
    // at 0x7F or more with failing pixels kept out of the depth buffer; depth
    // test greater or equal.
    pTextureManager->SendGSad_auto(GS_ALPHA_1, 0x44);
    // From the low bits up, 0x517FB holds: B, alpha test on with "greater or equal"; 7F, the
    // reference value; 1, a failing pixel writes colour only; 5, depth test on with "greater or
    // equal". Both registers must be set before the flares are rendered, as they are drawn under
    // this state.
    pTextureManager->SendGSad_auto(GS_TEST_1, 0x517FB);
    FlareHandler::Render();
    if (pPostR) {
        // The matrix is copied row by row into a bMatrix4 because bInvertMatrix works on that
        // type, and the result is copied back in the same row order for drawAll.
        const bMatrix4x4& w = DadiMatrixSystem::arW2V;
        bMatrix4 worldToView, viewToWorld;
        worldToView.v0 = bVector4(w.m11, w.m12, w.m13, w.m14);
        worldToView.v1 = bVector4(w.m21, w.m22, w.m23, w.m24);
        worldToView.v2 = bVector4(w.m31, w.m32, w.m33, w.m34);
        worldToView.v3 = bVector4(w.m41, w.m42, w.m43, w.m44);
        // Inverting the world-to-view matrix gives the camera's own placement in the world. For an
        // unrotated view with m41 = -10, the inverse has v3.x = 10: the camera stands at x = 10.
        // The destination is the first argument, the source the second.
        bInvertMatrix(&viewToWorld, &worldToView);
        const bMatrix4& v = viewToWorld;
        bMatrix4x4 camera = {v.v0.x, v.v0.y, v.v0.z, v.v0.w, v.v1.x, v.v1.y, v.v1.z, v.v1.w,
                             v.v2.x, v.v2.y, v.v2.z, v.v2.w, v.v3.x, v.v3.y, v.v3.z, v.v3.w};
        pPostR->drawAll(camera);
        // Closes the post renderer's frame, so it has to follow the last drawAll of the frame.
        pPostR->EndFrame();
    }
    // The depth of field and the capture are updated with or without a post renderer.
    g_depthOfField.Update(dt);
    Effect2D::UpdateCapture(dt);
}

void TwoDeeFXTASK(tTask*, float, float dt)
{
    if (loadingBarON)
        return;
    DrawFromWorldSpace();
    Effect2D::Update(dt);
    // Sets the same blend as DepthOfFieldTASK, so that whatever is drawn next does not depend on
    // the blend the effects left behind.
    pTextureManager->SendGSadinline(GS_ALPHA_1, 0x44);
}

void LetterBoxTASK(tTask*, float, float dt)
{
    if (loadingBarON)
        return;
    g_letterBox.Update(dt);
}

void FrameCounterTASK(tTask*, float, float) {}

// Ends the frame: the flip and the wait for the vertical blank pace the
// main loop.
void EndFrameTASK(tTask*, float, float)
{
    pTextureManager->EndFrame();
    pViewONE->EndView();
    DadiDevice::EndFrame(0);
    // The dump waits until the frame is closed, so the printing does not fall in the middle of
    // building it.
    if (TweakDumpTextures) {
        pTextureManager->PrintAllVRAM();
        TweakDumpTextures = 0;
    }
}

// ---------------------------------------------------------------------------
// The initial data load

void PlatStartInitialLoad()
{
    // Raised before the request is made, so that even a callback arriving during the call finds it
    // at 1. Lowered from 0, the unsigned count would wrap to 4294967295 and the load would seem
    // never to end.
    ++gulNumFileRequests;
    theInventory.LoadFileAsync(szInitialTextureFile, "textures", PlatLoadCompleteCB, PlatLoadFailureCB, 0, 0x40);
    Human.BeginFileLoad();
    tCameraManager::BeginLoadingCameraAnimations();
    RenderSetupBegin();
}

// A file that loads but gives no texture (empty, or every texture refused
// as damaged) leaves the game as unable to draw as a missing one.
void PlatLoadCompleteCB(unsigned int)
{
    Inventory* textures = theInventory.FindInventory("textures");
    // The file can be reported as loaded and still be of no use, so both a missing inventory and
    // an empty texture list are tested.
    if (textures == nullptr || textures->textures.IsEmpty()) {
        char message[200];
        bSNPrintf(message, sizeof message,
                  "the initial data load failed: \"%s\" holds no usable texture (it is empty, or every "
                  "texture in it was refused as damaged)",
                  szInitialTextureFile);
        eeFatalDisc(message);
    }
    // Reached only with usable textures. With the single request made here the count goes from 1
    // to 0, and PlatInitialDataLoaded moves on to its other checks.
    --gulNumFileRequests;
}

// Without its textures the game cannot draw a single screen, and the boot
// screen would wait for them for ever: stop with the file's name instead.
void PlatLoadFailureCB(unsigned int)
{
    char message[320];
    bSNPrintf(message, sizeof message, "the initial data load failed: cannot load \"%s\": %s", szInitialTextureFile,
              theInventory.LastLoadFailure());
    // The count is not lowered on this path: the program stops here, and a failed load must never
    // look like a finished one.
    eeFatalDisc(message);
}

// Non-zero means still loading. The textures, the players' files and the camera animations each
// give 1 while pending; after them the render set-up's own status is passed on, so 0 comes back
// only when all four are done.
int PlatInitialDataLoaded()
{
    if (gulNumFileRequests != 0)
        return 1;
    if (Human.FileLoadStatus())
        return 1;
    if (tCameraManager::StatusCameraAnimationLoading())
        return 1;
    return RenderSetupStatus();
}

// To be called only after PlatInitialDataLoaded has given 0, because it completes the players',
// camera and render set-up loads that PlatStartInitialLoad began and does not wait for them
// itself.
void PlatFinishInitialLoad()
{
    pPuckShadowTexture = tTextureManager::GetTexture("glow");
    pPuckGlowTexture = nullptr;
    Human.FinishFileLoad();
    jerseyLoader.Startup();
    tCameraManager::FinishLoadingCameraAnimations();
    RenderSetupEnd();
    // Comes after the loads are completed, so the loading bar is not taken down while one of them
    // is still unfinished.
    LoadBarEnd();
    // From now on the head of every display list clears the screen.
    SetRefreshScreen(true);
    ResetVU1code();
}
