// The host's memory cards: calls that finish over a few polls, files that are
// either wholly old or wholly new, names that cannot leave a card, and the
// controls that pull cards out, fill them and plug in multitaps.
#include "tests/mc/McTestSupport.h"

#include <cstring>

using namespace mctest;

namespace {

// The tests call the card library as the game would, with Finish carrying a started call through
// to its result, and then read the card's folder on the host to see what the call really left
// there. The mcHost controls change a card between two calls or arm a failure for a coming one, so
// their place among the calls decides which call meets the change. The tests rely on starting with
// a formatted, empty card in port 0, slot 0.
class HostCardTest : public CardTest {};

// Writes a whole file through the library, as the game does.
int WriteFile(int port, int slot, const char* path, const Bytes& data)
{
    int fd = Finish(sceMcOpen(port, slot, path, SCE_MC_CREAT | SCE_MC_RDWR));
    // No descriptor exists after a failed open, so there is nothing to close.
    if (fd < 0)
        return fd;
    int written = Finish(sceMcWrite(fd, data.data(), static_cast<int>(data.size())));
    // The close runs even after a failed write, so the descriptor is not left open for later
    // calls.
    int closed = Finish(sceMcClose(fd));
    // A write error wins over the close's result. On success the caller gets the close's 0, not
    // the number of bytes.
    return written < 0 ? written : closed;
}

TEST_F(HostCardTest, AnOperationRunsForAFewPollsAndReportsItsFunction)
{
    int type = -1, free = -1, format = -1;
    // The 0 means only that the call was started; the three outputs are checked after the polls
    // have finished it.
    ASSERT_EQ(sceMcGetInfo(0, 0, &type, &free, &format), 0);
    // Only one call at a time.
    EXPECT_LT(sceMcGetInfo(0, 0, nullptr, nullptr, nullptr), 0);
    int cmd = 0, result = 99;
    int polls = 1;
    // The count starts at 1 for the poll that ends the loop, so more than 1 means at least one
    // poll still found the call running.
    while (sceMcSync(1, &cmd, &result) == sceMcExecRun)
        ++polls;
    EXPECT_GT(polls, 1);
    EXPECT_EQ(cmd, sceMcFuncNoCardInfo);
    // The card in port 0 is new to the console at the first query, then known.
    EXPECT_EQ(result, sceMcResChangedCard);
    EXPECT_EQ(type, sceMcTypePS2);
    EXPECT_EQ(format, 1);
    EXPECT_EQ(free, MC_CARD_KILOBYTES);
    EXPECT_EQ(Finish(sceMcGetInfo(0, 0, &type, &free, &format)), sceMcResSucceed);
    // The finished result is handed out once; the next poll finds nothing in progress.
    EXPECT_EQ(sceMcSync(1, &cmd, &result), sceMcExecIdle);
}

TEST_F(HostCardTest, AFileBeingWrittenReplacesTheOldOneOnlyWhenClosed)
{
    ASSERT_EQ(Finish(sceMcMkdir(0, 0, "/SAVE")), 0);
    Bytes oldData = filetest::Pattern(3000, 1);
    ASSERT_EQ(WriteFile(0, 0, "/SAVE/GAME.db", oldData), 0);
    std::string hostPath = mcHostCardFolder(0, 0) + "/SAVE/GAME.db";
    ASSERT_EQ(ReadHostFile(hostPath), oldData);

    Bytes newData = filetest::Pattern(2000, 2);
    // The open has no truncate flag, so the file's old 3000 bytes remain the starting point for
    // the write.
    int fd = Finish(sceMcOpen(0, 0, "/SAVE/GAME.db", SCE_MC_CREAT | SCE_MC_RDWR));
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Finish(sceMcWrite(fd, newData.data(), 2000)), 2000);
    // The write has reported all its bytes, yet the host file stays as it was until the close puts
    // the new one in its place.
    EXPECT_EQ(ReadHostFile(hostPath), oldData);
    EXPECT_EQ(Finish(sceMcClose(fd)), 0);
    // Writing part of a file keeps what lies beyond it.
    Bytes expected = newData;
    // 2000 new bytes followed by the last 1000 old ones: the file keeps its length of 3000.
    expected.insert(expected.end(), oldData.begin() + 2000, oldData.end());
    EXPECT_EQ(ReadHostFile(hostPath), expected);
    EXPECT_EQ(ReplacementsLeft(), 0);
    EXPECT_EQ(mcHostOpenDescriptors(), 0);
}

TEST_F(HostCardTest, ACardPulledOutDuringAWriteKeepsThePreviousFile)
{
    ASSERT_EQ(Finish(sceMcMkdir(0, 0, "/SAVE")), 0);
    Bytes oldData = filetest::Pattern(4000, 3);
    ASSERT_EQ(WriteFile(0, 0, "/SAVE/GAME.db", oldData), 0);

    // Armed ahead of the open, but it strikes at the write, so the open below must still succeed.
    mcHostPullOutDuringWrite(0, 0);
    int fd = Finish(sceMcOpen(0, 0, "/SAVE/GAME.db", SCE_MC_CREAT | SCE_MC_RDWR));
    ASSERT_GE(fd, 0);
    Bytes newData = filetest::Pattern(4000, 4);
    // Results below -10 are how these tests recognise a card that is not there, apart from other
    // failures.
    EXPECT_LT(Finish(sceMcWrite(fd, newData.data(), 4000)), -10);
    EXPECT_FALSE(mcHostCardPresent(0, 0));
    // The descriptor died with the card.
    EXPECT_NE(sceMcClose(fd), 0);
    EXPECT_EQ(mcHostOpenDescriptors(), 0);
    EXPECT_EQ(ReplacementsLeft(), 0);

    mcHostInsertCard(0, 0);
    fd = Finish(sceMcOpen(0, 0, "/SAVE/GAME.db", SCE_MC_RDONLY));
    ASSERT_GE(fd, 0);
    Bytes back(4000);
    EXPECT_EQ(Finish(sceMcRead(fd, back.data(), 4000)), 4000);
    // All 4000 bytes are the old ones, with no mixture of the two patterns.
    EXPECT_EQ(back, oldData);
    EXPECT_EQ(Finish(sceMcClose(fd)), 0);
}

TEST_F(HostCardTest, ACardTakenOutWhileACallRunsFailsItAsNoCard)
{
    ASSERT_EQ(Finish(sceMcMkdir(0, 0, "/SAVE")), 0);
    // Left without Finish on purpose: the call must still be pending when the card goes.
    ASSERT_EQ(sceMcMkdir(0, 0, "/OTHER"), 0);
    mcHostRemoveCard(0, 0);
    int r = 0;
    EXPECT_EQ(SyncNow(&r), sceMcFuncNoMkdir);
    EXPECT_LT(r, -10);
    mcHostInsertCard(0, 0);
    std::error_code ec;
    // Checked after the card is back, so a folder made late or kept aside would show.
    EXPECT_FALSE(std::filesystem::exists(mcHostCardFolder(0, 0) + "/OTHER", ec));
}

TEST_F(HostCardTest, NamesThatWouldLeaveTheCardAreRefused)
{
    ASSERT_EQ(Finish(sceMcMkdir(0, 0, "/SAVE")), 0);
    // Parent steps, a second folder level, a backslash, leading dots, a name of 34 characters and
    // an empty name. /SAVE exists, so the names inside it are not refused merely for a missing
    // folder.
    const char* bad[] = {"/../escape", "/SAVE/../../escape", "/SAVE/a/b", "/SAVE/a\\b", "/.hidden", "/SAVE/.x",
                         "/SAVE/0123456789012345678901234567890123", ""};
    for (const char* name : bad) {
        int r = Finish(sceMcOpen(0, 0, name, SCE_MC_CREAT | SCE_MC_RDWR));
        EXPECT_LT(r, 0) << name;
        // Should a bad name be accepted, its descriptor is closed so that the remaining names are
        // still tried cleanly.
        if (r >= 0)
            Finish(sceMcClose(r));
        EXPECT_LT(Finish(sceMcMkdir(0, 0, name)), 0) << name;
    }
    std::error_code ec;
    // Both names with parent steps would resolve to "escape" beside the card's own folder; the
    // level above that is checked too.
    std::filesystem::path cards = std::filesystem::path(mcHostCardFolder(0, 0)).parent_path();
    EXPECT_FALSE(std::filesystem::exists(cards / "escape", ec));
    EXPECT_FALSE(std::filesystem::exists(cards.parent_path() / "escape", ec));
}

TEST_F(HostCardTest, FreeSpaceCountsFoldersAndFilesAndAFullCardRefusesAWrite)
{
    int type = 0, free = 0, format = 0;
    Finish(sceMcGetInfo(0, 0, &type, &free, &format));
    ASSERT_EQ(free, MC_CARD_KILOBYTES);
    ASSERT_EQ(Finish(sceMcMkdir(0, 0, "/SAVE")), 0);
    ASSERT_EQ(WriteFile(0, 0, "/SAVE/A", filetest::Pattern(1500, 5)), 0);
    Finish(sceMcGetInfo(0, 0, &type, &free, &format));
    // The folder takes 2 KB, and A's 1500 bytes round up to another 2 KB.
    EXPECT_EQ(free, MC_CARD_KILOBYTES - 2 - 2);

    mcHostFillCard(0, 0, 3);
    Finish(sceMcGetInfo(0, 0, &type, &free, &format));
    EXPECT_EQ(free, 3);
    // Growing A from 2 KB to 5 KB fits exactly; a 4 KB file does not.
    EXPECT_EQ(WriteFile(0, 0, "/SAVE/A", filetest::Pattern(5000, 6)), 0);
    Finish(sceMcGetInfo(0, 0, &type, &free, &format));
    EXPECT_EQ(free, 0);
    // With 0 KB left, creating the file already fails at the open, before any data is written.
    EXPECT_EQ(Finish(sceMcOpen(0, 0, "/SAVE/B", SCE_MC_CREAT | SCE_MC_RDWR)), sceMcResFullDevice);
    // -1 lifts the limit, so that B can be opened; the space is then cut to 2 KB to make the write
    // of 4000 bytes fail instead.
    mcHostFillCard(0, 0, -1);
    Bytes big = filetest::Pattern(4000, 7);
    int fd = Finish(sceMcOpen(0, 0, "/SAVE/B", SCE_MC_CREAT | SCE_MC_RDWR));
    ASSERT_GE(fd, 0);
    mcHostFillCard(0, 0, 2);
    EXPECT_EQ(Finish(sceMcWrite(fd, big.data(), 4000)), sceMcResFullDevice);
    Finish(sceMcClose(fd));
    // B was new, so closing it after the failed write must not leave even an empty file.
    EXPECT_FALSE(HostFileExists(mcHostCardFolder(0, 0) + "/SAVE/B"));
    EXPECT_EQ(ReplacementsLeft(), 0);
}

TEST_F(HostCardTest, AnUnformattedCardRefusesFilesUntilFormatted)
{
    mcHostInsertBlankCard(0, 0, false);
    // format starts at 1 so that the 0 expected below must come from the call.
    int type = 0, free = 0, format = 1;
    EXPECT_EQ(Finish(sceMcGetInfo(0, 0, &type, &free, &format)), sceMcResNoFormat);
    EXPECT_EQ(format, 0);
    EXPECT_EQ(Finish(sceMcOpen(0, 0, "/SAVE", SCE_MC_RDONLY)), sceMcResNoFormat);
    EXPECT_EQ(Finish(sceMcMkdir(0, 0, "/SAVE")), sceMcResNoFormat);
    EXPECT_EQ(Finish(sceMcFormat(0, 0)), 0);
    // Formatting does not make the card count as changed again: the query gives plain success.
    EXPECT_EQ(Finish(sceMcGetInfo(0, 0, &type, &free, &format)), sceMcResSucceed);
    EXPECT_EQ(format, 1);
    EXPECT_EQ(Finish(sceMcMkdir(0, 0, "/SAVE")), 0);
    // Unformatting empties the card.
    EXPECT_EQ(Finish(sceMcUnformat(0, 0)), 0);
    EXPECT_EQ(Finish(sceMcGetInfo(0, 0, &type, &free, &format)), sceMcResNoFormat);
    EXPECT_EQ(Finish(sceMcFormat(0, 0)), 0);
    // /SAVE was made before the unformat, so a missing entry here proves that the contents went.
    EXPECT_EQ(Finish(sceMcOpen(0, 0, "/SAVE", SCE_MC_RDONLY)), sceMcResNoEntry);
}

TEST_F(HostCardTest, AListingGivesTheFolderEntriesThenTheMatchingFilesInOrder)
{
    ASSERT_EQ(Finish(sceMcMkdir(0, 0, "/SAVE")), 0);
    // Created out of order, so the listing has to sort them.
    for (const char* name : {"/SAVE/B.ds", "/SAVE/A.ds", "/SAVE/C.dt", "/SAVE/icon.sys", "/SAVE/Xs"})
        ASSERT_EQ(WriteFile(0, 0, name, filetest::Pattern(100, 8)), 0) << name;
    sceMcTblGetDir table[18];
    // Filled with non-zero bytes so that a name left without its terminator fails the string
    // comparison.
    std::memset(table, 0xAA, sizeof table);
    // The pattern wants a dot, one character and a final s: A.ds and B.ds match, while C.dt,
    // icon.sys and Xs do not.
    int n = Finish(sceMcGetDir(0, 0, "/SAVE/*.?s", 0, 18, table));
    ASSERT_EQ(n, 4);
    const char* expected[] = {".", "..", "A.ds", "B.ds"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(reinterpret_cast<char*>(table[i].EntryName), expected[i]);
    EXPECT_EQ(table[2].FileSizeByte, 100u);
    EXPECT_TRUE(table[2].AttrFile & sceMcFileAttrFile);
    EXPECT_TRUE(table[0].AttrFile & sceMcFileAttrSubdir);
    // An exact name has no folder entries; the table's bound holds.
    EXPECT_EQ(Finish(sceMcGetDir(0, 0, "/SAVE/icon.sys", 0, 18, table)), 1);
    // Two folder entries and five files would make 7; the bound of 3 cuts the listing short.
    EXPECT_EQ(Finish(sceMcGetDir(0, 0, "/SAVE/*", 0, 3, table)), 3);
    EXPECT_EQ(Finish(sceMcGetDir(0, 0, "/NONE/*", 0, 18, table)), sceMcResNoEntry);
}

TEST_F(HostCardTest, SlotsBeyondTheFirstNeedAMultitap)
{
    // The card is put in before the multitap, so it is present but cannot be reached yet.
    mcHostInsertBlankCard(1, 2, true);
    EXPECT_EQ(sceMcGetSlotMax(1), 1);
    EXPECT_LT(Finish(sceMcGetInfo(1, 2, nullptr, nullptr, nullptr)), -10);
    mcHostSetMultitap(1, true);
    EXPECT_EQ(sceMcGetSlotMax(1), 4);
    // The refused query above did not use up the card's first sighting, so it still reports as
    // changed.
    EXPECT_EQ(Finish(sceMcGetInfo(1, 2, nullptr, nullptr, nullptr)), sceMcResChangedCard);
    EXPECT_LT(Finish(sceMcGetInfo(1, 1, nullptr, nullptr, nullptr)), -10);
    // There is no port 2, so the call is refused at once and there is nothing to poll.
    EXPECT_LT(sceMcGetInfo(2, 0, nullptr, nullptr, nullptr), 0);
}

TEST_F(HostCardTest, ACardOfAnotherKindReportsItsType)
{
    mcHostInsertForeignCard(1, 0, sceMcTypePS);
    int type = 0;
    // A foreign card gives plain success even at its first query; only the type tells it apart.
    EXPECT_EQ(Finish(sceMcGetInfo(1, 0, &type, nullptr, nullptr)), sceMcResSucceed);
    EXPECT_EQ(type, sceMcTypePS);
    EXPECT_LT(Finish(sceMcOpen(1, 0, "/SAVE", SCE_MC_RDONLY)), 0);
}

TEST_F(HostCardTest, CardsKeepTheirContentsAcrossAReset)
{
    ASSERT_EQ(Finish(sceMcMkdir(0, 0, "/SAVE")), 0);
    ASSERT_EQ(WriteFile(0, 0, "/SAVE/A", filetest::Pattern(10, 9)), 0);
    mcHostReset(false);
    EXPECT_TRUE(mcHostCardPresent(0, 0));
    EXPECT_FALSE(mcHostCardPresent(1, 0));
    // Read from the host's folder, so this checks the stored bytes without a library call.
    EXPECT_EQ(ReadHostFile(mcHostCardFolder(0, 0) + "/SAVE/A"), filetest::Pattern(10, 9));
}

} // namespace
