// The test disc's decision scripts, run by the match's interpreter over a
// staged rink with the disc's playbooks bound: every player gets ideas in
// every play and situation, the goalie stays home, the skater nearest a
// loose puck goes for it while the others take their places, defenders take
// their men, a carrier shoots from the slot and moves the puck when pressed,
// a side attacking the other way does all of it mirrored, and the shootout's
// shooter and a fight's fighters play their parts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Global/src/ai/Brain.h"
#include "tests/Global/ai/disc_ai_fixture.h"

namespace aitest {
namespace {

using DiscScripts = DiscAIScene;

// Five, four and three skaters a side, each side on its own script set.
TEST_F(DiscScripts, EveryPlayerHasIdeasInEveryPlayAndSituation)
{
    enum { LOOSE, OURS, THEIRS };
    for (int scripts = 0; scripts < NUM_DISC_PLAYBOOKS; ++scripts) {
        Stage(scripts);
        StageBoth(kSpread);
        const int skaters = 5 - scripts;
        for (int play = 0; play < NUM_PLAYBOOK_PLAYS; ++play)
            for (int situation : {LOOSE, OURS, THEIRS})
                for (int side = 0; side < 2; ++side) {
                    pPuck->ClearOwner(RT_NONE);
                    pPuck->m_pTeamInControl = nullptr;
                    Loose(0.0f, 0.0f);
                    if (situation != LOOSE)
                        GivePuck(Skater(situation == OURS ? side : 1 - side, C));
                    NextTableCycle();
                    RunPlay(side, play);
                    for (int slot = 0; slot <= skaters; ++slot) {
                        tPlayer& p = slot < skaters ? Skater(side, slot) : *scene->goalies[side];
                        SCOPED_TRACE("skaters " + std::to_string(skaters) + ", play " + std::to_string(play) +
                                     ", situation " + std::to_string(situation) + ", side " + std::to_string(side) +
                                     ", slot " + std::to_string(slot));
                        p.m_nNumberIdeas = 0;
                        EXPECT_EQ(Think(p), -1);
                        EXPECT_GT(p.m_nNumberIdeas, 0);
                        if (slot == skaters) {
                            EXPECT_EQ(p.m_eCurrentSmackAction, actGOALIELOGIC) << "the goalie stays home";
                        }
                    }
                }
        pPuck->ClearOwner(RT_NONE);
    }
}

// A loose puck near the right defenceman: he goes for it; the others skate
// to places that suit either side coming up with it: the wingers wide on
// their own sides, the other defenceman behind the puck. The away side does
// the same seen from its own end.
TEST_F(DiscScripts, TheSkaterNearestALoosePuckChasesItTheOthersTakeTheirPlaces)
{
    StageBoth(kSpread);
    bVector2 seen[2][5];
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        // The puck at (5, -10) of the side's frame, right by its RD.
        Loose(Dir(side) * 5.0f, Dir(side) * -10.0f);
        NextTableCycle();
        RunPlay(side, PLAY_LOOSE_CHASE);
        for (int slot = 0; slot < 5; ++slot) {
            tPlayer& p = Skater(side, slot);
            ASSERT_EQ(Think(p), -1);
            if (slot == RD) {
                EXPECT_EQ(p.m_eCurrentSmackAction, actCHECK);
                continue;
            }
            EXPECT_EQ(p.m_eCurrentSmackAction, actSKATE) << slot;
            seen[side][slot] = DestSeen(side, p);
        }
        EXPECT_LT(seen[side][LW].x, -6.0f);
        EXPECT_GT(seen[side][RW].x, 6.0f);
        EXPECT_LT(seen[side][LD].y, -10.0f) << "behind the puck";
    }
    for (int slot : {C, LD, LW, RW}) {
        EXPECT_NEAR(seen[1][slot].x, seen[0][slot].x, 1e-4f) << slot;
        EXPECT_NEAR(seen[1][slot].y, seen[0][slot].y, 1e-4f) << slot;
    }
}

// Their carrier deep in our end: the nearest of ours goes at him; the
// others mark a man each, our left side on their right side and the
// centres on each other.
TEST_F(DiscScripts, DefendersTakeTheirMenInTheirOwnEnd)
{
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        const int other = 1 - side;
        // Ours back in our end, theirs spread in it too.
        const float ours[5][2] = {{0.0f, -17.0f}, {-4.0f, -20.0f}, {4.0f, -20.0f}, {-7.0f, -12.0f}, {7.0f, -12.0f}};
        for (int slot = 0; slot < 5; ++slot) {
            PlaceSeen(side, Skater(side, slot), ours[slot][0], ours[slot][1]);
            // Their players stand where they attack from, seen from our end.
            PlaceSeen(side, Skater(other, slot), -ours[slot][0] * 0.8f, ours[slot][1] + 4.0f);
        }
        // Their centre carries it in our right corner, right by our RD.
        PlaceSeen(side, Skater(other, C), 6.0f, -21.0f);
        pPuck->ClearOwner(RT_NONE);
        GivePuck(Skater(other, C));
        NextTableCycle();
        RunPlay(side, PLAY_DEFEND_ZONE);
        for (int slot = 0; slot < 5; ++slot)
            ASSERT_EQ(Think(Skater(side, slot)), -1) << slot;
        EXPECT_EQ(Skater(side, RD).m_eCurrentSmackAction, actCHECK);
        const struct {
            int slot;
            int theirs;
        } marks[] = {{C, C}, {LD, RW}, {LW, RD}, {RW, LD}};
        for (const auto& m : marks) {
            const tPlayer& p = Skater(side, m.slot);
            EXPECT_TRUE(HasIdea(p, actGUARDPOS) || HasIdea(p, actGUARDFARPOS)) << m.slot;
            EXPECT_EQ(p.m_pGuardTarget, &Skater(other, m.theirs)) << m.slot;
        }
        pPuck->ClearOwner(RT_NONE);
    }
}

// Our carrier in the slot has the shot among his ideas; pressed in his own
// end, a defenceman has the pass to his partner.
TEST_F(DiscScripts, ACarrierShootsFromTheSlotAndMovesItWhenPressed)
{
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        const int other = 1 - side;
        StageBoth(kSpread);
        PlaceSeen(side, Skater(side, C), 0.5f, 17.0f);
        pPuck->ClearOwner(RT_NONE);
        GivePuck(Skater(side, C));
        NextTableCycle();
        RunPlay(side, PLAY_CYCLE);
        ASSERT_EQ(Think(Skater(side, C)), -1);
        EXPECT_TRUE(HasIdea(Skater(side, C), actSHOOT));
        EXPECT_GT(DestSeen(side, Skater(side, C)).y, 17.0f) << "on to the net";

        // Deep in our end with a checker on top of him.
        PlaceSeen(side, Skater(side, LD), -5.0f, -20.0f);
        Scene::Place(Skater(other, C), Skater(side, LD).Current().a.v4Position.x + 1.0f,
                     Skater(side, LD).Current().a.v4Position.y, 0, ANM_STAND);
        pPuck->ClearOwner(RT_NONE);
        GivePuck(Skater(side, LD));
        NextTableCycle();
        Skater(side, LD).m_fLastPCalc = -1.0f;
        RunPlay(side, PLAY_BREAKOUT);
        ASSERT_EQ(Think(Skater(side, LD)), -1);
        EXPECT_TRUE(HasIdea(Skater(side, LD), actPASS));
        EXPECT_EQ(Skater(side, LD).m_pPassTarget, &Skater(side, RD));
        pPuck->ClearOwner(RT_NONE);
    }
}

// A goalie holding the puck moves it to a defenceman with nobody near,
// holds it while a checker comes, and with the checker on him takes the
// pass or cover-up of a pressed goalie.
TEST_F(DiscScripts, AGoalieWithThePuckMovesItHoldsItOrCoversIt)
{
    StageBoth(kSpread);
    tPlayer& goalie = *scene->goalies[0];
    RunPlay(0, PLAY_BREAKOUT);
    pPuck->ClearOwner(RT_NONE);
    GivePuck(goalie);
    const bVector4 at = goalie.Current().a.v4Position;
    const struct {
        float checker;  // metres in front of him; 0 for nobody near
        bool pass;
    } cases[] = {{0.0f, true}, {6.0f, false}, {1.5f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checker);
        Scene::Place(Skater(1, C), at.x, c.checker > 0.0f ? at.y + c.checker : 20.0f, 0xC000, ANM_STAND);
        NextTableCycle();
        goalie.m_fLastPCalc = -1.0f;
        ASSERT_EQ(Think(goalie), -1);
        EXPECT_EQ(HasIdea(goalie, actPASS), c.pass);
        EXPECT_TRUE(HasIdea(goalie, actGOALIELOGIC));
        if (c.checker == 0.0f) {
            EXPECT_TRUE(goalie.m_pPassTarget == &Skater(0, LD) || goalie.m_pPassTarget == &Skater(0, RD));
        }
    }
    pPuck->ClearOwner(RT_NONE);
}

// The plays the match sets: in a shootout the shooter skates in on the net
// and shoots from the slot while the others sit it out; in a fight the
// fighters throw punches.
TEST_F(DiscScripts, TheShooterGoesInAndShootsTheFightersThrow)
{
    StageBoth(kSpread);
    tPlayer& shooter = Skater(0, C);
    RunPlay(0, PLAY_SHOOTOUT_SHOOT);
    PlaceSeen(0, shooter, 0.0f, -2.0f);
    pPuck->ClearOwner(RT_NONE);
    GivePuck(shooter);
    NextTableCycle();
    ASSERT_EQ(Think(shooter), -1);
    EXPECT_EQ(shooter.m_eCurrentSmackAction, actSKATE);
    EXPECT_GT(DestSeen(0, shooter).y, 15.0f) << "in on the net";
    EXPECT_FALSE(HasIdea(shooter, actSHOOT)) << "not from centre ice";

    PlaceSeen(0, shooter, 0.5f, 17.0f);
    pPuck->ClearOwner(RT_NONE);
    GivePuck(shooter);
    NextTableCycle();
    ASSERT_EQ(Think(shooter), -1);
    EXPECT_TRUE(HasIdea(shooter, actSHOOT));
    for (int slot : {LD, RD, LW, RW}) {
        ASSERT_EQ(Think(Skater(0, slot)), -1);
        EXPECT_EQ(Skater(0, slot).m_eCurrentSmackAction, actWAIT) << slot;
    }
    RunPlay(1, PLAY_SHOOTOUT_DEFEND);
    ASSERT_EQ(Think(Skater(1, C)), -1);
    EXPECT_EQ(Skater(1, C).m_eCurrentSmackAction, actWAIT);
    pPuck->ClearOwner(RT_NONE);

    RunPlay(0, PLAY_FIGHT);
    ASSERT_EQ(Think(Skater(0, C)), -1);
    EXPECT_TRUE(HasIdea(Skater(0, C), actLIGHTPUNCH));
    EXPECT_TRUE(HasIdea(Skater(0, C), actHEAVYPUNCH));
}

}  // namespace
}  // namespace aitest
