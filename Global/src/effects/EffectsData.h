// The records of the effects data: particle emitters, lightning bolts and
// the effect groups the game starts. These are the program's own records,
// built by the loader from the big-endian file images (EffectsFile.h holds
// the file's layout); the names and texture names point into storage the
// loader owns for as long as the file is registered.
#pragma once

#include <cstdint>

struct sfx_Effect;
struct sfx_Bolt;

enum SFX_RENDER_MODE : int {
    BILLBOARD_SFX = 0,     // facing the camera
    GROUNDBOARD_SFX = 1,   // lying flat, turned in the ice's plane
    GROUNDER_SFX = 2,      // lying flat just above the ice
    DIRECTIONAL_SFX = 3,
    PIVOTELOCKED_SFX = 4,  // stretched from a fixed point
};

// Where an emitter or a bolt's end sits.
enum SFX_TARGET : int {
    SFX_PUCK = 0,
    SFX_NET = 1,
    SFX_AREANA = 2,
    SFX_FEET = 3,
    SFX_KNEES = 4,
    SFX_BODY = 5,
    SFX_ELBOWS = 6,
    SFX_HANDS = 7,
    SFX_HEAD = 8,
    SFX_TRIGGER = 9,
    SFX_AI = 10,
    SFX_SHOULDER = 11,
    SFX_MIDBACK = 12,
    SFX_BELOW_PLAYER = 13,
    SFX_ABOVE_PLAYER = 14,
    SFX_WAYABOVE_PLAYER = 15,
    SFX_CROWD = 16,
    SFX_JUMBOTRON = 17,
};

enum SFX_FLOW : int {
    SFX_FOUNTAIN = 0,
    SFX_BURST = 1,
    SFX_MOTION_ACTIVATED = 2,
    SFX_FOUNTAIN_LOCK_FOREVER = 3,
};

enum SFX_REPLAY : int {
    PLAY_DEFAULT = 0,
    PLAY_DEFAULT_EXCEPT_NIS = 1,
    PLAY_DEFAULT_EXCEPT_REPLAY = 2,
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

enum eKeyAction : int {
    sfx_PLAY_ONCE = 0,
    sfx_LOOP = 1,
};

enum eBoltAppearance : int {
    sfx_POW = 0,
    sfx_ScrollInOut = 1,
};

enum eGroupAction : int {
    SIMULTANEOUS = 0,
    SEQUENTIAL = 1,
    SEQUENTIAL_LOOP = 2,
};

// Red, green, blue, alpha; 1.0 draws as 128, the console's full intensity.
struct sfx_Vector4 {
    float x, y, z, w;
};

// One key frame of a particle's life. Plain words, the same in the file and
// in memory.
struct sfx_KeyFrame {
    float Duration;
    uint32_t Colour;  // red in bits 24-31, green 16-23, blue 8-15, alpha 0-7
    sfx_Vector4 iDiffuse;
    sfx_Vector4 dDiffuse;
    float Velocity, VelocityVar;
    float Rotation, RotationVar;
    float Scale, ScaleVar;
};
static_assert(sizeof(sfx_KeyFrame) == 64, "a key frame is 16 words");

// A particle emitter.
struct sfx_Effect {
    SFX_RENDER_MODE rMode;
    SFX_TARGET tMode;
    int lock;  // non-zero: live particles follow the emitter
    SFX_FLOW flow;
    SFX_REPLAY replay;
    uint32_t pad1, pad2;
    float emitterLife;  // 99.9 or more: forever
    float emitDist;     // above 0: one particle per emitDist metres travelled
    uint32_t amount;
    float area;
    float Spread;  // degrees
    float size, sizeVar;
    float Gravity;
    float rotationInt;
    SFX_BLEND_MODE overLay;
    const char* texture;  // null when the record names none
    uint32_t tRows, tColumns;
    float animRate;
    uint32_t Glow;  // red in bits 24-31, green 16-23, blue 8-15; 0: no glow light
    float GlowRadius;
    eKeyAction KeyAction;
    sfx_KeyFrame* Key;  // numKeyFrames frames, or null
    int numKeyFrames;
};

// A lightning bolt: its colour, width and spread at the start, and the
// change in width and spread from one link to the next.
struct sfx_Bolt {
    SFX_RENDER_MODE rMode;
    SFX_TARGET From;
    SFX_TARGET To;
    eBoltAppearance Appearance;
    uint32_t pad1, pad2;
    SFX_BLEND_MODE overLay;
    const char* texture;
    uint32_t tRows, tColumns;
    float animRate;
    float Life;  // seconds; exactly 100.0: until removed
    uint32_t Links;
    float Scroll;
    float Shake;
    uint32_t TopColour;
    sfx_Vector4 TopDiffuse;
    float TopWidth;
    float TopSpread;
    uint32_t BotColour;
    sfx_Vector4 BotDiffuse;
    float BotWidth;
    float BotSpread;
    sfx_Vector4 dDiffuse;
    float dWidth;
    float dSpread;
};

struct EffectScript {
    float delay;         // seconds before the effect starts
    sfx_Effect* effect;  // null when the file named no loaded record
};

struct BoltScript {
    float delay;  // kept, not used
    sfx_Bolt* bolt;
};

// What callers start: particle effects and bolts together.
struct EffectGroup {
    int TEST;
    eGroupAction effectsAction;
    EffectScript* effectList;  // null when the list is empty
    int numEffects;            // entries used; never more than the list holds
    eGroupAction boltsAction;
    BoltScript* boltList;
    int numBolts;
};
