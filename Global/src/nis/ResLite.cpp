/*
 * Loads an archive's index, checks it against the file size and looks items up in it. Both load
 * paths, open file and memory image, drop the old index and go through ReadIndex, which differs
 * only in the read callback it is given. The index is one allocation, header first and table right
 * behind it, so resData owns the memory and resItems only points into it. Whatever goes wrong ends
 * in an empty index, so the lookups need no error state of their own.
 */
#include "Global/src/nis/ResLite.h"

#include <bit>
#include <climits>
#include <cstring>

#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"

namespace {

// Swaps the four bytes on a big-endian machine, so 0x11223344 becomes 0x44332211; elsewhere the
// value passes through.
uint32_t FromLittleEndian(uint32_t v)
{
    if constexpr (std::endian::native == std::endian::big)
        return ((v & 0xFFu) << 24) | ((v & 0xFF00u) << 8) | ((v >> 8) & 0xFF00u) | (v >> 24);
    else
        return v;
}

// One token of two bytes expands to at most 18, so a compressed item can
// never expand to more than nine times its stored bytes.
constexpr uint64_t MAX_EXPANSION = 9;

}  // namespace

RLFile::~RLFile()
{
    Unload();
    if (ownsFile && bf != nullptr)
        bClose(bf);
}

// Both pointers go back to null, so a second call does nothing and GetNumItems answers 0 until the
// next load.
void RLFile::Unload()
{
    if (resData != nullptr)
        bFree(resData);
    resData = nullptr;
    resItems = nullptr;
}

// The zeroed header gives an item count of 0. resItems then points just past the allocation and
// must not be read, which the count ensures in every lookup.
void RLFile::MakeEmptyIndex()
{
    Unload();
    resData = static_cast<RLFileHeader*>(bMalloc(sizeof(RLFileHeader), "reslite", __LINE__, 0x10));
    std::memset(resData, 0, sizeof(RLFileHeader));
    resItems = reinterpret_cast<ResLiteItem*>(resData + 1);
}

void RLFile::HeaderFromFile(RLFileHeader* header)
{
    header->hchunk.ID = FromLittleEndian(header->hchunk.ID);
    header->hchunk.Size = static_cast<int32_t>(FromLittleEndian(static_cast<uint32_t>(header->hchunk.Size)));
    header->rsh.numItems = FromLittleEndian(header->rsh.numItems);
}

void RLFile::ItemsFromFile(ResLiteItem* items, uint32_t numItems)
{
    for (uint32_t i = 0; i < numItems; ++i) {
        items[i].hashID = FromLittleEndian(items[i].hashID);
        items[i].offset = FromLittleEndian(items[i].offset);
        items[i].size = FromLittleEndian(items[i].size);
        items[i].compSize = FromLittleEndian(items[i].compSize);
    }
}

const char* RLFile::CheckItemCount(uint32_t numItems, int64_t fileSize)
{
    if (fileSize < static_cast<int64_t>(sizeof(RLFileHeader)))
        return "too short for the archive header";
    // Worked out in 64 bits, so a huge count from the file cannot wrap round to a small table.
    // Three items need 32 + 3 * 16 = 80 bytes.
    int64_t tableEnd = static_cast<int64_t>(sizeof(RLFileHeader)) + static_cast<int64_t>(sizeof(ResLiteItem)) * numItems;
    if (tableEnd > fileSize)
        return "the item table runs past the end of the file";
    return nullptr;
}

const char* RLFile::CheckItems(const ResLiteItem* items, uint32_t numItems, int64_t fileSize)
{
    for (uint32_t i = 0; i < numItems; ++i) {
        const ResLiteItem& item = items[i];
        if (static_cast<int64_t>(item.offset) + item.StoredSize() > fileSize)
            return "an item runs past the end of the file";
        // Sizes are handed to the allocator as ints.
        if (item.size > static_cast<uint32_t>(INT_MAX))
            return "an item is too large";
        // The product is 64-bit as well: 10 stored bytes may claim at most 90 expanded ones.
        if (item.compSize != 0 && item.size > MAX_EXPANSION * item.compSize)
            return "a compressed item claims more bytes than it can expand to";
    }
    return nullptr;
}

// Each read call starts again at the beginning of the file: first the header alone, to learn the
// count, then header and table together into one block.
template <class Read>
bool RLFile::ReadIndex(int64_t fileSize, const char* name, Read read)
{
    // A count of 0 tests only that the header itself fits, before anything is read.
    const char* what = CheckItemCount(0, fileSize);
    uint32_t numItems = 0;
    if (what == nullptr) {
        RLFileHeader header;
        read(&header, static_cast<int>(sizeof(header)));
        HeaderFromFile(&header);
        numItems = header.rsh.numItems;
        what = CheckItemCount(numItems, fileSize);
    }
    if (what == nullptr) {
        int bytes = static_cast<int>(sizeof(RLFileHeader) + sizeof(ResLiteItem) * numItems);
        resData = static_cast<RLFileHeader*>(bMalloc(bytes, "reslite", __LINE__, 0x10));
        read(resData, bytes);
        HeaderFromFile(resData);
        // The table was sized from the first read; the count stays the one checked.
        resData->rsh.numItems = numItems;
        resItems = reinterpret_cast<ResLiteItem*>(resData + 1);
        ItemsFromFile(resItems, numItems);
        what = CheckItems(resItems, numItems, fileSize);
    }
    if (what == nullptr)
        return true;
    bReportDataError(name, what);
    // Also frees a table that was read but refused, through Unload.
    MakeEmptyIndex();
    return false;
}

void RLFile::LoadResLiteFile(bFile* file)
{
    Unload();
    // Handing in the file that is already held must not close it; from then on it belongs to the
    // caller.
    if (ownsFile && bf != nullptr && bf != file)
        bClose(bf);
    ownsFile = false;
    bf = file;
    if (file == nullptr) {
        MakeEmptyIndex();
        return;
    }
    ReadIndex(file->Size, file->Filename, [file](void* dst, int bytes) {
        bSeek(file, 0, 0);
        bRead(file, dst, bytes);
    });
}

void RLFile::LoadResLiteImage(const void* image, int size, const char* name)
{
    Unload();
    if (ownsFile && bf != nullptr)
        bClose(bf);
    ownsFile = false;
    bf = nullptr;
    // A null image counts as zero bytes, so it is reported as too short, unlike a null file, which
    // gives the empty index silently.
    if (image == nullptr)
        size = 0;
    ReadIndex(size, name, [image](void* dst, int bytes) { std::memcpy(dst, image, static_cast<size_t>(bytes)); });
}

void RLFile::LoadResLiteFile(const char* name)
{
    bFile* file = bOpen(name);
    LoadResLiteFile(file);
    // Set last, because the overload called above clears it. A damaged archive that did open stays
    // open and owned until the next load or the destructor.
    ownsFile = file != nullptr;
}

ResLiteItem* RLFile::FindItem(unsigned long hash)
{
    int i = FindItemIndex(hash);
    return i < 0 ? nullptr : &resItems[i];
}

int RLFile::FindItemIndex(unsigned long hash)
{
    // unsigned long may be 64 bits wide, while the table holds 32-bit hashes.
    uint32_t key = static_cast<uint32_t>(hash);
    unsigned n = GetNumItems();
    for (unsigned i = 0; i < n; ++i)
        if (resItems[i].hashID == key)
            return static_cast<int>(i);
    return -1;
}

ResLiteItem* RLFile::FindItemByIndex(unsigned i)
{
    return i < GetNumItems() ? &resItems[i] : nullptr;
}

unsigned RLFile::GetLargestItemSize()
{
    unsigned largest = 0;
    unsigned n = GetNumItems();
    for (unsigned i = 0; i < n; ++i)
        if (resItems[i].size > largest)
            largest = resItems[i].size;
    return largest;
}
