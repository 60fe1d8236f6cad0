/*
 * Builds a binary tree of boxes over quads collected beforehand. AddQuad fills a fixed list, Build
 * turns it into elements, and after that the list can be freed. Build works on an array of
 * pointers, so the quads stay in place while each level divides the pointers about its box centre
 * and recurses. Elements come from one block allocated by the constructor and refer to each other
 * by index, with the root at 0.
 */
#include "Global/src/physics/AABBTree.h"

#include "bWare/inc/bMemory.h"
#include "host/ee/ee.h"

namespace {

float Component(const bVector4& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// Centre of a quad's own box: half the sum of its per-axis extremes.
bVector4 QuadBoxCentre(const tAABBQuad& q)
{
    // The box centre, unlike an average of the corners, is not pulled towards a repeated corner. A
    // triangle with x values 0, 3, 0, 0 gives 1.5, where the average would be 0.75.
    float lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = hi[a] = Component(q.v[0], a);
        for (int k = 1; k < 4; ++k) {
            float c = Component(q.v[k], a);
            if (c < lo[a])
                lo[a] = c;
            if (c > hi[a])
                hi[a] = c;
        }
    }
    return bVector4(0.5f * (lo[0] + hi[0]), 0.5f * (lo[1] + hi[1]), 0.5f * (lo[2] + hi[2]), 1.0f);
}

}  // namespace

tAABBTree::tAABBTree(unsigned nQuads, unsigned nElements)
    : pTree(nullptr), pQuadList(nullptr), uCurrIndex(0), uNumQuads(nQuads), uCurrQuad(0), uMaxElements(nElements)
{
    // A count of zero leaves its block null. AddQuad and Build both test for that and do nothing.
    if (nQuads)
        pQuadList = static_cast<tAABBQuad*>(bMalloc(static_cast<int>(nQuads * sizeof(tAABBQuad)), 0));
    if (nElements) {
        // Zeroed so that an unsplittable leaf, which gets no tag, reads the
        // same on every run.
        const int bytes = static_cast<int>(nElements * sizeof(tAABBTreeElement));
        pTree = static_cast<tAABBTreeElement*>(bMalloc(bytes, 0));
        bMemSet(pTree, 0, bytes);
    }
}

tAABBTree::~tAABBTree()
{
    FreeQuadList();
    if (pTree)
        bFree(pTree);
    pTree = nullptr;
}

void tAABBTree::FreeQuadList()
{
    if (pQuadList)
        bFree(pQuadList);
    pQuadList = nullptr;
}

void tAABBTree::AddQuad(const bVector3& a, const bVector3& b, const bVector3& c, const bVector3& d, unsigned tag)
{
    if (!pQuadList || uCurrQuad >= uNumQuads)
        return;
    tAABBQuad& q = pQuadList[uCurrQuad++];
    q.v[0] = bVector4(a.x, a.y, a.z, 1.0f);
    q.v[1] = bVector4(b.x, b.y, b.z, 1.0f);
    q.v[2] = bVector4(c.x, c.y, c.z, 1.0f);
    q.v[3] = bVector4(d.x, d.y, d.z, 1.0f);
    q.uTag = tag;
}

void tAABBTree::ComputeAABB(tAABB& box, tAABBQuad* const* quads, unsigned n)
{
    float lo[3] = {0.0f, 0.0f, 0.0f}, hi[3] = {0.0f, 0.0f, 0.0f};
    for (unsigned i = 0; i < n; ++i) {
        for (int k = 0; k < 4; ++k) {
            for (int a = 0; a < 3; ++a) {
                float c = Component(quads[i]->v[k], a);
                // The very first corner seeds both extremes, so the zeros they start with count
                // only when n is 0.
                if ((i == 0 && k == 0) || c < lo[a])
                    lo[a] = c;
                if ((i == 0 && k == 0) || c > hi[a])
                    hi[a] = c;
            }
        }
    }
    float half[3];
    for (int a = 0; a < 3; ++a) {
        // A flat wall whose corners all have x = 5 gets a half-extent of 0.001 and so spans 4.999
        // to 5.001.
        half[a] = 0.5f * (hi[a] - lo[a]);
        if (half[a] < MIN_HALF_EXTENT)
            half[a] = MIN_HALF_EXTENT;
    }
    box.v4Pos = bVector4(0.5f * (lo[0] + hi[0]), 0.5f * (lo[1] + hi[1]), 0.5f * (lo[2] + hi[2]), 1.0f);
    box.v4Dim = bVector4(half[0], half[1], half[2], 0.0f);
}

void tAABBTree::Build()
{
    // Element 0 is the root and is not handed out by NextElement, whose first answer is therefore
    // 1.
    uCurrIndex = 0;
    if (!pTree || !pQuadList || uCurrQuad == 0 || uMaxElements == 0)
        return;
    tAABBQuad** all = static_cast<tAABBQuad**>(bMalloc(static_cast<int>(uCurrQuad * sizeof(tAABBQuad*)), 0));
    for (unsigned i = 0; i < uCurrQuad; ++i)
        all[i] = &pQuadList[i];
    BuildAABB(0, all, uCurrQuad);
    bFree(all);
}

unsigned tAABBTree::NextElement()
{
    // The owner sizes the element array for its quads; running past it would
    // write outside the block, so it stops the program instead.
    if (uCurrIndex + 1 >= uMaxElements)
        eeFatal("tAABBTree: element array too small for the quads added");
    return ++uCurrIndex;
}

bool tAABBTree::SplitVerticies(const tAABB& box, tAABBQuad* const* quads, unsigned n, tAABBQuad** left,
                               unsigned& nLeft, tAABBQuad** right, unsigned& nRight)
{
    // Largest half-extent first; equal extents keep x, y, z order.
    int order[3] = {0, 1, 2};
    // Insertion sort on the half-extents. The strict comparison keeps ties in place: (2, 5, 2)
    // gives y, x, z.
    for (int i = 1; i < 3; ++i) {
        for (int j = i; j > 0 && Component(box.v4Dim, order[j]) > Component(box.v4Dim, order[j - 1]); --j) {
            int t = order[j];
            order[j] = order[j - 1];
            order[j - 1] = t;
        }
    }
    for (int k = 0; k < 3; ++k) {
        int axis = order[k];
        float centre = Component(box.v4Pos, axis);
        nLeft = nRight = 0;
        for (unsigned i = 0; i < n; ++i) {
            // A quad centred exactly on the plane goes right. Quads spanning 0..2, 1..3 and 8..10
            // have a box centre of 5, so the first two go left and the third right.
            if (Component(QuadBoxCentre(*quads[i]), axis) - centre < 0.0f)
                left[nLeft++] = quads[i];
            else
                right[nRight++] = quads[i];
        }
        if (nLeft != 0 && nRight != 0)
            return true;
    }
    nLeft = nRight = 0;
    return false;
}

void tAABBTree::BuildAABB(unsigned element, tAABBQuad* const* quads, unsigned n)
{
    // The block is never reallocated, so this reference stays valid through the recursion below. n
    // must be at least 1, because a leaf reads quads[0]; Build and the split both ensure that.
    tAABBTreeElement& e = pTree[element];
    ComputeAABB(e.aabb, quads, n);
    e.nLeftChild = -1;
    e.nRightChild = -1;
    if (n < 2) {
        e.uTag = quads[0]->uTag;
        return;
    }
    // One side can receive all n quads while an axis is being tried, so each array has room for
    // the full set.
    const int bytes = static_cast<int>(n * sizeof(tAABBQuad*));
    tAABBQuad** left = static_cast<tAABBQuad**>(bMalloc(bytes, 0));
    tAABBQuad** right = static_cast<tAABBQuad**>(bMalloc(bytes, 0));
    unsigned nLeft = 0, nRight = 0;
    // When no axis splits, the element stays a leaf over several quads, with both children at -1.
    if (SplitVerticies(e.aabb, quads, n, left, nLeft, right, nRight)) {
        // Indices are handed out depth first, left before right.
        if (nLeft) {
            // A left child directly follows its parent. Four quads split evenly give root 0, left
            // 1 with leaves 2 and 3, and right 4 with leaves 5 and 6.
            unsigned child = NextElement();
            pTree[element].nLeftChild = static_cast<int>(child);
            BuildAABB(child, left, nLeft);
        }
        if (nRight) {
            unsigned child = NextElement();
            pTree[element].nRightChild = static_cast<int>(child);
            BuildAABB(child, right, nRight);
        }
    }
    // The children read these arrays while they build, so they are freed only after both calls
    // return.
    bFree(left);
    bFree(right);
}
