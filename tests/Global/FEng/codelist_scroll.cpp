// The code list box over a fake data source: which data lines sit where in
// the ring, which cells are fetched as the list scrolls, the limits it
// reports, and cell writes that must stay inside the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "Global/src/FEng/FECodeListBox.h"
#include "Global/src/FEng/FEHash.h"
#include "tests/Global/FEng/engine_Fixture.h"

using namespace fetest;

namespace {

// The game's side: every cell fetched is recorded and becomes a text cell
// holding its data row and column ("row*100+column" as one character).
struct Source {
    std::vector<std::pair<unsigned, unsigned>> fetched;  // (column, row)

    static void SetCell(void* data, FECodeListBox* list, unsigned column, unsigned row)
    {
        static_cast<Source*>(data)->fetched.emplace_back(column, row);
        list->SetCellType(column, row, FE_CELL_TEXT);
        const short text[2] = {static_cast<short>(row * 100 + column), 0};
        list->SetCellString(column, row, text);
    }
    std::set<unsigned> Rows() const
    {
        std::set<unsigned> rows;
        for (auto& f : fetched)
            rows.insert(f.second);
        return rows;
    }
};

// A list of `visibleRows` rows of height 10 (plus `buffer` above and
// below), `columns` columns of width 50, over `total` data rows.
struct List {
    FakeGame game;
    Source source;
    FECodeListBox list;

    List(unsigned visibleRows, unsigned buffer, unsigned total, bool centred, bool wrap, unsigned columns = 1)
    {
        list.mpobRenderer = &game;
        list.Initialize(columns, visibleRows, 0, buffer);
        list.SetAutoWrap(wrap);
        if (centred)
            list.ScrollFromCenter(true);
        list.AllocateStrings(64, 8);
        list.mstViewDimensions = FEPoint{50.0f * columns, 10.0f * visibleRows};
        for (unsigned c = 0; c < list.mulNumColumns; ++c)
            list.mpstColumns[c].fValue = 50.0f;
        for (unsigned r = 0; r < list.mulNumRows; ++r)
            list.mpstRows[r].fValue = 10.0f;
        list.mpSetCellCallback = Source::SetCell;
        list.mpvCallbackData = &source;
        list.SetTotalNumColumns(columns);
        list.SetTotalNumRows(total);
        list.SetCurrent(0, 0);
        list.Update(0.0f);  // the first fill
        source.fetched.clear();
    }

    // The data row shown on each visible line, top to bottom (-1 for none),
    // and which of them is highlighted.
    std::vector<int> Shown(int* selected = nullptr)
    {
        std::vector<int> rows;
        for (unsigned line = 0; line < list.mulNumVisibleRows; ++line) {
            int found = -1;
            for (unsigned r = 0; r < list.mulNumTotalRows; ++r) {
                FERect rect, clip;
                FEListBoxCell cell;
                unsigned just;
                if (!list.GetCellInfo(0, r, rect, clip, cell, just))
                    continue;
                if (rect.top == 10.0f * line) {
                    found = static_cast<int>(r);
                    if (selected && cell.ulColor == static_cast<unsigned>(list.mstSelectionColor))
                        *selected = found;
                    EXPECT_EQ(cell.u.psString[0], static_cast<short>(r * 100)) << "row " << r;
                }
            }
            rows.push_back(found);
        }
        return rows;
    }
};

}  // namespace

TEST(CodeListScroll, CentredListShowsTheSelectionInTheMiddle)
{
    List l(5, 1, 20, true, true);
    EXPECT_EQ(l.list.mulCurrentVirtualRow, 18u);
    int selected = -1;
    l.list.mstSelectionColor = FEColor(1, 2, 3, 255);
    EXPECT_EQ(l.Shown(&selected), (std::vector<int>{18, 19, 0, 1, 2}));
    EXPECT_EQ(selected, 0);
}

TEST(CodeListScroll, CentredStepFetchesExactlyTheNewLine)
{
    List l(5, 1, 20, true, true, 3);
    const unsigned origin = l.list.mulCurrentRow;
    l.list.ScrollSelection(0, 1);
    EXPECT_EQ(l.list.mulCurrentVirtualRow, 19u);
    EXPECT_EQ(l.list.mulCurrentRow, (origin + 1) % l.list.mulNumRows);
    auto fetched = l.source.fetched;
    std::sort(fetched.begin(), fetched.end());
    EXPECT_EQ(fetched, (std::vector<std::pair<unsigned, unsigned>>{{0, 4}, {1, 4}, {2, 4}}));
    EXPECT_EQ(l.Shown(), (std::vector<int>{19, 0, 1, 2, 3}));
}

TEST(CodeListScroll, UncentredListMovesTheSelectionThenScrollsAtTheEdge)
{
    List l(3, 1, 10, false, true);
    // Inside the view: nothing scrolls, nothing is fetched.
    l.list.ScrollSelection(0, 1);
    l.list.ScrollSelection(0, 1);
    EXPECT_EQ(l.list.mulTargetRow, 2u);
    EXPECT_TRUE(l.source.fetched.empty());
    EXPECT_EQ(l.Shown(), (std::vector<int>{0, 1, 2}));
    // Past the bottom edge: one line scrolls in and one is fetched.
    l.list.ScrollSelection(0, 1);
    EXPECT_EQ(l.source.Rows(), (std::set<unsigned>{4}));
    EXPECT_EQ(l.Shown(), (std::vector<int>{1, 2, 3}));
    // Back up past the top edge.
    l.source.fetched.clear();
    l.list.ScrollSelection(0, -1);
    l.list.ScrollSelection(0, -1);
    EXPECT_TRUE(l.source.fetched.empty());
    l.list.ScrollSelection(0, -1);
    EXPECT_EQ(l.list.mulTargetRow, 0u);
    EXPECT_EQ(l.source.Rows(), (std::set<unsigned>{9}));
    EXPECT_EQ(l.Shown(), (std::vector<int>{0, 1, 2}));
}

TEST(CodeListScroll, WithoutWrapTheEndsAreReportedAndNothingMoves)
{
    List l(3, 1, 10, false, false);
    l.list.SetCurrent(0, 9);
    l.list.Update(0.0f);
    l.source.fetched.clear();
    const unsigned virt = l.list.mulCurrentVirtualRow;
    l.list.ScrollSelection(0, 1);
    ASSERT_EQ(l.game.Count(Call::Game), 1u);
    EXPECT_EQ(l.game.calls[0].msg, FEHashUpper("CLB AT MAX"));
    EXPECT_EQ(l.game.calls[0].obj, &l.list);
    EXPECT_EQ(l.game.calls[0].mask, 0xFFu);
    EXPECT_EQ(l.list.mulTargetRow, 9u);
    EXPECT_EQ(l.list.mulCurrentVirtualRow, virt);
    EXPECT_TRUE(l.source.fetched.empty());

    l.list.SetCurrent(0, 0);
    l.game.calls.clear();
    l.list.ScrollSelection(0, -1);
    EXPECT_EQ(l.game.Count(Call::Game, FEHashUpper("CLB AT MIN")), 1u);
}

TEST(CodeListScroll, BufferPositionsOfDataRows)
{
    struct Case {
        unsigned visible, buffer, total, virt;
        int row;
        int expected;
    };
    // The ring origin is 0 after SetCurrent: the first visible row is buffer
    // row 0, the rows above it wrap to the end of the ring.
    const Case cases[] = {
        {3, 0, 10, 0, 5, -1},   // five below the first visible, no buffer
        {3, 0, 10, 0, 3, -1},   // just below a view without buffer: not its top row
        {3, 0, 10, 0, 2, 2},
        {3, 1, 10, 0, 3, 3},    // the buffered row below
        {3, 1, 10, 0, 4, -1},
        {3, 1, 10, 0, 9, 4},    // the buffered row above, through the wrap
        {3, 1, 10, 0, 8, -1},
        {3, 1, 10, 0, 19, 4},   // taken modulo the total
        {3, 1, 10, 0, -20, 0},  // -20 wraps to 0, not 10
        {3, 1, 0, 0, 0, -1},    // no data
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " buffer " << c.buffer);
        List l(c.visible, c.buffer, c.total, false, true);
        EXPECT_EQ(l.list.GetRealRow(c.row), c.expected);
        if (c.expected < 0 && c.total) {
            FERect rect, clip;
            FEListBoxCell cell;
            unsigned just;
            EXPECT_FALSE(l.list.GetCellInfo(0, static_cast<unsigned>(c.row), rect, clip, cell, just));
        }
    }
}

TEST(CodeListScroll, SelectionlessScrollingStopsAtTheEnds)
{
    struct Case {
        unsigned virt;
        int step;
        unsigned endVirt;
        std::vector<const char*> messages;
    };
    const Case cases[] = {
        {6, 1, 6, {"CLB AT MAX"}},
        {5, 3, 6, {"CLB AT MAX"}},
        {5, 1, 6, {}},
        {2, 1, 3, {}},
        {1, -3, 0, {"CLB AT MIN"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.virt << " by " << c.step);
        List l(4, 0, 10, false, false);
        l.list.SelectionlessScroll(true);
        l.list.mulCurrentVirtualRow = c.virt;
        l.list.mulTargetRow = c.virt;
        l.game.calls.clear();
        l.list.ScrollSelection(0, c.step);
        EXPECT_EQ(l.list.mulCurrentVirtualRow, c.endVirt);
        auto game = l.game.Of(Call::Game);
        ASSERT_EQ(game.size(), c.messages.size());
        for (size_t i = 0; i < game.size(); ++i)
            EXPECT_EQ(game[i].msg, FEHashUpper(c.messages[i]));
        EXPECT_EQ(l.list.mbFillCells != 0, c.endVirt != c.virt);
    }
    // A list that fits its view reports both ends and stays.
    List small(4, 0, 3, false, false);
    small.list.SelectionlessScroll(true);
    small.list.ScrollSelection(0, 1);
    EXPECT_EQ(small.game.Count(Call::Game), 2u);
}

TEST(CodeListScroll, WrapStepsLargerThanTheCountWrapModuloIt)
{
    List l(5, 1, 20, true, true);
    l.list.ScrollSelection(0, 43);
    EXPECT_EQ(l.list.mulTargetRow, 3u);
    EXPECT_EQ(l.list.mulCurrentVirtualRow, 1u);
    l.list.ScrollSelection(0, -47);
    EXPECT_EQ(l.list.mulTargetRow, 16u);
}

TEST(CodeListScroll, AlphaPulsesAndTheDefaultCallbackFollowsIt)
{
    List l(3, 0, 10, false, true);
    l.list.Update(360.0f);
    EXPECT_NEAR(l.list.mfCurrentAlpha, 0.5f, 1e-5f);
    l.list.Update(0.0f);  // the callback runs before the pulse moves on
    EXPECT_EQ(l.list.mstSelectionColor.a, 127);
    l.list.Update(720.0f);
    EXPECT_EQ(l.list.mfCurrentAlpha, 0.0f);
    EXPECT_GT(l.list.mfAlphaDelta, 0.0f);
    EXPECT_EQ(l.list.mstSelectionColor.r, 255);
}
