// The lock-step event queue: each console pushes one event a tick, the event
// travels to the peer on the reliable stream, and both consoles release the
// same pair (the session creator's first) the same number of ticks later.
// A peer's event that is late stalls the release, pumping the network,
// until it arrives or the error handler gives up.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/inc/Message.h"

class cHost;

class cEventQueErrorHandler : public cRootObject {
public:
    ~cEventQueErrorHandler() override = default;
    // Non-zero: keep waiting; 0: give up.
    virtual int HandleError() = 0;
};

enum eEventSource { kEventLocalEnd = 0, kEventRemoteEnd = 1 };

// One slot of the event rings.
class cEvent : public cRootObject {
public:
    enum : unsigned char { kFree = 1, kReady = 2, kPending = 3, kReleased = 4 };
    static constexpr unsigned int kHeaderSize = 12;

    explicit cEvent(unsigned int maxSize);
    ~cEvent() override;
    cEvent(const cEvent&) = delete;
    cEvent& operator=(const cEvent&) = delete;

    void Reset();
    // -1 for no data, -55 when the record does not fit the slot; 1.
    int SerializeEventDataFrom(unsigned int tick, unsigned int delay, unsigned int timeout, cBuffer* data,
                               eEventSource source);
    int CopyEventDataTo(cMessage* out);
    // 1, -1 for no host, or the host's refusal (-46) with the event unsent.
    int Send(cHost* host, unsigned int tick);

    cMessage* m_pEventMessage;
    unsigned char m_byState = kFree;
    unsigned int m_uiID = 0;
    unsigned int m_uiTimesSent = 0;
    unsigned int m_uiLastSendTime = 0;
    int m_readyCountdown = 0;
    int m_sendCountdown = 0;
    unsigned int m_uiFirstSendTime = 0;
    unsigned int m_uiSendTime = 0;
    int m_finalizeCountdown = 0;
    int m_reqData = 0;
    int m_reqDataTick = 0;
};

class cEventQue : public cRootObject {
public:
    enum : unsigned int {
        kStateNone = 0,
        kStateStopped = 1,
        kStateStarted = 2,
        kStateRunning = 5,
        kStateOverflow = static_cast<unsigned int>(-53),
    };
    static constexpr unsigned int kMaxQueDepth = 32;
    static constexpr unsigned char kInitRequest = 0x88;
    static constexpr unsigned char kInitConfirm = 0x99;

    static int SetEventDelay(unsigned int delay);
    static unsigned int GetEventDelay() { return m_uiEventDelay; }
    static int RegisterErrorHandler(cEventQueErrorHandler* handler)
    {
        m_pErrorHandler = handler;
        return 1;
    }
    static int Initialize();
    static int Startup();
    static int Shutdown();
    static int Cleanup();
    static int DoWork();
    static int PushMessage(cHost* peer, cMessage* event);
    static int PopMessage(cHost* peer, cMessage* out);
    static int ProcessRemoteEvents();
    static cEvent* GetNextLocalReadyEvent() { return m_pLocalEventQue[m_uiReadyLocalEventIndex]; }
    static cEvent* GetNextRemoteReadyEvent() { return m_pRemoteEventQue[m_uiRemotePopIndex]; }
    static int ConfirmEvent(cHost* host, cEvent* event);
    static int ResetLocalEvent(cEvent* event);
    static int HandleError();

    // The platform's wait between two turns of a blocking loop that found
    // nothing to do; tests and benchmarks may count or skip it.
    static void (*m_fcnIdle)();

    static cEventQue* m_pInstance;
    static unsigned int m_state;
    static int m_lastError;
    static cEventQueErrorHandler* m_pErrorHandler;
    static unsigned int m_uiEventDelay;
    static unsigned int m_uiQueDepth;
    static unsigned int m_uiEventTimeout;
    static unsigned int m_uiMaxEventSize;
    static unsigned int m_uiStateTransitionTimeout;
    static unsigned int m_uiSyncPulseDelay;
    static unsigned int m_uiNumMaxSyncInitReq;
    static unsigned int m_uiNumMaxSyncInitConf;
    static unsigned int m_uiNumSyncInitReq;
    static unsigned int m_uiNumSyncInitConf;
    static unsigned int m_uiNumHosts;
    static unsigned int m_uiGracefulTransitionCountdown;
    static unsigned int m_uiTickCount;
    static cEvent* m_pLocalEventQue[kMaxQueDepth];
    static cEvent* m_pRemoteEventQue[kMaxQueDepth];
    static unsigned int m_uiLocalPushIndex;
    static unsigned int m_uiLocalPopIndex;
    static unsigned int m_uiRemotePushIndex;
    static unsigned int m_uiRemotePopIndex;
    static unsigned int m_uiReadyLocalEventIndex;
    static unsigned int m_uiNumTickReadyEvents;
    static cEvent* m_pCurrReadyLocalEvent;
    static cEvent* m_pCurrReadyRemoteEvent;
    static unsigned char m_bStateTransitionSynchronized;
    static cMessage* m_pMessage;
    static int m_currReqData;
    static unsigned int m_currReqDataTick;
    static unsigned int m_uiMasterStartTime;
    static unsigned int m_uiDuplicaStartTime;
    static unsigned int m_uiAvailableEventQueIndex;
    static unsigned int m_uiPendingEventQueIndex;
    static unsigned int m_uiReadyEventQueIndex;

private:
    static int HandleSyncInProgressState();
    static int HandleRunningState(unsigned int tick);
    static void SetError(int code);
    static void Recovered();
    static int SendHandshake(cHost* peer, unsigned char kind, unsigned int count);
    static int WaitAcknowledged(cHost* peer, bool resend);
    static int Collect(cHost* peer, unsigned char kind, unsigned int count, bool resend);
    // A handshake turn that found nothing; 0 when the handler gave up.
    static int HandshakeIdle(cHost* peer, unsigned int* since, bool resend);
    static bool TakeRemote(cHost* peer, bool readyAtOnce);
};
