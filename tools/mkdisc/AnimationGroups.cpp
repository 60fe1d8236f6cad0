// The animation groups generated in files of their own.

#include "tools/mkdisc/SkaterAnimations.h"

namespace biped {

// Gathers the separately built animation groups into one table, made on the first call and kept
// from then on, which GroupOf searches by kind.
const std::vector<AnimationGroup>& AnimationGroups()
{
    static const std::vector<AnimationGroup> groups = {
        GoalieCreaseAnimations(),
        GoalieSaveAnimations(),
        GoalieActionAnimations(),
        OneTimerAnimations(),
        BodyCheckAnimations(),
        HitReactionAnimations(),
        StickCheckAnimations(),
        FightAnimations(),
    };
    return groups;
}

// The pointer stays valid after return because it points into the static table; a kind with no
// group gives null.
const AnimationGroup* GroupOf(AnimKind kind)
{
    for (const AnimationGroup& group : AnimationGroups())
        if (group.kind == kind)
            return &group;
    return nullptr;
}

} // namespace biped
