// Chunked asset files: arbitrary bytes parsed by the standard loaders into a
// fresh group, everything the objects point at read back, then the group
// flushed. The image lies in memory the sanitiser watches and is exactly as
// large as the input; the first byte picks the keep or the discard policy.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Global/src/inventory/Inventory.h"
#include "host/ee/ee.h"
#include "tests/Global/inventory/InventoryTouch.h"

namespace {
// Keeps the reads of everything the objects point at from being optimised away.
volatile uint32_t gTouched;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MasterInventory* inventory = [] {
        eeSetWarningsQuiet(true);
        MasterInventory* m = new MasterInventory;
        m->InstallStandardLoadHandlers();
        return m;
    }();
    if (size > (1u << 24))
        return 0;

    const bool discard = size > 0 && (data[0] & 1);
    uint8_t* block = static_cast<uint8_t*>(std::malloc(size + 8));
    if (size)
        std::memcpy(block + 8, data, size);
    inventory->ActivateInventory("fuzz");
    inventory->ParseFileImage(block + 8, static_cast<int>(size), "fuzz.bin", discard);
    if (discard) {
        std::free(block);
        block = nullptr;
    }
    gTouched = invtouch::Everything(*inventory);
    inventory->FlushInventory("fuzz");
    std::free(block);
    return 0;
}
