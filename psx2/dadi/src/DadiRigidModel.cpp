/*
 * Loads rigid models from blocks of data into chains of geomSOLID objects, binds textures to their
 * clusters and frees them again. Each block is a header, then its objects with their clusters,
 * then a table of texture names, read in that order through a bounds-checked reader. Vertex data
 * is copied into arrays the object owns, so the source buffer may go once loading returns.
 * Textures are bound afterwards by the stored names, either from an inventory, which must be named
 * first, or from the stadium's lists. A damaged block frees everything built so far and yields
 * null.
 */
#include "psx2/dadi/inc/DadiRigidModel.h"

#include <cmath>
#include <cstring>

#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/stadium/Stadium.h"
#include "psx2/src/texture/tTextureManager.h"

// Borrowed, not owned; the environment pass draws nothing while it is null.
DadiTexture* envmapTex = nullptr;

namespace {

// The models' memory flags: 32-byte aligned, from the low end of the pool.
constexpr int kSolidMemoryFlags = 24;
// Texture coordinates that stay this close to [0, 1] are clamped.
constexpr float kClampLow = -0.03f;
constexpr float kClampHigh = 1.03f;
// Objects wider than this are never culled by their bounding sphere.
constexpr float kWideExtent = 50.0f;
// The fourth word of an ambient model's colour slot: 1.0 with 128 (alpha) in
// the low bits.
constexpr uint32_t kAmbientColourW = 0x3F800080u;
// Replaces the low byte of a vertex's fourth texture word; the GS reads 128 as an alpha of 1.0.
constexpr uint8_t kVertexAlpha = 128;

// A reader that never reads past its range; every read that would fails.
class Reader {
public:
    Reader(const uint8_t* data, uint64_t size) : base(data), size(size) {}

    template <typename T> bool Read(T* out)
    {
        // The position never passes size, so this subtraction cannot wrap. On failure neither *out
        // nor the position changes.
        if (sizeof(T) > size - at)
            return false;
        std::memcpy(out, base + at, sizeof(T));
        at += sizeof(T);
        return true;
    }
    // The next count records of `bytes` each, or null when they do not fit.
    const uint8_t* Take(uint64_t count, uint64_t bytes)
    {
        // Dividing avoids an overflow in count * bytes: with 100 bytes left and 16-byte records, 6
        // fit and 7 are refused.
        if (bytes && count > (size - at) / bytes)
            return nullptr;
        const uint8_t* p = base + at;
        at += count * bytes;
        return p;
    }
    uint64_t Left() const { return size - at; }

private:
    const uint8_t* base;
    uint64_t size;
    uint64_t at = 0;
};

void* SolidAlloc(uint64_t bytes, int flags)
{
    if (bytes == 0)
        bytes = 16;
    void* p = bMalloc(static_cast<int>(bytes), "threeD", 0, flags);
    // Loading relies on these zeros: after a failure, pointers not reached yet read as null and
    // counts as 0.
    std::memset(p, 0, bytes);
    return p;
}

// Also runs on objects whose reading stopped midway, so each pointer is tested before it is freed.
// The textures in arTEX are left alone, since LoadSOLIDTexturesall shares them between objects.
void FreeObject(geomSOLID* obj)
{
    for (int c = 0; c < obj->numClusters; ++c) {
        if (obj->xyzwP && obj->xyzwP[c])
            bFree(obj->xyzwP[c]);
        if (obj->stqrgbaP && obj->stqrgbaP[c])
            bFree(obj->stqrgbaP[c]);
        if (obj->normalP && obj->normalP[c])
            bFree(obj->normalP[c]);
    }
    void* arrays[] = {obj->materialIndex, obj->numVerts, obj->arTEX, obj->psxTEX, obj->clamp,
                      obj->xyzwP,         obj->stqrgbaP, obj->normalP, obj->nameList};
    for (void* a : arrays)
        if (a)
            bFree(a);
    bFree(obj);
}

// Keeps at most room - 1 characters and zeroes the rest, so the result is terminated even if the
// source fills its field. With room for 8 and 8 letters given, 7 are kept.
void CopyName(char* to, size_t room, const char* from, size_t fromBytes)
{
    size_t n = 0;
    while (n + 1 < room && n < fromBytes && from[n])
        ++n;
    std::memcpy(to, from, n);
    std::memset(to + n, 0, room - n);
}

// Needs the box to start inverted, as ReadObject sets it, so that the first vertex moves both
// corners.
void Widen(geomSOLID* obj, const SLDVector& p)
{
    obj->vMin.x = std::fmin(obj->vMin.x, p.x);
    obj->vMin.y = std::fmin(obj->vMin.y, p.y);
    obj->vMin.z = std::fmin(obj->vMin.z, p.z);
    obj->vMax.x = std::fmax(obj->vMax.x, p.x);
    obj->vMax.y = std::fmax(obj->vMax.y, p.y);
    obj->vMax.z = std::fmax(obj->vMax.z, p.z);
}

// Reads one cluster's vertex arrays; false when they run past the block.
bool ReadCluster(Reader& in, geomSOLID* obj, int c, int flags, eSLD_LIGHT_MODE mode)
{
    SLDClusterHeader header;
    if (!in.Read(&header))
        return false;
    const uint64_t verts = header.numVerts;
    // All three arrays are claimed before anything is allocated. The normals are stepped over for
    // ambient models too, or the reader would stand in the wrong place for the next cluster.
    const uint8_t* positions = in.Take(verts, 16);
    const uint8_t* stq = positions ? in.Take(verts, 16) : nullptr;
    const uint8_t* normals = stq ? in.Take(verts, 16) : nullptr;
    // 0x7FFFFFF vertices of 16 bytes make 0x7FFFFFF0 bytes, which still fits the int passed to
    // bMalloc.
    if (!normals || verts > 0x7FFFFFF)
        return false;

    obj->materialIndex[c] = header.materialIndex;
    obj->numVerts[c] = static_cast<int32_t>(verts);
    SLDVector* xyzw = static_cast<SLDVector*>(SolidAlloc(verts * 16, flags));
    SLDVector* tex = static_cast<SLDVector*>(SolidAlloc(verts * 16, flags));
    SLDVector* norm = static_cast<SLDVector*>(SolidAlloc(verts * 16, flags));
    obj->xyzwP[c] = xyzw;
    obj->stqrgbaP[c] = tex;
    obj->normalP[c] = norm;

    std::memcpy(xyzw, positions, verts * 16);
    for (uint64_t v = 0; v < verts; ++v) {
        // The first two vertices of a strip never end a triangle, whatever
        // else their flags carry.
        if (v < 2)
            xyzw[v].w &= SLD_NO_DRAW;
        Widen(obj, xyzw[v]);
    }

    std::memcpy(tex, stq, verts * 16);
    for (uint64_t v = 0; v < verts; ++v) {
        tex[v].w = (tex[v].w & ~0xFFu) | kVertexAlpha;
        const bool inside = tex[v].x >= kClampLow && tex[v].x <= kClampHigh && tex[v].y >= kClampLow &&
                            tex[v].y <= kClampHigh;
        obj->clamp[c] = inside ? 1 : 0;
    }

    // In ambient mode the normal slot carries a colour instead: the low byte of the bits of s, t
    // and q, each turned into a float from 0 to 255. A coordinate stored as 0x3F800040 gives 64.0.
    if (mode == LM_AMBIENT) {
        for (uint64_t v = 0; v < verts; ++v) {
            uint32_t s, t, q;
            std::memcpy(&s, &tex[v].x, 4);
            std::memcpy(&t, &tex[v].y, 4);
            std::memcpy(&q, &tex[v].z, 4);
            norm[v].x = static_cast<float>(s & 0xFF);
            norm[v].y = static_cast<float>(t & 0xFF);
            norm[v].z = static_cast<float>(q & 0xFF);
            norm[v].w = kAmbientColourW;
        }
    } else {
        std::memcpy(norm, normals, verts * 16);
    }
    return true;
}

// Reads one object; false when it runs past the block.
bool ReadObject(Reader& in, geomSOLID* obj, int flags, eSLD_LIGHT_MODE mode)
{
    // An object without vertices keeps this inverted box, and its radius then comes out as 10000.
    obj->vMin = bVector3(10000.0f, 10000.0f, 10000.0f);
    obj->vMax = bVector3(-10000.0f, -10000.0f, -10000.0f);
    SLDObjectHeader header;
    if (!in.Read(&header))
        return false;
    CopyName(obj->meshName, sizeof obj->meshName, header.name, sizeof header.name);
    // Every cluster takes at least its header: a count beyond that is damage.
    if (header.numClusters > in.Left() / sizeof(SLDClusterHeader))
        return false;
    const int clusters = static_cast<int>(header.numClusters);
    // Set before the clusters are read, so that after a failure halfway FreeObject visits them all
    // and releases the buffers already made.
    obj->numClusters = clusters;
    obj->materialIndex = static_cast<int32_t*>(SolidAlloc(clusters * 4ull, flags));
    obj->numVerts = static_cast<int32_t*>(SolidAlloc(clusters * 4ull, flags));
    obj->arTEX = static_cast<DadiTexture**>(SolidAlloc(clusters * sizeof(DadiTexture*), flags));
    obj->psxTEX = static_cast<uint64_t*>(SolidAlloc(clusters * 8ull, flags));
    obj->clamp = static_cast<uint8_t*>(SolidAlloc(clusters, flags));
    obj->xyzwP = static_cast<SLDVector**>(SolidAlloc(clusters * sizeof(SLDVector*), flags));
    obj->stqrgbaP = static_cast<SLDVector**>(SolidAlloc(clusters * sizeof(SLDVector*), flags));
    obj->normalP = static_cast<SLDVector**>(SolidAlloc(clusters * sizeof(SLDVector*), flags));
    obj->nameList = static_cast<char(*)[SLD_NAME_BYTES]>(SolidAlloc(clusters * uint64_t(SLD_NAME_BYTES), flags));
    for (int c = 0; c < clusters; ++c)
        if (!ReadCluster(in, obj, c, flags, mode))
            return false;

    const float box[6] = {obj->vMin.x, obj->vMin.y, obj->vMin.z, obj->vMax.x, obj->vMax.y, obj->vMax.z};
    // The largest absolute coordinate of the box: from (-1, -2, -3) to (4, 2, 1) it is 4.
    obj->radius = 0.0f;
    for (float b : box)
        obj->radius = std::fmax(obj->radius, std::fabs(b));
    // For that same box the centre is (1.5, 0, -1) and the corner lies (2.5, 2, 2) away, so
    // fAltRadius is the square root of 14.25, about 3.77.
    obj->vAltCenter = bVector3((obj->vMin.x + obj->vMax.x) / 2.0f, (obj->vMin.y + obj->vMax.y) / 2.0f,
                               (obj->vMin.z + obj->vMax.z) / 2.0f);
    const float dx = obj->vMax.x - obj->vAltCenter.x, dy = obj->vMax.y - obj->vAltCenter.y,
                dz = obj->vMax.z - obj->vAltCenter.z;
    obj->fAltRadius = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (obj->vMax.x - obj->vMin.x > kWideExtent)
        obj->uFlags |= geomSOLID::WIDE;
    obj->uFlags |= geomSOLID::LOADED;
    if (mode == LM_AMBIENT)
        obj->uFlags |= geomSOLID::AMBIENT;
    return true;
}

geomSOLID* Refuse(geomSOLID* chain, const char* fileName, const char* what)
{
    removeSOLID(chain);
    bReportDataError(fileName, what);
    return nullptr;
}

bool StartsWithMagic(const void* p, uint64_t size)
{
    uint32_t magic;
    if (!p || size < 4)
        return false;
    std::memcpy(&magic, p, 4);
    return magic == SLD_MAGIC;
}

} // namespace

namespace {

// One block: its objects in file order, or null. *damaged tells a block that
// was refused (and reported) from one that holds no objects.
geomSOLID* ReadBlock(void* block, int size, int flags, eSLD_LIGHT_MODE mode, const char* fileName, bool* damaged)
{
    *damaged = false;
    // A negative size would become a huge unsigned one in the cast below.
    if (size < 0)
        size = 0;
    Reader in(static_cast<const uint8_t*>(block), static_cast<uint64_t>(size));
    SLDBlockHeader header;
    if (!in.Read(&header) || header.magic != SLD_MAGIC)
        return nullptr;
    *damaged = true;
    // Every object takes at least its header.
    if (header.numObjects > in.Left() / sizeof(SLDObjectHeader))
        return Refuse(nullptr, fileName, "a model block's object count runs past the block");

    geomSOLID* first = nullptr;
    // Points at the field that receives the next object, which keeps file order. The whole chain
    // is linked before any object is read, so a failure can hand all of it to Refuse.
    geomSOLID** link = &first;
    for (uint32_t i = 0; i < header.numObjects; ++i) {
        geomSOLID* obj = static_cast<geomSOLID*>(SolidAlloc(sizeof(geomSOLID), flags));
        *link = obj;
        link = &obj->next;
    }
    for (geomSOLID* obj = first; obj; obj = obj->next)
        if (!ReadObject(in, obj, flags, mode))
            return Refuse(first, fileName, "a model's cluster or vertex counts run past the block");

    uint32_t names = 0;
    // A count of zero still gives a non-null pointer, so a block without texture names is
    // accepted.
    const uint8_t* nameTable = in.Read(&names) ? in.Take(names, SLD_NAME_BYTES) : nullptr;
    if (!nameTable)
        return Refuse(first, fileName, "a model block's texture names run past the block");
    for (geomSOLID* obj = first; obj; obj = obj->next) {
        int filled = 0;
        for (uint32_t t = 0; t < names; ++t)
            for (int c = 0; c < obj->numClusters; ++c)
                if (obj->materialIndex[c] == static_cast<int32_t>(t))
                    CopyName(obj->nameList[filled++], SLD_NAME_BYTES,
                             reinterpret_cast<const char*>(nameTable) + t * uint64_t(SLD_NAME_BYTES),
                             SLD_NAME_BYTES);
    }
    *damaged = false;
    return first;
}

} // namespace

// Null can mean a refused block, a wrong magic or no objects; the flag that tells them apart is
// dropped here.
geomSOLID* loadSOLIDFromBuffer(void* block, int size, int flags, eSLD_LIGHT_MODE mode, const char* fileName)
{
    bool damaged;
    return ReadBlock(block, size, flags, mode, fileName, &damaged);
}

// Steps from block to block by blockSize and stops where the magic is missing. In 1000 bytes with
// blocks of 600 and 300, the last 100 are ignored unless they begin with the magic.
geomSOLID* loadSOLIDSFromBuffer(void* buffer, int size, eSLD_LIGHT_MODE mode, const char* fileName)
{
    const uint8_t* data = static_cast<const uint8_t*>(buffer);
    uint64_t left = size > 0 ? static_cast<uint64_t>(size) : 0;
    if (!StartsWithMagic(data, left))
        return nullptr;
    geomSOLID* first = nullptr;
    geomSOLID* tail = nullptr;
    while (StartsWithMagic(data, left)) {
        SLDBlockHeader header;
        if (left < sizeof header)
            return Refuse(first, fileName, "a model block's header is cut short");
        std::memcpy(&header, data, sizeof header);
        // blockSize includes the header, so this check also makes each pass move forward. The
        // upper bound keeps the cast to int below exact.
        if (header.blockSize < sizeof header || header.blockSize > left)
            return Refuse(first, fileName, "a model block's size runs past the file");
        bool damaged;
        geomSOLID* chain = ReadBlock(const_cast<uint8_t*>(data), static_cast<int>(header.blockSize),
                                     kSolidMemoryFlags, mode, fileName, &damaged);
        if (damaged) {
            // Already reported by the block's reader; a damaged block refuses
            // the whole file, even one that holds no objects.
            removeSOLID(first);
            return nullptr;
        }
        if (chain) {
            if (tail)
                tail->next = chain;
            else
                first = chain;
            // A block can bring several objects, so tail has to walk to the last one before the
            // next block is joined on.
            for (tail = chain; tail->next; tail = tail->next) {
            }
        }
        data += header.blockSize;
        left -= header.blockSize;
    }
    return first;
}

geomSOLID* loadSOLID(const char* name, int, eSLD_LIGHT_MODE mode)
{
    int size = 0;
    void* file = bGetFile(name, &size, 16);
    geomSOLID* model = nullptr;
    if (!StartsWithMagic(file, static_cast<uint64_t>(size > 0 ? size : 0)))
        bReportDataError(name, size > 0 ? "not a model file" : "the model file is missing or empty");
    else
        model = loadSOLIDSFromBuffer(file, size, mode, name);
    // The model holds its own copies, so the file goes whether or not loading succeeded.
    if (file)
        bFree(file);
    return model;
}

// Call it before LoadSOLIDTextures, which finds its inventory by this name. The name must not be
// null, and a long one is cut to the field.
void setSOLIDinvName(geomSOLID* obj, const char* inventory)
{
    if (obj)
        CopyName(obj->invName, sizeof obj->invName, inventory, sizeof obj->invName);
}

void setSOLIDinvNameall(geomSOLID* obj, const char* inventory)
{
    for (; obj; obj = obj->next)
        setSOLIDinvName(obj, inventory);
}

void LoadSOLIDTextures(geomSOLID* obj, int vramOnly)
{
    if (!obj)
        return;
    // When the inventory or a texture name is not found, the cluster keeps the texture fields it
    // had.
    Inventory* group = theInventory.FindInventory(obj->invName);
    for (int c = 0; c < obj->numClusters; ++c) {
        DadiTexture* texture = group ? group->FindTexture(obj->nameList[c]) : nullptr;
        if (!texture)
            continue;
        tTextureManager::SetPaletteAlphaFind(texture, 0, 0xFF00FF, 0xDEAD);
        if (!vramOnly) {
            obj->arTEX[c] = texture;
            continue;
        }
        // The copy stays alive: the texture manager's allocation list points
        // at it for as long as its video memory is held, which is for good.
        DadiTexture* copy = pTextureManager ? pTextureManager->CloneVramOnlyTexture(texture, false) : nullptr;
        if (copy)
            obj->psxTEX[c] = copy->TEX0;
        obj->arTEX[c] = nullptr;
    }
}

// Looks names up for the first object alone; the others take its results by cluster index, so
// their clusters must be in the same order. With 3 clusters in the first and 5 in another,
// clusters 3 and 4 are left as they were.
void LoadSOLIDTexturesall(geomSOLID* obj, int vramOnly)
{
    if (!obj)
        return;
    LoadSOLIDTextures(obj, vramOnly);
    for (geomSOLID* other = obj->next; other; other = other->next) {
        for (int c = 0; c < other->numClusters && c < obj->numClusters; ++c) {
            other->arTEX[c] = obj->arTEX[c];
            other->psxTEX[c] = obj->psxTEX[c];
        }
    }
}

namespace {

// Two names in fixed fields, either of which may fill its field with no
// terminator, compared ignoring case.
bool SameFieldName(const char* a, int aWidth, const char* b, int bWidth)
{
    // Positions past a field's own width count as terminators. Four letters filling a 4-byte field
    // therefore match the same four letters and a zero in an 8-byte field.
    const int width = aWidth > bWidth ? aWidth : bWidth;
    for (int i = 0; i < width; ++i) {
        const char ca = i < aWidth ? a[i] : '\0';
        const char cb = i < bWidth ? b[i] : '\0';
        if (bToLower(ca) != bToLower(cb))
            return false;
        if (ca == '\0')
            return true;
    }
    return true;
}

} // namespace

void getSOLIDtextures2(geomSOLID* obj)
{
    if (!obj)
        return;
    const geoStripStruct& arena = StadiumGEOMETRY;
    for (int c = 0; c < obj->numClusters; ++c) {
        const char* name = obj->nameList[c];
        // The first matching material wins. A cluster whose name is in neither list keeps its old
        // TEX0 word.
        if (arena.nameList && arena.tex0List)
            for (int m = 0; m < arena.numMaterials; ++m)
                if (SameFieldName(name, SLD_NAME_BYTES, arena.nameList[m], STRIP_NAME_BYTES)) {
                    obj->psxTEX[c] = arena.tex0List[m];
                    break;
                }
        // The arena's other textures win over its geometry's.
        for (int k = 0; k < numOthers; ++k)
            if (SameFieldName(name, SLD_NAME_BYTES, Othernames[k], static_cast<int>(sizeof Othernames[k]))) {
                obj->psxTEX[c] = OthersPTEX[k];
                break;
            }
    }
}

void getSOLIDtextures(geomSOLID* obj)
{
    for (; obj; obj = obj->next)
        getSOLIDtextures2(obj);
}

geomSOLID* GetSOLIDObject(geomSOLID* first, const char* name)
{
    for (geomSOLID* obj = first; obj; obj = obj->next)
        if (bStrICmp(obj->meshName, name) == 0)
            return obj;
    return nullptr;
}

int GetNumSOLID(geomSOLID* first)
{
    int n = 0;
    for (; first; first = first->next)
        ++n;
    return n;
}

// Frees from this object to the end of the chain, reading next before the memory holding it goes.
// Pass the head, or an earlier object will still point at freed memory.
void removeSOLID(geomSOLID* first)
{
    while (first) {
        geomSOLID* next = first->next;
        FreeObject(first);
        first = next;
    }
}

void SetEnvMap(DadiTexture* texture) { envmapTex = texture; }

void FreeEnvMap()
{
    // Releases the texture's space through the manager; envmapTex itself stays set.
    if (envmapTex && pTextureManager)
        pTextureManager->FreeSpace(envmapTex);
}
