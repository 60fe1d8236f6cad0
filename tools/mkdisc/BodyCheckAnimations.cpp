// Body checks, and both halves of the linked checks.
//
// Every check reaches the end of its impact window (the frames in which a
// contact counts as the hit) before the link frames. The linked checks'
// halves are authored in one space as the hip check of the main list is:
// the receiver starts at the origin skating along x.

#include <cmath>

#include "Global/src/animation/animlist.h"
#include "tools/mkdisc/SkaterAnimations.h"

namespace biped {

namespace {

enum Variant {
    kLungeLeftFoot,   // a skating check thrown off either foot
    kLungeRightFoot,
    kStanding,        // from standing, the stick across
    kBoard,           // pinning a man on the boards
    kGoalieCheck,     // the goalie steps out and shoves
    kGoalieDive,      // the goalie throws himself at a man farther out
    kHipThrow,
    kHipReceive,
    kGrabThrow,       // from behind: the thrower catches the man up and pulls him down
    kGrabReceive,
};

constexpr int L = 1;    // towards his left (0900)
constexpr int R = -1;   // towards his right (0300)

// Frames: the last frame of the impact window plus the link frames and a
// little follow-through.
constexpr int kRegularFrames = 11 + 1 + kLinkFrames + 5;   // window to 11
constexpr int kSideFrames = 9 + 1 + kLinkFrames + 5;       // window to 9
constexpr int kStandingFrames = 6 + 1 + kLinkFrames + 4;   // window to 6
constexpr int kBoardFrames = 10 + 1 + kLinkFrames + 5;     // window to 10
constexpr int kGoalieFrames = 25;                          // the whole animation counts
constexpr int kLinkedFrames = 31;
// Where the grab's thrower starts, behind the receiver.
constexpr double kGrabThrowerStartX = -1.1;

std::vector<GeneratedAnimation> Rows()
{
    using A = AnimKind;
    return {
        {ANM_CROSSCHECK_1200_PHASE_L, A::BodyCheck, kRegularFrames, 3.0f, 0, 0, 6, kStylePlain, kLungeLeftFoot},
        {ANM_CROSSCHECK_1200_PHASE_R, A::BodyCheck, kRegularFrames, 3.0f, 0, 0, 6, kStylePlain, kLungeRightFoot},
        {ANM_BODYCHECK_0900_PHASE_L, A::BodyCheck, kSideFrames, 3.0f, L, 2, 5, kStylePlain, kLungeLeftFoot},
        {ANM_BODYCHECK_0900_PHASE_R, A::BodyCheck, kSideFrames, 3.0f, L, 2, 5, kStylePlain, kLungeRightFoot},
        {ANM_BODYCHECK_0300_PHASE_L, A::BodyCheck, kSideFrames, 3.0f, R, 6, 5, kStylePlain, kLungeLeftFoot},
        {ANM_BODYCHECK_0300_PHASE_R, A::BodyCheck, kSideFrames, 3.0f, R, 6, 5, kStylePlain, kLungeRightFoot},
        {ANM_CROSSCHECK_STANDING, A::BodyCheck, kStandingFrames, 1.0f, 0, 0, 3, kStylePlain, kStanding},
        {ANM_BOARDCHECK_1200, A::BodyCheck, kBoardFrames, 2.0f, 0, 0, 5, kStylePlain, kBoard},
        {ANM_BOARDCHECK_0900, A::BodyCheck, kBoardFrames, 2.0f, L, 2, 5, kStylePlain, kBoard},
        {ANM_BOARDCHECK_0300, A::BodyCheck, kBoardFrames, 2.0f, R, 6, 5, kStylePlain, kBoard},
        {ANM_GCHECK_FORWARDS, A::BodyCheck, kGoalieFrames, 1.5f, 0, 0, 8, kStylePlain, kGoalieCheck},
        {ANM_GCHECK_GLOVE_SIDE, A::BodyCheck, kGoalieFrames, 1.5f, L, 2, 8, kStylePlain, kGoalieCheck},
        {ANM_GCHECK_BLOCKER_SIDE, A::BodyCheck, kGoalieFrames, 1.5f, R, 6, 8, kStylePlain, kGoalieCheck},
        {ANM_GCHECK_DIVE_FORWARDS, A::BodyCheck, kGoalieFrames, 3.0f, 0, 0, 10, kStylePlain, kGoalieDive},
        {ANM_THROW_HIPCHECK_0900, A::BodyCheck, kLinkedFrames, 3.0f, L, 2, 12, kStylePlain, kHipThrow},
        {ANM_RECEIVE_HIPCHECK_0900, A::BodyCheck, kLinkedFrames, 3.0f, L, 2, 12, kStylePlain, kHipReceive},
        {ANM_GRAB_FROM_BEHIND_0300, A::BodyCheck, kLinkedFrames, 3.0f, R, 6, 12, kStylePlain, kGrabThrow},
        {ANM_GRAB_FROM_BEHIND_0900, A::BodyCheck, kLinkedFrames, 3.0f, L, 2, 12, kStylePlain, kGrabThrow},
        {ANM_RECEIVE_GRAB_FROM_BEHIND_0300, A::BodyCheck, kLinkedFrames, 3.0f, R, 6, 12, kStylePlain, kGrabReceive},
        {ANM_RECEIVE_GRAB_FROM_BEHIND_0900, A::BodyCheck, kLinkedFrames, 3.0f, L, 2, 12, kStylePlain, kGrabReceive},
    };
}

// The hit's swell: 0 at the start, 1 at the key frame, back to 0 by the end.
double Swell(const GeneratedAnimation& g, double t)
{
    const double key = static_cast<double>(g.key) / (g.frames - 1);
    return Bump(t, 0.0, 2.0 * key + 0.2);
}

Pose PoseOf(const GeneratedAnimation& g, double t)
{
    Pose p;
    const double hit = Swell(g, t);
    const double side = g.side;
    switch (g.variant) {
    case kLungeLeftFoot:
    case kLungeRightFoot: {
        // Low and driving off one skate; the shoulder turned into the man
        // (ahead: both arms up with the stick across).
        SkaterBase(p, 1.0 + 0.35 * hit);
        Stride(p, t * 0.5 + (g.variant == kLungeRightFoot ? 0.5 : 0.0), 0.6 * (1 - hit), 1.0);
        p.bend[Spine][2] -= 0.3 * hit;
        p.bend[Spine][0] += (side != 0 ? 0.55 * side : 0.15) * hit;
        p.bend[Spine1][1] += 0.25 * side * hit;
        Sides(p, LUpperArm, {0, 0.3 * hit, 0.55 + (side < 0 ? 0.3 : 1.0) * hit},
              {0, 0.3 * hit, 0.35 + (side > 0 ? 0.3 : 1.0) * hit});
        Sides(p, LForearm, {0, 0, 0.8 + 0.5 * hit}, {0, 0, 0.6 + 0.5 * hit});
        // The driving leg stretches out behind him.
        p.bend[g.variant == kLungeRightFoot ? RThigh : LThigh][2] -= 0.4 * hit;
        p.bend[g.variant == kLungeRightFoot ? RCalf : LCalf][2] += 0.3 * hit;
        break;
    }
    case kStanding:
        // From a standstill, stick pushed out at chest height.
        SkaterBase(p, 0.8 + 0.2 * hit);
        p.bend[Spine][2] += 0.1 * hit;
        Sides(p, LUpperArm, {0, 0.1, 0.55 + 1.1 * hit}, {0, 0.05, 0.35 + 1.1 * hit});
        Sides(p, LForearm, {0, 0, 0.8 - 0.5 * hit}, {0, 0, 0.6 - 0.5 * hit});
        break;
    case kBoard:
        // Into the man and on through to the glass: the body rises and
        // leans in, the forearms up.
        SkaterBase(p, 1.0 - 0.3 * hit);
        p.bend[Spine][2] += 0.2 * hit;
        p.bend[Spine][0] += 0.4 * side * hit;
        Sides(p, LUpperArm, {0, 0.5 * hit, 0.55 + 0.8 * hit}, {0, 0.5 * hit, 0.35 + 0.8 * hit});
        Sides(p, LForearm, {0, 0, 0.8 + 0.9 * hit}, {0, 0, 0.6 + 0.9 * hit});
        break;
    case kGoalieCheck:
        GoalieBase(p, 1.0 - 0.3 * hit);
        p.bend[Spine][0] += 0.5 * side * hit;
        Sides(p, LUpperArm, {0, 0.6, 0.5 + 0.9 * hit}, {0, 0.2, 0.6 + 0.9 * hit});
        Sides(p, LForearm, {0, 0, 0.9 - 0.6 * hit}, {0, 0, 0.5 - 0.3 * hit});
        break;
    case kGoalieDive: {
        const double dive = Smooth(t / 0.5);
        GoalieBase(p, 1.0);
        p.bend[Spine][2] -= 0.9 * dive;
        Sides(p, LUpperArm, {0, 0.3, 0.5 + 1.2 * dive}, {0, 0.2, 0.6 + 1.2 * dive});
        Sides(p, LThigh, {0, 0.3, 0.7 - 0.6 * dive}, {0, 0.3, 0.7 - 0.6 * dive});
        p.rootOffset[2] -= 0.45 * dive;
        break;
    }
    case kHipThrow:
        // The hip swings out to his side into the man.
        SkaterBase(p, 1.0 + 0.3 * hit);
        p.bend[Spine][1] += 0.35 * side * hit;
        p.bend[Spine][0] += 0.3 * side * hit;
        if (side > 0)
            Sides(p, LThigh, {0, 0.4 * hit, 0.45}, {0, 0, 0.45});
        else
            Sides(p, LThigh, {0, 0, 0.45}, {0, 0.4 * hit, 0.45});
        break;
    case kHipReceive: {
        const double up = Bump(t, 0.2, 1.0);
        SkaterBase(p, 1.0);
        p.bend[Spine][2] += 0.5 * up;
        p.bend[Spine][1] -= 0.3 * side * up;
        Sides(p, LUpperArm, {0, 0.2 + 0.6 * up, 0.55 + 0.5 * up}, {0, 0.1 + 0.6 * up, 0.35 + 0.5 * up});
        break;
    }
    case kGrabThrow: {
        // Reaching ahead with both arms, then hauling back.
        const double reach = Smooth(t / 0.4), haul = Smooth((t - 0.4) / 0.4);
        SkaterBase(p, 1.0 + 0.2 * reach);
        p.bend[Spine][2] -= 0.3 * reach - 0.4 * haul;
        p.bend[Spine][0] += 0.25 * side * reach;
        Sides(p, LUpperArm, {0, 0.3, 0.55 + 1.0 * reach - 0.5 * haul}, {0, 0.3, 0.35 + 1.0 * reach - 0.5 * haul});
        break;
    }
    case kGrabReceive: {
        // Pulled back off his feet towards the thrower's side.
        const double down = Smooth((t - 0.35) / 0.5);
        SkaterBase(p, 1.0 - 0.5 * down);
        p.bend[Spine][2] += 0.6 * down;
        p.bend[Spine][0] += 0.3 * side * down;
        p.bend[Neck][2] = -0.3 * down;
        Sides(p, LUpperArm, {0, 0.2 + 0.7 * down, 0.55}, {0, 0.1 + 0.7 * down, 0.35});
        p.rootOffset[2] -= 0.4 * down;
        break;
    }
    default:
        SkaterBase(p, 1.0);
        break;
    }
    return p;
}

// How far the grabbed man has got: held back more and more as he falls.
double GrabbedX(const GeneratedAnimation& g, double seconds, double t) { return g.speed * seconds * (1 - 0.4 * t); }

RootMotion RootOf(const GeneratedAnimation& g, double t)
{
    const double seconds = t * (g.frames - 1) / kAnimFramesPerSecond;
    const double side = g.side;
    switch (g.variant) {
    case kLungeLeftFoot:
    case kLungeRightFoot:
    case kStanding:
    case kBoard:
        // Driving in and slowing through the hit, a little towards the man.
        return {g.speed * seconds * (1 - 0.5 * t), 0.25 * side * Smooth(t / 0.6), 0};
    case kGoalieCheck:
        return {g.speed * seconds * (1 - 0.6 * t), 0.3 * side * Smooth(t / 0.5), 0};
    case kGoalieDive:
        return {g.speed * seconds * (1 - 0.5 * t), 0, 0};
    case kHipThrow:
        // The mirror of the main list's hip check: beside the man on his
        // other side, closing in and turning the hip into him.
        return {g.speed * seconds, -side * (kHipCheckThrowerStartY - 0.35 * Smooth(t / 0.5)),
                side * 4096.0 * Smooth(t / 0.5)};
    case kHipReceive:
        return {g.speed * seconds, side * 0.5 * Smooth((t - 0.3) / 0.5), -side * 8192.0 * Smooth((t - 0.3) / 0.5)};
    case kGrabThrow:
        // From behind, catching him up to half a metre off his back and
        // staying there, slowing with him as he goes down.
        return {kGrabThrowerStartX + 0.5 * Smooth(t / 0.4) + GrabbedX(g, seconds, t),
                0.3 * side * Smooth(t / 0.4), 0};
    case kGrabReceive:
        // Held back, and turned towards the thrower's side as he falls.
        return {GrabbedX(g, seconds, t), 0, side * 4096.0 * Smooth((t - 0.35) / 0.5)};
    default:
        return {0, 0, 0};
    }
}

} // namespace

AnimationGroup BodyCheckAnimations() { return {AnimKind::BodyCheck, Rows, PoseOf, RootOf, nullptr, true}; }

} // namespace biped
