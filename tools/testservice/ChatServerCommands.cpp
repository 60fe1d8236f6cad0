// What the chat server does with each line a client sends.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <random>
#include <utility>

#include "tools/testservice/ChatServerState.h"

namespace testservice {

namespace {

const char kServerName[] = "chat.krexpro";

// The command is stored in capitals, so the table in Run can compare it exactly. The parameters
// keep their case.
struct Message {
    std::string command;
    std::vector<std::string> params;
};

// Prefix (ignored from clients), command, middle words, trailing text.
Message parseLine(const std::string& line)
{
    // ":x privmsg #a,#b :hi all" gives the command PRIVMSG and the parameters "#a,#b" and "hi
    // all". Commas are left for the handlers to split.
    Message m;
    std::size_t i = 0;
    const std::size_t n = line.size();
    auto skipBlanks = [&] {
        while (i < n && line[i] == ' ') {
            ++i;
        }
    };
    // A line of blanks alone leaves the command empty, which Run ignores.
    skipBlanks();
    if (i < n && line[i] == ':') {
        while (i < n && line[i] != ' ') {
            ++i;
        }
    }
    skipBlanks();
    while (i < n && line[i] != ' ') {
        m.command += static_cast<char>(std::toupper(static_cast<unsigned char>(line[i++])));
    }
    for (;;) {
        skipBlanks();
        if (i >= n) {
            break;
        }
        // A colon at the start of a word makes the rest of the line one parameter, blanks
        // included. It may be empty, which is how TOPIC can clear a topic.
        if (line[i] == ':') {
            m.params.push_back(line.substr(i + 1));
            break;
        }
        const std::size_t start = i;
        while (i < n && line[i] != ' ') {
            ++i;
        }
        m.params.push_back(line.substr(start, i - start));
    }
    return m;
}

// Empty parts are dropped, so "a,,b" gives a and b, and a text of separators alone gives nothing.
// Talk relies on this when it reads the first character of a target.
std::vector<std::string> splitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty()) {
            parts.push_back(part);
        }
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

bool validNick(const std::string& nick)
{
    static const std::string kAllowed =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789[]\\`_^{|}-";
    if (nick.empty() || nick.size() > kChatMaxNick) {
        return false;
    }
    // The allowed set includes digits and the dash, so the first character needs this check of its
    // own.
    if (std::isdigit(static_cast<unsigned char>(nick[0])) || nick[0] == '-') {
        return false;
    }
    return nick.find_first_not_of(kAllowed) == std::string::npos;
}

// Refuses what would break a line apart again: blanks and control characters, the comma that
// separates names in a list and the colon that starts trailing text. A "#" alone is too short.
bool validChannel(const std::string& name)
{
    if (name.size() < 2 || name.size() > kChatMaxChannelName || name[0] != '#') {
        return false;
    }
    for (const char ch : name) {
        const unsigned char u = static_cast<unsigned char>(ch);
        if (u < 0x21 || ch == ',' || ch == ':') {
            return false;
        }
    }
    return true;
}

// Masks with "*" and "?", letter case ignored.
bool globMatch(const std::string& mask, const std::string& text)
{
    // Works without recursion by remembering the last star and the text position it was tried
    // from. With the mask "a*c" and the text "abcc", the star first covers "b" and the first c
    // matches, but text is left over, so the star is stretched to "bc" and the second c ends the
    // match.
    std::size_t m = 0;
    std::size_t t = 0;
    std::size_t star = std::string::npos;
    std::size_t resume = 0;
    auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    while (t < text.size()) {
        if (m < mask.size() && (mask[m] == '?' || same(mask[m], text[t]))) {
            ++m;
            ++t;
        } else if (m < mask.size() && mask[m] == '*') {
            star = m++;
            resume = t;
        } else if (star != std::string::npos) {
            // On a mismatch the last star takes one more character and matching starts again
            // behind it. Going back to an earlier star is not needed, as the last one can cover
            // anything that one could.
            m = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // Stars left at the end of the mask match nothing at all, so "ab*" fits "ab".
    while (m < mask.size() && mask[m] == '*') {
        ++m;
    }
    return m == mask.size();
}

std::string challenge()
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static thread_local std::mt19937 random{std::random_device{}()};
    // Both ends of the range are included. The array holds 62 characters and a terminator, so
    // sizeof is 63 and the highest index is 61.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    // Letters and digits alone, so that two challenges can stand as separate words in one reply.
    std::string text(16, ' ');
    for (char& ch : text) {
        ch = kLetters[pick(random)];
    }
    return text;
}

// "\a\b" names; empty names are skipped.
std::vector<std::string> keyNames(const std::string& text) { return splitAt(text, '\\'); }

// "\k\v\k\v" pairs; a key without a value gets an empty one.
std::vector<std::pair<std::string, std::string>> keyPairs(const std::string& text)
{
    // Fields are cut here rather than by splitAt because empty ones must keep their place:
    // "\a\\b\2" has to give a with an empty value and b with 2. With the empty field dropped, a
    // would be paired with b.
    std::vector<std::pair<std::string, std::string>> pairs;
    // Text that does not start with a backslash gives no pairs, so nothing is stored.
    if (text.empty() || text[0] != '\\') {
        return pairs;
    }
    std::vector<std::string> fields;
    std::size_t start = 1;
    for (;;) {
        const std::size_t end = text.find('\\', start);
        fields.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    // With an odd number of fields the last is a key alone: "\a\1\b" gives a with 1 and b with an
    // empty value, which storeKeys takes as a removal.
    for (std::size_t i = 0; i < fields.size(); i += 2) {
        pairs.emplace_back(fields[i], i + 1 < fields.size() ? fields[i + 1] : std::string());
    }
    return pairs;
}

// More than the two characters of the prefix are needed, so "b_" alone is an ordinary key.
bool isBroadcastKey(const std::string& key) { return key.size() > 2 && key.compare(0, 2, "b_") == 0; }

// Stores the pairs into `keys`; returns the broadcast ones stored, as "\k\v".
std::string storeKeys(ChatKeys* keys, const std::string& text)
{
    // Collects only pairs that were acted on, so listeners are not told of a key that was refused.
    // The removal of a broadcast key is passed on too, with an empty value.
    std::string broadcast;
    for (const auto& [key, value] : keyPairs(text)) {
        // "b_*" cannot be stored because keyValues reads that name as a request for the broadcast
        // keys. A pair that breaks a limit is skipped, and the pairs after it still count.
        if (key.empty() || key.size() > kChatMaxKeyName || value.size() > kChatMaxKeyValue || key == "b_*") {
            continue;
        }
        // An empty value removes the key. A full table still lets existing keys be changed, since
        // the count matters just for new ones.
        if (value.empty()) {
            keys->erase(key);
        } else if (keys->count(key) != 0 || keys->size() < kChatMaxKeys) {
            (*keys)[key] = value;
        } else {
            continue;
        }
        if (isBroadcastKey(key)) {
            broadcast += "\\" + key + "\\" + value;
        }
    }
    return broadcast;
}

// The values of the named keys in order, then, when "b_*" was among the names,
// every broadcast key with its value.
std::string keyValues(const std::vector<std::string>& names, const ChatKeys& keys,
                      const std::map<std::string, std::string>& extra)
{
    // Ordinary values are told apart by position alone, so each name adds a backslash even when
    // nothing is known for it. Asking for a and x where only a exists, with 1, gives "\1\".
    std::string values;
    bool allBroadcast = false;
    for (const std::string& name : names) {
        if (name == "b_*") {
            allBroadcast = true;
            continue;
        }
        auto it = keys.find(name);
        auto more = extra.find(name);
        values += "\\";
        // A stored key comes before a built-in fact of the same name, so a user who sets
        // "username" hides the one from USER.
        if (it != keys.end()) {
            values += it->second;
        } else if (more != extra.end()) {
            values += more->second;
        }
    }
    // Broadcast keys go out with their names, since the asker did not list them and could not
    // place them by order. They come last, wherever "b_*" stood in the request.
    if (allBroadcast) {
        for (const auto& [key, value] : keys) {
            if (isBroadcastKey(key)) {
                values += "\\" + key + "\\" + value;
            }
        }
    }
    return values;
}

std::string foreignCookie(const std::string& cookie)
{
    // Shifts the cookie by 500 within 1000, so it differs from the one sent: 007 becomes 507 and
    // 600 becomes 100. Text that is no number counts as 0 and gives 500.
    const int n = std::atoi(cookie.c_str());
    char text[8];
    std::snprintf(text, sizeof text, "%03d", (n + 500) % 1000);
    return text;
}

// Secret goes before private when a channel is both.
char namesKind(const ChatChannel& channel) { return channel.secret ? '@' : channel.isPrivate ? '*' : '='; }

// The parameters must follow in the order of their letters, so the limit comes before the
// password. A channel with n, t, a limit of 300 and a password shows as "+ntlk 300 *" to those who
// may not see the password.
std::string modeText(const ChatChannel& channel, bool withPassword)
{
    std::string text = "+";
    std::string params;
    if (channel.inviteOnly) text += 'i';
    if (channel.isPrivate) text += 'p';
    if (channel.secret) text += 's';
    if (channel.moderated) text += 'm';
    if (channel.noExternal) text += 'n';
    if (channel.opsTopic) text += 't';
    if (channel.limit > 0) {
        text += 'l';
        params += " " + std::to_string(channel.limit);
    }
    if (!channel.password.empty()) {
        text += 'k';
        params += " " + (withPassword ? channel.password : std::string("*"));
    }
    return text + params;
}

// Made anew for each line and gone after it, so nothing may be kept here between lines; what lasts
// belongs in the client or the state. It holds references, and both must outlive the call.
class Commands {
public:
    Commands(ChatServer::State& s, ChatClient& c) : s(s), c(c) {}

    void Run(const Message& m);

private:
    ChatServer::State& s;
    ChatClient& c;

    void numeric(const char* number, const std::string& rest) { s.Numeric(c, number, rest); }
    // The reply that ends a request; the unfinished mode never sends it.
    void closingNumeric(const char* number, const std::string& rest)
    {
        if (!s.unfinished) {
            numeric(number, rest);
        }
    }
    // A null except sends to every member, the acting client included, which is how that client
    // learns that its JOIN, PART or MODE took effect. Talk passes the sender, so that its own text
    // does not come back.
    void toChannel(ChatChannel& channel, const std::string& line, const ChatClient* except)
    {
        for (ChatMember& member : channel.members) {
            if (member.client != except) {
                s.Send(*member.client, line);
            }
        }
    }
    // Members see their channel in any case; outsiders see it unless it is secret or private.
    bool visible(ChatChannel& channel)
    {
        return channel.Find(&c) != nullptr || (!channel.secret && !channel.isPrivate);
    }
    bool isOperator(ChatChannel& channel)
    {
        // Bit 2 of a member's mode makes an operator, bit 1 gives a voice, and a member may have
        // both.
        const ChatMember* me = channel.Find(&c);
        return me != nullptr && (me->mode & 2) != 0;
    }
    // The channel when the client is in it; otherwise replies 403 or 442.
    ChatChannel* joined(const std::string& name)
    {
        ChatChannel* channel = s.FindChannel(name);
        if (channel == nullptr) {
            numeric("403", name + " :No such channel");
        } else if (channel->Find(&c) == nullptr) {
            numeric("442", channel->name + " :You're not on that channel");
            return nullptr;
        }
        return channel;
    }

    // The channel when the client runs it; otherwise replies 403, 442 or 482.
    ChatChannel* operated(const std::string& name)
    {
        // joined has already replied when it returns null, so one refusal sends one error.
        ChatChannel* channel = joined(name);
        if (channel != nullptr && !isOperator(*channel)) {
            numeric("482", channel->name + " :You're not channel operator");
            return nullptr;
        }
        return channel;
    }
    // Tells every member of the channel of broadcast keys stored.
    void broadcastKeys(ChatChannel& channel, const char* number, const std::string& owner, const std::string& pairs)
    {
        // Nothing is sent when no broadcast key changed. The word BCAST stands where an answer to
        // a request carries its cookie, and owner is either empty or a blank and a nick.
        if (pairs.empty()) {
            return;
        }
        for (ChatMember& listener : channel.members) {
            s.Send(*listener.client, std::string(":") + kServerName + " " + number + " " + listener.client->nick + " " +
                                         channel.name + owner + " BCAST :" + pairs);
        }
    }

    void tryRegister();
    void names(ChatChannel& channel);
    void join(const std::string& name, const std::string& password);

    void Nick(const Message& m);
    void User(const Message& m);
    void Crypt(const Message& m);
    void Usrip(const Message& m);
    void Ping(const Message& m);
    void Quit(const Message& m);
    void Join(const Message& m);
    void Part(const Message& m);
    void Topic(const Message& m);
    void Mode(const Message& m);
    void Names(const Message& m);
    void List(const Message& m);
    void Talk(const Message& m);
    void Kick(const Message& m);
    void Invite(const Message& m);
    void Who(const Message& m);
    void GetKey(const Message& m);
    void SetKey(const Message& m);
    void GetCKey(const Message& m);
    void SetCKey(const Message& m);
    void GetChanKey(const Message& m);
    void SetChanKey(const Message& m);
    void SetGroup(const Message& m);
};

// Run checks minParams before it calls the handler, and handlers index their parameters on the
// strength of it. Lower a count here only together with the code that reads those parameters.
struct CommandRow {
    const char* name;
    void (Commands::*handler)(const Message&);
    std::size_t minParams;
    bool beforeWelcome;
};

}  // namespace

// Sends lines no command asked for: odd numerics, a prefix with nothing behind it, an unknown
// command and blanks. Outside the unknown-numerics mode it does nothing.
void ChatServer::State::Noise(ChatClient& c)
{
    if (!unknownNumerics) {
        return;
    }
    const std::string me = c.nick.empty() ? "*" : c.nick;
    const std::string server = std::string(":") + kServerName;
    for (const std::string& line : {server + " 999 " + me + " :an unknown numeric",
                                    server + " 042 " + me + " a b c :d e",
                                    server + " 7000 " + me, server + " 000", server + " 1", server,
                                    std::string(":"), server + " NOSUCHCOMMAND :x", std::string("   ")}) {
        Send(c, line);
    }
}

namespace {

void Commands::Run(const Message& m)
{
    static const CommandRow kRows[] = {
        {"NICK", &Commands::Nick, 0, true},        {"USER", &Commands::User, 3, true},
        {"CRYPT", &Commands::Crypt, 3, true},      {"USRIP", &Commands::Usrip, 0, true},
        {"PING", &Commands::Ping, 0, true},        {"QUIT", &Commands::Quit, 0, true},
        {"JOIN", &Commands::Join, 1, false},       {"PART", &Commands::Part, 1, false},
        {"TOPIC", &Commands::Topic, 1, false},     {"MODE", &Commands::Mode, 1, false},
        {"NAMES", &Commands::Names, 0, false},     {"LIST", &Commands::List, 0, false},
        {"PRIVMSG", &Commands::Talk, 0, false},    {"NOTICE", &Commands::Talk, 0, false},
        {"UTM", &Commands::Talk, 0, false},        {"ATM", &Commands::Talk, 0, false},
        {"KICK", &Commands::Kick, 2, false},       {"INVITE", &Commands::Invite, 2, false},
        {"WHO", &Commands::Who, 1, false},         {"GETKEY", &Commands::GetKey, 4, false},
        {"SETKEY", &Commands::SetKey, 1, false},   {"GETCKEY", &Commands::GetCKey, 5, false},
        {"SETCKEY", &Commands::SetCKey, 3, false}, {"GETCHANKEY", &Commands::GetChanKey, 4, false},
        {"SETCHANKEY", &Commands::SetChanKey, 2, false}, {"SETGROUP", &Commands::SetGroup, 2, false},
    };
    // A PONG needs no answer, because readClient has already noted that the client is alive.
    if (m.command.empty() || m.command == "PONG") {
        return;
    }
    for (const CommandRow& row : kRows) {
        if (m.command != row.name) {
            continue;
        }
        // Registration is checked before the parameter count, so an unregistered client gets 451
        // even for a command that is also too short.
        if (!c.registered && !row.beforeWelcome) {
            numeric("451", ":You have not registered");
        } else if (m.params.size() < row.minParams) {
            numeric("461", m.command + " :Not enough parameters");
        } else {
            (this->*row.handler)(m);
        }
        return;
    }
    numeric("421", m.command + " :Unknown command");
}

void Commands::tryRegister()
{
    // Both Nick and User call this, as the two may come in either order; whichever completes the
    // pair brings the welcome. Without the first test a client could be welcomed twice.
    if (c.registered || c.nick.empty() || !c.gotUser) {
        return;
    }
    s.Noise(c);
    c.registered = true;
    numeric("001", ":Welcome to the krexpro chat, " + ChatPrefix(c));
    numeric("002", std::string(":Your host is ") + kServerName);
    numeric("003", ":This server serves the test service");
    numeric("004", std::string(kServerName) + " 1.0 i biklmnopstv");
    // One line of 10000 characters and one of 20000, plus their heads; in this mode Send does not
    // shorten them.
    if (s.oversized) {
        s.Send(c, std::string(":") + kServerName + " NOTICE " + c.nick + " :" + std::string(10000, 'w'));
        s.Send(c, std::string(":") + kServerName + " NOTICE " + c.nick + " :" + std::string(20000, 'o'));
    }
}

void Commands::Nick(const Message& m)
{
    if (m.params.empty() || m.params[0].empty()) {
        numeric("431", ":No nickname given");
        return;
    }
    const std::string& nick = m.params[0];
    if (!validNick(nick)) {
        numeric("432", nick + " :Erroneous nickname");
        return;
    }
    ChatClient* holder = s.FindNick(nick);
    // The client may hold the nick itself, which lets it change just the letter case of its own
    // name.
    if (holder != nullptr && holder != &c) {
        numeric("433", nick + " :Nickname is already in use");
        return;
    }
    // Before the welcome the client is in no channel, so there is nobody to tell.
    if (!c.registered) {
        c.nick = nick;
        tryRegister();
        return;
    }
    if (nick == c.nick) {
        return;
    }
    // The prefix must carry the old nick, by which the others know the client. It is therefore
    // built first, and c.nick changes after all have been told.
    const std::string line = ":" + ChatPrefix(c) + " NICK :" + nick;
    // Starts with the client itself, which gets its line separately, and keeps those who share
    // several channels with it from hearing twice.
    std::set<ChatClient*> told{&c};
    s.Send(c, line);
    for (const std::string& name : c.channels) {
        if (ChatChannel* channel = s.FindChannel(name)) {
            for (ChatMember& member : channel->members) {
                if (told.insert(member.client).second) {
                    s.Send(*member.client, line);
                }
            }
        }
    }
    c.nick = nick;
}

void Commands::User(const Message& m)
{
    if (c.registered) {
        numeric("462", ":You may not reregister");
        return;
    }
    // A client without a user name of its own sends one field less.
    std::string user = m.params.size() >= 4 ? m.params[0] : std::string();
    // "!" and "@" separate the parts of the prefix; inside a user name they would blur where the
    // parts end and what a ban mask matches.
    std::replace(user.begin(), user.end(), '@', '_');
    std::replace(user.begin(), user.end(), '!', '_');
    c.user = user.substr(0, kChatMaxUser);
    // At least three parameters are sure to be there, so back() is valid; the last one is the real
    // name with either number of fields.
    c.realName = m.params.back().substr(0, kChatMaxUser);
    c.gotUser = true;
    tryRegister();
}

void Commands::Crypt(const Message& m)
{
    // A second CRYPT would key both streams anew in the middle of the link, so it is ignored
    // without a reply, as is one after the welcome.
    if (c.cryptDone || c.registered) {
        return;
    }
    // The cipher name is compared without regard to case, the second parameter must be exactly
    // "1", and the third has only to be present.
    if (ChatFold(m.params[0]) != "des" || m.params[1] != "1" || m.params[2].empty()) {
        numeric("461", "CRYPT :Not enough parameters");
        return;
    }
    c.cryptDone = true;
    const std::string first = challenge();
    // In this mode the second challenge is missing and secure stays false, so the link goes on in
    // clear. cryptDone is set all the same, and another CRYPT is ignored.
    if (s.emptyChallenge) {
        numeric("705", first + " :");
        return;
    }
    const std::string second = challenge();
    // A lone LF ends this line: a client keys its side as soon as the line
    // ends, and a clear LF arriving after that (split apart from its CR)
    // would be deciphered and throw its stream out of step.
    s.Numeric(c, "705", first + " " + second, "\n");
    // The client sends with the first and hears with the second.
    std::string mixedFirst = first;
    // The challenges travel unmixed, and the keys come from copies mixed with the secret key. The
    // client has to mix them the same way to arrive at the same streams.
    std::string mixedSecond = second;
    ChatMixKey(&mixedFirst, s.key);
    ChatMixKey(&mixedSecond, s.key);
    c.inKey.Key(reinterpret_cast<const std::uint8_t*>(mixedFirst.data()), mixedFirst.size());
    c.outKey.Key(reinterpret_cast<const std::uint8_t*>(mixedSecond.data()), mixedSecond.size());
    // Set after the reply, which must go out in clear. secure turns on both directions in Send and
    // Received, justSecured has takeLines decipher what already arrived behind this line, and
    // awaitingCipher holds our lines back until the client has sent enciphered bytes.
    c.secure = true;
    c.justSecured = true;
    c.awaitingCipher = true;
}

void Commands::Usrip(const Message&)
{
    // One parameter only: the client reads the address after its "@".
    const std::string who = c.registered ? c.nick + "=+" + c.user : std::string("=+");
    s.Send(c, std::string(":") + kServerName + " 302 :" + who + "@" + c.ip);
}

void Commands::Ping(const Message& m)
{
    // The token goes back unchanged so that the client can match the answer to its ping.
    const std::string token = m.params.empty() ? std::string() : m.params.back();
    s.Send(c, std::string(":") + kServerName + " PONG " + kServerName + " :" + token);
}

void Commands::Quit(const Message& m)
{
    const std::string reason = m.params.empty() || m.params[0].empty() ? std::string("Quit") : m.params[0];
    // The other members hear of it when Sweep drops the client, not here, and with this same
    // reason.
    s.Close(c, reason);
}

void Commands::names(ChatChannel& channel)
{
    // Shared by JOIN and NAMES, which send the closing 366 themselves. A room without members
    // sends no 353 at all.
    const std::string head = std::string(1, namesKind(channel)) + " " + channel.name + " :";
    std::string list;
    for (const ChatMember& member : channel.members) {
        const std::string entry =
            std::string((member.mode & 2) ? "@" : (member.mode & 1) ? "+" : "") + member.client->nick;
        // Starts a new 353 line before the list passes about 400 characters, so that Send does not
        // cut nicks off a crowded channel. The first entry is taken whatever its length.
        if (!list.empty() && list.size() + entry.size() > 400) {
            numeric("353", head + list);
            list.clear();
        }
        list += (list.empty() ? "" : " ") + entry;
    }
    if (!list.empty()) {
        numeric("353", head + list);
    }
}

void Commands::join(const std::string& name, const std::string& password)
{
    if (!validChannel(name)) {
        if (name.empty() || name[0] != '#') {
            numeric("403", name + " :No such channel");
        } else {
            numeric("476", name + " :Bad Channel Mask");
        }
        return;
    }
    ChatChannel* channel = s.FindChannel(name);
    // Joining a channel twice is ignored without a reply; a second entry would make the client
    // hear each line twice.
    if (channel != nullptr && channel->Find(&c) != nullptr) {
        return;
    }
    // Checked before a channel is made, so a refused join cannot leave an empty one behind.
    if (c.channels.size() >= kChatMaxChannelsPerUser) {
        numeric("405", name + " :You have joined too many channels");
        return;
    }
    int mode = 0;
    // An unknown name makes the channel, and a password given with it is not used. Lobby rooms
    // exist from the start, so those who join them go through the checks below and get no operator
    // rights.
    if (channel == nullptr) {
        ChatChannel fresh;
        fresh.name = name;
        channel = &s.channels.emplace(ChatFold(name), std::move(fresh)).first->second;
        mode = 2;  // the founder runs the channel
    } else {
        // An invitation lifts a ban and the invite-only mode, but not the member limit or the
        // password.
        const bool invited = channel->invited.count(ChatFold(c.nick)) != 0;
        const std::string prefix = ChatPrefix(c);
        const bool banned = std::any_of(channel->bans.begin(), channel->bans.end(),
                                        [&prefix](const std::string& mask) { return globMatch(mask, prefix); });
        if (banned && !invited) {
            numeric("474", channel->name + " :Cannot join channel (+b)");
            return;
        }
        if (channel->inviteOnly && !invited) {
            numeric("473", channel->name + " :Cannot join channel (+i)");
            return;
        }
        // 0 means no limit. With a limit of 300 the client that finds 299 members gets in, and the
        // one that finds 300 is refused.
        if (channel->limit > 0 && static_cast<int>(channel->members.size()) >= channel->limit) {
            numeric("471", channel->name + " :Cannot join channel (+l)");
            return;
        }
        if (!channel->password.empty() && password != channel->password) {
            numeric("475", channel->name + " :Cannot join channel (+k)");
            return;
        }
        // The invitation is used up just when the join succeeds; refused for a full channel or a
        // wrong password, the client may try again with it.
        channel->invited.erase(ChatFold(c.nick));
    }
    // The member is added before the JOIN goes out, so the new client receives its own line and
    // finds itself in the names that follow.
    channel->members.push_back({&c, mode, {}});
    c.channels.insert(ChatFold(channel->name));
    toChannel(*channel, ":" + ChatPrefix(c) + " JOIN :" + channel->name, nullptr);
    if (!channel->topic.empty()) {
        numeric("332", channel->name + " :" + channel->topic);
    }
    // Names for a channel that was not joined, sent before the real list.
    if (s.unknownCookies) {
        numeric("353", "= #nowhere :ghost @phantom");
        numeric("366", "#nowhere :End of NAMES list");
    }
    names(*channel);
    closingNumeric("366", channel->name + " :End of NAMES list");
}

void Commands::Join(const Message& m)
{
    const std::vector<std::string> channels = splitAt(m.params[0], ',');
    const std::vector<std::string> passwords =
        m.params.size() > 1 ? splitAt(m.params[1], ',') : std::vector<std::string>();
    // Channels and passwords pair up by position, and a channel beyond the last password is tried
    // with an empty one.
    for (std::size_t i = 0; i < channels.size(); ++i) {
        join(channels[i], i < passwords.size() ? passwords[i] : std::string());
    }
}

void Commands::Part(const Message& m)
{
    const std::string reason = m.params.size() > 1 ? m.params[1] : std::string();
    for (const std::string& name : splitAt(m.params[0], ',')) {
        ChatChannel* channel = joined(name);
        if (channel == nullptr) {
            continue;
        }
        // Sent before the removal, so that the leaving client hears it as well. RemoveMember may
        // destroy the channel, so nothing may use it afterwards.
        toChannel(*channel, ":" + ChatPrefix(c) + " PART " + channel->name + " :" + reason, nullptr);
        s.RemoveMember(*channel, c);
    }
}

void Commands::Topic(const Message& m)
{
    ChatChannel* channel = s.FindChannel(m.params[0]);
    if (channel == nullptr) {
        numeric("403", m.params[0] + " :No such channel");
        return;
    }
    // The number of parameters tells reading from setting, so an empty second one sets an empty
    // topic. Outsiders may read the topic of a channel visible to them.
    if (m.params.size() == 1) {
        if (!visible(*channel)) {
            numeric("442", channel->name + " :You're not on that channel");
        } else if (channel->topic.empty()) {
            numeric("331", channel->name + " :No topic is set");
        } else {
            numeric("332", channel->name + " :" + channel->topic);
        }
        return;
    }
    if (channel->Find(&c) == nullptr) {
        numeric("442", channel->name + " :You're not on that channel");
        return;
    }
    if (channel->opsTopic && !isOperator(*channel)) {
        numeric("482", channel->name + " :You're not channel operator");
        return;
    }
    channel->topic = m.params[1].substr(0, kChatMaxTopic);
    // Sends the topic as stored, after shortening, so that what members show agrees with what a
    // later TOPIC or LIST returns.
    toChannel(*channel, ":" + ChatPrefix(c) + " TOPIC " + channel->name + " :" + channel->topic, nullptr);
}

void Commands::Mode(const Message& m)
{
    const std::string& target = m.params[0];
    // No modes are kept for users: a client asking about itself gets a bare "+", and another nick
    // gives an error.
    if (target.empty() || target[0] != '#') {
        if (ChatFold(target) != ChatFold(c.nick)) {
            numeric(s.FindNick(target) ? "502" : "401",
                    s.FindNick(target) ? ":Cannot change mode for other users" : target + " :No such nick/channel");
        } else {
            numeric("221", "+");
        }
        return;
    }
    ChatChannel* channel = s.FindChannel(target);
    if (channel == nullptr) {
        numeric("403", target + " :No such channel");
        return;
    }
    if (m.params.size() == 1) {
        // Outsiders see that there is a password, but get "*" in its place.
        numeric("324", channel->name + " " + modeText(*channel, channel->Find(&c) != nullptr));
        return;
    }
    const std::string& text = m.params[1];
    std::size_t next = 2;
    // Hands out the parameters in order, one to each letter that needs one, and null once they run
    // out. Letters that take one must call it even when they do not use the value, or later
    // letters get the wrong one.
    auto take = [&]() -> const std::string* { return next < m.params.size() ? &m.params[next++] : nullptr; };
    // Listing the bans needs no operator rights, so it is handled before operated.
    if (text == "+b" || text == "b") {
        if (next >= m.params.size()) {
            for (const std::string& mask : channel->bans) {
                numeric("367", channel->name + " " + mask);
            }
            numeric("368", channel->name + " :End of channel ban list");
            return;
        }
    }
    if (operated(channel->name) == nullptr) {
        return;
    }
    bool enable = true;
    char shownSign = 0;
    std::string changes;
    std::string params;
    auto record = [&](char letter, const std::string* param) {
        // The sign is written only when it changes, so "+i+m-t" is passed on as "+im-t".
        const char sign = enable ? '+' : '-';
        if (sign != shownSign) {
            changes += sign;
            shownSign = sign;
        }
        changes += letter;
        if (param != nullptr) {
            params += " " + *param;
        }
    };
    // Each letter is applied by itself: one that fails is left out of the record, and the ones
    // before and after it still take effect.
    for (const char letter : text) {
        switch (letter) {
        case '+': enable = true; break;
        case '-': enable = false; break;
        case 'i': channel->inviteOnly = enable; record(letter, nullptr); break;
        case 'p': channel->isPrivate = enable; record(letter, nullptr); break;
        case 's': channel->secret = enable; record(letter, nullptr); break;
        case 'm': channel->moderated = enable; record(letter, nullptr); break;
        case 'n': channel->noExternal = enable; record(letter, nullptr); break;
        case 't': channel->opsTopic = enable; record(letter, nullptr); break;
        case 'l': {
            if (!enable) {
                channel->limit = 0;
                record(letter, nullptr);
                break;
            }
            const std::string* limit = take();
            // A missing, zero or negative number, or text that is none, gives no positive value;
            // the letter is then ignored and the old limit stays.
            const int value = limit != nullptr ? std::atoi(limit->c_str()) : 0;
            if (value > 0) {
                channel->limit = value;
                const std::string shown = std::to_string(value);
                record(letter, &shown);
            }
            break;
        }
        case 'k': {
            const std::string* password = take();
            if (enable && password != nullptr && !password->empty() && password->size() <= 255) {
                channel->password = *password;
                record(letter, password);
            } else if (!enable) {
                // -k clears the password whatever parameter comes with it; the parameter is taken
                // and passed on, with "*" standing in when there is none.
                channel->password.clear();
                const std::string shown = password != nullptr ? *password : std::string("*");
                record(letter, &shown);
            }
            break;
        }
        case 'o':
        case 'v': {
            const std::string* nick = take();
            if (nick == nullptr) {
                break;
            }
            ChatClient* who = s.FindNick(*nick);
            ChatMember* member = who != nullptr ? channel->Find(who) : nullptr;
            if (member == nullptr) {
                numeric("441", *nick + " " + channel->name + " :They aren't on that channel");
                break;
            }
            const int bit = letter == 'o' ? 2 : 1;
            // Sets or clears one bit and leaves the other: an operator who also has a voice, mode
            // 3, is at 1 after -o.
            member->mode = enable ? (member->mode | bit) : (member->mode & ~bit);
            record(letter, &who->nick);
            break;
        }
        case 'b': {
            const std::string* mask = take();
            if (mask == nullptr || mask->empty()) {
                break;
            }
            // Masks are compared as exact text here, letter case included, though they match
            // clients without regard to it. Adding a mask twice, removing an absent one or passing
            // 64 changes nothing, and then nothing is recorded.
            auto found = std::find(channel->bans.begin(), channel->bans.end(), *mask);
            if (enable && found == channel->bans.end() && channel->bans.size() < 64) {
                channel->bans.push_back(*mask);
            } else if (!enable && found != channel->bans.end()) {
                channel->bans.erase(found);
            } else {
                break;
            }
            record(letter, mask);
            break;
        }
        default:
            numeric("472", std::string(1, letter) + " :is unknown mode char to me");
            break;
        }
    }
    // One line tells the members of the changes that were recorded; when none was, they hear
    // nothing.
    if (!changes.empty()) {
        toChannel(*channel, ":" + ChatPrefix(c) + " MODE " + channel->name + " " + changes + params, nullptr);
    }
}

void Commands::Names(const Message& m)
{
    if (m.params.empty() || m.params[0].empty()) {
        // Without a channel name the lists of the visible channels share one closing 366,
        // addressed to "*".
        for (auto& [folded, channel] : s.channels) {
            if (visible(channel)) {
                names(channel);
            }
        }
        closingNumeric("366", "* :End of NAMES list");
        return;
    }
    for (const std::string& name : splitAt(m.params[0], ',')) {
        ChatChannel* channel = s.FindChannel(name);
        if (channel != nullptr && visible(*channel)) {
            names(*channel);
        }
        // Sent for hidden and unknown channels too, so the client's request ends whether or not
        // any names came.
        closingNumeric("366", (channel != nullptr ? channel->name : name) + " :End of NAMES list");
    }
}

void Commands::List(const Message& m)
{
    const std::vector<std::string> masks =
        m.params.empty() ? std::vector<std::string>() : splitAt(m.params[0], ',');
    numeric("321", "Channel :Users  Name");
    for (auto& entry : s.channels) {
        ChatChannel& channel = entry.second;
        if (!visible(channel)) {
            continue;
        }
        const std::string& name = channel.name;
        // A channel is listed once even when several masks fit it, and no mask at all means every
        // visible channel.
        const bool wanted = masks.empty() || std::any_of(masks.begin(), masks.end(), [&name](const std::string& mask) {
                                return globMatch(mask, name);
                            });
        if (wanted) {
            numeric("322", channel.name + " " + std::to_string(channel.members.size()) + " :" + channel.topic);
        }
    }
    closingNumeric("323", ":End of LIST");
}

void Commands::Talk(const Message& m)
{
    // By IRC custom a NOTICE gets no automatic reply, which keeps two programs from answering each
    // other for ever. The other three commands here do report errors.
    const bool notice = m.command == "NOTICE";
    if (m.params.empty() || m.params[0].empty()) {
        if (!notice) {
            numeric("411", ":No recipient given (" + m.command + ")");
        }
        return;
    }
    if (m.params.size() < 2 || m.params[1].empty()) {
        if (!notice) {
            numeric("412", ":No text to send");
        }
        return;
    }
    const std::string& text = m.params[1];
    const std::vector<std::string> targets = splitAt(m.params[0], ',');
    // Further targets than the first eight are passed over without an error, which bounds what one
    // line can set off.
    for (std::size_t t = 0; t < targets.size() && t < 8; ++t) {
        const std::string& target = targets[t];
        if (target[0] == '#') {
            ChatChannel* channel = s.FindChannel(target);
            if (channel == nullptr) {
                if (!notice) {
                    numeric("401", target + " :No such nick/channel");
                }
                continue;
            }
            const ChatMember* me = channel->Find(&c);
            const std::string prefix = ChatPrefix(c);
            const bool banned = std::any_of(channel->bans.begin(), channel->bans.end(),
                                            [&prefix](const std::string& mask) { return globMatch(mask, prefix); });
            // Outsiders are stopped by noExternal, and anyone without operator rights or a voice
            // by moderation or a matching ban. A mode other than 0 lifts the last two, so a banned
            // member with a voice may still speak.
            const bool refused = (me == nullptr && channel->noExternal) ||
                                 (channel->moderated && (me == nullptr || me->mode == 0)) ||
                                 (banned && (me == nullptr || me->mode == 0));
            if (refused) {
                if (!notice) {
                    numeric("404", channel->name + " :Cannot send to channel");
                }
                continue;
            }
            toChannel(*channel, ":" + prefix + " " + m.command + " " + channel->name + " :" + text, &c);
            continue;
        }
        ChatClient* who = s.FindNick(target);
        // A nick is taken as soon as NICK is accepted, before the client is welcomed; until then
        // it cannot be written to.
        if (who == nullptr || !who->registered) {
            if (!notice) {
                numeric("401", target + " :No such nick/channel");
            }
            continue;
        }
        s.Send(*who, ":" + ChatPrefix(c) + " " + m.command + " " + who->nick + " :" + text);
    }
}

void Commands::Kick(const Message& m)
{
    ChatChannel* channel = operated(m.params[0]);
    if (channel == nullptr) {
        return;
    }
    ChatClient* who = s.FindNick(m.params[1]);
    if (who == nullptr || channel->Find(who) == nullptr) {
        numeric("441", m.params[1] + " " + channel->name + " :They aren't on that channel");
        return;
    }
    // Without a reason the nick of the one who kicks is given.
    const std::string reason = m.params.size() > 2 && !m.params[2].empty() ? m.params[2] : c.nick;
    // Sent before the removal so that the kicked client hears it too. An operator may kick itself
    // as the last member, and the channel is then gone after RemoveMember.
    toChannel(*channel, ":" + ChatPrefix(c) + " KICK " + channel->name + " " + who->nick + " :" + reason, nullptr);
    s.RemoveMember(*channel, *who);
}

void Commands::Invite(const Message& m)
{
    ChatClient* who = s.FindNick(m.params[0]);
    if (who == nullptr || !who->registered) {
        numeric("401", m.params[0] + " :No such nick/channel");
        return;
    }
    const std::string& name = m.params[1];
    std::string shown = name;
    // A channel that does not exist yet may be named if the name is valid; the invitation is
    // passed on, but there is nowhere to record it.
    if (ChatChannel* channel = s.FindChannel(name)) {
        if (channel->Find(&c) == nullptr) {
            numeric("442", channel->name + " :You're not on that channel");
            return;
        }
        if (channel->inviteOnly && !isOperator(*channel)) {
            numeric("482", channel->name + " :You're not channel operator");
            return;
        }
        if (channel->Find(who) != nullptr) {
            numeric("443", who->nick + " " + channel->name + " :is already on channel");
            return;
        }
        // Past 256 open invitations the invited client is still told, but the channel does not
        // remember it, so a ban or the invite-only mode still holds for it.
        if (channel->invited.size() < 256) {
            // Stored folded, the form in which join looks it up and erases it.
            channel->invited.insert(ChatFold(who->nick));
        }
        shown = channel->name;
    } else if (!validChannel(name)) {
        numeric("403", name + " :No such channel");
        return;
    }
    numeric("341", who->nick + " " + shown);
    s.Send(*who, ":" + ChatPrefix(c) + " INVITE " + who->nick + " :" + shown);
}

void Commands::Who(const Message& m)
{
    const std::string& mask = m.params[0];
    auto line = [&](const std::string& channelName, const ChatClient& who, int mode) {
        const std::string flags = std::string("H") + ((mode & 2) ? "@" : (mode & 1) ? "+" : "");
        numeric("352", channelName + " " + (who.user.empty() ? std::string("unknown") : who.user) + " " + who.ip +
                           " " + kServerName + " " + who.nick + " " + flags + " :0 " + who.realName);
    };
    // The mask is looked up as an exact channel name and then as a nick; wildcards are not
    // expanded. A hidden channel gives no lines, just the end.
    if (ChatChannel* channel = s.FindChannel(mask)) {
        if (visible(*channel)) {
            for (const ChatMember& member : channel->members) {
                line(channel->name, *member.client, member.mode);
            }
        }
    } else if (ChatClient* who = s.FindNick(mask)) {
        // "*" stands in the place of the channel name, as the client was not looked up through
        // one.
        line("*", *who, 0);
    }
    numeric("315", mask + " :End of WHO list");
}

// A user's own keys, and what the service knows of every user.
std::map<std::string, std::string> userFacts(const ChatClient& who) { return {{"username", who.user}}; }

void Commands::GetKey(const Message& m)
{
    const std::string& target = m.params[0];
    const std::string& cookie = m.params[1];
    // The names come from the fourth parameter; the third is required by the table but not read.
    const std::vector<std::string> names = keyNames(m.params[3]);
    // Replies with a cookie the client did not send go out ahead of the real ones.
    if (s.unknownCookies) {
        numeric("700", c.nick + " " + foreignCookie(cookie) + " :\\ghost");
        numeric("701", target + " zzz :End of GETKEY");
    }
    if (!target.empty() && target[0] == '#') {
        ChatChannel* channel = s.FindChannel(target);
        if (channel == nullptr) {
            numeric("403", target + " :No such channel");
            return;
        }
        // A channel as target gives one 700 line per member, with the keys that belong to the user
        // and not those set for this channel. The nick in each line tells whose values they are.
        for (const ChatMember& member : channel->members) {
            numeric("700", member.client->nick + " " + cookie + " :" +
                               keyValues(names, member.client->keys, userFacts(*member.client)));
        }
    } else if (ChatClient* who = s.FindNick(target)) {
        numeric("700", who->nick + " " + cookie + " :" + keyValues(names, who->keys, userFacts(*who)));
    }
    // Always closed, so a request for nobody ends at once rather than by time-out.
    closingNumeric("701", target + " " + cookie + " :End of GETKEY");
}

// The returned broadcast text is dropped: a user's own keys are stored without telling anyone,
// unlike those of SETCKEY and SETCHANKEY.
void Commands::SetKey(const Message& m) { storeKeys(&c.keys, m.params[0]); }

void Commands::GetCKey(const Message& m)
{
    const std::string& name = m.params[0];
    const std::string& nick = m.params[1];
    const std::string& cookie = m.params[2];
    const std::vector<std::string> names = keyNames(m.params[4]);
    if (s.unknownCookies) {
        numeric("702", name + " " + c.nick + " " + foreignCookie(cookie) + " :\\ghost");
        numeric("703", name + " zzz :End of GETCKEY");
    }
    ChatChannel* channel = s.FindChannel(name);
    if (channel != nullptr) {
        for (const ChatMember& member : channel->members) {
            // "*" asks for every member, another nick for at most one. The values come from
            // member.keys, which belong to this membership and vanish when the member leaves.
            if (nick == "*" || ChatFold(nick) == ChatFold(member.client->nick)) {
                numeric("702", channel->name + " " + member.client->nick + " " + cookie + " :" +
                                   keyValues(names, member.keys, userFacts(*member.client)));
            }
        }
    }
    // A nick that is not in the channel and a channel that does not exist both give the end alone,
    // without an error.
    closingNumeric("703", (channel != nullptr ? channel->name : name) + " " + cookie + " :End of GETCKEY");
}

void Commands::SetCKey(const Message& m)
{
    ChatChannel* channel = joined(m.params[0]);
    if (channel == nullptr) {
        return;
    }
    ChatClient* who = s.FindNick(m.params[1]);
    ChatMember* member = who != nullptr ? channel->Find(who) : nullptr;
    if (member == nullptr) {
        numeric("441", m.params[1] + " " + channel->name + " :They aren't on that channel");
        return;
    }
    // Members may set their own keys here; those of another member need operator rights.
    if (who != &c && !isOperator(*channel)) {
        numeric("482", channel->name + " :You're not channel operator");
        return;
    }
    // The keys are stored while the arguments are evaluated, and the channel then hears of the
    // broadcast ones among them.
    broadcastKeys(*channel, "702", " " + who->nick, storeKeys(&member->keys, m.params[2]));
}

void Commands::GetChanKey(const Message& m)
{
    const std::string& name = m.params[0];
    const std::string& cookie = m.params[1];
    const std::vector<std::string> names = keyNames(m.params[3]);
    if (s.unknownCookies) {
        numeric("704", name + " " + foreignCookie(cookie) + " :\\ghost");
        numeric("704", "#nowhere BCAST :\\b_ghost\\1");
    }
    ChatChannel* channel = s.FindChannel(name);
    if (channel == nullptr) {
        // An unknown channel gives empty values in the usual form, one backslash for each name, so
        // the client can read the answer like any other.
        closingNumeric("704", name + " " + cookie + " :" + keyValues(names, {}, {}));
        return;
    }
    // "group" is answered from SETGROUP unless a channel key of that name is stored, as stored
    // keys come first.
    const std::string values = keyValues(names, channel->keys, {{"group", channel->group}});
    closingNumeric("704", channel->name + " " + cookie + " :" + values);
}

void Commands::SetChanKey(const Message& m)
{
    if (ChatChannel* channel = operated(m.params[0])) {
        broadcastKeys(*channel, "704", "", storeKeys(&channel->keys, m.params[1]));
    }
}

void Commands::SetGroup(const Message& m)
{
    if (ChatChannel* channel = operated(m.params[0])) {
        // Cut to the length of a key value, since GETCHANKEY returns the group as one. Members are
        // not told of the change.
        channel->group = m.params[1].substr(0, kChatMaxKeyValue);
    }
}

}  // namespace

void ChatServer::State::HandleLine(ChatClient& c, const std::string& line)
{
    if (line.find('\0') != std::string::npos) {
        return;  // no client of ours sends one; nothing good follows from relaying it
    }
    const Message m = parseLine(line);
    Commands(*this, c).Run(m);
    // QUIT has already queued the ERROR line, which should stay the last. Before the welcome
    // tryRegister sends the noise itself, so clients that have not registered get none here.
    if (c.registered && m.command != "QUIT") {
        Noise(c);
    }
}

}  // namespace testservice
