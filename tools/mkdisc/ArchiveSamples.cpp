// Sample archives for the test disc: stored items, streaming-LZ items (one
// larger than the staging buffer, so it arrives in several blocks) and
// version-2 buffers, so that the whole path disc -> archive -> decoder runs.
#include <random>

#include "tools/mkdisc/ArchiveWriter.h"

namespace {

// Incompressible bytes from a fixed seed: the same disc on every build.
Bytes Noise(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes out(size);
    for (uint8_t& b : out)
        b = static_cast<uint8_t>(random() >> 24);
    return out;
}

Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

Bytes Repeat(const std::string& s, size_t size)
{
    Bytes out;
    while (out.size() < size)
        out.push_back(static_cast<uint8_t>(s[out.size() % s.size()]));
    return out;
}

// A slowly changing table: short repeats within the window and far ones
// outside it.
Bytes Ramp(size_t size)
{
    Bytes out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<uint8_t>((i / 7) ^ (i >> 12));
    return out;
}

}  // namespace

std::vector<ArchiveSampleFile> ArchiveSampleFiles()
{
    const std::string line = "Pass it back to the point, shot from the blue line... he scores!\n";
    std::vector<ArchiveSampleFile> files;

    files.push_back({"samples/stored.cmn",
                     {
                         {"readme", Text("Stored items are read straight into the caller's buffer.\n"), ArchiveWriter::STORED},
                         {"ramp", Ramp(3000), ArchiveWriter::STORED},
                         {"empty", Bytes(), ArchiveWriter::STORED},
                         {"noise", Noise(70000, 1), ArchiveWriter::STORED},
                     }});

    // 540,000 bytes of noise grow by an eighth under the streaming format:
    // about 607,500 compressed bytes, three blocks of the staging buffer.
    files.push_back({"samples/stream.cmn",
                     {
                         {"noise", Noise(540000, 2), ArchiveWriter::STREAM},
                         {"commentary", Repeat(line, 20000), ArchiveWriter::STREAM},
                         {"zeros", Bytes(100000, 0), ArchiveWriter::STREAM},
                         {"ramp", Ramp(50000), ArchiveWriter::STREAM},
                         {"one", Text("!"), ArchiveWriter::STREAM},
                         {"plain", Text("A stored item among compressed ones.\n"), ArchiveWriter::STORED},
                     }});

    files.push_back({"samples/lz2.cmn",
                     {
                         {"commentary", Repeat(line, 5000), ArchiveWriter::VERSION2},
                         {"ramp", Ramp(9000), ArchiveWriter::VERSION2},
                         {"noise", Noise(5000, 3), ArchiveWriter::VERSION2},
                         {"stored", Text("A version-2 buffer kept as it is.\n"), ArchiveWriter::VERSION2_STORED},
                     }});
    return files;
}

Bytes BuildArchive(const ArchiveSampleFile& file)
{
    ArchiveWriter writer;
    for (const ArchiveSampleItem& item : file.items)
        writer.Add(item.name, item.data, item.mode);
    return writer.Write();
}

void AddArchiveSamples(DiscBuilder& disc)
{
    for (const ArchiveSampleFile& file : ArchiveSampleFiles())
        disc.Add(file.path, BuildArchive(file));
}
