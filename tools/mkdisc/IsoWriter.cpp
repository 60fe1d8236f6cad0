/*
 * Turns a list of files into a disc image and sends it front to back through a callback, with no
 * seeking. Build makes a tree of nodes from the paths and fixes each sector number and size; Emit
 * then writes descriptors, path tables, directories and file data in that same order. Emit relies
 * on the numbers Build left in the nodes, so a change to the order or size of anything in one must
 * be matched in the other. Bad input is found before Emit starts, so a rejected list sends nothing
 * to the sink.
 */
#include "tools/mkdisc/IsoWriter.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

constexpr uint32_t kSector = 2048;
constexpr uint32_t kFirstDescriptorSector = 16;
// With ";1" added the longest identifier is 32 characters and its record 33 + 32 + 1 = 66 bytes,
// which fits the one-byte length field.
constexpr size_t kMaxNameLength = 30;
// 2004-01-01 00:00:00 GMT in the record form: years since 1900, month, day,
// hour, minute, second, offset from GMT in quarter hours.
constexpr uint8_t kRecordDate[7] = {104, 1, 1, 0, 0, 0, 0};
constexpr const char* kVolumeDate = "2004010100000000";

// Nodes refer to each other by index because the vector that holds them grows while the tree is
// built, which would break pointers.
struct Node {
    std::string name;  // identifier as recorded, without ";1"
    bool directory;
    int parent;        // index into the nodes; the root is its own parent
    std::vector<int> children;
    // Points into the caller's list, which must outlive the layout; null for a directory.
    const IsoFile* file = nullptr;
    uint32_t lsn = 0;
    uint32_t size = 0;  // bytes (directories: whole sectors)
    int number = 0;     // a directory's place in the path table, from 1
};

void put16LE(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put16BE(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
void put32LE(uint8_t* p, uint32_t v)
{
    put16LE(p, v);
    put16LE(p + 2, v >> 16);
}
void put32BE(uint8_t* p, uint32_t v)
{
    put16BE(p, v >> 16);
    put16BE(p + 2, v);
}
// ISO 9660 stores many numbers twice, little-endian then big-endian: 2048 becomes the bytes 00 08
// 08 00.
void putBoth16(uint8_t* p, uint32_t v)
{
    put16LE(p, v);
    put16BE(p + 2, v);
}
void putBoth32(uint8_t* p, uint32_t v)
{
    put32LE(p, v);
    put32BE(p + 4, v);
}
// Text fields are padded with spaces, not zeros, and longer text is cut at the width without an
// error.
void putText(uint8_t* p, size_t width, const std::string& text)
{
    std::memset(p, ' ', width);
    std::memcpy(p, text.data(), std::min(width, text.size()));
}

// AddFile upper-cases a part before it comes here, so lower-case input passes. An empty part, from
// a leading, trailing or doubled '/', fails.
bool validName(const std::string& name, bool directory)
{
    if (name.empty() || name.size() > kMaxNameLength || name == "." || name == "..")
        return false;
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || (c == '.' && !directory);
        if (!ok)
            return false;
    }
    return true;
}

std::string identifier(const Node& n) { return n.directory ? n.name : n.name + ";1"; }

// "PADMAN.IRX;1" has 12 characters and takes 33 + 12 + 1 = 46 bytes; a one-byte identifier takes
// 34.
size_t recordLength(size_t identifierLength)
{
    // A record has an even length: an even identifier is followed by a pad byte.
    return 33 + identifierLength + (identifierLength % 2 == 0 ? 1 : 0);
}

// The fixed part is 8 bytes here, so it is the odd name that needs a pad: the root's one-byte name
// gives 8 + 1 + 1 = 10.
size_t pathRecordLength(size_t nameLength) { return 8 + nameLength + (nameLength % 2); }

// The target's lsn and size must be final by now. Clearing the whole record first leaves the pad
// byte and the unused fields zero.
void writeRecord(uint8_t* p, const Node& target, const std::string& id)
{
    size_t length = recordLength(id.size());
    std::memset(p, 0, length);
    p[0] = static_cast<uint8_t>(length);
    putBoth32(p + 2, target.lsn);
    putBoth32(p + 10, target.size);
    std::memcpy(p + 18, kRecordDate, sizeof kRecordDate);
    p[25] = target.directory ? 2 : 0;
    putBoth16(p + 28, 1);
    p[32] = static_cast<uint8_t>(id.size());
    std::memcpy(p + 33, id.data(), id.size());
}

class Layout {
public:
    // The steps depend on each other: the tree must be complete before it is sorted, the path
    // table's size decides where directories start, and the directories' sizes decide where files
    // start. After a failure the layout is half built and must not be emitted.
    bool Build(const std::vector<IsoFile>& files, std::string* error)
    {
        nodes.push_back(Node{"", true, 0, {}});
        for (const IsoFile& f : files)
            if (!AddFile(f, error))
                return false;
        // Directories in path-table order: by level, then parent, then name.
        // A breadth-first walk over name-sorted children gives exactly that.
        for (Node& n : nodes)
            std::sort(n.children.begin(), n.children.end(),
                      [&](int a, int b) { return identifier(nodes[a]) < identifier(nodes[b]); });
        order.push_back(0);
        // The list grows while it is walked, so the loop goes by index and reads the size again
        // each time; push_back would invalidate an iterator.
        for (size_t i = 0; i < order.size(); ++i)
            for (int c : nodes[order[i]].children)
                if (nodes[c].directory)
                    order.push_back(c);
        for (size_t i = 0; i < order.size(); ++i)
            nodes[order[i]].number = static_cast<int>(i + 1);

        pathTableSize = 0;
        for (int d : order)
            pathTableSize += pathRecordLength(d == 0 ? 1 : nodes[d].name.size());
        uint32_t pathTableSectors = static_cast<uint32_t>((pathTableSize + kSector - 1) / kSector);
        // The two sectors skipped hold the primary descriptor and the terminator. With one-sector
        // tables the little-endian one is at 18, the big-endian one at 19 and the root directory
        // at 20.
        lPathTable = kFirstDescriptorSector + 2;
        mPathTable = lPathTable + pathTableSectors;

        uint64_t next = mPathTable + pathTableSectors;
        // A directory's size depends on its children's names alone, so it can be worked out before
        // the children have sectors.
        for (int d : order) {
            nodes[d].lsn = static_cast<uint32_t>(next);
            nodes[d].size = DirectorySectors(nodes[d]) * kSector;
            next += nodes[d].size / kSector;
        }
        for (int d : order) {
            for (int c : nodes[d].children) {
                Node& n = nodes[c];
                if (n.directory)
                    continue;
                n.lsn = static_cast<uint32_t>(next);
                n.size = static_cast<uint32_t>(n.file->size);
                // An empty file adds no sectors and shares its start with whatever follows; Emit
                // skips it to match.
                next += (n.file->size + kSector - 1) / kSector;
            }
        }
        // The running total has 64 bits so that it can pass the limit and be caught here; the
        // sector numbers narrowed above are then given up with the layout.
        if (next > 0xFFFFFFFFull) {
            *error = "the image would be larger than the format can address";
            return false;
        }
        totalSectors = static_cast<uint32_t>(next);
        return true;
    }

    // The pieces differ in length and the sector buffer is reused, so the sink must consume or
    // copy the bytes before it returns.
    void Emit(const std::string& volumeId, const std::function<void(const uint8_t*, size_t)>& sink) const
    {
        std::vector<uint8_t> sector(kSector, 0);
        for (uint32_t i = 0; i < kFirstDescriptorSector; ++i)
            sink(sector.data(), kSector);
        PrimaryDescriptor(volumeId, sector.data());
        sink(sector.data(), kSector);
        std::fill(sector.begin(), sector.end(), 0);
        // Type 255 marks the end of the descriptor list.
        sector[0] = 255;
        std::memcpy(sector.data() + 1, "CD001", 5);
        sector[6] = 1;
        sink(sector.data(), kSector);
        std::vector<uint8_t> table = PathTable(false);
        sink(table.data(), table.size());
        table = PathTable(true);
        sink(table.data(), table.size());
        for (int d : order) {
            std::vector<uint8_t> extent = Directory(d);
            sink(extent.data(), extent.size());
        }
        std::fill(sector.begin(), sector.end(), 0);
        // Files must go out in the order Build numbered them, since the sink is told no position.
        for (int d : order) {
            for (int c : nodes[d].children) {
                const Node& n = nodes[c];
                if (n.directory || n.file->size == 0)
                    continue;
                sink(n.file->data, n.file->size);
                size_t tail = n.file->size % kSector;
                // A 5000-byte file fills two sectors and 904 bytes of a third, so 1144 zeros
                // follow it.
                if (tail)
                    sink(sector.data(), kSector - tail);
            }
        }
    }

private:
    bool AddFile(const IsoFile& f, std::string* error)
    {
        std::vector<std::string> parts;
        size_t begin = 0;
        for (size_t i = 0; i <= f.path.size(); ++i) {
            // The end of the path counts as a separator, so the last part is stored by the same
            // branch as the others.
            if (i == f.path.size() || f.path[i] == '/') {
                std::string part = f.path.substr(begin, i - begin);
                for (char& c : part)
                    if (c >= 'a' && c <= 'z')
                        c = static_cast<char>(c - 'a' + 'A');
                parts.push_back(part);
                begin = i + 1;
            }
        }
        int current = 0;
        for (size_t i = 0; i < parts.size(); ++i) {
            bool last = i + 1 == parts.size();
            if (!validName(parts[i], !last)) {
                *error = "a disc cannot hold the name " + f.path;
                return false;
            }
            int found = -1;
            // Names are compared upper-cased and without ";1", so a file clashes with a folder of
            // the same name as well as with another file.
            for (int c : nodes[current].children)
                if (nodes[c].name == parts[i])
                    found = c;
            if (last) {
                if (found >= 0) {
                    *error = "the disc would hold " + f.path + " twice";
                    return false;
                }
                Node n{parts[i], false, current, {}};
                n.file = &f;
                nodes.push_back(n);
                nodes[current].children.push_back(static_cast<int>(nodes.size() - 1));
                return true;
            }
            if (found >= 0 && !nodes[found].directory) {
                *error = "the disc would hold " + f.path + " beneath a file";
                return false;
            }
            if (found < 0) {
                nodes.push_back(Node{parts[i], true, current, {}});
                found = static_cast<int>(nodes.size() - 1);
                nodes[current].children.push_back(found);
            }
            current = found;
        }
        return false;
    }

    // Records never cross a sector boundary: one that would is moved to the
    // start of the next sector.
    uint32_t DirectorySectors(const Node& d) const
    {
        // The records of the folder itself and of its parent come first, 34 bytes each.
        size_t offset = 2 * recordLength(1);
        uint32_t sectors = 1;
        for (int c : d.children) {
            size_t length = recordLength(identifier(nodes[c]).size());
            if (offset + length > kSector) {
                ++sectors;
                offset = 0;
            }
            offset += length;
        }
        return sectors;
    }

    // Records must be placed by the same rule DirectorySectors counts with, or they would run past
    // the extent it sized.
    std::vector<uint8_t> Directory(int index) const
    {
        const Node& d = nodes[index];
        std::vector<uint8_t> extent(d.size, 0);
        size_t offset = 0;
        // The one-byte identifiers 0 and 1 stand for the folder itself and its parent; the root
        // gets its own record for both.
        writeRecord(extent.data(), d, std::string(1, '\0'));
        offset += recordLength(1);
        writeRecord(extent.data() + offset, nodes[d.parent], std::string(1, '\1'));
        offset += recordLength(1);
        for (int c : d.children) {
            std::string id = identifier(nodes[c]);
            size_t length = recordLength(id.size());
            if (offset % kSector + length > kSector)
                offset += kSector - offset % kSector;
            writeRecord(extent.data() + offset, nodes[c], id);
            offset += length;
        }
        return extent;
    }

    // The two tables differ in byte order alone. Parents are given by their place in the table, so
    // every number must be set first; the root names itself, number 1.
    std::vector<uint8_t> PathTable(bool bigEndian) const
    {
        size_t sectors = (pathTableSize + kSector - 1) / kSector;
        std::vector<uint8_t> table(sectors * kSector, 0);
        size_t offset = 0;
        for (int d : order) {
            const Node& n = nodes[d];
            std::string name = d == 0 ? std::string(1, '\0') : n.name;
            uint8_t* p = table.data() + offset;
            p[0] = static_cast<uint8_t>(name.size());
            if (bigEndian) {
                put32BE(p + 2, n.lsn);
                put16BE(p + 6, static_cast<uint32_t>(nodes[n.parent].number));
            } else {
                put32LE(p + 2, n.lsn);
                put16LE(p + 6, static_cast<uint32_t>(nodes[n.parent].number));
            }
            std::memcpy(p + 8, name.data(), name.size());
            offset += pathRecordLength(name.size());
        }
        return table;
    }

    void PrimaryDescriptor(const std::string& volumeId, uint8_t* p) const
    {
        std::memset(p, 0, kSector);
        p[0] = 1;
        std::memcpy(p + 1, "CD001", 5);
        p[6] = 1;
        putText(p + 8, 32, "KREXPRO");
        putText(p + 40, 32, volumeId);
        putBoth32(p + 80, totalSectors);
        putBoth16(p + 120, 1);
        putBoth16(p + 124, 1);
        putBoth16(p + 128, kSector);
        putBoth32(p + 132, static_cast<uint32_t>(pathTableSize));
        put32LE(p + 140, lPathTable);
        put32BE(p + 148, mPathTable);
        // The root's record lies inside the descriptor, in bytes 156 to 189, and is where a reader
        // enters the directory tree.
        writeRecord(p + 156, nodes[0], std::string(1, '\0'));
        putText(p + 190, 128, volumeId);  // volume set
        putText(p + 318, 128, "");        // publisher
        putText(p + 446, 128, "");        // data preparer
        putText(p + 574, 128, "MKDISC");  // application
        putText(p + 702, 37, "");         // copyright file
        putText(p + 739, 37, "");         // abstract file
        putText(p + 776, 37, "");         // bibliographic file
        // Each of these dates is sixteen digits followed by a binary offset from GMT.
        for (size_t field : {813u, 830u, 864u}) {
            std::memcpy(p + field, kVolumeDate, 16);
            p[field + 16] = 0;
        }
        std::memset(p + 847, '0', 16);  // never expires
        p[863] = 0;
        p[881] = 1;
    }

    std::vector<Node> nodes;
    std::vector<int> order;  // directories in path-table order
    size_t pathTableSize = 0;
    uint32_t lPathTable = 0;
    uint32_t mPathTable = 0;
    uint32_t totalSectors = 0;
};

} // namespace

bool WriteIso(const std::vector<IsoFile>& files, const std::string& volumeId,
              const std::function<void(const uint8_t*, size_t)>& sink, std::string* error)
{
    // Directory records hold a 32-bit byte count, and Build narrows the size to that, so larger
    // files must be turned away first.
    for (const IsoFile& f : files) {
        if (f.size > 0xFFFFFFFFull) {
            *error = "a disc file cannot be as large as " + f.path;
            return false;
        }
    }
    Layout layout;
    if (!layout.Build(files, error))
        return false;
    layout.Emit(volumeId, sink);
    return true;
}

bool BuildIsoImage(const std::vector<std::pair<std::string, Bytes>>& files, Bytes* image,
                   std::string* error, const std::string& volumeId)
{
    std::vector<IsoFile> list;
    // The entries borrow the callers' bytes; the data is copied when the sink appends it to the
    // image.
    for (const auto& f : files)
        list.push_back(IsoFile{f.first, f.second.data(), f.second.size()});
    // Cleared before any check, so a rejected list leaves the image empty.
    image->clear();
    return WriteIso(list, volumeId,
                    [&](const uint8_t* data, size_t n) { image->insert(image->end(), data, data + n); },
                    error);
}
