/*
 * Holds the camera, viewport, colours and lights of a view and passes them on at the start of a
 * frame. The setters only store values and raise the changed flag; BeginFrame sends the view
 * matrix each time but the background colour only after a change. The light matrices are globals
 * shared by all views.
 */
#include "psx2/dadi/inc/DadiView.h"

#include <cstring>

#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"

namespace {

constexpr bMatrix4x4 kIdentity = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                  0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

// The vector unit's light-colour matrix: the three light colours and the
// ambient colour, one to a row, as the lit programs multiply them.
void LightColorMatrix(bMatrix4x4& m, const float* c0, const float* c1, const float* c2, const float* a)
{
    float* rows = reinterpret_cast<float*>(&m);
    std::memcpy(rows + 0, c0, 16);
    std::memcpy(rows + 4, c1, 16);
    std::memcpy(rows + 8, c2, 16);
    std::memcpy(rows + 12, a, 16);
}

} // namespace

bMatrix4x4 normal_light = kIdentity;
bMatrix4x4 light_color = kIdentity;
bMatrix4x4 local_light = kIdentity;
bMatrix4x4 local_color = kIdentity;

bVector4 lig[3] = {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
bVector4 col[3] = {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
bVector4 amb = {0.0f, 0.0f, 0.0f, 0.0f};
bMatrix4x4 NULL_light = {};

float color0[4] = {0.8f, 0.3f, 0.3f, 1.0f};
float color1[4] = {0.3f, 0.8f, 0.3f, 1.0f};
float color2[4] = {0.3f, 0.3f, 0.8f, 1.0f};
float ambient[4] = {0.7f, 0.7f, 0.7f, 0.0f};

// Resets the shared light matrices, so creating another view affects existing ones as well. The
// light colours are copied here; later edits to color0 to color2 or ambient do not reach
// light_color by themselves.
DadiView::DadiView()
{
    normal_light = kIdentity;
    light_color = kIdentity;
    local_light = kIdentity;
    local_color = kIdentity;
    LightColorMatrix(light_color, color0, color1, color2, ambient);
}

// The view owns the lights in its active list, so they must come from new and must not be deleted
// elsewhere.
DadiView::~DadiView()
{
    for (uint32_t i = 0; i < nActiveLights && i < MAX_ACTIVE_LIGHTS; ++i) {
        if (ActiveLightList[i]) {
            delete ActiveLightList[i];
            ActiveLightList[i] = nullptr;
        }
    }
    nActiveLights = 0;
    changed = 1;
}

// Only the pointer is kept. The camera must outlive its use by BeginFrame, and the destructor does
// not delete it.
void DadiView::SetCamera(DadiCamera* camera)
{
    ViewState.pCamera = camera;
    changed = 1;
}

void DadiView::SetViewPort(float u, float v, float width, float height)
{
    ViewState.u = u;
    ViewState.v = v;
    ViewState.width = width;
    ViewState.height = height;
    changed = 1;
}

void DadiView::SetAmbientLight(unsigned int colour)
{
    ViewState.AmbientColour = colour;
    changed = 1;
}

void DadiView::SetBackgroundColour(unsigned int colour)
{
    ViewState.BackGroundColour = colour;
    changed = 1;
}

void DadiView::BeginFrame()
{
    DadiCamera* camera = ViewState.pCamera;
    // Returns without clearing changed, so a new background colour waits until a camera is set.
    if (!camera) {
        bMatrix4x4 identity = kIdentity;
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, identity);
        return;
    }
    // Has to run before W2C is read on the next line.
    camera->UpdateMatrix();
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, camera->W2C);
    if (changed) {
        changed = 0;
        DadiDevice::argxSetBackgroundColor(ViewState.BackGroundColour);
    }
}
