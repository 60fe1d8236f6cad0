// The checksum rule and the byte layout of the save images, checked against
// offsets written out by hand from the format table rather than through the
// structs, so that a writer and a struct cannot share a mistake.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bWare/inc/bBytes.h"
#include "tests/Global/db/save_support.h"

namespace {

using savetest::Zeroed;

// The position is a byte offset, not a word index, and it is not checked, so four bytes must
// follow it inside the image.
uint32_t Word(const std::vector<uint8_t>& b, size_t at)
{
    return bLoad32(b.data() + at);
}
uint16_t Half(const std::vector<uint8_t>& b, size_t at) { return bLoad16(b.data() + at); }

// The checksum is the inverted sum, so a sum of 0 gives all ones and an empty image does not pass
// with a stored 0. Word 0 is left out because the checksum itself is stored there.
TEST(SaveChecksum, AllZeroWordsGiveAllOnes)
{
    std::vector<uint8_t> image(FE_GAME_FILE_SIZE, 0);
    image[0] = 0x55;  // word 0 is not summed
    EXPECT_EQ(SaveImageCheckSum(image.data(), FE_GAME_FILE_SIZE), 0xFFFFFFFFu);
}

TEST(SaveChecksum, SumsLittleEndianWordsAfterTheFirstAndWraps)
{
    std::vector<uint8_t> image(16, 0);
    // Adding 0xFFFFFFFF takes one away modulo 2^32: 0x04030201 becomes 0x04030200, then 0x10 makes
    // it 0x04030210, and inverting gives 0xFBFCFDEF.
    const uint8_t words[] = {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x00, 0x00, 0x00};
    std::memcpy(image.data() + 4, words, sizeof words);
    // 0x04030201 + 0xFFFFFFFF + 0x10 = 0x04030210 modulo 2^32.
    EXPECT_EQ(SaveImageCheckSum(image.data(), 16), ~0x04030210u);
}

// A type outside the four known ones has size 0, both right after the last one and at the top of
// the range.
TEST(SaveChecksum, ImageSizesByType)
{
    const struct {
        unsigned type, size;
    } cases[] = {{eSETTINGS_FILE, 9164}, {eSEASON_FILE, 369124}, {eTOURNEY_FILE, 198412}, {eFRANCHISE_FILE, 31804},
                 {4, 0},                 {0xFFFFFFFFu, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GetSaveImageSize(c.type), c.size) << c.type;
}

TEST(SaveLayout, SettingsImageFieldsSitAtTheirOffsets)
{
    auto f = Zeroed<tFEGameFile>();
    // The values differ from field to field and from byte to byte, so swapped fields or a wrong
    // byte order cannot pass.
    f->checkSum = 0x11223344;
    f->settings.checkSum = 0xA1A2A3A4;
    f->settings.palMode = 0x0102;
    f->settings.autoSave = 0x0304;
    std::strcpy(f->settings.users[1].name, "ABC");
    f->settings.records[0].recUnion.onei.record = 0x05060708;
    f->settings.settings.cheatMask = 0xCAFEF00D;
    f->globalSettings.gamesWonAsTeam[74] = 0x0BADBEEF;
    f->tkbRosters[0].players[0] = 0x1234;
    f->tkbRosters[29].captainIndex = 0x77;
    f->tkbLineups[29].goalie = 0x4321;
    std::vector<uint8_t> b(FE_GAME_FILE_SIZE);
    WriteGameFile(*f, b.data());
    EXPECT_EQ(Word(b, 0), 0x11223344u);
    EXPECT_EQ(Word(b, 4), 0xA1A2A3A4u);
    EXPECT_EQ(Half(b, 8), 0x0102);
    EXPECT_EQ(Half(b, 10), 0x0304);
    // The settings start at 4, after the outer checksum; their own checksum and two flags take 8
    // bytes, and one user takes 168. Comparing four bytes includes the terminator.
    EXPECT_EQ(std::memcmp(&b[4 + 8 + 168], "ABC", 4), 0);
    EXPECT_EQ(Word(b, 4 + 2696), 0x05060708u);
    EXPECT_EQ(Word(b, 4 + 3848 + 992), 0xCAFEF00Du);
    // The last word of the 896-byte global block, at 5740; the rosters follow directly at 5744.
    EXPECT_EQ(Word(b, 4848 + 896 - 4), 0x0BADBEEFu);
    EXPECT_EQ(Half(b, 5744), 0x1234);
    EXPECT_EQ(Word(b, 5744 + 29 * 76 + 72), 0x77u);
    // The line-ups start where 30 rosters of 76 bytes end: 5744 + 2280 = 8024. Thirty line-ups of
    // 38 bytes then reach 9164, the size of the image.
    EXPECT_EQ(Half(b, 8024 + 29 * 38 + 36), 0x4321);

    // A field missed by the reader would be lost here, and the second image would differ from the
    // first.
    tFEGameFile back;
    ReadGameFile(b.data(), &back);
    std::vector<uint8_t> again(FE_GAME_FILE_SIZE);
    WriteGameFile(back, again.data());
    EXPECT_EQ(again, b);
}

TEST(SaveLayout, TeamAndFranchiseImagesFieldsSitAtTheirOffsets)
{
    auto f = Zeroed<tFEFranchiseFile>();
    // Each custom team has 23 players in this flat array, so index 23 opens the second team.
    f->customTeamPlayers[23].uid = 0x4001;  // team 1's first player
    tFETeamFile& t = f->customTeams[4];
    t.checkSum = 0xDEADBEEF;
    t.stats.jerseys[23] = 99;
    t.stats.franchise[23].penaltyMinutes = 0x0506;
    t.stats.captainIndex = 7;
    t.team.id = 0x01020304;
    t.roster.players[0] = 0x0A0B;
    t.lineup.goalie = 0x0C0D;
    t.hockeyBag.equipmentCountX[251] = 9;
    t.padding[0] = t.padding[1] = 0xEE;  // not a field of the file: written as zero
    t.story.difficulty = 3;
    t.story.flags = 0xF00DF00D;
    std::vector<uint8_t> b(FE_FRANCHISE_FILE_SIZE);
    WriteFranchiseFile(*f, b.data());
    EXPECT_EQ(Half(b, 4 + 23 * 140), 0x4001);
    // The teams follow the checksum and 5 * 23 = 115 players of 140 bytes: 4 + 16100 = 16104.
    // Index 4 is the last team.
    const size_t team = 16104 + 4 * 3140;
    EXPECT_EQ(Word(b, team), 0xDEADBEEFu);
    EXPECT_EQ(b[team + 4 + 23], 99);
    // Inside the team: 4 bytes of checksum, 24 jerseys, 23 entries of 56 bytes, then the penalty
    // minutes at 40 within the entry.
    EXPECT_EQ(Half(b, team + 4 + 24 + 23 * 56 + 40), 0x0506);
    EXPECT_EQ(Word(b, team + 1372), 7u);
    EXPECT_EQ(Word(b, team + 1376), 0x01020304u);
    EXPECT_EQ(Half(b, team + 1592), 0x0A0B);
    EXPECT_EQ(Half(b, team + 1668 + 36), 0x0C0D);
    EXPECT_EQ(b[team + 1706 + 251], 9);
    // The two bytes after the 252 equipment counts bring the story to 1960; the 0xEE set in the
    // struct must not reach the file.
    EXPECT_EQ(b[team + 1958], 0);
    EXPECT_EQ(b[team + 1959], 0);
    EXPECT_EQ(Half(b, team + 1960), 3);
    EXPECT_EQ(Word(b, team + 1960 + 1176), 0xF00DF00Du);
    // The last team ends exactly with the image, so nothing follows it.
    EXPECT_EQ(b.size(), team + 3140);
}

// Mostly the last element of each array is set: its offset is right only if both the start of the
// array and the size of its elements are.
TEST(SaveLayout, SeasonImageFieldsSitAtTheirOffsets)
{
    auto f = Zeroed<tFESeasonFile>();
    std::strcpy(f->name, "Mine");
    f->userTeams = 0x0F;
    f->seasonOver = 1;
    f->playoffOnly = 0x0102;
    f->seasonTeams[29] = 0x1D;
    f->seasonConferences[1][14] = 0x21;
    f->divisions[5][4] = 0x22;
    f->playoffTeams[29] = 0x23;
    f->playoffConferences[1][7] = 0x24;
    f->matchups[14].matchupOver = 0x0102;
    f->schedule.mDefaultGamesCount = 0x0506;
    f->schedule.mGamesDB[1229].homeTeam = 0x31;
    f->playoffLength = 7;
    f->round = 2;
    f->tradeDeadline = 1;
    f->tradeLogic = 1;
    f->rosters[0].players[0] = 0x8001;
    f->rosterStats[29].trades[9].day = 0x0708;
    f->lineups[29].goalie = 0x0910;
    f->customTeamPlayers[367].uid = 0x8123;
    f->numCustomTeamPlayers = 0x0111;
    f->padding[0] = 0xEE;
    f->customTeams[15].checkSum = 0xABCDEF01;
    f->freeAgents[643].jersey = 0x0202;
    f->customPlayers[19].uid = 0x6005;
    f->impactPlayers[74].initial[2][5] = 'Z';
    f->freeAgentsCount = 0x0203;
    f->customPlayersCount = 0x0004;
    std::vector<uint8_t> b(FE_SEASON_FILE_SIZE);
    WriteSeasonFile(*f, b.data());
    EXPECT_EQ(std::memcmp(&b[4], "Mine", 5), 0);
    EXPECT_EQ(Word(b, 68), 0x0Fu);
    EXPECT_EQ(Half(b, 72), 1);
    EXPECT_EQ(Half(b, 74), 0x0102);
    EXPECT_EQ(Word(b, 76 + 29 * 4), 0x1Du);
    // Two conferences of 15 lie flat, so [1][14] is word 15 + 14 = 29. Likewise divisions [5][4]
    // is 5 * 5 + 4 = 29 and playoffConferences [1][7] is 8 + 7 = 15.
    EXPECT_EQ(Word(b, 2116 + 29 * 4), 0x21u);
    EXPECT_EQ(Word(b, 2236 + 29 * 4), 0x22u);
    EXPECT_EQ(Word(b, 2356 + 29 * 4), 0x23u);
    EXPECT_EQ(Word(b, 4396 + 15 * 4), 0x24u);
    EXPECT_EQ(Half(b, 4460 + 14 * 452 + 2), 0x0102);
    EXPECT_EQ(Word(b, 11240 + 4), 0x0506u);
    // The schedule has 108 bytes before its 1230 games of 64 bytes, ending at 90068, where the
    // four single-byte fields begin.
    EXPECT_EQ(b[11240 + 108 + 1229 * 64 + 4], 0x31);
    EXPECT_EQ(b[90068], 7);
    EXPECT_EQ(b[90069], 2);
    EXPECT_EQ(b[90070], 1);
    EXPECT_EQ(b[90071], 1);
    EXPECT_EQ(Half(b, 90072), 0x8001);
    // The last two bytes of the last statistics block: the trades start at 2712, the tenth is 9 *
    // 20 further on and its day sits at 18.
    EXPECT_EQ(Half(b, 92352 + 29 * 2912 + 2712 + 9 * 20 + 18), 0x0708);
    EXPECT_EQ(Half(b, 179712 + 29 * 38 + 36), 0x0910);
    EXPECT_EQ(Half(b, 180852 + 367 * 140), 0x8123);
    EXPECT_EQ(Half(b, 232372), 0x0111);
    // The padding after the count is written as zero and brings the custom teams to 232376.
    EXPECT_EQ(b[232374], 0);
    EXPECT_EQ(Word(b, 232376 + 15 * 3140), 0xABCDEF01u);
    EXPECT_EQ(Half(b, 282616 + 643 * 116 + 2), 0x0202);
    EXPECT_EQ(Half(b, 357320 + 19 * 140), 0x6005);
    // Each of the 75 entries is 120 bytes; the initials start at 99 in rows of six, so [2][5] is 2
    // * 6 + 5 = 17 further on.
    EXPECT_EQ(b[360120 + 74 * 120 + 99 + 17], 'Z');
    EXPECT_EQ(Half(b, 369120), 0x0203);
    EXPECT_EQ(Half(b, 369122), 0x0004);

    auto back = Zeroed<tFESeasonFile>();
    ReadSeasonFile(b.data(), back.get());
    std::vector<uint8_t> again(FE_SEASON_FILE_SIZE);
    WriteSeasonFile(*back, again.data());
    EXPECT_EQ(again, b);
}

// The tournament shares the record formats of the season image but not its layout: there are 16
// teams and rosters, and other offsets throughout.
TEST(SaveLayout, TourneyImageFieldsSitAtTheirOffsets)
{
    auto f = Zeroed<tFETourneyFile>();
    f->tourneyTeams[15] = 0x0F;
    f->userTeams = 0x3;
    f->tourneyTeamStats[15].goals = 0x0102;
    f->tourneyConferences[1][7] = 0x0E;
    f->tourneyGroups[3][3] = 0x0D;
    f->matchups[0].matchupSet = 1;
    f->tourneyLength = 5;
    f->round = 3;
    f->rosters[15].captainIndex = 9;
    f->rosterStats[29].timesTraded[23] = 4;
    f->customTeamPlayers[0].uid = 0x8000;
    f->numCustomTeamPlayers = 1;
    f->customTeams[0].checkSum = 0x01010101;
    std::vector<uint8_t> b(FE_TOURNEY_FILE_SIZE);
    WriteTourneyFile(*f, b.data());
    EXPECT_EQ(Word(b, 68 + 15 * 4), 0x0Fu);
    EXPECT_EQ(Word(b, 132), 0x3u);
    EXPECT_EQ(Half(b, 136 + 15 * 64 + 12), 0x0102);
    EXPECT_EQ(Word(b, 1160 + 15 * 4), 0x0Eu);
    // Four groups of four lie flat, so [3][3] is word 3 * 4 + 3 = 15.
    EXPECT_EQ(Word(b, 1224 + 15 * 4), 0x0Du);
    EXPECT_EQ(Half(b, 1288), 1);
    // Length and round take two bytes each here, where the season image stores them as single
    // bytes.
    EXPECT_EQ(Half(b, 8068), 5);
    EXPECT_EQ(Half(b, 8070), 3);
    EXPECT_EQ(Word(b, 8072 + 15 * 76 + 72), 9u);
    // There are 30 statistics blocks although only 16 rosters are stored: 9288 + 30 * 2912 =
    // 96648, where the custom players start.
    EXPECT_EQ(b[9288 + 29 * 2912 + 2688 + 23], 4);
    EXPECT_EQ(Half(b, 96648), 0x8000);
    EXPECT_EQ(Half(b, 148168), 1);
    EXPECT_EQ(Word(b, 148172), 0x01010101u);
}

class SaveVerifyTest : public savetest::SaveTest {};

TEST_F(SaveVerifyTest, VerifyCheckSumChecksTheTypesSize)
{
    // The season image is the largest of the four, so one buffer serves each type in turn.
    std::vector<uint8_t> image(FE_SEASON_FILE_SIZE, 0);
    for (unsigned type = eSETTINGS_FILE; type <= eFRANCHISE_FILE; ++type) {
        unsigned size = GetSaveImageSize(type);
        std::fill(image.begin(), image.end(), 0);
        image[size - 1] = 0x80;  // the type's last byte counts...
        if (size < image.size())
            image[size] = 0x01;  // ...the byte past it does not (when there is one)
        // The sum is stored in word 0, which the checksum skips, so storing it does not change the
        // result and CheckSum still returns the same value below.
        uint32_t sum = SaveImageCheckSum(image.data(), size);
        std::memcpy(image.data(), &sum, 4);
        EXPECT_TRUE(manager->VerifyCheckSum(image.data(), static_cast<eFILE_TYPE>(type))) << type;
        EXPECT_EQ(manager->CheckSum(image.data(), size), sum);
        // Raising the last byte from 0x80 to 0x81 adds 0x01000000 to the last word, so the stored
        // checksum no longer fits.
        image[size - 1] = 0x81;
        EXPECT_FALSE(manager->VerifyCheckSum(image.data(), static_cast<eFILE_TYPE>(type))) << type;
    }
    // A type without a known size is refused whatever the image holds.
    EXPECT_FALSE(manager->VerifyCheckSum(image.data(), static_cast<eFILE_TYPE>(7)));
}

}  // namespace
