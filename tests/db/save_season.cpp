// The season and tournament images: saved from a running season or bracket,
// then loaded after the mode has ended, they give back the league as the
// mode left it, by player uid rather than by table index. Images with a
// correct checksum but impossible counts or indexes are refused untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "tests/db/save_support.h"

namespace {

using savetest::Zeroed;

// The tests share one path: change the league as a running mode would, take snapshots, save an
// image, end the mode, load the image and compare. Snapshots name players by uid, because a load
// may put the same player under another table index.
class SaveSeasonTest : public savetest::SaveTest {
protected:
    cDBPlayers* P() { return manager->mDBPlayers; }
    cDBRosters* R() { return manager->mDBRosters; }

    // An empty roster slot holds DB_EMPTY_UID where an index would stand. It passes through as it
    // is, so empty slots compare equal without a player lookup.
    unsigned Uid(unsigned index) { return index == DB_EMPTY_UID ? DB_EMPTY_UID : P()->GetPlayerID(static_cast<int>(index)); }

    // A season's league by uids: everything the season image carries of the
    // tables, comparable across loads that put players in other slots.
    std::vector<uint32_t> League(const uint32_t* teams, int count)
    {
        // The result is one flat list in a fixed order, so two calls compare only when given the
        // same teams in the same order. The entries of teams are table indexes, not uids.
        std::vector<uint32_t> v;
        for (int n = 0; n < count; ++n) {
            unsigned t = teams[n];
            const tFERoster& r = *R()->GetRoster(t);
            for (uint16_t p : r.players)
                v.push_back(Uid(p));
            v.insert(v.end(), r.jerseys, r.jerseys + FE_ROSTER_ENTRIES);
            v.push_back(r.captainIndex);
            const tFERosterStats& s = *R()->GetRosterStats(t);
            // Goals stand for the whole season record here; a change to another statistic does not
            // show in this list.
            for (const tPlayerTotalStats& ps : s.season)
                v.push_back(ps.goals);
            for (const tFETradeSummary& tr : s.trades) {
                // A fromTeam of 0xFF marks an unused trade. Its player entries are filler rather
                // than table indexes, so they go in raw instead of through Uid.
                v.push_back(tr.fromTeam);
                for (uint16_t p : tr.fromPlayers)
                    v.push_back(tr.fromTeam == 0xFF ? p : Uid(p));
            }
            const tFELineup& l = *manager->mDBLineups->GetLineup(t);
            // Lineup values go in as plain numbers, not as uids, so a load must give back exactly
            // the number that was saved.
            v.push_back(l.goalie);
            v.push_back(l.forwards[0].skaters[0]);
        }
        return v;
    }

    std::vector<uint32_t> FreeAgents()
    {
        // The braces make a vector with one element, the count; parentheses would make that many
        // zeros. The agents follow in table order, so a changed order also counts as a difference.
        std::vector<uint32_t> v{static_cast<uint32_t>(R()->mFreeAgentCount)};
        for (int i = 0; i < R()->mFreeAgentCount; ++i)
            v.push_back(Uid(R()->mFreeAgentDB[i].player));
        return v;
    }

    std::vector<std::string> SeasonCreated()
    {
        // Each entry reads like Rookie#uid. A slot with no player gives a question mark, so a lost
        // player shows as a mismatch instead of a null dereference.
        std::vector<std::string> v;
        for (int i = 0; i < P()->mSeasonCreatedPlayerCount; ++i) {
            tFEPlayer* p = P()->GetSeasonCreatedPlayer(i);
            v.push_back(p ? std::string(p->lastName) + "#" + std::to_string(p->uid) : "?");
        }
        return v;
    }

    // What a running season has done to the league: a season copy of a
    // player on a roster, a player created inside the season signed as a
    // free agent, a trade, and a team created for the season.
    void PlayASeason()
    {
        // The backup has to come before the first table change, since EndSeason goes back to
        // whatever was backed up here.
        manager->BackupMode();  // as the season's constructor does
        modes.season = true;
        // Conferences run backwards and divisions forwards, so mixing the two up shows in the
        // comparison. For n = 17, conferences[1][2] is 12 and divisions[3][2] is 17.
        for (int n = 0; n < 30; ++n) {
            modes.seasonState.teams[n] = static_cast<uint32_t>(n);
            modes.seasonState.teamStats[n].wins = static_cast<uint8_t>(n);
            modes.seasonState.conferences[n / 15][n % 15] = static_cast<uint32_t>(29 - n);
            modes.seasonState.divisions[n / 5][n % 5] = static_cast<uint32_t>(n);
        }
        modes.seasonState.userTeams = 0x5;
        modes.seasonState.playoffLength = 5;
        modes.seasonState.tradeDeadline = 1;
        modes.seasonState.tradeLogic = 1;

        tFERoster* r2 = R()->GetRoster(2);
        tFEPlayer copy = *P()->GetPlayer(r2->players[5]);
        // The changed speed marks the copy, so the round trip can check that the season's version
        // of the player came back.
        copy.speed[0] = 99;
        int copyIndex = P()->CreateSeasonPlayer(&copy);
        ASSERT_GE(copyIndex, 0);
        // Rosters hold 16-bit table indexes, not uids. This is the kind of reference a load has to
        // renumber when the copy lands in another slot.
        r2->players[5] = static_cast<uint16_t>(copyIndex);
        copyUid = copy.uid;

        tFEPlayer made = NewPlayer(eWING, 66, "Rookie");
        // This is a different call from CreateSeasonPlayer: that one is used here for copies of
        // league players, this one for a player who is new in the season.
        int madeIndex = P()->SeasonCreatePlayer(&made);
        ASSERT_GE(madeIndex, 0);
        createdUid = made.uid;
        // Both counts are emptied so that the three agents added below make up the whole list,
        // with the season copy at entry 0, where the round trip looks for it.
        R()->mFreeAgentCount = 0;
        R()->mCreatedFreeAgentCount = 0;
        // A season copy heads the free agents: its table slot may differ
        // when the season is loaded again.
        tFEPlayer agent = *P()->GetPlayer(R()->GetRoster(7)->players[9]);
        int agentIndex = P()->CreateSeasonPlayer(&agent);
        ASSERT_GE(agentIndex, 0);
        agentUid = agent.uid;
        agentIndexAtSave = static_cast<unsigned>(agentIndex);
        R()->AddFreeAgent(static_cast<unsigned>(agentIndex));
        R()->AddFreeAgent(static_cast<unsigned>(madeIndex));
        R()->AddFreeAgent(R()->GetRoster(8)->players[10]);

        tFERosterStats* s3 = R()->GetRosterStats(3);
        // With fromTeam set to 3 instead of 0xFF, League treats the trade as real and turns its
        // players into uids, so their indexes must still lead to the same players after a load.
        s3->trades[0].fromTeam = 3;
        s3->trades[0].toTeam = 4;
        s3->trades[0].fromPlayers[0] = R()->GetRoster(3)->players[4];
        s3->trades[0].count = 1;
        s3->season[6].goals = 17;
        manager->mDBLineups->GetLineup(3)->goalie = 0x1234;

        tFETeam t = *manager->mDBTeams->GetTeam(1);
        std::strcpy(t.name, "Seasoners");
        tFERoster roster = *R()->GetRoster(1);
        auto stats = Zeroed<tFERosterStats>();
        // Filling with 0xFF gives each trade a fromTeam of 0xFF, the unused mark. Left at zero,
        // the entries would name team 0.
        std::memset(stats->trades, 0xFF, sizeof stats->trades);
        tFELineup lineup = *manager->mDBLineups->GetLineup(1);
        manager->mDBTeams->LoadSeasonTeam(&t, &roster, stats.get(), &lineup);

        tFEImpactPlayer* ip = manager->mDBGame->GetTeamImpactPlayer();
        ip[4].uid[0] = 0x77;
        ip[4].impactPlayerCount = 1;
        ip[4].rosterIndex[0] = 3;
        // With two games, indexes 0 and 1 are in use, and the values below go into the last one.
        // The refusal test relies on this count when it sets the next game to 3.
        manager->mDBSchedule->mData.mDefaultGamesCount = 2;
        manager->mDBSchedule->mData.mGamesDB[1].homeTeam = 12;
        manager->mDBSchedule->mData.mGamesDB[1].homeScore = 4;
    }

    // The season ends: the backups come back and the season's players and
    // teams go.
    void EndSeason()
    {
        modes.season = false;
        modes.bracket = false;
        modes.seasonState = {};
        modes.bracketState = {};
        // This returns to the league that was backed up before the mode changed it, so it needs a
        // BackupMode call from the test, PlayASeason or the load.
        manager->RestoreMode();
        // Impact players and the schedule are cleared by hand, so whatever is found in them after
        // a load came from the image.
        std::memset(manager->mDBGame->GetTeamImpactPlayer(), 0, sizeof(tFEImpactPlayer) * 75);
        std::memset(static_cast<void*>(&manager->mDBSchedule->mData), 0, sizeof(tScheduleData));
    }

    std::vector<uint8_t> SaveSeason(const char* name)
    {
        // The buffer has exactly the size that loading expects. The check below is an EXPECT
        // because gtest's ASSERT macros need a function returning void; after a failed save the
        // caller still gets the buffer.
        std::vector<uint8_t> b(FE_SEASON_FILE_SIZE);
        EXPECT_TRUE(manager->GetSaveImage(eSEASON_FILE, b.data(), FE_SEASON_FILE_SIZE, name, false));
        return b;
    }

    // Team n at entry n, for passing the whole league to League. It has no initial value, so a
    // test fills it before use.
    uint32_t identity[30];
    uint16_t copyUid = 0, createdUid = 0, agentUid = 0;
    unsigned agentIndexAtSave = 0;
};

// The season is loaded into a league whose spare player slots have been taken meanwhile, which
// forces the load to renumber players rather than restore raw indexes.
TEST_F(SaveSeasonTest, SeasonRoundTripGivesTheLeagueBack)
{
    for (int n = 0; n < 30; ++n)
        identity[n] = static_cast<uint32_t>(n);
    PlayASeason();
    // The snapshots must be taken before EndSeason, which wipes everything they describe.
    std::vector<uint32_t> league = League(identity, 30);
    std::vector<uint32_t> agents = FreeAgents();
    std::vector<std::string> created = SeasonCreated();
    tSeasonSaveState state = modes.seasonState;
    std::vector<uint8_t> saved = SaveSeason("Season one");
    ASSERT_TRUE(manager->VerifyCheckSum(saved.data(), eSEASON_FILE));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&saved[4])), "Season one");

    EndSeason();
    // The league has to differ once the season is over; otherwise the comparison after the load
    // would pass even if the load did nothing.
    ASSERT_NE(League(identity, 30), league);
    ASSERT_EQ(manager->mDBTeams->mSeasonCustomTeamCount, 0u);
    // Starting from no backup, the 1 expected after the load shows that loading took its own. It
    // comes from PutSeason, which calls BackupMode when no season is running.
    ASSERT_EQ(manager->mBackup, 0u);
    // Someone else takes the first spare slot, so the season's players land
    // elsewhere this time.
    for (const char* name : {"Other", "Another"}) {
        tFEPlayer other = NewPlayer(eWING, 50, name);
        ASSERT_GE(P()->CreatePlayer(&other, false), 0);
    }

    ASSERT_TRUE(manager->SetSaveImage(eSEASON_FILE, saved.data(), FE_SEASON_FILE_SIZE));
    EXPECT_TRUE(modes.season);
    EXPECT_FALSE(modes.bracket);
    EXPECT_EQ(manager->mBackup, 1u);
    // The whole struct is compared byte for byte, so a field that PlayASeason sets but the image
    // does not carry fails here.
    EXPECT_EQ(std::memcmp(&modes.seasonState, &state, sizeof state), 0);
    // Loading a season recalculates the team attributes once; the playoffs-only load below expects
    // no such call.
    EXPECT_EQ(modes.calcCalls, 1);
    EXPECT_EQ(League(identity, 30), league);
    EXPECT_EQ(FreeAgents(), agents);
    EXPECT_EQ(SeasonCreated(), created);
    EXPECT_EQ(P()->GetPlayer(static_cast<int>(P()->GetPlayerIndex(copyUid)))->speed[0], 99);
    // Free agent 0 is the same player under a new table index.
    EXPECT_EQ(Uid(R()->mFreeAgentDB[0].player), agentUid);
    // A changed index proves that the two extra players did move the copy. Had it stayed the same,
    // the uid check above would also pass with raw, untranslated indexes.
    EXPECT_NE(R()->mFreeAgentDB[0].player, agentIndexAtSave);
    ASSERT_EQ(manager->mDBTeams->mSeasonCustomTeamCount, 1u);
    EXPECT_STREQ(manager->mDBTeams->GetTeam(static_cast<int>(D() + DB_CUSTOM_TEAMS))->name, "Seasoners");
    EXPECT_EQ(manager->mDBGame->GetTeamImpactPlayer()[4].uid[0], 0x77);
    EXPECT_EQ(manager->mDBSchedule->mData.mGamesDB[1].homeScore, 4u);

    // Saved again, the loaded season gives the same image.
    modes.season = true;
    // The image must match byte for byte although the players now sit in other table slots, so
    // what is written may not depend on where a player happens to be.
    EXPECT_EQ(SaveSeason("Season one"), saved);
}

// A bracket without a season is also saved as a season file, marked playoffOnly. Loading it must
// create the bracket through PutBracket and leave the season off.
TEST_F(SaveSeasonTest, PlayoffsOnlyMakeABracketAndNoSeason)
{
    modes.bracket = true;
    modes.bracketType = eTourney_PLAYOFF;
    // Setting modes.bracket directly bypasses PutBracket, which would have taken the backup, so
    // the test takes it itself.
    manager->BackupMode();
    // Teams run from 29 down to 14, so the matchup below, 29 against 14, pairs the first and last
    // bracket slots. Conferences hold slots 0 to 15, not team indexes.
    for (int n = 0; n < 16; ++n) {
        modes.bracketState.teams[n] = static_cast<uint32_t>(29 - n);
        modes.bracketState.teamStats[n].goals = static_cast<uint16_t>(n * 2);
        modes.bracketState.conferences[n / 8][n % 8] = static_cast<uint32_t>(n);
    }
    // Bits 0 and 15 are the two ends of a 16-bit mask, so losing either end shows.
    modes.bracketState.userTeams = 0x8001;
    modes.bracketState.matchups[3].matchupSet = 1;
    modes.bracketState.matchups[3].games[0].homeTeam = 29;
    modes.bracketState.matchups[3].games[0].awayTeam = 14;
    modes.bracketState.bestOfGamesCount = 7;
    modes.bracketState.currentRound = 1;
    // Team 29 is in the bracket, and swapping two of its players makes its roster differ from the
    // one EndSeason restores. Without the swap, a load that skipped rosters would still pass.
    std::swap(R()->GetRoster(29)->players[3], R()->GetRoster(29)->players[4]);
    std::vector<uint32_t> league = League(modes.bracketState.teams, 16);
    tBracketSaveState state = modes.bracketState;
    std::vector<uint8_t> saved = SaveSeason("Cup run");
    tFESeasonFile* f = new tFESeasonFile;
    ReadSeasonFile(saved.data(), f);
    // The image is unpacked to check the stored fields themselves: seasonOver is 1 here although
    // no season was running.
    EXPECT_EQ(f->playoffOnly, 1);
    EXPECT_EQ(f->seasonOver, 1);
    EXPECT_EQ(f->userTeams, 0x8001u);
    delete f;

    EndSeason();
    ASSERT_TRUE(manager->SetSaveImage(eSEASON_FILE, saved.data(), FE_SEASON_FILE_SIZE));
    EXPECT_FALSE(modes.season);
    ASSERT_TRUE(modes.bracket);
    EXPECT_EQ(modes.bracketType, eTourney_PLAYOFF);
    // PutBracket in the fake sets this to 7 when it makes a new bracket, so the value shows that
    // the load created one rather than finding one already there.
    EXPECT_EQ(modes.createdSeries, 7u);
    EXPECT_EQ(std::memcmp(&modes.bracketState, &state, sizeof state), 0);
    EXPECT_EQ(League(modes.bracketState.teams, 16), league);
    EXPECT_EQ(modes.calcCalls, 0);
}

TEST_F(SaveSeasonTest, WithoutSeasonOrBracketTheImageIsLeftAlone)
{
    auto f = Zeroed<tFESeasonFile>();
    // The nonzero marker shows that the struct was not written at all; a zero could not be told
    // from a struct that had been cleared.
    f->userTeams = 0xABCD;
    manager->GetSeasonData(f.get(), const_cast<char*>("x"));
    EXPECT_EQ(f->userTeams, 0xABCDu);
    EXPECT_EQ(f->checkSum, 0u);
    std::vector<uint8_t> b(FE_SEASON_FILE_SIZE);
    EXPECT_FALSE(manager->GetSaveImage(eSEASON_FILE, b.data(), FE_SEASON_FILE_SIZE, "x", false));
    auto t = Zeroed<tFETourneyFile>();
    manager->GetTourneyData(t.get(), const_cast<char*>("x"));
    EXPECT_EQ(t->checkSum, 0u);
    EXPECT_EQ(t->name[0], 0);
}

TEST_F(SaveSeasonTest, LongNamesAreCutInsideTheField)
{
    // The flag alone is enough to save; the season state itself stays at zeros.
    modes.season = true;
    std::string name(200, 'n');
    std::vector<uint8_t> b = SaveSeason(name.c_str());
    // The name starts at byte 4, and reading it as a C string stops at the first zero. Of 200
    // letters 63 remain, with the terminator at byte 67.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[4])), std::string(63, 'n'));
    EXPECT_EQ(b[4 + 63], 0);
}

// Each case changes one thing in a good image and redoes the checksum, so the refusal has to come
// from checking the values. The league, player count, backup and modes must then be as they were.
TEST_F(SaveSeasonTest, ImpossibleCountsAndIndexesAreRefusedWithNothingChanged)
{
    for (int n = 0; n < 30; ++n)
        identity[n] = static_cast<uint32_t>(n);
    PlayASeason();
    std::vector<uint8_t> saved = SaveSeason("S");
    EndSeason();
    auto good = Zeroed<tFESeasonFile>();
    ReadSeasonFile(saved.data(), good.get());
    std::vector<uint32_t> league = League(identity, 30);
    int players = P()->mCustomPlayerCount;

    using Damage = void (*)(tFESeasonFile*);
    // Many values sit just past a limit: conference slot 30 where slots run from 0 to 29, or
    // series lengths 0 and 8 on either side of 1 to 7. The playoff cases also set seasonOver to 1,
    // as a saved bracket has it. The lambdas capture nothing, so they convert to plain function
    // pointers.
    const struct {
        const char* what;
        Damage damage;
    } cases[] = {
        {"copied players count", [](tFESeasonFile* f) { f->numCustomTeamPlayers = 369; }},
        {"free agent count", [](tFESeasonFile* f) { f->freeAgentsCount = 645; }},
        {"season-created count", [](tFESeasonFile* f) { f->customPlayersCount = 21; }},
        {"season team index", [](tFESeasonFile* f) { f->seasonTeams[3] = 5000; }},
        {"conference slot", [](tFESeasonFile* f) { f->seasonConferences[1][2] = 30; }},
        {"division slot", [](tFESeasonFile* f) { f->divisions[0][0] = 0xFFFFFFFF; }},
        {"schedule count", [](tFESeasonFile* f) { f->schedule.mDefaultGamesCount = 1231; }},
        {"schedule next game", [](tFESeasonFile* f) { f->schedule.mGameIndex = 3; }},
        {"schedule month", [](tFESeasonFile* f) { f->schedule.mMonthIndex[4] = 1230; }},
        {"scheduled team", [](tFESeasonFile* f) { f->schedule.mGamesDB[0].awayTeam = 250; }},
        {"series length 0", [](tFESeasonFile* f) { f->playoffLength = 0; }},
        {"series length 8", [](tFESeasonFile* f) { f->playoffLength = 8; }},
        {"season state", [](tFESeasonFile* f) { f->seasonOver = 2; }},
        {"playoff round", [](tFESeasonFile* f) { f->seasonOver = 1, f->round = 4; }},
        {"playoff team", [](tFESeasonFile* f) { f->seasonOver = 1, f->playoffTeams[15] = 4000; }},
        {"bracket conference", [](tFESeasonFile* f) { f->seasonOver = 1, f->playoffConferences[0][1] = 16; }},
        {"captain slot", [](tFESeasonFile* f) { f->rosters[12].captainIndex = 24; }},
        {"trade team", [](tFESeasonFile* f) { f->rosterStats[3].trades[0].toTeam = 200; }},
        {"trade count", [](tFESeasonFile* f) { f->rosterStats[3].trades[0].count = 4; }},
        {"copy uid range", [](tFESeasonFile* f) { f->customTeamPlayers[0].uid = 0x1234; }},
        {"copy uid twice", [](tFESeasonFile* f) { f->customTeamPlayers[1].uid = f->customTeamPlayers[0].uid; }},
        {"created uid range", [](tFESeasonFile* f) { f->customPlayers[0].uid = 0x8001; }},
        {"copy position", [](tFESeasonFile* f) { f->customTeamPlayers[0].position = 4; }},
        {"impact count", [](tFESeasonFile* f) { f->impactPlayers[2].impactPlayerCount = 4; }},
        {"impact slot", [](tFESeasonFile* f) { f->impactPlayers[2].rosterIndex[1] = 24; }},
        {"season team's own checksum", [](tFESeasonFile* f) { f->customTeams[0].team.id ^= 1; }},
    };
    // The duplicate uid case needs two copied players, and PlayASeason makes two: one on roster 2
    // and one among the free agents.
    ASSERT_GE(good->numCustomTeamPlayers, 2);
    // The last case changes custom team 0 but leaves that team's own checksum stale, so the entry
    // must really hold a team with a checksum.
    ASSERT_NE(good->customTeams[0].checkSum, 0u);
    for (const auto& c : cases) {
        // Starting from the good image each time keeps one case's damage out of the next.
        auto bad = Zeroed<tFESeasonFile>();
        *bad = *good;
        c.damage(bad.get());
        // The checksum is computed after the damage; in the other order the image would be refused
        // for its checksum and the value checks would go untested.
        bad->checkSum = ImageCheckSum(*bad);
        std::vector<uint8_t> bytes(FE_SEASON_FILE_SIZE);
        WriteSeasonFile(*bad, bytes.data());
        EXPECT_FALSE(manager->SetSaveImage(eSEASON_FILE, bytes.data(), FE_SEASON_FILE_SIZE)) << c.what;
        EXPECT_FALSE(modes.season) << c.what;
        EXPECT_EQ(manager->mBackup, 0u) << c.what;
        EXPECT_EQ(P()->mCustomPlayerCount, players) << c.what;
        EXPECT_EQ(League(identity, 30), league) << c.what;
    }
    // Here the checksum is not redone, so one flipped bit near the start, further in or in the
    // last byte must be enough for a refusal.
    for (size_t at : {size_t{4}, size_t{90072}, size_t{FE_SEASON_FILE_SIZE - 1}}) {
        std::vector<uint8_t> bad = saved;
        bad[at] ^= 0x40;
        EXPECT_FALSE(manager->SetSaveImage(eSEASON_FILE, bad.data(), FE_SEASON_FILE_SIZE)) << at;
    }
    // The bytes are good, but a size one short of the full image is refused.
    EXPECT_FALSE(manager->SetSaveImage(eSEASON_FILE, saved.data(), FE_SEASON_FILE_SIZE - 1));
    EXPECT_FALSE(modes.season);
    // The undamaged image still loads.
    EXPECT_TRUE(manager->SetSaveImage(eSEASON_FILE, saved.data(), FE_SEASON_FILE_SIZE));
}

TEST_F(SaveSeasonTest, WithoutTheSeasonModesASeasonCannotLoad)
{
    modes.season = true;
    std::vector<uint8_t> saved = SaveSeason("S");
    // The link is cut only after saving, because a save needs a running season to read from.
    gDBSeasonModesLink = nullptr;
    int players = P()->mCustomPlayerCount;
    EXPECT_FALSE(manager->SetSaveImage(eSEASON_FILE, saved.data(), FE_SEASON_FILE_SIZE));
    EXPECT_EQ(P()->mCustomPlayerCount, players);
}

// The tournament file takes the same path as the season file, with a round robin bracket that also
// fills the groups. The second half damages the same saved image case by case.
TEST_F(SaveSeasonTest, TournamentRoundTrip)
{
    manager->BackupMode();
    modes.bracket = true;
    modes.bracketType = eTourney_ROUND_ROBIN;
    // Teams take the even indexes 0 to 30, while conferences and groups hold slots 0 to 15. For n
    // = 9 the team is 18, conferences[1][1] is 6 and groups[2][1] is 9.
    for (int n = 0; n < 16; ++n) {
        modes.bracketState.teams[n] = static_cast<uint32_t>(n * 2);
        modes.bracketState.teamStats[n].wins = static_cast<uint8_t>(n);
        modes.bracketState.conferences[n / 8][n % 8] = static_cast<uint32_t>(15 - n);
        modes.bracketState.groups[n / 4][n % 4] = static_cast<uint32_t>(n);
    }
    modes.bracketState.bestOfGamesCount = 3;
    modes.bracketState.currentRound = 2;
    modes.bracketState.userTeams = 2;
    // Team 4 is bracket slot 2, so its roster and statistics are part of what the image carries.
    tFERoster* r = R()->GetRoster(4);
    tFEPlayer copy = *P()->GetPlayer(r->players[7]);
    copy.checking[0] = 1;
    int copyIndex = P()->CreateSeasonPlayer(&copy);
    ASSERT_GE(copyIndex, 0);
    r->players[7] = static_cast<uint16_t>(copyIndex);
    R()->GetRosterStats(4)->playoff[7].assists = 9;
    tBracketSaveState state = modes.bracketState;

    // League reads season goals, while this test sets playoff assists, so the snapshot is built
    // here with the same uid translation.
    std::vector<uint32_t> league;
    for (int n = 0; n < 16; ++n) {
        unsigned t = state.teams[n];
        for (uint16_t p : R()->GetRoster(t)->players)
            league.push_back(Uid(p));
        league.push_back(R()->GetRosterStats(t)->playoff[7].assists);
    }
    std::vector<uint8_t> saved(FE_TOURNEY_FILE_SIZE);
    ASSERT_TRUE(manager->GetSaveImage(eTOURNEY_FILE, saved.data(), FE_TOURNEY_FILE_SIZE, "Cup", false));
    EndSeason();
    // Another player is created first, so the copied player need not get its old slot back when
    // the tournament loads.
    tFEPlayer other = NewPlayer(eWING, 50, "Other");
    ASSERT_GE(P()->CreatePlayer(&other, false), 0);

    ASSERT_TRUE(manager->SetSaveImage(eTOURNEY_FILE, saved.data(), FE_TOURNEY_FILE_SIZE));
    ASSERT_TRUE(modes.bracket);
    EXPECT_EQ(modes.bracketType, eTourney_ROUND_ROBIN);
    EXPECT_EQ(std::memcmp(&modes.bracketState, &state, sizeof state), 0);
    std::vector<uint32_t> back;
    for (int n = 0; n < 16; ++n) {
        unsigned t = state.teams[n];
        for (uint16_t p : R()->GetRoster(t)->players)
            back.push_back(Uid(p));
        back.push_back(R()->GetRosterStats(t)->playoff[7].assists);
    }
    EXPECT_EQ(back, league);
    EXPECT_EQ(P()->GetPlayer(R()->GetRoster(4)->players[7])->checking[0], 1);

    // This ends the tournament just loaded, using the backup PutBracket took, so every refusal
    // below is judged with no bracket running.
    EndSeason();
    int players = P()->mCustomPlayerCount;
    using Damage = void (*)(tFETourneyFile*);
    const struct {
        const char* what;
        Damage damage;
    } cases[] = {
        {"group entry", [](tFETourneyFile* f) { f->tourneyGroups[2][1] = 16; }},
        {"conference entry", [](tFETourneyFile* f) { f->tourneyConferences[0][0] = 99; }},
        {"tournament team", [](tFETourneyFile* f) { f->tourneyTeams[0] = 0xFFFF; }},
        {"series length", [](tFETourneyFile* f) { f->tourneyLength = 9; }},
        {"round", [](tFETourneyFile* f) { f->round = 4; }},
        {"copied players count", [](tFETourneyFile* f) { f->numCustomTeamPlayers = 400; }},
        {"traded player index",
         [](tFETourneyFile* f) {
             // The teams and count form a plausible trade, leaving the player index 0xFFF0 as the
             // one impossible value.
             f->rosterStats[1].trades[0].fromTeam = 1;
             f->rosterStats[1].trades[0].toTeam = 2;
             f->rosterStats[1].trades[0].count = 1;
             f->rosterStats[1].trades[0].fromPlayers[0] = 0xFFF0;
         }},
        {"matchup game team",
         [](tFETourneyFile* f) {
             // The matchup and outcome are filled in too, so the bad team number sits in a matchup
             // marked as set rather than in an empty one.
             f->matchups[1].matchupSet = 1;
             f->matchups[1].games[2].outcome = 1;
             f->matchups[1].games[2].homeTeam = 255;
         }},
    };
    for (const auto& c : cases) {
        auto bad = Zeroed<tFETourneyFile>();
        // The saved bytes are unpacked afresh for each case, so damage does not add up.
        ReadTourneyFile(saved.data(), bad.get());
        c.damage(bad.get());
        bad->checkSum = ImageCheckSum(*bad);
        std::vector<uint8_t> bytes(FE_TOURNEY_FILE_SIZE);
        WriteTourneyFile(*bad, bytes.data());
        EXPECT_FALSE(manager->SetSaveImage(eTOURNEY_FILE, bytes.data(), FE_TOURNEY_FILE_SIZE)) << c.what;
        EXPECT_FALSE(modes.bracket) << c.what;
        EXPECT_EQ(P()->mCustomPlayerCount, players) << c.what;
    }
}

}  // namespace
