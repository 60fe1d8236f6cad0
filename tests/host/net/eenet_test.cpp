// The socket layer over the host's: one interface per console, datagrams
// bounded by the caller's buffer, nothing that waits unless asked to.
// Every address lies in 127.0.7.0/24.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <string>

#include "host/ee/ee.h"
#include "host/net/NetHost.h"
#include "host/net/eenet.h"

namespace {

// Checks the socket calls over loopback addresses by their results and, after a failure, by the
// thread's error number. The fixture resets the network around each test and expects no socket to
// be left open. Tests that pass data start the interface first, because a bind fails while it is
// down. They bind to port 0, ask sceEENetGetsockname which address and port came out, and send or
// connect there.
sceEENetSockaddrIn Address(const char* dotted, uint16_t port)
{
    sceEENetSockaddrIn a{};
    a.sin_len = sizeof a;
    a.sin_family = SCE_EENET_AF_INET;
    a.sin_port = sceEENetHtons(port);
    a.sin_addr.s_addr = sceEENetInetAddr(dotted);
    return a;
}

// The result points into the argument itself, so it must not be kept beyond the life of that
// address.
const sceEENetSockaddr* Raw(const sceEENetSockaddrIn& a) { return reinterpret_cast<const sceEENetSockaddr*>(&a); }

class EENetTest : public ::testing::Test {
protected:
    void SetUp() override { netHostReset(); }
    void TearDown() override
    {
        // Read before the reset, so the count shows what the test itself left open.
        EXPECT_EQ(netHostOpenSockets(), openAtEnd);
        netHostReset();
    }
    // Non-blocking unless told otherwise, so that a receive on an empty socket returns instead of
    // hanging the test. The checks are EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    int Udp(bool nonBlocking = true)
    {
        int s = sceEENetSocket(SCE_EENET_AF_INET, SCE_EENET_SOCK_DGRAM, SCE_EENET_IPPROTO_UDP);
        EXPECT_GT(s, 0);
        if (nonBlocking) {
            int on = 1;
            EXPECT_EQ(sceEENetSetsockopt(s, SCE_EENET_SOL_SOCKET, SCE_EENET_SO_NBIO, &on, 4), 0);
        }
        return s;
    }
    // Needs the interface to be up. Port 0 leaves the choice of a free port to the host, which
    // keeps tests from colliding on a fixed one.
    int BoundUdp(uint16_t port)
    {
        int s = Udp();
        sceEENetSockaddrIn any = Address("0.0.0.0", port);
        EXPECT_EQ(sceEENetBind(s, Raw(any), sizeof any), 0) << *__sceEENetThreadErrno();
        return s;
    }
    // How many sockets TearDown expects to find open. A test that leaves some open on purpose has
    // to raise it.
    int openAtEnd = 0;
};

TEST_F(EENetTest, WithTheInterfaceDownNothingCanBeBoundOrSent)
{
    // Creating a socket and setting its options works without an interface; only the bind and the
    // send need one.
    int s = Udp();
    sceEENetSockaddrIn any = Address("0.0.0.0", 0);
    EXPECT_EQ(sceEENetBind(s, Raw(any), sizeof any), -1);
    EXPECT_EQ(*__sceEENetThreadErrno(), SCE_EENET_EADDRNOTAVAIL);
    sceEENetSockaddrIn to = Address("127.0.7.2", 40000);
    EXPECT_EQ(sceEENetSendto(s, "x", 1, 0, Raw(to), sizeof to), -1);
    EXPECT_EQ(sceEENetClose(s), 0);
    // The handle is no longer valid after the first close, and a second one has to say so instead
    // of succeeding quietly.
    EXPECT_EQ(sceEENetClose(s), -1);
    EXPECT_EQ(*__sceEENetThreadErrno(), SCE_EENET_EBADF);
}

TEST_F(EENetTest, AnyMeansThisConsolesAddressAndAnotherAddressIsRefused)
{
    netHostStartInterfaceForTests("127.0.7.1");
    int s = BoundUdp(0);
    sceEENetSockaddrIn local{};
    int length = sizeof local;
    ASSERT_EQ(sceEENetGetsockname(s, reinterpret_cast<sceEENetSockaddr*>(&local), &length), 0);
    EXPECT_STREQ(sceEENetInetNtoa(local.sin_addr), "127.0.7.1");
    EXPECT_NE(local.sin_port, 0);

    int other = Udp();
    sceEENetSockaddrIn foreign = Address("127.0.7.9", 0);
    EXPECT_EQ(sceEENetBind(other, Raw(foreign), sizeof foreign), -1);
    EXPECT_EQ(*__sceEENetThreadErrno(), SCE_EENET_EADDRNOTAVAIL);
    sceEENetClose(other);
    sceEENetClose(s);
}

TEST_F(EENetTest, DatagramsCarryTheirSenderAndAnEmptySocketAnswersAtOnce)
{
    netHostStartInterfaceForTests("127.0.7.1");
    int receiver = BoundUdp(0);
    sceEENetSockaddrIn local{};
    int length = sizeof local;
    sceEENetGetsockname(receiver, reinterpret_cast<sceEENetSockaddr*>(&local), &length);

    char buffer[64];
    sceEENetSockaddrIn from{};
    int fromLength = sizeof from;
    // The time covers both the receive and the select below; neither may wait when there is
    // nothing to read. Half a second leaves room for a slow machine.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(sceEENetRecvfrom(receiver, buffer, sizeof buffer, 0, reinterpret_cast<sceEENetSockaddr*>(&from),
                               &fromLength),
              -1);
    EXPECT_EQ(*__sceEENetThreadErrno(), SCE_EENET_EAGAIN);
    sceEENetFdSet read;
    sceEENetFdZero(&read);
    sceEENetFdAdd(receiver, &read);
    // A timeout of zero asks and returns at once, whereas a null pointer would conventionally mean
    // waiting without limit.
    sceEENetTimeval noWait{0, 0};
    EXPECT_EQ(sceEENetSelect(SCE_EENET_FD_SETSIZE, &read, nullptr, nullptr, &noWait), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));

    // An unbound sender is bound to the interface on its first datagram.
    int sender = Udp();
    ASSERT_EQ(sceEENetSendto(sender, "hello", 5, 0, Raw(local), sizeof local), 5);
    // The select that found nothing leaves the receiver out of the set, so it has to be added
    // again before the next one.
    sceEENetFdAdd(receiver, &read);
    // An upper bound only: select returns as soon as the datagram is there.
    sceEENetTimeval wait{2, 0};
    ASSERT_EQ(sceEENetSelect(SCE_EENET_FD_SETSIZE, &read, nullptr, nullptr, &wait), 1);
    EXPECT_TRUE(sceEENetFdIsSet(receiver, &read));
    ASSERT_EQ(sceEENetRecvfrom(receiver, buffer, sizeof buffer, 0, reinterpret_cast<sceEENetSockaddr*>(&from),
                               &fromLength),
              5);
    EXPECT_EQ(std::memcmp(buffer, "hello", 5), 0);
    // The sender was never bound by the test, so this address shows that the first send bound it
    // to the interface.
    EXPECT_STREQ(sceEENetInetNtoa(from.sin_addr), "127.0.7.1");
    EXPECT_EQ(from.sin_family, SCE_EENET_AF_INET);
    sceEENetClose(sender);
    sceEENetClose(receiver);
}

TEST_F(EENetTest, ADatagramLongerThanTheBufferReportsItsSizeWithItsFirstBytes)
{
    netHostStartInterfaceForTests("127.0.7.1");
    int receiver = BoundUdp(0);
    sceEENetSockaddrIn local{};
    int length = sizeof local;
    sceEENetGetsockname(receiver, reinterpret_cast<sceEENetSockaddr*>(&local), &length);
    int sender = Udp();
    char big[100];
    for (int i = 0; i < 100; ++i)
        big[i] = static_cast<char>(i);
    ASSERT_EQ(sceEENetSendto(sender, big, sizeof big, 0, Raw(local), sizeof local), 100);
    char buffer[32] = {};
    int got = -2;
    // The datagram may take a moment to arrive, so EAGAIN is retried up to 200 times with a pause
    // of 1 ms. A success or another error ends the loop at once.
    for (int tries = 0; tries < 200 && (got = sceEENetRecvfrom(receiver, buffer, sizeof buffer, 0, nullptr, nullptr)) < 0 &&
                        *__sceEENetThreadErrno() == SCE_EENET_EAGAIN;
         ++tries)
        sceEENetUsleep(1000);
    EXPECT_EQ(got, -1);
    // The result is -1 for an empty socket too, so only the error number tells a datagram that was
    // too long from one that never came.
    EXPECT_EQ(*__sceEENetThreadErrno(), SCE_EENET_EMSGSIZE);
    // Although the call fails, the first 32 of the 100 bytes are in the buffer.
    EXPECT_EQ(std::memcmp(buffer, big, sizeof buffer), 0);
    sceEENetClose(sender);
    sceEENetClose(receiver);
}

TEST_F(EENetTest, ANonBlockingConnectSaysItIsUnderWayAndCompletes)
{
    netHostStartInterfaceForTests("127.0.7.1");
    int listener = sceEENetSocket(SCE_EENET_AF_INET, SCE_EENET_SOCK_STREAM, SCE_EENET_IPPROTO_TCP);
    ASSERT_GT(listener, 0);
    sceEENetSockaddrIn any = Address("0.0.0.0", 0);
    ASSERT_EQ(sceEENetBind(listener, Raw(any), sizeof any), 0);
    ASSERT_EQ(sceEENetListen(listener, 4), 0);
    sceEENetSockaddrIn where{};
    int length = sizeof where;
    sceEENetGetsockname(listener, reinterpret_cast<sceEENetSockaddr*>(&where), &length);

    // Protocol 0 picks the usual one for the type, so this makes the same kind of socket as the
    // listener.
    int client = sceEENetSocket(SCE_EENET_AF_INET, SCE_EENET_SOCK_STREAM, 0);
    int on = 1;
    sceEENetSetsockopt(client, SCE_EENET_SOL_SOCKET, SCE_EENET_SO_NBIO, &on, 4);
    int result = sceEENetConnect(client, Raw(where), sizeof where);
    // On loopback the connection may be complete at once, so both outcomes are right. The error
    // number is looked at only when the result is not 0, since a success need not set it.
    EXPECT_TRUE(result == 0 || *__sceEENetThreadErrno() == SCE_EENET_EINPROGRESS) << *__sceEENetThreadErrno();
    sceEENetFdSet write;
    sceEENetFdZero(&write);
    sceEENetFdAdd(client, &write);
    sceEENetTimeval wait{2, 0};
    // A connecting socket becomes writable when the attempt is over, so the accept below, which
    // may block, finds a connection waiting.
    EXPECT_EQ(sceEENetSelect(SCE_EENET_FD_SETSIZE, nullptr, &write, nullptr, &wait), 1);
    int accepted = sceEENetAccept(listener, nullptr, nullptr);
    ASSERT_GT(accepted, 0);
    EXPECT_EQ(sceEENetSend(client, "abc", 3, 0), 3);
    // Zeroed and longer than the message, so the 3 bytes received are followed by a terminator for
    // the string comparison.
    char buffer[8] = {};
    EXPECT_EQ(sceEENetRecv(accepted, buffer, sizeof buffer, 0), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(sceEENetShutdown(client, SCE_EENET_SHUT_RDWR), 0);
    EXPECT_EQ(sceEENetRecv(accepted, buffer, sizeof buffer, 0), 0) << "the peer closed";
    for (int s : {accepted, client, listener})
        sceEENetClose(s);
}

TEST_F(EENetTest, ArgumentsOutsideTheirRangesAreRefused)
{
    EXPECT_EQ(sceEENetSocket(SCE_EENET_AF_INET, 3, 0), -1);
    // Each value is valid alone, but a datagram socket cannot carry TCP.
    EXPECT_EQ(sceEENetSocket(SCE_EENET_AF_INET, SCE_EENET_SOCK_DGRAM, SCE_EENET_IPPROTO_TCP), -1);
    // Handles are above 0, and 300 was never handed out, so neither call has a socket to work on.
    EXPECT_EQ(sceEENetRecv(0, nullptr, 0, 0), -1);
    EXPECT_EQ(sceEENetSend(300, "x", 1, 0), -1);
    int s = Udp();
    sceEENetSockaddrIn shortAddress = Address("127.0.7.2", 1);
    // The address is good but its stated length of 8 is less than the structure, so it must be
    // refused before it is read.
    EXPECT_EQ(sceEENetSendto(s, "x", 1, 0, Raw(shortAddress), 8), -1);
    EXPECT_EQ(sceEENetSendto(s, nullptr, 4, 0, Raw(shortAddress), sizeof shortAddress), -1);
    char buffer[4];
    int tooShort = 8;
    sceEENetSockaddrIn from{};
    EXPECT_EQ(sceEENetRecvfrom(s, buffer, 4, 0, reinterpret_cast<sceEENetSockaddr*>(&from), &tooShort), -1);
    EXPECT_EQ(sceEENetSetsockopt(s, 7, SCE_EENET_SO_NBIO, &tooShort, 4), -1);
    sceEENetTimeval negative{-1, 0};
    EXPECT_EQ(sceEENetSelect(SCE_EENET_FD_SETSIZE + 1, nullptr, nullptr, nullptr, &negative), -1);
    sceEENetClose(s);
}

TEST_F(EENetTest, AddressConversions)
{
    EXPECT_EQ(sceEENetInetAddr("127.0.7.3"), sceEENetHtonl(0x7F000703u));
    EXPECT_EQ(sceEENetInetAddr("127.0.7"), 0xFFFFFFFFu);
    EXPECT_EQ(sceEENetInetAddr(nullptr), 0xFFFFFFFFu);
    uint32_t a = 0;
    EXPECT_EQ(sceEENetInetPton(SCE_EENET_AF_INET, "127.0.7.4", &a), 1);
    EXPECT_STREQ(sceEENetInetNtoa(sceEENetInAddr{a}), "127.0.7.4");
    // As in POSIX, 0 means the text is not an address and 1 means it was converted.
    EXPECT_EQ(sceEENetInetPton(SCE_EENET_AF_INET, "nonsense", &a), 0);
    EXPECT_EQ(sceEENetNtohs(sceEENetHtons(3658)), 3658);
    sceEENetHostent* entry = sceEENetGethostbyname("127.0.7.5");
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->h_addr_list[0], nullptr);
    uint32_t found;
    // The list holds plain byte pointers, so the address is copied out rather than read through a
    // cast that might be misaligned. The list ends with a null entry.
    std::memcpy(&found, entry->h_addr_list[0], 4);
    EXPECT_EQ(found, sceEENetInetAddr("127.0.7.5"));
    EXPECT_EQ(entry->h_addr_list[1], nullptr);
    EXPECT_EQ(sceEENetGethostbyname(""), nullptr);
}

TEST_F(EENetTest, TheHardwareAddressIsRandomKeptPrivateAndNeverTheFixedPlaceholder)
{
    uint8_t first[6], second[6];
    // Asked twice, because the address is random once and then has to stay the same.
    ASSERT_TRUE(netHostHardwareAddress(first));
    ASSERT_TRUE(netHostHardwareAddress(second));
    EXPECT_EQ(std::memcmp(first, second, 6), 0);
    const uint8_t placeholder[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_NE(std::memcmp(first, placeholder, 6), 0);
    EXPECT_EQ(first[0] & 0x03, 0x02) << "a locally administered unicast address";
    struct stat st;
    std::string path = std::string(eeUserDirectory()) + "/hwaddr";
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask removes the file type bits, leaving the permissions: read and write for the owner,
    // nothing for anyone else. The file holds the six raw bytes and no more.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 6);
}

}  // namespace
