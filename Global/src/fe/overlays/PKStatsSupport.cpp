/*
 * Runs the browsing that sorted statistics screens have in common: finding their objects, filling
 * cells, moving the highlight and re-sorting. A screen's messages enter through ListMessage, which
 * changes the highlight or the sort and then refreshes the bars, help line and arrows that depend
 * on it. Cell text goes the other way: a request for a cell reaches SetCellData, which asks the
 * derived screen's virtual methods for the text and hands it to the list as 16-bit characters. Two
 * positions are kept apart throughout: mColumnIndex and mRowIndex are places on screen, while a
 * list's target column and row are places in the whole table. The derived screen must call
 * FindListObjects before the lists can show anything, and sort before shaping or filling them.
 */
#include "Global/src/fe/overlays/PKStatsSupport.h"

#include <cstdio>

#include <initializer_list>

#include "Global/src/FEng/FECodeListBox.h"
#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/db/DBSeasonModes.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlays/PKStatsText.h"
#include "Global/src/sound/SFXManager.h"

namespace statsui {

float Quotient(float a, unsigned b)
{
    return b == 0 ? 0.0f : a / static_cast<float>(b);
}

// Minutes are not carried into hours: 125 gives "2:05" and 3600 gives "60:00".
void FormatClock(char* out, size_t size, unsigned seconds)
{
    std::snprintf(out, size, "%u:%02u", seconds / 60, seconds % 60);
}

// The front end manager's engine comes first, the packages' shared one second. Either may be
// missing, so callers must be ready for null.
FEngine* Engine()
{
    return pFEManager && pFEManager->mFEng ? pFEManager->mFEng : cPackage::mpFEng;
}

void Queue(const char* message)
{
    if (FEngine* engine = Engine())
        engine->QueueMessage(FEHashUpper(message), nullptr, nullptr, nullptr, 0);
}

namespace {
// The type check is what justifies the static_cast in the three finders below: an object with the
// right name but another type is returned as null.
FEObject* FindOfType(cPackage& screen, const char* name, FEObjType type)
{
    FEObject* o = screen.FindObject(name);
    return o && o->Type == type ? o : nullptr;
}
}  // namespace

FEString* FindString(cPackage& screen, const char* name)
{
    return static_cast<FEString*>(FindOfType(screen, name, FE_String));
}

FEImage* FindImage(cPackage& screen, const char* name)
{
    return static_cast<FEImage*>(FindOfType(screen, name, FE_Image));
}

FECodeListBox* FindList(cPackage& screen, const char* name)
{
    return static_cast<FECodeListBox*>(FindOfType(screen, name, FE_CodeList));
}

void SetText(FEString* string, const char* text)
{
    if (string)
        string->SetString(text ? text : "");
}

void PlayScript(FEObject* object, const char* script)
{
    if (!object || !script)
        return;
    // An object without that script keeps the one it has.
    if (FEScript* s = object->FindScript(FEHashUpper(script)))
        object->SetScript(s);
}

void PositionBar(const char* package, const char* bar, long n)
{
    char name[32];
    std::snprintf(name, sizeof name, "POSITION %ld", n);
    PlayScript(cPackage::UnsafeFindObject(package, bar), name);
}

void InitializeList(cPackage& screen, FECodeListBox* list, unsigned rows, unsigned columns,
                    void (*setCell)(void*, FECodeListBox*, unsigned, unsigned))
{
    if (!list)
        return;
    // These zeros are what the cells get when the package holds no "FONT" object.
    uintptr_t handle = 0, userParam = 0;
    unsigned resourceIndex = 0;
    if (FEObject* font = screen.FindObject("FONT")) {
        handle = font->Handle;
        userParam = font->UserParam;
        resourceIndex = font->ResourceIndex;
    }
    list->SetTotalNumRows(rows);
    list->SetTotalNumColumns(columns);
    list->SetAllTypeResource(FE_CELL_TEXT, handle, userParam, resourceIndex);
    list->mpSelectionCallback = nullptr;
    // The callback and its data must be in place before FillAllCells. The data pointer is a
    // cPackage*, so a callback has to cast it back to that type before going on to its own screen
    // class.
    if (setCell) {
        list->mpSetCellCallback = setCell;
        list->mpvCallbackData = &screen;
        list->FillAllCells();
    }
}

void FillVisibleCells(cPackage& screen, FECodeListBox* list, unsigned count, bool headingAlways)
{
    if (!list)
        return;
    // Rows are counted from the top of the table, not from the scrolled position. With 5 visible
    // rows and 1 buffered, r runs from 0 to 6, and a count of 3 lets only rows 0 to 2 through.
    // Columns have no such limit, so the screen can be asked for a column past its last one.
    for (unsigned c = 0; c <= list->mulNumVisibleColumns + list->mulBufferCol; ++c)
        for (unsigned r = 0; r <= list->mulNumVisibleRows + list->mulBufferRow; ++r)
            if (r < count || (headingAlways && r == 0))
                screen.SetCellData(list, c, r);
}

void UpdateSideArrows(FEImage* left, FEImage* right, int columnIndex, const FECodeListBox* heading,
                      unsigned columnCount)
{
    PlayScript(static_cast<FEObject*>(left), columnIndex != -1 ? "PULSE" : "HIDE");
    // Testing columnCount first keeps columnCount - 1 from wrapping round on an empty table.
    const bool last = heading && columnCount > 0 && heading->mulTargetColumn == columnCount - 1;
    PlayScript(static_cast<FEObject*>(right), last ? "HIDE" : "PULSE");
}

void UpdateUpDownArrows(FEImage* up, FEImage* down, const FECodeListBox* names, int rowIndex)
{
    if (!names || names->mulNumTotalRows <= names->mulNumVisibleRows) {
        PlayScript(static_cast<FEObject*>(up), "HIDE");
        PlayScript(static_cast<FEObject*>(down), "HIDE");
        return;
    }
    // The first row on screen is the target row less the highlight's place.
    const long long first = static_cast<long long>(names->mulTargetRow) - rowIndex;
    // With 30 rows, 10 visible, target row 14 and the highlight at place 4, the view starts at row
    // 10. It ends before row 20, so both arrows pulse.
    const bool below = first + names->mulNumVisibleRows < names->mulNumTotalRows;
    PlayScript(static_cast<FEObject*>(down), below ? "PULSE" : "HIDE");
    PlayScript(static_cast<FEObject*>(up), first == 0 ? "HIDE" : "PULSE");
}

// While the heading's target column is not 0, both lists move one column left, and the highlight
// moves with them unless it is already at place 0. From target 5 and place 2 it goes to place 1;
// from target 5 and place 0 it stays and the columns pass beneath it. Only at target 0 does the
// highlight step to -1, the name column.
bool ScrollLeft(int& columnIndex, FECodeListBox* heading, FECodeListBox* values)
{
    if (heading && heading->mulTargetColumn != 0) {
        if (columnIndex > 0)
            --columnIndex;
    } else if (columnIndex == -1) {
        return false;
    } else {
        columnIndex = -1;
        // The lists already stand on their first column.
        return true;
    }
    if (heading)
        heading->ScrollSelection(-1, 0);
    if (values)
        values->ScrollSelection(-1, 0);
    return true;
}

void ScrollRight(int& columnIndex, FECodeListBox* heading, FECodeListBox* values)
{
    if (columnIndex == -1) {
        columnIndex = 0;
        return;
    }
    // The highlight stops at the last visible place while the lists go on scrolling: with 6
    // visible columns it stays at 5. The cast comes before the subtraction so that 0 visible
    // columns gives -1 and not a huge unsigned number.
    if (heading && columnIndex < static_cast<int>(heading->mulNumVisibleColumns) - 1)
        ++columnIndex;
    if (heading)
        heading->ScrollSelection(1, 0);
    if (values)
        values->ScrollSelection(1, 0);
}

void ScrollUp(int& rowIndex)
{
    if (rowIndex > 0)
        --rowIndex;
}

void ScrollDown(int& rowIndex, const FECodeListBox* names)
{
    if (!names)
        return;
    // Both limits count: 4 rows in a view of 10 stop the highlight at place 3, and an empty list
    // leaves it at 0.
    if (rowIndex < static_cast<int>(names->mulNumVisibleRows) - 1 && rowIndex < static_cast<int>(names->mulNumTotalRows) - 1)
        ++rowIndex;
}

cDBDataTree* Bracket(eTourneyType type)
{
    cDBDataTree* tree = cDBDataTree::mDBDataTreeInstance;
    return tree && cDBDataTree::mType == type ? tree : nullptr;
}

// A missing bracket, or one of the other type, counts as not finished and leads to the ordinary
// central screen. When the result is false nothing has been queued.
bool QueueModeCentral(int area)
{
    if (area == eFE_FRANCHISE) {
        Queue("Go To Globe");
    } else if (area == eFE_PLAYOFF) {
        cDBDataTree* tree = Bracket(eTourney_PLAYOFF);
        Queue(tree && tree->AreAllUserTeamsDone() ? "Go To Velmont Cup Central" : "Go To Playoff Central");
    } else if (area == eFE_TOURNEY) {
        cDBDataTree* tree = Bracket(eTourney_ROUND_ROBIN);
        Queue(tree && tree->AreAllUserTeamsDone() ? "Go To Dunmar Cup Central" : "Go To Tourney Central");
    } else if (area == eFE_SEASON) {
        Queue("Go To Season Central");
    } else {
        return false;
    }
    return true;
}

}  // namespace statsui

namespace {

// These use the same hash as statsui::Queue, so ListMessage can compare numbers instead of
// strings.
const unsigned MSG_AT_MAX = FEHashUpper("CLB AT MAX");
const unsigned MSG_SORT = FEHashUpper("Sort");
const unsigned MSG_LEFT = FEHashUpper("Scroll Left");
const unsigned MSG_RIGHT = FEHashUpper("Scroll Right");
const unsigned MSG_UP = FEHashUpper("Scroll Up");
const unsigned MSG_DOWN = FEHashUpper("Scroll Down");

}  // namespace

// Browsing starts on the first value column, in descending order. The object pointers stay null
// until FindListObjects runs, and that leaves mRankString alone, so a screen that shows a rank
// must set it itself.
cPKStatsList::cPKStatsList(const char* packageName, unsigned sortFieldCount)
    : cPackage(packageName, 0xFFFFFFFFu), mStatsTypeString(nullptr), mRankString(nullptr), mArrowUpImage(nullptr),
      mArrowDownImage(nullptr), mArrowLeftImage(nullptr), mArrowRightImage(nullptr), mNameList(nullptr),
      mHeadingList(nullptr), mStatsList(nullptr), mSortField(0), mSortFieldCount(sortFieldCount),
      mSortedItemsCount(0), mColumnIndex(0), mRowIndex(0), mDirection(eDESCENDANT), mDBSort(cDBSort::Acquire())
{
}

// Balances the Acquire in the constructor, and only if that returned a sort.
cPKStatsList::~cPKStatsList()
{
    if (mDBSort)
        cDBSort::Release();
}

void cPKStatsList::FindListObjects()
{
    mStatsTypeString = statsui::FindString(*this, "STATISTIC TYPE");
    mArrowUpImage = statsui::FindImage(*this, "ARROW_UP");
    mArrowDownImage = statsui::FindImage(*this, "ARROW_DOWN");
    mArrowLeftImage = statsui::FindImage(*this, "ARROW_LEFT");
    mArrowRightImage = statsui::FindImage(*this, "ARROW_RIGHT");
    mNameList = statsui::FindList(*this, "TEAM LIST");
    mHeadingList = statsui::FindList(*this, "HEADING LIST");
    mStatsList = statsui::FindList(*this, "STATS LIST");
}

void cPKStatsList::SetListButtonSounds()
{
    SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_LEFT, ET_SE_MENU_FRA_COLUMNSMOVE);
    SetButtonSound(ePKS_RIGHT, ET_SE_MENU_FRA_COLUMNSMOVE);
    SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_FRA_SORT);
}

void cPKStatsList::GetStatsString(unsigned column, unsigned row, short* out, size_t size)
{
    if (!out || size == 0)
        return;
    char text[statsui::CELL_TEXT_SIZE] = "";
    StatText(column, row, text, sizeof text);
    size_t n = 0;
    // size counts characters, not bytes, and n + 1 keeps room for the terminator. Going through
    // unsigned char stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    for (; text[n] && n + 1 < size; ++n)
        out[n] = static_cast<short>(static_cast<unsigned char>(text[n]));
    out[n] = 0;
}

bool cPKStatsList::SetCellData(FECodeListBox* list, unsigned column, unsigned row)
{
    // The null test has to come first, because a list the package lacks is itself a null member
    // and would match a null argument.
    if (!list || (list != mNameList && list != mHeadingList && list != mStatsList))
        return false;
    char text[statsui::CELL_TEXT_SIZE] = "";
    short wide[statsui::CELL_TEXT_SIZE];
    if (list == mStatsList) {
        GetStatsString(column, row, wide, statsui::CELL_TEXT_SIZE);
        list->SetCellString(column, row, wide);
        return true;
    }
    if (list == mNameList)
        NameText(row, text, sizeof text);
    else
        GetStatsHeading(text, sizeof text, ColumnCode(column));
    // CharToWide is given no size, so wide must hold at least as many characters as text.
    CharToWide(text, wide);
    list->SetCellString(column, row, wide);
    return true;
}

// Uses mSortedItemsCount as it stands, so the rows must be counted beforehand. The sort field,
// direction and highlight places are left unchanged for the caller to deal with.
void cPKStatsList::ShapeLists(unsigned columns)
{
    mSortFieldCount = columns;
    for (FECodeListBox* list : {mStatsList, mHeadingList})
        if (list)
            list->SetTotalNumColumns(mSortFieldCount);
    for (FECodeListBox* list : {mNameList, mStatsList})
        if (list) {
            list->SetTotalNumRows(mSortedItemsCount);
            list->SetCurrentRow(0);
        }
}

void cPKStatsList::FillRows()
{
    statsui::FillVisibleCells(*this, mNameList, mSortedItemsCount);
    statsui::FillVisibleCells(*this, mStatsList, mSortedItemsCount);
}

void cPKStatsList::RefillRows()
{
    // Headings depend on the column alone, so a new order leaves them valid.
    for (FECodeListBox* list : {mNameList, mStatsList})
        if (list)
            list->FillAllCells();
}

void cPKStatsList::UpdateHilite()
{
    statsui::PositionBar(mpPackageName, "HORIZONTAL BAR", static_cast<long>(mRowIndex) + 1);
    // The name column is -1 and takes position 1, so the first value column, 0, takes position 2.
    statsui::PositionBar(mpPackageName, "VERTICAL BAR", static_cast<long>(mColumnIndex) + 2);
    if (!mRankString || !mNameList)
        return;
    const unsigned target = mNameList->mulTargetRow;
    const unsigned count = mDBSort ? mDBSort->mCount : 0;
    // The rank counts from the top of the descending order whichever way the list is turned. With
    // 25 rows in ascending order, target row 0 shows 25 and target row 24 shows 1.
    const int rank = mDirection == eDESCENDANT ? static_cast<int>(target) + 1 : static_cast<int>(count - target);
    char text[16];
    std::snprintf(text, sizeof text, "%d", rank);
    statsui::SetText(mRankString, text);
}

void cPKStatsList::UpdateHelpLine()
{
    if (mColumnIndex == -1) {
        statsui::SetText(mStatsTypeString, NameColumnHelp());
        return;
    }
    char text[64];
    // The heading's target column is used because mColumnIndex is only a place on screen and names
    // a different column once the lists have scrolled.
    GetStatsHelp(text, sizeof text, ColumnCode(mHeadingList ? mHeadingList->mulTargetColumn : 0));
    statsui::SetText(mStatsTypeString, text);
}

void cPKStatsList::UpdateSideArrows()
{
    statsui::UpdateSideArrows(mArrowLeftImage, mArrowRightImage, mColumnIndex, mHeadingList, mSortFieldCount);
}

void cPKStatsList::UpdateUpDownArrows()
{
    statsui::UpdateUpDownArrows(mArrowUpImage, mArrowDownImage, mNameList, mRowIndex);
}

void cPKStatsList::AfterColumnScroll()
{
    UpdateHilite();
    UpdateHelpLine();
    UpdateSideArrows();
}

void cPKStatsList::ScrollLeft(unsigned padMask)
{
    // False means the highlight was already on the name column, so the press is answered with the
    // reject sound.
    if (!statsui::ScrollLeft(mColumnIndex, mHeadingList, mStatsList))
        RejectButtonSoundPadMask(ePKS_LEFT, padMask, 0);
    AfterColumnScroll();
}

void cPKStatsList::ScrollRight()
{
    statsui::ScrollRight(mColumnIndex, mHeadingList, mStatsList);
    AfterColumnScroll();
}

// Only the highlight's place changes here; no list is scrolled. The rank and the arrows are then
// worked out from the name list's target row, the arrows also from the new mRowIndex, so the place
// must change first.
void cPKStatsList::ScrollRow(bool down)
{
    if (down)
        statsui::ScrollDown(mRowIndex, mNameList);
    else
        statsui::ScrollUp(mRowIndex);
    UpdateHilite();
    UpdateUpDownArrows();
}

void cPKStatsList::SortOnHighlight()
{
    // Sorting again on the sort column turns the order round.
    const unsigned target = mHeadingList ? mHeadingList->mulTargetColumn : 0;
    if (mSortField == target)
        mDirection = mDirection == eDESCENDANT ? eASCENDANT : eDESCENDANT;
    else if (target < mSortFieldCount)
        mSortField = target;
    // Sorting comes first because the rank reads the sort's count and the refilled cells read the
    // new order.
    Sort();
    UpdateHilite();
    RefillRows();
}

// Param1 is used as the pad mask for the reject sounds. A false result leaves the message for the
// derived screen to handle.
bool cPKStatsList::ListMessage(unsigned Message, unsigned Param1)
{
    if (Message == MSG_AT_MAX)
        RejectButtonSoundPadMask(ePKS_RIGHT, Param1, 0);
    else if (Message == MSG_SORT)
        SortOnHighlight();
    else if (Message == MSG_LEFT)
        ScrollLeft(Param1);
    else if (Message == MSG_RIGHT)
        ScrollRight();
    else if (Message == MSG_UP || Message == MSG_DOWN)
        ScrollRow(Message == MSG_DOWN);
    else
        return false;
    return true;
}
