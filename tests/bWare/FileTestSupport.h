// Small discs and host folders for the file tests, and a fixture that gives
// every test a fresh file system.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bWare/inc/bDiscDirectory.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bPlatformFile.h"
#include "host/cdvd/cdvd.h"
#include "host/ee/ee.h"
#include "host/iop/iop.h"
#include "tools/mkdisc/IsoWriter.h"

namespace filetest {

// Bytes that differ from file to file and from offset to offset, so that a
// read from the wrong place never passes for the right one.
inline Bytes Pattern(size_t size, uint32_t seed)
{
    Bytes b(size);
    uint32_t x = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = static_cast<uint8_t>(x >> 16);
    }
    return b;
}

// A processor image or module file as this program's own are written: its
// marker, then its own file name.
inline Bytes SystemFile(const std::string& name)
{
    Bytes b(IOP_BUILT_IN_MAGIC, IOP_BUILT_IN_MAGIC + sizeof IOP_BUILT_IN_MAGIC);
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    return b;
}

using DiscFiles = std::vector<std::pair<std::string, Bytes>>;

inline Bytes MakeImage(const DiscFiles& files)
{
    Bytes image;
    std::string error;
    EXPECT_TRUE(BuildIsoImage(files, &image, &error)) << error;
    return image;
}

inline void InsertImage(const Bytes& image)
{
    char error[200];
    ASSERT_TRUE(cdvdInsertImageMemory(image.data(), static_cast<long>(image.size()), error, sizeof error)) << error;
}

// Every test starts with an empty queue, no directory and the drive as the
// test leaves it; the data root is the game's.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bFileSystemResetForTests();
        cdvdEjectImage();
        iopSetHostDirectory(nullptr);
        iopReset();
        bSetFilePathRoot("KREXPRO\\");
        bFileRoundRobin = 0;
    }

    void TearDown() override
    {
        bFileSystemResetForTests();
        cdvdEjectImage();
        iopSetHostDirectory(nullptr);
        iopReset();
        eeSetWarningsQuiet(false);
    }

    // Inserts a disc made of files and starts the file system on it.
    void UseDisc(const DiscFiles& files)
    {
        InsertImage(MakeImage(files));
        bFileInit();
        ASSERT_EQ(bIsThereACDInTheDrive(), 1);
    }

    // The same with every file placed under the data root "KREXPRO".
    void UseDataRootDisc(const DiscFiles& files)
    {
        DiscFiles disc;
        for (const auto& [path, data] : files)
            disc.emplace_back("KREXPRO/" + path, data);
        UseDisc(disc);
    }

    // Runs the queue until it is empty.
    static void Drain()
    {
        for (int i = 0; i < 100000 && !AsyncEntryList.IsEmpty(); ++i)
            bServiceFileSystem();
        ASSERT_TRUE(AsyncEntryList.IsEmpty());
    }

    // Runs the queue until it and the chunked background reads are done.
    static void DrainAll()
    {
        for (int i = 0; i < 100000 && !(AsyncEntryList.IsEmpty() && AsyncChunkPriList.IsEmpty()); ++i)
            bServiceFileSystem();
        ASSERT_TRUE(AsyncEntryList.IsEmpty());
        ASSERT_TRUE(AsyncChunkPriList.IsEmpty());
    }

    static Bytes ReadAll(bFile* file)
    {
        Bytes b(static_cast<size_t>(file->Size));
        bRead(file, b.data(), file->Size);
        return b;
    }
};

// A folder under the system's temporary directory, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        static int counter = 0;
        path = std::filesystem::temp_directory_path() /
               ("krexpro_files_" + std::to_string(std::random_device{}()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    void Write(const std::string& relative, const Bytes& data) const
    {
        std::filesystem::path file = path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    std::filesystem::path path;
};

} // namespace filetest
