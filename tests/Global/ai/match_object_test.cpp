/*
 * Checks how a match is made, stepped and ended, and which face-off spots it uses. The fixture
 * points the global pFEManager at its own front end, so a test picks the kind of match by setting
 * mFEArea before it calls CreateGame. The match is then reached through pTheGame until DestroyGame
 * clears it. The face-off test needs no match, as it calls tNormalGame without an object.
 */
#include <gtest/gtest.h>

#include "Global/src/ai/Brain.h"
#include "Global/src/ai/Game.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/tutorial/Tutorial.h"
#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bVector.h"

namespace {

class MatchObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFE = pFEManager;
        pFEManager = &frontEnd;
    }
    void TearDown() override
    {
        // Ends a match the test left running while the fixture's front end is still installed;
        // where the test ended its own, pTheGame is already null here.
        DestroyGame();
        pFEManager = savedFE;
    }
    cFEManager frontEnd;
    cFEManager* savedFE = nullptr;
};

TEST_F(MatchObject, TheFrontEndAreaChoosesTheKindOfMatch)
{
    struct Case {
        eFE_AREAS area;
        int type;
    };
    const Case cases[] = {
        {eFE_ARCADE, GT_NORMAL},
        {eFE_SEASON, GT_NORMAL},
        {eFE_PICKUP_AND_PLAY, GT_NORMAL},
        {eFE_TUTORIAL, GT_TUTORIAL},
    };
    for (const Case& c : cases) {
        frontEnd.mFEArea = c.area;
        tGame* game = CreateGame();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game, pTheGame);
        EXPECT_EQ(game->GetGameType(), c.type) << "area " << c.area;
        EXPECT_NE(pVtab, nullptr);
        EXPECT_NE(pBrain, nullptr);
        DestroyGame();
        EXPECT_EQ(pTheGame, nullptr);
        EXPECT_EQ(pVtab, nullptr);
        EXPECT_EQ(pBrain, nullptr);
    }
}

TEST_F(MatchObject, TheMiniGamesAreaMakesNothing)
{
    frontEnd.mFEArea = eFE_MINI_GAMES;
    EXPECT_EQ(CreateGame(), nullptr);
    frontEnd.mFEArea = eFE_ARCADE;
    tGame* running = CreateGame();
    frontEnd.mFEArea = eFE_MINI_GAMES;
    // With a match already running, this area neither replaces nor ends it: the caller gets the
    // running one back instead of null.
    EXPECT_EQ(CreateGame(), running);
    EXPECT_EQ(pTheGame, running);
}

TEST_F(MatchObject, EachStepClampsTheFrameAndStartsANewPositionCycle)
{
    struct Case {
        float elapsed;
        float used;
    };
    // A frame that is too long is not cut to the limit but replaced by a sixtieth of a second:
    // 0.25 becomes 1/60, while 0.1 still passes unchanged.
    const Case cases[] = {{0.25f, 1.0f / 60.0f}, {0.1f, 0.1f}, {0.02f, 0.02f}};
    for (eFE_AREAS area : {eFE_ARCADE, eFE_TUTORIAL}) {
        frontEnd.mFEArea = area;
        tGame* game = CreateGame();
        float now = 10.0f;
        for (const Case& c : cases) {
            const uint32_t cycle = tPositionTable::VectorCacheCycle;
            now += c.elapsed;
            MainGameLoop(nullptr, now, c.elapsed);
            EXPECT_EQ(gfElapsedTime, c.used) << c.elapsed;
            // Real time follows the caller's clock uncut, so the first step reads 10.25 although
            // only 1/60 counts as elapsed.
            EXPECT_EQ(gfRealTime, now);
            EXPECT_EQ(tPositionTable::VectorCacheCycle, cycle + 1);
        }
        EXPECT_EQ(game, pTheGame);
        DestroyGame();
    }
}

TEST(FaceoffSpots, IcingIsTakenAtTheEndOfTheRelease)
{
    struct Case {
        float x, y;
        tFaceoffZone zone;
    };
    // The sign of y picks the pair of zones and the sign of x the side, with zero counted as
    // negative: (0, 0) gives zone 2, (0, 0.1) zone 4 and (0.1, -1) zone 3.
    const Case cases[] = {
        {-3.0f, -20.0f, FACEOFF_ZONE_2}, {0.0f, 0.0f, FACEOFF_ZONE_2}, {0.1f, -1.0f, FACEOFF_ZONE_3},
        {-3.0f, 20.0f, FACEOFF_ZONE_4},  {0.0f, 0.1f, FACEOFF_ZONE_4}, {3.0f, 20.0f, FACEOFF_ZONE_5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tNormalGame::GetIcingFaceoffZone(c.x, c.y), c.zone) << c.x << ", " << c.y;

    bVector3 spot;
    tNormalGame::GetFaceoffXY(FACEOFF_ZONE_4, spot);
    EXPECT_FLOAT_EQ(spot.x, -5.938f);
    EXPECT_FLOAT_EQ(spot.y, 18.375f);
    tNormalGame::GetFaceoffXY(FACEOFF_ZONE_9, spot);
    EXPECT_FLOAT_EQ(spot.x, 6.035f);
    EXPECT_FLOAT_EQ(spot.y, 6.035f);
    // The spot still holds 6.035 from the call before, so the zeros show that an unknown zone is
    // written as the origin, not left alone.
    tNormalGame::GetFaceoffXY(static_cast<tFaceoffZone>(40), spot);
    EXPECT_EQ(spot.x, 0.0f);
    EXPECT_EQ(spot.y, 0.0f);
}

}  // namespace
