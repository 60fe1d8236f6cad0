// Being hit: the reactions, the falls and the get-ups.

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

AnimationGroup HitReactionAnimations() { return {AnimKind::HitReaction, Rows, PoseOf, RootOf, nullptr, true}; }

} // namespace biped
