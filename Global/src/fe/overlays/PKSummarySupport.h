// What the team comparisons and the scoring and penalty summaries share:
// their package objects found by name and kind, texts written into cells,
// scripts played by name, the way back to the pause menu, and the period
// lists' screen.
#pragma once

#include "Global/src/fe/Package.h"

class FECodeListBox;
class FEObject;
class FEString;
class cDBPlayers;
class cDBRosters;
class cDBSummary;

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

}  // namespace summary

// The scoring and the penalty summary: the shown period's records in a
// list a block of lines each, its heading and arrows, and the triggers
// stepping through the periods played so far. A screen finds its list,
// counts its rows and writes its lines; the rest is here.
class cPKPeriodList : public cPackage {
public:
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    // Sets the list up for the shown period and fills its first lines.
    virtual void InitList() = 0;

    int mPeriod;
    cDBSummary* mDBSummary;
    cDBPlayers* mDBPlayers;
    cDBRosters* mDBRosters;
    FEString* mListString;
    FEString* mHeading;
    FEObject* mUpArrow;
    FEObject* mDownArrow;
    unsigned char mEmptyList;

protected:
    // `leaveMessage` is the package's message to leave; outside a match the
    // packages' data then hears `quitMessage`.
    cPKPeriodList(const char* packageName, const char* leaveMessage, const char* quitMessage);
    // The screen's start once it has found its list: the list filled, the
    // heading written and the button sounds set.
    void Open();
    // The list set up for `rows` lines of the shown period, as text cells
    // in the summary font, and its first lines written by SetCellData
    // (which sees mEmptyList already set).
    void FillList(FECodeListBox* list, unsigned rows);
    // One line: the cell takes `colour` when there is one and, with
    // `takeFont`, the summary font; then the text, and the arrows follow
    // the list.
    void WriteLine(FECodeListBox* list, unsigned column, unsigned row, const char* text, const unsigned* colour,
                   bool takeFont);

private:
    void ShowHeading();

    const char* mLeaveMessage;
    const char* mQuitMessage;
};
