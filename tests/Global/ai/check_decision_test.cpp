// Deciding to check: whom a checker goes for, when a computer skater checks
// a man and with what (the body or the stick), the cool-downs between his
// decisions, the goalie's poke, dive and body check, and who may be checked
// or poked at all. Positions and closing speeds are worked out from the
// bodies (nobody is in a position table here).
#include <cmath>
#include <cstdint>
#include <functional>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/net.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "Global/src/tutorial/Tutorial.h"
#include "tests/Global/ai/PassFixture.h"

namespace {

using aitest::PassFixture;

constexpr unsigned short kUp = 0x4000;
constexpr unsigned short kDown = 0xC000;

class CheckDecisionTest : public PassFixture {
protected:
    void SetUp() override
    {
        PassFixture::SetUp();
        CreateNets();
        savedHandicap = gHomeSkaterHandicap;
        savedSeed = g_unGameRandomSeed;
        g_unGameRandomSeed = 12345;
        // Everybody out of the way at the far ends; each test brings in
        // whom it needs.
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < 2; ++i)
                Place(*skaters[side][i], -20.0f + 5.0f * i + 20.0f * side, side == 0 ? -15.0f : 15.0f,
                      side == 0 ? kUp : kDown);
        Level(10);
        game.mTeams[0].check = game.mTeams[1].check = 50;
    }
    void TearDown() override
    {
        DestroyNets();
        gHomeSkaterHandicap = savedHandicap;
        g_unGameRandomSeed = savedSeed;
        PassFixture::TearDown();
    }

    // The home side's level (the away side plays 20 minus it).
    void Level(int home)
    {
        match->nDifficultyLevel = 10;
        gHomeSkaterHandicap = home - 10;
    }
    // The next draw of 100 the stream will give, left undrawn.
    static int NextDraw(int skip = 0)
    {
        const unsigned seed = g_unGameRandomSeed;
        for (int i = 0; i < skip; ++i)
            GameRandomDebug(0.1f, __FILE__, __LINE__);
        const int k = GameRandomDebug(100, __FILE__, __LINE__);
        g_unGameRandomSeed = seed;
        return k;
    }
    // The home side's check rating made to win or lose the next draw.
    void Rated(bool won)
    {
        while (!won && NextDraw() == 0)
            ++g_unGameRandomSeed;
        game.mTeams[0].check = won ? 100u : static_cast<unsigned>(NextDraw() - 1);
    }

    // Nobody carries the puck.
    void Free()
    {
        if (pPuck->pOwner != nullptr)
            pPuck->pOwner->pMyPuck = nullptr;
        pPuck->pOwner = nullptr;
    }
    // He takes the puck where he stands, holding it `held` seconds.
    void Give(tPlayer& p, float x, float y, unsigned short heading = kDown, float held = 1.0f)
    {
        Free();
        p.m_pDisablePickup->Stop();
        Carry(p, x, y, held, heading);
    }

    tSkater& Me() { return *skaters[0][0]; }
    tSkater& Carrier() { return *skaters[1][0]; }
    tSkater& Other() { return *skaters[1][1]; }
    tGoalie& Goalie() { return *goalies[0]; }

    // The home skater at the origin facing up the ice, the away carrier r
    // metres ahead of him skating at him at `closing` m/s, held 1 s.
    void Face(float r, float closing = 0.0f, bool backwards = false)
    {
        Place(Me(), 0.0f, 0.0f, kUp);
        Me().m_bBackwards = backwards ? 1 : 0;
        Give(Carrier(), 0.0f, r);
        Carrier().SetVelocity(bVector3(0.0f, -closing, 0.0f));
        NewFrame();
    }
    float CoolDown() { return Me().m_pCheckClock->end; }
    bool Cooling() { return ClockRunning(Me().m_pCheckClock); }

    int savedHandicap = 0;
    unsigned savedSeed = 0;
};

// --- Whom a checker goes for -----------------------------------------------

TEST_F(CheckDecisionTest, PickCheckTargetTakesTheNearestInTheConeTheCarrierCountingNearer)
{
    Place(Me(), 0.0f, 0.0f, kUp);
    // Two men equally far: the first of the list stays.
    Place(Carrier(), -1.2f, 1.6f, kDown);
    Place(Other(), 1.2f, 1.6f, kDown);
    EXPECT_EQ(Me().PickCheckTarget(gMaxLungeRadius), &Carrier());

    // The carrier 3.9 m off counts as 2.4 m: he beats a free man at 2.5 m,
    // not one at 2.3 m.
    Give(Other(), 0.0f, 3.9f);
    Place(Carrier(), 1.0f, std::sqrt(2.5f * 2.5f - 1.0f), kDown);
    EXPECT_EQ(Me().PickCheckTarget(4.0f), &Other());
    Place(Carrier(), 1.0f, std::sqrt(2.3f * 2.3f - 1.0f), kDown);
    EXPECT_EQ(Me().PickCheckTarget(4.0f), &Carrier());
}

TEST_F(CheckDecisionTest, PickCheckTargetSkipsMenDownBehindOrOutOfReach)
{
    Place(Me(), 0.0f, 0.0f, kUp);
    Place(Carrier(), 0.0f, 1.0f, kDown);
    Place(Other(), 0.5f, 2.0f, kDown);
    Carrier().m_eCurrentAction = A_FALLDOWN;
    EXPECT_EQ(Me().PickCheckTarget(gMaxLungeRadius), &Other());
    Other().m_eCurrentAction = A_FALLDOWN;
    EXPECT_EQ(Me().PickCheckTarget(gMaxLungeRadius), nullptr);
    Carrier().m_eCurrentAction = Other().m_eCurrentAction = A_NONE;

    // Behind him: more than 90 degrees off his body.
    Place(Carrier(), 0.0f, -1.0f, kUp);
    Place(Other(), 1.5f, -0.1f, kUp);
    EXPECT_EQ(Me().PickCheckTarget(gMaxLungeRadius), nullptr);

    // 3.5 m off: out of reach standing, in reach closing at 10 m/s
    // ((3.5 - 2.7) / 10 = 0.08 s).
    Place(Carrier(), 0.0f, 3.5f, kDown);
    EXPECT_EQ(Me().PickCheckTarget(gMaxLungeRadius), nullptr);
    Place(Carrier(), 0.0f, 3.5f, kDown, 0.0f, -10.0f);
    EXPECT_EQ(Me().PickCheckTarget(gMaxLungeRadius), &Carrier());
    // Skating backwards only the man's own speed closes: mine does not.
    Place(Carrier(), 0.0f, 3.5f, kDown);
    Place(Me(), 0.0f, 0.0f, kUp, 0.0f, 10.0f);
    Me().m_bBackwards = 1;
    EXPECT_EQ(Me().PickCheckTarget(gMaxLungeRadius), nullptr);
    Me().m_bBackwards = 0;
    EXPECT_EQ(Me().PickCheckTarget(gMaxLungeRadius), &Carrier());
}

TEST_F(CheckDecisionTest, AGoalieIsPickedOnlyWithinTheNarrowerCone)
{
    Place(Me(), 0.0f, 10.0f, kUp);
    // The away goalie 2 m off, 40 and 50 degrees off the body direction.
    for (const auto& [degrees, picked] : {std::pair{40.0f, true}, std::pair{50.0f, false}}) {
        const float a = (90.0f - degrees) * 3.14159265f / 180.0f;
        Place(*goalies[1], 2.0f * std::cos(a), 10.0f + 2.0f * std::sin(a), kDown);
        EXPECT_EQ(Me().PickCheckTarget(gMaxLungeRadius), picked ? goalies[1] : nullptr) << degrees;
    }
}

// --- The computer skater's decision ----------------------------------------

TEST_F(CheckDecisionTest, AManWhoJustTookThePuckIsGivenAMoment)
{
    Face(2.0f);
    pPuck->m_pPossessionClock->counter = 0.2f;
    EXPECT_EQ(Me().ShouldCheck(&Carrier()), CHK_NONE);
    EXPECT_FALSE(Cooling()) << "no decision was made";

    pPuck->m_pPossessionClock->counter = 0.25f;
    Rated(true);
    EXPECT_EQ(Me().ShouldCheck(&Carrier()), CHK_BODY);
    EXPECT_TRUE(Cooling());
    // A running check clock answers at once and leaves the clock alone.
    const float before = Me().m_pCheckClock->end;
    EXPECT_EQ(Me().ShouldCheck(&Carrier()), CHK_NONE);
    EXPECT_FLOAT_EQ(Me().m_pCheckClock->end, before);
}

TEST_F(CheckDecisionTest, TheKindAgainstACarrierByDistanceDrawAndDirection)
{
    struct Case {
        float r, closing;
        bool backwards, rated, onFire;
        tCheckType want;
    };
    const Case cases[] = {
        {2.0f, 0.0f, false, true, false, CHK_BODY},
        {2.0f, 0.0f, false, false, false, CHK_POKE},
        {2.0f, 0.0f, false, false, true, CHK_BODY},  // a side on fire hits
        {1.0f, 0.0f, false, true, false, CHK_BODY},
        {1.0f, 0.0f, false, false, false, CHK_NONE},
        // From 2.5 to 3 m a forward checker who wins the draw rides on.
        {2.7f, 0.0f, false, true, false, CHK_NONE},
        {2.7f, 3.0f, false, true, false, CHK_NONE},  // even with him in reach
        {2.7f, 0.0f, false, false, false, CHK_POKE},
        {2.7f, 3.0f, true, true, false, CHK_BODY},
        {2.7f, 3.0f, true, false, false, CHK_POKE},
        {3.2f, 0.0f, false, true, false, CHK_NONE},
        {3.2f, 0.0f, false, false, false, CHK_NONE},
    };
    for (const Case& c : cases) {
        Me().m_pCheckClock->Stop();
        teams[0].m_bOnFire = c.onFire ? 1 : 0;
        Face(c.r, c.closing, c.backwards);
        Rated(c.rated);
        EXPECT_EQ(Me().ShouldCheck(&Carrier()), c.want)
            << c.r << " m, backwards " << c.backwards << ", rated " << c.rated << ", on fire " << c.onFire;
    }
}

TEST_F(CheckDecisionTest, APokeIsNotThrownAtAGuardedPuckByABackwardChecker)
{
    Face(2.0f, 0.0f, true);
    Carrier().m_eCurrentAction = A_GUARD_PUCK;
    Carrier().pAnimations[0]->fTvalue = 0.3f;
    Rated(false);
    EXPECT_EQ(Me().ShouldCheck(&Carrier()), CHK_NONE);

    Me().m_pCheckClock->Stop();
    Carrier().pAnimations[0]->fTvalue = 0.2f;
    Rated(false);
    EXPECT_EQ(Me().ShouldCheck(&Carrier()), CHK_POKE);
}

TEST_F(CheckDecisionTest, TheRatingIsDrawnOnlyForACarrierInFront)
{
    // A man without the puck is hit without a draw.
    Place(Me(), 0.0f, 0.0f, kUp);
    Place(Other(), 0.0f, 2.0f, kDown);
    Give(Carrier(), 10.0f, 10.0f);
    unsigned seed = g_unGameRandomSeed;
    EXPECT_EQ(Me().ShouldCheck(&Other()), CHK_BODY);
    EXPECT_EQ(g_unGameRandomSeed, seed);

    // A carrier behind him is refused before the draw.
    Me().m_pCheckClock->Stop();
    Face(2.0f);
    Place(Carrier(), 0.0f, -2.0f, kUp);
    seed = g_unGameRandomSeed;
    EXPECT_EQ(Me().ShouldCheck(&Carrier()), CHK_NONE);
    EXPECT_EQ(g_unGameRandomSeed, seed);

    // A team-mate is never checked.
    Me().m_pCheckClock->Stop();
    Place(*skaters[0][1], 0.0f, 1.0f, kUp);
    EXPECT_EQ(Me().ShouldCheck(skaters[0][1]), CHK_NONE);
    EXPECT_FALSE(Cooling());
}

TEST_F(CheckDecisionTest, CoolDownsByDifficultyAndSettings)
{
    // Refusals: a carrier behind him.
    for (const auto& [level, wait] : {std::pair{20, 0.2f}, std::pair{0, 1.5f}, std::pair{10, 0.85f}}) {
        Me().m_pCheckClock->Stop();
        Level(level);
        Face(2.0f);
        Place(Carrier(), 0.0f, -2.0f, kUp);
        EXPECT_EQ(Me().ShouldCheck(&Carrier()), CHK_NONE);
        EXPECT_NEAR(CoolDown(), wait, 1e-5f) << "level " << level;
    }

    // A confirmed check at level 10: 3.5 - 1.65 less the setting, never
    // below nothing.
    struct Case {
        bool body;
        float frequency, wait;
    };
    for (const Case& c : {Case{true, 1.0f, 0.85f}, Case{true, 0.0f, 1.85f}, Case{false, 0.5f, 1.35f},
                          Case{true, 2.5f, 0.0f}}) {
        Me().m_pCheckClock->Stop();
        Level(10);
        Advanced().hittingFrequency = c.body ? c.frequency : 0.0f;
        Advanced().pokeCheckFrequency = c.body ? 0.0f : c.frequency;
        Face(2.0f);
        Rated(c.body);
        EXPECT_EQ(Me().ShouldCheck(&Carrier()), c.body ? CHK_BODY : CHK_POKE);
        EXPECT_NEAR(CoolDown(), c.wait, 1e-5f) << c.body << " " << c.frequency;
    }
}

TEST_F(CheckDecisionTest, ASideWithPadsPlaysToTheOtherSidesLevel)
{
    // The home side has a pad: its computer skaters wait as long as the
    // level 20 minus the away side's (home 4, away 16: 4).
    teams[0].m_nNumberControllers = 1;
    Level(4);
    Face(2.0f);
    Place(Carrier(), 0.0f, -2.0f, kUp);
    EXPECT_EQ(Me().ShouldCheck(&Carrier()), CHK_NONE);
    EXPECT_NEAR(CoolDown(), 1.5f - 1.3f * 4.0f / 20.0f, 1e-5f);
    teams[0].m_nNumberControllers = 0;
}

TEST_F(CheckDecisionTest, ShootersAndPassersAreSparedUpToLevelEight)
{
    for (const auto& [level, spared] : {std::pair{8, true}, std::pair{9, false}}) {
        for (eAction action : {A_WRISTSHOT, A_PASSING}) {
            Me().m_pCheckClock->Stop();
            Level(level);
            Face(2.0f);
            Carrier().m_eCurrentAction = action;
            Rated(true);
            EXPECT_EQ(Me().ShouldCheck(&Carrier()), spared ? CHK_NONE : CHK_BODY) << level << " " << action;
            Carrier().m_eCurrentAction = A_NONE;
        }
    }
}

TEST_F(CheckDecisionTest, TheHockeySchoolLessonsDecideTheKindWithoutADraw)
{
    struct Case {
        int lesson;
        float r;
        tCheckType want;
        float wait;
    };
    for (const Case& c : {Case{eTUTORIAL_DEKE, 2.0f, CHK_BODY, 0.7f}, Case{eTUTORIAL_GUARDPUCK, 1.0f, CHK_POKE, 0.7f},
                          Case{eTUTORIAL_GUARDPUCK, 5.0f, CHK_NONE, 0.3f}}) {
        InGame(
            [&] {
                tTutorial* school = new tTutorial;
                school->eTutorialType = c.lesson;
                return school;
            },
            [&] {
                tGame::ePlaySubState = PSS_GAME_PLAY;
                Me().m_pCheckClock->Stop();
                Face(c.r);
                const unsigned seed = g_unGameRandomSeed;
                EXPECT_EQ(Me().ShouldCheck(&Carrier()), c.want) << c.lesson;
                EXPECT_EQ(g_unGameRandomSeed, seed);
                EXPECT_NEAR(CoolDown(), c.wait, 1e-5f);
            });
    }
}

TEST_F(CheckDecisionTest, AReceiverOfAPassIsLeftAloneWhereInterferenceWouldBeCalled)
{
    game.GetGameSettings()->penalties = 1;
    // An away pass to the man 2 m ahead of me: at centre ice for the
    // computer side with pads, in my attacking half for one without.
    auto passTo = [&](tSkater& receiver) {
        Give(Other(), 5.0f, receiver.Current().a.v4Position.y);
        pPuck->m_pPassTarget = &receiver;
        pPuck->pOwner = nullptr;
        Other().pMyPuck = nullptr;
        pPuck->m_eReleaseType = RT_PASS;
        pPuck->m_nCollidedSinceRelease = 0;
        pPuck->SetVelocityVector(bVector3(-15.0f, 0.0f, 0.0f));
        pPuck->m_pPassClock->Reset(0.3f, 1.5f, 1.0f);
        pPuck->m_pPassClock->Start();
        NewFrame();
    };
    struct Case {
        float y;        // of the checker; the receiver 2 m further up
        bool pads;
        bool refused;
    };
    for (const Case& c : {Case{0.0f, true, true}, Case{3.0f, false, true}, Case{-8.0f, false, false}}) {
        Me().m_pCheckClock->Stop();
        teams[0].m_nNumberControllers = c.pads ? 1 : 0;
        Place(Me(), 0.0f, c.y, kUp);
        Place(Carrier(), 0.0f, c.y + 2.0f, kDown);
        passTo(Carrier());
        ASSERT_TRUE(pPuck->IsPassInProgress());
        EXPECT_EQ(Me().ShouldCheck(&Carrier()), c.refused ? CHK_NONE : CHK_BODY) << c.y << " " << c.pads;
    }
    teams[0].m_nNumberControllers = 0;

    // Behind my own goal line he is never hit, penalties or not.
    game.GetGameSettings()->penalties = 0;
    Me().m_pCheckClock->Stop();
    Place(Me(), 0.0f, -22.5f, kDown);
    Place(Carrier(), 0.0f, -24.5f, kUp);
    passTo(Carrier());
    EXPECT_EQ(Me().ShouldCheck(&Carrier()), CHK_NONE);
}

TEST_F(CheckDecisionTest, ASideNearAPenaltyDrawsToSpareAFarReceiver)
{
    game.GetGameSettings()->penalties = 1;
    teams[0].m_fInfractionMeter = g_fInfractionMeterMax - g_fInfractionAmountPassInterference;
    Goalie().m_fFatigueMeter = 0.0f;
    // My net is at -y: the receiver at y = -8 stands about 15.8 m from it:
    // a chance of 50 - 7.8 in 100.
    Place(Me(), 0.0f, -10.0f, kUp);
    Place(Carrier(), 0.0f, -8.0f, kDown);
    Give(Other(), 5.0f, -8.0f);
    pPuck->m_pPassTarget = &Carrier();
    pPuck->pOwner = nullptr;
    Other().pMyPuck = nullptr;
    pPuck->m_eReleaseType = RT_PASS;
    pPuck->SetVelocityVector(bVector3(-15.0f, 0.0f, 0.0f));
    pPuck->m_pPassClock->Reset(0.3f, 1.5f, 1.0f);
    pPuck->m_pPassClock->Start();
    NewFrame();
    ASSERT_TRUE(pPuck->IsPassInProgress());
    const float n = std::fabs(-8.0f - pNegativeNet->GetPositionVector2().y);
    // A fresh goalie makes the side keep off a quarter more often.
    for (const float fresh : {0.0f, 100.0f}) {
        Goalie().m_fFatigueMeter = fresh;
        const float chance = 50.0f - (n - 8.0f) + 25.0f * fresh / 100.0f;
        int spared = 0;
        for (int k = 0; k < 40; ++k) {
            Me().m_pCheckClock->Stop();
            const int draw = NextDraw();
            const tCheckType got = Me().ShouldCheck(&Carrier());
            EXPECT_EQ(got, static_cast<float>(draw) < chance ? CHK_NONE : CHK_BODY) << draw << " fresh " << fresh;
            spared += got == CHK_NONE;
        }
        EXPECT_GT(spared, 0);
        EXPECT_LT(spared, 40);
    }
    // Below the meter's mark no draw is made.
    teams[0].m_fInfractionMeter = g_fInfractionMeterMax - g_fInfractionAmountPassInterference - 1.0f;
    Me().m_pCheckClock->Stop();
    const unsigned seed = g_unGameRandomSeed;
    EXPECT_EQ(Me().ShouldCheck(&Carrier()), CHK_BODY);
    EXPECT_EQ(g_unGameRandomSeed, seed);
}

TEST_F(CheckDecisionTest, APokeIsConfirmedOnlyWhereThePuckWillBeInReach)
{
    // 2 m off and not won: a poke, unless the carrier pulls away so that
    // the puck is beyond 3 m in 0.2 s.
    Advanced().pokeCheckFrequency = 0.0f;
    for (const auto& [away, want] : {std::pair{4.0f, CHK_POKE}, std::pair{6.0f, CHK_NONE}}) {
        Me().m_pCheckClock->Stop();
        Face(2.0f);
        Carrier().SetVelocity(bVector3(0.0f, away, 0.0f));
        NewFrame();
        Rated(false);
        EXPECT_EQ(Me().ShouldCheck(&Carrier()), want) << away;
    }
    EXPECT_NEAR(CoolDown(), 0.85f, 1e-5f) << "an unconfirmed check cools down as a refusal";
}

TEST_F(CheckDecisionTest, WithoutAnOtherSideTheCheckerLooksAtHisOwn)
{
    Place(Me(), 0.0f, 0.0f, kUp);
    Place(*skaters[0][1], 0.0f, 1.5f, kUp);
    teams[0].m_pOtherTeam = nullptr;
    EXPECT_EQ(Me().PickCheckTarget(gMaxLungeRadius), skaters[0][1]);
    teams[0].m_pOtherTeam = &teams[1];
    EXPECT_EQ(Me().PickCheckTarget(gMaxLungeRadius), nullptr);
}

// --- The goalie ------------------------------------------------------------

class GoalieCheckTest : public CheckDecisionTest {
protected:
    void SetUp() override
    {
        CheckDecisionTest::SetUp();
        game.GetGameSettings()->skillLevel = 2;
        // In his crease, 1.2 m out from his net.
        gy = pNegativeNet->GetPositionVector2().y + 1.2f;
        Place(Goalie(), 0.0f, gy, kUp);
        Place(*goalies[1], 0.0f, -gy, kDown);
    }
    float gy = 0.0f;
    // A loose puck at (x, y, z) moving at v.
    void Loose(float x, float y, float z, const bVector3& v = bVector3(0.0f, 0.0f, 0.0f))
    {
        pPuck->pOwner = nullptr;
        pPuck->Teleport(bVector3(x, y, z));
        pPuck->SetVelocityVector(v);
        NewFrame();
    }
};

TEST_F(GoalieCheckTest, HePokesALoosePuckLowSlowAndInFrontNearHisNet)
{
    struct Case {
        float x, y, z;
        bVector3 v;
        tCheckType want;
    };
    // y is out from the goalie.
    const Case cases[] = {
        {0.0f, 1.5f, 0.02f, {0.0f, 0.0f, 0.0f}, CHK_POKE},
        {0.0f, 1.5f, 0.02f, {9.9f, 0.0f, 0.0f}, CHK_POKE},
        {0.0f, 1.5f, 0.02f, {10.0f, 0.0f, 0.0f}, CHK_NONE},
        {0.0f, 1.5f, 0.19f, {0.0f, 0.0f, 0.0f}, CHK_POKE},
        {0.0f, 1.5f, 0.2f, {0.0f, 0.0f, 0.0f}, CHK_NONE},
        {0.0f, 2.5f, 0.02f, {0.0f, 0.0f, 0.0f}, CHK_NONE},  // out of reach
        {0.0f, 2.5f, 0.02f, {0.0f, -6.0f, 0.0f}, CHK_POKE},  // coming at him: 2.5 - 0.6
        {0.0f, -0.8f, 0.02f, {0.0f, 0.0f, 0.0f}, CHK_NONE},  // behind him
    };
    for (const Case& c : cases) {
        Loose(c.x, gy + c.y, c.z, c.v);
        Goalie().m_nActionTemp = 77;
        EXPECT_EQ(Goalie().ShouldCheck(nullptr), c.want) << c.y << " " << c.z << " " << c.v.x << " " << c.v.y;
        EXPECT_EQ(Goalie().m_nActionTemp, 77) << "a loose-puck answer is not kept";
    }
    // Nor when icing is pending, or away from his net.
    Loose(0.0f, gy + 1.5f, 0.02f);
    pPuck->m_eIcingFlag = eIF_RELEASED_AWAY;
    EXPECT_EQ(Goalie().ShouldCheck(nullptr), CHK_NONE);
    pPuck->m_eIcingFlag = eIF_NONE;
    Place(Goalie(), 0.0f, gy + 1.0f, kUp);
    Loose(0.0f, gy + 2.0f, 0.02f);
    EXPECT_EQ(Goalie().ShouldCheck(nullptr), CHK_NONE);
}

TEST_F(GoalieCheckTest, AComputerGoalieChecksOnlyFromTheSecondSkillLevelAndInPlay)
{
    Loose(0.0f, gy + 1.5f, 0.02f);
    for (const auto& [skill, want] : {std::pair{0, CHK_NONE}, std::pair{1, CHK_NONE}, std::pair{2, CHK_POKE}}) {
        game.GetGameSettings()->skillLevel = static_cast<uint8_t>(skill);
        EXPECT_EQ(Goalie().ShouldCheck(nullptr), want) << skill;
    }
    // A side with a pad checks at any level.
    game.GetGameSettings()->skillLevel = 0;
    teams[0].m_nNumberControllers = 1;
    EXPECT_EQ(Goalie().ShouldCheck(nullptr), CHK_POKE);
    teams[0].m_nNumberControllers = 0;
    game.GetGameSettings()->skillLevel = 2;

    tGame::ePlaySubState = PSS_DOING_FACEOFF;
    EXPECT_EQ(Goalie().ShouldCheck(nullptr), CHK_NONE);
    tGame::ePlaySubState = PSS_GAME_PLAY;
    Goalie().m_eCurrentStateMachine = SM_SMOTHER;
    EXPECT_EQ(Goalie().ShouldCheck(nullptr), CHK_NONE);
    Goalie().m_eCurrentStateMachine = SM_NONE;
    Goalie().m_eCurrentAction = A_THROWSAVE;
    EXPECT_EQ(Goalie().ShouldCheck(nullptr), CHK_NONE);
}

TEST_F(GoalieCheckTest, AgainstACarrierHisAnswerIsKeptAndTheDrawsComeInOrder)
{
    // A carrier straight out 1.5 m in front, standing: a poke after the two
    // range draws; no team-mate near, so no dive.
    Give(Carrier(), 0.0f, gy + 1.5f);
    const unsigned seed = g_unGameRandomSeed;
    EXPECT_EQ(Goalie().ShouldCheck(&Carrier()), CHK_POKE);
    EXPECT_EQ(Goalie().m_nActionTemp, CHK_POKE);
    const unsigned after = g_unGameRandomSeed;
    g_unGameRandomSeed = seed;
    GameRandomDebug(0.1f, __FILE__, __LINE__);
    GameRandomDebug(0.1f, __FILE__, __LINE__);
    EXPECT_EQ(g_unGameRandomSeed, after) << "the two range draws and no more";

    // Shooting a wrist shot he is left alone, and the answer is kept; a
    // wrap-around only by a tired goalie.
    struct Case {
        eAction his;
        float fresh;
        tCheckType want;
    };
    for (const Case& c : {Case{A_WRISTSHOT, 100.0f, CHK_NONE}, Case{A_WRAPAROUND, 59.0f, CHK_NONE},
                          Case{A_WRAPAROUND, 60.0f, CHK_POKE}}) {
        Carrier().m_eCurrentAction = c.his;
        Goalie().m_fFatigueMeter = c.fresh;
        Goalie().m_nActionTemp = 77;
        EXPECT_EQ(Goalie().ShouldCheck(&Carrier()), c.want) << c.his << " " << c.fresh;
        EXPECT_EQ(Goalie().m_nActionTemp, c.want);
    }
    Carrier().m_eCurrentAction = A_NONE;
}

TEST_F(GoalieCheckTest, WithATeamMateNearHeDivesOnAnOddDrawUnlessHeJustDid)
{
    // My defenceman beside me is nearer than any other opponent.
    Place(Me(), 2.0f, gy + 1.0f, kUp);
    Give(Carrier(), 0.0f, gy + 1.7f);
    for (int attempt = 0; attempt < 40; ++attempt) {
        Goalie().m_pCheckClock->Stop();
        const bool odd = (NextDraw(2) & 1) != 0;
        EXPECT_EQ(Goalie().ShouldCheck(&Carrier()), odd ? CHK_DIVING_POKE : CHK_POKE);
        EXPECT_TRUE(ClockRunning(Goalie().m_pCheckClock));
        EXPECT_NEAR(Goalie().m_pCheckClock->end, 0.1f, 1e-6f);
        // Straight after, the clock refuses the dive whatever the draw.
        EXPECT_EQ(Goalie().ShouldCheck(&Carrier()), CHK_POKE);
    }
}

TEST_F(GoalieCheckTest, HeBodyChecksAManComingStraightAtHim)
{
    // The puck loose behind, a man skating at him at 2 m/s: within 1.85 m
    // after the look-ahead, no draw.
    Loose(5.0f, gy + 7.0f, 0.02f);
    Place(Carrier(), 0.0f, gy + 1.9f, kDown, 0.0f, -2.0f);
    const unsigned seed = g_unGameRandomSeed;
    EXPECT_EQ(Goalie().ShouldCheck(&Carrier()), CHK_BODY);
    EXPECT_EQ(g_unGameRandomSeed, seed);
    EXPECT_EQ(Goalie().m_nActionTemp, CHK_BODY);

    struct Case {
        float y, vx, vy;
        int mates;
        tCheckType want;
    };
    for (const Case& c : {Case{1.9f, 0.0f, -0.5f, 0, CHK_NONE},   // closing too slowly
                          Case{1.9f, 2.5f, -2.0f, 0, CHK_NONE},   // sliding across
                          Case{2.2f, 0.0f, -2.0f, 0, CHK_NONE},   // 2.2 - 0.2 too far
                          Case{1.9f, 0.0f, -2.0f, 0, CHK_BODY},
                          Case{1.9f, 0.0f, -2.0f, 2, CHK_NONE}}) {  // two of mine near
        Place(Carrier(), 0.0f, gy + c.y, kDown, c.vx, c.vy);
        for (int i = 0; i < c.mates; ++i)
            Place(*skaters[0][i], -2.0f + 4.0f * i, gy + 0.5f, kUp);
        EXPECT_EQ(Goalie().ShouldCheck(&Carrier()), c.want) << c.y << " " << c.vx << " " << c.vy << " " << c.mates;
    }
}

// --- Who may be checked or poked -------------------------------------------

TEST_F(CheckDecisionTest, WhoMayBeCheckedOrPoked)
{
    struct Case {
        bool goalie;
        eAction action;
        bool checked, poked;
    };
    const Case cases[] = {
        {false, A_NONE, true, true},          {false, A_FALLDOWN, false, true},
        {false, A_GUARD_PUCK, true, false},   {false, A_ONETIMER, true, false},
        {false, A_LINKED_ANIMATION, false, true},
        {true, A_NONE, true, true},           {true, A_DEKE, false, true},
        {true, A_POKING, false, true},        {true, A_THROWSAVE, true, false},
        {true, A_GUARD_PUCK, true, false},    {true, A_FALLDOWN, false, true},
    };
    for (const Case& c : cases) {
        tPlayer& p = c.goalie ? static_cast<tPlayer&>(Goalie()) : Me();
        p.m_eCurrentAction = c.action;
        EXPECT_EQ(p.CanBeChecked(), c.checked) << c.goalie << " " << c.action;
        EXPECT_EQ(p.CanBePoked(), c.poked) << c.goalie << " " << c.action;
        p.m_eCurrentAction = A_NONE;
    }
    // A goalie recovering, smothering, or set for a save with a puck just
    // taken is not poked.
    Goalie().m_eCurrentDesire = D_RECOVER;
    EXPECT_FALSE(Goalie().CanBePoked());
    Goalie().m_eCurrentDesire = D_NONE;
    Goalie().m_eCurrentStateMachine = SM_SMOTHER;
    EXPECT_FALSE(Goalie().CanBePoked());
    Goalie().m_eCurrentStateMachine = SM_NONE;
    Goalie().m_bInPositionForSave = true;
    pPuck->m_pPossessionClock->counter = 1.9f;
    EXPECT_FALSE(Goalie().CanBePoked());
    pPuck->m_pPossessionClock->counter = 2.0f;
    EXPECT_TRUE(Goalie().CanBePoked());
}

}  // namespace

// --- Interference ----------------------------------------------------------

namespace {

class InterferenceTest : public CheckDecisionTest {};

TEST_F(InterferenceTest, AHitOnAManWithoutThePuckIsInterferenceUnlessExcused)
{
    const float clock = tGame::pGameClock != nullptr ? tGame::pGameClock->counter : 0.0f;
    struct Case {
        const char* what;
        int carrier;          // 0 nobody, 1 the victim, 2 his team-mate, 3 my goalie, 4 his goalie
        bool passToVictim;
        bool cleanCheck;
        float sinceFaceoff;
        float meter;          // added to my side's meter
    };
    const Case cases[] = {
        {"he carries it", 1, false, false, 5.0f, 0.0f},
        {"his mate carries it", 2, false, false, 5.0f, g_fInfractionAmountInterference},
        {"my goalie holds it", 3, false, false, 5.0f, 0.0f},
        {"his own goalie holds it", 4, false, false, 5.0f, g_fInfractionAmountInterference},
        {"he just lost it", 2, false, true, 5.0f, 0.0f},
        {"just after the faceoff", 2, false, false, 0.5f, 0.0f},
        {"a pass on its way to him", 0, true, false, 5.0f, g_fInfractionAmountPassInterference},
        {"a loose puck", 0, false, false, 5.0f, g_fInfractionAmountLoosePuckInterference},
    };
    for (const Case& c : cases) {
        Place(Me(), 0.0f, 0.0f, kUp);
        Place(Carrier(), 0.0f, 1.5f, kDown);
        tPlayer* holders[] = {nullptr, &Carrier(), &Other(), &Goalie(), goalies[1]};
        goalies[0]->m_ePosition = goalies[1]->m_ePosition = pGoal;
        pPuck->pOwner = holders[c.carrier];
        pPuck->m_pPassTarget = c.passToVictim ? &Carrier() : nullptr;
        if (c.cleanCheck) {
            Carrier().m_pCleanCheckClock->Reset(0.0f, g_fCleanCheckTime, 1.0f);
            Carrier().m_pCleanCheckClock->Start();
        } else {
            Carrier().m_pCleanCheckClock->Stop();
        }
        match->m_fLastFaceOffTime = clock + c.sinceFaceoff;
        teams[0].m_fInfractionMeter = 0.0f;
        Me().RuleOnInterference(&Carrier());
        EXPECT_FLOAT_EQ(teams[0].m_fInfractionMeter, c.meter) << c.what;
    }
    pPuck->pOwner = nullptr;
}

}  // namespace
