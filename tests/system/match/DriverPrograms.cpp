/*
 * Starts every command through a pipe before reading from the first, so the processes run side by
 * side, then drains and closes them in the order of the argument lists.
 */
#include "tests/system/match/DriverPrograms.h"

#include <cstdio>
#include <sys/wait.h>

std::vector<DriverRun> RunDriverPrograms(const std::vector<std::string>& argumentLists)
{
    std::vector<DriverRun> runs(argumentLists.size());
    std::vector<FILE*> pipes(runs.size(), nullptr);
    for (size_t i = 0; i < runs.size(); ++i) {
        runs[i].arguments = argumentLists[i];
        const std::string command = std::string("'") + KREXPRO_MATCH_DRIVER + "' " + argumentLists[i] + " 2>&1";
        pipes[i] = popen(command.c_str(), "r");
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        // A pipe that did not open leaves its run with empty output and exit code -1.
        if (pipes[i] == nullptr)
            continue;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipes[i]) != nullptr)
            runs[i].output += buffer;
        const int status = pclose(pipes[i]);
        runs[i].exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return runs;
}
