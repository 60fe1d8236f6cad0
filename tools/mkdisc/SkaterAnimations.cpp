#include "tools/mkdisc/SkaterAnimations.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Global/src/animation/animlist.h"

namespace biped {

namespace {

// Where the blade rests while a skater carries or just holds the stick:
// ahead of him, a little to the stick side.
constexpr double kCarry = -0.25;
// The highest the stick's grip counts as when working out where the blade
// meets the ice.
constexpr double kHighestGrip = 1.2;

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 Add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3 Scale(const Vec3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }
Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Lerp(double a, double b, double w) { return a + (b - a) * w; }

Pose Blend(const Pose& a, const Pose& b, double w)
{
    Pose p = a;
    for (int j = 0; j < kBipedJoints; ++j)
        for (int c = 0; c < 3; ++c)
            p.bend[j][c] = Lerp(a.bend[j][c], b.bend[j][c], w);
    for (int c = 0; c < 3; ++c)
        p.rootOffset[c] = Lerp(a.rootOffset[c], b.rootOffset[c], w);
    p.bladeAzimuth = Lerp(a.bladeAzimuth, b.bladeAzimuth, w);
    return p;
}

double Frame(const GeneratedAnimation& g, double t) { return t * (g.frames - 1); }
double Seconds(const GeneratedAnimation& g, double t) { return t * (g.frames - 1) / kAnimFramesPerSecond; }

// The direction of a sector, stick side first for the one straight behind.
double SectorAngle(int sector)
{
    const int s = ((sector % 8) + 8) % 8;
    return (s <= 3 ? s : s - 8) * kPi / 4;
}

// How far an action's reach has got: from `start` at the first frame to
// all the way at the key frame, then back to nothing a frame before the
// link point, so that the next animation takes over from the carry.
double Reach(const GeneratedAnimation& g, double t, double start)
{
    const double f = Frame(g, t), key = std::max(1, g.key);
    const double settle = g.frames - 1 - kLinkFrames - 1;
    if (f <= key)
        return Lerp(start, 1.0, Smooth(f / key));
    return 1.0 - Smooth((f - key) / (settle - key));
}

// The share of a linked row played when it reaches its link point.
double LinkShare(const GeneratedAnimation& g)
{
    return (g.frames - 1 - kLinkFrames * animScale[g.row]) / (g.frames - 1);
}

// The stride's phase through a linked row, timed so that at the link point
// it stands where the cycle that follows picks it up: at its start, or half
// way through after a row that hands over on the other foot.
double HandOverStride(const GeneratedAnimation& g, double t, int strides)
{
    const double end = strides + (animLink[g.row][ALC_PHASE] == PH_LEFT ? 0.5 : 0.0);
    return end * t / LinkShare(g);
}

// Progress along 0..1 that starts and stops gently but spends most of its
// time at an even pace (a turn on the spot, not a whip).
double EvenProgress(double u, double ramp)
{
    u = std::clamp(u, 0.0, 1.0);
    auto speed = [ramp](double x) { return Smooth(x / ramp) * Smooth((1 - x) / ramp); };
    constexpr int kSteps = 256;
    double done = 0, total = 0;
    for (int i = 0; i < kSteps; ++i) {
        const double x = (i + 0.5) / kSteps;
        total += speed(x);
        done += speed(x) * std::clamp(u * kSteps - i, 0.0, 1.0);
    }
    return done / total;
}

// Root motion along a path whose speed (m/s) and direction of travel
// (radians) change over the animation.
RootMotion Travel(const GeneratedAnimation& g, double t, const std::function<double(double)>& speed,
                  const std::function<double(double)>& direction, double heading)
{
    const int steps = std::max(1, static_cast<int>(std::ceil(240 * t)));
    const double du = t / steps, duration = (g.frames - 1) / kAnimFramesPerSecond;
    double x = 0, y = 0;
    for (int i = 0; i < steps; ++i) {
        const double u = (i + 0.5) * du;
        x += speed(u) * std::cos(direction(u)) * du * duration;
        y += speed(u) * std::sin(direction(u)) * du * duration;
    }
    return {x, y, heading};
}

// The legs of a skater moving to one side: the leading leg steps out, the
// trailing one crosses over in front of it.
void CrossOver(Pose& p, int side, double step, double cross)
{
    const Vec3 lead = {0, 0.4 * step, 0.45 + 0.15 * step};
    const Vec3 trail = {0, -0.45 * cross, 0.45 + 0.3 * cross};
    Sides(p, LThigh, side > 0 ? lead : trail, side > 0 ? trail : lead);
    const Vec3 leadCalf = {0, 0, -0.8 - 0.2 * step}, trailCalf = {0, 0, -0.8 - 0.35 * cross};
    Sides(p, LCalf, side > 0 ? leadCalf : trailCalf, side > 0 ? trailCalf : leadCalf);
}

void Aim(Pose& p, double azimuth)
{
    p.aimStick = true;
    p.bladeAzimuth = azimuth;
}

// Sitting on the bench, `a` of the way down.
void SitPose(Pose& p, double a)
{
    SkaterBase(p, 0.2 * (1 - a));
    Sides(p, LThigh, {0, 0.15 * a, 0.1 + 1.35 * a}, {0, 0.15 * a, 0.1 + 1.35 * a});
    Sides(p, LCalf, {0, 0, -0.2 - 1.3 * a}, {0, 0, -0.2 - 1.3 * a});
    Sides(p, LFoot, {0, 0, 0.1}, {0, 0, 0.1});
    p.bend[Spine][2] += 0.1 * a;
    p.rootOffset[2] -= 0.42 * a;
}

// Down in front of a shot, `a` of the way: on both knees for a shot
// straight on, else rolled onto one side.
void BlockPose(Pose& p, int side, double a)
{
    SkaterBase(p, 1.0);
    if (side == 0) {
        Sides(p, LThigh, {0, 0.1 * a, 0.45 - 0.4 * a}, {0, 0.1 * a, 0.45 - 0.4 * a});
        Sides(p, LCalf, {0, 0, -0.8 - 1.3 * a}, {0, 0, -0.8 - 1.3 * a});
        p.bend[Spine][2] += 0.15 * a;
        Sides(p, LUpperArm, {0, 0.2 + 0.8 * a, 0.55 - 0.2 * a}, {0, 0.1 + 0.8 * a, 0.35});
        p.rootOffset[2] -= 0.34 * a;
    } else {
        // The knees come up first, so that rolled over he lies along the
        // ice rather than through it.
        const double tuck = std::min(1.0, 1.6 * a), roll = a * a;
        p.bend[Bip01][0] = side * 1.0 * roll;
        Sides(p, LThigh, {0, 0.1 * tuck, 0.45 + 0.9 * tuck}, {0, 0.1 * tuck, 0.45 + 0.9 * tuck});
        Sides(p, LCalf, {0, 0, -0.8 - 0.9 * tuck}, {0, 0, -0.8 - 0.9 * tuck});
        p.bend[Spine][2] += 0.2 * a;
        p.rootOffset[1] += side * 0.25 * roll;
        p.rootOffset[2] -= 0.42 * roll;
    }
}

// The blade held back for a slap shot, `up` of the way: round from the
// carry to a little short of the shot's direction on the stick side, so
// that the swing through the puck is short enough to keep it on the blade.
constexpr double kSlapDraw = 0.35;
double WindupBlade(double direction, double up) { return Lerp(kCarry, direction - kSlapDraw, up); }

// The arms drawn back and up for a slap shot, no higher than keeps the
// blade, and the puck with it, on the ice.
void WindupArms(Pose& p, double up)
{
    Sides(p, LUpperArm, {0, 0.2, 0.55 + 0.8 * up}, {0, 0.1 + 0.3 * up, 0.35 + 0.6 * up});
    Sides(p, LForearm, {0, 0, 0.8 - 0.3 * up}, {0, 0, 0.6});
}

// How far the follow-through eases back towards the carry before the link
// point; the row after blends in the rest.
constexpr double kFollowBack = 0.8;

// A shot's stick: from `from` at the first frame it comes through at a
// steady pace into the shot's direction at the key frame (the puck leaves
// there), follows through at that pace and eases back towards the carry
// by a frame before the link point. The pace carries on across the key, so
// that the blade never jerks at the release.
double ShotBlade(const GeneratedAnimation& g, double t, double from)
{
    const double f = Frame(g, t), key = std::max(1, g.key);
    const double settle = g.frames - 1 - kLinkFrames - 1;
    const double direction = SectorAngle(g.sector);
    const double rate = (direction - from) / key;
    if (f <= key)
        return direction - rate * (key - f);
    const double span = settle - key;
    const double u = std::min(1.0, (f - key) / span);
    const double end = direction + std::clamp(kCarry - direction, -kFollowBack, kFollowBack);
    // A cubic from the direction, leaving at the pace it came in, to a
    // standstill at the end.
    const double h00 = 2 * u * u * u - 3 * u * u + 1;
    const double h10 = u * u * u - 2 * u * u + u;
    const double h01 = 3 * u * u - 2 * u * u * u;
    return h00 * direction + h10 * rate * span + h01 * end;
}

// The body through a shot: turned slowly round towards the shot's
// direction and back over the whole row, crouched and with the arms out by
// `arms`.
void ShotBody(Pose& p, const GeneratedAnimation& g, double t, double crouch, double arms)
{
    const double direction = SectorAngle(g.sector);
    const double w = Bump(t / LinkShare(g), 0.0, 1.0);
    SkaterBase(p, crouch);
    p.bend[Spine][0] += 0.3 * direction * w;
    p.bend[Spine1][0] += 0.1 * direction * w;
    p.bend[Spine][2] += 0.1 * w;
    const double reach = arms * w;
    Sides(p, LUpperArm, {0, 0.2 + 0.3 * reach, 0.55 + 0.4 * reach}, {0, 0.1 + 0.2 * reach, 0.35 + 0.3 * reach});
}

// Down on the left knee in a passing lane, `a` of the way, bent low over
// the stick laid out flat towards the lane: ahead, to his left or to his
// right.
void BlockPassPose(Pose& p, int side, double a)
{
    // The left knee on the ice, its shin along it behind; the right thigh
    // level, its shin upright, the skate flat.
    SkaterBase(p, 1.0);
    Sides(p, LThigh, {0, 0.1 * a, 0.45 - 0.4 * a}, {0, 0.1 * a, 0.45 + 1.4 * a});
    Sides(p, LCalf, {0, 0, -0.8 - 1.3 * a}, {0, 0, -0.8 - 1.0 * a});
    p.bend[Spine][0] += 0.35 * side * a;
    p.bend[Spine][2] -= 0.7 * a;
    p.bend[Spine1][2] -= 0.35 * a;
    Sides(p, LUpperArm, {0, 0.2 + 0.5 * a, 0.55 + 0.3 * a}, {0, 0.1 + 0.5 * a, 0.35 + 0.3 * a});
    p.rootOffset[2] -= 0.36 * a;
    Aim(p, Lerp(kCarry, side * 1.35, a));
}

void FaceoffStance(Pose& p, double crouch, double t)
{
    SkaterBase(p, crouch);
    p.bend[Spine][2] -= 0.1 * crouch + 0.02 * std::sin(2 * kPi * t);
    p.bend[Neck][2] += 0.2 * crouch;
}

// The five stances of the players lining up: the two centres low over the
// dot, the wingers and the point men higher.
struct FaceoffLook {
    double crouch, azimuth, twist;
};
const FaceoffLook kFaceoffLooks[] = {
    {1.3, 0.0, 0.0}, {1.25, 0.05, 0.1}, {0.9, -0.35, -0.2}, {0.8, -0.5, 0.15}, {0.55, -0.3, 0.0},
};

} // namespace

void StopPose(Pose& p, double u, int side)
{
    const double s = Smooth(u * 2.5) * (1 - Smooth((u - 0.7) / 0.3));
    SkaterBase(p, 1.0 + 0.3 * s);
    p.bend[Spine][2] += 0.3 * s;
    p.bend[Spine][0] += 0.25 * side * s;
    Sides(p, LThigh, {0.4 * s, 0.5 * s, 0.45}, {-0.3 * s, 0.2 * s, 0.6});
    p.rootOffset[2] -= 0.03 * s;
}

BodyFrames Forward(const Pose& p)
{
    BodyFrames f;
    for (int j = 0; j < kBipedJoints; ++j) {
        const Mat3 local = BentLocalFrame(j, p.bend[j]);
        Vec3 t = RestLocalTranslation(j);
        if (j == Bip01)
            t = Add(t, p.rootOffset);
        const int parent = BipedJointParent(j);
        if (parent < 0) {
            f.frame[j] = local;
            f.at[j] = t;
        } else {
            f.frame[j] = Mul(local, f.frame[parent]);
            f.at[j] = Add(MulRow(t, f.frame[parent]), f.at[parent]);
        }
    }
    return f;
}

StickKeys AimStick(const Pose& p)
{
    const BodyFrames f = Forward(p);
    const Vec3 grip = f.at[RProp];
    const double length = Length(kBladeInProp);
    // The point on the ice along the bearing that the stick just reaches.
    // Hands above the height from which the stick reaches down (a fist in
    // the air, a hop) leave the point where it was rather than pulling it
    // in towards the skates.
    const Vec3 u = {std::cos(p.bladeAzimuth), std::sin(p.bladeAzimuth), 0};
    const double b = grip[0] * u[0] + grip[1] * u[1];
    const double drop = kPuckOnIce - std::min(grip[2], kHighestGrip);
    const double c = grip[0] * grip[0] + grip[1] * grip[1] + drop * drop - length * length;
    const double reach = b + std::sqrt(std::max(0.0, b * b - c));
    const Vec3 blade = {reach * u[0], reach * u[1], kPuckOnIce};

    // The stick's frame: the blade's direction spans its x-y plane with the
    // shaft, and its z axis lies level, across the shaft.
    const Vec3 w = Scale(Sub(blade, grip), 1 / Length(Sub(blade, grip)));
    Vec3 across = Cross(w, {0, 0, 1});
    // A stick straight up and down has no level cross axis of its own.
    across = Length(across) > 1e-9 ? Scale(across, 1 / Length(across)) : Vec3{0, 1, 0};
    const Vec3 e2 = Cross(across, w);
    const double bx = kBladeInProp[0] / length, by = kBladeInProp[1] / length;
    const Mat3 world = {Add(Scale(w, bx), Scale(e2, -by)), Add(Scale(w, by), Scale(e2, bx)), across};
    StickKeys keys;
    keys.prop = Mul(world, Transpose(f.frame[RHand]));
    const Mat3 other = Transpose(f.frame[LHand]);
    keys.twin = Mul(world, other);
    keys.twinAt = MulRow(Sub(grip, f.at[LHand]), other);
    // The puck joint hangs off the root. It stays on the ice where the
    // stick is aimed even when the hands are too high for the blade to get
    // there (a fist in the air), so that it never whips round on the end
    // of the stick.
    keys.puck = MulRow(Sub(blade, f.at[Bip01]), Transpose(f.frame[Bip01]));
    return keys;
}

void ApplyStyle(const GeneratedAnimation& g, double t, Pose* p)
{
    double azimuth = kCarry;
    if (g.style & kStylePuck)
        azimuth += 0.3 * std::sin(2 * kPi * t);
    if (g.style & kStylePitchfork) {
        // The top hand lets go; the stick trails at his side.
        p->bend[LUpperArm] = {0, 0.1, 0.1};
        p->bend[LForearm] = {0, 0, 0.3};
        azimuth = -0.8;
    }
    if (g.style & kStyleTurbo) {
        p->bend[Spine][2] -= 0.15;
        p->bend[Neck][2] += 0.15;
    }
    if (g.style & kStyleCasual) {
        p->bend[Spine][2] += 0.15;
        p->bend[Spine1][2] += 0.05;
        azimuth = -0.45;
    }
    Aim(*p, azimuth);
}

bool SkaterActionPose(const GeneratedAnimation& g, double t, Pose* out)
{
    Pose& p = *out;
    const int side = g.side;
    switch (g.kind) {
    case AnimKind::SkateAlongBoards:
        SkaterBase(p, 1.0);
        Stride(p, t, 0.9, 1.0);
        // Leaning off the boards, the near shoulder in.
        p.bend[Spine][1] -= 0.15;
        p.bend[LUpperArm][1] -= 0.15;
        ApplyStyle(g, t, &p);
        return true;
    case AnimKind::SideStep: {
        const double u = t / LinkShare(g);
        SkaterBase(p, 1.1 - 0.1 * Smooth(u));
        CrossOver(p, side, Bump(u, 0.3, 1.0), Bump(u, 0.05, 0.6));
        p.bend[Spine][1] += 0.25 * side * Bump(u, 0.0, 1.0);
        p.bend[Spine][0] += 0.3 * side * Bump(u, 0.0, 0.9);
        p.bend[Neck][0] = 0.4 * side * Bump(u, 0.0, 0.8);
        ApplyStyle(g, t, &p);
        return true;
    }
    case AnimKind::Accelerate:
        SkaterBase(p, 1.25 - 0.25 * t);
        Stride(p, HandOverStride(g, t, 1), 0.85, 1.0);
        p.bend[Spine][2] -= 0.2 * (1 - t);
        ApplyStyle(g, t, &p);
        return true;
    case AnimKind::BluelineSkate: {
        SkaterBase(p, 0.9);
        const double s = std::sin(2 * kPi * t);
        CrossOver(p, side, std::max(0.0, -s), std::max(0.0, s));
        p.bend[Spine][1] += 0.1 * side;
        p.rootOffset[2] += 0.02 * std::cos(4 * kPi * t);
        ApplyStyle(g, t, &p);
        return true;
    }
    case AnimKind::BluelineBridge: {
        // Onto the line by the link point, the legs square again for the
        // crossovers that follow.
        const double u = t / LinkShare(g);
        Pose ahead, along;
        SkaterBase(ahead, 1.0);
        Stride(ahead, t, 1.0 - t, 1.0);
        SkaterBase(along, 0.9);
        CrossOver(along, side, Bump(u, 0.4, 1.0), Bump(u, 0.2, 0.8));
        along.bend[Spine][1] += 0.1 * side;
        p = Blend(ahead, along, Smooth(u));
        ApplyStyle(g, t, &p);
        return true;
    }
    case AnimKind::BackwardsCrossover:
        SkaterBase(p, 1.0);
        Stride(p, HandOverStride(g, t, 1), 0.8, -1.0);
        CrossOver(p, side, Bump(t / LinkShare(g), 0.4, 1.0), Bump(t / LinkShare(g), 0.05, 0.7));
        p.bend[Spine][2] = 0.05;
        p.bend[Neck][0] = -0.3 * side * Bump(t, 0, 1);
        ApplyStyle(g, t, &p);
        return true;
    case AnimKind::BackwardsTransition: {
        // The hips open and the upper body leads the pivot.
        const double open = Bump(t, 0.0, 0.85);
        SkaterBase(p, 1.0);
        Sides(p, LThigh, {0.4 * open, 0.35 * open, 0.45}, {0.4 * open, 0.35 * open, 0.45});
        p.bend[Spine][0] += 0.6 * side * open;
        p.bend[Spine1][0] += 0.3 * side * open;
        p.bend[Neck][0] = 0.6 * side * open;
        ApplyStyle(g, t, &p);
        return true;
    }
    case AnimKind::BackwardsStop: {
        // Heels pushed out and the weight back: a snowplough.
        const double s = Smooth(t * 2.5) * (1 - Smooth((t - 0.7) / 0.3));
        SkaterBase(p, 1.0 + 0.3 * s);
        Sides(p, LThigh, {-0.4 * s, 0.45 * s, 0.45}, {-0.4 * s, 0.45 * s, 0.45});
        p.bend[Spine][2] += 0.25 * s;
        p.rootOffset[2] -= 0.08 * s;
        ApplyStyle(g, t, &p);
        return true;
    }
    case AnimKind::StopBridge: {
        Pose stride, stop;
        SkaterBase(stride, 1.0);
        Stride(stride, 0.5 + t, 1.0, 1.0);
        StopPose(stop, (t - 0.25) / 0.75, side);
        p = Blend(stride, stop, Smooth(t / 0.35));
        ApplyStyle(g, t, &p);
        return true;
    }
    case AnimKind::StickHandle: {
        // Two taps a cycle, the puck worked out at the side (or centred).
        SkaterBase(p, 1.0);
        p.bend[Spine][0] += 0.2 * side;
        p.bend[Spine][1] += 0.1 * side;
        p.bend[Neck][0] = -0.1 * side;
        Aim(p, kCarry + 0.45 * side + 0.3 * std::sin(4 * kPi * t));
        return true;
    }
    case AnimKind::Pickup:
    case AnimKind::Pass: {
        // Already reaching as it starts: the puck is there at the key frame.
        const bool pickup = g.kind == AnimKind::Pickup;
        // A pass turns the shoulders to its mark; the blade only leans that
        // way, as the puck leaves from in front of him.
        const double w = Reach(g, t, pickup ? 0.85 : 0.0);
        const double angle = SectorAngle(g.sector);
        const double target = pickup ? angle : kCarry + 0.35 * std::sin(angle);
        SkaterBase(p, pickup ? 1.0 + 0.2 * w : 0.8);
        p.bend[Spine][0] += (pickup ? 0.35 : 0.15) * angle * w;
        p.bend[Spine1][0] += (pickup ? 0.15 : 0.06) * angle * w;
        // Reaching behind him, he leans back over the puck.
        p.bend[Spine][2] += ((pickup ? 0.25 : 0.0) * std::max(0.0, std::fabs(angle) - kPi / 2) - 0.15) * w;
        if (!pickup)
            Sides(p, LUpperArm, {0, 0.2 + 0.3 * w, 0.55 + 0.4 * w}, {0, 0.1 + 0.3 * w, 0.35 + 0.4 * w});
        Aim(p, Lerp(kCarry, target, w));
        return true;
    }
    case AnimKind::DekeSpin: {
        // A bend about the root's z axis turns him clockwise.
        const double turn = side * 2 * kPi * EvenProgress((t - 0.05) / 0.8, 0.2);
        SkaterBase(p, 1.1);
        p.bend[Bip01][2] = -turn;
        p.bend[Neck][0] = 0.3 * side * Bump(t, 0.05, 0.85);
        Aim(p, kCarry + turn);
        return true;
    }
    case AnimKind::GuardPuck: {
        // Three ways to shield it: the shoulder turned in with the puck out
        // wide on the stick side, the back turned with the puck further
        // round, and low with the puck kept between the skates.
        static const double kTurn[] = {0.8, -0.6, 0.4}, kPuck[] = {-0.7, -1.2, -0.1}, kLow[] = {0.3, 0.2, 0.45};
        const int v = std::clamp(g.variant - 1, 0, 2);
        const double w = Smooth(t / 0.3) * (1 - Smooth((t - 0.55) / 0.3));
        SkaterBase(p, 1.0 + kLow[v] * w);
        p.bend[Bip01][2] = -kTurn[v] * w;
        p.bend[Spine][0] -= 0.3 * kTurn[v] * w;
        p.bend[Spine][1] += 0.15 * w;
        Aim(p, Lerp(kCarry, kPuck[v], w));
        return true;
    }
    case AnimKind::BenchSit:
        SitPose(p, 1.0);
        p.bend[Spine][2] += 0.02 * std::sin(2 * kPi * t);
        p.bend[Neck][0] = 0.35 * std::sin(2 * kPi * t);
        Aim(p, kCarry);
        return true;
    case AnimKind::BenchPout: {
        const double down = Bump(t, 0.05, 0.85);
        SitPose(p, 1.0);
        p.bend[Spine][2] -= 0.25 * down;
        p.bend[Neck][2] = -0.5 * down;
        p.bend[Neck][0] = 0.25 * std::sin(6 * kPi * t) * down;
        Aim(p, kCarry);
        return true;
    }
    case AnimKind::BenchCheer: {
        const double up = Smooth((t - 0.05) / 0.2) * (1 - Smooth((t - 0.6) / 0.22));
        const double arms = Bump(t, 0.15, 0.75);
        SitPose(p, 1 - up);
        Sides(p, LUpperArm, {0, 0.2 + 0.4 * arms, 0.55 + 2.0 * arms}, {0, 0.1 + 0.4 * arms, 0.35 + 2.1 * arms});
        Sides(p, LForearm, {0, 0, 0.8 - 0.6 * arms}, {0, 0, 0.6 - 0.5 * arms});
        p.bend[Neck][2] = 0.3 * arms;
        Aim(p, kCarry);
        return true;
    }
    case AnimKind::BlockDown:
        BlockPose(p, side, Smooth(t));
        Aim(p, kCarry);
        return true;
    case AnimKind::BlockIdle:
        BlockPose(p, side, 1.0);
        p.bend[Spine][2] += 0.03 * std::sin(2 * kPi * t);
        p.bend[Neck][0] = 0.15 * std::sin(2 * kPi * t);
        Aim(p, kCarry);
        return true;
    case AnimKind::BlockUp:
        BlockPose(p, side, 1 - Smooth(t / 0.75));
        Aim(p, kCarry);
        return true;
    case AnimKind::BlockSlide:
        BlockPose(p, side, Smooth(t / 0.3) * (1 - Smooth((t - 0.55) / 0.3)));
        Aim(p, kCarry);
        return true;
    case AnimKind::WristShot:
        ShotBody(p, g, t, 0.8, 1.0);
        Aim(p, ShotBlade(g, t, SectorAngle(g.sector) - 0.08 * g.key));
        return true;
    case AnimKind::WristShotInClose:
        // Lower and quicker, the arms in tight.
        ShotBody(p, g, t, 1.2, 0.5);
        Aim(p, ShotBlade(g, t, SectorAngle(g.sector) - 0.06 * g.key));
        return true;
    case AnimKind::SlapWindup: {
        const double up = Smooth(t / 0.8);
        const double direction = SectorAngle(g.sector);
        SkaterBase(p, 0.8);
        p.bend[Spine][0] += (-0.5 + 0.2 * direction) * up;
        WindupArms(p, up);
        Aim(p, WindupBlade(direction, up));
        return true;
    }
    case AnimKind::SlapRelease: {
        // From the top of the windup down through the puck; the arms are
        // still coming down as it goes.
        const double direction = SectorAngle(g.sector);
        const double up = 1 - Smooth(Frame(g, t) / (2.0 * g.key + 2.0));
        ShotBody(p, g, t, 0.8, 0.0);
        p.bend[Spine][0] += (-0.5 + 0.2 * direction) * up;
        WindupArms(p, up);
        Aim(p, ShotBlade(g, t, WindupBlade(direction, 1.0)));
        return true;
    }
    case AnimKind::FakeShot: {
        // Half a windup, then the stick comes back down onto the puck.
        const double up = 0.6 * Bump(t / LinkShare(g), 0.0, 0.9);
        SkaterBase(p, 0.8);
        p.bend[Spine][0] -= 0.5 * up;
        WindupArms(p, up);
        Aim(p, WindupBlade(0.0, up));
        return true;
    }
    case AnimKind::FakeShotPass:
        // Already shaped for the shot; the pass goes off at once.
        ShotBody(p, g, t, 0.8, 0.6);
        WindupArms(p, 0.4 * (1 - Smooth(t / LinkShare(g))));
        Aim(p, ShotBlade(g, t, SectorAngle(g.sector) - 0.1));
        return true;
    case AnimKind::WrapAround: {
        // The puck swept in from wide on the forehand (his right) or the
        // backhand, into the slot ahead at the key frame; round the side of
        // the net the sweep is shorter.
        const double behind = g.variant == 0 ? 1.2 : 0.5;
        ShotBody(p, g, t, 1.1, 0.6);
        p.bend[Spine][0] += 0.3 * g.side * Bump(t / LinkShare(g), 0.0, 0.8);
        Aim(p, ShotBlade(g, t, kCarry + g.side * behind));
        return true;
    }
    case AnimKind::BlockPassDown:
        BlockPassPose(p, side, Smooth(t));
        return true;
    case AnimKind::BlockPassIdle:
        BlockPassPose(p, side, 1.0);
        p.bend[Neck][0] = 0.2 * std::sin(2 * kPi * t);
        p.bend[Spine][2] += 0.03 * std::sin(2 * kPi * t);
        return true;
    case AnimKind::BlockPassUp:
        BlockPassPose(p, side, 1 - Smooth(t / LinkShare(g)));
        return true;
    case AnimKind::FaceoffIdle: {
        const FaceoffLook& look = kFaceoffLooks[std::clamp(g.variant - 1, 0, 4)];
        FaceoffStance(p, look.crouch, t);
        p.bend[Spine][0] += look.twist;
        p.bend[Neck][0] = 0.1 * std::sin(2 * kPi * t) - look.twist;
        Aim(p, look.azimuth);
        return true;
    }
    case AnimKind::FaceoffDraw: {
        // Over the dot until the puck is down (it is taken from frame 3),
        // then swept back to the stick side over ten frames, through the
        // pass back at frame 7, and part of the way back again.
        const double f = Frame(g, t);
        const double back = Smooth((f - 2) / 10) * (1 - 0.6 * Smooth((f - 12) / 12));
        FaceoffStance(p, 1.3 - 0.3 * Smooth((f - 9) / 15), t);
        p.bend[Spine][0] -= 0.4 * back;
        Aim(p, -0.55 * back);
        return true;
    }
    case AnimKind::FaceoffShoot: {
        // A short wind-up over the dot, the shot off the draw at frame 7,
        // and the follow-through.
        const double f = Frame(g, t);
        const double wind = Smooth(f / 5) * (1 - Smooth((f - 5) / 7));
        const double follow = Smooth((f - 5) / 7) * (1 - Smooth((f - 12) / 12));
        FaceoffStance(p, 1.3 - 0.3 * Smooth((f - 9) / 15), t);
        p.bend[Spine][0] += 0.2 * wind - 0.3 * follow;
        Aim(p, 0.2 * wind - 0.25 * follow);
        return true;
    }
    case AnimKind::HopOverBoards: {
        // Driven into the boards, thrown forward against them, then up with
        // the knees tucked, over, and down into a seat on the far side.
        const double hit = Bump(t, 0.45, 0.8);
        const double up = Smooth((t - 0.7) / 0.1) * (1 - Smooth((t - 0.84) / 0.16));
        const double down = Smooth((t - 0.84) / 0.16);
        SkaterBase(p, 1.0 - 0.5 * up);
        // The legs hang off the lower spine: thrown forward, he bends above it.
        p.bend[Spine1][2] -= 0.5 * hit;
        Sides(p, LUpperArm, {0, 0.3 * hit, 0.55 + 0.8 * hit}, {0, 0.3 * hit, 0.35 + 0.8 * hit});
        Sides(p, LThigh, {0, 0.1 * up, 0.45 + 1.2 * up}, {0, 0.1 * up, 0.45 + 1.2 * up});
        Sides(p, LCalf, {0, 0, -0.8 - 1.1 * up}, {0, 0, -0.8 - 1.1 * up});
        p.bend[Bip01][1] = -0.3 * up;   // head first over the top
        p.rootOffset[2] += 0.95 * up;
        if (down > 0) {
            Pose seat;
            SitPose(seat, 1.0);
            p = Blend(p, seat, down);
        }
        Aim(p, kCarry);
        return true;
    }
    default:
        return false;
    }
}

bool SkaterActionRoot(const GeneratedAnimation& g, double t, RootMotion* m)
{
    const double v = g.speed, s = Seconds(g, t);
    const int side = g.side;
    auto still = [](double) { return 0.0; };
    switch (g.kind) {
    case AnimKind::SkateAlongBoards:
    case AnimKind::GuardPuck:
    case AnimKind::Pickup:
        *m = {v * s, 0, 0};
        return true;
    case AnimKind::SideStep:
        *m = Travel(
            g, t, [v](double u) { return v * Smooth(u); },
            [side](double u) { return side * kPi / 2 * Smooth(u / 0.7); }, side * 16384.0 * Smooth(t / 0.7));
        return true;
    case AnimKind::Accelerate:
        *m = Travel(g, t, [v](double u) { return v * u; }, still, 0);
        return true;
    case AnimKind::BluelineSkate:
        *m = {0, side * v * s, 0};
        return true;
    case AnimKind::BluelineBridge:
        *m = Travel(g, t, [v](double) { return v; }, [side](double u) { return side * kPi / 2 * Smooth(u); }, 0);
        return true;
    case AnimKind::BackwardsCrossover:
        // Backwards, the path bending to the side with the back still leading.
        *m = Travel(
            g, t, [v](double) { return v; }, [side](double u) { return kPi - side * kPi / 4 * Smooth(u / 0.75); },
            -side * 8192.0 * Smooth(t / 0.75));
        return true;
    case AnimKind::BackwardsTransition:
        // He carries on along his line while the body turns half round.
        *m = Travel(g, t, [v](double u) { return v * (1 - 0.4 * u); }, still, side * 32768.0 * Smooth(t / 0.6));
        return true;
    case AnimKind::BackwardsStop: {
        const double duration = (g.frames - 1) / kAnimFramesPerSecond;
        *m = {-(v * s - 0.5 * (v / duration) * s * s), 0, 0};
        return true;
    }
    case AnimKind::StopBridge:
        *m = Travel(
            g, t, [v](double u) { return u < 0.3 ? v : v * (1 - (u - 0.3) / 0.7); }, still,
            side * 16384.0 * Smooth((t - 0.3) / 0.45));
        return true;
    case AnimKind::DekeSpin:
        *m = Travel(g, t, [v](double u) { return v * (1 - 0.5 * u); }, still, 0);
        return true;
    case AnimKind::BlockSlide:
        *m = {0, side * 1.2 * Smooth(t / 0.5), 0};
        return true;
    case AnimKind::HopOverBoards:
        *m = {0.9 * Smooth(t / 0.6) + 1.4 * Smooth((t - 0.72) / 0.18), 0, 0};
        return true;
    case AnimKind::WrapAround:
        // Gliding round the post, the path bending towards the net.
        *m = Travel(
            g, t, [v](double u) { return v * (1 - 0.5 * u); }, [side](double u) { return side * kPi / 3 * u; }, 0);
        return true;
    case AnimKind::WristShot:
    case AnimKind::WristShotInClose:
    case AnimKind::SlapWindup:
    case AnimKind::SlapRelease:
    case AnimKind::FakeShot:
    case AnimKind::FakeShotPass:
    case AnimKind::BlockPassDown:
    case AnimKind::BlockPassIdle:
    case AnimKind::BlockPassUp:
    case AnimKind::StickHandle:
    case AnimKind::Pass:
    case AnimKind::BenchSit:
    case AnimKind::BenchPout:
    case AnimKind::BenchCheer:
    case AnimKind::BlockDown:
    case AnimKind::BlockIdle:
    case AnimKind::BlockUp:
    case AnimKind::FaceoffIdle:
    case AnimKind::FaceoffDraw:
    case AnimKind::FaceoffShoot:
        *m = {0, 0, 0};
        return true;
    default:
        return false;
    }
}

} // namespace biped
