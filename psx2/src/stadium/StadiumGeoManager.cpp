#include "psx2/src/stadium/StadiumGeoManager.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "Global/src/fe/FEManager.h"
#include "Global/src/gRender/RenderGame.h"
#include "Global/src/lights/IndepLights.h"
#include "bWare/inc/bMemory.h"
#include "host/dma/Dma.h"
#include "host/vif/Vif1.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/GsRegisterPacket.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/stadium/Glass.h"
#include "psx2/src/stadium/Ice.h"
#include "psx2/src/stadium/Stadium.h"
#include "host/gs/libgraph.h"

stadiumSubSet stadiumGeo = {0, nullptr, nullptr, nullptr, nullptr, "stadiumGeo"};
stadiumSubSet reflectGeo = {0, nullptr, nullptr, nullptr, nullptr, "reflectGeo"};
stadiumSubSet roofGeo = {0, nullptr, nullptr, nullptr, nullptr, "roofGeo"};
stadiumSubSet stadiumTransGeo = {0, nullptr, nullptr, nullptr, nullptr, "stadiumTransGeo"};
stadiumSubSet glassTransGeo = {0, nullptr, nullptr, nullptr, nullptr, "glassTransGeo"};
stadiumSubSet iceGeo = {0, nullptr, nullptr, nullptr, nullptr, "iceGeo"};
stadiumSubSet roofTransGeo = {0, nullptr, nullptr, nullptr, nullptr, "roofTransGeo"};

camcubes CameraCubes = {};
TwoCubes* pListOfCubes[MAX_CUBES_ON] = {};
StadiumGeoManager stadiumGeoManager;

int StadiumGeoManager::translev = 118;
int StadiumGeoManager::bDrawGlass = 1;
int StadiumGeoManager::bDrawGlassSecondPass = 1;
int StadiumGeoManager::bDrawGlassThirdPass = 1;
int StadiumGeoManager::nMode = 5;
int StadiumGeoManager::nVLue = 64;
int StadiumGeoManager::nKEEP = 0;

namespace {

constexpr float kCulled = 1.0f;

// Above this height a pair removes every strip, whatever its boxes say:
// from the gameplay cameras nothing up there is seen.
constexpr float kRemoveAbove = 4.5f;
constexpr float kClampLow = -0.03f;
constexpr float kClampHigh = 1.03f;
constexpr float kAny = 999999.0f;

stadiumSubSet* const kAllSubsets[] = {&stadiumGeo, &reflectGeo, &roofGeo, &stadiumTransGeo, &glassTransGeo, &iceGeo,
                                      &roofTransGeo};

// The packet buffer's margin over the counted chains.
constexpr int kPacketMargin = 64000;

// Chain quadwords.
constexpr int kTextureBlockQuadwords = 5;
constexpr int kStripBlockQuadwords = 5;
constexpr int kOverlap = 2;
constexpr uint32_t kDmaCnt2 = 0x10000002u;
constexpr uint32_t kDmaCnt0 = 0x10000000u;
constexpr uint32_t kDmaRefs = 0x40000000u;
constexpr uint32_t kDmaRet = 0x60000000u;
constexpr uint32_t kVifNop = 0x00000000u;
constexpr uint32_t kVifStcycl11 = 0x01000101u;
constexpr uint32_t kVifUnpackTags = 0x6C028027u;      // 2 quadwords to TOPS + 0x27
constexpr uint32_t kVifUnpackVertices = 0x6C008029u;  // to TOPS + 0x29, count in bits 16-23
constexpr uint32_t kVifMscal0 = 0x14000000u;
constexpr uint64_t kSplitTag = 0x302DC00000008003ull;
constexpr uint64_t kStripTag = 0x302E400000008000ull;
constexpr uint64_t kStripRegisters = gsGifRegisters({GS_ST, GS_RGBAQ, GS_XYZF2});
constexpr uint64_t kClampBoth = 5;
constexpr uint64_t kRepeat = 0;

// GS registers and values of the passes.
// Alpha test greater-or-equal 127, failing pixels write colour only; depth
// greater-or-equal: see-through geometry still colours the screen but does
// not hide what is drawn behind it later.
constexpr uint64_t kTestOpaque = 0x517FB;
// The same with the reference in bits 4-11.
constexpr uint64_t kTestTransBase = 0x5100B;
// Alpha less-or-equal 64, failing pixels not written.
constexpr uint64_t kTestGlassFaint = 0x50407;
constexpr uint64_t kTestDepthGequal = 0x50000;
// Source over destination by source alpha.
constexpr uint64_t kAlphaBlend = 0x44;

// The double buffer of the stadium programs, in quadwords.
constexpr int kDBBase = 0;
constexpr int kDBOffset = 512;

uint32_t Word(const float* p)
{
    uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

void SetWord(float* p, uint32_t w) { std::memcpy(p, &w, sizeof w); }

// One strip of the data as the walkers see it.
struct tStrip {
    float* material;  // its material header; null when it has none
    float* header;
    float* vertices;
    int count;        // vertices; 0 for a count of 0 or below
    float* next;
};

// The strip at p. False at the end marker and where the data ends before
// the strip does: a walk never leaves [p, end).
bool ReadStrip(float* p, float* end, tStrip* out)
{
    if (p == nullptr || end - p < 3)
        return false;
    if (p[0] == STRIP_END_MARK && p[1] == STRIP_END_MARK && p[2] == STRIP_END_MARK)
        return false;
    out->material = nullptr;
    if (p[0] == STRIP_MATERIAL_MARK) {
        if (end - p < STRIP_MATERIAL_WORDS)
            return false;
        out->material = p;
        p += STRIP_MATERIAL_WORDS;
    }
    if (end - p < STRIP_HEADER_WORDS)
        return false;
    out->header = p;
    const int n = static_cast<int>(Word(p + STRIP_COUNT_WORD));
    out->count = n > 0 ? n : 0;
    out->vertices = p + STRIP_HEADER_WORDS;
    if ((end - out->vertices) / STRIP_VERTEX_WORDS < out->count)
        return false;
    out->next = out->vertices + static_cast<ptrdiff_t>(STRIP_VERTEX_WORDS) * out->count;
    return true;
}

float* DataEnd(const geoStripStruct* gsp)
{
    if (gsp == nullptr || gsp->dataf == nullptr || gsp->howmany <= 0)
        return nullptr;
    return gsp->dataf + gsp->howmany;
}

// Walks a subset's strips: from its first material header through as many
// headers as it counts, a strip without a header going with the one before.
template <class Visit>
void ForEachSubsetStrip(const stadiumSubSet& set, const geoStripStruct* gsp, Visit visit)
{
    float* const end = DataEnd(gsp);
    float* p = set.m_pData;
    // A subset left from other data is not walked.
    if (end == nullptr || p == nullptr || p < gsp->dataf || p >= end)
        return;
    int headers = 0;
    tStrip s;
    while (ReadStrip(p, end, &s)) {
        if (s.material != nullptr) {
            if (headers == set.m_nStripCount)
                return;
            ++headers;
        }
        visit(s);
        p = s.next;
    }
}

// Strip blocks a strip of n vertices needs.
int StripBlocks(int n)
{
    if (n <= STAD_MAX_BLOCK_VERTS)
        return 1;
    const int step = STAD_MAX_BLOCK_VERTS - kOverlap;
    return 1 + (n - STAD_MAX_BLOCK_VERTS + step - 1) / step;
}

void PutQuad(gentriDef* q, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3)
{
    q->w[0] = w0;
    q->w[1] = w1;
    q->w[2] = w2;
    q->w[3] = w3;
}

void PutQuad64(gentriDef* q, uint64_t low, uint64_t high)
{
    PutQuad(q, static_cast<uint32_t>(low), static_cast<uint32_t>(low >> 32), static_cast<uint32_t>(high),
            static_cast<uint32_t>(high >> 32));
}

gentriDef* PutTextureBlock(gentriDef* q, uint64_t tex0, bool clamp)
{
    static_assert(GsRegisterBlockQuadwords(3) == kTextureBlockQuadwords, "a texture block is five quadwords");
    const tGsAD writes[] = {{0, GS_TEXFLUSH}, {tex0, GS_TEX0_1}, {clamp ? kClampBoth : kRepeat, GS_CLAMP_1}};
    PutGsRegisterBlock(reinterpret_cast<uint64_t*>(q), writes, 3, GS_PACKET_FLUSH, GS_AD_ONE_LOOP);
    // Animated materials rewrite the TEX0 word in place.
    AddtoScene(&q[3].w[0], tex0);
    return q + kTextureBlockQuadwords;
}

gentriDef* PutStripBlock(gentriDef* q, uint32_t address, int n)
{
    const uint32_t quadwords = 3u * static_cast<uint32_t>(n);
    PutQuad(q, kDmaCnt2, 0, kVifStcycl11, kVifUnpackTags);
    PutQuad64(q + 1, kSplitTag, kStripRegisters);
    PutQuad64(q + 2, kStripTag + static_cast<uint64_t>(n), kStripRegisters);
    // The vertices are read where they lie.
    PutQuad(q + 3, kDmaRefs | quadwords, address, kVifNop, kVifUnpackVertices | quadwords << 16);
    PutQuad(q + 4, kDmaCnt0, 0, kVifNop, kVifMscal0);
    return q + kStripBlockQuadwords;
}

unsigned CurrentArena() { return pFEManager != nullptr ? pFEManager->mArenaIndex : 0; }

bool ArenaHasNoIce()
{
    const unsigned arena = CurrentArena();
    return arena < NUM_STADIUMS && (gStadiumFlags[arena] & STADIUM_NO_ICE) != 0;
}

bool StrictlyInside(const float* v, float minX, float maxX, float minY, float maxY, float minZ, float maxZ)
{
    return minX < v[STRIP_VERTEX_X] && v[STRIP_VERTEX_X] < maxX && minY < v[STRIP_VERTEX_Y] && v[STRIP_VERTEX_Y] < maxY && minZ < v[STRIP_VERTEX_Z] && v[STRIP_VERTEX_Z] < maxZ;
}

// ---- The display list --------------------------------------------------------

uint64_t TransTest(int reference) { return static_cast<uint64_t>(reference) * 16 + kTestTransBase; }

// The double buffer and the program: the full-clipping one while fullgeom
// asks for everything, the fast one otherwise.
void BeginPass()
{
    CURdbP = SetDBinplace(CURdbP, kDBBase, kDBOffset);
    CURdbP = LinkVU1Program(fullgeom ? VU1_STAD : VU1_STAD2, CURdbP);
}

// Both halves of the double buffer get the matrices the chains draw with.
void SendMatrices()
{
    if (fullgeom) {
        std::memcpy(VU1Matrices[0], &DadiMatrixSystem::arL2V, sizeof VU1Matrices[0]);
        std::memcpy(VU1Matrices[1], &DadiMatrixSystem::arV2S, sizeof VU1Matrices[1]);
        std::memcpy(VU1Matrices[2], &DadiMatrixSystem::arV2outerClip, sizeof VU1Matrices[2]);
    } else {
        std::memcpy(VU1Matrices[0], &DadiMatrixSystem::arCTM, sizeof VU1Matrices[0]);
        std::memcpy(VU1Matrices[1], &DadiMatrixSystem::arV2S, sizeof VU1Matrices[1]);
        std::memcpy(VU1Matrices[2], &DadiMatrixSystem::arL2outerClip, sizeof VU1Matrices[2]);
    }
    CURdbP = BuildBothDmaMatrices(CURdbP);
}

void CallChain(const stadiumSubSet& set)
{
    const uint32_t address = set.m_pDMAPacket != nullptr ? dmaAddress(set.m_pDMAPacket) : 0;
    if (address == 0 || !VUdbRoom(1))
        return;
    CURdbP[0] = dmaTag(DMA_TAG_CALL, 0, address);
    CURdbP[1] = 0;
    CURdbP += 2;
}

void RebuildMatrices()
{
    DadiMatrixSystem::RebuildCTM(0);
    DadiMatrixSystem::RebuildCCM(0);
}

}  // namespace

void SetCubes(TwoCubes& c, const float see[6], const float remove[6])
{
    c.transMINX = see[0];
    c.transMAXX = see[1];
    c.transMINY = see[2];
    c.transMAXY = see[3];
    c.transMINZ = see[4];
    c.transMAXZ = see[5];
    c.delMINX = remove[0];
    c.delMAXX = remove[1];
    c.delMINY = remove[2];
    c.delMAXY = remove[3];
    c.delMINZ = remove[4];
    c.delMAXZ = remove[5];
    c.currState = 0;
}

StadiumGeoManager::~StadiumGeoManager() = default;

void StadiumGeoManager::AttachToGeoStripStruct(geoStripStruct* gsp)
{
    if (m_pPacketBuffer != nullptr)
        DetachFromGeoStripStruct();
    m_pGSP = gsp;
    m_nCountTriGeomInBytes = countTriGeom(gsp) + kPacketMargin;
    m_pPacketBuffer = static_cast<gentriDef*>(bMalloc(m_nCountTriGeomInBytes, 0x10));
    for (stadiumSubSet* set : kAllSubsets)
        set->m_pDMAPacket = nullptr;
    m_bRebuildDMAPackets = true;
}

void StadiumGeoManager::DetachFromGeoStripStruct()
{
    if (m_pPacketBuffer != nullptr) {
        // The last display list may still call the chains.
        WaitForDataTransfer();
        bFree(m_pPacketBuffer);
    }
    m_pPacketBuffer = nullptr;
    m_nCountTriGeomInBytes = 0;
    m_pGSP = nullptr;
    for (stadiumSubSet* set : kAllSubsets)
        set->m_pDMAPacket = nullptr;
}

namespace {

// Where the walk goes next: from the subset being collected, a header whose
// strip carries the flag starts the next subset.
struct tSubsetRule {
    int from;
    uint32_t flag;
    stadiumSubSet* to;
    eSubSetState next;
};

const tSubsetRule kSubsetRules[] = {
    {ES_SOLID_GEOMETRY, STRIP_FLAG_REFLECTED, &reflectGeo, ES_REFLECT_GEOMETRY},
    {ES_REFLECT_GEOMETRY, STRIP_FLAG_ROOF, &roofGeo, ES_ROOF_GEOMETRY},
    {ES_SOLID_GEOMETRY, STRIP_FLAG_ROOF, &roofGeo, ES_ROOF_GEOMETRY},
    {ES_ROOF_GEOMETRY, STRIP_FLAG_TRANSPARENT, &stadiumTransGeo, ES_TRANS_GEOM},
    {ES_TRANS_GEOM, STRIP_FLAG_GLASS, &glassTransGeo, ES_GLASS_GEOM},
    {ES_TRANS_GEOM, STRIP_FLAG_ICE, &iceGeo, ES_ICE_GEOM},
    {ES_GLASS_GEOM, STRIP_FLAG_ICE, &iceGeo, ES_ICE_GEOM},
    {ES_ICE_GEOM, STRIP_FLAG_ROOF, &roofTransGeo, ES_ROOF_AND_TRANS_GEOM},
};

}  // namespace

void StadiumGeoManager::FindAllSubsets()
{
    // A subset this data does not reach must not keep pointing into the
    // strip data of an arena that has been freed.
    for (stadiumSubSet* set : kAllSubsets) {
        set->m_nStripCount = 0;
        set->m_pData = nullptr;
        set->m_pDMAPacket = nullptr;
    }
    m_bRebuildDMAPackets = true;
    float* const end = DataEnd(m_pGSP);
    if (end == nullptr)
        return;

    int state = -1;
    int headers = 0;            // material headers passed, the current one included
    stadiumSubSet* current = nullptr;
    int headersBefore = 0;      // headers before the current subset's first
    auto open = [&](stadiumSubSet& set, float* at, int next) {
        current = &set;
        set.m_pData = at;
        headersBefore = headers - 1;
        state = next;
    };
    auto close = [&](int counted) {
        if (current != nullptr)
            current->m_nStripCount = counted - headersBefore;
        current = nullptr;
    };

    float* p = m_pGSP->dataf;
    tStrip s;
    while (ReadStrip(p, end, &s)) {
        p = s.next;
        if (s.material == nullptr)
            continue;
        ++headers;
        const uint32_t flags = Word(s.header + STRIP_FLAGS_WORD);
        float* const at = s.material;
        if (state == -1)
            open(stadiumGeo, at, ES_SOLID_GEOMETRY);
        // In this order, and several may fire on one header. Glass is the
        // only subset that may be missing between its neighbours: it was
        // emptied above, so ice straight after transparency leaves it so.
        for (const tSubsetRule& rule : kSubsetRules)
            if (state == rule.from && (flags & rule.flag) != 0) {
                close(headers - 1);
                open(*rule.to, at, rule.next);
            }
    }
    close(headers);
}

void StadiumGeoManager::SetTexturesToClamp()
{
    float* const end = DataEnd(m_pGSP);
    if (end == nullptr)
        return;
    float* groupHeader = nullptr;
    bool clampable = true;
    auto closeGroup = [&] {
        if (groupHeader == nullptr)
            return;
        const uint32_t flags = Word(groupHeader + STRIP_FLAGS_WORD);
        SetWord(groupHeader + STRIP_FLAGS_WORD, clampable ? flags | STRIP_FLAG_CLAMP : flags & ~STRIP_FLAG_CLAMP);
    };

    float* p = m_pGSP->dataf;
    tStrip s;
    while (ReadStrip(p, end, &s)) {
        p = s.next;
        // A header without a material neither closes nor opens a group.
        if (s.material != nullptr && Word(s.material + STRIP_MATERIAL_INDEX_WORD) != STRIP_NO_MATERIAL) {
            closeGroup();
            groupHeader = s.header;
            clampable = true;
        }
        if (groupHeader == nullptr)
            continue;
        for (int i = 0; i < s.count && clampable; ++i) {
            const float* v = s.vertices + STRIP_VERTEX_WORDS * i;
            if (v[STRIP_VERTEX_S] > kClampHigh || v[STRIP_VERTEX_T] > kClampHigh || v[STRIP_VERTEX_S] < kClampLow || v[STRIP_VERTEX_T] < kClampLow)
                clampable = false;
        }
    }
    closeGroup();
}

void StadiumGeoManager::PushGlassIntoGlassHandler() { PushGlassIntoGlassModule(glassTransGeo); }

void StadiumGeoManager::InitializeCameraCubes()
{
    const float nothing[6] = {0, 0, 0, 0, 0, 0};
    const float rafterRemove[6] = {-90, 90, -90, 90, 8, 50};
    SetCubes(CameraCubes.rafterCubes, nothing, rafterRemove);

    const float sideSee[6] = {-20, -9, -27.432f, 27.432f, 0.25f, 30};
    const float sideRemove[6] = {-kAny, -8, -kAny, kAny, 0.5f, kAny};
    SetCubes(CameraCubes.sideCubes, sideSee, sideRemove);

    const float iceSee[6] = {-kAny, kAny, -100, -22.8f, 0.2f, 16};
    const float endRemove[6] = {-kAny, kAny, -kAny, -28.932f, -100, 100};
    SetCubes(CameraCubes.iceCubes, iceSee, endRemove);

    const float overheadSee[6] = {-kAny, kAny, -100, -22.8f, 0.2f, 30};
    SetCubes(CameraCubes.overheadCubes, overheadSee, endRemove);

    // Never selected: their y bounds are crossed, so they hold nothing.
    const float skillsSee[6] = {-kAny, kAny, 100, 15, -kAny, kAny};
    const float skillsRemove[6] = {-kAny, kAny, kAny, 16, -kAny, kAny};
    SetCubes(CameraCubes.skillsiceCubes, skillsSee, skillsRemove);
    SetCubes(CameraCubes.skillsoverheadCubes, skillsSee, skillsRemove);
}

bool StadiumGeoManager::ToggleCameraCube(bool bTurnOn, TwoCubes* pCube)
{
    if (pCube == nullptr)
        return false;
    int slot = -1;
    for (int i = 0; i < MAX_CUBES_ON; ++i)
        if (pListOfCubes[i] == pCube)
            slot = i;
    if (bTurnOn) {
        pCube->currState = 1;
        if (slot >= 0)
            return false;
        for (int i = 0; i < MAX_CUBES_ON && slot < 0; ++i)
            if (pListOfCubes[i] == nullptr)
                slot = i;
        // With no slot the pair could never be switched off again.
        if (slot < 0)
            return false;
        pListOfCubes[slot] = pCube;
    } else {
        pCube->currState = 0;
        if (slot < 0)
            return false;
        pListOfCubes[slot] = nullptr;
    }
    for (stadiumSubSet* set : {&reflectGeo, &stadiumGeo, &roofGeo, &iceGeo, &glassTransGeo, &roofTransGeo,
                               &stadiumTransGeo})
        CullSubSet(set, bTurnOn, pCube);
    m_bRebuildDMAPackets = true;
    return true;
}

void StadiumGeoManager::CullSubSet(stadiumSubSet* pSubSet, bool bTurnOn, TwoCubes* pCube)
{
    // The ice lies under everything; making it see-through or removing it
    // would show the void under the rink.
    if (pSubSet == nullptr || pSubSet == &iceGeo || pSubSet->m_pData == nullptr)
        return;
    if (bTurnOn && pCube == nullptr)
        return;
    // The alpha words and marks are read in place by the list being drawn.
    WaitForDataTransfer();
    ForEachSubsetStrip(*pSubSet, m_pGSP, [&](const tStrip& s) {
        bool allRemovable = true;
        for (int i = 0; i < s.count; ++i) {
            float* v = s.vertices + STRIP_VERTEX_WORDS * i;
            uint32_t alpha = Word(v + STRIP_VERTEX_SPARE);
            if (bTurnOn) {
                const TwoCubes& c = *pCube;
                if (StrictlyInside(v, c.transMINX, c.transMAXX, c.transMINY, c.transMAXY, c.transMINZ, c.transMAXZ))
                    alpha = STAD_ALPHA_SEE_THROUGH;
                const bool removable =
                    StrictlyInside(v, c.delMINX, c.delMAXX, c.delMINY, c.delMAXY, c.delMINZ, c.delMAXZ) ||
                    v[STRIP_VERTEX_Z] > kRemoveAbove;
                allRemovable = allRemovable && removable;
            }
            SetWord(v + STRIP_VERTEX_ALPHA, alpha);
        }
        s.header[STRIP_CULL_WORD] = bTurnOn && allRemovable ? kCulled : 0.0f;
    });
}

void StadiumGeoManager::RebuildDMAPacketsIfNeeded()
{
    if (!m_bRebuildDMAPackets || m_pPacketBuffer == nullptr)
        return;
    // The chains being replaced may still be read by the last list.
    WaitForDataTransfer();
    // An animated material culled away from the new chains would otherwise
    // keep patching where its texture word used to be, now some other
    // packet's tag.
    ForgetSceneTargets();
    void* p = m_pPacketBuffer;
    for (stadiumSubSet* set : {&stadiumGeo, &reflectGeo, &roofGeo, &iceGeo, &glassTransGeo, &stadiumTransGeo,
                               &roofTransGeo}) {
        set->m_pDMAPacket = static_cast<gentriDef*>(p);
        p = BuildTriGeomDMAPacket(set, p);
    }
    m_bRebuildDMAPackets = false;
}

void* StadiumGeoManager::BuildTriGeomDMAPacket(stadiumSubSet* pSubSet, void* pDisplayBuffer)
{
    const stadiumSubSet& set = pSubSet != nullptr ? *pSubSet : stadiumGeo;
    gentriDef* q = static_cast<gentriDef*>(pDisplayBuffer);
    if (q == nullptr)
        return nullptr;
    // Inside the manager's buffer the chains stop short of its end, keeping
    // room for the RET.
    gentriDef* limit = nullptr;
    if (m_pPacketBuffer != nullptr) {
        gentriDef* const bufferEnd = m_pPacketBuffer + m_nCountTriGeomInBytes / static_cast<int>(sizeof(gentriDef));
        if (q >= m_pPacketBuffer && q < bufferEnd)
            limit = bufferEnd - 1;
    }
    auto room = [&](int quadwords) { return limit == nullptr || q + quadwords <= limit; };

    if (set.m_nStripCount >= 1) {
        const geoStripStruct* gsp = m_pGSP;
        bool drewMaterial = false;
        uint32_t lastMaterial = STRIP_NO_MATERIAL;
        uint32_t material = STRIP_NO_MATERIAL;
        bool full = false;
        ForEachSubsetStrip(set, gsp, [&](const tStrip& s) {
            if (s.material != nullptr)
                material = Word(s.material + STRIP_MATERIAL_INDEX_WORD);
            if (full || s.header[STRIP_CULL_WORD] == kCulled || s.count == 0)
                return;
            const uint32_t address = dmaAddress(s.vertices);
            if (address == 0)
                return;
            const int blocks = StripBlocks(s.count);
            // A strip without a material of the file keeps the texture before it.
            const bool known = gsp->tex0List != nullptr && material < static_cast<uint32_t>(gsp->numMaterials);
            const bool change = known && (!drewMaterial || material != lastMaterial);
            if (!room((change ? kTextureBlockQuadwords : 0) + blocks * kStripBlockQuadwords)) {
                full = true;
                return;
            }
            if (change) {
                const bool clamp = (Word(s.header + STRIP_FLAGS_WORD) & STRIP_FLAG_CLAMP) != 0;
                q = PutTextureBlock(q, gsp->tex0List[material], clamp);
                lastMaterial = material;
                drewMaterial = true;
            }
            int first = 0;
            for (;;) {
                const int n = s.count - first < STAD_MAX_BLOCK_VERTS ? s.count - first : STAD_MAX_BLOCK_VERTS;
                q = PutStripBlock(q, address + static_cast<uint32_t>(first) * STRIP_VERTEX_WORDS * 4, n);
                if (first + n >= s.count)
                    break;
                first += n - kOverlap;
            }
        });
    }
    PutQuad(q, kDmaRet, 0, kVifNop, kVifNop);
    return q + 1;
}

// ---- Passes -------------------------------------------------------------------

namespace {

bool CanDraw(const StadiumGeoManager& m) { return m.m_pGSP != nullptr && m.m_pPacketBuffer != nullptr && CURdbP != nullptr; }

// The ice: the obscuring plane under the ice strips, then the cloud and
// scratch planes over them.
void DrawIce(int translev)
{
    gLights.SetupLocalAmbient(nullptr, 3);
    SendMatrices();
    RenderIcePlane(ICE_INDEX_OBSCURE);
    CallChain(iceGeo);
    AddGsRegister(GS_TEST_1, TransTest(translev));
    RenderIcePlane(ICE_INDEX_CLOUD);
    RenderIcePlane(ICE_INDEX_SCRATCH);
    AddGsRegister(GS_TEST_1, TransTest(translev));
    AddGsRegister(GS_ALPHA_1, kAlphaBlend);
}

}  // namespace

void StadiumGeoManager::RenderStadiumGeometry(bool bDrawRoof)
{
    if (!CanDraw(*this))
        return;
    BeginPass();
    // Without ice the rink floor is solid and goes under everything else.
    if (ArenaHasNoIce())
        DrawIce(translev);
    SendMatrices();
    CallChain(stadiumGeo);
    if (bDrawRoof)
        CallChain(roofGeo);
}

void StadiumGeoManager::RenderReflectedStadiumGeometry()
{
    if (!CanDraw(*this))
        return;
    BeginPass();
    SendMatrices();
    CallChain(reflectGeo);
}

void StadiumGeoManager::RenderTransparentGeometry(bool bDrawRoof)
{
    if (!CanDraw(*this))
        return;
    RebuildMatrices();
    BeginPass();
    SendMatrices();
    AddGsRegister(GS_TEST_1, TransTest(translev));
    AddGsRegister(GS_ALPHA_1, kAlphaBlend);
    CallChain(stadiumTransGeo);
    // The ice goes over the reflections and the transparent arena geometry
    // seen through it.
    if (!ArenaHasNoIce())
        DrawIce(translev);
    gLights.SetupLocalAmbient(nullptr, 0);
    SendMatrices();
    if (bDrawRoof)
        CallChain(roofTransGeo);
}

void StadiumGeoManager::RenderGlassPasses()
{
    if (!CanDraw(*this))
        return;
    RebuildMatrices();
    BeginPass();
    SendMatrices();
    AddGsRegister(GS_TEST_1, TransTest(translev));
    AddGsRegister(GS_ALPHA_1, kAlphaBlend);
    // Faint glass first, then the shimmer over it, then the glass the
    // camera cubes left opaque, so the shimmer never covers a solid pane.
    AddGsRegister(GS_TEST_1, kTestGlassFaint);
    if (bDrawGlass)
        CallChain(glassTransGeo);
    AddGsRegister(GS_TEST_1, kTestOpaque);
    if (bDrawGlassSecondPass)
        RenderGlassSecondPass();
    const uint64_t third = kTestDepthGequal | static_cast<uint64_t>(nKEEP & 3) << 12 |
                           static_cast<uint64_t>(nVLue & 0xFF) << 4 | static_cast<uint64_t>(nMode & 7) << 1 | 1;
    AddGsRegister(GS_TEST_1, third);
    if (bDrawGlassThirdPass)
        CallChain(glassTransGeo);
    AddGsRegister(GS_TEST_1, kTestOpaque);
}

int countTriGeom(geoStripStruct* gsp)
{
    constexpr int kRetBytes = 16;
    constexpr int kBlockBytes = 80;
    float* const end = DataEnd(gsp);
    if (end == nullptr)
        return kRetBytes;
    int bytes = kRetBytes;
    bool first = true;
    uint32_t previous = STRIP_NO_MATERIAL;
    uint32_t material = STRIP_NO_MATERIAL;
    float* p = gsp->dataf;
    tStrip s;
    while (ReadStrip(p, end, &s)) {
        p = s.next;
        if (s.material != nullptr)
            material = Word(s.material + STRIP_MATERIAL_INDEX_WORD);
        bytes += kBlockBytes * StripBlocks(s.count);
        if (!first && material != previous)
            bytes += kBlockBytes;
        first = false;
        previous = material;
    }
    return bytes;
}
