/*
 * Reads datagrams from two bound sockets and sends them on from the opposite one after random
 * damage and delay. Run is a single-threaded loop: each turn polls both faces, takes at most one
 * datagram from each, decides its fate with the seeded generator and puts what survives into a
 * queue ordered by due time. The same turn then sends whatever is due. ParseArguments should come
 * first, since it checks the addresses that Run converts without looking at the result.
 */
#include "tools/udprelay/UdpRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace udprelay {

namespace {

// The whole text must be a number from 0 to 1: `end` has to reach the closing null, so "0.5x" is
// refused. On failure `*out` keeps its value.
bool parseDouble(const char* text, double* out)
{
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (!end || *end || value < 0.0 || value > 1.0)
        return false;
    *out = value;
    return true;
}

bool parseUnsigned(const char* text, unsigned long max, unsigned long* out)
{
    char* end = nullptr;
    unsigned long value = std::strtoul(text, &end, 10);
    if (!end || *end || value > max)
        return false;
    *out = value;
    return true;
}

// Takes dotted IPv4 only, as inet_pton does not look up host names. The port is stored in network
// byte order.
bool address(const std::string& dotted, uint16_t port, sockaddr_in* out)
{
    std::memset(out, 0, sizeof *out);
    out->sin_family = AF_INET;
    out->sin_port = htons(port);
    return inet_pton(AF_INET, dotted.c_str(), &out->sin_addr) == 1;
}

// Returns a bound socket the caller must close, or -1 with nothing left open.
int bindFace(const std::string& dotted, uint16_t port)
{
    sockaddr_in at;
    if (!address(dotted, port, &at))
        return -1;
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A datagram waiting for its time. It holds its own copy of the bytes because the receive buffer
// is used again for the next one.
struct Pending {
    int fromFace;  // the face it leaves by
    std::vector<unsigned char> bytes;
};

}  // namespace

bool ParseArguments(int argc, char** argv, Settings* s, std::string* error)
{
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (i + 1 >= argc) {
            *error = "missing value for " + name;
            return false;
        }
        const char* value = argv[++i];
        // Whole-number options pass through here and are stored only after their range check. The
        // ", true" behind each assignment keeps `ok` true when the stored value is 0, as with
        // "--seed 0".
        unsigned long number = 0;
        bool ok = true;
        if (name == "--face-a")
            s->faceA = value;
        else if (name == "--face-b")
            s->faceB = value;
        else if (name == "--console-a")
            s->consoleA = value;
        else if (name == "--console-b")
            s->consoleB = value;
        else if (name == "--port")
            ok = parseUnsigned(value, 65535, &number) && number > 0 && ((s->port = static_cast<uint16_t>(number)), true);
        else if (name == "--loss")
            ok = parseDouble(value, &s->loss);
        else if (name == "--duplicate")
            ok = parseDouble(value, &s->duplicate);
        else if (name == "--truncate")
            ok = parseDouble(value, &s->truncate);
        else if (name == "--reorder")
            ok = parseDouble(value, &s->reorder);
        else if (name == "--jitter-ms")
            ok = parseUnsigned(value, 10000, &number) && ((s->jitterMs = static_cast<unsigned int>(number)), true);
        else if (name == "--translator")
            ok = parseUnsigned(value, 1, &number) && ((s->translator = number == 1), true);
        else if (name == "--seed")
            ok = parseUnsigned(value, 0xFFFFFFFFul, &number) && ((s->seed = static_cast<uint32_t>(number)), true);
        else {
            *error = "unknown option " + name;
            return false;
        }
        if (!ok) {
            *error = "bad value for " + name + ": " + value;
            return false;
        }
    }
    // Checked after all options are read, so the defaults are covered too. `probe` is only there
    // to receive the result.
    sockaddr_in probe;
    for (const std::string* a : {&s->faceA, &s->faceB, &s->consoleA, &s->consoleB}) {
        if (!address(*a, s->port, &probe)) {
            *error = "not an address: " + *a;
            return false;
        }
    }
    return true;
}

bool Run(const Settings& s, const std::atomic<bool>& stop, Counts* counts, std::string* error)
{
    // Both are tried before either is tested, so on failure one may be open and has to be closed.
    int faces[2] = {bindFace(s.faceA, s.port), bindFace(s.faceB, s.port)};
    if (faces[0] < 0 || faces[1] < 0) {
        *error = "cannot bind the relay's faces " + s.faceA + " and " + s.faceB;
        for (int fd : faces)
            if (fd >= 0)
                close(fd);
        return false;
    }
    sockaddr_in consoles[2];
    address(s.consoleA, s.port, &consoles[0]);
    address(s.consoleB, s.port, &consoles[1]);
    // A translator knows a console's port only once the console has sent.
    bool mapped[2] = {!s.translator, !s.translator};
    // The same seed gives the same row of draws, shared by all the decisions below. Adding,
    // removing or moving a draw changes what a given seed does to the traffic.
    std::mt19937 random(s.seed);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    using Clock = std::chrono::steady_clock;
    // Sorted by the time each datagram is due; those due at the same moment leave in the order
    // they were put in.
    std::multimap<Clock::time_point, Pending> waiting;
    // Larger than any UDP datagram, so only the truncate setting cuts one short.
    unsigned char buffer[65536];
    Counts local;
    while (!stop.load()) {
        pollfd polls[2] = {{faces[0], POLLIN, 0}, {faces[1], POLLIN, 0}};
        // Waits at most 1 ms even when nothing arrives, so that delayed datagrams leave on time
        // and `stop` is noticed.
        poll(polls, 2, 1);
        for (int face = 0; face < 2; ++face) {
            if (!(polls[face].revents & POLLIN))
                continue;
            sockaddr_in from;
            socklen_t length = sizeof from;
            ssize_t got = recvfrom(faces[face], buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (got < 0)
                continue;
            // Only the console behind this face is let through.
            if (s.translator && from.sin_addr.s_addr != consoles[face].sin_addr.s_addr)
                continue;
            ++local.received;
            if (s.translator) {
                // Learned before the loss draw, so even a datagram that is then lost makes its
                // sender reachable, at the newest port it used.
                consoles[face].sin_port = from.sin_port;
                mapped[face] = true;
            }
            if (share(random) < s.loss) {
                ++local.lost;
                continue;
            }
            Pending out{1 - face, std::vector<unsigned char>(buffer, buffer + got)};
            // The new length runs from 0 to one less than the old, so a 100-byte datagram keeps 0
            // to 99 bytes. An empty one is passed over, since its size minus one would wrap round.
            if (!out.bytes.empty() && share(random) < s.truncate) {
                out.bytes.resize(std::uniform_int_distribution<size_t>(0, out.bytes.size() - 1)(random));
                ++local.truncated;
            }
            int copies = share(random) < s.duplicate ? 2 : 1;
            local.duplicated += static_cast<uint64_t>(copies - 1);
            // Each copy draws its own delay, so the two may leave apart and with other datagrams
            // between them.
            for (int c = 0; c < copies; ++c) {
                // With a jitter of 20 ms an ordinary datagram waits 0 to 20 ms and a reordered one
                // 25 to 45, so ordinary ones arriving within the next 5 ms go out no later than it
                // does. With no jitter the extra wait is 5 ms.
                unsigned int wait = s.jitterMs ? std::uniform_int_distribution<unsigned int>(0, s.jitterMs)(random) : 0;
                // A reordered datagram waits behind the next ones.
                if (share(random) < s.reorder)
                    wait += s.jitterMs + 5;
                waiting.emplace(Clock::now() + std::chrono::milliseconds(wait), out);
            }
        }
        const Clock::time_point now = Clock::now();
        while (!waiting.empty() && waiting.begin()->first <= now) {
            const Pending& p = waiting.begin()->second;
            // Tested when the datagram is due, not when it arrived, so a console that first speaks
            // during the delay still gets it. `fromFace` is the leaving side and so also picks the
            // console it goes to.
            if (!mapped[p.fromFace]) {
                ++local.unmapped;
            } else {
                // A datagram from console A came in by face A and leaves by face B.
                sendto(faces[p.fromFace], p.bytes.data(), p.bytes.size(), 0,
                       reinterpret_cast<const sockaddr*>(&consoles[p.fromFace]), sizeof consoles[0]);
                ++local.forwarded;
            }
            // `p` refers into this entry, so it may be erased only after the last use of `p`.
            waiting.erase(waiting.begin());
        }
    }
    // Datagrams still waiting at the stop are dropped and appear in no count, so the totals need
    // not add up to those received.
    for (int fd : faces)
        close(fd);
    // `counts` may be null, and it is written only here, so a failed bind leaves it untouched.
    if (counts)
        *counts = local;
    return true;
}

}  // namespace udprelay
