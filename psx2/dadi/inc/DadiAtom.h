// The common base of the render library's objects: a list node with a name
// and the name's hash. Construction marks the links 3 and destruction 7 (the
// list node does both), so that a stale object stands out.
#pragma once

#include <cstdint>

#include "bWare/inc/bList.h"

class DadiAtom : public bNode {
public:
    uint8_t isAlloc = 0;    // the object owns its memory
    uint32_t ID = 0;        // bStringHash of the name when there is one, else 0
    char* name = nullptr;   // usually inside the asset data; null when unnamed

    DadiAtom() {}
    virtual ~DadiAtom() {}
};
