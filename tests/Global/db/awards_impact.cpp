// The impact players a season or playoff match leaves for the next matches:
// two points or more, not already an impact player, three per side.
#include <gtest/gtest.h>

#include "Global/src/db/DBAwards.h"
#include "Global/src/db/DBFEHelpers.h"
#include "Global/src/fe/FEManager.h"
#include "tests/Global/db/MatchScript.h"

namespace {

using dbtest::MatchTest;

constexpr int HOME = eHOME;
constexpr int AWAY = eAWAY;

// PickImpactPlayers takes no arguments: it depends on the mode in pFEManager and writes through
// the two global list pointers. The fixture aims all three at its own members, so a test can
// inspect home and away directly after a pick.
class ImpactPickTest : public MatchTest {
protected:
    void SetUp() override
    {
        MatchTest::SetUp();
        pFEManager = &fe;
        fe.mFEArea = eFE_SEASON;
        home.ResetTeamImpactPlayers();
        away.ResetTeamImpactPlayers();
        gHomeImpactPlayerList = &home;
        gAwayImpactPlayerList = &away;
    }
    void TearDown() override
    {
        // The globals point into this fixture object, which gtest destroys after each test, so
        // they must not outlive it.
        gHomeImpactPlayerList = nullptr;
        gAwayImpactPlayerList = nullptr;
        pFEManager = nullptr;
        MatchTest::TearDown();
    }
    void Points(int side, int slot, int goals, int assists)
    {
        m->G(side, slot).goals = static_cast<uint8_t>(goals);
        m->G(side, slot).assists = static_cast<uint8_t>(assists);
    }
    // Reads just the first impactPlayerCount entries and keeps their order, so a comparison checks
    // the order of picking as well as the players.
    std::vector<unsigned> Uids(const tFEImpactPlayer& list) const
    {
        std::vector<unsigned> uids;
        for (int i = 0; i < list.impactPlayerCount; ++i)
            uids.push_back(list.uid[i]);
        return uids;
    }
    unsigned Uid(int side, int slot) const { return m->game->mPlayers[side][slot].uid; }

    cFEManager fe;
    tFEImpactPlayer home;
    tFEImpactPlayer away;
};

TEST_F(ImpactPickTest, TwoPointsMakeAnImpactPlayerAtMostThreePerSide)
{
    Points(HOME, 3, 1, 1);
    Points(HOME, 4, 0, 1);  // one point only
    Points(HOME, 7, 2, 2);
    Points(HOME, 8, 0, 2);
    Points(HOME, 11, 3, 0);  // a fourth candidate ends the scan
    Points(AWAY, 0, 0, 2);   // a goalie with two assists qualifies as well
    m->game->PickImpactPlayers();

    // The picks follow slot order, not points: slots 3 and 8 get in with two points each, while
    // slot 11 with three comes too late.
    EXPECT_EQ(Uids(home), (std::vector<unsigned>{Uid(HOME, 3), Uid(HOME, 7), Uid(HOME, 8)}));
    EXPECT_EQ(Uids(away), (std::vector<unsigned>{Uid(AWAY, 0)}));
}

TEST_F(ImpactPickTest, AnExistingImpactPlayerIsPassedOverAndTheListsStartAfresh)
{
    // Slot 5 of the home side carries over from an earlier match.
    home.AddImpactPlayer(&m->game->mPlayers[HOME][5]);
    away.AddImpactPlayer(&m->game->mPlayers[AWAY][9]);
    // Four points would be plenty, but slot 5 is on the list from before, so slot 6 with two
    // points is taken instead.
    Points(HOME, 5, 4, 0);
    Points(HOME, 6, 1, 1);
    Points(AWAY, 10, 0, 2);
    m->game->PickImpactPlayers();

    EXPECT_EQ(Uids(home), (std::vector<unsigned>{Uid(HOME, 6)}));
    EXPECT_EQ(Uids(away), (std::vector<unsigned>{Uid(AWAY, 10)}));
}

TEST_F(ImpactPickTest, OnlySeasonAndPlayoffMatchesPickImpactPlayers)
{
    struct Case {
        eFE_AREAS area;
        bool picks;
    };
    const Case cases[] = {
        {eFE_SEASON, true},   {eFE_PLAYOFF, true},  {eFE_ARCADE, false},
        {eFE_TOURNEY, false}, {eFE_FRANCHISE, false}, {eFE_PICKUP_AND_PLAY, false},
    };
    for (const Case& c : cases) {
        // Needed in each round: a slot 2 left over from the round before would be passed over as
        // an existing impact player, or would still be counted in a mode that picks nothing.
        home.ResetTeamImpactPlayers();
        fe.mFEArea = c.area;
        Points(HOME, 2, 2, 0);
        m->game->PickImpactPlayers();
        EXPECT_EQ(home.impactPlayerCount, c.picks ? 1 : 0) << c.area;
    }
}

TEST_F(ImpactPickTest, WithoutListsNothingIsKept)
{
    gHomeImpactPlayerList = nullptr;
    Points(HOME, 2, 2, 0);
    Points(AWAY, 2, 2, 0);
    m->game->PickImpactPlayers();
    // The missing home list costs only the home side its picks; the away side is still handled.
    EXPECT_EQ(home.impactPlayerCount, 0);
    EXPECT_EQ(Uids(away), (std::vector<unsigned>{Uid(AWAY, 2)}));
}

TEST_F(ImpactPickTest, TheFinalWhistleOfASeasonMatchPicksThem)
{
    // Two goals for slot 14 and two assists for slot 15 bring both to exactly two points. The
    // whistle then has to start the pick, as nothing here calls it directly.
    m->Goal(AWAY, 14, 15);
    m->Goal(AWAY, 14, 15);
    m->Whistle(FR_GAME_OVER);
    EXPECT_EQ(Uids(away), (std::vector<unsigned>{Uid(AWAY, 14), Uid(AWAY, 15)}));
    EXPECT_EQ(home.impactPlayerCount, 0);
}

}  // namespace
