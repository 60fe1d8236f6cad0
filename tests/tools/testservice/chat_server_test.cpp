// The chat server as a client meets it: registration, the ciphered link,
// channels, messages and keys, each driven over a raw socket.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ChatTestClient.h"

using namespace std::string_literals;

namespace {

using chattest::Client;
using chattest::Served;
using chattest::Last;
using chattest::Word;
using chattest::Words;

// Whether a client ciphering with `key` hears the server's answer to USRIP.
bool heardThroughCipher(const std::string& address, const std::string& key)
{
    Client c;
    // The 705 comes in clear whatever key the client holds, so a wrong key gets past this point.
    // It shows only afterwards, when the server deciphers USRIP to something else.
    if (!c.Connect(address) || Words(c.StartCipher(key)).size() != 4) {
        return false;
    }
    c.Send("USRIP");
    // Callers also use this for keys that must fail, and those runs wait the full time, hence the
    // short 500 ms.
    return !c.Await("302", 500).empty();
}

TEST(ChatServerCipher, MixingCyclesOverTheKey)
{
    // Each byte is XORed with the key byte at its place, the key starting over at its end. With
    // the key 01 02, "abcd" becomes 60 60 62 66 in hex: 61^01, 62^02, 63^01, 64^02. A text equal
    // to the start of its key gives zero bytes, as in the last case.
    const struct {
        std::string text;
        std::string key;
        std::string mixed;
    } cases[] = {
        {"ABCD", "\x01", "@CBE"},
        {"abcdef", "\x01\x02", "``bfdd"},
        {"Qw7", "Qw7mZp", std::string(3, '\0')},  // zero bytes are kept; the length is the caller's
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        testservice::ChatMixKey(&text, c.key);
        EXPECT_EQ(text, c.mixed) << c.text;
    }
}

TEST(ChatServerCipher, MatchesAnIndependentStreamAndContinuesAcrossCalls)
{
    // The `s` suffix keeps all three bytes; a plain literal turned into a string would end at the
    // zero. The key setup must go by the length and not stop there either.
    const std::string key = "a\0b"s;
    testservice::ChatCipher cipher;
    cipher.Key(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
    chattest::Stream reference(key);

    std::string first = "NICK icefan\r\n";
    std::string second = "USER u 127.0.0.1 chat :name\r\n";
    std::string whole = first + second;
    cipher.Apply(reinterpret_cast<std::uint8_t*>(first.data()), first.size());
    cipher.Apply(reinterpret_cast<std::uint8_t*>(second.data()), second.size());
    // The reference runs over both lines at once while the cipher took them in two calls. They
    // agree only if the second call goes on at byte 13 of the key stream, where the first line
    // ended.
    reference.Apply(&whole);
    EXPECT_EQ(first + second, whole);
    // Rules out that the two agree because neither changed the text.
    EXPECT_NE(whole, "NICK icefan\r\nUSER u 127.0.0.1 chat :name\r\n");
}

TEST(ChatServerRegistration, WelcomesAndRefusesTakenAndBadNicks)
{
    Served served("127.0.8.1");
    ASSERT_TRUE(served.started) << served.error;

    Client first;
    ASSERT_TRUE(first.Connect("127.0.8.1"));
    // A JOIN before registration is refused, but the link stays open: the same client registers on
    // it next.
    first.Send("JOIN #early");
    EXPECT_EQ(Words(first.Await("451")).size(), 3u);
    const std::string welcome = first.Register("icefan");
    ASSERT_EQ(Words(welcome).size(), 3u) << welcome;
    EXPECT_EQ(Word(welcome, 1), "icefan");

    // 63 characters is the longest nick accepted; the case with one more gets 432. The 433 cases
    // show that a taken nick is recognised in other capitals, and depend on `first` staying
    // connected through the loop.
    const std::string nick63(63, 'n');
    const struct {
        std::string nick;
        const char* numeric;
    } cases[] = {
        {"icefan", "433"},     {"ICEFAN", "433"},  {"1icefan", "432"},
        {nick63 + "x", "432"}, {"ice.fan", "432"}, {"-ice", "432"},
    };
    for (const auto& c : cases) {
        // A new link for each case, so no nick is set when the refusal comes. That is why the
        // reply addresses the client as "*".
        Client second;
        ASSERT_TRUE(second.Connect("127.0.8.1"));
        second.Send("NICK " + c.nick);
        const std::vector<std::string> words = Words(second.Await(c.numeric));
        ASSERT_EQ(words.size(), 4u) << c.nick;
        EXPECT_EQ(words[1], "*");
        EXPECT_EQ(words[2], c.nick);
    }

    Client longNick;
    ASSERT_TRUE(longNick.Connect("127.0.8.1"));
    longNick.Send("NICK " + nick63);
    longNick.Send("NICK " + nick63 + "x");  // refused, the first one stays
    longNick.Send("USER u 127.0.0.1 chat :long");
    // The welcome carries the nick the server kept, so this shows that the refused one did not
    // replace or shorten it.
    EXPECT_EQ(Word(longNick.Await("001"), 1), nick63);

    // A client without a user name of its own sends one field less.
    Client plain;
    ASSERT_TRUE(plain.Connect("127.0.8.1"));
    plain.Send("NICK plain");
    // The two spaces mark an empty user name, and the welcome must come all the same.
    plain.Send("USER  127.0.0.1 chat :no user name");
    EXPECT_FALSE(plain.Await("001").empty());
}

TEST(ChatServerRegistration, TellsTheClientItsAddressInOneParameter)
{
    Served served("127.0.8.2");
    ASSERT_TRUE(served.started) << served.error;
    Client c;
    ASSERT_TRUE(c.Connect("127.0.8.2"));
    c.Send("USRIP");
    const std::vector<std::string> words = Words(c.Await("302"));
    // Just two words: the reply has no nick before the address, and a client that looks for the
    // address in the first parameter finds it there.
    ASSERT_EQ(words.size(), 2u);
    // The client's own end of the link, as its socket reports it, is what the server must see as
    // the peer.
    EXPECT_EQ(words[1], "=+@" + c.OwnAddress());
}

TEST(ChatServerCipher, CryptCiphersBothWaysFromTheNextByte)
{
    Served served("127.0.8.3");
    ASSERT_TRUE(served.started) << served.error;
    Client c;
    ASSERT_TRUE(c.Connect("127.0.8.3"));
    const std::vector<std::string> words = Words(c.StartCipher());
    ASSERT_EQ(words.size(), 4u);
    EXPECT_EQ(words[1], "*");
    // Each direction is keyed from its own challenge mixed with the shared key. Equal challenges
    // would give both directions the same key stream.
    EXPECT_NE(words[2], words[3]);
    c.Send("USRIP");
    // One exchange tests both directions: the server has to decipher the request, and the client
    // the answer.
    EXPECT_EQ(Word(c.Await("302"), 1), "=+@" + c.OwnAddress());
    EXPECT_FALSE(c.Register("icefan").empty());
    c.Send("JOIN #lobby");
    EXPECT_FALSE(c.Await("366").empty());
}

TEST(ChatServerCipher, TheCryptLineMayEndWithACarriageReturnWhoseLineFeedComesLater)
{
    Served served("127.0.8.4");
    ASSERT_TRUE(served.started) << served.error;
    Client c;
    ASSERT_TRUE(c.Connect("127.0.8.4"));
    // Ended by a lone carriage return, the line must be answered at once; the server cannot wait
    // for a line feed that has not been sent.
    ASSERT_EQ(Words(c.StartCipher("Qw7mZp", "\r")).size(), 4u);
    // The line feed belongs to the clear CRYPT line, so it is sent with the cipher off and `out`
    // does not move. The server has to drop it without using up a key byte; otherwise its stream
    // would be one ahead and USRIP would come out as noise.
    c.secure = false;
    c.SendRaw("\n");  // the clear end of the CRYPT line
    c.secure = true;
    c.Send("USRIP");
    EXPECT_FALSE(c.Await("302").empty());
}

TEST(ChatServerCipher, AFirstCipheredByteThatLooksLikeALineFeedIsKept)
{
    Served served("127.0.8.11");
    ASSERT_TRUE(served.started) << served.error;
    Client c;
    ASSERT_TRUE(c.Connect("127.0.8.11"));
    ASSERT_EQ(Words(c.StartCipher()).size(), 4u);
    // A one-byte line whose ciphered form is a line feed, right after the
    // CRYPT line's own (whole) CR LF.
    c.Send(std::string(1, static_cast<char>('\n' ^ c.NextKeyByte())));
    // `Send` ciphered the byte above back into a plain 0x0A on the wire, since XOR with the same
    // key byte twice cancels out. Had the server dropped it as the tail of the CRYPT line, its
    // stream would lag by one byte and this request would not be understood.
    c.Send("USRIP");
    EXPECT_FALSE(c.Await("302").empty());
}

TEST(ChatServerCipher, TheKeyIsASettingOfTheService)
{
    char dir[] = "/tmp/chatsrv_keyXXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    // The line feed is not part of the key: the client below uses "Zx81" without it. The unnamed
    // stream is closed by the end of the statement, before the server starts.
    std::ofstream(std::string(dir) + "/secret_key") << "Zx81\n";
    {
        // Each server lives in a block of its own and is stopped at the block's end, which frees
        // the address for the next one.
        Served fromFile("127.0.8.5", {}, 90000, dir);
        ASSERT_TRUE(fromFile.started) << fromFile.error;
        EXPECT_TRUE(heardThroughCipher("127.0.8.5", "Zx81"));
        EXPECT_FALSE(heardThroughCipher("127.0.8.5", "Qw7mZp"));
    }
    {
        Served fromArgument("127.0.8.5", {}, 90000, dir, "Other1");  // the argument wins over the file
        ASSERT_TRUE(fromArgument.started) << fromArgument.error;
        EXPECT_TRUE(heardThroughCipher("127.0.8.5", "Other1"));
        EXPECT_FALSE(heardThroughCipher("127.0.8.5", "Zx81"));
    }
    {
        // With neither a key argument nor a folder that exists, the built-in key applies.
        Served byDefault("127.0.8.5");
        ASSERT_TRUE(byDefault.started) << byDefault.error;
        EXPECT_TRUE(heardThroughCipher("127.0.8.5", "Qw7mZp"));
    }
    std::remove((std::string(dir) + "/secret_key").c_str());
    ::rmdir(dir);
    testservice::Options none;
    none.dir = "/nonexistent";
    EXPECT_EQ(testservice::SecretKey(none), "Qw7mZp");
}

// Lets the server take every line sent so far before another client acts.
void sync(Client& c)
{
    // The server handles one client's lines in order, so a PONG means that the earlier ones have
    // taken effect. Between two clients no such order holds, hence the need before another one
    // depends on the change.
    c.Send("PING :sync");
    ASSERT_FALSE(c.Await("PONG").empty());
}

// A running server with "icefan" and "puck" registered and both in #lobby. `op` joined first and
// so is the channel's operator, while `guest` has no rights there; most refusals in these tests
// rest on that difference.
class ChatServerRoom : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test runs in a process of its own beside the others: each
        // gets an address of its own.
        static const char* const kTests[] = {"JoiningGivesNamesWithTheFounderAsOperator",
                                             "TopicsAndModesWithTheirEchoes",
                                             "PasswordsInvitationsBansAndLimitsGuardTheDoor",
                                             "MessagesReachEveryoneButTheSender",
                                             "NickChangesKicksAndQuitsAreHeard",
                                             "ListShowsChannelsByFilterAndHidesSecretOnes",
                                             "KeysAreStoredQueriedAndBroadcast"};
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        int index = 0;
        while (index < 7 && name != kTests[index]) {
            ++index;
        }
        kAddress = "127.0.8." + std::to_string(20 + index);
        served = std::make_unique<Served>(kAddress);
        ASSERT_TRUE(served->started) << served->error;
        for (auto& [client, nick] : {std::pair<Client*, const char*>{&op, "icefan"}, {&guest, "puck"}}) {
            ASSERT_TRUE(client->Connect(kAddress));
            ASSERT_FALSE(client->Register(nick).empty());
        }
        op.Send("JOIN #lobby");
        // Waiting for the end of the names before the guest joins makes certain that `op` founds
        // the channel.
        ASSERT_FALSE(op.Await("366").empty());
        guest.Send("JOIN #lobby");
        ASSERT_FALSE(guest.Await("366").empty());
        // `op` has read past its own JOIN on the way to the 366, so this one is the guest's.
        // Taking it here keeps it from being mistaken for a later arrival.
        ASSERT_FALSE(op.Await("JOIN").empty());
    }

    std::string kAddress;
    std::unique_ptr<Served> served;
    // Declared after `served`, so both clients are destroyed first and close their links while the
    // server still runs.
    Client op;
    Client guest;
};

TEST_F(ChatServerRoom, JoiningGivesNamesWithTheFounderAsOperator)
{
    Client third;
    ASSERT_TRUE(third.Connect(kAddress));
    ASSERT_FALSE(third.Register("goalie").empty());
    // Other capitals, same channel: the names below come back under "#lobby" with the two earlier
    // members.
    third.Send("JOIN #LOBBY");
    EXPECT_NE(third.Await("JOIN").find(":goalie!u@"), std::string::npos);
    const std::vector<std::string> names = Words(third.Await("353"));
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[1], "goalie");
    EXPECT_EQ(names[2], "=");
    EXPECT_EQ(names[3], "#lobby");
    // Members stand in the order they joined, and the @ marks the operator.
    EXPECT_EQ(names[4], "@icefan puck goalie");
    const std::vector<std::string> end = Words(third.Await("366"));
    ASSERT_EQ(end.size(), 4u);
    EXPECT_EQ(end[2], "#lobby");

    third.Send("NAMES #lobby");
    EXPECT_EQ(Word(third.Await("353"), 4), "@icefan puck goalie");
    third.Send("WHO #lobby");
    const std::vector<std::string> who = Words(third.Await("352"));
    ASSERT_EQ(who.size(), 9u);  // the numeric and the eight parameters a client reads
    EXPECT_EQ(who[2], "#lobby");
    EXPECT_EQ(who[6], "icefan");
    // The @ after the H marks the operator here as well.
    EXPECT_EQ(who[7], "H@");

    third.Send("JOIN bad");
    EXPECT_EQ(Word(third.Await("403"), 2), "bad");
    // The # counts towards the length: 257 characters are refused, and the 256 of the next name
    // are accepted.
    third.Send("JOIN #" + std::string(256, 'x'));
    EXPECT_EQ(Word(third.Await("476"), 2).size(), 257u);
    third.Send("JOIN #" + std::string(255, 'y'));
    EXPECT_EQ(Word(third.Await("366"), 2).size(), 256u);
    // Leaving this channel gives its place back. #lobby and the 19 rooms then make 20, the most
    // one client may be in, and the next JOIN is refused. Without the PART the refusal would
    // already name #room18.
    third.Send("PART #" + std::string(255, 'y'));
    for (int i = 0; i < 19; ++i) {
        third.Send("JOIN #room" + std::to_string(i));
    }
    third.Send("JOIN #onetoomany");
    EXPECT_EQ(Word(third.Await("405"), 2), "#onetoomany");
}

TEST_F(ChatServerRoom, TopicsAndModesWithTheirEchoes)
{
    op.Send("TOPIC #lobby :Friday night hockey");
    EXPECT_EQ(Last(guest.Await("TOPIC")), "Friday night hockey");
    // The sender hears its own change too, unlike with messages.
    EXPECT_EQ(Last(op.Await("TOPIC")), "Friday night hockey");
    // Refused because the channel has +t, one of the two modes a new channel starts with, as the
    // 324 below shows.
    guest.Send("TOPIC #lobby :mine now");
    EXPECT_EQ(Word(guest.Await("482"), 2), "#lobby");
    guest.Send("TOPIC #lobby");
    EXPECT_EQ(Last(guest.Await("332")), "Friday night hockey");

    op.Send("MODE #lobby");
    std::vector<std::string> mode = Words(op.Await("324"));
    ASSERT_EQ(mode.size(), 4u);
    EXPECT_EQ(mode[3], "+nt");

    // One line both sets and clears. The 8 belongs to `l`, as `m` and `t` take no parameter.
    // Starting from n and t, this leaves m, n and l.
    op.Send("MODE #lobby +ml-t 8");
    const std::string echo = guest.Await("MODE");
    EXPECT_NE(echo.find(":icefan!u@"), std::string::npos);
    EXPECT_NE(echo.find(" MODE #lobby +ml-t 8"), std::string::npos) << echo;
    guest.Send("MODE #lobby");
    mode = Words(guest.Await("324"));
    ASSERT_EQ(mode.size(), 5u);
    // The letters come in the server's own order, not in the order they were set, with the limit
    // after them.
    EXPECT_EQ(mode[3], "+mnl");
    EXPECT_EQ(mode[4], "8");

    guest.Send("MODE #lobby +i");
    EXPECT_FALSE(guest.Await("482").empty());
    op.Send("MODE #lobby +v puck");
    EXPECT_NE(guest.Await("MODE").find("+v puck"), std::string::npos);
    // An unknown mode letter is named in the refusal; below, a known letter with an absent member
    // names the nick instead.
    op.Send("MODE #lobby +q");
    EXPECT_EQ(Word(op.Await("472"), 2), "q");
    op.Send("MODE #lobby +o nobody");
    EXPECT_EQ(Word(op.Await("441"), 2), "nobody");
}

TEST_F(ChatServerRoom, PasswordsInvitationsBansAndLimitsGuardTheDoor)
{
    op.Send("MODE #lobby +k sesame");
    ASSERT_NE(op.Await("MODE").find("+k sesame"), std::string::npos);
    Client late;
    ASSERT_TRUE(late.Connect(kAddress));
    ASSERT_FALSE(late.Register("late").empty());
    late.Send("JOIN #lobby wrong");
    EXPECT_EQ(Word(late.Await("475"), 2), "#lobby");
    late.Send("MODE #lobby");
    // The password's place is filled with "*" for a client that has not joined.
    EXPECT_EQ(Last(late.Await("324")), "*");  // the password only for those inside
    late.Send("JOIN #lobby sesame");
    EXPECT_FALSE(late.Await("366").empty());
    late.Send("PART #lobby :later");
    EXPECT_NE(op.Await("PART").find("PART #lobby :later"), std::string::npos);

    // `-k` consumes the word "sesame", and `+i` takes none.
    op.Send("MODE #lobby -k+i sesame");
    // The JOIN comes over another link, and without this wait it could reach the server before the
    // mode change.
    sync(op);
    late.Send("JOIN #lobby");
    EXPECT_FALSE(late.Await("473").empty());
    op.Send("INVITE late #lobby");
    EXPECT_EQ(Word(op.Await("341"), 2), "late");
    const std::vector<std::string> invite = Words(late.Await("INVITE"));
    ASSERT_EQ(invite.size(), 3u);
    EXPECT_EQ(invite[2], "#lobby");
    // The invitation lets the client past +i, which had just turned it away.
    late.Send("JOIN #lobby");
    EXPECT_FALSE(late.Await("366").empty());
    late.Send("PART #lobby");

    // Lifting +i first leaves the ban as the one thing that can refuse the next JOIN. The mask
    // names the nick and accepts any user and host.
    op.Send("MODE #lobby -i+b late!*@*");
    sync(op);
    late.Send("JOIN #lobby");
    EXPECT_FALSE(late.Await("474").empty());
    // Parameters go to the letters in turn: the mask to `-b`, the 2 to `+l`. `op` and `guest`
    // already fill the two places, so the next JOIN exceeds the limit.
    op.Send("MODE #lobby -b+l late!*@* 2");
    sync(op);
    late.Send("JOIN #lobby");
    EXPECT_FALSE(late.Await("471").empty());
}

TEST_F(ChatServerRoom, MessagesReachEveryoneButTheSender)
{
    // Written as two literals because A and C are hex digits: in one piece, the escape would run
    // on into "ACTION" and swallow its first two letters.
    const std::string action = "\x01" "ACTION shoots\x01";
    const struct {
        const char* command;
        std::string text;
    } cases[] = {{"PRIVMSG", "hello from the ice"}, {"PRIVMSG", action}, {"NOTICE", "a notice"},
                 {"UTM", "GML/1 2"},                {"ATM", "NFO/ready"}};
    for (const auto& c : cases) {
        // Each command goes once to the channel and once straight to a nick, and the text must
        // arrive unchanged both times, control bytes included.
        op.Send(std::string(c.command) + " #lobby :" + c.text);
        const std::string line = guest.Await(c.command);
        EXPECT_NE(line.find(":icefan!u@"), std::string::npos) << c.command;
        const std::vector<std::string> words = Words(line);
        ASSERT_EQ(words.size(), 3u) << line;
        EXPECT_EQ(words[1], "#lobby");
        EXPECT_EQ(words[2], c.text);

        guest.Send(std::string(c.command) + " icefan :" + c.text);
        const std::vector<std::string> direct = Words(op.Await(c.command));
        ASSERT_EQ(direct.size(), 3u);
        EXPECT_EQ(direct[1], "icefan");
        EXPECT_EQ(direct[2], c.text);
    }
    // `Drain` does not record its lines in `seen`, so they are added by hand; the search then
    // covers everything `op` has read. The guest wrote to the channel with none of these commands,
    // so a hit could only be an echo of the operator's own line.
    for (const std::string& line : op.Drain()) {
        op.seen.push_back(line);
    }
    EXPECT_FALSE(chattest::AnyLineHas(op.seen, "PRIVMSG #lobby"));

    guest.Send("PRIVMSG nobody :anyone?");
    EXPECT_EQ(Word(guest.Await("401"), 2), "nobody");
    guest.Send("PRIVMSG #lobby");
    EXPECT_FALSE(guest.Await("412").empty());
    Client outsider;
    ASSERT_TRUE(outsider.Connect(kAddress));
    ASSERT_FALSE(outsider.Register("outsider").empty());
    // Refused as coming from outside the channel. The guest's 404 further down has another cause:
    // it is inside, but +m silences a member who has no voice.
    outsider.Send("PRIVMSG #lobby :from outside");
    EXPECT_FALSE(outsider.Await("404").empty());
    op.Send("MODE #lobby +m");
    sync(op);
    guest.Send("PRIVMSG #lobby :muted");
    EXPECT_FALSE(guest.Await("404").empty());
}

TEST_F(ChatServerRoom, NickChangesKicksAndQuitsAreHeard)
{
    // Others hear the change under the old nick, with the new one as the parameter. The client
    // that changed hears it as well.
    guest.Send("NICK winger");
    EXPECT_NE(op.Await("NICK").find(":puck!u@"), std::string::npos);
    EXPECT_EQ(Word(guest.Await("NICK"), 1), "winger");
    // Still taken by `op`, so the guest stays "winger", the name the kick below uses.
    guest.Send("NICK icefan");
    EXPECT_FALSE(guest.Await("433").empty());

    guest.Send("KICK #lobby icefan :no");
    EXPECT_FALSE(guest.Await("482").empty());
    op.Send("KICK #lobby winger :offside");
    // The kicked client is told too: the words are the command, the channel, the nick and the
    // reason.
    const std::vector<std::string> kick = Words(guest.Await("KICK"));
    ASSERT_EQ(kick.size(), 4u);
    EXPECT_EQ(kick[2], "winger");
    EXPECT_EQ(kick[3], "offside");
    // The refusal shows that the kick really removed the member and did not merely announce it.
    guest.Send("PRIVMSG #lobby :still here?");
    EXPECT_FALSE(guest.Await("404").empty());

    // A kick does not keep the client out; it may join again at once.
    guest.Send("JOIN #lobby");
    ASSERT_FALSE(guest.Await("366").empty());
    guest.Send("QUIT :bye");
    // The client that quits gets its reason back in an ERROR line before the link closes, while
    // the channel hears a QUIT.
    EXPECT_NE(guest.Await("ERROR").find("bye"), std::string::npos);
    EXPECT_TRUE(guest.Closed());
    const std::vector<std::string> quit = Words(op.Await("QUIT"));
    ASSERT_EQ(quit.size(), 2u);
    EXPECT_EQ(quit[1], "bye");
}

TEST_F(ChatServerRoom, ListShowsChannelsByFilterAndHidesSecretOnes)
{
    op.Send("TOPIC #lobby :main room");
    op.Send("JOIN #hidden");
    op.Send("JOIN #lobby2");
    op.Send("MODE #hidden +s");
    // Waits for the echo of the last request, so that all three channels and the +s are in place
    // before the guest asks from its own link.
    ASSERT_FALSE(op.Await("MODE").empty());
    guest.Send("LIST #lob*");
    EXPECT_FALSE(guest.Await("321").empty());
    std::vector<std::vector<std::string>> rows;
    // The first row gets the usual wait, and later ones 300 ms. The `Await` that finds no further
    // row reads past the 323 and leaves it in `seen`, where it is checked below.
    for (std::string line = guest.Await("322"); !line.empty(); line = guest.Await("322", 300)) {
        rows.push_back(Words(line));
    }
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][2], "#lobby");
    // The number of members, here `op` and `guest`.
    EXPECT_EQ(rows[0][3], "2");
    EXPECT_EQ(rows[0][4], "main room");
    EXPECT_EQ(rows[1][2], "#lobby2");
    EXPECT_TRUE(chattest::AnyLineHas(guest.seen, " 323 puck :"));
    guest.Send("LIST");
    std::vector<std::string> all;
    for (std::string line = guest.Await("322"); !line.empty(); line = guest.Await("322", 300)) {
        all.push_back(Word(line, 2));
    }
    // Without a filter #hidden would match too. It is missing because it is secret and the guest
    // is not in it.
    EXPECT_EQ(all, (std::vector<std::string>{"#lobby", "#lobby2"}));
}

TEST_F(ChatServerRoom, KeysAreStoredQueriedAndBroadcast)
{
    // Names and values alternate: rank is 7 and flag is ca.
    op.Send("SETKEY :\\rank\\7\\flag\\ca");
    op.Send("GETKEY icefan 001 0 :\\rank\\missing\\flag\\username");
    std::vector<std::string> got = Words(op.Await("700"));
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[2], "icefan");
    EXPECT_EQ(got[3], "001");
    EXPECT_EQ(got[4], "\\7\\\\ca\\u");
    EXPECT_EQ(Word(op.Await("701"), 3), "001");

    // Asked of a channel, the query gets one 700 for each member in the order they joined, then a
    // 701 naming the channel. The guest never set a rank, so its reply is a single backslash.
    guest.Send("GETKEY #lobby 002 0 :\\rank");
    got = Words(guest.Await("700"));
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[2], "icefan");
    EXPECT_EQ(got[4], "\\7");
    got = Words(guest.Await("700"));
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[2], "puck");
    EXPECT_EQ(got[4], "\\");
    EXPECT_EQ(Word(guest.Await("701"), 2), "#lobby");
    guest.Send("GETKEY #nowhere 003 0 :\\rank");
    EXPECT_EQ(Word(guest.Await("403"), 2), "#nowhere");
    guest.Send("GETKEY ghost 004 0 :\\rank");
    EXPECT_EQ(Word(guest.Await("701"), 2), "ghost");  // ends at once, no values

    guest.Send("SETCKEY #lobby puck :\\b_ready\\1\\team\\red");
    // The member who set the keys is told as well as the others.
    for (Client* listener : {&op, &guest}) {
        const std::vector<std::string> bcast = Words(listener->Await("702"));
        ASSERT_EQ(bcast.size(), 6u);
        EXPECT_EQ(bcast[2], "#lobby");
        EXPECT_EQ(bcast[3], "puck");
        EXPECT_EQ(bcast[4], "BCAST");
        EXPECT_EQ(bcast[5], "\\b_ready\\1");  // only the broadcast keys are told
    }
    // A member may set its own keys in the channel, but another member's need an operator.
    guest.Send("SETCKEY #lobby icefan :\\team\\blue");
    EXPECT_FALSE(guest.Await("482").empty());

    // The * asks for every member. A plain name such as team yields its value alone, while the
    // pattern b_* yields names with their values, since the asker cannot know which keys it
    // matched. For the guest this gives \red\b_ready\1.
    op.Send("GETCKEY #lobby * 005 0 :\\team\\b_*");
    got = Words(op.Await("702"));
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[3], "icefan");
    // The operator has no team and no key beginning with b_, so the first name leaves an empty
    // place and the pattern adds nothing.
    EXPECT_EQ(got[5], "\\");
    got = Words(op.Await("702"));
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[3], "puck");
    EXPECT_EQ(got[4], "005");
    EXPECT_EQ(got[5], "\\red\\b_ready\\1");
    EXPECT_EQ(Word(op.Await("703"), 3), "005");

    guest.Send("SETCHANKEY #lobby :\\b_map\\rink");
    EXPECT_FALSE(guest.Await("482").empty());
    op.Send("SETCHANKEY #lobby :\\b_map\\rink\\rules\\nhl");
    const std::vector<std::string> chan = Words(guest.Await("704"));
    ASSERT_EQ(chan.size(), 5u);
    EXPECT_EQ(chan[3], "BCAST");
    // `rules` was set by the same line but is not announced, as its name does not begin with b_.
    // It can still be asked for, as the query below does.
    EXPECT_EQ(chan[4], "\\b_map\\rink");
    op.Send("SETGROUP #lobby pros");
    sync(op);
    // The name given by SETGROUP is read back as if it were a channel key called group, mixed
    // freely with plain names and a pattern.
    guest.Send("GETCHANKEY #lobby 006 0 :\\rules\\group\\b_*");
    got = Words(guest.Await("704"));
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[3], "006");
    EXPECT_EQ(got[4], "\\nhl\\pros\\b_map\\rink");
    guest.Send("GETCHANKEY #lobby 007 0 :\\b_*");
    EXPECT_EQ(Word(guest.Await("704"), 4), "\\b_map\\rink");
}

TEST(ChatServerLink, PingsAreAnsweredAndSilentClientsPingedThenDropped)
{
    // A ping interval of 150 ms instead of the usual 90 seconds lets the whole timeout run within
    // the test.
    Served served("127.0.8.7", {}, 150);
    ASSERT_TRUE(served.started) << served.error;
    Client c;
    ASSERT_TRUE(c.Connect("127.0.8.7"));
    ASSERT_FALSE(c.Register("icefan").empty());
    c.Send("PING :token 42");
    const std::vector<std::string> pong = Words(c.Await("PONG"));
    ASSERT_EQ(pong.size(), 3u);
    // The text after the colon comes back whole, space included.
    EXPECT_EQ(pong[2], "token 42");
    // `Await` merely reads, so this PING stays unanswered. That silence is what brings on the
    // timeout checked next.
    EXPECT_FALSE(c.Await("PING", 1000).empty());
    EXPECT_NE(c.Await("ERROR", 1000).find("Ping timeout"), std::string::npos);
    EXPECT_TRUE(c.Closed());
}

TEST(ChatServerLink, BadClientsAreBoundedAndOthersServedOn)
{
    Served served("127.0.8.8");
    ASSERT_TRUE(served.started) << served.error;
    Client watcher;
    ASSERT_TRUE(watcher.Connect("127.0.8.8"));
    ASSERT_FALSE(watcher.Register("watcher").empty());
    watcher.Send("JOIN #lobby");
    ASSERT_FALSE(watcher.Await("366").empty());

    Client flooder;
    ASSERT_TRUE(flooder.Connect("127.0.8.8"));
    // 20000 bytes without a line end: the server must give up on the line instead of storing bytes
    // without limit.
    flooder.SendRaw(std::string(20000, 'A'));
    EXPECT_NE(flooder.Await("ERROR").find("Line too long"), std::string::npos);
    EXPECT_TRUE(flooder.Closed());

    Client garbage;
    ASSERT_TRUE(garbage.Connect("127.0.8.8"));
    const char junk[] = "\0\xff\x01 :\r\n::\r\n   \r\nPRIVMSG\r\nNICK\r\nMODE\r\n\n\r";
    // `sizeof junk - 1` keeps the zero byte at the front, where a conversion from the bare array
    // would stop, and leaves off the literal's own terminator.
    garbage.SendRaw(std::string(junk, sizeof junk - 1));
    garbage.SendRaw("PRIVMSG #lobby :x\0\r\nJOIN #lobby\r\n"s);
    // Of all the junk, what comes back is a plain "not registered" refusal, and the client can
    // still register on the same link.
    EXPECT_FALSE(garbage.Await("451").empty());
    ASSERT_FALSE(garbage.Register("garbage").empty());
    garbage.Send("JOIN #lobby");
    ASSERT_FALSE(watcher.Await("JOIN").empty());
    // A line without an end, followed by a shutdown of the link. The channel must hear a QUIT with
    // the server's own reason, since the client sent none.
    garbage.SendRaw("PRIVMSG #lobby :half a li");
    ::shutdown(garbage.fd, SHUT_RDWR);
    const std::vector<std::string> quit = Words(watcher.Await("QUIT"));
    ASSERT_EQ(quit.size(), 2u);
    EXPECT_EQ(quit[1], "Connection closed");

    watcher.Send("FROBNICATE now");
    EXPECT_EQ(Word(watcher.Await("421"), 2), "FROBNICATE");
    // A client may write to its own nick, so a single client is enough to show that messages are
    // still delivered.
    watcher.Send("PRIVMSG watcher :still served");
    EXPECT_EQ(Last(watcher.Await("PRIVMSG")), "still served");

    // Stopping must not wait for clients to leave: the watcher is still connected, and the loop
    // has to end within a second.
    const auto before = std::chrono::steady_clock::now();
    served.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    EXPECT_TRUE(watcher.Closed());
}

}  // namespace

namespace {

// Lines made of the server's own words and random bytes, from three clients
// (one of them ciphered), must leave it serving everyone.
TEST(ChatServerLink, ServesOnAfterRandomLines)
{
    Served served("127.0.8.9");
    ASSERT_TRUE(served.started) << served.error;
    Client clients[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(clients[i].Connect("127.0.8.9"));
        // One of the three is ciphered, so the random lines pass through the cipher as well, and a
        // stream that slipped would show in that client's last PING.
        if (i == 0) {
            ASSERT_EQ(Words(clients[i].StartCipher()).size(), 4u);
        }
        ASSERT_FALSE(clients[i].Register("p" + std::to_string(i)).empty());
        clients[i].Send("JOIN #a");
    }
    static const char* const kWords[] = {"PRIVMSG", "NOTICE", "UTM", "ATM", "JOIN", "PART", "TOPIC", "MODE",
                                         "NAMES", "LIST", "KICK", "INVITE", "WHO", "GETKEY", "SETKEY", "GETCKEY",
                                         "SETCKEY", "GETCHANKEY", "SETCHANKEY", "SETGROUP", "NICK", "USER",
                                         "CRYPT", "USRIP", "PING", "PONG", "#a", "#b", "p0", "p1", "p2", "*",
                                         "+o", "-o", "+kl", "-l+k", "+b", "b_*", "\\b_x\\1", "\\k\\v", ":", "::",
                                         "0", "999", "BCAST", "des", "1"};
    // A fixed seed gives the same numbers in each run, so a failure can be repeated.
    std::mt19937 random(88);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int n = 0; n < 1500; ++n) {
        std::string line;
        // One to six parts, about a fifth of them random bytes, zero to eleven at a time, and the
        // rest taken from the list. Now and then two spaces stand between parts, to test the
        // splitting of words.
        const int parts = 1 + pick(6);
        for (int p = 0; p < parts; ++p) {
            if (p > 0) {
                line += pick(8) == 0 ? "  " : " ";
            }
            if (pick(5) == 0) {
                for (int b = pick(12); b > 0; --b) {
                    const char byte = static_cast<char>(pick(256));
                    // Line ends are replaced so that each string stays one line. Otherwise a piece
                    // after the break could be a NICK that the check on the line's beginning would
                    // miss.
                    line += byte == '\r' || byte == '\n' ? 'x' : byte;
                }
            } else {
                line += kWords[pick(static_cast<int>(sizeof kWords / sizeof kWords[0]))];
            }
        }
        if (line.rfind("NICK", 0) == 0 || line.rfind("QUIT", 0) == 0) {
            continue;  // the clients keep their names and links to be asked at the end
        }
        clients[pick(3)].Send(line);
    }
    for (Client& c : clients) {
        c.Send("PING :still there");
        std::string pong;
        do {
            // Random PINGs may have left other PONGs unread, so these are passed over until the
            // one with this text. An empty result means the wait ran out or the link closed, and
            // it ends the loop as well.
            pong = c.Await("PONG", 5000);
        } while (!pong.empty() && Last(pong) != "still there");
        EXPECT_FALSE(pong.empty()) << "closed " << c.closed << ", last " << (c.seen.empty() ? "" : c.seen.back());
    }
    Client fresh;
    ASSERT_TRUE(fresh.Connect("127.0.8.9"));
    ASSERT_FALSE(fresh.Register("fresh").empty());
    fresh.Send("JOIN #fresh");
    // A newcomer who founds a channel shows that the server still takes connections and hands out
    // operator rights after the noise.
    EXPECT_EQ(Last(fresh.Await("353")), "@fresh");
}

}  // namespace

namespace {

TEST(ChatServerLink, AFloodingClientThatNeverReadsIsDroppedWhileOthersAreServed)
{
    // The server must bound what it holds for a client that does not read, by dropping it, and
    // must answer the other client meanwhile.
    Served served("127.0.8.10");
    ASSERT_TRUE(served.started) << served.error;
    Client watcher;
    Client flooder;
    ASSERT_TRUE(watcher.Connect("127.0.8.10"));
    ASSERT_FALSE(watcher.Register("watcher").empty());
    ASSERT_TRUE(flooder.Connect("127.0.8.10"));
    ASSERT_FALSE(flooder.Register("flooder").empty());

    // Messages to itself, never read: what the server owes it only grows.
    std::atomic<bool> refused{false};
    // Works on the flooder's socket directly, while the main thread uses the watcher alone, so the
    // two threads share no `Client`. What they do share is `refused`, which is atomic.
    std::thread flood([&] {
        const std::string line = "PRIVMSG flooder :" + std::string(4000, 'f') + "\r\n";
        // Bounds the loop at eight seconds. If the server kept accepting lines all that time,
        // `refused` would stay false and the test would fail instead of running on.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        while (std::chrono::steady_clock::now() < until) {
            // Once the server has dropped the link, `send` fails here. `MSG_NOSIGNAL` turns that
            // into a return value; without it the signal for a broken pipe would end the test
            // program.
            if (::send(flooder.fd, line.data(), line.size(), MSG_NOSIGNAL) <= 0) {
                refused.store(true);
                return;
            }
        }
    });
    watcher.Send("PING :during the flood");
    EXPECT_EQ(Last(watcher.Await("PONG")), "during the flood");
    // Joined before `refused` is read, so the flag is final, and before the flooder's socket can
    // be closed.
    flood.join();
    EXPECT_TRUE(refused.load());
    // The same watcher is asked again, to show that dropping the flooder left the other link
    // untouched.
    watcher.Send("PING :after the flood");
    EXPECT_EQ(Last(watcher.Await("PONG")), "after the flood");
}

}  // namespace
