/*
 * Measures round-trip times with three-trip datagram exchanges, all kept in one global state. A
 * ping sends trip 1 and joins the active list; the other side answers with trip 2, and trip 3 lets
 * that side learn its time as well. pingerThink receives datagrams, expires old entries and then
 * delivers the queued replies, so nothing moves unless it is called or a blocking ping runs the
 * same steps. Replies are queued, while the pinged callback runs straight from the receive pass.
 * pingerInit must come first, and shutdown drops whatever is pending.
 */
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/pinger/pinger.h"

#include <cstring>

#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"

namespace {

// A ping under way at this console.
struct piActivePing {
    // True for a ping begun here, false for one answered here that awaits trip 3. Only the first
    // kind reports a time-out.
    bool originator;
    // The number this console gave the exchange: ID_A in the datagrams if it began the ping, ID_B
    // if it answered.
    uint16_t ID;
    uint16_t expectedTrip;
    uint64_t timestamp;
    uint64_t timeout;  // absolute; 0 for none
    // Used for the time-out report; an answer is reported with the address it came from.
    uint32_t remoteIP;
    uint16_t remotePort;
    pingerReplyCallback reply;
    void* replyParam;
    piActivePing* next;
};

// A reply waiting for deliverReplies, which frees both the entry and its data after the call.
struct piQueuedCallback {
    uint32_t IP;
    uint16_t port;
    int ping;
    char* data;  // own copy, or null
    int len;
    void* param;
    pingerReplyCallback callback;
    piQueuedCallback* next;
};

// How long an answered ping waits for trip 3. Without a limit, each exchange whose last datagram
// got lost would stay in the list until shutdown.
constexpr uint64_t kAnswerExpiryMs = 10000;

struct Pinger {
    int socket = -1;
    bool initialised = false;
    bool udpEnabled = false;
    pingerPingedCallback pinged = nullptr;
    void* pingedParam = nullptr;
    pingerSetDataCallback setData = nullptr;
    void* setDataParam = nullptr;
    // Runs from 1 to 65535; 0 is kept to mean "no ID" in a datagram.
    uint16_t nextID = 1;
    // True while the setData callback runs. pingerThink, pingerPing and pingerShutdown refuse to
    // work then, so the callback cannot change the lists under the code that called it.
    bool settingData = false;
    // Oldest first; the time-out check walks from the last.
    piActivePing* active = nullptr;
    piQueuedCallback* queueHead = nullptr;
    piQueuedCallback* queueTail = nullptr;
};

Pinger g_pinger;

// Gives zeroed memory without running a constructor, so it suits only plain structs whose all-zero
// state is a valid start. Null when out of memory.
template <typename T>
T* kitNew()
{
    void* block = NetRuntimeOnlineKitMalloc(sizeof(T));
    if (block == nullptr)
        return nullptr;
    std::memset(block, 0, sizeof(T));
    return static_cast<T*>(block);
}

uint16_t takeID()
{
    const uint16_t id = g_pinger.nextID;
    // Wraps from 65535 to 1, stepping over 0.
    g_pinger.nextID = g_pinger.nextID == 65535 ? 1 : static_cast<uint16_t>(g_pinger.nextID + 1);
    return id;
}

// High byte first, whatever the machine's own order: 258 becomes the bytes 1 and 2, and get16
// turns them back into 258.
void put16(unsigned char* at, uint16_t v)
{
    at[0] = static_cast<unsigned char>(v >> 8);
    at[1] = static_cast<unsigned char>(v);
}

uint16_t get16(const unsigned char* at) { return static_cast<uint16_t>((at[0] << 8) | at[1]); }

// True only if the full 32 bytes were accepted for sending. The address is already in network
// order, but the port is in host order and is converted here.
bool sendPing(uint32_t ip, uint16_t port, uint16_t trip, uint16_t idA, uint16_t idB, const char* data)
{
    unsigned char out[PINGER_DATAGRAM_SIZE];
    piWritePing(piUDPPing{PI_MAGIC, PI_VERSION, trip, idA, idB}, data, out);
    sceEENetSockaddrIn to{};
    to.sin_len = sizeof to;
    to.sin_family = SCE_EENET_AF_INET;
    to.sin_port = sceEENetHtons(port);
    to.sin_addr.s_addr = ip;
    return sceEENetSendto(g_pinger.socket, out, sizeof out, 0, reinterpret_cast<const sceEENetSockaddr*>(&to),
                          sizeof to) == PINGER_DATAGRAM_SIZE;
}

void fillData(uint32_t ip, uint16_t port, char data[PINGER_DATA_SIZE])
{
    // Cleared first, so bytes the callback leaves alone, or all 24 without a callback, go out as
    // zeros and not as stack contents.
    std::memset(data, 0, PINGER_DATA_SIZE);
    if (g_pinger.setData == nullptr)
        return;
    g_pinger.settingData = true;
    g_pinger.setData(ip, port, data, PINGER_DATA_SIZE, g_pinger.setDataParam);
    g_pinger.settingData = false;
}

// Appends at the end, which keeps the list oldest first as timeoutCheck expects.
void addActive(piActivePing* ping)
{
    ping->next = nullptr;
    piActivePing** end = &g_pinger.active;
    while (*end != nullptr)
        end = &(*end)->next;
    *end = ping;
}

piActivePing* findActive(uint16_t id)
{
    for (piActivePing* p = g_pinger.active; p != nullptr; p = p->next)
        if (p->ID == id)
            return p;
    return nullptr;
}

// Unlinks and frees the entry; the caller's pointer is dead afterwards, so needed values must be
// read before.
void removeActive(piActivePing* ping)
{
    for (piActivePing** at = &g_pinger.active; *at != nullptr; at = &(*at)->next) {
        if (*at == ping) {
            *at = ping->next;
            NetRuntimeOnlineKitFree(ping);
            return;
        }
    }
}

// Adds a reply at the tail, so replies are delivered in the order they were queued. Without memory
// the reply is dropped.
void queueReply(uint32_t ip, uint16_t port, int ping, const char* data, int len, pingerReplyCallback callback,
                void* param)
{
    piQueuedCallback* q = kitNew<piQueuedCallback>();
    if (q == nullptr)
        return;
    // The bytes are copied because they lie in the receive pass's local buffer, which is gone by
    // the time of delivery. Otherwise `data` and `len` keep the null and 0 from kitNew.
    if (data != nullptr && len > 0) {
        q->data = static_cast<char*>(NetRuntimeOnlineKitMalloc(static_cast<unsigned int>(len)));
        if (q->data == nullptr) {
            NetRuntimeOnlineKitFree(q);  // dropped: no memory for its copy
            return;
        }
        std::memcpy(q->data, data, static_cast<size_t>(len));
        q->len = len;
    }
    q->IP = ip;
    q->port = port;
    q->ping = ping;
    q->param = param;
    q->callback = callback;
    if (g_pinger.queueTail != nullptr)
        g_pinger.queueTail->next = q;
    else
        g_pinger.queueHead = q;
    g_pinger.queueTail = q;
}

void deliverReplies()
{
    while (piQueuedCallback* q = g_pinger.queueHead) {
        // Unlinked before its callback runs: the callback may start a blocking ping, which
        // delivers from this same queue and would otherwise meet the entry again.
        g_pinger.queueHead = q->next;
        if (g_pinger.queueHead == nullptr)
            g_pinger.queueTail = nullptr;
        if (q->callback != nullptr)
            q->callback(q->IP, q->port, q->ping, q->data, q->len, q->param);
        NetRuntimeOnlineKitFree(q->data);
        NetRuntimeOnlineKitFree(q);
        if (!g_pinger.initialised)
            return;  // a reply shut the pinger down, which emptied the queue
    }
}

// Advances one exchange by one datagram. Trip 1 carries only ID_A, trip 2 carries ID_A and perhaps
// ID_B, and trip 3 only ID_B; a datagram with the wrong IDs, or with one that is not in the list,
// is ignored.
void handle(const piUDPPing& ping, const char* data, uint32_t ip, uint16_t port, uint64_t now)
{
    switch (ping.trip) {
    case 1: {
        if (ping.ID_A == 0 || ping.ID_B != 0)
            return;
        // Without a pinged callback nobody here wants the time, so ID 0 goes out, which tells the
        // other side to skip trip 3, and no entry is made.
        const uint16_t own = g_pinger.pinged != nullptr ? takeID() : 0;
        char reply[PINGER_DATA_SIZE];
        fillData(ip, port, reply);
        sendPing(ip, port, 2, ping.ID_A, own, reply);
        if (g_pinger.pinged != nullptr) {
            if (piActivePing* a = kitNew<piActivePing>()) {
                a->originator = false;
                a->ID = own;
                a->expectedTrip = 3;
                a->timestamp = now;
                // An entry made at 5000 ms is dropped at 15000 if trip 3 has not come.
                a->timeout = now + kAnswerExpiryMs;
                a->remoteIP = ip;
                a->remotePort = port;
                addActive(a);
            }
        }
        break;
    }
    case 2: {
        if (ping.ID_A == 0)
            return;
        piActivePing* a = findActive(ping.ID_A);
        if (a == nullptr)
            return;
        char reply[PINGER_DATA_SIZE];
        // `a` stays valid across this callback, because settingData blocks the calls that could
        // remove entries.
        fillData(ip, port, reply);
        if (ping.ID_B != 0)
            sendPing(ip, port, 3, 0, ping.ID_B, reply);
        // The time runs from the sending of trip 1: sent at 1000 and answered at 1045 gives 45 ms.
        if (a->reply != nullptr)
            queueReply(ip, port, static_cast<int>(now - a->timestamp), data, PINGER_DATA_SIZE, a->reply,
                       a->replyParam);
        // Ends the exchange, so a second copy of trip 2 finds no entry and causes no second reply.
        removeActive(a);
        break;
    }
    case 3: {
        if (ping.ID_A != 0 || ping.ID_B == 0)
            return;
        piActivePing* a = findActive(ping.ID_B);
        if (a == nullptr)
            return;
        // Read before removeActive frees the entry. The removal in turn comes before the callback,
        // which is then free to shut the pinger down.
        const uint64_t sent = a->timestamp;
        removeActive(a);
        if (g_pinger.pinged != nullptr)
            g_pinger.pinged(ip, port, static_cast<int>(now - sent), data, PINGER_DATA_SIZE, g_pinger.pingedParam);
        break;
    }
    default:
        break;
    }
}

void receivePass()
{
    // Checked anew for each datagram, since a pinged callback may have shut the pinger down during
    // the last one.
    while (g_pinger.initialised && g_pinger.socket >= 0 && CanReceiveOnSocket(g_pinger.socket)) {
        unsigned char in[PINGER_DATAGRAM_SIZE];
        sceEENetSockaddrIn from{};
        int fromLength = sizeof from;
        const int got = sceEENetRecvfrom(g_pinger.socket, in, sizeof in, 0,
                                         reinterpret_cast<sceEENetSockaddr*>(&from), &fromLength);
        if (got < 0) {
            // A longer datagram still brought its first 32 bytes.
            if (*__sceEENetThreadErrno() != SCE_EENET_EMSGSIZE)
                return;
        } else if (got < PINGER_DATAGRAM_SIZE) {
            return;
        }
        // The port is turned to host order here, while the address stays in network order, as the
        // callbacks expect.
        piProcessDatagram(in, PINGER_DATAGRAM_SIZE, from.sin_addr.s_addr, sceEENetNtohs(from.sin_port),
                          current_time());
    }
}

void timeoutCheck()
{
    // Taken once, so all entries in this pass are judged against the same moment.
    const uint64_t now = current_time();
    // From the last ping to the first, so replies to several pings that
    // expire together queue newest first; the list holds a handful.
    for (;;) {
        piActivePing* last = nullptr;
        for (piActivePing* p = g_pinger.active; p != nullptr; p = p->next)
            if (p->timeout != 0 && p->timeout <= now)
                last = p;
        // Each turn removes one entry, so the search starts over until none is due.
        if (last == nullptr)
            return;
        // A time-out reaches the reply callback as ping -1 with null data. An answered ping that
        // never got its trip 3 disappears without a call.
        if (last->originator && last->reply != nullptr)
            queueReply(last->remoteIP, last->remotePort, -1, nullptr, 0, last->reply, last->replyParam);
        removeActive(last);
    }
}

// Drops pending pings and undelivered replies without calling their callbacks.
void freeLists()
{
    while (piActivePing* p = g_pinger.active) {
        g_pinger.active = p->next;
        NetRuntimeOnlineKitFree(p);
    }
    while (piQueuedCallback* q = g_pinger.queueHead) {
        g_pinger.queueHead = q->next;
        NetRuntimeOnlineKitFree(q->data);
        NetRuntimeOnlineKitFree(q);
    }
    g_pinger.queueTail = nullptr;
}

bool openSocket(const char* localAddress, unsigned short localPort)
{
    // Zeroed, so without a local address the socket binds to any.
    sceEENetSockaddrIn at{};
    at.sin_len = sizeof at;
    at.sin_family = SCE_EENET_AF_INET;
    at.sin_port = sceEENetHtons(localPort);
    if (localAddress != nullptr && localAddress[0] != '\0') {
        uint32_t address = sceEENetInetAddr(localAddress);
        // All ones is the result for text that is not a dotted address; such text is then looked
        // up as a host name.
        if (address == 0xFFFFFFFFu) {
            sceEENetHostent* host = sceEENetGethostbyname(localAddress);
            if (host == nullptr || host->h_addr_list == nullptr || host->h_addr_list[0] == nullptr)
                return false;
            std::memcpy(&address, host->h_addr_list[0], 4);
        }
        at.sin_addr.s_addr = address;
    }
    const int s = sceEENetSocket(SCE_EENET_AF_INET, SCE_EENET_SOCK_DGRAM, 0);
    if (s < 0)
        return false;
    const int on = 1;
    sceEENetSetsockopt(s, SCE_EENET_SOL_SOCKET, SCE_EENET_SO_REUSEADDR, &on, sizeof on);
    if (sceEENetBind(s, reinterpret_cast<const sceEENetSockaddr*>(&at), sizeof at) < 0) {
        // Closed here because the handle is not yet stored in g_pinger, so nothing else could
        // close it later.
        sceEENetClose(s);
        return false;
    }
    g_pinger.socket = s;
    g_pinger.udpEnabled = true;
    return true;
}

}  // namespace

// The header takes bytes 0 to 7 and the data bytes 8 to 31. Writing each field by itself keeps the
// layout independent of struct padding and byte order.
void piWritePing(const piUDPPing& ping, const char* data, unsigned char out[PINGER_DATAGRAM_SIZE])
{
    out[0] = ping.magic;
    out[1] = ping.version;
    put16(out + 2, ping.trip);
    put16(out + 4, ping.ID_A);
    put16(out + 6, ping.ID_B);
    if (data != nullptr)
        std::memcpy(out + 8, data, PINGER_DATA_SIZE);
    else
        std::memset(out + 8, 0, PINGER_DATA_SIZE);
}

// Fills in `ping` even when it returns false, so the fields count only after true.
bool piReadPing(const unsigned char in[PINGER_DATAGRAM_SIZE], piUDPPing* ping)
{
    ping->magic = in[0];
    ping->version = in[1];
    ping->trip = get16(in + 2);
    ping->ID_A = get16(in + 4);
    ping->ID_B = get16(in + 6);
    return ping->magic == PI_MAGIC && ping->version == PI_VERSION && ping->trip >= 1 && ping->trip <= 3;
}

// Checks the length and header before handle sees anything. It needs no socket, so datagrams can
// also be fed in directly.
void piProcessDatagram(const unsigned char* data, int length, unsigned int IP, unsigned short port, uint64_t now)
{
    if (!g_pinger.initialised || length < PINGER_DATAGRAM_SIZE)
        return;
    piUDPPing ping{};
    if (piReadPing(data, &ping))
        handle(ping, reinterpret_cast<const char*>(data + 8), IP, port, now);
}

PINGERBool pingerInit(const char* localAddress, unsigned short localPort, pingerPingedCallback pinged,
                      void* pingedParam, pingerSetDataCallback setData, void* setDataParam)
{
    // A running pinger is left as it is; it must be shut down before new callbacks or another port
    // can be set.
    if (g_pinger.initialised)
        return PINGERFalse;
    g_pinger = Pinger{};
    g_pinger.pinged = pinged;
    g_pinger.pingedParam = pingedParam;
    g_pinger.setData = setData;
    g_pinger.setDataParam = setDataParam;
    g_pinger.nextID = 1;
    // With port 0 the pinger still counts as initialised, but the receive pass has no socket to
    // read.
    if (localPort != 0 && !openSocket(localAddress, localPort)) {
        g_pinger = Pinger{};
        return PINGERFalse;
    }
    g_pinger.initialised = true;
    return PINGERTrue;
}

// Does nothing before init or from within the setData callback. Other callbacks may call it, which
// is why the loops that run them check `initialised` afterwards.
void pingerShutdown()
{
    if (!g_pinger.initialised || g_pinger.settingData)
        return;
    if (g_pinger.socket >= 0)
        sceEENetClose(g_pinger.socket);
    g_pinger.socket = -1;
    freeLists();
    g_pinger.initialised = false;
    g_pinger.udpEnabled = false;
}

void pingerThink()
{
    if (!g_pinger.initialised || g_pinger.settingData)
        return;
    // Receiving comes first, so an answer already waiting beats its time-out. Delivery comes last,
    // so replies from both steps go out in this same call.
    receivePass();
    timeoutCheck();
    deliverReplies();
}

// Starts a ping and, if blocking, stays until it is answered, times out or the pinger is shut
// down.
PINGERBool pingerPing(unsigned int IP, unsigned short port, pingerReplyCallback reply, void* replyParam,
                      PINGERBool blocking, unsigned int timeout)
{
    if (!g_pinger.initialised || g_pinger.settingData)
        return PINGERFalse;
    const uint16_t id = takeID();
    // Sent before any entry exists, so a failed send leaves nothing to clean up and no reply
    // follows.
    if (!sendPing(IP, port, 1, id, 0, nullptr))
        return PINGERFalse;
    piActivePing* a = kitNew<piActivePing>();
    if (a == nullptr)
        return PINGERFalse;
    const uint64_t now = current_time();
    a->originator = true;
    a->ID = id;
    a->expectedTrip = 2;
    a->timestamp = now;
    // Made absolute: 300 ms asked for at 5000 expires at 5300, while 0 stays 0, which timeoutCheck
    // skips.
    a->timeout = timeout != 0 ? now + timeout : 0;
    a->remoteIP = IP;
    a->remotePort = port;
    a->reply = reply;
    a->replyParam = replyParam;
    addActive(a);
    if (blocking != PINGERTrue)
        return PINGERTrue;
    // The entry vanishes on an answer or a time-out, and that ends the wait. Meanwhile the loop
    // serves all pings, so callbacks of others may run inside this call.
    while (g_pinger.initialised && findActive(id) != nullptr) {
        if (!g_pinger.settingData) {
            receivePass();
            timeoutCheck();
            deliverReplies();
        }
        msleep(1);
    }
    if (g_pinger.initialised)
        deliverReplies();
    return PINGERTrue;
}
