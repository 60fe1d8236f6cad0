// The base of the console geometry objects that the asset inventory keeps
// in its base-geometry list and deletes through the virtual destructor.
#pragma once

#include <cstdint>

#include "psx2/dadi/inc/DadiAtom.h"

enum arGeoType {
    PSX2_Mesh = 0,
    PSX2_StripMesh = 1,
    PSX2_AlphaMesh = 2,
    PSX2_MorphTarget = 3,
    PSX2_TeamHead = 4,
    PSX2_PolySkel = 5,
};

class DadiPSX2BaseGeo : public DadiAtom {
public:
    uint32_t VertSize = 0;

    ~DadiPSX2BaseGeo() override {}
    virtual arGeoType GetType() = 0;
};
