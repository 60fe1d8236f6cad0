// The program as a user runs it: a headless run of N frames boots to the
// menus and says where it stands; a disc without the boot's textures stops
// with a message naming the file instead of waiting for ever.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <cctype>

namespace {

namespace fs = std::filesystem;

std::string ProgramPath()
{
    return (fs::path(KREXPRO_TEST_DISC).parent_path() / "krexpro").string();
}

struct RunResult {
    int exitCode = -1;
    std::string output;  // standard output and error together
};

RunResult RunProgram(const std::string& arguments)
{
    RunResult result;
    std::string command = "'" + ProgramPath() + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        result.output += buffer;
    int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace

TEST(ProgramRun, HeadlessFramesEndWithTheSummaryLine)
{
    ASSERT_TRUE(fs::exists(ProgramPath())) << "build the target krexpro first: " << ProgramPath();
    struct Case { int frames; const char* expected; };
    // One frame starts the initial load; the menus follow once it is done.
    const Case cases[] = {
        {1, " s real time, task state FRONTEND, front-end state initial load\n"},
        {30, " s real time, task state FRONTEND, front-end state menus\n"},
    };
    for (const Case& c : cases) {
        RunResult run = RunProgram("--headless --frames " + std::to_string(c.frames));
        EXPECT_EQ(run.exitCode, 0) << run.output;
        std::string start = "krexpro: " + std::to_string(c.frames) + " frames, ";
        EXPECT_EQ(run.output.rfind(start, 0), 0u) << run.output;
        EXPECT_NE(run.output.find(" s console time, "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
    }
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
