// A static bounding-volume hierarchy of axis-aligned boxes over a fixed set of
// quadrilaterals. The nets build one each over their netting; the puck and
// prop tests walk it to find the quads near a moving body, and a leaf's tag
// tells the net which cell was hit.
#pragma once

#include "bWare/inc/bVector.h"

struct tAABB {
    bVector4 v4Pos;  // centre
    bVector4 v4Dim;  // half-extents
};

struct tAABBQuad {
    bVector4 v[4];
    unsigned uTag;
};

struct tAABBTreeElement {
    tAABB aabb;
    int nLeftChild;   // -1 for none
    int nRightChild;  // -1 for none
    unsigned uTag;    // the single quad's tag; only leaves of one quad carry one
};

class tAABBTree {
public:
    // A flat set of quads still gets a box with some thickness so that swept
    // tests against it never divide by a zero extent.
    static constexpr float MIN_HALF_EXTENT = 0.001f;

    tAABBTree(unsigned nQuads, unsigned nElements);
    virtual ~tAABBTree();
    tAABBTree(const tAABBTree&) = delete;
    tAABBTree& operator=(const tAABBTree&) = delete;

    // A triangle is passed as a quad with a repeated corner. Quads beyond the
    // capacity given at construction are dropped.
    void AddQuad(const bVector3& a, const bVector3& b, const bVector3& c, const bVector3& d, unsigned tag);
    // Builds the hierarchy over the quads added so far, rooted at element 0.
    void Build();
    // The owner frees the quad list once the tree is built; the tree keeps
    // only its elements.
    void FreeQuadList();

    tAABBTreeElement* pTree;
    tAABBQuad* pQuadList;
    unsigned uCurrIndex;  // the last element handed out
    unsigned uNumQuads;   // capacity of the quad list
    unsigned uCurrQuad;   // quads added
    unsigned uMaxElements;

    static void ComputeAABB(tAABB& box, tAABBQuad* const* quads, unsigned n);

private:
    void BuildAABB(unsigned element, tAABBQuad* const* quads, unsigned n);
    // Splits quads into left and right about the element's centre along the
    // first separating axis, largest extent first; false when no axis splits.
    static bool SplitVerticies(const tAABB& box, tAABBQuad* const* quads, unsigned n, tAABBQuad** left,
                               unsigned& nLeft, tAABBQuad** right, unsigned& nRight);
    unsigned NextElement();
};
