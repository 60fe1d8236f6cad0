// The system and front-end files of a damaged disc, run as a user runs the
// program: on a copy of the test disc with one file damaged, a file the game
// cannot run without stops it with exit code 3, naming the file and what is
// wrong, and one it can run without is named once and the run goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>
#include <unistd.h>

#include "host/cdvd/cdvd.h"
#include "tests/common/DamagedDisc.h"
#include "tests/common/ProgramRunner.h"

namespace {

namespace fs = std::filesystem;
using damageddisc::Change;
using damageddisc::Damage;
using damageddisc::DamagedDisc;
using programrun::RunProgram;
using programrun::RunResult;

constexpr uint64_t GB = 1ull << 30;
// The attract run reaches its match's loading by then.
constexpr int kIntoTheMatch = 1800;

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

RunResult RunOn(const std::string& disc, int frames)
{
    return RunProgram(disc + " --headless --frames " + std::to_string(frames) + " -- 0 0 1 300 60");
}

struct Case {
    const char* file;  // below the test disc's tree
    Change change;
    int frames;
    const char* said;  // the one line that names the file and what is wrong
};

// The size of a file of the built test disc, and a little-endian word of it.
uint64_t SizeOf(const char* file) { return fs::file_size(fs::path(KREXPRO_TEST_DISC_DIR) / file); }
uint32_t WordOf(const char* file, uint64_t offset)
{
    std::ifstream in(fs::path(KREXPRO_TEST_DISC_DIR) / file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    unsigned char b[4] = {};
    in.read(reinterpret_cast<char*>(b), 4);
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

// The match's checksum at the end of a run.
std::string ChecksumOf(const std::string& output)
{
    const size_t at = output.rfind("checksum ");
    return at == std::string::npos ? std::string() : output.substr(at + 9, 16);
}

TEST(SystemFiles, FilesTheGameCannotRunWithoutStopItNamingTheFile)
{
    ASSERT_TRUE(fs::exists(programrun::ProgramPath())) << "build the target krexpro first";
    const uint64_t feOverlay = SizeOf("KREXPRO/FEOVR.BIN");
    const Case cases[] = {
        {"KREXPRO/FE/PACKAGES.CMN", {Damage::Remove}, 60, "cannot open fe\\packages.cmn: it is not on the disc"},
        {"KREXPRO/FE/PACKAGES.CMN", {Damage::Folder}, 60,
         "cannot open fe\\packages.cmn: a folder stands where the file should be"},
        {"KREXPRO/FE/PACKAGES.CMN", {Damage::Truncate, 100}, 60,
         "damaged file fe\\packages.cmn: an item runs past the end of the file"},
        {"KREXPRO/FE/PACKAGES.CMN", {Damage::Sparse, 4 * GB}, 60,
         "cannot open fe\\packages.cmn: it is 2 GB or larger"},
        {"KREXPRO/FE/PACKAGES.CMN", {Damage::WriteU32, 0xFFFFFFFFu, 8}, 60,
         "damaged file fe\\packages.cmn: the item table runs past the end of the file"},
        {"KREXPRO/FE/PACKAGES.CMN", {Damage::WriteU32, 0, 8}, 60,
         "damaged file fe\\packages.cmn: it holds no screen package"},
        {"KREXPRO/FEOVR.BIN", {Damage::Truncate, 1}, 60, "FEOVR.BIN: the file is shorter than the image its header gives"},
        {"KREXPRO/FEOVR.BIN", {Damage::WriteU32, 0x7FFFFFF0u, 8}, 60,
         "FEOVR.BIN: the file is shorter than the image its header gives"},
        // The end of the image, where its constructor table lies.
        {"KREXPRO/FEOVR.BIN", {Damage::Invert, 0, feOverlay - 64, 64}, 60,
         "FEOVR.BIN: a static constructor of the overlay lies outside its image"},
        // Inside its body, where only the checksum can tell.
        {"KREXPRO/FEOVR.BIN", {Damage::Invert, 0, feOverlay / 2, 100}, 60,
         "FEOVR.BIN: the overlay's bytes do not give its header's checksum"},
        {"KREXPRO/FEOVR.BIN", {Damage::Folder}, 60, "FEOVR.BIN: a folder stands where the file should be"},
        {"KREXPRO/FEOVR.BIN", {Damage::Sparse, 4 * GB}, 60, "FEOVR.BIN: the overlay is larger than its slot"},
        {"KREXPRO/GAMEOVR.BIN", {Damage::Truncate, 1}, kIntoTheMatch,
         "GAMEOVR.BIN: the file is shorter than the image its header gives"},
        {"KREXPRO/FE/FONTS.CMN", {Damage::Remove}, 60, "cannot open fe\\fonts.cmn: it is not on the disc"},
        // The first item's size: the archive's index no longer fits it.
        {"KREXPRO/FE/FONTS.CMN", {Damage::WriteU32, 0xFFFFFFFFu, 40}, 60,
         "damaged file fe\\fonts.cmn: an item runs past the end of the file"},
        {"KREXPRO/IRX/IOPRP280.IMG", {Damage::Empty}, 10, "IOPRP280.IMG: the file is empty"},
        {"KREXPRO/IRX/IOPRP280.IMG", {Damage::Random, 1}, 10,
         "IOPRP280.IMG: the file is not an I/O processor image"},
        {"KREXPRO/IRX/PADMAN.IRX", {Damage::Empty}, 10, "PADMAN.IRX: the module file is empty or damaged"},
        {"KREXPRO/IRX/SDRDRV.IRX", {Damage::Random, 2}, 10, "SDRDRV.IRX: the module file is empty or damaged"},
        // Too large to be told about: called so, never missing, never wrapped.
        {"KREXPRO/FE/PLAYERS.DB", {Damage::Sparse, 3 * GB}, 60,
         "fe\\players.db: the file is larger than its format allows"},
        {"KREXPRO/TEXTURES.PS2", {Damage::Sparse, 5 * GB}, 60,
         "cannot load \"textures.ps2\": it is 2 GB or larger"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.said);
        DamagedDisc disc("system-" + std::to_string(index++), c.file, c.change);
        const RunResult run = RunOn("--host-dir '" + disc.Folder() + "'", c.frames);
        EXPECT_EQ(run.exitCode, 3) << run.output;
        EXPECT_EQ(Count(run.output, c.said), 1) << run.output;
        EXPECT_EQ(run.output.find("missing"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(" frames, "), std::string::npos) << "the run stops: " << run.output;
    }
}

TEST(SystemFiles, FilesTheGameRunsWithoutAreNamedOnceAndSkipped)
{
    // The size field of the first font's header, which places its texture.
    const uint64_t firstFontSize = WordOf("KREXPRO/FE/FONTS.CMN", 36) + 8 + 4;
    const Case cases[] = {
        {"KREXPRO/FE/FONTS.CMN", {Damage::WriteU32, 0xFFFFFFFFu, firstFontSize}, kIntoTheMatch,
         "damaged file fe\\fonts.cmn item \"font_small\": a font item's texture lies past its end"},
        {"KREXPRO/NIS/NIS.BIN", {Damage::Random, 5}, kIntoTheMatch,
         "damaged file nis\\nis.bin: none of its"},
        {"KREXPRO/SOUND/A_MUSIC.JBC", {Damage::WriteU32, 0, 8}, 60,
         "damaged file sound\\A_Music.jbc: the jukebox cartridge's sample rate is not one the sound unit can play"},
        {"KREXPRO/SOUND/LRGCROWD.JBC", {Damage::Random, 6}, kIntoTheMatch, "damaged file sound\\lrgCrowd.jbc: "},
        {"KREXPRO/SOUND/A_MUSIC.JBC", {Damage::Remove}, 60, "damaged file sound\\A_Music.jbc: it is not on the disc"},
        {"KREXPRO/HEADS/FACES.PCK", {Damage::Empty}, 120, "damaged file Heads\\Faces.pck: "},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.said);
        DamagedDisc disc("skipped-" + std::to_string(index++), c.file, c.change);
        const RunResult run = RunOn("--host-dir '" + disc.Folder() + "'", c.frames);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(Count(run.output, c.said), 1) << run.output;
        EXPECT_NE(run.output.find(std::to_string(c.frames) + " frames, "), std::string::npos) << run.output;
    }
}

// A font the screens do without changes what they show, never the match.
TEST(SystemFiles, ADamagedFontLeavesTheMatchAsOnAWholeDisc)
{
    const uint64_t firstFontSize = WordOf("KREXPRO/FE/FONTS.CMN", 36) + 8 + 4;
    const int frames = kIntoTheMatch + 600;
    const RunResult whole = RunOn("--host-dir '" + fs::path(KREXPRO_TEST_DISC_DIR).string() + "'", frames);
    ASSERT_EQ(whole.exitCode, 0) << whole.output;
    ASSERT_NE(whole.output.find("period 1"), std::string::npos) << "the match runs: " << whole.output;
    DamagedDisc disc("font-match", "KREXPRO/FE/FONTS.CMN", {Damage::WriteU32, 0xFFFFFFFFu, firstFontSize});
    const RunResult damaged = RunOn("--host-dir '" + disc.Folder() + "'", frames);
    EXPECT_EQ(damaged.exitCode, 0) << damaged.output;
    EXPECT_EQ(Count(damaged.output, "damaged file fe\\fonts.cmn"), 1) << damaged.output;
    EXPECT_EQ(ChecksumOf(damaged.output), ChecksumOf(whole.output)) << damaged.output;
    EXPECT_NE(ChecksumOf(whole.output), "");
}

// A copy of the test disc's image with DIR.BIN's bytes changed by `damage`,
// removed when it goes.
class DamagedImage {
public:
    template <class Damage>
    DamagedImage(const std::string& name, Damage damage)
        : path_(fs::path(KREXPRO_TEST_DISC).parent_path() / ("damaged-" + name + "-" + std::to_string(getpid()) + ".iso"))
    {
        char error[200];
        EXPECT_TRUE(cdvdInsertImage(KREXPRO_TEST_DISC, error, sizeof error)) << error;
        unsigned int lsn = 0;
        unsigned int size = 0;
        EXPECT_TRUE(cdvdFindFile("\\KREXPRO\\DIR.BIN;1", &lsn, &size));
        cdvdEjectImage();
        fs::copy_file(KREXPRO_TEST_DISC, path_, fs::copy_options::overwrite_existing);
        std::vector<uint8_t> bytes(size);
        std::fstream file(path_, std::ios::binary | std::ios::in | std::ios::out);
        file.seekg(static_cast<std::streamoff>(lsn) * CDVD_SECTOR_SIZE);
        file.read(reinterpret_cast<char*>(bytes.data()), size);
        damage(bytes);
        file.seekp(static_cast<std::streamoff>(lsn) * CDVD_SECTOR_SIZE);
        file.write(reinterpret_cast<const char*>(bytes.data()), size);
    }
    ~DamagedImage()
    {
        std::error_code error;
        fs::remove(path_, error);
    }
    DamagedImage(const DamagedImage&) = delete;
    DamagedImage& operator=(const DamagedImage&) = delete;
    std::string Path() const { return path_.string(); }

private:
    fs::path path_;
};

// Inside an image the packed files are found through DIR.BIN alone: one that
// finds none of them is the reason the disc cannot be used, said first and
// alone, never as the first packed file missing.
TEST(SystemFiles, ADirectoryThatFindsNoFileStopsTheImageNamingIt)
{
    const DamagedImage randomised("dir-random", [](std::vector<uint8_t>& dir) {
        std::mt19937 random(7);
        for (uint8_t& byte : dir)
            byte = static_cast<uint8_t>(random());
    });
    const DamagedImage oneName("dir-one-name", [](std::vector<uint8_t>& dir) {
        for (size_t at = 12; at + 4 <= dir.size(); at += 12)
            std::copy(dir.begin(), dir.begin() + 4, dir.begin() + static_cast<std::ptrdiff_t>(at));
    });
    struct {
        const DamagedImage& image;
        const char* said;
    } cases[] = {
        {randomised, "damaged file KREXPRO\\DIR.BIN: none of its"},
        {oneName, "damaged file KREXPRO\\DIR.BIN: all of its"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        const RunResult run = RunOn("--disc '" + c.image.Path() + "'", 60);
        EXPECT_EQ(run.exitCode, 3) << run.output;
        EXPECT_EQ(Count(run.output, "krexpro: "), 1) << run.output;
        EXPECT_EQ(Count(run.output, c.said), 1) << run.output;
        EXPECT_EQ(run.output.find(".db"), std::string::npos) << run.output;
    }
}

} // namespace
