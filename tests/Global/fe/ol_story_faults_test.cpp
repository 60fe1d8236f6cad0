// The statistic cards over a package that lacks their objects: what the
// objects would show is left out, nothing is written elsewhere, and the
// package is named once on the error stream however many objects it lacks.
#include <gtest/gtest.h>

#include "Global/src/fe/overlays/OLHockeyBag.h"
#include "Global/src/fe/overlays/OLHomeStadium.h"
#include "Global/src/fe/overlays/OLPowerPlay.h"
#include "Global/src/fe/overlays/OLScoreBoard.h"
#include "Global/src/fe/overlays/OLStory.h"
#include "tests/Global/fe/ol_story_Fixture.h"

namespace olstory {
namespace {

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST_F(OverlayMatch, CardsOverAPackageWithoutTheirObjectsSkipThemAndNameItOnce)
{
    // Both teams' cards would write texts that the other packages hold too.
    Open("story_overlays.fng");
    Open("demo_exit.fng");
    ASSERT_TRUE(IsUp("demo_exit.fng"));
    const std::string storyTitle = TextOf("story_overlays.fng", "101_text1");
    OnIce(6, 5);
    Match(0).ppChances = 3;
    Story(15, 0);

    testing::internal::CaptureStderr();
    {
        cOLStory story("demo_exit.fng");
        EXPECT_EQ(story.m_iOverlayId, 501);
        EXPECT_EQ(story.m_pTemplate, nullptr);
        EXPECT_EQ(story.m_pEventObj, nullptr);
        cOLPowerPlay powerPlay("demo_exit.fng");
        cOLScoreBoard board("demo_exit.fng");
        cOLHockeyBag bag("demo_exit.fng");
        EXPECT_EQ(bag.mEquipmentList, nullptr);
        cOLHomeStadium chooser("demo_exit.fng");
        chooser.NotificationMessage(FEHashUpper("NEXT STADIUM"), nullptr, 1, nullptr);
        EXPECT_EQ(chooser.mCurrentStadium[2], 0);
        Post(ET_HIDE_SCORE_OVERLAY);
        Post(ET_HOCKEY_BAG_WON);
        RunFrames(2);
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(errors, "demo_exit.fng"), 1u) << errors;
    EXPECT_EQ(TextOf("story_overlays.fng", "101_text1"), storyTitle) << "another package's card is left alone";
    EXPECT_TRUE(IsUp("demo_exit.fng")) << "the package is not closed for it";
}

}  // namespace
}  // namespace olstory
