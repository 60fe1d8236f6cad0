// The goalie in his crease: set, stepping and shuffling, down in the butterfly, on his seat or a side, on a post, across a pass lane, and skating.
//
// The crease stances slide the goalie to his desired point by themselves, so
// their animations stay where they are and only show the step; the moves
// that carry him (the butterfly shuffles, the shuffle from post to post, the
// slide out of a pass block, the skate backwards) do it by their root. The
// drops onto a side and the slides across the crease belong with the saves,
// the stance after the whistle with the goalie's other actions.

#include "Global/src/animation/animlist.h"
#include "tools/mkdisc/SkaterAnimations.h"

#include <cmath>

namespace biped {

namespace {

enum Variant {
    kStance,           // set, weight to the side the row leans to
    kStep,             // a step or shuffle to a side, sector 0 near, 1 medium, 2 far
    kStepAhead,        // a step ahead (side +1) or back (side -1)
    kButterfly,        // down on the knees, pads flared
    kButterflyUp,      // up out of the butterfly
    kButterflyShuffle, // a push along the ice on the knees
    kSeated,           // on his seat
    kSeatedUp,
    kOnSide,           // lying on a side, the glove side for side +1
    kOnSideUp,
    kPost,             // hugging a post, the glove post for side +1
    kPostAcross,       // the shuffle from post to post, towards side
    kPassBlockDown,    // down across a pass lane on the side's pad
    kPassBlockHold,
    kPassBlockUp,
    kPassBlockSlide,   // from a pass block across the crease into the butterfly
    kSkate,
    kSkateTurn,
    kSkateBackward,
    kSkateToBackward,  // the pivot onto skating backwards, turning to side
    kPuckHandle,       // the puck on his stick, standing
    kStickDown,
    kProtectPuck,
};

constexpr int L = 1;   // the glove side
constexpr int R = -1;  // the blocker side

// Across the crease from one post to the other, less the room at each.
constexpr double kPostToPost = 1.4;
constexpr double kButterflyShuffleWay = 0.3;
constexpr double kPassBlockSlideWay = 1.2;
constexpr double kBackwardSpeed = 1.5;
constexpr double kSkateSpeed = 3.0;

GeneratedAnimation Row(int row, int frames, int variant, int side = 0, int sector = 0, float speed = 0)
{
    GeneratedAnimation g{row, AnimKind::GoalieCrease, frames, speed, side, sector};
    g.variant = variant;
    return g;
}

std::vector<GeneratedAnimation> Rows()
{
    return {
        // Set in the crease and the steps about it. The medium side steps
        // turn nothing over frames 6-12 and the far ones 5-8; a near side
        // step is cut short after frame 2.5 for a pass.
        Row(ANM_RDY_IDLE_FORWARD, 13, kStance),
        Row(ANM_RDY_IDLE_BLOCKER_SIDE, 15, kStep, R, 0),
        Row(ANM_RDY_IDLE_GLOVE_SIDE, 15, kStep, L, 0),
        Row(ANM_RDY_IDLE_TO_BLOCKER_NEAR, 13, kStep, R, 0),
        Row(ANM_RDY_IDLE_TO_GLOVE_NEAR, 13, kStep, L, 0),
        Row(ANM_RDY_IDLE_TO_BLOCKER_MED, 21, kStep, R, 1),
        Row(ANM_RDY_IDLE_TO_GLOVE_MED, 21, kStep, L, 1),
        Row(ANM_RDY_IDLE_TO_BLOCKER_FAR, 19, kStep, R, 2),
        Row(ANM_RDY_IDLE_TO_GLOVE_FAR, 19, kStep, L, 2),
        Row(ANM_RDY_FORWARD_NEAR, 13, kStepAhead, 1, 0),
        Row(ANM_RDY_BACKWARD_NEAR, 13, kStepAhead, -1, 0),
        Row(ANM_RDY_FORWARD_FAR, 19, kStepAhead, 1, 2),
        Row(ANM_RDY_BACKWARD_FAR, 19, kStepAhead, -1, 2),
        // Down and up again. Getting up off the seat or a side turns with
        // its root up to frame 10.
        Row(ANM_BUT_IDLE, 41, kButterfly),
        Row(ANM_BUT_TO_RDY, 17, kButterflyUp),
        Row(ANM_BUT_IDLE_TO_BLOCKER_NEAR, 15, kButterflyShuffle, R),
        Row(ANM_BUT_IDLE_TO_GLOVE_NEAR, 15, kButterflyShuffle, L),
        Row(ANM_ASS_IDLE, 41, kSeated),
        Row(ANM_ASS_TO_RDY, 25, kSeatedUp),
        Row(ANM_SDB_IDLE, 41, kOnSide, L),
        Row(ANM_SDG_IDLE, 41, kOnSide, R),
        Row(ANM_SDB_TO_RDY, 25, kOnSideUp, L),
        Row(ANM_SDG_TO_RDY, 25, kOnSideUp, R),
        // On the posts.
        Row(ANM_POST_GLOVE_IDLE, 31, kPost, L),
        Row(ANM_POST_BLOCKER_IDLE, 31, kPost, R),
        Row(ANM_POST_GLOVE_TO_BLOCKER, 21, kPostAcross, R),
        Row(ANM_POST_BLOCKER_TO_GLOVE, 21, kPostAcross, L),
        // Across a pass lane.
        Row(ANM_BLOCKPASS_GLOVE_DOWN, 13, kPassBlockDown, L),
        Row(ANM_BLOCKPASS_BLOCKER_DOWN, 13, kPassBlockDown, R),
        Row(ANM_BLOCKPASS_GLOVE_IDLE, 31, kPassBlockHold, L),
        Row(ANM_BLOCKPASS_BLOCKER_IDLE, 31, kPassBlockHold, R),
        Row(ANM_BLOCKPASS_GLOVE_UP, 15, kPassBlockUp, L),
        Row(ANM_BLOCKPASS_BLOCKER_UP, 15, kPassBlockUp, R),
        Row(ANM_BLOCKPASS_GLOVE_TO_BUT, 21, kPassBlockSlide, R),
        Row(ANM_BLOCKPASS_BLOCKER_TO_BUT, 21, kPassBlockSlide, L),
        // Out of the crease.
        Row(ANM_GSKATE_TURN_LEFT, 37, kSkateTurn, L, 0, kSkateSpeed),
        Row(ANM_GSKATE_TURN_RIGHT, 37, kSkateTurn, R, 0, kSkateSpeed),
        Row(ANM_GSKATE_FORWARD_W_PUCK, 37, kSkate, 0, 0, kSkateSpeed),
        Row(ANM_GSKATE_TURN_LEFT_W_PUCK, 37, kSkateTurn, L, 0, kSkateSpeed),
        Row(ANM_GSKATE_TURN_RIGHT_W_PUCK, 37, kSkateTurn, R, 0, kSkateSpeed),
        Row(ANM_GSKATE_STICK_DOWN, 37, kStickDown, 0, 0, kSkateSpeed),
        Row(ANM_GSKATE_BACKWARD, 25, kSkateBackward, 0, 0, kBackwardSpeed),
        Row(ANM_GSKATE_F_TO_B_CLOCKWISE, 17, kSkateToBackward, R),
        Row(ANM_GSKATE_F_TO_B_C_CLOCKWISE, 17, kSkateToBackward, L),
        Row(ANM_GPUCK_HANDLE, 31, kPuckHandle),
        Row(ANM_GDEKE_PROTECT_PUCK, 21, kProtectPuck),
    };
}

// Down on his knees, drop of the way (0 standing, 1 down).
void Butterfly(Pose& p, double drop)
{
    Sides(p, LThigh, {0.9 * drop, 0.3 + 0.4 * drop, 0.7 + 0.4 * drop}, {0.9 * drop, 0.3 + 0.4 * drop, 0.7 + 0.4 * drop});
    Sides(p, LCalf, {0, -0.15 - 0.3 * drop, -1.1 - 0.9 * drop}, {0, -0.15 - 0.3 * drop, -1.1 - 0.9 * drop});
    p.rootOffset[2] -= 0.35 * drop;
}

// On his seat, legs out ahead.
void Seated(Pose& p, double sit)
{
    Sides(p, LThigh, {0, 0.3, 0.7 + 0.8 * sit}, {0, 0.3, 0.7 + 0.8 * sit});
    Sides(p, LCalf, {0, -0.15, -1.1 + 0.9 * sit}, {0, -0.15, -1.1 + 0.9 * sit});
    p.bend[Spine][2] += 0.5 * sit;
    p.rootOffset[2] -= 0.55 * sit;
}

// Lying on a side (+1 the glove side), the pads stacked.
void OnSide(Pose& p, double lie, int side)
{
    p.bend[Spine][1] += 0.9 * side * lie;
    Sides(p, LThigh, {0, 0.3 - 0.3 * lie, 0.7}, {0, 0.3 - 0.3 * lie, 0.7});
    p.rootOffset[1] += 0.3 * side * lie;
    p.rootOffset[2] -= 0.7 * lie;
}

// The weight on the leg of the side (+1 the glove side) as he pushes off it.
void Push(Pose& p, double push, int side)
{
    const double l = side > 0 ? push : 0, r = side < 0 ? push : 0;
    Sides(p, LThigh, {0, 0.3 + 0.4 * l, 0.7 - 0.2 * r}, {0, 0.3 + 0.4 * r, 0.7 - 0.2 * l});
    Sides(p, LCalf, {0, -0.15, -1.1 + 0.3 * r}, {0, -0.15, -1.1 + 0.3 * l});
    p.bend[Spine][1] += 0.15 * side * push;
}

// The pad laid across the ice on the side (+1 the glove side), down of the
// way.
void PassBlock(Pose& p, double down, int side)
{
    Butterfly(p, down);
    p.bend[Spine][1] += 0.4 * side * down;
    Sides(p, LUpperArm, {0, 0.6 + 0.4 * down, 0.5 + 0.5 * down}, {0, 0.2 + 0.4 * down, 0.6 + 0.5 * down});
}

Pose PoseOf(const GeneratedAnimation& g, double t)
{
    Pose p;
    GoalieBase(p, 1.0);
    const double breathe = std::sin(2 * kPi * t);
    switch (g.variant) {
    case kStance:
        p.bend[Spine][2] += 0.02 * breathe;
        break;
    case kStep:
        Push(p, Bump(t, 0.0, 1.0), g.side);
        break;
    case kStepAhead:
        p.bend[Spine][2] -= 0.1 * g.side * Bump(t, 0.0, 1.0);
        Push(p, 0.5 * Bump(t, 0.0, 1.0), 1);
        break;
    case kButterfly:
        Butterfly(p, 1.0);
        p.bend[Spine][2] += 0.02 * breathe;
        break;
    case kButterflyUp:
        Butterfly(p, 1.0 - Smooth(t / 0.8));
        break;
    case kButterflyShuffle:
        Butterfly(p, 1.0);
        p.bend[Spine][1] += 0.2 * g.side * Bump(t, 0.0, 1.0);
        break;
    case kSeated:
        Seated(p, 1.0);
        break;
    case kSeatedUp:
        Seated(p, 1.0 - Smooth(t / 0.8));
        break;
    case kOnSide:
        OnSide(p, 1.0, g.side);
        break;
    case kOnSideUp:
        OnSide(p, 1.0 - Smooth(t / 0.8), g.side);
        break;
    case kPost:
        // The pad along the post, the arm hugging it.
        p.bend[Spine][1] += 0.15 * g.side;
        p.bend[Spine][2] += 0.02 * breathe;
        break;
    case kPostAcross:
        Push(p, Bump(t, 0.0, 1.0), -g.side);
        break;
    case kPassBlockDown:
        PassBlock(p, Smooth(t / 0.7), g.side);
        break;
    case kPassBlockHold:
        PassBlock(p, 1.0, g.side);
        break;
    case kPassBlockUp:
        PassBlock(p, 1.0 - Smooth(t / 0.8), g.side);
        break;
    case kPassBlockSlide:
        PassBlock(p, 1.0 - Smooth(t / 0.5), -g.side);
        Butterfly(p, Smooth((t - 0.3) / 0.5));
        break;
    case kSkate:
    case kSkateTurn:
    case kStickDown:
        GoalieBase(p, 0.8);
        Stride(p, t, 0.6, 1.0);
        if (g.variant == kStickDown)
            Sides(p, LUpperArm, {0, 0.6, 0.5}, {0, 0.2, 1.1});
        if (g.variant == kSkateTurn)
            p.bend[Spine][1] += 0.2 * g.side;
        break;
    case kSkateBackward:
        GoalieBase(p, 0.9);
        Stride(p, t, 0.4, -1.0);
        break;
    case kSkateToBackward:
        GoalieBase(p, 0.9);
        p.bend[Spine][0] += 0.4 * g.side * Bump(t, 0.0, 1.0);
        break;
    case kPuckHandle:
    case kProtectPuck:
        // The stick working the puck in front of him, or the body turned
        // over it.
        Sides(p, LUpperArm, {0, 0.6, 0.5}, {0, 0.2 + 0.2 * breathe, 0.9});
        if (g.variant == kProtectPuck)
            p.bend[Spine][0] += 0.5 * Bump(t, 0.0, 1.0);
        break;
    default:
        break;
    }
    return p;
}

// Forward along x, the glove side (+y) to the left.
RootMotion RootOf(const GeneratedAnimation& g, double t)
{
    const double seconds = t * (g.frames - 1) / kAnimFramesPerSecond;
    switch (g.variant) {
    case kButterflyShuffle:
        return {0, g.side * kButterflyShuffleWay * Smooth(t), 0};
    case kPostAcross:
        return {0, g.side * kPostToPost * Smooth(t), 0};
    case kPassBlockSlide:
        return {0, g.side * kPassBlockSlideWay * Smooth(t / 0.9), 0};
    case kSkate:
    case kStickDown:
        return {g.speed * seconds, 0, 0};
    case kSkateTurn: {
        // An eighth of a turn along an arc.
        const double angle = t * 2 * kPi / 8;
        const double radius = g.speed * ((g.frames - 1) / kAnimFramesPerSecond) / (2 * kPi / 8);
        return {radius * std::sin(angle), g.side * radius * (1 - std::cos(angle)), g.side * 8192.0 * t};
    }
    case kSkateBackward:
        return {-g.speed * seconds, 0, 0};
    case kStep:
    case kStepAhead:
    default:
        // The crease slides him: his steps stay where they are.
        return {0, 0, 0};
    }
}

// The goalie's stick stays in his hand as it lies, as in his other stances.
void Finish(const GeneratedAnimation&, AnimationDesc& a) { a.handy = false; }

} // namespace

AnimationGroup GoalieCreaseAnimations() { return {AnimKind::GoalieCrease, Rows, PoseOf, RootOf, Finish, false}; }

} // namespace biped
