// The options as a player meets them in the program: from the title to
// OPTIONS, GAME OPTIONS, a minute more per period and back, which the card
// keeps; the next start plays its match with the longer periods.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

#include "tests/common/Golden.h"
#include "tests/common/ProgramRunner.h"

namespace {

namespace fs = std::filesystem;

using programrun::ProgramPath;
using programrun::RunProgram;
using programrun::RunResult;

class OptionsShows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(ProgramPath())) << "build the target krexpro first: " << ProgramPath();
        folder = fs::temp_directory_path() / ("pk_options_" + std::to_string(::getpid()));
        fs::create_directories(folder / "U");
        fs::create_directories(folder / "fresh");
    }
    void TearDown() override { fs::remove_all(folder); }

    // Pad 0's presses, each held five frames.
    std::string Script(const char* name, const std::vector<std::pair<int, const char*>>& presses)
    {
        const fs::path path = folder / name;
        std::ofstream out(path);
        for (const auto& [frame, button] : presses)
            out << frame << " 0 " << button << "\n" << frame + 5 << " 0 -\n";
        return path.string();
    }
    std::string Options()
    {
        return Script("options.txt", {{300, "start"}, {400, "down"}, {460, "cross"}, {560, "cross"}, {660, "right"},
                                      {760, "triangle"}});
    }
    std::string IntoAMatch()
    {
        return Script("match.txt", {{300, "start"}, {400, "cross"}, {500, "cross"}, {550, "right"}, {600, "cross"},
                                    {700, "cross"}, {800, "cross"}, {900, "cross"}});
    }
    RunResult Run(const std::string& user, const std::string& script, int frames, const std::string& extra = "")
    {
        RunResult run = RunProgram("--headless --user-dir '" + (folder / user).string() + "' --pads '" + script +
                                   "' --frames " + std::to_string(frames) + extra + " -- 0 0 0 0 0");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return run;
    }
    // The clock of the end-of-run summary.
    static std::string Clock(const RunResult& run)
    {
        const size_t at = run.output.rfind("clock ");
        return at == std::string::npos ? "<no clock>" : run.output.substr(at + 6, run.output.find(',', at) - at - 6);
    }

    static double Seconds(const std::string& clock)
    {
        const size_t colon = clock.find(':');
        return colon == std::string::npos ? 0.0 : 60.0 * std::stoi(clock.substr(0, colon)) + std::stod(clock.substr(colon + 1));
    }

    fs::path folder;
};

TEST_F(OptionsShows, APeriodLengthChangedInTheOptionsIsKeptOnTheCardForTheNextMatch)
{
    const fs::path menuShot = folder / "game_options_menu.png";
    const fs::path hubShot = folder / "options_hub_saved.png";
    const RunResult options = Run("U", Options(), 1400,
                                  " --screenshot 700:'" + menuShot.string() + "' --screenshot 1399:'" +
                                      hubShot.string() + "'");
    EXPECT_NE(options.output.find("screen main_options.fng"), std::string::npos) << options.output;
    EXPECT_TRUE(fs::exists(folder / "U" / "memcards" / "port0-slot0" / "BESLES-00000TKBKrex" / "KREXPRO.db"));
    ExpectScreenshotMatchesGolden(menuShot.string(), KREXPRO_TEST_DATA_DIR, "game_options_menu.png");
    ExpectScreenshotMatchesGolden(hubShot.string(), KREXPRO_TEST_DATA_DIR, "options_hub_saved.png");

    const std::string longer = Clock(Run("U", IntoAMatch(), 1800));
    const std::string standard = Clock(Run("fresh", IntoAMatch(), 1800));
    ASSERT_NE(longer, "<no clock>");
    ASSERT_NE(standard, "<no clock>");
    // "m:ss.t": a minute more per period shows about a minute more left
    // (the two matches need not stop their clocks at the same moments).
    const double more = Seconds(longer) - Seconds(standard);
    EXPECT_GT(more, 55.0) << longer << " against " << standard;
    EXPECT_LT(more, 65.0) << longer << " against " << standard;
    EXPECT_EQ(Clock(Run("U", IntoAMatch(), 1800)), longer) << "runs repeat";
}

}  // namespace
