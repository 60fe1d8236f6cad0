// NAT negotiation datagrams: a run of arbitrary datagrams, each from a
// server, the announced partner or a stranger, handed to one negotiation
// with or without a game socket, the clock moving between them. The state
// stays one of the five, at most one result is reported, a success names a
// socket and an address and comes only from the partner's address, only
// the servers' connects move the negotiation to pinging, and freeing the
// list leaves no socket open.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/common/OnlineKitFuzzSupport.h"
#include "host/net/NetHost.h"
#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Platform.h"
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/natneg/natneg.h"

namespace {

[[noreturn]] void Broken(const char* what) { onlinekitfuzz::Broken("natneg_datagram", what); }


uint64_t gNow = 0;
uint64_t Clock() { return gNow; }

int gResults = 0;
NegotiateResult gResult = nr_unknownerror;
int gSocket = -1;

void OnCompleted(NegotiateResult result, int socket, sceEENetSockaddrIn* remote, void*)
{
    ++gResults;
    gResult = result;
    gSocket = socket;
    if ((result == nr_success) != (remote != nullptr) || (result == nr_success) != (socket != -1))
        Broken("a result whose socket and address disagree with it");
}

sceEENetSockaddrIn Address(const char* dotted, uint16_t port)
{
    sceEENetSockaddrIn a{};
    a.sin_family = SCE_EENET_AF_INET;
    a.sin_port = sceEENetHtons(port);
    a.sin_addr.s_addr = sceEENetInetAddr(dotted);
    return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    onlinekitfuzz::InstallHooks();
    static bool once = false;
    if (!once) {
        netHostReset();
        netHostStartInterfaceForTests("127.0.2.40");
        cPlatform::m_localAddr = netHostInterfaceAddress();
        // Nobody listens there: what the console sends goes nowhere.
        NNSetServerNames("127.0.2.41", "127.0.2.42");
        NNCurrentTime = Clock;
        once = true;
    }
    if (size < 1)
        return 0;
    const int openBefore = netHostOpenSockets();
    int gameSocket = -1;
    if (data[0] & 1)
        gameSocket = sceEENetSocket(SCE_EENET_AF_INET, SCE_EENET_SOCK_DGRAM, SCE_EENET_IPPROTO_UDP);
    gNow = 1000;
    gResults = 0;
    gSocket = -1;
    const int32_t cookie = 0x01020304;
    if (NNBeginNegotiationWithSocket(gameSocket, cookie, (data[0] >> 1) & 1, nullptr, OnCompleted, nullptr) !=
        ne_noerror)
        Broken("a negotiation that could not start");
    const sceEENetSockaddrIn from[3] = {Address("127.0.2.41", NATNEG_PORT), Address("127.0.2.43", 3658),
                                        Address("127.0.2.44", 3658)};
    // Each datagram: its sender, the clock's step, its length, its bytes;
    // the cookie's bytes are put in so that most reach the negotiation.
    size_t at = 1;
    while (at + 3 <= size) {
        const int sender = data[at] % 3;
        gNow += data[at + 1] * 40u;
        size_t length = data[at + 2];
        at += 3;
        if (length > size - at)
            length = size - at;
        unsigned char datagram[300] = {};
        for (size_t i = 0; i < length; ++i)
            datagram[i] = data[at + i];
        at += length;
        if (length >= 12 && (data[0] & 4) == 0) {
            const unsigned char cookieBytes[4] = {1, 2, 3, 4};
            for (int i = 0; i < NATNEG_MAGIC_LEN; ++i)
                datagram[i] = NNMagicData[i];
            for (int i = 0; i < 4; ++i)
                datagram[8 + i] = cookieBytes[i];
        }
        // A connect from a server names the partner at 127.0.2.43.
        if (sender == 0 && length >= 16 && datagram[7] == NN_CONNECT) {
            const unsigned char partner[4] = {127, 0, 2, 43};
            for (int i = 0; i < 4; ++i)
                datagram[12 + i] = partner[i];
        }
        const NegotiateState before = NNNegotiatorCount() ? NNNegotiatorAt(0)->state : ns_canceled;
        sceEENetSockaddrIn source = from[sender];
        NNProcessData(reinterpret_cast<char*>(datagram), static_cast<int>(length), &source);
        NNThink();
        if (NNNegotiatorCount() > 1)
            Broken("a negotiation appeared from nowhere");
        if (NNNegotiatorCount() == 0)
            continue;
        const _NATNegotiator* n = NNNegotiatorAt(0);
        if (n->state > ns_canceled)
            Broken("a state out of its range");
        if (n->state == ns_connectping && before < ns_connectping && !(sender == 0 && datagram[7] == NN_CONNECT))
            Broken("pinging without a server's connect");
        if (n->state >= ns_connectping && n->state != ns_canceled && n->guessedIP != from[1].sin_addr.s_addr)
            Broken("a partner other than the announced one");
    }
    if (gResults > 1)
        Broken("more than one result");
    if (gResults == 1 && gResult == nr_success && gSocket != gameSocket && gSocket != -1)
        sceEENetClose(gSocket);
    NNFreeNegotiateList();
    if (gameSocket != -1)
        sceEENetClose(gameSocket);
    if (netHostOpenSockets() != openBefore)
        Broken("a socket left open");
    return 0;
}
