// A render view: binds a camera to the display. At the start of each frame
// the camera rebuilds its matrix and it becomes the VIEW transform; the view
// also carries its viewport, ambient and background colours and the lights
// it owns.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"
#include "psx2/dadi/inc/DadiAtom.h"

class DadiCamera;

struct sViewState {
    // The viewport as fractions of the screen.
    float u = 0.0f;
    float v = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
    DadiCamera* pCamera = nullptr;
    // Packed colours with alpha in the high byte. The background goes to
    // the device as it is, which reads it as 0xAARRGGBB.
    uint32_t AmbientColour = 0x80808080u;
    uint32_t BackGroundColour = 0x80000000u;
};

class DadiView : public DadiAtom {
public:
    static constexpr int MAX_ACTIVE_LIGHTS = 8;

    uint32_t nActiveLights = 0;
    // Owned by the view: deleted with it.
    DadiAtom* ActiveLightList[MAX_ACTIVE_LIGHTS] = {};
    // Set by every setter; cleared once BeginFrame has sent the background.
    uint32_t changed = 1;
    sViewState ViewState;

    // Also resets the global lighting matrices the lit programs read.
    DadiView();
    ~DadiView() override;

    void SetCamera(DadiCamera* camera);
    void SetViewPort(float u, float v, float width, float height);
    void SetAmbientLight(unsigned int colour);
    void SetBackgroundColour(unsigned int colour);
    DadiCamera* GetCamera() { return ViewState.pCamera; }

    // Before any drawing of the frame: the camera's matrix as the VIEW
    // transform (identity without a camera) and, when something changed,
    // the background colour to the device.
    void BeginFrame();
    void EndFrame() {}
};

// The lighting matrices of the lit vector-unit programs: light directions
// (rows 0-2) and light colours (rows 0-2, ambient in row 3), with the
// per-object copies the scene lighting makes of them.
extern bMatrix4x4 normal_light;
extern bMatrix4x4 light_color;
extern bMatrix4x4 local_light;
extern bMatrix4x4 local_color;

// What the lighting is built from: three light directions (towards each
// light) and colours, and the ambient colour with each channel held as
// 8388608 + value, so that the value sits in the float's low mantissa bits
// where the programs pick it up as an integer; w carries the alpha the same
// way. NULL_light is all zero: no directional shading.
extern bVector4 lig[3];
extern bVector4 col[3];
extern bVector4 amb;
extern bMatrix4x4 NULL_light;

// The colours a new view starts its lights with.
extern float color0[4];
extern float color1[4];
extern float color2[4];
extern float ambient[4];
