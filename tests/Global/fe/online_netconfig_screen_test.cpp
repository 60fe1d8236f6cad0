// The network configuration screen on the test disc's package: the pad's
// words reach it through the engine, and what the online interface answers
// (the configurations read, the network up, its start-up failed, the
// network down) reaches it as the events the interface posts, fed here by
// hand. The runtime is held as "running" so that a start-up asked for
// begins and waits for its answer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Global/src/fe/overlay/PKOnlineNetConfig.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntime.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "tests/Global/fe/online_results.h"

using namespace pkgtest;

namespace {

using Net = cDunmarNetInterface;

const char* const kScreen = "online_netconfig.fng";

class OnlineNetConfigScreen : public onlinetest::OnlineScreenTest {
protected:
    void SetUp() override
    {
        OnlineScreenTest::SetUp();
        savedState = cNetRuntime::m_uiState;
        savedError = cNetRuntime::m_lastError;
        savedRunning = Net::m_bRunning;
    }
    void ReleaseLent() override
    {
        cNetRuntime::m_uiState = savedState;
        cNetRuntime::m_lastError = savedError;
        Net::m_bRunning = savedRunning;
        Net::m_uiNumConfigResults = 0;
    }

    // The screen over a card of two configurations, the second the
    // default (the interface puts it first). Online play is already
    // started, and the runtime would take a start-up.
    cPKOnlineNetConfig* OpenWithTwoConfigurations()
    {
        if (Open(kScreen) == nullptr)
            return nullptr;
        Configuration(0, "Home LAN", true);
        Configuration(1, "Office", false);
        Net::m_uiNumConfigResults = 2;
        Result(Net::ONLINE_NETCONFIGS_ENUMERATED);
        Net::m_bRunning = 1;
        cNetRuntime::m_uiState = cNetRuntime::kStateRunning;
        cNetRuntime::m_lastError = 1;
        return static_cast<cPKOnlineNetConfig*>(pk->FindPackage(kScreen));
    }
    static void Configuration(unsigned index, const char* name, bool isDefault)
    {
        cNetConfig& config = Net::m_netConfig[index];
        config = cNetConfig();
        std::strncpy(config.m_szCombinationName, name, sizeof config.m_szCombinationName - 1);
        config.m_bDefault = isDefault ? 1 : 0;
    }
    static std::string Line(int n) { return TextOf(kScreen, ("netcfg_line" + std::to_string(n)).c_str()); }
    static std::string Status() { return TextOf(kScreen, "netcfg_status"); }

    unsigned int savedState = 0;
    int savedError = 0;
    unsigned char savedRunning = 0;
};

TEST_F(OnlineNetConfigScreen, ThePickedConfigurationStartsTheNetworkAndItsAnswerListsTheConnectedEntries)
{
    cPKOnlineNetConfig* screen = OpenWithTwoConfigurations();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Line(1), "> Home LAN (default)");
    EXPECT_EQ(Line(2), "  Office");
    Press(FE_DOWN);
    EXPECT_EQ(Line(2), "> Office");
    Press(FE_ACCEPT);
    EXPECT_EQ(Net::m_eApplicationState, Net::APPLICATION_NETRUNTIME_STARTUP_PENDING);
    EXPECT_EQ(screen->mStep, cPKOnlineNetConfig::kStarting);
    // Waiting for the answer, presses change nothing, even with the
    // runtime already running: only the interface's code moves the screen.
    Press(FE_UP);
    Tick(1.0f / 60);
    EXPECT_EQ(Line(2), "> Office");
    EXPECT_EQ(screen->mStep, cPKOnlineNetConfig::kStarting);

    Result(Net::ONLINE_NETWORK_UP);
    EXPECT_EQ(screen->mStep, cPKOnlineNetConfig::kConnected);
    EXPECT_EQ(Line(1), "> LINK MATCH");
    EXPECT_EQ(Line(2), "  LOG ON");
    EXPECT_EQ(Line(3), "  CHAT ROOM");
    EXPECT_EQ(Line(4), "");
    Press(FE_DOWN);
    EXPECT_EQ(Line(2), "> LOG ON");
    Press(FE_ACCEPT);
    Tick(1.0f / 60);
    EXPECT_NE(Active("online_logon.fng"), nullptr);
}

TEST_F(OnlineNetConfigScreen, EveryEndOfAStartUpIsShownAndTheConfigurationsCanBePickedAgain)
{
    const struct {
        const char* what;
        std::vector<int> codes;
        const char* status;
        const char* problem;
    } cases[] = {
        {"it cannot begin", {Net::ONLINE_STARTUP_NOT_BEGUN}, "", "the network cannot start with this configuration"},
        {"it failed or took over 90 s", {Net::ONLINE_STARTUP_FAILED}, "the network did not start", ""},
        // A failed start-up shuts the network down after it.
        {"it failed, then the network went down",
         {Net::ONLINE_STARTUP_FAILED, Net::ONLINE_NETWORK_DOWN},
         "the network did not start",
         ""},
        {"it came up, then went down", {Net::ONLINE_NETWORK_UP, Net::ONLINE_NETWORK_DOWN}, "DISCONNECTED", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cPKOnlineNetConfig* screen = OpenWithTwoConfigurations();
        ASSERT_NE(screen, nullptr);
        Press(FE_ACCEPT);
        ASSERT_EQ(screen->mStep, cPKOnlineNetConfig::kStarting);
        for (int code : c.codes)
            Result(code);
        EXPECT_EQ(screen->mStep, cPKOnlineNetConfig::kChoosing);
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(TextOf(kScreen, "netcfg_problem"), c.problem);
        EXPECT_EQ(Line(1), "> Home LAN (default)");
        // The list takes presses again.
        Press(FE_DOWN);
        EXPECT_EQ(Line(2), "> Office");
        pk->FreeAllPackages();
        Tick(1.0f / 60);
    }
}

TEST_F(OnlineNetConfigScreen, AnswersToNothingAskedAreNotTaken)
{
    cPKOnlineNetConfig* screen = OpenWithTwoConfigurations();
    ASSERT_NE(screen, nullptr);
    const std::string problem = TextOf(kScreen, "netcfg_problem");
    for (int code : {Net::ONLINE_STARTUP_NOT_BEGUN, Net::ONLINE_STARTUP_FAILED, Net::ONLINE_LOGGED_IN})
        Result(code);
    EXPECT_EQ(screen->mStep, cPKOnlineNetConfig::kChoosing);
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(TextOf(kScreen, "netcfg_problem"), problem);
    // Connected, a second "up" changes nothing: the picked entry stays.
    Result(Net::ONLINE_NETWORK_UP);
    Press(FE_DOWN);
    Press(FE_DOWN);
    Result(Net::ONLINE_NETWORK_UP);
    EXPECT_EQ(Line(3), "> CHAT ROOM");
}

TEST_F(OnlineNetConfigScreen, ReachedWithOnlinePlayRunningItAsksForTheNetworkAndListsTheConnectedEntries)
{
    // As after a match linked by hand: online play and the network run.
    Net::m_bRunning = 1;
    cNetRuntime::m_uiState = cNetRuntime::kStateRunning;
    cNetRuntime::m_lastError = 1;
    ASSERT_NE(Open(kScreen), nullptr);
    cPKOnlineNetConfig* screen = static_cast<cPKOnlineNetConfig*>(pk->FindPackage(kScreen));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Net::m_eApplicationState, Net::APPLICATION_NETRUNTIME_STARTUP_PENDING);
    EXPECT_EQ(screen->mStep, cPKOnlineNetConfig::kStarting);
    Result(Net::ONLINE_NETWORK_UP);
    EXPECT_EQ(Line(1), "> LINK MATCH");
    Press(FE_ACCEPT);
    Tick(1.0f / 60);
    EXPECT_NE(Active("link_match.fng"), nullptr);
}

}  // namespace
