/*
 * Turns raw fields of a front-end package image into engine objects, with sizes and counts checked
 * before they are used. Refusals come back as false or null, and ReportRefusal builds the warning
 * text. Working state lives in the caller's FEPackage, FEObject and PendingChains, apart from the
 * movie instance pointer. Order matters: CopyResourceNames comes before ResourceName, SetDataBlock
 * before EvaluateInitialPose, and an object's scripts must all be attached before
 * ResolvePendingChains.
 */
#include "Global/src/FEng/FEPackageReaderShared.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Global/src/FEng/FECodeListBox.h"
#include "Global/src/FEng/FEGameInterface.h"
#include "Global/src/FEng/FEListBox.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEPkgChunks.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEString.h"
#include "host/ee/ee.h"

namespace FEPkgRead {

bool WideText::Take(const uint8_t* p, size_t bytes, bool unterminated)
{
    // An odd last byte is ignored.
    const size_t count = bytes / 2;
    length = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t c = Load16(p + 2 * i);
        if (c == 0) {
            chars[length] = 0;
            return true;
        }
        // Tested only after the terminator check, so a text of exactly the maximum length still
        // passes when a zero follows it.
        if (length == FE_WIDESTRING_MAX_LENGTH)
            return false;
        chars[length++] = static_cast<short>(c);
    }
    chars[length] = 0;
    return unterminated;
}

bool IsTaggedImage(const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // Root header, "PkHd" header and the version word.
    if (!p || size < 20)
        return false;
    return Load32(p) == FEPKG_ROOT && Load32(p + 8) == FEPKG_HEADER && Load32(p + 12) >= 4 &&
           Load32(p + 16) >= FEPKG_TAGGED_MIN_VERSION;
}

namespace {

// The package name from a header in either layout, when it can be read
// safely; the caller's buffer otherwise keeps "(unnamed)".
void NameFromImage(const uint8_t* p, size_t size, char* out, size_t outSize)
{
    std::snprintf(out, outSize, "(unnamed)");
    if (!p || size < 16 + FEPKG_HEADER_FIXED_SIZE)
        return;
    // The header is the root's first child in both layouts; a nested
    // chunk's data starts on the next 16-byte boundary.
    size_t header = 8, data = 16;
    // In the tagged layout the root's 8-byte header is followed directly by the child's, so data
    // starts at 16. In the nested layout the child header starts at 16 and ends at 24, which
    // rounds up to 32.
    if (Load32(p) == FEPKG_ROOT) {
        if (Load32(p + header) != FEPKG_HEADER)
            return;
    } else {
        header = 16;
        data = 32;
        if (size < data + FEPKG_HEADER_FIXED_SIZE || Load32(p + header) != FECHUNK_PKHD)
            return;
    }
    const uint32_t chunkSize = Load32(p + header + 4);
    // The chunk size counts from the end of its header, so it includes any padding before the
    // data. A nested header of size 40 ends at 24 + 40 = 64, leaving 64 - 32 - 24 = 8 bytes for
    // the name.
    const size_t end = std::min(size, header + 8 + static_cast<size_t>(chunkSize));
    if (end < data + FEPKG_HEADER_FIXED_SIZE)
        return;
    const uint32_t n = Load32(p + data + 16);
    // The check above guarantees that this subtraction cannot wrap below zero.
    if (n > end - data - FEPKG_HEADER_FIXED_SIZE)
        return;
    const char* name = TextIn(p + data + FEPKG_HEADER_FIXED_SIZE, n);
    if (!name)
        return;
    // 64 characters, two quotes and the terminator take 67 bytes, which fits the caller's 80.
    std::snprintf(out, outSize, "\"%.64s\"", name);
}

} // namespace

void ReportRefusal(const void* data, size_t size, const char* why)
{
    char name[80];
    NameFromImage(static_cast<const uint8_t*>(data), size, name, sizeof name);
    char text[256];
    std::snprintf(text, sizeof text, "front-end package %s refused: %s", name, why ? why : "it is damaged");
    eeWarn(text);
}

bool CopyResourceNames(FEPackage* p, const uint8_t* names, uint32_t size)
{
    delete[] p->pResourceNames;
    // One byte more, always zero, so that the block ends in a terminator
    // even when the file's does not.
    p->pResourceNames = new char[size + 1];
    if (size)
        std::memcpy(p->pResourceNames, names, size);
    p->pResourceNames[size] = 0;
    return true;
}

char* ResourceName(FEPackage* p, uint32_t size, uint32_t offset)
{
    if (!p->pResourceNames || offset >= size)
        return nullptr;
    char* name = p->pResourceNames + offset;
    // The search stops at the file's own size, leaving out the zero that CopyResourceNames adds. A
    // last name without its own terminator therefore gives null. The pointer belongs to the
    // package and dies with the next copy.
    return std::memchr(name, 0, size - offset) ? name : nullptr;
}

FEObject* NewObjectOfType(uint32_t type, FEGameInterface* iface)
{
    switch (type) {
    case FE_None:
        return nullptr;
    case FE_Image: {
        FEImage* image = new FEImage;
        image->ImageFlags = 0;
        return image;
    }
    case FE_String:
        return new FEString;
    case FE_List:
        return new FEListBox;
    case FE_Group:
        return new FEGroup;
    case FE_CodeList: {
        FECodeListBox* list = new FECodeListBox;
        list->mpobRenderer = iface;
        return list;
    }
    case FE_Movie: {
        FEMovie* movie = new FEMovie;
        movie->CurTime = 0;
        // The latest movie created replaces any earlier one as the instance.
        FEMovie::s_pInstance = movie;
        return movie;
    }
    case FE_Model:
        return new FEModel;
    // Unknown types still yield a plain object, so null means type 0 alone.
    default:
        return new FEObject;
    }
}

bool SetDataBlock(FEObject* obj, uint32_t size)
{
    if (size > FEPKG_MAX_DATA_BLOCK)
        return false;
    obj->SetDataSize(size);
    // Leaves before the pointer check, since an empty block needs no storage.
    if (size == 0)
        return true;
    if (!obj->pData || obj->DataSize < size)
        return false;
    std::memset(static_cast<void*>(obj->pData), 0, size);
    return true;
}

bool ListSizeFits(uint32_t columns, uint32_t rows)
{
    // The product is taken in 64 bits so it cannot wrap. Each side is also bounded alone, because
    // 0 columns by 4000000000 rows would pass on the product.
    return static_cast<uint64_t>(columns) * rows <= FEPKG_MAX_CELLS && columns <= FEPKG_MAX_CELLS &&
           rows <= FEPKG_MAX_CELLS;
}

bool CodeListSizeFits(uint32_t visibleColumns, uint32_t visibleRows, uint32_t bufferColumns, uint32_t bufferRows)
{
    // The buffer lies on both sides of the visible cells: 5 visible columns with a buffer of 1
    // make 7. Bounding each side first keeps the later product from overflowing.
    const uint64_t columns = visibleColumns + 2ull * bufferColumns;
    const uint64_t rows = visibleRows + 2ull * bufferRows;
    return columns <= FEPKG_MAX_CELLS && rows <= FEPKG_MAX_CELLS && columns * rows <= FEPKG_MAX_CELLS;
}

bool StringPoolFits(uint32_t count, uint32_t size)
{
    // The size of one string includes its terminator. With 65536 strings, the pool limit leaves 16
    // characters for each.
    return count <= FEPKG_MAX_CELLS && size <= FE_WIDESTRING_MAX_LENGTH + 1 &&
           static_cast<uint64_t>(count) * size <= FEPKG_MAX_STRING_CHARS;
}

void SettleLoadedCodeList(FECodeListBox* list)
{
    list->mulCurrentColumn = list->mulCurrentRow = 0;
    list->mulTargetColumn = list->mulTargetRow = 0;
    // The total and visible counts must already be loaded, and the targets reset, because the
    // virtual position is computed from them.
    list->mulCurrentVirtualColumn =
        list->CalculateCurrentFromTarget(list->mulTargetColumn, list->mulNumTotalColumns, list->mulNumVisibleColumns);
    list->mulCurrentVirtualRow =
        list->CalculateCurrentFromTarget(list->mulTargetRow, list->mulNumTotalRows, list->mulNumVisibleRows);
    list->RecalculateCummulative();
    list->FillAllCells();
}

void SetListCellType(FEListBox* list, FEListBoxCell* cell, uint32_t type)
{
    // Decided before SetCellType, while the old type can still be read; a cell that already holds
    // text keeps it. The cell passed in must be the one the list's SetCellType acts on.
    const bool becomesText = type == FE_CELL_TEXT && cell->ulType != FE_CELL_TEXT;
    list->SetCellType(type);
    if (becomesText)
        std::memset(static_cast<void*>(&cell->u), 0, sizeof cell->u);
}

bool SetTrackInfo(FEKeyTrack* track, uint8_t paramType, uint8_t paramSize, uint8_t interpType, uint8_t interpAction)
{
    // Only the low six bits count: 0x50 means 16 and passes, 0x51 means 17 and is refused. Nothing
    // has been written to the track at that point.
    if ((paramSize & 0x3F) > 16)
        return false;
    track->ParamType = paramType & 0x0F;
    track->ParamSize = paramSize & 0x3F;
    track->InterpType = interpType & 0x0F;
    track->InterpAction = interpAction & 0x03;
    return true;
}

bool ReadEvents(FEEventList* events, const uint8_t* p, uint32_t n)
{
    if (n > sFEEvent::MAX_COUNT)
        return false;
    // The caller must have made sure that n whole records lie at p.
    events->SetCount(static_cast<int>(n));
    if (n && (!events->pEvent || events->Count != static_cast<int>(n)))
        return false;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* e = p + i * FEPKG_EVENT_RECORD;
        events->pEvent[i].EventID = Load32(e);
        events->pEvent[i].Target = Load32(e + 4);
        events->pEvent[i].tTime = Load32(e + 8);
    }
    return true;
}


void EvaluateInitialPose(FEObject* obj, FEScript* script)
{
    uint32_t offset = 0;
    for (unsigned int i = 0; i < script->TrackCount; ++i) {
        FEKeyTrack* track = script->pTracks + i;
        const uint32_t size = track->ParamSize;
        // The interpolation may write a full value of the parameter type even when the track
        // declares fewer bytes, so the larger size is what must fit.
        const uint32_t written = std::max(size, FEParamTypeBytes(track->ParamType));
        if (obj->pData && offset + written <= obj->DataSize) {
            // Through an aligned buffer: a track may start on any byte.
            alignas(16) unsigned char value[16];
            // Loading the current bytes first means that those the interpolation leaves alone are
            // written back unchanged.
            std::memcpy(value, reinterpret_cast<unsigned char*>(obj->pData) + offset, written);
            FEKeyInterp(track, 0, value);
            std::memcpy(reinterpret_cast<unsigned char*>(obj->pData) + offset, value, written);
        }
        // Advances by the declared size, even past a skipped track, so that later tracks keep
        // their places.
        offset += size;
    }
}

void SetPendingChain(PendingChains& chains, FEScript* script, uint32_t id)
{
    // Keeps one entry per script; a later ID replaces the earlier one.
    for (auto& c : chains) {
        if (c.first == script) {
            c.second = id;
            return;
        }
    }
    chains.emplace_back(script, id);
}

void DropPendingChain(PendingChains& chains, FEScript* script)
{
    // Entries hold bare script pointers, so a script must be dropped here before it is freed, or
    // its entry would dangle.
    chains.erase(std::remove_if(chains.begin(), chains.end(), [&](const auto& c) { return c.first == script; }),
                 chains.end());
}

void ResolvePendingChains(PendingChains& chains, FEObject* obj, FEGameInterface* warnTo)
{
    for (FEScript* s = static_cast<FEScript*>(obj->Scripts.head); s; s = s->GetNext()) {
        auto it = std::find_if(chains.begin(), chains.end(), [&](const auto& c) { return c.first == s; });
        if (it == chains.end())
            continue;
        // Copied out because the erase invalidates the iterator. The entry goes whether or not its
        // target is found, and entries for other objects' scripts stay.
        const uint32_t id = it->second;
        chains.erase(it);
        // ID 0 means no chain is looked up, and pChainTo stays as it was.
        if (id == 0)
            continue;
        s->pChainTo = obj->FindScript(id);
        if (!s->pChainTo && warnTo) {
            char text[256];
            std::snprintf(text, sizeof text, "Could not find the script that script: %s chains to (in object %s)",
                          s->GetName() ? s->GetName() : "", obj->GetName() ? obj->GetName() : "");
            warnTo->OutputWarning(text, FEng_WarningInfo);
        }
    }
}

} // namespace FEPkgRead
