// What the team comparisons and the scoring and penalty summaries share:
// their package objects found by name and kind, texts written into cells,
// scripts played by name, the period lists' set-up and messages, and the
// way back to the pause menu.
#pragma once

class FECodeListBox;
class FEObject;
class FEString;
class cPackage;

namespace summary {

// Package name of the pause frame the summaries go back to in a match.
extern const char* const PAUSE_FRAME;

// The screen's object of that name when it is of the kind asked for; null
// otherwise.
FECodeListBox* FindList(cPackage& screen, const char* name);
FEString* FindText(cPackage& screen, const char* name);

// The 8-bit text widened into a cell of the list (data coordinates).
void WriteCell(FECodeListBox* list, unsigned column, unsigned row, const char* text);
// An 8-bit text on a text object; nothing for a null object.
void WriteText(FEString* text, const char* value);
// Makes every buffered cell of the list's data column a text cell in the
// font object's font; with `scale` the cells take the object's size too.
void SetColumnFont(FECodeListBox* list, unsigned column, const FEObject* font, bool scale);

// Plays the object's script of that name when it has one and it is not
// already the current one (a running script is not restarted).
void PlayScript(FEObject* object, const char* script);

// The last first-visible row of a list scrolled a row at a time: the rows
// beyond the visible ones; 0 when all fit.
int LastFirstRow(const FECodeListBox* list);
// Moves the first visible row one up (step -1) or down (step 1) with the
// list, within 0 to LastFirstRow; returns the new row.
int ScrollRows(FECodeListBox* list, int rowIndex, int step);
// The comparison lists' arrows: each pulses while rows lie beyond the view
// on its side and hides otherwise.
void SetScrollArrows(const FECodeListBox* list, int rowIndex, FEObject* up, FEObject* down);

// Leaves the screen in a match: its own package is popped, not kept idle,
// and the pause frame comes back. False, with nothing popped, when the
// package is not loaded.
bool PopBackToPause(cPackage& screen);
// The program is in a match (the front end's in-game context).
bool InMatch();
// Queues a message for every loaded package, as the packages' data
// expects it.
void Queue(const char* message);
// Leaves the screen: back to the pause frame in a match, elsewhere by
// queueing `quitMessage` for the packages' data.
void Leave(cPackage& screen, const char* quitMessage);

// The period lists' button sounds: a toggle for a row's step, the
// trigger's for a change of period.
void SetPeriodSounds(cPackage& screen);
// The name of the shown period on the heading.
void ShowPeriodHeading(FEString* heading, int period);
// Sets the list up for `rows` lines of the shown period and has the screen
// fill the lines the list keeps at once, as text cells in the font
// object's font. `*emptyList` is set before the fill, so that the screen's
// SetCellData sees whether there are lines.
void FillPeriodList(cPackage& screen, FECodeListBox* list, unsigned rows, const FEString* font, FEObject* up,
                    FEObject* down, unsigned char* emptyList);
// One line of a period list: the cell takes `colour` when there is one and
// the font object's font when there is one, then the text; the arrows
// follow the list.
void WritePeriodCell(FECodeListBox* list, unsigned column, unsigned row, const char* text, const unsigned* colour,
                     const FEString* font, FEObject* up, FEObject* down);
// The messages the period lists share: before the first period is over
// the triggers make no sound; a trigger steps `*period` to the one before
// or after. True when the shown period changed.
bool StepPeriod(cPackage& screen, unsigned Message, unsigned Param1, int* period);

}  // namespace summary
