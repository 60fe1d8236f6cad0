// Small discs holding archives, and a fixture that gives every test a fresh
// file system on one of them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bWare/inc/bFile.h"
#include "bWare/inc/bPlatformFile.h"
#include "host/cdvd/cdvd.h"
#include "host/ee/ee.h"
#include "host/iop/iop.h"
#include "tools/mkdisc/IsoWriter.h"
#include "tests/bWare/FileTestSupport.h"

namespace archivetest {

// Bytes that differ from item to item and offset to offset, so that bytes
// from the wrong place never pass for the right ones.
inline Bytes Pattern(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes b(size);
    for (uint8_t& x : b)
        x = static_cast<uint8_t>(random() >> 24);
    return b;
}

// Compressible bytes: short runs of a small alphabet and copies from near
// and far back.
inline Bytes Patterned(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes out;
    while (out.size() < size) {
        size_t choice = random() % 4;
        if (choice == 0 || out.size() < 10) {
            out.push_back(static_cast<uint8_t>('a' + random() % 4));
        } else {
            size_t back = 1 + random() % std::min<size_t>(out.size(), choice == 3 ? 9000 : 300);
            size_t len = 1 + random() % 40;
            for (size_t k = 0; k < len && out.size() < size; ++k)
                out.push_back(out[out.size() - back]);
        }
    }
    return out;
}

// Files named from the data root, e.g. "fe/test.cmn".
using ArchiveFiles = std::vector<std::pair<std::string, Bytes>>;

class ArchiveDiscTest : public filetest::FileSystemTest {
protected:
    // Inserts a disc holding the files under "KREXPRO" and starts the file
    // system on it.
    void UseDisc(const ArchiveFiles& files) { UseDataRootDisc(files); }

    // Runs the queue until it and the chunked reads are done.
    static void Drain() { DrainAll(); }
};

// Little-endian words for hand-made files.
inline void Word(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace archivetest
