// One frame of the lock-step exchange over loopback: the runtime's frame
// (one datagram in, the session, the event queue's tick) and the pad
// exchange's push, pops, unpacking and pad feeding, against a second
// console in a process of its own. The time spent waiting for the other
// console is taken out: what remains is this console's own work.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "host/net/NetHost.h"
#include "psx2/netlibs/netmanager/netruntime/inc/EventQue.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Host.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Platform.h"
#include "psx2/netlibs/netmanager/netruntime/inc/PlatformTime.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Protocol.h"
#include "psx2/netlibs/netmanager/netruntime/inc/ReliableUDP.h"
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/dunmarnet/NetPadManager.h"

namespace {

using Clock = std::chrono::steady_clock;

// A request for zero bytes becomes one byte, because malloc(0) may return null and look like a
// failure, and realloc to zero may free the block.
void* Malloc(unsigned int size) { return std::malloc(size ? size : 1); }
void* Realloc(void* block, unsigned int size) { return std::realloc(block, size ? size : 1); }
void Free(void* block) { std::free(block); }

// Idle time since the last reset. The timed loop zeroes it before each frame, so waits during
// set-up and linking never count.
Clock::duration gWaited{};

void countedIdle()
{
    // The sleep is measured rather than taken as 50 microseconds, since sleep_for may last longer
    // than asked.
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::microseconds(50));
    gWaited += Clock::now() - start;
}

// This console's runtime and session with the other at `peer`.
bool Bring(const char* address, const char* peer, int role)
{
    cMemoryManager::s_fcnMalloc = Malloc;
    cMemoryManager::s_fcnRealloc = Realloc;
    cMemoryManager::s_fcnFree = Free;
    netHostReset();
    netHostStartInterfaceForTests(address);
    cPlatform::m_localAddr = netHostInterfaceAddress();
    cHost::m_fcnConfigurationMethod = cDunmarNetInterface::ApplicationHostConfigurationMethod;
    cEventQue::m_uiMaxEventSize = 128;
    cEventQue::m_fcnIdle = countedIdle;
    cProtocol::Initialize();
    cReliableUDP::Initialize();
    cSession::Initialize();
    cProtocol::m_pTransport->SetWellKnownPort(3658);
    cProtocol::Startup();
    cHostURL url;
    cTransport::GetURLFromAddress(peer, 3658, &url);
    // Role 1, the timed console, creates the session and adds its peer; any other role joins that
    // session.
    if (role == 1) {
        cSession::CreateSession("LobbySession", "");
        cSession::AddHost(url);
    } else {
        cSession::JoinSession(&url);
    }
    // True means only that the transport is in service. The session still has to link, which takes
    // calls to Frame on both consoles.
    return cProtocol::m_pTransport->GetState() == cTransport::kStateInService;
}

void Frame()
{
    cProtocol::DoWork();
    cSession::DoWork();
    cEventQue::DoWork();
    // Tested every frame, as the session reaches its running state only through the work above.
    if (!cNetPadManager::m_bConnected && cSession::m_state == cSession::kStateRunning) {
        cNetPadManager::Startup();
        cNetPadManager::StartSendingEvents();
    }
    cNetPadManager::Update();
}

// The other console: frames until the link ends or a minute has passed.
[[noreturn]] void OtherConsole()
{
    static cTime time;
    if (!Bring("127.0.16.2", "127.0.16.1", 2))
        _exit(2);
    // The minute starts after Bring, so it has to cover both the linking and the whole timed run.
    const auto until = Clock::now() + std::chrono::seconds(60);
    // Remembers that the link once stood, so that the unconnected frames before it are not taken
    // for its end.
    bool linked = false;
    while (Clock::now() < until) {
        Frame();
        linked = linked || cNetPadManager::m_bConnected;
        if (linked && !cNetPadManager::m_bConnected)
            break;
    }
    // _exit keeps the forked child from running the parent's exit handlers or flushing its copied
    // output buffers.
    _exit(0);
}

void BM_LockstepFrame(benchmark::State& state)
{
    // The fork comes before Bring, so each process sets up its own copy of the runtime's static
    // state.
    pid_t other = fork();
    if (other == 0)
        OtherConsole();
    static cTime time;
    if (!Bring("127.0.16.1", "127.0.16.2", 1)) {
        state.SkipWithError("no loopback interface for the first console");
        kill(other, SIGKILL);
        waitpid(other, nullptr, 0);
        return;
    }
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (!cNetPadManager::m_bSendingEvents && Clock::now() < until)
        Frame();
    if (!cNetPadManager::m_bSendingEvents) {
        state.SkipWithError("the consoles did not link");
    } else {
        for (auto _ : state) {
            gWaited = Clock::duration{};
            const auto start = Clock::now();
            Frame();
            // A frame of 400 microseconds with two idles measured at 60 each counts as 280.
            const auto spent = Clock::now() - start - gWaited;
            state.SetIterationTime(std::chrono::duration<double>(spent).count());
            if (!cNetPadManager::m_bSendingEvents) {
                state.SkipWithError("the link ended");
                break;
            }
        }
        state.counters["frames"] = cNetPadManager::m_uiFramesConsumed;
    }
    cNetPadManager::SetEnd(cNetPadManager::kEndGameOver);
    cNetPadManager::Shutdown();
    // The child may have exited already on seeing the link end; until waitpid reaps it, its
    // process id stays valid.
    kill(other, SIGTERM);
    waitpid(other, nullptr, 0);
    // Torn down in the reverse of the order Bring initialized them.
    cSession::Destroy();
    cReliableUDP::Destroy();
    cProtocol::Destroy();
}
// The fixed count spares the trial runs that would otherwise size the loop, each of which would
// fork and link again.
BENCHMARK(BM_LockstepFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5000);

}  // namespace
