// The chunked asset files of the test disc, and what they hold, so that tests
// can check what the loaders build from them.
#pragma once

#include <string>
#include <vector>

#include "tools/mkdisc/ChunkWriter.h"

struct ChunkSampleFile {
    std::string path;   // relative to the data root
    Bytes data;
};
std::vector<ChunkSampleFile> ChunkSampleFiles();

struct SampleTexture {
    std::string name;   // as stored, with capitals and extension
    DadiTextureData header;
    Bytes pixels;       // pixels, then the palette
};

// samples/materials.bin: the textures, then materials that name them.
std::vector<SampleTexture> SampleTextures();
std::vector<MaterialDesc> SampleMaterials();
// samples/geometry.bin: one geometry with every sub-chunk, named positions,
// sector data, camera flashes and a light.
GeometryDesc SampleGeometry();
std::vector<NamedGeoPos> SampleNamedPositions();
std::vector<VisableVertex> SampleSectorVertices();
std::vector<VisableFace> SampleSectorFaces();
Bytes SampleCameraFlashes();
// samples/meshes.bin: a skinned mesh and a morph target.
PolySkelDesc SamplePolySkel();
std::vector<int16_t> SampleMorphIndices();
std::vector<std::array<float, 3>> SampleMorphOffsets();
// samples/anim.bin: a tree, a keyed animation with hand keys and channels,
// and a streamed animation followed by its next block.
TreeDesc SampleTree();
AnimationDesc SampleAnimation();
AnimationDesc SampleStreamedAnimation();
std::vector<std::vector<cSkeletonJointListCQ>> SampleNextRotationKeys();
std::vector<std::vector<std::array<float, 3>>> SampleNextTranslationKeys();
// samples/camera.bin
std::vector<CameraDesc> SampleCameras();
// samples/crowd.bin
CrowdDesc SampleCrowd();
// samples/restable.bin: a material, the table, then a material the parse
// never reaches.
std::vector<ResourceDesc> SampleResources();
