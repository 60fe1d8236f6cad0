// What the sorted statistics lists share: three code list boxes side by
// side (names, headings, values), two bars that mark the highlighted row
// and column, four arrows and the line that describes the column. Each
// screen keeps its own state; these are the steps they have in common.
#pragma once

#include <cstddef>

class cPackage;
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

}  // namespace statsui
