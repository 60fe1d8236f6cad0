// Shared pieces of the host tests: small discs made with the image writer, a
// scratch folder, and a fixture that leaves the drive and the I/O processor
// as it found them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "host/cdvd/cdvd.h"
#include "host/ee/ee.h"
#include "host/iop/iop.h"
#include "tools/mkdisc/IsoWriter.h"

// Bytes whose every position is told apart from its neighbours, so that a
// read from the wrong offset shows.
inline Bytes Pattern(size_t size, uint32_t seed)
{
    Bytes b(size);
    uint32_t x = seed * 2654435761u + 1;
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

inline Bytes MakeImage(const std::vector<std::pair<std::string, Bytes>>& files)
{
    Bytes image;
    std::string error;
    EXPECT_TRUE(BuildIsoImage(files, &image, &error)) << error;
    return image;
}

inline void InsertImage(const Bytes& image)
{
    char error[256] = "";
    ASSERT_TRUE(cdvdInsertImageMemory(image.data(), static_cast<long>(image.size()), error, sizeof error))
        << error;
}

// A folder of its own for one test, removed afterwards.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name)
    {
        static int made = 0;
        path = std::filesystem::temp_directory_path() /
               ("krexpro_host_" + name + "_" + std::to_string(::getpid()) + "_" + std::to_string(++made));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    void Write(const std::string& relative, const Bytes& data) const
    {
        std::filesystem::path target = path / relative;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    Bytes Read(const std::string& relative) const
    {
        std::ifstream in(path / relative, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::filesystem::path path;
};

class HostTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        cdvdEjectImage();
        iopReset();
        iopSetHostDirectory(nullptr);
        eeSetWarningsQuiet(false);
    }
};
