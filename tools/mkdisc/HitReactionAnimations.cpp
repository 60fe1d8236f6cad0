// Being hit: the stumbles, the small and big hits from each direction, the
// slashes taken, the hits into and over the boards and the shot blocker hit
// by the puck. Each is played back: the root carries the player away from
// where the hit came from, he goes down (or only staggers) and is back up on
// his skates by the link point, so that the stand that follows fits.

#include <cmath>

#include "Global/src/animation/animlist.h"
#include "tools/mkdisc/SkaterAnimations.h"

namespace biped {

namespace {

enum Variant {
    kStumble,     // staggered, never down
    kSmallHit,    // knocked off balance, a knee to the ice
    kBigHit,      // down on the ice and up again
    kBiggerHit,   // down hard, longer on the ice
    kSlashed,     // a flinch from the stick
    kBoards,      // slammed into the boards where he stands
    kOverBoards,  // tipped head first over the boards, and back
    kPuckBlock,   // a kneeling shot blocker hit by the puck
};

// How far the hit carries him, and how low it puts him.
struct Hit {
    double push;   // metres away from the hitter
    double down;   // 0 on his skates, 1 flat on the ice
    double rise;   // fraction of the animation by which he is up again
};

Hit HitOf(int variant)
{
    switch (variant) {
    case kStumble: return {0.5, 0.15, 0.7};
    case kSmallHit: return {0.8, 0.45, 0.8};
    case kBigHit: return {1.4, 1.0, 0.85};
    case kBiggerHit: return {1.9, 1.0, 0.9};
    case kSlashed: return {0.1, 0.2, 0.6};
    case kBoards: return {0.0, 0.7, 0.85};
    // His head and shoulders go over; his skates stay on the ice side.
    case kOverBoards: return {0.7, 0.8, 0.95};
    case kPuckBlock: return {0.2, 0.8, 0.85};
    default: return {0, 0, 1};
    }
}

// The direction the hit came from, in radians counter-clockwise from ahead.
double From(const GeneratedAnimation& g) { return g.sector * kPi / 4; }

// How far he is knocked over at t: quickly down, a while there, back up by
// the rise point, before the link frames.
double Down(const GeneratedAnimation& g, double t)
{
    const Hit h = HitOf(g.variant);
    const double fall = Smooth(t / 0.25);
    const double up = Smooth((t - 0.5 * h.rise) / (0.5 * h.rise));
    return h.down * fall * (1 - up);
}

std::vector<GeneratedAnimation> Rows()
{
    std::vector<GeneratedAnimation> r;
    auto add = [&r](int row, int frames, int sector, int variant) {
        r.push_back({row, AnimKind::HitReaction, frames, 0.0f, 0, sector, 0, kStylePlain, variant});
    };
    // The four stumbles, front, left, back and right.
    add(ANM_STUMBLE_FROM_F, 31, 0, kStumble);
    add(ANM_STUMBLE_FROM_L, 31, 2, kStumble);
    add(ANM_STUMBLE_FROM_B, 31, 4, kStumble);
    add(ANM_STUMBLE_FROM_R, 31, 6, kStumble);
    // The small hits; the one from the front is the turning hit of the
    // main list.
    add(ANM_HIT_SMALL_L, 37, 2, kSmallHit);
    add(ANM_HIT_SMALL_B, 37, 4, kSmallHit);
    add(ANM_HIT_SMALL_R, 37, 6, kSmallHit);
    // The big hits from eight directions.
    add(ANM_BIG_HIT1_FRONT, 61, 0, kBigHit);
    add(ANM_BIG_HIT1_FRONTLEFT, 61, 1, kBigHit);
    add(ANM_BIG_HIT1_LEFT, 61, 2, kBigHit);
    add(ANM_BIG_HIT1_BACKLEFT, 61, 3, kBigHit);
    add(ANM_BIG_HIT1_BACK, 61, 4, kBigHit);
    add(ANM_BIG_HIT1_BACKRIGHT, 61, 5, kBigHit);
    add(ANM_BIG_HIT1_RIGHT, 61, 6, kBigHit);
    add(ANM_BIG_HIT1_FRONTRIGHT, 61, 7, kBigHit);
    add(ANM_BIG_HIT2_FRONT, 71, 0, kBiggerHit);
    add(ANM_BIG_HIT2_LEFT, 71, 2, kBiggerHit);
    add(ANM_BIG_HIT2_BACK, 71, 4, kBiggerHit);
    add(ANM_BIG_HIT2_RIGHT, 71, 6, kBiggerHit);
    add(ANM_GET_SLASHED_LEFT, 31, 2, kSlashed);
    add(ANM_GET_SLASHED_RIGHT, 31, 6, kSlashed);
    // Into the boards behind him or in front of him; over the boards he
    // faces (the other over-the-boards row is the bench hop of the main
    // list, which carries him on into the rink).
    add(ANM_HIT_BOARDS_BACK, 51, 0, kBoards);
    add(ANM_HIT_BOARDS_FRONT, 51, 4, kBoards);
    add(ANM_HIT_OVER_BOARDS_BACK, 61, 4, kOverBoards);
    add(ANM_BLOCK_HIT_BY_PUCK, 41, 0, kPuckBlock);
    return r;
}

Pose PoseOf(const GeneratedAnimation& g, double t)
{
    Pose p;
    const double down = Down(g, t);
    const double jolt = Bump(t, 0.0, 0.5);
    const double from = From(g);
    // Thrown away from the hit: a hit from the front bends him back, one
    // from the left bends him to the right.
    const double back = std::cos(from) * jolt;
    const double aside = std::sin(from) * jolt;
    SkaterBase(p, 1.0 + 0.6 * down);
    p.bend[Spine][2] += 0.45 * back - 0.6 * down;
    p.bend[Spine][1] -= 0.4 * aside;
    p.bend[Neck][2] = 0.4 * back + 0.3 * down;
    // The arms fly out to break the fall.
    Sides(p, LUpperArm, {0, 0.3 + 0.6 * jolt, 0.55 + 1.2 * down}, {0, 0.3 + 0.6 * jolt, 0.35 + 1.2 * down});
    Sides(p, LForearm, {0, 0, 0.8 - 0.5 * jolt}, {0, 0, 0.6 - 0.4 * jolt});
    Sides(p, LThigh, {0, 0.2 * down, 0.45 + 0.5 * down}, {0, 0.2 * down, 0.45 + 0.3 * down});
    Sides(p, LCalf, {0, 0, -0.8 - 0.6 * down}, {0, 0, -0.8 - 0.4 * down});
    switch (g.variant) {
    case kOverBoards:
        // Head first over the top.
        p.bend[Bip01][1] = -0.5 * Bump(t, 0.2, 0.7);
        break;
    case kSlashed:
        // The stung hand is pulled in.
        Sides(p, LForearm, {0, 0, 0.8 + 0.8 * jolt}, {0, 0, 0.6 + 0.8 * jolt});
        break;
    default:
        break;
    }
    p.rootOffset[2] -= 0.7 * down;
    return p;
}

RootMotion RootOf(const GeneratedAnimation& g, double t)
{
    const Hit h = HitOf(g.variant);
    const double from = From(g);
    const double away = h.push * Smooth(t / 0.6);
    // Over the boards and back: the glass gives and he is hauled back onto
    // the ice where he went over.
    if (g.variant == kOverBoards)
        return {h.push * Smooth(t / 0.4) * (1 - Smooth((t - 0.5) / 0.4)), 0, 0};
    // A small hit spins him a little, away from the side it came from.
    const double turn = g.variant == kSmallHit ? -std::sin(from) * 4096.0 * Smooth(t / 0.6) : 0.0;
    return {-std::cos(from) * away, -std::sin(from) * away, turn};
}

// The stick leaves his top hand as he goes down; the stance that follows
// the hit has it back in both.
void Finish(const GeneratedAnimation& g, AnimationDesc& a)
{
    if (HitOf(g.variant).down < 0.5)
        return;
    const float frames = static_cast<float>(g.frames - 1);
    a.handy = true;
    a.handyLeft = {{0.0f, 1}, {std::round(frames * 0.15f), 0}};
    a.handyRight = {{0.0f, 1}};
}

} // namespace

AnimationGroup HitReactionAnimations() { return {AnimKind::HitReaction, Rows, PoseOf, RootOf, Finish, false}; }

} // namespace biped
