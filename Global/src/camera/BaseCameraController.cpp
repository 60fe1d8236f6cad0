/*
 * Puts a controller's render camera on a view, freezes another camera's view, and eases groups of
 * floats toward wanted values. The holding camera takes its picture through CopyCameraView, which
 * copies the matrix and field of view, so later moves of the source do not reach it.
 * tCameraParameterBlock works directly on its caller's arrays, which must therefore outlive it.
 */
#include "Global/src/camera/BaseCameraController.h"

#include <new>

#include "bWare/inc/bMath.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiView.h"

void tBaseCameraController::AttachCameraToView(DadiView* view)
{
    if (view == nullptr)
        return;
    view->SetCamera(arCamera);
    if (arCamera != nullptr)
        arCamera->ComputeFrustum();
}

unsigned short tBaseCameraController::GetJoystickAngleRemapValue()
{
    if (bRemapAngleValid && arCamera != nullptr) {
        const bMatrix4x4& m = *arCamera->GetWorldToCameraMatrix();
        // m13 and m23 are the x and y of the viewing direction. The cast wraps a negative
        // difference back into the 16-bit circle.
        aPrevAngle = static_cast<unsigned short>(bATan(m.m13, m.m23) - 0x4000);
    }
    return aPrevAngle;
}

tEmergencyCameraController::tEmergencyCameraController()
{
    arCamera = new DadiMatrixCamera(nullptr);
    arCamera->ComputeFrustum();
}

tEmergencyCameraController::~tEmergencyCameraController()
{
    delete arCamera;
}

DadiMatrixCamera* tEmergencyCameraController::MatrixCamera()
{
    return static_cast<DadiMatrixCamera*>(arCamera);
}

int tEmergencyCameraController::Think(float)
{
    arCamera->UpdateMatrix();
    arCamera->ComputeFrustum();
    return 0;
}

void tEmergencyCameraController::SetEmergencyMatrix(tBaseCameraController* source)
{
    if (source == nullptr || source->arCamera == nullptr) {
        bMatrix4x4 k{};
        k.m11 = k.m22 = k.m33 = k.m44 = 1.0f;
        k.m43 = 100.0f;
        MatrixCamera()->SetCameraMatrix(&k);
        arCamera->UpdateMatrix();
        return;
    }
    CopyCameraView(MatrixCamera(), source);
}

void CopyCameraView(DadiMatrixCamera* camera, tBaseCameraController* source)
{
    if (camera == nullptr || source == nullptr || source->arCamera == nullptr)
        return;
    DadiCamera* from = source->arCamera;
    unsigned short fovX = 0;
    unsigned short fovY = 0;
    from->GetFOV(&fovX, &fovY);
    camera->SetFOV(fovX, fovY);
    // The camera matrix is the inverse of the source's view in camera axes:
    // the rotation transposed, and the translation row negated back.
    const float* w = &from->GetWorldToCameraMatrixAX()->m11;
    bMatrix4x4 k{};
    float* out = &k.m11;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i * 4 + j] = w[j * 4 + i];
    for (int i = 0; i < 3; ++i)
        out[i * 4 + 3] = w[i * 4 + 3];
    for (int j = 0; j < 3; ++j)
        out[12 + j] = -w[12 + j];
    out[15] = w[15];
    camera->SetCameraMatrix(&k);
    camera->UpdateMatrix();
}

namespace {

float* NewAlignedFloats(int n)
{
    // Asks for at least one float, so a count of 0 still yields a pointer that can be freed.
    // Memory from an aligned new must go back through the matching aligned delete in
    // FreeAlignedFloats.
    return static_cast<float*>(::operator new(sizeof(float) * (n > 0 ? n : 1), std::align_val_t{16}));
}

void FreeAlignedFloats(float* p)
{
    ::operator delete(p, std::align_val_t{16});
}

}  // namespace

tCameraParameterBlock::tCameraParameterBlock(float* parameter, float* desired, float* seekSpeed, float* tolerance,
                                             int n)
    : nNumParameters(n),
      pfParameter(parameter),
      pfDesiredParameter(desired),
      pfParameterSeekSpeed(seekSpeed),
      pfTolerance(tolerance)
{
    pfDeltaParameter = NewAlignedFloats(n);
    pfOldDesiredParameter = NewAlignedFloats(n);
    pfDeltaDesiredParameter = NewAlignedFloats(n);
    pfDeltaTolerance = NewAlignedFloats(n);
    for (int i = 0; i < n; ++i) {
        pfDeltaParameter[i] = 0.0f;
        pfOldDesiredParameter[i] = desired[i];
        pfDeltaDesiredParameter[i] = 0.0f;
        // Tolerances are read once here: 0.003125 is stored as 0.00625, and later changes to the
        // caller's array do not reach this copy.
        pfDeltaTolerance[i] = 2.0f * tolerance[i];
    }
}

tCameraParameterBlock::~tCameraParameterBlock()
{
    FreeAlignedFloats(pfDeltaParameter);
    FreeAlignedFloats(pfOldDesiredParameter);
    FreeAlignedFloats(pfDeltaDesiredParameter);
    FreeAlignedFloats(pfDeltaTolerance);
}

void tCameraParameterBlock::Update(float)
{
    // A cut copies the desired values straight across and clears its own flag, so it lasts one
    // call unless it is raised again.
    if (bCutTransition) {
        for (int i = 0; i < nNumParameters; ++i) {
            pfDeltaDesiredParameter[i] = 0.0f;
            pfOldDesiredParameter[i] = pfDesiredParameter[i];
            pfDeltaParameter[i] = 0.0f;
            pfParameter[i] = pfDesiredParameter[i];
        }
        bCutTransition = 0;
        return;
    }
    // With a seek speed of 0.1, a gap of 10 shrinks to 9, then 8.1: quick at first, then slower. A
    // speed of 1 closes it in one call.
    for (int i = 0; i < nNumParameters; ++i)
        pfParameter[i] += pfParameterSeekSpeed[i] * (pfDesiredParameter[i] - pfParameter[i]);
}

// bATan gives half the angle, in units of 65536 to a turn. A half-width of 5 at distance 10 is
// about 4836, doubled to 9672, or 53 degrees.
float CalculateDesiredFOV(float a, float b)
{
    return 2.0f * static_cast<float>(bATan(b, a));
}
