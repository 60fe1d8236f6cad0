// The fantasy draft on the test disc's league: the serpentine order, what
// computer clubs take, the full rosters it leaves, user picks that do not
// fit, and the two listings written to the host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "Global/src/db/DBDraft.h"
#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBTeams.h"
#include "bWare/inc/bEntryPoint.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMath.h"
#include "host/ee/ee.h"
#include "host/iop/iop.h"
#include "tests/Global/db/league_disc_fixture.h"

namespace {

// Fixture for drafts over the disc's league. Each test starts with a fresh draft on the clock for
// its first pick, with the league's head counts saved from before it was built. The tests push it
// forward through Run or by hand and then read the draft's and the rosters' members directly.
// Player indexes in the pool, the rosters and the round picks all refer to the same table, so
// Player resolves each of them.
class DraftLeagueTest : public dbtest::LeagueDiscTest {
protected:
    void SetUp() override
    {
        // The base fixture must run first, since it provides the manager whose rosters are counted
        // next.
        dbtest::LeagueDiscTest::SetUp();
        // The counts have to be taken before the draft exists, because building it leaves all 30
        // rosters empty. Read later, leaguePlayers would be 0 and the pool size could not be
        // checked.
        for (unsigned team = 0; team < 30; ++team)
            leaguePlayers += static_cast<unsigned>(manager->mDBRosters->GetPlayerCount(team, eALL_TYPE));
        freeAgents = static_cast<unsigned>(manager->mDBRosters->mFreeAgentCount);
        draft = new cDBDraft;
        // Seeding after construction gives the picks a fixed random sequence. The club order is
        // already drawn by then and does not depend on this seed, so tests look clubs up through
        // mRandomTeams instead of assuming numbers.
        bSetRandomSeed(1984, &bDefaultSeed);
    }
    void TearDown() override
    {
        // The draft goes before the base fixture takes down the league it worked on.
        delete draft;
        dbtest::LeagueDiscTest::TearDown();
    }
    tFEPlayer* Player(unsigned index) { return manager->mDBPlayers->GetPlayer(static_cast<int>(index)); }
    // Computer picks until the draft is over, with a hook before each.
    template <class Before>
    void Run(Before before)
    {
        // A full draft is 30 * 23 = 690 picks. The limit of 695 turns a draft that does not end
        // into a failure instead of a hang.
        for (int guard = 0; !draft->IsOver() && guard < 30 * 23 + 5; ++guard) {
            // The hook sees the round and position of the pick about to be made, since
            // SetDraftPick has already moved on from the previous one.
            before();
            // A computer pick takes two calls: DraftPick only chooses and leaves the choice in
            // mDraftPick, and SetDraftPick then carries it out and puts the next club on the
            // clock.
            draft->DraftPick();
            draft->SetDraftPick();
        }
        // A fatal assertion leaves only this function, so the calling test still goes on to its
        // own checks after a failure here.
        ASSERT_TRUE(draft->IsOver());
    }
    void Run()
    {
        Run([] {});
    }
    // Everything a pick changes, as bytes.
    std::vector<uint8_t> State() const
    {
        // The members are copied one at a time, so mDraftPick, mPasses and the sort field stay out
        // of the comparison. The arrays are copied whole, which means that entries past
        // mPlayerCount must also stay as they were.
        std::vector<uint8_t> v;
        auto add = [&v](const void* p, size_t n) {
            v.insert(v.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        };
        add(&draft->mPlayerCount, sizeof draft->mPlayerCount);
        add(&draft->mRoundIndex, sizeof draft->mRoundIndex);
        add(&draft->mTeamIndex, sizeof draft->mTeamIndex);
        add(&draft->mDirection, sizeof draft->mDirection);
        add(draft->mPlayers, sizeof draft->mPlayers);
        add(draft->mSortedPlayers, sizeof draft->mSortedPlayers);
        add(draft->mRoundPicks, sizeof draft->mRoundPicks);
        add(draft->mSkaterCount, sizeof draft->mSkaterCount);
        add(draft->mGoalieCount, sizeof draft->mGoalieCount);
        return v;
    }
    cDBDraft* draft = nullptr;
    unsigned leaguePlayers = 0;
    unsigned freeAgents = 0;
};

TEST_F(DraftLeagueTest, ThePoolHoldsTheLeagueAndTheFreeAgentsBestFirstAndTheRostersAreEmpty)
{
    EXPECT_EQ(draft->mPlayerCount, leaguePlayers + freeAgents);
    // Neighbouring pairs are enough to prove the order. A true result for (earlier, later) would
    // mean the later player belongs ahead, while equal players may stand either way.
    for (unsigned i = 1; i < draft->mPlayerCount; ++i)
        ASSERT_FALSE(cDBSort::BestOverall(Player(draft->mPlayers[i - 1]), Player(draft->mPlayers[i]))) << i;
    for (unsigned team = 0; team < 30; ++team)
        EXPECT_EQ(manager->mDBRosters->GetPlayerCount(team, eALL_TYPE), 0) << team;
    // Thirty distinct unsigned values with 29 as the largest can only be 0 to 29, so the order is
    // a permutation in which each club appears once.
    std::set<uint16_t> order(draft->mRandomTeams, draft->mRandomTeams + 30);
    EXPECT_EQ(order.size(), 30u);
    EXPECT_EQ(*order.rbegin(), 29u);
}

TEST_F(DraftLeagueTest, RoundsRunThereAndBackAgain)
{
    // One list per round for the first three rounds, enough to see the direction turn twice.
    std::vector<int> positions[3];
    Run([&] {
        if (draft->mRoundIndex < 3)
            positions[draft->mRoundIndex].push_back(draft->mTeamIndex);
    });
    for (unsigned round = 0; round < 3; ++round) {
        // The size must be settled before the loop indexes the list, hence the fatal assertion.
        ASSERT_EQ(positions[round].size(), 30u);
        // Round 1 runs backwards: k = 0 gives position 29 and k = 29 gives position 0. The club at
        // either end therefore picks twice in a row when the round turns.
        for (int k = 0; k < 30; ++k)
            EXPECT_EQ(positions[round][k], round == 1 ? 29 - k : k) << round;
    }
}

TEST_F(DraftLeagueTest, AfterTwentyThreeRoundsEveryRosterIsFullAndLegal)
{
    std::vector<int> earlyPicks;
    Run([&] {
        if (draft->mRoundIndex < 3)
            earlyPicks.push_back(0);
    });
    // Rounds count from 0, so 23 is one past the last round, 22.
    EXPECT_EQ(draft->mRoundIndex, 23u);
    // A pass would use up a club's turn without filling a slot, so full rosters depend on this
    // being 0.
    EXPECT_EQ(draft->mPasses, 0u);
    // Shared by all clubs, so a player found on two rosters fails the insert below. The jersey set
    // is made anew for each club, because numbers only have to differ within one.
    std::set<uint16_t> seen;
    for (unsigned team = 0; team < 30; ++team) {
        SCOPED_TRACE(team);
        EXPECT_EQ(manager->mDBRosters->GetPlayerCount(team, eGOALIE_TYPE), 2);
        EXPECT_EQ(manager->mDBRosters->GetPlayerCount(team, ePLAYER_TYPE), 21);
        const tFERoster* r = manager->mDBRosters->GetRoster(team);
        std::set<uint8_t> jerseys;
        for (unsigned slot = 0; slot < 23; ++slot) {
            // The pointer is checked fatally because the next line dereferences it.
            ASSERT_NE(Player(r->players[slot]), nullptr);
            // Slots 0 and 1 hold the two goalies and slots 2 to 22 the skaters.
            EXPECT_EQ(Player(r->players[slot])->IsGoalie(), slot < 2);
            EXPECT_TRUE(jerseys.insert(r->jerseys[slot]).second) << "jersey " << int(r->jerseys[slot]);
            EXPECT_TRUE(seen.insert(r->players[slot]).second);
            // The draft's own view of a roster must agree with the roster database, slot by slot.
            EXPECT_EQ(draft->GetRosterPlayerIndex(team, slot), r->players[slot]);
        }
        // Each round's pick is on the roster, and the line-up was mended.
        for (unsigned round = 0; round < 23; ++round)
            EXPECT_NE(manager->mDBRosters->GetRosterIndex(team, Player(draft->GetRoundPlayerIndex(team, round))->uid),
                      DB_EMPTY_UID);
        EXPECT_EQ(manager->mDBLineups->UpdateLineupStatus(team), LINEUP_STARTERS);
    }
    // Each of the 690 picks takes exactly one player out of the pool.
    EXPECT_EQ(draft->mPlayerCount, leaguePlayers + freeAgents - 30 * 23);

    // Whoever is left goes to the free agents.
    draft->SetFreeAgent();
    // Equal counts are required first, so the loop below compares only entries that exist on both
    // sides. The free agents keep the pool's order.
    ASSERT_EQ(static_cast<unsigned>(manager->mDBRosters->mFreeAgentCount), draft->mPlayerCount);
    for (unsigned i = 0; i < draft->mPlayerCount; ++i) {
        EXPECT_EQ(manager->mDBRosters->mFreeAgentDB[i].player, draft->mPlayers[i]);
        // The free agent's jersey is the number from the player's own record, not one he was given
        // by a roster.
        EXPECT_EQ(manager->mDBRosters->mFreeAgentDB[i].jersey, Player(draft->mPlayers[i])->jerseyNum);
    }
}

TEST_F(DraftLeagueTest, EarlyComputerPicksComeFromTheBestFifteenAndGoaliesArriveInTime)
{
    // The hook makes an extra choice of its own and looks at it. Nothing is committed until
    // SetDraftPick, so Run can simply choose again for the same club.
    Run([&] {
        // This leaves only the hook; Run still makes the pick for the later rounds.
        if (draft->mRoundIndex >= 3)
            return;
        draft->DraftPick();
        EXPECT_GE(draft->mDraftPick, 0);
        // mDraftPick is a position in a list, so the first fifteen are 0 to 14.
        EXPECT_LT(draft->mDraftPick, 15);
    });
    for (unsigned team = 0; team < 30; ++team) {
        // By round 9 at the latest a goalie was taken.
        bool goalie = false;
        // Ten picks are searched, rounds 0 to 9. GetRoundPlayerIndex takes the club's number here,
        // not its drafting position.
        for (unsigned round = 0; round <= 9; ++round)
            goalie = goalie || Player(draft->GetRoundPlayerIndex(team, round))->IsGoalie();
        EXPECT_TRUE(goalie) << team;
    }
}

TEST_F(DraftLeagueTest, ARefusedUserPickChangesNothing)
{
    // The club in position 0 opens the draft. In the serpentine order it picks first in round 0,
    // last in round 1 and first in round 2, so its third turn comes directly after its second.
    const unsigned user = draft->mRandomTeams[0];
    // Returns a position in the displayed list, which is what SetDraftedPlayer expects, not a
    // player index. With no goalie left it returns mPlayerCount, a position SetDraftedPlayer
    // refuses.
    auto firstGoalie = [&]() -> unsigned {
        for (unsigned i = 0; i < draft->mPlayerCount; ++i)
            if (Player(draft->mSortedPlayers[i])->IsGoalie())
                return i;
        return draft->mPlayerCount;
    };
    unsigned userPicks = 0;
    bool refused = false;
    while (!draft->IsOver() && !refused) {
        // The other 29 clubs are played by the computer until the user's club is on the clock
        // again.
        if (draft->TeamOnTheClock() != user) {
            draft->DraftPick();
            draft->SetDraftPick();
            continue;
        }
        if (userPicks < 2) {
            // A user pick needs one call only: SetDraftedPlayer both chooses and commits, so no
            // SetDraftPick follows.
            ASSERT_TRUE(draft->SetDraftedPlayer(firstGoalie()));
            ++userPicks;
            continue;
        }
        // A third goalie does not fit.
        const std::vector<uint8_t> before = State();
        // GetRoster hands out the live record, so a copy is needed to have something to compare
        // with afterwards.
        tFERoster roster = *manager->mDBRosters->GetRoster(user);
        EXPECT_FALSE(draft->SetDraftedPlayer(firstGoalie()));
        // mPlayerCount is one past the last entry, the smallest position that is out of range.
        EXPECT_FALSE(draft->SetDraftedPlayer(draft->mPlayerCount));
        EXPECT_TRUE(before == State());
        EXPECT_EQ(std::memcmp(&roster, manager->mDBRosters->GetRoster(user), sizeof roster), 0);
        // A skater does.
        unsigned skater = 0;
        while (Player(draft->mSortedPlayers[skater])->IsGoalie())
            ++skater;
        EXPECT_TRUE(draft->SetDraftedPlayer(skater));
        refused = true;
    }
    // Without this check the test would pass silently if the draft ended before the user's third
    // turn.
    EXPECT_TRUE(refused);
    EXPECT_EQ(manager->mDBRosters->GetPlayerCount(user, eGOALIE_TYPE), 2);
}

// SortPlayers reorders mSortedPlayers, the list shown to the user, by the given field. The second
// loop proves that taking a player out leaves the rest in that order.
TEST_F(DraftLeagueTest, TheDisplayedListFollowsItsField)
{
    draft->SortPlayers(eSORT_LEAGUE_ATTRIBUTE_SPEED);
    for (unsigned i = 1; i < draft->mPlayerCount; ++i)
        ASSERT_FALSE(cDBSort::BestSpeed(Player(draft->mSortedPlayers[i - 1]), Player(draft->mSortedPlayers[i])));
    // A pick keeps the field.
    draft->DraftPick();
    draft->SetDraftPick();
    EXPECT_EQ(draft->mSortField, eSORT_LEAGUE_ATTRIBUTE_SPEED);
    for (unsigned i = 1; i < draft->mPlayerCount; ++i)
        ASSERT_FALSE(cDBSort::BestSpeed(Player(draft->mSortedPlayers[i - 1]), Player(draft->mSortedPlayers[i])));
}

TEST_F(DraftLeagueTest, AResetStartsOverWithTheSameOrder)
{
    uint16_t order[30];
    std::memcpy(order, draft->mRandomTeams, sizeof order);
    // Forty picks end ten picks into round 1, with the direction reversed and position 19 next.
    // Round, position and direction thus all differ from their starting values when the reset
    // comes.
    for (int i = 0; i < 40; ++i) {
        draft->DraftPick();
        draft->SetDraftPick();
    }
    draft->ResetDraft();
    EXPECT_EQ(std::memcmp(order, draft->mRandomTeams, sizeof order), 0);
    // Drafted or not, everybody is back in the pool, once.
    EXPECT_EQ(draft->mPlayerCount, leaguePlayers + freeAgents);
    // A set drops duplicates, so equal sizes mean that nobody is listed twice. Together with the
    // total above, this accounts for everyone.
    EXPECT_EQ(std::set<uint16_t>(draft->mPlayers, draft->mPlayers + draft->mPlayerCount).size(), draft->mPlayerCount);
    EXPECT_EQ(draft->mRoundIndex, 0u);
    EXPECT_EQ(draft->mTeamIndex, 0);
    EXPECT_EQ(draft->mDirection, 1);
    for (unsigned team = 0; team < 30; ++team)
        EXPECT_EQ(manager->mDBRosters->GetPlayerCount(team, eALL_TYPE), 0);
}

TEST_F(DraftLeagueTest, ThePoolWithoutAFittingPlayerMakesTheClubPass)
{
    // Only goalies left for a club that has its two: nothing fits.
    unsigned goalies = 0;
    // The pool is filtered in place. The write position cannot overtake the read position, so no
    // unread entry is lost.
    for (unsigned i = 0; i < draft->mPlayerCount; ++i)
        if (Player(draft->mPlayers[i])->IsGoalie())
            draft->mPlayers[goalies++] = draft->mPlayers[i];
    draft->mPlayerCount = goalies;
    // Setting the count by hand stands in for two drafted goalies; the roster itself stays empty.
    draft->mGoalieCount[0] = 2;
    draft->mRoundIndex = 5;
    draft->DraftPick();
    EXPECT_EQ(draft->mDraftPick, cDBDraft::NO_PICK);
    // Committing NO_PICK counts a pass, leaves the pool alone and still moves the clock on, so one
    // stuck club cannot hold up the draft.
    draft->SetDraftPick();
    EXPECT_EQ(draft->mPasses, 1u);
    EXPECT_EQ(draft->mPlayerCount, goalies);
    EXPECT_EQ(draft->mTeamIndex, 1);
}

TEST_F(DraftLeagueTest, TheListingsAreWrittenToTheHostOnceTheDraftIsOver)
{
    // The listings are asked for only after the last pick, as they describe finished rosters and
    // all 23 rounds.
    Run();
    filetest::TempFolder out;
    iopSetHostDirectory(out.path.c_str());
    // The platform type is a global shared with other tests, so it is put back right after the one
    // call that needs it changed.
    const int savedType = bPSX2PlatformType;
    bPSX2PlatformType = 2;
    gPrintDrafts = 1;
    // With the draft over, this call writes the listings and clears gPrintDrafts, so one request
    // gives one set of files.
    draft->DraftPick();
    bPSX2PlatformType = savedType;
    EXPECT_EQ(gPrintDrafts, 0u);

    // A file that cannot be opened yields an empty string, which then fails the heading checks
    // below.
    auto slurp = [](const std::filesystem::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    std::string teams = slurp(out.path / "fantasyDraft.txt");
    std::string rounds = slurp(out.path / "roundPicks.txt");
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // text begins with the heading.
    ASSERT_EQ(teams.rfind("FANTASY DRAFT\n", 0), 0u);
    ASSERT_EQ(rounds.rfind("Round Draft Picks\n[Round 0]\n", 0), 0u);
    const tFETeam* first = manager->mDBTeams->GetTeam(draft->mRandomTeams[0]);
    // Roster slot 0 holds a goalie, so the first line under the club's city must carry the letter
    // G.
    const tFEPlayer* goalie = Player(manager->mDBRosters->GetRoster(draft->mRandomTeams[0])->players[0]);
    char line[96];
    // Ratings are padded to two digits, so 7 would appear as 07. The leading newline ties the
    // match to the start of a line.
    std::snprintf(line, sizeof line, "\n%s\n\t%02d: G-%s\n", first->city, goalie->overall, goalie->lastName);
    EXPECT_NE(teams.find(line), std::string::npos) << line;
    const tFEPlayer* pick = Player(draft->GetRoundPlayerIndex(draft->mRandomTeams[0], 0));
    // The club at position 0 makes the first pick, so its player must come directly under the
    // heading of round 0.
    std::snprintf(line, sizeof line, "[Round 0]\n\t%02d: %c-%s (%s)\n", pick->overall, pick->IsGoalie() ? 'G' : 'F',
                  pick->lastName, first->abbr);
    EXPECT_NE(rounds.find(line), std::string::npos) << line;
    // Round 22 is the last of the 23, so finding it shows that the listing was written to its end.
    EXPECT_NE(rounds.find("[Round 22]\n"), std::string::npos);
    EXPECT_NE(teams.find("[Round 22]\n"), std::string::npos);
    EXPECT_EQ(teams.find("missing"), std::string::npos);
}

} // namespace
