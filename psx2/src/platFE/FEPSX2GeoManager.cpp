/*
 * Turns a chunked logo item into one self-contained memory block of batches, strips and vertex
 * streams, and draws such a block through vertex unit 1. ParseStrips checks the item's counts and
 * offsets first, and both the texture queries and CreateGeometry read it only after that check has
 * passed. Textures are made apart from the model and hung onto it by index, the batches' own
 * textures first and the reflection maps behind them. Drawing replaces shared matrices and the
 * test register, sends each strip in chunks, and adds a reflection pass when no display list is
 * being built. The outer Render saves and restores that shared state, so the inner one relies on
 * being called through it.
 */
#include "psx2/src/platFE/FEPSX2GeoManager.h"

#include <cmath>
#include <cstring>

#include "Global/src/fe/3DModels/FEGeoFormat.h"
#include "Global/src/fe/FERender.h"
#include "Global/src/fe/resources/ResMan.h"
#include "bWare/inc/bChunk.h"
#include "bWare/inc/bMemory.h"
#include "host/gs/libgraph.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiRigidModel.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/dadi/inc/DadiTreeES.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/render/VUpacket.h"
#include "psx2/src/texture/tTextureManager.h"

// Read at each reflection pass: nonzero adds the map onto what is already drawn, zero blends it by
// alpha.
int FEGeoBlendAdditive = 1;
// Colour and alpha of the reflection pass. SetLowBits keeps only the low eight bits, so 256 would
// arrive as 0.
int FEGeoVertexColor = 127;
int FEGeoAlphaBlend = 255;

IFEPlatGeoManager* CreateFEPlatGeoManager()
{
    // The caller owns the new manager.
    return new CFEPSX2GeoManager();
}

namespace {

// What Render leaves in the test register after a model, and what it uses when the model asks for
// no depth test.
constexpr uint64_t kTestFrontEnd = 0x40000;
constexpr uint64_t kTestScene = 0x5000D;
constexpr uint64_t kAlphaBlend = 0x44;
// Source x source alpha + destination, fixed alpha 0x80.
constexpr uint64_t kAlphaAdditive = 0x8000000048ull;
// The same value ClampOf gives when neither repeat flag is set: 1 | 4.
constexpr uint64_t kClampBoth = 5;
// Nested chunks deeper than this are not searched: no item needs it, and a
// damaged item must not run the stack out.
constexpr int kMaxChunkDepth = 16;
// Vertices are indexed with 16 bits.
constexpr uint32_t kMaxVerts = 65536;

const bMatrix4x4 kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Rounds up to a multiple of 32: 0 stays 0, 32 stays 32, 33 becomes 64. CreateGeometry uses it
// both to size its block and to step through it, which keeps the parts 32-byte aligned.
size_t Round32(size_t n)
{
    return (n + 31) & ~static_cast<size_t>(31);
}

// The first chunk of the region with that id, searching containers depth
// first; an invalid chunk ends the search.
bool FindChunk(bChunk c, uint32_t id, int depth, bChunk* out)
{
    for (; !c.AtEnd(); c = c.GetNext()) {
        if (!c.IsValid())
            return false;
        if (c.GetID() == id) {
            *out = c;
            return true;
        }
        // A search that fails inside a container, even at an invalid chunk, ends only that level;
        // the walk goes on with the container's next sibling.
        if (c.IsNestedChunk() && depth < kMaxChunkDepth && FindChunk(c.GetFirstChunk(), id, depth + 1, out))
            return true;
    }
    return false;
}

bChunk Region(void* raw, unsigned int size)
{
    uint8_t* p = static_cast<uint8_t*>(raw);
    return bChunk(p, p + size, p + size, "fe\\3DLogos.cmn");
}

// A geometry item's strip chunk checked against itself: every batch, strip,
// index list and vertex lies inside it and every index names a vertex.
struct tStripItem {
    // Points into the item and is not owned, so the item must outlive this record.
    const uint8_t* payload = nullptr;
    uint64_t size = 0;
    XGeoStripHeader header = {};
    int64_t totalStrips = 0;
    XGeoVertexHeader verts = {};
    // When false the item is still accepted, but CreateGeometry leaves its vertices zero.
    bool vertexData = false;  // a vertex size the parser knows

    // Batch records start at byte 72 and are 80 bytes apart, so batch 2 lies at 232. The bytes are
    // copied out because the payload promises no alignment. The index is not checked here: callers
    // stay below NumBatches.
    const XGeoStripBatch Batch(int32_t b) const
    {
        XGeoStripBatch out;
        std::memcpy(&out, payload + 72 + 80 * static_cast<uint64_t>(b), sizeof out);
        return out;
    }
    // Strip records follow the last batch, 12 bytes apart and numbered through all batches without
    // a break. With 3 batches, strip 2 lies at 72 + 240 + 24 = 336.
    const XGeoStrip Strip(int64_t s) const
    {
        XGeoStrip out;
        std::memcpy(&out, payload + 72 + 80 * static_cast<uint64_t>(header.NumBatches) + 12 * static_cast<uint64_t>(s),
                    sizeof out);
        return out;
    }
    // Equal bounds mark a strip without an index list; its pIB is then neither checked nor
    // followed.
    bool HasList(const XGeoStrip& s) const { return s.MinIndex != s.MaxIndex; }
    // The offset counts from byte 8 of the payload, as the header length does.
    const uint8_t* List(const XGeoStrip& s) const { return payload + 8 + static_cast<uint64_t>(s.pIB); }
};

// Returns null when the item holds together, else the reason as text. After a failure the record
// may be half filled and must not be used. The checks build on one another, so their order
// matters: no record is read before the range it lies in has been proved.
const char* ParseStrips(void* raw, unsigned int size, tStripItem* out)
{
    if (raw == nullptr)
        return "no item";
    bChunk strip;
    if (!FindChunk(Region(raw, size), FEGEO_STRIP_CHUNK, 0, &strip))
        return "no strip chunk";
    out->payload = strip.GetData();
    out->size = static_cast<uint64_t>(strip.GetSize());
    if (!strip.Read(0, &out->header))
        return "the strip header is cut short";
    const XGeoStripHeader& h = out->header;
    // A header length of 64 puts the end of the section at 8 + 64 = 72, just where the first batch
    // would start.
    if (h.NumBatches < 0 || h.HeaderLength < 64)
        return "the strip header gives impossible counts";
    const uint64_t section = 8 + static_cast<uint64_t>(h.HeaderLength);  // end of the header section
    // Once this holds, the whole header section lies inside the chunk, so the checks below need
    // only compare against its end.
    if (!strip.Holds(section, sizeof(XGeoVertexHeader)))
        return "the vertex section lies outside the item";
    // Must come before the first call of Batch. Three batches need 72 + 240 = 312 bytes, hence a
    // header length of at least 304.
    if (72 + 80 * static_cast<uint64_t>(h.NumBatches) > section)
        return "the batches run past the header section";
    int64_t strips = 0;
    for (int32_t b = 0; b < h.NumBatches; ++b) {
        const int32_t count = out->Batch(b).StripCount;
        if (count < 0)
            return "a batch has a negative strip count";
        strips += count;
        // Tested after each batch rather than once at the end, so the sum stops growing as soon as
        // it passes the section.
        if (72 + 80 * static_cast<uint64_t>(h.NumBatches) + 12 * static_cast<uint64_t>(strips) > section)
            return "the strips run past the header section";
    }
    out->totalStrips = strips;
    // Cannot come up short: the vertex header's range was proved above.
    strip.Read(section, &out->verts);
    if (out->verts.NumVerts > kMaxVerts)
        return "the item has more vertices than 16-bit indices reach";
    // 32 bytes are a vertex with position, normal and texture coordinates; 36 add a colour.
    out->vertexData = out->verts.VertSize == 32 || out->verts.VertSize == 36;
    if (out->vertexData &&
        !strip.Holds(section + 8, static_cast<uint64_t>(out->verts.NumVerts) * out->verts.VertSize))
        return "the vertices run past the end of the item";
    for (int64_t s = 0; s < strips; ++s) {
        const XGeoStrip st = out->Strip(s);
        if (st.NumFaces < 0)
            return "a strip has a negative index count";
        if (!out->HasList(st))
            continue;
        const uint64_t at = 8 + static_cast<uint64_t>(st.pIB);
        // NumFaces counts 16-bit indices here, not triangles.
        const uint64_t bytes = 2 * static_cast<uint64_t>(st.NumFaces);
        // The start is compared first, so the subtraction behind it cannot wrap below zero.
        if (at > section || bytes > section - at)
            return "a strip's index list lies outside the header section";
        for (int32_t i = 0; i < st.NumFaces; ++i) {
            uint16_t index;
            std::memcpy(&index, out->List(st) + 2 * i, 2);
            if (index >= out->verts.NumVerts)
                return "a strip names a vertex the item does not have";
        }
    }
    return nullptr;
}

// Texture k < B is batch k's, then the reflection maps in batch order.
unsigned int RawTextureCount(const tStripItem& item)
{
    // With three batches and reflection maps on batches 0 and 2 the count is 5: textures 0 to 2
    // are the batches' own, 3 belongs to batch 0 and 4 to batch 2.
    unsigned int n = static_cast<unsigned>(item.header.NumBatches);
    for (int32_t b = 0; b < item.header.NumBatches; ++b)
        if (item.Batch(b).ReflectIndex != 0)
            ++n;
    return n;
}

// The same count as RawTextureCount, taken from the built model. CreateGeometry copies
// ReflectIndex into ReflectionHash, so an index means the same texture before and after the build;
// a change to one numbering must be made in the other.
unsigned int ModelTextureCount(const PSX2StripData* d)
{
    unsigned int n = static_cast<unsigned>(d->NumBatches);
    for (int32_t b = 0; b < d->NumBatches; ++b)
        if (d->pBatches[b].ReflectionHash != 0)
            ++n;
    return n;
}

// The batch whose reflection map is texture k (k >= the batch count); -1
// when none is.
int ReflectionBatch(const PSX2StripData* d, unsigned int k)
{
    // Counts up from the batch count over the batches that have a map. With three batches and maps
    // on 0 and 2, k = 4 passes batch 0 at 3, skips batch 1 and stops at batch 2.
    unsigned int r = static_cast<unsigned>(d->NumBatches);
    for (int32_t b = 0; b < d->NumBatches; ++b) {
        if (d->pBatches[b].ReflectionHash == 0)
            continue;
        if (r == k)
            return b;
        ++r;
    }
    return -1;
}

// Hides a colour in the lowest eight mantissa bits of four floats, one component in each. The
// value barely moves: 1.0 is 0x3F800000 and with 128 becomes 0x3F800080, about 1.000015. It edits
// what is there, so the vector must be written first; assigning it afterwards loses the colour.
void SetLowBits(tFEGeoVector& vec, const uint32_t bits[4])
{
    for (int i = 0; i < 4; ++i) {
        uint32_t w;
        std::memcpy(&w, &vec.v[i], 4);
        w = (w & ~0xFFu) | (bits[i] & 0xFFu);
        std::memcpy(&vec.v[i], &w, 4);
    }
}

// The platform texture: the texture and the block its texels live in.
struct tFEGeoTexture {
    // Built on the header at the start of the block, so it has to go before the block does.
    DadiTexture* texture;
    void* block;
};

// The test register of the model being drawn: the display list's chunks
// carry it with their texture.
uint64_t sTest = kTestFrontEnd;

// Views the matrix as four rows of four floats; this relies on its members lying in row order
// without gaps.
float (*Rows(bMatrix4x4& m))[4] { return reinterpret_cast<float (*)[4]>(&m); }

// One half of the double buffers a strip's chunks are gathered into.
struct alignas(16) tChunkBuffers {
    tFEGeoVector positions[2][VU_CHUNK_VERTS + 2];
    tFEGeoVector textures[2][VU_CHUNK_VERTS + 2];
};

constexpr int kMaxChunks = 1200;  // 65536 vertices in chunks of 60 more

// Tells whether drawing is being recorded into a display list or done at once; the two differ in
// how the texture reaches the registers and in whether reflections are drawn.
bool InList()
{
    return underSJC != 0;
}

// Without a texture manager the write is dropped.
void Send(int reg, uint64_t value)
{
    if (pTextureManager)
        pTextureManager->SendGSad(reg, value, InList());
}

// Calls send(first vertex, count) for each chunk of a strip of that many
// vertices.
template <class Send> void ForEachChunk(int verts, Send send)
{
    int starts[kMaxChunks];
    const int chunks = CFEPSX2GeoManager::ChunkStarts(verts, starts, kMaxChunks);
    // Full chunks but for the last, which takes what is left.
    for (int c = 0; c < chunks; ++c)
        send(starts[c], verts - starts[c] > VU_CHUNK_VERTS ? VU_CHUNK_VERTS : verts - starts[c]);
}

// A strip's chunks straight from its laid-out streams. In a display list
// the texture goes with the first chunk of the batch; drawn at once it is
// already in the registers.
void SendStrip(const SPSX2Strip& strip, bool& first, uint64_t tex0, uint64_t test, bMatrix4x4& model, int& index)
{
    // Returning here leaves the caller's flag alone, so an empty strip at the head of a batch does
    // not use up the batch's texture: the next strip with chunks carries it.
    if (strip.pXYZ == nullptr || strip.NumIndices <= 0)
        return;
    float(*ctm)[4] = Rows(DadiMatrixSystem::arCTM);
    float(*clip)[4] = Rows(FinalClip);
    // NumIndices holds the triangle count, two fewer than the vertices in the stream.
    ForEachChunk(strip.NumIndices + 2, [&](int at, int count) {
        if (InList())
            MakeVUpacketAlphainplace(strip.pXYZ + at, strip.pSTQ + at, count, first ? tex0 : 0, 0, test, ctm,
                                     Rows(model), clip, index++);
        else
            MakeVUpacket(strip.pXYZ + at, strip.pSTQ + at, count, 0, ctm, Rows(model), clip, 0);
        first = false;
    });
}

// The reflection pass's chunks, their texture vectors made for this draw
// and gathered into alternating buffers; drawn at once only, as a display
// list would read the buffers after they were refilled.
template <class TextureVector>
void SendReflection(const PSX2StripData* d, const SPSX2Strip& strip, tChunkBuffers& buffers, int& half,
                    bMatrix4x4& model, TextureVector texture)
{
    if (strip.Indices == nullptr || strip.NumIndices <= 0)
        return;
    // Both matrices are those the inner Render set up just before; they do not contain the model's
    // own matrix, which is passed beside them.
    float(*ctm)[4] = Rows(DadiMatrixSystem::arCTM);
    float(*clip)[4] = Rows(FinalClip);
    ForEachChunk(strip.NumIndices + 2, [&](int at, int count) {
        tFEGeoVector* pos = buffers.positions[half];
        tFEGeoVector* tex = buffers.textures[half];
        for (int i = 0; i < count; ++i) {
            // Positions come through the index list because the laid-out streams carry the
            // ordinary texture coordinates, while this pass needs the vertex number to find its
            // normal.
            const uint16_t index = strip.Indices[at + i];
            pos[i] = d->pPositions[index];
            texture(index, tex[i]);
        }
        MakeVUpacket(pos, tex, count, 0, ctm, Rows(model), clip, 0);
        // The caller keeps this across strips and batches, so the next chunk is gathered into the
        // half that was not just sent.
        half ^= 1;
    });
}

uint64_t ClampOf(int32_t flags)
{
    // A missing repeat flag clamps that direction: no flags give 5, repeat in U alone gives 4,
    // both give 0.
    uint64_t clamp = 0;
    if ((flags & FEGEO_REPEAT_U) == 0)
        clamp |= 1;
    if ((flags & FEGEO_REPEAT_V) == 0)
        clamp |= 4;
    return clamp;
}

}  // namespace

int CFEPSX2GeoManager::ChunkStarts(int verts, int* starts, int max)
{
    // Neighbouring chunks share VU_CHUNK_OVERLAP vertices so that the strip's triangles run on
    // across the cut. Were a chunk 10 vertices with an overlap of 2, 25 vertices would start
    // chunks at 0, 8 and 16, holding 10, 10 and 9. Stopping once the rest fits avoids a tail made
    // only of shared vertices: 18 vertices give 0 and 8, not a third start at 16. No vertices give
    // no chunks, and at most max starts are written.
    int n = 0;
    for (int at = 0; at < verts && n < max; at += VU_CHUNK_VERTS - VU_CHUNK_OVERLAP) {
        starts[n++] = at;
        if (verts - at <= VU_CHUNK_VERTS)
            break;
    }
    return n;
}

unsigned int CFEPSX2GeoManager::GetRawNumTextures(void* raw, unsigned int size)
{
    tStripItem item;
    // A damaged item counts as having no textures; only CreateGeometry reports the damage.
    return ParseStrips(raw, size, &item) == nullptr ? RawTextureCount(item) : 0;
}

unsigned int CFEPSX2GeoManager::GetRawTextureHash(void* raw, unsigned int size, unsigned int index)
{
    tStripItem item;
    // The item is parsed anew at each call. Zero stands for damage as well as for an index past
    // the last reflection map.
    if (ParseStrips(raw, size, &item) != nullptr)
        return 0;
    const unsigned int batches = static_cast<unsigned>(item.header.NumBatches);
    if (index < batches)
        return static_cast<uint32_t>(item.Batch(static_cast<int32_t>(index)).MatIndex);
    unsigned int r = batches;
    for (int32_t b = 0; b < item.header.NumBatches; ++b) {
        const XGeoStripBatch batch = item.Batch(b);
        if (batch.ReflectIndex == 0)
            continue;
        if (r == index)
            return static_cast<uint32_t>(batch.ReflectIndex);
        ++r;
    }
    return 0;
}

void* CFEPSX2GeoManager::CreateGeometry(void* raw, unsigned int size)
{
    tStripItem item;
    if (const char* damage = ParseStrips(raw, size, &item)) {
        bReportDataError("fe\\3DLogos.cmn", damage);
        return nullptr;
    }
    const XGeoStripHeader& h = item.header;
    const size_t n = item.verts.NumVerts;
    // One block sized exactly beforehand: header, batches, per batch its
    // strips and their index lists, then the three vertex arrays.
    size_t total = Round32(sizeof(PSX2StripData)) + Round32(sizeof(SStripBatch)) * static_cast<size_t>(h.NumBatches);
    // This pass must count at least what the takes below use up, with the same rounding. A strip
    // of 5 indices adds its record, 32 bytes for the list and two streams of 5 vectors. A strip of
    // one or two indices is counted with streams it will not take, which leaves a little room
    // unused.
    for (int64_t s = 0; s < item.totalStrips; ++s) {
        const XGeoStrip st = item.Strip(s);
        total += Round32(sizeof(SPSX2Strip)) + Round32(2 * static_cast<size_t>(st.NumFaces));
        if (item.HasList(st))
            total += 2 * Round32(sizeof(tFEGeoVector) * static_cast<size_t>(st.NumFaces));
    }
    total += 3 * Round32(sizeof(tFEGeoVector) * n);
    uint8_t* block = static_cast<uint8_t*>(bMalloc(static_cast<int>(total), BMALLOC_ALIGN_32));
    // Later code leans on the zeroes: a strip without a list keeps null pointers and is skipped
    // when drawn, and a batch has no texture until ConnectTexture gives it one.
    std::memset(block, 0, total);
    uint8_t* at = block;
    // Hands out the next part of the block and moves on by the rounded size. It checks no limit;
    // the total above is what keeps it inside.
    auto take = [&at](size_t bytes) {
        uint8_t* p = at;
        at += Round32(bytes);
        return p;
    };
    PSX2StripData* d = reinterpret_cast<PSX2StripData*>(take(sizeof(PSX2StripData)));
    d->NumVerts = static_cast<int32_t>(n);
    d->NumBatches = h.NumBatches;
    std::memcpy(d->StripName, h.StripName, sizeof d->StripName);
    // The name in the item may fill its field without a terminator.
    d->StripName[sizeof d->StripName - 1] = '\0';
    d->pBatches = reinterpret_cast<SStripBatch*>(at);
    at += Round32(sizeof(SStripBatch)) * static_cast<size_t>(h.NumBatches);
    int64_t s = 0;
    for (int32_t b = 0; b < h.NumBatches; ++b) {
        const XGeoStripBatch src = item.Batch(b);
        SStripBatch& batch = d->pBatches[b];
        batch.TextureHash = static_cast<uint32_t>(src.MatIndex);
        batch.ReflectionHash = static_cast<uint32_t>(src.ReflectIndex);
        batch.Flags = src.mFlags;
        batch.NumStrips = src.StripCount;
        // The cursor is set again just below: this take rounds the array once as a whole, while
        // the total counted each record rounded by itself.
        batch.pStrips = reinterpret_cast<SPSX2Strip*>(take(sizeof(SPSX2Strip) * static_cast<size_t>(src.StripCount)));
        // The strip records of a batch lie together; their lists follow.
        at = reinterpret_cast<uint8_t*>(batch.pStrips) + Round32(sizeof(SPSX2Strip)) * static_cast<size_t>(src.StripCount);
        // k counts within the batch, s through the whole item, as Strip expects.
        for (int32_t k = 0; k < src.StripCount; ++k, ++s) {
            const XGeoStrip st = item.Strip(s);
            // Taken even for a strip without a list, because the total counted it too.
            uint8_t* list = take(2 * static_cast<size_t>(st.NumFaces));
            if (!item.HasList(st))
                continue;
            // The list is copied whole, but NumIndices becomes the triangle count: 5 indices give
            // 3, and those who walk the vertices add the 2 back.
            SPSX2Strip& out = batch.pStrips[k];
            out.Indices = reinterpret_cast<uint16_t*>(list);
            std::memcpy(out.Indices, item.List(st), 2 * static_cast<size_t>(st.NumFaces));
            // Fewer than three indices make no triangle.
            out.NumIndices = st.NumFaces >= 3 ? st.NumFaces - 2 : 0;
        }
    }
    // These stay in use after the streams are laid out: the reflection pass looks up positions and
    // normals by index.
    d->pPositions = reinterpret_cast<tFEGeoVector*>(take(sizeof(tFEGeoVector) * n));
    d->pUVs = reinterpret_cast<tFEGeoVector*>(take(sizeof(tFEGeoVector) * n));
    d->pNormals = reinterpret_cast<tFEGeoVector*>(take(sizeof(tFEGeoVector) * n));
    if (item.vertexData) {
        // Eight plus the header length reaches the vertex header, and eight more bytes step over
        // it, the same place ParseStrips checked.
        const uint8_t* v = item.payload + 8 + static_cast<uint64_t>(h.HeaderLength) + 8;
        for (size_t i = 0; i < n; ++i, v += item.verts.VertSize) {
            float u, t;
            // Stands for vertices that carry no colour of their own; the last component stays 128
            // for both vertex sizes.
            uint32_t colour[4] = {127, 127, 127, 128};
            if (item.verts.VertSize == 32) {
                DadiVertVNT x;
                std::memcpy(&x, v, sizeof x);
                d->pPositions[i] = {{x.x, x.y, x.z, 1.0f}};
                d->pNormals[i] = {{x.nx, x.ny, x.nz, 1.0f}};
                u = x.u;
                t = x.v;
            } else {
                // The colour's top byte is ignored and the other three are halved: 0xFF804020
                // gives 64, 32 and 16, and a full 255 gives 127.
                DadiVertVNCT x;
                std::memcpy(&x, v, sizeof x);
                d->pPositions[i] = {{x.x, x.y, x.z, 1.0f}};
                d->pNormals[i] = {{x.nx, x.ny, x.nz, 1.0f}};
                u = x.u;
                t = x.v;
                // The console's colours are 128 for full intensity.
                colour[0] = ((x.colour >> 16) & 0xFFu) / 2;
                colour[1] = ((x.colour >> 8) & 0xFFu) / 2;
                colour[2] = (x.colour & 0xFFu) / 2;
            }
            d->pUVs[i] = {{u, t, 1.0f, 1.0f}};
            // Has to follow the assignment, which would wipe the colour out.
            SetLowBits(d->pUVs[i], colour);
        }
    }
    // Lays each strip's vertices out in index order so that SendStrip can pass pointers straight
    // into the streams. It runs last because it copies the finished vertex arrays, colour bits
    // included.
    for (int32_t b = 0; b < d->NumBatches; ++b) {
        for (int32_t k = 0; k < d->pBatches[b].NumStrips; ++k) {
            SPSX2Strip& strip = d->pBatches[b].pStrips[k];
            if (strip.Indices == nullptr)
                continue;
            const size_t count = static_cast<size_t>(strip.NumIndices > 0 ? strip.NumIndices + 2 : 0);
            const size_t listed = strip.NumIndices > 0 ? count : 0;
            strip.pXYZ = reinterpret_cast<tFEGeoVector*>(take(sizeof(tFEGeoVector) * listed));
            strip.pSTQ = reinterpret_cast<tFEGeoVector*>(take(sizeof(tFEGeoVector) * listed));
            for (size_t i = 0; i < listed; ++i) {
                strip.pXYZ[i] = d->pPositions[strip.Indices[i]];
                strip.pSTQ[i] = d->pUVs[strip.Indices[i]];
            }
        }
    }
    return d;
}

void CFEPSX2GeoManager::DestroyGeometry(void* geometry)
{
    // One call frees the whole model, since its batches, strips and streams lie in the same block.
    // Connected textures are not owned and stay alive.
    bFree(geometry);
}

void* CFEPSX2GeoManager::CreateTexture(void* raw, unsigned int size, unsigned int hash)
{
    if (raw == nullptr)
        return nullptr;
    bChunk name;
    if (!FindChunk(Region(raw, size), FEGEO_TEXTURE_NAME_CHUNK, 0, &name)) {
        bReportDataError("fe\\3DLogos.cmn", "a logo texture has no name chunk");
        return nullptr;
    }
    // The texture itself is the chunk right behind its name: a header, then the texels.
    const bChunk body = name.GetNext();
    DadiTextureData header;
    // The size is tested for being positive before the cast, as a negative one would turn into a
    // huge unsigned number.
    if (!body.IsValid() || !body.Read(0, &header) || header.TextureSize() <= 0 ||
        !body.Holds(sizeof header, static_cast<uint64_t>(header.TextureSize()))) {
        bReportDataError("fe\\3DLogos.cmn", "a logo texture is cut short");
        return nullptr;
    }
    const int bytes = body.GetSize();
    void* block = bMalloc(bytes, BMALLOC_LOW_END | BMALLOC_ALIGN_32);
    // The header goes along with the texels, because the texture object is built on this copy and
    // not on the item.
    std::memcpy(block, body.GetData(), static_cast<size_t>(bytes));
    DadiTexture* texture = new DadiTexture(static_cast<DadiTextureData*>(block));
    texture->ID = hash;
    TrackFeTexture(texture, true, FMTT_3DMODELS);
    // The handle keeps both parts, so it must be given back through DestroyTexture; a plain free
    // would leave the texture and its block behind.
    return new tFEGeoTexture{texture, block};
}

DadiTexture* CFEPSX2GeoManager::TextureOf(void* texture)
{
    return texture != nullptr ? static_cast<tFEGeoTexture*>(texture)->texture : nullptr;
}

void CFEPSX2GeoManager::DestroyTexture(void* texture)
{
    tFEGeoTexture* t = static_cast<tFEGeoTexture*>(texture);
    if (t == nullptr)
        return;
    // Tracking and the renderer's cache are cleared while the texture still exists, then the
    // object goes, and the block under it last. Models are not told: a batch still connected to
    // this texture must not be drawn afterwards.
    TrackFeTexture(t->texture, false, FMTT_3DMODELS);
    if (cFERender::mFERenderInstance != nullptr)
        cFERender::mFERenderInstance->UncacheTexture(t->texture);
    delete t->texture;
    bFree(t->block);
    delete t;
}

void CFEPSX2GeoManager::ConnectTexture(void* geometry, void* texture, unsigned int index)
{
    PSX2StripData* d = static_cast<PSX2StripData*>(geometry);
    if (d == nullptr)
        return;
    // A null handle yields a null texture, so connecting null takes a texture off its batch.
    DadiTexture* t = TextureOf(texture);
    if (index < static_cast<unsigned>(d->NumBatches)) {
        d->pBatches[index].pTexture = t;
        return;
    }
    const int b = ReflectionBatch(d, index);
    // An index past the last reflection map changes nothing.
    if (b >= 0)
        d->pBatches[b].pReflectionMap = t;
}

unsigned int CFEPSX2GeoManager::GetNumTextures(void* geometry)
{
    return geometry != nullptr ? ModelTextureCount(static_cast<PSX2StripData*>(geometry)) : 0;
}

unsigned int CFEPSX2GeoManager::GetTextureHash(void* geometry, unsigned int index)
{
    const PSX2StripData* d = static_cast<PSX2StripData*>(geometry);
    if (d == nullptr)
        return 0;
    if (index < static_cast<unsigned>(d->NumBatches))
        return d->pBatches[index].TextureHash;
    const int b = ReflectionBatch(d, index);
    // Zero for an index that names no texture, as GetRawTextureHash answers for the raw item.
    return b >= 0 ? d->pBatches[b].ReflectionHash : 0;
}

void CFEPSX2GeoManager::Render(void* geometry, SFEGeoRenderProperties* properties)
{
    if (geometry == nullptr || properties == nullptr)
        return;
    // Copies of the three matrices replaced below. The world transform is not among them: the
    // inner Render leaves it at identity.
    const bMatrix4x4 savedW2V = DadiMatrixSystem::arW2V;
    const bMatrix4x4 savedV2S = DadiMatrixSystem::arV2S;
    const bMatrix4x4 savedOuter = DadiMatrixSystem::arV2outerClip;
    bMatrix4x4 identity = kIdentity;
    // With the view at identity the model's own transform leads directly into view space.
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, identity);
    bMatrix4x4 v2s;
    if (properties->ulFlags & FEGEO_PARALLEL) {
        // Depth about the middle of the range: a logo placed at the screen's
        // own depths (a little in front of 0) keeps every vertex in range,
        // nearer vertices deeper as the depth test wants.
        arBuildParallelMatrix(v2s, 640.0f, 480.0f, -32768.0f, 32767.0f, 65535.0f, 0.0f);
        // Anything the parallel projection puts on the drawing area is inside:
        // the unit cube spans it with room to spare.
        bMatrix4x4 outer = kIdentity;
        // Rows scaled this way bring a screen coordinate of 640 to about 0.16 and a depth of 32767
        // to about 0.5, both well within 1.
        outer.m11 = 1.0f / 4096.0f;
        outer.m22 = 1.0f / 4096.0f;
        outer.m33 = 1.0f / 65536.0f;
        DadiMatrixSystem::arV2outerClip = outer;
    } else {
        // 500 is the tangent of the 16-bit angle 8192 (45 degrees) taken of 500.
        arBuildProjectionMatrix(v2s, 16384, 0.857f, 500.0f / std::tan(3.14159265f / 4.0f), 0.5f, 65535.0f, 65535.0f,
                                0.0f);
        // Uses the same angle and the same 0.5 as the projection above; a change to one belongs in
        // the other.
        arBuildClipMatrix(DadiMatrixSystem::arV2outerClip, 4096.0f, 4096.0f, 16384, 0.5f);
    }
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_PROJECTION, v2s);
    // Kept in the variable as well as sent, because packets in a display list carry their own
    // copy, which SendStrip takes from here. Both are put back after the model.
    sTest = (properties->ulFlags & FEGEO_NO_DEPTH_TEST) ? kTestFrontEnd : kTestScene;
    Send(GS_TEST_1, sTest);
    Render(static_cast<PSX2StripData*>(geometry), properties->stTransform);
    Send(GS_TEST_1, kTestFrontEnd);
    sTest = kTestFrontEnd;
    DadiMatrixSystem::arV2outerClip = savedOuter;
    bMatrix4x4 w2v = savedW2V, v2sBack = savedV2S;
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, w2v);
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_PROJECTION, v2sBack);
}

void CFEPSX2GeoManager::Render(PSX2StripData* d, const bMatrix4x4& matrix)
{
    // The world stays at identity, so neither the CTM nor FinalClip contains the model's matrix;
    // it goes to the packets as a separate argument.
    bMatrix4x4 identity = kIdentity;
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, identity);
    DadiMatrixSystem::RebuildCTM(0);
    DadiMatrixSystem::RebuildCCM(0);
    bMultMatrices(&FinalClip, &DadiMatrixSystem::arL2V, &DadiMatrixSystem::arV2outerClip);
    LoadVU1Program(VU1_SOLID);

    // The reflection's texture coordinates: the normal turned with the model
    // (its rows normalised, no translation), then mapped onto the sphere map.
    bMatrix4x4 n = matrix;
    float* rows = &n.m11;
    for (int r = 0; r < 3; ++r) {
        float* row = rows + 4 * r;
        const float len = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
        // A row of length zero is left alone rather than divided by zero.
        if (len > 0.0f)
            for (int c = 0; c < 3; ++c)
                row[c] /= len;
    }
    n.m41 = n.m42 = n.m43 = 0.0f;
    // Maps x and y from -1..1 to 0..1 and turns y over. On an unrotated model the normal (0, 0, 1)
    // lands in the middle at (0.5, 0.5), (1, 0, 0) at (1, 0.5) and (0, 1, 0) at (0.5, 0).
    const bMatrix4x4 p = {0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1};
    bMatrix4x4 e;
    bMultMatrices(&e, &n, &p);

    bMatrix4x4 model = matrix;
    // The transfer reads the chunks where they lie: in the console's memory.
    static tChunkBuffers* sBuffers = nullptr;
    // Allocated at the first draw and kept for later ones.
    if (sBuffers == nullptr)
        sBuffers = static_cast<tChunkBuffers*>(bMalloc(sizeof(tChunkBuffers), BMALLOC_ALIGN_32));
    tChunkBuffers& buffers = *sBuffers;
    // Declared outside the batch loop: the buffer half keeps alternating and the packet number
    // keeps rising from one batch to the next.
    int half = 0;
    int index = 0;
    for (int32_t b = 0; b < d->NumBatches; ++b) {
        SStripBatch& batch = d->pBatches[b];
        // A batch without a texture skips this pass but may still get its reflection.
        if (batch.pTexture != nullptr && pTextureManager != nullptr) {
            if (!InList())
                WaitForDataTransfer();
            pTextureManager->CachedUploadTexture(batch.pTexture, InList());
            Send(GS_CLAMP_1, ClampOf(batch.Flags));
            Send(GS_ALPHA_1, kAlphaBlend);
            if (!InList()) {
                // Drawn at once the texture goes to the registers here: the
                // first chunk's own register writes would set the clamp back.
                Send(GS_TEXFLUSH, 0);
                Send(GS_TEX0_1, batch.pTexture->TEX0);
            }
            // Set anew for each batch, so that in a display list its first chunk brings the
            // batch's own texture.
            bool first = true;
            for (int32_t s = 0; s < batch.NumStrips; ++s)
                SendStrip(batch.pStrips[s], first, batch.pTexture->TEX0, sTest, model, index);
        }
        // The flag and a connected map are both needed. This runs after the batch's ordinary pass,
        // since the reflection is blended over what that pass drew.
        if ((batch.Flags & FEGEO_REFLECT) && batch.pReflectionMap != nullptr && pTextureManager != nullptr &&
            !InList()) {
            WaitForDataTransfer();
            pTextureManager->CachedUploadTexture(batch.pReflectionMap, false);
            Send(GS_CLAMP_1, kClampBoth);
            Send(GS_ALPHA_1, FEGeoBlendAdditive ? kAlphaAdditive : kAlphaBlend);
            // The flush comes after the upload and before the first chunk, so that no texels
            // cached from the earlier texture are drawn.
            Send(GS_TEXFLUSH, 0);
            Send(GS_TEX0_1, batch.pReflectionMap->TEX0);
            const uint32_t bits[4] = {static_cast<uint32_t>(FEGeoVertexColor), static_cast<uint32_t>(FEGeoVertexColor),
                                      static_cast<uint32_t>(FEGeoVertexColor), static_cast<uint32_t>(FEGeoAlphaBlend)};
            for (int32_t s = 0; s < batch.NumStrips; ++s)
                SendReflection(d, batch.pStrips[s], buffers, half, model, [d, &e, &bits](uint16_t i, tFEGeoVector& out) {
                    const float* nv = d->pNormals[i].v;
                    const float u = nv[0] * e.m11 + nv[1] * e.m21 + nv[2] * e.m31 + e.m41;
                    const float v = nv[0] * e.m12 + nv[1] * e.m22 + nv[2] * e.m32 + e.m42;
                    out = {{u, v, 1.0f, 1.0f}};
                    SetLowBits(out, bits);
                });
        }
    }
    // Waits for the chunks still being read: the next draw refills the shared buffers, and the
    // caller may free the model once this returns.
    if (!InList())
        WaitForDataTransfer();
    Send(GS_CLAMP_1, kClampBoth);
    Send(GS_ALPHA_1, kAlphaBlend);
}
