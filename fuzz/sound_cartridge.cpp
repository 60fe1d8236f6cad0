// The jukebox cartridge (".jbc"): arbitrary bytes as a whole file, indexed
// from its header and directory as the player loads it, then turned through
// with tunes and categories switched off and on. The directory lies in
// memory exactly as long as the header says and the file holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bSound/src/Psx2/bJukebox.h"

namespace {
volatile uintptr_t gTouched;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < sizeof(tFormHeaderEntry) || size > (1u << 20))
        return 0;
    tFormHeaderEntry header;
    std::memcpy(&header, data, sizeof header);
    if (header.nDataOffset > size - sizeof header)
        return 0;
    uint8_t* directory = static_cast<uint8_t*>(std::malloc(header.nDataOffset ? header.nDataOffset : 1));
    std::memcpy(directory, data + sizeof header, header.nDataOffset);
    cJukeboxPlayer player;
    if (player.IndexDirectory(header, directory, static_cast<uint32_t>(size), "fuzz.jbc")) {
        uint32_t c = 0, p = 0;
        for (int i = 0; i < 40; ++i) {
            if (!player.PickNextTune(c, p))
                break;
            gTouched = reinterpret_cast<uintptr_t>(player.GetTuneName(c, p));
            if (i % 3 == 0)
                player.SetTuneOff(c, p);
            if (i % 5 == 0)
                player.SetCategoryOff(c);
            if (i % 11 == 0)
                player.SetCategoryOn((c + 1) % 17);
        }
        gTouched = player.GetTuneOn(c, p + 1);
        player.FreeTables();
    }
    std::free(directory);
    return 0;
}
