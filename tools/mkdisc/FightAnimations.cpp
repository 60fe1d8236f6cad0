// The fighters: squared up, the light punch, the reaction to one and the
// knockout, each in the two sets the fight plays (the medium set of the home
// fighter, whose right fist leads, and the small set of the away fighter,
// whose left fist leads). Gloves and stick are off.
//
// The fighters stand 1.1 m apart facing each other. A punch is at the
// middle of the other man's head before the last frame it can land in
// (frame 4), so that a fist that has not landed by then never will.

#include <cmath>

#include "Global/src/animation/animlist.h"
#include "Global/src/eventman/EventTypes.h"
#include "tools/mkdisc/SkaterAnimations.h"

namespace biped {

namespace {

enum Variant {
    kIdle,
    kPunch,
    kReaction,
    kKnockout,
};

constexpr int kSmall = 1;    // the left fist leads
constexpr int kMedium = -1;  // the right fist leads

// The punch is out at full length by frame 5, held to frame 6, and pulled
// back by frame 12; a second punch asked for between frames 6 and 12 starts
// at once, so the link frames come after 12.
constexpr int kPunchOut = 5;
constexpr int kPunchHeld = 6;
constexpr int kPunchBack = 12;
constexpr int kPunchFrames = 12 + 1 + kLinkFrames;
// The head snaps back at once; he is squared up again by the link frames.
constexpr int kReactionFrames = 12 + 1 + kLinkFrames;
// Down on the ice, and he stays there.
constexpr int kKnockoutFrames = 31;
constexpr int kIdleFrames = 41;

std::vector<GeneratedAnimation> Rows()
{
    using A = AnimKind;
    return {
        {ANM_SMALL_FIGHT_IDLE, A::Fight, kIdleFrames, 0.0f, kSmall, 0, 0, kStylePlain, kIdle},
        {ANM_MED_FIGHT_IDLE, A::Fight, kIdleFrames, 0.0f, kMedium, 0, 0, kStylePlain, kIdle},
        {ANM_SMALL_LIGHT_PUNCH1, A::Fight, kPunchFrames, 0.0f, kSmall, 0, kPunchOut, kStylePlain, kPunch},
        {ANM_MED_LIGHT_PUNCH1, A::Fight, kPunchFrames, 0.0f, kMedium, 0, kPunchOut, kStylePlain, kPunch},
        {ANM_SMALL_LPUNCH1_REACTION, A::Fight, kReactionFrames, 0.0f, kSmall, 0, 0, kStylePlain, kReaction},
        {ANM_MED_LPUNCH1_REACTION, A::Fight, kReactionFrames, 0.0f, kMedium, 0, 0, kStylePlain, kReaction},
        {ANM_SMALL_BIG_KNOCKOUT, A::Fight, kKnockoutFrames, 0.0f, kSmall, 0, 0, kStylePlain, kKnockout},
        {ANM_MED_BIG_KNOCKOUT, A::Fight, kKnockoutFrames, 0.0f, kMedium, 0, 0, kStylePlain, kKnockout},
    };
}

// Fists up by the chin, the weight low; the small set crouches a little
// lower.
void SquaredUp(const GeneratedAnimation& g, Pose& p)
{
    SkaterBase(p, g.side == kSmall ? 0.65 : 0.5);
    Sides(p, LUpperArm, {0, 0.35, 0.7}, {0, 0.35, 0.7});
    Sides(p, LForearm, {0, 0, 2.1}, {0, 0, 2.1});
    p.bend[Neck][2] -= 0.15;
}

// How far the punch is out at frame f: 0 squared up, 1 at full length.
double Reach(double f)
{
    if (f <= kPunchOut)
        return Smooth(f / kPunchOut);
    if (f <= kPunchHeld)
        return 1;
    return 1 - Smooth((f - kPunchHeld) / (kPunchBack - kPunchHeld));
}

Pose PoseOf(const GeneratedAnimation& g, double t)
{
    Pose p;
    SquaredUp(g, p);
    const double f = t * (g.frames - 1);
    switch (g.variant) {
    case kIdle: {
        // Bobbing twice a cycle and swaying once.
        const double wave = std::sin(2 * kPi * t);
        p.bend[Spine][0] += 0.12 * wave;
        p.rootOffset[1] += 0.05 * wave;
        p.rootOffset[2] += 0.02 * std::sin(4 * kPi * t);
        break;
    }
    case kPunch: {
        // The shoulder turns in behind the fist, the body steps into it and
        // the arm straightens out at the other man's head.
        const double r = Reach(f);
        p.bend[Spine][0] += 0.3 * g.side * r;
        p.rootOffset[0] += 0.25 * r;
        const Vec3 lead = {0, 0.35 * (1 - r), 0.7 + 1.5 * r};
        const Vec3 leadFore = {0, 0, 2.1 - 2.0 * r};
        if (g.side == kSmall) {
            Sides(p, LUpperArm, lead, {0, 0.35, 0.7});
            Sides(p, LForearm, leadFore, {0, 0, 2.1});
        } else {
            Sides(p, LUpperArm, {0, 0.35, 0.7}, lead);
            Sides(p, LForearm, {0, 0, 2.1}, leadFore);
        }
        break;
    }
    case kReaction: {
        // The head snaps back and the body gives a step.
        const double jolt = Bump(t, 0.0, 0.7);
        p.bend[Neck][2] += 0.5 * jolt;
        p.bend[Spine][2] += 0.3 * jolt;
        p.bend[Spine][0] -= 0.2 * g.side * jolt;
        p.rootOffset[0] -= 0.12 * jolt;
        break;
    }
    case kKnockout: {
        // Over backwards onto the ice, arms thrown out.
        const double down = Smooth(t / 0.6);
        p.bend[Spine][2] += 0.9 * down;
        p.bend[Neck][2] += 0.4 * down;
        Sides(p, LUpperArm, {0, 0.35 + 0.8 * down, 0.7 - 0.4 * down}, {0, 0.35 + 0.8 * down, 0.7 - 0.4 * down});
        Sides(p, LForearm, {0, 0, 2.1 - 1.8 * down}, {0, 0, 2.1 - 1.8 * down});
        Sides(p, LThigh, {0, 0, 0.3 + 0.9 * down}, {0, 0, 0.3 + 0.9 * down});
        p.rootOffset[2] -= 0.75 * down;
        break;
    }
    default:
        break;
    }
    return p;
}

RootMotion RootOf(const GeneratedAnimation& g, double t)
{
    // Only the knockout carries him: back and down where he falls.
    if (g.variant == kKnockout)
        return {-0.6 * Smooth(t / 0.6), 0, 0};
    return {0, 0, 0};
}

// Empty hands throughout; a blow to the head sends the sweat flying.
void Finish(const GeneratedAnimation& g, AnimationDesc& a)
{
    a.handy = true;
    a.handyLeft = {{0.0f, 0}};
    a.handyRight = {{0.0f, 0}};
    if (g.variant == kReaction) {
        a.channels = true;
        a.channelList = {{kEventChannelId, {{2.0f, ET_ANIM_SWEAT_SPRAY, 0, 0}}}};
    }
}

} // namespace

AnimationGroup FightAnimations() { return {AnimKind::Fight, Rows, PoseOf, RootOf, Finish, false}; }

} // namespace biped
