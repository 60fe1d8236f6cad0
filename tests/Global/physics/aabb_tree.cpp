// The quad hierarchy the nets are built on: boxes, splits and the depth-first
// numbering of elements.
#include <gtest/gtest.h>

#include "Global/src/physics/AABBTree.h"

namespace {

bVector3 V(float x, float y, float z)
{
    return bVector3(x, y, z);
}

// A unit square in the z = 0 plane with its lower corner at (x, y).
void AddSquare(tAABBTree& tree, float x, float y, unsigned tag)
{
    tree.AddQuad(V(x, y, 0), V(x + 1, y, 0), V(x + 1, y + 1, 0), V(x, y + 1, 0), tag);
}

bool IsLeaf(const tAABBTreeElement& e)
{
    return e.nLeftChild == -1 && e.nRightChild == -1;
}

}  // namespace

TEST(AABBTree, OneQuadIsOneLeafCarryingItsTag)
{
    tAABBTree tree(1, 1);
    tree.AddQuad(V(0, 0, 0), V(2, 0, 0), V(2, 4, 1), V(0, 4, 1), 77);
    tree.Build();
    const tAABBTreeElement& root = tree.pTree[0];
    EXPECT_TRUE(IsLeaf(root));
    EXPECT_EQ(root.uTag, 77u);
    EXPECT_EQ(tree.uCurrIndex, 0u);
    EXPECT_FLOAT_EQ(root.aabb.v4Pos.x, 1.0f);
    EXPECT_FLOAT_EQ(root.aabb.v4Pos.y, 2.0f);
    EXPECT_FLOAT_EQ(root.aabb.v4Pos.z, 0.5f);
    EXPECT_FLOAT_EQ(root.aabb.v4Dim.x, 1.0f);
    EXPECT_FLOAT_EQ(root.aabb.v4Dim.y, 2.0f);
    EXPECT_FLOAT_EQ(root.aabb.v4Dim.z, 0.5f);
}

TEST(AABBTree, FlatQuadsGetTheMinimumHalfHeight)
{
    tAABBTree tree(2, 3);
    AddSquare(tree, 0, 0, 1);
    AddSquare(tree, 3, 0, 2);
    tree.Build();
    for (unsigned i = 0; i <= tree.uCurrIndex; ++i)
        EXPECT_FLOAT_EQ(tree.pTree[i].aabb.v4Dim.z, tAABBTree::MIN_HALF_EXTENT) << "element " << i;
    EXPECT_FLOAT_EQ(tree.pTree[0].aabb.v4Dim.x, 2.0f);
}

TEST(AABBTree, QuadsWithOneCentreStayTogetherInAnUntaggedLeaf)
{
    tAABBTree tree(2, 3);
    // Same box centre, different shapes.
    tree.AddQuad(V(-1, -1, 0), V(1, -1, 0), V(1, 1, 0), V(-1, 1, 0), 5);
    tree.AddQuad(V(-2, -2, 0), V(2, -2, 0), V(2, 2, 0), V(-2, 2, 0), 6);
    tree.Build();
    EXPECT_TRUE(IsLeaf(tree.pTree[0]));
    EXPECT_EQ(tree.uCurrIndex, 0u);
    EXPECT_NE(tree.pTree[0].uTag, 5u);
    EXPECT_NE(tree.pTree[0].uTag, 6u);
    EXPECT_FLOAT_EQ(tree.pTree[0].aabb.v4Dim.x, 2.0f);
}

// Four squares in a row along x: the root splits on x (the longest side) into
// {0,1} and {2,3}, each of which splits again; elements are numbered depth
// first, left before right.
TEST(AABBTree, ElementsAreNumberedDepthFirstLeftBeforeRight)
{
    tAABBTree tree(4, 7);
    AddSquare(tree, 0, 0, 10);
    AddSquare(tree, 1, 0, 11);
    AddSquare(tree, 2, 0, 12);
    AddSquare(tree, 3, 0, 13);
    tree.Build();
    ASSERT_EQ(tree.uCurrIndex, 6u);

    struct Expect {
        int element, left, right;
        float centreX, halfX;
    };
    const Expect table[] = {
        {0, 1, 4, 2.0f, 2.0f},  {1, 2, 3, 1.0f, 1.0f},  {2, -1, -1, 0.5f, 0.5f}, {3, -1, -1, 1.5f, 0.5f},
        {4, 5, 6, 3.0f, 1.0f},  {5, -1, -1, 2.5f, 0.5f}, {6, -1, -1, 3.5f, 0.5f},
    };
    for (const Expect& e : table) {
        const tAABBTreeElement& el = tree.pTree[e.element];
        EXPECT_EQ(el.nLeftChild, e.left) << "element " << e.element;
        EXPECT_EQ(el.nRightChild, e.right) << "element " << e.element;
        EXPECT_FLOAT_EQ(el.aabb.v4Pos.x, e.centreX) << "element " << e.element;
        EXPECT_FLOAT_EQ(el.aabb.v4Dim.x, e.halfX) << "element " << e.element;
    }
    EXPECT_EQ(tree.pTree[2].uTag, 10u);
    EXPECT_EQ(tree.pTree[3].uTag, 11u);
    EXPECT_EQ(tree.pTree[5].uTag, 12u);
    EXPECT_EQ(tree.pTree[6].uTag, 13u);
}

// The longest axis is tried first; when it does not separate (every quad's
// centre on one side) the next one is.
TEST(AABBTree, SplitFallsBackToTheNextAxis)
{
    tAABBTree tree(3, 5);
    // Long thin quad spanning x from 0 to 10 at y 0..1, and two small quads
    // whose centres sit at x = 5 (the box centre) but apart in y.
    tree.AddQuad(V(0, 0, 0), V(10, 0, 0), V(10, 1, 0), V(0, 1, 0), 1);
    tree.AddQuad(V(4.5f, 2, 0), V(5.5f, 2, 0), V(5.5f, 3, 0), V(4.5f, 3, 0), 2);
    tree.AddQuad(V(4.5f, 4, 0), V(5.5f, 4, 0), V(5.5f, 5, 0), V(4.5f, 5, 0), 3);
    tree.Build();
    // Along x every centre is at 5 = the box centre: not negative, all right.
    // Along y (centre 2.5) quad 1 (0.5) goes left, 2 (2.5) and 3 (4.5) right.
    const tAABBTreeElement& root = tree.pTree[0];
    ASSERT_EQ(root.nLeftChild, 1);
    ASSERT_EQ(root.nRightChild, 2);
    EXPECT_TRUE(IsLeaf(tree.pTree[1]));
    EXPECT_EQ(tree.pTree[1].uTag, 1u);
    EXPECT_EQ(tree.pTree[2].nLeftChild, 3);
    EXPECT_EQ(tree.pTree[2].nRightChild, 4);
    EXPECT_EQ(tree.pTree[3].uTag, 2u);
    EXPECT_EQ(tree.pTree[4].uTag, 3u);
}

TEST(AABBTree, QuadsBeyondCapacityAreDroppedAndTheListCanBeFreed)
{
    tAABBTree tree(2, 3);
    AddSquare(tree, 0, 0, 1);
    AddSquare(tree, 2, 0, 2);
    AddSquare(tree, 4, 0, 3);
    EXPECT_EQ(tree.uCurrQuad, 2u);
    tree.Build();
    tree.FreeQuadList();
    EXPECT_EQ(tree.pQuadList, nullptr);
    EXPECT_EQ(tree.uCurrIndex, 2u);
    EXPECT_FLOAT_EQ(tree.pTree[0].aabb.v4Dim.x, 1.5f);
}

// The net's own sizing: 95 quads in 189 elements always fit a full binary
// split.
TEST(AABBTree, NetSizedGridFitsItsElementArray)
{
    tAABBTree tree(95, 189);
    for (unsigned i = 0; i < 95; ++i)
        AddSquare(tree, static_cast<float>(i % 19), static_cast<float>(i / 19), i);
    tree.Build();
    EXPECT_EQ(tree.uCurrIndex, 188u);
    unsigned leaves = 0, tagSum = 0;
    for (unsigned i = 0; i <= tree.uCurrIndex; ++i) {
        if (IsLeaf(tree.pTree[i])) {
            ++leaves;
            tagSum += tree.pTree[i].uTag;
        }
    }
    EXPECT_EQ(leaves, 95u);
    EXPECT_EQ(tagSum, 94u * 95u / 2u);
}

// An element array too small for the quads would be written past its end;
// the program stops with a message instead.
TEST(AABBTreeDeathTest, TooFewElementsStopTheProgram)
{
    EXPECT_DEATH(
        {
            tAABBTree tree(4, 5);
            AddSquare(tree, 0, 0, 1);
            AddSquare(tree, 1, 0, 2);
            AddSquare(tree, 2, 0, 3);
            AddSquare(tree, 3, 0, 4);
            tree.Build();
        },
        "element array too small");
}
