// A writer of chunked asset files: trees of chunks whose container sizes are
// computed as they close, and one helper per standard chunk that writes its
// payload from the records the game reads (the game's headers, never a copy).
//
// Every payload the helpers write keeps the next chunk on a 32-bit boundary
// of the file, so that the loaders can use the data where it lies.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/camera/CameraAnimation.h"
#include "Global/src/fe/resources/tResItem.h"
#include "Global/src/inventory/ChunkLoaders.h"
#include "psx2/dadi/inc/DadiGeometry.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/dadi/inc/DadiTreeES.h"
#include "psx2/dadi/inc/PolySkel.h"
#include "psx2/src/stadium/CrowdSeat.h"
#include "psx2/src/stadium/NamedGeoPos.h"
#include "psx2/src/stadium/VisableVertex.h"
#include "tools/mkdisc/mkdisc.h"

// Ids of sub-chunks that the loaders take by position and never check: the
// writer's choice, all of them ids that no loader is registered for.
enum : uint32_t {
    CHUNK_PAD = 0x00000000,
    CHUNK_TREE_RECORD = 0x00020101,
    CHUNK_TREE_VERTICES = 0x00020102,
    CHUNK_TREE_NODES = 0x00020103,
    CHUNK_TREE_INDICES = 0x00020104,
    CHUNK_ANIM_RECORD = 0x00020302,
    CHUNK_ANIM_NAME = 0x00020304,
    CHUNK_ANIM_ROT_TABLE = 0x00020306,
    CHUNK_ANIM_POS_TABLE = 0x00020307,
    CHUNK_ANIM_ROT_COUNTS = 0x00020308,
    CHUNK_ANIM_POS_COUNTS = 0x00020309,
    CHUNK_ANIM_HANDY_RIGHT = 0x00020315,
    CHUNK_ANIM_NEXT_ROT_TABLE = 0x0002031A,
    CHUNK_ANIM_NEXT_POS_TABLE = 0x0002031B,
    CHUNK_CAMERA_RECORD = 0x00020701,
    CHUNK_CAMERA_NAME = 0x00020702,
    CHUNK_CAMERA_KEYS = 0x00020703,
    CHUNK_TEXTURE_NAME = 0x00028001,
    CHUNK_TEXTURE_DATA = 0x00028002,
};

class ChunkWriter {
public:
    // Opens a chunk: what is written until the matching End is its payload.
    void Begin(uint32_t id);
    void End();
    // A whole chunk with the given payload.
    void Leaf(uint32_t id, const Bytes& payload);
    // A padding chunk (of an id no loader takes) when needed, so that the
    // next chunk's payload starts on the boundary. Only where the loaders
    // find chunks by id, never between chunks they take by position.
    void Pad(uint32_t alignment);

    // The payload being written; offsets count from the start of the file.
    Bytes& Data() { return bytes; }
    size_t Offset() const { return bytes.size(); }
    int OpenChunks() const { return static_cast<int>(open.size()); }
    // The file: every chunk must be closed.
    Bytes Finish();

private:
    Bytes bytes;
    std::vector<size_t> open;
};

// A string with its terminator, padded with zeros to a multiple of 4.
Bytes PaddedString(const std::string& s);

// Front-end resources: the table, then the resources' data inside the same
// chunk. The parse ends at the table, so it goes last in a file.
struct ResourceDesc {
    uint32_t hash;
    eRES_TYPE type;
    Bytes data;
};
void WriteResourceTable(ChunkWriter& w, const std::vector<ResourceDesc>& resources);

struct TextureMapDesc {
    int type;
    float amount;
    float value;
    uint32_t colour;
    uint32_t textID;
    std::string name;   // empty: no name link
};
struct MaterialDesc {
    uint32_t id;
    std::string name;   // empty: no name chunk
    std::vector<TextureMapDesc> maps;
};
void WriteMaterial(ChunkWriter& w, const MaterialDesc& material);

struct GeometryDesc {
    uint32_t id;
    std::string name;
    std::vector<std::array<float, 3>> vertices;
    std::vector<BlendedVertex> blend;
    bool extents = false;
    std::array<float, 3> boxMin{}, boxMax{}, centre{};
    float radius = 0.0f;
    std::vector<DCStrip> strips;   // written when not empty, with the bytes below after them
    Bytes stripData;
    std::vector<ULong2> fixups;    // offsets from the start of the strip data
};
void WriteGeometry(ChunkWriter& w, const GeometryDesc& geometry);

struct TreeDesc {
    DadiTreeESRecord record;                    // NumNodes is written from nodes
    Bytes transformedVertices;
    std::vector<cTreeNodeESRecord> nodes;       // NumVertIndexList from indexLists
    std::vector<std::vector<uint32_t>> indexLists;
};
void WriteTree(ChunkWriter& w, const TreeDesc& tree);

// An animation. The record's counts (joints, hand keys, channels) are written
// from the vectors; a joint's key counts are the lengths of its lists.
struct ChannelDesc {
    uint32_t id;
    std::vector<AnimChannelData> keys;
};
struct AnimationDesc {
    DadiAnimSkeletonQRecord record;
    std::string name;
    bool handy = false;
    std::vector<HandyInfo> handyLeft, handyRight;
    bool channels = false;
    std::vector<ChannelDesc> channelList;
    std::vector<std::vector<cSkeletonJointListCQ>> rotationKeys;          // per joint
    std::vector<std::vector<std::array<float, 3>>> translationKeys;       // per joint
    std::vector<uint16_t> rootRotation;
    std::vector<std::array<float, 2>> rootTranslation;
};
void WriteAnimation(ChunkWriter& w, const AnimationDesc& animation);
// The next block of a streamed animation: its id, then one node per joint
// with the block's key lists.
void WriteStreamBlock(ChunkWriter& w, uint32_t animationID,
                      const std::vector<std::vector<cSkeletonJointListCQ>>& rotationKeys,
                      const std::vector<std::vector<std::array<float, 3>>>& translationKeys);

struct CameraDesc {
    float ticksPerFrame;
    std::string name;
    std::vector<CameraKey> keys;
};
void WriteCamera(ChunkWriter& w, const CameraDesc& camera);

struct CrowdDesc {
    uint32_t numHelpers;
    uint32_t numPaths;
    Bytes modelTable;       // from byte 20 of the payload
    std::vector<tCrowdPersonFile> people;
    Bytes paths;
};
void WriteCrowdSeats(ChunkWriter& w, const CrowdDesc& crowd);

void WriteNamedPositions(ChunkWriter& w, const std::vector<NamedGeoPos>& positions);
void WriteSectorInfo(ChunkWriter& w, const std::vector<VisableVertex>& vertices, const std::vector<VisableFace>& faces);
void WriteCameraFlashes(ChunkWriter& w, const Bytes& records);   // 16 bytes each
void WriteLight(ChunkWriter& w, const Bytes& payload);

// A console texture; its pixels (and palette) land on a 16-byte boundary of
// the file.
void WritePS2Texture(ChunkWriter& w, const std::string& name, const DadiTextureData& header, const Bytes& pixels);

void WriteMorphTarget(ChunkWriter& w, const std::vector<int16_t>& indices,
                      const std::vector<std::array<float, 3>>& offsets);

struct PolySkelClusterDesc {
    int8_t matIndex;
    std::vector<uint16_t> indices;
};
struct PolySkelPacketDesc {
    std::vector<_SkelVertex4> vertices;
    std::vector<PolySkelClusterDesc> clusters;
};
struct PolySkelDesc {
    std::string name;
    std::vector<_MatEntryRecord> materials;
    std::vector<std::array<float, 16>> joints;
    std::vector<int32_t> jointIndex;            // one per joint
    std::vector<PolySkelPacketDesc> packets;    // 1 to 3
};
void WritePolySkel(ChunkWriter& w, const PolySkelDesc& mesh);
