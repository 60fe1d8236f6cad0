// Web downloads over the console's network: every page of the game from a
// real web server (lighttpd), the test service's pages and its misbehaving
// ends (silence, early close, oversized bodies, errors, chunks), a link
// that is down, and the interface's download operation. The console is
// 127.0.42.1, the service 127.0.42.9, lighttpd 127.0.42.10.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Global/src/eventman/EventManager.h"
#include "host/ee/ee.h"
#include "host/net/NetHost.h"
#include "host/net/OnlineSettings.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/dunmarnet/Http.h"
#include "tests/psx2/dunmarnet/LighttpdServer.h"
#include "tests/psx2/netruntime/NetRuntimeFixture.h"
#include "tests/psx2/onlinekit/ServiceFixture.h"
#include "tools/testservice/HttpServer.h"

namespace {

const char kConsole[] = "127.0.42.1";
const char kService[] = "127.0.42.9";
const char kLighttpd[] = "127.0.42.10";
constexpr int kLighttpdPort = 29981;

// What one request ended with, copied out before Kill clears it. hadBody tells an empty page,
// which has a buffer of length 0, from a failure, which has no buffer; body is "" in both.
struct Download {
    eHttpError error = eHTTP_ERROR_NONE;
    bool done = false;
    bool hadBody = false;
    std::string body;
};

// Each test gets a running console runtime and a settings file naming the web host. UseWebHost
// picks the server, URL builds an address from that setting, and Get runs one request to its end.
// The request is a member, so TearDown can end one that a failed ASSERT left open.
class WebDownloads : public NetRuntimeTest {
protected:
    void SetUp() override
    {
        NetRuntimeTest::SetUp();
        servicetest::InstallHeapHooks();
        WriteDatabase(std::string("[Home]\nconnection = Flat\nkind = ethernet\naddress = ") + kConsole +
                      "\ndefault = yes\n");
        StartWith("Home");
        ASSERT_TRUE(RunUntil(cNetRuntime::kStateRunning));
        // Counted once the runtime is up, so sockets it holds itself belong to the baseline and a
        // later difference comes from the downloads.
        baseSockets = netHostOpenSockets();
        settings = std::string(eeUserDirectory()) + "/online.cfg";
        UseWebHost(std::string(kService) + ":" + std::to_string(testservice::kWebPort));
    }
    void TearDown() override
    {
        request.Kill();
        // The time limit belongs to the client and not to a request, so a limit set by one test
        // would carry over into the next.
        ghttpSetRequestTimeout(0);
        EXPECT_EQ(ghttpOpenRequests(), 0) << "every request ended";
        std::filesystem::remove(settings);
        netHostForgetOnlineSettings();
        NetRuntimeTest::TearDown();
    }
    // Points later addresses at `web`, a host with an optional port. An empty string writes a file
    // without a web line.
    void UseWebHost(const std::string& web)
    {
        // The stream is a temporary: it is closed, and the text written out, at the end of this
        // statement, before the old settings are forgotten.
        std::ofstream(settings) << (web.empty() ? "" : "web = " + web + "\n");
        netHostForgetOnlineSettings();
    }
    std::string URL(eNetDataType type, unsigned int profile = 0)
    {
        char url[cHttpRequest::URL_SIZE];
        EXPECT_TRUE(MakeNetDataURL(type, profile, url, sizeof url));
        return url;
    }
    // Creates, starts and services the request until it is done or
    // `seconds` pass, the runtime stepping as the interface's task does.
    Download Get(const std::string& url, double seconds = 5.0)
    {
        Download out;
        request.Create(url.c_str());
        // The result of Start is not looked at here: a request that fails at Start is also
        // eHTTP_DONE, with the reason in meError, so the code below reports it like a later
        // failure.
        request.Start();
        servicetest::PumpUntil([&] { return request.meState == eHTTP_DONE; },
                               [&] {
                                   cNetRuntime::DoWork();
                                   request.Service();
                               },
                               seconds);
        // Everything is copied before Kill, which puts the state back to eHTTP_NOT_STARTED and
        // drops the buffer and its length.
        out.done = request.meState == eHTTP_DONE;
        out.error = request.meError;
        out.hadBody = request.mpBuffer != nullptr;
        if (request.mpBuffer) {
            out.body.assign(request.mpBuffer, static_cast<size_t>(request.mnBufferLength));
            // The zero lies one past the counted length, so the buffer must hold mnBufferLength +
            // 1 bytes. Callers may then read the page as a C string.
            EXPECT_EQ(request.mpBuffer[request.mnBufferLength], '\0');
        }
        request.Kill();
        // Checked after Kill, so it also holds for a request that ran out of `seconds` and was
        // still open.
        EXPECT_EQ(netHostOpenSockets(), baseSockets) << url << ": its socket is closed";
        return out;
    }

    cHttpRequest request;
    std::string settings;
    int baseSockets = 0;
};

}  // namespace

TEST_F(WebDownloads, EveryPageOfTheGameComesFromARealWebServer)
{
    if (LighttpdServer::Program().empty())
        GTEST_SKIP() << "lighttpd is not installed";
    // Lines run from "1,player1,999" to "400,player400,600", 6984 bytes in all, so that one page
    // is far longer than the others.
    std::string leaders;
    for (int i = 1; i <= 400; ++i)
        leaders += std::to_string(i) + ",player" + std::to_string(i) + "," + std::to_string(1000 - i) + "\n";
    // Paths are relative to the server's root, without a leading slash. The same map fills the
    // server and gives the expected bodies.
    const std::map<std::string, std::string> pages = {
        {"krex2004ps2/krex_news.txt", "Season two starts Monday.\nServers are up.\n"},
        {"krex2004ps2/krex_xleaders.txt", leaders},
        {"krex2004ps2/krex_tleaders.txt", "1,ace,30\n"},
        {"krex2004ps2/krex_viewplayer2.asp", "3,1,0,4,12,9"},
        {"krex2004ps2/krex_getrank2.asp", "17,205"},
    };
    LighttpdServer server;
    ASSERT_TRUE(server.Start(kLighttpd, kLighttpdPort, pages));
    UseWebHost(std::string(kLighttpd) + ":" + std::to_string(kLighttpdPort));

    const struct {
        eNetDataType type;
        const char* page;
    } cases[] = {
        {eNetData_News, "krex2004ps2/krex_news.txt"},
        {eNetData_AllTimeLeaders, "krex2004ps2/krex_xleaders.txt"},
        {eNetData_TourneyLeaders, "krex2004ps2/krex_tleaders.txt"},
        {eNetData_Stats, "krex2004ps2/krex_viewplayer2.asp"},
        {eNetData_Rank, "krex2004ps2/krex_getrank2.asp"},
    };
    for (const auto& c : cases) {
        // The profile follows a '?' in the player and rank addresses. The server finds the file by
        // its path alone, so the body is still the whole page.
        const Download got = Get(URL(c.type, 4321));
        EXPECT_TRUE(got.done) << c.page;
        EXPECT_EQ(got.error, eHTTP_ERROR_NONE) << c.page;
        EXPECT_EQ(got.body, pages.at(c.page)) << c.page;
    }
    // A page the server does not have.
    const Download missing = Get("http://" + std::string(kLighttpd) + ":" + std::to_string(kLighttpdPort) +
                                 "/krex2004ps2/krex_nothing.txt");
    // done and error are separate answers: a request refused by the server has ended properly, yet
    // counts as failed and hands over no body, not even the server's error page.
    EXPECT_TRUE(missing.done);
    EXPECT_EQ(missing.error, eHTTP_ERROR_FAILED);
    EXPECT_FALSE(missing.hadBody);
}

TEST_F(WebDownloads, TheTestServiceServesItsPagesAndMisbehavesWhenAsked)
{
    const std::string news(100, 'n');
    struct Case {
        const char* mode;
        eHttpError error;
        std::string body;
    };
    // The chunked case expects the same 100 letters as the plain one, so the chunk framing must be
    // gone from the body. The failing cases expect no text, even where part of a body may have
    // arrived.
    const Case cases[] = {
        {"", eHTTP_ERROR_NONE, news},
        {"web-chunked", eHTTP_ERROR_NONE, news},
        {"web-error", eHTTP_ERROR_FAILED, ""},
        {"web-early-close", eHTTP_ERROR_FAILED, ""},
        {"web-oversized", eHTTP_ERROR_FAILED, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> modes;
        if (*c.mode)
            modes.push_back(c.mode);
        // Made anew in each round and destroyed at its end, since every round uses the same
        // address. The page is written after the service is up, because the folder's name comes
        // from it.
        servicetest::Service service(kService, modes);
        std::filesystem::create_directories(service.dir / "web");
        std::ofstream(service.dir / "web" / "krex_news.txt") << news;
        const Download got = Get(URL(eNetData_News));
        EXPECT_TRUE(got.done) << c.mode;
        EXPECT_EQ(got.error, c.error) << c.mode;
        EXPECT_EQ(got.body, c.body) << c.mode;
        EXPECT_EQ(got.hadBody, c.error == eHTTP_ERROR_NONE) << c.mode;
        // The request line must be in the log in the failing cases too, which shows that the
        // failure came from the answer and not from a connection that was never made.
        EXPECT_NE(service.Log("web.log").find("GET /krex2004ps2/krex_news.txt HTTP/1.1"), std::string::npos)
            << c.mode;
    }
}

TEST_F(WebDownloads, ThePlayersPagesAreTheirFilesAndEmptyWithoutThem)
{
    servicetest::Service service(kService);
    std::filesystem::create_directories(service.dir / "web");
    // The query becomes part of the file name: a request for krex_viewplayer2.asp?77 is answered
    // from krex_viewplayer2.asp_77.
    std::ofstream(service.dir / "web" / "krex_viewplayer2.asp_77") << "1,2,3";
    const Download page = Get(URL(eNetData_Stats, 77));
    EXPECT_EQ(page.error, eHTTP_ERROR_NONE);
    EXPECT_EQ(page.body, "1,2,3");
    // Without a file the pages are what the statistics server counted.
    std::ofstream(service.dir / "stats")
        << "\\sesskey\\7001\\done\\1\\istourney\\0\\pid_0\\78\\name_0\\alpha\\pid_1\\79"
           "\\name_1\\bravo\\gamestart\\0\\goals_0\\4\\goals_1\\2\n";
    // The record above holds one game outside a tournament: profile 78, alpha, scored 4 and
    // profile 79, bravo, scored 2. Neither profile has a page file, so the answers below must come
    // from it.
    const Download counted = Get(URL(eNetData_Stats, 78));
    EXPECT_EQ(counted.error, eHTTP_ERROR_NONE);
    // rfind with position 0 is a test for a prefix, so whatever follows on the page is left open.
    // The closing 4,2 are alpha's goals and bravo's.
    EXPECT_EQ(counted.body.rfind("alpha,0,0,#krex!*,0,#krex!*,0,Beginners,0,0,1,0,0,1,4,2,", 0), 0u) << counted.body;
    // The 2 agrees with bravo's place in the leaders' list below, where the lost game stands as
    // 0-1-0.
    EXPECT_EQ(Get(URL(eNetData_Rank, 79)).body, "0,2");
    EXPECT_EQ(Get(URL(eNetData_AllTimeLeaders)).body, "1. alpha 1-0-0\n2. bravo 0-1-0\n");
    // Leaders of tournaments nobody played: an empty page, which is no failure.
    const Download empty = Get(URL(eNetData_TourneyLeaders));
    EXPECT_EQ(empty.error, eHTTP_ERROR_NONE);
    // An empty page still has a buffer holding just the closing zero; without one it would look
    // like a failure.
    EXPECT_TRUE(empty.hadBody);
    EXPECT_EQ(empty.body, "");
    // The service's news when it has no file of its own.
    EXPECT_NE(Get(URL(eNetData_News)).body, "");
    // Paths outside the game's folder are not pages.
    EXPECT_EQ(testservice::WebPageFile("D", "/krex2004ps2/krex_news.txt"), "D/web/krex_news.txt");
    EXPECT_EQ(testservice::WebPageFile("D", "/krex2004ps2/krex_getrank2.asp?12"), "D/web/krex_getrank2.asp_12");
    // The query is held to the same rule as the path, since it ends up in the file name:
    // "p.asp?1/../x" is refused for what follows the '?'.
    for (const char* path : {"/etc/passwd", "/krex2004ps2/../secret", "/krex2004ps2/..", "/krex2004ps2/",
                             "/krex2004ps2/a/b", "/krex2004ps2/p.asp?1/../x", "/krex2004ps2/.hidden"})
        EXPECT_EQ(testservice::WebPageFile("D", path), "") << path;
    EXPECT_EQ(Get(std::string("http://") + kService + ":" + std::to_string(testservice::kWebPort) + "/secret").error,
              eHTTP_ERROR_FAILED);
}

TEST_F(WebDownloads, ASilentServerEndsInTheClientsOwnTime)
{
    servicetest::Service service(kService, {"web-silent"});
    // In milliseconds, well under the 5 seconds Get waits, so the request has to end by the
    // client's limit for `done` to be true.
    ghttpSetRequestTimeout(400);
    const auto start = std::chrono::steady_clock::now();
    const Download got = Get(URL(eNetData_News));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(got.done);
    EXPECT_EQ(got.error, eHTTP_ERROR_FAILED);
    // The bound is 50 ms below the limit, which leaves room for coarse clocks.
    EXPECT_GE(took, 0.35) << "not before the time was up";

    // Without a limit of the client's it waits; killing it ends it.
    ghttpSetRequestTimeout(0);
    request.Create(URL(eNetData_News).c_str());
    ASSERT_EQ(request.Start(), eHTTP_ERROR_NONE);
    // Fifty rounds with 2 ms of sleep service the request for at least 100 ms; with no answer it
    // has to stay started and open.
    for (int i = 0; i < 50; ++i) {
        request.Service();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(request.meState, eHTTP_STARTED);
    EXPECT_EQ(ghttpOpenRequests(), 1);
    request.Kill();
    EXPECT_EQ(ghttpOpenRequests(), 0);
    EXPECT_EQ(request.meState, eHTTP_NOT_STARTED);
    EXPECT_EQ(netHostOpenSockets(), baseSockets);
}

TEST_F(WebDownloads, NoServerNoHostOrNoLinkFailsAtOnceOrSoon)
{
    // Nobody listens there: refused.
    UseWebHost("127.0.42.11:29980");
    const Download refused = Get(URL(eNetData_News));
    EXPECT_TRUE(refused.done);
    EXPECT_EQ(refused.error, eHTTP_ERROR_FAILED);

    // No web host in the settings: an address the client refuses, done at
    // Start.
    UseWebHost("");
    // URL still expects the address to be made, so an empty host is no error for MakeNetDataURL;
    // it is Start that turns the address down.
    request.Create(URL(eNetData_News).c_str());
    EXPECT_EQ(request.Start(), eHTTP_ERROR_FAILED);
    EXPECT_EQ(request.meState, eHTTP_DONE);
    request.Kill();

    // An address too long for the request's field is not cut into another.
    request.Create(("http://127.0.42.9/" + std::string(200, 'a')).c_str());
    // The address is 18 + 200 = 218 characters. Create leaves the field empty instead of keeping
    // the first part, which would name a different page, and Start then fails on the empty
    // address.
    EXPECT_STREQ(request.mszUrl, "");
    EXPECT_EQ(request.Start(), eHTTP_ERROR_FAILED);
    request.Kill();

    // The cable out: nothing is sent.
    servicetest::Service service(kService);
    UseWebHost(std::string(kService) + ":" + std::to_string(testservice::kWebPort));
    // The service is up and the settings name it, so the link is the one thing that can make Start
    // fail.
    netHostSetLinkActive(false);
    request.Create(URL(eNetData_News).c_str());
    EXPECT_EQ(request.Start(), eHTTP_ERROR_FAILED);
    EXPECT_EQ(request.meState, eHTTP_DONE);
    EXPECT_EQ(request.meError, eHTTP_ERROR_FAILED);
    EXPECT_EQ(ghttpOpenRequests(), 0);
    request.Kill();
    // The link's state belongs to the host and outlives the request, so it is put back before the
    // test ends.
    netHostSetLinkActive(true);
    EXPECT_EQ(service.Log("web.log"), "");
}

TEST_F(WebDownloads, KillingARequestThatNeverStartedOnlyResetsIt)
{
    request.Create("http://127.0.42.9/krex2004ps2/krex_news.txt");
    request.Kill();
    EXPECT_EQ(request.meState, eHTTP_NOT_STARTED);
    EXPECT_EQ(request.meError, eHTTP_ERROR_NONE);
    EXPECT_EQ(request.mpBuffer, nullptr);
    EXPECT_EQ(request.mnBufferLength, 0);
    // A second Kill must do no harm: TearDown kills the request again after Get has already done
    // so.
    request.Kill();
    EXPECT_EQ(ghttpOpenRequests(), 0);
}

TEST_F(WebDownloads, AddressesAreTheWebHostAndTheResourcesPath)
{
    UseWebHost("stats.example.test");
    EXPECT_EQ(URL(eNetData_News), "http://stats.example.test/krex2004ps2/krex_news.txt");
    EXPECT_EQ(URL(eNetData_AllTimeLeaders), "http://stats.example.test/krex2004ps2/krex_xleaders.txt");
    EXPECT_EQ(URL(eNetData_TourneyLeaders), "http://stats.example.test/krex2004ps2/krex_tleaders.txt");
    EXPECT_EQ(URL(eNetData_Stats, 1234), "http://stats.example.test/krex2004ps2/krex_viewplayer2.asp?1234");
    // The largest 32-bit profile has to be printed as unsigned; as a signed number it would read
    // -1.
    EXPECT_EQ(URL(eNetData_Rank, 4294967295u), "http://stats.example.test/krex2004ps2/krex_getrank2.asp?4294967295");
    // These two stop after the '?', ready for a profile number to be appended.
    EXPECT_STREQ(gszPlayerURL(), "http://stats.example.test/krex2004ps2/krex_viewplayer2.asp?");
    EXPECT_STREQ(gszRankURL(), "http://stats.example.test/krex2004ps2/krex_getrank2.asp?");
    UseWebHost("127.0.0.9:8080");
    EXPECT_EQ(URL(eNetData_News), "http://127.0.0.9:8080/krex2004ps2/krex_news.txt");

    char small[20];
    // Twenty bytes cannot hold even the host and folder. The call reports it and leaves an empty
    // string, not a cut address.
    EXPECT_FALSE(MakeNetDataURL(eNetData_News, 0, small, sizeof small));
    EXPECT_STREQ(small, "");
    char url[128];
    // The news address for this host is 47 characters, so 128 bytes are plenty and the refusal is
    // due to the type.
    EXPECT_FALSE(MakeNetDataURL(static_cast<eNetDataType>(5), 0, url, sizeof url));
}

namespace {

// Global because the handler is a plain function that is given nothing but the event. The test
// clears it before use.
std::vector<int> gCodes;
int recordOnline(tEvent* event)
{
    if (event->m_type == ET_FE_PS2ONLINE)
        gCodes.push_back(event->SubType);
    return 0;
}

}  // namespace

TEST_F(WebDownloads, TheInterfaceStartsADownloadOrAnswersARankRefreshWithTheLinkDown)
{
    servicetest::Service service(kService);
    std::filesystem::create_directories(service.dir / "web");
    std::ofstream(service.dir / "web" / "krex_getrank2.asp_0") << "4,9";
    tEventManager events;
    events.AddEventHandler(recordOnline, 100, -1, 1);
    gCodes.clear();
    const auto oldState = cDunmarNetInterface::m_eApplicationState;

    // The link down: a rank refresh is answered 27 at once and nothing starts.
    netHostSetLinkActive(false);
    cDunmarNetInterface::m_eApplicationState = cDunmarNetInterface::APPLICATION_IDLE;
    // Set to something other than the rank, so that a refused refresh that still stored its type
    // would show.
    cDunmarNetInterface::m_eNetDataType = eNetData_News;
    cDunmarNetInterface::BeginDownloadData(eNetData_Rank);
    // The answer is posted, not delivered on the spot; the handler sees it when the posted events
    // are sent.
    tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
    EXPECT_EQ(gCodes, std::vector<int>{27});
    EXPECT_EQ(cDunmarNetInterface::m_eApplicationState, cDunmarNetInterface::APPLICATION_IDLE);
    EXPECT_EQ(cDunmarNetInterface::m_eNetDataType, eNetData_News);
    EXPECT_EQ(cDunmarNetInterface::m_HttpRequest.meState, eHTTP_NOT_STARTED);

    // Any other page with the link down starts, and is done with its failure.
    cDunmarNetInterface::BeginDownloadData(eNetData_News);
    EXPECT_EQ(cDunmarNetInterface::m_eApplicationState, cDunmarNetInterface::APPLICATION_DOWNLOADING_DATA);
    // Done without a single Service call, since the failure happens within Start.
    EXPECT_EQ(cDunmarNetInterface::m_HttpRequest.meState, eHTTP_DONE);
    EXPECT_EQ(cDunmarNetInterface::m_HttpRequest.meError, eHTTP_ERROR_FAILED);
    // The interface has one request for all its downloads, so it is reset before the next one
    // begins.
    cDunmarNetInterface::m_HttpRequest.Kill();
    netHostSetLinkActive(true);

    // The link up: the rank page of the local profile (none logged in: 0).
    cDunmarNetInterface::m_eApplicationState = cDunmarNetInterface::APPLICATION_IDLE;
    cDunmarNetInterface::BeginDownloadData(eNetData_Rank);
    EXPECT_EQ(cDunmarNetInterface::m_eApplicationState, cDunmarNetInterface::APPLICATION_DOWNLOADING_DATA);
    EXPECT_EQ(cDunmarNetInterface::m_eNetDataType, eNetData_Rank);
    // With profile 0 the query is "?0", which the service answers from the file
    // krex_getrank2.asp_0 written above.
    EXPECT_EQ(std::string(cDunmarNetInterface::m_HttpRequest.mszUrl), URL(eNetData_Rank, 0));
    cHttpRequest& shared = cDunmarNetInterface::m_HttpRequest;
    // The interface's state machine does not run here, so the test services the shared request
    // itself.
    EXPECT_TRUE(servicetest::PumpUntil([&] { return shared.meState == eHTTP_DONE; }, [&] { shared.Service(); }));
    EXPECT_EQ(shared.meError, eHTTP_ERROR_NONE);
    ASSERT_NE(shared.mpBuffer, nullptr);
    EXPECT_STREQ(shared.mpBuffer, "4,9");
    shared.Kill();
    // Sends whatever the finished download may have posted; the list must still hold just the one
    // 27 from the refused refresh.
    tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
    EXPECT_EQ(gCodes, std::vector<int>{27}) << "the state machine reports the download, not the operation";
    cDunmarNetInterface::m_eApplicationState = oldState;
}

namespace {

// What the client's callback reported. `calls` shows a callback that came twice or not at all, and
// a length of -1 stands for no body, as 0 is the length of an empty one.
struct Ended {
    int calls = 0;
    GHTTPResult result = GHTTPSuccess;
    int length = -1;
};

GHTTPBool recordEnd(GHTTPRequest, GHTTPResult result, char* buffer, int length, void* param)
{
    Ended* ended = static_cast<Ended*>(param);
    ++ended->calls;
    ended->result = result;
    ended->length = buffer ? length : -1;
    return GHTTPTrue;
}

}  // namespace

// Uses the client directly, without cHttpRequest, which reports each of these failures as the same
// eHTTP_ERROR_FAILED.
TEST_F(WebDownloads, TheClientNamesWhyARequestFailed)
{
    struct Case {
        const char* mode;  // of the service; null: nobody listens
        GHTTPResult result;
        int length;  // of the body handed over, -1 none
    };
    // The plain case asks for tournament leaders when no game was played, so it succeeds with a
    // body of length 0.
    const Case cases[] = {
        {"", GHTTPSuccess, 0},
        {"web-error", GHTTPServerError, -1},
        {"web-early-close", GHTTPFileIncomplete, -1},
        {"web-oversized", GHTTPFileTooBig, -1},
        {"web-silent", GHTTPTimedOut, -1},
        {nullptr, GHTTPConnectFailed, -1},
    };
    // Without a limit the silent service would keep its request open and the callback would not
    // come.
    ghttpSetRequestTimeout(300);
    for (const Case& c : cases) {
        std::unique_ptr<servicetest::Service> service;
        if (c.mode)
            service = std::make_unique<servicetest::Service>(
                kService, *c.mode ? std::vector<std::string>{c.mode} : std::vector<std::string>{});
        // The client keeps a pointer to this until the callback has run, so it has to outlive the
        // request.
        Ended ended;
        const std::string url = URL(eNetData_TourneyLeaders);
        const GHTTPRequest id = ghttpGet(url.c_str(), GHTTPFalse, recordEnd, &ended);
        ASSERT_GE(id, 0);
        EXPECT_TRUE(servicetest::PumpUntil([&] { return ended.calls > 0; }, [] { ghttpThink(); }));
        EXPECT_EQ(ended.calls, 1) << (c.mode ? c.mode : "nobody");
        EXPECT_EQ(ended.result, c.result) << (c.mode ? c.mode : "nobody");
        EXPECT_EQ(ended.length, c.length) << (c.mode ? c.mode : "nobody");
        // No cancel is needed here: a request that has reported its end is closed, along with its
        // socket.
        EXPECT_EQ(ghttpOpenRequests(), 0);
        EXPECT_EQ(netHostOpenSockets(), baseSockets);
    }
    // A blocking request has ended when it returns.
    servicetest::Service service(kService, {"web-chunked"});
    std::filesystem::create_directories(service.dir / "web");
    std::ofstream(service.dir / "web" / "krex_tleaders.txt") << "1,ace,30\n2,deuce,20\n";
    Ended ended;
    ghttpGet(URL(eNetData_TourneyLeaders).c_str(), GHTTPTrue, recordEnd, &ended);
    // Nothing calls ghttpThink in between, so the callback must have run inside ghttpGet.
    EXPECT_EQ(ended.calls, 1);
    EXPECT_EQ(ended.result, GHTTPSuccess);
    // 9 bytes for "1,ace,30" and 11 for "2,deuce,20", each with its newline. The chunk framing is
    // not counted.
    EXPECT_EQ(ended.length, 20);
}
