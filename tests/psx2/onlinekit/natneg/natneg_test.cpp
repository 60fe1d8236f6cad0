// NAT negotiation from the console's side, against two servers and a
// partner played by the test over loopback, on a clock the test moves:
// what goes out when, what comes back, and who is believed.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/ee/ee.h"
#include "host/net/NetHost.h"
#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Host.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Lobby.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntimeResults.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Platform.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Protocol.h"
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/natneg/natneg.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"
#include "tests/psx2/netruntime/NetRuntimeFixture.h"

namespace {


// Milliseconds, read by the negotiation through `NNCurrentTime`. Time moves only when a test adds
// to it, so a test can stand exactly on a due time and then one millisecond past it.
uint64_t gNow = 1000;
uint64_t FakeClock() { return gNow; }

// Every party has a loopback address of its own, because the negotiation judges a sender by its
// address and the tests must be able to play the wrong one.
const char kConsole[] = "127.0.2.1";
const char kPartner[] = "127.0.2.2";
const char kStranger[] = "127.0.2.3";
const char kServer1[] = "127.0.2.9";
const char kServer2[] = "127.0.2.10";

// The heap for the runtime and the kit alike, and the console's interface up.
void StartConsole()
{
    nettest::InstallHeapHooks();
    cMemoryManager::s_fcnOnlineKitMalloc = nettest::Malloc;
    cMemoryManager::s_fcnOnlineKitRealloc = nettest::Realloc;
    cMemoryManager::s_fcnOnlineKitFree = nettest::Free;
    netHostReset();
    netHostStartInterfaceForTests(kConsole);
}

struct Datagram {
    std::vector<unsigned char> bytes;
    sockaddr_in from{};
    // `from` is kept in network byte order so that it can be passed straight back to SendTo; only
    // the port is converted for comparisons.
    uint16_t FromPort() const { return ntohs(from.sin_port); }
};

// A plain socket of the test's own on a loopback address.
struct Socket {
    // The struct owns the descriptor and closes it when destroyed, so hand it on by pointer or
    // reference: a copy would close it too. It is -1 if the bind failed, which the fixture checks
    // before each test.
    int fd = -1;
    Socket(const char* address, uint16_t port)
    {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at = Address(address, port);
        if (bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
            close(fd);
            fd = -1;
        }
    }
    ~Socket()
    {
        if (fd >= 0)
            close(fd);
    }
    static sockaddr_in Address(const char* address, uint16_t port)
    {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        inet_pton(AF_INET, address, &at.sin_addr);
        return at;
    }
    uint16_t Port() const
    {
        // With port 0 the system picks one, so the real number has to be read back from the
        // socket.
        sockaddr_in at{};
        socklen_t length = sizeof at;
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
        return ntohs(at.sin_port);
    }
    void SendTo(const sockaddr_in& to, const unsigned char* data, size_t length) const
    {
        sendto(fd, data, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    // Every datagram waiting, after a short wait for the first.
    std::vector<Datagram> Drain(int waitMs = 100) const
    {
        std::vector<Datagram> out;
        pollfd p{fd, POLLIN, 0};
        // Only the first datagram is waited for. Once one has arrived the timeout is 0, so the
        // loop ends as soon as the queue is empty. An empty result costs the full wait, which is
        // why checks for silence often pass a shorter one.
        while (poll(&p, 1, out.empty() ? waitMs : 0) > 0) {
            Datagram d;
            d.bytes.resize(600);
            socklen_t length = sizeof d.from;
            ssize_t got = recvfrom(fd, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<sockaddr*>(&d.from), &length);
            if (got < 0)
                break;
            // Cut to the length received, so that tests can check a datagram's exact size.
            d.bytes.resize(static_cast<size_t>(got));
            out.push_back(d);
        }
        return out;
    }
};

struct Completion {
    NegotiateResult result;
    int socket;
    // Tells a null address from an empty one: failures report no address at all.
    bool hasAddress;
    std::string address;
    uint16_t port;
};

// The callbacks are plain functions and are given no user pointer, so they record into globals,
// which SetUp clears.
std::vector<NegotiateState> gProgress;
std::vector<Completion> gCompleted;

void OnProgress(NegotiateState state, void*) { gProgress.push_back(state); }
void OnCompleted(NegotiateResult result, int socket, sceEENetSockaddrIn* remote, void*)
{
    // The address is copied out while the callback runs, as text and in host byte order, so the
    // tests never keep the negotiation's pointer.
    Completion c{result, socket, remote != nullptr, std::string(), 0};
    if (remote) {
        c.address = sceEENetInetNtoa(remote->sin_addr);
        c.port = sceEENetNtohs(remote->sin_port);
        EXPECT_EQ(remote->sin_family, SCE_EENET_AF_INET);
    }
    gCompleted.push_back(c);
}

std::vector<unsigned char> Connect(unsigned char type, int32_t cookie, const char* ip, uint16_t port,
                                   unsigned char gotyourdata, unsigned char finished)
{
    // One layout serves both the server's connect and the partner's ping; the type tells them
    // apart. The IP stays in network order, while the port is given in host order and turned round
    // by the writer.
    _ConnectPacket p{};
    p.version = NN_VERSION;
    p.packettype = type;
    p.cookie = cookie;
    inet_pton(AF_INET, ip, &p.remoteIP);
    p.remotePort = port;
    p.gotyourdata = gotyourdata;
    p.finished = finished;
    std::vector<unsigned char> bytes(CONNECTPACKET_SIZE);
    NNWriteConnectPacket(p, bytes.data());
    return bytes;
}

std::vector<unsigned char> InitAck(int32_t cookie, unsigned char porttype)
{
    // The port type names the registration datagram that is being acknowledged. The other fields
    // stay zero.
    _InitPacket p{};
    p.version = NN_VERSION;
    p.packettype = NN_INITACK;
    p.cookie = cookie;
    p.porttype = porttype;
    std::vector<unsigned char> bytes(INITPACKET_SIZE);
    NNWriteInitPacket(p, bytes.data());
    return bytes;
}

class NatNeg : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The interface has to be up before its address can be read on the next line. The three
        // test sockets are members, already bound by now, and are checked at the end.
        StartConsole();
        cPlatform::m_localAddr = netHostInterfaceAddress();
        NNSetServerNames(kServer1, kServer2);
        NNCurrentTime = FakeClock;
        gNow = 1000;
        gProgress.clear();
        gCompleted.clear();
        ASSERT_GE(server1.fd, 0);
        ASSERT_GE(server2.fd, 0);
        ASSERT_GE(partner.fd, 0);
    }
    void TearDown() override
    {
        // The negotiations go first and take their own sockets with them. The game socket is not
        // theirs, so it is closed here. After that no socket may be open, which makes every test a
        // leak check as well.
        NNFreeNegotiateList();
        if (gameSocket >= 0)
            sceEENetClose(gameSocket);
        EXPECT_EQ(netHostOpenSockets(), 0);
        NNSetServerNames(nullptr, nullptr);
        NNCurrentTime = current_time;
        netHostReset();
    }

    void OpenGameSocket()
    {
        gameSocket = sceEENetSocket(SCE_EENET_AF_INET, SCE_EENET_SOCK_DGRAM, SCE_EENET_IPPROTO_UDP);
        // The port is left at zero so that a free one is chosen, then read back into `gamePort`
        // for comparison with the senders the servers and the partner see.
        sceEENetSockaddrIn at{};
        at.sin_family = SCE_EENET_AF_INET;
        ASSERT_EQ(sceEENetBind(gameSocket, reinterpret_cast<sceEENetSockaddr*>(&at), sizeof at), 0);
        sceEENetSockaddrIn local{};
        int length = sizeof local;
        sceEENetGetsockname(gameSocket, reinterpret_cast<sceEENetSockaddr*>(&local), &length);
        gamePort = sceEENetNtohs(local.sin_port);
    }
    NegotiateError Begin(int32_t cookie = 0x12345678, int clientindex = 1)
    {
        // Without OpenGameSocket the first argument is -1, and the negotiation has only its own
        // socket to work with.
        return NNBeginNegotiationWithSocket(gameSocket, cookie, clientindex, OnProgress, OnCompleted, nullptr);
    }
    // One frame of the runtime: the negotiation thinks, and what reached
    // the game socket is handed over as the transport would.
    void Frame()
    {
        NNThink();
        // Only the game socket is read here; datagrams on the negotiation's own socket are left to
        // NNThink.
        if (gameSocket < 0)
            return;
        unsigned char buffer[600];
        sceEENetFdSet read;
        // A zero timeout makes the select a mere look, so a frame never blocks.
        sceEENetTimeval zero{0, 0};
        for (;;) {
            sceEENetFdZero(&read);
            sceEENetFdAdd(gameSocket, &read);
            if (sceEENetSelect(SCE_EENET_FD_SETSIZE, &read, nullptr, nullptr, &zero) <= 0)
                break;
            sceEENetSockaddrIn from{};
            int length = sizeof from;
            int got = sceEENetRecvfrom(gameSocket, buffer, sizeof buffer, 0, reinterpret_cast<sceEENetSockaddr*>(&from),
                                       &length);
            if (got < 0)
                break;
            NNProcessData(reinterpret_cast<char*>(buffer), got, &from);
        }
    }
    // Frames until something arrived (the loopback is quick but not instant).
    void Settle()
    {
        // About 40 ms of real time, but `gNow` stands still: datagrams get through and no retry or
        // time-out can fall due.
        for (int i = 0; i < 20; ++i) {
            usleep(2000);
            Frame();
        }
    }
    // Ask again after every frame instead of keeping the pointer, since ended negotiations leave
    // the list and another may then be the first.
    const _NATNegotiator* First() { return NNNegotiatorAt(0); }
    // Registration acknowledged by both servers from where the console sent.
    void Register(const std::vector<Datagram>& at1, const std::vector<Datagram>& at2, int32_t cookie)
    {
        // Byte 12 is the port type. Echoing it acknowledges exactly the datagram that came, sent
        // back to the socket it came from.
        for (const Datagram& d : at1)
            server1.SendTo(d.from, InitAck(cookie, d.bytes[12]).data(), INITPACKET_SIZE);
        for (const Datagram& d : at2)
            server2.SendTo(d.from, InitAck(cookie, d.bytes[12]).data(), INITPACKET_SIZE);
        Settle();
    }
    // Registered, then told by server 1 that the partner is at its socket.
    sockaddr_in ToPinging(int32_t cookie)
    {
        EXPECT_EQ(Begin(cookie), ne_noerror);
        auto at1 = server1.Drain();
        auto at2 = server2.Drain();
        Register(at1, at2, cookie);
        EXPECT_EQ(First()->state, ns_initack);
        sockaddr_in negotiation{};
        // With a game socket, server 1 hears from two sockets. The connect must go to the
        // negotiation's own, which is the one that sent port type NN_PT_NN1.
        for (const Datagram& d : at1)
            if (d.bytes[12] == NN_PT_NN1)
                negotiation = d.from;
        server1.SendTo(negotiation, Connect(NN_CONNECT, cookie, kPartner, partner.Port(), 0, 0).data(),
                       CONNECTPACKET_SIZE);
        Settle();
        // The first ping has gone out by now and is left in the partner's queue for the caller to
        // inspect.
        EXPECT_EQ(First()->state, ns_connectping);
        return negotiation;
    }

    Socket server1{kServer1, NATNEG_PORT};
    Socket server2{kServer2, NATNEG_PORT};
    // Port 0 gives the partner a free port, which Port() puts into the server's connect.
    Socket partner{kPartner, 0};
    int gameSocket = -1;
    uint16_t gamePort = 0;
};

TEST(NatNegDatagrams, LayoutOfBothKindsBigEndianWithTheMagicFirst)
{
    _InitPacket init{};
    init.version = 2;
    init.packettype = NN_INIT;
    init.cookie = 0x01020304;
    init.porttype = NN_PT_NN2;
    init.clientindex = 1;
    init.usegameport = 1;
    inet_pton(AF_INET, "10.1.2.3", &init.localip);
    init.localport = 0x0E4A;
    unsigned char bytes[INITPACKET_SIZE];
    NNWriteInitPacket(init, bytes);
    // Six bytes of magic, then version, type, the cookie from its highest byte, port type, client
    // index, game port flag, address and port: 21 bytes. Other tests rely on these offsets, with
    // the port type at 12 and the client index at 13.
    const unsigned char expected[INITPACKET_SIZE] = {0xFD, 0xFC, 0x1E, 0x66, 0x6A, 0xB2, 2, 0, 1, 2, 3,
                                                     4,    2,    1,    1,    10,   1,    2, 3, 0x0E, 0x4A};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
    _InitPacket back{};
    ASSERT_TRUE(NNReadInitPacket(bytes, sizeof bytes, &back));
    EXPECT_EQ(back.cookie, 0x01020304);
    EXPECT_EQ(back.localip, init.localip);
    EXPECT_EQ(back.localport, 0x0E4A);

    _ConnectPacket connect{};
    connect.version = 2;
    connect.packettype = NN_CONNECT_PING;
    // A negative cookie shows that all four bytes are written as they are: -2 becomes FF FF FF FE.
    // The port 3658 is 0x0E4A, and the two flags end up at offsets 18 and 19.
    connect.cookie = -2;
    inet_pton(AF_INET, "192.168.0.7", &connect.remoteIP);
    connect.remotePort = 3658;
    connect.gotyourdata = 1;
    connect.finished = 0;
    unsigned char cbytes[CONNECTPACKET_SIZE];
    NNWriteConnectPacket(connect, cbytes);
    const unsigned char cexpected[CONNECTPACKET_SIZE] = {0xFD, 0xFC, 0x1E, 0x66, 0x6A, 0xB2, 2,    7, 0xFF, 0xFF,
                                                         0xFF, 0xFE, 192,  168,  0,    7,    0x0E, 0x4A, 1, 0};
    EXPECT_EQ(std::memcmp(cbytes, cexpected, sizeof cbytes), 0);

    // Too short or without the magic: nothing is read.
    _ConnectPacket none{};
    // One byte short fails even though the magic is right; below, the full length fails because
    // the magic is not.
    EXPECT_FALSE(NNReadConnectPacket(cbytes, CONNECTPACKET_SIZE - 1, &none));
    cbytes[0] = 0;
    EXPECT_FALSE(NNReadConnectPacket(cbytes, CONNECTPACKET_SIZE, &none));
    EXPECT_FALSE(NNReadInitPacket(bytes, INITPACKET_SIZE - 1, &back));
}

TEST_F(NatNeg, RegistrationGoesToBothServersFromTheRightSockets)
{
    for (bool withGame : {true, false}) {
        SCOPED_TRACE(withGame ? "with a game socket" : "without one");
        if (withGame)
            OpenGameSocket();
        ASSERT_EQ(Begin(0x0A0B0C0D, 1), ne_noerror);
        auto at1 = server1.Drain();
        auto at2 = server2.Drain();
        // With a game socket, server 1 gets one datagram from it and one from the negotiation
        // socket; without one, only the latter. Server 2 is written to once in either case, from
        // the negotiation socket.
        ASSERT_EQ(at1.size(), withGame ? 2u : 1u);
        ASSERT_EQ(at2.size(), 1u);
        uint16_t negotiationPort = 0;
        for (const Datagram& d : at1) {
            _InitPacket p{};
            ASSERT_TRUE(NNReadInitPacket(d.bytes.data(), static_cast<int>(d.bytes.size()), &p));
            EXPECT_EQ(p.packettype, NN_INIT);
            EXPECT_EQ(p.version, 2);
            EXPECT_EQ(p.cookie, 0x0A0B0C0D);
            EXPECT_EQ(p.clientindex, 1);
            EXPECT_EQ(p.usegameport, withGame ? 1 : 0);
            EXPECT_EQ(p.localip, cPlatform::m_localAddr);
            // Port types 0 and 1 carry no port.
            EXPECT_EQ(p.localport, 0);
            if (p.porttype == NN_PT_GP) {
                EXPECT_EQ(d.FromPort(), gamePort);
            } else {
                EXPECT_EQ(p.porttype, NN_PT_NN1);
                EXPECT_NE(d.FromPort(), gamePort);
                negotiationPort = d.FromPort();
            }
        }
        _InitPacket p2{};
        ASSERT_TRUE(NNReadInitPacket(at2[0].bytes.data(), INITPACKET_SIZE, &p2));
        EXPECT_EQ(p2.porttype, NN_PT_NN2);
        EXPECT_EQ(at2[0].FromPort(), negotiationPort);
        // Port type 2 names the socket the partner is to reach.
        EXPECT_EQ(p2.localport, withGame ? gamePort : negotiationPort);
        // The round's negotiation is removed before its game socket is closed, so the second round
        // starts from an empty list.
        NNFreeNegotiateList();
        if (withGame) {
            sceEENetClose(gameSocket);
            gameSocket = -1;
        }
    }
}

TEST_F(NatNeg, RegistrationIsRepeatedOnlyForWhatWasNotAcknowledgedThenTimesOut)
{
    OpenGameSocket();
    ASSERT_EQ(Begin(7), ne_noerror);
    auto at1 = server1.Drain();
    // Empties the queue, so that the count further down sees repetitions only.
    server2.Drain();
    // Server 1 acknowledges the negotiation socket's datagram only.
    for (const Datagram& d : at1)
        if (d.bytes[12] == NN_PT_NN1)
            server1.SendTo(d.from, InitAck(7, NN_PT_NN1).data(), INITPACKET_SIZE);
    Settle();
    // One acknowledgement out of three is not enough to leave this state.
    EXPECT_EQ(First()->state, ns_initsent);
    // Due at 500 ms; a repetition comes only once that has passed.
    gNow += NN_INIT_RETRY_MS;
    Frame();
    EXPECT_TRUE(server1.Drain(20).empty());
    gNow += 1;
    Frame();
    auto again = server1.Drain();
    // Of server 1's two datagrams only the game socket's comes again, as the other was
    // acknowledged. Server 2 acknowledged nothing and gets its one again.
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].bytes[12], NN_PT_GP);
    EXPECT_EQ(server2.Drain().size(), 1u);
    // 31 repetitions in all, then the time-out at the next due time.
    for (int i = 1; i <= NN_INIT_MAX_RETRIES; ++i) {
        gNow += NN_INIT_RETRY_MS + 1;
        Frame();
    }
    EXPECT_TRUE(gCompleted.empty());
    EXPECT_EQ(First()->retryCount, NN_INIT_MAX_RETRIES + 1);
    gNow += NN_INIT_RETRY_MS + 1;
    Frame();
    ASSERT_EQ(gCompleted.size(), 1u);
    EXPECT_EQ(gCompleted[0].result, nr_inittimeout);
    EXPECT_EQ(gCompleted[0].socket, -1);
    EXPECT_FALSE(gCompleted[0].hasAddress);
    EXPECT_EQ(First()->state, ns_canceled);
    // The socket is closed at once, but the cancelled entry stays until the next think removes it,
    // hence the extra frame before the count.
    EXPECT_EQ(First()->negotiateSock, -1);
    Frame();
    EXPECT_EQ(NNNegotiatorCount(), 0);
}

TEST_F(NatNeg, WithAGameSocketSuccessComesWhenThePartnerHeardUs)
{
    OpenGameSocket();
    const int32_t cookie = 0x51;
    const sockaddr_in negotiation = ToPinging(cookie);
    // Progress is reported for these two steps only; the state in which Begin leaves the
    // negotiation is not announced.
    EXPECT_EQ(gProgress, (std::vector<NegotiateState>{ns_initack, ns_connectping}));
    // The connect was acknowledged to the server, from the negotiation socket.
    auto acks = server1.Drain();
    ASSERT_EQ(acks.size(), 1u);
    // The acknowledgement of a connect has the init layout, not the connect's: 21 bytes, in which
    // byte 13 is the client index given to Begin.
    EXPECT_EQ(acks[0].bytes.size(), static_cast<size_t>(INITPACKET_SIZE));
    EXPECT_EQ(acks[0].bytes[7], NN_CONNECT_ACK);
    EXPECT_EQ(acks[0].bytes[13], 1);
    for (int i = 12; i < INITPACKET_SIZE; ++i) {
        if (i != 13) {
            EXPECT_EQ(acks[0].bytes[i], 0) << "byte " << i;
        }
    }
    EXPECT_EQ(acks[0].FromPort(), ntohs(negotiation.sin_port));
    // The first ping goes from the game socket to the announced address.
    auto pings = partner.Drain();
    ASSERT_EQ(pings.size(), 1u);
    EXPECT_EQ(pings[0].FromPort(), gamePort);
    _ConnectPacket ping{};
    ASSERT_TRUE(NNReadConnectPacket(pings[0].bytes.data(), CONNECTPACKET_SIZE, &ping));
    EXPECT_EQ(ping.packettype, NN_CONNECT_PING);
    // The ping repeats the partner's own announced port, not the console's.
    EXPECT_EQ(ping.remotePort, partner.Port());
    EXPECT_EQ(ping.gotyourdata, 0);
    EXPECT_EQ(ping.finished, 0);

    // The partner's translated port differs from the announced one: its
    // address still counts, and the port it came from is the one to use.
    Socket other{kPartner, 0};
    // Sent from the partner's address but another port, with `gotyourdata` set: the partner has
    // heard the console. That completes the negotiation at once, since the caller already owns the
    // game socket and need not wait for the linger.
    other.SendTo(pings[0].from, Connect(NN_CONNECT_PING, cookie, kConsole, gamePort, 1, 0).data(), CONNECTPACKET_SIZE);
    Settle();
    ASSERT_EQ(gCompleted.size(), 1u);
    EXPECT_EQ(gCompleted[0].result, nr_success);
    EXPECT_EQ(gCompleted[0].socket, gameSocket);
    EXPECT_EQ(gCompleted[0].address, kPartner);
    EXPECT_EQ(gCompleted[0].port, other.Port());
    EXPECT_EQ(First()->state, ns_finished);

    // A connect arriving again is acknowledged again and changes nothing.
    server1.SendTo(negotiation, Connect(NN_CONNECT, cookie, kStranger, 9, 0, 0).data(), CONNECTPACKET_SIZE);
    Settle();
    EXPECT_EQ(server1.Drain().size(), 1u);
    EXPECT_EQ(First()->state, ns_finished);
    EXPECT_EQ(First()->guessedPort, other.Port());

    // While it lingers it answers a partner still pinging, as finished.
    // An answer lost on the way makes the partner ping again a retry
    // period later: the answer does not end the linger sooner, so that
    // ping is answered too.
    const uint64_t lingerEnd = First()->retryTime;
    for (int answer = 0; answer < 2; ++answer) {
        other.SendTo(pings[0].from, Connect(NN_CONNECT_PING, cookie, kConsole, gamePort, 1, 0).data(),
                     CONNECTPACKET_SIZE);
        Settle();
        auto answers = other.Drain();
        ASSERT_EQ(answers.size(), 1u) << "answer " << answer;
        EXPECT_EQ(answers[0].bytes[18], 1);
        EXPECT_EQ(answers[0].bytes[19], 1);
        EXPECT_EQ(First()->retryTime, lingerEnd);
        // Two rounds move the clock by 2 * 701 = 1402 ms, which is still inside the linger.
        gNow += NN_PING_RETRY_MS + 1;
        Frame();
        ASSERT_EQ(NNNegotiatorCount(), 1) << "answer " << answer;
    }
    // An answer near the linger's end keeps it a retry period longer.
    gNow = lingerEnd - 100;
    other.SendTo(pings[0].from, Connect(NN_CONNECT_PING, cookie, kConsole, gamePort, 1, 0).data(), CONNECTPACKET_SIZE);
    Settle();
    EXPECT_EQ(other.Drain().size(), 1u);
    EXPECT_EQ(First()->retryTime, gNow + NN_PING_RETRY_MS);
    gNow = lingerEnd + 1;
    Frame();
    EXPECT_EQ(NNNegotiatorCount(), 1);
    // It ends when its retry time passes, without a second report.
    gNow += NN_PING_RETRY_MS;
    Frame();
    Frame();
    EXPECT_EQ(NNNegotiatorCount(), 0);
    // Success was reported when the partner was heard; the linger's end must not report it again.
    EXPECT_EQ(gCompleted.size(), 1u);
}

TEST_F(NatNeg, WithoutAGameSocketItsOwnSocketIsHandedOverAfterTheLinger)
{
    const int32_t cookie = 0x52;
    ToPinging(cookie);
    auto pings = partner.Drain();
    ASSERT_EQ(pings.size(), 1u);
    // Pinged from the negotiation socket, which the partner then answers.
    partner.SendTo(pings[0].from, Connect(NN_CONNECT_PING, cookie, kConsole, 0, 1, 1).data(), CONNECTPACKET_SIZE);
    Settle();
    EXPECT_EQ(First()->state, ns_finished);
    // Finished but not yet reported: the negotiation still needs its socket to answer a partner
    // that keeps pinging, so it cannot give the socket away before the linger is over.
    EXPECT_TRUE(gCompleted.empty());
    gNow += NN_FINISHED_LINGER_MS;
    Frame();
    EXPECT_TRUE(gCompleted.empty());
    // The linger must be exceeded and not merely reached: at exactly its length nothing happens,
    // one millisecond later the socket is handed over.
    gNow += 1;
    Frame();
    ASSERT_EQ(gCompleted.size(), 1u);
    EXPECT_EQ(gCompleted[0].result, nr_success);
    EXPECT_EQ(gCompleted[0].address, kPartner);
    EXPECT_EQ(gCompleted[0].port, partner.Port());
    const int handed = gCompleted[0].socket;
    ASSERT_GE(handed, 0);
    // The entry leaves the list without closing the socket it has handed over.
    Frame();
    EXPECT_EQ(NNNegotiatorCount(), 0);
    // Still open: it is the caller's now, and reaches the partner.
    const unsigned char hello[] = "hello";
    sceEENetSockaddrIn to{};
    to.sin_family = SCE_EENET_AF_INET;
    to.sin_port = sceEENetHtons(partner.Port());
    to.sin_addr.s_addr = sceEENetInetAddr(kPartner);
    EXPECT_EQ(sceEENetSendto(handed, hello, 5, 0, reinterpret_cast<sceEENetSockaddr*>(&to), sizeof to), 5);
    EXPECT_EQ(partner.Drain().size(), 1u);
    // Closing it is the caller's duty. Left open, it would fail the socket count in TearDown.
    sceEENetClose(handed);
}

TEST_F(NatNeg, OnlyTheServersConnectAndOnlyTheAnnouncedPartnerPings)
{
    const int32_t cookie = 0x53;
    ASSERT_EQ(Begin(cookie), ne_noerror);
    auto at1 = server1.Drain();
    auto at2 = server2.Drain();
    Register(at1, at2, cookie);
    ASSERT_EQ(First()->state, ns_initack);
    // There is no game socket here, so the only datagram at server 1 came from the negotiation
    // socket.
    const sockaddr_in negotiation = at1[0].from;
    // A stranger, and a server's address on another port, cannot steer it.
    Socket stranger{kStranger, 0};
    Socket otherPort{kServer1, 0};
    // All three send a well-formed connect with the right cookie. It is still ignored, because a
    // connect counts only from a server's address and the negotiation port together; even the real
    // partner may not send one.
    for (const Socket* s : {&stranger, &otherPort, &partner})
        s->SendTo(negotiation, Connect(NN_CONNECT, cookie, kStranger, 5, 0, 0).data(), CONNECTPACKET_SIZE);
    Settle();
    EXPECT_EQ(First()->state, ns_initack);
    EXPECT_TRUE(stranger.Drain(20).empty());
    EXPECT_TRUE(partner.Drain(20).empty());
    // Server 2 may connect too.
    server2.SendTo(negotiation, Connect(NN_CONNECT, cookie, kPartner, partner.Port(), 0, 0).data(),
                   CONNECTPACKET_SIZE);
    Settle();
    // Registration was acknowledged but no connect had been accepted, so this change of state is
    // due to server 2 alone.
    ASSERT_EQ(First()->state, ns_connectping);
    auto pings = partner.Drain();
    ASSERT_EQ(pings.size(), 1u);
    // A ping from anywhere but the partner's address is not believed.
    stranger.SendTo(pings[0].from, Connect(NN_CONNECT_PING, cookie, kConsole, 0, 1, 1).data(), CONNECTPACKET_SIZE);
    Settle();
    EXPECT_EQ(First()->state, ns_connectping);
    EXPECT_EQ(First()->gotRemoteData, 0);
    EXPECT_EQ(First()->guessedIP, sceEENetInetAddr(kPartner));
    EXPECT_TRUE(stranger.Drain(20).empty());
    // One without `gotyourdata` from the partner is answered with it set.
    partner.SendTo(pings[0].from, Connect(NN_CONNECT_PING, cookie, kConsole, 0, 0, 0).data(), CONNECTPACKET_SIZE);
    Settle();
    auto answer = partner.Drain();
    ASSERT_EQ(answer.size(), 1u);
    // The console now has the partner's data and says so in byte 18. Byte 19 stays 0 and the state
    // does not move, because the partner has not yet said that it hears the console.
    EXPECT_EQ(answer[0].bytes[18], 1);
    EXPECT_EQ(answer[0].bytes[19], 0);
    EXPECT_EQ(First()->state, ns_connectping);
}

TEST_F(NatNeg, TheServersVerdictInTheConnect)
{
    const struct {
        unsigned char finished;
        // Values 1 and 2 have results of their own, and the two others tried both give an unknown
        // error. A connect with 0, as the other tests send it, carries no verdict and starts the
        // pinging.
        NegotiateResult result;
    } cases[] = {{1, nr_deadbeatpartner}, {2, nr_inittimeout}, {3, nr_unknownerror}, {200, nr_unknownerror}};
    int32_t cookie = 0x60;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.finished));
        gCompleted.clear();
        // A new cookie for each case, 0x61 to 0x64, so that nothing left from one round can match
        // the next.
        ASSERT_EQ(Begin(++cookie), ne_noerror);
        auto at1 = server1.Drain();
        server2.Drain();
        // Even before registration was acknowledged.
        server1.SendTo(at1[0].from, Connect(NN_CONNECT, cookie, kPartner, 1, 0, c.finished).data(), CONNECTPACKET_SIZE);
        Settle();
        ASSERT_EQ(gCompleted.size(), 1u);
        EXPECT_EQ(gCompleted[0].result, c.result);
        // A verdict of failure gives no socket to the caller.
        EXPECT_EQ(gCompleted[0].socket, -1);
        // No acknowledgement for a verdict.
        EXPECT_TRUE(server1.Drain(20).empty());
        Frame();
        EXPECT_EQ(NNNegotiatorCount(), 0);
    }
}

TEST_F(NatNeg, TimersAfterRegistrationAndWhilePinging)
{
    // No partner within 60 s of the acknowledgement.
    ASSERT_EQ(Begin(0x70), ne_noerror);
    auto at1 = server1.Drain();
    auto at2 = server2.Drain();
    Register(at1, at2, 0x70);
    ASSERT_EQ(First()->state, ns_initack);
    // Standing exactly on the limit is not yet too late; the next millisecond is.
    gNow += NN_PARTNER_WAIT_MS;
    Frame();
    EXPECT_TRUE(gCompleted.empty());
    gNow += 1;
    Frame();
    ASSERT_EQ(gCompleted.size(), 1u);
    EXPECT_EQ(gCompleted[0].result, nr_deadbeatpartner);
    // Lets the cancelled negotiation leave the list, because ToPinging looks at the first entry
    // and would otherwise see the old one.
    Frame();
    gCompleted.clear();

    // A partner that never answers: 21 repetitions every 700 ms, then a time-out.
    ToPinging(0x71);
    // The first ping, sent on entering the state, is taken out here so that it does not count as a
    // repetition.
    EXPECT_EQ(partner.Drain().size(), 1u);
    // From 0 up to and including 20 makes 21 rounds of 701 ms. The pings pile up in the partner's
    // socket and are counted together after the loop.
    for (int i = 0; i <= NN_PING_MAX_RETRIES; ++i) {
        gNow += NN_PING_RETRY_MS + 1;
        Frame();
    }
    EXPECT_EQ(partner.Drain().size(), static_cast<size_t>(NN_PING_MAX_RETRIES + 1));
    EXPECT_TRUE(gCompleted.empty());
    gNow += NN_PING_RETRY_MS + 1;
    Frame();
    ASSERT_EQ(gCompleted.size(), 1u);
    // The same result as for a registration that nobody acknowledged, so the caller cannot tell
    // the two apart by it.
    EXPECT_EQ(gCompleted[0].result, nr_inittimeout);
}

TEST_F(NatNeg, DatagramsTooShortOrOfNoNegotiationAreIgnored)
{
    const int32_t cookie = 0x80;
    ASSERT_EQ(Begin(cookie), ne_noerror);
    server1.Drain();
    server2.Drain();
    // The datagrams are passed in directly instead of being sent, which lets the test choose the
    // stated length freely. The sender is server 1 at the right port, so the contents alone
    // decide.
    sceEENetSockaddrIn server{};
    server.sin_family = SCE_EENET_AF_INET;
    server.sin_port = sceEENetHtons(NATNEG_PORT);
    server.sin_addr.s_addr = sceEENetInetAddr(kServer1);
    std::vector<unsigned char> ack = InitAck(cookie, NN_PT_NN1);
    // 20 bytes of an init acknowledgement: one short.
    NNProcessData(reinterpret_cast<char*>(ack.data()), INITPACKET_SIZE - 1, &server);
    EXPECT_EQ(First()->initAckRecv[NN_PT_NN1], 0);
    // Another cookie, or the magic broken.
    std::vector<unsigned char> other = InitAck(cookie + 1, NN_PT_NN1);
    NNProcessData(reinterpret_cast<char*>(other.data()), INITPACKET_SIZE, &server);
    // Flips one bit in the last byte of the magic; the same operation further down restores it.
    ack[5] ^= 1;
    NNProcessData(reinterpret_cast<char*>(ack.data()), INITPACKET_SIZE, &server);
    EXPECT_EQ(First()->initAckRecv[NN_PT_NN1], 0);
    ack[5] ^= 1;
    // An unknown port type marks nothing; the version is not looked at.
    ack[12] = 3;
    ack[6] = 9;
    NNProcessData(reinterpret_cast<char*>(ack.data()), INITPACKET_SIZE, &server);
    // The sum over all three port types shows that the unknown type 3 marked none of them.
    EXPECT_EQ(First()->initAckRecv[0] + First()->initAckRecv[1] + First()->initAckRecv[2], 0);
    ack[12] = NN_PT_NN1;
    // Accepted although its version byte is still 9.
    NNProcessData(reinterpret_cast<char*>(ack.data()), INITPACKET_SIZE, &server);
    EXPECT_EQ(First()->initAckRecv[NN_PT_NN1], 1);
    // A connect of 20 bytes is whole.
    std::vector<unsigned char> connect = Connect(NN_CONNECT, cookie, kPartner, partner.Port(), 0, 0);
    NNProcessData(reinterpret_cast<char*>(connect.data()), CONNECTPACKET_SIZE - 1, &server);
    EXPECT_EQ(First()->state, ns_initsent);
    NNProcessData(reinterpret_cast<char*>(connect.data()), CONNECTPACKET_SIZE, &server);
    // A connect is taken even though only one registration datagram has been acknowledged: the
    // state goes straight on to pinging.
    EXPECT_EQ(First()->state, ns_connectping);
}

TEST_F(NatNeg, EchoRequestsAreAnsweredFromTheNegotiationSocket)
{
    ASSERT_EQ(Begin(0x90), ne_noerror);
    auto at1 = server1.Drain();
    server2.Drain();
    std::vector<unsigned char> echo = InitAck(0x90, NN_PT_NN1);
    echo[7] = NN_ERTTEST;
    // A mark in the last byte shows that the reply carries the whole datagram back and not just
    // its header.
    echo[20] = 0x5A;
    server2.SendTo(at1[0].from, echo.data(), echo.size());
    Settle();
    auto replies = server2.Drain();
    ASSERT_EQ(replies.size(), 1u);
    // The type is the one byte that may differ between request and reply.
    echo[7] = NN_ERTACK;
    EXPECT_EQ(replies[0].bytes, echo);
    EXPECT_EQ(replies[0].FromPort(), at1[0].FromPort());
}

TEST_F(NatNeg, TwoNegotiationsUnderOneCookieDatagramsAndEndingsGoToTheFirst)
{
    ASSERT_EQ(Begin(0xA0), ne_noerror);
    ASSERT_EQ(Begin(0xA0), ne_noerror);
    ASSERT_EQ(NNNegotiatorCount(), 2);
    auto at1 = server1.Drain();
    server2.Drain();
    // A verdict sent to the second's socket still lands on the first.
    const sockaddr_in second = at1.back().from;
    ASSERT_NE(ntohs(second.sin_port), at1.front().FromPort());
    server1.SendTo(second, Connect(NN_CONNECT, 0xA0, kPartner, 1, 0, 1).data(), CONNECTPACKET_SIZE);
    Settle();
    ASSERT_EQ(gCompleted.size(), 1u);
    // The cookie picks the negotiation, not the socket the datagram came in on, and the search
    // stops at the first match. The one left is the second, still waiting with its socket open.
    EXPECT_EQ(NNNegotiatorCount(), 1);
    EXPECT_EQ(First()->state, ns_initsent);
    EXPECT_NE(First()->negotiateSock, -1);
}

TEST_F(NatNeg, UnknownServersRefuseTheStartAndAreLookedUpAgainNextTime)
{
    NNSetServerNames("", kServer2);
    EXPECT_EQ(Begin(), ne_dnserror);
    EXPECT_EQ(NNNegotiatorCount(), 0);
    // Zero stands for a server whose address is not known. Server 2 was found, but both are needed
    // for a start.
    EXPECT_EQ(NNServerAddress(0), 0u);
    EXPECT_EQ(NNServerAddress(1), sceEENetInetAddr(kServer2));
    NNSetServerNames(kServer1, kServer2);
    // Setting the names again makes the next start look them up afresh, so an earlier failure does
    // not stick.
    EXPECT_EQ(Begin(), ne_noerror);
    EXPECT_EQ(NNServerAddress(0), sceEENetInetAddr(kServer1));
}

}  // namespace

namespace {

// The peer host's negotiated connection, where it cannot be made.
// A console whose transport is up, on a port of its own; the negotiation's
// settings are undone afterwards.
class HostNegotiation : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartConsole();
        cProtocol::Initialize();
        // The transport exists once Initialize has run, and its port is set before Startup brings
        // it up.
        cProtocol::m_pTransport->SetWellKnownPort(0);
        cProtocol::Startup();
    }
    void TearDown() override
    {
        NNSetServerNames(nullptr, nullptr);
        // The cookie is static and would otherwise carry over into the next test.
        cLobby::m_connectionCookie = 0;
        cProtocol::Shutdown();
        cProtocol::Destroy();
        netHostReset();
    }
};

TEST_F(HostNegotiation, WithoutTheFlagNothingHappensAndFailedTriesEachTakeANewCookie)
{
    // Counts the used slots of the handler table. Equal counts before and after show that a failed
    // negotiation takes back any handler it added.
    auto handlers = [] {
        int n = 0;
        for (cProtocolMessageHandlerInfo* slot : cProtocol::m_pHandlerTable)
            n += slot != nullptr;
        return n;
    };
    const int before = handlers();
    {
        cHost host;
        // The flag is not set yet, so the call reports 1 at once and neither adds a handler nor
        // starts a negotiation.
        EXPECT_EQ(host.HostConnectionNegotiation(0), 1);
        EXPECT_EQ(handlers(), before);
        EXPECT_EQ(NNNegotiatorCount(), 0);

        // The lobby's negotiation still lingers under the match's cookie:
        // the renegotiation ends it, or it would take the new one's datagrams.
        NNSetServerNames(kServer1, kServer2);
        // Given no game socket, this negotiation owns exactly one socket. That is the one missing
        // from the count at the end.
        ASSERT_EQ(NNBeginNegotiationWithSocket(-1, 3, 0, nullptr, nullptr, nullptr), ne_noerror);
        const int openWithLobbys = netHostOpenSockets();

        // No server can be found: every try fails at its start, none waits.
        NNSetServerNames("", "");
        int waits = 0;
        // The hook is a plain function pointer, so its lambda can capture nothing and reaches the
        // counter through a static pointer. The hook is cleared before the counter goes out of
        // scope.
        static int* waitCount = nullptr;
        waitCount = &waits;
        cHost::m_fcnNegotiationWait = [] { ++*waitCount; };
        cLobby::m_connectionCookie = 3;
        host.m_bNatNegotiation = 1;
        // The argument is the number of tries after the first: 1 + 2 = 3. The cookie is multiplied
        // by 4 between them, so 3 becomes 12 and then 48.
        EXPECT_EQ(host.HostConnectionNegotiation(2), NETRUNTIME_NEGOTIATION_FAILED);
        EXPECT_EQ(host.m_negotiationResult, NETRUNTIME_NEGOTIATION_FAILED);
        EXPECT_EQ(host.m_bNegotiationVerified, 0);
        // Three tries: 3, 12, 48.
        EXPECT_EQ(host.m_connectionCookie, 48);
        EXPECT_EQ(waits, 0);
        EXPECT_EQ(handlers(), before);
        EXPECT_EQ(NNNegotiatorCount(), 0);
        EXPECT_EQ(netHostOpenSockets(), openWithLobbys - 1);
        cHost::m_fcnNegotiationWait = nullptr;
    }
}

// A negotiation blocks the program between its turns: its fields follow
// real time however the program was paced, as they are again afterwards.
TEST_F(HostNegotiation, WhileANegotiationBlocksTheFieldsFollowRealTime)
{
    {
        cHost host;
        // Servers nobody answers at: the try waits until the test ends it.
        NNSetServerNames("127.0.46.201", "127.0.46.202");
        static cHost* waiting = nullptr;
        static std::vector<bool> pacedWhileWaiting;
        waiting = &host;
        pacedWhileWaiting.clear();
        // Called while the host waits. It notes the pacing, then sets a result, which ends the
        // wait; this is why exactly one entry is expected for each round.
        cHost::m_fcnNegotiationWait = [] {
            pacedWhileWaiting.push_back(eeRealTimePacing());
            waiting->m_negotiationResult = NETRUNTIME_NEGOTIATION_FAILED;
        };
        cLobby::m_connectionCookie = 5;
        host.m_bNatNegotiation = 1;
        // The second round holds the pacing before the call. The negotiation must give up its own
        // hold only, so that afterwards the pacing is as the caller had it, on or off.
        for (bool pacedBefore : {false, true}) {
            if (pacedBefore)
                eeHoldRealTimePacing();
            pacedWhileWaiting.clear();
            EXPECT_EQ(host.HostConnectionNegotiation(0), NETRUNTIME_NEGOTIATION_FAILED);
            EXPECT_EQ(pacedWhileWaiting, std::vector<bool>{true}) << "paced before: " << pacedBefore;
            EXPECT_EQ(eeRealTimePacing(), pacedBefore);
            if (pacedBefore)
                eeReleaseRealTimePacing();
        }
        EXPECT_FALSE(eeRealTimePacing());
        // The hook is static and its lambda points at this host, so it is cleared before the host
        // is destroyed.
        cHost::m_fcnNegotiationWait = nullptr;
    }
}

}  // namespace
