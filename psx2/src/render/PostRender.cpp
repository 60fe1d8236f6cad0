/*
 * Gathers coloured quads and strip points into clusters and turns them into vector unit packets. A
 * caller picks a cluster with setTexture or setTextureAndAlpha, adds geometry, calls drawAll and
 * closes the frame with EndFrame. Vertices are written by appendVertex, which checks no bounds and
 * relies on roomForMore having been asked first. The state lives in globals, so one postRender can
 * exist at a time; currentCluster is the cluster being filled, and -1 turns the setters and adds
 * into no-ops until EndFrame.
 */
#include "psx2/src/render/PostRender.h"

#include <cstring>

#include "Global/src/gRender/RenderGame.h"
#include "bWare/inc/bMemory.h"
#include "host/dma/Dma.h"
#include "host/vif/Vif1.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/GsRegisterPacket.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/render/VUpacket.h"
#include "psx2/src/texture/tTextureManager.h"
#include "host/gs/libgraph.h"

tGeomPostRender* postDATAdb[2] = {nullptr, nullptr};
tGeomPostRender* postDATAp = nullptr;
int currentCluster = 0;
float divTrigger = 2.0f;
float fDivFullGeo = 2.0f;
float fDivGame = 2.0f;
unsigned int Col = 0;

namespace {

constexpr int kAllocFlags = 24;
constexpr uint32_t kNoDrawing = 0x8000u;

// Counts the points of the strip being added, across calls.
int stripPoint = 0;

template <typename T>
T* AllocArray(int count)
{
    return static_cast<T*>(bMalloc(static_cast<int>(sizeof(T)) * count, "postRender", __LINE__, kAllocFlags));
}

uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// A float whose low 8 mantissa bits carry a colour channel.
uint32_t WithChannel(float f, unsigned int channel) { return (Bits(f) & ~0xFFu) | (channel & 0xFFu); }

// Each channel is cut to its low 8 bits, not clamped, so 256 becomes 0. Red 255, green 128, blue 0
// and alpha 128 give 0x80FF8000.
unsigned int PackColour(int r, int g, int b, int a)
{
    return static_cast<unsigned int>(a & 0xFF) << 24 | static_cast<unsigned int>(r & 0xFF) << 16 |
           static_cast<unsigned int>(g & 0xFF) << 8 | static_cast<unsigned int>(b & 0xFF);
}

// The old vertices stay in the arrays, hidden by the zero count. Alpha and type must agree, since
// roomForMore works the alpha out again from the type: type 0 gives the default 0x44.
void ResetCluster(tGeomPostRender* batch, int c)
{
    batch->arTEX[c] = POSTRENDER_FREE_CLUSTER;
    batch->numVerts[c] = 0;
    batch->psxTEX[c] = 0;
    batch->type[c] = 0;
    batch->regAlpha[c] = POSTRENDER_DEFAULT_ALPHA;
    batch->regTest[c] = POSTRENDER_DEFAULT_TEST;
    batch->regFBA[c] = 0;
}

void FreeBatch(tGeomPostRender* batch)
{
    if (!batch)
        return;
    for (int c = 0; c < batch->numClusters; ++c) {
        bFree(batch->xyzwP[c]);
        bFree(batch->stqrgbaP[c]);
    }
    void* arrays[] = {batch->numVerts, batch->arTEX, batch->psxTEX, batch->type, batch->regAlpha,
                      batch->regTest, batch->regFBA, batch->xyzwP, batch->stqrgbaP};
    for (void* a : arrays)
        bFree(a);
    bFree(batch);
}

// FBA_1 straight to the GS from the list.
void SetFBAinplace(int fba)
{
    AddGsRegister(GS_FBA_1, fba ? 1 : 0);
}

} // namespace

uint64_t GetAlphaCode(int mode)
{
    switch (mode) {
    case 1:
    case 2: return 0x48;
    case 3: return 0x8000000029ull;
    case 4: return 0x46;
    case 5: return 0x80000000E1ull;
    case 6: return 0x2A;
    case 8: return 0x8000000009ull;
    default: return POSTRENDER_DEFAULT_ALPHA;
    }
}

// With counts at capacity and null textures, a fresh batch would draw all its zeroed vertices, so
// one meant for gathering needs ResetCluster first. At 54 clusters of 200 vertices the vertex
// arrays take 54 * 2 * 200 * 16 = 345600 bytes.
tGeomPostRender* BuildGeoPostRender(int clusters, int capacity)
{
    tGeomPostRender* batch = AllocArray<tGeomPostRender>(1);
    batch->startCluster = 0;
    batch->numClusters = clusters;
    batch->numVerts = AllocArray<int32_t>(clusters);
    batch->arTEX = AllocArray<DadiTexture*>(clusters);
    batch->psxTEX = AllocArray<uint64_t>(clusters);
    batch->type = AllocArray<int32_t>(clusters);
    batch->regAlpha = AllocArray<uint64_t>(clusters);
    batch->regTest = AllocArray<uint64_t>(clusters);
    batch->regFBA = AllocArray<int32_t>(clusters);
    batch->xyzwP = AllocArray<_DATA16*>(clusters);
    batch->stqrgbaP = AllocArray<_DATA16*>(clusters);
    batch->next = nullptr;
    for (int c = 0; c < clusters; ++c) {
        batch->numVerts[c] = capacity;
        batch->arTEX[c] = nullptr;
        batch->psxTEX[c] = 0;
        batch->type[c] = 0;
        batch->regAlpha[c] = POSTRENDER_DEFAULT_ALPHA;
        batch->regTest[c] = POSTRENDER_DEFAULT_TEST;
        batch->regFBA[c] = 0;
        // The vector unit reads these in place by DMA, so they are
        // quadword-aligned.
        batch->xyzwP[c] = static_cast<_DATA16*>(bMalloc(capacity * 16, "postRender", __LINE__, kAllocFlags));
        batch->stqrgbaP[c] = static_cast<_DATA16*>(bMalloc(capacity * 16, "postRender", __LINE__, kAllocFlags));
        std::memset(batch->xyzwP[c], 0, static_cast<size_t>(capacity) * 16);
        std::memset(batch->stqrgbaP[c], 0, static_cast<size_t>(capacity) * 16);
    }
    return batch;
}

void RenderPostRenderInPlace(tGeomPostRender* batch, float (*m)[4])
{
    bMatrix4x4 identity = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                           0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, identity);
    DadiMatrixSystem::RebuildCTM(0);
    DadiMatrixSystem::RebuildCCM(0);
    FinalClip = DadiMatrixSystem::arL2outerClip;
    auto ctm = reinterpret_cast<float (*)[4]>(&DadiMatrixSystem::arCTM);
    auto clip = reinterpret_cast<float (*)[4]>(&FinalClip);

    CURdbP = LinkVU1Program(VU1_SOLID, CURdbP);

    int index = 0;
    uint64_t lastAlpha = 0;
    uint64_t lastTest = 0;
    for (int c = batch->startCluster; c < batch->numClusters; ++c) {
        // The free marker is the number 65535 and not a real pointer, so it has to be ruled out
        // before the texture is uploaded or its TEX0 read.
        DadiTexture* texture = batch->arTEX[c];
        const int count = batch->numVerts[c];
        // A cluster claimed but never given geometry has nothing to send.
        if (texture == POSTRENDER_FREE_CLUSTER || count <= 0)
            continue;

        // A TEX0 set on the cluster wins and skips the upload. Otherwise the texture's own word is
        // read after the upload call, so a value the upload puts there is the one used.
        uint64_t tex0 = batch->psxTEX[c];
        if (!tex0 && texture) {
            if (pTextureManager)
                pTextureManager->CachedUploadTexture(texture, true);
            tex0 = texture->TEX0;
        }
        if (!tex0)
            tex0 = VU_TEX0_UNTEXTURED;
        const uint64_t alpha = batch->regAlpha[c];
        if (alpha != lastAlpha)
            lastTest = batch->regTest[c];
        lastAlpha = alpha;
        SetFBAinplace(batch->regFBA[c]);

        const bool textured = tex0 != VU_TEX0_UNTEXTURED;
        _DATA16* xyzw = batch->xyzwP[c];
        _DATA16* stq = batch->stqrgbaP[c];
        int remaining = count;
        uint64_t chunkTex0 = tex0;
        uint64_t chunkAlpha = alpha;
        int chunks = 0;
        // A chunk of exactly 62 goes whole: splitting it would only send a
        // last chunk of the two shared vertices, which draws nothing.
        while (remaining > VU_CHUNK_VERTS) {
            MakeVUpacketAlphainplace(xyzw, stq, VU_CHUNK_VERTS, chunkTex0, chunkAlpha, lastTest, ctm, m, clip,
                                     index++);
            // Each step moves on by 60 vertices and sends the last two again, because a strip
            // triangle needs the two vertices before it. A cluster of 200 sends 62 from 0, 60 and
            // 120, then the remaining 20 from 180.
            xyzw += VU_CHUNK_VERTS - VU_CHUNK_OVERLAP;
            stq += VU_CHUNK_VERTS - VU_CHUNK_OVERLAP;
            remaining -= VU_CHUNK_VERTS - VU_CHUNK_OVERLAP;
            chunkTex0 = textured ? 0 : VU_TEX0_UNTEXTURED_NEXT;
            chunkAlpha = 0;
            ++chunks;
        }
        MakeVUpacketAlphainplace(xyzw, stq, remaining, chunkTex0, chunkAlpha, lastTest, ctm, m, clip, index++);
        if (chunks > 0)
            lastAlpha = 0;
    }
}

postRender::postRender()
{
    for (tGeomPostRender*& batch : postDATAdb) {
        batch = BuildGeoPostRender(POSTRENDER_CLUSTERS, POSTRENDER_CAPACITY);
        for (int c = 0; c < batch->numClusters; ++c)
            ResetCluster(batch, c);
        batch->startCluster = 0;
    }
    postDATAp = postDATAdb[0];
    currentCluster = 0;
    stripPoint = 0;
}

postRender::~postRender()
{
    for (tGeomPostRender*& batch : postDATAdb) {
        FreeBatch(batch);
        batch = nullptr;
    }
    postDATAp = nullptr;
}

// Takes the first cluster from startCluster on that is free or holds the same texture with room,
// whatever its blend mode. A claimed cluster keeps the alpha it already has, so use
// setTextureAndAlpha when the mode matters.
void postRender::setTexture(DadiTexture* t)
{
    if (currentCluster == -1)
        return;
    tGeomPostRender* b = postDATAp;
    for (int c = b->startCluster; c < b->numClusters; ++c) {
        if (b->arTEX[c] == POSTRENDER_FREE_CLUSTER) {
            b->arTEX[c] = t;
            currentCluster = c;
            return;
        }
        if (b->arTEX[c] == t && b->numVerts[c] < POSTRENDER_QUAD_LIMIT) {
            currentCluster = c;
            return;
        }
    }
    currentCluster = -1;
}

int postRender::setTextureAndAlpha(DadiTexture* t, int mode)
{
    if (currentCluster == -1)
        return 0;
    tGeomPostRender* b = postDATAp;
    const uint64_t code = GetAlphaCode(mode);
    for (int c = b->startCluster; c < b->numClusters; ++c) {
        // The register value is compared and not the mode, so modes 1 and 2, both 0x48, share a
        // cluster. Its type then becomes the mode asked for last, which still gives the same
        // value.
        const bool reuse = b->arTEX[c] == t && b->regAlpha[c] == code && b->numVerts[c] < POSTRENDER_QUAD_LIMIT;
        const bool claim = b->arTEX[c] == POSTRENDER_FREE_CLUSTER;
        if (!reuse && !claim)
            continue;
        b->arTEX[c] = t;
        b->regAlpha[c] = code;
        b->type[c] = mode;
        currentCluster = c;
        return 1;
    }
    currentCluster = -1;
    return 0;
}

void postRender::setAlpha(int mode)
{
    if (currentCluster == -1)
        return;
    tGeomPostRender* b = postDATAp;
    const int c = currentCluster;
    const uint64_t code = GetAlphaCode(mode);
    // Quads already added keep the mode they were added with.
    if (b->numVerts[c] > 0 && b->regAlpha[c] != code) {
        setTextureAndAlpha(b->arTEX[c], mode);
        return;
    }
    b->regAlpha[c] = code;
    b->type[c] = mode;
}

void postRender::setTest(int value)
{
    if (currentCluster == -1)
        return;
    // The cast through 32 bits keeps a negative int out of the upper half: -1 is stored as
    // 0x00000000FFFFFFFF.
    postDATAp->regTest[currentCluster] = static_cast<uint64_t>(static_cast<uint32_t>(value));
}

// A quad is let in at 191 vertices at most and ends at 195, inside the 200 of the arrays. From 192
// on, the search runs again with the same texture and mode, so currentCluster may change in this
// call and must be read after it.
bool postRender::roomForMore()
{
    if (currentCluster == -1)
        return false;
    tGeomPostRender* b = postDATAp;
    if (b->numVerts[currentCluster] < POSTRENDER_QUAD_LIMIT)
        return true;
    return setTextureAndAlpha(b->arTEX[currentCluster], b->type[currentCluster]) != 0;
}

void postRender::appendVertex(const bVector3& position, float u, float v, unsigned int colour, bool noDrawing)
{
    tGeomPostRender* b = postDATAp;
    const int c = currentCluster;
    const int n = b->numVerts[c];
    _DATA16& xyzw = b->xyzwP[c][n];
    xyzw.word[0] = Bits(position.x);
    xyzw.word[1] = Bits(position.y);
    xyzw.word[2] = Bits(position.z);
    xyzw.word[3] = noDrawing ? kNoDrawing : 0;
    _DATA16& stq = b->stqrgbaP[c][n];
    // Colour rides in the low mantissa bits: u = 1.0 (0x3F800000) with red 0x80 is stored as
    // 0x3F800080, about 0.000015 more. WithChannel masks the shifted colour, so the channels above
    // do not leak in.
    stq.word[0] = WithChannel(u, colour >> 16);
    stq.word[1] = WithChannel(v, colour >> 8);
    stq.word[2] = WithChannel(1.0f, colour);
    stq.word[3] = colour >> 24;
    b->numVerts[c] = n + 1;
}

// Room is asked for once for the whole quad, so its four vertices stay together in one cluster.
void postRender::addQuad(bVector3* c[4], const bVector2* uv[4], unsigned int colour)
{
    if (!roomForMore())
        return;
    // Strip order: triangles (c0, c1, c3) and (c1, c3, c2). The first two
    // vertices draw nothing, so quads in one cluster never join.
    static constexpr int kOrder[4] = {0, 1, 3, 2};
    for (int i = 0; i < 4; ++i) {
        const int k = kOrder[i];
        appendVertex(*c[k], uv[k]->x, uv[k]->y, colour, i < 2);
    }
}

// Cuts the quad into n by n cells, n coming from the first edge alone. With a step of 2.0 an edge
// of 7.0 gives n = 3 and 9 cells; an edge of 2.1 gives 1, raised to 2, and 4 cells. At n = 8 the
// 64 cells need 256 vertices, more than one cluster takes, so addQuad switches clusters midway.
void postRender::buildsub(bVector3* c[4], const bVector2* uv[4], unsigned int colour)
{
    const float d = qdist3d(c[0]->x, c[0]->y, c[0]->z, c[1]->x, c[1]->y, c[1]->z);
    const float step = fullgeom ? fDivFullGeo : fDivGame;
    int n = static_cast<int>(d / step);
    // Fewer than two cells would not be a split (and none would lose the quad).
    if (n < 2)
        n = 2;
    if (n > 8)
        n = 8;

    // Eight cells need nine points along a side, so the upper limit on n also keeps the writes
    // inside these arrays.
    bVector3 points[9][9];
    bVector2 uvs[9][9];
    const float inv = 1.0f / static_cast<float>(n);
    for (int i = 0; i <= n; ++i) {
        // Row i runs from a point on the edge c0-c3 to one on c1-c2, and j walks along it.
        // Neighbouring cells read the same stored points, so no gap opens between them.
        const float f = static_cast<float>(i) * inv;
        const bVector3 left(c[0]->x + (c[3]->x - c[0]->x) * f, c[0]->y + (c[3]->y - c[0]->y) * f,
                            c[0]->z + (c[3]->z - c[0]->z) * f);
        const bVector3 right(c[1]->x + (c[2]->x - c[1]->x) * f, c[1]->y + (c[2]->y - c[1]->y) * f,
                             c[1]->z + (c[2]->z - c[1]->z) * f);
        const bVector2 uvLeft(uv[0]->x + (uv[3]->x - uv[0]->x) * f, uv[0]->y + (uv[3]->y - uv[0]->y) * f);
        const bVector2 uvRight(uv[1]->x + (uv[2]->x - uv[1]->x) * f, uv[1]->y + (uv[2]->y - uv[1]->y) * f);
        for (int j = 0; j <= n; ++j) {
            const float g = static_cast<float>(j) * inv;
            points[i][j] = bVector3(left.x + (right.x - left.x) * g, left.y + (right.y - left.y) * g,
                                    left.z + (right.z - left.z) * g);
            uvs[i][j] = bVector2(uvLeft.x + (uvRight.x - uvLeft.x) * g, uvLeft.y + (uvRight.y - uvLeft.y) * g);
        }
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // The corners go round the cell in the same order as c0 to c3 go round the quad, which
            // addQuad's strip order depends on.
            bVector3* cell[4] = {&points[i][j], &points[i][j + 1], &points[i + 1][j + 1], &points[i + 1][j]};
            const bVector2* cellUv[4] = {&uvs[i][j], &uvs[i][j + 1], &uvs[i + 1][j + 1], &uvs[i + 1][j]};
            addQuad(cell, cellUv, colour);
        }
    }
}

void postRender::addRectangle(bVector3* c0, bVector3* c1, bVector3* c2, bVector3* c3, bVector2* uv0, bVector2* uv1,
                              bVector2* uv2, bVector2* uv3, unsigned int colour, int subdivide)
{
    if (currentCluster == -1)
        return;
    Col = colour;
    bVector3* c[4] = {c0, c1, c2, c3};
    const bVector2* uv[4] = {uv0, uv1, uv2, uv3};
    // Only the first edge is measured, so a quad that is long the other way stays whole. Room is
    // checked before splitting to save the work; addQuad checks again for each cell.
    if (subdivide && qdist3d(c0->x, c0->y, c0->z, c1->x, c1->y, c1->z) > divTrigger) {
        if (roomForMore())
            buildsub(c, uv, colour);
        return;
    }
    addQuad(c, uv, colour);
}

void postRender::addRectangle(bVector3* c0, bVector3* c1, bVector3* c2, bVector3* c3, unsigned int colour)
{
    if (currentCluster == -1)
        return;
    Col = colour;
    // Only the coordinates are blanked. The current cluster's texture still applies, so a cluster
    // with a null texture has to be current for plain colour.
    const bVector2 zero(0.0f, 0.0f);
    bVector3* c[4] = {c0, c1, c2, c3};
    const bVector2* uv[4] = {&zero, &zero, &zero, &zero};
    addQuad(c, uv, colour);
}

void postRender::addRectangle(bVector3* c0, bVector3* c1, bVector3* c2, bVector3* c3, bVector2* uv0, bVector2* uv1,
                              bVector2* uv2, bVector2* uv3, int* rgba)
{
    if (currentCluster == -1)
        return;
    addRectangle(c0, c1, c2, c3, uv0, uv1, uv2, uv3, PackColour(rgba[0], rgba[1], rgba[2], rgba[3]), 1);
}

void postRender::addRectangle(bVector3* c0, bVector3* c1, bVector3* c2, bVector3* c3, bVector2* uv0, bVector2* uv1,
                              bVector2* uv2, bVector2* uv3, float r, float g, float b, float a)
{
    if (currentCluster == -1)
        return;
    addRectangle(c0, c1, c2, c3, uv0, uv1, uv2, uv3,
                 PackColour(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b), static_cast<int>(a)), 1);
}

void postRender::newAddTriStripPoint(bVector3* position, bVector2* uv, int* rgba, bool first)
{
    // The counter is shared by all strips, so the points of one strip must be added in a row.
    // Points 0 and 1 only set the strip up; point 2 completes the first triangle and draws.
    stripPoint = first ? 0 : stripPoint + 1;
    if (!roomForMore())
        return;
    // Strips may run past the quad limit but never past the arrays.
    if (postDATAp->numVerts[currentCluster] >= POSTRENDER_CAPACITY)
        return;
    appendVertex(*position, uv->x, uv->y, PackColour(rgba[0], rgba[1], rgba[2], rgba[3]), stripPoint < 2);
}

void postRender::drawAll(bMatrix4x4& m)
{
    RenderPostRenderInPlace(postDATAp, reinterpret_cast<float (*)[4]>(&m));
    postDATAp->startCluster = currentCluster + 1;
}

// The batch just filled is left alone, since its vertices are still to be read. Setting
// currentCluster to 0 also ends an exhausted state. Cluster 0 is then current but still marked
// free, and rendering passes over free clusters, so a texture must be set before anything is
// added.
void postRender::EndFrame()
{
    postDATAp = postDATAp == postDATAdb[0] ? postDATAdb[1] : postDATAdb[0];
    currentCluster = 0;
    postDATAp->startCluster = 0;
    for (int c = 0; c < postDATAp->numClusters; ++c)
        ResetCluster(postDATAp, c);
}
