// The exchanges of a fight: the spinning prompt, the tug of war of presses
// and who wins it (by presses, or at the time limit by punches, energy or a
// draw), the damage, the wait for the punch and its cinematic, the next
// exchange with the pads given back, and the end: the winner, the fire, the
// result announced; the near-down and close-fight calls, and health won back
// by a side catching fire.
#include <gtest/gtest.h>

#include "Global/src/ai/Game.h"
#include "Global/src/animation/Animator.h"
#include "Global/src/gRender/ScreenEffects.h"
#include "tests/Global/ai/fight_fixture.h"

namespace aitest {
namespace {

using FightExchange = FightFixture;

class Exchange : public FightExchange {
protected:
    // Match steps until the condition holds; the steps it took, or -1 when
    // it never did within `limit`.
    template <typename Done>
    int FramesUntil(Done done, int limit)
    {
        for (int n = 1; n <= limit; ++n) {
            Monitor();
            if (done())
                return n;
        }
        return -1;
    }
    // On into the tug of war of the fight's next exchange.
    void IntoTugOfWar()
    {
        for (int n = 0; n < 200 && manager->mSpinState != eSpinState_TugOfWar; ++n)
            Monitor();
        ASSERT_EQ(manager->mSpinState, eSpinState_TugOfWar);
    }
    // The punch's cinematic has played out.
    void PunchShown()
    {
        MakeClearedEvent(ET_NIS_DONE);
        Deliver();
    }
};

TEST_F(Exchange, TheFirstStepOfAnExchangeClearsItAndStartsThePrompt)
{
    StageAndStart();
    manager->fTOWTime = manager->fTotalSpinTime = manager->fSpinTime = 4.0f;
    energy(0) = 2.0f;
    fight().FighterData[1].nMashState = 3;
    Monitor();
    EXPECT_EQ(manager->mSpinState, eSpinState_IsSpinning);
    EXPECT_FLOAT_EQ(manager->fTOWTime, 0.0f);
    EXPECT_FLOAT_EQ(manager->fTotalSpinTime, 0.0f);
    EXPECT_FLOAT_EQ(energy(0), 0.0f);
    EXPECT_EQ(fight().FighterData[1].nMashState, 0);
    const Posted* now = Last(ET_FIGHT_NOW);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->subType, 0);
}

TEST_F(Exchange, ThePromptSpinsForASecondInTenthsThenTheTugOfWarBegins)
{
    StageAndStart();
    Monitor();  // into the spin
    Forget();
    const int frames = FramesUntil([&] { return manager->mSpinState != eSpinState_IsSpinning; }, 120);
    // A second of frames, give or take the last one's rounding.
    EXPECT_NEAR(frames, 60, 1);
    // A button for each side every tenth, the match's draws, 0 to 3.
    const int spins = Heard(ET_FIGHT_SPIN_BUTTONS);
    EXPECT_GE(spins, 2 * 9);
    EXPECT_LE(spins, 2 * 10);
    for (const Posted& p : posted)
        if (p.type == ET_FIGHT_SPIN_BUTTONS) {
            EXPECT_GE(p.subType, 0);
            EXPECT_LT(p.subType, 4);
        }
    const Posted* last = Last(ET_FIGHT_SPIN_BUTTONS);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->team, 1) << "home's button first, then away's";
    EXPECT_EQ(last->subType, manager->mSpinButton[1]);
    fight().FighterData[0].mfButtonTimer = 5.0f;
    Monitor();
    EXPECT_EQ(manager->mSpinState, eSpinState_TugOfWar);
    EXPECT_FLOAT_EQ(fight().FighterData[0].mfButtonTimer, 0.0f);
    const Posted* now = Last(ET_FIGHT_NOW);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->subType, 1);
}

TEST_F(Exchange, EnoughPressesWinTheTugOfWarAndAPoint)
{
    StageAndStart();
    IntoTugOfWar();
    // Fight length 3: six presses to punch.
    ASSERT_EQ(manager->GetEnergyToPunch(), 6);
    energy(1) = 6.0f;
    energy(0) = 5.0f;
    Forget();
    Monitor();
    EXPECT_FLOAT_EQ(health(0), 2.0f);
    EXPECT_FLOAT_EQ(health(1), 3.0f);
    EXPECT_EQ(fight().FighterData[1].mnNumPunches, 1);
    EXPECT_EQ(manager->mpPuncher, &skater(1, 0));
    EXPECT_EQ(manager->bWaitingForNis, 1);
    EXPECT_EQ(manager->mSpinState, eSpinState_WaitForPunch);
    const Posted* start = Last(ET_FIGHT_START_PUNCH);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->team, 1);
    EXPECT_EQ(start->bytes[0], 1);
    EXPECT_EQ(start->bytes[1], 0);
    EXPECT_EQ(start->player0, skater(1, 0).nRosterNumber);
    EXPECT_EQ(start->player1, skater(0, 0).nRosterNumber);
}

TEST_F(Exchange, HomeWinsWhenBothGetThereTogether)
{
    StageAndStart();
    IntoTugOfWar();
    energy(0) = energy(1) = 6.0f;
    Monitor();
    EXPECT_EQ(fight().FighterData[0].mnNumPunches, 1);
    EXPECT_FLOAT_EQ(health(1), 2.0f);
}

TEST_F(Exchange, AtTheTimeLimitTheExchangeIsFoughtToTheEnd)
{
    struct Row {
        const char* what;
        int punches0, punches1;
        float energy0, energy1;
        int winner;  // -1: the draw decides
    } rows[] = {
        {"more punches", 2, 1, 1.0f, 5.0f, 0},
        {"more punches away", 0, 1, 5.0f, 1.0f, 1},
        {"more energy", 2, 2, 4.0f, 5.0f, 1},
        {"even: the draw", 2, 2, 4.0f, 4.0f, -1},
    };
    for (const Row& r : rows) {
        for (unsigned seed : {3u, 8u, 21u}) {
            StageAndStart();
            IntoTugOfWar();
            fight().FighterData[0].mnNumPunches = r.punches0;
            fight().FighterData[1].mnNumPunches = r.punches1;
            energy(0) = r.energy0;
            energy(1) = r.energy1;
            manager->fTOWTime = 10.0f - 0.5f * kFrame;
            g_unGameRandomSeed = seed;
            int winner = r.winner;
            if (winner < 0) {
                winner = GameRandomDebug(100, __FILE__, __LINE__) >= 50 ? 1 : 0;
                g_unGameRandomSeed = seed;
            }
            Monitor();
            const int loser = 1 - winner;
            EXPECT_FLOAT_EQ(health(loser), 0.0f) << r.what;
            EXPECT_FLOAT_EQ(health(winner), 3.0f) << r.what;
            // Three points of health: three punches more for the winner.
            const int before = winner == 0 ? r.punches0 : r.punches1;
            EXPECT_EQ(fight().FighterData[winner].mnNumPunches, before + 3) << r.what;
            EXPECT_EQ(manager->mSpinState, eSpinState_WaitForPunch) << r.what;
            // Ready for the next row's fight.
            manager->ResetFight();
            tGame::ePlaySubState = PSS_GAME_PLAY;
            Forget();
        }
    }
}

TEST_F(Exchange, BeforeTheTimeLimitNobodyWinsWithoutThePresses)
{
    StageAndStart();
    IntoTugOfWar();
    energy(0) = energy(1) = 5.0f;
    fight().FighterData[0].mnNumPunches = 3;
    const int frames = FramesUntil([&] { return manager->mSpinState != eSpinState_TugOfWar; }, 700);
    // Ten seconds at 60 a second, near enough for the frame sums.
    EXPECT_GE(frames, 599);
    EXPECT_LE(frames, 601);
    EXPECT_FLOAT_EQ(health(1), 0.0f);
}

TEST_F(Exchange, ThePunchWaitsItsTimeThenTheCinematicThenTheNextExchange)
{
    StageAndStart();
    IntoTugOfWar();
    energy(0) = 6.0f;
    Monitor();
    ASSERT_EQ(manager->mSpinState, eSpinState_WaitForPunch);
    Forget();
    const int frames = FramesUntil([&] { return manager->mSpinState == eSpinState_Punching; }, 120);
    EXPECT_EQ(frames, 36);  // 0.6 s
    EXPECT_EQ(Heard(ET_FIGHT_PUNCH), 1);
    // Held until the punch has been shown.
    Monitor(30);
    EXPECT_EQ(manager->mSpinState, eSpinState_Punching);
    // The pad was taken from the human for the scene.
    home().FreeAllControllers();
    ASSERT_EQ(skater(0, 0).m_pController, nullptr);
    Transit.StartTransition(TS_None, 0.0f);
    PunchShown();
    EXPECT_EQ(manager->bWaitingForNis, 0);
    EXPECT_TRUE(Transit.m_bInTransition) << "both still standing: a cut back to the fight";
    EXPECT_EQ(Transit.m_tStyle, TS_Fade);
    Forget();
    Monitor();
    EXPECT_EQ(manager->mSpinState, eSpinState_None);
    EXPECT_EQ(skater(0, 0).m_pController, controller) << "his pad drives him again";
    EXPECT_EQ(Heard(ET_CAMERA_SELECT), 1);
    EXPECT_EQ(fight().eFightState, FS_ACTIVE);
}

TEST_F(Exchange, APadThatChangedSidesIsNotGivenBack)
{
    StageAndStart();
    IntoTugOfWar();
    energy(0) = 6.0f;
    Monitor(40);
    home().FreeAllControllers();
    hand[0]->m_nWhichTeam = 1;
    PunchShown();
    Monitor();
    EXPECT_EQ(manager->mSpinState, eSpinState_None);
    EXPECT_EQ(skater(0, 0).m_pController, nullptr);
}

TEST_F(Exchange, AKnockoutEndsTheFightWhenItsPunchHasBeenShown)
{
    roster(skater(0, 0)).nicknameID = 111;
    roster(skater(1, 0)).nicknameID = 222;
    StageAndStart();
    home().m_bOnFire = 0;
    away().InitiateFire(FC_TIMEOUT);
    ASSERT_TRUE(away().m_bOnFire);
    IntoTugOfWar();
    health(1) = 1.0f;
    energy(0) = 6.0f;
    Monitor(40);
    ASSERT_EQ(manager->mSpinState, eSpinState_Punching);
    EXPECT_FLOAT_EQ(health(1), 0.0f);
    EXPECT_EQ(fight().eFightState, FS_ACTIVE);
    Forget();
    Transit.StartTransition(TS_None, 0.0f);
    PunchShown();
    EXPECT_EQ(fight().eFightState, FS_OVER);
    EXPECT_EQ(manager->meWinType, eFightWin_Knockout);
    EXPECT_EQ(manager->pWinner, &skater(0, 0));
    EXPECT_EQ(manager->pLoser, &skater(1, 0));
    EXPECT_TRUE(home().m_bOnFire);
    EXPECT_FALSE(away().m_bOnFire);
    EXPECT_EQ(Transit.m_tStyle, TS_Logo);
    EXPECT_FLOAT_EQ(Transit.m_fLength, LogoGetDuration());
    const Posted* result = Last(ET_FIGHT_WINNER);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->team, 0);
    EXPECT_FLOAT_EQ(result->intensity, 3.0f);
    EXPECT_EQ(result->players[0], 111);
    EXPECT_EQ(result->players[1], 222);
    EXPECT_EQ(result->players[2], skater(0, 0).m_nIndex);
    EXPECT_EQ(result->players[3], skater(1, 0).m_nIndex);
    EXPECT_EQ(result->bytes[0], 0) << "the winner's user";
    EXPECT_EQ(result->bytes[1], 8) << "the computer loser has none";
    // The overlay keeps the fight on until the cleanup after its cinematic.
    EXPECT_EQ(cOLFighting::mFightingState, FIGHT_INPROGRESS);
    // The step after: nothing more to do.
    Forget();
    Monitor(10);
    EXPECT_EQ(Heard(ET_FIGHT_WINNER), 0);
}

TEST_F(Exchange, APointOfDamageKnocksOutAtNothingLeftOrStrictlyAtNoMoreThanTheWinner)
{
    struct Row {
        float winner, loser;
        bool strict;
        bool knockout;
        float loserAfter;
    } rows[] = {
        {3.0f, 3.0f, false, false, 2.0f}, {3.0f, 1.0f, false, true, 0.0f}, {3.0f, 0.5f, false, true, 0.0f},
        {2.0f, 3.5f, true, false, 2.5f},  {2.0f, 3.0f, true, true, 0.0f}, {1.0f, 3.0f, true, false, 2.0f},
    };
    for (const Row& r : rows) {
        health(1) = r.winner;
        health(0) = r.loser;
        fight().FighterData[0].nMashState = fight().FighterData[1].nMashState = 4;
        const bool knockout = fight().DamageFighter(1, 0, 1, r.strict);
        EXPECT_EQ(knockout, r.knockout) << r.winner << " " << r.loser << " " << r.strict;
        EXPECT_FLOAT_EQ(health(0), r.loserAfter) << r.winner << " " << r.loser << " " << r.strict;
        EXPECT_FLOAT_EQ(health(1), r.winner);
        // The mash states start again only when the fight goes on.
        EXPECT_EQ(fight().FighterData[1].nMashState, knockout ? 4 : 0);
    }
}

TEST_F(Exchange, TheWinnerIsTheOneWithMoreHealthHomeOnATie)
{
    struct Row {
        float home, away;
        int winner;
    } rows[] = {{0.0f, 2.0f, 1}, {2.0f, 0.0f, 0}, {1.0f, 1.0f, 0}, {0.5f, 0.6f, 1}};
    for (const Row& r : rows) {
        health(0) = r.home;
        health(1) = r.away;
        EXPECT_EQ(fight().PickWinner(), r.winner) << r.home << " against " << r.away;
    }
}

TEST_F(Exchange, ACinematicEndingOutsideAFightChangesNothing)
{
    Transit.StartTransition(TS_None, 0.0f);
    PunchShown();
    EXPECT_FALSE(Transit.m_bInTransition);
    EXPECT_EQ(fight().eFightState, FS_NOT_STARTED);
    EXPECT_EQ(Heard(ET_FIGHT_WINNER), 0);
}

TEST_F(Exchange, ATimedOutFightEndsWithoutFire)
{
    StageAndStart();
    health(0) = 1.0f;
    fight().eFightState = FS_TIMEOUT;
    Monitor();
    EXPECT_EQ(fight().eFightState, FS_OVER);
    EXPECT_EQ(manager->meWinType, eFightWin_Timeout);
    EXPECT_EQ(manager->pWinner, &skater(1, 0));
    EXPECT_FALSE(away().m_bOnFire);
    EXPECT_EQ(Heard(ET_FIGHT_WINNER), 1);
}

TEST_F(Exchange, TheFightOverCallNamesTheWinnerStage)
{
    StageAndStart();
    MakeClearedEvent(ET_FIGHT_OVER);
    Deliver();
    EXPECT_EQ(fight().eFightState, FS_WINNER);
}

// Kept as the fight was tuned: a fighter's 3 points of health are always
// below the near-down mark of 16, so the call comes with the first step of
// every fight, once.
TEST_F(Exchange, TheNearDownCallComesAtOnceAndOnce)
{
    StageAndStart();
    Monitor();
    const Posted* near = Last(ET_FIGHTER_NEAR_DOWN);
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(near->subType, 1);
    Monitor(20);
    EXPECT_EQ(Heard(ET_FIGHTER_NEAR_DOWN), 1);
}

TEST_F(Exchange, TheNearDownCallTellsHowBadlyHomeIsHurt)
{
    struct Row {
        float home, away;
        int subType;
    } rows[] = {
        // 2 x home's health against 2 x 16 + 9: home below 20.5 is badly hurt.
        {20.0f, 15.0f, 1}, {15.0f, 40.0f, 1}, {20.4f, 10.0f, 1}, {20.5f, 10.0f, 0}, {30.0f, 15.9f, 0},
    };
    for (const Row& r : rows) {
        StageAndStart();
        health(0) = r.home;
        health(1) = r.away;
        Monitor();
        const Posted* near = Last(ET_FIGHTER_NEAR_DOWN);
        ASSERT_NE(near, nullptr) << r.home;
        EXPECT_EQ(near->subType, r.subType) << r.home << " against " << r.away;
        manager->ResetFight();
        tGame::ePlaySubState = PSS_GAME_PLAY;
        Forget();
    }
}

TEST_F(Exchange, ACloseFightIsCalledOnceWhenBothAreHalfWay)
{
    struct Row {
        float home, away;
        bool close;
    } rows[] = {{50.0f, 60.0f, true}, {45.0f, 60.0f, false}, {50.0f, 65.0f, false}, {64.9f, 45.1f, true}};
    for (const Row& r : rows) {
        StageAndStart();
        health(0) = r.home;
        health(1) = r.away;
        Monitor(3);
        EXPECT_EQ(Heard(ET_FIGHT_CLOSE_FIGHT), r.close ? 1 : 0) << r.home << " and " << r.away;
        manager->ResetFight();
        tGame::ePlaySubState = PSS_GAME_PLAY;
        Forget();
    }
}

// Kept as tuned: a side catching fire during the fight wins back health on
// the scale of the fight-health setting (100), far past the 3 points a
// fight starts with.
TEST_F(Exchange, CatchingFireRestoresHealthOnTheSettingsScale)
{
    StageAndStart();
    tEvent* e = MakeClearedEvent(ET_TEAM_ON_FIRE, 1);
    e->SubType2 = 1;
    MakeClearedEvent(ET_TEAM_ON_FIRE, 0);
    Deliver();
    EXPECT_FLOAT_EQ(health(0), 3.0f + 30.0f);
    EXPECT_FLOAT_EQ(health(1), 3.0f + 60.0f);
    // Only while the fight is on.
    fight().eFightState = FS_INITIALIZED;
    MakeClearedEvent(ET_TEAM_ON_FIRE, 0);
    Deliver();
    EXPECT_FLOAT_EQ(health(0), 33.0f);
}

}  // namespace
}  // namespace aitest
