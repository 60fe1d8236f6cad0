#include "psx2/netlibs/netmanager/netruntime/inc/Host.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/ee/ee.h"
#include "host/net/eenet.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Lobby.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRand.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntimeResults.h"
#include "psx2/netlibs/netmanager/netruntime/inc/PlatformTime.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/netlibs/netmanager/netruntime/inc/SessionClock.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/natneg/natneg.h"

void (*cHost::m_fcnConfigurationMethod)(cHost*) = nullptr;
void (*cHost::m_fcnNegotiationWait)() = MyVSync;

namespace {

constexpr unsigned char kReliableCookie = NETRUNTIME_RELIABLE_COOKIE;

void put32(unsigned char* at, unsigned int value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Consecutive hosts of one run count up from a random start, so no two of
// them share a mark, nor (but by rare chance) a host of an earlier run of
// the same console still heard by the peer.
unsigned int NextSessionMark()
{
    static unsigned int last = 0;
    static bool started = false;
    if (!started) {
        unsigned char bytes[4] = {};
        cPs2NetRand random;
        random.GetRandData(bytes);
        last = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<unsigned int>(bytes[3]) << 24;
        started = true;
    }
    if (++last == 0)
        ++last;
    return last;
}

// The negotiation's progress means nothing to the host; only its end does.
void HostNegotiateProgressCallback(NegotiateState, void*) {}

void HostNegotiateCompletedCallback(NegotiateResult result, int, sceEENetSockaddrIn* remote, void* userdata)
{
    cHost* host = static_cast<cHost*>(userdata);
    if (!host)
        return;
    if (result != nr_success || !remote) {
        host->m_negotiationResult = NETRUNTIME_NEGOTIATION_FAILED;
        return;
    }
    cTransport::GetURLFromAddress(sceEENetInetNtoa(remote->sin_addr), sceEENetNtohs(remote->sin_port), &host->m_url);
    host->m_negotiationResult = 1;
}

}  // namespace

void cHost::HostProcessMessage(cTransport* transport, cMessage* message, cHostURL*)
{
    if (!transport || !message || !message->GetBuffer())
        return;
    NNProcessData(reinterpret_cast<char*>(message->GetBuffer()->GetData()),
                  static_cast<int>(message->GetContentSize()), transport->m_pFromSockAddr);
}

cHost::cHost() : m_uiSessionMark(NextSessionMark())
{
    m_protocolMessageHandler.fcnMessageHandler = HostProcessMessage;
    std::memcpy(m_protocolMessageHandler.byMagicCookieData, NNMagicData, NATNEG_MAGIC_LEN);
    m_protocolMessageHandler.byMagicCookieDataLen = NATNEG_MAGIC_LEN;
    m_uiMessageBundleRecordsBufferSize = 4 * m_uiMaxMessageBundleSize;
    if (m_fcnConfigurationMethod)
        m_fcnConfigurationMethod(this);
    m_uiPingRecordLength = std::min(m_uiPingRecordLength, kMaxPingRecord);
    m_uiMessageBundleRecordsBufferSize = 4 * m_uiMaxMessageBundleSize;
    if (m_uiMaxMessageBundleSize > 0)
        m_pMessageBundleRecordsBuffer =
            static_cast<unsigned int*>(cMemoryManager::Allocate(m_uiMessageBundleRecordsBufferSize));
    m_pMessageBufferMemory = new cBuffer(NETRUNTIME_MAX_DATAGRAM);
    for (unsigned int i = 0; i < m_uiPingRecordLength; ++i) {
        m_pingLink[i] = m_uiPingLinkDefault;
        m_pingTrans[i] = m_uiPingTransDefault;
    }
}

cHost::~cHost()
{
    delete m_pHeartBeatMessage;
    delete m_pMessageBufferMemory;
    cMemoryManager::Release(m_pMessageBundleRecordsBuffer);
    NNFreeNegotiateList();
    Cleanup();
    cProtocol::RemoveProtocolMessageHandler(&m_protocolMessageHandler);
}

int cHost::Initialize()
{
    m_outQueue.m_uiMaxMessageSize = m_uiMaxOutputQueueMessageSize;
    m_outQueue.m_uiMaxMessages = m_uiMaxOutputQueueMessages;
    m_outQueue.Initialize();
    m_inQueue.m_uiMaxMessageSize = m_uiMaxInputQueueMessageSize;
    m_inQueue.m_uiMaxMessages = m_uiMaxInputQueueMessages;
    m_inQueue.Initialize();
    m_bProcessingMessages = 1;
    // Every datagram begins with a readable block, the first one too.
    DeriveAckData();
    if (m_state == kStateUnknown) {
        if (cSession::m_role == cSession::kRoleMaster)
            m_state = kStateCreatingSession;
        else if (cSession::m_role == cSession::kRoleSlave)
            m_state = kStateJoiningSession;
    }
    return 1;
}

int cHost::Cleanup()
{
    m_outQueue.Cleanup();
    m_inQueue.Cleanup();
    return 1;
}

void cHost::DeriveAckData()
{
    const unsigned int base = m_inQueue.m_uiCurrentMessageID;
    unsigned int highest = m_inQueue.GetHighestID();
    unsigned int limit = std::min(base + 256u, highest);
    if (limit < base)
        limit = base;
    // The block's bitmap holds at most 8 x 44 ids.
    unsigned int count = std::min(limit - base, (kMaxAckBuffer - 5u) * 8u);
    if (count > 255)
        count = 255;
    std::memset(m_ackBuffer, 0, sizeof m_ackBuffer);
    put32(m_ackBuffer, base);
    m_ackBuffer[4] = static_cast<unsigned char>(count);
    for (unsigned int i = 0; i < count; ++i)
        if (m_inQueue.UnorderedMessageIsQueued(base + i))
            m_ackBuffer[5 + i / 8] |= static_cast<unsigned char>(0x80u >> (i % 8));
    unsigned int bitmap = (count + 7) / 8;
    m_ackLength = static_cast<unsigned short>(5 + std::max(1u, bitmap));
}

unsigned int cHost::AddACKMessage(cMessage* message)
{
    if (!message || m_ackLength == 0)
        return 0;
    message->AddData(m_ackBuffer, m_ackLength, 1);
    return m_ackLength;
}

int cHost::SendMessage(cBuffer* data, unsigned int)
{
    m_uiLastMessageBundleSize = 0;
    if (data && !m_outQueue.HasFreeNode())
        return NETRUNTIME_QUEUE_FULL;
    cMessage* datagram = cProtocol::CreateMessage();
    if (!datagram)
        return 0;
    const unsigned char cookie = kReliableCookie;
    const unsigned char ackType = NETRUNTIME_CHUNK_ACK;
    datagram->AddData(&cookie, 1, 1);
    AddSessionMark(datagram);
    datagram->AddData(&ackType, 1, 1);
    AddACKMessage(datagram);
    const unsigned int id = m_outQueue.m_uiCurrentMessageID;
    if (data) {
        const unsigned char type = NETRUNTIME_CHUNK_RELIABLE;
        const unsigned short length = static_cast<unsigned short>(data->GetContentSize());
        datagram->AddData(&type, 1, 1);
        datagram->AddData(&id, 1);
        datagram->AddData(&length, 1);
        datagram->AddData(data->GetData(), length, 1);
        m_uiLastMessageBundleSize = 1;
    }
    cSessionClock::AddClockData(datagram, this);
    if (data)
        m_uiBytesTransfered += data->GetContentSize();
    m_uiBytesTransferedTotal += datagram->GetContentSize();
    if (cProtocol::m_pTransport)
        cProtocol::m_pTransport->Send(&m_url, datagram->GetBuffer());
    if (data)
        m_outQueue.AddMessage(data);
    return static_cast<int>(id);
}

int cHost::ResendMessages(cMessage* scratch)
{
    if (!scratch)
        return 0;
    m_uiLastMessageBundleSize = 0;
    scratch->Clear();
    const unsigned char cookie = kReliableCookie;
    const unsigned char ackType = NETRUNTIME_CHUNK_ACK;
    scratch->AddData(&cookie, 1, 1);
    AddSessionMark(scratch);
    scratch->AddData(&ackType, 1, 1);
    AddACKMessage(scratch);
    if (m_uiMaxMessageBundleSize != 0 && m_pMessageBufferMemory) {
        const unsigned int interval = static_cast<unsigned int>(GetAveragePing(100.0f, kPingLink));
        while (m_uiLastMessageBundleSize < m_uiMaxMessageBundleSize) {
            m_pMessageBufferMemory->Clear();
            unsigned int id = 0;
            if (m_outQueue.SerializeMessageForResend(interval, m_pMessageBufferMemory, &id) != 1)
                break;
            const unsigned char type = NETRUNTIME_CHUNK_RELIABLE;
            const unsigned short length = static_cast<unsigned short>(m_pMessageBufferMemory->GetContentSize());
            // A bundle that would pass the datagram's size waits for the next turn.
            if (scratch->AddData(&type, 1, 1) != 1 || scratch->AddData(&id, 1) != 1 ||
                scratch->AddData(&length, 1) != 1 ||
                scratch->AddData(m_pMessageBufferMemory->GetData(), length, 1) != 1)
                break;
            if (m_pMessageBundleRecordsBuffer)
                m_pMessageBundleRecordsBuffer[m_uiLastMessageBundleSize] = id;
            ++m_uiLastMessageBundleSize;
        }
    }
    if (m_uiLastMessageBundleSize == 0)
        return 1;
    if (m_uiLastMessageBundleSize >= m_uiLargestMessagesBundledNum) {
        m_uiLargestMessagesBundledNum = m_uiLastMessageBundleSize;
        m_uiLargestMessagesBundledTime = cTime::GetTime();
    }
    cSessionClock::AddClockData(scratch, this);
    m_uiBytesTransferedTotal += scratch->GetContentSize();
    if (cProtocol::m_pTransport)
        cProtocol::m_pTransport->Send(&m_url, scratch->GetBuffer());
    return 1;
}

void cHost::AddSessionMark(cMessage* message) const
{
    const unsigned char type = NETRUNTIME_CHUNK_SESSION;
    message->AddData(&type, 1, 1);
    message->AddData(&m_uiSessionMark, 1);
    message->AddData(&m_uiPeerSessionMark, 1);
}

bool cHost::AcceptsSessionMark(unsigned int sender, unsigned int receiver)
{
    if (sender == 0)
        return false;
    const unsigned int now = cTime::GetTime();
    // Meant for a host of ours that came before (or after) this one.
    if (receiver != 0 && receiver != m_uiSessionMark) {
        // The peer still speaks to a session of ours it heard before this
        // one, and it hears of this one only from us: we answer, now and
        // then, with a datagram carrying no message. Once we have heard the
        // peer's session there is nothing to tell it.
        if (m_uiPeerSessionMark == 0 && (!m_bAnsweredPeer || now - m_uiAnsweredPeerAt >= kAnswerMilliseconds)) {
            m_bAnsweredPeer = 1;
            m_uiAnsweredPeerAt = now;
            SendMessage(nullptr);
        }
        return false;
    }
    if (m_uiPeerSessionMark == 0) {
        m_uiPeerSessionMark = sender;
    } else if (sender != m_uiPeerSessionMark && receiver == 0 && cSessionClock::MayStartAfresh() &&
               IsNewerPeerSession(sender, now)) {
        // The session we learned went away before the link was made,
        // without refusing us, and the peer has started another: nothing of
        // the old stream counts for the new one, which starts at 0 again.
        StartStreamAfresh(sender);
        cSessionClock::m_pInstance->StartAfresh();
    }
    // Another session of the peer's, the one before this host's peer
    // (still seeing its last messages through) or one after a link was
    // made or refused: neither may be acknowledged here. It keeps resending
    // until a host that has learned its mark hears it.
    if (sender != m_uiPeerSessionMark)
        return false;
    m_uiPeerHeardAt = now;
    return true;
}

bool cHost::IsNewerPeerSession(unsigned int sender, unsigned int now) const
{
    // The peer's marks count up, wrapping: compared as serial numbers.
    if (static_cast<int>(sender - m_uiPeerSessionMark) > 0)
        return true;
    return now - m_uiPeerHeardAt >= kPeerSilentMilliseconds;
}

void cHost::StartStreamAfresh(unsigned int peerMark)
{
    m_outQueue.Initialize();
    m_inQueue.Initialize();
    m_lastClockTime = 0;
    m_bClockTimeSet = 0;
    // A datagram of our old stream still on its way must not pass for the
    // new one's.
    m_uiSessionMark = NextSessionMark();
    m_uiPeerSessionMark = peerMark;
    DeriveAckData();
}

int cHost::ProcessIncomingACKs(cMessage* message)
{
    if (!message)
        return 0;
    const unsigned int ackTime = message->m_ioTime;
    unsigned int base = 0;
    unsigned char count = 0;
    if (!message->ExtractData(&base, 1) || !message->ExtractData(&count, 1, 1))
        return 0;
    unsigned char bitmap[32] = {};
    const unsigned int bitmapBytes = std::max(1u, (count + 7u) / 8u);
    // The whole block is checked against the datagram's end before any of it counts.
    if (!message->ExtractData(bitmap, bitmapBytes, 1))
        return 0;
    const unsigned int lowest = m_outQueue.GetLowestID();
    if (lowest < base) {
        if (lowest + m_uiMaxOutputQueueMessages < base)
            return 0;
        for (unsigned int id = lowest; id < base; ++id)
            AckMessage(id, ackTime);
    }
    for (unsigned int i = 0; i < count; ++i)
        if (bitmap[i / 8] & (0x80u >> (i % 8)))
            AckMessage(base + i, ackTime);
    return 1;
}

int cHost::ProcessIncomingReliable(cMessage* message)
{
    if (!message)
        return 0;
    unsigned int id = 0;
    unsigned short length = 0;
    if (!message->ExtractData(&id, 1) || !message->ExtractData(&length, 1))
        return 0;
    // A chunk running past the datagram's end is neither queued nor
    // acknowledged: the sender resends it.
    if (length > message->GetRemaining())
        return 0;
    int result = m_inQueue.AddMessage(id, message, length);
    if (result != 1)
        message->ExtractData(nullptr, length, 1);
    DeriveAckData();
    return 1;
}

int cHost::AckMessage(unsigned int id, unsigned int ackTime)
{
    cMessageNode* node = m_outQueue.GetMessage(id);
    if (!node)
        return 0;
    const unsigned int sample = ackTime - node->m_ioTime;
    const unsigned int length = m_uiPingRecordLength;
    if (length > 0) {
        if (node->m_timesSent == 1) {
            std::memmove(m_pingLink, m_pingLink + 1, (length - 1) * sizeof(unsigned int));
            m_pingLink[length - 1] = sample;
        }
        std::memmove(m_pingTrans, m_pingTrans + 1, (length - 1) * sizeof(unsigned int));
        m_pingTrans[length - 1] = sample;
    }
    m_outQueue.RemoveMessage(id);
    return 1;
}

float cHost::GetAveragePing(float percent, _ePing record) const
{
    if (percent <= 0.0f || percent > 100.0f)
        percent = 100.0f;
    const unsigned int length = m_uiPingRecordLength;
    if (length == 0)
        return 0.0f;
    unsigned int samples[kMaxPingRecord];
    std::memcpy(samples, record == kPingTrans ? m_pingTrans : m_pingLink, length * sizeof(unsigned int));
    std::sort(samples, samples + length);
    unsigned int n = static_cast<unsigned int>(std::ceil(static_cast<double>(length) * percent / 100.0));
    n = std::min(std::max(n, 1u), length);
    double sum = 0.0;
    for (unsigned int i = 0; i < n; ++i)
        sum += samples[i];
    return static_cast<float>(sum / n);
}

int cHost::InitiateDirectConnection(bool)
{
    if (m_bDirectConnectionInProgress || (m_state != kStateJoiningSession && m_state != kStateCreatingSession))
        return 0;
    m_bDirectConnectionInProgress = 1;
    return 1;
}

int cHost::DoWork()
{
    NNThink();
    if (m_bDirectConnectionInProgress && cSession::m_state == cSession::kStateRunning) {
        m_state = kStateParticipating;
        m_bDirectConnectionInProgress = 0;
    }
    return 1;
}

int cHost::HostConnectionNegotiation(unsigned int attempts)
{
    if (!m_bNatNegotiation)
        return 1;
    m_bNegotiationVerified = 0;
    // A negotiation still lingering under the match's cookie (the lobby's,
    // a moment ago) would take every datagram of the new one, the first
    // with a cookie getting them, and acknowledge its connect for it.
    NNFreeNegotiateList();
    // A second negotiation keeps one handler, not two.
    cProtocol::RemoveProtocolMessageHandler(&m_protocolMessageHandler);
    cProtocol::RegisterProtocolMessageHandler(&m_protocolMessageHandler);
    m_connectionCookie = 0;
    const int clientIndex = cSession::m_role == cSession::kRoleMaster ? 0 : 1;
    // The negotiation waits for datagrams and timers in real milliseconds,
    // field by field: those fields follow real time, wherever the program
    // blocks here (loading the match as well as an online screen).
    struct RealTimeFields {
        RealTimeFields() { eeHoldRealTimePacing(); }
        ~RealTimeFields() { eeReleaseRealTimePacing(); }
    } realTime;
    for (unsigned int attempt = 0; attempt <= attempts; ++attempt) {
        // Each try under a cookie of its own, so a late datagram of the
        // previous one cannot count.
        m_connectionCookie = attempt == 0 ? cLobby::m_connectionCookie
                                          : static_cast<int>(static_cast<unsigned int>(m_connectionCookie) * 4u);
        m_negotiationResult = 2;
        const int socket = cProtocol::m_pTransport ? cProtocol::m_pTransport->GetSocket() : -1;
        // A start that fails (no server address, no socket) ends the try at
        // once: nothing would ever answer it.
        if (NNBeginNegotiationWithSocket(socket, m_connectionCookie, clientIndex, HostNegotiateProgressCallback,
                                         HostNegotiateCompletedCallback, this) != ne_noerror)
            m_negotiationResult = NETRUNTIME_NEGOTIATION_FAILED;
        while (m_negotiationResult == 2) {
            cProtocol::DoWork();
            NNThink();
            if (m_negotiationResult == 1) {
                m_bNegotiationVerified = 1;
                return 1;
            }
            if (m_negotiationResult == 2 && m_fcnNegotiationWait)
                m_fcnNegotiationWait();
        }
        NNFreeNegotiateList();
    }
    cProtocol::RemoveProtocolMessageHandler(&m_protocolMessageHandler);
    return NETRUNTIME_NEGOTIATION_FAILED;
}
