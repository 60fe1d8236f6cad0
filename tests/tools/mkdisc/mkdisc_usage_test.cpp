// The test-disc builder's command line: asking for help or giving an option
// it does not know prints its usage and writes nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct MkdiscRun {
    // Stays -1 if the command could not be started or did not exit normally.
    int exitCode = -1;
    std::string out;  // standard output only
    std::string all;  // standard output and error
};

// Runs the program twice, first with its errors discarded and then with them merged into the
// output, so out and all come from separate runs and exitCode from the second. The shell splits
// the arguments, which is how "one two" becomes two of them; the quoted paths must not contain a
// single quote.
MkdiscRun RunMkdisc(const fs::path& folder, const std::string& arguments)
{
    fs::path program = fs::path(KREXPRO_TEST_DISC).parent_path() / "tools" / "mkdisc" / "mkdisc";
    MkdiscRun run;
    for (bool withErrors : {false, true}) {
        std::string command =
            "cd '" + folder.string() + "' && '" + program.string() + "' " + arguments + (withErrors ? " 2>&1" : " 2>/dev/null");
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return run;
        std::string text;
        char buffer[256];
        // A line longer than the buffer arrives in pieces, which the appending joins again.
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            text += buffer;
        int status = pclose(pipe);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        (withErrors ? run.all : run.out) = text;
    }
    return run;
}

TEST(MkdiscUsage, HelpAndUnknownOptionsPrintUsageAndWriteNothing)
{
    fs::path program = fs::path(KREXPRO_TEST_DISC).parent_path() / "tools" / "mkdisc" / "mkdisc";
    ASSERT_TRUE(fs::exists(program)) << program;
    // The process id keeps test runs going on at the same time apart, and the removal clears what
    // an earlier run may have left.
    fs::path folder = fs::temp_directory_path() / ("krexpro_mkdisc_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    struct Case {
        const char* arguments;
        int exitCode;
        bool usageOnStdout;
        const char* message;
    };
    const Case cases[] = {
        {"--help", 0, true, "usage: mkdisc OUT"},
        {"-h", 0, true, "usage: mkdisc OUT"},
        {"--bogus", 2, false, "mkdisc: unknown option '--bogus'"},
        {"-o", 2, false, "mkdisc: unknown option '-o'"},
        {"", 2, false, "usage: mkdisc OUT"},
        {"one two", 2, false, "usage: mkdisc OUT"},
    };
    for (const Case& c : cases) {
        MkdiscRun run = RunMkdisc(folder, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.all;
        EXPECT_NE(run.all.find(c.message), std::string::npos) << c.arguments << "\n" << run.all;
        EXPECT_NE(run.all.find("usage: mkdisc OUT"), std::string::npos) << c.arguments << "\n" << run.all;
        // Usage that was asked for goes to standard output; usage after a mistake must appear only
        // among the errors.
        EXPECT_EQ(run.out.find("usage:") != std::string::npos, c.usageOnStdout) << c.arguments;
        // RunMkdisc changes into this folder first, so a file written to a relative path would
        // turn up here.
        EXPECT_TRUE(fs::is_empty(folder)) << c.arguments << ": something was written";
    }
    fs::remove_all(folder);
}

}  // namespace
