// The program built beside the test disc, run as a user runs it: its
// standard output and error together, and how it exited.
#pragma once

#include <cstdio>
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
    const std::string command = environment + (environment.empty() ? "" : " ") + "'" + ProgramPath() + "' " +
                                arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        result.output += buffer;
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace programrun
