// The test disc's rigid models (".SLD" files in "models/") and their
// textures, which go into textures.ps2.
#pragma once

#include <string>
#include <vector>

#include "psx2/dadi/inc/DadiRigidModel.h"
#include "tools/mkdisc/mkdisc.h"

class ChunkWriter;

// A model being built: objects of clusters, each a triangle-strip stream.
struct SLDClusterDesc {
    int material = 0;
    std::vector<SLDVector> positions;
    std::vector<SLDVector> stq;       // colour packed into the low bits
    std::vector<SLDVector> normals;
};
struct SLDObjectDesc {
    std::string name;
    std::vector<SLDClusterDesc> clusters;
};
struct SLDBlockDesc {
    std::vector<SLDObjectDesc> objects;
    std::vector<std::string> textures;
};

// One block's bytes, its size field filled in; blocks are concatenated to
// make a file of several.
Bytes WriteSLDBlock(const SLDBlockDesc& block);

// A surface of revolution about the z axis: one strip per band between
// consecutive profile points (r, z), `segments` columns round; s runs round,
// t down the profile. A point of radius 0 closes the surface (a cap).
struct LatheProfilePoint {
    float r, z;
};
SLDClusterDesc LatheCluster(int material, const std::vector<LatheProfilePoint>& profile, int segments, uint8_t red,
                            uint8_t green, uint8_t blue);

// A tube along a polyline: one strip per segment, `sides` columns round; s
// runs round, t along the segment.
SLDClusterDesc TubeCluster(int material, const std::vector<SLDVector>& points, float radius, int sides);

// The seven models: "models/puck2.sld", "hball.sld", "dcup.sld", "vcup.sld",
// "wbottle.sld", "arrow.sld" and the goal frame "net.sld".
Bytes PuckModelFile();
Bytes BallModelFile();
Bytes MakerCupModelFile();
Bytes LeagueTrophyModelFile();
Bytes WaterBottleModelFile();
Bytes ArrowModelFile();
// The goal frame in metres, about the net's reference point with the mouth
// towards -y: posts and crossbar ("net_frame"), the bar round the base
// ("net_base").
Bytes NetModelFile();

// Their textures, and the environment map "envmap", into textures.ps2.
void WriteModelTextures(ChunkWriter& w);
// The goal frame's textures and the netting "net" (opaque threads on clear
// holes): they belong with an arena's textures, which the arena loads into
// its own inventory.
void WriteNetTextures(ChunkWriter& w);

void AddModelFiles(DiscBuilder& disc);
