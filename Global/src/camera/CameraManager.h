// Decides which camera the match is seen through: a stack of camera
// controllers whose top one is thought every frame and films into the render
// view. Task-state changes (pause, replays, intermission), camera requests,
// the zoom setting and goals move the stack. All of it is class-static: the
// one instance that start-up makes exists only to run the constructor.
#pragma once

#include "bWare/inc/bList.h"
#include "bWare/inc/bVector.h"

class DadiView;
class tBaseCameraController;
class tDebugCameraController;
class tEmergencyCameraController;
class tEvent;
class tEventHandlerNode;
class tTask;

enum eCameraControllerType : int;

// The controller stack. It never owns a pointer node past the program's end:
// at exit the node pool may already be gone, so it only forgets its nodes.
class tCameraControllerStack : public bPList<tBaseCameraController> {
public:
    ~tCameraControllerStack() { HeadNode.Next = HeadNode.Prev = &HeadNode; }
};

class tCameraManager {
public:
    // The event handler (priority 10, every destination), the task
    // "cam manager update." (priority 10, every state), the kept holding and
    // debug cameras, and the camera choice and zoom from the settings.
    // Constructing again (a test's fresh start) empties the stack first and
    // makes the debug camera anew.
    tCameraManager();
    tCameraManager(const tCameraManager&) = delete;
    tCameraManager& operator=(const tCameraManager&) = delete;

    // The view the cameras film into: a holding camera over centre ice, at
    // once replaced by the debug camera.
    static void RegisterView(DadiView* view);
    // The game camera and zoom from the settings.
    static void Init();

    // The active controller. With the stack empty (before the view is
    // registered, or in code run without a manager) the kept holding camera
    // answers, so callers need no check.
    static tBaseCameraController* GetCameraController();
    // A new controller of that kind replaces the one on top. For
    // eCT_GAMEPLAY a is the camera state and b its extra data; for eCT_MAX a
    // is the animation's name hash. Kinds and states outside the known ones
    // change nothing.
    static void SelectController(eCameraControllerType type, int a, int b);
    // The front end's camera choice: the experimental one is the free debug
    // camera. type and extra are not used.
    static void FESelectController(eCameraControllerType type, int state, int extra);
    // A holding camera over the top one's view, for screens shown over the
    // match; PopCameraController takes it away again. A pop never empties
    // the stack.
    static void PushCameraController();
    static void PopCameraController();
    // The front end's camera after a match: the debug camera on top.
    static void FrontEndHack();
    // Deletes every controller but the kept ones; the stack is then empty.
    static void Shutdown();

    // The active camera's viewing direction in world space; false when there
    // is no camera to ask.
    static bool GetLookAtVector(bVector3& out);
    static bool GetCameraPosition(bVector3& out);

    // The camera-animation pack, read in the background into "maxcam".
    static void BeginLoadingCameraAnimations();
    static void CameraLoadingCompletionCB(unsigned param);
    static bool StatusCameraAnimationLoading() { return bLoading != 0; }
    static void FinishLoadingCameraAnimations();

    // The task: thinks the active controller; one that has finished is
    // reported with ET_CAMERA_DONE and a holding camera keeps its last view.
    static void Update(tTask* task, float time, float dt);
    static int EventHandler(void* object, tEvent* event);

    // Number of controllers on the stack.
    static int StackDepth() { return controllerList.CountElements(); }

    inline static tCameraControllerStack controllerList;
    inline static tEventHandlerNode* pEventHandler = nullptr;
    inline static tTask* UpdateTask = nullptr;
    inline static DadiView* activeView = nullptr;
    // The chosen gameplay camera (eCameraState) and zoom level 0..4.
    inline static int gameCamera = 0;
    inline static int nZoomLevel = 0;
    inline static unsigned char bLoading = 0;
    // Never on the stack, never deleted: the answer of an empty stack.
    inline static tEmergencyCameraController* pEmergencyCameraController = nullptr;

private:
    static void ReadSettings();
    static void Hold();
    static void Push(tBaseCameraController* controller);
    static void OnNewState(int newState, int previousState);
};

extern tCameraManager* pCameraManager;

// The one debug camera: pushed, replaced and popped like any controller,
// never deleted by the manager.
extern tDebugCameraController* gDebugCameraController;

// The pause camera of each kind of match (tGame::GetGameType), by name.
extern const char* const gPauseCameras[8];
extern int gNumPauseCameras;
// The kind whose pause camera was chosen last; nothing reads it.
extern int gPreviousPauseCamera;

// The camera-animation pack is CAM_FILE joined with CAM_EXTENSION.
extern const char* const CAM_FILE;
extern const char* const CAM_EXTENSION;
