// The disc image check and the file search over arbitrary bytes: whatever
// the image holds, neither may read outside it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "host/cdvd/cdvd.h"
#include "host/ee/ee.h"
#include "host/iop/iop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    eeSetWarningsQuiet(true);
    char error[256];
    if (!cdvdInsertImageMemory(data, static_cast<long>(size), error, sizeof error))
        return 0;
    static const char* const names[] = {
        "\\KREXPRO\\DIR.BIN;1", "\\KREXPRO\\DATA.BIN;1", "\\KREXPRO\\IRX\\PADMAN.IRX;1",
        "\\KREXPRO\\FE\\PLAYERS.DB;1", "\\A.BIN;1", "\\KREXPRO", "\\X\\Y\\Z\\W.DAT;1",
    };
    for (const char* name : names) {
        sceCdlFILE file;
        if (sceCdSearchFile(&file, name) != 1)
            continue;
        // What the search found must be readable, sector by sector and
        // through the I/O processor's disc device.
        uint8_t sector[CDVD_SECTOR_SIZE];
        if (file.size > 0 && sceCdRead(file.lsn, 1, sector, nullptr) == 1) {
            sceCdSync(0);
            if (sceCdGetError() != CDVD_ERR_NONE)
                __builtin_trap();
        }
        char path[64] = "cdrom:";
        std::strncat(path, name, sizeof path - 7);
        int fd = sceOpen(path, SCE_RDONLY);
        if (fd >= 0) {
            uint8_t bytes[64];
            sceLseek(fd, static_cast<int>(file.size / 2), SCE_SEEK_SET);
            sceRead(fd, bytes, sizeof bytes);
            sceClose(fd);
        }
    }
    cdvdEjectImage();
    return 0;
}
