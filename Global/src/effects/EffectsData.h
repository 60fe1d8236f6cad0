// The records of the effects data that the renderers read: how an effect's
// quads face the camera and how they blend. Only the fields drawing needs
// are here; the loader fills them from the effects files.
#pragma once

enum SFX_RENDER_MODE : int {
    BILLBOARD_SFX = 0,     // facing the camera
    GROUNDBOARD_SFX = 1,   // lying flat, turned in the ice's plane
    GROUNDER_SFX = 2,      // lying flat just above the ice
    DIRECTIONAL_SFX = 3,
    PIVOTELOCKED_SFX = 4,  // stretched from a fixed point
};

// Handed to the post-render batcher as its blend mode number.
enum SFX_BLEND_MODE : int {
    BLEND_ALPHA = 0,
    BLEND_COLOUR = 1,
    ADDITIVE_ALPHA = 2,
    ADDITIVE_COLOUR = 3,
    SUBTRACTIVE_ALPHA = 4,
    SUBTRACTIVE_COLOUR = 5,
    PUNCH = 6,
    PUNCH_ALPHA = 7,
    ROBO_BLEND = 8,
};

// Red, green, blue, alpha; 1.0 draws as 128, the console's full intensity.
struct sfx_Vector4 {
    float x, y, z, w;
};

// A particle emitter.
struct sfx_Effect {
    SFX_RENDER_MODE rMode;
    SFX_BLEND_MODE overLay;
};

// A lightning bolt: its colour, width and spread at the start, and the
// change in width and spread from one link to the next.
struct sfx_Bolt {
    SFX_RENDER_MODE rMode;
    SFX_BLEND_MODE overLay;
    sfx_Vector4 TopDiffuse;
    float TopWidth;
    float TopSpread;
    float dWidth;
    float dSpread;
};
