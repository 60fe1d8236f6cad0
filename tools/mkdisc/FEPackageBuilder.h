// Front-end packages in the tagged layout, written from code: the test
// disc's screens and the engine's tests describe a package through this API
// and get the ".fng" image the tagged reader loads. Ids come from the
// reader's own header, so the two cannot drift apart.
//
// Tags are written in the order they are added, so a caller may also write
// an image the reader must refuse or skip over (an unknown tag, a cell before
// its columns); every payload is padded with zeros to a multiple of 4 bytes,
// which keeps the next tag and the next chunk on a word boundary.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "Global/src/FEng/FEPkgChunks.h"
#include "tools/mkdisc/mkdisc.h"

// A run of tags: the data of "ObjD", "Scrp", "MsgR", "PkgR" and "Targ".
class FETagRun {
public:
    FETagRun& Tag(uint16_t id, const Bytes& payload);
    FETagRun& TagU8(uint16_t id, uint32_t v);
    FETagRun& TagU16(uint16_t id, uint32_t v);
    FETagRun& TagU32(uint16_t id, std::initializer_list<uint32_t> words);
    FETagRun& TagF32(uint16_t id, std::initializer_list<float> values);
    // Zero-terminated 8-bit text.
    FETagRun& TagText(uint16_t id, const std::string& text);
    // Zero-terminated 16-bit text.
    FETagRun& TagWide(uint16_t id, const std::u16string& text);

    bool Empty() const { return bytes.empty(); }
    const Bytes& Data() const { return bytes; }

private:
    Bytes bytes;
};

// One key of a track: its time and up to 16 bytes of value, of which the
// track's parameter size are written.
struct FEBuildKey {
    int32_t time = 0;
    uint8_t value[16] = {};

    static FEBuildKey Ints(int32_t time, std::initializer_list<int32_t> values);
    static FEBuildKey Floats(int32_t time, std::initializer_list<float> values);
};

struct FEBuildTrack {
    uint8_t paramType = 0;
    uint8_t paramSize = 0;
    uint8_t interpType = 0;
    uint8_t interpAction = 0;
    uint32_t length = 0;
    std::vector<FEBuildKey> keys;  // no "Kd" tag when empty
};

struct FEBuildEvent {
    uint32_t eventId = 0;
    uint32_t target = 0;
    uint32_t time = 0;
};

struct FEBuildScript {
    std::string name;
    uint32_t id = 0;         // 0: the name's hash
    uint32_t length = 0;
    uint32_t flags = 0;
    uint32_t chainTo = 0;    // 0: no "Sc" tag
    std::vector<FEBuildTrack> tracks;
    std::vector<FEBuildEvent> events;  // no "EV" tag when empty
};

// One response; a text parameter is written as "Rs" instead of "Ru".
struct FEBuildResponse {
    uint32_t id = 0;
    uint32_t param = 0;
    uint32_t target = 0;
    bool hasText = false;
    std::string text;

    static FEBuildResponse Value(uint32_t id, uint32_t param, uint32_t target = 0);
    static FEBuildResponse Named(uint32_t id, const std::string& package, uint32_t target = 0);
};

// The tags of "Scrp".
class FEScriptTags : public FETagRun {
public:
    FEScriptTags& Name(const std::string& name);
    FEScriptTags& Header(uint32_t id, uint32_t length, uint32_t flags, uint32_t trackCount);
    FEScriptTags& Chain(uint32_t scriptId);
    FEScriptTags& TrackInfo(uint32_t paramType, uint32_t paramSize, uint32_t interpType, uint32_t interpAction,
                            uint32_t length);
    FEScriptTags& Keys(uint32_t paramSize, const std::vector<FEBuildKey>& keys);
    FEScriptTags& Events(const std::vector<FEBuildEvent>& events);
    // The whole script in the order the reader expects.
    FEScriptTags& Script(const FEBuildScript& script);
};

// The tags of "MsgR" and "PkgR".
class FEResponseTags : public FETagRun {
public:
    FEResponseTags& Message(uint32_t msgId);
    FEResponseTags& Count(uint32_t count);
    FEResponseTags& Id(uint32_t responseId);
    FEResponseTags& Param(uint32_t param);
    FEResponseTags& Text(const std::string& text);
    FEResponseTags& Target(uint32_t target);
    // "Mi", "MC", then per response "Ri", "Ru" or "Rs", and "Rt".
    FEResponseTags& Response(uint32_t msgId, const std::vector<FEBuildResponse>& responses);
};

// The tags of "ObjD".
class FEObjectTags : public FETagRun {
public:
    FEObjectTags& Type(uint32_t type);
    FEObjectTags& Parent(uint32_t guid);
    FEObjectTags& Properties(uint32_t guid, uint32_t nameHash, uint32_t flags, uint32_t resourceIndex);
    FEObjectTags& Name(const std::string& name);
    FEObjectTags& ImageFlags(uint32_t flags);
    // text objects
    FEObjectTags& LookupId(const std::string& id);
    FEObjectTags& LookupType(uint32_t type);
    FEObjectTags& Leading(uint32_t leading);
    FEObjectTags& Justification(uint32_t justification);
    FEObjectTags& Text(const std::u16string& text);
    FEObjectTags& TextLength(uint32_t length);
    // list boxes
    FEObjectTags& ListDimensions(uint32_t columns, uint32_t rows);
    FEObjectTags& Column(float width, uint32_t justification);
    FEObjectTags& Row(float height, uint32_t justification);
    FEObjectTags& View(float h, float v);
    FEObjectTags& SelectionSpeed(float h, float v);
    FEObjectTags& AutoWrap(bool wrap);
    FEObjectTags& CellColor(uint32_t color);
    FEObjectTags& CellScale(float h, float v);
    FEObjectTags& CellResource(uint32_t index);
    FEObjectTags& CellType(uint32_t type);
    FEObjectTags& CellText(const std::u16string& text);
    FEObjectTags& CellRect(float left, float top, float right, float bottom);
    // code list boxes (with Column, Row, View, SelectionSpeed, AutoWrap,
    // CellColor and CellScale)
    FEObjectTags& CodeListDimensions(uint32_t visibleColumns, uint32_t visibleRows, uint32_t bufferColumns,
                                     uint32_t bufferRows);
    FEObjectTags& ScrollFromCenter(bool on);
    FEObjectTags& SelectionlessScroll(bool on);
    FEObjectTags& Strings(uint32_t count, uint32_t size);
};

// One object chunk: "ObjD", then its scripts, then "MsgR" when it has
// responses.
struct FEBuildObject {
    FEObjectTags data;
    std::vector<FEScriptTags> scripts;
    FEResponseTags responses;

    FEBuildObject& AddScript(const FEBuildScript& script);
    FEBuildObject& AddResponse(uint32_t msgId, const std::vector<FEBuildResponse>& responses);
};

class FEPackageBuilder {
public:
    FEPackageBuilder(const std::string& name, const std::string& fileName, uint32_t flags = 0);

    void SetVersion(uint32_t version) { this->version = version; }
    // The header's two counts, else the numbers of resources and objects.
    void SetHeaderCounts(uint32_t resources, uint32_t objects);
    // A "TypS" record; the chunk is written when there is one.
    void SetTypeSize(uint32_t type, uint32_t size);
    // A resource request; returns its index.
    uint32_t AddResource(const std::string& fileName, uint32_t id, uint32_t type, uint32_t pad = 0,
                         uint32_t handle = 0, uint32_t userParam = 0);
    // The "Butn" chunk, written only when set.
    void SetButtonCount(uint32_t count);

    // An object whose "ObjD" already holds "Ot", "PA" (for a non-zero
    // parent), "OP" and "On" (for a name); its other tags follow. The
    // reference stays valid while the builder lives.
    FEBuildObject& AddObject(uint32_t type, uint32_t guid, const std::string& name, uint32_t flags = 0,
                             uint32_t resourceIndex = 0xFFFF, uint32_t parentGuid = 0);
    // An object with nothing written yet.
    FEBuildObject& AddRawObject();

    // Package-level responses ("PkgR", written when not empty).
    FEResponseTags& PackageResponses() { return packageResponses; }
    // A message-target list ("Targ", written when there is one).
    void AddTargetList(uint32_t msgId, const std::vector<uint32_t>& guids);

    // The whole image.
    Bytes Build() const;

private:
    std::string name;
    std::string fileName;
    uint32_t flags;
    uint32_t version = FEPKG_TAGGED_MIN_VERSION;
    bool countsSet = false;
    uint32_t headerResources = 0;
    uint32_t headerObjects = 0;
    std::vector<std::pair<uint32_t, uint32_t>> typeSizes;
    struct Request {
        uint32_t id, nameOffset, type, pad, handle, userParam;
    };
    Bytes names;
    std::vector<Request> requests;
    bool hasButtons = false;
    uint32_t buttonCount = 0;
    std::deque<FEBuildObject> objects;
    FEResponseTags packageResponses;
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> targets;
};
