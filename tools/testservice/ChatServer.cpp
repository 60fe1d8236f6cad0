/*
 * Runs the chat server's sockets around one poll loop that accepts clients, reads and answers
 * their lines, pings quiet ones, writes queued output and sweeps out the dead. Input passes from
 * readClient through Received, which deciphers it, to takeLines, which hands whole lines to
 * HandleLine. Replies go through Send, which enciphers them and queues them in the client's out
 * buffer. While the client list is being walked a failure just sets the dead flag; Sweep does the
 * removing afterwards. Start must succeed before Run, since it opens the listening socket.
 */
#include "tools/testservice/ChatServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

#include "tools/testservice/ChatServerState.h"

namespace testservice {

// The schedule is that of RC4 apart from its starting table, which runs 255, 254 down to 0. The
// indexes are bytes, so their sums wrap at 256 by themselves.
void ChatCipher::Key(const std::uint8_t* key, std::size_t length)
{
    for (int k = 0; k < 256; ++k) {
        state[k] = static_cast<std::uint8_t>(255 - k);
    }
    x = 0;
    y = 0;
    // The loop below reads key[0] and takes a remainder by length, neither of which an empty key
    // allows.
    if (length == 0) {
        return;
    }
    std::uint8_t j = 0;
    std::size_t i = 0;
    for (int k = 0; k < 256; ++k) {
        j = static_cast<std::uint8_t>(j + key[i] + state[k]);
        std::swap(state[k], state[j]);
        i = (i + 1) % length;
    }
}

// x, y and the table carry over from call to call, so both ends must pass exactly the same bytes
// in the same order. One byte left out or passed twice garbles all that follow.
void ChatCipher::Apply(std::uint8_t* data, std::size_t length)
{
    for (std::size_t n = 0; n < length; ++n) {
        x = static_cast<std::uint8_t>(x + 1);
        y = static_cast<std::uint8_t>(y + state[x]);
        std::swap(state[x], state[y]);
        data[n] ^= state[static_cast<std::uint8_t>(state[x] + state[y])];
    }
}

void ChatMixKey(std::string* text, const std::string& key)
{
    if (key.empty()) {
        return;
    }
    // With the key "ab" a text of five characters is mixed with a, b, a, b, a. As this is an
    // exclusive or, a second pass with the same key restores the text.
    std::size_t j = 0;
    for (char& ch : *text) {
        ch = static_cast<char>(ch ^ key[j]);
        j = (j + 1) % key.size();
    }
}

// Channels are stored under the folded name and nicks are compared folded, so each lookup must
// fold its argument the same way.
std::string ChatFold(const std::string& text)
{
    std::string folded = text;
    for (char& ch : folded) {
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return folded;
}

std::string ChatPrefix(const ChatClient& c)
{
    // Ban masks are matched against this same text, so its form, nick!user@ip, is part of how bans
    // work.
    return c.nick + "!" + (c.user.empty() ? std::string("unknown") : c.user) + "@" + c.ip;
}

// The pointer leads into the member list, so do not keep it across a join or a removal.
ChatMember* ChatChannel::Find(const ChatClient* client)
{
    for (ChatMember& m : members) {
        if (m.client == client) {
            return &m;
        }
    }
    return nullptr;
}

namespace {

const char kServerName[] = "chat.krexpro";

void applyCipher(ChatCipher& cipher, std::string* bytes, std::size_t from)
{
    if (from < bytes->size()) {
        cipher.Apply(reinterpret_cast<std::uint8_t*>(&(*bytes)[from]), bytes->size() - from);
    }
}

}  // namespace

ChatClient* ChatServer::State::FindNick(const std::string& nick)
{
    const std::string folded = ChatFold(nick);
    for (std::unique_ptr<ChatClient>& c : clients) {
        // Skipping dead clients frees their nick at once, before Sweep has removed them.
        if (!c->dead && !c->nick.empty() && ChatFold(c->nick) == folded) {
            return c.get();
        }
    }
    return nullptr;
}

ChatChannel* ChatServer::State::FindChannel(const std::string& name)
{
    auto it = channels.find(ChatFold(name));
    return it == channels.end() ? nullptr : &it->second;
}

// Membership is kept on both sides, in the channel's list and in the client's set of folded names,
// and the two must change together.
void ChatServer::State::RemoveMember(ChatChannel& channel, ChatClient& c)
{
    channel.members.erase(std::remove_if(channel.members.begin(), channel.members.end(),
                                         [&c](const ChatMember& m) { return m.client == &c; }),
                          channel.members.end());
    // A copy of its own, since erasing the channel below destroys channel.name as well.
    const std::string folded = ChatFold(channel.name);
    c.channels.erase(folded);
    if (channel.members.empty() && !channel.permanent) {
        channels.erase(folded);  // `channel` is gone after this
    }
}

// The order matters: the line is cut at the first CR, LF or NUL, then shortened, then given its
// ending, and enciphered last, so that a shortened line still ends properly and the cipher covers
// the ending too.
void ChatServer::State::Send(ChatClient& c, const std::string& line, const char* ending)
{
    // While the client has yet to send its first enciphered bytes, lines for it are discarded
    // here, not queued for later.
    if (c.dead || silent || c.awaitingCipher) {
        return;
    }
    // No line of ours may carry a second one.
    std::string framed = line.substr(0, line.find_first_of(std::string("\r\n\0", 3)));
    if (!oversized && framed.size() > kChatMaxLine) {
        framed.resize(kChatMaxLine);  // the oversized mode's lines go whole on purpose
    }
    framed += ending;
    // Marks where the new bytes start. What stands before it may be enciphered already, and a
    // second pass would spoil it and move the key stream on too far.
    const std::size_t from = c.out.size();
    c.out += framed;
    if (c.secure) {
        applyCipher(c.outKey, &c.out, from);
    }
    if (c.out.size() > kChatMaxOutput) {
        c.out.clear();
        c.dead = true;  // it stopped reading
        c.quitReason = "Output overflow";
    }
}

void ChatServer::State::Numeric(ChatClient& c, const char* number, const std::string& rest, const char* ending)
{
    Send(c, std::string(":") + kServerName + " " + number + " " + (c.nick.empty() ? "*" : c.nick) + " " + rest,
         ending);
}

// Closes gently: the client stays in the list until keepAlive sees its output written or two
// seconds gone. A second call changes nothing, so the first reason is the one kept.
void ChatServer::State::Close(ChatClient& c, const std::string& reason)
{
    if (c.closing || c.dead) {
        return;
    }
    Send(c, "ERROR :Closing link: " + reason);
    c.quitReason = reason;
    c.closing = true;
    c.closingSince = ChatClock::now();
}

// Ends the client at once: others are told, its channels are left and the socket is closed. Sweep
// calls this and then erases the entry.
void ChatServer::State::Drop(ChatClient& c, const std::string& reason)
{
    // Everyone who shares a channel hears of the quit once.
    std::set<ChatClient*> told;
    const std::string quit = ":" + ChatPrefix(c) + " QUIT :" + reason;
    // RemoveMember erases from c.channels, so the loop has to walk a copy.
    const std::set<std::string> joined = c.channels;
    for (const std::string& name : joined) {
        ChatChannel* channel = FindChannel(name);
        if (channel == nullptr) {
            continue;
        }
        // Telling a member can overflow its output and mark it dead in turn, which is why Sweep
        // goes round again.
        for (ChatMember& m : channel->members) {
            if (m.client != &c && told.insert(m.client).second) {
                Send(*m.client, quit);
            }
        }
        RemoveMember(*channel, c);
    }
    if (c.fd >= 0) {
        // Unread input would make the close a reset that can swallow our
        // last lines (an ERROR) before the peer reads them.
        char sink[4096];
        for (int i = 0; i < 256 && ::recv(c.fd, sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
        }
        ::shutdown(c.fd, SHUT_RDWR);
        ::close(c.fd);
        c.fd = -1;
    }
    c.dead = true;
}

ChatServer::ChatServer() : ChatServer(Settings()) {}

ChatServer::ChatServer(const Settings& settings) : m_state(std::make_unique<State>())
{
    m_state->settings = settings;
}

// Run sets each fd to -1 once closed, so this closes clients left open some other way. The
// listening socket stays open after Run and is closed here.
ChatServer::~ChatServer()
{
    for (std::unique_ptr<ChatClient>& c : m_state->clients) {
        if (c->fd >= 0) {
            ::close(c->fd);
        }
    }
    if (m_state->listenFd >= 0) {
        ::close(m_state->listenFd);
    }
}

// listenFd is set at the very end, so a failed start leaves no half-opened socket in the state.
// error is written on failure and must not be null.
bool ChatServer::Start(const Options& options, std::string* error)
{
    State& s = *m_state;
    s.options = options;
    s.key = SecretKey(options);
    if (s.key.empty()) {
        *error = "the secret key is empty";
        return false;
    }
    s.split = options.HasMode("chat-split");
    s.oversized = options.HasMode("chat-oversized");
    s.emptyChallenge = options.HasMode("chat-empty-challenge");
    s.unknownNumerics = options.HasMode("chat-unknown-numerics");
    s.unknownCookies = options.HasMode("chat-unknown-cookies");
    s.silent = options.HasMode("chat-silent");
    s.unfinished = options.HasMode("chat-unfinished");
    // Read before the socket is made, so that a bad rooms file leaves nothing to close.
    if (!s.LoadRooms(error)) {
        return false;
    }

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(s.settings.port));
    if (::inet_pton(AF_INET, options.address.c_str(), &address.sin_addr) != 1) {
        *error = "not an IPv4 address: " + options.address;
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    // Lets a restarted server bind again while connections of the last run still linger in
    // TIME_WAIT.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The message is built before the close, which could change errno.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0) {
        *error = options.address + ":" + std::to_string(s.settings.port) + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    s.listenFd = fd;
    return true;
}

namespace {

// The listening socket does not block, so the loop takes waiting connections until accept4 fails,
// usually because none is left.
void acceptClients(ChatServer::State& s)
{
    for (;;) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int fd = ::accept4(s.listenFd, reinterpret_cast<sockaddr*>(&peer), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        // Accepting and closing at once empties the queue; a connection left waiting would make
        // every poll return immediately.
        if (s.clients.size() >= kChatMaxClients) {
            ::close(fd);
            continue;
        }
        // Replies are short lines, which Nagle's algorithm could otherwise hold back.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_unique<ChatClient>();
        c->fd = fd;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        c->ip = text;
        // The quiet time counts from the connection, so a client that says nothing at all is
        // pinged and timed out too.
        c->lastHeard = ChatClock::now();
        s.clients.push_back(std::move(c));
    }
}

// Takes every complete line out of the input, deciphering what follows the
// line that turned the cipher on.
void takeLines(ChatServer::State& s, ChatClient& c)
{
    // pos moves over the lines taken, and the buffer is cut once at the end. An unfinished line
    // stays in it for the next read.
    std::size_t pos = 0;
    while (!c.dead && !c.closing) {
        const std::size_t end = c.in.find_first_of("\r\n", pos);
        if (end == std::string::npos) {
            break;
        }
        const std::string line = c.in.substr(pos, end - pos);
        pos = end + 1;
        // A CR whose LF has not come yet: that LF may still be on its way.
        bool lfOwed = c.in[end] == '\r';
        // In "A\r\nB" the CR is at 1 and pos becomes 2, then 3 past the LF. When the LF comes in a
        // later read it looks like an empty line, which is skipped below.
        if (lfOwed && pos < c.in.size() && c.in[pos] == '\n') {
            ++pos;
            lfOwed = false;
        }
        if (line.size() > kChatMaxLine) {
            s.Close(c, "Line too long");
            break;
        }
        if (!line.empty()) {
            s.HandleLine(c, line);
        }
        // HandleLine has just answered a CRYPT. Bytes behind that line came in the same read and
        // passed Received before the cipher was on, so they are deciphered here, once.
        if (c.justSecured) {
            c.justSecured = false;
            applyCipher(c.inKey, &c.in, pos);
            // The missing LF would belong to the clear line and must not use up a byte of the key
            // stream; Received drops it.
            c.dropClearLf = lfOwed && pos == c.in.size();
        }
    }
    c.in.erase(0, pos);
    // What remains has no line end yet, so this keeps a client that sends none from growing the
    // buffer without bound.
    if (!c.closing && c.in.size() > kChatMaxLine) {
        s.Close(c, "Line too long");
    }
}

void readClient(ChatServer::State& s, ChatClient& c)
{
    char buffer[4096];
    // A few reads a wake, so that one flooding client cannot hold the others
    // (or the stop check) off.
    for (int reads = 0; reads < 16; ++reads) {
        const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
        // Zero means the peer ended the connection; an error other than "nothing now" or an
        // interruption ends it as well. A reason set earlier is kept.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            if (c.quitReason.empty()) {
                c.quitReason = "Connection closed";
            }
            c.dead = true;
            return;
        }
        if (n < 0) {
            return;
        }
        c.lastHeard = ChatClock::now();
        // Any bytes count as an answer to a ping, not just a PONG.
        c.pinged = false;
        s.Received(c, buffer, static_cast<std::size_t>(n));
        if (c.dead || c.closing) {
            return;
        }
    }
}

}  // namespace

// Deciphering must cover just the bytes appended now, since what was left in the buffer is clear
// text already.
void ChatServer::State::Received(ChatClient& c, const char* bytes, std::size_t length)
{
    if (silent || c.closing || c.dead || length == 0) {
        return;
    }
    std::size_t skip = 0;
    if (c.dropClearLf) {
        c.dropClearLf = false;
        skip = bytes[0] == '\n' ? 1 : 0;  // the end of the line that started the cipher, sent in clear
    }
    const std::size_t from = c.in.size();
    c.in.append(bytes + skip, length - skip);
    if (c.secure) {
        applyCipher(c.inKey, &c.in, from);
    }
    // Enciphered bytes show that the client has keyed its side, so Send may speak again. A dropped
    // LF adds nothing to the buffer and does not count.
    if (c.awaitingCipher && c.in.size() > from) {
        c.awaitingCipher = false;
    }
    takeLines(*this, c);
}

void ChatServer::State::Sweep()
{
    // Dropping one client can tell others; sweep until nothing changes.
    for (bool again = true; again;) {
        again = false;
        // The walk stops after each removal because the erase shifts the entries and Drop may have
        // marked an earlier client dead.
        for (std::size_t i = 0; i < clients.size(); ++i) {
            if (clients[i]->dead) {
                Drop(*clients[i], clients[i]->quitReason);
                clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
                again = true;
                break;
            }
        }
    }
}

namespace {

void writeClient(ChatServer::State& s, ChatClient& c)
{
    while (!c.out.empty()) {
        // Split at every byte: one byte a wake, so the peer reads them apart.
        const std::size_t chunk = s.split ? 1 : c.out.size();
        // MSG_NOSIGNAL turns a write to a closed connection into an error, where SIGPIPE would by
        // default end the process.
        const ssize_t n = ::send(c.fd, c.out.data(), chunk, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                c.dead = true;
                if (c.quitReason.empty()) {
                    c.quitReason = "Write error";
                }
            }
            return;
        }
        // send may take less than it was given; the rest stays at the front for the next turn.
        c.out.erase(0, static_cast<std::size_t>(n));
        if (s.split) {
            return;
        }
    }
}

// At the default 90000 ms a client is pinged after 90 quiet seconds and closed after 180.
void keepAlive(ChatServer::State& s, ChatClient& c, ChatClock::time_point now)
{
    const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(now - c.lastHeard).count();
    if (c.closing) {
        if (c.out.empty() || now - c.closingSince > std::chrono::seconds(2)) {
            c.dead = true;
        }
        return;
    }
    if (quiet >= 2LL * s.settings.pingMs) {
        s.Close(c, "Ping timeout");
    } else if (quiet >= s.settings.pingMs && !c.pinged && !c.awaitingCipher) {
        // Send would discard a ping while the cipher is awaited, yet pinged would be set, so the
        // ping waits until then.
        s.Send(c, std::string("PING :") + kServerName);
        c.pinged = true;
    }
}

}  // namespace

// stop is looked at once a round, and the poll lasts 50 ms at most, so a stop or a timer is
// noticed soon even when no socket stirs.
void ChatServer::Run(const std::atomic<bool>& stop)
{
    State& s = *m_state;
    std::vector<pollfd> polls;
    while (!stop.load()) {
        polls.clear();
        // The listener takes entry 0, which puts client i at entry i + 1.
        polls.push_back({s.listenFd, POLLIN, 0});
        // In split mode waiting output shortens the poll to 1 ms, because each round writes a
        // single byte per client.
        bool pending = false;
        for (std::unique_ptr<ChatClient>& c : s.clients) {
            short events = POLLIN;
            if (!c->out.empty()) {
                // Split output is paced by the wake-ups, not by the socket.
                events |= s.split ? 0 : POLLOUT;
                pending = true;
            }
            polls.push_back({c->fd, events, 0});
        }
        ::poll(polls.data(), polls.size(), s.split && pending ? 1 : 50);
        if (polls[0].revents & POLLIN) {
            acceptClients(s);
        }
        // Clients accepted just now stand at the end of the list without a poll entry; the count
        // from before keeps the loop away from them.
        const std::size_t polled = polls.size() - 1;
        for (std::size_t i = 0; i < polled && i < s.clients.size(); ++i) {
            ChatClient& c = *s.clients[i];
            const short revents = polls[i + 1].revents;
            if (!c.dead && (revents & (POLLIN | POLLHUP | POLLERR))) {
                readClient(s, c);
            }
        }
        const ChatClock::time_point now = ChatClock::now();
        // Writing is tried whether or not poll reported room, since the replies were often queued
        // in this same round. A full socket just leaves them for the next one.
        for (std::unique_ptr<ChatClient>& c : s.clients) {
            if (!c->dead) {
                keepAlive(s, *c, now);
            }
            if (!c->dead && !c->out.empty()) {
                writeClient(s, *c);
            }
        }
        // Erasing has to wait until the loops over the clients and their poll entries are done.
        s.Sweep();
    }
    // Waiting output gets one last try before the sockets close. Split output is left out, as it
    // would go a byte at a time.
    for (std::unique_ptr<ChatClient>& c : s.clients) {
        if (!c->out.empty() && !s.split) {
            writeClient(s, *c);
        }
        if (c->fd >= 0) {
            ::shutdown(c->fd, SHUT_RDWR);
            ::close(c->fd);
            c->fd = -1;
        }
    }
    s.clients.clear();
    s.channels.clear();
}

}  // namespace testservice
