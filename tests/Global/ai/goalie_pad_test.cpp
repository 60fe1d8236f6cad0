// A human in net: the goalie's stick in and out of his crease, his buttons
// with and without the puck, the smother's buttons, the frame of a
// pad-driven goalie, and the facing clamp and skating test they rely on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "Global/src/ai/smachine.h"
#include "tests/Global/ai/ControlFixture.h"

namespace {

using namespace aitest;

constexpr unsigned kTriangle = PAD_BUTTON_TRIANGLE;  // deke, or smother in the crease

constexpr unsigned short kUp = 0x4000;    // up the ice for the home side
constexpr unsigned short kDown = 0xC000;  // up the ice for the away side

unsigned short Deg(float degrees)
{
    return static_cast<unsigned short>(std::lround(degrees * 65536.0 / 360.0) & 0xFFFF);
}

// A goalie who tells the test when his pad starts a pass or a block.
class PadGoalie : public tGoalie {
public:
    using tGoalie::tGoalie;
    void InitiatePass(unsigned short direction, bool, bool) override
    {
        ++passes;
        passDirection = direction;
    }
    void InitiateBlockPass() override { ++blockPasses; }
    int passes = 0;
    unsigned short passDirection = 0;
    int blockPasses = 0;
};

// Pad 0 drives the home goalie, who stands in his crease in front of the
// goal at -y.
class GoaliePadTest : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        delete goalies[0];
        goalie = new PadGoalie(0, 0, 2);
        goalies[0] = goalie;
        goalie->pRosterEntry = &rosters[0][2];
        teams[0].m_aNowPlaying[2] = goalie;
        goalie->m_pControllerContext = &tPlayer::Joy_SkateForward;
        goalie->m_fMaxSpeed = 6.0f;
        teams[0].AssignControlToPlayer(2, 0);
        Put(*goalie, 0.0f, -22.5f);
        goalie->m_aDesiredDirection = goalie->m_aDesiredBodyDirection = kUp;
    }

    // He takes the puck where he stands; it has been his for `seconds`.
    void Hold(float seconds)
    {
        if (!goalie->HasPuck()) {
            const bVector4& at = goalie->Current().a.v4Position;
            puck->Teleport(bVector3(at.x, at.y, tDrawablePuck::rHalfHeight));
            ASSERT_TRUE(goalie->PickupPuck(puck, false));
        }
        puck->m_pPossessionClock->counter = seconds;
    }
    // A button pressed this frame after a frame with nothing held.
    void Press(unsigned buttons, Stick stick = {128, 128})
    {
        Frame(0, stick.x, stick.y);
        Frame(buttons, stick.x, stick.y);
    }
    bool InFrontOfHisNet() { return pNegativeNet->IsPersonInFrontOfNet(goalie, 2.5f, 4096); }
    // Moved, with the position table's distances brought up to date.
    static void Put(tPlayer& p, float x, float y)
    {
        Place(p, x, y);
        ++tPositionTable::VectorCacheCycle;
    }

    PadGoalie* goalie = nullptr;
};

// ------------------------------------------------------ the facing clamp

TEST_F(GoaliePadTest, TheFacingClampKeepsADirectionWithinTheBandAboutUpIce)
{
    struct Case {
        int side;  // the goalie's side: home attacks +y, away -y
        unsigned short direction, clamp, result;
    };
    const Case cases[] = {
        // Home: the band about 90 degrees; outside it, the nearer edge by the
        // half of the circle the direction lies in.
        {0, kUp, 0x2000, kUp},
        {0, 0x5FFF, 0x2000, 0x5FFF},
        {0, 0x6000, 0x2000, 0x6000},   // the edge itself is inside
        {0, 0x2000, 0x2000, 0x2000},
        {0, 0x6001, 0x2000, 0x6000},
        {0, 0x8000, 0x2000, 0x6000},   // straight across to the left
        {0, 0xBFFF, 0x2000, 0x6000},
        {0, 0xC000, 0x2000, 0x2000},   // straight back goes right
        {0, 0x0000, 0x2000, 0x2000},   // straight across to the right
        {0, 0x1FFF, 0x2000, 0x2000},
        {0, 0x4000, 0x0F00, 0x4000},
        {0, 0x5000, 0x0F00, 0x4F00},
        // Away: the band about 270 degrees, mirrored.
        {1, kDown, 0x2000, kDown},
        {1, 0xE000, 0x2000, 0xE000},
        {1, 0xE001, 0x2000, 0xE000},
        {1, 0x0000, 0x2000, 0xE000},
        {1, 0x3FFF, 0x2000, 0xE000},
        {1, 0x4000, 0x2000, 0xA000},   // straight back goes to the lower edge
        {1, 0x8000, 0x2000, 0xA000},
        {1, 0x9FFF, 0x2000, 0xA000},
        {1, 0xA000, 0x2000, 0xA000},
        // A clamp of nothing answers up-ice for anything else; half a turn
        // or more lets everything through.
        {0, 0x1234, 0, kUp},
        {0, 0xC000, 0, kUp},
        {0, kUp, 0, kUp},
        {1, 0x1234, 0, kDown},
        {0, 0xC000, 0x8000, 0xC000},
        {1, 0x4000, 0x8000, 0x4000},
        {0, 0xC123, 0xFFFF, 0xC123},
    };
    for (const Case& c : cases) {
        tGoalie& g = *goalies[c.side];
        EXPECT_EQ(g.ClampDesiredDirection(c.direction, c.clamp), c.result)
            << "side " << c.side << " direction " << c.direction << " clamp " << c.clamp;
    }
}

TEST_F(GoaliePadTest, HeSkatesUnlessDownOrSmothering)
{
    struct Case {
        tStateMachine machine;
        bool canSkate;
    };
    const Case cases[] = {
        {SM_BUTTERFLY_MOVEMENT, false},   {SM_ONASS_MOVEMENT, false},     {SM_ONGLOVESIDE_MOVEMENT, false},
        {SM_ONBLOCKERSIDE_MOVEMENT, false}, {SM_SMOTHER, false},          {SM_CREASE_MOVEMENT, true},
        {SM_FORWARDSKATING, true},        {SM_BUTTERFLY_TO_ONSIDE, true}, {SM_SAVE_BUTTERFLY, true},
        {SM_READYTOBUTTERFLY, true},      {SM_NONE, true},
    };
    for (const Case& c : cases) {
        goalie->m_eCurrentStateMachine = c.machine;
        EXPECT_EQ(goalie->CanSkate(), c.canSkate) << "machine " << c.machine;
    }
}

// ------------------------------------------------------ the stick

TEST_F(GoaliePadTest, OutOfHisCreaseTheStickSteersHimAndHisBodyFollows)
{
    Put(*goalie, 3.0f, -12.0f);
    ASSERT_FALSE(InFrontOfHisNet());
    struct Case {
        float radius, degrees;
        bool backwards;
        float speedShare;
        unsigned short direction, body;
    };
    const Case cases[] = {
        {64.0f, 180.0f, false, 0.75f, 0x8000, 0x8000},
        {127.0f, 30.0f, false, 1.0f, Deg(30), Deg(30)},
        {127.0f, 30.0f, true, 1.0f, Deg(30), Deg(210)},
        {0.0f, 0.0f, false, 0.0f, 0x7777, 0x7777},  // a centred stick keeps both directions
    };
    for (const Case& c : cases) {
        FreshStick();
        goalie->m_bBackwards = c.backwards;
        goalie->m_aDesiredDirection = goalie->m_aDesiredBodyDirection = 0x7777;
        const Stick st = StickAt(c.radius, c.degrees);
        Frame(0, st.x, st.y);
        EXPECT_NEAR(goalie->m_fDesiredSpeed, c.speedShare * 6.0f, 0.05f) << c.degrees;
        EXPECT_LE(AngleApart(goalie->m_aDesiredDirection, c.direction), 150) << c.degrees;
        EXPECT_LE(AngleApart(goalie->m_aDesiredBodyDirection, c.body), 150) << c.degrees << " backwards " << c.backwards;
    }
}

TEST_F(GoaliePadTest, ComingOutWithThePuckHeKeepsWithinTheClampOfUpIce)
{
    // Right at his net the stick may not take the puck across the crease;
    // farther out it may.
    struct Case {
        int direction;  // his side's attack: his own net is at the other end
        float x, y;
        float stickDegrees;
        bool backwards;
        unsigned short travel;
    };
    const Case cases[] = {
        {1, 0.0f, -23.0f, 180.0f, false, 0x6000},  // 1.3 m from the net: across to the left is held 45 degrees off
        {1, 0.0f, -23.0f, 0.0f, false, 0x2000},
        {1, 0.0f, -23.0f, 70.0f, false, Deg(70)},  // inside the band
        {1, 0.0f, -23.0f, 270.0f, false, 0x2000},  // back into his net: the right edge
        {1, 0.0f, -22.5f, 180.0f, false, 0x8000},  // 1.8 m: free
        {1, 4.0f, -14.0f, 180.0f, false, 0x8000},
        {1, 0.0f, -23.0f, 180.0f, true, 0x6000},   // backing out, his back to the way he goes
        // Defending the +y goal the band lies about 270 degrees.
        {-1, 0.0f, 23.0f, 0.0f, false, 0xE000},
        {-1, 0.0f, 23.0f, 180.0f, false, 0xA000},
        {-1, 0.0f, 23.0f, 300.0f, false, Deg(300)},
        {-1, 0.0f, 22.5f, 0.0f, false, 0x0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " y " << c.y << " stick " << c.stickDegrees);
        teams[0].m_nDirection = c.direction;
        Put(*goalie, c.x, c.y);
        goalie->m_bBackwards = c.backwards;
        Hold(1.0f);
        FreshStick();
        const Stick st = StickAt(100.0f, c.stickDegrees);
        Frame(0, st.x, st.y);
        EXPECT_LE(AngleApart(goalie->m_aDesiredDirection, c.travel), 150);
        const unsigned short body = c.backwards ? static_cast<unsigned short>(c.travel + 0x8000) : c.travel;
        EXPECT_LE(AngleApart(goalie->m_aDesiredBodyDirection, body), 150);
        EXPECT_GT(goalie->m_fDesiredSpeed, 0.0f);
        puck->ClearOwner(RT_NONE);
    }
    goalie->m_bBackwards = false;
    teams[0].m_nDirection = 1;
}

TEST_F(GoaliePadTest, AGoalieWhoHasHeldThePuckHalfASecondIgnoresEveryButtonAndStandsStillInFrontOfHisNet)
{
    ASSERT_TRUE(InFrontOfHisNet());
    const Stick push = StickAt(127.0f, 180.0f);
    const unsigned buttons[] = {kCross, kSquare, kCircle, kTriangle, kL1, kR1, PAD_BUTTON_R2, PAD_BUTTON_L2};
    for (unsigned b : buttons) {
        Hold(0.5f);
        goalie->m_eCurrentAction = A_NONE;
        goalie->m_bDesireTurbo = false;
        goalie->m_aPassDirection = 0x1111;
        goalie->m_fDesiredSpeed = 3.0f;
        goalie->m_aDesiredDirection = kUp;
        Press(b, push);
        EXPECT_EQ(goalie->m_eCurrentAction, A_NONE) << "button " << b;
        EXPECT_FALSE(goalie->m_bDesireTurbo) << "button " << b;
        EXPECT_EQ(goalie->passes, 0) << "button " << b;
        EXPECT_EQ(goalie->m_aPassDirection, 0x1111) << "button " << b;
        EXPECT_EQ(goalie->m_fDesiredSpeed, 0.0f) << "the stick moves him not at all; button " << b;
        EXPECT_EQ(goalie->m_aDesiredDirection, kUp);
        EXPECT_TRUE(goalie->HasPuck());
        EXPECT_EQ(Human(), goalie) << "button " << b;
    }
    // Away from his net he may skate it at once, but still may not let it go.
    Put(*goalie, 3.0f, -14.0f);
    Hold(0.2f);
    FreshStick();
    Press(kCross, push);
    EXPECT_GT(goalie->m_fDesiredSpeed, 0.0f);
    EXPECT_EQ(goalie->passes, 0);

    // From 0.55 s the buttons are his.
    Hold(0.6f);
    Press(kCross, push);
    EXPECT_EQ(goalie->passes, 1);
}

TEST_F(GoaliePadTest, ThePuckIsHisToPlayFromFiftyFiveHundredthsOfASecond)
{
    struct Case {
        float held;
        int passes;
    };
    for (const Case& c : {Case{0.0f, 0}, Case{0.5499f, 0}, Case{0.55f, 1}, Case{3.0f, 1}}) {
        for (tControllerContext handler : {&tPlayer::Joy_SimpleButtons, &tPlayer::Joy_Smother}) {
            Hold(c.held);
            goalie->passes = 0;
            hand[0]->Hold(0);
            hand[0]->Hold(kCross);
            (goalie->*handler)();
            EXPECT_EQ(goalie->passes, c.passes) << "held " << c.held;
        }
    }
}

// ------------------------------------------------------ the buttons

TEST_F(GoaliePadTest, WithThePuckTheFirstButtonThatAppliesActs)
{
    const Stick aim = StickAt(100.0f, 120.0f);
    using Started = bool (*)(eAction);
    const Started none = [](eAction a) { return a == A_NONE; };
    const Started guard = [](eAction a) { return a == A_GUARD_PUCK; };
    const Started deke = [](eAction a) { return a == A_DEKE; };
    const Started dump = [](eAction a) { return a == A_DUMP || a == A_DUMP_ALONG_BOARDS; };
    // What the shot and the cover start is theirs to say; only that the
    // later case did not act is said here.
    const Started notGuard = [](eAction a) { return a != A_GUARD_PUCK; };
    const Started notDump = [](eAction a) { return a != A_DUMP && a != A_DUMP_ALONG_BOARDS && a != A_DEKE; };
    struct Case {
        const char* what;
        tPlaySubState state;
        bool outOfCrease;
        unsigned buttons;
        Stick stick;
        int passes;
        unsigned short passDirection;
        Started started;
        bool turbo;
        bool shotHeldBack = false;  // his shot-delay clock runs
    };
    const Case cases[] = {
        {"pass aimed with the stick", PSS_GAME_PLAY, false, kCross, aim, 1, Deg(120), none, false},
        {"pass along his body", PSS_GAME_PLAY, false, kCross, {128, 128}, 1, kUp, none, false},
        {"no pass in the shootout", PSS_SHOOTOUT, false, kCross, aim, 0, 0, none, false},
        {"the pass before the turbo", PSS_GAME_PLAY, false, kCross | kR1, aim, 1, Deg(120), none, false},
        {"guard", PSS_GAME_PLAY, false, kCircle, aim, 0, 0, guard, false},
        {"deke out of the crease", PSS_GAME_PLAY, true, kTriangle, aim, 0, 0, deke, false},
        {"no deke in the crease", PSS_GAME_PLAY, false, kTriangle, aim, 0, 0, notDump, false},
        {"dump", PSS_GAME_PLAY, true, kL1, aim, 0, 0, dump, false},
        {"dump in the shootout too", PSS_SHOOTOUT, true, kL1, aim, 0, 0, dump, false},
        {"turbo", PSS_GAME_PLAY, false, kR1, aim, 0, 0, none, true},
        // A case that does not apply lets the next one act.
        {"the shot before the guard", PSS_GAME_PLAY, false, kSquare | kCircle, aim, 0, 0, notGuard, false},
        {"the shot held back: the guard", PSS_GAME_PLAY, false, kSquare | kCircle, aim, 0, 0, guard, false, true},
        {"no shot in the shootout: the guard", PSS_SHOOTOUT, false, kSquare | kCircle, aim, 0, 0, guard, false},
        {"no pass in the shootout: the guard", PSS_SHOOTOUT, false, kCross | kCircle, aim, 0, 0, guard, false},
        {"the guard before the deke", PSS_GAME_PLAY, true, kCircle | kTriangle, aim, 0, 0, guard, false},
        {"covering it in the crease before the dump", PSS_GAME_PLAY, false, kTriangle | kL1, aim, 0, 0, notDump,
         false},
    };
    // Nobody can take a pass: it goes where the stick points.
    for (tSkater* mate : skaters[0])
        mate->m_eCurrentAction = A_OFFICE;
    for (const Case& c : cases) {
        tGame::ePlaySubState = c.state;
        Put(*goalie, 0.0f, c.outOfCrease ? -14.0f : -22.5f);
        goalie->m_aCurrentBodyDirection = kUp;
        goalie->m_bIsOutofCrease = c.outOfCrease;
        goalie->m_eCurrentAction = A_NONE;
        goalie->m_pControllerContext = &tPlayer::Joy_SkateForward;
        goalie->m_bDesireTurbo = false;
        goalie->passes = 0;
        goalie->passDirection = 0;
        Hold(1.0f);
        if (c.shotHeldBack) {
            goalie->m_pShotDelayClock->Reset(0.0f, 5.0f, 1.0f);
            goalie->m_pShotDelayClock->Start();
        } else {
            goalie->m_pShotDelayClock->Stop();
        }
        FreshStick();
        Press(c.buttons, c.stick);
        EXPECT_EQ(goalie->passes, c.passes) << c.what;
        if (c.passes > 0) {
            EXPECT_LE(AngleApart(goalie->passDirection, c.passDirection), 150) << c.what;
        }
        EXPECT_TRUE(c.started(goalie->m_eCurrentAction)) << c.what << ": action " << goalie->m_eCurrentAction;
        EXPECT_EQ(goalie->m_bDesireTurbo, c.turbo) << c.what;
        if (goalie->HasPuck())
            puck->ClearOwner(RT_NONE);
    }
}

TEST_F(GoaliePadTest, WithoutThePuckHoldingTurboNeverBlocksAPass)
{
    struct Step {
        unsigned buttons;
        int blocks;   // block passes started so far
        bool turbo;
    };
    const Step steps[] = {
        {0, 0, false},
        {kR1 | kL1, 0, true},   // both at once: the turbo case comes first
        {kR1, 0, true},
        {kR1 | kL1, 0, true},   // turbo held, then the block button
        {0, 0, false},
        {kL1, 1, false},        // the block button alone blocks the pass
        {0, 1, false},
    };
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        goalie->m_bDesireTurbo = false;
        Frame(steps[i].buttons);
        EXPECT_EQ(goalie->blockPasses, steps[i].blocks) << "step " << i;
        EXPECT_EQ(goalie->m_bDesireTurbo, steps[i].turbo) << "step " << i;
    }
}

TEST_F(GoaliePadTest, WithoutThePuckTheFirstButtonThatAppliesActs)
{
    struct Case {
        const char* what;
        unsigned buttons;
        bool switched;
        eAction action;
        bool turbo;
        int blocks;
    };
    const Case cases[] = {
        {"select switches", kCross, true, A_NONE, false, 0},
        {"select before the block", kCross | kL1, true, A_NONE, false, 0},
        {"the body check before the block", kCircle | kL1, false, A_THROWCHECK, false, 0},
        {"the stick check before the deke", kSquare | kTriangle, false, A_POKING, false, 0},
        {"deke", kTriangle, false, A_DEKE, false, 0},
        {"the deke before the turbo", kTriangle | kR1, false, A_DEKE, false, 0},
        {"turbo", kR1, false, A_NONE, true, 0},
        {"block", kL1, false, A_NONE, false, 1},
    };
    for (const Case& c : cases) {
        teams[0].AssignControlToPlayer(2, 0);
        ASSERT_EQ(Human(), goalie);
        goalie->m_eCurrentAction = A_NONE;
        goalie->m_bDesireTurbo = false;
        goalie->blockPasses = 0;
        goalie->m_pControllerContext = &tPlayer::Joy_SkateForward;
        Press(c.buttons);
        EXPECT_EQ(Human() != goalie, c.switched) << c.what;
        EXPECT_EQ(goalie->m_eCurrentAction, c.action) << c.what;
        EXPECT_EQ(goalie->m_bDesireTurbo, c.turbo) << c.what;
        EXPECT_EQ(goalie->blockPasses, c.blocks) << c.what;
    }
}

TEST_F(GoaliePadTest, WithoutThePuckSelectSwitchesOrALockedPadCallsForThePass)
{
    // Unlocked: the select button hands the pad to a skater.
    Press(kCross);
    ASSERT_NE(Human(), goalie);
    EXPECT_EQ(goalie->m_pController, nullptr);

    // Locked on the goalie: the computer carrier of his side passes to him.
    teams[0].AssignControlToPlayer(2, 0);
    hand[0]->m_Locked = 1;
    tPlayer& wing = Player(0, 1);
    Put(wing, 5.0f, -10.0f);
    puck->Teleport(bVector3(5.0f, -10.0f, tDrawablePuck::rHalfHeight));
    ASSERT_TRUE(wing.PickupPuck(puck, false));
    ASSERT_EQ(Human(), goalie);
    wing.m_pPassTarget = nullptr;
    Press(kCross);
    EXPECT_EQ(Human(), goalie) << "a locked pad never switches";
    EXPECT_EQ(wing.m_pPassTarget, goalie);

    // An opponent carrying is nobody to call.
    wing.PuckKnockedAway();
    tPlayer& opponent = Player(1, 0);
    Put(opponent, -5.0f, -10.0f);
    puck->Teleport(bVector3(-5.0f, -10.0f, tDrawablePuck::rHalfHeight));
    ASSERT_TRUE(opponent.PickupPuck(puck, false));
    opponent.m_pPassTarget = nullptr;
    Press(kCross);
    EXPECT_EQ(opponent.m_pPassTarget, nullptr);
    EXPECT_EQ(Human(), goalie);
}

TEST_F(GoaliePadTest, ALockedPadTellsItsSidesCarrierToShootWhoeverDrivesHim)
{
    hand[0]->m_Locked = 1;
    tPlayer& wing = Player(0, 1);
    Put(wing, 5.0f, 10.0f);
    puck->Teleport(bVector3(5.0f, 10.0f, tDrawablePuck::rHalfHeight));
    ASSERT_TRUE(wing.PickupPuck(puck, false));
    // A second pad on the carrier makes no difference to the order.
    tController other(1);
    wing.m_pController = &other;
    wing.m_eCurrentDesire = D_NONE;
    Press(kSquare);
    EXPECT_EQ(wing.m_eCurrentDesire, D_SHOOT);
    wing.m_pController = nullptr;

    // Unlocked, the button is his own stick check: the carrier is left alone.
    hand[0]->m_Locked = 0;
    wing.m_eCurrentDesire = D_NONE;
    Press(kSquare);
    EXPECT_EQ(wing.m_eCurrentDesire, D_NONE);
}

TEST_F(GoaliePadTest, WithoutThePuckTriangleDekesAndWhileDownOnlySelectSwitches)
{
    Press(kTriangle);
    EXPECT_EQ(goalie->m_eCurrentAction, A_DEKE);

    // Down (his falling handler): only a tap of select, and never with the puck.
    goalie->m_eCurrentAction = A_NONE;
    goalie->m_pControllerContext = &tPlayer::Joy_Falling;
    for (unsigned b : {kSquare, kCircle, kTriangle, kL1, kR1}) {
        Press(b);
        EXPECT_EQ(goalie->m_eCurrentAction, A_NONE) << b;
        EXPECT_FALSE(goalie->m_bDesireTurbo) << b;
        EXPECT_EQ(Human(), goalie) << b;
    }
    Hold(1.0f);
    Press(kCross);
    EXPECT_EQ(Human(), goalie) << "not with the puck";
    puck->ClearOwner(RT_NONE);
    hand[0]->m_Locked = 1;
    Press(kCross);
    EXPECT_EQ(Human(), goalie) << "not with a locked pad";
    hand[0]->m_Locked = 0;
    Press(kCross);
    EXPECT_NE(Human(), goalie);
}

TEST_F(GoaliePadTest, HoldingASmotheredPuckHePassesOrGetsUpOnceHeHasHeldItLongEnough)
{
    struct Case {
        float held;
        tPlaySubState state;
        bool carrying;
        unsigned button;
        int passes;
        int stateVariable;
    };
    const Case cases[] = {
        {1.0f, PSS_GAME_PLAY, true, kCross, 1, 3},
        {1.0f, PSS_GAME_PLAY, true, kTriangle, 0, 14},
        {1.0f, PSS_GAME_PLAY, true, kCross | kTriangle, 1, 3},  // the pass first
        {1.0f, PSS_GAME_PLAY, true, kSquare, 0, 3},
        {0.5f, PSS_GAME_PLAY, true, kTriangle, 0, 3},   // not held long enough
        {0.5f, PSS_GAME_PLAY, true, kCross, 0, 3},
        {1.0f, PSS_SHOOTOUT, true, kTriangle, 0, 3},
        {1.0f, PSS_SHOOTOUT, true, kCross, 0, 3},
        {1.0f, PSS_GAME_PLAY, false, kTriangle, 0, 3},  // nothing to hold
    };
    for (const Case& c : cases) {
        tGame::ePlaySubState = c.state;
        if (c.carrying)
            Hold(c.held);
        goalie->m_pControllerContext = &tPlayer::Joy_Smother;
        goalie->m_nStateVariable = 3;
        goalie->passes = 0;
        Press(c.button);
        EXPECT_EQ(goalie->passes, c.passes) << "held " << c.held << " sub-state " << c.state << " button " << c.button;
        EXPECT_EQ(goalie->m_nStateVariable, c.stateVariable)
            << "held " << c.held << " sub-state " << c.state << " button " << c.button;
        if (goalie->HasPuck())
            puck->ClearOwner(RT_NONE);
    }
}

// ------------------------------------------------------ the crease

TEST_F(GoaliePadTest, TheStickMovesTheCreaseTargetButNeverPastTheGoalLine)
{
    goalie->m_pControllerContext = &tPlayer::Joy_CreaseMovement;
    struct Case {
        float startY;
        float degrees;
        int frames;
        float endY;
    };
    const Case cases[] = {
        {-22.5f, 270.0f, 5, -22.5f - 5 * 0.1f * 127.0f / 128.0f},   // a full push: a tenth of a metre a frame
        {-22.5f, 270.0f, 600, -23.831f},                            // held ten seconds: at the goal line
        {23.0f, 90.0f, 600, 23.831f},                                // the far line likewise
        {-22.5f, 90.0f, 5, -22.5f + 5 * 0.1f * 127.0f / 128.0f},
    };
    const Stick half = StickAt(64.0f, 270.0f);
    for (const Case& c : cases) {
        goalie->m_vDesiredXY = bVector2(0.0f, c.startY);
        FreshStick();
        const Stick st = StickAt(127.0f, c.degrees);
        float lowest = c.startY, highest = c.startY;
        for (int i = 0; i < c.frames; ++i) {
            Frame(0, st.x, st.y);
            lowest = std::fmin(lowest, goalie->m_vDesiredXY.y);
            highest = std::fmax(highest, goalie->m_vDesiredXY.y);
        }
        EXPECT_NEAR(goalie->m_vDesiredXY.y, c.endY, 0.01f) << c.startY << " " << c.degrees << " " << c.frames;
        EXPECT_NEAR(goalie->m_vDesiredXY.x, 0.0f, 0.01f);
        EXPECT_GE(lowest, -23.831f);
        EXPECT_LE(highest, 23.831f);
        EXPECT_FALSE(goalie->m_bUpdateDesiredXY) << "the stick, not the save positioning, places him";
        EXPECT_NEAR(goalie->m_fDesiredSpeed, 6.0f, 0.01f);
        EXPECT_LE(AngleApart(goalie->m_aDesiredDirection, Deg(c.degrees)), 150);
    }
    // Half a push: three quarters of top speed, half the step.
    goalie->m_vDesiredXY = bVector2(0.0f, -22.5f);
    FreshStick();
    Frame(0, half.x, half.y);
    EXPECT_NEAR(goalie->m_fDesiredSpeed, 4.5f, 0.05f);
    EXPECT_NEAR(goalie->m_vDesiredXY.y, -22.55f, 0.002f);

    // The buttons follow the stick in the crease.
    Frame(kL1);
    EXPECT_EQ(goalie->blockPasses, 1);

    // Let go: the target is where he stands.
    Put(*goalie, 0.3f, -22.9f);
    Frame(0);
    EXPECT_NEAR(goalie->m_vDesiredXY.x, 0.3f, 0.001f);
    EXPECT_NEAR(goalie->m_vDesiredXY.y, -22.9f, 0.001f);
    EXPECT_EQ(goalie->m_fDesiredSpeed, 0.0f);
}

TEST_F(GoaliePadTest, TheCreaseStickWaitsWhileHeTakesThePuckAndLeavesAComputerGoalieToHimself)
{
    goalie->m_pControllerContext = &tPlayer::Joy_CreaseMovement;
    const Stick push = StickAt(127.0f, 0.0f);
    Hold(0.3f);
    goalie->m_vDesiredXY = bVector2(0.0f, -22.5f);
    goalie->m_fDesiredSpeed = 2.0f;
    FreshStick();
    Frame(0, push.x, push.y);
    Frame(kCross, push.x, push.y);
    EXPECT_EQ(goalie->m_fDesiredSpeed, 0.0f);
    EXPECT_EQ(goalie->m_vDesiredXY.x, 0.0f);
    EXPECT_FALSE(goalie->m_bUpdateDesiredXY);
    EXPECT_EQ(goalie->passes, 0) << "nor any button";
    // Held long enough, the stick moves him and the buttons are his.
    Hold(0.6f);
    Frame(0, push.x, push.y);
    EXPECT_GT(goalie->m_vDesiredXY.x, 0.0f);
    Frame(kCross, push.x, push.y);
    EXPECT_EQ(goalie->passes, 1);
    puck->ClearOwner(RT_NONE);

    // No pad: the save positioning moves his point, the stick nothing.
    tGoalie& computer = *goalies[1];
    computer.m_bUpdateDesiredXY = false;
    computer.m_vDesiredXY = bVector2(0.0f, 22.5f);
    computer.m_fDesiredSpeed = 2.0f;
    computer.Joy_CreaseMovement();
    EXPECT_TRUE(computer.m_bUpdateDesiredXY);
    EXPECT_EQ(computer.m_vDesiredXY.y, 22.5f);
    EXPECT_EQ(computer.m_fDesiredSpeed, 2.0f);
}

TEST_F(GoaliePadTest, WithoutAPadTheSkatingHandlerEasesHimInOverTheLastMetre)
{
    tGoalie& computer = *goalies[1];
    computer.m_fMaxSpeed = 6.0f;
    Put(computer, 0.0f, 20.0f);
    struct Case {
        float targetY;
        float speed;
    };
    const Case cases[] = {{20.0f, STAND_DESIRED_SPEED}, {20.9f, STAND_DESIRED_SPEED}, {21.1f, 6.0f}, {10.0f, 6.0f}};
    for (const Case& c : cases) {
        computer.m_vDesiredXY = bVector2(0.0f, c.targetY);
        computer.m_fDesiredSpeed = -1.0f;
        computer.Joy_SkateForward();
        EXPECT_FLOAT_EQ(computer.m_fDesiredSpeed, c.speed) << c.targetY;
    }
}

// ------------------------------------------------------ the frame

TEST_F(GoaliePadTest, InFrontOfHisNetWithoutThePuckHeKeepsHisStanceAndFacesOutWithinTheClamp)
{
    struct Case {
        tStateMachine current, chosen;
    };
    const Case cases[] = {
        {SM_NONE, SM_CREASE_MOVEMENT},
        {SM_FORWARDSKATING, SM_CREASE_MOVEMENT},
        {SM_CREASE_MOVEMENT, SM_CREASE_MOVEMENT},
        {SM_SAVE_ONASS, SM_ONASS_MOVEMENT},
        {SM_ONASS_MOVEMENT, SM_ONASS_MOVEMENT},
        {SM_READYTOBUTTERFLY, SM_BUTTERFLY_MOVEMENT},
        {SM_SAVE_BUTTERFLY, SM_BUTTERFLY_MOVEMENT},
        {SM_BUTTERFLY_MOVEMENT, SM_BUTTERFLY_MOVEMENT},
        {SM_SAVE_BLOCKERSIDE, SM_ONBLOCKERSIDE_MOVEMENT},
        {SM_SAVE_GLOVESIDE, SM_ONGLOVESIDE_MOVEMENT},
        {SM_ONGLOVESIDE_MOVEMENT, SM_ONGLOVESIDE_MOVEMENT},
        {SM_BUTTERFLY_TO_ONSIDE, SM_BUTTERFLY_TO_ONSIDE},
        {SM_SAVE_READY, SM_CREASE_MOVEMENT},
    };
    // Whatever the sub-state: even with play stopped he tends his net.
    for (tPlaySubState state : {PSS_GAME_PLAY, PSS_BLOW_WHISTLE}) {
        tGame::ePlaySubState = state;
        for (const Case& c : cases) {
            goalie->m_eCurrentStateMachine = c.current;
            EXPECT_EQ(goalie->UserControlledLogic(), 0);
            EXPECT_EQ(goalie->m_eCurrentStateMachine, c.chosen) << "from " << c.current << " sub-state " << state;
        }
    }

    // He faces away from the middle of his net, no more than 45 degrees off
    // straight up the ice.
    const bVector2 net = pNegativeNet->GetPositionVector2();
    struct Spot {
        float x, y;
        bool clamped;
    };
    const Spot spots[] = {{0.0f, -22.5f, false}, {0.5f, -22.0f, false}, {-0.5f, -22.0f, false},
                             {0.9f, -23.9f, true},  {-0.9f, -23.9f, true}};
    tGame::ePlaySubState = PSS_GAME_PLAY;
    for (const Spot& p : spots) {
        Put(*goalie, p.x, p.y);
        ASSERT_TRUE(InFrontOfHisNet()) << p.x << "," << p.y;
        goalie->m_eCurrentStateMachine = SM_CREASE_MOVEMENT;
        goalie->m_pControllerContext = &tPlayer::Joy_CreaseMovement;
        goalie->UserControlledLogic();
        const unsigned short out = static_cast<unsigned short>(
            std::lround(std::atan2(p.y - net.y, p.x - net.x) * 32768.0 / 3.14159265358979) & 0xFFFF);
        const unsigned short want = !p.clamped ? out : p.x > 0.0f ? 0x2000 : 0x6000;
        EXPECT_LE(AngleApart(goalie->m_aDesiredBodyDirection, want), 60) << p.x << "," << p.y;
        // The spot is one that shows the clamp, or one that does not.
        EXPECT_EQ(AngleApart(out, kUp) > 0x2000, p.clamped) << p.x << "," << p.y;
    }

    // Defending the +y goal he faces out about 270 degrees.
    teams[0].m_nDirection = -1;
    const Spot farSpots[] = {{0.0f, 22.5f, false}, {0.9f, 23.9f, true}, {-0.9f, 23.9f, true}};
    const unsigned short farWant[] = {kDown, 0xE000, 0xA000};
    for (int i = 0; i < 3; ++i) {
        Put(*goalie, farSpots[i].x, farSpots[i].y);
        ASSERT_TRUE(pPositiveNet->IsPersonInFrontOfNet(goalie, 2.5f, 4096));
        goalie->m_eCurrentStateMachine = SM_CREASE_MOVEMENT;
        goalie->UserControlledLogic();
        EXPECT_LE(AngleApart(goalie->m_aDesiredBodyDirection, farWant[i]), 60) << farSpots[i].x;
        EXPECT_EQ(goalie->m_eCurrentStateMachine, SM_CREASE_MOVEMENT);
    }
    teams[0].m_nDirection = 1;
}

TEST_F(GoaliePadTest, HisBodyTurnsToTheFacingOnlyWhileRotationIsAllowed)
{
    for (bool allowed : {false, true}) {
        goalie->m_bAllowBodyRotation = allowed;
        goalie->SetOrientationT0(0);
        goalie->SetOrientationT1(0);
        goalie->m_aCurrentBodyDirection = 0;
        goalie->m_eCurrentStateMachine = SM_CREASE_MOVEMENT;
        goalie->UserControlledLogic();
        EXPECT_EQ(goalie->m_aDesiredBodyDirection, kUp);
        EXPECT_EQ(goalie->m_aCurrentBodyDirection != 0, allowed) << "allowed " << allowed;
        if (allowed) {
            EXPECT_LT(AngleApart(goalie->m_aCurrentBodyDirection, kUp), 0x4000) << "towards up the ice";
        }
    }
}

TEST_F(GoaliePadTest, WithThePuckOrOutOfHisCreaseHeSkatesWhenHeCanByTheSubState)
{
    struct Case {
        bool carrying;
        float y;
        tPlaySubState state;
        tStateMachine current;
        bool backwards;
        tStateMachine chosen;
        bool faceoffContext;
        bool padRuns;   // the handler ran this frame
    };
    const Case cases[] = {
        {false, -12.0f, PSS_GAME_PLAY, SM_CREASE_MOVEMENT, false, SM_FORWARDSKATING, false, true},
        {false, -12.0f, PSS_POST_WHISTLE, SM_CREASE_MOVEMENT, true, SM_BACKWARDSKATING, false, true},
        {true, -22.5f, PSS_GAME_PLAY, SM_CREASE_MOVEMENT, false, SM_FORWARDSKATING, false, true},
        {false, -12.0f, PSS_GAME_PLAY, SM_BUTTERFLY_MOVEMENT, false, SM_BUTTERFLY_MOVEMENT, false, true},
        {false, -12.0f, PSS_GAME_PLAY, SM_SMOTHER, false, SM_SMOTHER, false, true},
        {false, -12.0f, PSS_DOING_FACEOFF, SM_CREASE_MOVEMENT, false, SM_FACEOFF, true, false},
        {false, -12.0f, PSS_BLOW_WHISTLE, SM_CREASE_MOVEMENT, false, SM_CREASE_MOVEMENT, false, false},
    };
    const Stick push = StickAt(100.0f, 0.0f);
    for (const Case& c : cases) {
        Put(*goalie, 0.0f, c.y);
        tGame::ePlaySubState = c.state;
        if (c.carrying)
            Hold(1.0f);
        goalie->m_bBackwards = c.backwards;
        goalie->m_eCurrentStateMachine = c.current;
        goalie->m_pControllerContext = &tPlayer::Joy_SkateForward;
        goalie->m_fDesiredSpeed = -1.0f;
        FreshStick();
        hand[0]->Hold(0, push.x, push.y);
        hand[0]->Hold(0, push.x, push.y);
        goalie->UserControlledLogic();
        EXPECT_EQ(goalie->m_eCurrentStateMachine, c.chosen) << "sub-state " << c.state << " from " << c.current;
        EXPECT_EQ(goalie->m_pControllerContext == &tPlayer::Joy_Faceoff, c.faceoffContext) << "sub-state " << c.state;
        EXPECT_EQ(goalie->m_fDesiredSpeed != -1.0f, c.padRuns) << "sub-state " << c.state;
        if (goalie->HasPuck())
            puck->ClearOwner(RT_NONE);
    }
    goalie->m_bBackwards = false;
}

}  // namespace
