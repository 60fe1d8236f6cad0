// The session's shared clock: the start-up handshake of pulses that tells
// when the two consoles count as synchronised, and the clock chunk of every
// datagram from which the slave estimates the master's time.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/inc/Message.h"

class cHost;

struct cTimePair {
    unsigned int m_actual = 0;
    unsigned int m_clock = 0;
};

class cSessionClock : public cRootObject {
public:
    enum : unsigned char { kPulseConfirm = 0xAA, kPulseInit = 0xBB, kPulse = 0xCC };

    static cSessionClock* Instance();
    static void DestroyInstance();
    static bool IsSynchronized();
    // The peer created a session of its own: two masters, which nobody
    // hosts. The handshake has stopped; the session is to be ended.
    static bool RefusedSecondMaster();
    // Whether the handshake still waits for its first link: neither linked
    // nor refusing another master.
    static bool MayStartAfresh();
    // The handshake from its beginning, for a peer session that replaced
    // the one it was made with.
    void StartAfresh();
    static int DoWork();
    static int DoWork(cHost* host);
    static int AddClockData(cMessage* message, cHost* host);
    // 1, or 0 when the chunk is cut short.
    static int ProcessIncomingClockData(cMessage* message, cHost* host);

    void Init();
    int PerformInitialSynchronization();
    void SendPulseIfRequired(cHost* peer);
    void Synchronize(unsigned int masterTime, unsigned int sendTime, unsigned int ackTime, float ping);
    // The master's session time: milliseconds since its clock was made.
    unsigned int GetSessionTime() const;

    static cSessionClock* m_pInstance;
    static unsigned int m_uiTickCount;

    unsigned char m_bInitialized = 0;
    cTimePair m_start;
    cTimePair m_lastUpdate;
    float m_fRatio = 1.0f;
    unsigned char m_bSynchronized = 0;
    unsigned char m_bSyncInProgress = 0;
    unsigned char m_bFinalSyncWait = 0;
    unsigned int m_uiNumSyncPulse = 0;
    unsigned int m_uiSyncPulseSampleSize = 15;
    unsigned int m_uiSyncPulseDelay = 1;
    unsigned int m_uiSyncPulseCountDown = 0;
    unsigned int m_uiSyncPulseTimeout = 0;
    unsigned int m_uiDefaultSyncPulseDelay = 1;
    unsigned int m_uiDefaultSyncPulseSampleSize = 15;
    unsigned int m_uiDefaultSyncPulseTimeout = 899;
    unsigned char m_bSecondMaster = 0;
    unsigned char m_bRefusedSecondMaster = 0;
    unsigned int m_uiSecondMasterSince = 0;
    // A master's turns awaiting the slave's pulses with nothing to resend
    // since it last let the slave hear of it.
    unsigned int m_uiQuietTurns = 0;
    cMessage* m_pMessage = nullptr;

private:
    cSessionClock();
    ~cSessionClock() override;
    void SendPulse(unsigned char kind, unsigned int value, cHost* host);
    void NoteSecondMaster(cHost* peer, bool initialise);
    void RefuseSecondMaster(cHost* peer);
    // The next received message's kind byte, the message left in
    // m_pMessage past it; 0 when nothing arrived.
    unsigned char TakeReceived(cHost* host);
};
