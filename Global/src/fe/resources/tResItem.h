// Entries of a front-end resource table: each names a resource by hash and
// points at its data in the loaded file.
#pragma once

#include <cstdint>

enum eRES_TYPE : int32_t {
    eRES_FILE = 0,
    eRES_IMAGE = 1,
    eRES_FONT = 2,
    eRES_TEXT = 3,
    eRES_ALLOC_TEXT = 4,
    eRES_BG = 5,
    eRES_RECT = 6,
    eRES_3D = 7,
    eRES_3DANIM = 8,
    eRES_ANIM = 9,
    eRES_CIRCLE = 10,
    eRES_MOVIE = 11,
};

struct tResItem {
    uint32_t hash;
    eRES_TYPE type;
    void* data;     // size bytes, inside the loaded file
    int32_t size;
};

// The entry as stored: data is an offset counted from 16 bytes past the
// table chunk's header.
struct tResItemRecord {
    uint32_t hash;
    int32_t type;
    uint32_t data;
    int32_t size;
};
static_assert(sizeof(tResItemRecord) == 16, "a stored resource entry is 16 bytes");
