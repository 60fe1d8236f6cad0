#include "psx2/src/dunmarnet/DunmarNetInterface.h"

#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bPlatformFile.h"
#include "host/net/OnlineSettings.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntime.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Platform.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Protocol.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/src/dunmarnet/netmem.h"
#include "psx2/src/platmain/Overlay.h"

void cDunmarNetInterface::Initialize()
{
    InstallNetMemoryHooks();
    m_pLibeenetMemory = bMalloc(LIBEENET_MEMORY_SIZE, __FILE__, __LINE__, 0x30);
    cPlatform::SetMemory(m_pLibeenetMemory, LIBEENET_MEMORY_SIZE);
    cNetRuntime::Initialize();
    if (cProtocol::m_pTransport)
        cProtocol::m_pTransport->SetWellKnownPort(WELL_KNOWN_PORT);
    // The modules live where the start-up's reboot finds the others: in the
    // game's own folder on the disc.
    char base[256];
    bSNPrintf(base, sizeof base, "%s%s", bGetIOPFileSystemPrefix(), bGetFilePathRoot());
    cPlatform::SetBasePath(base);
    cPlatform::SetRelModulePath("irx");
    cSessionDescription::SetApplicationTitle("krex2004ps2");
    // The title's key is a setting of the installation, "Qw7mZp" unless
    // online.cfg names another.
    cSessionDescription::SetApplicationSecretKey(netHostOnlineSettings().secretKey.c_str());
    cSessionDescription::SetVersionNumber(1002);
    cSessionDescription::SetProductId(765);
    m_bInitialized = true;
}

cNetConfig cDunmarNetInterface::m_netConfig[cDunmarNetInterface::MAX_NET_CONFIGS];

namespace {
// Front end, in game, limbo, user pause, user replay, automatic replay,
// intermission.
constexpr int kUpdateTaskStates = 319;
constexpr int kUpdateTaskPriority = 5;
}

void cDunmarNetInterface::Startup()
{
    if (GetNetOverlayState() != 2)
        LoadNetOverlay();
    if (!m_pUpdateTask && pTaskManager)
        m_pUpdateTask = pTaskManager->CreateTask(DunmarNetUpdate, "dunmar network update.", kUpdateTaskPriority,
                                                 kUpdateTaskStates);
    m_bRunning = true;
}

void cDunmarNetInterface::Shutdown()
{
    m_bRunning = false;
    // A shut-down the task has not yet seen through is finished here: the
    // stack is down once its shut-down returns, and the runtime takes note
    // on its next step.
    for (int step = 0; step < 4 && cNetRuntime::m_uiState == cNetRuntime::kStateShuttingDown; ++step)
        cNetRuntime::DoWork();
    if (m_pUpdateTask && pTaskManager)
        pTaskManager->DeleteTask(m_pUpdateTask);
    m_pUpdateTask = nullptr;
}

void cDunmarNetInterface::DunmarNetUpdate(tTask*, float, float) { cNetRuntime::DoWork(); }

int cDunmarNetInterface::EnumerateNetConfigs(unsigned int memoryCardSlot)
{
    char path[8];
    bSNPrintf(path, sizeof path, "mc%u:", memoryCardSlot % 10u);
    cPlatform::SetNetDBPath(path);
    for (cNetConfig& config : m_netConfig)
        config = cNetConfig();
    m_uiNumConfigResults = 0;
    int result = cPlatform::EnumerateNetConfigurations(MAX_NET_CONFIGS, m_netConfig, &m_uiNumConfigResults);
    // The database's default leads the list, the rest keep their order.
    for (unsigned int i = 1; i < m_uiNumConfigResults; ++i) {
        if (!m_netConfig[i].m_bDefault)
            continue;
        cNetConfig chosen = m_netConfig[i];
        for (unsigned int j = i; j > 0; --j)
            m_netConfig[j] = m_netConfig[j - 1];
        m_netConfig[0] = chosen;
        break;
    }
    return result;
}

void cDunmarNetInterface::SelectNetConfig(unsigned int index)
{
    if (index < m_uiNumConfigResults)
        cPlatform::SetUserConfigName(m_netConfig[index].m_szCombinationName);
}

int cDunmarNetInterface::ConnectToISP() { return cNetRuntime::BeginStartup(); }

int cDunmarNetInterface::DisconnectFromISP() { return cNetRuntime::BeginShutdown(); }

void cDunmarNetInterface::SendGameExit()
{
    ++m_nGameExitsSent;
}
