// The season modes on the test disc's league: the simulator's box scores,
// the all-star teams and free agents, a whole season with its playoffs,
// a tournament, and saves taken along the way that carry on as if nothing
// had been saved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSaveImages.h"
#include "Global/src/db/DBSeasonModes.h"
#include "Global/src/db/DBTeams.h"
#include "bWare/inc/bMath.h"
#include "host/ee/ee.h"
#include "host/iop/iop.h"
#include "tests/Global/db/FakeSeasonModes.h"
#include "tests/bWare/FileTestSupport.h"
#include "tests/common/DBManagerTeardown.h"

namespace {

using dbtest::FakeSeasonModes;

// One seed's game between slots 3 and 12.
constexpr unsigned kPinnedHome = 6;
constexpr unsigned kPinnedAway = 2;
constexpr unsigned kPinnedHomeShots = 21;
// Covers the bytes of the game record and then both teams' player statistics, so a change in the
// order of random draws or in the layout of either struct gives another value.
constexpr uint64_t kPinnedDigest = 5167805303146458316ull;

// Runs the real season, bracket and simulator code on a database read from the disc. Tests create
// seasons and brackets with new and leave them to EndAll; those that save and load rebuild the
// database in between and compare the outcome with a run that was not interrupted.
class SeasonLeagueTest : public filetest::FileSystemTest {
protected:
    void SetUp() override
    {
        filetest::FileSystemTest::SetUp();
        // Warnings are shown when the environment variable SEASON_LOUD is set, whatever its value.
        eeSetWarningsQuiet(getenv("SEASON_LOUD") == nullptr);
        iopSetHostDirectory(KREXPRO_TEST_DISC_DIR);
        bFileInit();
        manager = new cDBManager;
        // A fixed start for the random stream lets a failing run be repeated; tests that need a
        // particular stream seed again themselves.
        bSetRandomSeed(2004, &bDefaultSeed);
    }
    void TearDown() override
    {
        // The modes work on the manager's tables, so they are ended while the manager still
        // exists.
        FakeSeasonModes::EndAll();
        DeleteDBManagerForTest(manager);
        eeSetWarningsQuiet(false);
        filetest::FileSystemTest::TearDown();
    }
    // The database again, as at start-up, with nothing of the last one.
    void FreshDatabase()
    {
        // Pointers a test took from the old manager, season or bracket are dead after this call.
        // The random seed is left as it was, so a test that wants to replay a stream must set
        // bDefaultSeed itself.
        FakeSeasonModes::EndAll();
        DeleteDBManagerForTest(manager);
        manager = new cDBManager;
    }
    // A userSlot of 30 or more means no user team, which also keeps the shift within the mask:
    // slot 5 gives 32, slot 99 gives 0.
    cDBSeason* NewSeason(unsigned length, unsigned userSlot)
    {
        cDBSeason* s = new cDBSeason;
        // An EXPECT, since ASSERT macros return without a value and cannot stand in a function
        // that returns a pointer. The schedule is made before Create is called.
        EXPECT_TRUE(manager->mDBSchedule->CreateSchedule(length));
        s->mUserTeams = userSlot < 30 ? 1u << userSlot : 0;
        s->Create(nullptr, nullptr, nullptr);
        return s;
    }
    // Simulates one game between two season slots and returns the simulator.
    cDBSimulator* SimulateOne(unsigned home, unsigned away, eSIM_TYPE type, tFEGame* g)
    {
        *g = {};
        g->homeTeam = home;
        g->awayTeam = away;
        // Zero is already a result, an away win, so clearing the record is not enough to mark the
        // game as unplayed.
        g->outcome = tFEGame::NOT_PLAYED;
        // Null unless the test has called Acquire and not yet Release.
        cDBSimulator* sim = cDBSimulator::mDBSimulatorInstance;
        sim->Simulate(g, type);
        // The score and the player statistics are read only once Service has run after Simulate.
        sim->Service();
        return sim;
    }
    // Folds in one byte at a time, xor first and then a multiply that wraps at 64 bits, as FNV-1a
    // does. Passing an earlier result as h chains several blocks into one digest, so the order of
    // the blocks matters. Padding bytes count as well.
    static uint64_t Digest(const void* data, size_t size, uint64_t h = 1469598103934665603ull)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
        return h;
    }
    // Plays the bracket's rounds out; the rounds it took.
    static unsigned PlayBracketOut(cDBDataTree* b)
    {
        unsigned rounds = 0;
        // The limit stops a bracket that never yields a champion from hanging the test. A full
        // bracket of 16 needs four rounds, so a result of 12 means that it got stuck.
        while (b->GetChampion() < 0 && rounds < 12) {
            // With true the user teams' games are simulated too; otherwise the round could stay
            // open on them.
            b->SimulateRound(b->mCurrentRound, true);
            ++rounds;
        }
        return rounds;
    }

    cDBManager* manager = nullptr;
};

// The box score's figures agree with one another and with the score.
void ExpectConsistentBoxScore(const cDBSimulator& sim, const tFEGame& g, bool playoff)
{
    // Index 0 is the home team and 1 the away team throughout, so s ^ 1 below is the opponent of
    // side s.
    const unsigned score[2] = {g.homeScore, g.awayScore};
    ASSERT_LT(g.outcome, 3u);
    // A 4-2 score must give 1, 2-4 must give 0 and 3-3 must give 2.
    EXPECT_EQ(g.outcome, score[0] > score[1] ? 1u : score[0] < score[1] ? 0u : 2u);
    if (playoff) {
        EXPECT_NE(score[0], score[1]);
    }
    // A level score is allowed only after overtime; a regulation game must have a winner.
    if (score[0] == score[1]) {
        EXPECT_TRUE(g.ot);
    }
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        const tTeamGameStats& t = g.gameStats[s];
        const tPlayerGameStats* p = sim.mPlayerStats[s];
        unsigned goals = 0, shots = 0, pims = 0, pp = 0, sh = 0, fights = 0;
        int plusMinus = 0;
        for (int slot = 0; slot < cDBSimulator::SLOTS; ++slot) {
            EXPECT_LE(p[slot].goals, p[slot].shots) << "slot " << slot;
            goals += p[slot].goals;
            shots += p[slot].shots;
            // The team's pims figure is compared with the number of penalties, not with their
            // minutes.
            pims += p[slot].penalties;
            pp += p[slot].ppGoals;
            sh += p[slot].shGoals;
            fights += p[slot].fightsWon + p[slot].fightsLost;
            // Goalies' figures are read through u.g instead, so plusMinus is summed over the
            // skater slots alone.
            if (slot < cDBSimulator::SKATER_SLOTS)
                plusMinus += p[slot].u.p.plusMinus;
            if (p[slot].penaltyMinutes) {
                EXPECT_GT(p[slot].penalties, 0);
            }
        }
        EXPECT_EQ(goals, score[s]);
        EXPECT_EQ(t.goals, score[s]);
        EXPECT_EQ(t.shots, shots);
        EXPECT_LE(t.goals, t.shots);
        EXPECT_EQ(t.pims, pims);
        EXPECT_EQ(t.ppGoals, pp);
        EXPECT_EQ(t.shGoals, sh);
        EXPECT_EQ(t.fightsTotal, fights);
        EXPECT_EQ(t.goalsAgainst, score[s ^ 1]);
        EXPECT_LE(t.ppGoals, t.ppChances);
        EXPECT_LE(t.shGoals, t.shChances);
        // Every goal but a power-play one gives five skaters +1 (four when
        // short-handed, one fewer when the goalie assisted); every goal
        // against but a power-play one gives five -1.
        const tPlayerGameStats& goalie = p[cDBSimulator::STARTER];
        // Power-play goals give no plus, so the goalie's assists on them take none away and are
        // left out.
        int goalieAssists = goalie.assists - goalie.ppAssists;
        const tTeamGameStats& o = g.gameStats[s ^ 1];
        // Example: four goals, one on the power play and one short-handed, one goalie assist at
        // even strength, and two against, one of them on the power play: 5 * 2 + 4 - 1 - 5 * 1 =
        // 8.
        int expect = 5 * (int(t.goals) - t.ppGoals - t.shGoals) + 4 * t.shGoals - goalieAssists -
                     5 * (int(o.goals) - o.ppGoals);
        EXPECT_EQ(plusMinus, expect);
        // The starting goalie's decision.
        const tPlayerGameStats& other = sim.mPlayerStats[s ^ 1][cDBSimulator::STARTER];
        EXPECT_EQ(goalie.u.g.goalsAgainst, score[s ^ 1]);
        // Depends on the opponent's score alone, so a 0-0 tie counts as a shutout for both
        // starters.
        EXPECT_EQ(goalie.u.g.shutout, score[s ^ 1] == 0 ? 1 : 0);
        // The three comparisons exclude one another, so the starter has exactly one of win, loss
        // and tie.
        EXPECT_EQ(goalie.u.g.wins, score[s] > score[s ^ 1] ? 1 : 0);
        EXPECT_EQ(goalie.u.g.losses, score[s] < score[s ^ 1] ? 1 : 0);
        EXPECT_EQ(goalie.u.g.ties, score[s] == score[s ^ 1] ? 1 : 0);
        // The goalie faces the shots counted before the scorers' extra ones.
        EXPECT_LE(other.u.g.shotsAgainst, t.shots);
        // At most three shots per goal may be missing from the goalie's count: a team with 30
        // shots and 4 goals must have sent at least 18 at him.
        EXPECT_GE(other.u.g.shotsAgainst + 3 * t.goals, t.shots);
    }
}

TEST_F(SeasonLeagueTest, SimulatedBoxScoresHoldTogetherOverManySeeds)
{
    // Slot 99 is outside the league, so no team belongs to a user.
    NewSeason(82, 99);
    manager->mDBGame->GetGameSettings()->penalties = 1;
    manager->mDBGame->GetGameSettings()->fighting = 1;
    cDBSimulator::Acquire();
    unsigned ties = 0, ot = 0, regulation = 0, ppGoals = 0, fights = 0;
    // One stream for the whole run: games of neighbouring seeds would
    // start alike.
    bSetRandomSeed(31, &bDefaultSeed);
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        tFEGame g;
        // Every third game is a playoff game, which makes 100 of the 300; the other 200 are season
        // games.
        bool playoff = seed % 3 == 0;
        cDBSimulator* sim;
        if (playoff) {
            // The bracket is made at the first playoff game, seed 3, and then kept for the later
            // ones.
            if (!cDBDataTree::mDBDataTreeInstance) {
                cDBPlayoff* p = new cDBPlayoff(7, 16);
                unsigned c0[8], c1[8];
                for (unsigned i = 0; i < 8; ++i) {
                    c0[i] = i;
                    c1[i] = 15 + i;
                }
                p->SetTeams(c0, c1);
            }
            // Playoff slots are indexes into the bracket's 16 teams, season slots into the
            // league's 30, hence the two moduli. The offsets keep a team from meeting itself: seed
            // 15 pairs 15 with 4.
            sim = SimulateOne(seed % 16, (seed + 5) % 16, eSIM_PLAYOFF, &g);
        } else {
            sim = SimulateOne(seed % 30, (seed + 7) % 30, eSIM_SEASON, &g);
        }
        ExpectConsistentBoxScore(*sim, g, playoff);
        ties += g.outcome == 2;
        ot += g.ot;
        regulation += !g.ot;
        ppGoals += g.gameStats[0].ppGoals + g.gameStats[1].ppGoals;
        fights += g.gameStats[0].fightsTotal;
        if (!g.ot) {
            int margin = int(g.homeScore) - int(g.awayScore);
            EXPECT_NE(margin, 0);
        }
        // Servicing again does nothing.
        tFEGame copy = g;
        // The record must stay the same byte for byte, so an extra Service call cannot count a
        // finished game twice.
        sim->Service();
        EXPECT_EQ(std::memcmp(&copy, &g, sizeof g), 0);
    }
    cDBSimulator::Release();
    // One Release undoes the one Acquire and the instance is gone, so SimulateOne may be called
    // only between the two.
    EXPECT_EQ(cDBSimulator::mDBSimulatorInstance, nullptr);
    // The models give every kind of game over that many.
    EXPECT_GT(ties, 0u);
    // Every tie went to overtime, so a larger overtime count proves that some games were also won
    // there.
    EXPECT_GT(ot, ties);
    EXPECT_GT(regulation, 150u);
    EXPECT_GT(ppGoals, 0u);
    EXPECT_GT(fights, 0u);
}

TEST_F(SeasonLeagueTest, OneSeedGivesOneBoxScore)
{
    NewSeason(82, 99);
    cDBSimulator::Acquire();
    tFEGame g;
    // Seeded after the season and the simulator exist, so that random numbers drawn while setting
    // them up cannot shift the game's own stream.
    bSetRandomSeed(77, &bDefaultSeed);
    cDBSimulator* sim = SimulateOne(3, 12, eSIM_SEASON, &g);
    // The inner call digests the game record first and its result starts the digest of the player
    // statistics; the pinned value depends on that order.
    uint64_t first = Digest(sim->mPlayerStats, sizeof sim->mPlayerStats, Digest(&g, sizeof g));
    bSetRandomSeed(77, &bDefaultSeed);
    SimulateOne(3, 12, eSIM_SEASON, &g);
    // The second run uses the same simulator, so this also shows that nothing left over from the
    // first game affects the next.
    EXPECT_EQ(Digest(sim->mPlayerStats, sizeof sim->mPlayerStats, Digest(&g, sizeof g)), first);
    // The figures of this seed, as the simulator gives them.
    EXPECT_EQ(g.homeScore, kPinnedHome);
    EXPECT_EQ(g.awayScore, kPinnedAway);
    EXPECT_EQ(g.gameStats[0].shots, kPinnedHomeShots);
    // The plain figures above give a readable failure; the digest catches a change in any other
    // field.
    EXPECT_EQ(first, kPinnedDigest);
    cDBSimulator::Release();
}

TEST_F(SeasonLeagueTest, WithoutPenaltiesNoGoalIsOnAPowerPlay)
{
    NewSeason(82, 99);
    tGameSettings* settings = manager->mDBGame->GetGameSettings();
    settings->penalties = 0;
    // Fights are switched off separately, as the loop expects both penalties and fights to be
    // zero.
    settings->fighting = 0;
    cDBSimulator::Acquire();
    bSetRandomSeed(8, &bDefaultSeed);
    for (unsigned seed = 1; seed <= 60; ++seed) {
        tFEGame g;
        cDBSimulator* sim = SimulateOne(seed % 30, (seed + 11) % 30, eSIM_SEASON, &g);
        for (int s = 0; s < 2; ++s) {
            EXPECT_EQ(g.gameStats[s].ppChances, 0);
            EXPECT_EQ(g.gameStats[s].ppGoals + g.gameStats[s].shGoals, 0);
            EXPECT_EQ(g.gameStats[s].pims, 0);
            EXPECT_EQ(g.gameStats[s].fightsTotal, 0);
        }
        // With no special-team goals, the plus/minus check comes down to five times the goal
        // difference, less the goalie's assists.
        ExpectConsistentBoxScore(*sim, g, false);
    }
    cDBSimulator::Release();
}

TEST_F(SeasonLeagueTest, TheDiscsScheduleKeepsItsGamesAndDates)
{
    cDBSchedule* schedule = manager->mDBSchedule;
    ASSERT_TRUE(schedule->CreateSchedule(82));
    // 30 teams with 82 games each, two teams to a game: 30 * 82 / 2 = 1230.
    ASSERT_EQ(schedule->GetGameCount(), 1230u);
    // The disc's season opens on October 8 and plays a round every other day.
    EXPECT_EQ(schedule->GetGame(0)->month, 9u);
    EXPECT_EQ(schedule->GetGame(0)->day, 7u);
    EXPECT_EQ(schedule->GetGame(15)->day, 9u);
    // November to March. October is left out because it starts at game 0, where first - 1 would
    // wrap around.
    for (unsigned m : {10u, 11u, 0u, 1u, 2u}) {
        // mMonthIndex holds the index of a month's first game, so that game lies in the month and
        // the one before it does not.
        unsigned first = schedule->mData.mMonthIndex[m];
        ASSERT_LT(first, 1230u) << m;
        EXPECT_EQ(schedule->GetGame(first)->month, m);
        EXPECT_NE(schedule->GetGame(first - 1)->month, m);
    }
    unsigned games[30] = {};
    for (unsigned i = 0; i < 1230; ++i) {
        ++games[schedule->GetGame(i)->homeTeam];
        ++games[schedule->GetGame(i)->awayTeam];
    }
    for (unsigned n : games)
        EXPECT_EQ(n, 82u);
}

TEST_F(SeasonLeagueTest, AllStarTeamsHoldTheBestWhoPlayedEnough)
{
    cDBSeason* s = NewSeason(82, 99);
    // 600 games give each team about 40, enough for regular players to pass the threshold below.
    s->SimulateGames(600, true);
    s->BuildAllStarTeams();
    cDBRosters* rosters = manager->mDBRosters;
    cDBPlayers* players = manager->mDBPlayers;
    // In whole numbers 82 / 4 is 20, less one is 19 games.
    unsigned need = 82 / 4 - 1;
    // The team-table indexes of the two all-star teams, beyond the 30 teams of the season.
    for (unsigned team : {36u, 37u}) {
        SCOPED_TRACE(team);
        const tFERoster* r = rosters->GetRoster(team);
        unsigned goalies = 0, forwards = 0, defense = 0;
        for (int slot = 0; slot < FE_ROSTER_SLOTS; ++slot) {
            // An empty slot gives no player and is skipped here; the counts after the loop still
            // demand 21 filled slots.
            const tFEPlayer* p = players->GetPlayer(r->players[slot]);
            if (!p)
                continue;
            // Slots 0 and 1 hold goalies, 2 to 14 the 13 forwards, and defensemen follow from 15.
            if (slot < 2) {
                EXPECT_EQ(p->position, eGOALIE);
                ++goalies;
            } else if (slot < 15) {
                EXPECT_TRUE(p->position == eCENTER || p->position == eWING);
                ++forwards;
            } else {
                EXPECT_EQ(p->position, eDEFENSE);
                ++defense;
            }
            // He plays for a season team and has played a quarter of it.
            bool found = false;
            // Looks for the same player on the season teams' rosters, since the games played and
            // the jersey number are kept there, by team and slot.
            for (unsigned t = 0; t < 30 && !found; ++t)
                for (int k = 0; k < FE_ROSTER_SLOTS && !found; ++k)
                    if (rosters->GetRoster(t)->players[k] == r->players[slot]) {
                        found = true;
                        EXPECT_GE(rosters->GetRosterStats(t)->season[k].gamesPlayed, need);
                        EXPECT_EQ(r->jerseys[slot], rosters->GetRoster(t)->jerseys[k]);
                    }
            EXPECT_TRUE(found) << "slot " << slot;
        }
        EXPECT_EQ(goalies, 2u);
        EXPECT_EQ(forwards, 13u);
        EXPECT_EQ(defense, 6u);
    }
    // The all-star game is simulated on those teams.
    tFEGame g = {};
    // These are team-table indexes, not season slots; the mHomeTeam check below shows that the
    // simulator takes 36 as it stands.
    g.homeTeam = 36;
    g.awayTeam = 37;
    g.outcome = tFEGame::NOT_PLAYED;
    cDBSimulator* sim = cDBSimulator::Acquire();
    sim->Simulate(&g, eSIM_SEASON);
    sim->Service();
    EXPECT_TRUE(g.IsPlayed());
    EXPECT_EQ(sim->mHomeTeam, 36u);
    ExpectConsistentBoxScore(*sim, g, false);
    cDBSimulator::Release();
}

TEST_F(SeasonLeagueTest, TeamsLeftOutOfTheSeasonGiveTheirPlayersToFreeAgency)
{
    cDBSeason* s = new cDBSeason;
    ASSERT_TRUE(manager->mDBSchedule->CreateSchedule(82));
    unsigned teams[30];
    for (unsigned n = 0; n < 30; ++n)
        teams[n] = n;
    // Season slot 4 now holds team 30, so slot and team-table index differ here and rosters must
    // be looked up through teams[].
    teams[4] = 30;  // team 4 sits the season out
    s->Create(teams, nullptr, nullptr);
    EXPECT_TRUE(s->mSeasonCreated);
    cDBRosters* rosters = manager->mDBRosters;
    const tFERoster* out = rosters->GetRoster(4);
    unsigned fromTeam4 = 0;
    for (int i = 0; i < rosters->mFreeAgentCount; ++i) {
        uint16_t player = rosters->mFreeAgentDB[i].player;
        // A free agent may not be on the roster of any team in the season, the replacement in slot
        // 4 included.
        for (unsigned n = 0; n < 30; ++n)
            for (int k = 0; k < FE_ROSTER_SLOTS; ++k)
                EXPECT_NE(rosters->GetRoster(teams[n])->players[k], player) << "agent " << i;
        for (int k = 0; k < FE_ROSTER_SLOTS; ++k)
            if (out->players[k] == player) {
                ++fromTeam4;
                // The player keeps the jersey number he wore on his old team.
                EXPECT_EQ(rosters->mFreeAgentDB[i].jersey, out->jerseys[k]);
            }
    }
    unsigned dressed = 0;
    // 0xFFFF marks an empty roster slot, so this counts the players team 4 really has.
    for (int k = 0; k < FE_ROSTER_SLOTS; ++k)
        dressed += out->players[k] != 0xFFFF;
    // Equality catches both faults: a player missing from the list makes the count too low, one
    // listed twice makes it too high.
    EXPECT_EQ(fromTeam4, dressed);
}

TEST_F(SeasonLeagueTest, ANewSeasonClearsTheRostersStatisticsAndSortsByTheTeamsDivisions)
{
    manager->mDBRosters->GetRosterStats(3)->season[4].goals = 9;
    // The constructor alone must clear the statistics and fill the groups, as Create is not called
    // in this test.
    cDBSeason* s = new cDBSeason;
    EXPECT_EQ(manager->mDBRosters->GetRosterStats(3)->season[4].goals, 0);
    // The entries go straight to GetTeam, which works only while season slot n holds team n, as it
    // does without a team list of one's own.
    for (unsigned d = 0; d < NUM_DIVISIONS; ++d)
        for (unsigned k = 0; k < 5; ++k)
            EXPECT_EQ(manager->mDBTeams->GetTeam(int(s->mDivisions[d][k]))->division, d);
    // Divisions 0 to 2 form conference 0 and 3 to 5 conference 1; division 4, for example, gives 4
    // / 3 = 1.
    for (unsigned c = 0; c < 2; ++c)
        for (unsigned k = 0; k < 15; ++k)
            EXPECT_EQ(manager->mDBTeams->GetTeam(int(s->mConferences[c][k]))->division / 3, c);
}

// Every game of the schedule played once, the totals as the games say.
void ExpectSeasonComplete(const cDBSeason& s, const cDBSchedule& schedule)
{
    // A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(schedule.AreAllGamesPlayed());
    unsigned games[30] = {}, wins[30] = {};
    for (unsigned i = 0; i < schedule.GetGameCount(); ++i) {
        const tFEGame* g = schedule.GetGame(i);
        ++games[g->homeTeam];
        ++games[g->awayTeam];
        // Outcome 1 is a home win and 0 an away win; a tie, 2, adds to neither team's wins but
        // still counts as a game played.
        if (g->outcome == 1)
            ++wins[g->homeTeam];
        if (g->outcome == 0)
            ++wins[g->awayTeam];
    }
    for (unsigned n = 0; n < 30; ++n) {
        // Teams in the schedule's games are season slots, so they index mTeamStats directly.
        EXPECT_EQ(s.mTeamStats[n].gamesPlayed, games[n]) << "slot " << n;
        EXPECT_EQ(s.mTeamStats[n].wins, wins[n]) << "slot " << n;
        EXPECT_EQ(s.mTeamStats[n].homeRecord.wins + s.mTeamStats[n].awayRecord.wins, wins[n]);
    }
}

TEST_F(SeasonLeagueTest, ASeasonAndItsPlayoffsPlayedOutToAChampion)
{
    cDBSeason* s = NewSeason(82, 5);
    EXPECT_FALSE(s->FinishSimulatingSeason());  // the user's team has games to play
    // With false the user team's 82 games are passed over, and the return value counts the games
    // simulated: 1230 - 82 = 1148.
    EXPECT_EQ(s->SimulateGames(1230, false), 1230u - 82u);
    EXPECT_TRUE(s->AreAllUserTeamsDone() == false);
    // Only the user's 82 games are left, so a limit above the number remaining is harmless.
    EXPECT_EQ(s->SimulateGames(1230, true), 82u);
    EXPECT_TRUE(s->FinishSimulatingSeason());
    ExpectSeasonComplete(*s, *manager->mDBSchedule);
    EXPECT_TRUE(manager->mDBSchedule->IsScheduleOver());

    // The player statistics add up to the games.
    unsigned goals = 0, rosterGoals = 0;
    for (unsigned i = 0; i < 1230; ++i) {
        const tFEGame* g = manager->mDBSchedule->GetGame(i);
        goals += g->homeScore + g->awayScore;
    }
    for (unsigned t = 0; t < 30; ++t)
        for (int k = 0; k < FE_ROSTER_SLOTS; ++k)
            rosterGoals += manager->mDBRosters->GetRosterStats(t)->season[k].goals;
    // Skaters the simulator dresses outside their team's own line-up keep
    // no season record, so the rosters hold most of the goals, never more.
    EXPECT_LE(rosterGoals, goals);
    // In whole numbers: out of 7000 goals the rosters must hold more than 6300.
    EXPECT_GT(rosterGoals, goals * 9 / 10);

    // Comes after the season has been played out, because the seeds are taken from the final
    // standings.
    ASSERT_TRUE(s->CreatePlayoff());
    EXPECT_FALSE(s->CreatePlayoff());  // one bracket at a time
    cDBDataTree* p = cDBDataTree::mDBDataTreeInstance;
    ASSERT_EQ(p, s->mPlayoff);
    // The top eight of each conference, seeded by the standings.
    for (unsigned c = 0; c < 2; ++c)
        for (unsigned k = 0; k < 8; ++k)
            EXPECT_EQ(p->mTeams[p->mConferences[c][k]], s->mTeams[s->mConferences[c][k]]);
    // The standing counts from 1, so the user's team has a bit in the bracket exactly when it
    // finished eighth or better.
    EXPECT_EQ(p->mUserTeams != 0, s->GetConferenceStanding(5) <= 8);
    EXPECT_EQ(PlayBracketOut(p), 4u);
    int champion = p->GetChampion();
    ASSERT_GE(champion, 0);
    EXPECT_TRUE(p->AreAllUserTeamsDone());
    // Each series played to its end and no further.
    for (unsigned m = 0; m < 15; ++m) {
        // Fifteen matchups: eight, four and two in the first three rounds, and the final.
        SCOPED_TRACE(m);
        ASSERT_TRUE(p->mMatchups[m].matchupSet);
        int w = p->MatchupWinner(m);
        ASSERT_GE(w, 0);
        unsigned wins = 0, played = 0;
        for (unsigned n = 0; n < 7; ++n) {
            const tFEGame& g = p->mMatchups[m].games[n];
            if (!g.IsPlayed())
                continue;
            ++played;
            // Fails if a game was played after one that was not: with games 0, 1 and 3 played, n
            // is 3 where 2 is expected.
            EXPECT_EQ(n, played - 1);  // no gap before the end
            // Comparing the two truths counts a win for w at home when the home side scored more,
            // and away when it did not. A playoff game is never level, so "not more" means the
            // away side won.
            wins += (g.homeTeam == unsigned(w)) == (g.homeScore > g.awayScore);
        }
        // Four wins take a best of seven; a fifth would mean the series went on after it was
        // decided.
        EXPECT_EQ(wins, 4u);
        EXPECT_LE(played, 7u);
    }
}

// A season saved part-way through carries on after a load as it would have.
TEST_F(SeasonLeagueTest, ASeasonSavedMidwayAndInThePlayoffsEndsAsTheUnsavedOne)
{
    // The first block plays the season through without a break and saves twice on the way, at half
    // the schedule and after the first playoff round. Each save is then loaded into a fresh
    // database and played on, and the end must match.
    auto file = std::make_unique<tFESeasonFile>();
    auto playoffFile = std::make_unique<tFESeasonFile>();
    char name[] = "MY SEASON";
    unsigned seedAtSave = 0, seedInPlayoffs = 0;
    tScheduleData unsavedSchedule;
    std::vector<uint8_t> unsavedBracket, unsavedMatchups, unsavedTotals;
    int unsavedChampion = -1;
    {
        cDBSeason* s = NewSeason(82, 5);
        s->SimulateGames(615, true);
        manager->GetSeasonData(file.get(), name);
        // The test keeps the seed next to the saved file and puts it back after loading, so the
        // loaded season draws the same numbers as the one that went on.
        seedAtSave = bDefaultSeed;
        s->SimulateGames(1230, true);
        ASSERT_TRUE(s->CreatePlayoff());
        s->mPlayoff->SimulateRound(0, true);
        manager->GetSeasonData(playoffFile.get(), name);
        seedInPlayoffs = bDefaultSeed;
        PlayBracketOut(s->mPlayoff);
        // Copies rather than pointers, since FreshDatabase destroys the originals before they are
        // compared.
        unsavedSchedule = manager->mDBSchedule->mData;
        unsavedBracket = FakeSeasonModes::SavedFields(cDBDataTree::mDBDataTreeInstance);
        unsavedChampion = cDBDataTree::mDBDataTreeInstance->GetChampion();
        ASSERT_GE(unsavedChampion, 0);
        const cDBDataTree* b = cDBDataTree::mDBDataTreeInstance;
        unsavedMatchups.assign(reinterpret_cast<const uint8_t*>(b->mMatchups),
                               reinterpret_cast<const uint8_t*>(b->mMatchups) + sizeof b->mMatchups);
        unsavedTotals.assign(reinterpret_cast<const uint8_t*>(b->mTeamStats),
                             reinterpret_cast<const uint8_t*>(b->mTeamStats) + sizeof b->mTeamStats);
    }

    // Loaded mid-season into a database that never saw it.
    FreshDatabase();
    ASSERT_TRUE(manager->SetSeasonData(file.get()));
    cDBSeason* s = cDBSeason::mDBSeasonInstance;
    ASSERT_NE(s, nullptr);
    // Games 0 to 614 were played before the save, so 615 is the next to play.
    EXPECT_EQ(manager->mDBSchedule->GetLastUnplayedGameIndex(), 615u);
    // Set after the load, so that anything drawn while loading does not count.
    bDefaultSeed = seedAtSave;
    s->SimulateGames(1230, true);
    EXPECT_EQ(std::memcmp(&manager->mDBSchedule->mData, &unsavedSchedule, sizeof unsavedSchedule), 0);
    ExpectSeasonComplete(*s, *manager->mDBSchedule);
    ASSERT_TRUE(s->CreatePlayoff());
    // The same calls in the same order as in the unsaved run; another order would use the random
    // numbers differently.
    s->mPlayoff->SimulateRound(0, true);
    PlayBracketOut(s->mPlayoff);
    EXPECT_EQ(cDBDataTree::mDBDataTreeInstance->GetChampion(), unsavedChampion);
    EXPECT_EQ(FakeSeasonModes::SavedFields(cDBDataTree::mDBDataTreeInstance), unsavedBracket);

    // Loaded after the first playoff round.
    FreshDatabase();
    ASSERT_TRUE(manager->SetSeasonData(playoffFile.get()));
    cDBDataTree* p = cDBDataTree::mDBDataTreeInstance;
    ASSERT_NE(p, nullptr);
    // The first round, 0, was complete when the file was written, so the loaded bracket must
    // already stand in the second.
    EXPECT_EQ(p->mCurrentRound, 1u);
    bDefaultSeed = seedInPlayoffs;
    PlayBracketOut(p);
    EXPECT_EQ(p->GetChampion(), unsavedChampion);
    // Compares every game of every matchup, including those played before the save, and then the
    // teams' totals.
    EXPECT_EQ(std::memcmp(p->mMatchups, unsavedMatchups.data(), sizeof p->mMatchups), 0);
    EXPECT_EQ(std::memcmp(p->mTeamStats, unsavedTotals.data(), sizeof p->mTeamStats), 0);
}

TEST_F(SeasonLeagueTest, ATournamentPlayedOutAndSavedOnTheWay)
{
    auto file = std::make_unique<tFETourneyFile>();
    char name[] = "CUP";
    unsigned c0[8], c1[8];
    for (unsigned i = 0; i < 8; ++i) {
        // Even team indexes go to conference 0 and odd ones to conference 1: 0, 2 up to 14 and 1,
        // 3 up to 15.
        c0[i] = 2 * i;
        c1[i] = 2 * i + 1;
    }
    std::vector<uint8_t> unsaved;
    int champion = -1;
    unsigned seedAtSave = 0;
    {
        cDBTourney* t = new cDBTourney(3, 16);
        t->SetTeams(c0, c1);
        // The mask has a bit per bracket index, not per team index, so team 6 must be translated
        // after SetTeams has placed it.
        t->mUserTeams = 1u << t->GetBracketIndex(6);
        t->SimulateRound(0, false);  // the user's group games are left
        // The round cannot close while the user's group games are open; the second call, with
        // true, finishes them.
        EXPECT_EQ(t->mCurrentRound, 0u);
        EXPECT_FALSE(t->AreUserMatchupsDone(0));
        t->SimulateRound(0, true);
        ASSERT_EQ(t->mCurrentRound, 1u);
        unsigned groupGames = 0;
        // Matchups 0, 1, 7 and 8 are the four groups. Four teams meeting once make six games, 24
        // in all.
        for (unsigned m : {0u, 1u, 7u, 8u})
            for (unsigned n = 0; n < 6; ++n)
                groupGames += t->mMatchups[m].games[n].IsPlayed();
        EXPECT_EQ(groupGames, 24u);
        unsigned played = 0;
        for (const tTeamTotalStats& s : t->mTeamStats) {
            // Each team meets the three others of its group. Sixteen teams with three games make
            // 48, twice the 24 games, as each game counts for two teams.
            EXPECT_EQ(s.gamesPlayed, 3);
            played += s.gamesPlayed;
        }
        EXPECT_EQ(played, 48u);
        manager->GetTourneyData(file.get(), name);
        seedAtSave = bDefaultSeed;
        // Quarterfinals, semifinals and final are left after the group round.
        EXPECT_EQ(PlayBracketOut(t), 3u);
        champion = t->GetChampion();
        ASSERT_GE(champion, 0);
        EXPECT_TRUE(t->AreAllUserTeamsDone());
        unsaved = FakeSeasonModes::SavedFields(t);
    }
    FreshDatabase();
    ASSERT_TRUE(manager->SetTourneyData(file.get()));
    cDBDataTree* t = cDBDataTree::mDBDataTreeInstance;
    ASSERT_NE(t, nullptr);
    // Restores the stream as it was at the save, so the knockout rounds must repeat game for game
    // and leave the same saved fields.
    bDefaultSeed = seedAtSave;
    PlayBracketOut(t);
    EXPECT_EQ(t->GetChampion(), champion);
    EXPECT_EQ(FakeSeasonModes::SavedFields(t), unsaved);
}

}  // namespace
