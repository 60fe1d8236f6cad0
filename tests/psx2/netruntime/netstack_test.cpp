// The console's network stack through the host's: configurations on the
// card, start-up to "CONNECTED", shut-down and a second start-up, PPPoE.
// Addresses lie in 127.0.8.0/24.
#include <cstring>

#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetConfig.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntimeResults.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Ps2EENetStack.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "tests/psx2/netruntime/NetRuntimeFixture.h"

namespace {

// Checks the network stack from a text database on the card up to the strings and states a caller
// sees. A test that needs a configuration writes the database first, names one through StartWith
// and lets RunUntil drive the runtime to a state. Runtime, platform and stack are reached through
// static members, so every later check in a test depends on the steps before it. Two groups need
// no start-up: enumeration and property reads, which load modules for themselves, and the building
// of module paths.
const char kTwoKinds[] =
    "# a comment\n"
    "[Office]\nconnection = Work\nkind = ethernet\naddress = 127.0.8.3\n\n"
    "[Dial]\nkind = modem\naddress = 127.0.8.4\n"
    "[Home]\nconnection = Flat\nkind = ethernet\naddress = 127.0.8.1\ndefault = yes\n"
    "[Fibre]\nconnection = ISP\nkind = pppoe\naddress = 127.0.8.5\n"
    "[Spare]\nkind = ethernet\n";

using StackTest = NetRuntimeTest;

TEST_F(StackTest, EnumerationListsTheAdaptorsUsableConfigurationsUpToMax)
{
    WriteDatabase(kTwoKinds);
    cNetConfig configs[10];
    // A value no case could produce, so a count that was not written would show.
    unsigned int count = 99;
    ASSERT_EQ(cPlatform::EnumerateNetConfigurations(10, configs, &count), 1);
    // The modem is not the adaptor; "Spare" has no address.
    ASSERT_EQ(count, 3u);
    EXPECT_STREQ(configs[0].m_szCombinationName, "Office");
    EXPECT_STREQ(configs[0].m_szISPName, "Work");
    EXPECT_STREQ(configs[0].m_szHardwareName, "SCE/Ethernet (Network Adaptor)");
    EXPECT_FALSE(configs[0].m_bDefault);
    EXPECT_STREQ(configs[1].m_szCombinationName, "Home");
    EXPECT_TRUE(configs[1].m_bDefault);
    EXPECT_STREQ(configs[2].m_szCombinationName, "Fibre");

    // Room for two of the three usable entries: the list is cut short, yet the call still
    // succeeds, so a count equal to the maximum may mean there are more.
    cNetConfig two[2];
    ASSERT_EQ(cPlatform::EnumerateNetConfigurations(2, two, &count), 1);
    EXPECT_EQ(count, 2u);
    // The modules went again, the configuration library's included.
    EXPECT_LT(sceSifSearchModuleByName("eznetcnf"), 0);
    EXPECT_LT(sceSifSearchModuleByName("netcnf"), 0);

    // The interface keeps its own reordered copy. "Home" stands second in the file but is marked
    // default, so it moves to index 0 and "Office" slides to 1.
    ASSERT_EQ(cDunmarNetInterface::EnumerateNetConfigs(0), 1);
    ASSERT_EQ(cDunmarNetInterface::m_uiNumConfigResults, 3u);
    EXPECT_STREQ(cDunmarNetInterface::m_netConfig[0].m_szCombinationName, "Home") << "the default leads";
    EXPECT_STREQ(cDunmarNetInterface::m_netConfig[1].m_szCombinationName, "Office");
}

TEST_F(StackTest, EnumerationTellsAMissingDatabaseFromADamagedOne)
{
    using namespace std::string_literals;
    struct Case {
        std::string text;  // "-": no file
        // Success does not promise an entry: the modem-only database parses well and gives 1 with
        // a count of 0.
        int result;
        unsigned int count;
    };
    // A missing file, an empty one and one with nothing but comments count alike as no
    // configuration. The damaged ones each break one rule: a key before any section, an unknown
    // kind, a three-part address, a repeated section, an open bracket, an unknown key, two
    // defaults, a 33-character name, and a NUL byte. That last text needs its s suffix: as a plain
    // literal it would end at the NUL and leave a valid database.
    const Case cases[] = {
        {"-", NETRUNTIME_NO_NETCONFIG, 0},
        {"", NETRUNTIME_NO_NETCONFIG, 0},
        {"# nothing\n\n", NETRUNTIME_NO_NETCONFIG, 0},
        {"[Dial]\nkind = modem\naddress = 127.0.8.4\n", 1, 0},
        {"kind = ethernet\n", NETRUNTIME_NETCONFIG_DAMAGED, 0},
        {"[A]\nkind = cable\n", NETRUNTIME_NETCONFIG_DAMAGED, 0},
        {"[A]\naddress = 127.0.8\n", NETRUNTIME_NETCONFIG_DAMAGED, 0},
        {"[A]\n[A]\n", NETRUNTIME_NETCONFIG_DAMAGED, 0},
        {"[A\n", NETRUNTIME_NETCONFIG_DAMAGED, 0},
        {"[A]\ncolour = red\n", NETRUNTIME_NETCONFIG_DAMAGED, 0},
        {"[A]\ndefault = yes\n[B]\ndefault = yes\n", NETRUNTIME_NETCONFIG_DAMAGED, 0},
        {"[A name far longer than thirty-one]\n", NETRUNTIME_NETCONFIG_DAMAGED, 0},
        {"[A]\nkind = ethernet\naddress = 127.0.8.1\n\0\n"s, NETRUNTIME_NETCONFIG_DAMAGED, 0},
    };
    for (const Case& c : cases) {
        // Whatever file is already there must go first, or the "-" case would read that instead of
        // finding none.
        std::filesystem::remove(netHostDatabaseFile("mc0:"));
        if (c.text != "-")
            WriteDatabase(c.text);
        cNetConfig configs[4];
        // Starts non-zero because the failing cases must set the count to 0 themselves.
        unsigned int count = 7;
        EXPECT_EQ(cPlatform::EnumerateNetConfigurations(4, configs, &count), c.result) << c.text;
        EXPECT_EQ(count, c.count);
    }
    // 17408 bytes of '#' would otherwise read as one comment and give NETRUNTIME_NO_NETCONFIG; the
    // length alone makes the database damaged.
    WriteDatabase(std::string(17 * 1024, '#'));
    unsigned int count = 0;
    cNetConfig configs[1];
    EXPECT_EQ(cPlatform::EnumerateNetConfigurations(1, configs, &count), NETRUNTIME_NETCONFIG_DAMAGED);
}

TEST_F(StackTest, ModulePathsFollowTheDevice)
{
    struct Case {
        const char* base;
        const char* file;
        int disc;
        const char* path;
    };
    // On the disc the path after the device is upper-cased and takes the ";1" version suffix, and
    // the result is 1. Elsewhere case is kept and the result is 0. A separator is added unless the
    // base already ends in one or in the device's colon, and it follows the base: "host0:a\irx"
    // gets a backslash, "host0:irx" a slash.
    const Case cases[] = {
        {"cdrom0:\\irx", "netcnf.irx", 1, "cdrom0:\\IRX\\NETCNF.IRX;1"},
        {"cdrom0:\\irx\\", "netcnf.irx", 1, "cdrom0:\\IRX\\NETCNF.IRX;1"},
        {"host0:irx", "netcnf.irx", 0, "host0:irx/netcnf.irx"},
        {"host0:", "netcnf.irx", 0, "host0:netcnf.irx"},
        {"host0:a\\irx", "netcnf.irx", 0, "host0:a\\irx\\netcnf.irx"},
        {"host0:irx/", "x.irx", 0, "host0:irx/x.irx"},
    };
    for (const Case& c : cases) {
        char out[256];
        EXPECT_EQ(cPs2Platform::MakeModulePath(c.base, c.file, out), c.disc) << c.base;
        EXPECT_STREQ(out, c.path);
    }
}

TEST_F(StackTest, StartUpReachesConnectedAndAShutDownLeavesDev9Resident)
{
    WriteDatabase(kTwoKinds);
    StartWith("Home");
    // Beginning a start-up does not finish it; the work happens in the later passes that RunUntil
    // makes.
    EXPECT_EQ(cNetRuntime::m_uiState, static_cast<unsigned int>(cNetRuntime::kStateStarting));
    ASSERT_TRUE(RunUntil(cNetRuntime::kStateRunning));
    EXPECT_STREQ(cPlatform::GetStatusString(), "CONNECTED");
    EXPECT_STREQ(cNetRuntime::m_szStatusString, "CONNECTED");
    ASSERT_NE(cPlatform::GetLocalAddressString(), nullptr);
    EXPECT_STREQ(cPlatform::GetLocalAddressString(), "127.0.8.1");
    EXPECT_STREQ(cPlatform::GetIfDeviceName(), "smap0");
    EXPECT_EQ(cPlatform::IsIfDeviceLinkConnected(), 1);
    EXPECT_EQ(cProtocol::m_pTransport->GetState(), cTransport::kStateInService);
    EXPECT_STREQ(cProtocol::m_pTransport->GetLocalURL().GetURL(), "netruntime://127.0.8.1:3658");
    // The module's number is kept because an unchanged number is the proof, further down, that
    // dev9 was neither unloaded nor loaded a second time.
    const int dev9 = sceSifSearchModuleByName("dev9");
    ASSERT_GE(dev9, 0);
    EXPECT_GE(sceSifSearchModuleByName("NET_configuration"), 0);

    ASSERT_EQ(cNetRuntime::BeginShutdown(), 1);
    EXPECT_EQ(cNetRuntime::m_uiState, static_cast<unsigned int>(cNetRuntime::kStateShuttingDown));
    ASSERT_TRUE(RunUntil(cNetRuntime::kStateIdle));
    // An orderly shut-down ends with 1 here; an abandoned start-up also ends idle but leaves 0, so
    // the state alone does not tell them apart.
    EXPECT_EQ(cNetRuntime::m_lastError, 1);
    EXPECT_EQ(netHostOpenSockets(), 0);
    EXPECT_EQ(netHostInterfaceAddress(), 0u);
    EXPECT_LT(sceSifSearchModuleByName("ent_smap"), 0);
    EXPECT_LT(sceSifSearchModuleByName("eenetctl"), 0);
    EXPECT_EQ(sceSifSearchModuleByName("dev9"), dev9);

    // No configuration is named again: the name chosen before the first start-up still holds.
    ASSERT_EQ(cNetRuntime::BeginStartup(), 1);
    ASSERT_TRUE(RunUntil(cNetRuntime::kStateRunning));
    EXPECT_EQ(sceSifSearchModuleByName("dev9"), dev9) << "found resident, not loaded again";
    EXPECT_STREQ(cPlatform::GetLocalAddressString(), "127.0.8.1");
}

TEST_F(StackTest, PppoeTakesItsStateFromTheSessionInterface)
{
    WriteDatabase(kTwoKinds);
    StartWith("Fibre");
    ASSERT_TRUE(RunUntil(cNetRuntime::kStateRunning));
    // The cast is unchecked and holds only while the platform's stack is a cPs2EENetStack;
    // GetStatus is reached through that type.
    auto* stack = static_cast<cPs2EENetStack*>(cPlatform::m_pStack);
    ezEENetCtlStatus status;
    stack->GetStatus(&status);
    EXPECT_EQ(status.iftype, 4);
    // Two interfaces are in play: ifname is the adaptor that carries the traffic, ifname2 the
    // session on top of it.
    EXPECT_STREQ(status.ifname, "smap0");
    EXPECT_STREQ(status.ifname2, "pppoe0");
    EXPECT_EQ(status.state, 3);
    EXPECT_EQ(status.link, 1);
    EXPECT_STREQ(status.message, "CONNECTED");
    EXPECT_STREQ(cPlatform::GetLocalAddressString(), "127.0.8.5");

    // The server's refusal reads in its own words, trailing blanks gone.
    netHostSetPppoeError(-302, "account suspended   ");
    // The error text is set before the event is raised, since the event itself carries only a name
    // and a code. No DoWork runs before the message is read.
    netHostRaiseEvent("pppoe0", SCE_EENETCTL_IEV_ERROR, 0);
    EXPECT_STREQ(stack->GetStatusString(), "account suspended");
    // The link is reported separately from the message, and both ways of asking must see the
    // change without another DoWork.
    netHostSetLinkActive(false);
    stack->GetStatus(&status);
    EXPECT_EQ(status.link, 0);
    EXPECT_EQ(cPlatform::IsIfDeviceLinkConnected(), 0);
}

TEST_F(StackTest, AStartUpTheStackAbandonsReturnsToIdleWithItsError)
{
    WriteDatabase(kTwoKinds);
    // "Spare" names no address: its interface cannot come up.
    StartWith("Spare");
    ASSERT_TRUE(RunUntil(cNetRuntime::kStateIdle));
    EXPECT_EQ(cNetRuntime::m_lastError, 0);
    // The stack object outlives the failed start-up and can still be asked for its state.
    EXPECT_EQ(cPlatform::m_pStack->m_uiState, 1u);
    EXPECT_EQ(cPlatform::GetLocalAddressString(), nullptr);

    // A configuration that is not in the database fails at once.
    cPlatform::SetUserConfigName("Nowhere");
    // The lookup happens inside BeginStartup, before the state changes, so the caller learns of
    // the failure from the result and there is nothing to shut down.
    EXPECT_EQ(cNetRuntime::BeginStartup(), 0);
    EXPECT_EQ(cNetRuntime::m_uiState, static_cast<unsigned int>(cNetRuntime::kStateIdle));
}

TEST_F(StackTest, AFailedReadOfAConfigurationLeavesItsModulesLoaded)
{
    WriteDatabase(kTwoKinds);
    sceNetcnfifData data;
    // A failed lookup returns without unloading, whereas a successful one unloads on its way out.
    EXPECT_EQ(cPs2Platform::GetConfigProperties("mc0:", "Nowhere", &data), 0);
    EXPECT_GE(sceSifSearchModuleByName("eznetcnf"), 0) << "as the console left them";
    // This call must cope with modules that are already resident, and its success is what finally
    // removes them.
    EXPECT_EQ(cPs2Platform::GetConfigProperties("mc0:", "Home", &data), 1);
    EXPECT_EQ(data.dev_type, 3);
    EXPECT_EQ(data.address, sceEENetInetAddr("127.0.8.1"));
    EXPECT_LT(sceSifSearchModuleByName("eznetcnf"), 0);
}

TEST_F(StackTest, SendErrorsAreNotLookedAt)
{
    WriteDatabase(kTwoKinds);
    StartWith("Home");
    ASSERT_TRUE(RunUntil(cNetRuntime::kStateRunning));
    cHostURL nowhere;
    nowhere.SetURL("netruntime://not-an-address:0");
    // This is the protocol's shared message, so the test does not free it.
    cMessage* m = cProtocol::CreateMessage();
    m->AddDataString("lost");
    // The destination has no usable address and port 0, yet the result is 1: from a transport in
    // service it does not tell whether anything was sent.
    EXPECT_EQ(cProtocol::m_pTransport->Send(&nowhere, m->GetBuffer()), 1);
}

TEST_F(StackTest, AnUnknownDeviceTypeNeverLeavesConfigInit)
{
    WriteDatabase(kTwoKinds);
    StartWith("Home");
    auto* stack = static_cast<cPs2EENetStack*>(cPlatform::m_pStack);
    // The type has to be replaced after StartWith has read the configuration and before the first
    // DoWork acts on it.
    stack->m_configProperties.dev_type = 7;
    for (int i = 0; i < 10; ++i)
        cNetRuntime::DoWork();
    // An unknown type raises no error: after ten passes the stack waits in the same state and the
    // runtime still says it is starting.
    EXPECT_EQ(stack->m_libEENetState, NETRUNTIME_PS2_EENET_STATE_DEVICE_CONFIG_INIT);
    EXPECT_EQ(cNetRuntime::m_uiState, static_cast<unsigned int>(cNetRuntime::kStateStarting));
}

TEST_F(StackTest, TheUniqueIdIsTheInterfacesHardwareAddress)
{
    WriteDatabase(kTwoKinds);
    StartWith("Home");
    ASSERT_TRUE(RunUntil(cNetRuntime::kStateRunning));
    uint8_t address[6];
    netHostHardwareAddress(address);
    // Twelve hexadecimal digits, four zeros and the NUL make 17. An address of 0A 1B 2C 3D 4E 5F
    // would give "0A1B2C3D4E5F0000".
    char expected[17];
    std::snprintf(expected, sizeof expected, "%02X%02X%02X%02X%02X%02X0000", address[0], address[1], address[2],
                  address[3], address[4], address[5]);
    EXPECT_STREQ(cPs2EENetStack::PlatformUniqueID(), expected);
    // Rules out a fixed identifier, which would pass the comparison above if the host's address
    // happened to be 01 to 06.
    EXPECT_NE(std::string(cPs2EENetStack::PlatformUniqueID()), "0102030405060000");
}

}  // namespace
