// NAT negotiation: two consoles behind address-translating routers register
// with the service's two negotiation servers under a shared cookie, learn
// from them where the other one was seen, and then ping each other until
// both know the other hears them. The result is the partner's address as
// seen through the routers, for the caller's game socket or for a socket of
// the negotiation's own that is handed over.
#pragma once

#include <cstdint>

struct sceEENetSockaddrIn;

enum NegotiateState {
    ns_initsent = 0,
    ns_initack = 1,
    ns_connectping = 2,
    ns_finished = 3,
    ns_canceled = 4,
};

enum NegotiateResult {
    nr_success = 0,
    nr_deadbeatpartner = 1,
    nr_inittimeout = 2,
    nr_unknownerror = 3,
};

enum NegotiateError {
    ne_noerror = 0,
    ne_allocerror = 1,
    ne_socketerror = 2,
    ne_dnserror = 3,
};

using NegotiateProgressFunc = void (*)(NegotiateState state, void* userdata);
// `socket` is -1 and `remoteaddr` null on failure.
using NegotiateCompletedFunc = void (*)(NegotiateResult result, int socket, sceEENetSockaddrIn* remoteaddr,
                                        void* userdata);

// First in every negotiation datagram.
constexpr int NATNEG_MAGIC_LEN = 6;
extern const unsigned char NNMagicData[NATNEG_MAGIC_LEN];
constexpr unsigned char NN_VERSION = 2;
constexpr unsigned short NATNEG_PORT = 27901;

enum NNPacketType {
    NN_INIT = 0,
    NN_INITACK = 1,
    NN_ERTTEST = 2,
    NN_ERTACK = 3,
    NN_CONNECT = 5,
    NN_CONNECT_ACK = 6,
    NN_CONNECT_PING = 7,
};

// How an init datagram went out.
enum NNPortType {
    NN_PT_GP = 0,   // the game socket, to server 1
    NN_PT_NN1 = 1,  // the negotiation socket, to server 1
    NN_PT_NN2 = 2,  // the negotiation socket, to server 2
};

// Wire sizes; multi-byte fields are big-endian, addresses are kept in
// network order as they travel.
constexpr int INITPACKET_SIZE = 21;
constexpr int CONNECTPACKET_SIZE = 20;

struct _InitPacket {
    unsigned char version;
    unsigned char packettype;
    int32_t cookie;
    unsigned char porttype;
    unsigned char clientindex;
    unsigned char usegameport;
    uint32_t localip;  // network order
    uint16_t localport;
};

struct _ConnectPacket {
    unsigned char version;
    unsigned char packettype;
    int32_t cookie;
    uint32_t remoteIP;  // network order
    uint16_t remotePort;
    unsigned char gotyourdata;
    unsigned char finished;
};

// Magic first, then the fields.
void NNWriteInitPacket(const _InitPacket& packet, unsigned char out[INITPACKET_SIZE]);
void NNWriteConnectPacket(const _ConnectPacket& packet, unsigned char out[CONNECTPACKET_SIZE]);
// False (nothing read) when the bytes are too few or lack the magic.
bool NNReadInitPacket(const unsigned char* data, int length, _InitPacket* out);
bool NNReadConnectPacket(const unsigned char* data, int length, _ConnectPacket* out);

// The negotiation's timers, milliseconds and repetitions.
constexpr uint64_t NN_INIT_RETRY_MS = 500;
constexpr int NN_INIT_MAX_RETRIES = 30;
constexpr uint64_t NN_PARTNER_WAIT_MS = 60000;
constexpr uint64_t NN_PING_RETRY_MS = 700;
constexpr int NN_PING_MAX_RETRIES = 20;
constexpr uint64_t NN_FINISHED_LINGER_MS = 5000;

struct _NATNegotiator {
    int negotiateSock;  // -1 when closed or handed over
    int gameSock;       // -1 for none
    int32_t cookie;
    int32_t clientindex;
    NegotiateState state;
    unsigned char initAckRecv[3];  // by port type
    int32_t retryCount;
    int32_t maxRetryCount;
    uint64_t retryTime;    // when the next repetition or time-out is due
    uint32_t guessedIP;    // network order
    uint16_t guessedPort;  // host order
    unsigned char gotRemoteData;
    NegotiateProgressFunc progressCallback;
    NegotiateCompletedFunc completedCallback;
    void* userdata;
};

NegotiateError NNBeginNegotiationWithSocket(int gamesocket, int cookie, int clientindex,
                                            NegotiateProgressFunc progresscallback,
                                            NegotiateCompletedFunc completedcallback, void* userdata);
// Advances every negotiation; the callbacks run inside it.
void NNThink();
// A datagram that arrived on the game socket (or the negotiation socket),
// from its first byte, with its sender.
void NNProcessData(char* data, int len, sceEENetSockaddrIn* fromaddr);
// Every negotiation gone, their open sockets closed; no callback.
void NNFreeNegotiateList();

// The negotiations under way, for tests and the runtime's status.
int NNNegotiatorCount();
const _NATNegotiator* NNNegotiatorAt(int index);

// The two servers' names: online.cfg's `natneg1` and `natneg2` unless set
// here (null for both goes back to them). Setting them forgets the
// addresses resolved so far.
void NNSetServerNames(const char* server1, const char* server2);
// The resolved addresses (network order), 0 while unknown.
uint32_t NNServerAddress(int server);
// The millisecond clock the timers follow (the kit's `current_time`); tests
// put a clock of their own in.
extern uint64_t (*NNCurrentTime)();
