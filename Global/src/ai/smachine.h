// The skater's locomotion machines: the angles and speeds at which they
// switch state, and the glue tables that give each state its pad handler
// and its animations for either hand, with or without the puck.
#pragma once

#include <cstdint>

#include "Global/src/ai/player.h"
#include "Global/src/animation/animlist.h"

// Turning thresholds in 16-bit angle units: a turn is entered at 60 degrees
// and left at 30, an inline (crossover) turn entered at 110 and left at 49,
// so neither flickers on and off at its boundary.
constexpr int TURN_DELTA = 10922;
constexpr int EXIT_TURN_DELTA = 5461;
constexpr int INLINE_DELTA = 20024;
constexpr int EXIT_INLINE_DELTA = 8920;
// A standing skater told to go more than 75 degrees off his travel steps
// sideways; a moving one wanting more than 100 degrees stops instead.
constexpr int SIDE_STEP_START_DELTA = 13653;
constexpr int STOP_DELTA = 18204;

// Below this desired speed a skater means to stand.
constexpr float STAND_DESIRED_SPEED = 1.16f;
// At or below this speed he can turn about on the spot; a desired speed at
// or above it makes him dig in with an accelerating or side-step start.
constexpr float STOP_SPEED = 3.48f;

// Angle units, kept as a float as the tuning reads it.
extern float g_nForwardsToBackwardsTransitionAngle;
// The smoothed sideways push of the stick while stick handling: 1 is centred,
// 0 fully to one side, 2 fully to the other.
extern float g_fAnimTestBlend;

// A state's pad handler and its animations: the right-hand fields for a
// right-handed skater, the wPuck fields while he carries the puck.
struct tGlue {
    tControllerContext ControllerContext;
    eAnimIndex Right;
    eAnimIndex Left;
    eAnimIndex RightwPuck;
    eAnimIndex LeftwPuck;
};

// The forward states add pitchfork, turbo and casual variants; ANM_NONE
// means the state has no such variant.
struct tExtraGlue : tGlue {
    eAnimIndex RightPitchfork;
    eAnimIndex LeftPitchfork;
    eAnimIndex RightTurbo;
    eAnimIndex LeftTurbo;
    eAnimIndex RightTurbowPuck;
    eAnimIndex LeftTurbowPuck;
    eAnimIndex LeftCasual;
    eAnimIndex RightCasual;
};

constexpr int NUM_FORWARD_GLUE_STATES = 20;
constexpr int NUM_BACKWARD_GLUE_STATES = 10;
// The forward state that plays the stick-handling pair; it has no glue row.
constexpr int FORWARD_STATE_STICK_HANDLING = 20;
extern const tExtraGlue ForwardLookup[NUM_FORWARD_GLUE_STATES];
extern const tGlue BackwardsLookup[NUM_BACKWARD_GLUE_STATES];

// Deke spins by the 45-degree sector the opponent stands in seen from the
// body, two hands a sector, the second half for a puck carrier.
constexpr int NUM_DEKE_ANIMS = 32;
extern const eAnimIndex dekeAnims[NUM_DEKE_ANIMS];
constexpr int NUM_GUARD_ANIMS = 3;
extern const eAnimIndex guardAnims[NUM_GUARD_ANIMS];
constexpr int NUM_BENCH_SIT_ANIMS = 19;
extern const eAnimIndex benchSitAnims[NUM_BENCH_SIT_ANIMS];
constexpr int NUM_BENCH_STAND_ANIMS = 12;
extern const eAnimIndex benchStandAnims[NUM_BENCH_STAND_ANIMS];

// The weight of the side animation of the stick-handling pair against the
// centre one: how far g_fAnimTestBlend is from centred, within 0..1.
float AnimTestCallback(uint64_t param, float dt);
