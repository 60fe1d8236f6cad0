// The goalie's smothers, recoveries, reactions, passes and celebrations:
// falling forward or to a side onto a loose puck with the glove on the ice
// at the contact frame, lying on it, getting up from it or sitting back onto
// it; standing up out of the ready crouch after a whistle; staggered or
// knocked onto his seat by a hit or a shot; passing from his feet or from
// the smother; and a goal celebrated or lamented.

#include <algorithm>
#include <cmath>

#include "Global/src/animation/animlist.h"
#include "tools/mkdisc/SkaterAnimations.h"

namespace biped {

namespace {

enum Variant {
    kSmother,         // down onto the puck; side: 0 ahead, +1 glove side, -1 blocker side
    kSmotherIdle,     // lying on it, the glove over it
    kSmotherGetUp,    // from lying on it back into the ready crouch
    kSmotherToSeat,   // from the butterfly back onto his seat over a puck behind him
    kPass,            // a sweep of the stick towards side at the key frame
    kSmotherPass,     // the same from his knees in the smother
    kReaction,        // staggered away from sector; key: 1 small, 2 medium, 3 knocked down
    kUpright,         // out of the crouch, standing easy
    kUprightIdle,
    kCelebrate,
    kLament,
};

// The frames of the smother before the glove is on the puck, and of the
// passes before the puck leaves the stick.
constexpr int kSmotherFrame = 14;
constexpr int kPassFrame = 3;
constexpr int kSmotherPassFrame = 8;

GeneratedAnimation Row(int row, int frames, int side, int sector, int key, Variant v)
{
    GeneratedAnimation g{row, AnimKind::GoalieAction, frames, 0.0f};
    g.side = side;
    g.sector = sector;
    g.key = key;
    g.variant = v;
    return g;
}

std::vector<GeneratedAnimation> Rows()
{
    const int smother = kSmotherFrame + kLinkFrames + 8;
    return {
        Row(ANM_RDY_SMOTHER_FORWARDS, smother, 0, 0, kSmotherFrame, kSmother),
        Row(ANM_RDY_SMOTHER_GLOVE_SIDE, smother, 1, 1, kSmotherFrame, kSmother),
        Row(ANM_RDY_SMOTHER_BLOCKER_SIDE, smother, -1, 7, kSmotherFrame, kSmother),
        Row(ANM_SMOTHER_IDLE, 41, 0, 0, 0, kSmotherIdle),
        Row(ANM_SMOTHER_IDLE_TO_RDY, 25, 0, 0, 0, kSmotherGetUp),
        Row(ANM_SMOTHER_BUT_ASS, 25, 0, 4, 12, kSmotherToSeat),
        Row(ANM_GPASS_GLOVE_SIDE, kPassFrame + kLinkFrames + 18, 1, 1, kPassFrame, kPass),
        Row(ANM_GPASS_MIDDLE, kPassFrame + kLinkFrames + 18, 0, 0, kPassFrame, kPass),
        Row(ANM_GPASS_BLOCKER_SIDE, kPassFrame + kLinkFrames + 18, -1, 7, kPassFrame, kPass),
        Row(ANM_GSMOTHERPASS_GLOVE_SIDE, kSmotherPassFrame + kLinkFrames + 10, 1, 1, kSmotherPassFrame, kSmotherPass),
        Row(ANM_GSMOTHERPASS_MIDDLE, kSmotherPassFrame + kLinkFrames + 10, 0, 0, kSmotherPassFrame, kSmotherPass),
        Row(ANM_GSMOTHERPASS_BLOCKER_SIDE, kSmotherPassFrame + kLinkFrames + 10, -1, 7, kSmotherPassFrame,
            kSmotherPass),
        // The crease reactions by the quarter he is hit from: ahead, the
        // glove side, behind, the blocker side.
        Row(ANM_RDYRDY_HIT_SMALL_FRONT, 19, 0, 0, 1, kReaction),
        Row(ANM_RDYRDY_HIT_SMALL_GLOVE_SIDE, 19, 0, 2, 1, kReaction),
        Row(ANM_RDYRDY_HIT_SMALL_BEHIND, 19, 0, 4, 1, kReaction),
        Row(ANM_RDYRDY_HIT_SMALL_BLOCKER_SIDE, 19, 0, 6, 1, kReaction),
        Row(ANM_RDYRDY_HIT_MED_FRONT, 25, 0, 0, 2, kReaction),
        Row(ANM_RDYRDY_HIT_MED_GLOVE_SIDE, 25, 0, 2, 2, kReaction),
        Row(ANM_RDYRDY_HIT_MED_BEHIND, 25, 0, 4, 2, kReaction),
        Row(ANM_RDYRDY_HIT_MED_BLOCKER_SIDE, 25, 0, 6, 2, kReaction),
        Row(ANM_RDYRDY_HIT_LARGE_FRONT, 31, 0, 0, 3, kReaction),
        Row(ANM_RDY_TO_PAS, 19, 0, 0, 0, kUpright),
        Row(ANM_PAS_IDLE, 61, 0, 0, 0, kUprightIdle),
        Row(ANM_RDY_CELEBRATE_GOAL, 61, 0, 0, 0, kCelebrate),
        Row(ANM_RDY_LAMENT_GOAL, 61, 0, 0, 0, kLament),
        Row(ANM_RDY_LAMENT_GOAL2, 61, 1, 0, 0, kLament),
        Row(ANM_RDY_LAMENT_GOAL3, 61, -1, 0, 0, kLament),
        Row(ANM_RDY_LAMENT_GOAL4, 61, 0, 4, 0, kLament),
    };
}

// The key frame as a share of the animation's length.
double KeyT(const GeneratedAnimation& g) { return static_cast<double>(g.key) / std::max(1, g.frames - 1); }

// Down on his knees, bent over the ice with both hands on it: the pose of
// the smother at its contact frame (amount 1) from the ready crouch (0).
void Smothering(Pose& p, double amount)
{
    GoalieBase(p, 1.0);
    Sides(p, LThigh, {0.9 * amount, 0.3 + 0.4 * amount, 0.7 + 0.5 * amount},
          {0.9 * amount, 0.3 + 0.4 * amount, 0.7 + 0.5 * amount});
    Sides(p, LCalf, {0, -0.15 - 0.3 * amount, -1.1 - 0.9 * amount}, {0, -0.15 - 0.3 * amount, -1.1 - 0.9 * amount});
    p.bend[Spine][2] += -0.9 * amount;
    p.bend[Spine1][2] += -0.3 * amount;
    // The arms reach down to the ice in front, the glove leading.
    Sides(p, LUpperArm, {0, 0.6 - 0.3 * amount, 0.5 + 1.0 * amount}, {0, 0.2, 0.6 + 0.9 * amount});
    Sides(p, LForearm, {0, 0, 0.9 - 0.7 * amount}, {0, 0, 0.5 - 0.3 * amount});
    p.rootOffset[2] -= 0.45 * amount;
}

Pose PoseOf(const GeneratedAnimation& g, double t)
{
    Pose p;
    switch (static_cast<Variant>(g.variant)) {
    case kSmother: {
        // To a side he twists and leans into the fall, the glove reaching
        // across; he slides to the puck by the smother's own push, so the
        // animation stays where it starts.
        const double fall = Smooth(t / KeyT(g));
        Smothering(p, fall);
        p.bend[Spine][0] -= 0.7 * g.side * fall;
        p.bend[Spine][1] -= 0.3 * g.side * fall;
        break;
    }
    case kSmotherIdle:
        Smothering(p, 1.0);
        p.bend[Spine][2] += 0.02 * std::sin(2 * kPi * t);
        break;
    case kSmotherGetUp:
        Smothering(p, 1.0 - Smooth(t / 0.8));
        break;
    case kSmotherToSeat: {
        // From the butterfly he sits back and his pads come round.
        const double sit = Smooth(t / KeyT(g));
        Smothering(p, 1.0 - sit);
        Sides(p, LThigh, {0, 0.3, 0.7 + 0.9 * sit}, {0, 0.3, 0.7 + 0.9 * sit});
        Sides(p, LCalf, {0, -0.15, -1.1 + 0.8 * sit}, {0, -0.15, -1.1 + 0.8 * sit});
        p.bend[Spine][2] += 0.4 * sit;
        p.rootOffset[2] -= 0.25 * sit;
        break;
    }
    case kPass: {
        // Already under way at the start, the sweep peaks at the release and
        // dies away over the follow-through.
        const double sweep = Bump(t, KeyT(g) - 0.625, KeyT(g) + 0.625);
        GoalieBase(p, 0.8);
        p.bend[Spine][0] += 0.3 * g.side * sweep;
        Sides(p, LUpperArm, {0, 0.6, 0.5}, {0.2 * sweep, 0.2 + 0.4 * sweep, 0.6 + 0.6 * sweep});
        break;
    }
    case kSmotherPass: {
        const double sweep = Bump(t, 0.0, 2.0 * KeyT(g));
        Smothering(p, 1.0 - Smooth(t));
        p.bend[Spine][0] += 0.3 * g.side * sweep;
        Sides(p, LUpperArm, {0, 0.3, 1.5}, {0.2 * sweep, 0.2 + 0.4 * sweep, 1.2 + 0.3 * sweep});
        break;
    }
    case kReaction: {
        const double jolt = Bump(t, 0.0, 1.0) * g.key / 3.0;
        GoalieBase(p, 1.0 - 0.3 * jolt);
        // Thrown back from the side he is hit from.
        p.bend[Spine][2] += 0.4 * jolt * std::cos(g.sector * kPi / 4);
        p.bend[Spine][1] += 0.4 * jolt * std::sin(g.sector * kPi / 4);
        if (g.key == 3) {
            // Onto his seat, and he stays there.
            const double fall = Smooth(t / 0.6);
            Sides(p, LThigh, {0, 0.3, 0.7 + 0.9 * fall}, {0, 0.3, 0.7 + 0.9 * fall});
            Sides(p, LCalf, {0, -0.15, -1.1 + 0.8 * fall}, {0, -0.15, -1.1 + 0.8 * fall});
            p.rootOffset[2] -= 0.45 * fall;
        }
        break;
    }
    case kUpright:
        GoalieBase(p, 1.0 - 0.7 * Smooth(t));
        break;
    case kUprightIdle:
        GoalieBase(p, 0.3);
        p.bend[Neck][0] = 0.15 * std::sin(2 * kPi * t);
        break;
    case kCelebrate: {
        const double up = Bump(t, 0.0, 1.0);
        GoalieBase(p, 0.5);
        Sides(p, LUpperArm, {0, 0.4, 0.5 + 2.0 * up}, {0, 0.2, 0.6 + 2.0 * up});
        p.bend[Spine][2] += 0.2 * up;
        break;
    }
    case kLament: {
        const double slump = Smooth(t / 0.4);
        GoalieBase(p, 0.4);
        p.bend[Spine][2] -= 0.5 * slump;
        p.bend[Neck][2] -= 0.4 * slump;
        p.bend[Spine][0] += 0.3 * g.side * slump;
        break;
    }
    }
    return p;
}

RootMotion RootOf(const GeneratedAnimation& g, double t)
{
    switch (static_cast<Variant>(g.variant)) {
    case kReaction: {
        // Pushed away from where the hit came from.
        const double push = 0.15 * g.key * Smooth(t / 0.6);
        const double from = g.sector * kPi / 4;
        return {-push * std::cos(from), -push * std::sin(from), 0};
    }
    default:
        return {0, 0, 0};
    }
}

} // namespace

AnimationGroup GoalieActionAnimations() { return {AnimKind::GoalieAction, Rows, PoseOf, RootOf, nullptr, false}; }

} // namespace biped
