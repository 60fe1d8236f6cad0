// "DIR.BIN" from arbitrary bytes: the records become the directory table and
// are looked up. The first 8 bytes choose the archive's frame address and
// size (all ones: the archive was not found), the next 4 the drive head.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "bWare/inc/bBytes.h"
#include "bWare/inc/bDiscDirectory.h"
#include "bWare/inc/bMemory.h"
#include "host/ee/ee.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 12 || size > (1u << 20))
        return 0;
    eeSetWarningsQuiet(true);
    unsigned int archiveFad = bLoad32(data);
    uint32_t archiveSize = bLoad32(data + 4);
    CurrentFad = static_cast<int>(bLoad32(data + 8) & 0x7FFFFFFF);
    data += 12;
    size -= 12;

    void* block = bMalloc(static_cast<int>(size), 0x10);
    if (size)
        std::memcpy(block, data, size);
    int kept = bInstallDirectoryFile(block, static_cast<int>(size), archiveFad,
                                     archiveSize == 0xFFFFFFFFu ? -1 : static_cast<long long>(archiveSize), "DIR.BIN");
    if (kept != NumDirectoryEntries || kept > static_cast<int>(size / 12))
        __builtin_trap();
    for (int i = 0; i < NumDirectoryEntries; ++i)
        if (DirectoryTable[i].Size > 0x7FFFFFFFu)
            __builtin_trap();

    int fad = 0;
    int bytes = 0;
    for (const char* name : {"fe/players.db", "KREXPRO\\DATA.BIN", "A.BIN", ""})
        OpenCDFile(&fad, &bytes, name);
    bEmptyDirectoryTable();
    CurrentFad = 0;
    TotalDeltaFad = 0;
    return 0;
}
