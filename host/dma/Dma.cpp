/*
 * Emulates a DMA controller in software: host memory registered here gets a 32-bit DMA address,
 * and channel register writes move quadwords from that memory to the VIF1 or GIF receiver. A write
 * to a channel's CHCR with the start bit set runs the whole transfer, single block or tag chain,
 * before the write returns. The other registers must therefore be written first, as dmaStartChain
 * and dmaStartNormal do. Address lookups go through a sorted region table under its own mutex,
 * with a per-thread shortcut checked against a version counter, while registers and transfers are
 * guarded by the recursive machine mutex.
 */
#include "host/dma/Dma.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "host/dma/DmaInternal.h"
#include "host/dma/GifPath.h"
#include "host/vif/Vif1.h"
#include "host/vu1/Vu1.h"

namespace {

// ---- Address space ----------------------------------------------------------

constexpr uint32_t kFirstRegionAddress = 0x00100000u;
// After each region the next candidate address is rounded up to this. A region of 0x180000 bytes
// at 0x00100000 ends at 0x00280000, so the next one tried is 0x00300000.
constexpr uint32_t kRegionAlignment = 0x00100000u;
// Regions must end below the scratchpad's address, because resolve treats everything from there
// upward as scratchpad.
constexpr uint32_t kRegionSpaceEnd = DMA_SCRATCHPAD_CPU_ADDRESS;

// Borrows the host memory and never frees it; the memory has to outlive its entry in the table.
struct Region {
    uint32_t address;       // DMA address of host[0]
    size_t bytes;
    const uint8_t* host;
    char name[32];
};

// Sorted by DMA address. A fixed table: the game's allocator serves the
// program's operator new, and registering memory (the overlay pools lent to
// that allocator among it) must not take from the heap it is counting.
constexpr size_t kMaxRegions = 256;
Region gRegionTable[kMaxRegions];
size_t gRegionCount = 0;

// Lets range-for and the algorithms walk the used part of the table. The end is computed from
// gRegionCount at the call, so hold regionMutex() while iterating.
struct Regions {
    Region* begin() const { return gRegionTable; }
    Region* end() const { return gRegionTable + gRegionCount; }
};
Regions regions() { return {}; }

// A function-local static is built on first use, so memory can be registered even from another
// file's static initialiser.
std::mutex& regionMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Bumped under the mutex by every change to the table.
std::atomic<uint64_t> gRegionTableVersion{1};

// The region each thread's last lookup found, and the table's version then:
// a display list reads tag after tag from the same few buffers, so most
// lookups are answered here without the lock or the search. A stale version
// sends the lookup to the table.
struct RegionHit {
    // The table's version starts at 1, so a thread's first lookup cannot match this 0 and goes to
    // the table.
    uint64_t version = 0;
    uint32_t address = 0;
    size_t bytes = 0;
    const uint8_t* host = nullptr;
};
thread_local RegionHit tLastRegion;

// Call with regionMutex() held: the version and the region must belong to the same state of the
// table. The lock already gives the ordering, so a relaxed load is enough.
void rememberRegion(const Region& region)
{
    tLastRegion = {gRegionTableVersion.load(std::memory_order_relaxed), region.address, region.bytes, region.host};
}

// The release pairs with the acquire loads in resolve and dmaAddress, which compare versions
// without taking the lock.
void regionTableChanged() { gRegionTableVersion.fetch_add(1, std::memory_order_release); }

alignas(64) uint8_t gScratchpad[DMA_SCRATCHPAD_BYTES];

bool isScratchpad(uint32_t address) { return address >= DMA_SCRATCHPAD_CPU_ADDRESS; }

void* resolveInTable(uint32_t address, size_t bytes);

// dmaResolve, its quick answers inline where chains are walked (two
// lookups a tag): the scratchpad, or the region this thread found last.
inline void* resolve(uint32_t address, size_t bytes)
{
    if (isScratchpad(address)) {
        // The mask makes the scratchpad repeat through the addresses above its base. A range that
        // runs over the end of one copy is refused, not wrapped around.
        uint32_t offset = address & (DMA_SCRATCHPAD_BYTES - 1);
        if (offset + bytes > DMA_SCRATCHPAD_BYTES)
            return nullptr;
        return gScratchpad + offset;
    }
    const RegionHit& last = tLastRegion;
    if (last.version == gRegionTableVersion.load(std::memory_order_acquire) && address >= last.address) {
        const size_t offset = address - last.address;
        // Compares against the space left rather than adding offset and bytes, so a huge byte
        // count cannot overflow and pass. A miss here is not a failure; the table decides.
        if (offset < last.bytes && bytes <= last.bytes - offset)
            return const_cast<uint8_t*>(last.host) + offset;
    }
    return resolveInTable(address, bytes);
}

// ---- Channels -----------------------------------------------------------------

struct Channel {
    // asr0 and asr1 hold the return addresses of nested CALL tags. sadr is only stored and read
    // back.
    uint32_t chcr = 0, madr = 0, qwc = 0, tadr = 0, asr0 = 0, asr1 = 0, sadr = 0;
};

constexpr uint32_t kChannelBases[DMA_NUM_CHANNELS] = {
    0x10008000u, 0x10009000u, 0x1000A000u, 0x1000B000u, 0x1000B400u,
    0x1000C000u, 0x1000C400u, 0x1000C800u, 0x1000D000u, 0x1000D400u,
};
constexpr const char* kChannelNames[DMA_NUM_CHANNELS] = {
    "VIF0", "VIF1", "GIF", "fromIPU", "toIPU", "SIF0", "SIF1", "SIF2", "fromSPR", "toSPR",
};

// The controller's own registers: D_CTRL, D_STAT, D_PCR, D_SQWC, D_RBSR,
// D_RBOR, D_STADR. Kept as written; nothing here needs them.
constexpr uint32_t kControllerBase = 0x1000E000u;
constexpr int kControllerRegisters = 7;

Channel gChannels[DMA_NUM_CHANNELS];
uint32_t gController[kControllerRegisters];

// Bits 4-5 of CHCR count the CALL levels in use: 0 is an empty stack, 1 means asr0 is taken, 2
// means both are.
uint32_t addressStackPointer(const Channel& channel) { return (channel.chcr >> 4) & 3u; }

void setAddressStackPointer(Channel& channel, uint32_t asp)
{
    channel.chcr = (channel.chcr & ~0x30u) | (asp & 3u) << 4;
}

// The other channels still keep their registers, but starting one reports a fault and clears its
// start bit.
bool channelConnected(int channel) { return channel == DMA_VIF1 || channel == DMA_GIF; }

// Sends quadwords to the channel's receiver. False when the receiver found
// the data malformed (it has reported).
bool deliver(int channel, const void* data, uint32_t qwc)
{
    if (qwc == 0)
        return true;
    // VIF1 is fed in 32-bit words, four to a quadword; the GIF path takes quadwords.
    if (channel == DMA_VIF1)
        return vif1Feed(static_cast<const uint32_t*>(data), size_t(qwc) * 4, 0);
    gifPathSend(GIF_PATH3, data, qwc);
    return true;
}

// The transfer is over: the receiver must not be left inside a command.
bool endOfTransfer(int channel, const char* transfer)
{
    if (channel == DMA_VIF1)
        return vif1EndTransfer(transfer);
    return gifPathEndTransfer(GIF_PATH3, transfer);
}

// The counterpart of endOfTransfer for a transfer that failed: the receiver is told to discard
// instead of being checked for an unfinished command.
void abandon(int channel)
{
    if (channel == DMA_VIF1)
        vif1Abort();
    else
        gifPathDrop(GIF_PATH3);
}

struct ChainStep {
    uint32_t dataAddress = 0;
    uint32_t nextTag = 0;
    bool end = false;
};

// Where a tag's data comes from and which tag follows, with the call stack.
// False for a tag that cannot be followed (reported).
bool followTag(Channel& channel, const char* name, uint32_t tagAddress, uint32_t id, uint32_t qwc, uint32_t address,
               ChainStep* step)
{
    // Data placed in the list starts right behind the 16-byte tag. For a tag at 0x00100000 with
    // qwc 2, following is 0x00100010 and afterData is 0x00100030.
    uint32_t following = tagAddress + 16;
    uint32_t afterData = following + qwc * 16;
    switch (id) {
    case DMA_TAG_REFE:
        *step = {address, following, true};
        return true;
    case DMA_TAG_CNT:
        *step = {following, afterData, false};
        return true;
    case DMA_TAG_NEXT:
        *step = {following, address, false};
        return true;
    case DMA_TAG_REF:
    // REFS is handled exactly like REF; no stall control is applied.
    case DMA_TAG_REFS:
        *step = {address, following, false};
        return true;
    case DMA_TAG_CALL: {
        // The return address is the tag after the CALL's own data. The first level saves it in
        // asr0, the second in asr1, and a third CALL finds no free register.
        uint32_t asp = addressStackPointer(channel);
        if (asp >= 2) {
            dmaFault("%s chain: a CALL at %08x nests deeper than two levels; the rest of the list was dropped", name,
                     tagAddress);
            return false;
        }
        (asp == 0 ? channel.asr0 : channel.asr1) = afterData;
        setAddressStackPointer(channel, asp + 1);
        *step = {following, address, false};
        return true;
    }
    case DMA_TAG_RET: {
        uint32_t asp = addressStackPointer(channel);
        // A RET with nothing to return to ends the chain after its own data.
        if (asp == 0) {
            *step = {following, afterData, true};
            return true;
        }
        // The pointer counts used levels, so the latest return address is in asr1 at 2 and in asr0
        // at 1.
        uint32_t back = asp == 2 ? channel.asr1 : channel.asr0;
        setAddressStackPointer(channel, asp - 1);
        *step = {following, back, false};
        return true;
    }
    default: // END
        *step = {following, afterData, true};
        return true;
    }
}

// Walks the tag list from tadr to its end, delivering each tag's data on the way. Any failure
// stops the walk and abandons the receiver's state; both outcomes leave the channel idle with qwc
// 0. Runs with the machine mutex held.
void runChain(int index)
{
    Channel& channel = gChannels[index];
    const char* name = kChannelNames[index];
    bool tagTransfer = (channel.chcr & DMA_CHCR_TTE) && index == DMA_VIF1;
    bool tagInterrupts = channel.chcr & DMA_CHCR_TIE;
    // A chain dropped inside a CALL leaves its level in CHCR; starting from 0 keeps that from
    // affecting this list.
    setAddressStackPointer(channel, 0);

    uint32_t tags = 0;
    uint64_t quadwords = 0;
    bool ok = true;
    for (;;) {
        // Tags are counted apart from quadwords because a loop of empty tags moves no data and
        // would never reach the quadword budget.
        if (++tags > DMA_TAG_BUDGET) {
            dmaFault("%s chain: more than %u tags without an end (a loop?) at %08x; the rest of the list was dropped",
                     name, DMA_TAG_BUDGET, channel.tadr);
            ok = false;
            break;
        }
        const uint32_t* tag = static_cast<const uint32_t*>(resolve(channel.tadr, 16));
        if (!tag) {
            dmaFault("%s chain: tag address %08x is outside DMA memory; the rest of the list was dropped", name,
                     channel.tadr);
            ok = false;
            break;
        }
        // The tag's first word holds the count in bits 0-15, the id in bits 28-30 and the
        // interrupt flag in bit 31. For example, 0x30000004 gives qwc 4, id 3 and no interrupt.
        uint32_t qwc = tag[0] & 0xFFFFu;
        uint32_t id = (tag[0] >> 28) & 7u;
        bool irq = tag[0] >> 31;
        uint32_t address = tag[1];
        // CHCR's upper half mirrors the current tag. The lower half must survive, as it holds the
        // mode, the start bit and the CALL stack pointer.
        channel.chcr = (channel.chcr & 0xFFFFu) | (tag[0] & 0xFFFF0000u);

        ChainStep step;
        if (!followTag(channel, name, channel.tadr, id, qwc, address, &step)) {
            ok = false;
            break;
        }
        // The tag's last two words go to VIF1 ahead of the tag's data, so commands placed there
        // take effect first.
        if (tagTransfer && !vif1Feed(tag + 2, 2, 2)) {
            ok = false;
            break;
        }
        // Added before delivery, so the tag that goes over the budget sends none of its data.
        quadwords += qwc;
        if (quadwords > DMA_QUADWORD_BUDGET) {
            dmaFault("%s chain: more than %llu quadwords without an end (a loop?) at %08x; the rest of the list was "
                     "dropped",
                     name, static_cast<unsigned long long>(DMA_QUADWORD_BUDGET), channel.tadr);
            ok = false;
            break;
        }
        // An empty tag's data address is not looked up, so it may point anywhere. Otherwise the
        // whole block must lie inside one region or the scratchpad.
        if (qwc > 0) {
            const void* data = resolve(step.dataAddress, size_t(qwc) * 16);
            if (!data) {
                dmaFault("%s chain: the tag at %08x reads %u quadwords at %08x, outside DMA memory; the rest of the "
                         "list was dropped",
                         name, channel.tadr, qwc, step.dataAddress);
                ok = false;
                break;
            }
            // Set before delivery, so that after a failure madr still shows the start of the
            // rejected block.
            channel.madr = step.dataAddress;
            if (!deliver(index, data, qwc)) {
                ok = false;
                break;
            }
            channel.madr = step.dataAddress + qwc * 16;
        }
        // Moves on only once the tag's data is delivered; after a failure tadr still names the tag
        // that caused it.
        channel.tadr = step.nextTag;
        // The interrupt flag ends the chain only when CHCR has TIE set, and the tag's own data has
        // been sent by then.
        if (step.end || (irq && tagInterrupts))
            break;
    }
    if (ok) {
        endOfTransfer(index, name);
    } else {
        abandon(index);
    }
    channel.qwc = 0;
    channel.chcr &= ~DMA_CHCR_STR;
}

// Sends one contiguous block from madr. With qwc 0 nothing is delivered, but the receiver is still
// told that the transfer ended. madr advances only on success.
void runNormal(int index)
{
    Channel& channel = gChannels[index];
    const char* name = kChannelNames[index];
    bool ok = true;
    if (channel.qwc > 0) {
        const void* data = resolve(channel.madr, size_t(channel.qwc) * 16);
        if (!data) {
            dmaFault("%s: %u quadwords at %08x are outside DMA memory; the transfer was dropped", name, channel.qwc,
                     channel.madr);
            ok = false;
        } else {
            ok = deliver(index, data, channel.qwc);
            if (ok)
                channel.madr += channel.qwc * 16;
        }
    }
    if (ok)
        endOfTransfer(index, name);
    else
        abandon(index);
    channel.qwc = 0;
    channel.chcr &= ~DMA_CHCR_STR;
}

void startChannel(int index)
{
    Channel& channel = gChannels[index];
    if (!channelConnected(index)) {
        dmaFault("DMA channel %s is not connected; the transfer was dropped", kChannelNames[index]);
        channel.chcr &= ~DMA_CHCR_STR;
        return;
    }
    if (!(channel.chcr & DMA_CHCR_DIR_FROM_MEMORY)) {
        dmaFault("DMA channel %s: only transfers from memory are supported; the transfer was dropped",
                 kChannelNames[index]);
        channel.chcr &= ~DMA_CHCR_STR;
        return;
    }
    // Bits 2-3 of CHCR: 0 is a single block, 1 a tag chain; other values are refused.
    uint32_t mode = (channel.chcr >> 2) & 3u;
    if (mode == 1)
        runChain(index);
    else if (mode == 0)
        runNormal(index);
    else {
        dmaFault("DMA channel %s: mode %u is not supported; the transfer was dropped", kChannelNames[index], mode);
        channel.chcr &= ~DMA_CHCR_STR;
    }
}

// Each channel owns a block of 0x100 bytes, so 0x1000A020 gives index 2 (GIF) and offset 0x20.
// Returns -1 outside all blocks and then leaves offset unwritten.
int channelOfRegister(uint32_t address, uint32_t* offset)
{
    for (int i = 0; i < DMA_NUM_CHANNELS; ++i) {
        if (address >= kChannelBases[i] && address < kChannelBases[i] + 0x100u) {
            *offset = address - kChannelBases[i];
            return i;
        }
    }
    return -1;
}

uint32_t* channelRegister(Channel& channel, uint32_t offset)
{
    switch (offset) {
    case DMA_CHCR: return &channel.chcr;
    case DMA_MADR: return &channel.madr;
    case DMA_QWC: return &channel.qwc;
    case DMA_TADR: return &channel.tadr;
    case DMA_ASR0: return &channel.asr0;
    case DMA_ASR1: return &channel.asr1;
    case DMA_SADR: return &channel.sadr;
    default: return nullptr;
    }
}

} // namespace

// Returns the DMA address of base, or 0 when refused; 0 is never a real address because regions
// start at 1 MiB. Empty blocks, overlaps with the scratchpad or a registered region, and a full
// table or address space are all refused.
uint32_t dmaRegisterMemory(const void* base, size_t bytes, const char* name)
{
    if (!base || bytes == 0 || bytes > kRegionSpaceEnd - kFirstRegionAddress)
        return 0;
    const uint8_t* host = static_cast<const uint8_t*>(base);
    if (host < gScratchpad + sizeof gScratchpad && gScratchpad < host + bytes)
        return 0;
    std::lock_guard<std::mutex> lock(regionMutex());
    // Registering the same memory twice counts as an overlap. Blocks that merely touch are
    // accepted.
    for (const Region& region : regions())
        if (host < region.host + region.bytes && region.host < host + bytes)
            return 0;

    // First fit in the DMA address space, keeping the pointer's offset within
    // a quadword so that aligned data stays aligned.
    uint64_t misalignment = reinterpret_cast<uintptr_t>(host) & 15u;
    uint64_t candidate = kFirstRegionAddress;
    size_t insertAt = 0;
    // Stops at the first gap that holds the block, or at the end of the table. insertAt is then
    // also the position that keeps the table sorted.
    for (; insertAt < gRegionCount; ++insertAt) {
        const Region& region = gRegionTable[insertAt];
        if (candidate + misalignment + bytes <= region.address)
            break;
        uint64_t end = uint64_t(region.address) + region.bytes;
        candidate = (end + kRegionAlignment - 1) / kRegionAlignment * kRegionAlignment;
    }
    if (candidate + misalignment + bytes > kRegionSpaceEnd || gRegionCount == kMaxRegions)
        return 0;
    uint32_t address = static_cast<uint32_t>(candidate + misalignment);
    // Shifts from the back, since source and destination overlap by all but one entry.
    std::move_backward(gRegionTable + insertAt, gRegionTable + gRegionCount,
                       gRegionTable + gRegionCount + 1);
    Region& region = gRegionTable[insertAt];
    region.address = address;
    region.bytes = bytes;
    region.host = host;
    std::snprintf(region.name, sizeof region.name, "%s", name ? name : "memory");
    ++gRegionCount;
    regionTableChanged();
    return address;
}

// Matches only the exact pointer that was registered, not one inside the block. The freed address
// range can be handed out again by a later registration.
bool dmaUnregisterMemory(const void* base)
{
    std::lock_guard<std::mutex> lock(regionMutex());
    for (Region* it = regions().begin(); it != regions().end(); ++it) {
        if (it->host == base) {
            std::move(it + 1, regions().end(), it);
            --gRegionCount;
            regionTableChanged();
            return true;
        }
    }
    return false;
}

// The reverse of dmaResolve: host pointer to DMA address, or 0 when the pointer is in neither the
// scratchpad nor a region.
uint32_t dmaAddress(const void* pointer)
{
    const uint8_t* p = static_cast<const uint8_t*>(pointer);
    if (p >= gScratchpad && p < gScratchpad + sizeof gScratchpad)
        return DMA_SCRATCHPAD_CPU_ADDRESS | static_cast<uint32_t>(p - gScratchpad);
    const RegionHit& last = tLastRegion;
    if (last.version == gRegionTableVersion.load(std::memory_order_acquire) && p >= last.host &&
        p < last.host + last.bytes)
        return last.address + static_cast<uint32_t>(p - last.host);
    std::lock_guard<std::mutex> lock(regionMutex());
    for (const Region& region : regions())
        if (p >= region.host && p < region.host + region.bytes) {
            rememberRegion(region);
            return region.address + static_cast<uint32_t>(p - region.host);
        }
    return 0;
}

namespace {

// The lookup in the table itself, under its lock.
void* resolveInTable(uint32_t address, size_t bytes)
{
    std::lock_guard<std::mutex> lock(regionMutex());
    // Finds the first region that starts beyond the address; as regions are sorted and do not
    // overlap, only the one before it can contain the address.
    auto it = std::upper_bound(regions().begin(), regions().end(), address,
                               [](uint32_t a, const Region& region) { return a < region.address; });
    if (it == regions().begin())
        return nullptr;
    const Region& region = *(it - 1);
    size_t offset = address - region.address;
    // An offset equal to the region's size passes only for a request of zero bytes.
    if (offset > region.bytes || bytes > region.bytes - offset)
        return nullptr;
    rememberRegion(region);
    return const_cast<uint8_t*>(region.host) + offset;
}

} // namespace

void* dmaResolve(uint32_t address, size_t bytes) { return resolve(address, bytes); }

uint8_t* dmaScratchpad() { return gScratchpad; }

// Writes to addresses without a register are ignored. A write that starts a channel returns after
// the transfer has finished or been dropped.
void dmaWriteRegister(uint32_t address, uint32_t value)
{
    std::lock_guard<std::recursive_mutex> lock(dmaMachineMutex());
    if (address >= kControllerBase && address < kControllerBase + kControllerRegisters * 0x10u) {
        // Registers are 0x10 bytes apart, so 0x1000E010 lands in entry 1.
        gController[(address - kControllerBase) / 0x10u] = value;
        return;
    }
    uint32_t offset = 0;
    int index = channelOfRegister(address, &offset);
    if (index < 0)
        return;
    Channel& channel = gChannels[index];
    uint32_t* reg = channelRegister(channel, offset);
    if (!reg)
        return;
    // The count is 16 bits wide; higher bits are dropped, so 0x10001 is stored as 1.
    if (offset == DMA_QWC)
        value &= 0xFFFFu;
    *reg = value;
    if (offset == DMA_CHCR && (value & DMA_CHCR_STR))
        startChannel(index);
}

uint32_t dmaReadRegister(uint32_t address)
{
    std::lock_guard<std::recursive_mutex> lock(dmaMachineMutex());
    if (address >= kControllerBase && address < kControllerBase + kControllerRegisters * 0x10u)
        return gController[(address - kControllerBase) / 0x10u];
    uint32_t offset = 0;
    int index = channelOfRegister(address, &offset);
    if (index < 0)
        return 0;
    uint32_t* reg = channelRegister(gChannels[index], offset);
    return reg ? *reg : 0;
}

// control must include DMA_CHCR_DIR_FROM_MEMORY, or startChannel drops the transfer with a fault.
void dmaStartChain(int channel, uint32_t tagAddress, uint32_t control)
{
    if (channel < 0 || channel >= DMA_NUM_CHANNELS)
        return;
    uint32_t base = kChannelBases[channel];
    // Held across all three writes so that another thread cannot change the registers in between.
    // dmaWriteRegister locks it again, which is why the mutex has to be recursive.
    std::lock_guard<std::recursive_mutex> lock(dmaMachineMutex());
    dmaWriteRegister(base + DMA_TADR, tagAddress);
    dmaWriteRegister(base + DMA_QWC, 0);
    // Must come last: this write runs the chain.
    dmaWriteRegister(base + DMA_CHCR, control | DMA_CHCR_MODE_CHAIN | DMA_CHCR_STR);
}

void dmaStartNormal(int channel, uint32_t address, uint32_t qwc, uint32_t control)
{
    if (channel < 0 || channel >= DMA_NUM_CHANNELS)
        return;
    uint32_t base = kChannelBases[channel];
    std::lock_guard<std::recursive_mutex> lock(dmaMachineMutex());
    dmaWriteRegister(base + DMA_MADR, address);
    dmaWriteRegister(base + DMA_QWC, qwc);
    // Clears mode bits 2-3 of control to select a single block, then starts it. The direction bit
    // is again the caller's to supply.
    dmaWriteRegister(base + DMA_CHCR, (control & ~0xCu) | DMA_CHCR_STR);
}

bool dmaChannelBusy(int channel)
{
    if (channel < 0 || channel >= DMA_NUM_CHANNELS)
        return false;
    // A running transfer holds this lock, so another thread waits here and then sees the start bit
    // already cleared.
    std::lock_guard<std::recursive_mutex> lock(dmaMachineMutex());
    return gChannels[channel].chcr & DMA_CHCR_STR;
}

void dmaWaitChannel(int channel)
{
    // Transfers finish inside their start, so there is never anything to wait for;
    // taking the lock waits out a start on another thread.
    std::lock_guard<std::recursive_mutex> lock(dmaMachineMutex());
    (void)channel;
}

// Clears the registers and resets the receivers and the fault state. Registered regions and the
// scratchpad's contents are not touched here, so DMA addresses already handed out still resolve.
void dmaReset()
{
    std::lock_guard<std::recursive_mutex> lock(dmaMachineMutex());
    for (Channel& channel : gChannels)
        channel = Channel{};
    std::memset(gController, 0, sizeof gController);
    vif1Reset();
    vu1Reset();
    gifPathReset();
    dmaResetFaults();
}

// Mode 0 changes nothing; the result is 0 either way.
int sceDmaReset(int mode)
{
    if (mode)
        dmaReset();
    return 0;
}
