// The data-driven list box: a grid of cells whose contents all come from the
// package, shown through a view that scrolls smoothly to the selected cell.
// Its cell and entry records are shared with the code list box.
#pragma once

#include <cstdint>

#include "Global/src/FEng/FEObject.h"

// One column's width or one row's height, and where it starts.
struct FEListEntryData {
    float fValue;
    float fCummulativeValue;
    unsigned int ulJustification;
};
static_assert(sizeof(FEListEntryData) == 12, "an entry is three words");

struct ListBoxResource {
    uintptr_t Handle;  // native width, as FEObject::Handle
    uintptr_t UserParam;
    unsigned int ResourceIndex;
};

enum {
    FE_CELL_IMAGE = 1,
    FE_CELL_TEXT = 2,
};

struct FEListBoxCell {
    unsigned int ulColor;
    FEPoint stScale;
    ListBoxResource stResource;
    unsigned int ulType;  // FE_CELL_IMAGE, FE_CELL_TEXT, other values nothing
    unsigned int ulJustification;
    // The text and the rectangle are kept apart rather than overlaid, so a
    // cell whose type changes never takes a rectangle for a text to free.
    struct {
        short* psString;  // text cells; owned (heap) by the list box that holds the cell
        FERect rect;      // image cells: the texture area
    } u;

    FEListBoxCell();
};

// mulFlags bits.
enum {
    FE_LB_ARRAYS_MADE = 1,
    FE_LB_SCROLLING = 2,
    FE_LB_NO_WRAP = 4,
    FE_LB_COLUMNS_WRAPPED = 8,
    FE_LB_ROWS_WRAPPED = 16,
    FE_LB_COLUMN_STEP = 32,
    FE_LB_ROW_STEP = 64,
};

// The selection's pulse: alpha moves by delta a tick and turns back at 0
// and at 1.
inline void PulseSelectionAlpha(float& alpha, float& delta, float ticks)
{
    alpha += delta * ticks;
    if (alpha < 0.0f) {
        alpha = 0.0f;
        delta = -delta;
    } else if (alpha > 1.0f) {
        alpha = 1.0f;
        delta = -delta;
    }
}

class FEListBox : public FEObject {
public:
    unsigned int mulFlags;
    unsigned int mulNumColumns;
    unsigned int mulNumRows;
    FEPoint mstViewDimensions;
    FEPoint mstCurrentLocation;
    FEListEntryData* mpstColumnData;
    FEListEntryData* mpstRowData;
    FEPoint mstSelectionSpeed;
    unsigned int mulCurrentColumn;
    unsigned int mulCurrentRow;
    FEListBoxCell* mpstCells;  // columns x rows, row-major
    FEPoint mstTargetLocation;
    FEPoint mstDirection;
    float mfCurrentAlpha;
    float mfAlphaDelta;

    FEListBox();
    FEListBox(const FEListBox& src);
    ~FEListBox() override;
    FEObject* Clone() override;

    void Initialize(unsigned int columns, unsigned int rows);
    void SetNumColumns(unsigned int n);
    void SetNumRows(unsigned int n);
    void SetAutoWrap(bool wrap);
    void RecalculateCummulative();
    void IncrementCellByColumn();
    void SetCellString(const short* text);
    void SetCellType(unsigned int type);
    static void InitializeCell(FEListBoxCell* cells, unsigned int n);

    void Update(float ticks);
    void ScrollSelection(int columns, int rows);
    bool GetCellInfo(unsigned int column, unsigned int row, FERect& rect, FERect& clip, FEListBoxCell& cell,
                     unsigned int& justification) const;
    unsigned int GetFirstVisibleColumn() const;
    unsigned int GetFirstVisibleRow() const;
    unsigned int GetLastVisibleColumn() const;
    unsigned int GetLastVisibleRow() const;

    // The cell at (column, row); null outside the grid.
    FEListBoxCell* GetCell(unsigned int column, unsigned int row) const;
    FEListBoxCell* GetCurrentCell() const { return GetCell(mulCurrentColumn, mulCurrentRow); }

private:
    // The location reaches the target; the wrapped flags end at the start.
    void CompleteMotion();
};
