// Overlay files: arbitrary bytes through the header check for slots of
// every size that matters, then loaded from a file into an overlay slot.
// An accepted image fits its slot with its zero area, its constructor table
// is whole entries inside the image, and a larger slot accepts whatever a
// smaller one does. The load agrees with the check, leaves the image in the
// slot and clears exactly the zero area.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "bWare/inc/bBytes.h"
#include "host/ee/ee.h"
#include "host/iop/iop.h"
#include "psx2/src/platmain/Overlay.h"

namespace {

[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "overlay: %s\n", what);
    std::abort();
}

bool Check(const uint8_t* data, size_t size, int64_t slotSize)
{
    if (slotSize < 0 || slotSize > INT32_MAX)
        return false;
    tOverlayHeader header;
    const char* what = dmCheckOverlayImage(data, static_cast<int>(size), static_cast<int>(slotSize), &header);
    if (what != nullptr) {
        if (what[0] == '\0')
            Broken("refused without a reason");
        return false;
    }
    if (size < OVERLAY_HEADER_SIZE || static_cast<int64_t>(size) > slotSize)
        Broken("an image that is no overlay or larger than its slot was accepted");
    if (header.zeroSize != bLoad32(data + OVERLAY_HEADER_ZERO_SIZE) ||
        header.ctorsStart != bLoad32(data + OVERLAY_HEADER_CTORS_START) ||
        header.ctorsEnd != bLoad32(data + OVERLAY_HEADER_CTORS_END))
        Broken("the header words are not the file's");
    // The builder's own images are whole as their header says; the console
    // linker's have only the three words the loader reads.
    if (header.built != (bLoad32(data + OVERLAY_HEADER_MAGIC) == OVERLAY_MAGIC))
        Broken("the builder's magic was read wrong");
    if (header.built && (bLoad32(data + OVERLAY_HEADER_IMAGE_SIZE) != size || header.imageSize != size ||
                         header.linkAddress != bLoad32(data + OVERLAY_HEADER_LINK_ADDRESS)))
        Broken("a builder's image not as long as its header says was accepted");
    if (header.built && bLoad32(data + OVERLAY_HEADER_CHECKSUM) != dmOverlayChecksum(data, static_cast<int>(size)))
        Broken("an image whose bytes do not give its checksum was accepted");
    if (static_cast<int64_t>(size) + header.zeroSize > slotSize)
        Broken("the image and its zero area overrun the slot");
    if (header.ctorsStart < header.ctorsEnd) {
        uint32_t length = header.ctorsEnd - header.ctorsStart;
        if (length % 4 != 0 || length > size - OVERLAY_HEADER_SIZE)
            Broken("a constructor table that is not whole entries inside the image");
    }
    return true;
}

// The folder the overlay file is written to, read through the host device.
const std::string& Folder()
{
    static const std::string folder = [] {
        std::filesystem::path p =
            std::filesystem::temp_directory_path() / ("krexpro_fuzz_overlay_" + std::to_string(getpid()));
        std::filesystem::create_directories(p / "KREXPRO");
        iopSetHostDirectory(p.string().c_str());
        eeSetWarningsQuiet(true);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(
                std::filesystem::temp_directory_path() / ("krexpro_fuzz_overlay_" + std::to_string(getpid())), ec);
        });
        return p.string();
    }();
    return folder;
}

void Load(const uint8_t* data, size_t size)
{
    // The smaller slot for what fits it, so that both slots are reached.
    const int index = size <= static_cast<size_t>(OVERLAY_SLOT2_SIZE) && (size == 0 || data[0] & 1) ? 1 : 0;
    const int slotSize = index == 0 ? OVERLAY_SLOT1_SIZE : OVERLAY_SLOT2_SIZE;
    unsigned char* slot = OverlaySlots[index];
    {
        std::ofstream out(Folder() + "/KREXPRO/FUZZOVR.BIN", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::memset(slot, 0xEE, slotSize);
    const bool fits = Check(data, size, slotSize);
    const int loaded = dmLoadOverlay("host:KREXPRO\\FUZZOVR.BIN", slot);
    if (loaded != (fits ? 1 : 0))
        Broken("the load and the header check disagree");
    if (!loaded) {
        // Refused before the read when the file is larger than the slot.
        if (static_cast<int64_t>(size) > slotSize && slot[0] != 0xEE)
            Broken("a file larger than its slot was read into it");
        return;
    }
    if (std::memcmp(slot, data, size) != 0)
        Broken("the slot does not hold the image");
    const size_t zeroEnd = size + bLoad32(data + OVERLAY_HEADER_ZERO_SIZE);
    for (size_t i = size; i < zeroEnd; ++i) {
        if (slot[i] != 0)
            Broken("the zero area is not cleared");
    }
    if (zeroEnd < static_cast<size_t>(slotSize) && slot[zeroEnd] != 0xEE)
        Broken("more than the zero area was cleared");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Every size check is against the slot: past the larger slot nothing new.
    if (size > static_cast<size_t>(OVERLAY_SLOT1_SIZE) + 1)
        return 0;
    const int64_t n = static_cast<int64_t>(size);
    const int64_t zero = size >= OVERLAY_HEADER_SIZE ? bLoad32(data + OVERLAY_HEADER_ZERO_SIZE) : 0;
    const int64_t slots[] = {OVERLAY_SLOT2_SIZE, OVERLAY_SLOT1_SIZE, n - 1, n, n + zero - 1, n + zero, 0};
    // A larger slot accepts whatever a smaller one does.
    for (int64_t small : slots) {
        for (int64_t large : slots) {
            if (small <= large && Check(data, size, small) && !Check(data, size, large))
                Broken("a larger slot refuses what a smaller one accepts");
        }
    }
    Load(data, size);
    return 0;
}
