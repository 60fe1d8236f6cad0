// The lock-step pad exchange of online play. Every frame each console packs
// its four pads, its frame time, a checksum of the match and its cinematic
// waits into one record and pushes it through the event queue; the event
// delay later both consoles consume both records of that frame in the same
// order, check the checksums, step with the smaller frame time, take the
// checksums' sum as the next seed and feed the eight network pads.
#pragma once

#include <cstdint>

#include "psx2/src/dunmarnet/DeltaCompressor.h"
#include "psx2/src/dunmarnet/NetworkPad.h"

class cMessage;

// The frame record (36 bytes on the wire, little-endian).
struct tNetworkPacket {
    static constexpr unsigned int kWireSize = 36;
    tNetworkInput aPeerPads[4];
    float fFrameTime = 0.0f;
    uint32_t nGameChecksum = 0;
    uint8_t nNISClearableEvent = 0;

    void Write(unsigned char* out) const;
    void Read(const unsigned char* in);
};

// The match's checksum for the next record: the seed, plus (during play)
// the bit patterns of the puck's and the skaters' positions.
uint32_t NetMatchChecksum(uint32_t seed);

class cNetPadManager {
public:
    // How the last link ended, for the run's summary.
    enum eLinkEnd { kEndNone = 0, kEndRunning, kEndGameOver, kEndLeft, kEndDesync, kEndConnectionLost };

    static constexpr unsigned int APPLICATION_ONLINE_NETRUNTIME_EVENT_QUE_MAX_EVENT_DELAY = 7;

    // The network pads take the eight pads' places.
    static void Startup();
    // 1 when the queue's start handshake with the other console completed.
    static int StartSendingEvents();
    static int StopSendingEvents();
    static void Update();
    // Ends the link; the console pads come back. Nothing when it is down.
    static void Shutdown();
    // Names the reason of the next Shutdown (the default is the player leaving).
    static void SetEnd(eLinkEnd end) { m_eNextEnd = end; }
    static const char* EndName();

    static void SendDataFromLocalPad();
    static void ReceiveDataAndUpdateNetPads();

    // True while the network pads are in place.
    static bool m_bConnected;
    // True while both consoles trade pad input every frame; every task then
    // steps with the same fixed frame time on both sides.
    static bool m_bSendingEvents;
    static int m_nEventsReadyCountdown;
    // The cinematic waits this console has seen end since its last frame
    // record (bits 0x1 to 0x20 of the cinematic scripter's wait bits); sent
    // to the other console with the next record, then cleared.
    static unsigned char m_nNISClearableEvent;
    static cMessage* m_pPushMessage;
    static cMessage* m_pLocalPopMessage;
    static cMessage* m_pRemotePopMessage;
    static cTXDeltaCompressor* m_pRemotePacker;
    static cRXDeltaCompressor* m_pLocalUnpacker;
    static cRXDeltaCompressor* m_pRemoteUnpacker;

    // What the run's summary reports of the last link.
    static bool m_bEverLinked;
    static unsigned int m_uiFramesConsumed;
    static uint32_t m_uiLastAgreedSeed;
    // The match's fingerprint as the link ended, the last state both
    // consoles held alike; what each does alone afterwards is its own.
    static uint64_t m_uLinkEndChecksum;
    static unsigned int m_uiDesyncs;
    static eLinkEnd m_eEnd;
    static eLinkEnd m_eNextEnd;
    // Tests: a change to this console's record just before it is packed.
    static void (*m_fcnRecordHook)(tNetworkPacket*);

private:
    static void Desync();
};

// The event queue's error handler: errors are tolerated for a while, then
// the connection counts as lost.
#include "psx2/netlibs/netmanager/netruntime/inc/EventQue.h"

class cSyncManager : public cEventQueErrorHandler {
public:
    ~cSyncManager() override;
    static int Initialize();
    static int Cleanup();
    int HandleError() override;

    static cSyncManager* m_pInstance;
    static unsigned int m_uiLastErrorTime;
    static unsigned int m_uiMaxErrorTime;
    static constexpr unsigned int kDefaultMaxErrorTime = 10000;
    static constexpr unsigned int kNoDiscMaxErrorTime = 60000;
};
