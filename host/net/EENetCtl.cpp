// The library's start and its interface control: the console's one network
// adaptor, whose interface "smap0" (and, over PPPoE, the session interface
// "pppoe0") comes up with the address the configuration server set. Events
// reach the registered handler at once, on the calling thread, before the
// call that caused them returns.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>

#include "host/ee/InstallKey.h"
#include "host/net/NetHost.h"
#include "host/net/NetInternal.h"
#include "host/net/eenet.h"

namespace {

const char kAdaptorInterface[] = "smap0";
const char kPppoeInterface[] = "pppoe0";

// One record holds all of the control's state, so netHostReset can restore the start-up state by
// assigning a fresh Interface. started and stopped are never both true: both are false between
// attaching and the first up, and after that each up or down sets one and clears the other.
struct Interface {
    bool libraryUp = false;
    bool controlUp = false;
    sceEENetCtlHandler handler = nullptr;
    bool attached = false;
    bool started = false;
    bool stopped = false;
    bool linkActive = true;
    bool configured = false;
    netHostCombination config;
    uint32_t testAddress = 0;  // netHostStartInterfaceForTests
    int pppoeError = 0;
    char pppoeMessage[128] = "";
    bool hwaddrKnown = false;
    uint8_t hwaddr[6] = {};
};

Interface gIf;

bool isPppoe() { return gIf.configured && gIf.config.kind == "pppoe"; }

// A null name matches nothing, so the public calls can pass their argument on unchecked.
bool named(const char* ifname, const char* name) { return ifname && std::strcmp(ifname, name) == 0; }

// The interface the name stands for is there.
bool known(const char* ifname)
{
    // A test address makes the adaptor present even though no device was registered.
    if (named(ifname, kAdaptorInterface))
        return gIf.attached || gIf.testAddress != 0;
    // The session interface exists only from an up to the next down or detach, so the queries
    // refuse "pppoe0" outside that span.
    if (named(ifname, kPppoeInterface))
        return gIf.attached && isPppoe() && gIf.started;
    return false;
}

// The handler may call back into the control while it runs, so callers finish their changes to gIf
// before raising. gIf.handler is read afresh for each event: a handler that unregisters itself
// during the first of two events does not get the second.
void raise(const char* ifname, int event, int arg = 0)
{
    if (gIf.handler)
        gIf.handler(ifname, 0, event, arg);
}

// Copies all or nothing. A buffer shorter than the value is left untouched and gives -1; a longer
// one is written only up to size, and the result is the number of bytes written.
int putBytes(void* out, int length, const void* value, int size)
{
    if (!out || length < size)
        return -1;
    std::memcpy(out, value, static_cast<size_t>(size));
    return size;
}

}  // namespace

uint32_t netHostInterfaceAddress()
{
    // The test address wins over the configured one. Otherwise the address is read from the
    // configuration on each call, so netCtlConfigure on a started interface changes it at once.
    if (gIf.testAddress != 0)
        return gIf.testAddress;
    return gIf.started && gIf.configured ? gIf.config.address : 0;
}

// The value is settled on the first call and served from gIf afterwards. The bit fix on the first
// byte sets bit 1 and clears bit 0, so 0xA5 becomes 0xA6. It is applied to a kept value too, and
// since it is deterministic the same file gives the same address in each run.
bool netHostHardwareAddress(uint8_t out[6])
{
    if (!gIf.hwaddrKnown) {
        // Kept beside the installation's key, so that a console keeps its
        // identity from run to run; never the host's own adaptor's.
        bool kept = eeGetPrivateRandomFile("hwaddr", gIf.hwaddr, 6);
        if (!kept) {
            std::random_device random;
            for (uint8_t& b : gIf.hwaddr)
                b = static_cast<uint8_t>(random());
        }
        // A locally administered, unicast address.
        gIf.hwaddr[0] = static_cast<uint8_t>((gIf.hwaddr[0] | 0x02) & ~0x01);
        gIf.hwaddrKnown = true;
        std::memcpy(out, gIf.hwaddr, 6);
        return kept;
    }
    std::memcpy(out, gIf.hwaddr, 6);
    return true;
}

void netCtlConfigure(const netHostCombination& combination)
{
    gIf.config = combination;
    gIf.configured = true;
}

int sceEENetInit(void* pool, int poolSize, int, int, int)
{
    // The pool is only checked, not stored. A second init without a term between them fails.
    if (!pool || poolSize <= 0 || gIf.libraryUp)
        return -1;
    gIf.libraryUp = true;
    return 0;
}

int sceEENetTerm()
{
    if (!gIf.libraryUp)
        return -1;
    gIf.libraryUp = false;
    // Sockets do not outlive the library, so none is left open for the next sceEENetInit.
    netCloseAllSockets();
    return 0;
}

int sceEENetCtlInit(int, int, int, int, int, int, int, int)
{
    if (!gIf.libraryUp || gIf.controlUp)
        return -1;
    gIf.controlUp = true;
    return 0;
}

int sceEENetCtlTerm()
{
    if (!gIf.controlUp)
        return -1;
    gIf.controlUp = false;
    // Device events raised after this reach nobody until a handler is registered again, which
    // needs a new sceEENetCtlInit.
    gIf.handler = nullptr;
    return 0;
}

int sceEENetCtlRegisterEventHandler(sceEENetCtlHandler handler)
{
    if (!gIf.controlUp || !handler)
        return -1;
    // There is one slot: a second registration replaces the first handler without telling it.
    gIf.handler = handler;
    return 0;
}

int sceEENetCtlUnregisterEventHandler(sceEENetCtlHandler handler)
{
    // Only the handler now registered can be removed; one that has been replaced gets -1 and
    // leaves its successor in place.
    if (gIf.handler != handler)
        return -1;
    gIf.handler = nullptr;
    return 0;
}

int sceEENetDeviceSMAPReg(int, int)
{
    if (!gIf.controlUp || gIf.attached)
        return -1;
    // The state changes before the events, because a handler may bring the interface up from
    // inside ATTACH, and sceEENetCtlUpInterface refuses an adaptor that is not attached.
    gIf.attached = true;
    gIf.started = gIf.stopped = false;
    raise(kAdaptorInterface, SCE_EENETCTL_IEV_CONF);
    raise(kAdaptorInterface, SCE_EENETCTL_IEV_ATTACH);
    return 0;
}

int sceEENetDeviceSMAPUnreg()
{
    if (!gIf.attached)
        return -1;
    gIf.attached = gIf.started = false;
    gIf.stopped = false;
    raise(kAdaptorInterface, SCE_EENETCTL_IEV_DETACH);
    return 0;
}

int sceEENetCtlUpInterface(const char* ifname)
{
    // Only the attached adaptor with a usable configuration starts: its
    // address is what the other console sends to.
    if (!gIf.controlUp || !named(ifname, kAdaptorInterface) || !gIf.attached || !gIf.configured ||
        gIf.config.address == 0)
        return -1;
    // Set before the events: known() accepts "pppoe0" only while started is true, and a handler
    // may query that interface during its UP event.
    gIf.started = true;
    gIf.stopped = false;
    if (isPppoe()) {
        raise(kPppoeInterface, SCE_EENETCTL_IEV_UP);
        raise(kPppoeInterface, SCE_EENETCTL_IEV_ATTACH);
    }
    raise(kAdaptorInterface, SCE_EENETCTL_IEV_START);
    return 0;
}

int sceEENetCtlDownInterface(const char* ifname)
{
    if (!gIf.controlUp || !named(ifname, kAdaptorInterface) || !gIf.attached)
        return -1;
    // Taken before started is cleared below; read afterwards it would always be false and the
    // session would never get its DETACH.
    bool wasPppoe = isPppoe() && gIf.started;
    gIf.started = false;
    gIf.stopped = true;
    // Closed before the events, so a handler told of the stop finds the sockets already gone.
    netCloseAllSockets();
    if (wasPppoe)
        raise(kPppoeInterface, SCE_EENETCTL_IEV_DETACH);
    raise(kAdaptorInterface, SCE_EENETCTL_IEV_STOP);
    return 0;
}

// An attached adaptor that was never brought up reports CONNECTING, and DISCONNECTED needs an
// explicit down. "pppoe0" can only report CONNECTED, since known() rejects it while not started.
int sceEENetCtlGetState(const char* ifname, int* state)
{
    if (!state || !known(ifname))
        return -1;
    if (gIf.started || gIf.testAddress != 0)
        *state = SCE_EENETCTL_STATE_CONNECTED;
    else if (gIf.stopped)
        *state = SCE_EENETCTL_STATE_DISCONNECTED;
    else
        *state = SCE_EENETCTL_STATE_CONNECTING;
    return 0;
}

int sceEENetCtlGetErrorCode(const char* ifname, int, int* first, int* second)
{
    if (!known(ifname))
        return -1;
    // Either result pointer may be null. Only the session interface carries an error code; the
    // adaptor reports 0.
    if (first)
        *first = named(ifname, kPppoeInterface) ? gIf.pppoeError : 0;
    if (second)
        *second = 0;
    return 0;
}

int sceEENetGetIfinfo(const char* ifname, int code, void* out, int length)
{
    if (!known(ifname))
        return -1;
    switch (code) {
    case SCE_EENET_IFINFO_VENDOR: return putBytes(out, length, "SCE", 4);
    // 26 characters and the terminating NUL.
    case SCE_EENET_IFINFO_PRODUCT: return putBytes(out, length, "Ethernet (Network Adaptor)", 27);
    case SCE_EENET_IFINFO_LINKTYPE: {
        int type = named(ifname, kPppoeInterface) ? 4 : 2;
        return putBytes(out, length, &type, 4);
    }
    case SCE_EENET_IFINFO_HWADDR: {
        uint8_t address[6];
        netHostHardwareAddress(address);
        return putBytes(out, length, address, 6);
    }
    case SCE_EENET_IFINFO_MEDIA: {
        // This gives 0x223 with an active link and 0x221 without.
        uint16_t media = static_cast<uint16_t>(0x200 | 0x20 | 0x01 | (gIf.linkActive ? 0x02 : 0));
        return putBytes(out, length, &media, 2);
    }
    case SCE_EENET_IFINFO_MTU: {
        int mtu = named(ifname, kPppoeInterface) ? 1454 : 1500;
        return putBytes(out, length, &mtu, 4);
    }
    case SCE_EENET_IFINFO_ADDRESS: {
        // With no address the query fails instead of reporting 0, so a caller can't take 0 for a
        // real address.
        uint32_t address = netHostInterfaceAddress();
        if (address == 0)
            return -1;
        return putBytes(out, length, &address, 4);
    }
    case SCE_EENET_IFINFO_FLAGS: {
        // This gives 0x8043 while the interface has an address and 0x8002 while it has none.
        int flags = (netHostInterfaceAddress() != 0 ? 0x1 | 0x40 : 0) | 0x2 | 0x8000;
        return putBytes(out, length, &flags, 4);
    }
    default: return -1;
    }
}

int sceEENetGetIfstat(const char* ifname, int code, void* out, int length)
{
    if (!known(ifname))
        return -1;
    if (code == 2) {
        int32_t stat[3] = {gIf.started ? 1 : 0, 0, 0};
        return putBytes(out, length, stat, sizeof stat);
    }
    if (code == 3) {
        // The layout is a 4-byte phase, the 4-byte error at offset 4 and 128 bytes of message at
        // offset 8, 136 in all. The message buffer in gIf has the same 128 bytes, so the text is
        // not cut here.
        uint8_t stat[136] = {};
        int32_t phase = gIf.started ? 1 : 0;
        std::memcpy(stat, &phase, 4);
        std::memcpy(stat + 4, &gIf.pppoeError, 4);
        std::snprintf(reinterpret_cast<char*>(stat + 8), 128, "%s", gIf.pppoeMessage);
        return putBytes(out, length, stat, sizeof stat);
    }
    return -1;
}

// Names go into slots of 16 bytes, at most count of them, but the result is the number present.
// With both interfaces there and count 1, one name is written and 2 returned; a null names only
// counts.
int sceEENetGetIfnames(char* names, int count)
{
    const char* present[2];
    int n = 0;
    if (known(kAdaptorInterface))
        present[n++] = kAdaptorInterface;
    if (known(kPppoeInterface))
        present[n++] = kPppoeInterface;
    for (int i = 0; names && i < n && i < count; ++i)
        std::snprintf(names + 16 * i, 16, "%s", present[i]);
    return n;
}

void netHostReset()
{
    netCloseAllSockets();
    // The hardware address survives the reset, so the console keeps one identity for the whole run
    // even when the address was random and could not be kept on disk.
    bool hwaddrKnown = gIf.hwaddrKnown;
    uint8_t hwaddr[6];
    std::memcpy(hwaddr, gIf.hwaddr, 6);
    gIf = Interface{};
    gIf.hwaddrKnown = hwaddrKnown;
    std::memcpy(gIf.hwaddr, hwaddr, 6);
}

void netHostStartInterfaceForTests(const char* dotted)
{
    // A null text or one that does not parse gives 0, which takes the test interface down.
    gIf.testAddress = dotted ? sceEENetInetAddr(dotted) : 0;
    if (gIf.testAddress == 0xFFFFFFFFu)
        gIf.testAddress = 0;
}

void netHostRaiseEvent(const char* ifname, int event, int arg) { raise(ifname, event, arg); }

void netHostSetLinkActive(bool active) { gIf.linkActive = active; }

void netHostSetPppoeError(int error, const char* message)
{
    gIf.pppoeError = error;
    // A longer message is cut to 127 characters and stays terminated; null clears it.
    std::snprintf(gIf.pppoeMessage, sizeof gIf.pppoeMessage, "%s", message ? message : "");
}
