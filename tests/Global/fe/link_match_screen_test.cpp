// The link screen on the test disc's package, with a session of its own
// made here as INVITE makes it (this console the master, the peer added).
#include <gtest/gtest.h>

#include <string>

#include "Global/src/fe/overlay/PKLinkMatch.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Host.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/netlibs/netmanager/netruntime/inc/SessionClock.h"
#include "psx2/src/dunmarnet/netmem.h"
#include "tests/Global/fe/online_results.h"

using namespace pkgtest;

namespace {

using Net = cDunmarNetInterface;

const char* const kScreen = "link_match.fng";

class LinkMatchScreen : public onlinetest::OnlineScreenTest {
protected:
    void ReleaseLent() override
    {
        cSession::Destroy();
        cMemoryManager::s_fcnMalloc = savedMalloc;
        cMemoryManager::s_fcnRealloc = savedRealloc;
        cMemoryManager::s_fcnFree = savedFree;
        cMemoryManager::s_fcnOnlineKitMalloc = savedKitMalloc;
        cMemoryManager::s_fcnOnlineKitRealloc = savedKitRealloc;
        cMemoryManager::s_fcnOnlineKitFree = savedKitFree;
    }
    // The screen waiting for the peer it invited.
    cPKLinkMatch* OpenInviting()
    {
        if (Open(kScreen) == nullptr)
            return nullptr;
        cPKLinkMatch* screen = static_cast<cPKLinkMatch*>(pk->FindPackage(kScreen));
        savedMalloc = cMemoryManager::s_fcnMalloc;
        savedRealloc = cMemoryManager::s_fcnRealloc;
        savedFree = cMemoryManager::s_fcnFree;
        savedKitMalloc = cMemoryManager::s_fcnOnlineKitMalloc;
        savedKitRealloc = cMemoryManager::s_fcnOnlineKitRealloc;
        savedKitFree = cMemoryManager::s_fcnOnlineKitFree;
        InstallNetMemoryHooks();
        cSession::Initialize();
        cHostURL peer;
        peer.SetURL("netruntime://10.0.0.2:3658");
        if (!screen || cSession::CreateSession("LobbySession", "") != 1 || cSession::AddHost(peer) != 1)
            return nullptr;
        screen->mStep = cPKLinkMatch::kWaiting;
        return screen;
    }
    cMemoryManager::tMalloc savedMalloc = nullptr;
    cMemoryManager::tRealloc savedRealloc = nullptr;
    cMemoryManager::tFree savedFree = nullptr;
    cMemoryManager::tMalloc savedKitMalloc = nullptr;
    cMemoryManager::tRealloc savedKitRealloc = nullptr;
    cMemoryManager::tFree savedKitFree = nullptr;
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

}  // namespace
