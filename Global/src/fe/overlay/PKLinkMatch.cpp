#include "Global/src/fe/overlay/PKLinkMatch.h"

#include <cstring>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlay/OnlinePlayScreens.h"
#include "Global/src/fe/overlay/PKOnlineGameOptions.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/sound/SFXManager.h"
#include "bWare/inc/bPrintf.h"
#include "host/net/OnlineSettings.h"
#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Host.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Lobby.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Message.h"
#include "psx2/netlibs/netmanager/netruntime/inc/ReliableUDP.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/netlibs/netmanager/netruntime/inc/SessionClock.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/natneg/natneg.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/dunmarnet/NetPadManager.h"

namespace {
const char* const kChooseTeams = "choose_teams.fng";
const char* const kLines[2] = {"link_line1", "link_line2"};
const char* const kEntries[2] = {"INVITE", "ACCEPT"};

// The inviting console's match settings, the first message after the
// session's clock: a kind byte no clock or event-queue message starts
// with, its text, then the settings' comma fields.
constexpr unsigned char kSettingsKind = 0x77;
const char kSettingsText[] = "linkgame";
constexpr unsigned int kSettingsMessageSize = 256;

// Online play's league comes with default settings: the match rules the
// player chose are the ones he links with, kept from before it.
tGameSettings gPlayersOwnSettings;
bool gKeptPlayersOwnSettings = false;

// Negotiation datagrams reaching the game socket while the screen asks. A
// handler of the screen's own: handlers are removed by their function, and
// the peer host registers cHost's for its renegotiation.
void linkProcessMessage(cTransport* transport, cMessage* message, cHostURL* from)
{
    cHost::HostProcessMessage(transport, message, from);
}

cProtocolMessageHandlerInfo negotiationHandler()
{
    cProtocolMessageHandlerInfo info;
    info.fcnMessageHandler = linkProcessMessage;
    std::memcpy(info.byMagicCookieData, NNMagicData, NATNEG_MAGIC_LEN);
    info.byMagicCookieDataLen = NATNEG_MAGIC_LEN;
    return info;
}

void negotiationCompleted(NegotiateResult result, int, sceEENetSockaddrIn* remote, void* userdata)
{
    cPKLinkMatch* screen = static_cast<cPKLinkMatch*>(userdata);
    if (result != nr_success || !remote) {
        screen->mNegotiation = -1;
        return;
    }
    bSNPrintf(screen->mNegotiatedAddress, sizeof screen->mNegotiatedAddress, "%s",
              sceEENetInetNtoa(remote->sin_addr));
    screen->mNegotiatedPort = sceEENetNtohs(remote->sin_port);
    screen->mNegotiation = 1;
}
}  // namespace

cPKLinkMatch::cPKLinkMatch(const char* packageName) : cPackage(packageName, 0xFFFFFFFFu), mSelected(0), mStep(kChoosing)
{
    SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_ACCEPT);
    // Both consoles play online play's own league, the disc's, whatever
    // either player traded or edited: kept until online play is left (the
    // network screen), through the match and back here after it.
    if (pDBManager && pDBManager->mOnlineBackupCount == 0 && cDBGame::mDBGameInstance) {
        cDBGame::mDBGameInstance->GetSettings(&gPlayersOwnSettings);
        gKeptPlayersOwnSettings = true;
    }
    onlineplay::EnterOwnLeague();
    const std::string& peer = netHostOnlineSettings().linkPeer;
    if (netHostOnlineSettings().linkCookie != 0)
        SetString("link_peer", "found through the service");
    else
        SetString("link_peer", peer.empty() ? "none: online.cfg names no link_peer" : peer.c_str());
    Show();
}

cPKLinkMatch::~cPKLinkMatch()
{
    // The linked match's team choice runs above this screen; anything
    // short of that is ended here.
    if (mStep == kWaiting || mStep == kNegotiating || mStep == kSettling)
        Cancel();
    RemoveNegotiationHandler();
    // Left without a match, nothing is to come back here.
    if (!cNetPadManager::m_bConnected && pFEManager)
        pFEManager->mbBackToLinkScreen = 0;
}

void cPKLinkMatch::Show()
{
    for (int i = 0; i < 2; ++i) {
        char text[32];
        bSNPrintf(text, sizeof text, "%s%s", i == mSelected ? "> " : "  ", kEntries[i]);
        SetString(kLines[i], text);
    }
    const char* status = "";
    switch (mStep) {
    case kChoosing: status = ""; break;
    case kWaiting: status = "waiting for the other console"; break;
    case kStarting:
    case kSettling: status = "starting the match"; break;
    case kLinked: status = "LINKED"; break;
    case kFailed: status = "the link could not be made"; break;
    case kNegotiating: status = "asking the service where the other console is"; break;
    case kBothInvited: status = "the other console invited too: one of the two must ACCEPT"; break;
    }
    SetString("link_status", status);
}

void cPKLinkMatch::Begin()
{
    const netOnlineSettings& settings = netHostOnlineSettings();
    if (settings.linkCookie != 0) {
        // As the lobby does: the inviter is side 0, the accepting console
        // side 1, both on the game socket.
        cProtocolMessageHandlerInfo handler = negotiationHandler();
        mNegotiation = 0;
        if (!mNegotiationHandler && cProtocol::m_pTransport)
            mNegotiationHandler = cProtocol::RegisterProtocolMessageHandler(&handler) == 1;
        bool started = cSession::m_pInstance && mNegotiationHandler;
        if (started) {
            cLobby::m_connectionCookie = settings.linkCookie;
            started = NNBeginNegotiationWithSocket(cProtocol::m_pTransport->GetSocket(), settings.linkCookie,
                                                   mSelected == 0 ? 0 : 1, nullptr, negotiationCompleted,
                                                   this) == ne_noerror;
        }
        if (!started)
            RemoveNegotiationHandler();
        mStep = started ? kNegotiating : kFailed;
        Show();
        return;
    }
    if (settings.linkPeer.empty()) {
        mStep = kFailed;
        Show();
        return;
    }
    OpenSession(settings.linkPeer.c_str(), cDunmarNetInterface::WELL_KNOWN_PORT, false);
}

void cPKLinkMatch::OpenSession(const char* peerAddress, unsigned short port, bool negotiated)
{
    if (!cSession::m_pInstance) {
        mStep = kFailed;
        Show();
        return;
    }
    cHostURL peer;
    cTransport::GetURLFromAddress(peerAddress, port, &peer);
    bool ok;
    if (mSelected == 0)
        ok = cSession::CreateSession("LobbySession", "") == 1 && cSession::AddHost(peer) == 1;
    else
        ok = cSession::JoinSession(&peer) == 1;
    // The connection is negotiated again once the match has loaded.
    if (ok && negotiated && cSession::GetPeerHost())
        cSession::GetPeerHost()->m_bNatNegotiation = 1;
    mStep = ok ? kWaiting : kFailed;
    Show();
}

int cPKLinkMatch::OfferOwnSettings(cHost* peer)
{
    cDBGame* db = cDBGame::mDBGameInstance;
    tGameSettings* match = db ? db->GetGameSettings() : nullptr;
    if (!peer || !match)
        return 0;
    // As the lobby's host offers its game: its own settings, settled, and
    // played by both consoles with the defaults for everything else.
    const bool kept = gKeptPlayersOwnSettings && pDBManager && pDBManager->mOnlineBackupCount > 0;
    cNetGameSettings offer;
    cPKOnlineGameOptions::Settle(offer, kept ? &gPlayersOwnSettings : match);
    char fields[kSettingsMessageSize / 2];
    offer.MakeSettingsString(fields, sizeof fields);
    cMessage message(kSettingsMessageSize);
    if (message.AddData(&kSettingsKind, 1, 1) != 1 || message.AddDataString(kSettingsText) != 1 ||
        message.AddDataString(fields) != 1 || peer->SendMessage(message.GetBuffer()) < 0)
        return 0;
    cPKOnlineGameOptions::ApplyToMatch(offer, match);
    return 1;
}

int cPKLinkMatch::TakeOfferedSettings(cHost* peer)
{
    cDBGame* db = cDBGame::mDBGameInstance;
    tGameSettings* match = db ? db->GetGameSettings() : nullptr;
    if (!peer || !match)
        return -1;
    cMessage message(kSettingsMessageSize);
    if (cReliableUDP::GetReliableData(peer, message.GetBuffer()) == 0)
        return 0;
    message.SetToBegining();
    unsigned char kind = 0;
    char text[sizeof kSettingsText] = {};
    char fields[kSettingsMessageSize / 2] = {};
    if (message.ExtractData(&kind, 1, 1) != 1 || kind != kSettingsKind ||
        message.ExtractDataString(text, sizeof text) == 0 || std::strcmp(text, kSettingsText) != 0 ||
        message.ExtractDataString(fields, sizeof fields) == 0)
        return -1;
    cNetGameSettings offer;
    offer.ParseSettingsString(fields);
    cPKOnlineGameOptions::ApplyToMatch(offer, match);
    return 1;
}

void cPKLinkMatch::EndNegotiation()
{
    NNFreeNegotiateList();
    RemoveNegotiationHandler();
}

void cPKLinkMatch::RemoveNegotiationHandler()
{
    if (!mNegotiationHandler)
        return;
    cProtocolMessageHandlerInfo handler = negotiationHandler();
    cProtocol::RemoveProtocolMessageHandler(&handler);
    mNegotiationHandler = false;
}

void cPKLinkMatch::Cancel()
{
    if (mStep == kNegotiating)
        NNFreeNegotiateList();
    RemoveNegotiationHandler();
    if (cNetPadManager::m_bConnected)
        cNetPadManager::Shutdown();
    else if (cSessionCtrlInterface* control = cSessionCtrlInterface::m_pInstance)
        control->TerminateSession();
    mStep = kChoosing;
}

void cPKLinkMatch::Service(float deltaTime)
{
    cPackage::Service(deltaTime);
    if (mStep == kNegotiating) {
        NNThink();
        if (mNegotiation == 1) {
            // The negotiation lingers to answer the peer's pings; the
            // session's host thinks for it from here on.
            OpenSession(mNegotiatedAddress, mNegotiatedPort, true);
        } else if (mNegotiation == -1) {
            EndNegotiation();
            mStep = kFailed;
            Show();
        }
    } else if (mStep == kWaiting) {
        cHost* peer = cSession::GetPeerHost();
        if (cSessionClock::RefusedSecondMaster()) {
            // Both consoles invited: neither hosts, so neither plays. Both
            // say so and can choose again.
            Cancel();
            mStep = kBothInvited;
            Show();
        } else if (peer && peer->IsConnected()) {
            // The inviting console's settings go to the other with the
            // start, so both play one match.
            if (mSelected == 0 && OfferOwnSettings(peer) != 1) {
                Cancel();
                mStep = kFailed;
            } else if (mSelected == 0) {
                cDunmarNetInterface::StartMatch();
                mStep = kStarting;
            } else {
                mStep = kSettling;
            }
            Show();
        }
    } else if (mStep == kSettling) {
        cHost* peer = cSession::GetPeerHost();
        const int taken = peer && peer->IsConnected() ? TakeOfferedSettings(peer) : -1;
        if (taken == 1) {
            cDunmarNetInterface::StartMatch();
            mStep = kStarting;
            Show();
        } else if (taken < 0) {
            Cancel();
            mStep = kFailed;
            Show();
        }
    } else if (mStep == kStarting) {
        if (cDunmarNetInterface::m_eApplicationState == cDunmarNetInterface::APPLICATION_GAME_RUNNING_NETWORKED) {
            mStep = kLinked;
            Show();
            if (pFEManager) {
                pFEManager->mFEArea = eFE_ARCADE;
                pFEManager->mbBackToLinkScreen = 1;
            }
            screens::PushChild(*this, kChooseTeams);
        } else if (!cNetPadManager::m_bConnected) {
            mStep = kFailed;
            Show();
        }
    }
}

void cPKLinkMatch::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage* pPackage)
{
    static const unsigned UP = FEHashUpper("Pad_Up");
    static const unsigned DOWN = FEHashUpper("Pad_Down");
    static const unsigned ACCEPT = FEHashUpper("Pad_Accept");
    static const unsigned BACK = FEHashUpper("Pad_Back");
    if (!screens::FromOwnPackage(*this, pPackage))
        return;
    if (Message == BACK) {
        Cancel();
        return;
    }
    // While it waits, presses change nothing.
    if (mStep != kChoosing && mStep != kFailed && mStep != kBothInvited)
        return;
    if (Message == UP || Message == DOWN) {
        mSelected = 1 - mSelected;
        mStep = kChoosing;
        Show();
    } else if (Message == ACCEPT) {
        Begin();
    }
}
