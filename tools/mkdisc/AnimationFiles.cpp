#include "tools/mkdisc/AnimationFiles.h"
#include "tools/mkdisc/SkaterAnimations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "Global/src/animation/animlist.h"
#include "Global/src/eventman/EventTypes.h"
#include "bWare/inc/bStrings.h"

// The skeleton is laid out in two frames. The body frame (the root's parent
// and the root itself) has x forward, y to the left and z up. Below the
// pelvis every joint's frame has x along its bone, and the lateral axis is
// z: the pelvis turns the body frame so that x points up, y forward and z
// left. Left and right twins are mirror images across that lateral axis, so
// drawing a left-hander (every left joint taking its right twin's pose with
// z reflected) gives a true mirror image.

namespace biped {

const char* const kJointNames[kBipedJoints] = {
    "Bip01", "Bip01 Pelvis", "Bip01 Spine", "Bip01 L Thigh", "Bip01 L Calf", "Bip01 L Foot",
    "Bip01 R Thigh", "Bip01 R Calf", "Bip01 R Foot", "Bip01 Spine1", "Bip01 Spine2", "Bip01 Neck",
    "Bip01 Head", "Bip01 Head Prop", "Bip01 L Clavicle", "Bip01 L UpperArm", "Bip01 L Forearm",
    "Bip01 L Hand", "Bip01 L Finger0", "Bip01 L Finger01", "Bip01 L Finger1", "Bip01 L Finger11",
    "Bip01 L Prop", "Bip01 R Clavicle", "Bip01 R UpperArm", "Bip01 R Forearm", "Bip01 R Hand",
    "Bip01 R Finger0", "Bip01 R Finger01", "Bip01 R Finger1", "Bip01 R Finger11", "Bip01 R Prop", "puck",
};

const int kParents[kBipedJoints] = {
    -1, Bip01, Pelvis, Spine, LThigh, LCalf, Spine, RThigh, RCalf, Spine, Spine1, Spine2, Neck, Head,
    Neck, LClavicle, LUpperArm, LForearm, LHand, LFinger0, LHand, LFinger1, LHand,
    Neck, RClavicle, RUpperArm, RForearm, RHand, RFinger0, RHand, RFinger1, RHand, Bip01,
};

// Rest positions below the pelvis, in the pelvis frame (x up, y forward,
// z left), for the centre and left joints; right joints mirror their twins.
struct RestJoint {
    Vec3 position;
    char axis;   // where the bone points: 'u' up, 'd' down, 'f' forward, 'l' left
};
const RestJoint kRest[kBipedJoints] = {
    {{0, 0, 0}, 'u'},              // Bip01 (its own frame is the body frame)
    {{0, 0, 0}, 'u'},              // Pelvis
    {{0.10, 0, 0}, 'u'},           // Spine
    {{-0.08, 0, 0.10}, 'd'},       // L Thigh
    {{-0.50, 0.02, 0.11}, 'd'},    // L Calf
    {{-0.90, 0, 0.11}, 'f'},       // L Foot
    {{}, 'd'}, {{}, 'd'}, {{}, 'f'},
    {{0.22, 0, 0}, 'u'},           // Spine1
    {{0.34, 0, 0}, 'u'},           // Spine2
    {{0.50, 0, 0}, 'u'},           // Neck
    {{0.58, 0, 0}, 'u'},           // Head
    {{0.75, 0.05, 0}, 'u'},        // Head Prop
    {{0.47, 0, 0.03}, 'l'},        // L Clavicle
    {{0.47, 0, 0.18}, 'd'},        // L UpperArm
    {{0.19, 0, 0.20}, 'd'},        // L Forearm
    {{-0.06, 0.02, 0.20}, 'd'},    // L Hand
    {{-0.09, 0.05, 0.20}, 'd'},    // L Finger0
    {{-0.12, 0.06, 0.20}, 'd'},    // L Finger01
    {{-0.14, 0.02, 0.20}, 'd'},    // L Finger1
    {{-0.18, 0.02, 0.20}, 'd'},    // L Finger11
    {{-0.13, 0.03, 0.20}, 'd'},    // L Prop
    {{}, 'l'}, {{}, 'd'}, {{}, 'd'}, {{}, 'd'}, {{}, 'd'}, {{}, 'd'}, {{}, 'd'}, {{}, 'd'}, {{}, 'd'},
    {{0, 0, 0}, 'u'},              // Puck (placed in the body frame below)
};
// The root stands at the hip's height; the puck lies on the ice in front of
// the stick side.
const Vec3 kRootRest = {0, 0, 0.95};
const Vec3 kPuckRest = {0.60, -0.15, -0.93};

int Twin(int j)
{
    if (j >= LThigh && j <= LFoot)
        return j + 3;
    if (j >= RThigh && j <= RFoot)
        return j - 3;
    if (j >= LClavicle && j <= LProp)
        return j + 9;
    if (j >= RClavicle && j <= RProp)
        return j - 9;
    return j;
}

bool IsRight(int j) { return (j >= RThigh && j <= RFoot) || (j >= RClavicle && j <= RProp); }

Mat3 Identity3() { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

Mat3 Mul(const Mat3& a, const Mat3& b)
{
    Mat3 m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
    return m;
}

Mat3 Transpose(const Mat3& a)
{
    Mat3 m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = a[c][r];
    return m;
}

Vec3 MulRow(const Vec3& p, const Mat3& m)
{
    return {p[0] * m[0][0] + p[1] * m[1][0] + p[2] * m[2][0], p[0] * m[0][1] + p[1] * m[1][1] + p[2] * m[2][1],
            p[0] * m[0][2] + p[1] * m[1][2] + p[2] * m[2][2]};
}

// The matrix the game builds from a quaternion.
Mat3 FromQuat(const Quat& q)
{
    const double r = q[0], i = q[1], j = q[2], k = q[3];
    return {{{1 - 2 * (j * j + k * k), 2 * (i * j - r * k), 2 * (i * k + r * j)},
             {2 * (i * j + r * k), 1 - 2 * (i * i + k * k), 2 * (j * k - r * i)},
             {2 * (i * k - r * j), 2 * (j * k + r * i), 1 - 2 * (i * i + j * j)}}};
}

Quat ToQuat(const Mat3& m)
{
    const double trace = m[0][0] + m[1][1] + m[2][2];
    Quat q;
    if (trace > 0) {
        const double s = std::sqrt(trace + 1.0) * 2;
        q = {0.25 * s, (m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s};
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const double s = std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) * 2;
        q = {(m[2][1] - m[1][2]) / s, 0.25 * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s};
    } else if (m[1][1] > m[2][2]) {
        const double s = std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) * 2;
        q = {(m[0][2] - m[2][0]) / s, (m[0][1] + m[1][0]) / s, 0.25 * s, (m[1][2] + m[2][1]) / s};
    } else {
        const double s = std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) * 2;
        q = {(m[1][0] - m[0][1]) / s, (m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25 * s};
    }
    const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (double& c : q)
        c /= n;
    return q;
}

Mat3 AxisRotation(int axis, double angle)
{
    Quat q = {std::cos(angle / 2), 0, 0, 0};
    q[1 + axis] = std::sin(angle / 2);
    return FromQuat(q);
}

// The orientation of a bone pointing along dir, in the pelvis frame, for a
// left or centre joint.
Mat3 BoneFrame(char axis)
{
    switch (axis) {
    case 'd':   // half a turn about the lateral axis
        return {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
    case 'f':   // a quarter turn about the lateral axis
        return {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
    case 'l':   // a quarter turn about the forward axis
        return {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}};
    default:
        return Identity3();
    }
}

Mat3 MirrorZ(const Mat3& m)
{
    Mat3 r = m;
    for (int a = 0; a < 3; ++a) {
        r[a][2] = -r[a][2];
        r[2][a] = -r[2][a];
    }
    return r;
}

// Each joint's rest orientation and position in the pelvis frame.
struct RestPose {
    Mat3 frame[kBipedJoints];
    Vec3 position[kBipedJoints];
};

const RestPose& Rest()
{
    static const RestPose pose = [] {
        RestPose p;
        for (int j = 0; j < kBipedJoints; ++j) {
            const int source = IsRight(j) ? Twin(j) : j;
            Mat3 frame = BoneFrame(kRest[source].axis);
            Vec3 position = kRest[source].position;
            if (IsRight(j)) {
                frame = MirrorZ(frame);
                position[2] = -position[2];
            }
            p.frame[j] = frame;
            p.position[j] = position;
        }
        return p;
    }();
    return pose;
}

// The pelvis frame seen from the body frame: x up, y forward, z left.
const Mat3 kPelvisInBody = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};

Mat3 RestLocalFrame(int j)
{
    if (j == Bip01 || j == Puck)
        return Identity3();
    if (j == Pelvis)
        return kPelvisInBody;
    const RestPose& rest = Rest();
    return Mul(rest.frame[j], Transpose(rest.frame[kParents[j]]));
}

Vec3 RestLocalTranslation(int j)
{
    if (j == Bip01)
        return kRootRest;
    if (j == Puck)
        return kPuckRest;
    if (j == Pelvis)
        return {0, 0, 0};
    const RestPose& rest = Rest();
    const int parent = kParents[j];
    const Vec3& a = rest.position[j];
    const Vec3& b = rest.position[parent];
    return MulRow({a[0] - b[0], a[1] - b[1], a[2] - b[2]}, Transpose(rest.frame[parent]));
}

// Poses. A pose is a rotation for each joint in its own frame (x twist along
// the bone, y and z bends; z bends forward and back about the lateral axis),
// applied before the rest rotation, plus an offset of the root in the body
// frame.

double Smooth(double x)
{
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

// 0 outside [a, b], rising smoothly to 1 at the middle and falling back,
// with no kink where it leaves 0.
double Bump(double x, double a, double b)
{
    if (x <= a || x >= b)
        return 0;
    const double s = std::sin(kPi * (x - a) / (b - a));
    return s * s;
}

// Both sides at once: the right side's bends are mirrored so that a
// positive forward swing means forward on either side.
void Sides(Pose& p, int left, const Vec3& l, const Vec3& r)
{
    p.bend[left] = l;
    p.bend[Twin(left)] = {-r[0], -r[1], r[2]};
}

// The crouch every skater holds.
void SkaterBase(Pose& p, double crouch)
{
    p.bend[Spine] = {0, 0, -0.25 * crouch};
    p.bend[Spine1] = {0, 0, -0.1 * crouch};
    Sides(p, LThigh, {0, 0, 0.45 * crouch}, {0, 0, 0.45 * crouch});
    Sides(p, LCalf, {0, 0, -0.8 * crouch}, {0, 0, -0.8 * crouch});
    Sides(p, LFoot, {0, 0, 0.3 * crouch}, {0, 0, 0.3 * crouch});
    // Both hands on the stick, held in front.
    Sides(p, LUpperArm, {0, 0.2, 0.55}, {0, 0.1, 0.35});
    Sides(p, LForearm, {0, 0, 0.8}, {0, 0, 0.6});
    p.rootOffset = {0, 0, -0.12 * crouch};
}

void Stride(Pose& p, double phase, double amount, double direction)
{
    const double s = std::sin(2 * kPi * phase) * amount;
    const double push = std::max(0.0, s), recover = std::max(0.0, -s);
    p.bend[Spine][0] += 0.12 * s;
    Sides(p, LThigh, {0, 0.35 * push * direction, 0.45 + 0.25 * recover},
          {0, 0.35 * recover * direction, 0.45 + 0.25 * push});
    Sides(p, LCalf, {0, 0, -0.8 - 0.35 * recover}, {0, 0, -0.8 - 0.35 * push});
    Sides(p, LUpperArm, {0, 0.2, 0.55 - 0.25 * s}, {0, 0.1, 0.35 + 0.25 * s});
    p.rootOffset[1] += 0.05 * s;
    p.rootOffset[2] += 0.02 * std::cos(4 * kPi * phase) * amount;
}

void GoalieBase(Pose& p, double crouch)
{
    p.bend[Spine] = {0, 0, -0.3 * crouch};
    Sides(p, LThigh, {0, 0.3, 0.7 * crouch}, {0, 0.3, 0.7 * crouch});
    Sides(p, LCalf, {0, -0.15, -1.1 * crouch}, {0, -0.15, -1.1 * crouch});
    Sides(p, LFoot, {0, 0, 0.4 * crouch}, {0, 0, 0.4 * crouch});
    // Glove open at the side, blocker and stick down in front.
    Sides(p, LUpperArm, {0, 0.6, 0.5}, {0, 0.2, 0.6});
    Sides(p, LForearm, {0, 0, 0.9}, {0, 0, 0.5});
    p.rootOffset = {0, 0, -0.25 * crouch};
}

Mat3 BentLocalFrame(int joint, const Vec3& bend)
{
    const Mat3 d = Mul(Mul(AxisRotation(2, bend[2]), AxisRotation(1, bend[1])), AxisRotation(0, bend[0]));
    return Mul(d, RestLocalFrame(joint));
}

} // namespace biped

namespace {

using namespace biped;

// The goalie carries his stick in his hand as it lies; a skater's blade
// rests on the ice, the puck joint with it, in every animation, so that
// blending one into another never flings the puck's point about.
bool SkaterStick(AnimKind kind)
{
    if (const AnimationGroup* group = GroupOf(kind))
        return group->stickOnIce;
    switch (kind) {
    case AnimKind::GoalieStance:
    case AnimKind::GoalieSkate:
    case AnimKind::GoalieSaveHigh:
    case AnimKind::GoalieSaveLow:
    case AnimKind::GoalieButterfly:
    case AnimKind::Cinematic:
    case AnimKind::RefereeIdle:
    case AnimKind::RefereeDrop:
    case AnimKind::GoalieFaceoffIdle:
    case AnimKind::FightIdle:
        return false;
    default:
        return true;
    }
}

Pose PoseAt(const GeneratedAnimation& g, double t /* 0..1 */)
{
    if (const AnimationGroup* group = GroupOf(g.kind))
        return group->pose(g, t);
    Pose p;
    if (SkaterActionPose(g, t, &p) || OfficialPose(g, t, &p))
        return p;
    switch (g.kind) {
    case AnimKind::Stand:
    case AnimKind::Idle: {
        SkaterBase(p, g.kind == AnimKind::Idle ? 0.2 : 0.6);
        const double breath = std::sin(2 * kPi * t);
        p.bend[Spine][2] += 0.02 * breath;
        p.bend[Neck][0] = g.kind == AnimKind::Idle ? 0.5 * std::sin(2 * kPi * t) : 0.05 * breath;
        break;
    }
    case AnimKind::Skate:
        SkaterBase(p, 1.0);
        Stride(p, t, 1.0, 1.0);
        break;
    case AnimKind::SkateBackwards:
        SkaterBase(p, 1.0);
        p.bend[Spine][2] = 0.05;
        Stride(p, t, 0.8, -1.0);
        // Drifting to one side, the shoulders and eyes turned that way.
        p.bend[Spine][0] += 0.3 * g.side;
        p.bend[Neck][0] = 0.4 * g.side;
        break;
    case AnimKind::TurnLeft:
    case AnimKind::TurnRight: {
        const double side = g.kind == AnimKind::TurnLeft ? 1 : -1;
        SkaterBase(p, 1.0);
        Stride(p, t, 0.6, 1.0);
        p.bend[Spine][1] += 0.25 * side;
        p.bend[Spine][0] += 0.2 * side;
        p.bend[Neck][0] = 0.3 * side;
        p.rootOffset[1] -= 0.06 * side;
        break;
    }
    case AnimKind::Stop:
        StopPose(p, t, g.side ? g.side : 1);
        break;
    case AnimKind::Celebrate: {
        // The stick hand punches the air, then comes back to the stick.
        const double pump = Bump(t, 0.05, 0.95);
        SkaterBase(p, 0.6);
        p.bend[Spine][2] += 0.2 * pump;
        p.bend[Neck][2] = 0.3 * pump;
        Sides(p, LUpperArm, {0, 0.2, 0.55}, {0, 0.1 + 0.3 * pump, 0.35 + 1.6 * pump});
        Sides(p, LForearm, {0, 0, 0.8}, {0, 0, 0.6 - 0.4 * pump});
        break;
    }
    case AnimKind::FatigueGetUp:
    case AnimKind::FatigueGetUpSlow: {
        // From one knee to the skater's stance; the slow one leans on his
        // knee until late.
        const double slow = g.kind == AnimKind::FatigueGetUpSlow;
        const double up = Smooth((t - 0.1 - 0.2 * slow) / (0.8 - 0.2 * slow));
        SkaterBase(p, 1.6 - 1.0 * up);
        Sides(p, LThigh, {0, 0, 0.45 + 0.9 * (1 - up)}, {0, 0, 0.2 * (1 - up)});
        Sides(p, LCalf, {0, 0, -0.8 - 0.9 * (1 - up)}, {0, 0, -0.8 - 0.6 * (1 - up)});
        p.bend[Spine][2] -= 0.4 * (1 - up);
        if (slow)
            Sides(p, LUpperArm, {0, 0.2, 0.55 - 0.5 * (1 - up)}, {0, 0.1, 0.35});
        p.rootOffset[2] -= 0.35 * (1 - up);
        break;
    }
    case AnimKind::HitSpin: {
        const double hit = Bump(t, 0.0, 0.8);
        SkaterBase(p, 1.0);
        p.bend[Spine][2] += 0.4 * hit;
        p.bend[Spine][1] += 0.3 * hit;
        p.bend[Neck][2] = -0.3 * hit;
        Sides(p, LUpperArm, {0, 0.2 + 0.5 * hit, 0.55}, {0, 0.1 + 0.5 * hit, 0.35});
        break;
    }
    case AnimKind::HipCheckThrow: {
        // Lower, and the hip swings out to the right into the receiver.
        const double hit = Bump(t, 0.1, 0.9);
        SkaterBase(p, 1.0 + 0.3 * hit);
        p.bend[Spine][1] -= 0.35 * hit;
        p.bend[Spine][0] -= 0.3 * hit;
        Sides(p, LThigh, {0, 0, 0.45}, {0, 0.4 * hit, 0.45});
        break;
    }
    case AnimKind::HipCheckReceive: {
        const double hit = Bump(t, 0.2, 1.0);
        SkaterBase(p, 1.0);
        p.bend[Spine][2] += 0.5 * hit;
        p.bend[Spine][1] += 0.3 * hit;
        Sides(p, LUpperArm, {0, 0.2 + 0.6 * hit, 0.55 + 0.5 * hit}, {0, 0.1 + 0.6 * hit, 0.35 + 0.5 * hit});
        break;
    }
    case AnimKind::GoalieStance:
    case AnimKind::Cinematic:
        GoalieBase(p, g.kind == AnimKind::Cinematic ? 0.5 + 0.5 * std::cos(2 * kPi * t) : 1.0);
        p.bend[Spine][2] += 0.02 * std::sin(2 * kPi * t);
        p.bend[Neck][0] = 0.1 * std::sin(2 * kPi * t);
        break;
    case AnimKind::GoalieSkate:
        GoalieBase(p, 0.8);
        Stride(p, t, 0.6, 1.0);
        break;
    case AnimKind::GoalieSaveHigh: {
        const double reach = Smooth(t / 0.35);
        GoalieBase(p, 1.0);
        p.bend[Spine][1] += 0.35 * reach;
        Sides(p, LUpperArm, {0.3 * reach, 0.6 + 1.2 * reach, 0.5 + 0.9 * reach}, {0, 0.2, 0.6});
        Sides(p, LForearm, {0, 0, 0.9 - 0.6 * reach}, {0, 0, 0.5});
        p.rootOffset[1] += 0.3 * reach;
        break;
    }
    case AnimKind::GoalieSaveLow: {
        const double kick = Smooth(t / 0.3);
        GoalieBase(p, 1.0);
        p.bend[Spine][1] -= 0.3 * kick;
        Sides(p, LThigh, {0, 0.3, 0.7}, {0, 0.3 + 0.9 * kick, 0.7 - 0.3 * kick});
        Sides(p, LCalf, {0, -0.15, -1.1}, {0, -0.15, -1.1 + 0.9 * kick});
        Sides(p, LUpperArm, {0, 0.6, 0.5}, {0, 0.2 + 0.8 * kick, 0.6 - 0.3 * kick});
        p.rootOffset[1] -= 0.4 * kick;
        p.rootOffset[2] -= 0.15 * kick;
        break;
    }
    case AnimKind::GoalieButterfly: {
        const double drop = Smooth(t / 0.3);
        GoalieBase(p, 1.0);
        Sides(p, LThigh, {0.9 * drop, 0.3 + 0.4 * drop, 0.7 + 0.4 * drop},
              {0.9 * drop, 0.3 + 0.4 * drop, 0.7 + 0.4 * drop});
        Sides(p, LCalf, {0, -0.15 - 0.3 * drop, -1.1 - 0.9 * drop}, {0, -0.15 - 0.3 * drop, -1.1 - 0.9 * drop});
        p.rootOffset[2] -= 0.35 * drop;
        break;
    }
    default:
        break;
    }
    if (SkaterStick(g.kind))
        ApplyStyle(g, t, &p);
    return p;
}

RootMotion RootAt(const GeneratedAnimation& g, double t)
{
    const double seconds = t * (g.frames - 1) / kAnimFramesPerSecond;
    if (const AnimationGroup* group = GroupOf(g.kind))
        return group->root(g, t);
    RootMotion m;
    if (SkaterActionRoot(g, t, &m) || OfficialRoot(g, t, &m))
        return m;
    switch (g.kind) {
    case AnimKind::Skate:
    case AnimKind::GoalieSkate:
        return {g.speed * seconds, 0, 0};
    case AnimKind::SkateBackwards: {
        // Straight back, or drifting 20 degrees off to one side.
        const double drift = 0.35 * g.side;
        return {-g.speed * seconds * std::cos(drift), g.speed * seconds * std::sin(drift), 0};
    }
    case AnimKind::TurnLeft:
    case AnimKind::TurnRight: {
        // An eighth of a turn per cycle along an arc.
        const double side = g.kind == AnimKind::TurnLeft ? 1 : -1;
        const double angle = t * 2 * kPi / 8;
        const double radius = g.speed * ((g.frames - 1) / kAnimFramesPerSecond) / (2 * kPi / 8);
        return {radius * std::sin(angle), side * radius * (1 - std::cos(angle)), side * 8192.0 * t};
    }
    case AnimKind::Stop: {
        // Constant deceleration to a standstill, turning side-on.
        const double duration = (g.frames - 1) / kAnimFramesPerSecond;
        const double a = g.speed / duration;
        // A stop to the right turns the body clockwise.
        return {g.speed * seconds - 0.5 * a * seconds * seconds, 0, (g.side < 0 ? -1 : 1) * 16384.0 * Smooth(t * 1.5)};
    }
    case AnimKind::GoalieSaveHigh:
    case AnimKind::GoalieSaveLow:
        return {0, (g.kind == AnimKind::GoalieSaveHigh ? 0.3 : -0.3) * Smooth(t / 0.5), 0};
    case AnimKind::Cinematic:
        return {1.5 * seconds, 0.5 * std::sin(kPi * t), 16384.0 * t};
    case AnimKind::FatigueGetUp:
    case AnimKind::FatigueGetUpSlow:
        return {0.3 * Smooth(t), 0, 0};
    case AnimKind::HitSpin:
        // Knocked back and turned a quarter turn to the left.
        return {-0.6 * Smooth(t), 0, 16384.0 * Smooth(t)};
    case AnimKind::HipCheckThrow:
        // Beside the receiver at first, the thrower closes in and turns
        // his hip into him; both glide on at the same speed.
        return {g.speed * seconds, kHipCheckThrowerStartY - 0.35 * Smooth(t / 0.5), -4096.0 * Smooth(t / 0.5)};
    case AnimKind::HipCheckReceive:
        return {g.speed * seconds, -0.5 * Smooth((t - 0.3) / 0.5), 8192.0 * Smooth((t - 0.3) / 0.5)};

    default:
        return {0, 0, 0};
    }
}

bool Animated(bool aimed, int joint)
{
    // Fingers, props and the puck hold their rest pose, but for the stick
    // (in either hand's prop) of an animation that aims it.
    if (joint == RProp || joint == LProp)
        return aimed;
    return !(joint >= LFinger0 && joint <= LProp) && !(joint >= RFinger0 && joint <= RProp) && joint != HeadProp &&
           joint != Puck && joint != Pelvis;
}

bool CarriesTranslation(int joint)
{
    return joint == Bip01 || joint == HeadProp || joint == LProp || joint == RProp || joint == Puck;
}

std::array<float, 4> ToFloats(const Quat& q)
{
    return {static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]), static_cast<float>(q[3])};
}

std::array<float, 4> LocalRotation(int joint, const Vec3& bend)
{
    return ToFloats(ToQuat(BentLocalFrame(joint, bend)));
}

// The poses of a run of frames, posed once for all the joints, and where
// each puts the stick when the animation keeps its blade on the ice (its
// poses do throughout or not at all).
struct FramePoses {
    std::vector<Pose> pose;
    std::vector<StickKeys> stick;
    bool aimed = false;
};

FramePoses PosesOf(const GeneratedAnimation& g, int first, int count)
{
    FramePoses run;
    const int last = std::max(1, g.frames - 1);
    for (int f = first; f < first + count; ++f)
        run.pose.push_back(PoseAt(g, static_cast<double>(f) / last));
    run.aimed = !run.pose.empty() && run.pose.front().aimStick;
    if (run.aimed)
        for (const Pose& pose : run.pose)
            run.stick.push_back(AimStick(pose));
    return run;
}

// The keys of one joint over a run of frames.
void JointKeys(const FramePoses& run, int joint, std::vector<cSkeletonJointListCQ>* rotation,
               std::vector<std::array<float, 3>>* translation)
{
    const int count = static_cast<int>(run.pose.size());
    const bool aimed = run.aimed && (joint == RProp || joint == LProp || joint == Puck);
    std::array<float, 4> previous = {1, 0, 0, 0};
    const int rotationKeys = Animated(run.aimed, joint) ? count : 1;
    for (int i = 0; i < rotationKeys; ++i) {
        std::array<float, 4> q = LocalRotation(joint, run.pose[i].bend[joint]);
        if (aimed && joint != Puck)
            q = ToFloats(ToQuat(joint == RProp ? run.stick[i].prop : run.stick[i].twin));
        // Neighbouring keys stay in one hemisphere.
        if (i > 0 && q[0] * previous[0] + q[1] * previous[1] + q[2] * previous[2] + q[3] * previous[3] < 0)
            for (float& c : q)
                c = -c;
        previous = q;
        rotation->push_back(EncodeRotationKey(q));
    }
    if (!CarriesTranslation(joint))
        return;
    const Vec3 rest = RestLocalTranslation(joint);
    const bool keyed = joint == Bip01 || (aimed && joint != RProp);
    for (int i = 0; i < (keyed ? count : 1); ++i) {
        Vec3 t = rest;
        if (joint == Bip01)
            for (int a = 0; a < 3; ++a)
                t[a] += run.pose[i].rootOffset[a];
        if (aimed && joint == Puck)
            t = run.stick[i].puck;
        if (aimed && joint == LProp)
            t = run.stick[i].twinAt;
        translation->push_back({static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2])});
    }
}

const GeneratedAnimation kCinematic = {ANM_NIS_PLAYER1, AnimKind::Cinematic, 0, 0};
constexpr int kCinematicBlocks = 2;

} // namespace

void WriteCinematicBlock(ChunkWriter& w, const GeneratedAnimation& g, uint32_t animationID, int block)
{
    std::vector<std::vector<cSkeletonJointListCQ>> rotation(kBipedJoints);
    std::vector<std::vector<std::array<float, 3>>> translation(kBipedJoints);
    const FramePoses run = PosesOf(g, block * (kCinematicKeysPerBlock - 1), kCinematicKeysPerBlock);
    for (int j = 0; j < kBipedJoints; ++j)
        JointKeys(run, j, &rotation[j], &translation[j]);
    WriteStreamBlock(w, animationID, rotation, translation);
}

const char* BipedJointName(int joint, bool goalie)
{
    if (joint < 0 || joint >= kBipedJoints)
        return nullptr;
    if (goalie && joint == RProp)
        return "stick";
    return kJointNames[joint];
}

int BipedJointParent(int joint)
{
    return (joint < 0 || joint >= kBipedJoints) ? -1 : kParents[joint];
}

std::array<float, 3> BipedRestTranslation(int joint)
{
    const Vec3 t = RestLocalTranslation(joint);
    return {static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2])};
}

std::array<float, 4> BipedRestRotation(int joint)
{
    return LocalRotation(joint, {0, 0, 0});
}

cSkeletonJointListCQ EncodeRotationKey(const std::array<float, 4>& q)
{
    uint32_t bits[4];
    for (int c = 0; c < 4; ++c) {
        const long v = std::clamp(std::lround(static_cast<double>(q[c]) * 2048.0), -2048L, 2047L);
        bits[c] = static_cast<uint32_t>(v) & 0xFFF;
    }
    const uint32_t r = bits[0];
    cSkeletonJointListCQ key;
    key.ri = static_cast<int16_t>(static_cast<uint16_t>(((r >> 8) << 12) | bits[1]));
    key.rj = static_cast<int16_t>(static_cast<uint16_t>((((r >> 4) & 0xF) << 12) | bits[2]));
    key.rk = static_cast<int16_t>(static_cast<uint16_t>(((r & 0xF) << 12) | bits[3]));
    return key;
}

TreeDesc BipedTree(bool goalie)
{
    TreeDesc tree;
    std::memset(&tree.record, 0, sizeof tree.record);
    tree.record.ID = bStringHash(goalie ? kGoalieTreeName : kSkaterTreeName);

    // A node that has a later sibling saves the running matrix; the last
    // node of its subtree restores it, so that the sibling starts from the
    // parent again.
    std::vector<int> lastInSubtree(kBipedJoints);
    for (int j = kBipedJoints - 1; j >= 0; --j) {
        lastInSubtree[j] = j;
        for (int c = j + 1; c < kBipedJoints; ++c)
            if (kParents[c] == j)
                lastInSubtree[j] = std::max(lastInSubtree[j], lastInSubtree[c]);
    }
    std::vector<uint32_t> flags(kBipedJoints, 0x40);
    for (int j = 1; j < kBipedJoints; ++j) {
        bool laterSibling = false;
        for (int s = j + 1; s < kBipedJoints; ++s)
            laterSibling |= kParents[s] == kParents[j];
        if (laterSibling) {
            flags[j] |= 0x10;
            flags[lastInSubtree[j]] |= 0x20;
        }
    }

    for (int j = 0; j < kBipedJoints; ++j) {
        cTreeNodeESRecord node;
        std::memset(&node, 0, sizeof node);
        node.ID = bStringHash(BipedJointName(j, goalie));
        node.FLAGS = flags[j];
        const std::array<float, 3> t = BipedRestTranslation(j);
        const std::array<float, 4> q = BipedRestRotation(j);
        // The file stores millimetres and the rotation with its real part last.
        for (int a = 0; a < 3; ++a)
            node.TRANS[a] = t[a] * 1000.0f;
        node.TRANSW = 1.0f;
        node.ROTQ_ijkr[0] = q[1];
        node.ROTQ_ijkr[1] = q[2];
        node.ROTQ_ijkr[2] = q[3];
        node.ROTQ_ijkr[3] = q[0];
        const Mat3 m = FromQuat({q[0], q[1], q[2], q[3]});
        float local[16] = {};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                local[4 * r + c] = static_cast<float>(m[r][c]);
        local[12] = t[0];
        local[13] = t[1];
        local[14] = t[2];
        local[15] = 1.0f;
        std::memcpy(node.MatrixNodeES, local, sizeof local);
        float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(node.PreScaleNodeES, identity, sizeof identity);
        tree.nodes.push_back(node);
    }
    tree.indexLists.resize(kBipedJoints);
    return tree;
}

const std::vector<GeneratedAnimation>& GeneratedAnimations()
{
    // row, kind, frames, speed, side (+1 left), sector, key frame, style, variant
    constexpr int L = 1, R = -1;
    constexpr unsigned P = kStylePuck, PF = kStylePitchfork, T = kStyleTurbo, C = kStyleCasual;
    static const std::vector<GeneratedAnimation> list = [] {
    std::vector<GeneratedAnimation> main = {
        {ANM_FE_IDLE1, AnimKind::Idle, 61, 0},
        // The referee: standing by, and the drop, the puck leaving his hand
        // at frame 28; he skates and stops on the pitchfork rows.
        {ANM_REFEREE_IDLE, AnimKind::RefereeIdle, 61, 0},
        {ANM_REFEREE_DROP_PUCK, AnimKind::RefereeDrop, 55, 0, 0, 0, 28},
        // Standing and skating ahead, with their puck, pitchfork, turbo and
        // casual variants; the boards and the blue line.
        {ANM_STAND, AnimKind::Stand, 61, 0},
        {ANM_STAND_WP, AnimKind::Stand, 61, 0, 0, 0, 0, P},
        {ANM_STAND_PF, AnimKind::Stand, 57, 0, 0, 0, 0, PF},
        {ANM_SKATE, AnimKind::Skate, 31, 6.0f},
        {ANM_SKATE_WP, AnimKind::Skate, 31, 6.0f, 0, 0, 0, P},
        {ANM_SKATE_PF, AnimKind::Skate, 33, 5.5f, 0, 0, 0, PF},
        {ANM_SKATE_TURBO, AnimKind::Skate, 25, 8.0f, 0, 0, 0, T},
        {ANM_SKATE_TURBO_WP, AnimKind::Skate, 25, 8.0f, 0, 0, 0, T | P},
        {ANM_SKATE_BOARDS_L, AnimKind::SkateAlongBoards, 31, 6.0f},
        {ANM_SKATE_CASUAL_01, AnimKind::Skate, 37, 4.0f, 0, 0, 0, C},
        {ANM_SKATE_CASUAL_02, AnimKind::Skate, 43, 3.5f, 0, 0, 0, C},
        {ANM_TURN_L, AnimKind::TurnLeft, 31, 5.0f},
        {ANM_TURN_R, AnimKind::TurnRight, 31, 5.0f},
        {ANM_TURN_L_WP, AnimKind::TurnLeft, 31, 5.0f, L, 0, 0, P},
        {ANM_TURN_R_WP, AnimKind::TurnRight, 31, 5.0f, R, 0, 0, P},
        {ANM_INLINE_L, AnimKind::TurnLeft, 31, 6.0f},
        {ANM_INLINE_R, AnimKind::TurnRight, 31, 6.0f},
        {ANM_INLINE_L_PF, AnimKind::TurnLeft, 31, 5.5f, L, 0, 0, PF},
        {ANM_INLINE_R_PF, AnimKind::TurnRight, 31, 5.5f, R, 0, 0, PF},
        {ANM_INLINE_L_TURBO, AnimKind::TurnLeft, 27, 7.5f, L, 0, 0, T},
        {ANM_INLINE_R_TURBO, AnimKind::TurnRight, 27, 7.5f, R, 0, 0, T},
        {ANM_SIDESTEP_L, AnimKind::SideStep, 19, 4.0f, L},
        {ANM_SIDESTEP_R, AnimKind::SideStep, 19, 4.0f, R},
        {ANM_ACCELERATE_WP, AnimKind::Accelerate, 31, 5.0f, 0, 0, 0, P},
        {ANM_BLUELINE_LEFT_WP, AnimKind::BluelineSkate, 31, 3.0f, L, 0, 0, P},
        {ANM_BLUELINE_RIGHT_WP, AnimKind::BluelineSkate, 31, 3.0f, R, 0, 0, P},
        {ANM_BLUELINE_LEFT_WP_BRIDGE, AnimKind::BluelineBridge, 19, 3.0f, L, 0, 0, P},
        {ANM_BLUELINE_RIGHT_WP_BRIDGE, AnimKind::BluelineBridge, 19, 3.0f, R, 0, 0, P},
        // Stops.
        {ANM_STOP_FORWARD, AnimKind::Stop, 21, 6.0f},
        {ANM_STOP_L, AnimKind::Stop, 21, 5.0f, L},
        {ANM_STOP_R, AnimKind::Stop, 21, 5.0f, R},
        {ANM_STOP_L_BRIDGE, AnimKind::StopBridge, 27, 5.0f, L},
        {ANM_STOP_R_BRIDGE, AnimKind::StopBridge, 27, 5.0f, R},
        {ANM_SKATEBACKWARDS_STOP, AnimKind::BackwardsStop, 19, 4.0f},
        // Backwards.
        {ANM_SKATEBACKWARDS, AnimKind::SkateBackwards, 37, 4.0f},
        {ANM_SKATEBACKWARDS_WP, AnimKind::SkateBackwards, 37, 3.5f, 0, 0, 0, P},
        {ANM_SKATEBACKWARDS_LEFT, AnimKind::SkateBackwards, 37, 4.0f, L},
        {ANM_SKATEBACKWARDS_RIGHT, AnimKind::SkateBackwards, 37, 4.0f, R},
        {ANM_SKATEBACKWARDS_CROSSOVER_LEFT, AnimKind::BackwardsCrossover, 21, 3.5f, L, 0, 0, P},
        {ANM_SKATEBACKWARDS_CROSSOVER_RIGHT, AnimKind::BackwardsCrossover, 21, 3.5f, R, 0, 0, P},
        {ANM_SKATEBACKWARDS_TRANSITION_CW, AnimKind::BackwardsTransition, 19, 4.0f, R},
        {ANM_SKATEBACKWARDS_TRANSITION_CCW, AnimKind::BackwardsTransition, 19, 4.0f, L},
        // The puck on the stick: handling, picking it up, dekes and guarding.
        {ANM_STICK_LEFT, AnimKind::StickHandle, 31, 0, L},
        {ANM_STICK_CENTRE, AnimKind::StickHandle, 31, 0, 0},
        {ANM_STICK_RIGHT, AnimKind::StickHandle, 31, 0, R},
        {ANM_PICKUP_PUCK_1200, AnimKind::Pickup, 41, 2.0f, 0, 0, 4},
        {ANM_PICKUP_PUCK_1030, AnimKind::Pickup, 41, 2.0f, 0, 1, 4},
        {ANM_PICKUP_PUCK_0900, AnimKind::Pickup, 41, 2.0f, 0, 2, 6},
        {ANM_PICKUP_PUCK_0730, AnimKind::Pickup, 41, 2.0f, 0, 3, 7},
        {ANM_PICKUP_PUCK_0600, AnimKind::Pickup, 41, 2.0f, 0, 4, 7},
        {ANM_PICKUP_PUCK_0430, AnimKind::Pickup, 41, 2.0f, 0, 5, 7},
        {ANM_PICKUP_PUCK_0300, AnimKind::Pickup, 41, 2.0f, 0, 6, 4},
        {ANM_PICKUP_PUCK_0130, AnimKind::Pickup, 41, 2.0f, 0, 7, 4},
        {ANM_DEKE_SPIN_CW, AnimKind::DekeSpin, 71, 4.0f, R},
        {ANM_DEKE_SPIN_CCW, AnimKind::DekeSpin, 71, 4.0f, L},
        {ANM_DEKE_SPIN_CW_WP, AnimKind::DekeSpin, 67, 4.5f, R, 0, 0, P},
        {ANM_DEKE_SPIN_CCW_WP, AnimKind::DekeSpin, 67, 4.5f, L, 0, 0, P},
        {ANM_GUARDPUCK_1, AnimKind::GuardPuck, 31, 2.0f, 0, 0, 0, P, 1},
        {ANM_GUARDPUCK_2, AnimKind::GuardPuck, 37, 1.5f, 0, 0, 0, P, 2},
        {ANM_GUARDPUCK_3, AnimKind::GuardPuck, 43, 1.0f, 0, 0, 0, P, 3},
        // Shots and passes; the passes aim by the sector they go to and let
        // the puck go at frame 5.
        // The shots, each into its own sector, the puck leaving on the key
        // frame (the table's release frame, rounded up).
        {ANM_WRISTSHOT_1200, AnimKind::WristShot, 25, 0, 0, 0, 4},
        {ANM_WRISTSHOT_1030, AnimKind::WristShot, 25, 0, 0, 1, 4},
        {ANM_WRISTSHOT_0900, AnimKind::WristShot, 25, 0, 0, 2, 4},
        {ANM_WRISTSHOT_0730, AnimKind::WristShot, 27, 0, 0, 3, 7},
        {ANM_WRISTSHOT_0600, AnimKind::WristShot, 27, 0, 0, 4, 7},
        {ANM_WRISTSHOT_0430, AnimKind::WristShot, 27, 0, 0, 5, 7},
        {ANM_WRISTSHOT_0300, AnimKind::WristShot, 25, 0, 0, 6, 5},
        {ANM_WRISTSHOT_0130, AnimKind::WristShot, 25, 0, 0, 7, 4},
        {ANM_WRISTSHOT_CLOSE_1200, AnimKind::WristShotInClose, 21, 0, 0, 0, 3},
        {ANM_WRISTSHOT_CLOSE_1030, AnimKind::WristShotInClose, 21, 0, 0, 1, 3},
        {ANM_WRISTSHOT_CLOSE_0900, AnimKind::WristShotInClose, 21, 0, 0, 2, 3},
        {ANM_WRISTSHOT_CLOSE_0730, AnimKind::WristShotInClose, 23, 0, 0, 3, 5},
        {ANM_WRISTSHOT_CLOSE_0600, AnimKind::WristShotInClose, 23, 0, 0, 4, 5},
        {ANM_WRISTSHOT_CLOSE_0430, AnimKind::WristShotInClose, 23, 0, 0, 5, 5},
        {ANM_WRISTSHOT_CLOSE_0300, AnimKind::WristShotInClose, 21, 0, 0, 6, 3},
        {ANM_WRISTSHOT_CLOSE_0130, AnimKind::WristShotInClose, 21, 0, 0, 7, 3},
        // The slap shot's windups by direction (seven and five o'clock lie
        // nearest the back diagonals, and take longer to wind round to),
        // held at the top, and the swings through from there; the fake shot
        // winds up and takes it back.
        {ANM_SLAPSHOT_WINDUP_1200, AnimKind::SlapWindup, 21, 0, 0, 0},
        {ANM_SLAPSHOT_WINDUP_0900, AnimKind::SlapWindup, 21, 0, 0, 2},
        {ANM_SLAPSHOT_WINDUP_0700, AnimKind::SlapWindup, 31, 0, 0, 3},
        {ANM_SLAPSHOT_WINDUP_0500, AnimKind::SlapWindup, 31, 0, 0, 5},
        {ANM_SLAPSHOT_WINDUP_0300, AnimKind::SlapWindup, 21, 0, 0, 6},
        {ANM_SLAPSHOT_RELEASE_1200, AnimKind::SlapRelease, 21, 0, 0, 0, 3},
        {ANM_SLAPSHOT_RELEASE_0900, AnimKind::SlapRelease, 21, 0, 0, 2, 3},
        {ANM_SLAPSHOT_RELEASE_0700, AnimKind::SlapRelease, 21, 0, 0, 3, 3},
        {ANM_SLAPSHOT_RELEASE_0500, AnimKind::SlapRelease, 21, 0, 0, 5, 3},
        {ANM_SLAPSHOT_RELEASE_0300, AnimKind::SlapRelease, 21, 0, 0, 6, 3},
        {ANM_SLAPSHOT_FAKE, AnimKind::FakeShot, 25, 0},
        {ANM_FAKE_SHOT_PASS1200, AnimKind::FakeShotPass, 19, 0, 0, 0, 1},
        {ANM_FAKE_SHOT_PASS0900, AnimKind::FakeShotPass, 19, 0, 0, 2, 1},
        {ANM_FAKE_SHOT_PASS0600, AnimKind::FakeShotPass, 19, 0, 0, 4, 1},
        {ANM_FAKE_SHOT_PASS0300, AnimKind::FakeShotPass, 19, 0, 0, 6, 1},
        // Round the net: from behind it on the forehand and the backhand,
        // and from its side.
        {ANM_WRAPAROUND_BEHIND_FORE, AnimKind::WrapAround, 27, 2.5f, R, 0, 9, 0, 0},
        {ANM_WRAPAROUND_BEHIND_BACK, AnimKind::WrapAround, 25, 2.5f, L, 0, 7, 0, 0},
        {ANM_WRAPAROUND_SIDE_FORE, AnimKind::WrapAround, 23, 2.0f, R, 0, 5, 0, 1},
        {ANM_WRAPAROUND_SIDE_BACK, AnimKind::WrapAround, 23, 2.0f, L, 0, 5, 0, 1},
        // Down in a passing lane: the stick across the lane ahead, on his
        // left or on his right.
        {ANM_BLOCK_PASS_DOWN_1200, AnimKind::BlockPassDown, 17, 0, 0},
        {ANM_BLOCK_PASS_DOWN_0900, AnimKind::BlockPassDown, 17, 0, L},
        {ANM_BLOCK_PASS_DOWN_0300, AnimKind::BlockPassDown, 17, 0, R},
        {ANM_BLOCK_PASS_IDLE_1200, AnimKind::BlockPassIdle, 31, 0, 0},
        {ANM_BLOCK_PASS_IDLE_0900, AnimKind::BlockPassIdle, 31, 0, L},
        {ANM_BLOCK_PASS_IDLE_0300, AnimKind::BlockPassIdle, 31, 0, R},
        {ANM_BLOCK_PASS_UP_1200, AnimKind::BlockPassUp, 19, 0, 0},
        {ANM_BLOCK_PASS_UP_0900, AnimKind::BlockPassUp, 19, 0, L},
        {ANM_BLOCK_PASS_UP_0300, AnimKind::BlockPassUp, 19, 0, R},
        {ANM_PASS1200, AnimKind::Pass, 21, 0, 0, 0, 5},
        {ANM_PASS1030, AnimKind::Pass, 31, 0, 0, 1, 5},
        {ANM_PASS0900, AnimKind::Pass, 31, 0, 0, 2, 5},
        {ANM_PASS0730, AnimKind::Pass, 31, 0, 0, 3, 5},
        {ANM_PASS0600, AnimKind::Pass, 31, 0, 0, 4, 5},
        {ANM_PASS0430, AnimKind::Pass, 31, 0, 0, 5, 5},
        {ANM_PASS0300, AnimKind::Pass, 31, 0, 0, 6, 5},
        {ANM_PASS0130, AnimKind::Pass, 31, 0, 0, 7, 5},
        // Blocking a shot: down, holding, up; the slides.
        {ANM_BLOCK_SHOT_DOWN_1200, AnimKind::BlockDown, 15, 0, 0},
        {ANM_BLOCK_SHOT_DOWN_0900, AnimKind::BlockDown, 15, 0, L},
        {ANM_BLOCK_SHOT_DOWN_0300, AnimKind::BlockDown, 15, 0, R},
        {ANM_BLOCK_SHOT_IDLE_1200, AnimKind::BlockIdle, 31, 0, 0},
        {ANM_BLOCK_SHOT_IDLE_0900, AnimKind::BlockIdle, 31, 0, L},
        {ANM_BLOCK_SHOT_IDLE_0300, AnimKind::BlockIdle, 31, 0, R},
        {ANM_BLOCK_SHOT_UP_1200, AnimKind::BlockUp, 21, 0, 0},
        {ANM_BLOCK_SHOT_UP_0900, AnimKind::BlockUp, 21, 0, L},
        {ANM_BLOCK_SHOT_UP_0300, AnimKind::BlockUp, 21, 0, R},
        {ANM_BLOCK_SHOT_SLIDE_LEFT, AnimKind::BlockSlide, 41, 0, L},
        {ANM_BLOCK_SHOT_SLIDE_RIGHT, AnimKind::BlockSlide, 41, 0, R},
        // Faceoffs: the stances, the draw (the puck taken from frame 3, let
        // go at 7) and the shot off the draw (from frame 7).
        {ANM_FACE_IDLE_01, AnimKind::FaceoffIdle, 61, 0, 0, 0, 0, 0, 1},
        {ANM_FACE_IDLE_02, AnimKind::FaceoffIdle, 57, 0, 0, 0, 0, 0, 2},
        {ANM_FACE_IDLE_03, AnimKind::FaceoffIdle, 53, 0, 0, 0, 0, 0, 3},
        {ANM_FACE_IDLE_04, AnimKind::FaceoffIdle, 49, 0, 0, 0, 0, 0, 4},
        {ANM_FACE_IDLE_05, AnimKind::FaceoffIdle, 45, 0, 0, 0, 0, 0, 5},
        {ANM_FACE_DRAW, AnimKind::FaceoffDraw, 31, 0, 0, 0, 3},
        {ANM_FACE_SHOOT, AnimKind::FaceoffShoot, 31, 0, 0, 0, 7},
        {ANM_RDY_IDLE_FACEOFF, AnimKind::GoalieFaceoffIdle, 49, 0},
        // The bench, and the way onto it.
        {ANM_BNCH_SIT_ON_BENCH, AnimKind::BenchSit, 61, 0},
        {ANM_BNCH_SIT_AND_POUT, AnimKind::BenchPout, 61, 0},
        {ANM_BNCH_SIT_AND_CHEER, AnimKind::BenchCheer, 61, 0},
        {ANM_HIT_OVER_BOARDS_FRONT, AnimKind::HopOverBoards, 81, 0},
        // The rest.
        {ANM_RDY_IDLE, AnimKind::GoalieStance, 61, 0},
        {ANM_GSKATE_FORWARD, AnimKind::GoalieSkate, 37, 3.0f},
        {ANM_GOAL_CELEB_3, AnimKind::Celebrate, 41, 0},
        {ANM_FATIGUE_01, AnimKind::FatigueGetUp, 41, 0},
        {ANM_FATIGUE_02, AnimKind::FatigueGetUpSlow, 51, 0},
        {ANM_HIT_SMALL_F, AnimKind::HitSpin, 31, 0},
        {ANM_THROW_HIPCHECK_0300, AnimKind::HipCheckThrow, 31, 3.0f},
        {ANM_RECEIVE_HIPCHECK_0300, AnimKind::HipCheckReceive, 31, 3.0f},
        {kCinematic.row, AnimKind::Cinematic, kCinematicBlocks * (kCinematicKeysPerBlock - 1) + 1, 0},
    };
    // The groups' rows follow; a row named twice keeps its first animation.
    for (const AnimationGroup& group : AnimationGroups()) {
        const std::vector<GeneratedAnimation> rows = group.rows();
        main.insert(main.end(), rows.begin(), rows.end());
    }
    return main;
    }();
    return list;
}

AnimationDesc GenerateAnimation(const GeneratedAnimation& g, const std::string& name)
{
    AnimationDesc a;
    std::memset(&a.record, 0, sizeof a.record);
    a.record.ID = bStringHash(name.c_str());
    a.record.IntervalEnd = static_cast<float>(g.frames - 1);
    a.record.JointDataFormat = kBipedJoints;
    a.name = name + ".ani";

    const bool streamed = g.kind == AnimKind::Cinematic;
    const int keys = streamed ? kCinematicKeysPerBlock : g.frames;
    if (streamed) {
        a.record.Streamed = 1;
        a.record.KeysPerChunk = kCinematicKeysPerBlock;
        a.record.Locked = 1;
    }
    a.rotationKeys.resize(kBipedJoints);
    a.translationKeys.resize(kBipedJoints);
    const FramePoses run = PosesOf(g, 0, keys);
    for (int j = 0; j < kBipedJoints; ++j)
        JointKeys(run, j, &a.rotationKeys[j], &a.translationKeys[j]);

    const int last = std::max(1, g.frames - 1);
    for (int f = 0; f < g.frames; ++f) {
        const RootMotion m = RootAt(g, static_cast<double>(f) / last);
        a.rootTranslation.push_back({static_cast<float>(m.x), static_cast<float>(m.y)});
        a.rootRotation.push_back(static_cast<uint16_t>(static_cast<int32_t>(std::lround(m.heading)) & 0xFFFF));
    }

    // Events the movement code acts on, and which hand holds the stick.
    const float frames = static_cast<float>(g.frames - 1);
    switch (g.kind) {
    case AnimKind::Stop:
    case AnimKind::StopBridge:
    case AnimKind::BackwardsStop:
        a.channels = true;
        a.channelList = {{kEventChannelId, {{std::round(frames * 0.15f), ET_SKATESPRAY, 0, 0}}}};
        break;
    case AnimKind::Pass:
        // The swish as the puck leaves the blade.
        a.channels = true;
        a.channelList = {{kEventChannelId, {{static_cast<float>(g.key), ET_STICK_SWIPE, 0, 0}}}};
        break;
    case AnimKind::WristShot:
    case AnimKind::WristShotInClose:
    case AnimKind::SlapRelease:
    case AnimKind::FakeShotPass:
    case AnimKind::WrapAround:
        // The swish as the shot leaves the blade.
        a.channels = true;
        a.channelList = {{kEventChannelId, {{static_cast<float>(g.key), ET_STICK_SWIPE, 0, 0}}}};
        break;
    case AnimKind::Celebrate:
        // The face lights up and the stick hits the ice as the fist goes
        // up; the smile goes when it comes down.
        a.channels = true;
        a.channelList = {
            {kSoundChannelId, {{std::round(frames * 0.3f), kCelebrateSound, kCelebrateSoundLevel, 0}}},
            {kFacialChannelId, {{std::round(frames * 0.2f), kCelebrateFacialAnim, 0, 0}}},
            {kExpressionChannelId,
             {{std::round(frames * 0.25f), kCelebrateExpression, 1, 0},
              {std::round(frames * 0.9f), kCelebrateExpression, 0, 0}}},
        };
        break;
    default:
        break;
    }
    switch (g.kind) {
    case AnimKind::GoalieStance:
    case AnimKind::GoalieSkate:
    case AnimKind::GoalieSaveHigh:
    case AnimKind::GoalieSaveLow:
    case AnimKind::GoalieButterfly:
    case AnimKind::GoalieFaceoffIdle:
    case AnimKind::Cinematic:
        break;
    case AnimKind::RefereeIdle:
    case AnimKind::RefereeDrop:
    case AnimKind::FightIdle:
        // Empty hands: the referee has no stick, a fighter has let his go.
        a.handy = true;
        a.handyLeft = {{0.0f, 0}};
        a.handyRight = {{0.0f, 0}};
        break;
    default:
        a.handy = true;
        a.handyLeft = {{0.0f, 1}};
        a.handyRight = {{0.0f, 1}};
        break;
    }
    if (const AnimationGroup* group = GroupOf(g.kind); group != nullptr && group->finish != nullptr)
        group->finish(g, a);
    return a;
}

Bytes AnimationPackage()
{
    ChunkWriter w;
    std::set<std::string> written;
    for (const GeneratedAnimation& g : GeneratedAnimations()) {
        const char* name = AnimRowAnimName(g.row);
        if (!name || name[0] == '~' || !written.insert(name).second)
            continue;
        AnimationDesc a = GenerateAnimation(g, name);
        WriteAnimation(w, a);
        if (a.record.Streamed != 1)
            continue;
        for (int block = 1; block < kCinematicBlocks; ++block)
            WriteCinematicBlock(w, g, a.record.ID, block);
    }
    return w.Finish();
}

Bytes SkaterTreeFile()
{
    ChunkWriter w;
    WriteTree(w, BipedTree(false));
    return w.Finish();
}

Bytes GoalieTreeFile()
{
    ChunkWriter w;
    WriteTree(w, BipedTree(true));
    return w.Finish();
}

void AddAnimationFiles(DiscBuilder& disc)
{
    disc.Add(kAnimPackagePath, AnimationPackage());
    disc.Add(kSkaterTreePath, SkaterTreeFile());
    disc.Add(kGoalieTreePath, GoalieTreeFile());
}
