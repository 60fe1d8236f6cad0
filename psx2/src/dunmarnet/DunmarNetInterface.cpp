#include "psx2/src/dunmarnet/DunmarNetInterface.h"

#include "Global/src/ai/Game.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bPlatformFile.h"
#include "host/net/OnlineSettings.h"
#include "psx2/netlibs/netmanager/netruntime/inc/EventQue.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Host.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntime.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Platform.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Protocol.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/src/dunmarnet/NetPadManager.h"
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
    if (cSessionDescription* description = cSession::m_pDescription) {
        description->SetApplicationTitle("krex2004ps2");
        // The title's key is a setting of the installation, "Qw7mZp" unless
        // online.cfg names another.
        description->SetApplicationSecretKey(netHostOnlineSettings().secretKey.c_str());
        description->m_uiApplicationVersionNumber = 1002;
        description->m_uiApplicationProductID = 765;
    }
    cHost::m_fcnConfigurationMethod = ApplicationHostConfigurationMethod;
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
    cEventQue::m_uiMaxEventSize = 128;
    m_bIsHost = false;
    if (!pEventHandlerNode && pEventManager)
        pEventHandlerNode = pEventManager->AddEventHandler(EventHandler, 2, ED_AI, 1);
    m_bRunning = true;
}

void cDunmarNetInterface::Shutdown()
{
    m_bRunning = false;
    if (pEventHandlerNode && pEventManager)
        pEventManager->RemoveEventHandler(pEventHandlerNode);
    pEventHandlerNode = nullptr;
    m_eApplicationState = APPLICATION_DISCONNECTED;
    // A shut-down the task has not yet seen through is finished here: the
    // stack is down once its shut-down returns, and the runtime takes note
    // on its next step.
    for (int step = 0; step < 4 && cNetRuntime::m_uiState == cNetRuntime::kStateShuttingDown; ++step)
        cNetRuntime::DoWork();
    if (m_pUpdateTask && pTaskManager)
        pTaskManager->DeleteTask(m_pUpdateTask);
    m_pUpdateTask = nullptr;
}

void cDunmarNetInterface::DunmarNetUpdate(tTask*, float, float)
{
    cNetRuntime::DoWork();
    cNetPadManager::Update();
    if (m_eApplicationState == APPLICATION_GAME_STARTING && cSession::m_state == cSession::kStateRunning) {
        if (cNetPadManager::StartSendingEvents() == 1) {
            m_eApplicationState = APPLICATION_GAME_RUNNING_NETWORKED;
            if (pEventManager) {
                tEvent* event = pEventManager->MakeEvent(ET_FE_PS2ONLINE);
                event->SubType = ONLINE_MATCH_LINKED;
            }
        } else {
            m_eApplicationState = APPLICATION_DISCONNECTED;
        }
    }
}

void cDunmarNetInterface::StartMatch()
{
    m_bIsHost = cSession::m_role == cSession::kRoleSlave;
    cNetPadManager::Startup();
    m_eApplicationState = APPLICATION_GAME_STARTING;
}

void cDunmarNetInterface::BeginGameLoading()
{
    cNetPadManager::StopSendingEvents();
    if (!bIsThereACDInTheDrive())
        cSyncManager::m_uiMaxErrorTime = cSyncManager::kNoDiscMaxErrorTime;
    m_eApplicationState = APPLICATION_GAME_LOADING;
}

void cDunmarNetInterface::EndGameLoading()
{
    cHost* peer = cSession::GetPeerHost();
    if (cSession::m_state == cSession::kStateRunning && peer && peer->HostConnectionNegotiation(10) == 1 &&
        cNetPadManager::StartSendingEvents() == 1) {
        cSyncManager::m_uiMaxErrorTime = cSyncManager::kDefaultMaxErrorTime;
        m_eApplicationState = APPLICATION_GAME_RUNNING_NETWORKED;
        return;
    }
    if (cNetPadManager::m_bConnected) {
        cNetPadManager::SetEnd(cNetPadManager::kEndConnectionLost);
        cNetPadManager::Shutdown();
    }
    if (pEventManager)
        pEventManager->MakeEvent(ET_ONLINE_CONNECTION_LOST);
    m_eApplicationState = APPLICATION_DISCONNECTED;
}

int cDunmarNetInterface::EventHandler(tEvent* event)
{
    if (event && event->m_type == ET_WHISTLE_BLOWN && event->SubType == FR_GAME_OVER && cNetPadManager::m_bConnected) {
        cNetPadManager::SetEnd(cNetPadManager::kEndGameOver);
        cNetPadManager::Shutdown();
    }
    return 0;
}

void cDunmarNetInterface::ApplicationHostConfigurationMethod(cHost* host)
{
    if (!host)
        return;
    host->m_uiPingRecordLength = 8;
    host->m_uiPingLinkDefault = 16;
    host->m_uiPingTransDefault = 16;
    host->m_uiMaxMessageBundleSize = 3;
    host->m_uiMaxInputQueueMessageSize = 256;
    host->m_uiMaxInputQueueMessages = 32;
    host->m_uiMaxOutputQueueMessageSize = 256;
    host->m_uiMaxOutputQueueMessages = 32;
}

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
