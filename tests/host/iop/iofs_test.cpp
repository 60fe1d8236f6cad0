// The I/O processor's file system: the disc device, the host folder and its
// confinement, and descriptors that work without waiting.
#include <cstring>

#include "host/iop/iopInternal.h"
#include "tests/host/ee/FifoSupport.h"
#include "tests/host/iop/HostTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Issues one sceRead and trims the buffer to the count that came back, so a read near the end of a
// file gives a shorter vector. An error is recorded as a failure and gives an empty vector. It
// suits waiting descriptors only, because a SCE_NOWAIT read returns 0 before its bytes land.
Bytes ReadAll(int fd, int max)
{
    Bytes b(static_cast<size_t>(max));
    int got = sceRead(fd, b.data(), max);
    EXPECT_GE(got, 0);
    b.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return b;
}

// On a SCE_NOWAIT descriptor this is more than a question: each poll moves the pending operation
// forward, so the number of calls in a test matters. The -1 shows up a call that succeeds without
// storing an answer.
int Executing(int fd)
{
    int executing = -1;
    EXPECT_EQ(sceIoctl(fd, SCE_FS_EXECUTING, &executing), 0);
    return executing;
}

// A host folder beside a folder it must not reach.
class HostFolderTest : public HostTest {
protected:
    // Builds the tree before each test. The names on disk mix upper and lower case so that lookups
    // in another case have something to find, and the secret lies beside the host folder, one ".."
    // away.
    HostFolderTest() : scratch("iofs")
    {
        host = scratch.path / "host";
        scratch.Write("host/KREXPRO/FE/Players.DB", players);
        scratch.Write("host/KREXPRO/IRX/PADMAN.IRX", Pattern(64, 2));
        scratch.Write("outside/secret.txt", secret);
        fs::create_directories(host / "KREXPRO/SAVE");
        iopSetHostDirectory(host.c_str());
    }
    ScratchFolder scratch;
    fs::path host;
    // Set by its initialiser before the constructor body runs, which is why the body can already
    // write it out. Tests rely on its length of 300.
    const Bytes players = Pattern(300, 1);
    const Bytes secret = Pattern(20, 3);
};

TEST_F(HostFolderTest, NamesMatchEachPartInAnyCase)
{
    // The variations are separators of either kind, doubled separators, a "." part, and the device
    // name in capitals or with a unit number. All of them must reach the one file.
    const char* names[] = {
        "host:KREXPRO\\FE\\Players.DB",
        "host:krexpro\\fe\\players.db",
        "host:KREXPRO/FE/PLAYERS.DB",
        "host:KREXPRO\\\\FE\\.\\PLAYERS.DB",
        "HOST:KREXPRO\\FE\\PLAYERS.DB",
        "host0:KREXPRO\\FE\\PLAYERS.DB",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        int fd = sceOpen(name, SCE_RDONLY);
        ASSERT_GE(fd, 0);
        // Asking for 1000 bytes of a 300-byte file shows that nothing follows the expected
        // contents.
        EXPECT_EQ(ReadAll(fd, 1000), players);
        EXPECT_EQ(sceClose(fd), 0);
    }
}

TEST_F(HostFolderTest, NamesThatLeaveTheFolderAreRefused)
{
    fs::create_directory_symlink(scratch.path / "outside", host / "KREXPRO/escape");
    fs::create_symlink(scratch.path / "outside/secret.txt", host / "KREXPRO/link.txt");
    // The target does not exist, so an open with SCE_CREAT that followed this link would make a
    // file outside the folder.
    fs::create_symlink(scratch.path / "outside/new.txt", host / "KREXPRO/dangling.txt");
    // A relative target is resolved from the link's own folder, so this one ends at
    // KREXPRO/FE/Players.DB, inside the host folder.
    fs::create_symlink("FE/Players.DB", host / "KREXPRO/alias.db");

    struct Case {
        const char* name;
        int flags;
        int result;  // 0: opens
    };
    // A ".." part is refused even when the path would end inside, as KREXPRO\FE\..\FE\Players.DB
    // does. The other refusals cover absolute paths and links that lead out, for reading and for
    // creating.
    const Case cases[] = {
        {"host:..\\outside\\secret.txt", SCE_RDONLY, IOP_EACCES},
        {"host:KREXPRO\\..\\..\\outside\\secret.txt", SCE_RDONLY, IOP_EACCES},
        {"host:KREXPRO\\FE\\..\\FE\\Players.DB", SCE_RDONLY, IOP_EACCES},
        {"host:/etc/passwd", SCE_RDONLY, IOP_EACCES},
        {"host:\\etc\\passwd", SCE_RDONLY, IOP_EACCES},
        {"host:KREXPRO\\escape\\secret.txt", SCE_RDONLY, IOP_EACCES},
        {"host:KREXPRO\\ESCAPE\\SECRET.TXT", SCE_RDONLY, IOP_EACCES},
        {"host:KREXPRO\\link.txt", SCE_RDONLY, IOP_EACCES},
        {"host:KREXPRO\\escape\\made.txt", SCE_WRONLY | SCE_CREAT, IOP_EACCES},
        {"host:KREXPRO\\dangling.txt", SCE_WRONLY | SCE_CREAT, IOP_EACCES},
        {"host:KREXPRO\\alias.db", SCE_RDONLY, 0},  // a link that stays inside is fine
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int fd = sceOpen(c.name, c.flags);
        if (c.result == 0) {
            ASSERT_GE(fd, 0);
            EXPECT_EQ(ReadAll(fd, 1000), players);
            sceClose(fd);
        } else {
            EXPECT_EQ(fd, c.result);
            // An open that should have failed still handed out a descriptor, so it is given back
            // before the next case.
            if (fd >= 0)
                sceClose(fd);
        }
    }
    // The error code alone would not show that a refused create left nothing behind, so the
    // outside folder is checked as well.
    EXPECT_FALSE(fs::exists(scratch.path / "outside/new.txt"));
    EXPECT_FALSE(fs::exists(scratch.path / "outside/made.txt"));
}

TEST_F(HostFolderTest, MissingFilesFoldersAndDevices)
{
    EXPECT_EQ(sceOpen("host:KREXPRO\\NOPE.BIN", SCE_RDONLY), IOP_ENOENT);
    EXPECT_EQ(sceOpen("host:KREXPRO\\NOPE\\X.BIN", SCE_RDONLY), IOP_ENOENT);
    EXPECT_EQ(sceOpen("host:KREXPRO\\FE", SCE_RDONLY), IOP_EISDIR);
    // With nothing after the colon the name means the host folder itself, which is a folder like
    // any other.
    EXPECT_EQ(sceOpen("host:", SCE_RDONLY), IOP_EISDIR);
    // The path exists under the host folder, so only the device part can make this fail. The next
    // name has no device at all.
    EXPECT_EQ(sceOpen("mc0:KREXPRO\\FE\\Players.DB", SCE_RDONLY), IOP_ENOENT);
    EXPECT_EQ(sceOpen("KREXPRO\\FE\\Players.DB", SCE_RDONLY), IOP_ENOENT);
    EXPECT_EQ(sceOpen(nullptr, SCE_RDONLY), IOP_ENOENT);

    // With no host folder set, a name that opens in the other tests is simply not found. A folder
    // that does not exist gives the same answer.
    iopSetHostDirectory(nullptr);
    EXPECT_EQ(sceOpen("host:KREXPRO\\FE\\Players.DB", SCE_RDONLY), IOP_ENOENT);
    iopSetHostDirectory((scratch.path / "no such folder").c_str());
    EXPECT_EQ(sceOpen("host:KREXPRO\\FE\\Players.DB", SCE_RDONLY), IOP_ENOENT);
}

// The host folder stands in for a disc: a FIFO in it is a damaged disc, and
// whatever way the game comes to it, the program stops with the disc's exit
// code and the file's name instead of waiting for a writer that never comes.
TEST_F(HostFolderTest, AFifoInTheFolderStopsTheProgramWithoutWaiting)
{
    const std::string fifo = (host / "KREXPRO/FE/PIPE.BIN").string();
    ASSERT_TRUE(hosttest::MakeFifo(fifo));
    // The link stays within the folder, so the confinement check lets it through and the open gets
    // as far as the FIFO.
    fs::create_symlink("PIPE.BIN", host / "KREXPRO/FE/LINK.BIN");
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"read", [] { sceOpen("host:KREXPRO\\FE\\PIPE.BIN", SCE_RDONLY); }},
        {"read in another case", [] { sceOpen("host:krexpro\\fe\\pipe.bin", SCE_RDONLY); }},
        {"read without waiting", [] { sceOpen("host:KREXPRO\\FE\\PIPE.BIN", SCE_RDONLY | SCE_NOWAIT); }},
        {"write", [] { sceOpen("host:KREXPRO\\FE\\PIPE.BIN", SCE_WRONLY | SCE_CREAT | SCE_TRUNC); }},
        {"through a link inside the folder", [] { sceOpen("host:KREXPRO\\FE\\LINK.BIN", SCE_RDONLY); }},
        {"asked whether it exists", [] { iopFileExists("host:KREXPRO\\FE\\PIPE.BIN"); }},
        {"loaded as a module", [] { sceSifLoadModule("host:KREXPRO\\FE\\PIPE.BIN", 0, nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // EXPECT_EXIT runs the call in a child process, so the exit ends only the child and the
        // loop goes on. The pattern asks for PIPE.BIN in every case, so the message must give the
        // file's real name even when it was reached in lower case or through LINK.BIN.
        EXPECT_EXIT(hosttest::ReturnsWithoutWaitingOn(fifo, c.call), testing::ExitedWithCode(EE_EXIT_DISC),
                    "krexpro: host folder: .*/KREXPRO/FE/PIPE\\.BIN is not a regular file");
    }
    // Ordinary files beside it are untouched by it.
    int fd = sceOpen("host:KREXPRO\\FE\\Players.DB", SCE_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ReadAll(fd, 1000), players);
    sceClose(fd);
}

TEST_F(HostFolderTest, WritesCreateTruncateAndAppend)
{
    // The folder part matches the existing SAVE despite its case, while the new file takes its
    // name as written here.
    const char* name = "host:krexpro\\save\\NEW.DAT";
    int fd = sceOpen(name, SCE_WRONLY | SCE_CREAT | SCE_TRUNC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(sceWrite(fd, "abc", 3), 3);
    EXPECT_EQ(sceClose(fd), 0);
    EXPECT_EQ(scratch.Read("host/KREXPRO/SAVE/NEW.DAT"), (Bytes{'a', 'b', 'c'}));

    // The existing file is found in any case, not made a second time.
    fd = sceOpen("host:KREXPRO\\SAVE\\new.dat", SCE_WRONLY | SCE_APPEND);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(sceWrite(fd, "de", 2), 2);
    sceClose(fd);
    EXPECT_EQ(scratch.Read("host/KREXPRO/SAVE/NEW.DAT"), (Bytes{'a', 'b', 'c', 'd', 'e'}));

    // Without SCE_TRUNC the five bytes stay. Writing at offset 1 replaces only the 'b', and the
    // seek back to 0 is needed because reads and writes share one position.
    fd = sceOpen(name, SCE_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(sceLseek(fd, 1, SCE_SEEK_SET), 1);
    EXPECT_EQ(sceWrite(fd, "X", 1), 1);
    EXPECT_EQ(sceLseek(fd, 0, SCE_SEEK_SET), 0);
    EXPECT_EQ(ReadAll(fd, 10), (Bytes{'a', 'X', 'c', 'd', 'e'}));
    sceClose(fd);

    fd = sceOpen(name, SCE_WRONLY | SCE_CREAT | SCE_TRUNC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(sceWrite(fd, "x", 1), 1);
    sceClose(fd);
    EXPECT_EQ(scratch.Read("host/KREXPRO/SAVE/NEW.DAT"), (Bytes{'x'}));
    EXPECT_EQ(fs::directory_iterator(host / "KREXPRO/SAVE")->path().filename(), "NEW.DAT");

    fd = sceOpen("host:KREXPRO\\FE\\Players.DB", SCE_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(sceWrite(fd, "x", 1), IOP_EBADF);
    sceClose(fd);
    // Creating needs write access, so this combination is an invalid argument. The two opens after
    // it show that a missing folder is not created, and that a missing file is not created without
    // SCE_CREAT.
    EXPECT_EQ(sceOpen("host:KREXPRO\\SAVE\\OTHER.DAT", SCE_RDONLY | SCE_CREAT), IOP_EINVAL);
    EXPECT_EQ(sceOpen("host:KREXPRO\\NOFOLDER\\OTHER.DAT", SCE_WRONLY | SCE_CREAT), IOP_ENOENT);
    EXPECT_EQ(sceOpen("host:KREXPRO\\SAVE\\OTHER.DAT", SCE_WRONLY), IOP_ENOENT);
}

TEST_F(HostFolderTest, SeeksAndBadDescriptors)
{
    int fd = sceOpen("host:KREXPRO\\FE\\Players.DB", SCE_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(sceLseek(fd, 0, SCE_SEEK_END), 300);
    EXPECT_EQ(ReadAll(fd, 10).size(), 0u);
    // A seek returns the new position counted from the start: 300 - 10 = 290, then 290 + 5 = 295,
    // which leaves five bytes for the read of 100.
    EXPECT_EQ(sceLseek(fd, -10, SCE_SEEK_END), 290);
    EXPECT_EQ(sceLseek(fd, 5, SCE_SEEK_CUR), 295);
    EXPECT_EQ(ReadAll(fd, 100), Bytes(players.begin() + 295, players.end()));
    EXPECT_EQ(sceLseek(fd, -1, SCE_SEEK_SET), IOP_EINVAL);
    // 7 is none of the three seek origins.
    EXPECT_EQ(sceLseek(fd, 0, 7), IOP_EINVAL);
    Bytes buffer(4);
    EXPECT_EQ(sceRead(fd, buffer.data(), -1), IOP_EINVAL);
    EXPECT_EQ(sceRead(fd, nullptr, 4), IOP_EINVAL);
    EXPECT_EQ(sceIoctl(fd, SCE_FS_EXECUTING, nullptr), IOP_EINVAL);
    EXPECT_EQ(sceIoctl(fd, 0x99, buffer.data()), IOP_EINVAL);
    EXPECT_EQ(Executing(fd), 0) << "a waiting descriptor never has an operation executing";
    EXPECT_EQ(sceClose(fd), 0);
    // The first value is the descriptor just closed, so a second close and any later use of it
    // must fail like a number that was never open.
    for (int bad : {fd, -1, 0, 1000}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(sceClose(bad), IOP_EBADF);
        EXPECT_EQ(sceRead(bad, buffer.data(), 4), IOP_EBADF);
        EXPECT_EQ(sceLseek(bad, 0, SCE_SEEK_SET), IOP_EBADF);
        EXPECT_EQ(sceIoctl(bad, SCE_FS_EXECUTING, buffer.data()), IOP_EBADF);
    }
}

TEST_F(HostFolderTest, DescriptorsRunOut)
{
    std::vector<int> open;
    for (;;) {
        int fd = sceOpen("host:KREXPRO\\FE\\Players.DB", SCE_RDONLY);
        if (fd < 0) {
            EXPECT_EQ(fd, IOP_EMFILE);
            break;
        }
        open.push_back(fd);
        // Ends the loop if opens never start to fail.
        ASSERT_LT(open.size(), 1000u);
    }
    EXPECT_GE(open.size(), 32u);
    sceClose(open.back());
    int again = sceOpen("host:KREXPRO\\FE\\Players.DB", SCE_RDONLY);
    // The table was full and one descriptor was closed, so its number is the only one free to be
    // handed out again.
    EXPECT_EQ(again, open.back());
    open.back() = again;
    for (int fd : open)
        sceClose(fd);
}

// SCE_NOWAIT: an operation returns at once, executes at the first poll and
// takes effect at the next.
TEST_F(HostFolderTest, NoWaitOperationsTakeEffectWhenPolledDone)
{
    int fd = sceOpen("host:KREXPRO\\FE\\Players.DB", SCE_RDONLY | SCE_NOWAIT);
    ASSERT_GE(fd, 0);
    // The open itself completes at once even with SCE_NOWAIT, so nothing is pending yet.
    EXPECT_EQ(Executing(fd), 0);

    // The result is 0 and not 10: it says the seek was accepted, and the position changes only
    // when a poll reports it done.
    EXPECT_EQ(sceLseek(fd, 10, SCE_SEEK_SET), 0);
    Bytes buffer(20, 0xEE);
    // One operation at a time: until the seek has been polled to 0, both a read and another seek
    // are turned away.
    EXPECT_EQ(sceRead(fd, buffer.data(), 20), IOP_EBUSY);
    EXPECT_EQ(sceLseek(fd, 0, SCE_SEEK_SET), IOP_EBUSY);
    EXPECT_EQ(Executing(fd), 1);
    EXPECT_EQ(Executing(fd), 0);

    EXPECT_EQ(sceRead(fd, buffer.data(), 20), 0);
    EXPECT_EQ(buffer, Bytes(20, 0xEE));
    EXPECT_EQ(Executing(fd), 1);
    // The first poll reports the read as executing and must leave the buffer alone; the bytes
    // arrive with the poll that returns 0.
    EXPECT_EQ(buffer, Bytes(20, 0xEE));
    EXPECT_EQ(Executing(fd), 0);
    // Bytes 10 to 29, which also proves that the earlier seek took effect.
    EXPECT_EQ(buffer, Bytes(players.begin() + 10, players.begin() + 30));
    EXPECT_EQ(Executing(fd), 0);

    // The read moved the position on: the next read continues from 30.
    EXPECT_EQ(sceRead(fd, buffer.data(), 20), 0);
    EXPECT_EQ(Executing(fd), 1);
    EXPECT_EQ(Executing(fd), 0);
    EXPECT_EQ(buffer, Bytes(players.begin() + 30, players.begin() + 50));

    // A read still executing when the descriptor closes never lands.
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    EXPECT_EQ(sceRead(fd, buffer.data(), 20), 0);
    EXPECT_EQ(Executing(fd), 1);
    EXPECT_EQ(sceClose(fd), 0);
    EXPECT_EQ(buffer, Bytes(20, 0xEE));
}

// Sets up nothing of its own; each test inserts the image it needs.
class DiscDeviceTest : public HostTest {};

TEST_F(DiscDeviceTest, DiscNamesReadTheImage)
{
    const Bytes data = Pattern(5000, 11);
    InsertImage(MakeImage({{"KREXPRO/A.BIN", data}, {"KREXPRO/IRX/PADMAN.IRX", Pattern(64, 12)}}));
    // The ";1" suffix, the leading backslash, the unit number and the case are all optional parts
    // of the same name.
    const char* names[] = {"cdrom:\\KREXPRO\\A.BIN;1", "cdrom:KREXPRO/a.bin", "cdrom0:\\krexpro\\A.BIN",
                           "CDROM:\\KREXPRO\\A.BIN"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        int fd = sceOpen(name, SCE_RDONLY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(sceLseek(fd, 0, SCE_SEEK_END), 5000);
        EXPECT_EQ(sceLseek(fd, 4990, SCE_SEEK_SET), 4990);
        // Only 10 of the 5000 bytes remain after 4990, so the read of 100 comes back short and the
        // next one is empty.
        EXPECT_EQ(ReadAll(fd, 100), Bytes(data.begin() + 4990, data.end()));
        EXPECT_EQ(ReadAll(fd, 100).size(), 0u);
        EXPECT_EQ(sceLseek(fd, 0, SCE_SEEK_SET), 0);
        EXPECT_EQ(ReadAll(fd, 6000), data);
        sceClose(fd);
    }
    EXPECT_EQ(sceOpen("cdrom:\\KREXPRO\\B.BIN;1", SCE_RDONLY), IOP_ENOENT);
    // A folder on the disc counts as not found, unlike a folder on the host device, which gives
    // IOP_EISDIR.
    EXPECT_EQ(sceOpen("cdrom:\\KREXPRO\\IRX", SCE_RDONLY), IOP_ENOENT);
    // Opening for writing is refused because the disc is read-only, whether or not the file
    // exists.
    EXPECT_EQ(sceOpen("cdrom:\\KREXPRO\\A.BIN;1", SCE_WRONLY), IOP_EROFS);
    EXPECT_EQ(sceOpen("cdrom:\\KREXPRO\\NEW.BIN;1", SCE_WRONLY | SCE_CREAT), IOP_EROFS);
    int fd = sceOpen("cdrom:\\KREXPRO\\A.BIN;1", SCE_RDONLY);
    ASSERT_GE(fd, 0);
    // The failure here comes from the descriptor's read-only mode, so it is IOP_EBADF and not
    // IOP_EROFS.
    EXPECT_EQ(sceWrite(fd, "x", 1), IOP_EBADF);
    sceClose(fd);

    cdvdEjectImage();
    EXPECT_EQ(sceOpen("cdrom:\\KREXPRO\\A.BIN;1", SCE_RDONLY), IOP_ENOENT);
}

TEST_F(DiscDeviceTest, NoWaitOnTheDisc)
{
    const Bytes data = Pattern(3000, 13);
    InsertImage(MakeImage({{"KREXPRO/A.BIN", data}}));
    int fd = sceOpen("cdrom:\\KREXPRO\\A.BIN;1", SCE_RDONLY | SCE_NOWAIT);
    ASSERT_GE(fd, 0);
    // Accepted with 0, not 3000; the two polls that follow carry it out.
    EXPECT_EQ(sceLseek(fd, 0, SCE_SEEK_END), 0);
    EXPECT_EQ(Executing(fd), 1);
    EXPECT_EQ(Executing(fd), 0);
    Bytes buffer(100, 0xEE);
    // At the end of the file the read takes nothing.
    EXPECT_EQ(sceRead(fd, buffer.data(), 100), 0);
    EXPECT_EQ(Executing(fd), 1);
    EXPECT_EQ(Executing(fd), 0);
    EXPECT_EQ(buffer, Bytes(100, 0xEE));
    EXPECT_EQ(sceLseek(fd, 2950, SCE_SEEK_SET), 0);
    EXPECT_EQ(Executing(fd), 1);
    EXPECT_EQ(Executing(fd), 0);
    EXPECT_EQ(sceRead(fd, buffer.data(), 100), 0);
    EXPECT_EQ(Executing(fd), 1);
    EXPECT_EQ(Executing(fd), 0);
    // From 2950 only 50 of the 3000 bytes are left, so half of the buffer is filled and index 50
    // is the first byte that must keep its 0xEE.
    EXPECT_TRUE(std::equal(data.begin() + 2950, data.end(), buffer.begin()));
    EXPECT_EQ(buffer[50], 0xEE) << "only the file's bytes land";
    sceClose(fd);
}

} // namespace
