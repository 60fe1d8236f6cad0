// The strip-geometry file (laid out as StripFormat.h gives): its checks, its
// copy into a geoStripStruct, the vertex conversion and the binding of its
// materials to textures.
//
// The file comes from the disc: every count and record is checked against
// its size before anything is kept, so that every later walk of the strip
// data stays inside it.
#include <cstdint>
#include <cstring>

#include "Global/src/arenascript/TriggerManager.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/lights/FlareHandler.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bStrings.h"
#include "host/ee/ee.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/stadium/Stadium.h"
#include "psx2/src/texture/tTextureManager.h"
#include "bWare/inc/bBytes.h"

namespace {

// The flare block reaches the flare handler as a chunk of this id.
// A missing material texture draws as this: an even mid grey, opaque.
constexpr int kFallbackSide = 8;
constexpr uint32_t kFallbackTexel = 0x80808080u;
// FreeStripGeom recognises the plain textures by the address of this array, not by its letters, so
// a name must point here for its texture to be deleted there.
const char kFallbackTextureName[] = "stadium fallback";

int32_t SignedWord(const uint8_t* p) { return static_cast<int32_t>(bLoad32(p)); }

// Copies the bits instead of casting the pointer, which the aliasing rules forbid: 0x43000000
// comes out as 128.0, and BitsOf turns 128.0 back into 0x43000000.
float FloatOf(uint32_t w)
{
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

uint32_t BitsOf(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

// Where the blocks of a checked file lie.
struct tStripFileLayout {
    // Counted in 4-byte words, whereas the offsets below are bytes from the start of the file.
    uint32_t howmany = 0;
    int32_t numMaterials = 0;
    int64_t namesOffset = 0;
    int64_t flareOffset = 0;    // the flare count
    int32_t flareCount = 0;
    int64_t triggerOffset = -1; // the trigger block (count, size, records); -1 when there is none
};

// Null when the strip data is sound: every record inside the data, every
// material header followed by a strip, every material index naming a
// material, the end marker present. An arena's strips each carry a
// material header: its drawing steps over both together.
const char* CheckStripData(SSGMode mode, const uint8_t* data, uint32_t howmany, int32_t numMaterials)
{
    // A position in words that never passes howmany: each step forward is first held against the
    // words left, so the unsigned howmany - p cannot wrap.
    uint64_t p = 0;
    bool stripDue = false;
    for (;;) {
        // Three words are the least a record can be, the length of the end marker. Data that stops
        // without a marker, empty data included, ends the walk here.
        if (howmany - p < 3)
            return "the strip data has no end marker";
        const uint8_t* record = data + 4 * p;
        if (FloatOf(bLoad32(record)) == STRIP_MATERIAL_MARK) {
            if (stripDue)
                return "a material header is not followed by its strip";
            if (howmany - p < STRIP_MATERIAL_WORDS)
                return "a material header runs past the strip data";
            // The index is compared unsigned, so a negative one counts as far too large. The
            // caller has already refused a negative numMaterials; with no materials at all,
            // STRIP_NO_MATERIAL is the one value accepted.
            const uint32_t material = bLoad32(record + 4 * STRIP_MATERIAL_INDEX_WORD);
            if (material != STRIP_NO_MATERIAL && material >= static_cast<uint32_t>(numMaterials))
                return "a strip names a material the file does not have";
            p += STRIP_MATERIAL_WORDS;
            stripDue = true;
            continue;
        }
        // All three words must carry the mark, so a strip whose first coordinate happens to equal
        // it is still read as a strip.
        if (FloatOf(bLoad32(record)) == STRIP_END_MARK && FloatOf(bLoad32(record + 4)) == STRIP_END_MARK &&
            FloatOf(bLoad32(record + 8)) == STRIP_END_MARK) {
            if (stripDue)
                return "a material header is not followed by its strip";
            return nullptr;
        }
        if (mode == SSG_STADIUM && !stripDue)
            return "an arena strip has no material header";
        if (howmany - p < STRIP_HEADER_WORDS)
            return "a strip header runs past the strip data";
        const int32_t n = SignedWord(record + 4 * STRIP_COUNT_WORD);
        p += STRIP_HEADER_WORDS;
        // A count of zero or less is accepted as a strip of a header alone, and processTriGeom
        // steps over it the same way. Otherwise the whole vertices that still fit are compared
        // with the count before p moves.
        if (n > 0) {
            if ((howmany - p) / STRIP_VERTEX_WORDS < static_cast<uint64_t>(n))
                return "a strip's vertices run past the strip data";
            p += static_cast<uint64_t>(n) * STRIP_VERTEX_WORDS;
        }
        // One header covers one strip, so in an arena the next strip needs a header of its own.
        stripDue = false;
    }
}

// Null when the file is sound; `layout` then says where its blocks lie.
const char* CheckStripFile(SSGMode mode, const uint8_t* bytes, int64_t size, tStripFileLayout& layout)
{
    // This also refuses a null image, which StripGeomFromImage passes with size 0, before a byte
    // of it is read.
    if (size < STRIP_FILE_HEADER_BYTES)
        return "the file is shorter than its header";
    layout.howmany = bLoad32(bytes);
    layout.numMaterials = SignedWord(bytes + 4);
    if (layout.numMaterials < 0)
        return "the material count is negative";
    // The offsets are summed in 64 bits because the counts are still unproven: a howmany of
    // 0x40000000 makes 4294967296 bytes, which 32 bits would wrap to 0 and let pass.
    layout.namesOffset = STRIP_FILE_HEADER_BYTES + 4 * static_cast<int64_t>(layout.howmany);
    if (layout.namesOffset > size)
        return "the strip data runs past the end of the file";
    layout.flareOffset = layout.namesOffset + STRIP_NAME_BYTES * static_cast<int64_t>(layout.numMaterials);
    if (layout.flareOffset > size)
        return "the material names run past the end of the file";
    if (size - layout.flareOffset < 4)
        return "the flare count is missing";
    layout.flareCount = SignedWord(bytes + layout.flareOffset);
    if (layout.flareCount < 0)
        return "the flare count is negative";
    // The 4 bytes are the flare count itself, and the records follow it directly.
    const int64_t tagOffset = layout.flareOffset + 4 + STRIP_FLARE_RECORD_BYTES * static_cast<int64_t>(layout.flareCount);
    if (tagOffset > size)
        return "the flare records run past the end of the file";

    layout.triggerOffset = -1;
    // The trigger block is optional: a file that ends here, or goes on with some other word, is
    // sound and keeps the -1.
    if (size - tagOffset >= 4 && bLoad32(bytes + tagOffset) == STRIP_TRIGGER_TAG) {
        // Steps over the tag and the word after it, which is not looked at, to the trigger count
        // and record size.
        const int64_t block = tagOffset + 8;
        if (size - block < 8)
            return "the trigger block is cut short";
        const int32_t count = SignedWord(bytes + block);
        if (count < 0)
            return "the trigger count is negative";
        // Records of another size are not read, so their extent is not the
        // file's concern.
        if (SignedWord(bytes + block + 4) == STRIP_TRIGGER_RECORD_BYTES &&
            (size - block - 8) / STRIP_TRIGGER_RECORD_BYTES < count)
            return "the trigger records run past the end of the file";
        layout.triggerOffset = block;
    }
    // This comes last because the walk relies on what was proven above: that howmany words lie
    // inside the file and that the material count is not negative.
    return CheckStripData(mode, bytes + STRIP_FILE_HEADER_BYTES, layout.howmany, layout.numMaterials);
}

// Clears the fields without freeing anything, so whatever they own must be released first. The
// inventory name is left alone, since the arena's set-up writes it before the load and the texture
// search needs it afterwards.
void EmptyStripGeom(geoStripStruct* gsp)
{
    gsp->numStrips = 0;
    gsp->numMaterials = 0;
    gsp->howmany = 0;
    gsp->dataf = nullptr;
    gsp->texList = nullptr;
    gsp->tex0List = nullptr;
    gsp->nameList = nullptr;
    gsp->numVerts = 0;
}

// The flare handler holds the block's count against the bytes it is given.
void HandOverFlares(const uint8_t* block, int bytes)
{
    FlareHandler::LoadFrom(block, bytes);
}

void HandOverTriggers(const uint8_t* block, int64_t bytes)
{
    gTriggerManager.LoadData(block, bytes < INT32_MAX ? static_cast<int>(bytes) : INT32_MAX);
}

// A name field of STRIP_NAME_BYTES as a string.
void NameOf(const geoStripStruct* gsp, int material, char (&out)[STRIP_NAME_BYTES + 1])
{
    // A name may fill its whole field with no terminator, which is why the output has one byte
    // more.
    std::memcpy(out, gsp->nameList[material], STRIP_NAME_BYTES);
    out[STRIP_NAME_BYTES] = '\0';
}

void InventoryNameOf(const geoStripStruct* gsp, char (&out)[sizeof gsp->invName + 1])
{
    std::memcpy(out, gsp->invName, sizeof gsp->invName);
    out[sizeof gsp->invName] = '\0';
}

// Compares two fixed-width fields with regard to case. Bytes after a common terminator are
// ignored, and fields without one are equal when all their width bytes agree.
bool SameField(const char* a, const char* b, int width)
{
    for (int i = 0; i < width; ++i) {
        if (a[i] != b[i])
            return false;
        if (a[i] == '\0')
            return true;
    }
    return true;
}

// A plain texture for a material whose own is missing, owning its texels.
DadiTexture* MakeFallbackTexture()
{
    // The sizes must agree with kFallbackSide: 8 texels are 2 to the power 3, they fit in one
    // 64-texel unit of width, and 8 by 8 texels of 4 bytes take 256 bytes.
    DadiTextureData header = {};
    header.vramOver64 = -1;
    header.widthOver64 = 1;
    header.pixelFormat = PSMCT32;
    header.width = kFallbackSide;
    header.height = kFallbackSide;
    header.log2width = 3;
    header.log2height = 3;
    const int bytes = kFallbackSide * kFallbackSide * 4;
    auto* texels = static_cast<uint32_t*>(bMalloc(bytes, 0));
    for (int i = 0; i < kFallbackSide * kFallbackSide; ++i)
        texels[i] = kFallbackTexel;
    auto* texture = new DadiTexture(&header, texels, true);
    // The size is worked out from the finished texture, so it can be filled in only after
    // construction.
    texture->data.sizeOver64 = static_cast<int16_t>(tTextureManager::CalcVramBlocksRequired(texture));
    texture->name = const_cast<char*>(kFallbackTextureName);
    return texture;
}

DadiTexture* VramCopy(DadiTexture* texture)
{
    // The result is null without a texture manager, so callers must be ready for a material or
    // texture that has no copy.
    return pTextureManager != nullptr ? pTextureManager->CloneVramOnlyTexture(texture, false) : nullptr;
}

void MakeMagentaTransparent(DadiTexture* texture) { tTextureManager::SetPaletteAlphaFind(texture, 0, 0xFF00FF, 0xDEAD); }

}  // namespace

// Checks the whole image before allocating or handing over anything, so a refused file leaves gsp
// empty. The strips and names are copied and the image stays the caller's. The vertices are still
// in file form until processTriGeom has run, and blocks gsp held before are not freed.
bool StripGeomFromImage(SSGMode mode, const void* image, int size, const char* fileName, geoStripStruct* gsp)
{
    EmptyStripGeom(gsp);
    const auto* bytes = static_cast<const uint8_t*>(image);
    tStripFileLayout layout;
    if (const char* damage = CheckStripFile(mode, bytes, bytes != nullptr ? size : 0, layout)) {
        bReportDataError(fileName, damage);
        return false;
    }

    gsp->howmany = static_cast<int>(layout.howmany);
    gsp->numMaterials = layout.numMaterials;
    // The byte count fits an int because the check has shown these words to lie inside an image
    // whose size is an int.
    gsp->dataf = static_cast<float*>(bMalloc(4 * gsp->howmany, 0));
    std::memcpy(gsp->dataf, bytes + STRIP_FILE_HEADER_BYTES, 4 * static_cast<size_t>(gsp->howmany));
    if (gsp->numMaterials > 0) {
        gsp->nameList = static_cast<char (*)[STRIP_NAME_BYTES]>(bMalloc(STRIP_NAME_BYTES * gsp->numMaterials, 0));
        const uint8_t* names = bytes + layout.namesOffset;
        for (int m = 0; m < gsp->numMaterials; ++m)
            for (int c = 0; c < STRIP_NAME_BYTES; ++c) {
                const uint8_t b = names[m * STRIP_NAME_BYTES + c];
                // Names padded with spaces become terminated strings, as the searches by name
                // expect. A space inside a name cuts it too: "ice rink" is then found as "ice".
                gsp->nameList[m][c] = b == ' ' ? '\0' : static_cast<char>(b);
            }
    }

    // Flares are taken from an arena's file alone, while a trigger block is handed over in either
    // mode.
    if (mode == SSG_STADIUM)
        HandOverFlares(bytes + layout.flareOffset, 4 + STRIP_FLARE_RECORD_BYTES * layout.flareCount);
    if (layout.triggerOffset >= 0)
        HandOverTriggers(bytes + layout.triggerOffset, size - layout.triggerOffset);
    return true;
}

// Loads the strips, then the texture file, then converts the vertices and binds the materials. The
// texture file is loaded even when the strips were refused; the result tells only whether the
// strips were accepted, as missing textures are merely reported.
bool SetupStripGeom(SSGMode mode, const char* fname, geoStripStruct* gsp, const char* texfile, bool bFindTextures)
{
    int size = 0;
    void* file = bGetFile(fname, &size, 16);
    bool loaded = false;
    if (size <= 0) {
        EmptyStripGeom(gsp);
        bReportDataError(fname, "the strip file is missing or empty");
    } else {
        loaded = StripGeomFromImage(mode, file, size, fname, gsp);
    }
    if (file != nullptr)
        bFree(file);

    if (texfile != nullptr && !theInventory.LoadFile(texfile, "stad", 64))
        bReportDataError(texfile, theInventory.LastLoadFailure());
    if (!loaded)
        return false;

    // Must run exactly once per load, because it rewrites the colours in place: a second pass
    // would take the low byte of 128.0, whose bits are 0x43000000, and turn the colour into 0.
    processTriGeom(gsp);
    if (!bFindTextures)
        return true;
    // The arena is known by its address. Its textures are copied to video memory, so its inventory
    // can be flushed later; other geometry keeps pointing at the inventory's textures, which must
    // therefore outlive it.
    if (gsp == &StadiumGEOMETRY) {
        LoadAllTextures(gsp, 1);
        Loadothertextures(gsp);
    } else {
        LoadAllTextures(gsp, 0);
    }
    return true;
}

// Strips without material headers are accepted here, and the vertices are converted, but both
// texture lists stay null.
bool LoadStadiumBINFile(const char* name, geoStripStruct* geo)
{
    return SetupStripGeom(SSG_MODEL, name, geo, nullptr, false);
}

void processTriGeom(geoStripStruct* gsp)
{
    gsp->numStrips = 0;
    if (gsp->dataf == nullptr)
        return;
    auto* words = reinterpret_cast<uint32_t*>(gsp->dataf);
    const uint64_t howmany = static_cast<uint32_t>(gsp->howmany);
    uint64_t p = 0;
    // The bounds are checked again only to keep a walk of unchecked data
    // inside it; a loaded structure always ends at its marker.
    while (howmany - p >= 3) {
        const uint32_t* record = words + p;
        if (FloatOf(record[0]) == STRIP_MATERIAL_MARK) {
            // Counts material headers, not strips. The two agree in an arena, where each strip has
            // its header; bare strips of a model are not counted.
            ++gsp->numStrips;
            p += STRIP_MATERIAL_WORDS;
            continue;
        }
        if (FloatOf(record[0]) == STRIP_END_MARK && FloatOf(record[1]) == STRIP_END_MARK &&
            FloatOf(record[2]) == STRIP_END_MARK)
            return;
        if (howmany - p < STRIP_HEADER_WORDS)
            return;
        const int32_t n = static_cast<int32_t>(record[2]);
        p += STRIP_HEADER_WORDS;
        // A negative count runs no turn, in line with the check made at loading.
        for (int32_t v = 0; v < n && howmany - p >= STRIP_VERTEX_WORDS; ++v, p += STRIP_VERTEX_WORDS) {
            uint32_t* vertex = words + p;
            vertex[3] = VERTEX_ALPHA_OPAQUE;
            // The file keeps each colour as an integer in the low byte of its word, and the word
            // is replaced by the same value as a float: 0x80 becomes 128.0.
            for (int c = 4; c < 7; ++c)
                vertex[c] = BitsOf(static_cast<float>(vertex[c] & 0xFF));
            vertex[7] = VERTEX_ALPHA_OPAQUE;
        }
    }
}

// Fills two lists indexed by material number. With invram set, texList holds video-memory copies
// that the geometry's owner must release and tex0List their TEX0 values; without it, texList
// points at the inventory's own textures and tex0List stays 0. Earlier lists are dropped unfreed.
void LoadAllTextures(geoStripStruct* gsp, int invram)
{
    gsp->texList = nullptr;
    gsp->tex0List = nullptr;
    if (gsp->numMaterials <= 0)
        return;
    gsp->texList = static_cast<DadiTexture**>(bMalloc(static_cast<int>(sizeof(DadiTexture*)) * gsp->numMaterials, 0));
    gsp->tex0List = static_cast<uint64_t*>(bMalloc(static_cast<int>(sizeof(uint64_t)) * gsp->numMaterials, 0));
    char inventoryName[sizeof gsp->invName + 1];
    InventoryNameOf(gsp, inventoryName);
    // Without the inventory every material counts as missing and gets the plain texture.
    Inventory* inventory = theInventory.FindInventory(inventoryName);
    // One plain texture serves every missing one of an arena: each material
    // gets its own video-memory copy of it.
    DadiTexture* sharedFallback = nullptr;
    // Each missing name is reported once, however many materials use it.
    auto* missingFlags = static_cast<uint8_t*>(bMalloc(gsp->numMaterials, 0));

    for (int i = 0; i < gsp->numMaterials; ++i) {
        gsp->texList[i] = nullptr;
        gsp->tex0List[i] = 0;
        char name[STRIP_NAME_BYTES + 1];
        NameOf(gsp, i, name);
        DadiTexture* texture = inventory != nullptr ? inventory->FindTexture(name) : nullptr;
        const bool missing = texture == nullptr;
        missingFlags[i] = missing ? 1 : 0;
        if (missing) {
            bool reported = false;
            // Looks back through the earlier materials for the same missing name: if materials 2,
            // 5 and 9 share one, only 2 gives the warning. Flags are read only below i, so the
            // block needs no clearing first.
            for (int j = 0; j < i && !reported; ++j)
                reported = missingFlags[j] && SameField(gsp->nameList[j], gsp->nameList[i], STRIP_NAME_BYTES);
            if (!reported) {
                char message[200];
                bSNPrintf(message, sizeof message,
                          "the texture \"%s\" of a strip material is not in \"%s\"; it is drawn plain", name,
                          inventoryName);
                eeWarn(message);
            }
            if (invram) {
                if (sharedFallback == nullptr)
                    sharedFallback = MakeFallbackTexture();
                texture = sharedFallback;
            } else {
                // A model gets a separate texture per material because FreeStripGeom deletes them
                // one by one; a shared one would be deleted twice.
                texture = MakeFallbackTexture();
            }
        } else {
            // Done before the copy is made, so that the copy takes over the changed palette.
            MakeMagentaTransparent(texture);
        }

        if (!invram) {
            gsp->texList[i] = texture;
            continue;
        }
        DadiTexture* copy = VramCopy(texture);
        gsp->texList[i] = copy;
        // A failed copy leaves a null texture and a TEX0 of 0 for this material, and loading goes
        // on.
        gsp->tex0List[i] = copy != nullptr ? copy->TEX0 : 0;
        // The animation is given the address of this material's slot, so tex0List must stay in
        // place while it runs; the arena's tear-down clears the animations before it frees the
        // list.
        if (!missing && std::strncmp(name, "anim", 4) == 0)
            LoadAnimForScene(name, gsp, &gsp->tex0List[i]);
    }
    // By now the materials hold their own copies, so the shared original can go; when nothing was
    // missing this deletes null, which does nothing.
    delete sharedFallback;
    bFree(missingFlags);
}

// Copies to video memory the inventory's textures that no material names, so that they outlast the
// inventory. It stops quietly once MAX_OTHER_TEXTURES are held.
void Loadothertextures(geoStripStruct* gsp)
{
    char inventoryName[sizeof gsp->invName + 1];
    InventoryNameOf(gsp, inventoryName);
    Inventory* inventory = theInventory.FindInventory(inventoryName);
    if (inventory == nullptr)
        return;
    for (DadiTexture* t = inventory->textures.GetFirst(); t != nullptr && numOthers < MAX_OTHER_TEXTURES;
         t = inventory->textures.GetNextOf(t)) {
        if (t->name == nullptr)
            continue;
        bool named = false;
        for (int i = 0; i < gsp->numMaterials && !named; ++i) {
            char name[STRIP_NAME_BYTES + 1];
            NameOf(gsp, i, name);
            // Case is ignored here, so a texture "Net" counts as named by a material "net" and is
            // not copied a second time.
            named = bStrICmp(name, t->name) == 0;
        }
        if (named)
            continue;
        DadiTexture* copy = VramCopy(t);
        if (copy == nullptr)
            continue;
        // A refused copy still belongs to this loop: its video memory is given back first, while
        // the texture that describes it exists.
        if (!AddOtherTexture(t->name, copy)) {
            pTextureManager->FreeSpace(copy);
            delete copy;
        }
    }
}

// Safe to call again, since the fields end up null. An arena's copies must be released beforehand,
// as the tear-down does; that leaves null entries which the loop passes over. After this, pointers
// into the strip data are stale.
void FreeStripGeom(geoStripStruct* gsp)
{
    if (gsp->texList != nullptr) {
        // A model's missing textures were made for it; the rest belong to
        // their inventory.
        for (int i = 0; i < gsp->numMaterials; ++i)
            if (gsp->texList[i] != nullptr && gsp->texList[i]->name == kFallbackTextureName)
                delete gsp->texList[i];
        bFree(gsp->texList);
    }
    if (gsp->tex0List != nullptr)
        bFree(gsp->tex0List);
    if (gsp->nameList != nullptr)
        bFree(gsp->nameList);
    if (gsp->dataf != nullptr)
        bFree(gsp->dataf);
    EmptyStripGeom(gsp);
}
