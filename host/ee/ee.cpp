#include "host/ee/ee.h"

#include "host/dma/Dma.h"
#include "host/ee/eeKernel.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

eeConfig gConfig;
std::string gUserDirectory;
bool gUserDirectoryMade = false;
bool gInitialised = false;
std::thread::id gMainThread;
std::chrono::steady_clock::time_point gStart;

// Virtual time is kept in whole fields plus cycles so that it never drifts.
unsigned int gFieldCount = 0;
std::atomic<bool> gWarningsQuiet{false};
long gPasses = 0;
unsigned int gFieldAtPassStart = 0;
std::atomic<bool> gExitRequested{false};

double fieldSeconds() { return 1.0 / eeFieldRate(); }

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - gStart).count();
}

} // namespace

void eeInit(const eeConfig& config)
{
    gConfig = config;
    gUserDirectory = config.userDirectory ? config.userDirectory : "";
    gConfig.userDirectory = nullptr;
    gUserDirectoryMade = false;
    gInitialised = true;
    gMainThread = std::this_thread::get_id();
    gStart = std::chrono::steady_clock::now();
    gFieldCount = 0;
    gPasses = 0;
    gFieldAtPassStart = 0;
    gExitRequested = false;
}

const eeConfig& eeGetConfig() { return gConfig; }

const char* eeUserDirectory()
{
    eeHostHeap hostHeap;
    if (gUserDirectoryMade)
        return gUserDirectory.c_str();
    if (gUserDirectory.empty()) {
        const char* data = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        if (data && data[0] == '/')
            gUserDirectory = std::string(data) + "/krexpro";
        else if (home && home[0] == '/')
            gUserDirectory = std::string(home) + "/.local/share/krexpro";
        else
            return nullptr;
    }
    std::error_code ec;
    bool created = std::filesystem::create_directories(gUserDirectory, ec);
    if (ec || !std::filesystem::is_directory(gUserDirectory, ec))
        return nullptr;
    // Only a folder we make ourselves is narrowed to the user; an existing
    // folder keeps the permissions its owner gave it.
    if (created)
        std::filesystem::permissions(gUserDirectory, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
    gUserDirectoryMade = true;
    return gUserDirectory.c_str();
}

double eeFieldRate() { return gConfig.pal ? 50.0 : 60000.0 / 1001.0; }

double eeConsoleSeconds()
{
    if (gConfig.headless)
        return gFieldCount * fieldSeconds();
    return wallSeconds();
}

unsigned int eeGetCycleCount()
{
    // Taken modulo 2^32 like the hardware register.
    double cycles = eeConsoleSeconds() * EE_CYCLES_PER_SECOND;
    return static_cast<unsigned int>(static_cast<uint64_t>(cycles) & 0xFFFFFFFFu);
}

unsigned int eeWaitVBlank()
{
    if (gConfig.headless) {
        ++gFieldCount;
        return gFieldCount;
    }
    // Sleep to the start of the next field of the real-time field clock.
    double now = wallSeconds();
    unsigned int next = static_cast<unsigned int>(now / fieldSeconds()) + 1;
    double target = next * fieldSeconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(target - now));
    gFieldCount = next;
    return gFieldCount;
}

unsigned int eeGetVBlankCount()
{
    if (gConfig.headless)
        return gFieldCount;
    return static_cast<unsigned int>(wallSeconds() / fieldSeconds());
}

double eeRealSeconds() { return wallSeconds(); }

bool eeIsMainThread() { return !gInitialised || std::this_thread::get_id() == gMainThread; }

namespace {
thread_local int gHostHeapDepth = 0;
}

eeHostHeap::eeHostHeap() { ++gHostHeapDepth; }
eeHostHeap::~eeHostHeap() { --gHostHeapDepth; }
bool eeUsingHostHeap() { return gHostHeapDepth > 0; }

bool eeMainLoopShouldExit()
{
    ++gPasses;
    // Headless, every pass of the main loop lasts at least one field, even
    // one that did not wait for the blank; the blank's handlers run before
    // the picture is taken.
    if (gConfig.headless && gFieldCount == gFieldAtPassStart)
        ++gFieldCount;
    gFieldAtPassStart = gFieldCount;
    eeDeliverVBlanks();
    return gExitRequested || (gConfig.frameLimit >= 0 && gPasses >= gConfig.frameLimit);
}

void eeRequestExit() { gExitRequested = true; }

long eeMainLoopPasses() { return gPasses; }

namespace {
[[noreturn]] void fatalExit(const char* message, int code)
{
    std::fflush(stdout);
    std::fprintf(stderr, "krexpro: %s\n", message ? message : "");
    std::fflush(stderr);
    std::_Exit(code);
}
}  // namespace

void eeFatal(const char* message) { fatalExit(message, EE_EXIT_INTERNAL); }
void eeFatalDisc(const char* message) { fatalExit(message, EE_EXIT_DISC); }
void eeFatalMemory(const char* message) { fatalExit(message, EE_EXIT_MEMORY); }

void eeWarn(const char* message)
{
    if (gWarningsQuiet)
        return;
    std::fflush(stdout);
    std::fprintf(stderr, "krexpro: %s\n", message ? message : "");
    std::fflush(stderr);
}

void eeSetWarningsQuiet(bool quiet) { gWarningsQuiet = quiet; }

long DoMonitorSyscall(long call, long, long)
{
    if (call == 1 && gConfig.hostLink)
        return 0x66665544;
    return 0;
}

bool eeHasDebugMemory() { return false; }

void* eeAllocateMainMemory(size_t bytes)
{
    void* block = std::aligned_alloc(128, (bytes + 127) & ~static_cast<size_t>(127));
    if (block)
        dmaRegisterMemory(block, bytes, "main memory");
    return block;
}
