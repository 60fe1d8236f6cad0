#include "Global/src/camera/DebugCameraController.h"

#include "Global/src/fe/FEManager.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bDebug.h"
#include "bWare/inc/bMath.h"
#include "psx2/dadi/inc/DadiCamera.h"

namespace {

// A frame longer than this (a load, a breakpoint) would throw the camera
// across the arena; it counts as an ordinary frame instead.
constexpr float LONGEST_FRAME = 0.1f;
constexpr float ORDINARY_FRAME = 1.0f / 60.0f;
// Metres per second the target slides along the ice with R2 held.
constexpr float TARGET_SLIDE_RATE = 4.0f;
constexpr unsigned short QUARTER_TURN = 0x4000;

// The ticker at the previous measured frame; the first frame has none.
unsigned int gPreviousTicker = 0;
bool gTickerStarted = false;

float MeasureFrame()
{
    const unsigned int now = bGetTicker();
    float dt = ORDINARY_FRAME;
    if (gTickerStarted) {
        dt = bGetTickerDifference(gPreviousTicker, now) / 1000.0f;
        if (dt > LONGEST_FRAME)
            dt = ORDINARY_FRAME;
    }
    gPreviousTicker = now;
    gTickerStarted = true;
    return dt;
}

// An angle moved by rate × dt, the step truncated to whole units.
unsigned short Turned(unsigned short angle, float rate, float dt)
{
    return static_cast<unsigned short>(angle + static_cast<int>(rate * dt));
}

}  // namespace

tDebugCameraController::tDebugCameraController()
{
    arCamera = new Dadi2PointCamera;
    // Placed from the start, so that a holding camera made from it before
    // its first frame shows where it stands.
    Place();
}

tDebugCameraController::~tDebugCameraController()
{
    delete arCamera;
}

Dadi2PointCamera* tDebugCameraController::TwoPointCamera()
{
    return static_cast<Dadi2PointCamera*>(arCamera);
}

void tDebugCameraController::Place()
{
    const float c = bCos(theta);
    bVector3 position(target[0] + rho * c * bCos(phi), target[1] + rho * c * bSin(phi),
                      target[2] + rho * bSin(theta));
    bVector3 at(target[0], target[1], target[2]);
    Dadi2PointCamera* camera = TwoPointCamera();
    camera->SetFOV(fovX, fovY);
    camera->SetPosition(&position);
    camera->SetTarget(&at);
    camera->UpdateMatrix();
}

int tDebugCameraController::Think(float)
{
    const int state = pTaskManager != nullptr ? pTaskManager->GetState() : 0;
    tGlobalPad* pad = pPadManager != nullptr ? pPadManager->m_aPads[0] : nullptr;
    if (state != nTS_FRONTEND) {
        const float dt = MeasureFrame();
        if (pad != nullptr)
            Steer(*pad, dt);
    }
    Place();
    return 0;
}

void tDebugCameraController::Steer(tGlobalPad& pad, float dt)
{
    const bool up = pad.IsPressed(PAD_UP, 1) != 0;
    const bool down = pad.IsPressed(PAD_DOWN, 1) != 0;
    const bool left = pad.IsPressed(PAD_LEFT, 1) != 0;
    const bool right = pad.IsPressed(PAD_RIGHT, 1) != 0;

    if (pad.IsPressed(PAD_BUTTON_R2, 0)) {
        // Along the ice: forward and back along the azimuth, sideways
        // square to it.
        const float step = TARGET_SLIDE_RATE * dt;
        const float ax = bCos(phi), ay = bSin(phi);
        const unsigned short side = static_cast<unsigned short>(phi - QUARTER_TURN);
        const float sx = bCos(side), sy = bSin(side);
        if (up) {
            target[0] -= step * ax;
            target[1] -= step * ay;
        }
        if (down) {
            target[0] += step * ax;
            target[1] += step * ay;
        }
        if (left) {
            target[0] += step * sx;
            target[1] += step * sy;
        }
        if (right) {
            target[0] -= step * sx;
            target[1] -= step * sy;
        }
        return;
    }
    if (pad.IsPressed(PAD_BUTTON_R1, 0)) {
        if (up)
            target[2] += fUserControlledTargetMoveRate * dt;
        if (down)
            target[2] -= fUserControlledTargetMoveRate * dt;
        return;
    }
    const float turn = static_cast<float>(nUserControlledRotationRate);
    if (pad.IsPressed(PAD_BUTTON_L1, 0)) {
        if (up)
            rho -= fUserControlledZoomRate * dt;
        if (down)
            rho += fUserControlledZoomRate * dt;
        if (left)
            fovX = Turned(fovX, -turn, dt);
        if (right)
            fovX = Turned(fovX, turn, dt);
        return;
    }
    // In the menus the direction buttons are the menus' own unless L2 is
    // held.
    const bool menus = pFEManager != nullptr && pFEManager->mContext == eFE_FRONT_END;
    if (menus && !pad.IsPressed(PAD_BUTTON_L2, 0))
        return;
    if (up)
        theta = Turned(theta, turn, dt);
    if (down)
        theta = Turned(theta, -turn, dt);
    if (left)
        phi = Turned(phi, -turn, dt);
    if (right)
        phi = Turned(phi, turn, dt);
}
