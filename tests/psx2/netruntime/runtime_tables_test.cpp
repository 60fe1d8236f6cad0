// The runtime's small pieces: the checksum, message cursors and codes, URL
// splitting, routing by cookie, the transport's and the runtime's states and
// the kit's memory hooks.
#include <cstring>
#include <vector>

#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/inc/CrcChecksum.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Message.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRand.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntimeResults.h"
#include "psx2/netlibs/netmanager/netruntime/inc/PlatformTime.h"
#include "tests/psx2/netruntime/NetRuntimeFixture.h"

namespace {

// Exercises the runtime's small parts with values worked out by hand: checksum, message cursors,
// URL splitting, cookie routing, state rules, memory hooks and time. Message tests need the heap
// hooks alone, while routing tests build on the network fixture and an initialised protocol. There
// a datagram goes straight into the protocol's Receive, which picks a handler by the leading
// bytes, and the handlers note their calls in a shared list. Hooks and protocol objects are
// static, so tests that replace them put them back or destroy them first.
TEST(NetChecksum, IsCrc32Mpeg2)
{
    // The standard check value for this variant: high bit first, starting from all ones, with no
    // inversion at the end. That is why an empty string returns the starting value unchanged,
    // while null is told apart by 0.
    EXPECT_EQ(cCRCChecksum::StringToCrc32("123456789"), 0x0376E6E7u);
    EXPECT_EQ(cCRCChecksum::StringToCrc32(""), 0xFFFFFFFFu);
    EXPECT_EQ(cCRCChecksum::StringToCrc32(nullptr), 0u);
    EXPECT_EQ(NETRUNTIME_CRC32TABLE[1], 0x04C11DB7u);
    // Bytes above 0x7F count as unsigned.
    EXPECT_NE(cCRCChecksum::StringToCrc32("\xC3\xA9"), cCRCChecksum::StringToCrc32("\x43\x29"));
}

class MessageTest : public ::testing::Test {
protected:
    void SetUp() override { nettest::InstallHeapHooks(); }
};

TEST_F(MessageTest, AShortReadFailsWithoutMovingTheCursor)
{
    cMessage m(16);
    const unsigned char three[3] = {1, 2, 3};
    ASSERT_EQ(m.AddData(three, 3, 1), 1);
    // Reading and writing share one cursor, so it must go back to the start before anything can be
    // read.
    m.SetToBegining();
    unsigned int word = 0;
    // The word needs four bytes and three are there. Extraction returns 0 and leaves the reason in
    // GetLastError, whereas AddData returns its error code directly.
    EXPECT_EQ(m.ExtractData(&word, 1), 0);
    EXPECT_EQ(m.GetLastError(), NETRUNTIME_READ_PAST_CONTENT);
    EXPECT_EQ(m.m_currentOffset, 0u);
    unsigned char byte = 0;
    EXPECT_EQ(m.ExtractData(&byte, 1, 1), 1);
    EXPECT_EQ(byte, 1);
    EXPECT_EQ(m.ExtractData(nullptr, 1, 1), 1) << "a null destination skips";
    EXPECT_EQ(m.ExtractData(&byte, 1, 1), 1);
    EXPECT_EQ(byte, 3);
}

TEST_F(MessageTest, ValuesAreLittleEndianAndStringsCarryTheirNul)
{
    cMessage m;
    const unsigned int word = 0x11223344u;
    const unsigned short half = 0xA1B2;
    ASSERT_EQ(m.AddData(&word, 1), 1);
    ASSERT_EQ(m.AddData(&half, 1), 1);
    ASSERT_EQ(m.AddDataString("ab"), 1);
    ASSERT_EQ(m.AddDataString(""), 1);
    // Four bytes, two, then "ab" with its NUL and the empty string's lone NUL make ten.
    const unsigned char expected[] = {0x44, 0x33, 0x22, 0x11, 0xB2, 0xA1, 'a', 'b', 0, 0};
    ASSERT_EQ(m.GetContentSize(), sizeof expected);
    EXPECT_EQ(std::memcmp(m.GetBuffer()->GetData(), expected, sizeof expected), 0);
    EXPECT_EQ(m.AddDataString(nullptr), NETRUNTIME_NULL_ARGUMENT);

    m.SetToBegining();
    unsigned int w = 0;
    unsigned short h = 0;
    char text[8];
    ASSERT_EQ(m.ExtractData(&w, 1), 1);
    ASSERT_EQ(m.ExtractData(&h, 1), 1);
    EXPECT_EQ(w, word);
    EXPECT_EQ(h, half);
    ASSERT_EQ(m.ExtractDataString(text, sizeof text), 1);
    EXPECT_STREQ(text, "ab");
    // Writing an empty string is allowed but reading one is not. The cursor stays at 4 + 2 + 3 =
    // 9, in front of the NUL, so a reader that wants to go on has to skip that byte itself.
    EXPECT_EQ(m.ExtractDataString(text, sizeof text), 0);
    EXPECT_EQ(m.GetLastError(), NETRUNTIME_EMPTY_STRING) << "an empty string is refused";
    EXPECT_EQ(m.m_currentOffset, 9u);
}

TEST_F(MessageTest, StringsAreCheckedAgainstTheContentAndTheDestination)
{
    cMessage m(8);
    // No NUL among the four bytes: the search must stop at the content's end, not run on into the
    // unused half of the capacity.
    const unsigned char unterminated[4] = {'a', 'b', 'c', 'd'};
    m.AddData(unterminated, 4, 1);
    m.SetToBegining();
    char text[8];
    EXPECT_EQ(m.ExtractDataString(text, sizeof text), 0);
    EXPECT_EQ(m.GetLastError(), NETRUNTIME_READ_PAST_CONTENT);
    cMessage n(8);
    n.AddDataString("abcdef");
    n.SetToBegining();
    // "abcdef" needs seven bytes with its NUL. Since the cursor does not move on failure, the
    // caller can try again with a larger buffer.
    char small[4];
    EXPECT_EQ(n.ExtractDataString(small, sizeof small), 0);
    EXPECT_EQ(n.GetLastError(), NETRUNTIME_STRING_TOO_LONG);
    EXPECT_EQ(n.m_currentOffset, 0u);
}

TEST_F(MessageTest, AWritePastTheCapacityWritesNothing)
{
    // Six bytes hold one word and two more. A second word would end at 8 and is refused whole;
    // "abc" needs four with its NUL, and "a" fits exactly.
    cMessage m(6);
    const unsigned int word = 7;
    ASSERT_EQ(m.AddData(&word, 1), 1);
    EXPECT_EQ(m.AddData(&word, 1), NETRUNTIME_OUT_OF_RANGE);
    EXPECT_EQ(m.GetContentSize(), 4u);
    EXPECT_EQ(m.m_currentOffset, 4u);
    EXPECT_EQ(m.AddDataString("abc"), NETRUNTIME_STRING_TOO_LONG);
    EXPECT_EQ(m.AddDataString("a"), 1);
    EXPECT_EQ(m.GetContentSize(), 6u);
}

TEST_F(MessageTest, BuffersCopyWithinTheirCapacityAndMessagesLeaveBorrowedBuffersAlone)
{
    cBuffer buffer(4096);
    unsigned char out[8];
    EXPECT_EQ(buffer.CopyContent(out, 8, 0), 1) << "the capacity, not the content, bounds a copy";
    // 4090 + 8 is 4098, two past the capacity. The append below would end at 4100, and being
    // refused it must leave the content size at 0.
    EXPECT_EQ(buffer.CopyContent(out, 8, 4090), NETRUNTIME_OUT_OF_RANGE);
    EXPECT_EQ(buffer.AppendData(out, 8, 4092), NETRUNTIME_OUT_OF_RANGE);
    EXPECT_EQ(buffer.GetContentSize(), 0u);
    {
        // A message built on an existing buffer borrows it. The inner scope destroys the message,
        // and the buffer must still be readable afterwards.
        cMessage wrapper(&buffer);
        EXPECT_EQ(wrapper.m_bIncoming, 1);
        wrapper.AddDataString("kept");
    }
    EXPECT_EQ(std::memcmp(buffer.GetData(), "kept", 5), 0);

    cMessage from(16), to(16);
    from.AddDataString("abcdef");
    from.SetToBegining();
    // Moves three of the seven bytes. The next call asks for ten with four left, and must fail
    // before it adds anything to the target.
    EXPECT_EQ(from.ExtractAddData(to, 3), 1);
    EXPECT_EQ(to.GetContentSize(), 3u);
    EXPECT_EQ(from.ExtractAddData(to, 10), 0);
    EXPECT_EQ(from.GetLastError(), NETRUNTIME_READ_PAST_CONTENT);
    EXPECT_EQ(to.GetContentSize(), 3u);
}

TEST(NetURL, AddressAndPortAreSplitAtAnySeparator)
{
    struct Case {
        const char* url;
        unsigned int capacity;
        int length;
        const char* address;
        unsigned short port;
    };
    const Case cases[] = {
        {"netruntime://127.0.8.1:3658", 47, 9, "127.0.8.1", 3658},
        {"netruntime://[10.1.2.3]:99", 47, 8, "10.1.2.3", 99},
        {"netruntime:\\\\host\\7", 47, 4, "host", 7},
        {"netruntime://127.0.8.1:3658", 9, 0, "", 3658},  // too small: nothing copied, the port still stored
        {"netruntime://", 47, 0, "", 0},
        {"netruntime://127.0.8.1:99999", 47, 9, "127.0.8.1", 0},
    };
    for (const Case& c : cases) {
        cHostURL url;
        url.SetURL(c.url);
        char address[47] = "";
        unsigned short port = 0;
        EXPECT_EQ(cTransport::GetAddressFromURL(&url, address, c.capacity, &port), c.length) << c.url;
        EXPECT_STREQ(address, c.address) << c.url;
        EXPECT_EQ(port, c.port) << c.url;
    }
    // A null URL is answered with 0 before either output pointer is used.
    EXPECT_EQ(cTransport::GetAddressFromURL(nullptr, nullptr, 0, nullptr), 0);
    cHostURL url;
    ASSERT_EQ(cTransport::GetURLFromAddress("127.0.8.2", 3658, &url), 1);
    EXPECT_STREQ(url.GetURL(), "netruntime://127.0.8.2:3658");
    sceEENetSockaddrIn address;
    // The result is the length of the address text, nine characters here, so success is any
    // non-zero value and not 1.
    EXPECT_EQ(cTransport::GetSockAddrFromURL(&url, &address), 9);
    EXPECT_EQ(address.sin_family, SCE_EENET_AF_INET);
    // The port is stored in network byte order and must be converted before it is compared.
    EXPECT_EQ(sceEENetNtohs(address.sin_port), 3658);
    EXPECT_EQ(address.sin_addr.s_addr, sceEENetInetAddr("127.0.8.2"));
    std::string longText(400, 'x');
    url.SetURL(longText.c_str());
    // An overlong URL is cut to 255 characters without an error.
    EXPECT_EQ(std::strlen(url.GetURL()), 255u);
}

// Routing by cookie, with a recording handler.
std::vector<std::pair<unsigned int, unsigned int>> gRouted;  // (cursor, content size)
void Record(cTransport*, cMessage* message, cHostURL*)
{
    gRouted.emplace_back(message->m_currentOffset, message->GetContentSize());
}
// Notes 99 twice, a cursor none of the datagrams here could reach, so the tests can tell which
// handler ran.
void Other(cTransport*, cMessage*, cHostURL*) { gRouted.emplace_back(99, 99); }

class RoutingTest : public NetRuntimeTest {
protected:
    void SetUp() override
    {
        NetRuntimeTest::SetUp();
        // The list is global and would otherwise still hold the calls of an earlier test.
        gRouted.clear();
        // Returns 0 if a protocol already exists, so this also asserts that nothing was left over
        // from before.
        ASSERT_EQ(cProtocol::Initialize(), 1);
    }
    // No socket is involved. The buffer lives until this call returns, so a handler may read the
    // message but must not keep it; Record copies two numbers.
    void Deliver(const std::vector<unsigned char>& bytes)
    {
        cBuffer buffer(4096);
        buffer.AppendData(bytes.data(), static_cast<unsigned int>(bytes.size()), 0);
        cHostURL from;
        from.SetURL("netruntime://127.0.8.9:3658");
        cProtocol::m_pInstance->Receive(cProtocol::m_pTransport, &buffer, &from);
    }
};

TEST_F(RoutingTest, TheFirstMatchingCookieTakesTheDatagramPastItsCookie)
{
    cProtocolMessageHandlerInfo reliable;
    reliable.fcnMessageHandler = Record;
    reliable.byMagicCookieData[0] = NETRUNTIME_RELIABLE_COOKIE;
    reliable.byMagicCookieDataLen = 1;
    ASSERT_EQ(cProtocol::RegisterProtocolMessageHandler(&reliable), 1);
    Deliver({0x65, 1, 2});
    ASSERT_EQ(gRouted.size(), 1u);
    // The cursor stands past the one-byte cookie, but the content size is still 3: a handler works
    // out what remains by subtracting.
    EXPECT_EQ(gRouted[0], std::make_pair(1u, 3u));

    // The NAT-negotiation magic with nobody registered for it is dropped;
    // so is a datagram shorter than a cookie.
    Deliver({0xFD, 0xFC, 0x1E, 0x66, 0x6A, 0xB2, 0});
    Deliver({});
    cProtocolMessageHandlerInfo natneg;
    natneg.fcnMessageHandler = Other;
    const unsigned char magic[6] = {0xFD, 0xFC, 0x1E, 0x66, 0x6A, 0xB2};
    std::memcpy(natneg.byMagicCookieData, magic, 6);
    natneg.byMagicCookieDataLen = 6;
    ASSERT_EQ(cProtocol::RegisterProtocolMessageHandler(&natneg), 1);
    // Five of the six cookie bytes agree, and that is not a match. The count of 1 below covers
    // this datagram and the two dropped before it.
    Deliver({0xFD, 0xFC, 0x1E, 0x66, 0x6A});
    EXPECT_EQ(gRouted.size(), 1u);
    // A datagram made of the cookie and nothing else is long enough to be routed.
    Deliver({0xFD, 0xFC, 0x1E, 0x66, 0x6A, 0xB2});
    ASSERT_EQ(gRouted.size(), 2u);
    EXPECT_EQ(gRouted[1].first, 99u);
}

TEST_F(RoutingTest, TheTableHoldsFourAndRemovalGoesByHandler)
{
    cProtocolMessageHandlerInfo info;
    info.fcnMessageHandler = Record;
    info.byMagicCookieDataLen = 9;
    EXPECT_EQ(cProtocol::RegisterProtocolMessageHandler(&info), 0) << "a 9-byte cookie";
    EXPECT_EQ(cProtocol::RegisterProtocolMessageHandler(nullptr), 0);
    info.byMagicCookieDataLen = 1;
    info.byMagicCookieData[0] = 'x';
    // The same entry goes in four times: duplicates are not refused, and each takes a slot.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cProtocol::RegisterProtocolMessageHandler(&info), 1);
    EXPECT_EQ(cProtocol::RegisterProtocolMessageHandler(&info), NETRUNTIME_HANDLER_TABLE_FULL);
    cProtocolMessageHandlerInfo stranger;
    stranger.fcnMessageHandler = Other;
    // Removing a handler that was never registered still reports 1; the full table on the next
    // line shows that nothing was taken out.
    EXPECT_EQ(cProtocol::RemoveProtocolMessageHandler(&stranger), 1);
    EXPECT_EQ(cProtocol::RegisterProtocolMessageHandler(&info), NETRUNTIME_HANDLER_TABLE_FULL);
    EXPECT_EQ(cProtocol::RemoveProtocolMessageHandler(&info), 1);
    EXPECT_EQ(cProtocol::RegisterProtocolMessageHandler(&info), 1);
    // As both calls return one object, a message has to be finished with before the next is asked
    // for.
    EXPECT_EQ(cProtocol::CreateMessage(), cProtocol::CreateMessage()) << "one shared message";
    EXPECT_EQ(cProtocol::Initialize(), 0);
}

TEST_F(RoutingTest, TheTransportKeepsToItsStates)
{
    cTransport* t = cProtocol::m_pTransport;
    EXPECT_EQ(t->GetState(), cTransport::kStateOutOfService);
    EXPECT_EQ(t->Initialize(), 0);
    EXPECT_EQ(t->GetLastError(), NETRUNTIME_TRANSPORT_STATE);
    cHostURL to;
    to.SetURL("netruntime://127.0.8.2:3658");
    // Send returns its code directly, while Initialize and Startup return 0 and leave theirs in
    // GetLastError.
    EXPECT_EQ(t->Send(&to, &t->m_buffer), NETRUNTIME_TRANSPORT_STATE);
    // With the interface down the socket cannot be bound.
    EXPECT_EQ(t->Startup(), 0);
    EXPECT_EQ(t->GetLastError(), NETRUNTIME_SOCKET_FAILED);
    // A start-up that fails must close the socket it opened, or every retry would leak one.
    EXPECT_EQ(netHostOpenSockets(), 0);
    netHostStartInterfaceForTests("127.0.8.1");
    // With port 0 the system picks a free one, so the test cannot clash with a port already in
    // use.
    t->SetWellKnownPort(0);
    EXPECT_EQ(t->Startup(), 1);
    EXPECT_EQ(t->Startup(), 0);
    EXPECT_EQ(t->GetLastError(), NETRUNTIME_TRANSPORT_STATE);
    EXPECT_EQ(t->Shutdown(), 1);
    EXPECT_EQ(netHostOpenSockets(), 0);
    EXPECT_EQ(t->Startup(), 1) << "a transport out of service starts again";
}

TEST_F(RoutingTest, TheRuntimeInitialisesOnceAndIgnoresAShutDownWhileIdle)
{
    // The fixture has already made a protocol, and a second initialisation of it returns 0. It has
    // to go before the runtime can build its own.
    cProtocol::Destroy();
    ASSERT_EQ(cNetRuntime::Initialize(), 1);
    EXPECT_EQ(cNetRuntime::m_uiState, static_cast<unsigned int>(cNetRuntime::kStateIdle));
    cTransport* transport = cProtocol::m_pTransport;
    EXPECT_EQ(transport->GetWellKnownPort(), 9103) << "the session's default port";
    // Repeating this is harmless and keeps the same transport, unlike cProtocol, which returns 0,
    // and cPlatform, which returns an error code.
    EXPECT_EQ(cNetRuntime::Initialize(), 1);
    EXPECT_EQ(cProtocol::m_pTransport, transport);
    EXPECT_EQ(cPlatform::Initialize(), NETRUNTIME_PLATFORM_EXISTS);
    EXPECT_EQ(cNetRuntime::BeginShutdown(), 1);
    EXPECT_EQ(cNetRuntime::m_uiState, static_cast<unsigned int>(cNetRuntime::kStateIdle));
    EXPECT_STREQ(cPlatform::m_nameString, "Ps2 NetRuntime");
    EXPECT_STREQ(cPlatform::m_versionString, "0.0.0.13");
    EXPECT_EQ(cPlatform::GetLocalAddressString(), nullptr);
}

TEST(NetMemory, TheKitFallsBackToTheRuntimesHooks)
{
    // Static because a lambda without captures, needed for a plain function pointer, can reach no
    // local variable of another kind.
    static int runtimeAllocations = 0, kitAllocations = 0;
    nettest::InstallHeapHooks();
    cMemoryManager::s_fcnMalloc = [](unsigned int size) -> void* {
        ++runtimeAllocations;
        return std::malloc(size);
    };
    void* a = NetRuntimeOnlineKitMalloc(8);
    EXPECT_EQ(runtimeAllocations, 1);
    // The old pointer must not be used or freed after this; b is now the block.
    void* b = NetRuntimeOnlineKitRealloc(a, 16);
    ASSERT_NE(b, nullptr);
    cMemoryManager::s_fcnOnlineKitMalloc = [](unsigned int size) -> void* {
        ++kitAllocations;
        return std::malloc(size);
    };
    cMemoryManager::s_fcnOnlineKitFree = nettest::Free;
    // With a hook of its own the kit no longer calls the runtime's, so that count stays at 1.
    void* c = NetRuntimeOnlineKitMalloc(8);
    EXPECT_EQ(kitAllocations, 1);
    EXPECT_EQ(runtimeAllocations, 1);
    NetRuntimeOnlineKitFree(c);
    std::free(b);
    // With both levels empty the kit's calls must return null instead of calling through a null
    // pointer.
    cMemoryManager::s_fcnMalloc = nullptr;
    cMemoryManager::s_fcnRealloc = nullptr;
    cMemoryManager::s_fcnOnlineKitMalloc = nullptr;
    EXPECT_EQ(NetRuntimeOnlineKitMalloc(8), nullptr);
    EXPECT_EQ(NetRuntimeOnlineKitRealloc(nullptr, 8), nullptr);
    nettest::InstallHeapHooks();
}

TEST(NetTime, CountsFromTheTimeSourceAndZeroWithoutOne)
{
    EXPECT_EQ(cTime::GetTime(), 0u);
    {
        // Time is counted while this object lives. Once the scope ends, GetTime returns 0 again,
        // so a difference must not be taken across its destruction.
        cTime time;
        unsigned int start = cTime::GetTime();
        sceEENetUsleep(20000);
        // 20000 microseconds are 20 ms; 19 allows for the part of a millisecond cut off a reading.
        EXPECT_GE(cTime::GetTime() - start, 19u);
    }
    EXPECT_EQ(cTime::GetTime(), 0u);
    nettest::InstallHeapHooks();
    cPs2NetRand random;
    unsigned char bytes[4];
    // The result is the number of bytes written, so the destination needs room for four; null
    // gives 0.
    EXPECT_EQ(random.GetRandData(bytes), 4);
    EXPECT_EQ(random.GetRandData(nullptr), 0);
}

}  // namespace
