// "fe\3DLogos.cmn": one extruded logo per league team (a disc with the
// team's logo on both faces and a rim round it), their face textures, the
// rim texture they share and "default". Items are keyed by the hash of their
// lower-case base name, as the game asks for them.
#pragma once

#include <cstdint>
#include <string>

#include "tools/mkdisc/mkdisc.h"

struct FE3DLogoShape {
    int segments = 32;     // round the rim
    float radius = 60.0f;  // front-end units
    float depth = 16.0f;
    uint32_t faceTexture = 0;  // item hashes
    uint32_t rimTexture = 0;
};

// The geometry item of one logo: the strip chunk with a batch for the two
// faces and one for the rim.
Bytes FE3DLogoItem(const std::string& name, const FE3DLogoShape& shape);
// Triangles the item's strips draw.
int FE3DLogoTriangles(const FE3DLogoShape& shape);

void AddFE3DLogoFiles(DiscBuilder& disc);
