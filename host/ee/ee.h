// The Emotion Engine's kernel services as the game sees them: the CPU cycle
// counter, the vertical-blank source, the main thread and the memory the
// program is given. Headless runs use virtual time so that they repeat
// exactly and run as fast as the CPU allows.
#pragma once

#include <cstddef>
#include <cstdint>

struct eeConfig {
    bool headless = false;     // no window; virtual time, one field per frame
    bool pal = false;          // 50 Hz fields instead of 59.94 Hz
    int heapMegabytes = 64;    // size of the block handed to memory pool 0
    bool hostLink = false;     // development kit with a host link (not offered: --host-dir
                               // reads through the I/O processor's host device)
    long frameLimit = -1;      // main-loop passes before the program ends; -1 = none
    const char* userDirectory = nullptr; // --user-dir; null = the default (see eeUserDirectory)
};

// Called once by the program's entry (or a test's main) before anything else.
void eeInit(const eeConfig& config);
const eeConfig& eeGetConfig();

// The CPU cycle counter: 300 MHz, 32 bits, wraps about every 14.3 s.
constexpr unsigned int EE_CYCLES_PER_SECOND = 300000000u;
unsigned int eeGetCycleCount();

// The vertical blank. eeWaitVBlank blocks until the next field starts (in
// virtual time it advances the clock to it at once) and returns the number
// of fields since start-up.
double eeFieldRate();
unsigned int eeWaitVBlank();
unsigned int eeGetVBlankCount();
// Headless only: while anything holds pacing, each field's wait also lasts
// until the wall clock reaches that field's time (counted from when pacing
// began), so that waits on another console or a server last real seconds.
// The game still sees one field a frame. A window follows the clock anyway.
// Each online screen holds pacing while it is up and each blocking network
// wait while it lasts; holds nest and may end in any order (the front end
// drops its screens in an order of its own when a match loads), and pacing
// ends with the last one.
void eeHoldRealTimePacing();
void eeReleaseRealTimePacing();
bool eeRealTimePacing();
// Seconds of the host's wall clock since eeInit; for reports only, never for
// anything the game computes.
double eeRealSeconds();
// Seconds of console time (the cycle counter's time, without its wrap).
double eeConsoleSeconds();

// The folder that holds what the user keeps between runs (the memory cards,
// the installation's own key): --user-dir, else $XDG_DATA_HOME/krexpro, else
// $HOME/.local/share/krexpro. Created on first use (mode 0700); null when it
// cannot be made.
const char* eeUserDirectory();
// The same folder when it is there already; null otherwise. Never makes it:
// for looking at what earlier runs left without leaving anything behind.
const char* eeExistingUserDirectory();

// True on the thread that called eeInit: the one main thread of the game.
bool eeIsMainThread();

// While one of these lives, what the main thread allocates with operator new
// comes from the system heap, not the game's. The host's own work (a disc
// image's path, a host file's name, a memory card's folder) must leave the
// game heap as it was, as the console's firmware does: otherwise where the
// game's buffers fall, and with it the path a disc read takes and the field
// a load ends in, would hang on the length of a host path.
class eeHostHeap {
public:
    eeHostHeap();
    ~eeHostHeap();
    eeHostHeap(const eeHostHeap&) = delete;
    eeHostHeap& operator=(const eeHostHeap&) = delete;
};
bool eeUsingHostHeap();

// The main loop asks this after every pass: true once the frame limit is
// reached or the user closed the program. A pass that did not wait for a
// blank waits for the next one here.
bool eeMainLoopShouldExit();
long eeMainLoopPasses();
// The frames run so far, which the frame limit counts: one a pass, and in a
// window also each field a slow pass missed (see eeMainLoopShouldExit).
// Headless, the passes.
long eeMainLoopFrames();
// Of those, the fields a slow pass missed in a window (always 0 headless):
// whether the machine keeps up.
long eeMainLoopLateFields();
// Makes eeMainLoopShouldExit answer true from now on (the window was closed).
void eeRequestExit();

// Stops the program at once with "krexpro: <message>" on the error stream.
// The exit code tells a script why: eeFatalDisc for a disc that is missing,
// unreadable or damaged (the message names the file and what is wrong),
// eeFatalMemory when the game's memory runs out, eeFatal for everything else
// (a fault of the program itself).
constexpr int EE_EXIT_USAGE = 2;  // a bad command line or script, or an output it names
constexpr int EE_EXIT_DISC = 3;
constexpr int EE_EXIT_MEMORY = 4;
constexpr int EE_EXIT_INTERNAL = 70;
[[noreturn]] void eeFatal(const char* message);
[[noreturn]] void eeFatalDisc(const char* message);
[[noreturn]] void eeFatalMemory(const char* message);

// A warning the program survives (a damaged file refused, a missing module):
// "krexpro: <message>" on the error stream. Tests that feed damaged data on
// purpose silence it.
void eeWarn(const char* message);
void eeSetWarningsQuiet(bool quiet);

// The development monitor's system call: 0 services the host link, 1 probes
// for a development kit (answers 0x66665544 with a host link).
long DoMonitorSyscall(long call, long a, long b);

// The block of main memory the game's allocator manages (128-byte aligned,
// readable by the DMA channels); null when the host cannot spare it.
void* eeAllocateMainMemory(size_t bytes);

// Sets the bytes to zero (memset). The whole pages of it that the host can
// hand back instead are given back, to read as zeros when next touched, so
// a zero area the game clears and may never use (an overlay's) costs no
// memory.
void eeZeroMemory(void* p, size_t bytes);

// Whether the console has the 128 MB of a debug console. Ours is a retail
// console with 32 MB.
bool eeHasDebugMemory();
