/*
 * Keeps the platform's state in static members and passes start-up, repeated work and shut-down on
 * to the stack in m_pStack. Initialize has to come first, since BeginStartup refuses to run in
 * another state than kStateInitialized. BeginStartup and BeginShutdown set a passing state, which
 * later calls of DoWork settle by looking at the stack's own state.
 */
#include "psx2/netlibs/netmanager/netruntime/inc/Platform.h"

#include <cstdio>
#include <cstring>

#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRand.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntimeResults.h"
#include "psx2/netlibs/netmanager/netruntime/inc/PlatformTime.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Ps2EENetStack.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Ps2Platform.h"

cPlatform* cPlatform::m_pPlatform = nullptr;
unsigned char cPlatform::m_bInitialized = 0;
unsigned int cPlatform::m_uiState = cPlatform::kStateNone;
int cPlatform::m_lastError = 1;
cStack* cPlatform::m_pStack = nullptr;
cIfInfo* cPlatform::m_pIfInfo = nullptr;
cNetRand* cPlatform::m_pNetRand = nullptr;
unsigned int cPlatform::m_localAddr = 0;
char cPlatform::m_nameString[256] = "";
char cPlatform::m_versionString[256] = "";
char cPlatform::m_szBasePath[256] = "";
char cPlatform::m_szUserConfigName[256] = "";

namespace {
cTime* g_pPlatformTime = nullptr;
}

// Clears m_pPlatform along with the objects it frees, so that Initialize can run again.
cPlatform::~cPlatform()
{
    delete m_pIfInfo;
    m_pIfInfo = nullptr;
    delete m_pNetRand;
    m_pNetRand = nullptr;
    m_pPlatform = nullptr;
}

void cPlatform::SetMemory(void* pool, unsigned int size) { cPs2Platform::SetStackMemoryPool(pool, size); }

// A longer path is cut to 255 characters, and null is stored as the empty string.
void cPlatform::SetBasePath(const char* path) { std::snprintf(m_szBasePath, sizeof m_szBasePath, "%s", path ? path : ""); }

void cPlatform::SetUserConfigName(const char* name)
{
    std::snprintf(m_szUserConfigName, sizeof m_szUserConfigName, "%s", name ? name : "");
}

void cPlatform::SetRelModulePath(const char* path) { cPs2Platform::SetRelModulePath(path); }
void cPlatform::SetNetDBPath(const char* path) { cPs2Platform::SetNetDBPath(path); }
const char* cPlatform::GetNetDBPath() { return cPs2Platform::m_szNetDBPath; }

int cPlatform::Initialize()
{
    if (m_pPlatform)
        return NETRUNTIME_PLATFORM_EXISTS;
    m_pPlatform = new cPs2Platform();
    m_pIfInfo = new cPs2IfInfo();
    m_pNetRand = new cPs2NetRand();
    if (!g_pPlatformTime)
        g_pPlatformTime = new cTime();
    m_uiState = kStateInitialized;
    return 1;
}

int cPlatform::BeginStartup()
{
    if (m_uiState != kStateInitialized || !m_pStack)
        return 0;
    // A result other than 1 leaves the state at kStateInitialized, so the start can be tried
    // again.
    m_lastError = m_pStack->BeginStartup();
    if (m_lastError == 1)
        m_uiState = kStateStarting;
    return m_lastError;
}

int cPlatform::BeginShutdown()
{
    if (!m_pStack)
        return 0;
    // A stack may be down again before this returns, as cPs2EENetStack is; the next DoWork then
    // finds its state at 1 and ends kStateStopping.
    m_lastError = m_pStack->BeginShutdown();
    if (m_lastError == 1)
        m_uiState = kStateStopping;
    return m_lastError;
}

int cPlatform::DoWork()
{
    if (!m_pStack)
        return 1;
    m_pStack->DoWork();
    // Stack state 3 means up. A stack back at 1 during a start has failed, so its error is taken
    // over before the state returns to kStateInitialized.
    if (m_uiState == kStateStarting) {
        if (m_pStack->m_uiState == 3) {
            m_uiState = kStateStarted;
        } else if (m_pStack->m_uiState == 1) {
            m_uiState = kStateInitialized;
            m_lastError = m_pStack->m_lastError;
        }
    } else if (m_uiState == kStateStopping && m_pStack->m_uiState == 1) {
        m_uiState = kStateInitialized;
    }
    return 1;
}

int cPlatform::IsIfDeviceLinkConnected() { return m_pStack ? m_pStack->IsIfDeviceLinkConnected() : 0; }
const char* cPlatform::GetIfDeviceName() { return m_pStack ? m_pStack->GetIfDeviceName() : nullptr; }
const char* cPlatform::GetStatusString() { return m_pStack ? m_pStack->GetStatusString() : nullptr; }

const char* cPlatform::GetLocalAddressString()
{
    if (m_localAddr == 0)
        return nullptr;
    sceEENetInAddr address{m_localAddr};
    // Fifteen characters hold the longest dotted address, the last is the terminator. The next
    // call overwrites the text, so a caller that keeps it must copy it.
    static char text[16];
    std::snprintf(text, sizeof text, "%s", sceEENetInetNtoa(address));
    return text;
}

int cPlatform::EnumerateNetConfigurations(unsigned int max, cNetConfig* configs, unsigned int* count)
{
    if (count)
        *count = 0;
    return cPs2Platform::EnumerateNetConfigurations(max, configs, count);
}

void cPlatform::Destroy()
{
    // ~cPlatform frees m_pIfInfo and m_pNetRand; the clock is not its concern and is deleted here.
    delete m_pPlatform;
    m_pPlatform = nullptr;
    delete g_pPlatformTime;
    g_pPlatformTime = nullptr;
    m_uiState = kStateNone;
    m_lastError = 1;
    m_localAddr = 0;
    m_bInitialized = 0;
}
