// A code list with fewer lines than its view holds draws each of its cells
// once: past its last line the data coordinates wrap round to the first,
// which stands in the same place.
#include "tests/Global/fe/render_Fixture.h"

#include "Global/src/FEng/FECodeListBox.h"

namespace {

TEST_F(FERenderTest, ACodeListShorterThanItsViewDrawsEachCellOnce)
{
    FECodeListBox* box = Make<FECodeListBox>(FEColor(255, 255, 255, 255), {0, 0, 0}, {1, 1, 1});
    // Four lines seen and one buffered below them, of which two are used.
    box->Initialize(2, 4, 0, 1);
    box->mstViewDimensions = FEPoint{80.0f, 40.0f};
    for (unsigned c = 0; c < box->mulNumColumns; ++c)
        box->mpstColumns[c].fValue = 40.0f;
    for (unsigned r = 0; r < box->mulNumRows; ++r)
        box->mpstRows[r].fValue = 10.0f;
    box->mulFlags |= FE_CLB_NO_HIGHLIGHT;
    box->SetTotalNumColumns(2);
    box->SetTotalNumRows(2);
    box->SetCurrent(0, 0);
    box->SetAllTypeResource(FE_CELL_IMAGE, reinterpret_cast<uintptr_t>(WhiteTexture()), 0, 0);
    for (unsigned i = 0; i < box->mulNumColumns * box->mulNumRows; ++i) {
        box->mpstCells[i].stScale = FEPoint{40.0f, 10.0f};
        box->mpstCells[i].ulColor = 0xFFFFFFFFu;
    }
    render->RenderCodeListBox(box);
    const RecordedList list = Read();
    ASSERT_EQ(list.prims.size(), 4u) << "two lines of two cells";
    EXPECT_NEAR(list.prims[2].v[0].y, kCentre - 10.0f * kYRatio, kListY) << "the second line under the first";
    EXPECT_NEAR(list.prims[3].v[2].y, kCentre, kListY);
}

}  // namespace
