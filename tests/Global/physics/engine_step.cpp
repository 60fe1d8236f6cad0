// The physics step: grouping by proximity, the interval loop with bisection
// and 1 ms steps, the body lists, and the frame's hooks, events and cache.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/sound/Sound.h"
#include "Global/src/taskman/TaskMan.h"
#include "tests/Global/physics/engine_toys.h"

namespace {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tPhysicsEngine::Initialize();
        tBaseCollisionEngine::_Initialize(oidNumID);
    }
    void TearDown() override
    {
        // The bodies belong to the tests (some are gone already, with the
        // test's scope): the engine forgets them rather than deleting them.
        tPhysicsEngine::nNumStaticObjects = 0;
        tPhysicsEngine::nNumIsolatedObjects = 0;
        tPhysicsEngine::nNumDynamicObjects = 0;
        tPhysicsEngine::Shutdown();
        tBaseCollisionEngine::Shutdown();
    }

    tToyBall& Ball(float x, float y, float radius = 0.5f, eObjectID kind = oidPuck)
    {
        balls.emplace_back(new tToyBall(kind, radius));
        tToyBall& b = *balls.back();
        b.rRadiusOfInfluence = radius;
        b.Place(x, y);
        b.pIntervals = &intervals;
        tPhysicsEngine::AddObject(&b, false, false);
        owned.push_back(&b);
        return b;
    }
    void Static(tBasePhysicsObject& o)
    {
        tPhysicsEngine::AddObject(&o, true, false);
        owned.push_back(&o);
    }

    std::vector<std::unique_ptr<tToyBall>> balls;
    std::vector<tBasePhysicsObject*> owned;
    std::vector<float> intervals;
};

// Refresh answers scripted per call; the test call always penetrates.
std::vector<eCollisionState> g_Script;
size_t g_ScriptPos;
std::vector<std::pair<float, float>> g_Refreshes;
eCollisionState (*g_RefreshRule)() = nullptr;

eCollisionState Scripted(tBasePhysicsObject* o1, tBasePhysicsObject* o2, tCollisionContact* c)
{
    if (!c) {
        c = tBaseCollisionEngine::AllocateCollisionContact(o1, o2);
        c->ContactType = ecs_Penetrating;
        return ecs_Penetrating;
    }
    g_Refreshes.push_back({tPhysicsEngine::rT0, tPhysicsEngine::rT1});
    eCollisionState r = ecs_Free;
    if (g_RefreshRule)
        r = g_RefreshRule();
    else if (g_ScriptPos < g_Script.size())
        r = g_Script[g_ScriptPos++];
    c->ContactType = r;
    return r;
}

void NoResponse(tCollisionContact*, bool) {}

void ResetScript(std::vector<eCollisionState> script = {})
{
    g_Script = std::move(script);
    g_ScriptPos = 0;
    g_Refreshes.clear();
    g_RefreshRule = nullptr;
}

}  // namespace

TEST_F(EngineTest, InitialStateAndTask)
{
    EXPECT_FLOAT_EQ(tPhysicsEngine::rFrameTime, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(tPhysicsEngine::rT1, 1.0f / 60.0f);
    EXPECT_EQ(tPhysicsEngine::rT0, 0.0f);
    EXPECT_EQ(tPhysicsEngine::nMaxStaticObjects, 5);
    EXPECT_EQ(tPhysicsEngine::nMaxIsolatedObjects, 10);
    EXPECT_EQ(tPhysicsEngine::nMaxDynamicObjects, 25);
    EXPECT_EQ(tPhysicsEventSystem::nMaxEvents, 45);
}

TEST(EngineTask, StartMakesTheInGameTaskAndStopDeletesIt)
{
    tEventManager* events = new tEventManager;
    tTaskManager* tasks = new tTaskManager(nTS_INGAME);
    tPhysicsEngine::Initialize();
    tTask* task = tPhysicsEngine::pUpdateTask;
    ASSERT_NE(task, nullptr);
    EXPECT_STREQ(task->szName, " Update physics ");
    EXPECT_EQ(task->nPriority, 22);
    EXPECT_EQ(task->nValidStates, nTS_INGAME);
    tPhysicsEngine::Shutdown();
    EXPECT_EQ(tPhysicsEngine::pUpdateTask, nullptr);
    delete tasks;
    delete events;
}

TEST_F(EngineTest, LongFrameIsCutNotSplit)
{
    tToyBall& b = Ball(0, 0);
    b.Place(0, 0, 3.0f, 0.0f);
    const int frame = tPhysicsEngine::nFrameNumber;
    tPhysicsEngine::Update(nullptr, 0.0f, 0.1f);
    EXPECT_FLOAT_EQ(tPhysicsEngine::rFrameTime, 1.0f / 15.0f);
    EXPECT_EQ(tPhysicsEngine::nFrameNumber, frame + 1);
    EXPECT_FLOAT_EQ(b.Current().v4Position.x, 3.0f / 15.0f);
    // No number at all is treated as the longest frame.
    tPhysicsEngine::Update(nullptr, 0.0f, std::nanf(""));
    EXPECT_FLOAT_EQ(tPhysicsEngine::rFrameTime, 1.0f / 15.0f);
    EXPECT_FALSE(std::isnan(b.Current().v4Position.x));
}

TEST_F(EngineTest, FreeFlightIsOneIntervalAndOneToggle)
{
    tToyBall& b = Ball(0, 0);
    b.Place(1, 2, 6.0f, -3.0f);
    const int before = b.nCurrState;
    tPhysicsEngine::Update(nullptr, 0.0f, 1.0f / 60.0f);
    ASSERT_EQ(intervals.size(), 1u);
    EXPECT_FLOAT_EQ(intervals[0], 1.0f / 60.0f);
    EXPECT_EQ(b.nTrialState, before);
    EXPECT_NE(b.nCurrState, before);
    EXPECT_FLOAT_EQ(b.Current().v4Position.x, 1.1f);
    EXPECT_FLOAT_EQ(b.Current().v4Position.y, 1.95f);
    EXPECT_FLOAT_EQ(tPhysicsEngine::rT0, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(tPhysicsEngine::rNormalizedT1, 1.0f);
}

TEST_F(EngineTest, TinyFrameIntegratesNothing)
{
    Ball(0, 0);
    tPhysicsEngine::Update(nullptr, 0.0f, 1e-5f);
    EXPECT_TRUE(intervals.empty());
}

// Grouping by influence spheres on the ice plane.
TEST_F(EngineTest, PartitionsByProximity)
{
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> at;  // positions, radius 0.5 each
        std::vector<int> partitions;
    };
    const std::vector<Case> cases = {
        {"just touching", {{0, 0}, {1, 0}}, {0, 0}},
        {"just apart", {{0, 0}, {1.001f, 0}}, {0, 1}},
        {"chain of three", {{0, 0}, {2, 0}, {1, 0}}, {0, 0, 0}},
        {"numbered by lowest index", {{10, 0}, {0, 0}, {10.5f, 0}, {0, 0.5f}, {20, 20}}, {0, 1, 0, 1, 2}},
        {"diagonal touch", {{0, 0}, {0.6f, 0.8f}}, {0, 0}},
    };
    for (const Case& c : cases) {
        for (tBasePhysicsObject* o : owned)
            tPhysicsEngine::RemoveObject(o);
        owned.clear();
        balls.clear();
        for (auto [x, y] : c.at)
            Ball(x, y);
        tPhysicsEngine::PartitionedUpdate(1.0f / 60.0f);
        for (size_t i = 0; i < c.at.size(); ++i)
            EXPECT_EQ(balls[i]->nWorldPartitionNumber, c.partitions[i]) << c.name << " body " << i;
    }
}

TEST_F(EngineTest, PartitionHoldsStaticsThenItsBodiesInListOrder)
{
    tToyWall w1(100, 1), w2(-100, -1);
    Static(w1);
    Static(w2);
    tToyBall& a = Ball(10, 0);
    tToyBall& b = Ball(0, 0);
    tToyBall& c = Ball(10.5f, 0);
    tPhysicsEngine::PartitionedUpdate(1.0f / 60.0f);
    const tWorldPartition& p0 = tPhysicsEngine::Partitions[0];
    ASSERT_EQ(p0.nNumObjects, 4);
    EXPECT_EQ(p0.nNumStaticObjects, 2);
    EXPECT_EQ(p0.nNumDynamicObjects, 2);
    EXPECT_EQ(p0.Objects[0], &w1);
    EXPECT_EQ(p0.Objects[1], &w2);
    EXPECT_EQ(p0.Objects[2], &a);
    EXPECT_EQ(p0.Objects[3], &c);
    const tWorldPartition& p1 = tPhysicsEngine::Partitions[1];
    ASSERT_EQ(p1.nNumObjects, 3);
    EXPECT_EQ(p1.Objects[2], &b);
    EXPECT_EQ(tPhysicsEngine::uCurrentWorldNumber, 1u);
    // The previous frame's numbers move over.
    tPhysicsEngine::PartitionedUpdate(1.0f / 60.0f);
    EXPECT_EQ(b.nPrevWorldPartitionNumber, 1);
}

TEST_F(EngineTest, IsolatedBodiesAreSteppedAloneBehindTheStatics)
{
    tToyWall w(100, 1);
    Static(w);
    tToyBall& grouped = Ball(0, 0);
    tToyBall iso(oidPuck, 0.5f);
    iso.Place(0, 0, 1.0f, 0.0f);
    tPhysicsEngine::AddObject(&iso, false, true);
    owned.push_back(&iso);
    EXPECT_EQ(iso.bIsolated, 1);
    EXPECT_EQ(tPhysicsEngine::nNumIsolatedObjects, 1);
    tPhysicsEngine::Update(nullptr, 0.0f, 1.0f / 60.0f);
    EXPECT_EQ(grouped.nWorldPartitionNumber, 0);
    EXPECT_EQ(iso.nWorldPartitionNumber, -1);
    const tWorldPartition& p0 = tPhysicsEngine::Partitions[0];
    ASSERT_EQ(p0.nNumObjects, 2);
    EXPECT_EQ(p0.Objects[0], &w);
    EXPECT_EQ(p0.Objects[1], &iso);
    EXPECT_EQ(tPhysicsEngine::uCurrentWorldNumber, 0u);
    EXPECT_FLOAT_EQ(iso.Current().v4Position.x, 1.0f / 60.0f);
}

TEST_F(EngineTest, BuildSingleObjectPartition)
{
    tToyWall w1(1, 1), w2(2, 1);
    Static(w1);
    Static(w2);
    tToyBall b;
    tWorldPartition p;
    tPhysicsEngine::BuildSingleObjectPartition(p, &b);
    EXPECT_EQ(p.nNumStaticObjects, 2);
    EXPECT_EQ(p.nNumDynamicObjects, 1);
    EXPECT_EQ(p.nNumObjects, 3);
    EXPECT_EQ(p.Objects[2], &b);
}

TEST_F(EngineTest, ListsGrowByFiveAndRemovalKeepsOrder)
{
    std::vector<tToyBall*> added;
    for (int i = 0; i < 27; ++i)
        added.push_back(&Ball(static_cast<float>(3 * i), 0));
    EXPECT_EQ(tPhysicsEngine::nMaxDynamicObjects, 30);
    for (int i = 0; i < 27; ++i)
        ASSERT_EQ(tPhysicsEngine::DynamicObjects[i], added[i]);
    tPhysicsEngine::RemoveObject(added[3]);
    tPhysicsEngine::RemoveObject(added[3]);  // absent now: nothing changes
    ASSERT_EQ(tPhysicsEngine::nNumDynamicObjects, 26);
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(tPhysicsEngine::DynamicObjects[i], added[i < 3 ? i : i + 1]);
    EXPECT_EQ(added[0]->bStaticObject, 0);

    tToyWall walls[6] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}};
    for (tToyWall& w : walls)
        Static(w);
    EXPECT_EQ(tPhysicsEngine::nMaxStaticObjects, 10);
    EXPECT_EQ(walls[0].bStaticObject, 1);
    tPhysicsEngine::RemoveObject(&walls[0]);
    EXPECT_EQ(tPhysicsEngine::StaticObjects[0], &walls[1]);
}

TEST_F(EngineTest, ShutdownDeletesBodiesStillRegistered)
{
    int destroyed = 0;
    tToyBall* a = new tToyBall;
    tToyBall* b = new tToyBall;
    tToyWall* w = new tToyWall(3, 1);
    a->pDestroyed = b->pDestroyed = w->pDestroyed = &destroyed;
    tPhysicsEngine::AddObject(a, false, false);
    tPhysicsEngine::AddObject(b, false, true);
    tPhysicsEngine::AddObject(w, true, false);
    tPhysicsEngine::Shutdown();
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(tPhysicsEngine::nNumDynamicObjects, 0);
    EXPECT_EQ(tPhysicsEngine::DynamicObjects, nullptr);
    tPhysicsEngine::Initialize();
}

// With no moving bodies the frame still runs hooks, posts events and ages
// the cache.
namespace {
int g_PreCalls, g_PostCalls;
float g_PreFrameTime;
void Pre(tBasePhysicsObject*, float t)
{
    ++g_PreCalls;
    g_PreFrameTime = t;
}
void Post(tBasePhysicsObject*)
{
    ++g_PostCalls;
}
}  // namespace

TEST_F(EngineTest, EmptyWorldStillRunsHooksEventsAndAging)
{
    tEventManager* events = new tEventManager;
    tToyWall w(1, 1);
    w.PrePhysicsFunction = Pre;
    w.PostPhysicsFunction = Post;
    Static(w);
    g_PreCalls = g_PostCalls = 0;
    tPhysicsEvent* e = tPhysicsEventSystem::GetEvent();
    ASSERT_NE(e, nullptr);
    e->nEventType = ET_PUCKHITNET;
    e->rIntensity = 1.0f;
    e->v3Location = bVector3(0, 0, 0);
    tAABB a, b;
    tBaseCollisionEngine::GetBBInfo(&a, &b)->nTimeStamp = 0;
    tPhysicsEngine::nFrameNumber = 5;

    tPhysicsEngine::Update(nullptr, 0.0f, 0.02f);
    EXPECT_EQ(g_PreCalls, 1);
    EXPECT_EQ(g_PostCalls, 1);
    EXPECT_FLOAT_EQ(g_PreFrameTime, 0.02f);
    EXPECT_EQ(tPhysicsEventSystem::nCurrEventIndex, 0);
    ASSERT_FALSE(tEventManager::PostedEventList.IsEmpty());
    EXPECT_EQ(tEventManager::PostedEventList.GetFirst()->m_type, ET_PUCKHITNET);
    EXPECT_EQ(tBaseCollisionEngine::CountHashTableEntries(), 0);
    delete events;
}

TEST_F(EngineTest, HooksRunInListOrderDynamicIsolatedStatic)
{
    static std::vector<const tBasePhysicsObject*> order;
    order.clear();
    struct H {
        static void Pre(tBasePhysicsObject* o, float) { order.push_back(o); }
        static void Post(tBasePhysicsObject* o) { order.push_back(o); }
    };
    tToyWall w(50, 1);
    w.PrePhysicsFunction = H::Pre;
    w.PostPhysicsFunction = H::Post;
    Static(w);
    tToyBall iso;
    iso.PrePhysicsFunction = H::Pre;
    tPhysicsEngine::AddObject(&iso, false, true);
    owned.push_back(&iso);
    tToyBall& d1 = Ball(0, 0);
    tToyBall& d2 = Ball(5, 0);
    d1.PrePhysicsFunction = d2.PrePhysicsFunction = H::Pre;
    d2.PostPhysicsFunction = H::Post;
    tPhysicsEngine::Update(nullptr, 0.0f, 1.0f / 60.0f);
    const std::vector<const tBasePhysicsObject*> expected = {&d1, &d2, &iso, &w, &d2, &w};
    EXPECT_EQ(order, expected);
}

// Bisection on a hand-worked script: interval [0, 0.016] penetrates; the
// half [0, 0.008] penetrates; [0, 0.004] is free; [0.004, 0.006] collides.
TEST_F(EngineTest, BisectionFindsTheTimeOfImpact)
{
    tBaseCollisionEngine::SetPairFunctions(oidBoards, oidPuck, Scripted, NoResponse);
    tToyWall w(10, 1);
    Static(w);
    tToyBall& b = Ball(0, 0);
    b.Place(0, 0, 1.0f, 0.0f);
    tPhysicsEngine::PartitionedUpdate(0.0f);  // builds partition 0 only
    tWorldPartition& p = tPhysicsEngine::Partitions[0];
    p.nNumObjects = 2;
    tPhysicsEngine::rFrameTime = 0.016f;
    tPhysicsEngine::rT0 = 0.0f;
    tPhysicsEngine::rT1 = 0.016f;
    tBaseCollisionEngine::TestCollisions(p);
    ResetScript({ecs_Penetrating, ecs_Free, ecs_Colliding});
    intervals.clear();
    const int curBefore = b.nCurrState;

    int count = 0;
    EXPECT_TRUE(tPhysicsEngine::SubdivideToFindCollisions(p, count, 35));
    EXPECT_EQ(count, 3);
    EXPECT_FLOAT_EQ(tPhysicsEngine::rT0, 0.004f);
    EXPECT_FLOAT_EQ(tPhysicsEngine::rT1, 0.006f);
    EXPECT_FLOAT_EQ(tPhysicsEngine::rIntervalTime, 0.002f);
    EXPECT_FLOAT_EQ(tPhysicsEngine::rNormalizedT0, 0.25f);
    EXPECT_FLOAT_EQ(tPhysicsEngine::rNormalizedT1, 0.375f);
    EXPECT_FLOAT_EQ(tPhysicsEngine::rOneOverIntervalTime, 500.0f);
    ASSERT_EQ(intervals.size(), 3u);
    EXPECT_FLOAT_EQ(intervals[0], 0.008f);
    EXPECT_FLOAT_EQ(intervals[1], 0.004f);
    EXPECT_FLOAT_EQ(intervals[2], 0.002f);
    // The free state at 0.004 became current; the trial holds 0.006.
    EXPECT_NE(b.nCurrState, curBefore);
    EXPECT_FLOAT_EQ(b.Current().v4Position.x, 0.004f);
    EXPECT_FLOAT_EQ(b.Trial().v4Position.x, 0.006f);
    tBaseCollisionEngine::CollisionResponse();
}

TEST_F(EngineTest, BisectionBudgetIsThirtyFiveTests)
{
    tBaseCollisionEngine::SetPairFunctions(oidBoards, oidPuck, Scripted, NoResponse);
    tToyWall w(10, 1);
    Static(w);
    Ball(0, 0);
    tPhysicsEngine::PartitionedUpdate(0.0f);
    tWorldPartition& p = tPhysicsEngine::Partitions[0];
    p.nNumObjects = 2;
    tPhysicsEngine::rFrameTime = 0.016f;
    tBaseCollisionEngine::TestCollisions(p);

    struct Case {
        int countBefore;
        int tests;
        bool result;
    };
    // Always free: the interval shrinks towards its end until 1e-5 s (11 tests
    // from 0.016 s) unless the budget runs out first.
    const Case cases[] = {{0, 11, false}, {30, 5, false}, {34, 1, false}, {35, 0, false}};
    for (const Case& c : cases) {
        ResetScript();
        intervals.clear();
        tPhysicsEngine::rT0 = 0.0f;
        tPhysicsEngine::rT1 = 0.016f;
        int count = c.countBefore;
        EXPECT_EQ(tPhysicsEngine::SubdivideToFindCollisions(p, count, 35), c.result) << c.countBefore;
        EXPECT_EQ(count, c.countBefore + c.tests) << c.countBefore;
        EXPECT_EQ(static_cast<int>(intervals.size()), c.tests) << c.countBefore;
    }
    tBaseCollisionEngine::CollisionResponse();
}

// Every test call penetrates and bisection never finds a clean contact: the
// first bisection spends itself on 1e-5 s, the rest of the frame goes in 1 ms
// steps, and the frame still ends at dt.
TEST_F(EngineTest, FallsBackToMillisecondSteps)
{
    tBaseCollisionEngine::SetPairFunctions(oidBoards, oidPuck, Scripted, NoResponse);
    ResetScript();
    g_RefreshRule = [] { return ecs_Penetrating; };
    tToyWall w(10, 1);
    Static(w);
    tToyBall& b = Ball(0, 0);
    b.Place(0, 0, 1.0f, 0.0f);
    const float dt = 1.0f / 60.0f;
    tPhysicsEngine::Update(nullptr, 0.0f, dt);

    // Full interval, then 11 halvings down to 1e-5 s.
    ASSERT_GT(intervals.size(), 12u);
    EXPECT_FLOAT_EQ(intervals[0], dt);
    for (int k = 1; k <= 11; ++k)
        EXPECT_FLOAT_EQ(intervals[k], dt / static_cast<float>(1 << k)) << k;
    // From then on: the remainder of the frame, then one 1 ms step, repeated.
    // (The last pair ends the frame and may be shorter.)
    for (size_t k = 12; k + 2 < intervals.size(); k += 2)
        EXPECT_NEAR(intervals[k + 1], 0.001f, 1e-6f) << k;
    EXPECT_FLOAT_EQ(tPhysicsEngine::rT1, dt);
    EXPECT_NEAR(b.Current().v4Position.x, dt, 1e-6f);
    g_RefreshRule = nullptr;
}

// Each bisection finds a contact after a few halvings, and the frame keeps
// penetrating: the bisections of one partition in one frame share 35 tests,
// and the 36th never happens.
TEST_F(EngineTest, BisectionTestsPerFrameStopAtTheLimit)
{
    tBaseCollisionEngine::SetPairFunctions(oidBoards, oidPuck, Scripted, NoResponse);
    ResetScript();
    // Colliding once the interval is below 1.5 ms (so 1 ms steps always are).
    g_RefreshRule = [] {
        return tPhysicsEngine::rT1 - tPhysicsEngine::rT0 < 0.0015f ? ecs_Colliding : ecs_Penetrating;
    };
    tToyWall w(10, 1);
    Static(w);
    tToyBall& b = Ball(0, 0);
    b.Place(0, 0, 1.0f, 0.0f);
    const float dt = 1.0f / 15.0f;
    tPhysicsEngine::Update(nullptr, 0.0f, dt);

    // A refresh over a 1 ms interval belongs to a 1 ms step; count the
    // bisection tests before the first of those. The response pass re-tests
    // over the interval just tested, so repeats are not tests of their own.
    int bisectionTests = 0;
    bool sawBabyStep = false;
    for (size_t i = 0; i < g_Refreshes.size(); ++i) {
        const auto [t0, t1] = g_Refreshes[i];
        if (i > 0 && g_Refreshes[i] == g_Refreshes[i - 1])
            continue;
        if (std::fabs((t1 - t0) - 0.001f) < 1e-6f) {
            sawBabyStep = true;
            break;
        }
        ++bisectionTests;
    }
    EXPECT_EQ(bisectionTests, 35);
    EXPECT_TRUE(sawBabyStep);
    EXPECT_NEAR(b.Current().v4Position.x, dt, 1e-5f);
    g_RefreshRule = nullptr;
}

// The fixed arrays hold 50 moving bodies and 64 bodies per group: the rest sit
// the frame out, counted, and nothing is written past the arrays.
TEST_F(EngineTest, BodiesBeyondTheFixedArraysSitTheFrameOut)
{
    for (int i = 0; i < 52; ++i) {
        tToyBall& b = Ball(static_cast<float>(3 * i), 0);
        b.Place(static_cast<float>(3 * i), 0, 1.0f, 0.0f);
    }
    tPhysicsEngine::Update(nullptr, 0.0f, 1.0f / 60.0f);
    EXPECT_EQ(tPhysicsEngine::nNumLeftOutLastFrame, 2);
    EXPECT_EQ(tPhysicsEngine::nNumLeftOutTotal, 2);
    EXPECT_FLOAT_EQ(balls[49]->Current().v4Position.x, 147.0f + 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(balls[50]->Current().v4Position.x, 150.0f);
    EXPECT_EQ(balls[50]->nWorldPartitionNumber, -1);
    EXPECT_EQ(balls[49]->nWorldPartitionNumber, 49);
}

TEST_F(EngineTest, GroupLargerThanSixtyFourBodiesIsCut)
{
    std::vector<std::unique_ptr<tToyWall>> walls;
    for (int i = 0; i < 20; ++i) {
        walls.emplace_back(new tToyWall(1000.0f + i, 1));
        Static(*walls.back());
    }
    // 50 touching bodies in a row: one group with room for 44.
    for (int i = 0; i < 50; ++i)
        Ball(0.9f * static_cast<float>(i), 0);
    tPhysicsEngine::Update(nullptr, 0.0f, 1.0f / 60.0f);
    EXPECT_EQ(tPhysicsEngine::Partitions[0].nNumObjects, 64);
    EXPECT_EQ(tPhysicsEngine::nNumLeftOutLastFrame, 6);
    EXPECT_EQ(balls[43]->nWorldPartitionNumber, 0);
    EXPECT_EQ(balls[44]->nWorldPartitionNumber, -1);
    EXPECT_EQ(intervals.size(), 44u);
}

// A body whose step produces a non-number keeps its last good state; the
// others move on.
TEST_F(EngineTest, NonNumberStatesNeverLeaveTheStep)
{
    tToyBall& bad = Ball(0, 0);
    tToyBall& good = Ball(10, 0);
    bad.Place(0, 0, 1.0f, 0.0f);
    good.Place(10, 0, 1.0f, 0.0f);
    bad.rGravity = std::nanf("");
    const int rejectedBefore = tPhysicsEngine::nNumRejectedStates;
    for (int f = 0; f < 3; ++f)
        tPhysicsEngine::Update(nullptr, 0.0f, 1.0f / 60.0f);
    EXPECT_EQ(tPhysicsEngine::nNumRejectedStates, rejectedBefore + 3);
    EXPECT_FLOAT_EQ(bad.Current().v4Position.x, 0.0f);
    EXPECT_FLOAT_EQ(bad.Current().v4Velocity.x, 1.0f);
    EXPECT_FALSE(std::isnan(bad.Current().v4Velocity.z));
    EXPECT_FLOAT_EQ(good.Current().v4Position.x, 10.05f);
}

// A hit answered inside the step is a game event and a sound once the step
// is over.
TEST_F(EngineTest, HitsBecomeEventsAndSoundsAfterTheStep)
{
    struct Listener : tSFXManager {
        void PlaySoundEffect(tSoundEventType type, const bVector3&, unsigned int intensity, int, int) override
        {
            sounds.push_back({type, intensity});
        }
        std::vector<std::pair<tSoundEventType, unsigned>> sounds;
    } sfx;
    tEventManager* events = new tEventManager;
    pSndFX = &sfx;
    toy::RegisterPairs();
    tToyWall w(1.0f, 1);
    Static(w);
    tToyBall& b = Ball(0, 0, 0.25f);
    b.Place(0.5f, 0, 3.0f, 0.0f);
    tPhysicsEngine::Update(nullptr, 0.0f, 1.0f / 15.0f);
    // Contact at x = 0.75 after 1/12 s: beyond the frame; a second frame hits.
    tPhysicsEngine::Update(nullptr, 0.0f, 1.0f / 15.0f);
    ASSERT_EQ(sfx.sounds.size(), 1u);
    EXPECT_EQ(sfx.sounds[0].first, ET_SE_PUCKHITBOARDS_LOW);
    EXPECT_EQ(sfx.sounds[0].second, 3u);
    ASSERT_FALSE(tEventManager::PostedEventList.IsEmpty());
    tEvent* e = tEventManager::PostedEventList.GetFirst();
    EXPECT_EQ(e->m_type, ET_PUCKHITBOARDS);
    EXPECT_NEAR(e->Intensity, 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(e->v3Location.x, 1.0f);
    EXPECT_LT(b.Current().v4Velocity.x, 0.0f);
    // The bounce happened at the time of impact, not at the end of the frame.
    EXPECT_NEAR(b.Current().v4Position.x, 0.75f - 3.0f * (2.0f / 15.0f - 1.0f / 12.0f), 0.01f);
    pSndFX = nullptr;
    delete events;
}

// Bisections that each succeed can spend the budget exactly; the next
// penetration in the frame then goes straight to 1 ms steps instead of a
// 36th bisection test.
TEST_F(EngineTest, SpentBudgetGoesStraightToMillisecondSteps)
{
    tBaseCollisionEngine::SetPairFunctions(oidBoards, oidPuck, Scripted, NoResponse);
    ResetScript();
    // Tests 10, 20, 30 and 35 find a clean contact; the rest penetrate. The
    // response pass re-tests the interval just tested: not a test of its own.
    static int tests;
    static std::pair<float, float> last;
    static eCollisionState lastResult;
    tests = 0;
    last = {-1.0f, -1.0f};
    g_RefreshRule = [] {
        const std::pair<float, float> now{tPhysicsEngine::rT0, tPhysicsEngine::rT1};
        if (now == last)
            return lastResult;
        ++tests;
        last = now;
        lastResult = (tests == 10 || tests == 20 || tests == 30 || tests == 35) ? ecs_Colliding : ecs_Penetrating;
        return lastResult;
    };
    tToyWall w(10, 1);
    Static(w);
    Ball(0, 0);
    tPhysicsEngine::Update(nullptr, 0.0f, 1.0f / 15.0f);

    std::vector<std::pair<float, float>> distinct;
    for (const auto& r : g_Refreshes)
        if (distinct.empty() || distinct.back() != r)
            distinct.push_back(r);
    ASSERT_GT(distinct.size(), 36u);
    for (int i = 0; i < 35; ++i)
        EXPECT_GT(std::fabs((distinct[i].second - distinct[i].first) - 0.001f), 1e-6f) << i;
    EXPECT_NEAR(distinct[35].second - distinct[35].first, 0.001f, 1e-6f);
    g_RefreshRule = nullptr;
}
