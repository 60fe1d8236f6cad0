// The goalie's movement machines: the lookups that give each state of a
// machine its pad handler, its animation and the stance it ends in, the step
// table of the crease, the save lookups the save choice reads, and the
// goalie's skating and passing animations.
#pragma once

#include <cstdint>

#include "Global/src/ai/player.h"

// One state of a goalie machine. ani -1: the state has no animation of its
// own and whatever plays goes on; recover -1: it ends where it began.
struct tCreaseGlue {
    tControllerContext ControllerContext;
    int32_t ani;
    int32_t recover;
};

constexpr int NUM_CREASE_STATES = 17;
constexpr int NUM_BUTTERFLY_STATES = 6;
constexpr int NUM_GUARD_CORNER_STATES = 6;
constexpr int NUM_BLOCK_PASS_STATES = 10;
// A save lookup: 0-6 high and 7-13 low saves, each row from the blocker
// side's extreme across to the glove side's, then getting up and the idle.
constexpr int NUM_SAVE_LOOKUP_STATES = 16;
constexpr int SAVE_LOOKUP_GET_UP = 14;
constexpr int SAVE_LOOKUP_IDLE = 15;
constexpr int NUM_TRANSITION_TO_SIDE_STATES = 2;
constexpr int NUM_POST_TO_POST_STATES = 4;

extern const tCreaseGlue CreaseLookup[NUM_CREASE_STATES];
extern const tCreaseGlue ButterflyLookup[NUM_BUTTERFLY_STATES];
extern const tCreaseGlue GuardCornerLookup[NUM_GUARD_CORNER_STATES];
extern const tCreaseGlue BlockPassLookup[NUM_BLOCK_PASS_STATES];

extern const tCreaseGlue SaveReadyLookup[NUM_SAVE_LOOKUP_STATES];
extern const tCreaseGlue SaveReadyToButterflyLookup[NUM_SAVE_LOOKUP_STATES];
extern const tCreaseGlue SavePokeCheckLookup[NUM_SAVE_LOOKUP_STATES];
extern const tCreaseGlue SaveButterflyLookup[NUM_SAVE_LOOKUP_STATES];
extern const tCreaseGlue SaveReadyCatchLookup[NUM_SAVE_LOOKUP_STATES];
extern const tCreaseGlue SaveOnAssLookup[NUM_SAVE_LOOKUP_STATES];
extern const tCreaseGlue SaveGloveSideLookup[NUM_SAVE_LOOKUP_STATES];
extern const tCreaseGlue SaveBlockerSideLookup[NUM_SAVE_LOOKUP_STATES];
extern const tCreaseGlue SaveReadyToGloveSideLookup[NUM_SAVE_LOOKUP_STATES];
extern const tCreaseGlue SaveReadyToBlockerSideLookup[NUM_SAVE_LOOKUP_STATES];
extern const tCreaseGlue SaveButterflyToGloveSideLookup[NUM_SAVE_LOOKUP_STATES];
extern const tCreaseGlue SaveButterflyToBlockerSideLookup[NUM_SAVE_LOOKUP_STATES];
// 0 onto the blocker side, 1 onto the glove side.
extern const tCreaseGlue TransitionButterflyToOnSide[NUM_TRANSITION_TO_SIDE_STATES];
extern const tCreaseGlue PostToPost[NUM_POST_TO_POST_STATES];

// The crease steps by size (rows: far, medium, near, in place) and direction
// (columns below); the values are crease states.
constexpr int NUM_CREASE_STEP_ROWS = 4;
constexpr int NUM_CREASE_STEP_COLUMNS = 5;
enum eCreaseStepRow : int { CSR_FAR = 0, CSR_MEDIUM = 1, CSR_NEAR = 2, CSR_IN_PLACE = 3 };
enum eCreaseStepColumn : int {
    CSC_BLOCKER = 0,
    CSC_GLOVE = 1,
    CSC_FORWARD_BLOCKER = 2,  // ahead, a little to the blocker side
    CSC_FORWARD = 3,
    CSC_BACKWARD = 4,
};
extern const int32_t creaseStateTable[NUM_CREASE_STEP_ROWS][NUM_CREASE_STEP_COLUMNS];

// Skating out of the crease, by skating state, with and without the puck.
constexpr int NUM_GOALIE_SKATE_STATES = 8;
extern const eAnimIndex gForwardWithPuckAnims[NUM_GOALIE_SKATE_STATES];
extern const eAnimIndex gForwardWithoutPuckAnims[NUM_GOALIE_SKATE_STATES];

// The goalie's passes standing and from the smother: glove side, middle,
// blocker side, then the stance he ends in (no release).
constexpr int NUM_GOALIE_PASS_ANIMS = 4;
extern const tPassGlue GoalieReadyPassAnims[NUM_GOALIE_PASS_ANIMS];
extern const tPassGlue GoalieSmotherPassAnims[NUM_GOALIE_PASS_ANIMS];

// Zero vectors shared by the goalie code.
extern bVector3 v3Zero;
extern bVector2 v2Zero;

// Beyond this in the crease or the butterfly, the desired point lies to the
// blocker side (0x1000..0x7000) or to the glove side (0x9000..0xF000); below
// 0x2000 or above 0xC000 it lies ahead. The direction is the body's minus
// the bearing of the point.
inline bool PointOnBlockerSide(unsigned short r) { return r > 0x1000 && r < 0x7000; }
inline bool PointOnGloveSide(unsigned short r) { return r > 0x9000 && r < 0xF000; }
