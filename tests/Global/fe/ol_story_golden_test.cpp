// The statistic cards and the club screens of their family as the program
// draws them, each filled with a small match's figures, once its fade-in is
// over.
#include <functional>
#include <string>

#include "Global/src/db/DBEquipment.h"
#include "tests/Global/fe/ol_story_Fixture.h"

namespace olstory {
namespace {

// Fills the match, period or equipment figures for one screen at a time and compares a drawn frame
// with a stored picture. Each test sets its data first and calls ExpectPicture last, because that
// call opens the package and draws it half a second later.
class OverlayPicture : public OverlayMatch {
protected:
    // A failed assertion leaves only this helper, not the calling test, which is enough because no
    // test does anything after the call.
    void ExpectPicture(const char* package, const char* golden)
    {
        Open(package);
        ASSERT_TRUE(IsUp(package));
        RunSeconds(0.5f);
        const GoldenPicture p = DrawFrame(448);
        ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, golden);
    }
};

TEST_F(OverlayPicture, StoryTeamCard)
{
    Play(14, 2);
    Match(0).ppGoals = 1;
    Match(0).ppChances = 3;
    SetPeriod(2);
    Story(15, 0);
    ExpectPicture("story_overlays.fng", "ol_story_card_ntsc.png");
}

TEST_F(OverlayPicture, StoryPeriodTable)
{
    Play(3, 8);
    // Gives side 0 shots of 9, 7 and 4 and side 1 shots of 10, 6 and 5, so the two sides differ in
    // every period and swapped rows would show in the picture.
    for (int side = 0; side < 2; ++side) {
        game->mTeamsPeriodsStats[side][0].shots = static_cast<uint16_t>(9 + side);
        game->mTeamsPeriodsStats[side][1].shots = static_cast<uint16_t>(7 - side);
        game->mTeamsCurPeriodStats[side].shots = static_cast<uint16_t>(4 + side);
    }
    SetPeriod(3);
    bDefaultSeed = 2;
    Story(0, 0);
    ExpectPicture("story_overlays.fng", "ol_story_table_ntsc.png");
}

TEST_F(OverlayPicture, Scoreboard)
{
    Play(6, 21);
    Match(0).goals = 3;
    Match(1).goals = 2;
    SetPeriod(2);
    ExpectPicture("scoreboard_overlay.fng", "ol_scoreboard_ntsc.png");
}

TEST_F(OverlayPicture, PowerPlayComparison)
{
    Play(10, 17);
    OnIce(6, 5);
    Match(0).ppChances = 1;
    ExpectPicture("powerplay_overlay.fng", "ol_powerplay_ntsc.png");
}

TEST_F(OverlayPicture, EquipmentBag)
{
    cDBEquipment* store = cDBEquipment::mDBEquipmentInstance;
    ASSERT_NE(store, nullptr);
    // Clears earlier winnings so that only the pieces set below count as won.
    store->mLatestWinnings = {};
    // One piece of each of the first eight catalogue entries.
    for (unsigned i = 0; i < 8 && i < store->mDefaultEquipmentCount; ++i)
        store->mLatestWinnings.equipmentCountX[i] = 1;
    ExpectPicture("equipment_overlay.fng", "ol_equipment_ntsc.png");
}

TEST_F(OverlayPicture, HomeArenaChooser)
{
    ExpectPicture("choose_home_stadium.fng", "ol_home_arena_ntsc.png");
}

}  // namespace
}  // namespace olstory
