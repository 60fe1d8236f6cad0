// The goalie's saves, each reaching into the zone it covers by its impact frame.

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

AnimationGroup GoalieSaveAnimations() { return {AnimKind::GoalieSave, Rows, PoseOf, RootOf, nullptr, false}; }

} // namespace biped
