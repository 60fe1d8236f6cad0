// The chat server's misbehaviours, asked for by mode, and the chat server as
// the service program runs it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <vector>

#include "ChatTestClient.h"

namespace {

using chattest::Client;
using chattest::Served;
using chattest::Last;
using chattest::Word;
using chattest::Words;

TEST(ChatServerModes, SplitSendsEveryByteApart)
{
    Served served("127.0.8.40", {"chat-split"});
    ASSERT_TRUE(served.started) << served.error;
    Client c;
    ASSERT_TRUE(c.Connect("127.0.8.40"));
    c.Send("NICK icefan");
    c.Send("USER u 127.0.0.1 chat :split");
    // With bytes a millisecond apart a few hundred of them take a good part of a second, so the
    // wait is longer than the usual two seconds.
    const std::string welcome = c.Await("001", 5000);
    ASSERT_FALSE(welcome.empty());
    EXPECT_EQ(Word(welcome, 1), "icefan");
    // Each byte leaves in a send of its own a millisecond apart; only a busy
    // machine lets the reader see two at once.
    EXPECT_GE(c.reads * 4, c.bytes);
    // `bytes` counts what was received, line ends included, while the welcome is held without
    // them. This keeps the check above from passing on a count of zero.
    EXPECT_GT(c.bytes, welcome.size());
}

TEST(ChatServerModes, SplitBytesStillCarryTheCipheredLink)
{
    Served served("127.0.8.47", {"chat-split"});
    ASSERT_TRUE(served.started) << served.error;
    Client c;
    ASSERT_TRUE(c.Connect("127.0.8.47"));
    // Four words mean that the 705 carried both challenges. Provided neither is empty, the client
    // has keyed its two streams by the time this returns.
    ASSERT_EQ(Words(c.StartCipher()).size(), 4u);
    c.Send("USRIP");
    // The answer is readable only if the stream moves on by one byte for each byte sent, however
    // the bytes are cut into sends and reads.
    EXPECT_EQ(Word(c.Await("302", 5000), 1), "=+@" + c.OwnAddress());
}

TEST(ChatServerModes, OversizedLinesFollowTheWelcomeAndServiceGoesOn)
{
    Served served("127.0.8.41", {"chat-oversized"});
    ASSERT_TRUE(served.started) << served.error;
    Client c;
    ASSERT_TRUE(c.Connect("127.0.8.41"));
    ASSERT_FALSE(c.Register("icefan").empty());
    std::vector<std::size_t> lengths;
    for (int i = 0; i < 2; ++i) {
        // Three words are the command, its target and the text, so `words[2]` is the oversized
        // part alone.
        const std::vector<std::string> words = Words(c.Await("NOTICE"));
        ASSERT_EQ(words.size(), 3u);
        lengths.push_back(words[2].size());
    }
    EXPECT_EQ(lengths, (std::vector<std::size_t>{10000, 20000}));
    // An answer here shows that the long lines neither ended the link nor blocked what follows
    // them.
    c.Send("PING :after");
    EXPECT_EQ(Last(c.Await("PONG")), "after");
}

TEST(ChatServerModes, EmptyChallengeKeysNothing)
{
    Served served("127.0.8.42", {"chat-empty-challenge"});
    ASSERT_TRUE(served.started) << served.error;
    Client c;
    ASSERT_TRUE(c.Connect("127.0.8.42"));
    // `StartCipher` returns early when a challenge is empty and leaves `secure` false, so the
    // later lines go out in clear.
    const std::string reply = c.StartCipher();
    const std::vector<std::string> words = Words(reply);
    // An empty trailing text still counts as a word, so the reply has four words even though the
    // last holds nothing.
    ASSERT_EQ(words.size(), 4u) << reply;
    EXPECT_FALSE(words[2].empty());
    EXPECT_TRUE(words[3].empty());
    EXPECT_FALSE(c.secure);
    c.Send("USRIP");  // the link stays clear both ways
    EXPECT_FALSE(c.Await("302").empty());
}

TEST(ChatServerModes, UnknownNumericsAndOddLinesSurroundTheReplies)
{
    Served served("127.0.8.43", {"chat-unknown-numerics"});
    ASSERT_TRUE(served.started) << served.error;
    Client c;
    ASSERT_TRUE(c.Connect("127.0.8.43"));
    const std::string welcome = c.Register("icefan");
    ASSERT_FALSE(welcome.empty());
    EXPECT_EQ(Word(welcome, 1), "icefan");
    // `Register` stops reading at the 001, so finding these lines in `seen` means they came before
    // the welcome. They are looked up whole because some have no words at all: a lone ":" yields
    // an empty list.
    for (const std::string& odd : {std::string(":chat.krexpro 999 icefan :an unknown numeric"),
                                   std::string(":chat.krexpro"), std::string(":"), std::string(":chat.krexpro 1")}) {
        EXPECT_NE(std::find(c.seen.begin(), c.seen.end(), odd), c.seen.end()) << odd;
    }
    c.seen.clear();
    c.Send("JOIN #lobby");
    EXPECT_FALSE(c.Await("366").empty());
    // `Await` takes lines in order, so this 999 came after the 366 that ends the names.
    EXPECT_FALSE(c.Await("999").empty());
}

TEST(ChatServerModes, RepliesComeForCookiesNeverAskedFor)
{
    Served served("127.0.8.44", {"chat-unknown-cookies"});
    ASSERT_TRUE(served.started) << served.error;
    Client c;
    ASSERT_TRUE(c.Connect("127.0.8.44"));
    ASSERT_FALSE(c.Register("icefan").empty());
    c.Send("JOIN #lobby");
    // The stray reply comes first and the true one second; the order of these two waits is part of
    // the check.
    EXPECT_EQ(Word(c.Await("353"), 3), "#nowhere");
    EXPECT_EQ(Word(c.Await("353"), 3), "#lobby");

    c.Send("GETKEY icefan 007 0 :\\rank");
    // The stray cookie is the asked one plus 500, kept to three digits: 007 gives 507, and 999
    // below gives 1499 and so 499. A stray end of reply with the cookie "zzz" also comes before
    // the real values.
    EXPECT_EQ(Word(c.Await("700"), 3), "507");
    EXPECT_EQ(Word(c.Await("701"), 3), "zzz");
    EXPECT_EQ(Word(c.Await("700"), 3), "007");
    c.Send("GETCHANKEY #lobby 999 0 :\\b_*");
    EXPECT_EQ(Word(c.Await("704"), 3), "499");
    // The second stray reply is told apart by its channel, so word 2 is checked here instead of
    // the cookie in word 3.
    EXPECT_EQ(Word(c.Await("704"), 2), "#nowhere");
    EXPECT_EQ(Word(c.Await("704"), 3), "999");
}

TEST(ChatServerModes, SilentTakesConnectionsAndNeverAnswers)
{
    Served served("127.0.8.45", {"chat-silent"});
    ASSERT_TRUE(served.started) << served.error;
    Client c;
    ASSERT_TRUE(c.Connect("127.0.8.45"));
    c.Send("CRYPT des 1 krex2004ps2");
    c.Send("NICK icefan");
    c.Send("USER u 127.0.0.1 chat :silent");
    c.Send("PING :anyone");
    // `Drain` returns once 300 ms pass without a line. It also notices an end of the link, which
    // is why `closed` can be tested right after it.
    EXPECT_TRUE(c.Drain(300).empty());
    EXPECT_FALSE(c.closed);
    served.Stop();
    // `Stop` waits for the server's loop to end, and the client then has to see the link close.
    EXPECT_TRUE(c.Closed());
}

TEST(ChatServerModes, UnfinishedRepliesNeverEndARequest)
{
    Served served("127.0.8.46", {"chat-unfinished"});
    ASSERT_TRUE(served.started) << served.error;
    Client c;
    ASSERT_TRUE(c.Connect("127.0.8.46"));
    ASSERT_FALSE(c.Register("icefan").empty());
    c.Send("JOIN #lobby");
    EXPECT_EQ(Last(c.Await("353")), "@icefan");
    c.Send("LIST");
    EXPECT_EQ(Word(c.Await("322"), 2), "#lobby");
    c.Send("NAMES #lobby");
    c.Send("GETKEY #lobby 001 0 :\\rank");
    EXPECT_EQ(Word(c.Await("700"), 3), "001");
    c.Send("GETCKEY #lobby * 002 0 :\\rank");
    EXPECT_EQ(Word(c.Await("702"), 4), "002");
    c.Send("GETCHANKEY #lobby 003 0 :\\rank");
    // The server answers one client's lines in order, so the PONG marks the point where all
    // replies to the earlier requests have been read into `seen`. Without it an ending that was
    // merely late would pass for a missing one.
    c.Send("PING :end");
    EXPECT_FALSE(c.Await("PONG").empty());
    // The spaces around each number keep it from matching digits inside another word. 704 is
    // listed as well because a channel's keys come in that single line, which is both reply and
    // ending.
    for (const char* ending : {" 366 ", " 323 ", " 701 ", " 703 ", " 704 "}) {
        EXPECT_FALSE(chattest::AnyLineHas(c.seen, ending)) << ending;
    }
}

// The service program with its chat server, started and stopped by the test.
class ServiceProgram {
public:
    // Runs the program in a child process with its output and error text joined into one pipe. The
    // parent closes its copy of the writing end, so reading meets an end of file once the child is
    // gone. If the program cannot be run the child exits with 127.
    explicit ServiceProgram(const std::vector<std::string>& arguments)
    {
        int out[2];
        if (::pipe(out) != 0) {
            return;
        }
        pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], 1);
            ::dup2(out[1], 2);
            ::close(out[0]);
            std::vector<char*> argv;
            std::string program = KREXPRO_TESTSERVICE;
            argv.push_back(program.data());
            // `execv` wants pointers to changeable characters, which the const arguments cannot
            // give.
            std::vector<std::string> copies = arguments;
            for (std::string& a : copies) {
                argv.push_back(a.data());
            }
            // `execv` finds the end of the list by this null pointer.
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        fd = out[0];
    }
    // The program is stopped before the pipe is closed, so it does not write into a pipe without a
    // reader while it shuts down.
    ~ServiceProgram()
    {
        Stop();
        if (fd >= 0) {
            ::close(fd);
        }
    }

    // Everything the program printed until `wanted` appeared or `ms` passed.
    bool Await(const std::string& wanted, int ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // The search covers everything gathered so far, so a text split over two reads is found,
        // and one that an earlier call already read counts at once.
        while (printed.find(wanted) == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd p{fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                return false;
            }
            char buffer[1024];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            // Zero means that the writing end is closed: the program has ended and nothing more
            // will come, so the rest of the time is not waited out.
            if (n <= 0) {
                return false;
            }
            printed.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    // Ends the program as an interrupt would; its exit status, or -1.
    int Stop()
    {
        // Makes a second call harmless, such as the destructor's after a test's own. `kill` with a
        // pid of -1 would signal every process it is allowed to reach, and 0 the whole process
        // group.
        if (pid <= 0) {
            return status;
        }
        ::kill(pid, SIGTERM);
        // Gives the program 200 looks 10 ms apart, about two seconds, to end by itself. After that
        // it is killed and waited for, so that no zombie stays behind, and `status` remains -1.
        for (int i = 0; i < 200; ++i) {
            int raw = 0;
            if (::waitpid(pid, &raw, WNOHANG) == pid) {
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
                pid = -1;
                return status;
            }
            ::usleep(10000);
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
        return status;
    }

    pid_t pid = -1;
    int fd = -1;
    int status = -1;
    std::string printed;
};

TEST(ChatServerProgram, ServesOnPort6667AndKeepsTheKeyToItself)
{
    // `mkdtemp` writes the chosen name over the X's, so this must be an array and not a pointer to
    // a literal.
    char dir[] = "/tmp/chatsrv_programXXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    {
        // The braces end the program before the folder is inspected, even if a check inside them
        // fails.
        ServiceProgram program({dir, "--address", "127.0.8.50", "--key", "Rink42"});
        ASSERT_TRUE(program.Await("ready", 5000)) << program.printed;
        Client c;
        ASSERT_TRUE(c.Connect("127.0.8.50", 6667));
        ASSERT_EQ(Words(c.StartCipher("Rink42")).size(), 4u);
        c.Send("USRIP");
        EXPECT_FALSE(c.Await("302").empty());
        EXPECT_FALSE(c.Register("icefan").empty());
        c.Send("QUIT :done");
        EXPECT_TRUE(c.Closed());
        EXPECT_EQ(program.Stop(), 0);
        // The text is not expected. The wait serves to read the remaining output up to its end, so
        // that the search for the key covers what was printed during shutdown too.
        program.Await("never printed", 100);
        EXPECT_EQ(program.printed.find("Rink42"), std::string::npos) << program.printed;
    }
    // Nothing written to the service's folder holds the key, because nothing is written at all.
    DIR* folder = ::opendir(dir);
    ASSERT_NE(folder, nullptr);
    int entries = 0;
    while (const dirent* entry = ::readdir(folder)) {
        // Leaves out "." and "..", which `readdir` reports even for an empty folder.
        entries += entry->d_name[0] != '.';
    }
    ::closedir(folder);
    EXPECT_EQ(entries, 0);
    ::rmdir(dir);
}

TEST(ChatServerProgram, UsageNamesTheChatModes)
{
    ServiceProgram program({});
    // Reads until the output ends, or for two seconds at most, since without arguments there is no
    // "ready" to wait for.
    program.Await("never printed", 2000);
    for (const char* mode : {"chat-split", "chat-oversized", "chat-empty-challenge", "chat-unknown-numerics",
                             "chat-unknown-cookies", "chat-silent", "chat-unfinished", "--key K"}) {
        EXPECT_NE(program.printed.find(mode), std::string::npos) << mode;
    }
}

}  // namespace
