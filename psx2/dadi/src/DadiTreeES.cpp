/*
 * Provides matrix helpers and computes one matrix for each node of a skeleton stored as a flat
 * list. Update walks that list once, carrying a running matrix; push and pop flags on the nodes
 * stand in for recursion. It starts from the top of the matrix system's stack, so the parent
 * placement must be there before the call.
 */
#include "psx2/dadi/inc/DadiTreeES.h"

#include "bWare/inc/bMath.h"
#include "bWare/inc/bMemory.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"

// When set, it is indexed by node number and so needs an entry for every node of the tree being
// updated.
tJointScale* pHackJointScale = nullptr;

namespace vus {
int StackDepth = 0;
}

namespace {

// The walk keeps one saved matrix per push level, as many as the vector
// unit had registers to spare.
constexpr int kSaveSlots = 5;

float* Row(bMatrix4x4* m, int r) { return &m->m11 + 4 * r; }
const float* Row(const bMatrix4x4* m, int r) { return &m->m11 + 4 * r; }

} // namespace

void bIdentityMatrix(bMatrix4x4* m)
{
    *m = bMatrix4x4{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
}

// The product is built in a local, so out may be the same matrix as a or b; Update depends on
// this. With row vectors, a is applied first.
void bMultMatrices(bMatrix4x4* out, const bMatrix4x4* a, const bMatrix4x4* b)
{
    bMatrix4x4 result;
    for (int r = 0; r < 4; ++r) {
        const float* ar = Row(a, r);
        float* o = Row(&result, r);
        for (int c = 0; c < 4; ++c) {
            const float* bc = &b->m11 + c;
            o[c] = ar[0] * bc[0] + ar[1] * bc[4] + ar[2] * bc[8] + ar[3] * bc[12];
        }
    }
    *out = result;
}

// For row vectors, a positive angle turns the x axis towards y.
void bBuildMatrixRotZ(bMatrix4x4* m, unsigned short angle)
{
    const float s = bSin(angle);
    const float c = bCos(angle);
    bIdentityMatrix(m);
    m->m11 = c;
    m->m22 = c;
    m->m12 = s;
    m->m21 = -s;
}

void bBuildMatrixRotX(bMatrix4x4* m, unsigned short angle)
{
    const float s = bSin(angle);
    const float c = bCos(angle);
    bIdentityMatrix(m);
    m->m22 = c;
    m->m33 = c;
    m->m23 = s;
    m->m32 = -s;
}

// Each list is allocated only if it is absent and its count is not zero, so a repeated call keeps
// the existing lists. The index list is not filled here.
void cTreeNodeES::Init(unsigned numVertIndices, unsigned numGeometries)
{
    if (!pVertIndexList && numVertIndices != 0) {
        pVertIndexList = static_cast<uint32_t*>(bMalloc(static_cast<int>(4 * numVertIndices), 0));
        NumVertIndexList = numVertIndices;
    }
    if (!pNodeGeoList && numGeometries != 0) {
        pNodeGeoList = static_cast<DadiGeometry**>(
            bMalloc(static_cast<int>(sizeof(DadiGeometry*) * numGeometries), 0));
        for (unsigned g = 0; g < numGeometries; ++g)
            pNodeGeoList[g] = nullptr;
        NodeNumGeo = numGeometries;
    }
}

// out must have room for NumNodes matrices.
void DadiTreeES::Update(bMatrix4x4* out)
{
    if (!out || !pNodeList)
        return;
    const int top = DadiMatrixSystem::MS_SP;
    bMatrix4x4 running;
    if (top >= 0 && top < DadiMatrixSystem::MATRIX_STACK_SIZE)
        running = DadiMatrixSystem::MS[top];
    else
        bIdentityMatrix(&running);

    bMatrix4x4 saved[kSaveSlots];
    vus::StackDepth = 0;
    for (uint32_t n = 0; n < NumNodes; ++n) {
        const cTreeNodeES& node = pNodeList[n];
        if (node.FLAGS & TREENODE_PUSH) {
            if (vus::StackDepth >= 0 && vus::StackDepth < kSaveSlots)
                saved[vus::StackDepth] = running;
            // The depth is counted even when all slots are taken, so pushes and pops still match.
            // Past five levels nothing is saved or restored.
            ++vus::StackDepth;
        }
        // The node's own matrix goes on the left, so it acts before the inherited one.
        if (node.FLAGS & TREENODE_TRANSFORM)
            bMultMatrices(&running, &node.MatrixNodeES, &running);

        const tJointScale* scale = pHackJointScale ? &pHackJointScale[n] : nullptr;
        if (scale && scale->bScale != 0) {
            bMatrix4x4 scaled = running;
            const float factor[3] = {scale->vScale.x, scale->vScale.y, scale->vScale.z};
            // Scaling rows 0 to 2 stretches the joint along its own axes. Row 3, the translation,
            // is left alone, so the joint stays in place.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    Row(&scaled, r)[c] *= factor[r];
            // Scale 1 shapes this joint alone; any other value is inherited.
            if (scale->bScale != 1)
                running = scaled;
            out[n] = scaled;
        } else {
            out[n] = running;
        }

        // Pops come after the output, so a leaf with both flags gets its own matrix while the next
        // node starts from the parent's, without any inherited scale from the leaf.
        if (node.FLAGS & TREENODE_POP) {
            --vus::StackDepth;
            if (vus::StackDepth >= 0 && vus::StackDepth < kSaveSlots)
                running = saved[vus::StackDepth];
        }
    }
}
