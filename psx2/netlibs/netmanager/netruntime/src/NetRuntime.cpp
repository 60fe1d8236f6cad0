/*
 * Drives the whole network runtime through one state machine, advanced by a DoWork call per frame.
 * Initialize makes the layers and leaves the state idle; BeginStartup and BeginShutdown only ask
 * the platform to begin. DoWork then polls every layer and compares the platform's state with its
 * own to learn when the request has finished or failed. Destroy takes the layers down and returns
 * to the state from which Initialize works again.
 */
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntime.h"

#include <cstdio>

#include "psx2/netlibs/netmanager/netruntime/inc/EventQue.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Lobby.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Platform.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Protocol.h"
#include "psx2/netlibs/netmanager/netruntime/inc/ReliableUDP.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/netlibs/netmanager/netruntime/inc/StatsBackend.h"
#include "psx2/netlibs/netmanager/netruntime/inc/User.h"

unsigned int cNetRuntime::m_uiState = cNetRuntime::kStateNone;
int cNetRuntime::m_lastError = 1;
unsigned int cNetRuntime::m_uiTickCount = 0;
char cNetRuntime::m_szStatusString[32] = "";
bool cNetRuntime::m_bStartupRequested = false;
int cNetRuntime::m_asyncReqData = 0;
unsigned int cNetRuntime::m_uiAsyncReqDataTick = 0;

namespace {

// Keeps at most 31 characters, since snprintf cuts the text to the buffer and ends it with a NUL;
// a null status becomes an empty string.
void copyStatus()
{
    const char* status = cPlatform::GetStatusString();
    std::snprintf(cNetRuntime::m_szStatusString, sizeof cNetRuntime::m_szStatusString, "%s", status ? status : "");
}

}  // namespace

// The lobby, user and statistics layers join the frame as they are built.
int cNetRuntime::Initialize()
{
    if (m_uiState != kStateNone)
        return 1;
    m_lastError = 1;
    m_szStatusString[0] = '\0';
    cPlatform::Initialize();
    cProtocol::Initialize();
    cReliableUDP::Initialize();
    cSession::Initialize();
    cLobby::Initialize();
    cStatsBackend::Initialize();
    m_uiState = kStateIdle;
    return 1;
}

int cNetRuntime::BeginStartup()
{
    // A repeated call while starting or running begins nothing new and returns 1, the value
    // m_lastError was given on the way there.
    if (m_uiState != kStateIdle)
        return m_lastError;
    m_lastError = cPlatform::BeginStartup();
    if (m_lastError == 1) {
        m_uiState = kStateStarting;
        m_bStartupRequested = true;
    }
    return m_lastError;
}

int cNetRuntime::BeginShutdown()
{
    if (m_uiState != kStateStarting && m_uiState != kStateRunning)
        return 1;
    m_lastError = 1;
    // The lobby and the protocol close before the platform begins to take the network down beneath
    // them.
    cLobby::Shutdown();
    cProtocol::Shutdown();
    if (cPlatform::BeginShutdown() != 0)
        m_uiState = kStateShuttingDown;
    return 1;
}

int cNetRuntime::DoWork()
{
    ++m_uiTickCount;
    // The platform goes first, so a state it reaches in this call is acted on below in the same
    // call.
    cPlatform::DoWork();
    cProtocol::DoWork();
    cSession::DoWork();
    cEventQue::DoWork();
    cUser::DoWork();
    cLobby::DoWork();
    cStatsBackend::DoWork();
    if (m_uiState == kStateStarting) {
        copyStatus();
        if (cPlatform::m_uiState == cPlatform::kStateStarted) {
            // The protocol's and lobby's DoWork have already run in this call, so their first turn
            // after Startup comes in the next frame.
            cProtocol::Startup();
            cLobby::Startup();
            m_lastError = 1;
            m_uiState = kStateRunning;
        } else if (cPlatform::m_uiState == cPlatform::kStateInitialized) {
            // Back at initialized while starting means that the start failed; idle allows another
            // BeginStartup. This relies on cPlatform::BeginStartup leaving that state at once, or
            // a start just begun would look like a failed one.
            m_uiState = kStateIdle;
            m_lastError = cPlatform::m_lastError;
        }
    } else if (m_uiState == kStateShuttingDown) {
        copyStatus();
        // The same platform state that means failure during a start means completion here.
        if (cPlatform::m_uiState == cPlatform::kStateInitialized) {
            m_lastError = 1;
            m_uiState = kStateIdle;
        }
    }
    return 1;
}

void cNetRuntime::Destroy()
{
    // Upper layers go before those they rest on, with the platform last, roughly the reverse of
    // Initialize.
    cLobby::Destroy();
    cUser::Disconnect();
    cStatsBackend::Destroy();
    cEventQue::Shutdown();
    cEventQue::Cleanup();
    cSession::Destroy();
    cReliableUDP::Destroy();
    cProtocol::Destroy();
    cPlatform::Destroy();
    m_uiState = kStateNone;
    m_lastError = 1;
    m_uiTickCount = 0;
    m_szStatusString[0] = '\0';
}

const char* cNetRuntime::StateName()
{
    switch (m_uiState) {
    case kStateNone: return "NONE";
    case kStateIdle: return "IDLE";
    case kStateStarting: return "STARTING";
    case kStateRunning: return "RUNNING";
    case kStateShuttingDown: return "STOPPING";
    default: return "UNKNOWN";
    }
}
