// The chat client's reaction to server lines, driven through a connection
// without a socket: lines go in as bytes, sent lines and callbacks come out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChatFixture.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatCallbacks.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatChannel.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatHandlers.h"

using Lines = std::vector<std::string>;

TEST_F(ChatLines, WelcomeTakesTheAssignedNickAndReportsOnce)
{
    Open(false, "Me");
    Feed(":irc.test 001 me :Welcome\r\n");
    EXPECT_EQ(recorder.events, Lines{"connect 1"});
    EXPECT_STREQ(chatGetNick(chat), "Me");  // same but for case: kept
    // Connecting ended with the first 001, so the second neither reports again nor takes over
    // "other".
    Feed(":irc.test 001 other :Welcome again\r\n");
    EXPECT_EQ(recorder.events, Lines{"connect 1"});
    EXPECT_STREQ(chatGetNick(chat), "Me");
}

TEST_F(ChatLines, NickErrorsWhileConnectingAndTheRetry)
{
    Open(false, "taken");
    // While connecting, the requested nick is not yet one's own, so the getter gives an empty
    // string.
    EXPECT_STREQ(chatGetNick(chat), "");
    Feed(":irc.test 433 * taken :Nickname already in use\r\n");
    // The number after "nickerror" tells the cause: 0 for a nick in use (433), 1 for an invalid
    // one (432).
    EXPECT_EQ(recorder.events, Lines{"nickerror 0 taken"});
    chatRetryWithNick(chat, "taken1");
    EXPECT_EQ(Sent(), Lines{"NICK :taken1"});
    Feed(":irc.test 432 * 1x :Erroneous nickname\r\n");
    // The nick reported is the one last tried, "taken1", not the "1x" that the server's line
    // carries.
    EXPECT_EQ(recorder.events.back(), "nickerror 1 taken1");
    // A nick of 64 characters fails at once, sends nothing, stays connecting.
    recorder.events.clear();
    chatRetryWithNick(chat, std::string(64, 'n').c_str());
    EXPECT_EQ(recorder.events, Lines{"connect 0"});
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(chat->connecting, CHATTrue);
    Feed(":irc.test 001 taken1 :Welcome\r\n");
    recorder.events.clear();
    // After the welcome a retry has no effect: it sends no line and makes no report.
    chatRetryWithNick(chat, "late");
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ChatLines, NickAndUserLinesReplaceAnInvalidNick)
{
    struct {
        const char* nick;
        const char* sent;
    } cases[] = {{"player", "NICK player"}, {"9lives", "NICK 1"}, {"", "NICK 1"}, {"bad nick", "NICK 1"},
                 {"[x]_^{|}-`\\", "NICK [x]_^{|}-`\\"}};
    for (const auto& c : cases) {
        Open(false, c.nick);
        ciSendNickAndUser(chat);
        Lines sent = Sent();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0], c.sent);
        // The USER line is checked at its start and in its tail only, which leaves the user name
        // between them open.
        EXPECT_EQ(sent[1].rfind("USER ", 0), 0u);
        EXPECT_NE(sent[1].find(" 127.0.0.1 chat.test :a name"), std::string::npos) << sent[1];
        // Each round opens a connection of its own, so the previous one is closed first and its
        // pointer dropped.
        chatDisconnect(chat);
        chat = nullptr;
    }
}

TEST_F(ChatLines, ErrorWhileConnectingFailsItAndLaterReportsTheText)
{
    Open(false);
    Feed("ERROR :Closing link\r\n");
    // Before the welcome an ERROR line counts as a failed connection, and its text is not passed
    // on.
    EXPECT_EQ(recorder.events, Lines{"connect 0"});
    EXPECT_EQ(chat->connecting, CHATFalse);
    chatDisconnect(chat);
    recorder.events.clear();
    Open();
    Feed("ERROR :Closing link\r\nERROR :again\r\n");
    // Both ERROR lines arrive in one feed, yet only the first is reported; it already ends the
    // connected state.
    EXPECT_EQ(recorder.events, Lines{"disconnected Closing link"});
    EXPECT_EQ(chat->connected, CHATFalse);
    chatDisconnect(chat);
    chat = nullptr;
    // Already reported: the disconnection adds no second report.
    EXPECT_EQ(recorder.events, Lines{"disconnected Closing link"});
}

TEST_F(ChatLines, PingIsAnsweredWithItsText)
{
    Open();
    Feed("PING :irc.test\r\nPING\r\n");
    // A PING without text is still answered, with an empty text after the space.
    EXPECT_EQ(Sent(), (Lines{"PONG :irc.test", "PONG "}));
}

TEST_F(ChatLines, MessagesActionsAndOtherCtcp)
{
    Open();
    Join("#c");
    Feed(":o!u@h PRIVMSG #c :plain\r\n"
         ":o!u@h PRIVMSG #c :\001ACTION waves\001\r\n"
         ":o!u@h PRIVMSG #c :\001VERSION now\001\r\n"
         ":o!u@h PRIVMSG #c :\001PING\001\r\n"
         ":o!u@h NOTICE #c :note\r\n"
         ":o!u@h UTM #c :utm\r\n"
         ":o!u@h ATM #c :atm\r\n"
         ":o!u@h PRIVMSG #notjoined :lost\r\n"
         ":o!u@h PRIVMSG me :private\r\n"
         "NOTICE me :from the server\r\n");
    // The number after the sender is the message type: 0 plain, 1 action, 2 notice, 3 UTM, 4 ATM.
    // Ten lines give eight events: the CTCP request with an argument (VERSION now) is dropped, as
    // is the message to a channel not joined. A CTCP text without a space stays a plain message
    // that loses only its closing \001. A line without a prefix has a null sender.
    EXPECT_EQ(recorder.events, (Lines{"message #c o 0 plain", "message #c o 1 waves", "message #c o 0 \001PING",
                                      "message #c o 2 note", "message #c o 3 utm", "message #c o 4 atm",
                                      "private o 0 private", "private (null) 2 from the server"}));
}

TEST_F(ChatLines, OwnChannelMessagesAreEchoedLocallyAndBadTypesSendNothing)
{
    Open();
    Join("#c");
    chatSendChannelMessage(chat, "#c", "hi", CHAT_MESSAGE);
    chatSendChannelMessage(chat, "#c", "waves", CHAT_ACTION);
    // Type 5 is no known message type, and the empty text after it is refused too; neither reaches
    // the wire nor the local echo.
    chatSendChannelMessage(chat, "#c", "x", 5);
    chatSendChannelMessage(chat, "#c", "", CHAT_MESSAGE);
    chatSendUserMessage(chat, "o", "psst", CHAT_NOTICE);
    EXPECT_EQ(Sent(), (Lines{"PRIVMSG #c :hi", "PRIVMSG #c :\001ACTION waves\001", "NOTICE o :psst"}));
    // The echoes wait in the callback queue until the think step. Only the two channel messages
    // have one; the notice to a user does not.
    chatThink(chat);
    EXPECT_EQ(recorder.events, (Lines{"message #c me 0 hi", "message #c me 1 waves"}));
}

TEST_F(ChatLines, TextsThatWouldEndTheLineAreRefusedAndNothingIsSent)
{
    Open();
    Join("#c");
    // The three texts cover CR LF, a line feed by itself and a carriage return by itself, since
    // each of these could end a line early. The loop puts them into channel names, nicks, reasons,
    // passwords, keys, values and message texts in turn.
    const char* hostile[] = {"hi\r\nQUIT :bye", "hi\nJOIN #elsewhere", "\r"};
    for (const char* text : hostile) {
        chatSendChannelMessage(chat, "#c", text, CHAT_MESSAGE);
        chatSendUserMessage(chat, text, "x", CHAT_MESSAGE);
        chatSetChannelTopic(chat, "#c", text);
        chatLeaveChannel(chat, text, "r");
        chatLeaveChannel(chat, "#c", text);
        chatEnterChannel(chat, text, nullptr, nullptr, nullptr, nullptr, CHATFalse);
        chatEnterChannel(chat, "#d", text, nullptr, nullptr, nullptr, CHATFalse);
        chatSetChannelPassword(chat, "#c", CHATTrue, text);
        chatSetChannelGroup(chat, "#c", text);
        chatSendRaw(chat, text);
        // In each array one harmless entry stands beside the refused one. A single bad name or
        // value must stop the whole request, not just drop out of it.
        const char* keys[] = {"k", text};
        const char* values[] = {text, "v"};
        chatSetChannelKeys(chat, "#c", "me", 2, keys, values);
        chatGetGlobalKeys(chat, "me", 2, keys, nullptr, nullptr, CHATFalse);
        chatGetChannelKeys(chat, "#c", text, 1, keys, nullptr, nullptr, CHATFalse);
        chatEnumUsers(chat, text, nullptr, nullptr, CHATFalse);
        chatEnumChannels(chat, text, nullptr, nullptr, nullptr, CHATFalse);
        chatRetryWithNick(chat, text);
    }
    EXPECT_TRUE(Sent().empty());
    // Leaving with a refused reason must not leave locally either; otherwise the client would
    // think itself out of a channel that the server still has it in.
    EXPECT_TRUE(ciInChannel(chat, "#c"));
    // A refused query must not stay in the list of pending requests, where it would later time out
    // and report a failure.
    EXPECT_EQ(chat->filterList, nullptr);
    chatThink(chat);
    EXPECT_TRUE(recorder.events.empty());
    // The nick given to chatConnect is held to the same rule, and here no connection object is
    // made at all.
    EXPECT_EQ(chatConnect("127.0.0.1", 6667, "a\r\nQUIT", "n", nullptr, nullptr, nullptr, nullptr, nullptr, CHATFalse),
              nullptr);
}

TEST_F(ChatLines, JoinNamesTopicAndModesOfAnEnteredChannel)
{
    Open();
    channelCallbacks = chattest::ChannelCallbacks(&recorder);
    chatEnterChannel(chat, "#Lobby", "pw", &channelCallbacks, chattest::EnterCallback, &recorder, CHATFalse);
    EXPECT_EQ(Sent(), Lines{"JOIN #Lobby pw"});
    // Channel names are compared without regard to case, so "#lobby" finds the request made for
    // "#Lobby".
    EXPECT_TRUE(ciIsEnteringChannel(chat, "#lobby"));
    // Reports made while entering wait for the enter callback, in order.
    Feed(":me!u@h JOIN :#lobby\r\n"
         ":irc.test 332 me #lobby :the topic\r\n"
         ":irc.test 353 me = #lobby :@op +voice me\r\n"
         ":irc.test 366 me #lobby :End\r\n"
         ":irc.test 324 me #lobby +tnl 8\r\n"
         ":irc.test 324 me #lobby +i\r\n");
    Feed(":late!u@h JOIN :#lobby\r\n");
    EXPECT_EQ(Sent(), Lines{"MODE #lobby"});
    // The enter result comes first, then the topic and modes held back until then. The letters
    // after "mode #lobby" are the modes set, here n, t and a limit of 8; the second 324 line adds
    // no event. Only the late join is followed by a "users" report. Names appear as the server
    // wrote them.
    EXPECT_EQ(recorder.events, (Lines{"enter 1 0 #lobby", "topic #lobby the topic", "mode #lobby ntl8",
                                      "joined #lobby late 0", "users #lobby"}));
    // The password used for entering is remembered with the channel.
    EXPECT_STREQ(ciGetChannelPassword(chat, "#LOBBY"), "pw");
    recorder.events.clear();
    // Answered from the table, before returning, with no NAMES line.
    chatEnumUsers(chat, "#lobby", chattest::EnumUsersCallback, &recorder, CHATFalse);
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].substr(0, 17), "names 1 #lobby 4 ");
    // The figure after each nick is its user mode, 2 for an operator, 1 for voice and 0 for
    // neither. Searching for each user separately keeps the test independent of the table's order.
    for (const char* user : {"op/2", "voice/1", "me/0", "late/0"})
        EXPECT_NE(recorder.events[0].find(user), std::string::npos) << user;
    EXPECT_TRUE(Sent().empty());
    // 331 reports an empty topic but keeps the stored one.
    recorder.events.clear();
    Feed(":irc.test 331 me #lobby :No topic\r\n");
    EXPECT_EQ(recorder.events, Lines{"topic #lobby "});
    EXPECT_STREQ(ciGetChannelTopic(chat, "#lobby"), "the topic");
}

TEST_F(ChatLines, ModeLinesSetPasswordsUserModesAndTheKnownModes)
{
    Open();
    Join("#c", "me op other");
    Feed(":irc.test 324 me #c +n\r\n");
    recorder.events.clear();
    // Parameters go to the letters in order, so k takes "secret" and l takes "5". The n set by the
    // earlier 324 line has to survive, because a MODE line changes only the letters it names.
    Feed(":op!u@h MODE #c +kl secret 5\r\n");
    EXPECT_STREQ(ciGetChannelPassword(chat, "#c"), "secret");
    CHATChannelMode mode{};
    ASSERT_TRUE(ciGetChannelMode(chat, "#c", &mode));
    EXPECT_EQ(mode.Limit, 5);
    EXPECT_EQ(mode.NoExternalMessages, CHATTrue);
    // -l takes the one parameter, so k gets none and clears the password.
    Feed(":op!u@h MODE #c -l+k 7\r\n");
    ASSERT_TRUE(ciGetChannelMode(chat, "#c", &mode));
    EXPECT_EQ(mode.Limit, 0);
    EXPECT_STREQ(ciGetChannelPassword(chat, "#c"), "");
    Feed(":op!u@h MODE #c +ov other other\r\n:op!u@h MODE #c -o other\r\n:op!u@h MODE #c +o nobody\r\n");
    // Operator counts 2 and voice 1, and they add up: +o gives 2, +v makes it 3, -o leaves 1. The
    // change for "nobody" is not reported, as that nick is not in the channel.
    EXPECT_EQ(recorder.events, (Lines{"usermode #c other 2", "usermode #c other 3", "usermode #c other 1"}));
    // Nothing reports the changes to the known modes.
    EXPECT_EQ(recorder.events.size(), 3u);
}

TEST(ChatModes, TextsAndParsing)
{
    // The flags stand in the order of the text: i, p, s, m, n, t, then the limit. Only a positive
    // limit is written as +l with its number; 0 and -3 both come out as -l.
    struct {
        CHATChannelMode mode;
        const char* text;
    } cases[] = {
        {{CHATFalse, CHATFalse, CHATFalse, CHATTrue, CHATFalse, CHATFalse, 8}, "-i-p-s+m-n-t+l 8"},
        {{CHATFalse, CHATFalse, CHATFalse, CHATFalse, CHATFalse, CHATFalse, 0}, "-i-p-s-m-n-t-l"},
        {{CHATTrue, CHATTrue, CHATTrue, CHATTrue, CHATTrue, CHATTrue, -3}, "+i+p+s+m+n+t-l"},
    };
    for (const auto& c : cases) {
        char text[64];
        ciModeText(&c.mode, text);
        EXPECT_STREQ(text, c.text);
    }
    char p0[] = "key", p1[] = "5";
    char* params[] = {p0, p1};
    ciModeChange changes[8];
    // A sign holds for the letters after it until the next sign. The unknown x makes no entry, so
    // the list ends right after k and l.
    ASSERT_TRUE(ciParseMode("+kl-x", params, 2, changes, 8));
    EXPECT_EQ(changes[0].mode, MODE_KEY);
    EXPECT_STREQ(changes[0].param, "key");
    EXPECT_EQ(changes[1].mode, MODE_LIMIT);
    EXPECT_STREQ(changes[1].param, "5");
    EXPECT_EQ(changes[2].mode, MODE_END);
    // A mode text has to begin with a sign; bare letters are refused.
    EXPECT_FALSE(ciParseMode("kl", params, 2, changes, 8));
    // More letters than room: the list stays ended.
    ASSERT_TRUE(ciParseMode("+iiiiiiiiiiii", params, 0, changes, 4));
    // Twelve letters meet room for four entries: three are stored and the fourth slot is kept for
    // the end mark, so a reader of the list always finds its end.
    EXPECT_EQ(changes[3].mode, MODE_END);
}

TEST_F(ChatLines, PartKickQuitKillAndNickChanges)
{
    Open();
    Join("#c", "me a b c d e");
    Feed(":a!u@h PART #c :bye\r\n"
         ":b!u@h PART #c\r\n"
         ":me!u@h PART #c\r\n"
         ":op!u@h KICK #c c :out\r\n"
         ":d!u@h QUIT :gone\r\n"
         ":op!u@h KILL e :killed\r\n"
         ":x!u@h NICK :y\r\n"
         ":me!u@h NICK :me2\r\n");
    // The number after the nick is the way out: 0 left, 1 quit, 2 kicked, 3 killed. The text after
    // it is the reason, empty when the line has none, and the last field names the kicker or is
    // null. The client's own PART line changes nothing here, and the nick change of x, who is in
    // no joined channel, goes unreported.
    EXPECT_EQ(recorder.events,
              (Lines{"parted #c a 0 bye (null)", "users #c", "parted #c b 0  (null)", "users #c", "parted #c c 2 out op",
                     "users #c", "parted #c d 1 gone (null)", "users #c", "parted #c e 3 killed (null)", "users #c",
                     "nick #c me me2"}));
    EXPECT_STREQ(chatGetNick(chat), "me2");
    EXPECT_TRUE(ciInChannel(chat, "#c"));
    // Kicked out oneself: reported although the channel is then left.
    recorder.events.clear();
    // The kick is matched against the new nick "me2". The message after it is dropped because the
    // channel is no longer joined.
    Feed(":op!u@h KICK #c me2 :enough\r\n:o!u@h PRIVMSG #c :after\r\n");
    EXPECT_EQ(recorder.events, Lines{"kicked #c op enough"});
    EXPECT_FALSE(ciInChannel(chat, "#c"));
}

TEST_F(ChatLines, AChannelLeftWhileEnteringDropsItsReportsYetItsJoinSucceeds)
{
    Open();
    channelCallbacks = chattest::ChannelCallbacks(&recorder);
    chatEnterChannel(chat, "#c", nullptr, &channelCallbacks, chattest::EnterCallback, &recorder, CHATFalse);
    chatLeaveChannel(chat, "#c", "changed my mind");
    // Without a password the JOIN line still ends with the space that would precede one.
    EXPECT_EQ(Sent(), (Lines{"JOIN #c ", "PART #c :changed my mind"}));
    Feed(":me!u@h JOIN :#c\r\n:irc.test 332 me #c :t\r\n:irc.test 366 me #c :End\r\n");
    EXPECT_FALSE(ciInChannel(chat, "#c"));
    // The pending request is answered as a success, but the topic report is lost with the channel.
    // No MODE query goes out either, unlike for a channel really entered.
    EXPECT_EQ(recorder.events, Lines{"enter 1 0 #c"});
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ChatLines, AJoinWithoutEnterCallbackReleasesHeldReportsAtItsEnd)
{
    Open();
    channelCallbacks = chattest::ChannelCallbacks(&recorder);
    chatEnterChannel(chat, "#c", nullptr, &channelCallbacks, nullptr, nullptr, CHATFalse);
    Feed(":me!u@h JOIN :#c\r\n:irc.test 332 me #c :held\r\n");
    // The topic arrives before the end of the names list, so its report is held. Numeric 366 ends
    // the entering and releases it, even though there is no enter callback to wait for.
    EXPECT_TRUE(recorder.events.empty());
    Feed(":irc.test 366 me #c :End\r\n");
    EXPECT_EQ(recorder.events, Lines{"topic #c held"});
}

TEST_F(ChatLines, EnterErrorsReportTheirResultsAndTimeOut)
{
    Open();
    struct {
        const char* numeric;
        int result;
    } cases[] = {{"403", CHATBadChannelName}, {"405", CHATTooManyChannels}, {"471", CHATChannelIsFull},
                 {"473", CHATInviteOnlyChannel}, {"474", CHATBannedFromChannel}, {"475", CHATBadChannelPassword},
                 {"476", CHATBadChannelMask}};
    // Each error ends its request, which is why the same "#x" can be entered anew in the next
    // round.
    for (const auto& c : cases) {
        recorder.events.clear();
        chatEnterChannel(chat, "#x", "wrong", nullptr, chattest::EnterCallback, &recorder, CHATFalse);
        Feed(std::string(":irc.test ") + c.numeric + " me #x :no\r\n");
        EXPECT_EQ(recorder.events, Lines{"enter 0 " + std::to_string(c.result) + " #x"}) << c.numeric;
        EXPECT_FALSE(ciIsEnteringChannel(chat, "#x"));
    }
    recorder.events.clear();
    chatEnterChannel(chat, "#slow", nullptr, nullptr, chattest::EnterCallback, &recorder, CHATFalse);
    // One past the limit is needed, since a request exactly FILTER_TIMEOUT old is still waiting.
    // The result code 7 then stands for the missing answer.
    chattest::g_now += FILTER_TIMEOUT + 1;
    chatThink(chat);
    EXPECT_EQ(recorder.events, Lines{"enter 0 7 #slow"});
}

TEST_F(ChatLines, RequestsFailSixtySecondsAfterTheirLastReply)
{
    Open();
    chatEnumChannels(chat, nullptr, chattest::EnumEachCallback, chattest::EnumAllCallback, &recorder, CHATFalse);
    EXPECT_EQ(Sent(), Lines{"LIST "});
    // The replies come 50000 apart and so span 200000 in all. The request survives only because
    // each reply restarts its waiting time.
    for (int i = 0; i < 4; ++i) {
        chattest::g_now += 50000;
        Feed(":irc.test 322 me #r" + std::to_string(i) + " " + std::to_string(i) + " :topic " + std::to_string(i) +
             "\r\n");
    }
    EXPECT_EQ(recorder.events.size(), 4u);
    // The fields are success, a running index from 0, the channel name, its topic and its number
    // of users.
    EXPECT_EQ(recorder.events[3], "each 1 3 #r3 topic 3 3");
    chattest::g_now += FILTER_TIMEOUT;
    chatThink(chat);
    // An age of exactly FILTER_TIMEOUT does not expire the request; the single step that follows
    // does.
    EXPECT_EQ(recorder.events.size(), 4u);
    chattest::g_now += 1;
    chatThink(chat);
    // After a timeout the final report gives no channels, although four had been passed on one by
    // one before.
    EXPECT_EQ(recorder.events.back(), "all 0 0   ");
    recorder.events.clear();
    chatEnumChannels(chat, "#r*", nullptr, chattest::EnumAllCallback, &recorder, CHATFalse);
    // Without an each-callback nothing is collected.
    Feed(":irc.test 321 me Channel :Users Name\r\n:irc.test 322 me #r 1 :t\r\n:irc.test 323 me :End\r\n");
    EXPECT_EQ(recorder.events, Lines{"all 1 0   "});
    recorder.events.clear();
    chatEnumChannels(chat, "", chattest::EnumEachCallback, chattest::EnumAllCallback, &recorder, CHATFalse);
    Feed(":irc.test 322 me #a 2 :ta\r\n:irc.test 322 me #b 5 :\r\n:irc.test 323 me :End\r\n");
    // The final report gathers names, topics and user counts in parallel lists. The empty topic of
    // #b keeps its place, hence the comma after "ta".
    EXPECT_EQ(recorder.events.back(), "all 1 2 #a,#b ta, 2,5");
}

TEST_F(ChatLines, RequestMatchingFindsTheOlderFirstAndIdsWrap)
{
    Open();
    chatEnterChannel(chat, "#c", nullptr, nullptr, chattest::EnterCallback, &recorder, CHATFalse);
    // Both JOIN requests stay pending and differ only in case, so either would fit the match
    // below.
    chatEnterChannel(chat, "#C", nullptr, nullptr, chattest::EnterCallback, &recorder, CHATFalse);
    ASSERT_NE(chat->filterList, nullptr);
    // New requests are appended at the end, so the head of the list is the oldest.
    const int older = chat->filterList->ID;
    const ciFilterMatch match{TYPE_JOIN, "#c", nullptr};
    EXPECT_EQ(ciFindFilter(chat, 1, &match)->ID, older);
    // A NAMES request without a channel fits replies for any channel only
    // through the match without a name.
    chatEnumUsers(chat, "", chattest::EnumUsersCallback, &recorder, CHATFalse);
    const ciFilterMatch named{TYPE_NAMES, "#d", nullptr};
    EXPECT_EQ(ciFindFilter(chat, 1, &named), nullptr);
    Feed(":irc.test 353 me = #d :a b\r\n:irc.test 366 me * :End\r\n");
    // The answer is reported with a null channel, because the request named none, though the 353
    // line carries "#d".
    EXPECT_EQ(recorder.events, Lines{"names 1 (null) 2 a/0 b/0"});
    // The request for #e takes the largest positive ID. The next one wraps to 1, not to 0 or a
    // negative number, so #f gets 1 and 2 is next.
    chat->nextID = 0x7FFFFFFF;
    chatEnumUsers(chat, "#e", nullptr, nullptr, CHATFalse);
    chatEnumUsers(chat, "#f", nullptr, nullptr, CHATFalse);
    EXPECT_EQ(chat->lastFilter->ID, 1);
    EXPECT_EQ(chat->nextID, 2);
}

TEST_F(ChatLines, KeyRequestsTheirLinesCookiesAndAnswers)
{
    Open();
    // The empty and the null entry are left out, so five names given become three sent.
    // Backslashes separate the fields on the wire, which is why those inside a name are sent as
    // slashes.
    const char* keys[] = {"b_name", "path\\with\\slashes", "", nullptr, "level"};
    chatGetGlobalKeys(chat, "", 5, keys, chattest::GlobalKeysCallback, &recorder, CHATFalse);
    Lines sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // "GETKEY me " is ten characters long, and the three digits after it are the cookie that ties
    // the reply to its request. The empty target was replaced by the client's own nick.
    const std::string cookie = sent[0].substr(10, 3);
    EXPECT_EQ(sent[0], "GETKEY me " + cookie + " 0 :\\b_name\\path/with/slashes\\level");
    Feed(":s 700 me me " + cookie + " :\\ann\\x\r\n");
    // The request keeps its names as given; a missing value is empty.
    EXPECT_EQ(recorder.events, Lines{"globalkeys 1 me 3 b_name,path\\with\\slashes,level ann,x,"});

    // The counter is shared and wraps from 999 to 000.
    recorder.events.clear();
    // Each request uses up one cookie, so the loop runs until 998 is spent. The prefix "GETKEY o "
    // has nine characters, hence the offset 9.
    for (std::string last = cookie; last != "998";) {
        chatGetGlobalKeys(chat, "o", 1, keys, nullptr, nullptr, CHATFalse);
        last = Sent()[0].substr(9, 3);
    }
    chatGetGlobalKeys(chat, "o", 1, keys, nullptr, nullptr, CHATFalse);
    chatGetChannelKeys(chat, "#c", nullptr, 1, keys, nullptr, nullptr, CHATFalse);
    // GETKEY takes 999 and GETCHANKEY the following 000, which shows the two kinds drawing on the
    // same counter.
    EXPECT_EQ(Sent(), (Lines{"GETKEY o 999 0 :\\b_name", "GETCHANKEY #c 000 0 :\\b_name"}));

    // Names that would reach 512 bytes: GETKEY sends nothing and times out.
    const std::string big(300, 'k');
    const char* bigKeys[] = {big.c_str(), big.c_str()};
    // The loop left its requests pending. They are cleared and their callbacks drained here, so
    // that the timeout below concerns the long request alone.
    ciCleanupFilters(chat);
    chatThink(chat);
    recorder.events.clear();
    chatGetGlobalKeys(chat, "o", 2, bigKeys, chattest::GlobalKeysCallback, &recorder, CHATFalse);
    EXPECT_TRUE(Sent().empty());
    chattest::g_now += FILTER_TIMEOUT + 1;
    chatThink(chat);
    EXPECT_EQ(recorder.events, Lines{"globalkeys 0 (null) 0  (novalues)"});
    // GETCKEY skips the long name and still sends the rest.
    chatGetChannelKeys(chat, "#c", "o", 2, bigKeys, nullptr, nullptr, CHATFalse);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // Comparing sizes leaves the cookie's digits open: the line holds the fixed part and exactly
    // one of the two names of 300 characters.
    EXPECT_EQ(sent[0].size(), std::string("GETCKEY #c o 000 0 :\\").size() + big.size());
}

TEST_F(ChatLines, ChannelKeyRequestsWithBroadcastKeys)
{
    Open();
    Join("#c");
    const char* only[] = {"b_*"};
    chatGetChannelKeys(chat, "#c", nullptr, 1, only, chattest::ChannelKeysCallback, &recorder, CHATFalse);
    Lines sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    const std::string cookie = sent[0].substr(14, 3);
    EXPECT_EQ(sent[0], "GETCHANKEY #c " + cookie + " 0 :\\b_*");
    // With "b_*" the server chooses the keys, so the reply alternates names and values, and the
    // names become part of the reported list.
    Feed(":s 704 me #c " + cookie + " :\\b_a\\1\\b_b\\2\r\n");
    EXPECT_EQ(recorder.events, Lines{"channelkeys 1 #c (null) 2 b_a,b_b 1,2"});

    // Per user for "*": two lines, the second read against the grown list.
    recorder.events.clear();
    const char* keys[] = {"name", "b_*"};
    chatGetChannelKeys(chat, "#c", "*", 2, keys, chattest::ChannelKeysCallback, &recorder, CHATFalse);
    sent = Sent();
    const std::string cookie2 = sent[0].substr(13, 3);
    // The named key and the pattern travel in one line; replies then bring the value of "name"
    // first and broadcast pairs after it.
    EXPECT_EQ(sent[0], "GETCKEY #c * " + cookie2 + " 0 :\\name\\b_*");
    Feed(":s 702 me #c a " + cookie2 + " :\\ann\\b_x\\1\r\n");
    // The first reply added b_x to the request's list. This one therefore gives plain values for
    // name and b_x (bob, 2), and only then a new pair, b_y with 3. The closing 703 line reports
    // the full list with neither user nor values.
    Feed(":s 702 me #c b " + cookie2 + " :\\bob\\2\\b_y\\3\r\n");
    Feed(":s 703 me #c " + cookie2 + " :End\r\n");
    EXPECT_EQ(recorder.events, (Lines{"channelkeys 1 #c a 2 name,b_x ann,1", "channelkeys 1 #c b 3 name,b_x,b_y bob,2,3",
                                      "channelkeys 1 #c (null) 3 name,b_x,b_y (novalues)"}));

    // Broadcast changes of the channel and of a user.
    recorder.events.clear();
    Feed(":s 702 me #c other BCAST :\\b_flag\\on\\junk\\b_more\\x\r\n"
         ":s 704 me #c BCAST :\\b_topic\\t\r\n"
         ":s 704 me #c BCAST :\r\n"
         ":s 704 me #other BCAST :\\b_q\\1\r\n");
    // A field that does not start with "b_" is skipped by itself, not together with its neighbour:
    // after "junk" the reading resumes at b_more and still pairs it with x. The empty broadcast
    // and the one for a channel not joined report nothing.
    EXPECT_EQ(recorder.events, (Lines{"bcast #c other b_flag=on", "bcast #c other b_more=x", "bcast #c (null) b_topic=t"}));
}

TEST_F(ChatLines, BroadcastPairsOfOneRequestStopAtTheirLimit)
{
    Open();
    const char* only[] = {"b_*"};
    chatGetChannelKeys(chat, "#c", nullptr, 1, only, chattest::ChannelKeysCallback, &recorder, CHATFalse);
    const std::string cookie = Sent()[0].substr(14, 3);
    std::string pairs;
    // The reply holds twenty pairs more than are kept, so the count reported must be the limit and
    // not the number received.
    for (int i = 0; i < MAX_BROADCAST_PAIRS + 20; ++i)
        pairs += "\\b_" + std::to_string(i) + "\\v";
    Feed(":s 704 me #c " + cookie + " :" + pairs + "\r\n");
    ASSERT_EQ(recorder.events.size(), 1u);
    // This compares only the start of the event. The space after the number keeps a longer figure
    // with the same first digits from passing.
    EXPECT_EQ(recorder.events[0].rfind("channelkeys 1 #c (null) " + std::to_string(MAX_BROADCAST_PAIRS) + " ", 0), 0u);
}

TEST_F(ChatLines, NoSuchChannelFailsTheChannelWideKeyRequestOnly)
{
    Open();
    const char* keys[] = {"k"};
    // Two equal requests are pending, so the single 403 line below can show that it ends one and
    // leaves the other.
    chatGetGlobalKeys(chat, "#c", 1, keys, chattest::GlobalKeysCallback, &recorder, CHATFalse);
    chatGetGlobalKeys(chat, "#c", 1, keys, chattest::GlobalKeysCallback, &recorder, CHATFalse);
    Sent();
    Feed(":s 403 me #c :No such channel\r\n");
    EXPECT_EQ(recorder.events, Lines{"globalkeys 0 (null) 0  (novalues)"});
    EXPECT_NE(chat->filterList, nullptr);
    // A request for one nick is never taken for it.
    ciCleanupFilters(chat);
    chatThink(chat);
    recorder.events.clear();
    chatGetGlobalKeys(chat, "nick", 1, keys, chattest::GlobalKeysCallback, &recorder, CHATFalse);
    // The target here is a nick, so the request stays pending even though the 403 line names the
    // very same word.
    Feed(":s 403 me nick :No such channel\r\n");
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ChatLines, SecureHandshakeKeysBothWaysAndRefusesAnEmptyChallenge)
{
    Open(false, "me", "Qw7mZp");
    // The second challenge is empty, so no key could be made for one direction. The connection
    // attempt fails and the link stays unciphered.
    Feed(":s 705 * abc :\r\n");
    EXPECT_EQ(recorder.events, Lines{"connect 0"});
    EXPECT_EQ(chat->chatSocket.secure, CHATFalse);
    EXPECT_TRUE(Sent().empty());
    chatDisconnect(chat);
    recorder.events.clear();

    Open(false, "me", "Qw7mZp");
    Feed(":s 705 * abcdef Qxyz\r\n");
    ASSERT_EQ(chat->chatSocket.secure, CHATTrue);
    // The peer's states, keyed as the service keys them.
    char c1[] = "abcdef", c2[] = "Qxyz";
    gs_xcode_buf(c1, 6, "Qw7mZp");
    gs_xcode_buf(c2, 4, "Qw7mZp");
    _gs_crypt_key serverIn, serverOut;
    gs_prepare_key(reinterpret_cast<unsigned char*>(c1), 6, &serverIn);
    gs_prepare_key(reinterpret_cast<unsigned char*>(c2), 4, &serverOut);
    // From here on the sent bytes have to be read through serverIn, whose stream must advance in
    // step with the client's.
    peerIn = &serverIn;
    EXPECT_EQ(Sent(), Lines{"USRIP"});
    // The 302 answer makes the client send NICK and USER, and 001 then completes the connection.
    // Both lines are enciphered in one go, so the two sides' streams stay aligned.
    std::string reply = ":s 302  :=+@10.1.2.3\r\n:s 001 me :Welcome\r\n";
    gs_crypt(reinterpret_cast<unsigned char*>(reply.data()), static_cast<int>(reply.size()), &serverOut);
    Feed(reply);
    Lines sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "NICK me");
    EXPECT_EQ(recorder.events, Lines{"connect 1"});
    // A second challenge on a keyed link changes nothing.
    const _gs_crypt_key before = chat->chatSocket.outKey;
    std::string again = ":s 705 * zz yy\r\n";
    // The second challenge must itself be enciphered, because the client now deciphers all it
    // receives.
    gs_crypt(reinterpret_cast<unsigned char*>(again.data()), static_cast<int>(again.size()), &serverOut);
    Feed(again);
    EXPECT_EQ(0, memcmp(&before, &chat->chatSocket.outKey, sizeof before));
}

TEST_F(ChatLines, TheUserIpAnswerFillsInTheUserName)
{
    Open(false);
    chat->fillInUserCallback = [](CHAT, unsigned int ip, char user[128], void*) {
        std::snprintf(user, 128, "u%08x", ip);
    };
    Feed(":s 302 me :=+me@1.2.3.4\r\n");
    Lines sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], "USER u04030201 127.0.0.1 chat.test :a name");
    // Once past the sequence, another answer sends nothing.
    Feed(":s 001 me :Welcome\r\n:s 302 me :=+me@1.2.3.4\r\n");
    // The welcome ended the login sequence, so the repeated 302 does not send NICK and USER a
    // second time.
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ChatLines, CallbackQueueOrderAndRequestDelivery)
{
    Open();
    Join("#c");
    // With an ID only the first callback of that request goes, one a call.
    chatEnumUsers(chat, "#x", chattest::EnumUsersCallback, &recorder, CHATFalse);
    const int id = chat->lastFilter->ID;
    recorder.events.clear();
    const std::string line = ":o!u@h PRIVMSG me :unsolicited\r\n";
    // The line is received and handled without a think step, which leaves its private-message
    // callback waiting in the queue.
    ciSocketReceived(&chat->chatSocket, line.data(), static_cast<int>(line.size()));
    ciHandleLines(chat);
    ciCallbackEnumUsersParams result{CHATTrue, const_cast<char*>("#x"), 0, nullptr, nullptr};
    // Finishing the request queues one callback under its ID and the next line adds a second by
    // hand, so two are waiting for the same ID.
    ciFinishFilter(chat, chat->lastFilter, &result);
    ciAddCallback(chat, CALLBACK_ENUM_USERS, chattest::EnumUsersCallback, result, &recorder, id, nullptr);
    // The private message was queued earlier but belongs to no request, so a call with an ID
    // passes over it. One callback goes per call, hence the second call before the check turns
    // false.
    ciCallCallbacks(chat, id);
    EXPECT_EQ(recorder.events, Lines{"names 1 #x 0"});
    EXPECT_TRUE(ciCheckCallbacksForID(chat, id));
    ciCallCallbacks(chat, id);
    EXPECT_FALSE(ciCheckCallbacksForID(chat, id));
    chatThink(chat);
    EXPECT_EQ(recorder.events.back(), "private o 0 unsolicited");
}

TEST_F(ChatLines, LongNamesAreRefusedByTheTables)
{
    Open();
    // The leading "#" makes this one character longer than the limit, so entering is refused
    // before a JOIN line is sent.
    const std::string longChannel = "#" + std::string(CI_MAX_CHANNEL_NAME, 'c');
    chatEnterChannel(chat, longChannel.c_str(), nullptr, nullptr, nullptr, nullptr, CHATFalse);
    EXPECT_TRUE(Sent().empty());
    Join("#c");
    // One character over the limit keeps the user out of the table, while a nick of exactly the
    // limit is accepted below.
    const std::string longNick(CI_MAX_USER_NICK + 1, 'n');
    Feed(":" + longNick + "!u@h JOIN :#c\r\n");
    EXPECT_FALSE(ciUserInChannel(chat, longNick.c_str(), "#c"));
    const std::string fits(CI_MAX_USER_NICK, 'n');
    Feed(":" + fits + "!u@h JOIN :#c\r\n");
    EXPECT_TRUE(ciUserInChannel(chat, fits.c_str(), "#c"));
}

TEST_F(ChatLines, UserInfoAndBasicLookups)
{
    Open();
    Join("#a", "me x");
    Join("#b", "me");
    // The JOIN prefix supplies user name and address, and the lookup by "X" finds them regardless
    // of case.
    Feed(":x!xuser@xhost JOIN :#b\r\n");
    const char* user = nullptr;
    const char* address = nullptr;
    ASSERT_TRUE(chatGetBasicUserInfoNoWait(chat, "X", &user, &address));
    EXPECT_STREQ(user, "xuser");
    EXPECT_STREQ(address, "xhost");
    // A 352 line replaces the address stored from the JOIN, although it names #a and the earlier
    // data came with #b.
    Feed(":s 352 me #a xu2 xh2 s x H :0 real\r\n");
    ASSERT_TRUE(chatGetBasicUserInfoNoWait(chat, "x", &user, &address));
    EXPECT_STREQ(address, "xh2");
    EXPECT_FALSE(chatGetBasicUserInfoNoWait(chat, "nobody", &user, &address));
    // A null connection is answered with failure and not dereferenced.
    EXPECT_FALSE(chatGetBasicUserInfoNoWait(nullptr, "x", &user, &address));
}

TEST_F(ChatLines, DisconnectFromACallbackWaitsUntilItReturns)
{
    Open();
    struct Context {
        int called = 0;
    } context;
    chatGlobalCallbacks callbacks{};
    callbacks.privateMessage = [](CHAT c, const char*, const char*, int, void* param) {
        ++static_cast<Context*>(param)->called;
        // The callback runs from within the connection's own queue, so the disconnection must be
        // put off until it returns; freeing at once would pull the queue away beneath it.
        chatDisconnect(c);
        // Still usable inside the callback.
        chatGetNick(c);
    };
    callbacks.param = &context;
    chat->globalCallbacks = callbacks;
    const std::string lines = ":o!u@h PRIVMSG me :a\r\n:o!u@h PRIVMSG me :b\r\n";
    ciSocketReceived(&chat->chatSocket, lines.data(), static_cast<int>(lines.size()));
    // Both messages are already received when the think step starts, so it has a second one to
    // drop.
    chatThink(chat);
    // The second message is never delivered: the connection went first.
    EXPECT_EQ(context.called, 1);
    chat = nullptr;  // freed by the think step
}

TEST_F(ChatLines, DisconnectWhileConnectingReportsAnEmptyReason)
{
    Open(false);
    // The pending JOIN gets no result of its own: the disconnection is the only event, with an
    // empty reason.
    chatEnterChannel(chat, "#c", nullptr, nullptr, chattest::EnterCallback, &recorder, CHATFalse);
    chatDisconnect(chat);
    chat = nullptr;
    EXPECT_EQ(recorder.events, Lines{"disconnected "});
}

TEST_F(ChatLines, TheKeyLinesLineFeedArrivingAloneStaysInClear)
{
    Open(false, "me", "Qw7mZp");
    // The carriage return already completes the key line, so the link is keyed before the line
    // feed has arrived.
    Feed(":s 705 * abcdef Qxyz\r");
    ASSERT_EQ(chat->chatSocket.secure, CHATTrue);
    char c2[] = "Qxyz";
    gs_xcode_buf(c2, 4, "Qw7mZp");
    _gs_crypt_key serverOut;
    gs_prepare_key(reinterpret_cast<unsigned char*>(c2), 4, &serverOut);
    std::string reply = ":s 001 me :Welcome\r\n";
    gs_crypt(reinterpret_cast<unsigned char*>(reply.data()), static_cast<int>(reply.size()), &serverOut);
    // The late line feed is sent unciphered ahead of the enciphered reply. Were it run through the
    // cipher, it would use up one byte of the stream and garble the welcome after it.
    Feed("\n" + reply);
    EXPECT_EQ(recorder.events, Lines{"connect 1"});
}
