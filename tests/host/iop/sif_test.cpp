// The I/O processor's reboot and modules: a module loads only when its file
// is where the console would load it from, and loading starts the built-in
// module of that name.
#include "tests/host/iop/HostTestSupport.h"
#include "host/iop/sifrpc.h"
#include "tools/mkdisc/mkdisc.h"

namespace {

int gTestStarts = 0;
int StartTestModule() { return ++gTestStarts, 0; }
int FailingStart() { return -77; }

class SifTest : public HostTest {
protected:
    void SetUp() override
    {
        gTestStarts = 0;
        iopRegisterModule("TESTMOD.IRX", StartTestModule);
        iopRegisterModule("MISSING.IRX", StartTestModule);
        iopRegisterModule("FAILING.IRX", FailingStart);
        InsertImage(MakeImage({{"KREXPRO/IRX/IOPRP280.IMG", SystemFile("IOPRP280.IMG")},
                               {"KREXPRO/IRX/TESTMOD.IRX", SystemFile("TESTMOD.IRX")},
                               {"KREXPRO/IRX/FAILING.IRX", SystemFile("FAILING.IRX")},
                               {"KREXPRO/IRX/UNKNOWN.IRX", SystemFile("UNKNOWN.IRX")},
                               {"KREXPRO/A.BIN", Pattern(32, 5)}}));
        eeSetWarningsQuiet(true);
    }
};

TEST_F(SifTest, RebootNeedsItsImageAndTakesAPollToFinish)
{
    sceSifInitRpc(0);
    EXPECT_EQ(sceSifRebootIop("cdrom:\\KREXPRO\\IRX\\NOPE.IMG"), 0);
    EXPECT_EQ(sceSifRebootIop(nullptr), 0);
    EXPECT_EQ(sceSifSyncIop(), 1) << "a refused reboot leaves the processor running";

    ASSERT_GE(sceSifLoadModule("cdrom:\\KREXPRO\\IRX\\TESTMOD.IRX", 0, nullptr), 0);
    int fd = sceOpen("cdrom:\\KREXPRO\\A.BIN;1", SCE_RDONLY);
    ASSERT_GE(fd, 0);

    EXPECT_EQ(sceSifRebootIop("cdrom:\\KREXPRO\\IRX\\IOPRP280.IMG"), 1);
    EXPECT_EQ(sceSifSyncIop(), 0);
    EXPECT_EQ(sceSifSyncIop(), 1);
    EXPECT_EQ(sceSifSyncIop(), 1);
    // The processor's memory was cleared: its modules and files are gone.
    EXPECT_FALSE(iopIsModuleLoaded("TESTMOD.IRX"));
    char byte;
    EXPECT_EQ(sceRead(fd, &byte, 1), IOP_EBADF);
}

TEST_F(SifTest, LoadingStartsTheBuiltInModuleOfThatName)
{
    int id = sceSifLoadModule("cdrom:\\KREXPRO\\IRX\\TESTMOD.IRX;1", 0, nullptr);
    EXPECT_GE(id, 0);
    EXPECT_EQ(gTestStarts, 1);
    EXPECT_TRUE(iopIsModuleLoaded("testmod.irx"));
    int second = sceSifLoadModule("cdrom:\\krexpro\\irx\\testmod.irx", 0, nullptr);
    EXPECT_GE(second, 0);
    EXPECT_NE(second, id);
    EXPECT_EQ(gTestStarts, 2);
}

TEST_F(SifTest, ModulesThatCannotLoad)
{
    // The file is missing: the registered start never runs.
    EXPECT_EQ(sceSifLoadModule("cdrom:\\KREXPRO\\IRX\\MISSING.IRX", 0, nullptr), IOP_ENOENT);
    EXPECT_EQ(gTestStarts, 0);
    EXPECT_FALSE(iopIsModuleLoaded("MISSING.IRX"));
    // The file is there but nothing of that name is built in.
    EXPECT_EQ(sceSifLoadModule("cdrom:\\KREXPRO\\IRX\\UNKNOWN.IRX", 0, nullptr), IOP_ENOEXEC);
    // The module's start refuses.
    EXPECT_EQ(sceSifLoadModule("cdrom:\\KREXPRO\\IRX\\FAILING.IRX", 0, nullptr), -77);
    EXPECT_FALSE(iopIsModuleLoaded("FAILING.IRX"));
    EXPECT_EQ(sceSifLoadModule(nullptr, 0, nullptr), IOP_ENOENT);
    // Without a disc nothing is found.
    cdvdEjectImage();
    EXPECT_EQ(sceSifLoadModule("cdrom:\\KREXPRO\\IRX\\TESTMOD.IRX", 0, nullptr), IOP_ENOENT);
    EXPECT_EQ(gTestStarts, 0);
}

// A file that is there is loaded only when it is what it says: this
// program's own (its marker and its own name) or, for a module, the
// console's executable format; an empty or random one would have stopped
// the console's processor.
TEST_F(SifTest, ImageAndModuleFilesMustBeWhatTheySay)
{
    Bytes elf = {0x7F, 'E', 'L', 'F', 1, 1, 1, 0};
    elf.resize(64, 0);
    Bytes romDirectory = {'R', 'E', 'S', 'E', 'T', 0};
    romDirectory.resize(64, 0);
    Bytes marker = SystemFile("TESTMOD.IRX");
    marker.resize(sizeof IOP_BUILT_IN_MAGIC + 6);  // the name cut short
    struct Case {
        const char* what;
        Bytes file;
        bool loads;
        const char* refusal;  // the reboot's, for the image
    } cases[] = {
        {"this program's own", SystemFile("TESTMOD.IRX"), true, "the file names another module"},
        {"empty", {}, false, "the file is empty"},
        {"random", Pattern(64, 9), false, "the file is not an I/O processor image"},
        {"another file's marker", SystemFile("PADMAN.IRX"), false, "the file names another module"},
        {"a marker with its name cut short", marker, false, "the file names another module"},
        {"an executable", elf, true, "the file is not an I/O processor image"},
        {"a read-only memory directory", romDirectory, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InsertImage(MakeImage({{"KREXPRO/IRX/TESTMOD.IRX", c.file}, {"KREXPRO/IRX/IOPRP280.IMG", c.file}}));
        gTestStarts = 0;
        const int id = sceSifLoadModule("cdrom:\\KREXPRO\\IRX\\TESTMOD.IRX", 0, nullptr);
        if (c.loads) {
            EXPECT_GE(id, 0);
            EXPECT_EQ(gTestStarts, 1);
        } else {
            EXPECT_EQ(id, IOP_EFTYPE);
            EXPECT_EQ(gTestStarts, 0) << "the start never runs";
        }
        const int rebooted = sceSifRebootIop("cdrom:\\KREXPRO\\IRX\\IOPRP280.IMG");
        if (c.refusal == nullptr) {
            EXPECT_EQ(rebooted, 1);
            EXPECT_EQ(iopRebootRefusal(), nullptr);
            sceSifSyncIop();
        } else {
            EXPECT_EQ(rebooted, 0);
            ASSERT_NE(iopRebootRefusal(), nullptr);
            EXPECT_STREQ(iopRebootRefusal(), c.refusal);
        }
    }
    // A missing image is no damaged one.
    EXPECT_EQ(sceSifRebootIop("cdrom:\\KREXPRO\\IRX\\NOPE.IMG"), 0);
    EXPECT_EQ(iopRebootRefusal(), nullptr);
}

TEST_F(SifTest, RegisteringAgainReplacesTheStart)
{
    iopRegisterModule("testmod.irx", FailingStart);
    EXPECT_EQ(sceSifLoadModule("cdrom:\\KREXPRO\\IRX\\TESTMOD.IRX", 0, nullptr), -77);
    iopRegisterModule("TESTMOD.IRX", StartTestModule);
    EXPECT_GE(sceSifLoadModule("cdrom:\\KREXPRO\\IRX\\TESTMOD.IRX", 0, nullptr), 0);
    EXPECT_EQ(gTestStarts, 1);
}

// The module folder the test disc carries loads from the disc and from a
// copy of it in a host folder.
TEST_F(SifTest, TheSystemFilesLoadFromDiscAndHostFolder)
{
    DiscBuilder disc;
    AddSystemFiles(disc);
    Bytes image;
    std::string error;
    ASSERT_TRUE(disc.BuildImage(&image, &error)) << error;
    InsertImage(image);
    EXPECT_EQ(sceSifRebootIop("cdrom:\\KREXPRO\\IRX\\IOPRP280.IMG"), 1);
    for (const char* module : kSystemModuleNames) {
        SCOPED_TRACE(module);
        EXPECT_GE(sceSifLoadModule((std::string("cdrom:\\KREXPRO\\IRX\\") + module).c_str(), 0, nullptr), 0);
        EXPECT_TRUE(iopIsModuleLoaded(module));
    }
    cdvdEjectImage();

    ScratchFolder folder("sif_host");
    ASSERT_TRUE(disc.WriteTree(folder.path.string(), &error)) << error;
    iopSetHostDirectory(folder.path.c_str());
    EXPECT_EQ(sceSifRebootIop("host:KREXPRO\\IRX\\IOPRP280.IMG"), 1);
    sceSifSyncIop();
    for (const char* module : kSystemModuleNames) {
        SCOPED_TRACE(module);
        EXPECT_GE(sceSifLoadModule((std::string("host:KREXPRO\\IRX\\") + module).c_str(), 0, nullptr), 0);
    }
}

} // namespace

// The disc reads choose their path by the buffer's alignment, so a buffer in
// I/O processor memory must be aligned as its address there is, in every
// build, or a bank load takes a different number of fields from one build to
// the next.
TEST_F(SifTest, MemoryIsAlignedAsItsAddresses)
{
    for (uint32_t address : {0u, 16u, 64u, 0x1000u, 0x12340u, IOP_MEMORY_BYTES - 64}) {
        const uint8_t* p = iopMemoryAt(address, 1);
        ASSERT_NE(p, nullptr) << address;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4096, address % 4096) << address;
    }
    EXPECT_EQ(iopMemoryAt(IOP_MEMORY_BYTES - 8, 16), nullptr);
}
