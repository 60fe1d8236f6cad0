// The program run as a user runs it, into the attract match, on the test disc
// and on copies whose arena script (the generic rink's, which the attract
// arena plays) is damaged: the script is compiled at the match set-up, a
// refused one is named once with its line, and the match plays on as the
// whole disc plays it.
#include <gtest/gtest.h>

#include <string>

#include "tests/common/DamagedDisc.h"
#include "tests/common/ProgramRunner.h"

namespace {

using damageddisc::Damage;
using damageddisc::DamagedDisc;
using programrun::RunProgram;
using programrun::RunResult;

const char* const kRun = "--headless --frames 2400";
const char* const kDemoArguments = " -- 0 0 1 300 60";
const char* const kScript = "KREXPRO/STADII/ASCRIPTS/RINK_GEN.TXT";

RunResult RunOn(const std::string& folder)
{
    return RunProgram(std::string(kRun) + " --host-dir '" + folder + "'" + kDemoArguments);
}

int Occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

std::string Checksum(const std::string& output)
{
    const size_t at = output.find(", checksum ");
    return at == std::string::npos ? std::string() : output.substr(at + 11, 16);
}

TEST(ArenaScriptMatch, ADamagedScriptIsNamedAndTheMatchPlaysOn)
{
    const RunResult whole = RunOn(KREXPRO_TEST_DISC_DIR);
    ASSERT_EQ(whole.exitCode, 0) << whole.output;
    EXPECT_EQ(whole.output.find("arena script"), std::string::npos) << whole.output;
    ASSERT_EQ(Checksum(whole.output).size(), 16u) << whole.output;

    const struct {
        const char* name;
        damageddisc::Change change;
        const char* named;
    } cases[] = {
        {"zeroed", {Damage::Zero}, "ParserError in arena script STADII\\ASCRIPTS\\RINK_GEN.TXT line 1: "},
        // The last line loses its operand.
        {"cut", {Damage::Truncate, 17},
         "ParserError in arena script STADII\\ASCRIPTS\\RINK_GEN.TXT line 36: the command lacks its operands"},
    };
    // Without its script the arena has no video board either, and the
    // cinematics no longer wait for its clips: the match is another one,
    // but every broken script leaves the same one.
    std::string without;
    for (const auto& c : cases) {
        const DamagedDisc disc(std::string("ascript-") + c.name, kScript, c.change);
        const RunResult run = RunOn(disc.Folder());
        ASSERT_EQ(run.exitCode, 0) << c.name << "\n" << run.output;
        EXPECT_EQ(Occurrences(run.output, "ParserError"), 1) << c.name << "\n" << run.output;
        EXPECT_EQ(Occurrences(run.output, c.named), 1) << c.name << "\n" << run.output;
        ASSERT_EQ(Checksum(run.output).size(), 16u) << c.name << "\n" << run.output;
        if (without.empty())
            without = Checksum(run.output);
        EXPECT_EQ(Checksum(run.output), without) << c.name << "\n" << run.output;
    }
}

}  // namespace
