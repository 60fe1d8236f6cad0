// The settings records as the settings save stores them, and the repair of a
// damaged settings record.
#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/db/DBGame.h"
#include "Global/src/pad/GlobalPad.h"

namespace {

// These tests feed hand-built byte arrays to the settings readers, compare the fields that come
// out, and write them back to see that the same bytes return. They also pin what CheckGameSettings
// leaves alone and what it repairs. Put32 lays a value down low byte first whatever the host's
// byte order, so 0x80000001 becomes 01 00 00 80. SettingsFixture gives each settings test a fresh
// record, which must pass through ReadGameSettings before the check can run on it.
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A settings record written by hand from the record's offsets.
struct SettingsFixture {
    // Bytes not set below stay zero, and the round trip compares all 996.
    uint8_t bytes[996] = {};
    SettingsFixture()
    {
        bytes[2] = 15;     // speed
        // The two bytes differ so that a swapped order would show, as 0x0201.
        bytes[14] = 0x02;  // faceoffs 0x0102
        bytes[15] = 0x01;
        bytes[16] = 3;     // camera
        bytes[39] = 4;     // periodLength
        bytes[43] = 17;    // sfxVolume
        bytes[49] = 2;     // broadcastSetting
        Put32(bytes + 56, 0);           // goalieControl[1]
        Put32(bytes + 60, 5);           // numSongs
        Put32(bytes + 64, 0x1F);        // songStatus
        Put32(bytes + 68, PAD_SHOT);    // pad 0, cross
        // A pad takes 68 bytes: two rows of eight 4-byte entries, then rumble at 64.
        Put32(bytes + 68 + 32, PAD_DEKE);  // pad 0, second row, cross
        Put32(bytes + 68 + 64, 0);      // pad 0 rumble
        // This is offset 572, entry 28 / 4 = 7 of the first row. Eight pads end at 68 + 8 * 68 =
        // 612, where the advanced settings start.
        Put32(bytes + 68 + 7 * 68 + 28, PAD_TAUNT);  // pad 7, R2
        Put32(bytes + 612 + 56, 0x40000000);  // afterWhistleTime 2.0
        Put32(bytes + 612 + 188, 55);          // fightHealth
        Put32(bytes + 612 + 312, 9);           // staminaLostDuringFights
        // The lengths 7 and 8 include the terminating zero. Each name has 32 bytes: 928 to 960,
        // then 960 to 992.
        std::memcpy(bytes + 928, "skater", 7);
        std::memcpy(bytes + 960, "hunter2", 8);
        Put32(bytes + 992, 0x80000001u);
    }
};

TEST(GameSettingsRecord, ReadsAndWritesTheSaveLayout)
{
    SettingsFixture fixture;
    tGameSettings s;
    // The fill makes a field the reader skips stand out; otherwise the fields expected to be 0
    // could pass by luck.
    std::memset(&s, 0xCC, sizeof(s));
    ReadGameSettings(fixture.bytes, &s);
    EXPECT_EQ(s.speed, 15);
    EXPECT_EQ(s.faceoffs, 0x0102);
    EXPECT_EQ(s.camera, 3);
    EXPECT_EQ(s.periodLength, 4);
    EXPECT_EQ(s.sfxVolume, 17);
    EXPECT_EQ(s.broadcastSetting, 2);
    EXPECT_EQ(s.goalieControl[1], 0u);
    EXPECT_EQ(s.jukebox.numSongs, 5u);
    EXPECT_EQ(s.jukebox.songStatus, 0x1Fu);
    EXPECT_EQ(s.padMappingArray[0].padMapping[0][0], static_cast<uint32_t>(PAD_SHOT));
    EXPECT_EQ(s.padMappingArray[0].padMapping[1][0], static_cast<uint32_t>(PAD_DEKE));
    EXPECT_EQ(s.padMappingArray[0].rumble, 0u);
    EXPECT_EQ(s.padMappingArray[7].padMapping[0][7], static_cast<uint32_t>(PAD_TAUNT));
    EXPECT_EQ(s.advanced.afterWhistleTime, 2.0f);
    EXPECT_EQ(s.advanced.fightHealth, 55);
    EXPECT_EQ(s.advanced.staminaLostDuringFights, 9);
    EXPECT_STREQ(s.userName, "skater");
    EXPECT_STREQ(s.password, "hunter2");
    EXPECT_EQ(s.cheatMask, 0x80000001u);

    uint8_t out[996];
    std::memset(out, 0xCC, sizeof(out));
    WriteGameSettings(s, out);
    // A byte the writer never sets would still be 0xCC and differ here.
    EXPECT_EQ(std::memcmp(out, fixture.bytes, sizeof(out)), 0);
}

TEST(GameSettingsRecord, GlobalSettingsRoundTrip)
{
    uint8_t bytes[896] = {};
    Put32(bytes + 4, 0x00010002);  // unlockBits[1]
    bytes[40 + 255] = 7;           // tracker[255]
    Put32(bytes + 296 + 4 * 17, 3);       // gamesPlayedAsTeam[17]
    // Index 74 is the last of 75 counters: 596 + 296 = 892, so it ends exactly at byte 896.
    Put32(bytes + 296 + 300 + 4 * 74, 9);  // gamesWonAsTeam[74]
    tGlobalSettings g;
    ReadGlobalSettings(bytes, &g);
    EXPECT_EQ(g.unlockables.unlockBits[1], 0x00010002u);
    EXPECT_EQ(g.unlockables.tracker[255], 7);
    EXPECT_EQ(g.gamesPlayedAsTeam[17], 3u);
    EXPECT_EQ(g.gamesWonAsTeam[74], 9u);
    uint8_t out[896];
    WriteGlobalSettings(g, out);
    EXPECT_EQ(std::memcmp(out, bytes, sizeof(out)), 0);
}

TEST(GameSettingsRecord, ARecordInRangePassesTheCheckUnchanged)
{
    SettingsFixture fixture;
    tGameSettings s;
    ReadGameSettings(fixture.bytes, &s);
    // The fixture leaves most advanced fields zero, shotAccuracy among them, and the next test
    // expects even 0.5 to be raised to 1.0.
    s.advanced = gDefaultAdvancedSettings;
    tGameSettings before = s;
    EXPECT_TRUE(CheckGameSettings(&s, "KREXPRO.db"));
    EXPECT_EQ(std::memcmp(&s, &before, sizeof(s)), 0);
}

TEST(GameSettingsRecord, DamagedFieldsAreBroughtBackIntoRange)
{
    SettingsFixture fixture;
    tGameSettings s;
    ReadGameSettings(fixture.bytes, &s);
    s.advanced = gDefaultAdvancedSettings;
    s.jukebox.numSongs = 40;
    s.padMappingArray[3].padMapping[1][4] = 57;
    s.padMappingArray[3].padMapping[0][2] = 0xFFFFFFFFu;
    s.musicVolume = 200;
    s.speed = 21;
    s.advanced.controllerLatency = 60;
    s.advanced.shooting = -51;
    s.advanced.shotAccuracy = 0.5f;
    uint32_t nan = 0x7FC00000u;
    // A NaN compares false with every limit, so a plain clamp would let it through; the repair is
    // expected to give 0.0.
    std::memcpy(&s.advanced.turboSpeed, &nan, 4);
    // All 32 characters are filled, leaving no terminator. The repair must put a zero in the last
    // one, which keeps 31.
    std::memset(s.password, 'x', sizeof(s.password));

    // False reports that something had to be changed.
    EXPECT_FALSE(CheckGameSettings(&s, "KREXPRO.db"));
    EXPECT_EQ(s.jukebox.numSongs, 32u);
    EXPECT_EQ(s.padMappingArray[3].padMapping[1][4], static_cast<uint32_t>(PAD_BLOCKPUCK));
    EXPECT_EQ(s.padMappingArray[3].padMapping[0][2], static_cast<uint32_t>(PAD_DEKE));
    EXPECT_EQ(s.musicVolume, 20);
    EXPECT_EQ(s.speed, 20);
    EXPECT_EQ(s.advanced.controllerLatency, 59);
    EXPECT_EQ(s.advanced.shooting, -50);
    EXPECT_EQ(s.advanced.shotAccuracy, 1.0f);
    EXPECT_EQ(s.advanced.turboSpeed, 0.0f);
    EXPECT_EQ(s.password[31], 0);
    EXPECT_EQ(std::strlen(s.password), 31u);
    // Fields that were in range are left alone.
    EXPECT_EQ(s.padMappingArray[0].padMapping[0][0], static_cast<uint32_t>(PAD_SHOT));
    EXPECT_EQ(s.sfxVolume, 17);
}

}  // namespace
