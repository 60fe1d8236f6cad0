// A raw chat client for the chat server's tests, with a cipher of its own so
// that the server's is checked against an independent one. Every wait is
// bounded.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/testservice/ChatServer.h"

namespace chattest {

// The link's stream cipher, written afresh: the schedule starts from 255 - k.
struct Stream {
    std::uint8_t s[256];
    std::uint8_t x = 0;
    std::uint8_t y = 0;

    explicit Stream(const std::string& key = "k")
    {
        for (int k = 0; k < 256; ++k) {
            s[k] = static_cast<std::uint8_t>(255 - k);
        }
        std::uint8_t j = 0;
        for (int k = 0; k < 256; ++k) {
            j = static_cast<std::uint8_t>(j + static_cast<std::uint8_t>(key[k % key.size()]) + s[k]);
            std::swap(s[k], s[j]);
        }
    }
    void Apply(std::string* bytes, std::size_t from = 0)
    {
        for (std::size_t n = from; n < bytes->size(); ++n) {
            x = static_cast<std::uint8_t>(x + 1);
            y = static_cast<std::uint8_t>(y + s[x]);
            std::swap(s[x], s[y]);
            (*bytes)[n] = static_cast<char>((*bytes)[n] ^ s[static_cast<std::uint8_t>(s[x] + s[y])]);
        }
    }
};

// Milliseconds from now until `until`.
inline long long Left(std::chrono::steady_clock::time_point until)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
}

inline std::string Mix(std::string text, const std::string& key)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char>(text[i] ^ key[i % key.size()]);
    }
    return text;
}

// The words of a line: prefix dropped, trailing text last.
inline std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    if (!line.empty() && line[0] == ':') {
        i = line.find(' ');
        if (i == std::string::npos) {
            return words;
        }
    }
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') {
            ++i;
        }
        if (i >= line.size()) {
            break;
        }
        if (line[i] == ':') {
            words.push_back(line.substr(i + 1));
            break;
        }
        const std::size_t end = line.find(' ', i);
        words.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
        i = end == std::string::npos ? line.size() : end;
    }
    return words;
}

// Whether any of the lines holds `part`.
inline bool AnyLineHas(const std::vector<std::string>& lines, const std::string& part)
{
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Word `i` of a line, or an empty text: a missing reply fails the test's
// comparison rather than reading past the words.
inline std::string Word(const std::string& line, std::size_t i)
{
    const std::vector<std::string> words = Words(line);
    return i < words.size() ? words[i] : std::string("<none>");
}

// The last word of a line, or "<none>".
inline std::string Last(const std::string& line)
{
    const std::vector<std::string> words = Words(line);
    return words.empty() ? std::string("<none>") : words.back();
}

class Client {
public:
    ~Client()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }

    bool Connect(const std::string& address, int port = 6667)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET, address.c_str(), &to.sin_addr);
        return ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }

    std::string OwnAddress() const
    {
        sockaddr_in own{};
        socklen_t length = sizeof own;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &length);
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &own.sin_addr, text, sizeof text);
        return text;
    }

    void SendRaw(std::string bytes)
    {
        if (secure) {
            out.Apply(&bytes);
        }
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return;
            }
            sent += static_cast<std::size_t>(n);
        }
    }
    void Send(const std::string& line) { SendRaw(line + "\r\n"); }

    // The next line, or false when none came within `ms` or the link closed.
    bool Line(std::string* line, int ms = 2000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            std::size_t start = in.find_first_not_of("\r\n");
            if (start != std::string::npos) {
                const std::size_t end = in.find_first_of("\r\n", start);
                if (end != std::string::npos) {
                    *line = in.substr(start, end - start);
                    in.erase(0, end);
                    return true;
                }
            }
            const long long left = Left(until);
            if (left <= 0 || !fill(static_cast<int>(left))) {
                return false;
            }
        }
    }

    // Reads until a line whose words begin with `command` (a numeric or a
    // command word); that line, or an empty text.
    std::string Await(const std::string& command, int ms = 2000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        std::string line;
        for (;;) {
            const long long left = Left(until);
            if (left <= 0 || !Line(&line, static_cast<int>(left))) {
                return std::string();
            }
            seen.push_back(line);
            const std::vector<std::string> words = Words(line);
            if (!words.empty() && words[0] == command) {
                return line;
            }
        }
    }

    // Every line arriving within `ms`.
    std::vector<std::string> Drain(int ms = 150)
    {
        std::vector<std::string> lines;
        std::string line;
        while (Line(&line, ms)) {
            lines.push_back(line);
        }
        return lines;
    }

    // Whether the server closed the link within `ms`.
    bool Closed(int ms = 2000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!closed) {
            const long long left = Left(until);
            if (left <= 0) {
                return false;
            }
            fill(static_cast<int>(left));
        }
        return true;
    }

    // Registers as `nick`; the welcome line, or an empty text.
    std::string Register(const std::string& nick, const std::string& user = "u")
    {
        Send("NICK " + nick);
        Send("USER " + user + " 127.0.0.1 chat :" + nick + " plays");
        return Await("001");
    }

    // Asks for the cipher and keys both sides from the 705 challenges; the
    // 705 line, or an empty text.
    std::string StartCipher(const std::string& key = "Qw7mZp", const std::string& ending = "\r\n")
    {
        SendRaw("CRYPT des 1 krex2004ps2" + ending);
        const std::string reply = Await("705");
        const std::vector<std::string> words = Words(reply);
        if (words.size() != 4 || words[2].empty() || words[3].empty()) {
            return reply;
        }
        out = Stream(Mix(words[2], key));
        incoming = Stream(Mix(words[3], key));
        // The 705's own line end came in clear; whatever followed it was ciphered.
        in.erase(0, in.compare(0, 2, "\r\n") == 0 ? 2 : in.empty() ? 0 : 1);
        incoming.Apply(&in);
        secure = true;
        return reply;
    }

    // The byte of the key stream the next byte sent is combined with.
    char NextKeyByte() const
    {
        Stream copy = out;
        std::string probe(1, '\0');
        copy.Apply(&probe);
        return probe[0];
    }

    int fd = -1;
    bool secure = false;
    bool closed = false;
    std::size_t reads = 0;
    std::size_t bytes = 0;
    std::vector<std::string> seen;

private:
    bool fill(int ms)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) {
            return false;
        }
        char buffer[65536];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            closed = true;
            return false;
        }
        ++reads;
        bytes += static_cast<std::size_t>(n);
        const std::size_t from = in.size();
        in.append(buffer, static_cast<std::size_t>(n));
        if (secure) {
            incoming.Apply(&in, from);
        }
        return true;
    }

    std::string in;
    Stream out;
    Stream incoming;
};

// A chat server of its own on one loopback address, served on a thread.
class Served {
public:
    explicit Served(const std::string& address, std::vector<std::string> modes = {}, int pingMs = 90000,
                    const std::string& dir = "/nonexistent", const std::string& key = "")
    {
        testservice::ChatServer::Settings settings;
        settings.pingMs = pingMs;
        server = std::make_unique<testservice::ChatServer>(settings);
        options.address = address;
        options.dir = dir;
        options.modes = std::move(modes);
        options.key = key;
        started = server->Start(options, &error);
        if (started) {
            thread = std::thread([this] { server->Run(stop); });
        }
    }
    ~Served() { Stop(); }

    // Returns once the server's loop has ended.
    void Stop()
    {
        stop.store(true);
        if (thread.joinable()) {
            thread.join();
        }
    }

    testservice::Options options;
    std::unique_ptr<testservice::ChatServer> server;
    std::atomic<bool> stop{false};
    std::thread thread;
    bool started = false;
    std::string error;
};

}  // namespace chattest
