/*
 * Runs an orbiting replay camera around a smoothed target. Each Think reads the pad into changes
 * of orbit and target, applies them under the rink's limits, lets the parameter block ease
 * v3Target towards v3DesiredTarget, and places the camera at v3Target plus the orbit offset. While
 * the stick slides the marker nothing is tracked; on release the marker snaps to a near object,
 * which is then followed by its UID. Candidates live in a fixed store shared by the whole program
 * and go back to it before the target step ends. A separate task draws the marker through a raw
 * pointer to the controller.
 */
#include "Global/src/camera/ReplayCameraController.h"

#include <cmath>

#include "Global/src/effects/IndicatorSprites.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/replay/ARDirector.h"
#include "Global/src/replay/ReplayHandlers.h"
#include "Global/src/replay/ReplayInterface.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bMath.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/src/render/PostRender.h"
#include "psx2/src/texture/tTextureManager.h"

int tReplayCameraController::nReplayPadIndex = 0;
// Same numbers as kStartOrbit, so the first taken camera starts like a user replay; change both
// together. Angles are 16-bit, 65536 to a turn: 49152 is three quarters of a turn, and 8000 is
// about 44 degrees of elevation.
tSphericalVector tReplayCameraController::prevsv = {49152, 8000, 8.0f};
const char* tReplayCameraController::pIRTargetName = "irtarget";
DadiTexture* tReplayCameraController::pIRTargetTexture = nullptr;

namespace {

// Looking along +y from behind the target, a little above the ice.
constexpr tSphericalVector kStartOrbit = {49152, 8000, 8.0f};
constexpr float kSeekSpeed = 0.2f;
constexpr float kSeekTolerance = 0.003125f;
constexpr int kIconTaskPriority = 37;

constexpr float kZoomSpeed = 4.0f;            // metres a second
// A stick pushed fully over reads about 0.5, so the real top rate is about 8750 units, or 48
// degrees, a second.
constexpr float kTurnRate = 17500.0f;         // angle units a second, per unit of stick
constexpr float kTurnDeadZone = 0.1f;
constexpr float kMarkerDeadZone = 0.15f;
constexpr float kMarkerSpeed = 12.0f;         // metres a second, per unit of stick
constexpr float kSnapDistance = 0.35f;

constexpr float kTargetBoardClearance = 0.7f;
constexpr float kCameraBoardClearance = 0.1f;
constexpr float kMinTargetHeight = 0.2f;
constexpr float kMaxTargetHeight = 30.0f;
constexpr float kMaxDistance = 12.0f;
// Close to the ice the camera keeps its distance, so that a puck lying
// there is never filmed from underneath the players.
constexpr float kLowTargetHeight = 1.0f;
constexpr float kMinDistanceLow = 5.0f;
constexpr float kMinDistance = 1.2f;
// Last floor for the distance once the height rule has shortened it, which may take it below
// kMinDistance. It keeps the orbit from collapsing onto the target.
constexpr float kMinRho = 0.01f;
// A quarter turn is 16384, so this stops about two degrees short of straight overhead, where the
// line of sight would have no horizontal direction left.
constexpr int kMaxElevation = 16000;
constexpr int kMinElevationLow = 3000;
constexpr int kMinElevation = 2500;
constexpr float kMinCameraHeight = 0.15f;
constexpr float kFloorHeight = 0.1f;
constexpr unsigned short kFieldOfView = 0x4000;

constexpr float kIconHeight = 0.001f;
constexpr float kIconHalfSize = 1.0f;
constexpr unsigned int kIconColour = 0xff00ff00u;

tReplayTarget gTargetStore[tReplayTarget::MAX_TARGETS];
// Runs parallel to gTargetStore: entry i tells whether target i is in use.
bool gTargetTaken[tReplayTarget::MAX_TARGETS];

tDrawablePuck* ReplayPuck()
{
    auto* handler = static_cast<tPuckReplayHandler*>(pPuckReplayHandler);
    return handler != nullptr ? handler->Puck[0] : nullptr;
}

bVector3 PositionOf(const tDrawablePuck& puck)
{
    return bVector3(puck.WorldMatrix.m41, puck.WorldMatrix.m42, puck.WorldMatrix.m43);
}

bool CameramanMode()
{
    return pARDirector != nullptr && pARDirector->mbIsBeCameraman;
}

// The pad that steers the camera, or null when none is plugged in.
tGlobalPad* ControllingPad()
{
    // The source is chosen anew on each call, so control passes to the other pad as soon as the
    // cameraman flag changes. An index of -1 fails the range check below and means no pad.
    const int index = CameramanMode() ? pARDirector->mnCameramanPadId : tReplayCameraController::nReplayPadIndex;
    if (pPadManager == nullptr || index < 0 || index >= tGlobalPadManager::NUM_PADS)
        return nullptr;
    tGlobalPad* pad = pPadManager->m_aPads[index];
    return pad != nullptr && pad->IsConnected() ? pad : nullptr;
}

// A stick byte as -0.5 .. 0.5.
float StickValue(int reading) { return static_cast<float>(reading) / 256.0f - 0.5f; }

// Values beyond the zone pass unscaled, so output jumps from 0 straight to the threshold. With a
// zone of 0.1, a reading of 103 gives -0.098 and becomes 0, while 100 gives -0.109 and passes.
float DeadZone(float v, float zone) { return std::fabs(v) < zone ? 0.0f : v; }

// Moves a point back inside the boards when it is closer to them than the
// clearance.
void KeepInsideBoards(bVector3& point, float clearance)
{
    const int zone = tCollisionEngine::CalculateCollisionZone(point, tCollisionEngine::BOARD_ZONE_PROBE_RADIUS);
    if (zone == tCollisionEngine::OPEN_ICE_ZONE)
        return;
    bVector3 normal(0.0f, 0.0f, 0.0f);
    // A negative result is the depth by which the point breaks the clearance. Subtracting normal
    // times d then moves it along the normal: with normal (1, 0) and d = -0.2, x grows by 0.2.
    // Height is left alone.
    const float d = tCollisionEngine::CalculateBoardContactInformation(normal, point, zone, clearance);
    if (d < 0.0f) {
        point.x -= normal.x * d;
        point.y -= normal.y * d;
    }
}

bVector3 OrbitOffset(tSphericalVector orbit)
{
    bVector3 offset(0.0f, 0.0f, 0.0f);
    SphericalToRectangular(&offset, orbit);
    return offset;
}

const tReplayTarget* FindTarget(bList& list, int uid)
{
    for (bNode* n = list.GetHead(); n != list.EndOfList(); n = n->GetNext()) {
        const auto* t = static_cast<const tReplayTarget*>(n);
        if (t->nUID == uid)
            return t;
    }
    return nullptr;
}

// The candidate whose place on the ice is nearest the marker, the first of
// equals winning, when it is close enough to snap to.
const tReplayTarget* NearestTarget(bList& list, const bVector3& marker)
{
    const tReplayTarget* best = nullptr;
    // Starting from the squared snap distance, 0.1225, makes one comparison do both jobs: offsets
    // of (0.3, 0.1) give 0.10 and qualify, (0.3, 0.2) give 0.13 and do not. The result is null
    // when nothing is in range.
    float bestSq = kSnapDistance * kSnapDistance;
    for (bNode* n = list.GetHead(); n != list.EndOfList(); n = n->GetNext()) {
        const auto* t = static_cast<const tReplayTarget*>(n);
        const float dx = t->v3SeekToPoint[0].x - marker.x;
        const float dy = t->v3SeekToPoint[0].y - marker.y;
        const float sq = dx * dx + dy * dy;
        if (sq < bestSq) {
            bestSq = sq;
            best = t;
        }
    }
    return best;
}

}  // namespace

tReplayTarget* tReplayTarget::Take()
{
    for (int i = 0; i < MAX_TARGETS; ++i) {
        if (!gTargetTaken[i]) {
            gTargetTaken[i] = true;
            tReplayTarget* t = &gTargetStore[i];
            // Only the UID and the count are reset; the point arrays still hold what the previous
            // user wrote, so whoever takes a target must fill the points it offers.
            t->nUID = -1;
            t->nNumTargets = 0;
            return t;
        }
    }
    return nullptr;
}

void tReplayTarget::Release()
{
    // A target that was never linked, or is already unlinked, carries a marker in Next instead of
    // a neighbour, and Remove must not run on it.
    if (Next != Marker(MARKER_CONSTRUCTED) && Next != Marker(MARKER_UNLINKED))
        Remove();
    // The slot is found by pointer distance, so this works only for targets that came from Take.
    gTargetTaken[this - gTargetStore] = false;
}

void tReplayTarget::ReleaseAll(bList* list)
{
    // The loop ends because Release unlinks the head each time.
    while (!list->IsEmpty())
        static_cast<tReplayTarget*>(list->GetHead())->Release();
}

tReplayCameraController::tReplayCameraController()
{
    arCamera = new DadiBlinnMode2Camera();
    // A taken camera resumes the orbit its predecessor saved in Think; a user replay starts
    // afresh.
    sv = CameramanMode() ? prevsv : kStartOrbit;

    bForcePuckTarget = 1;
    // When there is no puck yet, bForcePuckTarget stays set and the target step of Think tries
    // again.
    TargetPuck();

    v3TargetSeekSpeed = bVector3(kSeekSpeed, kSeekSpeed, kSeekSpeed);
    v3TargetSeekSpeed.pad = kSeekSpeed;
    v3TargetSeekTolerance = bVector3(kSeekTolerance, kSeekTolerance, kSeekTolerance);
    v3TargetSeekTolerance.pad = kSeekTolerance;
    // The block works on these members through their addresses, so they must outlive it. Its count
    // of 4 takes in pad after x, y and z, which is why the pads above are set too.
    pblock = new tCameraParameterBlock(&v3Target.x, &v3DesiredTarget.x, &v3TargetSeekSpeed.x,
                                       &v3TargetSeekTolerance.x, 4);
    pblock->bCutTransition = 1;

    pIRTargetTexture = tTextureManager::GetTexture(pIRTargetName);
    if (pTaskManager != nullptr) {
        DrawTargetIconTask =
            pTaskManager->CreateTask(RenderTargetIcon, "Replay target icon", kIconTaskPriority, nTS_USERREPLAY);
        if (DrawTargetIconTask != nullptr)
            DrawTargetIconTask->lTaskParameter[0] = reinterpret_cast<uintptr_t>(this);
    }
}

tReplayCameraController::~tReplayCameraController()
{
    // The store outlives this object, so targets still listed must be returned. The icon task must
    // go as well, since it holds a raw pointer to this controller.
    tReplayTarget::ReleaseAll(&TargetList);
    if (DrawTargetIconTask != nullptr && pTaskManager != nullptr)
        pTaskManager->DeleteTask(DrawTargetIconTask);
    delete pblock;
    delete arCamera;
    // arCamera is inherited, so the base part still exists after this body and finds null instead
    // of a freed pointer.
    arCamera = nullptr;
}

DadiBlinnMode2Camera* tReplayCameraController::BlinnCamera()
{
    // The cast is unchecked and holds because the constructor creates exactly this type; put
    // another camera in arCamera and this breaks.
    return static_cast<DadiBlinnMode2Camera*>(arCamera);
}

bool tReplayCameraController::TargetPuck()
{
    tDrawablePuck* puck = ReplayPuck();
    if (puck == nullptr)
        return false;
    // Success moves the desired target at once and asks for a snap; failure leaves every field
    // untouched, the force flag included.
    v3DesiredTarget = PositionOf(*puck);
    v3TargetIconLocation = bVector3(v3DesiredTarget.x, v3DesiredTarget.y, 0.0f);
    nTrackedObjectUID = static_cast<int>(puck->uReplayUID);
    TargetSearchState = eTSS_AUTOSEARCH;
    bForcePuckTarget = 0;
    return true;
}

int tReplayCameraController::Think(float dt)
{
    float dRho = 0.0f;
    unsigned short dPhi = 0;
    unsigned short dTheta = 0;
    bVector3 delta(0.0f, 0.0f, 0.0f);
    GetDesiredCameraPosition(&dRho, &dPhi, &dTheta, dt);
    GetDesiredCameraTarget(delta, dt);
    ApplyCameraParametersWithConstraints(dRho, dPhi, dTheta, delta);
    // Easing comes after the constraints, so it heads for a target already inside the rink, and
    // before the position is worked out, so the camera hangs on this frame's v3Target.
    pblock->Update(dt);

    const bVector3 offset = OrbitOffset(sv);
    bVector3 position(v3Target.x + offset.x, v3Target.y + offset.y, v3Target.z + offset.z);
    if (position.z < kFloorHeight)
        position.z = kFloorHeight;

    // The camera stands where the constraints put it, looking at the target
    // from that distance.
    const bVector3 sight(v3Target.x - position.x, v3Target.y - position.y, v3Target.z - position.z);
    // Equals sv.rho up to rounding unless the floor clamp lifted the camera, hence measured again.
    const float distance = std::sqrt(sight.x * sight.x + sight.y * sight.y + sight.z * sight.z);
    arCamera->SetFOV(kFieldOfView, kFieldOfView);
    BlinnCamera()->UpdateA(v3Target, sight, bVector2(0.0f, 0.0f), distance);

    if (CameramanMode())
        prevsv = sv;
    return 0;
}

void tReplayCameraController::GetDesiredCameraPosition(float* dRho, unsigned short* dPhi, unsigned short* dTheta,
                                                       float dt)
{
    *dRho = 0.0f;
    *dPhi = 0;
    *dTheta = 0;
    tGlobalPad* pad = ControllingPad();
    if (pad == nullptr)
        return;
    // Zooming in wins when both buttons are held.
    if (pad->IsPressed(PAD_REPLAY_ZOOM_IN, 1))
        *dRho = -kZoomSpeed * dt;
    else if (pad->IsPressed(PAD_REPLAY_ZOOM_OUT, 1))
        *dRho = kZoomSpeed * dt;
    const float x = DeadZone(StickValue(pad->Analog2x()), kTurnDeadZone);
    // Readings below 128 turn positive here and raise the camera. Steps are stored modulo 65536:
    // -100 becomes 65436, which adds like -100 and reads back as -100 once cast to short.
    const float y = DeadZone(-StickValue(pad->Analog2y()), kTurnDeadZone);
    *dPhi = static_cast<unsigned short>(static_cast<int>(x * kTurnRate * dt));
    *dTheta = static_cast<unsigned short>(static_cast<int>(y * kTurnRate * dt));
}

void tReplayCameraController::GetDesiredCameraTarget(bVector3& delta, float dt)
{
    delta = bVector3(0.0f, 0.0f, 0.0f);
    const bool cameraman = CameramanMode();
    if (cameraman) {
        // Set on each call, so a cameraman is brought back to the puck every frame and the marker
        // stick has no effect.
        bForcePuckTarget = 1;
        pARDirector->mbIsCamermanLockedToPuck = 0;
    }

    float x = 0.0f;
    float y = 0.0f;
    if (tGlobalPad* pad = ControllingPad()) {
        // The stick moves the marker as seen from the camera: up is away.
        const bVector2 stick(StickValue(pad->Analog1x()), -StickValue(pad->Analog1y()));
        bPolar polar{0.0f, 0};
        bToPolar(&polar, &stick);
        polar.a = static_cast<unsigned short>(polar.a + GetJoystickAngleRemapValue());
        // The dead zone acts on each rink axis after the turn. A push of 0.2 along one axis
        // passes, but at 45 degrees it splits into 0.14 and 0.14, and both drop to 0.
        x = DeadZone(polar.r * bCos(polar.a), kMarkerDeadZone);
        y = DeadZone(polar.r * bSin(polar.a), kMarkerDeadZone);
    }

    if ((x != 0.0f || y != 0.0f) && !cameraman) {
        // The z part cancels the target's height; the constraints then lift it to
        // kMinTargetHeight. Leaving early is fine for the list, which has not been filled yet.
        delta = bVector3(kMarkerSpeed * x * dt, kMarkerSpeed * y * dt, -v3DesiredTarget.z);
        v3TargetIconLocation.x += delta.x;
        v3TargetIconLocation.y += delta.y;
        nTrackedObjectUID = -1;
        TargetSearchState = eTSS_MANUALSEARCH;
        return;
    }

    // Releasing the stick gives exactly one snapping pass; any other state falls back to following
    // the UID. TargetPuck, called below, can set the snap again, so this line has to come first.
    TargetSearchState = TargetSearchState == eTSS_MANUALSEARCH ? eTSS_AUTOSEARCH : eTSS_NOSEARCH;
    tReplayInterface::GetCameraTargets(&TargetList);
    if (bForcePuckTarget)
        TargetPuck();

    if (!TargetList.IsEmpty()) {
        const tReplayTarget* chosen = nullptr;
        if (TargetSearchState == eTSS_AUTOSEARCH) {
            chosen = NearestTarget(TargetList, v3TargetIconLocation);
            TargetSearchState = eTSS_NOSEARCH;
        } else {
            chosen = FindTarget(TargetList, nTrackedObjectUID);
        }
        if (chosen != nullptr) {
            const bVector3& look = chosen->v3LookAtPoint[0];
            // Added to the desired target, this difference lands exactly on the look point before
            // limits apply. With no match, delta stays zero and the camera keeps its place.
            delta = bVector3(look.x - v3DesiredTarget.x, look.y - v3DesiredTarget.y, look.z - v3DesiredTarget.z);
            v3TargetIconLocation = chosen->v3SeekToPoint[0];
            nTrackedObjectUID = chosen->nUID;
        } else {
            nTrackedObjectUID = -1;
        }
    }
    // chosen and look point into the store, so release must wait until they have been read.
    tReplayTarget::ReleaseAll(&TargetList);
}

void tReplayCameraController::ApplyCameraParametersWithConstraints(float dRho, unsigned short dPhi,
                                                                   unsigned short dTheta, const bVector3& delta)
{
    v3DesiredTarget.x += delta.x;
    v3DesiredTarget.y += delta.y;
    v3DesiredTarget.z += delta.z;
    KeepInsideBoards(v3DesiredTarget, kTargetBoardClearance);
    KeepInsideBoards(v3TargetIconLocation, kTargetBoardClearance);
    if (v3DesiredTarget.z < kMinTargetHeight)
        v3DesiredTarget.z = kMinTargetHeight;
    else if (v3DesiredTarget.z > kMaxTargetHeight)
        v3DesiredTarget.z = kMaxTargetHeight;

    // Decided after the height clamp. When the target sinks below 1, a camera 2 away is pushed out
    // to 5.
    const bool low = v3DesiredTarget.z < kLowTargetHeight;
    tSphericalVector orbit = sv;
    orbit.rho += dRho;
    if (orbit.rho > kMaxDistance)
        orbit.rho = kMaxDistance;
    const float nearest = low ? kMinDistanceLow : kMinDistance;
    if (orbit.rho < nearest)
        orbit.rho = nearest;
    orbit.phi = static_cast<unsigned short>(orbit.phi + dPhi);

    const int change = static_cast<short>(dTheta);
    const int raised = static_cast<short>(static_cast<unsigned short>(orbit.theta + dTheta));
    // Each limit blocks only steps towards it, so an orbit beyond one can still come back. A
    // blocked step is dropped, not cut short: 15950 plus 145 stays at 15950.
    if ((change > 0 && raised < kMaxElevation) || (change < 0 && raised > (low ? kMinElevationLow : kMinElevation)))
        orbit.theta = static_cast<unsigned short>(raised);

    const float s = bSin(orbit.theta);
    // The target is at least 0.2 high, so this happens only when the sine is negative. Solving for
    // the distance, a height of 0.5 and a sine of -0.25 give (0.15 - 0.5) / -0.25 = 1.4.
    if (s != 0.0f && v3DesiredTarget.z + orbit.rho * s < kMinCameraHeight) {
        orbit.rho = (kMinCameraHeight - v3DesiredTarget.z) / s;
        if (orbit.rho < kMinRho)
            orbit.rho = kMinRho;
    }

    // Near the boards the camera rises until its horizontal reach stays
    // inside them.
    const bVector3 offset = OrbitOffset(orbit);
    // Tests the smoothed target, which the camera really hangs on, as the last update left it.
    const bVector3 position(v3Target.x + offset.x, v3Target.y + offset.y, v3Target.z + offset.z);
    const int zone = tCollisionEngine::CalculateCollisionZone(position, tCollisionEngine::BOARD_ZONE_PROBE_RADIUS);
    if (zone != tCollisionEngine::OPEN_ICE_ZONE) {
        bVector3 normal(0.0f, 0.0f, 0.0f);
        const float clearance =
            tCollisionEngine::CalculateBoardContactInformation(normal, position, zone, kCameraBoardClearance);
        if (clearance < 0.0f) {
            const float h = std::sqrt(offset.x * offset.x + offset.y * offset.y) + clearance;
            const float rhoSq = orbit.rho * orbit.rho;
            if (rhoSq > h * h) {
                // The distance is kept and only its split changes: with rho 5, reach 4 and
                // clearance -1, h is 3, the rise is 4 and theta is about 53 degrees. The test
                // above keeps the root real.
                unsigned short theta = bATan(h, std::sqrt(rhoSq - h * h));
                if (theta > kMaxElevation)
                    theta = kMaxElevation;
                orbit.theta = theta;
            }
        }
    }
    sv = orbit;
}

void tReplayCameraController::RenderTargetIcon(tTask* task, float, float)
{
    if (task == nullptr || pPostR == nullptr || nScreenShotMode != SSM_NONE)
        return;
    // The constructor stored its this pointer in the parameter, as a static task function has no
    // object of its own.
    const auto* camera = reinterpret_cast<const tReplayCameraController*>(task->lTaskParameter[0]);
    if (camera == nullptr)
        return;
    const float x = camera->v3TargetIconLocation.x;
    const float y = camera->v3TargetIconLocation.y;
    // Corners run round a square of side 2 in step with UV0 to UV3; reordering one set alone would
    // twist the texture.
    bVector3 c0(x - kIconHalfSize, y + kIconHalfSize, kIconHeight);
    bVector3 c1(x + kIconHalfSize, y + kIconHalfSize, kIconHeight);
    bVector3 c2(x + kIconHalfSize, y - kIconHalfSize, kIconHeight);
    bVector3 c3(x - kIconHalfSize, y - kIconHalfSize, kIconHeight);
    pPostR->setTexture(pIRTargetTexture);
    pPostR->addRectangle(&c0, &c1, &c2, &c3, &UV0, &UV1, &UV2, &UV3, kIconColour, 1);
}
