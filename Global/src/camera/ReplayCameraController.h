// The user replay's camera: it orbits a target at a distance chosen from the
// pad, while a marker on the ice, slid with a stick, picks the recorded
// object it follows. Also the camera of an automatic replay whose camera a
// player has taken.
#pragma once

#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/physics/Pmath.h"
#include "bWare/inc/bList.h"

class DadiBlinnMode2Camera;
class DadiTexture;
class tCameraParameterBlock;
class tTask;

// One object the replay camera may follow, offered by a replay handler.
// Targets come from a small fixed store, so that collecting them every
// frame allocates nothing.
class tReplayTarget : public bNode {
public:
    static constexpr int MAX_POINTS = 8;
    // Every replay person and both pucks, with room to spare.
    static constexpr int MAX_TARGETS = 32;

    // A free target with no points, or null when the store is used up.
    static tReplayTarget* Take();
    // Unlinks the target and returns it to the store.
    void Release();
    // Unlinks and releases every target of the list.
    static void ReleaseAll(bList* list);

    int nUID = -1;
    int nNumTargets = 0;
    bVector3 v3LookAtPoint[MAX_POINTS];
    bVector3 v3SeekToPoint[MAX_POINTS];
};

enum eTargetSearchState : int {
    eTSS_MANUALSEARCH = 0,  // the player is moving the marker
    eTSS_AUTOSEARCH = 1,    // snap the marker to the nearest object this frame
    eTSS_NOSEARCH = 2,      // keep following nTrackedObjectUID
};

class tReplayCameraController : public tBaseCameraController {
public:
    tReplayCameraController();
    ~tReplayCameraController() override;

    eCameraControllerType GetType() override { return eCT_REPLAY; }
    int Think(float dt) override;

    // The steps of Think: the pad's changes to the orbit and to the target,
    // then the new orbit and target kept inside the rink.
    void GetDesiredCameraPosition(float* dRho, unsigned short* dPhi, unsigned short* dTheta, float dt);
    void GetDesiredCameraTarget(bVector3& delta, float dt);
    void ApplyCameraParametersWithConstraints(float dRho, unsigned short dPhi, unsigned short dTheta,
                                              const bVector3& delta);

    static void RenderTargetIcon(tTask* task, float time, float dt);

    DadiBlinnMode2Camera* BlinnCamera();

    // The parameter block eases all four floats of the target, pad included.
    bVector3 v3Target{0.0f, 0.0f, 0.0f};  // smoothed
    bVector3 v3DesiredTarget{0.0f, 0.0f, 0.0f};
    bVector3 v3TargetSeekSpeed{0.0f, 0.0f, 0.0f};
    bVector3 v3TargetSeekTolerance{0.0f, 0.0f, 0.0f};
    tCameraParameterBlock* pblock = nullptr;
    bVector3 v3TargetIconLocation{0.0f, 0.0f, 0.0f};  // the marker, on the ice
    tTask* DrawTargetIconTask = nullptr;
    tSphericalVector sv;  // the camera's offset from the target
    bList TargetList;     // kept empty
    int nTrackedObjectUID = -1;
    eTargetSearchState TargetSearchState = eTSS_NOSEARCH;
    unsigned char bForcePuckTarget = 0;

    // The pad that drives the user replay; the pause menu sets it, -1 none.
    static int nReplayPadIndex;
    // The last orbit of a taken automatic-replay camera, where the next one
    // starts.
    static tSphericalVector prevsv;
    static const char* pIRTargetName;
    static DadiTexture* pIRTargetTexture;

private:
    // Targets the puck when the puck handler has one; false otherwise.
    bool TargetPuck();
};
