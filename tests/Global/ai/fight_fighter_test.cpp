// The fighters: the human's presses and the computer's, the fighting state
// machine with its hints and animations, the frames a punch can land in,
// whether a fist lands (on the test disc's animations, the fighters squared
// up as the fight stages them), and the blow taken.
#include <gtest/gtest.h>

#include <functional>

#include "Global/src/ai/Game.h"
#include "Global/src/animation/Animation.h"
#include "tests/Global/ai/fight_fixture.h"

namespace aitest {
namespace {

class Fighters : public FightFixture {
protected:
    void IntoTugOfWar()
    {
        for (int n = 0; n < 200 && manager->mSpinState != eSpinState_TugOfWar; ++n)
            Monitor();
        ASSERT_EQ(manager->mSpinState, eSpinState_TugOfWar);
        Forget();
    }
    // The animation slot 0 of the player plays, and its frame (30 a second).
    static const tAnimInfo* Playing(tPlayer& p) { return p.pAnimations[0]->pAnimInfo; }
    static int PlayingRow(tPlayer& p) { return Playing(p) != nullptr ? Playing(p)->eAnimId : -1; }
    static float Frame(tPlayer& p)
    {
        const tAnimation* slot = p.pAnimations[0];
        return slot->fTvalue * slot->pAASQActive->Interval.end;
    }
    // The player's own animation steps, frame by frame, up to an animation
    // frame (30 a second).
    static void AnimateTo(tPlayer& p, float frame)
    {
        for (int n = 0; n < 400 && Frame(p) < frame; ++n)
            p.UpdateAnimLogic(kFrame);
    }
};

TEST_F(Fighters, TheRightButtonPushesTowardsThePunchAndAWrongOneBack)
{
    StageAndStart();
    IntoTugOfWar();
    manager->mSpinButton[0] = 2;  // the block button
    const unsigned right = Mask(PAD_BLOCK), wrong = Mask(PAD_GRAB);
    struct Step {
        unsigned buttons;
        float energy;
    } steps[] = {
        {right, 1.0f}, {0, 1.0f}, {right, 2.0f}, {right, 2.0f},  // held: once
        {wrong, 1.0f}, {0, 1.0f}, {wrong, 0.0f}, {0, 0.0f},      {wrong, 0.0f},  // never below nothing
        // Two at once count in the prompt's order: the wrong one (at
        // nothing already), then the right one.
        {Mask(PAD_LIGHT_PUNCH) | right, 1.0f},
    };
    int presses = 0;
    for (const Step& s : steps) {
        Press(s.buttons);
        skater(0, 0).Joy_Fighting();
        Deliver();
        EXPECT_FLOAT_EQ(energy(0), s.energy);
    }
    for (const Posted& p : posted)
        if (p.type == ET_FIGHT_TRYPUNCH) {
            ++presses;
            EXPECT_EQ(p.subType, 0);
            EXPECT_EQ(p.team, 0);
        }
    EXPECT_EQ(presses, 7);
    EXPECT_FLOAT_EQ(energy(1), 0.0f);
}

TEST_F(Fighters, ThePromptShowsHowFarThePressesHaveGot)
{
    StageAndStart();
    IntoTugOfWar();
    manager->mSpinButton[0] = 0;
    energy(0) = 2.0f;
    Press(Mask(PAD_LIGHT_PUNCH));
    skater(0, 0).Joy_Fighting();
    Deliver();
    const Posted* p = Last(ET_FIGHT_TRYPUNCH);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->intensity, 3.0f / 6.0f);
}

TEST_F(Fighters, PressesOutsideTheTugOfWarCountForNothing)
{
    StageAndStart();
    Monitor();  // spinning
    manager->mSpinButton[0] = 0;
    Press(Mask(PAD_LIGHT_PUNCH));
    skater(0, 0).Joy_Fighting();
    Deliver();
    EXPECT_FLOAT_EQ(energy(0), 0.0f);
    EXPECT_EQ(Heard(ET_FIGHT_TRYPUNCH), 0);
}

TEST_F(Fighters, TheComputerPressesWhenHisHandsAreReadyAndLuckAllows)
{
    StageAndStart();
    IntoTugOfWar();
    tPlayer& cpu = skater(1, 0);
    tFighterData& data = fight().FighterData[1];
    // Level 2: at least 0.23 s between presses, half of the chances taken.
    ASSERT_FLOAT_EQ(manager->GetDifficulty(), 0.23f);
    ASSERT_EQ(manager->GetDelay(), 50);
    data.mfButtonTimer = 0.2f;
    g_unGameRandomSeed = 5;
    cpu.dFighting();
    EXPECT_FLOAT_EQ(energy(1), 0.0f);
    EXPECT_EQ(g_unGameRandomSeed, 5u) << "no draw while his hands are not ready";
    int pressed = 0, held = 0;
    for (unsigned k = 1; k <= 30; ++k) {
        const unsigned seed = 7919u * k + 13u;
        energy(1) = 0.0f;
        data.mfButtonTimer = 0.3f;
        g_unGameRandomSeed = seed;
        const bool lucky = GameRandomDebug(100, __FILE__, __LINE__) < 50;
        g_unGameRandomSeed = seed;
        cpu.dFighting();
        EXPECT_FLOAT_EQ(energy(1), lucky ? 1.0f : 0.0f) << seed;
        EXPECT_FLOAT_EQ(data.mfButtonTimer, lucky ? 0.0f : 0.3f) << seed;
        (lucky ? pressed : held) += 1;
    }
    EXPECT_GT(pressed, 0);
    EXPECT_GT(held, 0);
    // The human's side is never pressed for him.
    fight().FighterData[0].mfButtonTimer = 5.0f;
    skater(0, 0).dFighting();
    EXPECT_FLOAT_EQ(energy(0), 0.0f);
}

TEST_F(Fighters, AComputerFightTurnsIntoPunchesOnItsOwn)
{
    // Both computer fighters: the exchanges run on their presses alone.
    home().FreeAllControllers();
    StageAndStart();
    for (int n = 0; n < 60 * 30 && manager->mSpinState != eSpinState_WaitForPunch; ++n) {
        Monitor();
        skater(0, 0).dFighting();
        skater(1, 0).dFighting();
    }
    EXPECT_EQ(manager->mSpinState, eSpinState_WaitForPunch);
    EXPECT_EQ(fight().FighterData[0].mnNumPunches + fight().FighterData[1].mnNumPunches, 1);
    EXPECT_LT(manager->fTOWTime, 10.0f) << "won by presses, not by the clock";
}

TEST_F(Fighters, IdlePunchRequestsAreDropped)
{
    StageAndStart();
    for (tAnimHint hint : {AH_LIGHT_PUNCH, AH_HEAVY_PUNCH}) {
        skater(0, 0).m_eAnimHint = hint;
        skater(0, 0).smFighting();
        EXPECT_EQ(skater(0, 0).m_eAnimHint, AH_NONE);
        EXPECT_EQ(skater(0, 0).m_nStateVariable, 0);
    }
    // Each plays the idle of his own set, with the fighting pad handler.
    skater(1, 0).smFighting();
    EXPECT_EQ(PlayingRow(skater(0, 0)), ANM_MED_FIGHT_IDLE);
    EXPECT_EQ(PlayingRow(skater(1, 0)), ANM_SMALL_FIGHT_IDLE);
    EXPECT_EQ(skater(0, 0).m_pControllerContext, &tPlayer::Joy_Fighting);
    // A block asked for is kept for the block's own code.
    skater(0, 0).m_eAnimHint = AH_BLOCK;
    skater(0, 0).smFighting();
    EXPECT_EQ(skater(0, 0).m_eAnimHint, AH_BLOCK);
}

TEST_F(Fighters, ASecondPunchInTheComboWindowRestartsAtOnceAndLaterFollows)
{
    StageAndStart();
    tPlayer& p = skater(0, 0);
    struct Row {
        float frame;
        bool restarts;
    } rows[] = {{6.5f, true}, {11.9f, true}, {3.0f, false}, {12.5f, false}};
    for (const Row& r : rows) {
        p.m_nStateVariable = 1;
        p.NewAnimState(ANM_MED_LIGHT_PUNCH1, true, false);
        AnimateTo(p, r.frame);
        ASSERT_EQ(PlayingRow(p), ANM_MED_LIGHT_PUNCH1);
        p.m_eNextAnim = 0;
        p.m_eAnimHint = AH_LIGHT_PUNCH;
        p.smFighting();
        EXPECT_EQ(p.m_nActionTemp, 1);
        if (r.restarts) {
            EXPECT_LT(Frame(p), 0.01f) << r.frame;
            EXPECT_EQ(p.m_eAnimHint, AH_NONE) << r.frame;
            EXPECT_EQ(p.m_eNextAnim, 0) << r.frame;
        } else {
            EXPECT_GE(Frame(p), r.frame - 0.01f) << r.frame;
            EXPECT_EQ(p.m_eNextAnim, ANM_MED_LIGHT_PUNCH1) << r.frame;
            EXPECT_EQ(p.m_nNextStateVariable, 1) << r.frame;
        }
    }
}

TEST_F(Fighters, APunchEndsInTheIdleAndForgetsItsRequest)
{
    StageAndStart();
    tPlayer& p = skater(1, 0);
    p.m_nStateVariable = 1;
    p.NewAnimState(ANM_SMALL_LIGHT_PUNCH1, true, false);
    p.smFighting();
    EXPECT_EQ(p.m_eNextAnim, ANM_SMALL_FIGHT_IDLE);
    EXPECT_EQ(p.m_nNextStateVariable, 0);
    p.m_eAnimHint = AH_GRAB;
    for (int n = 0; n < 120 && p.m_nStateVariable == 1; ++n) {
        p.smFighting();
        p.UpdateAnimLogic(kFrame);
    }
    EXPECT_EQ(p.m_nStateVariable, 0);
    EXPECT_EQ(PlayingRow(p), ANM_SMALL_FIGHT_IDLE);
    EXPECT_EQ(p.m_eAnimHint, AH_NONE);
    EXPECT_EQ(p.m_nActionTemp, 0);
}

TEST_F(Fighters, AHitGoesBackToTheIdleAndAKnockoutStaysDown)
{
    StageAndStart();
    tPlayer& p = skater(0, 0);
    p.InitiatePunched(&skater(1, 0), false, false);
    EXPECT_EQ(p.m_nStateVariable, 2);
    EXPECT_EQ(PlayingRow(p), ANM_MED_LPUNCH1_REACTION);
    for (int n = 0; n < 120 && p.m_nStateVariable == 2; ++n) {
        p.smFighting();
        p.UpdateAnimLogic(kFrame);
    }
    EXPECT_EQ(p.m_nStateVariable, 0);
    EXPECT_EQ(PlayingRow(p), ANM_MED_FIGHT_IDLE);

    tPlayer& q = skater(1, 0);
    q.InitiatePunched(&p, true, false);
    EXPECT_EQ(q.m_nStateVariable, 3);
    EXPECT_EQ(PlayingRow(q), ANM_SMALL_BIG_KNOCKOUT);
    for (int n = 0; n < 240; ++n) {
        q.smFighting();
        q.UpdateAnimLogic(kFrame);
    }
    EXPECT_EQ(q.m_nStateVariable, 3);
    EXPECT_EQ(PlayingRow(q), ANM_SMALL_BIG_KNOCKOUT);
}

TEST_F(Fighters, APunchCanLandOnlyInItsFirstFrames)
{
    StageAndStart();
    tPlayer& p = skater(0, 0);
    p.NewAnimState(ANM_MED_LIGHT_PUNCH1, true, false);
    p.m_nStateVariable = 0;
    EXPECT_FALSE(p.IsPunching(false)) << "not punching";
    p.m_nStateVariable = 1;
    EXPECT_TRUE(p.IsPunching(false));
    EXPECT_TRUE(p.IsPunching(true));
    AnimateTo(p, 3.9f);
    EXPECT_TRUE(p.IsPunching(false));
    AnimateTo(p, 4.1f);
    EXPECT_FALSE(p.IsPunching(false));
    EXPECT_FALSE(skater(0, 1).IsPunching(false)) << "not fighting";
}

TEST_F(Fighters, ABlowTakenIsAnnouncedFeltAndShown)
{
    StageAndStart();
    tPlayer& victim = skater(0, 0);
    static const uint8_t script[] = {0};
    victim.m_pBrainPC = script;
    skater(0, 1).m_pActionClock->Reset(0.5f, 2.0f, 1.0f);
    skater(0, 1).m_pActionClock->Start();
    victim.InitiatePunched(&skater(1, 0), false, true);
    Deliver();
    const Posted* blow = Last(ET_PUNCH_CONNECTED);
    ASSERT_NE(blow, nullptr);
    EXPECT_EQ(blow->subType, 1);
    EXPECT_EQ(blow->team, 1) << "the puncher's side";
    EXPECT_EQ(blow->player0, skater(1, 0).nRosterNumber + 256);
    EXPECT_EQ(blow->player1, victim.nRosterNumber);
    EXPECT_EQ(victim.m_pBrainPC, nullptr);
    EXPECT_FALSE(ClockRunning(skater(0, 1).m_pActionClock));
    EXPECT_FLOAT_EQ(skater(0, 1).m_pActionClock->counter, 0.0f);
    const Posted* rumble = Last(ET_RUMBLE_HIT);
    ASSERT_NE(rumble, nullptr);
    EXPECT_EQ(rumble->subType, 0);
    EXPECT_FLOAT_EQ(rumble->intensity, 0.25f);
    Forget();
    victim.InitiatePunched(&skater(1, 0), true, false);
    Deliver();
    ASSERT_NE(Last(ET_RUMBLE_HIT), nullptr);
    EXPECT_FLOAT_EQ(Last(ET_RUMBLE_HIT)->intensity, 1.0f);
    Forget();
    // A computer victim has no pad to shake.
    skater(1, 0).InitiatePunched(&victim, false, false);
    Deliver();
    EXPECT_EQ(Heard(ET_RUMBLE_HIT), 0);
}

TEST_F(Fighters, SquaringUpDropsTheGlovesAndKeepsTheFighterUnderHisSidesPad)
{
    Stage();
    // The pad had moved on to a team-mate: the fight gives it back.
    home().AssignControlToPlayer(1, 0);
    ASSERT_EQ(skater(0, 0).m_pController, nullptr);
    skater(0, 0).m_eAnimHint = AH_SKATE_PICKUP;
    skater(0, 0).bCanCollideWithBipeds = 1;
    Scene::Place(skater(0, 0), -3.0f, 4.0f, 0x4000, ANM_STAND);
    skater(0, 0).m_vDesiredXY = bVector2(10.0f, 10.0f);
    skater(0, 0).InitiateFight(&skater(1, 0));
    tPlayer& p = skater(0, 0);
    EXPECT_EQ(p.m_eAnimHint, AH_NONE);
    EXPECT_EQ(p.bCanCollideWithBipeds, 0);
    EXPECT_FLOAT_EQ(p.m_vDesiredXY.x, -3.0f);
    EXPECT_FLOAT_EQ(p.m_vDesiredXY.y, 4.0f);
    EXPECT_EQ(p.m_pActionOpponent, &skater(1, 0));
    EXPECT_EQ(p.m_eCurrentStateMachine, SM_FIGHTING);
    EXPECT_EQ(p.m_nStateVariable, 0);
    EXPECT_NE(p.m_eCurrentDesire & D_FIGHT, 0);
    EXPECT_EQ(p.bDetachProp[ebp_LeftGlove], 1);
    EXPECT_EQ(p.bDetachProp[ebp_RightGlove], 1);
    EXPECT_EQ(p.bDetachProp[ebp_Stick], 0) << "the stick goes with its own key";
    EXPECT_EQ(p.m_pController, controller);
}

TEST_F(Fighters, TheAnimationsKeysDropTheStickAndGlovesAndSprayTheSweat)
{
    StageAndStart();
    struct Row {
        tEventType key;
        ePropType prop;
    } rows[] = {
        {ET_ANIM_DROP_STICK, ebp_Stick}, {ET_ANIM_RIGHT_GLOVE_OFF, ebp_RightGlove}, {ET_ANIM_LEFT_GLOVE_OFF, ebp_LeftGlove}};
    tPlayer& p = skater(1, 1);
    for (const Row& r : rows) {
        p.bDetachProp[r.prop] = 0;
        tEvent* e = MakeClearedEvent(r.key);
        e->SubType = p.nRosterNumber + 256 * p.nTeamType;
        Deliver();
        EXPECT_EQ(p.bDetachProp[r.prop], 1) << r.key;
    }
    // Sweat off the away player's head, thrown up his end of the ice.
    scene->Run(1);
    Forget();
    tEvent* e = MakeClearedEvent(ET_ANIM_SWEAT_SPRAY);
    e->SubType = p.nRosterNumber + 256;
    Deliver();
    const Posted* spray = Last(ET_FIREWORKS);
    ASSERT_NE(spray, nullptr);
    EXPECT_EQ(spray->subType, 20);
    EXPECT_EQ(spray->subType2, 4);
    EXPECT_EQ(spray->team, 0);
    const bVector3 head = p.GetJointCentre(eBJI_Head);
    EXPECT_FLOAT_EQ(spray->at.x, head.x);
    EXPECT_FLOAT_EQ(spray->at.z, head.z + 0.15f);
    // A key naming nobody on the ice does nothing.
    Forget();
    tEvent* nobody = MakeClearedEvent(ET_ANIM_SWEAT_SPRAY);
    nobody->SubType = 99;
    Deliver();
    EXPECT_EQ(Heard(ET_FIREWORKS), 0);
}

// The fighters squared up as the fight stages them, the match stepping in
// the fight sub-state: home's punch is thrown and the test watches whether
// it lands.
class PunchConnects : public Fighters {
protected:
    // Home at (hx, hy) and away at (ax, ay), each facing the other along y.
    void Square(float hx, float hy, float ax, float ay)
    {
        StageAndStart();
        home().FreeAllControllers();
        const bool homeBelow = hy < ay;
        Scene::Place(skater(0, 0), hx, hy, homeBelow ? 0x4000 : 0xC000, ANM_MED_FIGHT_IDLE);
        Scene::Place(skater(1, 0), ax, ay, homeBelow ? 0xC000 : 0x4000, ANM_SMALL_FIGHT_IDLE);
        // Both squared up afresh, whatever an earlier punch left.
        for (int side = 0; side < 2; ++side) {
            skater(side, 0).m_nStateVariable = 0;
            skater(side, 0).m_eNextAnim = 0;
        }
        // Nobody is shown the prompt: the fight stays in its first prompt.
        manager->mSpinState = eSpinState_DonePunching;
        scene->Run(2);
        Forget();
    }
    // Home throws the punch; the frames until it landed, -1 when it never
    // did. `before` runs ahead of every frame.
    int Throw(const std::function<void()>& before = nullptr)
    {
        tPlayer& p = skater(0, 0);
        p.m_nStateVariable = 1;
        p.NewAnimState(ANM_MED_LIGHT_PUNCH1, true, false);
        for (int n = 1; n <= 30; ++n) {
            if (before)
                before();
            scene->Frame();
            if (Heard(ET_PUNCH_CONNECTED) > 0)
                return n;
        }
        return -1;
    }
};

TEST_F(PunchConnects, APunchAtTheStagedDistanceLands)
{
    Square(0.0f, -0.55f, 0.0f, 0.55f);
    const int frames = Throw();
    EXPECT_GT(frames, 0);
    EXPECT_LE(frames, 10) << "within the frames a punch can land in";
    EXPECT_EQ(skater(1, 0).m_nStateVariable, 2);
    EXPECT_EQ(Heard(ET_FIREWORKS), 1);
    EXPECT_EQ(Heard(ET_FIGHT_OVER), 0);
}

TEST_F(PunchConnects, AFistShortOfTheHeadDoesNotLand)
{
    // At full length the fist stops about 0.09 m short of the head's middle
    // when the two stand the staged 1.1 m apart; further apart it stops
    // further short.
    struct Row {
        float apart;
        bool lands;
    } rows[] = {{1.25f, true}, {1.51f, false}, {2.0f, false}};
    for (const Row& r : rows) {
        Square(0.0f, -0.5f * r.apart, 0.0f, 0.5f * r.apart);
        EXPECT_EQ(Throw() > 0, r.lands) << r.apart << " m apart";
        EXPECT_EQ(skater(1, 0).m_nStateVariable, r.lands ? 2 : 0) << r.apart << " m apart";
    }
}

TEST_F(PunchConnects, AFistShortOfTheHeadDoesNotLandFacingDownTheIce)
{
    // Home facing -y, as when the sides have changed ends.
    Square(0.0f, 1.0f, 0.0f, -1.0f);
    EXPECT_EQ(Throw(), -1);
}

TEST_F(PunchConnects, AFistThatHasGonePastTheHeadLanded)
{
    // Half a metre to the side, so close along y that the fist goes by.
    Square(0.0f, -0.1f, 0.5f, 0.1f);
    EXPECT_GT(Throw(), 0);
}

TEST_F(PunchConnects, NoPunchLandsOnAManDownOrJustHit)
{
    // Each held at the first frame of his animation all through the punch.
    struct Row {
        const char* what;
        int state;
        int anim;
        bool lands;
    } rows[] = {
        {"squared up", 0, ANM_SMALL_FIGHT_IDLE, true},
        {"knocked out", 3, ANM_SMALL_BIG_KNOCKOUT, false},
        {"just hit", 2, ANM_SMALL_LPUNCH1_REACTION, false},
    };
    for (const Row& r : rows) {
        Square(0.0f, -0.55f, 0.0f, 0.55f);
        tPlayer& victim = skater(1, 0);
        const int frames = Throw([&] {
            victim.m_nStateVariable = r.state;
            victim.NewAnimState(r.anim, true, false);
        });
        EXPECT_EQ(frames > 0, r.lands) << r.what;
    }
}

TEST_F(PunchConnects, ALandedPunchOnAManWithNoHealthLeftEndsTheFight)
{
    Square(0.0f, -0.55f, 0.0f, 0.55f);
    health(1) = 0.0f;
    EXPECT_GT(Throw(), 0);
    EXPECT_EQ(Heard(ET_FIGHT_OVER), 1);
    EXPECT_EQ(skater(1, 0).m_nStateVariable, 3);
    EXPECT_EQ(fight().eFightState, FS_WINNER);
}

}  // namespace
}  // namespace aitest
