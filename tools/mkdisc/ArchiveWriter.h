// Writers of resource-lite archives and of both LZ formats. The archive's
// records are the game's own (Global/src/nis/ResLite.h); item names hash with
// the game's tAsyncBaseFile::BuildHash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkdisc/mkdisc.h"

// The streaming format (what tAsyncResLiteFile expands): greedy longest
// matches over the 4 KB window, addressed by absolute window position from
// position 0, exactly as the decoder's ring holds them.
Bytes LZStreamCompress(const uint8_t* data, size_t size);
inline Bytes LZStreamCompress(const Bytes& data) { return LZStreamCompress(data.data(), data.size()); }

// The version-2 format, compressed (first header byte 0) or stored (first
// header byte 1). The other header bytes are written as zero.
Bytes LZVersion2Compress(const uint8_t* data, size_t size);
inline Bytes LZVersion2Compress(const Bytes& data) { return LZVersion2Compress(data.data(), data.size()); }
Bytes LZVersion2Store(const uint8_t* data, size_t size);
inline Bytes LZVersion2Store(const Bytes& data) { return LZVersion2Store(data.data(), data.size()); }

class ArchiveWriter {
public:
    enum Mode {
        STORED,            // plain bytes (compressed size 0)
        STREAM,            // streaming LZ: the archive reader expands it
        // A version-2 buffer kept as a stored item: the archive reader
        // delivers it as it is and its user expands it in one call.
        VERSION2,
        VERSION2_STORED,
    };

    // Item data starts on this boundary from the start of the file.
    explicit ArchiveWriter(uint32_t alignment = 16) : alignment(alignment) {}

    void Add(uint32_t hash, const Bytes& data, Mode mode);
    // Hashed with tAsyncBaseFile::BuildHash, the name as given.
    void Add(const std::string& name, const Bytes& data, Mode mode);
    // An item exactly as it goes into the file: its expanded size and the
    // bytes stored; compressed selects whether the table gives their count
    // as the compressed size. For archives with deliberate faults.
    void AddRaw(uint32_t hash, uint32_t size, const Bytes& stored, bool compressed);

    size_t NumItems() const { return items.size(); }
    Bytes Write() const;

private:
    struct Item {
        uint32_t hash;
        uint32_t size;
        uint32_t compSize;
        Bytes stored;
    };
    uint32_t alignment;
    std::vector<Item> items;
};

// The sample archives of the test disc, with the contents of their items, so
// that tests can check what the disc delivers.
struct ArchiveSampleItem {
    std::string name;
    Bytes data;            // the item as its user sees it (expanded)
    ArchiveWriter::Mode mode;
};
struct ArchiveSampleFile {
    std::string path;      // relative to the data root
    std::vector<ArchiveSampleItem> items;
};
std::vector<ArchiveSampleFile> ArchiveSampleFiles();
Bytes BuildArchive(const ArchiveSampleFile& file);
