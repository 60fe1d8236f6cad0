/*
 * Finds the network configurations stored on a PS2 and reads their settings, using IOP modules
 * that it loads for the purpose. The module location, the database path and the stack's memory
 * pool are static, so they can be set before an instance exists, and the pool has to be, because
 * the constructor copies it. An enumeration builds the module base path, brings in the memory card
 * modules if the database is on a card, then the configuration modules, copies matching entries to
 * the caller and unloads the configuration modules. Module ids are static too, so load and unload
 * calls share them.
 */
#include "psx2/netlibs/netmanager/netruntime/inc/Ps2Platform.h"

#include <cstdio>
#include <cstring>

#include "bWare/inc/bPlatformFile.h"
#include "host/iop/iop.h"
#include "host/iop/mc/libmc.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetConfig.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntimeResults.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Ps2EENetStack.h"

const char g_szValidHardwareConfigs[] = "SCE/Ethernet (Network Adaptor)";

cPs2Platform* cPs2Platform::m_pInstance = nullptr;
void* cPs2Platform::m_pStackMemoryPool = nullptr;
unsigned int cPs2Platform::m_uiStackMemoryPoolSize = 0;
char cPs2Platform::m_szRelModulePath[32] = "";
char cPs2Platform::m_szNetDBPath[48] = "";
// One list serves the whole class, and each enumeration that gets as far as reading the database
// fills it again.
ezNetCnfCombinationList cPs2Platform::m_combinationList = {};
// In these ids -1 means no module is held; zero and above are valid.
int cPs2Platform::m_netCnfModuleID = -1;
int cPs2Platform::m_ezNetCnfModuleID = -1;
int cPs2Platform::m_sio2manModuleID = -1;
int cPs2Platform::m_mcmanModuleID = -1;
int cPs2Platform::m_mcservModuleID = -1;

namespace {

// The configuration library's icon files: on the disc, or on the
// development host without one.
const char kDiscIconArguments[] = "icon=cdrom0:\\CNF\\SYS_NET.ICO;1\0iconsys=cdrom0:\\CNF\\ICON.SYS;1";
// The two arguments are separated by a null character, so the length handed to the loader must
// come from sizeof: 28 + 28 = 56 bytes with both terminators, where strlen would stop at 27.
const char kHostIconArguments[] = "icon=host0:/cnf/SYS_NET.ICO\0iconsys=host0:/cnf/icon.sys";
static_assert(sizeof kDiscIconArguments == 62);
static_assert(sizeof kHostIconArguments == 56);

}  // namespace

cPs2Platform::cPs2Platform()
{
    m_pInstance = this;
    cPs2EENetStack* stack = new cPs2EENetStack();
    if (stack) {
        stack->m_pMemoryPool = m_pStackMemoryPool;
        stack->m_uiMemoryPoolSize = m_uiStackMemoryPoolSize;
    }
    m_pStack = stack;
    std::snprintf(m_nameString, sizeof m_nameString, "%s", "Ps2 NetRuntime");
    std::snprintf(m_versionString, sizeof m_versionString, "%01d.%01d.%01d.%01d", 0, 0, 0, 13);
    m_bInitialized = m_pStack != nullptr;
}

cPs2Platform::~cPs2Platform()
{
    delete m_pStack;
    m_pStack = nullptr;
    // A newer instance may have taken the pointer over in its constructor, and destroying the
    // older one must not clear it.
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void cPs2Platform::SetStackMemoryPool(void* pool, unsigned int size)
{
    m_pStackMemoryPool = pool;
    m_uiStackMemoryPoolSize = size;
}

void cPs2Platform::SetRelModulePath(const char* path)
{
    // A null path becomes an empty one, and a path over 31 characters is cut.
    std::snprintf(m_szRelModulePath, sizeof m_szRelModulePath, "%s", path ? path : "");
}

void cPs2Platform::SetNetDBPath(const char* path)
{
    std::snprintf(m_szNetDBPath, sizeof m_szNetDBPath, "%s", path ? path : "");
}

void cPs2Platform::ModuleBase(char* out, unsigned int capacity)
{
    size_t base = strnlen(m_szBasePath, sizeof m_szBasePath);
    size_t rel = strnlen(m_szRelModulePath, sizeof m_szRelModulePath);
    if (capacity == 0)
        return;
    // The extra 1 is the terminator: with a capacity of 256 and a relative path of 31, a base of
    // up to 224 characters fits. A longer pair yields an empty string instead of a truncated path.
    if (base + rel + 1 > capacity) {
        out[0] = '\0';
        return;
    }
    std::memcpy(out, m_szBasePath, base);
    std::memcpy(out + base, m_szRelModulePath, rel);
    out[base + rel] = '\0';
}

// Returns 1 for a disc path and 0 otherwise; out must hold 256 bytes. On disc, "cdrom0:\CNF" and
// "netcnf.irx" give "cdrom0:\CNF\NETCNF.IRX;1": upper-casing starts at the colon, so the device
// name stays lower case.
int cPs2Platform::MakeModulePath(const char* base, const char* file, char* out)
{
    const size_t room = 256;
    if (!base || !file || !out)
        return 0;
    size_t baseLength = std::strlen(base);
    char last = baseLength ? base[baseLength - 1] : '\0';
    if (std::strncmp(base, "cdrom", 5) == 0) {
        std::snprintf(out, room, "%s%s%s;1", base, last == '\\' ? "" : "\\", file);
        // The disc's names are upper case.
        if (char* colon = std::strchr(out, ':'))
            for (char* c = colon; *c; ++c)
                if (*c >= 'a' && *c <= 'z')
                    *c = static_cast<char>(*c - 'a' + 'A');
        return 1;
    }
    const char* separator = "";
    // A base ending in a separator or a bare device colon needs nothing added; otherwise the
    // separator follows the style the base already uses.
    if (last != '\\' && last != '/' && last != ':')
        separator = std::strchr(base, '\\') ? "\\" : "/";
    std::snprintf(out, room, "%s%s%s", base, separator, file);
    return 0;
}

// Resets the caller's id to -1, so a repeated call does nothing.
void cPs2Platform::StopAndUnloadModule(int& id)
{
    if (id < 0)
        return;
    int result = 0;
    sceSifStopModule(id, 0, nullptr, &result);
    sceSifUnloadModule(id);
    id = -1;
}

// A resident module's id is returned as it is, and args then go unused. failureFormat needs
// exactly one %s, which receives the path.
int cPs2Platform::LoadModuleIfAbsent(const char* name, const char* base, const char* file, int argLength,
                                     const char* args, const char* failureFormat)
{
    int id = sceSifSearchModuleByName(name);
    if (id >= 0)
        return id;
    char path[256];
    MakeModulePath(base, file, path);
    id = sceSifLoadModule(path, argLength, args);
    if (id < 0)
        std::printf(failureFormat, path);
    return id;
}

int cPs2Platform::LoadStartupMemoryCardModules(const char* base)
{
    const char* failed = "%s cannot be loaded.\n";
    m_sio2manModuleID = LoadModuleIfAbsent("sio2man", base, "sio2man.irx", 0, nullptr, failed);
    if (m_sio2manModuleID < 0)
        return 0;
    // With mcman already resident, start-up ends here in success, without looking for mcserv or
    // calling sceMcInit.
    if (sceSifSearchModuleByName("mcman") >= 0)
        return 1;
    m_mcmanModuleID = LoadModuleIfAbsent("mcman", base, "mcman.irx", 0, nullptr, failed);
    if (m_mcmanModuleID < 0)
        return 0;
    m_mcservModuleID = LoadModuleIfAbsent("mcserv", base, "mcserv.irx", 0, nullptr, failed);
    if (m_mcservModuleID < 0)
        return 0;
    int result = sceMcInit();
    if (result < 0) {
        std::printf("ERROR: sceMcInit ret %d\n", result);
        return 0;
    }
    return 1;
}

const char* cPs2Platform::IconArguments(int* length)
{
    bool disc = bIsThereACDInTheDrive() != 0;
    *length = disc ? sizeof kDiscIconArguments : sizeof kHostIconArguments;
    return disc ? kDiscIconArguments : kHostIconArguments;
}

int cPs2Platform::LoadStartupConfigModules(const char* base)
{
    const char* failed = "%s cannot be loaded.\n";
    int length = 0;
    const char* icons = IconArguments(&length);
    m_netCnfModuleID = LoadModuleIfAbsent("netcnf", base, "netcnf.irx", length, icons, failed);
    if (m_netCnfModuleID < 0)
        return 0;
    m_ezNetCnfModuleID = LoadModuleIfAbsent("eznetcnf", base, "eznetcnf.irx", 0, nullptr, failed);
    if (m_ezNetCnfModuleID < 0 || ezNetCnfInit() < 0) {
        UnloadShutdownConfigModules();
        return 0;
    }
    return 1;
}

int cPs2Platform::UnloadShutdownConfigModules()
{
    // Both ids are -1 after an unload, so calling this again is harmless.
    if (m_ezNetCnfModuleID >= 0) {
        StopAndUnloadModule(m_ezNetCnfModuleID);
        ezNetCnfExit();
        StopAndUnloadModule(m_netCnfModuleID);
    }
    return 1;
}

int cPs2Platform::EnumerateNetConfigurations(unsigned int max, cNetConfig* configs, unsigned int* count)
{
    if (!count)
        return NETRUNTIME_NULL_ARGUMENT;
    *count = 0;
    // Without an array the database is still read, but nothing is copied and the count stays 0.
    if (!configs)
        max = 0;
    char base[256];
    ModuleBase(base, sizeof base);
    if (std::strncmp(m_szNetDBPath, "mc", 2) == 0 && !LoadStartupMemoryCardModules(base))
        return 0;
    if (!LoadStartupConfigModules(base))
        return 0;
    int listed = ezNetCnfGetCombinationList(m_szNetDBPath, 1, &m_combinationList);
    if (listed <= 0) {
        int result = 0;
        if (listed == EZNETCNF_MAGIC_ERROR) {
            std::printf("sceNETCNFIF_MAGIC_ERROR at %s\n", m_szNetDBPath);
            result = NETRUNTIME_NETCONFIG_DAMAGED;
        } else if (listed == 0) {
            std::printf("No network configurations at %s\n", m_szNetDBPath);
            result = NETRUNTIME_NO_NETCONFIG;
        } else {
            std::printf("Other error %d at %s\n", listed, m_szNetDBPath);
        }
        UnloadShutdownConfigModules();
        return result;
    }
    for (int i = 0; i < m_combinationList.listLength && i < EZNETCNF_MAX_COMBINATIONS && *count < max; ++i) {
        int number = m_combinationList.netdbOrder[i];
        // A zero number ends the order list early.
        if (number == 0)
            break;
        const ezNetCnfCombination* c = ezNetCnfGetCombination(&m_combinationList, number);
        // Skipped entries do not advance the count, so the output has no gaps: for the order 3, 1,
        // 0 with 3 on other hardware, number 1 lands in configs[0] and the count is 1.
        if (!c || c->status < 0 || std::strcmp(c->devName, g_szValidHardwareConfigs) != 0)
            continue;
        cNetConfig& out = configs[*count];
        // The default is matched by combination number, not by position in the list.
        out.m_bDefault = static_cast<unsigned int>(number) == m_combinationList.defaultNumber;
        if (c->combinationName[0])
            out.SetCombinationName(c->combinationName);
        if (c->devName[0])
            out.SetHardwareName(c->devName);
        if (c->ifcName[0])
            out.SetISPName(c->ifcName);
        ++*count;
    }
    UnloadShutdownConfigModules();
    return 1;
}

// Only the configuration modules are loaded here, so a path on a memory card relies on the card
// modules being resident already.
int cPs2Platform::GetConfigProperties(const char* netDBPath, const char* configName, sceNetcnfifData* out)
{
    char base[256];
    ModuleBase(base, sizeof base);
    if (!LoadStartupConfigModules(base))
        return 0;
    // A failed read leaves the modules loaded, as the console's start-up did.
    if (ezNetCnfGetProperties(netDBPath, configName, out) < 0)
        return 0;
    UnloadShutdownConfigModules();
    return 1;
}
