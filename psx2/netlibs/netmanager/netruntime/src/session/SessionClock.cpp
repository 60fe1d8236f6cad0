#include "psx2/netlibs/netmanager/netruntime/inc/SessionClock.h"

#include <cstdio>

#include "psx2/netlibs/netmanager/netruntime/inc/Host.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntimeResults.h"
#include "psx2/netlibs/netmanager/netruntime/inc/PlatformTime.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"

cSessionClock* cSessionClock::m_pInstance = nullptr;
unsigned int cSessionClock::m_uiTickCount = 0;

namespace {

constexpr unsigned int kClockMessageSize = 3072;
constexpr unsigned int kMaxRoundTrip = 10000;
constexpr int kResyncMilliseconds = 6;
constexpr unsigned int kSecondMasterFlushMilliseconds = 2000;
// About half a second of fields.
constexpr unsigned int kQuietTurns = 30;
const char kInitText[] = "syncinitsyncinitsyncinitsyncinitsyncinitsyncinitsyncinitsyncinitsyncinitsyncinit";
const char kPulseText[] = "syncpulsesyncpulsesyncpulsesyncpulsesyncpulsesyncpulsesyncpulsesyncpulsesyncpulse";
const char kConfirmText[] = "syncconfsyncconfsyncconfsyncconfsyncconfsyncconfsyncconfsyncconfsyncconf";

}  // namespace

cSessionClock::cSessionClock() : m_pMessage(new cMessage(kClockMessageSize)) { Init(); }

cSessionClock::~cSessionClock() { delete m_pMessage; }

cSessionClock* cSessionClock::Instance()
{
    if (!m_pInstance)
        m_pInstance = new cSessionClock();
    return m_pInstance;
}

void cSessionClock::DestroyInstance()
{
    delete m_pInstance;
    m_pInstance = nullptr;
    m_uiTickCount = 0;
}

void cSessionClock::Init()
{
    m_bInitialized = 0;
    m_fRatio = 1.0f;
    m_start.m_actual = cTime::GetTime();
    m_start.m_clock = 0;
    m_lastUpdate = m_start;
}

bool cSessionClock::IsSynchronized() { return m_pInstance && m_pInstance->m_bSynchronized; }

int cSessionClock::DoWork()
{
    if (!m_pInstance)
        return 0;
    ++m_uiTickCount;
    return 1;
}

int cSessionClock::DoWork(cHost* host)
{
    if (!m_pInstance)
        return 0;
    m_pInstance->SendPulseIfRequired(host);
    return 1;
}

int cSessionClock::PerformInitialSynchronization()
{
    if (cSession::m_role == cSession::kRoleNone)
        return NETRUNTIME_ALREADY_CREATED;
    if (m_bSyncInProgress)
        return 1;
    if (cSession::m_role == cSession::kRoleMaster) {
        m_uiNumSyncPulse = m_uiSyncPulseSampleSize;
        m_uiSyncPulseCountDown = m_uiSyncPulseDelay;
    } else {
        m_uiNumSyncPulse = 0;
        m_uiSyncPulseCountDown = 0;
    }
    m_uiSyncPulseTimeout = 0;
    m_uiQuietTurns = 0;
    m_bSyncInProgress = 1;
    return 1;
}

bool cSessionClock::MayStartAfresh()
{
    return m_pInstance && !m_pInstance->m_bSynchronized && !m_pInstance->m_bSecondMaster &&
           !m_pInstance->m_bRefusedSecondMaster && (m_pInstance->m_bSyncInProgress || m_pInstance->m_bFinalSyncWait);
}

void cSessionClock::StartAfresh()
{
    m_bSyncInProgress = 0;
    m_bFinalSyncWait = 0;
    Init();
    PerformInitialSynchronization();
}

unsigned int cSessionClock::GetSessionTime() const
{
    const unsigned int elapsed = cTime::GetTime() - m_lastUpdate.m_actual;
    return m_lastUpdate.m_clock + static_cast<unsigned int>(static_cast<float>(elapsed));
}

void cSessionClock::SendPulse(unsigned char kind, unsigned int value, cHost* host)
{
    m_pMessage->Clear();
    m_pMessage->AddData(&kind, 1, 1);
    if (kind == kPulseInit) {
        m_pMessage->AddData(&value, 1);
        m_pMessage->AddData(&m_uiSyncPulseDelay, 1);
        m_pMessage->AddDataString(kInitText);
    } else if (kind == kPulse) {
        m_pMessage->AddData(&value, 1);
        m_pMessage->AddDataString(kPulseText);
    } else {
        m_pMessage->AddDataString(kConfirmText);
    }
    host->SendMessage(m_pMessage->GetBuffer());
}

unsigned char cSessionClock::TakeReceived(cHost* host)
{
    m_pMessage->Clear();
    if (cReliableUDP::GetReliableData(host, m_pMessage->GetBuffer()) == 0)
        return 0;
    m_pMessage->SetToBegining();
    unsigned char kind = 0;
    m_pMessage->ExtractData(&kind, 1, 1);
    return kind;
}

void cSessionClock::SendPulseIfRequired(cHost* peer)
{
    if (!peer || cSession::m_role == cSession::kRoleNone || !m_pMessage || m_bSynchronized)
        return;
    if (m_bRefusedSecondMaster)
        return;
    if (m_bSecondMaster) {
        RefuseSecondMaster(peer);
        return;
    }
    m_pMessage->Clear();
    const bool master = cSession::m_role == cSession::kRoleMaster;
    if (m_bSyncInProgress) {
        if (master) {
            // A slave sends nothing before our initialisation: any clock
            // message now is another master's.
            const unsigned char early = TakeReceived(peer);
            if (early == kPulse || early == kPulseInit || early == kPulseConfirm) {
                NoteSecondMaster(peer, true);
                return;
            }
            m_pMessage->Clear();
            if (m_uiNumSyncPulse > 0) {
                if (m_uiSyncPulseCountDown > 0) {
                    --m_uiSyncPulseCountDown;
                } else {
                    SendPulse(kPulse, m_uiNumSyncPulse, peer);
                    --m_uiNumSyncPulse;
                    m_uiSyncPulseCountDown = m_uiSyncPulseDelay;
                }
            } else if (peer->m_outQueue.HasPending()) {
                if (m_uiSyncPulseTimeout > m_uiDefaultSyncPulseTimeout) {
                    std::printf("cSessionClock::ERROR Initial SyncPulse Timeout Tick:%d\n",
                                static_cast<int>(m_uiTickCount));
                    m_uiSyncPulseTimeout = 0;
                } else {
                    cReliableUDP::ResendMessages(peer, m_pMessage);
                    ++m_uiSyncPulseTimeout;
                }
            } else {
                m_uiNumSyncPulse = m_uiSyncPulseSampleSize;
                m_uiSyncPulseCountDown = m_uiSyncPulseDelay;
                SendPulse(kPulseInit, m_uiNumSyncPulse, peer);
                m_bSyncInProgress = 0;
                m_bFinalSyncWait = 1;
            }
            return;
        }
        if (m_uiNumSyncPulse == 0) {
            const unsigned char kind = TakeReceived(peer);
            if (kind == kPulseInit) {
                unsigned int count = 0, delay = 0;
                if (m_pMessage->ExtractData(&count, 1) && m_pMessage->ExtractData(&delay, 1)) {
                    // A count far past the handshake's is not the master's.
                    m_uiNumSyncPulse = count <= 255 ? count : m_uiDefaultSyncPulseSampleSize;
                    m_uiSyncPulseDelay = delay <= 60 ? delay : m_uiDefaultSyncPulseDelay;
                    m_uiSyncPulseCountDown = m_uiSyncPulseDelay;
                }
            }
            return;
        }
        if (m_uiSyncPulseCountDown > 0) {
            --m_uiSyncPulseCountDown;
            return;
        }
        SendPulse(kPulse, m_uiNumSyncPulse, peer);
        --m_uiNumSyncPulse;
        if (m_uiNumSyncPulse == 0) {
            m_bSyncInProgress = 0;
            m_bFinalSyncWait = 1;
        } else {
            m_uiSyncPulseCountDown = m_uiSyncPulseDelay;
        }
        return;
    }
    if (!m_bFinalSyncWait)
        return;
    if (master) {
        // The initialisation lost on the way is sent again while the
        // slave's pulses are awaited: the slave waits for it for ever.
        if (peer->m_outQueue.HasPending()) {
            cReliableUDP::ResendMessages(peer, m_pMessage);
            m_uiQuietTurns = 0;
        } else if (++m_uiQuietTurns >= kQuietTurns) {
            // With nothing to resend we would be silent: a slave session
            // that came after the one we heard (its console backed out and
            // accepted again) would never learn that we still wait, nor
            // answer so that we take it up.
            m_uiQuietTurns = 0;
            peer->SendMessage(nullptr);
        }
        const unsigned char kind = TakeReceived(peer);
        // Only a master sends these. Its first pulses look like a slave's,
        // so they may have been counted already: the two must never start.
        if (kind == kPulseInit || kind == kPulseConfirm) {
            NoteSecondMaster(peer, false);
            return;
        }
        if (m_uiNumSyncPulse > 0) {
            if (kind == kPulse) {
                --m_uiNumSyncPulse;
                if (m_uiNumSyncPulse == 0)
                    SendPulse(kPulseConfirm, 0, peer);
            }
        } else if (!peer->m_outQueue.HasPending() && peer->m_bClockTimeSet) {
            // A slave's every datagram carries its time; a master's carries
            // none before it has heard a slave's. Without it the pulses
            // counted may be another master's.
            m_bFinalSyncWait = 0;
            m_bSynchronized = 1;
        }
        return;
    }
    // The slave's pulses lost on the way are sent again while it waits, or
    // the master would wait for them for ever.
    if (peer->m_outQueue.HasPending())
        cReliableUDP::ResendMessages(peer, m_pMessage);
    if (TakeReceived(peer) == kPulseConfirm) {
        m_bFinalSyncWait = 0;
        m_bSynchronized = 1;
    }
}

void cSessionClock::NoteSecondMaster(cHost* peer, bool initialise)
{
    std::printf("cSessionClock::ERROR the peer is a session master too Tick:%d\n", static_cast<int>(m_uiTickCount));
    m_bSecondMaster = 1;
    m_uiSecondMasterSince = cTime::GetTime();
    // Our initialisation is what tells the other master, wherever its
    // handshake stands.
    if (initialise)
        SendPulse(kPulseInit, m_uiSyncPulseSampleSize, peer);
}

void cSessionClock::RefuseSecondMaster(cHost* peer)
{
    // What we sent, the initialisation last, is seen through (for a
    // bounded time) before the session gives up.
    const bool flushing = cTime::GetTime() - m_uiSecondMasterSince < kSecondMasterFlushMilliseconds;
    if (flushing && peer->m_outQueue.HasPending()) {
        cReliableUDP::ResendMessages(peer, m_pMessage);
        return;
    }
    m_bSyncInProgress = 0;
    m_bFinalSyncWait = 0;
    m_bRefusedSecondMaster = 1;
}

bool cSessionClock::RefusedSecondMaster() { return m_pInstance && m_pInstance->m_bRefusedSecondMaster; }

int cSessionClock::AddClockData(cMessage* message, cHost* host)
{
    if (!message || !host || !m_pInstance)
        return 0;
    const unsigned char type = NETRUNTIME_CHUNK_CLOCK;
    if (cSession::m_role == cSession::kRoleMaster) {
        if (!host->m_bClockTimeSet)
            return 1;
        const unsigned int now = m_pInstance->GetSessionTime();
        message->AddData(&type, 1, 1);
        message->AddData(&host->m_lastClockTime, 1);
        message->AddData(&now, 1);
    } else if (cSession::m_role == cSession::kRoleSlave) {
        const unsigned int now = cTime::GetTime();
        message->AddData(&type, 1, 1);
        message->AddData(&now, 1);
    }
    return 1;
}

int cSessionClock::ProcessIncomingClockData(cMessage* message, cHost* host)
{
    if (!message || !host)
        return 0;
    // The chunk's size follows from the sender's role, the other one's.
    if (cSession::m_role == cSession::kRoleMaster) {
        unsigned int client = 0;
        if (!message->ExtractData(&client, 1))
            return 0;
        host->m_lastClockTime = client;
        host->m_bClockTimeSet = 1;
        return 1;
    }
    unsigned int echoed = 0, master = 0;
    if (!message->ExtractData(&echoed, 1) || !message->ExtractData(&master, 1))
        return 0;
    if (cSession::m_role == cSession::kRoleSlave && m_pInstance)
        m_pInstance->Synchronize(master, echoed, message->m_ioTime, host->GetAveragePing(30.0f, cHost::kPingLink));
    return 1;
}

void cSessionClock::Synchronize(unsigned int masterTime, unsigned int sendTime, unsigned int ackTime, float ping)
{
    const unsigned int roundTrip = ackTime - sendTime;
    if (roundTrip > kMaxRoundTrip)
        return;
    const unsigned int estimate = masterTime + roundTrip / 2;
    if (!m_bInitialized) {
        m_lastUpdate.m_actual = ackTime;
        m_lastUpdate.m_clock = estimate;
        m_start = m_lastUpdate;
        m_bInitialized = 1;
        return;
    }
    // This compares the master's time with the local one, two different
    // time bases; the estimate is kept but nothing reads it.
    const int drift = static_cast<int>(estimate - cTime::GetTime());
    if (drift < kResyncMilliseconds && drift > -kResyncMilliseconds)
        return;
    m_lastUpdate.m_actual = ackTime;
    m_lastUpdate.m_clock = masterTime + static_cast<unsigned int>(ping / 2.0f);
    const float clockSpan = static_cast<float>(m_lastUpdate.m_clock - m_start.m_clock);
    const float actualSpan = static_cast<float>(m_lastUpdate.m_actual - m_start.m_actual);
    if (actualSpan != 0.0f)
        m_fRatio = clockSpan / actualSpan;
}
