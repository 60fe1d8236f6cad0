// Visual effects in a match the driver plays on the test disc: the global
// effects file loaded at the match's start, the arena trigger's torch lit at
// the face-off, a burst laid alternately at a skater's two feet, and a pane
// of the arena's glass broken by a player and whole again five seconds on.
#include <gtest/gtest.h>

#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/player.h"
#include "Global/src/effects/EffectManager.h"
#include "Global/src/effects/EffectSystem.h"
#include "Global/src/effects/EffectsParticle.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/phobject/Rink.h"
#include "Global/src/physics/Particle.h"
#include "psx2/src/stadium/Glass.h"
#include "tests/system/match/MatchDriver.h"
#include "tests/system/match/MatchFixture.h"

namespace {

class EffectsMatch : public MatchTest {
protected:
    void SetUp() override
    {
        MatchTest::SetUp();
        tMatchSetup setup;
        setup.area = eFE_ARCADE;
        driver.Enter(setup);
        ASSERT_TRUE(driver.RunUntil([] { return tGame::PlayOn(); }, cMatchDriver::MAX_MATCH_FRAMES))
            << "no live play: stuck at " << cMatchDriver::WhereItStands();
    }
    void Run(int frames)
    {
        for (int i = 0; i < frames; ++i)
            driver.RunFrame();
    }
};

}  // namespace

TEST_F(EffectsMatch, TheGlobalFileIsInTheTorchBurnsAndABurstAlternatesOnTheFeet)
{
    ASSERT_TRUE(gEffectsSystem.Effects_IsRegionReady(0));
    EXPECT_NE(gEffectsSystem.mEffect[SFX_GAME_INTRO], nullptr);
    EXPECT_NE(gEffectsSystem.mEffect[SFX_PUCK_FIRE], nullptr);
    bool torch = false;
    for (NewFX* fx = gEffectsSystem.activeEffectList.GetFirst(); fx != nullptr;
         fx = gEffectsSystem.activeEffectList.GetNextOf(fx)) {
        if (fx->GetType() != SFX_tEffectsParticle)
            continue;
        const bVector3& at = static_cast<tEffectsParticle*>(fx)->vCurrentPos[0];
        torch |= at.x == -11.75f && at.y == 26.75f && at.z == 1.3f;
    }
    EXPECT_TRUE(torch) << "the arena's trigger effect__TORCH001 lights a torch";

    tPlayer* skater = pHome->m_aNowPlaying[1];
    ASSERT_NE(skater, nullptr);
    std::vector<sfx_KeyFrame> keys(1);
    keys[0].Duration = 1.0f;
    keys[0].Colour = 0xFFFFFFFF;
    sfx_Effect burst{};
    burst.tMode = SFX_FEET;
    burst.flow = SFX_BURST;
    burst.emitterLife = 1.0f;
    burst.amount = 10;
    burst.size = 0.1f;
    burst.tRows = burst.tColumns = 1;
    burst.Key = keys.data();
    burst.numKeyFrames = 1;
    tEffectsParticle fx(&burst, nullptr, skater, nullptr, 0.0f);
    EXPECT_EQ(fx.numPositions, 2);
    fx.Update(1.0f / 60.0f);
    ASSERT_EQ(fx.NumLive(), 10);
    // Newest first: the last went to the right foot, and they alternate.
    int expected = 1, left = 0;
    const bVector3 foot = skater->GetJointCentre(eBJI_L_Foot);
    for (PlatParticle* p = fx.pActive; p != nullptr; p = p->pNext, expected ^= 1) {
        EXPECT_EQ(p->basePosIndex, expected);
        if (p->basePosIndex == 0) {
            ++left;
            EXPECT_FLOAT_EQ(p->sPos.x, foot.x);
            EXPECT_FLOAT_EQ(p->sPos.y, foot.y);
        }
    }
    EXPECT_EQ(left, 5);
}

TEST_F(EffectsMatch, APaneBrokenByAPlayerShattersAndIsWholeAgainFiveSecondsOn)
{
    ASSERT_NE(pEffectManager, nullptr);
    // A pane along a side board.
    bVector3 at(0.0f, 0.0f, 0.0f);
    int pane = -1;
    for (float y = -20.0f; y <= 20.0f && pane < 0; y += 0.5f)
        for (float x : {RINK_HALF_WIDTH, -RINK_HALF_WIDTH})
            if (pane < 0 && (pane = GetPane(x, y, nullptr)) >= 0)
                at = bVector3(x, y, 1.5f);
    ASSERT_GE(pane, 0) << "the test disc's arena has glass along its side boards";
    tEvent* e = MakeClearedEvent(ET_BREAK_GLASS, 1, static_cast<int>(GLASSBREAK_NUMBER_OF_PARTICLES));
    e->SubType2 = GLASS_BROKEN_BY_PLAYER;
    e->Players[0] = 77;
    e->v3Location = at;
    Run(2);
    ASSERT_EQ(pEffectManager->mEffectList.CountElements(), 1);
    EXPECT_EQ(sortedbars[pane].broke, 1);
    const auto* glass = static_cast<tGlassBreak*>(pEffectManager->mEffectList.GetFirst());
    EXPECT_EQ(glass->uNumActiveParticles, 289u);
    // The shards fall: in a second the grid's top row is below the pane's top.
    const float top = glass->ps->mPSystem->Positions(glass->ps->mPSystem->nCurrState)[0].z;
    Run(60);
    EXPECT_LT(glass->ps->mPSystem->Positions(glass->ps->mPSystem->nCurrState)[0].z, top);
    Run(5 * 60);
    EXPECT_EQ(pEffectManager->mEffectList.CountElements(), 0);
    EXPECT_EQ(sortedbars[pane].broke, 0);
}
