// The walk of a disc's folders over arbitrary bytes. The bytes become the
// disc image, padded to whole sectors with a volume descriptor signature at
// sector 16 so that the drive takes it; the walk must then stay inside the
// image and its buffers whatever the records say, and a file it finds must
// read back through the file queue.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bWare/inc/bDiscDirectory.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPlatformFile.h"
#include "host/cdvd/cdvd.h"
#include "host/ee/ee.h"

namespace {

constexpr size_t kSector = 2048;
constexpr size_t kMinSectors = 18;
constexpr size_t kMaxImage = 4u << 20;

void IgnoreDiscErrors(int) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxImage)
        return 0;
    eeSetWarningsQuiet(true);
    size_t sectors = (size + kSector - 1) / kSector;
    if (sectors < kMinSectors)
        sectors = kMinSectors;
    std::vector<uint8_t> image(sectors * kSector, 0);
    if (size)
        std::memcpy(image.data(), data, size);
    static const uint8_t signature[] = {1, 'C', 'D', '0', '0', '1', 1};
    std::memcpy(&image[16 * kSector], signature, sizeof signature);

    bFileSystemResetForTests();
    char error[200];
    if (!cdvdInsertImageMemory(image.data(), static_cast<long>(image.size()), error, sizeof error)) {
        cdvdEjectImage();
        return 0;
    }
    bSetFilePathRoot("KREXPRO\\");
    bFileInit();
    // A failing read must not stop the run: the fuzzer looks for memory faults.
    bFatalCDErrorFunction = IgnoreDiscErrors;
    LoadDirectory(1, 0);

    // Every entry lies inside the volume that the descriptor claims.
    const uint8_t* pvd = &image[16 * kSector];
    long long volume = pvd[80] | pvd[81] << 8 | pvd[82] << 16 | static_cast<long long>(pvd[83]) << 24;
    for (int i = 0; i < NumDirectoryEntries; ++i) {
        const DirectoryEntry& e = DirectoryTable[i];
        long long end = (static_cast<long long>(e.Fad) - 150) * static_cast<long long>(kSector) + e.Size;
        if (e.Fad < 150 || end > volume * static_cast<long long>(kSector))
            __builtin_trap();
    }

    // Read a file that lies inside the image: a read past its end fails for
    // ever once the fatal hook does not stop the program.
    bFile* file = bOpen("DATA.BIN");
    if (file) {
        int n = file->Size < 6000 ? file->Size : 6000;
        long long end = (static_cast<long long>(bFileGetFrameAddress(file)) - 150) * static_cast<long long>(kSector) +
                        100 + n;
        if (end <= static_cast<long long>(image.size())) {
            void* buffer = bMalloc(n, 0);
            bSeek(file, 100, 0);
            bRead(file, buffer, n);
            bFree(buffer);
        }
        bClose(file);
    }
    bFileSystemResetForTests();
    cdvdEjectImage();
    return 0;
}
