// The platform facade over the console's network stack.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"

class cNetConfig;
// Only pointers to these two are used here. Code that deletes a cNetRand needs its full header, or
// the virtual destructor would not be run properly.
class cNetRand;

// The abstract network stack. States: 1 down, 2 starting, 3 up, 4 stopping.
class cStack : public cRootObject {
public:
    // Virtual, so that a concrete stack can be deleted through a cStack pointer such as
    // cPlatform::m_pStack.
    ~cStack() override = default;
    virtual const char* GetStatusString() = 0;
    virtual int IsIfDeviceLinkConnected() = 0;
    virtual int GetIfDeviceState() = 0;
    virtual const char* GetIfDeviceName() = 0;
    virtual const char* GetIfDeviceVendorName() = 0;
    virtual const char* GetIfDeviceProductName() = 0;
    // Raw bytes with no length returned; the caller has to know how many there are, and must not
    // treat them as text.
    virtual const unsigned char* GetIfDeviceHardwareAddress() = 0;
    virtual int Startup() = 0;
    virtual int BeginStartup() = 0;
    virtual int DoWork() = 0;
    virtual int Shutdown() = 0;
    virtual int BeginShutdown() = 0;

    // Starts at 1, down; unlike cPlatform's states, these have no 0.
    unsigned int m_uiState = 1;
    int m_lastError = 1;
    // A plain pointer that cStack's own defaulted destructor does not free.
    void* m_pMemoryPool = nullptr;
    unsigned int m_uiMemoryPoolSize = 0;
};

class cIfInfo : public cRootObject {
public:
    ~cIfInfo() override = default;
    virtual void ShowIfInfo() = 0;
};

class cPlatform : public cRootObject {
public:
    // Not the same scale as cStack's states: 1 means initialized here but down there, so compare
    // each m_uiState only with its own set.
    enum { kStateNone = 0, kStateInitialized = 1, kStateStarting = 2, kStateStarted = 3, kStateStopping = 4 };

    ~cPlatform() override;

    static void SetMemory(void* pool, unsigned int size);
    static void SetBasePath(const char* path);
    static void SetUserConfigName(const char* name);
    static void SetRelModulePath(const char* path);
    static void SetNetDBPath(const char* path);
    static const char* GetNetDBPath();
    static int Initialize();
    static int BeginStartup();
    static int BeginShutdown();
    static int DoWork();
    static int IsIfDeviceLinkConnected();
    static const char* GetIfDeviceName();
    static const char* GetStatusString();
    // Dotted text of m_localAddr; null while it is 0.
    static const char* GetLocalAddressString();
    // `configs` must point to constructed cNetConfig objects, not raw memory, since the class has
    // a virtual destructor.
    static int EnumerateNetConfigurations(unsigned int max, cNetConfig* configs, unsigned int* count);
    // Tests: the platform and everything Initialize made go.
    static void Destroy();

    // All the data here is static, so the program has a single platform state, and the functions
    // are called without an object.
    static cPlatform* m_pPlatform;
    static unsigned char m_bInitialized;
    static unsigned int m_uiState;
    static int m_lastError;
    static cStack* m_pStack;
    static cIfInfo* m_pIfInfo;
    static cNetRand* m_pNetRand;
    // 0 stands for no address, in which case GetLocalAddressString gives null and its result must
    // be checked before use.
    static unsigned int m_localAddr;
    // As C strings, these four buffers hold at most 255 characters and the terminator.
    static char m_nameString[256];
    static char m_versionString[256];
    static char m_szBasePath[256];
    static char m_szUserConfigName[256];
};
