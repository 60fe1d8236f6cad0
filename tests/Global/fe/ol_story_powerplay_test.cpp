// The power-play card: from a club's second chance of the match its record
// tonight, before that last season's power play against the other club's
// penalty killing; at even strength or with a club outside the league it
// closes at once.
#include "Global/src/fe/FEStrings.h"
#include "Global/src/fe/overlays/OLPowerPlay.h"
#include "tests/Global/fe/ol_story_Fixture.h"

namespace olstory {
namespace {

// Sets up a match through the fixture, opens the power-play package and reads back its texts,
// scripts and alpha. Clubs, skaters on the ice and chances are set before the package opens,
// because they decide which of the two groups, ol_609 or ol_101, appears, or whether the card
// closes. Tests that open it repeatedly free the packages and run a frame between cases.
constexpr const char* kCard = "powerplay_overlay.fng";

class PowerPlayCard : public OverlayMatch {
protected:
    void Close()
    {
        pk->FreeAllPackages();
        RunFrames(1);
    }
    std::string City(unsigned team) { return teams->GetTeam(static_cast<int>(team))->city; }
};

TEST_F(PowerPlayCard, FirstChanceComparesLastSeasonsSpecialTeams)
{
    // In the second row the home side has 5 skaters against 6, so club 10 plays at home and kills
    // while club 17 attacks from side 1. The home objects must then show club 17, the attacker.
    const struct {
        int homeOnIce, awayOnIce;
        unsigned pp, pk;  // the clubs on the power play and killing it
    } cases[] = {
        {6, 5, 10, 17},  // home attacks
        {5, 6, 17, 10},  // away attacks: its texts still go to the home objects
        {6, 4, 3, 24},
    };
    for (const auto& c : cases) {
        const bool homeAttacks = c.homeOnIce > c.awayOnIce;
        Play(homeAttacks ? c.pp : c.pk, homeAttacks ? c.pk : c.pp);
        OnIce(c.homeOnIce, c.awayOnIce);
        // The count includes the power play under way, so 1 means there is no earlier record to
        // show and the comparison is expected.
        Match(homeAttacks ? 0 : 1).ppChances = 1;
        Open(kCard);
        const tTeamPP_PK& p = kTeamPrevPP_PK[c.pp];
        const tTeamPP_PK& k = kTeamPrevPP_PK[c.pk];
        char text[64];
        std::snprintf(text, sizeof text, "%u%s", p.uRankPP, GetNumberPostfix(p.uRankPP));
        EXPECT_EQ(TextOf(kCard, "609_home_team"), City(c.pp) + " PP (" + text + ")");
        std::snprintf(text, sizeof text, "%u%s", k.uRankPK, GetNumberPostfix(k.uRankPK));
        EXPECT_EQ(TextOf(kCard, "609_away_team"), City(c.pk) + " PK (" + text + ")");
        std::snprintf(text, sizeof text, "%.1f%%", static_cast<double>(p.fPP));
        EXPECT_EQ(TextOf(kCard, "609_home_stat"), text);
        std::snprintf(text, sizeof text, "%.1f%%", static_cast<double>(k.fPK));
        EXPECT_EQ(TextOf(kCard, "609_away_stat"), text);
        // Only the chosen group runs its appear script; the other stays on Init.
        EXPECT_EQ(ScriptOf(kCard, "ol_609"), "appear");
        EXPECT_EQ(ScriptOf(kCard, "ol_101"), "Init");
        Close();
        // Both sides are cleared because the attacking side changes between rows and a chance left
        // over from the previous row would still be counted.
        Match(0) = {};
        Match(1) = {};
    }
    // The table's own figures, for one pair.
    Play(10, 17);
    OnIce(6, 5);
    Open(kCard);
    // Literal figures are needed here because the loop above takes its expected texts from
    // kTeamPrevPP_PK and would follow any change in that table.
    EXPECT_EQ(TextOf(kCard, "609_home_stat"), "23.8%");
    EXPECT_EQ(TextOf(kCard, "609_away_stat"), "87.9%");
    EXPECT_EQ(TextOf(kCard, "609_home_team"), City(10) + " PP (1st)");
    EXPECT_EQ(TextOf(kCard, "609_away_team"), City(17) + " PK (1st)");
}

TEST_F(PowerPlayCard, RanksTakeTheirOrdinalEndings)
{
    // Clubs by their power-play rank last season.
    const struct {
        // The rows cover the exception in the endings: 11, 12 and 13 take th, while 21, 22 and 23
        // take st, nd and rd.
        unsigned team;
        const char* rank;
    } cases[] = {
        {10, "1st"}, {20, "2nd"}, {28, "3rd"}, {9, "5th"}, {27, "11th"}, {8, "12th"},
        {1, "13th"}, {21, "21st"}, {22, "22nd"}, {14, "23rd"}, {17, "30th"},
    };
    for (const auto& c : cases) {
        // The opponent must be a different club, so club 0 would meet club 1 and the others meet
        // club 0.
        Play(c.team, c.team == 0 ? 1 : 0);
        OnIce(6, 5);
        Open(kCard);
        EXPECT_EQ(TextOf(kCard, "609_home_team"), City(c.team) + " PP (" + c.rank + ")");
        Close();
    }
}

TEST_F(PowerPlayCard, LaterChancesShowTheRecordBeforeThisOne)
{
    Play(14, 3);
    OnIce(5, 6);
    // The third chance is still being played, so it is left out of the record: 3 chances and 1
    // goal give "1 for 2".
    Match(1).ppChances = 3;
    Match(1).ppGoals = 1;
    Open(kCard);
    EXPECT_EQ(ScriptOf(kCard, "ol_101"), "appear");
    EXPECT_EQ(ScriptOf(kCard, "ol_609"), "Init");
    std::string title = std::string(teams->GetTeam(3)->name) + " POWERPLAY";
    for (char& c : title)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The card shows the club's name in capitals, so the expected title is converted before
    // comparing.
    EXPECT_EQ(TextOf(kCard, "101_text1"), title);
    EXPECT_EQ(TextOf(kCard, "101_text2"), "1 for 2 tonight");
    char logo[64];
    cPackage::BuildTeamLogoName(teams->GetTeam(3), logo, sizeof logo);
    EXPECT_EQ(Object(kCard, "101_team_logo")->Handle, reinterpret_cast<uintptr_t>(rm->GetImage(logo)));

    Close();
    // Two chances are the fewest that bring up the record, with one finished chance and no goal.
    Match(1).ppChances = 2;
    Match(1).ppGoals = 0;
    Open(kCard);
    EXPECT_EQ(TextOf(kCard, "101_text2"), "0 for 1 tonight");
}

TEST_F(PowerPlayCard, ShowsForAFewSecondsThenLeaves)
{
    Play(2, 5);
    OnIce(6, 5);
    Open(kCard);
    // A tenth of a second falls inside the quarter-second fade-in, so the alpha must lie strictly
    // between its two ends.
    RunSeconds(0.1f);
    const int fadingIn = AlphaOf(kCard, "ol_609");
    EXPECT_GT(fadingIn, 0);
    EXPECT_LT(fadingIn, 255);
    RunSeconds(2.9f);
    EXPECT_TRUE(IsUp(kCard));
    EXPECT_EQ(AlphaOf(kCard, "ol_609"), 255);
    // A quarter second in, four seconds shown, a quarter second out.
    RunSeconds(1.35f);
    EXPECT_EQ(ScriptOf(kCard, "ol_609"), "disappear");
    EXPECT_LT(AlphaOf(kCard, "ol_609"), 255);
    // The card has now run 0.1 + 2.9 + 1.35 + 0.5 = 4.85 seconds, past the 4.5 seconds of its
    // whole life. The check before this one, at 4.35, fell inside the fade-out that starts at
    // 4.25.
    RunSeconds(0.5f);
    EXPECT_FALSE(IsUp(kCard));
    EXPECT_EQ(pk->FindPackage(kCard), nullptr);
}

TEST_F(PowerPlayCard, NothingToShowClosesAtOnce)
{
    const struct {
        int homeOnIce, awayOnIce;
        unsigned home, away;
        const char* why;
    } cases[] = {
        {6, 6, 2, 5, "even strength"},
        {5, 5, 2, 5, "even strength, shorthanded both"},
        {6, 5, 30, 5, "a club outside the league attacks"},
        {6, 5, 2, 44, "a club outside the league kills it"},
    };
    for (const auto& c : cases) {
        Play(2, 5);
        // The match's own league indexes, as a match of other clubs has them.
        game->mGameTeams[0] = c.home;
        game->mGameTeams[1] = c.away;
        OnIce(c.homeOnIce, c.awayOnIce);
        // Four chances would bring up the record in a valid power play, so the card can close here
        // only because of the skaters or the clubs.
        Match(0).ppChances = 4;
        Open(kCard);
        RunFrames(2);
        EXPECT_FALSE(IsUp(kCard)) << c.why;
        EXPECT_EQ(ScriptOf(kCard, "ol_101"), "") << c.why;
        pk->FreeAllPackages();
        RunFrames(1);
    }
}

TEST_F(PowerPlayCard, PausesWithTheMatch)
{
    Play(2, 5);
    OnIce(6, 5);
    Open(kCard);
    Post(ET_GAME_PAUSED);
    EXPECT_TRUE(IsIdle(kCard));
    // Eight seconds exceed the card's 4.5 seconds, so it would be gone by the resume if its time
    // had kept running.
    RunSeconds(8.0f);
    Post(ET_GAME_RESUMED);
    EXPECT_TRUE(IsUp(kCard)) << "the card's time stops while paused";
}

}  // namespace
}  // namespace olstory
