// The four overlay files. The program's overlay code is resident, so the
// files carry no code: a header with the zero-area size, the
// static-constructor table and the checksum the loader checks, the overlay's
// name, and zero bytes up to the image size of the overlay they stand for.
#include <string>

#include "psx2/src/platmain/Overlay.h"
#include "tools/mkdisc/mkdisc.h"

namespace {

struct OverlayFile {
    const char* name;
    uint32_t linkAddress;  // the slot's base on the console the file is linked for
    uint32_t imageSize;    // header + code + initialised data
    uint32_t zeroSize;
    uint32_t constructors; // entries in the static-constructor table
};

// Slot 1 and slot 2 follow the resident program on the console; the
// addresses only have to be consistent within each file.
constexpr uint32_t kSlot1Address = 0x00400000;
constexpr uint32_t kSlot2Address = kSlot1Address + OVERLAY_SLOT1_SIZE;

const OverlayFile kOverlayFiles[] = {
    {"FEOVR.BIN", kSlot1Address, 1074304, 529408, 4},
    {"GAMEOVR.BIN", kSlot1Address, POOL_OVERLAY_IMAGE_SIZE, GAME_OVERLAY_MEM_POOL_SIZE, 0},
    {"NETOVR.BIN", kSlot2Address, 349184, 148608, 2},
    {"ALONEOVR.BIN", kSlot2Address, POOL_OVERLAY_IMAGE_SIZE, STANDALONE_OVERLAY_MEMORY_SIZE, 0},
};

Bytes OverlayImage(const OverlayFile& o)
{
    Bytes b;
    // The constructor table sits at the end of the image; its entries point
    // at the first words after the header.
    uint32_t tableEnd = o.linkAddress + o.imageSize;
    uint32_t tableStart = tableEnd - 4 * o.constructors;
    // The words the loader does not read are ours: what a whole file is.
    PutU32(b, OVERLAY_MAGIC);
    PutU32(b, o.linkAddress);
    PutU32(b, o.imageSize);
    PutU32(b, 0);
    PutU32(b, 0);
    PutU32(b, o.zeroSize);
    PutU32(b, tableStart);
    PutU32(b, tableEnd);
    while (b.size() < OVERLAY_HEADER_SIZE)
        PutU8(b, 0);
    PutString(b, std::string("krexpro overlay ") + o.name);
    b.resize(o.imageSize - 4 * o.constructors, 0);
    for (uint32_t i = 0; i < o.constructors; ++i)
        PutU32(b, o.linkAddress + OVERLAY_HEADER_SIZE + 8 * i);
    const uint32_t checksum = dmOverlayChecksum(b.data(), static_cast<int>(b.size()));
    for (int i = 0; i < 4; ++i)
        b[OVERLAY_HEADER_CHECKSUM + i] = static_cast<uint8_t>(checksum >> (8 * i));
    return b;
}

} // namespace

void AddOverlayFiles(DiscBuilder& disc)
{
    for (const OverlayFile& o : kOverlayFiles)
        disc.AddLoose(o.name, OverlayImage(o));
}
