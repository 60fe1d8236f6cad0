#include "Global/src/fe/overlays/PKStatsSupport.h"

#include <cstdio>

#include "Global/src/FEng/FECodeListBox.h"
#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/Package.h"

namespace statsui {

float Quotient(float a, unsigned b)
{
    return b == 0 ? 0.0f : a / static_cast<float>(b);
}

void FormatClock(char* out, size_t size, unsigned seconds)
{
    std::snprintf(out, size, "%u:%02u", seconds / 60, seconds % 60);
}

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
    for (unsigned c = 0; c <= list->mulNumVisibleColumns + list->mulBufferCol; ++c)
        for (unsigned r = 0; r <= list->mulNumVisibleRows + list->mulBufferRow; ++r)
            if (r < count || (headingAlways && r == 0))
                screen.SetCellData(list, c, r);
}

void UpdateSideArrows(FEImage* left, FEImage* right, int columnIndex, const FECodeListBox* heading,
                      unsigned columnCount)
{
    PlayScript(static_cast<FEObject*>(left), columnIndex != -1 ? "PULSE" : "HIDE");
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
    const bool below = first + names->mulNumVisibleRows < names->mulNumTotalRows;
    PlayScript(static_cast<FEObject*>(down), below ? "PULSE" : "HIDE");
    PlayScript(static_cast<FEObject*>(up), first == 0 ? "HIDE" : "PULSE");
}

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
    if (rowIndex < static_cast<int>(names->mulNumVisibleRows) - 1 && rowIndex < static_cast<int>(names->mulNumTotalRows) - 1)
        ++rowIndex;
}

}  // namespace statsui
