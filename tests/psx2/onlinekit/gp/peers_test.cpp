// Peer links: the accepting side's check of the signature, framed messages
// both ways, refused transfers, the limits on links that never authenticate,
// the initiating side's road from signature to connection, and what a silent
// link leaves behind.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/md5/md5.h"
#include "tests/psx2/onlinekit/gp/PresenceClient.h"
#include "tools/testservice/Accounts.h"
#include "tools/testservice/PresenceServer.h"

using namespace presencetest;
using servicetest::HandServer;

namespace {

constexpr const char* kHand = "127.0.7.3";
// The logged-in client is profile 5000; the player at the other end of a link is 6000.
constexpr int kOwnProfile = 5000;
constexpr int kOther = 6000;

// Time stands still unless a test adds to it, so a limit cannot run out by accident on a slow
// machine. The value carries over from test to test; only differences matter.
int64_t g_now = 1000000;
int64_t fakeClock() { return g_now; }

// Builds a message as it travels on a link: frame(1, "hel") gives \m\1\len\3\msg\, a line feed,
// hel and a 0 byte. `extra` goes between type and length, as the transfer id does.
std::string frame(int type, const std::string& text, const std::string& extra = "")
{
    return "\\m\\" + std::to_string(type) + extra + "\\len\\" + std::to_string(text.size()) + "\\msg\\\n" + text +
           std::string(1, '\0');
}

// A player's end of a link, played by hand.
struct RawPeer {
    int fd = -1;
    std::string received;
    // The connect returns once the system has queued the connection at the listening socket, so
    // the client need not run for it. It accepts the link at a later pass.
    explicit RawPeer(int port)
    {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.7.1", &a.sin_addr);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    }
    ~RawPeer()
    {
        if (fd >= 0)
            close(fd);
    }
    // The client may have closed the link already. Without MSG_NOSIGNAL such a send would end the
    // whole test program with SIGPIPE.
    void Send(const std::string& bytes) const { ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // Reads what is there; true when the other side closed.
    bool Drain()
    {
        // With a timeout of 0 the poll does not wait, so Drain can be called on each round of a
        // wait without holding up the client. A failed read counts as closed, like an orderly end.
        pollfd p{fd, POLLIN, 0};
        while (poll(&p, 1, 0) == 1) {
            char buffer[4096];
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return true;
            received.append(buffer, static_cast<size_t>(n));
        }
        return false;
    }
};

class PresencePeers : public ::testing::Test {
protected:
    void SetUp() override
    {
        servicetest::InstallHeapHooks();
        netHostReset();
        netHostStartInterfaceForTests("127.0.7.1");
        // The real clock is saved and replaced before the client is built, so the client sees no
        // time but the fake one. TearDown puts it back after the client is gone.
        realClock = gpiClockSeconds;
        gpiClockSeconds = fakeClock;
        server = std::make_unique<HandServer>(kHand, 29900);
        ASSERT_TRUE(server->bound);
        client = std::make_unique<Client>(kHand);
        LogIn();
    }
    void TearDown() override
    {
        client.reset();
        server.reset();
        gpiClockSeconds = realClock;
        netHostReset();
    }

    // A shorter login than the one in the message tests: it answers correctly but does not check
    // what the client sent. Session key 77 shows up in the later expectations.
    void LogIn()
    {
        ASSERT_EQ(client->Login("alpha", "Secret42"), GP_NO_ERROR);
        ASSERT_TRUE(server->Accept(client->Pump()));
        server->Send("\\lc\\1\\challenge\\SC\\id\\1\\final\\");
        std::string login = server->ReceiveUntil("\\final\\", client->Pump());
        std::string digest = digestOf("Secret42");
        std::string user = valueOf(login, "user");
        server->received.clear();
        server->Send("\\lc\\2\\sesskey\\77\\userid\\1\\profileid\\" + std::to_string(kOwnProfile) + "\\proof\\" +
                     testservice::LoginProof(digest, user, "SC", valueOf(login, "challenge")) + "\\id\\1\\final\\");
        ASSERT_TRUE(client->WaitLogin());
        ASSERT_EQ(client->heard.login.result, GP_NO_ERROR);
        gpSetCallback(&client->connection, GP_RECV_BUDDY_MESSAGE, OnMessage, &client->heard);
    }

    int ListeningPort() const { return sceEENetNtohs(static_cast<uint16_t>((*client)->peerPort)); }
    // Runs the full time whatever happens, for checks that something does not occur.
    void Pump(double seconds = 0.2) { servicetest::PumpUntil([] { return false; }, client->Pump(), seconds); }
    bool PumpUntil(const std::function<bool()>& done) { return servicetest::PumpUntil(done, client->Pump()); }
    // The signature is made from the client's own password digest and both profile ids, so the
    // client can work it out for itself and check a link without asking the server.
    std::string RightSignature(int from) const
    {
        return testservice::PeerSignature(digestOf("Secret42"), kOwnProfile, from);
    }
    // Counts the links that have not authenticated yet as well.
    int Links() const
    {
        int n = 0;
        for (GPIPeer_s* p = (*client)->peerList; p; p = p->pnext)
            ++n;
        return n;
    }

    int64_t (*realClock)() = nullptr;
    std::unique_ptr<HandServer> server;
    std::unique_ptr<Client> client;
};

TEST_F(PresencePeers, AnAuthenticatedLinkCarriesMessagesPingsAndRefusesTransfers)
{
    RawPeer peer(ListeningPort());
    peer.Send("\\auth\\\\pid\\6000\\nick\\bob\\sig\\" + RightSignature(kOther) + "\\final\\");
    ASSERT_TRUE(PumpUntil([&] {
        peer.Drain();
        return peer.received == "\\aack\\\\final\\";
    })) << peer.received;
    ASSERT_EQ(Links(), 1);
    EXPECT_EQ((*client)->peerList->profile, kOther);
    EXPECT_EQ((*client)->peerList->state, GPI_PEER_CONNECTED);

    peer.received.clear();
    // Each frame is a message by itself: "hel" and "lo" arrive as two and are not joined.
    peer.Send(frame(1, "hel"));
    peer.Send(frame(1, "lo"));
    ASSERT_TRUE(PumpUntil([&] { return client->heard.messages.size() == 2; }));
    EXPECT_EQ(client->heard.messages[0], std::make_pair(kOther, std::string("hel")));
    EXPECT_EQ(client->heard.messages[1], std::make_pair(kOther, std::string("lo")));

    // The ping is answered on the link it came by, with type 103 and the same text.
    peer.Send(frame(102, "1"));
    ASSERT_TRUE(PumpUntil([&] {
        peer.Drain();
        return peer.received == frame(103, "1");
    })) << peer.received;

    peer.received.clear();
    // A transfer request, type 200, gets a 201 that repeats its id and carries result 2. The id
    // has to come back unchanged, so that the sender can tell which request was refused.
    peer.Send(frame(200, "", "\\xfer\\6000 1 2"));
    std::string refusal = "\\m\\201\\xfer\\6000 1 2\\version\\1\\result\\2\\len\\0\\msg\\\n" + std::string(1, '\0');
    ASSERT_TRUE(PumpUntil([&] {
        peer.Drain();
        return peer.received == refusal;
    })) << peer.received;

    // A transfer id without its three numbers gets no answer.
    peer.received.clear();
    peer.Send(frame(200, "", "\\xfer\\6000 1"));
    Pump();
    peer.Drain();
    EXPECT_EQ(peer.received, "");
    // The malformed request is ignored and does not cost the player the link.
    EXPECT_EQ(Links(), 1);
}

TEST_F(PresencePeers, ASignatureOffByOneCharacterIsRefusedAndClosed)
{
    RawPeer peer(ListeningPort());
    std::string sig = RightSignature(kOther);
    // Picks a character sure to differ from the one there, whatever the signature is.
    sig[5] = sig[5] == 'a' ? 'b' : 'a';
    peer.Send("\\auth\\\\pid\\6000\\nick\\bob\\sig\\" + sig + "\\final\\");
    bool closed = false;
    ASSERT_TRUE(PumpUntil([&] {
        // Drain collects the bytes before it sees the close, so the refusal has been read in full
        // when the wait ends.
        closed = peer.Drain();
        return closed;
    }));
    EXPECT_EQ(peer.received, "\\anack\\\\final\\");
    EXPECT_EQ(Links(), 0);
}

TEST_F(PresencePeers, LinksThatNeverAuthenticateAreFewAndShortLived)
{
    std::vector<std::unique_ptr<RawPeer>> peers;
    // One link more than allowed. The client runs after each, so that they are accepted one by
    // one, and with the clock standing still none of them expires meanwhile.
    for (int i = 0; i < GPI_PEER_MAX_UNAUTHENTICATED + 1; ++i) {
        peers.push_back(std::make_unique<RawPeer>(ListeningPort()));
        Pump(0.05);
    }
    EXPECT_EQ(Links(), GPI_PEER_MAX_UNAUTHENTICATED);
    EXPECT_TRUE(PumpUntil([&] { return peers.back()->Drain(); })) << "the ninth is closed at once";
    // One second beyond the limit, so the outcome does not hang on how the exact limit is treated.
    g_now += GPI_PEER_AUTH_SECONDS + 1;
    Pump(0.1);
    EXPECT_EQ(Links(), 0);
    for (int i = 0; i < GPI_PEER_MAX_UNAUTHENTICATED; ++i)
        EXPECT_TRUE(peers[static_cast<size_t>(i)]->Drain()) << i;
}

// Here the client opens the link. The caller must have a listener bound on port 6500 before it
// calls the helper, since the status names that port.
class PresenceInitiatedPeers : public PresencePeers {
protected:
    // The other player's status names a port, so a message to it opens a
    // link: the signature is asked of the server, then the link connects
    // and shows it.
    void OpenLinkWithMessage(HandServer& listener)
    {
        uint32_t address = ntohl(inet_addr(kHand));
        server->Send("\\bm\\100\\f\\6000\\msg\\|s|1|ss|Online|ls|x|ip|" + std::to_string(address) +
                     "|p|6500\\final\\");
        // The message must wait until the status is stored: without a known port for the player it
        // would go through the server.
        ASSERT_TRUE(PumpUntil([&] {
            GPIProfile* p = nullptr;
            return gpiGetProfile(&client->connection, kOther, &p) && p->buddyStatus;
        }));
        server->received.clear();
        ASSERT_EQ(gpiSendBuddyMessage(&client->connection, kOther, 1, "hello"), GP_NO_ERROR);
        std::string ask = server->ReceiveUntil("\\final\\", client->Pump());
        // Id 2 is the first after the login's 1. The message itself is not sent yet; it stays
        // queued until the link is up.
        EXPECT_EQ(ask, "\\getprofile\\\\sesskey\\77\\profileid\\6000\\id\\2\\final\\");
        server->received.clear();
        // Any text will do as signature: the client passes it on as it is, and judging it is up to
        // the player at the other end.
        server->Send("\\pi\\\\profileid\\6000\\nick\\bob\\sig\\SIGNEDBYTHESERVER\\id\\2\\final\\");
        ASSERT_TRUE(listener.Accept(client->Pump()));
        std::string auth = listener.ReceiveUntil("\\final\\", client->Pump());
        EXPECT_EQ(auth, "\\auth\\\\pid\\5000\\nick\\alpha\\sig\\SIGNEDBYTHESERVER\\final\\");
        listener.received.clear();
    }
};

TEST_F(PresenceInitiatedPeers, AnAcceptedLinkDeliversTheQueuedMessage)
{
    HandServer listener(kHand, 6500);
    ASSERT_TRUE(listener.bound);
    OpenLinkWithMessage(listener);
    listener.Send("\\aack\\\\final\\");
    // Peer frames end in a 0 byte, not in \final\, so that is what to wait for.
    EXPECT_EQ(listener.ReceiveUntil(std::string(1, '\0'), client->Pump()), frame(1, "hello"));
    EXPECT_NE(gpiGetConnectedPeer(&client->connection, kOther), nullptr);
    // The next message to the player takes the same link.
    ASSERT_EQ(gpiSendBuddyMessage(&client->connection, kOther, 1, "again"), GP_NO_ERROR);
    // Emptied before reading, since the first frame's 0 byte would end the wait at once.
    listener.received.clear();
    EXPECT_EQ(listener.ReceiveUntil(std::string(1, '\0'), client->Pump()), frame(1, "again"));
    EXPECT_EQ(server->received.find("\\bm\\1\\"), std::string::npos) << "nothing went through the server";
}

TEST_F(PresenceInitiatedPeers, ARefusalAsksForAFreshSignatureAndASecondEndsTheLink)
{
    HandServer listener(kHand, 6500);
    ASSERT_TRUE(listener.bound);
    OpenLinkWithMessage(listener);
    listener.Send("\\anack\\\\final\\");
    std::string ask = server->ReceiveUntil("\\final\\", client->Pump());
    // The new id shows that this is a second request and that the first signature is not simply
    // used again.
    EXPECT_EQ(ask, "\\getprofile\\\\sesskey\\77\\profileid\\6000\\id\\3\\final\\");
    server->received.clear();
    // The retry comes as a new connection, so the old one is let go before the next Accept.
    listener.CloseClient();
    server->Send("\\pi\\\\profileid\\6000\\sig\\FRESH\\id\\3\\final\\");
    ASSERT_TRUE(listener.Accept(client->Pump()));
    EXPECT_EQ(listener.ReceiveUntil("\\final\\", client->Pump()), "\\auth\\\\pid\\5000\\nick\\alpha\\sig\\FRESH\\final\\");
    listener.Send("\\anack\\\\final\\");
    // The link ends, and the message it held goes through the server.
    EXPECT_EQ(server->ReceiveUntil("\\final\\", client->Pump()), "\\bm\\1\\sesskey\\77\\t\\6000\\msg\\hello\\final\\");
    EXPECT_EQ(Links(), 0);
}

TEST_F(PresenceInitiatedPeers, ASilentLinkIsDroppedAndItsMessageGoesThroughTheServer)
{
    HandServer listener(kHand, 6500);
    ASSERT_TRUE(listener.bound);
    OpenLinkWithMessage(listener);
    // While it waits for the answer the link does not notice a close.
    listener.CloseClient();
    // After 200 seconds the link still waits; with 101 more, 301 in all, it is dropped. The limit
    // lies between the two.
    g_now += 200;
    Pump();
    ASSERT_EQ(Links(), 1);
    EXPECT_EQ((*client)->peerList->state, GPI_PEER_WAITING);
    g_now += 101;
    EXPECT_EQ(server->ReceiveUntil("\\final\\", client->Pump()), "\\bm\\1\\sesskey\\77\\t\\6000\\msg\\hello\\final\\");
    EXPECT_EQ(Links(), 0);
}

// Two consoles' clients on the service: the second hears the first's status
// and the first's message reaches it over their own link.
TEST(PresenceTwoClients, AMessageTravelsOverTheirOwnLink)
{
    servicetest::InstallHeapHooks();
    netHostReset();
    netHostStartInterfaceForTests("127.0.7.1");
    {
        // The service and both clients live in an inner block, so they are gone before the network
        // is reset below.
        servicetest::Service service("127.0.7.2");
        testservice::Account a, b;
        std::string error;
        ASSERT_TRUE(testservice::AddAccount(service.dir.string(), "alpha", "alpha@x.com", "pa", &a, &error));
        ASSERT_TRUE(testservice::AddAccount(service.dir.string(), "bravo", "bravo@x.com", "pb", &b, &error));
        Client first("127.0.7.2");
        Client second("127.0.7.2");
        ASSERT_EQ(first.Login("alpha", "pa"), GP_NO_ERROR);
        ASSERT_TRUE(first.WaitLogin());
        ASSERT_EQ(second.Login("bravo", "pb"), GP_NO_ERROR);
        ASSERT_TRUE(second.WaitLogin());
        // Both clients run in the same loop, because the handshake needs each to answer the other;
        // running just one would leave it waiting.
        auto both = [&] {
            first.Process();
            second.Process();
        };
        gpSetCallback(&second.connection, GP_RECV_BUDDY_MESSAGE, OnMessage, &second.heard);
        gpSetStatus(&second.connection, GP_ONLINE, "Online", "here");
        // The first client has to know the second's status, and with it the port, before it sends.
        // Otherwise the message would take the way through the server.
        ASSERT_TRUE(servicetest::PumpUntil(
            [&] {
                GPIProfile* p = nullptr;
                return gpiGetProfile(&first.connection, b.profileid, &p) && p->buddyStatus;
            },
            both));
        ASSERT_EQ(gpiSendBuddyMessage(&first.connection, b.profileid, 1, "over the link"), GP_NO_ERROR);
        ASSERT_TRUE(servicetest::PumpUntil([&] { return !second.heard.messages.empty(); }, both));
        EXPECT_EQ(second.heard.messages[0], std::make_pair(a.profileid, std::string("over the link")));
        // Both ends must hold the link as connected, each under the other's profile id.
        EXPECT_NE(gpiGetConnectedPeer(&first.connection, b.profileid), nullptr);
        EXPECT_NE(gpiGetConnectedPeer(&second.connection, a.profileid), nullptr);
        EXPECT_EQ(service.Log().find(" 1 over the link"), std::string::npos) << "not through the server";
        EXPECT_TRUE(first.heard.errors.empty());
        EXPECT_TRUE(second.heard.errors.empty());
    }
    netHostReset();
}

}  // namespace
