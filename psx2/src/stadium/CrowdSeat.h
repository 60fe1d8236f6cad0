// An arena's crowd placement data as the asset inventory hands it to the
// crowd: one chunk holding a header, the people's seats, their paths and
// (when numHelpers is 1) the global model table from byte 20 on.
#pragma once

#include <cstdint>

// The header as stored. firstPerson and firstPath are offsets counted from
// the chunk's header.
struct tCrowdFileHeader {
    uint32_t numPeople;
    uint32_t numHelpers;
    uint32_t numPaths;
    uint32_t firstPerson;
    uint32_t firstPath;
};
static_assert(sizeof(tCrowdFileHeader) == 20, "the crowd file header is 20 bytes");

// One seat as stored.
struct tCrowdPersonFile {
    float x, y, z;       // millimetres, arena axes with z up
    float rotAngle;      // degrees
    int32_t seatMask;
    int32_t pathIndex;
};
static_assert(sizeof(tCrowdPersonFile) == 24, "a crowd person record is 24 bytes");

// A crowd seat block of the inventory: the header's counts and its offsets
// resolved. The loader checked that numPeople records fit behind
// firstPerson and that firstPath lies inside the chunk.
struct tCrowdSeatBlock {
    uint32_t numPeople;
    uint32_t numHelpers;
    uint32_t numPaths;
    tCrowdPersonFile* firstPerson;
    uint8_t* firstPath;
    uint32_t pathBytes;   // from firstPath to the end of the chunk
    uint8_t* payload;     // the whole chunk payload, header first
    uint32_t payloadSize;
};
