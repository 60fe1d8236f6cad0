// Resource-lite archives (".cmn" and the like): one file holding many items,
// each found by a 32-bit name hash and stored either plain or LZ-compressed.
// RLFile reads and checks the archive's index; the items themselves are read
// by the caller (directly, or in the background by tAsyncResLiteFile).
//
// File layout, little-endian:
//   0   8        chunk header (not used by the reader)
//   8   4        numItems
//   12  20       padding
//   32  16 * n   item table (ResLiteItem)
//   ...          item data at the offsets the table gives
#pragma once

#include <cstdint>

#include "bWare/inc/bChunk.h"

class bFile;

struct ResLiteHeader {
    uint32_t numItems;
    uint8_t pad[20];
};
static_assert(sizeof(ResLiteHeader) == 24, "archive item count and padding are 24 bytes");

struct RLFileHeader {
    bChunkHeader hchunk;  // not used by the reader
    ResLiteHeader rsh;
};
static_assert(sizeof(RLFileHeader) == 32, "archive header is 32 bytes");

struct ResLiteItem {
    uint32_t hashID;    // the item's name hash
    uint32_t offset;    // from the start of the file
    uint32_t size;      // bytes when expanded
    uint32_t compSize;  // bytes stored in the file; 0 = stored plain, taking size bytes

    uint32_t StoredSize() const { return compSize != 0 ? compSize : size; }
};
static_assert(sizeof(ResLiteItem) == 16, "archive item record is 16 bytes");

class RLFile {
public:
    bFile* bf = nullptr;               // the archive's open file
    RLFileHeader* resData = nullptr;   // header and table as read, in native byte order
    ResLiteItem* resItems = nullptr;   // resData + 32

    RLFile() = default;
    // Frees the index. The file is closed only when LoadResLiteFile(name)
    // opened it; a file handed in stays with the caller.
    ~RLFile();
    RLFile(const RLFile&) = delete;
    RLFile& operator=(const RLFile&) = delete;

    // Reads the header and item table (blocking). A file that does not open
    // gives an empty index; a damaged one (a table or an item that runs past
    // the end of the file) is reported and also gives an empty index.
    void LoadResLiteFile(bFile* file);
    void LoadResLiteFile(const char* name);
    // The same checks over an archive already in memory (a bundle read
    // whole): the index is copied out of the image, which stays the
    // caller's; name is for the damage report. bf stays null.
    void LoadResLiteImage(const void* image, int size, const char* name);

    unsigned GetNumItems() const { return resData != nullptr ? resData->rsh.numItems : 0; }

    // The first record with the hash, in table order; null when absent.
    ResLiteItem* FindItem(unsigned long hash);
    // Its index, -1 when absent.
    int FindItemIndex(unsigned long hash);
    // The i-th record; null when there is none.
    ResLiteItem* FindItemByIndex(unsigned i);
    // The largest expanded size in the table; 0 for an empty table.
    unsigned GetLargestItemSize();

    // Checks of the index against the size of the file it came from; each
    // returns null when sound, else what is wrong.
    static const char* CheckItemCount(uint32_t numItems, int64_t fileSize);
    static const char* CheckItems(const ResLiteItem* items, uint32_t numItems, int64_t fileSize);

    // Converts a header or a table as read from the file to native byte order.
    static void HeaderFromFile(RLFileHeader* header);
    static void ItemsFromFile(ResLiteItem* items, uint32_t numItems);

private:
    void Unload();
    void MakeEmptyIndex();
    // Reads the header and the table from the start of a file of fileSize
    // bytes through read(dst, bytes), checking both; false when refused.
    template <class Read>
    bool ReadIndex(int64_t fileSize, const char* name, Read read);

    bool ownsFile = false;
};
