// Hits near the boards on the real rink: into them, over them where the
// arena has glass to go over, never along the benches; where the player is
// put and which way he faces; and the glass breaking as he goes over.
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/ai/skater.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/fe/FEManager.h"
#include "psx2/src/stadium/Stadium.h"
#include "tests/Global/ai/hit_fixture.h"

namespace aitest {
namespace {

// Arenas of the table: a league arena with boards and glass, the park
// without, and an index past the table's end.
constexpr unsigned kLeagueArena = 0;
constexpr unsigned kParkArena = 81;
constexpr unsigned kNoSuchArena = 1000;

// 0.8 m from the boards by the game's measure: the body's half-metre sphere
// from the side boards at +x.
constexpr float kNearBoardsX = RINK_HALF_WIDTH - 0.5f - 0.8f;

class Boards : public HitTest {
protected:
    // The victim near the +x side boards at y, facing `body`; the hitter
    // comes from the rink side, `off` away from straight across.
    void Place(tSkater& victim, tSkater& hitter, float x, float y, unsigned short body, int off = 0)
    {
        Stand(victim, x, y, body);
        const float a = (32768.0f + static_cast<float>(off)) * 3.14159265f / 32768.0f;
        const float side = x > 0.0f ? 1.0f : -1.0f;
        Stand(hitter, x + side * 1.5f * std::cos(a), y + 1.5f * std::sin(a), 0);
        Forget();
    }
};

TEST(ArenaFlags, OnlyArenasWithGlassAndInsideTheTableLetAPlayerOver)
{
    EXPECT_TRUE(ArenaAllowsOverBoards(kLeagueArena));
    EXPECT_FALSE(ArenaAllowsOverBoards(kParkArena));
    EXPECT_FALSE(ArenaAllowsOverBoards(NUM_STADIUMS));
    EXPECT_FALSE(ArenaAllowsOverBoards(kNoSuchArena));
    EXPECT_FALSE(ArenaAllowsOverBoards(0xFFFFFFFFu));
}

TEST_F(Boards, BackToTheBoardsIntoOrOverThem)
{
    struct Case {
        unsigned arena;
        float intensity;
        float y;
        bool into, over;
    } cases[] = {
        {kLeagueArena, 1450.0f, 10.0f, true, true},
        {kLeagueArena, 1449.0f, 10.0f, true, false},
        {kLeagueArena, 1100.0f, 10.0f, true, false},
        {kLeagueArena, 1099.0f, 10.0f, false, false},
        {kParkArena, 1450.0f, 10.0f, true, false},
        {kNoSuchArena, 2500.0f, 10.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "arena " << c.arena << " at " << c.intensity);
        pFEManager->SetArenaIndex(c.arena);
        tSkater& victim = skater(0, 0);
        tSkater& hitter = skater(1, 0);
        // Facing the rink, the boards at his back.
        Place(victim, hitter, kNearBoardsX, c.y, 0x8000);
        ASSERT_NEAR(BoardDistance(victim), 0.8f, 1e-4f);
        victim.bCanCollideWithBoards = 1;
        victim.m_pHitClock->Stop();
        victim.SetVelocity(bVector3(-3.0f, 1.0f, 0.0f));
        victim.InitiateKnockedDown(&hitter, c.intensity, Towards(victim, hitter));
        Deliver();
        const Posted* e = Last(c.into || c.intensity >= 1100.0f ? ET_HIT_SUCCEEDED : ET_HIT_CAUSED_STUMBLE);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->subType, c.into ? 1 : 0);
        EXPECT_EQ(e->subType2, c.over ? 1 : 0);
        if (!c.into) {
            EXPECT_EQ(Playing(victim), ANM_STUMBLE_FROM_F);
            continue;
        }
        EXPECT_EQ(Playing(victim), c.over ? ANM_HIT_OVER_BOARDS_FRONT : ANM_HIT_BOARDS_BACK);
        EXPECT_EQ(victim.m_nActionSubState, c.over ? HIT_OVER_BOARDS : HIT_BOARDS);
        EXPECT_EQ(victim.bCanCollideWithBoards, c.over ? 0 : 1);
        EXPECT_EQ(ClockRunning(victim.m_pHitClock), c.over);
        // Against the boards, facing the rink, still.
        EXPECT_NEAR(BoardDistance(victim), 0.32f, 1e-3f);
        EXPECT_NEAR(victim.Current().a.v4Position.y, c.y, 1e-4f);
        EXPECT_EQ(victim.m_aDesiredBodyDirection, 0x8000);
        EXPECT_EQ(victim.m_aDesiredDirection, 0x8000);
        EXPECT_FLOAT_EQ(victim.Current().fSpeed, 0.0f);
        EXPECT_FLOAT_EQ(victim.rOneOverMass, 1.0f / gOverBoardsMass);
        EXPECT_FLOAT_EQ(victim.m_fSlideToDestTime, 0.15f);
        EXPECT_NEAR(victim.m_vDesiredXY.x, RINK_HALF_WIDTH - 0.5f - 0.32f, 1e-3f);
    }
    pFEManager->SetArenaIndex(kLeagueArena);
}

TEST_F(Boards, FacingTheBoardsHeIsTurnedToThem)
{
    tSkater& victim = skater(0, 0);
    tSkater& hitter = skater(1, 0);
    pFEManager->SetArenaIndex(kLeagueArena);
    // He faces the boards; the hit comes from behind him, off the rink.
    Place(victim, hitter, kNearBoardsX, 10.0f, 0);
    victim.InitiateKnockedDown(&hitter, 1100.0f, Towards(victim, hitter));
    EXPECT_EQ(Playing(victim), ANM_HIT_BOARDS_FRONT);
    EXPECT_EQ(victim.m_aDesiredBodyDirection, 0);
    Place(victim, hitter, kNearBoardsX, 10.0f, 0);
    victim.InitiateKnockedDown(&hitter, 1450.0f, Towards(victim, hitter));
    EXPECT_EQ(Playing(victim), ANM_HIT_OVER_BOARDS_BACK);
    EXPECT_EQ(victim.m_aDesiredBodyDirection, 0);
}

TEST_F(Boards, NobodyGoesOverBesideTheBenches)
{
    pFEManager->SetArenaIndex(kLeagueArena);
    struct Case {
        float x, y;
        bool over;
    } cases[] = {
        // The benches' stretch of the -x boards.
        {-kNearBoardsX, 4.25f, false},
        {-kNearBoardsX, -4.25f, false},
        {-kNearBoardsX, 0.0f, false},
        {-kNearBoardsX, 4.3f, true},
        // The same stretch of the far boards has no benches.
        {kNearBoardsX, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        tSkater& victim = skater(0, 0);
        tSkater& hitter = skater(1, 0);
        Place(victim, hitter, c.x, c.y, c.x > 0.0f ? 0x8000 : 0);
        victim.InitiateKnockedDown(&hitter, 1450.0f, Towards(victim, hitter));
        EXPECT_EQ(victim.m_nActionSubState, c.over ? HIT_OVER_BOARDS : HIT_BOARDS);
    }
}

TEST_F(Boards, OnlyAHitFromTheRinkSideCloseToTheBoards)
{
    struct Case {
        float x;
        int off;      // the hitter's angle away from the board normal
        bool into;
    } cases[] = {
        {kNearBoardsX, 0, true},
        {kNearBoardsX, 8000, true},
        {kNearBoardsX, -8000, true},
        {kNearBoardsX, 10000, false},
        // A metre and a bit from the boards.
        {RINK_HALF_WIDTH - 0.5f - 1.05f, 0, false},
        // Open ice.
        {2.0f, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " off " << c.off);
        tSkater& victim = skater(0, 0);
        tSkater& hitter = skater(1, 0);
        Place(victim, hitter, c.x, 10.0f, 0x8000, c.off);
        unsigned short normal = 1;
        float distance = 0.0f;
        const bool into = victim.IsHitIntoBoards(&normal, &distance, Towards(victim, hitter));
        EXPECT_EQ(into, c.into);
        if (c.x == 2.0f) {
            // Open ice: no distance worth a board and the angle left alone.
            EXPECT_FLOAT_EQ(distance, 99.9f);
            EXPECT_EQ(normal, 1);
        } else {
            EXPECT_EQ(normal, 0x8000);
        }
    }
}

TEST_F(Boards, OverTheBoardsTheGlassBreaksOnce)
{
    pFEManager->SetArenaIndex(kLeagueArena);
    tSkater& victim = skater(0, 0);
    tSkater& hitter = skater(1, 0);
    Place(victim, hitter, kNearBoardsX, 10.0f, 0x8000);
    victim.InitiateKnockedDown(&hitter, 1450.0f, Towards(victim, hitter));
    ASSERT_EQ(victim.m_nActionSubState, HIT_OVER_BOARDS);
    Forget();
    scene->Run(30);
    EXPECT_EQ(Count(ET_BREAK_GLASS), 1);
    const Posted* glass = Last(ET_BREAK_GLASS);
    ASSERT_NE(glass, nullptr);
    // At his head, by the boards he went over.
    EXPECT_GT(glass->at.x, kNearBoardsX);
    EXPECT_LE(glass->at.x, RINK_HALF_WIDTH);
    EXPECT_NEAR(glass->at.y, 10.0f, 1.0f);
}

TEST_F(Boards, OverTheBoardsAndBackOntoTheIce)
{
    pFEManager->SetArenaIndex(kLeagueArena);
    for (unsigned short body : {0x0000, 0x8000}) {
        SCOPED_TRACE(body);
        tSkater& victim = skater(0, 0);
        tSkater& hitter = skater(1, 0);
        Place(victim, hitter, kNearBoardsX, 10.0f, body);
        victim.InitiateKnockedDown(&hitter, 1450.0f, Towards(victim, hitter));
        ASSERT_EQ(victim.m_nActionSubState, HIT_OVER_BOARDS);
        // Keep the hitter out of his way.
        Stand(hitter, 0.0f, -5.0f, 0x4000);
        int frames = 0;
        while (victim.m_eCurrentAction == A_FALLDOWN && frames < 600) {
            scene->Frame();
            ++frames;
            // His skates stay on the ice side of the boards.
            EXPECT_LT(victim.Current().a.v4Position.x, RINK_HALF_WIDTH);
            // As heavy as the boards while he is over them.
            if (victim.m_eCurrentAction == A_FALLDOWN) {
                EXPECT_FLOAT_EQ(victim.rOneOverMass, 1.0f / gOverBoardsMass);
            }
        }
        ASSERT_NE(victim.m_eCurrentAction, A_FALLDOWN);
        EXPECT_EQ(victim.bCanCollideWithBoards, 1);
        // On the ice, on the rink side of the boards.
        EXPECT_LT(victim.Current().a.v4Position.x, RINK_HALF_WIDTH - 0.2f);
        EXPECT_GT(victim.Current().a.v4Position.x, 0.0f);
        scene->Frame();
        EXPECT_LT(victim.rOneOverMass, 1.0f / 50.0f);
        EXPECT_GT(victim.rOneOverMass, 1.0f / 200.0f);
    }
}

}  // namespace
}  // namespace aitest
