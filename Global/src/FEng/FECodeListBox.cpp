// The code list box keeps the visible cells plus a buffer of lines around
// them as a ring over a data grid of any size. Cells are written in data
// coordinates; a write that lands outside the ring, a text longer than a
// buffer or a text cell the pool has no buffer for is cut or ignored, so the
// game can fill cells without knowing the ring's shape.
#include "Global/src/FEng/FECodeListBox.h"

#include <cstring>

#include "Global/src/FEng/FEGameInterface.h"
#include "Global/src/FEng/FEHash.h"

// Keeps a small window of cells over a larger data grid, moves it with the selection and asks the
// game for lines that come in. RealLine maps data lines to ring lines from the origin and first
// data line, so those two must change together. ScrollSelection moves the targets, then turns the
// ring and fetches new lines; SetCurrent and ScrollSelectionless leave a full refill to the next
// Update. Initialize comes before the totals, which it resets to the ring's size, and
// AllocateStrings before cells become text, since they draw buffers from its pool.
FECodeListSelectionCallback FECodeListBox::mpDefaultCallback = FECodeListBox::DefaultSelectCallback;

namespace {

// Larger grids or pools than these come only from damaged data; they are
// refused rather than allowed to exhaust memory.
constexpr unsigned long long MAX_CELLS = 1ull << 20;
constexpr unsigned long long MAX_STRING_CHARS = 1ull << 22;

// Both dimensions send the same two messages, so the receiver cannot tell from the message alone
// whether columns or rows met their end.
constexpr unsigned int MSG_AT_MAX = FEHashUpper("CLB AT MAX");
constexpr unsigned int MSG_AT_MIN = FEHashUpper("CLB AT MIN");

// x brought into 0 .. n - 1; 0 when n < 2.
int Wrap(long long x, long long n)
{
    if (n < 2)
        return 0;
    // The remainder takes the sign of x, so a negative one is lifted by n: -1 with n = 10 gives
    // -1, then 9.
    long long r = x % n;
    if (r < 0)
        r += n;
    return static_cast<int>(r);
}

// cells may be null when n is 0, as happens for a shape without rows or columns.
void DefaultCells(FEListBoxCell* cells, unsigned n)
{
    for (unsigned i = 0; i < n; ++i) {
        FEListBoxCell& c = cells[i];
        c.ulColor = 0xFFFFFFFFu;
        c.stScale.h = 1.0f;
        c.stScale.v = 1.0f;
        c.stResource.Handle = 0;
        c.stResource.UserParam = 0;
        c.stResource.ResourceIndex = 0;
        c.ulType = 0;
        c.ulJustification = 0;
        c.u.psString = nullptr;
        c.u.rect = FERect{0.0f, 0.0f, 1.0f, 1.0f};
    }
}

// One dimension of the ring, so that the column and row halves of every
// algorithm are one piece of code.
struct Axis {
    // These are references into the list box: assigning to one changes the box itself, and an Axis
    // must not outlive the box it was made from.
    unsigned int& total;
    unsigned int& visible;
    unsigned int& buffer;
    unsigned int& size;      // buffer lines: visible + 2 x buffer
    unsigned int& virt;      // data line shown first
    unsigned int& origin;    // buffer line holding it
    unsigned int& target;    // selected data line
    FEListEntryData*& entries;
    float& loc;
    float& targetLoc;
    float& view;
    unsigned int forwardFlag;
    unsigned int movedFlag;
};


Axis ColumnsAxis(FECodeListBox& l)
{
    return Axis{l.mulNumTotalColumns,     l.mulNumVisibleColumns, l.mulBufferCol,         l.mulNumColumns,
                l.mulCurrentVirtualColumn, l.mulCurrentColumn,    l.mulTargetColumn,      l.mpstColumns,
                l.mstCurrentLocation.h,    l.mstTargetLocation.h, l.mstViewDimensions.h, FE_CLB_COLUMN_FORWARD,
                FE_CLB_COLUMN_MOVED};
}

Axis RowsAxis(FECodeListBox& l)
{
    return Axis{l.mulNumTotalRows,     l.mulNumVisibleRows,   l.mulBufferRow,         l.mulNumRows,
                l.mulCurrentVirtualRow, l.mulCurrentRow,      l.mulTargetRow,         l.mpstRows,
                l.mstCurrentLocation.v, l.mstTargetLocation.v, l.mstViewDimensions.v, FE_CLB_ROW_FORWARD,
                FE_CLB_ROW_MOVED};
}

// Gives the ring line that holds data line i, or -1 when it is not buffered. The distance from the
// first visible line decides: near enough ahead or behind, it is added to or taken from the
// origin, and both directions are also tried across the wrap of the data.
int RealLine(const Axis& a, long long i)
{
    const long long T = a.total;
    const long long R = a.size;
    // An empty axis has no line to find, and Wrap would otherwise answer 0 as if there were one.
    if (T == 0 || R == 0)
        return -1;
    if (i >= T || i < 0)
        i = Wrap(i, T);
    const long long V = a.virt, B = a.buffer, O = a.origin;
    // The ring holds the B lines above the first visible one (ring
    // positions O - B .. O - 1) and the R - B lines from it on (O ..
    // O + R - B - 1). A line R - B or more past the first visible one is not
    // among the latter: its position would be one of the lines above.
    if (i >= V) {
        const long long d = i - V;
        if (d >= R - B) {
            const long long e = T - d;
            return e > B ? -1 : Wrap(O - e, R);
        }
        return Wrap(O + d, R);
    }
    const long long d = V - i;
    if (d <= B)
        return Wrap(O - d, R);
    const long long f = i + T - V;
    return f >= R - B ? -1 : Wrap(O + f, R);
}

}  // namespace

namespace {

// True only for a pointer to the start of one of this list's own buffers. The range is tested
// before the subtraction, which has a meaning only inside the block.
bool OwnsBuffer(const FECodeListBox& l, const short* p)
{
    if (!p || !l.mpsStrings || l.mulStringSize == 0)
        return false;
    if (p < l.mpsStrings || p >= l.mpsStrings + static_cast<size_t>(l.mulNumStrings) * l.mulStringSize)
        return false;
    return (p - l.mpsStrings) % l.mulStringSize == 0;
}

short* TakeBuffer(FECodeListBox& l)
{
    // The pool is a stack of pointers: entries from mulCurrentString on are free, those below it
    // are handed out. An exhausted pool gives null, which callers store in the cell as a text cell
    // without a buffer.
    if (!l.mppsStringData || l.mulCurrentString >= l.mulNumStrings)
        return nullptr;
    short* p = l.mppsStringData[l.mulCurrentString++];
    p[0] = 0;
    return p;
}

// Must run while the cell still has its old type, because the type alone tells whether u holds a
// text pointer.
void ReleaseBuffer(FECodeListBox& l, FEListBoxCell& cell)
{
    if (cell.ulType != FE_CELL_TEXT)
        return;
    short* p = cell.u.psString;
    cell.u.psString = nullptr;
    // A pointer that is not from this pool is dropped, not pushed, so TakeBuffer can never hand it
    // out. With two buffers taken, a release writes p to slot 1 and leaves the count at 1, so the
    // next take returns p.
    if (OwnsBuffer(l, p) && l.mulCurrentString > 0)
        l.mppsStringData[--l.mulCurrentString] = p;
}

void CopyText(const FECodeListBox& l, short* dst, const short* src)
{
    unsigned i = 0;
    // One element is kept for the terminator: a size of 8 takes at most 7 characters. A null
    // source leaves an empty text. The size must not be 0, which holds for a dst that came from
    // the pool.
    if (src)
        for (; i + 1 < l.mulStringSize && src[i]; ++i)
            dst[i] = src[i];
    dst[i] = 0;
}

// In centred mode the target sits in the middle of the visible lines. Scrolling without a
// selection counts as centred only while the list wraps; without wrapping ScrollSelectionless does
// the work.
bool IsCentred(const FECodeListBox& l)
{
    return (l.mulFlags & FE_CLB_SCROLL_FROM_CENTER) ||
           ((l.mulFlags & FE_CLB_SELECTIONLESS) && !(l.mulFlags & FE_CLB_NO_AUTO_WRAP));
}

void UpdateNotEmpty(FECodeListBox& l)
{
    if (l.mulNumTotalColumns && l.mulNumTotalRows)
        l.mulFlags |= FE_CLB_NOT_EMPTY;
    else
        l.mulFlags &= ~static_cast<unsigned int>(FE_CLB_NOT_EMPTY);
}

void RecalculateAxis(FECodeListBox& l, bool rows)
{
    Axis a = rows ? RowsAxis(l) : ColumnsAxis(l);
    const long long R = a.size;
    // While a scroll is pending the target has moved but the ring has not, so positions worked out
    // now would mix the two states.
    if (R == 0 || !a.entries || (l.mulFlags & FE_CLB_SCROLL_PENDING))
        return;
    float sum = 0.0f;
    int line = Wrap(static_cast<long long>(a.origin) - a.buffer, R);
    for (long long k = 0; k < R; ++k) {
        a.entries[line].fCummulativeValue = sum;
        sum += a.entries[line].fValue;
        line = Wrap(line + 1, R);
    }
    const unsigned origin = a.origin < a.size ? a.origin : 0;
    a.loc = a.entries[origin].fCummulativeValue;
    // Without wrapping, a target that is not the first visible line is aligned to the far edge of
    // the view: a line starting at 60 with size 20 in a view of 60 gives a location of 20.
    if ((l.mulFlags & FE_CLB_NO_AUTO_WRAP) && (l.mulFlags & FE_CLB_NOT_EMPTY) && a.target != a.virt) {
        const int b = RealLine(a, a.target);
        if (b >= 0)
            a.loc = a.entries[b].fCummulativeValue + a.entries[b].fValue - a.view;
    }
}

void FetchCell(FECodeListBox& l, unsigned int column, unsigned int row)
{
    // A callback set on the list takes precedence; the renderer is asked only when there is none,
    // and with neither the cells stay as they are.
    if (l.mpSetCellCallback)
        l.mpSetCellCallback(l.mpvCallbackData, &l, column, row);
    else if (l.mpobRenderer)
        l.mpobRenderer->SetCellData(&l, column, row);
}

void Notify(FECodeListBox& l, unsigned int msg)
{
    if (l.mpobRenderer)
        l.mpobRenderer->NotificationMessage(msg, &l, 0xFF, nullptr);
}

// Moves the target of one axis and notes in the flags whether the ring must follow. It does not
// turn the ring or fetch cells; CompleteScroll does that once both axes have stepped.
void StepAxis(FECodeListBox& l, bool rows, int step)
{
    Axis a = rows ? RowsAxis(l) : ColumnsAxis(l);
    if (step == 0)
        return;
    const long long next = static_cast<long long>(a.target) + step;
    if (l.mulFlags & FE_CLB_NO_AUTO_WRAP) {
        if (next >= static_cast<long long>(a.total)) {
            Notify(l, MSG_AT_MAX);
            return;
        }
        if (next < 0) {
            Notify(l, MSG_AT_MIN);
            return;
        }
    }
    // Steps of more than a turn wrap modulo the count.
    a.target = static_cast<unsigned>(Wrap(next, a.total));
    if (step > 0)
        l.mulFlags |= a.forwardFlag;
    else
        l.mulFlags &= ~a.forwardFlag;
    l.mulFlags |= a.movedFlag;
    const int b = RealLine(a, a.target);
    // A target outside the ring has no known position, so targetLoc keeps the value
    // ScrollSelection gave it and the recalculation after the scroll finds the real one.
    if (b < 0) {
        l.mulFlags |= FE_CLB_SCROLL_PENDING;
        return;
    }
    // Positions still belong to the ring as it stood before the step, the same basis as a.loc, so
    // the two can be compared.
    const float start = a.entries[b].fCummulativeValue;
    const float size = a.entries[b].fValue;
    if (IsCentred(l)) {
        a.targetLoc = start;
        l.mulFlags |= FE_CLB_SCROLL_PENDING;
    } else if (start < a.loc) {
        a.targetLoc = start;
        l.mulFlags |= FE_CLB_SCROLL_PENDING;
    } else if (start + size - a.loc <= a.view) {
        // The target is already fully in view. Clearing the moved flag makes CompleteScroll pass
        // over this axis, even if the other one scrolls.
        l.mulFlags &= ~(a.forwardFlag | a.movedFlag);
    } else {
        // Scrolls just far enough to show the end of the line: start 80, size 20, location 20 and
        // a view of 60 give 20 + 20 = 40.
        a.targetLoc = a.loc + (start + size - a.loc - a.view);
        l.mulFlags |= FE_CLB_SCROLL_PENDING;
    }
}

// Turns the ring by moving its origin, so lines that stay buffered keep their cells, and then
// fetches d lines beginning at data line first.
void CompleteScroll(FECodeListBox& l, bool rows)
{
    Axis a = rows ? RowsAxis(l) : ColumnsAxis(l);
    if (!(l.mulFlags & a.movedFlag))
        return;
    a.loc = a.targetLoc;
    const long long N = a.total, R = a.size, Vis = a.visible, B = a.buffer, T = a.target;
    // Lines shown before the target when centred: 5 visible give 2, and 4 give 1, so an even count
    // leaves the extra line after the target.
    const long long half = Vis > 0 ? (Vis - 1) / 2 : 0;
    long long d;
    long long first;
    if (l.mulFlags & a.forwardFlag) {
        if (IsCentred(l)) {
            const long long old = a.virt;
            a.virt = static_cast<unsigned>(Wrap(T - half, N));
            d = static_cast<long long>(a.virt) - old;
            if (d < 0)
                d += N;
            a.origin = static_cast<unsigned>(Wrap(a.origin + d, R));
            first = Wrap(a.virt + Vis + B - d, N);
        } else {
            long long s = T - Vis + 1;
            if (s < 0)
                s += N;
            d = s - a.virt;
            if (d < 0)
                d += N;
            a.virt = static_cast<unsigned>(s);
            a.origin = static_cast<unsigned>(Wrap(a.origin + d, R));
            first = Wrap(T + 1, N);
        }
    } else {
        if (IsCentred(l)) {
            const long long old = a.virt;
            a.virt = static_cast<unsigned>(Wrap(T - half, N));
            d = old - static_cast<long long>(a.virt);
            if (d < 0)
                d += N;
            a.origin = static_cast<unsigned>(Wrap(static_cast<long long>(a.origin) - d, R));
            first = Wrap(static_cast<long long>(a.virt) - B, N);
        } else {
            d = T - static_cast<long long>(a.virt);
            if (d > 0)
                d -= N;
            a.virt = static_cast<unsigned>(T);
            a.origin = static_cast<unsigned>(Wrap(a.origin + d, R));
            first = Wrap(T + d, N);
            d = -d;
        }
    }
    // The lines that came into the buffer, across the other dimension.
    if (rows) {
        if (l.mulNumTotalColumns && d > 0) {
            // The other dimension is walked from its first buffered line, so the cells outside the
            // view are filled too. Columns are completed before rows, so this already uses the new
            // column position.
            const int c0 = Wrap(static_cast<long long>(l.mulCurrentVirtualColumn) - l.mulBufferCol, l.mulNumTotalColumns);
            for (long long k = 0; k < d; ++k)
                for (unsigned c = 0; c < l.mulNumColumns; ++c)
                    FetchCell(l, static_cast<unsigned>(Wrap(c0 + static_cast<long long>(c), l.mulNumTotalColumns)),
                              static_cast<unsigned>(Wrap(first + k, N)));
        }
        // Positions are rebuilt from the new origin, which also replaces the location set at the
        // top of this function. This takes effect only because ScrollSelection has cleared the
        // pending flag.
        l.RecalculateCummulativeV();
    } else {
        if (l.mulNumTotalRows && d > 0) {
            const int r0 = Wrap(static_cast<long long>(l.mulCurrentVirtualRow) - l.mulBufferRow, l.mulNumTotalRows);
            for (long long k = 0; k < d; ++k)
                for (unsigned r = 0; r < l.mulNumRows; ++r)
                    FetchCell(l, static_cast<unsigned>(Wrap(first + k, N)),
                              static_cast<unsigned>(Wrap(r0 + static_cast<long long>(r), l.mulNumTotalRows)));
        }
        l.RecalculateCummulativeH();
    }
}

// Cells lie row after row, mulNumColumns to a row. Null means that the data cell is not buffered,
// and the setters then ignore the write.
FEListBoxCell* DataCell(const FECodeListBox& l, unsigned int column, unsigned int row)
{
    const int b = l.GetRealColumn(static_cast<int>(column));
    const int a = l.GetRealRow(static_cast<int>(row));
    if (b < 0 || a < 0 || !l.mpstCells)
        return nullptr;
    return &l.mpstCells[static_cast<unsigned>(a) * l.mulNumColumns + static_cast<unsigned>(b)];
}

void SetTypeResource(FECodeListBox& l, FEListBoxCell& cell, unsigned int type, uintptr_t handle,
                     uintptr_t userParam, unsigned int resourceIndex)
{
    // Released before the new type is stored, since the old type decides whether there is a
    // buffer. A text cell set to text again gets the same buffer back, emptied.
    ReleaseBuffer(l, cell);
    cell.ulType = type;
    cell.stResource.Handle = handle;
    cell.stResource.UserParam = userParam;
    cell.stResource.ResourceIndex = resourceIndex;
    if (type == FE_CELL_TEXT)
        cell.u.psString = TakeBuffer(l);
}

}  // namespace

// ---------------------------------------------------------------------------

FECodeListBox::FECodeListBox()
    : mpobRenderer(nullptr), mulNumVisibleColumns(0), mulNumVisibleRows(0), mulBufferCol(0), mulBufferRow(0),
      mulNumColumns(0), mulNumRows(0), mulFlags(FE_CLB_NO_AUTO_WRAP), mulNumTotalColumns(0), mulNumTotalRows(0),
      mulCurrentVirtualColumn(0), mulCurrentVirtualRow(0), mulCurrentColumn(0), mulCurrentRow(0),
      mulTargetColumn(0), mulTargetRow(0), mstViewDimensions{0.0f, 0.0f}, mstSelectionSpeed{1.0f, 1.0f},
      mstCurrentLocation{0.0f, 0.0f}, mstTargetLocation{0.0f, 0.0f}, mstTargetDirection{0.0f, 0.0f},
      mpstCells(nullptr), mpstColumns(nullptr), mpstRows(nullptr), mulNumStrings(0), mulStringSize(0),
      mulCurrentString(0), mppsStringData(nullptr), mpsStrings(nullptr), mfCurrentAlpha(1.0f),
      mfAlphaDelta(-1.0f / 720.0f), mstSelectionColor(255, 255, 255, 255), mpSelectionCallback(mpDefaultCallback),
      mpSetCellCallback(nullptr), mpvCallbackData(nullptr), mbFillCells(1)
{
    Type = FE_CodeList;
}

// Starts with no arrays, zero sizes and no flags, so that the Initialize call inside
// CopyProperties finds nothing old to carry over. The renderer and the callback data are shared
// with the source, not duplicated.
FECodeListBox::FECodeListBox(const FECodeListBox& src)
    : FEObject(src), mpobRenderer(src.mpobRenderer), mulNumVisibleColumns(0), mulNumVisibleRows(0), mulBufferCol(0),
      mulBufferRow(0), mulNumColumns(0), mulNumRows(0), mulFlags(0), mulNumTotalColumns(src.mulNumTotalColumns),
      mulNumTotalRows(src.mulNumTotalRows), mulCurrentVirtualColumn(0), mulCurrentVirtualRow(0), mulCurrentColumn(0),
      mulCurrentRow(0), mulTargetColumn(0), mulTargetRow(0), mstViewDimensions(src.mstViewDimensions),
      mstSelectionSpeed(src.mstSelectionSpeed), mstCurrentLocation{0.0f, 0.0f}, mstTargetLocation{0.0f, 0.0f},
      mstTargetDirection{0.0f, 0.0f}, mpstCells(nullptr), mpstColumns(nullptr), mpstRows(nullptr), mulNumStrings(0),
      mulStringSize(0), mulCurrentString(0), mppsStringData(nullptr), mpsStrings(nullptr), mfCurrentAlpha(1.0f),
      mfAlphaDelta(-1.0f / 720.0f), mstSelectionColor(src.mstSelectionColor),
      mpSelectionCallback(src.mpSelectionCallback), mpSetCellCallback(src.mpSetCellCallback),
      mpvCallbackData(src.mpvCallbackData), mbFillCells(1)
{
    Type = FE_CodeList;
    CopyProperties(src);
}

// Text cells point into the one block at mpsStrings, so no text is freed cell by cell. The
// renderer and the callback data are not owned and stay.
FECodeListBox::~FECodeListBox()
{
    delete[] mpstCells;
    delete[] mpstColumns;
    delete[] mpstRows;
    delete[] mpsStrings;
    delete[] mppsStringData;
}

FEObject* FECodeListBox::Clone()
{
    return new FECodeListBox(*this);
}

void FECodeListBox::CopyProperties(const FECodeListBox& src)
{
    // Only the flags that choose the scrolling mode are taken over; those for arrays and running
    // scrolls describe this list's own state. They are set before Initialize, whose position
    // calculation depends on the mode.
    const unsigned int kept = FE_CLB_NO_AUTO_WRAP | FE_CLB_SELECTIONLESS | FE_CLB_SCROLL_FROM_CENTER;
    mulFlags = (mulFlags & ~kept) | (src.mulFlags & kept);
    mstViewDimensions = src.mstViewDimensions;
    mstSelectionSpeed = src.mstSelectionSpeed;
    mulNumTotalColumns = src.mulNumTotalColumns;
    mulNumTotalRows = src.mulNumTotalRows;
    // The shape comes first and the pool second, because the cell loop below needs both the cells
    // and the buffers to copy into.
    Initialize(src.mulNumVisibleColumns, src.mulNumVisibleRows, src.mulBufferCol, src.mulBufferRow);
    AllocateStrings(src.mulNumStrings, src.mulStringSize);
    if (mpstColumns && src.mpstColumns && mulNumColumns == src.mulNumColumns)
        std::memcpy(mpstColumns, src.mpstColumns, mulNumColumns * sizeof(FEListEntryData));
    if (mpstRows && src.mpstRows && mulNumRows == src.mulNumRows)
        std::memcpy(mpstRows, src.mpstRows, mulNumRows * sizeof(FEListEntryData));
    if (mpstCells && src.mpstCells && mulNumColumns == src.mulNumColumns && mulNumRows == src.mulNumRows) {
        const unsigned n = mulNumColumns * mulNumRows;
        for (unsigned i = 0; i < n; ++i) {
            FEListBoxCell& d = mpstCells[i];
            const FEListBoxCell& s = src.mpstCells[i];
            // The cell's own buffer goes back before its type is overwritten, otherwise it would
            // be lost to the pool.
            ReleaseBuffer(*this, d);
            d.ulColor = s.ulColor;
            d.ulType = s.ulType;
            d.stScale = s.stScale;
            d.stResource = s.stResource;
            d.ulJustification = s.ulJustification;
            if (s.ulType == FE_CELL_TEXT) {
                // The copy takes a buffer from its own pool; sharing the source's pointer would
                // leave it dangling once the source is destroyed.
                d.u.psString = TakeBuffer(*this);
                if (d.u.psString && OwnsBuffer(src, s.u.psString))
                    CopyText(*this, d.u.psString, s.u.psString);
            } else {
                d.u.rect = s.u.rect;
            }
        }
    }
    // The copied entries carry the source's positions, which belong to the source's origin, so
    // they are worked out again for this list.
    RecalculateCummulative();
}

// ---------------------------------------------------------------------------
// Text buffers.





void FECodeListBox::AllocateStrings(unsigned int count, unsigned int size)
{
    // Multiplied in 64 bits, so a large count and size cannot wrap round to a small product and
    // slip under the limit. A refused request leaves the old pool in place.
    const unsigned long long chars = static_cast<unsigned long long>(count) * size;
    if (chars > MAX_STRING_CHARS)
        return;
    short* oldStrings = mpsStrings;
    short** oldStack = mppsStringData;
    const short* oldEnd = oldStrings + static_cast<size_t>(mulNumStrings) * mulStringSize;
    mpsStrings = nullptr;
    mppsStringData = nullptr;
    mulNumStrings = 0;
    mulStringSize = 0;
    mulCurrentString = 0;
    if (count && size) {
        // One zeroed block holds all buffers, and the pointer stack starts with each of them free.
        // A count or size of 0 leaves the list without a pool.
        mpsStrings = new short[chars]();
        mppsStringData = new short*[count];
        for (unsigned i = 0; i < count; ++i)
            mppsStringData[i] = mpsStrings + static_cast<size_t>(i) * size;
        mulNumStrings = count;
        mulStringSize = size;
    }
    // Text cells of the old pool move to the new one in ring order. If the new pool is smaller,
    // the later cells end up with a null text; if its buffers are shorter, texts are cut.
    if (oldStrings && mpstCells) {
        const unsigned n = mulNumColumns * mulNumRows;
        for (unsigned i = 0; i < n; ++i) {
            FEListBoxCell& c = mpstCells[i];
            if (c.ulType != FE_CELL_TEXT)
                continue;
            short* old = c.u.psString;
            c.u.psString = TakeBuffer(*this);
            if (c.u.psString && old && old >= oldStrings && old < oldEnd)
                CopyText(*this, c.u.psString, old);
        }
    }
    // Freed only now, because the loop above still reads the old texts.
    delete[] oldStrings;
    delete[] oldStack;
}

// ---------------------------------------------------------------------------
// Shape.

void FECodeListBox::Initialize(unsigned int visibleColumns, unsigned int visibleRows, unsigned int bufferColumns,
                               unsigned int bufferRows)
{
    // Each dimension has a buffer on both sides: 3 visible and a buffer of 1 make 5. The sums are
    // made in 64 bits, and a refused shape leaves the list unchanged.
    const unsigned long long cols = visibleColumns + 2ull * bufferColumns;
    const unsigned long long rows = visibleRows + 2ull * bufferRows;
    if (cols > MAX_CELLS || rows > MAX_CELLS || cols * rows > MAX_CELLS)
        return;
    const unsigned nc = static_cast<unsigned>(cols);
    const unsigned nr = static_cast<unsigned>(rows);

    FEListBoxCell* cells = (nc != 0 && nr != 0) ? new FEListBoxCell[nc * nr] : nullptr;
    DefaultCells(cells, nc * nr);
    FEListEntryData* colEntries = nc ? new FEListEntryData[nc]() : nullptr;
    FEListEntryData* rowEntries = nr ? new FEListEntryData[nr]() : nullptr;

    if (mulFlags & FE_CLB_ARRAYS_MADE) {
        for (unsigned r = 0; r < mulNumRows; ++r)
            for (unsigned c = 0; c < mulNumColumns; ++c) {
                FEListBoxCell& old = mpstCells[r * mulNumColumns + c];
                // Cells keep their row and column in the ring. A kept cell takes its text pointer
                // along, so its buffer is not released; a cell outside the new shape gives its
                // buffer back.
                if (r < nr && c < nc)
                    cells[r * nc + c] = old;
                else
                    ReleaseBuffer(*this, old);
            }
        for (unsigned c = 0; c < mulNumColumns && c < nc; ++c)
            colEntries[c] = mpstColumns[c];
        for (unsigned r = 0; r < mulNumRows && r < nr; ++r)
            rowEntries[r] = mpstRows[r];
    }
    delete[] mpstCells;
    delete[] mpstColumns;
    delete[] mpstRows;
    mpstCells = cells;
    mpstColumns = colEntries;
    mpstRows = rowEntries;

    mulNumVisibleColumns = visibleColumns;
    mulNumVisibleRows = visibleRows;
    mulBufferCol = bufferColumns;
    mulBufferRow = bufferRows;
    mulNumColumns = nc;
    mulNumRows = nr;
    // An origin beyond the smaller ring would index past the new arrays.
    if (mulCurrentColumn >= nc)
        mulCurrentColumn = 0;
    if (mulCurrentRow >= nr)
        mulCurrentRow = 0;
    // The totals start out equal to the ring's size, buffers included, so a data grid of another
    // size must be announced after this call, each time it is made.
    SetTotalNumColumns(nc);
    SetTotalNumRows(nr);
    mulFlags |= FE_CLB_ARRAYS_MADE;
}


unsigned int FECodeListBox::CalculateCurrentFromTarget(unsigned int target, unsigned int total,
                                                       unsigned int visible) const
{
    if (!IsCentred(*this))
        return target;
    const long long half = visible > 0 ? (visible - 1) / 2 : 0;
    return static_cast<unsigned int>(Wrap(static_cast<long long>(target) - half, total));
}


void FECodeListBox::SetTotalNumColumns(unsigned int n)
{
    mulNumTotalColumns = n;
    // Done before the positions, because RecalculateAxis reads this flag. The selected line is
    // kept as it is, even if n is now smaller.
    UpdateNotEmpty(*this);
    mulCurrentVirtualColumn = CalculateCurrentFromTarget(mulTargetColumn, n, mulNumVisibleColumns);
    if (IsCentred(*this))
        RecalculateCummulativeH();
}

void FECodeListBox::SetTotalNumRows(unsigned int n)
{
    mulNumTotalRows = n;
    UpdateNotEmpty(*this);
    mulCurrentVirtualRow = CalculateCurrentFromTarget(mulTargetRow, n, mulNumVisibleRows);
    if (IsCentred(*this))
        RecalculateCummulativeV();
}

void FECodeListBox::SetCurrent(unsigned int column, unsigned int row)
{
    mulCurrentColumn = 0;
    mulCurrentRow = 0;
    mulTargetColumn = column;
    mulTargetRow = row;
    mulCurrentVirtualColumn = CalculateCurrentFromTarget(column, mulNumTotalColumns, mulNumVisibleColumns);
    mulCurrentVirtualRow = CalculateCurrentFromTarget(row, mulNumTotalRows, mulNumVisibleRows);
    // A pending flag left set would make the recalculation below return without doing anything.
    mulFlags &= ~static_cast<unsigned int>(FE_CLB_SCROLL_PENDING | FE_CLB_COLUMN_FORWARD | FE_CLB_ROW_FORWARD |
                                           FE_CLB_COLUMN_MOVED | FE_CLB_ROW_MOVED);
    mbFillCells = 1;
    RecalculateCummulative();
    mstTargetLocation = mstCurrentLocation;
}

// Moves the rows only; the column position and the scroll flags stay, yet the next Update still
// refills the whole ring.
void FECodeListBox::SetCurrentRow(unsigned int row)
{
    mulCurrentRow = 0;
    mulTargetRow = row;
    mulCurrentVirtualRow = CalculateCurrentFromTarget(row, mulNumTotalRows, mulNumVisibleRows);
    mbFillCells = 1;
    RecalculateCummulativeV();
}

void FECodeListBox::SetAutoWrap(bool wrap)
{
    if (wrap)
        mulFlags &= ~static_cast<unsigned int>(FE_CLB_NO_AUTO_WRAP);
    else
        mulFlags |= FE_CLB_NO_AUTO_WRAP;
}

void FECodeListBox::ScrollFromCenter(bool center)
{
    if (center) {
        mulFlags |= FE_CLB_SCROLL_FROM_CENTER;
        // Centring needs wrapping, so that there are lines before the first one. Turning it off
        // again does not bring back the no-wrap flag; SetAutoWrap has to do that.
        mulFlags &= ~static_cast<unsigned int>(FE_CLB_SELECTIONLESS | FE_CLB_NO_AUTO_WRAP);
    } else {
        mulFlags &= ~static_cast<unsigned int>(FE_CLB_SCROLL_FROM_CENTER);
    }
}

// The wrap flag is left alone, and it decides how the list then scrolls: centred when wrapping,
// through ScrollSelectionless when not.
void FECodeListBox::SelectionlessScroll(bool selectionless)
{
    if (selectionless) {
        mulFlags |= FE_CLB_SELECTIONLESS;
        mulFlags &= ~static_cast<unsigned int>(FE_CLB_SCROLL_FROM_CENTER);
    } else {
        mulFlags &= ~static_cast<unsigned int>(FE_CLB_SELECTIONLESS);
    }
}

int FECodeListBox::GetRealColumn(int dataColumn) const
{
    // The cast is needed because Axis holds writable references; RealLine only reads them, so the
    // list stays unchanged.
    return RealLine(ColumnsAxis(const_cast<FECodeListBox&>(*this)), dataColumn);
}

int FECodeListBox::GetRealRow(int dataRow) const
{
    return RealLine(RowsAxis(const_cast<FECodeListBox&>(*this)), dataRow);
}

// ---------------------------------------------------------------------------
// Positions.


void FECodeListBox::RecalculateCummulativeH()
{
    RecalculateAxis(*this, false);
}

void FECodeListBox::RecalculateCummulativeV()
{
    RecalculateAxis(*this, true);
}

// ---------------------------------------------------------------------------
// Filling.


void FECodeListBox::FillAllCells()
{
    // Without this test Wrap would answer 0 for an empty grid, and the game would be asked for a
    // cell that does not exist.
    if (!mulNumTotalColumns || !mulNumTotalRows || !mulNumColumns || !mulNumRows)
        return;
    const int r0 = Wrap(static_cast<long long>(mulCurrentVirtualRow) - mulBufferRow, mulNumTotalRows);
    const int c0 = Wrap(static_cast<long long>(mulCurrentVirtualColumn) - mulBufferCol, mulNumTotalColumns);
    // Runs over the size of the ring, not of the data. A grid smaller than the ring wraps, so the
    // same data cell can be asked for more than once.
    for (unsigned r = 0; r < mulNumRows; ++r)
        for (unsigned c = 0; c < mulNumColumns; ++c)
            FetchCell(*this, static_cast<unsigned>(Wrap(c0 + static_cast<long long>(c), mulNumTotalColumns)),
                      static_cast<unsigned>(Wrap(r0 + static_cast<long long>(r), mulNumTotalRows)));
}

// ---------------------------------------------------------------------------
// Selection.




void FECodeListBox::ScrollSelection(int columns, int rows)
{
    // A step that finds its target outside the ring sets no new location, so a defined one is
    // needed beforehand.
    mstTargetLocation = mstCurrentLocation;
    // Without selection and wrapping there is no target to follow; the window itself moves.
    if ((mulFlags & FE_CLB_NO_AUTO_WRAP) && (mulFlags & FE_CLB_SELECTIONLESS)) {
        ScrollSelectionless(columns, rows);
        return;
    }
    // Both axes step before either ring turns, so one call can scroll diagonally.
    StepAxis(*this, false, columns);
    StepAxis(*this, true, rows);
    if (mulFlags & FE_CLB_SCROLL_PENDING) {
        // Cleared before the scrolls are completed, since RecalculateAxis does nothing while it is
        // set. The moved flags must last until both calls are done, as they tell which axis has
        // work.
        mulFlags &= ~static_cast<unsigned int>(FE_CLB_SCROLL_PENDING);
        CompleteScroll(*this, false);
        CompleteScroll(*this, true);
        mulFlags &= ~static_cast<unsigned int>(FE_CLB_COLUMN_FORWARD | FE_CLB_ROW_FORWARD | FE_CLB_COLUMN_MOVED |
                                               FE_CLB_ROW_MOVED);
    }
}

namespace {

// One dimension of a selection-less step: the step actually taken.
long long ClampSelectionless(long long step, long long virt, long long visible, long long total, bool& atMin,
                             bool& atMax)
{
    if (step == 0)
        return 0;
    // Everything fits already, so any step meets both ends and both messages are sent.
    if (visible >= total) {
        atMin = atMax = true;
        return 0;
    }
    const long long n = virt + step;
    if (n < 0) {
        atMin = true;
        return -virt;
    }
    // The last first line is total - visible. With 10 lines and 4 visible that is 6: from 5 a step
    // of 3 is cut to 1 and reported, while a step of 1 arrives exactly and is not.
    if (n >= total - visible) {
        if (n > total - visible)
            atMax = true;
        return total - visible - virt;
    }
    return step;
}

}  // namespace

void FECodeListBox::ScrollSelectionless(int columns, int rows)
{
    bool minC = false, maxC = false, minR = false, maxR = false;
    const long long dc =
        ClampSelectionless(columns, mulCurrentVirtualColumn, mulNumVisibleColumns, mulNumTotalColumns, minC, maxC);
    if (minC)
        Notify(*this, MSG_AT_MIN);
    if (maxC)
        Notify(*this, MSG_AT_MAX);
    const long long dr = ClampSelectionless(rows, mulCurrentVirtualRow, mulNumVisibleRows, mulNumTotalRows, minR, maxR);
    if (minR)
        Notify(*this, MSG_AT_MIN);
    if (maxR)
        Notify(*this, MSG_AT_MAX);
    // Nothing moved, so the cells are still right and a refill is spared.
    if (dc == 0 && dr == 0)
        return;
    // Both origins go back to 0 even if one axis moved, which changes where data lines belong in
    // the ring. That is why the whole ring is refilled on the next Update.
    mulCurrentColumn = 0;
    mulCurrentRow = 0;
    mulCurrentVirtualColumn = static_cast<unsigned>(mulCurrentVirtualColumn + dc);
    // With the target equal to the first visible line, RecalculateAxis aligns to the start of that
    // line and not to the far edge of the view.
    mulTargetColumn = mulCurrentVirtualColumn;
    mulCurrentVirtualRow = static_cast<unsigned>(mulCurrentVirtualRow + dr);
    mulTargetRow = mulCurrentVirtualRow;
    RecalculateCummulativeH();
    RecalculateCummulativeV();
    mbFillCells = 1;
}

// ---------------------------------------------------------------------------
// Cells.


void FECodeListBox::SetCellString(unsigned int column, unsigned int row, const short* text)
{
    FEListBoxCell* cell = DataCell(*this, column, row);
    // Only a text cell that holds a buffer of this list can take text, so the type has to be set
    // before the string.
    if (!cell || cell->ulType != FE_CELL_TEXT || !OwnsBuffer(*this, cell->u.psString))
        return;
    CopyText(*this, cell->u.psString, text);
}

void FECodeListBox::SetCellType(unsigned int column, unsigned int row, unsigned int type)
{
    FEListBoxCell* cell = DataCell(*this, column, row);
    // Setting the type a cell already has keeps its text; going on would empty the buffer.
    if (!cell || cell->ulType == type)
        return;
    ReleaseBuffer(*this, *cell);
    cell->ulType = type;
    if (type == FE_CELL_TEXT)
        cell->u.psString = TakeBuffer(*this);
}


// Unlike the setters above, this takes a column of the ring, not of the data, and changes it in
// all buffered rows.
void FECodeListBox::SetColumnTypeResource(unsigned int bufferColumn, unsigned int type, uintptr_t handle,
                                          uintptr_t userParam, unsigned int resourceIndex)
{
    if (bufferColumn >= mulNumColumns || !mpstCells)
        return;
    for (unsigned r = 0; r < mulNumRows; ++r)
        SetTypeResource(*this, mpstCells[r * mulNumColumns + bufferColumn], type, handle, userParam, resourceIndex);
}

void FECodeListBox::SetAllTypeResource(unsigned int type, uintptr_t handle, uintptr_t userParam,
                                       unsigned int resourceIndex)
{
    if (!mpstCells)
        return;
    // Buffers go out in ring order, so if the pool is smaller than the ring, the last cells are
    // left without one.
    for (unsigned i = 0; i < mulNumColumns * mulNumRows; ++i)
        SetTypeResource(*this, mpstCells[i], type, handle, userParam, resourceIndex);
}

bool FECodeListBox::GetCellInfo(unsigned int column, unsigned int row, FERect& rect, FERect& clip,
                                FEListBoxCell& cell, unsigned int& justification) const
{
    const int b = GetRealColumn(static_cast<int>(column));
    const int a = GetRealRow(static_cast<int>(row));
    // A cell outside the ring leaves every output argument untouched.
    if (b < 0 || a < 0 || !mpstCells)
        return false;
    const FEListEntryData& ce = mpstColumns[b];
    const FEListEntryData& re = mpstRows[a];
    // Entry positions count from the first buffered line, so taking off the current location makes
    // them relative to the view. Lines above it come out negative.
    rect.left = ce.fCummulativeValue - mstCurrentLocation.h;
    rect.right = rect.left + ce.fValue;
    rect.top = re.fCummulativeValue - mstCurrentLocation.v;
    rect.bottom = rect.top + re.fValue;
    justification = ce.ulJustification | re.ulJustification;
    clip = FERect{0.0f, 0.0f, 0.0f, 0.0f};
    const float w = mstViewDimensions.h, h = mstViewDimensions.v;
    // A cell that merely touches an edge counts as hidden. It returns false with rect and
    // justification set, an empty clip and cell unwritten.
    if (rect.left >= w || rect.top >= h || rect.right <= 0.0f || rect.bottom <= 0.0f)
        return false;
    clip.left = rect.left > 0.0f ? rect.left : 0.0f;
    clip.top = rect.top > 0.0f ? rect.top : 0.0f;
    clip.right = rect.right < w ? rect.right : w;
    clip.bottom = rect.bottom < h ? rect.bottom : h;
    cell = mpstCells[static_cast<unsigned>(a) * mulNumColumns + static_cast<unsigned>(b)];
    // An axis without a buffer is left out of the comparison: with a column buffer of 0 and a row
    // buffer of 1, the whole target row is highlighted.
    const bool otherColumn = mulBufferCol != 0 && column % mulNumTotalColumns != mulTargetColumn;
    const bool otherRow = mulBufferRow != 0 && row % mulNumTotalRows != mulTargetRow;
    // Only the caller's copy is coloured, so the stored cell keeps its own colour when the
    // selection moves on.
    if (!otherColumn && !otherRow && !(mulFlags & (FE_CLB_SELECTIONLESS | FE_CLB_NO_HIGHLIGHT)))
        cell.ulColor = static_cast<unsigned int>(mstSelectionColor);
    return true;
}

// ---------------------------------------------------------------------------
// Per frame.

void FECodeListBox::Update(float ticks)
{
    // Refills are put off to here, so several jumps within one frame cost a single fetch.
    if (mbFillCells) {
        FillAllCells();
        mbFillCells = 0;
    }
    // Runs before the alpha is advanced, so the colour it sets uses the value left by the previous
    // Update.
    if (mpSelectionCallback)
        mpSelectionCallback(this);
    PulseSelectionAlpha(mfCurrentAlpha, mfAlphaDelta, ticks);
}

void FECodeListBox::DefaultSelectCallback(FECodeListBox* list)
{
    // The fraction is dropped: an alpha of 0.5 gives 127.
    if (list)
        list->mstSelectionColor.a = static_cast<int>(255.0f * list->mfCurrentAlpha);
}
