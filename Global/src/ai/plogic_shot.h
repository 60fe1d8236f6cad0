// Shots: the kinds of shot, the slap shot's and the wrap-around's stages,
// the animation rows every shot is played from and the tuning of a shot's
// speed, spread and worth to the goalie's fatigue.
#pragma once

#include <cstdint>

#include "Global/src/ai/player.h"

// The kind of shot; also the shot's sub-type on the puck and on ET_SHOT.
enum tShotType : int {
    SHOT_SLAP = 0,
    SHOT_WRIST = 1,
    SHOT_BACKHAND = 2,
    SHOT_ONETIMER = 3,
    SHOT_ONETIMER_INCLOSE = 4,
    SHOT_ONETIMER_DIVING = 5,
    SHOT_DEFLECTION = 6,
    SHOT_WRAPAROUND = 7,
    SHOT_NONE = 8,
};
constexpr int NUM_SHOT_TYPES = 8;

// The slap shot's sub-states; the dumps go straight to the release.
enum tSlapShotState : int {
    SLAPSHOT_WINDUP = 0,
    SLAPSHOT_TRANSITION_TO_RELEASE = 1,
    SLAPSHOT_RELEASE = 2,
    SLAPSHOT_DUMP = 3,
    SLAPSHOT_DUMP_ACROSS = 4,
    MAX_SLAPSHOT_STATE = 5,
};

// Which box round the net a wrap-around is taken from; also its sub-state.
enum tWrapAroundState : int {
    WRAPAROUND_BEHIND = 0,
    WRAPAROUND_LEFT_SIDE = 1,
    WRAPAROUND_RIGHT_SIDE = 2,
};

// What m_nActionTemp holds during a slap shot.
enum tSlapShotIntent : int {
    SLAPSHOT_REAL = 0,
    SLAPSHOT_FAKE = 1,
    SLAPSHOT_FAKE_INTO_PASS = 2,
    SLAPSHOT_COMPUTER_FAKE_PASS = 3,
};

// The shot rows. Every row is authored for a left-handed shooter; the pad
// handler named first plays while the row does.
struct tSlapShotWindupGlue {
    tControllerContext ControllerContext;
    int Left;            // the windup standing
    int LeftPhaseLeft;   // skating, by the skate phase
    int LeftPhaseRight;
    int16_t AngleAdj;    // added to the aim while he winds up
    int ReleaseState;    // the row of SlapShotReleaseStates
    int FakeState;
};
struct tSlapShotReleaseGlue {
    tControllerContext ControllerContext;
    int Left;
    float ReleaseFrame;  // the frame the puck leaves the blade
};
struct tWristShotGlue {
    tControllerContext ControllerContext;
    int Left;
    int16_t AngleAdj;
    float ReleaseFrame;
    tShotType eShotType;
};
struct tWrapAroundGlue {
    tControllerContext ControllerContext;
    int Left;  // -1: the row cannot be played
    int16_t AngleAdj;       // the heading to face, left-handed
    int16_t RightAngleAdj;  // and right-handed
    float ReleaseFrame;
    tShotType eShotType;
    float fXIdeal, fYIdeal;  // where the puck leaves, attacking +y
    int16_t ReleaseSide;     // the post the goalie must cover: +1 or -1
    int16_t FlipHand;        // non-zero: a right-hander plays it mirrored
    float PowerBoost;
    // The box the last ShouldWrapAround that found one stood in.
    static tWrapAroundState s_eWrapAroundState;
};

constexpr int NUM_SLAPSHOT_ROWS = 5;
constexpr int NUM_WRISTSHOT_ROWS = 8;
constexpr int NUM_WRAPAROUND_BOXES = 3;
constexpr int NUM_WRAPAROUND_ROWS = 2;
extern const tSlapShotWindupGlue SlapShotWindupStates[NUM_SLAPSHOT_ROWS];
extern const tSlapShotReleaseGlue SlapShotReleaseStates[NUM_SLAPSHOT_ROWS];
extern const int mapWindupsLeftToRight[NUM_SLAPSHOT_ROWS];
extern const tWristShotGlue WristShotStates[NUM_WRISTSHOT_ROWS];
extern const tWristShotGlue WristShotInCloseStates[NUM_WRISTSHOT_ROWS];
extern const int gMapWristShotAnimsLeftToRight[NUM_WRISTSHOT_ROWS];
extern const tWrapAroundGlue* const WrapAroundStates[NUM_WRAPAROUND_BOXES];
extern const int gMapWrapAroundAnimsLeftToRight[NUM_WRAPAROUND_ROWS];

// A wrap-around box for a side attacking +y; its y turns with the side.
struct tWrapAroundBox {
    float x, y;            // centre
    float halfX, halfY;
    tWrapAroundState state;
};
extern const tWrapAroundBox WrapAroundGrid[NUM_WRAPAROUND_BOXES];

// The spread multiplier of each kind of shot.
extern const float ShotAccuracy[NUM_SHOT_TYPES];

// Shot fatigue-bonus tuning.
extern float gfFatigueValidDistance;
extern float gfFatigueMinDistance;
extern float gPlayerDownFatigueBonus;
extern float gfFatigueHotSpotBonus;
extern float gfFatigueOneTimerBonus;
extern float gfFatigueFakeShotBonus;
extern float gfFatigueSlapShotBonus;
extern float gfMinBreakawayDistance;
extern float gfMaxBreakawayDistance;
extern float gfMinFatigueBreakawayBonus;
extern float gfMaxFatigueBreakawayBonus;
extern float gfMinOpenDistance;
extern float gfMaxOpenDistance;
extern float gfMaxFatigueOpenBonus;
extern float gfMaxFatigueAttributeBonus;

// The goalie of the other side on the ice; null when the net is empty.
tGoalie* OpposingGoalie(const tPlayer& p);

// Whether y lies beyond `line` towards the end a side attacking along dir
// (+1 or -1) attacks.
inline bool BeyondLine(float y, int dir, float line) { return static_cast<float>(dir) * y > line; }
// Where a body, or the puck, stands on the ice.
bVector2 PlanarOf(tPhysicsBiped& body);
bVector2 PlanarOf(tPuck& puck);

// The direction of a slap shot's windup from the body: 0 straight at the
// aim, then 1 to 4 round the body; the row a left-hander plays.
int SlapShotWindupSector(unsigned short aim, unsigned short body);
// The row of the wrist-shot tables for a net at `toNet` from a body facing
// `body`, the rows turned on by `offset`; the row a left-hander plays.
int WristShotSector(unsigned short toNet, unsigned short body, int offset);
