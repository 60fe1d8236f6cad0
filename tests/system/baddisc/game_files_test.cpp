// The game's data files damaged one at a time on a copy of the test disc,
// and the program run on it as a user runs it: the attract run of a demo
// disc, through the boot and into a computer match. A file the game cannot
// run without stops it as a damaged disc (exit 3); a file it can do without
// is named once on the error stream and the run goes on. Where the file
// plays no part in the match, the match is the one the whole disc plays.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "tests/common/DamagedDisc.h"
#include "tests/common/ProgramRunner.h"

namespace {

using damageddisc::Change;
using damageddisc::Damage;
using damageddisc::DamagedDisc;
using programrun::RunProgram;
using programrun::RunResult;

constexpr int EXIT_DONE = 0;
constexpr int EXIT_DISC = 3;

// Into the attract match and some way through it: the arena's banks and
// crowd are loaded well before the last frame.
const char* const kAttractRun = "--headless --frames 2400";
const char* const kDemoArguments = " -- 0 0 1 300 60";

RunResult RunOn(const DamagedDisc& disc)
{
    return RunProgram(std::string(kAttractRun) + " --host-dir '" + disc.Folder() + "'" + kDemoArguments);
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

struct tCase {
    const char* name;      // of the test
    const char* file;      // below the disc's tree
    Change change;
    int exitCode;
    const char* named;     // as the program names it
    const char* why;       // part of what it says is wrong
};

std::string CaseName(const ::testing::TestParamInfo<tCase>& info) { return info.param.name; }
void PrintTo(const tCase& c, std::ostream* out) { *out << c.name; }

// Files the game can do without: named once, the run goes on to its end.
const tCase kSkipped[] = {
    {"BankHeaderZeroed", "KREXPRO/SOUND/COMMON.MSH", {Damage::Zero}, EXIT_DONE, "sound\\Common.msh", "lists no sound"},
    {"BankHeaderEmpty", "KREXPRO/SOUND/COMMON.MSH", {Damage::Empty}, EXIT_DONE, "sound\\Common.msh", "is empty"},
    {"BankHeaderMissing", "KREXPRO/SOUND/FE_GENERIC.MSH", {Damage::Remove}, EXIT_DONE, "sound\\FE_Generic.msh",
     "is missing"},
    {"BankHeaderRandom", "KREXPRO/SOUND/LARGECROWD.MSH", {Damage::Random, 7}, EXIT_DONE, "sound\\LargeCrowd.msh",
     "do not fit"},
    {"BankHeaderCountOfAllOnes", "KREXPRO/SOUND/COMMON.MSH", {Damage::WriteU32, 0xffffffff, 8}, EXIT_DONE,
     "sound\\Common.msh", "4294967295 sounds"},
    {"BankSamplesRandom", "KREXPRO/SOUND/COMMON.MSB", {Damage::Random, 3}, EXIT_DONE, "sound\\Common.msb",
     "ADPCM frame"},
    {"BankSamplesZeroed", "KREXPRO/SOUND/FE_GENERIC.MSB", {Damage::Zero}, EXIT_DONE, "sound\\FE_Generic.msb",
     "does not end"},
    {"BankSamplesMissing", "KREXPRO/SOUND/FE_NOTINGAME.MSB", {Damage::Remove}, EXIT_DONE, "sound\\FE_NotInGame.msb",
     "missing"},
    {"ArenaBankSamplesEmpty", "KREXPRO/SOUND/ARENACOMMON.MSB", {Damage::Empty}, EXIT_DONE, "sound\\ArenaCommon.msb",
     "empty"},
    {"SampleInformationRandom", "KREXPRO/SOUND/COMMON.MSE", {Damage::Random, 5}, EXIT_DONE, "sound\\Common.mse",
     "sample record 0"},
    {"SampleInformationMissing", "KREXPRO/SOUND/ARENASKATING.MSE", {Damage::Remove}, EXIT_DONE,
     "sound\\ArenaSkating.mse", "missing"},
    {"SampleInformationCutMidRecord", "KREXPRO/SOUND/FE_GENERIC.MSE", {Damage::Truncate, 3}, EXIT_DONE,
     "sound\\FE_Generic.mse", "part record"},
    {"GroupFileRandom", "KREXPRO/SOUND/GROUPS.MSG", {Damage::Random, 11}, EXIT_DONE, "sound\\groups.msg",
     "group record 0"},
    {"GroupFileModeOfAllOnes", "KREXPRO/SOUND/GROUPS.MSG", {Damage::WriteU32, 0xffffffff, 64 + 36}, EXIT_DONE,
     "sound\\groups.msg", "group record 1"},
    {"GroupFileEmpty", "KREXPRO/SOUND/GROUPS.MSG", {Damage::Empty}, EXIT_DONE, "sound\\groups.msg", "empty"},
    {"GroupFileMissing", "KREXPRO/SOUND/GROUPS.MSG", {Damage::Remove}, EXIT_DONE, "sound\\groups.msg", "missing"},
    {"EquipmentHalved", "KREXPRO/FE/EQUIP.DB", {Damage::Truncate, 4840}, EXIT_DONE, "fe\\equip.db", "no basic item"},
    {"StoryEmpty", "KREXPRO/FE/STORY.DB", {Damage::Empty}, EXIT_DONE, "fe\\story.db", "empty"},
    {"StoryRandom", "KREXPRO/FE/STORY.DB", {Damage::Random, 2}, EXIT_DONE, "fe\\story.db", "story record 0"},
    {"CameraPackEmpty", "KREXPRO/CAMERAS.PCK", {Damage::Empty}, EXIT_DONE, "cameras.pck", "empty"},
    {"CameraPackMissing", "KREXPRO/CAMERAS.PCK", {Damage::Remove}, EXIT_DONE, "cameras.pck", "missing"},
    {"CrowdPlacementEmpty", "KREXPRO/STADII/CRD_FILE/RINK.CRD", {Damage::Empty}, EXIT_DONE,
     "stadii\\crd_file\\rink.crd", "empty"},
    {"CrowdPlacementMissing", "KREXPRO/STADII/CRD_FILE/RINK.CRD", {Damage::Remove}, EXIT_DONE,
     "stadii\\crd_file\\rink.crd", "missing"},
    {"CrowdPlacementCountOfAllOnes", "KREXPRO/STADII/CRD_FILE/RINK.CRD", {Damage::WriteU32, 0xffffffff, 8},
     EXIT_DONE, "stadii\\crd_file\\rink.crd", "people run past"},
};

// Files the game cannot run without: it stops at start-up, naming them.
const tCase kRequired[] = {
    {"LinesRandom", "KREXPRO/FE/LINES.DB", {Damage::Random, 1}, EXIT_DISC, "fe\\lines.db", "no record"},
    {"LinesZeroed", "KREXPRO/FE/LINES.DB", {Damage::Zero}, EXIT_DISC, "fe\\lines.db", "no record"},
    {"LineupsRandom", "KREXPRO/FE/LINEUPS.DB", {Damage::Random, 1}, EXIT_DISC, "fe\\lineups.db", "no record"},
    {"LineupsZeroed", "KREXPRO/FE/LINEUPS.DB", {Damage::Zero}, EXIT_DISC, "fe\\lineups.db", "no record"},
    {"TeamsZeroed", "KREXPRO/FE/TEAMS.DB", {Damage::Zero}, EXIT_DISC, "fe\\teams.db", "no record"},
    {"PlayersZeroed", "KREXPRO/FE/PLAYERS.DB", {Damage::Zero}, EXIT_DISC, "fe\\players.db", "no record"},
    {"DecisionScriptRandom", "KREXPRO/AI/SMACK5.BIN", {Damage::Random, 9}, EXIT_DISC, "ai/smack5.bin",
     "does not know"},
    {"DecisionScriptStartInverted", "KREXPRO/AI/SMACK4.BIN", {Damage::Invert, 0, 0, 32}, EXIT_DISC, "ai/smack4.bin",
     "does not know"},
};

class GameFileDamage : public ::testing::TestWithParam<tCase> {};

TEST_P(GameFileDamage, IsNamedOnceWithTheExitCodeItCalls)
{
    const tCase& c = GetParam();
    const DamagedDisc disc(c.name, c.file, c.change);
    const RunResult run = RunOn(disc);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_EQ(Occurrences(run.output, c.named), 1) << run.output;
    EXPECT_NE(run.output.find(c.why), std::string::npos) << run.output;
    // Only the file that was damaged is named: a table that looks players
    // up in a damaged one is not blamed for it.
    // Nothing else is said but the run's summary line.
    EXPECT_EQ(Occurrences(run.output, "krexpro: "), c.exitCode == EXIT_DONE ? 2 : 1) << run.output;
    if (c.exitCode == EXIT_DONE) {
        EXPECT_NE(run.output.find("2400 frames"), std::string::npos) << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Skipped, GameFileDamage, ::testing::ValuesIn(kSkipped), CaseName);
INSTANTIATE_TEST_SUITE_P(Required, GameFileDamage, ::testing::ValuesIn(kRequired), CaseName);

// The files below play no part in the match the attract run shows: with
// one of them damaged the match is the one the whole disc plays, to the
// last bit of its checksum. (The banks the arena loads, and its crowd, are
// waited for before the face-off: without them the match starts sooner.)
std::vector<tCase> OutsideTheMatch()
{
    const char* const names[] = {
        "BankHeaderZeroed",  "BankSamplesRandom", "GroupFileRandom",   "BankHeaderRandom",
        "EquipmentHalved",   "StoryRandom",       "CameraPackMissing",
    };
    std::vector<tCase> cases;
    for (const char* name : names)
        for (const tCase& c : kSkipped)
            if (std::strcmp(c.name, name) == 0)
                cases.push_back(c);
    return cases;
}

class GameFileMatch : public ::testing::TestWithParam<tCase> {
protected:
    // The whole disc's match, played once for every case of the program.
    static const std::string& WholeDiscChecksum()
    {
        static const std::string checksum = [] {
            const RunResult run = RunProgram(std::string(kAttractRun) + " --host-dir '" + KREXPRO_TEST_DISC_DIR + "'" +
                                             kDemoArguments);
            return run.exitCode == EXIT_DONE ? Checksum(run.output) : std::string();
        }();
        return checksum;
    }
};

TEST_P(GameFileMatch, LeavesTheMatchAsTheWholeDiscPlaysIt)
{
    const tCase& c = GetParam();
    ASSERT_EQ(WholeDiscChecksum().size(), 16u);
    const DamagedDisc disc(std::string("match-") + c.name, c.file, c.change);
    const RunResult run = RunOn(disc);
    ASSERT_EQ(run.exitCode, EXIT_DONE) << run.output;
    EXPECT_NE(run.output.find(c.named), std::string::npos) << run.output;
    EXPECT_EQ(Checksum(run.output), WholeDiscChecksum()) << run.output;
}

INSTANTIATE_TEST_SUITE_P(OutsideTheMatch, GameFileMatch, ::testing::ValuesIn(OutsideTheMatch()), CaseName);

}  // namespace
