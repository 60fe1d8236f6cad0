// One-timers off a pass or a loose puck, and deflections.

#include "tools/mkdisc/SkaterAnimations.h"

namespace biped {

namespace {

std::vector<GeneratedAnimation> Rows() { return {}; }

Pose PoseOf(const GeneratedAnimation&, double)
{
    Pose p;
    SkaterBase(p, 1.0);
    return p;
}

RootMotion RootOf(const GeneratedAnimation&, double) { return {0, 0, 0}; }

} // namespace

AnimationGroup OneTimerAnimations() { return {AnimKind::OneTimer, Rows, PoseOf, RootOf, nullptr, true}; }

} // namespace biped
