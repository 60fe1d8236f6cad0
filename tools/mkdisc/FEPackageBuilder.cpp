/*
 * Serialises a front-end package into nested chunks. The tag classes append small tagged records
 * to a byte run, the build structs hold scripts and responses before they are encoded, and
 * FEPackageBuilder gathers resources, objects and target lists until Build wraps everything in one
 * root chunk. Sizes come before payloads, so the inner parts are finished first and then copied
 * into the outer ones. Tags are written in call order and nothing sorts them later, so callers
 * decide the layout of a run.
 */
#include "tools/mkdisc/FEPackageBuilder.h"

#include <cstring>

#include "Global/src/FEng/FEHash.h"

namespace {

// Pads after the payload. Tag passes an empty buffer, so the padding there depends only on the
// payload's own length.
void PutPadded(Bytes& b, const Bytes& payload)
{
    PutBytes(b, payload.data(), payload.size());
    PutAlign(b, 4);
}

// A chunk of the tagged layout around its finished payload.
void PutChunk(Bytes& b, uint32_t id, const Bytes& payload)
{
    // The size counts the payload alone, not these 8 bytes: 12 bytes of payload make a chunk of
    // 20. No padding is added here, so payloads have to arrive aligned.
    PutU32(b, id);
    PutU32(b, static_cast<uint32_t>(payload.size()));
    PutBytes(b, payload.data(), payload.size());
}

} // namespace

// ---- FETagRun ------------------------------------------------------------

FETagRun& FETagRun::Tag(uint16_t id, const Bytes& payload)
{
    // Padded in a buffer of its own first, because the size written ahead of it includes the
    // padding. A one-byte payload records a size of 4 and takes 8 bytes in all. The size field has
    // 16 bits, so a padded payload must stay below 65536 bytes.
    Bytes padded;
    PutPadded(padded, payload);
    PutU16(bytes, id);
    PutU16(bytes, static_cast<uint32_t>(padded.size()));
    PutBytes(bytes, padded.data(), padded.size());
    return *this;
}

FETagRun& FETagRun::TagU8(uint16_t id, uint32_t v)
{
    Bytes p;
    PutU8(p, v);
    return Tag(id, p);
}

FETagRun& FETagRun::TagU16(uint16_t id, uint32_t v)
{
    Bytes p;
    PutU16(p, v);
    return Tag(id, p);
}

FETagRun& FETagRun::TagU32(uint16_t id, std::initializer_list<uint32_t> words)
{
    // The words follow each other without a count; the tag's size tells how many there are.
    Bytes p;
    for (uint32_t w : words)
        PutU32(p, w);
    return Tag(id, p);
}

FETagRun& FETagRun::TagF32(uint16_t id, std::initializer_list<float> values)
{
    Bytes p;
    for (float f : values)
        PutF32(p, f);
    return Tag(id, p);
}

FETagRun& FETagRun::TagText(uint16_t id, const std::string& text)
{
    Bytes p;
    PutString(p, text);
    return Tag(id, p);
}

FETagRun& FETagRun::TagWide(uint16_t id, const std::u16string& text)
{
    Bytes p;
    for (char16_t c : text)
        PutU16(p, c);
    // The terminating zero marks where the text ends, which the padded size alone cannot tell.
    // "OK" takes 6 bytes with its zero and is padded to 8.
    PutU16(p, 0);
    return Tag(id, p);
}

// ---- keys and responses --------------------------------------------------

FEBuildKey FEBuildKey::Ints(int32_t time, std::initializer_list<int32_t> values)
{
    // Packs the values one after another into the key's raw byte store. Values that no longer fit
    // whole are dropped without notice.
    FEBuildKey k;
    k.time = time;
    size_t at = 0;
    for (int32_t v : values) {
        if (at + 4 > sizeof k.value)
            break;
        std::memcpy(k.value + at, &v, 4);
        at += 4;
    }
    return k;
}

FEBuildKey FEBuildKey::Floats(int32_t time, std::initializer_list<float> values)
{
    // The same packing as Ints, with the bits of each float copied unchanged.
    FEBuildKey k;
    k.time = time;
    size_t at = 0;
    for (float v : values) {
        if (at + 4 > sizeof k.value)
            break;
        std::memcpy(k.value + at, &v, 4);
        at += 4;
    }
    return k;
}

FEBuildResponse FEBuildResponse::Value(uint32_t id, uint32_t param, uint32_t target)
{
    // Carries a number. Since hasText is not set here, the choice between param and text is left
    // to its default.
    FEBuildResponse r;
    r.id = id;
    r.param = param;
    r.target = target;
    return r;
}

FEBuildResponse FEBuildResponse::Named(uint32_t id, const std::string& package, uint32_t target)
{
    FEBuildResponse r;
    r.id = id;
    r.target = target;
    // This flag makes FEResponseTags::Response write the text in place of the parameter.
    r.hasText = true;
    r.text = package;
    return r;
}

// ---- FEScriptTags --------------------------------------------------------

FEScriptTags& FEScriptTags::Name(const std::string& name)
{
    // The base call returns a plain FETagRun, so this and the other methods of the derived classes
    // return *this themselves to keep their own methods chainable.
    TagText(FETAG_SCRIPT_NAME, name);
    return *this;
}

FEScriptTags& FEScriptTags::Header(uint32_t id, uint32_t length, uint32_t flags, uint32_t trackCount)
{
    Bytes p;
    PutU32(p, id);
    PutU32(p, length);
    PutU32(p, flags);
    // One byte, so a script can declare at most 255 tracks. The 13 bytes of this record are padded
    // to 16 by Tag.
    PutU8(p, trackCount);
    Tag(FETAG_SCRIPT_HEADER, p);
    return *this;
}

FEScriptTags& FEScriptTags::Chain(uint32_t scriptId)
{
    TagU32(FETAG_SCRIPT_CHAIN, {scriptId});
    return *this;
}

FEScriptTags& FEScriptTags::TrackInfo(uint32_t paramType, uint32_t paramSize, uint32_t interpType,
                                      uint32_t interpAction, uint32_t length)
{
    Bytes p;
    // Four single bytes and a word, 8 bytes in all, so this record needs no padding.
    PutU8(p, paramType);
    PutU8(p, paramSize);
    PutU8(p, interpType);
    PutU8(p, interpAction);
    PutU32(p, length);
    Tag(FETAG_TRACK_INFO, p);
    return *this;
}

FEScriptTags& FEScriptTags::Keys(uint32_t paramSize, const std::vector<FEBuildKey>& keys)
{
    Bytes p;
    for (const FEBuildKey& k : keys) {
        PutU32(p, static_cast<uint32_t>(k.time));
        // Writes exactly paramSize bytes per key, with zeros once the key's own store is used up.
        // With a size of 16, two keys take 2 * (4 + 16) = 40 bytes. The size should equal the one
        // given to TrackInfo, as it is not repeated here.
        for (uint32_t i = 0; i < paramSize; ++i)
            PutU8(p, i < sizeof k.value ? k.value[i] : 0);
    }
    Tag(FETAG_TRACK_KEYS, p);
    return *this;
}

FEScriptTags& FEScriptTags::Events(const std::vector<FEBuildEvent>& events)
{
    // Twelve bytes per event and no count, so the number of events follows from the tag's size.
    Bytes p;
    for (const FEBuildEvent& e : events) {
        PutU32(p, e.eventId);
        PutU32(p, e.target);
        PutU32(p, e.time);
    }
    Tag(FETAG_SCRIPT_EVENTS, p);
    return *this;
}

FEScriptTags& FEScriptTags::Script(const FEBuildScript& script)
{
    Name(script.name);
    // An id of 0 means none was chosen, and the script is then known by the hash of its name.
    const uint32_t id = script.id != 0 ? script.id : FEHashUpper(script.name.c_str());
    Header(id, script.length, script.flags, static_cast<uint32_t>(script.tracks.size()));
    // A chain target of 0 means the script leads nowhere, and no tag is written.
    if (script.chainTo != 0)
        Chain(script.chainTo);
    for (const FEBuildTrack& t : script.tracks) {
        // The key tag does not say which track it belongs to, so it has to follow its own track's
        // info directly. A track without keys still gets its info tag, which keeps the count in
        // the header right.
        TrackInfo(t.paramType, t.paramSize, t.interpType, t.interpAction, t.length);
        if (!t.keys.empty())
            Keys(t.paramSize, t.keys);
    }
    if (!script.events.empty())
        Events(script.events);
    return *this;
}

// ---- FEResponseTags ------------------------------------------------------

FEResponseTags& FEResponseTags::Message(uint32_t msgId)
{
    TagU32(FETAG_MESSAGE_ID, {msgId});
    return *this;
}

FEResponseTags& FEResponseTags::Count(uint32_t count)
{
    TagU32(FETAG_RESPONSE_COUNT, {count});
    return *this;
}

FEResponseTags& FEResponseTags::Id(uint32_t responseId)
{
    TagU32(FETAG_RESPONSE_ID, {responseId});
    return *this;
}

FEResponseTags& FEResponseTags::Param(uint32_t param)
{
    TagU32(FETAG_RESPONSE_PARAM, {param});
    return *this;
}

FEResponseTags& FEResponseTags::Text(const std::string& text)
{
    TagText(FETAG_RESPONSE_TEXT, text);
    return *this;
}

FEResponseTags& FEResponseTags::Target(uint32_t target)
{
    TagU32(FETAG_RESPONSE_TARGET, {target});
    return *this;
}

FEResponseTags& FEResponseTags::Response(uint32_t msgId, const std::vector<FEBuildResponse>& responses)
{
    // Can be called again for further messages: each call adds a complete group of message, count
    // and responses to the run.
    Message(msgId);
    Count(static_cast<uint32_t>(responses.size()));
    for (const FEBuildResponse& r : responses) {
        // The id opens each response and the target closes it. Between them stands either text or
        // a parameter, never both.
        Id(r.id);
        if (r.hasText)
            Text(r.text);
        else
            Param(r.param);
        Target(r.target);
    }
    return *this;
}

// ---- FEObjectTags --------------------------------------------------------

FEObjectTags& FEObjectTags::Type(uint32_t type)
{
    TagU32(FETAG_OBJ_TYPE, {type});
    return *this;
}

FEObjectTags& FEObjectTags::Parent(uint32_t guid)
{
    TagU32(FETAG_OBJ_PARENT, {guid});
    return *this;
}

FEObjectTags& FEObjectTags::Properties(uint32_t guid, uint32_t nameHash, uint32_t flags, uint32_t resourceIndex)
{
    // Three words and a 16-bit resource index make 14 bytes, padded to 16. The index is the value
    // AddResource returned.
    Bytes p;
    PutU32(p, guid);
    PutU32(p, nameHash);
    PutU32(p, flags);
    PutU16(p, resourceIndex);
    Tag(FETAG_OBJ_PROPERTIES, p);
    return *this;
}

FEObjectTags& FEObjectTags::Name(const std::string& name)
{
    // The readable name. Properties carries only its hash, and AddObject writes both from the same
    // string.
    TagText(FETAG_OBJ_NAME, name);
    return *this;
}

FEObjectTags& FEObjectTags::ImageFlags(uint32_t flags)
{
    TagU32(FETAG_IMAGE_FLAGS, {flags});
    return *this;
}

FEObjectTags& FEObjectTags::LookupId(const std::string& id)
{
    TagText(FETAG_STRING_LOOKUP_ID, id);
    return *this;
}

FEObjectTags& FEObjectTags::LookupType(uint32_t type)
{
    TagU8(FETAG_STRING_LOOKUP_TYPE, type);
    return *this;
}

FEObjectTags& FEObjectTags::Leading(uint32_t leading)
{
    TagU16(FETAG_STRING_LEADING, leading);
    return *this;
}

FEObjectTags& FEObjectTags::Justification(uint32_t justification)
{
    TagU8(FETAG_STRING_JUSTIFICATION, justification);
    return *this;
}

FEObjectTags& FEObjectTags::Text(const std::u16string& text)
{
    TagWide(FETAG_STRING_TEXT, text);
    return *this;
}

FEObjectTags& FEObjectTags::TextLength(uint32_t length)
{
    // Written as given and not measured from Text, so the caller has to keep the two in agreement.
    TagU32(FETAG_STRING_BUFFER_LENGTH, {length});
    return *this;
}

FEObjectTags& FEObjectTags::ListDimensions(uint32_t columns, uint32_t rows)
{
    TagU32(FETAG_LIST_DIMENSIONS, {columns, rows});
    return *this;
}

namespace {
// Columns and rows share this form: a size as a float, then the justification as a full word.
Bytes FloatAndWord(float f, uint32_t w)
{
    Bytes p;
    PutF32(p, f);
    PutU32(p, w);
    return p;
}
} // namespace

FEObjectTags& FEObjectTags::Column(float width, uint32_t justification)
{
    Tag(FETAG_LIST_COLUMN, FloatAndWord(width, justification));
    return *this;
}

FEObjectTags& FEObjectTags::Row(float height, uint32_t justification)
{
    Tag(FETAG_LIST_ROW, FloatAndWord(height, justification));
    return *this;
}

FEObjectTags& FEObjectTags::View(float h, float v)
{
    TagF32(FETAG_LIST_VIEW, {h, v});
    return *this;
}

FEObjectTags& FEObjectTags::SelectionSpeed(float h, float v)
{
    TagF32(FETAG_LIST_SELECTION_SPEED, {h, v});
    return *this;
}

FEObjectTags& FEObjectTags::AutoWrap(bool wrap)
{
    // Switches are stored as whole words, 1 or 0, unlike the single-byte string justification
    // above.
    TagU32(FETAG_LIST_AUTO_WRAP, {wrap ? 1u : 0u});
    return *this;
}

FEObjectTags& FEObjectTags::CellColor(uint32_t color)
{
    // Cell tags hold no cell number, so only their position in the run can tie them to a cell. The
    // order of calls matters here.
    TagU32(FETAG_CELL_COLOR, {color});
    return *this;
}

FEObjectTags& FEObjectTags::CellScale(float h, float v)
{
    TagF32(FETAG_CELL_SCALE, {h, v});
    return *this;
}

FEObjectTags& FEObjectTags::CellResource(uint32_t index)
{
    TagU32(FETAG_CELL_RESOURCE, {index});
    return *this;
}

FEObjectTags& FEObjectTags::CellType(uint32_t type)
{
    TagU32(FETAG_CELL_TYPE, {type});
    return *this;
}

FEObjectTags& FEObjectTags::CellText(const std::u16string& text)
{
    TagWide(FETAG_CELL_TEXT, text);
    return *this;
}

FEObjectTags& FEObjectTags::CellRect(float left, float top, float right, float bottom)
{
    TagF32(FETAG_CELL_RECT, {left, top, right, bottom});
    return *this;
}

FEObjectTags& FEObjectTags::CodeListDimensions(uint32_t visibleColumns, uint32_t visibleRows,
                                               uint32_t bufferColumns, uint32_t bufferRows)
{
    // The visible size comes first and the buffer size second, each as columns then rows.
    TagU32(FETAG_CODELIST_DIMENSIONS, {visibleColumns, visibleRows, bufferColumns, bufferRows});
    return *this;
}

FEObjectTags& FEObjectTags::ScrollFromCenter(bool on)
{
    TagU32(FETAG_CODELIST_SCROLL_FROM_CENTER, {on ? 1u : 0u});
    return *this;
}

FEObjectTags& FEObjectTags::SelectionlessScroll(bool on)
{
    TagU32(FETAG_CODELIST_SELECTIONLESS, {on ? 1u : 0u});
    return *this;
}

FEObjectTags& FEObjectTags::Strings(uint32_t count, uint32_t size)
{
    TagU32(FETAG_CODELIST_STRINGS, {count, size});
    return *this;
}

// ---- FEBuildObject -------------------------------------------------------

FEBuildObject& FEBuildObject::AddScript(const FEBuildScript& script)
{
    // Each script gets a run of its own, because Build writes one chunk per script. Responses
    // instead all go into a single run per object.
    scripts.emplace_back();
    scripts.back().Script(script);
    return *this;
}

FEBuildObject& FEBuildObject::AddResponse(uint32_t msgId, const std::vector<FEBuildResponse>& list)
{
    responses.Response(msgId, list);
    return *this;
}

// ---- FEPackageBuilder ----------------------------------------------------

FEPackageBuilder::FEPackageBuilder(const std::string& name, const std::string& fileName, uint32_t flags)
    : name(name), fileName(fileName), flags(flags)
{
}

void FEPackageBuilder::SetHeaderCounts(uint32_t resources, uint32_t objects)
{
    // A separate flag is needed because 0 is a valid count to set. Once set, both values replace
    // the real totals in the header, however many resources and objects are added.
    countsSet = true;
    headerResources = resources;
    headerObjects = objects;
}

// Pairs are kept in call order, and a repeated type is added again rather than replaced.
void FEPackageBuilder::SetTypeSize(uint32_t type, uint32_t size) { typeSizes.emplace_back(type, size); }

uint32_t FEPackageBuilder::AddResource(const std::string& resourceName, uint32_t id, uint32_t type, uint32_t pad,
                                       uint32_t handle, uint32_t userParam)
{
    // The current length of the name block is the offset at which this name will start, so it must
    // be read before the name is appended. The first resource gets offset 0.
    requests.push_back({id, static_cast<uint32_t>(names.size()), type, pad, handle, userParam});
    PutString(names, resourceName);
    // Position in the request list, from 0, for use as an object's resource index.
    return static_cast<uint32_t>(requests.size() - 1);
}

void FEPackageBuilder::SetButtonCount(uint32_t count)
{
    // Remembers that a count was given, so that a count of 0 still produces the chunk.
    hasButtons = true;
    buttonCount = count;
}

FEBuildObject& FEPackageBuilder::AddObject(uint32_t type, uint32_t guid, const std::string& objectName,
                                           uint32_t objectFlags, uint32_t resourceIndex, uint32_t parentGuid)
{
    FEBuildObject& o = AddRawObject();
    // Tags go in the order type, parent, properties, name. A parent of 0 means the object has
    // none, and the tag is left out.
    o.data.Type(type);
    if (parentGuid != 0)
        o.data.Parent(parentGuid);
    // An unnamed object has 0 as its name hash and no name tag.
    o.data.Properties(guid, objectName.empty() ? 0 : FEHashUpper(objectName.c_str()), objectFlags, resourceIndex);
    if (!objectName.empty())
        o.data.Name(objectName);
    return o;
}

FEBuildObject& FEPackageBuilder::AddRawObject()
{
    // Adds an object without any tags, leaving its data run to the caller. Build writes its data
    // chunk even if the run stays empty.
    objects.emplace_back();
    return objects.back();
}

void FEPackageBuilder::AddTargetList(uint32_t msgId, const std::vector<uint32_t>& guids)
{
    targets.emplace_back(msgId, guids);
}

// Reads the collected state without changing it, so it can be called more than once and gives the
// same bytes each time.
Bytes FEPackageBuilder::Build() const
{
    Bytes root;

    Bytes header;
    PutU32(header, version);
    PutU32(header, flags);
    PutU32(header, countsSet ? headerResources : static_cast<uint32_t>(requests.size()));
    PutU32(header, countsSet ? headerObjects : static_cast<uint32_t>(objects.size()));
    // Padded separately because its length, padding included, is written before it. The file name
    // that follows has no length field.
    Bytes nameField;
    PutString(nameField, name);
    PutAlign(nameField, 4);
    PutU32(header, static_cast<uint32_t>(nameField.size()));
    PutU32(header, 0);
    PutBytes(header, nameField.data(), nameField.size());
    PutString(header, fileName);
    PutAlign(header, 4);
    PutChunk(root, FEPKG_HEADER, header);

    // Left out altogether when no sizes were set, whereas the resource and object chunks are
    // always written, even when empty.
    if (!typeSizes.empty()) {
        Bytes t;
        for (const auto& [type, size] : typeSizes) {
            PutU32(t, type);
            PutU32(t, size);
        }
        PutChunk(root, FEPKG_TYPE_SIZES, t);
    }

    Bytes resources;
    // A copy is padded, so the builder's own name block stays unpadded and the offsets of names
    // added after a Build still fit.
    Bytes namesPadded = names;
    PutAlign(namesPadded, 4);
    PutChunk(resources, FEPKG_RESOURCE_NAMES, namesPadded);
    Bytes req;
    // A count, then six words per request: three requests take 4 + 3 * 24 = 76 bytes.
    PutU32(req, static_cast<uint32_t>(requests.size()));
    for (const Request& r : requests) {
        PutU32(req, r.id);
        PutU32(req, r.nameOffset);
        PutU32(req, r.type);
        PutU32(req, r.pad);
        PutU32(req, r.handle);
        PutU32(req, r.userParam);
    }
    PutChunk(resources, FEPKG_RESOURCE_REQUESTS, req);
    PutChunk(root, FEPKG_RESOURCES, resources);

    Bytes objectList;
    // Comes before the objects inside the same chunk.
    if (hasButtons) {
        Bytes b;
        PutU32(b, buttonCount);
        PutChunk(objectList, FEPKG_BUTTONS, b);
    }
    for (const FEBuildObject& o : objects) {
        Bytes obj;
        // Within an object the order is data, scripts, responses. The response chunk is written
        // only if there is something in it.
        PutChunk(obj, FEPKG_OBJECT_DATA, o.data.Data());
        for (const FEScriptTags& s : o.scripts)
            PutChunk(obj, FEPKG_SCRIPT, s.Data());
        if (!o.responses.Empty())
            PutChunk(obj, FEPKG_MESSAGE_RESPONSES, o.responses.Data());
        PutChunk(objectList, FEPKG_OBJECT, obj);
    }
    PutChunk(root, FEPKG_OBJECTS, objectList);

    if (!packageResponses.Empty())
        PutChunk(root, FEPKG_PACKAGE_RESPONSES, packageResponses.Data());

    if (!targets.empty()) {
        FETagRun t;
        // This count is the number of lists, not of targets in them.
        t.TagU32(FETAG_TARGET_COUNT, {static_cast<uint32_t>(targets.size())});
        for (const auto& [msgId, guids] : targets) {
            Bytes p;
            // The message id and the guids are whole words, so no padding is added and the tag's
            // size gives the number of guids: three guids make 16 bytes, or four words less one
            // for the id.
            PutU32(p, msgId);
            for (uint32_t g : guids)
                PutU32(p, g);
            t.Tag(FETAG_TARGET_LIST, p);
        }
        PutChunk(root, FEPKG_TARGETS, t.Data());
    }

    // The root chunk can only be written last, as its size covers all that was gathered above.
    Bytes image;
    PutChunk(image, FEPKG_ROOT, root);
    return image;
}
