// Writing code list cells: the text pool, texts that do not fit, cells that
// are not in the ring, reshaping, copying and drawing geometry.
#include <gtest/gtest.h>

#include <vector>

#include "Global/src/FEng/FECodeListBox.h"

namespace {

std::vector<short> Text(const char* s)
{
    std::vector<short> t;
    for (; *s; ++s)
        t.push_back(*s);
    t.push_back(0);
    return t;
}

// 2 columns x 3 rows, no buffer, over a 2 x 3 grid; row height 10, column
// width 40, view 80 x 30.
void Shape(FECodeListBox& l, unsigned strings, unsigned size)
{
    l.Initialize(2, 3, 0, 0);
    l.AllocateStrings(strings, size);
    l.mstViewDimensions = FEPoint{80.0f, 30.0f};
    for (unsigned c = 0; c < 2; ++c)
        l.mpstColumns[c].fValue = 40.0f;
    for (unsigned r = 0; r < 3; ++r)
        l.mpstRows[r].fValue = 10.0f;
    l.SetCurrent(0, 0);
}

const short* CellText(const FECodeListBox& l, unsigned c, unsigned r)
{
    FERect rect, clip;
    FEListBoxCell cell;
    unsigned just;
    if (!l.GetCellInfo(c, r, rect, clip, cell, just) || cell.ulType != FE_CELL_TEXT)
        return nullptr;
    return cell.u.psString;
}

}  // namespace

TEST(CodeListCells, TextPoolRunsOutQuietly)
{
    FECodeListBox l;
    Shape(l, 4, 8);
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 2; ++c)
            l.SetCellType(c, r, FE_CELL_TEXT);
    EXPECT_EQ(l.mulCurrentString, 4u);
    auto t = Text("hi");
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 2; ++c)
            l.SetCellString(c, r, t.data());  // the last two have no buffer
    ASSERT_NE(CellText(l, 1, 1), nullptr);
    EXPECT_EQ(CellText(l, 1, 1)[1], 'i');
    EXPECT_EQ(CellText(l, 0, 2), nullptr);
    // A cell that stops being text gives its buffer back for the next one.
    l.SetCellType(0, 0, FE_CELL_IMAGE);
    EXPECT_EQ(l.mulCurrentString, 3u);
    l.SetCellType(0, 2, 0);
    l.SetCellType(0, 2, FE_CELL_TEXT);
    l.SetCellString(0, 2, t.data());
    ASSERT_NE(CellText(l, 0, 2), nullptr);
    EXPECT_EQ(CellText(l, 0, 2)[0], 'h');
}

TEST(CodeListCells, LongTextsAreCutAndOutsideCellsIgnored)
{
    FECodeListBox l;
    Shape(l, 8, 4);
    l.SetTotalNumRows(10);
    l.SetCellType(0, 0, FE_CELL_TEXT);
    l.SetCellType(1, 0, FE_CELL_TEXT);
    auto longText = Text("abcdefgh");
    l.SetCellString(0, 0, longText.data());
    const short* t = CellText(l, 0, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t[2], 'c');
    EXPECT_EQ(t[3], 0);  // three characters and the terminator in 4
    // The neighbouring buffer is untouched.
    EXPECT_EQ(CellText(l, 1, 0)[0], 0);
    const unsigned used = l.mulCurrentString;
    l.SetCellType(0, 7, FE_CELL_TEXT);  // not in the ring
    l.SetCellString(0, 7, longText.data());
    l.SetCellString(0, 9, longText.data());
    EXPECT_EQ(l.mulCurrentString, used);
    EXPECT_EQ(l.GetRealRow(7), -1);
    // A cell that is not text is never written as text.
    l.SetCellType(1, 1, FE_CELL_IMAGE);
    FEListBoxCell* cell = &l.mpstCells[1 * l.mulNumColumns + 1];
    cell->u.rect = FERect{0.0f, 0.0f, 1.0f, 1.0f};
    l.SetCellString(1, 1, longText.data());
    EXPECT_EQ(cell->u.rect.right, 1.0f);
}

TEST(CodeListCells, PoolResizedKeepsTextsAndToZeroDropsThem)
{
    FECodeListBox l;
    Shape(l, 6, 8);
    l.SetCellType(0, 0, FE_CELL_TEXT);
    l.SetCellType(1, 2, FE_CELL_TEXT);
    auto t = Text("score");
    l.SetCellString(0, 0, t.data());
    l.SetCellString(1, 2, t.data());
    l.AllocateStrings(2, 3);
    ASSERT_NE(CellText(l, 0, 0), nullptr);
    EXPECT_EQ(CellText(l, 0, 0)[1], 'c');
    EXPECT_EQ(CellText(l, 0, 0)[2], 0);
    EXPECT_EQ(l.mulCurrentString, 2u);
    l.AllocateStrings(0, 0);
    EXPECT_EQ(CellText(l, 0, 0), nullptr);
    l.SetCellString(0, 0, t.data());  // nowhere to write: ignored
    l.SetCellType(0, 1, FE_CELL_TEXT);
    EXPECT_EQ(CellText(l, 0, 1), nullptr);
    // A refused pool (far larger than any screen) changes nothing.
    l.AllocateStrings(4, 8);
    l.SetCellType(1, 1, FE_CELL_TEXT);
    l.AllocateStrings(0x10000, 0x10000);
    EXPECT_EQ(l.mulNumStrings, 4u);
}

TEST(CodeListCells, ReshapingKeepsTheOverlapAndReturnsDroppedBuffers)
{
    FECodeListBox l;
    Shape(l, 8, 8);
    l.SetCellType(0, 0, FE_CELL_TEXT);
    l.SetCellType(1, 2, FE_CELL_TEXT);
    auto t = Text("x");
    l.SetCellString(0, 0, t.data());
    l.Initialize(1, 2, 0, 0);  // drops column 1 and row 2
    EXPECT_EQ(l.mulCurrentString, 1u);
    EXPECT_EQ(l.mulNumTotalRows, 2u);
    EXPECT_EQ(l.mpstCells[0].ulType, static_cast<unsigned>(FE_CELL_TEXT));
    EXPECT_EQ(l.mpstCells[0].u.psString[0], 'x');
    l.Initialize(0x10000, 0x10000, 0, 0);  // refused
    EXPECT_EQ(l.mulNumColumns, 1u);
}

TEST(CodeListCells, GeometryClipAndHighlight)
{
    FECodeListBox l;
    Shape(l, 8, 8);
    l.mulBufferRow = 0;
    FERect rect, clip;
    FEListBoxCell cell;
    unsigned just;
    l.mpstColumns[1].ulJustification = 2;
    l.mpstRows[2].ulJustification = 8;
    ASSERT_TRUE(l.GetCellInfo(1, 2, rect, clip, cell, just));
    EXPECT_EQ(rect.left, 40.0f);
    EXPECT_EQ(rect.right, 80.0f);
    EXPECT_EQ(rect.top, 20.0f);
    EXPECT_EQ(rect.bottom, 30.0f);
    EXPECT_EQ(just, 10u);
    l.mstViewDimensions = FEPoint{60.0f, 25.0f};
    // Without buffers every cell counts as selected, unless highlighting
    // is off.
    l.mstSelectionColor = FEColor(10, 20, 30, 255);
    ASSERT_TRUE(l.GetCellInfo(1, 2, rect, clip, cell, just));
    EXPECT_EQ(clip.right, 60.0f);
    EXPECT_EQ(clip.bottom, 25.0f);
    EXPECT_EQ(cell.ulColor, 0xFF0A141Eu);
    l.mulFlags |= FE_CLB_NO_HIGHLIGHT;
    ASSERT_TRUE(l.GetCellInfo(1, 2, rect, clip, cell, just));
    EXPECT_EQ(cell.ulColor, 0xFFFFFFFFu);
}

TEST(CodeListCells, CopyTakesShapeCellsAndTextsButStartsFresh)
{
    FECodeListBox l;
    Shape(l, 8, 8);
    l.SetCellType(1, 1, FE_CELL_TEXT);
    auto t = Text("ok");
    l.SetCellString(1, 1, t.data());
    l.mpstCells[0].ulColor = 0x12345678;
    l.mulTargetRow = 2;
    l.mfCurrentAlpha = 0.25f;
    FECodeListBox* copy = static_cast<FECodeListBox*>(l.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Type, FE_CodeList);
    EXPECT_EQ(copy->mulNumColumns, 2u);
    EXPECT_EQ(copy->mulNumRows, 3u);
    EXPECT_EQ(copy->mulTargetRow, 0u);
    EXPECT_EQ(copy->mfCurrentAlpha, 1.0f);
    EXPECT_EQ(copy->mpstCells[0].ulColor, 0x12345678u);
    const short* text = copy->mpstCells[1 * 2 + 1].u.psString;
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text, l.mpstCells[1 * 2 + 1].u.psString);
    EXPECT_EQ(text[0], 'o');
    EXPECT_EQ(copy->mpstRows[2].fCummulativeValue, 20.0f);
    delete copy;
}
