/*
 * Pairs two consoles that share a cookie and tells each where to reach the other. Run reads
 * datagrams from two sockets and hands them to Receive, which acknowledges inits and notes the
 * sender's address by side and port type in a Registration. After each poll SendConnects walks the
 * registrations, sends connects to both sides of a whole pair until they are acknowledged or out
 * of tries, and erases what is finished or expired. Start must succeed before Run, since it binds
 * the sockets and reads the face table. Receive and SendConnects take turns on Run's thread, so
 * the maps need no lock.
 */
#include "tools/testservice/NatNegServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

namespace testservice {

namespace {

using Clock = std::chrono::steady_clock;

const unsigned char kMagic[6] = {0xFD, 0xFC, 0x1E, 0x66, 0x6A, 0xB2};
constexpr unsigned char kVersion = 2;
enum : unsigned char { kInit = 0, kInitAck = 1, kConnect = 5, kConnectAck = 6 };
// readInit asks this many bytes of a connect acknowledgement too, as both types are read with the
// one layout.
constexpr int kInitSize = 21;
constexpr int kConnectSize = 20;
// A connect is repeated until the console acknowledges it, for a while.
constexpr auto kConnectRepeat = std::chrono::milliseconds(500);
// The first connect goes out once the pair is whole and the rest 500 ms apart, so the twentieth
// follows about 9.5 seconds after the first.
constexpr int kConnectTries = 20;
// A registration whose partner never came is forgotten.
constexpr auto kForgetAfter = std::chrono::seconds(120);
// The finished byte: the registration timed out at the server.
constexpr unsigned char kFinishedTimedOut = 2;

// What a console's init datagram says, read with no help from the client's code.
struct Init {
    unsigned char type = 0;
    uint32_t cookie = 0;
    unsigned char portType = 0;
    unsigned char side = 0;
    bool gamePort = false;
};

// The length is checked before any byte is read. Side and port type come out as received, so the
// caller must bound them before they index an array.
bool readInit(const unsigned char* data, ssize_t length, Init* out)
{
    if (length < kInitSize || std::memcmp(data, kMagic, sizeof kMagic) != 0)
        return false;
    out->type = data[7];
    out->cookie = (static_cast<uint32_t>(data[8]) << 24) | (static_cast<uint32_t>(data[9]) << 16) |
                  (static_cast<uint32_t>(data[10]) << 8) | data[11];
    out->portType = data[12];
    out->side = data[13];
    out->gamePort = data[14] != 0;
    return true;
}

// False unless the text is a dotted IPv4 address. The port is stored in network order; callers
// that need just the address pass 0.
bool dotted(const std::string& text, sockaddr_in* out, uint16_t port)
{
    std::memset(out, 0, sizeof *out);
    out->sin_family = AF_INET;
    out->sin_port = htons(port);
    return inet_pton(AF_INET, text.c_str(), &out->sin_addr) == 1;
}

struct Side {
    bool seen[3] = {false, false, false};  // by port type
    sockaddr_in from[3] = {};
    bool gamePort = false;
    bool connectAcked = false;
    int connectsSent = 0;
    Clock::time_point nextConnect{};

    // Port types 1 and 2 are needed in every case, type 0 just when the console's latest init set
    // the game port flag. With that flag, seen {false, true, true} is still incomplete.
    bool Complete() const { return seen[1] && seen[2] && (!gamePort || seen[0]); }
    // Where the partner reaches it: its game socket when it takes part.
    const sockaddr_in& Public() const { return gamePort ? from[0] : from[1]; }
};

struct Registration {
    Side sides[2];
    // A zero time marks an entry that operator[] has just made; Receive then sets it, and
    // kForgetAfter counts from there.
    Clock::time_point started;
    bool paired = false;
};

class NatNegServer : public Server {
public:
    // Start returns on failure without closing what it opened, so this also cleans up after a
    // half-finished Start.
    ~NatNegServer() override
    {
        for (int fd : m_sockets)
            if (fd >= 0)
                close(fd);
    }
    const char* Name() const override { return "natneg"; }

    bool Start(const Options& options, std::string* error) override
    {
        const std::string second = NextAddress(options.address);
        sockaddr_in at[2];
        if (second.empty() || !dotted(options.address, &at[0], kNatNegPort) || !dotted(second, &at[1], kNatNegPort)) {
            *error = "no two addresses from " + options.address;
            return false;
        }
        for (int s = 0; s < 2; ++s) {
            m_sockets[s] = socket(AF_INET, SOCK_DGRAM, 0);
            if (m_sockets[s] < 0 || bind(m_sockets[s], reinterpret_cast<sockaddr*>(&at[s]), sizeof at[s]) != 0) {
                *error = "cannot bind UDP " + (s == 0 ? options.address : second) + ":" + std::to_string(kNatNegPort);
                return false;
            }
        }
        m_silent = options.HasMode("natneg-silent");
        m_refuse = options.HasMode("natneg-refuse");
        return ReadFaces(options.dir + "/natneg.cfg", error);
    }

    void Run(const std::atomic<bool>& stop) override
    {
        unsigned char buffer[512];
        while (!stop.load()) {
            pollfd polls[2] = {{m_sockets[0], POLLIN, 0}, {m_sockets[1], POLLIN, 0}};
            // The 20 ms limit lets the loop notice stop and send connects that fall due while no
            // datagram arrives.
            poll(polls, 2, 20);
            for (int s = 0; s < 2; ++s) {
                if (!(polls[s].revents & POLLIN))
                    continue;
                sockaddr_in from{};
                socklen_t length = sizeof from;
                ssize_t got =
                    recvfrom(m_sockets[s], buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
                // In silent mode the datagram is still read, or it would stay queued and wake poll
                // at once on every turn. No registration forms, so no connects go out either.
                if (got > 0 && !m_silent)
                    Receive(s, buffer, got, from);
            }
            SendConnects();
        }
    }

private:
    bool ReadFaces(const std::string& path, std::string* error)
    {
        std::ifstream in(path);
        if (!in)
            return true;  // no relay between the consoles
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            std::istringstream words(line);
            std::string word, console, face;
            if (!(words >> word) || word[0] == '#')
                continue;
            sockaddr_in a, b;
            if (word != "face" || !(words >> console >> face) || !dotted(console, &a, 0) || !dotted(face, &b, 0)) {
                *error = path + " line " + std::to_string(number) + ": not `face CONSOLE FACE`";
                return false;
            }
            // Both addresses stay in network order, as recvfrom delivers them, so SendConnect can
            // look them up unconverted. A later line for the same console replaces the earlier
            // one.
            m_faces[a.sin_addr.s_addr] = b.sin_addr.s_addr;
        }
        return true;
    }

    void Receive(int server, const unsigned char* data, ssize_t length, const sockaddr_in& from)
    {
        Init init;
        // The side indexes the two entries of Registration::sides, so 2 and above must stop here.
        if (!readInit(data, length, &init) || init.side > 1)
            return;
        if (init.type == kConnectAck) {
            // Uses find, as operator[] would make a new registration out of an acknowledgement
            // that arrives after its cookie was erased.
            auto it = m_registrations.find(init.cookie);
            if (it != m_registrations.end())
                it->second.sides[init.side].connectAcked = true;
            return;
        }
        if (init.type != kInit || init.portType > 2)
            return;
        // The acknowledgement is the datagram itself, retyped.
        unsigned char ack[kInitSize];
        std::memcpy(ack, data, kInitSize);
        ack[7] = kInitAck;
        // Sent from the socket that heard the init and before the server check below, so an init
        // at the wrong server is acknowledged but not registered.
        sendto(m_sockets[server], ack, sizeof ack, 0, reinterpret_cast<const sockaddr*>(&from), sizeof from);
        // Server 2 hears only port type 2, server 1 the others.
        if ((init.portType == 2) != (server == 1))
            return;
        Registration& r = m_registrations[init.cookie];
        if (r.started == Clock::time_point{})
            r.started = Clock::now();
        Side& side = r.sides[init.side];
        // A console past its connect that registers again negotiates afresh
        // under the same cookie. The other side keeps what it registered (a
        // lost acknowledgement may have kept it from being forgotten) and is
        // connected again once the pair is whole.
        if (r.paired && (side.connectAcked || side.connectsSent >= kConnectTries)) {
            side = Side{};
            r.paired = false;
            r.started = Clock::now();
            Side& other = r.sides[1 - init.side];
            other.connectAcked = false;
            other.connectsSent = 0;
        }
        // A repeated init overwrites its own slot: the newest source address counts, and a connect
        // still to be sent goes by it.
        side.seen[init.portType] = true;
        side.from[init.portType] = from;
        side.gamePort = init.gamePort;
        if (!r.paired && r.sides[0].Complete() && r.sides[1].Complete()) {
            r.paired = true;
            for (Side& s : r.sides)
                s.nextConnect = Clock::now();
        }
    }

    void SendConnects()
    {
        const Clock::time_point now = Clock::now();
        for (auto it = m_registrations.begin(); it != m_registrations.end();) {
            Registration& r = it->second;
            // An unpaired registration lives for kForgetAfter from its start; a paired one lives
            // as long as either side may still get a connect.
            bool busy = !r.paired && now - r.started < kForgetAfter;
            if (r.paired) {
                for (int k = 0; k < 2; ++k) {
                    Side& side = r.sides[k];
                    if (side.connectAcked || side.connectsSent >= kConnectTries)
                        continue;
                    busy = true;
                    if (now < side.nextConnect)
                        continue;
                    SendConnect(it->first, side, r.sides[1 - k]);
                    ++side.connectsSent;
                    side.nextConnect = now + kConnectRepeat;
                }
            }
            // erase returns the following iterator, which keeps the walk valid once the current
            // entry is gone.
            it = busy ? std::next(it) : m_registrations.erase(it);
        }
    }

    void SendConnect(uint32_t cookie, const Side& to, const Side& partner)
    {
        sockaddr_in where = partner.Public();
        // The lookup goes by the address of the console being told, not the partner's. A match
        // replaces just the partner's address; the port stays the one it was seen from.
        auto face = m_faces.find(to.from[1].sin_addr.s_addr);
        if (face != m_faces.end())
            where.sin_addr.s_addr = face->second;
        unsigned char packet[kConnectSize] = {};
        std::memcpy(packet, kMagic, sizeof kMagic);
        packet[6] = kVersion;
        packet[7] = kConnect;
        // Most significant byte first, as readInit reads it: cookie 0x01020304 leaves as 01 02 03
        // 04.
        for (int i = 0; i < 4; ++i)
            packet[8 + i] = static_cast<unsigned char>(cookie >> (24 - 8 * i));
        // Address and port are already in network order, so their bytes are copied unchanged. Byte
        // 18 keeps the 0 of the initialiser.
        std::memcpy(packet + 12, &where.sin_addr.s_addr, 4);
        std::memcpy(packet + 16, &where.sin_port, 2);
        packet[19] = m_refuse ? kFinishedTimedOut : 0;
        // To the console's negotiation socket, which reads it whatever its
        // game does meanwhile.
        sendto(m_sockets[0], packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&to.from[1]),
               sizeof to.from[1]);
    }

    int m_sockets[2] = {-1, -1};
    bool m_silent = false;
    bool m_refuse = false;
    std::map<uint32_t, uint32_t> m_faces;  // console -> face, network order
    std::map<uint32_t, Registration> m_registrations;
};

}  // namespace

std::unique_ptr<Server> MakeNatNegServer() { return std::make_unique<NatNegServer>(); }

std::string NextAddress(const std::string& text)
{
    sockaddr_in at;
    if (!dotted(text, &at, 0))
        return std::string();
    const uint32_t host = ntohl(at.sin_addr.s_addr);
    // A last byte of 253 still gives 254, while 254 and 255 have no next address. The addition
    // below therefore never reaches 255 or carries into the third byte.
    if ((host & 0xFF) >= 254)
        return std::string();
    at.sin_addr.s_addr = htonl(host + 1);
    char out[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &at.sin_addr, out, sizeof out);
    return out;
}

}  // namespace testservice
