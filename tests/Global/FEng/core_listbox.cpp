/*
 * Drives a scrolling grid of cells through its public fields and methods: shape it, step the
 * selection, advance time, then compare the current cell, the locations and the cell rectangles. A
 * step changes the current column or row at once and sets a target location, while Update moves
 * the current location towards it over several calls. Tests that take several steps therefore
 * settle the motion between them. With wrapping on, locations may lie beyond the list's own width
 * until the motion ends. Texts belong to the cells, so resizing, changing a cell's type and
 * cloning are checked for what they keep, drop or copy.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Global/src/FEng/FEListBox.h"
#include "Global/src/FEng/FEWideString.h"

namespace {
// A list of equal columns and rows, settled at its start.
void Shape(FEListBox& list, unsigned int columns, unsigned int rows, float width, float height, float viewW,
           float viewH)
{
    list.Initialize(columns, rows);
    for (unsigned int i = 0; i < columns; ++i)
        list.mpstColumnData[i].fValue = width;
    for (unsigned int i = 0; i < rows; ++i)
        list.mpstRowData[i].fValue = height;
    // Cell positions are running sums of the sizes, so this has to follow the writes above: widths
    // of 100 put columns 0, 1 and 2 at 0, 100 and 200.
    list.RecalculateCummulative();
    list.mstViewDimensions = FEPoint{viewW, viewH};
}

// Runs the motion to its end in small steps.
void Settle(FEListBox& list)
{
    // The limit turns a motion that never finishes into a failed expectation instead of a hang; at
    // the default speed of 1 it allows for 10000 units of travel.
    for (int i = 0; i < 10000 && (list.mulFlags & FE_LB_SCROLLING); ++i)
        list.Update(1.0f);
}

std::vector<short> Text(const char* s)
{
    std::vector<short> out;
    for (; *s; ++s)
        out.push_back(*s);
    // The text ends at a zero short, so the terminator has to be in the vector. Callers pass
    // data() of a temporary, which is gone after the statement, so a cell must keep its own copy.
    out.push_back(0);
    return out;
}
}  // namespace

TEST(FEListBox, DefaultsAndCells)
{
    FEListBox list;
    EXPECT_EQ(list.Type, FE_List);
    EXPECT_EQ(list.mulFlags, static_cast<unsigned>(FE_LB_NO_WRAP));
    EXPECT_FLOAT_EQ(list.mstSelectionSpeed.h, 1.0f);
    EXPECT_FLOAT_EQ(list.mfCurrentAlpha, 1.0f);
    list.Initialize(2, 3);
    EXPECT_TRUE(list.mulFlags & FE_LB_ARRAYS_MADE);
    FEListBoxCell* cell = list.GetCell(1, 2);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->ulColor, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(cell->stScale.h, 1.0f);
    EXPECT_EQ(cell->u.psString, nullptr);
    EXPECT_FLOAT_EQ(cell->u.rect.right, 1.0f);
    // The arguments are column then row, and each is checked against its own count: in a 2 by 3
    // grid, column 2 and row 3 are the first ones outside.
    EXPECT_EQ(list.GetCell(2, 0), nullptr);
    EXPECT_EQ(list.GetCell(0, 3), nullptr);
}

TEST(FEListBox, IncrementWalksRowMajorAndWraps)
{
    FEListBox list;
    list.Initialize(2, 2);
    std::vector<std::pair<unsigned, unsigned>> seen;
    for (int i = 0; i < 5; ++i) {
        list.IncrementCellByColumn();
        seen.emplace_back(list.mulCurrentColumn, list.mulCurrentRow);
    }
    // The column moves first and carries into the row; the fourth step leaves the last cell (1,1)
    // for (0,0), and the fifth begins the next round.
    EXPECT_EQ(seen, (std::vector<std::pair<unsigned, unsigned>>{{1, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 0}}));
}

TEST(FEListBox, ResizingKeepsOverlappingCellsAndTheirTexts)
{
    FEListBox list;
    list.Initialize(2, 2);
    const char* names[] = {"a", "b", "c", "d"};
    // Writes go to the current cell, so stepping after each one puts a and b in row 0 and c and d
    // in row 1. The fourth step brings the current cell back to (0,0).
    for (const char* n : names) {
        list.SetCellType(FE_CELL_TEXT);
        list.SetCellString(Text(n).data());
        list.GetCurrentCell()->ulColor = 0x11;
        list.IncrementCellByColumn();
    }
    list.Initialize(3, 2);
    ASSERT_EQ(list.mulNumColumns, 3u);
    for (unsigned r = 0; r < 2; ++r)
        for (unsigned c = 0; c < 2; ++c) {
            FEListBoxCell* cell = list.GetCell(c, r);
            ASSERT_NE(cell->u.psString, nullptr);
            // The index uses the old width of 2, because a cell keeps its column and row, not its
            // place in the array: 'd' stays at (1,1) although the rows are now three cells long.
            EXPECT_EQ(cell->u.psString[0], names[r * 2 + c][0]);
            EXPECT_EQ(cell->ulColor, 0x11u);
        }
    EXPECT_EQ(list.GetCell(2, 0)->ulColor, 0xFFFFFFFFu);
    EXPECT_EQ(list.GetCell(2, 1)->u.psString, nullptr);

    // Shrinking drops cells (their texts freed) and keeps the rest.
    list.SetNumRows(1);
    EXPECT_EQ(list.GetCell(1, 0)->u.psString[0], 'b');
    EXPECT_EQ(list.GetCell(0, 1), nullptr);
    // The current cell stays inside the grid.
    EXPECT_LT(list.mulCurrentRow, 1u);
    // With no columns there are no cells at all, so the array pointer and the current cell both
    // become null even though a row was set.
    list.SetNumColumns(0);
    EXPECT_EQ(list.mpstCells, nullptr);
    EXPECT_EQ(list.mulNumColumns, 0u);
    EXPECT_EQ(list.GetCurrentCell(), nullptr);
    list.SetCellString(Text("x").data());  // no cell: nothing happens
}

TEST(FEListBox, CellTypeChangesFreeTextsOnly)
{
    FEListBox list;
    list.Initialize(1, 1);
    list.SetCellType(FE_CELL_TEXT);
    list.SetCellString(Text("t").data());
    list.SetCellType(FE_CELL_TEXT);  // unchanged: text kept
    EXPECT_NE(list.GetCurrentCell()->u.psString, nullptr);
    list.SetCellType(FE_CELL_IMAGE);
    EXPECT_EQ(list.GetCurrentCell()->u.psString, nullptr);
    // An image cell keeps its rectangle whatever text is set on it.
    list.GetCurrentCell()->u.rect = FERect{0.25f, 0.5f, 0.75f, 1.0f};
    list.SetCellString(Text("u").data());
    list.SetCellString(nullptr);
    // The left edge is not zero while the text pointer is still null, which shows that neither
    // call wrote to the image cell.
    EXPECT_FLOAT_EQ(list.GetCurrentCell()->u.rect.left, 0.25f);
    EXPECT_EQ(list.GetCurrentCell()->u.psString, nullptr);
}

TEST(FEListBox, StepsWithoutWrapStopAtTheEnds)
{
    FEListBox list;
    // Three columns span 300 against a view of 150, so the location stops at 300 - 150 = 150 even
    // though column 2 starts at 200.
    Shape(list, 3, 1, 100, 20, 150, 20);
    list.ScrollSelection(1, 0);
    Settle(list);
    list.ScrollSelection(1, 0);
    Settle(list);
    EXPECT_EQ(list.mulCurrentColumn, 2u);
    // The last column ends at the view's right edge.
    EXPECT_FLOAT_EQ(list.mstTargetLocation.h, 150.0f);
    EXPECT_FLOAT_EQ(list.mstCurrentLocation.h, 150.0f);
    list.ScrollSelection(5, 0);
    Settle(list);
    EXPECT_EQ(list.mulCurrentColumn, 2u);
    list.ScrollSelection(-7, 0);
    Settle(list);
    EXPECT_EQ(list.mulCurrentColumn, 0u);
    EXPECT_FLOAT_EQ(list.mstCurrentLocation.h, 0.0f);
}

TEST(FEListBox, WrappingStepsScrollAcrossTheSeam)
{
    FEListBox list;
    Shape(list, 3, 1, 100, 20, 100, 20);
    list.SetAutoWrap(true);
    // Left from column 0: column 2, moving back from where column 0 would follow it.
    list.ScrollSelection(-1, 0);
    EXPECT_EQ(list.mulCurrentColumn, 2u);
    EXPECT_TRUE(list.mulFlags & FE_LB_COLUMNS_WRAPPED);
    EXPECT_FLOAT_EQ(list.mstTargetLocation.h, 200.0f);
    // Column 0 lies at 0 and, one turn of 300 later, at 300 as well. Starting from the second
    // place lets the move to column 2 run back over 100 units instead of forward over 200.
    EXPECT_FLOAT_EQ(list.mstCurrentLocation.h, 300.0f);
    Settle(list);
    EXPECT_FLOAT_EQ(list.mstCurrentLocation.h, 200.0f);

    // Right from column 2: column 0, reached by moving on by one column.
    list.ScrollSelection(1, 0);
    EXPECT_EQ(list.mulCurrentColumn, 0u);
    EXPECT_FLOAT_EQ(list.mstTargetLocation.h, 300.0f);
    Settle(list);
    EXPECT_FALSE(list.mulFlags & FE_LB_COLUMNS_WRAPPED);
    // The motion ended at 300, the repeated place of column 0; taking off one turn brings the
    // location back into the list's own range, and the wrapped flag is cleared with it.
    EXPECT_FLOAT_EQ(list.mstCurrentLocation.h, 0.0f);
}

TEST(FEListBox, WrappingStepsLongerThanTheListWrapModuloIt)
{
    // The expected column is (from + step) modulo 3, brought into 0..2 for negative sums: -8 from
    // 1 gives -7, which is column 2, and 1000001 from 0 also leaves 2.
    struct Case {
        int step;
        unsigned int from;
        unsigned int expected;
    } cases[] = {
        {4, 0, 1}, {-4, 0, 2}, {3, 1, 1}, {-3, 2, 2}, {7, 2, 0}, {-8, 1, 2}, {1000001, 0, 2},
    };
    for (const Case& c : cases) {
        FEListBox list;
        Shape(list, 3, 1, 100, 20, 100, 20);
        list.SetAutoWrap(true);
        list.mulCurrentColumn = c.from;
        // The column was written directly, without a step, so the location has to be set to match
        // it or the motion would start from the wrong place.
        list.mstCurrentLocation.h = list.mpstColumnData[c.from].fCummulativeValue;
        list.ScrollSelection(c.step, 0);
        EXPECT_EQ(list.mulCurrentColumn, c.expected) << c.step << " from " << c.from;
        // The motion spans less than one turn of the list.
        EXPECT_LE(std::abs(list.mstTargetLocation.h - list.mstCurrentLocation.h), 300.0f);
        Settle(list);
        EXPECT_EQ(list.mulCurrentColumn, c.expected);
    }
}

TEST(FEListBox, AStepWhileTheMotionRunsIsIgnored)
{
    FEListBox list;
    Shape(list, 1, 5, 100, 50, 100, 100);
    list.ScrollSelection(0, 1);
    EXPECT_TRUE(list.mulFlags & FE_LB_ROW_STEP);
    list.ScrollSelection(0, 1);
    // The second step came while the first was still running, so the row is 1 and not 2; it is
    // dropped, not queued.
    EXPECT_EQ(list.mulCurrentRow, 1u);
    Settle(list);
    list.ScrollSelection(0, 1);
    EXPECT_EQ(list.mulCurrentRow, 2u);
}

TEST(FEListBox, MotionRunsAtTheSelectionSpeed)
{
    FEListBox list;
    Shape(list, 5, 1, 100, 20, 100, 20);
    list.mstSelectionSpeed = FEPoint{2.0f, 2.0f};
    list.ScrollSelection(1, 0);
    list.Update(10.0f);
    EXPECT_FLOAT_EQ(list.mstCurrentLocation.h, 20.0f);
    // The distance is speed times time: 2 * 10 gave 20, and 2 * 45 more would give 110, past the
    // target at 100.
    list.Update(45.0f);
    EXPECT_FLOAT_EQ(list.mstCurrentLocation.h, 100.0f);  // overshoot completes at the target
    EXPECT_FALSE(list.mulFlags & FE_LB_SCROLLING);
}

TEST(FEListBox, AlphaPulsesBetweenZeroAndOne)
{
    FEListBox list;
    // Alpha starts at 1 and changes by 1/720 per unit of time, so this update takes it down to
    // about 0.
    list.Update(720.0f);
    EXPECT_NEAR(list.mfCurrentAlpha, 0.0f, 1e-5f);
    // This one crosses 0: the value is held there and the delta changes sign, with the excess
    // dropped and not reflected. The 360 units after it then give 0.5, and 1000 more are held at 1
    // in the same way.
    list.Update(10.0f);
    EXPECT_FLOAT_EQ(list.mfCurrentAlpha, 0.0f);
    EXPECT_GT(list.mfAlphaDelta, 0.0f);
    list.Update(360.0f);
    EXPECT_NEAR(list.mfCurrentAlpha, 0.5f, 1e-5f);
    list.Update(1000.0f);
    EXPECT_FLOAT_EQ(list.mfCurrentAlpha, 1.0f);
    EXPECT_LT(list.mfAlphaDelta, 0.0f);
}

TEST(FEListBox, VisibleRangeAndCellGeometry)
{
    FEListBox list;
    Shape(list, 4, 3, 100, 30, 250, 60);
    list.mpstColumnData[1].ulJustification = 4;
    list.mpstRowData[2].ulJustification = 1;
    // The view now shows 50..300 across and 30..90 down. Column 3 starts exactly at 300, so it is
    // out, and the last visible index is one past the last one shown.
    list.mstCurrentLocation = FEPoint{50, 30};
    EXPECT_EQ(list.GetFirstVisibleColumn(), 0u);
    EXPECT_EQ(list.GetLastVisibleColumn(), 3u);  // columns 0..2 (50..300 shown)
    EXPECT_EQ(list.GetFirstVisibleRow(), 1u);
    EXPECT_EQ(list.GetLastVisibleRow(), 3u);

    // Rectangles are relative to the view: column 0 starts at 0 - 50 = -50 and is clipped to 0. A
    // cell that only touches the view's edge is not visible, but its rectangle is still filled in
    // while its clip is zero.
    struct Case {
        unsigned int column, row;
        bool visible;
        FERect rect, clip;
        unsigned int justification;
    } cases[] = {
        {0, 1, true, {-50, 0, 50, 30}, {0, 0, 50, 30}, 0},
        {1, 2, true, {50, 30, 150, 60}, {50, 30, 150, 60}, 5},
        {2, 1, true, {150, 0, 250, 30}, {150, 0, 250, 30}, 0},
        {3, 1, false, {250, 0, 350, 30}, {0, 0, 0, 0}, 0},
        {0, 0, false, {-50, -30, 50, 0}, {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        FERect rect, clip;
        FEListBoxCell cell;
        // A value no case expects, so the check below also proves that the call writes the
        // justification of cells that are not visible.
        unsigned int just = 99;
        EXPECT_EQ(list.GetCellInfo(c.column, c.row, rect, clip, cell, just), c.visible) << c.column << "," << c.row;
        EXPECT_FLOAT_EQ(rect.left, c.rect.left);
        EXPECT_FLOAT_EQ(rect.top, c.rect.top);
        EXPECT_FLOAT_EQ(rect.right, c.rect.right);
        EXPECT_FLOAT_EQ(rect.bottom, c.rect.bottom);
        EXPECT_FLOAT_EQ(clip.left, c.clip.left);
        EXPECT_FLOAT_EQ(clip.right, c.clip.right);
        EXPECT_EQ(just, c.justification);
    }
    FEListBox empty;
    FERect rect, clip;
    FEListBoxCell cell;
    unsigned int just;
    EXPECT_FALSE(empty.GetCellInfo(0, 0, rect, clip, cell, just));
}

TEST(FEListBox, WrappedColumnsAreDrawnPastTheEnd)
{
    FEListBox list;
    Shape(list, 3, 1, 100, 20, 150, 20);
    list.SetAutoWrap(true);
    list.ScrollSelection(-1, 0);  // location 300, target 200
    EXPECT_EQ(list.GetFirstVisibleColumn(), 2u);
    // Column 2 at -100, then 0 and 1 again as columns 3 and 4: the end is 5.
    EXPECT_EQ(list.GetLastVisibleColumn(), 5u);
    FERect rect, clip;
    FEListBoxCell cell;
    unsigned int just;
    // Indexes past the last column stand for the next turn: 3 is column 0 again, at 300 - 300 = 0,
    // and 4 is column 1, at 100..200, cut off by the view at 150.
    EXPECT_TRUE(list.GetCellInfo(3, 0, rect, clip, cell, just));
    EXPECT_FLOAT_EQ(rect.left, 0.0f);
    EXPECT_TRUE(list.GetCellInfo(4, 0, rect, clip, cell, just));
    EXPECT_FLOAT_EQ(rect.left, 100.0f);
    EXPECT_FLOAT_EQ(clip.right, 150.0f);
    EXPECT_FALSE(list.GetCellInfo(2, 0, rect, clip, cell, just));

    // A wrapped view that starts before column 0 walks back through the seam
    // for its first column, one turn at most.
    list.mstCurrentLocation.h = -50;
    // One turn back, column 2 covers -100..0, which contains -50.
    EXPECT_EQ(list.GetFirstVisibleColumn(), 2u);
    list.mstCurrentLocation.h = -1000;
    EXPECT_EQ(list.GetFirstVisibleColumn(), 0u);
}

TEST(FEListBox, CloneCopiesShapeAndCellsWithOwnTexts)
{
    FEListBox list;
    Shape(list, 2, 1, 40, 10, 80, 10);
    list.SetAutoWrap(true);
    list.mstSelectionSpeed = FEPoint{3, 4};
    list.SetCellType(FE_CELL_TEXT);
    list.SetCellString(Text("hi").data());
    list.GetCurrentCell()->ulColor = 0x12345678;
    FEListBoxCell* image = list.GetCell(1, 0);
    // SetCellType would act on the current cell, still (0,0), so the second cell is filled in
    // directly.
    image->ulType = FE_CELL_IMAGE;
    image->u.rect = FERect{0.1f, 0.2f, 0.3f, 0.4f};
    image->stResource.Handle = 5;
    // Column and location are moved off the start so that the checks below can tell a copy that
    // begins at the start from one that took them over.
    list.mulCurrentColumn = 1;
    list.mstCurrentLocation.h = 40;

    FEObject* copy = list.Clone();
    ASSERT_EQ(copy->Type, FE_List);
    FEListBox* c = static_cast<FEListBox*>(copy);
    EXPECT_EQ(c->mulFlags & FE_LB_NO_WRAP, 0u);
    EXPECT_EQ(c->mulNumColumns, 2u);
    EXPECT_FLOAT_EQ(c->mstSelectionSpeed.v, 4.0f);
    EXPECT_FLOAT_EQ(c->mpstColumnData[1].fCummulativeValue, 40.0f);
    EXPECT_EQ(c->mulCurrentColumn, 0u);
    EXPECT_FLOAT_EQ(c->mstCurrentLocation.h, 0.0f);
    FEListBoxCell* text = c->GetCell(0, 0);
    ASSERT_NE(text->u.psString, nullptr);
    // Each list frees its own texts, so a shared pointer would be freed twice, once by the delete
    // below and once when the original goes.
    EXPECT_NE(text->u.psString, list.GetCell(0, 0)->u.psString);
    EXPECT_EQ(text->u.psString[1], 'i');
    EXPECT_EQ(text->ulColor, 0x12345678u);
    EXPECT_FLOAT_EQ(c->GetCell(1, 0)->u.rect.bottom, 0.4f);
    EXPECT_EQ(c->GetCell(1, 0)->stResource.Handle, 5u);
    delete copy;
}
