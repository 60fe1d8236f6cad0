/*
 * Runs the gameplay camera from target to picture. The controller's state picks a row of mode
 * functions, whose think step normally fills the desired values in dp; the parameter block then
 * moves the current values in p towards them, and the render camera is rebuilt from p. The modes
 * call back into the target, spline and possession helpers here, and the target must be chosen
 * before the spline position is asked for.
 */
#include "Global/src/camera/GameplayCameraController.h"

#include <initializer_list>

#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/camera/CameraModes.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "Global/src/phobject/Rink.h"
#include "bWare/inc/bMath.h"
#include "psx2/dadi/inc/DadiCamera.h"

// Nonzero makes the target follow a pad-controlled player ahead of the puck, its owner and a
// goal's net.
int g_nCameraFollowUser = 0;

namespace {

// The rink inside the boards, from centre ice.
constexpr float TARGET_CEILING = 5.0f;
// After a goal the view narrows by this much of the mode's field of view
// each frame, down to the floor.
constexpr float FOCUS_FOV_STEP = 0.004f;
constexpr float FOCUS_FOV_FLOOR = 0.84f;
constexpr float LOOSE_PUCK_HEIGHT_SCALE = 0.3f;
// Segment k reads table entries k-1 to k+2, so this must stay three below CAMERA_TABLE_ENTRIES.
constexpr int SPLINE_SEGMENTS = 5;

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// The camera of the first pad-controlled player on the ice of each side in
// turn; the away side's, when it has one, wins.
void TargetControlledPlayer(bVector3& target)
{
    for (tTeam* side : {pHome, pAway}) {
        if (side == nullptr)
            continue;
        for (int i = 0; i < side->m_nNumOnIcePlayers && i < tTeam::MAX_ON_ICE; ++i) {
            tPlayer* player = side->m_aNowPlaying[i];
            if (player != nullptr && player->m_pController != nullptr) {
                const bVector4& at = player->Current().a.v4Position;
                target = bVector3(at.x, at.y, at.z);
                // Leaves only the inner loop, so the other side is still searched. When neither
                // side has such a player, target keeps the value it came in with.
                break;
            }
        }
    }
}

// Splits the span from -halfSpan to halfSpan into equal segments and gives the segment, counted
// from 1, and the fraction t within it. With halfSpan 10 each segment is 4 long, so position 3
// gives u 13, segment 4 and t 0.25. halfSpan must be above zero, since the segment length is a
// divisor.
void SplineParameters(float position, float halfSpan, int& segment, float& t)
{
    const float u = Clamp(position, -halfSpan, halfSpan) + halfSpan;
    const float length = 2.0f * halfSpan / SPLINE_SEGMENTS;
    segment = static_cast<int>(u / length) + 1;
    t = (u - length * static_cast<float>(segment - 1)) / length;
    // The far edge itself lands one segment too high: position 10 of halfSpan 10 gives segment 6,
    // which becomes the end of segment 5 and keeps the table reads in bounds.
    if (segment >= SPLINE_SEGMENTS + 1) {
        segment = SPLINE_SEGMENTS;
        t = 1.0f;
    } else if (segment < 1) {
        segment = 1;
        t = 0.0f;
    }
    t = Clamp(t, 0.0f, 1.0f);
}

}  // namespace

// Indexed directly by eState, so the rows must stay in the order of the eCameraState values.
const tCameraState CameraStates[cs_NUMSTATES] = {
    {IceCameraInit, DefaultShutdown, IceCameraThink},
    {SideCameraInit, DefaultShutdown, SideCameraThink},
    {OverheadCameraInit, DefaultShutdown, OverheadCameraThink},
    {ExperimentalCameraInit, DefaultShutdown, ExperimentalCameraThink},
    {SkillsCompCameraInit, DefaultShutdown, SkillsCompCameraThink},
};

void DefaultShutdown(tGameplayCameraController* camera)
{
    delete camera->arCamera;
    // Think tests this pointer, so it must not be left pointing at the deleted camera.
    camera->arCamera = nullptr;
}

void ExperimentalCameraInit(tGameplayCameraController*) {}

void ExperimentalCameraThink(tGameplayCameraController*, float) {}

void InitGameplayCameraMode(tGameplayCameraController* camera, float targetSeekSpeed, float screenSeekSpeed)
{
    constexpr float TOLERANCE = 0.003125f;
    tCameraSeekSpeeds& ss = camera->ss;
    ss.fPitchSeekSpeed = 1.0f;
    ss.fDistanceSeekSpeed = 1.0f;
    ss.fFOVSeekSpeed = 1.0f;
    ss.v3CameraTargetSeekSpeed = bVector3(targetSeekSpeed, targetSeekSpeed, targetSeekSpeed);
    ss.v2ScreenCoordsSeekSpeed = bVector2(screenSeekSpeed, screenSeekSpeed);
    tCameraSeekTolerances& tol = camera->tol;
    tol.fPitchSeekTolerance = TOLERANCE;
    tol.fDistanceSeekTolerance = TOLERANCE;
    tol.fFOVSeekTolerance = TOLERANCE;
    tol.v3CameraTargetSeekTolerance = bVector3(TOLERANCE, TOLERANCE, TOLERANCE);
    tol.v2ScreenCoordsSeekTolerance = bVector2(TOLERANCE, TOLERANCE);
    // The old pointer is overwritten without a delete, so a mode's init runs once per controller;
    // DefaultShutdown frees the camera.
    camera->arCamera = new DadiBlinnMode2Camera();
}

// The parameter block receives the first field of each of four records and a single count, so the
// records must hold only floats, with matching fields in the same order.
tGameplayCameraController::tGameplayCameraController(eCameraState state, int extra)
    : eState(state), nExtraData(extra)
{
    v3CameraLookAtInWorldSpace = bVector3(0.0f, 1.0f, 0.0f);
    // The block holds pointers into the records, so it sees the seek speeds
    // the mode sets below; its first update jumps to the desired framing.
    pblock = new tCameraParameterBlock(&p.fPitch, &dp.fDesiredPitch, &ss.fPitchSeekSpeed, &tol.fPitchSeekTolerance,
                                       sizeof(tCameraParameters) / sizeof(float));
    pblock->bCutTransition = 1;
    bDrawRoof = 0;
    if (eState >= 0 && eState < cs_NUMSTATES)
        CameraStates[eState].Init(this);
}

tGameplayCameraController::~tGameplayCameraController()
{
    // The same range test as in the constructor, so a mode is shut down only if it was set up.
    if (eState >= 0 && eState < cs_NUMSTATES)
        CameraStates[eState].Shutdown(this);
    delete pblock;
}

DadiBlinnMode2Camera* tGameplayCameraController::BlinnCamera()
{
    return static_cast<DadiBlinnMode2Camera*>(arCamera);
}

// Restarts the narrowing from the full field of view. The net is borrowed, not owned; with a null
// net the view still narrows, but the target falls through to the puck or its owner.
void tGameplayCameraController::SetFocusOnNet(tNet* net)
{
    bFocusOnNet = 1;
    fFOVPercent = 1.0f;
    pFocusNet = net;
}

void tGameplayCameraController::UseCutTransition()
{
    pblock->bCutTransition = 1;
}

int tGameplayCameraController::Think(float dt)
{
    if (eState >= 0 && eState < cs_NUMSTATES)
        CameraStates[eState].Think(this, dt);
    if (bFocusOnNet) {
        // The step is per call and ignores dt: going from 1.0 to the floor of 0.84 takes about 40
        // frames.
        fFOVPercent = fFOVPercent - FOCUS_FOV_STEP;
        if (fFOVPercent < FOCUS_FOV_FLOOR)
            fFOVPercent = FOCUS_FOV_FLOOR;
        // Relies on the mode having written a fresh field of view this frame; otherwise the factor
        // would compound from frame to frame.
        dp.fDesiredFOV *= fFOVPercent;
    }
    pblock->Update(dt);
    if (arCamera == nullptr)
        return 0;

    // Going through int lets a negative pitch wrap round the 16-bit circle, -100 becoming 65436;
    // converting a negative float straight to unsigned short is undefined.
    const unsigned short pitch = static_cast<unsigned short>(static_cast<int>(p.fPitch));
    const float c = bCos(pitch);
    const float s = bSin(pitch);
    const bool across = eState == cs_SIDE || (eState == cs_SKILLSCOMP && (nExtraData == 3 || nExtraData == 5));
    // A unit vector in either case: at pitch 0 it points level along x for the views across the
    // rink, and along y for the others.
    v3CameraLookAtInWorldSpace = across ? bVector3(c, 0.0f, s) : bVector3(0.0f, c, s);

    const unsigned short fov = static_cast<unsigned short>(static_cast<int>(p.fFOV));
    arCamera->SetFOV(fov, fov);
    BlinnCamera()->UpdateB(p.v3CameraTarget, v3CameraLookAtInWorldSpace, p.v2ScreenCoords, p.fDistance);

    // Measured after UpdateB, so that the eye is this frame's and not the last one's.
    if (pPuck != nullptr) {
        bVector3 eye;
        arCamera->GetPosition(&eye);
        const bVector4& at = pPuck->Current().v4Position;
        const bVector3 puck(at.x, at.y, at.z);
        tDrawablePuck::sfDistanceToCamera = bDistBetween(&eye, &puck);
    }
    return 0;
}

void tGameplayCameraController::GetDesiredTargetCoordinates()
{
    bVector3& target = dp.v3DesiredCameraTarget;
    if (g_nCameraFollowUser) {
        TargetControlledPlayer(target);
    } else if (pPuck == nullptr) {
        // Centre ice is set first because the search leaves the target alone when it finds nobody.
        target = bVector3(0.0f, 0.0f, 0.0f);
        TargetControlledPlayer(target);
    } else if (bFocusOnNet && pFocusNet != nullptr) {
        const bVector4& at = pFocusNet->Current().v4Position;
        target = bVector3(at.x, at.y, at.z);
    } else if (pPuck->pOwner != nullptr) {
        const bVector4& at = pPuck->pOwner->Current().a.v4Position;
        target = bVector3(at.x, at.y, at.z);
    } else {
        const bVector4& at = pPuck->Current().v4Position;
        // Scaling the height damps the camera's rise with a bouncing puck: one 2 units up moves
        // the target only 0.6 up.
        target = bVector3(at.x, at.y, at.z * LOOSE_PUCK_HEIGHT_SCALE);
    }
    // The same reduced spans are used by the spline functions below, so a target at the clamp
    // limit falls exactly on the first or last knot.
    const float halfWidth = RINK_HALF_WIDTH - fDeadZoneX;
    const float halfLength = RINK_HALF_LENGTH - fDeadZoneY;
    target.x = Clamp(target.x, -halfWidth, halfWidth);
    target.y = Clamp(target.y, -halfLength, halfLength);
    target.z = Clamp(target.z, 0.0f, TARGET_CEILING);
}

// Works from the eased target, so the framing changes as smoothly as the target does. On a cut the
// eased target is first set to the desired one; otherwise the tables would be read at the place
// the camera is leaving.
void tGameplayCameraController::CalculateSplineParametersX(int& segment, float& t)
{
    if (pblock->bCutTransition)
        p.v3CameraTarget = dp.v3DesiredCameraTarget;
    SplineParameters(p.v3CameraTarget.x, RINK_HALF_WIDTH - fDeadZoneX, segment, t);
}

void tGameplayCameraController::CalculateSplineParametersY(int& segment, float& t)
{
    if (pblock->bCutTransition)
        p.v3CameraTarget = dp.v3DesiredCameraTarget;
    SplineParameters(p.v3CameraTarget.y, RINK_HALF_LENGTH - fDeadZoneY, segment, t);
}

// Blends four neighbouring entries into a curve that passes through the middle two: t 0 gives
// table[segment] and t 1 gives table[segment + 1]. At t 0.5 the weights are -1/16, 9/16, 9/16 and
// -1/16, so entries 0, 10, 20 and 30 give 15. segment must be 1 to 5, or the reads leave the
// table's 8 entries.
float tGameplayCameraController::CatmullRomInterpolate(float t, int segment, const float* table)
{
    static const float basis[4][4] = {
        {-1.0f, 3.0f, -3.0f, 1.0f},
        {2.0f, -5.0f, 4.0f, -1.0f},
        {-1.0f, 0.0f, 1.0f, 0.0f},
        {0.0f, 2.0f, 0.0f, 0.0f},
    };
    const float row[4] = {0.5f * t * t * t, 0.5f * t * t, 0.5f * t, 0.5f};
    float weight[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            weight[j] += row[i] * basis[i][j];
    const float* knots = table + (segment - 1);
    return weight[0] * knots[0] + weight[1] * knots[1] + weight[2] * knots[2] + weight[3] * knots[3];
}

// The result indexes the three screen-Y tables: 0 when there is no puck or no team controls it, 1
// when the controlling team's direction is 1, and 2 for any other direction.
int tGameplayCameraController::CalculatePosessionMode()
{
    if (pPuck == nullptr || pPuck->m_pTeamInControl == nullptr)
        return 0;
    return pPuck->m_pTeamInControl->m_nDirection == 1 ? 1 : 2;
}
