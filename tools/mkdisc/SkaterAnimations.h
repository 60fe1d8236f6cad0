// The pose toolkit the people's animation generators share, and the skater
// animations of skating, puck handling and the small actions: poses as bends
// of each joint, forward kinematics in the body frame, and the stick aimed so
// that its blade lies where a pose wants it.
#pragma once

#include <array>
#include <vector>

#include "tools/mkdisc/AnimationFiles.h"

namespace biped {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;   // rows are the local axes in parent coordinates
using Quat = std::array<double, 4>; // r, i, j, k

constexpr double kPi = 3.14159265358979323846;

enum Joint {
    Bip01, Pelvis, Spine, LThigh, LCalf, LFoot, RThigh, RCalf, RFoot, Spine1, Spine2, Neck, Head, HeadProp,
    LClavicle, LUpperArm, LForearm, LHand, LFinger0, LFinger01, LFinger1, LFinger11, LProp,
    RClavicle, RUpperArm, RForearm, RHand, RFinger0, RFinger01, RFinger1, RFinger11, RProp, Puck,
};

// The stick's blade in the frame of the stick joint, where the pickup looks
// for the puck.
constexpr Vec3 kBladeInProp = {0.23, -1.675, 0.0};
// Where the puck's centre sits when it lies on the ice.
constexpr double kPuckOnIce = 0.02;
// The frames before the end in which a linked animation hands over to the
// next one; an action's frames all fall before them.
constexpr int kLinkFrames = 4;

// A pose is a rotation for each joint in its own frame (x twist along the
// bone, y and z bends; z bends forward and back about the lateral axis),
// applied before the rest rotation, plus an offset of the root in the body
// frame. A pose that aims its stick puts the blade, and the puck joint with
// it, on the ice at a bearing from the body's centre.
struct Pose {
    Vec3 bend[kBipedJoints] = {};
    Vec3 rootOffset = {0, 0, 0};
    bool aimStick = false;
    double bladeAzimuth = 0;   // radians counter-clockwise from ahead
};

// Root motion over the animation: distance along x and y in metres and the
// heading in 16-bit units, at time t (0..1).
struct RootMotion {
    double x, y;
    double heading;   // in turns of 65536
};

Mat3 Mul(const Mat3& a, const Mat3& b);
Mat3 Transpose(const Mat3& a);
Vec3 MulRow(const Vec3& p, const Mat3& m);
Mat3 FromQuat(const Quat& q);
Quat ToQuat(const Mat3& m);
Mat3 AxisRotation(int axis, double angle);
Mat3 RestLocalFrame(int joint);
Vec3 RestLocalTranslation(int joint);
int Twin(int joint);

double Smooth(double x);
double Bump(double x, double a, double b);
void Sides(Pose& p, int left, const Vec3& l, const Vec3& r);
void SkaterBase(Pose& p, double crouch);
// The goalie's stance: legs wide, glove open, blocker and stick in front.
void GoalieBase(Pose& p, double crouch);
void Stride(Pose& p, double phase, double amount, double direction);
// A stop, u from 0 to 1: the weight drops and the skates turn across to the
// side (+1 left), the slide, and the recovery.
void StopPose(Pose& p, double u, int side);

// The local rotation of a joint bent by a pose, before its quaternion.
Mat3 BentLocalFrame(int joint, const Vec3& bend);

// Every joint's orientation and position in the body frame.
struct BodyFrames {
    Mat3 frame[kBipedJoints];
    Vec3 at[kBipedJoints];
};
BodyFrames Forward(const Pose& p);
// The keys that put the blade and the puck where a pose aims: the stick
// joint's rotation, and the same stick held by the other hand's prop joint
// (a left-hander is drawn mirrored, his props swapping hands, and his blade
// must still be at the puck), and the puck joint's place on the root.
struct StickKeys {
    Mat3 prop;
    Mat3 twin;
    Vec3 twinAt;
    Vec3 puck;
};
StickKeys AimStick(const Pose& p);

// A skating pose's stick on the ice, worked by the animation's style.
void ApplyStyle(const GeneratedAnimation& g, double t, Pose* p);

// The skating, stick-handling and action kinds: false for kinds that are
// not theirs.
bool SkaterActionPose(const GeneratedAnimation& g, double t, Pose* p);
bool SkaterActionRoot(const GeneratedAnimation& g, double t, RootMotion* m);

// The referee's, the goalie's faceoff and the fighter's kinds: false for
// kinds that are not theirs. None of them carries a stick on the ice.
bool OfficialPose(const GeneratedAnimation& g, double t, Pose* p);
bool OfficialRoot(const GeneratedAnimation& g, double t, RootMotion* m);

// A group of animations generated in a file of its own, all of one kind:
// its rows, its poses and root motion, and anything the package record of
// one of them needs beyond its keys (events, stick hands; may be null).
struct AnimationGroup {
    AnimKind kind;
    std::vector<GeneratedAnimation> (*rows)();
    Pose (*pose)(const GeneratedAnimation& g, double t);
    RootMotion (*root)(const GeneratedAnimation& g, double t);
    void (*finish)(const GeneratedAnimation& g, AnimationDesc& a);
    bool stickOnIce;   // the blade, and the puck joint, kept on the ice
};
AnimationGroup GoalieCreaseAnimations();
AnimationGroup GoalieSaveAnimations();
AnimationGroup GoalieActionAnimations();
AnimationGroup OneTimerAnimations();
AnimationGroup BodyCheckAnimations();
AnimationGroup HitReactionAnimations();
AnimationGroup StickCheckAnimations();
AnimationGroup FightAnimations();
// Every group, once; null for a kind no group makes.
const std::vector<AnimationGroup>& AnimationGroups();
const AnimationGroup* GroupOf(AnimKind kind);

} // namespace biped
