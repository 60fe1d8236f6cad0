#include "Global/src/FEng/FEListBox.h"

FEListBoxCell::FEListBoxCell() : ulColor(0), stScale{1.0f, 1.0f}, stResource{0, 0, 0}, ulType(0), ulJustification(0)
{
    u.rect = FERect{0, 0, 0, 0};
    u.psString = nullptr;
}

FEListBox::FEListBox()
    : mulFlags(FE_LB_NO_WRAP), mulNumColumns(0), mulNumRows(0), mstViewDimensions{0, 0}, mstCurrentLocation{0, 0},
      mpstColumnData(nullptr), mpstRowData(nullptr), mstSelectionSpeed{1, 1}, mulCurrentColumn(0),
      mulCurrentRow(0), mpstCells(nullptr), mstTargetLocation{0, 0}, mstDirection{0, 0}, mfCurrentAlpha(1.0f),
      mfAlphaDelta(-1.0f / 720.0f)
{
    Type = FE_List;
}

FEListBox::FEListBox(const FEListBox& src) : FEListBox()
{
    (void)src;
}

FEListBox::~FEListBox() {}
FEObject* FEListBox::Clone() { return new FEListBox(*this); }
void FEListBox::Initialize(unsigned int, unsigned int) {}
void FEListBox::SetNumColumns(unsigned int) {}
void FEListBox::SetNumRows(unsigned int) {}
void FEListBox::SetAutoWrap(bool) {}
void FEListBox::RecalculateCummulative() {}
void FEListBox::IncrementCellByColumn() {}
void FEListBox::SetCellString(const short*) {}
void FEListBox::SetCellType(unsigned int) {}
void FEListBox::InitializeCell(FEListBoxCell*, unsigned int) {}
void FEListBox::Update(float) {}
void FEListBox::ScrollSelection(int, int) {}
bool FEListBox::GetCellInfo(unsigned int, unsigned int, FERect&, FERect&, FEListBoxCell&, unsigned int&) const
{
    return false;
}
unsigned int FEListBox::GetFirstVisibleColumn() const { return 0; }
unsigned int FEListBox::GetFirstVisibleRow() const { return 0; }
unsigned int FEListBox::GetLastVisibleColumn() const { return 0; }
unsigned int FEListBox::GetLastVisibleRow() const { return 0; }
FEListBoxCell* FEListBox::GetCell(unsigned int column, unsigned int row) const
{
    if (!mpstCells || column >= mulNumColumns || row >= mulNumRows)
        return nullptr;
    return mpstCells + row * mulNumColumns + column;
}
