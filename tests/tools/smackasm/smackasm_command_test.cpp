// The assembler's command line: assemble to a file, list, disassemble, and
// refuse a bad source or command line without writing anything.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the built smackasm program through a shell and checks its exit code, its two output streams
// and the files it leaves behind. The fixture locates the program and makes an empty scratch
// folder before each test, and removes the folder afterwards. Tests write sources there, call
// Smackasm and compare the CommandRun it returns. The exit code stays -1 when the shell could not
// be started or did not exit normally.
struct CommandRun {
    int exitCode = -1;
    std::string out;  // standard output only
    std::string err;  // standard error only
};

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SmackAsmCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = fs::path(KREXPRO_TEST_DISC).parent_path() / "tools" / "smackasm" / "smackasm";
        ASSERT_TRUE(fs::exists(program)) << program;
        // The process id keeps test processes that run at the same time apart; the folder is still
        // emptied first, in case an earlier process with the same id left one behind.
        folder = fs::temp_directory_path() / ("krexpro_smackasm_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream out(folder / name, std::ios::binary);
        out << text;
    }

    CommandRun Smackasm(const std::string& arguments)
    {
        CommandRun run;
        fs::path err = folder / "stderr.txt";
        // Running from the scratch folder lets sources and images go by short names, which then
        // appear unchanged in messages. The arguments stay unquoted so that the shell splits them
        // into words. Standard error goes to a file because popen captures standard output alone.
        std::string command = "cd '" + folder.string() + "' && '" + program.string() + "' " + arguments + " 2>'" +
                              err.string() + "'";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return run;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            run.out += buffer;
        int status = pclose(pipe);
        // pclose returns a wait status, not the exit code itself, so the code has to be unpacked
        // from it.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.err = ReadAll(err);
        // The capture file must go, or the check of what a refusal leaves in the folder would find
        // it.
        fs::remove(err);
        return run;
    }

    fs::path program;
    fs::path folder;
};

TEST_F(SmackAsmCommand, AssemblesListsAndDisassembles)
{
    Write("main.smk", "top:\n    if haspuck, goalie\n    jump top\n.include \"inc/goalie.smk\"\n");
    fs::create_directories(folder / "inc");
    Write("inc/goalie.smk", "goalie:\n    leaf\n    ideas GOALIELOGIC\n    end\n");

    CommandRun assembled = Smackasm("-o main.bin main.smk");
    EXPECT_EQ(assembled.exitCode, 0) << assembled.err;
    EXPECT_EQ(assembled.out, "");
    // The if takes 4 bytes and the jump 3, so goalie lies at 7. The explicit length of 11 is
    // needed because the string holds zero bytes, which would otherwise end it early.
    EXPECT_EQ(ReadAll(folder / "main.bin"), std::string("\x08\x24\x07\x00\x07\x00\x00\x0A\x15\x8B\x05", 11));

    CommandRun listed = Smackasm("-l main.smk");
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("; inc/goalie.smk\n"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("0000  08 24 07 00                 if haspuck, goalie\n"), std::string::npos) << listed.out;

    CommandRun back = Smackasm("--disassemble main.bin");
    EXPECT_EQ(back.exitCode, 0) << back.err;
    EXPECT_NE(back.out.find("0007                          L_0007:\n0007  0A                          leaf\n"),
              std::string::npos)
        << back.out;
    EXPECT_NE(back.out.find("0004  07 00 00                    jump L_0000\n"), std::string::npos) << back.out;
}

TEST_F(SmackAsmCommand, RefusalsWriteNothing)
{
    Write("bad.smk", "leaf\nideas SKATE, FLY\njump nowhere\n");
    CommandRun refused = Smackasm("-o bad.bin bad.smk");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "bad.smk:2: unknown idea 'FLY'\nbad.smk:3: undefined label 'nowhere'\n");
    EXPECT_FALSE(fs::exists(folder / "bad.bin"));

    struct Case {
        const char* arguments;
        int exitCode;
        const char* message;
    };
    // Exit code 2 stands for a bad command line and 1 for an input that cannot be read. An empty
    // message matches any error text, so the help case rests on the check of standard output
    // below.
    const Case cases[] = {
        {"--help", 0, ""},
        {"", 2, "usage: smackasm"},
        {"-x bad.smk", 2, "smackasm: unknown option '-x'"},
        {"-o", 2, "smackasm: -o takes one image name"},
        {"a.smk b.smk", 2, "smackasm: one source at a time"},
        {"--disassemble", 2, "--disassemble takes one image"},
        {"-o out.bin missing.smk", 1, "missing.smk:0: cannot read the file"},
        {"--disassemble missing.bin", 1, "smackasm: cannot read missing.bin"},
    };
    for (const Case& c : cases) {
        CommandRun run = Smackasm(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << "\n" << run.err;
        if (c.exitCode == 0) {
            EXPECT_NE(run.out.find("usage: smackasm"), std::string::npos) << c.arguments;
        }
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    // Neither bad.bin nor out.bin may appear, whichever run named it.
    EXPECT_EQ(left, std::vector<std::string>{"bad.smk"});
}

}  // namespace
