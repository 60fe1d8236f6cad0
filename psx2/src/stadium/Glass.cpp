/*
 * Finds the vertical edges of the arena's glass triangles, sorts them by angle round the rink, and
 * uses that list to pick, sway, hide and shimmer panes. Loading runs in order: initBars clears the
 * state, PushGlassIntoGlassModule collects bars and fills the shimmer streams, and sortbars builds
 * the draw chain, sorts, pairs and links. After that, WobbleStep moves strip vertices in place and
 * RecalculateGlassTransparency rewrites the streams. The chain refers to both by address, so
 * RenderGlassSecondPass shows the changes without a rebuild, and neither may move before
 * closeBars.
 */
#include "psx2/src/stadium/Glass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bMemory.h"
#include "host/dma/Dma.h"
#include "host/vif/Vif1.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/render/VUpacket.h"
#include "psx2/src/stadium/Stadium.h"
#include "psx2/src/stadium/StadiumStrips.h"
#include "psx2/src/texture/tTextureManager.h"
#include "host/gs/libgraph.h"

// twin, othertwin and ref hold addresses of slots in these two arrays, so the arrays must not be
// reordered or moved once sortbars has linked them.
vert* sortedbars = nullptr;
vert* sortedbarsREF = nullptr;
int numbars = 0;
int numbarsREF = 0;
gentriDef* pRGBAStream = nullptr;
gentriDef* pSTQStream = nullptr;
gentriDef* m_pDB = nullptr;
DadiTexture* reflectTex = nullptr;

int Wobbler = -1;
float WobblerI = 0.0f;
float fWobbleClock = 0.0f;
float fIntensityMax = 300.0f;

float fScaleX = 2.5f;
float fScaleY = 2.5f;
float fUVScaleX = 0.375f;
float fUVScaleY = 0.375f;
int bUpdateGlassTransparency = 1;
float glassXLimit = 13.0f;

namespace {

// The shimmer adds to what is there: (source - 0) x source alpha + destination.
constexpr int vA = 0, vB = 2, vC = 0, vD = 1, vFIX = 0;
// Comes to 2 << 2 | 1 << 6 = 0x48. The destination is added whole, so the shimmer can brighten the
// picture but not darken it.
constexpr uint64_t kShimmerAlpha = uint64_t(vA) | uint64_t(vB) << 2 | uint64_t(vC) << 4 | uint64_t(vD) << 6 |
                                   uint64_t(vFIX) << 32;
// (source - destination) x source alpha + destination, the ordinary blend that is put back after
// the shimmer.
constexpr uint64_t kNormalAlpha = 0x44;

// Two points stand on one vertical when they are this close in x and y.
constexpr float kOnVertical = 0.002f;
// A bar's triangle is no wider than this (quick distance).
constexpr float kMaxPaneWidth = 4.0f;
// A pane's two bars lie within this many angle units round the rink.
constexpr int kMaxPaneAngle = 1100;
// Seconds on fWobbleClock, not of play: with two steps a frame, the 4 pass in about 2 seconds.
constexpr float kWobbleTime = 4.0f;
constexpr float kMinWobbleForce = 40.0f;
// Counted in sorted bars, not in panes; an index that lands on a bar without BAR_PANE_FIRST moves
// nothing.
constexpr int kWobbleReach = 8;
constexpr float kShimmerStrength = 20.0f;
// The shimmer chain's blocks: a strip block of four quadwords, the colour
// and texture-coordinate references, the start of the program.
constexpr int kChainQuadwordsPerStrip = 7;
// Vector unit addresses in quadwords. Two tag quadwords sit at 0x27, then three per vertex from
// 0x29: texture coordinates, colour, position.
constexpr uint32_t kVuStripTags = 0x27;
constexpr uint32_t kVuSTQ = 0x29;
constexpr uint32_t kVuRGBA = 0x2A;
// UNPACK counts are eight bits: a strip's three quadwords per vertex must
// fit one.
constexpr int kMaxChainStripVertices = 85;

// Working lists in strip order. They live only until sortbars has copied them into the sorted
// arrays.
vert* bars = nullptr;
vert* barsREF = nullptr;
stadiumSubSet* gGlassSubset = nullptr;

// The stream words are integers, so the float's bits are copied, not its value: 1.0f is stored as
// 0x3F800000.
void PutFloat(gentriDef* q, int word, float value) { std::memcpy(&q->w[word], &value, 4); }

bool OnVertical(const triDef* a, const triDef* b)
{
    return std::fabs(a->x - b->x) < kOnVertical && std::fabs(a->y - b->y) < kOnVertical;
}

// |dx| + |dy| - min(|dx|, |dy|) / 2 over x and y.
float QuickDistance(const triDef* a, const triDef* b)
{
    const float dx = std::fabs(a->x - b->x);
    const float dy = std::fabs(a->y - b->y);
    return dx + dy - std::min(dx, dy) / 2.0f;
}

bVector3 Position(const triDef* p) { return bVector3(p->x, p->y, p->z); }

// Room for MAX_GLASS_BARS entries, with no constructor run on them. AddToBarsII sets each one as
// it is taken, so entries at or past the count must not be read.
vert* NewBarList()
{
    return static_cast<vert*>(bMalloc(static_cast<int>(sizeof(vert)) * MAX_GLASS_BARS, 0));
}

void FreeList(vert*& list)
{
    if (list != nullptr)
        bFree(list);
    list = nullptr;
}

template <class T>
void FreeOwned(T*& p)
{
    if (p != nullptr)
        bFree(p);
    p = nullptr;
}

// The geometry the glass subset came from, for its material names.
const geoStripStruct* GlassGeometry()
{
    return stadiumGeoManager.m_pGSP != nullptr ? stadiumGeoManager.m_pGSP : &StadiumGEOMETRY;
}

// Only the first five letters count, and their case matters: "Glass02" passes, "glass" does not.
// Without a name list no material passes, so no bars are collected.
bool IsGlassMaterial(uint32_t material)
{
    const geoStripStruct* geo = GlassGeometry();
    if (geo->nameList == nullptr || material >= static_cast<uint32_t>(geo->numMaterials))
        return false;
    return std::strncmp(geo->nameList[material], "Glass", 5) == 0;
}

// The triangle whose first vertex is `vertex` (its position p0), with its
// stream entries: adds the bar it has, if any.
void AddToBarsII(triDef* p0, VertexDataNew* vertex, gentriDef* rgba, gentriDef* stq)
{
    triDef* p1 = &vertex[1].pos;
    triDef* p2 = &vertex[2].pos;
    // The low half of the third vertex's w, read as signed, is negative when bit 15 is set (0x8000
    // reads as -32768). Such a triangle gives no bar.
    if (static_cast<int16_t>(p2->w & 0xFFFFu) < 0)
        return;
    // The first vertex alone decides the side, and a height of exactly 0 counts as the mirror
    // image.
    const bool mirror = p0->z <= 0.0f;
    vert* list = mirror ? barsREF : bars;
    int& count = mirror ? numbarsREF : numbars;
    // Once a list is full, further bars are dropped rather than written past its end.
    if (list == nullptr || count >= MAX_GLASS_BARS)
        return;

    int kind = 0, a = 0, b = 0;
    triDef* other = nullptr;
    // The edges are tried in a fixed order and the first vertical one wins, so a triangle yields
    // at most one bar. The width test then measures from that edge to the third vertex, which
    // keeps out long triangles.
    if (OnVertical(p0, p1) && QuickDistance(p0, p2) < kMaxPaneWidth) {
        kind = BAR_EDGE_01, a = 0, b = 1, other = p2;
    } else if (OnVertical(p0, p2) && QuickDistance(p0, p1) < kMaxPaneWidth) {
        kind = BAR_EDGE_02, a = 0, b = 2, other = p1;
    } else if (OnVertical(p1, p2) && QuickDistance(p0, p1) < kMaxPaneWidth) {
        kind = BAR_EDGE_12, a = 1, b = 2, other = p0;
    } else {
        return;
    }
    // From here on a is the higher end, whatever way the strip runs. The swap has to come before
    // the pointers below are taken, since vertex and stream entries share these offsets.
    if (vertex[b].pos.z > vertex[a].pos.z)
        std::swap(a, b);

    vert& bar = list[count++];
    bar = vert{};
    bar.kind = kind;
    bar.other = other;
    bar.topVD = &vertex[a];
    bar.bottomVD = &vertex[b];
    bar.top = &vertex[a].pos;
    bar.bottom = &vertex[b].pos;
    bar.topRGBA = rgba + a;
    bar.bottomRGBA = rgba + b;
    bar.topSTQ = stq + a;
    bar.bottomSTQ = stq + b;
    // Kept apart from top and bottom because MakeOrBreakPane counts two vertices on from it to
    // reach the one that closes the triangle.
    bar.begin = p0;
    bar.broke = 0;
    bar.bangle = bATan(bar.bottom->x, bar.bottom->y);

    // Both vectors lie in the triangle's plane, one along the bar and one towards the third
    // vertex, so their cross product stands square to the glass.
    const bVector3 down = Position(bar.bottom) - Position(bar.top);
    const bVector3 across = Position(bar.bottom) - Position(other);
    bVector3 n;
    bCross(&n, &down, &across);
    bNormalize(&bar.normal, &n);
    const bVector2 flat(bar.normal.x, bar.normal.y);
    bNormalize(&bar.normalV2, &flat);
}

// Sorts by angle round the rink (ties keep their order, as picking the
// smallest, earliest bar each time does), pairs the bars into panes and
// finds each bar's neighbour on the same post.
vert* SortAndPair(vert* list, int count)
{
    if (count <= 0)
        return nullptr;
    vert* sorted = static_cast<vert*>(bMalloc(static_cast<int>(sizeof(vert)) * count, 0));
    std::copy(list, list + count, sorted);
    std::stable_sort(sorted, sorted + count, [](const vert& a, const vert& b) { return a.bangle < b.bangle; });
    // Cleared and filled only after the sort, because the links are addresses of slots and sorting
    // would leave them pointing at other bars.
    for (int i = 0; i < count; ++i)
        sorted[i].twin = sorted[i].othertwin = nullptr;
    for (int i = 0; i < count; ++i) {
        vert& bi = sorted[i];
        for (int j = 0; j < count; ++j) {
            if (i == j)
                continue;
            vert& bj = sorted[j];
            // Two triangles make a pane when each one's third vertex stands on the other's post.
            // In a strip v0 v1 | v2 v3 with posts at P and Q, the first triangle has its bar at P
            // and its third vertex v2 at Q; the second has its bar at Q and its third vertex v1 at
            // P.
            if ((bi.kind & (BAR_PANE_FIRST | BAR_PANE_TWIN)) == 0 && OnVertical(bi.bottom, bj.other) &&
                OnVertical(bj.bottom, bi.other)) {
                bi.kind |= BAR_PANE_FIRST;
                bj.kind |= BAR_PANE_TWIN;
                bi.twin = &bj;
                bj.twin = &bi;
            }
            // A bar on the same post belongs to the adjoining pane. If several stand there, the
            // last one in sorted order is kept.
            if (OnVertical(bi.bottom, bj.bottom))
                bi.othertwin = &bj;
        }
    }
    return sorted;
}

bool SameXY(const triDef* a, const triDef* b) { return OnVertical(a, b); }

// Each pane above the ice finds the first bar of its mirror image: the
// same posts, read either way round.
void LinkMirrors()
{
    for (int i = 0; i < numbars; ++i) {
        vert& bar = sortedbars[i];
        if ((bar.kind & BAR_PANE_FIRST) == 0)
            continue;
        // Only x and y are compared below, so the differing heights of a pane and its image do not
        // matter. ref stays null when no image is found, and users of it test for that.
        bar.ref = nullptr;
        for (int j = 0; j < numbarsREF; ++j) {
            vert& m = sortedbarsREF[j];
            if ((m.kind & BAR_PANE_FIRST) == 0)
                continue;
            if ((SameXY(m.top, bar.top) && SameXY(m.other, bar.other)) ||
                (SameXY(m.top, bar.other) && SameXY(m.other, bar.top)))
                bar.ref = &m;
        }
    }
}

// A chain that draws every glass strip again with the shimmer streams in
// place of its own colours and texture coordinates; the vertices' positions
// are read where they lie.
void BuildGlassSecondPassBuffer()
{
    FreeOwned(m_pDB);
    stadiumSubSet* glass = gGlassSubset;
    if (glass == nullptr || glass->m_nStripCount < 1 || glass->m_pData == nullptr || pRGBAStream == nullptr)
        return;
    int strips = 0;
    ForEachStrip(glass->m_pData, glass->m_nStripCount, [&](const tStripView&) { ++strips; });
    // Seven quadwords for each strip plus one for the closing tag: 2 strips take 16 x 15 = 240
    // bytes. Strips skipped below are counted too, so the room may exceed what is written.
    m_pDB = static_cast<gentriDef*>(bMalloc(16 * (kChainQuadwordsPerStrip * strips + 1), 0));
    uint64_t* p = reinterpret_cast<uint64_t*>(m_pDB);
    int first = 0;
    ForEachStrip(glass->m_pData, glass->m_nStripCount, [&](const tStripView& strip) {
        const int n = strip.count;
        // The stream offset moves on before a strip can be skipped. The streams hold entries for
        // every strip, so otherwise all later strips would take the wrong colours and coordinates.
        const int base = first;
        first += n;
        float cull;
        std::memcpy(&cull, &strip.header[0], 4);
        if (cull == 1.0f || n < 1 || n > kMaxChainStripVertices)
            return;
        const uint32_t quadwords = static_cast<uint32_t>(3 * n);
        const uint32_t count = static_cast<uint32_t>(n);
        // p counts 64-bit words, two to a quadword. Each DMA tag fills the low half and carries
        // two VIF codes in the high half; this one is followed by the strip's two tag quadwords.
        p[0] = dmaTag(DMA_TAG_CNT, 2, 0);
        p[1] = VuVifPair(vifCode(VIF_STCYCL, 0, 0x0101), vifUnpack(VIF_V4_32, 2, kVuStripTags, false, true));
        p[2] = STRIP_SPLIT_TAG;
        p[3] = STRIP_REGISTERS;
        p[4] = STRIP_TAG + count;
        p[5] = STRIP_REGISTERS;
        // The whole vertices go up first, three quadwords each, and the two streams then overwrite
        // parts of them. In the other order the strip's own colours would win.
        p[6] = dmaTag(DMA_TAG_REFS, quadwords, dmaAddress(strip.vertices));
        p[7] = VuVifPair(vifCode(VIF_NOP, 0, 0), vifUnpack(VIF_V4_32, quadwords, kVuSTQ, false, true));
        p[8] = dmaTag(DMA_TAG_REFS, count, dmaAddress(pRGBAStream + base));
        // Cycle 0x0103 writes one quadword and steps on three, so with 4 vertices the colours land
        // at 0x2A, 0x2D, 0x30 and 0x33 and the positions between them stay.
        p[9] = VuVifPair(vifCode(VIF_STCYCL, 0, 0x0103), vifUnpack(VIF_V4_32, count, kVuRGBA, false, true));
        p[10] = dmaTag(DMA_TAG_REFS, count, dmaAddress(pSTQStream + base));
        p[11] = VuVifPair(vifCode(VIF_STCYCL, 0, 0x0103), vifUnpack(VIF_V4_32, count, kVuSTQ, false, true));
        p[12] = dmaTag(DMA_TAG_CNT, 0, 0);
        // Puts the write cycle back to one after another before starting the program at address 0.
        p[13] = VuVifPair(vifCode(VIF_STCYCL, 0, 0x0101), vifCode(VIF_MSCAL, 0, 0));
        p += 2 * kChainQuadwordsPerStrip;
    });
    // Returns to the chain that RenderGlassSecondPass calls this one from.
    p[0] = dmaTag(DMA_TAG_RET, 0, 0);
    p[1] = 0;
}

// Bars past the end of the ring wrap round a ring of numbars - 1 bars, the
// way the wobble has always counted them, stepping as often as it takes so
// that a short ring is never read outside.
int WrapRound(int i)
{
    // With 101 bars the ring is 100: -3 becomes 97, 100 stays, and 103 becomes (102 % 100) + 1 =
    // 3. With one bar or none the result is 0, which IsPaneFirst then checks against numbars.
    const int ring = numbars - 1;
    if (ring <= 0)
        return 0;
    if (i < 0) {
        i %= ring;
        if (i < 0)
            i += ring;
    } else if (i > ring) {
        i = (i - 1) % ring + 1;
    }
    return i;
}

// Pane numbers come from outside, so range, a missing list and the kind of bar are all tested
// before the entry is used.
bool IsPaneFirst(int index)
{
    return index >= 0 && index < numbars && sortedbars != nullptr && (sortedbars[index].kind & BAR_PANE_FIRST) != 0;
}

void Straighten(vert* bar)
{
    if (bar == nullptr)
        return;
    bar->top->x = bar->bottom->x;
    bar->top->y = bar->bottom->y;
}

// The mirror image hangs upside down: its bottom is what sways.
void StraightenMirror(vert* bar)
{
    if (bar == nullptr)
        return;
    bar->bottom->x = bar->top->x;
    bar->bottom->y = bar->top->y;
}

void WobblePane(int index, float amount)
{
    if (!IsPaneFirst(index))
        return;
    vert& bar = sortedbars[index];
    // Standing the posts up first keeps the sway from adding up frame after frame. It also makes
    // `down` purely vertical, so the normal has no z part and the push leaves the pane's height
    // alone.
    Straighten(&bar);
    Straighten(bar.othertwin);
    if (bar.ref != nullptr) {
        StraightenMirror(bar.ref);
        StraightenMirror(bar.ref->othertwin);
    }
    if (bar.twin == nullptr)
        return;
    const bVector3 down = Position(bar.bottom) - Position(bar.top);
    const bVector3 along = Position(bar.bottom) - Position(bar.twin->bottom);
    bVector3 n;
    bCross(&n, &down, &along);
    bNormalize(&n, &n);
    const bVector3 push(n.x * amount, n.y * amount, n.z * amount);
    // The neighbour's edge on the same post gets the same push, or a gap would open between the
    // two panes.
    for (vert* moved : {&bar, bar.othertwin}) {
        if (moved == nullptr)
            continue;
        moved->top->x += push.x;
        moved->top->y += push.y;
        moved->top->z += push.z;
    }
}

// One step of the wobble. KeepWobblin and UpdateGlass both run it every
// frame, so the clock goes at twice the frame time.
void WobbleStep(float dt)
{
    if (Wobbler == -1)
        return;
    // Copied because Wobbler may be set to -1 below while this pass still needs the pane.
    int pane = Wobbler;
    fWobbleClock += dt;
    if (fWobbleClock > kWobbleTime) {
        // The last pass runs with the clock at 0, amplitude 0: it stands the
        // panes that swayed straight again.
        fWobbleClock = 0.0f;
        Wobbler = -1;
    }
    const float t = fWobbleClock;
    // One full swing per clock second, fading evenly to nothing at 4. At t = 0.25 the sine is 1,
    // so the amplitude is -WobblerI x 3.75 / 4, or about -0.94 of the strength.
    const float amplitude = WobblerI * -std::sin(2.0f * 3.1415f * t) * (kWobbleTime - t) / kWobbleTime;
    // The push falls off with distance: the hit bar takes all of it, the next index half, the
    // eighth a ninth.
    for (int d = -kWobbleReach; d <= kWobbleReach; ++d)
        WobblePane(WrapRound(pane + d), amplitude / static_cast<float>(std::abs(d) + 1));
}

void SetShimmer(vert* bar, const bVector3& view, uint32_t alphaWord)
{
    if (bar == nullptr)
        return;
    const struct {
        VertexDataNew* vd;
        gentriDef* stq;
        gentriDef* rgba;
    } ends[2] = {{bar->topVD, bar->topSTQ, bar->topRGBA}, {bar->bottomVD, bar->bottomSTQ, bar->bottomRGBA}};
    // Only s, t and the alpha word change; the remaining words keep what PushGlassIntoGlassModule
    // stored.
    for (const auto& e : ends) {
        PutFloat(e.stq, 0, view.x + fUVScaleX * e.vd->s);
        PutFloat(e.stq, 1, view.y + fUVScaleY * e.vd->t);
        e.rgba->w[3] = alphaWord;
    }
}

} // namespace

void initBars()
{
    // Drops what an earlier arena left. The counts must be back at 0 before new bars are added,
    // since AddToBarsII appends at them.
    closeBars();
    bars = NewBarList();
    barsREF = NewBarList();
    Wobbler = -1;
    WobblerI = 0.0f;
    fWobbleClock = 0.0f;
    Inventory* textures = theInventory.FindInventory("textures");
    reflectTex = textures != nullptr ? textures->FindTexture("glassshimmer") : nullptr;
}

void PushGlassIntoGlassModule(stadiumSubSet& glass)
{
    // Kept for sortbars, which walks the same strips to build the chain.
    gGlassSubset = &glass;
    FreeOwned(pRGBAStream);
    FreeOwned(pSTQStream);
    int vertices = 0;
    ForEachStrip(glass.m_pData, glass.m_nStripCount, [&](const tStripView& strip) { vertices += strip.count; });
    // With no vertices the streams stay null, and the chain builder then makes no chain.
    if (vertices == 0)
        return;
    if (bars == nullptr)
        bars = NewBarList();
    if (barsREF == nullptr)
        barsREF = NewBarList();
    pRGBAStream = static_cast<gentriDef*>(bMalloc(16 * vertices, 0));
    pSTQStream = static_cast<gentriDef*>(bMalloc(16 * vertices, 0));
    // Starting values for every vertex: a neutral 128 colour with opaque alpha, and 1.0 throughout
    // the coordinates. The loop below then puts in the vertex's own s and t.
    for (int i = 0; i < vertices; ++i) {
        for (int c = 0; c < 3; ++c)
            PutFloat(&pRGBAStream[i], c, 128.0f);
        pRGBAStream[i].w[3] = VERTEX_ALPHA_OPAQUE;
        for (int c = 0; c < 4; ++c)
            PutFloat(&pSTQStream[i], c, 1.0f);
    }

    int first = 0;
    ForEachStrip(glass.m_pData, glass.m_nStripCount, [&](const tStripView& strip) {
        const bool glassStrip = (strip.header[1] & STRIP_FLAG_GLASS) != 0 && IsGlassMaterial(strip.material);
        for (int k = 0; k < strip.count; ++k) {
            VertexDataNew* v = &strip.vertices[k];
            // The last two vertices of a strip cannot begin a triangle: a strip of 4 is tried at 0
            // and 1 only.
            if (glassStrip && k < strip.count - 2)
                AddToBarsII(&v->pos, v, &pRGBAStream[first + k], &pSTQStream[first + k]);
            PutFloat(&pSTQStream[first + k], 0, v->s);
            PutFloat(&pSTQStream[first + k], 1, v->t);
        }
        first += strip.count;
    });
}

void sortbars()
{
    // Runs once per push, since the working lists are freed at the end. numbars and numbarsREF are
    // kept and from then on count the sorted arrays.
    FreeOwned(sortedbars);
    FreeOwned(sortedbarsREF);
    BuildGlassSecondPassBuffer();
    sortedbars = SortAndPair(bars, numbars);
    sortedbarsREF = SortAndPair(barsREF, numbarsREF);
    LinkMirrors();
    FreeList(bars);
    FreeList(barsREF);
}

void closeBars()
{
    FreeList(bars);
    FreeList(barsREF);
    FreeOwned(sortedbars);
    FreeOwned(sortedbarsREF);
    FreeOwned(pRGBAStream);
    FreeOwned(pSTQStream);
    FreeOwned(m_pDB);
    // reflectTex is left alone because it comes from the texture inventory and is not owned here.
    numbars = numbarsREF = 0;
    gGlassSubset = nullptr;
    Wobbler = -1;
    fWobbleClock = 0.0f;
}

int GetPane(float x, float y, pane* out)
{
    // Only the direction from the rink's centre matters, not how far out the point lies. With
    // posts at 1000 and 1600, a point at 1300 is in the pane; a point exactly at either post's
    // angle is not.
    const int a = bATan(x, y);
    for (int i = 0; i < numbars; ++i) {
        const vert& bar = sortedbars[i];
        if ((bar.kind & BAR_PANE_FIRST) == 0 || bar.twin == nullptr)
            continue;
        const int a1 = bar.bangle;
        const int a2 = bar.twin->bangle;
        if (std::abs(a1 - a2) >= kMaxPaneAngle)
            continue;
        if (!((a1 < a && a < a2) || (a2 < a && a < a1)))
            continue;
        // The search ends here instead of trying further panes, so a point behind such glass gives
        // -1.
        if (bar.top->x > glassXLimit || bar.top->x < -glassXLimit)
            return -1;
        if (out != nullptr) {
            out->A = bar.top;
            out->B = bar.bottom;
            out->C = bar.twin->top;
            out->D = bar.twin->bottom;
            out->index = i;
        }
        return i;
    }
    return -1;
}

int Stadium_GetGlassBreakInfo(bVector3* pos, bVector3*)
{
    return pos != nullptr ? GetPane(pos->x, pos->y, nullptr) : -1;
}

void MakeOrBreakPane(int index, int broken)
{
    if (!IsPaneFirst(index))
        return;
    vert& bar = sortedbars[index];
    bar.broke = broken ? 1 : 0;
    // A pane is two triangles, and its mirror image two more. All four change together, or the
    // reflection would still show glass that is gone.
    vert* hidden[4] = {&bar, bar.twin, bar.ref, bar.ref != nullptr ? bar.ref->twin : nullptr};
    for (vert* b : hidden) {
        if (b == nullptr)
            continue;
        // The vertex that closes the bar's triangle: with the bit set the
        // vector unit draws no triangle there.
        triDef* closing = reinterpret_cast<triDef*>(reinterpret_cast<char*>(b->begin) + 2 * sizeof(VertexDataNew));
        // 0 brings the triangle back: bars were only taken from triangles whose bit 15 was clear.
        closing->w = broken ? VERTEX_NO_TRIANGLE : 0u;
    }
}

void Stadium_WobbleGlassPane(long index, float force)
{
    // A hit during a running wobble is ignored instead of restarting it. The clock needs no reset
    // here, since the code that sets Wobbler to -1 also sets it to 0. An index of -1 from GetPane
    // leaves the wobble off.
    if (force < kMinWobbleForce || Wobbler != -1)
        return;
    Wobbler = static_cast<int>(index);
    // A force of 40 gives 0.25 - 360 / 2800, about 0.12; with the cap at 300, harder hits stop at
    // 0.25 - 100 / 2800, about 0.21.
    WobblerI = 0.25f + (std::min(force, fIntensityMax) - 400.0f) / 2800.0f;
}

// Panes are whole or broken by the effects and replays that know them.
void Stadium_ResetGlass() {}

void KeepWobblin(float dt) { WobbleStep(dt); }

void UpdateGlass(float dt)
{
    WobbleStep(dt);
    if (bUpdateGlassTransparency && numbars > 0)
        RecalculateGlassTransparency();
}

void RecalculateGlassTransparency()
{
    tBaseCameraController* controller = tCameraManager::GetCameraController();
    DadiCamera* camera = controller != nullptr ? controller->arCamera : nullptr;
    if (camera == nullptr || sortedbars == nullptr)
        return;
    bVector3 position, target;
    camera->GetPosition(&position);
    camera->GetTarget(&target);
    bVector3 direction = position - target;
    bNormalize(&direction, &direction);
    const bMatrix4x4& w2v = DadiMatrixSystem::arW2V;
    for (int i = 0; i < numbars; ++i) {
        vert& bar = sortedbars[i];
        // The first bar hands its values to its twin below, so both posts of a pane shimmer alike.
        // A bar without a partner is still handled on its own.
        if (bar.kind & BAR_PANE_TWIN)
            continue;
        const bVector3& n = bar.normal;
        const float facing = direction.x * n.x + direction.y * n.y + direction.z * n.z;
        // Squaring makes the side of the glass irrelevant: 0 when seen edge on, 20 x 0.25 = 5 at a
        // facing of 0.5, and 20 head on.
        const int a = static_cast<int>(kShimmerStrength * facing * facing);
        // The normal turned into view space shifts the texture, so the shimmer slides over the
        // glass as the camera turns. The normals date from loading and do not follow the wobble.
        const bVector3 view((n.x * w2v.m11 + n.y * w2v.m21 + n.z * w2v.m31) * fScaleX,
                            (n.x * w2v.m12 + n.y * w2v.m22 + n.z * w2v.m32) * fScaleY, 0.0f);
        const uint32_t alphaWord = VERTEX_ALPHA_BASE + static_cast<uint32_t>(a);
        SetShimmer(&bar, view, alphaWord);
        SetShimmer(bar.twin, view, alphaWord);
    }
}

void RenderGlassSecondPass()
{
    if (m_pDB == nullptr || reflectTex == nullptr || pTextureManager == nullptr || CURdbP == nullptr)
        return;
    pTextureManager->CachedUploadTexture(reflectTex, true);
    pTextureManager->SendGSad(GS_TEXFLUSH, 0, true);
    pTextureManager->SendGSad(GS_TEX0_1, reflectTex->TEX0, true);
    pTextureManager->SendGSad(GS_ALPHA_1, kShimmerAlpha, true);
    // 0 repeats the texture both ways, needed because the shifted coordinates run outside 0 to 1.
    pTextureManager->SendGSad(GS_CLAMP_1, 0, true);
    if (VUdbRoom(1)) {
        CURdbP[0] = dmaTag(DMA_TAG_CALL, 0, dmaAddress(m_pDB));
        CURdbP[1] = 0;
        CURdbP += 2;
    }
    // Sent even when there was no room for the call, because the additive blend has been set by
    // then and would carry over to later drawing.
    pTextureManager->SendGSad(GS_ALPHA_1, kNormalAlpha, true);
}
