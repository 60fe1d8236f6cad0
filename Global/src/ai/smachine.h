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

// The forward machine's states (m_nStateVariable under SM_FORWARDSKATING).
// Each indexes its row of ForwardLookup, except stick handling, which plays
// a blended pair of its own. "Positive" and "negative" are the sides a turn
// goes to (the sign of desired minus actual direction); the bridges are the
// same stop or skate begun from the other foot.
enum eForwardSkateState : int {
    FS_STANDING = 0,
    FS_SKATING = 1,
    FS_SKATING_ALONG_BOARDS = 2,
    FS_TURN_POSITIVE = 3,
    FS_TURN_NEGATIVE = 4,
    FS_INLINE_POSITIVE = 5,
    FS_INLINE_NEGATIVE = 6,
    FS_STOP = 7,
    FS_STOP_OUT_OF_BACKWARDS = 8,
    FS_SIDE_STOP_WALL_AWAY = 9,
    FS_SIDE_STOP_WALL_AWAY_BRIDGE = 10,
    FS_SIDE_STOP_WALL_TURNING_SIDE = 11,
    FS_SIDE_STOP_WALL_TURNING_SIDE_BRIDGE = 12,
    FS_SIDE_STEP_POSITIVE = 13,
    FS_SIDE_STEP_NEGATIVE = 14,
    FS_ACCELERATE = 15,
    FS_BLUELINE_LEFT = 16,
    FS_BLUELINE_LEFT_BRIDGE = 17,
    FS_BLUELINE_RIGHT = 18,
    FS_BLUELINE_RIGHT_BRIDGE = 19,
    FS_STICK_HANDLING = 20,
};

// The backwards machine's states (m_nStateVariable under SM_BACKWARDSKATING),
// each the index of its row of BackwardsLookup. The sides and turns are
// named for a right-handed skater; a left-handed one plays the mirror.
enum eBackwardSkateState : int {
    BS_STANDING = 0,
    BS_SKATING = 1,
    BS_SKATING_WITH_PUCK = 2,
    BS_LOOKING_POSITIVE = 3,
    BS_LOOKING_NEGATIVE = 4,
    BS_STOP = 5,
    BS_CROSSOVER_POSITIVE = 6,
    BS_CROSSOVER_NEGATIVE = 7,
    BS_TRANSITION_CCW = 8,
    BS_TRANSITION_CW = 9,
};

// The hop over the boards at a line change (SM_HOP_OVER_BOARDS): the two
// hops and the states their animations link into.
enum eHopOverBoardsState : int {
    HOB_GOING_OFF = 0,
    HOB_COMING_ON = 1,
    HOB_SAT_ON_BENCH = 2,
    HOB_LANDED_ON_ICE = 3,
};

constexpr int NUM_FORWARD_GLUE_STATES = FS_STICK_HANDLING;
constexpr int NUM_BACKWARD_GLUE_STATES = BS_TRANSITION_CW + 1;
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
