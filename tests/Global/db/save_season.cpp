// The season and tournament images: saved from a running season or bracket,
// then loaded after the mode has ended, they give back the league as the
// mode left it, by player uid rather than by table index. Images with a
// correct checksum but impossible counts or indexes are refused untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "tests/Global/db/save_support.h"

namespace {

using dbtest::FakeSeasonModes;
using savetest::Zeroed;

// Runs a season, playoff or tournament, saves it as an image, ends the mode and loads the image to
// see whether the same league and mode state return. Snapshots of the league turn table indexes
// into uids, because a load may put the same players in other table slots. They must be taken
// while the mode runs, and the mode must end before the load, or leftovers in the tables could
// pass for loaded data. The refusal tests alter a decoded image, renew its checksum and check that
// neither the league nor the running modes changed.
class SaveSeasonTest : public savetest::SaveTest {
protected:
    cDBPlayers* P() { return manager->mDBPlayers; }
    cDBRosters* R() { return manager->mDBRosters; }

    // The empty marker is passed through, since it is no index that could be looked up.
    unsigned Uid(unsigned index) { return index == DB_EMPTY_UID ? DB_EMPTY_UID : P()->GetPlayerID(static_cast<int>(index)); }

    // A season's league by uids: everything the season image carries of the
    // tables, comparable across loads that put players in other slots.
    std::vector<uint32_t> League(const uint32_t* teams, int count)
    {
        // All values go into one flat list in a fixed order, so two leagues are equal only if each
        // value matches at the same place. The same teams must be passed in the same order for
        // both.
        std::vector<uint32_t> v;
        for (int n = 0; n < count; ++n) {
            unsigned t = teams[n];
            const tFERoster& r = *R()->GetRoster(t);
            // Rosters store table indexes, which may change in a load, so the uid is recorded.
            for (uint16_t p : r.players)
                v.push_back(Uid(p));
            v.insert(v.end(), r.jerseys, r.jerseys + FE_ROSTER_ENTRIES);
            v.push_back(r.captainIndex);
            const tFERosterStats& s = *R()->GetRosterStats(t);
            for (const tPlayerTotalStats& ps : s.season)
                v.push_back(ps.goals);
            // A trade with fromTeam 0xFF is unused and its player entries need not be indexes, so
            // they are recorded raw. In a used trade they are table indexes and are turned into
            // uids.
            for (const tFETradeSummary& tr : s.trades) {
                v.push_back(tr.fromTeam);
                for (uint16_t p : tr.fromPlayers)
                    v.push_back(tr.fromTeam == 0xFF ? p : Uid(p));
            }
            // Line-ups already hold uids and need no translation. That also lets PlayASeason use a
            // made-up goalie value, which is only compared and not looked up.
            const tFELineup& l = *manager->mDBLineups->GetLineup(t);
            v.push_back(l.goalie);
            v.push_back(l.forwards[0].skaters[0]);
        }
        return v;
    }

    std::vector<uint32_t> FreeAgents()
    {
        // The count comes first, followed by the uids in list order, so a lost, added or moved
        // free agent shows up.
        std::vector<uint32_t> v{static_cast<uint32_t>(R()->mFreeAgentCount)};
        for (int i = 0; i < R()->mFreeAgentCount; ++i)
            v.push_back(Uid(R()->mFreeAgentDB[i].player));
        return v;
    }

    // Joins name and uid, so a created player must come back under the same uid as well as the
    // same name. A missing player gives "?".
    std::vector<std::string> SeasonCreated()
    {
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
        // Starting the season puts the league aside, so the changes below belong to the season and
        // are undone when it ends.
        cDBSeason* season = modes.StartSeason();
        ASSERT_EQ(manager->mBackup, 1u);
        // Gives each entry a value that tells its place. Team 17 has 17 wins; conference 1, slot 2
        // holds 12, and division 3, slot 2 holds 17. Conferences run backwards so that they can't
        // be mistaken for the divisions.
        for (int n = 0; n < 30; ++n) {
            season->mTeams[n] = static_cast<uint32_t>(n);
            season->mTeamStats[n].wins = static_cast<uint8_t>(n);
            season->mConferences[n / 15][n % 15] = static_cast<uint32_t>(29 - n);
            season->mDivisions[n / 5][n % 5] = static_cast<uint32_t>(n);
        }
        // Bits 0 and 2 are set.
        season->mUserTeams = 0x5;
        season->mPlayoffLength = 5;
        // Both switches away from a new season's, so that the load is seen
        // to set them.
        season->mTradeDeadline = 0;
        season->mTradeLogic = 0;

        tFERoster* r2 = R()->GetRoster(2);
        tFEPlayer copy = *P()->GetPlayer(r2->players[5]);
        // Marks the copy, so that it can be told from the player it was made from after the load.
        copy.speed[0] = 99;
        int copyIndex = P()->CreateSeasonPlayer(&copy);
        ASSERT_GE(copyIndex, 0);
        // The roster must point at the copy; until here it still holds the original player's
        // index.
        r2->players[5] = static_cast<uint16_t>(copyIndex);
        // Read after the copy was created, so it is the uid under which the season copy is found
        // after a load.
        copyUid = copy.uid;

        tFEPlayer made = NewPlayer(eWING, 66, "Rookie");
        int madeIndex = P()->SeasonCreatePlayer(&made);
        ASSERT_GE(madeIndex, 0);
        createdUid = made.uid;
        // Empties the list first, so that the three players added below are the whole of it and
        // the season copy becomes entry 0.
        R()->mFreeAgentCount = 0;
        R()->mCreatedFreeAgentCount = 0;
        // A season copy heads the free agents: its table slot may differ
        // when the season is loaded again.
        tFEPlayer agent = *P()->GetPlayer(R()->GetRoster(7)->players[9]);
        int agentIndex = P()->CreateSeasonPlayer(&agent);
        ASSERT_GE(agentIndex, 0);
        agentUid = agent.uid;
        agentIndexAtSave = static_cast<unsigned>(agentIndex);
        // Has to be the first one added: the round-trip test looks for this player at entry 0. The
        // created player and a player from team 8's roster follow.
        R()->AddFreeAgent(static_cast<unsigned>(agentIndex));
        R()->AddFreeAgent(static_cast<unsigned>(madeIndex));
        R()->AddFreeAgent(R()->GetRoster(8)->players[10]);

        tFERosterStats* s3 = R()->GetRosterStats(3);
        s3->trades[0].fromTeam = 3;
        s3->trades[0].toTeam = 4;
        // Trades hold table indexes like the rosters do, so this one must also survive players
        // moving to other slots.
        s3->trades[0].fromPlayers[0] = R()->GetRoster(3)->players[4];
        s3->trades[0].count = 1;
        s3->season[6].goals = 17;
        manager->mDBLineups->GetLineup(3)->goalie = 0x1234;

        tFETeam t = *manager->mDBTeams->GetTeam(1);
        std::strcpy(t.name, "Seasoners");
        tFERoster roster = *R()->GetRoster(1);
        auto stats = Zeroed<tFERosterStats>();
        // Fills the trades with 0xFF, which marks them unused; left at zero they would read as
        // trades from team 0.
        std::memset(stats->trades, 0xFF, sizeof stats->trades);
        tFELineup lineup = *manager->mDBLineups->GetLineup(1);
        manager->mDBTeams->LoadSeasonTeam(&t, &roster, stats.get(), &lineup);

        tFEImpactPlayer* ip = manager->mDBGame->GetTeamImpactPlayer();
        ip[4].uid[0] = 0x77;
        ip[4].impactPlayerCount = 1;
        ip[4].rosterIndex[0] = 3;
        // A count of 2 makes game 1, filled below, part of the schedule.
        manager->mDBSchedule->mData.mDefaultGamesCount = 2;
        manager->mDBSchedule->mData.mGamesDB[1].homeTeam = 12;
        manager->mDBSchedule->mData.mGamesDB[1].homeScore = 4;
    }

    // The season ends: the backups come back and the season's players and
    // teams go.
    void EndSeason()
    {
        modes.EndAll();
        ASSERT_EQ(manager->mBackup, 0u);
        // The impact players and the schedule are cleared by hand, so that values found there
        // after a load can only come from the image.
        std::memset(manager->mDBGame->GetTeamImpactPlayer(), 0, sizeof(tFEImpactPlayer) * 75);
        std::memset(static_cast<void*>(&manager->mDBSchedule->mData), 0, sizeof(tScheduleData));
    }

    std::vector<uint8_t> SaveSeason(const char* name)
    {
        std::vector<uint8_t> b(FE_SEASON_FILE_SIZE);
        // EXPECT is used because ASSERT can't be used in a function that returns a value. After a
        // failed save the buffer is still returned.
        EXPECT_TRUE(manager->GetSaveImage(eSEASON_FILE, b.data(), FE_SEASON_FILE_SIZE, name, false));
        return b;
    }

    // Has no values of its own; a test that calls League with it must first fill it with 0 to 29.
    uint32_t identity[30];
    uint16_t copyUid = 0, createdUid = 0, agentUid = 0;
    // Kept to show that the loaded free agent really has another table index.
    unsigned agentIndexAtSave = 0;
};

TEST_F(SaveSeasonTest, SeasonRoundTripGivesTheLeagueBack)
{
    for (int n = 0; n < 30; ++n)
        identity[n] = static_cast<uint32_t>(n);
    PlayASeason();
    // These four snapshots are taken before the season ends, since ending it gives back the old
    // league and removes the season's players.
    std::vector<uint32_t> league = League(identity, 30);
    std::vector<uint32_t> agents = FreeAgents();
    std::vector<std::string> created = SeasonCreated();
    std::vector<uint8_t> state = FakeSeasonModes::SavedFields(modes.Season());
    std::vector<uint8_t> saved = SaveSeason("Season one");
    ASSERT_TRUE(manager->VerifyCheckSum(saved.data(), eSEASON_FILE));
    // The name starts at byte 4 of the image and ends with a zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&saved[4])), "Season one");

    EndSeason();
    // If ending the season had left the league as it was, the comparison after the load would
    // prove nothing.
    ASSERT_NE(League(identity, 30), league);
    ASSERT_EQ(manager->mDBTeams->mSeasonCustomTeamCount, 0u);
    ASSERT_EQ(FakeSeasonModes::Season(), nullptr);
    // A season team rated by hand: the load rates the season's teams again.
    const int8_t rated = manager->mDBTeams->GetTeam(12)->overall;
    // An exclusive or with a nonzero value always changes the rating, so the old one returns only
    // if the load works it out again.
    manager->mDBTeams->GetTeam(12)->overall = static_cast<int8_t>(rated ^ 0x55);
    // Someone else takes the first spare slot, so the season's players land
    // elsewhere this time.
    for (const char* name : {"Other", "Another"}) {
        tFEPlayer other = NewPlayer(eWING, 50, name);
        ASSERT_GE(P()->CreatePlayer(&other, false), 0);
    }

    ASSERT_TRUE(manager->SetSaveImage(eSEASON_FILE, saved.data(), FE_SEASON_FILE_SIZE));
    ASSERT_NE(FakeSeasonModes::Season(), nullptr);
    EXPECT_EQ(FakeSeasonModes::AnyBracket(), nullptr);
    // The season that the load made runs in backup mode.
    EXPECT_EQ(manager->mBackup, 1u);
    // Compares the saved fields of the season object, which League doesn't cover.
    EXPECT_EQ(FakeSeasonModes::SavedFields(FakeSeasonModes::Season()), state);
    EXPECT_EQ(manager->mDBTeams->GetTeam(12)->overall, rated);
    EXPECT_EQ(League(identity, 30), league);
    EXPECT_EQ(FreeAgents(), agents);
    EXPECT_EQ(SeasonCreated(), created);
    EXPECT_EQ(P()->GetPlayer(static_cast<int>(P()->GetPlayerIndex(copyUid)))->speed[0], 99);
    // Free agent 0 is the same player under a new table index.
    EXPECT_EQ(Uid(R()->mFreeAgentDB[0].player), agentUid);
    // Together with the line above, this shows that the load translated the index through the uid
    // instead of copying it.
    EXPECT_NE(R()->mFreeAgentDB[0].player, agentIndexAtSave);
    ASSERT_EQ(manager->mDBTeams->mSeasonCustomTeamCount, 1u);
    EXPECT_STREQ(manager->mDBTeams->GetTeam(static_cast<int>(D() + DB_CUSTOM_TEAMS))->name, "Seasoners");
    EXPECT_EQ(manager->mDBGame->GetTeamImpactPlayer()[4].uid[0], 0x77);
    EXPECT_EQ(manager->mDBSchedule->mData.mGamesDB[1].homeScore, 4u);

    // Saved again, the loaded season gives the same image.
    EXPECT_EQ(SaveSeason("Season one"), saved);
    // Loaded over the season that runs, it is taken by that season.
    cDBSeason* running = FakeSeasonModes::Season();
    // Before this load the season is already running, so the load must neither make a second one
    // nor enter another backup level: the pointer stays the same and the count stays 1.
    ASSERT_TRUE(manager->SetSaveImage(eSEASON_FILE, saved.data(), FE_SEASON_FILE_SIZE));
    EXPECT_EQ(FakeSeasonModes::Season(), running);
    EXPECT_EQ(manager->mBackup, 1u);
    // The season ends: the league is the one from before it.
    modes.EndAll();
    EXPECT_EQ(manager->mBackup, 0u);
    EXPECT_EQ(manager->mDBTeams->mSeasonCustomTeamCount, 0u);
}

TEST_F(SaveSeasonTest, PlayoffsOnlyMakeABracketAndNoSeason)
{
    cDBDataTree* playoff = modes.StartPlayoff();
    ASSERT_EQ(manager->mBackup, 1u);
    // Entry 11, for example, gets team 18, 22 goals and the value 11 in conference 1, slot 3.
    for (int n = 0; n < 16; ++n) {
        playoff->mTeams[n] = static_cast<uint32_t>(29 - n);
        playoff->mTeamStats[n].goals = static_cast<uint16_t>(n * 2);
        playoff->mConferences[n / 8][n % 8] = static_cast<uint32_t>(n);
    }
    // Sets bits 0 and 15, the two ends for a bracket of 16 teams.
    playoff->mUserTeams = 0x8001;
    playoff->mMatchups[3].matchupSet = 1;
    // Teams 29 and 14 are the first and last of the bracket's teams, 29 - 0 and 29 - 15.
    playoff->mMatchups[3].games[0].homeTeam = 29;
    playoff->mMatchups[3].games[0].awayTeam = 14;
    playoff->mBestOfGamesCount = 5;
    playoff->mCurrentRound = 1;
    // Makes the league differ from the one before the bracket, so that the load has a change to
    // bring back.
    std::swap(R()->GetRoster(29)->players[3], R()->GetRoster(29)->players[4]);
    std::vector<uint32_t> league = League(playoff->mTeams, 16);
    // Copied out because the list is needed again after the bracket has ended.
    std::vector<uint32_t> teams(playoff->mTeams, playoff->mTeams + 16);
    std::vector<uint8_t> state = FakeSeasonModes::SavedFields(playoff);
    std::vector<uint8_t> saved = SaveSeason("Cup run");
    tFESeasonFile* f = new tFESeasonFile;
    ReadSeasonFile(saved.data(), f);
    // With no season behind it, the bracket is saved in the season image with both flags set. Its
    // user mask and its best-of count go into the fields that a season fills as well.
    EXPECT_EQ(f->playoffOnly, 1);
    EXPECT_EQ(f->seasonOver, 1);
    EXPECT_EQ(f->userTeams, 0x8001u);
    EXPECT_EQ(f->playoffLength, 5);
    delete f;

    EndSeason();
    // A bracket team rated by hand stays so: ratings are only recomputed
    // for a season.
    manager->mDBTeams->GetTeam(29)->overall = 3;
    ASSERT_TRUE(manager->SetSaveImage(eSEASON_FILE, saved.data(), FE_SEASON_FILE_SIZE));
    EXPECT_EQ(FakeSeasonModes::Season(), nullptr);
    cDBDataTree* loaded = FakeSeasonModes::Bracket(eTourney_PLAYOFF);
    ASSERT_NE(loaded, nullptr);
    // The load must make the playoff class itself, not just some bracket.
    EXPECT_NE(dynamic_cast<cDBPlayoff*>(loaded), nullptr);
    EXPECT_EQ(loaded->mTeamCount, 16u);
    EXPECT_EQ(manager->mBackup, 1u);
    EXPECT_EQ(FakeSeasonModes::SavedFields(loaded), state);
    EXPECT_EQ(League(teams.data(), 16), league);
    EXPECT_EQ(manager->mDBTeams->GetTeam(29)->overall, 3);
}

TEST_F(SaveSeasonTest, ASeasonInItsPlayoffsGivesBackBoth)
{
    cDBSeason* season = modes.StartSeason();
    season->mUserTeams = 0x10;
    cDBDataTree* playoff = modes.StartPlayoff();
    // The season and the bracket inside it each hold one backup level.
    ASSERT_EQ(manager->mBackup, 2u);
    for (int n = 0; n < 16; ++n)
        playoff->mTeams[n] = static_cast<uint32_t>(n + 3);
    // Differs from the season's 0x10, so the image shows which of the two masks was saved.
    playoff->mUserTeams = 0x2;
    playoff->mCurrentRound = 2;
    playoff->mMatchups[6].matchupSet = 1;
    std::vector<uint8_t> seasonState = FakeSeasonModes::SavedFields(season);
    std::vector<uint8_t> playoffState = FakeSeasonModes::SavedFields(playoff);
    std::vector<uint8_t> saved = SaveSeason("Spring");
    auto f = Zeroed<tFESeasonFile>();
    ReadSeasonFile(saved.data(), f.get());
    // The season is over but present, so playoffOnly stays 0; this is what tells the image from
    // that of a bracket alone.
    EXPECT_EQ(f->seasonOver, 1);
    EXPECT_EQ(f->playoffOnly, 0);
    // The bracket's users stand for the season's in the image.
    EXPECT_EQ(f->userTeams, 0x2u);

    EndSeason();
    ASSERT_TRUE(manager->SetSaveImage(eSEASON_FILE, saved.data(), FE_SEASON_FILE_SIZE));
    ASSERT_NE(FakeSeasonModes::Season(), nullptr);
    ASSERT_NE(FakeSeasonModes::Bracket(eTourney_PLAYOFF), nullptr);
    EXPECT_EQ(manager->mBackup, 2u);
    // The image has room for one user mask, so the season returns with the bracket's 0x2 in place
    // of its own 0x10. Both values fit in the low byte, and the rest of the mask is zero either
    // way.
    seasonState[sizeof season->mTeams] = 0x2;  // mUserTeams, low byte
    EXPECT_EQ(FakeSeasonModes::SavedFields(FakeSeasonModes::Season()), seasonState);
    EXPECT_EQ(FakeSeasonModes::SavedFields(FakeSeasonModes::Bracket(eTourney_PLAYOFF)), playoffState);
}

TEST_F(SaveSeasonTest, WithoutSeasonOrBracketTheImageIsLeftAlone)
{
    auto f = Zeroed<tFESeasonFile>();
    // A planted value: if it is still there after the call, the call wrote nothing to the field.
    f->userTeams = 0xABCD;
    manager->GetSeasonData(f.get(), const_cast<char*>("x"));
    EXPECT_EQ(f->userTeams, 0xABCDu);
    EXPECT_EQ(f->checkSum, 0u);
    std::vector<uint8_t> b(FE_SEASON_FILE_SIZE);
    // Through the image interface the same situation is reported as a failure.
    EXPECT_FALSE(manager->GetSaveImage(eSEASON_FILE, b.data(), FE_SEASON_FILE_SIZE, "x", false));
    auto t = Zeroed<tFETourneyFile>();
    manager->GetTourneyData(t.get(), const_cast<char*>("x"));
    EXPECT_EQ(t->checkSum, 0u);
    EXPECT_EQ(t->name[0], 0);
}

TEST_F(SaveSeasonTest, LongNamesAreCutInsideTheField)
{
    modes.StartSeason();
    std::string name(200, 'n');
    std::vector<uint8_t> b = SaveSeason(name.c_str());
    // The field takes 63 characters and a closing zero. Starting at byte 4, the text fills bytes 4
    // to 66 and the zero stands at byte 67.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[4])), std::string(63, 'n'));
    EXPECT_EQ(b[4 + 63], 0);
}

TEST_F(SaveSeasonTest, ImpossibleCountsAndIndexesAreRefusedWithNothingChanged)
{
    for (int n = 0; n < 30; ++n)
        identity[n] = static_cast<uint32_t>(n);
    PlayASeason();
    std::vector<uint8_t> saved = SaveSeason("S");
    // Ends the season before the cases, so that a mode found running later could only have been
    // started by a refused image.
    EndSeason();
    auto good = Zeroed<tFESeasonFile>();
    ReadSeasonFile(saved.data(), good.get());
    // Taken after the season has ended: this is the state that each refused load must leave in
    // place.
    std::vector<uint32_t> league = League(identity, 30);
    int players = P()->mCustomPlayerCount;

    using Damage = void (*)(tFESeasonFile*);
    const struct {
        const char* what;
        // Each entry spoils one rule of the image. The bracket cases also set seasonOver to 1, the
        // value that images with a running playoff carry, so that the bracket's fields matter.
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
    // The case with one uid used twice needs two copied players. PlayASeason makes them: one on
    // roster 2 and one among the free agents.
    ASSERT_GE(good->numCustomTeamPlayers, 2);
    // The last case needs a season team that is present, as a zero checksum would mark the entry
    // as absent.
    ASSERT_NE(good->customTeams[0].checkSum, 0u);
    for (const auto& c : cases) {
        auto bad = Zeroed<tFESeasonFile>();
        *bad = *good;
        c.damage(bad.get());
        // Makes the outer checksum right again, so the refusal must come from the damaged field.
        // The season team's own checksum is not renewed, which is what the last case tests.
        bad->checkSum = ImageCheckSum(*bad);
        std::vector<uint8_t> bytes(FE_SEASON_FILE_SIZE);
        WriteSeasonFile(*bad, bytes.data());
        EXPECT_FALSE(manager->SetSaveImage(eSEASON_FILE, bytes.data(), FE_SEASON_FILE_SIZE)) << c.what;
        EXPECT_EQ(FakeSeasonModes::Season(), nullptr) << c.what;
        EXPECT_EQ(FakeSeasonModes::AnyBracket(), nullptr) << c.what;
        // A count of 0 shows that no backup level was left open by the refused load.
        EXPECT_EQ(manager->mBackup, 0u) << c.what;
        EXPECT_EQ(P()->mCustomPlayerCount, players) << c.what;
        EXPECT_EQ(League(identity, 30), league) << c.what;
    }
    // These images keep their old checksum. The flipped bits lie in the first character of the
    // name, at byte 90072 and in the last byte.
    for (size_t at : {size_t{4}, size_t{90072}, size_t{FE_SEASON_FILE_SIZE - 1}}) {
        std::vector<uint8_t> bad = saved;
        bad[at] ^= 0x40;
        EXPECT_FALSE(manager->SetSaveImage(eSEASON_FILE, bad.data(), FE_SEASON_FILE_SIZE)) << at;
    }
    // The right bytes given with a size one too small are refused as well.
    EXPECT_FALSE(manager->SetSaveImage(eSEASON_FILE, saved.data(), FE_SEASON_FILE_SIZE - 1));
    EXPECT_EQ(FakeSeasonModes::Season(), nullptr);
    // The undamaged image still loads.
    EXPECT_TRUE(manager->SetSaveImage(eSEASON_FILE, saved.data(), FE_SEASON_FILE_SIZE));
}

TEST_F(SaveSeasonTest, TournamentRoundTrip)
{
    cDBDataTree* tourney = modes.StartTourney();
    // Entry 6, for example, gets team 12, 6 wins, the value 9 in conference 0, slot 6, and the
    // value 6 in group 1, slot 2.
    for (int n = 0; n < 16; ++n) {
        tourney->mTeams[n] = static_cast<uint32_t>(n * 2);
        tourney->mTeamStats[n].wins = static_cast<uint8_t>(n);
        tourney->mConferences[n / 8][n % 8] = static_cast<uint32_t>(15 - n);
        tourney->mGroups[n / 4][n % 4] = static_cast<uint32_t>(n);
    }
    tourney->mBestOfGamesCount = 3;
    tourney->mCurrentRound = 2;
    tourney->mUserTeams = 2;
    // Team 4 is entry 2 of the tournament, so its roster is among those compared after the load.
    tFERoster* r = R()->GetRoster(4);
    tFEPlayer copy = *P()->GetPlayer(r->players[7]);
    copy.checking[0] = 1;
    int copyIndex = P()->CreateSeasonPlayer(&copy);
    ASSERT_GE(copyIndex, 0);
    r->players[7] = static_cast<uint16_t>(copyIndex);
    // Tournament play is counted in the playoff totals, so these are compared here in place of the
    // season totals that League reads.
    R()->GetRosterStats(4)->playoff[7].assists = 9;
    std::vector<uint8_t> state = FakeSeasonModes::SavedFields(tourney);
    // Copied out because the tournament object is not used again once its mode has ended.
    std::vector<uint32_t> teams(tourney->mTeams, tourney->mTeams + 16);

    std::vector<uint32_t> league;
    for (int n = 0; n < 16; ++n) {
        unsigned t = teams[n];
        for (uint16_t p : R()->GetRoster(t)->players)
            league.push_back(Uid(p));
        league.push_back(R()->GetRosterStats(t)->playoff[7].assists);
    }
    std::vector<uint8_t> saved(FE_TOURNEY_FILE_SIZE);
    ASSERT_TRUE(manager->GetSaveImage(eTOURNEY_FILE, saved.data(), FE_TOURNEY_FILE_SIZE, "Cup", false));
    EndSeason();
    // Takes a spare player slot, so that the copied player may land at another index than before.
    tFEPlayer other = NewPlayer(eWING, 50, "Other");
    ASSERT_GE(P()->CreatePlayer(&other, false), 0);

    ASSERT_TRUE(manager->SetSaveImage(eTOURNEY_FILE, saved.data(), FE_TOURNEY_FILE_SIZE));
    cDBDataTree* loaded = FakeSeasonModes::Bracket(eTourney_ROUND_ROBIN);
    ASSERT_NE(loaded, nullptr);
    // A round-robin bracket must come back as the tournament class, and without a season.
    EXPECT_NE(dynamic_cast<cDBTourney*>(loaded), nullptr);
    EXPECT_EQ(FakeSeasonModes::Season(), nullptr);
    EXPECT_EQ(manager->mBackup, 1u);
    EXPECT_EQ(FakeSeasonModes::SavedFields(loaded), state);
    std::vector<uint32_t> back;
    for (int n = 0; n < 16; ++n) {
        unsigned t = teams[n];
        for (uint16_t p : R()->GetRoster(t)->players)
            back.push_back(Uid(p));
        back.push_back(R()->GetRosterStats(t)->playoff[7].assists);
    }
    EXPECT_EQ(back, league);
    // The comparison above covers uids only; this shows that the copy's changed attribute came
    // back too.
    EXPECT_EQ(P()->GetPlayer(R()->GetRoster(4)->players[7])->checking[0], 1);

    // Ends the loaded tournament, so that the cases below start with no bracket and a backup count
    // of 0.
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
             // Teams and count are set to possible values, a trade of one player from team 1 to
             // team 2, which leaves the player index 0xFFF0 as the only fault.
             f->rosterStats[1].trades[0].fromTeam = 1;
             f->rosterStats[1].trades[0].toTeam = 2;
             f->rosterStats[1].trades[0].count = 1;
             f->rosterStats[1].trades[0].fromPlayers[0] = 0xFFF0;
         }},
        {"matchup game team",
         [](tFETourneyFile* f) {
             // The matchup is marked as set and the game given an outcome, so that its home team,
             // 255, has to be a real one.
             f->matchups[1].matchupSet = 1;
             f->matchups[1].games[2].outcome = 1;
             f->matchups[1].games[2].homeTeam = 255;
         }},
    };
    for (const auto& c : cases) {
        auto bad = Zeroed<tFETourneyFile>();
        // Decoding the saved bytes anew for each case keeps one case's damage out of the next.
        ReadTourneyFile(saved.data(), bad.get());
        c.damage(bad.get());
        bad->checkSum = ImageCheckSum(*bad);
        std::vector<uint8_t> bytes(FE_TOURNEY_FILE_SIZE);
        WriteTourneyFile(*bad, bytes.data());
        EXPECT_FALSE(manager->SetSaveImage(eTOURNEY_FILE, bytes.data(), FE_TOURNEY_FILE_SIZE)) << c.what;
        EXPECT_EQ(FakeSeasonModes::AnyBracket(), nullptr) << c.what;
        EXPECT_EQ(manager->mBackup, 0u) << c.what;
        // No copied player may stay behind from an image that was refused.
        EXPECT_EQ(P()->mCustomPlayerCount, players) << c.what;
    }
}

}  // namespace
