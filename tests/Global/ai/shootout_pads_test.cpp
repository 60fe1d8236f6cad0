// A human takes his side's shootout attempts on pad 0: the pad drives the
// shooter in his side's attempts and the goalie in the other's, and what the
// script does with it (skating in with the puck, the shot) is the attempt.
#include <gtest/gtest.h>

#include <string>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/db/DBGame.h"
#include "tests/Global/ai/shootout_fixture.h"
#include "tests/Global/ai/ScenePads.h"

namespace {

// Frames the pads need to come up before the script's first line that
// moves anything.
constexpr int kSettle = 90;

class ShootoutPadsSceneTest : public aitest::ShootoutFixture {
protected:
    void SetUp() override
    {
        ShootoutFixture::SetUp();
        db.GetGameData()->padSides[0] = 0;
    }
    void TearDown() override
    {
        scenePads.End(scene.get());
        ShootoutFixture::TearDown();
    }

    // Five skaters and a goalie a side, pad 0 playing `script` for home.
    void Start(const std::string& script)
    {
        BuildSides(3);
        std::string error;
        ASSERT_TRUE(scenePads.Start(script, "shooter.pads", &error)) << error;
    }
    void Frame() { scenePads.Frame(*scene); }
    void RunTo(int scriptFrame)
    {
        while (scenePads.frame < scriptFrame)
            Frame();
    }
    tPlayer* PadPlayer() const
    {
        const tTeam& home = scene->teams[0];
        return home.m_nNumberControllers > 0 ? home.m_aControllers[0]->pPlayer : nullptr;
    }

    aitest::ScenePads scenePads;
};

TEST_F(ShootoutPadsSceneTest, ThePadSkatesTheShooterInAndShoots)
{
    // Stick straight up the ice from frame 100, a tap of the shot button a
    // second and a half later, then the stick let go.
    Start("0   0 -\n"
          "100 0 - 128 0 128 128\n"
          "190 0 square 128 0 128 128\n"
          "194 0 - 128 0 128 128\n"
          "230 0 -\n");
    RunTo(kSettle);
    game->InitShootout();
    tPlayer& shooter = *scene->teams[0].m_aNowPlaying[0];
    ASSERT_EQ(PadPlayer(), &shooter);
    ASSERT_EQ(pPuck->pOwner, &shooter);
    const float startY = shooter.Current().a.v4Position.y;

    RunTo(190);
    EXPECT_EQ(PadPlayer(), &shooter);
    EXPECT_EQ(pPuck->pOwner, &shooter) << "he carries it in";
    const float shotFromY = shooter.Current().a.v4Position.y;
    EXPECT_GT(shotFromY - startY, 3.0f) << "up the ice, at the positive net";

    int releasedAt = -1;
    while (tGame::ePlaySubState == PSS_SHOOTOUT && scenePads.frame < 400) {
        Frame();
        if (releasedAt < 0 && pPuck->pOwner == nullptr)
            releasedAt = scenePads.frame;
    }
    ASSERT_GE(releasedAt, 190);
    EXPECT_LE(releasedAt, 215) << "the tap let the shot go";
    EXPECT_EQ(pPuck->m_pPrevOwner, &shooter);
    EXPECT_TRUE(pPuck->m_eReleaseType == RT_WRISTSHOT || pPuck->m_eReleaseType == RT_BREAKAWAY) << pPuck->m_eReleaseType;
    EXPECT_TRUE(Heard(ET_SHOOTOUT_GOAL) + Heard(ET_SHOOTOUT_SAVE) == 1);
    EXPECT_EQ(tGame::ePlaySubState, PSS_BLOW_WHISTLE);
}

// In its own side's attempts the pad takes the shooter; in the other's, its
// side's goalie, who stands alone in the same first slot.
TEST_F(ShootoutPadsSceneTest, ThePadShootsForItsSideAndKeepsGoalAgainstTheOther)
{
    Start("0   0 -\n");
    RunTo(kSettle);
    game->InitShootout();
    for (int attempt = 0; attempt < 6; ++attempt) {
        SCOPED_TRACE(attempt);
        tPlayer* home = scene->teams[0].m_aNowPlaying[0];
        tPlayer* away = scene->teams[1].m_aNowPlaying[0];
        EXPECT_EQ(home->ObjectType, attempt % 2 == 0 ? SKATER : GOALIE);
        EXPECT_EQ(PadPlayer(), home);
        EXPECT_EQ(home->m_pController, scene->teams[0].m_aControllers[0]);
        EXPECT_EQ(away->m_pController, nullptr);
        Frame();
        game->NextShootout();
    }
    EXPECT_EQ(scene->teams[0].m_nNumberControllers, 1);
    EXPECT_EQ(scene->teams[1].m_nNumberControllers, 0);
}

}  // namespace

namespace {

// A pad handed to the other side during the shootout: the sides claim their
// pads again at once and the side's free pads take its shooters by level.
TEST_F(ShootoutPadsSceneTest, APadChangingSidesJoinsItsNewSidesTurns)
{
    tGameData& data = *db.GetGameData();
    data.tieBreaker = 1;
    data.padSides[1] = 1;
    Start("0   0 -\n0   1 -\n");
    scenePads.pads->m_aPads[1]->m_nWhichTeam = 1;
    RunTo(kSettle);
    game->InitShootout();
    tTeam& home = scene->teams[0];
    tTeam& away = scene->teams[1];
    ASSERT_EQ(away.m_nNumberControllers, 1);
    EXPECT_EQ(away.m_aControllers[0]->pPlayer, away.m_aNowPlaying[0]) << "pad 1 keeps the away goal";

    data.padSides[1] = 0;
    pEventManager->MakeEvent(ET_CONTROLLER_CHANGED_SIDE);
    Frame();
    EXPECT_EQ(away.m_nNumberControllers, 0);
    ASSERT_EQ(home.m_nNumberControllers, 2);
    EXPECT_EQ(home.m_aControllers[0]->nPadNumber, 0);
    EXPECT_EQ(home.m_aControllers[1]->nPadNumber, 1);
    // Level 0: the first of home's free pads shoots, the other waits.
    EXPECT_EQ(home.m_aControllers[0]->pPlayer, home.m_aNowPlaying[0]);
    EXPECT_EQ(home.m_aControllers[1]->pPlayer, nullptr);

    const int padOf[] = {0, 0, 1, 1, 0};  // by attempt: level = attempt / 2
    for (int attempt = 1; attempt < 5; ++attempt) {
        SCOPED_TRACE(attempt);
        game->NextShootout();
        Frame();
        tPlayer* driven = home.m_aNowPlaying[0];
        EXPECT_EQ(driven->ObjectType, attempt % 2 == 0 ? SKATER : GOALIE);
        EXPECT_EQ(driven->m_pController, home.m_aControllers[padOf[attempt]]);
        EXPECT_EQ(home.m_aControllers[1 - padOf[attempt]]->pPlayer, nullptr);
    }
}

}  // namespace
