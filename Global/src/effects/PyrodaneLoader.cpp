/*
 * Turns big-endian effects images into native records, kept in one table per record type.
 * PyrodaneLoader takes a handle and walks the chunks; each record chunk is converted, its texts
 * and lists are copied into storage tied to that handle, and the result is appended to its type's
 * table. The lookups read those tables by index or by name. The tables, the per-handle counts and
 * the load order must change together, since PyrodaneRemove finds a file's run by adding up the
 * counts of the files loaded before it.
 */
#include "Global/src/effects/PyrodaneLoader.h"

#include <cstdint>
#include <cstring>

#include "Global/src/effects/EffectsFile.h"
#include "Global/src/lights/LightManager.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bStrings.h"

using namespace sfxfile;

namespace {

// Indexed by record type, so the order must follow the TYPE_ constants.
constexpr int kCapacity[NUM_TYPES] = {PYRODANE_MAX_EFFECTS, PYRODANE_MAX_BOLTS, PYRODANE_MAX_GROUPS,
                                      PYRODANE_MAX_STADIUM_LIGHTS, PYRODANE_MAX_GAME_LIGHTS};

// Every table has room for the largest capacity, that of the effects; the limit for the other
// types comes from kCapacity. Only entries below count are valid.
struct tTypeTable {
    void* records[PYRODANE_MAX_EFFECTS];
    const char* names[PYRODANE_MAX_EFFECTS];
    int count;
    // How many of the table's records each handle owns; the sum over the handles in use equals
    // count once a load has finished.
    int handleCount[PYRODANE_MAX_FILES];
    int relative;  // the count before the file being parsed
};

tTypeTable gTables[NUM_TYPES];
bool PyrodaneInitialized = false;
int PyrodaneFilesInMemory = 0;
// A freed handle is reused, so handle order is not load order: after loading 0, 1 and 2, removing
// 0 and loading again, gLoadOrder holds 1, 2, 0.
bool PyrodaneHandleUsed[PYRODANE_MAX_FILES] = {};
// The handles in the order their files were loaded: a file's run in every
// table starts after the runs of the files before it.
int gLoadOrder[PYRODANE_MAX_FILES] = {};
int gNumInOrder = 0;

// Each handle's records, names and lists, in blocks chained through their
// first word; freed with the file.
struct tBlock {
    tBlock* next;
};
tBlock* gStorage[PYRODANE_MAX_FILES] = {};

// Returns zeroed memory. CopyText relies on that for its terminator, and the record readers for
// the fields they leave unset, such as Key when the list is empty.
void* Allocate(int handle, size_t bytes)
{
    // Larger than the one pointer it holds, so that the data after it stays 16-aligned whenever
    // the block itself is.
    const size_t header = 16;
    auto* block = static_cast<tBlock*>(bMalloc(static_cast<int>(header + bytes), 0));
    block->next = gStorage[handle];
    gStorage[handle] = block;
    void* p = reinterpret_cast<unsigned char*>(block) + header;
    std::memset(p, 0, bytes);
    return p;
}

// Leaves the chain null, so calling it again for the same handle does nothing.
void FreeStorage(int handle)
{
    while (tBlock* block = gStorage[handle]) {
        gStorage[handle] = block->next;
        bFree(block);
    }
}

// The image read through checked offsets: nothing is read outside it.
class tImage {
public:
    tImage(const unsigned char* image, int size) : p(image), n(size) {}

    // The sum is taken in 64 bits, so a large 32-bit offset from the file cannot wrap round and
    // pass the test.
    bool Has(int64_t at, int64_t bytes) const { return at >= 0 && bytes >= 0 && at + bytes <= n; }
    // Does no range check; callers test with Has first. Building the value from single bytes works
    // at any alignment and on any host: 00 00 01 02 gives 258.
    uint32_t Word(int64_t at) const
    {
        const unsigned char* w = p + at;
        return static_cast<uint32_t>(w[0]) << 24 | static_cast<uint32_t>(w[1]) << 16 |
               static_cast<uint32_t>(w[2]) << 8 | w[3];
    }
    // Converts count words at `at` into native order at out.
    void Words(int64_t at, void* out, int count) const
    {
        // Each word is swapped as a unit, whatever field it lands in, so this suits only
        // structures laid out in whole 4-byte words.
        auto* o = static_cast<uint32_t*>(out);
        for (int i = 0; i < count; ++i)
            o[i] = Word(at + 4 * static_cast<int64_t>(i));
    }
    // The NUL-terminated text at `at`, or null when it does not end inside
    // the image.
    const char* Text(int64_t at) const
    {
        if (!Has(at, 1))
            return nullptr;
        const void* end = std::memchr(p + at, 0, static_cast<size_t>(n - at));
        return end != nullptr ? reinterpret_cast<const char*>(p + at) : nullptr;
    }
    int Size() const { return n; }

private:
    const unsigned char* p;
    int n;
};

struct tParse {
    const tImage& image;
    int handle;
    int64_t data;  // the chunk's data start
};

const char* CopyText(int handle, const char* text)
{
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(Allocate(handle, length + 1));
    std::memcpy(copy, text, length);
    return copy;
}

// A text named by an offset into the chunk; false when it runs outside the
// image. An offset of 0 names no text.
bool ReadName(const tParse& at, uint32_t offset, const char** out)
{
    *out = nullptr;
    if (offset == 0)
        return true;
    // Offsets count from the chunk's data, but the text is bounded by the whole image, so it may
    // lie beyond its own chunk.
    const char* text = at.image.Text(at.data + offset);
    if (text == nullptr)
        return false;
    *out = CopyText(at.handle, text);
    return true;
}

// The count word of a list at an offset into the chunk and whether its
// entries fit the image; the first entry's position in *first.
bool ReadList(const tParse& at, uint32_t offset, int entryBytes, int* count, int64_t* first)
{
    const int64_t head = at.data + offset;
    *count = 0;
    if (!at.image.Has(head, 4))
        return false;
    const int32_t c = static_cast<int32_t>(at.image.Word(head));
    // Widened before multiplying so that a huge count cannot overflow. Three 8-byte entries need
    // 24 bytes after the count word.
    if (c < 0 || !at.image.Has(head + 4, static_cast<int64_t>(c) * entryBytes))
        return false;
    *count = c;
    *first = head + 4;
    return true;
}

// A record's own count can claim more entries than its list holds; the
// list decides, so nothing reads past it.
int Clamped(int32_t claimed, int listed)
{
    // A claim of 10 on a list of 4 gives 4, a claim of 3 gives 3, and a negative claim gives 0.
    if (claimed < 0)
        return 0;
    return claimed < listed ? claimed : listed;
}

// The file record holds offsets where sfx_Effect holds pointers, so it is read into a temporary
// and copied field by field. ReadRecordChunk has already checked that the record fits. On null,
// whatever was allocated stays in the handle's storage until the file is removed.
void* ReadEffect(const tParse& at)
{
    EffectRecord r;
    at.image.Words(at.data + RECORD_HEADER_SIZE, &r, sizeof r / 4);
    auto* fx = static_cast<sfx_Effect*>(Allocate(at.handle, sizeof(sfx_Effect)));
    fx->rMode = static_cast<SFX_RENDER_MODE>(r.rMode);
    fx->tMode = static_cast<SFX_TARGET>(r.tMode);
    fx->lock = r.lock;
    fx->flow = static_cast<SFX_FLOW>(r.flow);
    fx->replay = static_cast<SFX_REPLAY>(r.replay);
    fx->pad1 = r.pad1;
    fx->pad2 = r.pad2;
    fx->emitterLife = r.emitterLife;
    fx->emitDist = r.emitDist;
    fx->amount = r.amount;
    fx->area = r.area;
    fx->Spread = r.Spread;
    fx->size = r.size;
    fx->sizeVar = r.sizeVar;
    fx->Gravity = r.Gravity;
    fx->rotationInt = r.rotationInt;
    fx->overLay = static_cast<SFX_BLEND_MODE>(r.overLay);
    if (!ReadName(at, r.texture, &fx->texture))
        return nullptr;
    fx->tRows = r.tRows;
    fx->tColumns = r.tColumns;
    fx->animRate = r.animRate;
    fx->Glow = r.Glow;
    fx->GlowRadius = r.GlowRadius;
    fx->KeyAction = static_cast<eKeyAction>(r.KeyAction);
    int listed = 0;
    int64_t first = 0;
    if (!ReadList(at, r.Key, sizeof(sfx_KeyFrame), &listed, &first))
        return nullptr;
    fx->numKeyFrames = Clamped(r.numKeyFrames, listed);
    if (listed > 0) {
        fx->Key = static_cast<sfx_KeyFrame*>(Allocate(at.handle, sizeof(sfx_KeyFrame) * static_cast<size_t>(listed)));
        // Sixteen words a key frame: this must change together with the size of sfx_KeyFrame,
        // which sizes both the range check and the allocation.
        at.image.Words(first, fx->Key, listed * 16);
    }
    return fx;
}

void* ReadBolt(const tParse& at)
{
    BoltRecord r;
    at.image.Words(at.data + RECORD_HEADER_SIZE, &r, sizeof r / 4);
    auto* b = static_cast<sfx_Bolt*>(Allocate(at.handle, sizeof(sfx_Bolt)));
    b->rMode = static_cast<SFX_RENDER_MODE>(r.rMode);
    b->From = static_cast<SFX_TARGET>(r.From);
    b->To = static_cast<SFX_TARGET>(r.To);
    b->Appearance = static_cast<eBoltAppearance>(r.Appearance);
    b->pad1 = r.pad1;
    b->pad2 = r.pad2;
    b->overLay = static_cast<SFX_BLEND_MODE>(r.overLay);
    if (!ReadName(at, r.texture, &b->texture))
        return nullptr;
    b->tRows = r.tRows;
    b->tColumns = r.tColumns;
    b->animRate = r.animRate;
    b->Life = r.Life;
    b->Links = r.Links;
    b->Scroll = r.Scroll;
    b->Shake = r.Shake;
    b->TopColour = r.TopColour;
    b->TopDiffuse = r.TopDiffuse;
    b->TopWidth = r.TopWidth;
    b->TopSpread = r.TopSpread;
    b->BotColour = r.BotColour;
    b->BotDiffuse = r.BotDiffuse;
    b->BotWidth = r.BotWidth;
    b->BotSpread = r.BotSpread;
    b->dDiffuse = r.dDiffuse;
    b->dWidth = r.dWidth;
    b->dSpread = r.dSpread;
    return b;
}

// The overload follows the entry type, which lets ReadScripts serve both lists. The cast is
// unchecked, so the type passed to ReadScripts must match its Entry.
void SetRecord(EffectScript& entry, void* record) { entry.effect = static_cast<sfx_Effect*>(record); }
void SetRecord(BoltScript& entry, void* record) { entry.bolt = static_cast<sfx_Bolt*>(record); }

// Group list entries name records of the same file by their order in it.
template <class Entry>
bool ReadScripts(const tParse& at, uint32_t offset, int type, int32_t claimed, Entry** list, int* count)
{
    int listed = 0;
    int64_t first = 0;
    if (!ReadList(at, offset, sizeof(ScriptEntry), &listed, &first))
        return false;
    *count = Clamped(claimed, listed);
    *list = nullptr;
    if (listed == 0)
        return true;
    *list = static_cast<Entry*>(Allocate(at.handle, sizeof(Entry) * static_cast<size_t>(listed)));
    for (int i = 0; i < listed; ++i) {
        ScriptEntry e;
        at.image.Words(first + 8 * i, &e, 2);
        (*list)[i].delay = e.delay;
        // With 12 effects from earlier files, index 3 means table entry 15. An entry past the
        // records read so far becomes null, so a group has to come after the effects and bolts it
        // names.
        const int64_t index = static_cast<int64_t>(gTables[type].relative) + e.index;
        SetRecord((*list)[i], index < gTables[type].count ? gTables[type].records[index] : nullptr);
    }
    return true;
}

void* ReadGroup(const tParse& at)
{
    GroupRecord r;
    at.image.Words(at.data + RECORD_HEADER_SIZE, &r, sizeof r / 4);
    auto* g = static_cast<EffectGroup*>(Allocate(at.handle, sizeof(EffectGroup)));
    g->TEST = r.TEST;
    g->effectsAction = static_cast<eGroupAction>(r.effectsAction);
    g->boltsAction = static_cast<eGroupAction>(r.boltsAction);
    if (!ReadScripts(at, r.effectList, TYPE_EFFECT, r.numEffects, &g->effectList, &g->numEffects))
        return nullptr;
    if (!ReadScripts(at, r.boltList, TYPE_BOLT, r.numBolts, &g->boltList, &g->numBolts))
        return nullptr;
    return g;
}

// For records without offsets to resolve: the words go straight into the final structure, whose
// layout must therefore equal the one in the file.
template <class Record>
void* ReadWords(const tParse& at)
{
    auto* record = static_cast<Record*>(Allocate(at.handle, sizeof(Record)));
    at.image.Words(at.data + RECORD_HEADER_SIZE, record, sizeof(Record) / 4);
    return record;
}

void* ReadRecord(int type, const tParse& at)
{
    switch (type) {
    case TYPE_EFFECT: return ReadEffect(at);
    case TYPE_BOLT: return ReadBolt(at);
    case TYPE_GROUP: return ReadGroup(at);
    case TYPE_STADIUM_LIGHTS: return ReadWords<StadiumLights>(at);
    default: return ReadWords<GameLights>(at);
    }
}

// The position in kTypeNames is the type number that indexes every other per-type array. The
// public lookups treat -1 as no such type.
int TypeOf(const char* name)
{
    if (name == nullptr)
        return -1;
    for (int t = 0; t < NUM_TYPES; ++t)
        if (bStrICmp(name, kTypeNames[t]) == 0)
            return t;
    return -1;
}

bool KnownVersion(const char* name)
{
    for (const char* known : kVersionNames)
        if (std::strcmp(name, known) == 0)
            return true;
    return false;
}

// CHUNK_STOP ends the walk quietly and CHUNK_DAMAGED makes the loader report an error; both keep
// the records read so far.
enum eChunkResult { CHUNK_NEXT, CHUNK_STOP, CHUNK_DAMAGED };

eChunkResult ReadRecordChunk(const tParse& at)
{
    if (!at.image.Has(at.data, RECORD_HEADER_SIZE))
        return CHUNK_DAMAGED;
    const char* typeName = at.image.Text(at.data + at.image.Word(at.data));
    const char* recordName = at.image.Text(at.data + at.image.Word(at.data + 4));
    if (typeName == nullptr || recordName == nullptr)
        return CHUNK_DAMAGED;
    const int type = TypeOf(typeName);
    // An unknown type or a full table skips just this record. Once a table is full, the rest of
    // the file's records of that type are skipped too, so the earlier ones keep their order for
    // group indices.
    if (type < 0 || gTables[type].count >= kCapacity[type])
        return CHUNK_NEXT;
    if (!at.image.Has(at.data + RECORD_HEADER_SIZE, kRecordSizes[type]))
        return CHUNK_DAMAGED;
    // The table is touched only after the whole record has been read, so a damaged one leaves no
    // half-filled entry.
    void* record = ReadRecord(type, at);
    if (record == nullptr)
        return CHUNK_DAMAGED;
    tTypeTable& table = gTables[type];
    table.records[table.count] = record;
    table.names[table.count] = CopyText(at.handle, recordName);
    ++table.count;
    ++table.handleCount[at.handle];
    return CHUNK_NEXT;
}

// One unknown version name is enough to stop the walk, so records placed before this chunk are
// kept and later ones are ignored. Unlike type names, version names are compared with case.
eChunkResult ReadVersionChunk(const tParse& at)
{
    if (!at.image.Has(at.data, 4))
        return CHUNK_DAMAGED;
    const uint32_t n = at.image.Word(at.data);
    if (n > MAX_VERSION_NAMES)
        return CHUNK_STOP;
    if (!at.image.Has(at.data + 4, 4 * static_cast<int64_t>(n)))
        return CHUNK_DAMAGED;
    for (uint32_t i = 0; i < n; ++i) {
        const char* name = at.image.Text(at.data + at.image.Word(at.data + 4 + 4 * i));
        if (name == nullptr)
            return CHUNK_DAMAGED;
        if (!KnownVersion(name))
            return CHUNK_STOP;
    }
    return CHUNK_NEXT;
}

// Walks the chunks; false when the image is damaged.
bool WalkChunks(const tImage& image, int handle)
{
    int64_t c = 0;
    while (c < image.Size()) {
        if (!image.Has(c, CHUNK_HEADER_SIZE))
            return false;
        const uint32_t id = image.Word(c);
        const int32_t size = static_cast<int32_t>(image.Word(c + 4));
        const int64_t data = c + CHUNK_HEADER_SIZE;
        if (size < 0 || !image.Has(data, size))
            return false;
        const tParse at{image, handle, data};
        eChunkResult result = CHUNK_NEXT;
        if (id == CHUNK_RECORD)
            result = ReadRecordChunk(at);
        else if (id == CHUNK_VERSION)
            result = ReadVersionChunk(at);
        if (result == CHUNK_DAMAGED)
            return false;
        if (result == CHUNK_STOP)
            return true;
        // Even a chunk of size 0 moves on by its header, so the walk ends.
        c = data + size;
    }
    return true;
}

// Where a handle's run begins in a table: with load order 1, 2, 0 and counts of 3 for handle 1 and
// 4 for handle 2, handle 0 starts at 7.
int RunStart(int type, int handle)
{
    int start = 0;
    for (int i = 0; i < gNumInOrder && gLoadOrder[i] != handle; ++i)
        start += gTables[type].handleCount[gLoadOrder[i]];
    return start;
}

}  // namespace

int PyrodaneLoader(const unsigned char* image, int size, const char* fileName)
{
    if (!PyrodaneInitialized) {
        PyrodaneRemoveAll();
        PyrodaneInitialized = true;
    }
    // This also guarantees that the search below finds a free handle.
    if (PyrodaneFilesInMemory >= PYRODANE_MAX_FILES)
        return -1;
    int h = 0;
    while (PyrodaneHandleUsed[h])
        ++h;
    PyrodaneHandleUsed[h] = true;
    gLoadOrder[gNumInOrder++] = h;

    // A null image or a size of 0 or less becomes an empty image: no chunk is read, no error is
    // reported, and the file still takes up a handle.
    const tImage checked(image, image != nullptr && size > 0 ? size : 0);
    if (!WalkChunks(checked, h))
        bReportDataError(fileName != nullptr ? fileName : "effects data",
                         "a chunk runs outside the file; the records before it are kept");

    // Moved only once the file is done, because group entries count from where its records began.
    // The next file then starts at the new end.
    for (tTypeTable& table : gTables)
        table.relative = table.count;
    ++PyrodaneFilesInMemory;
    return h;
}

// Closes the gap the file leaves, so indices of later files' records go down, and pointers
// obtained to its records or names no longer hold.
void PyrodaneRemove(int handle)
{
    if (handle < 0 || handle >= PYRODANE_MAX_FILES || !PyrodaneHandleUsed[handle])
        return;
    for (tTypeTable& table : gTables) {
        const int type = static_cast<int>(&table - gTables);
        const int start = RunStart(type, handle);
        const int run = table.handleCount[handle];
        // With runs of 5, 3 and 4, removing the middle one copies entries 8 to 11 down to 5 to 8
        // and leaves a count of 9.
        for (int i = start; i + run < table.count; ++i) {
            table.records[i] = table.records[i + run];
            table.names[i] = table.names[i + run];
        }
        table.count -= run;
        table.relative = table.count;
        table.handleCount[handle] = 0;
    }
    // The load order is shortened only after all the tables, since RunStart needs the handle's
    // place in it.
    int at = 0;
    while (gLoadOrder[at] != handle)
        ++at;
    for (; at + 1 < gNumInOrder; ++at)
        gLoadOrder[at] = gLoadOrder[at + 1];
    --gNumInOrder;
    FreeStorage(handle);
    PyrodaneHandleUsed[handle] = false;
    --PyrodaneFilesInMemory;
}

// Old pointers stay in the arrays, but with the counts at 0 no lookup reaches them. The first load
// also calls this to start from a clean state.
void PyrodaneRemoveAll()
{
    for (tTypeTable& table : gTables) {
        table.count = 0;
        table.relative = 0;
        for (int& n : table.handleCount)
            n = 0;
    }
    for (int h = 0; h < PYRODANE_MAX_FILES; ++h) {
        FreeStorage(h);
        PyrodaneHandleUsed[h] = false;
    }
    gNumInOrder = 0;
    PyrodaneFilesInMemory = 0;
}

int PyrodaneGetNum(const char* type)
{
    const int t = TypeOf(type);
    return t < 0 ? 0 : gTables[t].count;
}

void* PyrodaneGetStructs(const char* type, int index)
{
    const int t = TypeOf(type);
    if (t < 0 || index < 0 || index >= gTables[t].count)
        return nullptr;
    return gTables[t].records[index];
}

int PyrodaneGetStructsIndex(const char* type, const char* name)
{
    const int t = TypeOf(type);
    if (t < 0 || name == nullptr)
        return -1;
    // Searched from the end: if entries 2 and 7 share a name, 7 is returned.
    for (int i = gTables[t].count - 1; i >= 0; --i)
        if (bStrICmp(gTables[t].names[i], name) == 0)
            return i;
    return -1;
}

void* PyrodaneGetStructs(const char* type, const char* name)
{
    // A name not found passes on -1, which the index form turns into null.
    return PyrodaneGetStructs(type, PyrodaneGetStructsIndex(type, name));
}

const char* PyrodaneGetName(const char* type, int index)
{
    const int t = TypeOf(type);
    if (t < 0 || index < 0 || index >= gTables[t].count)
        return nullptr;
    return gTables[t].names[index];
}
