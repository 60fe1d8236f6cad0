/*
 * Exchanges event records with one peer in lockstep, so that both consoles take the same events in
 * the same order. DoWork first runs a blocking handshake, then counts one tick per call and ages
 * two rings of slots. PushMessage stores and sends a local record; PopMessage hands out a local
 * and a remote record as a pair. A slot goes from free to pending, ready and released, then back
 * to free. The queue's state is static and is used in the order SetEventDelay, Initialize,
 * Startup, exchange, Shutdown, Cleanup; Startup may follow Shutdown again.
 */
#include "psx2/netlibs/netmanager/netruntime/inc/EventQue.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "psx2/netlibs/netmanager/netruntime/inc/Host.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntime.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntimeResults.h"
#include "psx2/netlibs/netmanager/netruntime/inc/PlatformTime.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Protocol.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/netlibs/netmanager/netruntime/inc/SessionClock.h"

namespace {

// The blocking loops wait on the other console; a turn that found nothing
// gives the processor back for a moment instead of spinning.
void idleTurn() { std::this_thread::sleep_for(std::chrono::microseconds(200)); }

// Reads the least significant byte first, one byte at a time, so the value needs no alignment
// inside the record.
void get32(const unsigned char* at, unsigned int* value)
{
    *value = static_cast<unsigned int>(at[0]) | static_cast<unsigned int>(at[1]) << 8 |
             static_cast<unsigned int>(at[2]) << 16 | static_cast<unsigned int>(at[3]) << 24;
}

// The text a handshake message of that kind repeats after its kind byte.
const char* handshakeText(unsigned char kind) { return kind == cEventQue::kInitRequest ? "initreq" : "initconf"; }

// Whether a received message is a handshake message of that kind. The kind
// byte alone does not tell: records of the exchange stopped before this
// one can still arrive, and a record starts with the low byte of the tick
// it was sent on, which is a handshake's kind every 256 ticks.
bool isHandshake(const cBuffer* data, unsigned char kind)
{
    // Only the first copy of the text is compared. A request therefore needs at least 8 bytes: the
    // kind and the 7 characters of "initreq".
    const char* text = handshakeText(kind);
    const unsigned int length = static_cast<unsigned int>(std::strlen(text));
    return data->GetContentSize() >= 1 + length && data->GetData()[0] == kind &&
           std::memcmp(data->GetData() + 1, text, length) == 0;
}

void writeRepeated(cMessage* message, unsigned char kind, const char* text, int times)
{
    message->Clear();
    message->AddData(&kind, 1, 1);
    for (int i = 0; i < times; ++i)
        message->AddData(reinterpret_cast<const unsigned char*>(text), static_cast<unsigned int>(std::strlen(text)), 1);
    const unsigned char nul = 0;
    message->AddData(&nul, 1, 1);
}

}  // namespace

// Null is allowed here: the loops test the hook before calling it and then simply turn without a
// pause.
void (*cEventQue::m_fcnIdle)() = idleTurn;

cEventQue* cEventQue::m_pInstance = nullptr;
unsigned int cEventQue::m_state = 0;
// 1 means no error; Recovered compares against it to decide whether there is anything to report.
int cEventQue::m_lastError = 1;
cEventQueErrorHandler* cEventQue::m_pErrorHandler = nullptr;
unsigned int cEventQue::m_uiEventDelay = 5;
unsigned int cEventQue::m_uiQueDepth = cEventQue::kMaxQueDepth;
unsigned int cEventQue::m_uiEventTimeout = 0;
unsigned int cEventQue::m_uiMaxEventSize = 0;
unsigned int cEventQue::m_uiStateTransitionTimeout = 1000;
unsigned int cEventQue::m_uiSyncPulseDelay = 16;
unsigned int cEventQue::m_uiNumMaxSyncInitReq = 15;
unsigned int cEventQue::m_uiNumMaxSyncInitConf = 15;
unsigned int cEventQue::m_uiNumSyncInitReq = 0;
unsigned int cEventQue::m_uiNumSyncInitConf = 0;
unsigned int cEventQue::m_uiNumHosts = 2;
unsigned int cEventQue::m_uiGracefulTransitionCountdown = 1;
unsigned int cEventQue::m_uiTickCount = 0;
cEvent* cEventQue::m_pLocalEventQue[cEventQue::kMaxQueDepth] = {};
cEvent* cEventQue::m_pRemoteEventQue[cEventQue::kMaxQueDepth] = {};
unsigned int cEventQue::m_uiLocalPushIndex = 0;
unsigned int cEventQue::m_uiLocalPopIndex = 0;
unsigned int cEventQue::m_uiRemotePushIndex = 0;
unsigned int cEventQue::m_uiRemotePopIndex = 0;
unsigned int cEventQue::m_uiReadyLocalEventIndex = 0;
// Records of the current pair that PopMessage has still to hand out. At 0 it looks for a new pair.
unsigned int cEventQue::m_uiNumTickReadyEvents = 0;
cEvent* cEventQue::m_pCurrReadyLocalEvent = nullptr;
cEvent* cEventQue::m_pCurrReadyRemoteEvent = nullptr;
// Set once a local event has been sent. Until then HandleRunningState neither ages the remote ring
// nor takes records from the peer.
unsigned char cEventQue::m_bStateTransitionSynchronized = 0;
cMessage* cEventQue::m_pMessage = nullptr;
int cEventQue::m_currReqData = 1;
unsigned int cEventQue::m_currReqDataTick = 0;
unsigned int cEventQue::m_uiMasterStartTime = 0;
unsigned int cEventQue::m_uiDuplicaStartTime = 0;
unsigned int cEventQue::m_uiAvailableEventQueIndex = 0;
unsigned int cEventQue::m_uiPendingEventQueIndex = 0;
unsigned int cEventQue::m_uiReadyEventQueIndex = 0;

// ---- one slot ----

cEvent::cEvent(unsigned int maxSize) : m_pEventMessage(new cMessage(maxSize)) {}

cEvent::~cEvent() { delete m_pEventMessage; }

void cEvent::Reset()
{
    m_byState = kFree;
    m_uiID = m_uiTimesSent = m_uiLastSendTime = m_uiFirstSendTime = m_uiSendTime = 0;
    m_readyCountdown = m_sendCountdown = m_finalizeCountdown = 0;
    m_reqData = m_reqDataTick = 0;
    if (m_pEventMessage)
        m_pEventMessage->Clear();
}

// Fills a slot from a bare payload (local) or from a received record that already has its header
// (remote). Only 1 means success; the callers reset the slot on anything else, because it may be
// partly filled.
int cEvent::SerializeEventDataFrom(unsigned int tick, unsigned int delay, unsigned int timeout, cBuffer* data,
                                   eEventSource source)
{
    if (!data || data->GetContentSize() == 0 || !m_pEventMessage)
        return NETRUNTIME_NULL_ARGUMENT;
    const unsigned int capacity = m_pEventMessage->GetBuffer() ? m_pEventMessage->GetBuffer()->GetBufferSize() : 0;
    // Four bytes of the capacity are kept free. A capacity below 4 gives a limit of 0, so nothing
    // fits.
    const unsigned int limit = capacity >= 4 ? capacity - 4 : 0;
    m_finalizeCountdown = static_cast<int>(timeout);
    m_pEventMessage->Clear();
    if (source == kEventLocalEnd) {
        if (cEvent::kHeaderSize + data->GetContentSize() > limit)
            return NETRUNTIME_EVENT_TOO_LARGE;
        m_readyCountdown = static_cast<int>(delay);
        m_uiSendTime = tick;
        m_reqData = cNetRuntime::m_asyncReqData;
        m_reqDataTick = static_cast<int>(cNetRuntime::m_uiAsyncReqDataTick);
        // The header is the send tick, the request value and the request's tick, in this order.
        // The remote branch reads them back at offsets 0, 4 and 8, so both sides must change
        // together.
        m_pEventMessage->AddData(&tick, 1);
        m_pEventMessage->AddData(&m_reqData, 1);
        m_pEventMessage->AddData(&m_reqDataTick, 1);
        m_pEventMessage->AddData(data->GetData(), data->GetContentSize(), 1);
        return 1;
    }
    // A record shorter than its header is no event.
    if (data->GetContentSize() < cEvent::kHeaderSize)
        return NETRUNTIME_READ_PAST_CONTENT;
    if (data->GetContentSize() > limit)
        return NETRUNTIME_EVENT_TOO_LARGE;
    unsigned int sendTime = 0, reqData = 0, reqTick = 0;
    get32(data->GetData(), &sendTime);
    get32(data->GetData() + 4, &reqData);
    get32(data->GetData() + 8, &reqTick);
    m_uiSendTime = sendTime;
    m_reqData = static_cast<int>(reqData);
    m_reqDataTick = static_cast<int>(reqTick);
    // A peer's tick from the future or the far past keeps the countdown
    // within the delay.
    long long countdown = static_cast<long long>(delay) - (static_cast<long long>(tick) - sendTime);
    // With a delay of 5 at tick 12, a record sent on tick 10 waits 3 more ticks. One from tick 2
    // gives -5 and becomes 0; one from tick 20 gives 13 and is held to 5.
    if (countdown < 0)
        countdown = 0;
    if (countdown > static_cast<long long>(delay))
        countdown = delay;
    m_readyCountdown = static_cast<int>(countdown);
    // The header is stored along with the payload, so CopyEventDataTo can skip the same number of
    // bytes for local and remote slots.
    m_pEventMessage->AddData(data->GetData(), data->GetContentSize(), 1);
    return 1;
}

int cEvent::CopyEventDataTo(cMessage* out)
{
    if (!out)
        return NETRUNTIME_NULL_ARGUMENT;
    const unsigned int size = m_pEventMessage->GetContentSize();
    if (size > kHeaderSize)
        out->AddData(m_pEventMessage->GetBuffer()->GetData() + kHeaderSize, size - kHeaderSize, 1);
    return 1;
}

// A negative result is passed on and leaves the times-sent count at 0, which lets the next tick
// try again. On success the count becomes 1, which stops a second first send, and the ID is kept
// for ConfirmEvent.
int cEvent::Send(cHost* host, unsigned int tick)
{
    if (!host)
        return NETRUNTIME_NULL_ARGUMENT;
    const int id = host->SendMessage(m_pEventMessage->GetBuffer());
    if (id < 0)
        return id;
    m_uiFirstSendTime = m_uiLastSendTime = tick;
    m_uiID = static_cast<unsigned int>(id);
    m_uiTimesSent = 1;
    m_pEventMessage->m_id = m_uiID;
    m_pEventMessage->m_lastTime = tick;
    return 1;
}

// ---- the queue ----

int cEventQue::SetEventDelay(unsigned int delay)
{
    // Belongs before Initialize, which allocates only as many slots as the depth; a larger depth
    // set afterwards would reach null slots.
    m_uiEventDelay = delay;
    // A delay of 5 asks for 10 slots, capped at the ring's maximum.
    m_uiQueDepth = 2 * delay <= kMaxQueDepth ? 2 * delay : kMaxQueDepth;
    // The ring indexes are taken modulo the depth, so a delay of 0 must still leave one slot.
    if (m_uiQueDepth == 0)
        m_uiQueDepth = 1;
    m_uiEventTimeout = delay;
    return 1;
}

int cEventQue::Initialize()
{
    if (m_state != kStateNone)
        return 0;
    m_pInstance = new cEventQue();
    for (unsigned int i = 0; i < kMaxQueDepth; ++i) {
        m_pLocalEventQue[i] = nullptr;
        m_pRemoteEventQue[i] = nullptr;
    }
    for (unsigned int i = 0; i < m_uiQueDepth; ++i) {
        m_pLocalEventQue[i] = new cEvent(m_uiMaxEventSize);
        m_pRemoteEventQue[i] = new cEvent(m_uiMaxEventSize);
    }
    // The scratch message is sized from the peer's output limits, so the peer should be known by
    // now; without one, or with a product of 0, it gets 256 bytes.
    cHost* peer = cSession::GetPeerHost();
    unsigned int size = peer ? peer->m_uiMaxOutputQueueMessageSize * peer->m_uiMaxMessageBundleSize : 256;
    m_pMessage = new cMessage(size ? size : 256);
    m_state = kStateStopped;
    return 1;
}

int cEventQue::Startup()
{
    if (m_state != kStateStopped)
        return 0;
    for (unsigned int i = 0; i < m_uiQueDepth; ++i) {
        if (m_pLocalEventQue[i])
            m_pLocalEventQue[i]->Reset();
        if (m_pRemoteEventQue[i])
            m_pRemoteEventQue[i]->Reset();
    }
    if (m_pMessage)
        m_pMessage->Clear();
    // This only arms the queue. The handshake runs from DoWork once the session clock is
    // synchronized.
    m_state = kStateStarted;
    m_uiTickCount = 0;
    m_uiNumSyncInitReq = m_uiNumSyncInitConf = 0;
    m_uiLocalPushIndex = m_uiLocalPopIndex = m_uiRemotePushIndex = m_uiRemotePopIndex = 0;
    m_uiReadyLocalEventIndex = 0;
    m_uiNumTickReadyEvents = 0;
    m_pCurrReadyLocalEvent = m_pCurrReadyRemoteEvent = nullptr;
    m_uiMasterStartTime = m_uiDuplicaStartTime = 0;
    m_currReqDataTick = 0;
    m_lastError = 1;
    m_bStateTransitionSynchronized = 0;
    return 1;
}

// The slots stay allocated so that Startup can begin again. Immediate acknowledgements come back
// on because TakeRemote switches them off, and the next handshake relies on them.
int cEventQue::Shutdown()
{
    m_state = kStateStopped;
    cReliableUDP::EnableImmediateAckReply();
    m_currReqDataTick = 0;
    return 1;
}

int cEventQue::Cleanup()
{
    // Covers the full ring rather than the current depth; slots that were never allocated are
    // null, which delete accepts.
    for (unsigned int i = 0; i < kMaxQueDepth; ++i) {
        delete m_pLocalEventQue[i];
        m_pLocalEventQue[i] = nullptr;
        delete m_pRemoteEventQue[i];
        m_pRemoteEventQue[i] = nullptr;
    }
    delete m_pMessage;
    m_pMessage = nullptr;
    delete m_pInstance;
    m_pInstance = nullptr;
    m_state = kStateNone;
    return 1;
}

int cEventQue::DoWork()
{
    if (m_state == kStateRunning) {
        ++m_uiTickCount;
        HandleRunningState(m_uiTickCount);
    } else if (m_state == kStateStarted && cSessionClock::IsSynchronized()) {
        HandleSyncInProgressState();
    }
    return 1;
}

// Nonzero means keep waiting, 0 means give up. With no handler the answer is 1, so the waits go on
// until the peer responds.
int cEventQue::HandleError() { return m_pErrorHandler ? m_pErrorHandler->HandleError() : 1; }

void cEventQue::SetError(int code) { m_lastError = code; }

// The handler is called once more with the error back at 1, so it can tell that the trouble is
// over. Its answer is ignored here.
void cEventQue::Recovered()
{
    if (m_lastError != 1) {
        m_lastError = 1;
        HandleError();
    }
}

// Sends `count` handshake messages more than the pulse delay apart.
int cEventQue::SendHandshake(cHost* peer, unsigned char kind, unsigned int count)
{
    // A request is 1 + 18 * 7 + 1 = 128 bytes and a confirmation 1 + 14 * 8 + 1 = 114, counting
    // the kind byte and the final zero.
    writeRepeated(m_pMessage, kind, handshakeText(kind), kind == kInitRequest ? 18 : 14);
    unsigned int last = cTime::GetTime();
    for (unsigned int sent = 0; sent < count;) {
        cProtocol::DoWork();
        if (cTime::GetTime() - last > m_uiSyncPulseDelay) {
            // Only an accepted send counts. A refused one also restarts the pulse delay, so it is
            // tried again one delay later.
            if (peer->SendMessage(m_pMessage->GetBuffer()) >= 0)
                ++sent;
            last = cTime::GetTime();
        } else if (m_fcnIdle) {
            m_fcnIdle();
        }
    }
    return 1;
}

// Until the peer has acknowledged everything: 1, or 0 when the handler gave up.
int cEventQue::WaitAcknowledged(cHost* peer, bool resend)
{
    unsigned int since = cTime::GetTime();
    while (peer->m_outQueue.HasPending()) {
        cProtocol::DoWork();
        if (!HandshakeIdle(peer, &since, resend))
            return 0;
    }
    return 1;
}

// One idle turn of a handshake wait. Within the timeout it only pauses; past it the handler
// decides, and going on restarts the period, so the handler is asked once per timeout rather than
// on each turn.
int cEventQue::HandshakeIdle(cHost* peer, unsigned int* since, bool resend)
{
    if (cTime::GetTime() - *since <= m_uiStateTransitionTimeout) {
        if (m_fcnIdle)
            m_fcnIdle();
        return 1;
    }
    SetError(NETRUNTIME_HANDSHAKE_TIMEOUT);
    if (!HandleError())
        return 0;
    *since = cTime::GetTime();
    if (resend)
        peer->ResendMessages(m_pMessage);
    return 1;
}

// Takes `count` handshake messages of one kind: 1, or 0 when the handler gave up.
int cEventQue::Collect(cHost* peer, unsigned char kind, unsigned int count, bool resend)
{
    unsigned int got = 0;
    unsigned int since = cTime::GetTime();
    while (got < count) {
        cProtocol::DoWork();
        m_pMessage->Clear();
        if (cReliableUDP::GetReliableData(peer, m_pMessage->GetBuffer()) > 0) {
            // Anything received restarts the timeout, even a stale record that is then dropped,
            // since it shows that the peer is still alive.
            since = cTime::GetTime();
            if (isHandshake(m_pMessage->GetBuffer(), kind)) {
                ++got;
                Recovered();
            }
            continue;
        }
        if (!HandshakeIdle(peer, &since, resend))
            return 0;
    }
    return 1;
}

// Blocks its caller until the handshake ends. The master sends its requests, waits for their
// acknowledgement and collects the confirmations; the slave does the reverse. The counts must
// match on both consoles, or one side waits for messages the other never sends.
int cEventQue::HandleSyncInProgressState()
{
    cHost* peer = cSession::GetPeerHost();
    if (!peer || !m_pMessage)
        return 0;
    auto giveUp = []() {
        cReliableUDP::EnableImmediateAckReply();
        m_state = kStateStopped;
        return 0;
    };
    if (cSession::m_role == cSession::kRoleMaster) {
        SendHandshake(peer, kInitRequest, m_uiNumMaxSyncInitReq);
        m_uiNumSyncInitReq = m_uiNumMaxSyncInitReq;
        if (!WaitAcknowledged(peer, true))
            return giveUp();
        Recovered();
        if (!Collect(peer, kInitConfirm, m_uiNumMaxSyncInitConf, true))
            return giveUp();
        m_uiNumSyncInitConf = m_uiNumMaxSyncInitConf;
    } else if (cSession::m_role == cSession::kRoleSlave) {
        // Nothing is resent while collecting, because the slave has not yet sent a handshake
        // message of its own.
        if (!Collect(peer, kInitRequest, m_uiNumMaxSyncInitReq, false))
            return giveUp();
        m_uiNumSyncInitReq = m_uiNumMaxSyncInitReq;
        SendHandshake(peer, kInitConfirm, m_uiNumMaxSyncInitConf);
        m_uiNumSyncInitConf = m_uiNumMaxSyncInitConf;
        if (!WaitAcknowledged(peer, true)) {
            m_state = kStateStopped;
            return 0;
        }
        Recovered();
    } else {
        // With no role set the state stays started, so the next DoWork tries again.
        return 0;
    }
    // Immediate acknowledgements stay on until the peer's first event is in
    // (TakeRemote): the master leaves the handshake on the slave's last
    // confirmation, and if the acknowledgement of that one is lost the slave
    // resends it while the master, stalled with nothing of its own to
    // resend, would never send an acknowledgement again. The peer's first
    // event shows it has left the handshake.
    m_uiTickCount = 0;
    m_uiGracefulTransitionCountdown = 1;
    m_state = kStateRunning;
    return 1;
}

// An event counts as acknowledged when the outgoing queue no longer holds a message with its ID.
int cEventQue::ConfirmEvent(cHost* host, cEvent* event)
{
    if (!host || !event)
        return 0;
    return host->m_outQueue.GetMessage(event->m_uiID) == nullptr ? 1 : 0;
}

int cEventQue::ResetLocalEvent(cEvent* event)
{
    if (!event)
        return 0;
    event->Reset();
    m_uiLocalPopIndex = (m_uiLocalPopIndex + 1) % m_uiQueDepth;
    return 1;
}

int cEventQue::ProcessRemoteEvents()
{
    // Released slots are freed, pending ones come a tick nearer to ready.
    for (unsigned int i = 0; i < m_uiQueDepth; ++i) {
        cEvent* event = m_pRemoteEventQue[i];
        // Unlike a local slot, a remote one has no acknowledgement to wait for, so it is freed on
        // the first pass after its release.
        if (event->m_byState == cEvent::kReleased) {
            event->Reset();
            m_uiRemotePopIndex = (m_uiRemotePopIndex + 1) % m_uiQueDepth;
        } else if (event->m_byState == cEvent::kPending) {
            if (--event->m_readyCountdown < 1)
                event->m_byState = cEvent::kReady;
        }
    }
    return 1;
}

// The next received record into the remote ring: false when none arrived,
// a record that cannot be read leaving its slot free.
bool cEventQue::TakeRemote(cHost* peer, bool readyAtOnce)
{
    m_pMessage->Clear();
    if (cReliableUDP::GetReliableData(peer, m_pMessage->GetBuffer()) == 0)
        return false;
    cEvent* slot = m_pRemoteEventQue[m_uiRemotePushIndex];
    // The slot at the push index must be free, or an unread event would be overwritten. Overflow
    // ends the exchange: pushes and pops return 0 until Shutdown and Startup are called.
    if (slot->m_byState != cEvent::kFree) {
        m_state = kStateOverflow;
        SetError(NETRUNTIME_EVENT_RING_FULL);
        HandleError();
        return false;
    }
    int result = slot->SerializeEventDataFrom(m_uiTickCount, m_uiEventDelay, m_uiEventTimeout, m_pMessage->GetBuffer(),
                                              kEventRemoteEnd);
    if (result != 1) {
        // Still true, because something did arrive and the caller should look for more instead of
        // idling.
        slot->Reset();
        return true;
    }
    // PopMessage asks for readiness at once while it is stalled, since the tick count stands still
    // there. In the normal tick the record waits for ProcessRemoteEvents.
    slot->m_byState = readyAtOnce && slot->m_readyCountdown <= 0 ? cEvent::kReady : cEvent::kPending;
    m_uiRemotePushIndex = (m_uiRemotePushIndex + 1) % m_uiQueDepth;
    if (cReliableUDP::ImmediateAckReply())
        cReliableUDP::DisableImmediateAckReply();
    return true;
}

int cEventQue::HandleRunningState(unsigned int tick)
{
    cHost* peer = cSession::GetPeerHost();
    if (!peer)
        return 0;
    for (unsigned int i = 0; i < m_uiQueDepth; ++i) {
        cEvent* event = m_pLocalEventQue[i];
        if (event->m_byState == cEvent::kReleased) {
            // This countdown starts only after the event is released and gives the acknowledgement
            // time to arrive before its absence is treated as an error.
            if (--event->m_finalizeCountdown < 1) {
                if (ConfirmEvent(peer, event)) {
                    ResetLocalEvent(event);
                } else {
                    SetError(NETRUNTIME_EVENT_UNACKNOWLEDGED);
                    bool acknowledged = false;
                    // Blocks the tick and resends until the peer acknowledges. If the handler
                    // gives up, the slot stays released with its countdown below 1, so the next
                    // tick checks it again.
                    while (HandleError()) {
                        cProtocol::DoWork();
                        cReliableUDP::ResendMessages(peer, m_pMessage);
                        if (ConfirmEvent(peer, event)) {
                            acknowledged = true;
                            break;
                        }
                        if (m_fcnIdle)
                            m_fcnIdle();
                    }
                    if (acknowledged) {
                        ResetLocalEvent(event);
                        m_lastError = 1;
                        HandleError();
                    }
                }
                // The state may have changed during the error handling, so it is checked before
                // more slots are touched.
                if (m_state != kStateRunning)
                    return 0;
            }
        } else if (event->m_byState == cEvent::kPending) {
            --event->m_sendCountdown;
            // PushMessage normally sends the event itself; this is the retry for a send that
            // failed there.
            if (event->m_uiTimesSent == 0 && event->m_sendCountdown < 1 && event->Send(peer, tick) == 1)
                m_bStateTransitionSynchronized = 1;
            if (--event->m_readyCountdown < 1) {
                event->m_byState = cEvent::kReady;
                m_uiReadyLocalEventIndex = i;
            }
        }
    }
    if (!m_bStateTransitionSynchronized)
        return 1;
    // Ageing comes before taking, so a new record is not aged on its arrival tick. With a delay of
    // 5, an event pushed on tick 10 is ready locally on tick 15; the peer receiving it on tick 12
    // gives it 3 ticks and also reaches 15.
    ProcessRemoteEvents();
    TakeRemote(peer, false);
    return m_state == kStateRunning ? 1 : 0;
}

int cEventQue::PushMessage(cHost* peer, cMessage* event)
{
    if (!peer || !event)
        return NETRUNTIME_NULL_ARGUMENT;
    if (m_state != kStateRunning)
        return 0;
    cEvent* slot = m_pLocalEventQue[m_uiLocalPushIndex];
    if (slot->m_byState != cEvent::kFree) {
        m_state = kStateOverflow;
        SetError(NETRUNTIME_EVENT_RING_FULL);
        HandleError();
        return 0;
    }
    int result = slot->SerializeEventDataFrom(m_uiTickCount, m_uiEventDelay, m_uiEventTimeout, event->GetBuffer(),
                                              kEventLocalEnd);
    if (result != 1) {
        slot->Reset();
        return result;
    }
    slot->m_byState = cEvent::kPending;
    slot->m_sendCountdown = 0;
    m_uiLocalPushIndex = (m_uiLocalPushIndex + 1) % m_uiQueDepth;
    // The countdown goes from 0 to -1, so the event is sent at once. If that fails the slot stays
    // pending for HandleRunningState to retry, and the push still returns 1.
    --slot->m_sendCountdown;
    if (slot->m_sendCountdown < 1 && slot->m_uiTimesSent == 0 && slot->Send(peer, m_uiTickCount) == 1)
        m_bStateTransitionSynchronized = 1;
    return 1;
}

int cEventQue::PopMessage(cHost* peer, cMessage* out)
{
    // An event pushed on tick 0 becomes ready only after the delay has passed, so there is nothing
    // to pop earlier.
    if (m_state != kStateRunning || m_uiTickCount < m_uiEventDelay)
        return 0;
    if (!peer || !out)
        return NETRUNTIME_NULL_ARGUMENT;
    if (m_uiNumTickReadyEvents == 0) {
        cEvent* local = GetNextLocalReadyEvent();
        // A missing local event returns at once: waiting here could not produce it, since the
        // caller has to push it.
        if (!local || local->m_byState != cEvent::kReady)
            return 0;
        cEvent* remote = GetNextRemoteReadyEvent();
        if (remote->m_byState != cEvent::kReady) {
            // The local half is ready but the peer's is late, so the game is held here without
            // advancing the tick. The loop resends, because the peer may be stalled on a lost
            // record of ours, and ends when the remote record is ready, the handler gives up or
            // the state changes.
            SetError(NETRUNTIME_EVENT_STALLED);
            while (HandleError()) {
                cProtocol::DoWork();
                cReliableUDP::ResendMessages(peer, m_pMessage);
                const bool arrived = TakeRemote(peer, true);
                if (m_state != kStateRunning)
                    break;
                if (arrived) {
                    ProcessRemoteEvents();
                    remote = GetNextRemoteReadyEvent();
                    if (remote->m_byState == cEvent::kReady) {
                        m_lastError = 1;
                        HandleError();
                        break;
                    }
                } else if (m_fcnIdle) {
                    m_fcnIdle();
                }
            }
            if (m_state != kStateRunning || remote->m_byState != cEvent::kReady)
                return 0;
        }
        m_pCurrReadyLocalEvent = local;
        m_pCurrReadyRemoteEvent = remote;
        m_uiNumTickReadyEvents = m_uiNumHosts;
    }
    const bool firstOfPair = m_uiNumTickReadyEvents == m_uiNumHosts;
    const bool localFirst = cSession::m_role == cSession::kRoleMaster;
    // The master's record comes first on both consoles. On the master the first pop compares true
    // with true and picks local, the second picks remote; on the slave the first compares true
    // with false and picks remote, the second picks local.
    cEvent* release = (firstOfPair == localFirst) ? m_pCurrReadyLocalEvent : m_pCurrReadyRemoteEvent;
    if (!release)
        return 0;
    if (release == m_pCurrReadyRemoteEvent) {
        m_currReqData = release->m_reqData;
        m_currReqDataTick = static_cast<unsigned int>(release->m_reqDataTick);
    }
    release->CopyEventDataTo(out);
    // The slot is freed later by the tick: a remote one on the next pass, a local one once it is
    // acknowledged.
    release->m_byState = cEvent::kReleased;
    --m_uiNumTickReadyEvents;
    return 1;
}
