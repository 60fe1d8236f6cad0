// The score card between periods: both clubs' logos, names and scores and
// the period just ended; ET_HIDE_SCORE_OVERLAY fades it out and the package
// goes.
#include "Global/src/fe/overlays/OLScoreBoard.h"
#include "Global/src/fe/resources/ResMan.h"
#include "tests/Global/fe/ol_story_Fixture.h"

namespace olstory {
namespace {

// Opens the score card over a prepared match and checks its texts, its logo handles and how it
// leaves. Scores, period and team ids are set before each opening, and the tests that loop free
// the packages between cases. Unlike a card with a fixed showing time, this one stays until an
// event dismisses it, so the timing test runs well past its fade-in before posting that event.
constexpr const char* kBoard = "scoreboard_overlay.fng";

class ScoreCard : public OverlayMatch {
protected:
    void Close()
    {
        pk->FreeAllPackages();
        RunFrames(1);
    }
};

TEST_F(ScoreCard, NamesThePeriodJustEnded)
{
    // From period 4 on, the overtime number is the period less 3, so period 14 reads as the 11th.
    // That row also checks that 11 takes th rather than st.
    const struct {
        int period;
        const char* text;
    } cases[] = {
        {1, "end of first period"}, {2, "end of second period"}, {3, "end of third period"},
        {4, "end of 1st OT"},       {5, "end of 2nd OT"},        {6, "end of 3rd OT"},
        {14, "end of 11th OT"},
    };
    for (const auto& c : cases) {
        SetPeriod(c.period);
        Open(kBoard);
        EXPECT_EQ(TextOf(kBoard, "702_period_string"), c.text);
        Close();
    }
}

TEST_F(ScoreCard, ShowsBothScoresLogosAndNames)
{
    Play(6, 21);
    Match(0).goals = 3;
    // A side without goals must show "0", not an empty text.
    Match(1).goals = 0;
    Open(kBoard);
    ASSERT_NE(ScreenOf<cOLScoreBoard>(kBoard), nullptr);
    EXPECT_EQ(TextOf(kBoard, "702_home_team_score"), "3");
    EXPECT_EQ(TextOf(kBoard, "702_away_team_score"), "0");
    const tFETeam* home = teams->GetTeam(6);
    const tFETeam* away = teams->GetTeam(21);
    EXPECT_EQ(TextOf(kBoard, "702_home_team_name"), std::string(home->city) + "\n" + home->name);
    EXPECT_EQ(TextOf(kBoard, "702_away_team_name"), std::string(away->city) + "\n" + away->name);
    for (const auto& [side, logo, shadow] :
         {std::tuple<int, const char*, const char*>{0, "702_home_logo", "702_home_logo_shadow"},
          {1, "702_away_logo", "702_away_logo_shadow"}}) {
        char name[64];
        cPackage::BuildTeamLogoName(game->GetTeam(side), name, sizeof name);
        const uintptr_t expected = reinterpret_cast<uintptr_t>(rm->GetImage(name));
        // Without this check, a missing image would give zero on both sides of the comparisons
        // below and they would pass.
        ASSERT_NE(expected, 0u);
        EXPECT_EQ(Object(kBoard, logo)->Handle, expected) << logo;
        EXPECT_EQ(Object(kBoard, shadow)->Handle, expected) << shadow;
    }
    // Different handles show that the two sides did not receive the same club's logo.
    EXPECT_NE(Object(kBoard, "702_home_logo")->Handle, Object(kBoard, "702_away_logo")->Handle);
}

TEST_F(ScoreCard, ClubNamesFollowTheirTeamIds)
{
    Play(6, 21);
    // Copies the home club's texts once; the loop changes only the id, so any difference in the
    // shown name comes from the id alone.
    const std::string city = game->GetTeam(0)->city, name = game->GetTeam(0)->name;
    // Ids 36 and 37 show the name alone, 30, 33 and 35 the city alone, and 18 and 19 the shared
    // city above the name. Ids 17 and 38 lie just outside those groups and, like 0, keep the usual
    // city and name on two lines.
    const struct {
        uint32_t id;
        std::string text;
    } cases[] = {
        {36, name}, {37, name}, {30, city}, {33, city}, {35, city},
        {18, std::string(cOLScoreBoard::kSharedCity) + "\n" + name},
        {19, std::string(cOLScoreBoard::kSharedCity) + "\n" + name},
        {17, city + "\n" + name}, {38, city + "\n" + name}, {0, city + "\n" + name},
    };
    for (const auto& c : cases) {
        game->mTeams[0].id = c.id;
        Open(kBoard);
        EXPECT_EQ(TextOf(kBoard, "702_home_team_name"), c.text) << "id " << c.id;
        Close();
    }
}

TEST_F(ScoreCard, FadesInAndLeavesOnlyWhenTheMatchSendsItAway)
{
    Open(kBoard);
    RunSeconds(0.5f);
    EXPECT_EQ(AlphaOf(kBoard, "EVENTS"), 255);
    RunSeconds(20.0f);
    EXPECT_TRUE(IsUp(kBoard)) << "the card waits for the cinematic";
    Post(ET_HIDE_SCORE_OVERLAY);
    // The fade-out script must be set as soon as the event is posted, before any more time is run.
    EXPECT_EQ(ScriptOf(kBoard, "EVENTS"), "TIMELINEDONE");
    RunSeconds(0.1f);
    EXPECT_LT(AlphaOf(kBoard, "EVENTS"), 255);
    RunSeconds(0.5f);
    EXPECT_FALSE(IsUp(kBoard));
    EXPECT_EQ(pk->FindPackage(kBoard), nullptr);
    // Once gone, the card hears nothing more.
    Post(ET_HIDE_SCORE_OVERLAY);
    Post(ET_GAME_PAUSED);
    EXPECT_FALSE(IsIdle(kBoard));
}

TEST_F(ScoreCard, PausesWithTheMatch)
{
    Open(kBoard);
    Post(ET_GAME_PAUSED);
    EXPECT_TRUE(IsIdle(kBoard));
    // A paused card counts as idle rather than up, though it still exists: resuming brings it back
    // without opening it again.
    EXPECT_FALSE(IsUp(kBoard));
    Post(ET_GAME_RESUMED);
    EXPECT_TRUE(IsUp(kBoard));
}

}  // namespace
}  // namespace olstory
