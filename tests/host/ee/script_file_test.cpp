// Reading the pad and key scripts the command line names: a file, or a pipe
// at its writer's pace; a FIFO that nothing feeds is given up within about a
// second, and folders and devices are refused, all by name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "host/ee/HostText.h"
#include "tests/host/ee/FifoSupport.h"
#include "tests/host/iop/HostTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kScript = "0 0 cross\n10 0 -\n";

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Writes the text to fd after a pause and closes it: a program that takes
// its time before it has something to say.
std::thread WriteLater(int fd, std::chrono::milliseconds pause, std::string text)
{
    return std::thread([fd, pause, text] {
        std::this_thread::sleep_for(pause);
        ssize_t put = ::write(fd, text.data(), text.size());
        (void)put;
        ::close(fd);
    });
}

TEST(ScriptFile, AFifoThatNothingFeedsIsGivenUpWithinAboutASecond)
{
    ScratchFolder folder("script_fifo");
    const std::string fifo = (folder.path / "pads.fifo").string();
    ASSERT_TRUE(hosttest::MakeFifo(fifo));
    std::string text, error;
    bool read = true;
    const Clock::time_point start = Clock::now();
    // Were the open to wait for a writer, the watchdog would have to free it.
    EXPECT_TRUE(hosttest::ReturnsWithoutWaitingOn(
        fifo, [&] { read = hostReadTextFile(fifo.c_str(), "pad script", 1 << 20, &text, &error); }));
    const double took = SecondsSince(start);
    EXPECT_FALSE(read);
    EXPECT_GE(took, 0.9) << "a writer gets its second";
    EXPECT_LT(took, 3.0);
    EXPECT_EQ(error.rfind(fifo + ": nothing writes to the pad script", 0), 0u) << error;
}

// Pipes stay usable: a FIFO whose writer turns up within the second, and a
// pipe (what "--pads <(cmd)" or "cmd | krexpro --pads /dev/stdin" gives)
// whose writer is there from the start but slow to write, past the second a
// FIFO gets to find one.
TEST(ScriptFile, APipeIsReadToItsEndAtItsWritersPace)
{
    ScratchFolder folder("script_pipe");
    const std::string fifo = (folder.path / "keys.fifo").string();
    ASSERT_TRUE(hosttest::MakeFifo(fifo));
    std::thread feeder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1200));
            WriteLater(fd, std::chrono::milliseconds(0), kScript).join();
        }
    });
    std::string text, error;
    EXPECT_TRUE(hostReadTextFile(fifo.c_str(), "key script", 1 << 20, &text, &error)) << error;
    feeder.join();
    EXPECT_EQ(text, kScript);

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string name = "/proc/self/fd/" + std::to_string(ends[0]);
    std::thread writer = WriteLater(ends[1], std::chrono::milliseconds(1500), kScript);
    text.clear();
    EXPECT_TRUE(hostReadTextFile(name.c_str(), "pad script", 1 << 20, &text, &error)) << error;
    writer.join();
    ::close(ends[0]);
    EXPECT_EQ(text, kScript);

    // A writer that goes without a word leaves an empty script, not an error.
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[1]);
    text = "left over";
    const std::string silent = "/proc/self/fd/" + std::to_string(ends[0]);
    EXPECT_TRUE(hostReadTextFile(silent.c_str(), "pad script", 1 << 20, &text, &error)) << error;
    ::close(ends[0]);
    EXPECT_EQ(text, "");
}

TEST(ScriptFile, WhatCannotBeAScriptIsRefusedByName)
{
    ScratchFolder folder("script_bad");
    folder.Write("big.pads", Bytes(2048, '#'));
    folder.Write("ok.pads", Bytes(kScript.begin(), kScript.end()));
    struct Case {
        std::string path;
        size_t limit;
        const char* why;
    };
    const Case cases[] = {
        {(folder.path / "missing.pads").string(), 1 << 20, ": cannot open the pad script: No such file or directory"},
        {folder.path.string(), 1 << 20, ": is a folder, not a pad script"},
        {"/dev/zero", 1 << 20, ": the pad script must be a file or a pipe"},
        {"/dev/null", 1 << 20, ": the pad script must be a file or a pipe"},
        {(folder.path / "big.pads").string(), 1024, ": the pad script is larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string text, error;
        EXPECT_FALSE(hostReadTextFile(c.path.c_str(), "pad script", c.limit, &text, &error));
        EXPECT_EQ(error.rfind(c.path + c.why, 0), 0u) << error;
    }
    std::string text, error;
    EXPECT_TRUE(hostReadTextFile((folder.path / "ok.pads").c_str(), "pad script", 1 << 20, &text, &error)) << error;
    EXPECT_EQ(text, kScript);
}

} // namespace
