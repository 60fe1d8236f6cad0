// Shots through whole frames of the real rink with nobody in the net: the
// puck leaves on the shot's release frame, the shot is announced once and
// goes in once; the shot button's tap and hold, the fumble behind the goal
// line, fakes and a fake turned into a pass the mate takes, a pass called off
// for a shot, and the wrap-around from behind the net.
#include <cmath>
#include <cstdint>

#include "Global/src/ai/control.h"
#include "Global/src/animation/Animation.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/sound/Sound.h"
#include "tests/Global/ai/shot_fixture.h"

namespace {

using shottest::kNetBodyY;
using shottest::kDown;
using shottest::kUp;
using shottest::ShotFixture;

// A pad whose buttons the test holds down frame by frame; the sticks rest.
class HeldPad : public tGlobalPad {
public:
    explicit HeldPad(int n) : tGlobalPad(n) {}
    int IsValid() override { return 1; }
    int IsConnected() override { return 1; }
    int IsPressed(int action, int) override { return Has(now, action); }
    int JustPressed(int action, int) override { return Has(now, action) && !Has(before, action); }
    int JustReleased(int action, int) override { return !Has(now, action) && Has(before, action); }
    int AnyButtonPressed(int) override { return now != 0; }
    int Analog1x() override { return 128; }
    int Analog1y() override { return 127; }
    int Analog2x() override { return 128; }
    int Analog2y() override { return 127; }
    void Update() override {}

    // The next frame's buttons: a mask of 1 << action.
    void Next(uint64_t held)
    {
        before = now;
        now = held;
    }

private:
    static bool Has(uint64_t mask, int action) { return (mask >> action) & 1u; }
    uint64_t now = 0, before = 0;
};

constexpr uint64_t Button(int action) { return uint64_t{1} << action; }

bool OnDisc(int anim)
{
    const tAnimInfo* info = anim >= 0 && anim < tAnimController::NUM_ANIMS ? gAnimController.pAnimList[anim] : nullptr;
    return info != nullptr && info->pAASQ != nullptr;
}

class ShotSceneTest : public ShotFixture {
protected:
    void SetUp() override
    {
        ShotFixture::SetUp();
        savedGoals = gAllowGoals;
        gAllowGoals = 1;
        savedSounds = pSndFX;
        pSndFX = &sounds;
    }
    void TearDown() override
    {
        Unplug();
        scene.reset();
        pSndFX = savedSounds;
        gAllowGoals = savedGoals;
        ShotFixture::TearDown();
    }

    // The home centre with the puck at (x, y) facing `facing`, the away
    // goalie off the ice, the shooter as good a shot as there is.
    tSkater& Open(float x, float y, unsigned short facing = kUp)
    {
        Ice(2, 5);
        EmptyNet(1);
        Advanced().shooting = 0;
        Advanced().shotAccuracy = 5.0f;
        scene->rosters[0][1].shooting[0] = 100;
        shooter = &Home();
        Put(*shooter, x, y, facing);
        Carry(*shooter);
        Settle();
        return *shooter;
    }
    // Pad 0 drives the shooter.
    HeldPad& Human()
    {
        pads = new tGlobalPadManager;
        delete pads->m_aPads[0];
        pad = new HeldPad(0);
        pads->m_aPads[0] = pad;
        shooter->SetController(&controller);
        scene->teams[0].m_nNumberControllers = 1;
        return *pad;
    }
    // The shooter's pad taken back and gone, as before the next case's scene.
    void Unplug()
    {
        if (shooter != nullptr)
            shooter->SetController(nullptr);
        delete pads;
        pads = nullptr;
        pad = nullptr;
    }
    // One frame with these buttons held.
    void Frame(uint64_t held = 0)
    {
        if (pad != nullptr)
            pad->Next(held);
        scene->Frame();
    }
    void Run(int frames, uint64_t held = 0)
    {
        for (int i = 0; i < frames; ++i)
            Frame(held);
    }
    // Frames until the shooter's action is `action`; false after `limit`.
    bool RunUntil(eAction action, int limit, uint64_t held = 0)
    {
        for (int i = 0; i < limit; ++i) {
            if (shooter->m_eCurrentAction == action)
                return true;
            Frame(held);
        }
        return shooter->m_eCurrentAction == action;
    }

    tSkater* shooter = nullptr;
    tGlobalPadManager* pads = nullptr;
    HeldPad* pad = nullptr;
    tController controller{0};
    tSFXManager sounds;

private:
    tSFXManager* savedSounds = nullptr;
    int savedGoals = 1;
};

// Into the empty net from 11.5 m: a wrist shot, and a slap shot the shot
// desire winds up and lets go by itself.
TEST_F(ShotSceneTest, AComputerShotIntoTheEmptyNetIsOneShotAndOneGoal)
{
    struct Case {
        const char* what;
        bool desire;
        tShotType shot;
        tReleaseType release;
    };
    const Case cases[] = {
        {"a wrist shot", false, SHOT_WRIST, RT_WRISTSHOT},
        {"the shot desire's slap shot", true, SHOT_SLAP, RT_SLAPSHOT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tSkater& me = Open(0.0f, kNetBodyY - 12.3f);
        if (c.desire)
            me.m_eCurrentDesire = D_SHOOT;
        else
            me.InitiateWristShot();

        int framesHeld = 0;
        while (me.HasPuck() && framesHeld < 120) {
            Frame();
            ++framesHeld;
        }
        ASSERT_FALSE(me.HasPuck()) << "the puck left on the release frame";
        EXPECT_EQ(Heard(ET_SHOT), 1);
        const Posted* shot = Last(ET_SHOT);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->team, 0);
        EXPECT_EQ(shot->player0, me.nRosterNumber);
        EXPECT_EQ(shot->subType, c.shot);
        EXPECT_FLOAT_EQ(shot->intensity, pPuck->m_fLastShotSpeed);
        EXPECT_GT(shot->intensity, 20.0f);
        EXPECT_EQ(shot->bytes[0], 8) << "a computer player";
        EXPECT_EQ(shot->bytes[1], c.release);
        EXPECT_EQ(pPuck->m_eReleaseType, c.release);
        EXPECT_EQ(pPuck->m_eReleaseSubType, c.shot);
        // He cannot take it straight back.
        EXPECT_EQ(me.m_pDisablePickup->eStatus, CLOCK_ON);
        EXPECT_EQ(me.bCanCollideWithPuck, 0);

        Run(120);
        EXPECT_EQ(Heard(ET_SHOT), 1);
        EXPECT_EQ(Heard(ET_GOAL), 1);
        const Posted* goal = Last(ET_GOAL);
        ASSERT_NE(goal, nullptr);
        EXPECT_EQ(goal->team, 0);
        EXPECT_EQ(goal->subType, c.release);
        EXPECT_NE(me.m_eCurrentAction, c.desire ? A_SLAPSHOT : A_WRISTSHOT) << "the action ended with its animation";
    }
}

TEST_F(ShotSceneTest, FromInCloseTheInCloseWristShotScores)
{
    if (!OnDisc(ANM_WRISTSHOT_CLOSE_1200))
        GTEST_SKIP() << "the test disc has no in-close wrist shot yet";
    tSkater& me = Open(0.0f, kNetBodyY - 6.0f);
    me.InitiateWristShot();
    EXPECT_EQ(me.m_nActionSubState, 1);
    Run(150);
    EXPECT_EQ(Heard(ET_SHOT), 1);
    EXPECT_EQ(Heard(ET_GOAL), 1);
}

// A tap of the shot button is a wrist shot; held for 0.2 s it winds up a
// slap shot whose power is the windup's time over 0.7 s, let go when the
// button is; held on, the windup goes by itself at 0.7 s.
TEST_F(ShotSceneTest, TheShotButtonTappedOrHeld)
{
    struct Case {
        const char* what;
        int heldFrames;  // 0: held until the shot
        eAction action;
        tShotType shot;
    };
    const Case cases[] = {
        {"a tap", 3, A_WRISTSHOT, SHOT_WRIST},
        {"held 0.15 s", 9, A_WRISTSHOT, SHOT_WRIST},
        {"held 0.3 s", 18, A_SLAPSHOT, SHOT_SLAP},
        {"held on", 0, A_SLAPSHOT, SHOT_SLAP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tSkater& me = Open(0.0f, kNetBodyY - 12.3f);
        Human();
        Run(3);
        ASSERT_EQ(me.m_eCurrentAction, A_NONE);

        int frame = 0;
        auto buttons = [&]() { return c.heldFrames == 0 || frame < c.heldFrames ? Button(PAD_SHOT) : 0; };
        Frame(buttons());
        ++frame;
        EXPECT_EQ(me.m_eCurrentAction, A_CHOOSE_SHOT);
        float powerAtRelease = -1.0f, counterAtRelease = -1.0f;
        int windupFrames = 0;
        while (me.HasPuck() && frame < 150) {
            const bool windingUp = me.m_eCurrentAction == A_SLAPSHOT && me.m_nActionSubState != SLAPSHOT_RELEASE;
            Frame(buttons());
            ++frame;
            if (windingUp && me.m_nActionSubState == SLAPSHOT_RELEASE) {
                powerAtRelease = me.m_fActionTemp;
                counterAtRelease = me.m_pActionClock->counter;
            }
            if (me.m_eCurrentAction == A_SLAPSHOT && me.m_nActionSubState == SLAPSHOT_WINDUP)
                ++windupFrames;
            if (me.m_eCurrentAction != A_CHOOSE_SHOT && me.HasPuck()) {
                ASSERT_EQ(me.m_eCurrentAction, c.action) << "frame " << frame;
            }
        }
        ASSERT_FALSE(me.HasPuck());
        const Posted* shot = Last(ET_SHOT);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->subType, c.shot);
        EXPECT_EQ(shot->bytes[0], controller.GetUserID());
        if (c.action == A_SLAPSHOT) {
            EXPECT_NEAR(powerAtRelease, counterAtRelease / 0.7f, 1e-5f);
            EXPECT_GT(powerAtRelease, 0.0f);
            EXPECT_LE(powerAtRelease, 1.0f);
            // Held on, the windup lasts its 0.7 s and no more.
            if (c.heldFrames == 0) {
                EXPECT_NEAR(static_cast<float>(windupFrames) / 60.0f, 0.7f, 3.0f / 60.0f);
            }
        }
        Run(90);
        EXPECT_EQ(Heard(ET_SHOT), 1);
        EXPECT_EQ(Heard(ET_GOAL), 1);
    }
}

// Just behind the goal line, the button pressed as the puck arrives is a
// fumble: no shot.
TEST_F(ShotSceneTest, PressingShotBehindTheGoalLineAsThePuckArrivesDoesNothing)
{
    struct Case {
        const char* what;
        float y;
        int settleFrames;  // with the puck before the press
        bool shoots;
    };
    const Case cases[] = {
        {"behind the line at once", 24.6f, 0, false},
        {"behind the line after 0.5 s", 24.6f, 30, true},
        {"in front of the line at once", 22.0f, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Beside the net facing along the goal line, out of the wrap-around
        // boxes.
        tSkater& me = Open(5.2f, c.y, 0x8000);
        Human();
        // Three frames for the pad to be read at all.
        Run(3 + c.settleFrames);
        ASSERT_TRUE(me.HasPuck());
        Frame(Button(PAD_SHOT));
        Frame(0);
        EXPECT_EQ(me.m_eCurrentAction == A_WRISTSHOT, c.shoots) << me.m_eCurrentAction;
        Run(40);
        EXPECT_EQ(Heard(ET_SHOT), c.shoots ? 1 : 0);
    }
}

// Pressed during the windup, the check button turns the shot into a fake:
// no shot, the puck kept, the fake announced and remembered.
TEST_F(ShotSceneTest, AFakeShotKeepsThePuck)
{
    tSkater& me = Open(0.0f, kNetBodyY - 12.3f);
    HeldPad& p = Human();
    Run(3);
    ASSERT_TRUE(RunUntil(A_SLAPSHOT, 30, Button(PAD_SHOT)));
    Run(6, Button(PAD_SHOT));
    // Let go: the windup turns to the release, and the fake comes in time.
    while (me.m_eCurrentAction == A_SLAPSHOT && me.m_nActionSubState == SLAPSHOT_WINDUP)
        Frame(0);
    Frame(Button(PAD_BODYCHECK));
    (void)p;
    Run(60);
    EXPECT_TRUE(me.HasPuck());
    EXPECT_EQ(Heard(ET_SHOT), 0);
    EXPECT_EQ(Heard(ET_FAKESHOT), 1);
    const Posted* fake = Last(ET_FAKESHOT);
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->team, 0);
    EXPECT_EQ(fake->player0, me.nRosterNumber);
    EXPECT_NE(me.m_eCurrentAction, A_SLAPSHOT);
}

// A fake turned into a pass: the fake-pass event on the release frame and
// no shot, the fake remembered for the goalie's fatigue.
TEST_F(ShotSceneTest, AFakeShotTurnedIntoAPass)
{
    tSkater& me = Open(0.0f, kNetBodyY - 12.3f);
    Put(Home(1), -6.0f, kNetBodyY - 12.0f);
    Human();
    Run(3);
    ASSERT_TRUE(RunUntil(A_SLAPSHOT, 30, Button(PAD_SHOT)));
    // As the pad's pass button does when the fake may become a pass.
    me.m_nActionTemp = SLAPSHOT_FAKE_INTO_PASS;
    Run(60);
    EXPECT_EQ(Heard(ET_SHOT), 0);
    EXPECT_EQ(Heard(ET_FAKESHOTPASS), 1);
    EXPECT_TRUE(me.m_pFakeShotClock->eStatus == CLOCK_ON || me.m_pFakeShotClock->eStatus == CLOCK_DONE);
    // And the pass goes on to the mate, who takes it.
    Run(60);
    EXPECT_TRUE(Home(1).HasPuck());
    EXPECT_EQ(Heard(ET_PASSRELEASED), 1);
    EXPECT_EQ(Heard(ET_PASSCOMPLETED), 1);
    EXPECT_EQ(Heard(ET_SHOT), 0);
}

// The fake turned into a pass all the way through, by the pad's pass button
// or by the computer: the fake-pass event, the pass animation, the puck
// leaving on its release frame and the mate meeting and taking it; never a
// shot. A human passing to a mate plays the plain pass row; the computer's
// pass out of a fake plays the fake-shot pass row.
TEST_F(ShotSceneTest, AFakeShotPassReachesTheMateWhoTakesIt)
{
    struct Case {
        const char* what;
        bool human;
        int subState;  // of the pass action
    };
    const Case cases[] = {
        {"the pad's pass button during the windup", true, 0},
        {"a computer's fake into a pass", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tSkater& me = Open(0.0f, kNetBodyY - 12.3f);
        tSkater& mate = Home(1);
        Put(mate, -6.0f, kNetBodyY - 12.0f, kDown);
        if (c.human) {
            Human();
            Run(3);
            ASSERT_TRUE(RunUntil(A_SLAPSHOT, 30, Button(PAD_SHOT)));
            Run(6, Button(PAD_SHOT));
            // Let go; the pass button as the windup turns to the release.
            while (me.m_eCurrentAction == A_SLAPSHOT && me.m_nActionSubState == SLAPSHOT_WINDUP)
                Frame(0);
            ASSERT_EQ(me.m_eCurrentAction, A_SLAPSHOT);
            Frame(Button(PAD_PASS));
            ASSERT_EQ(me.m_nActionTemp, SLAPSHOT_FAKE_INTO_PASS);
        } else {
            // Held past the side's hold time, as a computer carrier must.
            pPuck->m_pPossessionClock->counter = 1.0f;
            me.InitiateSlapShot(SLAPSHOT_WINDUP, gMaxSlapShotWindupTime, false);
            me.m_nActionTemp = SLAPSHOT_FAKE_INTO_PASS;
        }
        int frames = 0;
        while (me.m_eCurrentAction == A_SLAPSHOT && frames < 120) {
            Frame();
            ++frames;
        }
        ASSERT_EQ(me.m_eCurrentAction, A_PASSING) << "the fake became a pass";
        EXPECT_EQ(me.m_nActionSubState, c.subState);
        EXPECT_EQ(me.m_pPassTarget, &mate);
        EXPECT_EQ(Heard(ET_FAKESHOTPASS), 1);
        const tAnimInfo* passAnim = me.pAnimations[0]->pAnimInfo;
        if (c.subState == 1) {
            const int row = me.m_nStateVariable;
            ASSERT_GE(row, 0);
            ASSERT_LT(row, NUM_DIRECTION_SECTORS);
            EXPECT_EQ(passAnim, gAnimController.pAnimList[gFakeShotPassAnimLookup[row].Left]);
        }
        EXPECT_TRUE(me.HasPuck()) << "not before the pass row's release frame";
        EXPECT_EQ(Heard(ET_PASSRELEASED), 0);

        int released = -1, caught = -1;
        for (int i = 0; i < 180 && caught < 0; ++i) {
            Frame();
            if (released < 0 && !me.HasPuck()) {
                released = i;
                EXPECT_EQ(me.pAnimations[0]->pAnimInfo, passAnim) << "out of the pass row";
                EXPECT_EQ(pPuck->m_pPassTarget, &mate);
                EXPECT_EQ(Heard(ET_PASSRELEASED), 1) << "on the release frame";
            }
            if (mate.HasPuck())
                caught = i;
        }
        ASSERT_GE(released, 0) << "released";
        ASSERT_GE(caught, 0) << "taken";
        Frame();
        EXPECT_EQ(Heard(ET_PASSRELEASED), 1);
        EXPECT_EQ(Heard(ET_PASSCOMPLETED), 1);
        EXPECT_EQ(Heard(ET_PASSFAILED), 0);
        EXPECT_EQ(Heard(ET_SHOT), 0);
        const Posted* e = Last(ET_PASSRELEASED);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->player0, me.nRosterNumber);
        EXPECT_EQ(e->player1, mate.nRosterNumber);
        EXPECT_EQ(me.m_pFakeShotClock->eStatus, CLOCK_ON) << "the fake remembered";
        Unplug();
    }
}

// The shot button pressed just after the pass button, while the puck is
// freshly won, calls the pass off; close to the net he shoots instead (one
// shot, no pass), further out he only keeps the puck.
TEST_F(ShotSceneTest, APassCalledOffIsAShotOnlyCloseToTheNet)
{
    struct Case {
        const char* what;
        float fromNet;
        bool shoots;
    };
    const Case cases[] = {
        {"close to the net", 3.5f, true},
        {"far from it", 12.3f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tSkater& me = Open(0.0f, kNetBodyY - c.fromNet);
        tSkater& mate = Home(1);
        Put(mate, -6.0f, kNetBodyY - c.fromNet - 0.5f, kDown);
        Human();
        Frame();
        Frame(Button(PAD_PASS));
        ASSERT_EQ(me.m_eCurrentAction, A_PASSING);
        ASSERT_LT(pPuck->m_pTeamPossessionClock->counter, 0.3f) << "still freshly won";
        Frame(0);
        Frame(Button(PAD_SHOT));
        EXPECT_NE(me.m_eCurrentAction, A_PASSING) << "the pass called off";
        EXPECT_EQ(pPuck->m_pPassTarget, nullptr);
        EXPECT_TRUE(me.HasPuck());
        EXPECT_EQ(me.m_eCurrentAction == A_CHOOSE_SHOT, c.shoots);
        Frame(0);
        EXPECT_EQ(me.m_eCurrentAction == A_WRISTSHOT, c.shoots) << "the tap's wrist shot";
        Run(90);
        EXPECT_EQ(Heard(ET_SHOT), c.shoots ? 1 : 0);
        EXPECT_EQ(Heard(ET_PASSRELEASED), 0);
        EXPECT_EQ(Heard(ET_PASSCOMPLETED), 0);
        EXPECT_FALSE(mate.HasPuck());
        if (c.shoots) {
            const Posted* shot = Last(ET_SHOT);
            ASSERT_NE(shot, nullptr);
            EXPECT_EQ(shot->player0, me.nRosterNumber);
            EXPECT_EQ(shot->subType, SHOT_WRIST);
        } else {
            EXPECT_TRUE(me.HasPuck());
        }
        Unplug();
    }
}

// From behind the net the shot button wraps the puck round: the skater
// turns to the row's heading at once, slides towards its release point and
// lets the puck go towards the goal mouth on the release frame. Where it
// ends up is the animation's: from this disc's rows the blade is still
// behind the cage.
TEST_F(ShotSceneTest, AWrapAroundFromBehindTheNet)
{
    if (!OnDisc(ANM_WRAPAROUND_BEHIND_FORE))
        GTEST_SKIP() << "the test disc has no wrap-around yet";
    tSkater& me = Open(0.3f, 26.3f, 0x0400);
    Human();
    Run(3);
    Frame(Button(PAD_SHOT));
    EXPECT_EQ(me.m_eCurrentAction, A_CHOOSE_SHOT);
    Frame(Button(PAD_SHOT));
    ASSERT_EQ(me.m_eCurrentAction, A_WRAPAROUND);
    EXPECT_EQ(me.m_pGlue, &WrapAroundStates[WRAPAROUND_BEHIND][0]);
    EXPECT_EQ(me.m_aCurrentBodyDirection, 0);
    const float startY = me.Current().a.v4Position.y;
    int frames = 0;
    while (me.HasPuck() && frames < 60) {
        Frame();
        ++frames;
    }
    ASSERT_FALSE(me.HasPuck());
    // Nine frames at 30 a second, within a frame either way.
    EXPECT_NEAR(static_cast<float>(frames) / 60.0f, 0.3f, 2.0f / 60.0f);
    EXPECT_LT(me.Current().a.v4Position.y, startY) << "slid towards the goal line";
    EXPECT_EQ(Heard(ET_SHOT), 1);
    const Posted* shot = Last(ET_SHOT);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->subType, SHOT_WRAPAROUND);
    EXPECT_EQ(shot->bytes[1], RT_WRAPAROUND);
    EXPECT_LT(pPuck->Current().v4Velocity.y, 0.0f) << "towards the goal mouth";
    Run(120);
    EXPECT_NE(me.m_eCurrentAction, A_WRAPAROUND) << "the action ended with its animation";
}

// The shot event and sound: a shot soon after another, a hot spot, a
// breakaway (but not on a one-timer), the sound of each kind and its
// loudness, who shot and how.
TEST_F(ShotSceneTest, TheShotEventAndItsSound)
{
    struct Case {
        const char* what;
        tShotType shot;
        tReleaseType release;
        float sinceLastShot;  // -1: the clock is not running
        bool hotSpot, breakaway, onFire, turbo;
        int subType, subType2;
        tSoundEventType sound;
        unsigned level;
    };
    const Case cases[] = {
        {"a wrist shot", SHOT_WRIST, RT_WRISTSHOT, -1.0f, false, false, false, false, SHOT_WRIST, 0,
         ET_SE_ANIM_WRISTSHOT, 0},
        {"a second after a shot", SHOT_WRIST, RT_WRISTSHOT, 1.0f, false, false, false, false, SHOT_WRIST, 0x200,
         ET_SE_ANIM_WRISTSHOT, 0},
        {"0.05 s after a shot", SHOT_WRIST, RT_WRISTSHOT, 0.05f, false, false, false, false, SHOT_WRIST, 0,
         ET_SE_ANIM_WRISTSHOT, 0},
        {"5 s after a shot", SHOT_WRIST, RT_WRISTSHOT, 5.0f, false, false, false, false, SHOT_WRIST, 0,
         ET_SE_ANIM_WRISTSHOT, 0},
        {"off a hot spot", SHOT_SLAP, RT_SLAPSHOT, 1.0f, true, false, false, false, SHOT_SLAP, 0x300,
         ET_SE_HOTSPOTSHOT, 0},
        {"on a breakaway", SHOT_SLAP, RT_SLAPSHOT, -1.0f, false, true, false, false, RT_BREAKAWAY, 0,
         ET_SE_ANIM_SLAPSHOT, 0},
        {"a one-timer on a breakaway", SHOT_ONETIMER, RT_ONETIMER, -1.0f, false, true, false, false, SHOT_ONETIMER, 0,
         ET_SE_ANIM_SLAPSHOT, 0},
        {"a backhand, side on fire", SHOT_BACKHAND, RT_WRISTSHOT, -1.0f, false, false, true, false, SHOT_BACKHAND, 0,
         ET_SE_BACKHANDSHOT, 127},
        {"a diving one-timer with turbo", SHOT_ONETIMER_DIVING, RT_ONETIMER, -1.0f, false, false, false, true,
         SHOT_ONETIMER_DIVING, 0, ET_SE_PASSCOMPLETED, 127},
        {"a deflection", SHOT_DEFLECTION, RT_DEFLECTED, -1.0f, false, false, false, false, SHOT_DEFLECTION, 0,
         ET_SE_ANIM_DEFLECTION, 0},
        {"a wrap-around", SHOT_WRAPAROUND, RT_WRAPAROUND, -1.0f, false, false, false, false, SHOT_WRAPAROUND, 0,
         ET_SE_ANIM_WRISTSHOT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tSkater& me = Open(0.0f, 5.0f);
        tClock* recent = pPuck->m_pTimeSinceLastShotClock;
        recent->Reset(c.sinceLastShot < 0.0f ? 0.0f : c.sinceLastShot, 10.0f, 1.0f);
        if (c.sinceLastShot >= 0.0f)
            recent->Start();
        pPuck->m_bLastShotHitHotSpot = c.hotSpot;
        pPuck->m_bIsBreakawayShot = c.breakaway;
        pPuck->m_fLastShotSpeed = 27.5f;
        scene->teams[0].m_bOnFire = c.onFire ? 1 : 0;
        me.m_bTurboAction = c.turbo ? 1 : 0;
        sounds.ClearRequests();
        me.MakeShotEvents(c.shot, c.release);
        tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
        const Posted* e = Last(ET_SHOT);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->team, 0);
        EXPECT_EQ(e->player0, me.nRosterNumber);
        EXPECT_EQ(e->subType, c.subType);
        EXPECT_EQ(e->subType2, c.subType2);
        EXPECT_EQ(e->intensity, 27.5f);
        EXPECT_EQ(e->bytes[0], 8);
        EXPECT_EQ(e->bytes[1], c.release);
        ASSERT_EQ(sounds.NumRequests(), 1);
        EXPECT_EQ(sounds.Request(0)->type, c.sound);
        EXPECT_EQ(sounds.Request(0)->level, c.level);
    }
}

// A computer's big slap shot spends turbo and goes at full power however
// short its windup: pressed, he lets it go at once.
TEST_F(ShotSceneTest, AComputersTurboSlapShotHasFullPower)
{
    for (bool turbo : {true, false}) {
        SCOPED_TRACE(turbo ? "turbo" : "no turbo");
        tSkater& me = Open(0.0f, kNetBodyY - 12.3f);
        Difficulty(15);
        me.m_fComputerTurbo = 100.0f;
        me.InitiateSlapShot(SLAPSHOT_WINDUP, gMaxSlapShotWindupTime, turbo);
        EXPECT_EQ(me.m_fComputerTurbo, turbo ? 100.0f - gTurboRequiredForBigShot : 100.0f);
        // An opponent on his shoulder: a wrist shot would be chosen now, so
        // the windup is let go at once.
        Put(Away(0), 0.8f, kNetBodyY - 12.0f, shottest::kDown);
        float power = -1.0f, counter = -1.0f;
        for (int i = 0; i < 120 && me.HasPuck(); ++i) {
            const bool before = me.m_nActionSubState == SLAPSHOT_RELEASE;
            Frame();
            if (!before && me.m_nActionSubState == SLAPSHOT_RELEASE) {
                power = me.m_fActionTemp;
                counter = me.m_pActionClock->counter;
            }
        }
        ASSERT_FALSE(me.HasPuck());
        if (turbo) {
            EXPECT_EQ(power, 1.0f);
        } else {
            EXPECT_NEAR(power, counter / gMaxSlapShotWindupTime, 1e-5f);
            EXPECT_LT(power, 1.0f) << "let go before the windup was full";
        }
        EXPECT_EQ(Heard(ET_SHOT), 1);
    }
}

// A computer's fake that was to become a pass, with nobody to pass to, ends
// the action: no shot, the puck kept.
TEST_F(ShotSceneTest, AComputersFakePassWithNobodyToTakeItEndsTheAction)
{
    Ice(1, 5);
    EmptyNet(1);
    shooter = &Home();
    Put(*shooter, 0.0f, kNetBodyY - 12.3f);
    Carry(*shooter);
    Settle();
    tSkater& me = *shooter;
    me.InitiateSlapShot(SLAPSHOT_WINDUP, gMaxSlapShotWindupTime, false);
    me.m_nActionTemp = SLAPSHOT_FAKE_INTO_PASS;
    int frames = 0;
    while (me.m_eCurrentAction == A_SLAPSHOT && frames < 120) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(me.m_eCurrentAction, A_NONE);
    // On the release frame, well before the release animation ran out.
    EXPECT_EQ(me.pAnimations[0]->pAnimInfo, gAnimController.pAnimList[ANM_SLAPSHOT_RELEASE_1200]);
    EXPECT_LT(me.pAnimations[0]->fTvalue, 0.5f);
    EXPECT_TRUE(me.HasPuck());
    EXPECT_EQ(Heard(ET_SHOT), 0);
    Run(2);
    EXPECT_EQ(Heard(ET_FAKESHOTPASS), 1);
    EXPECT_EQ(me.m_pFakeShotClock->eStatus, CLOCK_ON);
}

}  // namespace
