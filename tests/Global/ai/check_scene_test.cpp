// A body check through whole frames: a human on pad 0 skates at a carrier
// and presses the body-check button two metres from him; the check picks
// him, the lunge carries the checker into him through the real physics
// while the check's impact window is open.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "Global/src/ai/control.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "Global/src/zones/PositionTable.h"
#include "tests/Global/ai/SceneFixture.h"
#include "tests/Global/ai/ScenePads.h"

namespace {

using aitest::Scene;
using aitest::SceneFixture;

// Frames the pads need to come up before the script's first line that
// moves anything.
constexpr int kSettle = 90;
constexpr int kPress = kSettle + 30;

class CheckSceneTest : public SceneFixture {
protected:
    void TearDown() override
    {
        pads.End(scene.get());
        SceneFixture::TearDown();
    }

    // The home centre on pad 0 skating up the ice from the pads' settling
    // on, the body-check button pressed at kPress with the stick held up.
    void Start()
    {
        Build(2, 7);
        const std::string script = "0 0 -\n" + std::to_string(kSettle) + " 0 - 128 0 128 128\n" +
                                   std::to_string(kPress) + " 0 circle 128 0 128 128\n" +
                                   std::to_string(kPress + 2) + " 0 - 128 0 128 128\n";
        std::string error;
        ASSERT_TRUE(pads.Start(script, "check.pads", &error)) << error;
        Scene::Place(Checker(), 0.0f, -14.0f, 0x4000, ANM_STAND);
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < 2; ++i)
                if (scene->skaters[side][i] != &Checker())
                    Scene::Place(*scene->skaters[side][i], -9.0f + 6.0f * i, side == 0 ? -20.0f : 16.0f,
                                 side == 0 ? 0x4000 : 0xC000, ANM_STAND);
        scene->puck->Teleport(bVector3(10.0f, 15.0f, tDrawablePuck::rHalfHeight));
        Run(5);
        ASSERT_TRUE(pads.pads->m_aPads[0]->IsValid());
        scene->teams[0].ClaimControllers();
        scene->teams[0].AssignFreeControllers();
        ASSERT_NE(Checker().m_pController, nullptr);
    }
    void Run(int frames)
    {
        for (int i = 0; i < frames; ++i)
            pads.Frame(*scene);
    }
    void RunTo(int scriptFrame)
    {
        while (pads.frame < scriptFrame)
            pads.Frame(*scene);
    }
    // The carrier two metres ahead of the checker, facing him, the puck on
    // his stick.
    void CarrierAhead(float distance)
    {
        const bVector4& at = Checker().Current().a.v4Position;
        Scene::Place(Carrier(), at.x, at.y + distance, 0xC000, ANM_STAND);
        Carrier().m_pDisablePickup->Stop();
        scene->puck->pOwner = nullptr;
        scene->puck->Teleport(bVector3(at.x, at.y + distance, tDrawablePuck::rHalfHeight));
        ASSERT_TRUE(Carrier().PickupPuck(scene->puck, false));
        scene->puck->m_pPossessionClock->counter = 2.0f;
        ++tPositionTable::VectorCacheCycle;
    }
    static float Apart(tPlayer& a, tPlayer& b)
    {
        const bVector4& p = a.Current().a.v4Position;
        const bVector4& q = b.Current().a.v4Position;
        return std::hypot(p.x - q.x, p.y - q.y);
    }

    tSkater& Checker() { return *scene->skaters[0][0]; }
    tSkater& Carrier() { return *scene->skaters[1][0]; }

    aitest::ScenePads pads;
};

TEST_F(CheckSceneTest, APadSkaterChecksACarrierTwoMetresAhead)
{
    Start();
    RunTo(kPress - 1);
    ASSERT_GT(Checker().Current().fSpeed, 2.0f) << "he is under way";
    CarrierAhead(2.0f);
    RunTo(kPress + 1);
    ASSERT_EQ(Checker().m_eCurrentAction, A_THROWCHECK);
    EXPECT_EQ(Checker().m_pActionOpponent, &Carrier());
    EXPECT_EQ(Carrier().m_pActionOpponent, &Checker());
    EXPECT_EQ(Checker().m_pGlue, gRegularBodyChecks);
    EXPECT_NE(Last(ET_BODY_CHECK_INITIATED), nullptr);

    // The lunge closes the two metres while the window is open.
    const tBodyCheckGlue& window = static_cast<const tBodyCheckGlue*>(Checker().m_pGlue)[0];
    float closestInWindow = 100.0f;
    for (int f = 0; f < 30 && Checker().m_eCurrentAction == A_THROWCHECK; ++f) {
        Run(1);
        if (Checker().m_eCurrentAction == A_THROWCHECK &&
            Checker().CheckTriggerRange(window.impactRangeStart, window.impactRangeEnd))
            closestInWindow = std::min(closestInWindow, Apart(Checker(), Carrier()));
    }
    EXPECT_LT(closestInWindow, 1.0f) << "the bodies meet while the hit counts";
}

TEST_F(CheckSceneTest, TheCheckLandsThroughTheContactWithTheReactionOfItsWeight)
{
    // The same run-up and lunge: the contact alone is a stumble; a strong
    // checker's hitting power makes it a hit that puts the man down.
    struct Case {
        uint8_t checking;   // the checker's rating
        tEventType event;
        bool stumble;
    };
    for (const Case& c : {Case{0, ET_HIT_CAUSED_STUMBLE, true}, Case{99, ET_HIT_SUCCEEDED, false}}) {
        SCOPED_TRACE(testing::Message() << "checking " << int(c.checking));
        pads.End(scene.get());
        Start();
        scene->rosters[0][1].checking[0] = c.checking;
        RunTo(kPress - 1);
        CarrierAhead(2.0f);
        RunTo(kPress + 1);
        ASSERT_EQ(Checker().m_eCurrentAction, A_THROWCHECK);
        heard.clear();
        posted.clear();

        int downAt = -1;
        for (int f = 0; f < 40 && downAt < 0; ++f) {
            Run(1);
            if (Carrier().m_eCurrentAction == A_FALLDOWN)
                downAt = f;
        }
        ASSERT_GE(downAt, 0) << "the carrier never went down";
        EXPECT_EQ(Checker().m_eCurrentAction, A_THROWCHECK) << "the hit came inside the check";
        // What the knock-down posted is delivered with the next frame's events.
        Run(1);
        EXPECT_GE(Heard(ET_PERSONHITPERSON), 1);
        const Posted* hit = Last(c.event);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->players[0], Carrier().nRosterNumber + 256 * Carrier().nTeamType);
        EXPECT_EQ(hit->players[1], Checker().nRosterNumber + 256 * Checker().nTeamType);
        EXPECT_EQ(hit->bytes[1], Checker().GetUserNumber());
        EXPECT_EQ(Carrier().m_nActionSubState == 0, c.stumble);
        EXPECT_EQ(Heard(c.stumble ? ET_HIT_SUCCEEDED : ET_HIT_CAUSED_STUMBLE), 0);

        // He goes down and gets up again.
        int upAt = -1;
        for (int f = 0; f < 900 && upAt < 0; ++f) {
            Run(1);
            if (Carrier().m_eCurrentAction != A_FALLDOWN)
                upAt = f;
        }
        EXPECT_GE(upAt, 0) << "he never got up";
    }
}

}  // namespace
