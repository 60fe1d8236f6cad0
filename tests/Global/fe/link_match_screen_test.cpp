// The link screen on the test disc's package, with a session of its own
// made here as INVITE makes it (this console the master, the peer added).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "Global/src/fe/overlay/PKLinkMatch.h"
#include "Global/src/db/DBGame.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Host.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Message.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Protocol.h"
#include "psx2/netlibs/netmanager/netruntime/inc/ReliableUDP.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/netlibs/netmanager/netruntime/inc/SessionClock.h"
#include "psx2/src/dunmarnet/netmem.h"
#include "tests/Global/fe/online_results.h"

using namespace pkgtest;

namespace {

using Net = cDunmarNetInterface;

const char* const kScreen = "link_match.fng";

// The network runtime's allocation hooks, all six.
auto Hooks()
{
    return std::tie(cMemoryManager::s_fcnMalloc, cMemoryManager::s_fcnRealloc, cMemoryManager::s_fcnFree,
                    cMemoryManager::s_fcnOnlineKitMalloc, cMemoryManager::s_fcnOnlineKitRealloc,
                    cMemoryManager::s_fcnOnlineKitFree);
}

class LinkMatchScreen : public onlinetest::OnlineScreenTest {
protected:
    void ReleaseLent() override
    {
        cSession::Destroy();
        cReliableUDP::Destroy();
        cProtocol::Destroy();
        Hooks() = savedHooks;
    }
    // The screen waiting for the peer it invited.
    cPKLinkMatch* OpenInviting()
    {
        if (Open(kScreen) == nullptr)
            return nullptr;
        cPKLinkMatch* screen = static_cast<cPKLinkMatch*>(pk->FindPackage(kScreen));
        savedHooks = Hooks();
        InstallNetMemoryHooks();
        cProtocol::Initialize();
        cReliableUDP::Initialize();
        cSession::Initialize();
        cHostURL peer;
        peer.SetURL(kPeer);
        if (!screen || cSession::CreateSession("LobbySession", "") != 1 || cSession::AddHost(peer) != 1)
            return nullptr;
        screen->mStep = cPKLinkMatch::kWaiting;
        return screen;
    }
    static constexpr const char* kPeer = "netruntime://10.0.0.2:3658";
    // A message from the peer, as its reliable stream's message `id`.
    static void FromPeer(unsigned int id, const std::vector<unsigned char>& data)
    {
        std::vector<unsigned char> datagram{'e', NETRUNTIME_CHUNK_RELIABLE};
        for (int i = 0; i < 4; ++i)
            datagram.push_back(static_cast<unsigned char>(id >> (8 * i)));
        datagram.push_back(static_cast<unsigned char>(data.size()));
        datagram.push_back(static_cast<unsigned char>(data.size() >> 8));
        datagram.insert(datagram.end(), data.begin(), data.end());
        cMessage message(4096);
        message.AddData(datagram.data(), static_cast<unsigned int>(datagram.size()), 1);
        message.SetToBegining();
        message.m_currentOffset = 1;
        cHostURL from;
        from.SetURL(kPeer);
        cReliableUDP::m_pInstance->ProcessIncommingMessage(nullptr, &message, &from);
    }
    std::tuple<cMemoryManager::tMalloc, cMemoryManager::tRealloc, cMemoryManager::tFree, cMemoryManager::tMalloc,
               cMemoryManager::tRealloc, cMemoryManager::tFree>
        savedHooks = Hooks();
};

// The other console invited too: neither plays a match on its own, the
// player is told what to do, and the screen takes his choice again.
TEST_F(LinkMatchScreen, TwoConsolesThatBothInviteAreToldSoAndChooseAgain)
{
    cPKLinkMatch* screen = OpenInviting();
    ASSERT_NE(screen, nullptr);
    Press(FE_DOWN);
    EXPECT_EQ(TextOf(kScreen, "link_line1"), "> INVITE") << "presses are ignored while it waits";
    EXPECT_EQ(TextOf(kScreen, "link_status"), "");
    Tick(1.0f / 60);
    EXPECT_EQ(screen->mStep, cPKLinkMatch::kWaiting);

    cSessionClock::m_pInstance->m_bRefusedSecondMaster = 1;
    Tick(1.0f / 60);
    EXPECT_EQ(screen->mStep, cPKLinkMatch::kBothInvited);
    EXPECT_EQ(TextOf(kScreen, "link_status"), "the other console invited too: one of the two must ACCEPT");
    EXPECT_EQ(cSession::m_role, cSession::kRoleNone) << "the session is ended";
    EXPECT_EQ(cSession::GetPeerHost(), nullptr);
    EXPECT_EQ(Net::m_eApplicationState, Net::APPLICATION_IDLE) << "no match was started";
    EXPECT_EQ(Active("choose_teams.fng"), nullptr);

    Press(FE_DOWN);
    EXPECT_EQ(TextOf(kScreen, "link_line2"), "> ACCEPT");
    EXPECT_EQ(screen->mStep, cPKLinkMatch::kChoosing);
    // A session can be made again: the refusal went with the old one.
    EXPECT_EQ(cSession::CreateSession("LobbySession", ""), 1);
    EXPECT_FALSE(cSessionClock::RefusedSecondMaster());
}

// Two consoles keeping different settings: the inviting one's go to the
// other with the start, and both play one set (the offer's fields, and the
// defaults for every rule it does not name); each keeps its own for later.
TEST_F(LinkMatchScreen, BothConsolesPlayTheInvitingConsolesSettings)
{
    ASSERT_NE(OpenInviting(), nullptr);
    tGameSettings* invitingOwn = db.GetGameSettings();
    invitingOwn->periodLength = 4;
    invitingOwn->speed = 2;
    invitingOwn->mercyRule = 1;
    cHost* peer = cSession::GetPeerHost();
    ASSERT_EQ(cPKLinkMatch::OfferOwnSettings(peer), 1);
    EXPECT_TRUE(db.SettingsLent());
    const tGameSettings invitingPlays = *invitingOwn;
    EXPECT_EQ(invitingPlays.periodLength, 4);
    EXPECT_EQ(invitingPlays.mercyRule, 0) << "a rule the offer does not name is the default";
    ASSERT_EQ(peer->m_outQueue.m_pendingMessages.Count(), 1u) << "one message to the peer";
    const cMessageNode* sent = peer->m_outQueue.m_pendingMessages.Head();
    const unsigned char* bytes = sent->GetBuffer()->GetData();
    const std::vector<unsigned char> offer(bytes, bytes + sent->GetContentSize());

    // The accepting console, with settings of its own.
    cDBGame accepting;
    cDBGame::mDBGameInstance = &accepting;
    tGameSettings* acceptingOwn = accepting.GetGameSettings();
    acceptingOwn->periodLength = 2;
    acceptingOwn->speed = 1;
    acceptingOwn->mercyRule = 1;
    const tGameSettings keptAside = *acceptingOwn;
    cSessionCtrlInterface::Instance()->TerminateSession();
    cHostURL master;
    master.SetURL(kPeer);
    ASSERT_EQ(cSession::JoinSession(&master), 1);
    peer = cSession::GetPeerHost();
    EXPECT_EQ(cPKLinkMatch::TakeOfferedSettings(peer), 0) << "nothing came yet";
    FromPeer(0, offer);
    ASSERT_EQ(cPKLinkMatch::TakeOfferedSettings(peer), 1);
    EXPECT_TRUE(accepting.SettingsLent());
    const tGameSettings& acceptingPlays = *acceptingOwn;
    EXPECT_EQ(acceptingPlays.periodLength, invitingPlays.periodLength);
    EXPECT_EQ(acceptingPlays.speed, invitingPlays.speed);
    EXPECT_EQ(acceptingPlays.penalties, invitingPlays.penalties);
    EXPECT_EQ(acceptingPlays.offsides, invitingPlays.offsides);
    EXPECT_EQ(acceptingPlays.icing, invitingPlays.icing);
    EXPECT_EQ(acceptingPlays.twoLinesPass, invitingPlays.twoLinesPass);
    EXPECT_EQ(acceptingPlays.ruleSet, invitingPlays.ruleSet);
    EXPECT_EQ(acceptingPlays.fighting, invitingPlays.fighting);
    EXPECT_EQ(acceptingPlays.skillLevel, invitingPlays.skillLevel);
    EXPECT_EQ(acceptingPlays.mercyRule, invitingPlays.mercyRule);
    EXPECT_EQ(std::memcmp(&acceptingPlays.advanced, &invitingPlays.advanced, sizeof invitingPlays.advanced), 0);
    accepting.TakeBackOwnSettings();
    EXPECT_EQ(acceptingOwn->periodLength, keptAside.periodLength) << "its own come back after the match";
    cDBGame::mDBGameInstance = &db;

    // Anything else first is no offer: the link is not made on it.
    FromPeer(1, {0x12, 'x', 0});
    EXPECT_EQ(cPKLinkMatch::TakeOfferedSettings(peer), -1);
}

}  // namespace
