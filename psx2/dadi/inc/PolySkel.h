// Skinned body and head meshes. A mesh is read from its chunk into copies of
// its own (the chunk's image may be freed afterwards); converting the packets
// for the vector unit and drawing them come later in the mesh's life.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"
#include "psx2/dadi/inc/DadiPSX2BaseGeo.h"

class bChunk;
class DadiTexture;
class BonePacketCluster;

// The chunk's leading counts as stored.
struct PolySkelHeader {
    int32_t NumMaterials;  // M
    int32_t NumJoints;     // J
    int32_t NumPackets;    // P, 1 to 3
    int32_t BlockSize;     // S, bytes of the geometry block that follows
};
static_assert(sizeof(PolySkelHeader) == 16, "the skinned-mesh header is 16 bytes");

// A material entry as stored in the geometry block.
struct _MatEntryRecord {
    int32_t nMaterialIndex;
    int32_t Flags;
    uint32_t pTexture;
    char szMatName[52];
};
static_assert(sizeof(_MatEntryRecord) == 64, "a stored material entry is 64 bytes");

struct _MatEntry {
    int32_t nMaterialIndex;
    int32_t Flags;
    DadiTexture* pTexture;  // cleared at load; later the texture last used
    char szMatName[52];     // always terminated
};

// A packet as stored; its cluster offset counts from the geometry block's start.
struct PolySkelPacketRecord {
    uint16_t NumVerts;
    int8_t BoneCount;
    int8_t NumClusters;
    uint32_t pCluster;
    uint32_t pVertList;
    uint32_t pRefVerts;
};
static_assert(sizeof(PolySkelPacketRecord) == 16, "a stored packet is 16 bytes");

// A cluster as stored; its index-buffer offset counts from the block's start.
struct PolyClusterRecord {
    uint16_t NumIndices;
    int8_t MatIndex;
    int8_t bStripped;
    uint32_t pIB;
};
static_assert(sizeof(PolyClusterRecord) == 8, "a stored cluster is 8 bytes");

// A body vertex as stored.
struct _SkelVertex4 {
    float Vert[3];
    int8_t BoneIndex[4];   // 3 x the mesh joint number; the fourth is unused
    int16_t Weight[4];     // scaled by 32767; the fourth is unused
    uint32_t Norm;         // packed normal
    float uv[2];
};
static_assert(sizeof(_SkelVertex4) == 36, "a body vertex is 36 bytes");

struct PolyCluster {
    uint16_t NumIndices;
    int8_t MatIndex;        // checked: a material of the mesh
    int8_t bStripped;
    uint16_t* pIB;          // NumIndices vertex numbers, each below the packet's NumVerts
};

struct PolySkelPacket {
    uint16_t NumVerts;
    int8_t BoneCount;
    int8_t NumClusters;
    PolyCluster* pCluster;  // NumClusters clusters (own copy)
    _SkelVertex4* pVertList; // NumVerts vertices (own copy)
};

// A head vertex as stored in the reference-head file.
struct HeadVertex {
    float pos[3];
    uint32_t Norm;        // packed normal (11:11:10)
    int16_t u, v;         // x 512
    int16_t joint[3];
    int16_t unused;
    uint32_t Weights;     // packed weights (11:11:10)
};
static_assert(sizeof(HeadVertex) == 32, "a head vertex is 32 bytes");

// The converters' common vertex.
struct GenericSkelVertex {
    bVector3 vert;
    bVector3 normal;
    int32_t indices[3];
    float weights[3];
    float u, v;
};

// Turns the n-th vertex of a body (_SkelVertex4) or head (HeadVertex) list
// into the common vertex.
using SkelVertexConvert = void (*)(GenericSkelVertex* out, const void* vertices, unsigned int n);
void SkelVertexConverter(GenericSkelVertex* out, const void* vertices, unsigned int n);
void HeadVertexConverter(GenericSkelVertex* out, const void* vertices, unsigned int n);
void ConvertXBoxPackedVertex(bVector3* out, unsigned int packed);

// The head's two expression-offset streams (12 bytes per expanded head vertex,
// in strip order); a null stream draws with zeros.
struct PolySkelMorph {
    const uint8_t* stream[2];
};

// Where draw packets are written: the display list being built (at CURdbP
// while underSJC is set), the scratchpad (alternating 4-KB halves, each sent
// on VIF1's channel as soon as it is closed), or a caller's buffer.
class PolySkelPacketBuilder {
public:
    // The display list or the scratchpad, whichever this frame draws with.
    PolySkelPacketBuilder();
    // A caller's buffer of `quadwords`; nothing is sent.
    PolySkelPacketBuilder(uint64_t* buffer, unsigned int quadwords);

    // Opens a packet of at most `quadwords` (in the scratchpad it may be
    // longer: a full half is sent and the next one taken). False, with the
    // drop counted, when the display list has no room left.
    bool Open(unsigned int quadwords);
    // Room for `quadwords` more; null when the packet has run out of room.
    uint64_t* Reserve(unsigned int quadwords);
    // Ends the packet: advances CURdbP, or closes and sends the half.
    void Close();
    // The end of what has been written.
    uint64_t* At() const { return mAt; }

private:
    enum Mode { BUFFER, DISPLAY_LIST, SCRATCHPAD };
    void OpenHalf();
    void SendHalf();

    Mode mMode;
    uint64_t* mStart = nullptr;
    uint64_t* mAt = nullptr;
    uint64_t* mEnd = nullptr;
};

// A cluster converted into ready-made VU1 packets at load.
class BonePacketCluster {
public:
    virtual ~BonePacketCluster();
    // Packs the strip of `indices` (m_NumVerts of them) over `vertices`.
    virtual void ConvertCluster(const uint16_t* indices, const void* vertices, unsigned int bones) = 0;
    // Appends the cluster's draw packet; tex0 is sent when hasTex0 is set.
    // The head's morph pointers are advanced past the cluster.
    virtual void DrawCluster(PolySkelPacketBuilder& out, bool hasTex0, uint64_t tex0, PolySkelMorph* morph) = 0;
    virtual void SkipCluster(PolySkelMorph* morph) = 0;
    virtual unsigned int CalcStripSize(unsigned int vertices, unsigned int bones) = 0;
    // The most quadwords DrawCluster writes.
    virtual unsigned int DrawQuadwords(bool hasTex0) const = 0;

    // A cluster too short to hold a triangle has no strips, and nothing to
    // expand.
    unsigned int GetExpandedNumVerts() const { return m_NumStrips ? m_NumVerts + 2 * (m_NumStrips - 1) : 0; }
    // Vertices of strip k.
    unsigned int StripVerts(unsigned int k, unsigned int stripMax) const;

    // Writes the VIF codes and data of one strip of n vertices for VU base
    // address `base` at `out`; returns the word after them. A strip longer
    // than a body strip (64) does not fit the double buffer: nothing is written.
    static uint32_t* ConvertBoneStrip(uint32_t* out, const uint16_t* indices, unsigned int n, const void* vertices,
                                      unsigned int base, unsigned int bones, SkelVertexConvert convert);

    uint8_t* m_DisplayPacketBuffer = nullptr;   // owned
    uint32_t m_BufferSize = 0;
    uint32_t m_NumStrips = 0;
    uint32_t m_NumVerts = 0;
    int32_t m_MatIndex = -1;

protected:
    // Strips of at most stripMax vertices, consecutive ones sharing two; a
    // last strip of fewer than 3 vertices is folded into the one before.
    void SplitStrips(unsigned int stripMax);
};

class BodyPacketCluster : public BonePacketCluster {
public:
    static constexpr unsigned int STRIP_VERTS = 64;
    static constexpr unsigned int VU_BASE = 197;

    BodyPacketCluster(unsigned int numIndices, int materialIndex, unsigned int bones);
    void ConvertCluster(const uint16_t* indices, const void* vertices, unsigned int bones) override;
    void DrawCluster(PolySkelPacketBuilder& out, bool hasTex0, uint64_t tex0, PolySkelMorph* morph) override;
    void SkipCluster(PolySkelMorph* morph) override;
    unsigned int CalcStripSize(unsigned int vertices, unsigned int bones) override;
    unsigned int DrawQuadwords(bool hasTex0) const override;
    uint32_t m_NumBones = 0;
};

class HeadPacketCluster : public BonePacketCluster {
public:
    static constexpr unsigned int STRIP_VERTS = 48;
    static constexpr unsigned int VU_BASE = 149;

    HeadPacketCluster(unsigned int numIndices, int materialIndex);
    ~HeadPacketCluster() override;
    // Head clusters are always converted with two bones (HeadVertexConverter).
    void ConvertCluster(const uint16_t* indices, const void* vertices, unsigned int bones) override;
    void DrawCluster(PolySkelPacketBuilder& out, bool hasTex0, uint64_t tex0, PolySkelMorph* morph) override;
    void SkipCluster(PolySkelMorph* morph) override;
    unsigned int CalcStripSize(unsigned int vertices, unsigned int bones) override;
    unsigned int DrawQuadwords(bool hasTex0) const override;
    uint32_t* m_PacketList = nullptr;   // byte offset of each strip's packet in the buffer
};

class PolySkel : public DadiPSX2BaseGeo {
public:
    bMatrix4x4* pWM = nullptr;
    bMatrix4x4* pJM = nullptr;
    struct {
        int count;
        BonePacketCluster** clusters;
    } bonePacket[3] = {};
    uint8_t converted = 0;
    int32_t NumMaterials = 0;
    _MatEntry* pMatTable = nullptr;
    int32_t NumJoints = 0;
    bMatrix4x4* pJoint = nullptr;
    int32_t* pJointIndex = nullptr;
    int32_t NumPackets = 0;
    PolySkelPacket* pPacket = nullptr;
    uint8_t* pMemBlock = nullptr;   // own copy of the geometry block
    char meshName[64] = {};         // name points here

    PolySkel() {}
    ~PolySkel() override;
    arGeoType GetType() override { return PSX2_PolySkel; }

    // Reads a skinned-mesh chunk. False, with nothing kept and `fault` (when
    // given) saying why, when a count, offset or index does not fit the chunk.
    bool BuildFrom(bChunk* chunk, const char** fault = nullptr);
    // Packs every cluster for the vector unit; once per mesh.
    void ConvertPSX();
    // Marks the materials left out of the ice reflection.
    void BuildReflection(int goalie);
    void ReleaseRest();

    // Drawing: the pose (mesh joints, posed joints, world, lights) and then
    // every visible cluster.
    void SetPose(float weight);
    void Render(PolySkelMorph* morph, int textureDetail, bool reflection);
    void PreRender() {}
    void PostRender() {}
    void LastRender() {}
    static void GenerateDoubleBufferStart(uint32_t*& packet, unsigned int vuAddress);

    // Meshes bind at most this many joints: their posed matrices fill VU
    // memory from 309 up to the world matrix at 421.
    static constexpr int MAX_JOINTS = 28;
    // The skeleton's joints that pJointIndex may name.
    static constexpr int SKELETON_JOINTS = 33;
    // The most quadwords SetPose writes.
    unsigned int PoseQuadwords() const { return 4 * NumJoints + 28; }
    // SetPose and Render into a given packet (Render's clusters all into the
    // one packet when `out` is given, each into its own otherwise).
    void WritePose(PolySkelPacketBuilder& out, float weight);
    void RenderInto(PolySkelPacketBuilder* out, PolySkelMorph* morph, int textureDetail, bool reflection);

private:
    const char* BuildPacket(bChunk* chunk, const PolySkelPacketRecord& stored, uint64_t blockSize,
                            unsigned int bones, PolySkelPacket* packet, uint64_t* vertexOffset);
};

// The most recently loaded skinned mesh; cleared when that mesh is deleted.
extern PolySkel* pPolySkel;
