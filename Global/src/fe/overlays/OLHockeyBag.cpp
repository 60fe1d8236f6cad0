/*
 * Lists the equipment pieces last won, one row each, in a scrolling code list. InitBagContent
 * flattens the database's counts per record into mBagContent, an array of record indexes. The list
 * then asks for its cells through CodeListBoxCallback, which passes on to SetCellData for the
 * text, the colour and the scroll arrows. An ET_HOCKEY_BAG_WON event rebuilds the array, so the
 * rows and the list's total must be renewed together.
 */
#include "Global/src/fe/overlays/OLHockeyBag.h"

#include <cstdio>

#include "Global/src/FEng/FECodeListBox.h"
#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/db/DBEquipment.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEStrings.h"
#include "Global/src/fe/overlays/OLStatObjects.h"

// Indexed by a piece's level. SetCellData lets through levels below EQUIPMENT_LEVELS, so the table
// needs an entry for each of them.
const unsigned cOLHockeyBag::kLevelColors[6] = {0xFFFFFFFFu, 0xFF78AAFFu, 0xFF64EB4Bu,
                                                0xFFFFB43Cu, 0xFFB40000u, 0xFFFFFF00u};

namespace {

template <class T>
T* OwnOfType(const char* package, const char* name, FEObjType type)
{
    FEObject* o = olstat::OwnObject(package, name);
    return o && o->Type == type ? static_cast<T*>(o) : nullptr;
}

}  // namespace

cOLHockeyBag::cOLHockeyBag(const char* packageName)
    : cPackage(packageName, 0xFFFFFFFFu),
      mMessage(nullptr),
      mEquipmentList(nullptr),
      mUpArrow(nullptr),
      mDownArrow(nullptr),
      mNumPiecesEquipment(0),
      mBagContent{},
      mEventHandler(nullptr),
      mEventOwner(nullptr)
{
    mMessage = OwnOfType<FEString>(mpPackageName, "MESSAGE", FE_String);
    mEquipmentList = OwnOfType<FECodeListBox>(mpPackageName, "CODE LIST", FE_CodeList);
    mUpArrow = olstat::OwnObject(mpPackageName, "ARROW_UP");
    mDownArrow = olstat::OwnObject(mpPackageName, "ARROW_DOWN");
    // Must run before the list is set up, which takes its number of rows from here.
    InitBagContent();
    if (mEquipmentList) {
        mEquipmentList->SetTotalNumRows(mNumPiecesEquipment);
        mEquipmentList->mpSelectionCallback = nullptr;
        // The cells borrow the MESSAGE string's handle as their text resource, or 0 when the
        // package has no such string.
        mEquipmentList->SetColumnTypeResource(0, FE_CELL_TEXT, mMessage ? mMessage->Handle : 0, 0, 0);
        mEquipmentList->mpSetCellCallback = CodeListBoxCallback;
        mEquipmentList->mpvCallbackData = this;
        // Comes after the callback and its data are set, since the cells get their contents
        // through them.
        mEquipmentList->FillAllCells();
    }
    if (pEventManager) {
        mEventOwner = pEventManager;
        mEventHandler = pEventManager->AddEventHandler(EventHandler, this, 3, ED_OVERLAY, 0);
    }
}

cOLHockeyBag::~cOLHockeyBag()
{
    // A handler is only taken off the bus it was registered on; a node from an earlier bus means
    // nothing to the present one.
    if (mEventHandler && pEventManager && pEventManager == mEventOwner)
        pEventManager->RemoveEventHandler(static_cast<tEventHandlerNode*>(mEventHandler));
    // The list outlives the screen when its package stays: it must not call
    // back into a screen that is gone.
    if (mEquipmentList && olstat::OwnObjectIfAny(mpPackageName, "CODE LIST") == mEquipmentList &&
        mEquipmentList->mpvCallbackData == this) {
        mEquipmentList->mpSetCellCallback = nullptr;
        mEquipmentList->mpvCallbackData = nullptr;
    }
}

void cOLHockeyBag::Service(float) {}

void cOLHockeyBag::NotificationMessage(unsigned, FEObject*, unsigned, FEPackage*) {}

void cOLHockeyBag::InitBagContent()
{
    unsigned n = 0;
    cDBEquipment* store = cDBEquipment::mDBEquipmentInstance;
    if (store && store->mEquipmentDB) {
        const tFEHockeyBag& won = store->mLatestWinnings;
        unsigned records = store->mDefaultEquipmentCount;
        // The count is capped because i also indexes equipmentCountX below.
        if (records > static_cast<unsigned>(HOCKEY_BAG_ENTRIES))
            records = HOCKEY_BAG_ENTRIES;
        // A bag of more pieces than the list has rows shows its first rows.
        for (int level = EQUIPMENT_LEVELS - 1; level >= 0 && n < MAX_ROWS; --level)
            for (unsigned i = 0; i < records && n < MAX_ROWS; ++i) {
                const tFEEquipment* e = store->GetEquipment(i);
                if (!e || e->level != level)
                    continue;
                // Each piece gets a row of its own, highest level first. Two pieces of record 4 at
                // level 3 and one of record 0 at level 1 give the rows 4, 4, 0.
                for (unsigned piece = 0; piece < won.equipmentCountX[i] && n < MAX_ROWS; ++piece)
                    mBagContent[n++] = i;
            }
    }
    // Entries past this count may be left from an earlier bag; SetCellData turns such rows away.
    mNumPiecesEquipment = n;
}

bool cOLHockeyBag::SetCellData(FECodeListBox* list, unsigned column, unsigned row)
{
    cDBEquipment* store = cDBEquipment::mDBEquipmentInstance;
    if (!list || !store || row >= mNumPiecesEquipment)
        return true;
    const tFEEquipment* e = store->GetEquipment(mBagContent[row]);
    if (!e)
        return true;
    // Values out of range fall back to 0 so that the text and colour tables are not read past
    // their ends. The level printed is still the record's own.
    const unsigned type = e->type < eEQUIPMENT_TYPES_COUNT ? e->type : 0;
    const unsigned level = e->level < EQUIPMENT_LEVELS ? e->level : 0;

    char text[128];
    std::snprintf(text, sizeof text, "%s %d %s %.*s %s", str_LEVEL, e->level, str_OL_EquipmentPrefix[type],
                  static_cast<int>(sizeof e->brand), e->brand, str_OL_EquipmentType[type]);
    short wide[sizeof text];
    CharToWide(text, wide);
    list->SetCellString(column, row, wide);

    // The list's column and row are turned into a place in its cell array, which is stored row by
    // row: with 2 columns, row 3 and column 1 is cell 7. A place outside the array gets no colour.
    const int c = list->GetRealColumn(static_cast<int>(column));
    const int r = list->GetRealRow(static_cast<int>(row));
    if (c >= 0 && r >= 0 && list->mpstCells && static_cast<unsigned>(c) < list->mulNumColumns &&
        static_cast<unsigned>(r) < list->mulNumRows)
        list->mpstCells[static_cast<unsigned>(r) * list->mulNumColumns + static_cast<unsigned>(c)].ulColor =
            kLevelColors[level];

    // With 10 rows and 4 visible, target row 3 gives 3 + 4 < 10, so both arrows pulse; at row 6
    // the end is reached and the down arrow hides.
    const unsigned T = list->mulTargetRow, V = list->mulNumVisibleRows, N = list->mulNumTotalRows;
    if (T == 0) {
        olstat::Play(mUpArrow, "HIDE", false);
        olstat::Play(mDownArrow, "PULSE", false);
    } else if (T + V < N) {
        olstat::Play(mUpArrow, "PULSE", false);
        olstat::Play(mDownArrow, "PULSE", false);
    } else {
        olstat::Play(mUpArrow, "PULSE", false);
        olstat::Play(mDownArrow, "HIDE", false);
    }
    return true;
}

void CodeListBoxCallback(void* data, FECodeListBox* list, unsigned column, unsigned row)
{
    // The list knows nothing of the screen's class; a null pointer, which the destructor leaves
    // behind, is ignored.
    if (cPackage* screen = static_cast<cPackage*>(data))
        screen->SetCellData(list, column, row);
}

int cOLHockeyBag::EventHandler(void* overlay, tEvent* event)
{
    cOLHockeyBag* bag = static_cast<cOLHockeyBag*>(overlay);
    if (!bag || !event || event->m_type != ET_HOCKEY_BAG_WON)
        return 0;
    // The array is rebuilt first, as the new total comes from it. Reset follows so that the list
    // does not keep its place in the old contents.
    bag->InitBagContent();
    if (bag->mEquipmentList) {
        bag->mEquipmentList->SetTotalNumRows(bag->mNumPiecesEquipment);
        bag->mEquipmentList->Reset();
    }
    return 0;
}
