// User profiles: creation with name de-duplication, deletion re-pointing the
// match's user slots, the save copy and the record format.
#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBUsers.h"

namespace {

// The record is read and then written back, so ReadFEUser and WriteFEUser must agree on the
// offsets and on the length of 168 bytes.
TEST(UserRecord, ReadsTheFieldsAtTheirOffsets)
{
    uint8_t b[168] = {};
    std::memcpy(b, "Skater", 6);
    b[10] = 12;   // gamesPlayed
    b[14] = 5;    // goals
    // Stored low byte first: 0x34 + (0x12 << 8) = 0x1234.
    b[64] = 0x34;  // breakAwayGoalsAgainst
    b[65] = 0x12;
    const float possession = 61.5f;
    std::memcpy(&b[68], &possession, 4);
    b[76] = 3;    // ppGoals
    b[98] = 2;    // VelmontCupsWon
    b[100] = 4;   // first action of the pad mapping
    b[164] = 1;   // rumble
    tFEUser u;
    ReadFEUser(b, &u);
    EXPECT_STREQ(u.name, "Skater");
    EXPECT_EQ(u.gamesPlayed, 12);
    EXPECT_EQ(u.goals, 5);
    EXPECT_EQ(u.breakAwayGoalsAgainst, 0x1234);
    EXPECT_FLOAT_EQ(u.timeOfPossesion, 61.5f);
    EXPECT_EQ(u.ppGoals, 3);
    EXPECT_EQ(u.VelmontCupsWon, 2);
    EXPECT_EQ(u.padMappingArray.padMapping[0][0], 4u);
    EXPECT_EQ(u.padMappingArray.rumble, 1u);
    uint8_t again[168];
    WriteFEUser(u, again);
    EXPECT_EQ(std::memcmp(again, b, 168), 0);
}

class UsersTest : public ::testing::Test {
protected:
    cDBUsers users;
};

// A known name counts as success and adds nothing, so the return value alone does not tell whether
// a profile was made; the count does. An empty name gives 0, and 255 is the index for a name not
// found.
TEST_F(UsersTest, SameNameTwiceKeepsOneProfile)
{
    EXPECT_EQ(users.CreateUser("Anna"), 1);
    EXPECT_EQ(users.CreateUser("Anna"), 1);
    EXPECT_EQ(users.GetUserCount(), 1);
    EXPECT_EQ(users.CreateUser("anna"), 1);  // names are case-sensitive
    EXPECT_EQ(users.GetUserCount(), 2);
    EXPECT_EQ(users.CreateUser(""), 0);
    EXPECT_EQ(users.GetUserIndex("anna"), 1);
    EXPECT_EQ(users.GetUserIndex("Bob"), 255);
}

TEST_F(UsersTest, NewProfileStartsFromTheDefaultPadLayout)
{
    users.CreateUser("Pad");
    const tFEUser* u = users.GetUser(0);
    EXPECT_EQ(std::memcmp(&u->padMappingArray, &gConfigurations[0], sizeof(tFEPad)), 0);
    EXPECT_EQ(u->gamesPlayed, 0);
}

TEST_F(UsersTest, SeventeenthUserIsRefused)
{
    char name[8];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(name, sizeof name, "U%d", i);
        ASSERT_EQ(users.CreateUser(name), 1);
    }
    EXPECT_EQ(users.CreateUser("Extra"), 0);
    EXPECT_EQ(users.GetUserIndex("Extra"), 255);
    EXPECT_EQ(users.GetUserCount(), 16);
}

// The name field has ten bytes, as the counters start at offset 10, so nine characters and the
// terminator fit. "Maximilian" is cut to the same nine as the longer name and finds that profile.
TEST_F(UsersTest, LongNamesAreKeptInsideTheField)
{
    EXPECT_EQ(users.CreateUser("Maximilianus"), 1);
    EXPECT_STREQ(users.GetUser(0)->name, "Maximilia");
    EXPECT_EQ(users.CreateUser("Maximilian"), 1);  // the same once cut
    EXPECT_EQ(users.GetUserCount(), 1);
}

TEST_F(UsersTest, DeletingRePointsTheMatchSlotsAndThePrimaryUser)
{
    cDBGame game;
    const char* names[] = {"A", "B", "C", "D", "E"};
    for (const char* n : names)
        users.CreateUser(n);
    for (int s = 0; s < 8; ++s)
        game.mUsersGameStats[s].userIndex = 255;
    game.mUsersGameStats[3].userIndex = 4;
    game.mUsersGameStats[5].userIndex = 2;
    game.mUsersGameStats[6].userIndex = 1;
    users.SetPrimaryUser(3, true);
    // Removing index 2 closes the gap: the slot that held 4 now holds 3, the one that held 2 gets
    // 255 for no user, and 1 stays. The primary user moves from 3 to 2 and is still D.
    users.DeleteUser(2);
    EXPECT_EQ(game.mUsersGameStats[3].userIndex, 3u);
    EXPECT_EQ(game.mUsersGameStats[5].userIndex, 255u);
    EXPECT_EQ(game.mUsersGameStats[6].userIndex, 1u);
    EXPECT_EQ(game.mUsersGameStats[0].userIndex, 255u);
    EXPECT_EQ(users.GetUserCount(), 4);
    EXPECT_EQ(users.GetPrimaryUserIndex(), 2);
    EXPECT_STREQ(users.GetUser(2)->name, "D");
    EXPECT_STREQ(users.GetUser(3)->name, "E");
    EXPECT_EQ(users.GetUser(4)->name[0], 0);

    users.SetPrimaryUser(1, false);
    // Here the primary user's own profile is deleted, and index 0 takes over.
    users.DeleteUser(1);
    EXPECT_EQ(users.GetPrimaryUserIndex(), 0);
}

TEST_F(UsersTest, SaveCopyAndBackup)
{
    users.CreateUser("One");
    users.CreateUser("Two");
    tFEUser out[16];
    EXPECT_EQ(users.GetDatabase(out, 1), 1);
    EXPECT_EQ(users.GetDatabase(out, 16), 2);
    users.BackupUsers();
    users.EmptyDatabase();
    EXPECT_EQ(users.GetUserCount(), 0);
    out[1].name[9] = 'x';  // a damaged name from a save
    // Together with the byte above this fills all ten bytes and leaves no terminator, so
    // PutDatabase has to cut the name to nine characters before strlen can be used on it.
    std::memset(out[1].name, 'y', 9);
    users.PutDatabase(out, 2);
    EXPECT_EQ(users.GetUserCount(), 2);
    EXPECT_EQ(std::strlen(users.GetUser(1)->name), 9u);
    // The backup was taken before the database was emptied, so it brings back "Two" over the
    // damaged name.
    users.RestoreUsers();
    EXPECT_STREQ(users.GetUser(1)->name, "Two");
}

}  // namespace
