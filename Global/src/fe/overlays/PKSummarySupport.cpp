/*
 * Holds the helpers the summary screens share and the base class for screens that list one
 * period's records. The helpers that take a list or an object tolerate null, so a screen whose
 * package lacks one still runs. A derived screen finds its list and calls Open, which reaches back
 * into the derived InitList; FillList then sizes the list and has SetCellData write its first
 * rows. The trigger messages change the shown period and repeat the heading and list steps.
 */
#include "Global/src/fe/overlays/PKSummarySupport.h"

#include "Global/src/FEng/FECodeListBox.h"
#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSummary.h"
#include "Global/src/fe/overlays/PKPeriodSummary.h"
#include "Global/src/sound/SFXManager.h"

namespace summary {

const char* const PAUSE_FRAME = "pause_menu_frame.fng";

namespace {

// Longest line a cell takes, terminator included; the lists' own buffers
// cut it again to their size.
constexpr unsigned MAX_CELL_TEXT = 128;

}  // namespace

FECodeListBox* FindList(cPackage& screen, const char* name)
{
    FEObject* o = screen.FindObject(name);
    // The kind is checked before the cast, because the name could belong to another type of object
    // and static_cast itself checks nothing.
    return o && o->Type == FE_CodeList ? static_cast<FECodeListBox*>(o) : nullptr;
}

FEString* FindText(cPackage& screen, const char* name)
{
    FEObject* o = screen.FindObject(name);
    return o && o->Type == FE_String ? static_cast<FEString*>(o) : nullptr;
}

void WriteCell(FECodeListBox* list, unsigned column, unsigned row, const char* text)
{
    if (!list)
        return;
    char line[MAX_CELL_TEXT];
    unsigned n = 0;
    // Stops at 127 characters so that line[n] below still has room for the zero; a null text stops
    // at once and gives an empty cell.
    for (; text && text[n] && n + 1 < MAX_CELL_TEXT; ++n)
        line[n] = text[n];
    line[n] = 0;
    short wide[MAX_CELL_TEXT];
    cPackage::CharToWide(line, wide);
    list->SetCellString(column, row, wide);
}

void WriteText(FEString* text, const char* value)
{
    if (text)
        text->SetString(value ? value : "");
}

void SetColumnFont(FECodeListBox* list, unsigned column, const FEObject* font, bool scale)
{
    if (!list || !font || !list->mpstCells)
        return;
    // The column in the data and the column in the cell buffer can differ; a negative result is
    // taken as having no cell to set.
    const int real = list->GetRealColumn(static_cast<int>(column));
    if (real < 0)
        return;
    list->SetColumnTypeResource(static_cast<unsigned>(real), FE_CELL_TEXT, font->Handle, font->UserParam,
                                font->ResourceIndex);
    // Size is read through pData, so the object must carry at least a whole FEObjData.
    if (!scale || !font->HasData(sizeof(FEObjData)))
        return;
    for (unsigned r = 0; r < list->mulNumRows; ++r) {
        // Cells lie row after row: with 5 columns, real column 2 of row 3 is cell 3 * 5 + 2 = 17.
        FEListBoxCell& cell = list->mpstCells[r * list->mulNumColumns + static_cast<unsigned>(real)];
        cell.stScale.h = font->pData->Size.x;
        cell.stScale.v = font->pData->Size.y;
    }
}

void PlayScript(FEObject* object, const char* script)
{
    if (!object)
        return;
    const unsigned id = FEHashUpper(script);
    // Lets SetScrollArrows be called after each move without the pulse starting over.
    if (object->pCurrentScript && object->pCurrentScript->ID == id)
        return;
    if (FEScript* s = object->FindScript(id))
        object->SetScript(s);
}

int LastFirstRow(const FECodeListBox* list)
{
    // Also prevents the unsigned subtraction below from wrapping when there are fewer rows than
    // fit. With 20 rows and 8 visible the result is 12.
    if (!list || list->mulNumTotalRows <= list->mulNumVisibleRows)
        return 0;
    return static_cast<int>(list->mulNumTotalRows - list->mulNumVisibleRows);
}

int ScrollRows(FECodeListBox* list, int rowIndex, int step)
{
    if (!list)
        return rowIndex;
    // Only the sign of step counts. The list is told to scroll even at an end; the limits below
    // apply to the returned index, so with a last row of 12, row 12 and step 1 stay at 12.
    list->ScrollSelection(0, step < 0 ? -1 : 1);
    if (step < 0 && rowIndex > 0)
        return rowIndex - 1;
    if (step > 0 && rowIndex < LastFirstRow(list))
        return rowIndex + 1;
    return rowIndex;
}

void SetScrollArrows(const FECodeListBox* list, int rowIndex, FEObject* up, FEObject* down)
{
    if (!list)
        return;
    const int last = LastFirstRow(list);
    // All rows fit, so both arrows hide whatever rowIndex says.
    if (last == 0) {
        PlayScript(down, "HIDE");
        PlayScript(up, "HIDE");
        return;
    }
    // With last = 12, row 0 hides only the up arrow, row 5 pulses both and row 12 hides only the
    // down arrow.
    PlayScript(down, rowIndex >= last ? "HIDE" : "PULSE");
    PlayScript(up, rowIndex == 0 ? "HIDE" : "PULSE");
}

bool PopBackToPause(cPackage& screen)
{
    cPKManager* manager = cPKManager::mpPKManagerInstance;
    FEngine* engine = cPackage::mpFEng;
    // Looked up before anything is changed, so a false return leaves the screen as it was.
    FEPackage* own = manager ? manager->FindFEPackage(screen.GetName()) : nullptr;
    if (!own || !engine)
        return false;
    // Cleared before the pop is queued, so the flag is already in place when the engine carries
    // the pop out.
    own->bUseIdleList = 0;
    engine->QueuePackagePop(own);
    manager->AddPackageToFeng(PAUSE_FRAME, true);
    return true;
}

bool InMatch()
{
    // The context is a set of flags, so one bit is tested. No manager counts as outside a match,
    // which makes Leave queue the quit message.
    return pFEManager && (pFEManager->mContext & eFE_IN_GAME) != 0;
}

void Queue(const char* message)
{
    if (cPackage::mpFEng)
        cPackage::mpFEng->QueueMessage(FEHashUpper(message), nullptr, nullptr, nullptr, 0);
}

void Leave(cPackage& screen, const char* quitMessage)
{
    if (InMatch())
        PopBackToPause(screen);
    else
        Queue(quitMessage);
}

}  // namespace summary

// Both message pointers are kept, not copied, so the strings must outlive the screen. The database
// pointers are taken once here and may be null. The list is not filled yet, since a virtual call
// from this constructor could not reach the derived InitList.
cPKPeriodList::cPKPeriodList(const char* packageName, const char* leaveMessage, const char* quitMessage)
    : cPackage(packageName, 0xFFFFFFFFu), mPeriod(0),
      mDBSummary(cDBGame::mDBGameInstance ? &cDBGame::mDBGameInstance->mSummary : nullptr),
      mDBPlayers(cDBPlayers::mDBPlayersInstance), mDBRosters(cDBRosters::mDBRostersInstance), mListString(nullptr),
      mHeading(nullptr), mUpArrow(nullptr), mDownArrow(nullptr), mEmptyList(1), mLeaveMessage(leaveMessage),
      mQuitMessage(quitMessage)
{
    mListString = summary::FindText(*this, "SUMMARY FONT");
    mHeading = summary::FindText(*this, "HEADING");
    mUpArrow = FindObject("UP_ARROW");
    mDownArrow = FindObject("DOWN_ARROW");
    mPeriod = periodsummary::OpeningPeriod();
}

void cPKPeriodList::Open()
{
    InitList();
    ShowHeading();
    SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_L_TRIGGER, ET_SE_MENU_GEN_TRIGGER);
    SetButtonSound(ePKS_R_TRIGGER, ET_SE_MENU_GEN_TRIGGER);
}

void cPKPeriodList::ShowHeading()
{
    char text[32];
    periodsummary::Heading(mPeriod, text, sizeof text);
    summary::WriteText(mHeading, text);
}

void cPKPeriodList::FillList(FECodeListBox* list, unsigned rows)
{
    const bool some = periodsummary::SetUpList(*this, list, rows, mUpArrow, mDownArrow);
    mEmptyList = some ? 0 : 1;
    if (!some || !list)
        return;
    // Comes before the texts, so that SetCellData can still change a cell's font afterwards;
    // without a font object the handle is 0.
    list->SetAllTypeResource(FE_CELL_TEXT, mListString ? mListString->Handle : 0, 0, 0);
    const unsigned fill = periodsummary::FirstFill(list, rows);
    for (unsigned r = 0; r < fill; ++r)
        SetCellData(list, 0, r);
}

void cPKPeriodList::WriteLine(FECodeListBox* list, unsigned column, unsigned row, const char* text,
                              const unsigned* colour, bool takeFont)
{
    const FEString* font = takeFont ? mListString : nullptr;
    // Colour and font go straight into the buffered cell and need its real position, while
    // WriteCell below takes the data position. A negative index skips only the colour and font.
    // The list must not be null here.
    const int b = list->GetRealColumn(static_cast<int>(column));
    const int a = list->GetRealRow(static_cast<int>(row));
    if ((colour || font) && a >= 0 && b >= 0 && list->mpstCells) {
        FEListBoxCell& cell = list->mpstCells[static_cast<unsigned>(a) * list->mulNumColumns + static_cast<unsigned>(b)];
        if (colour)
            cell.ulColor = *colour;
        if (font) {
            cell.stResource.Handle = font->Handle;
            cell.stResource.UserParam = font->UserParam;
            cell.stResource.ResourceIndex = font->ResourceIndex;
        }
    }
    summary::WriteCell(list, column, row, text);
    periodsummary::SetArrows(list, mUpArrow, mDownArrow);
}

void cPKPeriodList::NotificationMessage(unsigned Message, FEObject*, unsigned Param1, FEPackage*)
{
    // Before the first period is over there is no other period to show.
    if (periodsummary::CurrentPeriod() == 0) {
        // Only the sound is rejected; the message itself is still handled below.
        RejectButtonSoundPadMask(ePKS_L_TRIGGER, Param1, 0);
        RejectButtonSoundPadMask(ePKS_R_TRIGGER, Param1, 0);
    }
    if (Message == FEHashUpper("Pad_LTrigger")) {
        // The period changes first because the heading and the list are both built from it.
        mPeriod = periodsummary::PreviousPeriod(mPeriod);
        ShowHeading();
        InitList();
    }
    if (Message == FEHashUpper("Pad_RTrigger")) {
        mPeriod = periodsummary::NextPeriod(mPeriod);
        ShowHeading();
        InitList();
    }
    if (Message == FEHashUpper("Init List"))
        InitList();
    // Comes last, since leaving in a match queues this screen's package for removal.
    if (Message == FEHashUpper(mLeaveMessage))
        summary::Leave(*this, mQuitMessage);
}
