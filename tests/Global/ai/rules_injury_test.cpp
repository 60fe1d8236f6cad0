// Injuries: a queued injury stops live play, and at the next faceoff the
// injured player's place in the side's line-up goes to a fit spare of his
// own kind, a pad locked onto him following the replacement.
#include <gtest/gtest.h>

#include "tests/Global/ai/rules_fixture.h"

namespace {

using aitest::RulesFixture;

class RulesInjuryTest : public RulesFixture {
protected:
    void SetUp() override
    {
        RulesFixture::SetUp();
        // Home's line-up as the database has it: the two skaters in the
        // first places, the goalie in net.
        tOnIce& line = onIce(0);
        for (int32_t& s : line.skaters)
            s = 0xFFFF;
        line.skaters[0] = skater(0, 0).nRosterNumber;
        line.skaters[1] = skater(0, 1).nRosterNumber;
        line.goalie = goalie(0).nRosterNumber;
        // The bench: the backup goalie first, as the line-up seats him, then
        // two skaters.
        backup = new tGoalie(0, 1, tTeam::FIRST_BENCH_SLOT);
        backup->nRosterNumber = 1;
        backup->m_ePreferredPosition = pGoal;
        home().m_aNowPlaying[tTeam::FIRST_BENCH_SLOT] = backup;
        first = scene->AddSpare(0, 7);
        second = scene->AddSpare(0, 8);
        first->m_ePreferredPosition = pLeftWing;
        second->m_ePreferredPosition = pRightDef;
    }
    void TearDown() override
    {
        home().m_aNowPlaying[tTeam::FIRST_BENCH_SLOT] = nullptr;
        delete backup;
        RulesFixture::TearDown();
    }

    tOnIce& onIce(int side) { return db->mOnIce[side]; }
    void Injure(int side, const tPlayer& p)
    {
        tInjury* injury = new tInjury;
        injury->nTeam = side;
        injury->nRosterNumber = p.nRosterNumber;
        game->m_aInjuryQueue.AddTail(injury);
    }

    tGoalie* backup = nullptr;
    tSkater* first = nullptr;
    tSkater* second = nullptr;
};

TEST_F(RulesInjuryTest, AnInjuredPlayersPlaceGoesToAFitSpareOfHisOwnKind)
{
    struct Case {
        const char* what;
        bool goalieHurt;      // else skater 1
        bool firstSpareHurt;  // already injured earlier in the match
        int replacedBy;       // -1: nobody fit
    } cases[] = {
        {"a skater: the first spare skater, not the backup goalie", false, false, 7},
        {"a skater with the first spare hurt too", false, true, 8},
        {"the goalie: the backup goalie", true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        onIce(0).skaters[1] = skater(0, 1).nRosterNumber;
        onIce(0).goalie = goalie(0).nRosterNumber;
        data().injured[0][7] = c.firstSpareHurt ? 1 : 0;
        const tPlayer& hurt = c.goalieHurt ? static_cast<const tPlayer&>(goalie(0)) : skater(0, 1);
        Injure(0, hurt);

        game->ProcessInjuries();

        EXPECT_TRUE(game->m_aInjuryQueue.IsEmpty());
        EXPECT_EQ(onIce(0).skaters[0], skater(0, 0).nRosterNumber);
        EXPECT_EQ(onIce(0).skaters[1], c.goalieHurt ? skater(0, 1).nRosterNumber : c.replacedBy);
        EXPECT_EQ(onIce(0).goalie, c.goalieHurt ? c.replacedBy : goalie(0).nRosterNumber);
    }
}

TEST_F(RulesInjuryTest, WithNobodyFitOnTheBenchTheLineUpStaysAsItWas)
{
    data().injured[0][7] = data().injured[0][8] = 1;
    Injure(0, skater(0, 0));
    game->ProcessInjuries();
    EXPECT_TRUE(game->m_aInjuryQueue.IsEmpty());
    EXPECT_EQ(onIce(0).skaters[0], skater(0, 0).nRosterNumber);
}

TEST_F(RulesInjuryTest, APadLockedOntoTheInjuredPlayerFollowsHisReplacement)
{
    // Pads 2 and 4 play for home, locked onto a player each.
    data().padSides[2] = data().padSides[4] = 0;
    home().SetPlayerLocked(2, skater(0, 1).nRosterNumber);
    home().SetPlayerLocked(4, skater(0, 0).nRosterNumber);
    // Pad 5 drove him once but has gone over to away since.
    home().SetPlayerLocked(5, skater(0, 1).nRosterNumber);
    data().padSides[5] = 1;
    data().playerLocked[2] = pCentre;
    data().playerLocked[4] = pRightWing;
    data().playerLocked[5] = pLeftDef;
    Injure(0, skater(0, 1));

    game->ProcessInjuries();

    EXPECT_EQ(data().playerLocked[2], pLeftWing) << "the replacement's place";
    EXPECT_EQ(data().playerLocked[4], pRightWing) << "a pad on another player keeps its lock";
    EXPECT_EQ(data().playerLocked[5], pLeftDef) << "away's pad keeps its own lock";
}

TEST_F(RulesInjuryTest, EachQueuedInjuryIsDealtWithInTurn)
{
    Injure(0, skater(0, 0));
    Injure(0, goalie(0));
    game->ProcessInjuries();
    EXPECT_EQ(onIce(0).skaters[0], 7);
    EXPECT_EQ(onIce(0).goalie, 1);
}

// Through the match step: an injury queued in live play stops it with the
// injury on the main bar.
TEST_F(RulesInjuryTest, AnInjuryStopsLivePlay)
{
    Injure(1, skater(1, 0));
    scene->Run(2);
    const Posted* whistle = Last(ET_WHISTLE_BLOWN);
    ASSERT_NE(whistle, nullptr);
    EXPECT_EQ(whistle->subType, FR_INJURY);
    EXPECT_EQ(hud->currentMainMessage, MainBM_INJURY);
    EXPECT_EQ(hudPackage->Text("MESSAGE 2"), "injury");
    // The injury waits for the faceoff.
    EXPECT_FALSE(game->m_aInjuryQueue.IsEmpty());
}

}  // namespace
