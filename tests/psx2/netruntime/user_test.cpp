// The runtime's users: the local player's login through the presence client
// on the service, the runtime codes of its failures, the error hook, and the
// public attributes every player carries.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/ee/ee.h"
#include "host/net/NetHost.h"
#include "host/net/OnlineSettings.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/netlibs/netmanager/netruntime/inc/User.h"
#include "tests/psx2/onlinekit/ServiceFixture.h"
#include "tools/testservice/Accounts.h"

namespace {

constexpr const char* kService = "127.0.7.20";

// Two lists in step: the same index in codes and backend belongs to the same call of the hook.
struct HookCalls {
    std::vector<int> codes;
    std::vector<int> backend;
};
void recordHook(int localError, int backendError, const char*, void* data)
{
    // data is the pointer given to SetErrorHandlerMethod, here the fixture's hook member. Both
    // lists must grow on every call, or the index lookup in AForcedDisconnectReachesTheHook would
    // pair the wrong values.
    static_cast<HookCalls*>(data)->codes.push_back(localError);
    static_cast<HookCalls*>(data)->backend.push_back(backendError);
}

class Users : public ::testing::Test {
protected:
    void SetUp() override
    {
        servicetest::InstallHeapHooks();
        netHostReset();
        netHostStartInterfaceForTests("127.0.7.21");
        settings = std::string(eeUserDirectory()) + "/online.cfg";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the settings are forgotten and read afresh. Both hosts point at the loopback service.
        std::ofstream(settings) << "presence = " << kService << "\nsearch = " << kService << "\n";
        netHostForgetOnlineSettings();
        description.SetApplicationTitle("krex2004ps2");
        description.m_uiApplicationProductID = 765;
        // The session keeps only a pointer to a fixture member, so TearDown must set it to null
        // before the fixture goes. The UserRecords tests also count on finding no description.
        cSession::m_pDescription = &description;
        cUser::SetErrorHandlerMethod(recordHook, &hook);
    }
    void TearDown() override
    {
        // The user goes first, while the hook, the description and the network interface it may
        // use are still in place.
        cUser::Disconnect();
        cUser::SetErrorHandlerMethod(nullptr, nullptr);
        cSession::m_pDescription = nullptr;
        std::filesystem::remove(settings);
        netHostForgetOnlineSettings();
        netHostReset();
    }
    bool Settle(const std::function<bool()>& done)
    {
        return servicetest::PumpUntil(done, [] { cUser::DoWork(); });
    }
    // Waits for an end state, good or bad, so the caller must still check which one was reached.
    // The null and pending states do not count: called without a connect begun, it would not come
    // true.
    bool Settled()
    {
        return Settle([] {
            eUserState s = cUser::GetLocalUserState();
            return s == kUserConnected || s == kUserConnectFailure || s == kNewUserConnectFailure;
        });
    }
    testservice::Account Add(servicetest::Service& service, const char* nick, const char* password)
    {
        testservice::Account made;
        std::string error;
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
        // If adding fails, the test is marked failed and a default Account is returned.
        EXPECT_TRUE(testservice::AddAccount(service.dir.string(), nick, std::string(nick) + "@krex2004ps2.com",
                                            password, &made, &error));
        return made;
    }

    std::string settings;
    cSessionDescription description;
    HookCalls hook;
};

TEST_F(Users, ALoginReachesConnectedAndAnnouncesOnline)
{
    servicetest::Service service(kService);
    testservice::Account alpha = Add(service, "alpha", "Secret42");
    EXPECT_EQ(cUser::GetLocalUserState(), kUserNull);
    ASSERT_EQ(cUser::BeginUserConnect("alpha", "Secret42", nullptr), 1);
    // Beginning a connect only starts it; the result arrives through the DoWork calls made by
    // Settled.
    EXPECT_EQ(cUser::GetLocalUserState(), kUserConnectPending);
    ASSERT_TRUE(Settled());
    cUser* user = cUser::GetLocalUser();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetState(), kUserConnected);
    EXPECT_EQ(user->m_profile.m_profileID, static_cast<unsigned int>(alpha.profileid));
    // No address was given, so it is built from the nick and the title set in SetUp: "alpha", then
    // "@krex2004ps2", then ".com".
    EXPECT_STREQ(user->GetEmail(), "alpha@krex2004ps2.com") << "the default address names the title";
    EXPECT_TRUE(hook.codes.empty());
    // The status reaches the service's log some time after the state turns to connected, so this
    // needs more pumping.
    ASSERT_TRUE(Settle([&] { return service.Log().find("status alpha 1 Online") != std::string::npos; }))
        << service.Log();
    // Logging out is part of the disconnect.
    EXPECT_EQ(cUser::Disconnect(), 1);
    EXPECT_EQ(cUser::GetLocalUserState(), kUserNull);
    // The first call removed the local user, so there is nothing left to disconnect and the answer
    // is 0.
    EXPECT_EQ(cUser::Disconnect(), 0);
    ASSERT_TRUE(Settle([&] { return service.Log().find("logout alpha") != std::string::npos; }));
}

TEST_F(Users, ANewAccountThenItsLogin)
{
    servicetest::Service service(kService);
    ASSERT_EQ(cUser::BeginNewUserConnect("rookie", "Fresh77", nullptr), 1);
    EXPECT_EQ(cUser::GetLocalUserState(), kNewUserConnectPending);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(cUser::GetLocalUserState(), kUserConnected);
    unsigned int made = cUser::GetLocalUser()->m_profile.m_profileID;
    EXPECT_NE(made, 0u);
    // Begun without a Disconnect: the login takes the place of the connected new user. The same
    // profile number afterwards shows that the account was found again, not made twice.
    ASSERT_EQ(cUser::BeginUserConnect("rookie", "Fresh77", nullptr), 1);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(cUser::GetLocalUserState(), kUserConnected);
    EXPECT_EQ(cUser::GetLocalUser()->m_profile.m_profileID, made);
}

TEST_F(Users, FailuresGiveTheirStatesAndRuntimeCodes)
{
    struct {
        const char* name;
        // Modes make the service misbehave on purpose; an empty list is a normal service.
        std::vector<std::string> modes;
        // When false the accounts are still written but nothing listens on the address, which
        // gives the refused connection.
        bool serve;
        // Goes into the settings file; empty means there is no host to connect to. That case ends
        // in -77, the refused one in -67.
        const char* presence;
        const char* nick;
        const char* password;
        bool newUser;
        eUserState state;
        int code;
    } cases[] = {
        {"wrong password", {}, true, kService, "alpha", "guess", false, kUserConnectFailure, -66},
        {"unknown nick", {}, true, kService, "nobody", "x", false, kUserConnectFailure, -64},
        {"taken nick", {}, true, kService, "alpha", "x", true, kNewUserConnectFailure, -69},
        {"no such host", {}, false, "", "alpha", "Secret42", false, kUserConnectFailure, -77},
        {"refused connection", {}, false, kService, "alpha", "Secret42", false, kUserConnectFailure, -67},
        {"wrong server proof", {"presence-wrong-proof"}, true, kService, "alpha", "Secret42", false,
         kUserConnectFailure, -77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that codes[0] below is the first error of this case and not of
        // an earlier one.
        hook = HookCalls{};
        servicetest::Service service(kService, c.modes, c.serve);
        Add(service, "alpha", "Secret42");
        // Opening the stream cuts the file to nothing, so it now holds the presence line alone,
        // without the search line from SetUp.
        std::ofstream(settings) << "presence = " << c.presence << "\n";
        netHostForgetOnlineSettings();
        if (c.newUser)
            cUser::BeginNewUserConnect(c.nick, c.password, nullptr);
        else
            cUser::BeginUserConnect(c.nick, c.password, nullptr);
        ASSERT_TRUE(Settled());
        EXPECT_EQ(cUser::GetLocalUserState(), c.state);
        // The failed user stays as the local user until Disconnect, which is why its last error
        // and error string can still be read here.
        EXPECT_EQ(cUser::GetLocalUser()->m_lastError, c.code);
        ASSERT_FALSE(hook.codes.empty());
        EXPECT_EQ(hook.codes[0], c.code);
        EXPECT_NE(std::string(cUser::GetLocalUser()->GetLastErrorString()), "");
        // The next attempt replaces the failed user.
        cUser* failed = cUser::GetLocalUser();
        (void)failed;
        cUser::Disconnect();
    }
}

TEST_F(Users, AForcedDisconnectReachesTheHook)
{
    servicetest::Service service(kService, {"presence-forced-disconnect"});
    Add(service, "alpha", "Secret42");
    cUser::BeginUserConnect("alpha", "Secret42", nullptr);
    ASSERT_TRUE(Settle([&] { return std::find(hook.codes.begin(), hook.codes.end(), -82) != hook.codes.end(); }));
    // The position of -82 in codes picks the backend value of the same call. Its 6 fits the (4, 6)
    // pair that RuntimeCodeOf turns into -82.
    EXPECT_EQ(hook.backend[std::find(hook.codes.begin(), hook.codes.end(), -82) - hook.codes.begin()], 6);
}

TEST(UserRecords, PublicAttributesFillThirtyTwoSlots)
{
    servicetest::InstallHeapHooks();
    cUser user;
    EXPECT_EQ(user.SetPublicAttribute(nullptr, "v"), 0);
    EXPECT_EQ(user.SetPublicAttribute("k", nullptr), 0);
    // Each key is new and takes a slot of its own, so each call answers 1 and the table is exactly
    // full after key31.
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(user.SetPublicAttribute(("key" + std::to_string(i)).c_str(), "v"), 1) << i;
    EXPECT_EQ(user.SetPublicAttribute("key32", "v"), 0) << "the 33rd is refused";
    EXPECT_EQ(user.m_uiNumPublicAttributes, 32u);
    // With every slot used even an update is refused.
    EXPECT_EQ(user.SetPublicAttribute("key3", "w"), 0);
    char value[32] = "";
    ASSERT_EQ(user.GetPublicAttribute("key3", value), 1);
    EXPECT_STREQ(value, "v");

    cUser other;
    EXPECT_EQ(other.SetPublicAttribute("pos", "C"), 1);
    // A refusal answers 0 too, so the return value alone does not tell an update from a failure;
    // the value has to be read back.
    EXPECT_EQ(other.SetPublicAttribute("pos", "LW"), 0) << "an update answers 0";
    ASSERT_EQ(other.GetPublicAttribute("pos", value), 1);
    EXPECT_STREQ(value, "LW");
    EXPECT_EQ(other.GetPublicAttribute("none", value), 0);
    // Long keys and values are kept to their fields.
    std::string longText(80, 'x');
    // The 80 characters are cut to 31, which with the terminator just fill the 32 bytes of the
    // value buffer. Too long a value is shortened, not refused, and still answers 1.
    EXPECT_EQ(other.SetPublicAttribute("long", longText.c_str()), 1);
    ASSERT_EQ(other.GetPublicAttribute("long", value), 1);
    EXPECT_EQ(std::string(value), std::string(31, 'x'));
    char key[32] = "";
    // The walk starts with "pos" and goes on to "long", the order in which they were added.
    ASSERT_EQ(other.FindFirstPublicAttribute(key), 1);
    EXPECT_STREQ(key, "pos");
    ASSERT_EQ(other.FindNextPublicAttribute(key), 1);
    EXPECT_STREQ(key, "long");
    // A marker in the buffer shows that reaching the end answers 0 without writing to key.
    std::strcpy(key, "untouched");
    EXPECT_EQ(other.FindNextPublicAttribute(key), 0);
    EXPECT_STREQ(key, "untouched");
}

TEST(UserRecords, PasswordsNamesAndAddressesKeepToTheirFields)
{
    servicetest::InstallHeapHooks();
    cUser user;
    // Thirty characters is the longest password taken. One more is refused as a whole, and the
    // earlier password stays as it was.
    EXPECT_EQ(user.SetPassword(std::string(30, 'p').c_str()), 1);
    EXPECT_EQ(user.SetPassword(std::string(31, 'q').c_str()), 0);
    EXPECT_EQ(std::string(user.m_passwordString), std::string(30, 'p'));
    cUser fresh;
    EXPECT_EQ(fresh.SetPassword(std::string(31, 'q').c_str()), 0);
    EXPECT_EQ(fresh.m_passwordValid, 0);
    EXPECT_EQ(user.m_profile.SetName(std::string(31, 'n').c_str()), 0);
    EXPECT_EQ(user.m_profile.SetName("alpha"), 1);
    // Unlike a password or a name, too long an address is accepted and cut, here from 70
    // characters to 50.
    EXPECT_EQ(user.SetEmail(std::string(70, 'e').c_str()), 1);
    EXPECT_EQ(std::string(user.GetEmail()).size(), 50u);
    EXPECT_EQ(user.SetEmail(nullptr), 0);
    cProfile copy = user.m_profile;
    EXPECT_STREQ(copy.m_name, "alpha");
    EXPECT_EQ(copy.m_bNameValid, 1);
    // Without a session description the address still names the game.
    cHostURL remote;
    remote.SetURL("netruntime://10.0.0.2:9103");
    // A user made with a remote address is another player: not local, without a connection of its
    // own, and not counted by GetLocalUserState, which still reports no user.
    cUser player("bravo", "pw", nullptr, &remote);
    EXPECT_EQ(player.m_bIsLocal, 0);
    EXPECT_EQ(player.m_pConnection, nullptr);
    EXPECT_STREQ(player.GetEmail(), "bravo@krexpro.com");
    EXPECT_EQ(cUser::GetLocalUserState(), kUserNull);
}

TEST(UserRecords, RuntimeCodesOfThePresenceErrors)
{
    EXPECT_EQ(cUser::RuntimeCodeOf(3, 263), -77);
    EXPECT_EQ(cUser::RuntimeCodeOf(4, 0), -72);
    EXPECT_EQ(cUser::RuntimeCodeOf(4, 6), -82);
    // The second number has a meaning only together with the first: 260 gives -66 under 4, but 0
    // under 1. A pair without a runtime code, such as (4, 2305), also gives 0.
    EXPECT_EQ(cUser::RuntimeCodeOf(4, 260), -66);
    EXPECT_EQ(cUser::RuntimeCodeOf(4, 3587), -75);
    EXPECT_EQ(cUser::RuntimeCodeOf(4, 2305), 0);
    EXPECT_EQ(cUser::RuntimeCodeOf(1, 260), 0);
}

}  // namespace
