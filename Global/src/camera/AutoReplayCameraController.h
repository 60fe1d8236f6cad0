// The camera of automatic replays and highlights. It has no will of its
// own: the director steers it with air-cam commands, and each frame it
// follows its target through the replay's recorded objects, moves by its
// kind, sizes the view and zooms.
#pragma once

#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/replay/ARDirector.h"

class tEvent;

enum eAirCamTargets {
    eCamTarget_Puck = 0,
    eCamTarget_Player = 1,
    eCamTarget_PlayerPair = 2,
    eCamTarget_Point = 3,
};

struct cFloatInterpolator {
    float mfMax = 0.0f;
    float mfCurrent = 0.0f;
    float mfTime = 0.0f;
    // Glides the current value toward the maximum over the time left.
    void Update(float dt);
};

struct cV3Interpolator {
    bVector3 mv3Max{0.0f, 0.0f, 0.0f};
    bVector3 mv3Current{0.0f, 0.0f, 0.0f};
    float mfTime = 0.0f;
    void Update(float dt);
};

struct sCameraZoom {
    unsigned char mbZoom = 0;
    float mfTime = 0.0f;
    float mfCurdist = 0.0f;
    float mfDestdist = 0.0f;
    void SetCameraPosition(const bVector3* target, const bVector3* unzoomed, bVector3* out, float dt);
};

struct sFieldOfView {
    cFloatInterpolator mAppDist;
    unsigned short maCurrentFOV = 0x4000;
};

struct cCameraTargetData {
    eAirCamTargets meTarget = eCamTarget_Puck;
    int mnTargetId = 0;
    int mnTargetId2 = 0;
    bVector3 mv3DesiredTarget{0.0f, 0.0f, 0.0f};
    bVector3 mv3CurrentTarget{0.0f, 0.0f, 0.0f};
    tCameraParameterBlock* pblock = nullptr;
    bVector3 mv3Seekspd{0.1f, 0.1f, 0.05f};
    bVector3 mv3Tolerance{0.003125f, 0.003125f, 0.003125f};
};

struct cRotatingCamera {
    bVector3 mCentre{0.0f, 0.0f, 0.0f};
    float mfHeight = 0.0f;
    float mfDistance = 0.0f;
    float mfTime = 0.0f;
    float mfRotDist = 0.0f;
    unsigned short mATtoC = 0;
};

struct cRailCamera {
    cV3Interpolator mRail;
};

struct cFollowCamera {
    bVector3 mv3FollowDist{0.0f, 0.0f, 0.0f};
    int mnTarget = -2;
};

struct cStaticCamera {
    bVector3 mv3Pos{0.0f, 0.0f, 0.0f};
};

struct cPuckCamera {
    bVector3 mv3PuckPos[3];
    int mnCurpt = -3;
    unsigned char mbCamcut = 0;
};

struct cSplineCamera {
    static constexpr int MAX_POINTS = 8;
    int mnNumpts = 0;
    int mnAddedpts = 0;
    int mnNumArcs = 0;
    int mnCurArc = 0;
    bVector3 mv3ControlPts[MAX_POINTS];
    bVector3 mv3Curpos{0.0f, 0.0f, 0.0f};
    float mfTime = 0.0f;
    float mfTotalTime = 0.0f;
    float mfTimePerArc = 0.0f;
    float mfArcTime = 0.0f;
    // Appends a control point; beyond the array it is ignored.
    void Add(const bVector3& p);
};

struct c2PlayerCamera {
    int mnPlayer1 = -1;
    int mnPlayer2 = -1;
    float mfHeight = 0.0f;
    float mfDist = 0.0f;
};

class tAutoReplayCameraController : public tBaseCameraController {
public:
    tAutoReplayCameraController();
    ~tAutoReplayCameraController() override;

    eCameraControllerType GetType() override { return eCT_AUTOREPLAY; }
    int Think(float dt) override;
    void EventHandler(tEvent* event);
    void HandleAirCamCmd(tEvent* event);

    eAirCamTargets UpdateTarget(float dt);
    eAirCamTargets FindObjectLoc(eAirCamTargets kind, int id, bVector3* out);
    static bool GetReplayPlayerPos(int uid, bVector3* out);

    int nTrackedObjectUID = -1;
    bVector3 v3UnzoomedCameraPosition{5.0f, 5.0f, 5.0f};
    bVector3 v3DesiredCameraPosition{5.0f, 5.0f, 5.0f};
    bVector3 v3ZoomedCameraPosition{5.0f, 5.0f, 5.0f};
    sCameraZoom mZoom;
    sFieldOfView mFov;
    eAirCamTypes meCamtype = eCamType_Static;
    cCameraTargetData Camtarget;
    cRotatingCamera Rotcam;
    cRailCamera Railcam;
    cFollowCamera Followcam;
    cStaticCamera Staticcam;
    cPuckCamera Puckcam;
    cSplineCamera Splinecam;
    c2PlayerCamera Twopcam;
    cAutoReplayUserCamera Usercam;

private:
    void SetCamera(tEvent* event);
    void ResetSplineTiming(float seconds);
    // The puck carrier when he is in the replay, else the puck; false with
    // no puck at all (the point then is (0, 5, 0)).
    static bool PuckOrCarrier(bVector3* out, int* uid);
};
