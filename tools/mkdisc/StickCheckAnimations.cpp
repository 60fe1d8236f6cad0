// Poke checks and slashes, by skaters and goalies, the stumble of a poke
// into a shielded puck, and the skaters' goal celebrations and
// disappointments.

#include <algorithm>
#include <cmath>

#include "Global/src/animation/animlist.h"
#include "tools/mkdisc/SkaterAnimations.h"

namespace biped {

namespace {

enum Variant {
    kPoke,            // a stab at the puck, skating forwards
    kPokeBackwards,   // the same skating backwards, the body upright
    kDive,            // flat out along the ice behind the carrier
    kReach,           // one arm out for a loose puck
    kStumble,         // thrown off balance by a shielded puck
    kSlash,           // the stick swung across at a man
    kGoaliePoke,      // the goalie's stab out of his stance
    kGoalieDive,      // the goalie down on his front, the stick out
    kCelebrate,       // both arms up
    kDisappointment,  // the head drops, the stick across the knees
};

// Eighths of a turn counter-clockwise: 0200 lies to the right, 1000 to the
// left, 0300 and 0900 square to either side.
constexpr int kAhead = 0, kRightFront = -1, kLeftFront = 1, kRight = -2, kLeft = 2;
// The frames at which the stick reaches the puck (skater pokes 6, dives 8,
// reaches 6, the goalie's 4) and the slash hurts (1 to 8).
constexpr int kPokeFrame = 6, kDiveFrame = 8, kReachFrame = 6, kGoaliePokeFrame = 4, kSlashEnd = 8;

// Every row plays its key frame well before the link frames.
constexpr int Frames(int key) { return key + 20 + kLinkFrames + 1; }

std::vector<GeneratedAnimation> Rows()
{
    auto row = [](int anim, int key, int sector, int variant, int frames = 0) {
        GeneratedAnimation g{anim, AnimKind::StickCheck, frames > 0 ? frames : Frames(key), 0.0f};
        g.sector = sector;
        g.side = sector > 0 ? 1 : sector < 0 ? -1 : 0;
        g.key = key;
        g.variant = variant;
        return g;
    };
    return {
        row(ANM_POKE_FORWARDS_1200, kPokeFrame, kAhead, kPoke),
        row(ANM_POKE_FORWARDS_0200, kPokeFrame, kRightFront, kPoke),
        row(ANM_POKE_FORWARDS_1000, kPokeFrame, kLeftFront, kPoke),
        row(ANM_POKE_BACKWARDS_1200, kPokeFrame, kAhead, kPokeBackwards),
        row(ANM_POKE_BACKWARDS_0200, kPokeFrame, kRightFront, kPokeBackwards),
        row(ANM_POKE_BACKWARDS_1000, kPokeFrame, kLeftFront, kPokeBackwards),
        row(ANM_POKE_DIVING_1200, kDiveFrame, kAhead, kDive, 41),
        row(ANM_POKE_DIVING_0200, kDiveFrame, kRightFront, kDive, 41),
        row(ANM_POKE_DIVING_1000, kDiveFrame, kLeftFront, kDive, 41),
        row(ANM_REACH_FOR_PUCK_1200, kReachFrame, kAhead, kReach),
        row(ANM_REACH_FOR_PUCK_0300, kReachFrame, kRight, kReach),
        row(ANM_REACH_FOR_PUCK_0900, kReachFrame, kLeft, kReach),
        row(ANM_POKE_STUMBLE_FORMARD, 10, kAhead, kStumble, 31),
        row(ANM_POKE_STUMBLE_BACKWARD, 10, 4, kStumble, 31),
        row(ANM_SLASH_CENTRE, kSlashEnd, kAhead, kSlash),
        row(ANM_SLASH_LEFT, kSlashEnd, kLeftFront, kSlash),
        row(ANM_SLASH_RIGHT, kSlashEnd, kRightFront, kSlash),
        row(ANM_RDY_GPOKE_FORWARDS, kGoaliePokeFrame, kAhead, kGoaliePoke),
        row(ANM_RDY_GPOKE_BLOCKER_SIDE, kGoaliePokeFrame, kRightFront, kGoaliePoke),
        row(ANM_RDY_GPOKE_GLOVE_SIDE, kGoaliePokeFrame, kLeftFront, kGoaliePoke),
        row(ANM_RDY_GPOKE_SWEEP_BLOCKER_SIDE, kGoaliePokeFrame, kRight, kGoaliePoke),
        row(ANM_RDY_GPOKE_SWEEP_GLOVE_SIDE, kGoaliePokeFrame, kLeft, kGoaliePoke),
        row(ANM_POST_BLOCKER_GPOKE_FORWARDS, kGoaliePokeFrame, kAhead, kGoaliePoke),
        row(ANM_POST_BLOCKER_GPOKE_BLOCKER_SIDE, kGoaliePokeFrame, kRightFront, kGoaliePoke),
        row(ANM_POST_GLOVE_GPOKE_FORWARDS, kGoaliePokeFrame, kAhead, kGoaliePoke),
        row(ANM_POST_GLOVE_GPOKE_GLOVE_SIDE, kGoaliePokeFrame, kLeftFront, kGoaliePoke),
        row(ANM_RDYBUT_GPOKE_DIVE_FORWARDS, kGoaliePokeFrame, kAhead, kGoalieDive, 41),
        row(ANM_GOAL_CELEB_4, 20, kAhead, kCelebrate, 41),
        row(ANM_GOAL_CELEB_5, 20, kAhead, kCelebrate, 51),
        row(ANM_DISAPPOINTMENT_1, 20, kAhead, kDisappointment, 41),
    };
}

double Angle(int sector) { return sector * kPi / 4; }

// How far the stab has got: out to the key frame, held a moment, back in
// before the link frames.
double Stab(const GeneratedAnimation& g, double t)
{
    const double f = t * (g.frames - 1);
    const double back = g.frames - 1 - kLinkFrames - 1;
    if (f <= g.key)
        return Smooth(f / g.key);
    return 1.0 - Smooth((f - g.key - 2) / std::max(1.0, back - g.key - 2));
}

void SetBlade(Pose& p, double azimuth)
{
    p.aimStick = true;
    p.bladeAzimuth = azimuth;
}

Pose PoseOf(const GeneratedAnimation& g, double t)
{
    Pose p;
    const double w = Stab(g, t);
    const double a = Angle(g.sector);
    switch (g.variant) {
    case kPoke:
    case kPokeBackwards:
        SkaterBase(p, g.variant == kPoke ? 0.9 + 0.3 * w : 0.8);
        p.bend[Spine][0] += 0.3 * a * w;
        p.bend[Spine][2] += (g.variant == kPoke ? 0.35 : 0.15) * w;
        Sides(p, LUpperArm, {0, 0.2, 0.55 + 0.6 * w}, {0, 0.1, 0.35 + 0.7 * w});
        Sides(p, LForearm, {0, 0, 0.8 - 0.6 * w}, {0, 0, 0.6 - 0.5 * w});
        SetBlade(p, a);
        break;
    case kDive: {
        const double down = Smooth(t / 0.3) * (1.0 - Smooth((t - 0.7) / 0.25));
        SkaterBase(p, 1.0 + 0.5 * down);
        p.bend[Spine][2] += 0.9 * down;
        p.rootOffset[2] -= 0.55 * down;
        Sides(p, LUpperArm, {0, 0.2, 0.55 + 1.2 * down}, {0, 0.1, 0.35 + 1.3 * down});
        SetBlade(p, a);
        break;
    }
    case kReach:
        SkaterBase(p, 1.0 + 0.3 * w);
        p.bend[Spine][0] += 0.4 * a * w;
        p.bend[Spine][2] += 0.3 * w;
        Sides(p, LUpperArm, {0, 0.2, 0.55 + 0.5 * w}, {0, 0.1 + 0.3 * w, 0.35 + 0.5 * w});
        SetBlade(p, a);
        break;
    case kStumble: {
        // Forward over his skates, or back on his heels, and up again.
        const double lurch = Bump(t, 0.05, 0.9);
        const double way = g.sector == 0 ? 1.0 : -1.0;
        SkaterBase(p, 1.0 + 0.4 * lurch);
        p.bend[Spine][2] += way * 0.6 * lurch;
        p.bend[Neck][2] -= way * 0.3 * lurch;
        Sides(p, LUpperArm, {0, 0.6 * lurch, 0.55}, {0, 0.6 * lurch, 0.35});
        SetBlade(p, 0.0);
        break;
    }
    case kSlash: {
        // The stick comes across from the far side through the target by
        // the key frame.
        SkaterBase(p, 0.9);
        const double swing = Smooth(t * (g.frames - 1) / g.key);
        const double from = a - 0.4 * (g.sector == 0 ? 1.0 : g.sector), to = a;
        p.bend[Spine][0] += 0.3 * (from + (to - from) * swing);
        Sides(p, LUpperArm, {0, 0.2, 0.55 + 0.4 * w}, {0, 0.1, 0.35 + 0.5 * w});
        SetBlade(p, from + (to - from) * swing);
        break;
    }
    case kGoaliePoke:
        GoalieBase(p, 1.0 - 0.2 * w);
        p.bend[Spine][0] += 0.2 * a * w;
        Sides(p, LUpperArm, {0, 0.3, 0.4}, {0, 0.2, 0.4 + 0.5 * w});
        SetBlade(p, a);
        break;
    case kGoalieDive: {
        const double down = Smooth(t / 0.2) * (1.0 - Smooth((t - 0.75) / 0.2));
        GoalieBase(p, 1.0 + 0.3 * down);
        p.bend[Spine][2] += 1.0 * down;
        p.rootOffset[2] -= 0.5 * down;
        Sides(p, LUpperArm, {0, 0.3, 0.4 + 1.0 * down}, {0, 0.2, 0.4 + 1.2 * down});
        SetBlade(p, 0.0);
        break;
    }
    case kCelebrate: {
        const double up = Bump(t, 0.05, 0.9);
        SkaterBase(p, 0.5);
        p.bend[Spine][2] -= 0.2 * up;
        p.bend[Neck][2] = -0.3 * up;
        Sides(p, LUpperArm, {0, 0.2 + 0.3 * up, 0.55 + 1.5 * up}, {0, 0.1 + 0.3 * up, 0.35 + 1.6 * up});
        Sides(p, LForearm, {0, 0, 0.8 - 0.5 * up}, {0, 0, 0.6 - 0.4 * up});
        break;
    }
    case kDisappointment:
    default: {
        const double slump = Bump(t, 0.05, 0.95);
        SkaterBase(p, 0.6 + 0.4 * slump);
        p.bend[Spine][2] += 0.4 * slump;
        p.bend[Neck][2] = 0.5 * slump;
        SetBlade(p, 0.0);
        break;
    }
    }
    return p;
}

RootMotion RootOf(const GeneratedAnimation& g, double t)
{
    // A dive slides him on along the ice; the rest is played on the spot.
    if (g.variant == kDive || g.variant == kGoalieDive)
        return {1.2 * Smooth(t), 0, 0};
    return {0, 0, 0};
}

} // namespace

AnimationGroup StickCheckAnimations() { return {AnimKind::StickCheck, Rows, PoseOf, RootOf, nullptr, true}; }

} // namespace biped
