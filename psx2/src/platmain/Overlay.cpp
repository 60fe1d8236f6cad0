#include "psx2/src/platmain/Overlay.h"

#include <cstdint>
#include <cstring>

#include "bWare/inc/bBytes.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPlatformFile.h"
#include "bWare/inc/bPrintf.h"
#include "host/dma/Dma.h"
#include "host/ee/ee.h"
#include "host/iop/iop.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/platmain/OverlayStatic.h"

const char* szFEOverlayFilename = "FEOVR.BIN";
const char* szGameOverlayFilename = "GAMEOVR.BIN";
const char* szNetOverlayFilename = "NETOVR.BIN";
const char* szAloneOverlayFilename = "ALONEOVR.BIN";

namespace {

// The two regions lie outside every pool; the pool overlays' arrays inside
// them are lent to pool 0 only while a match runs.
alignas(128) unsigned char sOverlaySlot1[OVERLAY_SLOT1_SIZE];
alignas(128) unsigned char sOverlaySlot2[OVERLAY_SLOT2_SIZE];

const int kSlotSizes[2] = {OVERLAY_SLOT1_SIZE, OVERLAY_SLOT2_SIZE};

int sLoadCounts[eOVERLAY_COUNT];
bool sGamePoolLent = false;
bool sStandalonePoolLent = false;

// The arrays begin right after the pool overlays' 256-byte images.
unsigned char* GameOverlayMemPool() { return OverlaySlots[0] + POOL_OVERLAY_IMAGE_SIZE; }
unsigned char* OverlayMemory() { return OverlaySlots[1] + POOL_OVERLAY_IMAGE_SIZE; }

// The reflected CRC-32 of the IEEE polynomial, one table entry a byte value.
struct tCrcTable {
    uint32_t entry[256];
    tCrcTable()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entry[i] = c;
        }
    }
};

int SlotSize(const void* slot)
{
    for (int i = 0; i < 2; ++i) {
        if (slot == OverlaySlots[i])
            return kSlotSizes[i];
    }
    return -1;
}

// The constructor table's bounds and entries against the image; null when
// they fit.
const char* CheckConstructorTable(const unsigned char* image, int size, const tOverlayHeader& header)
{
    // Nothing runs when the table's start is not below its end.
    if (header.ctorsStart >= header.ctorsEnd)
        return nullptr;
    // The table lies in the overlay's own data, after the header, and holds
    // whole 32-bit entries; each is the address of a word of its code.
    const uint64_t codeStart = static_cast<uint64_t>(header.linkAddress) + OVERLAY_HEADER_SIZE;
    const uint64_t imageEnd = static_cast<uint64_t>(header.linkAddress) + static_cast<uint64_t>(size);
    const uint32_t tableBytes = header.ctorsEnd - header.ctorsStart;
    if (tableBytes % 4 != 0 || header.ctorsStart % 4 != 0 || header.ctorsStart < codeStart ||
        header.ctorsEnd > imageEnd)
        return "the overlay's static-constructor table does not fit its image";
    const unsigned char* table = image + (header.ctorsStart - header.linkAddress);
    for (uint32_t at = 0; at < tableBytes; at += 4) {
        const uint32_t entry = bLoad32(table + at);
        if (entry % 4 != 0 || entry < codeStart || entry >= imageEnd)
            return "a static constructor of the overlay lies outside its image";
    }
    return nullptr;
}

// The original overlays' file images and zero areas, by eOverlay.
const int kOverlayImageSizes[eOVERLAY_COUNT] = {1074304, POOL_OVERLAY_IMAGE_SIZE, 349184, POOL_OVERLAY_IMAGE_SIZE};
const int kOverlayZeroSizes[eOVERLAY_COUNT] = {529408, GAME_OVERLAY_MEM_POOL_SIZE, 148608,
                                               STANDALONE_OVERLAY_MEMORY_SIZE};

// Which overlay a path names, by its file name; -1 for none of the four.
int OverlayOfPath(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':')
            name = p + 1;
    }
    const char* names[eOVERLAY_COUNT] = {szFEOverlayFilename, szGameOverlayFilename, szNetOverlayFilename,
                                         szAloneOverlayFilename};
    for (int i = 0; i < eOVERLAY_COUNT; ++i) {
        size_t n = std::strlen(names[i]);
        if (std::strncmp(name, names[i], n) == 0 && (name[n] == '\0' || name[n] == ';'))
            return i;
    }
    return -1;
}

// The path of an overlay: device prefix, data root, file name.
void OverlayPath(char* out, int size, const char* fileName)
{
    bSNPrintf(out, size, "%s%s%s", bGetIOPFileSystemPrefix(), bGetFilePathRoot(), fileName);
}

// Loads an overlay file into its slot; null when it loaded, else what is
// wrong with it. Every size is checked before the read, so that a file too
// large for its slot never writes past it.
const char* LoadOverlayImage(const char* path, void* slot)
{
    int slotSize = SlotSize(slot);
    if (slotSize < 0)
        return "the address is not an overlay slot";
    int fd = sceOpen(path, SCE_RDONLY);
    if (fd < 0) {
        if (fd == IOP_ENOENT)
            return "the file is not on the disc";
        return fd == IOP_EISDIR ? "a folder stands where the file should be" : "the file cannot be opened";
    }
    int size = sceLseek(fd, 0, SCE_SEEK_END);
    sceLseek(fd, 0, SCE_SEEK_SET);
    // A file of 2 GB or more has no size to tell, and is larger than any slot.
    if (size > slotSize || size == IOP_EFBIG) {
        sceClose(fd);
        return "the overlay is larger than its slot";
    }
    int got = size > 0 ? sceRead(fd, slot, size) : size;
    sceClose(fd);
    if (size < 0 || got != size)
        return "the file cannot be read";
    tOverlayHeader header;
    if (const char* what = dmCheckOverlayImage(static_cast<const unsigned char*>(slot), size, slotSize, &header))
        return what;

    // An image of the console's linker carries no length of its own, but
    // the code resident here was built with the original overlays: one of
    // another size, or with another zero area, is not the file it needs.
    int overlay = OverlayOfPath(path);
    if (!header.built && overlay >= 0 &&
        (size != kOverlayImageSizes[overlay] || header.zeroSize != static_cast<uint32_t>(kOverlayZeroSizes[overlay])))
        return "the overlay's image or zero area is not the size of this game's";

    if (header.zeroSize != 0)
        eeZeroMemory(static_cast<unsigned char*>(slot) + size, header.zeroSize);

    // The table's entries are console addresses of code that is resident
    // here; the resident static data of this overlay restarts instead.
    if (overlay >= 0) {
        ++sLoadCounts[overlay];
        RunOverlayConstructors(static_cast<eOverlay>(overlay));
    }
    return nullptr;
}

// The overlays' code is resident, but a disc whose overlay file is missing
// or damaged is not a whole disc: the program stops, naming the file and
// the fault, rather than run on a disc that will fail elsewhere.
void LoadOverlayFile(const char* fileName, unsigned char* slot)
{
    char path[256];
    OverlayPath(path, sizeof path, fileName);
    const char* what = LoadOverlayImage(path, slot);
    if (what == nullptr)
        return;
    char message[400];
    bSNPrintf(message, sizeof message, "cannot load the overlay %s: %s", path, what);
    eeFatalDisc(message);
}

bool OnlineInterfaceRunning() { return cDunmarNetInterface::m_bRunning; }

} // namespace

unsigned char* OverlaySlots[2] = {sOverlaySlot1, sOverlaySlot2};
int NetOverlayState = 0;

uint32_t dmOverlayChecksum(const unsigned char* image, int size)
{
    static const tCrcTable table;
    uint32_t crc = 0xFFFFFFFFu;
    for (int i = 0; i < size; ++i) {
        const bool inWord = i >= OVERLAY_HEADER_CHECKSUM && i < OVERLAY_HEADER_CHECKSUM + 4;
        const unsigned char byte = inWord ? 0 : image[i];
        crc = table.entry[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

const char* dmCheckOverlayImage(const unsigned char* image, int size, int slotSize, tOverlayHeader* header)
{
    if (size < OVERLAY_HEADER_SIZE)
        return size == 0 ? "the file is empty" : "the overlay is shorter than its 64-byte header";
    if (size > slotSize)
        return "the overlay is larger than its slot";
    header->built = bLoad32(image + OVERLAY_HEADER_MAGIC) == OVERLAY_MAGIC;
    header->linkAddress = bLoad32(image + OVERLAY_HEADER_LINK_ADDRESS);
    header->imageSize = bLoad32(image + OVERLAY_HEADER_IMAGE_SIZE);
    header->zeroSize = bLoad32(image + OVERLAY_HEADER_ZERO_SIZE);
    header->ctorsStart = bLoad32(image + OVERLAY_HEADER_CTORS_START);
    header->ctorsEnd = bLoad32(image + OVERLAY_HEADER_CTORS_END);
    // A file cut short (or grown) no longer holds the image it was built as.
    if (header->built && header->imageSize != static_cast<uint32_t>(size))
        return header->imageSize > static_cast<uint32_t>(size) ? "the file is shorter than the image its header gives"
                                                               : "the file is longer than the image its header gives";
    if (static_cast<uint64_t>(size) + header->zeroSize > static_cast<uint64_t>(slotSize))
        return "the overlay's image and zero area are larger than its slot";
    if (!header->built) {
        // The console's own linker wrote only the three words the loader
        // reads: its table holds whole entries within the code and data.
        const uint32_t tableBytes = header->ctorsEnd - header->ctorsStart;
        if (header->ctorsStart < header->ctorsEnd &&
            (tableBytes % 4 != 0 || tableBytes > static_cast<uint32_t>(size - OVERLAY_HEADER_SIZE)))
            return "the overlay's static-constructor table does not fit its image";
        return nullptr;
    }
    if (const char* what = CheckConstructorTable(image, size, *header))
        return what;
    // A change anywhere else (a read gone wrong, a disc scratched) shows
    // only here.
    if (bLoad32(image + OVERLAY_HEADER_CHECKSUM) != dmOverlayChecksum(image, size))
        return "the overlay's bytes do not give its header's checksum";
    return nullptr;
}

int dmLoadOverlay(const char* path, void* slot)
{
    const char* what = LoadOverlayImage(path, slot);
    if (what == nullptr)
        return 1;
    char message[400];
    bSNPrintf(message, sizeof message, "overlay %s not loaded: %s", path, what);
    eeWarn(message);
    return 0;
}

void LoadFECodeOverlay()
{
    LoadOverlayFile(szFEOverlayFilename, OverlaySlots[0]);
}

void LoadInGameOverlays()
{
    LoadOverlayFile(szGameOverlayFilename, OverlaySlots[0]);
    GameOverlayMemPoolAddMemory();
    // Online, the network stack keeps slot 2 through the match.
    if (OnlineInterfaceRunning())
        return;
    if (NetOverlayState != 1) {
        LoadOverlayFile(szAloneOverlayFilename, OverlaySlots[1]);
        NetOverlayState = 1;
    }
    StandaloneAddMemory();
}

void UnloadInGameOverlays()
{
    GameOverlayMemPoolRemoveMemory();
    LoadOverlayFile(szFEOverlayFilename, OverlaySlots[0]);
    // The stand-alone overlay stays in slot 2, so the next offline match
    // only lends its array again.
    if (!OnlineInterfaceRunning())
        StandaloneRemoveMemory();
}

void LoadNetOverlay()
{
    if (NetOverlayState == 2)
        return;
    LoadOverlayFile(szNetOverlayFilename, OverlaySlots[1]);
    NetOverlayState = 2;
}

int GetNetOverlayState() { return NetOverlayState; }

// Blocks carved from a lent array are pool 0's like any other, and the
// match's display lists read some of them in place (the arena's strips,
// textures): while lent, the array is memory DMA may read.
void GameOverlayMemPoolAddMemory()
{
    dmaRegisterMemory(GameOverlayMemPool(), GAME_OVERLAY_MEM_POOL_SIZE, "in-game overlay pool");
    bAddMemory(GameOverlayMemPool(), GAME_OVERLAY_MEM_POOL_SIZE, 0);
    sGamePoolLent = true;
}

void GameOverlayMemPoolRemoveMemory()
{
    bRemoveMemory(GameOverlayMemPool(), GAME_OVERLAY_MEM_POOL_SIZE, 0);
    dmaUnregisterMemory(GameOverlayMemPool());
    sGamePoolLent = false;
}

void StandaloneAddMemory()
{
    dmaRegisterMemory(OverlayMemory(), STANDALONE_OVERLAY_MEMORY_SIZE, "stand-alone overlay pool");
    bAddMemory(OverlayMemory(), STANDALONE_OVERLAY_MEMORY_SIZE, 0);
    sStandalonePoolLent = true;
}

void StandaloneRemoveMemory()
{
    bRemoveMemory(OverlayMemory(), STANDALONE_OVERLAY_MEMORY_SIZE, 0);
    dmaUnregisterMemory(OverlayMemory());
    sStandalonePoolLent = false;
}

int OverlayLoadCount(int overlay)
{
    return overlay >= 0 && overlay < eOVERLAY_COUNT ? sLoadCounts[overlay] : 0;
}

void OverlayResetForTests()
{
    if (sGamePoolLent)
        GameOverlayMemPoolRemoveMemory();
    if (sStandalonePoolLent)
        StandaloneRemoveMemory();
    eeZeroMemory(sOverlaySlot1, sizeof sOverlaySlot1);
    eeZeroMemory(sOverlaySlot2, sizeof sOverlaySlot2);
    for (int& count : sLoadCounts)
        count = 0;
    NetOverlayState = 0;
}
