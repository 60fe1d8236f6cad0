// The movies as a player reaches them: the program run headless from the
// title through MOVIES on the main menu into MAKING OF, which plays, and
// leaves at START or by itself; two runs give the same pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/ee/ee.h"
#include "tests/common/ProgramRunner.h"

namespace {

namespace fs = std::filesystem;
using programrun::RunProgram;
using programrun::RunResult;

// MAKING OF is chosen at this frame: the list opened 120 frames before.
constexpr int M = 540;

class MoviesProgram : public ::testing::Test {
protected:
    fs::path folder;

    void SetUp() override
    {
        eeHostHeap host;
        folder = fs::temp_directory_path() / "movies-program";
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        eeHostHeap host;
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // The title's START, then up from ARCADE to MOVIES (the menu's last
    // entry), open it, and MAKING OF at M; `start` presses START then.
    std::string Script(int start = -1)
    {
        eeHostHeap host;
        std::vector<std::pair<int, const char*>> presses = {{300, "start"}, {400, "up"}, {420, "cross"}, {M, "cross"}};
        if (start >= 0)
            presses.emplace_back(start, "start");
        const fs::path path = folder / ("pads" + std::to_string(start) + ".txt");
        std::ofstream out(path);
        out << "0 0 -\n";
        for (const auto& [frame, button] : presses)
            out << frame << " 0 " << button << "\n" << frame + 5 << " 0 -\n";
        return path.string();
    }

    static std::string Screen(const RunResult& run)
    {
        const size_t at = run.output.rfind("screen ");
        return at == std::string::npos ? run.output : run.output.substr(at, run.output.find(',', at) - at);
    }

    static std::string Read(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // The run's three pictures: the list before, the movie twice.
    std::vector<std::string> Pictures(const std::string& tag, std::string* screen)
    {
        std::string arguments = "--headless --pads '" + Script() + "' --frames " + std::to_string(M + 100);
        const char* names[3] = {"list", "a", "b"};
        const int at[3] = {M - 10, M + 60, M + 80};
        for (int i = 0; i < 3; ++i)
            arguments += " --screenshot " + std::to_string(at[i]) + ":'" + (folder / (tag + names[i] + ".png")).string() + "'";
        const RunResult run = RunProgram(arguments + " -- 0 0 0 0 0");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        *screen = Screen(run);
        std::vector<std::string> pictures;
        for (const char* n : names)
            pictures.push_back(Read(folder / (tag + n + ".png")));
        return pictures;
    }
};

TEST_F(MoviesProgram, MakingOfPlaysAndTwoRunsShowTheSamePictures)
{
    std::string screen;
    const std::vector<std::string> first = Pictures("1", &screen);
    EXPECT_EQ(screen, "screen z_making_of.fng");
    ASSERT_FALSE(first[0].empty());
    EXPECT_NE(first[0], first[1]) << "the movie covers the list";
    EXPECT_NE(first[1], first[2]) << "the movie runs";
    std::string again;
    EXPECT_EQ(Pictures("2", &again), first);
}

TEST_F(MoviesProgram, StartSkipsTheMovieAndAMovieAlsoEndsByItself)
{
    const RunResult skipped = RunProgram("--headless --pads '" + Script(M + 120) + "' --frames " +
                                         std::to_string(M + 200) + " -- 0 0 0 0 0");
    EXPECT_EQ(Screen(skipped), "screen movies.fng") << skipped.output;
    const RunResult ended = RunProgram("--headless --pads '" + Script() + "' --frames " + std::to_string(M + 900) +
                                       " -- 0 0 0 0 0");
    EXPECT_EQ(Screen(ended), "screen movies.fng") << ended.output;
}

}  // namespace
