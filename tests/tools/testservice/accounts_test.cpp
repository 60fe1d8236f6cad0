// The service's accounts: the command that adds one, the file that keeps
// only password digests, and lines the service cannot use.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "tools/testservice/Accounts.h"

namespace {

// `status` holds the exit code, or -1 when the pipe could not be opened or the tool was ended by a
// signal.
struct ToolRun {
    int status;
    std::string output;
};

// The arguments pass through a shell by way of `popen`, so a caller must quote whatever the shell
// would change. `2>&1` folds the error text into `output`, where the tests look for refusals.
ToolRun runTool(const std::string& arguments)
{
    std::string command = std::string(KREXPRO_TESTSERVICE) + " " + arguments + " 2>&1";
    ToolRun run{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe))
        run.output += buffer.data();
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class ServiceAccounts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps tests running at once in separate processes out of each other's
        // folder. Emptying it first drops what an earlier process with the same id may have left.
        dir = std::filesystem::temp_directory_path() / ("krexpro_accounts_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(ServiceAccounts, TheCommandAddsAccountsWithTheirDigestsOnly)
{
    ToolRun first = runTool("--account " + dir.string() + " alpha Secret42");
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(first.output, "account alpha profile 5000\n");
    ToolRun second = runTool("--account " + dir.string() + " bravo Other1");
    EXPECT_EQ(second.output, "account bravo profile 5001\n");
    // Differs from the first nick in case alone, and must still count as taken.
    ToolRun taken = runTool("--account " + dir.string() + " ALPHA again");
    EXPECT_EQ(taken.status, 1);
    EXPECT_NE(taken.output.find("taken"), std::string::npos) << taken.output;
    // The single quotes carry the backslash through the shell, so the tool is handed a\b as the
    // nick.
    ToolRun bad = runTool("--account " + dir.string() + " 'a\\b' pw");
    EXPECT_EQ(bad.status, 1);

    std::vector<testservice::Account> accounts = testservice::LoadAccounts(dir.string());
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(accounts[0].email, "alpha@krex2004ps2.com");
    EXPECT_EQ(accounts[0].passwordDigest, testservice::PasswordDigest("Secret42"));
    std::ifstream in(testservice::AccountsPath(dir.string()));
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(file.find("Secret42"), std::string::npos);
    EXPECT_EQ(file.find("Other1"), std::string::npos);
}

TEST_F(ServiceAccounts, LinesTheServiceCannotUseAreSkipped)
{
    // The unnamed stream closes at the end of this statement, so the text is in the file before it
    // is loaded. Of the four lines the first is usable; the others lack fields, have a user id of
    // 0, or end in something that is no digest.
    std::ofstream(testservice::AccountsPath(dir.string()))
        << "good\tg@x\t1000\t5000\t" << testservice::PasswordDigest("pw") << "\n"
        << "short\tline\n"
        << "badid\tb@x\t0\t5001\t" << testservice::PasswordDigest("pw") << "\n"
        << "baddigest\tb@x\t1001\t5002\tnotadigest\n";
    std::vector<testservice::Account> accounts = testservice::LoadAccounts(dir.string());
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0].nick, "good");
    testservice::Account made;
    std::string error;
    ASSERT_TRUE(testservice::AddAccount(dir.string(), "next", "n@x", "pw", &made, &error)) << error;
    // New ids follow the highest usable account, 5000 and 1000. The skipped lines mention 5001,
    // 5002 and 1001, yet do not hold those numbers back.
    EXPECT_EQ(made.profileid, 5001);
    EXPECT_EQ(made.userid, 1001);
}

}  // namespace
