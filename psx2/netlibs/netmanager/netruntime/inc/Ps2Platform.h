// The console's platform: it makes the network stack and reads the network
// configurations stored by the console's configuration program.
#pragma once

#include "host/net/netcnf.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Platform.h"

class cNetConfig;

extern const char g_szValidHardwareConfigs[];

class cPs2Platform : public cPlatform {
public:
    cPs2Platform();
    ~cPs2Platform() override;

    static void SetStackMemoryPool(void* pool, unsigned int size);
    static void SetRelModulePath(const char* path);
    static void SetNetDBPath(const char* path);
    // Base (device and folder) and file into `out` (256 bytes): 1 for a disc
    // path, 0 otherwise.
    static int MakeModulePath(const char* base, const char* file, char* out);
    static int EnumerateNetConfigurations(unsigned int max, cNetConfig* configs, unsigned int* count);
    static int GetConfigProperties(const char* netDBPath, const char* configName, sceNetcnfifData* out);
    static int LoadStartupMemoryCardModules(const char* base);
    static int LoadStartupConfigModules(const char* base);
    static int UnloadShutdownConfigModules();
    // The module folder: cPlatform::m_szBasePath followed by m_szRelModulePath.
    static void ModuleBase(char* out, unsigned int capacity);
    // The configuration module's icon arguments: the disc's with a disc in
    // the drive, else the development host's; their length with the NULs.
    static const char* IconArguments(int* length);
    // Stops and unloads a loaded module; the id goes back to -1.
    static void StopAndUnloadModule(int& id);
    // A module by name when it is not resident yet: its id, or negative.
    static int LoadModuleIfAbsent(const char* name, const char* base, const char* file, int argLength,
                                  const char* args, const char* failureFormat);

    static cPs2Platform* m_pInstance;
    static void* m_pStackMemoryPool;
    static unsigned int m_uiStackMemoryPoolSize;
    static char m_szRelModulePath[32];
    static char m_szNetDBPath[48];
    static ezNetCnfCombinationList m_combinationList;
    static int m_netCnfModuleID;
    static int m_ezNetCnfModuleID;
    static int m_sio2manModuleID;
    static int m_mcmanModuleID;
    static int m_mcservModuleID;
};
