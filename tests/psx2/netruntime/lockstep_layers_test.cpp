// The lock-step layers one at a time, in one process: the reliable stream's
// queues and datagrams, hosts' acknowledgements and round-trip records, the
// session's codes, the clock's samples and the event queue's slots.
#include <unistd.h>

#include <cstring>
#include <vector>

#include "tests/psx2/netruntime/NetRuntimeFixture.h"
#include "psx2/netlibs/netmanager/netruntime/inc/EventQue.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Host.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntimeResults.h"
#include "psx2/netlibs/netmanager/netruntime/inc/PlatformTime.h"
#include "psx2/netlibs/netmanager/netruntime/inc/ReliableUDP.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/netlibs/netmanager/netruntime/inc/SessionClock.h"

namespace {

// A message holding the given bytes, its cursor at the start.
struct Bytes {
    explicit Bytes(const std::vector<unsigned char>& bytes, unsigned int capacity = 4096) : message(capacity)
    {
        message.AddData(bytes.data(), static_cast<unsigned int>(bytes.size()), 1);
        message.SetToBegining();
    }
    cMessage message;
};

std::vector<unsigned char> le32(unsigned int v)
{
    return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
            static_cast<unsigned char>(v >> 24)};
}

void append(std::vector<unsigned char>& to, const std::vector<unsigned char>& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// A reliable chunk: type, id, length, data.
std::vector<unsigned char> reliable(unsigned int id, const std::string& data)
{
    std::vector<unsigned char> chunk{NETRUNTIME_CHUNK_RELIABLE};
    append(chunk, le32(id));
    chunk.push_back(static_cast<unsigned char>(data.size()));
    chunk.push_back(static_cast<unsigned char>(data.size() >> 8));
    chunk.insert(chunk.end(), data.begin(), data.end());
    return chunk;
}

std::vector<unsigned int> takeOrdered(cQueueIn& queue)
{
    std::vector<unsigned int> ids;
    while (cMessageNode* node = queue.GetMessage())
        ids.push_back(node->m_id);
    return ids;
}

class LockstepLayers : public ::testing::Test {
protected:
    void SetUp() override
    {
        nettest::InstallHeapHooks();
        cHost::m_fcnConfigurationMethod = nullptr;
        cProtocol::Initialize();
        cReliableUDP::Initialize();
        cSession::Initialize();
    }
    void TearDown() override
    {
        cEventQue::Shutdown();
        cEventQue::Cleanup();
        cEventQue::RegisterErrorHandler(nullptr);
        cSession::Destroy();
        cReliableUDP::Destroy();
        cProtocol::Destroy();
    }
    // A session of the given role with the peer at 10.0.0.2.
    cHost* Peer(int role)
    {
        cHostURL url;
        url.SetURL("netruntime://10.0.0.2:3658");
        if (role == cSession::kRoleMaster) {
            EXPECT_EQ(cSession::CreateSession("LobbySession", ""), 1);
            EXPECT_EQ(cSession::AddHost(url), 1);
        } else {
            EXPECT_EQ(cSession::JoinSession(&url), 1);
        }
        return cSession::GetPeerHost();
    }
    cTime time;
};

TEST_F(LockstepLayers, InputQueueOrdersMessagesAndKeepsOneCopyOfEach)
{
    cQueueIn queue;
    queue.m_uiMaxMessages = 8;
    queue.m_uiMaxMessageSize = 64;
    queue.Initialize();
    auto add = [&](unsigned int id) {
        Bytes data({1, 2, 3});
        return queue.AddMessage(id, &data.message, 3);
    };
    EXPECT_EQ(add(0), 1);
    EXPECT_EQ(add(2), 1);
    EXPECT_EQ(add(2), 1) << "a duplicate held out of order is taken and dropped";
    EXPECT_EQ(add(3), 1);
    EXPECT_EQ(takeOrdered(queue), (std::vector<unsigned int>{0}));
    EXPECT_TRUE(queue.UnorderedMessageIsQueued(2));
    EXPECT_EQ(queue.GetHighestID(), 3u) << "the id after the second-highest held out of order";
    EXPECT_EQ(add(1), 1);
    EXPECT_EQ(takeOrdered(queue), (std::vector<unsigned int>{1, 2, 3}));
    EXPECT_EQ(queue.m_uiCurrentMessageID, 4u);
    EXPECT_EQ(queue.m_uiCount, 0u);
    EXPECT_EQ(add(0), NETRUNTIME_OLD_MESSAGE);
}

TEST_F(LockstepLayers, InputQueueRefusesWhenNoRegularNodeIsFree)
{
    cQueueIn queue;
    queue.m_uiMaxMessages = 2;
    queue.m_uiMaxMessageSize = 16;
    queue.Initialize();
    Bytes a({1}), b({2}), c({3});
    EXPECT_EQ(queue.AddMessage(5, &a.message, 1), 1);
    EXPECT_EQ(queue.AddMessage(6, &b.message, 1), 1);
    EXPECT_EQ(queue.AddMessage(7, &c.message, 1), NETRUNTIME_QUEUE_FULL);
}

TEST_F(LockstepLayers, OutputQueueResendsOldestFirstAndNotAgainBeforeTheInterval)
{
    cQueueOut queue;
    queue.m_uiMaxMessages = 4;
    queue.m_uiMaxMessageSize = 32;
    queue.Initialize();
    cBuffer data(8);
    data.AppendData("abcd", 4, 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(queue.AddMessage(&data), 1);
    // All three sent more than the interval ago, the first last.
    usleep(60 * 1000);
    queue.m_pendingMessages.Head()->m_lastTime = 5;
    unsigned int id = 99;
    cBuffer out(64);
    EXPECT_EQ(queue.SerializeMessageForResend(50, &out, &id), 1);
    EXPECT_EQ(id, 0u) << "lowest id first, whatever the stamps";
    EXPECT_EQ(out.GetContentSize(), 4u);
    EXPECT_EQ(queue.SerializeMessageForResend(50, nullptr, &id), 1);
    EXPECT_EQ(id, 1u) << "message 0 was just sent again and is not due";
    EXPECT_EQ(queue.GetMessage(0)->m_timesSent, 2);
    EXPECT_EQ(queue.SerializeMessageForResend(50, nullptr, &id), 1);
    EXPECT_EQ(queue.SerializeMessageForResend(50, nullptr, &id), NETRUNTIME_NOTHING_DUE);

    // Full: refused whatever the size.
    ASSERT_EQ(queue.AddMessage(&data), 1);
    EXPECT_EQ(queue.AddMessage(&data), NETRUNTIME_QUEUE_FULL);
    EXPECT_EQ(queue.GetLowestID(), 0u);
    queue.RemoveMessage(0);
    EXPECT_EQ(queue.GetLowestID(), 1u);
    EXPECT_EQ(queue.GetPreviousMessage(3)->m_id, 2u);
    EXPECT_EQ(queue.GetPreviousMessage(1)->m_id, 1u) << "the first pending message is its own previous";
    EXPECT_EQ(queue.GetPreviousMessage(9), nullptr);
}

TEST_F(LockstepLayers, AcknowledgementBlocksAcknowledgeTheirRangeOrNothing)
{
    cHost* host = Peer(cSession::kRoleMaster);
    ASSERT_NE(host, nullptr);
    cBuffer data(8);
    data.AppendData("x", 1, 0);
    for (int i = 0; i <= 12; ++i)
        host->m_outQueue.AddMessage(&data);
    for (unsigned int id = 0; id < 7; ++id)
        host->m_outQueue.RemoveMessage(id);
    struct Case {
        const char* what;
        unsigned int base;
        std::vector<unsigned char> countAndBitmap;
        int result;
        std::vector<unsigned int> left;
    } cases[] = {
        {"base 10, count 0: 7 to 9", 10, {0, 0}, 1, {10, 11, 12}},
        {"bitmap bit 1 of base 10: 11 as well", 10, {2, 0x40}, 1, {10, 12}},
        {"base past the queue's size: nothing", 7 + 32 + 1, {0, 0}, 0, {7, 8, 9, 10, 11, 12}},
        {"bitmap cut off: nothing", 10, {9, 0xFF}, 0, {7, 8, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        // Fresh pending messages 7 to 12 each time.
        host->m_outQueue.Cleanup();
        host->m_outQueue.Initialize();
        for (int i = 0; i <= 12; ++i)
            host->m_outQueue.AddMessage(&data);
        for (unsigned int id = 0; id < 7; ++id)
            host->m_outQueue.RemoveMessage(id);
        std::vector<unsigned char> block = le32(c.base);
        append(block, c.countAndBitmap);
        Bytes message(block);
        EXPECT_EQ(host->ProcessIncomingACKs(&message.message), c.result) << c.what;
        std::vector<unsigned int> left;
        for (cMessageNode* node = host->m_outQueue.m_pendingMessages.Head(); node; node = node->m_pNext)
            left.push_back(node->m_id);
        EXPECT_EQ(left, c.left) << c.what;
    }
}

TEST_F(LockstepLayers, TheBlockBuiltNeverReportsTheHighestMessageHeldOutOfOrder)
{
    cHost* host = Peer(cSession::kRoleSlave);
    ASSERT_NE(host, nullptr);
    host->DeriveAckData();
    EXPECT_EQ(host->m_ackLength, 6) << "base, count 0 and one bitmap byte";
    for (unsigned int id : {0u, 2u, 4u, 5u}) {
        Bytes data({9});
        host->m_inQueue.AddMessage(id, &data.message, 1);
    }
    host->DeriveAckData();
    unsigned int base = 0;
    std::memcpy(&base, host->m_ackBuffer, 4);
    EXPECT_EQ(base, 1u);
    EXPECT_EQ(host->m_ackBuffer[4], 4) << "ids 1 to 4: up to the second-highest held";
    EXPECT_EQ(host->m_ackBuffer[5], 0x50) << "2 and 4 held; 5 left to the base";
}

TEST_F(LockstepLayers, DatagramsBuiltCarryTheBlockFirstAndCountTheirBytes)
{
    cHost* host = Peer(cSession::kRoleSlave);
    cBuffer data(8);
    data.AppendData("abc", 3, 0);
    EXPECT_EQ(host->SendMessage(&data), 0);
    cMessage* sent = cProtocol::m_pMessage;
    const unsigned char* bytes = sent->GetBuffer()->GetData();
    ASSERT_GE(sent->GetContentSize(), 1u + 9u + 7u + 10u + 5u);
    EXPECT_EQ(bytes[0], 'e');
    EXPECT_EQ(bytes[1], NETRUNTIME_CHUNK_SESSION) << "the session's mark first";
    EXPECT_EQ(std::vector<unsigned char>(bytes + 2, bytes + 6), le32(host->m_uiSessionMark));
    EXPECT_EQ(std::vector<unsigned char>(bytes + 6, bytes + 10), le32(0)) << "no mark of the peer's heard yet";
    EXPECT_NE(host->m_uiSessionMark, 0u);
    EXPECT_EQ(bytes[1 + 9], NETRUNTIME_CHUNK_ACK) << "the block leads every datagram, the first one too";
    EXPECT_EQ(bytes[1 + 9 + 7], NETRUNTIME_CHUNK_RELIABLE);
    EXPECT_EQ(bytes[1 + 9 + 7 + 10], NETRUNTIME_CHUNK_CLOCK) << "the slave's time last";
    const unsigned int total = host->m_uiBytesTransferedTotal;
    EXPECT_EQ(total, sent->GetContentSize());
    EXPECT_EQ(host->m_uiBytesTransfered, 3u);
    EXPECT_EQ(host->SendMessage(&data), 1);
    EXPECT_EQ(host->SendMessage(nullptr), 2) << "an acknowledgement alone takes no id";
    // Nothing resets the counters.
    EXPECT_GT(host->m_uiBytesTransferedTotal, 2 * total);
    EXPECT_EQ(host->m_uiBytesTransfered, 6u);
    // A queue with no node left for the copy sends nothing.
    while (host->m_outQueue.HasFreeNode())
        host->m_outQueue.AddMessage(&data);
    const unsigned int before = host->m_uiBytesTransferedTotal;
    EXPECT_EQ(host->SendMessage(&data), NETRUNTIME_QUEUE_FULL);
    EXPECT_EQ(host->m_uiBytesTransferedTotal, before);
}

TEST_F(LockstepLayers, RoundTripRecordsAverageTheirLowestSamples)
{
    cHost::m_fcnConfigurationMethod = [](cHost* host) { host->m_uiPingRecordLength = 8; };
    cHost host;
    host.Initialize();
    const unsigned int samples[8] = {10, 10, 10, 90, 10, 10, 10, 10};
    std::memcpy(host.m_pingLink, samples, sizeof samples);
    EXPECT_FLOAT_EQ(host.GetAveragePing(100.0f, cHost::kPingLink), 20.0f);
    EXPECT_FLOAT_EQ(host.GetAveragePing(30.0f, cHost::kPingLink), 10.0f);
    EXPECT_FLOAT_EQ(host.GetAveragePing(0.0f, cHost::kPingLink), 20.0f) << "0 % means all";
    EXPECT_FLOAT_EQ(host.GetAveragePing(150.0f, cHost::kPingLink), 20.0f);

    // A message sent twice adds a transaction sample and no link sample.
    cBuffer data(4);
    data.AppendData("a", 1, 0);
    host.m_outQueue.AddMessage(&data);
    host.m_outQueue.AddMessage(&data);
    host.m_outQueue.GetMessage(0)->m_timesSent = 2;
    const unsigned int sent0 = host.m_outQueue.GetMessage(0)->m_ioTime;
    EXPECT_EQ(host.AckMessage(0, sent0 + 40), 1);
    EXPECT_EQ(host.m_pingLink[7], 10u);
    EXPECT_EQ(host.m_pingTrans[7], 40u);
    EXPECT_EQ(host.AckMessage(1, host.m_outQueue.GetMessage(1)->m_ioTime + 25), 1);
    EXPECT_EQ(host.m_pingLink[7], 25u);
    EXPECT_EQ(host.m_pingLink[6], 10u) << "the oldest sample dropped, the others moved down";
    EXPECT_EQ(host.m_pingTrans[6], 40u);
    EXPECT_EQ(host.AckMessage(1, 0), 0) << "no longer pending";
    cHost::m_fcnConfigurationMethod = nullptr;
}

TEST_F(LockstepLayers, DatagramsAreReadChunkByChunkAndCutShortWhereTheyLie)
{
    cHost* host = Peer(cSession::kRoleSlave);
    ASSERT_NE(host, nullptr);
    cReliableUDP::DisableImmediateAckReply();
    cHostURL from;
    from.SetURL("netruntime://10.0.0.2:3658");
    auto deliver = [&](const std::vector<unsigned char>& chunks, cHostURL* sender) {
        std::vector<unsigned char> datagram{'e'};
        append(datagram, chunks);
        Bytes message(datagram);
        message.message.m_currentOffset = 1;
        cReliableUDP::m_pInstance->ProcessIncommingMessage(nullptr, &message.message, sender);
    };
    auto ack = [](unsigned int base) {
        std::vector<unsigned char> chunk{NETRUNTIME_CHUNK_ACK};
        append(chunk, le32(base));
        chunk.push_back(0);
        chunk.push_back(0);
        return chunk;
    };
    deliver({}, &from);
    EXPECT_EQ(host->m_inQueue.m_uiCount, 0u) << "the cookie alone";

    std::vector<unsigned char> chunks = ack(0);
    append(chunks, reliable(0, "first"));
    deliver(chunks, &from);
    // Message 0 again, then 1: the old one is skipped and the next one read.
    chunks = ack(0);
    append(chunks, reliable(0, "first"));
    append(chunks, reliable(1, "second"));
    deliver(chunks, &from);
    EXPECT_EQ(host->m_inQueue.m_uiCurrentMessageID, 2u);

    cHostURL stranger;
    stranger.SetURL("netruntime://10.0.0.9:3658");
    chunks = ack(0);
    append(chunks, reliable(2, "stranger"));
    deliver(chunks, &stranger);
    EXPECT_EQ(host->m_inQueue.m_uiCurrentMessageID, 2u) << "no host of the session";

    // A length running past the end: neither queued nor acknowledged.
    chunks = ack(0);
    std::vector<unsigned char> cut = reliable(2, "truncated");
    cut.resize(cut.size() - 3);
    append(chunks, cut);
    deliver(chunks, &from);
    EXPECT_EQ(host->m_inQueue.m_uiCurrentMessageID, 2u);
    EXPECT_EQ(host->m_inQueue.m_uiCount, 2u);

    // An unknown chunk type ends the datagram: what follows is not read.
    chunks = ack(0);
    chunks.push_back(7);
    append(chunks, reliable(2, "after"));
    deliver(chunks, &from);
    EXPECT_EQ(host->m_inQueue.m_uiCurrentMessageID, 2u);

    cBuffer out(64);
    ASSERT_EQ(cReliableUDP::GetReliableData(host, &out), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.GetData()), 5), "first");
    out.Clear();
    ASSERT_EQ(cReliableUDP::GetReliableData(host, &out), 6u);
    EXPECT_EQ(cReliableUDP::GetReliableData(host, &out), 0u);
    EXPECT_EQ(cReliableUDP::GetReliableData(nullptr, &out), 0u);
}

TEST_F(LockstepLayers, SessionCodesAndTermination)
{
    EXPECT_EQ(cSession::CreateSession("LobbySession", ""), 1);
    EXPECT_EQ(cSession::CreateSession("LobbySession", ""), 0);
    EXPECT_EQ(cSession::m_lastError, NETRUNTIME_ALREADY_CREATED);
    cHostURL a, b, c;
    a.SetURL("netruntime://10.0.0.2:3658");
    b.SetURL("netruntime://10.0.0.3:3658");
    c.SetURL("netruntime://10.0.0.4:3658");
    EXPECT_EQ(cSession::JoinSession(&a), 0);
    EXPECT_EQ(cSession::m_lastError, NETRUNTIME_ALREADY_JOINED);
    EXPECT_EQ(cSession::AddHost(a), 1);
    EXPECT_EQ(cSession::AddHost(a), NETRUNTIME_HOST_EXISTS);
    EXPECT_EQ(cSession::AddHost(b), 1);
    EXPECT_EQ(cSession::AddHost(c), NETRUNTIME_HOST_TABLE_FULL);
    EXPECT_EQ(cSession::m_hostCount, 2u);
    EXPECT_EQ(cSession::GetHost(&c), nullptr);
    EXPECT_EQ(cSession::GetPeerHost()->m_state, cHost::kStateCreatingSession);

    // Before the clock is synchronised the state stays 0 and hosts unconnected.
    for (int i = 0; i < 3; ++i)
        cSession::DoWork();
    EXPECT_EQ(cSession::m_state, 0u);
    EXPECT_TRUE(cSession::GetPeerHost()->m_bDirectConnectionInProgress);
    EXPECT_FALSE(cSession::GetPeerHost()->IsConnected());
    cSessionClock::m_pInstance->m_bSynchronized = 1;
    cSession::DoWork();
    EXPECT_EQ(cSession::m_state, 1u);
    EXPECT_TRUE(cSession::GetPeerHost()->IsConnected()) << "on the same tick";

    cSessionCtrlInterface::Instance()->TerminateSession();
    EXPECT_EQ(cSession::m_role, 0);
    EXPECT_EQ(cSession::m_hostCount, 0u);
    EXPECT_EQ(cSession::GetPeerHost(), nullptr);
    EXPECT_EQ(cSessionClock::m_pInstance, nullptr);
    EXPECT_EQ(cSessionClock::m_uiTickCount, 0u);
    EXPECT_EQ(cSession::JoinSession(&a), 1) << "a fresh session after termination";
    EXPECT_FALSE(cSessionClock::IsSynchronized());
}

TEST_F(LockstepLayers, DescriptionTextsUpTo255Characters)
{
    cSessionDescription description;
    const std::string fits(255, 'k');
    EXPECT_EQ(description.SetSessionName(fits.c_str()), 1);
    EXPECT_EQ(std::string(description.m_sessionName), fits);
    EXPECT_EQ(description.SetSessionName(std::string(256, 'x').c_str()), -1);
    EXPECT_EQ(std::string(description.m_sessionName), fits) << "unchanged";
    EXPECT_EQ(description.SetSessionName(nullptr), 1);
    EXPECT_STREQ(description.m_sessionName, "");
}

TEST_F(LockstepLayers, ClockSamplesOfTheSlave)
{
    Peer(cSession::kRoleSlave);
    cSessionClock* clock = cSessionClock::m_pInstance;
    ASSERT_NE(clock, nullptr);
    clock->Synchronize(5000, 100, 100 + 10001, 16.0f);
    EXPECT_FALSE(clock->m_bInitialized) << "a round trip above 10,000 ms is ignored";
    clock->Synchronize(5000, 100, 100 + 10000, 16.0f);
    ASSERT_TRUE(clock->m_bInitialized);
    EXPECT_EQ(clock->m_lastUpdate.m_clock, 10000u);
    EXPECT_EQ(clock->m_lastUpdate.m_actual, 10100u);

    // Later samples compare with local time: within 5 ms nothing changes.
    const unsigned int now = cTime::GetTime();
    const cTimePair before = clock->m_lastUpdate;
    clock->Synchronize(now - 5, 0, 0, 16.0f);
    EXPECT_EQ(clock->m_lastUpdate.m_clock, before.m_clock);
    // Far from local time: the sample is taken with half the ping, and the
    // rate between the first sample and this one.
    clock->Synchronize(now + 15000, 20090, 20100, 16.0f);
    EXPECT_EQ(clock->m_lastUpdate.m_clock, now + 15000 + 8);
    EXPECT_EQ(clock->m_lastUpdate.m_actual, 20100u);
    EXPECT_FLOAT_EQ(clock->m_fRatio, static_cast<float>(now + 15008 - 10000) / 10000.0f);
}

TEST_F(LockstepLayers, TheMasterSendsNoClockChunkBeforeTheSlavesFirstTime)
{
    cHost* host = Peer(cSession::kRoleMaster);
    cMessage datagram(64);
    cSessionClock::AddClockData(&datagram, host);
    EXPECT_EQ(datagram.GetContentSize(), 0u);
    Bytes chunk(le32(1234));
    EXPECT_EQ(cSessionClock::ProcessIncomingClockData(&chunk.message, host), 1);
    cSessionClock::AddClockData(&datagram, host);
    ASSERT_EQ(datagram.GetContentSize(), 9u);
    unsigned int echoed = 0;
    std::memcpy(&echoed, datagram.GetBuffer()->GetData() + 1, 4);
    EXPECT_EQ(echoed, 1234u);
    Bytes cut({1, 2});
    EXPECT_EQ(cSessionClock::ProcessIncomingClockData(&cut.message, host), 0);
}

TEST_F(LockstepLayers, TheMastersPulsesAndItsInitialisation)
{
    cHost* host = Peer(cSession::kRoleMaster);
    cSessionClock* clock = cSessionClock::m_pInstance;
    // With nothing in service the datagrams go nowhere; acknowledge each.
    int pulses = 0, tick = 0;
    for (; tick < 40 && clock->m_bSyncInProgress; ++tick) {
        const unsigned int before = host->m_outQueue.m_uiCurrentMessageID;
        clock->SendPulseIfRequired(host);
        if (host->m_outQueue.m_uiCurrentMessageID != before)
            ++pulses;
        while (host->m_outQueue.HasPending())
            host->m_outQueue.RemoveMessage(host->m_outQueue.GetLowestID());
    }
    EXPECT_EQ(pulses, 16) << "15 pulses and the initialisation";
    EXPECT_EQ(tick, 31) << "a pulse every second tick, the initialisation on the tick after the last";
    EXPECT_TRUE(clock->m_bFinalSyncWait);
}

// The initialisation is lost on the way: while the master waits for the
// slave's pulses it sends the initialisation again, or the two would wait
// for each other for ever.
TEST_F(LockstepLayers, TheMasterResendsALostInitialisationWhileItWaitsForThePulses)
{
    cHost* host = Peer(cSession::kRoleMaster);
    cSessionClock* clock = cSessionClock::m_pInstance;
    for (int tick = 0; tick < 40 && clock->m_bSyncInProgress; ++tick) {
        clock->SendPulseIfRequired(host);
        if (clock->m_bSyncInProgress)
            while (host->m_outQueue.HasPending())
                host->m_outQueue.RemoveMessage(host->m_outQueue.GetLowestID());
    }
    ASSERT_TRUE(clock->m_bFinalSyncWait);
    ASSERT_TRUE(host->m_outQueue.HasPending()) << "the initialisation, not acknowledged";
    const unsigned int sent = host->m_uiBytesTransferedTotal;
    // Past the resend interval: the round trip assumed before any is measured.
    usleep((host->m_uiPingLinkDefault + 30) * 1000);
    clock->SendPulseIfRequired(host);
    EXPECT_GT(host->m_uiBytesTransferedTotal, sent) << "resent";
    EXPECT_EQ(clock->m_uiNumSyncPulse, 15u) << "still waiting for the slave's pulses";
}

// The handler of the event queue's tests: counts its calls and gives up
// after `patience` of them.
struct CountingHandler : cEventQueErrorHandler {
    int HandleError() override
    {
        codes.push_back(cEventQue::m_lastError);
        return cEventQue::m_lastError == 1 || static_cast<int>(codes.size()) < patience;
    }
    std::vector<int> codes;
    int patience = 1000;
};

TEST_F(LockstepLayers, RemoteEventsCountDownFromTheirOriginatorsTick)
{
    cEvent event(128);
    cBuffer record(64);
    struct Case {
        unsigned int sent, received;
        int countdown;
    } cases[] = {{100, 103, 4}, {100, 100, 7}, {100, 120, 0}, {130, 100, 7}};
    for (const Case& c : cases) {
        record.Clear();
        std::vector<unsigned char> bytes = le32(c.sent);
        append(bytes, le32(0));
        append(bytes, le32(0));
        bytes.push_back(42);
        record.AppendData(bytes.data(), static_cast<unsigned int>(bytes.size()), 0);
        ASSERT_EQ(event.SerializeEventDataFrom(c.received, 7, 7, &record, kEventRemoteEnd), 1);
        EXPECT_EQ(event.m_readyCountdown, c.countdown) << c.sent << " received at " << c.received;
    }
    cMessage out(16);
    event.CopyEventDataTo(&out);
    ASSERT_EQ(out.GetContentSize(), 1u);
    EXPECT_EQ(out.GetBuffer()->GetData()[0], 42);

    cBuffer large(256);
    std::vector<unsigned char> big(125, 1);
    large.AppendData(big.data(), 125, 0);
    EXPECT_EQ(event.SerializeEventDataFrom(0, 7, 7, &large, kEventRemoteEnd), NETRUNTIME_EVENT_TOO_LARGE);
    cBuffer payload(256);
    payload.AppendData(big.data(), 113, 0);
    EXPECT_EQ(event.SerializeEventDataFrom(0, 7, 7, &payload, kEventLocalEnd), NETRUNTIME_EVENT_TOO_LARGE)
        << "113 payload bytes and the header pass 124";
    payload.Clear();
    payload.AppendData(big.data(), 112, 0);
    EXPECT_EQ(event.SerializeEventDataFrom(0, 7, 7, &payload, kEventLocalEnd), 1);
    cBuffer header(16);
    header.AppendData(big.data(), 11, 0);
    EXPECT_NE(event.SerializeEventDataFrom(0, 7, 7, &header, kEventRemoteEnd), 1) << "shorter than its header";
    cBuffer empty(4);
    EXPECT_EQ(event.SerializeEventDataFrom(0, 7, 7, &empty, kEventLocalEnd), NETRUNTIME_NULL_ARGUMENT);
}

// The running queue without a peer answering: pushes are sent at once, pops
// wait for the delay, and a ring that is never freed overflows.
TEST_F(LockstepLayers, TheRunningQueuesDelayAndOverflow)
{
    cHost* host = Peer(cSession::kRoleMaster);
    CountingHandler handler;
    handler.patience = 1;
    cEventQue::m_uiMaxEventSize = 128;
    cEventQue::SetEventDelay(7);
    cEventQue::RegisterErrorHandler(&handler);
    ASSERT_EQ(cEventQue::Initialize(), 1);
    ASSERT_EQ(cEventQue::Startup(), 1);
    cEventQue::m_state = cEventQue::kStateRunning;
    cMessage event(64), out(64);
    event.AddData(reinterpret_cast<const unsigned char*>("pad"), 3, 1);
    int pushed = 0;
    for (unsigned int tick = 1; tick <= 20 && cEventQue::m_state == cEventQue::kStateRunning; ++tick) {
        cEventQue::DoWork();
        if (cEventQue::PushMessage(host, &event) == 1)
            ++pushed;
        if (tick < 7) {
            EXPECT_EQ(cEventQue::PopMessage(host, &out), 0) << "tick " << tick;
        }
    }
    EXPECT_EQ(host->m_outQueue.m_uiCurrentMessageID, 14u) << "each push sent at once";
    EXPECT_EQ(pushed, 14);
    EXPECT_EQ(cEventQue::m_state, cEventQue::kStateOverflow) << "the 15th push finds its slot in use";
    ASSERT_FALSE(handler.codes.empty());
    EXPECT_EQ(handler.codes.back(), NETRUNTIME_EVENT_RING_FULL);
    EXPECT_EQ(cEventQue::PushMessage(host, &event), 0);
    EXPECT_EQ(cEventQue::PopMessage(host, &out), 0);
}

TEST_F(LockstepLayers, AHandshakeNobodyAnswersAsksTheHandlerEverySecondUntilItGivesUp)
{
    cHost* host = Peer(cSession::kRoleSlave);
    (void)host;
    CountingHandler handler;
    handler.patience = 2;
    cEventQue::m_uiMaxEventSize = 128;
    cEventQue::SetEventDelay(7);
    cEventQue::RegisterErrorHandler(&handler);
    cEventQue::Initialize();
    cEventQue::Startup();
    cSessionClock::m_pInstance->m_bSynchronized = 1;
    const unsigned int start = cTime::GetTime();
    cEventQue::DoWork();
    const unsigned int waited = cTime::GetTime() - start;
    EXPECT_EQ(handler.codes, (std::vector<int>{NETRUNTIME_HANDSHAKE_TIMEOUT, NETRUNTIME_HANDSHAKE_TIMEOUT}));
    EXPECT_GE(waited, 2000u);
    EXPECT_LT(waited, 4000u);
    EXPECT_EQ(cEventQue::m_state, cEventQue::kStateStopped);
}

}  // namespace

namespace {

// The slave the master's handshake meets, played from the queue's idle
// turns: it acknowledges the init requests, then sends its confirmations one
// a turn, as a peer at 10.0.0.2 would.
struct ScriptedSlave {
    static ScriptedSlave* current;
    cHost* master = nullptr;
    unsigned int confirmsSent = 0;
    // A record of the exchange stopped before this one, still on its way:
    // delivered ahead of the confirmations when set.
    std::string lateRecord;
    bool lateRecordSent = false;
    unsigned int NextID() const { return confirmsSent + (lateRecordSent ? 1u : 0u); }
    static void Deliver(const std::vector<unsigned char>& chunks)
    {
        cHostURL from;
        from.SetURL("netruntime://10.0.0.2:3658");
        std::vector<unsigned char> datagram{'e'};
        append(datagram, chunks);
        Bytes message(datagram);
        message.message.m_currentOffset = 1;
        cReliableUDP::m_pInstance->ProcessIncommingMessage(nullptr, &message.message, &from);
    }
    // An acknowledgement of everything the master sent so far, then `more`.
    void Send(const std::vector<unsigned char>& more)
    {
        std::vector<unsigned char> chunks{NETRUNTIME_CHUNK_ACK};
        append(chunks, le32(master->m_outQueue.m_uiCurrentMessageID));
        chunks.push_back(0);
        chunks.push_back(0);
        append(chunks, more);
        Deliver(chunks);
    }
    static std::string Confirmation() { return std::string(1, '\x99') + "initconf"; }
    static void Idle()
    {
        ScriptedSlave* slave = current;
        if (slave->master->m_outQueue.HasPending())
            slave->Send({});
        else if (slave->master->m_outQueue.m_uiCurrentMessageID >= 15 && !slave->lateRecord.empty() &&
                 !slave->lateRecordSent) {
            slave->Send(reliable(0, slave->lateRecord));
            slave->lateRecordSent = true;
        } else if (slave->master->m_outQueue.m_uiCurrentMessageID >= 15 && slave->confirmsSent < 15) {
            slave->Send(reliable(slave->NextID(), Confirmation()));
            ++slave->confirmsSent;
        }
    }
};
ScriptedSlave* ScriptedSlave::current = nullptr;

// The master's whole handshake against the scripted slave, from a started
// queue to a running one.
void RunMasterHandshake(ScriptedSlave& slave, CountingHandler* handler)
{
    ScriptedSlave::current = &slave;
    cEventQue::m_uiMaxEventSize = 128;
    cEventQue::SetEventDelay(7);
    cEventQue::RegisterErrorHandler(handler);
    ASSERT_EQ(cEventQue::Initialize(), 1);
    ASSERT_EQ(cEventQue::Startup(), 1);
    cSessionClock::m_pInstance->m_bSynchronized = 1;
    void (*idle)() = cEventQue::m_fcnIdle;
    cEventQue::m_fcnIdle = ScriptedSlave::Idle;
    cEventQue::DoWork();
    cEventQue::m_fcnIdle = idle;
    ASSERT_EQ(cEventQue::m_state, cEventQue::kStateRunning);
}

}  // namespace

// The master leaves the handshake on the slave's last confirmation. If its
// acknowledgement of that one is lost, the slave resends it until it hears
// one; the master, waiting for the slave's first event with nothing of its
// own left to resend, must still answer, until that first event shows the
// slave has left the handshake.
TEST_F(LockstepLayers, AfterTheHandshakeTheMasterAnswersResentConfirmationsUntilTheSlavesFirstEvent)
{
    ScriptedSlave slave;
    slave.master = Peer(cSession::kRoleMaster);
    ASSERT_NE(slave.master, nullptr);
    CountingHandler handler;
    ASSERT_NO_FATAL_FAILURE(RunMasterHandshake(slave, &handler));
    EXPECT_EQ(slave.confirmsSent, 15u);
    EXPECT_TRUE(handler.codes.empty()) << "nothing was lost on the way";
    cMessage pad(16);
    pad.AddData(reinterpret_cast<const unsigned char*>("pad"), 3, 1);
    cEventQue::DoWork();
    ASSERT_EQ(cEventQue::PushMessage(slave.master, &pad), 1);

    struct Step {
        const char* what;
        std::vector<unsigned char> chunk;
        bool answered;
    };
    std::vector<unsigned char> firstEvent = le32(0);
    append(firstEvent, le32(0));
    append(firstEvent, le32(0));
    firstEvent.push_back(42);
    const std::string record(firstEvent.begin(), firstEvent.end());
    const Step steps[] = {
        {"the last confirmation again", reliable(14, ScriptedSlave::Confirmation()), true},
        {"and again", reliable(14, ScriptedSlave::Confirmation()), true},
        {"the slave's first event", reliable(15, record), true},
        {"that event again: the slave has left the handshake", reliable(15, record), false},
    };
    for (const Step& step : steps) {
        const unsigned int before = slave.master->m_uiBytesTransferedTotal;
        slave.Send(step.chunk);
        EXPECT_EQ(slave.master->m_uiBytesTransferedTotal > before, step.answered) << step.what;
        cEventQue::DoWork();
    }
    EXPECT_FALSE(cReliableUDP::ImmediateAckReply());
}

// Records of the exchange stopped to load the match can still arrive while
// the next one's handshake runs. One sent on tick 153 begins with the
// confirmation's kind byte; the master must not count it as a confirmation,
// or it leaves the handshake one early and takes the slave's last
// confirmation for the slave's first event.
TEST_F(LockstepLayers, ALateRecordOfTheStoppedExchangeIsNoConfirmation)
{
    ScriptedSlave slave;
    slave.master = Peer(cSession::kRoleMaster);
    ASSERT_NE(slave.master, nullptr);
    std::vector<unsigned char> late = le32(153);
    append(late, le32(0));
    append(late, le32(0));
    late.push_back(7);
    ASSERT_EQ(late[0], cEventQue::kInitConfirm);
    slave.lateRecord.assign(late.begin(), late.end());
    CountingHandler handler;
    ASSERT_NO_FATAL_FAILURE(RunMasterHandshake(slave, &handler));
    EXPECT_TRUE(slave.lateRecordSent);
    EXPECT_EQ(slave.confirmsSent, 15u) << "the master left before the slave's last confirmation";

    // The master's first event lets it take the slave's; the slave sends
    // what is left of its handshake, then its first event.
    cMessage pad(16);
    pad.AddData(reinterpret_cast<const unsigned char*>("pad"), 3, 1);
    cEventQue::DoWork();
    ASSERT_EQ(cEventQue::PushMessage(slave.master, &pad), 1);
    while (slave.confirmsSent < 15) {
        slave.Send(reliable(slave.NextID(), ScriptedSlave::Confirmation()));
        ++slave.confirmsSent;
    }
    std::vector<unsigned char> first = le32(0);
    append(first, le32(0));
    append(first, le32(0));
    first.push_back(42);
    slave.Send(reliable(slave.NextID(), std::string(first.begin(), first.end())));
    cEvent* taken = cEventQue::GetNextRemoteReadyEvent();
    // The queue takes a record a tick once it has passed into running.
    for (int tick = 0; tick < 4 && taken->m_byState == cEvent::kFree; ++tick) {
        cEventQue::DoWork();
        taken = cEventQue::GetNextRemoteReadyEvent();
    }
    ASSERT_NE(taken->m_byState, cEvent::kFree) << "the first event was taken";
    cMessage out(128);
    taken->CopyEventDataTo(&out);
    ASSERT_EQ(out.GetContentSize(), 1u) << "a confirmation was taken for the first event";
    EXPECT_EQ(out.GetBuffer()->GetData()[0], 42);
}

// Whom the master's clock handshake meets. A slave answers the
// initialisation with 15 pulses, its time on every datagram. A console that
// invited too sends 15 pulses just like them, but no time, and then its own
// initialisation: the two must never both start as masters, and each is told.
TEST_F(LockstepLayers, AMasterStartsWithASlaveOnlyAndRefusesAnotherMaster)
{
    struct Case {
        const char* what;
        bool timed;
        bool init;
        bool synchronized;
        bool refused;
    };
    const Case cases[] = {
        {"a slave's pulses", true, false, true, false},
        {"another master's pulses, its initialisation still on the way", false, false, false, false},
        {"another master's pulses and initialisation", false, true, false, true},
    };
    for (const Case& c : cases) {
        ScriptedSlave peer;
        peer.master = Peer(cSession::kRoleMaster);
        ASSERT_NE(peer.master, nullptr);
        cSessionClock* clock = cSessionClock::m_pInstance;
        std::vector<unsigned char> time{NETRUNTIME_CHUNK_CLOCK};
        append(time, le32(777));
        auto withTime = [&](std::vector<unsigned char> chunks) {
            if (c.timed)
                append(chunks, time);
            return chunks;
        };
        for (int tick = 0; tick < 40 && clock->m_bSyncInProgress; ++tick) {
            clock->SendPulseIfRequired(peer.master);
            if (clock->m_bSyncInProgress)
                peer.Send({});
        }
        ASSERT_TRUE(clock->m_bFinalSyncWait) << c.what;
        unsigned int id = 0;
        for (; id < 15; ++id) {
            std::string pulse(1, static_cast<char>(cSessionClock::kPulse));
            const std::vector<unsigned char> count = le32(15 - id);
            pulse.append(count.begin(), count.end());
            peer.Send(withTime(reliable(id, pulse)));
            clock->SendPulseIfRequired(peer.master);
        }
        if (c.init) {
            std::string init(1, static_cast<char>(cSessionClock::kPulseInit));
            const std::vector<unsigned char> count = le32(15), delay = le32(1);
            init.append(count.begin(), count.end());
            init.append(delay.begin(), delay.end());
            peer.Send(withTime(reliable(id, init)));
        }
        for (int tick = 0; tick < 40 && !clock->m_bSynchronized && !cSessionClock::RefusedSecondMaster(); ++tick) {
            peer.Send(withTime({}));
            clock->SendPulseIfRequired(peer.master);
        }
        EXPECT_EQ(clock->m_bSynchronized != 0, c.synchronized) << c.what;
        EXPECT_EQ(cSessionClock::RefusedSecondMaster(), c.refused) << c.what;
        EXPECT_EQ(clock->m_bFinalSyncWait != 0, !c.synchronized && !c.refused) << c.what << ": still waiting";
        cSession::DoWork();
        EXPECT_EQ(cSession::m_state == cSession::kStateRunning, c.synchronized) << c.what;
        cSessionCtrlInterface::Instance()->TerminateSession();
        EXPECT_FALSE(cSessionClock::RefusedSecondMaster()) << "a new session starts afresh";
    }
}

// Told it is the second master, the console first sees its own
// initialisation through, so the other console hears of it too, and only
// then gives up.
TEST_F(LockstepLayers, ARefusedMasterFirstSeesItsInitialisationThrough)
{
    ScriptedSlave peer;
    peer.master = Peer(cSession::kRoleMaster);
    cSessionClock* clock = cSessionClock::m_pInstance;
    for (int tick = 0; tick < 40 && clock->m_bSyncInProgress; ++tick) {
        clock->SendPulseIfRequired(peer.master);
        if (clock->m_bSyncInProgress)
            peer.Send({});
    }
    ASSERT_TRUE(peer.master->m_outQueue.HasPending()) << "the initialisation, not acknowledged";
    std::string init(1, static_cast<char>(cSessionClock::kPulseInit));
    // Delivered without acknowledging the master's initialisation.
    std::vector<unsigned char> chunks{NETRUNTIME_CHUNK_ACK};
    append(chunks, le32(peer.master->m_outQueue.GetLowestID()));
    chunks.push_back(0);
    chunks.push_back(0);
    append(chunks, reliable(0, init));
    ScriptedSlave::Deliver(chunks);
    for (int tick = 0; tick < 5; ++tick)
        clock->SendPulseIfRequired(peer.master);
    EXPECT_TRUE(clock->m_bSecondMaster);
    EXPECT_FALSE(cSessionClock::RefusedSecondMaster()) << "its initialisation is not through yet";
    peer.Send({});
    clock->SendPulseIfRequired(peer.master);
    EXPECT_TRUE(cSessionClock::RefusedSecondMaster());
    EXPECT_FALSE(clock->m_bSynchronized);
}

// Two consoles that invite at once both hear the other's pulses while they
// still send their own: a slave sends nothing before the initialisation,
// so that is another master. The initialisation goes out at once, to tell
// the other wherever its handshake stands, and once it is through the
// session gives up.
TEST_F(LockstepLayers, AMasterHearingPulsesBeforeItsInitialisationRefusesAtOnce)
{
    ScriptedSlave peer;
    peer.master = Peer(cSession::kRoleMaster);
    cSessionClock* clock = cSessionClock::m_pInstance;
    for (int tick = 0; tick < 3; ++tick)
        clock->SendPulseIfRequired(peer.master);
    ASSERT_TRUE(clock->m_bSyncInProgress);
    ASSERT_GT(clock->m_uiNumSyncPulse, 0u) << "still sending its own pulses";
    std::string pulse(1, static_cast<char>(cSessionClock::kPulse));
    ScriptedSlave::Deliver(reliable(0, pulse));
    const unsigned int sentBefore = peer.master->m_outQueue.m_uiCurrentMessageID;
    clock->SendPulseIfRequired(peer.master);
    EXPECT_TRUE(clock->m_bSecondMaster);
    ASSERT_EQ(peer.master->m_outQueue.m_uiCurrentMessageID, sentBefore + 1) << "one message more";
    const cMessageNode* last = peer.master->m_outQueue.m_pendingMessages.Head();
    while (last->m_pNext)
        last = last->m_pNext;
    EXPECT_EQ(last->GetBuffer()->GetData()[0], cSessionClock::kPulseInit);
    EXPECT_FALSE(cSessionClock::RefusedSecondMaster()) << "its initialisation is not through yet";
    peer.Send({});
    clock->SendPulseIfRequired(peer.master);
    EXPECT_TRUE(cSessionClock::RefusedSecondMaster());
    EXPECT_FALSE(clock->m_bSyncInProgress);
    EXPECT_FALSE(clock->m_bFinalSyncWait);
    // Nothing more is sent once it has given up.
    const unsigned int sentAtEnd = peer.master->m_outQueue.m_uiCurrentMessageID;
    for (int tick = 0; tick < 5; ++tick)
        clock->SendPulseIfRequired(peer.master);
    EXPECT_EQ(peer.master->m_outQueue.m_uiCurrentMessageID, sentAtEnd);
}

namespace {

// One console's session at a time owns the host table; the other console's
// hosts live beside it, and a datagram reaches whichever host it is given
// to, as it would on that console.
struct Consoles {
    static std::vector<unsigned char> Bytes(const cMessage* sent)
    {
        const unsigned char* data = sent->GetBuffer()->GetData();
        return std::vector<unsigned char>(data, data + sent->GetContentSize());
    }
    static std::vector<unsigned char> Send(cHost* from, const std::string& text)
    {
        cBuffer data(64);
        data.AppendData(text.data(), static_cast<unsigned int>(text.size()), 0);
        EXPECT_GE(from->SendMessage(&data), 0) << text;
        return Bytes(cProtocol::m_pMessage);
    }
    static std::vector<unsigned char> Acknowledge(cHost* from)
    {
        from->SendMessage(nullptr);
        return Bytes(cProtocol::m_pMessage);
    }
    // What is due again at once: the round-trip record says so.
    static std::vector<unsigned char> Resend(cHost* from)
    {
        std::memset(from->m_pingLink, 0, sizeof from->m_pingLink);
        usleep(2000);
        cMessage scratch(4096);
        const unsigned int before = from->m_uiBytesTransferedTotal;
        from->ResendMessages(&scratch);
        if (from->m_uiBytesTransferedTotal == before)
            return {};
        return Bytes(&scratch);
    }
    static void Deliver(cHost* to, const std::vector<unsigned char>& datagram)
    {
        if (datagram.empty())
            return;
        cHost* owner = cSession::m_pHostTable[0];
        cSession::m_pHostTable[0] = to;
        ::Bytes message(datagram);
        message.message.m_currentOffset = 1;
        cReliableUDP::m_pInstance->ProcessIncommingMessage(nullptr, &message.message, &to->m_url);
        cSession::m_pHostTable[0] = owner;
    }
    static cHost* NewHost()
    {
        cHost* host = new cHost();
        host->m_url.SetURL("netruntime://10.0.0.2:3658");
        host->Initialize();
        return host;
    }
    static std::vector<std::string> Read(cHost* host)
    {
        std::vector<std::string> texts;
        cBuffer out(256);
        while (unsigned int got = cReliableUDP::GetReliableData(host, &out)) {
            texts.emplace_back(reinterpret_cast<const char*>(out.GetData()), got);
            out.Clear();
        }
        return texts;
    }
};

}  // namespace

// Crossed invitations chosen again at once: console B's first session has
// ended and its second one starts while console A's first session still
// sees its last messages through on the same address, and then A's second
// one starts. Both new sessions count their ids from 0 again. The old
// session on either side must neither acknowledge the other's new messages
// (they would never be resent, and A's second session would wait for them
// for ever) nor have its own taken as the new session's.
TEST_F(LockstepLayers, ASessionNeverAcknowledgesOrTakesAnotherSessionsMessagesOnItsAddress)
{
    cReliableUDP::DisableImmediateAckReply();
    cHost* a1 = Peer(cSession::kRoleMaster);
    ASSERT_NE(a1, nullptr);
    cHost* b1 = Consoles::NewHost();
    for (int i = 0; i < 3; ++i) {
        Consoles::Deliver(a1, Consoles::Send(b1, "b1-" + std::to_string(i)));
        Consoles::Deliver(b1, Consoles::Send(a1, "a1-" + std::to_string(i)));
    }
    Consoles::Deliver(b1, Consoles::Acknowledge(a1));
    Consoles::Deliver(a1, Consoles::Acknowledge(b1));
    EXPECT_EQ(Consoles::Read(a1), (std::vector<std::string>{"b1-0", "b1-1", "b1-2"}));
    EXPECT_EQ(Consoles::Read(b1), (std::vector<std::string>{"a1-0", "a1-1", "a1-2"}));
    // A's last message of its first session, lost on the way to B's first.
    Consoles::Send(a1, "a1-3");
    ASSERT_FALSE(a1->m_outQueue.m_pendingMessages.Count() != 1);
    delete b1;
    // A's first session has found B's a master too: it only sees its last
    // messages through, it never takes up B's next session.
    cSessionClock::m_pInstance->m_bSecondMaster = 1;

    cHost* b2 = Consoles::NewHost();
    Consoles::Deliver(a1, Consoles::Send(b2, "b2-0"));
    Consoles::Deliver(b2, Consoles::Acknowledge(a1));
    Consoles::Deliver(b2, Consoles::Resend(a1));
    EXPECT_EQ(b2->m_outQueue.m_pendingMessages.Count(), 1u) << "B's new message acknowledged by A's old session";
    EXPECT_EQ(a1->m_outQueue.m_pendingMessages.Count(), 1u) << "A's old message acknowledged by B's new session";
    EXPECT_TRUE(Consoles::Read(a1).empty());

    // A's first session gives up; its second one starts on the same address.
    cSession::ClearHostTable();
    cHostURL url;
    url.SetURL("netruntime://10.0.0.2:3658");
    ASSERT_EQ(cSession::AddHost(url), 1);
    cHost* a2 = cSession::GetPeerHost();
    for (int i = 0; i < 4; ++i)
        Consoles::Deliver(b2, Consoles::Send(a2, "a2-" + std::to_string(i)));
    for (int round = 0; round < 3 && b2->m_outQueue.HasPending(); ++round) {
        Consoles::Deliver(a2, Consoles::Resend(b2));
        Consoles::Deliver(b2, Consoles::Acknowledge(a2));
    }
    EXPECT_EQ(Consoles::Read(a2), (std::vector<std::string>{"b2-0"}));
    EXPECT_EQ(Consoles::Read(b2), (std::vector<std::string>{"a2-0", "a2-1", "a2-2", "a2-3"}));
    EXPECT_FALSE(b2->m_outQueue.HasPending());
    Consoles::Deliver(a2, Consoles::Acknowledge(b2));
    EXPECT_FALSE(a2->m_outQueue.HasPending());
    delete b2;
}

// Which marked datagrams a host reads, in turn, once the peer's first marked
// one has named the peer's session. A datagram it does not read counts for
// nothing: no message taken, no acknowledgement.
TEST_F(LockstepLayers, AHostReadsOnlyItsPeerSessionsMarkedDatagrams)
{
    cReliableUDP::DisableImmediateAckReply();
    cHost* host = Peer(cSession::kRoleSlave);
    ASSERT_NE(host, nullptr);
    cBuffer data(8);
    data.AppendData("out", 3, 0);
    const unsigned int own = host->m_uiSessionMark;
    const unsigned int peer = 0x5E55A11u;
    auto mark = [](unsigned int sender, unsigned int receiver) {
        std::vector<unsigned char> chunk{NETRUNTIME_CHUNK_SESSION};
        append(chunk, le32(sender));
        append(chunk, le32(receiver));
        return chunk;
    };
    struct Case {
        const char* what;
        std::vector<unsigned char> lead;
        bool read;
    };
    const Case cases[] = {
        {"no mark at all, none learned yet: read as it stands", {}, true},
        {"a mark of 0 is none", mark(0, 0), false},
        {"meant for another host of ours", mark(peer, own + 1), false},
        {"the first mark, before the peer has heard ours", mark(peer, 0), true},
        {"no mark once the peer's is known", {}, false},
        {"another session of the peer's", mark(peer + 1, own), false},
        {"the peer's session, hearing ours", mark(peer, own), true},
        {"the mark cut short", {NETRUNTIME_CHUNK_SESSION, 1, 2}, false},
    };
    unsigned int next = 0;
    for (const Case& c : cases) {
        std::vector<unsigned char> datagram{'e'};
        append(datagram, c.lead);
        host->SendMessage(&data);
        if (c.lead.size() != 3) {
            std::vector<unsigned char> chunk{NETRUNTIME_CHUNK_ACK};
            append(chunk, le32(host->m_outQueue.m_uiCurrentMessageID));
            chunk.push_back(0);
            chunk.push_back(0);
            append(datagram, chunk);
            append(datagram, reliable(next, "in"));
        }
        Bytes message(datagram);
        message.message.m_currentOffset = 1;
        cReliableUDP::m_pInstance->ProcessIncommingMessage(nullptr, &message.message, &host->m_url);
        // Messages come in order here: the next expected id counts them.
        const bool read = host->m_inQueue.m_uiCurrentMessageID > next;
        EXPECT_EQ(read, c.read) << c.what;
        EXPECT_EQ(!host->m_outQueue.HasPending(), c.read) << c.what << ": acknowledged";
        if (read)
            ++next;
    }
    EXPECT_EQ(host->m_uiPeerSessionMark, peer);
    // The mark anywhere but first ends the datagram there.
    std::vector<unsigned char> datagram{'e'};
    append(datagram, mark(peer, own));
    append(datagram, mark(peer, own));
    append(datagram, reliable(next, "late"));
    Bytes message(datagram);
    message.message.m_currentOffset = 1;
    cReliableUDP::m_pInstance->ProcessIncommingMessage(nullptr, &message.message, &host->m_url);
    EXPECT_EQ(host->m_inQueue.m_uiCurrentMessageID, next);
    // What it sends now names the peer's session.
    host->SendMessage(nullptr);
    const unsigned char* bytes = cProtocol::m_pMessage->GetBuffer()->GetData();
    EXPECT_EQ(std::vector<unsigned char>(bytes + 1, bytes + 10), mark(own, peer));
}

namespace {

// Console B played beside A's session: what it sends is built as a slave's
// (its time on every datagram), and what it reads of A's clock chunks must
// not reach A's clock, the one clock of this process.
struct SlaveConsole {
    cHost* host = nullptr;
    unsigned int pulsesLeft = 0;
    bool initialised = false;
    bool confirmed = false;
    std::vector<std::string> afterConfirm;

    template <typename F>
    static auto AsSlave(F work, bool withClock)
    {
        const int role = cSession::m_role;
        cSessionClock* clock = cSessionClock::m_pInstance;
        cSession::m_role = cSession::kRoleSlave;
        if (!withClock)
            cSessionClock::m_pInstance = nullptr;
        auto result = work();
        cSessionClock::m_pInstance = clock;
        cSession::m_role = role;
        return result;
    }
    // What this console sent of itself while hearing: its answers to a
    // master still speaking to the session before it.
    std::vector<std::vector<unsigned char>> answers;
    void Hear(const std::vector<unsigned char>& datagram)
    {
        const unsigned int before = host->m_uiBytesTransferedTotal;
        AsSlave([&] { Consoles::Deliver(host, datagram); return 0; }, false);
        if (host->m_uiBytesTransferedTotal != before)
            answers.push_back(Consoles::Bytes(cProtocol::m_pMessage));
        const std::vector<std::string> texts = Consoles::Read(host);
        // What a console does on every message it takes: it acknowledges
        // it at once.
        if (!texts.empty())
            answers.push_back(AsSlave([&] { return Consoles::Acknowledge(host); }, true));
        for (const std::string& text : texts) {
            const unsigned char kind = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
            if (confirmed)
                afterConfirm.push_back(text);
            else if (kind == cSessionClock::kPulseInit && !initialised) {
                initialised = true;
                pulsesLeft = 15;
            } else if (kind == cSessionClock::kPulseConfirm && initialised)
                confirmed = true;
        }
    }
    // One turn: what it answered while hearing, its next pulse (a slave
    // awaiting the initialisation sends nothing of itself), then what is
    // due again.
    std::vector<std::vector<unsigned char>> Speak()
    {
        std::vector<std::vector<unsigned char>> sent;
        sent.swap(answers);
        AsSlave([&] {
            if (pulsesLeft > 0) {
                std::string pulse(1, static_cast<char>(cSessionClock::kPulse));
                const std::vector<unsigned char> count = le32(pulsesLeft--);
                pulse.append(count.begin(), count.end());
                sent.push_back(Consoles::Send(host, pulse));
            }
            sent.push_back(Consoles::Resend(host));
            return 0;
        }, true);
        return sent;
    }
};

// A's turn on its clock, and what reaches B of it: its first sending of a
// message is lost, what it resends and any datagram of its own it sends
// with nothing to resend arrive.
void MasterTurn(cHost* a, SlaveConsole& b)
{
    const unsigned int before = a->m_uiBytesTransferedTotal;
    const unsigned int pending = a->m_outQueue.m_pendingMessages.Count();
    cSessionClock::m_pInstance->SendPulseIfRequired(a);
    const bool bare = a->m_uiBytesTransferedTotal != before && pending == 0 && !a->m_outQueue.HasPending();
    const std::vector<unsigned char> spoken = bare ? Consoles::Bytes(cProtocol::m_pMessage)
                                                   : std::vector<unsigned char>{};
    b.Hear(Consoles::Resend(a));
    b.Hear(spoken);
}

}  // namespace

// A invited and waits as master; B accepted, heard A's first pulses and
// backed out before the link was made (or its program was restarted), then
// accepts again. B's first session never refused A, it simply went away:
// A's session, still waiting for its first link, must take up B's new one
// and start its stream and its clock handshake afresh with it, or both
// consoles wait until back is pressed on A.
TEST_F(LockstepLayers, AWaitingSessionTakesUpThePeersNewerSessionAndLinksWithIt)
{
    cReliableUDP::DisableImmediateAckReply();
    cHost* a = Peer(cSession::kRoleMaster);
    ASSERT_NE(a, nullptr);
    cSessionClock* clock = cSessionClock::m_pInstance;
    SlaveConsole b1;
    b1.host = Consoles::NewHost();
    // B's first session hears A's initialisation and sends three of its
    // pulses; A, with nothing left to resend, waits for the other twelve.
    for (int turn = 0; turn < 100 && !(b1.initialised && b1.pulsesLeft == 12); ++turn) {
        MasterTurn(a, b1);
        for (const auto& datagram : b1.Speak())
            Consoles::Deliver(a, datagram);
    }
    ASSERT_TRUE(b1.initialised);
    ASSERT_NE(a->m_uiPeerSessionMark, 0u) << "A heard B's first session";
    ASSERT_TRUE(clock->m_bFinalSyncWait);
    ASSERT_FALSE(a->m_outQueue.HasPending());
    delete b1.host;

    SlaveConsole b2;
    b2.host = Consoles::NewHost();
    int turns = 0;
    for (; turns < 400 && !(clock->m_bSynchronized && b2.confirmed); ++turns) {
        MasterTurn(a, b2);
        for (const auto& datagram : b2.Speak())
            Consoles::Deliver(a, datagram);
    }
    EXPECT_TRUE(b2.initialised) << "A's initialisation never reached B's new session";
    EXPECT_TRUE(clock->m_bSynchronized) << "A's clock handshake with B's new session, after " << turns << " turns";
    EXPECT_TRUE(b2.confirmed);
    EXPECT_EQ(a->m_uiPeerSessionMark, b2.host->m_uiSessionMark);
    EXPECT_EQ(b2.host->m_uiPeerSessionMark, a->m_uiSessionMark);

    // The first messages past the handshake, both ways, each taken once
    // and in order.
    Consoles::Send(a, "a-first");
    b2.Hear(Consoles::Resend(a));
    SlaveConsole::AsSlave([&] { Consoles::Send(b2.host, "b-first"); return 0; }, true);
    Consoles::Deliver(a, SlaveConsole::AsSlave([&] { return Consoles::Resend(b2.host); }, true));
    EXPECT_EQ(b2.afterConfirm, (std::vector<std::string>{"a-first"}));
    EXPECT_EQ(Consoles::Read(a), (std::vector<std::string>{"b-first"}));
    delete b2.host;
}

// Which host takes up a peer session other than the one it learned. Only
// one whose handshake still waits for its first link, and only for a newer
// session that has heard none of ours: newer in the peer's count (which
// wraps), or any once the learned one has been silent for a while. Taken
// up, the stream starts afresh (ids from 0, nothing pending, a new mark of
// ours) and so does the clock handshake; otherwise the datagram counts for
// nothing.
TEST_F(LockstepLayers, OnlyAHostWaitingForItsFirstLinkTakesUpANewerPeerSession)
{
    cReliableUDP::DisableImmediateAckReply();
    auto mark = [](unsigned int sender, unsigned int receiver) {
        std::vector<unsigned char> chunk{NETRUNTIME_CHUNK_SESSION};
        append(chunk, le32(sender));
        append(chunk, le32(receiver));
        return chunk;
    };
    auto deliver = [&](cHost* host, unsigned int sender, unsigned int receiver, const std::string& text) {
        std::vector<unsigned char> datagram{'e'};
        append(datagram, mark(sender, receiver));
        std::vector<unsigned char> ack{NETRUNTIME_CHUNK_ACK};
        append(ack, le32(0));
        ack.push_back(0);
        ack.push_back(0);
        append(datagram, ack);
        append(datagram, reliable(0, text));
        Bytes message(datagram);
        message.message.m_currentOffset = 1;
        cReliableUDP::m_pInstance->ProcessIncommingMessage(nullptr, &message.message, &host->m_url);
    };
    enum State { kWaiting, kLinked, kRefusing, kRefused };
    struct Case {
        const char* what;
        unsigned int learned;
        unsigned int sender;
        bool hearsUs;
        bool silent;
        State state;
        bool takenUp;
    };
    const Case cases[] = {
        {"the next session, waiting", 0x100u, 0x101u, false, false, kWaiting, true},
        {"a later session across the wrap", 0xFFFFFFF0u, 0x5u, false, false, kWaiting, true},
        {"a later session claiming to have heard us", 0x100u, 0x101u, true, false, kWaiting, false},
        {"an earlier session while the learned one speaks", 0x100u, 0xFFu, false, false, kWaiting, false},
        {"any other session once the learned one is silent", 0x100u, 0x9000u + 0x80000000u, false, true, kWaiting,
         true},
        {"the next session after the link", 0x100u, 0x101u, false, false, kLinked, false},
        {"the next session while refusing another master", 0x100u, 0x101u, false, false, kRefusing, false},
        {"the next session once refused", 0x100u, 0x101u, false, true, kRefused, false},
    };
    cBuffer data(8);
    data.AppendData("out", 3, 0);
    for (const Case& c : cases) {
        cHost* host = Peer(cSession::kRoleMaster);
        ASSERT_NE(host, nullptr);
        cSessionClock* clock = cSessionClock::m_pInstance;
        const unsigned int own = host->m_uiSessionMark;
        host->SendMessage(&data);
        deliver(host, c.learned, own, "old");
        ASSERT_EQ(host->m_uiPeerSessionMark, c.learned) << c.what;
        ASSERT_EQ(Consoles::Read(host), (std::vector<std::string>{"old"})) << c.what;
        clock->m_bSyncInProgress = 0;
        clock->m_bFinalSyncWait = 1;
        clock->m_uiNumSyncPulse = 3;
        if (c.state == kLinked) {
            clock->m_bFinalSyncWait = 0;
            clock->m_bSynchronized = 1;
        } else if (c.state == kRefusing) {
            clock->m_bSecondMaster = 1;
        } else if (c.state == kRefused) {
            clock->m_bFinalSyncWait = 0;
            clock->m_bRefusedSecondMaster = 1;
        }
        if (c.silent)
            host->m_uiPeerHeardAt = cTime::GetTime() - cHost::kPeerSilentMilliseconds;
        deliver(host, c.sender, c.hearsUs ? own : 0u, "new");
        EXPECT_EQ(host->m_uiPeerSessionMark, c.takenUp ? c.sender : c.learned) << c.what;
        EXPECT_EQ(Consoles::Read(host), c.takenUp ? std::vector<std::string>{"new"} : std::vector<std::string>{})
            << c.what;
        EXPECT_EQ(host->m_outQueue.m_uiCurrentMessageID, c.takenUp ? 0u : 1u) << c.what << ": ids from 0";
        EXPECT_EQ(host->m_outQueue.HasPending(), !c.takenUp) << c.what;
        EXPECT_EQ(host->m_uiSessionMark != own, c.takenUp) << c.what << ": a new mark of ours";
        EXPECT_EQ(clock->m_bSyncInProgress != 0 && clock->m_uiNumSyncPulse == clock->m_uiSyncPulseSampleSize,
                  c.takenUp)
            << c.what << ": the handshake from its beginning";
        // What it sends names the session it is bound to.
        host->SendMessage(nullptr);
        const unsigned char* bytes = cProtocol::m_pMessage->GetBuffer()->GetData();
        EXPECT_EQ(std::vector<unsigned char>(bytes + 1, bytes + 10), mark(host->m_uiSessionMark,
                                                                          host->m_uiPeerSessionMark))
            << c.what;
        cSessionCtrlInterface::Instance()->TerminateSession();
        cSession::DoWork();
    }
}

// A master awaiting the slave's pulses with nothing to resend lets the
// slave hear of it about twice a second (a slave session that came after
// the one it heard learns of it only so); while it has something to
// resend, the resends are all it sends. A slave awaiting the
// initialisation sends nothing of itself.
TEST_F(LockstepLayers, AMasterAwaitingThePulsesWithNothingToResendSpeaksNowAndThen)
{
    auto sentIn = [](cHost* host, int turns) {
        cSessionClock* clock = cSessionClock::m_pInstance;
        unsigned int sent = 0;
        for (int turn = 0; turn < turns; ++turn) {
            const unsigned int before = host->m_uiBytesTransferedTotal;
            clock->SendPulseIfRequired(host);
            if (host->m_uiBytesTransferedTotal != before)
                ++sent;
        }
        return sent;
    };
    {
        cHost* host = Peer(cSession::kRoleSlave);
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(sentIn(host, 120), 0u) << "a slave awaiting the initialisation";
        cSessionCtrlInterface::Instance()->TerminateSession();
        cSession::DoWork();
    }
    cHost* host = Peer(cSession::kRoleMaster);
    ASSERT_NE(host, nullptr);
    cSessionClock* clock = cSessionClock::m_pInstance;
    clock->m_bSyncInProgress = 0;
    clock->m_bFinalSyncWait = 1;
    clock->m_uiNumSyncPulse = 12;
    EXPECT_EQ(sentIn(host, 120), 4u);
    EXPECT_FALSE(host->m_outQueue.HasPending()) << "no message in them";
    const unsigned char* bytes = cProtocol::m_pMessage->GetBuffer()->GetData();
    EXPECT_EQ(bytes[1], NETRUNTIME_CHUNK_SESSION);
    EXPECT_EQ(bytes[10], NETRUNTIME_CHUNK_ACK);
    // With the initialisation to resend, the resends every turn and
    // nothing besides.
    cBuffer data(8);
    data.AppendData("init", 4, 0);
    host->SendMessage(&data);
    std::memset(host->m_pingLink, 0, sizeof host->m_pingLink);
    usleep(2000);
    // Every datagram of the host's own is built in the protocol's one
    // message, which is cleared first: a mark left in it tells.
    cProtocol::m_pMessage->Clear();
    const unsigned char left[] = {1, 2, 3, 4};
    cProtocol::m_pMessage->AddData(left, 4, 1);
    EXPECT_GE(sentIn(host, 60), 1u);
    EXPECT_EQ(cProtocol::m_pMessage->GetContentSize(), 4u) << "a datagram of its own beside the resends";
    EXPECT_TRUE(clock->m_bFinalSyncWait);
}

// A host that has heard none of its peer, hearing the peer speak to
// another session of ours, answers with a datagram carrying no message,
// at most twice a second; it never takes what the datagram carries. Once
// it has heard its peer's session it answers nothing.
TEST_F(LockstepLayers, AHostHearingItsPeerSpeakToAnotherOfOurSessionsAnswersNowAndThen)
{
    cReliableUDP::DisableImmediateAckReply();
    cHost* host = Peer(cSession::kRoleSlave);
    ASSERT_NE(host, nullptr);
    const unsigned int own = host->m_uiSessionMark;
    auto hear = [&](unsigned int sender, unsigned int receiver) {
        std::vector<unsigned char> datagram{'e', NETRUNTIME_CHUNK_SESSION};
        append(datagram, le32(sender));
        append(datagram, le32(receiver));
        datagram.push_back(NETRUNTIME_CHUNK_ACK);
        append(datagram, le32(0));
        datagram.push_back(0);
        datagram.push_back(0);
        append(datagram, reliable(0, "for another"));
        const unsigned int before = host->m_uiBytesTransferedTotal;
        Bytes message(datagram);
        message.message.m_currentOffset = 1;
        cReliableUDP::m_pInstance->ProcessIncommingMessage(nullptr, &message.message, &host->m_url);
        return host->m_uiBytesTransferedTotal != before;
    };
    const unsigned int earlier = own - 1;
    EXPECT_TRUE(hear(0x500u, earlier)) << "the first time";
    const unsigned char* bytes = cProtocol::m_pMessage->GetBuffer()->GetData();
    std::vector<unsigned char> mark{NETRUNTIME_CHUNK_SESSION};
    append(mark, le32(own));
    append(mark, le32(0));
    EXPECT_EQ(std::vector<unsigned char>(bytes + 1, bytes + 10), mark) << "our mark, none heard of the peer";
    EXPECT_FALSE(hear(0x500u, earlier)) << "again at once";
    EXPECT_EQ(host->m_uiPeerSessionMark, 0u);
    EXPECT_EQ(Consoles::Read(host), std::vector<std::string>{}) << "what it carried is not ours";
    EXPECT_FALSE(host->m_outQueue.HasPending());
    host->m_uiAnsweredPeerAt = cTime::GetTime() - cHost::kAnswerMilliseconds;
    EXPECT_TRUE(hear(0x500u, earlier)) << "half a second later";
    // Its peer's session heard, a datagram for another of ours is dropped
    // and answered no more.
    EXPECT_FALSE(hear(0x600u, 0u));
    EXPECT_EQ(host->m_uiPeerSessionMark, 0x600u);
    host->m_uiAnsweredPeerAt = cTime::GetTime() - cHost::kAnswerMilliseconds;
    EXPECT_FALSE(hear(0x600u, earlier));
}
