// The walk over a chunk tree and the standard chunk loaders.
//
// On the console the loaders turned offsets inside the loaded image into
// pointers in place. Here every loader reads the payload through the chunk's
// checked accessors and builds native objects: counts, offsets and sizes are
// checked against the chunk (and the file) before anything is used, and what
// an object points at is either the image itself (kept with its group) or a
// copy the group owns (MasterInventory::KeepData). A chunk that does not hold
// what its loader needs is reported as damage and consumed, so that nothing
// half-built is left behind.
#include "Global/src/inventory/ChunkLoaders.h"

#include <cmath>
#include <cstring>

#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bBytes.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/DadiXBoxMorphTarget.h"
#include "psx2/dadi/inc/PolySkel.h"

namespace {

// Containers nested deeper than this are not walked: no asset needs more
// than a handful of levels, and a damaged file must not exhaust the stack.
constexpr int MAX_CHUNK_DEPTH = 64;

// The stride of a node as the file stores it. The native cTreeNodeES is another type, filled field
// by field from this record, so offsets into the node chunk use this size and the allocation uses
// the native one.
constexpr uint64_t TREE_NODE_SIZE = sizeof(cTreeNodeESRecord);
constexpr uint64_t CAMERA_KEY_SIZE = sizeof(CameraKey);
// A stored 1500 becomes 1.5.
constexpr float MILLIMETRES_TO_METRES = 0.001f;

// Reports damage in the chunk being loaded; the chunk counts as consumed.
bool Refuse(const bChunk* chunk, const char* what)
{
    // Room for the longest message built here: the prefix "chunk 0x%08x: " takes 18 characters,
    // and the longer formatted reason, from the skinned mesh loader, is at most 119 characters.
    char message[160];
    bSNPrintf(message, sizeof message, "chunk 0x%08x: %s", chunk->GetID(), what);
    bReportDataError(chunk->GetFileName(), message);
    // True is what a loader returns for a consumed chunk, so "return Refuse(...)" both reports the
    // damage and keeps the walk from entering the chunk's children. Callers that drop the result
    // report and carry on with what they have.
    return true;
}

// True when the sub-chunk is there and whole; damage is reported.
bool Present(const bChunk& chunk)
{
    // Running out of chunks is not reported here, because some sub-chunks are optional. A caller
    // that cannot do without one reports that itself.
    if (chunk.AtEnd())
        return false;
    // The message names the damage in the sub-chunk. When the caller then refuses its own chunk, a
    // second message follows for the parent.
    if (!chunk.IsValid()) {
        bReportDataError(chunk.GetFileName(), chunk.Damage());
        return false;
    }
    return true;
}

// Present, and of the given id.
bool PresentAs(const bChunk& chunk, uint32_t id)
{
    // The id is looked at once the chunk is known to be whole. Another id gives false without a
    // report, which lets callers probe for an optional part and go on with the same chunk if it is
    // something else.
    return Present(chunk) && chunk.GetID() == id;
}

// Keeps the string with its terminator, hence the extra byte. Callers that shorten or lower-case a
// name do so before calling this, so that the kept string is the final one.
char* KeepString(MasterInventory& master, const char* s)
{
    return static_cast<char*>(master.KeepData(s, std::strlen(s) + 1, 1));
}

// Takes the 12 bytes at p as x, y and z. There is no bounds check here: the caller must have
// established that they lie inside the chunk.
bVector3 ReadVector(const uint8_t* p)
{
    return bVector3(bLoadFloat(p), bLoadFloat(p + 4), bLoadFloat(p + 8));
}

} // namespace

// Registers each loader for exactly one id, with the start and end of the range the same. Table
// order is the order of offering, since AddLoadCallback appends and OfferChunk starts at the head;
// a callback registered before this call therefore gets the chunk first. A second call would
// append the whole table again.
void MasterInventory::InstallStandardLoadHandlers()
{
    static const struct {
        uint32_t id;
        LoadCallbackFunction loader;
    } standard[] = {
        {BCHUNK_RES_TABLE, BCHUNK_RES_TABLE_Loader},
        {BCHUNK_MATERIAL, BCHUNK_MATERIAL_Loader},
        {BCHUNK_TEXTURE, BCHUNK_TEXTURE_Loader},
        {HCHUNK_BGEOM, HCHUNK_BGEOM_Loader},
        {HCHUNK_BGEOM_DATA, HCHUNK_BGEOM_DATA_Loader},
        {HCHUNK_BGEOM_VLIST, HCHUNK_BGEOM_VLIST_Loader},
        {HCHUNK_BGEOM_LLIST, HCHUNK_BGEOM_LLIST_Loader},
        // Registered twice; the first registration consumes the id, so the
        // second is never offered a chunk.
        {HCHUNK_BGEOM_LLIST, HCHUNK_BGEOM_LLIST_Loader},
        {HCHUNK_BGEOM_EXTENTS, HCHUNK_BGEOM_EXTENTS_Loader},
        {HCHUNK_BLIGHT, HCHUNK_BLIGHT_Loader},
        {HCHUNK_BANIM_TREE, HCHUNK_BANIM_TREE_Loader},
        {HCHUNK_BANIM, HCHUNK_BANIM_Loader},
        {HCHUNK_BANIM_NODE, HCHUNK_BANIM_NODE_Loader},
        {HCHUNK_BANIM_ROT_LIST, HCHUNK_BANIM_ROT_LIST_Loader},
        {HCHUNK_BANIM_POS_LIST, HCHUNK_BANIM_POS_LIST_Loader},
        {HCHUNK_BANIM_ROOT_TRANS, HCHUNK_BANIM_ROOT_TRANS_Loader},
        {HCHUNK_BANIM_ROOT_ROT, HCHUNK_BANIM_ROOT_ROT_Loader},
        {HCHUNK_BANIM_NEXT_ROT_LIST, HCHUNK_BANIM_NEXT_ROT_LIST_Loader},
        {HCHUNK_BANIM_NEXT_POS_LIST, HCHUNK_BANIM_NEXT_POS_LIST_Loader},
        {HCHUNK_BANIM_STREAM_ANIM_ID, HCHUNK_BANIM_STREAM_ANIM_ID_Loader},
        {HCHUNK_DC_GEO, HCHUNK_DC_GEO_Loader},
        {HCHUNK_DC_GEO_VFIXTBL, HCHUNK_DC_GEO_VFIXTBL_Loader},
        {HCHUNK_DC_SECTORINFO, HCHUNK_DC_SECTORINFO_Loader},
        {HCHUNK_CAMERA_FLASH, HCHUNK_CAMERA_FLASH_Loader},
        {HCHUNK_PSX2_POLYSKEL, HCHUNK_PSX2_POLYSKEL_Loader},
        {HCHUNK_PGEOM_MORPH_TARGET, HCHUNK_PGEOM_MORPH_TARGET_Loader},
        {HCHUNK_NAMEDPOS, HCHUNK_NAMEDPOS_Loader},
        {BCHUNK_VORK_PS2_TEXTURE, BCHUNK_VORK_PS2_TEXTURE_Loader},
        {HCHUNK_BCAMERA, HCHUNK_BCAMERA_Loader},
        {BCHUNK_CROWD_SEAT, BCHUNK_CROWD_SEAT_Loader},
    };
    for (const auto& entry : standard)
        AddLoadCallback(entry.id, entry.id, bUserLoader, nullptr, entry.loader);
}

// Appends a callback for the ids from startID to endID, both included. The load class goes into
// the top byte of flags, so a class of value 2 is stored as 0x02000000. OfferChunk decides by the
// id range and calls the function with the inventory and the chunk; flags and data take no part in
// that.
void MasterInventory::AddLoadCallback(uint32_t startID, uint32_t endID, LoadClass loadClass, void* data,
                                      LoadCallbackFunction function)
{
    LoadCallback* callback = new LoadCallback;
    callback->startID = startID;
    callback->endID = endID;
    callback->flags = static_cast<uint32_t>(loadClass) << 24;
    callback->data = data;
    callback->pfb = function;
    loadCallbackList.AddTail(callback);
}

// Walks from first up to the end of parent's contents. The stop flag is cleared first, because a
// resource table read in an earlier walk leaves it set and the new walk would end before its first
// chunk.
void MasterInventory::ParseChunks(bChunk* first, bChunk* parent)
{
    quitParsing = 0;
    Walk(*first, parent->GetLastChunk(), 0);
}

// Offers the chunk to the matching callbacks in order of registration until one returns true. A
// loader that returns false may have done its work all the same: false means that later callbacks,
// and then the chunk's children, still get their turn. Loaders for containers such as materials,
// geometries and animations depend on this.
bool MasterInventory::OfferChunk(bChunk* chunk)
{
    const uint32_t id = chunk->GetID();
    bList& callbacks = loadCallbackList;
    for (bNode* n = callbacks.GetHead(); n != callbacks.EndOfList(); n = n->Next) {
        LoadCallback* callback = static_cast<LoadCallback*>(n);
        if (callback->startID <= id && id <= callback->endID && callback->pfb(*this, chunk))
            return true;
    }
    return false;
}

// Visits the tree depth first, a parent before its children and siblings in file order. Loaders
// count on that order: a geometry or an animation is already the last in its group when the chunks
// with its data are offered.
void MasterInventory::Walk(const bChunk& first, const uint8_t* end, int depth)
{
    // The stop flag is tested at each step and on each level, so a loader that sets it deep in the
    // tree ends the enclosing loops as well. The address test keeps a nested walk inside its
    // parent, although the file goes on after it.
    for (bChunk chunk = first; !chunk.AtEnd() && chunk.GetAddress() < end && !quitParsing;
         chunk = chunk.GetNext()) {
        // The step to the next chunk depends on this one's size, so a damaged chunk ends its
        // level. The flag is not set: the enclosing level continues after the parent, whose own
        // size was found whole.
        if (!chunk.IsValid()) {
            bReportDataError(chunk.GetFileName(), chunk.Damage());
            return;
        }
        // Consumed chunks and plain data chunks are stepped over whole; a container that nobody
        // consumed is entered.
        if (OfferChunk(&chunk) || !chunk.IsNestedChunk())
            continue;
        // The top level has depth 0, so chunks at depth 64 are still offered to the loaders, but a
        // container found there is not entered. Setting the flag gives up the whole walk and not
        // just this branch.
        if (depth >= MAX_CHUNK_DEPTH) {
            bReportDataError(chunk.GetFileName(), "chunks are nested too deeply");
            quitParsing = 1;
            return;
        }
        Walk(chunk.GetFirstChunk(), chunk.GetLastChunk(), depth + 1);
    }
}

// Fills the group's resource list from a 32-bit count and that many 16-byte records. The walk is
// told to stop before anything is checked, so a table that is refused, or read with no active
// group, ends it too.
bool BCHUNK_RES_TABLE_Loader(MasterInventory& master, bChunk* chunk)
{
    // What follows the table is the resources' data, not chunks.
    master.quitParsing = 1;
    Inventory* group = master.GetActiveInventory();
    if (!group)
        return true;
    uint32_t count;
    // The product is formed in 64 bits. In 32 bits a count of 0x10000000 times 16 would wrap to 0
    // and pass; here it is 4294967296 and the chunk is found too short.
    if (!chunk->Read(0, &count) || !chunk->Holds(4, 16ull * count))
        return Refuse(chunk, "the resource table's count runs past the chunk");
    if (count == 0)
        return true;
    // One block holds all the items, and the list is threaded through its elements. An item can be
    // unlinked, but it is not an allocation of its own and must not be deleted singly.
    tResItem* items = static_cast<tResItem*>(master.AllocForGroup(count * sizeof(tResItem)));
    if (!items)
        return Refuse(chunk, "no memory for the resource table");

    // Data offsets count from 16 bytes past the header and may reach to the
    // end of the file.
    uint8_t* base = chunk->GetAddress() + 16;
    // By now the chunk is known to hold the count and at least one 16-byte record, so base lies
    // inside the image and this difference cannot be negative before the cast.
    const uint64_t room = static_cast<uint64_t>(chunk->GetImageEnd() - base);
    for (uint32_t i = 0; i < count; ++i) {
        tResItemRecord stored;
        chunk->Read(4 + 16ull * i, &stored);
        // The start is compared first so that the subtraction cannot wrap. With room 1000, a start
        // of 900 and a size of 200 are refused because 200 exceeds the 100 bytes left; a start of
        // 1100 is refused before room - stored.data is formed.
        if (stored.size < 0 || stored.data > room || static_cast<uint64_t>(stored.size) > room - stored.data) {
            // One bad record costs only itself: its slot in the block stays out of the list and
            // the remaining resources are still added.
            Refuse(chunk, "a resource lies outside the file");
            continue;
        }
        tResItem& item = items[i];
        item.hash = stored.hash;
        item.type = static_cast<eRES_TYPE>(stored.type);
        item.data = master.KeepData(base + stored.data, stored.size, 4);
        item.size = stored.size;
        group->feResTable.AddTail(&item);
    }
    return true;
}

// Makes a material from an id chunk and an optional name chunk, which must be the first two
// children in that order. Without the id chunk the material is consumed, so its children are not
// walked and no texture map inside it can end up on the material before it.
bool BCHUNK_MATERIAL_Loader(MasterInventory& master, bChunk* chunk)
{
    Inventory* group = master.GetActiveInventory();
    if (!group)
        return true;
    bChunk idChunk = chunk->GetFirstChunk();
    uint32_t id;
    if (!PresentAs(idChunk, BCHUNK_MATERIAL_ID))
        return true;
    if (!idChunk.Read(0, &id))
        return Refuse(chunk, "the material id is cut short");

    HockeyMat* material = new HockeyMat(id);
    bChunk nameChunk = idChunk.GetNext();
    // A missing name is accepted in silence and an unterminated one is reported; in both cases the
    // material is kept.
    if (PresentAs(nameChunk, BCHUNK_MATERIAL_NAME)) {
        if (const char* name = nameChunk.GetString(0))
            material->SetName(name);
        else
            Refuse(chunk, "the material name is not terminated");
    }
    // The material has to be the group's last before the walk goes on, since the texture loader
    // attaches its maps to LastMaterial. Returning false is what lets the walk reach the chunks
    // inside.
    group->materials.AddTail(material);
    return false;
}

// Reads a chain of sibling chunks in fixed order: type, amount, value, colour, id and an optional
// name. Each chunk must have the expected id, and the first that does not ends the reading, so
// nothing is looked up beyond a gap.
bool BCHUNK_TEXTURE_Loader(MasterInventory& master, bChunk* chunk)
{
    Inventory* group = master.GetActiveInventory();
    if (!group)
        return true;
    bChunk link = chunk->GetFirstChunk();
    uint32_t type;
    if (!PresentAs(link, BCHUNK_TEXTURE_TYPE) || !link.Read(0, &type))
        return true;
    HockeyMat* material = group->LastMaterial();
    if (!material)
        return Refuse(chunk, "a texture map outside a material");
    // The map joins the material before the rest of the chain is read. When a later part is
    // missing, the map therefore stays with the values read so far.
    HockeyTexture* texture = material->AddTextureMap(static_cast<int>(type));

    link = link.GetNext();
    if (!PresentAs(link, BCHUNK_TEXTURE_AMOUNT) || !link.Read(0, &texture->amount))
        return true;
    link = link.GetNext();
    if (!PresentAs(link, BCHUNK_TEXTURE_VALUE) || !link.Read(0, &texture->value))
        return true;
    link = link.GetNext();
    if (!PresentAs(link, BCHUNK_TEXTURE_COLOUR) || !link.Read(0, &texture->colour))
        return true;
    link = link.GetNext();
    if (!PresentAs(link, BCHUNK_TEXTURE_ID) || !link.Read(0, &texture->textID))
        return true;
    // A first lookup by the stored id, which stands when no name follows. The result is fixed at
    // this moment: a texture that is loaded later is not filled in here.
    texture->pTexture = master.FindTexture(texture->textID);

    link = link.GetNext();
    if (PresentAs(link, BCHUNK_TEXTURE_NAME)) {
        // A name takes precedence over the stored id. It goes through LowerCaseNoExtension and
        // then bStringHash, the same two steps that give a texture its ID in
        // BCHUNK_VORK_PS2_TEXTURE_Loader. The two places must change together, or maps stop
        // finding their textures.
        if (const char* name = link.GetString(0)) {
            texture->SetName(name);
            LowerCaseNoExtension(texture->textureName);
            texture->textID = bStringHash(texture->textureName);
            texture->pTexture = master.FindTexture(texture->textID);
        } else {
            Refuse(chunk, "the texture name is not terminated");
        }
    }
    return false;
}

namespace {

// The geometry that a geometry sub-chunk belongs to: the active group's last.
DadiGeometry* GeometryFor(MasterInventory& master, bChunk* chunk)
{
    // Null has two causes: no active group, which is silent, and a group without a geometry, which
    // is reported here. Callers need no message of their own and simply consume the chunk.
    Inventory* group = master.GetActiveInventory();
    DadiGeometry* geometry = group ? group->LastGeometry() : nullptr;
    if (group && !geometry)
        Refuse(chunk, "geometry data outside a geometry");
    return geometry;
}

} // namespace

// Adds an empty geometry for the sub-chunk loaders to fill in. It goes to the tail, where
// GeometryFor looks, and false sends the walk into the children.
bool HCHUNK_BGEOM_Loader(MasterInventory& master, bChunk*)
{
    Inventory* group = master.GetActiveInventory();
    if (!group)
        return true;
    group->geometries.AddTail(new DadiGeometry);
    return false;
}

// The payload is a 32-bit id followed by a terminated name. Both are read before either is stored,
// so a refused chunk leaves the geometry's id and name as they were.
bool HCHUNK_BGEOM_DATA_Loader(MasterInventory& master, bChunk* chunk)
{
    DadiGeometry* geometry = GeometryFor(master, chunk);
    if (!geometry)
        return true;
    uint32_t id;
    const char* name = chunk->GetString(4);
    if (!chunk->Read(0, &id) || !name)
        return Refuse(chunk, "the geometry's id and name are cut short");
    geometry->ID = id;
    geometry->name = KeepString(master, name);
    return true;
}

bool HCHUNK_BGEOM_VLIST_Loader(MasterInventory& master, bChunk* chunk)
{
    DadiGeometry* geometry = GeometryFor(master, chunk);
    if (!geometry)
        return true;
    // A vertex is three floats, 12 bytes. An incomplete one at the end is dropped: 40 bytes give 3
    // vertices.
    const uint32_t count = static_cast<uint32_t>(chunk->GetSize()) / 12;
    // A blend list read before this vertex list must still name its vertices.
    for (int i = 0; i < geometry->numBlendVertices; ++i)
        if (static_cast<uint32_t>(geometry->blendList[i].vertexIndex) >= count)
            return Refuse(chunk, "the vertex list is shorter than the blend list needs");
    bVector3* vertices = nullptr;
    if (count) {
        vertices = static_cast<bVector3*>(master.AllocForGroup(count * sizeof(bVector3)));
        if (!vertices)
            return Refuse(chunk, "no memory for the vertex list");
        // The block is raw memory, so each vector is constructed in place.
        for (uint32_t i = 0; i < count; ++i)
            new (&vertices[i]) bVector3(ReadVector(chunk->GetData() + 12ull * i));
    }
    // List and count change together, after the last point of failure. An empty chunk leaves a
    // null list with a count of 0.
    geometry->vertList = vertices;
    geometry->numVerts = static_cast<int>(count);
    return true;
}

// Reads a 32-bit count and that many 8-byte blend entries. The blend list and the vertex list may
// come in either order, and whichever loader runs second checks the indices against the other
// list.
bool HCHUNK_BGEOM_LLIST_Loader(MasterInventory& master, bChunk* chunk)
{
    DadiGeometry* geometry = GeometryFor(master, chunk);
    if (!geometry)
        return true;
    uint32_t count;
    if (!chunk->Read(0, &count) || !chunk->Holds(4, 8ull * count))
        return Refuse(chunk, "the blend list's count runs past the chunk");
    for (uint32_t i = 0; i < count; ++i) {
        BlendedVertex vertex;
        chunk->Read(4 + 8ull * i, &vertex);
        // A negative index is refused at once. The upper limit can be tested here only when a
        // vertex list is already present; otherwise HCHUNK_BGEOM_VLIST_Loader tests it on arrival.
        // With 100 vertices the highest index accepted is 99.
        if (vertex.vertexIndex < 0 || (geometry->vertList && vertex.vertexIndex >= geometry->numVerts))
            return Refuse(chunk, "a blended vertex is not in the vertex list");
    }
    geometry->blendList = static_cast<BlendedVertex*>(master.KeepData(chunk->GetData() + 4, 8ull * count, 4));
    // The count follows the pointer, so the loop in the vertex list loader cannot run over a null
    // list.
    geometry->numBlendVertices = geometry->blendList ? static_cast<int>(count) : 0;
    return true;
}

bool HCHUNK_BGEOM_EXTENTS_Loader(MasterInventory& master, bChunk* chunk)
{
    DadiGeometry* geometry = GeometryFor(master, chunk);
    if (!geometry)
        return true;
    if (!chunk->Holds(0, DADI_GEOMETRY_EXTENTS_SIZE))
        return Refuse(chunk, "the extents are cut short");
    // Each vector fills a 16-byte slot of which the first 12 bytes are read: the corners start at
    // 0 and 16, the sphere's centre at 32, and its radius is the float at 48.
    const uint8_t* p = chunk->GetData();
    geometry->box.pmin = ReadVector(p);
    geometry->box.pmax = ReadVector(p + 16);
    geometry->sphere.centre = ReadVector(p + 32);
    geometry->sphere.radius = bLoadFloat(p + 48);
    // The pointers refer to members of this same geometry. A bytewise copy of the object would
    // still point at the original's box and sphere.
    geometry->boundingBox = &geometry->box;
    geometry->boundingSphere = &geometry->sphere;
    return true;
}

// Keeps the whole payload as one block, including the leading strip count. pGeo points at its
// start and pStripFrst 4 bytes in, behind the count. The block must stay in one piece, because the
// fix-ups that may follow are offsets bounded by its full size.
bool HCHUNK_DC_GEO_Loader(MasterInventory& master, bChunk* chunk)
{
    DadiGeometry* geometry = GeometryFor(master, chunk);
    if (!geometry)
        return true;
    uint32_t strips;
    if (!chunk->Read(0, &strips) || !chunk->Holds(4, sizeof(DCStrip) * uint64_t(strips)))
        return Refuse(chunk, "the strip count runs past the chunk");
    uint8_t* data = static_cast<uint8_t*>(master.KeepData(chunk->GetData(), chunk->GetSize(), 4));
    if (!data)
        return Refuse(chunk, "no memory for the strip data");
    geometry->pGeo = reinterpret_cast<DCGeo*>(data);
    geometry->geoSize = static_cast<uint32_t>(chunk->GetSize());
    geometry->NumStrips = strips;
    geometry->pStripFrst = reinterpret_cast<DCStrip*>(data + 4);
    // Fix-ups were checked against the strip data they came with.
    geometry->fixupList = nullptr;
    geometry->numFixupVerts = 0;
    return true;
}

// Takes 8-byte fix-ups for the strip data already loaded. The order matters: each offset is
// checked against geoSize, which HCHUNK_DC_GEO_Loader sets, and that loader also drops any earlier
// fix-ups when new strip data arrives.
bool HCHUNK_DC_GEO_VFIXTBL_Loader(MasterInventory& master, bChunk* chunk)
{
    DadiGeometry* geometry = GeometryFor(master, chunk);
    if (!geometry)
        return true;
    if (!geometry->pGeo)
        return Refuse(chunk, "vertex fix-ups before their strip data");
    const uint32_t count = static_cast<uint32_t>(chunk->GetSize()) / 8;
    // The whole table is checked before it is kept, so one bad entry refuses all of them and
    // leaves the current list in place.
    for (uint32_t i = 0; i < count; ++i) {
        ULong2 fixup;
        chunk->Read(8ull * i, &fixup);
        if (fixup.offset >= geometry->geoSize)
            return Refuse(chunk, "a vertex fix-up points past the strip data");
    }
    geometry->fixupList = static_cast<ULong2*>(master.KeepData(chunk->GetData(), 8ull * count, 4));
    geometry->numFixupVerts = geometry->fixupList ? static_cast<int>(count) : 0;
    return true;
}

// The payload is two 64-bit counts, then vertices of 32 bytes and faces of 72. Two vertices and
// one face need 16 + 64 + 72 = 152 bytes.
bool HCHUNK_DC_SECTORINFO_Loader(MasterInventory& master, bChunk* chunk)
{
    Inventory* group = master.GetActiveInventory();
    if (!group)
        return true;
    int64_t vertices, faces;
    if (!chunk->Read(0, &vertices) || !chunk->Read(8, &faces))
        return Refuse(chunk, "the sector counts are cut short");
    const int64_t size = chunk->GetSize();
    // Each count is limited by division before it is multiplied. Once both quotients hold, neither
    // product exceeds the chunk's size, so the sum given to Holds cannot overflow even if the
    // stored counts are enormous.
    if (vertices < 0 || faces < 0 || vertices > size / 32 || faces > size / 72 ||
        !chunk->Holds(16, 32 * vertices + 72 * faces))
        return Refuse(chunk, "the sector counts run past the chunk");
    const uint64_t bytes = 32 * vertices + 72 * faces;
    uint8_t* data = static_cast<uint8_t*>(master.KeepData(chunk->GetData() + 16, bytes, 8));
    if (bytes && !data)
        return Refuse(chunk, "no memory for the sector data");
    // These fields belong to the master and not to the group, so a later chunk replaces them
    // whatever group it is in. They are set after the data has been kept; a refused chunk leaves
    // the earlier sectors in place.
    master.numSectorVerts = vertices;
    master.numSectorFaces = faces;
    master.sectorVerticies = vertices ? reinterpret_cast<VisableVertex*>(data) : nullptr;
    // Vertices and faces share one block, with the faces directly behind the vertices: after two
    // vertices they begin at byte 64.
    master.sectorFaces = faces ? reinterpret_cast<VisableFace*>(data + 32 * vertices) : nullptr;
    // The arrays were kept for the active group while the pointers sit on the master, so the group
    // they came from is noted beside them.
    master.SetSectorOwner(group);
    return true;
}

// Treats the payload as an array of NamedGeoPos without a stored count; bytes that do not make a
// whole record are dropped. As with the sectors, the array hangs on the master, a later chunk
// replaces it, and the group is noted as its owner.
bool HCHUNK_NAMEDPOS_Loader(MasterInventory& master, bChunk* chunk)
{
    Inventory* group = master.GetActiveInventory();
    if (!group)
        return true;
    const uint64_t count = static_cast<uint64_t>(chunk->GetSize()) / sizeof(NamedGeoPos);
    void* data = master.KeepData(chunk->GetData(), count * sizeof(NamedGeoPos), 4);
    if (count && !data)
        return Refuse(chunk, "no memory for the named positions");
    master.numNamedGeos = static_cast<int64_t>(count);
    master.namedGeoPos = static_cast<NamedGeoPos*>(data);
    master.SetNamedGeoOwner(group);
    return true;
}

bool HCHUNK_CAMERA_FLASH_Loader(MasterInventory& master, bChunk* chunk)
{
    Inventory* group = master.GetActiveInventory();
    if (!group)
        return true;
    const uint32_t count = static_cast<uint32_t>(chunk->GetSize()) / 16;
    void* data = master.KeepData(chunk->GetData(), 16ull * count, 4);
    if (count && !data)
        return Refuse(chunk, "no memory for the camera flashes");
    group->data = data;
    // This is the number of 16-byte records, not a size in bytes: a payload of 64 bytes is stored
    // as 4.
    group->dataSize = count;
    return true;
}

// Consumes the chunk without reading it, so nothing inside a light reaches another loader.
bool HCHUNK_BLIGHT_Loader(MasterInventory&, bChunk*)
{
    return true;
}

// Builds a skeleton tree from four children taken by position, their ids not being checked: the
// record, the vertex list, the nodes and the vertex index lists. Sizes are proved in a first pass
// over the nodes and the native nodes are filled in a second, so that a refusal leaves no tree in
// the group.
bool HCHUNK_BANIM_TREE_Loader(MasterInventory& master, bChunk* chunk)
{
    Inventory* group = master.GetActiveInventory();
    if (!group)
        return true;
    bChunk recordChunk = chunk->GetFirstChunk();
    DadiTreeESRecord record;
    if (!Present(recordChunk) || !recordChunk.Read(0, &record))
        return Refuse(chunk, "the tree record is missing");
    bChunk vertexChunk = recordChunk.GetNext();
    if (!Present(vertexChunk))
        return Refuse(chunk, "the tree's vertex list is missing");
    bChunk nodeChunk = vertexChunk.GetNext();
    if (!Present(nodeChunk) || !nodeChunk.Holds(0, TREE_NODE_SIZE * record.NumNodes))
        return Refuse(chunk, "the tree's nodes run past their chunk");
    bChunk indexChunk = nodeChunk.GetNext();
    if (!Present(indexChunk))
        return Refuse(chunk, "the tree's vertex index lists are missing");

    // The index lists of all nodes lie end to end in one chunk, and the nodes store just their
    // lengths. Lengths of 5, 0 and 2 add up to 28 bytes, which the index chunk must hold.
    uint64_t indexBytes = 0;
    for (uint32_t n = 0; n < record.NumNodes; ++n) {
        cTreeNodeESRecord stored;
        nodeChunk.Read(TREE_NODE_SIZE * n, &stored);
        indexBytes += 4ull * stored.NumVertIndexList;
    }
    if (!indexChunk.Holds(0, indexBytes))
        return Refuse(chunk, "the tree's vertex index lists run past their chunk");

    cTreeNodeES* nodes = nullptr;
    if (record.NumNodes) {
        nodes = static_cast<cTreeNodeES*>(master.AllocForGroup(sizeof(cTreeNodeES) * uint64_t(record.NumNodes)));
        if (!nodes)
            return Refuse(chunk, "no memory for the tree's nodes");
    }
    uint32_t* indices = static_cast<uint32_t*>(master.KeepData(indexChunk.GetData(), indexBytes, 4));
    if (indexBytes && !indices)
        return Refuse(chunk, "no memory for the tree's vertex index lists");

    // Runs through the shared index block in node order. For lengths 5, 0 and 2 the first node
    // points at entry 0, the second gets null and the third points at entry 5. This has to follow
    // the order of the summing pass, or the nodes get each other's lists.
    uint64_t nextIndex = 0;
    for (uint32_t n = 0; n < record.NumNodes; ++n) {
        cTreeNodeESRecord stored;
        nodeChunk.Read(TREE_NODE_SIZE * n, &stored);
        // The nodes were allocated as raw memory and are constructed here one by one.
        cTreeNodeES* node = new (&nodes[n]) cTreeNodeES;
        node->ID = stored.ID;
        node->FLAGS = stored.FLAGS;
        // The file stores millimetres.
        node->TRANS = bVector3(stored.TRANS[0] * MILLIMETRES_TO_METRES, stored.TRANS[1] * MILLIMETRES_TO_METRES,
                               stored.TRANS[2] * MILLIMETRES_TO_METRES);
        node->TRANSW = stored.TRANSW;
        // The file stores the real part last and the native quaternion takes it first, so element
        // 3 moves to the front.
        node->ROTQ = {stored.ROTQ_ijkr[3], stored.ROTQ_ijkr[0], stored.ROTQ_ijkr[1], stored.ROTQ_ijkr[2]};
        // The stored geometry list and callbacks are console addresses: the
        // renderer attaches its own.
        node->NodeNumGeo = stored.NodeNumGeo;
        node->NodeActiveGeo = stored.NodeActiveGeo;
        std::memcpy(&node->MatrixNodeES, stored.MatrixNodeES, sizeof node->MatrixNodeES);
        std::memcpy(&node->PreScaleNodeES, stored.PreScaleNodeES, sizeof node->PreScaleNodeES);
        node->NumVertIndexList = stored.NumVertIndexList;
        node->pVertIndexList = stored.NumVertIndexList ? indices + nextIndex : nullptr;
        nextIndex += stored.NumVertIndexList;
    }

    // Created after the last check that can refuse the chunk, so no failure path has a tree to
    // delete.
    DadiTreeES* tree = new DadiTreeES;
    tree->isAlloc = 1;
    tree->ID = record.ID;
    tree->NumNodes = record.NumNodes;
    tree->NumVertList = record.NumVertList;
    tree->NumVertListFix = record.NumVertListFix;
    tree->NumBlendVertices = record.NumBlendVertices;
    tree->pVertListTRANSF = master.KeepData(vertexChunk.GetData(), vertexChunk.GetSize(), 4);
    // A size in bytes, not a number of vertices, and 0 whenever there is no list.
    tree->VertListTRANSFSize = tree->pVertListTRANSF ? static_cast<uint32_t>(vertexChunk.GetSize()) : 0;
    tree->pNodeList = nodes;
    group->animtrees.AddTail(tree);
    return true;
}

namespace {

// A per-joint pointer table of the animation; its chunk must have room for
// one 32-bit slot per joint, as it had on the console.
template <class T>
bool JointTable(MasterInventory& master, const bChunk& chunk, uint32_t joints, T*** table)
{
    // Only the room for the stored slots is checked; their values are not used. The file has 4
    // bytes for each joint, while the native table is sized by sizeof(T*): 20 joints need 80 bytes
    // in the chunk, whatever a pointer takes here.
    if (!Present(chunk) || !chunk.Holds(0, 4ull * joints))
        return false;
    *table = nullptr;
    // No joints is a success with a null table. StoreJointKeys does not get as far as using it,
    // since a joint number is then refused as past the end.
    if (joints == 0)
        return true;
    *table = static_cast<T**>(master.AllocForGroup(sizeof(T*) * uint64_t(joints)));
    if (!*table)
        return false;
    // StoreJointKeys fills the slots later, as the key chunks turn up. Until then, or if a joint's
    // keys are missing, the slot reads as null.
    std::memset(*table, 0, sizeof(T*) * joints);
    return true;
}

bool KeyCounts(MasterInventory& master, const bChunk& chunk, uint32_t joints, uint32_t** counts)
{
    // These counts, not the size of the key chunks, later tell StoreJointKeys how many keys each
    // joint has, so there must be one for every joint.
    if (!Present(chunk) || !chunk.Holds(0, 4ull * joints))
        return false;
    *counts = static_cast<uint32_t*>(master.KeepData(chunk.GetData(), 4ull * joints, 4));
    return joints == 0 || *counts;
}

// Reads the animation's sub-chunks after the record; false when one is
// missing or does not fit (the caller reports).
bool ReadAnimationParts(MasterInventory& master, bChunk part, DadiAnimSkeletonQ* anim)
{
    // The handy lists are optional, but they come as a pair: a chunk with the known id for the
    // left, then its next sibling for the right, whose id is not checked. Both sizes are tested
    // before either list is kept.
    if (PresentAs(part, HCHUNK_BANIM_HANDY)) {
        bChunk right = part.GetNext();
        if (!part.Holds(0, sizeof(HandyInfo) * uint64_t(anim->NumHandyLeft)) || !Present(right) ||
            !right.Holds(0, sizeof(HandyInfo) * uint64_t(anim->NumHandyRight)))
            return false;
        anim->pHandyLeft = static_cast<HandyInfo*>(
            master.KeepData(part.GetData(), sizeof(HandyInfo) * uint64_t(anim->NumHandyLeft), 4));
        anim->pHandyRight = static_cast<HandyInfo*>(
            master.KeepData(right.GetData(), sizeof(HandyInfo) * uint64_t(anim->NumHandyRight), 4));
        if ((anim->NumHandyLeft && !anim->pHandyLeft) || (anim->NumHandyRight && !anim->pHandyRight))
            return false;
        part = right.GetNext();
    } else {
        // The record may announce entries although the chunks are not there. The counts are
        // cleared so that they do not promise data behind pointers that were not set.
        anim->NumHandyLeft = anim->NumHandyRight = 0;
    }

    if (PresentAs(part, HCHUNK_BANIM_CHANNEL_LIST)) {
        // The channel list holds one 32-bit slot for each channel, just like a joint table, so the
        // same helper checks it and allocates the pointers. The channels themselves are the
        // sibling chunks that follow.
        if (!JointTable(master, part, anim->NumChannels, &anim->pChannel))
            return false;
        AnimChannel* channels = nullptr;
        if (anim->NumChannels) {
            channels = static_cast<AnimChannel*>(master.AllocForGroup(sizeof(AnimChannel) * uint64_t(anim->NumChannels)));
            if (!channels)
                return false;
        }
        // Steps before reading, because part still stands on the list chunk. After the loop it
        // stands on the last channel, or still on the list when there are none, and one further
        // step leads to the name in either case.
        for (uint32_t k = 0; k < anim->NumChannels; ++k) {
            part = part.GetNext();
            uint32_t header[2];
            // The two header words are the channel's id and its number of keys; the key data
            // starts at ANIM_CHANNEL_HEADER_SIZE. The header must be read before its key count can
            // be used in the size test.
            if (!PresentAs(part, HCHUNK_BANIM_CHANNEL) || !part.Read(0, &header) ||
                !part.Holds(ANIM_CHANNEL_HEADER_SIZE, sizeof(AnimChannelData) * uint64_t(header[1])))
                return false;
            AnimChannel* channel = new (&channels[k]) AnimChannel;
            channel->id = header[0];
            channel->numKeys = header[1];
            channel->pChannelData = static_cast<AnimChannelData*>(master.KeepData(
                part.GetData() + ANIM_CHANNEL_HEADER_SIZE, sizeof(AnimChannelData) * uint64_t(header[1]), 4));
            if (channel->numKeys && !channel->pChannelData)
                return false;
            anim->pChannel[k] = channel;
        }
        part = part.GetNext();
    } else {
        anim->NumChannels = 0;
    }

    if (!Present(part))
        return false;
    char* name = part.GetString(0);
    if (!name)
        return false;
    // Cuts the name at its first dot, in the loaded image itself, before it is kept:
    // "skate.v2.anm" becomes "skate".
    if (char* dot = std::strchr(name, '.'))
        *dot = 0;
    anim->AnimName = KeepString(master, name);
    if (!anim->AnimName)
        return false;

    const uint32_t joints = anim->NumJoints;
    // From here the parts are told apart by position alone: rotation table, translation table, the
    // two next-block tables if streamed, rotation counts, translation counts. Skipping or adding a
    // step would read one part as another.
    part = part.GetNext();
    if (!JointTable(master, part, joints, &anim->pSkeletonJointDataCQ))
        return false;
    part = part.GetNext();
    if (!JointTable(master, part, joints, &anim->pSkeletonJointDataT))
        return false;
    // A streamed animation has a second pair of tables for the block that is loaded next. Other
    // animations have no such chunks, so stepping over them here would pass by the key counts.
    if (anim->Streamed == 1) {
        part = part.GetNext();
        if (!JointTable(master, part, joints, &anim->pNextSkeletonJointDataCQ))
            return false;
        part = part.GetNext();
        if (!JointTable(master, part, joints, &anim->pNextSkeletonJointDataT))
            return false;
    }
    part = part.GetNext();
    if (!KeyCounts(master, part, joints, &anim->NumRotKeys))
        return false;
    part = part.GetNext();
    if (!KeyCounts(master, part, joints, &anim->NumTransKeys))
        return false;
    return true;
}

// Selects the table, the key count and the key size that StoreJointKeys works with.
enum class KeyKind { Rotation, Translation };

// Stores a joint's key list in the last animation's table: the node chunks
// count the joints.
bool StoreJointKeys(MasterInventory& master, bChunk* chunk, KeyKind kind, bool nextBlock)
{
    Inventory* group = master.GetActiveInventory();
    if (!group)
        return true;
    DadiAnimSkeletonQ* anim = group->LastAnimation();
    if (!anim)
        return Refuse(chunk, "joint keys outside an animation");
    // HCHUNK_BANIM_NODE_Loader counts a node before its keys are read, so the counter runs from 1
    // and the joint from 0: inside the third node the joint is 2. A counter of 0 means that no
    // node has begun; the subtraction then wraps, and the case is refused by its own test.
    const uint32_t joint = group->loadCounter - 1;
    if (group->loadCounter == 0 || joint >= anim->NumJoints)
        return Refuse(chunk, "joint keys past the animation's joints");

    if (kind == KeyKind::Rotation) {
        cSkeletonJointListCQ** table = nextBlock ? anim->pNextSkeletonJointDataCQ : anim->pSkeletonJointDataCQ;
        // The length comes from the animation's key count, and bytes beyond it in the chunk are
        // ignored. The next block uses the same counts as the current one, so a streamed block
        // must have the same number of keys for each joint.
        const uint64_t bytes = sizeof(cSkeletonJointListCQ) * uint64_t(anim->NumRotKeys[joint]);
        if (!table)
            return Refuse(chunk, "streamed keys for an animation that is not streamed");
        if (!chunk->Holds(0, bytes))
            return Refuse(chunk, "a joint's rotation keys are fewer than its key count");
        table[joint] = static_cast<cSkeletonJointListCQ*>(master.KeepData(chunk->GetData(), bytes, 2));
    } else {
        cSkeletonJointListT** table = nextBlock ? anim->pNextSkeletonJointDataT : anim->pSkeletonJointDataT;
        const uint64_t bytes = sizeof(cSkeletonJointListT) * uint64_t(anim->NumTransKeys[joint]);
        if (!table)
            return Refuse(chunk, "streamed keys for an animation that is not streamed");
        if (!chunk->Holds(0, bytes))
            return Refuse(chunk, "a joint's translation keys are fewer than its key count");
        table[joint] = static_cast<cSkeletonJointListT*>(master.KeepData(chunk->GetData(), bytes, 4));
    }
    return true;
}

} // namespace

// Builds an animation from its record and the parts after it, and leaves the joint keys to the
// walk. Success returns false, so the walk enters the chunk and its node and key loaders run.
// Failure returns true, so the keys of a refused animation cannot land in the one before it.
bool HCHUNK_BANIM_Loader(MasterInventory& master, bChunk* chunk)
{
    Inventory* group = master.GetActiveInventory();
    if (!group)
        return true;
    // Node chunks are counted afresh for each animation; otherwise the first joint would carry on
    // from the previous animation's last.
    group->loadCounter = 0;
    bChunk recordChunk = chunk->GetFirstChunk();
    DadiAnimSkeletonQRecord record;
    if (!Present(recordChunk) || !recordChunk.Read(0, &record))
        return Refuse(chunk, "the animation record is missing");

    DadiAnimSkeletonQ* anim = new DadiAnimSkeletonQ;
    anim->ID = record.ID;
    anim->ObjectCurrentFrame = record.ObjectCurrentFrame;
    anim->Interval.start = record.IntervalStart;
    anim->Interval.end = record.IntervalEnd;
    anim->JointDataFormat = record.JointDataFormat;
    anim->NumJoints = record.NumJoints;
    anim->UseBip01Trans = record.UseBip01Trans;
    anim->Streamed = record.Streamed;
    anim->KeysPerChunk = record.KeysPerChunk;
    anim->StreamCounter = record.StreamCounter;
    anim->Locked = record.Locked;
    anim->NumHandyLeft = record.NumHandyLeft;
    anim->NumHandyRight = record.NumHandyRight;
    anim->NumChannels = record.NumChannels;

    // The animation is not in the group's list yet, so a failure can delete it without unlinking
    // anything.
    if (!ReadAnimationParts(master, recordChunk.GetNext(), anim)) {
        delete anim;
        return Refuse(chunk, "the animation's parts are missing or do not fit");
    }
    // From here on it is LastAnimation, which is where the key and root track loaders store what
    // they read.
    group->animations.AddTail(anim);
    return false;
}

// Marks the start of the next joint. Nodes carry no joint number that is read here, so their order
// in the file decides it. False lets the walk go on to the key lists inside.
bool HCHUNK_BANIM_NODE_Loader(MasterInventory& master, bChunk*)
{
    Inventory* group = master.GetActiveInventory();
    if (!group)
        return true;
    ++group->loadCounter;
    return false;
}

bool HCHUNK_BANIM_ROT_LIST_Loader(MasterInventory& master, bChunk* chunk)
{
    return StoreJointKeys(master, chunk, KeyKind::Rotation, false);
}

bool HCHUNK_BANIM_POS_LIST_Loader(MasterInventory& master, bChunk* chunk)
{
    return StoreJointKeys(master, chunk, KeyKind::Translation, false);
}

// Same joint numbering as the current block, but the keys go into the next-block tables, and the
// chunk is refused if the animation has none.
bool HCHUNK_BANIM_NEXT_ROT_LIST_Loader(MasterInventory& master, bChunk* chunk)
{
    return StoreJointKeys(master, chunk, KeyKind::Rotation, true);
}

bool HCHUNK_BANIM_NEXT_POS_LIST_Loader(MasterInventory& master, bChunk* chunk)
{
    return StoreJointKeys(master, chunk, KeyKind::Translation, true);
}

// Stores a track for the animation as a whole, so the node counter plays no part. The number of
// keys follows from the chunk's size, with an incomplete key at the end dropped.
bool HCHUNK_BANIM_ROOT_TRANS_Loader(MasterInventory& master, bChunk* chunk)
{
    Inventory* group = master.GetActiveInventory();
    DadiAnimSkeletonQ* anim = group ? group->LastAnimation() : nullptr;
    // Without a group the chunk is consumed silently; with a group but no animation it is reported
    // as damage.
    if (!anim)
        return group ? Refuse(chunk, "a root track outside an animation") : true;
    const uint32_t keys = static_cast<uint32_t>(chunk->GetSize()) / sizeof(bVector2);
    anim->pRootTranslation = static_cast<bVector2*>(master.KeepData(chunk->GetData(), sizeof(bVector2) * uint64_t(keys), 4));
    anim->NumRootTranslationKeys = anim->pRootTranslation ? keys : 0;
    return true;
}

bool HCHUNK_BANIM_ROOT_ROT_Loader(MasterInventory& master, bChunk* chunk)
{
    Inventory* group = master.GetActiveInventory();
    DadiAnimSkeletonQ* anim = group ? group->LastAnimation() : nullptr;
    if (!anim)
        return group ? Refuse(chunk, "a root track outside an animation") : true;
    // Keys of 16 bits: a payload of 7 bytes gives 3.
    const uint32_t keys = static_cast<uint32_t>(chunk->GetSize()) / 2;
    anim->pRootRotation = static_cast<uint16_t*>(master.KeepData(chunk->GetData(), 2ull * keys, 2));
    anim->NumRootRotationKeys = anim->pRootRotation ? keys : 0;
    return true;
}

// Directs the chunks that follow to an animation loaded earlier. The joint counter restarts so
// that the next node is joint 0 again. The chunk is consumed, so those nodes have to come after it
// and not inside it.
bool HCHUNK_BANIM_STREAM_ANIM_ID_Loader(MasterInventory& master, bChunk* chunk)
{
    Inventory* group = master.GetActiveInventory();
    if (!group)
        return true;
    uint32_t id;
    if (!chunk->Read(0, &id))
        return Refuse(chunk, "the animation id is cut short");
    group->loadCounter = 0;
    if (DadiAnimSkeletonQ* anim = group->FindAnimation(id)) {
        anim->Locked = 0;
        // The node chunks that follow fill the last animation's next block.
        group->animations.Remove(anim);
        group->animations.AddTail(anim);
    }
    return true;
}

// Builds a camera animation from three children taken by position: the record, the name and the
// keys. Everything is checked before the camera is allocated.
bool HCHUNK_BCAMERA_Loader(MasterInventory& master, bChunk* chunk)
{
    Inventory* group = master.GetActiveInventory();
    if (!group)
        return true;
    bChunk recordChunk = chunk->GetFirstChunk();
    CameraAnimationRecord record;
    if (!Present(recordChunk) || !recordChunk.Read(0, &record))
        return Refuse(chunk, "the camera record is missing");
    bChunk nameChunk = recordChunk.GetNext();
    char* name = Present(nameChunk) ? nameChunk.GetString(0) : nullptr;
    if (!name)
        return Refuse(chunk, "the camera's name is missing");
    bChunk keyChunk = nameChunk.GetNext();
    // A negative key count is taken as 0 here, so that the conversion to 64 bits does not turn it
    // into a huge size; the next test then refuses it.
    const uint64_t keyBytes = CAMERA_KEY_SIZE * uint64_t(record.numKeys < 0 ? 0 : record.numKeys);
    if (record.numKeys < 0 || !Present(keyChunk) || !keyChunk.Holds(0, keyBytes))
        return Refuse(chunk, "the camera's keys run past their chunk");
    // The keys become matrices and field-of-view angles: each value must be
    // a number, small enough to be squared and summed, and a view of less
    // than a turn.
    for (int32_t k = 0; k < record.numKeys; ++k) {
        CameraKey key;
        keyChunk.Read(uint64_t(k) * CAMERA_KEY_SIZE, &key);
        // Written as tests that must hold, not as tests for bad values: a comparison with a NaN is
        // false, so a NaN fails here just as an infinity or too large a number does.
        bool fits = std::fabs(key.fovx) < 65536.0f && std::fabs(key.fovy) < 65536.0f &&
                    std::fabs(key.targetDistance) <= 1.0e9f;
        for (float v : key.position)
            fits = fits && std::fabs(v) <= 1.0e6f;
        for (float v : key.orientation)
            fits = fits && std::fabs(v) <= 1.0e6f;
        if (!fits)
            return Refuse(chunk, "a camera key is no place, turn or view a camera can have");
    }

    // Changes the name in place before it is both kept and hashed, so that the id is the hash of
    // the very string stored in name.
    LowerCaseNoExtension(name);
    // The camera lies in group memory, so the later refusal has nothing to delete, and it is not
    // in the list until its name and keys have been kept.
    CameraAnimation* camera = static_cast<CameraAnimation*>(master.AllocForGroup(sizeof(CameraAnimation)));
    if (!camera)
        return Refuse(chunk, "no memory for the camera");
    camera->numKeys = record.numKeys;
    camera->ticksPerFrame = record.ticksPerFrame;
    camera->name = KeepString(master, name);
    camera->id = static_cast<int32_t>(bStringHash(name));
    camera->cameraKeys = static_cast<CameraKey*>(master.KeepData(keyChunk.GetData(), keyBytes, 4));
    if (!camera->name || (keyBytes && !camera->cameraKeys))
        return Refuse(chunk, "no memory for the camera");
    group->cameras.AddTail(camera);
    // Not consumed, so the walk goes on into the record, name and key chunks and offers them to
    // the loaders as well.
    return false;
}

bool BCHUNK_CROWD_SEAT_Loader(MasterInventory& master, bChunk* chunk)
{
    Inventory* group = master.GetActiveInventory();
    if (!group)
        return true;
    tCrowdFileHeader header;
    if (!chunk->Read(0, &header))
        return Refuse(chunk, "the crowd header is cut short");
    // The offsets count from the chunk's header; the seat records are read
    // as floats in place, so they sit on 32-bit boundaries.
    const uint64_t people = uint64_t(header.firstPerson) - bChunk::HEADER_SIZE;
    const uint64_t paths = uint64_t(header.firstPath) - bChunk::HEADER_SIZE;
    if (header.firstPerson < bChunk::HEADER_SIZE || people % 4 != 0 ||
        !chunk->Holds(people, sizeof(tCrowdPersonFile) * uint64_t(header.numPeople)))
        return Refuse(chunk, "the crowd's people run past the chunk");
    // The paths have no stored length, so only their start is tested; they run to the end of the
    // payload.
    if (header.firstPath < bChunk::HEADER_SIZE || !chunk->Holds(paths, 0))
        return Refuse(chunk, "the crowd's paths lie outside the chunk");
    // A seat's place goes into angles and matrices: it must be a number,
    // and one inside any arena (a kilometre either way is plenty).
    for (uint32_t i = 0; i < header.numPeople; ++i) {
        tCrowdPersonFile seat;
        chunk->Read(people + i * sizeof(tCrowdPersonFile), &seat);
        // Collected into an array so that one test serves all three. The negated comparison below
        // also catches a NaN, which a plain "greater than" would let through.
        const float place[3] = {seat.x, seat.y, seat.z};
        for (float v : place)
            if (!(std::fabs(v) <= 1.0e6f))
                return Refuse(chunk, "a seat of the crowd lies outside any arena");
    }

    // The payload is kept whole, and the block's pointers lead into it. Its alignment of 4,
    // together with the earlier test that people is a multiple of 4, puts the seats on 32-bit
    // boundaries.
    uint8_t* payload = static_cast<uint8_t*>(master.KeepData(chunk->GetData(), chunk->GetSize(), 4));
    tCrowdSeatBlock* block = static_cast<tCrowdSeatBlock*>(master.AllocForGroup(sizeof(tCrowdSeatBlock)));
    if (!payload || !block)
        return Refuse(chunk, "no memory for the crowd");
    block->numPeople = header.numPeople;
    block->numHelpers = header.numHelpers;
    block->numPaths = header.numPaths;
    block->firstPerson = reinterpret_cast<tCrowdPersonFile*>(payload + people);
    block->firstPath = payload + paths;
    // What is left behind the start of the paths: a payload of 1000 bytes with paths at 600 gives
    // 400.
    block->pathBytes = static_cast<uint32_t>(chunk->GetSize() - paths);
    block->payload = payload;
    block->payloadSize = static_cast<uint32_t>(chunk->GetSize());
    group->crowd.AddTail(block);
    return true;
}

// What is wrong with a texture header for the bytes that follow it, or null.
// The texture manager and the upload packets trust these fields, so a header
// that does not describe its own data is refused here.
static const char* CheckTextureHeader(const DadiTextureData& header, uint64_t bytes)
{
    constexpr int MAX_SIDE_LOG2 = 10;   // the GS samples at most 1024 x 1024
    constexpr int MAX_MIP_LEVELS = 6;
    // pixelFormat packs three things: the storage mode in the low 6 bits, bits 6 to 11 that must
    // be zero, and the number of mip-map levels in the top 4. A value of 0x3013 thus means mode
    // 0x13 with 3 levels.
    const int storageMode = header.pixelFormat & 0x3F;
    const int bits = DadiBitsPerPixel(storageMode);
    if (bits == 0 || (header.pixelFormat & 0x0FC0) != 0)
        return "the texture's pixel format is not one of the storage modes";
    if (((header.pixelFormat >> 12) & 15) > MAX_MIP_LEVELS)
        return "the texture has too many mip-map levels";
    // Accepts just the smallest logarithm whose power of two covers the side. A side of 100 needs
    // 7, as 64 < 100 <= 128; with 8 it is refused, and a side of 1 needs 0. The logarithm's range
    // is tested before it is used as a shift count.
    const auto sideFits = [](int size, int log2) {
        return size >= 1 && log2 >= 0 && log2 <= MAX_SIDE_LOG2 && size <= (1 << log2) &&
               (log2 == 0 || size > (1 << (log2 - 1)));
    };
    if (!sideFits(header.width, header.log2width) || !sideFits(header.height, header.log2height))
        return "the texture's sizes and their logarithms disagree";
    // The range that six bits can hold.
    if (header.widthOver64 < 0 || header.widthOver64 > 63)
        return "the texture's buffer width is out of range";
    // The size is measured on a copy whose format holds nothing but the storage mode, so that the
    // mip-map bits do not enter into it.
    DadiTextureData base = header;
    base.pixelFormat = static_cast<int16_t>(storageMode);
    if (uint64_t(base.TextureSize()) > bytes)
        return "the texture's pixels run past the chunk";
    return nullptr;
}

bool BCHUNK_VORK_PS2_TEXTURE_Loader(MasterInventory& master, bChunk* chunk)
{
    Inventory* group = master.GetActiveInventory();
    if (!group)
        return true;
    // Two nested chunks whose ids are not checked: the name, then the header
    // followed by the pixels and the palette.
    bChunk nameChunk = chunk->GetFirstChunk();
    char* name = Present(nameChunk) ? nameChunk.GetString(0) : nullptr;
    if (!name)
        return Refuse(chunk, "the texture's name is missing");
    // Counted from the start of this chunk's payload: the name chunk's header, the name's bytes,
    // then the second chunk's header. With headers of 8 bytes and a name chunk of 12, the texture
    // header starts at 28.
    const uint64_t headerAt = 2 * bChunk::HEADER_SIZE + uint64_t(nameChunk.GetSize());
    const uint64_t pixelsAt = headerAt + sizeof(DadiTextureData);
    DadiTextureData header;
    if (!chunk->Read(headerAt, &header))
        return Refuse(chunk, "the texture header is cut short");
    // Reading the header has succeeded, so pixelsAt is not past the end of the chunk and the
    // difference cannot be negative. It takes in everything up to that end, the palette included.
    const uint64_t pixelBytes = chunk->GetSize() - pixelsAt;
    if (const char* fault = CheckTextureHeader(header, pixelBytes))
        return Refuse(chunk, fault);

    // Must come before the name is kept and hashed: materials look textures up by the hash of a
    // name treated in the same way.
    LowerCaseNoExtension(name);
    void* pixels = master.KeepData(chunk->GetData() + pixelsAt, pixelBytes, 4);
    char* keptName = KeepString(master, name);
    if ((pixelBytes && !pixels) || !keptName)
        return Refuse(chunk, "no memory for the texture");
    DadiTexture* texture = new DadiTexture(&header, pixels, false);
    texture->name = keptName;
    texture->ID = bStringHash(keptName);
    group->textures.AddTail(texture);
    return true;
}

// Lets the mesh build itself from the chunk and adds it to the group if that works. The reason for
// a failure comes back through fault and is passed on in the report.
bool HCHUNK_PSX2_POLYSKEL_Loader(MasterInventory& master, bChunk* chunk)
{
    Inventory* group = master.GetActiveInventory();
    if (!group)
        return true;
    PolySkel* mesh = new PolySkel;
    const char* fault = nullptr;
    if (!mesh->BuildFrom(chunk, &fault)) {
        delete mesh;
        char why[120];
        bSNPrintf(why, sizeof why, "skinned mesh refused: %s", fault);
        return Refuse(chunk, why);
    }
    // Set on success alone, so after a refused mesh the pointer still refers to the one loaded
    // before. The group's list holds the same object; this is a second reference and not a copy.
    pPolySkel = mesh;
    group->baseGeometries.AddTail(mesh);
    return true;
}

// Works like the skinned mesh loader: the target is handed to the group only once it has been
// built, and deleted here if its data does not fit. Both kinds share the list baseGeometries.
bool HCHUNK_PGEOM_MORPH_TARGET_Loader(MasterInventory& master, bChunk* chunk)
{
    Inventory* group = master.GetActiveInventory();
    if (!group)
        return true;
    DadiXBoxMorphTarget* target = new DadiXBoxMorphTarget;
    if (!target->BuildFrom(chunk)) {
        delete target;
        return Refuse(chunk, "the morph target's count runs past the chunk");
    }
    group->baseGeometries.AddTail(target);
    return true;
}
