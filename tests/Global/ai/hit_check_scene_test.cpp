// A body check from the pad through whole frames of the real rink: the check
// lands through the physics, the carrier goes down with the reaction of the
// hit's intensity, keeps or loses the puck, is thrown into or over the
// boards at his back, and rises slowly when the hit tires him.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/skater.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/fe/FEManager.h"
#include "tests/Global/ai/ScenePads.h"
#include "tests/Global/ai/hit_fixture.h"

namespace aitest {
namespace {

// Frames the pads need to come up before the script's first press.
constexpr int kSettle = 90;
constexpr int kPress = kSettle + 10;

class CheckScene : public HitTest {
protected:
    void TearDown() override
    {
        pads.End(scene.get());
        HitTest::TearDown();
    }

    // Pad 0 takes the home centre, who skates at `speed` from `me` along
    // `heading` with the stick pushed that way; the other side's centre
    // carries the puck at `him`, facing `hisHeading`. The pad presses the
    // check button once, when the two are as placed.
    void Start(const bVector2& me, unsigned short heading, const bVector2& him, unsigned short hisHeading,
               float speed = 6.5f)
    {
        const double a = static_cast<double>(heading) * 3.14159265358979 / 32768.0;
        const std::string stick = std::to_string(std::lround(128.0 + 127.0 * std::cos(a))) + " " +
                                  std::to_string(std::lround(127.0 - 127.0 * std::sin(a))) + " 128 128\n";
        const std::string script = "0 0 -\n" + std::to_string(kPress - 1) + " 0 - " + stick +
                                   std::to_string(kPress) + " 0 circle " + stick + std::to_string(kPress + 2) +
                                   " 0 - " + stick;
        std::string error;
        ASSERT_TRUE(pads.Start(script, "check.pads", &error)) << error;
        for (int i = 0; i < 5; ++i)
            pads.Frame(*scene);
        ASSERT_TRUE(pads.pads->m_aPads[0]->IsValid());
        scene->teams[0].ClaimControllers();
        scene->teams[0].AssignFreeControllers();
        ASSERT_EQ(Checker().m_pController, scene->teams[0].m_aControllers[0]);
        // Everybody else out of the way.
        Stand(skater(0, 1), -8.0f, -15.0f, 0x4000);
        Stand(skater(1, 1), 8.0f, -15.0f, 0x4000);
        Stand(Carrier(), him.x, him.y, hisHeading);
        Carry(Carrier());
        while (pads.frame < kPress - 1) {
            Stand(Checker(), me.x, me.y, heading);
            pads.Frame(*scene);
        }
        Stand(Checker(), me.x, me.y, heading);
        Stand(Carrier(), him.x, him.y, hisHeading);
        Checker().m_fMaxSpeed = std::max(Checker().m_fMaxSpeed, speed);
        Checker().SetVelocity(bVector3(speed * static_cast<float>(std::cos(a)), speed * static_cast<float>(std::sin(a)), 0.0f));
        Checker().m_fDesiredSpeed = speed;
        Checker().NewAnimState(ANM_SKATE, true, false);
        Forget();
    }

    // Frames until the carrier is down, or `most`; the frames run.
    int RunUntilDown(int most)
    {
        int frames = 0;
        while (Carrier().m_eCurrentAction != A_FALLDOWN && frames < most) {
            pads.Frame(*scene);
            ++frames;
        }
        return frames;
    }
    // Frames while he is down, up to `most`.
    int RunWhileDown(int most)
    {
        int frames = 0;
        while (Carrier().m_eCurrentAction == A_FALLDOWN && frames < most) {
            pads.Frame(*scene);
            ++frames;
        }
        return frames;
    }

    static bool InTable(const tHitReaction* table, int anim)
    {
        for (int k = 0; k < table->nDirections; ++k)
            if (table[k].anim == anim)
                return true;
        return false;
    }

    tSkater& Checker() { return skater(0, 0); }
    tSkater& Carrier() { return skater(1, 0); }

    ScenePads pads;
};

TEST_F(CheckScene, ThePadChecksACarrierTwoMetresAwayDown)
{
    for (int rating : {40, 100}) {
        SCOPED_TRACE(rating);
        scene->rosters[0][1].checking[0] = static_cast<uint8_t>(rating);
        Start({0.0f, 0.0f}, 0x4000, {0.0f, 2.0f}, 0xC000);
        Carrier().m_fAdditiveHitIntensity = 0.0f;
        ASSERT_LT(RunUntilDown(kPress + 60), kPress + 60);
        Deliver();
        // The body contact counted and put him down: the event's intensity is
        // the contact's plus the checker's share.
        ASSERT_GE(Count(ET_PERSONHITPERSON), 1);
        const tEventType reaction = Count(ET_HIT_SUCCEEDED) > 0 ? ET_HIT_SUCCEEDED : ET_HIT_CAUSED_STUMBLE;
        const Posted* hit = Last(reaction);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->player0, Word(Carrier()));
        EXPECT_EQ(hit->player1, Word(Checker()));
        const float share = 1000.0f * settings().advanced.hittingPower *
                            static_cast<float>(Checker().AdjustAttribute(eATTRIB_CHECKING)) / 100.0f;
        EXPECT_GT(hit->intensity, share);
        EXPECT_TRUE(InTable(Carrier().ChooseHitReactionAnim(nullptr, hit->intensity), Playing(Carrier())))
            << AnimIndexName(Playing(Carrier())) << " at " << hit->intensity;
        EXPECT_EQ(reaction == ET_HIT_SUCCEEDED, hit->intensity >= gfLevel1HitIntensity);
        // A hit that good takes the puck; a stumble leaves it to his grip.
        if (hit->intensity >= gfLevel1HitIntensity) {
            EXPECT_FALSE(Carrier().HasPuck());
        }
        // He gets up again and skates on; the checker is up all along.
        EXPECT_LT(RunWhileDown(300), 300);
        EXPECT_NE(Checker().m_eCurrentAction, A_FALLDOWN);
        pads.Stop(scene.get());
        if (scene->puck->pOwner != nullptr)
            scene->puck->ClearOwner(RT_KNOCKEDLOOSE);
    }
}

TEST_F(CheckScene, WithHisBackToTheBoardsHeHitsThemOrGoesOver)
{
    struct Case {
        unsigned arena;
        float power;
        bool over;
    } cases[] = {
        {0, 1.5f, true},
        {81, 1.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arena);
        pFEManager->SetArenaIndex(c.arena);
        settings().advanced.hittingPower = c.power;
        scene->rosters[0][1].checking[0] = 100;
        // The carrier 0.8 m off the +x boards facing the rink; the checker
        // comes at him from two metres across the ice.
        const float x = RINK_HALF_WIDTH - 0.5f - 0.8f;
        Start({x - 2.0f, 10.0f}, 0x0000, {x, 10.0f}, 0x8000);
        ASSERT_LT(RunUntilDown(kPress + 60), kPress + 60);
        Deliver();
        const Posted* hit = Last(ET_HIT_SUCCEEDED);
        ASSERT_NE(hit, nullptr);
        ASSERT_GE(hit->intensity, gfLevel2HitIntensity);
        EXPECT_EQ(hit->subType, 1);
        EXPECT_EQ(hit->subType2, c.over ? 1 : 0);
        EXPECT_EQ(Carrier().m_nActionSubState, c.over ? HIT_OVER_BOARDS : HIT_BOARDS);
        Forget();
        for (int i = 0; i < 30; ++i)
            pads.Frame(*scene);
        EXPECT_EQ(Count(ET_BREAK_GLASS), c.over ? 1 : 0);
        EXPECT_LT(RunWhileDown(300), 300);
        EXPECT_LT(Carrier().Current().a.v4Position.x, RINK_HALF_WIDTH - 0.2f);
        pads.Stop(scene.get());
        if (scene->puck->pOwner != nullptr)
            scene->puck->ClearOwner(RT_KNOCKEDLOOSE);
    }
    pFEManager->SetArenaIndex(0);
}

TEST_F(CheckScene, AHitThatTiresHimHasHimRiseSlowly)
{
    scene->rosters[0][1].checking[0] = 100;
    settings().advanced.hittingPower = 1.2f;
    Start({0.0f, 0.0f}, 0x4000, {0.0f, 2.0f}, 0xC000);
    // One hit left in him.
    stats(Carrier()).fFatiguePercent = 95.0f;
    stats(Carrier()).nHitsToFall = 1;
    ASSERT_LT(RunUntilDown(kPress + 60), kPress + 60);
    Deliver();
    ASSERT_NE(Last(ET_HIT_SUCCEEDED), nullptr);
    EXPECT_NEAR(stats(Carrier()).fFatiguePercent, 90.0f, 0.5f);
    bool tired = false;
    for (int frame = 0; frame < 400 && Carrier().m_eCurrentAction == A_FALLDOWN; ++frame) {
        pads.Frame(*scene);
        tired = tired || Playing(Carrier()) == ANM_FATIGUE_01 || Playing(Carrier()) == ANM_FATIGUE_02;
    }
    EXPECT_TRUE(tired);
    EXPECT_NE(Carrier().m_eCurrentAction, A_FALLDOWN);
}

}  // namespace
}  // namespace aitest
