/*
 * Turns one pad's left stick and buttons into answers for the player it drives. The queries look
 * the pad up by number in pPadManager when they are called, so a vanished pad reads as a centred
 * stick and released buttons instead of a stale pointer. ReadStick serves both stick queries:
 * GetShotDirection passes its result on as it is, while GetDirection filters it through radii and
 * an angle kept from earlier reads. The action memories are separate timers, run down by
 * UpdateActionMemory.
 */
#include "Global/src/ai/control.h"

#include <cmath>

#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "bWare/inc/bMath.h"

float RADIUS_DEAD_ZONE = 50.0f;
float MAX_RADIUS_DELTA = 128.0f;

namespace {

// A stick pushed only this far is taken as a shot or pass aim.
constexpr float SHOT_DIRECTION_RADIUS = 16.0f;
constexpr int STICK_CENTRE = 128;

tGlobalPad* PadOf(int padNumber)
{
    if (pPadManager == nullptr || padNumber < 0 || padNumber >= tGlobalPadManager::NUM_PADS)
        return nullptr;
    return pPadManager->m_aPads[padNumber];
}

// The left stick as a polar vector in the play frame: y grows upwards on the
// stick (the pad reports 0 at the top), and the camera's heading turns it so
// that pushing up always moves away from the camera.
bPolar ReadStick(tGlobalPad* pad)
{
    bPolar polar{0.0f, 0};
    if (pad == nullptr)
        return polar;
    const bVector2 v(static_cast<float>(pad->Analog2x() - STICK_CENTRE),
                     static_cast<float>((255 - pad->Analog2y()) - STICK_CENTRE));
    bToPolar(&polar, &v);
    const unsigned short view = tCameraManager::GetCameraController()->GetJoystickAngleRemapValue();
    // The sum wraps at 65536, a full turn, so the cast keeps the heading valid.
    polar.a = static_cast<unsigned short>(polar.a + view);
    return polar;
}

}  // namespace

tController::tController(int padNumber) : nPadNumber(padNumber) {}

tGlobalPad* tController::GetPad() const { return PadOf(nPadNumber); }

bool tController::IsPressed(int action) const
{
    tGlobalPad* pad = GetPad();
    return pad != nullptr && pad->IsPressed(action, 1) != 0;
}

bool tController::JustPressed(int action) const
{
    tGlobalPad* pad = GetPad();
    return pad != nullptr && pad->JustPressed(action, 1) != 0;
}

// Each call counts as one read. A jump from 0 to 130 reports the old radius 0, but 130 is already
// stored in fPrevRadius, so the next read at 130 shows no jump and passes.
bool tController::GetDirection(bPolar* out)
{
    const bPolar raw = ReadStick(GetPad());
    const float jump = std::fabs(raw.r - fPrevRadius);
    fPrevRadius = raw.r;
    out->a = raw.a;
    if (jump > MAX_RADIUS_DELTA) {
        out->r = fLastReportedRadius;
        return true;
    }
    if (raw.r < RADIUS_DEAD_ZONE) {
        out->r = 0.0f;
        out->a = aLastReportedAngle;
    } else {
        out->r = raw.r;
        aLastReportedAngle = raw.a;
    }
    fLastReportedRadius = out->r;
    return true;
}

bool tController::GetShotDirection(bPolar* out) const
{
    *out = ReadStick(GetPad());
    return out->r > SHOT_DIRECTION_RADIUS;
}

bool tController::IsValid() const
{
    tGlobalPad* pad = PadOf(nPadNumber);
    return pad != nullptr && pad->IsValid() != 0;
}

int tController::GetUserID() const
{
    tGlobalPad* pad = PadOf(nPadNumber);
    return pad != nullptr ? pad->m_nGlobalPadNumber : 8;
}

bool tController::IsLocked() const
{
    tGlobalPad* pad = PadOf(nPadNumber);
    return pad != nullptr && pad->m_Locked != 0;
}

void tController::UpdateActionMemory(float dt)
{
    // Stopping at zero matters because RememberAction adds its time: a memory left at -3 would
    // rise only to 1 instead of 4.
    for (float& m : nActionMemory) {
        m -= dt;
        if (m < 0.0f)
            m = 0.0f;
    }
}

void tController::ResetActionMemory()
{
    for (float& m : nActionMemory)
        m = 0.0f;
}
