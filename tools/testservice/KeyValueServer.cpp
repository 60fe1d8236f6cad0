/*
 * Runs a TCP server in a single loop for subclasses that supply the protocol. Start must succeed
 * before Run, which polls the sockets, accepts, reads into each client's input buffer and hands it
 * to Deliver, which cuts out messages for OnMessage. Code along that path ends a connection by
 * setting closing; the end of the turn then calls OnClose, closes the socket and erases the
 * client.
 */
#include "tools/testservice/KeyValueServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <vector>

namespace testservice {

KeyValueServer::~KeyValueServer()
{
    for (KeyValueClient& c : m_clients)
        if (c.fd >= 0)
            close(c.fd);
    if (m_listen >= 0)
        close(m_listen);
}

bool KeyValueServer::Start(const Options& options, std::string* error)
{
    m_options = options;
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listen < 0) {
        *error = "no socket";
        return false;
    }
    int on = 1;
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(m_port));
    if (inet_pton(AF_INET, options.address.c_str(), &address.sin_addr) != 1) {
        *error = "not an address: " + options.address;
        return false;
    }
    if (bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listen, 64) != 0) {
        *error = "cannot listen on " + options.address + ":" + std::to_string(m_port);
        return false;
    }
    return true;
}

// The socket does not block, so a full send buffer is waited out in steps of up to 10 ms, at most
// 199 per call or about two seconds, during which the loop serves no other client. On failure part
// of the bytes may already be out, and the client is marked for closing. MSG_NOSIGNAL turns a
// write to a gone peer into an error instead of SIGPIPE.
bool KeyValueServer::Send(KeyValueClient& client, const std::string& bytes)
{
    size_t sent = 0;
    int turns = 0;
    while (sent < bytes.size() && client.fd >= 0) {
        ssize_t n = send(client.fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR) && ++turns < 200) {
            pollfd p{client.fd, POLLOUT, 0};
            poll(&p, 1, 10);
        } else {
            client.closing = true;
            return false;
        }
    }
    return true;
}

void KeyValueServer::Record(const char* file, const std::string& line) const
{
    std::ofstream out(m_options.dir + "/" + file, std::ios::app);
    out << line << '\n';
}

// Walks the \key\value pairs from the front and stops at the first match; stepping by pairs keeps
// a value that looks like the key from matching. In "\pid\7\name\Bo" the key "name" gives "Bo",
// which runs to the end of the text. The value pointer may be null to test for presence, and its
// target is untouched when the key is absent.
bool KeyValueServer::Value(const std::string& message, const std::string& key, std::string* value)
{
    size_t index = 0;
    while (index < message.size() && message[index] == '\\') {
        size_t keyEnd = message.find('\\', index + 1);
        if (keyEnd == std::string::npos)
            return false;
        size_t valueEnd = message.find('\\', keyEnd + 1);
        if (valueEnd == std::string::npos)
            valueEnd = message.size();
        if (message.compare(index + 1, keyEnd - index - 1, key) == 0) {
            if (value)
                *value = message.substr(keyEnd + 1, valueEnd - keyEnd - 1);
            return true;
        }
        index = valueEnd;
    }
    return false;
}

std::string KeyValueServer::RandomText(size_t length)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::vector<unsigned char> bytes(length);
    if (getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        for (size_t i = 0; i < length; ++i)
            bytes[i] = static_cast<unsigned char>(i * 37 + 11);
    std::string text;
    for (unsigned char b : bytes)
        text += kAlphabet[b % 62];
    return text;
}

// The marker "\final\" is 7 characters long. A message is copied out and erased before OnMessage
// sees it, and a partial one stays buffered for the next read. The loop stops once a handler sets
// closing.
void KeyValueServer::Deliver(KeyValueClient& client)
{
    size_t end;
    while (!client.closing && (end = client.input.find("\\final\\")) != std::string::npos) {
        std::string message = client.input.substr(0, end);
        client.input.erase(0, end + 7);
        OnMessage(client, message);
    }
}

void KeyValueServer::Run(const std::atomic<bool>& stop)
{
    while (!stop.load()) {
        std::vector<pollfd> polls;
        polls.push_back(pollfd{m_listen, POLLIN, 0});
        for (KeyValueClient& c : m_clients)
            polls.push_back(pollfd{c.fd, POLLIN, 0});
        // The 50 ms limit keeps an idle server noticing the stop flag and calling OnTick.
        poll(polls.data(), polls.size(), 50);
        if (polls[0].revents & POLLIN) {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            int fd = accept4(m_listen, reinterpret_cast<sockaddr*>(&from), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd >= 0) {
                m_clients.emplace_back();
                KeyValueClient& c = m_clients.back();
                c.fd = fd;
                c.address = from.sin_addr.s_addr;
                if (!OnConnect(c))
                    c.closing = true;
            }
        }
        // Index 0 is the listener, so the clients start at 1. A client accepted this turn lies
        // past the end of polls and waits for the next turn; erasing inside this loop would put
        // clients and entries out of step.
        size_t i = 1;
        for (KeyValueClient& c : m_clients) {
            if (i < polls.size() && polls[i].fd == c.fd && (polls[i].revents & (POLLIN | POLLHUP | POLLERR)) &&
                !c.closing) {
                char buffer[16384];
                ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
                if (n > 0) {
                    c.input.append(buffer, static_cast<size_t>(n));
                    Deliver(c);
                    // Checked after Deliver, so only the bytes it left in the buffer count.
                    if (c.input.size() > kMaxClientInput)
                        c.closing = true;
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    c.closing = true;
                }
            }
            ++i;
        }
        OnTick();
        for (auto it = m_clients.begin(); it != m_clients.end();) {
            if (it->closing) {
                OnClose(*it);
                close(it->fd);
                it = m_clients.erase(it);
            } else {
                ++it;
            }
        }
    }
}

}  // namespace testservice
