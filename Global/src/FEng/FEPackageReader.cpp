// The tagged package layout. The image comes from the disc and is not
// trusted: every chunk, tag, count and cursor is checked against the bytes
// it was given before anything is read or written, and a damaged package is
// refused whole, with one warning that names it and what was wrong.
#include "Global/src/FEng/FEPackageReader.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Global/src/FEng/FECodeListBox.h"
#include "Global/src/FEng/FEGameInterface.h"
#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEListBox.h"
#include "Global/src/FEng/FEMessageResponse.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEPackageReaderShared.h"
#include "Global/src/FEng/FEPkgChunks.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEString.h"

using namespace FEPkgRead;

namespace {

// A chunk of the tagged layout: its data follows the header directly.
struct TChunk {
    // The data pointer looks into the caller's image and nothing is copied, so a chunk is valid
    // only as long as the image. Size counts the data alone, without the 8 header bytes, so a
    // default chunk is an empty region.
    uint32_t id = 0;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    const uint8_t* End() const { return data + size; }
};

// The chunk whose header is at `at` inside a region ending at `end`.
bool ChunkAt(const uint8_t* at, const uint8_t* end, TChunk* c)
{
    // The order test comes first because a negative distance cast to size_t would turn into a huge
    // one and pass. The 8 bytes are the two 32-bit header words, id and size.
    if (at > end || static_cast<size_t>(end - at) < 8)
        return false;
    c->id = Load32(at);
    uint32_t size = Load32(at + 4);
    // Comparing against what is left, instead of adding size to a pointer, cannot overflow, and
    // the test above keeps the subtraction from going below zero. With 20 bytes left the data may
    // be 12 bytes long; 13 is refused. The sum at + 8 + size is formed only after this.
    if (size > static_cast<size_t>(end - at) - 8)
        return false;
    c->data = at + 8;
    c->size = size;
    return true;
}

// The smaller unit inside a chunk. Its size is stored in 16 bits, so one tag carries at most 65535
// bytes; it is widened here so that handlers compare and divide in 32 bits.
struct Tag {
    uint16_t id = 0;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// One load: the reader's fields plus what a single pass needs beside them.
class TaggedLoad {
public:
    // The load borrows both the reader and the image. Everything the helpers share, such as the
    // package, the current object and the list cursors, lives in the reader, so a helper's effect
    // depends on which tags came before it.
    TaggedLoad(FEPackageReader& r, const uint8_t* image, uint32_t size) : r(r), image(image), imageEnd(image + size) {}

    FEPackage* Run();
    const char* Failure() const { return failure; }

private:
    // Keeps the first reason only, so a later failure on the way out cannot hide the real cause.
    // It returns false so that a check can fail and leave in one statement.
    bool Fail(const char* why)
    {
        if (!failure)
            failure = why;
        return false;
    }

    // Walks the chunks of [begin, end); false (and a failure) when one of
    // them does not fit.
    template <class F>
    bool ForChunks(const uint8_t* begin, const uint8_t* end, F&& f)
    {
        // An empty region succeeds without a call. One to seven stray bytes at the end fail, since
        // they cannot hold a header. The callback stops the walk by returning false and is
        // expected to have recorded its own reason through Fail.
        const uint8_t* at = begin;
        while (at < end) {
            TChunk c;
            if (!ChunkAt(at, end, &c))
                return Fail("a chunk runs past the end of its parent");
            if (!f(c))
                return false;
            // Each step moves on by at least the 8 header bytes, so even a run of zero-sized
            // chunks ends.
            at = c.End();
        }
        return true;
    }
    // The same contract as ForChunks, for the tags of one chunk. A tag of size 0 is legal here and
    // reaches the callback, perhaps with data pointing at the chunk's very end, so a handler has
    // to check t.size before it loads a value.
    template <class F>
    bool ForTags(const TChunk& chunk, F&& f)
    {
        const uint8_t* at = chunk.data;
        const uint8_t* end = chunk.End();
        while (at < end) {
            if (static_cast<size_t>(end - at) < FEPKG_TAG_HEADER)
                return Fail("a tag header is cut short");
            Tag t;
            t.id = Load16(at);
            t.size = Load16(at + 2);
            // The header test above guarantees that this subtraction stays at zero or more, so the
            // size is compared with the real number of bytes left for data.
            if (t.size > static_cast<size_t>(end - at) - FEPKG_TAG_HEADER)
                return Fail("a tag runs past the end of its chunk");
            t.data = at + FEPKG_TAG_HEADER;
            if (!f(t))
                return false;
            at = t.data + t.size;
        }
        return true;
    }

    bool ReadHeaderChunk(const TChunk& header);
    bool FindTypeSizes(const TChunk& root);
    bool ReadResourceChunk(const TChunk& resources);
    bool ReadObjectChunk(const TChunk& object);
    bool ReadObjectTags(const TChunk& data);
    bool CreateObject(uint32_t type);
    bool ProcessStringTag(FEString* s, const Tag& t);
    bool ProcessListBoxTag(FEListBox* list, const Tag& t);
    bool ProcessCodeListBoxTag(FECodeListBox* list, const Tag& t);
    bool ReadScriptTags(const TChunk& chunk);
    bool ReadMessageResponseTags(const TChunk& chunk, FEMinList* list);
    bool ReadMessageTargetListChunk(const TChunk& chunk);
    bool FinishObject();
    bool SetParent(uint32_t guid);

    FEPackageReader& r;
    const uint8_t* image;
    const uint8_t* imageEnd;
    // Null until something fails. It is set from string literals, so it can still be read after
    // the walk that failed has unwound.
    const char* failure = nullptr;
    // Chain targets of the current object's scripts, by ID, until all its
    // scripts are read.
    std::vector<std::pair<FEScript*, uint32_t>> chains;
};

// ---- header and resources ------------------------------------------------

bool TaggedLoad::ReadHeaderChunk(const TChunk& h)
{
    // Covers the fixed fields read below at offsets 4, 8, 12 and 16, and makes the later
    // subtractions of the fixed size valid.
    if (h.size < FEPKG_HEADER_FIXED_SIZE)
        return Fail("the package header is cut short");
    const uint32_t nameLength = Load32(h.data + 16);
    if (nameLength > h.size - FEPKG_HEADER_FIXED_SIZE)
        return Fail("the package name runs past the header");
    // Two texts share the rest of the header: the first nameLength bytes hold the name, and
    // whatever remains holds the file name. With 20 bytes after the fixed part and a nameLength of
    // 8, the file name gets 12. Each must have its terminator inside its own part.
    const char* name = TextIn(h.data + FEPKG_HEADER_FIXED_SIZE, nameLength);
    const char* fileName = TextIn(h.data + FEPKG_HEADER_FIXED_SIZE + nameLength,
                                  h.size - FEPKG_HEADER_FIXED_SIZE - nameLength);
    if (!name || !fileName)
        return Fail("the package name or file name is not terminated");
    FEPackage* p = r.pPack;
    // The package is written only after every header check has passed. The two counts are kept as
    // the header states them; the loops below go by the chunks themselves and by the requests' own
    // count.
    p->Flags = Load32(h.data + 4);
    r.ResourceCount = Load32(h.data + 8);
    r.ObjectCount = Load32(h.data + 12);
    p->SetName(name);
    p->SetFilename(fileName);
    return true;
}

// Succeeds when there is no table: TypeSizeCount then stays 0 and CreateObject finds no record. It
// must run before the objects are read, because creating an object looks up its data size here.
bool TaggedLoad::FindTypeSizes(const TChunk& root)
{
    bool found = false;
    return ForChunks(root.data, root.End(), [&](const TChunk& c) {
        // The first table wins and later ones are skipped. The division drops an incomplete last
        // record, and the list points into the image, not at a copy.
        if (c.id == FEPKG_TYPE_SIZES && !found) {
            found = true;
            r.TypeSizeCount = c.size / FEPKG_TYPE_SIZE_RECORD;
            r.TypeSizeList = c.data;
        }
        return true;
    });
}

// The two parts are found by position: the names chunk must come first and the requests chunk
// directly after it. Anything behind them is not looked at.
bool TaggedLoad::ReadResourceChunk(const TChunk& res)
{
    TChunk names, requests;
    if (!ChunkAt(res.data, res.End(), &names) || names.id != FEPKG_RESOURCE_NAMES)
        return Fail("the resources do not start with their names");
    if (!ChunkAt(names.End(), res.End(), &requests) || requests.id != FEPKG_RESOURCE_REQUESTS)
        return Fail("the resource requests do not follow the names");
    FEPackage* p = r.pPack;
    // The names must be in the package before the requests are read, because each request's
    // pFilename is a pointer into the package's own block.
    if (!CopyResourceNames(p, names.data, names.size))
        return Fail("the resource names cannot be kept");
    if (requests.size < 4)
        return Fail("the resource requests are cut short");
    const uint32_t count = Load32(requests.data);
    // Dividing the space instead of multiplying the count avoids an overflow with a huge count. It
    // also bounds the allocation below and the record offsets in the loop by the chunk's real
    // size.
    if (count > (requests.size - 4) / FEPKG_REQUEST_RECORD)
        return Fail("more resource requests than the chunk holds");
    // A count of 0 is a valid package without requests, so a null array is a failure only when
    // there is something to store.
    p->SetNumRequests(count);
    if (count && !p->pRequests)
        return Fail("the resource requests cannot be kept");
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* rec = requests.data + 4 + i * FEPKG_REQUEST_RECORD;
        FEResourceRequest& q = p->pRequests[i];
        q.ID = Load32(rec);
        // The record's second word is an offset into the names, not a pointer, and is turned into
        // one against the size of the names chunk.
        q.pFilename = ResourceName(p, names.size, Load32(rec + 4));
        if (!q.pFilename)
            return Fail("a resource request names no resource name");
        q.Type = Load32(rec + 8);
        q.Pad = Load32(rec + 12);
        // The record holds 32 bits, while the field has the platform's pointer width; the value is
        // zero-extended.
        q.Handle = Load32(rec + 16);
        q.UserParam = Load32(rec + 20);
    }
    return true;
}

// ---- objects -------------------------------------------------------------

bool TaggedLoad::CreateObject(uint32_t type)
{
    FEObject* obj = NewObjectOfType(type, r.pInterface);
    if (!obj)
        return true;  // type 0: the chunk is ignored
    // Stored before the data block is set up, so that if SetDataBlock refuses, ReadObjectChunk
    // still finds the object in r.pObj and deletes it.
    r.pObj = obj;
    // Later code picks its casts by this field, in the tag dispatch, in SetParent and in
    // FinishObject, so it has to match the class that was just created.
    obj->Type = static_cast<FEObjType>(type);
    // The first record for the type decides. A type without a record is no error; it simply gets
    // no data block here.
    for (uint32_t i = 0; i < r.TypeSizeCount; ++i) {
        const uint8_t* rec = r.TypeSizeList + i * FEPKG_TYPE_SIZE_RECORD;
        if (Load32(rec) != type)
            continue;
        if (!SetDataBlock(obj, Load32(rec + 4)))
            return Fail("an object's data block is larger than any script can write");
        break;
    }
    return true;
}

// A parent can be found only if it has already been added to the package, so a group has to come
// before its children. An unknown GUID is not refused: the parent becomes null and FinishObject
// puts the object at the top level.
bool TaggedLoad::SetParent(uint32_t guid)
{
    FEObject* found = nullptr;
    // Consecutive children of one group skip the search through the package. The cached pointer
    // needs no second type check, since it was checked before it was stored; a failed lookup
    // clears the cache.
    if (r.pLastParent && r.pLastParent->GUID == guid) {
        found = r.pLastParent;
    } else {
        found = r.pPack->FindObjectByGUID(guid);
        if (found && found->Type != FE_Group)
            return Fail("an object's parent is not a group");
        r.pLastParent = static_cast<FEGroup*>(found);
    }
    r.pParent = static_cast<FEGroup*>(found);
    return true;
}

// The type tag creates the object that all other tags write to, so it has to come first. Tags are
// then tried in two steps: those common to all objects, then those of the object's own type.
bool TaggedLoad::ReadObjectTags(const TChunk& data)
{
    return ForTags(data, [&](const Tag& t) {
        if (t.id == FETAG_OBJ_TYPE) {
            // A second type tag would replace r.pObj and lose the object already built, which
            // nothing else owns yet.
            if (r.pObj)
                return Fail("an object is given two types");
            if (t.size < 4)
                return Fail("a tag is too short for its values");
            return CreateObject(Load32(t.data));
        }
        FEObject* obj = r.pObj;
        if (!obj)
            return true;  // tags before the type, or of an ignored object
        switch (t.id) {
        case FETAG_OBJ_PARENT:
            if (t.size < 4)
                return Fail("a tag is too short for its values");
            return SetParent(Load32(t.data));
        case FETAG_OBJ_PROPERTIES:
            // Three 32-bit values and one 16-bit value: 4 + 4 + 4 + 2 = 14 bytes.
            if (t.size < 14)
                return Fail("a tag is too short for its values");
            obj->GUID = Load32(t.data);
            obj->NameHash = Load32(t.data + 4);
            obj->Flags = Load32(t.data + 8);
            obj->ResourceIndex = Load16(t.data + 12);
            return true;
        case FETAG_OBJ_NAME: {
            const char* name = TextIn(t.data, t.size);
            // strlen runs only once TextIn has found a terminator inside the tag. The limit
            // includes the terminator, so the longest accepted name has one character less than
            // FEPKG_MAX_OBJECT_NAME.
            if (!name || std::strlen(name) >= FEPKG_MAX_OBJECT_NAME)
                return Fail("an object name is not terminated or too long");
            obj->SetName(name);
            return true;
        }
        case FETAG_IMAGE_FLAGS:
            // The cast below is valid only for an image. On another type the tag is skipped before
            // its size is even looked at.
            if (obj->Type != FE_Image)
                return true;
            if (t.size < 4)
                return Fail("a tag is too short for its values");
            static_cast<FEImage*>(obj)->ImageFlags = Load32(t.data);
            return true;
        default:
            break;
        }
        // Reached only by tags the switch above does not know. The type-specific handlers reuse
        // one another's tag ids, so the object's type decides what such a tag means.
        switch (obj->Type) {
        case FE_String:
            return ProcessStringTag(static_cast<FEString*>(obj), t);
        case FE_List:
            return ProcessListBoxTag(static_cast<FEListBox*>(obj), t);
        case FE_CodeList:
            return ProcessCodeListBoxTag(static_cast<FECodeListBox*>(obj), t);
        default:
            return true;
        }
    });
}

bool TaggedLoad::ProcessStringTag(FEString* s, const Tag& t)
{
    switch (t.id) {
    case FETAG_STRING_LOOKUP_ID: {
        const char* id = TextIn(t.data, t.size);
        if (!id)
            return Fail("a text's lookup id is not terminated");
        s->SetLookupID(id);
        // Follows SetLookupID directly, so that the string is refreshed with the new id and not
        // with the previous one.
        s->RefreshLookupString();
        return true;
    }
    case FETAG_STRING_LOOKUP_TYPE:
        if (t.size < 1)
            return Fail("a tag is too short for its values");
        s->SetLookupType(t.data[0]);
        return true;
    case FETAG_STRING_LEADING:
        if (t.size < 2)
            return Fail("a tag is too short for its values");
        // The 16 bits are read as signed, so a leading can be negative: 0xFFFE becomes -2.
        s->Leading = static_cast<short>(Load16(t.data));
        return true;
    case FETAG_STRING_JUSTIFICATION:
        if (t.size < 1)
            return Fail("a tag is too short for its values");
        s->Justification = t.data[0];
        return true;
    case FETAG_STRING_TEXT: {
        WideText text;
        // The short circuit matters: Get is used only after Take has accepted the tag's bytes. The
        // same message covers a bad text and one that Assign refuses.
        if (!text.Take(t.data, t.size) || !s->string.Assign(text.Get()))
            return Fail("a text is not terminated or too long");
        return true;
    }
    case FETAG_STRING_BUFFER_LENGTH:
        if (t.size < 4)
            return Fail("a tag is too short for its values");
        // The limit is tested before SetLength is called, so an absurd length from the image never
        // becomes a request for a buffer.
        if (Load32(t.data) > FE_WIDESTRING_MAX_LENGTH || !s->string.SetLength(Load32(t.data)))
            return Fail("a text buffer is longer than a text can be");
        return true;
    default:
        return true;
    }
}

// Tags depend on their order. The dimensions come first and reset the cursors, each column or row
// tag fills the next entry, and each colour tag starts the next cell, to which the other cell tags
// then apply.
bool TaggedLoad::ProcessListBoxTag(FEListBox* list, const Tag& t)
{
    switch (t.id) {
    case FETAG_LIST_DIMENSIONS: {
        if (t.size < 8)
            return Fail("a tag is too short for its values");
        const uint32_t columns = Load32(t.data), rows = Load32(t.data + 4);
        // Checked before either setter runs, so both numbers are known to fit together by the time
        // the list takes them.
        if (!ListSizeFits(columns, rows))
            return Fail("a list has more cells than a list can hold");
        list->SetNumColumns(columns);
        list->SetNumRows(rows);
        // Here a cursor is the index of the last entry filled, and ~0u means none yet. Adding 1
        // wraps it to 0, so the first entry needs no special case.
        r.CurListCol = r.CurListRow = r.CurListCell = ~0u;
        list->mulCurrentColumn = list->mulCurrentRow = 0;
        return true;
    }
    case FETAG_LIST_COLUMN:
    case FETAG_LIST_ROW: {
        if (t.size < 8)
            return Fail("a tag is too short for its values");
        const bool column = t.id == FETAG_LIST_COLUMN;
        // A reference, so that the increment below advances the reader's own cursor for the chosen
        // axis.
        unsigned int& cursor = column ? r.CurListCol : r.CurListRow;
        const uint32_t count = column ? list->mulNumColumns : list->mulNumRows;
        FEListEntryData* entries = column ? list->mpstColumnData : list->mpstRowData;
        // With 3 columns the cursor goes from ~0u to 0, 1 and 2; a fourth tag gives 3 >= 3 and is
        // refused. A count of 0 refuses the first tag.
        if (!entries || cursor + 1 >= count)
            return Fail("more column or row entries than the list has");
        ++cursor;
        entries[cursor].fValue = LoadF32(t.data);
        entries[cursor].ulJustification = Load32(t.data + 4);
        return true;
    }
    case FETAG_LIST_VIEW:
        if (t.size < 8)
            return Fail("a tag is too short for its values");
        list->mstViewDimensions = {LoadF32(t.data), LoadF32(t.data + 4)};
        return true;
    case FETAG_LIST_SELECTION_SPEED:
        if (t.size < 8)
            return Fail("a tag is too short for its values");
        list->mstSelectionSpeed = {LoadF32(t.data), LoadF32(t.data + 4)};
        return true;
    case FETAG_LIST_AUTO_WRAP:
        if (t.size < 4)
            return Fail("a tag is too short for its values");
        list->SetAutoWrap(Load32(t.data) != 0);
        return true;
    case FETAG_CELL_COLOR: {
        if (t.size < 4)
            return Fail("a tag is too short for its values");
        const uint32_t cells = list->mulNumColumns * list->mulNumRows;
        const uint32_t next = r.CurListCell + 1;
        if (next >= cells)
            return Fail("more cells than the list has");
        r.CurListCell = next;
        // The dimensions already placed the list at column 0, row 0, so the first colour must not
        // advance it. From then on the list's current cell and CurListCell move together, one step
        // per colour tag.
        if (next != 0)
            list->IncrementCellByColumn();
        list->GetCurrentCell()->ulColor = Load32(t.data);
        return true;
    }
    default:
        break;
    }
    // Unknown tags are dropped before the cell is fetched, so that they stay harmless in a list
    // that has no cells.
    if (t.id != FETAG_CELL_SCALE && t.id != FETAG_CELL_RESOURCE && t.id != FETAG_CELL_TYPE &&
        t.id != FETAG_CELL_TEXT && t.id != FETAG_CELL_RECT)
        return true;
    FEListBoxCell* cell = list->GetCurrentCell();
    if (!cell)
        return Fail("a cell of a list without cells");
    switch (t.id) {
    case FETAG_CELL_SCALE:
        if (t.size < 8)
            return Fail("a tag is too short for its values");
        cell->stScale = {LoadF32(t.data), LoadF32(t.data + 4)};
        return true;
    case FETAG_CELL_RESOURCE:
        if (t.size < 4)
            return Fail("a tag is too short for its values");
        // Only the third member comes from the image; the first two are cleared.
        cell->stResource = {0, 0, Load32(t.data)};
        return true;
    case FETAG_CELL_TYPE:
        if (t.size < 4)
            return Fail("a tag is too short for its values");
        SetListCellType(list, cell, Load32(t.data));
        return true;
    case FETAG_CELL_TEXT: {
        // The text is checked against the cell's type as it stands now, so the type tag has to
        // come before the text. The same goes for the rectangle below, which is refused for a text
        // cell.
        if (cell->ulType != FE_CELL_TEXT)
            return Fail("a text for a cell that is not a text cell");
        WideText text;
        if (!text.Take(t.data, t.size))
            return Fail("a cell text is not terminated or too long");
        list->SetCellString(text.Get());
        return true;
    }
    case FETAG_CELL_RECT:
        if (t.size < 16)
            return Fail("a tag is too short for its values");
        if (cell->ulType == FE_CELL_TEXT)
            return Fail("a rectangle for a text cell");
        cell->u.rect = {LoadF32(t.data), LoadF32(t.data + 4), LoadF32(t.data + 8), LoadF32(t.data + 12)};
        return true;
    default:
        return true;
    }
}

// Uses the same column, row and colour tags as the plain list, but its cursors count differently:
// CurListCol and CurListRow hold the number of entries read so far, not the last index.
bool TaggedLoad::ProcessCodeListBoxTag(FECodeListBox* list, const Tag& t)
{
    switch (t.id) {
    case FETAG_CODELIST_DIMENSIONS: {
        if (t.size < 16)
            return Fail("a tag is too short for its values");
        const uint32_t vc = Load32(t.data), vr = Load32(t.data + 4), bc = Load32(t.data + 8),
                       br = Load32(t.data + 12);
        // All four sizes are judged together before Initialize sees any of them.
        if (!CodeListSizeFits(vc, vr, bc, br))
            return Fail("a code list has more cells than a list can hold");
        list->Initialize(vc, vr, bc, br);
        // Columns and rows start at 0 entries read, while the cell cursor starts at ~0u, which
        // stands for no cell yet and wraps to 0 with the first colour.
        r.CurListCol = r.CurListRow = 0;
        r.CurListCell = ~0u;
        return true;
    }
    case FETAG_LIST_COLUMN:
    case FETAG_LIST_ROW: {
        if (t.size < 8)
            return Fail("a tag is too short for its values");
        const bool column = t.id == FETAG_LIST_COLUMN;
        unsigned int& cursor = column ? r.CurListCol : r.CurListRow;
        const uint32_t count = column ? list->mulNumColumns : list->mulNumRows;
        FEListEntryData* entries = column ? list->mpstColumns : list->mpstRows;
        // The cursor is itself the index to fill, so it is compared without adding 1, and it is
        // advanced only after the entry is written. With 2 columns, indexes 0 and 1 are filled and
        // the cursor stays at 2, the number read.
        if (!entries || cursor >= count)
            return Fail("more column or row entries than the code list has");
        entries[cursor].fValue = LoadF32(t.data);
        entries[cursor].ulJustification = Load32(t.data + 4);
        ++cursor;
        return true;
    }
    case FETAG_LIST_VIEW:
        if (t.size < 8)
            return Fail("a tag is too short for its values");
        list->mstViewDimensions = {LoadF32(t.data), LoadF32(t.data + 4)};
        return true;
    case FETAG_LIST_SELECTION_SPEED:
        if (t.size < 8)
            return Fail("a tag is too short for its values");
        list->mstSelectionSpeed = {LoadF32(t.data), LoadF32(t.data + 4)};
        return true;
    case FETAG_LIST_AUTO_WRAP:
    case FETAG_CODELIST_SCROLL_FROM_CENTER:
    case FETAG_CODELIST_SELECTIONLESS: {
        if (t.size < 4)
            return Fail("a tag is too short for its values");
        const bool on = Load32(t.data) != 0;
        if (t.id == FETAG_LIST_AUTO_WRAP)
            list->SetAutoWrap(on);
        else if (t.id == FETAG_CODELIST_SCROLL_FROM_CENTER)
            list->ScrollFromCenter(on);
        else
            list->SelectionlessScroll(on);
        return true;
    }
    case FETAG_CODELIST_STRINGS: {
        if (t.size < 8)
            return Fail("a tag is too short for its values");
        const uint32_t count = Load32(t.data), size = Load32(t.data + 4);
        // Both numbers come from the image, so they are checked as a pair before the list is asked
        // to allocate.
        if (!StringPoolFits(count, size))
            return Fail("a code list asks for more text buffers than it can have");
        list->AllocateStrings(count, size);
        return true;
    }
    case FETAG_CELL_COLOR: {
        if (t.size < 4)
            return Fail("a tag is too short for its values");
        // CurListCol is the divisor below, so a cell tag that arrives before any column tag would
        // divide by zero.
        if (r.CurListCol == 0 || !list->mpstCells)
            return Fail("a code list cell before its columns");
        const uint32_t next = r.CurListCell + 1;
        const uint32_t column = next % r.CurListCol, row = next / r.CurListCol;
        if (row >= list->mulNumRows)
            return Fail("more cells than the code list has");
        r.CurListCell = next;
        list->mpstCells[row * list->mulNumColumns + column].ulColor = Load32(t.data);
        return true;
    }
    case FETAG_CELL_SCALE: {
        if (t.size < 8)
            return Fail("a tag is too short for its values");
        // Catches a scale that follows the dimensions with no colour in between. A fresh reader
        // holds 0 here instead of ~0u; that case falls to the column test below.
        if (r.CurListCell == ~0u)
            return Fail("a code list cell's scale before its colour");
        // The colour that counted the cell may have been another list's: this
        // one must have its columns and cells, and the cell must be one of them.
        if (r.CurListCol == 0 || !list->mpstCells)
            return Fail("a code list cell before its columns");
        // Cells are counted along a row, by the number of columns read. With 4 columns, cell 9 is
        // column 9 % 4 = 1 of row 9 / 4 = 2.
        const uint32_t column = r.CurListCell % r.CurListCol, row = r.CurListCell / r.CurListCol;
        if (row >= list->mulNumRows || column >= list->mulNumColumns)
            return Fail("more cells than the code list has");
        list->mpstCells[row * list->mulNumColumns + column].stScale = {LoadF32(t.data), LoadF32(t.data + 4)};
        return true;
    }
    default:
        return true;
    }
}

// ---- scripts -------------------------------------------------------------

bool TaggedLoad::ReadScriptTags(const TChunk& chunk)
{
    // One chunk gives at most one script. It belongs to this method until the whole chunk has been
    // read, and only then goes to the object, so a half-read script never gets onto the object's
    // list.
    FEScript* script = nullptr;
    // Index of the last track described, with ~0u for none. Key tags carry no index of their own
    // and go to this track.
    uint32_t track = ~0u;
    const bool ok = ForTags(chunk, [&](const Tag& t) {
        if (t.id == FETAG_SCRIPT_NAME) {
            if (script)
                return Fail("a script is named twice");
            const char* name = TextIn(t.data, t.size);
            if (!name || std::strlen(name) >= FEPKG_MAX_SCRIPT_NAME)
                return Fail("a script name is not terminated or too long");
            script = new FEScript;
            script->Init();
            script->CurTime = 0;
            script->SetName(name);
            track = ~0u;
            return true;
        }
        if (!script)
            return true;  // tags before the name have no script to go to
        switch (t.id) {
        case FETAG_SCRIPT_HEADER:
            if (t.size < 13)
                return Fail("a tag is too short for its values");
            script->ID = Load32(t.data);
            // Only the low 16 bits are kept: 0x0001012C gives 0x012C, which is 300.
            script->Length = static_cast<short>(Load32(t.data + 4) & 0xFFFF);
            script->Flags = static_cast<unsigned char>(Load32(t.data + 8));
            // The count is a single byte, so a script asks for at most 255 tracks. The cursor
            // restarts with the new set of tracks.
            script->SetTrackCount(t.data[12]);
            track = ~0u;
            return true;
        case FETAG_SCRIPT_CHAIN:
            if (t.size < 4)
                return Fail("a tag is too short for its values");
            // The target is noted by its ID because that script may come later in the same object.
            // FinishObject resolves the note once all scripts are there.
            SetPendingChain(chains, script, Load32(t.data));
            return true;
        case FETAG_TRACK_INFO: {
            if (t.size < 8)
                return Fail("a tag is too short for its values");
            // For the first track ~0u + 1 wraps to 0, so a script with no tracks refuses its first
            // description.
            if (track + 1 >= script->TrackCount)
                return Fail("more track descriptions than the script has tracks");
            ++track;
            // This has to come before the keys: it sets the track's ParamSize, which decides how
            // far apart the keys lie in the image.
            if (!SetTrackInfo(script->pTracks + track, t.data[0], t.data[1], t.data[2], t.data[3]))
                return Fail("a track's values are larger than a key holds");
            script->pTracks[track].Length = static_cast<short>(Load32(t.data + 4) & 0xFFFF);
            return true;
        }
        case FETAG_TRACK_KEYS: {
            if (track == ~0u)
                return Fail("keys before their track's description");
            FEKeyTrack* k = script->pTracks + track;
            // A key is a 32-bit time followed by ParamSize bytes. With a ParamSize of 12 a key
            // takes 16 bytes, so a tag of 50 bytes holds 3 keys and its last 2 bytes are ignored.
            // The added 4 also keeps the divisor from being 0 for a track without parameters.
            const uint32_t keySize = k->ParamSize + 4u;
            const uint32_t n = t.size / keySize;
            if (n > FEKeyNode::MAX_COUNT)
                return Fail("a track has more keys than a track can hold");
            // A tag too short for one key is no error; the track then gets a null array and a
            // count of 0.
            FEKeyNode* keys = n ? FEKeyNode::NewArray(n) : nullptr;
            if (n && !keys)
                return Fail("a track's keys cannot be kept");
            for (uint32_t i = 0; i < n; ++i) {
                const uint8_t* src = t.data + i * keySize;
                keys[i].tTime = static_cast<int>(Load32(src));
                // The parameters are copied as raw bytes at the track's own size. SetTrackInfo has
                // already refused a size larger than a key holds, which keeps this copy inside
                // pData.
                std::memcpy(keys[i].pData, src + 4, k->ParamSize);
            }
            k->SetKeyArray(keys, static_cast<short>(n));
            return true;
        }
        case FETAG_SCRIPT_EVENTS: {
            const uint32_t n = t.size / FEPKG_EVENT_RECORD;
            if (!ReadEvents(&script->Events, t.data, n))
                return Fail("a script has more events than a script can hold");
            return true;
        }
        default:
            return true;
        }
    });
    if (!ok) {
        // The pending chain holds a pointer to the script, so it is dropped before the script is
        // deleted. The script may still be null if the chunk failed before its name.
        DropPendingChain(chains, script);
        delete script;
        return false;
    }
    // A chunk without a name tag leaves no script, and that is accepted.
    if (script) {
        r.pObj->AddScript(script);
        if (script->ID == FE_SCRIPT_INIT)
            r.pObj->pCurrentScript = script;
    }
    return true;
}

// ---- responses and targets -----------------------------------------------

bool TaggedLoad::ReadMessageResponseTags(const TChunk& chunk, FEMinList* list)
{
    // One chunk can describe several messages. The one being built belongs to this method until
    // the next message id, or the end of the chunk, hands it to the list. The same code serves an
    // object's responses and the package's.
    FEMessageResponse* building = nullptr;
    uint32_t cursor = ~0u;
    const bool ok = ForTags(chunk, [&](const Tag& t) {
        if (t.id == FETAG_MESSAGE_ID) {
            if (t.size < 4)
                return Fail("a tag is too short for its values");
            if (building)
                list->AddTail(building);
            building = new FEMessageResponse;
            building->MsgID = Load32(t.data);
            cursor = ~0u;
            return true;
        }
        // Unknown tags are skipped here, ahead of the test for a message, so that they may also
        // stand before the first message id.
        if (t.id != FETAG_RESPONSE_COUNT && t.id != FETAG_RESPONSE_ID && t.id != FETAG_RESPONSE_PARAM &&
            t.id != FETAG_RESPONSE_TEXT && t.id != FETAG_RESPONSE_TARGET)
            return true;
        if (!building)
            return Fail("a response before its message id");
        if (t.id == FETAG_RESPONSE_COUNT) {
            if (t.size < 4)
                return Fail("a tag is too short for its values");
            if (!building->SetCount(Load32(t.data)))
                return Fail("a message has more responses than a record can hold");
            return true;
        }
        if (t.id == FETAG_RESPONSE_ID) {
            if (t.size < 4)
                return Fail("a tag is too short for its values");
            // The count tag has to come before the responses, since it makes room for them. With a
            // count of 2 the cursor reaches 0 and 1, and a third response gives 2 >= 2 and is
            // refused.
            if (cursor + 1 >= building->Count)
                return Fail("more responses than the message's count");
            ++cursor;
            building->pResponseList[cursor].ResponseID = Load32(t.data);
            return true;
        }
        // Parameter, text and target belong to the response last opened by an id tag, so without
        // one there is nothing to write to.
        if (cursor == ~0u)
            return Fail("a response's value before its kind");
        FEResponse& resp = building->pResponseList[cursor];
        if (t.id == FETAG_RESPONSE_TEXT) {
            const char* text = TextIn(t.data, t.size);
            if (!text)
                return Fail("a response's package name is not terminated");
            resp.SetParam(text);
            return true;
        }
        if (t.size < 4)
            return Fail("a tag is too short for its values");
        if (t.id == FETAG_RESPONSE_PARAM)
            resp.ResponseParam = Load32(t.data);
        else
            resp.ResponseTarget = Load32(t.data);
        return true;
    });
    // Only the message still being built is deleted. Those already added belong to the list and go
    // when the object or the package is deleted.
    if (!ok) {
        delete building;
        return false;
    }
    if (building)
        list->AddTail(building);
    return true;
}

// Turns GUIDs into object pointers by searching the package, so it has to run after all objects
// have been read.
bool TaggedLoad::ReadMessageTargetListChunk(const TChunk& chunk)
{
    FEPackage* p = r.pPack;
    bool counted = false;
    uint32_t next = 0;
    return ForTags(chunk, [&](const Tag& t) {
        if (t.id == FETAG_TARGET_COUNT) {
            if (t.size < 4)
                return Fail("a tag is too short for its values");
            // A second count would replace the array while next still points past lists that were
            // filled in the old one.
            if (counted)
                return Fail("the target lists are counted twice");
            counted = true;
            const uint32_t n = Load32(t.data);
            // Every list needs at least its tag and its message id.
            if (n > chunk.size / 8 || !p->AllocateMessageTargets(n))
                return Fail("more target lists than the chunk holds");
            return true;
        }
        if (t.id != FETAG_TARGET_LIST)
            return true;
        if (next >= p->NumMsgTargets)
            return Fail("more target lists than counted");
        if (t.size < 4)
            return Fail("a tag is too short for its values");
        FEMsgTargetList& list = p->pMsgTargets[next++];
        // The first word is the message id and the rest are targets: a tag of 16 bytes gives 16 /
        // 4 - 1 = 3. The size test above makes sure the division gives at least 1, so the
        // subtraction cannot wrap.
        const uint32_t n = t.size / 4 - 1;
        list.MsgID = Load32(t.data);
        if (!list.Allocate(n))
            return Fail("a target list is longer than a list can hold");
        for (uint32_t i = 0; i < n; ++i)
            if (!list.AppendTarget(p->FindObjectByGUID(Load32(t.data + 4 + 4 * i))))
                return Fail("a target list is longer than a list can hold");
        return true;
    });
}

// ---- one object ----------------------------------------------------------

bool TaggedLoad::FinishObject()
{
    // Runs when all chunks of the object have been read, and needs r.pObj to be set. The order
    // counts: lists are settled and chains resolved before the start script is chosen and the pose
    // taken from it, and the object joins the package last.
    FEObject* obj = r.pObj;
    if (obj->Type == FE_List) {
        static_cast<FEListBox*>(obj)->RecalculateCummulative();
    } else if (obj->Type == FE_CodeList) {
        SettleLoadedCodeList(static_cast<FECodeListBox*>(obj));
    }
    // A chain to a missing script leaves the script unchained.
    ResolvePendingChains(chains, obj, nullptr);

    FEScript* init = obj->FindScript(FE_SCRIPT_INIT);
    // Replaces the plain pointer that ReadScriptTags may have set. An object without this script
    // ends with no current script at all, whatever other scripts it has.
    if (init) {
        obj->SetCurrentScript(init);
        init->CurTime = 0;
        EvaluateInitialPose(obj, init);
    } else {
        obj->pCurrentScript = nullptr;
    }
    // Here ownership passes to the group or to the package. From now on the object can also be
    // found by GUID, so later objects can name it as their parent.
    if (r.pParent)
        r.pParent->AddChild(obj);
    else
        r.pPack->AddObject(obj);
    // Cleared because the object now has another owner, and the reader must not hold on to it.
    r.pObj = nullptr;
    return true;
}

bool TaggedLoad::ReadObjectChunk(const TChunk& object)
{
    // The state of one object is reset, but pLastParent is kept on purpose: it lets the next
    // sibling find its group without a search.
    r.pObj = nullptr;
    r.pParent = nullptr;
    chains.clear();
    const bool ok = ForChunks(object.data, object.End(), [&](const TChunk& c) {
        if (c.id == FEPKG_OBJECT_DATA)
            return ReadObjectTags(c);
        // The data chunk has to come first, because scripts and responses need an object. For an
        // ignored type, or before the data, the other chunks are skipped without error.
        if (!r.pObj)
            return true;
        if (c.id == FEPKG_SCRIPT)
            return ReadScriptTags(c);
        if (c.id == FEPKG_MESSAGE_RESPONSES)
            return ReadMessageResponseTags(c, &r.pObj->Responses);
        return true;
    });
    // The object has not been added to the package yet, so it has to be deleted here. Chains are
    // cleared too, as they point at scripts of that object.
    if (!ok) {
        delete r.pObj;
        r.pObj = nullptr;
        chains.clear();
        return false;
    }
    return r.pObj ? FinishObject() : true;
}

// ---- the whole package ---------------------------------------------------

FEPackage* TaggedLoad::Run()
{
    // IsTaggedImage has seen the ids; the sizes are checked here.
    TChunk root, header;
    // The root must fit the image, and every later chunk must fit its parent, so the bounds narrow
    // step by step. Both early returns happen before a package exists, so there is nothing to
    // delete.
    if (!ChunkAt(image, imageEnd, &root)) {
        Fail("the package runs past the end of its image");
        return nullptr;
    }
    // The header is taken by position: it has to be the first chunk in the root.
    if (!ChunkAt(root.data, root.End(), &header)) {
        Fail("the package header runs past the package");
        return nullptr;
    }
    r.pPack = new FEPackage;
    r.pPack->pCurrentButton = nullptr;

    // From here on ok carries the result. Each step is joined with &&, so after the first failure
    // the remaining ones are not run and control falls through to the single cleanup at the end.
    bool ok = ReadHeaderChunk(header) && FindTypeSizes(root);

    TChunk resources, objects, packageResponses, targets;
    bool hasResources = false, hasObjects = false, hasResponses = false, hasTargets = false;
    // First only notes where the parts are, the first of each kind, so their order in the image
    // does not matter. They are then read in a fixed order: resources, objects, responses,
    // targets.
    ok = ok && ForChunks(root.data, root.End(), [&](const TChunk& c) {
        if (c.id == FEPKG_RESOURCES && !hasResources)
            hasResources = true, resources = c;
        else if (c.id == FEPKG_OBJECTS && !hasObjects)
            hasObjects = true, objects = c;
        else if (c.id == FEPKG_PACKAGE_RESPONSES && !hasResponses)
            hasResponses = true, packageResponses = c;
        else if (c.id == FEPKG_TARGETS && !hasTargets)
            hasTargets = true, targets = c;
        return true;
    });
    // Resources and objects are required, even if they turn out to be empty. Package responses and
    // target lists may be absent.
    if (ok && !hasResources)
        ok = Fail("the package has no resources");
    ok = ok && ReadResourceChunk(resources);
    if (ok && !hasObjects)
        ok = Fail("the package has no objects");

    // Set by the first object chunk. Until then a button count is accepted and unknown chunks are
    // skipped; after it, every chunk is read as an object, whatever its id.
    bool inObjects = false;
    ok = ok && ForChunks(objects.data, objects.End(), [&](const TChunk& c) {
        if (!inObjects && c.id == FEPKG_BUTTONS) {
            if (c.size < 4)
                return Fail("the button count is cut short");
            const uint32_t n = Load32(c.data);
            // Every button is an object, and every object at least a chunk header.
            if (n > objects.size / 8)
                return Fail("more buttons than the package has objects");
            r.ButtonCount = n;
            r.pPack->ButtonMap.SetCount(n);
            return true;
        }
        if (!inObjects && c.id != FEPKG_OBJECT)
            return true;
        inObjects = true;
        return ReadObjectChunk(c);
    });
    ok = ok && (!hasResponses || ReadMessageResponseTags(packageResponses, &r.pPack->Responses));
    ok = ok && (!hasTargets || ReadMessageTargetListChunk(targets));
    // Comes last, so that the game is asked to load resources only for a package that was read
    // completely. A refusal here drops the package like any damage in the image.
    if (ok && !r.pPack->Startup(r.pInterface))
        ok = Fail("the game could not load the package's resources");

    FEPackage* p = r.pPack;
    // The package leaves the reader on both paths, to the caller or to be deleted, so no pointer
    // to it stays behind.
    r.pPack = nullptr;
    if (ok)
        return p;
    // Deleting the package also disposes of what was already handed to it; the failing step has
    // cleaned up its own unfinished piece.
    delete p;
    return nullptr;
}

} // namespace

// ---- FEPackageReader -----------------------------------------------------

FEPackageReader::FEPackageReader()
    : pPack(nullptr), pChunk(nullptr), ImageSize(0), pObj(nullptr), pLastParent(nullptr), pParent(nullptr),
      CurListCol(0), CurListRow(0), CurListCell(0), TypeSizeCount(0), TypeSizeList(nullptr), pInterface(nullptr),
      ResourceCount(0), ObjectCount(0), ButtonCount(0), CurButton(0)
{
}

// Nothing to free: the image belongs to the caller, and Run has either returned the package or
// deleted it.
FEPackageReader::~FEPackageReader() {}

// Returns a package that the caller owns, or null. The reader is first reset as a whole, so no
// cursor, cached parent or type table of an earlier load carries over. Afterwards pChunk and
// TypeSizeList still point into the image, so they are good only while the caller keeps it.
FEPackage* FEPackageReader::Load(const void* data, unsigned int size, FEGameInterface* iface)
{
    *this = FEPackageReader();
    pChunk = static_cast<const unsigned char*>(data);
    ImageSize = size;
    pInterface = iface;
    // Null arguments and images of another layout return null quietly, without a warning. Only an
    // image recognised as tagged goes on to be read.
    if (!data || !iface || !IsTaggedImage(data, size))
        return nullptr;
    TaggedLoad load(*this, pChunk, size);
    FEPackage* p = load.Run();
    // Reached only for a tagged image, so a warning means that a package of this layout was
    // refused. The reason is the first one recorded by Fail.
    if (!p)
        ReportRefusal(data, size, load.Failure());
    return p;
}
