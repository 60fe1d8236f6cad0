// The test disc's people skeletons and animations: a procedural 33-joint
// biped (the skater tree "player" and the goalie tree "Player") and a set of
// synthetic keyed animations in the animation package "anims.pck", named
// after the animation rows they play. In every skater animation the stick's
// blade rests on the ice with the puck joint at it, so a pickup, a carried
// puck and a look ahead at a frame all find the puck where the blade is.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/mkdisc/ChunkWriter.h"

constexpr const char* kAnimPackagePath = "anims.pck";
constexpr const char* kSkaterTreePath = "player/player.ptr";
constexpr const char* kGoalieTreePath = "player/goalie.ptr";
constexpr const char* kSkaterTreeName = "player";
constexpr const char* kGoalieTreeName = "Player";

constexpr int kBipedJoints = 33;
// Animation time: 30 frames to the second.
constexpr float kAnimFramesPerSecond = 30.0f;

// The joint names whose hashes are the tree's node ids; the goalie's stick
// hand carries the stick itself.
const char* BipedJointName(int joint, bool goalie);
int BipedJointParent(int joint);   // -1 for the root
// The rest pose of a joint relative to its parent: translation in metres and
// the rotation as (r, i, j, k).
std::array<float, 3> BipedRestTranslation(int joint);
std::array<float, 4> BipedRestRotation(int joint);

TreeDesc BipedTree(bool goalie);

// The compressed form of a unit quaternion (r, i, j, k): components rounded
// to 11 fractional bits and clamped to [-1, 1).
cSkeletonJointListCQ EncodeRotationKey(const std::array<float, 4>& q);

// What the generator makes and which row names it.
enum class AnimKind {
    Stand,
    Skate,
    SkateBackwards,
    TurnLeft,
    TurnRight,
    Stop,
    WristShot,          // the shots sweep the blade into their sector, the puck
    SlapWindup,         // on it until the key frame that lets it go
    SlapRelease,
    Pass,
    Fall,
    GoalieStance,
    GoalieSkate,
    GoalieSaveHigh,
    GoalieSaveLow,
    GoalieButterfly,
    Idle,
    Cinematic,
    Celebrate,          // sound, facial-animation and expression keys
    FatigueGetUp,       // a tired skater rising from one knee
    FatigueGetUpSlow,   // the same, a hand on the knee
    HitSpin,            // played back, the root turning a quarter turn
    HipCheckThrow,      // the two halves of one linked check, authored in
    HipCheckReceive,    // one space: the receiver starts at the origin
    SkateAlongBoards,   // leaning off the boards on his left
    SideStep,           // a crossover start to one side from standing
    Accelerate,         // short quick strides from standing
    BluelineSkate,      // facing up-ice, crossing over along the blue line
    BluelineBridge,     // from skating ahead onto the blue line
    BackwardsCrossover, // skating backwards, crossing over to one side
    BackwardsTransition,// the pivot from skating forwards to backwards
    BackwardsStop,      // a skater going backwards stops
    StopBridge,         // a stride on the other foot, then the stop
    StickHandle,        // the stick working the puck, held to one side or centred
    Pickup,             // the stick reaches for a loose puck and brings it in
    DekeSpin,           // a full turn on the spot, the puck kept on the stick
    GuardPuck,          // the body turned between the puck and the checker
    BenchSit,
    BenchPout,
    BenchCheer,         // up off the bench with the arms raised, and down again
    BlockDown,          // to the knees, or onto one side, in front of a shot
    BlockIdle,
    BlockUp,
    BlockSlide,         // a sprawl sliding to one side and up again
    FaceoffIdle,
    FaceoffDraw,
    FaceoffShoot,
    HopOverBoards,      // into the boards, up and over them
    RefereeIdle,        // standing tall, watching the play
    RefereeDrop,        // over the dot, the puck let go at the key frame, and back out
    GoalieFaceoffIdle,  // set low for the draw
    FightIdle,          // fists up, bobbing
    WristShotInClose,   // a quick snap from in close, lower and shorter
    FakeShot,           // a windup begun and taken back, the puck kept
    FakeShotPass,       // shaped for a shot, the puck passed off at once
    WrapAround,         // round the post, the puck swept from behind him
    BlockPassDown,      // onto one knee, the stick laid flat across the lane
    BlockPassIdle,
    BlockPassUp,
    // The groups kept in files of their own; `variant` tells their
    // animations apart.
    GoalieCrease,       // the goalie's crease, butterfly, post and skating lookups
    GoalieSave,         // the save grid
    GoalieAction,       // smothers, recoveries, reactions, passes and celebrations in net
    OneTimer,           // one-timers, loose-puck one-timers and deflections
    BodyCheck,          // body checks and both halves of the linked checks
    HitReaction,        // hit reactions, falls and get-ups
    StickCheck,         // poke checks and slashes
    Fight,              // the fighters: squared up, punch, reaction and knockout
};

// How a skating animation carries the stick.
enum AnimStyle : unsigned {
    kStylePlain = 0,
    kStylePuck = 1,         // working the puck on the blade
    kStylePitchfork = 2,    // the stick in one hand, dragged at the side
    kStyleTurbo = 4,        // lower and leaning harder
    kStyleCasual = 8,       // upright and easy
};

// The channel identifiers the animation logic reads, and the keys the
// celebration carries on them.
constexpr uint32_t kEventChannelId = 0xA72F5BD4u;
constexpr uint32_t kSoundChannelId = 207;
constexpr uint32_t kFacialChannelId = 208;
constexpr uint32_t kExpressionChannelId = 0x455A9C0Fu;
constexpr int kCelebrateSound = 248;        // the stick slammed on the ice
constexpr int kCelebrateSoundLevel = 100;
constexpr int kCelebrateFacialAnim = 3;
constexpr int kCelebrateExpression = 2;
// Where the thrower of the linked hip check starts, beside the receiver.
constexpr float kHipCheckThrowerStartY = 0.9f;

struct GeneratedAnimation {
    int row;            // the animation row whose main name it carries
    AnimKind kind;
    int frames;         // keys of every animated track; the Interval ends at frames - 1
    float speed;        // metres per second of root motion (skating kinds)
    int side = 0;       // +1 to the left (counter-clockwise), -1 to the right
    int sector = 0;     // the direction it acts in, eighths of a turn counter-clockwise from ahead
    int key = 0;        // the frame it acts at: a pickup, a release
    unsigned style = kStylePlain;
    int variant = 0;    // tells apart animations of one kind
};
const std::vector<GeneratedAnimation>& GeneratedAnimations();
// A streamed (cinematic) animation holds this many keys a block; blocks
// share their boundary frame so that the swap from one to the next is
// seamless.
constexpr int kCinematicKeysPerBlock = 30;
// Block `block` (1 on) of a streamed animation: its id, then one node per
// joint with the block's key lists.
void WriteCinematicBlock(ChunkWriter& w, const GeneratedAnimation& g, uint32_t animationID, int block);
// The package: every generated animation, the cinematic's second key block
// after it.
AnimationDesc GenerateAnimation(const GeneratedAnimation& g, const std::string& name);
Bytes AnimationPackage();
Bytes SkaterTreeFile();
Bytes GoalieTreeFile();
