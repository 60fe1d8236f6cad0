#include "Global/src/fe/overlay/PKOnlineNetConfig.h"

#include "Global/src/FEng/FEHash.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/sound/SFXManager.h"
#include "bWare/inc/bPrintf.h"
#include "host/ee/ee.h"
#include "host/net/netcnf.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntime.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntimeResults.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Platform.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/dunmarnet/NetPadManager.h"

namespace {

const char* const kLineObject[cPKOnlineNetConfig::VISIBLE_LINES] = {"netcfg_line1", "netcfg_line2", "netcfg_line3",
                                                                     "netcfg_line4", "netcfg_line5"};
const char* const kStatusObject = "netcfg_status";
const char* const kAddressObject = "netcfg_address";
const char* const kProblemObject = "netcfg_problem";
// The database as the card holds it, for the player.
const char* const kCardFile = "NETCONF/net.cfg";
const char* const kLinkMatch = "link_match.fng";
const char* const kChatRoom = "online_lobby.fng";
const char* const kLogOn = "online_logon.fng";
const char* const kConnectedEntry[cPKOnlineNetConfig::CONNECTED_ENTRIES] = {"LINK MATCH", "LOG ON", "CHAT ROOM"};
const char* const kConnectedScreen[cPKOnlineNetConfig::CONNECTED_ENTRIES] = {kLinkMatch, kLogOn, kChatRoom};

}  // namespace

cPKOnlineNetConfig::cPKOnlineNetConfig(const char* packageName)
    : cPackage(packageName, 0xFFFFFFFFu), mEnumerateResult(0), mSelected(0), mbStarted(false)
{
    SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_ACCEPT);
    // Waits on the network are real seconds: a headless run follows the
    // clock while this screen is up.
    eeHoldRealTimePacing();
    mEnumerateResult = cDunmarNetInterface::EnumerateNetConfigs(CARD_SLOT);
    char problem[160] = "";
    if (mEnumerateResult == NETRUNTIME_NO_NETCONFIG || mEnumerateResult == NETRUNTIME_NETCONFIG_DAMAGED) {
        const bool damaged = mEnumerateResult == NETRUNTIME_NETCONFIG_DAMAGED;
        bSNPrintf(problem, sizeof problem, damaged ? "damaged network configuration: mc%u:%s" : "no network configuration: mc%u:%s",
                  CARD_SLOT, kCardFile);
        char message[600];
        bSNPrintf(message, sizeof message, "%s %s", damaged ? "damaged network configuration" : "no network configuration",
                  ezNetCnfDatabaseFile(cPlatform::GetNetDBPath()));
        eeWarn(message);
    } else if (mEnumerateResult != 1) {
        bSNPrintf(problem, sizeof problem, "the network configurations cannot be read");
    } else if (cDunmarNetInterface::m_uiNumConfigResults == 0) {
        bSNPrintf(problem, sizeof problem, "no usable network configuration: mc%u:%s", CARD_SLOT, kCardFile);
    }
    SetString(kProblemObject, problem);
    ShowList();
    ShowState();
}

cPKOnlineNetConfig::~cPKOnlineNetConfig()
{
    // A linked match leaves the front end with the network up.
    if (!cNetPadManager::m_bConnected)
        Leave();
    eeReleaseRealTimePacing();
}

void cPKOnlineNetConfig::Leave()
{
    if (!cDunmarNetInterface::m_bRunning)
        return;
    cDunmarNetInterface::DisconnectFromISP();
    cDunmarNetInterface::Shutdown();
}

void cPKOnlineNetConfig::ShowList()
{
    // Connected, the screen's entries are the link to the other console and
    // the chat room.
    if (cNetRuntime::m_uiState == cNetRuntime::kStateRunning) {
        for (unsigned int line = 0; line < VISIBLE_LINES; ++line) {
            char text[32] = "";
            if (line < CONNECTED_ENTRIES)
                bSNPrintf(text, sizeof text, "%s%s", line == mConnectedEntry ? "> " : "  ", kConnectedEntry[line]);
            SetString(kLineObject[line], text);
        }
        return;
    }
    const unsigned int count = cDunmarNetInterface::m_uiNumConfigResults;
    // The picked line stays in view.
    unsigned int first = mSelected >= VISIBLE_LINES ? mSelected - VISIBLE_LINES + 1 : 0;
    for (int line = 0; line < VISIBLE_LINES; ++line) {
        unsigned int index = first + static_cast<unsigned int>(line);
        char text[96] = "";
        if (index < count) {
            const cNetConfig& config = cDunmarNetInterface::m_netConfig[index];
            bSNPrintf(text, sizeof text, "%s%s%s", index == mSelected ? "> " : "  ", config.m_szCombinationName,
                      config.m_bDefault ? " (default)" : "");
        }
        SetString(kLineObject[line], text);
    }
}

void cPKOnlineNetConfig::ShowState()
{
    const char* status = "";
    const char* address = "";
    if (mbStarted) {
        const char* live = cPlatform::GetStatusString();
        status = live && *live ? live : cNetRuntime::m_szStatusString;
        if (cNetRuntime::m_uiState == cNetRuntime::kStateIdle)
            status = cNetRuntime::m_lastError == 1 ? "DISCONNECTED" : "the network did not start";
        const char* local = cPlatform::GetLocalAddressString();
        address = local ? local : "";
    }
    SetString(kStatusObject, status);
    SetString(kAddressObject, address);
}

void cPKOnlineNetConfig::Service(float deltaTime)
{
    cPackage::Service(deltaTime);
    ShowState();
    const bool running = cNetRuntime::m_uiState == cNetRuntime::kStateRunning;
    if (running != mbListedLink) {
        mbListedLink = running;
        ShowList();
    }
}

void cPKOnlineNetConfig::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage* pPackage)
{
    static const unsigned UP = FEHashUpper("Pad_Up");
    static const unsigned DOWN = FEHashUpper("Pad_Down");
    static const unsigned ACCEPT = FEHashUpper("Pad_Accept");
    static const unsigned BACK = FEHashUpper("Pad_Back");
    if (!screens::FromOwnPackage(*this, pPackage))
        return;
    const unsigned int count = cDunmarNetInterface::m_uiNumConfigResults;
    if ((Message == UP || Message == DOWN) && count > 0 && cNetRuntime::m_uiState == cNetRuntime::kStateIdle) {
        mSelected = (mSelected + (Message == UP ? count - 1 : 1)) % count;
        ShowList();
    } else if (Message == ACCEPT && count > 0 && cNetRuntime::m_uiState == cNetRuntime::kStateIdle) {
        // Online play begins with the first connection.
        if (!cDunmarNetInterface::m_bRunning)
            cDunmarNetInterface::Startup();
        cDunmarNetInterface::SelectNetConfig(mSelected);
        mbStarted = true;
        if (cDunmarNetInterface::ConnectToISP() != 1)
            SetString(kProblemObject, "the network cannot start with this configuration");
        ShowState();
    } else if ((Message == UP || Message == DOWN) && cNetRuntime::m_uiState == cNetRuntime::kStateRunning) {
        mConnectedEntry = (mConnectedEntry + (Message == UP ? CONNECTED_ENTRIES - 1 : 1)) % CONNECTED_ENTRIES;
        ShowList();
    } else if (Message == ACCEPT && cNetRuntime::m_uiState == cNetRuntime::kStateRunning) {
        screens::PushChild(*this, kConnectedScreen[mConnectedEntry]);
    } else if (Message == BACK) {
        Leave();
    }
}
