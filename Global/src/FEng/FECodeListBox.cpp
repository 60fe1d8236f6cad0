// Placeholder bodies until the code list box lands.
#include "Global/src/FEng/FECodeListBox.h"

FECodeListSelectionCallback FECodeListBox::mpDefaultCallback = FECodeListBox::DefaultSelectCallback;

FECodeListBox::FECodeListBox()
    : mpobRenderer(nullptr), mulNumVisibleColumns(0), mulNumVisibleRows(0), mulBufferCol(0), mulBufferRow(0),
      mulNumColumns(0), mulNumRows(0), mulFlags(FE_CLB_NO_AUTO_WRAP), mulNumTotalColumns(0), mulNumTotalRows(0),
      mulCurrentVirtualColumn(0), mulCurrentVirtualRow(0), mulCurrentColumn(0), mulCurrentRow(0),
      mulTargetColumn(0), mulTargetRow(0), mstViewDimensions{0, 0}, mstSelectionSpeed{1, 1},
      mstCurrentLocation{0, 0}, mstTargetLocation{0, 0}, mstTargetDirection{0, 0}, mpstCells(nullptr),
      mpstColumns(nullptr), mpstRows(nullptr), mulNumStrings(0), mulStringSize(0), mulCurrentString(0),
      mppsStringData(nullptr), mpsStrings(nullptr), mfCurrentAlpha(1.0f), mfAlphaDelta(-1.0f / 720.0f),
      mstSelectionColor(255, 255, 255, 255), mpSelectionCallback(mpDefaultCallback), mpSetCellCallback(nullptr),
      mpvCallbackData(nullptr), mbFillCells(1)
{
    Type = FE_CodeList;
}
FECodeListBox::FECodeListBox(const FECodeListBox& src) : FEObject(src) {}
FECodeListBox::~FECodeListBox() {}
FEObject* FECodeListBox::Clone() { return new FECodeListBox(*this); }
void FECodeListBox::CopyProperties(const FECodeListBox&) {}
void FECodeListBox::Initialize(unsigned int, unsigned int, unsigned int, unsigned int) {}
void FECodeListBox::AllocateStrings(unsigned int, unsigned int) {}
void FECodeListBox::SetTotalNumColumns(unsigned int) {}
void FECodeListBox::SetTotalNumRows(unsigned int) {}
void FECodeListBox::SetCurrent(unsigned int, unsigned int) {}
void FECodeListBox::SetCurrentRow(unsigned int) {}
void FECodeListBox::ScrollSelection(int, int) {}
void FECodeListBox::ScrollSelectionless(int, int) {}
void FECodeListBox::FillAllCells() {}
int FECodeListBox::GetRealColumn(int) const { return -1; }
int FECodeListBox::GetRealRow(int) const { return -1; }
void FECodeListBox::SetCellString(unsigned int, unsigned int, const short*) {}
void FECodeListBox::SetCellType(unsigned int, unsigned int, unsigned int) {}
void FECodeListBox::SetColumnTypeResource(unsigned int, unsigned int, uintptr_t, uintptr_t, unsigned int) {}
void FECodeListBox::SetAllTypeResource(unsigned int, uintptr_t, uintptr_t, unsigned int) {}
bool FECodeListBox::GetCellInfo(unsigned int, unsigned int, FERect&, FERect&, FEListBoxCell&, unsigned int&) const
{
    return false;
}
void FECodeListBox::RecalculateCummulativeH() {}
void FECodeListBox::RecalculateCummulativeV() {}
unsigned int FECodeListBox::CalculateCurrentFromTarget(unsigned int target, unsigned int, unsigned int) const
{
    return target;
}
void FECodeListBox::SetAutoWrap(bool) {}
void FECodeListBox::ScrollFromCenter(bool) {}
void FECodeListBox::SelectionlessScroll(bool) {}
void FECodeListBox::Update(float) {}
void FECodeListBox::DefaultSelectCallback(FECodeListBox*) {}
