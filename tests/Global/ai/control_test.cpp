// Human control: the filtered stick, the pad handlers of a skater, the
// frame of a pad-driven skater, switching players and the hold to the goalie,
// the manual shot zone, the block button's choice, the side's controllers and
// the pad that takes over a computer player who picks the puck up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/Global/ai/ControlFixture.h"

namespace {

using namespace aitest;

// ---------------------------------------------------------------- the stick

class StickTest : public ControlFixture {
protected:
    // Each call is one read of the stick by the controller. The filter remembers earlier reads, so
    // the number and order of these calls are part of what a test checks. GetDirection is expected
    // to answer true even for a centred stick.
    bPolar Read(int x, int y)
    {
        hand[0]->Hold(0, x, y);
        // The radius starts at -1, which no case expects, so a GetDirection that returned true
        // without writing its result would fail the radius check.
        bPolar out{-1.0f, 0};
        EXPECT_TRUE(controller->GetDirection(&out));
        return out;
    }
};

// Each case is a sequence, not a single sample: the reads go through the same controller one after
// another, and what is reported depends on the read before.
TEST_F(StickTest, TheDeadZoneAndSpikesAreFilteredReadByRead)
{
    struct StickRead {
        float radius, degrees;       // where the stick is
        float reported;              // radius reported
        float reportedDegrees;       // angle reported
    };
    struct Case {
        const char* what;
        std::vector<StickRead> reads;
    };
    // In the corner case the stick jumps from radius 0 to 179.6, a change of more than 128, so
    // that read still reports radius 0 but already gives the new 45 degrees. The next read finds
    // the stick where it was, the change is 0, and 179.6 is reported. The last case pins the limit
    // itself: 128 is still accepted at once.
    const Case cases[] = {
        {"radius 49 reads as centred, keeping the last angle read outside the dead zone",
         {{60.0f, 0.0f, 60.0f, 0.0f}, {49.0f, 90.0f, 0.0f, 0.0f}, {49.0f, 180.0f, 0.0f, 0.0f}}},
        {"radius 50 is outside the dead zone", {{50.0f, 90.0f, 50.0f, 90.0f}}},
        {"centre to the corner in one frame: the old radius with the new angle, then the new radius",
         {{0.0f, 0.0f, 0.0f, 0.0f}, {179.6f, 45.0f, 0.0f, 45.0f}, {179.6f, 45.0f, 179.6f, 45.0f}}},
        {"a spike from a held push keeps the held radius for one read",
         {{100.0f, 0.0f, 100.0f, 0.0f}, {100.0f, 0.0f, 100.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f},
          {100.0f, 180.0f, 100.0f, 180.0f}}},
        {"a change of exactly 128 is taken", {{128.0f, 0.0f, 128.0f, 0.0f}}},
    };
    for (const Case& c : cases) {
        // Without a fresh stick the last read of one case would be the starting point of the next,
        // and a jump could be filtered or let through for the wrong reason.
        FreshStick();
        for (size_t i = 0; i < c.reads.size(); ++i) {
            const StickRead& r = c.reads[i];
            const Stick st = StickAt(r.radius, r.degrees);
            const bPolar got = Read(st.x, st.y);
            // The pad takes whole-number coordinates, so a stick set from a radius and an angle
            // lands slightly off both. The tolerances cover that rounding.
            EXPECT_NEAR(got.r, r.reported, 0.6f) << c.what << ", read " << i;
            // Angles are 16-bit with 65536 to a full turn: 45 degrees becomes 8192 and 180 becomes
            // 32768. The 200 units allowed below are about 1.1 degrees.
            const unsigned short want = static_cast<unsigned short>(std::lround(r.reportedDegrees * 65536.0 / 360.0));
            EXPECT_LE(AngleApart(got.a, want), 200) << c.what << ", read " << i;
        }
    }
}

TEST_F(StickTest, TheCameraTurnsTheStickAndTheShotAimIsUnfiltered)
{
    const Stick up = StickAt(100.0f, 90.0f);
    // The camera's angle is added to that of the stick: a quarter turn (0x4000) plus the stick's
    // own 90 degrees (0x4000) gives 0x8000.
    tBaseCameraController::aPrevAngle = 0x4000;
    EXPECT_LE(AngleApart(Read(up.x, up.y).a, 0x8000), 200) << "pushing up follows the camera's heading";

    tBaseCameraController::aPrevAngle = 0;
    FreshStick();
    // The whole controller is copied before the aim is read, so the three filter fields can be
    // compared afterwards. If GetShotDirection changed them, aiming a shot would disturb the next
    // movement read.
    const tController before = *controller;
    bPolar aim{};
    // Both radii lie well inside the movement dead zone, which still swallows 49. The aim has its
    // own limit between them: 16 answers false yet writes its radius, 17 answers true.
    const Stick faint = StickAt(16.0f, 0.0f), past = StickAt(17.0f, 0.0f);
    hand[0]->Hold(0, faint.x, faint.y);
    EXPECT_FALSE(controller->GetShotDirection(&aim));
    EXPECT_NEAR(aim.r, 16.0f, 0.01f) << "no dead zone on the aim";
    hand[0]->Hold(0, past.x, past.y);
    EXPECT_TRUE(controller->GetShotDirection(&aim));
    EXPECT_EQ(controller->fPrevRadius, before.fPrevRadius);
    EXPECT_EQ(controller->fLastReportedRadius, before.fLastReportedRadius);
    EXPECT_EQ(controller->aLastReportedAngle, before.aLastReportedAngle);
}

TEST_F(StickTest, TheStickSetsTheSpeedUpToTopSpeedAtTwoThirdsOfItsThrow)
{
    tPlayer& p = *Human();
    struct Case {
        float radius, share;
    };
    // Beyond the dead zone the share is the radius divided by 85.33, two thirds of 128, and capped
    // at 1. So 64 gives 0.75, 80 gives 0.9375 and 86 is just over the cap. Radius 49 would come to
    // 0.57, but the dead zone makes it 0.
    const Case cases[] = {{0.0f, 0.0f}, {49.0f, 0.0f}, {64.0f, 0.75f}, {80.0f, 0.9375f},
                          {86.0f, 1.0f}, {127.0f, 1.0f}};
    for (const Case& c : cases) {
        FreshStick();
        p.m_fMaxSpeed = 8.0f;
        // Starting from -1 makes the frame write the speed itself; a zero left over from before
        // would satisfy the two centred cases by accident.
        p.m_fDesiredSpeed = -1.0f;
        const Stick st = StickAt(c.radius, 30.0f);
        Frame(0, st.x, st.y);
        EXPECT_NEAR(p.m_fDesiredSpeed, c.share * 8.0f, 0.05f) << "radius " << c.radius;
    }
}

TEST_F(StickTest, TheBodyFacesTheTravelForwardsAndTheBackOrTheIceBackwards)
{
    tSkater& p = *skaters[0][0];
    const Stick st = StickAt(100.0f, 30.0f);
    // 30 degrees in 16-bit units: 65536 / 12 is 5461, or 0x1555.
    const unsigned short stickAngle = 0x1555;
    struct Case {
        bool backwards, reaching, carrying;
        int direction;
        unsigned short body;
    };
    // He picks the puck up before the first case that carries it. Reaching
    // for the puck, the backward-skating decision (here: no, the puck lies
    // behind him) chooses instead of his skating.
    const Case cases[] = {
        {false, false, false, 1, stickAngle},
        {true, false, false, 1, static_cast<unsigned short>(stickAngle + 0x8000)},
        {true, true, false, 1, stickAngle},
        {false, false, true, 1, stickAngle},
        {true, false, true, 1, 0x4000},
        {true, false, true, -1, 0xC000},
    };
    for (const Case& c : cases) {
        FreshStick();
        // The side's direction decides the body angle just in the last two cases. Carrying
        // backwards, he faces straight along the ice whatever the stick says: 0x4000 for direction
        // 1 and 0xC000 for -1.
        teams[0].m_nDirection = c.direction;
        p.m_bBackwards = c.backwards;
        p.m_eCurrentAction = c.reaching ? A_REACH_FOR_PUCK : A_NONE;
        // He picks the puck up once and keeps it, as nothing in the loop takes it away again.
        // Cases without the puck therefore have to stand before those with it.
        if (c.carrying && !p.HasPuck()) {
            Place(p, 0.0f, 2.0f);
            puck->Teleport(bVector3(0.0f, 2.0f, tDrawablePuck::rHalfHeight));
            ASSERT_TRUE(p.PickupPuck(puck, false));
        }
        // 0x7777 is far from every angle the cases expect, so both fields have to be written by
        // the frame to pass.
        p.m_aDesiredDirection = p.m_aDesiredBodyDirection = 0x7777;
        Frame(0, st.x, st.y);
        EXPECT_LE(AngleApart(p.m_aDesiredDirection, stickAngle), 150);
        EXPECT_LE(AngleApart(p.m_aDesiredBodyDirection, c.body), 150)
            << "backwards " << c.backwards << " reaching " << c.reaching << " carrying " << c.carrying
            << " direction " << c.direction;
    }
    p.m_eCurrentAction = A_NONE;

    // A centred stick stops him and leaves both directions as they were.
    p.m_bBackwards = false;
    // The earlier stick radius was 100, so the return to centre is a change below 128 and the
    // filter does not hold it back.
    Frames(3, 0);
    EXPECT_EQ(p.m_fDesiredSpeed, 0.0f);
    EXPECT_LE(AngleApart(p.m_aDesiredDirection, stickAngle), 150);
}

// ---------------------------------------------------------------- switching

class SwitchTest : public ControlFixture {};

// The button stays down from the first frame to the last. The first frame makes the switch; after
// 26 more the wing still has the pad, and after 30 the goalie has it.
TEST_F(SwitchTest, ATapSwitchesOnceAndHoldingOnHandsThePadToTheGoalie)
{
    tPlayer& centre = Player(0, 0);
    tPlayer& wing = Player(0, 1);
    tPlayer& goalie = Player(0, 2);
    Frame(kCross);
    EXPECT_EQ(Human(), &wing);
    EXPECT_EQ(centre.m_pController, nullptr);
    EXPECT_EQ(Count(Deliver(), ET_SWITCH_PLAYERS), 1);
    // Held on for 0.5 s from the switch: the goalie.
    Frames(26, kCross);
    EXPECT_EQ(Human(), &wing) << "not before 0.45 s";
    Frames(4, kCross);
    EXPECT_EQ(Human(), &goalie);
    EXPECT_EQ(wing.m_pController, nullptr);
    // The switch event was counted by the first Deliver and must not turn up again, and the move
    // to the goalie must not raise another event of that kind.
    EXPECT_EQ(Count(Deliver(), ET_SWITCH_PLAYERS), 0) << "the tap was the only switch";
}

TEST_F(SwitchTest, LettingGoBeforeTheHoldTimeKeepsTheSkater)
{
    tPlayer& wing = Player(0, 1);
    Frame(kCross);
    // With the first press this is 24 frames of holding, fewer than the 27 after which the wing
    // still had the pad in the test above. The 40 frames after the release would carry a clock
    // that kept running well past the hold time, so letting go has to end the hold.
    Frames(23, kCross);
    Frames(40, 0);
    EXPECT_EQ(Human(), &wing);
    // Pressing again later is a new tap: back to the centre.
    Frames(10, kCross);
    // Ten frames are enough for the tap but too few for the goalie. With two skaters on the side,
    // the tap from the wing can only lead back to the centre.
    EXPECT_EQ(Human(), &Player(0, 0));
}

TEST_F(SwitchTest, WhileDownOrBusyOnlySelectWorksAndNeverWithThePuck)
{
    struct Case {
        const char* context;
        tControllerContext handler;
    };
    // Each handler is installed directly as a pointer to member, so the player is not really
    // falling, poking or shooting. What is tested is how the handler itself treats the select
    // button.
    const Case cases[] = {
        {"falling", &tPlayer::Joy_Falling},   {"poking", &tPlayer::Joy_Poking},
        {"shooting", &tPlayer::Joy_Shooting}, {"blocking a pass", &tPlayer::Joy_BlockPass},
        {"stopping", &tPlayer::Joy_Stopping},
    };
    for (const Case& c : cases) {
        teams[0].AssignControlToPlayer(0, 0);
        // A change of control stamped with the current time makes a switch in the same frame fail.
        // Clearing the stamp keeps the setup of a case from blocking the press it is about to
        // test.
        controller->fLastChangeTime = 0.0f;
        tPlayer& centre = Player(0, 0);
        centre.m_pControllerContext = c.handler;
        // A frame with no button must come first. The button was down at the end of the previous
        // case, and without a release the next frame would be a hold rather than a new press.
        Frame(0);
        Frame(kCross);
        EXPECT_EQ(Human(), &Player(0, 1)) << c.context;
        // Both players go back to the skating handler, or the next case would begin with one of
        // them still in the state tried here.
        Player(0, 1).m_pControllerContext = &tPlayer::Joy_SkateForward;
        centre.m_pControllerContext = &tPlayer::Joy_SkateForward;
    }

    // Down with the puck, the button does nothing.
    teams[0].AssignControlToPlayer(0, 0);
    tPlayer& centre = Player(0, 0);
    Place(centre, 0.0f, 2.0f);
    puck->Teleport(bVector3(0.0f, 2.0f, tDrawablePuck::rHalfHeight));
    ASSERT_TRUE(centre.PickupPuck(puck, false));
    centre.m_pControllerContext = &tPlayer::Joy_Falling;
    Frame(0);
    // Forty frames are more than the hold to the goalie needs, so this rules out the delayed
    // hand-over as well as the immediate switch.
    Frames(40, kCross);
    EXPECT_EQ(Human(), &centre);
}

TEST_F(SwitchTest, ALockedPadNeverSwitches)
{
    hand[0]->m_Locked = 1;
    Frame(kCross);
    // The hold goes on long after the goalie would have been given the pad, so the lock has to
    // stop both ways of moving it.
    Frames(60, kCross);
    EXPECT_EQ(Human(), &Player(0, 0));
    EXPECT_EQ(Count(Deliver(), ET_SWITCH_PLAYERS), 0);
}

// The refusals are tried one at a time: first the skill level, then a change already made in this
// frame. Once both are out of the way the call answers 2, the goalie's slot. A refusal answers -1,
// and a side that does not own the controller answers 0.
TEST_F(SwitchTest, TheGoalieIsRefusedBelowSkillTwoInTheSameFrameAndWhenHumanAlready)
{
    tPlayer& goalie = Player(0, 2);
    game.GetGameSettings()->skillLevel = 1;
    EXPECT_EQ(teams[0].SwitchToGoalie(controller), -1);
    game.GetGameSettings()->skillLevel = 2;
    // Setting the last change to the present time acts as a switch made earlier in this frame.
    // Moving the clock on by one frame lifts the refusal.
    controller->fLastChangeTime = gfRealTime;
    EXPECT_EQ(teams[0].SwitchToGoalie(controller), -1);
    gfRealTime += kFrame;
    EXPECT_EQ(teams[0].SwitchToGoalie(controller), 2);
    EXPECT_EQ(Human(), &goalie);
    EXPECT_EQ(teams[1].SwitchToGoalie(controller), 0) << "not the away side's controller";
}

// The first call answers with the slot taken, 1. Without the limit of one switch a frame, the
// second would send the pad straight back to the centre and the two would cancel out.
TEST_F(SwitchTest, TwoRequestsInOneFrameMakeOneSwitch)
{
    EXPECT_EQ(teams[0].SwitchPlayers(controller), 1);
    EXPECT_EQ(teams[0].SwitchPlayers(controller), -1);
    EXPECT_EQ(Human(), &Player(0, 1));
    EXPECT_EQ(teams[1].SwitchPlayers(controller), 0);
}

TEST_F(SwitchTest, ThePadGoesToTheNearestToThePlayUnlessOneWasJustLeft)
{
    // A third skater on the home side, the goalie still last.
    tSkater* extra = AddThirdHomeSkater();

    // The away centre carries up the ice: the play is half a second ahead of him.
    tPlayer& carrier = Player(1, 0);
    // He moves at 4 m/s up the ice, so half a second ahead is (0, 12). The third skater at (0, 14)
    // is 2 m from that point, the wing at (0, 5) is 7 m from it and the centre at (-5, -10) more
    // than 22 m.
    Place(carrier, 0.0f, 10.0f, 0.0f, 4.0f);
    puck->Teleport(bVector3(0.0f, 10.0f, tDrawablePuck::rHalfHeight));
    ASSERT_TRUE(carrier.PickupPuck(puck, false));
    Place(Player(0, 0), -5.0f, -10.0f);
    Place(Player(0, 1), 0.0f, 5.0f);
    Place(*extra, 0.0f, 14.0f);
    EXPECT_EQ(teams[0].SwitchPlayers(controller), 2) << "the third skater stands 2 m from the play";

    // The centre was just left: his selection clock still shows a count.
    gfRealTime += kFrame;
    RunClocks(0.2f);
    // This checks the setup: the preference for a player just left depends on his clock still
    // having a count, so 0.2 s must not have used it up.
    EXPECT_GT(Player(0, 0).m_pSelectClock->counter, 0.0f);
    // Here 0 is the centre's slot. The wing is far nearer to the play, but the pad returns to the
    // player it has just left, so a quick second tap undoes the first.
    EXPECT_EQ(teams[0].SwitchPlayers(controller), 0);

    RemoveThirdHomeSkater(extra);
}

TEST_F(SwitchTest, WithNobodyToTakeThePadTheGoalieHoldStillStarts)
{
    // This action makes the wing unavailable. He is the only other skater, and a tap does not
    // choose the goalie, so nobody is left to switch to.
    Player(0, 1).m_eCurrentAction = A_OFFICE;
    EXPECT_EQ(teams[0].SwitchPlayers(controller), -1);
    EXPECT_EQ(Human(), &Player(0, 0));
    // The failed switch still has a side effect: it starts the goalie clock of the player who
    // keeps the pad. Returning early before that would leave the human stuck with him while the
    // button is held.
    EXPECT_EQ(Player(0, 0).m_pGoalieSelectClock->eStatus, CLOCK_ON);
    // Holding on still reaches the goalie.
    Frames(30, kCross);
    EXPECT_EQ(Human(), &Player(0, 2));
}

// ---------------------------------------------------------------- buttons

class ButtonTest : public ControlFixture {
protected:
    // The human carries the puck at (x, y).
    void Carry(tPlayer& p, float x, float y)
    {
        // Player and puck are put on the same spot before the pickup. A failed ASSERT_TRUE leaves
        // just this helper, not the test that called it, so the test's own checks would still run.
        Place(p, x, y);
        puck->Teleport(bVector3(x, y, tDrawablePuck::rHalfHeight));
        ASSERT_TRUE(p.PickupPuck(puck, false));
    }
};

TEST_F(ButtonTest, ACarriersPassAimsWithTheStickOrTheBodyButNotInTheShootout)
{
    tPlayer& p = *Human();
    Carry(p, 0.0f, 0.0f);
    // 0x3000 differs from both the stick's 0x8000 and the marker 0x1111, so the pass direction
    // shows which source was used.
    p.m_aCurrentBodyDirection = 0x3000;
    // Nobody can take a pass: it goes where he aims it.
    for (int i = 0; i < teams[0].m_nNumOnIcePlayers; ++i)
        if (&Player(0, i) != &p)
            Player(0, i).m_eCurrentAction = A_OFFICE;
    const Stick aimed = StickAt(100.0f, 180.0f);
    struct Case {
        tPlaySubState state;
        Stick stick;
        unsigned short passDirection;
    };
    // The stick at 180 degrees gives 0x8000. A centred stick (128, 128) falls back to the body's
    // 0x3000. In the shootout the same aimed stick must leave the 0x1111 written before the frame,
    // which shows that no pass was started.
    const Case cases[] = {
        {PSS_GAME_PLAY, aimed, 0x8000},
        {PSS_GAME_PLAY, {128, 128}, 0x3000},
        {PSS_SHOOTOUT, aimed, 0x1111},
    };
    // Each case starts from skating, not from the previous case's pass.
    const tControllerContext skating = p.m_pControllerContext;
    for (const Case& c : cases) {
        tGame::ePlaySubState = c.state;
        p.m_eCurrentAction = A_NONE;
        p.m_pControllerContext = skating;
        p.m_aPassDirection = 0x1111;
        // The frame without buttons makes the cross that follows a new press in every case.
        Frame(0);
        Frame(kCross, c.stick.x, c.stick.y);
        EXPECT_LE(AngleApart(p.m_aPassDirection, c.passDirection), 150) << "sub-state " << c.state;
        EXPECT_EQ(Human(), &p) << "with the puck the cross button never switches";
    }
}

TEST_F(ButtonTest, ACarriersButtonsStartHisMovesButNoDumpInTheShootout)
{
    tPlayer& p = *Human();
    struct Case {
        tPlaySubState state;
        unsigned button;
        // The lambdas below capture nothing, so they convert to plain function pointers. A
        // predicate is used instead of one expected action because a dump may start either of two
        // actions.
        bool (*started)(eAction);
    };
    auto guard = [](eAction a) { return a == A_GUARD_PUCK; };
    auto deke = [](eAction a) { return a == A_DEKE; };
    auto dump = [](eAction a) { return a == A_DUMP || a == A_DUMP_ALONG_BOARDS; };
    auto nothing = [](eAction a) { return a == A_NONE; };
    // The block button is tried twice to show that the sub-state alone stops the dump. The turbo
    // button is there because it must start no action of its own.
    const Case cases[] = {
        {PSS_GAME_PLAY, kCircle, guard},   {PSS_GAME_PLAY, PAD_BUTTON_TRIANGLE, deke},
        {PSS_GAME_PLAY, kL1, dump},        {PSS_SHOOTOUT, kL1, nothing},
        {PSS_GAME_PLAY, kR1, nothing},
    };
    for (const Case& c : cases) {
        tGame::ePlaySubState = c.state;
        // An earlier move may have cost him the puck, so he is given it again only when he no
        // longer has it.
        if (!p.HasPuck())
            Carry(p, 0.0f, -5.0f);
        p.m_eCurrentAction = A_NONE;
        p.m_pControllerContext = &tPlayer::Joy_SkateForward;
        Frame(0);
        Frame(c.button);
        EXPECT_TRUE(c.started(p.m_eCurrentAction)) << "sub-state " << c.state << " button " << c.button << " action "
                                                    << p.m_eCurrentAction;
    }
}

TEST_F(ButtonTest, WithoutThePuckTheBlockButtonBlocksTheShotAndALockedPadsMakesTheCarrierDump)
{
    // The away centre carries at the home goal; the home centre stands on his line.
    tPlayer& me = *Human();
    tPlayer& shooter = Player(1, 0);
    Carry(shooter, 0.0f, -5.0f);
    // He is half a metre beside the line x = 0 and closer to his own goal than the puck is, a
    // place from which the block button chooses to block.
    Place(me, 0.5f, -14.0f);
    Frame(0);
    Frame(kL1);
    EXPECT_EQ(me.m_eCurrentAction, A_BLOCKSHOT);

    // Locked, with his own wing carrying: the block button dumps the puck.
    me.m_eCurrentAction = A_NONE;
    hand[0]->m_Locked = 1;
    // The away centre has to lose the puck before the home wing can be given it.
    shooter.PuckKnockedAway();
    tPlayer& wing = Player(0, 1);
    Carry(wing, 0.0f, -8.0f);
    Frame(0);
    Frame(kL1);
    EXPECT_TRUE(wing.m_eCurrentAction == A_DUMP || wing.m_eCurrentAction == A_DUMP_ALONG_BOARDS);
    // The order goes to the wing who carries. The player the pad belongs to must not act on the
    // same press.
    EXPECT_EQ(me.m_eCurrentAction, A_NONE);
}

TEST_F(ButtonTest, TurboIsWishedWhileHeld)
{
    tPlayer& p = *Human();
    Frame(kR1);
    EXPECT_TRUE(p.m_bDesireTurbo);
    // The flag is cleared by hand, so the second half shows that a frame without the button does
    // not set it, not that the frame clears it.
    p.m_bDesireTurbo = false;
    Frame(0);
    EXPECT_FALSE(p.m_bDesireTurbo);
}

TEST_F(ButtonTest, ALockedPadOrdersItsComputerCarrierAbout)
{
    hand[0]->m_Locked = 1;
    tPlayer& me = *Human();
    tPlayer& carrier = Player(0, 1);
    Carry(carrier, 3.0f, 3.0f);
    ASSERT_EQ(Human(), &me) << "a locked pad stays where it is when a teammate picks up";

    Frame(kCross);
    EXPECT_EQ(carrier.m_pPassTarget, &me) << "select calls for the pass";
    EXPECT_EQ(Human(), &me);
    Frame(0);
    // The desire is cleared after the call for the pass, so D_SHOOT can only come from the square
    // press.
    carrier.m_eCurrentDesire = D_NONE;
    Frame(kSquare);
    EXPECT_EQ(carrier.m_eCurrentDesire, D_SHOOT) << "the stick-check button tells him to shoot";

    // Unlocked, the same buttons are the human's own: select switches to him.
    hand[0]->m_Locked = 0;
    // The release makes the cross a new press after the unlocking. The same button that called for
    // a pass now moves the pad to the carrier.
    Frame(0);
    Frame(kCross);
    EXPECT_EQ(Human(), &carrier);
}

TEST_F(ButtonTest, OnlyTheCentreTakesTheFaceoffDrawOrShot)
{
    struct Case {
        int skater;
        unsigned button;
        eAction action;
    };
    // Skater 0 is the centre and skater 1 the wing. The wing is given both buttons that work for
    // the centre, so his position is the only thing that stops him.
    const Case cases[] = {
        {0, kCross, A_FACEOFF_DRAW}, {0, kSquare, A_FACEOFF_SHOOT}, {0, kCircle, A_NONE},
        {1, kCross, A_NONE},         {1, kSquare, A_NONE},
    };
    for (const Case& c : cases) {
        tSkater& p = *skaters[0][c.skater];
        // The handler is called directly and reads the pad through this pointer, so the wing
        // borrows the controller for his cases. At the end of each pass the centre gets it back
        // and the wing has none.
        p.m_pController = controller;
        p.m_eCurrentAction = A_NONE;
        // The flag starts at 1 as a marker. Starting a faceoff action sets it to 0, and a press
        // that does nothing must leave it alone.
        p.m_bTurboAction = 1;
        // The handler reacts to a new press, so the pad goes through an empty state before the
        // button goes down.
        hand[0]->Hold(0);
        hand[0]->Hold(c.button);
        p.Joy_Faceoff();
        EXPECT_EQ(p.m_eCurrentAction, c.action) << "skater " << c.skater << " button " << c.button;
        EXPECT_EQ(p.m_bTurboAction, c.action == A_NONE ? 1 : 0);
        p.m_pController = c.skater == 0 ? controller : nullptr;
    }
}

TEST_F(ButtonTest, TheShotButtonDuringAPassCancelsItEarlyAndShootsOnlyNearTheNet)
{
    tPlayer& p = *Human();
    struct Case {
        float y;              // the home side attacks the +y goal at 23.831
        float sidePossession; // seconds since the side won the puck
        eAction action;
        int actionTemp;
    };
    // At y 20 the goal at 23.831 is under 4 m away, so the early press cancels the pass and begins
    // a shot. At y 10 it is almost 14 m away, and the same press only cancels. With 0.35 s of
    // possession it is too late to cancel: the pass goes on and m_nActionTemp becomes 1.
    const Case cases[] = {
        {20.0f, 0.2f, A_CHOOSE_SHOT, 0},
        {10.0f, 0.2f, A_NONE, 0},
        {20.0f, 0.35f, A_PASSING, 1},
    };
    tPlayer& receiver = Player(0, 1);
    for (const Case& c : cases) {
        Carry(p, 0.0f, c.y);
        // The pass is built by hand after the pickup. Player and puck both name the receiver and
        // the pass clock runs, so a cancel has to undo all three; leaving one would keep part of
        // the pass alive.
        p.m_eCurrentAction = A_PASSING;
        p.m_nActionTemp = 0;
        p.m_pPassTarget = &receiver;
        puck->m_pPassTarget = &receiver;
        puck->m_pPassClock->Reset(0.0f, 1.5f, 1.0f);
        puck->m_pPassClock->Start();
        puck->m_pTeamPossessionClock->counter = c.sidePossession;
        hand[0]->Hold(0);
        hand[0]->Hold(kSquare);
        p.Joy_Passing();
        EXPECT_EQ(p.m_eCurrentAction, c.action) << "y " << c.y << " possession " << c.sidePossession;
        EXPECT_EQ(p.m_nActionTemp, c.actionTemp);
        // Any action other than A_PASSING counts as a cancel, including A_NONE, where the pass
        // ends without a shot.
        const bool cancelled = c.action != A_PASSING;
        EXPECT_EQ(p.m_pPassTarget, cancelled ? nullptr : &receiver);
        EXPECT_EQ(puck->m_pPassTarget, cancelled ? nullptr : &receiver);
        EXPECT_EQ(puck->m_pPassClock->eStatus, cancelled ? CLOCK_OFF : CLOCK_ON);
        if (c.action == A_CHOOSE_SHOT) {
            EXPECT_EQ(p.m_pActionClock->eStatus, CLOCK_ON);
            EXPECT_FLOAT_EQ(p.m_pActionClock->end, 0.2f);
        }
        // The puck is released so that the next case can pick it up afresh.
        puck->ClearOwner(RT_NONE);
        p.m_eCurrentAction = A_NONE;
    }
}

TEST_F(ButtonTest, TheShotButtonWhileReachingShootsAfterThePickup)
{
    tSkater& p = *skaters[0][0];
    p.m_eNextAction = A_NONE;
    hand[0]->Hold(kCircle);
    p.Joy_ReachForPuck();
    EXPECT_EQ(p.m_eNextAction, A_NONE);
    // There is no empty state in between: the square was up while the circle was held, so it still
    // counts as a new press. The shot goes into m_eNextAction because he does not have the puck
    // yet.
    hand[0]->Hold(kSquare);
    p.Joy_ReachForPuck();
    EXPECT_EQ(p.m_eNextAction, A_WRISTSHOT);
}

TEST_F(ButtonTest, TheBlockPassSlideFollowsTheStickAgainstTheTravel)
{
    tPlayer& p = *Human();
    p.m_eMoveState = MS_BLOCKPASS;
    p.m_aActualDirection = 0;
    struct Case {
        float radius, degrees, slide;
    };
    // The slide runs from 4.06 with the stick along the travel to 11.6 with it straight against, a
    // span of 7.54 over half a turn. At 90 degrees that gives 4.06 + 3.77 = 7.83, and 270 is the
    // same quarter turn on the other side. A centred stick gets the full 11.6.
    const Case cases[] = {
        {0.0f, 0.0f, 11.6f}, {100.0f, 0.0f, 4.06f}, {100.0f, 90.0f, 4.06f + 7.54f / 2.0f},
        {100.0f, 180.0f, 11.6f}, {100.0f, 270.0f, 4.06f + 7.54f / 2.0f},
    };
    for (const Case& c : cases) {
        FreshStick();
        const Stick st = StickAt(c.radius, c.degrees);
        hand[0]->Hold(0, st.x, st.y);
        p.Joy_BlockPass();
        EXPECT_NEAR(p.m_fActionTemp, c.slide, 0.02f) << c.degrees;
    }
    p.m_eMoveState = MS_SKATING;
    // -1 lies outside the slide's range, so any write by the handler would show.
    p.m_fActionTemp = -1.0f;
    p.Joy_BlockPass();
    EXPECT_EQ(p.m_fActionTemp, -1.0f) << "only the slide reads the stick";
}

// ---------------------------------------------------------------- the frame

class UserFrameTest : public ControlFixture {};

TEST_F(UserFrameTest, TheSubStateChoosesSkatingTheFaceoffOrNothing)
{
    tSkater& p = *skaters[0][0];
    struct Case {
        tPlaySubState state;
        bool backwards;
        tStateMachine machine;
        bool faceoffContext;
    };
    // The cases fall into three groups: sub-states where the human skates, the two at the drop,
    // and two that choose no machine. Backwards skating is tried after the whistle, which also
    // shows that skating goes on there.
    const Case cases[] = {
        {PSS_GAME_PLAY, false, SM_FORWARDSKATING, false},
        {PSS_POST_WHISTLE, true, SM_BACKWARDSKATING, false},
        {PSS_SHOOTOUT, false, SM_FORWARDSKATING, false},
        {PSS_TUTORIAL_END, false, SM_FORWARDSKATING, false},
        {PSS_DROP_PUCK, false, SM_FACEOFF, true},
        {PSS_DOING_FACEOFF, false, SM_FACEOFF, true},
        {PSS_BLOW_WHISTLE, false, SM_NONE, false},
        {PSS_WARP_TO_FACEOFF, false, SM_NONE, false},
    };
    for (const Case& c : cases) {
        tGame::ePlaySubState = c.state;
        p.m_bBackwards = c.backwards;
        // Clearing the machine makes the call choose it anew. For the last two cases it must then
        // still be SM_NONE.
        p.m_eCurrentStateMachine = SM_NONE;
        p.m_pControllerContext = &tPlayer::Joy_SkateForward;
        EXPECT_EQ(p.UserControlledLogic(), 0);
        // The backward machine itself may turn him round at once.
        const bool chosen = p.m_eCurrentStateMachine == c.machine ||
                            (c.backwards && p.m_eLastStateMachine == c.machine);
        EXPECT_TRUE(chosen) << "sub-state " << c.state;
        EXPECT_EQ(p.m_pControllerContext == &tPlayer::Joy_Faceoff, c.faceoffContext) << "sub-state " << c.state;
    }
}

TEST_F(UserFrameTest, ALoosePuckNearTheSkatingLinePullsTheSkaterOntoIt)
{
    tSkater& p = *skaters[0][0];
    const Stick up = StickAt(100.0f, 90.0f);
    struct Case {
        bool backwards;
        float puckX, puckY;
        bool carried;
        bool snaps;
    };
    // The snap needs a loose puck, near enough and close to the line the stick gives. The last
    // case repeats the positions of the first, so being carried is the only difference; it stands
    // last because nothing in the loop makes the opponent give the puck up.
    const Case cases[] = {
        {false, 1.0f, 3.0f, false, true},    // 3.2 m, 18 degrees off
        {false, 2.0f, 4.0f, false, false},   // 4.5 m: too far forwards
        {true, 2.0f, 6.0f, false, true},     // 6.3 m: near enough backwards
        {false, 3.0f, 1.0f, false, false},   // 72 degrees off the line
        {false, 1.0f, 3.0f, true, false},    // an opponent carries it
    };
    tPlayer& opponent = Player(1, 0);
    for (const Case& c : cases) {
        Place(p, 0.0f, 0.0f);
        p.m_bBackwards = c.backwards;
        if (c.carried) {
            Place(opponent, c.puckX, c.puckY);
            puck->Teleport(bVector3(c.puckX, c.puckY, tDrawablePuck::rHalfHeight));
            ASSERT_TRUE(opponent.PickupPuck(puck, false));
        }
        puck->Teleport(bVector3(c.puckX, c.puckY, tDrawablePuck::rHalfHeight));
        // Players and puck were moved by hand, so the cache cycle is moved on too. Otherwise
        // vectors cached for the previous case could still be used.
        ++tPositionTable::VectorCacheCycle;
        FreshStick();
        hand[0]->Hold(0, up.x, up.y);
        p.m_pControllerContext = &tPlayer::Joy_SkateForward;
        p.UserControlledLogic();
        // Radians become 16-bit units, with 32768 to half a turn. For a puck at (1, 3) the angle
        // is 71.6 degrees, or about 13028, against 16384 for the stick straight up. The tolerance
        // of 100 units is about half a degree, so the two cannot be confused.
        const unsigned short toPuck = static_cast<unsigned short>(
            std::lround(std::atan2(c.puckY, c.puckX) * 32768.0 / 3.14159265358979));
        const unsigned short want = c.snaps ? toPuck : 0x4000;
        EXPECT_LE(AngleApart(p.m_aDesiredDirection, want), 100) << c.puckX << "," << c.puckY;
        // Backwards the machine may turn him round in the same frame.
        if (c.snaps && !c.backwards) {
            EXPECT_LE(AngleApart(p.m_aDesiredBodyDirection, toPuck), 100);
        }
    }
}

TEST_F(UserFrameTest, AtTheDropTheCentresButtonsTakeTheDrawOrTheShot)
{
    tSkater& p = *skaters[0][0];
    tGame::ePlaySubState = PSS_DOING_FACEOFF;
    p.m_pControllerContext = &tPlayer::Joy_SkateForward;
    // The empty state makes the cross a new press. There is only one call of the frame logic
    // afterwards, so it has to install the faceoff handler and also let it see this press.
    hand[0]->Hold(0);
    hand[0]->Hold(kCross);
    p.UserControlledLogic();
    EXPECT_EQ(p.m_eCurrentAction, A_FACEOFF_DRAW) << "the faceoff handler runs in the frame it is installed";
    EXPECT_EQ(Human(), &p) << "the cross button is no switch at the drop";
}

// ---------------------------------------------------------------- shot zone

class ShotZoneTest : public ControlFixture {};

TEST_F(ShotZoneTest, TheStickOctantPicksTheCellsOfTheNetFace)
{
    tPlayer& p = *Human();
    struct Case {
        float degrees;
        int c0, c1, r0, r1;
    };
    // The face has columns 0 to 20, split at 7 and 13, and rows 0 to 14, split at 4 and 10.
    // Pushing right picks high columns and pushing up picks low rows: 67.5 degrees gives columns
    // 13 to 20 and rows 0 to 4. The eight sectors are 45 degrees wide and start at 0, and none of
    // them picks the middle cell.
    const Case cases[] = {
        {22.5f, 13, 20, 4, 10},  {67.5f, 13, 20, 0, 4},  {100.0f, 7, 13, 0, 4},  {157.5f, 0, 7, 0, 4},
        {202.5f, 0, 7, 4, 10},   {247.5f, 0, 7, 10, 14}, {292.5f, 7, 13, 10, 14}, {337.5f, 13, 20, 10, 14},
    };
    for (const Case& c : cases) {
        FreshStick();
        const Stick st = StickAt(100.0f, c.degrees);
        hand[0]->Hold(0, st.x, st.y);
        int c0 = -1, c1 = -1, r0 = -1, r1 = -1;
        EXPECT_TRUE(p.ChooseManualShotZone(c0, c1, r0, r1)) << c.degrees;
        EXPECT_TRUE(p.m_bIsManualShot);
        EXPECT_EQ(c0, c.c0) << c.degrees;
        EXPECT_EQ(c1, c.c1) << c.degrees;
        EXPECT_EQ(r0, c.r0) << c.degrees;
        EXPECT_EQ(r1, c.r1) << c.degrees;
    }
}

TEST_F(ShotZoneTest, NoZoneWhenTheComputerAimsTheStickRestsOrNoPadDrives)
{
    tPlayer& p = *Human();
    const Stick st = StickAt(100.0f, 100.0f);
    int c0 = -1, c1 = -1, r0 = -1, r1 = -1;
    // The flag is set before each question, so a refusal has to clear it actively. A flag left
    // from an earlier shot would otherwise pass as manual aim.
    auto ask = [&]() {
        p.m_bIsManualShot = true;
        const bool manual = p.ChooseManualShotZone(c0, c1, r0, r1);
        EXPECT_EQ(p.m_bIsManualShot, manual);
        return manual;
    };

    game.GetGameSettings()->shotAimingHome = 1;
    hand[0]->Hold(0, st.x, st.y);
    EXPECT_FALSE(ask()) << "the home side lets the computer aim";
    game.GetGameSettings()->shotAimingHome = 0;
    game.GetGameSettings()->shotAimingAway = 1;
    EXPECT_TRUE(ask()) << "the away setting is not the home side's";

    // The successful question above wrote a zone, so the marker is put back; both refusals that
    // follow must leave it untouched.
    c0 = -1;
    FreshStick();
    hand[0]->Hold(0, 160, 128);  // radius 32, in the dead zone
    EXPECT_FALSE(ask());
    EXPECT_FALSE(Player(0, 1).ChooseManualShotZone(c0, c1, r0, r1)) << "no pad";
    EXPECT_EQ(c0, -1) << "nothing written";
}

// ---------------------------------------------------------------- block button

class BlockChoiceTest : public ControlFixture {};

TEST_F(BlockChoiceTest, AShotIsBlockedNearTheOwnNetAndTheShotsLine)
{
    // The away centre carries towards the home goal at -y; the home centre
    // defends in front of it.
    tSkater& me = *skaters[0][0];
    tPlayer& carrier = Player(1, 0);
    Place(carrier, 0.0f, -5.0f);
    puck->Teleport(bVector3(0.0f, -5.0f, tDrawablePuck::rHalfHeight));
    ASSERT_TRUE(carrier.PickupPuck(puck, false));
    struct Case {
        float x, y, vx;
        bool blocks;
    };
    // The shot's line runs along x = 0, so the distance from it is simply x. At 0.5 m he blocks
    // standing still, at 3 m only when his velocity takes him towards the line, and at 5 m closing
    // in does not help.
    const Case cases[] = {
        {0.5f, -14.0f, 0.0f, true},     // on the line
        {3.0f, -14.0f, -2.0f, true},    // 3 m off, closing on it
        {3.0f, -14.0f, 2.0f, false},    // 3 m off, leaving it
        {5.0f, -14.0f, -2.0f, false},   // too far off
        {0.5f, 0.0f, 0.0f, false},      // nowhere near his own goal
    };
    for (const Case& c : cases) {
        Place(me, c.x, c.y, c.vx, 0.0f);
        ++tPositionTable::VectorCacheCycle;
        EXPECT_EQ(me.ShouldBlockShotUserControlled(), c.blocks) << c.x << "," << c.y << " moving " << c.vx;
    }
    // The away centre still has the puck here, so there is nothing for the home centre to shoot.
    EXPECT_FALSE(me.ShouldWristShotUserControlled());
}

TEST_F(BlockChoiceTest, ALoosePuckIsBlockedOnlyWhenFreshlyShotByTheOtherSide)
{
    tSkater& me = *skaters[0][0];
    tPlayer& shooter = Player(1, 0);
    Place(shooter, 0.0f, -5.0f);
    puck->Teleport(bVector3(0.0f, -5.0f, tDrawablePuck::rHalfHeight));
    ASSERT_TRUE(shooter.PickupPuck(puck, false));
    // The release is marked as a wrist shot, and the puck is then sent from y -8 towards the home
    // goal at 20 m/s.
    puck->ClearOwner(RT_WRISTSHOT);
    puck->Teleport(bVector3(0.0f, -8.0f, tDrawablePuck::rHalfHeight));
    puck->SetVelocityVector(bVector3(0.0f, -20.0f, 0.0f));
    Place(me, 1.0f, -15.0f);
    struct Case {
        const char* what;
        float shotAge;
        int collided;
        tPlayer* shotBy;
        float meY;
        bool blocks;
    };
    // The first case meets every condition, and each of the others breaks exactly one. In the
    // last, he stands at (1, -9) with the puck at (0, -8), 1.4 m away; from y -15 the distance is
    // about 7 m.
    const Case cases[] = {
        {"a fresh clean shot of the other side", 0.3f, 0, &shooter, -15.0f, true},
        {"a shot a second old", 1.0f, 0, &shooter, -15.0f, false},
        {"a shot that touched something", 0.3f, 1, &shooter, -15.0f, false},
        {"his own side's shot", 0.3f, 0, &Player(0, 1), -15.0f, false},
        {"within 2.5 m of the puck", 0.3f, 0, &shooter, -9.0f, false},
    };
    for (const Case& c : cases) {
        // The clock's starting count is the age of the shot, so no time has to pass in the test.
        puck->m_pShotClock->Reset(c.shotAge, 2.0f, 1.0f);
        puck->m_pShotClock->Start();
        puck->m_nCollidedSinceRelease = c.collided;
        puck->m_pPrevOwner = c.shotBy;
        Place(me, 1.0f, c.meY);
        ++tPositionTable::VectorCacheCycle;
        EXPECT_EQ(me.ShouldBlockShotUserControlled(), c.blocks) << c.what;
    }
    pPuck = nullptr;
    EXPECT_FALSE(me.ShouldBlockShotUserControlled()) << "no puck in play";
    // The global pointer is put back so that code running after this check finds the puck again.
    pPuck = puck;
}

// ---------------------------------------------------------------- the side's pads

class SideControllersTest : public ControlFixture {};

TEST_F(SideControllersTest, ClaimingFollowsThePadsSides)
{
    // The pads must be valid and have a side before the claim. Pad 0 already plays for the home
    // side, so home ends up with pads 0 and 2 and away with pad 1.
    hand[1]->valid = hand[2]->valid = 1;
    hand[1]->m_nWhichTeam = 1;
    hand[2]->m_nWhichTeam = 0;
    teams[0].ClaimControllers();
    teams[1].ClaimControllers();
    ASSERT_EQ(teams[0].m_nNumberControllers, 2);
    EXPECT_EQ(teams[0].m_aControllers[0], controller) << "the pad already claimed keeps its controller";
    EXPECT_EQ(teams[0].m_aControllers[1]->nPadNumber, 2);
    // The list index is the place in the side's own array, not the pad number: pad 2 sits at index
    // 1 here and moves to 0 once pad 0 has gone.
    EXPECT_EQ(teams[0].m_aControllers[1]->nListIndex, 1);
    ASSERT_EQ(teams[1].m_nNumberControllers, 1);
    EXPECT_EQ(teams[1].m_aControllers[0]->nPadNumber, 1);
    EXPECT_EQ(gStressAggressionMultiplier, 1) << "both sides have humans";

    // Pad 0 changes sides: the home side lets its player go, the next pad moves up.
    tPlayer* was = Human();
    hand[0]->m_nWhichTeam = 1;
    // The home side gives up this controller during the claim, so the fixture's pointer is cleared
    // first rather than kept to an object that may be gone.
    controller = nullptr;
    teams[0].ClaimControllers();
    EXPECT_EQ(was->m_pController, nullptr);
    ASSERT_EQ(teams[0].m_nNumberControllers, 1);
    EXPECT_EQ(teams[0].m_aControllers[0]->nPadNumber, 2);
    EXPECT_EQ(teams[0].m_aControllers[0]->nListIndex, 0);
    EXPECT_EQ(teams[0].m_aControllers[1], nullptr);
    teams[1].ClaimControllers();
    EXPECT_EQ(teams[1].m_nNumberControllers, 2);

    // Pad 2 pulled out: no controller stays or is made for it, and with
    // nobody left at home the stress multiplier doubles.
    hand[2]->valid = 0;
    teams[0].ClaimControllers();
    EXPECT_EQ(teams[0].m_nNumberControllers, 0);
    EXPECT_EQ(gStressAggressionMultiplier, 2);
    // The home side has no controller left, so the fixture's pointer is set to one the away side
    // still holds.
    controller = teams[1].m_aControllers[0];
}

TEST_F(SideControllersTest, ALockedPadWhosePlayerIsPenalisedTakesTheFirstFreePosition)
{
    tGameData* data = game.GetGameData();
    for (int& pl : data->playerLocked)
        pl = -1;
    // All entries were set to -1, so no pad names a position; now pad 0 alone names the centre.
    // That leaves the wing's position free for it to fall back on.
    data->playerLocked[0] = pCentre;
    hand[0]->m_Locked = 1;
    teams[0].FreeAllControllers();
    // The claim moves a locked pad at this point of the game but not in running play, as the end
    // of the test shows.
    tGame::ePlaySubState = PSS_DROP_PUCK;

    // The centre in the box: the first position no pad names goes, the wing.
    alignas(16) unsigned char box[64] = {};
    // The entry points to memory on this test's stack, so it must be null again before the test
    // ends; the step back out of the box does that.
    Player(0, 0).m_pPenaltyBoxEntry = reinterpret_cast<tPenaltyBoxEntry*>(box);
    teams[0].ClaimControllers();
    EXPECT_EQ(Human(), &Player(0, 1));
    // The lock follows the fallback and now names the wing's roster number.
    EXPECT_EQ(teams[0].m_nPlayerLocked[0], Player(0, 1).nRosterNumber);

    // Out of the box he is the pad's again at the next claim.
    Player(0, 0).m_pPenaltyBoxEntry = nullptr;
    teams[0].ClaimControllers();
    EXPECT_EQ(Human(), &Player(0, 0));

    // In running play the claim leaves the pad where it is.
    teams[0].AssignControlToPlayer(1, 0);
    tGame::ePlaySubState = PSS_GAME_PLAY;
    teams[0].ClaimControllers();
    EXPECT_EQ(Human(), &Player(0, 1));
}

TEST_F(SideControllersTest, AssigningMarksThePadAndFreeingClearsTheMarks)
{
    tPlayer& centre = Player(0, 0);
    tPlayer& wing = Player(0, 1);
    // The pad's global number picks the draw bit, so 3 gives 1 << 3.
    hand[0]->m_nGlobalPadNumber = 3;
    centre.uDrawAttributes = 0;
    teams[0].AssignControlToPlayer(0, 0);
    EXPECT_EQ(centre.uDrawAttributes, 1u << 3);

    // He picks the puck up before the pad moves to the wing and back.
    puck->Teleport(bVector3(0.0f, 2.0f, tDrawablePuck::rHalfHeight));
    Place(wing, 0.0f, 2.0f);
    // Two bits are set beforehand to see which survive. After the pickup and the second assignment
    // bit 19 is gone, bit 21 is still there, and bits 3 and 15 have been added.
    wing.uDrawAttributes = 1u << 19 | 1u << 21;
    wing.m_fComputerTurbo = 40.0f;
    centre.m_fComputerTurbo = 90.0f;
    teams[0].AssignControlToPlayer(1, 0);
    ASSERT_TRUE(wing.PickupPuck(puck, false));
    teams[0].AssignControlToPlayer(1, 0);
    EXPECT_EQ(wing.uDrawAttributes, 1u << 3 | 1u << 15 | 1u << 21);
    EXPECT_EQ(centre.uDrawAttributes, 0u);
    EXPECT_EQ(centre.m_fComputerTurbo, 40.0f) << "the player left takes the computer meter of the one taken";

    teams[0].AssignControlToPlayer(6, 0);
    teams[0].AssignControlToPlayer(-1, 0);
    EXPECT_EQ(Human(), &wing) << "bench slots are ignored";

    controller->nActionMemory[0] = 3.0f;
    teams[0].FreeAllControllers();
    EXPECT_EQ(wing.m_pController, nullptr);
    // Freeing removes the bits for the pad and the carrier, 3 and 15, and leaves bit 21, which
    // control did not set.
    EXPECT_EQ(wing.uDrawAttributes, 1u << 21);
    EXPECT_EQ(controller->nActionMemory[0], 0.0f);

    // A free pad takes the centre first, then the defence, then the wings.
    teams[0].AssignFreeControllers();
    EXPECT_EQ(Human(), &centre);
    teams[0].FreeAllControllers();
    // The centre sits in slot 0 and the wing in slot 1. Calling the centre a right wing shows that
    // position decides the order, since going by slot would pick him again.
    centre.m_ePosition = pRightWing;
    teams[0].AssignFreeControllers();
    EXPECT_EQ(Human(), &wing) << "left wing before right wing";
    centre.m_ePosition = pCentre;

    // EnsureControl moves an unlocked pad to the slot asked for.
    teams[0].EnsureControl(0);
    EXPECT_EQ(Human(), &centre);
    hand[0]->m_Locked = 1;
    teams[0].EnsureControl(1);
    EXPECT_EQ(Human(), &centre) << "a locked pad stays";
}

TEST_F(SideControllersTest, AControllerAnswersItsPadsStateAndUser)
{
    hand[0]->m_nGlobalPadNumber = 5;
    EXPECT_TRUE(controller->IsValid());
    EXPECT_EQ(controller->GetUserID(), 5);
    EXPECT_EQ(Human()->GetUserNumber(), 5);
    hand[0]->valid = 0;
    EXPECT_FALSE(controller->IsValid());
    // The pad is still invalid at this point, so the lock is answered whether or not the pad is
    // valid.
    hand[0]->m_Locked = 1;
    EXPECT_TRUE(controller->IsLocked());

    // A pad number the manager has no slot for reads as no pad at all.
    tController stray(9);
    EXPECT_FALSE(stray.IsValid());
    EXPECT_EQ(stray.GetUserID(), 8);
    // The -1 has to be overwritten: a controller without a pad reports a centred stick and still
    // answers true, so callers need no separate path for it.
    bPolar out{-1.0f, 1};
    EXPECT_TRUE(stray.GetDirection(&out));
    EXPECT_EQ(out.r, 0.0f);
    EXPECT_FALSE(stray.JustPressed(PAD_PASS));
}

TEST_F(SideControllersTest, APadTakingAnotherPadsPlayerLeavesThatPadFree)
{
    hand[1]->valid = 1;
    hand[1]->m_nWhichTeam = 0;
    // A second controller is added by hand. Its list index, its place in the array and the side's
    // count have to agree, because AssignControlToPlayer takes that index as its second argument.
    tController* other = new tController(1);
    other->nListIndex = 1;
    teams[0].m_aControllers[1] = other;
    teams[0].m_nNumberControllers = 2;
    teams[0].AssignControlToPlayer(1, 1);
    ASSERT_EQ(other->pPlayer, &Player(0, 1));

    // One player has one controller. Pad 0 takes the wing from pad 1, which is left without a
    // player, and the centre it came from loses his controller as well.
    teams[0].AssignControlToPlayer(1, 0);
    EXPECT_EQ(other->pPlayer, nullptr);
    EXPECT_EQ(Player(0, 1).m_pController, controller);
    EXPECT_EQ(Player(0, 0).m_pController, nullptr);

    // A goalie a human already drives is never taken by the hold.
    teams[0].AssignControlToPlayer(2, 1);
    // Time moves on so that the refusal below cannot come from the limit of one change a frame; it
    // has to come from the goalie being taken.
    gfRealTime += kFrame;
    EXPECT_EQ(teams[0].SwitchToGoalie(controller), -1);
    EXPECT_EQ(other->pPlayer, &Player(0, 2));
}

TEST_F(SideControllersTest, ActionMemoryFallsWithTimeToNothing)
{
    // Each remembered action adds 4. Two dekes make 8, less 1.5 leaves 6.5; one poke check makes
    // 4, less 1.5 leaves 2.5. Taking off 3 more stops the poke check at 0 instead of going
    // negative, while the deke still has 3.5 for the reset to clear.
    controller->RememberAction(tController::AM_DEKE);
    controller->RememberAction(tController::AM_DEKE);
    controller->RememberAction(tController::AM_POKE_CHECK);
    controller->UpdateActionMemory(1.5f);
    EXPECT_FLOAT_EQ(controller->nActionMemory[tController::AM_DEKE], 6.5f);
    EXPECT_FLOAT_EQ(controller->nActionMemory[tController::AM_POKE_CHECK], 2.5f);
    controller->UpdateActionMemory(3.0f);
    EXPECT_EQ(controller->nActionMemory[tController::AM_POKE_CHECK], 0.0f);
    EXPECT_EQ(controller->nActionMemory[tController::AM_BODY_CHECK], 0.0f);
    controller->ResetActionMemory();
    EXPECT_EQ(controller->nActionMemory[tController::AM_DEKE], 0.0f);
}

// ---------------------------------------------------------------- pickup

class PickupSwitchTest : public ControlFixture {
protected:
    // Pad 1 plays for the home side too, driving its goalie.
    void SecondPadOnGoalie()
    {
        // The pad is made valid and given its side, then its controller is entered in the home
        // list by hand and put on slot 2, the goalie. Pad 0 stays with its skater.
        hand[1]->valid = 1;
        hand[1]->m_nWhichTeam = 0;
        second = new tController(1);
        second->nListIndex = 1;
        teams[0].m_aControllers[1] = second;
        teams[0].m_nNumberControllers = 2;
        teams[0].AssignControlToPlayer(2, 1);
    }
    // The result is returned rather than asserted here, so that a failed pickup ends the test
    // itself and not just this helper.
    bool Pick(tPlayer& p, float x, float y)
    {
        Place(p, x, y);
        puck->Teleport(bVector3(x, y, tDrawablePuck::rHalfHeight));
        return p.PickupPuck(puck, true);
    }
    tController* second = nullptr;
};

TEST_F(PickupSwitchTest, TheNearestFreePadTakesAComputerPlayerWhoPicksUpThePuck)
{
    SecondPadOnGoalie();
    // The wing will pick up at (0, 5). Pad 0's player is 5 m from there and pad 1's goalie 25 m,
    // so the distances leave no doubt which pad should move.
    Place(Player(0, 0), 0.0f, 10.0f);
    Place(Player(0, 2), 0.0f, -20.0f);
    ASSERT_TRUE(Pick(Player(0, 1), 0.0f, 5.0f));
    EXPECT_EQ(controller->pPlayer, &Player(0, 1)) << "pad 0 was the nearer";
    EXPECT_EQ(second->pPlayer, &Player(0, 2));
    EXPECT_EQ(Player(0, 0).m_pController, nullptr);

    // The other side's pickups never move a home pad.
    puck->ClearOwner(RT_NONE);
    ASSERT_TRUE(Pick(Player(1, 0), 0.0f, 12.0f));
    EXPECT_EQ(controller->pPlayer, &Player(0, 1));
}

TEST_F(PickupSwitchTest, NoSwitchForALockedPadAGiveAndGoOrAComputerGoalie)
{
    struct Case {
        const char* what;
        bool locked, giveAndGo, goalie;
        uint32_t goalieControl;
        bool switches;
    };
    // The first case is the plain switch, and the next two each add one reason against it. The two
    // goalie cases differ only in the setting for the goalie's control, so that setting alone
    // decides between them.
    const Case cases[] = {
        {"a free pad", false, false, false, 1, true},
        {"a locked pad", true, false, false, 1, false},
        {"a give and go", false, true, false, 1, false},
        {"a goalie the computer plays", false, false, true, 0, false},
        {"a goalie the human may play", false, false, true, 1, true},
    };
    for (const Case& c : cases) {
        puck->ClearOwner(RT_NONE);
        // A case that switched leaves the pad on the player who took the puck, so it goes back to
        // the centre before the next one. The lock and the goalie setting are written every time
        // for the same reason.
        teams[0].AssignControlToPlayer(0, 0);
        hand[0]->m_Locked = c.locked;
        game.GetGameSettings()->goalieControl[0] = c.goalieControl;
        tPlayer& taker = Player(0, c.goalie ? 2 : 1);
        Place(Player(0, 0), 0.0f, 10.0f);
        if (c.giveAndGo) {
            // The human's own pass coming back to the teammate he gave it to.
            puck->m_bGiveAndGo = true;
            puck->m_pPassTarget = &taker;
            puck->m_pPassClock->Reset(0.5f, 1.5f, 1.0f);
            puck->m_pPassClock->Start();
        }
        ASSERT_TRUE(Pick(taker, 0.0f, c.goalie ? -20.0f : 5.0f)) << c.what;
        EXPECT_EQ(Human() == &taker, c.switches) << c.what;
        // The give and go is taken back even where it was not set, so its flag and running pass
        // clock cannot hold up the switch in the following cases.
        puck->m_bGiveAndGo = false;
        puck->m_pPassClock->Stop();
    }
}

}  // namespace
