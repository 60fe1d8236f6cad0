// The reference head every face is built on, with its facial expressions.
// Every person wears the same head mesh; a face shape and an expression are
// per-vertex offsets from it, unpacked once into the order in which the
// head's strips are sent, so that drawing hands them over as they are.
#pragma once

#include <cstdint>

class bChunk;
class PolySkel;

// The reference-head file ("Heads/reference.phead"), little-endian:
//   0        8     chunk header (neither id nor size is used)
//   8        4     V, the vertex count
//   12       32V   head vertices (HeadVertex)
//   12+32V   8     J, the joint count, and a word that is not used
//   20+32V   64J   joint matrices, 16 floats each
//   then     4     M, the material count
//   then           M material records: name length L, L bytes of name (no
//                  terminator), index count K, K 16-bit vertex numbers
//                  forming one triangle strip (fewer than three make no
//                  triangle: such a material is not drawn)
struct ReferenceHeadJoints {
    uint32_t NumJoints;
    uint32_t Unused;
};
static_assert(sizeof(ReferenceHeadJoints) == 8, "the head's joint count and its spare word are 8 bytes");

// An offset chunk (a face shape or an expression): the header, then one
// packed offset (11:11:10) per reference-head vertex, scaled per axis.
struct FacialExprChunkHeader {
    uint32_t ID;          // face shapes carry FACE_SHAPE_CHUNK_ID; not checked
    int32_t Size;         // bytes after these first 8
    uint32_t Unused;
    float Scale[3];
};
static_assert(sizeof(FacialExprChunkHeader) == 24, "an offset chunk's header is 24 bytes");

constexpr uint32_t FACE_SHAPE_CHUNK_ID = 0x48506F73u;   // "soPH"

// The head is drawn with the posed joints at fixed places of the vector
// unit's memory, with room for this many.
constexpr int MAX_HEAD_JOINTS = 28;
// A material name longer than this is cut when stored.
constexpr int HEAD_MATERIAL_NAME_CHARS = 51;

struct FacialExprDelta {
    float x, y, z;
};
static_assert(sizeof(FacialExprDelta) == 12, "an unpacked offset is 12 bytes");

struct HeadMaterial {
    int32_t numIndices = 0;
    uint16_t* indices = nullptr;   // owned; one strip over the head vertices
};

class ReferenceHead {
public:
    int32_t matFaceIndex = -1;
    int32_t matHairIndex = -1;
    int32_t matTeethIndex = -1;
    PolySkel* m_PolySkel = nullptr;
    int32_t numMaterials = 0;
    HeadMaterial* materials = nullptr;
    // Bytes of one offset array laid out in strip order.
    uint32_t m_ExprDeltaArraySize = 0;
    // The vertex count: every offset chunk carries one offset per vertex.
    int32_t numVertices = 0;

    ReferenceHead() = default;
    ~ReferenceHead();
    ReferenceHead(const ReferenceHead&) = delete;
    ReferenceHead& operator=(const ReferenceHead&) = delete;

    // Builds the head from the file whose header the chunk views; the whole
    // rest of the image is the file (the stored size is not used). False,
    // with nothing kept, when a count, name, strip or joint does not fit;
    // Failure() then says what.
    bool BuildFrom(bChunk* chunk);
    // Unpacks an offset chunk into m_ExprDeltaArraySize bytes at out, strip
    // by strip. False (out untouched) when the chunk is cut short.
    bool ConvertFacialExpression(bChunk* chunk, FacialExprDelta* out) const;
    // Frees the mesh and the strips; the head is empty again.
    void Release();

    bool IsBuilt() const { return m_PolySkel != nullptr; }
    const char* Failure() const { return m_szFailure; }

private:
    bool Refuse(const char* why);
    const char* m_szFailure = nullptr;
};

class HeadExpression {
public:
    FacialExprDelta* deltas = nullptr;   // m_ExprDeltaArraySize bytes, owned

    HeadExpression() = default;
    ~HeadExpression();
    HeadExpression(const HeadExpression&) = delete;
    HeadExpression& operator=(const HeadExpression&) = delete;

    // Unpacks the chunk against the reference head; false when it does not fit.
    bool BuildFrom(bChunk* chunk);
};

constexpr int NUM_HEAD_EXPRESSIONS = 14;
extern const char* const expressionNames[NUM_HEAD_EXPRESSIONS];

extern ReferenceHead referenceHead;
// The expressions in name order; an entry stays null when the pack lacks it.
extern HeadExpression* expressions[NUM_HEAD_EXPRESSIONS];

// Reads the reference-head file whole and builds the head; false when the
// file is missing or damaged (LoadReferenceHeadFailure says why).
bool LoadReferenceHead(const char* name);
const char* LoadReferenceHeadFailure();
// The head once it is built; null before.
ReferenceHead* GetReferenceHead();

// Reads the 14 expressions from "Heads/Expressions.pck". An expression the
// pack lacks, or that is damaged, is named on the error stream and left
// out: the head then shows no expression for it. Returns how many loaded.
int LoadExpressions();
// Null for a number outside 0 to 13 and for an expression not loaded.
HeadExpression* GetExpression(int index);
// Deletes the loaded expressions.
void FreeExpressions();
