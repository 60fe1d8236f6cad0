// Rosters: the record formats, building the default rosters from the file,
// slots, jerseys, per-game statistics, free agents and the custom areas.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "tests/Global/db/players_files.h"

namespace {

using dbtest::DBFilesTest;
using dbtest::MakePlayer;

// The 76 bytes are 24 player entries of two bytes, 24 jersey bytes from offset 48 and a four-byte
// captain index at 72: 48 + 24 + 4 = 76.
TEST(RosterRecords, RosterBytesFollowTheFormat)
{
    Bytes in(76, 0);
    in[0] = 0x05; in[1] = 0x00;    // players[0] = 5
    in[46] = 0xFF; in[47] = 0xFF;  // players[23] = 0xFFFF
    in[48] = 99;                   // jerseys[0]
    in[71] = 7;                    // jerseys[23]
    in[72] = 0x02;                 // captainIndex = 2
    tFERoster r;
    ReadFERoster(in.data(), &r);
    EXPECT_EQ(r.players[0], 5);
    EXPECT_EQ(r.players[23], 0xFFFF);
    EXPECT_EQ(r.jerseys[0], 99);
    EXPECT_EQ(r.jerseys[23], 7);
    EXPECT_EQ(r.captainIndex, 2u);
    // The 0xAA fill makes any byte the writer skips differ from the input.
    Bytes out(76, 0xAA);
    WriteFERoster(r, out.data());
    EXPECT_EQ(out, in);
}

// From byte 42 on, two layouts share the same bytes of the 56-byte entry, so one value written
// there must be readable through u.p and through u.g alike.
TEST(RosterRecords, PlayerTotalsCarryBothViews)
{
    Bytes in(56, 0);
    in[0] = 82;                                        // gamesPlayed
    in[1] = 40;                                        // goals
    // Low byte first this is 0x3F800000, the IEEE single for 1.0.
    in[4] = 0x00; in[5] = 0x00; in[6] = 0x80; in[7] = 0x3F;  // secondsPlayed 1.0
    in[12] = 0x2C; in[13] = 0x01;                      // passesAttempted 300
    in[22] = 9;                                        // hitsReceived
    in[24] = 3;                                        // penalties
    in[28] = 0x11;                                     // ppGoals
    in[36] = 2;                                        // gwg
    in[40] = 0x64;                                     // penaltyMinutes 100
    in[42] = 0x10; in[43] = 0x00;                      // oneTimers / shotsAgainst
    in[44] = 4;                                        // oneTimerGoals
    in[45] = 6;                                        // blockPasses
    // 0xFFFB as a signed 16-bit number: 65531 - 65536 = -5. Read as unsigned it would give 65531.
    in[50] = 0xFB; in[51] = 0xFF;                      // plusMinus -5
    in[53] = 1;                                        // breakAwayGoals / ties
    tPlayerTotalStats t;
    ReadPlayerTotalStats(in.data(), &t);
    EXPECT_EQ(t.gamesPlayed, 82);
    EXPECT_EQ(t.goals, 40);
    EXPECT_EQ(t.secondsPlayed, 1.0f);
    EXPECT_EQ(t.passesAttempted, 300);
    EXPECT_EQ(t.hitsReceived, 9);
    EXPECT_EQ(t.penalties, 3);
    EXPECT_EQ(t.ppGoals, 0x11);
    EXPECT_EQ(t.gwg, 2);
    EXPECT_EQ(t.penaltyMinutes, 100);
    EXPECT_EQ(t.u.p.oneTimers, 16);
    EXPECT_EQ(t.u.g.shotsAgainst, 16);
    EXPECT_EQ(t.u.p.oneTimerGoals, 4);
    EXPECT_EQ(t.u.p.blockPasses, 6);
    EXPECT_EQ(t.u.p.plusMinus, -5);
    EXPECT_EQ(t.u.g.ties, 1);
    // The bytes between the fields set above are zero in the input, so the writer has to clear
    // them over the 0xAA fill.
    Bytes out(56, 0xAA);
    WritePlayerTotalStats(t, out.data());
    EXPECT_EQ(out, in);
}

TEST(RosterRecords, StatisticsBlockTradesAndFreeAgentsRoundTrip)
{
    // Twenty bytes: one for each team, then two-byte values, low byte first: three players given,
    // three received, the count, the month and the day.
    Bytes trade = {3, 4, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 2, 0, 11, 0, 30, 0};
    tFETradeSummary s;
    ReadFETradeSummary(trade.data(), &s);
    EXPECT_EQ(s.fromTeam, 3);
    EXPECT_EQ(s.toTeam, 4);
    EXPECT_EQ(s.fromPlayers[2], 3);
    EXPECT_EQ(s.toPlayers[0], 4);
    EXPECT_EQ(s.count, 2);
    EXPECT_EQ(s.month, 11);
    EXPECT_EQ(s.day, 30);
    Bytes tradeOut(20);
    WriteFETradeSummary(s, tradeOut.data());
    EXPECT_EQ(tradeOut, trade);

    // The block is 24 season entries and 24 playoff entries of 56 bytes, 24 trade counters, then
    // ten trades of 20 bytes: 2688 + 24 + 200 = 2912.
    Bytes block(2912);
    // Since 7 is odd, the pattern repeats only after 256 bytes, so a field read from a nearby
    // wrong offset gets a different value.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i * 7 + 1);
    // The padding at the end of every totals entry is written as zero.
    for (int k = 0; k < 48; ++k)
        block[static_cast<size_t>(k) * 56 + 54] = block[static_cast<size_t>(k) * 56 + 55] = 0;
    tFERosterStats stats;
    ReadFERosterStats(block.data(), &stats);
    // The counters follow 48 entries of 56 bytes (2688), the trades start 24 bytes later (2712),
    // and the playoff half starts after 24 entries (1344).
    EXPECT_EQ(stats.timesTraded[0], block[2688]);
    EXPECT_EQ(stats.trades[0].fromTeam, block[2712]);
    EXPECT_EQ(stats.playoff[0].gamesPlayed, block[1344]);
    Bytes blockOut(2912);
    WriteFERosterStats(stats, blockOut.data());
    EXPECT_EQ(blockOut, block);

    // Player and jersey take two bytes each, then come the season and playoff totals of 56 bytes,
    // at 4 and at 60: 4 + 2 * 56 = 116. The player number is 0x0234 = 564.
    Bytes agent(116, 0);
    agent[0] = 0x34; agent[1] = 0x02;  // player 564
    agent[2] = 17;                     // jersey
    agent[4] = 5;                      // season.gamesPlayed
    agent[60] = 6;                     // playoff.gamesPlayed
    tFEFreeAgent fa;
    ReadFEFreeAgent(agent.data(), &fa);
    EXPECT_EQ(fa.player, 564);
    EXPECT_EQ(fa.jersey, 17);
    EXPECT_EQ(fa.season.gamesPlayed, 5);
    EXPECT_EQ(fa.playoff.gamesPlayed, 6);
    Bytes agentOut(116, 0xAA);
    WriteFEFreeAgent(fa, agentOut.data());
    EXPECT_EQ(agentOut, agent);
}

// A league of hand-made teams: uids 100 + n, table index n.
class RostersTest : public DBFilesTest {
protected:
    // The files must be in place before Mount, and the players must exist before the rosters,
    // which are handed a pointer to them. The team lists carry uids, while the rosters built from
    // them hold table indices.
    void Load(const std::vector<tFEPlayer>& list, const std::vector<std::vector<uint16_t>>& teams)
    {
        Put("fe\\players.db", dbtest::PlayersFile(list));
        Put("fe\\rosters.db", dbtest::RostersFile(teams));
        Mount();
        players = std::make_unique<cDBPlayers>("fe\\players.db");
        rosters = std::make_unique<cDBRosters>("fe\\rosters.db", players.get());
    }
    // Two goalies and `skaters` skaters per team, uids counted from 100.
    void LoadTeams(int teamCount, int skaters)
    {
        std::vector<tFEPlayer> list;
        std::vector<std::vector<uint16_t>> teams(static_cast<size_t>(teamCount));
        for (int t = 0; t < teamCount; ++t) {
            for (int k = 0; k < 2 + skaters; ++k) {
                // The uid counts on across teams, so player k of team t has table index t * (2 +
                // skaters) + k. Later tests rely on this to work out what a slot should hold.
                uint16_t uid = static_cast<uint16_t>(100 + list.size());
                // The first two of each team are goalies. Overall and jersey both rise with k, so
                // within a team no two players share a jersey: k = 2 wears 3.
                list.push_back(MakePlayer(uid, k < 2 ? eGOALIE : 1 + k % 3, 40 + k, 1 + k));
                teams[static_cast<size_t>(t)].push_back(uid);
            }
        }
        Load(list, teams);
    }
    // The rosters go first because they were given a pointer to the players, and both go before
    // the base class tears down its own set-up.
    void TearDown() override
    {
        rosters.reset();
        players.reset();
        DBFilesTest::TearDown();
    }

    std::unique_ptr<cDBPlayers> players;
    std::unique_ptr<cDBRosters> rosters;
};

// The record lists wing, goalie, defense, goalie, at table indices 0, 1, 2 and 3. The goalies 1
// and 3 take slots 0 and 1, the skaters 0 and 2 follow from slot 2, each group in record order.
TEST_F(RostersTest, DefaultRostersPutGoaliesFirstAndSkatersFromSlotTwo)
{
    std::vector<tFEPlayer> list = {MakePlayer(100, eWING, 50, 12), MakePlayer(101, eGOALIE, 50, 31),
                                   MakePlayer(102, eDEFENSE, 50, 4), MakePlayer(103, eGOALIE, 50, 35)};
    // Unknown and empty uids are skipped.
    Load(list, {{100, 999, 101, 0xFFFF, 102, 103}});
    ASSERT_EQ(rosters->mDefaultRosterCount, 1);
    EXPECT_EQ(rosters->mDBFile, nullptr);
    tFERoster* r = rosters->GetRoster(0);
    EXPECT_EQ(r->players[0], 1);
    EXPECT_EQ(r->players[1], 3);
    EXPECT_EQ(r->players[2], 0);
    EXPECT_EQ(r->players[3], 2);
    // 0xFFFF marks an empty slot; 0 cannot, because it is the index of the first player in the
    // table.
    EXPECT_EQ(r->players[4], 0xFFFF);
    EXPECT_EQ(r->jerseys[0], 31);
    EXPECT_EQ(r->jerseys[2], 12);
    EXPECT_EQ(r->jerseys[3], 4);
    EXPECT_EQ(rosters->GetPlayerCount(0, eGOALIE_TYPE), 2);
    EXPECT_EQ(rosters->GetPlayerCount(0, ePLAYER_TYPE), 2);
    EXPECT_EQ(rosters->GetPlayerCount(0, eALL_TYPE), 4);
    // The lookup takes a uid and returns a slot: uid 102 has table index 2 and sits in slot 3. A
    // uid that is not on the team gives 0xFFFF.
    EXPECT_EQ(rosters->GetRosterIndex(0, 102), 3u);
    EXPECT_EQ(rosters->GetRosterIndex(0, 999), 0xFFFFu);
    // Every team of the table starts empty, with unused trades.
    EXPECT_EQ(rosters->GetRoster(1)->players[0], 0xFFFF);
    EXPECT_EQ(rosters->GetRosterStats(32)->trades[9].day, 0xFFFF);
}

// Goalies count up from slot 0 and skaters from slot 2 without looking at each other, so the third
// goalie and the first skater are both written to slot 2 and one of them is lost.
TEST_F(RostersTest, AThirdGoalieTakesTheFirstSkaterSlot)
{
    std::vector<tFEPlayer> list = {MakePlayer(100, eGOALIE), MakePlayer(101, eGOALIE), MakePlayer(102, eGOALIE),
                                   MakePlayer(103, eWING)};
    Load(list, {{100, 101, 102, 103}, {100, 101, 103, 102}});
    // The later of the two in the record keeps slot 2.
    EXPECT_EQ(rosters->GetRoster(0)->players[2], 3);
    EXPECT_EQ(rosters->GetRoster(1)->players[2], 2);
}

// Skaters may fill slots 2 to 22, which is 21 of them, while goalies run on from slot 0 to 22.
// What does not fit must not spill into entry 23 or into the next team.
TEST_F(RostersTest, SkatersBeyondTwentyOneAndGoaliesBeyondTheSlotsAreDropped)
{
    std::vector<tFEPlayer> list;
    std::vector<uint16_t> manySkaters, manyGoalies;
    for (int k = 0; k < 25; ++k) {
        list.push_back(MakePlayer(static_cast<uint16_t>(100 + k), eCENTER));
        manySkaters.push_back(static_cast<uint16_t>(100 + k));
    }
    for (int k = 0; k < 30; ++k) {
        list.push_back(MakePlayer(static_cast<uint16_t>(200 + k), eGOALIE));
        manyGoalies.push_back(static_cast<uint16_t>(200 + k));
    }
    Load(list, {manySkaters, manyGoalies, {100}});
    tFERoster* r = rosters->GetRoster(0);
    EXPECT_EQ(r->players[2], 0);
    // Skaters 0 to 20 fill slots 2 to 22, so the last one kept is index 20 and the four after it
    // are dropped.
    EXPECT_EQ(r->players[22], 20);
    EXPECT_EQ(r->players[23], 0);  // the spare entry is never written
    r = rosters->GetRoster(1);
    // The goalies start at table index 25, after the 25 skaters, so slot 22 holds 25 + 22 = 47.
    EXPECT_EQ(r->players[22], 25 + 22);
    EXPECT_EQ(r->players[23], 0);
    // The third team still loads normally after two overfull ones: its lone skater is in slot 2
    // and the goalie slots are empty.
    EXPECT_EQ(rosters->GetRoster(2)->players[0], 0xFFFF);
    EXPECT_EQ(rosters->GetRoster(2)->players[2], 0);
}

// AddPlayer takes a table index and finds the slot by position. Unlike the loading of the file, it
// refuses a third goalie instead of letting him into the skater slots.
TEST_F(RostersTest, AddPlayerKeepsToTheSlotConvention)
{
    LoadTeams(1, 0);
    tFEPlayer goalie = MakePlayer(1, eGOALIE, 50, 33);
    tFEPlayer skater = MakePlayer(2, eWING, 50, 19);
    int g = players->CreatePlayer(&goalie, false);
    int s = players->CreatePlayer(&skater, false);
    // Custom rosters follow the default ones in the same numbering, so the first has the number of
    // default rosters as its index.
    unsigned custom = static_cast<unsigned>(rosters->mDefaultRosterCount);
    // 0x80000000 is the success code of these calls. Null arguments ask for an empty roster.
    ASSERT_EQ(rosters->CreateRoster(nullptr, nullptr), static_cast<int>(0x80000000u));
    EXPECT_EQ(rosters->AddPlayer(custom, static_cast<unsigned>(g)), static_cast<int>(0x80000000u));
    EXPECT_EQ(rosters->AddPlayer(custom, static_cast<unsigned>(g)), static_cast<int>(0x80000000u));
    // Both goalie slots are taken, and the 21 free skater slots are not offered. The same goalie
    // went in twice before this, so duplicates are not refused.
    EXPECT_EQ(rosters->AddPlayer(custom, static_cast<unsigned>(g)), static_cast<int>(0x80000004u));
    for (int k = 0; k < 21; ++k)
        ASSERT_EQ(rosters->AddPlayer(custom, static_cast<unsigned>(s)), static_cast<int>(0x80000000u));
    // Slots 2 to 22 are now full, and entry 23 is not used as a further slot.
    EXPECT_EQ(rosters->AddPlayer(custom, static_cast<unsigned>(s)), static_cast<int>(0x80000004u));
    tFERoster* r = rosters->GetRoster(custom);
    EXPECT_EQ(r->players[1], g);
    EXPECT_EQ(r->jerseys[1], 33);
    EXPECT_EQ(r->players[22], s);
    EXPECT_EQ(r->jerseys[22], 19);
    // The empty marker is refused with the same code as a full roster, so a caller cannot tell the
    // two apart by the result.
    EXPECT_EQ(rosters->AddPlayer(custom, 0xFFFF), static_cast<int>(0x80000004u));
}

// The result is a slot, 0 or 1, not a player. The first two teams have the same goalies in
// opposite order and so give opposite answers.
TEST_F(RostersTest, BestGoalieIsTheSlotOfTheHigherOverall)
{
    std::vector<tFEPlayer> list = {MakePlayer(100, eGOALIE, 50), MakePlayer(101, eGOALIE, 60),
                                   MakePlayer(102, eGOALIE, 60)};
    Load(list, {{100, 101}, {101, 100}, {101, 102}, {100}, {}});
    EXPECT_EQ(rosters->GetBestGoalie(0), 1);
    EXPECT_EQ(rosters->GetBestGoalie(1), 0);
    EXPECT_EQ(rosters->GetBestGoalie(2), 0);  // equal: slot 0
    EXPECT_EQ(rosters->GetBestGoalie(3), 0);  // slot 1 empty
    // Writing the slot directly is the way to get a goalie in slot 1 with slot 0 empty, as loading
    // fills slot 0 first. Index 0 is the goalie with uid 100.
    rosters->GetRoster(4)->players[1] = 0;
    EXPECT_EQ(rosters->GetBestGoalie(4), 1);  // slot 0 empty
}

// When two players wear one number, the lower overall gives way and takes the next free number in
// steps of two. The teams cover the search upwards, the search downwards and a tie.
TEST_F(RostersTest, JerseyConflictsRenumberTheWeakerPlayer)
{
    std::vector<tFEPlayer> list = {MakePlayer(100, eWING, 70, 50), MakePlayer(101, eWING, 60, 50),
                                   MakePlayer(102, eWING, 60, 52), MakePlayer(103, eWING, 50, 60),
                                   MakePlayer(104, eWING, 70, 60), MakePlayer(105, eWING, 55, 58),
                                   MakePlayer(106, eWING, 55, 7), MakePlayer(107, eWING, 55, 7)};
    Load(list, {{100, 101, 102}, {103, 104, 105}, {106, 107}});
    rosters->UpdateJerseyNumber(0);
    // 50 is kept by the stronger; 52 is worn, so the weaker goes on to 54.
    EXPECT_EQ(rosters->GetRoster(0)->jerseys[2], 50);
    EXPECT_EQ(rosters->GetRoster(0)->jerseys[3], 54);
    EXPECT_EQ(rosters->GetRoster(0)->jerseys[4], 52);
    rosters->UpdateJerseyNumber(1);
    // The first player (50) is weaker than the second (70), so being in the earlier slot does not
    // protect him. From 60 the search goes down: 58 belongs to the third player, 56 is free.
    EXPECT_EQ(rosters->GetRoster(1)->jerseys[2], 56);  // 58 is worn
    EXPECT_EQ(rosters->GetRoster(1)->jerseys[3], 60);
    rosters->UpdateJerseyNumber(2);
    // Equal overalls: the later slot changes.
    EXPECT_EQ(rosters->GetRoster(2)->jerseys[2], 7);
    EXPECT_EQ(rosters->GetRoster(2)->jerseys[3], 9);
    // After the update team 0 wears 50, 54 and 52, so from 50 both 52 and 54 are passed over.
    EXPECT_EQ(rosters->PickNewJerseyNumber(0, 50), 56);
    EXPECT_EQ(rosters->PickNewJerseyNumber(0, 99), 97);
    // Below 51 the search goes up, from 51 on it goes down.
    const struct {
        unsigned char from, next;
    } steps[] = {{49, 51}, {50, 52}, {51, 49}, {52, 50}};
    for (const auto& s : steps)
        EXPECT_EQ(rosters->PickNewJerseyNumber(2, s.from), s.next) << int(s.from);
    // Numbers wrap round the byte.
    EXPECT_EQ(rosters->PickNewJerseyNumber(2, 1), 3);
    // Slot 5 has no player, as the team's two sit in slots 2 and 3, yet its number counts as worn:
    // the search goes by the jersey entries and not by the players.
    rosters->GetRoster(2)->jerseys[5] = 3;
    EXPECT_EQ(rosters->PickNewJerseyNumber(2, 1), 5);
}

// One team and one match for the statistics tests. The four players cover a dressed goalie, a
// dressed skater, a roster player who is not dressed (102) and a dressed player who is not on the
// roster (103).
class RosterStatsTest : public RostersTest {
protected:
    void SetUp() override
    {
        RostersTest::SetUp();
        std::vector<tFEPlayer> list = {MakePlayer(100, eGOALIE), MakePlayer(101, eCENTER), MakePlayer(102, eWING),
                                       MakePlayer(103, eDEFENSE)};
        Load(list, {{100, 101, 102}});
        // Load puts no file of this name in place; the line-up the tests need is filled in by hand
        // below.
        lineups = std::make_unique<cDBLineups>("fe\\no_lineups.db");
        tFELineup* l = lineups->GetLineup(0);
        // The line-up names players by uid, while the roster slots hold table indices; mixing the
        // two would match the wrong players.
        l->goalie = 100;
        l->forwards[0].skaters[0] = 101;
        l->defense[2].skaters[1] = 103;
        std::memset(stats, 0, sizeof stats);
        // stats[i] belongs to match[i]. Entries without a player are null, and the updates have to
        // pass over them.
        for (int i = 0; i < 4; ++i)
            match[i] = players->GetPlayer(i);
        for (int i = 4; i < 23; ++i)
            match[i] = nullptr;
        stats[0].timeOnIce = 1.0f;
        stats[0].u.g.goalsAgainst = 3;
        stats[0].u.g.wins = 1;
        stats[1].timeOnIce = 0.5f;
        stats[1].goals = 2;
        stats[1].steals = 4;
        stats[1].u.p.plusMinus = -2;
        stats[2].goals = 1;
        // Player 103 is in the line-up but in no roster slot, so his five goals have no slot of
        // their own to go to.
        stats[3].goals = 5;
        stats[3].u.p.faceoffsWon = 3;
    }
    // The line-ups are released before the base class frees the rosters and players and takes down
    // the files.
    void TearDown() override
    {
        lineups.reset();
        RostersTest::TearDown();
    }
    std::unique_ptr<cDBLineups> lineups;
    tPlayerGameStats stats[23];
    tFEPlayer* match[23];
};

// The same match is added twice, so each expected total is double the match figure, such as 3 + 3
// = 6 goals against. This tells adding from overwriting.
TEST_F(RosterStatsTest, SeasonTotalsAddTheDressedPlayersFigures)
{
    rosters->UpdatePlayerSeasonStats(0, stats, match);
    rosters->UpdatePlayerSeasonStats(0, stats, match);
    tFERosterStats* s = rosters->GetRosterStats(0);
    EXPECT_EQ(s->season[0].gamesPlayed, 2);
    EXPECT_EQ(s->season[0].u.g.goalsAgainst, 6);
    EXPECT_EQ(s->season[0].u.g.wins, 2);
    EXPECT_EQ(s->season[0].secondsPlayed, 2.0f);
    // The totals are kept by roster slot, not by place in the match: the center is match entry 1
    // but sits in slot 2.
    EXPECT_EQ(s->season[2].goals, 4);
    EXPECT_EQ(s->season[2].steals, 8);
    EXPECT_EQ(s->season[2].u.p.plusMinus, -4);
    // Not in the line-up: nothing.
    EXPECT_EQ(s->season[3].gamesPlayed, 0);
    // Dressed but off the roster: the spare 24th entry.
    EXPECT_EQ(s->season[23].goals, 10);
    EXPECT_EQ(s->season[23].u.p.faceoffsWon, 6);
    EXPECT_EQ(s->playoff[2].gamesPlayed, 0);
}

// The goalie is in the line-up, but zero ice time means he did not play, so not even a game is
// counted for him.
TEST_F(RosterStatsTest, AGoalieWithoutIceTimeCountsNothingAndSumsWrap)
{
    stats[0].timeOnIce = 0.0f;
    stats[1].goals = 200;
    rosters->UpdatePlayerPlayoffStats(0, stats, match);
    rosters->UpdatePlayerPlayoffStats(0, stats, match);
    tFERosterStats* s = rosters->GetRosterStats(0);
    EXPECT_EQ(s->playoff[0].gamesPlayed, 0);
    // The goals total is a single byte: 200 + 200 = 400, and 400 - 256 = 144 is what remains.
    EXPECT_EQ(s->playoff[2].goals, static_cast<uint8_t>(400));
    // Playoff figures must leave the season half alone, just as the season test checks the
    // opposite.
    EXPECT_EQ(s->season[2].gamesPlayed, 0);
}

// A player with 99 games still gets his 100th, goals included. From then on his whole entry stands
// still: the second call adds neither the game nor the two goals.
TEST_F(RosterStatsTest, FranchiseTotalsStopAtAHundredGames)
{
    tFERosterStats* s = rosters->GetRosterStats(0);
    s->season[2].gamesPlayed = 99;
    rosters->UpdatePlayerFranchiseStats(0, stats, match);
    EXPECT_EQ(s->season[2].gamesPlayed, 100);
    EXPECT_EQ(s->season[2].goals, 2);
    rosters->UpdatePlayerFranchiseStats(0, stats, match);
    EXPECT_EQ(s->season[2].gamesPlayed, 100);
    EXPECT_EQ(s->season[2].goals, 2);
}

// Index 0 is on a roster and so is not free. Indices 1 and 3 are listed; index 2, with uid 2105,
// is on no roster either but is left out, so being unsigned is not enough.
TEST_F(RostersTest, FreeAgentsAreTheUnsignedLeaguePlayers)
{
    std::vector<tFEPlayer> list = {MakePlayer(100, eGOALIE, 50, 1), MakePlayer(101, eWING, 50, 8),
                                   MakePlayer(2105, eWING, 50, 9), MakePlayer(3232, eDEFENSE, 50, 44)};
    Load(list, {{100}});
    // A marker in the old list: building a new list first copies the old one to the backup, where
    // 77 must turn up.
    rosters->mFreeAgentDB[0].player = 77;
    rosters->BuildFreeAgentList();
    ASSERT_EQ(rosters->mFreeAgentCount, 2);
    EXPECT_EQ(rosters->mFreeAgentDB[0].player, 1);
    EXPECT_EQ(rosters->mFreeAgentDB[0].jersey, 8);
    EXPECT_EQ(rosters->mFreeAgentDB[1].player, 3);
    // The list is closed by an empty entry after the last agent.
    EXPECT_EQ(rosters->mFreeAgentDB[2].player, 0xFFFF);
    EXPECT_EQ(rosters->mBackupFreeAgentDB[0].player, 77);

    // Signing swaps the roster slot with the entry, statistics included.
    rosters->GetRosterStats(0)->season[0].goals = 4;
    rosters->mFreeAgentDB[1].season.goals = 9;
    // Entry 1, player 3, goes to slot 0 of team 0, and the goalie who sat there takes over the
    // entry with his jersey 1 and his 4 goals. The position is not looked at: a defenseman lands
    // in a goalie slot.
    rosters->SignFreeAgents(0, 0, 1);
    EXPECT_EQ(rosters->GetRoster(0)->players[0], 3);
    EXPECT_EQ(rosters->GetRoster(0)->jerseys[0], 44);
    EXPECT_EQ(rosters->GetRosterStats(0)->season[0].goals, 9);
    EXPECT_EQ(rosters->mFreeAgentDB[1].player, 0);
    EXPECT_EQ(rosters->mFreeAgentDB[1].jersey, 1);
    EXPECT_EQ(rosters->mFreeAgentDB[1].season.goals, 4);

    // The backup predates both the build and the signing, so restoring undoes the two together for
    // the free agent list.
    rosters->RestoreFreeAgent();
    EXPECT_EQ(rosters->mFreeAgentDB[0].player, 77);
}

TEST_F(RostersTest, AtMostTwentyCreatedFreeAgents)
{
    LoadTeams(1, 2);
    // The same player is added each time, so the limit counts entries and duplicates are allowed.
    // The result is 1 for an added entry and 0 when the list is full.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(rosters->AddFreeAgent(2), 1);
    EXPECT_EQ(rosters->AddFreeAgent(2), 0);
    EXPECT_EQ(rosters->mFreeAgentCount, 20);
    EXPECT_EQ(rosters->mFreeAgentDB[19].player, 2);

    tFEFreeAgent list[2] = {};
    list[0].player = 3;
    list[1].player = 1;
    // Setting a list replaces the old one and shortens the count from 20 to 2, but the old list is
    // kept in the backup first.
    rosters->SetFreeAgent(list, 2);
    EXPECT_EQ(rosters->mFreeAgentCount, 2);
    EXPECT_EQ(rosters->mFreeAgentDB[1].player, 1);
    EXPECT_EQ(rosters->mBackupFreeAgentDB[19].player, 2);
}

// Default teams come first, then a fixed run of 16 custom rosters, then the season's own. Deleting
// one moves the later ones of its run down, so an index held by a caller may mean another roster
// afterwards.
TEST_F(RostersTest, CustomRostersMoveDownWhenOneIsDeleted)
{
    LoadTeams(2, 1);
    unsigned first = 2;
    tFEPlayer p = MakePlayer(1, eWING);
    int created = players->CreatePlayer(&p, false);
    tFERoster r;
    // All bytes 0xFF make each player entry 0xFFFF, the empty marker.
    std::memset(&r, 0xFF, sizeof r);
    tFERosterStats st;
    std::memset(&st, 0, sizeof st);
    r.players[2] = static_cast<uint16_t>(created);
    r.players[3] = 0;  // a default player stays in the table
    ASSERT_EQ(rosters->CreateRoster(&r, &st), static_cast<int>(0x80000000u));
    // The same struct is reused for the second roster, so CreateRoster has to have copied the
    // first one; otherwise the created player would no longer be found when roster 0 is deleted.
    r.players[2] = 1;
    st.season[0].goals = 8;
    ASSERT_EQ(rosters->CreateRoster(&r, &st), static_cast<int>(0x80000000u));
    // Two exist already, so 14 more fill the 16 places, and the next call is refused with
    // 0x80000003.
    for (int i = 2; i < 16; ++i)
        ASSERT_EQ(rosters->CreateRoster(nullptr, nullptr), static_cast<int>(0x80000000u));
    EXPECT_EQ(rosters->CreateRoster(nullptr, nullptr), static_cast<int>(0x80000003u));

    // Deleting a roster also removes its created players from the player table. Custom roster 1,
    // marked by player 1 and 8 goals, then moves into place 0.
    rosters->DeleteRoster(0);
    EXPECT_EQ(players->GetPlayer(created), nullptr);
    EXPECT_NE(players->GetPlayer(0), nullptr);
    EXPECT_EQ(rosters->mCustomRosterCount, 15);
    EXPECT_EQ(rosters->GetRoster(first)->players[2], 1);
    EXPECT_EQ(rosters->GetRosterStats(first)->season[0].goals, 8);
    // With 15 rosters left, the sixteenth place must be cleared, or it would still hold a second
    // copy of the roster that moved down from it.
    tFERoster* freed = rosters->GetRoster(first + 15);
    EXPECT_EQ(freed->players[0], 0xFFFF);
    EXPECT_EQ(freed->jerseys[0], 0);
    EXPECT_EQ(rosters->GetRosterStats(first + 15)->trades[0].fromTeam, 0xFF);

    ASSERT_EQ(rosters->CreateSeasonRoster(&r, &st), static_cast<int>(0x80000000u));
    ASSERT_EQ(rosters->CreateSeasonRoster(nullptr, nullptr), static_cast<int>(0x80000000u));
    // The season rosters start at first + 16 although only 15 custom ones remain, so their place
    // does not shift with the custom count.
    EXPECT_EQ(rosters->GetRoster(first + 16)->players[2], 1);
    rosters->DeleteSeasonRoster(0);
    EXPECT_EQ(rosters->mSeasonCustomRosterCount, 1);
    EXPECT_EQ(rosters->GetRoster(first + 17)->players[2], 0xFFFF);
    EXPECT_NE(players->GetPlayer(1), nullptr);
}

// Backup, clearing and reload each cover a different range of teams; the indices on both sides of
// a limit show where it lies. With five players a team, slot k of team t holds index t * 5 + k.
TEST_F(RostersTest, BackupRestoreAndReloadOfTheLeague)
{
    LoadTeams(40, 3);
    rosters->BackupRoster();
    rosters->GetRoster(5)->players[2] = 0xFFFF;
    rosters->GetRoster(36)->players[2] = 0xFFFF;
    rosters->GetRoster(38)->players[2] = 7;
    rosters->RestoreRoster();
    // Slot 2 of team 5 is back to 5 * 5 + 2 = 27.
    EXPECT_EQ(rosters->GetRoster(5)->players[2], 5 * 5 + 2);
    EXPECT_EQ(rosters->GetRoster(36)->players[2], 36 * 5 + 2);
    // Team 38 is a default team too, but it lies outside the backup, so the change made after it
    // survives the restore.
    EXPECT_EQ(rosters->GetRoster(38)->players[2], 7);

    rosters->GetRosterStats(3)->season[1].goals = 5;
    rosters->ClearStats();
    EXPECT_EQ(rosters->GetRosterStats(3)->season[1].goals, 0);

    rosters->ClearRoster();
    // Clearing empties team 29 but not team 30, whose first goalie is still index 150.
    EXPECT_EQ(rosters->GetRoster(29)->players[0], 0xFFFF);
    EXPECT_EQ(rosters->GetRoster(30)->players[0], 30 * 5);  // defaults past the league stay

    rosters->GetRoster(31)->players[0] = 0xFFFF;
    // The reload reads the teams from the file again, so it brings back the cleared league teams
    // as well as team 31, emptied by hand just above.
    rosters->ReloadDatabase();
    EXPECT_EQ(rosters->GetRoster(0)->players[4], 4);
    EXPECT_EQ(rosters->GetRoster(31)->players[0], 31 * 5);
    EXPECT_EQ(rosters->GetRoster(31)->jerseys[2], 3);
    EXPECT_EQ(rosters->mDBFile, nullptr);
}

TEST_F(RostersTest, LoadingRatesThePlayersAndForcesSpecialHeads)
{
    // Team 97 is the highest tested, so 98 teams are needed.
    LoadTeams(98, 1);
    // Team 86 is the control: right beside team 87, it must keep a head of 255 while 87, 92 and 97
    // get fixed ones. The player looked at is the team's only skater, in slot 2.
    for (int team : {86, 87, 92, 97}) {
        tFEPlayer* p = players->GetPlayer(rosters->GetRoster(static_cast<unsigned>(team))->players[2]);
        ASSERT_NE(p, nullptr);
        int expected = team == 87 ? 11 : team == 92 ? 15 : team == 97 ? 20 : 255;
        EXPECT_EQ(p->headID, expected) << team;
    }
}

}  // namespace
