// The command line as a user types it: what the program refuses before a
// run starts (exit code 2, a message naming the cause, no run at all), what
// it takes, and what the start-up does with the user's folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/ProgramRunner.h"

namespace {

namespace fs = std::filesystem;

using programrun::ProgramPath;
using programrun::RunProgram;
using programrun::RunResult;

// A folder of the test's own, gone afterwards.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(ProgramPath())) << "build the target krexpro first: " << ProgramPath();
        folder_ = fs::temp_directory_path() /
                  ("krexpro-command-line-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "user");
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    void Write(const std::string& name, const std::string& text) const
    {
        fs::create_directories(fs::path(Path(name)).parent_path());
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The program with a user folder of the test's own, so that no run
    // touches the user's cards.
    RunResult Run(const std::string& arguments, const std::string& before = "") const
    {
        return RunProgram("--headless --frames 5 --user-dir '" + Path("user") + "' " + arguments, before);
    }
    fs::path folder_;
};

TEST_F(CommandLine, WhatCannotBeMeantIsRefusedBeforeTheRunStarts)
{
    Write("a-file", "not a folder\n");
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        // Given twice, one of them would be dropped without a word.
        {"--frames 6", "option --frames is given twice"},
        {"--headless", "option --headless is given twice"},
        {"--pal --pal", "option --pal is given twice"},
        {"--heap-mb 64 --heap-mb 64", "option --heap-mb is given twice"},
        {"--user-dir '" + Path("user") + "'", "option --user-dir is given twice"},
        {"--pads a --pads b", "option --pads is given twice"},
        // A demo disc's launcher passes five 16-bit numbers.
        {"-- a b c d e", "bad launch argument 'a' (a whole number from 0 to 65535)"},
        {"-- 0 0 1 300 65536", "bad launch argument '65536'"},
        {"-- 0 0 1 -300 60", "bad launch argument '-300'"},
        {"-- 0 0 1 300 6O", "bad launch argument '6O'"},
        {"-- 0 0 1 300 ''", "bad launch argument ''"},
        {"-- 0 0 1 300", "five launch arguments (language, aspect, play mode, inactivity and play time-outs) or "
                         "none; 4 given"},
        {"-- 0 0 1 300 60 0", "or none; 6 given"},
        {"-- 0 0 1 300 60 --frames 9", "or none; 7 given"},
    };
    for (const Case& c : cases) {
        RunResult run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
        EXPECT_EQ(run.output.find(" frames, "), std::string::npos) << "no run at all: " << run.output;
    }

    // The folder of the cards must be there: a slip of the keyboard would
    // otherwise start on blank cards and hide every save.
    const Case userFolders[] = {
        {"--user-dir /nonexistent-folder/cards", "--user-dir /nonexistent-folder/cards: no such folder"},
        {"--user-dir '" + Path("a-file") + "'", "--user-dir " + Path("a-file") + ": not a folder"},
    };
    for (const Case& c : userFolders) {
        RunResult run = RunProgram("--headless --frames 5 " + c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
        EXPECT_EQ(run.output.find(" frames, "), std::string::npos) << "no run at all: " << run.output;
    }
}

// A script that cannot be played ends the program with exit code 2 at
// once: a FIFO that nothing feeds within a second (it used to hold the
// program at its open until killed), a folder, a device.
TEST_F(CommandLine, AScriptThatCannotBeReadEndsTheProgramWithinASecond)
{
    fs::create_directories(Path("scripts"));
    ASSERT_EQ(::mkfifo(Path("pads.fifo").c_str(), 0600), 0);
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"--pads '" + Path("pads.fifo") + "'", Path("pads.fifo") + ": nothing writes to the pad script"},
        {"--keys '" + Path("pads.fifo") + "'", Path("pads.fifo") + ": nothing writes to the key script"},
        {"--keys '" + Path("scripts") + "'", Path("scripts") + ": is a folder, not a key script"},
        {"--pads /dev/zero", "/dev/zero: the pad script must be a file or a pipe"},
        {"--pads '" + Path("missing.pads") + "'", Path("missing.pads") + ": cannot open the pad script"},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        // Should it wait after all, the run is cut short (exit code 124).
        RunResult run = Run(c.arguments, "timeout 20");
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(run.exitCode, 2) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
        EXPECT_EQ(run.output.find(" frames, "), std::string::npos) << "no run at all: " << run.output;
        EXPECT_LT(took, 5.0) << c.arguments;
    }
}

// What the lines above refuse has its taken forms: five numbers or none
// after "--", a user folder reached through a link, and scripts that come
// through a pipe or a FIFO, however slow the program feeding them.
TEST_F(CommandLine, TheFormsItTakesRun)
{
    Write("pads.txt", "0 0 -\n3 0 cross\n");
    fs::create_directory_symlink(Path("user"), Path("user-link"));
    ASSERT_EQ(::mkfifo(Path("pads.fifo").c_str(), 0600), 0);
    const std::string pads = "'" + Path("pads.txt") + "'";
    struct Case {
        std::string before;  // on the shell's line before the program
        std::string arguments;
    };
    const Case cases[] = {
        {"", "-- 0 0 1 300 60"},
        {"", "-- 00 0 2 0 65535"},
        {"", "--"},
        {"", "--pal --pads " + pads},
        {"cat " + pads + " |", "--pads /dev/stdin"},
        {"(sleep 1.5; cat " + pads + ") |", "--pads /dev/stdin"},
        {"(sleep 0.3; cat " + pads + " > '" + Path("pads.fifo") + "') &", "--pads '" + Path("pads.fifo") + "'"},
    };
    for (const Case& c : cases) {
        RunResult run = Run(c.arguments, c.before);
        EXPECT_EQ(run.exitCode, 0) << c.before << " " << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find("krexpro: 5 frames, "), std::string::npos) << c.arguments << "\n" << run.output;
    }
    RunResult run = RunProgram("--headless --frames 5 --user-dir '" + Path("user-link") + "'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

// The start-up clears what saves that were cut short left in the cards'
// folder, in a card's and in a card's folders, names what stands in the
// place of a card's folder or of the installation's key, and leaves every
// byte of the user's where it was. A user folder without cards gets no file.
TEST_F(CommandLine, TheStartUpTidiesTheUserFolderAndNamesWhatIsOutOfPlace)
{
    Write("user/memcards/.write-00aa", "cut short");
    Write("user/memcards/port0-slot0/.write-00bb", "cut short");
    Write("user/memcards/port0-slot0/SAVE/.write-00cc", "cut short");
    Write("user/memcards/port0-slot0/SAVE/GAME", "a save");
    Write("user/memcards/port1-slot0", "the user's own file");
    Write("key-elsewhere", std::string(32, 'k'));
    fs::create_symlink(Path("key-elsewhere"), Path("user/install.key"));

    RunResult run = Run("");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("krexpro: 5 frames, "), std::string::npos) << run.output;
    for (const char* left : {"user/memcards/.write-00aa", "user/memcards/port0-slot0/.write-00bb",
                             "user/memcards/port0-slot0/SAVE/.write-00cc"})
        EXPECT_FALSE(fs::exists(Path(left))) << left;
    EXPECT_EQ(Read("user/memcards/port0-slot0/SAVE/GAME"), "a save");
    EXPECT_NE(run.output.find(Path("user/memcards/port1-slot0") + " is not a folder"), std::string::npos)
        << run.output;
    EXPECT_EQ(Read("user/memcards/port1-slot0"), "the user's own file");
    EXPECT_NE(run.output.find("the installation key " + Path("user/install.key") + " is a symbolic link"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(fs::is_symlink(Path("user/install.key")));
    EXPECT_EQ(Read("key-elsewhere"), std::string(32, 'k'));

    fs::remove_all(Path("user"));
    fs::create_directories(Path("user"));
    run = Run("");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The start reads the settings from the first card, which stands in its
    // folder from then on, blank: nothing is written.
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(Path("user")))
        EXPECT_TRUE(e.is_directory()) << "a run that only read the cards wrote " << e.path();
    EXPECT_TRUE(!fs::exists(Path("user/memcards")) || fs::is_empty(Path("user/memcards/port0-slot0")));
}

// Too small a heap is the memory running out, not a damaged disc (the
// boot's files do not fit in 8 or 9 MB, whichever comes first): the run
// ends with exit code 4 and says so.
TEST_F(CommandLine, TooSmallAHeapEndsAsOutOfMemory)
{
    for (const char* megabytes : {"8", "9"}) {
        RunResult run = Run(std::string("--heap-mb ") + megabytes, "timeout 60");
        EXPECT_EQ(run.exitCode, 4) << megabytes << "\n" << run.output;
        EXPECT_NE(run.output.find("krexpro: out of memory: "), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("damaged file"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(" frames, "), std::string::npos) << run.output;
    }
}

} // namespace
