// The overlay slots: loading and checking overlay files, the pools lent to
// the allocator during a match, the front end's fresh start after it, and
// what slot 2 holds online and offline.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPlatformFile.h"
#include "host/cdvd/cdvd.h"
#include "host/ee/ee.h"
#include "host/iop/iop.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/platmain/Overlay.h"
#include "psx2/src/platmain/OverlayStatic.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Front-end and network static data as the overlays' code would hold it.
tOverlayStatic<int> sFEChosenTeam(eOVERLAY_FE, 17);
tOverlayStatic<int> sFEZeroed(eOVERLAY_FE);
tOverlayStatic<int> sNetState(eOVERLAY_NET, 3);
std::vector<int> sConstructorOrder;
tOverlayConstructor sFirstCtor(eOVERLAY_FE, [] { sConstructorOrder.push_back(1); });
tOverlayConstructor sSecondCtor(eOVERLAY_FE, [] { sConstructorOrder.push_back(2); });

void PutWord(Bytes& b, size_t at, uint32_t v)
{
    if (b.size() < at + 4)
        b.resize(at + 4, 0);
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// An overlay file written from the header table, linked at address 0: the
// magic, link address and image size, then at 20, 24 and 28 the zero-area
// size and the constructor table's bounds; entries inside the image point at
// the first word of code.
Bytes OverlayBytes(uint32_t imageSize, uint32_t zeroSize, uint32_t ctorsStart = 0x1000, uint32_t ctorsEnd = 0x1000,
                   uint8_t fill = 0x5A)
{
    Bytes b(imageSize, fill);
    if (imageSize >= 64) {
        std::memset(b.data(), 0, 64);
        PutWord(b, 0, OVERLAY_MAGIC);
        PutWord(b, 8, imageSize);
        PutWord(b, 20, zeroSize);
        PutWord(b, 24, ctorsStart);
        PutWord(b, 28, ctorsEnd);
        for (uint32_t at = ctorsStart; at < ctorsEnd && at >= 64 && at + 4 <= imageSize; at += 4)
            PutWord(b, at, 64);
        PutWord(b, 12, dmOverlayChecksum(b.data(), static_cast<int>(b.size())));
    }
    return b;
}

Bytes Changed(Bytes b, size_t at, uint32_t v)
{
    PutWord(b, at, v);
    return b;
}

Bytes Shortened(Bytes b)
{
    b.pop_back();
    return b;
}

// The bytes from `at` on inverted, as a disc read gone wrong leaves them.
Bytes InvertedFrom(Bytes b, size_t at)
{
    for (size_t i = at; i < b.size(); ++i)
        b[i] = static_cast<uint8_t>(~b[i]);
    return b;
}

class OverlayTest : public ::testing::Test {
protected:
    std::filesystem::path folder;

    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("krexpro_overlay_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "KREXPRO");
        bFileSystemResetForTests();
        cdvdEjectImage();
        iopReset();
        iopSetHostDirectory(folder.string().c_str());
        bSetFilePathRoot("KREXPRO\\");
        bFileInit();
        OverlayResetForTests();
        cDunmarNetInterface::m_bRunning = false;
        sConstructorOrder.clear();
    }

    void TearDown() override
    {
        OverlayResetForTests();
        cDunmarNetInterface::m_bRunning = false;
        bFileSystemResetForTests();
        iopSetHostDirectory(nullptr);
        iopReset();
        eeSetWarningsQuiet(false);
        std::filesystem::remove_all(folder);
    }

    void Write(const std::string& name, const Bytes& data)
    {
        std::ofstream out(folder / "KREXPRO" / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }

    // The four files at the sizes of the pool and code overlays.
    void WriteAllOverlays()
    {
        Write("FEOVR.BIN", OverlayBytes(4096, 529408));
        Write("GAMEOVR.BIN", OverlayBytes(POOL_OVERLAY_IMAGE_SIZE, GAME_OVERLAY_MEM_POOL_SIZE));
        Write("NETOVR.BIN", OverlayBytes(349184, 148608));
        Write("ALONEOVR.BIN", OverlayBytes(POOL_OVERLAY_IMAGE_SIZE, STANDALONE_OVERLAY_MEMORY_SIZE));
    }

    // The host's file system makes its own first-use allocations from pool
    // 0; reading every file once before measuring keeps them out of the sums.
    void WarmUp()
    {
        WriteAllOverlays();
        LoadFECodeOverlay();
        LoadInGameOverlays();
        UnloadInGameOverlays();
        LoadNetOverlay();
        OverlayResetForTests();
        sConstructorOrder.clear();
    }

    static bool Lent(int slot)
    {
        return MemoryPools[0].Owns(OverlaySlots[slot] + POOL_OVERLAY_IMAGE_SIZE);
    }

    // Bytes of the overlay slots that pool 0 holds now. The free memory as a
    // whole also moves with the host's own allocations (its file system keeps
    // the names of open files), so the lent ranges are counted directly.
    static int LentBytes()
    {
        int total = 0;
        const MemoryPool& pool = MemoryPools[0];
        for (int i = 0; i < pool.NumRanges; ++i) {
            const char* start = pool.Ranges[i].Start;
            for (int slot = 0; slot < 2; ++slot) {
                const char* base = reinterpret_cast<const char*>(OverlaySlots[slot]);
                int size = slot == 0 ? OVERLAY_SLOT1_SIZE : OVERLAY_SLOT2_SIZE;
                if (start >= base && start < base + size)
                    total += pool.Ranges[i].Size;
            }
        }
        return total;
    }

    static std::string Path(const char* name) { return std::string("host:KREXPRO\\") + name; }
    static int FreeMemory() { return bCountFreeMemory(0); }
};

TEST_F(OverlayTest, LoadReadsTheImageAndClearsTheZeroArea)
{
    Bytes file = OverlayBytes(100, 50);
    Write("FEOVR.BIN", file);
    unsigned char* slot = OverlaySlots[0];
    std::memset(slot, 0xEE, 400);
    ASSERT_EQ(dmLoadOverlay(Path("FEOVR.BIN").c_str(), slot), 1);
    EXPECT_EQ(std::memcmp(slot, file.data(), file.size()), 0);
    for (int i = 100; i < 150; ++i)
        ASSERT_EQ(slot[i], 0) << i;
    EXPECT_EQ(slot[150], 0xEE) << "only the zero area is cleared";
    EXPECT_EQ(OverlayLoadCount(eOVERLAY_FE), 1);
}

TEST_F(OverlayTest, ZeroAreaOfZeroClearsNothing)
{
    Write("NETOVR.BIN", OverlayBytes(64, 0));
    unsigned char* slot = OverlaySlots[1];
    std::memset(slot, 0xEE, 200);
    ASSERT_EQ(dmLoadOverlay(Path("NETOVR.BIN").c_str(), slot), 1);
    EXPECT_EQ(slot[64], 0xEE);
}

TEST_F(OverlayTest, DamagedOrMissingFilesAreRefused)
{
    struct Case {
        const char* what;
        Bytes file;  // empty vector with write = false: no file at all
        bool write;
        int slot;
    };
    const Case cases[] = {
        {"missing", {}, false, 0},
        {"empty", {}, true, 0},
        {"shorter than the header", Bytes(63, 1), true, 0},
        {"image plus zero area over slot 1", OverlayBytes(256, OVERLAY_SLOT1_SIZE - 255), true, 0},
        {"image plus zero area over slot 2", OverlayBytes(256, OVERLAY_SLOT2_SIZE - 255), true, 1},
        {"zero area of 4 GB", OverlayBytes(256, 0xFFFFFFFFu), true, 0},
        {"file larger than slot 2", OverlayBytes(OVERLAY_SLOT2_SIZE + 1, 0), true, 1},
        {"constructor table of partial entries", OverlayBytes(256, 0, 0x1000, 0x1006), true, 0},
        {"constructor table longer than the image", OverlayBytes(256, 0, 0x1000, 0x1000 + 256), true, 0},
        {"magic wrong: a console image, not of the network overlay's size", Changed(OverlayBytes(256, 0), 0, 0), true, 0},
        {"one byte short", Shortened(OverlayBytes(256, 0)), true, 0},
        {"image size of 0x7ffffff0", Changed(OverlayBytes(256, 0), 8, 0x7FFFFFF0u), true, 0},
        {"constructor table inverted", InvertedFrom(OverlayBytes(256, 0, 0xF8, 0x100), 0xF8), true, 0},
        {"body inverted", InvertedFrom(OverlayBytes(256, 0), 200), true, 0},
    };
    eeSetWarningsQuiet(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder / "KREXPRO" / "NETOVR.BIN");
        if (c.write)
            Write("NETOVR.BIN", c.file);
        unsigned char* slot = OverlaySlots[c.slot];
        std::memset(slot, 0xEE, 64);
        EXPECT_EQ(dmLoadOverlay(Path("NETOVR.BIN").c_str(), slot), 0);
        EXPECT_EQ(OverlayLoadCount(eOVERLAY_NET), 0) << "nothing of the overlay restarts";
    }
    // Too large for its slot: refused before anything is read into it.
    Write("NETOVR.BIN", OverlayBytes(OVERLAY_SLOT2_SIZE + 1, 0, 0, 0, 0x11));
    std::memset(OverlaySlots[1], 0xEE, 64);
    EXPECT_EQ(dmLoadOverlay(Path("NETOVR.BIN").c_str(), OverlaySlots[1]), 0);
    EXPECT_EQ(OverlaySlots[1][63], 0xEE);
    // A buffer that is no slot has no size to check against.
    Write("NETOVR.BIN", OverlayBytes(64, 0));
    unsigned char buffer[64] = {};
    EXPECT_EQ(dmLoadOverlay(Path("NETOVR.BIN").c_str(), buffer), 0);
}

TEST_F(OverlayTest, FilesThatFillTheirSlotExactlyLoad)
{
    Write("GAMEOVR.BIN", OverlayBytes(POOL_OVERLAY_IMAGE_SIZE, GAME_OVERLAY_MEM_POOL_SIZE));
    Write("NETOVR.BIN", OverlayBytes(349184, 148608));
    // A table of two whole entries inside the image is accepted; its
    // addresses are never called.
    Write("ALONEOVR.BIN", OverlayBytes(POOL_OVERLAY_IMAGE_SIZE, STANDALONE_OVERLAY_MEMORY_SIZE, 0xF0, 0xF8));
    EXPECT_EQ(dmLoadOverlay(Path("GAMEOVR.BIN").c_str(), OverlaySlots[0]), 1);
    EXPECT_EQ(dmLoadOverlay(Path("NETOVR.BIN").c_str(), OverlaySlots[1]), 1);
    EXPECT_EQ(dmLoadOverlay(Path("ALONEOVR.BIN").c_str(), OverlaySlots[1]), 1);
}

// An original disc's overlays come from the console's linker: a header of
// the three words the loader reads and nothing of the test disc's builder.
// They load at the sizes of the game's own overlays, and are refused at any
// other, as a file cut short or a zero area that is not the game's.
TEST_F(OverlayTest, ConsoleLinkedImagesLoadAtTheGamesOwnSizes)
{
    const auto consoleImage = [](uint32_t imageSize, uint32_t zeroSize) {
        Bytes b(imageSize, 0x5A);
        std::memset(b.data(), 0, 64);
        PutWord(b, 20, zeroSize);
        PutWord(b, 24, 0x00500000);
        PutWord(b, 28, 0x00500000);
        return b;
    };
    Write("FEOVR.BIN", consoleImage(1074304, 529408));
    Write("GAMEOVR.BIN", consoleImage(POOL_OVERLAY_IMAGE_SIZE, GAME_OVERLAY_MEM_POOL_SIZE));
    Write("NETOVR.BIN", consoleImage(349184, 148608));
    Write("ALONEOVR.BIN", consoleImage(POOL_OVERLAY_IMAGE_SIZE, STANDALONE_OVERLAY_MEMORY_SIZE));
    std::memset(OverlaySlots[0] + 1074304, 0xEE, 16);
    EXPECT_EQ(dmLoadOverlay(Path("FEOVR.BIN").c_str(), OverlaySlots[0]), 1);
    EXPECT_EQ(OverlaySlots[0][1074304], 0) << "the zero area is cleared";
    EXPECT_EQ(dmLoadOverlay(Path("GAMEOVR.BIN").c_str(), OverlaySlots[0]), 1);
    EXPECT_EQ(dmLoadOverlay(Path("NETOVR.BIN").c_str(), OverlaySlots[1]), 1);
    EXPECT_EQ(dmLoadOverlay(Path("ALONEOVR.BIN").c_str(), OverlaySlots[1]), 1);

    eeSetWarningsQuiet(true);
    const struct {
        const char* what;
        Bytes file;
    } refused[] = {
        {"one byte short", consoleImage(1074303, 529408)},
        {"one byte long", consoleImage(1074305, 529408)},
        {"another zero area", consoleImage(1074304, 529400)},
        {"a zero area of 0x7ffffff0", consoleImage(1074304, 0x7FFFFFF0u)},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        Write("FEOVR.BIN", c.file);
        EXPECT_EQ(dmLoadOverlay(Path("FEOVR.BIN").c_str(), OverlaySlots[0]), 0);
    }
}

TEST_F(OverlayTest, FrontEndStartsAfreshAfterEveryMatch)
{
    WriteAllOverlays();
    LoadFECodeOverlay();
    EXPECT_EQ(sFEChosenTeam, 17);
    EXPECT_EQ(sConstructorOrder, (std::vector<int>{1, 2}));
    sFEChosenTeam = 5;
    sFEZeroed = 9;
    for (int match = 0; match < 2; ++match) {
        LoadInGameOverlays();
        UnloadInGameOverlays();
        EXPECT_EQ(sFEChosenTeam, 17);
        EXPECT_EQ(sFEZeroed, 0);
        sFEChosenTeam = 6;
    }
    EXPECT_EQ(sConstructorOrder, (std::vector<int>{1, 2, 1, 2, 1, 2}));
    EXPECT_EQ(sNetState, 3) << "the network overlay was never loaded";
}

TEST_F(OverlayTest, OfflineMatchLendsBothPoolsAndWithdrawsThem)
{
    WarmUp();
    LoadFECodeOverlay();
    EXPECT_EQ(LentBytes(), 0);
    EXPECT_EQ(GetNetOverlayState(), 0);
    void* blocks[40];
    for (int match = 0; match < 2; ++match) {
        LoadInGameOverlays();
        EXPECT_EQ(LentBytes(), GAME_OVERLAY_MEM_POOL_SIZE + STANDALONE_OVERLAY_MEMORY_SIZE) << match;
        EXPECT_EQ(GetNetOverlayState(), 1);
        // The match may use the lent memory as long as it frees it before
        // tear-down.
        for (void*& p : blocks)
            p = bMalloc(64 * 1024, 0);
        for (void* p : blocks)
            bFree(p);
        UnloadInGameOverlays();
        EXPECT_EQ(LentBytes(), 0) << match;
        EXPECT_FALSE(Lent(0) || Lent(1)) << match;
        EXPECT_EQ(GetNetOverlayState(), 1);
    }
    // The stand-alone overlay stays in slot 2: read once for both matches.
    EXPECT_EQ(OverlayLoadCount(eOVERLAY_ALONE), 1);
    EXPECT_EQ(OverlayLoadCount(eOVERLAY_GAME), 2);
    EXPECT_EQ(OverlayLoadCount(eOVERLAY_FE), 3);
}

TEST_F(OverlayTest, PoolFunctionsLendAndWithdrawExactlyTheirArrays)
{
    const int menus = FreeMemory();
    GameOverlayMemPoolAddMemory();
    EXPECT_EQ(FreeMemory(), menus + GAME_OVERLAY_MEM_POOL_SIZE);
    StandaloneAddMemory();
    EXPECT_EQ(FreeMemory(), menus + GAME_OVERLAY_MEM_POOL_SIZE + STANDALONE_OVERLAY_MEMORY_SIZE);
    // Blocks from the lent memory, freed again before the withdrawal.
    void* big = bMalloc(GAME_OVERLAY_MEM_POOL_SIZE / 2, 0);
    EXPECT_TRUE(Lent(0) && MemoryPools[0].Owns(big));
    bFree(big);
    GameOverlayMemPoolRemoveMemory();
    StandaloneRemoveMemory();
    EXPECT_EQ(FreeMemory(), menus);
    EXPECT_FALSE(Lent(0) || Lent(1));
}

TEST_F(OverlayTest, OnlineMatchLeavesSlotTwoAlone)
{
    WarmUp();
    LoadFECodeOverlay();
    cDunmarNetInterface::m_bRunning = true;
    LoadNetOverlay();
    EXPECT_EQ(GetNetOverlayState(), 2);
    EXPECT_EQ(OverlayLoadCount(eOVERLAY_NET), 1);
    sNetState = 8;
    LoadNetOverlay();
    EXPECT_EQ(OverlayLoadCount(eOVERLAY_NET), 1) << "already loaded: nothing is read";
    EXPECT_EQ(sNetState, 8);

    LoadInGameOverlays();
    EXPECT_EQ(LentBytes(), GAME_OVERLAY_MEM_POOL_SIZE);
    EXPECT_EQ(GetNetOverlayState(), 2);
    UnloadInGameOverlays();
    EXPECT_EQ(LentBytes(), 0);
    EXPECT_EQ(GetNetOverlayState(), 2);
    EXPECT_EQ(OverlayLoadCount(eOVERLAY_ALONE), 0);
    EXPECT_EQ(sNetState, 8) << "the network stack lives through an online match";

    // Online play shut down: the next offline match replaces the network stack.
    cDunmarNetInterface::m_bRunning = false;
    LoadInGameOverlays();
    EXPECT_EQ(GetNetOverlayState(), 1);
    EXPECT_EQ(OverlayLoadCount(eOVERLAY_ALONE), 1);
    EXPECT_EQ(LentBytes(), GAME_OVERLAY_MEM_POOL_SIZE + STANDALONE_OVERLAY_MEMORY_SIZE);
    UnloadInGameOverlays();
    EXPECT_EQ(LentBytes(), 0);
    // Going online again reads the network overlay again, with fresh data.
    LoadNetOverlay();
    EXPECT_EQ(OverlayLoadCount(eOVERLAY_NET), 2);
    EXPECT_EQ(sNetState, 3);
}

// The program's own overlay loads cannot carry on without their file: each
// stops the program as a damaged disc (exit 3), naming the file and what is
// wrong with it.
TEST_F(OverlayTest, MissingOrDamagedOverlayFileStopsTheProgram)
{
    struct Case {
        const char* file;
        Bytes bytes;  // with write = false: no file at all
        bool write;
        void (*load)();
        const char* message;
    };
    const Case cases[] = {
        {"FEOVR.BIN", {}, false, LoadFECodeOverlay, "FEOVR.BIN: the file is not on the disc"},
        {"FEOVR.BIN", {}, true, LoadFECodeOverlay, "FEOVR.BIN: the file is empty"},
        {"GAMEOVR.BIN", Bytes(40, 1), true, LoadInGameOverlays, "GAMEOVR.BIN: the overlay is shorter than its 64-byte header"},
        {"ALONEOVR.BIN", OverlayBytes(256, OVERLAY_SLOT2_SIZE), true, LoadInGameOverlays,
         "ALONEOVR.BIN: the overlay's image and zero area are larger than its slot"},
        {"NETOVR.BIN", OverlayBytes(OVERLAY_SLOT2_SIZE + 64, 0), true, LoadNetOverlay,
         "NETOVR.BIN: the overlay is larger than its slot"},
        {"FEOVR.BIN", Changed(OverlayBytes(4096, 529408), 0, 0x4B584F57), true, LoadFECodeOverlay,
         "FEOVR.BIN: the overlay's image or zero area is not the size of this game's"},
        {"GAMEOVR.BIN", Shortened(OverlayBytes(POOL_OVERLAY_IMAGE_SIZE, GAME_OVERLAY_MEM_POOL_SIZE)), true,
         LoadInGameOverlays, "GAMEOVR.BIN: the file is shorter than the image its header gives"},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        WriteAllOverlays();
        std::filesystem::remove(folder / "KREXPRO" / c.file);
        if (c.write)
            Write(c.file, c.bytes);
        EXPECT_EXIT(c.load(), ::testing::ExitedWithCode(EE_EXIT_DISC),
                    std::string("cannot load the overlay .*") + c.message);
    }
    // A whole set loads without a word.
    WriteAllOverlays();
    LoadFECodeOverlay();
    LoadInGameOverlays();
    UnloadInGameOverlays();
    EXPECT_EQ(OverlayLoadCount(eOVERLAY_FE), 2);
}

TEST_F(OverlayTest, TestDiscOverlaysLoad)
{
    iopSetHostDirectory(KREXPRO_TEST_DISC_DIR);
    const char* names[] = {szFEOverlayFilename, szGameOverlayFilename, szNetOverlayFilename, szAloneOverlayFilename};
    const int slots[] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(dmLoadOverlay(Path(names[i]).c_str(), OverlaySlots[slots[i]]), 1);
        EXPECT_EQ(OverlayLoadCount(i), 1);
    }
    // From the disc image too, through the disc's device prefix.
    bFileSystemResetForTests();
    iopSetHostDirectory(nullptr);
    char error[256];
    ASSERT_TRUE(cdvdInsertImage(KREXPRO_TEST_DISC, error, sizeof error)) << error;
    bFileInit();
    LoadFECodeOverlay();
    EXPECT_EQ(OverlayLoadCount(eOVERLAY_FE), 2);
    cdvdEjectImage();
}

} // namespace
