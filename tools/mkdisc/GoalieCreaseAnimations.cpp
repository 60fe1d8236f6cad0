// The goalie in his crease: set, stepping and shuffling, down in the butterfly, on his seat or a side, on a post, across a pass lane, and skating.

#include "tools/mkdisc/SkaterAnimations.h"

namespace biped {

namespace {

std::vector<GeneratedAnimation> Rows() { return {}; }

Pose PoseOf(const GeneratedAnimation&, double)
{
    Pose p;
    GoalieBase(p, 1.0);
    return p;
}

RootMotion RootOf(const GeneratedAnimation&, double) { return {0, 0, 0}; }

} // namespace

AnimationGroup GoalieCreaseAnimations() { return {AnimKind::GoalieCrease, Rows, PoseOf, RootOf, nullptr, false}; }

} // namespace biped
