/*
 * Reads the reliable stream's datagrams chunk by chunk and hands their content to the sending
 * host. Initialize registers ProcessMessage with cProtocol under a one-byte cookie, and that
 * function passes datagrams on to the single instance. ProcessIncommingMessage finds the host, and
 * ProcessHostDatagram deals out clock data, reliable messages and acknowledgements.
 * GetReliableData later takes the ordered messages from the host's input queue.
 */
#include "psx2/netlibs/netmanager/netruntime/inc/ReliableUDP.h"

#include <cstdio>

#include "psx2/netlibs/netmanager/netruntime/inc/Host.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Protocol.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/netlibs/netmanager/netruntime/inc/SessionClock.h"

cReliableUDP* cReliableUDP::m_pInstance = nullptr;

namespace {

void ProcessMessage(cTransport* transport, cMessage* message, cHostURL* from)
{
    if (cReliableUDP::m_pInstance)
        cReliableUDP::m_pInstance->ProcessIncommingMessage(transport, message, from);
}

}  // namespace

int cReliableUDP::Initialize()
{
    if (m_pInstance)
        return 1;
    m_pInstance = new cReliableUDP();
    if (!m_pInstance)
        return 0;
    cProtocolMessageHandlerInfo info;
    info.fcnMessageHandler = ProcessMessage;
    info.byMagicCookieData[0] = NETRUNTIME_RELIABLE_COOKIE;
    info.byMagicCookieDataLen = 1;
    // The handler table is emptied by cProtocol::Destroy, so the registration does not outlast
    // that call.
    cProtocol::RegisterProtocolMessageHandler(&info);
    return 1;
}

void cReliableUDP::Destroy()
{
    if (!m_pInstance)
        return;
    cProtocolMessageHandlerInfo info;
    // The cookie stays unset because removal compares the function alone.
    info.fcnMessageHandler = ProcessMessage;
    cProtocol::RemoveProtocolMessageHandler(&info);
    delete m_pInstance;
    m_pInstance = nullptr;
}

void cReliableUDP::EnableImmediateAckReply()
{
    if (m_pInstance)
        m_pInstance->m_bImmediateAckReply = 1;
}

void cReliableUDP::DisableImmediateAckReply()
{
    if (m_pInstance)
        m_pInstance->m_bImmediateAckReply = 0;
}

int cReliableUDP::ProcessIncommingMessage(cTransport*, cMessage* message, cHostURL* from)
{
    if (!message)
        return 0;
    // Datagrams from anyone but a host of the session are not read.
    cHost* host = cSession::GetHost(from);
    if (!host)
        return 0;
    return ProcessHostDatagram(host, message);
}

int cReliableUDP::ProcessHostDatagram(cHost* host, cMessage* message)
{
    if (!host || !message)
        return 0;
    // Nothing of a datagram counts, its acknowledgements least of all,
    // before it is known to be this stream's. A datagram with no mark is
    // read only until the peer's first marked one.
    if (message->GetRemaining() > 0 &&
        message->GetBuffer()->GetData()[message->m_currentOffset] == NETRUNTIME_CHUNK_SESSION) {
        // The test above only looked at the type byte without moving on, so it is read here to
        // reach the two marks behind it.
        unsigned char type = 0;
        unsigned int sender = 0, receiver = 0;
        if (!message->ExtractData(&type, 1, 1) || !message->ExtractData(&sender, 1) ||
            !message->ExtractData(&receiver, 1))
            return 0;
        if (!host->AcceptsSessionMark(sender, receiver))
            return 0;
    } else if (host->m_uiPeerSessionMark != 0) {
        return 0;
    }
    bool reliableArrived = false;
    for (;;) {
        unsigned char type = 0;
        // Running out of bytes is the normal end of a datagram.
        if (!message->ExtractData(&type, 1, 1))
            break;
        if (type == NETRUNTIME_CHUNK_CLOCK) {
            // Bad clock data returns at once and so skips the immediate reply below. A cut
            // reliable chunk only leaves the loop, and messages read before it can still be
            // answered.
            if (!cSessionClock::ProcessIncomingClockData(message, host))
                return 0;
        } else if (type == NETRUNTIME_CHUNK_RELIABLE) {
            // A chunk cut short ends the datagram; what it carried is resent.
            if (!host->ProcessIncomingReliable(message))
                break;
            reliableArrived = true;
        } else if (type == NETRUNTIME_CHUNK_ACK) {
            // The order only earns a warning; the acknowledgements are processed all the same.
            if (reliableArrived)
                std::printf("cReliableUDP::WARNING Processing ACK message after Reliable Message Arrived!\n");
            if (!host->ProcessIncomingACKs(message)) {
                std::printf("cReliableUDP::WARNING ACK Message Processing Error!\n");
                return 0;
            }
        } else {
            // A session chunk past the first place included.
            return 0;
        }
    }
    // One reply serves the whole datagram, however many reliable chunks it held.
    if (m_bImmediateAckReply && reliableArrived)
        host->SendMessage(nullptr);
    return 1;
}

int cReliableUDP::ResendMessages(cHost* host, cMessage* scratch)
{
    if (!host || !scratch)
        return 0;
    host->ResendMessages(scratch);
    return 1;
}

unsigned int cReliableUDP::GetReliableData(cHost* host, cBuffer* out)
{
    if (!host || !out)
        return 0;
    // The node is already back on the free list, so its content has to be copied before another
    // message is added to the queue.
    cMessageNode* node = host->m_inQueue.GetMessage();
    if (!node)
        return 0;
    const unsigned int length = node->GetContentSize();
    if (out->AppendData(node->GetBuffer()->GetData(), length, out->GetContentSize()) != 1)
        return 0;
    // An empty message gives 0 too, the same answer as an empty queue or a failed append.
    return length;
}
