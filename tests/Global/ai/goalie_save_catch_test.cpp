// A shot meeting the goalie during a save: the catching sphere catches or
// lets the puck rebound by the catch test (the handler's weight of the puck's
// speed, his freshness, his rebound rating, the distance of the shot), any
// other sphere leaves the puck to the physics; and what shots cost him: the
// share taken at the release and at the save, the scoring roll and where it
// sends the shot.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Global/src/ai/net.h"
#include "Global/src/db/DBGame.h"
#include "tests/Global/ai/ControlFixture.h"

namespace {

using namespace aitest;

typedef bool (tPlayer::*Handler)(const tCollisionContact*, float&);

// The away goalie, a computer, in a save in front of the goal at +y.
class GoalieCatchTest : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        g = goalies[1];
        Place(*g, 0.0f, 22.5f);
        game.GetGameSettings()->advanced.g_rebounds = 1.0f;
        record = {SM_SAVE_READY, eReady, 3, eBJI_Puck, 8.0f, &tPlayer::BipedPuckGoalieGloveSaveCallback};
        puck->Teleport(bVector3(0.0f, 21.0f, 0.5f));
    }

    // The puck reaching the sphere `sphere` of the goalie in a save, with
    // the stream at `seed`; true when he caught it (ET_GOALIE_SAVE).
    bool Meet(Handler handler, int sphere, unsigned seed, bool* handled = nullptr)
    {
        if (puck->pOwner != nullptr)
            puck->ClearOwner(RT_KNOCKEDLOOSE);
        g->m_eCurrentAction = A_THROWSAVE;
        g->m_pCurrentSaveInfo = &record;
        g->fpBipedPuckResolveCallback = handler;
        g->m_fFatigueMeter = freshness;
        rosters[1][2].shooting[0] = static_cast<uint8_t>(rating);
        puck->m_fLastShotDistanceFromNet = distance;
        puck->Current().rSpeed = speed;
        puck->m_eReleaseType = release;
        g_unGameRandomSeed = seed;
        tCollisionContact c;
        c.nFeatureIndex1 = static_cast<unsigned>(sphere);
        float impulse = 0.0f;
        const bool took = (g->*handler)(&c, impulse);
        if (handled != nullptr)
            *handled = took;
        last = Deliver();
        return Count(last, ET_GOALIE_SAVE) == 1;
    }
    int CatchSphere() const { return g->nNumBodyCollisionSpheres + g->nNumStickCollisionSpheres; }
    // The seeds of `n` shots that he catches. The stream hands out its seed
    // first, so the seeds are spread over its whole range.
    static unsigned Seed(int i) { return 0x9E3779B9u * static_cast<unsigned>(i + 1) % 0x7FFFFFFFu; }
    std::vector<unsigned> Catches(Handler handler, int n = 200)
    {
        std::vector<unsigned> caught;
        for (int i = 0; i < n; ++i)
            if (Meet(handler, CatchSphere(), Seed(i)))
                caught.push_back(Seed(i));
        return caught;
    }

    tGoalie* g = nullptr;
    tSaveAnimData record{};
    float freshness = 100.0f;
    int rating = 40;
    float distance = 10.0f;
    float speed = 20.0f;
    tReleaseType release = RT_WRISTSHOT;
    std::vector<Heard> last;
};

bool Contains(const std::vector<unsigned>& big, const std::vector<unsigned>& small)
{
    for (unsigned s : small) {
        bool found = false;
        for (unsigned b : big)
            found = found || b == s;
        if (!found)
            return false;
    }
    return true;
}

TEST_F(GoalieCatchTest, TheGloveWeighsThePucksSpeedHalfAsMuchAsStickAndBlockerAndThePadMore)
{
    // The same draws for every handler: whatever the stick catches, the
    // glove catches too, and the pad catches no more than the stick.
    const std::vector<unsigned> glove = Catches(&tPlayer::BipedPuckGoalieGloveSaveCallback);
    const std::vector<unsigned> stick = Catches(&tPlayer::BipedPuckGoalieStickSaveCallback);
    const std::vector<unsigned> blocker = Catches(&tPlayer::BipedPuckGoalieBlockerSaveCallback);
    const std::vector<unsigned> pad = Catches(&tPlayer::BipedPuckGoaliePadSaveCallback);
    EXPECT_EQ(stick, blocker);
    EXPECT_TRUE(Contains(glove, stick));
    EXPECT_TRUE(Contains(stick, pad));
    EXPECT_GT(glove.size(), stick.size());
    EXPECT_GT(stick.size(), pad.size());
    // 10 m at 20 m/s against a rating of 40: the glove nearly always holds
    // it (x = 0.99 against a mean of 0.5), the pad seldom (x = 0.41).
    EXPECT_GT(glove.size(), 190u);
    EXPECT_LT(pad.size(), 100u);
}

TEST_F(GoalieCatchTest, AFreshGoalieCatchesMoreThanAnExhaustedOne)
{
    freshness = 100.0f;
    const std::vector<unsigned> fresh = Catches(&tPlayer::BipedPuckGoalieGloveSaveCallback);
    freshness = 0.0f;
    const std::vector<unsigned> spent = Catches(&tPlayer::BipedPuckGoalieGloveSaveCallback);
    // At zero freshness the draw's mean rises by 0.5.
    EXPECT_TRUE(Contains(fresh, spent));
    EXPECT_GT(fresh.size(), spent.size() + 100u);
}

TEST_F(GoalieCatchTest, AShotFromBeyondTheGoalLineDistanceIsAlwaysCaught)
{
    speed = 45.0f;
    rating = 1;
    freshness = 0.0f;
    distance = 23.0f;
    EXPECT_LT(Catches(&tPlayer::BipedPuckGoaliePadSaveCallback, 50).size(), 5u);
    distance = 23.9f;
    EXPECT_EQ(Catches(&tPlayer::BipedPuckGoaliePadSaveCallback, 50).size(), 50u);
}

TEST_F(GoalieCatchTest, ARebounderRatedZeroCountsAsRatedOne)
{
    // Rated 1 the draw's mean is 10.25: a slow puck from 12 m (x = 10.25)
    // is caught about half the time. Rated 0 it would never be.
    distance = 12.0f;
    speed = 2.141f;
    rating = 0;
    const std::vector<unsigned> zero = Catches(&tPlayer::BipedPuckGoalieGloveSaveCallback, 100);
    rating = 1;
    const std::vector<unsigned> one = Catches(&tPlayer::BipedPuckGoalieGloveSaveCallback, 100);
    EXPECT_EQ(zero, one);
    EXPECT_GT(zero.size(), 20u);
    EXPECT_LT(zero.size(), 80u);
}

TEST_F(GoalieCatchTest, TheCatchHandsHimThePuckAndNamesHim)
{
    bool handled = false;
    ASSERT_TRUE(Meet(&tPlayer::BipedPuckGoalieGloveSaveCallback, CatchSphere(), 5, &handled));
    EXPECT_TRUE(handled);
    EXPECT_EQ(puck->pOwner, g);
    for (const Heard& e : last) {
        if (e.type != ET_GOALIE_SAVE)
            continue;
        EXPECT_EQ(e.team, 1);
        EXPECT_EQ(e.player0, 256 + g->nRosterNumber);
    }
    // The handler and the catching sphere are off after the first contact.
    EXPECT_EQ(g->fpBipedPuckResolveCallback, nullptr);
    EXPECT_EQ(g->bCanCollideWithPuckJointSphere, 0);
}

TEST_F(GoalieCatchTest, OtherSpheresAndOtherActionsLeaveThePuckToThePhysics)
{
    bool handled = true;
    // His pads: no catch test, the physics bounces the puck.
    EXPECT_FALSE(Meet(&tPlayer::BipedPuckGoalieGloveSaveCallback, 3, 5, &handled));
    EXPECT_FALSE(handled);
    EXPECT_NE(g->fpBipedPuckResolveCallback, nullptr);

    // The save is over: the handler lets go of itself.
    g->m_eCurrentAction = A_NONE;
    tCollisionContact c;
    c.nFeatureIndex1 = static_cast<unsigned>(CatchSphere());
    float impulse = 0.0f;
    EXPECT_FALSE(g->GloveSaveCallback(&c, impulse));
    EXPECT_EQ(g->fpBipedPuckResolveCallback, nullptr);
    EXPECT_EQ(Count(Deliver(), ET_GOALIE_SAVE), 0);

    // A skater given the goalie's handler never catches.
    tSkater& s = *skaters[1][0];
    s.m_eCurrentAction = A_THROWSAVE;
    EXPECT_FALSE(s.BipedPuckGoalieGloveSaveCallback(&c, impulse));
}

// ---------------------------------------------------------------------------
// What a shot costs him, and the roll.

struct AimCase {
    const char* what;
    float roll;
    bVector3 goal;
    tSaveState stance;
    bool moved;     // the result lies between the save point and the goal target
    float share;    // of the way from the save point, when moved
};

TEST_F(GoalieCatchTest, TheRollMovesTheAimFromTheSavePointToTheGoalTargetInsideTheFrame)
{
    const bVector3 save(0.3f, 23.831f, 0.4f);
    const AimCase cases[] = {
        {"roll 0: the save point", 0.0f, {-0.7f, 23.831f, 0.9f}, eReady, true, 0.0f},
        {"roll 100: the goal target", 100.0f, {-0.7f, 23.831f, 0.9f}, eReady, true, 1.0f},
        {"half way", 50.0f, {-0.7f, 23.831f, 0.9f}, eReady, true, 0.5f},
        {"on the post plus the margin", 0.0f, {0.899f, 23.831f, 0.5f}, eReady, true, 0.0f},
        {"wide of the frame", 0.0f, {0.91f, 23.831f, 0.5f}, eReady, false, 0.0f},
        {"over the bar", 0.0f, {0.0f, 23.831f, 1.25f}, eReady, false, 0.0f},
        {"a catch save's wider margin", 0.0f, {1.3f, 23.831f, 1.6f}, eReadyCatchPuck, true, 0.0f},
        {"beyond even that", 0.0f, {1.4f, 23.831f, 0.5f}, eReadyCatchPuck, false, 0.0f},
    };
    for (const AimCase& c : cases) {
        SCOPED_TRACE(c.what);
        record.eSaveState = c.stance;
        g->m_pCurrentSaveInfo = &record;
        g->m_nNextActionSubState = -7;
        const bVector3 aim = g->AdjustShotForFatigue(c.goal, save, c.roll);
        if (c.moved) {
            EXPECT_EQ(g->m_nNextActionSubState, 0);
            EXPECT_NEAR(aim.x, save.x + c.share * (c.goal.x - save.x), 1e-5f);
            EXPECT_NEAR(aim.z, save.z + c.share * (c.goal.z - save.z), 1e-5f);
        } else {
            EXPECT_EQ(g->m_nNextActionSubState, 1);
            EXPECT_EQ(aim.x, c.goal.x);
            EXPECT_EQ(aim.z, c.goal.z);
        }
    }
}

class GoalieShotFatigueTest : public GoalieCatchTest {
protected:
    void SetUp() override
    {
        GoalieCatchTest::SetUp();
        shooter = skaters[0][0];
        Place(*shooter, 2.0f, 14.0f);
        const bVector4& at = shooter->Current().a.v4Position;
        puck->Teleport(bVector3(at.x, at.y + 0.5f, tDrawablePuck::rHalfHeight));
        ++tPositionTable::VectorCacheCycle;
    }
    // The shot is on its way.
    void Shoot()
    {
        puck->m_eReleaseType = RT_WRISTSHOT;
        puck->m_pShotClock->Reset(0.0f, 3.0f, 1.0f);
        puck->m_pShotClock->Start();
    }
    tSkater* shooter = nullptr;
};

TEST_F(GoalieShotFatigueTest, AShotTakesAQuarterOfItsBonusAtTheReleaseAndTheRestWhenItReachesHim)
{
    g->m_fFatigueMeter = 80.0f;
    g_unGameRandomSeed = 3;
    g->AddShotFatigue(shooter, 0.0f);
    const float bonus = puck->m_fLastShotFatigueBonus;
    ASSERT_GT(bonus, 0.0f);
    EXPECT_NEAR(g->m_fFatigueMeter, 80.0f - 0.25f * bonus, 1e-4f);
    EXPECT_NEAR(puck->m_fLastShotDistanceFromNet, std::hypot(2.0f, 24.331f - 14.5f), 0.05f);

    // Before the shot is away nothing more is taken.
    const int posts = teams[0].m_nPostHits;
    g->UpdateFatigue();
    EXPECT_NEAR(g->m_fFatigueMeter, 80.0f - 0.25f * bonus, 1e-4f);
    EXPECT_EQ(teams[0].m_nPostHits, posts);

    Shoot();
    ASSERT_TRUE(puck->ShotReleased());
    g->UpdateFatigue();
    EXPECT_NEAR(g->m_fFatigueMeter, 80.0f - bonus, 1e-3f);
    EXPECT_EQ(puck->m_fLastShotFatigueBonus, 0.0f);
    EXPECT_EQ(teams[0].m_nPostHits, posts + 1);
    ASSERT_TRUE(ClockRunning(puck->m_pReboundClock));
    EXPECT_EQ(puck->m_pReboundClock->counter, 0.0f);
    EXPECT_EQ(puck->m_pReboundClock->end, 2.85f);
}

TEST_F(GoalieShotFatigueTest, FreshnessMayFallBelowZeroAtTheReleaseUntilTheSaveRaisesItToZero)
{
    g->m_fFatigueMeter = 0.0f;
    g->AddShotFatigue(shooter, 0.0f);
    ASSERT_GT(puck->m_fLastShotFatigueBonus, 0.0f);
    EXPECT_LT(g->m_fFatigueMeter, 0.0f);
    // The strength of the roll never falls below 30.
    const float b = std::fmin(puck->m_fLastShotFatigueBonus, 100.0f);
    EXPECT_NEAR(puck->m_fLastShotScoringChancePct, 100.0f * b / 30.0f, 1e-3f);
    Shoot();
    g->UpdateFatigue();
    EXPECT_EQ(g->m_fFatigueMeter, 0.0f);
}

TEST_F(GoalieShotFatigueTest, ATiredGoalieIsBeatenMoreOftenAndAWrapAroundAlwaysBeatsHim)
{
    int fresh = 0, tired = 0;
    for (int i = 0; i < 300; ++i) {
        g->m_fFatigueMeter = 100.0f;
        g_unGameRandomSeed = Seed(i);
        fresh += g->AddShotFatigue(shooter, 0.0f) == 100.0f;
        g->m_fFatigueMeter = 0.0f;
        g_unGameRandomSeed = Seed(i);
        tired += g->AddShotFatigue(shooter, 0.0f) == 100.0f;
    }
    EXPECT_GT(tired, fresh);
    EXPECT_GT(tired, 0);

    shooter->m_eCurrentAction = A_WRAPAROUND;
    for (int i = 0; i < 20; ++i) {
        g->m_fFatigueMeter = 100.0f;
        g_unGameRandomSeed = Seed(i);
        EXPECT_EQ(g->AddShotFatigue(shooter, 0.0f), 100.0f);
    }
}

TEST_F(GoalieShotFatigueTest, AShotAfterAnotherIsMarkedARebound)
{
    g->AddShotFatigue(shooter, 0.0f);
    EXPECT_FALSE(puck->m_bRebound);
    puck->m_pReboundClock->Reset(0.0f, 2.85f, 1.0f);
    puck->m_pReboundClock->Start();
    g->AddShotFatigue(shooter, 0.7f);
    EXPECT_TRUE(puck->m_bRebound);
    EXPECT_EQ(puck->m_fLastShotPower, 0.7f);
}

}  // namespace
