/*
 * Runs VU1 microprograms as host functions: an upload carries a program's name, which is looked up
 * in a table of registered functions. Loading picks the current program, and starting or
 * continuing it records TOP, ITOP and the continue entry before calling it. GIF packets go out on
 * PATH1, from data memory or from a caller's buffer. The table has its own mutex; the unit's state
 * does not, and vu1Start takes the DMA machine mutex before touching it.
 */
#include "host/vu1/Vu1.h"

#include <cstring>
#include <mutex>

#include "host/dma/DmaInternal.h"
#include "host/dma/GifPath.h"
#include "host/vu1/Vu1Programs.h"

namespace {

struct Vu1Unit {
    uint32_t top = 0;
    uint32_t itop = 0;
    uint32_t continueEntry = 0;
    Vu1Program program = nullptr;
    char programName[24] = {};
};

Vu1Unit gVu1;

struct NamedProgram {
    char name[24];
    Vu1Program program;
};

// The game's programs and the test program; a handful, so a flat table.
constexpr int kMaxPrograms = 64;
NamedProgram gPrograms[kMaxPrograms];
int gProgramCount = 0;
bool gBuiltinsRegistered = false;

// A function-local static is built on first call, so registration from another file's static
// constructor finds the mutex ready.
std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

void registerBuiltinsLocked();

Vu1Program findLocked(const char* name)
{
    registerBuiltinsLocked();
    for (int i = 0; i < gProgramCount; ++i)
        if (std::strcmp(gPrograms[i].name, name) == 0)
            return gPrograms[i].program;
    return nullptr;
}

// Call with the registry mutex held. A name needs 1 to 23 characters, leaving room for the
// terminator; duplicates and a full table are refused.
bool registerLocked(const char* name, Vu1Program program)
{
    size_t length = name ? std::strlen(name) : 0;
    if (!program || length == 0 || length > 23 || gProgramCount == kMaxPrograms)
        return false;
    for (int i = 0; i < gProgramCount; ++i)
        if (std::strcmp(gPrograms[i].name, name) == 0)
            return false;
    NamedProgram& entry = gPrograms[gProgramCount++];
    std::memset(entry.name, 0, sizeof entry.name);
    std::memcpy(entry.name, name, length);
    entry.program = program;
    return true;
}

// Built in on first use: a static library drops objects that only register
// themselves from static constructors.
void registerBuiltinsLocked()
{
    if (gBuiltinsRegistered)
        return;
    gBuiltinsRegistered = true;
    // Goes through registerLocked because the caller already holds the non-recursive mutex;
    // vu1RegisterProgram would deadlock here.
    vu1ForEachBuiltinProgram([](const char* name, Vu1Program program) { registerLocked(name, program); });
}

} // namespace

alignas(16) uint32_t vu1DataMemory[VU1_DATA_QUADWORDS * 4];

uint32_t vu1Top() { return gVu1.top; }

uint32_t vu1Itop() { return gVu1.itop; }

void vu1SetContinueEntry(uint32_t entry) { gVu1.continueEntry = entry; }

void vu1Kick(uint32_t address)
{
    // Walk the tags to the one with end-of-packet; the packet may wrap.
    uint32_t start = address % VU1_DATA_QUADWORDS;
    size_t total = 0;
    for (;;) {
        // Each tag adds at least one quadword, so this bound ends the walk even over memory
        // without an end-of-packet bit.
        if (total >= VU1_DATA_QUADWORDS) {
            dmaFault("VU1 program '%s': XGKICK at %u finds no end of packet in data memory; nothing sent",
                     gVu1.programName, start);
            return;
        }
        const uint32_t* tag = vu1Word(start + static_cast<uint32_t>(total));
        uint64_t tagLow = tag[0] | static_cast<uint64_t>(tag[1]) << 32;
        total += 1 + gifTagDataQuadwords(tagLow);
        if (tagLow & 0x8000u)
            break;
    }
    // The last tag can lie inside the limit while its data runs over it.
    if (total > VU1_DATA_QUADWORDS) {
        dmaFault("VU1 program '%s': the packet kicked at %u runs past the end of data memory; nothing sent",
                 gVu1.programName, start);
        return;
    }
    if (start + total <= VU1_DATA_QUADWORDS) {
        gifPathSend(GIF_PATH1, vu1Word(start), total);
    } else {
        // The send needs contiguous data: a 10-quadword packet starting 4 before the end is joined
        // from 4 and then 6. The buffer is shared by all calls, so kicks must not overlap.
        static uint32_t wrapped[VU1_DATA_QUADWORDS * 4];
        size_t first = VU1_DATA_QUADWORDS - start;
        std::memcpy(wrapped, vu1Word(start), first * 16);
        std::memcpy(wrapped + first * 4, vu1Word(0), (total - first) * 16);
        gifPathSend(GIF_PATH1, wrapped, total);
    }
    gifPathEndTransfer(GIF_PATH1, "VU1 XGKICK");
}

void vu1KickBuffer(const void* packet, size_t quadwords)
{
    if (quadwords == 0)
        return;
    gifPathSend(GIF_PATH1, packet, quadwords);
    gifPathEndTransfer(GIF_PATH1, "VU1 XGKICK");
}

bool vu1RegisterProgram(const char* name, Vu1Program program)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    registerBuiltinsLocked();
    return registerLocked(name, program);
}

Vu1Program vu1FindProgram(const char* name)
{
    if (!name)
        return nullptr;
    std::lock_guard<std::mutex> lock(registryMutex());
    return findLocked(name);
}

bool vu1LoadMicrocode(uint32_t, const uint32_t* words, size_t doublewords)
{
    // Cleared first, so after a failed load vu1Run refuses to start instead of running the
    // previous program.
    gVu1.program = nullptr;
    std::memset(gVu1.programName, 0, sizeof gVu1.programName);
    if (doublewords < 4 || words[0] != VU1_PROGRAM_MAGIC) {
        dmaFault("VIF1: MPG of %zu doublewords is not a VU1 program block (first word %08x)", doublewords,
                 doublewords ? words[0] : 0u);
        return false;
    }
    char name[24];
    // The name fills bytes 8 to 30 of the block, within the 32 bytes that the four-doubleword
    // minimum guarantees.
    std::memcpy(name, words + 2, 23);
    name[23] = '\0';
    Vu1Program program = vu1FindProgram(name);
    if (!program) {
        dmaFault("VIF1: MPG names VU1 program '%s', which does not exist", name);
        return false;
    }
    gVu1.program = program;
    std::memcpy(gVu1.programName, name, sizeof name);
    return true;
}

bool vu1Run(uint32_t entry, uint32_t top, uint32_t itop)
{
    if (!gVu1.program) {
        dmaFault("VU1 started at %u with no program loaded", entry);
        return false;
    }
    gVu1.top = top;
    gVu1.itop = itop;
    // Set before the call, so an entry the program stores through vu1SetContinueEntry survives for
    // the next vu1Continue; otherwise that restarts at this entry.
    gVu1.continueEntry = entry;
    gVu1.program(entry);
    return true;
}

bool vu1Continue(uint32_t top, uint32_t itop) { return vu1Run(gVu1.continueEntry, top, itop); }

void vu1Start(uint32_t entry)
{
    std::lock_guard<std::recursive_mutex> lock(dmaMachineMutex());
    vu1Run(entry, gVu1.top, gVu1.itop);
}

const char* vu1CurrentProgram() { return gVu1.programName; }

// Registered programs stay in the table; only memory and the unit's state are cleared.
void vu1Reset()
{
    std::memset(vu1DataMemory, 0, sizeof vu1DataMemory);
    gVu1.top = gVu1.itop = gVu1.continueEntry = 0;
    gVu1.program = nullptr;
    std::memset(gVu1.programName, 0, sizeof gVu1.programName);
}
