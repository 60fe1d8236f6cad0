/*
 * Answers the first datagram of a ping exchange with the second. Start binds the UDP socket, then
 * Run waits for datagrams, lets Answer judge and build each reply, and sends it back to the
 * sender. Answer is static and touches no socket, so it can be called without a running server.
 */
#include "tools/testservice/PingerServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace testservice {

namespace {

// The datagram: magic, version, the trip (16 bits), the two ids (16 bits
// each), 24 bytes of the sender's data; big-endian fields.
constexpr std::uint8_t kMagic = 0x91;
constexpr std::uint8_t kVersion = 1;
constexpr std::size_t kSize = 32;

std::uint16_t Get16(const std::uint8_t* at) { return static_cast<std::uint16_t>((at[0] << 8) | at[1]); }

}  // namespace

PingerServer::PingerServer() = default;

PingerServer::~PingerServer()
{
    if (m_socket >= 0)
        close(m_socket);
}

bool PingerServer::Answer(const std::uint8_t* in, std::size_t length, std::uint8_t out[32])
{
    // The length test comes first, so the fields of a short datagram are not read. A first trip
    // carries trip 1, a first id other than 0 and a second id of 0.
    if (length < kSize || in[0] != kMagic || in[1] != kVersion || Get16(in + 2) != 1 || Get16(in + 4) == 0 ||
        Get16(in + 6) != 0)
        return false;
    std::memset(out, 0, kSize);
    out[0] = kMagic;
    out[1] = kVersion;
    // Low byte of the big-endian trip: bytes 2 and 3 are 00 02, trip 2.
    out[3] = 2;
    // The first id goes back; the second stays 0, as this side measures nothing.
    out[4] = in[4];
    out[5] = in[5];
    return true;
}

bool PingerServer::Start(const Options& options, std::string* error)
{
    m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0) {
        *error = std::string("pinger: no socket: ") + std::strerror(errno);
        return false;
    }
    const int on = 1;
    setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(kPingerPort);
    if (inet_pton(AF_INET, options.address.c_str(), &at.sin_addr) != 1 ||
        bind(m_socket, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
        *error = "pinger: cannot listen on " + options.address + " UDP port 13139: " + std::strerror(errno);
        // Closed after the message is built, as close may change errno. The -1 keeps the
        // destructor from closing the descriptor again.
        close(m_socket);
        m_socket = -1;
        return false;
    }
    return true;
}

void PingerServer::Run(const std::atomic<bool>& stop)
{
    while (!stop.load()) {
        pollfd wait{m_socket, POLLIN, 0};
        if (poll(&wait, 1, 50) <= 0)
            continue;
        // Longer datagrams are cut to their first 32 bytes, as a console reads them.
        std::uint8_t in[kSize];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // With MSG_TRUNC Linux returns the datagram's full length: one of 40 bytes gives 40 and
        // passes the size check, though just 32 bytes are stored.
        const ssize_t got = recvfrom(m_socket, in, sizeof in, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &fromLength);
        std::uint8_t out[kSize];
        if (got < 0 || !Answer(in, static_cast<std::size_t>(got), out))
            continue;
        if (sendto(m_socket, out, sizeof out, 0, reinterpret_cast<const sockaddr*>(&from), fromLength) ==
            static_cast<ssize_t>(sizeof out))
            ++m_answered;
    }
}

}  // namespace testservice
