// What the file loaders' fuzz targets share: the loaders keep pointers into
// the bytes they are given, so each input is copied into a block of its own
// (freed with std::free), which the address sanitizer then guards exactly;
// and warnings stay quiet, as a damaged file is expected to raise them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/ee/ee.h"

namespace filefuzz {

// Inputs past this size are passed over: every byte of a model can become a
// record, and the models must fit the memory pool.
constexpr size_t kMaxInput = 1u << 20;

inline void QuietWarnings()
{
    static const bool quiet = [] {
        eeSetWarningsQuiet(true);
        return true;
    }();
    (void)quiet;
}

inline uint8_t* CopyInput(const uint8_t* data, size_t size)
{
    uint8_t* block = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size)
        std::memcpy(block, data, size);
    return block;
}

// Whether `bytes` bytes at `p` lie inside the `size` bytes at `begin`.
inline bool Inside(const void* p, size_t bytes, const uint8_t* begin, size_t size)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return b >= begin && b <= begin + size && bytes <= static_cast<size_t>(begin + size - b);
}

} // namespace filefuzz
