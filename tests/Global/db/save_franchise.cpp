// The custom-team image and the franchise image of five of them: the teams
// come back with their rosters, line-ups, stories and bags; a damaged image
// changes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/Global/db/save_support.h"

namespace {

using savetest::Zeroed;

// Saves custom teams into images and loads them back, then compares what came out with what went
// in. A test makes its teams, reads them through View into snapshots, passes the image through the
// manager and hands old and new snapshots to ExpectSame. A snapshot has to be taken before teams
// are deleted or an image is loaded, because it is the only record of the earlier state. The
// damage tests use the same snapshots to show that a refused image left the teams as they were.
// The line-up remapping is tested last, on a bare line-up without the database.
class SaveFranchiseTest : public savetest::SaveTest {
protected:
    // Holds copies instead of pointers into the tables, so a view stays comparable after its team
    // has been deleted and loaded again.
    struct TeamView {
        tFETeam team;
        std::vector<std::string> names;  // roster players' last names by slot
        std::vector<uint8_t> jerseys;
        std::vector<int> goals;
        uint32_t captain;
        std::vector<std::string> lineupNames;  // the line-up's players by their names
        uint8_t equipmentLevel;
        uint32_t storyGames;
        uint8_t bagEntry;
    };

    // Gives "-" for an empty place and "?" for a uid that leads to no player, so a line-up left
    // pointing at lost players differs from one with named players. The first speed value is added
    // to tell apart players with the same last name.
    std::string NameOfUid(unsigned uid)
    {
        if (uid == DB_EMPTY_UID)
            return "-";
        // A uid is not a table index: it is first turned into one, and only that index may go to
        // GetPlayer.
        tFEPlayer* p = manager->mDBPlayers->GetPlayer(static_cast<int>(manager->mDBPlayers->GetPlayerIndex(static_cast<int>(uid))));
        return p ? std::string(p->lastName) + "/" + std::to_string(p->speed[0]) : "?";
    }

    // The custom team in slot k, by content rather than by uid (a loaded
    // team's players are new players with new uids).
    TeamView View(unsigned k)
    {
        // Teams, rosters and line-ups are indexed from D() on, while the story and the hockey bag
        // below take the slot k itself.
        unsigned team = D() + k;
        TeamView v;
        v.team = *manager->mDBTeams->GetTeam(static_cast<int>(team));
        const tFERoster& r = *manager->mDBRosters->GetRoster(team);
        for (int slot = 0; slot < FE_ROSTER_SLOTS; ++slot) {
            // Roster slots hold table indexes, so they go straight to GetPlayer; the line-up
            // further down holds uids and needs NameOfUid.
            tFEPlayer* p = r.players[slot] == DB_EMPTY_UID ? nullptr : manager->mDBPlayers->GetPlayer(r.players[slot]);
            v.names.push_back(p ? std::string(p->lastName) + "/" + std::to_string(p->speed[0]) : "-");
            v.jerseys.push_back(r.jerseys[slot]);
            v.goals.push_back(manager->mDBRosters->GetRosterStats(team)->season[slot].goals);
        }
        v.captain = r.captainIndex;
        const tFELineup& l = *manager->mDBLineups->GetLineup(team);
        for (const auto& f : l.forwards)
            for (uint16_t uid : f.skaters)
                v.lineupNames.push_back(NameOfUid(uid));
        for (const auto& d : l.defense)
            for (uint16_t uid : d.skaters)
                v.lineupNames.push_back(NameOfUid(uid));
        v.lineupNames.push_back(NameOfUid(l.goalie));
        v.equipmentLevel = manager->mDBStory->GetStory(k)->teamEquipmentLevel;
        v.storyGames = manager->mDBStory->GetStory(k)->schedule.mDefaultGamesCount;
        v.bagEntry = manager->mDBEquipment->GetHockeyBag(k)->equipmentCountX[5];
        return v;
    }

    void ExpectSame(const TeamView& a, const TeamView& b)
    {
        // Compares the whole record, including the bytes of the name after its terminator.
        EXPECT_EQ(std::memcmp(&a.team, &b.team, sizeof a.team), 0);
        EXPECT_EQ(a.names, b.names);
        EXPECT_EQ(a.jerseys, b.jerseys);
        EXPECT_EQ(a.goals, b.goals);
        EXPECT_EQ(a.captain, b.captain);
        EXPECT_EQ(a.lineupNames, b.lineupNames);
        EXPECT_EQ(a.equipmentLevel, b.equipmentLevel);
        EXPECT_EQ(a.storyGames, b.storyGames);
        EXPECT_EQ(a.bagEntry, b.bagEntry);
    }

    // Removes slot 0 until no custom team is left, so two teams take two passes. Each store has
    // its own delete call, and all five must be made in the same pass to keep the slots of the
    // stores in step.
    void DeleteAllCustomTeams()
    {
        while (manager->mDBTeams->mCustomTeamCount > 0) {
            manager->mDBTeams->DeleteTeam(0);
            manager->mDBRosters->DeleteRoster(0);
            manager->mDBLines->DeleteLine(0);
            manager->mDBLineups->DeleteLineup(0);
            manager->mDBStory->DeleteStory(0);
        }
    }
};

TEST_F(SaveFranchiseTest, FranchiseRoundTripThroughCardBytes)
{
    MakeCustomTeam("Alpha", 40);
    MakeCustomTeam("Beta", 60);
    TeamView a = View(0), b = View(1);
    // Taken with both teams present; after a load it shows whether players were lost or doubled.
    int players = manager->mDBPlayers->mCustomPlayerCount;

    std::vector<uint8_t> bytes(FE_FRANCHISE_FILE_SIZE);
    ASSERT_TRUE(manager->GetSaveImage(eFRANCHISE_FILE, bytes.data(), FE_FRANCHISE_FILE_SIZE, nullptr, false));
    ASSERT_TRUE(manager->VerifyCheckSum(bytes.data(), eFRANCHISE_FILE));

    DeleteAllCustomTeams();
    // With the tables known to be empty, the comparisons below can only be met by what the image
    // brings back.
    ASSERT_EQ(manager->mDBPlayers->mCustomPlayerCount, 0);
    ASSERT_TRUE(manager->SetSaveImage(eFRANCHISE_FILE, bytes.data(), FE_FRANCHISE_FILE_SIZE));
    ASSERT_EQ(manager->mDBTeams->mCustomTeamCount, 2u);
    ExpectSame(View(0), a);
    ExpectSame(View(1), b);
    EXPECT_EQ(manager->mDBPlayers->mCustomPlayerCount, players);

    // Loading again over the loaded franchise replaces it: no team or
    // player is left twice.
    ASSERT_TRUE(manager->SetSaveImage(eFRANCHISE_FILE, bytes.data(), FE_FRANCHISE_FILE_SIZE));
    // Still 2 and not 4: the second load did not add to the first.
    EXPECT_EQ(manager->mDBTeams->mCustomTeamCount, 2u);
    EXPECT_EQ(manager->mDBPlayers->mCustomPlayerCount, players);
    ExpectSame(View(1), b);
}

// The original team stays in place during the load, so the image adds a second team in slot 1 and
// both can be compared side by side.
TEST_F(SaveFranchiseTest, TeamImageWithPlayersMakesNewPlayersAndRemapsTheLineup)
{
    unsigned team = MakeCustomTeam("Gamma", 50);
    TeamView g = View(0);
    auto f = Zeroed<tFETeamFile>();
    tFEPlayer players[FE_ROSTER_SLOTS];
    manager->GetCustomTeamsData(static_cast<int>(team), f.get(), players);
    // A filled entry has a nonzero checksum; zero stands for an absent team.
    ASSERT_NE(f->checkSum, 0u);
    uint16_t savedGoalie = f->lineup.goalie;

    manager->SetCustomTeamsData(f.get(), false, players);
    ASSERT_EQ(manager->mDBTeams->mCustomTeamCount, 2u);
    TeamView copy = View(1);
    ExpectSame(copy, g);
    // The copy's goalie is a new player, not the saved one.
    EXPECT_NE(manager->mDBLineups->GetLineup(D() + 1)->goalie, savedGoalie);
    // Roster entries are table indexes, so different values mean that the copy has player records
    // of its own.
    EXPECT_NE(manager->mDBRosters->GetRoster(D() + 1)->players[0], manager->mDBRosters->GetRoster(team)->players[0]);
}

// With no player array there is nothing to create players from, so the roster's table indexes must
// arrive unchanged. The flag true sends the team to the season teams.
TEST_F(SaveFranchiseTest, TeamImageWithoutPlayersKeepsTheSavedIndexes)
{
    unsigned team = MakeCustomTeam("Delta", 45);
    auto f = Zeroed<tFETeamFile>();
    manager->GetCustomTeamsData(static_cast<int>(team), f.get(), nullptr);
    manager->SetCustomTeamsData(f.get(), true, nullptr);
    ASSERT_EQ(manager->mDBTeams->mSeasonCustomTeamCount, 1u);
    // The season teams start after the DB_CUSTOM_TEAMS slots kept for custom teams.
    unsigned seasonTeam = D() + DB_CUSTOM_TEAMS;
    EXPECT_EQ(std::memcmp(manager->mDBRosters->GetRoster(seasonTeam)->players,
                          manager->mDBRosters->GetRoster(team)->players, sizeof(tFERoster::players)),
              0);
}

TEST_F(SaveFranchiseTest, AbsentTeamGivesAnEmptyEntry)
{
    auto f = Zeroed<tFETeamFile>();
    // Planted so that the zero expected below must have been written by the call.
    f->checkSum = 123;
    manager->GetCustomTeamsData(static_cast<int>(D() + 3), f.get(), nullptr);
    EXPECT_EQ(f->checkSum, 0u);
}

TEST_F(SaveFranchiseTest, DamagedFranchiseImagesChangeNothing)
{
    MakeCustomTeam("Alpha", 40);
    MakeCustomTeam("Beta", 60);
    auto good = Zeroed<tFEFranchiseFile>();
    manager->GetFranchiseData(good.get());
    TeamView a = View(0), b = View(1);

    struct Case {
        const char* what;
        void (*damage)(tFEFranchiseFile*);
        // True where the damage lies inside a team entry, whose own checksum must then be renewed
        // so that the field's check is reached. The players lie outside the entries, and the last
        // case needs the team's checksum to stay wrong.
        bool resealTeam;
    } cases[] = {
        {"division out of range", [](tFEFranchiseFile* f) { f->customTeams[1].team.division = 6; }, true},
        {"captain outside the roster", [](tFEFranchiseFile* f) { f->customTeams[0].stats.captainIndex = 40; }, true},
        {"team name without its end",
         [](tFEFranchiseFile* f) { std::memset(f->customTeams[0].team.name, 'x', sizeof f->customTeams[0].team.name); },
         true},
        {"story schedule count", [](tFEFranchiseFile* f) { f->customTeams[1].story.schedule.mDefaultGamesCount = 16; },
         true},
        {"hero equipment wearer",
         [](tFEFranchiseFile* f) { f->customTeams[0].story.heroEquipmentPlayerIndices[0] = 30; }, true},
        {"player position", [](tFEFranchiseFile* f) { f->customTeamPlayers[23 + 2].position = 9; }, false},
        {"player style", [](tFEFranchiseFile* f) { f->customTeamPlayers[0].playStyle = 6; }, false},
        {"a team's own checksum", [](tFEFranchiseFile* f) { f->customTeams[1].team.id ^= 1; }, false},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so damage never adds up. With division set to 6, for
        // instance, both checksums are made right again and only the range of the field is left to
        // refuse the image.
        auto bad = Zeroed<tFEFranchiseFile>();
        *bad = *good;
        c.damage(bad.get());
        if (c.resealTeam) {
            // Entries with checksum zero are absent teams and must stay zero, or they would count
            // as present.
            for (tFETeamFile& t : bad->customTeams)
                if (t.checkSum)
                    t.checkSum = ImageCheckSum(t);
        }
        // Comes after the team checksums, because those are part of the image that this one
        // covers.
        bad->checkSum = ImageCheckSum(*bad);
        std::vector<uint8_t> bytes(FE_FRANCHISE_FILE_SIZE);
        WriteFranchiseFile(*bad, bytes.data());
        EXPECT_FALSE(manager->SetSaveImage(eFRANCHISE_FILE, bytes.data(), FE_FRANCHISE_FILE_SIZE)) << c.what;
        // Stops the test if a team is gone, since View reads slots 0 and 1 without checking that
        // they exist.
        ASSERT_EQ(manager->mDBTeams->mCustomTeamCount, 2u) << c.what;
        ExpectSame(View(0), a);
        ExpectSame(View(1), b);
    }
    // A flipped bit anywhere fails the outer checksum.
    std::vector<uint8_t> bytes(FE_FRANCHISE_FILE_SIZE);
    WriteFranchiseFile(*good, bytes.data());
    // Damages a byte near the start, byte 17480 and the last byte, this time without renewing a
    // checksum.
    for (size_t at : {size_t{4}, size_t{16104 + 1376}, size_t{FE_FRANCHISE_FILE_SIZE - 1}}) {
        std::vector<uint8_t> bad = bytes;
        bad[at] ^= 0x02;
        EXPECT_FALSE(manager->SetSaveImage(eFRANCHISE_FILE, bad.data(), FE_FRANCHISE_FILE_SIZE)) << at;
    }
    EXPECT_EQ(manager->mDBTeams->mCustomTeamCount, 2u);
}

TEST_F(SaveFranchiseTest, DamagedTeamImageIsSkippedSilently)
{
    unsigned team = MakeCustomTeam("Eps", 45);
    auto f = Zeroed<tFETeamFile>();
    tFEPlayer players[FE_ROSTER_SLOTS];
    manager->GetCustomTeamsData(static_cast<int>(team), f.get(), players);
    int before = manager->mDBPlayers->mCustomPlayerCount;
    // Changed after the checksum was taken, so the entry no longer matches it.
    f->lineup.goalie ^= 1;
    manager->SetCustomTeamsData(f.get(), false, players);
    EXPECT_EQ(manager->mDBTeams->mCustomTeamCount, 1u);
    // An equal count shows that the skipped team left no new players behind.
    EXPECT_EQ(manager->mDBPlayers->mCustomPlayerCount, before);
}

TEST(SaveRemapLineup, DefenceThenForwardsThenGoalieFirstMatchWins)
{
    tFELineup l;
    // Sets every place to 0xFFFF, the empty uid, so only the places filled below hold players.
    std::memset(&l, 0xFF, sizeof l);
    l.forwards[0].skaters[0] = 10;
    l.defense[2].skaters[1] = 11;
    l.goalie = 12;
    l.forwards[3].skaters[2] = 99;
    // The uid 10 is listed twice, with 20 and 30 as its new values. The first pair wins, so the
    // forward becomes 20. The uid 99 is not listed and stays, as do the empty places.
    unsigned short oldUids[] = {10, 11, 12, 10};
    unsigned short newUids[] = {20, 21, 22, 30};
    RemapLineup(&l, oldUids, newUids, 4);
    EXPECT_EQ(l.forwards[0].skaters[0], 20);
    EXPECT_EQ(l.defense[2].skaters[1], 21);
    EXPECT_EQ(l.goalie, 22);
    EXPECT_EQ(l.forwards[3].skaters[2], 99);
    EXPECT_EQ(l.forwards[1].skaters[0], 0xFFFF);
}

}  // namespace
