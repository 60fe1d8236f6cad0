// The program built beside the test disc, run as a user runs it: its
// standard output and error together, and how it exited.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace programrun {

inline std::string ProgramPath()
{
    return (std::filesystem::path(KREXPRO_TEST_DISC).parent_path() / "krexpro").string();
}

struct RunResult {
    int exitCode = -1;  // -1: it could not be started or did not exit by itself
    std::string output;  // standard output and error together
};

// `environment` goes before the program on the shell's line ("NAME=value ...").
inline RunResult RunProgram(const std::string& arguments, const std::string& environment = "")
{
    RunResult result;
    // The program reads its settings from the card at start-up and writes
    // them when a player changes them: a run that names no user folder gets
    // blank cards of its own, never what an earlier run left.
    std::string blankCards;
    if (arguments.find("--user-dir") == std::string::npos) {
        std::string pattern = (std::filesystem::temp_directory_path() / "krexpro-cards-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            blankCards = pattern;
    }
    const std::string userDir = blankCards.empty() ? "" : "--user-dir '" + blankCards + "' ";
    const std::string command = environment + (environment.empty() ? "" : " ") + "'" + ProgramPath() + "' " +
                                userDir + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        result.output += buffer;
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!blankCards.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(blankCards, ec);
    }
    return result;
}

} // namespace programrun
