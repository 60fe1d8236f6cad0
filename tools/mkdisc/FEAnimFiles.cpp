// The front end's own animation package "fe/AnimsFE.pck": the idle
// animations the menus' player models stand in, in the animation package
// form of "anims.pck". The menus load it into the group "feanim" and let it
// go again before a match.
#include <string>

#include "Global/src/animation/animlist.h"
#include "tools/mkdisc/AnimationFiles.h"
#include "tools/mkdisc/ChunkWriter.h"
#include "tools/mkdisc/mkdisc.h"

namespace {

constexpr const char* kFEAnimPackagePath = "fe/AnimsFE.pck";

Bytes FEAnimationPackage()
{
    ChunkWriter w;
    const int rows[] = {ANM_FE_IDLE1, ANM_FE_IDLE2, ANM_FE_IDLE3, ANM_FE_IDLE4, ANM_FE_IDLE5};
    int variant = 0;
    for (int row : rows) {
        const char* name = AnimRowAnimName(row);
        if (name == nullptr || name[0] == '\0' || name[0] == '~')
            continue;
        // Each idle breathes at its own length, so that models side by side
        // do not move together.
        GeneratedAnimation g{row, AnimKind::Idle, 61 + 6 * variant, 0.0f};
        g.variant = variant++;
        WriteAnimation(w, GenerateAnimation(g, name));
    }
    return w.Finish();
}

}  // namespace

void AddFEAnimFiles(DiscBuilder& disc)
{
    disc.Add(kFEAnimPackagePath, FEAnimationPackage());
}
