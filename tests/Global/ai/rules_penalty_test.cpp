// The penalty queue from the call to the box: the calls the referee refuses,
// the delayed penalty and what blows its whistle (the penalised side's
// possession, or a loose puck on its way into the net it attacks), the
// penalty taking over a whistle already blown, and serving at the whistle
// with the power play's fire.
#include <gtest/gtest.h>

#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/net.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "tests/Global/ai/rules_fixture.h"

namespace {

using aitest::RulesFixture;

class RulesPenaltyTest : public RulesFixture {
protected:
    int Queued() const
    {
        int n = 0;
        for (bPNode* p = game->m_aPenaltyQueue.GetHead(); p != game->m_aPenaltyQueue.EndOfList(); p = p->GetNext())
            ++n;
        return n;
    }
    // The referee waves off every call still waiting.
    void Withdraw()
    {
        while (!game->m_aPenaltyQueue.IsEmpty())
            delete game->m_aPenaltyQueue.RemoveHead();
        game->bDelayedPenalty = 0;
    }
    // A penalty a side's box holds already, its player seated.
    void Serving(int side, tPlayer& p) { box(side).AddPlayerToBox(&p, ePR_ROUGHING); }
    // The puck loose at (x, y), sliding at (vx, vy).
    static void Loose(float x, float y, float vx, float vy)
    {
        pPuck->pOwner = nullptr;
        LayPuck(x, y, vx, vy);
    }
};

TEST_F(RulesPenaltyTest, TheRefereeRefusesCallsTheSettingsOrTheBoxRuleOut)
{
    struct Case {
        const char* what;
        int penalties, fightPenalties;
        ePenaltyReason reason;
        int alreadyServing;  // players of the offender's side in the box
        bool queued;
    } cases[] = {
        {"a hook", 1, 1, ePR_INTERFERENCE, 0, true},
        {"penalties off", 0, 1, ePR_INTERFERENCE, 0, false},
        {"a fight", 1, 1, ePR_FIGHTING, 0, true},
        {"a fight with fights not penalised", 1, 0, ePR_FIGHTING, 0, false},
        {"a crosscheck with fights not penalised", 1, 0, ePR_CROSSCHECK, 0, true},
        {"one already in the box", 1, 1, ePR_BOARDING, 1, true},
        {"two already in the box", 1, 1, ePR_BOARDING, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings().penalties = static_cast<uint8_t>(c.penalties);
        settings().advanced.losingFightsPenalty = c.fightPenalties;
        for (int k = 0; k < c.alreadyServing; ++k)
            Serving(0, skater(0, k));
        Forget();

        EXPECT_EQ(game->QueuePenalty(c.reason, &skater(0, 0)), c.queued);
        Deliver();
        EXPECT_EQ(Queued(), c.queued ? 1 : 0);
        EXPECT_EQ(Heard(ET_CALL_PENALTY), c.queued ? 1 : 0);

        box(0).CancelAllPenalties();
        Withdraw();
    }
}

TEST_F(RulesPenaltyTest, ACallIsRecordedWithTheOffendersPadAndPlace)
{
    tGlobalPadManager pads;
    tController controller(3);
    skater(1, 1).m_pController = &controller;
    Stand(skater(1, 1), 4.0f, -6.0f);

    ASSERT_TRUE(game->QueuePenalty(ePR_CHARGING, &skater(1, 1)));
    ASSERT_TRUE(game->QueuePenalty(ePR_ROUGHING, &skater(0, 0)));
    skater(1, 1).m_pController = nullptr;
    Deliver();

    const tPenalty* first = game->QueuedPenaltyOf(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->eReason, ePR_CHARGING);
    EXPECT_EQ(first->nTeam, 1);
    EXPECT_EQ(first->nRosterNumber, skater(1, 1).nRosterNumber);
    EXPECT_EQ(first->nUser, 3);
    EXPECT_FLOAT_EQ(first->vLocation.x, 4.0f);
    EXPECT_FLOAT_EQ(first->vLocation.y, -6.0f);
    EXPECT_EQ(game->QueuedPenaltyOf(0)->nUser, 8) << "a computer player has no user";

    ASSERT_EQ(Heard(ET_CALL_PENALTY), 2);
    const Posted* call = nullptr;
    for (const Posted& p : posted)
        if (call == nullptr && p.type == ET_CALL_PENALTY)
            call = &p;
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->team, 1);
    EXPECT_EQ(call->subType, ePR_CHARGING);
    EXPECT_EQ(call->player0, skater(1, 1).nRosterNumber);
    EXPECT_FLOAT_EQ(call->at.y, -6.0f);
}

TEST_F(RulesPenaltyTest, OneCallASideWaitsForTheWhistleAndAfterItTheSideCanBeCalledAgain)
{
    ASSERT_TRUE(game->QueuePenalty(ePR_INTERFERENCE, &skater(1, 0)));
    EXPECT_FALSE(game->QueuePenalty(ePR_ROUGHING, &skater(1, 1)));
    EXPECT_TRUE(game->QueuePenalty(ePR_ROUGHING, &skater(0, 1))) << "the other side is not held back";
    EXPECT_EQ(Queued(), 2);

    game->ProcessPenalties();
    EXPECT_EQ(Queued(), 0);
    EXPECT_TRUE(game->QueuePenalty(ePR_ROUGHING, &skater(1, 1)));
}

TEST_F(RulesPenaltyTest, ADelayedPenaltyIsAnnouncedOnceWhileTheOtherSideKeepsThePuck)
{
    ASSERT_TRUE(game->QueuePenalty(ePR_BOARDING, &skater(1, 0)));
    // The offender skates on after the call.
    Stand(skater(1, 0), 5.0f, 2.0f);
    Stand(skater(0, 0), 0.0f, 3.0f);
    GivePuck(skater(0, 0));
    Forget();

    game->CheckForPenalties();
    game->CheckForPenalties();
    Deliver();

    EXPECT_EQ(tGame::ePlaySubState, PSS_GAME_PLAY);
    EXPECT_EQ(game->bDelayedPenalty, 1);
    ASSERT_EQ(Heard(ET_DELAYED_PENALTY), 1);
    const Posted* delayed = Last(ET_DELAYED_PENALTY);
    EXPECT_EQ(delayed->team, 1);
    EXPECT_EQ(delayed->subType, ePR_BOARDING);
    EXPECT_EQ(delayed->player0, skater(1, 0).nRosterNumber);
    EXPECT_FLOAT_EQ(delayed->at.x, 5.0f);
    EXPECT_FLOAT_EQ(delayed->at.y, 2.0f);
    EXPECT_EQ(hud->currentMainMessage, MainBM_DELAYED_PENALTY);
    EXPECT_EQ(hudPackage->Text("MESSAGE 2"), "delayed penalty");
    // The side that drew the call may send out an extra attacker.
    EXPECT_EQ(home().m_eIsGoaliePulled, GPR_DELAYED_PENALTY);
}

TEST_F(RulesPenaltyTest, TheWhistleGoesWhenThePenalisedSideTouchesThePuckOrIsAboutToScore)
{
    // Away is penalised and attacks the negative net; its crease is at the
    // goal line, -23.831.
    const float goalLine = pNegativeNet->m_fGoalLine;
    enum Holder { LOOSE, HOME_SKATER, AWAY_SKATER, AWAY_GOALIE };
    struct Case {
        const char* what;
        Holder holder;
        float x, y, vx, vy;
        bool whistle;
    } cases[] = {
        {"away's goalie covers it", AWAY_GOALIE, 0.0f, 0.0f, 0.0f, 0.0f, true},
        {"away picks it up", AWAY_SKATER, 0.0f, 0.0f, 0.0f, 0.0f, true},
        {"home carries it", HOME_SKATER, 0.0f, 0.0f, 0.0f, 0.0f, false},
        {"loose 4 m out heading into away's net", LOOSE, 0.0f, goalLine + 4.0f, 0.0f, -6.0f, true},
        {"loose 4 m out heading wide", LOOSE, 0.0f, goalLine + 4.0f, 6.0f, -1.0f, false},
        {"loose 4 m out heading away from the net", LOOSE, 0.0f, goalLine + 4.0f, 0.0f, 6.0f, false},
        {"loose 6 m out heading into away's net", LOOSE, 0.0f, goalLine + 6.0f, 0.0f, -6.0f, false},
        {"loose 4 m from home's own net heading in", LOOSE, 0.0f, -goalLine - 4.0f, 0.0f, 6.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tGame::ePlaySubState = PSS_GAME_PLAY;
        game->eFaceoffReason = FR_NONE;
        game->nOffendingTeam = 0;
        ASSERT_TRUE(game->QueuePenalty(ePR_INTERFERENCE, &skater(1, 1)));
        tPlayer* holders[] = {nullptr, &skater(0, 0), &skater(1, 0), &goalie(1)};
        for (tPlayer* p : holders)
            if (p != nullptr)
                p->pMyPuck = nullptr;
        if (c.holder == LOOSE)
            Loose(c.x, c.y, c.vx, c.vy);
        else
            GivePuck(*holders[c.holder]);
        NextTableCycle();

        game->CheckForPenalties();

        EXPECT_EQ(tGame::ePlaySubState, c.whistle ? PSS_BLOW_WHISTLE : PSS_GAME_PLAY);
        if (c.whistle) {
            EXPECT_EQ(game->eFaceoffReason, FR_PENALTY);
            EXPECT_EQ(game->nOffendingTeam, 1);
        }
        Withdraw();
    }
}

TEST_F(RulesPenaltyTest, APenaltyTakesOverTheWhistlesOfTheLesserStoppages)
{
    struct Case {
        tFaceoffReason pending;
        bool takesOver;
    } cases[] = {
        {FR_OFFSIDE, true},   {FR_ICING, true},     {FR_TWO_LINE_PASS, true}, {FR_INJURY, true},
        {FR_PUCK_ON_NET, true}, {FR_GOAL, false},  {FR_PERIOD_OVER, false},  {FR_OVER_GLASS, false},
        {FR_GOALIE_SMOTHER, false}, {FR_GAME_OVER, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pending);
        tGame::ePlaySubState = PSS_BLOW_WHISTLE;
        game->eFaceoffReason = c.pending;
        game->nOffendingTeam = 0;
        ASSERT_TRUE(game->QueuePenalty(ePR_CROSSCHECK, &skater(1, 0)));
        Forget();

        game->CheckForPenalties();
        Deliver();

        EXPECT_EQ(game->eFaceoffReason, c.takesOver ? FR_PENALTY : c.pending);
        EXPECT_EQ(game->nOffendingTeam, c.takesOver ? 1 : 0);
        EXPECT_EQ(tGame::ePlaySubState, PSS_BLOW_WHISTLE);
        // The call is still announced for whatever stopped play.
        EXPECT_EQ(Heard(ET_DELAYED_PENALTY), 1);
        Withdraw();
    }
}

TEST_F(RulesPenaltyTest, TheWhistleSeatsEachCalledPlayerAndNumbersTheBatch)
{
    tGlobalPadManager pads;
    tController controller(5);
    skater(0, 1).m_pController = &controller;
    home().m_fInfractionMeter = 100.0f;
    away().m_fInfractionMeter = 80.0f;
    ASSERT_TRUE(game->QueuePenalty(ePR_ROUGHING, &skater(0, 1)));
    ASSERT_TRUE(game->QueuePenalty(ePR_INTERFERENCE, &skater(1, 0)));
    skater(0, 1).m_pController = nullptr;
    game->CheckForPenalties();
    ASSERT_EQ(game->bDelayedPenalty, 1);
    Forget();

    game->ProcessPenalties();
    Deliver();

    EXPECT_EQ(Queued(), 0);
    EXPECT_EQ(game->bDelayedPenalty, 0);
    ASSERT_EQ(box(0).nNumActivePenalties, 1);
    EXPECT_EQ(box(0).aActivePenalties[0]->nRosterNumber, skater(0, 1).nRosterNumber);
    EXPECT_EQ(box(0).aActivePenalties[0]->ePenaltyType, ePR_ROUGHING);
    ASSERT_EQ(box(1).nNumActivePenalties, 1);
    EXPECT_EQ(box(1).aActivePenalties[0]->nRosterNumber, skater(1, 0).nRosterNumber);
    EXPECT_FLOAT_EQ(home().m_fInfractionMeter, 0.0f);
    EXPECT_FLOAT_EQ(away().m_fInfractionMeter, 0.0f);

    ASSERT_EQ(Heard(ET_PENALTY), 2);
    int seen = 0;
    for (const Posted& p : posted) {
        if (p.type != ET_PENALTY)
            continue;
        ++seen;
        EXPECT_EQ(p.subType2, seen) << "numbered in the order called";
        EXPECT_EQ(p.team, seen == 1 ? 0 : 1);
        EXPECT_EQ(p.user0, seen == 1 ? 5 : 8);
    }
    EXPECT_EQ(hud->currentMainMessage, MainBM_none) << "the penalty clears the delayed-penalty bar";
}

TEST_F(RulesPenaltyTest, ThePenaltiesDecideWhoCatchesFire)
{
    struct Case {
        const char* what;
        int homeOnIce, awayOnIce;
        ePenaltyReason homeCall, awayCall;  // ePR_NUM_PENALTY_REASONS: none
        bool homeWasOnFire, awayWasOnFire;
        bool homeOnFire, awayOnFire;
    } cases[] = {
        {"away called: home's power play", 3, 3, ePR_NUM_PENALTY_REASONS, ePR_ROUGHING, false, true, true, false},
        {"home called: away's power play", 3, 3, ePR_BOARDING, ePR_NUM_PENALTY_REASONS, true, false, false, true},
        {"both called: the fire goes out", 3, 3, ePR_ROUGHING, ePR_ROUGHING, true, false, false, false},
        {"both fought: nobody's fire goes out", 3, 3, ePR_FIGHTING, ePR_FIGHTING, true, false, true, false},
        {"one fought, the other hooked", 3, 3, ePR_FIGHTING, ePR_INTERFERENCE, false, true, false, true},
        {"a lead it had already", 3, 2, ePR_ROUGHING, ePR_ROUGHING, false, false, false, false},
        {"a second man up", 3, 2, ePR_NUM_PENALTY_REASONS, ePR_ROUGHING, false, false, true, false},
        {"no call at this whistle", 3, 3, ePR_NUM_PENALTY_REASONS, ePR_NUM_PENALTY_REASONS, false, false, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        home().m_nNumOnIcePlayers = c.homeOnIce;
        away().m_nNumOnIcePlayers = c.awayOnIce;
        home().m_bOnFire = c.homeWasOnFire;
        away().m_bOnFire = c.awayWasOnFire;
        if (c.homeCall != ePR_NUM_PENALTY_REASONS) {
            ASSERT_TRUE(game->QueuePenalty(c.homeCall, &skater(0, 0)));
        }
        if (c.awayCall != ePR_NUM_PENALTY_REASONS) {
            ASSERT_TRUE(game->QueuePenalty(c.awayCall, &skater(1, 0)));
        }

        game->ProcessPenalties();

        EXPECT_EQ(home().m_bOnFire, c.homeOnFire ? 1 : 0);
        EXPECT_EQ(away().m_bOnFire, c.awayOnFire ? 1 : 0);
        box(0).CancelAllPenalties();
        box(1).CancelAllPenalties();
    }
    home().m_nNumOnIcePlayers = away().m_nNumOnIcePlayers = 3;
}

// Through the match step: away is called, home keeps the puck and play goes
// on until away's defenceman touches it; the whistle takes him to the box.
TEST_F(RulesPenaltyTest, ThePenalisedSidesTouchStopsPlayAndTheOffenderIsSeatedAtTheWhistle)
{
    Stand(skater(0, 0), 0.0f, 0.0f);
    GivePuck(skater(0, 0));
    ASSERT_TRUE(game->QueuePenalty(ePR_ROUGHING, &skater(1, 1)));
    scene->Run(30);
    EXPECT_EQ(Heard(ET_DELAYED_PENALTY), 1);
    EXPECT_EQ(Heard(ET_WHISTLE_BLOWN), 0);

    // Away takes the puck off him.
    skater(0, 0).pMyPuck = nullptr;
    Stand(skater(1, 0), 3.0f, 1.0f);
    GivePuck(skater(1, 0));
    scene->Run(3);

    const Posted* whistle = Last(ET_WHISTLE_BLOWN);
    ASSERT_NE(whistle, nullptr);
    EXPECT_EQ(whistle->subType, FR_PENALTY);
    EXPECT_EQ(whistle->team, 1);
    ASSERT_EQ(Heard(ET_PENALTY), 1);
    EXPECT_EQ(Last(ET_PENALTY)->player0, skater(1, 1).nRosterNumber);
    EXPECT_EQ(Last(ET_PENALTY)->subType2, 1);
    ASSERT_EQ(box(1).nNumActivePenalties, 1);
    EXPECT_EQ(box(1).aActivePenalties[0]->nRosterNumber, skater(1, 1).nRosterNumber);
    EXPECT_EQ(Queued(), 0);
    EXPECT_EQ(home().m_bOnFire, 1) << "the power play sets home on fire";
}

// An offside whistled while a penalty is delayed: the penalty is what the
// whistle is for, and it is served.
TEST_F(RulesPenaltyTest, AnOffsideWhistleWithAPenaltyPendingBecomesThePenalty)
{
    ASSERT_TRUE(game->QueuePenalty(ePR_INTERFERENCE, &skater(0, 1)));
    // Away keeps the puck: play goes on under the delayed penalty.
    Stand(skater(1, 0), 0.0f, 3.0f);
    GivePuck(skater(1, 0));
    scene->Frame();
    ASSERT_EQ(Last(ET_WHISTLE_BLOWN), nullptr);

    // The linesman's whistle goes for an offside by away in this step.
    tGame::ePlaySubState = PSS_BLOW_WHISTLE;
    game->eFaceoffReason = FR_OFFSIDE;
    game->nOffendingTeam = 1;
    scene->Frame();

    const Posted* whistle = Last(ET_WHISTLE_BLOWN);
    ASSERT_NE(whistle, nullptr);
    EXPECT_EQ(whistle->subType, FR_PENALTY);
    EXPECT_EQ(whistle->team, 0);
    EXPECT_EQ(box(0).nNumActivePenalties, 1);
    EXPECT_EQ(hud->currentMainMessage, MainBM_none);
}

// The side's infraction meter fills with two interferences and calls the
// penalty; it waits while the other side has the puck and is served at the
// whistle, the meter starting again from nothing.
TEST_F(RulesPenaltyTest, AFullInfractionMeterCallsAPenaltyServedAtTheWhistle)
{
    Stand(skater(1, 0), 2.0f, 0.0f);
    GivePuck(skater(1, 0));
    EXPECT_FALSE(home().AddInfraction(eIT_INTERFERENCE, &skater(0, 1), &skater(1, 1)));
    EXPECT_TRUE(home().AddInfraction(eIT_INTERFERENCE, &skater(0, 1), &skater(1, 1)));
    ASSERT_NE(game->QueuedPenaltyOf(0), nullptr);
    EXPECT_EQ(game->QueuedPenaltyOf(0)->eReason, ePR_INTERFERENCE);
    scene->Run(10);
    EXPECT_EQ(Heard(ET_CALL_PENALTY), 1);
    EXPECT_EQ(Heard(ET_DELAYED_PENALTY), 1);
    EXPECT_EQ(Last(ET_WHISTLE_BLOWN), nullptr);

    // Home's other skater plays the puck.
    skater(1, 0).pMyPuck = nullptr;
    Stand(skater(0, 0), -2.0f, 0.0f);
    GivePuck(skater(0, 0));
    scene->Run(3);
    ASSERT_NE(Last(ET_WHISTLE_BLOWN), nullptr);
    EXPECT_EQ(Last(ET_WHISTLE_BLOWN)->subType, FR_PENALTY);
    ASSERT_EQ(box(0).nNumActivePenalties, 1);
    EXPECT_EQ(box(0).aActivePenalties[0]->nRosterNumber, skater(0, 1).nRosterNumber);
    EXPECT_FLOAT_EQ(home().m_fInfractionMeter, 0.0f);
    EXPECT_EQ(away().m_bOnFire, 1);
}

// One step of live play runs the injury check, the rules and the penalties
// in turn, each setting the whistle's reason directly: the last to call
// stands, and a penalty takes over only the lesser stoppages.
TEST_F(RulesPenaltyTest, TheLastCallOfTheStepStands)
{
    struct Case {
        const char* what;
        bool injury, offside, penalty;
        tFaceoffReason reason;
    } cases[] = {
        {"an injury", true, false, false, FR_INJURY},
        {"an injury and a carried offside", true, true, false, FR_OFFSIDE},
        {"an injury, an offside and a delayed penalty", true, true, true, FR_PENALTY},
        {"an injury and a delayed penalty", true, false, true, FR_PENALTY},
        {"a delayed penalty alone: play goes on", false, false, true, FR_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tGame::ePlaySubState = PSS_GAME_PLAY;
        game->eFaceoffReason = FR_NONE;
        if (c.injury)
            game->m_aInjuryQueue.AddTail(new tInjury{1, skater(1, 0).nRosterNumber});
        if (c.penalty) {
            ASSERT_TRUE(game->QueuePenalty(ePR_ROUGHING, &skater(1, 1)));
        }
        // Home's carrier crosses away's blue line behind a teammate, or
        // stays in the neutral zone.
        Stand(skater(0, 1), -8.0f, c.offside ? 9.0f : 3.0f);
        Stand(skater(0, 0), 0.0f, 6.9f);
        GivePuck(skater(0, 0));
        pPuck->Teleport(bVector3(0.0f, 7.7f, 0.0f));
        pPuck->m_v3PrevPosition = bVector3(0.0f, 7.1f, 0.0f);

        game->PlayController();

        EXPECT_EQ(tGame::ePlaySubState, c.reason == FR_NONE ? PSS_GAME_PLAY : PSS_BLOW_WHISTLE);
        EXPECT_EQ(game->eFaceoffReason, c.reason);
        // The bar shows the last it was told: the delayed penalty announced
        // after the injury.
        const eMainBarMessage bar = c.penalty ? MainBM_DELAYED_PENALTY : c.injury ? MainBM_INJURY : MainBM_none;
        EXPECT_EQ(hud->currentMainMessage, bar);
        skater(0, 0).pMyPuck = nullptr;
        pPuck->pOwner = nullptr;
        while (!game->m_aInjuryQueue.IsEmpty())
            delete game->m_aInjuryQueue.RemoveHead();
        Withdraw();
        hud->currentMainMessage = MainBM_none;
    }
}

// While away's penalty is delayed home may trade its goalie for a skater:
// its goalie heads for the bench door as play goes on, and after the whistle
// a computer side has him back in net.
TEST_F(RulesPenaltyTest, TheDelayedPenaltySendsTheOtherSidesGoalieToTheBench)
{
    Stand(skater(0, 0), 0.0f, 6.0f);
    GivePuck(skater(0, 0));
    goalie(0).m_eCurrentDesire |= D_GOALIE_LOGIC;
    // The period is under way.
    tGame::pGameClock->Start();
    ASSERT_TRUE(game->QueuePenalty(ePR_ROUGHING, &skater(1, 1)));
    for (int i = 0; i < 30 && goalie(0).m_eCurrentAction != A_SKATE_TO_BENCH; ++i)
        scene->Frame();
    EXPECT_EQ(Heard(ET_DELAYED_PENALTY), 1);
    EXPECT_EQ(home().m_eIsGoaliePulled, GPR_DELAYED_PENALTY);
    EXPECT_EQ(goalie(0).m_eCurrentAction, A_SKATE_TO_BENCH);
    EXPECT_EQ(goalie(1).m_eCurrentAction, A_NONE) << "the penalised side keeps its goalie";

    skater(0, 0).pMyPuck = nullptr;
    Stand(skater(1, 0), 3.0f, 0.0f);
    GivePuck(skater(1, 0));
    scene->Run(3);
    ASSERT_NE(Last(ET_WHISTLE_BLOWN), nullptr);
    EXPECT_EQ(Last(ET_WHISTLE_BLOWN)->subType, FR_PENALTY);
    EXPECT_EQ(home().m_eIsGoaliePulled, GPR_IN_NET);
}

}  // namespace
