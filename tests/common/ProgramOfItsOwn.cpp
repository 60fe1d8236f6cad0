#include "tests/common/ProgramOfItsOwn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "host/ee/ee.h"

bool RunInAProgramOfItsOwn()
{
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    if (unit.test_to_run_count() <= 1)
        return false;
    const ::testing::TestInfo* test = unit.current_test_info();
    if (test == nullptr)
        return false;
    // The command line and the child's output are the host's, not the
    // game's: they stay out of pool 0.
    eeHostHeap hostHeap;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        ADD_FAILURE() << "this test program cannot find itself to run the test alone: " << error.message();
        return true;
    }
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // The child runs this test whatever shard the parent is, and writes no
    // report over the parent's.
    const std::string command = "env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX -u GTEST_OUTPUT '" + self.string() +
                                "' '--gtest_filter=" + name + "' 2>&1";
    const auto start = std::chrono::steady_clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot start " << command;
        return true;
    }
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    const int status = pclose(pipe);
    const long seconds = static_cast<long>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << name << " failed in a program of its own:\n" << output;
        return true;
    }
    // A child that selected nothing passes too; it must have run the test.
    if (output.find("[  PASSED  ] 1 test.") == std::string::npos &&
        output.find("[  SKIPPED ] 1 test,") == std::string::npos) {
        ADD_FAILURE() << name << " did not run in a program of its own:\n" << output;
        return true;
    }
    std::printf("[   ALONE  ] %s passed in a program of its own (%ld s)\n", name.c_str(), seconds);
    std::fflush(stdout);
    return true;
}
