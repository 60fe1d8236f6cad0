// Files the program cannot run without: when one is missing, empty, wholly
// refused as damaged, or fails to load late in start-up, the program stops
// as for a damaged disc (exit 3), naming the file and what is wrong with it,
// instead of waiting for ever or ending as a fault of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Global/src/animation/Animator.h"
#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bPlatformFile.h"
#include "host/cdvd/cdvd.h"
#include "host/ee/ee.h"
#include "host/iop/iop.h"
#include "psx2/src/platmain/PlatMain.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A chunk whose size runs far past the end of its file: the walk refuses it.
const Bytes kChunkPastTheEnd = {0x04, 0x20, 0x01, 0x80, 0x00, 0x10, 0x00, 0x00, 1, 2, 3, 4};

// Loads the bytes into the named group as the file would have been.
void LoadImage(const char* group, const char* file, const Bytes& bytes)
{
    theInventory.FlushInventory(group);
    theInventory.ActivateInventory(group);
    theInventory.LoadFromMemory(bytes.data(), static_cast<int>(bytes.size()), file, 0x40);
}

class RequiredFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        bFileSystemResetForTests();
        cdvdEjectImage();
        iopReset();
        bSetFilePathRoot("KREXPRO\\");
    }
    void TearDown() override
    {
        bFileSystemResetForTests();
        iopSetHostDirectory(nullptr);
        iopReset();
    }
};

TEST_F(RequiredFilesTest, InitialTexturesMissingEmptyOrRefusedStopTheProgram)
{
    // No disc and no host folder: the file is not there at all.
    EXPECT_EXIT(theInventory.LoadFileAsync(szInitialTextureFile, "textures", PlatLoadCompleteCB, PlatLoadFailureCB,
                                           0, 0x40),
                ::testing::ExitedWithCode(EE_EXIT_DISC),
                "the initial data load failed: cannot load \"textures.ps2\": it is not on the disc");
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {{"empty", {}}, {"every chunk refused", kChunkPastTheEnd}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                LoadImage("textures", szInitialTextureFile, c.file);
                PlatLoadCompleteCB(0);
            },
            ::testing::ExitedWithCode(EE_EXIT_DISC), "\"textures.ps2\" holds no usable texture");
    }
}

TEST_F(RequiredFilesTest, AnimationPackageMissingEmptyOrRefusedStopsTheProgram)
{
    EXPECT_EXIT(AnimatorBeginSetup(), ::testing::ExitedWithCode(EE_EXIT_DISC),
                "the animation set-up failed: cannot load \"anims.pck\": it is not on the disc");
    const Bytes cases[] = {{}, kChunkPastTheEnd};
    for (const Bytes& file : cases) {
        EXPECT_EXIT(
            {
                LoadImage("anims", "anims.pck", file);
                AnimatorFinishSetup();
            },
            ::testing::ExitedWithCode(EE_EXIT_DISC), "\"anims.pck\" holds no usable animation");
    }
}

// The I/O processor's image and modules, in a host folder that lacks what a
// case takes away.
class ModuleFilesTest : public RequiredFilesTest {
protected:
    fs::path folder;

    void SetUp() override
    {
        RequiredFilesTest::SetUp();
        folder = fs::temp_directory_path() / ("krexpro_modules_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "KREXPRO" / "IRX");
        Touch("IOPRP280.IMG");
        for (const char* module : sIrxModules)
            Touch(module);
        iopSetHostDirectory(folder.string().c_str());
    }
    void TearDown() override
    {
        // A case's stand-in starts must not be what a program started later
        // in this test program loads: without the sound driver's own start
        // its boot would wait for sound for ever.
        iopRestoreBuiltInModules();
        RequiredFilesTest::TearDown();
        fs::remove_all(folder);
    }
    // The file as this program's own are written: its marker, then its name.
    void Touch(const char* name)
    {
        std::ofstream(folder / "KREXPRO" / "IRX" / name, std::ios::binary)
            << std::string(IOP_BUILT_IN_MAGIC, sizeof IOP_BUILT_IN_MAGIC) << name << '\0';
    }
    void Remove(const char* name) { fs::remove(folder / "KREXPRO" / "IRX" / name); }

    // Every module starts (or fails to) as the case says.
    static void RegisterModules(int (*start)())
    {
        for (const char* module : sIrxModules)
            iopRegisterModule(module, start);
    }
};

TEST_F(ModuleFilesTest, WholeModuleSetStartsQuietly)
{
    RegisterModules([] { return 0; });
    platReboot();
    EXPECT_STREQ(bRebootFailure(), "");
    EXPECT_TRUE(iopIsModuleLoaded("STREAM.IRX"));
}

TEST_F(ModuleFilesTest, MissingImageOrModuleStopsTheProgramNamingTheFile)
{
    Remove("PADMAN.IRX");
    EXPECT_EXIT(
        {
            RegisterModules([] { return 0; });
            platReboot();
        },
        ::testing::ExitedWithCode(EE_EXIT_DISC),
        "the I/O processor's modules cannot be loaded: host:KREXPRO.IRX.PADMAN.IRX: the module file is not on the disc");
    Touch("PADMAN.IRX");
    Remove("IOPRP280.IMG");
    EXPECT_EXIT(platReboot(), ::testing::ExitedWithCode(EE_EXIT_DISC),
                "cannot reboot the I/O processor: its image host:KREXPRO.IRX.IOPRP280.IMG is not on the disc");
}

// A module that is on the disc but does not start is the program's own
// fault, not the disc's.
TEST_F(ModuleFilesTest, ModuleThatDoesNotStartIsAFaultOfTheProgram)
{
    EXPECT_EXIT(
        {
            RegisterModules([] { return -100; });
            platReboot();
        },
        ::testing::ExitedWithCode(EE_EXIT_INTERNAL), "SIO2MAN.IRX: the module did not start \\(error -100\\)");
}

}  // namespace
