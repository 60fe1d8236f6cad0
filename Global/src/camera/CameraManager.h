// Owns the cameras: the match's controllers, the holding camera and the
// debug camera, and the view they draw into.
#pragma once

class DadiView;
class tBaseCameraController;
class tEvent;
class tEventHandlerNode;
class tTask;

enum eCameraControllerType : int;

class tCameraManager {
public:
    // Event handler, the task "cam manager update." and the holding and debug
    // cameras; stores itself in pCameraManager.
    tCameraManager();
    tCameraManager(const tCameraManager&) = delete;
    tCameraManager& operator=(const tCameraManager&) = delete;

    void RegisterView(DadiView* view) { m_pView = view; }
    // The game camera and zoom from the settings.
    void Init();
    // Destroys the match's controllers.
    void Shutdown();
    // A new controller of that kind replaces the one on top. Until the
    // controllers are built the view stays where it is.
    void SelectController(eCameraControllerType type, int a, int b);
    // The debug camera becomes the active one for the front end.
    void FrontEndHack();

    void BeginLoadingCameraAnimations();
    bool StatusCameraAnimationLoading() const { return m_bLoadingAnimations; }
    void FinishLoadingCameraAnimations();

    static void Update(tTask* task, float time, float dt);
    static int EventHandler(tEvent* event);

    enum eActiveCamera { CAM_HOLDING = 0, CAM_GAME = 1, CAM_DEBUG = 2 };

    // The controller on top, which the pad's stick directions follow. Before
    // any controller exists a fixed one answers, so callers need no check.
    static tBaseCameraController* GetCameraController();
    inline static tBaseCameraController* spTopController = nullptr;

    // The chosen gameplay camera (eCameraState) and zoom level 0..4.
    inline static int gameCamera = 0;
    inline static int nZoomLevel = 0;

    DadiView* m_pView = nullptr;
    tEventHandlerNode* m_pEventHandler = nullptr;
    tTask* m_pTask = nullptr;
    int m_eActive = CAM_HOLDING;
    int m_nNumGameControllers = 0;
    bool m_bLoadingAnimations = false;
    bool m_bAnimationsRequested = false;
    bool m_bAnimationsLoaded = false;
};

extern tCameraManager* pCameraManager;
