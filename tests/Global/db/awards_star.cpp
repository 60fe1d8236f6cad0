// The player of the game: each player's score, the reason shown for the
// chosen one, and the choice itself.
#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/db/DBAwards.h"
#include "Global/src/db/DBPlayers.h"
#include "tests/Global/db/MatchScript.h"

namespace {

using dbtest::MatchTest;

constexpr int HOME = eHOME;
constexpr int AWAY = eAWAY;

// Everything is zeroed first, so a figure that a test does not set adds nothing to the score.
// Position 2 stands for any skater here; what matters is that it is not 0, the goalie's position.
tFEPlayer Skater()
{
    tFEPlayer p;
    std::memset(&p, 0, sizeof p);
    p.position = 2;
    return p;
}

tFEPlayer Goalie()
{
    tFEPlayer p = Skater();
    p.position = 0;
    return p;
}

// The ice time must be above zero, because GetPlayerScore returns 0 for a player without it and
// would hide the figures under test.
tPlayerGameStats Played()
{
    tPlayerGameStats s;
    std::memset(&s, 0, sizeof s);
    s.timeOnIce = 0.25f;
    return s;
}

// The sum in the comment below lists its terms in the order of the assignments: for example two
// goals give 6, ten shots give 1, five hits give 0.5 and a plus-minus of -2 gives -0.5. The float
// sums are compared with a small tolerance.
TEST_F(MatchTest, SkaterScoreWeighsEveryContribution)
{
    tFEPlayer p = Skater();
    tPlayerGameStats s = Played();
    s.gwg = 1;
    s.goals = 2;
    s.assists = 1;
    s.shots = 10;
    s.hits = 5;
    s.penalties = 1;
    s.ppGoals = 1;
    s.ppAssists = 2;
    s.shAssists = 1;
    s.fightsWon = 1;
    s.u.p.blockPasses = 2;
    s.u.p.blockShots = 1;
    s.u.p.plusMinus = -2;
    // 3 + 6 + 1 + 1 + 0.5 - 1 + 1 + 1 + 1 = 13.5, then 1 + 2 + 1 - 0.5 for a skater.
    EXPECT_NEAR(m->game->GetPlayerScore(&p, &s), 17.0f, 1e-4f);

    // The earlier figures stay set, so these three come on top of the 17: 17 + 10 + 8 + 2 = 37.
    s.gwgOT = 1;
    s.gtg = 1;
    s.shGoals = 1;
    EXPECT_NEAR(m->game->GetPlayerScore(&p, &s), 17.0f + 10.0f + 8.0f + 2.0f, 1e-4f);

    // Without ice time a player scores nothing, whatever his figures.
    s.timeOnIce = 0.0f;
    // All the figures worth 37 are still in place, so the zero can only come from the ice time.
    // The comparison is exact because no sum is involved.
    EXPECT_EQ(m->game->GetPlayerScore(&p, &s), 0.0f);
    s.timeOnIce = -1.0f;
    EXPECT_EQ(m->game->GetPlayerScore(&p, &s), 0.0f);
}

TEST_F(MatchTest, GoalieScoreRewardsSavesAndABusyShutout)
{
    struct Case {
        int shotsAgainst;
        int goalsAgainst;
        float score;
    };
    // A save is a shot against that was not a goal and is worth 0.33, and each goal allowed costs
    // 1. With 30 shots and 2 goals that is 0.33 * 28 - 2 = 7.24. In the last row the goals exceed
    // the shots, so the saves must come out as -2 and not wrap around, although the fields are
    // unsigned.
    const Case cases[] = {
        {20, 0, 15.0f + 0.33f * 20},  // a shutout on more than 14 shots
        {15, 0, 15.0f + 0.33f * 15},
        {14, 0, 0.33f * 14},  // a quiet night: no bonus
        {30, 2, 0.33f * 28 - 2},
        {3, 5, 0.33f * -2 - 5},
    };
    tFEPlayer p = Goalie();
    for (const Case& c : cases) {
        tPlayerGameStats s = Played();
        s.u.g.shotsAgainst = static_cast<uint16_t>(c.shotsAgainst);
        s.u.g.goalsAgainst = static_cast<uint16_t>(c.goalsAgainst);
        s.fightsWon = 3;  // a goalie's fights and skater figures do not count
        EXPECT_NEAR(m->game->GetPlayerScore(&p, &s), c.score, 1e-4f) << c.shotsAgainst << "/" << c.goalsAgainst;
    }
}

TEST_F(MatchTest, ReasonShownForThePlayerOfTheGame)
{
    // Each row gives the final score, the kind of player and a function that fills in his figures.
    // A plain function pointer is enough because the lambdas capture nothing.
    struct Case {
        const char* what;
        int home, away;
        bool goalie;
        void (*fill)(tPlayerGameStats&);
        eSTAR_PLAYER_REASON reason;
    };
    // The first two rows have the same figures and differ only in the final score, 3-2 against
    // 3-1, so the margin takes part in choosing the reason. Several later rows likewise set one
    // reason against another that also fits.
    const Case cases[] = {
        {"hat trick in a 3-2 win", 3, 2, false,
         [](tPlayerGameStats& s) { s.goals = 3, s.shots = 3, s.gwg = 1; }, eGAMESTAR_HAT_TRICK},
        {"hat trick in a 3-1 win is an offensive star (9.3)", 3, 1, false,
         [](tPlayerGameStats& s) { s.goals = 3, s.shots = 3, s.gwg = 1; }, eGAMESTAR_OFFENSIVE_STAR},
        {"nothing at all", 2, 1, false, [](tPlayerGameStats&) {}, eGAMESTAR_DEFAULT},
        {"winning goal alone beats few shots", 5, 4, false,
         [](tPlayerGameStats& s) { s.gwg = 1, s.goals = 1, s.shots = 2; }, eGAMESTAR_DEFAULT},
        {"a rout: many goals", 7, 1, false, [](tPlayerGameStats& s) { s.goals = 2, s.shots = 4; },
         eGAMESTAR_MANY_GOALS},
        {"two goals above a one-goal margin", 4, 3, false, [](tPlayerGameStats& s) { s.goals = 2; },
         eGAMESTAR_MORE_GOALS_THAN_MARGIN},
        {"power-play goals outweigh the margin", 4, 3, false,
         [](tPlayerGameStats& s) { s.goals = 2, s.ppGoals = 2; }, eGAMESTAR_PP_GOALS},
        {"a scorer who hits", 5, 2, false, [](tPlayerGameStats& s) { s.goals = 1, s.hits = 9; },
         eGAMESTAR_GOAL_HITS},
        {"a goal and a fight", 6, 1, false, [](tPlayerGameStats& s) { s.goals = 1, s.fightsWon = 1; },
         eGAMESTAR_GOAL_FIGHT},
        {"fights only: the fight and the goal-fight tie, the higher reason wins", 6, 1, false,
         [](tPlayerGameStats& s) { s.fightsWon = 2; }, eGAMESTAR_FIGHT_WIN},
        {"overtime winner", 3, 2, false, [](tPlayerGameStats& s) { s.gwg = 1, s.gwgOT = 1, s.goals = 1; },
         eGAMESTAR_OT_GOAL},
        {"playmaker", 6, 2, false, [](tPlayerGameStats& s) { s.assists = 3, s.ppAssists = 1; },
         eGAMESTAR_ASSISTS},
        {"shot blocker", 6, 2, false, [](tPlayerGameStats& s) { s.u.p.blockShots = 2, s.hits = 4; },
         eGAMESTAR_DEFENSIVE},
        {"many shots", 6, 2, false, [](tPlayerGameStats& s) { s.shots = 9; }, eGAMESTAR_MANY_SHOTS},
        {"goalie who allowed none", 1, 0, true, [](tPlayerGameStats& s) { s.u.g.shotsAgainst = 30; },
         eGAMESTAR_SHUTOUT},
        {"goalie who allowed one", 2, 1, true, [](tPlayerGameStats& s) { s.u.g.goalsAgainst = 1; },
         eGAMESTAR_GOALIE_WIN},
        {"a goalie's goals do not make him an offensive star", 2, 1, true,
         [](tPlayerGameStats& s) { s.goals = 1, s.u.g.goalsAgainst = 1; }, eGAMESTAR_GOALIE_WIN},
    };
    for (const Case& c : cases) {
        // GetPlayerReason depends on the match score, so both sides must be set before the call.
        // The last argument is the same in every row, which leaves the score, the position and the
        // figures to decide.
        m->data->score[HOME] = c.home;
        m->data->score[AWAY] = c.away;
        tFEPlayer p = c.goalie ? Goalie() : Skater();
        tPlayerGameStats s = Played();
        c.fill(s);
        EXPECT_EQ(m->game->GetPlayerReason(&p, &s, 123.0f), c.reason) << c.what;
    }
}

TEST_F(MatchTest, PlayerOfTheGameComesFromTheWinningSide)
{
    // Everybody gets ice time, since a player without it scores zero and could not compete for the
    // award.
    for (int side = 0; side < 2; ++side)
        for (int slot = 0; slot < cDBGame::NUM_ROSTER_SLOTS; ++slot)
            m->G(side, slot).timeOnIce = 0.3f;
    // The away side wins 3-2, and slot 12 scores its third goal, the winner. Home slot 5 also has
    // two goals but is on the losing side, so he must not be chosen.
    m->Shot(AWAY, 12);
    m->Goal(AWAY, 12, 11);
    m->Shot(HOME, 5);
    m->Goal(HOME, 5);
    m->Goal(HOME, 5);
    m->Goal(AWAY, 13);
    m->Goal(AWAY, 12);
    m->Whistle(FR_GAME_OVER);

    const tStarPlayer& star = m->game->mStarPlayer;
    EXPECT_EQ(star.relation.teamIndex, static_cast<uint32_t>(AWAY));
    EXPECT_EQ(star.relation.rosterIndex, 12u);
    EXPECT_EQ(m->G(AWAY, 12).gameStar, 1);
    // Two goals, one of them the winner, with a one-goal margin.
    EXPECT_EQ(star.reason, eGAMESTAR_MORE_GOALS_THAN_MARGIN);
    EXPECT_EQ(m->G(HOME, 5).gameStar, 0);
}

TEST_F(MatchTest, WhenNobodyScoresAboveZeroSlotZeroIsChosen)
{
    // A tie goes to the home side; nobody has played a second.
    m->Penalty(HOME, 4, ePR_ROUGHING);
    tPlayerRelation r = m->game->PickPlayerOfTheGame();
    EXPECT_EQ(r.teamIndex, static_cast<uint32_t>(HOME));
    EXPECT_EQ(r.rosterIndex, 0u);
    EXPECT_EQ(m->G(HOME, 0).gameStar, 1);
    // Slot 0 is a goalie with no goals against, so the reason is a shutout even though he never
    // played: the reason is worked out for whoever is chosen.
    EXPECT_EQ(m->game->mStarPlayer.reason, eGAMESTAR_SHUTOUT);

    // With ice time, a penalty makes a player's score negative: still slot 0.
    m->G(HOME, 4).timeOnIce = 0.5f;
    r = m->game->PickPlayerOfTheGame();
    EXPECT_EQ(r.rosterIndex, 0u);
}

TEST_F(MatchTest, TheFirstOfEqualScoresIsChosenAndEachAskMarksItsPick)
{
    // Two assists each make the scores equal, so the order of the slots decides and a later equal
    // score does not replace an earlier one.
    for (int slot : {6, 9}) {
        m->G(HOME, slot).timeOnIce = 0.4f;
        m->G(HOME, slot).assists = 2;
    }
    tPlayerRelation r = m->game->PickPlayerOfTheGame();
    EXPECT_EQ(r.rosterIndex, 6u);
    // Asked again later, after a better performance: the new pick is marked
    // too, and the earlier mark stays.
    m->G(HOME, 9).assists = 3;
    r = m->game->PickPlayerOfTheGame();
    EXPECT_EQ(r.rosterIndex, 9u);
    EXPECT_EQ(m->G(HOME, 9).gameStar, 1);
    EXPECT_EQ(m->G(HOME, 6).gameStar, 1);
    // mStarPlayer holds just the latest pick, whereas the gameStar marks add up over repeated
    // calls.
    EXPECT_EQ(m->game->mStarPlayer.relation.rosterIndex, 9u);
    EXPECT_EQ(m->game->mStarPlayer.reason, eGAMESTAR_ASSISTS);
}

TEST_F(MatchTest, OnlyTheRostersPlayersAreConsidered)
{
    // The roster holds 20 players; a figure in a slot beyond them is ignored.
    m->G(HOME, 21).timeOnIce = 0.5f;
    m->G(HOME, 21).goals = 5;
    // Slot 19 is the last of the 20 and has a single assist. Were slot 21 scanned, its five goals
    // at 3 points each would win easily.
    m->G(HOME, 19).timeOnIce = 0.5f;
    m->G(HOME, 19).assists = 1;
    EXPECT_EQ(m->game->PickPlayerOfTheGame().rosterIndex, 19u);
}

}  // namespace
