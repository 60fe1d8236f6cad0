// The runtime's statistics back end: made with the runtime, the link opened
// and closed on the service, its failures named, and the application's
// protocol polled once a runtime frame.
#include <gtest/gtest.h>

#include <cstdio>

#include "host/net/NetHost.h"
#include "host/net/OnlineServiceDefaults.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntime.h"
#include "psx2/netlibs/netmanager/netruntime/inc/StatsBackend.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gstats/gstats.h"
#include "tests/psx2/onlinekit/ServiceFixture.h"
#include "tests/psx2/netruntime/NetRuntimeFixture.h"

namespace {

constexpr const char* kService = "127.0.41.20";

// DoWork only counts, so the number of polls the protocol has had can be read from calls at any
// point in a test.
class CountingProtocol : public cStatsBackendProtocol {
public:
    void DoWork() override { ++calls; }
    int calls = 0;
};

class StatsBackend : public NetRuntimeTest {
protected:
    void SetUp() override
    {
        NetRuntimeTest::SetUp();
        servicetest::InstallHeapHooks();
        netHostStartInterfaceForTests("127.0.41.21");
        // The host name is a loopback address in text form, the same one servicetest::Service is
        // given, so no outside server is involved. A test that makes no Service leaves nobody
        // listening there.
        std::snprintf(StatsServerHostname, sizeof StatsServerHostname, "%s", kService);
        std::snprintf(gcd_gamename, sizeof gcd_gamename, "%s", "krex2004ps2");
        std::snprintf(gcd_secret_key, sizeof gcd_secret_key, "%s", onlinedefaults::kSecretKey);
        // Cut to one second for these tests; TearDown sets 5000 again because the variable is
        // global and would carry over into later tests.
        g_statsWaitMilliseconds = 1000;
    }
    void TearDown() override
    {
        // Shutdown comes before Destroy so that a link left open by a test is closed while the
        // instance still exists.
        cStatsBackend::Shutdown();
        cStatsBackend::Destroy();
        g_statsWaitMilliseconds = 5000;
        StatsServerHostname[0] = '\0';
        NetRuntimeTest::TearDown();
    }
};

TEST_F(StatsBackend, TheRuntimeMakesItAndPollsTheProtocol)
{
    ASSERT_EQ(cNetRuntime::Initialize(), 1);
    ASSERT_NE(cStatsBackend::m_pInstance, nullptr);
    // cNetRuntime::Initialize has already made the instance, so a second request answers 0 and
    // leaves the first in place.
    EXPECT_EQ(cStatsBackend::Initialize(), 0) << "one instance";
    CountingProtocol protocol;
    EXPECT_EQ(cStatsBackend::RegisterStatsProtocol(&protocol), 1);
    cNetRuntime::DoWork();
    cNetRuntime::DoWork();
    EXPECT_EQ(protocol.calls, 2);
    // Null takes the protocol out. DoWork still answers 1 with nobody registered, and the count
    // stays at 2.
    EXPECT_EQ(cStatsBackend::RegisterStatsProtocol(nullptr), 1);
    EXPECT_EQ(cStatsBackend::DoWork(), 1);
    cNetRuntime::DoWork();
    EXPECT_EQ(protocol.calls, 2) << "unregistered, no more polls";
    cNetRuntime::Destroy();
    EXPECT_EQ(cStatsBackend::m_pInstance, nullptr);
    EXPECT_EQ(cStatsBackend::m_lastError, 1);
    EXPECT_EQ(cStatsBackend::Initialize(), 1) << "made again after the runtime went";
}

TEST_F(StatsBackend, TheLinkOpensAndClosesOnTheService)
{
    servicetest::Service service(kService);
    ASSERT_EQ(cStatsBackend::Initialize(), 1);
    EXPECT_EQ(cStatsBackend::Startup(), 1);
    EXPECT_TRUE(IsStatsConnected());
    EXPECT_EQ(cStatsBackend::m_lastError, 1);
    EXPECT_EQ(cStatsBackend::Shutdown(), 1);
    EXPECT_FALSE(IsStatsConnected());
    EXPECT_EQ(cStatsBackend::Shutdown(), 1) << "closing a closed link is harmless";
    EXPECT_EQ(cStatsBackend::Startup(), 1) << "and it opens again";
    // find gives the first "linked" and rfind the last. With none both are npos, with one both are
    // the same position, so they differ only once the log holds two, one for each Startup.
    EXPECT_TRUE(servicetest::PumpUntil(
        [&] { return service.Log("stats.log").find("linked") != service.Log("stats.log").rfind("linked"); }, [] {}))
        << service.Log("stats.log");
}

TEST_F(StatsBackend, FailuresAreNamed)
{
    ASSERT_EQ(cStatsBackend::Initialize(), 1);
    // Nothing listens: no connection to the server.
    EXPECT_EQ(cStatsBackend::Startup(), 0);
    EXPECT_EQ(cStatsBackend::m_lastError, cStatsBackend::kErrorNoConnection);
    EXPECT_FALSE(IsStatsConnected());
    // No host to look up is another failure.
    StatsServerHostname[0] = '\0';
    EXPECT_EQ(cStatsBackend::Startup(), 0);
    // Only the refused connection has its own code here; an empty host name and a silent server
    // both leave 0, while success leaves 1.
    EXPECT_EQ(cStatsBackend::m_lastError, 0);
    // A server that never sends its challenge.
    servicetest::Service silent(kService, {"stats-silent"});
    // Puts back the name emptied above, so that this attempt reaches the silent service instead of
    // failing for want of a host.
    std::snprintf(StatsServerHostname, sizeof StatsServerHostname, "%s", kService);
    EXPECT_EQ(cStatsBackend::Startup(), 0);
    EXPECT_EQ(cStatsBackend::m_lastError, 0);
    EXPECT_FALSE(IsStatsConnected());
}

}  // namespace
