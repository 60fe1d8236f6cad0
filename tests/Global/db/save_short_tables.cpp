// Save images over a league whose files are shorter than the league: the
// images take only what the tables and their backups really hold.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/Global/db/save_support.h"

namespace {

using savetest::Zeroed;

// The test disc's league files in a folder of their own, the line-up file
// cut to its first records.
class ShortLineupFileTest : public filetest::FileSystemTest {
protected:
    static constexpr uint32_t FILE_LINEUPS = 10;

    void SetUp() override
    {
        filetest::FileSystemTest::SetUp();
        eeSetWarningsQuiet(true);
        std::random_device random;
        folder = std::filesystem::temp_directory_path() / ("krexpro-short-lineups-" + std::to_string(random()));
        std::filesystem::path fe = folder / "KREXPRO" / "FE";
        std::filesystem::create_directories(fe);
        std::filesystem::path disc = std::filesystem::path(KREXPRO_TEST_DISC_DIR) / "KREXPRO" / "FE";
        // The database files only: the front end's folders beside them are not read.
        for (const auto& entry : std::filesystem::directory_iterator(disc))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), fe / entry.path().filename());
        std::filesystem::resize_file(fe / "LINEUPS.DB", FILE_LINEUPS * FE_LINEUP_SIZE);
        iopSetHostDirectory(folder.string().c_str());
        bFileInit();
        manager = new cDBManager;
    }
    void TearDown() override
    {
        DeleteDBManagerForTest(manager);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        filetest::FileSystemTest::TearDown();
    }

    std::filesystem::path folder;
    cDBManager* manager = nullptr;
};

// The line-up backup holds only the file's line-ups; a settings image taken
// from the backup used to read the teams past them from beyond its end.
TEST_F(ShortLineupFileTest, SettingsFromTheBackupTakeTheLiveLineupsPastTheFile)
{
    ASSERT_EQ(manager->mDBLineups->mDefaultLineupCount, FILE_LINEUPS);
    const unsigned early = 3, late = 20;
    const tFELineup earlyBefore = *manager->mDBLineups->GetLineup(early);
    manager->BackupMode();
    manager->mDBLineups->GetLineup(early)->goalie = 0x1234;
    manager->mDBLineups->GetLineup(late)->goalie = 0x4321;

    auto f = Zeroed<tFEGameFile>();
    manager->GetGameFile(f.get(), true);
    EXPECT_EQ(std::memcmp(&f->tkbLineups[early], &earlyBefore, sizeof earlyBefore), 0);
    EXPECT_EQ(f->tkbLineups[late].goalie, 0x4321);
    manager->GetGameFile(f.get(), false);
    EXPECT_EQ(f->tkbLineups[early].goalie, 0x1234);

    // The image from the backup loads, line-ups and all.
    manager->GetGameFile(f.get(), true);
    std::vector<uint8_t> image(FE_GAME_FILE_SIZE);
    WriteGameFile(*f, image.data());
    manager->RestoreMode();
    manager->mDBLineups->GetLineup(late)->goalie = 0x0BAD;
    EXPECT_TRUE(manager->SetSaveImage(eSETTINGS_FILE, image.data(), FE_GAME_FILE_SIZE));
    EXPECT_EQ(std::memcmp(manager->mDBLineups->GetLineup(early), &earlyBefore, sizeof earlyBefore), 0);
    EXPECT_EQ(manager->mDBLineups->GetLineup(late)->goalie, 0x4321);
}

// A custom team's rows lie at its team index in every table; with the
// line-up file short of the teams file, the line-up table ends before the
// custom teams' indexes. Saving the franchise used to follow the missing row
// (a null line-up); the team is now left out of the image instead.
TEST_F(ShortLineupFileTest, CustomTeamsWithoutRowsAreLeftOutOfTheFranchise)
{
    const unsigned teams = manager->mDBTeams->mDefaultTeamCount;
    ASSERT_GE(teams, manager->mDBLineups->GetTableSize());
    tFETeam copy = *manager->mDBTeams->GetTeam(0);
    ASSERT_EQ(manager->mDBTeams->CreateTeam(&copy), static_cast<int>(DB_OK));
    ASSERT_NE(manager->mDBTeams->GetTeam(static_cast<int>(teams)), nullptr);

    std::vector<uint8_t> image(FE_FRANCHISE_FILE_SIZE);
    ASSERT_TRUE(manager->GetSaveImage(eFRANCHISE_FILE, image.data(), FE_FRANCHISE_FILE_SIZE, nullptr, false));
    auto f = Zeroed<tFEFranchiseFile>();
    ReadFranchiseFile(image.data(), f.get());
    for (const tFETeamFile& t : f->customTeams)
        EXPECT_EQ(t.checkSum, 0u);
    EXPECT_TRUE(manager->SetSaveImage(eFRANCHISE_FILE, image.data(), FE_FRANCHISE_FILE_SIZE));
    EXPECT_EQ(manager->mDBTeams->mCustomTeamCount, 0u);
}

}  // namespace
