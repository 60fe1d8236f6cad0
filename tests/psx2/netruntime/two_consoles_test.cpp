// Two consoles on one machine: two processes, 127.0.9.1 and 127.0.9.2, both
// on port 3658, trade datagrams through the protocol and the transport, and
// each sees the other's address as the sender.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "tests/psx2/netruntime/NetRuntimeFixture.h"

namespace {

constexpr unsigned short kPort = 3658;
const unsigned char kCookie = 'k';

std::string gPayload;
std::string gFrom;

void Remember(cTransport*, cMessage* message, cHostURL* from)
{
    char text[256];
    gPayload = message->ExtractDataString(text, sizeof text) ? text : "(unreadable)";
    gFrom = from->GetURL();
}

// One console: its interface, the protocol with our cookie, the transport
// listening on the well-known port.
bool Bring(const char* address)
{
    nettest::InstallHeapHooks();
    netHostReset();
    netHostStartInterfaceForTests(address);
    // What the stack reports once its interface is up.
    cPlatform::m_localAddr = netHostInterfaceAddress();
    if (cProtocol::Initialize() != 1)
        return false;
    cProtocolMessageHandlerInfo info;
    info.fcnMessageHandler = Remember;
    info.byMagicCookieData[0] = kCookie;
    info.byMagicCookieDataLen = 1;
    cProtocol::RegisterProtocolMessageHandler(&info);
    cProtocol::m_pTransport->SetWellKnownPort(kPort);
    cProtocol::Startup();
    return cProtocol::m_pTransport->GetState() == cTransport::kStateInService;
}

void SendText(const char* to, const std::string& text)
{
    cMessage* m = cProtocol::CreateMessage();
    m->AddData(&kCookie, 1, 1);
    m->AddDataString(text.c_str());
    cHostURL url;
    url.SetURL(to);
    cProtocol::m_pTransport->Send(&url, m->GetBuffer());
}

// The second console answers the first datagram with the sender it saw.
[[noreturn]] void SecondConsole()
{
    if (!Bring("127.0.9.2"))
        _exit(2);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (gFrom.empty() && std::chrono::steady_clock::now() < until) {
        cProtocol::DoWork();
        usleep(1000);
    }
    if (gFrom.empty())
        _exit(3);
    SendText(gFrom.c_str(), gPayload + " from " + gFrom);
    cProtocol::Destroy();
    _exit(0);
}

TEST(TwoConsoles, ExchangeDatagramsOnTheSamePortEachWithItsOwnAddress)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        SecondConsole();
    ASSERT_TRUE(Bring("127.0.9.1"));
    EXPECT_STREQ(cProtocol::m_pTransport->GetLocalURL().GetURL(), "netruntime://127.0.9.1:3658");
    gFrom.clear();
    // The other console may not be listening yet: send until it answers.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    auto nextSend = std::chrono::steady_clock::now();
    while (gFrom.empty() && std::chrono::steady_clock::now() < until) {
        if (std::chrono::steady_clock::now() >= nextSend) {
            SendText("netruntime://127.0.9.2:3658", "hello");
            nextSend += std::chrono::milliseconds(50);
        }
        cProtocol::DoWork();
        usleep(1000);
    }
    int status = 0;
    for (int i = 0; i < 500 && waitpid(child, &status, WNOHANG) == 0; ++i)
        usleep(10000);
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(gFrom, "netruntime://127.0.9.2:3658");
    EXPECT_EQ(gPayload, "hello from netruntime://127.0.9.1:3658");
    cProtocol::Destroy();
    cPlatform::m_localAddr = 0;
    netHostReset();
}

}  // namespace
