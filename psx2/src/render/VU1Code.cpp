/*
 * Keeps the blocks that name the host's vector unit programs and looks them up by id. The blocks
 * are built at start-up; the first call of GetVU1Program registers their memory for DMA and fills
 * in the entries and load chains, and GetVU1LoadChain goes through it too. An empty name marks an
 * id without a program.
 */
#include "psx2/src/render/VU1Code.h"

#include "host/dma/Dma.h"
#include "host/vif/Vif1.h"
#include "host/vu1/Vu1Microcode.h"

namespace {

// Blocks and load chains share one object, so a single registration makes both readable by DMA.
struct alignas(16) tVU1CodeImage {
    Vu1ProgramBlock blocks[VU1_NUM_PROGRAMS];
    uint64_t loadChains[VU1_NUM_PROGRAMS][2];
};

constexpr const char* kProgramNames[VU1_NUM_PROGRAMS] = {
    "", "CrowdVU1Draw", "loadanim_VU1_code", "player_VU1_code", "ScratchVU1Draw", "",
    "shad_VU1_code", "solidamb_VU1_code", "solidenv_VU1_code", "solid_VU1_code",
    "solidlit_VU1_code", "stad_VU1_code", "stad_VU1_code2",
};

constexpr bool kLinkable[VU1_NUM_PROGRAMS] = {false, true, false, true, true, false, true, true, true, true,
                                              true, true, true};
// Ids 3 and 9 are true in both tables and id 2 in this one only, so LinkVU1Program leaves the list
// unchanged for id 2.
constexpr bool kLoadable[VU1_NUM_PROGRAMS] = {false, false, true, true, false, false, false, false, false, true,
                                              false, false, false};

tVU1CodeImage gCode = [] {
    tVU1CodeImage image{};
    for (int id = 0; id < VU1_NUM_PROGRAMS; ++id)
        if (kProgramNames[id][0])
            image.blocks[id] = vu1MakeProgramBlock(kProgramNames[id]);
    return image;
}();

tVU1ProgramEntry gEntries[VU1_NUM_PROGRAMS];
bool gRegistered = false;

} // namespace

void RegisterVU1Code()
{
    if (gRegistered)
        return;
    gRegistered = true;
    dmaRegisterMemory(&gCode, sizeof gCode, "VU1 microcode");
    for (int id = 0; id < VU1_NUM_PROGRAMS; ++id) {
        if (!kProgramNames[id][0])
            continue;
        // The block's own VIF codes upload it; the load chain ends with it.
        uint32_t address = dmaAddress(&gCode.blocks[id]);
        gCode.loadChains[id][0] = dmaTag(DMA_TAG_REFE, sizeof(Vu1ProgramBlock) / 16, address);
        gCode.loadChains[id][1] = 0;
        // The end pointer is the block's last 16 bytes, not one past them; LinkVU1Program adds 16
        // back when it counts quadwords.
        gEntries[id] = {&gCode.blocks[id],
                        reinterpret_cast<const Vu1ProgramBlock*>(reinterpret_cast<const uint8_t*>(&gCode.blocks[id]) +
                                                                 sizeof(Vu1ProgramBlock) - 16),
                        kLinkable[id], kLoadable[id]};
    }
}

const tVU1ProgramEntry* GetVU1Program(int id)
{
    RegisterVU1Code();
    if (id <= 0 || id >= VU1_NUM_PROGRAMS || !kProgramNames[id][0])
        return nullptr;
    return &gEntries[id];
}

const char* GetVU1ProgramName(int id)
{
    if (id <= 0 || id >= VU1_NUM_PROGRAMS)
        return "";
    return kProgramNames[id];
}

const void* GetVU1LoadChain(int id)
{
    const tVU1ProgramEntry* entry = GetVU1Program(id);
    if (!entry || !entry->loadable)
        return nullptr;
    return gCode.loadChains[id];
}
