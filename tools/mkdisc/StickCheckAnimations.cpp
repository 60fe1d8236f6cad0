// Poke checks and slashes, by skaters and goalies.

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

AnimationGroup StickCheckAnimations() { return {AnimKind::StickCheck, Rows, PoseOf, RootOf, nullptr, true}; }

} // namespace biped
