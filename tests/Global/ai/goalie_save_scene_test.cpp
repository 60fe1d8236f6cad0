// Saves through the real frame: a computer goalie in his crease logic meets
// wrist shots from 10 m with the save he chose at their release, started
// after its wait, and stops, catches or lets them rebound; an exhausted
// goalie is beaten more often than a fresh one; the same shots with the same
// seed end the same way on every run. A hard slap shot in the tenth shot of
// a possession knocks a standing goalie onto his seat.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Global/src/ai/PlayEngine.h"
#include "Global/src/animation/Animation.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "tests/Global/ai/shot_fixture.h"

namespace {

using shottest::kDown;
using shottest::kNetBodyY;
using shottest::kUp;
using shottest::ShotFixture;

// What became of one shot.
enum Outcome { kGoal, kCaught, kStopped, kMissed };

const char* Name(Outcome o)
{
    switch (o) {
    case kGoal:
        return "goal";
    case kCaught:
        return "caught";
    case kStopped:
        return "stopped";
    default:
        return "missed";
    }
}

class GoalieSaveSceneTest : public ShotFixture {
protected:
    shottest::GoalsAllowed goals;

    // The home centre with the puck `out` metres in front of the away goal,
    // across at x, the away goalie in his crease logic, the play live.
    tSkater& Shooter(float x, float out, unsigned seed, float freshness)
    {
        Ice(2, seed);
        tSkater& me = Home();
        Put(me, x, kGoalLine() - out, kUp);
        Carry(me);
        tGoalie& g = AwayGoalie();
        Put(g, 0.0f, 22.6f, kDown);
        g.m_vDesiredXY = bVector2(0.0f, 22.6f);
        g.m_fFatigueMeter = freshness;
        g.m_eCurrentDesire = D_GOALIE_LOGIC;
        tGame::pGameClock->Start();
        Settle();
        return me;
    }
    static float kGoalLine() { return 23.831f; }

    // A wrist shot and what became of it; the save the goalie chose at the
    // release and whether he started it before the puck reached him.
    struct Shot {
        Outcome outcome = kMissed;
        bool chosenAtRelease = false;
        bool started = false;
        bool contact = false;
    };
    Shot Take(tSkater& me)
    {
        tGoalie& g = AwayGoalie();
        me.InitiateWristShot();
        Shot shot;
        for (int i = 0; i < 120 && me.HasPuck(); ++i)
            scene->Frame();
        shot.chosenAtRelease = g.m_pCurrentSaveInfo != nullptr || g.m_eCurrentAction == A_THROWSAVE;
        const int hitsBefore = Heard(ET_PUCKHITPLAYER);
        for (int i = 0; i < 90; ++i) {
            scene->Frame();
            shot.started = shot.started || g.m_eCurrentAction == A_THROWSAVE;
            if (Heard(ET_GOAL) > 0 || g.HasPuck())
                break;
        }
        shot.contact = Heard(ET_PUCKHITPLAYER) > hitsBefore || Heard(ET_GOALIE_SAVE) > 0;
        if (Heard(ET_GOAL) > 0)
            shot.outcome = kGoal;
        else if (Heard(ET_GOALIE_SAVE) > 0 && g.HasPuck())
            shot.outcome = kCaught;
        else if (shot.contact)
            shot.outcome = kStopped;
        return shot;
    }

    // Shots from fixed spots, each in a fresh scene with its own seed.
    std::vector<Outcome> Series(float freshness)
    {
        std::vector<Outcome> outcomes;
        const float spots[][2] = {{0.0f, 10.0f}, {-2.0f, 10.0f}, {2.0f, 10.0f}, {-4.0f, 9.0f}, {4.0f, 9.0f}};
        unsigned seed = 11;
        for (const auto& spot : spots) {
            for (int k = 0; k < 2; ++k) {
                tSkater& me = Shooter(spot[0], spot[1], seed, freshness);
                outcomes.push_back(Take(me).outcome);
                seed = seed * 2654435761u + 7u;
            }
        }
        return outcomes;
    }

};

std::string Describe(const std::vector<Outcome>& v)
{
    std::string s;
    for (Outcome o : v)
        s += std::string(Name(o)) + " ";
    return s;
}

TEST_F(GoalieSaveSceneTest, AWristShotFromTenMetresMeetsTheSaveChosenAtItsRelease)
{
    tSkater& me = Shooter(0.5f, 10.0f, 3, 100.0f);
    const Shot shot = Take(me);
    SCOPED_TRACE(Name(shot.outcome));
    EXPECT_TRUE(shot.chosenAtRelease);
    EXPECT_TRUE(shot.started);
    // A fresh goalie squared up to a shot from the slot gets something on it.
    EXPECT_NE(shot.outcome, kMissed);
    EXPECT_TRUE(shot.contact || shot.outcome == kGoal);
}

TEST_F(GoalieSaveSceneTest, TheSameShotsWithTheSameSeedEndTheSameWay)
{
    const std::vector<Outcome> first = Series(100.0f);
    const std::vector<Outcome> second = Series(100.0f);
    EXPECT_EQ(Describe(first), Describe(second));
    int saves = 0;
    for (Outcome o : first)
        saves += o == kCaught || o == kStopped;
    EXPECT_GT(saves, 0) << Describe(first);
}

TEST_F(GoalieSaveSceneTest, TheSameShotGivesAnExhaustedGoalieTheBetterChanceToBeBeaten)
{
    // The first spot from which a shot counts against him at all.
    const float spots[][2] = {{0.0f, 6.0f}, {-1.0f, 10.0f}, {1.5f, 8.0f}, {-3.0f, 7.0f}, {3.0f, 5.0f}};
    int found = 0;
    for (const auto& spot : spots) {
        float chance[2] = {};
        for (int k = 0; k < 2; ++k) {
            tSkater& me = Shooter(spot[0], spot[1], 21, k == 0 ? 100.0f : 0.0f);
            Take(me);
            chance[k] = pPuck->m_fLastShotScoringChancePct;
        }
        if (chance[0] <= 0.0f)
            continue;
        ++found;
        // Spent, his strength is the floor of 30 against nearly 100 fresh
        // (the shot has already cost him a quarter of its bonus).
        EXPECT_GT(chance[1] / chance[0], 3.0f) << spot[0] << " " << spot[1];
        EXPECT_LE(chance[1] / chance[0], 100.0f / 30.0f + 1e-3f) << spot[0] << " " << spot[1];
    }
    EXPECT_GT(found, 0);
}

TEST_F(GoalieSaveSceneTest, TheShotFliesAtHisSavePointOrAtTheGoalTargetAsTheRollSays)
{
    // Every shot he reads leaves aimed at one of the two: where his save
    // meets it (roll 0) or where the shooter wanted it (roll 100).
    const float spots[][2] = {{0.0f, 10.0f}, {-2.0f, 10.0f}, {2.0f, 10.0f}, {-4.0f, 9.0f}, {4.0f, 9.0f}};
    unsigned seed = 5;
    int read = 0;
    for (const auto& spot : spots) {
        for (float freshness : {100.0f, 0.0f}) {
            SCOPED_TRACE(::testing::Message() << spot[0] << " " << freshness);
            tSkater& me = Shooter(spot[0], spot[1], seed, freshness);
            me.InitiateWristShot();
            for (int i = 0; i < 120 && me.HasPuck(); ++i)
                scene->Frame();
            seed = seed * 2654435761u + 7u;
            if (AwayGoalie().m_pCurrentSaveInfo == nullptr && AwayGoalie().m_eCurrentAction != A_THROWSAVE)
                continue;
            ++read;
            const bVector3& aim = gDebugGoalieShotTarget;
            const bVector3& save = tSaveAnimData::vShootAtLocation;
            const bVector3& goal = g_v3BestShotTarget;
            const auto same = [](const bVector3& a, const bVector3& b) {
                return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
            };
            EXPECT_TRUE(same(aim, save) || same(aim, goal))
                << aim.x << " " << aim.z << " save " << save.x << " " << save.z << " goal " << goal.x << " " << goal.z;
        }
    }
    EXPECT_GT(read, 5);
}

TEST_F(GoalieSaveSceneTest, TheTenthShotOfAPossessionAtFullPowerKnocksHimOver)
{
    for (int shots : {10, 0}) {
        SCOPED_TRACE(shots);
        Ice(2, 5);
        tGoalie& g = AwayGoalie();
        Put(g, 0.0f, 23.85f, kDown);
        tGame::pGameClock->Start();
        scene->teams[0].m_nNumShotsThisPossession = shots;
        Settle();
        scene->Frame();
        // Set in a standing save on his goal line, a slap shot faster than
        // any the game lets fly comes straight at his chest.
        Put(g, 0.0f, 23.85f, kDown);
        g.m_vDesiredXY = bVector2(0.0f, 23.85f);
        Settle();
        g.m_pCurrentSaveInfo = tGoalie::GetSaveAnimData(eReady, eMiddleHigh);
        g.InitiateSave();
        const bVector3 chest = g.GetJointCentre(eBJI_Spine1);
        PuckAt(chest.x, chest.y - 3.0f, chest.z);
        pPuck->m_eReleaseType = RT_SLAPSHOT;
        pPuck->m_fLastShotSpeed = 45.0f;
        pPuck->m_pShotClock->Reset(0.0f, 3.0f, 1.0f);
        pPuck->m_pShotClock->Start();
        pPuck->Shoot(bVector3(0.0f, 45.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
        const int hits = Heard(ET_PUCKHITPLAYER);
        bool down = false;
        for (int i = 0; i < 20 && !down; ++i) {
            scene->Frame();
            down = g.m_eCurrentAction == A_FALLDOWN;
        }
        ASSERT_GT(Heard(ET_PUCKHITPLAYER), hits) << "the puck met him";
        EXPECT_EQ(down, shots == 10);
        if (down) {
            EXPECT_EQ(g.m_eCurrentStateMachine, SM_ONASS_MOVEMENT);
        }
    }
}

// ---------------------------------------------------------------------------
// Playing the puck.

class GoaliePlaysThePuckTest : public ShotFixture {
protected:
    // The away goalie in his crease, a loose puck behind his net, his side's
    // play letting him go for it, a team-mate up the ice.
    tGoalie& BehindTheNet(unsigned seed, float freshness)
    {
        Ice(2, seed);
        db->GetGameSettings()->skillLevel = 2;
        tGoalie& g = AwayGoalie();
        Put(g, 0.0f, 22.6f, kDown);
        g.m_vDesiredXY = bVector2(0.0f, 22.6f);
        g.m_fFatigueMeter = freshness;
        Put(Away(0), -6.0f, 14.0f, kDown);
        PuckAt(2.5f, 26.0f);
        play.eType = 0x41;
        scene->teams[1].m_pCurrentPlay = &play;
        g.m_eCurrentDesire = D_GET_PUCK | D_GOALIE_LOGIC;
        tGame::pGameClock->Start();
        Settle();
        return g;
    }
    bool RunUntil(const std::function<bool()>& done, int limit)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            scene->Frame();
        }
        return done();
    }
    tPlay play;
};

TEST_F(GoaliePlaysThePuckTest, HeFetchesALoosePuckBehindHisNetPassesItUpAndComesBack)
{
    tGoalie& g = BehindTheNet(3, 100.0f);
    bool left = false;
    ASSERT_TRUE(RunUntil([&] {
        left = left || g.m_bIsOutofCrease;
        return g.HasPuck();
    }, 400));
    // His he holds; going for it is over.
    scene->Run(30);
    EXPECT_TRUE(g.HasPuck());
    EXPECT_EQ(g.m_eCurrentDesire & D_GET_PUCK, 0);

    g.m_pPassTarget = &Away(0);
    ASSERT_TRUE(g.StartCompPass(false, false, false));
    EXPECT_EQ(g.m_eCurrentAction, A_PASSING);
    ASSERT_TRUE(RunUntil([&] { return Heard(ET_PASSRELEASED) > 0; }, 60));
    const Posted* pass = Last(ET_PASSRELEASED);
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->team, 1);

    // The puck gone, the decision script hands him back to his crease logic.
    g.m_eCurrentDesire = D_GOALIE_LOGIC;
    // Back to his crease: within 2.35 m of his net and a metre of his spot.
    const bool back = RunUntil([&] {
        return (g.m_eCurrentDesire & D_OUT_OF_CREASE) == 0 && !g.m_bIsOutofCrease &&
               pPositiveNet->IsPersonInFrontOfNet(&g, 2.35f, gGInFrontOfNetAngle) && g.NearPoint(g.m_vDesiredXY, 1.0f);
    }, 600);
    EXPECT_TRUE(back);
    EXPECT_FALSE(g.HasPuck());
}

TEST_F(GoaliePlaysThePuckTest, TiredWithThePuckHeCoversItUntilTheWhistle)
{
    tGoalie& g = BehindTheNet(3, 30.0f);
    ASSERT_TRUE(RunUntil([&] { return g.HasPuck(); }, 400));
    ASSERT_TRUE(RunUntil([&] { return g.m_eCurrentStateMachine == SM_SMOTHER; }, 120));
    EXPECT_TRUE(RunUntil([&] { return pPuck->IsSmothered(); }, 300));
    EXPECT_TRUE(g.HasPuck());
}

TEST_F(GoaliePlaysThePuckTest, WithoutThePlaysLeaveHeStaysHome)
{
    tGoalie& g = BehindTheNet(3, 100.0f);
    play.eType = 0x01;
    bool left = false;
    for (int i = 0; i < 120; ++i) {
        scene->Frame();
        left = left || g.m_bIsOutofCrease;
    }
    EXPECT_FALSE(g.HasPuck());
    EXPECT_FALSE(left);
    EXPECT_EQ(g.m_eCurrentDesire & D_GET_PUCK, 0);
}

// ---------------------------------------------------------------------------
// The wait before a save.

TEST_F(GoalieSaveSceneTest, ASaveWhoseWaitIsUpStartsAtOnceOtherwiseAfterItsWait)
{
    struct Case {
        const char* what;
        float shotSpeed;   // the speed the save is timed for
        bool atOnce;
    };
    const Case cases[] = {
        {"a shot too fast to wait for", 400.0f, true},
        {"a slow shot from ten metres", 8.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ice(2, 9);
        tGoalie& g = AwayGoalie();
        Put(g, 0.0f, 22.6f, kDown);
        tGame::pGameClock->Start();
        Settle();
        scene->Frame();
        PuckAt(0.3f, 12.6f);
        pPuck->SetVelocityVector(bVector3(0.0f, c.shotSpeed > 50.0f ? 0.0f : c.shotSpeed, 0.0f));
        pPuck->m_nCollidedSinceRelease = 0;
        g.m_pCurrentSaveInfo = tGoalie::GetSaveAnimData(eReady, eMiddleHigh);
        tSaveAnimData::fShotSpeed = c.shotSpeed;
        tSaveAnimData::nSaveZone = eMiddleHigh;
        const float wait = g.CalculateSaveTimeAndPosition(true, true);
        g.m_eCurrentDesire = D_SAVE_PUCK | D_GOALIE_LOGIC;
        g.dSavePuck();
        EXPECT_EQ(g.m_eCurrentAction == A_THROWSAVE, c.atOnce) << wait;
        if (c.atOnce) {
            EXPECT_LE(wait, gGMinSaveDelayTime);
            EXPECT_FALSE(ClockRunning(g.m_pSaveDelayClock));
            continue;
        }
        ASSERT_GT(wait, 0.5f);
        EXPECT_TRUE(ClockRunning(g.m_pSaveDelayClock));
        EXPECT_NEAR(g.m_pSaveDelayClock->counter, wait, 1e-4f);
        // The puck sliding in at the speed the save is timed for, he waits
        // out the clock and then starts the save before it reaches him.
        int frames = 0;
        while (g.m_eCurrentAction != A_THROWSAVE && frames < 240) {
            scene->Frame();
            ++frames;
        }
        EXPECT_EQ(g.m_eCurrentAction, A_THROWSAVE);
        // Not before the wait is out (the puck slows on the ice, so the wait
        // is worked out again then and may run on a little).
        EXPECT_GE(static_cast<float>(frames) * aitest::Scene::FRAME, wait - aitest::Scene::FRAME);
        EXPECT_LT(pPuck->Current().v4Position.y, g.Current().a.v4Position.y - 1.0f);
    }
}

}  // namespace
