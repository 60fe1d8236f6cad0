/*
 * Fills a scrolling three-column list from the team records of the match in memory. The
 * constructor finds the fonts, arrows and list, sizes the list and fills it, with SetCellData
 * asking GetStats for the two value columns. After that the two scroll messages move mRowIndex,
 * and the arrows are worked out again from it. WidenInto, which makes the 16-bit text the cells
 * take, is shared with the game summary screen.
 */
#include "Global/src/fe/overlays/PKGameTeamStats.h"

#include "Global/src/FEng/FECodeListBox.h"
#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/fe/overlays/PKSummarySupport.h"
#include "Global/src/fe/overlays/PKSummaryText.h"
#include "Global/src/sound/SFXManager.h"

namespace {

constexpr unsigned NUM_COLUMNS = 3;  // away value, label, home value
constexpr size_t CELL_TEXT = 64;

FEImage* FindImage(cPackage& screen, const char* name)
{
    FEObject* o = screen.FindObject(name);
    return o && o->Type == FE_Image ? static_cast<FEImage*>(o) : nullptr;
}

}  // namespace

// Null text gives an empty result, and a zero size writes nothing. With size 4, "12345" becomes
// "123" and the terminator.
void WidenInto(const char* text, short* out, size_t size)
{
    if (!out || size == 0)
        return;
    size_t n = 0;
    // The step through unsigned char keeps bytes above 127 positive where char is signed: 0xE9
    // widens to 0x00E9, not to a negative short.
    for (; text && text[n] && n + 1 < size; ++n)
        out[n] = static_cast<short>(static_cast<unsigned char>(text[n]));
    // Reached however the loop ended, so the result is terminated even when the text was cut.
    out[n] = 0;
}

cPKGameTeamStats::cPKGameTeamStats(const char* packageName)
    : cPackage(packageName, 0xFFFFFFFFu), mNumberFont(nullptr), mHeadingFont(nullptr), mArrowUpImage(nullptr),
      mArrowDownImage(nullptr), mRowIndex(0), mStatsList(nullptr)
{
    mNumberFont = summary::FindText(*this, "NUMBER");
    mHeadingFont = summary::FindText(*this, "HEADING");
    mArrowUpImage = FindImage(*this, "ARROW UP");
    mArrowDownImage = FindImage(*this, "ARROW DOWN");
    // Must be stored before InitializeList runs, since SetCellData turns away any list but this
    // one.
    mStatsList = summary::FindList(*this, "STATSLISTBOX");
    mRowIndex = 0;
    InitializeList(mStatsList);
    if (mStatsList) {
        // Twice, as the screen always has: the second pass settles cells the
        // first one's scroll positions moved.
        mStatsList->FillAllCells();
        mStatsList->FillAllCells();
    }
    SetArrows();
    SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
}

cPKGameTeamStats::~cPKGameTeamStats() = default;

// Both overrides are empty on purpose of effect: the base class versions do not run for this
// screen.
void cPKGameTeamStats::Activate() {}
void cPKGameTeamStats::Deactivate() {}

void cPKGameTeamStats::InitializeList(FECodeListBox* list)
{
    if (!list)
        return;
    list->Reset();
    list->SetTotalNumColumns(NUM_COLUMNS);
    list->SetTotalNumRows(NUM_TEAM_COMPARISON_ROWS);
    list->mpSelectionCallback = nullptr;
    summary::SetColumnFont(list, 0, mNumberFont, true);
    summary::SetColumnFont(list, 1, mHeadingFont, true);
    summary::SetColumnFont(list, 2, mNumberFont, true);
    // The inclusive bounds can reach rows past the sixteen. Those cells get "MISSING" in all three
    // columns.
    for (unsigned c = 0; c <= list->mulNumVisibleColumns + list->mulBufferCol; ++c)
        for (unsigned r = 0; r <= list->mulNumVisibleRows + list->mulBufferRow; ++r)
            SetCellData(list, c, r);
}

void cPKGameTeamStats::GetStats(eSIDES side, unsigned row, short* out, size_t size)
{
    if (!out || size == 0)
        return;
    // Keeps the text empty for the return below that has no match or a wrong side.
    out[0] = 0;
    // Tested before the match, so a row outside the list reads "MISSING" even when no match is
    // loaded.
    if (row >= NUM_TEAM_COMPARISON_ROWS) {
        WidenInto("MISSING", out, size);
        return;
    }
    if ((side != eHOME && side != eAWAY) || !mDBGame || !mDBGame->GetTeamGameStats())
        return;
    char text[CELL_TEXT];
    // The row was checked above, so the formatter is only asked for rows of the comparison.
    FormatTeamComparisonValue(*mDBGame->GetTeamGameStats(side), row, text, sizeof text);
    WidenInto(text, out, size);
}

bool cPKGameTeamStats::SetCellData(FECodeListBox* list, unsigned column, unsigned row)
{
    if (!list || list != mStatsList)
        return false;
    short text[CELL_TEXT];
    text[0] = 0;
    switch (column) {
    case 0: GetStats(eAWAY, row, text, CELL_TEXT); break;
    // The label needs no match, so the middle column is filled even when both value columns are
    // empty.
    case 1: WidenInto(row < NUM_TEAM_COMPARISON_ROWS ? TeamComparisonLabel(row) : "MISSING", text, CELL_TEXT); break;
    case 2: GetStats(eHOME, row, text, CELL_TEXT); break;
    default: break;
    }
    list->SetCellString(column, row, text);
    return true;
}

void cPKGameTeamStats::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage*)
{
    // Only a scroll can change the row, so other messages return before the arrows are touched.
    if (Message == FEHashUpper("Scroll Up"))
        mRowIndex = summary::ScrollRows(mStatsList, mRowIndex, -1);
    else if (Message == FEHashUpper("Scroll Down"))
        mRowIndex = summary::ScrollRows(mStatsList, mRowIndex, 1);
    else
        return;
    SetArrows();
}

void cPKGameTeamStats::SetArrows()
{
    summary::SetScrollArrows(mStatsList, mRowIndex, mArrowUpImage, mArrowDownImage);
}
