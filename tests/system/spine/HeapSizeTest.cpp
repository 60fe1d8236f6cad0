// The memory the game is given changes where the pool puts its blocks, never
// the match: the attract match from the disc image and from a folder of the
// disc's files ends on the same checksum at the least memory that plays it,
// at the default and at the most the command line takes.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>

#include "tests/common/ProgramRunner.h"

namespace {

namespace fs = std::filesystem;

using programrun::ProgramPath;
using programrun::RunProgram;
using programrun::RunResult;

// Far enough into the attract match that it has loaded, streamed and played
// for a while.
const char* const kAttractRun = "--headless --frames 2400 -- 0 0 1 300 60";

// The summary from its clock on: where the match stands and its checksum.
std::string MatchOf(const RunResult& run)
{
    const size_t at = run.output.find(", clock ");
    return at == std::string::npos ? std::string() : run.output.substr(at);
}

}  // namespace

TEST(ProgramRun, TheMatchIsTheSameWhateverMemoryTheGameIsGiven)
{
    ASSERT_TRUE(fs::exists(ProgramPath())) << "build the target krexpro first: " << ProgramPath();
    const std::string folder = "--host-dir '" + std::string(KREXPRO_TEST_DISC_DIR) + "' ";
    struct Source {
        const char* name;
        std::string option;
    };
    const Source sources[] = {{"the disc image", ""}, {"the folder", folder}};
    // 17 MB is near the least that plays the match (the network library's
    // block is taken at start-up, and the effects need their share); with it
    // the pool's blocks lie elsewhere than with more.
    const int sizes[] = {17, 64, 1023};
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        auto run = [&](int megabytes) {
            return RunProgram(source.option + "--heap-mb " + std::to_string(megabytes) + " " + kAttractRun);
        };
        auto others = std::async(std::launch::async, [&] { return run(sizes[1]); });
        const RunResult least = run(sizes[0]);
        const RunResult most = run(sizes[2]);
        const RunResult usual = others.get();
        ASSERT_EQ(least.exitCode, 0) << least.output;
        ASSERT_NE(least.output.find("task state INGAME"), std::string::npos) << "no match at 17 MB: " << least.output;
        const std::string match = MatchOf(least);
        ASSERT_FALSE(match.empty()) << least.output;
        EXPECT_EQ(usual.exitCode, 0) << usual.output;
        EXPECT_EQ(MatchOf(usual), match) << "64 MB";
        EXPECT_EQ(most.exitCode, 0) << most.output;
        EXPECT_EQ(MatchOf(most), match) << "1023 MB";
    }
}
