/*
 * Keeps a grid of screen objects with a small value in each cell, and a current cell that moves
 * through it. The constructor links each cell to its four neighbours, wrapping at the edges;
 * SwitchNode follows those links, and the other methods reach cells through Node, which does the
 * bounds check for them.
 */
#include "Global/src/fe/objects/FEObjectArray.h"

cFEObjectArray::cFEObjectArray(int rows, int columns)
{
    // A grid without cells allocates nothing, so there is no current cell to move.
    if (rows <= 0 || columns <= 0)
        return;
    mNumRows = rows;
    mNumColumns = columns;
    mNodeList = new tFEObjectArrayNode[static_cast<unsigned>(rows * columns)];
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            tFEObjectArrayNode* n = Node(r, c);
            // Adding columns before taking 1 keeps the remainder from going negative: in 4
            // columns, column 0 links left to (0 + 4 - 1) % 4 = 3.
            n->mLeft = Node(r, (c + columns - 1) % columns);
            n->mRight = Node(r, (c + 1) % columns);
            n->mUp = Node((r + rows - 1) % rows, c);
            n->mDown = Node((r + 1) % rows, c);
        }
    }
    mCurrentNode = mNodeList;
}

cFEObjectArray::~cFEObjectArray()
{
    delete[] mNodeList;
}

tFEObjectArrayNode* cFEObjectArray::Node(int row, int column) const
{
    if (mNodeList == nullptr || row < 0 || row >= mNumRows || column < 0 || column >= mNumColumns)
        return nullptr;
    // Cells lie row after row: with 4 columns, row 2, column 1 is cell 9.
    return &mNodeList[row * mNumColumns + column];
}

bool cFEObjectArray::InitData(int row, int column, short data, FEObject* object)
{
    tFEObjectArrayNode* n = Node(row, column);
    if (n == nullptr)
        return false;
    n->mData.mShort = data;
    n->mObject = object;
    return true;
}

bool cFEObjectArray::InitData(int row, int column, char data, FEObject* object)
{
    tFEObjectArrayNode* n = Node(row, column);
    if (n == nullptr)
        return false;
    // Clears the short first, so no earlier value remains beside the new char.
    n->mData.mShort = 0;
    n->mData.mChar = data;
    n->mObject = object;
    return true;
}

bool cFEObjectArray::ChangeData(int row, int column, char data)
{
    tFEObjectArrayNode* n = Node(row, column);
    if (n == nullptr)
        return false;
    n->mData.mChar = data;
    return true;
}

bool cFEObjectArray::GetData(int row, int column, char& data) const
{
    tFEObjectArrayNode* n = Node(row, column);
    if (n == nullptr)
        return false;
    data = n->mData.mChar;
    return true;
}

FEObject* cFEObjectArray::GetObject(int row, int column) const
{
    tFEObjectArrayNode* n = Node(row, column);
    // Null means either a position off the grid or a cell without an object.
    return n != nullptr ? n->mObject : nullptr;
}

bool cFEObjectArray::Set(int row, int column)
{
    tFEObjectArrayNode* n = Node(row, column);
    if (n == nullptr)
        return false;
    mCurrentNode = n;
    return true;
}

int cFEObjectArray::GetCurrentRow() const
{
    // The pointer difference is the cell number: 9 / 4 gives row 2, and 9 % 4 column 1.
    return mCurrentNode != nullptr ? static_cast<int>(mCurrentNode - mNodeList) / mNumColumns : 0;
}

int cFEObjectArray::GetCurrentColumn() const
{
    return mCurrentNode != nullptr ? static_cast<int>(mCurrentNode - mNodeList) % mNumColumns : 0;
}

namespace {

// One step to a neighbour, carried on while the cell entered holds the
// object of the cell it was entered from. The walk is bounded by the line's
// length, so a line that is one object all round cannot loop.
tFEObjectArrayNode* Step(tFEObjectArrayNode* from, tFEObjectArrayNode* tFEObjectArrayNode::*link, int cells)
{
    tFEObjectArrayNode* n = from->*link;
    // With objects A A B, a step right from the first A passes the second and stops on B.
    // Neighbouring cells with null objects count as the same object too.
    for (int guard = 1; guard < cells && n->mObject == from->mObject; ++guard) {
        from = n;
        n = n->*link;
    }
    return n;
}

}  // namespace

void cFEObjectArray::SwitchNode(int rows, int columns)
{
    if (mCurrentNode == nullptr)
        return;
    // Rows go first, so the column steps start from the row reached; -2 means two steps up.
    for (int i = 0; i < (rows < 0 ? -rows : rows); ++i)
        mCurrentNode = Step(mCurrentNode, rows < 0 ? &tFEObjectArrayNode::mUp : &tFEObjectArrayNode::mDown, mNumRows);
    for (int i = 0; i < (columns < 0 ? -columns : columns); ++i)
        mCurrentNode = Step(mCurrentNode, columns < 0 ? &tFEObjectArrayNode::mLeft : &tFEObjectArrayNode::mRight,
                            mNumColumns);
}
