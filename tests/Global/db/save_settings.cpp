// The settings image: a round trip through the card bytes gives the
// database back as it was, a damaged image changes nothing, and the online
// password never reaches the card in the clear.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/ee/InstallKey.h"
#include "tests/Global/db/save_support.h"

namespace {

using savetest::Zeroed;

class SaveSettingsTest : public savetest::SaveTest {
protected:
    void SetUp() override
    {
        savetest::SaveTest::SetUp();
        game = manager->mDBGame;
    }

    // Changes to every part the settings image carries.
    void ChangeEverything()
    {
        manager->mDBUsers->EmptyDatabase();
        for (const char* name : {"ann", "bob", "cy"}) {
            int u = manager->mDBUsers->CreateUser(name);
            ASSERT_GE(u, 0);
            manager->mDBUsers->GetUser(u)->goals = static_cast<uint16_t>(std::strlen(name) * 7);
        }
        manager->mDBRecords->GetRecord(eMOST_WINS)->recUnion.onei.record = 42;
        std::strcpy(manager->mDBRecords->GetRecord(eMOST_WINS)->userName, "ann");
        game->GetGameSettings()->periodLength = 7;
        game->GetGameSettings()->sfxVolume = 3;
        game->SetLoginSettings("skater", "s3cret-Pass");
        game->GetGlobalSettings()->unlockables.unlockBits[3] = 0x1234;
        game->GetGlobalSettings()->gamesPlayedAsTeam[10] = 55;
        tFERoster* r = manager->mDBRosters->GetRoster(4);
        std::swap(r->players[2], r->players[3]);
        r->jerseys[2] = 77;
        manager->mDBLineups->GetLineup(5)->goalie = manager->mDBLineups->GetLineup(6)->goalie;
    }

    std::vector<uint8_t> Save(bool fromBackup = false)
    {
        std::vector<uint8_t> b(FE_GAME_FILE_SIZE);
        EXPECT_TRUE(manager->GetSaveImage(eSETTINGS_FILE, b.data(), FE_GAME_FILE_SIZE, nullptr, fromBackup));
        return b;
    }

    // Everything the settings image touches, as one comparable blob.
    std::vector<uint8_t> Snapshot()
    {
        std::vector<uint8_t> s;
        auto add = [&](const void* p, size_t n) {
            const uint8_t* b = static_cast<const uint8_t*>(p);
            s.insert(s.end(), b, b + n);
        };
        int users = manager->mDBUsers->GetUserCount();
        add(&users, sizeof users);
        add(manager->mDBUsers->mUserDB, sizeof(tFEUser) * static_cast<size_t>(users));
        add(manager->mDBRecords->mRecords, sizeof manager->mDBRecords->mRecords);
        add(game->GetGameSettings(), sizeof(tGameSettings));
        add(game->GetGlobalSettings(), sizeof(tGlobalSettings));
        add(manager->mDBRosters->mRosterDB, sizeof(tFERoster) * DB_LEAGUE_TEAMS);
        add(manager->mDBLineups->mLineupDB, sizeof(tFELineup) * DB_LEAGUE_TEAMS);
        return s;
    }

    void Reseal(std::vector<uint8_t>* b)
    {
        uint32_t sum = SaveImageCheckSum(b->data(), FE_GAME_FILE_SIZE);
        std::memcpy(b->data(), &sum, 4);
    }

    cDBGame* game = nullptr;
};

TEST_F(SaveSettingsTest, RoundTripRestoresEveryPart)
{
    ChangeEverything();
    std::vector<uint8_t> saved = Save();
    std::vector<uint8_t> before = Snapshot();
    ASSERT_TRUE(manager->VerifyCheckSum(saved.data(), eSETTINGS_FILE));

    // Undo the changes, then load the image over the database.
    manager->mDBUsers->EmptyDatabase();
    manager->mDBRecords->DefaultRecord();
    game->SetDefaultGameSettings(true);
    game->SetLoginSettings("", "");
    std::memset(game->GetGlobalSettings(), 0, sizeof(tGlobalSettings));
    manager->mDBRosters->ReloadDatabase();
    manager->mDBLineups->ReloadLineups();
    ASSERT_NE(Snapshot(), before);

    ASSERT_TRUE(manager->SetSaveImage(eSETTINGS_FILE, saved.data(), FE_GAME_FILE_SIZE));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_STREQ(game->GetGameSettings()->password, "s3cret-Pass");
    EXPECT_EQ(manager->mDBUsers->GetPrimaryUserIndex(), 0);
}

TEST_F(SaveSettingsTest, UsersEndAtTheFirstEmptyName)
{
    auto f = Zeroed<tFEGameFile>();
    manager->GetGameFile(f.get(), false);
    std::strcpy(f->settings.users[0].name, "a");
    std::strcpy(f->settings.users[1].name, "b");
    std::strcpy(f->settings.users[2].name, "c");
    f->settings.users[3].name[0] = 0;
    std::strcpy(f->settings.users[4].name, "hidden");
    f->settings.checkSum = ImageCheckSum(f->settings);
    f->checkSum = ImageCheckSum(*f);
    ASSERT_TRUE(manager->SetGameFile(0, f.get()));
    EXPECT_EQ(manager->mDBUsers->GetUserCount(), 3);
    EXPECT_EQ(manager->mDBUsers->GetUserIndex("hidden"), cDBUsers::NO_USER);
}

TEST_F(SaveSettingsTest, SettingsRecordAloneRoundTrips)
{
    ChangeEverything();
    auto f = Zeroed<tFEGameFile>();
    manager->GetGameFile(f.get(), false);
    manager->mDBUsers->EmptyDatabase();
    game->SetLoginSettings("", "");
    EXPECT_TRUE(manager->SetGameSettingsData(&f->settings, false));
    EXPECT_EQ(manager->mDBUsers->GetUserCount(), 3);
    EXPECT_STREQ(game->GetGameSettings()->password, "s3cret-Pass");

    f->settings.records[3].dummy[0] ^= 1;
    EXPECT_FALSE(manager->SetGameSettingsData(&f->settings, false));
}

// While an online match plays with the host's offered settings, a save
// (from the pause menu, say) writes the player's own; the account logged in
// with meanwhile is the one saved.
TEST_F(SaveSettingsTest, SettingsLentToAnOnlineMatchNeverReachTheCard)
{
    ChangeEverything();
    game->LendSettingsToMatch();
    game->GetGameSettings()->periodLength = 1;
    game->GetGameSettings()->mercyRule = 1;
    game->SetLoginSettings("goalie", "0ther-Pass");
    const std::vector<uint8_t> image = Save(true);
    game->TakeBackOwnSettings();
    game->GetGameSettings()->periodLength = 9;
    game->SetLoginSettings("", "");
    ASSERT_TRUE(manager->SetSaveImage(eSETTINGS_FILE, const_cast<uint8_t*>(image.data()), FE_GAME_FILE_SIZE));
    EXPECT_EQ(game->GetGameSettings()->periodLength, 7);
    EXPECT_EQ(game->GetGameSettings()->mercyRule, 0);
    EXPECT_STREQ(game->GetGameSettings()->userName, "goalie");
    EXPECT_STREQ(game->GetGameSettings()->password, "0ther-Pass");
}

// Online play has the disc's league, default settings and no profiles; a
// save made meanwhile (an online match lent settings of its own too) writes
// the player's own, with the account last logged in with, and loading it
// after online play gives back exactly what the player had.
TEST_F(SaveSettingsTest, ASaveDuringOnlinePlayHoldsThePlayersOwnProfilesSettingsAndLeague)
{
    ChangeEverything();
    const std::vector<uint8_t> offline = Snapshot();
    manager->EnterOnlineMode();
    ASSERT_EQ(manager->mDBUsers->GetUserCount(), 0);
    game->LendSettingsToMatch();
    game->GetGameSettings()->periodLength = 1;
    game->SetLoginSettings("skater", "n3w-Pass");
    const std::vector<uint8_t> image = Save(true);
    game->TakeBackOwnSettings();
    manager->ExitOnlineMode();
    EXPECT_EQ(Snapshot().size(), offline.size());

    manager->mDBUsers->EmptyDatabase();
    game->GetGameSettings()->periodLength = 2;
    std::swap(manager->mDBRosters->GetRoster(4)->players[2], manager->mDBRosters->GetRoster(4)->players[3]);
    ASSERT_TRUE(manager->SetSaveImage(eSETTINGS_FILE, const_cast<uint8_t*>(image.data()), FE_GAME_FILE_SIZE));
    EXPECT_EQ(manager->mDBUsers->GetUserCount(), 3);
    EXPECT_STREQ(manager->mDBUsers->GetUser(2)->name, "cy");
    EXPECT_EQ(game->GetGameSettings()->periodLength, 7);
    EXPECT_STREQ(game->GetGameSettings()->password, "n3w-Pass");
    game->SetLoginSettings("skater", "s3cret-Pass");
    EXPECT_EQ(Snapshot(), offline);
}

// Any damaged byte after the checksum word is refused, whichever part of the
// image it falls in, and the database stays as it was.
TEST_F(SaveSettingsTest, AnyFlippedBitIsRefusedAndChangesNothing)
{
    ChangeEverything();
    std::vector<uint8_t> saved = Save();
    game->GetGameSettings()->periodLength = 2;
    std::vector<uint8_t> before = Snapshot();
    for (size_t at : {size_t{4}, size_t{11}, size_t{900}, size_t{4 + 3848 + 960}, size_t{5000}, size_t{6000},
                      size_t{FE_GAME_FILE_SIZE - 1}}) {
        std::vector<uint8_t> bad = saved;
        bad[at] ^= 0x10;
        EXPECT_FALSE(manager->SetSaveImage(eSETTINGS_FILE, bad.data(), FE_GAME_FILE_SIZE)) << at;
        EXPECT_EQ(Snapshot(), before) << at;
    }
}

TEST_F(SaveSettingsTest, TruncatedImageIsRefused)
{
    std::vector<uint8_t> saved = Save();
    std::vector<uint8_t> before = Snapshot();
    EXPECT_FALSE(manager->SetSaveImage(eSETTINGS_FILE, saved.data(), FE_GAME_FILE_SIZE - 4));
    EXPECT_FALSE(manager->SetSaveImage(eSETTINGS_FILE, saved.data(), 0));
    EXPECT_FALSE(manager->SetSaveImage(eSETTINGS_FILE, nullptr, FE_GAME_FILE_SIZE));
    EXPECT_EQ(Snapshot(), before);
}

// The inner settings checksum failing used to let the league part through
// while the profiles stayed: now the whole image is refused.
TEST_F(SaveSettingsTest, WrongInnerChecksumRefusesTheWholeImage)
{
    ChangeEverything();
    auto f = Zeroed<tFEGameFile>();
    manager->GetGameFile(f.get(), false);
    f->settings.checkSum ^= 1;
    f->globalSettings.gamesPlayedAsTeam[0] = 999;
    f->checkSum = ImageCheckSum(*f);  // the outer checksum is right
    std::vector<uint8_t> before = Snapshot();
    EXPECT_FALSE(manager->SetGameFile(0, f.get()));
    EXPECT_EQ(Snapshot(), before);
}

// Correct checksums around values no saved game could hold.
TEST_F(SaveSettingsTest, OutOfRangeIndexesAreRefusedDespiteAGoodChecksum)
{
    // The tuning block inside the image: after the image's checksum, inside
    // the settings record's match settings.
    constexpr size_t kTuning = 4 + offsetof(tFESettingsFile, settings) + offsetof(tGameSettings, advanced);
    std::vector<uint8_t> saved = Save();
    std::vector<uint8_t> before = Snapshot();
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        int width;
    } cases[] = {
        {"roster player index", 5744 + 3 * 76, 0xFFF0, 2},
        {"captain slot", 5744 + 76 + 72, 24, 4},
        {"user pad action", 4 + 8 + 100, 5000, 4},
        {"record holder without an end", 4 + 2696 + 4, 0, 0},
        {"a NaN pass-interception tuning", kTuning + offsetof(tAdvancedSettings, passInterceptions), 0x7FC00000u, 4},
        {"an infinite whistle time", kTuning + offsetof(tAdvancedSettings, afterWhistleTime), 0x7F800000u, 4},
        {"a huge negative shot accuracy", kTuning + offsetof(tAdvancedSettings, shotAccuracy), 0xFF7FFFFFu, 4},
        {"a pass-interception tuning of 2 (the slider ends at 1)",
         kTuning + offsetof(tAdvancedSettings, passInterceptions), 0x40000000u, 4},
        {"a fake-shot bonus of -1e30", kTuning + offsetof(tAdvancedSettings, fakeShotBonus), 0xF149F2CAu, 4},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = saved;
        std::strcpy(reinterpret_cast<char*>(&bad[12]), "x");  // the first user is named
        if (c.width > 0)
            std::memcpy(&bad[c.at], &c.value, static_cast<size_t>(c.width));
        else
            std::memset(&bad[c.at], 'x', 28);
        uint32_t inner = SaveImageCheckSum(bad.data() + 4, FE_SETTINGS_FILE_SIZE);
        std::memcpy(&bad[4], &inner, 4);
        Reseal(&bad);
        EXPECT_FALSE(manager->SetSaveImage(eSETTINGS_FILE, bad.data(), FE_GAME_FILE_SIZE)) << c.what;
        EXPECT_EQ(Snapshot(), before) << c.what;
    }
    // The same edits, undone, load: the checks refuse only what is wrong.
    std::vector<uint8_t> named = saved;
    std::strcpy(reinterpret_cast<char*>(&named[12]), "x");
    uint32_t inner = SaveImageCheckSum(named.data() + 4, FE_SETTINGS_FILE_SIZE);
    std::memcpy(&named[4], &inner, 4);
    Reseal(&named);
    EXPECT_TRUE(manager->SetSaveImage(eSETTINGS_FILE, named.data(), FE_GAME_FILE_SIZE));
}

TEST_F(SaveSettingsTest, BackupRostersAreSavedOnlyWhileABackupIsHeld)
{
    tFERoster league = *manager->mDBRosters->GetRoster(0);
    manager->BackupMode();
    std::swap(manager->mDBRosters->GetRoster(0)->players[4], manager->mDBRosters->GetRoster(0)->players[5]);
    auto f = Zeroed<tFEGameFile>();
    manager->GetGameFile(f.get(), true);
    EXPECT_EQ(std::memcmp(&f->tkbRosters[0], &league, sizeof league), 0);
    manager->GetGameFile(f.get(), false);
    EXPECT_EQ(f->tkbRosters[0].players[4], league.players[5]);
    manager->RestoreMode();
    EXPECT_EQ(std::memcmp(manager->mDBRosters->GetRoster(0), &league, sizeof league), 0);
}

// ---- The stored password ----------------------------------------------------

class SavePasswordTest : public SaveSettingsTest {
protected:
    std::string KeyPath() { return std::string(eeUserDirectory()) + "/install.key"; }
    // Another installation: its own key in place of ours.
    void MoveToAnotherInstallation()
    {
        eeForgetInstallKey();
        std::filesystem::remove(KeyPath());
    }
};

TEST_F(SavePasswordTest, PasswordNeverReachesTheCardInTheClear)
{
    game->SetLoginSettings("skater", "hunter2hunter2");
    std::vector<uint8_t> saved = Save();
    const std::string secret = "hunter2";
    EXPECT_EQ(std::search(saved.begin(), saved.end(), secret.begin(), secret.end()), saved.end());
    // The user name is not secret and is saved as it is.
    const std::string name = "skater";
    EXPECT_NE(std::search(saved.begin(), saved.end(), name.begin(), name.end()), saved.end());
    // Loading puts it back in the clear in memory.
    game->SetLoginSettings("skater", "");
    ASSERT_TRUE(manager->SetSaveImage(eSETTINGS_FILE, saved.data(), FE_GAME_FILE_SIZE));
    EXPECT_STREQ(game->GetGameSettings()->password, "hunter2hunter2");
}

TEST_F(SavePasswordTest, KeyFileIsPrivateAndStable)
{
    uint8_t a[EE_INSTALL_KEY_SIZE], b[EE_INSTALL_KEY_SIZE];
    ASSERT_TRUE(eeGetInstallKey(a));
    struct stat st;
    ASSERT_EQ(stat(KeyPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, EE_INSTALL_KEY_SIZE);
    eeForgetInstallKey();
    ASSERT_TRUE(eeGetInstallKey(b));
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    // A key others could read is not used.
    chmod(KeyPath().c_str(), 0644);
    eeForgetInstallKey();
    EXPECT_FALSE(eeGetInstallKey(b));
    chmod(KeyPath().c_str(), 0600);
    eeForgetInstallKey();
    EXPECT_TRUE(eeGetInstallKey(b));
}

TEST_F(SavePasswordTest, SaveFromAnotherInstallationLoadsWithAnEmptyPassword)
{
    ChangeEverything();
    std::vector<uint8_t> saved = Save();
    MoveToAnotherInstallation();
    game->SetLoginSettings("", "");
    game->GetGameSettings()->periodLength = 1;
    ASSERT_TRUE(manager->SetSaveImage(eSETTINGS_FILE, saved.data(), FE_GAME_FILE_SIZE));
    EXPECT_STREQ(game->GetGameSettings()->password, "");
    // Everything else of the save is taken.
    EXPECT_STREQ(game->GetGameSettings()->userName, "skater");
    EXPECT_EQ(game->GetGameSettings()->periodLength, 7);
}

TEST_F(SavePasswordTest, StoredFormsThatAreNotOursGiveAnEmptyPassword)
{
    char plain[STORED_PASSWORD_SIZE] = "pa55word";
    uint8_t stored[STORED_PASSWORD_SIZE];
    ProtectPassword(plain, stored);
    char back[STORED_PASSWORD_SIZE];
    ASSERT_TRUE(UnprotectPassword(stored, back));
    EXPECT_STREQ(back, "pa55word");

    for (int at : {0, 1, 2, 16, 31}) {
        uint8_t bad[STORED_PASSWORD_SIZE];
        std::memcpy(bad, stored, sizeof bad);
        bad[at] ^= 0x01;
        EXPECT_FALSE(UnprotectPassword(bad, back)) << at;
        EXPECT_STREQ(back, "") << at;
    }
    // A plain password written by something else is not taken for ours.
    uint8_t clear[STORED_PASSWORD_SIZE] = {};
    std::memcpy(clear, "pa55word", 8);
    EXPECT_FALSE(UnprotectPassword(clear, back));
    EXPECT_STREQ(back, "");
}

TEST_F(SavePasswordTest, PasswordLengths)
{
    const struct {
        const char* password;
        const char* loaded;
    } cases[] = {
        {"", ""},
        {"a", "a"},
        {"123456789012345678901234567890", "123456789012345678901234567890"},  // 30: the longest the service takes
        {"1234567890123456789012345678901", ""},  // 31: left out rather than cut
        {"tab\there", ""},                        // no keyboard types it
    };
    for (const auto& c : cases) {
        char plain[STORED_PASSWORD_SIZE] = {};
        std::strncpy(plain, c.password, sizeof plain - 1);
        uint8_t stored[STORED_PASSWORD_SIZE];
        ProtectPassword(plain, stored);
        char back[STORED_PASSWORD_SIZE];
        UnprotectPassword(stored, back);
        EXPECT_STREQ(back, c.loaded) << c.password;
    }
    // Equal passwords are the only thing two stored forms share.
    char p1[STORED_PASSWORD_SIZE] = "aaaaaaaaaaaaaaab";
    char p2[STORED_PASSWORD_SIZE] = "aaaaaaaaaaaaaaac";
    uint8_t s1[STORED_PASSWORD_SIZE], s2[STORED_PASSWORD_SIZE];
    ProtectPassword(p1, s1);
    ProtectPassword(p2, s2);
    int same = 0;
    for (int i = 2; i < STORED_PASSWORD_SIZE; ++i)
        same += s1[i] == s2[i];
    EXPECT_LT(same, 8);
}

}  // namespace
