/*
 * Keeps a grid of text and image cells, the sizes of its columns and rows, and a selection that
 * the view glides after. The arrays are made first, then the sizes are filled in and
 * RecalculateCummulative is run, because scrolling and the visibility queries read the summed
 * starts. ScrollSelection changes the current indices at once and sets a target; Update moves the
 * location towards it until CompleteMotion ends the step. The visible index ranges feed
 * GetCellInfo, which accepts indices past the count. Filling cells and scrolling share the same
 * current indices.
 */
#include "Global/src/FEng/FEListBox.h"

#include <cmath>
#include <cstring>

#include "Global/src/FEng/FEWideString.h"

namespace {
short* CopyText(const short* text)
{
    if (!text)
        return nullptr;
    unsigned int len = GetStringLength(text);
    short* copy = new short[len + 1];
    CopyString(copy, text, len + 1);
    return copy;
}

// Works for a cell of any type: psString is null unless a text was set, and deleting null does
// nothing.
void FreeText(FEListBoxCell& cell)
{
    delete[] cell.u.psString;
    cell.u.psString = nullptr;
}

// Entries of n, the first `keep` copied from old and the rest zero.
FEListEntryData* ResizeEntries(const FEListEntryData* old, unsigned int keep, unsigned int n)
{
    // The trailing () zeroes the entries, so an added column or row has no size until one is set.
    FEListEntryData* entries = new FEListEntryData[n]();
    if (old && keep)
        std::memcpy(entries, old, keep * sizeof(FEListEntryData));
    return entries;
}

float Length(const FEPoint& p)
{
    return std::sqrt(p.h * p.h + p.v * p.v);
}
}  // namespace

FEListBoxCell::FEListBoxCell() : ulColor(0), stScale{1.0f, 1.0f}, stResource{0, 0, 0}, ulType(0), ulJustification(0)
{
    u.psString = nullptr;
    u.rect = FERect{0, 0, 0, 0};
}

// Starts without wrapping and with the pulse at full alpha, falling by 1/720 a tick, so it first
// reaches 0 after about 720 ticks.
FEListBox::FEListBox()
    : mulFlags(FE_LB_NO_WRAP), mulNumColumns(0), mulNumRows(0), mstViewDimensions{0, 0}, mstCurrentLocation{0, 0},
      mpstColumnData(nullptr), mpstRowData(nullptr), mstSelectionSpeed{1, 1}, mulCurrentColumn(0),
      mulCurrentRow(0), mpstCells(nullptr), mstTargetLocation{0, 0}, mstDirection{0, 0}, mfCurrentAlpha(1.0f),
      mfAlphaDelta(-1.0f / 720.0f)
{
    Type = FE_List;
}

// Takes over only the no-wrap flag: with FE_LB_ARRAYS_MADE clear, Initialize allocates new arrays
// instead of resizing. The copy starts unscrolled at cell (0, 0).
FEListBox::FEListBox(const FEListBox& src)
    : FEObject(src), mulFlags(src.mulFlags & FE_LB_NO_WRAP), mulNumColumns(0), mulNumRows(0),
      mstViewDimensions(src.mstViewDimensions), mstCurrentLocation{0, 0}, mpstColumnData(nullptr),
      mpstRowData(nullptr), mstSelectionSpeed(src.mstSelectionSpeed), mulCurrentColumn(0), mulCurrentRow(0),
      mpstCells(nullptr), mstTargetLocation{0, 0}, mstDirection{0, 0}, mfCurrentAlpha(1.0f),
      mfAlphaDelta(-1.0f / 720.0f)
{
    if (src.mulNumColumns == 0 && src.mulNumRows == 0 && !(src.mulFlags & FE_LB_ARRAYS_MADE))
        return;
    Initialize(src.mulNumColumns, src.mulNumRows);
    if (mpstColumnData && src.mpstColumnData)
        std::memcpy(mpstColumnData, src.mpstColumnData, mulNumColumns * sizeof(FEListEntryData));
    if (mpstRowData && src.mpstRowData)
        std::memcpy(mpstRowData, src.mpstRowData, mulNumRows * sizeof(FEListEntryData));
    if (!mpstCells || !src.mpstCells)
        return;
    for (unsigned int i = 0; i < mulNumColumns * mulNumRows; ++i) {
        const FEListBoxCell& from = src.mpstCells[i];
        FEListBoxCell& to = mpstCells[i];
        to.ulColor = from.ulColor;
        to.ulType = from.ulType;
        to.stScale = from.stScale;
        to.stResource = from.stResource;
        // The text is duplicated because each box frees the texts of its own cells; a shared
        // pointer would be freed twice.
        if (from.ulType == FE_CELL_TEXT)
            to.u.psString = CopyText(from.u.psString);
        else if (from.ulType == FE_CELL_IMAGE)
            to.u.rect = from.u.rect;
    }
}

FEListBox::~FEListBox()
{
    if (!(mulFlags & FE_LB_ARRAYS_MADE))
        return;
    delete[] mpstColumnData;
    delete[] mpstRowData;
    if (mpstCells)
        for (unsigned int i = 0; i < mulNumColumns * mulNumRows; ++i)
            FreeText(mpstCells[i]);
    delete[] mpstCells;
}

FEObject* FEListBox::Clone()
{
    return new FEListBox(*this);
}

// For fresh cells only: psString is overwritten without being freed, so a cell that already owned
// a text would leak it.
void FEListBox::InitializeCell(FEListBoxCell* cells, unsigned int n)
{
    for (unsigned int i = 0; i < n; ++i) {
        FEListBoxCell& c = cells[i];
        c.ulColor = 0xFFFFFFFFu;
        c.stScale = FEPoint{1.0f, 1.0f};
        c.stResource = ListBoxResource{0, 0, 0};
        c.ulType = 0;
        c.ulJustification = 0;
        c.u.psString = nullptr;
        c.u.rect = FERect{0.0f, 0.0f, 1.0f, 1.0f};
    }
}

void FEListBox::Initialize(unsigned int columns, unsigned int rows)
{
    // A second call resizes instead, which keeps the sizes and cells that still fit in the new
    // grid.
    if (mulFlags & FE_LB_ARRAYS_MADE) {
        SetNumColumns(columns);
        SetNumRows(rows);
        return;
    }
    mulFlags |= FE_LB_ARRAYS_MADE;
    mulNumColumns = columns;
    mulNumRows = rows;
    mpstColumnData = columns ? new FEListEntryData[columns]() : nullptr;
    mpstRowData = rows ? new FEListEntryData[rows]() : nullptr;
    unsigned int n = columns * rows;
    mpstCells = n ? new FEListBoxCell[n] : nullptr;
    if (mpstCells)
        InitializeCell(mpstCells, n);
}

namespace {
// Re-lays the cells for a new grid, carrying the overlap over whole (texts
// move with their cells) and freeing the texts of the cells that drop out.
FEListBoxCell* RelayCells(FEListBoxCell* old, unsigned int oldColumns, unsigned int oldRows, unsigned int columns,
                          unsigned int rows)
{
    FEListBoxCell* cells = nullptr;
    unsigned int n = columns * rows;
    if (n) {
        cells = new FEListBoxCell[n];
        FEListBox::InitializeCell(cells, n);
    }
    if (!old)
        return cells;
    for (unsigned int r = 0; r < oldRows; ++r)
        for (unsigned int c = 0; c < oldColumns; ++c) {
            FEListBoxCell& from = old[r * oldColumns + c];
            if (cells && r < rows && c < columns) {
                // The assignment copies the text pointer too, so the old cell must let go of it.
                // Going from 3 columns by 2 rows to 2 by 2, the cell at column 1, row 1 moves from
                // index 4 to index 3, while old indices 2 and 5 have their texts freed.
                cells[r * columns + c] = from;
                from.u.psString = nullptr;
            } else {
                FreeText(from);
            }
        }
    delete[] old;
    return cells;
}
}  // namespace

// Kept columns retain their old start and added ones get 0, so RecalculateCummulative has to run
// again once the widths are set.
void FEListBox::SetNumColumns(unsigned int n)
{
    unsigned int keep = mulNumColumns < n ? mulNumColumns : n;
    FEListEntryData* entries = n ? ResizeEntries(mpstColumnData, keep, n) : nullptr;
    delete[] mpstColumnData;
    mpstColumnData = entries;
    // The old cells are indexed by the old column count, so mulNumColumns may change only after
    // this call.
    mpstCells = RelayCells(mpstCells, mulNumColumns, mulNumRows, n, mulNumRows);
    mulNumColumns = n;
    mulFlags |= FE_LB_ARRAYS_MADE;
    // Shrinking pulls the selection back to the last column; with no columns left it rests at 0.
    if (mulCurrentColumn >= n)
        mulCurrentColumn = n ? n - 1 : 0;
}

// Same order as SetNumColumns, but the row stride does not change, so kept cells retain their
// indices in the new array.
void FEListBox::SetNumRows(unsigned int n)
{
    unsigned int keep = mulNumRows < n ? mulNumRows : n;
    FEListEntryData* entries = n ? ResizeEntries(mpstRowData, keep, n) : nullptr;
    delete[] mpstRowData;
    mpstRowData = entries;
    mpstCells = RelayCells(mpstCells, mulNumColumns, mulNumRows, mulNumColumns, n);
    mulNumRows = n;
    mulFlags |= FE_LB_ARRAYS_MADE;
    if (mulCurrentRow >= n)
        mulCurrentRow = n ? n - 1 : 0;
}

void FEListBox::SetAutoWrap(bool wrap)
{
    if (wrap)
        mulFlags &= ~static_cast<unsigned int>(FE_LB_NO_WRAP);
    else
        mulFlags |= FE_LB_NO_WRAP;
}

// Each start is the sum of the sizes before it: widths 10, 20, 30 give starts 0, 10, 30. Run it
// after changing any fValue.
void FEListBox::RecalculateCummulative()
{
    float sum = 0.0f;
    for (unsigned int i = 0; i < mulNumColumns; ++i) {
        mpstColumnData[i].fCummulativeValue = sum;
        sum += mpstColumnData[i].fValue;
    }
    sum = 0.0f;
    for (unsigned int i = 0; i < mulNumRows; ++i) {
        mpstRowData[i].fCummulativeValue = sum;
        sum += mpstRowData[i].fValue;
    }
}

// Steps the current cell through the grid in storage order and returns to (0, 0) after the last
// one. The location is not touched, so filling a grid this way does not scroll it.
void FEListBox::IncrementCellByColumn()
{
    if (++mulCurrentColumn < mulNumColumns)
        return;
    mulCurrentColumn = 0;
    if (++mulCurrentRow >= mulNumRows)
        mulCurrentRow = 0;
}

// Leaves the cell's type alone; a null text just drops the old one.
void FEListBox::SetCellString(const short* text)
{
    FEListBoxCell* cell = GetCurrentCell();
    if (!cell)
        return;
    FreeText(*cell);
    cell->u.psString = CopyText(text);
}

void FEListBox::SetCellType(unsigned int type)
{
    FEListBoxCell* cell = GetCurrentCell();
    if (!cell)
        return;
    // Only a cell that stops being text loses its string, so one set before the type becomes
    // FE_CELL_TEXT survives the change.
    if (cell->ulType != type && cell->ulType == FE_CELL_TEXT)
        FreeText(*cell);
    cell->ulType = type;
}

FEListBoxCell* FEListBox::GetCell(unsigned int column, unsigned int row) const
{
    if (!mpstCells || column >= mulNumColumns || row >= mulNumRows)
        return nullptr;
    return mpstCells + row * mulNumColumns + column;
}

namespace {
// One dimension of the list: its entries, count, current index and the
// matching components of the view, the locations and the flags.
struct Axis {
    FEListEntryData* entries;
    unsigned int count;
    // current, location and target refer to the list box's own fields, so StepAxis updates them
    // although it takes the Axis by value.
    unsigned int& current;
    float view;
    float& location;
    float& target;
    unsigned int wrappedFlag;
    unsigned int stepFlag;
};

float WidthsFrom(const Axis& a, unsigned int from)
{
    float sum = 0.0f;
    for (unsigned int i = from; i < a.count; ++i)
        sum += a.entries[i].fValue;
    return sum;
}

// Moves one axis by step entries: current jumps at once, target receives the place to scroll to,
// and stepFlag marks the axis busy until CompleteMotion. A zero step or an empty axis leaves
// everything as it was, flags included.
void StepAxis(Axis a, int step, unsigned int& flags)
{
    if (step == 0 || a.count == 0)
        return;
    int count = static_cast<int>(a.count);
    unsigned int old = a.current;
    if (flags & FE_LB_NO_WRAP) {
        // Widened so that a very large step cannot overflow before it is clamped to the first or
        // last entry.
        long long next = static_cast<long long>(old) + step;
        if (next < 0)
            next = 0;
        if (next > count - 1)
            next = count - 1;
        a.current = static_cast<unsigned int>(next);
        a.target = a.entries[a.current].fCummulativeValue;
    } else {
        // The wrap arithmetic below covers one turn, so longer steps are
        // brought inside it first.
        step %= count;
        // The remainder keeps its sign, so with 5 entries 7 becomes 2 and -7 becomes -2. That
        // keeps next above -count and below 2 * count.
        int next = static_cast<int>(old) + step;
        if (next < 0) {
            // Wrapping backwards. With widths 10, 20, 30, stepping -1 from entry 0 gives w = 2 and
            // target 30; the loop lifts location to 60, where entry 0 stands on the next turn, and
            // the view then scrolls from 60 back to 30.
            unsigned int w = static_cast<unsigned int>(count + next);
            a.target = a.entries[w].fCummulativeValue;
            a.location = a.target;
            // Run backwards from where the old column would stand if the
            // list went on past its end.
            for (unsigned int i = w; i != old; i = (i + 1) % a.count)
                a.location += a.entries[i].fValue;
            a.current = w;
            flags |= a.wrappedFlag;
        } else if (next >= count) {
            // Wrapping forwards runs on past the end. With the same widths, stepping +1 from entry
            // 2 at location 30 gives target 60 while current becomes 0.
            float target = a.location;
            for (int i = static_cast<int>(old); i < next; ++i)
                target += a.entries[i % count].fValue;
            a.target = target;
            a.current = static_cast<unsigned int>(next % count);
            flags |= a.wrappedFlag;
        } else {
            a.current = static_cast<unsigned int>(next);
            a.target = a.entries[a.current].fCummulativeValue;
        }
    }
    float rest = WidthsFrom(a, a.current);
    if (rest < a.view) {
        // Too little is left after the current entry to fill the view. Without wrapping the target
        // is pulled back so the last entry ends at the view's edge: widths 10, 20, 30 and a view
        // of 40 turn target 30 into 20. With wrapping the gap is filled from the start of the
        // list, which needs the wrapped flag.
        if (flags & FE_LB_NO_WRAP)
            a.target -= a.view - rest;
        else
            flags |= a.wrappedFlag;
    }
    flags |= a.stepFlag;
}
}  // namespace

// An axis still in motion ignores new steps, but the other axis can start meanwhile. The direction
// is then taken afresh from the present location to both targets.
void FEListBox::ScrollSelection(int columns, int rows)
{
    if ((mulFlags & FE_LB_COLUMN_STEP) && (mulFlags & FE_LB_ROW_STEP))
        return;
    if (mulFlags & FE_LB_COLUMN_STEP)
        columns = 0;
    if (mulFlags & FE_LB_ROW_STEP)
        rows = 0;
    if (columns == 0 && rows == 0)
        return;
    StepAxis(Axis{mpstColumnData, mulNumColumns, mulCurrentColumn, mstViewDimensions.h, mstCurrentLocation.h,
                  mstTargetLocation.h, FE_LB_COLUMNS_WRAPPED, FE_LB_COLUMN_STEP},
             columns, mulFlags);
    StepAxis(Axis{mpstRowData, mulNumRows, mulCurrentRow, mstViewDimensions.v, mstCurrentLocation.v,
                  mstTargetLocation.v, FE_LB_ROWS_WRAPPED, FE_LB_ROW_STEP},
             rows, mulFlags);
    mulFlags |= FE_LB_SCROLLING;
    mstDirection = FEPoint{mstTargetLocation.h - mstCurrentLocation.h, mstTargetLocation.v - mstCurrentLocation.v};
    float len = Length(mstDirection);
    // A distance this short ends at once, which also keeps the division below away from zero.
    if (len < 0.1f) {
        CompleteMotion();
        return;
    }
    mstDirection.h /= len;
    mstDirection.v /= len;
}

void FEListBox::CompleteMotion()
{
    mstCurrentLocation = mstTargetLocation;
    mulFlags &= ~static_cast<unsigned int>(FE_LB_SCROLLING | FE_LB_COLUMN_STEP | FE_LB_ROW_STEP);
    // At index 0 the view can go back to location 0, since a full turn further on shows the same
    // entries. This is what ends the wrapped state; at other indices the flag stays set.
    if (mulCurrentColumn == 0) {
        mulFlags &= ~static_cast<unsigned int>(FE_LB_COLUMNS_WRAPPED);
        mstCurrentLocation.h = 0.0f;
    }
    if (mulCurrentRow == 0) {
        mulFlags &= ~static_cast<unsigned int>(FE_LB_ROWS_WRAPPED);
        mstCurrentLocation.v = 0.0f;
    }
}

// The pulse runs before the scrolling check, so the selection keeps pulsing while the list stands
// still.
void FEListBox::Update(float ticks)
{
    PulseSelectionAlpha(mfCurrentAlpha, mfAlphaDelta, ticks);
    if (!(mulFlags & FE_LB_SCROLLING))
        return;
    // mstDirection has length 1, so step is a distance. For direction (1, 0), speed (2, 5) and 3
    // ticks it is 6.
    float step = std::fabs(mstDirection.h * mstSelectionSpeed.h + mstDirection.v * mstSelectionSpeed.v) * ticks;
    mstCurrentLocation.h += mstDirection.h * step;
    mstCurrentLocation.v += mstDirection.v * step;
    // The distance left, measured along the direction. It turns negative once the target has been
    // passed, and CompleteMotion then snaps the location back onto it.
    float toTarget = (mstDirection.h * mstTargetLocation.h + mstDirection.v * mstTargetLocation.v) -
                     (mstDirection.h * mstCurrentLocation.h + mstDirection.v * mstCurrentLocation.v);
    if (toTarget < 0.0f)
        CompleteMotion();
}

namespace {
// Index of the entry that holds location, found as the first one whose successor starts beyond it.
// Starts 0, 10, 30 and location 15 give 1; location 10 also gives 1, as entry 0 ends exactly
// there. A location past the end gives the last entry.
unsigned int FirstVisible(const FEListEntryData* e, unsigned int count, float location, bool wrapped)
{
    if (count == 0)
        return 0;
    unsigned int i = count - 1;
    if (count > 1) {
        for (unsigned int k = 0; k + 1 < count; ++k)
            if (e[k + 1].fCummulativeValue > location) {
                i = k;
                break;
            }
    } else {
        i = 0;
    }
    if (!wrapped)
        return i;
    // When wrapped, a location before the found entry's start is reached by walking backwards,
    // going from entry 0 to the last one.
    float v = e[i].fCummulativeValue - location;
    for (unsigned int turn = 0; v > 0.0f; ++turn) {
        // Gives up after a full turn, so entries without size cannot keep the loop running.
        if (turn == count)
            return 0;
        i = i == 0 ? count - 1 : i - 1;
        v -= e[i].fValue;
    }
    return i;
}

// Returns one past the last visible index, and 0 for an empty axis. Widths 10, 20, 30, location 15
// and view 40: entry 1 ends at 15 in the view, entry 2 at 45, so the result is 3.
unsigned int LastVisible(const FEListEntryData* e, unsigned int count, float location, float view, bool wrapped)
{
    unsigned int f = FirstVisible(e, count, location, wrapped);
    if (count == 0)
        return f;
    float edge = e[f].fCummulativeValue + e[f].fValue - location;
    if (wrapped) {
        unsigned int steps = 0;
        unsigned int i = f;
        while (edge < view) {
            i = (i + 1) % count;
            // Stops after one turn, so no entry is listed twice even when the view is larger than
            // the whole list.
            if (i == f)
                break;
            edge += e[i].fValue;
            ++steps;
        }
        // Not reduced by count, so that first to last remains a rising range; GetCellInfo takes
        // the remainder.
        return f + steps + 1;
    }
    if (f >= count)
        return f;
    unsigned int i = f;
    while (edge < view && i + 1 < count) {
        ++i;
        edge += e[i].fValue;
    }
    return i + 1;
}

// Start of an index as produced by the visibility walk (it may run past the
// count when wrapped), relative to the view.
float StartOf(const FEListEntryData* e, unsigned int count, unsigned int index, float location, float view,
              bool wrapped)
{
    // count must not be 0 here; GetCellInfo rejects an empty grid before calling.
    unsigned int target = index % count;
    if (!wrapped)
        return e[target].fCummulativeValue - location;
    // Positions are summed up from the first entry of the walk. With widths 10, 20, 30 and
    // location 70, entry 2 starts at -40, entry 0 at -10 and entry 1 at 0.
    unsigned int i = FirstVisible(e, count, location, wrapped);
    float pos = e[i].fCummulativeValue - location;
    (void)view;
    for (unsigned int turn = 0; i != target && turn < count; ++turn) {
        pos += e[i].fValue;
        i = (i + 1) % count;
    }
    return pos;
}
}  // namespace

unsigned int FEListBox::GetFirstVisibleColumn() const
{
    return FirstVisible(mpstColumnData, mulNumColumns, mstCurrentLocation.h, (mulFlags & FE_LB_COLUMNS_WRAPPED) != 0);
}

unsigned int FEListBox::GetFirstVisibleRow() const
{
    return FirstVisible(mpstRowData, mulNumRows, mstCurrentLocation.v, (mulFlags & FE_LB_ROWS_WRAPPED) != 0);
}

unsigned int FEListBox::GetLastVisibleColumn() const
{
    return LastVisible(mpstColumnData, mulNumColumns, mstCurrentLocation.h, mstViewDimensions.h,
                       (mulFlags & FE_LB_COLUMNS_WRAPPED) != 0);
}

unsigned int FEListBox::GetLastVisibleRow() const
{
    return LastVisible(mpstRowData, mulNumRows, mstCurrentLocation.v, mstViewDimensions.v,
                       (mulFlags & FE_LB_ROWS_WRAPPED) != 0);
}

// Gives a cell's rectangle relative to the view, its visible part and its contents. When the cell
// lies outside the view it returns false with rect and justification filled, clip zero and cell
// untouched; without a grid rect is not written either.
bool FEListBox::GetCellInfo(unsigned int column, unsigned int row, FERect& rect, FERect& clip, FEListBoxCell& cell,
                            unsigned int& justification) const
{
    justification = 0;
    clip = FERect{0, 0, 0, 0};
    if (mulNumColumns == 0 || mulNumRows == 0 || !mpstCells)
        return false;
    unsigned int c = column % mulNumColumns;
    unsigned int r = row % mulNumRows;
    rect.left = StartOf(mpstColumnData, mulNumColumns, column, mstCurrentLocation.h, mstViewDimensions.h,
                        (mulFlags & FE_LB_COLUMNS_WRAPPED) != 0);
    rect.right = rect.left + mpstColumnData[c].fValue;
    // Column and row bits are merged; the cell's own justification is left to the caller in the
    // copied cell.
    justification |= mpstColumnData[c].ulJustification;
    rect.top = StartOf(mpstRowData, mulNumRows, row, mstCurrentLocation.v, mstViewDimensions.v,
                       (mulFlags & FE_LB_ROWS_WRAPPED) != 0);
    rect.bottom = rect.top + mpstRowData[r].fValue;
    justification |= mpstRowData[r].ulJustification;
    // A cell that merely touches an edge of the view counts as outside.
    if (rect.left >= mstViewDimensions.h || rect.top >= mstViewDimensions.v || rect.right <= 0.0f ||
        rect.bottom <= 0.0f)
        return false;
    // Cuts the rectangle to the view: left -5 and right 15 in a view 40 wide become 0 and 15.
    clip.left = rect.left > 0.0f ? rect.left : 0.0f;
    clip.top = rect.top > 0.0f ? rect.top : 0.0f;
    clip.right = rect.right < mstViewDimensions.h ? rect.right : mstViewDimensions.h;
    clip.bottom = rect.bottom < mstViewDimensions.v ? rect.bottom : mstViewDimensions.v;
    // A shallow copy: psString still belongs to the list box, so the caller must not free it, and
    // it is valid only until that cell's text is replaced or freed.
    cell = mpstCells[r * mulNumColumns + c];
    return true;
}
