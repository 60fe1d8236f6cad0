/*
 * Keeps a stack of camera controllers and films through its head. Events drive the changes:
 * EventHandler turns state changes, camera requests, zooms and goals into pushes, pops and
 * replacements, while Update runs the top controller and puts a holding camera in its place once
 * it reports that it is done. SelectController replaces the top, so a temporary camera is laid
 * over the current one by calling Hold first and is taken off again by a pop. The debug camera and
 * the fallback emergency camera are shared and survive removal from the stack, which is why IsKept
 * is asked before a delete.
 */
#include "Global/src/camera/CameraManager.h"

#include "Global/src/ai/FightManager.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/net.h"
#include "Global/src/camera/AutoReplayCameraController.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraAnimation.h"
#include "Global/src/camera/DebugCameraController.h"
#include "Global/src/camera/GameplayCameraController.h"
#include "Global/src/camera/MaxCameraController.h"
#include "Global/src/camera/ReplayCameraController.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/nis/AnimaticLoader.h"
#include "Global/src/replay/ARDirector.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/DadiCamera.h"

tCameraManager* pCameraManager = nullptr;
tDebugCameraController* gDebugCameraController = nullptr;

// Indexed by the result of GameKind, so the table's length and the range check there must change
// together.
const char* const gPauseCameras[8] = {
    "pausecam01", "pause_krin", "pause_sgal", "pause_own", "pausecam01", "pause_ttt", "pause_sout", "pausecam01",
};
int gNumPauseCameras = 3;
int gPreviousPauseCamera = 3;

const char* const CAM_FILE = "cameras";
const char* const CAM_EXTENSION = ".pck";

namespace {

constexpr int MAX_ZOOM_LEVEL = 4;

// With a null source the new camera shows the default view from above. The caller owns the result
// until it is pushed.
tEmergencyCameraController* NewHoldingCamera(tBaseCameraController* source)
{
    tEmergencyCameraController* hold = new tEmergencyCameraController;
    hold->SetEmergencyMatrix(source);
    return hold;
}

// Deleting either of these on removal would leave the pointer that names it dangling.
bool IsKept(const tBaseCameraController* controller)
{
    return controller == gDebugCameraController || controller == tCameraManager::pEmergencyCameraController;
}

// The gameplay camera states a request may name.
bool IsCameraState(int state)
{
    // cs_RESTORE_PREVIOUS passes here although it is no camera in itself; SelectController
    // replaces it with the remembered choice.
    return (state >= cs_ICE && state <= cs_SKILLSCOMP) || state == cs_RESTORE_PREVIOUS || state == cs_DEBUG;
}

// An animated camera with nothing to play ends in its first frame. Until
// then it shows the view it replaced, which the holding camera that follows
// it then keeps.
bool PlaysNothing(tBaseCameraController* controller, eCameraControllerType type)
{
    // The casts rely on type being the request for which this controller was just made.
    if (type == eCT_MAX || type == eCT_MAX_RANDOM) {
        const CameraAnimation* a = static_cast<tMaxCameraController*>(controller)->animation;
        return a == nullptr || a->numKeys < 2;
    }
    if (type == eCT_MAX_SPLIT) {
        const auto* split = static_cast<tMaxCameraControllerSplit*>(controller);
        return split->animationAA == nullptr || split->animationBB == nullptr || split->animationAA->numKeys < 2 ||
               split->animationBB->numKeys < 2;
    }
    return false;
}

// The kind of match, which picks the pause camera: 0 without a match.
int GameKind()
{
    if (pTheGame == nullptr)
        return 0;
    const int kind = pTheGame->GetGameType();
    // An unknown kind becomes 0, which keeps the index into gPauseCameras within its eight
    // entries.
    return kind >= 0 && kind < 8 ? kind : 0;
}

bool FightInProgress()
{
    return pFightManager != nullptr && pFightManager->IsFightInProgress();
}

// The active controller's render camera; null with nothing to ask.
DadiCamera* TopCamera()
{
    return tCameraManager::controllerList.IsEmpty() ? nullptr : tCameraManager::GetCameraController()->arCamera;
}

eCameraControllerType TopType()
{
    // An empty stack answers eCT_INVALID, which matches none of the types the callers test for, so
    // they do nothing.
    return tCameraManager::controllerList.IsEmpty() ? eCT_INVALID : tCameraManager::GetCameraController()->GetType();
}

}  // namespace

tCameraManager::tCameraManager()
{
    pCameraManager = this;
    // The list is shared by the whole class, so controllers left from an earlier manager are
    // cleared before anything new is set up.
    Shutdown();
    pEventHandler = pEventManager->AddEventHandler(EventHandler, this, 10, ED_ALL, 1);
    UpdateTask = pTaskManager->CreateTask(Update, "cam manager update.", 10, -1);
    UpdateTask->lTaskParameter[0] = reinterpret_cast<uintptr_t>(this);
    if (pEmergencyCameraController == nullptr)
        pEmergencyCameraController = new tEmergencyCameraController;
    // Shutdown has already taken the old debug camera off the list; deleting it earlier would
    // leave the list holding a dead object.
    delete gDebugCameraController;
    gDebugCameraController = new tDebugCameraController;
    ReadSettings();
}

// Without a game database or settings, the camera choice and zoom level keep their present values.
void tCameraManager::ReadSettings()
{
    if (cDBGame::mDBGameInstance == nullptr)
        return;
    const tGameSettings* settings = cDBGame::mDBGameInstance->GetGameSettings();
    if (settings == nullptr)
        return;
    gameCamera = settings->camera;
    nZoomLevel = settings->cameraZoom;
}

void tCameraManager::RegisterView(DadiView* view)
{
    activeView = view;
    // The holding camera gives SelectController something to replace, so the debug camera adds one
    // entry instead of displacing the one already on top. The view is stored first because Push
    // attaches to it.
    Push(NewHoldingCamera(nullptr));
    SelectController(eCT_DEBUG, 0, -1);
}

void tCameraManager::Init()
{
    ReadSettings();
}

tBaseCameraController* tCameraManager::GetCameraController()
{
    if (!controllerList.IsEmpty())
        return bPList<tBaseCameraController>::ObjectOf(controllerList.GetHead());
    // The fallback is returned without being put on the list, so the stack still counts as empty.
    if (pEmergencyCameraController == nullptr)
        pEmergencyCameraController = new tEmergencyCameraController;
    return pEmergencyCameraController;
}

void tCameraManager::Push(tBaseCameraController* controller)
{
    controllerList.AddHead(controller);
    controller->AttachCameraToView(activeView);
}

void tCameraManager::Hold()
{
    // The argument is worked out before the push, so the copied view is that of the camera being
    // covered.
    Push(NewHoldingCamera(GetCameraController()));
}

// Replaces the top controller, or starts the stack when it is empty. The early returns leave the
// stack as it is. For eCT_GAMEPLAY a is a camera state, and for eCT_MAX it is the animation's name
// hash; b matters just for gameplay.
void tCameraManager::SelectController(eCameraControllerType type, int a, int b)
{
    if (type < eCT_EMERGENCY || type > eCT_AUTOREPLAY)
        return;
    if (type == eCT_GAMEPLAY && !IsCameraState(a))
        return;

    if ((type == eCT_GAMEPLAY || type == eCT_AUTOREPLAY) && AnimaticLoader::CurrentStreamWaitsForCamera())
        AnimaticLoader::CleanupAnimatic();

    tBaseCameraController* current = controllerList.IsEmpty() ? nullptr : GetCameraController();
    tBaseCameraController* made = nullptr;
    switch (type) {
    case eCT_EMERGENCY:
        made = NewHoldingCamera(current);
        break;
    case eCT_DEBUG:
        made = gDebugCameraController;
        break;
    case eCT_GAMEPLAY: {
        int state = a;
        int extra = b;
        if (state == cs_RESTORE_PREVIOUS) {
            // The debug camera is already on top, so there is nothing to restore.
            if (gameCamera == cs_DEBUG && current != nullptr && current == gDebugCameraController)
                return;
            state = gameCamera;
            extra = pTheGame != nullptr ? pTheGame->GetDefaultCamera() : 0;
            // A choice that names no camera (a damaged setting) keeps the
            // camera there is.
            if (!IsCameraState(state) || state == cs_RESTORE_PREVIOUS)
                return;
        } else {
            // An explicit choice is remembered here and is what a later cs_RESTORE_PREVIOUS
            // returns to.
            gameCamera = state;
        }
        // Both states use the one shared debug controller, so no new object is made.
        if (state == cs_DEBUG || state == cs_EXPERIMENTAL)
            made = gDebugCameraController;
        else
            made = new tGameplayCameraController(static_cast<eCameraState>(state), extra);
        break;
    }
    case eCT_MAX:
        made = new tMaxCameraController(a);
        break;
    case eCT_MAX_RANDOM: {
        tMaxCameraController* random = new tMaxCameraController;
        random->SelectRandomAnimaticCamera();
        made = random;
        break;
    }
    case eCT_MAX_SPLIT:
        made = new tMaxCameraControllerSplit;
        break;
    case eCT_REPLAY:
        made = new tReplayCameraController;
        break;
    case eCT_AUTOREPLAY:
        made = new tAutoReplayCameraController;
        break;
    default:
        return;
    }
    // Must come before the old controller is deleted, because its camera is the source of the
    // copy.
    if (PlaysNothing(made, type))
        CopyCameraView(static_cast<DadiMatrixCamera*>(made->arCamera), current);

    if (current != nullptr) {
        // When the debug camera is selected while it is on top, both pointers are the same object,
        // and it must survive to be pushed again.
        if (current != made && !IsKept(current))
            delete current;
        controllerList.RemoveHead();
    }
    Push(made);
}

void tCameraManager::FESelectController(eCameraControllerType, int state, int)
{
    // The type asked for is ignored and a gameplay camera is selected. cs_EXPERIMENTAL is turned
    // into cs_DEBUG first, so that is the choice remembered.
    SelectController(eCT_GAMEPLAY, state == cs_EXPERIMENTAL ? cs_DEBUG : state, -1);
}

void tCameraManager::PushCameraController()
{
    Hold();
}

void tCameraManager::PopCameraController()
{
    // The last controller is not popped, so a pop cannot empty the stack.
    if (controllerList.CountElements() < 2)
        return;
    tBaseCameraController* top = controllerList.RemoveHead();
    if (!IsKept(top))
        delete top;
    // The view still refers to the removed controller's camera and has to be given the one now on
    // top.
    GetCameraController()->AttachCameraToView(activeView);
}

void tCameraManager::FrontEndHack()
{
    Push(gDebugCameraController);
}

void tCameraManager::Shutdown()
{
    // The two kept controllers leave the list but stay alive for later use.
    while (!controllerList.IsEmpty()) {
        tBaseCameraController* top = controllerList.RemoveHead();
        if (!IsKept(top))
            delete top;
    }
}

bool tCameraManager::GetLookAtVector(bVector3& out)
{
    DadiCamera* camera = TopCamera();
    if (camera == nullptr)
        return false;
    const bMatrix4x4& m = *camera->GetWorldToCameraMatrix();
    // The third column of the world-to-camera matrix is the viewing axis in world coordinates. On
    // a false return the output is not written.
    out = bVector3(m.m13, m.m23, m.m33);
    return true;
}

bool tCameraManager::GetCameraPosition(bVector3& out)
{
    DadiCamera* camera = TopCamera();
    if (camera == nullptr)
        return false;
    camera->GetPosition(&out);
    return true;
}

namespace {

bool gCameraPackFailed = false;

void CameraPackFailed(unsigned param)
{
    // Recorded before the completion callback clears bLoading, so code that waits for that already
    // sees the failure.
    gCameraPackFailed = true;
    tCameraManager::CameraLoadingCompletionCB(param);
}

}  // namespace

void tCameraManager::BeginLoadingCameraAnimations()
{
    char name[64];
    bStrCat(name, CAM_FILE, CAM_EXTENSION);
    // Both flags are set before the request, since setting them afterwards could overwrite what a
    // callback had already reported.
    bLoading = 1;
    gCameraPackFailed = false;
    // A pack that cannot be read must not hold the start-up for ever: the
    // animated cameras then end as soon as they start.
    theInventory.LoadFileAsync(name, "maxcam", CameraLoadingCompletionCB, CameraPackFailed, 0, 0x10);
}

void tCameraManager::CameraLoadingCompletionCB(unsigned)
{
    bLoading = 0;
}

void tCameraManager::FinishLoadingCameraAnimations()
{
    // The game plays on without its pause and intro cameras. A pack whose
    // chunks were refused has been named by the chunk walk already.
    Inventory* group = theInventory.FindInventory("maxcam");
    if (group == nullptr || group->cameras.IsEmpty()) {
        char name[64];
        bStrCat(name, CAM_FILE, CAM_EXTENSION);
        // The failure flag is checked before the size, so an unreadable file is not reported as an
        // empty one.
        if (gCameraPackFailed)
            bReportDataError(name, "the file is missing or cannot be read; the pause and intro cameras are left out");
        else if (bFileSize(name) == 0)
            bReportDataError(name, "the file is empty; the pause and intro cameras are left out");
    }
    ReadSettings();
}

void tCameraManager::Update(tTask*, float, float dt)
{
    if (controllerList.IsEmpty())
        return;
    tBaseCameraController* top = GetCameraController();
    // Lets GetJoystickAngleRemapValue compute the heading from this controller's camera; until
    // then it answers with the last stored angle.
    top->bRemapAngleValid = 1;
    if (top->Think(dt) == 0)
        return;
    // The event says no more than that the camera is done; a recycled event
    // must not carry its last use's words.
    if (pEventManager != nullptr) {
        tEvent* done = pEventManager->MakeEvent(ET_CAMERA_DONE);
        done->Team = 0;
        done->SubType = 0;
        done->SubType2 = 0;
    }
    // The finished camera is still on top, so the holding camera copies its last image before it
    // is deleted, and the picture does not jump.
    SelectController(eCT_EMERGENCY, 0, -1);
}

// Temporary states lay a camera over the current one and leaving them takes it off. Pausing a game
// with one controller goes from depth 1 to 2 with Hold, stays at 2 as SelectController swaps in
// the pause camera, and returns to 1 with the pop on resuming. The first matching branch wins, so
// the special origins must stay ahead of the general cases.
void tCameraManager::OnNewState(int newState, int previousState)
{
    const bool toPause = newState == nTS_USERPAUSE || newState == nTS_INTERMISSION;
    const bool fromPause = previousState == nTS_USERPAUSE || previousState == nTS_INTERMISSION;
    if (toPause && (previousState == nTS_INGAME || previousState == nTS_AUTOREPLAY)) {
        const int kind = GameKind();
        gPreviousPauseCamera = kind;
        Hold();
        SelectController(eCT_MAX, static_cast<int>(bStringHash(gPauseCameras[kind])), -1);
    } else if (toPause && previousState == nTS_USERREPLAY) {
        // The replay was laid over the pause camera, so the pop brings that one back.
        PopCameraController();
    } else if (newState == nTS_INGAME && fromPause) {
        PopCameraController();
        const eCameraControllerType top = TopType();
        // Restoring builds the camera anew from gameCamera, so a value changed meanwhile takes
        // effect. During a fight, or with another type on top, the uncovered camera is left alone.
        if (!FightInProgress() && (top == eCT_GAMEPLAY || top == eCT_DEBUG))
            SelectController(eCT_GAMEPLAY, cs_RESTORE_PREVIOUS, -1);
    } else if (newState == nTS_INGAME && previousState == nTS_AUTOREPLAY) {
        const eCameraControllerType top = TopType();
        // The check keeps the pop from removing a gameplay camera that is already on top.
        if (top == eCT_AUTOREPLAY || top == eCT_REPLAY)
            PopCameraController();
    } else if (newState == nTS_USERREPLAY) {
        Hold();
        SelectController(eCT_REPLAY, 0, -1);
    } else if (newState == nTS_AUTOREPLAY && previousState == nTS_USERPAUSE) {
        // The automatic replay's camera is still beneath the pause camera, so it is uncovered and
        // not made again.
        PopCameraController();
    } else if (newState == nTS_AUTOREPLAY) {
        Hold();
        // Without a director the automatic camera is chosen.
        const bool cameraman = pARDirector != nullptr && pARDirector->mbIsBeCameraman;
        SelectController(cameraman ? eCT_REPLAY : eCT_AUTOREPLAY, 0, -1);
    }
}

int tCameraManager::EventHandler(void*, tEvent* event)
{
    switch (event->m_type) {
    case ET_NEW_STATE:
        OnNewState(event->SubType, event->SubType2);
        break;
    case ET_CAMERA_SELECT:
        SelectController(static_cast<eCameraControllerType>(event->SubType), event->d.TwoLongs[0],
                         event->d.TwoLongs[1]);
        break;
    case ET_CAMERA_ZOOM:
        nZoomLevel = event->SubType;
        // The cut is requested before the level is limited, so even a request that ends at the old
        // level makes the gameplay camera cut.
        if (TopType() == eCT_GAMEPLAY)
            static_cast<tGameplayCameraController*>(GetCameraController())->UseCutTransition();
        if (nZoomLevel < 0)
            nZoomLevel = 0;
        // Levels run from 0 to 4: a request for 7 becomes 4, and -1 has become 0 above.
        if (nZoomLevel > MAX_ZOOM_LEVEL)
            nZoomLevel = MAX_ZOOM_LEVEL;
        break;
    case ET_GOAL: {
        if (TopType() != eCT_GAMEPLAY)
            break;
        // Team 0 means the home side and other values the away side. The net to focus on then
        // follows from that side's m_nDirection, 1 picking pPositiveNet.
        const tTeam* scorer = event->Team != 0 ? pAway : pHome;
        if (scorer == nullptr)
            break;
        tNet* net = scorer->m_nDirection == 1 ? pPositiveNet : pNegativeNet;
        static_cast<tGameplayCameraController*>(GetCameraController())->SetFocusOnNet(net);
        break;
    }
    case ET_AIRCAM_CMD:
        // The director's commands go to the automatic-replay camera on top.
        if (TopType() == eCT_AUTOREPLAY)
            static_cast<tAutoReplayCameraController*>(GetCameraController())->EventHandler(event);
        break;
    default:
        break;
    }
    return 0;
}
