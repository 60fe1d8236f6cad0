// The match driver program (tests/system/match/programs/match_driver.cpp) run from
// the tests: whole matches or scenes in processes of their own, side by
// side, so that separate runs can be compared.
#pragma once

#include <string>
#include <vector>

struct DriverRun {
    std::string arguments;
    std::string output;  // what it printed, errors too
    int exitCode = -1;   // -1 when it did not exit normally
};

// Runs the program once for each argument list, all at once, and collects
// what each printed and its exit code.
std::vector<DriverRun> RunDriverPrograms(const std::vector<std::string>& argumentLists);
