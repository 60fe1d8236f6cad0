// The list box whose contents the game supplies at run time. Only the
// visible cells and a buffer around them are kept, as a ring; scrolling
// fetches the newly exposed lines through a set-cell callback, which writes
// cells in data coordinates.
#pragma once

#include "Global/src/FEng/FEListBox.h"

// Holds the state of a list that shows part of a data grid through a ring of cells, and the calls
// that shape, fill and scroll it. Data coordinates name cells of the grid and buffer coordinates
// name cells of the ring; GetRealColumn and GetRealRow lead from the first to the second.
// Initialize gives the shape, the totals give the grid's size, and Update has to run for requested
// refills to happen.
class FEGameInterface;
class FECodeListBox;

using FECodeListSelectionCallback = void (*)(FECodeListBox* list);
using FECodeListSetCellCallback = void (*)(void* data, FECodeListBox* list, unsigned int column, unsigned int row);

// mulFlags bits.
enum {
    // Tells Initialize that there are old arrays whose contents should be carried over.
    FE_CLB_ARRAYS_MADE = 1,
    FE_CLB_NOT_EMPTY = 2,
    // Set only while ScrollSelection is at work; positions are not recalculated during that time.
    FE_CLB_SCROLL_PENDING = 4,
    // Clear means backward, and the bit counts only together with the matching moved bit.
    FE_CLB_COLUMN_FORWARD = 8,
    FE_CLB_ROW_FORWARD = 16,
    FE_CLB_COLUMN_MOVED = 32,
    FE_CLB_ROW_MOVED = 64,
    FE_CLB_NO_AUTO_WRAP = 128,
    FE_CLB_SELECTIONLESS = 256,
    FE_CLB_SCROLL_FROM_CENTER = 512,
    FE_CLB_NO_HIGHLIGHT = 1024,
};

class FECodeListBox : public FEObject {
public:
    FEGameInterface* mpobRenderer;
    unsigned int mulNumVisibleColumns;
    unsigned int mulNumVisibleRows;
    unsigned int mulBufferCol;
    unsigned int mulBufferRow;
    // Visible columns plus both buffers; also the distance between two rows in mpstCells.
    unsigned int mulNumColumns;
    unsigned int mulNumRows;
    unsigned int mulFlags;
    unsigned int mulNumTotalColumns;
    unsigned int mulNumTotalRows;
    // Data column shown first, while mulCurrentColumn is the ring column that holds it.
    unsigned int mulCurrentVirtualColumn;
    unsigned int mulCurrentVirtualRow;
    unsigned int mulCurrentColumn;
    unsigned int mulCurrentRow;
    unsigned int mulTargetColumn;
    unsigned int mulTargetRow;
    FEPoint mstViewDimensions;
    FEPoint mstSelectionSpeed;
    FEPoint mstCurrentLocation;
    FEPoint mstTargetLocation;
    FEPoint mstTargetDirection;
    FEListBoxCell* mpstCells;
    FEListEntryData* mpstColumns;
    FEListEntryData* mpstRows;
    unsigned int mulNumStrings;
    unsigned int mulStringSize;
    // Number of buffers handed out; the entries of mppsStringData from here on are free.
    unsigned int mulCurrentString;
    short** mppsStringData;
    short* mpsStrings;
    float mfCurrentAlpha;
    float mfAlphaDelta;
    FEColor mstSelectionColor;
    FECodeListSelectionCallback mpSelectionCallback;
    FECodeListSetCellCallback mpSetCellCallback;
    // Passed to the set-cell callback as its first argument and never freed here.
    void* mpvCallbackData;
    // Requests a full fetch on the next Update.
    unsigned char mbFillCells;

    // Copied into each list by the default constructor, so a change affects only lists made that
    // way afterwards.
    static FECodeListSelectionCallback mpDefaultCallback;

    FECodeListBox();
    FECodeListBox(const FECodeListBox& src);
    ~FECodeListBox() override;
    FEObject* Clone() override;
    void CopyProperties(const FECodeListBox& src);

    void Initialize(unsigned int visibleColumns, unsigned int visibleRows, unsigned int bufferColumns,
                    unsigned int bufferRows);
    void AllocateStrings(unsigned int count, unsigned int size);
    void SetTotalNumColumns(unsigned int n);
    void SetTotalNumRows(unsigned int n);
    void SetCurrent(unsigned int column, unsigned int row);
    void SetCurrentRow(unsigned int row);
    void Reset() { SetCurrent(0, 0); }

    void ScrollSelection(int columns, int rows);
    void ScrollSelectionless(int columns, int rows);
    void FillAllCells();

    int GetRealColumn(int dataColumn) const;
    int GetRealRow(int dataRow) const;

    void SetCellString(unsigned int column, unsigned int row, const short* text);
    void SetCellType(unsigned int column, unsigned int row, unsigned int type);
    void SetColumnTypeResource(unsigned int bufferColumn, unsigned int type, uintptr_t handle, uintptr_t userParam,
                               unsigned int resourceIndex);
    void SetAllTypeResource(unsigned int type, uintptr_t handle, uintptr_t userParam, unsigned int resourceIndex);
    // Returns true only for a buffered cell that is at least partly in view.
    bool GetCellInfo(unsigned int column, unsigned int row, FERect& rect, FERect& clip, FEListBoxCell& cell,
                     unsigned int& justification) const;

    void RecalculateCummulative()
    {
        RecalculateCummulativeH();
        RecalculateCummulativeV();
    }
    void RecalculateCummulativeH();
    void RecalculateCummulativeV();
    unsigned int CalculateCurrentFromTarget(unsigned int target, unsigned int total, unsigned int visible) const;

    void SetAutoWrap(bool wrap);
    void ScrollFromCenter(bool center);
    void SelectionlessScroll(bool selectionless);

    void Update(float ticks);
    static void DefaultSelectCallback(FECodeListBox* list);
};
