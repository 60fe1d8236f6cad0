// The penalty groups of the heads-up display: which side shows a group, the
// power-play and two-man icons, and the penalty clock each group follows,
// with real penalty boxes and sides that lose players to them.
#include "tests/Global/fe/OverlayFixture.h"

namespace {

using overlaytest::OverlayFixture;

class HudPowerPlay : public OverlayFixture {
protected:
    void SetUp() override
    {
        OverlayFixture::SetUp();
        hud = OpenHud();
        ASSERT_NE(hud, nullptr);
        ShowHud();
    }
    // The faceoff after the call: the strip reads the new strengths.
    void Faceoff()
    {
        Send(ET_FACEOFFLINEUP);
        Frame();
    }

    cOLHud* hud = nullptr;
};

TEST_F(HudPowerPlay, APenaltyGivesTheOtherSideItsGroupWithTheClockRoundedUp)
{
    tClock* clock = Penalise(0, 119.9f);
    ASSERT_NE(clock, nullptr);
    Faceoff();
    EXPECT_EQ(Script("AWAY PENALTY GROUP"), "SHOW");
    EXPECT_EQ(Script("AWAY PP ICON"), "SHOW");
    EXPECT_EQ(Script("AWAY 2MAN ICON"), "HIDE");
    EXPECT_EQ(Script("HOME 2MAN ICON"), "HIDE");
    EXPECT_EQ(Script("HOME PENALTY GROUP"), "Init") << "never shown, so never hidden";
    EXPECT_EQ(hud->mPenaltyClock[1], clock);
    EXPECT_EQ(hud->mPenaltyClock[0], nullptr);
    EXPECT_EQ(Text("AWAY TIME"), "2:00");

    struct Step {
        float served;
        const char* text;
    } steps[] = {{0.1f, "2:00"}, {60.0f, "1:00"}, {119.85f, "0:01"}, {119.9f, "0:00"}};
    for (const Step& s : steps) {
        clock->counter = s.served;
        Frame();
        EXPECT_EQ(Text("AWAY TIME"), s.text) << s.served;
    }
}

TEST_F(HudPowerPlay, ASecondPenaltyMakesItTwoMenAndTheFirstClockIsFollowed)
{
    tClock* first = Penalise(1, 120.0f, 0);
    tClock* second = Penalise(1, 120.0f, 1);
    ASSERT_NE(second, nullptr);
    Faceoff();
    EXPECT_EQ(Script("HOME PENALTY GROUP"), "SHOW");
    EXPECT_EQ(Script("HOME PP ICON"), "SHOW");
    EXPECT_EQ(Script("HOME 2MAN ICON"), "SHOW");
    EXPECT_EQ(hud->mPenaltyClock[0], first);
}

TEST_F(HudPowerPlay, MatchingPenaltiesShowBothGroupsEachWithItsOwnBoxAndNoPowerPlay)
{
    tClock* home = Penalise(0, 120.0f);
    tClock* away = Penalise(1, 300.0f);
    Faceoff();
    EXPECT_EQ(Script("HOME PENALTY GROUP"), "SHOW");
    EXPECT_EQ(Script("AWAY PENALTY GROUP"), "SHOW");
    EXPECT_EQ(Script("HOME PP ICON"), "HIDE");
    EXPECT_EQ(Script("AWAY PP ICON"), "HIDE");
    EXPECT_EQ(hud->mPenaltyClock[0], home);
    EXPECT_EQ(hud->mPenaltyClock[1], away);
    EXPECT_EQ(Text("HOME TIME"), "2:00");
    EXPECT_EQ(Text("AWAY TIME"), "5:00");
}

TEST_F(HudPowerPlay, WhenThePenaltiesAreOverBothGroupsLeave)
{
    Penalise(0, 120.0f);
    Faceoff();
    ASSERT_EQ(Script("AWAY PENALTY GROUP"), "SHOW");

    // The penalty ends and the player comes back.
    tPenaltyBox& box = *teams[0].m_pPenaltyBox;
    box.CancelAllPenalties();
    FullStrength(0);
    ASSERT_EQ(box.nNumActivePenalties, 0);
    Send(ET_PENALTY_EXPIRED, 0, 0);
    EXPECT_EQ(Script("AWAY PENALTY GROUP"), "HIDE");
    EXPECT_EQ(Script("HOME PENALTY GROUP"), "Init");
    EXPECT_EQ(hud->mPenaltyClock[0], nullptr);
    EXPECT_EQ(hud->mPenaltyClock[1], nullptr);
}

// The advantaged side's own penalties pick the clock in the other side's box:
// a called penalty the home side has not started serving makes the index 1,
// and the away box has only its first seat in use. The second seat's clock
// is that of no penalty: the group shows no clock rather than a stale one.
TEST_F(HudPowerPlay, ThePenaltyIndexNeverReadsASeatTheOtherBoxDoesNotUse)
{
    tClock* away = Penalise(1, 120.0f);
    ASSERT_NE(away, nullptr);
    ASSERT_TRUE(teams[0].m_pPenaltyBox->AddPlayerToBox(skaters[0][2], ePR_ROUGHING));
    Faceoff();
    EXPECT_EQ(Script("HOME PENALTY GROUP"), "SHOW");
    EXPECT_EQ(hud->mPenaltyClock[0], nullptr);
    EXPECT_NE(hud->mPenaltyClock[0], teams[1].m_pPenaltyBox->aActivePenalties[1]->pPenaltyClock);
}

TEST_F(HudPowerPlay, AnEmptyNetShowsAtTheFaceoffAndWhenTheGoalieComesOrGoes)
{
    PullGoalie(1);
    Faceoff();
    EXPECT_EQ(Script("AWAY EMPTY NET"), "APPEAR");
    EXPECT_EQ(Script("HOME EMPTY NET"), "HIDE");

    // The goalie comes back for the extra attacker: his roster number and
    // the skater's, in either order.
    FullStrength(1);
    Rest("AWAY EMPTY NET");
    tEvent* back = Make(ET_GOALIE_RETURN_TO_NET, 0, 1);
    back->Players[0] = skaters[1][4]->nRosterNumber;
    back->Players[1] = goalies[1]->nRosterNumber;
    Deliver();
    EXPECT_EQ(Script("AWAY EMPTY NET"), "HIDE");

    // Two skaters changing places are no goalie change.
    PullGoalie(1);
    Rest("AWAY EMPTY NET");
    tEvent* swap = Make(ET_EXTRA_ATTACKER_ON_ICE, 0, 1);
    swap->Players[0] = skaters[1][0]->nRosterNumber;
    swap->Players[1] = skaters[1][1]->nRosterNumber;
    Deliver();
    EXPECT_EQ(Script("AWAY EMPTY NET"), "Init");
}

}  // namespace
