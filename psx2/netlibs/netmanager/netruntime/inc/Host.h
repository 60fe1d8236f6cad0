// One remote console of the session: the reliable stream to it (datagrams
// built and sent, resends, the peer's acknowledgements), its round-trip
// records, and the connection's negotiation through the online service.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/inc/HostURL.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Protocol.h"
#include "psx2/netlibs/netmanager/netruntime/inc/ReliableUDP.h"

class cHost : public cRootObject {
public:
    enum _eState {
        kStateUnknown = 0,
        kStateJoiningSession = 1,
        kStateCreatingSession = 2,
        kStateParticipating = 3,
        kStateLeaving = 4,
        kStateLeavingOnFault = 5,
    };
    enum _ePing { kPingLink = 0, kPingTrans = 1 };
    static constexpr unsigned int kMaxPingRecord = 64;
    static constexpr unsigned int kMaxAckBuffer = 49;
    static constexpr unsigned int kPeerSilentMilliseconds = 2000;
    // How often a host answers a peer that speaks to another of our sessions.
    static constexpr unsigned int kAnswerMilliseconds = 500;

    cHost();
    ~cHost() override;
    cHost(const cHost&) = delete;
    cHost& operator=(const cHost&) = delete;

    int Initialize();
    int Cleanup();
    // One datagram, with one new reliable message when `data` is given: the
    // new message's id, or -46 (nothing sent) when the output queue has no
    // node left to keep it for resending.
    int SendMessage(cBuffer* data, unsigned int unused = 0);
    int ResendMessages(cMessage* scratch);
    int ProcessIncomingACKs(cMessage* message);
    int ProcessIncomingReliable(cMessage* message);
    // Whether a datagram marked (`sender`, `receiver`) belongs to this
    // host's stream; the first marked datagram names the peer's session.
    // While the clock handshake still waits for its first link, a newer
    // peer session that has heard none of ours is taken up instead of the
    // one learned: the stream and the handshake start afresh with it. A
    // host that has heard none of its peer is answered to a datagram meant
    // for another session of ours, so that the peer hears of this one.
    bool AcceptsSessionMark(unsigned int sender, unsigned int receiver);
    // Whether `sender`, another session of the peer's than the one learned,
    // is a later one: later in the peer's count of sessions, or any mark
    // once the learned session has been silent for kPeerSilentMilliseconds
    // (a restarted program counts from a new random start).
    bool IsNewerPeerSession(unsigned int sender, unsigned int now) const;
    // The session chunk every datagram begins with.
    void AddSessionMark(cMessage* message) const;
    void DeriveAckData();
    unsigned int AddACKMessage(cMessage* message);
    int AckMessage(unsigned int id, unsigned int ackTime);
    float GetAveragePing(float percent, _ePing record) const;
    int InitiateDirectConnection(bool unused);
    int DoWork();
    bool IsConnected() const { return m_state == kStateParticipating; }
    // Without a negotiation asked for, 1 at once. Otherwise blocks, pumping
    // the transport and the negotiation, until the peer is reached through
    // the online service (1, the host's URL is then the negotiated address)
    // or `attempts` + 1 tries failed (-85).
    int HostConnectionNegotiation(unsigned int attempts);

    // The protocol handler of negotiation datagrams on the game socket: the
    // whole datagram, magic and all, to the negotiation.
    static void HostProcessMessage(cTransport* transport, cMessage* message, cHostURL* from);

    // Runs in the constructor after the defaults: the application's sizes.
    static void (*m_fcnConfigurationMethod)(cHost*);
    // The negotiation's wait between turns: the next vertical blank.
    static void (*m_fcnNegotiationWait)();

    _eState m_state = kStateUnknown;
    cHostURL m_url;
    unsigned char m_bDirectConnectionInProgress = 0;
    unsigned char m_bNatNegotiation = 0;
    unsigned char m_bNegotiationVerified = 0;
    unsigned char m_bProcessingMessages = 0;
    unsigned char m_bHeartBeatTimeout = 0;
    unsigned int m_uiLastHeartBeat = 0;
    int m_negotiationResult = 0;
    unsigned int m_uiPingRecordLength = kMaxPingRecord;
    unsigned int m_uiLargestMessagesBundledNum = 0;
    unsigned int m_uiLargestMessagesBundledTime = 0;
    unsigned int m_uiLastMessageBundleSize = 0;
    unsigned int m_uiMessageBundleRecordsBufferSize = 0;
    unsigned int* m_pMessageBundleRecordsBuffer = nullptr;
    unsigned int m_uiPingLinkDefault = 150;
    unsigned int m_uiPingTransDefault = 200;
    unsigned int m_uiMaxMessageBundleSize = 5;
    unsigned int m_uiMaxInputQueueMessageSize = 4096;
    unsigned int m_uiMaxInputQueueMessages = 32;
    cQueueIn m_inQueue;
    unsigned int m_uiMaxOutputQueueMessageSize = 4096;
    unsigned int m_uiMaxOutputQueueMessages = 32;
    cQueueOut m_outQueue;
    unsigned int m_pingLink[kMaxPingRecord] = {};
    unsigned int m_pingTrans[kMaxPingRecord] = {};
    unsigned int m_lastClockTime = 0;
    unsigned char m_bClockTimeSet = 0;
    unsigned char m_ackBuffer[kMaxAckBuffer] = {};
    unsigned short m_ackLength = 0;
    unsigned int m_uiBytesTransfered = 0;
    unsigned int m_uiBytesTransferedTotal = 0;
    cBuffer* m_pMessageBufferMemory = nullptr;
    cMessage* m_pHeartBeatMessage = nullptr;
    int m_connectionCookie = 0;
    // This host's mark, never 0 and never the same twice in one run; and
    // the peer session's, learned from its first datagram (0 until then).
    unsigned int m_uiSessionMark = 0;
    unsigned int m_uiPeerSessionMark = 0;
    // When the peer's session was last heard.
    unsigned int m_uiPeerHeardAt = 0;
    // When we last answered a peer speaking to another session of ours.
    unsigned int m_uiAnsweredPeerAt = 0;
    unsigned char m_bAnsweredPeer = 0;
    cProtocolMessageHandlerInfo m_protocolMessageHandler;

private:
    // Both queues emptied, ids from 0 again, a new mark of our own, bound to
    // the peer session `peerMark`.
    void StartStreamAfresh(unsigned int peerMark);
};
