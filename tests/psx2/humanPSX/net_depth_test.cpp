// A skater behind the far goal is drawn at his depth: the netting between
// him and the camera shows over him, as the frame does; one in front of the
// goal hides the netting behind him.
#include <gtest/gtest.h>

#include "Global/src/ai/person.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/taskman/TaskMan.h"
#include "psx2/src/platmain/PlatMain.h"
#include "tests/psx2/humanPSX/DressedScene.h"

namespace {

using dressed::Region;

// From centre ice, down the rink at the far goal, as the gameplay camera
// sees it in the attacking zone.
constexpr unsigned short kFromBelow = 0xC000;
constexpr unsigned short kTowardsTheCamera = 0xC000;
constexpr unsigned short kLens = 0x0C00;

// The netting's strings: pale grey to white.
bool Netting(uint32_t rgb)
{
    return (rgb >> 16 & 0xFF) > 170 && (rgb >> 8 & 0xFF) > 170 && (rgb & 0xFF) > 170;
}

int CountNetting(const GoldenPicture& p, Region r)
{
    int n = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            const uint32_t px = p.at(x, y);
            n += Netting((px & 0xFF) << 16 | (px & 0xFF00) | (px >> 16 & 0xFF));
        }
    return n;
}

using NetDepth = DressedScene;

TEST_F(NetDepth, TheNettingShowsOverASkaterBehindTheGoalAndNotOverOneInFront)
{
    tPerson* skater = Skater(0, 0);
    ASSERT_NE(skater, nullptr);
    Aim(0.0f, 24.8f, 0.6f, 20.0f, 0x0700, kFromBelow, kLens);
    // Nobody in the stands either: the picture is the goal and him.
    DrawCrowdTask->nEnabled = 0;
    ShowOnly({skater});
    // Between the goal and the end boards, and then out in front of it.
    Place(skater, 0.2f, 25.9f, kTowardsTheCamera, ANM_STAND);
    const GoldenPicture behind = Photograph();
    Place(skater, 0.3f, 21.6f, kTowardsTheCamera, ANM_STAND);
    const GoldenPicture inFront = Photograph();
    DrawCrowdTask->nEnabled = 1;

    // The tops of his dark pants, which fill these boxes: behind the goal
    // the strings cross them, in front nothing does.
    const Region pantsBehind{262, 152, 305, 182}, pantsInFront{284, 268, 332, 298};
    EXPECT_GT(CountNetting(behind, pantsBehind), pantsBehind.Area() / 10);
    EXPECT_EQ(CountNetting(inFront, pantsInFront), 0);
}

} // namespace
