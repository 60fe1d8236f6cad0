// Values read from file images at any alignment, as the files store them
// (low byte first, which the host shares).
#pragma once

#include <cstdint>
#include <cstring>

inline uint32_t bLoad32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline uint16_t bLoad16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline int16_t bLoadS16(const uint8_t* p)
{
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline float bLoadFloat(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
