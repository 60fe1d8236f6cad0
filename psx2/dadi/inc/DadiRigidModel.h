// Rigid models: ".SLD" files of named mesh objects, each a set of clusters
// of triangle-strip vertices that share one texture, and the vector-unit
// drawing of them.
//
// File layout (little-endian; offsets from the start of a block). A file is
// one or more blocks back to back:
//   SLDBlockHeader, then N objects:
//     SLDObjectHeader, then C clusters:
//       SLDClusterHeader, then V positions, V texture-and-colour vectors and
//       V normals, 16 bytes each
//   after the objects: a texture-name count T and T names of 40 bytes.
// The block size in the header says where the next block starts.
#pragma once

#include <cstdint>
#include <cstring>

#include "bWare/inc/bVector.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"

class DadiTexture;

constexpr uint32_t SLD_MAGIC = 0xDEADF00Du;
constexpr int SLD_NAME_BYTES = 40;
// Bit 15 of a position's fourth word: no triangle ends at this vertex.
constexpr uint32_t SLD_NO_DRAW = 0x8000u;

struct SLDBlockHeader {
    uint32_t magic;
    uint32_t blockSize;    // the next block starts this many bytes after this one
    uint32_t numObjects;
};
static_assert(sizeof(SLDBlockHeader) == 12, "block header is 12 bytes");

struct SLDObjectHeader {
    char name[SLD_NAME_BYTES];
    uint32_t numClusters;
};
static_assert(sizeof(SLDObjectHeader) == 44, "object header is 44 bytes");

struct SLDClusterHeader {
    int32_t materialIndex;   // which of the block's texture names
    uint32_t numVerts;
};
static_assert(sizeof(SLDClusterHeader) == 8, "cluster header is 8 bytes");

// One vertex array entry as the file and the vector unit hold it.
struct SLDVector {
    float x, y, z;
    uint32_t w;
};
static_assert(sizeof(SLDVector) == 16, "vertex vectors are 16 bytes");

// Texture coordinates carry the vertex colour in their low mantissa bits;
// the visible change to s, t and q is below 2^-15 of their value.
inline uint32_t SLDPackColourInto(float value, uint8_t channel)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return (bits & ~0xFFu) | channel;
}

enum eSLD_LIGHT_MODE {
    LM_DIRECTIONAL = 0,   // normals kept for directional lighting
    LM_AMBIENT = 1,       // no normals: the normal slot holds the vertex colour
};

enum eSolidClipStyle {
    SC_CLIP_TEST = 0,
    SC_NO_CLIP_TEST = 1,
};

// One mesh object. A loaded model is the chain of all objects of all blocks
// of one file; it owns its arrays but not its textures.
struct geomSOLID {
    enum { WIDE = 1, LOADED = 2, AMBIENT = 4 };

    uint8_t uFlags;
    int32_t numClusters;
    int32_t* materialIndex;
    int32_t* numVerts;
    DadiTexture** arTEX;
    uint64_t* psxTEX;       // TEX0 of a texture that lives only in video memory
    uint8_t* clamp;         // 1 when the texture is clamped rather than repeated
    SLDVector** xyzwP;
    SLDVector** stqrgbaP;
    SLDVector** normalP;
    char (*nameList)[SLD_NAME_BYTES];   // in ascending material order
    char invName[40];
    char meshName[44];
    bVector3 vMin;
    bVector3 vMax;
    float radius;
    bVector3 vAltCenter;
    float fAltRadius;
    geomSOLID* next;
};

// Reads the whole file; null (reported, naming the file) when it is missing,
// does not start with the magic or is damaged. The int is not used.
geomSOLID* loadSOLID(const char* name, int, eSLD_LIGHT_MODE mode);
// Every block of the buffer in turn, chained in file order. size is the
// buffer's length: every count and size is checked against it. fileName
// names the file in messages.
geomSOLID* loadSOLIDSFromBuffer(void* buffer, int size, eSLD_LIGHT_MODE mode, const char* fileName = "model");
// One block; flags are the memory flags of every allocation.
geomSOLID* loadSOLIDFromBuffer(void* block, int size, int flags, eSLD_LIGHT_MODE mode,
                               const char* fileName = "model");

void setSOLIDinvName(geomSOLID* obj, const char* inventory);
void setSOLIDinvNameall(geomSOLID* obj, const char* inventory);
// Binds each cluster's texture from the inventory invName; magenta palette
// entries become transparent. vramOnly keeps a video-memory-only copy's TEX0
// word instead of the texture.
void LoadSOLIDTextures(geomSOLID* obj, int vramOnly);
void LoadSOLIDTexturesall(geomSOLID* obj, int vramOnly);
// The arena scripts' models take their textures from the arena: each
// cluster whose texture name (ignoring case) is one of the arena geometry's
// gets that texture's TEX0 word; one of the arena's other textures gets
// that one's word instead. Other clusters keep what they had.
void getSOLIDtextures2(geomSOLID* obj);
// getSOLIDtextures2 on every object of the chain.
void getSOLIDtextures(geomSOLID* obj);
geomSOLID* GetSOLIDObject(geomSOLID* first, const char* name);
int GetNumSOLID(geomSOLID* first);
void removeSOLID(geomSOLID* first);

extern DadiTexture* envmapTex;
void SetEnvMap(DadiTexture* texture);
void FreeEnvMap();

// ---- Drawing ----------------------------------------------------------------

// m is the object's local-to-world matrix. The in-list paths append to the
// display list being written; the vertex arrays are read by DMA when the
// list runs and must not change until then.
int RenderSOLIDinplace(geomSOLID* obj, float (*m)[4], DadiTexture* tex, eSLD_LIGHT_MODE mode, int);
int RenderSOLIDScriptinplace(geomSOLID* obj, float (*m)[4], DadiTexture* tex, eSLD_LIGHT_MODE mode, int);
void RenderSOLIDallinplace(geomSOLID* obj, float (*m)[4], DadiTexture* tex, eSLD_LIGHT_MODE mode);
void RenderSolidHelmetParts(geomSOLID* obj, float (*m)[4]);
// A second, environment-mapped pass over an object just drawn plainly.
void RenderSOLIDenvinplace(geomSOLID* obj, float (*m)[4], int alpha);
// Sent at once, outside the display lists (front end, loading).
void RenderSOLID(geomSOLID* obj, float (*m)[4], DadiTexture* tex);
// 0 for a null or culled object, else 1.
int PerformRenderSOLIDinplace(geomSOLID* obj, eSolidClipStyle style, float (*m)[4], DadiTexture* tex,
                              eSLD_LIGHT_MODE mode, int);

// The lit packet: matrices and lights with packets 0 and 1, the output tag,
// then the three vertex streams referenced where they lie.
void MakeVUpacketlitinplace(void* xyzw, void* stq, void* normals, int count, unsigned long tex0, float (*ctm)[4],
                            float (*m)[4], float (*clip)[4], int index, int clamp);
// The immediate unlit packet, sent at once.
void MakeVUpacket(void* xyzw, void* stq, int count, unsigned long tex0, float (*ctm)[4], float (*m)[4],
                  float (*clip)[4], int index);

// Quadwords the lit packet of one chunk takes in the list, at most.
constexpr int VU_LIT_PACKET_QUADWORDS = 1 + 4 + 2 + 20 + 2 + 3 + 1;
