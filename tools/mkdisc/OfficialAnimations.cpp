// The people on the ice who are not skating for the puck: the referee
// standing by and dropping the puck, a goalie set for the draw, and a fighter
// squared up. None of them has a stick on the ice.

#include <cmath>

#include "Global/src/animation/animlist.h"
#include "tools/mkdisc/SkaterAnimations.h"

namespace biped {

namespace {

// Over the dot by this frame of the drop.
constexpr double kDropReachFrames = 12;

// The referee stands tall, his hands at his sides: he carries no stick.
void RefereeStance(Pose& p)
{
    SkaterBase(p, 0.35);
    Sides(p, LUpperArm, {0, 0.2, 0.1}, {0, 0.2, 0.1});
    Sides(p, LForearm, {0, 0, 0.25}, {0, 0, 0.25});
}

// Bent over the dot, `a` of the way down, the puck hand held out over it at
// about the height the puck comes into play and the other hand on his thigh;
// `flick` is the hand snapping down as it lets go.
void DropPose(Pose& p, double a, double flick)
{
    SkaterBase(p, 0.35 + 0.5 * a);
    // The legs hang off the lower spine: he bends above it.
    p.bend[Spine1][2] -= 0.55 * a;
    // Bent over, he keeps his eyes on the dot.
    p.bend[Neck][2] += 0.4 * a;
    Sides(p, LUpperArm, {0, 0.2, 0.1 + 0.2 * a}, {0, 0.2 - 0.1 * a, 0.1 + (1.2 - 0.15 * flick) * a});
    Sides(p, LForearm, {0, 0, 0.25 + 0.3 * a}, {0, 0, 0.25 + (0.15 - 0.1 * flick) * a});
}

// The link point of a linked row, in frames.
double LinkFrame(const GeneratedAnimation& g)
{
    return g.frames - 1 - kLinkFrames * animScale[g.row];
}

// After the release he straightens and backs out of the circle, standing
// as he stands idle by the link point.
double Recovery(const GeneratedAnimation& g, double f)
{
    const double from = g.key + 2;
    return Smooth((f - from) / (LinkFrame(g) - from));
}

} // namespace

bool OfficialPose(const GeneratedAnimation& g, double t, Pose* out)
{
    Pose& p = *out;
    const double wave = std::sin(2 * kPi * t);
    switch (g.kind) {
    case AnimKind::RefereeIdle:
        // The head follows the play up and down the ice; the weight shifts
        // from skate to skate.
        RefereeStance(p);
        p.bend[Neck][0] = 0.45 * wave;
        p.bend[Spine][1] -= 0.04 * wave;
        p.bend[Spine][2] += 0.02 * std::sin(4 * kPi * t);
        p.rootOffset[1] += 0.03 * wave;
        return true;
    case AnimKind::RefereeDrop: {
        const double f = t * (g.frames - 1);
        const double reach = Smooth(f / kDropReachFrames);
        const double flick = Bump(f, g.key, g.key + 4);
        DropPose(p, reach * (1 - Recovery(g, f)), flick);
        return true;
    }
    case AnimKind::GoalieFaceoffIdle:
        // Lower than his ready stance, the stick flat and the glove open,
        // shuffling a little while his eyes stay on the dot.
        GoalieBase(p, 1.2);
        p.bend[Neck][2] += 0.25;
        Sides(p, LUpperArm, {0, 0.75, 0.5}, {0, 0.2, 0.75});
        p.bend[Spine][0] += 0.06 * wave;
        p.bend[Neck][0] = -0.06 * wave;
        p.rootOffset[1] += 0.04 * wave;
        return true;
    case AnimKind::FightIdle:
        // Gloves off, fists up by the chin, bobbing twice a cycle and
        // swaying once.
        SkaterBase(p, 0.5);
        Sides(p, LUpperArm, {0, 0.35, 0.7}, {0, 0.35, 0.7});
        Sides(p, LForearm, {0, 0, 2.1}, {0, 0, 2.1});
        p.bend[Neck][2] -= 0.15;
        p.bend[Spine][0] += 0.12 * wave;
        p.rootOffset[1] += 0.05 * wave;
        p.rootOffset[2] += 0.02 * std::sin(4 * kPi * t);
        return true;
    default:
        return false;
    }
}

bool OfficialRoot(const GeneratedAnimation& g, double t, RootMotion* m)
{
    switch (g.kind) {
    case AnimKind::RefereeDrop: {
        // A short glide up to the dot, and backwards out of the way once the
        // puck is gone.
        const double f = t * (g.frames - 1);
        *m = {0.3 * Smooth(f / kDropReachFrames) - 1.2 * Recovery(g, f), 0, 0};
        return true;
    }
    case AnimKind::RefereeIdle:
    case AnimKind::GoalieFaceoffIdle:
    case AnimKind::FightIdle:
        *m = {0, 0, 0};
        return true;
    default:
        return false;
    }
}

} // namespace biped
