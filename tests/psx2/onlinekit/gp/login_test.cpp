// Logging in on the service: both proofs, new accounts, the service's
// refusals, a dead server, a deleted profile, a forced disconnect, logout.
#include <gtest/gtest.h>

#include "tests/psx2/onlinekit/gp/PresenceClient.h"
#include "tools/testservice/Accounts.h"

using namespace presencetest;
using servicetest::Service;

namespace {

// Runs the presence client against the real test service on a loopback address. A typical test
// starts a Service, adds an account to its folder, logs a Client in and pumps until the login
// callback is heard, then compares the callback data, the client's state and sometimes the
// service's log. Service modes make the server misbehave on purpose. The Client is declared after
// the Service, so it is destroyed first, while the server still runs.
constexpr const char* kService = "127.0.7.2";

class PresenceLogin : public ::testing::Test {
protected:
    void SetUp() override
    {
        servicetest::InstallHeapHooks();
        // Clears what an earlier test may have left before the console's interface is started on
        // its own address.
        netHostReset();
        netHostStartInterfaceForTests("127.0.7.1");
    }
    void TearDown() override { netHostReset(); }

    testservice::Account AddAccount(Service& service, const char* nick, const char* password)
    {
        testservice::Account made;
        std::string error;
        // The e-mail address is built from the nick exactly as Client::Login builds it; if the two
        // differed, logins would not find the account.
        EXPECT_TRUE(testservice::AddAccount(service.dir.string(), nick, std::string(nick) + "@krex2004ps2.com",
                                            password, &made, &error))
            << error;
        return made;
    }
};

TEST_F(PresenceLogin, ReachesConnectedWithTheServicesProfile)
{
    Service service(kService);
    testservice::Account alpha = AddAccount(service, "alpha", "Secret42");
    Client client(kService);
    ASSERT_EQ(client.Login("alpha", "Secret42"), GP_NO_ERROR);
    // Set to the opposite of what is expected, so the check fails if the call leaves it untouched.
    GPEnum connected = GP_CONNECTED;
    gpIsConnected(&client.connection, &connected);
    EXPECT_EQ(connected, GP_NOT_CONNECTED) << "not while negotiating";
    ASSERT_TRUE(client.WaitLogin());
    EXPECT_EQ(client.heard.login.result, GP_NO_ERROR);
    // The ids come from the account file, so this proves that the service's own profile arrived
    // and not merely some number.
    EXPECT_EQ(client.heard.login.profile, alpha.profileid);
    EXPECT_EQ(client->profileid, alpha.profileid);
    EXPECT_EQ(client->userid, alpha.userid);
    EXPECT_NE(client->sessKey, 0);
    gpIsConnected(&client.connection, &connected);
    EXPECT_EQ(connected, GP_CONNECTED);
    EXPECT_TRUE(client.heard.errors.empty());
    // The service's side of the same event: its log names the nick and the profile.
    EXPECT_NE(service.Log().find("login alpha " + std::to_string(alpha.profileid)), std::string::npos);
}

TEST_F(PresenceLogin, NewAccountIsMadeThenLoggedIn)
{
    Service service(kService);
    // Takes the first place in the account file, so the new account must be the second,
    // accounts[1].
    AddAccount(service, "first", "one");
    Client client(kService);
    ASSERT_EQ(client.Login("Newcomer", "Fresh77", true), GP_NO_ERROR);
    ASSERT_TRUE(client.WaitLogin());
    EXPECT_EQ(client.heard.login.result, GP_NO_ERROR);
    std::vector<testservice::Account> accounts = testservice::LoadAccounts(service.dir.string());
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(accounts[1].nick, "Newcomer");
    EXPECT_EQ(client.heard.login.profile, accounts[1].profileid);
    // One call both makes the account and logs it in; no second login is needed.
    EXPECT_EQ(client.State(), GPI_CONNECTED);
    // The service keeps the password's digest, never the password.
    std::string file = servicetest::ReadFile(testservice::AccountsPath(service.dir.string()));
    EXPECT_EQ(file.find("Fresh77"), std::string::npos);
    EXPECT_NE(file.find(testservice::PasswordDigest("Fresh77")), std::string::npos);

    // The account now logs in like any other.
    Client again(kService);
    // The first client has not logged out yet, so this also shows that a second login to the same
    // account is accepted.
    ASSERT_EQ(again.Login("Newcomer", "Fresh77"), GP_NO_ERROR);
    ASSERT_TRUE(again.WaitLogin());
    EXPECT_EQ(again.heard.login.profile, accounts[1].profileid);
}

// The code names the exact reason and the result its broad class; the error callback gets both,
// the login callback only the result.
struct Refusal {
    const char* name;
    std::vector<std::string> modes;
    const char* nick;
    const char* password;
    bool newUser;
    GPErrorCode code;
    GPResult result;
};

// Each refusal reaches the error callback first, then the login callback
// with the failing result, and leaves the client disconnected.
TEST_F(PresenceLogin, RefusalsReachBothCallbacksAndDisconnect)
{
    // The service turns down three of these, which gives GP_SERVER_ERROR. In the wrong proof case
    // the password is right but the server fails to prove itself, so the client gives up with
    // GP_NETWORK_ERROR.
    const Refusal cases[] = {
        {"wrong password", {}, "alpha", "guess", false, GP_LOGIN_BAD_PASSWORD, GP_SERVER_ERROR},
        {"unknown nick", {}, "nobody", "Secret42", false, GP_LOGIN_BAD_NICK, GP_SERVER_ERROR},
        {"wrong server proof", {"presence-wrong-proof"}, "alpha", "Secret42", false, GP_LOGIN_SERVER_AUTH_FAILED,
         GP_NETWORK_ERROR},
        {"taken nick", {}, "alpha", "other", true, GP_NEWUSER_BAD_NICK, GP_SERVER_ERROR},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case on the same address. The one before is stopped and its folder
        // removed when its pass through the loop ends, so no account or mode carries over.
        Service service(kService, c.modes);
        testservice::Account alpha = AddAccount(service, "alpha", "Secret42");
        Client client(kService);
        // The request itself is accepted; the refusal arrives later, through the callbacks.
        ASSERT_EQ(client.Login(c.nick, c.password, c.newUser), GP_NO_ERROR);
        ASSERT_TRUE(client.WaitLogin());
        ASSERT_FALSE(client.heard.errors.empty());
        EXPECT_EQ(client.heard.errors[0].errorCode, c.code);
        EXPECT_EQ(client.heard.errors[0].result, c.result);
        EXPECT_EQ(client.heard.errors[0].fatal, GP_FATAL);
        EXPECT_EQ(client.heard.login.result, c.result);
        // A taken nick names the profile that holds it.
        EXPECT_EQ(client.heard.login.profile, c.code == GP_NEWUSER_BAD_NICK ? alpha.profileid : 0);
        EXPECT_EQ(client.State(), GPI_DISCONNECTED);
        GPEnum connected = GP_CONNECTED;
        gpIsConnected(&client.connection, &connected);
        EXPECT_EQ(connected, GP_NOT_CONNECTED);
    }
}

TEST_F(PresenceLogin, ADeadServerIsARefusedConnection)
{
    Client client("127.0.7.4");
    // No service runs in this test, yet the call succeeds: it only starts the connection, and the
    // refusal is found while pumping.
    ASSERT_EQ(client.Login("alpha", "Secret42"), GP_NO_ERROR);
    ASSERT_TRUE(client.WaitLogin());
    ASSERT_EQ(client.heard.errors.size(), 1u);
    EXPECT_EQ(client.heard.errors[0].errorCode, GP_LOGIN_CONNECTION_FAILED);
    EXPECT_EQ(client.heard.errors[0].result, GP_SERVER_ERROR);
    EXPECT_EQ(client.heard.errorTexts[0], "The server has refused the connection.");
    EXPECT_EQ(client.heard.login.result, GP_SERVER_ERROR);
    EXPECT_EQ(client.State(), GPI_DISCONNECTED);
}

TEST_F(PresenceLogin, AHostThatCannotBeResolvedFailsAtOnce)
{
    Client client("");
    EXPECT_EQ(client.Login("alpha", "Secret42"), GP_NETWORK_ERROR);
    // The failure is returned by Login itself and still reaches the login callback, so a caller
    // that watches only one of the two learns of it.
    ASSERT_TRUE(client.WaitLogin());
    EXPECT_EQ(client.heard.login.result, GP_NETWORK_ERROR);
    ASSERT_FALSE(client.heard.errors.empty());
    EXPECT_EQ(client.heard.errorTexts[0], "Could not resolve connection mananger host name.");
    EXPECT_EQ(netHostOpenSockets(), 0) << "the sockets of the failed start are closed";
}

TEST_F(PresenceLogin, ADeletedProfileIsDroppedAndTheLoginRetriedWithoutIds)
{
    Service service(kService, {"presence-deleted-profile"});
    testservice::Account alpha = AddAccount(service, "alpha", "Secret42");
    Client client(kService);
    ASSERT_EQ(client.Login("alpha", "Secret42"), GP_NO_ERROR);
    ASSERT_TRUE(client.WaitLogin());
    ASSERT_EQ(client.heard.login.result, GP_NO_ERROR);
    // The profile's info is cached, so the next login names its ids.
    GPIOperation_s* op = nullptr;
    ASSERT_EQ(gpiAddOperation(&client.connection, GPI_GET_INFO, nullptr, &op, GP_NON_BLOCKING, nullptr, nullptr),
              GP_NO_ERROR);
    // The id is copied now because the operation is gone once it completes, and op must not be
    // read after that.
    int opid = op->id;
    ASSERT_EQ(gpiSendGetInfo(&client.connection, alpha.profileid, opid), GP_NO_ERROR);
    // No callback was given, so the end is seen by the operation no longer being found.
    ASSERT_TRUE(servicetest::PumpUntil(
        [&] { return !gpiFindOperationByID(&client.connection, nullptr, opid); }, client.Pump()));
    // Without this cached profile the second login would name no ids and the retry would not be
    // tested.
    ASSERT_NE(gpiFindProfileByUser(&client.connection, "alpha", "alpha@krex2004ps2.com"), nullptr);
    gpDisconnect(&client.connection);

    // Clears loginDone, or WaitLogin would return at once on the first login's answer. Assigning
    // in place keeps the address that the error callback was given.
    client.heard = Heard{};
    ASSERT_EQ(client.Login("alpha", "Secret42"), GP_NO_ERROR);
    ASSERT_TRUE(client.WaitLogin());
    EXPECT_EQ(client.heard.login.result, GP_NO_ERROR);
    EXPECT_EQ(client.heard.login.profile, alpha.profileid);
    EXPECT_TRUE(client.heard.errors.empty()) << "a deleted profile is not reported";
    std::string log = service.Log();
    // Two entries are needed, one for each login; the second search starts one past the first hit
    // so it cannot find the same one.
    size_t first = log.find("login alpha");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find("login alpha", first + 1), std::string::npos) << log;
}

TEST_F(PresenceLogin, AForcedDisconnectReachesTheErrorCallback)
{
    Service service(kService, {"presence-forced-disconnect"});
    AddAccount(service, "alpha", "Secret42");
    Client client(kService);
    ASSERT_EQ(client.Login("alpha", "Secret42"), GP_NO_ERROR);
    ASSERT_TRUE(client.WaitLogin());
    EXPECT_EQ(client.heard.login.result, GP_NO_ERROR);
    // The login succeeds first; pumping has to go on until the service's disconnect has been read
    // and handled.
    ASSERT_TRUE(servicetest::PumpUntil([&] { return client.State() == GPI_DISCONNECTED; }, client.Pump()));
    ASSERT_FALSE(client.heard.errors.empty());
    EXPECT_EQ(client.heard.errors[0].errorCode, GP_FORCED_DISCONNECT);
    EXPECT_EQ(client.heard.errors[0].result, GP_SERVER_ERROR);
    EXPECT_EQ(client.heard.errors[0].fatal, GP_FATAL);
    // After the disconnect, calls that need the link are refused as a parameter error, with the
    // reason left in errorString.
    EXPECT_EQ(gpSetStatus(&client.connection, GP_ONLINE, "Online", ""), GP_PARAMETER_ERROR);
    EXPECT_STREQ(client->errorString, "The connection has already been disconnected.");
}

TEST_F(PresenceLogin, DisconnectLogsOutAndALaterLoginResetsFirst)
{
    Service service(kService);
    AddAccount(service, "alpha", "Secret42");
    Client client(kService);
    ASSERT_EQ(client.Login("alpha", "Secret42"), GP_NO_ERROR);
    ASSERT_TRUE(client.WaitLogin());
    // A second login on a live connection is refused at once and leaves that connection up; it has
    // to be disconnected first.
    EXPECT_EQ(client.Login("alpha", "Secret42"), GP_PARAMETER_ERROR);
    EXPECT_STREQ(client->errorString, "Invalid connection.");
    gpDisconnect(&client.connection);
    EXPECT_EQ(client.State(), GPI_DISCONNECTED);
    // The step is empty: gpDisconnect has done the client's part, and only the service's own
    // thread still has to write its log.
    ASSERT_TRUE(servicetest::PumpUntil([&] { return service.Log().find("logout alpha") != std::string::npos; },
                                       [] {}));
    client.heard = Heard{};
    // The same connection is used again without another gpInitialize, so the login itself must
    // clear what the last session left.
    ASSERT_EQ(client.Login("alpha", "Secret42"), GP_NO_ERROR);
    ASSERT_TRUE(client.WaitLogin());
    EXPECT_EQ(client.heard.login.result, GP_NO_ERROR);
}

TEST_F(PresenceLogin, BadArgumentsAreRefusedWithoutCallbacks)
{
    Client client(kService);
    // Each row has one bad argument and the rest valid, so the text shows which check refused it.
    // The firewall value 2 is cast in because it is not one of the accepted values.
    struct {
        const char* nick;
        const char* email;
        const char* password;
        GPEnum firewall;
        const char* text;
    } cases[] = {
        {"", "a@b.c", "pw", GP_NO_FIREWALL, "Invalid nick."},
        {"alpha", nullptr, "pw", GP_NO_FIREWALL, "Invalid email."},
        {"alpha", "a@b.c", "", GP_NO_FIREWALL, "Invalid password."},
        {"alpha", "a@b.c", "pw", static_cast<GPEnum>(2), "Invalid firewall."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gpConnect(&client.connection, c.nick, c.email, c.password, c.firewall, GP_NON_BLOCKING, OnLogin,
                            &client.heard),
                  GP_PARAMETER_ERROR);
        EXPECT_STREQ(client->errorString, c.text);
    }
    EXPECT_EQ(gpConnect(&client.connection, "a", "a@b.c", "pw", GP_NO_FIREWALL, GP_NON_BLOCKING, nullptr, nullptr),
              GP_PARAMETER_ERROR);
    EXPECT_STREQ(client->errorString, "No callback.");
    EXPECT_EQ(gpSetCallback(&client.connection, static_cast<GPEnum>(6), OnError, nullptr), GP_PARAMETER_ERROR);
    EXPECT_STREQ(client->errorString, "Invalid func.");
    // Gives a callback that was merely queued its chance to run, so the two checks below also rule
    // out late ones.
    client.Process();
    EXPECT_FALSE(client.heard.loginDone);
    EXPECT_TRUE(client.heard.errors.empty());
    // Both a connection that was not initialized and a missing pointer to one are refused.
    GPConnection none = nullptr;
    EXPECT_EQ(gpProcess(&none), GP_PARAMETER_ERROR);
    EXPECT_EQ(gpProcess(nullptr), GP_PARAMETER_ERROR);
}

TEST_F(PresenceLogin, BlockingLoginReturnsWithTheResult)
{
    Service service(kService);
    testservice::Account alpha = AddAccount(service, "alpha", "Secret42");
    Client client(kService);
    // Nothing pumps here: the call runs the exchange itself and the login callback has been heard
    // by the time it returns. This works because the service answers from a thread of its own.
    ASSERT_EQ(gpConnect(&client.connection, "alpha", "alpha@krex2004ps2.com", "Secret42", GP_NO_FIREWALL,
                        GP_BLOCKING, OnLogin, &client.heard),
              GP_NO_ERROR);
    EXPECT_TRUE(client.heard.loginDone);
    EXPECT_EQ(client.heard.login.profile, alpha.profileid);
}

}  // namespace
