// The home-arena chooser: five arenas round the choosable ones, the middle
// one selected with its preview (or the default preview); left and right
// step the carousel, accept makes the selected arena the club's home and
// the next match's arena.
#include "Global/src/fe/StadiumNames.h"
#include "Global/src/fe/overlays/OLHomeStadium.h"
#include "Global/src/fe/resources/ResMan.h"
#include "tests/Global/fe/ol_story_Fixture.h"

namespace olstory {
namespace {

// Drives the arena chooser by key presses and compares its five slots, its preview and the stored
// home arena with what is expected. The selection is the middle slot, mCurrentStadium[2], and the
// neighbours follow from stepping round arenas 0 to 35. Accepting writes the selection to the club
// named in the shared scratch data and to feManager, so those are set before the chooser opens.
constexpr const char* kChooser = "choose_home_stadium.fng";

class HomeArena : public OverlayMatch {
protected:
    cOLHomeStadium* OpenChooser()
    {
        Open(kChooser);
        return ScreenOf<cOLHomeStadium>(kChooser);
    }
    // Slots count from 0 in the array but from 1 in the object names. For 33, 34, 35, 0, 1 the
    // object STADIUM 3 and the separate STADIUM NAME must both show arena 35.
    void ExpectSlots(cOLHomeStadium* chooser, std::initializer_list<int> arenas)
    {
        int slot = 0;
        for (int arena : arenas) {
            EXPECT_EQ(chooser->mCurrentStadium[slot], arena) << "slot " << slot + 1;
            EXPECT_EQ(TextOf(kChooser, ("STADIUM " + std::to_string(slot + 1)).c_str()), gStadiumNames[arena])
                << "slot " << slot + 1;
            ++slot;
        }
        EXPECT_EQ(TextOf(kChooser, "STADIUM NAME"), gStadiumNames[chooser->mCurrentStadium[2]]);
    }
    uintptr_t Preview() { return Object(kChooser, "PREVIEW")->Handle; }
    uintptr_t Icon(const char* name) { return reinterpret_cast<uintptr_t>(rm->GetImage(eSTADIUM_ICON_FILE, name)); }
};

TEST(HomeArenaChoice, StepsRoundTheArenasAClubMayChoose)
{
    // Starts above 35 are not choosable, and stepping from them lands on the end that lies in the
    // step's direction: 50 by -1 gives 35, and 36 by 1 gives 0. A step of 0 keeps a choosable
    // arena.
    const struct {
        int from, step, to;
    } cases[] = {
        {0, -1, 35}, {35, 1, 0}, {29, 1, 30}, {30, -1, 29}, {34, 1, 35}, {36, 1, 0},
        {50, -1, 35}, {83, 1, 0}, {83, -1, 35}, {0, 1, 1}, {10, 0, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cOLHomeStadium::ChooseStadium(c.from, c.step), c.to) << c.from << " by " << c.step;
    for (int arena = 0; arena < NUM_STADIUMS; ++arena)
        EXPECT_EQ(IsStadiumChoosable(arena), arena < 36) << arena;
}

TEST_F(HomeArena, OpensOnTheLastChoosableArenaBetweenItsNeighbours)
{
    cOLHomeStadium* chooser = OpenChooser();
    ASSERT_NE(chooser, nullptr);
    ExpectSlots(chooser, {33, 34, 35, 0, 1});
}

TEST_F(HomeArena, LeftAndRightStepTheCarousel)
{
    cOLHomeStadium* chooser = OpenChooser();
    ASSERT_NE(chooser, nullptr);
    Press(0, FE_RIGHT);
    ExpectSlots(chooser, {34, 35, 0, 1, 2});
    Press(0, FE_LEFT);
    // Up steps back like left, so the selection goes from 35 to 34; down steps forward like right.
    Press(0, FE_UP);
    ExpectSlots(chooser, {32, 33, 34, 35, 0});
    Press(0, FE_DOWN);
    ExpectSlots(chooser, {33, 34, 35, 0, 1});
    // Starts the full turn from 34 instead of the opening arena 35, so a chooser that merely
    // returned to its opening state would fail.
    Press(0, FE_LEFT);
    for (int i = 0; i < 36; ++i)
        Press(0, FE_RIGHT);
    // Round all 36 arenas and back.
    ExpectSlots(chooser, {32, 33, 34, 35, 0});
}

TEST_F(HomeArena, PreviewOfTheSelectedArenaOrTheDefaultOne)
{
    cOLHomeStadium* chooser = OpenChooser();
    ASSERT_NE(chooser, nullptr);
    // The test depends on the icon file having no picture for arena 35 but one for arena 0;
    // otherwise the fallback and the arena's own preview would not both be exercised.
    ASSERT_FALSE(rm->IsImageInFile(eSTADIUM_ICON_FILE, gStadiumPreview[35]));
    ASSERT_NE(Icon("DEFAULT_PREVIEW"), 0u);
    EXPECT_EQ(Preview(), Icon("DEFAULT_PREVIEW")) << "arena 35 has no picture of its own";
    Press(0, FE_RIGHT);
    ASSERT_TRUE(rm->IsImageInFile(eSTADIUM_ICON_FILE, gStadiumPreview[0]));
    EXPECT_EQ(Preview(), Icon(gStadiumPreview[0]));
    EXPECT_NE(Preview(), Icon("DEFAULT_PREVIEW"));
}

TEST_F(HomeArena, AcceptMakesTheSelectedArenaTheClubsHomeAndTheNextMatchs)
{
    cPackage::mScratchData.teamIndex = 7;
    // The club's old arena, like the 3 set below, must differ from 35, or the checks after
    // accepting could pass with nothing written.
    ASSERT_NE(teams->GetTeam(7)->stadiumIndex, 35);
    feManager.mArenaIndex = 3;
    cOLHomeStadium* chooser = OpenChooser();
    ASSERT_NE(chooser, nullptr);
    Press(0, FE_ACCEPT);
    EXPECT_EQ(teams->GetTeam(7)->stadiumIndex, 35);
    EXPECT_EQ(feManager.mArenaIndex, 35u);
    EXPECT_FALSE(IsUp(kChooser)) << "accepting closes the chooser";
}

TEST_F(HomeArena, BackLeavesEverythingAsItWas)
{
    cPackage::mScratchData.teamIndex = 7;
    const uint8_t before = teams->GetTeam(7)->stadiumIndex;
    feManager.mArenaIndex = 3;
    ASSERT_NE(OpenChooser(), nullptr);
    // Moves the selection to arena 0 first, so going back has a changed choice to discard.
    Press(0, FE_RIGHT);
    Press(0, FE_BACK);
    EXPECT_FALSE(IsUp(kChooser));
    EXPECT_EQ(teams->GetTeam(7)->stadiumIndex, before);
    EXPECT_EQ(feManager.mArenaIndex, 3u);
}

}  // namespace
}  // namespace olstory
