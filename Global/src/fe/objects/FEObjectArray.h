// A grid of cells over package objects that a cursor moves across by rows
// and columns, wrapping at every edge. An object spanning several cells is
// crossed in one step. Each cell carries a small value (a number or a
// character) that the owner reads back for the cell under the cursor.
#pragma once

class FEObject;

struct tFEObjectArrayNode {
    FEObject* mObject = nullptr;
    union {
        short mShort;
        char mChar;
    } mData = {0};
    tFEObjectArrayNode* mUp = nullptr;
    tFEObjectArrayNode* mDown = nullptr;
    tFEObjectArrayNode* mLeft = nullptr;
    tFEObjectArrayNode* mRight = nullptr;
};

class cFEObjectArray {
public:
    // The nodes linked as a torus; the cursor on row 0, column 0. A grid
    // without rows or columns holds no cell and ignores every call.
    cFEObjectArray(int rows, int columns);
    virtual ~cFEObjectArray();
    cFEObjectArray(const cFEObjectArray&) = delete;
    cFEObjectArray& operator=(const cFEObjectArray&) = delete;

    // A row or column outside the grid is refused (false, nothing changed).
    bool InitData(int row, int column, short data, FEObject* object);
    bool InitData(int row, int column, char data, FEObject* object);
    bool ChangeData(int row, int column, char data);
    bool GetData(int row, int column, char& data) const;
    FEObject* GetObject(int row, int column) const;
    bool Set(int row, int column);

    // |rows| vertical steps (up for negative), then |columns| horizontal ones
    // (left for negative), each crossing a multi-cell object whole.
    virtual void SwitchNode(int rows, int columns);

    FEObject* GetCurrentObject() const { return mCurrentNode ? mCurrentNode->mObject : nullptr; }
    short GetCurrentShort() const { return mCurrentNode ? mCurrentNode->mData.mShort : 0; }
    char GetCurrentChar() const { return mCurrentNode ? mCurrentNode->mData.mChar : 0; }
    // Row and column of the cursor.
    int GetCurrentRow() const;
    int GetCurrentColumn() const;

    int mNumRows = 0;
    int mNumColumns = 0;
    tFEObjectArrayNode* mCurrentNode = nullptr;
    tFEObjectArrayNode* mNodeList = nullptr;

protected:
    tFEObjectArrayNode* Node(int row, int column) const;
};
