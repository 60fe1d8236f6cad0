// The host's memory cards: calls that finish over a few polls, files that are
// either wholly old or wholly new, names that cannot leave a card, and the
// controls that pull cards out, fill them and plug in multitaps.
#include "tests/host/iop/McTestSupport.h"

#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "tests/host/ee/FifoSupport.h"

using namespace mctest;

namespace {

class HostCardTest : public CardTest {};

// Writes a whole file through the library, as the game does.
int WriteFile(int port, int slot, const char* path, const Bytes& data)
{
    int fd = Finish(sceMcOpen(port, slot, path, SCE_MC_CREAT | SCE_MC_RDWR));
    if (fd < 0)
        return fd;
    int written = Finish(sceMcWrite(fd, data.data(), static_cast<int>(data.size())));
    int closed = Finish(sceMcClose(fd));
    return written < 0 ? written : closed;
}

TEST_F(HostCardTest, AnOperationRunsForAFewPollsAndReportsItsFunction)
{
    int type = -1, free = -1, format = -1;
    ASSERT_EQ(sceMcGetInfo(0, 0, &type, &free, &format), 0);
    // Only one call at a time.
    EXPECT_LT(sceMcGetInfo(0, 0, nullptr, nullptr, nullptr), 0);
    int cmd = 0, result = 99;
    int polls = 1;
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
    int fd = Finish(sceMcOpen(0, 0, "/SAVE/GAME.db", SCE_MC_CREAT | SCE_MC_RDWR));
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Finish(sceMcWrite(fd, newData.data(), 2000)), 2000);
    EXPECT_EQ(ReadHostFile(hostPath), oldData);
    EXPECT_EQ(Finish(sceMcClose(fd)), 0);
    // Writing part of a file keeps what lies beyond it.
    Bytes expected = newData;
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

    mcHostPullOutDuringWrite(0, 0);
    int fd = Finish(sceMcOpen(0, 0, "/SAVE/GAME.db", SCE_MC_CREAT | SCE_MC_RDWR));
    ASSERT_GE(fd, 0);
    Bytes newData = filetest::Pattern(4000, 4);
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
    EXPECT_EQ(back, oldData);
    EXPECT_EQ(Finish(sceMcClose(fd)), 0);
}

TEST_F(HostCardTest, ACardTakenOutWhileACallRunsFailsItAsNoCard)
{
    ASSERT_EQ(Finish(sceMcMkdir(0, 0, "/SAVE")), 0);
    ASSERT_EQ(sceMcMkdir(0, 0, "/OTHER"), 0);
    mcHostRemoveCard(0, 0);
    int r = 0;
    EXPECT_EQ(SyncNow(&r), sceMcFuncNoMkdir);
    EXPECT_LT(r, -10);
    mcHostInsertCard(0, 0);
    std::error_code ec;
    EXPECT_FALSE(std::filesystem::exists(mcHostCardFolder(0, 0) + "/OTHER", ec));
}

TEST_F(HostCardTest, NamesThatWouldLeaveTheCardAreRefused)
{
    ASSERT_EQ(Finish(sceMcMkdir(0, 0, "/SAVE")), 0);
    const char* bad[] = {"/../escape", "/SAVE/../../escape", "/SAVE/a/b", "/SAVE/a\\b", "/.hidden", "/SAVE/.x",
                         "/SAVE/0123456789012345678901234567890123", ""};
    for (const char* name : bad) {
        int r = Finish(sceMcOpen(0, 0, name, SCE_MC_CREAT | SCE_MC_RDWR));
        EXPECT_LT(r, 0) << name;
        if (r >= 0)
            Finish(sceMcClose(r));
        EXPECT_LT(Finish(sceMcMkdir(0, 0, name)), 0) << name;
    }
    std::error_code ec;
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
    EXPECT_EQ(free, MC_CARD_KILOBYTES - 2 - 2);

    mcHostFillCard(0, 0, 3);
    Finish(sceMcGetInfo(0, 0, &type, &free, &format));
    EXPECT_EQ(free, 3);
    // Growing A from 2 KB to 5 KB fits exactly; a 4 KB file does not.
    EXPECT_EQ(WriteFile(0, 0, "/SAVE/A", filetest::Pattern(5000, 6)), 0);
    Finish(sceMcGetInfo(0, 0, &type, &free, &format));
    EXPECT_EQ(free, 0);
    EXPECT_EQ(Finish(sceMcOpen(0, 0, "/SAVE/B", SCE_MC_CREAT | SCE_MC_RDWR)), sceMcResFullDevice);
    mcHostFillCard(0, 0, -1);
    Bytes big = filetest::Pattern(4000, 7);
    int fd = Finish(sceMcOpen(0, 0, "/SAVE/B", SCE_MC_CREAT | SCE_MC_RDWR));
    ASSERT_GE(fd, 0);
    mcHostFillCard(0, 0, 2);
    EXPECT_EQ(Finish(sceMcWrite(fd, big.data(), 4000)), sceMcResFullDevice);
    Finish(sceMcClose(fd));
    EXPECT_FALSE(HostFileExists(mcHostCardFolder(0, 0) + "/SAVE/B"));
    EXPECT_EQ(ReplacementsLeft(), 0);
}

TEST_F(HostCardTest, AnUnformattedCardRefusesFilesUntilFormatted)
{
    mcHostInsertBlankCard(0, 0, false);
    int type = 0, free = 0, format = 1;
    EXPECT_EQ(Finish(sceMcGetInfo(0, 0, &type, &free, &format)), sceMcResNoFormat);
    EXPECT_EQ(format, 0);
    EXPECT_EQ(Finish(sceMcOpen(0, 0, "/SAVE", SCE_MC_RDONLY)), sceMcResNoFormat);
    EXPECT_EQ(Finish(sceMcMkdir(0, 0, "/SAVE")), sceMcResNoFormat);
    EXPECT_EQ(Finish(sceMcFormat(0, 0)), 0);
    EXPECT_EQ(Finish(sceMcGetInfo(0, 0, &type, &free, &format)), sceMcResSucceed);
    EXPECT_EQ(format, 1);
    EXPECT_EQ(Finish(sceMcMkdir(0, 0, "/SAVE")), 0);
    // Unformatting empties the card.
    EXPECT_EQ(Finish(sceMcUnformat(0, 0)), 0);
    EXPECT_EQ(Finish(sceMcGetInfo(0, 0, &type, &free, &format)), sceMcResNoFormat);
    EXPECT_EQ(Finish(sceMcFormat(0, 0)), 0);
    EXPECT_EQ(Finish(sceMcOpen(0, 0, "/SAVE", SCE_MC_RDONLY)), sceMcResNoEntry);
}

TEST_F(HostCardTest, AListingGivesTheFolderEntriesThenTheMatchingFilesInOrder)
{
    ASSERT_EQ(Finish(sceMcMkdir(0, 0, "/SAVE")), 0);
    for (const char* name : {"/SAVE/B.ds", "/SAVE/A.ds", "/SAVE/C.dt", "/SAVE/icon.sys", "/SAVE/Xs"})
        ASSERT_EQ(WriteFile(0, 0, name, filetest::Pattern(100, 8)), 0) << name;
    sceMcTblGetDir table[18];
    std::memset(table, 0xAA, sizeof table);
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
    EXPECT_EQ(Finish(sceMcGetDir(0, 0, "/SAVE/*", 0, 3, table)), 3);
    EXPECT_EQ(Finish(sceMcGetDir(0, 0, "/NONE/*", 0, 18, table)), sceMcResNoEntry);
}

TEST_F(HostCardTest, SlotsBeyondTheFirstNeedAMultitap)
{
    mcHostInsertBlankCard(1, 2, true);
    EXPECT_EQ(sceMcGetSlotMax(1), 1);
    EXPECT_LT(Finish(sceMcGetInfo(1, 2, nullptr, nullptr, nullptr)), -10);
    mcHostSetMultitap(1, true);
    EXPECT_EQ(sceMcGetSlotMax(1), 4);
    EXPECT_EQ(Finish(sceMcGetInfo(1, 2, nullptr, nullptr, nullptr)), sceMcResChangedCard);
    EXPECT_LT(Finish(sceMcGetInfo(1, 1, nullptr, nullptr, nullptr)), -10);
    EXPECT_LT(sceMcGetInfo(2, 0, nullptr, nullptr, nullptr), 0);
}

TEST_F(HostCardTest, ACardOfAnotherKindReportsItsType)
{
    mcHostInsertForeignCard(1, 0, sceMcTypePS);
    int type = 0;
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
    EXPECT_EQ(ReadHostFile(mcHostCardFolder(0, 0) + "/SAVE/A"), filetest::Pattern(10, 9));
}

TEST_F(HostCardTest, TheCloseAfterAFailedWriteReportsTheFailure)
{
    ASSERT_EQ(Finish(sceMcMkdir(0, 0, "/SAVE")), 0);
    Bytes oldData = filetest::Pattern(900, 20);
    ASSERT_EQ(WriteFile(0, 0, "/SAVE/GAME.db", oldData), 0);
    int fd = Finish(sceMcOpen(0, 0, "/SAVE/GAME.db", SCE_MC_CREAT | SCE_MC_RDWR));
    ASSERT_GE(fd, 0);
    mcHostFillCard(0, 0, 0);
    Bytes big = filetest::Pattern(5000, 21);
    EXPECT_EQ(Finish(sceMcWrite(fd, big.data(), 5000)), sceMcResFullDevice);
    // The new file never arrived: the close says so, not "done".
    EXPECT_EQ(Finish(sceMcClose(fd)), sceMcResFullDevice);
    EXPECT_EQ(ReadHostFile(mcHostCardFolder(0, 0) + "/SAVE/GAME.db"), oldData);
    EXPECT_EQ(mcHostOpenDescriptors(), 0);
    EXPECT_EQ(ReplacementsLeft(), 0);
    // A file opened after it is written and closed as usual.
    mcHostFillCard(0, 0, -1);
    EXPECT_EQ(WriteFile(0, 0, "/SAVE/GAME.db", big), 0);
    EXPECT_EQ(ReadHostFile(mcHostCardFolder(0, 0) + "/SAVE/GAME.db"), big);
}

TEST_F(HostCardTest, AFolderFlushThatFailsFailsTheCall)
{
    ASSERT_EQ(Finish(sceMcMkdir(0, 0, "/SAVE")), 0);
    ASSERT_EQ(WriteFile(0, 0, "/SAVE/OLD", filetest::Pattern(10, 22)), 0);
    struct Case {
        const char* what;
        std::function<int()> call;
    };
    const Case cases[] = {
        {"the close that moves a written file into place",
         [] { return WriteFile(0, 0, "/SAVE/NEW", filetest::Pattern(100, 23)); }},
        {"making a folder", [] { return Finish(sceMcMkdir(0, 0, "/OTHER")); }},
        {"deleting a file", [] { return Finish(sceMcDelete(0, 0, "/SAVE/OLD")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mcHostFailFolderFlushes(1);
        EXPECT_LT(c.call(), 0);
        EXPECT_EQ(mcHostOpenDescriptors(), 0);
        EXPECT_EQ(ReplacementsLeft(), 0);
    }
    // One failure each: the next calls succeed.
    EXPECT_EQ(WriteFile(0, 0, "/SAVE/NEXT", filetest::Pattern(100, 24)), 0);
    EXPECT_EQ(Finish(sceMcMkdir(0, 0, "/THIRD")), 0);
}

TEST_F(HostCardTest, LeftoverReplacementsGoWhateverProcessIdTheirNamesHold)
{
    std::filesystem::path root = std::filesystem::path(mcHostCardFolder(0, 0)).parent_path();
    // Names of earlier programs, one of them with this very process's id
    // and one with the id of a process that runs (1 always does); and one
    // that a running program still writes, which it holds locked.
    const std::string stale[] = {".write-" + std::to_string(::getpid()) + "-1", ".write-1-1",
                                 ".write-0123456789abcdef"};
    for (const std::string& name : stale)
        WriteHostFile((root / name).string(), filetest::Pattern(50, 25));
    const std::string busy = (root / ".write-fedcba9876543210").string();
    WriteHostFile(busy, filetest::Pattern(50, 26));
    int holder = ::open(busy.c_str(), O_RDWR);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    mcHostReset(false);
    EXPECT_EQ(ReplacementsLeft(), 1);
    for (const std::string& name : stale)
        EXPECT_FALSE(HostFileExists((root / name).string())) << name;
    EXPECT_TRUE(HostFileExists(busy));

    // Once its writer is gone, it is litter like the others.
    ::close(holder);
    mcHostReset(false);
    EXPECT_EQ(ReplacementsLeft(), 0);
}

TEST_F(HostCardTest, ABusyReplacementIsNotTakenForALeftover)
{
    ASSERT_EQ(Finish(sceMcMkdir(0, 0, "/SAVE")), 0);
    int fd = Finish(sceMcOpen(0, 0, "/SAVE/GAME.db", SCE_MC_CREAT | SCE_MC_RDWR));
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ReplacementsLeft(), 1);
    // Another program starting now would find the replacement locked, and
    // leave it.
    std::filesystem::path root = std::filesystem::path(mcHostCardFolder(0, 0)).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        if (entry.path().filename().string().rfind(".write-", 0) != 0)
            continue;
        int other = ::open(entry.path().c_str(), O_RDONLY);
        ASSERT_GE(other, 0);
        EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << entry.path();
        ::close(other);
    }
    Bytes data = filetest::Pattern(700, 27);
    EXPECT_EQ(Finish(sceMcWrite(fd, data.data(), 700)), 700);
    EXPECT_EQ(Finish(sceMcClose(fd)), 0);
    EXPECT_EQ(ReadHostFile(mcHostCardFolder(0, 0) + "/SAVE/GAME.db"), data);
    EXPECT_EQ(ReplacementsLeft(), 0);
}

// A card holds folders and files only. Links and FIFOs put in a card's
// folder are refused by name: nothing is read or written through them,
// nothing waits on them, and listings leave them out.
TEST_F(HostCardTest, LinksAndFifosOnACardAreRefused)
{
    namespace fs = std::filesystem;
    ASSERT_EQ(Finish(sceMcMkdir(0, 0, "/SAVE")), 0);
    ASSERT_EQ(WriteFile(0, 0, "/SAVE/REAL", filetest::Pattern(30, 28)), 0);
    fs::path card = mcHostCardFolder(0, 0);
    fs::path outside = card.parent_path().parent_path() / "outside";
    fs::create_directories(outside);
    const Bytes secret = filetest::Pattern(40, 29);
    WriteHostFile((outside / "secret").string(), secret);
    fs::create_symlink(outside / "secret", card / "SAVE/LINK");
    fs::create_directory_symlink(outside, card / "LINKDIR");
    const std::string fifo = (card / "SAVE/PIPE").string();
    ASSERT_TRUE(hosttest::MakeFifo(fifo));

    struct Case {
        const char* what;
        std::function<int()> call;
        const char* named;  // the entry the warning names
    };
    const Case cases[] = {
        {"reading a link", [] { return Finish(sceMcOpen(0, 0, "/SAVE/LINK", SCE_MC_RDONLY)); }, "SAVE/LINK"},
        {"writing a link", [] { return Finish(sceMcOpen(0, 0, "/SAVE/LINK", SCE_MC_CREAT | SCE_MC_RDWR)); },
         "SAVE/LINK"},
        {"reading a FIFO", [] { return Finish(sceMcOpen(0, 0, "/SAVE/PIPE", SCE_MC_RDONLY)); }, "SAVE/PIPE"},
        {"writing a FIFO", [] { return Finish(sceMcOpen(0, 0, "/SAVE/PIPE", SCE_MC_CREAT | SCE_MC_RDWR)); },
         "SAVE/PIPE"},
        {"a file in a linked folder", [] { return Finish(sceMcOpen(0, 0, "/LINKDIR/secret", SCE_MC_RDONLY)); },
         "LINKDIR"},
        {"a new file in a linked folder",
         [] { return Finish(sceMcOpen(0, 0, "/LINKDIR/new", SCE_MC_CREAT | SCE_MC_RDWR)); }, "LINKDIR"},
        {"opening a linked folder", [] { return Finish(sceMcOpen(0, 0, "/LINKDIR", SCE_MC_RDONLY)); }, "LINKDIR"},
        {"listing a linked folder",
         [] {
             sceMcTblGetDir table[18];
             return Finish(sceMcGetDir(0, 0, "/LINKDIR/*", 0, 18, table));
         },
         "LINKDIR"},
        {"deleting a link", [] { return Finish(sceMcDelete(0, 0, "/SAVE/LINK")); }, "SAVE/LINK"},
        {"deleting through a linked folder", [] { return Finish(sceMcDelete(0, 0, "/LINKDIR/secret")); },
         "LINKDIR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int r = 0;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(hosttest::ReturnsWithoutWaitingOn(fifo, [&] { r = c.call(); }));
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_LT(r, 0);
        if (r >= 0 && r < 3)
            Finish(sceMcClose(r));
        EXPECT_NE(said.find((card / c.named).string() + " is neither a file nor a folder"), std::string::npos)
            << said;
        EXPECT_EQ(mcHostOpenDescriptors(), 0);
    }
    // The listing holds the real file alone.
    sceMcTblGetDir table[18];
    testing::internal::CaptureStderr();
    int n = Finish(sceMcGetDir(0, 0, "/SAVE/*", 0, 18, table));
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(reinterpret_cast<char*>(table[2].EntryName), "REAL");
    // Nothing behind the links changed, and the links are still there.
    EXPECT_EQ(ReadHostFile((outside / "secret").string()), secret);
    EXPECT_FALSE(fs::exists(outside / "new"));
    EXPECT_TRUE(fs::is_symlink(card / "SAVE/LINK"));
    EXPECT_EQ(ReplacementsLeft(), 0);
    fs::remove_all(outside);
}

// The program's start tidies what interrupted saves left, wherever on the
// cards it lies (beside them, in a card, in a card's folder), keeps what a
// running program still writes and every file of the game, and makes
// nothing: a user folder without cards stays without.
TEST_F(HostCardTest, StartUpClearsWhatInterruptedSavesLeftAndMakesNothing)
{
    namespace fs = std::filesystem;
    ASSERT_EQ(Finish(sceMcMkdir(0, 0, "/SAVE")), 0);
    ASSERT_EQ(WriteFile(0, 0, "/SAVE/GAME", filetest::Pattern(60, 30)), 0);
    mcHostInsertBlankCard(1, 0, true);
    const fs::path root = fs::path(mcHostCardFolder(0, 0)).parent_path();
    const fs::path card = mcHostCardFolder(0, 0);
    const fs::path stale[] = {root / ".write-00aa", card / ".write-00bb", card / "SAVE/.write-00cc",
                              fs::path(mcHostCardFolder(1, 0)) / ".write-00dd"};
    for (const fs::path& path : stale)
        WriteHostFile(path.string(), filetest::Pattern(20, 31));
    const std::string busy = (card / "SAVE/.write-00ee").string();
    WriteHostFile(busy, filetest::Pattern(20, 32));
    int holder = ::open(busy.c_str(), O_RDWR);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    mcHostStartUp();
    for (const fs::path& path : stale)
        EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_TRUE(HostFileExists(busy));
    EXPECT_EQ(ReadHostFile((card / "SAVE/GAME").string()), filetest::Pattern(60, 30));
    ::close(holder);

    fs::remove_all(root);
    mcHostStartUp();
    EXPECT_FALSE(fs::exists(root));
}

// The cards' folder and each card's folder are the program's own. A file, a
// link (even to a folder), a FIFO or a dangling link in their place is named
// at start-up, no card is kept there, and whatever stands there stays as it
// was, whatever the game or a test asks of the card.
TEST_F(HostCardTest, SomethingElseInTheCardsPlaceIsNamedAndLeftAlone)
{
    namespace fs = std::filesystem;
    const fs::path card = mcHostCardFolder(0, 0);
    const fs::path root = card.parent_path();
    const fs::path outside = root.parent_path() / "outside-cards";
    const Bytes data = filetest::Pattern(50, 33);
    struct Case {
        const char* what;
        fs::path place;  // card or root
        std::function<void(const fs::path&)> put;
    };
    const Case cases[] = {
        {"a file for a card", card, [&](const fs::path& p) { WriteHostFile(p.string(), data); }},
        {"a link for a card", card, [&](const fs::path& p) { fs::create_directory_symlink(outside, p); }},
        {"a dangling link for a card", card, [&](const fs::path& p) { fs::create_symlink(outside / "gone", p); }},
        {"a FIFO for a card", card, [&](const fs::path& p) { ASSERT_TRUE(hosttest::MakeFifo(p.string())); }},
        {"a file for the cards", root, [&](const fs::path& p) { WriteHostFile(p.string(), data); }},
        {"a link for the cards", root, [&](const fs::path& p) { fs::create_directory_symlink(outside, p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mcHostReset(true);
        fs::remove_all(root);
        fs::remove_all(outside);
        fs::create_directories(outside);
        WriteHostFile((outside / "keep").string(), data);
        fs::create_directories(c.place.parent_path());
        c.put(c.place);
        const fs::file_type kind = fs::symlink_status(c.place).type();

        // The start-up names it; the game's own look at the cards, a format
        // and a fresh card after it neither touch the place nor wait on a
        // FIFO there, and the user hears of it once.
        int info = 0, format = 0;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(hosttest::ReturnsWithoutWaitingOn(c.place.string(), [&] {
            mcHostStartUp();
            info = Finish(sceMcGetInfo(0, 0, nullptr, nullptr, nullptr));
            format = Finish(sceMcFormat(0, 0));
            mcHostInsertBlankCard(0, 0, true);
        }));
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string warning = c.place.string() + " is not a folder";
        const size_t first = said.find(warning);
        EXPECT_NE(first, std::string::npos) << said;
        EXPECT_EQ(said.find(warning, first + 1), std::string::npos) << said;
        EXPECT_EQ(info, sceMcResNoCard);
        EXPECT_EQ(format, sceMcResNoCard);
        EXPECT_FALSE(mcHostCardPresent(0, 0));
        EXPECT_EQ(fs::symlink_status(c.place).type(), kind);
        if (kind == fs::file_type::regular) {
            EXPECT_EQ(ReadHostFile(c.place.string()), data);
        }
        EXPECT_EQ(ReadHostFile((outside / "keep").string()), data);
        EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
    }
    mcHostReset(true);
    fs::remove_all(root);
    fs::remove_all(outside);
    // With the place free again, the first card is there as always.
    mcHostReset(false);
    EXPECT_TRUE(mcHostCardPresent(0, 0));
}

} // namespace
