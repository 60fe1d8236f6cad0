/*
 * Speaks the statistics protocol with each client and writes down what it reports. A connection
 * begins with a random challenge and stays in kChallenged until an "\auth\" message carries the
 * matching response; from then on it is kLinked and its game messages are recorded. Deliver cuts
 * the incoming bytes into messages and unscrambles them for OnMessage, while answers go out
 * through sendScrambled. StatsLinePairs reads back the snapshot lines that OnMessage records.
 */
#include "tools/testservice/StatsServer.h"

#include "host/net/OnlineServiceDefaults.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/md5/md5.h"
#include "tools/testservice/KeyValueServer.h"

namespace testservice {

namespace {

constexpr int kStatsPort = 29920;
enum Stage { kChallenged = 0, kLinked = 1 };

class StatsServer : public KeyValueServer {
public:
    StatsServer() : KeyValueServer(kStatsPort) {}
    const char* Name() const override { return "stats"; }

protected:
    // Each connection gets its own challenge, kept in the client because OnMessage later works out
    // the expected response from it. The silent mode still returns true, so the client stays
    // connected and waits.
    bool OnConnect(KeyValueClient& client) override
    {
        client.challenge = RandomText(10);
        client.stage = kChallenged;
        if (ServiceOptions().HasMode("stats-silent"))
            return true;
        return sendScrambled(client, "\\challenge\\" + client.challenge);
    }

    // Every message is scrambled and ends with a plain "\final\".
    void Deliver(KeyValueClient& client) override
    {
        // A read may end in the middle of a message or hold several, so this takes each complete
        // one and leaves the rest in `input` for the next call. The end mark is looked for before
        // unscrambling because it is sent plain; 7 is its length. The loop also stops once
        // OnMessage has refused the client and set `closing`.
        size_t end;
        while (!client.closing && (end = client.input.find("\\final\\")) != std::string::npos) {
            std::string message = client.input.substr(0, end);
            client.input.erase(0, end + 7);
            StatsServerScramble(message, onlinedefaults::kStatsLinkKey);
            OnMessage(client, message);
        }
    }

    void OnMessage(KeyValueClient& client, const std::string& message) override
    {
        if (client.stage == kChallenged) {
            std::string response, game;
            Value(message, "response", &response);
            Value(message, "gamename", &game);
            std::string expected = StatsServerExpectedResponse(client.challenge, onlinedefaults::kStatsMultiplier,
                                                               onlinedefaults::kSecretKey);
            // Anything but an "\auth\" message with the right response ends the connection at this
            // stage, so no game message is taken before the link.
            if (message.rfind("\\auth\\", 0) != 0 || response != expected) {
                Record("stats.log", "refused " + game);
                client.closing = true;
                return;
            }
            client.stage = kLinked;
            // The counter is raised before use, so the first link gets 7001 and the next 7002.
            client.sesskey = ++m_nextConnection;
            Record("stats.log", "linked " + game + " " + std::to_string(client.sesskey));
            if (ServiceOptions().HasMode("stats-no-sesskey"))
                sendScrambled(client, "\\linked\\1");
            else
                sendScrambled(client, "\\sesskey\\" + std::to_string(client.sesskey));
            return;
        }
        std::string sesskey, done, data;
        if (message.rfind("\\newgame\\", 0) == 0) {
            Value(message, "sesskey", &sesskey);
            Record("stats.log", "newgame " + sesskey);
            return;
        }
        if (message.rfind("\\updgame\\", 0) == 0) {
            Value(message, "sesskey", &sesskey);
            Value(message, "done", &done);
            // The snapshot is taken as all the text after "\gamedata\" (10 characters), not as a
            // single value, so it must be the last part of the message.
            size_t at = message.find("\\gamedata\\");
            if (at != std::string::npos)
                data = message.substr(at + 10);
            // Inside the snapshot \x01 stands for the backslash, so its own keys do not mix with
            // the message's. Turned back, "\x01score\x015" becomes "\score\5", and the line reads
            // "\sesskey\7001\done\1\score\5". Line breaks become spaces to keep one snapshot on
            // one line.
            for (char& c : data) {
                if (c == '\x01')
                    c = '\\';
                else if (c == '\n' || c == '\r')
                    c = ' ';
            }
            Record("stats", "\\sesskey\\" + sesskey + "\\done\\" + done + data);
        }
    }

private:
    // `text` is a copy, so scrambling it in place does not touch the caller's string. The end mark
    // is added afterwards because it must stay plain.
    bool sendScrambled(KeyValueClient& client, std::string text)
    {
        StatsServerScramble(text, onlinedefaults::kStatsLinkKey);
        return Send(client, text + "\\final\\");
    }

    int m_nextConnection = 7000;
};

}  // namespace

// XOR with the repeated key undoes itself, so the same call scrambles and unscrambles. The key
// starts afresh with every call, which is why it must be given exactly one message at a time. An
// empty key leaves the data alone and would otherwise make the remainder divide by zero.
void StatsServerScramble(std::string& data, const std::string& key)
{
    if (key.empty())
        return;
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(data[i] ^ key[i % key.size()]);
}

std::string StatsServerExpectedResponse(const std::string& challenge, uint32_t multiplier,
                                        const std::string& secretKey)
{
    // The sum wraps at 32 bits and each character counts as signed, so a byte of 0xFF adds -1.
    // With multiplier 3, "AB" gives 65 * 3 + 66 = 261. It is printed as a signed number, so
    // 0xFFFFFFFF becomes "-1" before the key is appended.
    uint32_t sum = 0;
    for (char c : challenge)
        sum = sum * multiplier + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    std::string text = std::to_string(static_cast<int32_t>(sum)) + secretKey;
    // Room for the 32 hex digits of an MD5 and the closing null that the returned string relies
    // on.
    char digest[33];
    MD5Digest(text.data(), text.size(), digest);
    return digest;
}

std::unique_ptr<Server> MakeStatsServer() { return std::make_unique<StatsServer>(); }

// The "\key\value" pairs of one line the server wrote.
std::map<std::string, std::string> StatsLinePairs(const std::string& line)
{
    std::map<std::string, std::string> pairs;
    size_t at = 0;
    // For "\a\1\b\2" the first round takes "a" and "1" and leaves `at` on the backslash before
    // "b", since the end of one value is the start of the next key. A key with no backslash after
    // it ends the reading, and a repeated key keeps its last value.
    while (at < line.size() && line[at] == '\\') {
        const size_t keyEnd = line.find('\\', at + 1);
        if (keyEnd == std::string::npos)
            break;
        size_t valueEnd = line.find('\\', keyEnd + 1);
        if (valueEnd == std::string::npos)
            valueEnd = line.size();
        pairs[line.substr(at + 1, keyEnd - at - 1)] = line.substr(keyEnd + 1, valueEnd - keyEnd - 1);
        at = valueEnd;
    }
    return pairs;
}

}  // namespace testservice
