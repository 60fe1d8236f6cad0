// Arbitrary bytes as a resource-lite archive: the index is parsed and
// checked, and every item it accepts is run through the decoder its kind
// uses, with bounded output. Both decoders also run over the raw bytes, so
// that inputs that are not archives still reach them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Global/src/nis/LZDecomp.h"
#include "Global/src/nis/ResLite.h"
#include "Global/src/util/LZCompVersion2.h"
#include "host/ee/ee.h"

namespace {

constexpr uint32_t MAX_OUTPUT = 1u << 20;

// Feeds the input in blocks the way the background reader does, each call
// with the room left, until everything is taken or the decoder stalls.
void Stream(LZDecomp& lz, const uint8_t* data, size_t size, size_t block, std::vector<uint8_t>& out)
{
    lz.Reset();
    size_t written = 0;
    for (size_t at = 0; at < size; at += block) {
        size_t n = std::min(block, size - at);
        size_t fed = 0;
        int idle = 0;
        while (fed < n && idle < 2) {
            unsigned count = static_cast<unsigned>(out.size() - written);
            fed += lz.Submit(data + at + fed, static_cast<unsigned>(n - fed), out.data() + written, &count);
            written += count;
            if (count == 0)
                ++idle;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    eeSetWarningsQuiet(true);
    auto lz = std::make_unique<LZDecomp>();
    std::vector<uint8_t> out;

    {
        RLFile archive;
        archive.LoadResLiteImage(data, static_cast<int>(size), "fuzz.cmn");
        for (unsigned i = 0; i < archive.GetNumItems(); ++i) {
            const ResLiteItem* item = archive.FindItemByIndex(i);
            const uint8_t* stored = data + item->offset;
            out.assign(std::min(item->size, MAX_OUTPUT), 0);
            if (item->compSize != 0)
                Stream(*lz, stored, item->compSize, 1 + (item->hashID & 0x3FF), out);
            else
                LZCompVersion2::Decompress(stored, item->size, out.data(), static_cast<unsigned>(out.size()));
        }
    }

    out.assign(size > 0 ? std::min<size_t>(9 * size, MAX_OUTPUT) : 0, 0);
    LZCompVersion2::Decompress(data, static_cast<unsigned>(size), out.data(), static_cast<unsigned>(out.size()));
    Stream(*lz, data, size, size > 0 ? 1 + data[0] : 1, out);
    return 0;
}
