// Crowd placement files (".crd"): arbitrary bytes parsed as a chunked file;
// every placement chunk the loader accepts seats its people, fills the
// sectors, reads its model table and paths, and is stepped as a crowd for a
// few frames with a wave running. A person outside the array, a sector
// pointer that is not a person, a clock past its animation after a step or
// memory of the pool not given back stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Global/src/ai/CrowdGroups.h"
#include "Global/src/ai/CrowdManager.h"
#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bMemory.h"
#include "fuzz/common/FileFuzzSupport.h"
#include "psx2/src/stadium/CrowdSeat.h"

namespace {

[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "crowd_seats: %s\n", what);
    std::abort();
}

void Check(const tCrowdManager& m)
{
    int total = 0;
    for (int q = 0; q < m.nNumQuadrants; ++q) {
        const tCrowdQuadrant& quadrant = m.crowdQuadrant[q];
        for (int k = 0; k < quadrant.nNumCrowdPeople; ++k) {
            const cCrowdPerson* p = quadrant.crowdPerson[k];
            if (p < g_pCrowdPersons || p >= g_pCrowdPersons + g_NumberOfCrowdPersons)
                Broken("a sector lists somebody who is not a person of the crowd");
        }
        total += quadrant.nNumCrowdPeople;
    }
    if (total != g_NumberOfCrowdPersons)
        Broken("the sectors do not hold every person once");
    for (int i = 0; i < g_NumberOfCrowdPersons; ++i)
        if (g_pCrowdPersons[i].Index != static_cast<uint16_t>(i))
            Broken("a person is not its record");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MasterInventory* inventory = [] {
        filefuzz::QuietWarnings();
        MasterInventory* m = new MasterInventory;
        m->InstallStandardLoadHandlers();
        for (int a = 0; a < NUM_CROWD_ANIMS; ++a)
            AnimInfo[a].NumFrames = static_cast<int16_t>(16 * (4 + a % 3));
        // The crowd's replay handler lives as long as the program.
        AllocateCrowdMemory(0);
        RemoveCrowdMemory();
        return m;
    }();
    if (size > filefuzz::kMaxInput)
        return 0;
    // The parser may use the 8 bytes in front of an image.
    uint8_t* block = static_cast<uint8_t*>(std::malloc(size + 8));
    if (size)
        std::memcpy(block + 8, data, size);
    inventory->ActivateInventory("fuzz");
    inventory->ParseFileImage(block + 8, static_cast<int>(size), "fuzz.crd", false);
    Inventory* group = inventory->FindInventory("fuzz");
    if (group != nullptr) {
        for (bPNode* n = group->crowd.GetHead(); n != group->crowd.EndOfList(); n = n->GetNext()) {
            const tCrowdSeatBlock* seats = static_cast<const tCrowdSeatBlock*>(n->Object);
            // The people are 16-bit numbered.
            if (seats->numPeople > 20000)
                continue;
            const int freeBefore = bCountFreeMemory(0);
            tCrowdManager* m = MakeCrowdManagerFromBlock(*seats);
            Check(*m);
            for (int i = 0; i < g_NumberOfCrowdPersons; ++i)
                g_pCrowdPersons[i].iTeam = static_cast<uint16_t>(i % 3 == 0);
            InitCrowdAI();
            InitAnglePos();
            HomeFans.StartWave();
            for (int f = 0; f < 8; ++f) {
                UpdateCrowdAI(1.0f / 30.0f);
                HomeFans.Overboard(bVector3(1.0f, 2.0f, 0.5f));
            }
            for (int i = 0; i < g_NumberOfCrowdPersons; ++i) {
                const cCrowdInfoCashed& c = g_pCrowdPersons[i].Clock();
                if (c.AnimTime < 0 || (c.AnimLen > 0 && c.AnimTime > c.AnimLen + 3 * 16))
                    Broken("a clock ran outside its animation");
            }
            delete m;
            RemoveCrowdMemory();
            if (bCountFreeMemory(0) != freeBefore)
                Broken("the crowd kept memory of the pool");
        }
    }
    inventory->FlushInventory("fuzz");
    std::free(block);
    return 0;
}
