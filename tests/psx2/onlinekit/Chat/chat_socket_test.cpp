// The chat link's queues and its line parser.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ChatFixture.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatSocket.h"

namespace {

// Checks two layers of the chat link without a connection. The parser cases hand a single line to
// ciParseMessage and compare the parts it yields. The queue tests push raw bytes in with Put, draw
// finished lines out with Lines, and read what was sent straight from the output queue. They share
// one ciSocket whose state is set by hand, so a change of connectState during a test comes from
// the queue code itself.
struct ParseCase {
    const char* line;
    const char* server;
    const char* nick;
    const char* user;
    const char* host;
    const char* command;
    const char* middle;
    const char* param;
    std::vector<std::string> params;
};

// Gives null a text of its own, so a part that is missing (null) and one that is present but empty
// ("") compare as different.
std::string T(const char* text) { return text ? text : "(null)"; }

class ChatParser : public ::testing::TestWithParam<ParseCase> {
protected:
    void SetUp() override { chattest::InstallHooks(); }
};

TEST_P(ChatParser, SplitsTheLineIntoItsParts)
{
    const ParseCase& c = GetParam();
    ciServerMessage message{};
    ASSERT_TRUE(ciParseMessage(&message, c.line, static_cast<int>(std::strlen(c.line))));
    // The whole line is kept unchanged beside its parts: the MODE case still has its runs of
    // blanks here although its parameters are split.
    EXPECT_EQ(T(message.message), c.line);
    EXPECT_EQ(T(message.server), T(c.server));
    EXPECT_EQ(T(message.nick), T(c.nick));
    EXPECT_EQ(T(message.user), T(c.user));
    EXPECT_EQ(T(message.host), T(c.host));
    EXPECT_EQ(T(message.command), T(c.command));
    // The middle is the first parameter and param is the raw rest, with its colon and blanks. For
    // "353 me = #chan :@op ..." that is "me" and "= #chan :@op ...". When the first parameter is
    // the trailing one, as in "PING :irc.test", the middle is null.
    EXPECT_EQ(T(message.middle), T(c.middle));
    EXPECT_EQ(T(message.param), T(c.param));
    std::vector<std::string> params;
    for (int i = 0; i < message.numParams; ++i)
        params.push_back(message.params[i]);
    EXPECT_EQ(params, c.params);
    ciFreeMessage(&message);
}

// Lines that are empty or all blanks still parse: the command is null, param is "" and the count
// of parameters is 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, ChatParser,
    ::testing::Values(
        ParseCase{":nick!user@host PRIVMSG #chan :hello there", "nick!user@host", "nick", "user", "host", "PRIVMSG",
                  "#chan", ":hello there", {"#chan", "hello there"}},
        ParseCase{"PING :irc.test", nullptr, nullptr, nullptr, nullptr, "PING", nullptr, ":irc.test", {"irc.test"}},
        // A server name as prefix: no user or host.
        ParseCase{":irc.test 001 me :Welcome", "irc.test", "irc.test", nullptr, nullptr, "001", "me", ":Welcome",
                  {"me", "Welcome"}},
        // The names reply: four parameters, the last the whole list.
        ParseCase{":irc.test 353 me = #chan :@op +voice plain", "irc.test", "irc.test", nullptr, nullptr, "353", "me",
                  "= #chan :@op +voice plain", {"me", "=", "#chan", "@op +voice plain"}},
        // A lone ":" is an empty trailing parameter.
        ParseCase{":a!b@c TOPIC #chan :", "a!b@c", "a", "b", "c", "TOPIC", "#chan", ":", {"#chan", ""}},
        // A bare ":" prefix sets nothing.
        ParseCase{": NOTICE me :hi", nullptr, nullptr, nullptr, nullptr, "NOTICE", "me", ":hi", {"me", "hi"}},
        ParseCase{":nick!user PART #chan", "nick!user", "nick", "user", nullptr, "PART", "#chan", "", {"#chan"}},
        ParseCase{"MODE   #chan  +kl   key  5", nullptr, nullptr, nullptr, nullptr, "MODE", "#chan", "+kl   key  5",
                  {"#chan", "+kl", "key", "5"}},
        ParseCase{"", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "", {}},
        ParseCase{"   ", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "", {}},
        ParseCase{"QUIT", nullptr, nullptr, nullptr, nullptr, "QUIT", nullptr, "", {}}));

class ChatQueues : public ::testing::Test {
protected:
    void SetUp() override
    {
        chattest::InstallHooks();
        ASSERT_TRUE(ciSocketInit(&sock));
        // Set by hand because no connection is made; a send in any state but this one may be
        // dropped, as the send test shows for ciDisconnected.
        sock.connectState = ciConnected;
    }
    // Also runs after tests that left the link disconnected, so a second disconnect has to be
    // harmless.
    void TearDown() override { ciSocketDisconnect(&sock); }
    void Put(const std::string& bytes) { ASSERT_TRUE(ciSocketReceived(&sock, bytes.data(), static_cast<int>(bytes.size()))); }
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        // Stops at the first null, which means no ended line is waiting. Each text is copied
        // before the next call, so the result does not depend on how long a message lives.
        while (ciServerMessage* message = ciSocketRecv(&sock))
            lines.push_back(message->message);
        return lines;
    }
    ciSocket sock;
};

TEST_F(ChatQueues, GrowInStepsStrictlyAboveTheNeed)
{
    // The buffer starts at 8192 and grows by 8192 until it is strictly above the need. A need of
    // 8192 already fits, 8193 gives 16384, but 16384 gives 24576 because 16384 is not above
    // itself.
    struct {
        int need;
        int capacity;
    } cases[] = {{8192, 8192}, {8193, 16384}, {16384, 24576}, {16385, 24576}, {100, 8192}};
    for (const auto& c : cases) {
        ciBuffer buffer{static_cast<char*>(chattest::Malloc(8193)), 0, 8192};
        ASSERT_TRUE(ciBufferPreAppend(&buffer, c.need));
        EXPECT_EQ(buffer.size, c.capacity) << c.need;
        // The pointer is read again from the buffer, since growing may have moved the block.
        chattest::Free(buffer.buffer);
    }
}

TEST_F(ChatQueues, TakeLinesByEitherEndAndOnlyWhenEnded)
{
    // Extra carriage returns and trailing blanks are cut, the blank line after THREE yields no
    // message, and "FIV" stays queued for its end.
    Put("ONE\r\nTWO\nTHREE\r\r\n\nFOUR  \r\nFIV");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"ONE", "TWO", "THREE", "FOUR"}));
    Put("E :x  ");
    EXPECT_TRUE(Lines().empty());
    Put("\n");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"FIVE :x"}));
    EXPECT_EQ(sock.connectState, ciConnected);
}

TEST_F(ChatQueues, ALineOverSixteenKilobytesEndsTheLink)
{
    Put(std::string(CI_MAX_LINE, 'a') + "\r\n");
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_EQ(sock.connectState, ciConnected);
    // No line end follows, so the length alone ends the link; the line before, exactly at the
    // limit without its end, was accepted.
    Put(std::string(CI_MAX_LINE + 1, 'b'));
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(sock.connectState, ciDisconnected);
}

TEST_F(ChatQueues, SentLinesEndInCarriageReturnAndLineFeedAndLongOnesAreCut)
{
    ASSERT_TRUE(ciSocketSendf(&sock, "PRIVMSG %s :%s", "#c", "hi"));
    EXPECT_EQ(std::string(sock.outputQueue.buffer, static_cast<size_t>(sock.outputQueue.length)), "PRIVMSG #c :hi\r\n");
    sock.outputQueue.length = 0;
    const std::string longText(5000, 'x');
    ASSERT_TRUE(ciSocketSendf(&sock, "%s", longText.c_str()));
    // The text is cut to the format buffer less its final zero, and the two bytes of the line end
    // are added after the cut, so a cut line still ends properly.
    EXPECT_EQ(sock.outputQueue.length, CI_FORMAT_BUFFER - 1 + 2);
    sock.connectState = ciDisconnected;
    sock.outputQueue.length = 0;
    // Success here does not mean the line was queued: the link is down and the queue stays empty.
    EXPECT_TRUE(ciSocketSend(&sock, "DROPPED"));
    EXPECT_EQ(sock.outputQueue.length, 0);
}

TEST_F(ChatQueues, ASecureLinkCiphersTheLineWithItsEndAndDeciphersWhatArrives)
{
    const unsigned char key[] = {'k', 'e', 'y'};
    _gs_crypt_key mirror;
    gs_prepare_key(key, 3, &sock.outKey);
    gs_prepare_key(key, 3, &sock.inKey);
    gs_prepare_key(key, 3, &mirror);
    sock.secure = CHATTrue;
    ASSERT_TRUE(ciSocketSend(&sock, "USRIP"));
    std::string sent(sock.outputQueue.buffer, static_cast<size_t>(sock.outputQueue.length));
    // Five letters and the two bytes of the line end, which is ciphered with them.
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_NE(sent, "USRIP\r\n");
    gs_crypt(reinterpret_cast<unsigned char*>(sent.data()), 7, &mirror);
    EXPECT_EQ(sent, "USRIP\r\n");
    // What the peer enciphers with the same schedule comes back in clear.
    _gs_crypt_key peer;
    // A fresh schedule starts where inKey starts; mirror has already been run over seven bytes.
    gs_prepare_key(key, 3, &peer);
    std::string line = ":s 302 me :=+u@1.2.3.4\r\n";
    gs_crypt(reinterpret_cast<unsigned char*>(line.data()), static_cast<int>(line.size()), &peer);
    Put(line);
    EXPECT_EQ(Lines(), (std::vector<std::string>{":s 302 me :=+u@1.2.3.4"}));
}

}  // namespace
