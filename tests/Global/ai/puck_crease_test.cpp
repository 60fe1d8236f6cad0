// Two questions asked of the puck about goalies: whether a goalie holding it
// has frozen it, and whether its path runs between a net's posts.
#include <gtest/gtest.h>

#include "Global/src/ai/net.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bMath.h"
#include "tests/Global/ai/SceneFixture.h"

namespace {

using aitest::Scene;
using aitest::SceneFixture;

class PuckCreaseTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Build(2);
        savedClock = tGame::pGameClock;
    }
    void TearDown() override
    {
        tGame::pGameClock = savedClock;
        SceneFixture::TearDown();
    }
    tGameClock* savedClock = nullptr;
};

TEST_F(PuckCreaseTest, APathRunsThroughTheCreaseOnlyStrictlyBetweenThePosts)
{
    tPuck& puck = *scene->puck;
    struct Case {
        float x, y;
        bool positiveNet;
        unsigned short direction;
        bool through;
    } cases[] = {
        {0.0f, 10.0f, true, 0x4000, true},    // straight at the +y goal
        {0.0f, 10.0f, true, 0x4400, false},   // just wide
        {0.0f, 10.0f, true, 0xC000, false},   // the other way
        {0.0f, -10.0f, false, 0xC000, true},  // straight at the -y goal
        {0.0f, -10.0f, false, 0x4000, false},
        {5.0f, 20.0f, true, 0x0000, false},   // across the ice in front
        {-3.0f, 15.0f, true, 0x3300, true},   // from the left at the middle of the mouth
        {-3.0f, 15.0f, true, 0x3700, false},  // from the left, past the far post
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from (" << c.x << ", " << c.y << ") dir " << c.direction);
        puck.Teleport(bVector3(c.x, c.y, 0.0f));
        tNet* net = c.positiveNet ? pPositiveNet : pNegativeNet;
        EXPECT_EQ(puck.IsOnPathThroughCrease(net, c.direction), c.through);
    }

    // Aimed exactly at a post is not between them.
    puck.Teleport(bVector3(0.0f, 10.0f, 0.0f));
    const float goal = pPositiveNet->m_fGoalLine;
    const unsigned short atPost = bATan(0.879f * pPositiveNet->nWhichEndOfIce, goal - 10.0f);
    EXPECT_FALSE(puck.IsOnPathThroughCrease(pPositiveNet, atPost));
    EXPECT_TRUE(puck.IsOnPathThroughCrease(pPositiveNet, static_cast<unsigned short>(atPost + 8)) !=
                puck.IsOnPathThroughCrease(pPositiveNet, static_cast<unsigned short>(atPost - 8)));
    EXPECT_FALSE(puck.IsOnPathThroughCrease(nullptr, 0x4000));
}

TEST_F(PuckCreaseTest, AGoalieFreezesThePuckByCreaseSmotherTimeAndPressure)
{
    tPuck& puck = *scene->puck;
    tGoalie& goalie = *scene->goalies[0];  // at the -y goal
    tSkater& opponent = *scene->skaters[1][0];
    tGameClock clock(0.0f, 1200.0f, 1.0f, nTS_INGAME, nullptr, false);

    struct Case {
        const char* what;
        bool outOfCrease;
        bool smothering;
        float actionTemp;
        float held;
        float periodClock;  // < 0: no period clock
        float opponentDistance;
        bool frozen;
    } cases[] = {
        {"in the crease over 5 s", false, false, 0.0f, 5.1f, -1.0f, 30.0f, true},
        {"in the crease 5 s", false, false, 0.0f, 5.0f, -1.0f, 30.0f, false},
        {"smothered and held 0.6 s", true, true, 1.0f, 0.6f, -1.0f, 30.0f, true},
        {"smothering, not down, 0.6 s", true, true, 0.5f, 0.6f, -1.0f, 30.0f, false},
        {"smothering 2.8 s", true, true, 0.5f, 2.8f, -1.0f, 30.0f, true},
        {"out of the crease", true, false, 0.0f, 10.0f, 10.0f, 1.0f, false},
        {"pressed, early in the window", false, false, 0.0f, 2.0f, 30.0f, 1.0f, true},
        {"pressed, held only 1.5 s", false, false, 0.0f, 1.5f, 30.0f, 1.0f, false},
        {"nobody near", false, false, 0.0f, 2.0f, 30.0f, 30.0f, false},
        {"pressed, past the window", false, false, 0.0f, 2.0f, 61.0f, 1.0f, false},
    };
    const bVector4 at = goalie.Current().a.v4Position;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene::Place(opponent, at.x, at.y + c.opponentDistance, 0xC000, ANM_STAND);
        scene->Frame();  // the position table measures afresh each cycle
        goalie.m_bIsOutofCrease = c.outOfCrease;
        goalie.m_eCurrentStateMachine = c.smothering ? SM_SMOTHER : SM_NONE;
        goalie.m_fActionTemp = c.actionTemp;
        goalie.m_fLastPCalc = -1.0f;  // stale: asked afresh
        clock.counter = c.periodClock;
        tGame::pGameClock = c.periodClock < 0.0f ? nullptr : &clock;
        puck.pOwner = &goalie;
        puck.m_pPossessionClock->counter = c.held;
        EXPECT_EQ(puck.IsSmothered(), c.frozen);
        puck.pOwner = nullptr;
    }

    EXPECT_FALSE(puck.IsSmothered());  // nobody holds it
    puck.pOwner = scene->skaters[0][0];
    puck.m_pPossessionClock->counter = 9.0f;
    EXPECT_FALSE(puck.IsSmothered());  // a skater never freezes it
    puck.pOwner = nullptr;
}

}  // namespace
