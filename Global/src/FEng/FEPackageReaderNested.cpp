// The nested-chunk package layout: one small chunk per field, found by id
// and count. The whole chunk tree is checked once before any field is read
// (every chunk inside its parent, every data start inside its chunk), so the
// readers below only check that each leaf is long enough for what they take
// from it. A damaged package is refused whole, with one warning.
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
#include "bWare/inc/bChunk.h"

using namespace FEPkgRead;

namespace {

// Groups hold objects that may be groups; deeper trees than this are not
// screens anyone drew, and the limit keeps the reading's recursion small.
constexpr int kMaxDepth = 32;

// What one BuildFrom needs beside the package: the first reason it failed
// for, and the chain targets of the scripts read so far.
struct NestedLoad {
    const char* failure = nullptr;
    PendingChains chains;
};
// Points at the load record of the BuildFrom that is running, which lives on that call's stack,
// and is null outside one. The code that uses it tests for null first; without it no failure
// reason is kept and no script chains are collected.
NestedLoad* gLoad = nullptr;

// Returns false in every case, so a check can be written as "condition || Fail(...)" and a walk's
// callback can end with "return ok = Fail(...)", which records the reason, marks the failure and
// stops the walk in one step. The pointer is stored, not the text, so the text must outlive the
// load.
bool Fail(const char* why)
{
    if (gLoad)
        gLoad->failure = why;
    return false;
}

// A chunk's data starts on the first 16-byte boundary after its header. The
// image lies on such a boundary (BuildFrom sees to it), so addresses and
// file offsets agree.
uint8_t* DataOf(const bChunk& c)
{
    // Adding 15 and clearing the low four bits rounds up: data at an address ending in 0x08 moves
    // to 0x10, while one already ending in 0x10 stays put.
    const uintptr_t a = reinterpret_cast<uintptr_t>(c.GetData());
    return reinterpret_cast<uint8_t*>((a + FEPKG_NESTED_DATA_ALIGN - 1) & ~uintptr_t(FEPKG_NESTED_DATA_ALIGN - 1));
}
// Counts from the aligned start, so the padding after the header is not part of the size. The
// subtraction relies on CheckTree having shown that the start is not past the chunk's end;
// otherwise it would wrap to a huge size.
uint32_t DataSizeOf(const bChunk& c) { return static_cast<uint32_t>(c.GetLastChunk() - DataOf(c)); }
bChunk FirstChild(const bChunk& c) { return bChunk(DataOf(c), c.GetLastChunk(), c.GetImageEnd(), c.GetFileName()); }

// Every chunk of the tree lies inside its parent and has room for its data
// start; every container's data is a whole run of chunks.
bool CheckTree(const bChunk& c, int depth)
{
    // Validity comes first because everything below uses the chunk's own size to find its data and
    // end.
    if (!c.IsValid())
        return Fail(c.Damage());
    // A start equal to the end is accepted: that is a chunk with no data, whose DataSizeOf is 0.
    if (DataOf(c) > c.GetLastChunk())
        return Fail("a chunk is too short for its data start");
    if (!c.IsNestedChunk())
        return true;
    // The root is depth 0, so containers at depths 0 to 31 are entered and one at depth 32 is
    // refused. A leaf at depth 32 still passes, as it has returned above.
    if (depth >= kMaxDepth)
        return Fail("the chunks are nested too deeply");
    // Each child is checked before GetNext uses its size to step to the following one, so a bad
    // size ends the walk instead of steering it.
    for (bChunk child = FirstChild(c); !child.AtEnd(); child = child.GetNext())
        if (!CheckTree(child, depth + 1))
            return false;
    return true;
}

// The n-th child (from 1) with the id; an invalid chunk when there is none.
bChunk SubChunk(const bChunk* c, uint32_t id, int n = 1)
{
    // A null parent or a leaf gives the same result as a child that was not found, so callers can
    // look up first and test once with Has.
    if (!c || !c->IsNestedChunk())
        return bChunk();
    // n counts matching children alone, since --n runs only after the id has matched. Among
    // children A, B, A, asking for id A with n = 2 gives the third child.
    for (bChunk child = FirstChild(*c); !child.AtEnd(); child = child.GetNext())
        if (child.GetID() == id && --n == 0)
            return child;
    return bChunk();
}
bool Has(const bChunk& c) { return !c.AtEnd(); }

// A leaf's words: false when the leaf is missing or too short.
bool ReadU32(const bChunk& c, uint32_t* out, uint32_t at = 0)
{
    // The offset counts towards the length needed: reading at 4 takes a leaf of at least 8 bytes.
    // On failure *out is left as it was.
    if (!Has(c) || DataSizeOf(c) < at + 4)
        return false;
    *out = Load32(DataOf(c) + at);
    return true;
}
// Number fields carry no names of their own; a field is known by its place among the parent's
// number leaves. A leaf left out early in the chunk therefore shifts all the later ones, and the n
// used by each reader is part of the format.
bool Numb(const bChunk* parent, int n, uint32_t* out) { return ReadU32(SubChunk(parent, FECHUNK_NUMB, n), out); }
bool Point(const bChunk* parent, uint32_t id, int n, FEPoint* out)
{
    const bChunk c = SubChunk(parent, id, n);
    if (!Has(c) || DataSizeOf(c) < 8)
        return false;
    *out = {LoadF32(DataOf(c)), LoadF32(DataOf(c) + 4)};
    return true;
}

// The callback returns false to stop the walk. That does not tell the caller whether it stopped on
// an error or merely had enough, so a caller that cares keeps its own ok flag and sets it inside
// the callback.
template <class F>
void ForChildren(const bChunk* c, uint32_t id, F&& f)
{
    for (bChunk child = FirstChild(*c); !child.AtEnd(); child = child.GetNext())
        if (child.GetID() == id && !f(child))
            return;
}

// "ONAM": a hash word, then the name.
const char* NameOf(const bChunk& c, uint32_t* hash, size_t maxLength)
{
    // Five bytes is the least that can hold the hash word and an empty name's terminator.
    if (!Has(c) || DataSizeOf(c) < 5)
        return nullptr;
    *hash = Load32(DataOf(c));
    const char* name = TextIn(DataOf(c) + 4, DataSizeOf(c) - 4);
    // The length must be strictly below maxLength, which leaves room for the terminator in a
    // buffer of maxLength characters.
    return name && std::strlen(name) < maxLength ? name : nullptr;
}

// A response list entry's package name: zero-terminated, padded to 4 bytes.
bool TakePaddedName(const uint8_t* p, uint32_t left, const char** name, uint32_t* used)
{
    const char* n = TextIn(p, left);
    if (!n)
        return false;
    // The terminator is counted before rounding: "abc" takes 4 bytes and "abcd" takes 8. If the
    // last name lacks its padding, with 5 bytes left for "abcd", used becomes 5, so the caller's
    // remaining count reaches 0 instead of wrapping.
    const uint32_t length = static_cast<uint32_t>(std::strlen(n)) + 1;
    const uint32_t padded = (length + 3) & ~3u;
    *name = n;
    *used = padded <= left ? padded : left;
    return true;
}

} // namespace

// ---- resources -----------------------------------------------------------

bool FEPackage::ReadResourceList(bChunk* chunk)
{
    const bChunk names = SubChunk(chunk, FECHUNK_RESOURCE_NAMES);
    const bChunk requests = SubChunk(chunk, FECHUNK_RQAR);
    if (!Has(names) || !Has(requests))
        return Fail("the resource list is missing its names or requests");
    // The names are copied into the package before the requests are read, because each request is
    // turned into a name pointer by looking its offset up through the package.
    const uint32_t namesSize = DataSizeOf(names);
    CopyResourceNames(this, DataOf(names), namesSize);
    uint32_t count;
    if (!ReadU32(requests, &count))
        return Fail("the resource requests are cut short");
    // ReadU32 has shown that the first 4 bytes exist, so the subtraction cannot wrap. Dividing the
    // room by the record size, instead of multiplying the count, keeps a huge count from
    // overflowing its way past the check.
    if (count > (DataSizeOf(requests) - 4) / FEPKG_REQUEST_RECORD)
        return Fail("more resource requests than the chunk holds");
    SetNumRequests(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* rec = DataOf(requests) + 4 + i * FEPKG_REQUEST_RECORD;
        pRequests[i].ID = Load32(rec);
        pRequests[i].pFilename = ResourceName(this, namesSize, Load32(rec + 4));
        pRequests[i].Type = Load32(rec + 8);
        if (!pRequests[i].pFilename)
            return Fail("a resource request names no resource name");
    }
    return true;
}

// ---- objects -------------------------------------------------------------

FEObject* FEPackage::CreateObject(unsigned int type, bChunk* chunk, FEGameInterface* iface)
{
    // Makes the object and reads what belongs to its type alone; the fields common to all objects
    // are left to ReadObject. A type-specific chunk that is absent is no error and leaves the new
    // object's defaults in place. On failure the object is deleted here and null is returned.
    FEObject* obj = NewObjectOfType(type, iface);
    if (!obj) {
        Fail("an object has no type");
        return nullptr;
    }
    obj->Type = static_cast<FEObjType>(type);
    bool ok = true;
    if (type == FE_String) {
        FEString* s = static_cast<FEString*>(obj);
        const bChunk text = SubChunk(chunk, FECHUNK_WSTR);
        if (Has(text)) {
            // The leaf holds two bytes per character, so 20 bytes ask for a length of 10. The
            // three steps are joined by &&: the string is set only once the text was taken and the
            // length was accepted.
            WideText wide;
            ok = wide.Take(DataOf(text), DataSizeOf(text), true) && s->string.SetLength(DataSizeOf(text) / 2) &&
                 s->SetString(wide.Get());
            if (!ok)
                Fail("a text is longer than a text can be");
        }
        const bChunk just = SubChunk(chunk, FECHUNK_JUST);
        if (ok && Has(just)) {
            ok = DataSizeOf(just) >= 1 || Fail("a justification is cut short");
            if (ok)
                s->Justification = DataOf(just)[0];
        }
        const bChunk lead = SubChunk(chunk, FECHUNK_LEAD);
        if (ok && Has(lead)) {
            ok = DataSizeOf(lead) >= 2 || Fail("a leading is cut short");
            if (ok)
                s->Leading = static_cast<short>(Load16(DataOf(lead)));
        }
    } else if (type == FE_List) {
        bChunk list = SubChunk(chunk, FECHUNK_LIST);
        if (Has(list))
            ok = ReadObjectListBoxChunk(&list, static_cast<FEListBox*>(obj));
    } else if (type == FE_CodeList) {
        bChunk list = SubChunk(chunk, FECHUNK_CLST);
        if (Has(list))
            ok = ReadObjectCodeListBoxChunk(&list, static_cast<FECodeListBox*>(obj), iface);
    } else if (type == FE_Group) {
        // This is where reading becomes recursive: ReadObject comes back here for each child, with
        // this group as the parent. CheckTree has already limited how deep that can go.
        bChunk children = SubChunk(chunk, FECHUNK_GLST);
        if (Has(children)) {
            // The first child that fails ends the group's children; the
            // group itself still counts as read.
            ForChildren(&children, FECHUNK_BOBJ,
                        [&](bChunk c) { return ReadObject(&c, iface, static_cast<FEGroup*>(obj)); });
        }
    }
    // The object has not been attached to a parent or to the package yet, so no list has to be
    // mended before it is deleted.
    if (!ok) {
        delete obj;
        return nullptr;
    }
    return obj;
}

// The chunk first states the full size of the block, then gives its contents in pieces that are
// laid end to end. Pieces that add up to less than the size are accepted, and the rest of the
// block stays as SetDataBlock left it.
bool FEPackage::ReadObjectData(bChunk* chunk, FEObject* obj)
{
    uint32_t size;
    if (!Numb(chunk, 1, &size))
        return Fail("an object's data size is missing");
    if (!SetDataBlock(obj, size))
        return Fail("an object's data block is larger than any script can write");
    // The bytes filled so far, which stay at or below size. The piece's own length is in its
    // second word; its first word is not used.
    uint32_t at = 0;
    bool ok = true;
    ForChildren(chunk, FECHUNK_OTPI, [&](const bChunk& piece) {
        uint32_t n;
        // The order matters: reading the word at offset 4 proves the piece has 8 bytes, so the
        // subtraction of 8 cannot wrap. With size 20 and at 12, a piece of 8 bytes fits and one of
        // 9 is refused.
        if (!ReadU32(piece, &n, 4) || n > DataSizeOf(piece) - 8 || n > size - at)
            return ok = Fail("an object's data piece does not fit");
        // An empty piece copies nothing, into a block that may not exist.
        if (n != 0)
            std::memcpy(reinterpret_cast<uint8_t*>(obj->pData) + at, DataOf(piece) + 8, n);
        at += n;
        return true;
    });
    return ok;
}

bool FEPackage::ReadObjectScriptKeyTrack(bChunk* chunk, FEKeyTrack* track)
{
    const bChunk& c = *chunk;
    if (DataSizeOf(c) < 8)
        return Fail("a track is cut short");
    // Four bytes of track settings come first, then the key count, then the keys from offset 8.
    const uint8_t* d = DataOf(c);
    if (!SetTrackInfo(track, d[0], d[1], d[2], d[3]))
        return Fail("a track's values are larger than a key holds");
    const int32_t count = static_cast<int32_t>(Load32(d + 4));
    // A stored key is a time word followed by ParamSize bytes, so SetTrackInfo has to run before
    // this. With a ParamSize of 4 each key takes 8 bytes, and 3 keys need 24 bytes after the
    // track's header.
    const uint32_t keySize = track->ParamSize + 4u;
    // The negative test comes before the casts, which would turn -1 into a very large count. The
    // product is taken in 64 bits so that it cannot wrap and slip under the chunk's size.
    if (count < 0 || static_cast<uint32_t>(count) > FEKeyNode::MAX_COUNT ||
        static_cast<uint64_t>(count) * keySize > DataSizeOf(c) - 8)
        return Fail("a track has more keys than it holds");
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* k = d + 8 + i * keySize;
        // The key starts zeroed, so the bytes of pData past ParamSize hold zeros and not stack
        // leftovers.
        FEKeyNode key{};
        key.tTime = static_cast<int>(Load32(k));
        std::memcpy(key.pData, k + 4, track->ParamSize);
        if (track->AppendKey(&key) < 0)
            return Fail("a track's keys cannot be kept");
    }
    return true;
}

bool FEPackage::ReadObjectScriptEventList(bChunk* chunk, FEEventList* events)
{
    uint32_t count;
    if (!ReadU32(*chunk, &count))
        return Fail("a script's events are missing");
    // ReadU32 has proved the count word is there, so the subtraction cannot wrap; the division
    // avoids an overflowing product, as for the resource requests.
    if (count > (DataSizeOf(*chunk) - 4) / FEPKG_EVENT_RECORD)
        return Fail("more events than the chunk holds");
    if (!ReadEvents(events, DataOf(*chunk) + 4, count))
        return Fail("a script has more events than a script can hold");
    return true;
}

// Reads one script and hands it to the object only when it is complete. The required chunks are
// looked up before anything is allocated; after that, a failure has to delete the script.
bool FEPackage::ReadObjectScript(bChunk* chunk, FEObject* obj)
{
    uint32_t word = 0;
    const char* name = NameOf(SubChunk(chunk, FECHUNK_ONAM), &word, FEPKG_MAX_SCRIPT_NAME);
    const bChunk header = SubChunk(chunk, FECHUNK_SCRD);
    // The furthest byte taken from the header is the track count at offset 16, hence 17. The ID is
    // at 0, the length at 4, the flags at 8 and the chain target at 12.
    if (!name || !Has(header) || DataSizeOf(header) < 17)
        return Fail("a script is missing its name or header");
    bChunk events = SubChunk(chunk, FECHUNK_EVTL);
    if (!Has(events))
        return Fail("a script is missing its events");

    FEScript* s = new FEScript;
    s->Init();
    s->CurTime = 0;
    s->ID = word;
    s->SetName(name);
    const uint8_t* h = DataOf(header);
    // The header's ID replaces the hash that came with the name, so the two may differ and the
    // header decides.
    s->ID = Load32(h);
    s->Length = static_cast<short>(Load16(h + 4));
    s->Flags = h[8];
    s->SetTrackCount(h[16]);
    bool ok = true;
    // The header states how many tracks there are, and they are taken in file order. A missing
    // track ends the loop without failing the script; the tracks after it stay as SetTrackCount
    // left them. A track that is present but bad does fail it.
    for (unsigned int i = 0; ok && i < s->TrackCount; ++i) {
        bChunk track = SubChunk(chunk, FECHUNK_STRK, static_cast<int>(i) + 1);
        if (!Has(track))
            break;
        ok = ReadObjectScriptKeyTrack(&track, s->pTracks + i);
        // Tracks store no length of their own here; each one takes the script's.
        if (ok)
            s->pTracks[i].Length = s->Length;
    }
    ok = ok && ReadObjectScriptEventList(&events, &s->Events);
    if (!ok) {
        delete s;
        return false;
    }
    // The chain target may be a script that has not been read yet, so it is noted here and
    // resolved once the object has all its scripts. Waiting until the script can no longer fail
    // keeps the list from pointing at a deleted one.
    if (gLoad)
        SetPendingChain(gLoad->chains, s, Load32(h + 12));
    obj->AddScript(s);
    return true;
}

// ---- responses -----------------------------------------------------------

bool FEPackage::ReadCompleteResponse(bChunk* chunk, FEResponse* response)
{
    uint32_t id, param, target;
    if (!Numb(chunk, 1, &id) || !Numb(chunk, 2, &param) || !Numb(chunk, 3, &target))
        return Fail("a response is missing a value");
    response->ResponseID = id;
    response->ResponseParam = param;
    response->ResponseTarget = target;
    // For these kinds the parameter is a package name, so the number just read is dropped and the
    // text is set in its place. The number leaf must still be present, because the target is found
    // by counting past it.
    if (FEIsPackageLoadingResponse(id)) {
        const bChunk name = SubChunk(chunk, FECHUNK_RESOURCE_NAMES);
        const char* text = Has(name) ? TextIn(DataOf(name), DataSizeOf(name)) : nullptr;
        if (!text)
            return Fail("a package-loading response has no package name");
        response->ResponseParam = 0;
        response->SetParam(text);
    }
    return true;
}

bool FEPackage::ReadCompleteMessageResponse(bChunk* chunk, FEMinList* list)
{
    uint32_t msgId, count;
    if (!Numb(chunk, 1, &msgId) || !Numb(chunk, 2, &count))
        return Fail("a message response is missing its id or count");
    FEMessageResponse* m = new FEMessageResponse;
    m->MsgID = msgId;
    // Responses are written into slots of the record, so the slots must exist before the loop
    // starts.
    bool ok = m->SetCount(count) || Fail("a message has more responses than a record can hold");
    for (uint32_t i = 0; ok && i < count; ++i) {
        // SubChunk counts from 1, hence i + 1. Fewer response chunks than the stated count is a
        // failure, while extra ones are not looked at.
        bChunk r = SubChunk(chunk, FECHUNK_CMRS, static_cast<int>(i) + 1);
        ok = (Has(r) || Fail("a message response is missing a response")) && ReadCompleteResponse(&r, m->GetResponse(i));
    }
    if (!ok) {
        delete m;
        return false;
    }
    // The record joins the list only when it is whole, so a failed one can be deleted without
    // touching the list.
    list->AddTail(m);
    return true;
}

namespace {

// "NRSP" (with names) and "MSGR" (without): {MsgID, count, then per response
// ResponseID, ResponseParam and, with names, a package name for the kinds
// that load one}.
bool ReadFlatResponse(const bChunk& c, FEMinList* list, bool named)
{
    const uint8_t* d = DataOf(c);
    uint32_t left = DataSizeOf(c);
    if (left < 8)
        return Fail("a message response is cut short");
    const uint32_t msgId = Load32(d), count = Load32(d + 4);
    d += 8;
    left -= 8;
    // Each response takes at least 8 bytes, so this bounds the count before any slots are made.
    // Names take further room that is not counted here, which is why the loop checks again.
    if (count > left / 8)
        return Fail("more responses than the chunk holds");
    FEMessageResponse* m = new FEMessageResponse;
    m->MsgID = msgId;
    bool ok = m->SetCount(count) || Fail("a message has more responses than a record can hold");
    for (uint32_t i = 0; ok && i < count; ++i) {
        // With a count of 2 and 16 bytes left, the test above passes; if the first response then
        // has an 8-byte name, nothing is left for the second and the record is refused here.
        if (left < 8) {
            ok = Fail("a message response is cut short");
            break;
        }
        FEResponse* r = m->GetResponse(i);
        r->ResponseID = Load32(d);
        r->ResponseParam = Load32(d + 4);
        d += 8;
        left -= 8;
        if (!FEIsPackageLoadingResponse(r->ResponseID))
            continue;
        r->ResponseParam = 0;
        if (!named) {
            r->SetParam(FEPKG_UNSAVED_RESPONSE_NAME);
            continue;
        }
        const char* name;
        uint32_t used;
        if (!TakePaddedName(d, left, &name, &used)) {
            ok = Fail("a response's package name is not terminated");
            break;
        }
        r->SetParam(name);
        d += used;
        left -= used;
    }
    if (!ok) {
        delete m;
        return false;
    }
    list->AddTail(m);
    return true;
}

} // namespace

bool FEPackage::ReadObjectNamedMessageResponse(bChunk* chunk, FEMinList* list)
{
    return ReadFlatResponse(*chunk, list, true);
}

// Three forms are tried in order: complete, named, plain. If the complete list is present it
// settles the matter, even when all its entries were dropped. The plain list is needed when
// neither of the others exists or when the named one failed.
bool FEPackage::ReadObjectMessageResponse(bChunk* chunk, FEObject* obj)
{
    const bChunk complete = SubChunk(chunk, FECHUNK_CRSL);
    if (Has(complete)) {
        ForChildren(&complete, FECHUNK_CRSP, [&](bChunk c) {
            ReadCompleteMessageResponse(&c, &obj->Responses);  // a failing one is dropped
            return true;
        });
        return true;
    }
    const bChunk named = SubChunk(chunk, FECHUNK_NRSL);
    if (Has(named)) {
        bool ok = true;
        ForChildren(&named, FECHUNK_NRSP, [&](bChunk c) { return ok = ReadObjectNamedMessageResponse(&c, &obj->Responses); });
        if (ok)
            return true;
        // The named form failed part-way: the plain form replaces it whole.
        while (FEMinNode* r = obj->Responses.RemHead())
            delete static_cast<FEMessageResponse*>(r);
    }
    const bChunk plain = SubChunk(chunk, FECHUNK_RSPL);
    if (!Has(plain))
        return Fail("an object has none of the response lists");
    bool ok = true;
    ForChildren(&plain, FECHUNK_MSGR, [&](bChunk c) { return ok = ReadFlatResponse(c, &obj->Responses, false); });
    return ok;
}

// ---- list boxes ----------------------------------------------------------

bool FEPackage::ReadObjectListBoxEntryArray(bChunk* chunk, FEListEntryData* entries, unsigned int count)
{
    // Entries fill the array from the front. If there are fewer than count, the remaining ones are
    // left as they were and the result is still true; only a malformed entry gives false.
    unsigned int i = 0;
    bool ok = true;
    ForChildren(chunk, FECHUNK_LSED, [&](bChunk e) {
        if (i >= count)
            return false;  // entries past the list's own are ignored
        const bChunk value = SubChunk(&e, FECHUNK_FLOT);
        uint32_t justification;
        if (!Has(value) || DataSizeOf(value) < 4 || !Numb(&e, 1, &justification))
            return ok = false;
        entries[i].fValue = LoadF32(DataOf(value));
        entries[i].ulJustification = justification;
        ++i;
        return true;
    });
    return ok;
}

bool FEPackage::ReadObjectListBoxCell(bChunk* chunk, FEListBox* list)
{
    // Works on the list's current cell, so the caller sets the position beforehand and moves it on
    // afterwards.
    FEListBoxCell* cell = list->GetCurrentCell();
    uint32_t color, resource, type;
    FEPoint scale;
    // All the required values are read into locals first, so a missing one leaves the cell
    // untouched.
    if (!cell || !Numb(chunk, 1, &color) || !Point(chunk, FECHUNK_PONT, 1, &scale) || !Numb(chunk, 2, &resource) ||
        !Numb(chunk, 3, &type))
        return false;
    cell->ulColor = color;
    cell->stScale = scale;
    // Only the index is known at this point. The two zeros are the handle and user parameter,
    // which ResourceConnector fills in from the package's requests.
    cell->stResource = {0, 0, resource};
    SetListCellType(list, cell, type);
    if (type == FE_CELL_TEXT) {
        const bChunk text = SubChunk(chunk, FECHUNK_WSTR);
        if (Has(text)) {
            WideText wide;
            if (!wide.Take(DataOf(text), DataSizeOf(text), true))
                return false;
            list->SetCellString(wide.Get());
        }
    } else if (type == FE_CELL_IMAGE) {
        const bChunk rect = SubChunk(chunk, FECHUNK_RECT);
        // A missing or short rectangle is not an error: the cell gets the one from 0,0 to 1,1.
        if (Has(rect) && DataSizeOf(rect) >= 16) {
            const uint8_t* d = DataOf(rect);
            cell->u.rect = {LoadF32(d), LoadF32(d + 4), LoadF32(d + 8), LoadF32(d + 12)};
        } else {
            cell->u.rect = {0.0f, 0.0f, 1.0f, 1.0f};
        }
    }
    return true;
}

bool FEPackage::ReadObjectListBoxChunk(bChunk* chunk, FEListBox* list)
{
    // A missing required piece ends the reading here; the list keeps what
    // was read and the object does not fail.
    uint32_t columns, rows, wrap;
    if (!Numb(chunk, 1, &columns) || !Numb(chunk, 2, &rows))
        return true;
    // Checked before Initialize, which is given these sizes, so an oversized list is refused
    // before it is set up.
    if (!ListSizeFits(columns, rows))
        return Fail("a list has more cells than a list can hold");
    list->Initialize(columns, rows);
    if (Numb(chunk, 3, &wrap))
        list->SetAutoWrap(wrap != 0);
    FEPoint view, speed;
    if (!Point(chunk, FECHUNK_PONT, 1, &view) || !Point(chunk, FECHUNK_PONT, 2, &speed))
        return true;
    list->mstViewDimensions = view;
    list->mstSelectionSpeed = speed;
    // The two entry arrays share one id and are told apart by order: columns first, then rows.
    bChunk columnEntries = SubChunk(chunk, FECHUNK_LSEA, 1);
    bChunk rowEntries = SubChunk(chunk, FECHUNK_LSEA, 2);
    if (!Has(columnEntries) || !Has(rowEntries) ||
        !ReadObjectListBoxEntryArray(&columnEntries, list->mpstColumnData, list->mulNumColumns) ||
        !ReadObjectListBoxEntryArray(&rowEntries, list->mpstRowData, list->mulNumRows))
        return true;
    const bChunk cells = SubChunk(chunk, FECHUNK_LSCA);
    if (!Has(cells))
        return true;
    // Cells are stored as a plain run without positions, so the reading starts at column 0, row 0
    // and advances the list's own position after each cell.
    list->mulCurrentColumn = list->mulCurrentRow = 0;
    const uint32_t total = list->mulNumColumns * list->mulNumRows;
    uint32_t read = 0;
    ForChildren(&cells, FECHUNK_LSCD, [&](bChunk c) {
        // The count is tested before the cell is read: a 3 by 2 list takes six cells and a seventh
        // ends the walk. A malformed cell also ends it, and those read before it are kept.
        if (read >= total || !ReadObjectListBoxCell(&c, list))
            return false;  // cells past the list's own are ignored
        ++read;
        list->IncrementCellByColumn();
        return true;
    });
    // Runs even when there were fewer cells than the list has room for, but is not reached when
    // one of the pieces above was missing.
    list->RecalculateCummulative();
    return true;
}

bool FEPackage::ReadObjectCodeListBoxCellArray(bChunk* chunk, FECodeListBox* list, unsigned int, unsigned int rowLength)
{
    const uint32_t total = list->mulNumColumns * list->mulNumRows;
    uint32_t i = 0;
    bool ok = true;
    ForChildren(chunk, FECHUNK_CLCD, [&](bChunk c) {
        // The zero test guards the division and remainder by rowLength below.
        if (i >= total || rowLength == 0)
            return false;  // cells past the list's own are ignored
        uint32_t color;
        FEPoint scale;
        if (!Numb(&c, 1, &color) || !Point(&c, FECHUNK_PONT, 1, &scale))
            return ok = false;
        // Turns the running number into a row and a column. With rowLength and mulNumColumns both
        // 4, i = 6 gives row 1, column 2, and so cell 1 * 4 + 2 = 6.
        FEListBoxCell& cell = list->mpstCells[(i / rowLength) * list->mulNumColumns + i % rowLength];
        cell.ulColor = color;
        cell.stScale = scale;
        ++i;
        return true;
    });
    return ok;
}

// Follows the list box reader's rule: a missing piece ends the reading with what has been set so
// far and still returns true, while sizes beyond the limits fail the object.
bool FEPackage::ReadObjectCodeListBoxChunk(bChunk* chunk, FECodeListBox* list, FEGameInterface*)
{
    uint32_t vc, vr, bc, br;
    if (!Numb(chunk, 1, &vc) || !Numb(chunk, 2, &vr) || !Numb(chunk, 3, &bc) || !Numb(chunk, 4, &br))
        return true;
    if (!CodeListSizeFits(vc, vr, bc, br))
        return Fail("a code list has more cells than a list can hold");
    list->Initialize(vc, vr, bc, br);
    uint32_t count, size, value;
    if (!Numb(chunk, 5, &count) || !Numb(chunk, 6, &size))
        return true;
    // These two settings are optional, but fields are found by position, so the eighth cannot be
    // present without the seventh.
    if (Numb(chunk, 7, &value))
        list->SetAutoWrap(value != 0);
    if (Numb(chunk, 8, &value))
        list->ScrollFromCenter(value != 0);
    // The buffer count and size are checked together before AllocateStrings is asked for them.
    if (!StringPoolFits(count, size))
        return Fail("a code list asks for more text buffers than it can have");
    list->AllocateStrings(count, size);
    FEPoint view, speed;
    if (!Point(chunk, FECHUNK_PONT, 1, &view) || !Point(chunk, FECHUNK_PONT, 2, &speed))
        return true;
    list->mstViewDimensions = view;
    list->mstSelectionSpeed = speed;
    bChunk columnEntries = SubChunk(chunk, FECHUNK_LSEA, 1);
    bChunk rowEntries = SubChunk(chunk, FECHUNK_LSEA, 2);
    if (!Has(columnEntries) || !Has(rowEntries) || !list->mpstColumns || !list->mpstRows ||
        !ReadObjectListBoxEntryArray(&columnEntries, list->mpstColumns, list->mulNumColumns) ||
        !ReadObjectListBoxEntryArray(&rowEntries, list->mpstRows, list->mulNumRows))
        return true;
    bChunk cells = SubChunk(chunk, FECHUNK_CLCA);
    if (!Has(cells) || !list->mpstCells || !ReadObjectCodeListBoxCellArray(&cells, list, 0, list->mulNumColumns))
        return true;
    // Reached only when the entries and the cell array were read without a failure; the early
    // returns above leave the list without this step.
    SettleLoadedCodeList(list);
    return true;
}

// ---- one object ----------------------------------------------------------

void FEPackage::ConnectObjectScripts(FEObject* obj, FEGameInterface* iface)
{
    if (gLoad)
        ResolvePendingChains(gLoad->chains, obj, iface);
}

// Reads one object completely, then attaches it to its parent group or, without one, to the
// package. A group's children are read inside CreateObject, before the group's own name, data and
// scripts.
bool FEPackage::ReadObject(bChunk* chunk, FEGameInterface* iface, FEGroup* parent)
{
    uint32_t type, flags;
    const bChunk typeLeaf = SubChunk(chunk, FECHUNK_OTYP);
    // One leaf holds both words, the type at offset 0 and the flags at offset 4.
    if (!ReadU32(typeLeaf, &type) || !ReadU32(typeLeaf, &flags, 4))
        return Fail("an object is missing its type");
    FEObject* obj = CreateObject(type, chunk, iface);
    if (!obj)
        return false;
    obj->Type = static_cast<FEObjType>(type);
    obj->Flags = flags;

    // Remembers how many chain entries exist before this object's scripts add theirs, so that a
    // failure can remove exactly those.
    const size_t chainMark = gLoad ? gLoad->chains.size() : 0;
    uint32_t guid, resource, hash;
    const char* name = nullptr;
    bChunk data = SubChunk(chunk, FECHUNK_ODAT);
    bChunk scripts = SubChunk(chunk, FECHUNK_SCRL);
    // The checks stop at the first one that fails, so the values are used only when all of them
    // were read. The GUID is the first number leaf and the resource index the second.
    bool ok = (Numb(chunk, 1, &guid) || Fail("an object is missing its GUID")) &&
              ((name = NameOf(SubChunk(chunk, FECHUNK_ONAM), &hash, FEPKG_MAX_OBJECT_NAME)) ||
               Fail("an object is missing its name")) &&
              (Numb(chunk, 2, &resource) || Fail("an object is missing its resource index")) &&
              (Has(data) || Fail("an object is missing its data"));
    if (ok) {
        obj->GUID = guid;
        obj->SetName(name);
        // 0xFFFF stands for no resource. With 5 requests, index 4 is kept and 5 becomes 0xFFFF.
        // The test against 0xFFFF also keeps a larger index from being cut to 16 bits, where
        // 0x10001 would turn into 1. NumRequests must be set by now, so the resource list has to
        // be read before the objects.
        obj->ResourceIndex = resource < NumRequests && resource < 0xFFFF ? static_cast<unsigned short>(resource) : 0xFFFF;
        ok = ReadObjectData(&data, obj) && ReadObjectMessageResponse(chunk, obj) &&
             (Has(scripts) || Fail("an object is missing its scripts"));
    }
    if (ok)
        ForChildren(&scripts, FECHUNK_SCRT, [&](bChunk s) { return ok = ReadObjectScript(&s, obj); });
    if (!ok) {
        // The entries noted for this object refer to scripts that go with it, so they are taken
        // off before it is deleted.
        if (gLoad)
            gLoad->chains.resize(chainMark);
        delete obj;
        return false;
    }
    ConnectObjectScripts(obj, iface);
    // An object with an init script starts on it from time 0; one without has no current script.
    FEScript* init = obj->FindScript(FE_SCRIPT_INIT);
    if (init) {
        obj->SetCurrentScript(init);
        init->CurTime = 0;
    } else {
        obj->pCurrentScript = nullptr;
    }
    if (parent)
        parent->AddChild(obj);
    else
        AddObject(obj);
    return true;
}

// ---- targets and buttons -------------------------------------------------

bool FEPackage::ReadMessageTarget(bChunk* chunk, FEMsgTargetList* list)
{
    uint32_t msgId, count;
    if (!Numb(chunk, 1, &msgId) || !Numb(chunk, 2, &count))
        return Fail("a target list is missing its id or count");
    list->MsgID = msgId;
    if (!list->Allocate(count))
        return Fail("a target list is longer than a list can hold");
    bool ok = true;
    ForChildren(chunk, FECHUNK_GUID, [&](bChunk g) {
        uint32_t guid;
        // Count rises only when a GUID is stored, so if the file has fewer GUIDs than it states,
        // the unfilled slots are not visited by ConnectTargetLists.
        if (list->Count >= list->Alloc)
            return false;  // GUIDs past the count are ignored
        if (!ReadU32(g, &guid))
            return ok = Fail("a target GUID is cut short");
        // The GUID stands in the slot until ConnectTargetLists.
        list->pTargets[list->Count++] = reinterpret_cast<FEObject*>(static_cast<uintptr_t>(guid));
        return true;
    });
    return ok;
}

bool FEPackage::ReadMessageTargetListArray(bChunk* chunk)
{
    // The stated count is held against the chunk's size before anything is allocated. At 8 bytes
    // or more per list, an 80-byte chunk can hold at most 10, so a larger count is refused at
    // once.
    uint32_t count;
    if (!Numb(chunk, 1, &count))
        return Fail("the target lists are missing their count");
    // Each list is a chunk of its own.
    if (count > static_cast<uint32_t>(chunk->GetSize()) / 8 || !AllocateMessageTargets(count))
        return Fail("more target lists than the chunk holds");
    unsigned int i = 0;
    bool ok = true;
    ForChildren(chunk, FECHUNK_MTAR, [&](bChunk t) {
        if (i >= NumMsgTargets)
            return false;  // lists past the count are ignored
        return ok = ReadMessageTarget(&t, pMsgTargets + i++);
    });
    return ok;
}

// Replaces the GUID kept in each slot with the object it names. It must run after all objects have
// been read, and once only: a second pass would take the pointers for GUIDs. A target that is not
// found keeps its slot, so Count does not change.
void FEPackage::ConnectTargetLists()
{
    for (unsigned int i = 0; i < NumMsgTargets; ++i) {
        FEMsgTargetList& list = pMsgTargets[i];
        for (unsigned int k = 0; k < list.Count; ++k)
            list.pTargets[k] = FindObjectByGUID(static_cast<unsigned int>(reinterpret_cast<uintptr_t>(list.pTargets[k])));
    }
}

// Gathers GUIDs into the caller's table, which must have room for FEPKG_MAX_BUTTON_GUIDS entries.
// The objects are looked up later by ConnectButtonMap. The stated count sizes the map, while
// guidCount is the number actually read, and the two may differ.
bool FEPackage::ReadButtonMap(bChunk* chunk, unsigned int* guidTable, unsigned int& guidCount)
{
    uint32_t count;
    guidCount = 0;
    if (!Numb(chunk, 1, &count))
        return Fail("the button map is missing its count");
    if (count > FEPKG_MAX_BUTTON_GUIDS)
        return Fail("the button map has more buttons than it can name");
    ButtonMap.SetCount(count);
    bool ok = true;
    ForChildren(chunk, FECHUNK_GUID, [&](bChunk g) {
        // Tested before the write into the table. Here too many entries are a failure, unlike the
        // target lists, where extras are ignored.
        if (guidCount >= FEPKG_MAX_BUTTON_GUIDS)
            return ok = Fail("the button map names more buttons than it can hold");
        if (!ReadU32(g, &guidTable[guidCount]))
            return ok = Fail("a button GUID is cut short");
        ++guidCount;
        return true;
    });
    return ok;
}

void FEPackage::ConnectButtonMap(const unsigned int* guidTable, unsigned int guidCount)
{
    // Button i is the object with the i-th GUID gathered; entries without
    // one, or whose object is missing, stay empty.
    for (unsigned int i = 0; i < ButtonMap.Count && i < guidCount; ++i)
        if (FEObject* obj = FindObjectByGUID(guidTable[i]))
            ButtonMap.SetButton(i, obj);
}

// ---- resources at start-up -----------------------------------------------

namespace {

// Copies each request's handle and user parameter to the objects and list cells that refer to it
// by index. The indices themselves are kept, so the connection can be made again if the requests'
// handles change.
class ResourceConnector : public FEObjectCallback {
public:
    explicit ResourceConnector(FEPackage* p) : pkg(p) {}

    bool Callback(FEObject* obj) override
    {
        if (obj->Type == FE_Group || obj->Type == FE_CodeList)
            return true;
        // A list box has a resource index for each cell, so its cells are connected one by one
        // instead of the object.
        if (obj->Type == FE_List) {
            ConnectListBoxResources(static_cast<FEListBox*>(obj));
            return true;
        }
        // An index past the requests is taken as none.
        if (obj->ResourceIndex == 0xFFFF || obj->ResourceIndex >= pkg->NumRequests) {
            obj->Handle = 0;
            obj->UserParam = 0;
        } else {
            obj->Handle = pkg->pRequests[obj->ResourceIndex].Handle;
            obj->UserParam = pkg->pRequests[obj->ResourceIndex].UserParam;
        }
        return true;
    }

    void ConnectListBoxResources(FEListBox* list)
    {
        const uint32_t cells = list->mulNumColumns * list->mulNumRows;
        if (!list->mpstCells || cells == 0)
            return;
        // The walk uses the list's own current position, so whatever position was set before is
        // lost.
        list->mulCurrentColumn = list->mulCurrentRow = 0;
        for (uint32_t i = 0; i < cells; ++i) {
            FEListBoxCell* cell = list->GetCurrentCell();
            const unsigned int index = cell->stResource.ResourceIndex;
            // In a cell, "none" is the 32-bit ~0u, not the 0xFFFF that objects use. An index that
            // matches no request keeps its value and gets a zero handle and user parameter.
            if (index != ~0u && index < pkg->NumRequests)
                cell->stResource = {pkg->pRequests[index].Handle, pkg->pRequests[index].UserParam, index};
            else
                cell->stResource = {0, 0, index};
            list->IncrementCellByColumn();
        }
    }

private:
    FEPackage* pkg;
};

} // namespace

// The requests must have their handles by the time this runs, as the values are copied and not
// looked up later.
void FEPackage::ConnectObjectResources()
{
    ResourceConnector connector(this);
    ForAllObjects(connector);
}

// ---- the whole package ---------------------------------------------------

namespace {

bool BuildNested(FEPackage* p, const uint8_t* image, uint32_t size, FEGameInterface* iface)
{
    // bChunk takes pointers to non-const data, hence the cast; the readers here only read through
    // them.
    uint8_t* base = const_cast<uint8_t*>(image);
    bChunk root(base, base + size, base + size, "");
    if (!root.IsValid() || !root.IsNestedChunk())
        return Fail("it is not a front-end package");
    // Must come before any SubChunk or DataSizeOf call on the tree, since those trust the sizes
    // they find in it.
    if (!CheckTree(root, 0))
        return false;

    const bChunk header = SubChunk(&root, FECHUNK_PKHD);
    uint32_t version;
    if (!ReadU32(header, &version) || (version != FEPKG_NESTED_VERSION_1 && version != FEPKG_NESTED_VERSION_2))
        return Fail("its header is missing or of an unknown version");
    const uint32_t hs = DataSizeOf(header);
    const uint8_t* hd = DataOf(header);
    if (hs < FEPKG_HEADER_FIXED_SIZE)
        return Fail("the package header is cut short");
    // The length of the package name, terminator included; the name follows the fixed part and the
    // file name takes what is left. With 30 bytes after the fixed part and n = 12, the name must
    // end within the first 12 and the file name within the other 18.
    const uint32_t n = Load32(hd + 16);
    if (n > hs - FEPKG_HEADER_FIXED_SIZE)
        return Fail("the package name runs past the header");
    const char* name = TextIn(hd + FEPKG_HEADER_FIXED_SIZE, n);
    const char* fileName = TextIn(hd + FEPKG_HEADER_FIXED_SIZE + n, hs - FEPKG_HEADER_FIXED_SIZE - n);
    if (!name || !fileName)
        return Fail("the package name or file name is not terminated");
    p->VersionNumber = version;
    p->SetName(name);
    p->SetFilename(fileName);

    // Resources come before objects because ReadObject compares each resource index with the
    // number of requests.
    bChunk resources = SubChunk(&root, FECHUNK_RLST);
    if (!Has(resources))
        return Fail("the package has no resource list");
    if (!p->ReadResourceList(&resources))
        return false;

    const bChunk objects = SubChunk(&root, FECHUNK_OLST);
    if (!Has(objects))
        return Fail("the package has no object list");
    bool ok = true;
    ForChildren(&objects, FECHUNK_BOBJ, [&](bChunk c) { return ok = p->ReadObject(&c, iface, nullptr); });
    if (!ok)
        return false;

    // The package's own responses are optional and cannot fail the load. In the complete form a
    // bad record is dropped and the rest are read; in the named form the first bad one ends the
    // list and those before it stay.
    const bChunk complete = SubChunk(&root, FECHUNK_CRSL);
    const bChunk named = SubChunk(&root, FECHUNK_NRSL);
    if (Has(complete)) {
        ForChildren(&complete, FECHUNK_CRSP, [&](bChunk c) {
            p->ReadCompleteMessageResponse(&c, &p->Responses);
            return true;
        });
    } else if (Has(named)) {
        ForChildren(&named, FECHUNK_NRSP, [&](bChunk c) { return p->ReadObjectNamedMessageResponse(&c, &p->Responses); });
    }

    bChunk targets = SubChunk(&root, FECHUNK_MTLA);
    if (Has(targets) && !p->ReadMessageTargetListArray(&targets))
        return false;
    bChunk buttons = SubChunk(&root, FECHUNK_BUTM);
    // Left uninitialised, as only the first guidCount entries are read. Without a button map that
    // count is 0 and ConnectButtonMap does nothing.
    unsigned int guids[FEPKG_MAX_BUTTON_GUIDS];
    unsigned int guidCount = 0;
    if (Has(buttons) && !p->ReadButtonMap(&buttons, guids, guidCount))
        return false;
    // Both steps look objects up by GUID, so they wait until the whole object tree is in place,
    // and they come before Startup so that it sees finished links.
    p->ConnectTargetLists();
    p->ConnectButtonMap(guids, guidCount);
    if (!p->Startup(iface))
        return Fail("the game could not load the package's resources");
    // Cleared after Startup, so a button that became current during it does not remain so.
    p->pCurrentButton = nullptr;
    return true;
}

} // namespace

// Builds this package from an image and returns whether it worked. A failure can come after the
// name, requests or objects have been filled in, so a package that returned false is not fit for
// use. Null data or a null interface returns false without a warning.
bool FEPackage::BuildFrom(const void* data, unsigned int size, FEGameInterface* iface)
{
    if (!data || !iface)
        return false;
    // The data starts are found on 16-byte boundaries of the file, so an
    // image that does not lie on one is read from an aligned copy.
    const uint8_t* image = static_cast<const uint8_t*>(data);
    // Declared out here so that the copy lives until BuildNested has finished reading from it.
    std::vector<uint8_t> copy;
    if (reinterpret_cast<uintptr_t>(image) % FEPKG_NESTED_DATA_ALIGN != 0) {
        // The extra 16 bytes pay for the alignment: at most 15 are skipped to reach a boundary,
        // which still leaves room for the whole image.
        copy.resize(size + FEPKG_NESTED_DATA_ALIGN);
        uint8_t* aligned = copy.data();
        while (reinterpret_cast<uintptr_t>(aligned) % FEPKG_NESTED_DATA_ALIGN != 0)
            ++aligned;
        if (size)
            std::memcpy(aligned, image, size);
        image = aligned;
    }
    NestedLoad load;
    // The previous record is put back afterwards, so a package built while another is being built
    // does not disturb the outer one's failure reason or chains.
    NestedLoad* outer = gLoad;
    gLoad = &load;
    const bool ok = BuildNested(this, image, size, iface);
    gLoad = outer;
    // A tagged image was refused by the tagged reader, which has said why.
    if (!ok && !IsTaggedImage(data, size))
        ReportRefusal(data, size, load.failure);
    return ok;
}
