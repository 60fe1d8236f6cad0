// Named positions of an arena: points that other code finds by name hash.
#pragma once

#include <cstdint>

struct NamedGeoPos {
    float position[4];   // x, y, z and the pad word of a stored vector
    uint32_t hashName;
    uint8_t pad[12];
};
static_assert(sizeof(NamedGeoPos) == 32, "a named position is 32 bytes");
