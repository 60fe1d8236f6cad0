// The live statistics of a match, counted from the events posted through the
// real event bus: shots, goals with their strength rules, assists,
// plus/minus, hat tricks, possession, passes, steals, blocks, hits,
// faceoffs, fights and penalties with the summary.
#include <gtest/gtest.h>

#include "Global/src/db/DBStats.h"
#include "Global/src/db/DBSummary.h"
#include "tests/Global/db/MatchScript.h"

namespace {

using dbtest::MatchTest;
using dbtest::Users;

// Plain ints, so the sides can be passed to the script's helpers, index the per-side arrays and be
// compared with the int side fields of the records.
constexpr int HOME = eHOME;
constexpr int AWAY = eAWAY;

// Statistics handlers on the bus.
int StatsHandlers()
{
    // Walks the static handler list, so it needs neither a store nor a bus pointer and still works
    // after a store is gone. The Plain member is read only for nodes that are not in object form,
    // which is why that test comes first.
    int n = 0;
    const auto& list = tEventManager::EventHandlerList;
    for (const tEventHandlerNode* h = list.GetFirst(); h != nullptr; h = list.GetNextOf(h))
        n += !h->m_bObjectForm && h->m_HandlerFunction.Plain == cDBGame::StatsEventHandler ? 1 : 0;
    return n;
}

TEST(StatsHandler, RegisteredWithTheBusForTheLifeOfTheStore)
{
    // The bus must exist before the store is built: a store constructed without one gets no
    // handler node, as the next test shows. The inner scope then ends the store while the bus
    // lives on.
    tEventManager events;
    {
        cDBGame game;
        // Asserted, not just expected, because the lines below dereference the node.
        ASSERT_NE(game.mStatsEventHandler, nullptr);
        EXPECT_EQ(game.mStatsEventHandler->m_Priority, STATS_HANDLER_PRIORITY);
        EXPECT_EQ(game.mStatsEventHandler->m_DestMask, ED_STATS);
        EXPECT_EQ(game.mStatsEventHandler->m_Permanent, 1);
        EXPECT_EQ(StatsHandlers(), 1);
    }
    // The store is gone: the bus no longer calls into it, and the next store
    // does not count every event twice.
    EXPECT_EQ(StatsHandlers(), 0);
    cDBGame next;
    EXPECT_EQ(StatsHandlers(), 1);
}

TEST(StatsHandler, WithoutABusTheStoreCountsNothing)
{
    // A bus left over from an earlier test would let the store register itself, so the
    // precondition is pinned before the store is built.
    ASSERT_EQ(pEventManager, nullptr);
    cDBGame game;
    EXPECT_EQ(game.mStatsEventHandler, nullptr);
}

TEST(StatsHandler, OutsideAMatchNothingIsCounted)
{
    tEventManager events;
    cDBGame game;
    // Handed straight to the static handler instead of being posted, so its return value can be
    // checked without a running match.
    tEvent e;
    e.m_type = ET_STATS_SHOT;
    e.Team = HOME;
    e.Players[0] = 3;
    // User slots run from 0 to 7, so 8 says that no human took the shot.
    e.d.EightBytes[0] = 8;
    // No match object and no game clock.
    EXPECT_EQ(cDBGame::StatsEventHandler(&e), 0);
    EXPECT_EQ(game.mTeamsGameStats[HOME].shots, 0);
    // A match whose period clock is gone counts nothing either.
    CreateGame();
    // The clock is only hidden, not destroyed. It goes back before DestroyGame so that the
    // teardown finds the match as CreateGame left it.
    tGameClock* clock = tGame::pGameClock;
    tGame::pGameClock = nullptr;
    EXPECT_EQ(cDBGame::StatsEventHandler(&e), 0);
    EXPECT_EQ(game.mTeamsGameStats[HOME].shots, 0);
    tGame::pGameClock = clock;
    DestroyGame();
}

// Each shot event is booked in several places at once: shooter, team, current period, the user if
// one is named, and the opposing goalie for both match and period. The checks below follow the
// same four shots through all of them.
TEST_F(MatchTest, ShotsCountForShooterTeamPeriodGoalieAndUser)
{
    m->Human(0, HOME);
    m->At(1, 14, 5);
    m->Shot(HOME, 4, 0);
    m->Shot(HOME, 4, 0, RT_ONETIMER);
    m->Shot(HOME, 7);
    // This single shot reaches the home goalie both as a shot and as a breakaway shot, while the
    // three home shots leave the away goalie's breakaway figure at 0.
    m->Shot(AWAY, 2, dbtest::MatchScript::CPU, RT_SLAPSHOT, true);

    EXPECT_EQ(m->G(HOME, 4).shots, 2);
    EXPECT_EQ(m->G(HOME, 7).shots, 1);
    EXPECT_EQ(m->G(HOME, 4).u.p.oneTimers, 1);
    EXPECT_EQ(m->T(HOME).shots, 3);
    EXPECT_EQ(m->T(HOME).oneTimers, 1);
    EXPECT_EQ(m->CP(HOME).shots, 3);
    // The clock reading in seconds, not the time elapsed: 14:05 gives 845.
    EXPECT_FLOAT_EQ(m->CP(HOME).lastShotTime, 14 * 60 + 5);
    // The shot by slot 7 names no user, so user 0 gets two of the team's three.
    EXPECT_EQ(m->U(0).shots, 2);
    EXPECT_EQ(m->U(0).oneTimersAttempted, 1);
    // The away goalie in slot 0 faced the three home shots.
    EXPECT_EQ(m->G(AWAY, 0).u.g.shotsAgainst, 3);
    EXPECT_EQ(m->PG(AWAY, 0).u.g.shotsAgainst, 3);
    EXPECT_EQ(m->G(HOME, 0).u.g.shotsAgainst, 1);
    EXPECT_EQ(m->G(HOME, 0).u.g.breakAwayShotsAgainst, 1);
    EXPECT_EQ(m->G(AWAY, 0).u.g.breakAwayShotsAgainst, 0);
}

TEST_F(MatchTest, AShotAtAnEmptyNetIsChargedToNoGoalie)
{
    // The away goalie went to the bench for an extra skater; then the
    // home side's goalie slot is cleared altogether.
    m->OnIce(AWAY, {2, 3, 4, 5, 6, 7}, 0);
    m->EmptyNet(AWAY);
    m->Shot(HOME, 3);
    EXPECT_EQ(m->T(HOME).shots, 1);
    EXPECT_EQ(m->G(AWAY, 0).u.g.shotsAgainst, 0);
    EXPECT_EQ(m->PG(AWAY, 0).u.g.shotsAgainst, 0);

    m->OnIce(HOME, {2, 3, 4, 5, 6}, -1);
    m->Shot(AWAY, 3);
    EXPECT_EQ(m->T(AWAY).shots, 1);
    // With -1 for the goalie there is no single slot to look at, so the whole roster is searched
    // to show that the shot landed on nobody.
    for (int slot = 0; slot < cDBGame::NUM_ROSTER_SLOTS; ++slot)
        EXPECT_EQ(m->G(HOME, slot).u.g.shotsAgainst, 0) << "slot " << slot;
}

TEST_F(MatchTest, EvenStrengthGoalWithTwoAssists)
{
    m->Human(0, HOME);
    m->Human(1, AWAY);
    m->At(2, 3, 12);
    // Only the scorer is given a user; the assists by slots 5 and 6 belong to the computer.
    m->Goal(HOME, 4, 5, 6, Users{0});

    EXPECT_EQ(m->Score(HOME), 1);
    EXPECT_EQ(m->Score(AWAY), 0);
    EXPECT_EQ(m->G(HOME, 4).goals, 1);
    EXPECT_EQ(m->G(HOME, 5).assists, 1);
    EXPECT_EQ(m->G(HOME, 6).assists, 1);
    // Summing the two figures checks in one go that an even strength goal is neither a power play
    // nor a short-handed one.
    EXPECT_EQ(m->G(HOME, 4).ppGoals + m->G(HOME, 4).shGoals, 0);
    EXPECT_EQ(m->T(HOME).goals, 1);
    EXPECT_EQ(m->CP(HOME).goals, 1);
    EXPECT_EQ(m->T(AWAY).goalsAgainst, 1);
    EXPECT_EQ(m->G(AWAY, 0).u.g.goalsAgainst, 1);
    EXPECT_EQ(m->PG(AWAY, 0).u.g.goalsAgainst, 1);
    EXPECT_EQ(m->U(0).goals, 1);
    EXPECT_EQ(m->U(1).goalsAgainst, 1);
    EXPECT_EQ(m->U(0).goalsAgainst, 0);
    // Computer assistants: no team assist, which counts humans' assists.
    EXPECT_EQ(m->T(HOME).assists, 0);

    // Stops the test before GetGoal(0) could read a record that was never written.
    ASSERT_EQ(m->game->mSummary.mGoalsSummary.mCurrentSize, 1u);
    tGoalSummary g = m->game->mSummary.GetGoal(0);
    EXPECT_EQ(g.teamIndex, MatchTest::HOME_TEAM);
    EXPECT_EQ(g.goalPlayerIndex, 4);
    EXPECT_EQ(g.assist1PlayerIndex, 5);
    EXPECT_EQ(g.assist2PlayerIndex, 6);
    EXPECT_EQ(g.team, HOME);
    // 0 is even strength; the table in the next test uses 1 for a power play and 2 for a
    // short-handed goal.
    EXPECT_EQ(g.strength, 0);
    EXPECT_EQ(g.period, 2);
    EXPECT_EQ(g.goalie, 0);
    EXPECT_EQ(g.opposingGoalie, 0);
    EXPECT_EQ(g.emptynetgoal, 0);
    EXPECT_EQ(g.time, 3 * 60 + 12);
    // The scorer's running goal count in this match, this goal included, so a first goal stores 1.
    EXPECT_EQ(g.thisGame, 1u);
    EXPECT_EQ(m->Delivered(ET_UPDATE_HUD), 1);
}

// The strength is judged by counting skaters from the scoring side. It decides which goal and
// assist figures rise for the player, team and user, and whether the goal touches plus/minus at
// all.
TEST_F(MatchTest, StrengthDecidesPowerPlayShortHandedAndPlusMinus)
{
    struct Case {
        const char* what;
        int homeSkaters;
        int awaySkaters;
        int strength;
        int homePlus;  // each home skater on the ice
        int awayPlus;
    };
    // Home always scores. More home skaters give strength 1, fewer give 2. A power play goal, 5 on
    // 4 or 5 on 3, moves nobody's plus/minus, while a short-handed one, 4 on 5, gives +1 and -1
    // just as at even strength.
    const Case cases[] = {
        {"even strength", 5, 5, 0, 1, -1},
        {"power play", 5, 4, 1, 0, 0},
        {"short-handed", 4, 5, 2, 1, -1},
        {"five on three", 5, 3, 1, 0, 0},
    };
    for (const Case& c : cases) {
        // A new match for each row, so every figure below starts from zero and can be compared
        // with exact values.
        dbtest::MatchScript& match = NewMatch();
        std::vector<int> home = {2, 3, 4, 5, 6};
        std::vector<int> away = {7, 8, 9, 10, 11};
        // Trims from the end: four home skaters are slots 2 to 5, three away skaters are slots 7
        // to 9. Scorer 2 and assistant 3 therefore stay on the ice in every row.
        home.resize(c.homeSkaters);
        away.resize(c.awaySkaters);
        match.OnIce(HOME, home, 0);
        // Goalie 1 instead of 0 here, so the goal against has to follow the goalie named for the
        // ice; the last two checks of the loop tell the slots apart.
        match.OnIce(AWAY, away, 1);
        match.Human(0, HOME);
        match.At(2, 3, 12);
        match.Goal(HOME, 2, 3, -1, Users{0, 8});

        const tTeamGameStats& t = match.T(HOME);
        EXPECT_EQ(match.game->mSummary.GetGoal(0).strength, c.strength) << c.what;
        EXPECT_EQ(match.G(HOME, 2).ppGoals, c.strength == 1 ? 1 : 0) << c.what;
        EXPECT_EQ(match.G(HOME, 2).shGoals, c.strength == 2 ? 1 : 0) << c.what;
        EXPECT_EQ(match.G(HOME, 3).ppAssists, c.strength == 1 ? 1 : 0) << c.what;
        EXPECT_EQ(match.G(HOME, 3).shAssists, c.strength == 2 ? 1 : 0) << c.what;
        EXPECT_EQ(t.ppGoals, c.strength == 1 ? 1 : 0) << c.what;
        EXPECT_EQ(t.shGoals, c.strength == 2 ? 1 : 0) << c.what;
        EXPECT_EQ(match.U(0).ppGoals, c.strength == 1 ? 1 : 0) << c.what;
        EXPECT_EQ(match.U(0).shGoals, c.strength == 2 ? 1 : 0) << c.what;
        for (int slot : home)
            EXPECT_EQ(match.G(HOME, slot).u.p.plusMinus, c.homePlus) << c.what << " home slot " << slot;
        for (int slot : away)
            EXPECT_EQ(match.G(AWAY, slot).u.p.plusMinus, c.awayPlus) << c.what << " away slot " << slot;
        // The goalies and the bench are never touched.
        EXPECT_EQ(match.G(HOME, 15).u.p.plusMinus, 0) << c.what;
        EXPECT_EQ(match.G(AWAY, 1).u.g.goalsAgainst, 1) << c.what;
        EXPECT_EQ(match.G(AWAY, 0).u.g.goalsAgainst, 0) << c.what;
    }
}

// The event carries one user byte each for the scorer and the two assistants. The rows show which
// of the assist bytes are accepted, while the assists of roster slots 3 and 4 are counted whatever
// those bytes hold.
TEST_F(MatchTest, HumanAssistsCountForTheTeamOnlyWhenNotTheScorer)
{
    struct Case {
        const char* what;
        // In the order scorer, first assistant, second assistant; 8 and above name no user.
        Users users;
        // In every row this is the sum of the three user counts. For {2, 1, 2} user 1 adds one and
        // user 2 is refused as the scorer, giving 1; for {8, 1, 1} the repeated user counts once.
        int teamAssists;
        int assists[3];  // of user slots 0, 1, 2
    };
    const Case cases[] = {
        {"computer scorer, two humans assisting", {8, 1, 2}, 2, {0, 1, 1}},
        {"scorer assists himself on the payload", {0, 0, 8}, 0, {0, 0, 0}},
        {"same human in both assist bytes", {8, 1, 1}, 1, {0, 1, 0}},
        {"second assistant is the scorer", {2, 1, 2}, 1, {0, 1, 0}},
        {"no humans", {8, 8, 8}, 0, {0, 0, 0}},
        {"payload past the user slots", {8, 9, 200}, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        dbtest::MatchScript& match = NewMatch();
        // All three pads join the scoring side, so a refused assist can only be due to the payload
        // and not to the user's side.
        for (int pad = 0; pad < 3; ++pad)
            match.Human(pad, HOME);
        match.Goal(HOME, 2, 3, 4, c.users);
        EXPECT_EQ(match.T(HOME).assists, c.teamAssists) << c.what;
        for (int u = 0; u < 3; ++u)
            EXPECT_EQ(match.U(u).assists, c.assists[u]) << c.what << " user " << u;
        // The players' own assists come from the roster slots regardless.
        EXPECT_EQ(match.G(HOME, 3).assists, 1) << c.what;
        EXPECT_EQ(match.G(HOME, 4).assists, 1) << c.what;
    }
}

// The announcement comes when the scorer's count reaches exactly three. After goals two, three and
// four the delivered total reads 0, 1 and 1, so a fourth goal does not repeat it, though the HUD
// update is sent for every goal.
TEST_F(MatchTest, HatTrickIsAnnouncedOnceAtTheThirdGoal)
{
    m->Goal(HOME, 9);
    m->Goal(HOME, 9);
    EXPECT_EQ(m->Delivered(ET_HAT_TRICK), 0);
    m->Goal(HOME, 9);
    EXPECT_EQ(m->Delivered(ET_HAT_TRICK), 1);
    m->Goal(HOME, 9);
    EXPECT_EQ(m->Delivered(ET_HAT_TRICK), 1);
    EXPECT_EQ(m->G(HOME, 9).goals, 4);
    EXPECT_EQ(m->game->mSummary.GetGoal(2).thisGame, 3u);
    EXPECT_EQ(m->game->mSummary.GetGoal(3).thisGame, 4u);
    EXPECT_EQ(m->Delivered(ET_UPDATE_HUD), 4);
}

TEST_F(MatchTest, HatTrickEventNamesTheScorer)
{
    // Neither start value can match what is expected of the player at the end, so an event that
    // never arrives fails the test.
    int team = -1;
    int player = -1;
    struct Seen {
        int* team;
        int* player;
    } seen{&team, &player};
    // The lambda captures nothing and so converts to a plain function pointer. Its results travel
    // through the void pointer instead, which leads to Seen and from there to the two locals.
    tEventHandlerNode* node = pEventManager->AddEventHandler(
        [](void* s, tEvent* e) {
            if (e->m_type == ET_HAT_TRICK) {
                *static_cast<Seen*>(s)->team = e->Team;
                *static_cast<Seen*>(s)->player = e->Players[0];
            }
            return 0;
        },
        &seen, 10, ED_ALL, 0);
    for (int i = 0; i < 3; ++i)
        m->Goal(AWAY, 12);
    // The node holds the address of a local struct, so it has to leave the bus before this
    // function returns; any later event would otherwise write through a dangling pointer.
    pEventManager->RemoveEventHandler(node);
    EXPECT_EQ(team, AWAY);
    EXPECT_EQ(player, 12);
}

TEST_F(MatchTest, EmptyNetGoalChargesNoGoalieButIsMarked)
{
    m->OnIce(AWAY, {2, 3, 4, 5, 6, 7}, 0);
    m->EmptyNet(AWAY);
    // Scored as a breakaway, so that the goalie's breakaway figure is tested as well as his plain
    // goals against.
    m->Goal(HOME, 3, -1, -1, Users{}, RT_BREAKAWAY);
    tGoalSummary g = m->game->mSummary.GetGoal(0);
    EXPECT_EQ(g.emptynetgoal, 1);
    // The -1 for no assistant reads back as 255, its value in an unsigned byte.
    EXPECT_EQ(g.assist1PlayerIndex, 255);
    EXPECT_EQ(g.assist2PlayerIndex, 255);
    for (int slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(m->G(AWAY, slot).u.g.goalsAgainst, 0);
        EXPECT_EQ(m->PG(AWAY, slot).u.g.goalsAgainst, 0);
        EXPECT_EQ(m->G(AWAY, slot).u.g.breakAwayGoalsAgainst, 0);
    }
    // The goal still counts against the team; only the goalies are spared.
    EXPECT_EQ(m->T(AWAY).goalsAgainst, 1);
    EXPECT_EQ(m->Score(HOME), 1);
}

TEST_F(MatchTest, BreakawayAndOneTimerGoals)
{
    m->Human(0, HOME);
    // Set by hand to a value other than zero, so the check at the end proves that the home goals
    // reset the other side's streak.
    m->game->mGoalsStreak[AWAY] = 4;
    m->Breakaway(HOME, 5, 0);
    m->Breakaway(HOME, 1, 0);  // a goalie's rush counts for the team only
    m->Goal(HOME, 5, -1, -1, Users{0}, RT_BREAKAWAY);
    m->Goal(HOME, 6, 5, -1, Users{0}, RT_ONETIMER);

    EXPECT_EQ(m->G(HOME, 5).u.p.breakaways, 1);
    EXPECT_EQ(m->G(HOME, 1).u.g.shotsAgainst, 0);
    EXPECT_EQ(m->T(HOME).breakawayAttempts, 2);
    // The user gets both rushes, the goalie's included, just as the team does.
    EXPECT_EQ(m->U(0).breakaways, 2);
    EXPECT_EQ(m->G(HOME, 5).u.p.breakAwayGoals, 1);
    EXPECT_EQ(m->T(HOME).breakawayGoals, 1);
    // The second goal was a one-timer and goes to its own figure, so this one stays at 1.
    EXPECT_EQ(m->U(0).breakawayGoals, 1);
    EXPECT_EQ(m->G(AWAY, 0).u.g.breakAwayGoalsAgainst, 1);
    EXPECT_EQ(m->G(HOME, 6).u.p.oneTimerGoals, 1);
    EXPECT_EQ(m->T(HOME).oneTimerGoals, 1);
    EXPECT_EQ(m->U(0).oneTimerGoals, 1);
    // The away goalie's shot total is counted from shots, not from goals.
    EXPECT_EQ(m->G(AWAY, 0).u.g.shotsAgainst, 0);
    EXPECT_EQ(m->game->mGoalsStreak[AWAY], 0u);
}

// A store of mixed events for one side. Where a user is passed, the same event also raises that
// user's figure; where none is passed, only player and team move.
TEST_F(MatchTest, PossessionPassesStealsAndBlocks)
{
    m->Human(2, AWAY);
    m->clock.m_fDisplayRatio = 0.5f;  // a short match: half a displayed second per counter unit
    m->PuckReleased(AWAY, 8, 6.0f, 2);
    m->PuckReleased(AWAY, 9, 2.0f);
    m->PassReleased(AWAY, 8, 2);
    m->PassReleased(AWAY, 8, 2);
    m->PassCompleted(AWAY, 8, 2);
    m->StickCheck(AWAY, 9, 2);
    m->StickCheck(AWAY, 0, 2);  // a goalie's poke is no steal
    m->BlockedPass(AWAY, 10, 2);
    m->BlockedShot(AWAY, 10, 2);
    m->BlockedShot(AWAY, 11);

    // 6.0 counter units at a ratio of 0.5 make 3 displayed seconds, and 2.0 make 1, so the team
    // has 4. User 2 is named only for the first release and gets 3.
    EXPECT_FLOAT_EQ(m->G(AWAY, 8).timeOfPossesion, 3.0f);
    EXPECT_FLOAT_EQ(m->G(AWAY, 9).timeOfPossesion, 1.0f);
    EXPECT_FLOAT_EQ(m->T(AWAY).possessionTime, 4.0f);
    EXPECT_FLOAT_EQ(m->U(2).timeOfPossesion, 3.0f);
    EXPECT_EQ(m->G(AWAY, 8).passesAttempted, 2);
    EXPECT_EQ(m->G(AWAY, 8).passesSucceeded, 1);
    EXPECT_EQ(m->T(AWAY).passesAttempted, 2);
    EXPECT_EQ(m->T(AWAY).passesSucceeded, 1);
    EXPECT_EQ(m->U(2).passesAttempted, 2);
    EXPECT_EQ(m->U(2).passesSucceeded, 1);
    EXPECT_EQ(m->G(AWAY, 9).steals, 1);
    EXPECT_EQ(m->G(AWAY, 0).steals, 0);
    // Team and user stay at 1 too: the goalie's poke is dropped for everybody, not only for him.
    EXPECT_EQ(m->T(AWAY).steals, 1);
    EXPECT_EQ(m->U(2).steals, 1);
    EXPECT_EQ(m->G(AWAY, 10).u.p.blockPasses, 1);
    EXPECT_EQ(m->G(AWAY, 10).u.p.blockShots, 1);
    EXPECT_EQ(m->G(AWAY, 11).u.p.blockShots, 1);
    EXPECT_EQ(m->U(2).blockPasses, 1);
    EXPECT_EQ(m->U(2).blockShots, 1);
    // Nothing leaked to the home side.
    EXPECT_EQ(m->T(HOME).passesAttempted, 0);
    EXPECT_FLOAT_EQ(m->T(HOME).possessionTime, 0.0f);
}

TEST_F(MatchTest, HitsChecksDekesAndGuardingThePuck)
{
    m->Human(0, HOME);
    m->Human(1, AWAY);
    // The hitting side comes first, then the hitter, the player hit and the user of each; 8 stands
    // for no user.
    m->Hit(HOME, 4, 7, 0, 1);
    m->Hit(HOME, 4, 8, 0, 8, true);
    m->Hit(AWAY, 9, 4, 1, 0);
    m->BodyCheck(HOME, 0);
    m->BodyCheck(HOME, 0);
    m->GuardPuck(AWAY, 1);
    m->Deke(HOME, 0);
    m->DekeStumble(AWAY, 1);

    EXPECT_EQ(m->T(HOME).hits, 2);
    EXPECT_EQ(m->CP(HOME).hits, 2);
    EXPECT_EQ(m->T(AWAY).hits, 1);
    EXPECT_EQ(m->G(HOME, 4).hits, 2);
    EXPECT_EQ(m->G(HOME, 4).hitsReceived, 1);
    EXPECT_EQ(m->G(AWAY, 7).hitsReceived, 1);
    EXPECT_EQ(m->G(AWAY, 8).hitsReceived, 1);
    EXPECT_EQ(m->G(AWAY, 9).hits, 1);
    EXPECT_EQ(m->U(0).hitsSucceeded, 2);
    // From the third hit, where user 0 drives the player who is struck.
    EXPECT_EQ(m->U(0).hitsReceived, 1);
    EXPECT_EQ(m->U(1).hitsReceived, 1);
    EXPECT_EQ(m->U(1).hitsSucceeded, 1);
    // Two landed hits and two body checks give 2, not 4: the two kinds of event do not both add to
    // the attempts.
    EXPECT_EQ(m->U(0).hitsAttempted, 2);
    EXPECT_EQ(m->U(1).guardPuck, 1);
    EXPECT_EQ(m->U(0).deke, 1);
    // A stumble caused by a deke raises the same figure as a plain deke.
    EXPECT_EQ(m->U(1).deke, 1);
}

TEST_F(MatchTest, AWonFaceoffCountsAsAPass)
{
    m->Human(0, HOME);
    m->Human(1, AWAY);
    // The winning side comes first, then the winner, the loser and their users. The third draw
    // leaves out the loser's user, so user 1 ends with two attempts while the away team has three.
    m->Faceoff(HOME, 2, 2, 0, 1);
    m->Faceoff(AWAY, 2, 2, 1, 0);
    m->Faceoff(HOME, 2, 3, 0);

    EXPECT_EQ(m->G(HOME, 2).u.p.faceoffsWon, 2);
    EXPECT_EQ(m->G(HOME, 2).u.p.faceoffsTaken, 3);
    EXPECT_EQ(m->G(AWAY, 2).u.p.faceoffsWon, 1);
    EXPECT_EQ(m->G(AWAY, 2).u.p.faceoffsTaken, 2);
    EXPECT_EQ(m->G(AWAY, 3).u.p.faceoffsTaken, 1);
    EXPECT_EQ(m->T(HOME).faceoffsSucceeded, 2);
    EXPECT_EQ(m->T(HOME).faceoffsAttempted, 3);
    EXPECT_EQ(m->T(AWAY).faceoffsSucceeded, 1);
    EXPECT_EQ(m->T(AWAY).faceoffsAttempted, 3);
    EXPECT_EQ(m->U(0).faceoffsSucceeded, 2);
    EXPECT_EQ(m->U(0).faceoffsAttempted, 3);
    EXPECT_EQ(m->U(1).faceoffsSucceeded, 1);
    EXPECT_EQ(m->U(1).faceoffsAttempted, 2);
    // Only the winner of a draw is credited with a pass attempt: home won two and away one,
    // although both sides took part in all three.
    EXPECT_EQ(m->G(HOME, 2).passesAttempted, 2);
    EXPECT_EQ(m->T(HOME).passesAttempted, 2);
    EXPECT_EQ(m->U(0).passesAttempted, 2);
    EXPECT_EQ(m->T(AWAY).passesAttempted, 1);
}

// Each penalty is written under the period and clock set just before it, so the two records can be
// told apart. The chance goes to the side that did not offend.
TEST_F(MatchTest, PenaltiesGoToTheSummaryAndGiveThePowerPlayChance)
{
    m->Human(3, AWAY);
    m->At(2, 7, 45);
    m->Penalty(AWAY, 11, ePR_ROUGHING, 3);
    m->At(3, 0, 9);
    m->Penalty(HOME, 5, ePR_BOARDING);

    EXPECT_EQ(m->G(AWAY, 11).penalties, 1);
    EXPECT_EQ(m->G(AWAY, 11).penaltyMinutes, 2);
    EXPECT_EQ(m->T(AWAY).pims, 2);
    // The away penalty gives home its chance, and the home penalty gives away one in return.
    EXPECT_EQ(m->T(HOME).ppChances, 1);
    EXPECT_EQ(m->T(AWAY).ppChances, 1);
    EXPECT_EQ(m->U(3).penalties, 1);
    EXPECT_EQ(m->U(3).penaltyMinutes, 2);

    ASSERT_EQ(m->game->mSummary.mPIMsSummary.mCurrentSize, 2u);
    tPIMSummary p = m->game->mSummary.GetPIM(0);
    EXPECT_EQ(p.teamIndex, MatchTest::AWAY_TEAM);
    EXPECT_EQ(p.playerIndex, 11);
    EXPECT_EQ(p.reason, ePR_ROUGHING);
    EXPECT_EQ(p.period, 2);
    EXPECT_EQ(p.time, 7 * 60 + 45);
    EXPECT_EQ(p.team, AWAY);
    p = m->game->mSummary.GetPIM(1);
    EXPECT_EQ(p.teamIndex, MatchTest::HOME_TEAM);
    EXPECT_EQ(p.reason, ePR_BOARDING);
    EXPECT_EQ(p.period, 3);
    EXPECT_EQ(p.time, 9);
}

// The fight event itself books the minutes and the summary records, as the next test shows. A
// penalty event for fighting therefore leaves player, team and summary alone, or the same bout
// would be counted twice.
TEST_F(MatchTest, AFightingPenaltyOnlyCountsForTheUser)
{
    m->Human(0, HOME);
    m->Penalty(HOME, 6, ePR_FIGHTING, 0);
    EXPECT_EQ(m->U(0).penalties, 1);
    EXPECT_EQ(m->U(0).penaltyMinutes, 0);
    EXPECT_EQ(m->G(HOME, 6).penalties, 0);
    EXPECT_EQ(m->G(HOME, 6).penaltyMinutes, 0);
    EXPECT_EQ(m->T(HOME).pims, 0);
    EXPECT_EQ(m->T(AWAY).ppChances, 0);
    EXPECT_EQ(m->game->mSummary.mPIMsSummary.mCurrentSize, 0u);
}

TEST_F(MatchTest, FightsWithAndWithoutPenalties)
{
    for (int penalties : {0, 1}) {
        dbtest::MatchScript& match = NewMatch();
        // Has to be set before the fight is posted, since it decides whether the fight also brings
        // penalties.
        match.game->mGameSettings->penalties = static_cast<uint8_t>(penalties);
        match.Human(0, AWAY);
        match.Human(1, HOME);
        match.At(1, 12, 30);
        // The winner's side and slot come first, then the loser's slot and the two users, so away
        // player 14 beats home player 6.
        match.Fight(AWAY, 14, 6, 0, 1);

        EXPECT_EQ(match.G(AWAY, 14).fightsWon, 1);
        EXPECT_EQ(match.G(HOME, 6).fightsLost, 1);
        EXPECT_EQ(match.T(AWAY).fightsWon, 1);
        EXPECT_EQ(match.T(AWAY).fightsTotal, 1);
        EXPECT_EQ(match.T(HOME).fightsTotal, 1);
        EXPECT_EQ(match.T(HOME).fightsWon, 0);
        EXPECT_EQ(match.U(0).fightsWon, 1);
        EXPECT_EQ(match.U(1).fightsLost, 1);
        // The users' minutes come with every fight.
        EXPECT_EQ(match.U(0).penaltyMinutes, 5);
        EXPECT_EQ(match.U(1).penaltyMinutes, 5);

        // With penalties on, both fighters and both teams get five minutes; with them off, the
        // fight is counted as won and lost but costs the players nothing.
        int minutes = penalties ? 5 : 0;
        EXPECT_EQ(match.G(AWAY, 14).penaltyMinutes, minutes);
        EXPECT_EQ(match.G(HOME, 6).penaltyMinutes, minutes);
        // The setting is 0 or 1, which is also the number of penalties each fighter should have.
        EXPECT_EQ(match.G(AWAY, 14).penalties, penalties);
        EXPECT_EQ(match.G(HOME, 6).penalties, penalties);
        EXPECT_EQ(match.T(AWAY).pims, minutes);
        EXPECT_EQ(match.T(HOME).pims, minutes);
        const cDBSummary& summary = match.game->mSummary;
        ASSERT_EQ(summary.mPIMsSummary.mCurrentSize, penalties ? 2u : 0u);
        if (penalties) {
            // The winner's record first.
            EXPECT_EQ(summary.GetPIM(0).team, AWAY);
            EXPECT_EQ(summary.GetPIM(0).playerIndex, 14);
            EXPECT_EQ(summary.GetPIM(0).reason, ePR_FIGHTING);
            EXPECT_EQ(summary.GetPIM(1).team, HOME);
            EXPECT_EQ(summary.GetPIM(1).playerIndex, 6);
            EXPECT_EQ(summary.GetPIM(1).teamIndex, MatchTest::HOME_TEAM);
            EXPECT_EQ(summary.GetPIM(1).time, 12 * 60 + 30);
        }
    }
}

TEST_F(MatchTest, EventsWithoutAPlayerOrASideChangeNoPlayer)
{
    // Post hands back the event so that its fields can be filled in before Deliver sends it. Sides
    // are 0 and 1, making 2 the first invalid one.
    tEvent* e = m->Post(ET_STATS_SHOT, 2);  // no such side
    e->Players[0] = 3;
    m->Deliver();
    EXPECT_EQ(m->T(HOME).shots + m->T(AWAY).shots, 0);

    e = m->Post(ET_STATS_SHOT, HOME);  // a shot with nobody named still counts for the team
    m->Deliver();
    EXPECT_EQ(m->T(HOME).shots, 1);
    for (int slot = 0; slot < cDBGame::NUM_ROSTER_SLOTS; ++slot)
        EXPECT_EQ(m->G(HOME, slot).shots, 0);

    e = m->Post(ET_PASSRELEASED, HOME);
    // This is 279, which leaves 23 in its low byte. Only the team's attempt is checked afterwards,
    // since the roster has no such slot to read.
    e->Players[0] = 23 + 256;  // beyond the roster's slots in the low byte
    m->Deliver();
    EXPECT_EQ(m->T(HOME).passesAttempted, 1);
}

}  // namespace
