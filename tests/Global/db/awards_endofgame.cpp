// The figures settled at the final whistle: the game-winning goal, the
// goalies' wins, losses and shutouts, and after a tied overtime the
// game-tying goal and the goalies' ties.
#include <gtest/gtest.h>

#include "Global/src/db/DBAwards.h"
#include "tests/Global/db/MatchScript.h"

namespace {

using dbtest::MatchTest;

// Plain ints, so that the sides fit the case tables' lists and the other side can be had with ^ 1.
constexpr int HOME = eHOME;
constexpr int AWAY = eAWAY;

TEST_F(MatchTest, ThreeTwoWinTheWinnersThirdGoalWins)
{
    // Home's goalie in slot 0 throughout; away changes goalies after the
    // first period, so the loss goes to the one in net for the winner.
    m->Goal(HOME, 4);
    m->Goal(AWAY, 8);
    m->OnIce(AWAY, {2, 3, 4, 5, 6}, 1);
    m->At(2, 10, 0);
    m->Goal(HOME, 5);
    m->Goal(AWAY, 9);
    m->At(3, 4, 0);
    // The score goes from 2-2 to 3-2 here, with away's slot 1 in net. This is home's first goal
    // beyond away's final two.
    m->Goal(HOME, 6, 4);
    // Slot 0 is back in net at the whistle, so a loss given to whoever finishes the match would
    // show up on the wrong goalie.
    m->OnIce(AWAY, {2, 3, 4, 5, 6}, 0);
    m->Whistle(FR_GAME_OVER);

    EXPECT_EQ(m->Score(HOME), 3);
    EXPECT_EQ(m->G(HOME, 6).gwg, 1);
    EXPECT_EQ(m->G(HOME, 6).gwgOT, 0);
    for (int slot : {4, 5})
        EXPECT_EQ(m->G(HOME, slot).gwg, 0) << slot;
    EXPECT_EQ(m->G(HOME, 0).u.g.wins, 1);
    EXPECT_EQ(m->G(HOME, 0).u.g.shutout, 0);
    EXPECT_EQ(m->G(AWAY, 1).u.g.losses, 1);
    EXPECT_EQ(m->G(AWAY, 0).u.g.losses, 0);
    EXPECT_EQ(m->G(HOME, 0).u.g.ties + m->G(AWAY, 1).u.g.ties, 0);
}

// The deciding goal is the winner's goal number loser's total plus one. In the second case home
// ends with two, so away's third goal decides; it is the fifth of the match, index 4, scored by
// slot 2 + 4 = 6.
TEST_F(MatchTest, TheWinningGoalIsTheOneAfterTheLosersTotal)
{
    struct Case {
        const char* what;
        std::vector<int> goals;  // scoring sides in order; scorer = 2 + goal number
        int winner;
        int gwgScorer;  // roster slot
    };
    const Case cases[] = {
        {"4-1, the winner's second", {HOME, HOME, AWAY, HOME, HOME}, HOME, 3},
        {"away comes back 2-3", {HOME, HOME, AWAY, AWAY, AWAY}, AWAY, 6},
        {"1-0", {AWAY}, AWAY, 2},
        {"3-2 after the loser's late goal", {AWAY, HOME, HOME, HOME, AWAY}, HOME, 5},
    };
    for (const Case& c : cases) {
        // The figures add up within a match, so each case needs a fresh one.
        dbtest::MatchScript& match = NewMatch();
        for (size_t i = 0; i < c.goals.size(); ++i)
            match.Goal(c.goals[i], 2 + static_cast<int>(i));
        // Settles the figures directly, without a whistle event.
        match.game->SetEndOfGameStats();
        int loser = c.winner ^ 1;
        // Walks the slots of all the scorers on the winner's side, so slots that scored only for
        // the loser are checked to be 0 as well.
        for (int slot = 2; slot < 2 + static_cast<int>(c.goals.size()); ++slot)
            EXPECT_EQ(match.G(c.winner, slot).gwg, slot == c.gwgScorer ? 1 : 0) << c.what << " slot " << slot;
        EXPECT_EQ(match.G(c.winner, 0).u.g.wins, 1) << c.what;
        EXPECT_EQ(match.G(loser, 0).u.g.losses, 1) << c.what;
        EXPECT_EQ(match.G(c.winner, 0).u.g.shutout, match.Score(loser) == 0 ? 1 : 0) << c.what;
        EXPECT_EQ(match.G(loser, 0).u.g.wins, 0) << c.what;
    }
}

TEST_F(MatchTest, AnOvertimeWinnerIsMarkedAsSuch)
{
    m->Goal(HOME, 3);
    m->Goal(AWAY, 3);
    // Period 4 is the first overtime. The goal that follows counts both as a winning goal and as
    // an overtime one.
    m->At(4, 3, 0);
    m->Goal(AWAY, 7);
    m->Whistle(FR_GAME_OVER);
    EXPECT_EQ(m->G(AWAY, 7).gwg, 1);
    EXPECT_EQ(m->G(AWAY, 7).gwgOT, 1);
    // Not tied: no ties for anyone.
    EXPECT_EQ(m->G(AWAY, 0).u.g.ties, 0);
    // Slot 3 made it 1-1, but the match did not end level, so that goal is no tying goal.
    EXPECT_EQ(m->G(AWAY, 3).gtg, 0);
}

TEST_F(MatchTest, AWinIntoAnEmptyNetCreditsNoGoalie)
{
    m->OnIce(HOME, {2, 3, 4, 5, 6, 7}, -1);  // home pulled its goalie and lost
    m->Goal(AWAY, 10);
    m->Whistle(FR_GAME_OVER);
    // With -1 in the store's goalie slot, the summary's goal shows 255 for nobody in net.
    EXPECT_EQ(m->game->mSummary.GetGoal(0).opposingGoalie, 255);
    EXPECT_EQ(m->G(AWAY, 10).gwg, 1);
    EXPECT_EQ(m->G(AWAY, 0).u.g.wins, 1);
    EXPECT_EQ(m->G(AWAY, 0).u.g.shutout, 1);
    // Every slot is checked, slot 0 above all: the team's current goalie index still names him
    // from the start of the match, although he is off the ice.
    for (int slot = 0; slot < cDBGame::NUM_ROSTER_SLOTS; ++slot)
        EXPECT_EQ(m->G(HOME, slot).u.g.losses, 0) << slot;
}

TEST_F(MatchTest, ScorelessOvertimeTieGivesBothGoaliesATieAndAShutout)
{
    m->OnIce(AWAY, {2, 3, 4, 5, 6}, 1);
    // Overtime has run out at 0-0. Neither goalie let in a goal, so each gets a shutout along with
    // the tie.
    m->At(4, 0, 0);
    m->Whistle(FR_GAME_OVER);
    EXPECT_EQ(m->G(HOME, 0).u.g.ties, 1);
    EXPECT_EQ(m->G(HOME, 0).u.g.shutout, 1);
    EXPECT_EQ(m->G(AWAY, 1).u.g.ties, 1);
    EXPECT_EQ(m->G(AWAY, 1).u.g.shutout, 1);
    EXPECT_EQ(m->G(AWAY, 0).u.g.ties, 0);
    EXPECT_EQ(m->G(HOME, 0).u.g.wins + m->G(HOME, 0).u.g.losses, 0);
}

// A goal earns the mark only if it brings the score level at the final result. In the third case
// the second goal makes it 1-1 and earns nothing, while the fourth makes it 2-2 and does; its
// index is 3, so the scorer is slot 5.
TEST_F(MatchTest, OnlyTheGoalThatMadeTheFinalScoreTiesTheMatch)
{
    struct Case {
        const char* what;
        std::vector<int> goals;
        int tyingSide;
        int tyingSlot;
    };
    const Case cases[] = {
        {"home twice, then away twice", {HOME, HOME, AWAY, AWAY}, AWAY, 5},
        {"away leads 2-1, home ties late", {AWAY, HOME, AWAY, HOME}, HOME, 5},
        {"1-1 on the way does not count", {HOME, AWAY, HOME, AWAY}, AWAY, 5},
    };
    for (const Case& c : cases) {
        dbtest::MatchScript& match = NewMatch();
        for (size_t i = 0; i < c.goals.size(); ++i)
            match.Goal(c.goals[i], 2 + static_cast<int>(i));
        // Period 5 shows that a tie also counts after more than one overtime.
        match.At(5, 0, 0);
        match.game->SetEndOfGameStats();
        // Both sides are searched, since the same slot number on the other side must stay at 0.
        for (int side = 0; side < 2; ++side)
            for (int slot = 2; slot < 6; ++slot)
                EXPECT_EQ(match.G(side, slot).gtg, side == c.tyingSide && slot == c.tyingSlot ? 1 : 0)
                    << c.what << " side " << side << " slot " << slot;
        EXPECT_EQ(match.G(HOME, 0).u.g.ties, 1) << c.what;
        EXPECT_EQ(match.G(AWAY, 0).u.g.ties, 1) << c.what;
        EXPECT_EQ(match.G(HOME, 0).u.g.shutout, 0) << c.what;
    }
}

// The same kind of level score as in the overtime tests, but ended in period 3, which is not
// overtime, so nothing is credited.
TEST_F(MatchTest, ARegulationTieGetsNoTiesAndNoTyingGoal)
{
    m->Goal(HOME, 2);
    m->Goal(AWAY, 3);
    m->At(3, 0, 0);
    m->Whistle(FR_GAME_OVER);
    EXPECT_EQ(m->G(AWAY, 3).gtg, 0);
    EXPECT_EQ(m->G(HOME, 0).u.g.ties, 0);
    EXPECT_EQ(m->G(AWAY, 0).u.g.ties, 0);
    EXPECT_EQ(m->G(HOME, 2).gwg + m->G(AWAY, 3).gwg, 0);
}

TEST_F(MatchTest, ATiedOvertimeCreditsOnlyGoaliesInTheGoalieSlots)
{
    // A skater in net (slot 7) gets no tie.
    m->teams[AWAY].m_nCurrentGoalieRosterIndex = 7;
    // Overtime is needed here: in regulation nobody gets a tie, and the check on slot 7 would
    // prove nothing.
    m->At(4, 0, 0);
    m->game->SetEndOfGameStats();
    EXPECT_EQ(m->G(AWAY, 7).u.g.ties, 0);
    // Home's tie shows that ties were handed out at all, so the zero for slot 7 comes from the
    // slot and not from the period.
    EXPECT_EQ(m->G(HOME, 0).u.g.ties, 1);
}

}  // namespace
