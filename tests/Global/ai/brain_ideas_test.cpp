// Choosing among a player's ideas: when nothing is decided, the weighted
// draw, the ideas that cannot be carried out now, and the desire clock each
// idea sets.
#include <functional>
#include <string>

#include "Global/src/ai/control.h"
#include "Global/src/tutorial/Tutorial.h"
#include "tests/Global/ai/BrainFixture.h"

namespace aitest {
namespace {

// Most tests load the player's idea list by hand with SetIdeas and call the chooser through Pick,
// so no script has to run first. Only the period clock test goes through Run and a script image.
class BrainIdeas : public BrainTest {
protected:
    // The puck on his stick, held long enough to pass or shoot.
    void HoldPuck(tPlayer& p, float heldFor)
    {
        // The counter is written after GivePuck, so the held time is the test's own, whatever
        // handing over the puck does to that clock.
        GivePuck(p);
        puck->m_pPossessionClock->counter = heldFor;
    }
    void SetIdeas(std::vector<tIdea> ideas)
    {
        // The count goes back to zero first, so the new list replaces the old one. The caller
        // keeps it within m_aIdeas, which six ideas fill.
        me->m_nNumberIdeas = 0;
        for (const tIdea& idea : ideas)
            me->m_aIdeas[me->m_nNumberIdeas++] = idea;
    }
    void Pick()
    {
        // PickIdea works on the brain's current player and team. No Run comes before it here, so
        // both are set by hand.
        brain.m_pSkater = me;
        brain.m_pTeam = me->m_pTeam;
        brain.PickIdea();
    }
};

TEST_F(BrainIdeas, NothingIsDecidedWhileThePeriodClockStandsExceptInFightsAndLessons)
{
    const Image image = {op::LEAF, op::IDEAS, Last(actATTACK), op::END};
    period.Stop();
    // An end of 9 is a marker no idea sets: had actATTACK been picked, the clock would end at 1.
    me->m_pDesireClock->Reset(0.0f, 9.0f, 1.0f);
    me->m_pDesireClock->Start();
    // The run still ends normally with -1 and the leaf still builds its list. Only the choice is
    // held back.
    EXPECT_EQ(Run(image), -1);
    EXPECT_EQ(me->m_eCurrentSmackAction, actWAIT);
    EXPECT_FLOAT_EQ(me->m_pDesireClock->end, 9.0f);
    EXPECT_EQ(me->m_nNumberIdeas, 1);  // the ideas wait for the clock

    // The period clock still stands, and only the play substate differs from the run above.
    tGame::ePlaySubState = PSS_FIGHT;
    EXPECT_EQ(Run(image), -1);
    EXPECT_EQ(me->m_eCurrentSmackAction, actATTACK);
    tGame::ePlaySubState = PSS_GAME_PLAY;

    InGame([] { return new tTutorial; },
           [&] {
               tGame::ePlaySubState = PSS_GAME_PLAY;
               // The fight run left actATTACK behind, so the action is spoilt first. Otherwise the
               // check below could pass without a pick.
               me->m_eCurrentSmackAction = -1;
               EXPECT_EQ(Run(image), -1);
               EXPECT_EQ(me->m_eCurrentSmackAction, actATTACK);
           });
    // The counterpart to the lesson: the same substate and the same script in a normal game give
    // no pick, so it is the kind of game that makes the exception.
    InGame([] { return new tNormalGame; },
           [&] {
               tGame::ePlaySubState = PSS_GAME_PLAY;
               EXPECT_EQ(Run(image), -1);
               EXPECT_EQ(me->m_eCurrentSmackAction, actWAIT);
           });
}

// The walk takes the first idea with a weight whose running sum is at least the draw. With 30 and
// 70, draws 0 to 30 give the first idea, 31 chances, and 31 to 99 give the second, 69 chances.
TEST_F(BrainIdeas, TheDrawWalksTheWeightsAndTheFirstIdeaTakesTheBoundary)
{
    // total must be the sum of the row's weights, because the seed is made for a draw out of that
    // many.
    const struct {
        std::vector<tIdea> ideas;
        int total;
        int draw;
        int chosen;
    } cases[] = {
        {{{actATTACK, 30}, {actGETOPEN, 70}}, 100, 0, actATTACK},
        {{{actATTACK, 30}, {actGETOPEN, 70}}, 100, 29, actATTACK},
        {{{actATTACK, 30}, {actGETOPEN, 70}}, 100, 30, actATTACK},  // one chance more than its weight
        {{{actATTACK, 30}, {actGETOPEN, 70}}, 100, 31, actGETOPEN},
        {{{actATTACK, 30}, {actGETOPEN, 70}}, 100, 99, actGETOPEN},
        {{{actATTACK, 10}, {actDUMP, 0}, {actGETOPEN, 20}}, 30, 10, actATTACK},
        {{{actATTACK, 10}, {actDUMP, 0}, {actGETOPEN, 20}}, 30, 11, actGETOPEN},
        // An idea weighted nothing is never chosen, not even on a draw of 0.
        {{{actDUMP, 0}, {actGETOPEN, 20}}, 20, 0, actGETOPEN},
        {{{actDUMP, 0}, {actATTACK, 1}, {actGETOPEN, 20}}, 21, 0, actATTACK},
        {{{actDUMP, 0}, {actATTACK, 1}, {actGETOPEN, 20}}, 21, 1, actATTACK},
        {{{actDUMP, 0}, {actATTACK, 1}, {actGETOPEN, 20}}, 21, 2, actGETOPEN},
    };
    for (const auto& c : cases) {
        SetIdeas(c.ideas);
        // Seeded last before Pick, so that the draw for the idea is the next one taken from the
        // stream.
        g_unGameRandomSeed = SeedDrawing(c.total, c.draw);
        Pick();
        EXPECT_EQ(me->m_eCurrentSmackAction, c.chosen) << "draw " << c.draw << " of " << c.total;
        EXPECT_EQ(brain.m_eBrainIdea, c.chosen);
    }
}

TEST_F(BrainIdeas, WithNothingLeftToDoHeWaitsOnHisSpotOrSkatesToIt)
{
    // Pass and shoot without the puck weigh nothing.
    const struct {
        // The distance from his spot decides, in either direction. Exactly 1 still counts as
        // standing on it.
        float x;
        int idea;
    } cases[] = {{0.0f, actWAIT}, {0.99f, actWAIT}, {1.0f, actWAIT}, {1.01f, actSKATE}, {-8.0f, actSKATE}};
    for (const auto& c : cases) {
        SetIdeas({{actPASS, 100}, {actSHOOT, 100}});
        Stand(*me, c.x, 0.0f);
        Pick();
        EXPECT_EQ(me->m_eCurrentSmackAction, c.idea) << c.x;
    }
    // An empty list likewise.
    SetIdeas({});
    Stand(*me, 0.0f, 3.0f);
    Pick();
    EXPECT_EQ(me->m_eCurrentSmackAction, actSKATE);
}

TEST_F(BrainIdeas, ACarrierDoesNotPassOrShootBeforeHisSidesHoldTime)
{
    teams[0].m_fAiPuckHoldTime = 0.5f;
    for (int draw : {0, 1, 100, 150, 199}) {
        SetIdeas({{actSHOOT, 100}, {actPASS, 100}, {actGETOPEN, 1}});
        HoldPuck(*me, 0.4f);
        // Were the weights left at 100, 100 and 1, draws 0, 1 and 100 would give the shot and 150
        // and 199 the pass. Only zeroing both lets the idea weighted 1 win for all five.
        g_unGameRandomSeed = SeedDrawing(201, draw);
        Pick();
        EXPECT_EQ(me->m_eCurrentSmackAction, actGETOPEN) << draw;
    }
    // Held long enough, the shot comes first.
    SetIdeas({{actSHOOT, 100}, {actPASS, 100}, {actGETOPEN, 1}});
    // Exactly the hold time is enough: the limit is inclusive.
    HoldPuck(*me, 0.5f);
    g_unGameRandomSeed = SeedDrawing(201, 0);
    Pick();
    EXPECT_EQ(me->m_eCurrentSmackAction, actSHOOT);
}

TEST_F(BrainIdeas, AdjustWeightingsZeroesWhatCannotBeCarriedOutNow)
{
    tSkater* const lw = skaters[0][1];
    tSkater* const awayC = skaters[1][0];
    tSkater* const awayLW = skaters[1][1];
    tController pad(0);
    teams[0].m_fAiPuckHoldTime = 0.5f;
    // stage sets up the situation after the common reset, possible tells whether the weight
    // survives, and check looks at the guard targets afterwards.
    struct Case {
        std::string name;
        int idea;
        std::function<void()> stage;
        bool possible;
        std::function<void()> check;
    };
    const auto none = [] {};
    const Case cases[] = {
        {"call for a pass, nobody carries", actCALLFORPASS, none, false, none},
        {"call for a pass, an idle computer carrier", actCALLFORPASS, [&] { GivePuck(*lw); }, true, none},
        {"call for a lead pass, an idle computer carrier", actCALLFORLEADPASS, [&] { GivePuck(*lw); }, true, none},
        {"call for a pass, a human carrier", actCALLFORPASS,
         [&] { GivePuck(*lw); lw->m_pController = &pad; }, false, none},
        {"call for a lead pass, a busy carrier", actCALLFORLEADPASS,
         [&] { GivePuck(*lw); lw->m_eCurrentAction = A_FALLDOWN; }, false, none},
        {"check, the puck just stolen", actCHECK,
         [&] { puck->m_pStealClock->Reset(0.2f, 9.0f, 1.0f); puck->m_pStealClock->Start(); }, false, none},
        {"check, stolen a while ago", actCHECK,
         [&] { puck->m_pStealClock->Reset(0.6f, 9.0f, 1.0f); puck->m_pStealClock->Start(); }, true, none},
        {"check, the steal clock stopped", actCHECK, [&] { puck->m_pStealClock->Reset(0.2f, 9.0f, 1.0f); }, true,
         none},
        {"guard the carrier", actGUARD, [&] { GivePuck(*awayC); puck->m_pPassTarget = awayLW; }, true,
         [&] {
             // Both a carrier and a pass receiver are staged, so this shows that the carrier goes
             // first.
             EXPECT_EQ(me->m_pGuardTarget, awayC);
             EXPECT_EQ(me->m_pGuardTargetSec, nullptr);
         }},
        {"guard far, the pass's receiver", actGUARDFAR, [&] { puck->m_pPassTarget = awayLW; }, true,
         [&] { EXPECT_EQ(me->m_pGuardTarget, awayLW); }},
        {"guard the net, nobody to guard", actGUARDNET, none, false,
         [&] {
             EXPECT_EQ(me->m_pGuardTarget, nullptr);
             EXPECT_EQ(me->m_pGuardTargetSec, nullptr);
         }},
        {"guard a position with a target", actGUARDPOS, [&] { me->m_pGuardTarget = awayLW; }, true,
         [&] {
             EXPECT_EQ(me->m_pGuardTarget, awayLW);
             EXPECT_EQ(me->m_pGuardTargetSec, nullptr);
         }},
        {"guard far from a position without a target", actGUARDFARPOS, [&] { me->m_pGuardTarget = nullptr; }, false,
         [&] { EXPECT_EQ(me->m_pGuardTargetSec, nullptr); }},
        {"guard several keeps its targets", actGUARDMULTI, [&] { me->m_pGuardTarget = awayLW; }, true,
         [&] {
             // Unlike the other guard ideas here, this one also keeps the second target, which the
             // loop set to awayC.
             EXPECT_EQ(me->m_pGuardTarget, awayLW);
             EXPECT_EQ(me->m_pGuardTargetSec, awayC);
         }},
        {"pass without the puck", actPASS, [&] { HoldPuck(*lw, 2.0f); }, false, none},
        {"pass, the puck just taken", actPASS, [&] { HoldPuck(*me, 0.2f); }, false, none},
        {"pass, held long enough", actPASS, [&] { HoldPuck(*me, 0.5f); }, true, none},
        {"shoot, the puck just taken", actSHOOT, [&] { HoldPuck(*me, 0.49f); }, false, none},
        {"shoot, held long enough", actSHOOT, [&] { HoldPuck(*me, 1.0f); }, true, none},
        {"attack is always possible", actATTACK, none, true, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Everything a stage may change is put back before each case, so the rows don't depend on
        // their order.
        puck->pOwner = nullptr;
        puck->m_pPassTarget = nullptr;
        puck->m_pStealClock->Stop();
        puck->m_pPossessionClock->counter = 0.0f;
        for (tSkater* s : {me, lw, awayC, awayLW}) {
            s->pMyPuck = nullptr;
            s->m_pController = nullptr;
            s->m_eCurrentAction = A_NONE;
        }
        me->m_pGuardTarget = nullptr;
        // Set to a real player, so that a null afterwards proves the call cleared it.
        me->m_pGuardTargetSec = awayC;
        c.stage();
        SetIdeas({{actGETOPEN, 40}, {c.idea, 77}});
        brain.m_pSkater = me;
        brain.m_pTeam = me->m_pTeam;
        brain.AdjustWeightings();
        // The neighbour's weight must stay at 40: only the idea that can't be carried out is
        // zeroed.
        EXPECT_EQ(me->m_aIdeas[0].Weight, 40);
        EXPECT_EQ(me->m_aIdeas[1].Weight, c.possible ? 77 : 0);
        c.check();
    }
}

TEST_F(BrainIdeas, EachIdeaRunsTheDesireClockForItsOwnTime)
{
    // Every idea can be carried out: he carries the puck, held long enough,
    // and has somebody to guard.
    HoldPuck(*me, 5.0f);
    me->m_pGuardTarget = skaters[1][1];
    // A negative entry stands for an idea that leaves the desire clock alone. Ideas not named
    // below keep it.
    float expected[NUM_SMACK_ACTIONS];
    for (float& e : expected)
        e = -1.0f;
    expected[actATTACK] = 1.0f;
    for (int idea : {actCHECK, actGUARD, actGUARDFAR, actGUARDNET, actGUARDPOS, actGUARDFARPOS, actGUARDMULTI,
                     actGUARDFARMULTI, actSKATE, actBLOCK})
        expected[idea] = 0.1f;
    for (int idea : {actGETINFRONTOFNET, actGETOPEN, actGUARDPASS, actSTOP, actSTAYINRING})
        expected[idea] = 0.5f;
    for (int idea = 0; idea < NUM_SMACK_ACTIONS; ++idea) {
        // A single idea with a weight wins on any draw, so no seed is needed.
        SetIdeas({{idea, 100}});
        me->m_pDesireClock->Reset(0.0f, 9.0f, 1.0f);
        Pick();
        // This stops the test at once, since the clock checks mean nothing if another idea was
        // chosen.
        ASSERT_EQ(me->m_eCurrentSmackAction, idea);
        if (expected[idea] < 0.0f) {
            EXPECT_FLOAT_EQ(me->m_pDesireClock->end, 9.0f) << idea;
            EXPECT_NE(me->m_pDesireClock->eStatus, CLOCK_ON) << idea;
        } else {
            EXPECT_FLOAT_EQ(me->m_pDesireClock->end, expected[idea]) << idea;
            EXPECT_FLOAT_EQ(me->m_pDesireClock->counter, 0.0f) << idea;
            EXPECT_EQ(me->m_pDesireClock->eStatus, CLOCK_ON) << idea;
        }
    }
}

}  // namespace
}  // namespace aitest
