// The goalie's smaller save decisions: going down early from a carrier or a
// poke check, the extreme save, choosing a save again, starting the save
// desire, the debug override, a record without an animation, and the save
// records both goalies share.
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/ai/goalie.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/phobject/Rink.h"
#include "tests/Global/ai/shot_fixture.h"

namespace {

using namespace shottest;

// Puts the home goalie and an away shooter in a fixture scene and asks the goalie's decision
// methods one at a time, without playing the game on. Each test writes the fields a decision reads
// (action, state machine, sub-state, distances, freshness, clocks), calls the method, then checks
// its answer and what it left behind. A choice leaves its traces in two places: the goalie's own
// m_pCurrentSaveInfo and the static members of tSaveAnimData, which the next choice overwrites. So
// the order of calls matters, and a committed record has to be cleared before a fresh choice is
// asked for. kG is the y of the home goalie's goal line, and the away goalie's is -kG.
constexpr float kG = -RINK_GOAL_LINE_Y;

// Every save chosen replaced by one record, while it lives.
struct DebugSave {
    // Takes the stance first and the zone second, while the globals are named the other way about:
    // gDebugSave holds the zone and gDebugSaveState the stance. The old values are read in the
    // initialiser list, before the body overwrites them.
    DebugSave(int state, int zone) : savedSave(gDebugSave), savedState(gDebugSaveState)
    {
        gDebugSave = zone;
        gDebugSaveState = state;
    }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT, so
    // the override can't leak into the next test. Nested overrides unwind in the right order.
    ~DebugSave()
    {
        gDebugSave = savedSave;
        gDebugSaveState = savedState;
    }
    int savedSave, savedState;
};

// Starts each test with the home goalie standing square in front of his net with no save
// committed. Stand and Shooter can be called again within a test to rebuild the situation for the
// next row of a table.
class SaveDecisions : public ShotFixture {
protected:
    void SetUp() override
    {
        ShotFixture::SetUp();
        Ice();
        Stand(0.0f, -22.5f);
    }
    // Resets position, record, machine and the in-position flag, but does not itself write the
    // current action, the freshness, the side distances or the delay clock. A test that changed
    // those has to set them again for its next case.
    void Stand(float x, float y)
    {
        tGoalie& g = HomeGoalie();
        Scene::Place(g, x, y, kUp, ANM_RDY_IDLE);
        g.Animate();
        // A record left from an earlier case would count as a committed save, and
        // ShouldButterflyFromPokeCheck, for one, then answers no whatever else holds.
        g.m_pCurrentSaveInfo = nullptr;
        g.m_eCurrentStateMachine = SM_CREASE_MOVEMENT;
        g.m_bInPositionForSave = true;
        Settle();
    }
    // x and y are meant for the puck: the skater stands 0.8 farther up the ice and faces down it,
    // so Shooter(1, -15) puts him at y = -14.2 with the puck ahead of him.
    tSkater& Shooter(float x, float y, int i = 0)
    {
        // On a second call in the same test the puck still has its carrier, so it is taken from
        // him before it is handed over again.
        if (pPuck->pOwner != nullptr)
            pPuck->ClearOwner(RT_NONE);
        Away(i).m_pDisablePickup->Stop();
        Put(Away(i), x, y + 0.8f, kDown);
        Carry(Away(i));
        Settle();
        return Away(i);
    }
};

TEST_F(SaveDecisions, TheExtremeSaveNeedsDistanceAndAWideOrFarShooter)
{
    tGoalie& g = HomeGoalie();
    struct Case {
        const char* what;
        float goalieX, goalieY, shooterX, shooterY, distance;
        bool extreme;
    };
    // The four rows with the goalie at y = -23.5 and the shooter at y = -17 share the distance
    // 1.2, so they differ just in the two x values. With the shooter at x = 1, a goalie at 0.1
    // gives no and one at 0.6 gives yes. With the goalie at 0.3 and the shooter at -1 they are on
    // opposite sides, which gives yes.
    const Case cases[] = {
        {"too little to cover", 0.0f, -22.5f, 3.0f, -17.0f, 0.9f, false},
        {"deep in his net, a shooter far out", 0.0f, -23.5f, 3.0f, -13.0f, 1.2f, false},
        {"deep, a shooter across from him", 0.3f, -23.5f, -1.0f, -17.0f, 1.2f, true},
        {"deep, a shooter wide of the posts", -0.1f, -23.5f, -2.0f, -17.0f, 1.2f, true},
        {"deep, straight in front", 0.1f, -23.5f, 1.0f, -17.0f, 1.2f, false},
        {"deep at a post", 0.6f, -23.5f, 1.0f, -17.0f, 1.2f, true},
        {"out of his net", 0.1f, -21.0f, 1.0f, -12.0f, 1.2f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stand(c.goalieX, c.goalieY);
        Shooter(c.shooterX, c.shooterY);
        // The distance is handed in rather than measured from the scene, so a row can pair any
        // distance with any position.
        EXPECT_EQ(g.ShouldChooseExtremeSave(&Away(), c.distance), c.extreme);
    }
}

TEST_F(SaveDecisions, GoingDownEarlyFromACarrierTakesTheSideOfThePostHeIsAt)
{
    tGoalie& g = HomeGoalie();
    // Has to be asked before Shooter gives the puck to anyone.
    EXPECT_EQ(g.ChooseButterflySave(), nullptr) << "no carrier";
    Shooter(2.0f, -19.0f);
    // Squared up, away from both posts: the middle.
    g.m_fSideDist2BlockerPost = g.m_fSideDist2GlovePost = 1.0f;
    const tSaveAnimData* middle = g.ChooseButterflySave();
    ASSERT_NE(middle, nullptr);
    // GetSaveAnimData returns a pointer into the save table, so comparing pointers checks the
    // stance and the zone at once.
    EXPECT_EQ(middle, tGoalie::GetSaveAnimData(eReadyToButterfly, eMiddleLow));
    // He goes down at once: the choice leaves no wait running on the delay clock.
    EXPECT_FALSE(ClockRunning(g.m_pSaveDelayClock));
    // Timed against the carrier's wrist shot.
    EXPECT_GT(tSaveAnimData::fShotSpeed, 10.0f);
    // Tight to the blocker post with the carrier on that side.
    g.m_pCurrentSaveInfo = nullptr;
    // The glove post stays at 1.0 and the carrier at x = 2, which is the home goalie's blocker
    // side, so the change of zone comes from this distance alone.
    g.m_fSideDist2BlockerPost = 0.2f;
    const tSaveAnimData* side = g.ChooseButterflySave();
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->eSaveState, eReadyToButterfly);
    // Zones are numbered from the extreme right to the extreme left, with the middle between them,
    // so anything up to eNearRightLow is on the blocker side. Within a column the high zone is odd
    // and the low one is the even number after it.
    EXPECT_LE(tSaveAnimData::nSaveZone, eNearRightLow);
    EXPECT_EQ(tSaveAnimData::nSaveZone % 2, 0) << "a low save";
}

TEST_F(SaveDecisions, GoingDownFromAPokeCheckTakesTheSideOfThePuck)
{
    tGoalie& g = HomeGoalie();
    EXPECT_EQ(g.ChooseButterflySaveFromPokeCheck(), nullptr) << "no carrier";
    struct Case {
        float goalieX, puckX;
        int zone;
    };
    const Case cases[] = {
        {0.0f, 0.1f, eFarLeftLow},
        {0.0f, -0.1f, eFarRightLow},
        {0.35f, -2.0f, eExtremeRightLow},  // across the middle from him, and he is off it
        {0.5f, 2.0f, eMiddleLow},          // out past the band he stays in the middle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.puckX);
        // Also drops the record the previous row committed, so that each row makes a new choice.
        Stand(c.goalieX, -22.5f);
        Shooter(c.puckX, -21.0f);
        ASSERT_NE(g.ChooseButterflySaveFromPokeCheck(), nullptr);
        // Both results are checked: the zone in the shared static, and the record the goalie
        // himself now holds.
        EXPECT_EQ(tSaveAnimData::nSaveZone, c.zone);
        EXPECT_EQ(g.m_pCurrentSaveInfo, tGoalie::GetSaveAnimData(eReadyToButterfly, c.zone));
    }
}

TEST_F(SaveDecisions, FromAPokeCheckHeGoesDownForAShotInCloseOrOnTheFarSide)
{
    tGoalie& g = HomeGoalie();
    EXPECT_FALSE(g.ShouldButterflyFromPokeCheck()) << "no carrier";
    // The puck is at y = -19 and the goalie at -22.5, which makes the 3.5 m named below.
    tSkater& s = Shooter(0.5f, -19.0f);
    g.m_fSideDist2BestSavePosition = 0.1f;
    EXPECT_FALSE(g.ShouldButterflyFromPokeCheck()) << "in front, not shooting";
    s.m_eCurrentAction = A_WRISTSHOT;
    EXPECT_FALSE(g.ShouldButterflyFromPokeCheck()) << "a shot from 3.5 m at a fresh goalie";
    // The meter counts freshness: 100 is rested, and lower is more tired. Between this question
    // and the one before it nothing else changed.
    g.m_fFatigueMeter = 50.0f;
    EXPECT_TRUE(g.ShouldButterflyFromPokeCheck()) << "a shot from 3.5 m at a tired goalie";
    // Freshness and action go back to the values that gave a no, so the next yes can come from the
    // distance alone.
    g.m_fFatigueMeter = 100.0f;
    s.m_eCurrentAction = A_NONE;
    g.m_fSideDist2BestSavePosition = 0.9f;
    EXPECT_TRUE(g.ShouldButterflyFromPokeCheck()) << "far off his position";
    g.m_fSideDist2BestSavePosition = 0.1f;
    // The goalie at x = -0.3 and the puck at x = 0.5 are now on opposite sides of the middle,
    // while his distance from the best position is small again.
    Stand(-0.3f, -22.5f);
    Shooter(0.5f, -19.0f);
    EXPECT_TRUE(g.ShouldButterflyFromPokeCheck()) << "the puck across the middle from him";
    // Everything that has just given a yes is left standing, so the committed record alone turns
    // the answer to no.
    g.m_pCurrentSaveInfo = tGoalie::GetSaveAnimData(eReady, eMiddleLow);
    EXPECT_FALSE(g.ShouldButterflyFromPokeCheck()) << "a save committed";
}

TEST_F(SaveDecisions, ASaveIsChosenAgainOnlyPartWayThroughItOrFromAPokeCheck)
{
    tGoalie& g = HomeGoalie();
    // One target serves every row, so the differences between the answers come from the goalie's
    // own state.
    const bVector3 any(0.0f, kG, 0.5f);
    struct Case {
        const char* what;
        eAction action;
        int subState;
        tStateMachine machine;
        float t;
        const tSaveAnimData* save;
        bool again;
    };
    const tSaveAnimData* ready = tGoalie::GetSaveAnimData(eReady, eFarLeftHigh);
    // Neighbouring rows change one thing. Sub-state 0 allows a new choice while poking but not in
    // a ready save, and sub-state 1 is the reverse. The slide has the same action, sub-state and
    // machine as the ready save under way and is refused for its record. Going down, the answer
    // turns somewhere between 0.5 and 0.7 of the animation.
    const Case cases[] = {
        {"poking, not yet at the puck", A_POKING, 0, SM_POKING, 0.0f, nullptr, true},
        {"poking at the puck", A_POKING, 1, SM_POKING, 0.0f, nullptr, false},
        {"not saving", A_NONE, 2, SM_SAVE_READY, 0.0f, ready, false},
        {"a ready save just begun", A_THROWSAVE, 0, SM_SAVE_READY, 0.0f, ready, false},
        {"a ready save under way", A_THROWSAVE, 1, SM_SAVE_READY, 0.0f, ready, true},
        {"a slide from the post", A_THROWSAVE, 1, SM_SAVE_READY, 0.0f, &PostToPostSaveAnimData[0], false},
        {"going down, early", A_THROWSAVE, 1, SM_READYTOBUTTERFLY, 0.5f, ready, false},
        {"going down, late", A_THROWSAVE, 1, SM_READYTOBUTTERFLY, 0.7f, ready, true},
        {"a butterfly save", A_THROWSAVE, 1, SM_SAVE_BUTTERFLY, 0.9f, ready, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.m_eCurrentAction = c.action;
        g.m_nActionSubState = c.subState;
        g.m_eCurrentStateMachine = c.machine;
        g.m_pCurrentSaveInfo = c.save;
        // Sets how far the animation has run directly, without playing it.
        g.pAnimations[0]->fTvalue = c.t;
        EXPECT_EQ(g.ShouldReselectSave(any), c.again);
    }
    g.m_eCurrentAction = A_NONE;
}

TEST_F(SaveDecisions, TheSaveDesireStartsWithAShotUnderWayAndASaveToMake)
{
    tGoalie& g = HomeGoalie();
    tSkater& s = Shooter(1.0f, -15.0f);
    EXPECT_FALSE(g.ShouldSave()) << "no save committed";
    // Commits a record through the normal path. The question after it then fails for one reason:
    // the carrier has no shooting action.
    ASSERT_NE(g.ChooseSave(&s, bVector3(0.5f, kG, 0.3f), 25.0f, 0.0f), nullptr);
    EXPECT_FALSE(g.ShouldSave()) << "the carrier is not shooting";
    // Releasing a shot: the save starts once the wait is up.
    s.m_eCurrentAction = A_WRISTSHOT;
    // The choice may have started a wait. Stopping the clock is what says that the wait is up.
    g.m_pSaveDelayClock->Stop();
    EXPECT_TRUE(g.ShouldSave());
    // Counts down from 0.2 to 0. While it runs the save is held back, though the shot and the
    // record are both there.
    g.m_pSaveDelayClock->Reset(0.2f, 0.0f, -1.0f);
    g.m_pSaveDelayClock->Start();
    EXPECT_FALSE(g.ShouldSave());

    // A loose puck shot by the other side and on its way.
    g.m_pSaveDelayClock->Stop();
    // From here there is no carrier, so the decision has to go by the puck's release team, release
    // type and shot clock, all set by hand below.
    pPuck->ClearOwner(RT_WRISTSHOT);
    pPuck->m_pReleaseTeam = &scene->teams[1];
    pPuck->m_eReleaseType = RT_WRISTSHOT;
    pPuck->m_pShotClock->Reset(0.0f, 2.0f, 1.0f);
    pPuck->m_pShotClock->Start();
    // Checks the hand-made state first. Without it, the two refusals that follow could come from a
    // puck that doesn't count as shot.
    ASSERT_TRUE(pPuck->ShotReleased());
    EXPECT_TRUE(g.ShouldSave());
    // His own side's shot is not his to save.
    pPuck->m_pReleaseTeam = &scene->teams[0];
    EXPECT_FALSE(g.ShouldSave());
    pPuck->m_pReleaseTeam = &scene->teams[1];
    g.m_eCurrentAction = A_THROWSAVE;
    EXPECT_FALSE(g.ShouldSave()) << "already saving";
    g.m_eCurrentAction = A_NONE;
}

TEST_F(SaveDecisions, AgainstAOneTimerHeWaitsUntilTheSaveIsDue)
{
    tGoalie& g = HomeGoalie();
    tSkater& s = Shooter(1.0f, -15.0f);
    ASSERT_NE(g.ChooseSave(&s, bVector3(0.5f, kG, 0.3f), 15.0f, 0.0f), nullptr);
    s.m_eCurrentAction = A_ONETIMER;
    pPuck->m_pReleaseTeam = &scene->teams[1];
    // With the clock stopped, a refusal can't come from a running wait; it has to come from the
    // time worked out afresh.
    g.m_pSaveDelayClock->Stop();
    // 8.5 m at 15 m/s against an impact frame of a few frames: not yet.
    const float wait = g.CalculateSaveTimeAndPosition(true, true);
    // The return value is a time in seconds, and 1/30 is one frame. 8.5 m at 15 m/s takes about
    // 0.57 s, well beyond that.
    ASSERT_GT(wait, 1.0f / 30.0f);
    EXPECT_FALSE(g.ShouldSave());
    // The same one-timer from in close: at once.
    tSkater& near = Shooter(0.5f, -21.0f);
    near.m_eCurrentAction = A_ONETIMER;
    ASSERT_NE(g.ChooseSave(&near, bVector3(0.5f, kG, 0.3f), 40.0f, 0.0f), nullptr);
    g.m_pSaveDelayClock->Stop();
    ASSERT_LE(g.CalculateSaveTimeAndPosition(true, true), 1.0f / 30.0f);
    EXPECT_TRUE(g.ShouldSave());
}

TEST_F(SaveDecisions, TheDebugOverrideReplacesEverySaveChosen)
{
    tGoalie& g = HomeGoalie();
    tSkater& s = Shooter(1.0f, -15.0f);
    // Standing in crease movement he would save from eReady, and going down early from
    // eReadyToButterfly, so an eButterfly record can come from the override alone. The object
    // needs its name: an unnamed one would be destroyed at the end of this statement.
    const DebugSave debug(eButterfly, eFarLeftLow);
    EXPECT_EQ(g.ChooseSave(&s, bVector3(0.5f, kG, 0.3f), 25.0f, 0.0f), tGoalie::GetSaveAnimData(eButterfly, eFarLeftLow));
    g.m_pCurrentSaveInfo = nullptr;
    EXPECT_EQ(g.ChooseButterflySave(), tGoalie::GetSaveAnimData(eButterfly, eFarLeftLow));
}

TEST_F(SaveDecisions, ARecordWithoutAnAnimationIsNeverPlayedNorPosed)
{
    tGoalie& g = HomeGoalie();
    tSkater& s = Shooter(1.0f, -15.0f);
    // Only the debug override can reach one.
    const tSaveAnimData* r = nullptr;
    {
        // The override ends with this block, so the posing below runs with the ordinary globals,
        // while r still points into the table.
        const DebugSave debug(eReadyToSide, eNearRightHigh);
        r = g.ChooseSave(&s, bVector3(0.5f, kG, 0.3f), 25.0f, 0.0f);
    }
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nStateVariable, -1);
    EXPECT_EQ(g.PickSaveAnim(r), -1);
    // His joint is where it is now, and his spheres are those he has.
    const bVector3 now = g.GetJointCentre(static_cast<eBipedJointIndex>(r->nJointIndex));
    g.CalculateSaveTimeAndPosition(true, true);
    EXPECT_NEAR(tSaveAnimData::vShootAtLocation.x, now.x, 1e-4f);
    EXPECT_NEAR(tSaveAnimData::vShootAtLocation.z, now.z, 1e-4f);
    // The save-start matrices are static. They are taken from his present place before the spheres
    // are foreseen, so no earlier save's start is used.
    g.CalculateWorld2LocalAndLocal2World(tGoalie::s_m4World2LocalFromSaveStart, tGoalie::s_m4Local2WorldFromSaveStart);
    g.CalculateFutureCollisionSpheres(0.0f, false);
    const tHeirarchicalSphere& s0 = g.CollisionSphereList[0];
    // A sphere is stored as an offset from its joint. GetPosition turns that offset into a point
    // in the world, which is what the foreseen sphere is compared with.
    const bVector3 head = g.GetPosition(static_cast<eBipedJointIndex>(s0.nJointIndex),
                                        bVector3(s0.v4Location.x, s0.v4Location.y, s0.v4Location.z));
    EXPECT_NEAR(g.m_v4SaveCollisionSpheres[0].pos.x, head.x, 1e-4f);
    EXPECT_NEAR(g.m_v4SaveCollisionSpheres[0].pos.z, head.z, 1e-4f);
}

TEST_F(SaveDecisions, BothGoaliesShareOneSaveRecordTheLastChoiceWins)
{
    tGoalie& home = HomeGoalie();
    tSkater& s = Shooter(1.0f, -15.0f);
    ASSERT_NE(home.ChooseSave(&s, bVector3(-0.5f, kG, 1.0f), 25.0f, 0.0f), nullptr);
    // Zone and point are copied by value here, because the away goalie's choice below overwrites
    // the statics.
    const int homeZone = tSaveAnimData::nSaveZone;
    const bVector3 homePoint = tSaveAnimData::vShootAtLocation;
    // The away goalie picks a save against a home shooter at the other end.
    tGoalie& away = AwayGoalie();
    // The mirror image of the home goalie's place: the same distance out at the other end, facing
    // down the ice.
    Scene::Place(away, 0.0f, 22.5f, kDown, ANM_RDY_IDLE);
    away.Animate();
    away.m_eCurrentStateMachine = SM_CREASE_MOVEMENT;
    Put(Home(), -2.0f, 14.2f, kUp);
    Settle();
    ASSERT_NE(away.ChooseSave(&Home(), bVector3(0.6f, -kG, 0.2f), 18.0f, 0.0f), nullptr);
    EXPECT_EQ(tSaveAnimData::fShotSpeed, 18.0f);
    // The heights alone force this: the home target at 1.0 is a high zone, an odd number, and the
    // away target at 0.2 is a low one, an even number.
    EXPECT_NE(tSaveAnimData::nSaveZone, homeZone);
    // The shared point has moved to the away end, where y is positive, while the copy taken
    // earlier still lies at the home end.
    EXPECT_GT(tSaveAnimData::vShootAtLocation.y, 0.0f);
    EXPECT_LT(homePoint.y, 0.0f);
    // The home goalie still holds his record; the shared figures are the
    // away goalie's.
    EXPECT_NE(home.m_pCurrentSaveInfo, nullptr);
}

}  // namespace
