/*
 * Turns air-cam command events into a camera position, a look-at point and a field of view for
 * automatic replays. Commands only change state: HandleAirCamCmd sets target, view width and zoom,
 * and SetCamera loads the data of one camera kind. Think then works in a fixed order: it finds and
 * smooths the target, moves v3DesiredCameraPosition by the current kind, sizes the view, applies
 * the zoom and hands the result to the render camera. v3DesiredCameraPosition persists between
 * commands, so a new kind can start from where the last one left the camera.
 */
#include "Global/src/camera/AutoReplayCameraController.h"

#include <algorithm>
#include <cmath>

#include "Global/src/ai/player.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "Global/src/replay/ReplayHandlers.h"
#include "bWare/inc/bMath.h"
#include "psx2/dadi/inc/DadiCamera.h"

namespace {

// One metre inside the boards, and no higher than 5 m.
constexpr float TARGET_X = 10.658f;
constexpr float TARGET_Y = 26.432f;
constexpr float TARGET_Z = 5.0f;
// The distance used to size the view is held between these two. At distance 0 the angle would open
// to half a turn.
constexpr float MIN_VIEW_DIST = 2.0f;
constexpr float MAX_VIEW_DIST = 32.0f;
constexpr float PUCKCAM_MIN_Z = 0.5f;
// Written as the position when the puck or a player is not in the replay, so callers that ignore
// the returned false still get a defined point.
const bVector3 NOWHERE(0.0f, 5.0f, 0.0f);

float Dist(const bVector3& a, const bVector3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bVector3 Lerp(const bVector3& a, const bVector3& b, float f)
{
    return bVector3(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f);
}

float CatmullRom(float p0, float p1, float p2, float p3, float t)
{
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

tDrawablePuck* ReplayPuck()
{
    tPuckReplayHandler* h = static_cast<tPuckReplayHandler*>(pPuckReplayHandler);
    if (h == nullptr || h->Puck[0] == nullptr)
        return nullptr;
    return h->Puck[0];
}

// Leaves *out untouched on failure. UpdateTarget relies on this: a player who drops out of the
// replay leaves the target at his last position.
bool BipedPos(int uid, bVector3* out)
{
    const tDrawableBiped* b = tBipedReplayHandler::GetReplayBipedFromUID(uid);
    if (b == nullptr)
        return false;
    *out = b->GetJointCentre(eBJI_Spine2);
    return true;
}

bVector3 PuckAt(const tDrawablePuck& p)
{
    return bVector3(p.WorldMatrix.m41, p.WorldMatrix.m42, p.WorldMatrix.m43);
}

}  // namespace

// The step is dt's share of the time left, which makes the glide even. From 0 to 10 with 1 s left
// and dt 0.25, the first step is 2.5 and the next is a third of 7.5, again 2.5. A step longer than
// the time left lands on mfMax, and with no time left nothing changes.
void cFloatInterpolator::Update(float dt)
{
    if (mfTime <= 0.0f)
        return;
    const float f = dt / mfTime;
    mfTime -= dt;
    if (f > 1.0f)
        mfCurrent = mfMax;
    else if (f >= 0.0f)
        mfCurrent += (mfMax - mfCurrent) * f;
}

// The three axes share one fraction, so the point travels in a straight line at an even pace.
void cV3Interpolator::Update(float dt)
{
    if (mfTime <= 0.0f)
        return;
    const float f = dt / mfTime;
    mfTime -= dt;
    if (f > 1.0f)
        mv3Current = mv3Max;
    else if (f >= 0.0f)
        mv3Current = Lerp(mv3Current, mv3Max, f);
}

// Keeps the direction from the target to the unzoomed camera and replaces the distance with
// mfCurdist, so a zoomed camera still follows the movement of its kind.
void sCameraZoom::SetCameraPosition(const bVector3* target, const bVector3* unzoomed, bVector3* out, float dt)
{
    if (!mbZoom) {
        *out = *unzoomed;
        return;
    }
    // The remaining gap shrinks by time left after the step over time left before it. With 2 s
    // left, dt 0.5 and a gap of 10, the gap becomes 7.5, then 5.
    const float before = mfTime;
    if (dt <= mfTime && before > 0.0f) {
        mfTime -= dt;
        mfCurdist = mfDestdist + (mfTime / before) * (mfCurdist - mfDestdist);
    } else {
        // Once the time is used up the distance rests at its destination, and the zoom stays there
        // until it is switched off.
        mfTime = 0.0f;
        mfCurdist = mfDestdist;
    }
    const float dx = unzoomed->x - target->x, dy = unzoomed->y - target->y, dz = unzoomed->z - target->z;
    const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A camera exactly on its target has no direction to scale, and the division below would be by
    // zero.
    if (len <= 0.0f) {
        *out = *unzoomed;
        return;
    }
    const float k = mfCurdist / len;
    *out = bVector3(target->x + dx * k, target->y + dy * k, target->z + dz * k);
}

void cSplineCamera::Add(const bVector3& p)
{
    // mnAddedpts counts the points received, while mnNumpts holds the number the command
    // announced, from which the timing is worked out.
    if (mnAddedpts < 0 || mnAddedpts >= MAX_POINTS)
        return;
    mv3ControlPts[mnAddedpts++] = p;
}

tAutoReplayCameraController::tAutoReplayCameraController()
{
    arCamera = new DadiBlinnMode3Camera;
    // The block treats each vector as an array of three floats starting at x, so x, y and z must
    // stay adjacent. It keeps pointers into Camtarget, which ties it to this object's address.
    Camtarget.pblock = new tCameraParameterBlock(&Camtarget.mv3CurrentTarget.x, &Camtarget.mv3DesiredTarget.x,
                                                 &Camtarget.mv3Seekspd.x, &Camtarget.mv3Tolerance.x, 3);
    // The first update then jumps to the target instead of sweeping over from the origin.
    Camtarget.pblock->bCutTransition = 1;
    // A negative value means that no half-width is set, and Think uses its fixed field of view.
    mFov.mAppDist.mfCurrent = mFov.mAppDist.mfMax = -1.0f;
    mFov.mAppDist.mfTime = 0.0f;
    for (bVector3& p : Puckcam.mv3PuckPos)
        p = bVector3(0.0f, 0.0f, 0.0f);
    for (bVector3& p : Splinecam.mv3ControlPts)
        p = bVector3(0.0f, 0.0f, 0.0f);
}

tAutoReplayCameraController::~tAutoReplayCameraController()
{
    // This frees the block and its bookkeeping arrays; the four vectors it points at are members
    // of Camtarget.
    delete Camtarget.pblock;
    delete arCamera;
    arCamera = nullptr;
}

void tAutoReplayCameraController::EventHandler(tEvent* event)
{
    if (event != nullptr && event->m_type == ET_AIRCAM_CMD)
        HandleAirCamCmd(event);
}

// Must run after mnNumpts is set. An arc needs four neighbouring points, so n points make n - 3
// arcs: 8 points over 5 s give 5 arcs of 1 s. With fewer than four points there is no arc, and
// Think leaves the camera where it is.
void tAutoReplayCameraController::ResetSplineTiming(float seconds)
{
    cSplineCamera& s = Splinecam;
    s.mfTime = 0.0f;
    s.mfTotalTime = seconds;
    s.mfArcTime = 0.0f;
    s.mnNumArcs = s.mnNumpts - 3;
    s.mnCurArc = 0;
    s.mfTimePerArc = s.mnNumArcs > 0 ? s.mfTotalTime / static_cast<float>(s.mnNumArcs) : 0.0f;
}

// The event's fields change meaning with the kind: Intensity is the duration for rail and spline
// cameras but the distance for the two-player camera, and Team selects how the points are read.
void tAutoReplayCameraController::SetCamera(tEvent* e)
{
    meCamtype = static_cast<eAirCamTypes>(e->SubType2);
    switch (meCamtype) {
    case eCamType_Static:
        Staticcam.mv3Pos = v3DesiredCameraPosition;
        break;
    case eCamType_Rotcam: {
        const bVector3& c = v3DesiredCameraPosition;
        const bVector3& t = Camtarget.mv3DesiredTarget;
        // bATan measures from the x axis, while Think puts the sine on x and the cosine on y, so
        // the angle is taken from a quarter turn. A camera straight along +y from the target
        // measures 16384 and is stored as 0, which Think turns back into the same place.
        Rotcam.mATtoC = static_cast<unsigned short>(16384 - bATan(c.x - t.x, c.y - t.y));
        Rotcam.mfHeight = c.z;
        Rotcam.mfDistance = std::sqrt((c.x - t.x) * (c.x - t.x) + (c.y - t.y) * (c.y - t.y));
        // The amount to turn is in whole turns, so 0.5 goes half way round, and a negative value
        // turns the other way.
        Rotcam.mfRotDist = e->v3ExtraVector.x;
        Rotcam.mfTime = e->v3ExtraVector.y;
        break;
    }
    case eCamType_Railcam: {
        cV3Interpolator& r = Railcam.mRail;
        // Team 2 gives both ends of the rail as points. Team 3 starts at the present position and
        // takes the end as an offset from it; other values start there too but take the end as a
        // point.
        if (e->Team == 2) {
            r.mv3Current = e->v3Location;
            r.mv3Max = e->v3ExtraVector;
        } else if (e->Team == 3) {
            r.mv3Current = v3DesiredCameraPosition;
            r.mv3Max = bVector3(v3DesiredCameraPosition.x + e->v3ExtraVector.x,
                                v3DesiredCameraPosition.y + e->v3ExtraVector.y,
                                v3DesiredCameraPosition.z + e->v3ExtraVector.z);
        } else {
            r.mv3Current = v3DesiredCameraPosition;
            r.mv3Max = e->v3ExtraVector;
        }
        r.mfTime = e->Intensity;
        break;
    }
    case eCamType_Followcam:
        Followcam.mv3FollowDist = e->v3Location;
        Followcam.mnTarget = e->Players[0];
        break;
    case eCamType_Puckcam:
        Puckcam.mnCurpt = -3;
        break;
    case eCamType_Splinecam:
        Splinecam.mnAddedpts = 0;
        // Team is the number of points in the whole curve. The first two come with this event and
        // the rest follow through eACC_AddSplinePt.
        if (e->Team != 2) {
            Splinecam.Add(e->v3Location);
            Splinecam.Add(e->v3ExtraVector);
            Splinecam.mnNumpts = std::min(e->Team, static_cast<int>(cSplineCamera::MAX_POINTS));
        } else {
            // A curve segment runs between its two middle points, so two points alone need their
            // ends doubled: A, A, B, B makes one arc from A to B.
            Splinecam.Add(e->v3Location);
            Splinecam.Add(e->v3Location);
            Splinecam.Add(e->v3ExtraVector);
            Splinecam.Add(e->v3ExtraVector);
            Splinecam.mnNumpts = 4;
        }
        ResetSplineTiming(e->Intensity);
        break;
    case eCamType_SplineCurrent:
        meCamtype = eCamType_Splinecam;
        Splinecam.mnAddedpts = 0;
        // The present position fills the first two places, so the curve begins where the camera
        // stands. Team counts just the points after it: Team 3 makes five points and two arcs.
        Splinecam.Add(v3DesiredCameraPosition);
        Splinecam.Add(v3DesiredCameraPosition);
        if (e->Team != 1) {
            Splinecam.Add(e->v3Location);
            Splinecam.Add(e->v3ExtraVector);
            Splinecam.mnNumpts = std::min(e->Team + 2, static_cast<int>(cSplineCamera::MAX_POINTS));
        } else {
            Splinecam.Add(e->v3Location);
            Splinecam.Add(e->v3Location);
            Splinecam.mnNumpts = 4;
        }
        ResetSplineTiming(e->Intensity);
        break;
    case eCamType_2PlayerCam:
        Twopcam.mnPlayer1 = e->Players[0];
        Twopcam.mnPlayer2 = e->Players[1];
        Twopcam.mfDist = e->Intensity;
        Twopcam.mfHeight = e->v3Location.z;
        break;
    case eCamType_UserCam:
        Usercam.rho = 8.0f;
        Usercam.theta = 8000;
        Usercam.phi = 49152;
        break;
    default:
        break;
    }
}

void tAutoReplayCameraController::HandleAirCamCmd(tEvent* e)
{
    switch (e->SubType) {
    case eACC_SetCamera:
        SetCamera(e);
        break;
    case eACC_SetTarget_Puck:
        Camtarget.meTarget = eCamTarget_Puck;
        break;
    case eACC_SetTarget_Player:
        Camtarget.meTarget = eCamTarget_Player;
        // This id is a replay UID, looked up directly by UpdateTarget. Followcam.mnTarget is a
        // different kind of id that goes through DecodeTeamAndPlayer.
        Camtarget.mnTargetId = e->SubType2;
        break;
    case eACC_SetTarget_Point:
        Camtarget.meTarget = eCamTarget_Point;
        // Setting the smoothed target as well puts the view on the point at once, with no easing.
        Camtarget.mv3DesiredTarget = Camtarget.mv3CurrentTarget = e->v3Location;
        break;
    case eACC_SetAppDist:
        mFov.mAppDist.mfCurrent = mFov.mAppDist.mfMax = e->Intensity;
        mFov.mAppDist.mfTime = 0.0f;
        break;
    case eACC_SetAppDistToDist:
        mFov.mAppDist.mfCurrent = mFov.mAppDist.mfMax = -1.0f;
        mFov.mAppDist.mfTime = 0.0f;
        break;
    case eACC_ZoomAppDist:
        mFov.mAppDist.mfMax = e->v3ExtraVector.x;
        mFov.mAppDist.mfTime = e->v3ExtraVector.y;
        break;
    case eACC_SetCamPos:
        v3DesiredCameraPosition = Staticcam.mv3Pos = e->v3Location;
        break;
    case eACC_HoldCamTarget:
        // UpdateTarget looks nothing up for a point, so the last desired target stays in force.
        Camtarget.meTarget = eCamTarget_Point;
        break;
    case eACC_AddSplinePt:
        Splinecam.Add(e->v3Location);
        if (e->Team >= 2)
            Splinecam.Add(e->v3ExtraVector);
        break;
    case eACC_DoCameraCut:
        Camtarget.pblock->bCutTransition = 1;
        break;
    case eACC_ZoomCamera:
        // The zoom starts from the distance last shown, so one that begins while another is
        // running continues without a jump.
        mZoom.mfCurdist = Dist(Camtarget.mv3CurrentTarget, v3ZoomedCameraPosition);
        mZoom.mfDestdist = e->v3Location.x;
        mZoom.mfTime = e->v3Location.y;
        mZoom.mbZoom = 1;
        break;
    case eACC_HoldZoom:
        // The zoomed position becomes the base for further movement; mbZoom is left as it was.
        v3UnzoomedCameraPosition = v3DesiredCameraPosition = v3ZoomedCameraPosition;
        break;
    case eACC_KillZoom:
        mZoom.mbZoom = 0;
        break;
    case eACC_HoldCam:
        meCamtype = eCamType_Static;
        v3UnzoomedCameraPosition = v3DesiredCameraPosition = Staticcam.mv3Pos = v3ZoomedCameraPosition;
        break;
    case eACC_SetSeekSpeed:
        Camtarget.mv3Seekspd = e->v3Location;
        break;
    default:
        break;
    }
}

bool tAutoReplayCameraController::PuckOrCarrier(bVector3* out, int* uid)
{
    const tDrawablePuck* puck = ReplayPuck();
    if (puck == nullptr) {
        *out = NOWHERE;
        return false;
    }
    // Owner 0 means nobody has the puck. When the owner is not found among the replay's bipeds,
    // the puck's own position is used.
    if (puck->uOwnerReplayUid != 0 && BipedPos(static_cast<int>(puck->uOwnerReplayUid), out)) {
        if (uid != nullptr)
            *uid = static_cast<int>(puck->uOwnerReplayUid);
        return true;
    }
    *out = PuckAt(*puck);
    if (uid != nullptr)
        *uid = static_cast<int>(puck->uReplayUID);
    return true;
}

// Returns the kind actually found. A player who cannot be located falls back to the puck or its
// carrier, and the answer is eCamTarget_Puck even when there is no puck and the point is NOWHERE.
eAirCamTargets tAutoReplayCameraController::FindObjectLoc(eAirCamTargets kind, int id, bVector3* out)
{
    if (kind == eCamTarget_Player) {
        tPlayer* player = nullptr;
        DecodeTeamAndPlayer(id, nullptr, &player);
        if (player != nullptr && BipedPos(static_cast<int>(player->uReplayUID), out))
            return eCamTarget_Player;
    }
    PuckOrCarrier(out, nullptr);
    return eCamTarget_Puck;
}

bool tAutoReplayCameraController::GetReplayPlayerPos(int uid, bVector3* out)
{
    // Here -1 asks for the puck itself, not for its carrier.
    if (uid == -1) {
        const tDrawablePuck* puck = ReplayPuck();
        if (puck != nullptr) {
            *out = PuckAt(*puck);
            return true;
        }
        *out = NOWHERE;
        return false;
    }
    if (BipedPos(uid, out))
        return true;
    *out = NOWHERE;
    return false;
}

eAirCamTargets tAutoReplayCameraController::UpdateTarget(float dt)
{
    cCameraTargetData& t = Camtarget;
    bool lost = false;
    if (t.meTarget == eCamTarget_Player) {
        if (BipedPos(t.mnTargetId, &t.mv3DesiredTarget))
            nTrackedObjectUID = t.mnTargetId;
        else
            lost = true;
    } else if (t.meTarget == eCamTarget_Puck) {
        int uid = -1;
        if (PuckOrCarrier(&t.mv3DesiredTarget, &uid))
            nTrackedObjectUID = uid;
        else
            lost = true;
    }
    t.mv3DesiredTarget.x = std::clamp(t.mv3DesiredTarget.x, -TARGET_X, TARGET_X);
    t.mv3DesiredTarget.y = std::clamp(t.mv3DesiredTarget.y, -TARGET_Y, TARGET_Y);
    t.mv3DesiredTarget.z = std::clamp(t.mv3DesiredTarget.z, 0.0f, TARGET_Z);
    // The smoothing has to follow the clamp, otherwise it would chase a point outside the rink
    // limits.
    t.pblock->Update(dt);
    // Update clears the cut flag, so it is raised afterwards. When the object reappears, the view
    // jumps to it instead of sweeping across the ice.
    if (lost)
        t.pblock->bCutTransition = 1;
    return t.meTarget;
}

int tAutoReplayCameraController::Think(float dt)
{
    if (meCamtype == eCamType_UserCam)
        return 0;
    // The target comes first because several kinds below place the camera relative to it.
    UpdateTarget(dt);
    bVector3& cam = v3DesiredCameraPosition;
    const bVector3& target = Camtarget.mv3DesiredTarget;
    switch (meCamtype) {
    case eCamType_Rotcam:
        if (Rotcam.mfTime > 0.0f) {
            // Turns by dt's share of what remains, for an even speed. Half a turn over 2 s at dt
            // 0.5 gives 0.125 turns now, then a third of the remaining 0.375, again 0.125. In
            // angle units that is 8192, and the unsigned short wraps past a full turn.
            const float f = std::min(dt / Rotcam.mfTime, 1.0f);
            Rotcam.mfTime = std::max(Rotcam.mfTime - dt, 0.0f);
            const float step = f * Rotcam.mfRotDist;
            Rotcam.mfRotDist -= step;
            const int turn = static_cast<int>(step * 360.0f * 65536.0f) / 360;
            Rotcam.mATtoC = static_cast<unsigned short>(Rotcam.mATtoC + turn);
            cam = bVector3(target.x + bSin(Rotcam.mATtoC) * Rotcam.mfDistance,
                           target.y + bCos(Rotcam.mATtoC) * Rotcam.mfDistance, Rotcam.mfHeight);
        }
        break;
    case eCamType_Railcam:
        if (Railcam.mRail.mfTime > 0.0f) {
            Railcam.mRail.Update(dt);
            cam = Railcam.mRail.mv3Current;
        }
        break;
    case eCamType_Followcam: {
        bVector3 at;
        // -2 follows this controller's own target, -1 the puck or its carrier, and other values
        // name a player.
        if (Followcam.mnTarget == -2)
            at = target;
        else if (Followcam.mnTarget == -1)
            FindObjectLoc(eCamTarget_Puck, -1, &at);
        else
            FindObjectLoc(eCamTarget_Player, Followcam.mnTarget, &at);
        // The x and y are offsets from the followed object, but z is the camera's height itself.
        cam = bVector3(at.x + Followcam.mv3FollowDist.x, at.y + Followcam.mv3FollowDist.y, Followcam.mv3FollowDist.z);
        break;
    }
    case eCamType_Puckcam: {
        cPuckCamera& p = Puckcam;
        // Three frames pass from -3 up to 0 before the camera moves. The first fills the whole
        // ring with the target, so no stale position is read later.
        if (p.mnCurpt < 0) {
            if (p.mnCurpt == -3)
                for (bVector3& r : p.mv3PuckPos)
                    r = target;
            ++p.mnCurpt;
            p.mbCamcut = 1;
        } else {
            // The slot is read before it is overwritten, so it holds the target of three frames
            // ago and the camera trails by that much. The first move jumps there; later ones close
            // half the gap.
            const bVector3& old = p.mv3PuckPos[p.mnCurpt];
            const float k = p.mbCamcut ? 1.0f : 0.5f;
            p.mbCamcut = 0;
            cam = bVector3(cam.x + (old.x - cam.x) * k, cam.y + (old.y - cam.y) * k, cam.z + (old.z - cam.z) * k);
            cam.z = std::max(cam.z, PUCKCAM_MIN_Z);
            p.mv3PuckPos[p.mnCurpt] = target;
            p.mnCurpt = (p.mnCurpt + 1) % 3;
            // This frame's smoothing is already done, so the flag makes the next one jump. Raised
            // on each moving frame, it keeps the look-at point on the target without easing.
            Camtarget.pblock->bCutTransition = 1;
        }
        break;
    }
    case eCamType_Splinecam: {
        cSplineCamera& s = Splinecam;
        s.mfArcTime += dt;
        // The next arc begins at the point where the last one ended, so the path stays joined.
        if (s.mfArcTime > s.mfTimePerArc) {
            ++s.mnCurArc;
            s.mfArcTime = 0.0f;
        }
        // After the last arc the camera stays at its final position. The array check covers the
        // fourth point that the curve reads.
        if (s.mnCurArc < s.mnNumArcs && s.mnCurArc >= 0 && s.mnCurArc + 3 < cSplineCamera::MAX_POINTS) {
            const float u = s.mfTimePerArc > 0.0f ? std::min(s.mfArcTime / s.mfTimePerArc, 1.0f) : 1.0f;
            const bVector3* c = &s.mv3ControlPts[s.mnCurArc];
            s.mv3Curpos = bVector3(CatmullRom(c[0].x, c[1].x, c[2].x, c[3].x, u),
                                   CatmullRom(c[0].y, c[1].y, c[2].y, c[3].y, u),
                                   CatmullRom(c[0].z, c[1].z, c[2].z, c[3].z, u));
            cam = s.mv3Curpos;
            Camtarget.pblock->bCutTransition = 1;
        }
        break;
    }
    case eCamType_2PlayerCam: {
        bVector3 p1, p2;
        GetReplayPlayerPos(Twopcam.mnPlayer1, &p1);
        GetReplayPlayerPos(Twopcam.mnPlayer2, &p2);
        const unsigned short a = bATan(p2.x - p1.x, p2.y - p1.y);
        // Puts the camera on the line through both, mfDist behind the first and facing the second.
        // With the first at (0, 0) and the second at (0, 10), the angle is 16384 and the camera's
        // y is -mfDist.
        cam = bVector3(p1.x - Twopcam.mfDist * bCos(a), p1.y - Twopcam.mfDist * bSin(a), Twopcam.mfHeight);
        break;
    }
    default:
        break;
    }
    v3UnzoomedCameraPosition = cam;

    unsigned short fov = 0x4000;
    if (mFov.mAppDist.mfCurrent >= 0.0f) {
        mFov.mAppDist.Update(dt);
        // The distance is taken from the unzoomed position, so a zoom does not change the field of
        // view to cancel its own effect.
        const float d = std::clamp(Dist(Camtarget.mv3CurrentTarget, v3UnzoomedCameraPosition), MIN_VIEW_DIST,
                                   MAX_VIEW_DIST);
        fov = static_cast<unsigned short>(static_cast<int>(CalculateDesiredFOV(mFov.mAppDist.mfCurrent, d)));
    }
    mFov.maCurrentFOV = fov;
    mZoom.SetCameraPosition(&Camtarget.mv3CurrentTarget, &v3UnzoomedCameraPosition, &v3ZoomedCameraPosition, dt);
    DadiBlinnMode3Camera* camera = static_cast<DadiBlinnMode3Camera*>(arCamera);
    camera->SetFOV(fov, fov);
    camera->Update(Camtarget.mv3CurrentTarget, v3ZoomedCameraPosition, bVector2(0.0f, 0.0f));
    return 0;
}
