// Blank memory cards for every test, the card layer back to its start, and
// helpers that drive the file system frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Global/src/db/DBFileSys.h"
#include "bWare/inc/bBytes.h"
#include "host/iop/mc/McHost.h"
#include "host/iop/mc/libmc.h"
#include "psx2/src/platDB/MC.h"
#include "tests/bWare/FileTestSupport.h"

namespace mctest {

using Bytes = std::vector<uint8_t>;

inline Bytes ReadHostFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteHostFile(const std::string& path, const Bytes& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline bool HostFileExists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The card layer's instance as start-up leaves it.
inline void ResetCardLayer()
{
    cMC::MCInit();
    ASSERT_NE(cMC::mMCInstance, nullptr);
    *cMC::mMCInstance = cMC();
}

// Finishes the running card call, whatever it is.
inline int SyncNow(int* result = nullptr)
{
    int cmd = 0;
    int r = 0;
    sceMcSync(0, &cmd, &r);
    if (result)
        *result = r;
    return cmd;
}

// Runs one call to the end and gives its result.
inline int Finish(int startResult)
{
    EXPECT_EQ(startResult, 0);
    int r = 0;
    SyncNow(&r);
    return r;
}

// The card's own files: where the game's save folder lies on the host.
inline std::string SaveFolder(int port = 0, int slot = 0)
{
    return mcHostCardFolder(port, slot) + "/BESLES-00000TKBKrex";
}

// Stale replacements left in the cards' parent folder.
inline int ReplacementsLeft()
{
    std::error_code ec;
    std::filesystem::path root = std::filesystem::path(mcHostCardFolder(0, 0)).parent_path();
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root, ec))
        n += entry.path().filename().string().rfind(".write-", 0) == 0 ? 1 : 0;
    return n;
}

// A fresh file system and disc per test: blank cards, the card layer reset.
class CardTest : public filetest::FileSystemTest {
protected:
    void SetUp() override
    {
        filetest::FileSystemTest::SetUp();
        mcHostReset(true);
        ResetCardLayer();
    }
    void TearDown() override
    {
        mcHostReset(true);
        if (cMC::mMCInstance)
            *cMC::mMCInstance = cMC();
        filetest::FileSystemTest::TearDown();
    }
};

// Completion records of file-system operations.
struct tDone {
    cDBFileSys* fs = nullptr;
    int calls = 0;
    int lastError = -1;
};

inline void RecordDone(void* p)
{
    tDone* done = static_cast<tDone*>(p);
    ++done->calls;
    done->lastError = done->fs->mLastError;
}

// One frame as the widget spends it with the file system.
inline void Frame(cDBFileSys& fs)
{
    fs.Service(0, 0);
    fs.CheckDevice();
    fs.mElapsedTime += 1.0f / 60.0f;
}

// Frames until the operation's callback came (or a bound passed); the
// number of frames it took, -1 when it never ended.
inline int RunOperation(cDBFileSys& fs, tDone& done, int maxFrames = 400)
{
    int before = done.calls;
    for (int frame = 1; frame <= maxFrames; ++frame) {
        Frame(fs);
        if (done.calls != before)
            return frame;
    }
    return -1;
}

// Frames until the file system has looked at every card position at least
// once (the check runs only on frames without a card call in flight).
inline void SettleDevices(cDBFileSys& fs)
{
    for (int i = 0; i < 40; ++i)
        Frame(fs);
}

// An image of the kind's size whose checksum word is right.
inline Bytes ValidImage(unsigned size, uint32_t seed)
{
    Bytes image = filetest::Pattern(size, seed);
    uint32_t sum = 0;
    for (unsigned i = 4; i + 4 <= size; i += 4)
        sum += bLoad32(image.data() + i);
    uint32_t check = ~sum;
    for (int k = 0; k < 4; ++k)
        image[k] = static_cast<uint8_t>(check >> (8 * k));
    return image;
}

} // namespace mctest
