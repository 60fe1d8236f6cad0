// Byte writers for the hand-made file fixtures: every value appended low
// byte first, as the game's files store them.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace testbytes {

using Bytes = std::vector<uint8_t>;

inline void U16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

inline void U32(Bytes& b, uint32_t v)
{
    U16(b, v);
    U16(b, v >> 16);
}

inline void F32(Bytes& b, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(b, v);
}

} // namespace testbytes
