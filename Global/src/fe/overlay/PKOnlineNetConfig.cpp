#include "Global/src/fe/overlay/PKOnlineNetConfig.h"

#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/sound/SFXManager.h"
#include "bWare/inc/bPrintf.h"
#include "host/ee/ee.h"
#include "host/net/netcnf.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntimeResults.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Platform.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/dunmarnet/NetPadManager.h"

namespace {

using Net = cDunmarNetInterface;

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
    : cPKOnlinePlayScreen(packageName), mEnumerateResult(0), mSelected(0), mbStarted(false)
{
    SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_ACCEPT);
    // Waits on the network are real seconds: a headless run follows the
    // clock while this screen is up.
    eeHoldRealTimePacing();
    mEnumerateResult = Net::EnumerateNetConfigs(CARD_SLOT);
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
    } else if (Net::m_uiNumConfigResults == 0) {
        bSNPrintf(problem, sizeof problem, "no usable network configuration: mc%u:%s", CARD_SLOT, kCardFile);
    }
    SetString(kProblemObject, problem);
    // Back from a linked match online play still runs: the interface is
    // asked for the network it keeps, and answers at once.
    if (Net::m_bRunning) {
        mbStarted = true;
        mStep = kStarting;
        Net::ConnectToISP();
    }
    ShowList();
    ShowState();
}

cPKOnlineNetConfig::~cPKOnlineNetConfig()
{
    // A linked match leaves the front end with the network up; leaving
    // the screen otherwise ends online play, its league with it.
    if (!cNetPadManager::m_bConnected)
        onlineplay::End();
    eeReleaseRealTimePacing();
}

void cPKOnlineNetConfig::ShowList()
{
    // Connected, the screen's entries are the link to the other console,
    // the log-on and the chat room.
    if (mStep == kConnected) {
        for (unsigned int line = 0; line < VISIBLE_LINES; ++line) {
            char text[32] = "";
            if (line < CONNECTED_ENTRIES)
                bSNPrintf(text, sizeof text, "%s%s", line == mConnectedEntry ? "> " : "  ", kConnectedEntry[line]);
            SetString(kLineObject[line], text);
        }
        return;
    }
    const unsigned int count = Net::m_uiNumConfigResults;
    // The picked line stays in view.
    unsigned int first = mSelected >= VISIBLE_LINES ? mSelected - VISIBLE_LINES + 1 : 0;
    for (int line = 0; line < VISIBLE_LINES; ++line) {
        unsigned int index = first + static_cast<unsigned int>(line);
        char text[96] = "";
        if (index < count) {
            const cNetConfig& config = Net::m_netConfig[index];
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
    if (mbFailed) {
        status = "the network did not start";
    } else if (mbDown) {
        status = "DISCONNECTED";
    } else if (mbStarted) {
        status = Net::NetworkStatusText();
        address = Net::LocalAddressText();
    }
    SetString(kStatusObject, status);
    SetString(kAddressObject, address);
}

void cPKOnlineNetConfig::Service(float deltaTime)
{
    cPackage::Service(deltaTime);
    // The start-up's state text changes as the network comes up.
    ShowState();
}

void cPKOnlineNetConfig::OnlineResult(int code, int)
{
    switch (code) {
    case Net::ONLINE_NETCONFIGS_ENUMERATED:
        if (mStep == kChoosing) {
            if (mSelected >= Net::m_uiNumConfigResults)
                mSelected = 0;
            ShowList();
        }
        return;
    case Net::ONLINE_STARTUP_NOT_BEGUN:
        if (mStep != kStarting)
            return;
        mStep = kChoosing;
        SetString(kProblemObject, "the network cannot start with this configuration");
        break;
    case Net::ONLINE_NETWORK_UP:
        if (mStep == kConnected)
            return;
        mStep = kConnected;
        mbStarted = true;
        mbFailed = mbDown = false;
        break;
    case Net::ONLINE_STARTUP_FAILED:
        if (mStep != kStarting)
            return;
        mStep = kChoosing;
        mbFailed = true;
        break;
    case Net::ONLINE_NETWORK_DOWN:
        // After a failed start-up the network goes down as well: the
        // failure stays on the screen.
        if (mStep == kConnected)
            mStep = kChoosing;
        if (!mbFailed)
            mbDown = true;
        break;
    default:
        return;
    }
    ShowList();
    ShowState();
}

void cPKOnlineNetConfig::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage* pPackage)
{
    const ePadWord word = PadWord(Message, pPackage);
    if (word == kBackWord) {
        onlineplay::End();
        return;
    }
    const bool move = word == kUpWord || word == kDownWord;
    if (mStep == kChoosing) {
        const unsigned int count = Net::m_uiNumConfigResults;
        if (count == 0)
            return;
        if (move) {
            mSelected = (mSelected + (word == kUpWord ? count - 1 : 1)) % count;
            ShowList();
        } else if (word == kAcceptWord) {
            // Online play begins with the first connection.
            if (!Net::m_bRunning)
                Net::Startup();
            Net::SelectNetConfig(mSelected);
            mbStarted = true;
            mbFailed = mbDown = false;
            SetString(kProblemObject, "");
            mStep = kStarting;
            // A start-up that cannot begin is answered at once (code 1).
            Net::ConnectToISP();
            ShowState();
        }
    } else if (mStep == kConnected) {
        if (move) {
            mConnectedEntry = (mConnectedEntry + (word == kUpWord ? CONNECTED_ENTRIES - 1 : 1)) % CONNECTED_ENTRIES;
            ShowList();
        } else if (word == kAcceptWord) {
            screens::PushChild(*this, kConnectedScreen[mConnectedEntry]);
        }
    }
    // Starting, presses wait for the interface's answer.
}
