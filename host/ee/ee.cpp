#include "host/ee/ee.h"
#include "host/ee/eeThread.h"

#include "host/dma/Dma.h"
#include "host/ee/eeKernel.h"

#include <algorithm>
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
// In a window, the last field waited for.
unsigned int gFieldCount = 0;
std::atomic<bool> gWarningsQuiet{false};
long gPasses = 0;
long gFrames = 0;
// In a window, the fields a slow pass missed: the TV showed the last
// picture again.
long gLateFields = 0;
unsigned int gFieldAtPassStart = 0;
// Blanks the main thread waited for since the last pass ended.
unsigned int gWaitsInPass = 0;
std::atomic<bool> gExitRequested{false};

double fieldSeconds() { return 1.0 / eeFieldRate(); }

std::chrono::nanoseconds::rep wallNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - gStart).count();
}

double wallSeconds() { return static_cast<double>(wallNanoseconds()) * 1e-9; }

// The real-time field clock in whole nanoseconds: a field lasts 1001/60000 s
// (NTSC) or 1/50 s (PAL). Field n starts at the nanosecond rounded up, so
// that the clock read from that nanosecond on says field n: a wait that
// sleeps to the start of a field never finds itself still in the one before.
using Wide = unsigned __int128;
Wide fieldNumerator() { return gConfig.pal ? 1000000000ull : 1001000000000ull; }
Wide fieldDenominator() { return gConfig.pal ? 50u : 60000u; }

int64_t fieldStartNanoseconds(uint64_t field)
{
    Wide n = static_cast<Wide>(field) * fieldNumerator();
    return static_cast<int64_t>((n + fieldDenominator() - 1) / fieldDenominator());
}

unsigned int wallField()
{
    int64_t ns = wallNanoseconds();
    if (ns <= 0)
        return 0;
    return static_cast<unsigned int>(static_cast<Wide>(ns) * fieldDenominator() / fieldNumerator());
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
    gFrames = 0;
    gLateFields = 0;
    gFieldAtPassStart = 0;
    gWaitsInPass = 0;
    gExitRequested = false;
}

const eeConfig& eeGetConfig() { return gConfig; }

namespace {
bool nameUserDirectory()
{
    if (!gUserDirectory.empty())
        return true;
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (data && data[0] == '/')
        gUserDirectory = std::string(data) + "/krexpro";
    else if (home && home[0] == '/')
        gUserDirectory = std::string(home) + "/.local/share/krexpro";
    else
        return false;
    return true;
}
}  // namespace

const char* eeExistingUserDirectory()
{
    eeHostHeap hostHeap;
    std::error_code ec;
    if (!nameUserDirectory() || !std::filesystem::is_directory(gUserDirectory, ec))
        return nullptr;
    return gUserDirectory.c_str();
}

const char* eeUserDirectory()
{
    eeHostHeap hostHeap;
    if (gUserDirectoryMade)
        return gUserDirectory.c_str();
    if (!nameUserDirectory())
        return nullptr;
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

namespace {
unsigned int gPaceHolds = 0;
bool gPaced = false;
unsigned int gPaceField = 0;
std::chrono::steady_clock::time_point gPaceStart;
}

void eeHoldRealTimePacing()
{
    if (gPaceHolds++ == 0) {
        gPaceField = gFieldCount;
        gPaceStart = std::chrono::steady_clock::now();
    }
    gPaced = true;
}

void eeReleaseRealTimePacing()
{
    // A release without its hold is ignored rather than taking another's.
    if (gPaceHolds > 0)
        --gPaceHolds;
    gPaced = gPaceHolds > 0;
}

bool eeRealTimePacing() { return gPaced; }

unsigned int eeWaitVBlank()
{
    if (eeIsMainThread()) {
        ++gWaitsInPass;
        // The game's own threads use the time the main thread waits.
        eeRunThreads();
    }
    if (gConfig.headless) {
        ++gFieldCount;
        if (gPaced && eeIsMainThread()) {
            auto due = gPaceStart + std::chrono::nanoseconds(static_cast<int64_t>(
                                        static_cast<double>(gFieldCount - gPaceField) * fieldSeconds() * 1e9));
            std::this_thread::sleep_until(due);
        }
        return gFieldCount;
    }
    // Sleep to the start of the next field of the real-time field clock.
    unsigned int next = std::max(wallField(), gFieldCount) + 1;
    std::this_thread::sleep_until(gStart + std::chrono::nanoseconds(fieldStartNanoseconds(next)));
    gFieldCount = next;
    return gFieldCount;
}

unsigned int eeGetVBlankCount()
{
    if (gConfig.headless)
        return gFieldCount;
    return std::max(wallField(), gFieldCount);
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
    // Every pass of the main loop lasts at least one field, even one that
    // did not wait for the blank (a loading bar's): headless the clock moves
    // on a field, in a window the pass sleeps to the next one, as the game
    // would otherwise run its passes as fast as the CPU allows; the blank's
    // handlers run before the picture is taken.
    if (eeGetVBlankCount() == gFieldAtPassStart)
        eeWaitVBlank();
    // A frame is a field the main loop ran in. Headless every pass lasts the
    // fields it waits for, one frame whatever it waited; a pass in a window
    // that took longer than the fields it waited for (a slow frame, which
    // the TV shows twice) also counts the fields it missed, so that --frames
    // N lasts the N fields it lasts headless, as screenshots and pad
    // scripts count them. Until the first pass ends, the start-up's fields
    // are not frames, in either.
    unsigned int now = eeGetVBlankCount();
    unsigned int fields = now - gFieldAtPassStart;
    unsigned int lasted = std::max(gWaitsInPass, 1u);
    unsigned int missed = !gConfig.headless && gPasses > 1 && fields > lasted ? fields - lasted : 0;
    gFrames += 1 + static_cast<long>(missed);
    gLateFields += static_cast<long>(missed);
    // The pass that reaches the limit ends the run at it.
    if (gConfig.frameLimit >= 0 && gFrames > gConfig.frameLimit)
        gFrames = gConfig.frameLimit;
    gWaitsInPass = 0;
    gFieldAtPassStart = now;
    eeDeliverVBlanks();
    return gExitRequested || (gConfig.frameLimit >= 0 && gFrames >= gConfig.frameLimit);
}

void eeRequestExit() { gExitRequested = true; }

long eeMainLoopPasses() { return gPasses; }

long eeMainLoopFrames() { return gFrames; }

long eeMainLoopLateFields() { return gLateFields; }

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
