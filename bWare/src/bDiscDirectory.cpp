#include "bWare/inc/bDiscDirectory.h"

#include "bWare/inc/bBytes.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPlatformFile.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bStrings.h"

DirectoryEntry* DirectoryTable = nullptr;
int NumDirectoryEntries = 0;
int EntireDirectoryLoaded = 0;
int RealCDDirectoryLoaded = 0;
int CurrentFad = 0;
long long TotalDeltaFad = 0;

namespace {

// Longer names are not looked up; no file the game opens comes near it.
constexpr int MAX_LOOKUP_NAME = 80;
// The look-up starts from this distance, so an entry farther from the head
// than that is never chosen; no disc has that many sectors.
constexpr long long NO_DISTANCE = 9999999;

void WriteU32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

} // namespace

unsigned int bDirectoryKey(const char* name)
{
    // The same sum as bStringHash, over the name as the disc spells it.
    unsigned int h = 0xFFFFFFFFu;
    for (const char* p = name; *p; ++p) {
        char c = *p == '/' ? '\\' : bToUpper(*p);
        h = h * 33u + static_cast<unsigned char>(c);
    }
    return h;
}

DirectoryEntry bReadDirectoryEntry(const unsigned char* record)
{
    DirectoryEntry e;
    e.Hash = bLoad32(record);
    e.Fad = bLoad32(record + 4);
    e.Size = bLoad32(record + 8);
    return e;
}

void bWriteDirectoryEntry(unsigned char* record, const DirectoryEntry& entry)
{
    WriteU32(record, entry.Hash);
    WriteU32(record + 4, entry.Fad);
    WriteU32(record + 8, entry.Size);
}

void bEmptyDirectoryTable()
{
    if (DirectoryTable)
        bFree(DirectoryTable);
    DirectoryTable = nullptr;
    NumDirectoryEntries = 0;
    EntireDirectoryLoaded = 0;
    RealCDDirectoryLoaded = 0;
}

int bInstallDirectoryFile(void* block, int size, unsigned int archiveFad, long long archiveSize,
                          const char* fileName, const char** unusable)
{
    static char unusableWhat[120];
    if (unusable)
        *unusable = nullptr;
    if (size < 0 || !block)
        size = 0;
    int count = size / DIRECTORY_ENTRY_SIZE;

    // The records become the table where they lie: entry i is read from the
    // 12 bytes that it then overwrites.
    unsigned char* bytes = static_cast<unsigned char*>(block);
    DirectoryEntry* table = static_cast<DirectoryEntry*>(block);
    int kept = 0;
    int dropped = 0;
    for (int i = 0; i < count; ++i) {
        DirectoryEntry e = bReadDirectoryEntry(bytes + i * DIRECTORY_ENTRY_SIZE);
        // A handle's size is a signed word, and the data must lie inside the
        // archive: anything else would send reads to other files or off the disc.
        long long end = static_cast<long long>(e.Fad) * CD_SECTOR_SIZE + e.Size;
        bool sizeOk = e.Size <= 0x7FFFFFFFu;
        bool inside = archiveSize < 0 || end <= archiveSize;
        long long fad = static_cast<long long>(e.Fad) + archiveFad;
        if (!sizeOk || !inside || fad > 0x7FFFFFFF) {
            ++dropped;
            continue;
        }
        e.Fad = static_cast<uint32_t>(fad);
        table[kept++] = e;
    }
    // A disc holds many files; a directory whose entries all name one file
    // has lost its names, and would leave every other file "not on the disc".
    bool oneName = kept > 1;
    for (int i = 1; i < kept && oneName; ++i)
        oneName = table[i].Hash == table[0].Hash;
    const char* whole = nullptr;
    if (count == 0) {
        whole = "it holds no entry";
    } else if (kept == 0) {
        bSNPrintf(unusableWhat, sizeof unusableWhat, "none of its %d entries lies inside the archive", count);
        whole = unusableWhat;
    } else if (oneName) {
        bSNPrintf(unusableWhat, sizeof unusableWhat, "all of its %d entries name one file", kept);
        whole = unusableWhat;
    }
    if (whole && unusable) {
        // The caller stops with this, the one true reason; the details
        // below would only say it again.
        *unusable = whole;
    } else {
        if (size % DIRECTORY_ENTRY_SIZE != 0)
            bReportDataError(fileName,
                             "its size is not a multiple of 12 bytes; the partial record at the end is ignored");
        if (dropped) {
            char what[120];
            bSNPrintf(what, sizeof what, "%d of its %d entries lie outside the archive and are ignored", dropped,
                      count);
            bReportDataError(fileName, what);
        }
        if (whole)
            bReportDataError(fileName, whole);
    }

    bEmptyDirectoryTable();
    if (block && kept == 0) {
        bFree(block);
        block = nullptr;
    }
    DirectoryTable = static_cast<DirectoryEntry*>(block);
    NumDirectoryEntries = kept;
    EntireDirectoryLoaded = 1;
    RealCDDirectoryLoaded = 1;
    return kept;
}

void bSetDirectoryTable(const DirectoryEntry* entries, int count, int entireDirectory)
{
    bEmptyDirectoryTable();
    if (count > 0) {
        DirectoryTable = static_cast<DirectoryEntry*>(
            bMalloc(count * static_cast<int>(sizeof(DirectoryEntry)), "CD Directory", 0, 0x10));
        for (int i = 0; i < count; ++i)
            DirectoryTable[i] = entries[i];
        NumDirectoryEntries = count;
    }
    EntireDirectoryLoaded = entireDirectory;
    RealCDDirectoryLoaded = 1;
}

int bFindDirectoryEntry(const char* name, int* fad, int* size)
{
    if (!name || bStrLen(name) >= MAX_LOOKUP_NAME)
        return 0;
    unsigned int key = bDirectoryKey(name);

    // A file may be packed several times; read the copy nearest the drive
    // head. On a tie the earlier entry stays.
    const DirectoryEntry* best = nullptr;
    long long bestDistance = NO_DISTANCE;
    for (int i = 0; i < NumDirectoryEntries; ++i) {
        const DirectoryEntry& e = DirectoryTable[i];
        if (e.Hash != key)
            continue;
        long long distance = static_cast<long long>(e.Fad) - CurrentFad;
        if (distance < 0)
            distance = -distance;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &e;
        }
    }
    if (!best)
        return 0;
    *fad = static_cast<int>(best->Fad);
    *size = static_cast<int>(best->Size);
    TotalDeltaFad += bestDistance;
    return 1;
}

int OpenCDFile(int* fad, int* size, const char* name)
{
    if (!name || bStrLen(name) >= MAX_LOOKUP_NAME)
        return 0;
    if (bFindDirectoryEntry(name, fad, size))
        return 1;
    if (ThereIsADiscInTheDVD && !EntireDirectoryLoaded) {
        LoadDirectory(1, 0);
        return bFindDirectoryEntry(name, fad, size);
    }
    return 0;
}
