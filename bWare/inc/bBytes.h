// Values read from file images at any alignment, low byte first as every
// file, save and wire record of the game stores them. Every reader of such
// bytes goes through these, so the byte order is written down once; they
// compile to plain loads on a little-endian host.
#pragma once

#include <cstdint>
#include <cstring>

inline uint16_t bLoad16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline int16_t bLoadS16(const uint8_t* p)
{
    return static_cast<int16_t>(bLoad16(p));
}

inline uint32_t bLoad32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline int32_t bLoadS32(const uint8_t* p)
{
    return static_cast<int32_t>(bLoad32(p));
}

inline float bLoadFloat(const uint8_t* p)
{
    const uint32_t bits = bLoad32(p);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}
