// The test disc's people skeletons and animations: a procedural 33-joint
// biped (the skater tree "player" and the goalie tree "Player") and a set of
// synthetic keyed animations in the animation package "anims.pck", named
// after the animation rows they play.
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
    WristShot,
    SlapWindup,
    SlapRelease,
    Pass,
    Check,
    Fall,
    GoalieStance,
    GoalieSkate,
    GoalieSaveHigh,
    GoalieSaveLow,
    GoalieButterfly,
    Idle,
    Cinematic,
};

struct GeneratedAnimation {
    int row;            // the animation row whose main name it carries
    AnimKind kind;
    int frames;         // keys of every animated track; the Interval ends at frames - 1
    float speed;        // metres per second of root motion (skating kinds)
};
const std::vector<GeneratedAnimation>& GeneratedAnimations();
// The package: every generated animation, the cinematic's second key block
// after it.
AnimationDesc GenerateAnimation(const GeneratedAnimation& g, const std::string& name);
Bytes AnimationPackage();
Bytes SkaterTreeFile();
Bytes GoalieTreeFile();
