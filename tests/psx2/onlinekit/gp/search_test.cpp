// Profile searches on the service's search server, a page a connection.
#include <gtest/gtest.h>

#include "tests/psx2/onlinekit/gp/PresenceClient.h"
#include "tools/testservice/Accounts.h"
#include "tools/testservice/SearchServer.h"

using namespace presencetest;

namespace {

// Each test starts with a service holding seven accounts and one client logged in as alpha. The
// order in which accounts are added matters: skater1 comes second, and the paging test expects it
// to be profile 5001.
class PresenceSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        servicetest::InstallHeapHooks();
        netHostReset();
        netHostStartInterfaceForTests("127.0.7.1");
        service = std::make_unique<servicetest::Service>("127.0.7.2");
        std::string error;
        // Five nicks contain "skater". The goalie sits among them and must be left out, and the
        // capital in Skater5 shows that matching ignores case.
        for (const char* nick : {"alpha", "skater1", "skater2", "goalie", "skater3", "skater4", "Skater5"})
            ASSERT_TRUE(testservice::AddAccount(service->dir.string(), nick, std::string(nick) + "@x.com", "pw",
                                                nullptr, &error));
        client = std::make_unique<Client>("127.0.7.2");
        ASSERT_EQ(client->Login("alpha", "pw"), GP_NO_ERROR);
        ASSERT_TRUE(client->WaitLogin());
    }
    void TearDown() override
    {
        // The client goes while the service it is connected to still runs, and the network is
        // reset once both are gone.
        client.reset();
        service.reset();
        netHostReset();
    }
    std::unique_ptr<servicetest::Service> service;
    std::unique_ptr<Client> client;
};

TEST_F(PresenceSearch, AReplyWithMoreStartsTheNextPageByItself)
{
    // The call returns before any reply; the pages arrive while PumpUntil drives the client. One
    // call is made, yet two pages are awaited.
    ASSERT_EQ(gpiProfileSearch(&client->connection, "skater", "", "", "", 0, 0, GP_NON_BLOCKING, OnPage,
                               &client->heard),
              GP_NO_ERROR);
    ASSERT_TRUE(servicetest::PumpUntil([&] { return client->heard.pages.size() == 2; }, client->Pump()));
    const auto& pages = client->heard.pages;
    // With three matches to a page, five matches split into 3 with GP_MORE and 5 - 3 = 2 with
    // GP_DONE.
    EXPECT_EQ(pages[0].numMatches, testservice::kSearchPageSize);
    EXPECT_EQ(pages[0].more, GP_MORE);
    EXPECT_EQ(pages[1].numMatches, 5 - testservice::kSearchPageSize);
    EXPECT_EQ(pages[1].more, GP_DONE);
    // Joining the pages in order shows that none of the five is lost or repeated where one page
    // ends and the next begins.
    std::vector<std::string> nicks;
    for (const auto& page : client->heard.pageMatches)
        for (const GPSearchMatch& m : page)
            nicks.push_back(m.nick);
    EXPECT_EQ(nicks, (std::vector<std::string>{"skater1", "skater2", "skater3", "skater4", "Skater5"}));
    EXPECT_EQ(client->heard.pageMatches[0][0].profile, 5001);
    EXPECT_STREQ(client->heard.pageMatches[0][0].email, "skater1@x.com");
    std::string log = service->Log("search.log");
    // The second request skips the three matches already delivered.
    EXPECT_NE(log.find("skip 0"), std::string::npos);
    EXPECT_NE(log.find("skip 3"), std::string::npos) << log;
    // The condition is never true, so this simply pumps for a tenth of a second. A third page or a
    // search left in the list would show up here.
    servicetest::PumpUntil([] { return false; }, client->Pump(), 0.1);
    EXPECT_EQ((*client)->numSearches, 0);
    EXPECT_EQ(client->heard.pages.size(), 2u);
}

TEST_F(PresenceSearch, TheCallbackCanStopThePaging)
{
    // Five matches need two pages, so a single page can only come from the callback's refusal to
    // go on.
    client->heard.stopAfterPages = 1;
    ASSERT_EQ(gpiProfileSearch(&client->connection, "skater", "", "", "", 0, 0, GP_NON_BLOCKING, OnPage,
                               &client->heard),
              GP_NO_ERROR);
    ASSERT_TRUE(servicetest::PumpUntil([&] { return client->heard.pages.size() == 1; }, client->Pump()));
    servicetest::PumpUntil([] { return false; }, client->Pump(), 0.2);
    EXPECT_EQ(client->heard.pages.size(), 1u);
    EXPECT_EQ((*client)->numSearches, 0);
}

TEST_F(PresenceSearch, NoMatchAndNoCriteria)
{
    // An e-mail address alone is enough as a criterion. Nothing pumps the client between this call
    // and the checks, so the callback must have run inside it.
    ASSERT_EQ(gpiProfileSearch(&client->connection, "", "nobody@x.com", "", "", 0, -4, GP_BLOCKING, OnPage,
                               &client->heard),
              GP_NO_ERROR);
    ASSERT_EQ(client->heard.pages.size(), 1u) << "a blocking search has called back when it returns";
    EXPECT_EQ(client->heard.pages[0].numMatches, 0);
    EXPECT_EQ(client->heard.pages[0].more, GP_DONE);

    // The count is taken first to show that a search without criteria is refused before a socket
    // is opened for it.
    int sockets = netHostOpenSockets();
    EXPECT_EQ(gpiProfileSearch(&client->connection, "", "", "", "", 0, 0, GP_NON_BLOCKING, OnPage, &client->heard),
              GP_PARAMETER_ERROR);
    EXPECT_STREQ((*client)->errorString, "No search criteria.");
    EXPECT_EQ(netHostOpenSockets(), sockets);
}

TEST(PresenceSearchRefused, ARefusedSearchConnectionEndsOnlyThatSearch)
{
    servicetest::InstallHeapHooks();
    netHostReset();
    netHostStartInterfaceForTests("127.0.7.1");
    {
        // No service is started at this address and the client never logs in. The inner block
        // destroys the client before the network is reset.
        Client client("127.0.7.5");
        ASSERT_EQ(gpiProfileSearch(&client.connection, "x", "", "", "", 0, 0, GP_NON_BLOCKING, OnPage, &client.heard),
                  GP_NO_ERROR);
        ASSERT_TRUE(servicetest::PumpUntil([&] { return !client.heard.pages.empty(); }, client.Pump()));
        // The failure is reported twice: to the search callback as a result, and to the error
        // callback as a non-fatal error.
        EXPECT_EQ(client.heard.pages[0].result, GP_SERVER_ERROR);
        ASSERT_FALSE(client.heard.errors.empty());
        EXPECT_EQ(client.heard.errors[0].errorCode, GP_SEARCH_CONNECTION_FAILED);
        EXPECT_EQ(client.heard.errors[0].fatal, GP_NON_FATAL);
        EXPECT_EQ(client->numSearches, 0);
    }
    netHostReset();
}

}  // namespace
