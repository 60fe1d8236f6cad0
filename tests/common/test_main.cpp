// Every test program starts like the game: a headless console whose memory
// pool 0 holds one block before the first test runs.
#include <gtest/gtest.h>

#include "bWare/inc/bEntryPoint.h"
#include "host/ee/ee.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Google Test keeps the command line (the program's own path first)
    // before pool 0 exists, in the system heap: were it in pool 0, where the
    // game's buffers fall, and with it the fields its disc reads end in,
    // would hang on the folder the tests were built in.
    ::testing::InitGoogleTest(&argc, argv);
    eeConfig config;
    config.headless = true;
    // More than the game's 64 MB: some tests build the whole test disc, or
    // its animatic pack of whole first reads, in memory as mkdisc does.
    config.heapMegabytes = 384;
    // Memory cards and keys of a test run never touch the user's own folder.
    // The run's folder is also its temporary folder: what its tests leave
    // there goes when the run ends, with what a death test's child left (the
    // child starts this program again, its folder inside its parent's, and
    // ends without tidying up).
    std::error_code tempError;
    std::string userTemplate = (std::filesystem::temp_directory_path(tempError) / "krexpro-test-XXXXXX").string();
    if (tempError)
        userTemplate = "/tmp/krexpro-test-XXXXXX";
    std::vector<char> userDirectory(userTemplate.begin(), userTemplate.end());
    userDirectory.push_back('\0');
    if (mkdtemp(userDirectory.data())) {
        config.userDirectory = userDirectory.data();
        setenv("TMPDIR", userDirectory.data(), 1);
    }
    eeInit(config);
    bEntryPoint();
    int result = RUN_ALL_TESTS();
    std::error_code ec;
    if (config.userDirectory)
        std::filesystem::remove_all(config.userDirectory, ec);
    return result;
}
