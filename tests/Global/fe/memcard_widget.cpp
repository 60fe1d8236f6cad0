// The memory-card widget over the test disc's database: saves that come back
// as they went, damaged files refused without touching the database, and the
// messages a screen gets for a missing, unformatted, full or busy card.
#include "tests/Global/fe/memcard_Fixture.h"

namespace {

using namespace memcardtest;

// Checks that save images pass unchanged between the database, the widget's buffers and the host's
// card folder, and that failures leave the database and an earlier save as they were. A load has
// two steps: the file is first read into the widget, then ApplyLoadedImage puts it into the
// database and tells whether it did. The tests therefore take whole database images before and
// after and compare them. Cards are changed through the host's helpers, mostly followed by Settle
// so that the widget has noticed before the next request.
TEST_F(MemCardWidgetTest, TheSettingsComeBackAsTheyWereSaved)
{
    EXPECT_EQ(cOBMemCardBase::mInstance, widget);
    Bytes saved = DatabaseImage(eSETTINGS_FILE);
    EXPECT_EQ(SaveSettings(), MEMCARD_MSG_SAVE_DONE);
    EXPECT_EQ(messages.seen.front(), MEMCARD_MSG_SAVE_STARTED);
    EXPECT_EQ(ReadHostFile(SaveFolder() + "/KREXPRO.db"), saved);

    ChangeDatabase();
    // If the change did not alter the image, the comparison after the load would prove nothing.
    ASSERT_NE(DatabaseImage(eSETTINGS_FILE), saved);
    EXPECT_EQ(Load(eSETTINGS_FILE), MEMCARD_MSG_LOAD_DONE);
    EXPECT_EQ(messages.seen.front(), MEMCARD_MSG_LOAD_STARTED);
    EXPECT_TRUE(widget->mbFileFoundOnLoad);
    EXPECT_TRUE(widget->ApplyLoadedImage());
    EXPECT_EQ(DatabaseImage(eSETTINGS_FILE), saved);
    // An image is applied once.
    EXPECT_FALSE(widget->ApplyLoadedImage());
}

TEST_F(MemCardWidgetTest, TheFranchiseImageTravelsAsTheScreensFilledIt)
{
    Bytes image = DatabaseImage(eFRANCHISE_FILE);
    // A franchise save takes its image from this buffer and not from the database, so it has to be
    // filled before the request.
    std::memcpy(widget->mFranchiseFileBuffer, image.data(), image.size());
    messages.seen.clear();
    ASSERT_TRUE(widget->SaveKrexFile(eFRANCHISE_FILE, nullptr, nullptr));
    ASSERT_TRUE(RunUntil({MEMCARD_MSG_SAVE_DONE, MEMCARD_MSG_SAVE_FAILED}));
    EXPECT_EQ(messages.seen.back(), MEMCARD_MSG_SAVE_DONE);
    EXPECT_EQ(ReadHostFile(SaveFolder() + "/FRANCHISE.db"), image);

    // Cleared so that the match below can come from nothing but the file that was read.
    std::memset(widget->mFranchiseFileBuffer, 0, image.size());
    EXPECT_EQ(Load(eFRANCHISE_FILE), MEMCARD_MSG_LOAD_DONE);
    EXPECT_EQ(std::memcmp(widget->mFranchiseFileBuffer, image.data(), image.size()), 0);
    EXPECT_TRUE(widget->ApplyLoadedImage());
}

TEST_F(MemCardWidgetTest, AnImageThatIsNotWholeIsNeverSaved)
{
    // The franchise buffer as nobody filled it.
    std::memset(widget->mFranchiseFileBuffer, 0x5A, FE_FRANCHISE_FILE_SIZE);
    messages.seen.clear();
    // The image is checked within the request, so the refusal and its message are there without
    // servicing a frame.
    EXPECT_FALSE(widget->SaveKrexFile(eFRANCHISE_FILE, nullptr, nullptr));
    EXPECT_EQ(messages.seen.back(), MEMCARD_MSG_SAVE_FAILED);
    // No season runs: there is no season image to save.
    EXPECT_FALSE(widget->SaveKrexFile(eSEASON_FILE, "My Season", nullptr));
    EXPECT_EQ(messages.seen.back(), MEMCARD_MSG_SAVE_FAILED);
    std::error_code ec;
    // Not even the save folder was made, so both saves were refused before anything touched the
    // card.
    EXPECT_FALSE(std::filesystem::exists(SaveFolder(), ec));
}

TEST_F(MemCardWidgetTest, DamagedFilesAreRefusedAndChangeNothing)
{
    ASSERT_EQ(SaveSettings(), MEMCARD_MSG_SAVE_DONE);
    const std::string path = SaveFolder() + "/KREXPRO.db";
    const Bytes good = ReadHostFile(path);
    // The database now differs from the saved file and from the damaged copies made of it, so
    // taking one of them over would show in the comparison with `before`.
    ChangeDatabase();
    const Bytes before = DatabaseImage(eSETTINGS_FILE);

    struct Case {
        const char* what;
        unsigned message;
        Bytes file;
    };
    std::vector<Case> cases;
    Bytes flipped = good;
    flipped[6000] ^= 0x10;
    cases.push_back({"a flipped bit", MEMCARD_MSG_LOAD_FAILED, flipped});
    // Cut by four bytes, a whole checksum word, so the file still divides evenly into words.
    cases.push_back({"a truncated file", MEMCARD_MSG_LOAD_FAILED, Bytes(good.begin(), good.end() - 4)});
    Bytes longer = good;
    longer.push_back(0);
    cases.push_back({"a longer file", MEMCARD_MSG_LOAD_FAILED, longer});
    cases.push_back({"an empty file", MEMCARD_MSG_LOAD_FAILED, Bytes()});
    // Right checksum, but a league roster naming a player far beyond the
    // table.
    Bytes badIndex = good;
    // Low byte first, the two bytes read as 0x7FF0, which is 32752.
    badIndex[5744] = 0xF0;
    badIndex[5745] = 0x7F;
    FixCheckSum(badIndex);
    // The file itself is intact, so the load succeeds; it is ApplyLoadedImage that has to find the
    // bad index and leave the database alone.
    cases.push_back({"an index out of range", MEMCARD_MSG_LOAD_DONE, badIndex});

    // Quiet for these cases alone; it is switched back after the loop so that later tests can
    // still warn.
    eeSetWarningsQuiet(true);
    for (const Case& c : cases) {
        WriteHostFile(path, c.file);
        EXPECT_EQ(Load(eSETTINGS_FILE), c.message) << c.what;
        EXPECT_FALSE(widget->ApplyLoadedImage()) << c.what;
        EXPECT_EQ(DatabaseImage(eSETTINGS_FILE), before) << c.what;
    }
    eeSetWarningsQuiet(false);
}

TEST_F(MemCardWidgetTest, ACardPulledOutDuringASaveLeavesThePreviousSave)
{
    // The image of the first save, which has to survive the broken second one.
    const Bytes first = DatabaseImage(eSETTINGS_FILE);
    ASSERT_EQ(SaveSettings(), MEMCARD_MSG_SAVE_DONE);
    ChangeDatabase();
    // The card goes away while the save is writing, after the save has passed its checks at the
    // start.
    mcHostPullOutDuringWrite(0, 0);
    EXPECT_EQ(SaveSettings(), MEMCARD_MSG_SAVE_FAILED);

    mcHostInsertCard(0, 0);
    Settle();
    // The file must load and apply as a whole, which a half-written replacement would not.
    EXPECT_EQ(Load(eSETTINGS_FILE), MEMCARD_MSG_LOAD_DONE);
    EXPECT_TRUE(widget->ApplyLoadedImage());
    EXPECT_EQ(DatabaseImage(eSETTINGS_FILE), first);
}

TEST_F(MemCardWidgetTest, AMissingCardIsReportedForSavesAndLoads)
{
    mcHostRemoveCard(0, 0);
    Settle();
    // The same missing card has one message for saves and another for loads.
    EXPECT_EQ(SaveSettings(), MEMCARD_MSG_NO_CARD);
    EXPECT_EQ(Load(eSETTINGS_FILE), MEMCARD_MSG_LOAD_NO_CARD);
    EXPECT_EQ(widget->mFileSysState, eFILE_SYS_IDLE);
}

TEST_F(MemCardWidgetTest, AFileThatIsNotThereFailsTheLoad)
{
    // A damaged file ends in this same message; the flag checked next tells that here there was no
    // file at all.
    EXPECT_EQ(Load(eSETTINGS_FILE), MEMCARD_MSG_LOAD_FAILED);
    EXPECT_FALSE(widget->mbFileFoundOnLoad);
    EXPECT_FALSE(widget->ApplyLoadedImage());
}

TEST_F(MemCardWidgetTest, AnUnformattedCardIsFormattedAndTheSaveGoesOn)
{
    mcHostInsertBlankCard(0, 0, false);
    Settle();
    // The save stops at a question with two answers and stays pending.
    EXPECT_EQ(SaveSettings(), MEMCARD_MSG_NOT_FORMATTED);
    EXPECT_EQ(messages.answers.back(), 2u);
    messages.seen.clear();
    // Formatting also resumes the pending save: SaveKrexFile is not called again, yet the messages
    // go on to MEMCARD_MSG_SAVE_DONE.
    ASSERT_TRUE(widget->Format());
    EXPECT_EQ(messages.seen.front(), MEMCARD_MSG_FORMAT_STARTED);
    ASSERT_TRUE(RunUntil({MEMCARD_MSG_SAVE_DONE, MEMCARD_MSG_SAVE_FAILED, MEMCARD_MSG_FORMAT_FAILED}));
    EXPECT_EQ(messages.seen.back(), MEMCARD_MSG_SAVE_DONE);
    EXPECT_TRUE(HostFileExists(SaveFolder() + "/KREXPRO.db"));
}

TEST_F(MemCardWidgetTest, ACardWithoutRoomRefusesTheSaveBeforeWriting)
{
    mcHostFillCard(0, 0, 10);
    Settle();
    EXPECT_EQ(SaveSettings(), MEMCARD_MSG_NO_ROOM);
    std::error_code ec;
    // The missing folder shows that the room was tested before the first write.
    EXPECT_FALSE(std::filesystem::exists(SaveFolder(), ec));
}

TEST_F(MemCardWidgetTest, AFileSystemThatStaysBusyFailsTheSaveInBoundedTime)
{
    // An operation that waits for ever holds the file system.
    widget->mDBFile.SetTimeDelay(1.0e9f);
    widget->mDBFile.mState = eFILE_SYS_WAITING;
    widget->mDBFile.mNextState = eFILE_SYS_WAITING;
    messages.seen.clear();
    // The widget gives up inside the call, with no frame serviced by the test, so a stuck file
    // system cannot hang the caller.
    EXPECT_FALSE(widget->SaveKrexFile(eSETTINGS_FILE, nullptr, nullptr));
    EXPECT_EQ(messages.seen.back(), MEMCARD_MSG_SAVE_FAILED);
    // The widget's own state must be idle again after the failure, although the file system below
    // it is still waiting.
    EXPECT_EQ(widget->mFileSysState, eFILE_SYS_IDLE);
    std::error_code ec;
    EXPECT_FALSE(std::filesystem::exists(SaveFolder(), ec));
}

TEST_F(MemCardWidgetTest, RetryRepeatsTheLastSave)
{
    mcHostRemoveCard(0, 0);
    Settle();
    EXPECT_EQ(SaveSettings(), MEMCARD_MSG_NO_CARD);
    mcHostInsertCard(0, 0);
    Settle();
    messages.seen.clear();
    // The retry takes no arguments: the widget remembers the refused save and what it was for.
    widget->RetryLastOp();
    ASSERT_TRUE(RunUntil({MEMCARD_MSG_SAVE_DONE, MEMCARD_MSG_SAVE_FAILED}));
    EXPECT_EQ(messages.seen.back(), MEMCARD_MSG_SAVE_DONE);
}

TEST_F(MemCardWidgetTest, CardsAreChangedAmongThosePresent)
{
    mcHostInsertBlankCard(1, 0, true);
    Settle();
    // With cards in ports 0 and 1, the steps go from 0 to 1, on to 0 again past the end, and
    // backwards from 0 to 1.
    widget->NextCard(true);
    EXPECT_EQ(widget->mDBFile.GetCurrentDevice(), 1);
    // After a change of card there is no last operation left for RetryLastOp to repeat on the
    // other card.
    EXPECT_EQ(widget->mLastOp, eLastOp_None);
    widget->NextCard(true);
    EXPECT_EQ(widget->mDBFile.GetCurrentDevice(), 0);
    widget->PrevCard(true);
    EXPECT_EQ(widget->mDBFile.GetCurrentDevice(), 1);
    // Saves go to the chosen card.
    EXPECT_EQ(SaveSettings(), MEMCARD_MSG_SAVE_DONE);
    EXPECT_TRUE(HostFileExists(SaveFolder(1, 0) + "/KREXPRO.db"));
    EXPECT_FALSE(HostFileExists(SaveFolder(0, 0) + "/KREXPRO.db"));
}

TEST_F(MemCardWidgetTest, ASeasonIsSavedUnderASafeNameAndFoundByTheListing)
{
    cFakeSeason season;
    const Bytes saved = DatabaseImage(eSEASON_FILE);
    messages.seen.clear();
    // The four characters "/../" become one underscore each, giving "My____Season", so the name
    // cannot lead out of the save folder.
    ASSERT_TRUE(widget->SaveKrexFile(eSEASON_FILE, "My/../Season", nullptr));
    ASSERT_TRUE(RunUntil({MEMCARD_MSG_SAVE_DONE, MEMCARD_MSG_SAVE_FAILED}));
    EXPECT_EQ(messages.seen.back(), MEMCARD_MSG_SAVE_DONE);
    EXPECT_TRUE(HostFileExists(SaveFolder() + "/My____Season.ds"));

    // The screens list the seasons and load one by the name listed.
    widget->mDBFile.SetFileType(eSEASON_FILE);
    tDone listed;
    listed.fs = &widget->mDBFile;
    // The listing is asked of the file system directly, but it advances through the widget's
    // Service.
    ASSERT_EQ(widget->mDBFile.SetState(eFILE_SYS_GET_DIR, RecordDone, &listed), 1);
    for (int frame = 0; frame < 100 && listed.calls == 0; ++frame)
        widget->Service(1.0f / 60.0f);
    ASSERT_EQ(widget->mDBFile.GetFileCount(), 1);
    char name[40];
    widget->mDBFile.GetFileName(name, 0);
    EXPECT_STREQ(name, "My____Season.d");

    // Changed after the save, so that the 3 set by cFakeSeason can return through the load alone.
    season.mUserTeams = 9;
    EXPECT_EQ(Load(eSEASON_FILE, name), MEMCARD_MSG_LOAD_DONE);
    EXPECT_TRUE(widget->ApplyLoadedImage());
    // The running season takes the load.
    EXPECT_EQ(cDBSeason::mDBSeasonInstance, &season);
    EXPECT_EQ(season.mUserTeams, 3u);
    EXPECT_EQ(manager->mBackup, 1u);
    EXPECT_EQ(DatabaseImage(eSEASON_FILE), saved);
}

TEST_F(MemCardWidgetTest, ASaveOverAnExistingFileSkipsTheFreeSpaceTest)
{
    ASSERT_EQ(SaveSettings(), MEMCARD_MSG_SAVE_DONE);
    mcHostFillCard(0, 0, 0);
    Settle();
    // On a full card an ordinary save is refused even though its file already exists.
    EXPECT_EQ(SaveSettings(), MEMCARD_MSG_NO_ROOM);
    messages.seen.clear();
    ChangeDatabase();
    const Bytes changed = DatabaseImage(eSETTINGS_FILE);
    // Naming the existing file as the third argument makes this an overwrite, which goes ahead
    // without a test for free space.
    ASSERT_TRUE(widget->SaveKrexFile(eSETTINGS_FILE, nullptr, "KREXPRO.db"));
    ASSERT_TRUE(RunUntil({MEMCARD_MSG_SAVE_DONE, MEMCARD_MSG_SAVE_FAILED, MEMCARD_MSG_NO_ROOM}));
    EXPECT_EQ(messages.seen.back(), MEMCARD_MSG_SAVE_DONE);
    EXPECT_EQ(ReadHostFile(SaveFolder() + "/KREXPRO.db"), changed);
}

TEST_F(MemCardWidgetTest, TheFreeSpaceCallbackRunsWhileTheSpaceIsKnown)
{
    int calls = 0;
    widget->mFreeSpaceCallback = CountFreeSpace;
    widget->mFreeSpaceObject = &calls;
    Settle();
    // The exact count depends on the frame in which the space becomes known, so any number above
    // zero will do.
    EXPECT_GT(calls, 0);
    char text[cOBMemCardBase::NAME_SIZE];
    widget->GetCardName(text);
    // The base widget has this plain name; the console's widget gives the slot instead.
    EXPECT_STREQ(text, "CARD");
    EXPECT_EQ(widget->GetFreeSpaceRequiredTotal(), widget->mDBFile.CalculateFreeSpaceRequiredTotal());
}

} // namespace
