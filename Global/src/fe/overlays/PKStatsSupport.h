// What the sorted statistics lists share: three code list boxes side by
// side (names, headings, values), two bars that mark the highlighted row
// and column, four arrows and the line that describes the column. Each
// screen chooses its rows and their values; the browsing is common.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Global/src/db/DBSort.h"
#include "Global/src/fe/Package.h"

class cDBDataTree;
enum eTourneyType : uint32_t;
class FECodeListBox;
class FEImage;
class FEngine;
class FEObject;
class FEString;

namespace statsui {

// Longest text of one cell, terminator included.
constexpr size_t CELL_TEXT_SIZE = 48;

// a / b, 0 when b is 0 (no shots shows 0.0, never a division by zero).
float Quotient(float a, unsigned b);
// m:ss of whole seconds.
void FormatClock(char* out, size_t size, unsigned seconds);

FEngine* Engine();
// Queued to every package, as the screens' own messages to their data.
void Queue(const char* message);

// The named object of the screen's package when it is of that kind.
FEString* FindString(cPackage& screen, const char* name);
FEImage* FindImage(cPackage& screen, const char* name);
FECodeListBox* FindList(cPackage& screen, const char* name);

void SetText(FEString* string, const char* text);
// Plays the object's script of that name when both exist.
void PlayScript(FEObject* object, const char* script);
// The bar of the screen's package plays "POSITION n" when it has it.
void PositionBar(const char* package, const char* bar, long n);

// Shapes a list: the total rows and columns, every cell a text cell in the
// font of the package's "FONT" object, no selection callback. With a
// set-cell callback the list fills itself now; without, the screen fills it.
void InitializeList(cPackage& screen, FECodeListBox* list, unsigned rows, unsigned columns,
                    void (*setCell)(void*, FECodeListBox*, unsigned, unsigned));
// Asks the screen for every visible and buffered cell (both bounds
// included) of rows below count; the heading row also when headingAlways.
void FillVisibleCells(cPackage& screen, FECodeListBox* list, unsigned count, bool headingAlways = false);

// Left shows while a value column is highlighted, right until the last
// column is.
void UpdateSideArrows(FEImage* left, FEImage* right, int columnIndex, const FECodeListBox* heading,
                      unsigned columnCount);
// Down shows while rows lie below the view, up while rows lie above it.
void UpdateUpDownArrows(FEImage* up, FEImage* down, const FECodeListBox* names, int rowIndex);

// "Scroll Left": the highlight moves left, from the first value column to
// the name column; false when it already stands on the name column.
bool ScrollLeft(int& columnIndex, FECodeListBox* heading, FECodeListBox* values);
// "Scroll Right": from the name column to the first value column without
// moving the lists, else one column on.
void ScrollRight(int& columnIndex, FECodeListBox* heading, FECodeListBox* values);
void ScrollUp(int& rowIndex);
void ScrollDown(int& rowIndex, const FECodeListBox* names);

// The running bracket when it is of that kind.
cDBDataTree* Bracket(eTourneyType type);
// "Back Out" of a list reached from a mode's menus: the central screen of
// the front end's area; false in an area without one.
bool QueueModeCentral(int area);

}  // namespace statsui

// A statistics screen: the three lists, the bars, the arrows and the help
// line, sorted on the highlighted column. The sort owns the order of the
// rows; the screen names the rows and formats their values.
class cPKStatsList : public cPackage {
public:
    cPKStatsList(const char* packageName, unsigned sortFieldCount);
    ~cPKStatsList() override;

    bool SetCellData(FECodeListBox* list, unsigned column, unsigned row) override;

    // The sort code of a column, eSORT_COUNT past the last one.
    virtual eSortField ColumnCode(unsigned column) const = 0;
    // Sorts the rows on the sort column, or by name while the name column
    // is highlighted, and counts them.
    virtual void Sort() = 0;

    // One value cell, cut to size 16-bit characters with the terminator.
    void GetStatsString(unsigned column, unsigned row, short* out, size_t size);
    void UpdateHilite();
    void ScrollLeft(unsigned padMask);
    void ScrollRight();

    FEString* mStatsTypeString;
    // The rank of the highlighted row; null on a screen without one.
    FEString* mRankString;
    FEImage* mArrowUpImage;
    FEImage* mArrowDownImage;
    FEImage* mArrowLeftImage;
    FEImage* mArrowRightImage;
    FECodeListBox* mNameList;
    FECodeListBox* mHeadingList;
    FECodeListBox* mStatsList;
    unsigned mSortField;
    unsigned mSortFieldCount;
    unsigned mSortedItemsCount;
    int mColumnIndex;
    int mRowIndex;
    eSortDirection mDirection;
    cDBSort* mDBSort;

protected:
    // The name of a row's player or user; nothing past the rows there are.
    virtual void NameText(unsigned row, char* out, size_t size) = 0;
    // The value of a row in a column; nothing past the rows there are.
    virtual void StatText(unsigned column, unsigned row, char* out, size_t size) = 0;
    // What the help line says while the name column is highlighted.
    virtual const char* NameColumnHelp() const = 0;
    // Brings the names and values on screen up to a new order.
    virtual void RefillRows();

    // The objects every statistics package holds.
    void FindListObjects();
    void SetListButtonSounds();
    // The sort, scroll and list-end messages; true when it was one.
    bool ListMessage(unsigned Message, unsigned Param1);
    void UpdateHelpLine();
    void UpdateSideArrows();
    void UpdateUpDownArrows();
    // Names and values of the rows on screen.
    void FillRows();
    // The lists take a new set of columns (skaters' or goalies') and start
    // again at their first row.
    void ShapeLists(unsigned columns);

private:
    void AfterColumnScroll();
    void ScrollRow(bool down);
    void SortOnHighlight();
};
