/*
 * Brings the console's network interface up and down through the EENet libraries, IOP modules and
 * an RPC service for the configuration. BeginStartup loads and opens these; repeated calls of
 * DoWork then step m_libEENetState forward until GetStatus finds an address. Library events reach
 * Ps2LibEENetEventHandler, which sets bits in m_eventFlag and signals the semaphore that DoWork
 * and WaitForFlag poll. BeginShutdown runs to its end within one call. In m_uiState, 1 is down, 2
 * starting, 3 up and 4 stopping.
 */
#include "psx2/netlibs/netmanager/netruntime/inc/Ps2EENetStack.h"

#include <cstdio>
#include <cstring>

#include "host/ee/eeKernel.h"
#include "host/iop/iop.h"
#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRand.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Ps2Platform.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"

// Lets the library's plain callback function find the stack object; null makes it drop the event.
cPs2EENetStack* s_pStackDevice = nullptr;
int netcnf_mid = -1, ent_devm_mid = -1, eenetctl_mid = -1, ent_cnf_mid = -1, dev9_mid = -1, ent_smap_mid = -1;
int ent_eth_mid = -1, ent_ppp_mid = -1;

namespace {

constexpr unsigned int kConfigServerId = 0x0A31108E;
constexpr int kPppoeServerError = -302;

sceSifClientData cd;
// Aligned to the EE's 64-byte cache line, since SIF RPC moves data by DMA. It serves for sending
// and receiving, so it must not be touched until sceSifCheckStatRpc says the last call is over.
alignas(64) unsigned char rpc_buffer[512];

// Indexed by the number from sceEENetCtlGetState, so the order is fixed.
const char* const kStateNames[7] = {"DETACHED",  "CONNECTING",   "RETRYING",  "CONNECTED",
                                    "DISCONNECTING", "DISCONNECTED", "DETACHING"};
const char* const kLinkNames[5] = {"Unknown", "Local Loopback", "Ethernet", "PPP", "PPPoE"};

void NetRuntimePs2LibEENetEventHandler(const char* ifname, int, int event, int arg)
{
    if (s_pStackDevice)
        s_pStackDevice->Ps2LibEENetEventHandler(ifname, event, arg);
}

bool startsWith(const char* text, const char* prefix)
{
    return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The field must have 16 bytes: 15 characters and the terminator. Null becomes the empty string.
void copyName(char* field, const char* text) { std::snprintf(field, 16, "%s", text ? text : ""); }

void trimTrailingSpace(char* text)
{
    size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\r' || text[n - 1] == '\n'))
        text[--n] = '\0';
}

}  // namespace

cPs2EENetStack::cPs2EENetStack()
    : m_libEENetState(NETRUNTIME_PS2_EENET_STATE_NULL), m_szStatusString(), m_configProperties(), m_eventFlag(0),
      m_bRunning(0), m_eeNetCtlSema(-1), m_szLibEENetIfName(), m_ezStatus(), m_ifstat(), m_powerOffSema(-1),
      m_powerOffTid(-1)
{
    m_uiState = 1;
    m_lastError = 1;
    s_pStackDevice = this;
    GOAGetUniqueID = PlatformUniqueID;
    // This console has no power button of its own to watch: the host ends
    // the program, and with it the network, so no power-off thread is made.
}

cPs2EENetStack::~cPs2EENetStack()
{
    // Both globals are put back only if they still point to this stack's entries, so a later owner
    // is left alone.
    if (s_pStackDevice == this)
        s_pStackDevice = nullptr;
    if (GOAGetUniqueID == PlatformUniqueID)
        GOAGetUniqueID = GOAGetUniqueID_Internal;
}

// Points into m_ezStatus, whose message is cleared and written anew by each GetStatus, and so by
// each DoWork. A caller that wants to keep the text must copy it.
const char* cPs2EENetStack::GetStatusString() { return m_ezStatus.message; }
const char* cPs2EENetStack::GetIfDeviceName() { return m_ezStatus.ifname; }
const char* cPs2EENetStack::GetIfDeviceVendorName() { return m_configProperties.vendor; }
const char* cPs2EENetStack::GetIfDeviceProductName() { return m_configProperties.product; }

int cPs2EENetStack::IsIfDeviceLinkConnected()
{
    uint16_t media = 0;
    if (sceEENetGetIfinfo(m_ezStatus.ifname, SCE_EENET_IFINFO_MEDIA, &media, sizeof media) < 0)
        return 0;
    // Both low bits are needed: a value ending in 3 is a live link, one ending in 1 has no
    // carrier.
    return (media & 0x3) == 0x3 ? 1 : 0;
}

int cPs2EENetStack::GetIfDeviceState()
{
    int state = 0;
    // A failed query gives 0, which is also the number of the state DETACHED.
    if (sceEENetCtlGetState(m_ezStatus.ifname, &state) < 0)
        return 0;
    return state;
}

const unsigned char* cPs2EENetStack::GetIfDeviceHardwareAddress()
{
    static unsigned char address[6];
    if (sceEENetGetIfinfo(m_ezStatus.ifname, SCE_EENET_IFINFO_HWADDR, address, sizeof address) < 0)
        return nullptr;
    return address;
}

// Writes six bytes as twelve hex digits and adds four zeros, which with the terminator fills the
// 17 characters. Bytes 1 to 6 give "0102030405060000". The text is static and is rewritten by the
// next call.
const char* cPs2EENetStack::PlatformUniqueID()
{
    static char id[17];
    static unsigned char fallback[6];
    static bool haveFallback = false;
    const unsigned char* address = nullptr;
    unsigned char read[6];
    const char* ifname = cPlatform::GetIfDeviceName();
    // A result other than 6 is not a whole hardware address, so it is treated as none.
    if (ifname && sceEENetGetIfinfo(ifname, SCE_EENET_IFINFO_HWADDR, read, sizeof read) == 6)
        address = read;
    if (!address) {
        // A fixed placeholder would give every console one identity: this
        // run gets random bytes of its own instead.
        if (!haveFallback) {
            // The second draw starts at offset 4, and the first six bytes are kept. They are
            // static, so the id stays the same for as long as the hardware address cannot be read.
            unsigned char bytes[8] = {};
            cPs2NetRand random;
            random.GetRandData(bytes);
            random.GetRandData(bytes + 4);
            std::memcpy(fallback, bytes, 6);
            haveFallback = true;
        }
        address = fallback;
    }
    std::snprintf(id, sizeof id, "%02X%02X%02X%02X%02X%02X0000", address[0], address[1], address[2], address[3],
                  address[4], address[5]);
    return id;
}

// PollSema does not block: it takes a waiting signal or fails at once. A negative id means there
// is no semaphore.
bool cPs2EENetStack::TakeControlSema() { return m_eeNetCtlSema >= 0 && PollSema(m_eeNetCtlSema) >= 0; }

// The library raises an interface's events before the call that caused them
// returns; an event that has not come by the time the semaphore runs dry
// will not come, and waiting longer would hold the frame for ever.
void cPs2EENetStack::WaitForFlag(int bit)
{
    // The bit is tested before a signal is taken, so an event that has already come needs no
    // signal. A signal left by another event costs one more turn.
    while (!(m_eventFlag & bit)) {
        if (!TakeControlSema())
            return;
    }
}

int cPs2EENetStack::BeginStartup()
{
    if (m_uiState != 1)
        return 0;
    // Made before the event handler is registered, as the handler signals only when there is a
    // semaphore.
    m_eeNetCtlSema = CreateSema(0, 1);
    sceSifInitRpc(0);
    int config = cPs2Platform::GetConfigProperties(cPs2Platform::m_szNetDBPath, cPlatform::m_szUserConfigName,
                                                   &m_configProperties);
    // The lookup's own result is passed back, and cPlatform::BeginStartup keeps it as its last
    // error.
    if (config != 1) {
        DeleteSema(m_eeNetCtlSema);
        m_eeNetCtlSema = -1;
        return config;
    }
    // Must come before LoadModules, which may write the interface name into this structure.
    std::memset(&m_ezStatus, 0, sizeof m_ezStatus);
    if (!LoadModules(&m_configProperties)) {
        DeleteSema(m_eeNetCtlSema);
        m_eeNetCtlSema = -1;
        return 0;
    }
    // Each later step runs only if those before it worked, and one failure leads to the common
    // clean-up below.
    bool ok = sceEENetInit(m_pMemoryPool, static_cast<int>(m_uiMemoryPoolSize), 32, 8192, 48) >= 0;
    ok = ok && sceEENetCtlInit(8192, 48, 8192, 48, 8192, 48, 0, 1) >= 0;
    ok = ok && sceEENetCtlRegisterEventHandler(NetRuntimePs2LibEENetEventHandler) >= 0;
    if (ok) {
        int bound = sceSifBindRpc(&cd, kConfigServerId, 0);
        if (bound < 0) {
            std::printf("cPs2EENetStack::BeginNetConfigInit ERROR sceSifBindRpc failed (%d)\n", bound);
            ok = false;
        }
    }
    if (!ok) {
        UnloadIOPModules();
        DeleteSema(m_eeNetCtlSema);
        m_eeNetCtlSema = -1;
        sceEENetCtlTerm();
        sceEENetTerm();
        return 0;
    }
    // These two values together make the next DoWork begin with the first start-up step.
    m_libEENetState = NETRUNTIME_PS2_EENET_STATE_DEVICE_CONFIG_INIT;
    m_uiState = 2;
    return 1;
}

int cPs2EENetStack::LoadModules(sceNetcnfifData* config)
{
    char base[256];
    cPs2Platform::ModuleBase(base, sizeof base);
    const char* failed = "cPs2EENetStack::LoadModules %s cannot be loaded.\n";
    int iconLength = 0;
    const char* icons = cPs2Platform::IconArguments(&iconLength);
    netcnf_mid = cPs2Platform::LoadModuleIfAbsent("NET_configuration", base, "NETCNF.IRX", iconLength, icons, failed);
    if (netcnf_mid < 0)
        return 0;
    struct Step {
        const char* name;
        const char* file;
        int* id;
    };
    const Step steps[] = {{"ent_devm", "ENT_DEVM.IRX", &ent_devm_mid},
                          {"eenetctl", "EENETCTL.IRX", &eenetctl_mid},
                          {"ent_cnf", "ENT_CNF.IRX", &ent_cnf_mid}};
    for (const Step& step : steps) {
        *step.id = cPs2Platform::LoadModuleIfAbsent(step.name, base, step.file, 0, nullptr, failed);
        // The ids are in the globals by now, and that is where UnloadIOPModules looks for them.
        if (*step.id < 0) {
            UnloadIOPModules();
            return 0;
        }
    }
    if (config->dev_type == 3) {
        dev9_mid = cPs2Platform::LoadModuleIfAbsent("dev9", base, "DEV9.IRX", 0, nullptr, failed);
        if (dev9_mid < 0) {
            UnloadIOPModules();
            return 0;
        }
        // Set before the device attaches, because the attach event counts only if its name equals
        // this one. For other device types the name stays empty until a CONF event brings it.
        copyName(m_ezStatus.ifname, "smap0");
        ent_smap_mid = cPs2Platform::LoadModuleIfAbsent("ent_smap", base, "ENT_SMAP.IRX", 0, nullptr, failed);
        if (ent_smap_mid < 0) {
            UnloadIOPModules();
            return 0;
        }
    }
    return 1;
}

void cPs2EENetStack::UnloadIOPModules()
{
    cPs2Platform::StopAndUnloadModule(ent_smap_mid);
    cPs2Platform::StopAndUnloadModule(eenetctl_mid);
    cPs2Platform::StopAndUnloadModule(ent_devm_mid);
    cPs2Platform::StopAndUnloadModule(netcnf_mid);
}

int cPs2EENetStack::UnregisterInterfaceDriver(sceNetcnfifData*)
{
    // Without the module there is nothing to unregister, which counts as success.
    if (sceSifSearchModuleByName("ent_smap") < 0)
        return 1;
    if (sceEENetDeviceSMAPUnreg() < 0) {
        std::printf("%s> Some interfaces did not detach\n", "ps2_eenet_stack");
        return 0;
    }
    return 1;
}

// The shut-down's own step reports the stack down without error; the
// failure is set after it, so that the runtime sees the start-up failed.
void cPs2EENetStack::FailStartup()
{
    BeginShutdown();
    // cPlatform::DoWork, on seeing state 1 during a start, copies this error as the reason.
    m_lastError = 0;
    m_uiState = 1;
}

int cPs2EENetStack::DoWork()
{
    // Runs before the step below, so a start that completes in this call has its address looked up
    // by a later GetStatus.
    GetStatus(nullptr);
    if (m_uiState == 2) {
        switch (m_libEENetState) {
        case NETRUNTIME_PS2_EENET_STATE_DEVICE_CONFIG_INIT:
            // While an RPC is in progress the state stays, and the next DoWork asks again.
            if (sceSifCheckStatRpc(&cd))
                break;
            if (m_configProperties.dev_type == 3) {
                // A failed registration also leaves the state alone, so it is tried again in the
                // next call.
                if (sceEENetDeviceSMAPReg(8192, 8192) >= 0)
                    m_libEENetState = NETRUNTIME_PS2_EENET_STATE_DEVICE_ATTACHING;
            } else if (m_configProperties.dev_type == 1 || m_configProperties.dev_type == 2) {
                m_libEENetState = NETRUNTIME_PS2_EENET_STATE_DEVICE_ATTACHING;
            }
            break;
        case NETRUNTIME_PS2_EENET_STATE_DEVICE_ATTACHING:
            // The signal is used up even if it belonged to another event; the attach event sets
            // its bit first and then brings its own signal.
            if (TakeControlSema() && (m_eventFlag & 1))
                m_libEENetState = NETRUNTIME_PS2_EENET_STATE_DEVICE_ATTACHED;
            break;
        case NETRUNTIME_PS2_EENET_STATE_DEVICE_ATTACHED: {
            // Path and name go out one behind the other, each with its terminator. A path of 30
            // characters and a name of 10 need 31 + 11 = 42 bytes, which are rounded up to 48. The
            // buffer's 512 is itself a multiple of 16, so rounding cannot pass its end.
            size_t path = std::strlen(cPs2Platform::m_szNetDBPath) + 1;
            size_t name = std::strlen(cPlatform::m_szUserConfigName) + 1;
            if (path + name > sizeof rpc_buffer) {
                FailStartup();
                break;
            }
            std::memcpy(rpc_buffer, cPs2Platform::m_szNetDBPath, path);
            std::memcpy(rpc_buffer + path, cPlatform::m_szUserConfigName, name);
            int length = static_cast<int>((path + name + 15) & ~static_cast<size_t>(15));
            // SIF_RPCM_NOWAIT returns before the call is done, which is why the next state starts
            // with sceSifCheckStatRpc. The 16-byte answer overwrites the start of the strings.
            int result = sceSifCallRpc(&cd, 1, SIF_RPCM_NOWAIT, rpc_buffer, length, rpc_buffer, 16, nullptr, nullptr);
            if (result < 0) {
                // The state is unchanged, so the next DoWork fills the buffer and calls again.
                std::printf("cPs2EENetStack::BeginNetConfigLoad ERROR RPC call failed (%d)\n", result);
                break;
            }
            m_libEENetState = NETRUNTIME_PS2_EENET_STATE_DEVICE_CONFIG_LOADING;
            break;
        }
        case NETRUNTIME_PS2_EENET_STATE_DEVICE_CONFIG_LOADING: {
            if (sceSifCheckStatRpc(&cd))
                break;
            // Sends no data and only takes an answer. It has to wait for the first call, as both
            // use cd and rpc_buffer.
            int result = sceSifCallRpc(&cd, 2, SIF_RPCM_NOWAIT, nullptr, 0, rpc_buffer, 16, nullptr, nullptr);
            if (result < 0) {
                std::printf("cPs2EENetStack::BeginNetConfigSet ERROR RPC call failed (%d)\n", result);
                break;
            }
            m_libEENetState = NETRUNTIME_PS2_EENET_STATE_DEVICE_CONFIG_SETTING;
            break;
        }
        case NETRUNTIME_PS2_EENET_STATE_DEVICE_CONFIG_SETTING:
            if (sceSifCheckStatRpc(&cd))
                break;
            // Unlike a failed RPC call, a refusal here ends the start-up.
            if (sceEENetCtlUpInterface(m_ezStatus.ifname) >= 0)
                m_libEENetState = NETRUNTIME_PS2_EENET_STATE_DEVICE_STARTUP_PENDING;
            else
                FailStartup();
            break;
        case NETRUNTIME_PS2_EENET_STATE_DEVICE_STARTUP_PENDING:
            // The start event sets bit 2. The step after it has no case here, because GetStatus
            // does the rest.
            if (TakeControlSema() && (m_eventFlag & 2))
                m_libEENetState = NETRUNTIME_PS2_EENET_STATE_DEVICE_STARTUP_COMPLETE;
            break;
        default: break;
        }
    } else if (m_uiState == 4) {
        // BeginShutdown sets each of these two states itself and calls DoWork once for each. The
        // detaching step is the one that reports the stack down.
        if (m_libEENetState == NETRUNTIME_PS2_EENET_STATE_DEVICE_DETACHING) {
            m_libEENetState = NETRUNTIME_PS2_EENET_STATE_DEVICE_DETACHED;
            m_lastError = 1;
            m_uiState = 1;
        } else if (m_libEENetState == NETRUNTIME_PS2_EENET_STATE_DEVICE_SHUTDOWN_PENDING) {
            m_libEENetState = NETRUNTIME_PS2_EENET_STATE_DEVICE_SHUTDOWN_COMPLETE;
        }
    }
    return 1;
}

int cPs2EENetStack::GetStatus(ezEENetCtlStatus* out)
{
    // State, phase, link and message are found anew each time, with -1 for an unknown link. Names,
    // type and error come from events and are kept.
    m_ezStatus.state = 0;
    m_ezStatus.phase = 0;
    m_ezStatus.link = -1;
    m_ezStatus.message[0] = '\0';
    int result = 0;
    // Type 0 means no event has told the interface's type yet, which is no error.
    if (m_ezStatus.iftype == 0) {
        result = 0;
    } else if (m_ezStatus.ifname[0] == '\0') {
        result = -8;
    } else {
        // A PPPoE session has an interface of its own in ifname2. State and address are asked of
        // it, the link of the adaptor below it.
        const char* session = m_ezStatus.ifname2[0] ? m_ezStatus.ifname2 : m_ezStatus.ifname;
        if (m_ezStatus.iftype == 2 || m_ezStatus.iftype == 4) {
            uint16_t media = 0;
            // Bit 0 says that bit 1 is valid: 3 gives link 1, 1 gives link 0, and 0 leaves it at
            // -1.
            if (sceEENetGetIfinfo(m_ezStatus.ifname, SCE_EENET_IFINFO_MEDIA, &media, sizeof media) >= 0 && (media & 1))
                m_ezStatus.link = (media >> 1) & 1;
        }
        if (m_ezStatus.iftype == 2) {
            if (sceEENetGetIfstat(m_ezStatus.ifname, 2, m_ifstat.bytes, 12) >= 0)
                std::memcpy(&m_ezStatus.phase, m_ifstat.bytes, 4);
        } else if (m_ezStatus.iftype == 4) {
            if (sceEENetGetIfstat(session, 3, m_ifstat.bytes, 136) >= 0) {
                std::memcpy(&m_ezStatus.phase, m_ifstat.bytes, 4);
                if (m_ezStatus.error == kPppoeServerError) {
                    // The server's own words, bounded by the statistics' size.
                    size_t room = sizeof m_ifstat.bytes - 8;
                    // The text may fill its space without a terminator, so the search is bounded.
                    // It starts at byte 8, and what is too long for the message is cut to leave
                    // room for the terminator.
                    size_t length = strnlen(reinterpret_cast<const char*>(m_ifstat.bytes + 8), room);
                    if (length >= sizeof m_ezStatus.message)
                        length = sizeof m_ezStatus.message - 1;
                    std::memcpy(m_ezStatus.message, m_ifstat.bytes + 8, length);
                    m_ezStatus.message[length] = '\0';
                }
            }
        }
        trimTrailingSpace(m_ezStatus.message);
        int state = 0;
        result = sceEENetCtlGetState(session, &state);
        if (result >= 0) {
            m_ezStatus.state = state;
            // This ends the start-up: the stack counts as up only once the interface has a full
            // four-byte address. The state is kept afterwards, so later calls refresh m_localAddr
            // too.
            if (m_libEENetState == NETRUNTIME_PS2_EENET_STATE_DEVICE_STARTUP_COMPLETE) {
                uint32_t address = 0;
                if (sceEENetGetIfinfo(session, SCE_EENET_IFINFO_ADDRESS, &address, sizeof address) == 4) {
                    cPlatform::m_localAddr = address;
                    m_lastError = 1;
                    m_uiState = 3;
                }
            }
            // A server's message takes precedence; otherwise state 3, for instance, gives
            // "CONNECTED". The range check protects the table of seven names.
            if (m_ezStatus.message[0] == '\0' && state >= 0 && state <= 6)
                std::snprintf(m_ezStatus.message, sizeof m_ezStatus.message, "%s", kStateNames[state]);
        }
    }
    if (out)
        std::memcpy(out, &m_ezStatus, sizeof *out);
    return result;
}

void cPs2EENetStack::Ps2LibEENetEventHandler(const char* ifname, int event, int arg)
{
    // The bits are 1 for attach, 2 for start, 4 for stop and 8 for detach. They add up until
    // BeginShutdown clears them.
    bool flagChanged = false;
    switch (event) {
    case SCE_EENETCTL_IEV_ATTACH:
        if (ifname && std::strcmp(ifname, m_ezStatus.ifname) == 0) {
            m_eventFlag |= 1;
            flagChanged = true;
        }
        if (startsWith(ifname, "pppoe"))
            m_ezStatus.iftype = 4;
        break;
    case SCE_EENETCTL_IEV_UP:
        if (startsWith(ifname, "pppoe"))
            copyName(m_ezStatus.ifname2, ifname);
        break;
    case SCE_EENETCTL_IEV_ERROR: {
        int first = 0, second = 0;
        // The first code counts unless it is 0. With 0 and -302 the error is -302, and GetStatus
        // then fetches the server's message.
        if (sceEENetCtlGetErrorCode(ifname, arg, &first, &second) >= 0)
            m_ezStatus.error = first != 0 ? first : second;
        break;
    }
    case SCE_EENETCTL_IEV_CONF:
        copyName(m_ezStatus.ifname, ifname);
        // "ppp0" gives 3 and "smap0" gives 2. A name with "pppoe" also begins with "ppp"; its type
        // 4 is set by the attach event.
        m_ezStatus.iftype = startsWith(ifname, "ppp") ? 3 : 2;
        break;
    case SCE_EENETCTL_IEV_START:
        m_eventFlag |= 2;
        flagChanged = true;
        break;
    case SCE_EENETCTL_IEV_STOP:
        m_eventFlag |= 4;
        flagChanged = true;
        break;
    case SCE_EENETCTL_IEV_DETACH:
        // The name is dropped only if it is this interface that went, but the detach bit is set
        // for whichever it was.
        if (ifname && std::strcmp(m_ezStatus.ifname, ifname) == 0)
            m_ezStatus.ifname[0] = '\0';
        if (ifname && std::strcmp(m_ezStatus.ifname2, ifname) == 0)
            m_ezStatus.ifname2[0] = '\0';
        m_eventFlag |= 8;
        flagChanged = true;
        break;
    default: break;
    }
    // Signalled after the bit is set, so whoever takes the signal finds the bit.
    if (flagChanged && m_eeNetCtlSema >= 0)
        SignalSema(m_eeNetCtlSema);
    GetStatus(nullptr);
}

int cPs2EENetStack::BeginShutdown()
{
    // Old events are forgotten before the interface goes down; otherwise a stop or detach bit from
    // earlier would end the waits below too soon.
    m_eventFlag = 0;
    m_uiState = 4;
    m_libEENetState = NETRUNTIME_PS2_EENET_STATE_DEVICE_SHUTDOWN_PENDING;
    // The adaptor's interface keeps its name while it detaches.
    char ifname[16];
    // A copy, because a detach event empties m_ezStatus.ifname.
    copyName(ifname, m_ezStatus.ifname[0] ? m_ezStatus.ifname : "smap0");
    // No stop event is waited for if the call was refused.
    if (sceEENetCtlDownInterface(ifname) >= 0)
        WaitForFlag(4);
    // Moves the pending shut-down to complete. The second DoWork, after the detach, sets m_uiState
    // to 1.
    DoWork();
    UnregisterInterfaceDriver(&m_configProperties);
    m_libEENetState = NETRUNTIME_PS2_EENET_STATE_DEVICE_DETACHING;
    WaitForFlag(8);
    DoWork();
    m_libEENetState = NETRUNTIME_PS2_EENET_STATE_DEVICE_CONFIG_INIT;
    // Comes after both waits, since they depend on the events this handler records.
    sceEENetCtlUnregisterEventHandler(NetRuntimePs2LibEENetEventHandler);
    // The control library is closed before the library it was opened on, the reverse of
    // BeginStartup.
    sceEENetCtlTerm();
    sceEENetTerm();
    if (sceSifSearchModuleByName("ent_smap") >= 0)
        cPs2Platform::StopAndUnloadModule(ent_smap_mid);
    cPs2Platform::StopAndUnloadModule(ent_cnf_mid);
    cPs2Platform::StopAndUnloadModule(eenetctl_mid);
    cPs2Platform::StopAndUnloadModule(ent_devm_mid);
    cPs2Platform::StopAndUnloadModule(netcnf_mid);
    // The handler is gone by now, so no event can signal a deleted semaphore.
    if (m_eeNetCtlSema >= 0)
        DeleteSema(m_eeNetCtlSema);
    m_eeNetCtlSema = -1;
    // Drops the old binding; the next BeginStartup binds cd anew.
    cd = sceSifClientData{};
    cPlatform::m_localAddr = 0;
    std::memset(&m_ezStatus, 0, sizeof m_ezStatus);
    m_uiState = 1;
    return 1;
}

void sceEENetShowIfinfo(const char* ifname)
{
    char text[64] = "";
    std::printf("\nInterface: %s\n", ifname);
    std::printf("Vendor: ");
    // The text is passed in both cases; printf ignores it when the format is "(N/A)", which takes
    // no argument.
    std::printf(sceEENetGetIfinfo(ifname, SCE_EENET_IFINFO_VENDOR, text, sizeof text) > 0 ? "%s\n" : "(N/A)\n", text);
    text[0] = '\0';
    std::printf("Product: ");
    std::printf(sceEENetGetIfinfo(ifname, SCE_EENET_IFINFO_PRODUCT, text, sizeof text) > 0 ? "%s\n" : "(N/A)\n", text);
    int type = -1;
    std::printf("Link encap: ");
    // The range check keeps the type within the five names.
    if (sceEENetGetIfinfo(ifname, SCE_EENET_IFINFO_LINKTYPE, &type, 4) == 4 && type >= 0 && type <= 4)
        std::printf("%s\n", kLinkNames[type]);
    else
        std::printf("(error) \n");
    uint16_t media = 0;
    if (sceEENetGetIfinfo(ifname, SCE_EENET_IFINFO_MEDIA, &media, 2) == 2) {
        std::printf("Media: ");
        // The speed, the duplex mode and the link each have their own bits: 0x223 prints
        // "100baseTX full-duplex (active)".
        if (media & 0x100)
            std::printf("10baseT ");
        else if (media & 0x200)
            std::printf("100baseTX ");
        if (media & 0x10)
            std::printf("half-duplex ");
        else if (media & 0x20)
            std::printf("full-duplex ");
        if (media & 1)
            std::printf((media & 2) ? "(active)" : "(no carrier)");
        std::printf("\n");
    }
    uint32_t address = 0;
    if (sceEENetGetIfinfo(ifname, SCE_EENET_IFINFO_ADDRESS, &address, 4) == 4) {
        std::printf("IP address: %s\n", sceEENetInetNtoa(sceEENetInAddr{address}));
        std::printf("Broadcast: %s\n", sceEENetInetNtoa(sceEENetInAddr{address | sceEENetHtonl(0xFFu)}));
        std::printf("Subnet Mask: %s\n", sceEENetInetNtoa(sceEENetInAddr{sceEENetHtonl(0xFFFFFF00u)}));
    }
    int flags = 0;
    std::printf("Flags: \t");
    if (sceEENetGetIfinfo(ifname, SCE_EENET_IFINFO_FLAGS, &flags, 4) == 4) {
        const struct {
            int bit;
            const char* name;
        } names[] = {{1, "UP "},        {2, "BROADCAST "}, {8, "LOOPBACK "},  {0x10, "POINTOPOINT "},
                     {0x40, "RUNNING "}, {0x100, "PROMISC "}, {0x200, "ALLMULTI "}, {0x8000, "MULTICAST "}};
        // Flags of 0x43 print "UP BROADCAST RUNNING".
        for (const auto& n : names)
            if (flags & n.bit)
                std::printf("%s", n.name);
    }
    std::printf("\n");
    int mtu = 0;
    if (sceEENetGetIfinfo(ifname, SCE_EENET_IFINFO_MTU, &mtu, 4) == 4)
        std::printf("MTU: %d\n", mtu);
    else
        std::printf("MTU: (error)\n");
    std::printf("RX packets: %lld errors:%lld dropped:%lld\n", 0LL, 0LL, 0LL);
    std::printf("TX packets: %lld errors:%lld\n", 0LL, 0LL);
    std::printf("Collisions: %lld noproto:%lld\n", 0LL, 0LL);
}

void cPs2IfInfo::ShowIfInfo()
{
    // A null buffer asks only for the number of interfaces.
    int count = sceEENetGetIfnames(nullptr, 0);
    if (count <= 0)
        return;
    char names[16 * 4];
    // The buffer holds four names of 16 bytes, so further interfaces are not shown. The third name
    // starts at byte 32.
    if (count > 4)
        count = 4;
    sceEENetGetIfnames(names, count);
    for (int i = 0; i < count; ++i) {
        std::printf("%s", "");
        sceEENetShowIfinfo(names + 16 * i);
        std::printf("\n");
    }
}
