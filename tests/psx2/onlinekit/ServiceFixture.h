// What the online clients' tests share: the service running in this process
// on a loopback address of the test's own, a folder for it, memory hooks,
// the console's interface on another address, and a server the test plays
// by hand when the case needs bytes the service would never send.
#pragma once

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "host/net/NetHost.h"
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "tests/psx2/netruntime/NetRuntimeFixture.h"
#include "tools/testservice/Service.h"
#include "tools/testservice/StatsServer.h"

namespace servicetest {

// The runtime's hooks from the host's heap, and the online kit's too.
inline void InstallHeapHooks()
{
    nettest::InstallHeapHooks();
    cMemoryManager::s_fcnOnlineKitMalloc = nettest::Malloc;
    cMemoryManager::s_fcnOnlineKitRealloc = nettest::Realloc;
    cMemoryManager::s_fcnOnlineKitFree = nettest::Free;
}

// Polls `done` until it holds or `seconds` pass, calling `step` between.
inline bool PumpUntil(const std::function<bool()>& done, const std::function<void()>& step, double seconds = 5.0)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// One line of the statistics server's output: its "\key\value" pairs.
inline std::map<std::string, std::string> StatsPairs(const std::string& line)
{
    return testservice::StatsLinePairs(line);
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The service on `address`, serving from a fresh folder until destroyed.
class Service {
public:
    Service(const std::string& address, std::vector<std::string> modes = {}, bool start = true)
    {
        dir = std::filesystem::temp_directory_path() /
              ("krexpro_service_" + std::to_string(::getpid()) + "_" + address + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        options.dir = dir.string();
        options.address = address;
        options.modes = std::move(modes);
        if (start)
            Start();
    }
    void Start()
    {
        // The flag outlives a start that takes longer than the wait below.
        thread = std::thread([this] {
            std::string error;
            if (!testservice::RunService(options, stop, [this] { ready.store(true); }, &error)) {
                failure = error;
                ready.store(true);
            }
        });
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!ready.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(ready.load()) << "the service did not start";
        ASSERT_EQ(failure, "");
    }
    ~Service()
    {
        stop.store(true);
        if (thread.joinable())
            thread.join();
        std::filesystem::remove_all(dir);
    }
    std::string Log(const char* file = "presence.log") const { return ReadFile(dir / file); }

    std::filesystem::path dir;
    testservice::Options options;
    std::atomic<bool> stop{false};
    std::atomic<bool> ready{false};
    std::thread thread;
    std::string failure;
};

// A TCP server the test drives by hand: one client at a time.
class HandServer {
public:
    HandServer(const std::string& address, int port)
    {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, address.c_str(), &a.sin_addr);
        bound = bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(listener, 8) == 0;
    }
    ~HandServer()
    {
        if (client >= 0)
            close(client);
        close(listener);
    }
    // Waits for the client while `pump` runs the console's side.
    bool Accept(const std::function<void()>& pump)
    {
        return PumpUntil(
            [&] {
                pollfd p{listener, POLLIN, 0};
                if (poll(&p, 1, 0) == 1) {
                    client = accept(listener, nullptr, nullptr);
                    return client >= 0;
                }
                return false;
            },
            pump);
    }
    void Send(const std::string& bytes) const { ::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // Everything received until `text` appears (pumping the console).
    std::string ReceiveUntil(const std::string& text, const std::function<void()>& pump, double seconds = 5.0)
    {
        PumpUntil(
            [&] {
                pollfd p{client, POLLIN, 0};
                while (poll(&p, 1, 0) == 1) {
                    char buffer[4096];
                    ssize_t n = recv(client, buffer, sizeof buffer, 0);
                    if (n <= 0)
                        return true;
                    received.append(buffer, static_cast<size_t>(n));
                }
                return received.find(text) != std::string::npos;
            },
            pump, seconds);
        return received;
    }
    void CloseClient()
    {
        if (client >= 0)
            close(client);
        client = -1;
    }

    int listener = -1;
    int client = -1;
    bool bound = false;
    std::string received;
};

}  // namespace servicetest
