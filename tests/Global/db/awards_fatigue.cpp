// Fatigue: skaters on the ice tire, the bench recovers, and strong hits count
// down to the one that fells a player.
#include <gtest/gtest.h>

#include "Global/src/ai/player.h"
#include "Global/src/db/DBAwards.h"
#include "tests/Global/db/MatchScript.h"

namespace {

using dbtest::MatchTest;

constexpr eSIDES HOME = eHOME;
constexpr eSIDES AWAY = eAWAY;

TEST_F(MatchTest, AResetMakesEveryoneFresh)
{
    m->G(HOME, 4).fFatiguePercent = 55.0f;
    m->G(HOME, 4).nHitsToFall = 0;
    m->game->ResetFatigue(HOME);
    for (int slot = 0; slot < cDBGame::NUM_ROSTER_SLOTS; ++slot) {
        EXPECT_FLOAT_EQ(m->G(HOME, slot).fFatiguePercent, 100.0f) << slot;
        EXPECT_EQ(m->G(HOME, slot).nHitsToFall, Fatigue::nHitsToFallLevel1) << slot;
        EXPECT_EQ(m->game->GetHitsToFullFatigue(HOME, static_cast<unsigned>(slot)), 6) << slot;
        // The other side is left alone.
        EXPECT_FLOAT_EQ(m->G(AWAY, slot).fFatiguePercent, 0.0f) << slot;
    }
}

TEST_F(MatchTest, SkatersOnTheIceTireAndTheBenchRecovers)
{
    m->game->ResetFatigue(HOME);
    m->OnIce(HOME, {2, 3, 4, 5, 6}, 0);
    m->G(HOME, 10).fFatiguePercent = 60.0f;
    m->G(HOME, 10).nHitsToFall = 0;
    m->game->UpdateFatigue(HOME, 30.0f);

    for (int slot : {2, 3, 4, 5, 6})
        EXPECT_NEAR(m->G(HOME, slot).fFatiguePercent, 90.0f, 1e-4f) << slot;
    // The goalie is not one of the skaters: he rests at full strength.
    EXPECT_FLOAT_EQ(m->G(HOME, 0).fFatiguePercent, 100.0f);
    EXPECT_NEAR(m->G(HOME, 10).fFatiguePercent, 80.0f, 1e-4f);
    // Resting re-derives the hits-to-fall; playing never does.
    EXPECT_EQ(m->G(HOME, 10).nHitsToFall, Fatigue::nHitsToFallLevel2);
    EXPECT_EQ(m->G(HOME, 2).nHitsToFall, Fatigue::nHitsToFallLevel1);

    // Long shifts stop at the bottom level; long rests at full strength.
    m->game->UpdateFatigue(HOME, 600.0f);
    EXPECT_FLOAT_EQ(m->G(HOME, 2).fFatiguePercent, Fatigue::fHitFatigueLevelBottom);
    EXPECT_FLOAT_EQ(m->G(HOME, 10).fFatiguePercent, 100.0f);
    EXPECT_EQ(m->G(HOME, 10).nHitsToFall, Fatigue::nHitsToFallLevel1);
}

TEST_F(MatchTest, HitsToFallFollowTheFatigueLevels)
{
    struct Case {
        float fatigue;
        int before;  // hits-to-fall before the rest
        int after;
    };
    const Case cases[] = {
        {100.0f, 0, 3}, {90.5f, 1, 3}, {90.0f, 3, 2}, {70.5f, 0, 2},
        {70.0f, 3, 1},  {50.0f, 2, 1}, {49.0f, 2, 2}, {20.0f, 0, 0},
    };
    for (const Case& c : cases) {
        tPlayerGameStats& s = m->G(AWAY, 20);
        s.fFatiguePercent = c.fatigue;
        s.nHitsToFall = static_cast<uint8_t>(c.before);
        // A rest of no time re-derives without changing the fatigue.
        m->game->UpdateFatigue(AWAY, 0.0f);
        EXPECT_EQ(s.nHitsToFall, c.after) << c.fatigue;
    }
}

TEST_F(MatchTest, AFreshPlayerFallsAtTheThirdStrongHit)
{
    m->game->ResetFatigue(AWAY);
    EXPECT_FALSE(m->game->WillHitFatigue(AWAY, 7, 2));  // weak hits never count
    EXPECT_FALSE(m->game->WillHitFatigue(AWAY, 7, 0));
    EXPECT_FALSE(m->game->WillHitFatigue(AWAY, 7, -5));
    EXPECT_EQ(m->game->GetHitsToFullFatigue(AWAY, 7), 6);
    EXPECT_FALSE(m->game->WillHitFatigue(AWAY, 7, 3));
    EXPECT_FALSE(m->game->WillHitFatigue(AWAY, 7, 10));
    EXPECT_EQ(m->game->GetHitsToFullFatigue(AWAY, 7), 4);
    EXPECT_TRUE(m->game->WillHitFatigue(AWAY, 7, 6));
    EXPECT_EQ(m->G(AWAY, 7).nHitsToFall, 0);
    // Until he rests, every further strong hit fells him again; the counter
    // does not wrap round to a fresh player's.
    EXPECT_TRUE(m->game->WillHitFatigue(AWAY, 7, 3));
    EXPECT_EQ(m->G(AWAY, 7).nHitsToFall, 0);
    EXPECT_FALSE(m->game->WillHitFatigue(AWAY, 7, 2));
    // Others are untouched.
    EXPECT_EQ(m->G(AWAY, 8).nHitsToFall, 3);
    EXPECT_EQ(m->G(HOME, 7).nHitsToFall, 0);
}

TEST_F(MatchTest, HitsToFullFatigueAddTheLevelsStillAhead)
{
    struct Case {
        float fatigue;
        int hits;
        int full;
    };
    const Case cases[] = {{95.0f, 3, 6}, {90.0f, 2, 3}, {75.0f, 2, 3}, {70.0f, 1, 1}, {55.0f, 1, 1}, {95.0f, 0, 3}};
    for (const Case& c : cases) {
        m->G(HOME, 12).fFatiguePercent = c.fatigue;
        m->G(HOME, 12).nHitsToFall = static_cast<uint8_t>(c.hits);
        EXPECT_EQ(m->game->GetHitsToFullFatigue(HOME, 12), c.full) << c.fatigue << " " << c.hits;
    }
}

TEST_F(MatchTest, FatigueIgnoresSlotsAndSidesThatDoNotExist)
{
    m->game->ResetFatigue(HOME);
    EXPECT_FALSE(m->game->WillHitFatigue(HOME, 23, 10));
    EXPECT_FALSE(m->game->WillHitFatigue(eNO_SIDES, 3, 10));
    EXPECT_EQ(m->game->GetHitsToFullFatigue(HOME, 400), 0);
    m->game->UpdateFatigue(eNO_SIDES, 1.0f);
    m->game->ResetFatigue(eSIDES_TOTAL);
    EXPECT_EQ(m->G(HOME, 3).nHitsToFall, 3);
}

}  // namespace
