/*
 * Finds a direct UDP path between two players behind routers, with two servers introducing them. A
 * negotiation sends init packets until the servers acknowledge them, waits for a connect packet
 * naming the partner's address, then exchanges pings with the partner until each side knows the
 * other hears it. NNBeginNegotiationWithSocket adds an entry to a shared list, and NNThink must
 * then be called repeatedly, as it reads the sockets, repeats packets and applies the time limits.
 * Datagrams go through NNProcessData, which finds the entry by cookie. The outcome reaches the
 * caller through the completed callback, and ended entries stay in the list until a later think
 * removes them.
 */
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/natneg/natneg.h"

#include <cstring>
#include <string>

#include "host/net/OnlineSettings.h"
#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Platform.h"
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"

const unsigned char NNMagicData[NATNEG_MAGIC_LEN] = {0xFD, 0xFC, 0x1E, 0x66, 0x6A, 0xB2};

// Every deadline here is computed and tested through this pointer, so a replacement clock must
// count milliseconds and not run backwards.
uint64_t (*NNCurrentTime)() = current_time;

namespace {

// One contiguous array, grown with realloc and shifted down on removal. A pointer to an entry is
// good only until the list next changes, and the entry type must stay plain enough to be moved and
// cleared as bytes.
_NATNegotiator* g_negotiateList = nullptr;
int g_negotiateCount = 0;
int g_negotiateCapacity = 0;

// Addresses in network byte order, shared by all negotiations and kept once resolved; 0 means not
// resolved yet.
uint32_t g_serverIP[2] = {0, 0};
bool g_namesSet = false;
std::string g_serverName[2];

// Shared by every negotiation: datagrams are handled before the next one is read.
unsigned char g_receiveBuffer[512];

// Numbers travel high byte first: 0x01020304 is written as 01 02 03 04. Working byte by byte also
// allows the unaligned offsets in the packets.
void put32(unsigned char* at, uint32_t value)
{
    at[0] = static_cast<unsigned char>(value >> 24);
    at[1] = static_cast<unsigned char>(value >> 16);
    at[2] = static_cast<unsigned char>(value >> 8);
    at[3] = static_cast<unsigned char>(value);
}

uint32_t get32(const unsigned char* at)
{
    return (static_cast<uint32_t>(at[0]) << 24) | (static_cast<uint32_t>(at[1]) << 16) |
           (static_cast<uint32_t>(at[2]) << 8) | at[3];
}

void put16(unsigned char* at, uint16_t value)
{
    at[0] = static_cast<unsigned char>(value >> 8);
    at[1] = static_cast<unsigned char>(value);
}

uint16_t get16(const unsigned char* at) { return static_cast<uint16_t>((at[0] << 8) | at[1]); }

bool hasMagic(const unsigned char* data, int length)
{
    return data && length >= NATNEG_MAGIC_LEN && std::memcmp(data, NNMagicData, NATNEG_MAGIC_LEN) == 0;
}

// The address is taken in network order and stored as it is, while the port is taken in host order
// and converted here. The readers of received addresses convert the port back in the same way.
sceEENetSockaddrIn socketAddress(uint32_t ip, uint16_t port)
{
    sceEENetSockaddrIn address{};
    address.sin_family = SCE_EENET_AF_INET;
    address.sin_port = sceEENetHtons(port);
    address.sin_addr.s_addr = ip;
    return address;
}

void sendTo(int socket, const unsigned char* data, int length, uint32_t ip, uint16_t port)
{
    // A lost datagram is made good by the repetitions; the result says nothing more.
    sceEENetSockaddrIn to = socketAddress(ip, port);
    sceEENetSendto(socket, data, length, 0, reinterpret_cast<const sceEENetSockaddr*>(&to), sizeof to);
}

const char* serverName(int server)
{
    if (g_namesSet)
        return g_serverName[server].c_str();
    const netOnlineSettings& settings = netHostOnlineSettings();
    return server == 0 ? settings.natneg1.c_str() : settings.natneg2.c_str();
}

uint32_t resolve(const char* name)
{
    if (!name || !*name)
        return 0;
    // Dotted text is tried first to spare a lookup; all bits set is the answer for text that is
    // not a dotted address.
    uint32_t dotted = sceEENetInetAddr(name);
    if (dotted != 0xFFFFFFFFu)
        return dotted;
    sceEENetHostent* host = sceEENetGethostbyname(name);
    if (!host || !host->h_addr_list || !host->h_addr_list[0])
        return 0;
    uint32_t address = 0;
    // Copied out because the host entry belongs to the library and a later lookup may overwrite
    // it.
    std::memcpy(&address, host->h_addr_list[0], 4);
    return address;
}

bool fromServer(const sceEENetSockaddrIn* from)
{
    if (!from || sceEENetNtohs(from->sin_port) != NATNEG_PORT)
        return false;
    // The tests against 0 keep an unresolved server from matching a sender whose address is 0.
    return (g_serverIP[0] != 0 && from->sin_addr.s_addr == g_serverIP[0]) ||
           (g_serverIP[1] != 0 && from->sin_addr.s_addr == g_serverIP[1]);
}

_NATNegotiator* findNegotiator(int32_t cookie)
{
    for (int i = 0; i < g_negotiateCount; ++i)
        if (g_negotiateList[i].cookie == cookie)
            return &g_negotiateList[i];
    return nullptr;
}

void removeNegotiator(int index)
{
    // Shifting keeps the remaining entries in order but changes the index of each later one, which
    // is why NNThink walks the list from its end.
    for (int i = index; i + 1 < g_negotiateCount; ++i)
        g_negotiateList[i] = g_negotiateList[i + 1];
    --g_negotiateCount;
}

// Ends the first negotiation under the cookie; the next think removes it.
void endNegotiation(int32_t cookie)
{
    _NATNegotiator* n = findNegotiator(cookie);
    if (!n)
        return;
    // The socket is set to -1 once closed so that neither a second call nor NNFreeNegotiateList
    // closes it again. The game socket belongs to the caller and stays open.
    if (n->negotiateSock != -1) {
        sceEENetClose(n->negotiateSock);
        n->negotiateSock = -1;
    }
    n->state = ns_canceled;
}

void fail(_NATNegotiator* n, NegotiateResult result)
{
    // The cookie is copied first because the callback may begin another negotiation, and growing
    // the list can move this entry. endNegotiation then looks it up afresh.
    const int32_t cookie = n->cookie;
    if (n->completedCallback)
        n->completedCallback(result, -1, nullptr, n->userdata);
    endNegotiation(cookie);
}

void succeed(_NATNegotiator* n, int socket, uint32_t ip, uint16_t port)
{
    // The callback gets a pointer to this local, so it must copy the address if it needs it after
    // returning.
    sceEENetSockaddrIn remote = socketAddress(ip, port);
    if (n->completedCallback)
        n->completedCallback(nr_success, socket, &remote, n->userdata);
}

uint16_t localPort(int socket)
{
    sceEENetSockaddrIn local{};
    int length = sizeof local;
    if (socket == -1 || sceEENetGetsockname(socket, reinterpret_cast<sceEENetSockaddr*>(&local), &length) != 0)
        return 0;
    return sceEENetNtohs(local.sin_port);
}

// Sends one init packet for each path not yet acknowledged, so a repeat covers only what is still
// missing. Server 1 sees the game socket, if there is one, and the negotiation socket; server 2
// sees the negotiation socket from a second destination.
void sendInitPackets(_NATNegotiator* n)
{
    _InitPacket packet{};
    packet.version = NN_VERSION;
    packet.packettype = NN_INIT;
    packet.cookie = n->cookie;
    packet.clientindex = static_cast<unsigned char>(n->clientindex);
    packet.usegameport = n->gameSock != -1 ? 1 : 0;
    packet.localip = cPlatform::m_localAddr;
    packet.localport = 0;
    unsigned char bytes[INITPACKET_SIZE];
    if (n->gameSock != -1 && !n->initAckRecv[NN_PT_GP]) {
        packet.porttype = NN_PT_GP;
        NNWriteInitPacket(packet, bytes);
        sendTo(n->gameSock, bytes, INITPACKET_SIZE, g_serverIP[0], NATNEG_PORT);
    }
    if (!n->initAckRecv[NN_PT_NN1]) {
        packet.porttype = NN_PT_NN1;
        NNWriteInitPacket(packet, bytes);
        sendTo(n->negotiateSock, bytes, INITPACKET_SIZE, g_serverIP[0], NATNEG_PORT);
    }
    // Read only after the packet to server 1: without a game socket this is the port of the
    // negotiation socket, which has none until its first send.
    packet.localport = localPort(n->gameSock != -1 ? n->gameSock : n->negotiateSock);
    if (!n->initAckRecv[NN_PT_NN2]) {
        packet.porttype = NN_PT_NN2;
        NNWriteInitPacket(packet, bytes);
        sendTo(n->negotiateSock, bytes, INITPACKET_SIZE, g_serverIP[1], NATNEG_PORT);
    }
    n->retryTime = NNCurrentTime() + NN_INIT_RETRY_MS;
    n->maxRetryCount = NN_INIT_MAX_RETRIES;
}

// Sent from the socket the game will use, since the path being opened through the router belongs
// to that socket's port. The packet also tells the partner whether its own pings have arrived and
// whether this side is finished.
void sendPingPacket(_NATNegotiator* n)
{
    _ConnectPacket packet{};
    packet.version = NN_VERSION;
    packet.packettype = NN_CONNECT_PING;
    packet.cookie = n->cookie;
    packet.remoteIP = n->guessedIP;
    packet.remotePort = n->guessedPort;
    packet.gotyourdata = n->gotRemoteData;
    packet.finished = n->state == ns_connectping ? 0 : 1;
    unsigned char bytes[CONNECTPACKET_SIZE];
    NNWriteConnectPacket(packet, bytes);
    sendTo(n->gameSock != -1 ? n->gameSock : n->negotiateSock, bytes, CONNECTPACKET_SIZE, n->guessedIP,
           n->guessedPort);
    // A finished negotiation lingers to answer the partner's pings; an
    // answer must not cut the linger short. Ended one retry period after
    // its answer, it would race the partner's next ping, due that same
    // period later: one lost answer and a little delay on the way, and the
    // partner pings a negotiation that has gone until it times out.
    const uint64_t due = NNCurrentTime() + NN_PING_RETRY_MS;
    if (n->state != ns_finished || due > n->retryTime)
        n->retryTime = due;
    n->maxRetryCount = NN_PING_MAX_RETRIES;
}

void processInitAck(_NATNegotiator* n, const _InitPacket& packet)
{
    // The port type comes from the network, so it is bounded before it serves as an index.
    if (packet.porttype <= NN_PT_NN2)
        n->initAckRecv[packet.porttype] = 1;
    // The game port's acknowledgement counts only when there is a game socket; otherwise that
    // packet was never sent and waiting for it would end in a time-out.
    const bool all = n->initAckRecv[NN_PT_NN1] && n->initAckRecv[NN_PT_NN2] &&
                     (n->gameSock == -1 || n->initAckRecv[NN_PT_GP]);
    // A late or repeated acknowledgement is recorded but does not restart the wait for the
    // partner.
    if (n->state != ns_initsent || !all)
        return;
    n->state = ns_initack;
    n->retryTime = NNCurrentTime() + NN_PARTNER_WAIT_MS;
    if (n->progressCallback)
        n->progressCallback(ns_initack, n->userdata);
}

void processEcho(_NATNegotiator* n, const unsigned char* data, const sceEENetSockaddrIn* from)
{
    if (!from || n->negotiateSock == -1)
        return;
    unsigned char reply[INITPACKET_SIZE];
    std::memcpy(reply, data, INITPACKET_SIZE);
    // Byte 7 is the packet type; the rest goes back unchanged. NNProcessData has already checked
    // that a whole init packet is there to copy.
    reply[7] = NN_ERTACK;
    sendTo(n->negotiateSock, reply, INITPACKET_SIZE, from->sin_addr.s_addr, sceEENetNtohs(from->sin_port));
}

void processConnect(_NATNegotiator* n, const _ConnectPacket& packet, const sceEENetSockaddrIn* from)
{
    // Only the servers say where the partner is: anyone else could steer
    // the console's traffic to an address of their choosing.
    if (!fromServer(from))
        return;
    // Acknowledged before the state is checked, so that a server repeating its connect packet gets
    // an answer even when this side is already pinging.
    if (packet.finished == 0 && n->negotiateSock != -1) {
        _InitPacket ack{};
        ack.version = NN_VERSION;
        ack.packettype = NN_CONNECT_ACK;
        ack.cookie = n->cookie;
        ack.clientindex = static_cast<unsigned char>(n->clientindex);
        unsigned char bytes[INITPACKET_SIZE];
        NNWriteInitPacket(ack, bytes);
        sendTo(n->negotiateSock, bytes, INITPACKET_SIZE, from->sin_addr.s_addr, sceEENetNtohs(from->sin_port));
    }
    // From here on a repeated connect packet is ignored; it would otherwise throw back a
    // negotiation that has reached its pings.
    if (n->state != ns_initsent && n->state != ns_initack)
        return;
    // A value other than 0 means the server gave up on the pairing: 1 reports a missing partner, 2
    // a time-out, anything else an unknown error.
    if (packet.finished != 0) {
        fail(n, packet.finished == 1   ? nr_deadbeatpartner
                : packet.finished == 2 ? nr_inittimeout
                                       : nr_unknownerror);
        return;
    }
    n->guessedIP = packet.remoteIP;
    n->guessedPort = packet.remotePort;
    // The pings get their own full count of retries, whatever the init packets used up.
    n->retryCount = 0;
    n->state = ns_connectping;
    if (n->progressCallback)
        n->progressCallback(ns_connectping, n->userdata);
    sendPingPacket(n);
}

// Each side finishes on a ping that says its own were heard. Suppose A gets a first ping without
// that mark: it answers with the mark, and B finishes silently. A's next timed ping finds B
// finished, and B's answer, marked as well, finishes A.
void processPing(_NATNegotiator* n, const _ConnectPacket& packet, const sceEENetSockaddrIn* from)
{
    if (n->state == ns_initsent || n->state == ns_initack)
        return;
    // Pings count only from the partner the servers announced; its port may
    // differ, as a router's translation makes it.
    if (!from || from->sin_addr.s_addr != n->guessedIP)
        return;
    n->guessedIP = from->sin_addr.s_addr;
    // Later pings go to the port this one came from, because that is the one the partner's router
    // really opened.
    n->guessedPort = sceEENetNtohs(from->sin_port);
    n->gotRemoteData = 1;
    if (packet.gotyourdata == 0) {
        sendPingPacket(n);
        return;
    }
    if (n->state == ns_connectping) {
        n->state = ns_finished;
        n->retryTime = NNCurrentTime() + NN_FINISHED_LINGER_MS;
        // With a game socket the caller can start at once. Without one, success waits for think at
        // the end of the linger, because the negotiation socket is still needed here to answer
        // pings.
        if (n->gameSock != -1)
            succeed(n, n->gameSock, n->guessedIP, n->guessedPort);
        return;
    }
    // Only an unfinished partner is answered; two finished sides would otherwise keep answering
    // each other.
    if (packet.finished == 0)
        sendPingPacket(n);
}

void think(int index)
{
    _NATNegotiator* n = &g_negotiateList[index];
    // Ended entries are dropped here and not where they end, so the list does not shrink while a
    // datagram or callback is being handled.
    if (n->state == ns_canceled) {
        removeNegotiator(index);
        return;
    }
    // Empties the negotiation socket without blocking before the deadlines are tested, so an
    // answer that has already arrived counts before a time-out is declared.
    while (n->negotiateSock != -1 && CanReceiveOnSocket(n->negotiateSock)) {
        sceEENetSockaddrIn from{};
        int fromLength = sizeof from;
        int got = sceEENetRecvfrom(n->negotiateSock, g_receiveBuffer, sizeof g_receiveBuffer, 0,
                                   reinterpret_cast<sceEENetSockaddr*>(&from), &fromLength);
        if (got < 0)
            break;
        NNProcessData(reinterpret_cast<char*>(g_receiveBuffer), got, &from);
        // Handling the datagram may have ended the negotiation and closed its socket.
        if (n->state == ns_canceled)
            break;
    }
    const uint64_t now = NNCurrentTime();
    if ((n->state == ns_initsent || n->state == ns_connectping) && now > n->retryTime) {
        // Tested before the count goes up, so a limit of 10 would allow eleven repeats after the
        // first send, and failure would come at the next deadline.
        if (n->retryCount > n->maxRetryCount) {
            fail(n, nr_inittimeout);
            return;
        }
        ++n->retryCount;
        if (n->state == ns_initsent)
            sendInitPackets(n);
        else
            sendPingPacket(n);
    } else if (n->state == ns_finished && now > n->retryTime) {
        if (n->gameSock == -1) {
            // The socket is the caller's from here on.
            const int socket = n->negotiateSock;
            // Cleared before the callback so that endNegotiation does not close the socket just
            // handed over.
            n->negotiateSock = -1;
            succeed(n, socket, n->guessedIP, n->guessedPort);
        }
        endNegotiation(n->cookie);
    } else if (n->state == ns_initack && now > n->retryTime) {
        // The servers acknowledged everything, but no connect packet came within the partner wait.
        fail(n, nr_deadbeatpartner);
    }
}

}  // namespace

// The layout is fixed: magic in bytes 0 to 5, version 6, type 7, cookie 8 to 11, port type 12,
// client index 13, game port flag 14, address 15 to 18 and port 19 to 20. The address is copied as
// it is because it is already in network order. NNReadInitPacket must mirror any change.
void NNWriteInitPacket(const _InitPacket& packet, unsigned char out[INITPACKET_SIZE])
{
    std::memcpy(out, NNMagicData, NATNEG_MAGIC_LEN);
    out[6] = packet.version;
    out[7] = packet.packettype;
    put32(out + 8, static_cast<uint32_t>(packet.cookie));
    out[12] = packet.porttype;
    out[13] = packet.clientindex;
    out[14] = packet.usegameport;
    std::memcpy(out + 15, &packet.localip, 4);
    put16(out + 19, packet.localport);
}

// The first 12 bytes match the init packet, which lets NNProcessData read type and cookie before
// it knows the kind. Then come the address at 12, the port at 16 and the two flags at 18 and 19.
void NNWriteConnectPacket(const _ConnectPacket& packet, unsigned char out[CONNECTPACKET_SIZE])
{
    std::memcpy(out, NNMagicData, NATNEG_MAGIC_LEN);
    out[6] = packet.version;
    out[7] = packet.packettype;
    put32(out + 8, static_cast<uint32_t>(packet.cookie));
    std::memcpy(out + 12, &packet.remoteIP, 4);
    put16(out + 16, packet.remotePort);
    out[18] = packet.gotyourdata;
    out[19] = packet.finished;
}

// On false the output is left untouched. Longer data is accepted and the excess ignored; the
// packet type is not checked.
bool NNReadInitPacket(const unsigned char* data, int length, _InitPacket* out)
{
    if (!out || length < INITPACKET_SIZE || !hasMagic(data, length))
        return false;
    out->version = data[6];
    out->packettype = data[7];
    out->cookie = static_cast<int32_t>(get32(data + 8));
    out->porttype = data[12];
    out->clientindex = data[13];
    out->usegameport = data[14];
    std::memcpy(&out->localip, data + 15, 4);
    out->localport = get16(data + 19);
    return true;
}

bool NNReadConnectPacket(const unsigned char* data, int length, _ConnectPacket* out)
{
    if (!out || length < CONNECTPACKET_SIZE || !hasMagic(data, length))
        return false;
    out->version = data[6];
    out->packettype = data[7];
    out->cookie = static_cast<int32_t>(get32(data + 8));
    std::memcpy(&out->remoteIP, data + 12, 4);
    out->remotePort = get16(data + 16);
    out->gotyourdata = data[18];
    out->finished = data[19];
    return true;
}

// Starts a negotiation and returns; ne_noerror means only that it has begun, and the result comes
// later through the completed callback. A game socket of -1 means the caller will receive the
// negotiation's own socket on success. On an error return no entry is left and no callback is
// made.
NegotiateError NNBeginNegotiationWithSocket(int gamesocket, int cookie, int clientindex,
                                            NegotiateProgressFunc progresscallback,
                                            NegotiateCompletedFunc completedcallback, void* userdata)
{
    // Only missing addresses are looked up, so a name that failed before is tried again while the
    // other is kept.
    for (int server = 0; server < 2; ++server)
        if (g_serverIP[server] == 0)
            g_serverIP[server] = resolve(serverName(server));
    if (g_serverIP[0] == 0 || g_serverIP[1] == 0)
        return ne_dnserror;

    if (g_negotiateCount == g_negotiateCapacity) {
        // Capacity goes 4, 8, 16 and so on. If growing fails, the old list and its negotiations
        // stay as they were.
        const int capacity = g_negotiateCapacity ? g_negotiateCapacity * 2 : 4;
        void* grown = NetRuntimeOnlineKitRealloc(g_negotiateList, static_cast<unsigned int>(capacity * sizeof(_NATNegotiator)));
        if (!grown)
            return ne_allocerror;
        g_negotiateList = static_cast<_NATNegotiator*>(grown);
        g_negotiateCapacity = capacity;
    }
    _NATNegotiator* n = &g_negotiateList[g_negotiateCount++];
    // The slot may hold a removed entry's data; clearing it resets the acknowledgements, the retry
    // count and the ping flags.
    std::memset(n, 0, sizeof *n);
    n->gameSock = gamesocket;
    n->cookie = cookie;
    n->clientindex = clientindex;
    n->progressCallback = progresscallback;
    n->completedCallback = completedcallback;
    n->userdata = userdata;
    n->state = ns_initsent;
    // Never bound: its first send gives it a port.
    n->negotiateSock = sceEENetSocket(SCE_EENET_AF_INET, SCE_EENET_SOCK_DGRAM, SCE_EENET_IPPROTO_UDP);
    if (n->negotiateSock < 0) {
        // Gives back the slot taken above, so no entry without a socket remains.
        --g_negotiateCount;
        return ne_socketerror;
    }
    sendInitPackets(n);
    return ne_noerror;
}

void NNThink()
{
    for (int i = g_negotiateCount - 1; i >= 0; --i)
        think(i);
}

// think feeds this from the negotiation socket only. Pings to a game socket arrive there, so
// whoever reads that socket must pass them on to this function. Data that lacks the magic, is too
// short for its type or carries an unknown cookie is dropped silently.
void NNProcessData(char* data, int len, sceEENetSockaddrIn* fromaddr)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    if (!hasMagic(bytes, len) || len < 8)
        return;
    const unsigned char type = bytes[7];
    const bool connectType = type == NN_CONNECT || type == NN_CONNECT_PING;
    // The size is checked per type here, so the readers below cannot fail and their results need
    // no test.
    if (len < (connectType ? CONNECTPACKET_SIZE : INITPACKET_SIZE))
        return;
    _NATNegotiator* n = findNegotiator(static_cast<int32_t>(get32(bytes + 8)));
    if (!n)
        return;
    if (connectType) {
        _ConnectPacket packet{};
        NNReadConnectPacket(bytes, len, &packet);
        if (type == NN_CONNECT)
            processConnect(n, packet, fromaddr);
        else
            processPing(n, packet, fromaddr);
        return;
    }
    _InitPacket packet{};
    NNReadInitPacket(bytes, len, &packet);
    if (type == NN_INITACK)
        processInitAck(n, packet);
    else if (type == NN_ERTTEST)
        processEcho(n, bytes, fromaddr);
}

// Drops every negotiation without calling its callbacks. Game sockets stay open, and the resolved
// server addresses are kept for the next start.
void NNFreeNegotiateList()
{
    for (int i = 0; i < g_negotiateCount; ++i)
        if (g_negotiateList[i].negotiateSock != -1)
            sceEENetClose(g_negotiateList[i].negotiateSock);
    NetRuntimeOnlineKitFree(g_negotiateList);
    g_negotiateList = nullptr;
    g_negotiateCount = 0;
    g_negotiateCapacity = 0;
}

int NNNegotiatorCount() { return g_negotiateCount; }

const _NATNegotiator* NNNegotiatorAt(int index)
{
    return index >= 0 && index < g_negotiateCount ? &g_negotiateList[index] : nullptr;
}

void NNSetServerNames(const char* server1, const char* server2)
{
    // Two nulls return to the host's settings. With only one name given, the other becomes empty,
    // does not resolve, and the next start returns ne_dnserror.
    g_namesSet = server1 || server2;
    g_serverName[0] = server1 ? server1 : "";
    g_serverName[1] = server2 ? server2 : "";
    // Forces a new lookup at the next start. Running negotiations read these same addresses, so
    // set the names before beginning any.
    g_serverIP[0] = g_serverIP[1] = 0;
}

uint32_t NNServerAddress(int server) { return server == 0 || server == 1 ? g_serverIP[server] : 0; }
