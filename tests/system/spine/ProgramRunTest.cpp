// The program as a user runs it: a headless run of N frames boots to the
// menus and says where it stands; a disc without the boot's textures stops
// with a message naming the file instead of waiting for ever.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cctype>
#include <fstream>
#include <future>
#include <regex>
#include <vector>

#include "tests/common/Golden.h"
#include "tests/common/ProgramRunner.h"

namespace {

namespace fs = std::filesystem;

using programrun::ProgramPath;
using programrun::RunProgram;
using programrun::RunResult;

// The line without its real time, which is the only part that may differ
// between two runs.
std::string ScrubRealTime(const std::string& output)
{
    return std::regex_replace(output, std::regex(", [0-9.]+ s real time,"), ", s real time,");
}

std::string ChecksumOf(const std::string& output)
{
    const size_t at = output.find(", checksum ");
    return at == std::string::npos ? std::string() : output.substr(at);
}

}  // namespace

TEST(ProgramRun, HeadlessFramesEndWithTheSummaryLine)
{
    ASSERT_TRUE(fs::exists(ProgramPath())) << "build the target krexpro first: " << ProgramPath();
    struct Case { int frames; const char* expected; };
    // The first frame puts the legal screen up, which starts the initial
    // load; the flow runs its screens from then on (the title waits for a
    // player). No match has been played, and the line says so, with the
    // checksum of the match record as it stands.
    const Case cases[] = {
        {1, " s real time, task state FRONTEND, front-end state running, screen z_tkb_legal.fng, no match, checksum "},
        {30, " s real time, task state FRONTEND, front-end state running, screen z_tkb_legal.fng, no match, checksum "},
    };
    for (const Case& c : cases) {
        RunResult run = RunProgram("--headless --frames " + std::to_string(c.frames));
        EXPECT_EQ(run.exitCode, 0) << run.output;
        std::string start = "krexpro: " + std::to_string(c.frames) + " frames, ";
        EXPECT_EQ(run.output.rfind(start, 0), 0u) << run.output;
        EXPECT_NE(run.output.find(" s console time, "), std::string::npos) << run.output;
        const size_t at = run.output.find(c.expected);
        ASSERT_NE(at, std::string::npos) << run.output;
        const std::string checksum = run.output.substr(at + std::strlen(c.expected));
        EXPECT_EQ(checksum.size(), 17u) << run.output;
        EXPECT_EQ(checksum.find_first_not_of("0123456789abcdef"), 16u) << run.output;
        EXPECT_EQ(checksum.back(), '\n') << run.output;
    }
}

// The summary's checksum is the same for the same run, whatever memory the
// game is given.
TEST(ProgramRun, HeadlessRunsRepeatTheirChecksum)
{
    ASSERT_TRUE(fs::exists(ProgramPath())) << "build the target krexpro first: " << ProgramPath();
    auto checksum = [](const std::string& arguments) {
        RunResult run = RunProgram("--headless --frames 30 " + arguments);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return ChecksumOf(run.output);
    };
    const std::string first = checksum("");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(checksum(""), first);
    EXPECT_EQ(checksum("--heap-mb 96"), first);
}

TEST(ProgramRun, MissingBootTexturesStopTheProgramNamingTheFile)
{
    ASSERT_TRUE(fs::exists(ProgramPath())) << "build the target krexpro first: " << ProgramPath();
    fs::path disc = KREXPRO_TEST_DISC_DIR;
    ASSERT_TRUE(fs::is_directory(disc / "KREXPRO"));
    fs::path folder = fs::temp_directory_path() / ("spine_no_textures_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(disc / "KREXPRO", folder / "KREXPRO", fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(folder / "KREXPRO")) {
        std::string name = entry.path().filename().string();
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "textures.ps2")
            fs::remove(entry.path());
    }

    RunResult run = RunProgram("--headless --frames 30 --host-dir '" + folder.string() + "'");
    fs::remove_all(folder);
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("textures.ps2"), std::string::npos) << run.output;
    // It stopped during the boot, never reaching the summary.
    EXPECT_EQ(run.output.find(" frames, "), std::string::npos) << run.output;
}

namespace {

// A copy of the test disc's folder with one file damaged as the case says,
// removed with the object.
class DamagedDisc {
public:
    explicit DamagedDisc(const std::string& tag)
        : folder_(fs::temp_directory_path() / ("spine_damaged_" + tag + "_" + std::to_string(::getpid())))
    {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        fs::copy(fs::path(KREXPRO_TEST_DISC_DIR) / "KREXPRO", folder_ / "KREXPRO", fs::copy_options::recursive);
    }
    ~DamagedDisc() { fs::remove_all(folder_); }
    const fs::path& folder() const { return folder_; }
    // The file at the path below KREXPRO, whatever the case of its name.
    fs::path File(const std::string& relative) const
    {
        fs::path at = folder_ / "KREXPRO";
        std::string rest = relative;
        while (!rest.empty()) {
            size_t slash = rest.find('/');
            std::string part = rest.substr(0, slash);
            rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
            for (const auto& entry : fs::directory_iterator(at)) {
                if (Lower(entry.path().filename().string()) == Lower(part)) {
                    at = entry.path();
                    break;
                }
            }
        }
        return at;
    }

private:
    static std::string Lower(std::string s)
    {
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    fs::path folder_;
};

}  // namespace

// Every way a run can end, by its exit code: 2 for a command line the
// program refuses, 3 for a disc that is missing or damaged (also when the
// damage shows only after start-up), each with a message naming the cause.
TEST(ProgramRun, ExitCodesTellWhyTheRunEnded)
{
    ASSERT_TRUE(fs::exists(ProgramPath())) << "build the target krexpro first: " << ProgramPath();
    struct Case {
        const char* arguments;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"--headless --frames 2 --bogus", 2, "unknown option '--bogus'"},
        {"--headless --frames 0", 2, "bad frame count '0'"},
        {"--headless --frames 5 --screenshot 6:shot.png", 2, "its vertical blank 6 lies past --frames 5"},
        {"--headless --frames 5 --screenshot 2:/nonexistent-folder/shot.png", 2,
         "the folder /nonexistent-folder does not exist"},
        {"--headless --frames 5 --disc /nonexistent-folder/game.iso", 3, "/nonexistent-folder/game.iso"},
    };
    for (const Case& c : cases) {
        RunResult run = RunProgram(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
        EXPECT_EQ(run.output.find(" frames, "), std::string::npos) << "no run at all: " << run.output;
    }
}

// A disc that is not a regular file would hold the program at its open for
// ever (a FIFO waits for a writer); it is refused by name at once.
TEST(ProgramRun, ADiscThatIsNotARegularFileIsRefused)
{
    ASSERT_TRUE(fs::exists(ProgramPath())) << "build the target krexpro first: " << ProgramPath();
    fs::path folder = fs::temp_directory_path() / ("krexpro-fifo-disc-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::path fifo = folder / "game.iso";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& disc : {fifo.string(), std::string("/dev/null"), folder.string()}) {
        RunResult run = RunProgram("--headless --frames 5 --disc '" + disc + "'");
        EXPECT_EQ(run.exitCode, 3) << disc << "\n" << run.output;
        EXPECT_NE(run.output.find(disc), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(" frames, "), std::string::npos) << "no run at all: " << run.output;
    }
    fs::remove_all(folder);
}

TEST(ProgramRun, DiscDamageFoundAfterStartUpEndsWithExitThreeNamingTheFile)
{
    ASSERT_TRUE(fs::exists(ProgramPath())) << "build the target krexpro first: " << ProgramPath();
    ASSERT_TRUE(fs::is_directory(fs::path(KREXPRO_TEST_DISC_DIR) / "KREXPRO"));
    enum Damage { Remove, Empty, Garbage };
    struct Case {
        const char* file;
        Damage damage;
        const char* message;
    };
    const Case cases[] = {
        {"IRX/PADMAN.IRX", Remove, "PADMAN.IRX: the module file is not on the disc"},
        {"IRX/IOPRP280.IMG", Remove, "IOPRP280.IMG is not on the disc"},
        {"FEOVR.BIN", Empty, "FEOVR.BIN: the file is empty"},
        {"textures.ps2", Empty, "\"textures.ps2\" holds no usable texture"},
        {"textures.ps2", Garbage, "\"textures.ps2\" holds no usable texture"},
        {"anims.pck", Empty, "\"anims.pck\" holds no usable animation"},
    };
    int index = 0;
    for (const Case& c : cases) {
        DamagedDisc disc(std::to_string(index++));
        fs::path file = disc.File(c.file);
        ASSERT_TRUE(fs::exists(file)) << file;
        if (c.damage == Remove) {
            fs::remove(file);
        } else {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            if (c.damage == Garbage)
                out << std::string(4096, '\xA5');
        }
        RunResult run = RunProgram("--headless --frames 30 --host-dir '" + disc.folder().string() + "'");
        EXPECT_EQ(run.exitCode, 3) << c.file << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.file << "\n" << run.output;
        EXPECT_EQ(run.output.find(" frames, "), std::string::npos) << c.file << "\n" << run.output;
    }
}

// A screenshot whose file cannot be written fails the run (exit 2) once it
// is over, naming the file and the cause; the run itself still ends with
// its summary.
TEST(ProgramRun, ScreenshotThatCannotBeWrittenFailsTheRun)
{
    ASSERT_TRUE(fs::exists(ProgramPath())) << "build the target krexpro first: " << ProgramPath();
    ASSERT_TRUE(fs::exists("/dev/full"));
    fs::path folder = fs::temp_directory_path() / ("spine_shots_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Opens like any file and refuses every byte, as a full disk does.
    fs::create_symlink("/dev/full", folder / "full.png");
    std::string good = (folder / "good.png").string();
    RunResult run = RunProgram("--headless --frames 3 --screenshot '2:" + good + "' --screenshot '3:" +
                               (folder / "full.png").string() + "'");
    bool goodWritten = fs::exists(good) && fs::file_size(good) > 0;
    fs::remove_all(folder);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("cannot write the screenshot " + (folder / "full.png").string() +
                              ": No space left on device"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("krexpro: 3 frames, "), std::string::npos) << run.output;
    EXPECT_TRUE(goodWritten) << "the other screenshot is still taken";

    run = RunProgram("--headless --frames 3 --screenshot '3:" + good + "'");
    EXPECT_EQ(run.exitCode, 2) << "the folder is gone now: " << run.output;
}

// A player's road from power-on to a match: START on the title, ARCADE, the
// teams, the sides, the team options and the match-up accepted, and the loading chain to the puck drop.
// Each screen on the way is compared with its picture. The run then ends as
// any other, with exit code 0: the archives the match opened are closed
// before the program's own objects go.
TEST(ProgramRun, PadsWalkFromTheTitleIntoAMatchAndTheRunEndsCleanly)
{
    ASSERT_TRUE(fs::exists(ProgramPath())) << "build the target krexpro first: " << ProgramPath();
    fs::path folder = fs::temp_directory_path() / ("spine_walk_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path script = folder / "walk.txt";
    {
        std::ofstream out(script);
        out << "0 0 -\n300 0 start\n305 0 -\n400 0 cross\n405 0 -\n500 0 cross\n505 0 -\n600 0 cross\n605 0 -\n"
               "700 0 cross\n705 0 -\n800 0 cross\n805 0 -\n";
    }
    // Vertical blanks, as the pad script counts them.
    struct Shot { int blank; const char* golden; };
    const Shot shots[] = {
        {100, "walk_legal.png"}, {210, "walk_title.png"}, {390, "walk_main_menu.png"},
        {490, "walk_teams.png"}, {590, "walk_sides.png"}, {690, "walk_teamoptions.png"}, {790, "walk_matchup.png"},
    };
    std::string arguments = "--headless --frames 900 --pads '" + script.string() + "'";
    for (const Shot& s : shots)
        arguments += " --screenshot " + std::to_string(s.blank) + ":'" + (folder / s.golden).string() + "'";
    RunResult run = RunProgram(arguments + " -- 0 0 0 0 0");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("task state INGAME, front-end state running, period 1"), std::string::npos)
        << run.output;
    for (const Shot& s : shots)
        ExpectScreenshotMatchesGolden((folder / s.golden).string(), KREXPRO_TEST_DATA_DIR, s.golden);
    fs::remove_all(folder);
}

// The menus walked with pad 0 (start on the title, then cross on the main
// menu, the team choice, the match-up and through the loading), and the
// opening faceoff; from frame 1800 the pad pushes its stick round the four
// ways with cross, square or circle every 40 frames. The pad plays the
// side its team choice gave it, so the match it pushes goes otherwise than
// the one nobody touches, and the same pushes make the same match.
namespace {

std::string MenuRoadScript(bool pushed)
{
    std::string script = "0 0 -\n600 0 start\n610 0 -\n";
    for (int frame = 800; frame <= 1600; frame += 200)
        script += std::to_string(frame) + " 0 cross\n" + std::to_string(frame + 10) + " 0 -\n";
    if (!pushed)
        return script;
    const char* const sticks[] = {"255 128", "128 0", "0 128", "128 255"};
    const char* const buttons[] = {"cross", "square", "-", "circle"};
    for (int frame = 1800, n = 0; frame < 2400; frame += 40, ++n) {
        const std::string stick = std::string(sticks[n % 4]) + " 128 128\n";
        script += std::to_string(frame) + " 0 " + buttons[n % 4] + " " + stick;
        script += std::to_string(frame + 5) + " 0 - " + stick;
    }
    return script;
}

}  // namespace

TEST(ProgramRun, APadPushingInAMatchFromTheMenusChangesTheMatchTheSameWayEveryTime)
{
    ASSERT_TRUE(fs::exists(ProgramPath())) << "build the target krexpro first: " << ProgramPath();
    fs::path folder = fs::temp_directory_path() / ("spine_menu_road_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    auto run = [&](const char* name, bool pushed) {
        const fs::path script = folder / name;
        std::ofstream(script) << MenuRoadScript(pushed);
        return RunProgram("--headless --frames 2400 --pads '" + script.string() + "' -- 0 0 0 0 0");
    };
    auto idleRun = std::async(std::launch::async, [&] { return run("idle.txt", false); });
    auto againRun = std::async(std::launch::async, [&] { return run("again.txt", true); });
    const RunResult pushed = run("pushed.txt", true);
    const RunResult idle = idleRun.get();
    const RunResult again = againRun.get();
    for (const RunResult* r : {&idle, &pushed, &again}) {
        EXPECT_EQ(r->exitCode, 0) << r->output;
        // Still in the first period's play, or in the replay of a goal just
        // scored in it.
        const bool inPlay = r->output.find("task state INGAME, front-end state running, period 1") != std::string::npos;
        const bool inReplay =
            r->output.find("task state AUTOREPLAY, front-end state running, period 1") != std::string::npos;
        EXPECT_TRUE(inPlay || inReplay) << r->output;
    }
    ASSERT_FALSE(ChecksumOf(pushed.output).empty()) << pushed.output;
    EXPECT_NE(ChecksumOf(pushed.output), ChecksumOf(idle.output)) << "the pad changed nothing: " << pushed.output;
    EXPECT_EQ(ScrubRealTime(again.output), ScrubRealTime(pushed.output));
    fs::remove_all(folder);
}

// A demo disc's run untouched: the title waits its 20 s, the attract match
// plays under "DEMO", the post-game card waits its 30 s and the program
// shuts down by itself with exit code 0. Two runs go frame for frame alike:
// the same length, and the same checksum of what the match left.
TEST(ProgramRun, DemoDiscRunPlaysTheAttractMatchAndShutsDownByItself)
{
    ASSERT_TRUE(fs::exists(ProgramPath())) << "build the target krexpro first: " << ProgramPath();
    const std::string arguments = "--headless --frames 20000 -- 0 0 1 300 60";
    auto second = std::async(std::launch::async, [&] { return RunProgram(arguments); });
    const RunResult run = RunProgram(arguments);
    const RunResult again = second.get();
    const RunResult boot = RunProgram("--headless --frames 30 -- 0 0 1 300 60");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("krexpro: 20000 frames"), std::string::npos) << "the run did not end by itself";
    EXPECT_NE(run.output.find("task state FRONTEND, front-end state idle"), std::string::npos) << run.output;
    EXPECT_NE(ChecksumOf(run.output), ChecksumOf(boot.output)) << "no match was played: " << run.output;
    EXPECT_EQ(ScrubRealTime(again.output), ScrubRealTime(run.output));
}

// Without the demo disc's play mode the attract match ends on the title,
// which waits for a player again.
TEST(ProgramRun, AttractMatchReturnsToTheTitle)
{
    ASSERT_TRUE(fs::exists(ProgramPath())) << "build the target krexpro first: " << ProgramPath();
    auto after = std::async(std::launch::async, [] { return RunProgram("--headless --frames 11000 -- 0 0 0 0 0"); });
    RunResult before = RunProgram("--headless --frames 30 -- 0 0 0 0 0");
    RunResult run = after.get();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("task state FRONTEND, front-end state running, screen title.fng, no match"),
              std::string::npos)
        << run.output;
    // What the match left in its record tells that one was played.
    EXPECT_NE(ChecksumOf(run.output), ChecksumOf(before.output)) << run.output;
}
