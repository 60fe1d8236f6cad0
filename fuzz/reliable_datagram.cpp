// Received reliable datagrams: arbitrary chunks from the session's peer
// through the dispatcher, the host's acknowledgement and message reading
// and the clock's chunk. The input queue keeps its order and its counts,
// no acknowledgement removes a message that was not pending, the stream
// hands out only whole messages, and a datagram that does not bear the
// peer session's mark, once the host has learned it, changes nothing, but
// for a newer peer session that has heard none of ours, which the waiting
// host takes up with its stream started afresh.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "psx2/netlibs/netmanager/netruntime/inc/Host.h"
#include "psx2/netlibs/netmanager/netruntime/inc/PlatformTime.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Protocol.h"
#include "psx2/netlibs/netmanager/netruntime/inc/ReliableUDP.h"
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/netlibs/netmanager/netruntime/inc/SessionClock.h"

namespace {

[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "reliable_datagram: %s\n", what);
    std::abort();
}

void* Malloc(unsigned int size) { return std::malloc(size ? size : 1); }
void Free(void* block) { std::free(block); }

void CheckQueue(const cQueueIn& queue)
{
    unsigned int held = queue.m_orderedMessages.Count() + queue.m_unorderedMessages.Count();
    if (held != queue.m_uiCount)
        Broken("the input queue's count is not what it holds");
    unsigned int last = 0;
    bool first = true;
    for (cMessageNode* node = queue.m_unorderedMessages.Head(); node; node = node->m_pNext) {
        if (node->m_id < queue.m_uiCurrentMessageID)
            Broken("a message held out of order lies below the next expected id");
        if (!first && node->m_id <= last)
            Broken("messages held out of order are not ascending");
        last = node->m_id;
        first = false;
    }
    if (held + queue.m_availableMessages.Count() > queue.m_uiMaxMessages)
        Broken("regular nodes were made or lost");
}

constexpr unsigned int kOwnMark = 0x0A11CE00u;
constexpr unsigned int kPeerMark = 0x5E55A100u;

void PutMark(cBuffer& buffer, unsigned int sender, unsigned int receiver)
{
    unsigned char chunk[NETRUNTIME_SESSION_CHUNK_SIZE] = {NETRUNTIME_CHUNK_SESSION};
    for (int i = 0; i < 4; ++i) {
        chunk[1 + i] = static_cast<unsigned char>(sender >> (8 * i));
        chunk[5 + i] = static_cast<unsigned char>(receiver >> (8 * i));
    }
    buffer.AppendData(chunk, sizeof chunk, buffer.GetContentSize());
}

// The mark the datagram after the cookie begins with, if it does.
bool ReadMark(const unsigned char* chunks, unsigned int length, unsigned int* sender, unsigned int* receiver)
{
    if (length < NETRUNTIME_SESSION_CHUNK_SIZE || chunks[0] != NETRUNTIME_CHUNK_SESSION)
        return false;
    *sender = *receiver = 0;
    for (int i = 0; i < 4; ++i) {
        *sender |= static_cast<unsigned int>(chunks[1 + i]) << (8 * i);
        *receiver |= static_cast<unsigned int>(chunks[5 + i]) << (8 * i);
    }
    return true;
}

// Whether the host, having learned its peer's mark, reads the datagram.
bool BearsPeerMark(const unsigned char* chunks, unsigned int length)
{
    unsigned int sender = 0, receiver = 0;
    return ReadMark(chunks, length, &sender, &receiver) && sender == kPeerMark &&
           (receiver == 0 || receiver == kOwnMark);
}

// Whether it names a later session of the peer's that has heard none of ours.
bool NamesNewerPeerSession(const unsigned char* chunks, unsigned int length)
{
    unsigned int sender = 0, receiver = 0;
    return ReadMark(chunks, length, &sender, &receiver) && sender != 0 && receiver == 0 &&
           static_cast<int>(sender - kPeerMark) > 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cMemoryManager::s_fcnMalloc = Malloc;
    cMemoryManager::s_fcnFree = Free;
    static cTime time;
    cHost::m_fcnConfigurationMethod = [](cHost* host) {
        host->m_uiPingRecordLength = 8;
        host->m_uiMaxInputQueueMessageSize = 256;
        host->m_uiMaxOutputQueueMessageSize = 256;
    };
    if (!cProtocol::m_pInstance) {
        cProtocol::Initialize();
        cReliableUDP::Initialize();
        cSession::Initialize();
    }
    // The first byte chooses the role (bit 0), the messages pending (bits
    // 1-3) and the session mark (bits 4-5): the datagram's own, the peer's
    // put first, or the peer's learned before the datagram's own is read.
    // The rest is the datagram after its cookie.
    if (size < 1)
        return 0;
    cSession::ClearHostTable();
    cSessionClock::DestroyInstance();
    cSession::m_role = 0;
    cHostURL peer;
    peer.SetURL("netruntime://127.0.0.2:3658");
    if (data[0] & 1) {
        cSession::m_role = 0;
        cSession::CreateSession("LobbySession", "");
        cSession::AddHost(peer);
    } else {
        cSession::JoinSession(&peer);
    }
    cHost* host = cSession::GetPeerHost();
    if (!host)
        Broken("no peer host");
    // The same input reads the same way on every run.
    host->m_uiSessionMark = kOwnMark;
    const unsigned int markMode = (data[0] >> 4) & 3;
    cReliableUDP::DisableImmediateAckReply();
    // Some messages pending, as after a few frames of sending.
    cBuffer payload(16);
    payload.AppendData("pad", 3, 0);
    for (int i = 0; i < (data[0] >> 1) % 8; ++i)
        host->m_outQueue.AddMessage(&payload);
    const unsigned int pendingBefore = host->m_outQueue.m_pendingMessages.Count();
    const unsigned int lowestBefore = host->m_outQueue.GetLowestID();

    cBuffer buffer(cTransport::kReceiveBufferSize);
    unsigned int length = size - 1 > cTransport::kReceiveBufferSize - 1 ? cTransport::kReceiveBufferSize - 1
                                                                        : static_cast<unsigned int>(size - 1);
    const unsigned char cookie = NETRUNTIME_RELIABLE_COOKIE;
    if (markMode == 3) {
        buffer.AppendData(&cookie, 1, 0);
        PutMark(buffer, kPeerMark, 0);
        cMessage message(&buffer);
        message.m_currentOffset = 1;
        cReliableUDP::m_pInstance->ProcessIncommingMessage(cProtocol::m_pTransport, &message, &peer);
        if (host->m_uiPeerSessionMark != kPeerMark)
            Broken("the peer's first mark was not learned");
        buffer.Clear();
    }
    buffer.AppendData(&cookie, 1, 0);
    if (markMode == 1 || markMode == 2)
        PutMark(buffer, kPeerMark, markMode == 1 ? kOwnMark : 0);
    const unsigned int chunksAt = buffer.GetContentSize();
    if (length > buffer.GetBufferSize() - chunksAt)
        length = buffer.GetBufferSize() - chunksAt;
    buffer.AppendData(data + 1, length, chunksAt);
    const bool foreign = markMode == 3 && !BearsPeerMark(buffer.GetData() + 1, buffer.GetContentSize() - 1);
    const bool newer = foreign && NamesNewerPeerSession(buffer.GetData() + 1, buffer.GetContentSize() - 1);
    const unsigned int heldBefore = host->m_inQueue.m_uiCurrentMessageID + host->m_inQueue.m_uiCount;
    for (int pass = 0; pass < 2; ++pass) {
        cMessage message(&buffer);
        message.m_currentOffset = 1;
        cReliableUDP::m_pInstance->ProcessIncommingMessage(cProtocol::m_pTransport, &message, &peer);
        CheckQueue(host->m_inQueue);
    }
    const bool takenUp = markMode == 3 && host->m_uiPeerSessionMark != kPeerMark;
    if (takenUp != newer)
        Broken(newer ? "a newer peer session was not taken up" : "a session other than a newer one was taken up");
    if (takenUp) {
        // The old stream is gone whole: nothing pending, ids from 0, our mark new.
        if (host->m_outQueue.HasPending() || host->m_outQueue.m_uiCurrentMessageID != 0 ||
            host->m_uiSessionMark == kOwnMark)
            Broken("the stream taken up kept something of the old one");
        if (!cSessionClock::m_pInstance || !cSessionClock::m_pInstance->m_bSyncInProgress)
            Broken("the clock handshake did not start again");
    } else {
        if (foreign && (host->m_outQueue.m_pendingMessages.Count() != pendingBefore ||
                        host->m_inQueue.m_uiCurrentMessageID + host->m_inQueue.m_uiCount != heldBefore))
            Broken("a datagram of another session counted");
        if (host->m_outQueue.m_pendingMessages.Count() > pendingBefore)
            Broken("an acknowledgement added a pending message");
        if (host->m_outQueue.GetLowestID() < lowestBefore)
            Broken("the lowest pending id went back");
    }
    cBuffer out(cTransport::kReceiveBufferSize);
    while (unsigned int got = cReliableUDP::GetReliableData(host, &out)) {
        if (got > 256 && got > out.GetBufferSize())
            Broken("a message larger than the datagram");
        out.Clear();
    }
    host->DeriveAckData();
    if (host->m_ackLength < 6 || host->m_ackLength > cHost::kMaxAckBuffer)
        Broken("an acknowledgement block out of its size");
    cSession::ClearHostTable();
    cSession::m_role = 0;
    return 0;
}
