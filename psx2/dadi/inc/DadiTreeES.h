// Skeleton trees: a tree record with skinning data for the mesh renderer
// and the array of its nodes in depth-first order. Trees are loaded from
// chunked asset files; the node array and the index lists belong to the
// inventory group that loaded the tree.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"
#include "psx2/dadi/inc/DadiAtom.h"
#include "psx2/dadi/inc/DadiQuaternion.h"

class DadiTree : public DadiAtom {
public:
    uint32_t NumNodes = 0;
};

class cTreeNode {
public:
    uint32_t ID = 0;        // bStringHash of the node's name
    uint32_t FLAGS = 0;
    bVector3 TRANS{0.0f, 0.0f, 0.0f};  // local translation, metres
    float TRANSW = 0.0f;
    arQUATERNION ROTQ{1.0f, 0.0f, 0.0f, 0.0f};
};

class DadiGeometry;

// Node flags read by the tree walk.
enum : uint32_t {
    TREENODE_PUSH = 0x10,       // save the running matrix before this node
    TREENODE_POP = 0x20,        // restore it after this node
    TREENODE_TRANSFORM = 0x40,  // the node has a local matrix to apply
};

class cTreeNodeES : public cTreeNode {
public:
    uint32_t NodeNumGeo = 0;
    int NodeActiveGeo = 0;
    DadiGeometry** pNodeGeoList = nullptr;
    void (*IniCallBack)() = nullptr;
    void (*FinCallBack)() = nullptr;
    bMatrix4x4 MatrixNodeES{};
    bMatrix4x4 PreScaleNodeES{};
    bMatrix4x4* SaveJointMatrix = nullptr;
    uint32_t NumVertIndexList = 0;
    uint32_t* pVertIndexList = nullptr;

    // Allocates the vertex index list and the geometry list when the node
    // has none yet and the count is not zero. The lists are never freed by
    // the node: they live as long as the program.
    void Init(unsigned numVertIndices, unsigned numGeometries);
};

class DadiTreeES : public DadiTree {
public:
    void* pAnaimatedVertList = nullptr;
    uint32_t NumVertList = 0;
    void* pVertList = nullptr;
    void* pVertListTRANSF = nullptr;
    uint32_t NumVertListFix = 0;
    void* pVertListFix = nullptr;
    uint32_t NumBlendVertices = 0;
    void* pVertListBlend = nullptr;
    void* pNodeListMemoryImage = nullptr;
    void* pLocalMapMemoryImage = nullptr;
    DadiGeometry* pGeometry = nullptr;
    cTreeNodeES* pNodeList = nullptr;

    // Bytes behind pVertListTRANSF.
    uint32_t VertListTRANSFSize = 0;

    // Concatenates the node hierarchy from the matrix system's current
    // stack matrix and writes one matrix per node into out (NumNodes of
    // them). Nothing happens when out is null.
    void Update(bMatrix4x4* out);
};

// Per-joint body scaling set by the drawable: bScale 0 none, 1 this joint's
// output only, any other value the joint and its descendants.
struct tJointScale {
    bVector3 vScale;
    int bScale;
};
// Null, or one entry per node of the tree being updated.
extern tJointScale* pHackJointScale;

namespace vus {
// Push depth of the tree walk; five save slots (depths 0-4).
extern int StackDepth;
}

// Row-vector matrix operations of the skeleton code: out = a x b (out may
// be a or b), and rotations by a 16-bit angle about Z and X.
void bMultMatrices(bMatrix4x4* out, const bMatrix4x4* a, const bMatrix4x4* b);
void bBuildMatrixRotZ(bMatrix4x4* m, unsigned short angle);
void bBuildMatrixRotX(bMatrix4x4* m, unsigned short angle);
void bIdentityMatrix(bMatrix4x4* m);

// The tree record as stored (the first 72 bytes of the tree chunk's first
// sub-chunk). Its address fields are the console's and mean nothing here.
struct DadiTreeESRecord {
    uint32_t Next, Prev;
    uint8_t isAlloc;
    uint8_t pad[3];
    uint32_t ID;
    uint32_t name;
    uint32_t vtable;
    uint32_t NumNodes;
    uint32_t pAnaimatedVertList;
    uint32_t NumVertList;
    uint32_t pVertList;
    uint32_t pVertListTRANSF;
    uint32_t NumVertListFix;
    uint32_t pVertListFix;
    uint32_t NumBlendVertices;
    uint32_t pVertListBlend;
    uint32_t pNodeListMemoryImage;
    uint32_t pLocalMapMemoryImage;
    uint32_t pGeometry;
};
static_assert(sizeof(DadiTreeESRecord) == 72, "the stored tree record is 72 bytes");

// A node as stored (200 bytes). The translation is in millimetres and the
// rotation is stored i, j, k, r (the real part last).
struct cTreeNodeESRecord {
    uint32_t ID;
    uint32_t FLAGS;
    float TRANS[3];
    float TRANSW;
    float ROTQ_ijkr[4];
    uint32_t NodeNumGeo;
    int32_t NodeActiveGeo;
    uint32_t pNodeGeoList;
    uint32_t IniCallBack;
    uint32_t FinCallBack;
    float MatrixNodeES[16];
    float PreScaleNodeES[16];
    uint32_t SaveJointMatrix;
    uint32_t NumVertIndexList;
    uint32_t pVertIndexList;
};
static_assert(sizeof(cTreeNodeESRecord) == 200, "a stored tree node is 200 bytes");
