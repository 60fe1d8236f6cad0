// The card file system: the save sequence with its folder, icon.sys,
// placeholder and icon; overwrites; loads; listings; free space; format and
// unformat; and the walk over ports and multitap slots.
#include "tests/host/iop/McTestSupport.h"

#include <cstring>

#include "Global/src/db/DBSaveImages.h"
#include "bWare/inc/bBytes.h"

using namespace mctest;

namespace {

// Built once and returned by reference, so the disc and the comparisons share the same bytes. The
// length of 1,500 matters: it takes 2 KB on the card, which the free space tests count on.
const Bytes& IconBytes()
{
    static const Bytes icon = filetest::Pattern(1500, 77);
    return icon;
}

// Fixture for saving and loading on an emulated card. An operation is set up through the file
// type, name and buffer, started with SetState and then advanced frame by frame until RecordDone
// notes its end in done. Save and Load wrap that whole sequence, so when they return the operation
// is over and the card can be inspected.
class FileSysTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        // The disc has to be in place before the file system is built, because the constructor
        // reads the icon from it.
        UseDataRootDisc({{"TKBKREX.ICO", IconBytes()}});
        fs = new cDBFileSys();
        done.fs = fs;
        // Runs the device checks until the card is known; the tests start from that settled state.
        SettleDevices(*fs);
    }
    void TearDown() override
    {
        // The file system goes before the card layer beneath it is taken down.
        delete fs;
        CardTest::TearDown();
    }

    // Starts an operation and runs it to its callback; the callback's error.
    int Operate(eFILE_SYS_STATES state)
    {
        // 1 means the operation was accepted; 0 would mean that another is still running.
        EXPECT_EQ(fs->SetState(state, RecordDone, &done), 1);
        // Gives the number of frames used, or -1 if the callback did not come within the limit.
        int frames = RunOperation(*fs, done);
        EXPECT_GT(frames, 0) << "the operation never ended";
        return done.lastError;
    }

    int Save(unsigned type, const char* name, Bytes& image, const char* oldName = nullptr)
    {
        // Type, data and old name are set anew for each save. Passing a null old name also clears
        // the one left from an earlier overwrite. The image has to outlive the operation, which
        // holds here because Operate waits for the end.
        fs->SetFileType(type);
        fs->SetFileData(name, "CAPTION", image.data(), static_cast<int>(image.size()));
        fs->SetFileToOverwrite(oldName);
        return Operate(oldName ? eFILE_SYS_OVERWRITE : eFILE_SYS_SAVE);
    }

    int Load(unsigned type, const char* name, Bytes& buffer)
    {
        fs->SetFileType(type);
        // The size given is the room in the buffer, which may exceed the file. GetLastReadSize
        // then tells how much was really read.
        fs->SetFileData(name, "CAPTION", buffer.data(), static_cast<int>(buffer.size()));
        return Operate(eFILE_SYS_LOAD);
    }

    cDBFileSys* fs = nullptr;
    tDone done;
};

TEST_F(FileSysTest, StartsWithTheSaveFolderNameAndTheIconFromTheDisc)
{
    // A second object, on which no device check has run yet, so its starting values can be seen.
    cDBFileSys fresh;
    EXPECT_STREQ(fresh.mTitleDirectory, "BESLES-00000TKBKrex");
    // The error starts as a failure, so a card that was not yet looked at cannot pass for a good
    // one.
    EXPECT_EQ(fresh.mLastError, eFILE_SYS_OTHER_FAILURE);
    EXPECT_EQ(fresh.mIconSize[0], 1500);
    EXPECT_EQ(std::memcmp(fresh.mIconData[0], IconBytes().data(), 1500), 0);
    EXPECT_EQ(fresh.GetState(), eFILE_SYS_IDLE);
}

TEST_F(FileSysTest, ASaveWritesTheFileTheIconFilesAndThePlaceholder)
{
    Bytes image = ValidImage(FE_GAME_FILE_SIZE, 1);
    EXPECT_EQ(Save(eSETTINGS_FILE, "KREXPRO.db", image), eMC_OK);
    EXPECT_EQ(done.calls, 1);
    // The files are read from the host folder behind the card, which checks what was stored
    // without using the code under test.
    std::string folder = SaveFolder();
    EXPECT_EQ(ReadHostFile(folder + "/KREXPRO.db"), image);
    EXPECT_EQ(ReadHostFile(folder + "/tkbkrex.ico"), IconBytes());
    Bytes iconSys = ReadHostFile(folder + "/icon.sys");
    ASSERT_EQ(iconSys.size(), 964u);
    // The placeholder bears the folder's own name and has the same contents as icon.sys.
    EXPECT_EQ(ReadHostFile(folder + "/BESLES-00000TKBKrex"), iconSys);
    EXPECT_EQ(fs->GetState(), eFILE_SYS_IDLE);
    // Each file opened during the save must be closed again, whatever steps it went through.
    EXPECT_EQ(mcHostOpenDescriptors(), 0);

    // Saving again into the existing folder works the same way.
    Bytes second = ValidImage(FE_GAME_FILE_SIZE, 2);
    EXPECT_EQ(Save(eSETTINGS_FILE, "KREXPRO.db", second), eMC_OK);
    EXPECT_EQ(ReadHostFile(folder + "/KREXPRO.db"), second);
    EXPECT_EQ(ReadHostFile(folder + "/icon.sys"), iconSys);
}

TEST_F(FileSysTest, IconSysHoldsTheConsolesFieldsAndTheShiftJisTitle)
{
    Bytes image = ValidImage(FE_GAME_FILE_SIZE, 3);
    ASSERT_EQ(Save(eSETTINGS_FILE, "KREXPRO.db", image), eMC_OK);
    Bytes b = ReadHostFile(SaveFolder() + "/icon.sys");
    ASSERT_EQ(b.size(), 964u);
    auto u32 = [&](size_t o) { return bLoad32(b.data() + o); };
    auto f32 = [&](size_t o) {
        // Copying the bits keeps the stored pattern intact; a plain conversion would turn the
        // integer into a different number.
        uint32_t v = u32(o);
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    };
    // The mark is four characters without a terminator, so it is compared by length.
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "PS2D");
    EXPECT_EQ(b[4] | (b[5] << 8), 0);
    EXPECT_EQ(b[6] | (b[7] << 8), 24);  // one line of 12 double-byte characters
    EXPECT_EQ(u32(8), 0u);
    EXPECT_EQ(u32(12), 0x80u);
    // Four background colours of four integers each fill offsets 16 to 79.
    const uint32_t bg[16] = {128, 0, 0, 0, 0, 128, 0, 0, 0, 0, 128, 0, 128, 128, 128, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(u32(16 + 4 * i), bg[i]) << i;
    // Three light directions of four floats start at 80 and three light colours at 128. In each
    // group the fourth value is unused and stays 0. The ambient colour follows at 176, up to the
    // title at 192.
    const float light[12] = {0.5f, 0.5f, 0.5f, 0, 0, -0.4f, -0.1f, 0, -0.5f, -0.5f, 0.5f, 0};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(f32(80 + 4 * i), light[i]) << i;
        EXPECT_EQ(f32(128 + 4 * i), i % 4 == 3 ? 0.0f : 1.0f) << i;
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f32(176 + 4 * i), i == 3 ? 0.0f : 1.0f);
    const uint8_t title[] = {0x82, 0x73, 0x82, 0x6A, 0x82, 0x61, 0x81, 0x40, 0x82, 0x6A, 0x82, 0x92,
                             0x82, 0x85, 0x82, 0x98, 0x81, 0x40, 0x82, 0x6F, 0x82, 0x92, 0x82, 0x8F};
    EXPECT_EQ(std::memcmp(b.data() + 192, title, sizeof title), 0);
    // The title field runs from 192 to 259, so its 68 bytes hold the 24 used here and zeros to the
    // end.
    for (size_t o = 192 + sizeof title; o < 260; ++o)
        EXPECT_EQ(b[o], 0) << o;
    // Three name fields of 64 bytes each, all naming the same icon file. The name has 11
    // characters, so zeros are expected from the twelfth byte on.
    for (size_t name : {260u, 324u, 388u}) {
        EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + name), "tkbkrex.ico");
        for (size_t o = name + 11; o < name + 64; ++o)
            EXPECT_EQ(b[o], 0) << o;
    }
    for (size_t o = 452; o < 964; ++o)
        ASSERT_EQ(b[o], 0) << o;
}

TEST_F(FileSysTest, SaveFileNamesCarryTheTypeSuffix)
{
    struct Case {
        unsigned type;
        const char* name;
        const char* file;
    };
    // Season and tournament names gain one letter on the card, so Mine.d is stored as Mine.ds.
    // Settings and franchise files keep the name they were given.
    const Case cases[] = {
        {eSETTINGS_FILE, "KREXPRO.db", "KREXPRO.db"},
        {eSEASON_FILE, "Mine.d", "Mine.ds"},
        {eTOURNEY_FILE, "Cup.d", "Cup.dt"},
        {eFRANCHISE_FILE, "FRANCHISE.db", "FRANCHISE.db"},
    };
    for (const Case& c : cases) {
        // The type is part of the seed, so each file has contents of its own and a mix-up between
        // them would show.
        Bytes image = ValidImage(64, c.type + 10);
        EXPECT_EQ(Save(c.type, c.name, image), eMC_OK) << c.name;
        EXPECT_EQ(ReadHostFile(SaveFolder() + "/" + c.file), image) << c.file;
    }
}

TEST_F(FileSysTest, OverwritingASeasonRemovesTheOldSaveOnlyAfterTheNewOneIsWritten)
{
    Bytes first = ValidImage(5000, 20);
    ASSERT_EQ(Save(eSEASON_FILE, "First.d", first), eMC_OK);
    Bytes second = ValidImage(5000, 21);
    // The old name is given without its type letter, just like the new one, and the file removed
    // is First.ds.
    EXPECT_EQ(Save(eSEASON_FILE, "Second.d", second, "First.d"), eMC_OK);
    EXPECT_FALSE(HostFileExists(SaveFolder() + "/First.ds"));
    EXPECT_EQ(ReadHostFile(SaveFolder() + "/Second.ds"), second);

    // Overwriting a save under its own name replaces it in place.
    Bytes third = ValidImage(5000, 22);
    EXPECT_EQ(Save(eSEASON_FILE, "Second.d", third, "Second.d"), eMC_OK);
    EXPECT_EQ(ReadHostFile(SaveFolder() + "/Second.ds"), third);

    // A new save that cannot be written leaves the old one in place.
    mcHostFillCard(0, 0, 0);
    Bytes big = ValidImage(9000, 23);
    EXPECT_EQ(Save(eSEASON_FILE, "Third.d", big, "Second.d"), eMC_INSUFFICIENT_FREE_SPACE);
    EXPECT_EQ(ReadHostFile(SaveFolder() + "/Second.ds"), third);
    EXPECT_FALSE(HostFileExists(SaveFolder() + "/Third.ds"));
}

TEST_F(FileSysTest, OverwritingAFranchiseRemovesTheFileThatWasSaved)
{
    Bytes old = ValidImage(3000, 30);
    ASSERT_EQ(Save(eFRANCHISE_FILE, "OLD.db", old), eMC_OK);
    // A file with the suffix the save never carries must not be the one hit.
    WriteHostFile(SaveFolder() + "/OLD.dbf", old);
    // A different image, so the final comparison proves that the new data was written and not
    // merely a file renamed.
    Bytes image = ValidImage(3000, 31);
    EXPECT_EQ(Save(eFRANCHISE_FILE, "FRANCHISE.db", image, "OLD.db"), eMC_OK);
    EXPECT_FALSE(HostFileExists(SaveFolder() + "/OLD.db"));
    EXPECT_TRUE(HostFileExists(SaveFolder() + "/OLD.dbf"));
    EXPECT_EQ(ReadHostFile(SaveFolder() + "/FRANCHISE.db"), image);
}

TEST_F(FileSysTest, ACardPulledOutDuringASaveKeepsThePreviousSaveReadable)
{
    Bytes first = ValidImage(FE_GAME_FILE_SIZE, 40);
    ASSERT_EQ(Save(eSETTINGS_FILE, "KREXPRO.db", first), eMC_OK);
    Bytes second = ValidImage(FE_GAME_FILE_SIZE, 41);
    // Sets the trap in advance: the card disappears once the next save starts writing.
    mcHostPullOutDuringWrite(0, 0);
    EXPECT_EQ(Save(eSETTINGS_FILE, "KREXPRO.db", second), eMC_NO_CARD);
    EXPECT_EQ(fs->GetState(), eFILE_SYS_IDLE);

    mcHostInsertCard(0, 0);
    // The card must be noticed again before a load can succeed.
    SettleDevices(*fs);
    // One byte larger than the file, so the size reported below is the file's own and not just the
    // size of the buffer.
    Bytes back(FE_GAME_FILE_SIZE + 1, 0);
    EXPECT_EQ(Load(eSETTINGS_FILE, "KREXPRO.db", back), eMC_OK);
    EXPECT_EQ(fs->GetLastReadSize(), static_cast<int>(FE_GAME_FILE_SIZE));
    // The first image must come back, not the second and not a mixture. Only the file's own bytes
    // are compared.
    EXPECT_TRUE(std::equal(first.begin(), first.end(), back.begin()));
    // The interrupted save must leave no replacement file behind either.
    EXPECT_EQ(ReplacementsLeft(), 0);
}

TEST_F(FileSysTest, ALoadReadsTheFileAndAMissingOneIsNotFound)
{
    Bytes image = ValidImage(2048, 50);
    ASSERT_EQ(Save(eTOURNEY_FILE, "Cup.d", image), eMC_OK);
    Bytes back(4096, 0);
    EXPECT_EQ(Load(eTOURNEY_FILE, "Cup.d", back), eMC_OK);
    EXPECT_EQ(fs->GetLastReadSize(), 2048);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), back.begin()));
    // A name that was not saved and a name saved under another type end alike: as a season, Cup.d
    // is looked for as Cup.ds, while the card holds Cup.dt.
    EXPECT_EQ(Load(eTOURNEY_FILE, "None.d", back), eMC_FILE_NOT_FOUND);
    EXPECT_EQ(Load(eSEASON_FILE, "Cup.d", back), eMC_FILE_NOT_FOUND);
    EXPECT_EQ(mcHostOpenDescriptors(), 0);
}

TEST_F(FileSysTest, UnsafeNamesEndTheOperationWithoutTouchingTheCard)
{
    Bytes image = ValidImage(100, 60);
    // Path parts, a name with nothing before its ending, an empty name and one of 31 characters,
    // one more than the longest name accepted.
    for (const char* name : {"../x", "a/b", ".d", "", "0123456789012345678901234567890"}) {
        EXPECT_EQ(Save(eSEASON_FILE, name, image), eFILE_SYS_OTHER_FAILURE) << name;
        EXPECT_EQ(Load(eSEASON_FILE, name, image), eFILE_SYS_OTHER_FAILURE) << name;
    }
    // The name to overwrite is checked too, even when the new name is fine.
    EXPECT_EQ(Save(eSEASON_FILE, "Good.d", image, "../../x"), eFILE_SYS_OTHER_FAILURE);
    std::error_code ec;
    // Not even the save folder was created, so the names are refused before the first write. The
    // error code version of exists does not throw.
    EXPECT_FALSE(std::filesystem::exists(SaveFolder(), ec));
}

TEST_F(FileSysTest, MakeSafeCardFileNameKeepsNamesOnTheCard)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Characters that are not allowed become underscores one for one: the six in front of etc give
    // six underscores, and the two bytes of the accented letter give two. An ending already
    // present is not doubled, outer spaces go, and an empty or null name becomes SAVE. Long names
    // are cut to leave room for the ending: 28 + 2 = 30 characters.
    const Case cases[] = {
        {"My Season", "My Season.d"},
        {"My Season.d", "My Season.d"},
        {"../../etc/passwd", "______etc_passwd.d"},
        {"  padded  ", "padded.d"},
        {"", "SAVE.d"},
        {nullptr, "SAVE.d"},
        {"A very long season name that goes on", "A very long season name that.d"},
        {"caf\xc3\xa9", "caf__.d"},
    };
    for (const Case& c : cases) {
        char out[64];
        MakeSafeCardFileName(c.in, out, sizeof out);
        EXPECT_STREQ(out, c.out) << (c.in ? c.in : "(null)");
        EXPECT_TRUE(IsSafeCardFileName(out)) << out;
    }
    // There is no terminator in the input, so the function has to stop reading at a limit of its
    // own. The result is again 30 characters.
    char unterminated[300];
    std::memset(unterminated, 'x', sizeof unterminated);
    char out[64];
    MakeSafeCardFileName(unterminated, out, sizeof out);
    EXPECT_EQ(std::strlen(out), 30u);
}

TEST_F(FileSysTest, AListingCountsTheSavesOfOneTypeWithoutTheFolderEntries)
{
    Bytes image = ValidImage(100, 70);
    ASSERT_EQ(Save(eSEASON_FILE, "Beta.d", image), eMC_OK);
    ASSERT_EQ(Save(eSEASON_FILE, "Alpha.d", image), eMC_OK);
    ASSERT_EQ(Save(eTOURNEY_FILE, "Cup.d", image), eMC_OK);
    fs->SetFileType(eSEASON_FILE);
    EXPECT_EQ(Operate(eFILE_SYS_GET_DIR), eMC_OK);
    // The listing stays readable while the card keeps being checked.
    SettleDevices(*fs);
    ASSERT_EQ(fs->GetFileCount(), 2);
    char name[40];
    // The result is one more than the seven characters copied. Alpha comes first although Beta was
    // saved first, so the listing is sorted. The tournament save is left out.
    EXPECT_EQ(fs->GetFileName(name, 0), 8);
    EXPECT_STREQ(name, "Alpha.d");
    EXPECT_EQ(fs->GetFileName(name, 1), 7);
    EXPECT_STREQ(name, "Beta.d");
    // An index past the listing gives an empty string, not null.
    EXPECT_STREQ(fs->GetFileName(99), "");

    // The season saves on the card must not be counted as settings, so this listing is empty until
    // a settings file is saved.
    fs->SetFileType(eSETTINGS_FILE);
    EXPECT_EQ(Operate(eFILE_SYS_GET_DIR), eMC_OK);
    EXPECT_EQ(fs->GetFileCount(), 0);
    Bytes settings = ValidImage(100, 71);
    ASSERT_EQ(Save(eSETTINGS_FILE, "KREXPRO.db", settings), eMC_OK);
    fs->SetFileType(eSETTINGS_FILE);
    EXPECT_EQ(Operate(eFILE_SYS_GET_DIR), eMC_OK);
    EXPECT_EQ(fs->GetFileCount(), 1);
    EXPECT_STREQ(fs->GetFileName(0), "KREXPRO.db");
}

TEST_F(FileSysTest, FreeSpaceNeededCountsTheImageAndTheIconFiles)
{
    // Image sizes by type, rounded up to whole kilobytes: 9164 bytes give 9. Before the first save
    // that makes 9 + 2 + 6 = 17 KB for the settings.
    const unsigned sizes[] = {9164, 369124, 198412, 31804};
    // 1,500 bytes of icon take 2 KB.
    for (unsigned type = 0; type < 4; ++type)
        EXPECT_EQ(fs->CalculateFreeSpaceRequired(type), static_cast<int>((sizes[type] + 1023) / 1024) + 2 + 6);
    EXPECT_EQ(fs->CalculateFreeSpaceRequiredTotal(), 2 + 409);
    EXPECT_EQ(fs->GetFreeSpaceOnDevice(true, 0), MC_CARD_KILOBYTES);

    Bytes image = ValidImage(FE_GAME_FILE_SIZE, 80);
    ASSERT_EQ(Save(eSETTINGS_FILE, "KREXPRO.db", image), eMC_OK);
    // With the folder and icon files already on the card, only the image and one more kilobyte are
    // needed, so the settings now take 9 + 1 = 10 KB.
    for (unsigned type = 0; type < 4; ++type)
        EXPECT_EQ(fs->CalculateFreeSpaceRequired(type), static_cast<int>((sizes[type] + 1023) / 1024) + 1);
    // The free space is a figure kept from the last device check, so the checks have to run again
    // before it reflects the save.
    SettleDevices(*fs);
    // Folder 2, settings 9, icon 2, icon.sys 1, placeholder 1.
    EXPECT_EQ(fs->GetFreeSpaceOnDevice(true, 0), MC_CARD_KILOBYTES - 15);
    EXPECT_TRUE(fs->IsDevicePresent(0));

    // A card put in again is looked at afresh.
    mcHostRemoveCard(0, 0);
    // Removal is noticed by the device check as well. Without it the old card would still be
    // reported.
    SettleDevices(*fs);
    EXPECT_FALSE(fs->IsDevicePresent(0));
    EXPECT_EQ(fs->GetFreeSpaceOnDevice(true, 0), 0);
    mcHostInsertCard(0, 0);
    SettleDevices(*fs);
    // The card came back with its files, so the shared icon files are recognised and will not be
    // counted or written again.
    EXPECT_TRUE(fs->mbValidSharedFiles[0][0]);
    EXPECT_EQ(fs->GetFreeSpaceOnDevice(true, 0), MC_CARD_KILOBYTES - 15);
}

TEST_F(FileSysTest, FormatOnlyAnUnformattedCardAndUnformatEmptiesOne)
{
    Bytes image = ValidImage(100, 90);
    ASSERT_EQ(Save(eSETTINGS_FILE, "KREXPRO.db", image), eMC_OK);
    // A formatted card is not formatted again.
    EXPECT_EQ(Operate(eFILE_SYS_FORMAT), eMC_COULD_NOT_FORMAT);
    EXPECT_TRUE(HostFileExists(SaveFolder() + "/KREXPRO.db"));

    // Here eMC_NOT_FORMATTED is the expected outcome, not a failure: it describes the state the
    // card is left in.
    EXPECT_EQ(Operate(eFILE_SYS_UNFORMAT), eMC_NOT_FORMATTED);
    SettleDevices(*fs);
    EXPECT_FALSE(fs->IsDeviceFormatted(0));
    // The icon files went with the rest: the next save must count and write them.
    EXPECT_FALSE(fs->mbValidSharedFiles[0][0]);
    EXPECT_FALSE(HostFileExists(SaveFolder() + "/KREXPRO.db"));
    // Saving does not format a card by itself; the format has to be asked for first.
    EXPECT_EQ(Save(eSETTINGS_FILE, "KREXPRO.db", image), eMC_NOT_FORMATTED);

    EXPECT_EQ(Operate(eFILE_SYS_FORMAT), eMC_OK);
    SettleDevices(*fs);
    EXPECT_TRUE(fs->IsDeviceFormatted(0));
    EXPECT_EQ(Save(eSETTINGS_FILE, "KREXPRO.db", image), eMC_OK);
    // The icon files are written anew, because unformatting cleared the note that they were
    // present.
    EXPECT_TRUE(HostFileExists(SaveFolder() + "/icon.sys"));
}

TEST_F(FileSysTest, SavingWithoutACardReportsNoCard)
{
    mcHostRemoveCard(0, 0);
    SettleDevices(*fs);
    Bytes image = ValidImage(100, 91);
    EXPECT_EQ(Save(eSETTINGS_FILE, "KREXPRO.db", image), eMC_NO_CARD);
    // A card of the wrong type is told apart from an empty slot by its own error.
    mcHostInsertForeignCard(0, 0, sceMcTypePS);
    SettleDevices(*fs);
    EXPECT_EQ(Save(eSETTINGS_FILE, "KREXPRO.db", image), eMC_INVALID_DEVICE);
}

TEST_F(FileSysTest, ASecondOperationIsRefusedWhileOneRuns)
{
    Bytes image = ValidImage(100, 92);
    fs->SetFileType(eSETTINGS_FILE);
    fs->SetFileData("KREXPRO.db", "SETTINGS", image.data(), 100);
    ASSERT_EQ(fs->SetState(eFILE_SYS_SAVE, RecordDone, &done), 1);
    // Refused at once, before a single frame has run, and again two frames later while the save is
    // under way.
    EXPECT_EQ(fs->SetState(eFILE_SYS_LOAD, RecordDone, &done), 0);
    Frame(*fs);
    Frame(*fs);
    EXPECT_EQ(fs->SetState(eFILE_SYS_FORMAT, RecordDone, &done), 0);
    EXPECT_GT(RunOperation(*fs, done), 0);
    // The refused requests neither disturbed the save nor caused callbacks of their own, hence a
    // single call.
    EXPECT_EQ(done.lastError, eMC_OK);
    EXPECT_EQ(done.calls, 1);
    // Once the callback has come, the next operation is accepted.
    EXPECT_EQ(fs->SetState(eFILE_SYS_GET_DIR, RecordDone, &done), 1);
}

TEST_F(FileSysTest, TheWaitingStateHoldsForTheDelayAndEndsWhenTheCardGoes)
{
    // The delay is far longer than the 200 frames allowed below, so the save is still waiting when
    // they run out.
    fs->SetTimeDelay(100.0f);
    Bytes image = ValidImage(100, 93);
    fs->SetFileType(eSETTINGS_FILE);
    fs->SetFileData("KREXPRO.db", "SETTINGS", image.data(), 100);
    ASSERT_EQ(fs->SetState(eFILE_SYS_SAVE, RecordDone, &done), 1);
    EXPECT_EQ(RunOperation(*fs, done, 200), -1);
    EXPECT_EQ(fs->mLastError, eFILE_SYS_STILL_WAITING);
    EXPECT_EQ(fs->GetState(), eFILE_SYS_WAITING);
    // Taking the card out ends the wait early, and the callback then reports the missing card even
    // though the save had been under way.
    mcHostRemoveCard(0, 0);
    EXPECT_GT(RunOperation(*fs, done), 0);
    EXPECT_EQ(done.lastError, eMC_NO_CARD);
}

TEST_F(FileSysTest, TheDeviceCheckWalksPortsAndMultitapSlots)
{
    mcHostSetMultitap(0, true);
    fs->mPortTest = 0;
    fs->mSlotTest = 0;
    // Port 0 has a multitap, so its four slots are visited before port 1, which has only slot 0.
    // After that the walk starts over.
    const int expected[][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 0}, {0, 0}, {0, 1}};
    for (const auto& next : expected) {
        // Each check starts a card command, which has to be finished before the next check can
        // take its result.
        fs->WaitCompletion();
        fs->CheckDevice();
        EXPECT_EQ(fs->mPortTest, next[0]);
        EXPECT_EQ(fs->mSlotTest, next[1]);
    }
    EXPECT_EQ(fs->mMultiTap[0], 1);
    EXPECT_EQ(fs->mMultiTap[1], 0);
    EXPECT_EQ(fs->mNumCards, 1);
    // Devices 0 and 1 are the plain ports. Behind a multitap the number is 2 + 4 * port + slot, so
    // port 0 slot 0 now counts as 2.
    EXPECT_EQ(fs->GetCurrentDevice(), 2);
}

TEST_F(FileSysTest, TheNextPresentDeviceIsFoundCyclicallyOrNoneAtAll)
{
    mcHostRemoveCard(0, 0);
    SettleDevices(*fs);
    // With no card anywhere the search has to end after one round, and it leaves the selected port
    // and slot as they were.
    EXPECT_EQ(fs->GetNextDevice(true), cDBFileSys::NO_DEVICE);
    EXPECT_EQ(fs->GetPrevDevice(true), cDBFileSys::NO_DEVICE);
    EXPECT_EQ(fs->mPort, 0);
    EXPECT_EQ(fs->mSlot, 0);

    mcHostInsertCard(0, 0);
    mcHostSetMultitap(1, true);
    mcHostInsertBlankCard(1, 2, true);
    SettleDevices(*fs);
    EXPECT_EQ(fs->mNumCards, 2);
    // Port 1, slot 2 behind its multitap is device 8. The following step wraps round to device 0,
    // and going back returns to 8.
    EXPECT_EQ(fs->GetNextDevice(true), 2 + 4 + 2);
    EXPECT_EQ(fs->GetNextDevice(true), 0);
    EXPECT_EQ(fs->GetPrevDevice(true), 8);
    EXPECT_TRUE(fs->IsDevicePresent(8));
    // Device 7 is slot 1 on the same multitap, which is empty.
    EXPECT_FALSE(fs->IsDevicePresent(7));
    char name[32];
    fs->GetDeviceName(0, name);
    // Ports are shown counting from 1 and multitap slots as letters, so port 1, slot 2 reads 2-C.
    EXPECT_STREQ(name, "MEMORY CARD slot 2-C");
}

TEST_F(FileSysTest, StepwiseDeviceChangesFollowTheMultitaps)
{
    mcHostSetMultitap(1, true);
    SettleDevices(*fs);
    struct Step {
        bool next;
        int port, slot;
    };
    // Port 0 without a multitap, port 1 with one.
    const Step steps[] = {{true, 1, 0}, {true, 1, 1}, {true, 1, 2}, {true, 1, 3}, {true, 0, 0},
                          {false, 1, 3}, {false, 1, 2}, {false, 1, 1}, {false, 1, 0}, {false, 0, 0}};
    // With false, empty slots are not skipped: the selection moves by one place whether or not a
    // card is there. The first five steps go once around, and the other five retrace them
    // backwards.
    for (const Step& s : steps) {
        EXPECT_EQ(s.next ? fs->GetNextDevice(false) : fs->GetPrevDevice(false), 0);
        EXPECT_EQ(fs->mPort, s.port);
        EXPECT_EQ(fs->mSlot, s.slot);
    }
    char name[32];
    fs->GetDeviceName(0, name);
    // A port without a multitap is shown without a letter.
    EXPECT_STREQ(name, "MEMORY CARD slot 1");
    fs->GetNextDevice(false);
    fs->GetDeviceName(0, name);
    EXPECT_STREQ(name, "MEMORY CARD slot 2-A");
    fs->SetCurrentDevice(7);
    EXPECT_EQ(fs->GetCurrentDevice(), 0);
}

TEST_F(FileSysTest, ErrorCodesOfTheCardLayerMapToTheLastError)
{
    struct Case {
        eMC_ERRORS card;
        int expected;
    };
    // Several causes share the value 19, so the last error alone does not tell them apart.
    const Case cases[] = {
        {eMC_OK, 0}, {eMC_NOT_FORMATTED, 1}, {eMC_NEW_CARD, 2}, {eMC_NO_CARD, 3},
        {eMC_INSUFFICIENT_FREE_SPACE, 4}, {eMC_FILE_NOT_FOUND, 5}, {eMC_FILE_EXISTS, 19},
        {eMC_NON_EXISTENT_PATH, 7}, {eMC_COULD_NOT_FORMAT, 8}, {eMC_COULD_NOT_UNFORMAT, 9},
        {eMC_FILE_HANDLER_NOT_OPEN, 10}, {eMC_FILE_HANDLER_NOT_OPEN_FOR_WRITE, 11}, {eMC_INVALID_DEVICE, 12},
        {eMC_FUNC_UNREGISTERED, 19}, {eMC_ERROR, 19},
    };
    for (const Case& c : cases) {
        fs->mMCLastError = c.card;
        EXPECT_EQ(fs->SetLastError(), c.expected) << c.card;
    }
    // A command still in progress is no result yet, so the error recorded before it must survive.
    fs->mLastError = 7;
    fs->mMCLastError = eMC_IN_PROGRESS;
    EXPECT_EQ(fs->SetLastError(), 7);
}

} // namespace
