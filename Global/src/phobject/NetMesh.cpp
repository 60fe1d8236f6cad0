/*
 * Builds a goal's netting panels as cloth and steps them while they still move. Either set-up call
 * takes the net's outline points to world space, fills the vertices, puts a particle at each one
 * off the frame, strings the springs at their rest length and gives the net's tree, when there is
 * one, its collision quads. Ripple then checks particle speeds, integrates one step and, on a side
 * panel, copies the positions back to the vertices, from which collision normals are worked out.
 * Set-up must come first, since the other methods read the vertices and panel shape it leaves.
 */
#include "Global/src/phobject/NetMesh.h"

#include <cmath>

#include "Global/src/phobject/PhysicsNet.h"
#include "bWare/inc/bMemory.h"

namespace {

constexpr int kSideRows = 6;
constexpr int kSideColumns = 17;
// The frame holds the outer ring of the 6 by 17 grid, so 4 rows of 15 particles are free to move.
constexpr int kSideParticles = 60;
constexpr int kTopRowsForRipple = 5;
// With these sizes Ripple tests (5 - 2) * (10 - 2) = 24 of the roof's 34 particles; they do not
// describe how the roof's vertices are laid out.
constexpr int kTopColumnsForRipple = 10;
constexpr int kTopVerticies = 49;
constexpr int kTopParticles = 34;
constexpr int kClothBlocks = 161;
// The side panel's exact count: 4 * 14 along the rows, 3 * 15 between rows and 38 to the frame
// make 139. The roof passes the same figure but adds 38 springs.
constexpr int kClothSprings = 139;
// Slower than 0.01 m/s everywhere, the netting has settled.
constexpr float kRestingSpeedSquared = 0.0001f;
constexpr float kLargestRippleStep = 1.0f / 60.0f;

bVector3 ToVector3(const bVector4& v)
{
    return bVector3(v.x, v.y, v.z);
}

float Distance(const bVector3& a, const bVector3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Top outline points that hold the ends of rows 1-4 of the roof.
constexpr int kTopRowLeftPoint[4] = {3, 2, 1, 0};
constexpr int kTopRowRightPoint[4] = {13, 14, 15, 16};
constexpr int kTopRowFirstVertex[5] = {0, 7, 16, 27, 38};
constexpr int kTopRowLength[5] = {7, 9, 11, 11, 11};
constexpr int kTopRowFirstParticle[4] = {0, 7, 16, 25};
constexpr int kTopRowZeroPoints[7] = {4, 5, 6, 8, 10, 11, 12};
// Indices into the roof's 49 vertices. A repeated last index makes a triangle, and {7, 15, 47, 39}
// spans the middle in one piece, from row 1 to row 4.
constexpr int kTopQuads[15][4] = {
    {0, 8, 7, 7},    {0, 1, 9, 8},     {1, 2, 10, 9},    {2, 3, 11, 10},   {3, 4, 12, 11},
    {4, 5, 13, 12},  {5, 6, 14, 13},   {6, 15, 14, 14},  {7, 15, 47, 39},  {7, 17, 16, 16},
    {16, 17, 28, 27}, {27, 28, 39, 38}, {15, 26, 25, 25}, {25, 26, 37, 36}, {36, 37, 48, 47},
};

}  // namespace

tNetMesh::tNetMesh(tDrawableNet* net) : pMyNet(net) {}

tNetMesh::~tNetMesh()
{
    bFree(v3MeshVerticies);
}

void tNetMesh::InitAsSideMesh()
{
    bIsTopMesh = 0;
    nNumMeshRows = kSideRows;
    nNumMeshColumns = kSideColumns;
    Init(kSideParticles, kClothBlocks, kClothSprings);
    bFree(v3MeshVerticies);
    nNumVerticies = kSideRows * kSideColumns;
    v3MeshVerticies = static_cast<bVector3*>(bMalloc(nNumVerticies * static_cast<int>(sizeof(bVector3)), 0x10));

    const bMatrix4x4& W = pMyNet->WorldMatrix;
    for (int r = 0; r < kSideRows; ++r) {
        for (int c = 0; c < kSideColumns; ++c) {
            const bVector4& top = v4VertexTop[c];
            const bVector4& bottom = v4VertexBottom[c];
            const float f = static_cast<float>(r) / 5.0f;
            bVector4 local(top.x + (bottom.x - top.x) * f, top.y + (bottom.y - top.y) * f,
                           top.z + (bottom.z - top.z) * f, 1.0f);
            // The outer rows take the frame points themselves, so rounding in the blend cannot
            // part the netting from the frame.
            if (r == 0)
                local = top;
            else if (r == kSideRows - 1)
                local = bottom;
            Vertex(r, c) = ToVector3(TransformPoint(local, W));
        }
    }

    constexpr int inner = kSideColumns - 2;
    // Numbers the free vertices row by row without the border: row 2, column 3 is particle 15 + 2
    // = 17. UpdateMeshVertices repeats this formula, so the two must change together.
    auto particle = [](int r, int c) { return static_cast<unsigned>((r - 1) * inner + (c - 1)); };
    for (int r = 1; r < kSideRows - 1; ++r) {
        for (int c = 1; c < kSideColumns - 1; ++c) {
            const bVector3& v = Vertex(r, c);
            X[particle(r, c)] = bVector4(v.x, v.y, v.z, 0.0f);
        }
    }
    for (int r = 1; r < kSideRows - 1; ++r) {
        for (int c = 1; c < kSideColumns - 1; ++c) {
            const bVector3& v = Vertex(r, c);
            // Linking only to the right and downwards adds each spring between two particles once.
            if (c + 1 < kSideColumns - 1)
                AddClothElement(particle(r, c), particle(r, c + 1), Distance(v, Vertex(r, c + 1)), SPRING_KS,
                                SPRING_KD);
            if (r + 1 < kSideRows - 1)
                AddClothElement(particle(r, c), particle(r + 1, c), Distance(v, Vertex(r + 1, c)), SPRING_KS,
                                SPRING_KD);
        }
    }
    // Border particles hang from the frame next to them.
    const int frameNeighbours[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (int r = 1; r < kSideRows - 1; ++r) {
        for (int c = 1; c < kSideColumns - 1; ++c) {
            for (const auto& d : frameNeighbours) {
                const int fr = r + d[0], fc = c + d[1];
                // Neighbours off the frame already have a spring from the loop above. A corner
                // particle such as (1, 1) passes twice and hangs from both (0, 1) and (1, 0).
                if (fr != 0 && fr != kSideRows - 1 && fc != 0 && fc != kSideColumns - 1)
                    continue;
                bVector3 anchor = Vertex(fr, fc);
                AddClothElement(particle(r, c), anchor, Distance(Vertex(r, c), anchor), SPRING_KS, SPRING_KD);
            }
        }
    }

    tAABBTree* tree = pMyNet->pAABBTree;
    if (!tree)
        return;
    // The tag packs the cell as row * 16 + column, 0 to 79, and BuildBoundingBoxCollisionNormal
    // unpacks it with the column count less one. Row 2, column 3 gives 35, and 35 / 16 and 35 % 16
    // give 2 and 3 again.
    for (int r = 0; r < kSideRows - 1; ++r)
        for (int c = 0; c < kSideColumns - 1; ++c)
            tree->AddQuad(Vertex(r, c), Vertex(r, c + 1), Vertex(r + 1, c + 1), Vertex(r + 1, c),
                          static_cast<unsigned>(r * 16 + c));
}

void tNetMesh::InitAsTopMesh()
{
    bIsTopMesh = 1;
    nNumMeshRows = kTopRowsForRipple;
    nNumMeshColumns = kTopColumnsForRipple;
    Init(kTopParticles, kClothBlocks, kClothSprings);
    bFree(v3MeshVerticies);
    nNumVerticies = kTopVerticies;
    v3MeshVerticies = static_cast<bVector3*>(bMalloc(nNumVerticies * static_cast<int>(sizeof(bVector3)), 0x10));

    const bMatrix4x4& W = pMyNet->WorldMatrix;
    // Row 0 lies wholly on the frame, so it gets neither particles nor springs.
    for (int i = 0; i < kTopRowLength[0]; ++i)
        v3MeshVerticies[i] = ToVector3(TransformPoint(v4VertexTop[kTopRowZeroPoints[i]], W));
    for (int row = 1; row < 5; ++row) {
        const int first = kTopRowFirstVertex[row];
        const int n = kTopRowLength[row];
        const bVector3 left = ToVector3(TransformPoint(v4VertexTop[kTopRowLeftPoint[row - 1]], W));
        const bVector3 right = ToVector3(TransformPoint(v4VertexTop[kTopRowRightPoint[row - 1]], W));
        v3MeshVerticies[first] = left;
        v3MeshVerticies[first + n - 1] = right;
        for (int k = 1; k < n - 1; ++k) {
            const float f = static_cast<float>(k) / static_cast<float>(n - 1);
            bVector3 v(left.x + (right.x - left.x) * f, left.y + (right.y - left.y) * f,
                       left.z + (right.z - left.z) * f);
            v3MeshVerticies[first + k] = v;
            X[static_cast<unsigned>(kTopRowFirstParticle[row - 1] + k - 1)] = bVector4(v.x, v.y, v.z, 0.0f);
        }
        // The springs measure their rest lengths from this row's vertices, so the whole row must
        // be in place first.
        AddHorizontalSprings_Top(row, first, n, kTopRowFirstParticle[row - 1]);
    }

    tAABBTree* tree = pMyNet->pAABBTree;
    if (!tree)
        return;
    for (const auto& q : kTopQuads)
        tree->AddQuad(v3MeshVerticies[q[0]], v3MeshVerticies[q[1]], v3MeshVerticies[q[2]], v3MeshVerticies[q[3]],
                      TOP_MESH_TAG);
}

// Strings one roof row from its left frame point to its right one; rows are not tied to each
// other. Vertex firstVertex + k belongs to particle firstParticle + k - 1. Row 1, with 9 vertices,
// has particles 0 to 6 and gets 1 + 6 + 1 = 8 springs.
void tNetMesh::AddHorizontalSprings_Top(int, int firstVertex, int numVerticies, int firstParticle)
{
    const int last = firstVertex + numVerticies - 1;
    const unsigned p0 = static_cast<unsigned>(firstParticle);
    const unsigned pn = static_cast<unsigned>(firstParticle + numVerticies - 3);
    bVector3 leftAnchor = v3MeshVerticies[firstVertex];
    AddClothElement(p0, leftAnchor, Distance(v3MeshVerticies[firstVertex + 1], leftAnchor), SPRING_KS, SPRING_KD);
    for (int k = 1; k < numVerticies - 2; ++k) {
        const unsigned a = static_cast<unsigned>(firstParticle + k - 1);
        AddClothElement(a, a + 1, Distance(v3MeshVerticies[firstVertex + k], v3MeshVerticies[firstVertex + k + 1]),
                        SPRING_KS, SPRING_KD);
    }
    bVector3 rightAnchor = v3MeshVerticies[last];
    AddClothElement(pn, rightAnchor, Distance(v3MeshVerticies[last - 1], rightAnchor), SPRING_KS, SPRING_KD);
}

// The roof answers straight up for any tag. A side cell uses the cross product of its right and
// down edges as the vertices stand now, so the normal follows the ripples. The order of the
// outline points decides which way it faces, and a cell with no area gives a zero vector instead
// of dividing by zero.
void tNetMesh::BuildBoundingBoxCollisionNormal(bVector3& n, unsigned tag) const
{
    if (bIsTopMesh) {
        n = bVector3(0.0f, 0.0f, 1.0f);
        return;
    }
    const unsigned cols = static_cast<unsigned>(nNumMeshColumns - 1);
    const int r = static_cast<int>(tag / cols);
    const int c = static_cast<int>(tag % cols);
    const bVector3& v = v3MeshVerticies[r * nNumMeshColumns + c];
    const bVector3& right = v3MeshVerticies[r * nNumMeshColumns + c + 1];
    const bVector3& down = v3MeshVerticies[(r + 1) * nNumMeshColumns + c];
    const bVector3 a(right.x - v.x, right.y - v.y, right.z - v.z);
    const bVector3 b(down.x - v.x, down.y - v.y, down.z - v.z);
    bVector3 cross(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    const float len = std::sqrt(cross.x * cross.x + cross.y * cross.y + cross.z * cross.z);
    n = len > 0.0f ? bVector3(cross.x / len, cross.y / len, cross.z / len) : cross;
}

void tNetMesh::UpdateMeshVertices()
{
    // Roof rows differ in length, so the rectangular indexing below does not fit them; their
    // vertices stay where InitAsTopMesh put them.
    if (bIsTopMesh)
        return;
    const int inner = nNumMeshColumns - 2;
    for (int r = 1; r < nNumMeshRows - 1; ++r)
        for (int c = 1; c < nNumMeshColumns - 1; ++c) {
            const bVector4& p = X[static_cast<unsigned>((r - 1) * inner + (c - 1))];
            Vertex(r, c) = bVector3(p.x, p.y, p.z);
        }
}

// Compares squared speeds, so no root is needed. Once every tested particle is slow enough the
// cloth is left as it stands, without a step, until something gives one of them speed again.
bool tNetMesh::Ripple(float dt)
{
    const int tested = (nNumMeshRows - 2) * (nNumMeshColumns - 2);
    float largest = 0.0f;
    for (int i = 0; i < tested && static_cast<unsigned>(i) < V.uDimension; ++i) {
        const bVector4& v = V[static_cast<unsigned>(i)];
        const float v2 = v.x * v.x + v.y * v.y + v.z * v.z;
        if (v2 > largest)
            largest = v2;
    }
    // A longer frame still gets one step and the rest of its time is dropped: at dt = 1/30 the
    // cloth advances 1/60 and moves at half speed.
    const float h = dt < kLargestRippleStep ? dt : kLargestRippleStep;
    bIsRippling = 0;
    if (!(largest > kRestingSpeedSquared))
        return false;
    bIsRippling = 1;
    Integrate(h);
    UpdateMeshVertices();
    return true;
}
